// The three payments on an X server (xvfb-run, the xcb platform), keyboard only: cash and debit,
// instalments and a cheque, PIX. The pictures are kept under build/test-output/pdv, and the PIX
// window's picture is read back by zbarimg to exactly the payload the window shows.

#include <QApplication>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include "tests/pos/pagamento/PagamentoTeste.h"
#include "tests/pos/pagamento/RoteirosPagamento.h"

namespace {

const QString kPasta = QStringLiteral(ZAVO_BINARY_DIR "/test-output/pdv");

class PagamentoXvfb : public PagamentoTeste
{
protected:
    void SetUp() override
    {
        PagamentoTeste::SetUp();
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        pgto = std::make_unique<TFrmPgtoPDV>(dm);
        pgto->setAttribute(Qt::WA_DeleteOnClose, false);
        pgto->FormCreate();
        pgto->Logica().Carregar(venda);
        pgto->show();
        pgto->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(pgto.get()));
    }
    void TearDown() override
    {
        pgto.reset();
        PagamentoTeste::TearDown();
    }
    std::unique_ptr<TFrmPgtoPDV> pgto;
};

TEST_F(PagamentoXvfb, CashAndDebit)
{
    RoteiroModal roteiro;
    RoteirosPagamento::DinheiroEDebito(roteiro, *pgto, kPasta);
    EXPECT_EQ(pgto->result(), QDialog::Accepted);
    EXPECT_TRUE(QImage(kPasta + QStringLiteral("/pagamento.png")).width() > 0);
}

TEST_F(PagamentoXvfb, InstalmentsAndACheque)
{
    RoteiroModal roteiro;
    RoteirosPagamento::ParcelasECheque(roteiro, *pgto, formaTres, kPasta);
    EXPECT_EQ(pgto->result(), QDialog::Accepted);
    EXPECT_EQ(pgto->Logica().FParcelas, dinheiro("60"));
}

TEST_F(PagamentoXvfb, PixReadBackByAScanner)
{
    RoteiroModal roteiro;
    const QString payload = RoteirosPagamento::PIX(roteiro, *pgto, kPasta);
    EXPECT_EQ(pgto->result(), QDialog::Accepted);
    ASSERT_FALSE(payload.isEmpty());
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), QStringLiteral("--raw"), kPasta + QStringLiteral("/pix.png")});
    ASSERT_TRUE(zbar.waitForFinished(60000));
    EXPECT_EQ(zbar.exitCode(), 0) << zbar.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(zbar.readAllStandardOutput()).trimmed().toStdString(), payload.toStdString());
}

} // namespace
