#include "finance/caixa/TResumoFinanceiro.h"

#include "core/TUtilitarios.h"
#include "finance/caixa/TTotaisCaixa.h"
#include "platform/db/Query.h"
#include "platform/money/Format.h"

namespace {

// The register's sales in force and its cancelled sales, each as the one definition of the
// database has them (an NFC-e in contingency is a sale; a sale cancelled by any list is not).
const QString SqlVendas = QStringLiteral(
    "SELECT COUNT(V.CODIGO) AS QTDEVENDA, COALESCE(SUM(V.TOTAL_NF),0) AS VVALORTOTAL, "
    "COALESCE(SUM(V.VLR_DESCONTO),0) AS VVALORDESCONTO FROM VIEW_VENDAS_VIGENTES V WHERE V.ID_CAIXA = :IDCAIXA");
const QString SqlCanceladas = QStringLiteral(
    "SELECT COUNT(V.CODIGO) AS QTDEVENDA, COALESCE(SUM(V.TOTAL_NF),0) AS VVALORTOTAL, "
    "COALESCE(SUM(V.VLR_DESCONTO),0) AS VVALORDESCONTO FROM VIEW_VENDAS_CANCELADAS V WHERE V.ID_CAIXA = :IDCAIXA");
// The non-fiscal lines count the register's movements in force only, each movement on the line
// of what it is, so that their TOTAL is what those movements left in the drawer.
const QString SqlSangria = QStringLiteral(
    "SELECT COUNT(CAIXA_MOVIMENTO.ID_CAIXA) as QTSANG, "
    "COALESCE(SUM(CAIXA_MOVIMENTO.VLR_CREDITO-CAIXA_MOVIMENTO.VLR_DEBITO),0) as VSANGRIA FROM CAIXA_MOVIMENTO "
    "WHERE CAIXA_MOVIMENTO.ID_CAIXA=:ID_CAIXA AND CAIXA_MOVIMENTO.TIPO_MOVIMENTO = 'SANGRIA' AND ") +
    TConsultaTotaisCaixa::EmVigor();
// The counter writes supplies as 'SUPRIMENTO' and the opening float as 'ABERTURA'; both count
// with the older 'REFOCO' and 'SALDO INICIAL', or the day's supplies would vanish from the book.
const QString SqlReforco = QStringLiteral(
    "SELECT COUNT(CAIXA_MOVIMENTO.ID_CAIXA) as qtref, "
    "COALESCE(SUM(CAIXA_MOVIMENTO.VLR_CREDITO-CAIXA_MOVIMENTO.VLR_DEBITO),0) as vdinheiro FROM CAIXA_MOVIMENTO "
    "WHERE CAIXA_MOVIMENTO.ID_CAIXA=:ID_CAIXA AND CAIXA_MOVIMENTO.TIPO_MOVIMENTO IN "
    "('REFOCO', 'SUPRIMENTO', 'SALDO INICIAL', 'ABERTURA') AND ") +
    TConsultaTotaisCaixa::EmVigor();
// Receipts of titles in cash ('DUPLICATA-RE', linked to the title). A reversal of one
// ('ESTORNO' linked to a receivable) is a line of its own, in the register it paid out
// of: a receipt reversed in a later register counts as received in the first and reversed in the
// second, never as a negative receipt.
const QString SqlRecebimento = QStringLiteral(
    "SELECT COUNT(*) AS QTD_MOVIMENTO_CAIXA, "
    "COALESCE(SUM(CAIXA_MOVIMENTO.VLR_CREDITO-CAIXA_MOVIMENTO.VLR_DEBITO),0) AS VLR_CREDITO FROM CAIXA_MOVIMENTO "
    "WHERE CAIXA_MOVIMENTO.ESPECIE='DINHEIRO' AND CAIXA_MOVIMENTO.EFETIVADO='SIM' "
    "AND CAIXA_MOVIMENTO.TIPO_MOVIMENTO='DUPLICATA-RE' AND CAIXA_MOVIMENTO.ID_CAIXA=:ID_CAIXA AND ") +
    TConsultaTotaisCaixa::EmVigor();
const QString SqlEstornoRecebimento = QStringLiteral(
    "SELECT COUNT(*) AS QTD_MOVIMENTO_CAIXA, "
    "COALESCE(SUM(CAIXA_MOVIMENTO.VLR_CREDITO-CAIXA_MOVIMENTO.VLR_DEBITO),0) AS VLR_ESTORNO FROM CAIXA_MOVIMENTO "
    "WHERE CAIXA_MOVIMENTO.ESPECIE='DINHEIRO' AND CAIXA_MOVIMENTO.EFETIVADO='SIM' "
    "AND CAIXA_MOVIMENTO.TIPO_MOVIMENTO='ESTORNO' AND CAIXA_MOVIMENTO.ID_CTARECEBER IS NOT NULL "
    "AND CAIXA_MOVIMENTO.ID_CAIXA=:ID_CAIXA AND ") +
    TConsultaTotaisCaixa::EmVigor();

// Payables paid in cash out of the register ('PAGAMENTO', linked to the title) and their
// reversals ('ESTORNO' linked to a payable), each on a line of its own as the receipts are: the
// TOTAL is then what every non-fiscal movement left in the drawer.
const QString SqlPagamento = QStringLiteral(
    "SELECT COUNT(*) AS QTD_MOVIMENTO_CAIXA, "
    "COALESCE(SUM(CAIXA_MOVIMENTO.VLR_CREDITO-CAIXA_MOVIMENTO.VLR_DEBITO),0) AS VLR_PAGAMENTO FROM CAIXA_MOVIMENTO "
    "WHERE CAIXA_MOVIMENTO.ESPECIE='DINHEIRO' AND CAIXA_MOVIMENTO.EFETIVADO='SIM' "
    "AND CAIXA_MOVIMENTO.TIPO_MOVIMENTO='PAGAMENTO' AND CAIXA_MOVIMENTO.ID_CAIXA=:ID_CAIXA AND ") +
    TConsultaTotaisCaixa::EmVigor();
const QString SqlEstornoPagamento = QStringLiteral(
    "SELECT COUNT(*) AS QTD_MOVIMENTO_CAIXA, "
    "COALESCE(SUM(CAIXA_MOVIMENTO.VLR_CREDITO-CAIXA_MOVIMENTO.VLR_DEBITO),0) AS VLR_ESTORNO FROM CAIXA_MOVIMENTO "
    "WHERE CAIXA_MOVIMENTO.ESPECIE='DINHEIRO' AND CAIXA_MOVIMENTO.EFETIVADO='SIM' "
    "AND CAIXA_MOVIMENTO.TIPO_MOVIMENTO='ESTORNO' AND CAIXA_MOVIMENTO.ID_CTAPAGAR IS NOT NULL "
    "AND CAIXA_MOVIMENTO.ID_CAIXA=:ID_CAIXA AND ") +
    TConsultaTotaisCaixa::EmVigor();

// One row of counts and sums; the Query closes itself when it leaves scope.
void AbrirMovimentos(Connection& AConexao, const QString& ASql, int IdCaixa, const QString& AQuantidade,
                     const QString& AValor, int& Quantidade, Currency& Valor)
{
    Query q(AConexao, ASql);
    q.param(QStringLiteral("ID_CAIXA")).setInteger(IdCaixa);
    q.open();
    Quantidade = q.field(AQuantidade).asInteger();
    Valor = q.field(AValor).asCurrency();
}

} // namespace

