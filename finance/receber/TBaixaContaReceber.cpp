/*
 * Supplies the receivable's side of the shared settlement flow in TBaixaTitulo. Valores derives
 * the receipt's figures through TCalculoBaixa::Resto, and both the edit's extra columns and the
 * complementary title's balance reuse it, so the 'RECEBIDO' mark and the remainder always come
 * from the same computation. The procedure call carries the operation's register, bank account,
 * terminal and user, plus a movement text chosen by the action. The reversal refusal reads the
 * title against VIEW_CTARECEBER_PAGO_COM_VENDA and, for a listed title, explains where its sale is
 * undone.
 */
#include "finance/receber/TBaixaContaReceber.h"

#include "core/TUtilitarios.h"
#include "finance/baixa/TCalculoBaixa.h"
#include "platform/db/Query.h"
#include "platform/money/TDateTime.h"

TBaixaContaReceber::TBaixaContaReceber(Connection& AConexao)
    : TBaixaTitulo(AConexao, QStringLiteral("FIN_CTARECEBER"), QStringLiteral("CLIENTE"), QStringLiteral("VENDEDOR"),
                   QStringLiteral("IDVENDA"), QStringLiteral("Título a receber"))
{
}

TValoresRecebimento TBaixaContaReceber::Valores(Currency AValor, Currency APago, Currency ADesconto, Currency ADespesas)
{
    // Worked example, following the struct's description: value 100.00, paid 82.00, discount 5.00
    // and charges 2.00 give Recebido 85.00 (82 − 2 + 5) and Saldo 15.00.
    const TRestoBaixa r = TCalculoBaixa::Resto(AValor, APago, ADesconto, ADespesas);
    // The braces fill TValoresRecebimento by field order (Real, Recebido, Saldo), so reordering
    // that struct's fields would silently swap the figures.
    return {r.Real, r.Quitado, r.Saldo};
}

QString TBaixaContaReceber::HistoricoBaixa(const QString& ADocumento, const QString& ANomeCliente)
{
    // The name is appended as given, so an empty customer leaves the text ending in "123 - " for
    // document 123.
    return QStringLiteral("TITULO A RECEBER BAIXADO - DOCUMENTO....: ") + ADocumento + QStringLiteral(" - ") +
           ANomeCliente;
}

QString TBaixaContaReceber::HistoricoEstorno(const QString& ADocumento, const QString& ANomeCliente)
{
    return QStringLiteral("ESTORNO DE TITULO A RECEBER - DOCUMENTO....: ") + ADocumento + QStringLiteral(" - ") +
           ANomeCliente;
}

QString TBaixaContaReceber::DocumentoComplementar(const QString& ADocumento)
{
    // No trimming is done: document "123" becomes "123-(P)", and any trailing spaces in the
    // document stay before the suffix.
    return ADocumento + QStringLiteral("-(P)");
}

namespace {

// Where the sale in situation ASituacao (VIEW_VENDAS_SITUACAO.SITUACAO) is undone, in the words
// of the lists that do it.
QString OndeDesfazer(const QString& ASituacao, const QString& ADescricao)
{
    // %1 is the tab. Only the two situations whose cancel key and list are the same share this
    // template.
    const QString lista = QStringLiteral("Para desfazê-la, cancele a venda na lista \"Manutenção NFC-e\", aba \"%1\": "
                                         "\"F2 | Cancelar\".");
    if (ASituacao == u"FATURADA")
        return lista.arg(QStringLiteral("Sem Documento Fiscal"));
    if (ASituacao == u"NFCE_AUTORIZADA")
        return lista.arg(QStringLiteral("Transmitidos"));
    // A sale in contingency cannot yet be cancelled from Transmitidos, so the text asks for it to
    // be transmitted first.
    if (ASituacao == u"NFCE_CONTINGENCIA")
        return QStringLiteral("Para desfazê-la, transmita a NFC-e na lista \"Manutenção NFC-e\", aba \"OFF Line\" "
                              "(\"F5 | Transmitir\"), e cancele a venda na aba \"Transmitidos\": \"F2 | Cancelar\".");
    // The prefix test runs after the exact NFC-e matches, so it catches every NF-e situation with
    // one message.
    if (ASituacao.startsWith(u"NFE_"))
        return QStringLiteral("Para desfazê-la, cancele a NF-e na lista \"Nota Fiscal Eletrônica - NFe\", aba "
                              "\"Transmitida\": \"Cancelar | F4\".");
    if (ASituacao == u"ABERTA")
        return QStringLiteral("A venda ainda está aberta no caixa: se o caixa desistir dela, a entrada sai com ela.");
    // For any other situation, falls back to the description read from VENDAS_SITUACOES.
    if (!ADescricao.isEmpty())
        return QStringLiteral("A venda está como \"%1\".").arg(ADescricao);
    // With neither a known situation nor a description, RecusaEstorno adds no extra line.
    return {};
}

} // namespace

