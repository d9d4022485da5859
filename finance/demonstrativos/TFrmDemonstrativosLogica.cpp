/*
 * Keeps the statements window's company and period, runs its SQL, and caches the results for the
 * window to read afterwards. The results are the sales cards, two twelve-month charts, and the
 * income statement with its per-account breakdown. AtualizarDemonstrativo is the one entry point:
 * it refuses a call while loading or with an invalid period. It then runs the chosen loader under
 * Passo, which turns any exception into a message box, while Carregamento raises and clears the
 * busy flag and reports it through AoCarregar. Each loader empties its cached results first and
 * stores new ones only after its queries succeed, so a failure leaves empty figures rather than a
 * mix. Printing and export build a report from the cached D.R.E lines.
 */
#include "finance/demonstrativos/TFrmDemonstrativosLogica.h"

#include <exception>

#include <QStandardItemModel>

#include "catalogue/relatorios/LayoutRelatorioEstoque.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/money/Clock.h"
#include "platform/money/FailureLog.h"
#include "platform/money/Format.h"
#include "platform/money/TDateTime.h"
#include "platform/print/ReportLayout.h"
#include "platform/print/ReportOutput.h"
#include "platform/print/ReportPreviewer.h"
#include "platform/print/ReportSpreadsheet.h"
#include "platform/ui/MessagePresenter.h"

