// Printing and e-mail of the collection's documents through the recording printer and mail
// component: the messages without them, the printer's index convention, and every part of the
// message (addresses, subject, bodies, the XML's exact bytes, the PDF and its removal).

#include <QFile>

#include <gtest/gtest.h>

#include "nfe/model/TNFe.h"
#include "nfe/transmission/EFisNFeException.h"
#include "platform/money/Errors.h"
#include "tests/support/FisNFeTeste.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RecordingDanfe.h"
#include "tests/support/RecordingMail.h"

namespace {

// Runs f and returns the message of the EFisDFeException it throws, or an empty string when f
// returns normally, so an expected text that was never thrown still fails the comparison;
// exceptions of other types are not caught here and fail the test.
template <class F>
QString mensagemDe(F&& f)
{
    try {
        f();
    } catch (const EFisDFeException& e) {
        return e.mensagem();
    }
    return {};
}

// With no printer or mail component attached, every print and send call throws, and the message
// names the component it looked for; the texts differ in spelling and case between the single item
// and the collection, so each one is pinned exactly.
TEST(ImpressaoColecao, SemImpressoraOuSemMail)
{
    FisNFeTeste teste;
    NotaFiscal& nota = teste.adicionar(PreencherNFeSimples);
    nota.GerarXML();
    EXPECT_EQ(mensagemDe([&] { nota.Imprimir(); }), QStringLiteral("Componente DANFe não associado."));
    EXPECT_EQ(mensagemDe([&] { nota.ImprimirPDF(); }), QStringLiteral("Componente DANFe não associado."));
    // The model is switched after GerarXML, and the single item's PDF call then names the NFC-e
    // printer component instead of the NF-e one.
    teste.nfe().Configuracoes().Geral().setModeloDF(TnfModeloDF::moNFCe);
    QByteArray pdf;
    EXPECT_EQ(mensagemDe([&] { nota.ImprimirPDF(pdf); }), QStringLiteral("Componente DANFCe não associado."));
    // Each member pointer is one of the collection's five no-argument print methods, so all of
    // them must fail with the same text.
    for (void (TNotasFiscais::*imprimir)() : {&TNotasFiscais::Imprimir, &TNotasFiscais::ImprimirCancelado,
                                             &TNotasFiscais::ImprimirResumido, &TNotasFiscais::ImprimirPDF,
                                             &TNotasFiscais::ImprimirResumidoPDF})
        EXPECT_EQ(mensagemDe([&] { (teste.notas().*imprimir)(); }), QStringLiteral("Componente DANFE não associado."));
    // The mail text has no final period, unlike the printer texts, and the comparison is exact.
    EXPECT_EQ(mensagemDe([&] { nota.EnviarEmail(QStringLiteral("a@b.com"), QStringLiteral("x")); }),
              QStringLiteral("Componente FisMail não associado"));
}

// Checks which operation, key and index reach the recording printer: the second item is recorded
// with index 1 by default and with 2 once setIndiceBaseUm(true) is set, so its position is passed
// zero-based or one-based as the printer asks.
TEST(ImpressaoColecao, ChamadasEIndiceDaImpressora)
{
    FisNFeTeste teste;
    RecordingDanfe danfe(teste.raiz().file(QStringLiteral("pdf")));
    teste.nfe().setDANFE(&danfe);
    teste.adicionar(PreencherNFeSimples).GerarXML();
    NotaFiscal& segunda = teste.adicionar(PreencherNFeSimples);
    // The incremented number gives the second item a key of its own, so the key recorded for each
    // call shows which item was printed.
    segunda.NFe().Ide.nNF += 1;
    segunda.GerarXML();

    segunda.ImprimirPDF();
    danfe.setIndiceBaseUm(true);
    segunda.ImprimirPDF();
    segunda.Imprimir();
    // Pre-filled with other bytes, so the startsWith check below shows the buffer was replaced
    // rather than appended to.
    QByteArray pdf = "lixo";
    EXPECT_TRUE(segunda.ImprimirPDF(pdf));
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    teste.notas().Imprimir();
    teste.notas().ImprimirCancelado();
    teste.notas().ImprimirResumido();
    teste.notas().ImprimirPDF();
    teste.notas().ImprimirPDF(pdf);
    teste.notas().ImprimirResumidoPDF();
    teste.notas().ImprimirResumidoPDF(pdf);

    // Calls on a single item carry its key; calls made through the collection are recorded with an
    // empty key.
    const QString chave = segunda.NumID();
    const QList<std::tuple<QString, QString, int>> esperadas = {
        {QStringLiteral("ImprimirDANFEPDF"), chave, 1},
        {QStringLiteral("ImprimirDANFEPDF"), chave, 2},
        {QStringLiteral("ImprimirDANFE"), chave, 2},
        {QStringLiteral("ImprimirDANFEPDF(stream)"), chave, 2},
        {QStringLiteral("ImprimirDANFE"), QString(), 2},
        {QStringLiteral("ImprimirDANFECancelado"), QString(), 2},
        {QStringLiteral("ImprimirDANFEResumido"), QString(), 2},
        {QStringLiteral("ImprimirDANFEPDF"), QString(), 2},
        {QStringLiteral("ImprimirDANFEPDF(stream)"), QString(), 2},
        {QStringLiteral("ImprimirDANFEResumidoPDF"), QString(), 2},
        {QStringLiteral("ImprimirDANFEResumidoPDF(stream)"), QString(), 2},
    };
    // ASSERT rather than EXPECT, so the loop below never indexes past the recorded calls; each
    // failure is tagged with its row number.
    ASSERT_EQ(danfe.calls().size(), esperadas.size());
    for (qsizetype i = 0; i < esperadas.size(); ++i) {
        EXPECT_EQ(danfe.calls()[i].operation, std::get<0>(esperadas[i])) << i;
        EXPECT_EQ(danfe.calls()[i].key, std::get<1>(esperadas[i])) << i;
        EXPECT_EQ(danfe.calls()[i].index, std::get<2>(esperadas[i])) << i;
    }
}

// ---- E-mail --------------------------------------------------------------------------------------

class EmailColecao : public ::testing::Test
{
protected:
    // The mail and printer are attached before GerarXML so that NumID exists when arquivoPDF is
    // built from the pdf folder, the key and "-nfe.pdf", the file the printer is expected to
    // write.
    void SetUp() override
    {
        teste.nfe().setMAIL(&mail);
        teste.nfe().setDANFE(&danfe);
        nota.GerarXML();
        arquivoPDF = teste.raiz().file(QStringLiteral("pdf/")) + nota.NumID() + QStringLiteral("-nfe.pdf");
    }

