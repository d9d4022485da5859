/*
 * Takes database row locks in one fixed order. The helpers here turn a list of ids into ascending,
 * positive, distinct ones and lock each with SELECT ... WITH LOCK, wrapped in Nomeando so that a
 * lock conflict names the row. TravarDaVenda reads the sale's order and company, then locks the
 * order, the products of the items when asked, and then the sale's receivables and card rows.
 * Every query joins the caller's transaction when one is given, and otherwise runs in the
 * connection's own.
 */
#include "core/caixa/TOrdemTravas.h"

#include <algorithm>

#include "platform/db/Query.h"

namespace {

// Drops ids of zero or below, sorts the rest and removes repeats, so {5, 0, 3, 5} becomes {3, 5}.
// The sort has to come first because std::unique removes only adjacent repeats.
QList<int> ordenados(QList<int> AIds)
{
    AIds.removeIf([](int id) { return id <= 0; });
    std::sort(AIds.begin(), AIds.end());
    AIds.erase(std::unique(AIds.begin(), AIds.end()), AIds.end());
    return AIds;
}

// Opens q itself, reads the first column of every row as an integer and closes q before returning
// the list.
QList<int> inteiros(Query& q)
{
    QList<int> r;
    for (q.open(); !q.eof(); q.next())
        r.append(q.field(0).asInteger());
    q.close();
    return r;
}

// One row of ATabela by its key column, locked; false when it is not there.
bool travarLinha(Connection& AConexao, Transaction* ATransacao, const QString& ATabela, const QString& AChave, int AId,
                 const QString& AOque)
{
    // Table and key column are written into the SQL text (%1, %2) because they cannot be bound
    // parameters; only the id is bound.
    Query q(AConexao, QStringLiteral("SELECT %2 FROM %1 WHERE %2 = :ID WITH LOCK").arg(ATabela, AChave));
    if (ATransacao)
        q.setTransaction(ATransacao);
    q.param(QStringLiteral("ID")).setInteger(AId);
    // The open runs inside Nomeando, so a lock conflict it raises comes back with AOque in its
    // text. When eof follows the open, no row matched and nothing was locked.
    return TOrdemTravas::Nomeando(AOque, [&] {
        q.open();
        const bool existe = !q.eof();
        q.close();
        return existe;
    });
}

} // namespace

QString TOrdemTravas::TextoOcupado(const QString& AOque)
{
    return QStringLiteral("Outro terminal está gravando %1; tente de novo.\r\nNada foi gravado.").arg(AOque);
}

QString TOrdemTravas::NomeVenda(int AIdVenda)
{
    return QStringLiteral("a venda %1").arg(AIdVenda);
}

QString TOrdemTravas::NomeCartao(int ACodigo, int AIdVenda)
{
    return AIdVenda > 0 ? QStringLiteral("a parcela de cartão %1 da venda %2").arg(ACodigo).arg(AIdVenda)
                        : QStringLiteral("a parcela de cartão %1").arg(ACodigo);
}

QString TOrdemTravas::NomeConta(int AConta)
{
    return QStringLiteral("a conta corrente %1").arg(AConta);
}

bool TOrdemTravas::TravarVenda(Connection& AConexao, Transaction* ATransacao, int AIdVenda)
{
    // Returns false without any query for a non-positive id.
    if (AIdVenda <= 0)
        return false;
    return travarLinha(AConexao, ATransacao, QStringLiteral("VENDAS"), QStringLiteral("CODIGO"), AIdVenda,
                       NomeVenda(AIdVenda));
}

void TOrdemTravas::TravarVendas(Connection& AConexao, Transaction* ATransacao, QList<int> AVendas)
{
    // ordenados drops repeats and non-positive ids, so each sale is locked once, in ascending
    // order. A sale that is gone returns false, and that result is ignored.
    for (const int venda : ordenados(std::move(AVendas)))
        (void)TravarVenda(AConexao, ATransacao, venda);
}

