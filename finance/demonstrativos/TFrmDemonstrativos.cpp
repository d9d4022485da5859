/*
 * Builds the statements window and drives its refreshes. CriarInterface makes every widget once,
 * and the company list and default period come from FLogica (TFrmDemonstrativosLogica). Each
 * refresh goes through AtualizarDemonstrativo. It copies the company and dates from the screen
 * into FLogica, has FLogica load one statement, and then paints what FLogica cached: cards and
 * charts for the analysis, or the two grids and the red note for the D.R.E. FLogica calls
 * AoCarregar around each load, so the refresh button and the cursor show the busy state. Printing
 * and export hand FLogica's cached D.R.E over for output, so they show the figures of the last
 * D.R.E load.
 */
#include "finance/demonstrativos/TFrmDemonstrativos.h"

#include <exception>

#include <QAction>
#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>

#include "core/TSessaoEmpresa.h"
#include "finance/BarraFinanceiro.h"
#include "finance/demonstrativos/TFrmTitulosSemConta.h"
#include "core/TdmConexao.h"
#include "platform/money/Clock.h"
#include "platform/money/FailureLog.h"
#include "platform/money/Format.h"
#include "platform/ui/Aparencia.h"
#include "platform/ui/MessagePresenter.h"

namespace {

// Money mask passed to FormatFloat for the card values and for the VALOR column of both grids,
// giving thousands grouping and two decimals.
const QString MascaraValor = QStringLiteral("#,##0.00");
const QColor CorTitulo(0x49, 0x50, 0x57);
// The date before every date: a cleared date field shows it as blank.
const QDate SemData(1899, 12, 30);

// A date field whose minimum is SemData and whose special-value text is a single space. Qt shows
// that text whenever the value equals the minimum, so setting SemData blanks the field.
// ConfigurarPeriodo does this for an invalid date.
QDateEdit* CampoData(QWidget* APai, const QString& ANome)
{
    auto* d = Nomear(new QDateEdit(APai), ANome);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setCalendarPopup(true);
    d->setMinimumDate(SemData);
    d->setSpecialValueText(QStringLiteral(" "));
    return d;
}

QDate DataDoCampo(const QDateEdit* ACampo)
{
    // A blank field (SemData) becomes a null QDate. The logic's period check then refuses it, so a
    // cleared field ends in the "Período inválido" message instead of a query.
    return ACampo->date() == SemData ? QDate() : ACampo->date();
}

// Each view owns its chart. MostrarGraficos reuses that same chart on every refresh and clears its
// series and axes first. With animation off, a refresh draws the new figures at once.
QChartView* NovoGrafico(QWidget* APai, const QString& ANome)
{
    auto* grafico = new QChart;
    grafico->setAnimationOptions(QChart::NoAnimation);
    QFont fonte = FonteSegoeUI();
    fonte.setPixelSize(18);
    fonte.setWeight(QFont::DemiBold);
    grafico->setTitleFont(fonte);
    grafico->setTitleBrush(CorTitulo);
    grafico->legend()->setVisible(true);
    grafico->legend()->setAlignment(Qt::AlignBottom);
    auto* vista = Nomear(new QChartView(grafico, APai), ANome);
    vista->setRenderHint(QPainter::Antialiasing);
    vista->setMinimumHeight(260);
    return vista;
}

// Read-only grid that selects whole rows. Column 1 stretches because both D.R.E grids put their
// text column (DESCRICAO or NOME) there.
QTableWidget* Grade(QWidget* APai, const QString& ANome, const QStringList& AColunas)
{
    auto* g = Nomear(new QTableWidget(0, static_cast<int>(AColunas.size()), APai), ANome);
    g->setHorizontalHeaderLabels(AColunas);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    return g;
}

void PreencherGrade(QTableWidget* AGrade, const QList<TLinhaDRE>& ALinhas)
{
    // The row count is set to the list size first, so rows left from a longer earlier list are
    // dropped. An empty list leaves zero rows. setItem replaces any item already in a cell.
    AGrade->setRowCount(static_cast<int>(ALinhas.size()));
    for (int i = 0; i < ALinhas.size(); ++i) {
        const TLinhaDRE& l = ALinhas.at(i);
        auto* codigo = new QTableWidgetItem(QString::number(l.Codigo));
        codigo->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* valor = new QTableWidgetItem(FormatFloat(MascaraValor, l.Valor));
        valor->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        AGrade->setItem(i, 0, codigo);
        AGrade->setItem(i, 1, new QTableWidgetItem(l.Descricao));
        AGrade->setItem(i, 2, valor);
    }
}

// A card: its caption over its value, white with rounded corners.
QFrame* Card(QWidget* APai, const QString& ANome, const QString& ATitulo, QLabel*& AValor, const QString& ANomeValor)
{
    auto* card = Nomear(new QFrame(APai), ANome);
    // The %1 selector limits the white, rounded style to this one frame and the label rule to
    // labels inside it, so the cards do not restyle other frames on the page.
    card->setStyleSheet(QStringLiteral("QFrame#%1 { background: white; border-radius: 8px; border: 1px solid #e4e4ea; }"
                                       "QFrame#%1 QLabel { color: #495057; background: transparent; border: none; }")
                            .arg(ANome));
    auto* layout = new QVBoxLayout(card);
    auto* titulo = new QLabel(ATitulo, card);
    titulo->setFont(FonteSegoeUI(9, true));
    // AValor is a reference to the caller's member (edtVendasLiquidas and the rest), so after this
    // line that member points to the value label MostrarCards writes into. It reads "0" until the
    // first load.
    AValor = Nomear(new QLabel(QStringLiteral("0"), card), ANomeValor);
    AValor->setFont(FonteSegoeUI(16, true));
    AValor->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(titulo);
    layout->addWidget(AValor);
    return card;
}

} // namespace

