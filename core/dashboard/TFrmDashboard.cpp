/*
 * Builds a scrolling dashboard of six cards, a block of four financial boxes and four charts, and
 * fills them from the queries of the dashboard data module. The constructor only builds the
 * widgets and shows the values they start with; FormCreate sets the period texts and calls
 * AtualizarGrafico. Each refresh first loads: the Carregar methods open queries and copy their
 * results into the plain structs FCards, FGraficos and FDadosFinanceiros. It then shows:
 * MostrarCards, MontarFinanceiro and MostrarGraficos only read those structs. Errors are caught at
 * several levels and shown as a message box instead of being passed on, so a failed load still
 * leaves a window that draws.
 */
#include "core/dashboard/TFrmDashboard.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QFrame>
#include <QGridLayout>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QLineSeries>
#include <QPieSeries>
#include <QPen>
#include <QPieSlice>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QValueAxis>

#include "core/TClassificacaoErro.h"
#include "core/TSessaoEmpresa.h"
#include "core/dashboard/TdmDashboard.h"
#include "platform/db/DbError.h"
#include "platform/money/Clock.h"
#include "platform/money/FailureLog.h"
#include "platform/money/Format.h"
#include "platform/money/TDateTime.h"
#include "platform/ui/Aparencia.h"
#include "platform/ui/MessagePresenter.h"

namespace {

// The format PreencherPeriodos writes the period texts in and DataDoTexto parses them back with;
// changing only one of the two makes every load throw.
const QString FormatoData = QStringLiteral("dd/MM/yyyy");
const QColor CorAtual(82, 115, 233);
const QColor CorAnterior(54, 194, 207);

// Throws instead of returning an invalid date, so an empty or malformed period text stops the load
// with a readable message; a day that does not exist, such as 31/02, also fails QDate's parse.
QDate DataDoTexto(const QString& ATexto)
{
    const QDate data = QDate::fromString(ATexto, FormatoData);
    if (!data.isValid())
        throw PlatformError(QStringLiteral("'%1' não é uma data válida").arg(ATexto));
    return data;
}

// Closes first so the new parameters take effect on reopen. The query must declare EMPRESA,
// DATAINICIO and DATAFIM, and both dates are parsed from the dd/MM/yyyy texts.
void LigarPeriodo(Query& AQuery, int AEmpresa, const QString& AInicio, const QString& AFim)
{
    AQuery.close();
    AQuery.param(QStringLiteral("EMPRESA")).setInteger(AEmpresa);
    AQuery.param(QStringLiteral("DATAINICIO")).setDate(TDateTime::fromDate(DataDoTexto(AInicio)));
    AQuery.param(QStringLiteral("DATAFIM")).setDate(TDateTime::fromDate(DataDoTexto(AFim)));
    AQuery.open();
}

// The value of a one-row aggregate; 0 for a closed query or a null total.
Currency Total(const Query& AQuery, const QString& ACampo)
{
    // Reads the current row only, which right after open is the first, so the aggregate must come
    // back on its first row.
    return AQuery.isOpen() ? AQuery.field(ACampo).asCurrency() : Currency();
}

// Reads from the current row to the end. The date column is read as an integer and plotted on the
// line chart's 1 to 31 axis, so it must hold the day of the month.
std::vector<TDadosGraficos::Dia> LerDias(Query& AQuery, const QString& AData, const QString& AValor)
{
    std::vector<TDadosGraficos::Dia> dias;
    for (; !AQuery.eof(); AQuery.next())
        dias.push_back({AQuery.field(AData).asInteger(), AQuery.field(AValor).asCurrency()});
    return dias;
}

QFont FontePixels(int APixels, bool ANegrito = false)
{
    QFont fonte = FonteSegoeUI();
    fonte.setPixelSize(APixels);
    fonte.setBold(ANegrito);
    return fonte;
}

// Parented to APai, so Qt deletes it with its parent; the object name also prefixes the names of
// the box's other labels.
QLabel* Rotulo(QWidget* APai, const QString& ANome, const QString& ATexto, int APixels, bool ANegrito = false)
{
    auto* rotulo = new QLabel(ATexto, APai);
    rotulo->setObjectName(ANome);
    rotulo->setFont(FontePixels(APixels, ANegrito));
    return rotulo;
}

// A white box with rounded corners, or one in the primary or secondary colour with white text.
QFrame* Caixa(QWidget* APai, const QString& ANome, const QString& AFundo)
{
    auto* caixa = new QFrame(APai);
    caixa->setObjectName(ANome);
    // The #name selector keeps the style to this frame and its own labels, not to frames nested
    // inside. Grey text is chosen only when AFundo is exactly the text "white"; any other colour
    // gets white text.
    caixa->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-radius: 8px; border: 1px solid #e4e4ea; }"
                                        "QFrame#%1 QLabel { color: %3; background: transparent; border: none; }")
                             .arg(ANome, AFundo, AFundo == u"white" ? QStringLiteral("#585858") : QStringLiteral("white")));
    return caixa;
}

