/*
 * Writes a user's PERMISSAO_USUARIO rows for one company and window. Definir, Remover and Inserir
 * each hand their statements to Postar as one lambda. Postar runs that lambda in a
 * TransactionGuard, then the optional hook, then commits. On a unique-key or lock conflict it
 * reruns the whole lambda. Grants lock the user's row and retire his past-due rows before they
 * insert anything.
 */
#include "core/usuarios/TGravacaoDireitos.h"

#include <QStringList>

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/TransactionGuard.h"
#include "platform/money/Errors.h"
#include "platform/money/Format.h"

const char* const TGravacaoDireitos::SqlEmVigor =
    "P.STATUS_PERMISSAO = 'ATIVA' AND (P.DATA_FIM IS NULL OR P.DATA_FIM >= CURRENT_DATE)";

namespace {

// The trailing "AND " lets SqlEmVigor follow directly. Statements built from both touch only the
// window's row in force.
const QString kDaJanela = QStringLiteral(
    "P.IDUSUARIO = :IDUSUARIO AND P.IDEMPRESA = :IDEMPRESA AND P.IDFORMULARIO = :IDFORMULARIO AND ");

// Every statement passed here must name all three parameters.
void LigarJanela(Query& AQuery, int AUsuario, int AEmpresa, int AFormulario)
{
    AQuery.param(QStringLiteral("IDUSUARIO")).setInteger(AUsuario);
    AQuery.param(QStringLiteral("IDEMPRESA")).setInteger(AEmpresa);
    AQuery.param(QStringLiteral("IDFORMULARIO")).setInteger(AFormulario);
}

} // namespace

TGravacaoDireitos::TGravacaoDireitos(Connection& AConexao) : FConexao(AConexao) {}

QString TGravacaoDireitos::TextoUsuarioExcluido(int AUsuario)
{
    return Format(u"O usuário %d foi excluído em outro terminal; nenhuma permissão foi gravada.", {AUsuario});
}

void TGravacaoDireitos::TravarUsuario(int AUsuario)
{
    Query q(FConexao, QStringLiteral("SELECT CODIGO FROM CAD_USUARIO WHERE CODIGO = :CODIGO WITH LOCK"));
    q.param(QStringLiteral("CODIGO")).setInteger(AUsuario);
    q.open();
    if (q.eof())
        throw PlatformError(TextoUsuarioExcluido(AUsuario));
}

void TGravacaoDireitos::Postar(const std::function<void()>& APostagem)
{
    // When the caller already holds a transaction, a conflict is rethrown at once instead of being
    // retried.
    const bool propria = !FConexao.inTransaction();
    // vez counts attempts. A fifth conflict, or any other DbError, propagates.
    for (int vez = 1;; ++vez) {
        try {
            TransactionGuard guarda(FConexao);
            APostagem();
            if (FAntesDeConfirmar)
                FAntesDeConfirmar();
            guarda.commit();
            return;
        } catch (const DbError& e) {
            // Another terminal's row got in first (the key refused this one) or held it: the
            // posting runs again and finds that row as it now is.
            if (!propria || vez >= 5 || !(e.isUniqueKeyViolation() || e.isLockConflict()))
                throw;
        }
    }
}

void TGravacaoDireitos::RetirarVencidas(int AUsuario, int AEmpresa, int AFormulario)
{
    // ":IDFORMULARIO = 0" widens this to every window. A NULL DATA_FIM never compares below
    // CURRENT_DATE, so open-ended rows stay ATIVA.
    Query q(FConexao, QStringLiteral("UPDATE PERMISSAO_USUARIO P SET STATUS_PERMISSAO = 'EXPIRADA'\n"
                                     "WHERE P.IDUSUARIO = :IDUSUARIO AND P.IDEMPRESA = :IDEMPRESA\n"
                                     "AND (:IDFORMULARIO = 0 OR P.IDFORMULARIO = :IDFORMULARIO)\n"
                                     "AND P.STATUS_PERMISSAO = 'ATIVA' AND P.DATA_FIM < CURRENT_DATE"));
    LigarJanela(q, AUsuario, AEmpresa, AFormulario);
    q.execute();
}

void TGravacaoDireitos::Definir(int AUsuario, int AEmpresa, int AFormulario, const std::vector<QString>& AColunas,
                                bool AValor)
{
    if (AColunas.empty())
        return;
    Postar([&] {
        // Column names are spliced in as text and all share one bound value. For {"A","B"} this
        // gives "SET A = :VALOR,B = :VALOR".
        QStringList atribuicoes;
        for (const QString& coluna : AColunas)
            atribuicoes << coluna + QStringLiteral(" = :VALOR");
        Query alterar(FConexao, QStringLiteral("UPDATE PERMISSAO_USUARIO P SET ") + atribuicoes.join(u',') +
                                    QStringLiteral("\nWHERE ") + kDaJanela + QLatin1String(SqlEmVigor));
        LigarJanela(alterar, AUsuario, AEmpresa, AFormulario);
        alterar.param(QStringLiteral("VALOR")).setString(AValor ? QStringLiteral("SIM") : QStringLiteral("NAO"));
        alterar.execute();
        // A grant that updated a row is done, and a revocation never inserts. Only a grant that
        // found no row in force goes on.
        if (alterar.rowsAffected() > 0 || !AValor)
            return;
        // The user's row is locked before anything is written. A PlatformError from a deleted user
        // is not a DbError, so Postar neither retries it nor commits.
        TravarUsuario(AUsuario);
        RetirarVencidas(AUsuario, AEmpresa, AFormulario);
        // For {"A","B"} the statement ends "(IDUSUARIO, IDEMPRESA, IDFORMULARIO, A, B) VALUES
        // (:IDUSUARIO, :IDEMPRESA, :IDFORMULARIO, 'SIM', 'SIM')". Columns not named take the
        // table's defaults.
        Query inserir(FConexao, QStringLiteral("INSERT INTO PERMISSAO_USUARIO (IDUSUARIO, IDEMPRESA, IDFORMULARIO, ") +
                                    QStringList(AColunas.begin(), AColunas.end()).join(QStringLiteral(", ")) +
                                    QStringLiteral(")\nVALUES (:IDUSUARIO, :IDEMPRESA, :IDFORMULARIO") +
                                    QString(QStringLiteral(", 'SIM'")).repeated(static_cast<int>(AColunas.size())) +
                                    QStringLiteral(")"));
        LigarJanela(inserir, AUsuario, AEmpresa, AFormulario);
        inserir.execute();
    });
}

void TGravacaoDireitos::Remover(int AUsuario, int AEmpresa, int AFormulario)
{
    Postar([&] {
        Query q(FConexao, QStringLiteral("DELETE FROM PERMISSAO_USUARIO P WHERE ") + kDaJanela +
                              QLatin1String(SqlEmVigor));
        LigarJanela(q, AUsuario, AEmpresa, AFormulario);
        q.execute();
    });
}

void TGravacaoDireitos::Inserir(int AUsuario, int AEmpresa, const std::function<void()>& APostagem)
{
    Postar([&] {
        TravarUsuario(AUsuario);
        // APostagem may insert rows for any window, so past-due rows of every window are retired
        // first.
        RetirarVencidas(AUsuario, AEmpresa, 0);
        APostagem();
    });
}