// FLogica is built on the program's connection. Its AoCarregar callback is set only after
// CriarInterface, because the callback uses btnAtualizar, which must already exist.
TFrmDemonstrativos::TFrmDemonstrativos(QWidget* AOwner)
    : TfrmUniversal(AOwner), FLogica(ConexaoDoPrograma())
{
    setObjectName(QStringLiteral("FrmDemonstrativos"));
    setWindowTitle(QStringLiteral("Demonstrativos"));
    CriarInterface();
    FLogica.AoCarregar = [this](bool ACarregando) { AoCarregar(ACarregando); };
}

void TFrmDemonstrativos::AposConfigurar()
{
    // Rights are kept under the component name.
    if (CodigoFuncionalidade().isEmpty())
        Inicializar(TTipoFormulario::tfConsulta, objectName());
}

void TFrmDemonstrativos::FormCreate()
{
    // Only the analysis page and the defaults are prepared here; no statement is loaded until the
    // window is first shown. A failure is reported with the step name "FormCreate" and does not
    // propagate.
    TfrmUniversal::FormCreate();
    try {
        PageControl->setCurrentWidget(tsAnaliseVendas);
        PreencherEmpresas();
        MostrarPadroes();
    } catch (const std::exception& e) {
        TFrmDemonstrativosLogica::TratarErroDemonstrativo(QStringLiteral("FormCreate"), QString::fromUtf8(e.what()));
    }
}

void TFrmDemonstrativos::showEvent(QShowEvent* AEvento)
{
    TfrmUniversal::showEvent(AEvento);
    // The first showing: the defaults again and the analysis of the period.
    if (FMostrada)
        return;
    // FMostrada makes the load below run once, not on every later show. The defaults are applied
    // again so the period is the first of the current month through today when the window first
    // appears.
    FMostrada = true;
    try {
        lbEmpresa->setFocus();
        MostrarPadroes();
        AtualizarDemonstrativo(TTipoDemonstrativo::tdAnaliseVendas, QStringLiteral("FormShow"));
    } catch (const std::exception& e) {
        TFrmDemonstrativosLogica::TratarErroDemonstrativo(QStringLiteral("FormShow"), QString::fromUtf8(e.what()));
    }
}