// Animation is off so every refresh draws its final values at once.
QChart* NovoGrafico(const QString& ATitulo, const QColor& ACorTitulo = QColor(0x58, 0x58, 0x58))
{
    auto* grafico = new QChart;
    grafico->setTitle(ATitulo);
    grafico->setTitleFont(FontePixels(16, true));
    grafico->setTitleBrush(ACorTitulo);
    grafico->setMargins(QMargins(10, 10, 10, 10));
    grafico->setAnimationOptions(QChart::NoAnimation);
    return grafico;
}

} // namespace

// Only the widgets are built here; no query runs until FormCreate.
TFrmDashboard::TFrmDashboard(QWidget* AOwner) : TfrmUniversal(AOwner)
{
    setObjectName(QStringLiteral("FrmDashboard"));
    setWindowTitle(QStringLiteral("Dashboard"));
    CriarInterface();
}

// PreencherPeriodos must run before AtualizarGrafico: LigarPeriodo parses the period texts, and
// empty ones would throw in DataDoTexto.
void TFrmDashboard::FormCreate()
{
    TfrmUniversal::FormCreate();
    try {
        FDadosFinanceiros = {};
        PreencherPeriodos();
        AtualizarGrafico();
    } catch (const std::exception& e) {
        ExibirErro(QStringLiteral("FormCreate"), e);
    }
}

// Initialises as a dashboard only when the form kind differs, so repeated calls do not initialise
// it again.
void TFrmDashboard::AposConfigurar()
{
    // The dashboard is a window of its own kind.
    if (TipoFormulario() != TTipoFormulario::tfDashboard)
        Inicializar(TTipoFormulario::tfDashboard, QString());
}

// ---- Data ----

int TFrmDashboard::Empresa() const
{
    // Without a session the queries are bound to company 0.
    return SessaoEmpresa ? SessaoEmpresa->DadosEmpresa().EMPRESA : 0;
}

// The period always starts on day 1. The end is one day before the next month's start, so months
// of 28, 29, 30 or 31 days need no table. The previous period runs from day 1 of the month before
// to the day before this month's start.
void TFrmDashboard::PreencherPeriodos()
{
    const QDate hoje = Clock::today();
    const QDate inicio(hoje.year(), hoje.month(), 1);
    const QDate fim = inicio.addMonths(1).addDays(-1);
    const QDate inicioAnterior = inicio.addMonths(-1);
    const QDate fimAnterior = inicio.addDays(-1);
    // Purchases read maskInicio/maskFim and MaskInicio2/MaskFim2, while sales read the 3 and 4
    // texts. They hold the same periods but stay separate fields.
    maskInicio = MaskInicio3 = inicio.toString(FormatoData);
    maskFim = MaskFim3 = fim.toString(FormatoData);
    MaskInicio2 = MaskInicio4 = inicioAnterior.toString(FormatoData);
    MaskFim2 = MaskFim4 = fimAnterior.toString(FormatoData);
}

void TFrmDashboard::AtualizarGrafico()
{
    // Counted before the try, so a refresh that fails is counted too.
    ++FAtualizacoes;
    try {
        // GeraDados catches its own errors, so the show steps below still run after a failed load
        // and display whatever the structs hold: the previous refresh's values or those they
        // started with.
        GeraDados();
        MostrarCards();
        MontarFinanceiro();
        MostrarGraficos();
    } catch (const std::exception& e) {
        ExibirErro(QStringLiteral("AtualizarGrafico"), e);
    }
}

void TFrmDashboard::GeraDados()
{
    try {
        CarregarCards();
        CarregarDadosGraficos();
        CarregarFinanceiro();
    } catch (const std::exception& e) {
        ExibirErro(QStringLiteral("GeraDados"), e);
    }
}

