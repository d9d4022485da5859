/*
 * Runs the stock reports for one company. Each public report builds its SQL and passes it to
 * Executar together with two lambdas: one binds the statement's parameters and one lays out the
 * columns through MontarRelatorioEstoque. Executar reloads the shared query model, shows a message
 * when no row comes back, and otherwise lays out and previews the report, keeping it in FRLReport
 * for the PDF and spreadsheet exports. Optional filters left empty bind NULL, which every
 * statement reads as no filter. On a failure the message is shown first and the exception is
 * rethrown to the caller.
 */
#include "catalogue/relatorios/TRelatoriosEstoque.h"

#include <exception>

#include "catalogue/relatorios/LayoutRelatorioEstoque.h"
#include "platform/db/Connection.h"
#include "platform/money/Clock.h"
#include "platform/money/Errors.h"
#include "platform/money/Format.h"
#include "platform/money/TDateTime.h"
#include "platform/print/ReportLayout.h"
#include "platform/print/ReportOutput.h"
#include "platform/print/ReportPreviewer.h"
#include "platform/print/ReportSpreadsheet.h"
#include "platform/ui/MessagePresenter.h"

namespace {

using F = TFormatoColuna;

// The message is shown in an information box with an empty title and a single Ok button.
void Mensagem(const QString& ATexto)
{
    MessagePresenter::current().showStandardBox(StandardBox::Information, QString(), ATexto, StandardButtons::Ok);
}

// A PlatformError gives its own message; any other exception's what() is decoded as UTF-8.
QString TextoDoErro(const std::exception& AErro)
{
    if (const auto* p = dynamic_cast<const PlatformError*>(&AErro))
        return p->mensagem();
    return QString::fromUtf8(AErro.what());
}

QString Data(const QDate& AData)
{
    return FormatDateTime(u"dd/mm/yyyy", TDateTime::fromDate(AData));
}

// A text filter: empty binds NULL, which the statement reads as "no filter".
void FiltroTexto(Parameter& AParametro, const QString& AValor)
{
    // Only an empty string binds NULL: a value made only of spaces is bound as it stands and
    // filters on spaces.
    if (AValor.isEmpty())
        AParametro.setNull();
    else
        AParametro.setString(AValor);
}

// A code filter (group, subgroup, supplier, product, user): the column is an integer.
void FiltroCodigo(Parameter& AParametro, const QString& AValor, const QString& ANome)
{
    // The value is trimmed, so " 12 " binds 12. A value like "12a", or one too large for an int,
    // fails toInt and throws "Grupo inválido: 12a". The throw happens inside the binding lambda,
    // so Executar shows the message and rethrows.
    const QString texto = AValor.trimmed();
    if (texto.isEmpty()) {
        AParametro.setNull();
        return;
    }
    bool ok = false;
    const int codigo = texto.toInt(&ok);
    if (!ok)
        throw InvalidArgumentError(QStringLiteral("%1 inválido: %2").arg(ANome, texto));
    AParametro.setInteger(codigo);
}

void FiltroCodigo(Parameter& AParametro, int ACodigo)
{
    // Zero or a negative code binds NULL, so AProduto or AUsuario set to 0 means every product or
    // user.
    if (ACodigo > 0)
        AParametro.setInteger(ACodigo);
    else
        AParametro.setNull();
}

// Each optional filter has the form CAST(:X AS type) IS NULL OR column = :X; the cast gives the
// bare parameter a type for the IS NULL test. Quantities are cast to 3 decimals and money to 2,
// matching the masks. Rows come newest first, and ID orders movements that share a date and time.
const QString SqlMovimentacao = QStringLiteral(
    "SELECT M.ID, M.DATA_MOVIMENTO, M.HORA_MOVIMENTO, P.CODIGO AS COD_PRODUTO, P.REFERENCIA, P.DESCRICAO, "
    "M.TIPO_MOVIMENTO, M.SUBTIPO_MOVIMENTO, "
    "CAST(M.QUANTIDADE AS DECIMAL(15,3)) AS QUANTIDADE, "
    "CAST(M.SALDO_ANTERIOR AS DECIMAL(15,3)) AS SALDO_ANTERIOR, "
    "CAST(M.SALDO_ATUAL AS DECIMAL(15,3)) AS SALDO_ATUAL, "
    "CAST(M.VALOR_UNITARIO AS DECIMAL(15,2)) AS VALOR_UNITARIO, "
    "CAST(M.VALOR_TOTAL AS DECIMAL(15,2)) AS VALOR_TOTAL, "
    "M.DOCUMENTO, M.NUMERO_DOCUMENTO, M.OBSERVACAO, M.LOCAL_ESTOQUE, M.ORIGEM_MOVIMENTO, "
    "CASE M.TIPO_MOVIMENTO WHEN 'E' THEN 'ENTRADA' WHEN 'S' THEN 'SAIDA' WHEN 'A' THEN 'AJUSTE' "
    "WHEN 'T' THEN 'TRANSFERENCIA' END AS TIPO_DESCRICAO "
    "FROM MOV_ESTOQUE M JOIN CAD_PRODUTOS P ON P.CODIGO = M.PRODUTO_CODIGO "
    "WHERE M.EMPRESA = :EMPRESA AND M.DATA_MOVIMENTO BETWEEN :DATA_INI AND :DATA_FIM "
    "AND (CAST(:PRODUTO AS INTEGER) IS NULL OR M.PRODUTO_CODIGO = :PRODUTO) "
    "AND (CAST(:TIPO AS VARCHAR(60)) IS NULL OR M.TIPO_MOVIMENTO = :TIPO) "
    "AND (CAST(:SUBTIPO AS VARCHAR(60)) IS NULL OR M.SUBTIPO_MOVIMENTO = :SUBTIPO) "
    "AND (CAST(:USUARIO AS INTEGER) IS NULL OR M.USUARIO_ID = :USUARIO) "
    "AND (CAST(:LOCAL AS VARCHAR(255)) IS NULL OR M.LOCAL_ESTOQUE = :LOCAL) "
    "ORDER BY M.DATA_MOVIMENTO DESC, M.HORA_MOVIMENTO DESC, M.ID DESC");

// Unlike the movement query, the product is required and is not optional, type is the only
// optional filter, and LOTE is added.
const QString SqlHistorico = QStringLiteral(
    "SELECT M.ID, M.DATA_MOVIMENTO, M.HORA_MOVIMENTO, P.REFERENCIA, P.DESCRICAO, "
    "M.TIPO_MOVIMENTO, M.SUBTIPO_MOVIMENTO, "
    "CAST(M.QUANTIDADE AS DECIMAL(15,3)) AS QUANTIDADE, "
    "CAST(M.SALDO_ANTERIOR AS DECIMAL(15,3)) AS SALDO_ANTERIOR, "
    "CAST(M.SALDO_ATUAL AS DECIMAL(15,3)) AS SALDO_ATUAL, "
    "CAST(M.VALOR_UNITARIO AS DECIMAL(15,2)) AS VALOR_UNITARIO, "
    "CAST(M.VALOR_TOTAL AS DECIMAL(15,2)) AS VALOR_TOTAL, "
    "M.DOCUMENTO, M.NUMERO_DOCUMENTO, M.OBSERVACAO, M.LOCAL_ESTOQUE, M.ORIGEM_MOVIMENTO, M.LOTE, "
    "CASE M.TIPO_MOVIMENTO WHEN 'E' THEN 'ENTRADA' WHEN 'S' THEN 'SAIDA' WHEN 'A' THEN 'AJUSTE' "
    "WHEN 'T' THEN 'TRANSFERENCIA' END AS TIPO_DESCRICAO "
    "FROM MOV_ESTOQUE M JOIN CAD_PRODUTOS P ON P.CODIGO = M.PRODUTO_CODIGO "
    "WHERE M.PRODUTO_CODIGO = :PRODUTO AND M.EMPRESA = :EMPRESA "
    "AND M.DATA_MOVIMENTO BETWEEN :DATA_INI AND :DATA_FIM "
    "AND (CAST(:TIPO AS VARCHAR(60)) IS NULL OR M.TIPO_MOVIMENTO = :TIPO) "
    "ORDER BY M.DATA_MOVIMENTO DESC, M.HORA_MOVIMENTO DESC, M.ID DESC");

// The columns the movement and history reports print.
QList<TColunaRelatorio> ColunasMovimentacao()
{
    // The 200-wide Produto column is the widest text column, so it stretches and wraps.
    return {{QStringLiteral("DATA_MOVIMENTO"), QStringLiteral("Data"), 64, F::fcData},
            {QStringLiteral("DESCRICAO"), QStringLiteral("Produto"), 200, F::fcTexto},
            {QStringLiteral("TIPO_DESCRICAO"), QStringLiteral("Tipo"), 80, F::fcTexto},
            {QStringLiteral("SUBTIPO_MOVIMENTO"), QStringLiteral("SubTipo"), 76, F::fcTexto},
            {QStringLiteral("QUANTIDADE"), QStringLiteral("Quantidade"), 66, F::fcQuantidade},
            {QStringLiteral("SALDO_ANTERIOR"), QStringLiteral("Saldo Anterior"), 70, F::fcQuantidade},
            {QStringLiteral("SALDO_ATUAL"), QStringLiteral("Saldo Atual"), 66, F::fcQuantidade}};
}

// The columns of the below-minimum report, which the zero-stock report shares.
QList<TColunaRelatorio> ColunasEstoqueMinimo()
{
    // The zero-stock query returns the same aliases (ESTOQUE_ATUAL, QTD_COMPRAR, STATUS), so these
    // fields exist in both result sets.
    return {{QStringLiteral("CODIGO"), QStringLiteral("Código"), 50, F::fcCodigo},
            {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 250, F::fcTexto},
            {QStringLiteral("ESTOQUE_ATUAL"), QStringLiteral("Estoque"), 80, F::fcQuantidade},
            {QStringLiteral("ESTOQUE_MINIMO"), QStringLiteral("Mínimo"), 80, F::fcQuantidade},
            {QStringLiteral("QTD_COMPRAR"), QStringLiteral("Comprar"), 80, F::fcQuantidade},
            {QStringLiteral("STATUS"), QStringLiteral("Status"), 70, F::fcTexto}};
}

} // namespace

