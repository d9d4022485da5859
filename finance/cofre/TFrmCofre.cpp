/*
 * Builds the safe window by hand. It has a company box, open and close buttons, and a side bar
 * that switches PageControl between the values page and the conference page; the conference page
 * stacks the list of pending registers over the counting grid. FormCreate must run after
 * construction, since it creates FLogica, which every handler dereferences, and it fills the box,
 * attaches the three models and labels the buttons. Each handler delegates to TFrmCofreLogica,
 * then redraws from its state through AtualizarBotoesCofre and AtualizarCofre or
 * ExibirTotaisCofre.
 */
#include "finance/cofre/TFrmCofre.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "core/TSessaoEmpresa.h"
#include "core/TSessaoUsuario.h"
#include "core/TSistemaMensagens.h"
#include "core/TdmConexao.h"
#include "finance/cofre/TFrmAbreCofre.h"
#include "finance/cofre/TFrmCofreLogica.h"
#include "finance/cofre/TModeloConferencia.h"
#include "finance/cofre/TfrmMovimentacaoContas.h"
#include "platform/db/QueryModel.h"

namespace {

// Auto-default is turned off, so a button that takes the focus does not become the one Enter
// presses.
QPushButton* botao(QWidget* APai, const char* ANome, const QString& ATexto)
{
    auto* b = new QPushButton(ATexto, APai);
    b->setObjectName(QString::fromLatin1(ANome));
    b->setAutoDefault(false);
    return b;
}

// Grids start read-only with single whole-row selection; the counting grid overrides both after
// creation.
QTableView* grade(QWidget* APai, const char* ANome)
{
    auto* g = new QTableView(APai);
    g->setObjectName(QString::fromLatin1(ANome));
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setAlternatingRowColors(true);
    g->verticalHeader()->hide();
    return g;
}

// Totals boxes are display-only and show "0,00" until ExibirTotaisCofre fills them.
QLineEdit* caixaValor(QWidget* APai, const char* ANome)
{
    auto* e = new QLineEdit(APai);
    e->setObjectName(QString::fromLatin1(ANome));
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignRight);
    e->setText(QStringLiteral("0,00"));
    return e;
}

} // namespace