// Throws up to GeraDados, so a failure here also skips the chart and financial loads of the same
// refresh.
void TFrmDashboard::CarregarCards()
{
    if (!dmDashboard)
        throw PlatformError(QStringLiteral("Módulo de dados do dashboard não criado."));
    TdmDashboard& dm = *dmDashboard;
    const int empresa = Empresa();
    // Each pair is this month then the month before, bound to the company and the parsed period
    // texts.
    LigarPeriodo(dm.QryCompraDash, empresa, maskInicio, maskFim);
    FCards.CompraAtual = Total(dm.QryCompraDash, QStringLiteral("TTOTAL"));
    LigarPeriodo(dm.QryCompraDash2, empresa, MaskInicio2, MaskFim2);
    FCards.CompraAnterior = Total(dm.QryCompraDash2, QStringLiteral("TTOTAL"));
    LigarPeriodo(dm.QryVendaDash, empresa, MaskInicio3, MaskFim3);
    FCards.VendaAtual = Total(dm.QryVendaDash, QStringLiteral("TTOTAL"));
    LigarPeriodo(dm.QryVendaDash2, empresa, MaskInicio4, MaskFim4);
    FCards.VendaAnterior = Total(dm.QryVendaDash2, QStringLiteral("TTOTAL"));
    // These two count queries take the company as parameter "ID" and no period.
    for (Query* q : {&dm.QryItensCad, &dm.QryItensNegativo}) {
        q->close();
        q->param(QStringLiteral("ID")).setInteger(empresa);
        q->open();
    }
    // Read with no open check, unlike Total: the two queries were just opened above.
    FCards.ItensCadastrados = dm.QryItensCad.field(QStringLiteral("TOTAL")).asInteger();
    FCards.ItensNegativos = dm.QryItensNegativo.field(QStringLiteral("TOTAL")).asInteger();
}

void TFrmDashboard::CarregarDadosGraficos()
{
    // Has its own try, so a failure in the charts' data still lets GeraDados go on to
    // CarregarFinanceiro.
    try {
        if (!dmDashboard)
            throw PlatformError(QStringLiteral("Módulo de dados do dashboard não criado."));
        TdmDashboard& dm = *dmDashboard;
        const int empresa = Empresa();
        LigarPeriodo(dm.QryVendaDashLineAtual, empresa, MaskInicio3, MaskFim3);
        FGraficos.VendasMesAtual = LerDias(dm.QryVendaDashLineAtual, QStringLiteral("DATA"), QStringLiteral("VALOR"));
        LigarPeriodo(dm.QryVendaDashLineAnterior, empresa, MaskInicio4, MaskFim4);
        FGraficos.VendasMesAnterior =
            LerDias(dm.QryVendaDashLineAnterior, QStringLiteral("DATA2"), QStringLiteral("VALOR2"));

        // The best sellers and the payment kinds cover this month's period.
        LigarPeriodo(dm.QryProdutosMaisVendidos, empresa, maskInicio, maskFim);
        // Cleared before refilling so a refresh does not add to the previous list; the daily
        // vectors above are replaced whole instead.
        FGraficos.ProdutosMaisVendidos.clear();
        // Rows are kept in query order; MostrarGraficos walks them backwards.
        for (Query& q = dm.QryProdutosMaisVendidos; !q.eof(); q.next())
            FGraficos.ProdutosMaisVendidos.push_back({q.field(QStringLiteral("ID_PRODUTO")).asInteger(),
                                                      q.field(QStringLiteral("NOME_PRODUTO")).asString(),
                                                      q.field(QStringLiteral("QTD_VENDIDO")).asCurrency()});
        LigarPeriodo(dm.QryFormaPagamento, empresa, maskInicio, maskFim);
        FGraficos.FormasPagamento.clear();
        for (Query& q = dm.QryFormaPagamento; !q.eof(); q.next())
            FGraficos.FormasPagamento.push_back(
                {q.field(QStringLiteral("MOVIMENTO")).asString(), q.field(QStringLiteral("ENTRADA")).asCurrency()});

        // The till queries take only the company and no period, so they cover whatever the
        // statements select, not this month.
        for (Query* q : {&dm.QrySaldoCaixaDash, &dm.QrySaldoCaixaDash2}) {
            q->close();
            q->param(QStringLiteral("EMPRESA")).setInteger(empresa);
            q->open();
        }
        // The movement texts come from the first row and label the half-circle slices.
        FGraficos.MovimentoEntrada = dm.QrySaldoCaixaDash.field(QStringLiteral("MOVIMENTO")).asString();
        FGraficos.EntradaCaixa = Total(dm.QrySaldoCaixaDash, QStringLiteral("ENTRADA"));
        FGraficos.MovimentoSaida = dm.QrySaldoCaixaDash2.field(QStringLiteral("MOVIMENTO")).asString();
        FGraficos.SaidaCaixa = Total(dm.QrySaldoCaixaDash2, QStringLiteral("SAIDA"));
    } catch (const std::exception& e) {
        ExibirErro(QStringLiteral("CarregarDadosGraficos"), e);
    }
}