QString TBaixaContaReceber::RecusaEstorno(Connection& AConexao, int ACodigo)
{
    // The inner join on the view yields a row only for a title received with its sale. The LEFT
    // JOINs keep that row when the sale has no situation or description, and COALESCE turns those
    // gaps into ''.
    Query q(AConexao, QStringLiteral(
        "SELECT R.DOCUMENTO, R.IDVENDA, COALESCE(S.SITUACAO, ''), COALESCE(T.DESCRICAO, '')\n"
        "FROM VIEW_CTARECEBER_PAGO_COM_VENDA P\n"
        "JOIN FIN_CTARECEBER R ON R.CODIGO = P.CODIGO\n"
        "LEFT JOIN VIEW_VENDAS_SITUACAO S ON S.CODIGO = R.IDVENDA\n"
        "LEFT JOIN VENDAS_SITUACOES T ON T.SITUACAO = S.SITUACAO\n"
        "WHERE P.CODIGO = :CODIGO"));
    q.param(QStringLiteral("CODIGO")).setInteger(ACodigo);
    q.open();
    // No row means the title was not received with its sale, and the empty string lets the
    // reversal proceed.
    if (q.eof())
        return {};
    const QString documento = q.field(0).asString().trimmed();
    const int venda = q.field(1).asInteger();
    const QString onde = OndeDesfazer(q.field(2).asString().trimmed(), q.field(3).asString().trimmed());
    // %3 is either empty or "\r\n" followed by the hint, so the refusal always ends with the "Nada
    // foi estornado." line.
    return QStringLiteral("O documento %1 é a entrada da venda %2, recebida com a própria venda: o seu dinheiro está "
                          "no lançamento da venda no caixa, não numa baixa deste título, e só sai com a venda.%3\r\n"
                          "Nada foi estornado.")
        .arg(documento)
        .arg(venda)
        .arg(onde.isEmpty() ? QString() : QStringLiteral("\r\n") + onde);
}

QString TBaixaContaReceber::recusaEstorno(const TTitulo& ATitulo)
{
    // The hook the base class calls; it runs the same check on this object's connection.
    return RecusaEstorno(FConexao, ATitulo.CODIGO);
}

QString TBaixaContaReceber::colunasEdicao(const TTitulo& ATitulo, const TEdicaoBaixa& AEdicao) const
{
    // An edit field left unset counts as zero in the computation.
    const TValoresRecebimento v = Valores(ATitulo.VALOR, AEdicao.VALOR_PAGO.value_or(Currency(0)),
                                          AEdicao.DESCONTOVALOR.value_or(Currency(0)),
                                          AEdicao.DESPESAS_TOTAL.value_or(Currency(0)));
    // The leading comma lets the base append this to its SET list. Example: value 100.00 with
    // 85.00 received adds nothing, so the status is left as it was.
    return v.Recebido == v.Real ? QStringLiteral(", STATUS_RECEBIMENTO = 'RECEBIDO'") : QString();
}

