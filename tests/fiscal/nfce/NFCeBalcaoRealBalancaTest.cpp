// The sale screen's logic on a fiscal terminal whose scale setting is broken (a model without a
// speed): showing the screen reports the scale, the terminal stays fiscal, the engine is set up
// from the company (the tests' CA taken from the data root's CA file, as the program reads it),
// and F5 issues an NFC-e at the simulated authority with the real service; the DANFCe printed
// after the final commit carries the QR code of the authorised document.

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "pos/venda/TFrmPDVLogica.h"
#include "tests/fiscal/manutencao/BalcaoNFCeTeste.h"
#include "tests/support/EscPosDecoder.h"
#include "tests/support/RecordingPresenter.h"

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