namespace {

// A company row with a null EMPRESA gets ID 1. ID is the value the window stores in its combo.
const QString SqlFilial = QStringLiteral(
    "SELECT COALESCE(EMPRESA, 1) AS ID, EMPRESA, EMP_NOME, EMP_CIDADE FROM VIEW_EMPRESA ORDER BY EMPRESA");

// Every figure of the window adds the sales in force (VIEW_VENDAS_VIGENTES, the one definition
// of which sales count) of the chosen company, by their issue date. "Lucro Bruto" is the income
// statement's own: the running result of SP_DRE at its first total after the cost line (line 4
// of ESTRUTURA_DRE, "(=) LUCRO BRUTO"), so the card and the statement are one figure, whatever
// the statement counts on the lines above it (typed receivables of line 1, deductions, settled
// payables and freight on the cost line).
const QString SqlVendas = QStringLiteral(
    "SELECT COUNT(*) AS QTDCLIENTES, COALESCE(SUM(V.TOTAL_NF), 0) AS TOTAL_NF, "
    "COALESCE((SELECT FIRST 1 S.VALOR FROM SP_DRE(:DATAINICIO, :DATAFIM, :EMPRESA) S "
    "  JOIN ESTRUTURA_DRE D ON D.CODIGO = S.CODIGO "
    "  WHERE S.CODIGO > 4 AND UPPER(TRIM(COALESCE(D.OPERACAO, 'SOMA'))) = 'TOTALIZADOR' ORDER BY S.CODIGO), 0) "
    "  AS LUCRO_BRUTO, "
    "CAST(:DATAFIM AS DATE) - CAST(:DATAINICIO AS DATE) + 1 AS DIAS "
    "FROM VIEW_VENDAS_VIGENTES V WHERE V.EMPRESA = :EMPRESA AND V.EMISSAO BETWEEN :DATAINICIO AND :DATAFIM");

// The twelve months: the program's month and the eleven before it, each whole (:INICIO12 the
// first day of the first, :FIM12 the last day of the program's), as the window shows them.
const QString SqlVendasUltimos12Meses = QStringLiteral(
    "SELECT CASE MES WHEN 1 THEN 'JANEIRO' WHEN 2 THEN 'FEVEREIRO' WHEN 3 THEN 'MARÇO' WHEN 4 THEN 'ABRIL' "
    "WHEN 5 THEN 'MAIO' WHEN 6 THEN 'JUNHO' WHEN 7 THEN 'JULHO' WHEN 8 THEN 'AGOSTO' WHEN 9 THEN 'SETEMBRO' "
    "WHEN 10 THEN 'OUTUBRO' WHEN 11 THEN 'NOVEMBRO' ELSE 'DEZEMBRO' END || '/' || ANO AS MES_ANO, "
    "MES, ANO, SUM(TOTAL_NF) AS TOTAL FROM ("
    "SELECT EXTRACT(MONTH FROM D.EMISSAO) AS MES, EXTRACT(YEAR FROM D.EMISSAO) AS ANO, D.TOTAL_NF FROM ("
    // Day by day first, in the order of the (company, date) index: the month's sort then has a
    // row per day, not one per sale.
    "SELECT V.EMISSAO, SUM(V.TOTAL_NF) AS TOTAL_NF FROM VIEW_VENDAS_VIGENTES V "
    "WHERE V.EMPRESA = :EMPRESA AND V.EMISSAO BETWEEN :INICIO12 AND :FIM12 GROUP BY V.EMISSAO) D) "
    "GROUP BY ANO, MES ORDER BY ANO, MES");

// Purchases count once posted (their stock and payables written), by their invoice date: those of
// VIEW_COMPRAS_LANCADAS, which the income statement reads too.
const QString SqlComprasVendas = QStringLiteral(
    "SELECT CASE MES WHEN 1 THEN 'JANEIRO' WHEN 2 THEN 'FEVEREIRO' WHEN 3 THEN 'MARÇO' WHEN 4 THEN 'ABRIL' "
    "WHEN 5 THEN 'MAIO' WHEN 6 THEN 'JUNHO' WHEN 7 THEN 'JULHO' WHEN 8 THEN 'AGOSTO' WHEN 9 THEN 'SETEMBRO' "
    "WHEN 10 THEN 'OUTUBRO' WHEN 11 THEN 'NOVEMBRO' ELSE 'DEZEMBRO' END || '/' || ANO AS MES_ANO, "
    "MES, ANO, SUM(VENDA) AS TOTAL_VENDAS, SUM(COMPRA) AS TOTAL_COMPRAS FROM ("
    "SELECT EXTRACT(MONTH FROM V.EMISSAO) AS MES, EXTRACT(YEAR FROM V.EMISSAO) AS ANO, "
    "COALESCE(V.TOTAL_NF, 0) AS VENDA, CAST(0 AS NUMERIC(18,4)) AS COMPRA FROM VIEW_VENDAS_VIGENTES V "
    "WHERE V.EMPRESA = :EMPRESA AND V.EMISSAO BETWEEN :INICIO12 AND :FIM12 "
    "UNION ALL "
    "SELECT EXTRACT(MONTH FROM C.DATA), EXTRACT(YEAR FROM C.DATA), CAST(0 AS NUMERIC(18,4)), "
    "COALESCE(C.TOTAL_NF, 0) FROM VIEW_COMPRAS_LANCADAS C WHERE C.EMPRESA = :EMPRESA "
    "AND C.DATA BETWEEN :INICIO12 AND :FIM12) "
    "GROUP BY ANO, MES ORDER BY ANO, MES");

// The income statement of the chosen company (see SP_DRE for what each line counts).
const QString SqlDRE = QStringLiteral("SELECT CODIGO, DESCRICAO, VALOR FROM SP_DRE(:DATAINICIO, :DATAFIM, :EMPRESA)");

// The same money as SP_DRE (VIEW_DRE_LANCAMENTOS, where the statement's rule lives), summed per
// chart entry of the chosen company instead of per line. An entry of a 'SUBTRAI' line shows its
// money negative, as the line does, so the entries of a line add up to it: every entry with
// money is shown, whatever the sign of its rows. Only the entries of a line the statement counts
// (active, no total): an entry given an inactive or a total line is on no line, in the red amount
// of SqlSemLinha, never listed under a line that does not hold it.
const QString SqlDRE02 = QStringLiteral(
    "SELECT P.ID_DRE AS ID, P.NOME, "
    "IIF(UPPER(TRIM(COALESCE(D.OPERACAO, 'SOMA'))) = 'SUBTRAI', -1, 1) * S.VALOR AS VALOR FROM ("
    "SELECT M.CONTA, SUM(M.VALOR) AS VALOR FROM VIEW_DRE_LANCAMENTOS M "
    "WHERE M.EMPRESA = :EMPRESA AND M.DATA BETWEEN :DATAINICIO AND :DATAFIM GROUP BY M.CONTA) S "
    "JOIN PLANO_CONTAS_DETALHES P ON P.CODIGO = S.CONTA "
    "JOIN ESTRUTURA_DRE D ON D.CODIGO = P.ID_DRE "
    "WHERE S.VALOR <> 0 AND COALESCE(D.ATIVO, 'SIM') = 'SIM' "
    "AND UPPER(TRIM(COALESCE(D.OPERACAO, 'SOMA'))) <> 'TOTALIZADOR' "
    "ORDER BY P.ID_DRE, P.CODIGO");

// The statement's money of the chosen company that no active line counts (see VIEW_DRE_LANCAMENTOS):
// no entry, or an entry with no line.
const QString SqlSemLinha = QStringLiteral(
    "SELECT COALESCE(SUM(M.VALOR), 0) FROM VIEW_DRE_LANCAMENTOS M "
    "WHERE M.EMPRESA = :EMPRESA AND M.DATA BETWEEN :DATAINICIO AND :DATAFIM "
    "AND NOT EXISTS (SELECT 1 FROM PLANO_CONTAS_DETALHES P JOIN ESTRUTURA_DRE D ON D.CODIGO = P.ID_DRE "
    "  WHERE P.CODIGO = M.CONTA AND COALESCE(D.ATIVO, 'SIM') = 'SIM' "
    "  AND UPPER(TRIM(COALESCE(D.OPERACAO, 'SOMA'))) <> 'TOTALIZADOR')");
// No period filter: the count covers every title of the company without an account, whatever dates
// are on screen.
const QString SqlTitulosSemConta =
    QStringLiteral("SELECT COUNT(*) FROM VIEW_TITULOS_SEM_CONTA WHERE EMPRESA = :EMPRESA");

// Binds only the two period parameters. Each caller binds :EMPRESA itself.
void LigarPeriodo(Query& AQuery, const QDate& AInicio, const QDate& AFim)
{
    AQuery.param(QStringLiteral("DATAINICIO")).setDate(TDateTime::fromDate(AInicio));
    AQuery.param(QStringLiteral("DATAFIM")).setDate(TDateTime::fromDate(AFim));
}

// Opens the query itself. The key and text columns are passed in because SP_DRE returns
// CODIGO/DESCRICAO while SqlDRE02 returns ID/NOME; VALOR is common to both. No rows gives an empty
// list.
QList<TLinhaDRE> LerLinhas(Query& AQuery, const QString& ACodigo, const QString& ADescricao)
{
    QList<TLinhaDRE> linhas;
    for (AQuery.open(); !AQuery.eof(); AQuery.next())
        linhas.append({AQuery.field(ACodigo).asInteger(), AQuery.field(ADescricao).asString(),
                       AQuery.field(QStringLiteral("VALOR")).asCurrency()});
    return linhas;
}

// Ends the loading state on every road out of a refresh.
class Carregamento
{
public:
    // The flag is set before the callback, so the window's callback already sees the load as
    // running.
    Carregamento(bool& AEstado, const std::function<void(bool)>& AAviso) : FEstado(AEstado), FAviso(AAviso)
    {
        FEstado = true;
        if (FAviso)
            FAviso(true);
    }
    ~Carregamento()
    {
        // The flag is cleared before the callback, so the callback sees the load as ended. An
        // exception from the callback is logged and swallowed, because one escaping a destructor
        // during unwinding would end the program.
        FEstado = false;
        if (!FAviso)
            return;
        try {
            FAviso(false);
        } catch (...) {
            FailureLog::reportCurrent(QStringLiteral("Demonstrativos: fim do carregamento"));
        }
    }
    // Copying is deleted so the flag is cleared by one object only.
    Carregamento(const Carregamento&) = delete;
    Carregamento& operator=(const Carregamento&) = delete;

private:
    bool& FEstado;
    // Held by reference: this is the logic's AoCarregar member, which outlives the Carregamento
    // local made inside AtualizarDemonstrativo.
    const std::function<void(bool)>& FAviso;
};

} // namespace

