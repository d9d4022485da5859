// The A4 DANFE, the 80 mm report DANFCe and the event and voiding printouts, read back from their
// PDF files with pdfinfo, pdftotext, pdftoppm and zbarimg: page size and count, the divisions'
// texts, every item once and in order across the pages, the marks, the key's Code 128 on every
// page and the QR code equal to the stored text.

#include <functional>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrinterInfo>

#include <gtest/gtest.h>

#include "fiscal/danfe/TFisNFeDANFeRelatorio.h"
#include "nfe/model/TNFe.h"
#include "nfe/model/util/ChaveAcesso.h"
#include "nfe/transmission/TFisNFe.h"
#include "nfe/transmission/colecao/NotaFiscal.h"
#include "nfe/transmission/colecao/TNotasFiscais.h"
#include "nfe/transmission/evento/TEventoNFe.h"
#include "nfe/transmission/servicos/inutilizacao/TinutNFe.h"
#include "platform/print/ReportOutput.h"
#include "tests/fiscal/danfe/LeituraPDF.h"
#include "tests/fiscal/danfe/NFCeTeste.h"
#include "tests/support/EventosNFeTeste.h"
#include "tests/support/PrivateCups.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RecordingPreviewer.h"

namespace
{

using namespace leitura_pdf;

QString Chave(const TNFe& nfe) { return nfe.infNFe.ID.mid(3); }

// A test document with its key in infNFe.ID and, when `protocolo`, an authorisation protocol.
TNFe Documento(void (*preencher)(TNFe&), bool protocolo = true)
{
    // An ID already set by the filler is kept; only an empty one gets "NFe" plus the key computed
    // from the model.
    TNFe nfe;
    preencher(nfe);
    if (nfe.infNFe.ID.isEmpty())
        nfe.infNFe.ID = QStringLiteral("NFe") + documentos_nfe_teste::ChaveDoModelo(nfe);
    if (protocolo) {
        // Fixed protocol and receipt time, which reappear later as "141250000012345 - 14/03/2025
        // 10:31:05" in the printed text.
        nfe.procNFe.nProt = QStringLiteral("141250000012345");
        nfe.procNFe.dhRecbto = TDateTime::fromDateTime(QDate(2025, 3, 14), QTime(10, 31, 5));
        nfe.procNFe.cStat = 100;
    }
    return nfe;
}

struct CasoDANFE
{
    const char* nome;
    void (*preencher)(TNFe&);
    std::function<void(TNFe&)> ajustar;
    bool cancelada = false;
    // The expected page count, also the number of per-page barcode lists zbarimg must return.
    int paginas = 1;
    bool paisagem = false;
};

TEST(DANFE, EachDocumentReadsBackFromItsPdf)
{
    TAmbienteDocumentosNFeTeste ambiente;
    const QString pasta = PastaSaida(QStringLiteral("danfe"));
    const CasoDANFE casos[] = {
        {"simples", PreencherNFeSimples, {}, false, 1},
        {"50-itens", PreencherNFe50Itens, {}, false, 2},
        {"reforma", PreencherNFeReforma, {}, false, 1},
        {"homologacao", PreencherNFeSimples, [](TNFe& n) { n.Ide.tpAmb = TFisTipoAmbiente::taHomologacao; }, false, 1},
        {"cancelada", PreencherNFeSimples, {}, true, 1},
        {"contingencia", PreencherNFeSimples,
         [](TNFe& n) {
             n.Ide.tpEmis = TFisTipoEmissao::teContingencia;
             // Resetting procNFe removes the protocol that Documento set, so this case follows the
             // not-yet-authorised contingency branch.
             n.procNFe = TProcNFe();
         },
         false, 1},
        {"paisagem", PreencherNFe50Itens, [](TNFe& n) { n.Ide.tpImp = TFisTipoImpressao::tiPaisagem; }, false, 2, true},
    };
    for (const CasoDANFE& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TNFe nfe = Documento(caso.preencher);
        if (caso.ajustar)
            caso.ajustar(nfe);
        // Only the homologation case keeps its environment; the others are forced to production,
        // so "SEM VALOR FISCAL" is expected in that case alone.
        if (nfe.Ide.tpAmb != TFisTipoAmbiente::taHomologacao)
            nfe.Ide.tpAmb = TFisTipoAmbiente::taProducao;
        TFisNFeDANFePDF danfe;
        danfe.setPathPDF(QDir(pasta).filePath(QString::fromLatin1(caso.nome)));
        if (caso.cancelada)
            danfe.ImprimirDANFECancelado(&nfe);
        else
            danfe.ImprimirDANFEPDF(&nfe);
        const QString pdf = danfe.ArquivoPDF();
        // The PDF's name is the key followed by "-nfe.pdf", inside this case's subfolder.
        ASSERT_EQ(pdf, QDir(danfe.PathPDF()).filePath(Chave(nfe) + QStringLiteral("-nfe.pdf")));
        ASSERT_TRUE(QFile::exists(pdf));

        EXPECT_EQ(Paginas(pdf), caso.paginas);
        // A4 in points, width first, with the two sides swapped for landscape.
        EXPECT_EQ(Tamanho(pdf), caso.paisagem ? QStringLiteral("842 x 595") : QStringLiteral("595 x 842"));

        const QString texto = Texto(pdf);
        EXPECT_TRUE(texto.contains(FormatarChaveAcesso(Chave(nfe)))) << texto.toStdString();
        const QString numero = QStringLiteral("%1").arg(nfe.Ide.nNF, 9, 10, QLatin1Char('0'));
        // The number is zero-padded to nine digits and grouped in threes, e.g. nNF 123 gives
        // "000000123" and the text "Nº 000.000.123".
        EXPECT_TRUE(texto.contains(QStringLiteral("Nº %1.%2.%3").arg(numero.mid(0, 3), numero.mid(3, 3), numero.mid(6))));
        EXPECT_TRUE(texto.contains(QStringLiteral("SÉRIE %1").arg(nfe.Ide.serie)));
        EXPECT_TRUE(texto.contains(nfe.Dest.xNome.trimmed()));
        EXPECT_TRUE(texto.contains(nfe.Total.ICMSTot.vNF.toText(2)));
        EXPECT_TRUE(texto.contains(nfe.Total.ICMSTot.vProd.toText(2)));
        // Issued in contingency on a security form and not yet authorised: the contingency data,
        // printed and barcoded under the key.
        const QString dadosContingencia =
            nfe.procNFe.nProt.isEmpty()
                    && (nfe.Ide.tpEmis == TFisTipoEmissao::teContingencia || nfe.Ide.tpEmis == TFisTipoEmissao::teFSDA)
                ? TFisNFe::GerarChaveContingencia(nfe)
                : QString();
        // Among these cases only "contingencia" lacks a protocol, so its contingency data must
        // exist with 36 characters and be printed formatted.
        if (nfe.procNFe.nProt.isEmpty()) {
            ASSERT_EQ(dadosContingencia.size(), 36);
            EXPECT_TRUE(texto.contains(QStringLiteral("DADOS DA NF-E"))) << texto.toStdString();
            EXPECT_TRUE(texto.contains(FormatarChaveAcesso(dadosContingencia))) << texto.toStdString();
        } else {
            // Every other case shows the protocol and receipt time Documento set.
            EXPECT_TRUE(texto.contains(QStringLiteral("141250000012345 - 14/03/2025 10:31:05")));
        }
        EXPECT_EQ(texto.contains(QStringLiteral("SEM VALOR FISCAL")), nfe.Ide.tpAmb == TFisTipoAmbiente::taHomologacao);
        EXPECT_EQ(texto.contains(QStringLiteral("CANCELADA")), caso.cancelada);
        // The IBS block is only checked for documents with an IBS/CBS base, which among these
        // cases is the "reforma" filler's.
        if (nfe.Total.IBSCBSTot.vBCIBSCBS != 0) {
            EXPECT_TRUE(texto.contains(QStringLiteral("VALOR DO IBS")));
        }

        // Every item exactly once, in order, across the pages.
        qsizetype posicao = -1;
        for (int i = 0; i < nfe.Det.Count(); ++i) {
            const QString codigo = nfe.Det[i].Prod.cProd;
            const qsizetype achado = texto.indexOf(codigo);
            EXPECT_GT(achado, posicao) << codigo.toStdString();
            EXPECT_EQ(texto.count(codigo), 1) << codigo.toStdString();
            posicao = achado;
        }

        // The key's barcode (and the contingency data's, when printed) sits in the header, in the
        // top third of every page.
        QStringList esperados{QStringLiteral("CODE-128:") + Chave(nfe)};
        if (!dadosContingencia.isEmpty())
            esperados << QStringLiteral("CODE-128:") + dadosContingencia;
        // Both lists are sorted, so the order in which zbarimg reports the symbols does not
        // matter.
        esperados.sort();
        // 1200 pixels at 300 dpi is the top 4 inches of each page, so symbols lower on the page
        // are not read.
        const QList<QStringList> simbolos = Simbolos(pdf, 1200);
        ASSERT_EQ(simbolos.size(), caso.paginas);
        for (int p = 0; p < simbolos.size(); ++p) {
            QStringList lidos = simbolos[p];
            lidos.sort();
            EXPECT_EQ(lidos, esperados) << "page " << p + 1;
            // The per-page text must carry its own sheet number over the total, e.g. "FOLHA 2/2"
            // on the second page of the 50-item cases.
            EXPECT_TRUE(Texto(pdf, p + 1).contains(QStringLiteral("FOLHA %1/%2").arg(p + 1).arg(caso.paginas)));
        }
    }
}

// The logo prints in the issuer's box when its file is there, and nothing when it is not.
TEST(DANFE, TheLogoPrintsWhenItsFileIsThere)
{
    TAmbienteDocumentosNFeTeste ambiente;
    const QString pasta = PastaSaida(QStringLiteral("logo"));
    // A solid, strong red image, so red pixels in the rendered page can only come from the logo.
    QImage logo(200, 100, QImage::Format_RGB32);
    logo.fill(QColor(255, 0, 0));
    const QString arquivoLogo = QDir(pasta).filePath(QStringLiteral("logo.png"));
    ASSERT_TRUE(logo.save(arquivoLogo));

    const TNFe nfe = Documento(PreencherNFeSimples);
    auto vermelhos = [&](const QString& arquivo) {
        TFisNFeDANFePDF danfe;
        danfe.setPathPDF(pasta);
        danfe.Logo = arquivo;
        danfe.ImprimirDANFEPDF(&nfe);
        const QString prefixo = QDir(pasta).filePath(QStringLiteral("amostra"));
        // The page is rendered at 50 dpi into a single file named prefixo.png, overwritten by
        // every call of the lambda.
        runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-png"),
                                             QStringLiteral("-singlefile"), danfe.ArquivoPDF(), prefixo});
        const QImage pagina(prefixo + QStringLiteral(".png"));
        int n = 0;
        // The issuer's box: the header's left part, below the stub.
        for (int y = 0; y < pagina.height() / 4; ++y)
            for (int x = 0; x < pagina.width() / 2; ++x) {
                const QColor c = pagina.pixelColor(x, y);
                // Each pixel adds 1 when it is strongly red and 0 otherwise.
                n += c.red() > 200 && c.green() < 60 && c.blue() < 60;
            }
        return n;
    };
    EXPECT_GT(vermelhos(arquivoLogo), 100);
    // A missing logo file must leave the box without red and not stop the printout.
    EXPECT_EQ(vermelhos(QDir(pasta).filePath(QStringLiteral("nao-existe.png"))), 0);
    QFile lixo(QDir(pasta).filePath(QStringLiteral("lixo.png")));
    ASSERT_TRUE(lixo.open(QIODevice::WriteOnly));
    lixo.write("not a picture");
    lixo.close();
    // A file that is not an image is treated like a missing one: no red and no failure.
    EXPECT_EQ(vermelhos(lixo.fileName()), 0);
}

