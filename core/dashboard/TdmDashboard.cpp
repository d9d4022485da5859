#include "core/dashboard/TdmDashboard.h"

TdmDashboard* dmDashboard = nullptr;

namespace {

// Each statement is written whole, so that the schema check of the program's SQL prepares it.
// The sales are the sales in force (VIEW_VENDAS_VIGENTES: the one definition every figure
// reads) of the active company, by their issue date; a cash movement counts while it is in force
// and not reversed, as in the closing of the till. The best sellers are the items those sales
// still hold, summed per product first, led by the period's sales (their date index) so that
// the items of other months are never read. What customers owe is the receivables view's
// VALOR_SALDO, the one rule of an open title's amount that the statement and the customer
// register read too, of the titles of no sale or of a sale in force (VIEW_CTARECEBER_VIGENTES):
// a denied sale's instalments, left open while its refund waits for a register, are no debt.

// The purchases that count are the posted ones (VIEW_COMPRAS_LANCADAS), as the statements' charts
// and income statement count them.
const QString SqlCompra = QStringLiteral(
    "SELECT SUM(CO.TOTAL_NF) AS TTOTAL\n"
    "FROM VIEW_COMPRAS_LANCADAS CO\n"
    "WHERE CO.CODIGO > 0 AND CO.EMPRESA = :EMPRESA\n"
    "  AND CO.DATA >= :DATAINICIO AND CO.DATA <= :DATAFIM");

const QString SqlVenda = QStringLiteral(
    "SELECT SUM(TOTAL_NF) AS TTOTAL\n"
    "FROM VIEW_VENDAS_VIGENTES\n"
    "WHERE EMPRESA = :EMPRESA AND EMISSAO >= :DATAINICIO AND EMISSAO <= :DATAFIM");

} // namespace

