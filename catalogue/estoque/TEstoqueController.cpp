/*
 * Posts stock movements into MOV_ESTOQUE and answers stock queries on one connection.
 * MovimentarEstoque serializes postings on this object with a mutex and either joins the caller's
 * open transaction or runs its own. It hands off to Movimentar, which checks the quantity, locks
 * and reads the product's balance and computes the new one. Movimentar refuses a negative result
 * unless allowed, then inserts the movement with both balances. The remaining methods run plain
 * queries: balance reads, movement history, the low-stock list, a consistency check and an audit
 * insert.
 */
#include "catalogue/estoque/TEstoqueController.h"

#include "catalogue/estoque/SaldoBloqueado.h"
#include "core/TSessaoEmpresa.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/money/Checkpoint.h"
#include "platform/money/Errors.h"
#include "platform/money/Format.h"

namespace {

// The balance after the movement: entry B + Q, exit and transfer B − Q, adjustment Q.
Currency novoSaldo(TTipoMovimento tipo, Currency saldo, Currency quantidade)
{
    // Example with balance 10 and quantity 3: an entry gives 13, an exit or a transfer gives 7,
    // and an adjustment gives 3.
    switch (tipo) {
    case TTipoMovimento::tmEntrada:
        return saldo + quantidade;
    case TTipoMovimento::tmSaida:
    case TTipoMovimento::tmTransferencia:
        return saldo - quantidade;
    case TTipoMovimento::tmAjuste:
        return quantidade;
    }
    // Reached only for a value outside the four listed kinds.
    throw InvalidArgumentError(QStringLiteral("Tipo de movimento inválido"));
}

PlatformError produtoNaoEncontrado(int produto)
{
    // The error is returned rather than thrown, so callers write "throw produtoNaoEncontrado(id)".
    return PlatformError(QStringLiteral("Produto %1 não encontrado").arg(produto));
}

} // namespace

TEstoqueController::TEstoqueController(Connection& AConnection) : FConnection(AConnection)
{
    // Both rules are set before the query, so a failed read leaves control on and negative stock
    // refused.
    FPermiteEstoqueNegativo = false;
    FControlaEstoque = true;
    try {
        // Without a company session, EMPRESA 0 is queried.
        const int empresa = SessaoEmpresa ? SessaoEmpresa->DadosEmpresa().EMPRESA : 0;
        Query q(FConnection, QStringLiteral("SELECT CONF_ESTOQUENEGATIVO FROM CONFIG_EMPRESAS WHERE EMPRESA = :EMPRESA"));
        q.param(QStringLiteral("EMPRESA")).setInteger(empresa);
        q.open();
        // Only the exact text "SIM" allows negative stock; any other value, or no row at all,
        // keeps it refused.
        if (!q.isEmpty())
            FPermiteEstoqueNegativo = q.field(QStringLiteral("CONF_ESTOQUENEGATIVO")).asString() == u"SIM";
    } catch (const std::exception&) {
        // Without the setting the safe rule holds: no negative stock, checks on.
        FPermiteEstoqueNegativo = false;
    }
}

// Takes both rules from the caller and reads nothing from CONFIG_EMPRESAS.
TEstoqueController::TEstoqueController(Connection& AConnection, bool APermiteEstoqueNegativo, bool AControlaEstoque)
    : FConnection(AConnection), FPermiteEstoqueNegativo(APermiteEstoqueNegativo), FControlaEstoque(AControlaEstoque)
{
}

void TEstoqueController::MovimentarEstoque(TMovimentacaoEstoque& Movimentacao)
{
    // The mutex only orders calls on this object; postings from other terminals are held off by
    // the row lock taken in LerSaldoBloqueado.
    std::lock_guard<std::mutex> trava(FCriticalSection);
    // The caller's open transaction is joined: a transaction of our own beside it would wait
    // for a product row that the caller's transaction may already hold.
    if (FConnection.inTransaction()) {
        // When joining the caller's transaction, nothing is committed or rolled back here: the
        // caller ends it, and the "estoque.confirmado" checkpoint is not reached on this path.
        Movimentar(Movimentacao, FConnection.defaultTransaction());
        return;
    }
    Transaction propria(FConnection);
    propria.start();
    try {
        Movimentar(Movimentacao, propria);
        propria.commit();
    } catch (...) {
        // Only a transaction that is still active is rolled back, and the original exception is
        // then rethrown unchanged.
        if (propria.isActive())
            propria.rollback();
        throw;
    }
    // Reached only after this method's own transaction has committed.
    Checkpoint::reach(QStringLiteral("estoque.confirmado"));
}

