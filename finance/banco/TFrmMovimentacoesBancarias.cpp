/*
 * Builds the bank movements browser: a filter box, a read-only grid, totals and buttons with
 * function-key shortcuts, all driven by TFrmMovimentacoesBancariasLogica. The logic object is
 * created in FormCreate, not in the constructor, once the session's company and user are read;
 * until then FLogica is null. Atualizar copies the filter widgets into the logic's Filtros, asks
 * the logic to refresh, then binds its model to the grid and shows the totals. The entry and
 * transfer dialogs refresh the grid when they end with OK, while reconciling, reversing and
 * details act on the grid's current row.
 */
#include "finance/banco/TFrmMovimentacoesBancarias.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QShowEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "core/TSessaoEmpresa.h"
#include "core/TSessaoUsuario.h"
#include "core/TdmConexao.h"
#include "finance/banco/TFormDetalheMovimentacao.h"
#include "finance/banco/TFormLancamentoBancario.h"
#include "finance/banco/TFormTransferenciaBancaria.h"
#include "finance/banco/TFrmMovimentacoesBancariasLogica.h"
#include "platform/db/QueryModel.h"

namespace {

// Column widths in grid order.
constexpr int kLarguras[] = {90, 80, 100, 180, 150, 100, 150, 100, 120, 80, 80, 200};

QLabel* rotulo(const QString& ATexto, QWidget* APai)
{
    return new QLabel(ATexto, APai);
}

} // namespace