void TFrmDemonstrativos::CriarInterface()
{
    auto* principal = new QHBoxLayout(this);

    // The left bar.
    QVBoxLayout* menu = nullptr;
    // menu is an out parameter: BarraLateral fills it with the bar's vertical layout, and the
    // buttons below are added to it.
    auto* barra = BarraLateral(this, menu);
    btnAnaliseVendas = BotaoFinanceiro(barra, QStringLiteral("btnAnaliseVendas"), QStringLiteral("Análise de\rvendas"));
    btnDRE = BotaoFinanceiro(barra, QStringLiteral("btnDRE"), QStringLiteral("D.R.E"));
    btnDFC = BotaoFinanceiro(barra, QStringLiteral("btnDFC"), QStringLiteral("D.F.C."));
    // The D.F.C. button is created and placed but kept hidden; no handler is connected to it and
    // it is not in the tab order.
    btnDFC->hide();
    BtnSair = BotaoFinanceiro(barra, QStringLiteral("BtnSair"), QStringLiteral("Sair | Esc."));
    menu->addWidget(btnAnaliseVendas);
    menu->addWidget(btnDRE);
    menu->addWidget(btnDFC);
    menu->addStretch();
    menu->addWidget(BtnSair);
    principal->addWidget(barra);

    auto* direita = new QVBoxLayout;
    principal->addLayout(direita, 1);

    // The top bar.
    auto* topo = new QHBoxLayout;
    lbEmpresa = Nomear(new QComboBox(this), QStringLiteral("lbEmpresa"));
    lbEmpresa->setMinimumWidth(320);
    DataInicio = CampoData(this, QStringLiteral("DataInicio"));
    DataFim = CampoData(this, QStringLiteral("DataFim"));
    btnAtualizar = BotaoFinanceiro(this, QStringLiteral("btnAtualizar"), QStringLiteral("Atualizar"));
    // Each caption is made the buddy of its field, tying the label to the widget it names.
    const auto rotulo = [this](const QString& ATexto, QWidget* ACampo) {
        auto* l = new QLabel(ATexto, this);
        l->setBuddy(ACampo);
        return l;
    };
    topo->addWidget(rotulo(QStringLiteral("EMPRESA"), lbEmpresa));
    topo->addWidget(lbEmpresa);
    topo->addWidget(rotulo(QStringLiteral("DATA INICIAL"), DataInicio));
    topo->addWidget(DataInicio);
    topo->addWidget(rotulo(QStringLiteral("DATA FINAL"), DataFim));
    topo->addWidget(DataFim);
    topo->addWidget(btnAtualizar);
    topo->addStretch();
    direita->addLayout(topo);

    // Pages are added in order: analysis first, then D.R.E. The currentChanged handler below
    // compares against tsDRE, not an index.
    PageControl = Nomear(new QStackedWidget(this), QStringLiteral("PageControl"));
    direita->addWidget(PageControl, 1);

    // The analysis page.
    tsAnaliseVendas = Nomear(new QWidget(PageControl), QStringLiteral("tsAnaliseVendas"));
    tsAnaliseVendas->setAccessibleName(QStringLiteral("Análise de Vendas"));
    tsAnaliseVendas->setStyleSheet(QStringLiteral("QWidget#tsAnaliseVendas { background: #F8F9FA; }"));
    auto* analise = new QVBoxLayout(tsAnaliseVendas);
    auto* resumo = new QLabel(QStringLiteral("Resumo do Periodo"), tsAnaliseVendas);
    resumo->setObjectName(QStringLiteral("lblResumo"));
    resumo->setFont(FonteSegoeUI(12, true));
    analise->addWidget(resumo);
    auto* cards = new QHBoxLayout;
    cards->addWidget(Card(tsAnaliseVendas, QStringLiteral("cardVendasLiquidas"), QStringLiteral("Vendas Líquidas"),
                          edtVendasLiquidas, QStringLiteral("edtVendasLiquidas")));
    cards->addWidget(Card(tsAnaliseVendas, QStringLiteral("cardLucroBruto"), QStringLiteral("Lucro Bruto"), edtLucroBruto,
                          QStringLiteral("edtLucroBruto")));
    cards->addWidget(Card(tsAnaliseVendas, QStringLiteral("cardMediaDiaria"), QStringLiteral("Média Diária de Vendas"),
                          edtMediaDiaria, QStringLiteral("edtMediaDiaria")));
    cards->addWidget(Card(tsAnaliseVendas, QStringLiteral("cardClientesAtendidos"), QStringLiteral("Clientes Atendidos"),
                          edtClientesAtendidos, QStringLiteral("edtClientesAtendidos")));
    cards->addWidget(Card(tsAnaliseVendas, QStringLiteral("cardTicketMedio"), QStringLiteral("Tickt Médio"), edtTicketMedio,
                          QStringLiteral("edtTicketMedio")));
    analise->addLayout(cards);
    g1 = NovoGrafico(tsAnaliseVendas, QStringLiteral("g1"));
    g2 = NovoGrafico(tsAnaliseVendas, QStringLiteral("g2"));
    analise->addWidget(g1, 1);
    analise->addWidget(g2, 1);
    PageControl->addWidget(tsAnaliseVendas);

    // The DRE page.
    tsDRE = Nomear(new QWidget(PageControl), QStringLiteral("tsDRE"));
    tsDRE->setAccessibleName(QStringLiteral("DRE"));
    auto* dre = new QVBoxLayout(tsDRE);
    auto* titulo = new QLabel(QStringLiteral("Demonstrativo do Resultado"), tsDRE);
    titulo->setFont(FonteSegoeUI(12, true));
    dre->addWidget(titulo);
    auto* explicaDRE = Nomear(new QLabel(TFrmDemonstrativosLogica::ExplicacaoDRE(), tsDRE), QStringLiteral("lblExplicaDRE"));
    explicaDRE->setWordWrap(true);
    dre->addWidget(explicaDRE);
    grdDRE = Grade(tsDRE, QStringLiteral("grdDRE"),
                   {QStringLiteral("CODIGO"), QStringLiteral("DESCRICAO"), QStringLiteral("VALOR")});
    dre->addWidget(grdDRE, 1);
    auto* contas = new QLabel(QStringLiteral("Plano de Contas"), tsDRE);
    contas->setFont(FonteSegoeUI(12, true));
    dre->addWidget(contas);
    auto* explicaContas =
        Nomear(new QLabel(TFrmDemonstrativosLogica::ExplicacaoContas(), tsDRE), QStringLiteral("lblExplicaContas"));
    explicaContas->setWordWrap(true);
    dre->addWidget(explicaContas);
    grdDRE02 = Grade(tsDRE, QStringLiteral("grdDRE02"), {QStringLiteral("ID"), QStringLiteral("NOME"), QStringLiteral("VALOR")});
    dre->addWidget(grdDRE02, 1);
    lblSemLinha = Nomear(new QLabel(tsDRE), QStringLiteral("lblSemLinha"));
    lblSemLinha->setWordWrap(true);
    lblSemLinha->setStyleSheet(QStringLiteral("color: #B00020; font-weight: bold;"));
    lblSemLinha->hide();
    dre->addWidget(lblSemLinha);
    auto* botoes = new QHBoxLayout;
    btnTitulosSemConta = BotaoFinanceiro(tsDRE, QStringLiteral("btnTitulosSemConta"), QStringLiteral("F9 | Títulos sem Conta"));
    botoes->addWidget(btnTitulosSemConta);
    btnImprimir = BotaoFinanceiro(tsDRE, QStringLiteral("btnImprimir"), QStringLiteral("&Imprimir"));
    btnExportarExcel = BotaoFinanceiro(tsDRE, QStringLiteral("btnExportarExcel"), QStringLiteral("Exportar &Excel"));
    botoes->addStretch();
    botoes->addWidget(btnImprimir);
    botoes->addWidget(btnExportarExcel);
    dre->addLayout(botoes);
    PageControl->addWidget(tsDRE);

    // The keyboard's way: the period first, then the left bar.
    setTabOrder(lbEmpresa, DataInicio);
    setTabOrder(DataInicio, DataFim);
    setTabOrder(DataFim, btnAtualizar);
    setTabOrder(btnAtualizar, btnAnaliseVendas);
    setTabOrder(btnAnaliseVendas, btnDRE);
    setTabOrder(btnDRE, BtnSair);

    connect(btnAnaliseVendas, &QPushButton::clicked, this, &TFrmDemonstrativos::btnAnaliseVendasClick);
    connect(btnDRE, &QPushButton::clicked, this, &TFrmDemonstrativos::btnDREClick);
    connect(btnAtualizar, &QPushButton::clicked, this, &TFrmDemonstrativos::btnAtualizarClick);
    // Sair uses the base window's exit action, the same one the Esc key of its caption refers to.
    connect(BtnSair, &QPushButton::clicked, this, &TfrmUniversal::actSairExecute);
    connect(btnImprimir, &QPushButton::clicked, this, &TFrmDemonstrativos::btnImprimirClick);
    connect(btnExportarExcel, &QPushButton::clicked, this, &TFrmDemonstrativos::btnExportarExcelClick);
    connect(btnTitulosSemConta, &QPushButton::clicked, this, &TFrmDemonstrativos::btnTitulosSemContaClick);
    // The action is attached to this window with WidgetWithChildrenShortcut, so F9 fires only
    // while the focus is inside this window.
    auto* titulosSemConta = new QAction(btnTitulosSemConta->text(), this);
    titulosSemConta->setShortcut(QKeySequence(Qt::Key_F9));
    titulosSemConta->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(titulosSemConta);
    connect(titulosSemConta, &QAction::triggered, this, &TFrmDemonstrativos::btnTitulosSemContaClick);
    // F9 is the D.R.E page's only: elsewhere the main window's F9 runs.
    titulosSemConta->setEnabled(PageControl->currentWidget() == tsDRE);
    // The line above sets the state for the page that is already current; this connection only
    // follows later page changes.
    connect(PageControl, &QStackedWidget::currentChanged, titulosSemConta,
            [this, titulosSemConta] { titulosSemConta->setEnabled(PageControl->currentWidget() == tsDRE); });
    resize(1200, 800);
}