TRelatoriosEstoque::TRelatoriosEstoque(Connection& AConnection, int AEmpresa, TProgresso AProgresso)
    : FEmpresa(AEmpresa), FProgresso(std::move(AProgresso)), FQuery(AConnection)
{
}

void TRelatoriosEstoque::Progresso(int APosicao) const
{
    // A missing progress callback makes every progress step a no-op.
    if (FProgresso)
        FProgresso(APosicao);
}

void TRelatoriosEstoque::Executar(const QString& ASql, const QString& AMensagemVazio,
                                  const std::function<void(QueryModel&)>& AVincular,
                                  const std::function<ReportDefinition()>& AMontar)
{
    // Each report operation replaces the previous report, also when it finds nothing.
    FRLReport.reset();
    try {
        Progresso(10);
        // The previous statement is closed before its text is replaced. Parameters are bound only
        // after setQuery, because they belong to the new statement.
        FQuery.close();
        FQuery.setQuery(ASql);
        AVincular(FQuery);
        Progresso(30);
        FQuery.refresh();
        Progresso(60);
        // With no rows, the method shows the report's own empty message and returns with FRLReport
        // still empty, so a later export reports that nothing was generated.
        if (FQuery.rowCount() == 0) {
            Mensagem(AMensagemVazio);
            return;
        }
        // AMontar runs only after the row count check, so a layout may read row 0. The layout is
        // handed a pointer to FQuery, the same member the next report closes and reopens.
        FRLReport = LayoutReport(AMontar(), &FQuery);
        Progresso(80);
        ReportPreviewer::current().preview(*FRLReport);
        Progresso(100);
    } catch (const std::exception& e) {
        // A report half built before the failure is dropped, so the exports cannot reach it.
        FRLReport.reset();
        Mensagem(QStringLiteral("Erro ao gerar relatório: ") + TextoDoErro(e));
        throw;
    }
}

