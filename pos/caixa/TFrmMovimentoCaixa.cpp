/*
 * Provides the window for cash withdrawal (Sangria) and cash supply (Suprimento). Both operations
 * share one form over TMovimentoCaixaLogica, and the two subclasses differ only in the operation,
 * the object name and the titles. The constructor builds the widgets and wires F2 and Esc.
 * FormCreate fills in the operator and the vault list. On the first show, showEvent loads the
 * operator and rejects the window when that fails. ConcluirClick copies the typed fields into the
 * logic, accepts on success and otherwise focuses the field that the logic names.
 */
#include "pos/caixa/TFrmMovimentoCaixa.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>

#include "core/TClassificacaoErro.h"
#include "core/TSistemaMensagens.h"
#include "core/TdmConexao.h"
#include "pos/caixa/ComponentesCaixa.h"

TFrmMovimentoCaixa::TFrmMovimentoCaixa(TdmConexao& ADm, TMovimentoCaixaLogica::TOperacao AOperacao, const QString& ANome,
                                       const QString& ATitulo, const QString& ASubtitulo, QWidget* AOwner)
    : TfrmUniversal(AOwner), FLogica(ADm, AOperacao)
{
    setObjectName(ANome);
    setWindowTitle(ATitulo);
    lblSubtitulo = new QLabel(ASubtitulo, this);
    lblSubtitulo->setObjectName(QStringLiteral("lblSubtitulo"));
    QFont negrito = lblSubtitulo->font();
    negrito.setBold(true);
    negrito.setPointSize(negrito.pointSize() + 2);
    lblSubtitulo->setFont(negrito);

    edtIDOperador = ComponentesCaixa::CampoLeitura(this, QStringLiteral("edtIDOperador"));
    edtNomeOperador = ComponentesCaixa::CampoLeitura(this, QStringLiteral("edtNomeOperador"));
    edtValor = ComponentesCaixa::CampoValor(this, QStringLiteral("edtValor"));
    edtSenha = new QLineEdit(this);
    edtSenha->setObjectName(QStringLiteral("edtSenha"));
    edtSenha->setEchoMode(QLineEdit::Password);
    rgCreditarEm = new QGroupBox(QStringLiteral("Creditar em"), this);
    rgCreditarEm->setObjectName(QStringLiteral("rgCreditarEm"));
    rbBanco = new QRadioButton(QStringLiteral("Banco"), rgCreditarEm);
    rbBanco->setObjectName(QStringLiteral("rbBanco"));
    rbCofre = new QRadioButton(QStringLiteral("Cofre"), rgCreditarEm);
    rbCofre->setObjectName(QStringLiteral("rbCofre"));
    cmbCaixaBanco = new QComboBox(rgCreditarEm);
    cmbCaixaBanco->setObjectName(QStringLiteral("cmbCaixaBanco"));
    cmbCaixaBanco->setMinimumWidth(360);
    auto* radios = new QHBoxLayout;
    radios->addWidget(rbBanco);
    radios->addWidget(rbCofre);
    radios->addStretch();
    auto* grupo = new QVBoxLayout(rgCreditarEm);
    grupo->addLayout(radios);
    grupo->addWidget(cmbCaixaBanco);

    btnConcluir = ComponentesCaixa::Botao(this, QStringLiteral("btnConcluir"), QStringLiteral("F2 (Concluir)"));
    btnSair = ComponentesCaixa::Botao(this, QStringLiteral("btnSair"), QStringLiteral("Esc (Sair)"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("ID Operador(a)"), edtIDOperador);
    form->addRow(QStringLiteral("Operador(a)"), edtNomeOperador);
    form->addRow(QStringLiteral("Valor"), edtValor);
    form->addRow(QStringLiteral("Senha"), edtSenha);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnConcluir);
    botoes->addWidget(btnSair);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblSubtitulo);
    layout->addLayout(form);
    layout->addWidget(rgCreditarEm);
    layout->addLayout(botoes);
    // The tab order runs password, then amount, then the Banco option, even though the form lays
    // out the amount above the password.
    setTabOrder(edtSenha, edtValor);
    setTabOrder(edtValor, rbBanco);

    ComponentesCaixa::AcaoTecla(this, QStringLiteral("acConcluir"), QStringLiteral("F2 (Concluir)"),
                                QKeySequence(Qt::Key_F2), [this] { ConcluirClick(); });
    connect(btnConcluir, &QPushButton::clicked, this, &TFrmMovimentoCaixa::ConcluirClick);
    connect(btnSair, &QPushButton::clicked, this, &TFrmMovimentoCaixa::reject);
    ComponentesCaixa::AoEscolher(rbBanco, rbCofre, [this] { TipoAlterado(); });
    // An index of -1, meaning no item is selected, stores 0 as the chosen ID.
    connect(cmbCaixaBanco, &QComboBox::currentIndexChanged, this, [this](int i) {
        FLogica.CaixaBancoID = i >= 0 ? cmbCaixaBanco->itemData(i).toInt() : 0;
    });
}

