/*
 * Builds the transfer dialog in code and forwards every decision to FLogica. exec first runs
 * FormShow, which loads the origin, the species and the counterparts, and refuses to open when
 * loading fails. Changing the kind or the counterpart rebuilds the read-only history. On
 * Confirmar, Entrada gathers the widgets, the logic validates, the user confirms, and the logic
 * posts the move, after which the dialog closes Accepted. Cancel asks first, and keys typed into
 * the amount field are filtered.
 */
#include "finance/cofre/TfrmMovimentacaoContas.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/TSessaoEmpresa.h"
#include "core/TSessaoUsuario.h"
#include "core/TdmConexao.h"
#include "platform/money/Clock.h"
#include "platform/money/Errors.h"
#include "platform/ui/MessagePresenter.h"

namespace {

// Every message here has an empty title and only an Ok button, and the box's result is ignored.
void mostrar(StandardBox ATipo, const QString& ATexto)
{
    MessagePresenter::current().showStandardBox(ATipo, QString(), ATexto, StandardButtons::Ok);
}

// The box's result is returned as a bool that callers treat as the user's consent.
bool perguntar(const QString& ATexto)
{
    return MessagePresenter::current().showStandardBox(StandardBox::Confirmation, QString(), ATexto,
                                                       StandardButtons::YesNo);
}

} // namespace