struct CasoDANFCe
{
    const char* nome;
    std::function<void(TNFe&)> ajustar;
    bool cancelada = false;
    QStringList esperados;
};

TEST(DANFCeRelatorio, EachNFCeReadsBackFromItsPdf)
{
    TAmbienteDocumentosNFeTeste ambiente;
    const QString pasta = PastaSaida(QStringLiteral("danfce"));
    const CasoDANFCe casos[] = {
        {"qr2-online",
         [](TNFe& n) {
             n.procNFe.nProt = QStringLiteral("141250000054321");
             n.procNFe.dhRecbto = TDateTime::fromDateTime(QDate(2025, 3, 14), QTime(10, 31, 5));
         },
         false,
         {QStringLiteral("Protocolo de autorização: 141250000054321"), QStringLiteral("Via Consumidor")}},
        {"qr2-offline",
         [](TNFe& n) { n.Ide.tpEmis = TFisTipoEmissao::teOffLine; },
         false,
         {QStringLiteral("EMITIDA EM CONTINGÊNCIA"), QStringLiteral("Pendente de autorização")}},
        {"qr3",
         [](TNFe& n) {
             // The QR code text is replaced, and the check at the end expects exactly this stored
             // text in the symbol.
             n.infNFeSupl.qrCode = QStringLiteral("https://www.fazenda.pr.gov.br/nfce/qrcode?p=") + n.infNFe.ID.mid(3)
                                   + QStringLiteral("|3|2");
             n.procNFe.nProt = QStringLiteral("141250000054322");
         },
         false,
         {QStringLiteral("141250000054322")}},
        {"cancelada", {}, true, {QStringLiteral("NFC-e CANCELADA")}},
    };
    for (const CasoDANFCe& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TNFe nfe = NFCeTeste();
        if (caso.ajustar)
            caso.ajustar(nfe);
        TFisNFeDANFCEFR danfce;
        // Tax totals with a zero municipal part; the source and its key must print together as
        // "IBPT A1B2C3" in every case.
        danfce.Opcoes.ImprimirTributos = true;
        danfce.Opcoes.vTribFed = Currency::fromDouble(1.23);
        danfce.Opcoes.vTribEst = Currency::fromDouble(2.34);
        danfce.Opcoes.vTribMun = Currency();
        danfce.Opcoes.FonteTributos = QStringLiteral("IBPT");
        danfce.Opcoes.ChaveTributos = QStringLiteral("A1B2C3");
        danfce.setPathPDF(QDir(pasta).filePath(QString::fromLatin1(caso.nome)));
        QString pdf;
        if (caso.cancelada) {
            // The cancelled layout goes to the printer or the preview: the preview's page is
            // written out as the PDF to read.
            RecordingPreviewer tela;
            danfce.MostrarPreview = true;
            danfce.ImprimirDANFECancelado(&nfe);
            ASSERT_EQ(tela.shown().size(), 1);
            pdf = QDir(pasta).filePath(QStringLiteral("cancelada.pdf"));
            // The recorded preview's document is exported as a PDF, so the same checks as the file
            // cases can read it.
            ExportReportPdf(tela.shown()[0].document, pdf);
        } else {
            danfce.ImprimirDANFEPDF(&nfe);
            pdf = danfce.ArquivoPDF();
            EXPECT_EQ(pdf, QDir(danfce.PathPDF()).filePath(Chave(nfe) + QStringLiteral("-nfe.pdf")));
        }
        ASSERT_TRUE(QFile::exists(pdf));
        // Every case must fit on one page of the 80 mm roll.
        EXPECT_EQ(Paginas(pdf), 1);
        // 80 mm are 226.77 points, which the PDF's page box rounds.
        EXPECT_NEAR(Tamanho(pdf).section(QLatin1Char(' '), 0, 0).toDouble(), 226.77, 0.5) << Tamanho(pdf).toStdString();

        const QString texto = Texto(pdf);
        // Only the first 29 characters of the formatted key are looked for in the narrow layout.
        EXPECT_TRUE(texto.contains(FormatarChaveAcesso(Chave(nfe)).left(29))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("CONSUMIDOR")));
        EXPECT_TRUE(texto.contains(QStringLiteral("IBPT A1B2C3")));
        for (const QString& esperado : caso.esperados)
            EXPECT_TRUE(texto.contains(esperado)) << esperado.toStdString();

        const QList<QStringList> simbolos = Simbolos(pdf);
        ASSERT_EQ(simbolos.size(), 1);
        // A single page with a single symbol, the QR code equal to the stored qrCode text,
        // including the replaced text of the "qr3" case.
        EXPECT_EQ(simbolos[0], QStringList{QStringLiteral("QR-Code:") + nfe.infNFeSupl.qrCode});
    }
}

} // namespace
