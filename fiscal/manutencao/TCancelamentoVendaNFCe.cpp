#include "fiscal/manutencao/TCancelamentoVendaNFCe.h"

#include "core/TTransicaoVenda.h"
#include "core/TUtilitarios.h"
#include "core/TdmConexao.h"
#include "core/caixa/TCancelamentoFinanceiroVenda.h"
#include "fiscal/venda/VocabularioVenda.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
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
    // The row's lock comes first: a second terminal cancelling the same sale waits here and then
    // finds it cancelled. Every path writes the same marks: both OPERACAO and STATUS, and the
    // cancelled situation code the office's tabs read; only as the sale's situation lets it be
    // cancelled (TTransicaoVenda).
    TTransicaoVenda::TEscrita escrita;
    escrita.Operacao = TTransicaoVenda::TOperacao::Cancelamento;
    escrita.Colunas = {{QStringLiteral("OPERACAO"), texto(V::Operacao::CANCELADO), {}},
                       {QStringLiteral("STATUS"), texto(V::Status::CANCELADO), {}},
                       {QStringLiteral("NFE_SITUACAOSEFAZ"), texto(V::SituacaoSefaz::Cancelado), {}},
                       {QStringLiteral("NFE_SITUACAOCODIGO"), texto(V::SituacaoCodigo::Cancelada), {}},
                       {QStringLiteral("CANCELAMENTO_DATA"), QVariant::fromValue(ADados.Data), {}}};
    if (ADados.Fiscal)
        escrita.Colunas += {{QStringLiteral("CANCELAMENTO_MOTIVO"), ADados.Motivo, {}},
                            {QStringLiteral("CANCELAMENTO_CODIGORETORNO"), ADados.CodigoRetorno, {}},
                            {QStringLiteral("CANCELAMENTO_PROTOCOLO"), ADados.Protocolo, {}}};
    if (ADados.PlanoContas > 0)
        escrita.Colunas.append({QStringLiteral("ID_PLANO_CONTAS"), ADados.PlanoContas, {}});
    escrita.Condicao = QStringLiteral("OPERACAO IS DISTINCT FROM :CANCELADO AND STATUS IS DISTINCT FROM :CANCELADO");
    // A non-fiscal sale is cancelled only once concluded: the state is read under the row's lock,
    // so a sale a cashier is still ringing up is never cancelled behind the counter's back. An
    // NFC-e the authority already cancelled is written whatever the list showed.
    if (!ADados.Fiscal)
        escrita.Condicao += QStringLiteral(" AND CODIGO IN (SELECT G.CODIGO FROM VIEW_VENDAS_VIGENTES G WHERE G.CODIGO = :VENDA)");
    escrita.Parametros = {{QStringLiteral("CANCELADO"), texto(V::Operacao::CANCELADO)},
                          {QStringLiteral("VENDA"), ADados.IDVenda}};
    if (!TTransicaoVenda::Escrever(AConexao, ADados.IDVenda, escrita)) {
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
    // A terminal that met the row locked by another tries again once that one ended: it then
    // sees the sale cancelled and writes nothing.
    for (int tentativa = 1;; ++tentativa) {
        try {
            return aplicarUmaVez(conexao, ADados);
        } catch (const DbError& e) {
            if (!e.isLockConflict() || tentativa >= 3 || conexao.inTransaction())
                throw;
        }
    }
}