void TEstoqueController::Movimentar(TMovimentacaoEstoque& m, Transaction& t)
{
    // With control off, the quantity is not checked, and a negative quantity is let through. With
    // control on, an adjustment to 0 (a count that finds nothing) is accepted, while an entry or
    // exit of 0 is refused.
    if (FControlaEstoque) {
        const bool ajuste = m.TipoMovimento == TTipoMovimento::tmAjuste;
        if (m.Quantidade < Currency(0) || (m.Quantidade.isZero() && !ajuste))
            throw InvalidArgumentError(QStringLiteral("Quantidade deve ser maior que zero"));
    }
    // One locked read gives the balance for the check and for SALDO_ANTERIOR.
    const auto saldo = LerSaldoBloqueado(FConnection, t, m.ProdutoID);
    // The lock query returned no row, so no movement is written for a product that does not exist.
    if (!saldo)
        throw produtoNaoEncontrado(m.ProdutoID);
    const Currency saldoAtual = novoSaldo(m.TipoMovimento, saldo->Saldo, m.Quantidade);
    // Example: balance 2 and an exit of 5 give -3. That is refused when control is on and negative
    // stock is not allowed; the message shows 2 as available and 5 as requested.
    if (FControlaEstoque && saldoAtual < Currency(0) && !FPermiteEstoqueNegativo) {
        // The refusal names the product and the quantities: a reversal or a count of many
        // products is otherwise a riddle.
        Query p(FConnection, QStringLiteral("SELECT REFERENCIA, DESCRICAO FROM CAD_PRODUTOS WHERE CODIGO = :C"));
        p.param(QStringLiteral("C")).setInteger(m.ProdutoID);
        p.open();
        // Column 0 is REFERENCIA. If the row is gone or its reference is blank, the product code
        // stands in for it in the message.
        const QString referencia = p.isEmpty() ? QString::number(m.ProdutoID) : p.field(0).asString().trimmed();
        const QString descricao = p.isEmpty() ? QString() : p.field(1).asString().trimmed();
        throw InvalidOperationError(Format(u"Estoque insuficiente do produto \"%s\"%s. Disponível: %.4f, Solicitado: %.4f",
                                           {referencia.isEmpty() ? QString::number(m.ProdutoID) : referencia,
                                            descricao.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(descricao),
                                            saldo->Saldo, m.Quantidade}));
    }
    // Reached with the row locked and the checks passed, before anything is written.
    Checkpoint::reach(QStringLiteral("estoque.bloqueado"));

    Query q(FConnection, QStringLiteral(
        "INSERT INTO MOV_ESTOQUE (EMPRESA, PRODUTO_CODIGO, TIPO_MOVIMENTO, SUBTIPO_MOVIMENTO, QUANTIDADE, "
        "SALDO_ANTERIOR, SALDO_ATUAL, VALOR_UNITARIO, VALOR_TOTAL, DOCUMENTO, NUMERO_DOCUMENTO, OBSERVACAO, "
        "USUARIO_ID, LOTE, DATA_VALIDADE, CENTRO_CUSTO, LOCAL_ESTOQUE, ORIGEM_MOVIMENTO, REFERENCIA_ID, CANCELADO) "
        "VALUES (:empresa, :produto_id, :tipo_mov, :subtipo_mov, :quantidade, :saldo_ant, :saldo_atual, "
        ":valor_unit, :valor_total, :documento, :num_doc, :observacao, :usuario_id, :lote, :data_val, "
        ":centro_custo, :local_estoque, :origem_mov, :referencia_id, :cancelado)"));
    // The insert runs in the same transaction as the locked read, so the lock covers the write
    // until that transaction ends.
    q.setTransaction(&t);
    auto p = [&q](const char* nome) -> Parameter& { return q.param(QString::fromLatin1(nome)); };
    // The company comes from the locked read, which gives 1 when the product has none.
    p("empresa").setInteger(saldo->Empresa);
    p("produto_id").setInteger(m.ProdutoID);
    p("tipo_mov").setString(TipoMovimentoToStr(m.TipoMovimento));
    p("subtipo_mov").setString(SubtipoMovimentoToStr(m.SubtipoMovimento));
    p("quantidade").setCurrency(m.Quantidade);
    // SALDO_ANTERIOR is the balance under the lock and SALDO_ATUAL the computed one; for an
    // adjustment, QUANTIDADE and SALDO_ATUAL are equal.
    p("saldo_ant").setCurrency(saldo->Saldo);
    p("saldo_atual").setCurrency(saldoAtual);
    p("valor_unit").setCurrency(m.ValorUnitario);
    // Example: 3 units at 2.50 give 7.50. For an adjustment the quantity is the new balance, so
    // the total is the new balance times the unit value.
    p("valor_total").setCurrency(m.Quantidade * m.ValorUnitario);
    p("documento").setString(m.Documento);
    p("num_doc").setString(m.NumeroDocumento);
    p("observacao").setString(m.Observacao);
    p("usuario_id").setInteger(m.UsuarioID);
    p("lote").setString(m.Lote);
    // A zero date value stands for "no expiry" and is stored as NULL.
    if (m.DataValidade.value() > 0)
        p("data_val").setDate(m.DataValidade);
    else
        p("data_val").setNull();
    // A cost centre of zero or less is stored as NULL, and so is a reference id of zero or less
    // below.
    if (m.CentroCusto > 0)
        p("centro_custo").setInteger(m.CentroCusto);
    else
        p("centro_custo").setNull();
    p("local_estoque").setString(m.LocalEstoque);
    p("origem_mov").setString(OrigemMovimentoToStr(m.OrigemMovimento));
    if (m.ReferenciaID > 0)
        p("referencia_id").setInteger(m.ReferenciaID);
    else
        p("referencia_id").setNull();
    // A return of stock is stored as cancelled; the movement reports leave it out.
    p("cancelado").setString(m.SubtipoMovimento == TSubtipoMovimento::stDevolucao ? QStringLiteral("SIM")
                                                                                  : QStringLiteral("NAO"));
    q.execute();
    Checkpoint::reach(QStringLiteral("estoque.inserido"));
}

