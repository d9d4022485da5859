/*
 * Builds the cashier-opening window in code and leaves every reading and decision to its
 * TfrmAberturaCaixaLogica member. FormCreate fills the fields from the logic's defaults. The first
 * real show loads banks, safes and the operator's open registers, and enables F2 only when no
 * register is open. The Banco/Cofre radios swap which list fills the combo. AbrirCaixaClick copies
 * the widgets back into the logic and asks it to open the shift; on a refusal it updates the
 * button and moves focus to the field the logic names. Executar runs the window modally and, after
 * an accepted opening, names the company's off-line NFC-e.
 */
#include "pos/caixa/TfrmAberturaCaixa.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>

#include "core/TClassificacaoErro.h"
#include "core/TLembreteNFCeOffline.h"
#include "core/TSessaoEmpresa.h"
#include "core/TSistemaMensagens.h"
#include "core/TdmConexao.h"
#include "pos/caixa/ComponentesCaixa.h"

// FLogica holds all the state and the widgets only mirror it, so LerCampos must run before any
// logic call that reads what the operator typed.
TfrmAberturaCaixa::TfrmAberturaCaixa(TdmConexao& ADm, QWidget* AOwner) : TfrmUniversal(AOwner), FLogica(ADm)
{
    setObjectName(QStringLiteral("frmAberturaCaixa"));
    setWindowTitle(QStringLiteral("Abertura de Caixa"));

    dtpDataAbertura = new QDateTimeEdit(this);
    dtpDataAbertura->setObjectName(QStringLiteral("dtpDataAbertura"));
    dtpDataAbertura->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    dtpDataAbertura->setCalendarPopup(true);
    edtIDOperador = ComponentesCaixa::CampoLeitura(this, QStringLiteral("edtIDOperador"));
    edtNomeOperador = ComponentesCaixa::CampoLeitura(this, QStringLiteral("edtNomeOperador"));
    edtSaldoInicial = ComponentesCaixa::CampoValor(this, QStringLiteral("edtSaldoInicial"));
    mmoObservacoes = new QPlainTextEdit(this);
    mmoObservacoes->setObjectName(QStringLiteral("mmoObservacoes"));
    mmoObservacoes->setTabChangesFocus(true);
    mmoObservacoes->setFixedHeight(60);

    grpOrigem = new QGroupBox(QStringLiteral("Origem do Saldo Inicial"), this);
    grpOrigem->setObjectName(QStringLiteral("grpOrigem"));
    rbOrigem = new QGroupBox(grpOrigem);
    rbOrigem->setObjectName(QStringLiteral("rbOrigem"));
    rbBanco = new QRadioButton(QStringLiteral("Banco"), rbOrigem);
    rbBanco->setObjectName(QStringLiteral("rbBanco"));
    rbCofre = new QRadioButton(QStringLiteral("Cofre"), rbOrigem);
    rbCofre->setObjectName(QStringLiteral("rbCofre"));
    auto* radios = new QHBoxLayout(rbOrigem);
    radios->addWidget(rbBanco);
    radios->addWidget(rbCofre);
    grpListaOrigem = new QGroupBox(QStringLiteral(" Banco "), grpOrigem);
    grpListaOrigem->setObjectName(QStringLiteral("grpListaOrigem"));
    cmbOrigemSaldo = new QComboBox(grpListaOrigem);
    cmbOrigemSaldo->setObjectName(QStringLiteral("cmbOrigemSaldo"));
    cmbOrigemSaldo->setMinimumWidth(520);
    (new QVBoxLayout(grpListaOrigem))->addWidget(cmbOrigemSaldo);
    auto* origem = new QVBoxLayout(grpOrigem);
    origem->addWidget(rbOrigem);
    origem->addWidget(grpListaOrigem);

    btnAbrirCaixa = ComponentesCaixa::Botao(this, QStringLiteral("btnAbrirCaixa"), QStringLiteral("F2 - Abrir Caixa"));
    btnCancelar = ComponentesCaixa::Botao(this, QStringLiteral("btnCancelar"), QStringLiteral("ESC - Cancelar"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Data de Abertura:"), dtpDataAbertura);
    form->addRow(QStringLiteral("ID Operador(a):"), edtIDOperador);
    form->addRow(QStringLiteral("Operador(a):"), edtNomeOperador);
    form->addRow(QStringLiteral("Saldo Inicial:"), edtSaldoInicial);
    form->addRow(QStringLiteral("Observações:"), mmoObservacoes);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnAbrirCaixa);
    botoes->addWidget(btnCancelar);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(grpOrigem);
    layout->addLayout(botoes);

    // The action checks the button first, so F2 cannot open a register while the button is
    // disabled (an open register was found or PodeAbrir turned false).
    ComponentesCaixa::AcaoTecla(this, QStringLiteral("acAbrirCaixa"), QStringLiteral("F2 - Abrir Caixa"),
                                QKeySequence(Qt::Key_F2), [this] {
                                    if (btnAbrirCaixa->isEnabled())
                                        AbrirCaixaClick();
                                });
    connect(btnAbrirCaixa, &QPushButton::clicked, this, &TfrmAberturaCaixa::AbrirCaixaClick);
    connect(btnCancelar, &QPushButton::clicked, this, &TfrmAberturaCaixa::reject);
    ComponentesCaixa::AoEscolher(rbBanco, rbCofre, [this] { TipoAlterado(); });
    // Keeps FLogica.OrigemID in step with each choice; index -1 (an empty combo) gives 0, which
    // ValidarDados treats as no origin and refuses for a positive balance.
    connect(cmbOrigemSaldo, &QComboBox::currentIndexChanged, this, [this](int i) {
        FLogica.OrigemID = i >= 0 ? cmbOrigemSaldo->itemData(i).toInt() : 0;
    });
}

void TfrmAberturaCaixa::FormCreate()
{
    TfrmUniversal::FormCreate();
    Inicializar(TTipoFormulario::tfProcesso, QStringLiteral("fcFinCaixa"));
    try {
        FLogica.AoCriar();
        // Matches the Banco type that AoCriar has just set, before any list is loaded.
        rbBanco->setChecked(true);
        dtpDataAbertura->setDateTime(FLogica.DataAbertura);
        edtIDOperador->setText(QString::number(FLogica.IDOperador));
        edtNomeOperador->setText(FLogica.NomeOperador);
        edtSaldoInicial->setText(FLogica.SaldoInicialTexto);
    } catch (const std::exception& e) {
        RegistrarErro(QStringLiteral("ERRO_FORM_CREATE"), TClassificacaoErro::Mensagem(e));
        TSistemaMensagens::TratarErro(e, QStringLiteral("Erro ao inicializar formulário"));
    }
}

bool TfrmAberturaCaixa::Executar(QWidget* AOwner)
{
    if (!TfrmUniversal::TemPermissaoCodigo(QStringLiteral("fcFinCaixa"), QStringLiteral("VISUALIZAR"))) {
        TSistemaMensagens::Erro(QStringLiteral("Você não tem permissão para acessar este formulário."));
        return false;
    }
    TfrmAberturaCaixa janela(*dmConexao, AOwner);
    // Lives on this frame for one modal run: closing must not free it.
    janela.setAttribute(Qt::WA_DeleteOnClose, false);
    // FormCreate only fills defaults; the lists are loaded by showEvent once exec shows the
    // window.
    janela.FormCreate();
    if (janela.isVisible())
        janela.hide();
    if (janela.exec() != QDialog::Accepted)
        return false;
    // A new shift starts: the company's off-line NFC-e still waiting for the authority are named.
    if (SessaoEmpresa && SessaoEmpresa->EmpresaSelecionada())
        (void)TLembreteNFCeOffline::Lembrar(dmConexao->DBConexao, SessaoEmpresa->DadosEmpresa().EMPRESA);
    return true;
}

void TfrmAberturaCaixa::showEvent(QShowEvent* AEvento)
{
    TfrmUniversal::showEvent(AEvento);
    // Spontaneous shows (from the window system) and every show after the first return here, so
    // the lists and the chosen origin are loaded once and never reset while the window stays open.
    if (FExibido || AEvento->spontaneous())
        return;
    FExibido = true;
    // AoExibir returns false when the operator already has a register open on this terminal, which
    // disables both the button and F2.
    btnAbrirCaixa->setEnabled(FLogica.AoExibir());
    MostrarLista();
    edtSaldoInicial->setFocus();
    edtSaldoInicial->selectAll();
}

void TfrmAberturaCaixa::MostrarLista()
{
    // Without the blocker, clear() and the refill would emit currentIndexChanged and overwrite
    // FLogica.OrigemID before it is selected again. If OrigemID is not in the list, findData gives
    // -1, the combo shows nothing and OrigemID stays unchanged.
    const QSignalBlocker bloqueio(cmbOrigemSaldo);
    cmbOrigemSaldo->clear();
    for (const auto& item : FLogica.ListaAtual())
        cmbOrigemSaldo->addItem(item.Texto, item.ID);
    cmbOrigemSaldo->setCurrentIndex(cmbOrigemSaldo->findData(FLogica.OrigemID));
    grpListaOrigem->setTitle(FLogica.Tipo == TfrmAberturaCaixaLogica::TTipo::Cofre ? QStringLiteral(" Cofre ")
                                                                                   : QStringLiteral(" Banco "));
}

void TfrmAberturaCaixa::TipoAlterado()
{
    // SelecionarTipo loads the list on first use and resets OrigemID to its first item, so
    // MostrarLista redraws with that item selected.
    FLogica.SelecionarTipo(rbCofre->isChecked() ? TfrmAberturaCaixaLogica::TTipo::Cofre
                                                : TfrmAberturaCaixaLogica::TTipo::Banco);
    MostrarLista();
}

void TfrmAberturaCaixa::LerCampos()
{
    FLogica.DataAbertura = dtpDataAbertura->dateTime();
    FLogica.SaldoInicialTexto = edtSaldoInicial->text();
    FLogica.Observacoes = mmoObservacoes->toPlainText();
    // Read again here so the logic validates exactly the item the combo shows, 0 when nothing is
    // selected.
    FLogica.OrigemID = cmbOrigemSaldo->currentIndex() >= 0 ? cmbOrigemSaldo->currentData().toInt() : 0;
}

void TfrmAberturaCaixa::AbrirCaixaClick()
{
    LerCampos();
    if (FLogica.AbrirCaixa()) {
        // accept() ends exec with Accepted, which Executar takes as a shift opened.
        accept();
        return;
    }
    // A refusal may have made opening impossible (ValidarDados or a duplicate insert found a
    // register opened elsewhere meanwhile), so the button follows PodeAbrir again.
    btnAbrirCaixa->setEnabled(FLogica.PodeAbrir());
    switch (FLogica.CampoEmFoco()) {
    case TfrmAberturaCaixaLogica::TCampo::SaldoInicial:
        edtSaldoInicial->setFocus();
        break;
    case TfrmAberturaCaixaLogica::TCampo::Origem:
        cmbOrigemSaldo->setFocus();
        break;
    case TfrmAberturaCaixaLogica::TCampo::Nenhum:
        break;
    }
}