TFrmDemonstrativosLogica::TFrmDemonstrativosLogica(Connection& AConnection) : FConnection(AConnection)
{
    FDadosVendas.Clear();
    // The names match the window's views g1 and g2. Tipo decides whether MostrarGraficos draws
    // lines or bars.
    FFaturamento.Nome = QStringLiteral("g1");
    FFaturamento.Tipo = TDadosGrafico::TTipo::Linha;
    FFaturamento.Titulo = QStringLiteral("Faturamento dos Últimos 12 Meses");
    FCompraVenda.Nome = QStringLiteral("g2");
    FCompraVenda.Tipo = TDadosGrafico::TTipo::Barras;
    FCompraVenda.Titulo = QStringLiteral("Compra e Venda dos Últimos 12 Meses");
}

void TFrmDemonstrativosLogica::DefinirPadroes(int AEmpresaAtiva)
{
    const QDate hoje = Clock::today();
    // The period runs from the first of the current month to today. On the first of a month it is
    // a single day, which ValidarPeriodo accepts.
    DataInicio = QDate(hoje.year(), hoje.month(), 1);
    DataFim = hoje;
    Empresa = AEmpresaAtiva > 0 ? AEmpresaAtiva : 1;
}

QList<TFilial> TFrmDemonstrativosLogica::Filiais() const
{
    return ListarFiliais(FConnection);
}