void TResumoFinanceiro::Consultar(Connection& AConexao, int IdCaixa, TDadosResumoFinanceiro& D)
{
    {
        Query vendas(AConexao, SqlVendas);
        vendas.param(QStringLiteral("IDCAIXA")).setInteger(IdCaixa);
        vendas.open();
        D.VendaTotal = vendas.field(QStringLiteral("VVALORTOTAL")).asCurrency();
        D.VendaDesconto = vendas.field(QStringLiteral("VVALORDESCONTO")).asCurrency();
    }
    {
        Query canceladas(AConexao, SqlCanceladas);
        canceladas.param(QStringLiteral("IDCAIXA")).setInteger(IdCaixa);
        canceladas.open();
        D.VendaCancelada = canceladas.field(QStringLiteral("VVALORTOTAL")).asCurrency();
    }

    AbrirMovimentos(AConexao, SqlSangria, IdCaixa, QStringLiteral("QTSANG"), QStringLiteral("VSANGRIA"),
                    D.QtdeSangria, D.ValorSangria);
    AbrirMovimentos(AConexao, SqlReforco, IdCaixa, QStringLiteral("QTREF"), QStringLiteral("VDINHEIRO"),
                    D.QtdeReforco, D.ValorReforco);
    AbrirMovimentos(AConexao, SqlRecebimento, IdCaixa, QStringLiteral("QTD_MOVIMENTO_CAIXA"),
                    QStringLiteral("VLR_CREDITO"), D.QtdeRecebimento, D.ValorRecebimento);
    AbrirMovimentos(AConexao, SqlEstornoRecebimento, IdCaixa, QStringLiteral("QTD_MOVIMENTO_CAIXA"),
                    QStringLiteral("VLR_ESTORNO"), D.QtdeEstornoRecebimento, D.ValorEstornoRecebimento);
    AbrirMovimentos(AConexao, SqlPagamento, IdCaixa, QStringLiteral("QTD_MOVIMENTO_CAIXA"),
                    QStringLiteral("VLR_PAGAMENTO"), D.QtdePagamento, D.ValorPagamento);
    AbrirMovimentos(AConexao, SqlEstornoPagamento, IdCaixa, QStringLiteral("QTD_MOVIMENTO_CAIXA"),
                    QStringLiteral("VLR_ESTORNO"), D.QtdeEstornoPagamento, D.ValorEstornoPagamento);
}