void TRelatoriosEstoque::RelatorioPosicaoEstoque(const QDate& AData, const QString& AGrupo, const QString& ASubGrupo,
                                                 const QString& AFornecedor, const QString& ALocal, int AAtivo,
                                                 const QString& AOrdenacao)
{
    // The balance at the end of the date. Today and later it is the current balance. For a past
    // day: every change of a product's stock is a movement that carries the balance before and
    // after it (the stock triggers keep ESTOQUESALDO equal to the newest one's), so it is the
    // balance after the last movement up to that day, else the balance before the first one after
    // it; a product that never moved has its current balance.
    const bool atual = AData >= Clock::today();
    // Example: a product moves on day 3 from 10 to 15 and on day 7 from 15 to 12. For day 5, the
    // first subquery takes day 3's SALDO_ATUAL, 15. For day 1, nothing is at or before it, so the
    // second subquery takes day 3's SALDO_ANTERIOR, 10. ID breaks ties between movements on the
    // same day.
    const QString saldoNaData =
        atual ? QStringLiteral("P.ESTOQUESALDO")
              : QStringLiteral(
                    "COALESCE((SELECT FIRST 1 M.SALDO_ATUAL FROM MOV_ESTOQUE M WHERE M.PRODUTO_CODIGO = P.CODIGO "
                    "AND M.DATA_MOVIMENTO <= :DATA ORDER BY M.DATA_MOVIMENTO DESC, M.ID DESC), "
                    "(SELECT FIRST 1 M.SALDO_ANTERIOR FROM MOV_ESTOQUE M WHERE M.PRODUTO_CODIGO = P.CODIGO "
                    "AND M.DATA_MOVIMENTO > :DATA ORDER BY M.DATA_MOVIMENTO, M.ID), P.ESTOQUESALDO)");
    // The inner select computes SALDO_DATA once, so the value and status columns use it.
    // ESTOQUE_ATUAL is therefore the balance at AData. With minimum 10: a balance of 0 gives
    // ZERADO, 8 gives CRITICO, 12 gives ATENCAO (up to 12, which is 10 × 1.2) and 13 gives NORMAL.
    QString sql = QStringLiteral(
        "SELECT P.CODIGO, P.REFERENCIA, P.DESCRICAO, P.UNIDADE, "
        "CAST(P.SALDO_DATA AS DECIMAL(15,3)) AS ESTOQUE_ATUAL, "
        "CAST(P.ESTOQUEMINIMO AS DECIMAL(15,3)) AS ESTOQUE_MINIMO, "
        "CAST(P.ESTOQUEMAXIMO AS DECIMAL(15,3)) AS ESTOQUE_MAXIMO, "
        "CAST(P.PRC_CUSTO AS DECIMAL(15,2)) AS CUSTO_UNITARIO, "
        "CAST(P.PRC_VENDA AS DECIMAL(15,2)) AS PRECO_VENDA, "
        "CAST(P.SALDO_DATA * P.PRC_CUSTO AS DECIMAL(15,2)) AS VALOR_ESTOQUE, "
        "P.LOCAL_ESTOQUE, P.DT_ULTIMA_COMPRA, P.DT_ULTIMA_VENDA, P.DT_ULT_MOVIMENTACAO, "
        "CASE WHEN P.SALDO_DATA <= 0 THEN 'ZERADO' WHEN P.SALDO_DATA <= P.ESTOQUEMINIMO THEN 'CRITICO' "
        "WHEN P.SALDO_DATA <= P.ESTOQUEMINIMO * 1.2 THEN 'ATENCAO' ELSE 'NORMAL' END AS STATUS_ESTOQUE "
        "FROM (SELECT P.CODIGO, P.REFERENCIA, P.DESCRICAO, P.UNIDADE, P.ESTOQUEMINIMO, P.ESTOQUEMAXIMO, "
        "P.PRC_CUSTO, P.PRC_VENDA, P.LOCAL_ESTOQUE, P.DT_ULTIMA_COMPRA, P.DT_ULTIMA_VENDA, P.DT_ULT_MOVIMENTACAO, "
        "%1 AS SALDO_DATA "
        "FROM CAD_PRODUTOS P WHERE P.EMPRESA = :EMPRESA AND P.CONTROLA_ESTOQUE = 'SIM' "
        "AND (CAST(:ATIVO AS VARCHAR(3)) IS NULL OR P.ATIVO = :ATIVO) "
        "AND (CAST(:GRUPO AS INTEGER) IS NULL OR P.GRUPO = :GRUPO) "
        "AND (CAST(:SUBGRUPO AS INTEGER) IS NULL OR P.SUBGRUPO = :SUBGRUPO) "
        "AND (CAST(:FORNECEDOR AS INTEGER) IS NULL OR P.FORNECEDOR = :FORNECEDOR) "
        "AND (CAST(:LOCAL AS VARCHAR(255)) IS NULL OR P.LOCAL_ESTOQUE = :LOCAL)) P")
                      .arg(saldoNaData);
    // The order comes from a fixed list; any other text leaves it to the database.
    if (AOrdenacao == u"DESCRICAO")
        sql += QStringLiteral(" ORDER BY P.DESCRICAO");
    else if (AOrdenacao == u"REFERENCIA")
        sql += QStringLiteral(" ORDER BY P.REFERENCIA");
    else if (AOrdenacao == u"ESTOQUE")
        sql += QStringLiteral(" ORDER BY P.SALDO_DATA DESC");
    Executar(
        sql, QStringLiteral("Nenhum registro encontrado para os filtros informados!"),
        [&](QueryModel& q) {
            q.param(QStringLiteral("EMPRESA")).setInteger(FEmpresa);
            if (!atual)
                q.param(QStringLiteral("DATA")).setDate(TDateTime::fromDate(AData));
            // AAtivo 0 means inactive only, 1 means active only, and any other value binds NULL,
            // which lists both.
            FiltroTexto(q.param(QStringLiteral("ATIVO")),
                        AAtivo == 0 ? QStringLiteral("NAO") : AAtivo == 1 ? QStringLiteral("SIM") : QString());
            FiltroCodigo(q.param(QStringLiteral("GRUPO")), AGrupo, QStringLiteral("Grupo"));
            FiltroCodigo(q.param(QStringLiteral("SUBGRUPO")), ASubGrupo, QStringLiteral("SubGrupo"));
            FiltroCodigo(q.param(QStringLiteral("FORNECEDOR")), AFornecedor, QStringLiteral("Fornecedor"));
            FiltroTexto(q.param(QStringLiteral("LOCAL")), ALocal);
        },
        [&] {
            return MontarRelatorioEstoque(
                QStringLiteral("Relatório - Posição de Estoque em ") + Data(AData),
                {{QStringLiteral("CODIGO"), QStringLiteral("Código"), 46, F::fcCodigo},
                 {QStringLiteral("REFERENCIA"), QStringLiteral("Referência"), 76, F::fcTexto},
                 {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 200, F::fcTexto},
                 {QStringLiteral("UNIDADE"), QStringLiteral("UN"), 30, F::fcTexto},
                 {QStringLiteral("ESTOQUE_ATUAL"), QStringLiteral("Estoque"), 70, F::fcQuantidade},
                 {QStringLiteral("ESTOQUE_MINIMO"), QStringLiteral("Mínimo"), 70, F::fcQuantidade},
                 {QStringLiteral("VALOR_ESTOQUE"), QStringLiteral("Valor Estoque"), 90, F::fcDinheiro},
                 {QStringLiteral("STATUS_ESTOQUE"), QStringLiteral("Status"), 60, F::fcTexto}},
                QStringLiteral("Total de Produtos: "));
        });
}

