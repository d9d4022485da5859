// The sale screen's logic on a fiscal terminal whose scale setting is broken (a model without a
// speed): showing the screen reports the scale, the terminal stays fiscal, the engine is set up
// from the company (the tests' CA taken from the data root's CA file, as the program reads it),
// and F5 issues an NFC-e at the simulated authority with the real service; the DANFCe printed
// after the final commit carries the QR code of the authorised document. A weighed item on a
// receipt-printer terminal whose DANFCe is also mailed: both papers say what the XML says.

#include <chrono>
#include <utility>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "catalogue/ncm/TImportacaoIBPT.h"
#include "platform/net/MailOutbox.h"
#include "pos/venda/TFrmPDVLogica.h"
#include "tests/fiscal/danfe/LeituraPDF.h"
#include "tests/fiscal/manutencao/BalcaoNFCeTeste.h"
#include "tests/support/EscPosDecoder.h"
#include "tests/support/LocalSmtpServer.h"
#include "tests/support/MensagemEmail.h"
#include "tests/support/RecordingPresenter.h"
#include "tests/support/TestPki.h"

namespace {

class NFCeBalcaoReal : public BalcaoNFCeTeste
{
};

TEST_F(NFCeBalcaoReal, NFCeBalcaoRealBalancaQuebradaAindaEmite)
{
    prepararLoja();
    ASSERT_TRUE(QDir().mkpath(raiz.file(QStringLiteral("Binarios"))));
    QFile ini(raiz.file(QStringLiteral("Binarios/Zavo.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[BALANCA]\r\nModelo=balEnqStx\r\nPorta=COM1\r\nTimeOut=500\r\nBaudrate=0\r\n");
    ini.close();

    RecordingPresenter apresentador;
    mostrarBalcao();
    TFrmPDVLogica& logica = *balcao;
    logica.Dialogos.Pagamento = [](int) {
        TFrmPDVLogica::TPagamento p;
        p.Recebido = Currency::fromText(QStringLiteral("30"));
        p.Dinheiro = Currency::fromText(QStringLiteral("30"));
        p.Troco = Currency::fromText(QStringLiteral("9"));
        return std::optional<TFrmPDVLogica::TPagamento>(p);
    };

    QStringList textos;
    for (const RecordingPresenter::Call& c : apresentador.messages())
        textos << c.text;
    EXPECT_EQ(textos.filter(QStringLiteral("Velocidade de conexão a balança não foi configurada!")).size(), 1)
        << textos.join(u'|').toStdString();
    EXPECT_TRUE(logica.FTipoVendaFiscal);
    EXPECT_TRUE(logica.FMotorFiscalConfigurado);
    EXPECT_EQ(logica.Modulo().FisNFe1().Configuracoes().WebServices().ArquivoCAAdicional(),
              raiz.file(QStringLiteral("Certificados/AC.pem")));

    logica.NovaVenda();
    logica.AlterarTexto(QStringLiteral("BALCAO1"));
    const bool adicionou = logica.AdicionarItem();
    textos.clear();
    for (const RecordingPresenter::Call& c : apresentador.messages())
        textos << c.messageTitle + QStringLiteral(": ") + c.text;
    ASSERT_TRUE(adicionou) << textos.join(u'|').toStdString();
    const int venda = logica.VendaID();
    ASSERT_GT(venda, 0);
    EXPECT_TRUE(logica.ConcluirVenda()) << erros.join(u'|').toStdString();

    EXPECT_EQ(coluna(venda, "STATUS"), QStringLiteral("TRANSMITIDO"));
    const auto doc = autoridade->documento(coluna(venda, "NFE_CHAVEACESSO"));
    ASSERT_TRUE(doc.has_value());
    EXPECT_EQ(doc->cStat, 100);
    EXPECT_EQ(coluna(venda, "NFE_PROTOCOLOUSO"), doc->nProt);
    const QByteArray impresso = impressora().waitForJob();
    ASSERT_FALSE(impresso.isEmpty());
    const EscPosDecoder recibo(impresso);
    ASSERT_EQ(recibo.qrCodes().size(), 1);
    const qsizetype inicio = doc->xml.indexOf(QStringLiteral("<qrCode>")) + 8;
    QString qr = doc->xml.mid(inicio, doc->xml.indexOf(QStringLiteral("</qrCode>")) - inicio);
    qr.remove(QStringLiteral("<![CDATA[")).remove(QStringLiteral("]]>")).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    EXPECT_EQ(QString::fromUtf8(recibo.qrCodes().first().data), qr);
}

} // namespace

namespace {

// The paper of a receipt-printer terminal says what its XML says. A sale rung up at the counter
// (two "BALCAO1" and 0,345 kg of cheese weighed at 39,9875 a kilo, the customer identified by
// CPF), issued through the real service and authorised: the DANFCe on the receipt printer and the
// PDF mailed to the customer (read back from the local SMTP server) both show the approximate
// taxes the items carry, whose federal and state parts add up to the XML's vTotTrib, and the
// weight and the unit price with the decimals the XML holds.
class DocumentoSomaPapel : public BalcaoNFCeTeste
{
protected:
    // An IBPT table of one NCM, imported as the "Atualizar IBPT" window imports it.
    void importarIBPT()
    {
        const QString arquivo = QDir(pasta.path()).filePath(QStringLiteral("ibpt.csv"));
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("codigo;ex;tipo;descricao;nacionalfederal;importadosfederal;estadual;municipal;vigenciainicio;"
                "vigenciafim;chave;versao;fonte\n"
                "22030000;;0;CERVEJA;13,45;15,45;18,00;0,00;01/07/2025;31/12/2025;A1B2C3;25.2.B;IBPT\n");
        f.close();
        ASSERT_TRUE(TImportacaoIBPT(dm.DBConexao).Executar(arquivo));
    }
    // Every run of blanks (line ends included) as one space.
    static QString corrido(const QString& texto) { return texto.simplified(); }

    QTemporaryDir pasta;
};

TEST_F(DocumentoSomaPapel, BobinaEPdfPorEmailComOsTributosEOPesoDoXml)
{
    LocalSmtpServer correio(TestPki::instance(), LocalSmtpServer::Mode::ImplicitTls);
    correio.setCredentials("nfce@loja.com.br", "segredo");
    prepararLoja({{QStringLiteral("EMAIL_SMTPHOST"), QStringLiteral("127.0.0.1")},
                  {QStringLiteral("EMAIL_SMTPPORTA"), static_cast<int>(correio.port())},
                  {QStringLiteral("EMAIL_USUARIO"), QStringLiteral("nfce@loja.com.br")},
                  {QStringLiteral("EMAIL_SENHA"), QStringLiteral("segredo")},
                  {QStringLiteral("EMAIL_SSLTSL"), QStringLiteral("SIM")},
                  {QStringLiteral("EMAIL_NOME"), QStringLiteral("Loja Modelo")}});
    importarIBPT();
    executar(QStringLiteral("UPDATE CAD_CLIENTES SET EMAIL = 'cliente@exemplo.com.br' WHERE CODIGO = :C"), {{"C", cliente()}});
    produto({{QStringLiteral("REFERENCIA"), QStringLiteral("QUEIJO")}, {QStringLiteral("DESCRICAO"), QStringLiteral("QUEIJO MINAS")},
             {QStringLiteral("UNIDADE"), QStringLiteral("KG")}, {QStringLiteral("BALANCA"), QStringLiteral("SIM")},
             {QStringLiteral("PRC_VENDA"), moeda("39.9875")}, {QStringLiteral("ATIVO"), QStringLiteral("SIM")},
             {QStringLiteral("ESTOQUESALDO"), moeda("10")}, {QStringLiteral("ID_CSOSN_ICMS"), 102},
             {QStringLiteral("ID_CST_PIS"), 49}, {QStringLiteral("ID_CST_COFINS"), 49}});
    mostrarBalcao();
    balcao->Modulo().FisMail1().setCaFile(TestPki::instance().caPem());
    balcao->Dialogos.PesoManual = [] { return std::optional<Currency>(dinheiro("0.345")); };
    balcao->Dialogos.Documento = [] { return std::optional<QString>(QStringLiteral("12345678909")); };

    MailOutbox& saida = MailOutbox::instance();
    ASSERT_TRUE(saida.waitIdle(std::chrono::seconds(60)));
    balcao->NovaVenda();
    balcao->AlterarTexto(QStringLiteral("2"));
    (void)balcao->InformarQuantidade();
    balcao->AlterarTexto(QStringLiteral("BALCAO1"));
    ASSERT_TRUE(balcao->AdicionarItem()) << mostradas().join(u'|').toStdString();
    balcao->AlterarTexto(QStringLiteral("QUEIJO"));
    ASSERT_TRUE(balcao->AdicionarItem()) << mostradas().join(u'|').toStdString();
    balcao->IdentificarCliente();
    const int venda = balcao->VendaID();
    ASSERT_TRUE(balcao->ConcluirVenda()) << mostradas().join(u'|').toStdString();
    ASSERT_TRUE(saida.waitIdle(std::chrono::seconds(120)));

    const auto doc = autoridade->documento(coluna(venda, "NFE_CHAVEACESSO"));
    ASSERT_TRUE(doc.has_value());
    ASSERT_EQ(doc->cStat, 100);
    // What the XML declares: the approximate taxes of the document, the weight and the price.
    const auto tag = [&doc](const QString& nome) {
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("<ICMSTot>.*<%1>([^<]*)</%1>").arg(nome)).match(doc->xml);
        return m.captured(1);
    };
    const Currency vTotTrib = Currency::fromXml(tag(QStringLiteral("vTotTrib"))).value_or(Currency());
    EXPECT_TRUE(doc->xml.contains(QStringLiteral("<qCom>0.3450</qCom>"))) << doc->xml.toStdString();
    EXPECT_TRUE(doc->xml.contains(QStringLiteral("<vUnCom>39.9875"))) << doc->xml.toStdString();
    // The IBPT rates on each item: 42,00 gives 5,65 federal (13,45 %) and 7,56 state (18 %);
    // 0,345 × 39,9875 = 13,7956875 gives 1,86 and 2,48. Their sum is the XML's total.
    EXPECT_EQ(tag(QStringLiteral("vTotTrib")), QStringLiteral("17.55"));
    EXPECT_EQ(dinheiro("7.51") + dinheiro("10.04"), vTotTrib);
    const QString tributos = QStringLiteral("Federal R$ 7,51 Estadual R$ 10,04 Municipal R$ 0,00");

    // The receipt printer's DANFCe.
    const QByteArray impresso = impressora().waitForJob();
    ASSERT_FALSE(impresso.isEmpty());
    const QString bobina = corrido(EscPosDecoder(impresso).lines().join(u'\n'));
    // The mailed PDF, as the customer's mail reader gets it.
    ASSERT_EQ(correio.messages().size(), 1) << mostradas().join(u'|').toStdString();
    EXPECT_EQ(correio.messages()[0].rcptTo, QList<QByteArray>{"cliente@exemplo.com.br"});
    const MensagemLida mensagem = lerMensagemEmail(correio.messages()[0].data);
    QByteArray pdf;
    for (const MensagemLida::Anexo& a : mensagem.anexos)
        if (a.tipo == QStringLiteral("application/pdf"))
            pdf = a.dados;
    ASSERT_FALSE(pdf.isEmpty()) << mensagem.erro.toStdString();
    const QString arquivo = QDir(leitura_pdf::PastaSaida(QStringLiteral("papel-bobina"))).filePath(QStringLiteral("danfce.pdf"));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(pdf);
    f.close();
    const QString email = corrido(leitura_pdf::Texto(arquivo));

    for (const auto& [nome, texto] : {std::pair{"bobina", bobina}, std::pair{"e-mail", email}}) {
        SCOPED_TRACE(nome);
        EXPECT_TRUE(texto.contains(tributos)) << tributos.toStdString() << "\n" << texto.toStdString();
        EXPECT_FALSE(texto.contains(QStringLiteral("Federal R$ 0,00"))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("0,345"))) << texto.toStdString();
        EXPECT_FALSE(texto.contains(QStringLiteral("0,34 "))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("39,9875"))) << texto.toStdString();
    }
}

} // namespace