void TResumoFinanceiro::Imprimir(const QStringList& Linhas)
{
    TUtilitarios::ImprimirDiversos(QStringLiteral(">> RESUMO FINANCEIRO <<"), Linhas.join(u'\n'));
}

QString TResumoFinanceiro::Valor(Currency Valor)
{
    return FormatFloat(u"###,##0.00", Valor);
}

QString TResumoFinanceiro::LinhaValor(const QString& Rotulo, Currency Quantia)
{
    return TUtilitarios::AlinhaEsquerda(Rotulo, 50) + u' ' + TUtilitarios::AlinhaDireita(Valor(Quantia), 10);
}

QString TResumoFinanceiro::LinhaContada(const QString& Rotulo, int Quantidade, Currency Quantia)
{
    return TUtilitarios::AlinhaEsquerda(Rotulo, 25)
         + TUtilitarios::AlinhaDireita(FormatFloat(u"0000", Currency(Quantidade)), 11)
         + QString(15, u' ') + TUtilitarios::AlinhaDireita(Valor(Quantia), 10);
}

QString TResumoFinanceiro::Secao(const QString& Titulo)
{
    const qsizetype livre = LarguraSecao - Titulo.size();
    if (livre <= 0)
        return Titulo;
    const qsizetype esquerda = livre / 2;
    return QString(esquerda, u'-') + Titulo + QString(livre - esquerda, u'-');
}

QString TResumoFinanceiro::Regua()
{
    return TUtilitarios::AlinhaDireita(QString(12, u'-'), Largura);
}

QStringList TResumoFinanceiro::MontarLinhas(const TDadosResumoFinanceiro& D, const QDateTime& Agora)
{
    const QString branco(1, u' ');
    QStringList l;
    l << QStringLiteral("RESUMO FINANCEIRO")
      << QStringLiteral("MOVIMENTO DO DIA: ") + FormatDateTime(u"c", Agora)
      << QString();

    l << Secao(QStringLiteral(" TOTALIZADORES "))
      << LinhaValor(QStringLiteral("=Venda Bruta"), D.VendaTotal + D.VendaCancelada + D.VendaDesconto)
      << LinhaValor(QStringLiteral("-Descontos"), D.VendaDesconto)
      << LinhaValor(QStringLiteral("-Cancelamentos"), D.VendaCancelada)
      << LinhaValor(QStringLiteral("=Venda Liquida"), D.VendaTotal)
      << branco;

    l << Secao(QStringLiteral(" REGISTRADORES NAO FISCAIS "))
      << LinhaContada(QStringLiteral("Reforço"), D.QtdeReforco, D.ValorReforco)
      << LinhaContada(QStringLiteral("Sangria"), D.QtdeSangria, D.ValorSangria)
      << LinhaContada(QStringLiteral("Recebimento"), D.QtdeRecebimento, D.ValorRecebimento)
      << LinhaContada(QStringLiteral("Estorno de Recebimento"), D.QtdeEstornoRecebimento, D.ValorEstornoRecebimento)
      << LinhaContada(QStringLiteral("Pagamento"), D.QtdePagamento, D.ValorPagamento)
      << LinhaContada(QStringLiteral("Estorno de Pagamento"), D.QtdeEstornoPagamento, D.ValorEstornoPagamento)
      << Regua()
      << TUtilitarios::AlinhaEsquerda(QStringLiteral("TOTAL"), 51)
             + TUtilitarios::AlinhaDireita(Valor(D.ValorReforco + D.ValorSangria + D.ValorRecebimento
                                                 + D.ValorEstornoRecebimento + D.ValorPagamento
                                                 + D.ValorEstornoPagamento),
                                           10)
      << branco;

    // The drawer's total adds the amounts themselves, never their printed text ("1.234,56").
    l << Secao(QStringLiteral(" REGISTRADORES DE PAGAMENTO "))
      << LinhaValor(QStringLiteral("Dinheiro"), D.Dinheiro)
      << LinhaValor(QStringLiteral("Cartão"), D.Cartao)
      << LinhaValor(QStringLiteral("Cheque"), D.Cheque)
      << Regua()
      << LinhaValor(QStringLiteral("TOTAL DA GAVETA"), D.Dinheiro + D.Cartao + D.Cheque);

    l << branco << branco << branco << QString(41, u'_') << QStringLiteral("Assinatura")
      << branco << branco << branco;
    return l;
}