void TRelatoriosEstoque::RelatorioMovimentacaoEstoque(const QDate& ADataIni, const QDate& ADataFim, int AProduto,
                                                      const QString& ATipo, const QString& ASubTipo, int AUsuario,
                                                      const QString& ALocal)
{
    // BETWEEN includes both ends, so a one-day report passes the same date twice.
    Executar(
        SqlMovimentacao, QStringLiteral("Nenhuma movimentação encontrada para os filtros informados!"),
        [&](QueryModel& q) {
            q.param(QStringLiteral("EMPRESA")).setInteger(FEmpresa);
            q.param(QStringLiteral("DATA_INI")).setDate(TDateTime::fromDate(ADataIni));
            q.param(QStringLiteral("DATA_FIM")).setDate(TDateTime::fromDate(ADataFim));
            FiltroCodigo(q.param(QStringLiteral("PRODUTO")), AProduto);
            FiltroTexto(q.param(QStringLiteral("TIPO")), ATipo);
            FiltroTexto(q.param(QStringLiteral("SUBTIPO")), ASubTipo);
            FiltroCodigo(q.param(QStringLiteral("USUARIO")), AUsuario);
            FiltroTexto(q.param(QStringLiteral("LOCAL")), ALocal);
        },
        [&] {
            return MontarRelatorioEstoque(QStringLiteral("Movimentação de Estoque - %1 a %2").arg(Data(ADataIni), Data(ADataFim)),
                                          ColunasMovimentacao());
        });
}