TFrmCofre::TFrmCofre(QWidget* AOwner) : TfrmUniversal(AOwner)
{
    setObjectName(QStringLiteral("FrmCofre"));
    setWindowTitle(QStringLiteral("Cofre"));
    resize(1100, 620);
    auto* raiz = new QVBoxLayout(this);

    auto* topo = new QHBoxLayout();
    topo->addWidget(new QLabel(QStringLiteral("Empresa"), this));
    LbEmpresa = new QComboBox(this);
    LbEmpresa->setObjectName(QStringLiteral("LbEmpresa"));
    LbEmpresa->setMinimumWidth(320);
    topo->addWidget(LbEmpresa);
    topo->addStretch(1);
    // These two buttons, like BtnValoresCofre and BtnConfereCofre, get their texts in FormCreate.
    SpeedButton2 = botao(this, "SpeedButton2", QString());
    btnFechaCofre = botao(this, "btnFechaCofre", QString());
    topo->addWidget(SpeedButton2);
    topo->addWidget(btnFechaCofre);
    raiz->addLayout(topo);

    auto* corpo = new QHBoxLayout();
    auto* barra = new QVBoxLayout();
    BtnValoresCofre = botao(this, "BtnValoresCofre", QString());
    BtnConfereCofre = botao(this, "BtnConfereCofre", QString());
    BtnSair = botao(this, "BtnSair", QStringLiteral("Sair | Esc."));
    for (QPushButton* b : {BtnValoresCofre, BtnConfereCofre, BtnSair}) {
        b->setMinimumSize(120, 56);
        barra->addWidget(b);
    }
    barra->addStretch(1);
    corpo->addLayout(barra);

    // The pages are added in order, so TabValores is index 0 and TabConferencia is index 1;
    // handlers switch between them with setCurrentWidget.
    PageControl = new QStackedWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    TabValores = new QWidget(PageControl);
    TabValores->setObjectName(QStringLiteral("TabValores"));
    auto* lv = new QVBoxLayout(TabValores);
    GridValores = grade(TabValores, "GridValores");
    lv->addWidget(GridValores, 1);
    auto* totais = new QHBoxLayout();
    EdtCredito = caixaValor(TabValores, "EdtCredito");
    EdtDebito = caixaValor(TabValores, "EdtDebito");
    EdtSaldo = caixaValor(TabValores, "EdtSaldo");
    SpeedButton6 = botao(TabValores, "SpeedButton6", QStringLiteral("Transferência de Valores"));
    totais->addWidget(SpeedButton6);
    totais->addStretch(1);
    for (auto [rotulo, caixa] : {std::pair{"Crédito", EdtCredito}, std::pair{"Débito", EdtDebito},
                                 std::pair{"Saldo", EdtSaldo}}) {
        totais->addWidget(new QLabel(QString::fromUtf8(rotulo), TabValores));
        totais->addWidget(caixa);
    }
    lv->addLayout(totais);
    PageControl->addWidget(TabValores);

    TabConferencia = new QWidget(PageControl);
    TabConferencia->setObjectName(QStringLiteral("TabConferencia"));
    auto* lc = new QVBoxLayout(TabConferencia);
    lc->setContentsMargins(0, 0, 0, 0);
    // The nested stack holds TabCaixas, the closed registers waiting, and TabContagem, the
    // counting grid of one register.
    PageConferencia = new QStackedWidget(TabConferencia);
    PageConferencia->setObjectName(QStringLiteral("PageConferencia"));
    TabCaixas = new QWidget(PageConferencia);
    TabCaixas->setObjectName(QStringLiteral("TabCaixas"));
    auto* lcx = new QVBoxLayout(TabCaixas);
    GridCaixas = grade(TabCaixas, "GridCaixas");
    lcx->addWidget(GridCaixas, 1);
    auto* bcx = new QHBoxLayout();
    SpeedButton3 = botao(TabCaixas, "SpeedButton3", QStringLiteral("Conferir Caixa"));
    bcx->addStretch(1);
    bcx->addWidget(SpeedButton3);
    lcx->addLayout(bcx);
    PageConferencia->addWidget(TabCaixas);
    TabContagem = new QWidget(PageConferencia);
    TabContagem->setObjectName(QStringLiteral("TabContagem"));
    auto* lct = new QVBoxLayout(TabContagem);
    // The counting grid is the only editable grid. It selects single cells, and an edit starts on
    // any key, the edit key or a double click.
    JvDBGrid1 = grade(TabContagem, "JvDBGrid1");
    JvDBGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    JvDBGrid1->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::DoubleClicked);
    lct->addWidget(JvDBGrid1, 1);
    auto* bct = new QHBoxLayout();
    SpeedButton4 = botao(TabContagem, "SpeedButton4", QStringLiteral("Confirmar"));
    SpeedButton5 = botao(TabContagem, "SpeedButton5", QStringLiteral("Voltar"));
    bct->addStretch(1);
    bct->addWidget(SpeedButton4);
    bct->addWidget(SpeedButton5);
    lct->addLayout(bct);
    PageConferencia->addWidget(TabContagem);
    lc->addWidget(PageConferencia);
    PageControl->addWidget(TabConferencia);
    corpo->addWidget(PageControl, 1);
    raiz->addLayout(corpo, 1);

    // LbEmpresa is not connected here; FormCreate connects it only after the box has been filled.
    connect(BtnValoresCofre, &QPushButton::clicked, this, &TFrmCofre::BtnValoresCofreClick);
    connect(BtnConfereCofre, &QPushButton::clicked, this, &TFrmCofre::BtnConfereCofreClick);
    connect(BtnSair, &QPushButton::clicked, this, &TFrmCofre::BtnSairClick);
    connect(SpeedButton2, &QPushButton::clicked, this, &TFrmCofre::SpeedButton2Click);
    connect(btnFechaCofre, &QPushButton::clicked, this, &TFrmCofre::btnFechaCofreClick);
    connect(SpeedButton3, &QPushButton::clicked, this, &TFrmCofre::SpeedButton3Click);
    connect(SpeedButton4, &QPushButton::clicked, this, &TFrmCofre::SpeedButton4Click);
    connect(SpeedButton5, &QPushButton::clicked, this, &TFrmCofre::SpeedButton5Click);
    connect(SpeedButton6, &QPushButton::clicked, this, &TFrmCofre::SpeedButton6Click);
}

TFrmCofre::~TFrmCofre() = default;