void TFrmDashboard::CarregarFinanceiro()
{
    if (!dmDashboard)
        throw PlatformError(QStringLiteral("Módulo de dados do dashboard não criado."));
    TdmDashboard& dm = *dmDashboard;
    // Today is read at every load; only the periods of the cards and charts stay fixed.
    const QDate hoje = Clock::today();
    // These month bounds come from today at every load, independent of the period texts set at
    // creation.
    const QDate inicioMes(hoje.year(), hoje.month(), 1);
    const QDate fimMes = inicioMes.addMonths(1).addDays(-1);
    // Binds HOJE, INICIOMES and FIMMES only where the query declares them, so each of the six
    // statements can use any subset. EMPRESA is set on every one.
    const auto abrir = [&](Query& q) {
        q.close();
        q.param(QStringLiteral("EMPRESA")).setInteger(Empresa());
        for (const QString& nome : q.paramNames()) {
            if (nome == u"HOJE")
                q.param(nome).setDate(TDateTime::fromDate(hoje));
            else if (nome == u"INICIOMES")
                q.param(nome).setDate(TDateTime::fromDate(inicioMes));
            else if (nome == u"FIMMES")
                q.param(nome).setDate(TDateTime::fromDate(fimMes));
        }
        q.open();
    };
    for (Query* q : {&dm.QryCtaReceberHoje, &dm.QryCtaReceberMesAtual, &dm.QryCtaReceberAtrasado, &dm.QryCtaPagarHoje,
                     &dm.QryCtaPagarMesAtual, &dm.QryCtaPagarAtrasado})
        abrir(*q);
    AtualizarValores();
}

void TFrmDashboard::AtualizarValores()
{
    // Reset first, so a missing module leaves zeros instead of the previous refresh's values.
    FDadosFinanceiros = {};
    if (!dmDashboard)
        return;
    const TdmDashboard& dm = *dmDashboard;
    const QString total = QStringLiteral("TOTAL");
    FDadosFinanceiros.ReceberHoje = Total(dm.QryCtaReceberHoje, total);
    FDadosFinanceiros.PagarHoje = Total(dm.QryCtaPagarHoje, total);
    FDadosFinanceiros.RestanteReceber = Total(dm.QryCtaReceberMesAtual, total);
    FDadosFinanceiros.RestantePagar = Total(dm.QryCtaPagarMesAtual, total);
    FDadosFinanceiros.RecebimentosAtraso = Total(dm.QryCtaReceberAtrasado, total);
    FDadosFinanceiros.PagamentosAtraso = Total(dm.QryCtaPagarAtrasado, total);
}

QString TFrmDashboard::FormatarMoeda(Currency AValor)
{
    // Always two decimals with thousands grouped, prefixed "R$ ".
    return FormatFloat(u"R$ #,##0.00", AValor);
}

// Shown as an information box, and any exception from showing it is only logged, so this can be
// called from every catch without throwing again.
void TFrmDashboard::ExibirErro(const QString& ALocal, const std::exception& AErro) const
{
    try {
        MessagePresenter::current().showStandardBox(
            StandardBox::Information, QString(),
            QStringLiteral("Erro no dashboard (%1): %2").arg(ALocal, TClassificacaoErro::Mensagem(AErro)),
            StandardButtons::Ok);
    } catch (...) {
        // A message that cannot be shown never stops the dashboard.
        FailureLog::reportCurrent(QStringLiteral("Dashboard: mensagem não exibida"));
    }
}

// ---- Widgets ----