void TBaixaContaReceber::executarProcedimento(const TOperacaoBaixa& AOperacao, const TTitulo& ATitulo,
                                              const QString& AAcao)
{
    Query q(FConexao, QStringLiteral(
        "EXECUTE PROCEDURE SPFIN_CTARECEBER_BAIXAR(:NEMPRESA, :NCODIGO, :NCLIENTE, :ACAO, :PAR_CAIXAID,\n"
        "  :CAIXA_BANCO, :TERMINAL, :NUSUARIO, :HISTORICO_BANCO)"));
    q.param(QStringLiteral("NEMPRESA")).setInteger(AOperacao.EMPRESA);
    q.param(QStringLiteral("NCODIGO")).setInteger(AOperacao.CODIGO);
    q.param(QStringLiteral("NCLIENTE")).setInteger(ATitulo.PESSOA);
    q.param(QStringLiteral("ACAO")).setString(AAcao);
    q.param(QStringLiteral("PAR_CAIXAID")).setInteger(AOperacao.PAR_CAIXAID);
    q.param(QStringLiteral("CAIXA_BANCO")).setInteger(AOperacao.CAIXA_BANCO);
    q.param(QStringLiteral("TERMINAL")).setString(AOperacao.TERMINAL);
    q.param(QStringLiteral("NUSUARIO")).setInteger(AOperacao.ID_USUARIO);
    q.param(QStringLiteral("HISTORICO_BANCO"))
        .setString(AAcao == u"BAIXAR" ? HistoricoBaixa(ATitulo.DOCUMENTO, AOperacao.NomeCliente)
                                      : HistoricoEstorno(ATitulo.DOCUMENTO, AOperacao.NomeCliente));
    q.execute();
}

Currency TBaixaContaReceber::saldoComplementar(const TTitulo& ATitulo, const TEdicaoBaixa& AEdicao) const
{
    // Same computation as colunasEdicao; only its balance is used here.
    return Valores(ATitulo.VALOR, AEdicao.VALOR_PAGO.value_or(Currency(0)),
                   AEdicao.DESCONTOVALOR.value_or(Currency(0)), AEdicao.DESPESAS_TOTAL.value_or(Currency(0)))
        .Saldo;
}

void TBaixaContaReceber::inserirComplementar(const TTitulo& ATitulo, const TEdicaoBaixa& AEdicao, Currency ASaldo)
{
    // Without a valid payment date, the due date is empty and is passed as a default TDateTime.
    const QDate vencimento = AEdicao.DATA_PAGTO.isValid() ? AEdicao.DATA_PAGTO.addDays(30) : QDate();
    TUtilitarios::pContasReceberBaixaParcial(ATitulo.PESSOA, ATitulo.VENDEDOR, TDateTime::fromDate(ATitulo.DATA),
                                             vencimento.isValid() ? TDateTime::fromDate(vencimento) : TDateTime(),
                                             ATitulo.NOTAFISCAL, ATitulo.DOCUMENTO, ASaldo, ATitulo.PLANO_CONTAS,
                                             ATitulo.FORMA_PAGTO, QString(), ATitulo.CODIGO, ATitulo.IDVENDA,
                                             ATitulo.ID_PLANO_CONTA);
}

void TBaixaContaReceber::excluirComplementar(const TTitulo& ATitulo)
{
    // Uses the same helper as the insertion, with a zero amount and no due date, and passes "D" in
    // the position where the insertion passes an empty string.
    TUtilitarios::pContasReceberBaixaParcial(ATitulo.PESSOA, ATitulo.VENDEDOR, TDateTime::fromDate(ATitulo.DATA),
                                             TDateTime(), QString(), ATitulo.DOCUMENTO, Currency(0), QString(), 0,
                                             QStringLiteral("D"), ATitulo.CODIGO, ATitulo.IDVENDA);
}
