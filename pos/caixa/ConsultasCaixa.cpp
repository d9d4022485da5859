/*
 * Holds the database reads and postings behind the cash-register dialogs, each a parameterised
 * Query on the given Connection. SaldoCaixaBanco reads a bank or safe balance. With a transaction
 * it reads with a lock, and LancarBanco calls it that way first, so the balance it records as
 * SALDO_ANTERIOR holds until the commit. LancarBanco and LancarCofre write only inside the
 * caller's transaction. ExecutarPostagem supplies that transaction: it runs the posting callback,
 * commits or rolls back, and reruns it after a lock conflict.
 */
#include "pos/caixa/ConsultasCaixa.h"

#include <memory>

#include <QElapsedTimer>

#include "core/caixa/TSaldoCaixa.h"
#include "core/caixa/TTravaCofre.h"
#include "core/caixa/TOrdemTravas.h"
#include "platform/crypto/TSenhaUsuario.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/db/TransactionGuard.h"
#include "platform/money/Clock.h"
#include "platform/money/Errors.h"
#include "platform/money/TDateTime.h"

namespace ConsultasCaixa {

QString PalavraTipo(TTipoCaixaBanco ATipo)
{
    // Any value other than Cofre gives "BANCO".
    return ATipo == TTipoCaixaBanco::Cofre ? QStringLiteral("COFRE") : QStringLiteral("BANCO");
}

QList<TItemLista> ListaCaixasBancos(Connection& AConexao, TTipoCaixaBanco ATipo, int AEmpresa)
{
    // Safes marked PADRAO = 'SIM' sort before the rest, then by id. Banks sort by id only.
    Query q(AConexao, ATipo == TTipoCaixaBanco::Cofre
                          ? QStringLiteral("SELECT ID_CAIXA_BANCO, DESCRICAO FROM FIN_CAIXAS_BANCOS"
                                           " WHERE TIPO = 'COFRE' AND ATIVO = 'SIM' AND ID_EMPRESA = :EMPRESA"
                                           " ORDER BY IIF(PADRAO = 'SIM', 0, 1), ID_CAIXA_BANCO")
                          : QStringLiteral("SELECT ID_CAIXA_BANCO, DESCRICAO FROM FIN_CAIXAS_BANCOS"
                                           " WHERE TIPO = 'BANCO' AND ATIVO = 'SIM' AND ID_EMPRESA = :EMPRESA"
                                           " ORDER BY ID_CAIXA_BANCO"));
    q.param(QStringLiteral("EMPRESA")).setInteger(AEmpresa);
    QList<TItemLista> lista;
    for (q.open(); !q.eof(); q.next()) {
        const int id = q.field(0).asInteger();
        // Each line is the id, " - " and the description, so id 7 with description PRINCIPAL reads
        // "7 - PRINCIPAL".
        lista.append({id, QString::number(id) + QStringLiteral(" - ") + q.field(1).asString()});
    }
    return lista;
}

namespace {
// The first five columns of an open register's row: ID, NOME_TERMINAL, DATA_ABRE_CAIXA,
// HORA_ABRE_CAIXA, VLR_ABRE_CAIXA.
TCaixaAberto LerCaixaAberto(Query& q)
{
    // The column order here must match the SELECT lists of both callers. The date keeps only the
    // date part, and the hour stays text.
    TCaixaAberto c;
    c.ID = q.field(0).asInteger();
    c.NOME_TERMINAL = q.field(1).asString();
    c.DATA_ABRE_CAIXA = q.field(2).asDateTime().date();
    c.HORA_ABRE_CAIXA = q.field(3).asString();
    c.VLR_ABRE_CAIXA = q.field(4).asCurrency();
    return c;
}
} // namespace

std::optional<TCaixaAberto> CaixaAbertoDoOperador(Connection& AConexao, int AEmpresa, int AUsuario,
                                                  const QString& ATerminal)
{
    // The IIF puts this terminal's shift first. Among the rest the newest opening date, then the
    // highest id, wins, and FIRST 1 keeps one row. With shifts on terminal A opened on the 10th
    // and on B on the 12th, asking from A returns A's.
    Query q(AConexao, QStringLiteral("SELECT FIRST 1 ID, NOME_TERMINAL, DATA_ABRE_CAIXA, HORA_ABRE_CAIXA, VLR_ABRE_CAIXA"
                                     " FROM CAIXA WHERE EMPRESA = :EMPRESA AND ID_USUARIO = :USUARIO AND STATUS = 'ABERTO'"
                                     " ORDER BY IIF(NOME_TERMINAL = :TERMINAL, 0, 1), DATA_ABRE_CAIXA DESC, ID DESC"));
    q.param(QStringLiteral("EMPRESA")).setInteger(AEmpresa);
    q.param(QStringLiteral("USUARIO")).setInteger(AUsuario);
    q.param(QStringLiteral("TERMINAL")).setString(ATerminal);
    q.open();
    if (q.eof())
        return std::nullopt;
    TCaixaAberto c = LerCaixaAberto(q);
    return c;
}

std::optional<TCaixaAberto> CaixaAbertoSemUsuario(Connection& AConexao, int AEmpresa)
{
    // The LEFT JOIN keeps shifts whose user row is gone (U.CODIGO NULL). COALESCE counts a NULL
    // ATIVO as inactive. Oldest date, then lowest id, comes first.
    Query q(AConexao, QStringLiteral("SELECT FIRST 1 C.ID, C.NOME_TERMINAL, C.DATA_ABRE_CAIXA, C.HORA_ABRE_CAIXA,"
                                     " C.VLR_ABRE_CAIXA, C.ID_USUARIO, U.NOME FROM CAIXA C"
                                     " LEFT JOIN CAD_USUARIO U ON U.CODIGO = C.ID_USUARIO"
                                     " WHERE C.EMPRESA = :EMPRESA AND C.STATUS = 'ABERTO'"
                                     " AND (U.CODIGO IS NULL OR COALESCE(U.ATIVO, 'NAO') <> 'SIM')"
                                     " ORDER BY C.DATA_ABRE_CAIXA, C.ID"));
    q.param(QStringLiteral("EMPRESA")).setInteger(AEmpresa);
    q.open();
    if (q.eof())
        return std::nullopt;
    TCaixaAberto c = LerCaixaAberto(q);
    // The id comes from CAIXA, not from the join, so it survives the user's deletion.
    c.ID_USUARIO = q.field(5).asInteger();
    c.NOME_USUARIO = q.field(6).asString().trimmed();
    return c;
}

QString TextoIndisponivel(TTipoCaixaBanco ATipo)
{
    const QString palavra = PalavraTipo(ATipo);
    // Both %1 markers take the same word from one arg call.
    return QStringLiteral("%1 não encontrado ou não está disponível!\r\n\r\nPor favor, selecione outro %1.").arg(palavra);
}

std::optional<Currency> SaldoCaixaBanco(Connection& AConexao, Transaction* ATransacao, TTipoCaixaBanco ATipo,
                                        int ACodigo, int AEmpresa)
{
    const bool cofre = ATipo == TTipoCaixaBanco::Cofre;
    const QString aberto = QStringLiteral(" AND STATUS = 'ABERTO'");
    // " WITH LOCK" is added only when a transaction is given. Without one the balance is a plain
    // read.
    const QString trava = ATransacao ? QStringLiteral(" WITH LOCK") : QString();
    // The query is returned on the heap so it outlives the lambda that opened it. The transaction
    // is bound only when one was passed.
    auto abrir = [&](const QString& ASql) {
        auto q = std::make_unique<Query>(AConexao, ASql);
        if (ATransacao)
            q->setTransaction(ATransacao);
        q->param(QStringLiteral("CODIGO")).setInteger(ACodigo);
        q->param(QStringLiteral("EMPRESA")).setInteger(AEmpresa);
        q->open();
        return q;
    };
    if (!cofre) {
        // The bank read runs inside TOrdemTravas::Nomeando under the account's NomeConta, which
        // returns the query the lambda built. COALESCE turns a NULL SALDO into 0, while a missing
        // row still gives eof and nothing.
        auto q = TOrdemTravas::Nomeando(TOrdemTravas::NomeConta(ACodigo), [&] {
            return abrir(QStringLiteral("SELECT COALESCE(SALDO, 0) FROM CONTA_CORRENTE WHERE CODIGO = :CODIGO"
                                        " AND EMPRESA = :EMPRESA") + trava);
        });
        if (q->eof())
            return std::nullopt;
        return q->field(0).asCurrency();
    }
    // The safe's row first, locked until the posting ends: every move of the safe's money takes
    // the same lock, so the balance read next holds until the commit.
    if (ATransacao && !TTravaCofre::TravarAberto(AConexao, ATransacao, ACodigo, AEmpresa))
        return std::nullopt;
    // The safe's money as every reader takes it: its conferred cash movements.
    auto q = abrir(QStringLiteral("SELECT SALDO FROM VIEW_COFRE_SALDO WHERE CODIGO = :CODIGO AND ID_EMPRESA = :EMPRESA") +
                   aberto);
    // The aberto filter makes a closed safe read as no row, so it yields nothing.
    if (q->eof())
        return std::nullopt;
    return q->field(0).asCurrency();
}

Currency SaldoDinheiroCaixa(Connection& AConexao, Transaction* ATransacao, int ACaixa, int AEmpresa)
{
    // Passes the arguments through unchanged, including a null transaction.
    return TSaldoCaixa::Dinheiro(AConexao, ATransacao, ACaixa, AEmpresa);
}

void LancarBanco(Connection& AConexao, Transaction& ATransacao, const TMovimentoBanco& AMovimento)
{
    // Read under ATransacao with the lock, so no other posting can change the account between this
    // read and the UPDATE below.
    const auto anterior = SaldoCaixaBanco(AConexao, &ATransacao, TTipoCaixaBanco::Banco, AMovimento.CTA_CORRENTE,
                                          AMovimento.EMPRESA);
    if (!anterior)
        throw PlatformError(QStringLiteral("Falha ao atualizar saldo do banco!"));
    // Only a positive credit makes the row "CREDITO". A debit, or both values zero, makes it
    // "DEBITO".
    const bool credito = AMovimento.CREDITO > Currency();
    Query mov(AConexao, QStringLiteral("INSERT INTO CONTA_CORRENTE_MOVIMENTO (EMPRESA, CTA_CORRENTE, DATA, HISTORICO, DC,"
                                       " VLR_CREDITO, VLR_DEBITO, EFETIVADO, ID_USUARIO, SALDO_ANTERIOR, SALDO_ATUAL,"
                                       " OBSERVACOES) VALUES (:EMPRESA, :CTA_CORRENTE, :DATA, :HISTORICO, :DC, :CREDITO,"
                                       " :DEBITO, 'SIM', :ID_USUARIO, :SALDO_ANTERIOR, :SALDO_ATUAL, :OBSERVACOES)"));
    mov.setTransaction(&ATransacao);
    mov.param(QStringLiteral("EMPRESA")).setInteger(AMovimento.EMPRESA);
    mov.param(QStringLiteral("CTA_CORRENTE")).setInteger(AMovimento.CTA_CORRENTE);
    mov.param(QStringLiteral("DATA")).setDate(TDateTime::fromDate(AMovimento.DATA));
    mov.param(QStringLiteral("HISTORICO")).setString(AMovimento.HISTORICO);
    mov.param(QStringLiteral("DC")).setString(credito ? QStringLiteral("CREDITO") : QStringLiteral("DEBITO"));
    mov.param(QStringLiteral("CREDITO")).setCurrency(AMovimento.CREDITO);
    mov.param(QStringLiteral("DEBITO")).setCurrency(AMovimento.DEBITO);
    mov.param(QStringLiteral("ID_USUARIO")).setInteger(AMovimento.ID_USUARIO);
    mov.param(QStringLiteral("SALDO_ANTERIOR")).setCurrency(*anterior);
    // Example: a locked balance of 1000.00 with credit 250.00 and debit 0 records SALDO_ATUAL
    // 1250.00.
    mov.param(QStringLiteral("SALDO_ATUAL")).setCurrency(*anterior + AMovimento.CREDITO - AMovimento.DEBITO);
    // An empty observation is stored as NULL, not as an empty string.
    if (AMovimento.OBSERVACOES.isEmpty())
        mov.param(QStringLiteral("OBSERVACOES")).setNull();
    else
        mov.param(QStringLiteral("OBSERVACOES")).setString(AMovimento.OBSERVACOES);
    mov.execute();

    // The UPDATE adds to the stored value in SQL rather than writing SALDO_ATUAL. Both change the
    // balance by the same credit minus debit.
    Query saldo(AConexao, QStringLiteral("UPDATE CONTA_CORRENTE SET SALDO = COALESCE(SALDO, 0) + :CREDITO - :DEBITO,"
                                         " DATA_ATUALIZACAO = :AGORA WHERE CODIGO = :CODIGO AND EMPRESA = :EMPRESA"));
    saldo.setTransaction(&ATransacao);
    saldo.param(QStringLiteral("CREDITO")).setCurrency(AMovimento.CREDITO);
    saldo.param(QStringLiteral("DEBITO")).setCurrency(AMovimento.DEBITO);
    saldo.param(QStringLiteral("AGORA")).setDateTime(TDateTime::fromDateTime(Clock::now()));
    saldo.param(QStringLiteral("CODIGO")).setInteger(AMovimento.CTA_CORRENTE);
    saldo.param(QStringLiteral("EMPRESA")).setInteger(AMovimento.EMPRESA);
    TOrdemTravas::Nomeando(TOrdemTravas::NomeConta(AMovimento.CTA_CORRENTE), [&] { saldo.execute(); });
    // Zero rows means no account of that code and company. The movement already inserted lives in
    // ATransacao and stands only if the caller commits.
    if (saldo.rowsAffected() == 0)
        throw PlatformError(QStringLiteral("Falha ao atualizar saldo do banco!"));
}

void LancarCofre(Connection& AConexao, Transaction& ATransacao, const TMovimentoCofre& AMovimento)
{
    // Only a withdrawal (Sangria) puts money into the safe. An opening or a supply takes money
    // out.
    const bool credito = AMovimento.Motivo == TMotivoCofre::Sangria;
    Query mov(AConexao,
              QStringLiteral("INSERT INTO COFRE_MOVIMENTO (ID_COFRE, ID_USUARIO, DATA_LANCAMENTO, HORA_MOVIMENTO, HISTORICO, DC,"
                             " VL_CREDITO, VL_DEBITO, ID_EMPRESA, ESPECIE, ID_CAIXA, TIPO_MOVIMENTO, STATUS_MOVIMENTO,"
                             " CONFERIDO, OBSERVACOES) VALUES (:COFRE, :USUARIO, :DATA, :HORA, :HISTORICO, :DC, :CREDITO,"
                             " :DEBITO, :EMPRESA, 'DINHEIRO', :CAIXA, :TIPO, 'ATIVO', 'SIM', :OBS)"));
    mov.setTransaction(&ATransacao);
    mov.param(QStringLiteral("COFRE")).setInteger(AMovimento.ID_COFRE);
    mov.param(QStringLiteral("USUARIO")).setInteger(AMovimento.ID_USUARIO);
    mov.param(QStringLiteral("DATA")).setDate(TDateTime::fromDate(AMovimento.DATA));
    mov.param(QStringLiteral("HORA")).setString(AMovimento.HORA);
    mov.param(QStringLiteral("HISTORICO")).setString(AMovimento.HISTORICO);
    mov.param(QStringLiteral("DC")).setString(credito ? QStringLiteral("CREDITO") : QStringLiteral("DEBITO"));
    // Exactly one of the two columns gets VALOR, and the other gets zero.
    mov.param(QStringLiteral("CREDITO")).setCurrency(credito ? AMovimento.VALOR : Currency());
    mov.param(QStringLiteral("DEBITO")).setCurrency(credito ? Currency() : AMovimento.VALOR);
    mov.param(QStringLiteral("EMPRESA")).setInteger(AMovimento.ID_EMPRESA);
    mov.param(QStringLiteral("CAIXA")).setInteger(AMovimento.ID_CAIXA);
    // Abertura is recorded as TRANSFERENCIA, Sangria as SANGRIA, and Suprimento as SUPRIMENTO.
    mov.param(QStringLiteral("TIPO")).setString(AMovimento.Motivo == TMotivoCofre::Abertura ? QStringLiteral("TRANSFERENCIA")
                                                : credito ? QStringLiteral("SANGRIA") : QStringLiteral("SUPRIMENTO"));
    if (AMovimento.OBSERVACOES.isEmpty())
        mov.param(QStringLiteral("OBS")).setNull();
    else
        mov.param(QStringLiteral("OBS")).setString(AMovimento.OBSERVACOES);
    mov.execute();

    QString sql;
    switch (AMovimento.Motivo) {
    case TMotivoCofre::Abertura:
        // An opening lowers SALDO_FINAL and VALOR_DINHEIRO and adds to TOTAL_SAIDAS, with no count
        // column.
        sql = QStringLiteral("UPDATE COFRE SET SALDO_FINAL = COALESCE(SALDO_FINAL, 0) - :VALOR,"
                             " TOTAL_SAIDAS = COALESCE(TOTAL_SAIDAS, 0) + :VALOR,"
                             " VALOR_DINHEIRO = COALESCE(VALOR_DINHEIRO, 0) - :VALOR"
                             " WHERE CODIGO = :COFRE AND ID_EMPRESA = :EMPRESA AND STATUS = 'ABERTO'");
        break;
    case TMotivoCofre::Sangria:
        // Example: a safe at SALDO_FINAL 500.00 taking a 120.00 withdrawal ends at 620.00, and
        // QTD_SANGRIAS goes up by one.
        sql = QStringLiteral("UPDATE COFRE SET SALDO_FINAL = COALESCE(SALDO_FINAL, 0) + :VALOR,"
                             " TOTAL_SANGRIAS = COALESCE(TOTAL_SANGRIAS, 0) + :VALOR,"
                             " QTD_SANGRIAS = COALESCE(QTD_SANGRIAS, 0) + 1,"
                             " VALOR_DINHEIRO = COALESCE(VALOR_DINHEIRO, 0) + :VALOR"
                             " WHERE CODIGO = :COFRE AND ID_EMPRESA = :EMPRESA AND STATUS = 'ABERTO'");
        break;
    case TMotivoCofre::Suprimento:
        sql = QStringLiteral("UPDATE COFRE SET SALDO_FINAL = COALESCE(SALDO_FINAL, 0) - :VALOR,"
                             " TOTAL_SUPRIMENTOS = COALESCE(TOTAL_SUPRIMENTOS, 0) + :VALOR,"
                             " QTD_SUPRIMENTOS = COALESCE(QTD_SUPRIMENTOS, 0) + 1,"
                             " VALOR_DINHEIRO = COALESCE(VALOR_DINHEIRO, 0) - :VALOR"
                             " WHERE CODIGO = :COFRE AND ID_EMPRESA = :EMPRESA AND STATUS = 'ABERTO'");
        break;
    }
    Query saldo(AConexao, sql);
    saldo.setTransaction(&ATransacao);
    saldo.param(QStringLiteral("VALOR")).setCurrency(AMovimento.VALOR);
    saldo.param(QStringLiteral("COFRE")).setInteger(AMovimento.ID_COFRE);
    saldo.param(QStringLiteral("EMPRESA")).setInteger(AMovimento.ID_EMPRESA);
    saldo.execute();
    // STATUS = 'ABERTO' in each UPDATE makes a closed or missing safe affect no rows. That reaches
    // this throw after the movement row was already inserted in the transaction.
    if (saldo.rowsAffected() == 0)
        throw PlatformError(QStringLiteral("Falha ao atualizar saldo do cofre! Verifique se o cofre está aberto."));
}

bool ExecutarPostagem(Connection& AConexao, const std::function<bool(Transaction&)>& APostagem)
{
    constexpr int Tentativas = 5;
    // The retry window in milliseconds is at least one second. A lockTimeoutSeconds of 0 gives
    // 1000, and 10 gives 10000.
    const qint64 limite = qint64(qMax(1, AConexao.params().lockTimeoutSeconds)) * 1000;
    for (int tentativa = 1;; ++tentativa) {
        // Each attempt gets a fresh transaction and its own timer, so the window is measured per
        // run and not over all runs.
        Transaction transacao(AConexao);
        QElapsedTimer relogio;
        relogio.start();
        try {
            TransactionGuard guarda(transacao);
            // A false return is a refusal: nothing is committed and the caller gets false.
            if (!APostagem(transacao)) {
                if (transacao.isActive())
                    transacao.rollback();
                return false;
            }
            guarda.commit();
            return true;
        } catch (const DbError& e) {
            if (transacao.isActive())
                transacao.rollback();
            // Firebird 3 may answer a wait on a row that another terminal then committed with an
            // update conflict: that terminal is done, so running again finds the row free.
            if (e.isLockConflict() && tentativa < Tentativas && relogio.elapsed() < limite)
                continue;
            throw;
        }
    }
}

bool SenhaDoUsuarioConfere(Connection& AConexao, int AUsuario, const QString& ADigitada)
{
    Query q(AConexao, QStringLiteral("SELECT SENHA FROM CAD_USUARIO WHERE CODIGO = :CODIGO"));
    q.param(QStringLiteral("CODIGO")).setInteger(AUsuario);
    q.open();
    // An unknown user fails before the typed text is looked at.
    if (q.eof())
        return false;
    // A password of only blanks is refused without calling the comparer.
    if (ADigitada.trimmed().isEmpty())
        return false;
    // As the login compares it.
    return TSenhaUsuario::ConferirDigitada(ADigitada, q.field(0).asString()).Confere;
}

bool UsuarioExiste(Connection& AConexao, int AUsuario)
{
    Query q(AConexao, QStringLiteral("SELECT 1 FROM CAD_USUARIO WHERE CODIGO = :CODIGO"));
    q.param(QStringLiteral("CODIGO")).setInteger(AUsuario);
    q.open();
    // Any row means the user exists; the column value is never read.
    return !q.eof();
}

} // namespace ConsultasCaixa