void TOrdemTravas::TravarDaVenda(Connection& AConexao, Transaction* ATransacao, int AIdVenda, bool AProdutos)
{
    if (AIdVenda <= 0)
        return;
    // Read under the sale's lock: what hangs off a sale is written only by paths that hold it.
    Query venda(AConexao, QStringLiteral("SELECT COALESCE(ID_PEDIDO, 0), EMPRESA FROM VENDAS WHERE CODIGO = :V"));
    if (ATransacao)
        venda.setTransaction(ATransacao);
    venda.param(QStringLiteral("V")).setInteger(AIdVenda);
    venda.open();
    // When the sale is not found, pedido and empresa stay 0, so no order is locked.
    const int pedido = venda.eof() ? 0 : venda.field(0).asInteger();
    const int empresa = venda.eof() ? 0 : venda.field(1).asInteger();
    venda.close();
    if (pedido > 0) {
        // Matching on company as well as code keeps an order with the same number in another
        // company unlocked.
        Query q(AConexao, QStringLiteral("SELECT CODIGO FROM PEDIDOS WHERE CODIGO = :P AND EMPRESA = :E WITH LOCK"));
        if (ATransacao)
            q.setTransaction(ATransacao);
        q.param(QStringLiteral("P")).setInteger(pedido);
        q.param(QStringLiteral("E")).setInteger(empresa);
        // Opened only to take the lock. Whether the order row exists is not checked.
        Nomeando(QStringLiteral("o pedido %1").arg(pedido), [&] {
            q.open();
            q.close();
        });
    }

    if (AProdutos) {
        // The items' products: an item removed at the counter brought its stock back with its
        // removal, and a return takes out nothing of it.
        Query q(AConexao, QStringLiteral("SELECT ID_PRODUTO FROM VENDAS_ITENS WHERE CODIGO = :V AND ID_PRODUTO > 0"));
        if (ATransacao)
            q.setTransaction(ATransacao);
        q.param(QStringLiteral("V")).setInteger(AIdVenda);
        TravarProdutos(AConexao, ATransacao, inteiros(q));
    }

    // Receivables come before card rows, and each table's codes are locked in ascending order. The
    // codes are read first without a lock and then locked one by one. A row deleted between the
    // read and its lock returns false, and that result is ignored.
    for (const QString& tabela : {QStringLiteral("FIN_CTARECEBER"), QStringLiteral("FIN_CARTAO")}) {
        Query q(AConexao, QStringLiteral("SELECT CODIGO FROM %1 WHERE IDVENDA = :V").arg(tabela));
        if (ATransacao)
            q.setTransaction(ATransacao);
        q.param(QStringLiteral("V")).setInteger(AIdVenda);
        for (const int codigo : ordenados(inteiros(q)))
            (void)travarLinha(AConexao, ATransacao, tabela, QStringLiteral("CODIGO"), codigo,
                              tabela == u"FIN_CARTAO" ? NomeCartao(codigo, AIdVenda)
                                                      : QStringLiteral("o título %1 da venda %2").arg(codigo).arg(AIdVenda));
    }
}

void TOrdemTravas::TravarProdutos(Connection& AConexao, Transaction* ATransacao, QList<int> AProdutos)
{
    for (const int produto : ordenados(std::move(AProdutos)))
        (void)travarLinha(AConexao, ATransacao, QStringLiteral("CAD_PRODUTOS"), QStringLiteral("CODIGO"), produto,
                          QStringLiteral("o estoque do produto %1").arg(produto));
}

bool TOrdemTravas::TravarContas(Connection& AConexao, Transaction* ATransacao, QList<int> AContas)
{
    bool todas = true;
    // travarLinha is called before && todas, so every account is still locked after a missing one.
    // For example, with {9, 3, 7} and 9 absent, accounts 3 and 7 are locked and the result is
    // false.
    for (const int conta : ordenados(std::move(AContas)))
        todas = travarLinha(AConexao, ATransacao, QStringLiteral("CONTA_CORRENTE"), QStringLiteral("CODIGO"), conta,
                            NomeConta(conta)) && todas;
    return todas;
}