QList<TFilial> TFrmDemonstrativosLogica::ListarFiliais(Connection& AConnection, bool ACidadeSeInformada)
{
    QList<TFilial> filiais;
    Query q(AConnection, SqlFilial);
    for (q.open(); !q.eof(); q.next()) {
        // The number is EMPRESA as text cut to its first three characters.
        const QString numero = q.field(QStringLiteral("EMPRESA")).asString().left(3);
        const QString cidade = q.field(QStringLiteral("EMP_CIDADE")).asString().trimmed();
        QString dados = QStringLiteral("(%1) %2").arg(numero, q.field(QStringLiteral("EMP_NOME")).asString().trimmed());
        // With ACidadeSeInformada false the city is always appended, giving "(12) LOJA ()" for an
        // empty one. With true it is appended only when not empty, e.g. "(12) LOJA (X)".
        if (!ACidadeSeInformada || !cidade.isEmpty())
            dados += QStringLiteral(" (%1)").arg(cidade);
        filiais.append({q.field(QStringLiteral("ID")).asInteger(), dados});
    }
    return filiais;
}

bool TFrmDemonstrativosLogica::ValidarPeriodo() const
{
    // Both dates must be set, and an end equal to the start is allowed.
    return DataInicio.isValid() && DataFim.isValid() && DataFim >= DataInicio;
}

Currency TFrmDemonstrativosLogica::Media(Currency ATotal, int ADivisor)
{
    // A zero or negative divisor (no sales, no days) gives zero instead of a division.
    if (ADivisor <= 0)
        return Currency();
    // ATotal times 1 divided by ADivisor, rounded to two decimals by that function's rounding: 100
    // over 3 gives 33.33.
    return Currency::multiplicarDividirABNT(ATotal, Currency(1), Currency(ADivisor), 2);
}