// Only builds widgets; no data loads here, since FLogica stays null until FormCreate.
TFrmMovimentacoesBancarias::TFrmMovimentacoesBancarias(QWidget* AOwner) : TfrmUniversal(AOwner)
{
    setObjectName(QStringLiteral("FrmMovimentacoesBancarias"));
    setWindowTitle(QStringLiteral("Movimentações Bancárias"));
    resize(1100, 620);
    auto* layout = new QVBoxLayout(this);

    auto* filtros = new QGroupBox(QStringLiteral("Filtros"), this);
    filtros->setObjectName(QStringLiteral("gbFiltros"));
    auto* lf = new QGridLayout(filtros);
    dtpDataInicial = new QDateEdit(filtros);
    dtpDataInicial->setObjectName(QStringLiteral("dtpDataInicial"));
    dtpDataFinal = new QDateEdit(filtros);
    dtpDataFinal->setObjectName(QStringLiteral("dtpDataFinal"));
    for (QDateEdit* d : {dtpDataInicial, dtpDataFinal}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
    }
    cbxConta = new QComboBox(filtros);
    cbxConta->setObjectName(QStringLiteral("cbxConta"));
    cbxConta->setMinimumWidth(260);
    cbxTipoMovimentacao = new QComboBox(filtros);
    cbxTipoMovimentacao->setObjectName(QStringLiteral("cbxTipoMovimentacao"));
    cbxTipoOperacao = new QComboBox(filtros);
    cbxTipoOperacao->setObjectName(QStringLiteral("cbxTipoOperacao"));
    chkApenasConciliados = new QCheckBox(QStringLiteral("Apenas Conciliados"), filtros);
    chkApenasConciliados->setObjectName(QStringLiteral("chkApenasConciliados"));
    chkApenasEstornados = new QCheckBox(QStringLiteral("Apenas Estornados"), filtros);
    chkApenasEstornados->setObjectName(QStringLiteral("chkApenasEstornados"));
    lf->addWidget(rotulo(QStringLiteral("Data Inicial"), filtros), 0, 0);
    lf->addWidget(dtpDataInicial, 1, 0);
    lf->addWidget(rotulo(QStringLiteral("Data Final"), filtros), 0, 1);
    lf->addWidget(dtpDataFinal, 1, 1);
    lf->addWidget(rotulo(QStringLiteral("Conta:"), filtros), 0, 2);
    lf->addWidget(cbxConta, 1, 2);
    lf->addWidget(rotulo(QStringLiteral("Tipo Movimentação:"), filtros), 0, 3);
    lf->addWidget(cbxTipoMovimentacao, 1, 3);
    lf->addWidget(rotulo(QStringLiteral("Tipo Operação:"), filtros), 0, 4);
    lf->addWidget(cbxTipoOperacao, 1, 4);
    lf->addWidget(chkApenasConciliados, 0, 5);
    lf->addWidget(chkApenasEstornados, 1, 5);
    auto* filtrar = new QPushButton(QStringLiteral("Filtrar"), filtros);
    filtrar->setObjectName(QStringLiteral("btnFiltrar"));
    auto* limpar = new QPushButton(QStringLiteral("Limpar"), filtros);
    limpar->setObjectName(QStringLiteral("btnLimparFiltro"));
    lf->addWidget(filtrar, 0, 6);
    lf->addWidget(limpar, 1, 6);
    connect(filtrar, &QPushButton::clicked, this, &TFrmMovimentacoesBancarias::btnFiltrarClick);
    connect(limpar, &QPushButton::clicked, this, &TFrmMovimentacoesBancarias::btnLimparFiltroClick);
    layout->addWidget(filtros);

    GridMovimentacoes = new QTableView(this);
    GridMovimentacoes->setObjectName(QStringLiteral("GridMovimentacoes"));
    GridMovimentacoes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridMovimentacoes->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridMovimentacoes->setSelectionMode(QAbstractItemView::SingleSelection);
    GridMovimentacoes->setAlternatingRowColors(true);
    QPalette paleta = GridMovimentacoes->palette();
    paleta.setColor(QPalette::AlternateBase, QColor(0xF5, 0xF5, 0xF5));
    GridMovimentacoes->setPalette(paleta);
    GridMovimentacoes->verticalHeader()->hide();
    // Double-clicking a row opens its details, like F7.
    connect(GridMovimentacoes, &QTableView::doubleClicked, this, &TFrmMovimentacoesBancarias::btnVerDetalhesClick);
    layout->addWidget(GridMovimentacoes, 1);

    auto* totais = new QHBoxLayout();
    // Each tuple pairs the member to fill, its object name and its caption; the captions are plain
    // char literals with accented text, hence fromUtf8.
    for (auto [campo, nome, legenda] :
         {std::tuple{&lblTotalEntradas, "lblTotalEntradas", "Total Entradas:"},
          std::tuple{&lblTotalSaidas, "lblTotalSaidas", "Total Saídas:"},
          std::tuple{&lblSaldoPeriodo, "lblSaldoPeriodo", "Saldo Período:"}}) {
        totais->addWidget(rotulo(QString::fromUtf8(legenda), this));
        *campo = rotulo(QStringLiteral("R$ 0,00"), this);
        (*campo)->setObjectName(QString::fromLatin1(nome));
        QFont fonte = (*campo)->font();
        fonte.setBold(true);
        (*campo)->setFont(fonte);
        totais->addWidget(*campo);
        totais->addSpacing(24);
    }
    totais->addStretch(1);
    layout->addLayout(totais);

    auto* botoes = new QHBoxLayout();
    botoes->addWidget(botao(QStringLiteral("btnNovoLancamento"), QStringLiteral("Novo Lançamento [F2]"), Qt::Key_F2,
                            &TFrmMovimentacoesBancarias::btnNovoLancamentoClick));
    botoes->addWidget(botao(QStringLiteral("btnTransferencia"), QStringLiteral("Transferência [F3]"), Qt::Key_F3,
                            &TFrmMovimentacoesBancarias::btnTransferenciaClick));
    botoes->addWidget(botao(QStringLiteral("btnConciliar"), QStringLiteral("Conciliar [F5]"), Qt::Key_F5,
                            &TFrmMovimentacoesBancarias::btnConciliarClick));
    botoes->addWidget(botao(QStringLiteral("btnEstornar"), QStringLiteral("Estornar [F6]"), Qt::Key_F6,
                            &TFrmMovimentacoesBancarias::btnEstornarClick));
    botoes->addWidget(botao(QStringLiteral("btnVerDetalhes"), QStringLiteral("Ver Detalhes [F7]"), Qt::Key_F7,
                            &TFrmMovimentacoesBancarias::btnVerDetalhesClick));
    botoes->addWidget(botao(QStringLiteral("btnAtualizar"), QStringLiteral("Atualizar [F9]"), Qt::Key_F9,
                            &TFrmMovimentacoesBancarias::btnAtualizarClick));
    botoes->addStretch(1);
    // Esc is the base window's way out.
    botoes->addWidget(botao(QStringLiteral("btnSair"), QStringLiteral("Sair [ESC]"), QKeySequence(),
                            &TFrmMovimentacoesBancarias::btnSairClick));
    layout->addLayout(botoes);
}

TFrmMovimentacoesBancarias::~TFrmMovimentacoesBancarias() = default;

