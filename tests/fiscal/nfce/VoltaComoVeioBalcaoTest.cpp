// The counter's final transaction meets its register held by another terminal (a withdrawal, a
// closing, the office's cancellation of another sale of that register) past the lock's wait: the
// cashier is told that another terminal is writing the register, once, never "Erro Crítico";
// nothing of the final transaction is written, and the sale's document stands with its money
// waiting for the next opening or the office's key.

#include <gtest/gtest.h>

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "tests/fiscal/nfce/BalcaoNFCeTeste.h"

namespace {

class VoltaComoVeioBalcao : public BalcaoNFCe
{
};

} // namespace

TEST_F(VoltaComoVeioBalcao, CaixaPresoPorOutroTerminalNaConclusao)
{
    prepararBalcao();
    RecordingPresenter apresentador;
    modulo().SetCertificados();
    const int registro = caixa();

    Connection outro;
    outro.open(banco.banco().params());
    Transaction presa(outro);
    presa.start();
    Query trava(outro, QStringLiteral("SELECT ID FROM CAIXA WHERE ID = :C WITH LOCK"));
    trava.setTransaction(&presa);
    trava.param(QStringLiteral("C")).setInteger(registro);
    trava.open();
    trava.close();

    Tela tela(dm);
    const int v = vender(tela, QStringLiteral("2"));
    presa.rollback();
    outro.close();

    const QString t = mensagens(apresentador);
    EXPECT_EQ(t.count(QStringLiteral("Outro terminal está gravando o caixa %1; tente de novo.").arg(registro)), 1) << t.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("Erro Crítico"))) << t.toStdString();
    EXPECT_EQ(movimentos(v), QStringList());
}