QString TFrmDemonstrativosLogica::ExplicacaoDRE()
{
    return QStringLiteral("Uma linha por linha do DRE, só da empresa escolhida: vendas concluídas (canceladas fora), "
                          "compras lançadas pelo total da nota (o custo das mercadorias, como no \"Lucro Bruto\" da "
                          "análise), títulos a receber e a pagar quitados pelo valor pago (os que nasceram de uma venda "
                          "ou compra não contam de novo); juros, multas e descontos de qualquer título nas contas da "
                          "empresa para eles; a tarifa que a administradora do cartão reteve na conta da empresa "
                          "para ela. Deduções aparecem negativas; as linhas de total mostram o resultado "
                          "acumulado até elas.");
}

QString TFrmDemonstrativosLogica::ExplicacaoContas()
{
    return QStringLiteral("Os mesmos valores por conta do plano de contas (ID é a linha do DRE da conta): as contas de "
                          "uma linha somam o valor dessa linha acima. Linhas de total não têm contas.");
}

// Static, so the window reports its own failures in the same box. It uses an Information box, and
// the text carries the step name in parentheses.
void TFrmDemonstrativosLogica::TratarErroDemonstrativo(const QString& APasso, const QString& ATexto)
{
    MessagePresenter::current().showStandardBox(
        StandardBox::Information, QString(),
        QStringLiteral("Erro nos demonstrativos (%1): %2").arg(APasso, ATexto), StandardButtons::Ok);
}

void TFrmDemonstrativosLogica::Consultou(const QString& AConsulta) const
{
    // An optional hook told the name of each query after it runs. Nothing happens when it is
    // unset.
    if (AposConsulta)
        AposConsulta(AConsulta);
}

// Never rethrows, so the code after a failed step goes on. The loaders nest their own Passo inside
// this one; the inner call catches first, so the outer one reports only failures outside it.
// Unknown exceptions are logged before the generic "erro desconhecido" message.
void TFrmDemonstrativosLogica::Passo(const QString& APasso, const std::function<void()>& AStep)
{
    try {
        AStep();
    } catch (const std::exception& e) {
        TratarErroDemonstrativo(APasso, QString::fromUtf8(e.what()));
    } catch (...) {
        FailureLog::reportCurrent(QStringLiteral("Demonstrativos: ") + APasso);
        TratarErroDemonstrativo(APasso, QStringLiteral("erro desconhecido"));
    }
}

bool TFrmDemonstrativosLogica::AtualizarDemonstrativo(TTipoDemonstrativo ATipo, const QString& AOrigem)
{
    if (FIsLoading)
        return false;
    // The invalid-period case shows a message; the busy case above returns silently.
    if (!ValidarPeriodo()) {
        MessagePresenter::current().showStandardBox(StandardBox::Information, QString(),
                                                    QStringLiteral("Período inválido. Verifique as datas informadas."),
                                                    StandardButtons::Ok);
        return false;
    }
    Passo(AOrigem, [&] {
        // Inside the step, so the flag is cleared and AoCarregar(false) sent on every exit,
        // including an exception on its way to Passo's catch.
        Carregamento carregando(FIsLoading, AoCarregar);
        switch (ATipo) {
        case TTipoDemonstrativo::tdAnaliseVendas:
            GerarGraficos();
            AtualizarCards();
            break;
        case TTipoDemonstrativo::tdDRE:
            AtualizaGridDRE();
            break;
        // Nothing to load; only the busy state is toggled.
        case TTipoDemonstrativo::tdHistorico:
            break;
        }
    });
    // True means a load was attempted, even if a query inside it failed and was reported.
    return true;
}

bool TFrmDemonstrativosLogica::ConfigurarPeriodo(const QDate& AInicio, const QDate& AFim, int AEmpresa)
{
    // Stored without checks. Invalid dates end at the period message of AtualizarDemonstrativo.
    DataInicio = AInicio;
    DataFim = AFim;
    Empresa = AEmpresa;
    return AtualizarDemonstrativo(TTipoDemonstrativo::tdAnaliseVendas, QStringLiteral("ConfigurarPeriodo"));
}