void TFrmDemonstrativos::PreencherEmpresas()
{
    // Each item's data is the company ID (ID from the company query). MostrarPadroes and
    // ConfigurarPeriodo look it up with findData, and LerCampos reads it back.
    lbEmpresa->clear();
    for (const TFilial& f : FLogica.Filiais())
        lbEmpresa->addItem(f.DADOS, f.ID);
}

void TFrmDemonstrativos::MostrarPadroes()
{
    // Without a session the active company is 1; DefinirPadroes also maps any non-positive number
    // to 1. If the company is not in the list, the combo keeps its selection, and LerCampos later
    // overwrites FLogica.Empresa with the combo's.
    FLogica.DefinirPadroes(SessaoEmpresa ? SessaoEmpresa->DadosEmpresa().EMPRESA : 1);
    DataInicio->setDate(FLogica.DataInicio);
    DataFim->setDate(FLogica.DataFim);
    const int indice = lbEmpresa->findData(FLogica.Empresa);
    if (indice >= 0)
        lbEmpresa->setCurrentIndex(indice);
}

void TFrmDemonstrativos::LerCampos()
{
    // Screen to logic before every load. A blank date field arrives as a null date.
    FLogica.DataInicio = DataDoCampo(DataInicio);
    FLogica.DataFim = DataDoCampo(DataFim);
    // With an empty combo (index -1), the company already in FLogica is kept.
    FLogica.Empresa = lbEmpresa->currentIndex() >= 0 ? lbEmpresa->currentData().toInt() : FLogica.Empresa;
}