void TFrmDashboard::CriarInterface()
{
    // The page sits in a resizable scroll area, so it stretches to the window and scrolls when the
    // window is smaller than the grid.
    auto* externo = new QVBoxLayout(this);
    externo->setContentsMargins(0, 0, 0, 0);
    auto* rolagem = new QScrollArea(this);
    rolagem->setObjectName(QStringLiteral("rolagemDashboard"));
    rolagem->setWidgetResizable(true);
    rolagem->setFrameShape(QFrame::NoFrame);
    externo->addWidget(rolagem);

    auto* pagina = new QWidget(rolagem);
    pagina->setObjectName(QStringLiteral("paginaDashboard"));
    Colorir(pagina, QColor(0xF8, 0xF8, 0xFA), QColor(0x58, 0x58, 0x58));
    rolagem->setWidget(pagina);
    // Twelve columns of equal stretch: each card spans two, the financial block and the daily
    // chart six each, and the three lower charts four each.
    FGrade = new QGridLayout(pagina);
    FGrade->setContentsMargins(12, 12, 12, 12);
    FGrade->setSpacing(12);
    for (int coluna = 0; coluna < 12; ++coluna)
        FGrade->setColumnStretch(coluna, 1);

    // Row 1: six cards of two columns.
    FGrade->addWidget(CriarCard(QStringLiteral("cardCompraAtual"), QStringLiteral("Total de Compras"),
                                QStringLiteral("Mês Atual"), true, FCompraAtual),
                      0, 0, 1, 2);
    FGrade->addWidget(CriarCard(QStringLiteral("cardCompraAnterior"), QStringLiteral("Total de Compras"),
                                QStringLiteral("Mês Anterior"), false, FCompraAnterior),
                      0, 2, 1, 2);
    FGrade->addWidget(CriarCard(QStringLiteral("cardVendaAtual"), QStringLiteral("Total de Vendas"),
                                QStringLiteral("Mês Atual"), true, FVendaAtual),
                      0, 4, 1, 2);
    FGrade->addWidget(CriarCard(QStringLiteral("cardVendaAnterior"), QStringLiteral("Total de Vendas"),
                                QStringLiteral("Mês Anterior"), false, FVendaAnterior),
                      0, 6, 1, 2);
    FGrade->addWidget(CriarCard(QStringLiteral("cardItensCadastrados"), QStringLiteral("Itens Cadastrados"),
                                QStringLiteral("Ativos"), true, FItensCadastrados),
                      0, 8, 1, 2);
    FGrade->addWidget(CriarCard(QStringLiteral("cardErrosEstoque"), QStringLiteral("Erros de Estoque"),
                                QStringLiteral("Estoque Negativo"), false, FItensNegativos),
                      0, 10, 1, 2);

    // Row 2: the financial block and the daily sales; row 3: till, payment kinds, best sellers.
    CriarGraficos();
    // FGraficoLine, FGraficoPie, FFormaPagamento and FProdutosMaisVendidos are only set by the
    // CriarGraficos call just above, so it must come before these lines.
    FGrade->addWidget(CriarFinanceiro(), 1, 0, 1, 6);
    FGrade->addWidget(FGraficoLine, 1, 6, 1, 6);
    FGrade->addWidget(FGraficoPie, 2, 0, 1, 4);
    FGrade->addWidget(FFormaPagamento, 2, 4, 1, 4);
    FGrade->addWidget(FProdutosMaisVendidos, 2, 8, 1, 4);
    // Only the lower chart row takes the window's extra height.
    FGrade->setRowStretch(2, 1);
    // Fills the labels from the structs as they are when the window is built, so the cards show
    // values before the first load.
    MostrarCards();
    MontarFinanceiro();
}

// AValor is a reference to the caller's member pointer, which receives the value label so
// MostrarCards can reach it. Primary cards are dark blue, the others cyan.
QFrame* TFrmDashboard::CriarCard(const QString& ANome, const QString& ATitulo, const QString& ARodape, bool APrimario,
                                 QLabel*& AValor)
{
    QFrame* card = Caixa(this, ANome, APrimario ? QStringLiteral("#005a92") : QStringLiteral("#09b7d3"));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 12, 16, 12);
    auto* titulo = Rotulo(card, ANome + QStringLiteral("Titulo"), ATitulo, 14);
    AValor = Rotulo(card, ANome + QStringLiteral("Valor"), QString(), 24, true);
    auto* rodape = Rotulo(card, ANome + QStringLiteral("Rodape"), ARodape, 12);
    for (QLabel* rotulo : {titulo, AValor, rodape}) {
        rotulo->setAlignment(Qt::AlignCenter);
        layout->addWidget(rotulo);
    }
    card->setMinimumHeight(100);
    return card;
}