void TFrmCofre::FormCreate()
{
    TfrmUniversal::FormCreate();
    Inicializar(TTipoFormulario::tfProcesso, objectName());
    // Without a session, the company and user are 0 and the name is empty.
    const int empresa = SessaoEmpresa ? SessaoEmpresa->DadosEmpresa().EMPRESA : 0;
    const int usuario = SessaoUsuario ? SessaoUsuario->UsuarioID() : 0;
    const QString nome = SessaoUsuario ? SessaoUsuario->NomeUsuario() : QString();
    FLogica = std::make_unique<TFrmCofreLogica>(ConexaoDoPrograma(), empresa, usuario, nome,
                                                dmConexao ? dmConexao->NomeTerminal : QString());
    // The window acts on the company of its box: its rights are those the user holds there.
    FLogica->Permissao = [this](const QString& ADireito) { return PodeNaEmpresa(ADireito, FLogica->Empresa()); };
    PageControl->setCurrentWidget(TabValores);
    {
        // Signals from the box stay blocked while it is filled and its first item is chosen.
        const QSignalBlocker bloqueio(LbEmpresa);
        try {
            // Only the companies whose safe the user may see.
            for (const TFilial& f : FLogica->Filiais())
                if (f.ID == empresa || PodeNaEmpresa(QStringLiteral("VISUALIZAR"), f.ID))
                    LbEmpresa->addItem(f.DADOS, f.ID);
        } catch (const std::exception& e) {
            // If the company list fails, the error is recorded and the box keeps whatever items it
            // already had, possibly none.
            RegistrarErro(QStringLiteral("ERRO_FILIAL"), QString::fromUtf8(e.what()));
        }
        // If the session's company is missing from the box, findData returns -1 and the box shows
        // no selection.
        LbEmpresa->setCurrentIndex(LbEmpresa->findData(empresa));
    }
    // The connection comes after the initial fill, so filling the box never calls
    // EmpresaEscolhida.
    connect(LbEmpresa, &QComboBox::currentIndexChanged, this, &TFrmCofre::EmpresaEscolhida);
    GridValores->setModel(&FLogica->QryValoresCofre());
    GridCaixas->setModel(&FLogica->QryCaixaFechado());
    JvDBGrid1->setModel(&FLogica->QryConfereCofre());
    // The history takes the room left; the other columns their contents'.
    for (auto [g, historico] : {std::pair{GridValores, 2}, std::pair{GridCaixas, -1}, std::pair{JvDBGrid1, 3}}) {
        auto ajustar = [g, historico] {
            QHeaderView* cabecalho = g->horizontalHeader();
            cabecalho->setStretchLastSection(historico < 0);
            for (int c = 0; c < cabecalho->count(); ++c)
                cabecalho->setSectionResizeMode(c, c == historico ? QHeaderView::Stretch
                                                                  : QHeaderView::ResizeToContents);
        };
        // The sizing is redone on every model reset, because the columns exist only once the query
        // has reopened. The grid is the context object, so the connection ends with the grid.
        connect(g->model(), &QAbstractItemModel::modelReset, g, ajustar);
    }
    SpeedButton2->setText(QStringLiteral("Abre\nCofre"));
    btnFechaCofre->setText(QStringLiteral("Fecha \nCofre"));
    BtnValoresCofre->setText(QStringLiteral("Consultar\nValores"));
    BtnConfereCofre->setText(QStringLiteral("Conferir\nValores Caixa"));
    // The button update runs first because it sets the logic's open-safe code, and AtualizarCofre
    // binds that code into the values query.
    AtualizarBotoesCofre();
    AtualizarCofre();
}

void TFrmCofre::showEvent(QShowEvent* AEvento)
{
    TfrmUniversal::showEvent(AEvento);
    // Nothing happens before FormCreate has created FLogica, on spontaneous shows from the window
    // system, or on any show after the first.
    if (!FLogica || AEvento->spontaneous() || FMostrada)
        return;
    FMostrada = true;
    AtualizarCofre();
    PageControl->setCurrentWidget(TabValores);
    PageConferencia->setCurrentWidget(TabCaixas);
    AtualizarBotoesCofre();
}

// The right name gets a "PODE_" prefix: "VISUALIZAR" is checked as "PODE_VISUALIZAR" for this
// window's functionality in AEmpresa. Without a session the answer is false.
bool TFrmCofre::PodeNaEmpresa(const QString& ADireito, int AEmpresa) const
{
    // "INCLUIR", "ALTERAR", "VISUALIZAR": the session's PODE_ rights, as they stand now.
    return SessaoUsuario &&
           SessaoUsuario->TemPermissaoNaEmpresa(CodigoFuncionalidade(), QStringLiteral("PODE_") + ADireito, AEmpresa);
}

void TFrmCofre::EmpresaEscolhida()
{
    // An empty box gives invalid data, which converts to company 0.
    const int escolhida = LbEmpresa->currentData().toInt();
    // Rights as they stand now: one withdrawn in that company since the box was filled.
    if (!PodeNaEmpresa(QStringLiteral("VISUALIZAR"), escolhida)) {
        TSistemaMensagens::Erro(QStringLiteral("Você não tem permissão para acessar o cofre desta empresa."));
        // The blocker keeps the restore to the previous company from calling this method again.
        const QSignalBlocker bloqueio(LbEmpresa);
        LbEmpresa->setCurrentIndex(LbEmpresa->findData(FLogica->Empresa()));
        return;
    }
    // The company changes first, then the button update finds that company's open safe, and only
    // then do the grids and totals reload for it.
    FLogica->DefinirEmpresa(escolhida);
    AtualizarBotoesCofre();
    AtualizarCofre();
}