void TFrmDemonstrativos::AoCarregar(bool ACarregando)
{
    btnAtualizar->setEnabled(!ACarregando);
    btnAtualizar->setText(ACarregando ? QStringLiteral("Carregando...") : QStringLiteral("Atualizar"));
    // Qt stacks override cursors: each true pushes one and each false pops one. The logic's
    // Carregamento sends false on every exit from a load, so the pushes and pops stay paired.
    if (ACarregando)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
    // The load runs on the GUI thread in the same call. repaint paints "Carregando..." now,
    // because the event loop does not run again until the load returns.
    btnAtualizar->repaint();
}

void TFrmDemonstrativos::AtualizarDemonstrativo(TTipoDemonstrativo ATipo, const QString& AOrigem)
{
    // A call while a load is running does nothing, so a second click cannot start a nested load.
    if (FLogica.IsLoading())
        return;
    LerCampos();
    // False means an invalid period or a load already running, and the page keeps its old figures.
    // True is returned even when a query failed. In that case the logic has already emptied its
    // results, so the page shows blanks rather than the previous period.
    if (!FLogica.AtualizarDemonstrativo(ATipo, AOrigem))
        return;
    if (ATipo == TTipoDemonstrativo::tdAnaliseVendas) {
        MostrarGraficos();
        MostrarCards();
    } else if (ATipo == TTipoDemonstrativo::tdDRE) {
        MostrarDRE();
    }
}

