/*
 * Supplies the payable-specific parts of a title's settlement and reversal to TBaixaTitulo,
 * working on FIN_CTAPAGAR with FORNECEDOR as the person column. executarProcedimento runs
 * SPCTAPAGAR_MOVTO with the operation's register, user and terminal, plus a history text picked by
 * the action. saldoComplementar works out the unpaid remainder. inserirComplementar records that
 * remainder as the complementary title "<DOCUMENTO>-[P]", carrying over the purchase link read
 * from the title's own row. excluirComplementar calls the same TUtilitarios routine with "D" and
 * the title's code.
 */
#include "finance/pagar/TBaixaContaPagar.h"

#include "core/TUtilitarios.h"
#include "finance/baixa/TCalculoBaixa.h"
#include "platform/db/Query.h"
#include "platform/money/TDateTime.h"

TBaixaContaPagar::TBaixaContaPagar(Connection& AConexao)
    : TBaixaTitulo(AConexao, QStringLiteral("FIN_CTAPAGAR"), QStringLiteral("FORNECEDOR"), QStringLiteral("0"),
                   QStringLiteral("0"), QStringLiteral("Título a pagar"))
{
}

QString TBaixaContaPagar::HistoricoBaixa(const QString& ADocumento)
{
    return QStringLiteral("TITULO A PAGAR BAIXADO - DOCUMENTO....: ") + ADocumento;
}

QString TBaixaContaPagar::HistoricoEstorno(const QString& ADocumento)
{
    return QStringLiteral("ESTORNO DE TITULO A PAGAR - DOCUMENTO....: ") + ADocumento;
}

QString TBaixaContaPagar::MensagemCanceladaFornecedor(const QString& ADocumento, const QString& ANotaFiscal,
                                                      bool ACompraBaixada)
{
    // A posted purchase has to be reversed before it can be deleted, so the instruction gains the
    // "Estornar" step only when ACompraBaixada is true.
    const QString excluir = ACompraBaixada
                                ? QStringLiteral("estorne a compra com \"Estornar\" e depois exclua-a com \"Excluir\"")
                                : QStringLiteral("exclua a compra com \"Excluir\"");
    // Document and invoice are trimmed before they are inserted, so " 123 " appears as "123" in
    // the message.
    return QStringLiteral("A conta a pagar %1 é de uma compra cuja NF-e %2 foi cancelada pelo fornecedor: ela não é "
                          "paga. Em Compra - Nota de Entrada (\"Procurar\" a compra): se a loja pagou o fornecedor "
                          "mesmo assim, mantenha as contas com \"Manter Parcelas\"; senão, %3, que exclui também as "
                          "suas contas a pagar.")
        .arg(ADocumento.trimmed(), ANotaFiscal.trimmed(), excluir);
}

QString TBaixaContaPagar::DocumentoComplementar(const QString& ADocumento)
{
    // For example, document "NF45" gives "NF45-[P]"; insertion and deletion both build the name
    // this way, so they find the same title.
    return ADocumento + QStringLiteral("-[P]");
}

void TBaixaContaPagar::executarProcedimento(const TOperacaoBaixa& AOperacao, const TTitulo& ATitulo,
                                            const QString& AAcao)
{
    Query q(FConexao, QStringLiteral(
        "EXECUTE PROCEDURE SPCTAPAGAR_MOVTO(:NCODIGO, :NFORNECEDOR, :ACAO, :NEMPRESA, :PAR_CAIXAID,\n"
        "  :CAIXA_BANCO, :ID_USUARIO, :TERMINAL, :HISTORICO_BANCO)"));
    q.param(QStringLiteral("NCODIGO")).setInteger(AOperacao.CODIGO);
    // The supplier parameter takes the title's PESSOA, which for payables is the FORNECEDOR column
    // given to the base constructor.
    q.param(QStringLiteral("NFORNECEDOR")).setInteger(ATitulo.PESSOA);
    q.param(QStringLiteral("ACAO")).setString(AAcao);
    q.param(QStringLiteral("NEMPRESA")).setInteger(AOperacao.EMPRESA);
    q.param(QStringLiteral("PAR_CAIXAID")).setInteger(AOperacao.PAR_CAIXAID);
    q.param(QStringLiteral("CAIXA_BANCO")).setInteger(AOperacao.CAIXA_BANCO);
    q.param(QStringLiteral("ID_USUARIO")).setInteger(AOperacao.ID_USUARIO);
    q.param(QStringLiteral("TERMINAL")).setString(AOperacao.TERMINAL);
    // Only the exact action "BAIXAR" gets the settlement text; any other action gets the reversal
    // text. For document "77" that is "TITULO A PAGAR BAIXADO - DOCUMENTO....: 77".
    q.param(QStringLiteral("HISTORICO_BANCO"))
        .setString(AAcao == u"BAIXAR" ? HistoricoBaixa(ATitulo.DOCUMENTO) : HistoricoEstorno(ATitulo.DOCUMENTO));
    q.execute();
}

