/*
 * Keeps the order tied to a sale in step with that sale, and decides whether an order may be
 * imported into a sale, billed by it, or changed. Travar locks the order's row in the given
 * transaction, reads its status, then reads which other sales hold the order or are in force with
 * it, and describes the holding sale; each Recusa method turns that into a refusal text, empty
 * when the step is allowed. Faturar, Reabrir and Cancelar write the order's status starting from a
 * sale's code. Reabrir and Cancelar take the lock first, while Faturar relies only on its
 * conditional UPDATE.
 */
#include "pos/pedidos/TPedidoDaVenda.h"

#include "core/TSituacaoVenda.h"
#include "core/caixa/TOrdemTravas.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace {

bool mudar(Connection& AConexao, int AIDVenda, const QString& ADe, const QString& APara, const QString& AColunas = {})
{
    // Moves the order of sale AIDVenda from ADe to APara only while the order is in ADe and
    // belongs to the sale's company. AColunas is spliced into the SET list; for example, Faturar
    // passes ", DATA_FATURAMENTO = CURRENT_DATE".
    Query q(AConexao, QStringLiteral("UPDATE PEDIDOS P SET STATUS = :PARA, DATA_ATUALIZACAO = CURRENT_TIMESTAMP%1 "
                                     "WHERE P.STATUS = :DE AND EXISTS (SELECT 1 FROM VENDAS V WHERE V.CODIGO = :V AND "
                                     "V.ID_PEDIDO = P.CODIGO AND V.EMPRESA = P.EMPRESA)")
                          .arg(AColunas));
    q.param(QStringLiteral("PARA")).setString(APara);
    q.param(QStringLiteral("DE")).setString(ADe);
    q.param(QStringLiteral("V")).setInteger(AIDVenda);
    q.execute();
    // True only when a row changed; a sale without an order, an order in another status, or an
    // unknown sale all give false.
    return q.rowsAffected() > 0;
}

// Sale AIDVenda's order, locked in the connection's transaction (TPedidoDaVenda::Travar); Existe
// false when the sale has no order.
struct TPedidoDaVendaTravado
{
    int Empresa = 0;
    int Pedido = 0;
    TPedidoDaVenda::TPedidoTravado Travado;
};

TPedidoDaVendaTravado travarDaVenda(Connection& AConexao, int AIDVenda)
{
    TPedidoDaVendaTravado r;
    // COALESCE turns a sale without an order into order 0, which skips the lock below.
    Query d(AConexao, QStringLiteral("SELECT EMPRESA, COALESCE(ID_PEDIDO, 0) FROM VENDAS WHERE CODIGO = :V"));
    d.param(QStringLiteral("V")).setInteger(AIDVenda);
    d.open();
    // An unknown sale returns company 0, order 0 and the lock result as constructed.
    if (d.isEmpty())
        return r;
    r.Empresa = d.field(0).asInteger();
    r.Pedido = d.field(1).asInteger();
    d.close();
    if (r.Pedido > 0)
        r.Travado = TPedidoDaVenda::Travar(AConexao, nullptr, r.Empresa, r.Pedido, AIDVenda);
    return r;
}

} // namespace

bool TPedidoDaVenda::Faturar(Connection& AConexao, int AIDVenda)
{
    // No lock is taken here: the UPDATE's STATUS = 'ABERTO' condition alone leaves a billed or
    // cancelled order as it is, and the return says whether the order moved.
    return mudar(AConexao, AIDVenda, QStringLiteral("ABERTO"), QStringLiteral("FATURADO"),
          QStringLiteral(", DATA_FATURAMENTO = CURRENT_DATE"));
}

void TPedidoDaVenda::Reabrir(Connection& AConexao, int AIDVenda)
{
    // Under the order's lock: a billed order another sale in force carries stays billed by it.
    const TPedidoTravado t = travarDaVenda(AConexao, AIDVenda).Travado;
    // VendaVigente never counts AIDVenda itself, because Travar excludes the caller's sale. An
    // order that is absent or not FATURADO needs no reopening.
    if (!t.Existe || t.Status != u"FATURADO" || t.VendaVigente > 0)
        return;
    (void)mudar(AConexao, AIDVenda, QStringLiteral("FATURADO"), QStringLiteral("ABERTO"));
}