void TFrmCofre::AtualizarBotoesCofre()
{
    // The logic returns the open safe's CODIGO, or 0 when no safe is open.
    const bool aberto = FLogica->AtualizarBotoesCofre() != 0;
    // Only one of the two buttons is ever visible: open when no safe is open, close when one is.
    SpeedButton2->setVisible(!aberto);
    btnFechaCofre->setVisible(aberto);
    // Not while a conference into the safe is in progress here (the closing would refuse it).
    btnFechaCofre->setEnabled(FLogica->IDCaixaConferencia() == 0);
}

void TFrmCofre::AtualizarCofre()
{
    FLogica->AtualizarCofre();
    ExibirTotaisCofre();
}

void TFrmCofre::ExibirTotaisCofre()
{
    // Texto formats each value with the ###,##0.00 mask also used in the grids.
    EdtCredito->setText(TFrmCofreLogica::Texto(FLogica->Credito()));
    EdtDebito->setText(TFrmCofreLogica::Texto(FLogica->Debito()));
    EdtSaldo->setText(TFrmCofreLogica::Texto(FLogica->Saldo()));
}

void TFrmCofre::BtnValoresCofreClick()
{
    // Each page switch also reloads the grids and totals.
    PageControl->setCurrentWidget(TabValores);
    AtualizarCofre();
}

void TFrmCofre::BtnConfereCofreClick()
{
    PageControl->setCurrentWidget(TabConferencia);
    AtualizarCofre();
}

void TFrmCofre::SpeedButton2Click()
{
    // A refusal has already shown its message inside PodeAbrirCofre.
    if (!FLogica->PodeAbrirCofre())
        return;
    {
        // The dialog lives only inside this scope and its result is ignored; buttons and values
        // are redrawn whether it opened a safe or was cancelled.
        TFrmAbreCofre dialogo(FLogica->Empresa(), SessaoUsuario ? SessaoUsuario->UsuarioID() : 0, this);
        dialogo.exec();
    }
    AtualizarBotoesCofre();
    AtualizarCofre();
}

void TFrmCofre::btnFechaCofreClick()
{
    // FecharCofre already reloads the safe's data itself, so afterwards only the buttons and the
    // totals boxes are redrawn.
    FLogica->FecharCofre();
    AtualizarBotoesCofre();
    ExibirTotaisCofre();
}

void TFrmCofre::SpeedButton3Click()
{
    const QModelIndex atual = GridCaixas->currentIndex();
    // With no current row, row 0 is tried; ConferirCaixa refuses any row outside the list, which
    // includes row 0 when the list is empty.
    if (FLogica->ConferirCaixa(atual.isValid() ? atual.row() : 0)) {
        PageConferencia->setCurrentWidget(TabContagem);
        // After a successful start, the cursor goes to VL_CREDITO in the first row, so typing
        // begins in that cell.
        const int coluna = FLogica->QryConfereCofre().columnIndex(QStringLiteral("VL_CREDITO"));
        if (FLogica->QryConfereCofre().rowCount() > 0)
            JvDBGrid1->setCurrentIndex(FLogica->QryConfereCofre().index(0, coluna));
        JvDBGrid1->setFocus();
    }
    AtualizarBotoesCofre();
    ExibirTotaisCofre();
}

void TFrmCofre::SpeedButton4Click()
{
    // A pending edit of the counting grid is posted first: its editor commits when it loses
    // the focus.
    SpeedButton4->setFocus();
    // Only a confirmed conference goes back to the register list; on a refusal the counting page
    // stays open with its values.
    if (FLogica->ConfirmarConferencia())
        PageConferencia->setCurrentWidget(TabCaixas);
    AtualizarBotoesCofre();
    ExibirTotaisCofre();
}

void TFrmCofre::SpeedButton5Click()
{
    // Voltar returns false only on a refused right or an unexpected error; in every other case the
    // counting page closes.
    if (FLogica->Voltar())
        PageConferencia->setCurrentWidget(TabCaixas);
    AtualizarBotoesCofre();
    ExibirTotaisCofre();
}

void TFrmCofre::SpeedButton6Click()
{
    // A refusal has already shown its message inside PodeTransferir.
    if (!FLogica->PodeTransferir())
        return;
    {
        TfrmMovimentacaoContas dialogo(this);
        dialogo.Logica().FTipoOrigem = TTipoOrigem::toCofre;
        // The source is the open safe's code, queried again at the moment of the click.
        dialogo.Logica().FIdOrigem = FLogica->AtualizarBotoesCofre();
        dialogo.Logica().FIdUsuario = SessaoUsuario ? SessaoUsuario->UsuarioID() : 0;
        dialogo.Logica().FIdEmpresa = FLogica->Empresa();
        dialogo.exec();
    }
    // Only the grids and totals are reloaded here; the buttons are not redrawn.
    AtualizarCofre();
}

void TFrmCofre::BtnSairClick()
{
    // The button is labelled "Sair | Esc.".
    actSairExecute();
}
