// The safe's opening dialog without a screen: the operator, the password against its stored
// hash (exactly as typed, as the login compares it), the amount.

#include <gtest/gtest.h>

#include "finance/cofre/TFrmAbreCofreLogica.h"
#include "platform/crypto/TSenhaUsuario.h"
#include "tests/finance/cofre/CofreTeste.h"

namespace {

// Tests the safe-opening logic without a screen. Each case loads an operator, then concludes with
// a password and an amount, and checks the result's opened flag, its message and the field to
// focus. It also checks the rows left in COFRE and COFRE_MOVIMENTO. SetUp stores hashed passwords
// for user 1 and for a second user 2, so the typed text must match byte for byte, case and blanks
// included. The second test covers an unknown operator and the refusal of a second open safe for
// the same company.
class AberturaCofre : public CofreTeste
{
protected:
    void SetUp() override
    {
        CofreTeste::SetUp();
        // The iteration count is set before any hash is generated, so the stored hashes and the
        // comparisons made by Concluir use the same count.
        TSenhaUsuario::DefinirIteracoes(1000);
        executar(QStringLiteral("UPDATE CAD_USUARIO SET SENHA = :S WHERE CODIGO = 1"),
                 {{"S", TSenhaUsuario::GerarHashSenha(QStringLiteral("SEGREDO"))}});
        // A second user gets a mixed-case password of its own, so case sensitivity is checked
        // against a hash other than user 1's.
        inserirUsuario(2, QStringLiteral("Admin"), QStringLiteral("ADMIN"), 1);
        executar(QStringLiteral("UPDATE CAD_USUARIO SET SENHA = :S WHERE CODIGO = 2"),
                 {{"S", TSenhaUsuario::GerarHashSenha(QStringLiteral("Chave9"))}});
    }
    void TearDown() override
    {
        // Put back to 0 before the base TearDown, the reverse of SetUp's order.
        TSenhaUsuario::DefinirIteracoes(0);
        CofreTeste::TearDown();
    }
};

// One table row: the operator code to load (0 loads none), the typed password and amount, the
// expected message (empty means the safe opens), the field expected to take the focus and the
// expected count of COFRE_MOVIMENTO rows.
struct CasoSenha
{
    const char* nome;
    int operador;
    const char* senha;
    const char* valor;
    const char* mensagem;       // empty: opened
    TFrmAbreCofreLogica::TCampo foco;
    // Opening with "10,50" expects 1 move row, while "mantem a caixa" opens with "0" and expects
    // 0, so a zero opening writes no move.
    int movimentos;
};

TEST_F(AberturaCofre, PasswordOperatorAndAmount)
{
    using C = TFrmAbreCofreLogica::TCampo;
    const CasoSenha casos[] = {
        {"como definida", 1, "SEGREDO", "10,50", "", C::Nenhum, 1},
        {"minusculas com brancos", 1, " segredo ", "10,50", "Senha incorreta.", C::Senha, 0},
        {"brancos nas pontas", 1, " SEGREDO ", "10,50", "Senha incorreta.", C::Senha, 0},
        // An empty box is asked for; "0" opens an empty safe.
        {"sem valor", 1, "SEGREDO", "", "Informe o valor de abertura do cofre (0,00 para abrir o cofre vazio).",
         C::Valor, 0},
        {"ilegivel", 1, "SEGREDO", "10.50,0",
         "Valor \"10.50,0\" inválido: os pontos devem separar os milhares (1.234,50).", C::Valor, 0},
        {"errada", 1, "outra", "10,50", "Senha incorreta.", C::Senha, 0},
        {"vazia", 1, "   ", "10,50", "Informe o campo Senha", C::Senha, 0},
        {"mantem a caixa", 2, "Chave9", "0", "", C::Nenhum, 0},
        {"caixa alta nao e a dela", 2, "CHAVE9", "0", "Senha incorreta.", C::Senha, 0},
        {"sem operador", 0, "SEGREDO", "1", "Informe o campo ID Operador(a)", C::Operador, 0},
    };
    for (const CasoSenha& c : casos) {
        SCOPED_TRACE(c.nome);
        // Both tables are emptied before each case, so an earlier successful case does not leave
        // an open safe that would refuse this one, and the counts start from 0.
        executar(QStringLiteral("DELETE FROM COFRE_MOVIMENTO"));
        executar(QStringLiteral("DELETE FROM COFRE"));
        TFrmAbreCofreLogica logica(dm.DBConexao, 1, terminal);
        QString aviso;
        // Loading succeeds only for a positive code here: code 0 must return false.
        EXPECT_EQ(logica.CarregarOperador(c.operador, &aviso), c.operador > 0);
        const auto r = logica.Concluir(QString::fromLatin1(c.senha), QString::fromLatin1(c.valor));
        // A case opens exactly when its expected message is the empty literal.
        const bool abre = *c.mensagem == 0;
        EXPECT_EQ(r.Aberto, abre);
        EXPECT_EQ(r.Mensagem, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(r.Foco, c.foco);
        EXPECT_EQ(contar(QStringLiteral("COFRE")), abre ? 1 : 0);
        EXPECT_EQ(contar(QStringLiteral("COFRE_MOVIMENTO")), c.movimentos);
        // The opener stored is the loaded operator, e.g. 2 for "mantem a caixa", not the user 1
        // given to the constructor.
        if (abre)
            EXPECT_EQ(valor(QStringLiteral("SELECT ID_USUARIO_ABRE FROM COFRE")), QString::number(c.operador));
    }
}

TEST_F(AberturaCofre, UnknownOperatorAndASecondSafe)
{
    TFrmAbreCofreLogica ninguem(dm.DBConexao, 1, terminal);
    QString aviso;
    EXPECT_FALSE(ninguem.CarregarOperador(99, &aviso));
    EXPECT_EQ(aviso, QStringLiteral("Usuário não encontrado."));
    // With no operator loaded, Concluir reports a wrong password, not a missing operator.
    EXPECT_EQ(ninguem.Concluir(QStringLiteral("SEGREDO"), QString()).Mensagem, QStringLiteral("Senha incorreta."));

    TFrmAbreCofreLogica logica(dm.DBConexao, 1, terminal);
    ASSERT_TRUE(logica.CarregarOperador(1, nullptr));
    EXPECT_EQ(logica.NomeOperador(), QStringLiteral("dono"));
    EXPECT_TRUE(logica.Concluir(QStringLiteral("SEGREDO"), QStringLiteral("5")).Aberto);
    // The same object concludes again after opening: the company already has an open safe, so this
    // one is refused and COFRE keeps one row.
    const auto r = logica.Concluir(QStringLiteral("SEGREDO"), QStringLiteral("5"));
    EXPECT_FALSE(r.Aberto);
    EXPECT_EQ(r.Mensagem, QStringLiteral("Já existe um cofre aberto para esta empresa."));
    EXPECT_EQ(contar(QStringLiteral("COFRE")), 1);
}

} // namespace