void TFrmMovimentoCaixa::FormCreate()
{
    TfrmUniversal::FormCreate();
    Inicializar(TTipoFormulario::tfProcesso, QStringLiteral("fcFinCaixa"));
    try {
        FLogica.AoCriar();
        edtIDOperador->setText(FLogica.IDOperadorTexto);
        edtNomeOperador->setText(FLogica.NomeOperador);
        // Cofre is checked with its signals blocked, and then the list the logic already holds is
        // shown directly.
        const QSignalBlocker bloqueio(rbCofre);
        rbCofre->setChecked(true);
        MostrarLista();
    } catch (const std::exception& e) {
        RegistrarErro(QStringLiteral("ERRO_FORM_CREATE"), TClassificacaoErro::Mensagem(e));
        TSistemaMensagens::TratarErro(e, QStringLiteral("Erro ao inicializar formulário"));
    }
}

template <class T>
bool TFrmMovimentoCaixa::ExecutarJanela(QWidget* AOwner)
{
    // The permission check runs before the window is built, so a refused user never creates a
    // window.
    if (!TfrmUniversal::TemPermissaoCodigo(QStringLiteral("fcFinCaixa"), QStringLiteral("VISUALIZAR"))) {
        TSistemaMensagens::Erro(QStringLiteral("Você não tem permissão para acessar este formulário."));
        return false;
    }
    T janela(*dmConexao, AOwner);
    // Lives on this frame for one modal run: closing must not free it.
    janela.setAttribute(Qt::WA_DeleteOnClose, false);
    janela.FormCreate();
    // Only an accept, which comes from a successful ConcluirClick, counts as true. Esc and the
    // queued reject in showEvent both return false.
    return janela.exec() == QDialog::Accepted;
}

void TFrmMovimentoCaixa::showEvent(QShowEvent* AEvento)
{
    TfrmUniversal::showEvent(AEvento);
    // The operator is loaded once, on the first show the program itself causes. Window-system
    // re-shows, such as restoring from minimized, are ignored.
    if (FExibido || AEvento->spontaneous())
        return;
    FExibido = true;
    if (!FLogica.CarregarOperador()) {
        // No operator or no open register: the window ends with Cancel.
        QMetaObject::invokeMethod(this, &TFrmMovimentoCaixa::reject, Qt::QueuedConnection);
        return;
    }
    edtSenha->setFocus();
}

void TFrmMovimentoCaixa::MostrarLista()
{
    // Signals are blocked so that clear() and addItem() do not pass through the index handler and
    // overwrite CaixaBancoID with 0 or with the first item.
    const QSignalBlocker bloqueio(cmbCaixaBanco);
    cmbCaixaBanco->clear();
    for (const auto& item : FLogica.ListaAtual())
        cmbCaixaBanco->addItem(item.Texto, item.ID);
    // If the stored ID is not in the new list, findData returns -1 and nothing is selected.
    cmbCaixaBanco->setCurrentIndex(cmbCaixaBanco->findData(FLogica.CaixaBancoID));
}

void TFrmMovimentoCaixa::TipoAlterado()
{
    try {
        FLogica.SelecionarTipo(rbCofre->isChecked() ? TMovimentoCaixaLogica::TTipo::Cofre
                                                    : TMovimentoCaixaLogica::TTipo::Banco);
    } catch (const std::exception& e) {
        TSistemaMensagens::TratarErro(e, QStringLiteral("Erro ao carregar bancos e cofres"));
    }
    // The list is redrawn even after an error, so the combo shows whatever the logic holds.
    MostrarLista();
}

void TFrmMovimentoCaixa::ConcluirClick()
{
    FLogica.ValorTexto = edtValor->text();
    FLogica.Senha = edtSenha->text();
    // The combo is read again here rather than trusting the handler, so the value sent always
    // matches the visible selection.
    FLogica.CaixaBancoID = cmbCaixaBanco->currentIndex() >= 0 ? cmbCaixaBanco->currentData().toInt() : 0;
    const bool concluiu = FLogica.Concluir();
    // The password is cleared from the logic after each attempt, whether the attempt succeeds or
    // fails.
    FLogica.Senha.clear();
    if (concluiu) {
        accept();
        return;
    }
    switch (FLogica.CampoEmFoco()) {
    case TMovimentoCaixaLogica::TCampo::Senha:
        edtSenha->setFocus();
        edtSenha->selectAll();
        break;
    case TMovimentoCaixaLogica::TCampo::Valor:
        edtValor->setFocus();
        break;
    case TMovimentoCaixaLogica::TCampo::CaixaBanco:
        cmbCaixaBanco->setFocus();
        break;
    case TMovimentoCaixaLogica::TCampo::Nenhum:
        break;
    }
}

TFrmSangria::TFrmSangria(TdmConexao& ADm, QWidget* AOwner)
    : TFrmMovimentoCaixa(ADm, TMovimentoCaixaLogica::TOperacao::Sangria, QStringLiteral("FrmSangria"),
                         QStringLiteral("Retirada do Caixa"), QStringLiteral("Sangria - Retirada de Dinheiro"), AOwner)
{
}

bool TFrmSangria::Executar(QWidget* AOwner)
{
    // Each subclass runs the shared permission-check and modal run with its own type.
    return ExecutarJanela<TFrmSangria>(AOwner);
}

TFrmSuprimento::TFrmSuprimento(TdmConexao& ADm, QWidget* AOwner)
    : TFrmMovimentoCaixa(ADm, TMovimentoCaixaLogica::TOperacao::Suprimento, QStringLiteral("FrmSuprimento"),
                         QStringLiteral("Suprimento de Caixa"), QStringLiteral("Suprimento de Caixa"), AOwner)
{
}

bool TFrmSuprimento::Executar(QWidget* AOwner)
{
    return ExecutarJanela<TFrmSuprimento>(AOwner);
}
