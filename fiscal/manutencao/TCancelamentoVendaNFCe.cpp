#include "fiscal/manutencao/TCancelamentoVendaNFCe.h"

#include "core/TMensagensAdiadas.h"
#include "core/TdmConexao.h"
#include "core/caixa/TCancelamentoFinanceiroVenda.h"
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

// The sale's marks, written only over a row not cancelled yet; the rows it wrote (0 or 1).
int marcar(Connection& AConexao, const TDadosCancelamento& ADados)
{
    // The update locks the row: a second terminal cancelling the same sale waits here and then
    // finds it cancelled. Every path writes the same marks: both OPERACAO and STATUS, and the
    // cancelled situation code the office's tabs read.
    QString sql = QStringLiteral(
        "UPDATE VENDAS SET OPERACAO = :CANCELADO, STATUS = :CANCELADO, NFE_SITUACAOSEFAZ = :CANCELADO, "
        "NFE_SITUACAOCODIGO = :SITUACAO, CANCELAMENTO_DATA = :DATA");
    if (ADados.Fiscal)
        sql += QStringLiteral(", CANCELAMENTO_MOTIVO = :MOTIVO, CANCELAMENTO_CODIGORETORNO = :CODIGO, "
                              "CANCELAMENTO_PROTOCOLO = :PROTOCOLO");
    if (ADados.Fiscal && !ADados.Xml.isEmpty())
        sql += QStringLiteral(", CANCELAMENTO_XML = :XML");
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
        if (!ADados.Xml.isEmpty())
            up.param(QStringLiteral("XML")).setString(ADados.Xml);
    }
    if (ADados.PlanoContas > 0)
        up.param(QStringLiteral("PLANO")).setInteger(ADados.PlanoContas);
    up.param(QStringLiteral("VENDA")).setInteger(ADados.IDVenda);
    up.execute();
    return up.rowsAffected();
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
    guarda.commit();
    return TResultadoCancelamento::Cancelada;
}

} // namespace

TResultadoCancelamento TCancelamentoVendaNFCe::Aplicar(const TDadosCancelamento& ADados,
                                                       TCancelamentoRegistrado::TFinal* AFinal)
{
    Connection& conexao = ConexaoDoPrograma();
    TResultadoCancelamento resultado = TResultadoCancelamento::VendaInexistente;
    // A terminal that met the row locked by another tries again once that one ended: it then
    // sees the sale as that one left it.
    (void)retryOnConflict(conexao, [&] {
        resultado = ADados.Fiscal ? registrar(conexao, ADados) : cancelarNaoFiscal(conexao, ADados);
        return true;
    });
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
