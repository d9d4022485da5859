/*
 * Builds the transfer dialog's form and bridges its widgets to TFormTransferenciaBancariaLogica,
 * which owns all state and rules. The constructor calls Mostrar and then Exibir, so the dialog
 * opens with the defaults and the loaded accounts. Exibir copies the logic's fields into the
 * widgets, and LerCampos copies them back. btnTransferirClick reads the widgets and validates
 * them. It then either runs the transfer and closes with OK, or focuses the widget of the failing
 * field.
 */
#include "finance/banco/TFormTransferenciaBancaria.h"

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

TFormTransferenciaBancaria::TFormTransferenciaBancaria(int AIdEmpresa, int AIdUsuario, QWidget* AOwner)
    : QDialog(AOwner), FLogica(ConexaoDoPrograma(), AIdEmpresa, AIdUsuario)
{
    setObjectName(QStringLiteral("FormTransferenciaBancaria"));
    setWindowTitle(QStringLiteral("Transferência entre Contas"));
    auto* layout = new QVBoxLayout(this);
    auto* campos = new QFormLayout();
    dtpData = ContasBancarias::CampoData(this);
    campos->addRow(QStringLiteral("Data:"), dtpData);
    cbxContaOrigem = new QComboBox(this);
    cbxContaOrigem->setObjectName(QStringLiteral("cbxContaOrigem"));
    lblSaldoOrigem = new QLabel(this);
    lblSaldoOrigem->setObjectName(QStringLiteral("lblSaldoOrigem"));
    cbxContaDestino = new QComboBox(this);
    cbxContaDestino->setObjectName(QStringLiteral("cbxContaDestino"));
    lblSaldoDestino = new QLabel(this);
    lblSaldoDestino->setObjectName(QStringLiteral("lblSaldoDestino"));
    for (QComboBox* c : {cbxContaOrigem, cbxContaDestino})
        c->setMinimumWidth(280);
    campos->addRow(QStringLiteral("Conta Origem:"), cbxContaOrigem);
    campos->addRow(QStringLiteral("Saldo Origem:"), lblSaldoOrigem);
    campos->addRow(QStringLiteral("Conta Destino:"), cbxContaDestino);
    campos->addRow(QStringLiteral("Saldo Destino:"), lblSaldoDestino);
    edtValor = ContasBancarias::CampoValor(this);
    campos->addRow(QStringLiteral("Valor:"), edtValor);
    edtHistorico = ContasBancarias::CampoHistorico(this);
    campos->addRow(QStringLiteral("Histórico:"), edtHistorico);
    memObservacoes = ContasBancarias::CampoObservacoes(this);
    campos->addRow(QStringLiteral("Observações:"), memObservacoes);
    layout->addLayout(campos);

    auto* botoes = new QHBoxLayout();
    botoes->addStretch(1);
    auto* transferir = ContasBancarias::Botao(this, QStringLiteral("btnTransferir"), QStringLiteral("Transferir"));
    auto* cancelar = ContasBancarias::Botao(this, QStringLiteral("btnCancelar"), QStringLiteral("Cancelar"));
    botoes->addWidget(transferir);
    botoes->addWidget(cancelar);
    layout->addLayout(botoes);
    connect(transferir, &QPushButton::clicked, this, &TFormTransferenciaBancaria::btnTransferirClick);
    connect(cancelar, &QPushButton::clicked, this, &TFormTransferenciaBancaria::reject);
    // Each balance label follows its combo: index 2 shows the balance of Contas()[2], and no
    // choice (-1) shows zero.
    connect(cbxContaOrigem, &QComboBox::currentIndexChanged, this,
            [this](int i) { lblSaldoOrigem->setText(FLogica.TextoSaldo(i)); });
    connect(cbxContaDestino, &QComboBox::currentIndexChanged, this,
            [this](int i) { lblSaldoDestino->setText(FLogica.TextoSaldo(i)); });

    // Mostrar must fill the defaults and the account list before Exibir copies them into the
    // widgets.
    FLogica.Mostrar();
    Exibir();
}

void TFormTransferenciaBancaria::Exibir()
{
    dtpData->setDate(FLogica.Data);
    for (QComboBox* c : {cbxContaOrigem, cbxContaDestino}) {
        // Blocks signals while the list is rebuilt, so clear and addItem don't run the balance
        // lambdas; the labels are set explicitly below.
        const QSignalBlocker bloqueio(c);
        c->clear();
        // Both combos get the same list in the same order, so a combo index equals an index in
        // Contas(); the account id rides along as item data.
        for (const TContaBancaria& conta : FLogica.Contas())
            c->addItem(conta.DESCRICAO, conta.ID_CAIXA_BANCO);
    }
    // Filling an empty combo makes its first item current; setting Origem, which Mostrar leaves at
    // -1, clears that so the user must pick.
    cbxContaOrigem->setCurrentIndex(FLogica.Origem);
    cbxContaDestino->setCurrentIndex(FLogica.Destino);
    // Set explicitly because setCurrentIndex emits nothing when the index doesn't change.
    lblSaldoOrigem->setText(FLogica.TextoSaldo(FLogica.Origem));
    lblSaldoDestino->setText(FLogica.TextoSaldo(FLogica.Destino));
    edtValor->setText(FLogica.Valor);
    edtHistorico->setText(FLogica.Historico);
    memObservacoes->setPlainText(FLogica.Observacoes);
    dtpData->setFocus();
}

void TFormTransferenciaBancaria::LerCampos()
{
    FLogica.Data = dtpData->date();
    // currentIndex is -1 with nothing chosen, matching the logic's -1 for no account.
    FLogica.Origem = cbxContaOrigem->currentIndex();
    FLogica.Destino = cbxContaDestino->currentIndex();
    FLogica.Valor = edtValor->text();
    FLogica.Historico = edtHistorico->text();
    FLogica.Observacoes = memObservacoes->toPlainText();
}

void TFormTransferenciaBancaria::btnTransferirClick()
{
    LerCampos();
    // The logic has already shown the message; each failing field only moves the focus to its
    // widget.
    switch (FLogica.ValidarTransferencia()) {
    case TCampoBancario::Nenhum:
        // Ends with OK only when the transfer was written; a failure leaves the dialog open with
        // the fields as typed.
        if (FLogica.ExecutarTransferencia())
            accept();
        return;
    case TCampoBancario::Data:
        dtpData->setFocus();
        return;
    // Conta means the origin account here.
    case TCampoBancario::Conta:
        cbxContaOrigem->setFocus();
        return;
    case TCampoBancario::ContaDestino:
        cbxContaDestino->setFocus();
        return;
    case TCampoBancario::Valor:
        edtValor->setFocus();
        return;
    case TCampoBancario::Historico:
        edtHistorico->setFocus();
        return;
    // The transfer checks never return Documento and the dialog has no document field, so nothing
    // is focused.
    case TCampoBancario::Documento:
        return;
    }
}

void TFormTransferenciaBancaria::reject()
{
    // Both the Cancelar button and Esc land here; the dialog closes only on Yes.
    if (FLogica.Cancelar())
        QDialog::reject();
}