QFrame* TFrmDashboard::CriarFinanceiro()
{
    auto* bloco = new QFrame(this);
    bloco->setObjectName(QStringLiteral("blocoFinanceiro"));
    auto* grade = new QGridLayout(bloco);
    grade->setContentsMargins(0, 0, 0, 0);
    grade->setSpacing(12);
    // ARestante is null for the overdue boxes, which have no rest-of-month line. An empty
    // ACorValor keeps the box's white text; overdue receivables are shown green and overdue
    // payables red.
    const auto caixa = [&](const QString& ANome, const QString& ATitulo, QLabel*& AValor, QLabel** ARestante,
                           const QString& ACorValor) {
        QFrame* c = Caixa(bloco, ANome, QStringLiteral("#005a92"));
        auto* layout = new QVBoxLayout(c);
        layout->setContentsMargins(16, 12, 16, 12);
        layout->addWidget(Rotulo(c, ANome + QStringLiteral("Titulo"), ATitulo, 14));
        AValor = Rotulo(c, ANome + QStringLiteral("Valor"), QString(), 24, true);
        if (!ACorValor.isEmpty())
            AValor->setStyleSheet(QStringLiteral("color: %1;").arg(ACorValor));
        layout->addWidget(AValor);
        if (ARestante) {
            *ARestante = Rotulo(c, ANome + QStringLiteral("Restante"), QString(), 12);
            layout->addWidget(*ARestante);
        }
        layout->addStretch();
        return c;
    };
    grade->addWidget(caixa(QStringLiteral("boxReceberHoje"), QStringLiteral("A Receber Hoje"), FReceberHoje,
                           &FRestanteReceber, QString()),
                     0, 0);
    grade->addWidget(caixa(QStringLiteral("boxPagarHoje"), QStringLiteral("A Pagar Hoje"), FPagarHoje, &FRestantePagar,
                           QString()),
                     0, 1);
    grade->addWidget(caixa(QStringLiteral("boxRecebimentosAtraso"), QStringLiteral("Recebimentos em Atraso"),
                           FRecebimentosAtraso, nullptr, QStringLiteral("#48f032")),
                     1, 0);
    grade->addWidget(caixa(QStringLiteral("boxPagamentosAtraso"), QStringLiteral("Pagamentos em Atraso"),
                           FPagamentosAtraso, nullptr, QStringLiteral("#f05c51")),
                     1, 1);
    return bloco;
}

// The view takes the chart; the stylesheet gives it the white rounded look of the boxes.
QChartView* TFrmDashboard::CriarGrafico(const QString& ANome, QChart* AGrafico)
{
    auto* vista = new QChartView(AGrafico, this);
    vista->setObjectName(ANome);
    vista->setRenderHint(QPainter::Antialiasing);
    vista->setMinimumHeight(200);
    vista->setStyleSheet(QStringLiteral("QChartView#%1 { background: white; border-radius: 8px; }").arg(ANome));
    return vista;
}