Currency TEstoqueController::ConsultarSaldo(int ProdutoID)
{
    // A plain read with no lock, so the value can change right after it is returned. A missing
    // product gives a default Currency.
    Query q(FConnection, QStringLiteral("SELECT ESTOQUESALDO FROM CAD_PRODUTOS WHERE CODIGO = :produto_id"));
    q.param(QStringLiteral("produto_id")).setInteger(ProdutoID);
    q.open();
    return q.isEmpty() ? Currency() : q.field(QStringLiteral("ESTOQUESALDO")).asCurrency();
}

// The available stock is just the stored balance; nothing is deducted for reservations.
Currency TEstoqueController::ConsultarEstoqueDisponivel(int ProdutoID) { return ConsultarSaldo(ProdutoID); }

// NovoSaldo becomes the adjustment's quantity, and so the new balance. It goes through
// MovimentarEstoque, so it takes the lock and the checks, and a negative target is refused while
// control is on.
void TEstoqueController::AjustarEstoque(int ProdutoID, Currency NovoSaldo, const QString& Motivo, int UsuarioID)
{
    TMovimentacaoEstoque m;
    m.ProdutoID = ProdutoID;
    m.Quantidade = NovoSaldo;
    m.TipoMovimento = TTipoMovimento::tmAjuste;
    m.SubtipoMovimento = TSubtipoMovimento::stAjuste;
    m.Documento = QStringLiteral("AJUSTE-MANUAL");
    m.Observacao = Motivo;
    m.UsuarioID = UsuarioID;
    m.OrigemMovimento = TOrigemMovimento::omManual;
    MovimentarEstoque(m);
}

std::unique_ptr<Query> TEstoqueController::ObterMovimentacoes(int ProdutoID, TDateTime DataInicio, TDateTime DataFim)
{
    // The query is returned open and owned by the caller. BETWEEN includes both dates, and the
    // newest movements come first.
    auto q = std::make_unique<Query>(FConnection, QStringLiteral(
        "SELECT m.*, p.REFERENCIA, p.DESCRICAO FROM MOV_ESTOQUE m INNER JOIN CAD_PRODUTOS p ON p.CODIGO = "
        "m.PRODUTO_CODIGO WHERE m.PRODUTO_CODIGO = :produto_id AND m.DATA_MOVIMENTO BETWEEN :data_inicio AND "
        ":data_fim ORDER BY m.DATA_MOVIMENTO DESC, m.HORA_MOVIMENTO DESC"));
    q->param(QStringLiteral("produto_id")).setInteger(ProdutoID);
    q->param(QStringLiteral("data_inicio")).setDate(DataInicio);
    q->param(QStringLiteral("data_fim")).setDate(DataFim);
    q->open();
    return q;
}

