// The report and PDF printers behind the engine's printer interface: every call of the family
// reaches its output (file, stream, preview, system printer through a private CUPS queue), the
// PDF names, the index bases, the protocol and consumer-copy settings, the event and voiding
// printouts, and the factory of the point of sale's two NFC-e printouts.

#include <memory>

#include <QDir>
#include <QFile>
#include <QPrinterInfo>

#include <gtest/gtest.h>

#include "fiscal/danfe/FabricaDANFCe.h"
#include "fiscal/danfe/TFisNFeDANFeESCPOS.h"
#include "fiscal/danfe/TFisNFeDANFeRelatorio.h"
#include "nfe/model/TNFe.h"
#include "nfe/model/util/ChaveAcesso.h"
#include "nfe/transmission/EFisNFeException.h"
#include "nfe/transmission/TFisNFe.h"
#include "nfe/transmission/colecao/NotaFiscal.h"
#include "nfe/transmission/colecao/TNotasFiscais.h"
#include "nfe/transmission/evento/TEventoNFe.h"
#include "nfe/transmission/servicos/TWebServices.h"
#include "nfe/transmission/servicos/autorizacao/TNFeRetRecepcao.h"
#include "nfe/transmission/servicos/inutilizacao/TinutNFe.h"
#include "pos/TModuloPDV.h"
#include "tests/fiscal/danfe/LeituraPDF.h"
#include "tests/fiscal/danfe/NFCeTeste.h"
#include "tests/support/EventosNFeTeste.h"
#include "tests/support/PrivateCups.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RecordingPreviewer.h"
#include "tests/support/TestCatalogo.h"

