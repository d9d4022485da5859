// The safe on the shop's Firebird server: a closing killed with SIGKILL just before its commit
// leaves the safe as it was, and two terminals opening a safe for one company, or conferring one
// register, at the same moment write one of each.

#include "finance/cofre/TPostagemCofre.h"
#include "tests/finance/ServidorFinanceiroTeste.h"
#include "tests/support/ProgramaDriver.h"

namespace {

class ServidorPostagemCofre : public ServidorFinanceiro
{
protected:
    void SetUp() override
    {
        prepararBanco(QStringLiteral("cofre"));
        if (IsSkipped())
            return;
        executar(QStringLiteral("INSERT INTO CAIXA (ID, EMPRESA, NOME_TERMINAL, STATUS, DATA_ABRE_CAIXA,"
                                " VLR_CAIXA_DINHEIRO, VLR_CAIXA_CHEQUE) VALUES (4, 1, 'CX01', 'FECHADO', '2025-07-30',"
                                " 300, 20)"));
    }
    std::pair<QString, QString> aoMesmoTempo(const std::function<void(TPostagemCofre&)>& acao)
    {
        return ServidorFinanceiro::aoMesmoTempo<TPostagemCofre>(acao, acao);
    }
};

TEST_F(ServidorPostagemCofre, TwoOpeningsForOneCompanyMakeOneSafe)
{
    const auto [a, b] = aoMesmoTempo([](TPostagemCofre& p) {
        TAberturaCofre d;
        d.ID_EMPRESA = 1;
        d.ID_USUARIO = 1;
        d.NOME_TERMINAL = QStringLiteral("CX01");
        d.VALOR = Currency(50);
        p.Abrir(d);
    });
    EXPECT_EQ(a, QStringLiteral("OK"));
    EXPECT_EQ(b, QStringLiteral("Já existe um cofre aberto para esta empresa."));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM COFRE")), QStringLiteral("1"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM COFRE_MOVIMENTO")), QStringLiteral("1"));
}

TEST_F(ServidorPostagemCofre, TwoConferencesOfOneRegisterWriteOneSet)
{
    {
        Connection c;
        c.open(*FParams);
        executar(c, QStringLiteral("INSERT INTO COFRE (CODIGO, ID_EMPRESA, STATUS) VALUES (3, 1, 'ABERTO')"));
        c.close();
    }
    const auto [a, b] = aoMesmoTempo(
        [](TPostagemCofre& p) { p.ConferirCaixa(3, 4, 1, 1, QStringLiteral("DONO"), QStringLiteral("CX01")); });
    EXPECT_EQ(a, QStringLiteral("OK"));
    // Held on the register's row it is refused; arriving after the commit it replaces the first
    // conference. Either way one set is left.
    EXPECT_TRUE(b == u"OK" || b == u"Outro terminal está conferindo este caixa. Tente novamente.") << b.toStdString();
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) || ':' || SUM(VALOR_CAIXA) FROM COFRE_MOVIMENTO")),
              QStringLiteral("2:320.0000"));
}

TEST_F(ServidorPostagemCofre, KilledClosingLeavesTheSafeOpen)
{
    {
        Connection c;
        c.open(*FParams);
        executar(c, QStringLiteral("INSERT INTO COFRE (CODIGO, ID_EMPRESA, STATUS) VALUES (3, 1, 'ABERTO')"));
        executar(c, QStringLiteral("INSERT INTO COFRE_MOVIMENTO (ID_COFRE, ID_EMPRESA, DC, ESPECIE, VL_CREDITO)"
                                   " VALUES (3, 1, 'CREDITO', 'DINHEIRO', 150)"));
        c.close();
    }
    const QString estado = QStringLiteral(
        "SELECT LIST(CODIGO || ':' || STATUS || ':' || SALDO_FINAL) || '/' || (SELECT COUNT(*) FROM COFRE_MOVIMENTO)"
        " FROM COFRE");
    const QString programa = QStringLiteral(ZAVO_POSTAGEM_FINANCEIRA);
    const QStringList args{QStringLiteral("fechar-cofre"), QStringLiteral("3"), QStringLiteral("CX01")};
    {
        ProgramaDriver driver(programa, *FParams, args + QStringList{QStringLiteral("--parar-em"),
                                                                     QStringLiteral("postagem.confirmar")});
        ASSERT_TRUE(driver.esperarParada(QStringLiteral("postagem.confirmar")));
        EXPECT_EQ(valor(estado), QStringLiteral("3:ABERTO:0.0000/1"));
        driver.matar();
    }
    EXPECT_EQ(valor(estado), QStringLiteral("3:ABERTO:0.0000/1"));
    {
        ProgramaDriver driver(programa, *FParams, args);
        EXPECT_EQ(driver.terminar().value(0).left(24), QStringLiteral("COFRE Nº 3 foi fechado. ")) << driver.erros().toStdString();
    }
    EXPECT_EQ(valor(QStringLiteral("SELECT (SELECT STATUS FROM COFRE WHERE CODIGO = 3) || ':' || SALDO_INICIAL || ':' || STATUS"
                                   " FROM COFRE WHERE CODIGO <> 3")),
              QStringLiteral("FECHADO:150.0000:ABERTO"));
}

} // namespace