void TRelatoriosEstoque::RelatorioEstoqueMinimo(const QString& AGrupo, const QString& ASubGrupo, bool AIncluirZerados,
                                                const QString& AOrdenacao)
{
    // With INCLUIR_ZERADOS set to SIM, every balance at or below the minimum is listed, zero and
    // negative included. With NAO, only balances strictly between 0 and the minimum are listed.
    // Example with minimum 10: a balance of 10 appears only with SIM, as ATENCAO; 0 appears only
    // with SIM, as ZERADO; 4 appears with both, as CRITICO.
    QString sql = QStringLiteral(
        "SELECT P.CODIGO, P.REFERENCIA, P.DESCRICAO, P.UNIDADE, "
        "CAST(P.ESTOQUESALDO AS DECIMAL(15,3)) AS ESTOQUE_ATUAL, "
        "CAST(P.ESTOQUEMINIMO AS DECIMAL(15,3)) AS ESTOQUE_MINIMO, "
        "CAST(P.ESTOQUEMINIMO - P.ESTOQUESALDO AS DECIMAL(15,3)) AS QTD_COMPRAR, "
        "CAST(P.PRC_CUSTO AS DECIMAL(15,2)) AS CUSTO_UNITARIO, "
        "CAST((P.ESTOQUEMINIMO - P.ESTOQUESALDO) * P.PRC_CUSTO AS DECIMAL(15,2)) AS VALOR_COMPRA, "
        "P.FORNECEDOR, P.DT_ULTIMA_COMPRA, "
        "CASE WHEN P.ESTOQUESALDO <= 0 THEN 'ZERADO' WHEN P.ESTOQUESALDO < P.ESTOQUEMINIMO THEN 'CRITICO' "
        "ELSE 'ATENCAO' END AS STATUS "
        "FROM CAD_PRODUTOS P WHERE P.EMPRESA = :EMPRESA AND P.CONTROLA_ESTOQUE = 'SIM' AND P.ATIVO = 'SIM' "
        "AND ((CAST(:INCLUIR_ZERADOS AS VARCHAR(3)) = 'SIM' AND P.ESTOQUESALDO <= P.ESTOQUEMINIMO) "
        "OR (CAST(:INCLUIR_ZERADOS AS VARCHAR(3)) = 'NAO' AND P.ESTOQUESALDO > 0 AND P.ESTOQUESALDO < P.ESTOQUEMINIMO)) "
        "AND (CAST(:GRUPO AS INTEGER) IS NULL OR P.GRUPO = :GRUPO) "
        "AND (CAST(:SUBGRUPO AS INTEGER) IS NULL OR P.SUBGRUPO = :SUBGRUPO)");
    // Column 12 is STATUS, so sorting by it groups ATENCAO, then CRITICO, then ZERADO, lowest
    // balance first within each. Any other order value sorts by balance ascending.
    if (AOrdenacao == u"STATUS")
        sql += QStringLiteral(" ORDER BY 12, P.ESTOQUESALDO");
    else if (AOrdenacao == u"DESCRICAO")
        sql += QStringLiteral(" ORDER BY P.DESCRICAO");
    else
        sql += QStringLiteral(" ORDER BY P.ESTOQUESALDO");
    Executar(
        sql, QStringLiteral("Nenhum produto abaixo do estoque mínimo!"),
        [&](QueryModel& q) {
            q.param(QStringLiteral("EMPRESA")).setInteger(FEmpresa);
            q.param(QStringLiteral("INCLUIR_ZERADOS")).setString(AIncluirZerados ? QStringLiteral("SIM") : QStringLiteral("NAO"));
            FiltroCodigo(q.param(QStringLiteral("GRUPO")), AGrupo, QStringLiteral("Grupo"));
            FiltroCodigo(q.param(QStringLiteral("SUBGRUPO")), ASubGrupo, QStringLiteral("SubGrupo"));
        },
        [] {
            return MontarRelatorioEstoque(QStringLiteral("Relatório - Produtos Abaixo do Estoque Mínimo"),
                                          ColunasEstoqueMinimo());
        });
}

