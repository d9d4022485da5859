/*
 * Dialog for entering one bank movement. Its widgets mirror public fields of the FLogica object:
 * Exibir copies those fields into the widgets, and LerCampos copies the widgets back. Salvar reads
 * the fields, lets the logic validate them and focuses the field it names, or else saves and
 * closes. Closing by Cancelar or Esc goes through reject, which asks the logic first.
 */
#include "finance/banco/TFormLancamentoBancario.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/TdmConexao.h"

TFormLancamentoBancario::TFormLancamentoBancario(int AIdEmpresa, int AIdUsuario, QWidget* AOwner)
    : QDialog(AOwner), FLogica(ConexaoDoPrograma(), AIdEmpresa, AIdUsuario)
{
    setObjectName(QStringLiteral("FormLancamentoBancario"));
    setWindowTitle(QStringLiteral("Lançamento Bancário"));
    auto* layout = new QVBoxLayout(this);
    lblTitulo = new QLabel(this);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    QFont titulo = lblTitulo->font();
    titulo.setBold(true);
    titulo.setPointSize(12);
    lblTitulo->setFont(titulo);
    layout->addWidget(lblTitulo);

    auto* campos = new QFormLayout();
    dtpData = ContasBancarias::CampoData(this);
    campos->addRow(QStringLiteral("Data:"), dtpData);
    cbxTipoMovimentacao = new QComboBox(this);
    cbxTipoMovimentacao->setObjectName(QStringLiteral("cbxTipoMovimentacao"));
    // Index 0 is credit and 1 is debit; Exibir and LerCampos both depend on this order.
    cbxTipoMovimentacao->addItems({QStringLiteral("Entrada (Crédito)"), QStringLiteral("Saída (Débito)")});
    campos->addRow(QStringLiteral("Tipo de Movimentação"), cbxTipoMovimentacao);
    chkEfetivar = new QCheckBox(QStringLiteral("Efetivar (Atualizar Saldo)"), this);
    chkEfetivar->setObjectName(QStringLiteral("chkEfetivar"));
    campos->addRow(QString(), chkEfetivar);
    cbxConta = new QComboBox(this);
    cbxConta->setObjectName(QStringLiteral("cbxConta"));
    cbxConta->setMinimumWidth(280);
    campos->addRow(QStringLiteral("Conta Bancária:"), cbxConta);
    lblSaldo = new QLabel(this);
    lblSaldo->setObjectName(QStringLiteral("lblSaldo"));
    campos->addRow(QStringLiteral("Saldo Atual:"), lblSaldo);
    edtValor = ContasBancarias::CampoValor(this);
    campos->addRow(QStringLiteral("Valor:"), edtValor);
    edtDocumento = new QLineEdit(this);
    edtDocumento->setObjectName(QStringLiteral("edtDocumento"));
    campos->addRow(QStringLiteral("Documento:"), edtDocumento);
    edtHistorico = ContasBancarias::CampoHistorico(this);
    campos->addRow(QStringLiteral("Histórico:"), edtHistorico);
    memObservacoes = ContasBancarias::CampoObservacoes(this);
    campos->addRow(QStringLiteral("Observações:"), memObservacoes);
    layout->addLayout(campos);

    auto* botoes = new QHBoxLayout();
    botoes->addStretch(1);
    auto* salvar = ContasBancarias::Botao(this, QStringLiteral("btnSalvar"), QStringLiteral("Salvar"));
    auto* cancelar = ContasBancarias::Botao(this, QStringLiteral("btnCancelar"), QStringLiteral("Cancelar"));
    botoes->addWidget(salvar);
    botoes->addWidget(cancelar);
    layout->addLayout(botoes);
    connect(salvar, &QPushButton::clicked, this, &TFormLancamentoBancario::btnSalvarClick);
    connect(cancelar, &QPushButton::clicked, this, &TFormLancamentoBancario::reject);
    // Picking an account stores its combo index in the logic at once and refreshes the balance
    // shown.
    connect(cbxConta, &QComboBox::currentIndexChanged, this, [this](int i) {
        FLogica.Conta = i;
        lblSaldo->setText(FLogica.TextoSaldo());
    });
}

void TFormLancamentoBancario::NovoLancamento()
{
    FLogica.NovoLancamento();
    Exibir();
}

void TFormLancamentoBancario::Exibir()
{
    lblTitulo->setText(FLogica.Titulo);
    dtpData->setDate(FLogica.Data);
    cbxTipoMovimentacao->setCurrentIndex(FLogica.Credito ? 0 : 1);
    chkEfetivar->setChecked(FLogica.Efetivar);
    {
        // Signals are blocked while refilling. Otherwise clear and addItem would fire the handler
        // with passing indexes and overwrite FLogica.Conta before setCurrentIndex restores it.
        const QSignalBlocker bloqueio(cbxConta);
        cbxConta->clear();
        for (const TContaBancaria& c : FLogica.Contas())
            cbxConta->addItem(c.DESCRICAO, c.ID_CAIXA_BANCO);
        cbxConta->setCurrentIndex(FLogica.Conta);
    }
    // Set explicitly because the blocked signal did not update the balance label.
    lblSaldo->setText(FLogica.TextoSaldo());
    edtValor->setText(FLogica.Valor);
    edtDocumento->setText(FLogica.Documento);
    edtHistorico->setText(FLogica.Historico);
    memObservacoes->setPlainText(FLogica.Observacoes);
    dtpData->setFocus();
}

void TFormLancamentoBancario::LerCampos()
{
    FLogica.Data = dtpData->date();
    FLogica.Credito = cbxTipoMovimentacao->currentIndex() == 0;
    FLogica.Efetivar = chkEfetivar->isChecked();
    // The combo index, not the account ID, matching what Exibir set.
    FLogica.Conta = cbxConta->currentIndex();
    FLogica.Valor = edtValor->text();
    FLogica.Documento = edtDocumento->text();
    FLogica.Historico = edtHistorico->text();
    FLogica.Observacoes = memObservacoes->toPlainText();
}

void TFormLancamentoBancario::Focar(TCampoBancario ACampo)
{
    switch (ACampo) {
    case TCampoBancario::Data:
        dtpData->setFocus();
        break;
    case TCampoBancario::Conta:
    // This form has no separate destination field, so that case focuses the account combo too.
    case TCampoBancario::ContaDestino:
        cbxConta->setFocus();
        break;
    case TCampoBancario::Valor:
        edtValor->setFocus();
        break;
    case TCampoBancario::Historico:
        edtHistorico->setFocus();
        break;
    case TCampoBancario::Documento:
        edtDocumento->setFocus();
        break;
    case TCampoBancario::Nenhum:
        break;
    }
}

void TFormLancamentoBancario::btnSalvarClick()
{
    // Read first so validation sees exactly what is on screen.
    LerCampos();
    const TCampoBancario campo = FLogica.ValidarLancamento();
    if (campo != TCampoBancario::Nenhum) {
        Focar(campo);
        return;
    }
    // The dialog closes only after a successful save; otherwise it stays open with the typed
    // values.
    if (FLogica.SalvarLancamento())
        accept();
}

// Overrides QDialog::reject, so both the Cancelar button and Esc close only when the logic's
// Cancelar returns true.
void TFormLancamentoBancario::reject()
{
    if (FLogica.Cancelar())
        QDialog::reject();
}