void TFrmDashboard::CriarGraficos()
{
    {
        // Created with one empty bar set and one axis on each side. MostrarGraficos reaches them
        // by position (first series, first set, first vertical and horizontal axis), so adding
        // series or axes here changes what it finds.
        QChart* grafico = NovoGrafico(QStringLiteral("10 Produto mais Vendidos"));
        auto* serie = new QHorizontalBarSeries(grafico);
        auto* conjunto = new QBarSet(QStringLiteral("10 Produto mais Vendidos"), serie);
        conjunto->setColor(CorAtual);
        serie->append(conjunto);
        grafico->addSeries(serie);
        auto* categorias = new QBarCategoryAxis(grafico);
        auto* valores = new QValueAxis(grafico);
        valores->setLabelFormat(QStringLiteral("%.0f"));
        grafico->addAxis(categorias, Qt::AlignLeft);
        grafico->addAxis(valores, Qt::AlignBottom);
        serie->attachAxis(categorias);
        serie->attachAxis(valores);
        grafico->legend()->setAlignment(Qt::AlignTop);
        grafico->legend()->hide();
        FProdutosMaisVendidos = CriarGrafico(QStringLiteral("ProdutosMaisVendidos"), grafico);
    }
    {
        QChart* grafico = NovoGrafico(QStringLiteral("Vendas por Forma de Pagamento"));
        grafico->addSeries(new QPieSeries(grafico));
        grafico->legend()->setAlignment(Qt::AlignRight);
        FFormaPagamento = CriarGrafico(QStringLiteral("FormaPagamento"), grafico);
    }
    {
        // Half a circle on a dark background: the entries outside, the exits inside.
        QChart* grafico = NovoGrafico(QStringLiteral("Caixa em Aberto - Entrada/Saída"), QColor(0xa6, 0xa7, 0xaa));
        grafico->setBackgroundBrush(QColor(0x11, 0x11, 0x11));
        grafico->legend()->hide();
        // Both rings span -90 to 90 degrees, the upper half. The outer ring has size 0.95 with
        // hole 0.55 and holds the entries; the inner ring has size 0.5 with hole 0.1 and holds the
        // exits. The centre is moved down to 0.75 so the half circle fills the view, and
        // MostrarGraficos takes the two series by index in this order.
        for (const auto& [tamanho, furo] : {std::pair{0.95, 0.55}, std::pair{0.5, 0.1}}) {
            auto* serie = new QPieSeries(grafico);
            serie->setPieStartAngle(-90);
            serie->setPieEndAngle(90);
            serie->setPieSize(tamanho);
            serie->setHoleSize(furo);
            serie->setVerticalPosition(0.75);
            grafico->addSeries(serie);
        }
        FGraficoPie = CriarGrafico(QStringLiteral("GraficoPie"), grafico);
    }
    {
        QChart* grafico = NovoGrafico(QString());
        // Current month first, previous month second; MostrarGraficos replaces their points by
        // these indexes.
        for (const auto& [nome, cor] : {std::pair{QStringLiteral("Vendas - Mês Atual"), CorAtual},
                                        std::pair{QStringLiteral("Vendas - Mês Anterior"), CorAnterior}}) {
            auto* serie = new QLineSeries(grafico);
            serie->setName(nome);
            QPen caneta(cor);
            caneta.setWidth(2);
            serie->setPen(caneta);
            serie->setPointsVisible(true);
            grafico->addSeries(serie);
        }
        auto* dias = new QValueAxis(grafico);
        // The day axis is fixed at 1 to 31 whatever the month's length, so both months share the
        // same x positions.
        dias->setRange(1, 31);
        dias->setTickCount(7);
        dias->setLabelFormat(QStringLiteral("%d"));
        auto* valores = new QValueAxis(grafico);
        valores->setLabelFormat(QStringLiteral("%.0f"));
        grafico->addAxis(dias, Qt::AlignBottom);
        grafico->addAxis(valores, Qt::AlignLeft);
        // Attaches both axes to each series added above, so the two lines share one scale.
        for (QAbstractSeries* serie : grafico->series()) {
            serie->attachAxis(dias);
            serie->attachAxis(valores);
        }
        grafico->legend()->setAlignment(Qt::AlignTop);
        FGraficoLine = CriarGrafico(QStringLiteral("GraficoLine"), grafico);
    }
}

void TFrmDashboard::MostrarCards()
{
    FCompraAtual->setText(FormatarMoeda(FCards.CompraAtual));
    FCompraAnterior->setText(FormatarMoeda(FCards.CompraAnterior));
    FVendaAtual->setText(FormatarMoeda(FCards.VendaAtual));
    FVendaAnterior->setText(FormatarMoeda(FCards.VendaAnterior));
    // The counts are shown as integers with " Produto(s)" appended.
    FItensCadastrados->setText(QString::number(FCards.ItensCadastrados) + QStringLiteral(" Produto(s)"));
    FItensNegativos->setText(QString::number(FCards.ItensNegativos) + QStringLiteral(" Produto(s)"));
}

void TFrmDashboard::MontarFinanceiro()
{
    FReceberHoje->setText(FormatarMoeda(FDadosFinanceiros.ReceberHoje));
    // The rest-of-month values go on the small line under each day's value.
    FRestanteReceber->setText(QStringLiteral("Restante do mês: ") + FormatarMoeda(FDadosFinanceiros.RestanteReceber));
    FPagarHoje->setText(FormatarMoeda(FDadosFinanceiros.PagarHoje));
    FRestantePagar->setText(QStringLiteral("Restante do mês: ") + FormatarMoeda(FDadosFinanceiros.RestantePagar));
    FRecebimentosAtraso->setText(FormatarMoeda(FDadosFinanceiros.RecebimentosAtraso));
    FPagamentosAtraso->setText(FormatarMoeda(FDadosFinanceiros.PagamentosAtraso));
}