void TRelatoriosEstoque::RelatorioInventario(const QString& AGrupo, const QString& ASubGrupo, const QString& ALocal,
                                             bool AComEstoque)
{
    // COM_ESTOQUE set to SIM keeps only balances above 0; NAO lists every active product whose
    // stock is controlled. ESTOQUE_FISICO and DIFERENCA come back as 0 but are not printed; the
    // two blank ruled columns stand in their place. Rows are sorted by location, then description.
    Executar(
        QStringLiteral("SELECT P.CODIGO, P.REFERENCIA, P.DESCRICAO, P.UNIDADE, "
                       "CAST(P.ESTOQUESALDO AS DECIMAL(15,3)) AS ESTOQUE_SISTEMA, "
                       "CAST(0 AS DECIMAL(15,3)) AS ESTOQUE_FISICO, CAST(0 AS DECIMAL(15,3)) AS DIFERENCA, "
                       "P.LOCAL_ESTOQUE, P.LOTE, P.DT_VALIDADE, P.DT_ULT_MOVIMENTACAO "
                       "FROM CAD_PRODUTOS P WHERE P.EMPRESA = :EMPRESA AND P.CONTROLA_ESTOQUE = 'SIM' "
                       "AND P.ATIVO = 'SIM' AND (CAST(:COM_ESTOQUE AS VARCHAR(3)) = 'NAO' OR P.ESTOQUESALDO > 0) "
                       "AND (CAST(:GRUPO AS INTEGER) IS NULL OR P.GRUPO = :GRUPO) "
                       "AND (CAST(:SUBGRUPO AS INTEGER) IS NULL OR P.SUBGRUPO = :SUBGRUPO) "
                       "AND (CAST(:LOCAL AS VARCHAR(255)) IS NULL OR P.LOCAL_ESTOQUE = :LOCAL) "
                       "ORDER BY P.LOCAL_ESTOQUE, P.DESCRICAO"),
        QStringLiteral("Nenhum produto encontrado para inventário!"),
        [&](QueryModel& q) {
            q.param(QStringLiteral("EMPRESA")).setInteger(FEmpresa);
            q.param(QStringLiteral("COM_ESTOQUE")).setString(AComEstoque ? QStringLiteral("SIM") : QStringLiteral("NAO"));
            FiltroCodigo(q.param(QStringLiteral("GRUPO")), AGrupo, QStringLiteral("Grupo"));
            FiltroCodigo(q.param(QStringLiteral("SUBGRUPO")), ASubGrupo, QStringLiteral("SubGrupo"));
            FiltroTexto(q.param(QStringLiteral("LOCAL")), ALocal);
        },
        [] {
            // The count is written by hand in the two ruled cells.
            return MontarRelatorioEstoque(
                QStringLiteral("Relatório - Inventário de Estoque"),
                {{QStringLiteral("CODIGO"), QStringLiteral("Código"), 44, F::fcCodigo},
                 {QStringLiteral("REFERENCIA"), QStringLiteral("Referência"), 64, F::fcTexto},
                 {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 150, F::fcTexto},
                 {QStringLiteral("UNIDADE"), QStringLiteral("UN"), 26, F::fcTexto},
                 {QStringLiteral("LOCAL_ESTOQUE"), QStringLiteral("Local"), 60, F::fcTexto},
                 {QStringLiteral("LOTE"), QStringLiteral("Lote"), 50, F::fcTexto},
                 {QStringLiteral("DT_VALIDADE"), QStringLiteral("Validade"), 58, F::fcData},
                 {QStringLiteral("ESTOQUE_SISTEMA"), QStringLiteral("Sistema"), 62, F::fcQuantidade},
                 {QString(), QStringLiteral("Físico"), 62, F::fcEmBranco},
                 {QString(), QStringLiteral("Diferença"), 62, F::fcEmBranco}});
        });
}