// Each button clicks a window-level QAction, so the button and its shortcut run the same slot.
QPushButton* TFrmMovimentacoesBancarias::botao(const QString& ANome, const QString& ATexto, QKeySequence ATecla,
                                               void (TFrmMovimentacoesBancarias::*AAcao)())
{
    auto* b = new QPushButton(ATexto, this);
    b->setObjectName(ANome);
    // Off so that Enter doesn't press the button.
    b->setAutoDefault(false);
    auto* acao = new QAction(ATexto, this);
    // The action's name swaps the button name's first three letters for ac: btnConciliar gives
    // acConciliar.
    acao->setObjectName(QStringLiteral("ac") + ANome.mid(3));
    if (!ATecla.isEmpty()) {
        acao->setShortcut(ATecla);
        // The shortcut works only while the focus is in this window or one of its children.
        acao->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
    addAction(acao);
    connect(acao, &QAction::triggered, this, AAcao);
    connect(b, &QPushButton::clicked, acao, &QAction::trigger);
    return b;
}

void TFrmMovimentacoesBancarias::FormCreate()
{
    // Base setup and Inicializar come first; with no session object, the company or the user is 0.
    TfrmUniversal::FormCreate();
    Inicializar(TTipoFormulario::tfConsulta, objectName());
    const int empresa = SessaoEmpresa ? SessaoEmpresa->DadosEmpresa().EMPRESA : 0;
    const int usuario = SessaoUsuario ? SessaoUsuario->UsuarioID() : 0;
    FLogica = std::make_unique<TFrmMovimentacoesBancariasLogica>(ConexaoDoPrograma(), empresa, usuario);
    // The type lists are added before PreencherFiltros sets both combos to their first entry.
    cbxTipoMovimentacao->addItems(TFrmMovimentacoesBancariasLogica::TiposMovimentacao());
    cbxTipoOperacao->addItems(TFrmMovimentacoesBancariasLogica::TiposOperacao());
    FLogica->CarregarContas();
    // Accounts must be loaded and listed before PreencherFiltros looks up the filtered account
    // among the items.
    PreencherContas();
    PreencherFiltros();
    Atualizar();
}

void TFrmMovimentacoesBancarias::showEvent(QShowEvent* AEvento)
{
    TfrmUniversal::showEvent(AEvento);
    // Each non-spontaneous show, one the program asks for and not a window-system restore,
    // refreshes the grid; the FLogica check skips shows before FormCreate.
    if (FLogica && !AEvento->spontaneous())
        Atualizar();
}

void TFrmMovimentacoesBancarias::PreencherContas()
{
    cbxConta->clear();
    // A blank first item with data 0 stands for no chosen account; LerFiltros then reads Conta as
    // 0.
    cbxConta->addItem(QString(), 0);
    for (const TContaBancaria& c : FLogica->Contas())
        cbxConta->addItem(c.DESCRICAO, c.ID_CAIXA_BANCO);
}

void TFrmMovimentacoesBancarias::PreencherFiltros()
{
    const TFiltrosMovimentacao& f = FLogica->Filtros;
    dtpDataInicial->setDate(f.DataInicial);
    dtpDataFinal->setDate(f.DataFinal);
    // findData returns -1 for an account not listed; clamping to 0 falls back to the blank item.
    cbxConta->setCurrentIndex(std::max(0, cbxConta->findData(f.Conta)));
    // The type combos always go back to their first entry, whatever Filtros holds.
    cbxTipoMovimentacao->setCurrentIndex(0);
    cbxTipoOperacao->setCurrentIndex(0);
    chkApenasConciliados->setChecked(f.ApenasConciliados);
    chkApenasEstornados->setChecked(f.ApenasEstornados);
}

void TFrmMovimentacoesBancarias::LerFiltros()
{
    TFiltrosMovimentacao& f = FLogica->Filtros;
    f.DataInicial = dtpDataInicial->date();
    f.DataFinal = dtpDataFinal->date();
    // Reads the item data, so the blank item gives 0 and any other gives the account id.
    f.Conta = cbxConta->currentData().toInt();
    f.TipoMovimentacao = cbxTipoMovimentacao->currentText();
    f.TipoOperacao = cbxTipoOperacao->currentText();
    f.ApenasConciliados = chkApenasConciliados->isChecked();
    f.ApenasEstornados = chkApenasEstornados->isChecked();
}

void TFrmMovimentacoesBancarias::Atualizar()
{
    LerFiltros();
    // A bad date moves the focus to the start date; any result other than Atualizado leaves the
    // grid and totals as they were.
    switch (FLogica->Atualizar()) {
    case TFrmMovimentacoesBancariasLogica::TResultado::DataInvalida:
        dtpDataInicial->setFocus();
        return;
    case TFrmMovimentacoesBancariasLogica::TResultado::Atualizado:
        break;
    default:
        return;
    }
    QueryModel& modelo = FLogica->Modelo();
    // The model is bound once and reused by later refreshes, so the widths and the hidden id
    // column are set only the first time.
    if (GridMovimentacoes->model() != &modelo) {
        GridMovimentacoes->setModel(&modelo);
        for (int c = 0; c < static_cast<int>(std::size(kLarguras)); ++c)
            GridMovimentacoes->setColumnWidth(c, kLarguras[c]);
        // The movement id stays in the model but is hidden from the grid.
        GridMovimentacoes->setColumnHidden(modelo.columnIndex(QStringLiteral("ID_MOVIMENTACAO")), true);
    }
    // Selects the first row so the row actions have a current row right after a refresh.
    if (modelo.rowCount() > 0)
        GridMovimentacoes->selectRow(0);
    ExibirTotais();
}

void TFrmMovimentacoesBancarias::ExibirTotais()
{
    lblTotalEntradas->setText(ContasBancarias::Moeda(FLogica->TotalEntradas()));
    lblTotalSaidas->setText(ContasBancarias::Moeda(FLogica->TotalSaidas()));
    lblSaldoPeriodo->setText(ContasBancarias::Moeda(FLogica->SaldoPeriodo()));
    QPalette paleta = lblSaldoPeriodo->palette();
    // Blue for zero or above, red below zero: -0,01 shows red.
    paleta.setColor(QPalette::WindowText, FLogica->SaldoPeriodo() >= Currency(0) ? QColor(Qt::blue) : QColor(Qt::red));
    lblSaldoPeriodo->setPalette(paleta);
}

int TFrmMovimentacoesBancarias::LinhaAtual() const
{
    const QModelIndex atual = GridMovimentacoes->currentIndex();
    // -1 when there is no model yet or no current cell; the logic receives that value as it is.
    return GridMovimentacoes->model() && atual.isValid() ? atual.row() : -1;
}

void TFrmMovimentacoesBancarias::btnFiltrarClick()
{
    Atualizar();
}

void TFrmMovimentacoesBancarias::btnLimparFiltroClick()
{
    // Restores the default filters in the logic first, then in the widgets, then refreshes from
    // them.
    FLogica->Filtros = TFrmMovimentacoesBancariasLogica::FiltrosPadrao();
    PreencherFiltros();
    Atualizar();
}

void TFrmMovimentacoesBancarias::btnNovoLancamentoClick()
{
    TFormLancamentoBancario dialogo(FLogica->IdEmpresa(), FLogica->IdUsuario(), this);
    // Must run before exec so the dialog shows a fresh entry's defaults; the transfer dialog does
    // this in its constructor.
    dialogo.NovoLancamento();
    // The grid refreshes only when the dialog ends with OK.
    if (dialogo.exec() == QDialog::Accepted)
        Atualizar();
}

void TFrmMovimentacoesBancarias::btnTransferenciaClick()
{
    TFormTransferenciaBancaria dialogo(FLogica->IdEmpresa(), FLogica->IdUsuario(), this);
    if (dialogo.exec() == QDialog::Accepted)
        Atualizar();
}

void TFrmMovimentacoesBancarias::btnConciliarClick()
{
    FLogica->Conciliar(LinhaAtual());
}

void TFrmMovimentacoesBancarias::btnEstornarClick()
{
    FLogica->Estornar(LinhaAtual());
}

void TFrmMovimentacoesBancarias::btnVerDetalhesClick()
{
    const std::optional<int> movimento = FLogica->MovimentoDoDetalhe(LinhaAtual());
    // No detail opens when the logic gives no movement for the row.
    if (!movimento)
        return;
    TFormDetalheMovimentacao dialogo(this);
    dialogo.ExibirDetalhes(*movimento);
    dialogo.exec();
}

void TFrmMovimentacoesBancarias::btnAtualizarClick()
{
    Atualizar();
    ContasBancarias::Mensagem(QStringLiteral("Dados atualizados com sucesso!"));
}

void TFrmMovimentacoesBancarias::btnSairClick()
{
    // Leaves through the base window's exit action.
    actSairExecute();
}