void TFrmDemonstrativosLogica::AtualizarCards()
{
    // Cleared before the query, so a failed query leaves all cards at zero.
    FCards = TCardsVendas{};
    Passo(QStringLiteral("AtualizarCards"), [&] {
        Query q(FConnection, SqlVendas);
        q.param(QStringLiteral("EMPRESA")).setInteger(Empresa);
        LigarPeriodo(q, DataInicio, DataFim);
        q.open();
        Consultou(QStringLiteral("QryVendas"));
        TCardsVendas c;
        c.QTDCLIENTES = q.field(QStringLiteral("QTDCLIENTES")).asInteger();
        c.TOTAL_NF = q.field(QStringLiteral("TOTAL_NF")).asCurrency();
        c.LUCRO_BRUTO = q.field(QStringLiteral("LUCRO_BRUTO")).asCurrency();
        c.DIAS = q.field(QStringLiteral("DIAS")).asInteger();
        // The ticket divides the total by QTDCLIENTES, which is the query's COUNT(*) of sales
        // rows. For example, 1000.00 over 8 sales gives 125.00.
        c.TICKET_MEDIO = Media(c.TOTAL_NF, c.QTDCLIENTES);
        // DIAS is end minus start plus one, so the 1st through the 10th is 10 days, and 1000.00
        // gives 100.00 a day.
        c.MEDIA_DIARIA = Media(c.TOTAL_NF, c.DIAS);
        FCards = c;
        // The sales query carries no TOTAL_VENDAS or QTD_VENDAS: the analysis record stays as
        // cleared unless a query gives them.
        if (q.hasField(QStringLiteral("TOTAL_VENDAS")))
            FDadosVendas.TotalVendas = q.field(QStringLiteral("TOTAL_VENDAS")).asCurrency();
        if (q.hasField(QStringLiteral("QTD_VENDAS")))
            FDadosVendas.QuantidadeVendas = q.field(QStringLiteral("QTD_VENDAS")).asInteger();
        // With no quantity the previous ticket is left as it was.
        if (FDadosVendas.QuantidadeVendas > 0)
            FDadosVendas.TicketMedio = Media(FDadosVendas.TotalVendas, FDadosVendas.QuantidadeVendas);
    });
}

void TFrmDemonstrativosLogica::GerarGraficos()
{
    FFaturamento.Rotulos.clear();
    // Faturamento has one series; CompraVenda has series 0 for Vendas and series 1 for Compras,
    // the indexes the loops below fill.
    FFaturamento.Series = {{QStringLiteral("Faturamento"), QColor(82, 115, 233), {}}};
    FCompraVenda.Rotulos.clear();
    FCompraVenda.Series = {{QStringLiteral("Vendas"), QColor(75, 192, 92), {}},
                           {QStringLiteral("Compras"), QColor(255, 99, 132), {}}};
    Passo(QStringLiteral("Ultimos12Meses"), [&] {
        // The loop fills copies, and the members are replaced only after both queries succeed;
        // after a failure they keep the empty series set above.
        TDadosGrafico faturamento = FFaturamento;
        const QDate hoje = Clock::today();
        // The twelve months come from Clock::today, not from DataInicio/DataFim, so the charts
        // follow only the chosen company. For a day in month M, the range runs from the first day
        // of M-11 to the day before the first of M+1, the last day of M whatever its length.
        const auto ligar = [this, &hoje](Query& AQuery) {
            AQuery.param(QStringLiteral("EMPRESA")).setInteger(Empresa);
            // Twelve whole months: from the first day of the month eleven months back to the last
            // day of this one.
            const QDate inicio = QDate(hoje.year(), hoje.month(), 1).addMonths(-11);
            const QDate fim = QDate(hoje.year(), hoje.month(), 1).addMonths(1).addDays(-1);
            AQuery.param(QStringLiteral("INICIO12")).setDate(TDateTime::fromDate(inicio));
            AQuery.param(QStringLiteral("FIM12")).setDate(TDateTime::fromDate(fim));
        };
        Query q(FConnection, SqlVendasUltimos12Meses);
        ligar(q);
        // A month with no sales has no row, so the chart can show fewer than twelve labels. Each
        // label and its value are appended together, so their indexes stay aligned.
        for (q.open(); !q.eof(); q.next()) {
            faturamento.Rotulos.append(q.field(QStringLiteral("MES_ANO")).asString());
            faturamento.Series[0].Valores.append(q.field(QStringLiteral("TOTAL")).asCurrency());
        }
        Consultou(QStringLiteral("QryVendasUtimos12Meses"));
        TDadosGrafico compraVenda = FCompraVenda;
        Query cv(FConnection, SqlComprasVendas);
        ligar(cv);
        // The union puts a month in the result when it has sales or purchases, with zero on the
        // side that has none.
        for (cv.open(); !cv.eof(); cv.next()) {
            compraVenda.Rotulos.append(cv.field(QStringLiteral("MES_ANO")).asString());
            compraVenda.Series[0].Valores.append(cv.field(QStringLiteral("TOTAL_VENDAS")).asCurrency());
            compraVenda.Series[1].Valores.append(cv.field(QStringLiteral("TOTAL_COMPRAS")).asCurrency());
        }
        Consultou(QStringLiteral("QryComprasVendas"));
        FFaturamento = faturamento;
        FCompraVenda = compraVenda;
    });
}