TdmDashboard::TdmDashboard(Connection& AConexao)
    : QryCompraDash(AConexao, SqlCompra),
      QryCompraDash2(AConexao, SqlCompra),
      QryVendaDash(AConexao, SqlVenda),
      QryVendaDash2(AConexao, SqlVenda),
      QryItensCad(AConexao, QStringLiteral(
          "SELECT COUNT(*) AS TOTAL FROM CAD_PRODUTOS\n"
          "WHERE ATIVO = 'SIM' AND EMPRESA = :ID")),
      QryItensNegativo(AConexao, QStringLiteral(
          "SELECT COUNT(*) AS TOTAL FROM CAD_PRODUTOS\n"
          "WHERE ESTOQUESALDO < 0 AND EMPRESA = :ID")),
      QryCtaReceberHoje(AConexao, QStringLiteral(
          "SELECT SUM(VALOR_SALDO) AS TOTAL\n"
          "FROM VIEW_FIN_CTARECEBER\n"
          "WHERE QUITADO = 'NAO' AND EMPRESA = :EMPRESA\n"
          "  AND CODIGO IN (SELECT W.CODIGO FROM VIEW_CTARECEBER_VIGENTES W)\n"
          "  AND VENCIMENTO = :HOJE")),
      QryCtaReceberMesAtual(AConexao, QStringLiteral(
          "SELECT SUM(VALOR_SALDO) AS TOTAL\n"
          "FROM VIEW_FIN_CTARECEBER\n"
          "WHERE QUITADO = 'NAO' AND EMPRESA = :EMPRESA\n"
          "  AND CODIGO IN (SELECT W.CODIGO FROM VIEW_CTARECEBER_VIGENTES W)\n"
          "  AND VENCIMENTO >= :INICIOMES AND VENCIMENTO <= :FIMMES")),
      QryCtaReceberAtrasado(AConexao, QStringLiteral(
          "SELECT SUM(VALOR_SALDO) AS TOTAL\n"
          "FROM VIEW_FIN_CTARECEBER\n"
          "WHERE QUITADO = 'NAO' AND EMPRESA = :EMPRESA\n"
          "  AND CODIGO IN (SELECT W.CODIGO FROM VIEW_CTARECEBER_VIGENTES W)\n"
          "  AND VENCIMENTO < :HOJE")),
      QryCtaPagarHoje(AConexao, QStringLiteral(
          "SELECT SUM(VALOR_SALDO) AS TOTAL\n"
          "FROM FIN_CTAPAGAR\n"
          "WHERE QUITADO = 'NAO' AND EMPRESA = :EMPRESA\n"
          "  AND VENCIMENTO = :HOJE")),
      QryCtaPagarMesAtual(AConexao, QStringLiteral(
          "SELECT SUM(VALOR_SALDO) AS TOTAL\n"
          "FROM FIN_CTAPAGAR\n"
          "WHERE QUITADO = 'NAO' AND EMPRESA = :EMPRESA\n"
          "  AND VENCIMENTO >= :INICIOMES AND VENCIMENTO <= :FIMMES")),
      QryCtaPagarAtrasado(AConexao, QStringLiteral(
          "SELECT SUM(VALOR_SALDO) AS TOTAL\n"
          "FROM FIN_CTAPAGAR\n"
          "WHERE QUITADO = 'NAO' AND EMPRESA = :EMPRESA\n"
          "  AND VENCIMENTO < :HOJE")),
      QryVendaDashLineAtual(AConexao, QStringLiteral(
          "SELECT EXTRACT(DAY FROM EMISSAO) AS DATA, SUM(TOTAL_NF) AS VALOR\n"
          "FROM VIEW_VENDAS_VIGENTES\n"
          "WHERE EMPRESA = :EMPRESA AND EMISSAO >= :DATAINICIO AND EMISSAO <= :DATAFIM\n"
          "GROUP BY EMISSAO\n"
          "ORDER BY EMISSAO")),
      QryVendaDashLineAnterior(AConexao, QStringLiteral(
          "SELECT EXTRACT(DAY FROM EMISSAO) AS DATA2, SUM(TOTAL_NF) AS VALOR2\n"
          "FROM VIEW_VENDAS_VIGENTES\n"
          "WHERE EMPRESA = :EMPRESA AND EMISSAO >= :DATAINICIO AND EMISSAO <= :DATAFIM\n"
          "GROUP BY EMISSAO\n"
          "ORDER BY EMISSAO")),
      QryProdutosMaisVendidos(AConexao, QStringLiteral(
          "SELECT FIRST 10 P.CODIGO AS ID_PRODUTO, P.DESCRICAO AS NOME_PRODUTO, T.QTD_VENDIDO\n"
          "FROM (SELECT I.ID_PRODUTO, SUM(I.QUANTIDADE) AS QTD_VENDIDO\n"
          "      FROM VIEW_VENDAS_ITENS_VIGENTES I\n"
          "      WHERE I.EMPRESA = :EMPRESA AND I.EMISSAO >= :DATAINICIO AND I.EMISSAO <= :DATAFIM\n"
          "      GROUP BY I.ID_PRODUTO) T\n"
          "JOIN CAD_PRODUTOS P ON P.CODIGO = T.ID_PRODUTO\n"
          "ORDER BY 3 DESC, 1")),
      QryFormaPagamento(AConexao, QStringLiteral(
          "SELECT CASE M.ESPECIE\n"
          "    WHEN 'DINHEIRO' THEN 'Dinheiro'\n"
          "    WHEN 'C-CREDITO' THEN 'Cartão de Credito'\n"
          "    WHEN 'C-DEBITO' THEN 'Cartão de Debito'\n"
          "    WHEN 'PRAZO' THEN 'Prazo'\n"
          "    WHEN 'CHEQUE' THEN 'Cheque'\n"
          "    WHEN 'PIX' THEN 'PIX'\n"
          "    ELSE '' END AS MOVIMENTO,\n"
          "  SUM(M.VLR_CREDITO) AS ENTRADA\n"
          "FROM CAIXA_MOVIMENTO M\n"
          "JOIN CAIXA C ON C.ID = M.ID_CAIXA\n"
          "WHERE C.STATUS = 'ABERTO' AND C.EMPRESA = :EMPRESA AND M.EMPRESA = :EMPRESA\n"
          "  AND M.STATUS_MOVIMENTO = 'ATIVO' AND M.ESTORNADO = 'NAO'\n"
          "  AND M.DATA >= :DATAINICIO AND M.DATA <= :DATAFIM\n"
          // The sales' payments only: the drawer's opening change and the supplies are no sales.
          "  AND M.ID_VENDA IS NOT NULL\n"
          "GROUP BY M.ESPECIE\n"
          "ORDER BY 2 DESC, 1")),
      QrySaldoCaixaDash(AConexao, QStringLiteral(
          "SELECT 'TOTAL' AS MOVIMENTO, SUM(M.VLR_CREDITO) AS ENTRADA\n"
          "FROM CAIXA_MOVIMENTO M\n"
          "JOIN CAIXA C ON C.ID = M.ID_CAIXA\n"
          "WHERE C.STATUS = 'ABERTO' AND C.EMPRESA = :EMPRESA AND M.EMPRESA = :EMPRESA\n"
          "  AND M.STATUS_MOVIMENTO = 'ATIVO' AND M.ESTORNADO = 'NAO'")),
      QrySaldoCaixaDash2(AConexao, QStringLiteral(
          "SELECT 'TOTAL' AS MOVIMENTO, SUM(M.VLR_DEBITO) AS SAIDA\n"
          "FROM CAIXA_MOVIMENTO M\n"
          "JOIN CAIXA C ON C.ID = M.ID_CAIXA\n"
          "WHERE C.STATUS = 'ABERTO' AND C.EMPRESA = :EMPRESA AND M.EMPRESA = :EMPRESA\n"
          "  AND M.STATUS_MOVIMENTO = 'ATIVO' AND M.ESTORNADO = 'NAO'"))
{
    dmDashboard = this;
}

TdmDashboard::~TdmDashboard()
{
    if (dmDashboard == this)
        dmDashboard = nullptr;
}