void TRelatoriosEstoque::RelatorioCurvaABC(const QDate& ADataIni, const QDate& ADataFim, const QString& AGrupo,
                                           const QString& ATipoAnalise)
{
    // Sales only: the items of the company's sales in force issued in the period
    // (VIEW_VENDAS_ITENS_VIGENTES, the rule every figure of the sales reads: the counter's, the
    // NF-e wizard's, an order's), as the dashboard's best sellers count them; a sale still open,
    // waiting for the authority, denied or cancelled sells nothing, nor does an item removed.
    // Products that tie on the criterion share their accumulated percentage: the running sum's
    // default frame takes in the row's peers. The class is decided on the unrounded value.
    Executar(
        QStringLiteral(
            "WITH MOVIMENTACAO AS ("
            "SELECT I.ID_PRODUTO AS PRODUTO_CODIGO, SUM(I.QUANTIDADE) AS TOTAL_QUANTIDADE, "
            "SUM(I.VLR_TOTAL) AS TOTAL_VALOR "
            "FROM VIEW_VENDAS_ITENS_VIGENTES I WHERE I.EMPRESA = :EMPRESA "
            "AND I.EMISSAO BETWEEN :DATA_INI AND :DATA_FIM "
            "GROUP BY I.ID_PRODUTO), "
            "ANALISE AS ("
            "SELECT P.CODIGO, P.REFERENCIA, P.DESCRICAO, "
            "COALESCE(MV.TOTAL_QUANTIDADE, 0) AS QTD_VENDIDA, COALESCE(MV.TOTAL_VALOR, 0) AS VALOR_VENDIDO, "
            "CASE WHEN CAST(:TIPO_ANALISE AS VARCHAR(20)) = 'VALOR' THEN COALESCE(MV.TOTAL_VALOR, 0) "
            "ELSE COALESCE(MV.TOTAL_QUANTIDADE, 0) END AS CRITERIO "
            "FROM CAD_PRODUTOS P LEFT JOIN MOVIMENTACAO MV ON MV.PRODUTO_CODIGO = P.CODIGO "
            "WHERE P.EMPRESA = :EMPRESA AND P.ATIVO = 'SIM' "
            "AND (CAST(:GRUPO AS INTEGER) IS NULL OR P.GRUPO = :GRUPO)), "
            "TOTAIS AS (SELECT SUM(CRITERIO) AS TOTAL_GERAL FROM ANALISE), "
            "PERCENTUAIS AS ("
            "SELECT A.CODIGO, A.REFERENCIA, A.DESCRICAO, A.QTD_VENDIDA, A.VALOR_VENDIDO, A.CRITERIO, "
            "A.CRITERIO * 100.0 / NULLIF(T.TOTAL_GERAL, 0) AS PERC_INDIVIDUAL, "
            "SUM(A.CRITERIO * 100.0 / NULLIF(T.TOTAL_GERAL, 0)) OVER (ORDER BY A.CRITERIO DESC) AS PERC_ACUMULADO "
            "FROM ANALISE A CROSS JOIN TOTAIS T WHERE A.CRITERIO > 0) "
            "SELECT CODIGO, REFERENCIA, DESCRICAO, "
            "CAST(QTD_VENDIDA AS DECIMAL(15,3)) AS QTD_VENDIDA, "
            "CAST(VALOR_VENDIDO AS DECIMAL(15,2)) AS VALOR_VENDIDO, "
            "CAST(PERC_INDIVIDUAL AS DECIMAL(15,2)) AS PERC_INDIVIDUAL, "
            "CAST(PERC_ACUMULADO AS DECIMAL(15,2)) AS PERC_ACUMULADO, "
            "CASE WHEN PERC_ACUMULADO <= 80 THEN 'A' WHEN PERC_ACUMULADO <= 95 THEN 'B' ELSE 'C' END AS CLASSIFICACAO "
            "FROM PERCENTUAIS ORDER BY CRITERIO DESC"),
        QStringLiteral("Nenhuma movimentação encontrada para análise de Curva ABC!"),
        [&](QueryModel& q) {
            q.param(QStringLiteral("EMPRESA")).setInteger(FEmpresa);
            q.param(QStringLiteral("DATA_INI")).setDate(TDateTime::fromDate(ADataIni));
            q.param(QStringLiteral("DATA_FIM")).setDate(TDateTime::fromDate(ADataFim));
            // The text is bound as given and also printed in the title, so its case has to match
            // VALOR exactly for a ranking by value.
            q.param(QStringLiteral("TIPO_ANALISE")).setString(ATipoAnalise);
            FiltroCodigo(q.param(QStringLiteral("GRUPO")), AGrupo, QStringLiteral("Grupo"));
        },
        [&] {
            return MontarRelatorioEstoque(
                QStringLiteral("Relatório - Curva ABC (%1) - %2 a %3").arg(ATipoAnalise, Data(ADataIni), Data(ADataFim)),
                {{QStringLiteral("DESCRICAO"), QStringLiteral("Produto"), 250, F::fcTexto},
                 {QStringLiteral("QTD_VENDIDA"), QStringLiteral("Qtd Vendida"), 90, F::fcQuantidade},
                 {QStringLiteral("VALOR_VENDIDO"), QStringLiteral("Valor Vendido"), 100, F::fcDinheiro},
                 {QStringLiteral("PERC_INDIVIDUAL"), QStringLiteral("%"), 60, F::fcPercentual},
                 {QStringLiteral("PERC_ACUMULADO"), QStringLiteral("% Acum."), 70, F::fcPercentual},
                 {QStringLiteral("CLASSIFICACAO"), QStringLiteral("Classe"), 50, F::fcTexto, true}});
        });
}