Currency TBaixaContaPagar::saldoComplementar(const TTitulo& ATitulo, const TEdicaoBaixa& AEdicao) const
{
    // Paid, discount and expense values the edit left empty count as 0, so a title with nothing
    // filled in keeps a remainder computed from VALOR alone.
    return TCalculoBaixa::Resto(ATitulo.VALOR, AEdicao.VALOR_PAGO.value_or(Currency(0)),
                                AEdicao.DESCONTOVALOR.value_or(Currency(0)), AEdicao.DESPESAS_TOTAL.value_or(Currency(0)))
        .Saldo;
}

void TBaixaContaPagar::inserirComplementar(const TTitulo& ATitulo, const TEdicaoBaixa& AEdicao, Currency ASaldo)
{
    // The purchase and its line the title belongs to, and whether the shop kept it after its
    // supplier's cancellation, as stored under the lock this settlement holds: the remainder stays
    // the purchase's, kept as its title was (never named or asked about again).
    Query compra(FConexao, QStringLiteral("SELECT COALESCE(IDCOMPRA, 0), COALESCE(ORIGEM, ''),\n"
                                          "  IIF(MANTIDA_FORNECEDOR = 'SIM', 1, 0) FROM FIN_CTAPAGAR\n"
                                          "WHERE CODIGO = :CODIGO"));
    // COALESCE turns a missing purchase into 0 and a missing origin into an empty string, and IIF
    // yields 1 only when MANTIDA_FORNECEDOR is exactly 'SIM'.
    compra.param(QStringLiteral("CODIGO")).setInteger(ATitulo.CODIGO);
    compra.open();
    const int idCompra = compra.field(0).asInteger();
    const QString origem = compra.field(1).asString();
    const bool mantida = compra.field(2).asInteger() == 1;
    compra.close();
    // For example, a payment on 10 March gives a due date of 9 April. Without a valid payment
    // date, an empty TDateTime is passed instead.
    const QDate vencimento = AEdicao.DATA_PAGTO.isValid() ? AEdicao.DATA_PAGTO.addDays(30) : QDate();
    TUtilitarios::pContasPagarBaixaParcial(
        ATitulo.PESSOA, TDateTime::fromDate(ATitulo.DATA),
        vencimento.isValid() ? TDateTime::fromDate(vencimento) : TDateTime(), ATitulo.NOTAFISCAL,
        DocumentoComplementar(ATitulo.DOCUMENTO), ASaldo, ATitulo.PLANO_CONTAS, ATitulo.FORMA_PAGTO,
        QStringLiteral("Proveniente de um pagamento parcial: ") + ATitulo.DOCUMENTO, QString(), ATitulo.CODIGO,
        ATitulo.ID_PLANO_CONTA, idCompra, origem, mantida);
}

void TBaixaContaPagar::excluirComplementar(const TTitulo& ATitulo)
{
    // Deletion passes a zero value, empty texts and "D" where insertion passes its origin note,
    // and it identifies the complementary title by the payable's code and "<DOCUMENTO>-[P]".
    TUtilitarios::pContasPagarBaixaParcial(ATitulo.PESSOA, TDateTime::fromDate(ATitulo.DATA), TDateTime(), QString(),
                                           DocumentoComplementar(ATitulo.DOCUMENTO), Currency(0), QString(), 0,
                                           QString(), QStringLiteral("D"), ATitulo.CODIGO);
}