QString TFrmDemonstrativosLogica::TextoSemLinha() const
{
    // Empty when there is nothing to warn about, which hides the window's red label.
    if (FSemLinha == Currency(0) && FTitulosSemConta == 0)
        return {};
    QString texto;
    if (FSemLinha != Currency(0))
        texto = QStringLiteral("R$ %1 pagos ou recebidos no período não estão em nenhuma linha do DRE: títulos sem conta "
                               "analítica, contas sem linha do DRE ou contas da empresa para juros, multas, descontos e "
                               "tarifa de cartão não informadas (Configurações da empresa, \"Plano de Contas Padrão\"). ")
                    .arg(FormatFloat(u"#,##0.00", FSemLinha));
    if (FTitulosSemConta > 0)
        texto += QStringLiteral("%1 título(s) sem conta analítica: F9 | Títulos sem Conta.").arg(FTitulosSemConta);
    // With both parts present the sentences are joined. When there is only unplaced money,
    // trimming drops its trailing space. For example, 250.00 unplaced and 3 titles yields both
    // sentences.
    return texto.trimmed();
}

void TFrmDemonstrativosLogica::AtualizaGridDRE()
{
    FLinhasDRE.clear();
    FLinhasContas.clear();
    FSemLinha = Currency(0);
    FTitulosSemConta = 0;
    // Dropping the built report makes the next print or export rebuild it from the new lines.
    FRelatorio.reset();
    Passo(QStringLiteral("AtualizaGridDRE"), [&] {
        Query sp(FConnection, SqlDRE);
        LigarPeriodo(sp, DataInicio, DataFim);
        sp.param(QStringLiteral("EMPRESA")).setInteger(Empresa);
        QList<TLinhaDRE> linhas = LerLinhas(sp, QStringLiteral("CODIGO"), QStringLiteral("DESCRICAO"));
        Consultou(QStringLiteral("SP_DRE"));
        Query contas(FConnection, SqlDRE02);
        LigarPeriodo(contas, DataInicio, DataFim);
        contas.param(QStringLiteral("EMPRESA")).setInteger(Empresa);
        QList<TLinhaDRE> linhasContas = LerLinhas(contas, QStringLiteral("ID"), QStringLiteral("NOME"));
        Consultou(QStringLiteral("QryDRE02"));
        Query semLinha(FConnection, SqlSemLinha);
        LigarPeriodo(semLinha, DataInicio, DataFim);
        semLinha.param(QStringLiteral("EMPRESA")).setInteger(Empresa);
        semLinha.open();
        const Currency valorSemLinha = semLinha.field(0).asCurrency();
        Query semConta(FConnection, SqlTitulosSemConta);
        semConta.param(QStringLiteral("EMPRESA")).setInteger(Empresa);
        semConta.open();
        // The results are stored only after all four queries succeed; a failure leaves the empty
        // values set above.
        FLinhasDRE = linhas;
        FLinhasContas = linhasContas;
        FSemLinha = valorSemLinha;
        FTitulosSemConta = semConta.field(0).asInteger();
        // The dates are recorded with the lines, so the report title names the period of the lines
        // loaded, even if the fields on screen change afterwards.
        FInicioDRE = DataInicio;
        FFimDRE = DataFim;
    });
}