void TRelatoriosEstoque::RelatorioProdutosZerados(const QString& AGrupo, const QString& ASubGrupo,
                                                  bool AIncluirInativos, int ADiasSemMov)
{
    // "Today" is the program's clock, like every other date the program writes.
    Executar(
        QStringLiteral("SELECT P.CODIGO, P.REFERENCIA, P.DESCRICAO, P.UNIDADE, P.DT_ULTIMA_VENDA, P.DT_ULT_MOVIMENTACAO, "
                       "CAST(CAST(:HOJE AS DATE) - P.DT_ULT_MOVIMENTACAO AS INTEGER) AS DIAS_SEM_MOVIMENTO, "
                       "CAST(P.ESTOQUEMINIMO AS DECIMAL(15,3)) AS ESTOQUE_MINIMO, "
                       "CAST(P.PRC_CUSTO AS DECIMAL(15,2)) AS CUSTO_UNITARIO, "
                       "P.FORNECEDOR, P.ATIVO, 'ZERADO' AS STATUS, "
                       "CAST(P.ESTOQUESALDO AS DECIMAL(15,3)) AS ESTOQUE_ATUAL, "
                       "CAST(P.ESTOQUEMINIMO - P.ESTOQUESALDO AS DECIMAL(15,3)) AS QTD_COMPRAR "
                       "FROM CAD_PRODUTOS P WHERE P.EMPRESA = :EMPRESA AND P.CONTROLA_ESTOQUE = 'SIM' "
                       "AND P.ESTOQUESALDO = 0 "
                       "AND (CAST(:INCLUIR_INATIVOS AS VARCHAR(3)) = 'SIM' OR P.ATIVO = 'SIM') "
                       "AND (CAST(:GRUPO AS INTEGER) IS NULL OR P.GRUPO = :GRUPO) "
                       "AND (CAST(:SUBGRUPO AS INTEGER) IS NULL OR P.SUBGRUPO = :SUBGRUPO) "
                       "AND (CAST(:DIAS AS INTEGER) <= 0 OR CAST(:HOJE AS DATE) - P.DT_ULT_MOVIMENTACAO >= :DIAS) "
                       "ORDER BY 7 DESC, P.DESCRICAO"),
        QStringLiteral("Nenhum produto zerado encontrado!"),
        [&](QueryModel& q) {
            q.param(QStringLiteral("EMPRESA")).setInteger(FEmpresa);
            // HOJE is bound as a TDateTime and cast to DATE in the SQL, so the subtraction counts
            // whole days.
            q.param(QStringLiteral("HOJE")).setDate(TDateTime::fromDate(Clock::today()));
            q.param(QStringLiteral("INCLUIR_INATIVOS")).setString(AIncluirInativos ? QStringLiteral("SIM") : QStringLiteral("NAO"));
            q.param(QStringLiteral("DIAS")).setInteger(ADiasSemMov);
            FiltroCodigo(q.param(QStringLiteral("GRUPO")), AGrupo, QStringLiteral("Grupo"));
            FiltroCodigo(q.param(QStringLiteral("SUBGRUPO")), ASubGrupo, QStringLiteral("SubGrupo"));
        },
        [] {
            return MontarRelatorioEstoque(QStringLiteral("Relatório - Produtos com Estoque Zerado"), ColunasEstoqueMinimo());
        });
}

void TRelatoriosEstoque::RelatorioHistoricoProduto(int AProduto, const QDate& ADataIni, const QDate& ADataFim,
                                                   const QString& ATipoMov)
{
    // This check returns before Executar runs, so, unlike an empty result, it keeps the previous
    // report available to the exports.
    if (AProduto <= 0) {
        Mensagem(QStringLiteral("Informe o código do produto!"));
        return;
    }
    Executar(
        SqlHistorico, QStringLiteral("Nenhuma movimentação encontrada para este produto!"),
        [&](QueryModel& q) {
            q.param(QStringLiteral("EMPRESA")).setInteger(FEmpresa);
            q.param(QStringLiteral("PRODUTO")).setInteger(AProduto);
            q.param(QStringLiteral("DATA_INI")).setDate(TDateTime::fromDate(ADataIni));
            q.param(QStringLiteral("DATA_FIM")).setDate(TDateTime::fromDate(ADataFim));
            FiltroTexto(q.param(QStringLiteral("TIPO")), ATipoMov);
        },
        [this] {
            // The title reads DESCRICAO from row 0 of FQuery, which exists because Executar calls
            // this only after finding rows. Every row is for the same product.
            return MontarRelatorioEstoque(
                QStringLiteral("Histórico do Produto: ") + FQuery.field(0, QStringLiteral("DESCRICAO")).asString(),
                ColunasMovimentacao());
        });
}

void TRelatoriosEstoque::ExportarPDF(const QString& ANomeArquivo)
{
    Exportar(ANomeArquivo, true);
}

void TRelatoriosEstoque::ExportarExcel(const QString& ANomeArquivo)
{
    Exportar(ANomeArquivo, false);
}

void TRelatoriosEstoque::Exportar(const QString& ANomeArquivo, bool APdf)
{
    // An export before any successful report, after an empty result, or after a failed one only
    // shows this message.
    if (!FRLReport) {
        Mensagem(QStringLiteral("Nenhum relatório foi gerado ainda!"));
        return;
    }
    try {
        // The PDF and spreadsheet writers both receive the same laid-out report.
        if (APdf)
            ExportReportPdf(*FRLReport, ANomeArquivo);
        else
            ExportReportSpreadsheet(*FRLReport, ANomeArquivo);
        Mensagem((APdf ? QStringLiteral("PDF gerado com sucesso em: ") : QStringLiteral("Excel gerado com sucesso em: ")) +
                 ANomeArquivo);
    } catch (const std::exception& e) {
        // The failure is reported and rethrown, and FRLReport is kept, so the export can be tried
        // again with another file name.
        Mensagem((APdf ? QStringLiteral("Erro ao exportar PDF: ") : QStringLiteral("Erro ao exportar Excel: ")) +
                 TextoDoErro(e));
        throw;
    }
}