void TPedidoDaVenda::Cancelar(Connection& AConexao, int AIDVenda)
{
    // The sale's order, then its lock: another sale in force (or holding it) that carries the
    // order keeps it as that sale left it.
    const TPedidoDaVendaTravado d = travarDaVenda(AConexao, AIDVenda);
    const TPedidoTravado& t = d.Travado;
    const int empresa = d.Empresa;
    const int pedido = d.Pedido;
    if (!t.Existe || t.Status == u"CANCELADO" || t.VendaVigente > 0 || t.VendaAberta > 0)
        return;
    // The order is targeted by the code and company read from the sale. IS DISTINCT FROM also
    // matches a null STATUS, and APROVADO, the cancel date and the cancelling user change together
    // with the status.
    Query q(AConexao, QStringLiteral("UPDATE PEDIDOS P SET STATUS = 'CANCELADO', APROVADO = 'NAO', "
                                     "DATA_CANCELAMENTO = CURRENT_DATE, USUARIO_CANCELAMENTO = CURRENT_USER, "
                                     "DATA_ATUALIZACAO = CURRENT_TIMESTAMP WHERE P.CODIGO = :P AND P.EMPRESA = :E "
                                     "AND P.STATUS IS DISTINCT FROM 'CANCELADO'"));
    q.param(QStringLiteral("P")).setInteger(pedido);
    q.param(QStringLiteral("E")).setInteger(empresa);
    q.execute();
}

TPedidoDaVenda::TPedidoTravado TPedidoDaVenda::Travar(Connection& AConexao, Transaction* ATransacao, int AEmpresa,
                                                      int APedido, int AIDVenda)
{
    TPedidoTravado t;
    // WITH LOCK locks the order's row in ATransacao, so another caller that locks the same order
    // cannot take that lock until this transaction ends.
    Query trava(AConexao, QStringLiteral("SELECT STATUS FROM PEDIDOS WHERE CODIGO = :P AND EMPRESA = :E WITH LOCK"));
    trava.setTransaction(ATransacao);
    trava.param(QStringLiteral("P")).setInteger(APedido);
    trava.param(QStringLiteral("E")).setInteger(AEmpresa);
    TOrdemTravas::Nomeando(QStringLiteral("o pedido %1").arg(APedido), [&] { trava.open(); });
    // A missing order returns with Existe as constructed and none of the sale fields read.
    if (trava.isEmpty())
        return t;
    t.Existe = true;
    t.Status = trava.field(0).asString().trimmed();
    trava.close();
    // Read under the order's lock: a sale linked to it commits with that lock held, so what is
    // read here is every link but the caller's own.
    // Each sale's situation answers (TSituacaoVenda): in force, or holding its order without being
    // in force (open, a draft, waiting for the authority or for its closing).
    Query vendas(AConexao, QStringLiteral("SELECT FIRST 1 (SELECT FIRST 1 V.CODIGO FROM VENDAS V JOIN VIEW_VENDAS_SITUACAO "
                                          "S ON S.CODIGO = V.CODIGO WHERE V.ID_PEDIDO = :P AND V.EMPRESA = :E AND "
                                          "V.CODIGO <> :V AND S.SEGURA_PEDIDO = 'SIM' AND S.VIGENTE = 'NAO' ORDER BY "
                                          "V.CODIGO), (SELECT FIRST 1 V.CODIGO FROM VENDAS V JOIN VIEW_VENDAS_SITUACAO S "
                                          "ON S.CODIGO = V.CODIGO WHERE V.ID_PEDIDO = :P AND V.EMPRESA = :E AND "
                                          "V.CODIGO <> :V AND S.VIGENTE = 'SIM' ORDER BY V.CODIGO), IIF(EXISTS (SELECT 1 "
                                          "FROM VENDAS V WHERE V.CODIGO = :V AND V.ID_PEDIDO = :P AND V.EMPRESA = :E), 1, "
                                          "0) FROM RDB$DATABASE"));
    vendas.setTransaction(ATransacao);
    vendas.param(QStringLiteral("P")).setInteger(APedido);
    vendas.param(QStringLiteral("E")).setInteger(AEmpresa);
    vendas.param(QStringLiteral("V")).setInteger(AIDVenda);
    // Reading from RDB$DATABASE yields exactly one row. Column 0 is the lowest-coded other sale
    // that holds the order without being in force, column 1 is the lowest-coded other sale in
    // force, and column 2 is 1 when AIDVenda itself points to this order.
    vendas.open();
    t.VendaAberta = vendas.field(0).asInteger();
    t.VendaVigente = vendas.field(1).asInteger();
    t.DaVenda = vendas.field(2).asInteger() == 1;
    vendas.close();
    // An open holder is described before a sale in force. Example: VendaAberta 0 and VendaVigente
    // 57 make VendaSegura 57, whose situation, NF type and NF number are read next.
    t.VendaSegura = t.VendaAberta > 0 ? t.VendaAberta : t.VendaVigente;
    if (t.VendaSegura > 0) {
        Query segura(AConexao, QStringLiteral("SELECT S.SITUACAO, V.TIPO_NF, COALESCE(V.NUMERO_NOTAFISCAL, 0) FROM VENDAS V "
                                              "JOIN VIEW_VENDAS_SITUACAO S ON S.CODIGO = V.CODIGO WHERE V.CODIGO = :V"));
        segura.setTransaction(ATransacao);
        segura.param(QStringLiteral("V")).setInteger(t.VendaSegura);
        segura.open();
        if (!segura.isEmpty()) {
            t.SituacaoSegura = segura.field(0).asString().trimmed();
            t.TipoSegura = segura.field(1).asString().trimmed();
            t.NumeroSegura = segura.field(2).asInteger();
        }
    }
    return t;
}