ReportDocument TFrmDemonstrativosLogica::MontarRelatorioDRE() const
{
    // One flat model for both sections; the QUADRO column tells the statement lines ("Resultado")
    // from the account lines ("Plano de Contas") that follow them.
    QStandardItemModel modelo(0, 4);
    modelo.setHorizontalHeaderLabels({QStringLiteral("QUADRO"), QStringLiteral("CODIGO"), QStringLiteral("DESCRICAO"),
                                      QStringLiteral("VALOR")});
    const auto incluir = [&modelo](const QString& AQuadro, const QList<TLinhaDRE>& ALinhas) {
        for (const TLinhaDRE& l : ALinhas) {
            QList<QStandardItem*> itens;
            // Each cell holds the raw value in EditRole, and the money as a Currency through
            // fromValue, not display text.
            for (const QVariant& v : {QVariant(AQuadro), QVariant(l.Codigo), QVariant(l.Descricao), QVariant::fromValue(l.Valor)}) {
                auto* item = new QStandardItem;
                item->setData(v, Qt::EditRole);
                itens.append(item);
            }
            modelo.appendRow(itens);
        }
    };
    incluir(QStringLiteral("Resultado"), FLinhasDRE);
    incluir(QStringLiteral("Plano de Contas"), FLinhasContas);
    const QString titulo = QStringLiteral("Demonstrativo do Resultado - %1 a %2")
                               .arg(FInicioDRE.toString(QStringLiteral("dd/MM/yyyy")),
                                    FFimDRE.toString(QStringLiteral("dd/MM/yyyy")));
    // The column order and names match the model's headers; widths 90, 50, 300 and 110 are given
    // per column.
    return LayoutReport(MontarRelatorioEstoque(titulo, {{QStringLiteral("QUADRO"), QStringLiteral("Quadro"), 90, TFormatoColuna::fcTexto},
                                                        {QStringLiteral("CODIGO"), QStringLiteral("Código"), 50, TFormatoColuna::fcCodigo},
                                                        {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 300, TFormatoColuna::fcTexto},
                                                        {QStringLiteral("VALOR"), QStringLiteral("Valor"), 110, TFormatoColuna::fcDinheiro}}),
                        &modelo);
}

bool TFrmDemonstrativosLogica::ImprimirDRE(bool APodeImprimir)
{
    if (!APodeImprimir) {
        MessagePresenter::current().showStandardBox(StandardBox::Information, QString(),
                                                    QStringLiteral("Você não tem permissão para imprimir."),
                                                    StandardButtons::Ok);
        return false;
    }
    // The report is rebuilt on every print and kept, so a later export reuses it.
    FRelatorio = MontarRelatorioDRE();
    ReportPreviewer::current().preview(*FRelatorio);
    return true;
}

void TFrmDemonstrativosLogica::ExportarDRE(const QString& AArquivo, bool APdf, bool APodeImprimir)
{
    if (!APodeImprimir) {
        ImprimirDRE(false);
        return;
    }
    // Only built here when no print or earlier export has built one since the last D.R.E load.
    if (!FRelatorio)
        FRelatorio = MontarRelatorioDRE();
    // APdf chooses a PDF; otherwise a spreadsheet is written.
    if (APdf)
        ExportReportPdf(*FRelatorio, AArquivo);
    else
        ExportReportSpreadsheet(*FRelatorio, AArquivo);
}
