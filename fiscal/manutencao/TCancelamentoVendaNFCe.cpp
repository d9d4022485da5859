#include "fiscal/manutencao/TCancelamentoVendaNFCe.h"

#include "core/TUtilitarios.h"
#include "core/TdmConexao.h"
#include "core/caixa/TCancelamentoFinanceiroVenda.h"
#include "core/caixa/TOrdemTravas.h"
#include "fiscal/venda/VocabularioVenda.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/RetryOnConflict.h"
#include "platform/db/TransactionGuard.h"
#include "platform/money/Checkpoint.h"
#include "platform/money/Errors.h"
#include "pos/pedidos/TPedidoDaVenda.h"

namespace {

namespace V = VocabularioVenda;

QString texto(const char* AUtf8) { return QString::fromUtf8(AUtf8); }

TResultadoCancelamento aplicarUmaVez(Connection& AConexao, const TDadosCancelamento& ADados)
{
    TransactionGuard guarda(AConexao);
    // The update locks the row: a second terminal cancelling the same sale waits here and then
    // finds it cancelled. Every path writes the same marks: both OPERACAO and STATUS, and the
    // cancelled situation code the office's tabs read.
    QString sql = QStringLiteral(
        "UPDATE VENDAS SET OPERACAO = :CANCELADO, STATUS = :CANCELADO, NFE_SITUACAOSEFAZ = :CANCELADO, "
        "NFE_SITUACAOCODIGO = :SITUACAO, CANCELAMENTO_DATA = :DATA");
    if (ADados.Fiscal)
        sql += QStringLiteral(", CANCELAMENTO_MOTIVO = :MOTIVO, CANCELAMENTO_CODIGORETORNO = :CODIGO, "
                              "CANCELAMENTO_PROTOCOLO = :PROTOCOLO");
    if (ADados.PlanoContas > 0)
        sql += QStringLiteral(", ID_PLANO_CONTAS = :PLANO");
    sql += QStringLiteral(" WHERE CODIGO = :VENDA AND OPERACAO IS DISTINCT FROM :CANCELADO "
                          "AND STATUS IS DISTINCT FROM :CANCELADO");
    // A non-fiscal sale is cancelled only once concluded: the state is read under the row's lock,
    // so a sale a cashier is still ringing up is never cancelled behind the counter's back. An
    // NFC-e the authority already cancelled is written whatever the row says.
    if (!ADados.Fiscal)
        sql += QStringLiteral(" AND CODIGO IN (SELECT G.CODIGO FROM VIEW_VENDAS_VIGENTES G WHERE G.CODIGO = :VENDA)");
    Query up(AConexao, sql);
    up.param(QStringLiteral("CANCELADO")).setString(texto(V::Operacao::CANCELADO));
    up.param(QStringLiteral("SITUACAO")).setString(texto(V::SituacaoCodigo::Cancelada));
    up.param(QStringLiteral("DATA")).setDateTime(ADados.Data);
    if (ADados.Fiscal) {
        up.param(QStringLiteral("MOTIVO")).setString(ADados.Motivo);
        up.param(QStringLiteral("CODIGO")).setInteger(ADados.CodigoRetorno);
        up.param(QStringLiteral("PROTOCOLO")).setString(ADados.Protocolo);
    }
    if (ADados.PlanoContas > 0)
        up.param(QStringLiteral("PLANO")).setInteger(ADados.PlanoContas);
    up.param(QStringLiteral("VENDA")).setInteger(ADados.IDVenda);
    up.execute();
    if (up.rowsAffected() == 0) {
        Query existe(AConexao, QStringLiteral("SELECT OPERACAO, STATUS FROM VENDAS WHERE CODIGO = :VENDA"));
        existe.param(QStringLiteral("VENDA")).setInteger(ADados.IDVenda);
        existe.open();
        if (existe.isEmpty())
            return TResultadoCancelamento::VendaInexistente;
        const QString cancelado = texto(V::Operacao::CANCELADO);
        const bool cancelada = existe.field(QStringLiteral("OPERACAO")).asString().trimmed() == cancelado ||
                               existe.field(QStringLiteral("STATUS")).asString().trimmed() == cancelado;
        return cancelada ? TResultadoCancelamento::JaCancelada : TResultadoCancelamento::NaoConcluida;
    }
    Checkpoint::reach(QString::fromLatin1(TCancelamentoVendaNFCe::PassoVenda));
    // In the one order of locks, before the stock and the registers: its order, its products,
    // its titles and card rows.
    TOrdemTravas::TravarDaVenda(AConexao, nullptr, ADados.IDVenda, true);

    Query itens(AConexao, QStringLiteral("SELECT COUNT(*) FROM VENDAS_ITENS WHERE CODIGO = :VENDA"));
    itens.param(QStringLiteral("VENDA")).setInteger(ADados.IDVenda);
    itens.open();
    const bool temItens = itens.field(0).asInteger() > 0;
    itens.close();
    // The helper joins this transaction; False with items means it failed (and said so).
    if (!TUtilitarios::CancelarEstoqueVenda(ADados.IDVenda, QStringLiteral("NFCE"), QStringLiteral("Venda cancelada")) &&
        temItens)
        throw PlatformError(QStringLiteral("Erro ao cancelar estoque."));
    Checkpoint::reach(QString::fromLatin1(TCancelamentoVendaNFCe::PassoEstoque));

    TCancelamentoFinanceiroVenda::Aplicar(ADados.IDVenda);
    // Its order as the NF-e list's cancellation leaves one.
    TPedidoDaVenda::Cancelar(AConexao, ADados.IDVenda);
    Checkpoint::reach(QString::fromLatin1(TCancelamentoVendaNFCe::PassoReceber));
    guarda.commit();
    return TResultadoCancelamento::Cancelada;
}

} // namespace

TResultadoCancelamento TCancelamentoVendaNFCe::Aplicar(const TDadosCancelamento& ADados)
{
    Connection& conexao = ConexaoDoPrograma();
    // A terminal that met a row held by another tries again once that one committed: it then
    // reads the sale (or its title, its register) as the other left it. A row still held after
    // the wait is told, naming it, and nothing is written.
    TResultadoCancelamento resultado = TResultadoCancelamento::VendaInexistente;
    (void)retryOnConflict(conexao, [&] {
        resultado = TOrdemTravas::Nomeando(QStringLiteral("a venda %1").arg(ADados.IDVenda),
                                           [&] { return aplicarUmaVez(conexao, ADados); });
        return true;
    }, 3);
    return resultado;
}
