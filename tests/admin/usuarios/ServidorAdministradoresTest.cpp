// The last two administrators on the shop's Firebird server: two terminals, each in "Usuários",
// take one of them away at the same moment (the level withdrawn, deactivated or deleted), the
// first held just before its commit. The check and the write run under one lock, so the second
// finds the first's change and is refused: one administrator who can log in is left.

#include <gtest/gtest.h>

#include "core/usuarios/TGuardaAdministradores.h"
#include "platform/db/EditBuffer.h"
#include "platform/db/Query.h"
#include "platform/money/Errors.h"
#include "tests/admin/usuarios/RecusasAdministrador.h"
#include "tests/support/AoMesmoTempo.h"
#include "tests/support/TesteServidor.h"

namespace {

struct CasoDoisAdministradores
{
    const char* nome;
    // What each terminal does to its own administrator (30, then 31): "retirar", "desativar",
    // "excluir".
    const char* primeiro;
    const char* segundo;
    const char* recusaSegundo;
};

void PrintTo(const CasoDoisAdministradores& c, std::ostream* os)
{
    *os << c.nome;
}

class ServidorAdministradoresUltimosDois : public TesteServidor,
                                                 public ::testing::WithParamInterface<CasoDoisAdministradores>
{
protected:
    void SetUp() override
    {
        TesteServidor::SetUp();
        if (IsSkipped())
            return;
        for (const char* sql : {"UPDATE CAD_USUARIO SET ATIVO = 'NAO' WHERE CODIGO = 1",
                                "INSERT INTO CAD_USUARIO (CODIGO, NOME, USERNAME, NIVEL, ATIVO) VALUES (30, 'GERSON',"
                                " 'gerson', 'ADMIN', 'SIM')",
                                "INSERT INTO CAD_USUARIO (CODIGO, NOME, USERNAME, NIVEL, ATIVO) VALUES (31, 'OTAVIO',"
                                " 'otavio', 'ADMIN', 'SIM')"}) {
            Query q(FConexao, QString::fromLatin1(sql));
            q.execute();
        }
    }

    // "Usuários" on this attachment: the user's record edited as the window edits it and saved
    // (or deleted) through the administrators' guard. A refusal is raised with its text.
    static std::function<void(TGuardaAdministradores&)> acao(const char* qual, int codigo)
    {
        const QString a = QLatin1String(qual);
        return [a, codigo](TGuardaAdministradores& guarda) {
            EditBuffer registro(guarda.Conexao());
            registro.setSql(QStringLiteral("SELECT CODIGO, NOME, USERNAME, NIVEL, ATIVO FROM CAD_USUARIO WHERE CODIGO = :C"));
            registro.setTable(QStringLiteral("CAD_USUARIO"), QStringLiteral("CODIGO"));
            registro.param(QStringLiteral("C")).setInteger(codigo);
            registro.open();
            QString recusa;
            if (a == u"excluir") {
                recusa = guarda.Excluir(codigo, [&registro] { registro.remove(); });
            } else {
                registro.edit();
                if (a == u"retirar")
                    registro.setValue(QStringLiteral("NIVEL"), QStringLiteral("OPERADOR"));
                else
                    registro.setValue(QStringLiteral("ATIVO"), QStringLiteral("NAO"));
                recusa = guarda.Alterar(codigo, a != u"desativar", a != u"retirar", [&registro] { registro.post(); });
            }
            if (!recusa.isEmpty())
                throw PlatformError(recusa);
        };
    }
    QString valor(const QString& sql)
    {
        Query q(FConexao, sql);
        q.open();
        return q.field(0).asString();
    }
};

TEST_P(ServidorAdministradoresUltimosDois, TwoTerminalsTakingAwayTheLastTwoAdministratorsLeaveOne)
{
    const CasoDoisAdministradores& c = GetParam();
    FConexao.close();
    const auto [a, b] = AoMesmoTempo<TGuardaAdministradores>(FParams, acao(c.primeiro, 30), acao(c.segundo, 31));
    FConexao.open(FParams);
    EXPECT_EQ(a, QStringLiteral("OK"));
    EXPECT_EQ(b, QString::fromUtf8(c.recusaSegundo));
    // Administrator 31 is left as he was: active, not blocked, 'ADMIN'.
    EXPECT_EQ(valor(QStringLiteral("SELECT LIST(CODIGO) FROM CAD_USUARIO WHERE ATIVO = 'SIM'"
                                   " AND COALESCE(BLOQUEADO, 'NAO') <> 'SIM' AND (CODIGO = 1 OR UPPER(TRIM(NIVEL)) = 'ADMIN')")),
              QStringLiteral("31"));
}

INSTANTIATE_TEST_SUITE_P(
    Casos, ServidorAdministradoresUltimosDois,
    ::testing::Values(CasoDoisAdministradores{"RetiramONivel", "retirar", "retirar", kNaoRetira},
                      CasoDoisAdministradores{"Desativam", "desativar", "desativar", kNaoDesativa},
                      CasoDoisAdministradores{"Excluem", "excluir", "excluir", kNaoExclui},
                      CasoDoisAdministradores{"UmRetiraOOutroExclui", "retirar", "excluir", kNaoExclui}),
    [](const auto& caso) { return std::string(caso.param.nome); });

} // namespace