std::unique_ptr<Query> TEstoqueController::ObterProdutosBaixoEstoque()
{
    // Only active products with a minimum above zero are listed. A NULL balance compares as not
    // true, so such a product is left out.
    auto q = std::make_unique<Query>(FConnection, QStringLiteral(
        "SELECT * FROM CAD_PRODUTOS WHERE ESTOQUESALDO <= ESTOQUEMINIMO AND ESTOQUEMINIMO > 0 AND ATIVO = 'SIM' "
        "ORDER BY ESTOQUESALDO"));
    q->open();
    return q;
}

bool TEstoqueController::ValidarIntegridadeEstoque()
{
    // Replays what the triggers did: an adjustment sets the balance, later entries add to it,
    // later exits and transfers take from it, whether stored as cancelled or not.
    Query q(FConnection, QStringLiteral(
        "SELECT COUNT(*) AS DIVERGENCIAS FROM CAD_PRODUTOS p "
        "WHERE ABS(COALESCE(p.ESTOQUESALDO, 0) - ("
        " COALESCE((SELECT FIRST 1 a.QUANTIDADE FROM MOV_ESTOQUE a"
        "           WHERE a.PRODUTO_CODIGO = p.CODIGO AND a.TIPO_MOVIMENTO = 'A' ORDER BY a.ID DESC), 0)"
        " + COALESCE((SELECT SUM(CASE WHEN m.TIPO_MOVIMENTO = 'E' THEN m.QUANTIDADE ELSE -m.QUANTIDADE END)"
        "           FROM MOV_ESTOQUE m"
        "           WHERE m.PRODUTO_CODIGO = p.CODIGO AND m.TIPO_MOVIMENTO IN ('E', 'S', 'T')"
        "             AND m.ID > COALESCE((SELECT MAX(u.ID) FROM MOV_ESTOQUE u"
        "                                  WHERE u.PRODUTO_CODIGO = p.CODIGO AND u.TIPO_MOVIMENTO = 'A'), 0)), 0)"
        ")) > 0.01"));
    // Counts products whose stored balance (NULL read as 0) differs from the replay by more than
    // 0.01. Example: last adjustment 10, then an entry of 5 and an exit of 3 give 12; a stored
    // 12.005 passes and 12.02 counts as a divergence.
    q.open();
    // True only when no product diverges.
    return q.field(QStringLiteral("DIVERGENCIAS")).asInteger() == 0;
}

void TEstoqueController::RegistrarAuditoria(int ProdutoID, Currency SaldoAnterior, Currency SaldoNovo,
                                            const QString& Detalhes)
{
    Query produto(FConnection, QStringLiteral("SELECT EMPRESA FROM CAD_PRODUTOS WHERE CODIGO = :produto_id"));
    produto.param(QStringLiteral("produto_id")).setInteger(ProdutoID);
    produto.open();
    // A product that does not exist raises before any audit row is written.
    if (produto.isEmpty())
        throw produtoNaoEncontrado(ProdutoID);
    const int empresa = produto.field(QStringLiteral("EMPRESA")).asInteger();
    produto.close();

    Query q(FConnection, QStringLiteral(
        "INSERT INTO ESTOQUE_AUDITORIA (EMPRESA, PRODUTO_CODIGO, OPERACAO, SALDO_ANTERIOR, SALDO_NOVO, "
        "DETALHES_ALTERACAO, APLICACAO) VALUES (:empresa, :produto_id, :operacao, :saldo_ant, :saldo_novo, "
        ":detalhes, :aplicacao)"));
    // A company of zero or less is stored as 1, the same fallback the locked balance read uses.
    q.param(QStringLiteral("empresa")).setInteger(empresa > 0 ? empresa : 1);
    q.param(QStringLiteral("produto_id")).setInteger(ProdutoID);
    q.param(QStringLiteral("operacao")).setString(QStringLiteral("MANUAL"));
    q.param(QStringLiteral("saldo_ant")).setCurrency(SaldoAnterior);
    q.param(QStringLiteral("saldo_novo")).setCurrency(SaldoNovo);
    q.param(QStringLiteral("detalhes")).setString(Detalhes);
    q.param(QStringLiteral("aplicacao")).setString(QStringLiteral("ESTOQUE_CONTROLLER"));
    q.execute();
}