// Reads only FGraficos and the chart structure CriarGraficos built; the static_casts below rely on
// that structure.
void TFrmDashboard::MostrarGraficos()
{
    // Best sellers: one bar per product, the first on top.
    {
        QChart* grafico = FProdutosMaisVendidos->chart();
        auto* serie = static_cast<QHorizontalBarSeries*>(grafico->series().constFirst());
        QBarSet* conjunto = serie->barSets().constFirst();
        // Removes every value so the set holds only this refresh's rows.
        conjunto->remove(0, conjunto->count());
        QStringList nomes;
        double maior = 0;
        // A horizontal bar chart draws its first category at the bottom, so the rows are added
        // backwards to put the query's first row on top.
        for (auto it = FGraficos.ProdutosMaisVendidos.rbegin(); it != FGraficos.ProdutosMaisVendidos.rend(); ++it) {
            // A category axis holds each text once: a repeated description gets its code.
            QString nome = it->NOME_PRODUTO;
            // With two rows named "Arroz", codes 12 and 30, the one met first in this backward
            // pass keeps "Arroz" and the other gets its code, for example "Arroz (12)".
            if (nomes.contains(nome))
                nome += QStringLiteral(" (%1)").arg(it->ID_PRODUTO);
            nomes.append(nome);
            conjunto->append(it->QTD_VENDIDO.toDouble());
            maior = std::max(maior, it->QTD_VENDIDO.toDouble());
        }
        auto* categorias = static_cast<QBarCategoryAxis*>(grafico->axes(Qt::Vertical).constFirst());
        categorias->clear();
        categorias->append(nomes);
        auto* valores = static_cast<QValueAxis*>(grafico->axes(Qt::Horizontal).constFirst());
        // With no rows or all values zero, the range falls back to 0 to 10 so the axis keeps a
        // span. applyNiceNumbers then rounds the ends to readable steps.
        valores->setRange(0, maior > 0 ? maior : 10);
        valores->applyNiceNumbers();
    }
    // Payment kinds.
    {
        auto* serie = static_cast<QPieSeries*>(FFormaPagamento->chart()->series().constFirst());
        // One slice per payment kind, labelled with its movement text.
        serie->clear();
        for (const TDadosGraficos::Forma& forma : FGraficos.FormasPagamento)
            serie->append(forma.MOVIMENTO, forma.ENTRADA.toDouble());
    }
    // The open tills' entries and exits.
    {
        const QList<QAbstractSeries*> series = FGraficoPie->chart()->series();
        // The struct refers to the movement strings in FGraficos, which live longer than this
        // block.
        const struct
        {
            const QString& movimento;
            Currency valor;
            QColor cor;
        } partes[] = {{FGraficos.MovimentoEntrada, FGraficos.EntradaCaixa, CorAtual},
                      {FGraficos.MovimentoSaida, FGraficos.SaidaCaixa, CorAnterior}};
        for (int i = 0; i < 2; ++i) {
            auto* serie = static_cast<QPieSeries*>(series.at(i));
            serie->clear();
            // A zero total adds no slice and leaves that ring empty.
            if (partes[i].valor != Currency())
                serie->append(partes[i].movimento, partes[i].valor.toDouble())->setColor(partes[i].cor);
        }
    }
    // Daily sales of both months.
    {
        QChart* grafico = FGraficoLine->chart();
        const QList<QAbstractSeries*> series = grafico->series();
        double maior = 0;
        // Keeps the largest value across both months, so the vertical axis fits the higher of the
        // two lines.
        const auto pontos = [&maior](const std::vector<TDadosGraficos::Dia>& ADias) {
            QList<QPointF> p;
            for (const TDadosGraficos::Dia& dia : ADias) {
                p.append(QPointF(dia.DATA, dia.VALOR.toDouble()));
                maior = std::max(maior, dia.VALOR.toDouble());
            }
            return p;
        };
        // replace swaps in the whole point list at once instead of clearing and appending point by
        // point.
        static_cast<QLineSeries*>(series.at(0))->replace(pontos(FGraficos.VendasMesAtual));
        static_cast<QLineSeries*>(series.at(1))->replace(pontos(FGraficos.VendasMesAnterior));
        auto* valores = static_cast<QValueAxis*>(grafico->axes(Qt::Vertical).constFirst());
        valores->setRange(0, maior > 0 ? maior : 10);
        valores->applyNiceNumbers();
    }
}