void TFrmDemonstrativos::ConfigurarPeriodo(const QDate& AInicio, const QDate& AFim, int AEmpresa)
{
    // An invalid date blanks the field through SemData. The refresh below then stops at the period
    // check with the invalid-period message.
    DataInicio->setDate(AInicio.isValid() ? AInicio : SemData);
    DataFim->setDate(AFim.isValid() ? AFim : SemData);
    // A company not in the list leaves the combo as it was, and the refresh then uses that
    // company, not AEmpresa.
    const int indice = lbEmpresa->findData(AEmpresa);
    if (indice >= 0)
        lbEmpresa->setCurrentIndex(indice);
    AtualizarDemonstrativo(TTipoDemonstrativo::tdAnaliseVendas, QStringLiteral("ConfigurarPeriodo"));
}

void TFrmDemonstrativos::btnAnaliseVendasClick()
{
    // The figures are loaded before the page is shown. The D.R.E button does the reverse: it shows
    // the page first, which also enables F9.
    AtualizarDemonstrativo(TTipoDemonstrativo::tdAnaliseVendas, QStringLiteral("btnAnaliseVendasClick"));
    PageControl->setCurrentWidget(tsAnaliseVendas);
}

void TFrmDemonstrativos::btnDREClick()
{
    PageControl->setCurrentWidget(tsDRE);
    AtualizarDemonstrativo(TTipoDemonstrativo::tdDRE, QStringLiteral("btnDREClick"));
}

void TFrmDemonstrativos::btnAtualizarClick()
{
    lbEmpresa->setFocus();
    // The statement refreshed is the one whose page is showing.
    AtualizarDemonstrativo(PageControl->currentWidget() == tsDRE ? TTipoDemonstrativo::tdDRE
                                                                 : TTipoDemonstrativo::tdAnaliseVendas,
                           QStringLiteral("btnAtualizarClick"));
}

void TFrmDemonstrativos::btnImprimirClick()
{
    try {
        // PodeImprimir comes from the base window. When it is false, ImprimirDRE shows the
        // no-permission message instead of a preview. The preview is built from the last D.R.E
        // load.
        FLogica.ImprimirDRE(PodeImprimir());
    } catch (const std::exception& e) {
        TFrmDemonstrativosLogica::TratarErroDemonstrativo(QStringLiteral("btnImprimirClick"), QString::fromUtf8(e.what()));
    }
}

void TFrmDemonstrativos::btnExportarExcelClick()
{
    // The permission is checked before the save dialog opens; without it, ImprimirDRE(false) shows
    // the same message as printing.
    if (!PodeImprimir()) {
        FLogica.ImprimirDRE(false);
        return;
    }
    QFileDialog dialogo(this, QStringLiteral("Exportar Excel"), QDir::homePath(), QStringLiteral("Excel Files (*.xlsx)"));
    dialogo.setObjectName(QStringLiteral("dlgSalvarRelatorio"));
    dialogo.setOption(QFileDialog::DontUseNativeDialog);
    dialogo.setAcceptMode(QFileDialog::AcceptSave);
    // With the default suffix, a name typed without an extension is saved as .xlsx.
    dialogo.setDefaultSuffix(QStringLiteral("xlsx"));
    // The suggested name is "DRE_" followed by today's date as yyyyMMdd.
    dialogo.selectFile(QStringLiteral("DRE_%1.xlsx").arg(Clock::today().toString(QStringLiteral("yyyyMMdd"))));
    // Cancel, or no file chosen, ends here with nothing written.
    if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty())
        return;
    const QString arquivo = dialogo.selectedFiles().constFirst();
    try {
        // The flags are no PDF (spreadsheet) and print permission granted, which was checked
        // above. The export reuses the report the last print built, if the D.R.E has not been
        // reloaded since.
        FLogica.ExportarDRE(arquivo, false, true);
        MessagePresenter::current().showStandardBox(StandardBox::Information, QString(),
                                                    QStringLiteral("Excel gerado com sucesso em: ") + arquivo,
                                                    StandardButtons::Ok);
    } catch (const std::exception& e) {
        TFrmDemonstrativosLogica::TratarErroDemonstrativo(QStringLiteral("btnExportarExcelClick"), QString::fromUtf8(e.what()));
    }
}

void TFrmDemonstrativos::MostrarCards()
{
    const TCardsVendas& c = FLogica.Cards();
    edtVendasLiquidas->setText(FormatFloat(MascaraValor, c.TOTAL_NF));
    edtLucroBruto->setText(FormatFloat(MascaraValor, c.LUCRO_BRUTO));
    edtMediaDiaria->setText(FormatFloat(MascaraValor, c.MEDIA_DIARIA));
    // The clients card is a plain count, not a money value.
    edtClientesAtendidos->setText(QString::number(c.QTDCLIENTES));
    edtTicketMedio->setText(FormatFloat(MascaraValor, c.TICKET_MEDIO));
}