QString TPedidoDaVenda::RecusaImportar(Connection& AConexao, Transaction* ATransacao, int AEmpresa, int APedido,
                                       int AIDVenda)
{
    const TPedidoTravado t = Travar(AConexao, ATransacao, AEmpresa, APedido, AIDVenda);
    // The refusals come in this order: the order must exist and be ABERTO, then no other sale may
    // be in force with it, then no other sale may hold it.
    if (!t.Existe || t.Status != u"ABERTO")
        return MensagemNaoAberto(APedido);
    if (t.VendaVigente > 0)
        return MensagemFaturado(APedido, t.VendaVigente);
    if (t.VendaAberta > 0)
        return MensagemSeguroPor(APedido, t);
    return {};
}

QString TPedidoDaVenda::RecusaFaturar(Connection& AConexao, Transaction* ATransacao, int AEmpresa, int APedido,
                                      int AIDVenda)
{
    const TPedidoTravado t = Travar(AConexao, ATransacao, AEmpresa, APedido, AIDVenda);
    // Another sale in force refuses first. An order already FATURADO and linked to this same sale
    // passes, so billing that sale again is allowed; otherwise only ABERTO passes, and a holder
    // elsewhere does not refuse billing.
    if (t.VendaVigente > 0)
        return MensagemFaturado(APedido, t.VendaVigente);
    if (t.Existe && t.Status == u"FATURADO" && t.DaVenda)
        return {};
    if (!t.Existe || t.Status != u"ABERTO")
        return MensagemNaoAberto(APedido);
    return {};
}

QString TPedidoDaVenda::RecusaAlterar(Connection& AConexao, Transaction* ATransacao, int AEmpresa, int APedido)
{
    // Sale 0 is passed, so every sale with a nonzero code linked to the order counts as another
    // sale.
    const TPedidoTravado t = Travar(AConexao, ATransacao, AEmpresa, APedido, 0);
    if (!t.Existe)
        return MensagemNaoAberto(APedido);
    if (t.Status == u"CANCELADO")
        return QStringLiteral("Não é possível alterar Pedido Cancelado!");
    if (t.Status != u"ABERTO")
        return QStringLiteral("Não é possível alterar Pedido Faturado!");
    // A sale in force first: it is the one that bills the order.
    if (const int venda = t.VendaVigente > 0 ? t.VendaVigente : t.VendaAberta; venda > 0)
        return MensagemNaVenda(APedido, venda);
    return {};
}

QString TPedidoDaVenda::MensagemNaoAberto(int APedido)
{
    return QStringLiteral("Pedido %1 não está em aberto.").arg(APedido);
}

QString TPedidoDaVenda::MensagemEmVendaAberta(int APedido)
{
    return QStringLiteral("Pedido %1 já está em uma venda aberta.").arg(APedido);
}

QString TPedidoDaVenda::MensagemSeguroPor(int APedido, int AVenda, const QString& ASituacao, const QString& ATipoNF,
                                          int ANumero)
{
    // An unknown situation code, or an open sale, gives the plain open-sale message.
    const TSituacaoVenda::TRespostas* situacao = TSituacaoVenda::PorCodigo(ASituacao);
    if (!situacao || situacao->Situacao == TSituacaoVenda::TSituacao::Aberta)
        return MensagemEmVendaAberta(APedido);
    // Example: order 12 in sale 57 with NFE number 345 reads "Pedido 12 já está na NF-e 345 (venda
    // 57): " followed by the situation's description; without an NF-e number, only the sale is
    // named.
    const QString ondeEsta = ATipoNF == u"NFE" && ANumero > 0
        ? QStringLiteral("na NF-e %1 (venda %2)").arg(ANumero).arg(AVenda)
        : QStringLiteral("na venda %1").arg(AVenda);
    return QStringLiteral("Pedido %1 já está %2: %3.").arg(APedido).arg(ondeEsta, QString::fromUtf8(situacao->Descricao));
}

QString TPedidoDaVenda::MensagemSeguroPor(int APedido, const TPedidoTravado& ATravado)
{
    return MensagemSeguroPor(APedido, ATravado.VendaSegura, ATravado.SituacaoSegura, ATravado.TipoSegura,
                             ATravado.NumeroSegura);
}

QString TPedidoDaVenda::MensagemFaturado(int APedido, int AIDVenda)
{
    return QStringLiteral("Pedido %1 já foi faturado pela venda %2.").arg(APedido).arg(AIDVenda);
}

QString TPedidoDaVenda::MensagemNaVenda(int APedido, int AIDVenda)
{
    return QStringLiteral("Pedido %1 está na venda %2 e não pode ser alterado.").arg(APedido).arg(AIDVenda);
}