    // Sends one fixed message, in which only the PDF flag and the keep-PDF flag vary; the copy
    // list holds a blank entry that the message must drop.
    void enviar(bool enviaPDF, bool manterPDF)
    {
        nota.EnviarEmail(QStringLiteral("cliente@exemplo.com.br"), QStringLiteral("Nota Fiscal Nº: 000123 de Loja"),
                         {QStringLiteral("<p>Segue em anexo</p>"), QStringLiteral("o <b>XML</b> da nota.")}, enviaPDF,
                         {QStringLiteral("copia@exemplo.com.br"), QStringLiteral(" ")},
                         {anexoExtra}, {QStringLiteral("resposta@exemplo.com.br")}, manterPDF,
                         {QStringLiteral("oculta@exemplo.com.br")});
    }

    // Members are built in declaration order, and danfe, nota and anexoExtra all use teste, so
    // teste must stay first.
    FisNFeTeste teste;
    RecordingMail mail;
    RecordingDanfe danfe{teste.raiz().file(QStringLiteral("pdf"))};
    NotaFiscal& nota = teste.adicionar(PreencherNFeSimples);
    QString arquivoPDF;
    // The lambda runs once at construction, writes "boleto" into boleto.txt under the test root
    // and returns the path; if the file cannot be opened, the path is still returned and only the
    // later attachment check fails.
    QString anexoExtra = [this] {
        const QString caminho = teste.raiz().file(QStringLiteral("boleto.txt"));
        QFile f(caminho);
        if (f.open(QIODevice::WriteOnly))
            f.write("boleto");
        return caminho;
    }();
};

// With both flags set, the blank copy address is dropped, the two body lines are joined with CRLF,
// the alternative body is the same text without tags, and the attachments come in this order: the
// XML named by key, holding exactly the UTF-8 bytes of XMLOriginal, then the extra file by its
// name, then the PDF by path.
TEST_F(EmailColecao, MensagemCompleta)
{
    enviar(true, true);
    ASSERT_EQ(mail.sent().size(), 1);
    const RecordingMail::Message& m = mail.sent()[0];
    EXPECT_EQ(m.to, QStringList{QStringLiteral("cliente@exemplo.com.br")});
    EXPECT_EQ(m.cc, QStringList{QStringLiteral("copia@exemplo.com.br")});
    EXPECT_EQ(m.bcc, QStringList{QStringLiteral("oculta@exemplo.com.br")});
    EXPECT_EQ(m.replyTo, QStringList{QStringLiteral("resposta@exemplo.com.br")});
    EXPECT_EQ(m.subject, QStringLiteral("Nota Fiscal Nº: 000123 de Loja"));
    EXPECT_EQ(m.body, QStringLiteral("<p>Segue em anexo</p>\r\no <b>XML</b> da nota."));
    EXPECT_EQ(m.altBody, QStringLiteral("Segue em anexo\r\no XML da nota."));
    ASSERT_EQ(m.attachments.size(), 3);
    EXPECT_EQ(m.attachments[0].name, nota.NumID() + QStringLiteral("-nfe.xml"));
    EXPECT_EQ(m.attachments[0].data, nota.XMLOriginal().toUtf8());
    EXPECT_EQ(m.attachments[1].name, QStringLiteral("boleto.txt"));
    EXPECT_EQ(m.attachments[1].data, QByteArray("boleto"));
    EXPECT_EQ(m.attachments[2].path, arquivoPDF);
    EXPECT_TRUE(m.attachments[2].data.startsWith("%PDF-"));
    EXPECT_TRUE(QFile::exists(arquivoPDF));
    EXPECT_EQ(teste.nfe().Status(), TStatusFisNFe::stIdle);
}

// Without the keep flag, the PDF is deleted after a successful send and also after a failed one;
// failWith makes the mail throw a PlatformError carrying that text, which reaches the caller
// unchanged while the engine status returns to idle.
TEST_F(EmailColecao, PDFApagadoDepoisDoEnvioEDaFalha)
{
    enviar(true, false);
    ASSERT_EQ(mail.sent().size(), 1);
    EXPECT_TRUE(mail.sent()[0].attachments[2].data.startsWith("%PDF-"));
    EXPECT_FALSE(QFile::exists(arquivoPDF));

    mail.failWith(QStringLiteral("Servidor SMTP recusou a autenticação"));
    try {
        enviar(true, false);
        FAIL() << "a falha do envio deveria chegar ao chamador";
    } catch (const PlatformError& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Servidor SMTP recusou a autenticação"));
    }
    // Both attempts are counted, the failed one included.
    EXPECT_EQ(mail.calls(), 2);
    EXPECT_FALSE(QFile::exists(arquivoPDF));
    EXPECT_EQ(teste.nfe().Status(), TStatusFisNFe::stIdle);

    // Kept when asked, also after a failure.
    EXPECT_THROW(enviar(true, true), PlatformError);
    EXPECT_TRUE(QFile::exists(arquivoPDF));
}

// With the PDF flag off, only the XML and the extra file are attached and the printer is never
// called; with the flag on and no printer attached, the send still succeeds and simply has no PDF.
TEST_F(EmailColecao, SemPDFSoOXML)
{
    enviar(false, false);
    ASSERT_EQ(mail.sent().size(), 1);
    ASSERT_EQ(mail.sent()[0].attachments.size(), 2);
    EXPECT_TRUE(danfe.calls().isEmpty());

    // Without a printer the PDF is silently left out.
    teste.nfe().setDANFE(nullptr);
    enviar(true, false);
    EXPECT_EQ(mail.sent()[1].attachments.size(), 2);
}

} // namespace