void TFrmDemonstrativos::MostrarGraficos()
{
    // The same drawing code serves both views; each is paired with its own cached data (g1
    // billing, g2 purchases and sales).
    for (const auto& [vista, dados] : {std::pair{g1, &FLogica.Faturamento()}, std::pair{g2, &FLogica.CompraVenda()}}) {
        QChart* grafico = vista->chart();
        // Removing all series and axes before drawing keeps repeated refreshes from stacking old
        // series and extra axes on the chart.
        grafico->removeAllSeries();
        for (QAbstractAxis* eixo : grafico->axes())
            grafico->removeAxis(eixo);
        grafico->setTitle(dados->Titulo);
        auto* categorias = new QBarCategoryAxis(grafico);
        categorias->append(dados->Rotulos);
        // Thirteen month names side by side: slanted, so none is cut.
        categorias->setLabelsAngle(-35);
        categorias->setLabelsFont(FonteSegoeUI(7));
        categorias->setTruncateLabels(false);
        auto* valores = new QValueAxis(grafico);
        valores->setLabelFormat(QStringLiteral("%.0f"));
        grafico->addAxis(categorias, Qt::AlignBottom);
        grafico->addAxis(valores, Qt::AlignLeft);
        double maximo = 0;
        if (dados->Tipo == TDadosGrafico::TTipo::Linha) {
            for (const TSerieGrafico& s : dados->Series) {
                auto* linha = new QLineSeries(grafico);
                linha->setName(s.Nome);
                linha->setColor(s.Cor);
                linha->setPointsVisible(true);
                for (int i = 0; i < s.Valores.size(); ++i) {
                    // Point i sits at category position i, so the values of a series must come in
                    // the same order and number as Rotulos.
                    linha->append(i, s.Valores.at(i).toDouble());
                    maximo = std::max(maximo, s.Valores.at(i).toDouble());
                }
                grafico->addSeries(linha);
                linha->attachAxis(categorias);
                linha->attachAxis(valores);
            }
        } else {
            auto* barras = new QBarSeries(grafico);
            for (const TSerieGrafico& s : dados->Series) {
                // One bar set per series, so in g2 Vendas and Compras stand side by side in each
                // month.
                auto* conjunto = new QBarSet(s.Nome, barras);
                conjunto->setColor(s.Cor);
                conjunto->setBorderColor(s.Cor);
                for (const Currency& v : s.Valores) {
                    conjunto->append(v.toDouble());
                    maximo = std::max(maximo, v.toDouble());
                }
                barras->append(conjunto);
            }
            grafico->addSeries(barras);
            barras->attachAxis(categorias);
            barras->attachAxis(valores);
        }
        // Ten percent of headroom above the highest value, e.g. 9000 becomes 9900 before rounding.
        // When nothing is above zero (no sales in the months) the axis spans 0 to 100.
        // applyNiceNumbers then rounds the bounds to round ticks.
        valores->setRange(0, maximo > 0 ? maximo * 1.1 : 100);
        valores->applyNiceNumbers();
    }
}

void TFrmDemonstrativos::MostrarDRE()
{
    PreencherGrade(grdDRE, FLogica.LinhasDRE());
    PreencherGrade(grdDRE02, FLogica.LinhasContas());
    const QString semLinha = FLogica.TextoSemLinha();
    lblSemLinha->setText(semLinha);
    // The red note is hidden whenever the logic has neither unplaced money nor titles without an
    // account.
    lblSemLinha->setVisible(!semLinha.isEmpty());
}

void TFrmDemonstrativos::btnTitulosSemContaClick()
{
    // LerCampos runs first, so the dialog opens for the company on screen rather than the one last
    // loaded.
    LerCampos();
    TFrmTitulosSemConta janela(ConexaoDoPrograma(), FLogica.Empresa, this);
    janela.exec();
    // The dialog is modal. Once it closes, the D.R.E and its red note are reloaded for the same
    // period.
    AtualizarDemonstrativo(TTipoDemonstrativo::tdDRE, QStringLiteral("btnTitulosSemContaClick"));
}
