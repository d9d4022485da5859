#include "fiscal/manutencao/TCancelamentoVendaNFCe.h"

#include "core/TMensagensAdiadas.h"
#include "core/TTransicaoVenda.h"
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

namespace {

namespace V = VocabularioVenda;

QString texto(const char* AUtf8) { return QString::fromUtf8(AUtf8); }

// The sale's marks, written only over a row not cancelled yet and only as the sale's situation
// lets it be cancelled (TTransicaoVenda); the rows it wrote (0 or 1).
int marcar(Connection& AConexao, const TDadosCancelamento& ADados)
{
    // The row's lock comes first: a second terminal cancelling the same sale waits here and then
    // finds it cancelled. Every path writes the same marks: both OPERACAO and STATUS, and the
    // cancelled situation code the office's tabs read.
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
    if (ADados.Fiscal && !ADados.Xml.isEmpty())
        escrita.Colunas.append({QStringLiteral("CANCELAMENTO_XML"), ADados.Xml, {}});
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
    return TTransicaoVenda::Escrever(AConexao, ADados.IDVenda, escrita) ? 1 : 0;
}

// Why nothing was written: the row is gone, already cancelled, or (non-fiscal) not in force.
TResultadoCancelamento semEscrita(Connection& AConexao, int AIDVenda)
{
    Query existe(AConexao, QStringLiteral("SELECT OPERACAO, STATUS FROM VENDAS WHERE CODIGO = :VENDA"));
    existe.param(QStringLiteral("VENDA")).setInteger(AIDVenda);
    existe.open();
    if (existe.isEmpty())
        return TResultadoCancelamento::VendaInexistente;
    const QString cancelado = texto(V::Operacao::CANCELADO);
    const bool cancelada = existe.field(QStringLiteral("OPERACAO")).asString().trimmed() == cancelado ||
                           existe.field(QStringLiteral("STATUS")).asString().trimmed() == cancelado;
    return cancelada ? TResultadoCancelamento::JaCancelada : TResultadoCancelamento::NaoConcluida;
}

// An NFC-e's record: the marks and the rest set waiting, one commit.
TResultadoCancelamento registrar(Connection& AConexao, const TDadosCancelamento& ADados)
{
    TransactionGuard guarda(AConexao);
    if (marcar(AConexao, ADados) == 0)
        return semEscrita(AConexao, ADados.IDVenda);
    TCancelamentoRegistrado::AguardarConclusao(AConexao, ADados.IDVenda);
    Checkpoint::reach(QString::fromLatin1(TCancelamentoVendaNFCe::PassoVenda));
    guarda.commit();
    return TResultadoCancelamento::Cancelada;
}

// A non-fiscal sale, whole: the marks, its order, stock and titles, its money.
TResultadoCancelamento cancelarNaoFiscal(Connection& AConexao, const TDadosCancelamento& ADados)
{
    // What the stock's helpers tell waits until the sale's row (and its order's) is let go.
    TMensagensAdiadas adiadas;
    TransactionGuard guarda(AConexao);
    if (marcar(AConexao, ADados) == 0)
        return semEscrita(AConexao, ADados.IDVenda);
    Checkpoint::reach(QString::fromLatin1(TCancelamentoVendaNFCe::PassoVenda));
    TCancelamentoRegistrado::DesfazerNaTransacao(AConexao, ADados.IDVenda);
    TCancelamentoFinanceiroVenda::Aplicar(ADados.IDVenda);
    Checkpoint::reach(QString::fromLatin1(TCancelamentoVendaNFCe::PassoReceber));
    guarda.commit();
    return TResultadoCancelamento::Cancelada;
}

} // namespace

TResultadoCancelamento TCancelamentoVendaNFCe::Aplicar(const TDadosCancelamento& ADados,
                                                       TCancelamentoRegistrado::TFinal* AFinal)
{
    Connection& conexao = ConexaoDoPrograma();
    TResultadoCancelamento resultado = TResultadoCancelamento::VendaInexistente;
    // A terminal that met a row held by another tries again once that one committed: it then
    // reads the sale (or its title, its register) as the other left it. A row still held after
    // the wait is told, naming it, and nothing is written.
    (void)retryOnConflict(conexao, [&] {
        resultado = TOrdemTravas::Nomeando(QStringLiteral("a venda %1").arg(ADados.IDVenda), [&] {
            return ADados.Fiscal ? registrar(conexao, ADados) : cancelarNaoFiscal(conexao, ADados);
        });
        return true;
    }, 3);
    if (!ADados.Fiscal || resultado == TResultadoCancelamento::VendaInexistente)
        return resultado;
    // The authority's cancellation is recorded here now, or was before: what follows it is done,
    // or what of it still waits (a kill or a failure after an earlier record).
    Checkpoint::reach(QString::fromLatin1(PassoRegistrado));
    if (resultado == TResultadoCancelamento::Cancelada || TCancelamentoRegistrado::Pendente(ADados.IDVenda)) {
        const TCancelamentoRegistrado::TFinal final = TCancelamentoRegistrado::Finalizar(ADados.IDVenda, false);
        if (AFinal)
            *AFinal = final;
    }
    return resultado;
}