// FLogica uses the program's connection. User and company come from the sessions and stay 0 when
// no session exists; origin kind and id are left for the caller.
TfrmMovimentacaoContas::TfrmMovimentacaoContas(QWidget* AOwner) : QDialog(AOwner), FLogica(ConexaoDoPrograma())
{
    setObjectName(QStringLiteral("frmMovimentacaoContas"));
    setWindowTitle(QStringLiteral("Movimentação entre Contas"));
    setMinimumWidth(520);
    FLogica.FIdUsuario = SessaoUsuario ? SessaoUsuario->UsuarioID() : 0;
    FLogica.FIdEmpresa = SessaoEmpresa ? SessaoEmpresa->DadosEmpresa().EMPRESA : 0;
    auto* layout = new QVBoxLayout(this);
    lblTitulo = new QLabel(FLogica.Titulo, this);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    QFont fonte = lblTitulo->font();
    fonte.setBold(true);
    fonte.setPointSize(fonte.pointSize() + 3);
    lblTitulo->setFont(fonte);
    lblTitulo->setAlignment(Qt::AlignCenter);
    layout->addWidget(lblTitulo);

    auto* origem = new QGroupBox(QStringLiteral(" Origem "), this);
    auto* lo = new QVBoxLayout(origem);
    lblOrigem = new QLabel(origem);
    lblOrigem->setObjectName(QStringLiteral("lblOrigem"));
    lblSaldo = new QLabel(origem);
    lblSaldo->setObjectName(QStringLiteral("lblSaldo"));
    lo->addWidget(lblOrigem);
    lo->addWidget(lblSaldo);
    layout->addWidget(origem);

    auto* tipo = new QGroupBox(QStringLiteral(" Tipo de Movimento "), this);
    auto* lt = new QHBoxLayout(tipo);
    rbSangria = new QRadioButton(QStringLiteral("Sangria (Saída)"), tipo);
    rbSangria->setObjectName(QStringLiteral("rbSangria"));
    rbSuprimento = new QRadioButton(QStringLiteral("Suprimento (Entrada)"), tipo);
    rbSuprimento->setObjectName(QStringLiteral("rbSuprimento"));
    rbSangria->setChecked(true);
    lt->addWidget(rbSangria);
    lt->addWidget(rbSuprimento);
    layout->addWidget(tipo);

    auto* destino = new QGroupBox(QStringLiteral(" Destino "), this);
    auto* ld = new QVBoxLayout(destino);
    cmbDestino = new QComboBox(destino);
    cmbDestino->setObjectName(QStringLiteral("cmbDestino"));
    cmbDestino->setMinimumWidth(320);
    ld->addWidget(cmbDestino);
    layout->addWidget(destino);

    auto* dados = new QGroupBox(QStringLiteral(" Dados da Movimentação "), this);
    auto* campos = new QFormLayout(dados);
    edtValor = new QLineEdit(dados);
    edtValor->setObjectName(QStringLiteral("edtValor"));
    edtValor->setAlignment(Qt::AlignRight);
    edtValor->installEventFilter(this);
    cmbEspecie = new QComboBox(dados);
    cmbEspecie->setObjectName(QStringLiteral("cmbEspecie"));
    dtpData = new QDateEdit(dados);
    dtpData->setObjectName(QStringLiteral("dtpData"));
    dtpData->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dtpData->setCalendarPopup(true);
    dtpData->setDate(Clock::today());
    edtDocumento = new QLineEdit(dados);
    edtDocumento->setObjectName(QStringLiteral("edtDocumento"));
    edtDocumento->setMaxLength(30);
    edtHistorico = new QLineEdit(dados);
    edtHistorico->setObjectName(QStringLiteral("edtHistorico"));
    // The history is computed, never typed: AtualizarHistorico fills it from the kind and
    // counterpart chosen.
    edtHistorico->setReadOnly(true);
    edtHistorico->setFocusPolicy(Qt::NoFocus);
    edtHistorico->setStyleSheet(QStringLiteral("QLineEdit { background: #E8E8E8; }"));
    campos->addRow(QStringLiteral("Valor:"), edtValor);
    campos->addRow(QStringLiteral("Espécie:"), cmbEspecie);
    campos->addRow(QStringLiteral("Data:"), dtpData);
    campos->addRow(QStringLiteral("Documento:"), edtDocumento);
    campos->addRow(QStringLiteral("Histórico:"), edtHistorico);
    layout->addWidget(dados);

    auto* botoes = new QHBoxLayout();
    botoes->addStretch(1);
    btnConfirmar = new QPushButton(QStringLiteral("Confirmar"), this);
    btnConfirmar->setObjectName(QStringLiteral("btnConfirmar"));
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    // No button becomes the default, so Enter in a field does not press Confirmar.
    for (QPushButton* b : {btnConfirmar, btnCancelar}) {
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    layout->addLayout(botoes);

    // Only rbSangria is connected: the two radios are exclusive in one group, so each switch
    // toggles rbSangria once and rebuilds the history once.
    connect(rbSangria, &QRadioButton::toggled, this, &TfrmMovimentacaoContas::AtualizarHistorico);
    connect(cmbDestino, &QComboBox::currentIndexChanged, this, &TfrmMovimentacaoContas::AtualizarHistorico);
    connect(btnConfirmar, &QPushButton::clicked, this, &TfrmMovimentacaoContas::btnConfirmarClick);
    connect(btnCancelar, &QPushButton::clicked, this, &TfrmMovimentacaoContas::reject);
}

// Any loading failure is shown and returns false before the dialog appears. The combo is filled
// only after CarregarDestinos succeeded.
bool TfrmMovimentacaoContas::FormShow()
{
    if (FLogica.FTipoOrigem == TTipoOrigem::toNaoDefinido) {
        mostrar(StandardBox::Information, QStringLiteral("Tipo de origem não foi definido!"));
        return false;
    }
    try {
        FLogica.CarregarOrigem();
        lblTitulo->setText(FLogica.Titulo);
        lblOrigem->setText(FLogica.RotuloOrigem);
        lblSaldo->setText(FLogica.RotuloSaldo);
        cmbEspecie->clear();
        cmbEspecie->addItems(TfrmMovimentacaoContasLogica::Especies());
        // Index 0 is "DINHEIRO", so cash is preselected and the posting's balance check applies
        // unless the user changes it.
        cmbEspecie->setCurrentIndex(0);
        FLogica.CarregarDestinos();
    } catch (const PlatformError& e) {
        mostrar(StandardBox::Error, e.mensagem());
        return false;
    } catch (const std::exception& e) {
        mostrar(StandardBox::Error, QString::fromUtf8(e.what()));
        return false;
    }
    {
        // The blocker keeps clear() and addItem from firing AtualizarHistorico per item, and it is
        // called once afterwards. Items are added in list order, so combo indexes match
        // FListaDestinos.
        const QSignalBlocker bloqueio(cmbDestino);
        cmbDestino->clear();
        for (const TDestinoInfo& d : FLogica.FListaDestinos)
            cmbDestino->addItem(d.NomeDestino);
        cmbDestino->setCurrentIndex(0);
    }
    AtualizarHistorico();
    edtValor->setFocus();
    return true;
}

// A failed load returns Rejected without the dialog ever being shown.
int TfrmMovimentacaoContas::exec()
{
    if (!FormShow())
        return QDialog::Rejected;
    return QDialog::exec();
}

void TfrmMovimentacaoContas::AtualizarHistorico()
{
    edtHistorico->setText(FLogica.AtualizarHistorico(rbSangria->isChecked(), cmbDestino->currentIndex()));
}

// Collects the widgets' raw values; parsing and checks are left to the logic.
TfrmMovimentacaoContasLogica::TEntrada TfrmMovimentacaoContas::Entrada() const
{
    TfrmMovimentacaoContasLogica::TEntrada e;
    e.Valor = edtValor->text();
    e.Especie = cmbEspecie->currentText();
    e.IndiceDestino = cmbDestino->currentIndex();
    e.Documento = edtDocumento->text();
    e.Data = dtpData->date();
    e.Sangria = rbSangria->isChecked();
    return e;
}

// Validation runs before the question, so a refused entry is reported without asking, and
// answering No leaves the dialog open. Errors from posting already carry the logic's prefix, so
// the user reads "Erro: Erro ao executar movimentação: ...".
void TfrmMovimentacaoContas::btnConfirmarClick()
{
    try {
        const TfrmMovimentacaoContasLogica::TEntrada entrada = Entrada();
        FLogica.ValidarMovimentacao(entrada);
        if (!perguntar(QStringLiteral("Confirma a movimentação?")))
            return;
        FLogica.ExecutarMovimentacao(entrada);
    } catch (const PlatformError& e) {
        mostrar(StandardBox::Error, QStringLiteral("Erro: ") + e.mensagem());
        return;
    } catch (const std::exception& e) {
        mostrar(StandardBox::Error, QStringLiteral("Erro: ") + QString::fromUtf8(e.what()));
        return;
    }
    // The dialog closes Accepted only after a successful move.
    mostrar(StandardBox::Information, QStringLiteral("Movimentação realizada com sucesso!"));
    accept();
}

// Cancelar and Esc both land here; answering No keeps the dialog open.
void TfrmMovimentacaoContas::reject()
{
    if (perguntar(QStringLiteral("Deseja cancelar a movimentação?")))
        QDialog::reject();
}

// Example: "a" or "-" is swallowed, while "5", "," and "." pass; Backspace and arrow keys carry
// non-printable or empty text and pass. Only key presses are filtered, so pasted text reaches
// ValidarMovimentacao as it is.
bool TfrmMovimentacaoContas::eventFilter(QObject* AObjeto, QEvent* AEvento)
{
    if (AObjeto == edtValor && AEvento->type() == QEvent::KeyPress) {
        const QString texto = static_cast<QKeyEvent*>(AEvento)->text();
        // Digits, ',' and '.' (Backspace and the keys without text pass).
        if (texto.size() == 1 && texto.at(0).isPrint() && !texto.at(0).isDigit() && texto.at(0) != u',' &&
            texto.at(0) != u'.')
            return true;
    }
    return QDialog::eventFilter(AObjeto, AEvento);
}