namespace
{

using namespace leitura_pdf;

// Drops the first three characters of infNFe.ID, the "NFe" that NFeTeste and the fixtures put
// before the key, so the result is the key the PDF names and barcodes are checked against.
QString Chave(const TNFe& nfe) { return nfe.infNFe.ID.mid(3); }

TNFe NFeTeste()
{
    TNFe nfe;
    PreencherNFeSimples(nfe);
    // The ID is built from the filled model, so Chave returns the same key the printers derive
    // from this document.
    nfe.infNFe.ID = QStringLiteral("NFe") + documentos_nfe_teste::ChaveDoModelo(nfe);
    return nfe;
}

// An engine whose collection holds the plain NF-e and the plain NFC-e, in this order.
struct Motor
{
    TFisNFe fisNFe;
    Motor()
    {
        fisNFe.NotasFiscais().Add().NFe() = NFeTeste();
        fisNFe.NotasFiscais().Add().NFe() = NFCeTeste();
    }
    // In the tests the printers are declared after the Motor, so they are destroyed first;
    // clearing the engine's printer here stops it from still pointing at one of them.
    ~Motor() { fisNFe.setDANFE(nullptr); }
    // Returns a reference into the engine's collection, valid only while this Motor lives.
    const TNFe& nfe(int i) const { return fisNFe.NotasFiscais()[i].NFe(); }
};

TEST(DANFeInterface, EveryCallReachesItsOutput)
{
    TAmbienteDocumentosNFeTeste ambiente;
    const QString pasta = PastaSaida(QStringLiteral("interface"));
    Motor motor;

    // The index of the second document as each printer counts, and its PDF's name.
    TFisNFeDANFePDF pdf;
    TFisNFeDANFEFR relatorio;
    TFisNFeDANFCEFR danfce;
    struct Caso
    {
        TFisNFeDANFeRelatorio* danfe;
        const char* nome;
        int indice;
    };
    // Printing document [1] leaves 1 in the PDF printer and 2 in both report printers, so the PDF
    // printer counts from zero and the report printers from one.
    for (const Caso& c : {Caso{&pdf, "pdf", 1}, Caso{&relatorio, "fr", 2}, Caso{&danfce, "nfce", 2}}) {
        SCOPED_TRACE(c.nome);
        // Each printer writes into its own subfolder named after the case, so the three PDFs of
        // the same key do not overwrite one another.
        c.danfe->setPathPDF(QDir(pasta).filePath(QString::fromLatin1(c.nome)));
        // From here the collection's print calls go to this case's printer.
        motor.fisNFe.setDANFE(c.danfe);
        motor.fisNFe.NotasFiscais()[1].ImprimirPDF();
        EXPECT_EQ(c.danfe->IndiceImpressaoIndividual(), c.indice);
        EXPECT_EQ(c.danfe->ArquivoPDF(), QDir(c.danfe->PathPDF()).filePath(Chave(motor.nfe(1)) + QStringLiteral("-nfe.pdf")));
        // Only the first 29 characters of the formatted key are looked for, the same check the
        // narrow DANFCe report gets elsewhere.
        EXPECT_TRUE(Texto(c.danfe->ArquivoPDF()).contains(FormatarChaveAcesso(Chave(motor.nfe(1))).left(29)));

        // Starting from "old" makes the %PDF- check prove that the call replaced the bytes instead
        // of leaving them untouched.
        QByteArray bytes("old");
        motor.fisNFe.NotasFiscais()[0].ImprimirPDF(bytes);
        EXPECT_TRUE(bytes.startsWith("%PDF-")) << bytes.left(10).toStdString();
        motor.fisNFe.NotasFiscais().ImprimirResumidoPDF(bytes);
        EXPECT_TRUE(bytes.startsWith("%PDF-"));
    }

    // Printing without a document prints the whole collection: the PDF printer writes files,
    // the report printers show the preview.
    motor.fisNFe.setDANFE(&pdf);
    // The folder is emptied first, so the two exists checks below can only pass on files written
    // by this Imprimir.
    QDir(pdf.PathPDF()).removeRecursively();
    motor.fisNFe.NotasFiscais().Imprimir();
    EXPECT_TRUE(QFile::exists(QDir(pdf.PathPDF()).filePath(Chave(motor.nfe(0)) + QStringLiteral("-nfe.pdf"))));
    EXPECT_TRUE(QFile::exists(QDir(pdf.PathPDF()).filePath(Chave(motor.nfe(1)) + QStringLiteral("-nfe.pdf"))));
    {
        // The previewer records each preview shown while it is in scope, so nothing reaches a
        // screen.
        RecordingPreviewer tela;
        relatorio.MostrarPreview = true;
        motor.fisNFe.setDANFE(&relatorio);
        motor.fisNFe.NotasFiscais().Imprimir();
        motor.fisNFe.NotasFiscais().ImprimirCancelado();
        motor.fisNFe.NotasFiscais().ImprimirResumido();
        // Three collection calls over two documents give six previews in call order: 0–1 plain,
        // 2–3 cancelled, 4–5 summary; the size is asserted before indexing.
        ASSERT_EQ(tela.shown().size(), 6);
        EXPECT_FALSE(tela.shown()[0].text().contains(QStringLiteral("CANCELADA")));
        EXPECT_TRUE(tela.shown()[2].text().contains(QStringLiteral("CANCELADA")));
        EXPECT_FALSE(tela.shown()[4].text().contains(QStringLiteral("CANCELADA")));
    }

    // Without documents or without a printer.
    TFisNFe vazio;
    TFisNFeDANFePDF semDocumentos;
    // An engine with an empty collection: both printouts must throw EFisNFeException instead of
    // producing an empty file.
    vazio.setDANFE(&semDocumentos);
    EXPECT_THROW(semDocumentos.ImprimirDANFE(), EFisNFeException);
    EXPECT_THROW(semDocumentos.ImprimirEVENTOPDF(), EFisNFeException);
    // semDocumentos is declared after vazio and dies first, so the engine is detached from it
    // before that.
    vazio.setDANFE(nullptr);
}

// The protocol comes from the document, else from the printer's text, else from the engine's
// last receipt reply for the same key; the consumer copy line follows its setting.
TEST(DANFeInterface, ProtocolAndConsumerCopyAsSet)
{
    TAmbienteDocumentosNFeTeste ambiente;
    Motor motor;
    RecordingPreviewer tela;
    TFisNFeDANFEFR danfe;
    danfe.MostrarPreview = true;
    motor.fisNFe.setDANFE(&danfe);
    TNFe& nfe = motor.fisNFe.NotasFiscais()[0].NFe();

    // The last receipt reply carries a protocol for this very key, the lowest of the three
    // sources.
    motor.fisNFe.WebServices().Retorno().Protocolo = QStringLiteral("135000000000003");
    motor.fisNFe.WebServices().Retorno().ChaveNFe = Chave(nfe);
    // Neither the document nor the printer has a protocol yet, so this preview shows the reply's
    // ...003.
    danfe.ImprimirDANFE(&nfe);
    danfe.Config.ProtocoloNFe = QStringLiteral("135000000000002");
    // The printer's own text now outranks the reply: ...002.
    danfe.ImprimirDANFE(&nfe);
    nfe.procNFe.nProt = QStringLiteral("135000000000001");
    // The document's nProt outranks both: ...001.
    danfe.ImprimirDANFE(&nfe);
    // With the reply now naming the other document's key and the other two sources cleared, no
    // protocol may print; the check on the shared prefix "13500000000000" covers all three values.
    motor.fisNFe.WebServices().Retorno().ChaveNFe = Chave(motor.nfe(1));
    danfe.Config.ProtocoloNFe.clear();
    nfe.procNFe.nProt.clear();
    danfe.ImprimirDANFE(&nfe);
    ASSERT_EQ(tela.shown().size(), 4);
    EXPECT_TRUE(tela.shown()[0].text().contains(QStringLiteral("135000000000003")));
    EXPECT_TRUE(tela.shown()[1].text().contains(QStringLiteral("135000000000002")));
    EXPECT_TRUE(tela.shown()[2].text().contains(QStringLiteral("135000000000001")));
    EXPECT_FALSE(tela.shown()[3].text().contains(QStringLiteral("13500000000000")));

    TFisNFeDANFCEFR danfce;
    danfce.MostrarPreview = true;
    danfce.Opcoes.ProtocoloNFe = QStringLiteral("135000000000009");
    // The NFC-e report takes its protocol from Opcoes and prints it with its label; the preview
    // count continues from 4.
    danfce.ImprimirDANFE(&motor.nfe(1));
    danfce.Opcoes.ViaConsumidor = false;
    // With ViaConsumidor off, the consumer-copy line must be gone from preview 5.
    danfce.ImprimirDANFE(&motor.nfe(1));
    ASSERT_EQ(tela.shown().size(), 6);
    EXPECT_TRUE(tela.shown()[4].text().contains(QStringLiteral("Protocolo de autorização: 135000000000009")));
    EXPECT_TRUE(tela.shown()[4].text().contains(QStringLiteral("Via Consumidor")));
    EXPECT_FALSE(tela.shown()[5].text().contains(QStringLiteral("Via Consumidor")));
}

// A correction letter, a cancellation and a voiding, each in its PDF named after its id.
TEST(DANFeInterface, EventAndVoidingPrintouts)
{
    TAmbienteDocumentosNFeTeste ambiente;
    const QString pasta = PastaSaida(QStringLiteral("eventos"));
    Motor motor;
    TFisNFeDANFEFR danfe;
    danfe.setPathPDF(pasta);
    motor.fisNFe.setDANFE(&danfe);

    const QString chave = Chave(motor.nfe(0));
    struct Caso
    {
        TFisTipoEvento tipo;
        QStringList textos;
    };
    const Caso casos[] = {
        {TFisTipoEvento::teCCe,
         {QStringLiteral("CARTA DE CORREÇÃO ELETRÔNICA"), QStringLiteral("Endereco de entrega: Rua das Flores, 100"),
          QStringLiteral("CONDIÇÕES DE USO"), QStringLiteral("A Carta de Correcao e disciplinada")}},
        {TFisTipoEvento::teCancelamento,
         {QStringLiteral("CANCELAMENTO DE NF-e"), QStringLiteral("Cancelamento por erro de digitacao do valor"),
          QStringLiteral("JUSTIFICATIVA")}},
    };
    for (const Caso& c : casos) {
        // Clearing before New leaves exactly one event, so ImprimirEventoPDF prints only this
        // case's event.
        motor.fisNFe.EventoNFe().Evento.Clear();
        TInfEventoCollectionItem& item = motor.fisNFe.EventoNFe().Evento.New();
        EventosNFeTeste::Preencher(item.InfEvento, c.tipo, chave);
        // The PDF name is this id without its "ID" prefix, followed by "-procEventoNFe.pdf".
        item.InfEvento.id = QStringLiteral("ID") + item.InfEvento.TipoEvento() + chave + QStringLiteral("01");
        item.RetInfEvento.nProt = QStringLiteral("135250000000077");
        motor.fisNFe.ImprimirEventoPDF();
        EXPECT_EQ(danfe.ArquivoPDF(),
                  QDir(pasta).filePath(item.InfEvento.TipoEvento() + chave + QStringLiteral("01-procEventoNFe.pdf")));
        const QString texto = Texto(danfe.ArquivoPDF()).simplified();
        for (const QString& esperado : c.textos)
            EXPECT_TRUE(texto.contains(esperado.simplified())) << esperado.toStdString() << "\n" << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("135250000000077")));
        EXPECT_TRUE(texto.contains(motor.nfe(0).Emit.xNome));
        EXPECT_TRUE(texto.contains(FormatarChaveAcesso(chave)));
        const QList<QStringList> simbolos = Simbolos(danfe.ArquivoPDF());
        // The event printout has one page with exactly one readable symbol, the key as Code 128.
        ASSERT_EQ(simbolos.size(), 1);
        EXPECT_EQ(simbolos[0], QStringList{QStringLiteral("CODE-128:") + chave});
    }

    // A voiding of numbers 120 to 125 of series 1; the expected file name is the ID without "ID",
    // followed by "-procInutNFe.pdf".
    TinutNFe& inut = motor.fisNFe.InutNFe();
    inut.tpAmb = TFisTipoAmbiente::taProducao;
    inut.CNPJ = QStringLiteral("11222333000181");
    inut.ano = 25;
    inut.modelo = 55;
    inut.serie = 1;
    inut.nNFIni = 120;
    inut.nNFFin = 125;
    inut.xJust = QStringLiteral("Numeracao pulada por falha do sistema");
    inut.ID = QStringLiteral("ID35251122233300018155001000000120000000125");
    inut.RetInutNFe.nProt = QStringLiteral("135250000000088");
    motor.fisNFe.ImprimirInutilizacaoPDF();
    EXPECT_EQ(danfe.ArquivoPDF(), QDir(pasta).filePath(QStringLiteral("35251122233300018155001000000120000000125-procInutNFe.pdf")));
    const QString texto = Texto(danfe.ArquivoPDF());
    // The CNPJ must come out formatted with dots, slash and dash; the range bounds, justification
    // and protocol must appear as set.
    for (const char* esperado : {"11.222.333/0001-81", "120", "125", "Numeracao pulada por falha do sistema",
                                 "135250000000088", "INUTILIZAÇÃO"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado;
    QByteArray bytes;
    // The byte variants reprint the last voiding and the last event held by the engine, here the
    // cancellation of the loop's final case.
    danfe.ImprimirINUTILIZACAOPDF(bytes);
    EXPECT_TRUE(bytes.startsWith("%PDF-"));
    danfe.ImprimirEVENTOPDF(bytes);
    EXPECT_TRUE(bytes.startsWith("%PDF-"));
}

// One DANFE and one report DANFCe through a private CUPS queue: the captured jobs read back with
// the key and the total.
TEST(DANFeInterface, SystemPrinterThroughCups)
{
    TAmbienteDocumentosNFeTeste ambiente;
    PrivateCups cups;
    // The private queue has to be visible to Qt's printer list, or the jobs below could not reach
    // it.
    ASSERT_TRUE(QPrinterInfo::availablePrinterNames().contains(cups.queue()));
    const QString pasta = PastaSaida(QStringLiteral("cups"));
    Motor motor;
    TFisNFeDANFEFR danfe;
    TFisNFeDANFCEFR danfce;
    int n = 0;
    // n indexes both the printer and the document: the DANFE prints the NF-e nfe(0), the DANFCe
    // report the NFC-e nfe(1).
    for (TFisNFeDANFeRelatorio* impressora : {static_cast<TFisNFeDANFeRelatorio*>(&danfe),
                                              static_cast<TFisNFeDANFeRelatorio*>(&danfce)}) {
        const TNFe& nfe = motor.nfe(n);
        impressora->Impressora = cups.queue();
        impressora->ImprimirDANFE(&nfe);
        // waitForJob hands back the captured job's bytes; an empty result means no job arrived,
        // and the queue's log is printed for diagnosis.
        const QByteArray trabalho = cups.waitForJob();
        ASSERT_FALSE(trabalho.isEmpty()) << cups.log().toStdString();
        // The captured job is saved as a PDF file so that pdftotext can read it back like the file
        // printouts.
        const QString arquivo = QDir(pasta).filePath(QStringLiteral("trabalho%1.pdf").arg(n));
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(trabalho);
        f.close();
        const QString texto = Texto(arquivo);
        EXPECT_TRUE(texto.contains(FormatarChaveAcesso(Chave(nfe)).left(29))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(nfe.Total.ICMSTot.vNF.toText(2)));
        ++n;
    }
    danfe.Impressora = QStringLiteral("nao-existe");
    // An unknown printer name must throw EFisNFeException instead of printing nowhere.
    EXPECT_THROW(danfe.ImprimirDANFE(&motor.nfe(0)), EFisNFeException);
}

class FabricaDANFCeTeste : public TestCatalogo
{
};

// The point of sale's module gets its two printouts from the factory the program installs.
TEST_F(FabricaDANFCeTeste, ThePointOfSaleGetsItsTwoPrintouts)
{
    prepararEmpresa();
    // The factory has to be installed before the module is constructed, because the module takes
    // its printouts then; it is reset right after so later tests start without it, and the checks
    // below still see what the module already received.
    TModuloPDV::DefinirFabricaDANFCe(CriarDANFCePDV);
    TModuloPDV modulo(dm);
    TModuloPDV::DefinirFabricaDANFCe({});

    // The accessor returns a base pointer; dynamic_cast yields nullptr unless the factory made the
    // ESC/POS printer.
    auto* escpos = dynamic_cast<TFisNFeDANFeESCPOS*>(modulo.FisNFeDANFeESCPOS1());
    ASSERT_NE(escpos, nullptr);
    // The ESC/POS printout must drive the module's own FisPosPrinter1, not a printer of its own.
    EXPECT_EQ(escpos->PosPrinter(), &modulo.FisPosPrinter1);
    EXPECT_EQ(escpos->TipoDANFE(), TFisTipoImpressao::tiNFCe);
    EXPECT_TRUE(escpos->Opcoes.ImprimirTributos);
    EXPECT_EQ(escpos->Opcoes.CasasQuantidade, 2);
    EXPECT_EQ(escpos->Opcoes.CasasValorUnitario, 2);

    auto* relatorio = dynamic_cast<TFisNFeDANFCEFR*>(modulo.FisNFeDANFCeFortes1());
    ASSERT_NE(relatorio, nullptr);
    EXPECT_EQ(relatorio->TipoDANFE(), TFisTipoImpressao::tiNFCe);
    EXPECT_TRUE(relatorio->IndiceBaseUm());
    EXPECT_TRUE(relatorio->Opcoes.ImprimirTributos);
    EXPECT_EQ(relatorio->Relatorio.FonteItens, QStringLiteral("Lucida Console"));
    EXPECT_EQ(relatorio->Relatorio.TamanhoFontePx, 9);
    EXPECT_EQ(relatorio->Relatorio.LarguraMm, 80);
    // The margins are compared as exact doubles, so the factory must assign these very literals.
    EXPECT_EQ(relatorio->Relatorio.MargemSuperior, 0.8);
    EXPECT_EQ(relatorio->Relatorio.MargemEsquerda, 1.0);
}

} // namespace
