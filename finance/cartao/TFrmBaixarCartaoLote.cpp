/*
 * Shows and edits the batch settlement values held by a TFrmBaixarCartaoLoteLogica that it
 * references but does not own. The constructor builds the widgets in code and calls CarregarDados,
 * so the logic must already hold its totals and accounts by then. Each edit of the bank amount
 * recomputes the difference label. Confirmar copies the date and account back, lets the logic
 * parse and check them, and either accepts or focuses the field it names.
 */
#include "finance/cartao/TFrmBaixarCartaoLote.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/ValorDigitado.h"
#include "finance/banco/TContasBancarias.h"
#include "finance/cartao/TFrmBaixarCartaoLoteLogica.h"

namespace {

// Read-only, right-aligned box for a total the user cannot edit.
QLineEdit* leitura(QWidget* APai, const QString& ANome)
{
    auto* e = new QLineEdit(APai);
    e->setObjectName(ANome);
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignRight);
    return e;
}

} // namespace

TFrmBaixarCartaoLote::TFrmBaixarCartaoLote(TFrmBaixarCartaoLoteLogica& ALogica, QWidget* AOwner)
    : QDialog(AOwner), FLogica(ALogica)
{
    setObjectName(QStringLiteral("FrmBaixarCartaoLote"));
    setWindowTitle(QStringLiteral("Baixa em Lote - Cartões"));
    setModal(true);
    resize(620, 360);
    auto* layout = new QVBoxLayout(this);
    auto* campos = new QFormLayout();
    dtpDataPagamento = new QDateEdit(this);
    dtpDataPagamento->setObjectName(QStringLiteral("dtpDataPagamento"));
    dtpDataPagamento->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dtpDataPagamento->setCalendarPopup(true);
    cbContaBancaria = new QComboBox(this);
    cbContaBancaria->setObjectName(QStringLiteral("cbContaBancaria"));
    cbContaBancaria->setMinimumWidth(440);
    edtValorBanco = new QLineEdit(this);
    edtValorBanco->setObjectName(QStringLiteral("edtValorBanco"));
    edtValorBanco->setAlignment(Qt::AlignRight);
    ContasBancarias::FiltrarTeclasValor(edtValorBanco);
    edtQuantidade = leitura(this, QStringLiteral("edtQuantidade"));
    edtValorBruto = leitura(this, QStringLiteral("edtValorBruto"));
    edtTotalTaxas = leitura(this, QStringLiteral("edtTotalTaxas"));
    edtValorLiquido = leitura(this, QStringLiteral("edtValorLiquido"));
    lblDiferenca = new QLabel(this);
    lblDiferenca->setObjectName(QStringLiteral("lblDiferenca"));
    QFont fonte = lblDiferenca->font();
    fonte.setBold(true);
    lblDiferenca->setFont(fonte);
    campos->addRow(QStringLiteral("Data do Pagamento:"), dtpDataPagamento);
    campos->addRow(QStringLiteral("Conta Bancária:"), cbContaBancaria);
    campos->addRow(QStringLiteral("Valor Recebido no Banco:"), edtValorBanco);
    campos->addRow(QStringLiteral("Quantidade Selecionada:"), edtQuantidade);
    campos->addRow(QStringLiteral("Valor Bruto Total:"), edtValorBruto);
    campos->addRow(QStringLiteral("Total de Taxas:"), edtTotalTaxas);
    campos->addRow(QStringLiteral("Valor Líquido Total:"), edtValorLiquido);
    campos->addRow(QStringLiteral("Diferença:"), lblDiferenca);
    layout->addLayout(campos);

    auto* botoes = new QHBoxLayout();
    botoes->addStretch(1);
    btnConfirmar = new QPushButton(QStringLiteral("Confirmar"), this);
    btnConfirmar->setObjectName(QStringLiteral("btnConfirmar"));
    btnConfirmar->setDefault(true);
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    btnCancelar->setAutoDefault(false);
    botoes->addWidget(btnConfirmar);
    botoes->addWidget(btnCancelar);
    layout->addLayout(botoes);
    connect(btnConfirmar, &QPushButton::clicked, this, &TFrmBaixarCartaoLote::btnConfirmarClick);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    // Fires on every keystroke and on the setText in CarregarDados, keeping the label current.
    connect(edtValorBanco, &QLineEdit::textChanged, this, &TFrmBaixarCartaoLote::AtualizarDiferenca);
    CarregarDados();
}

void TFrmBaixarCartaoLote::CarregarDados()
{
    dtpDataPagamento->setDate(FLogica.DataPagamento);
    cbContaBancaria->clear();
    for (const TItemCartao& c : FLogica.Contas)
        cbContaBancaria->addItem(c.DADOS, c.ID);
    // findData gives -1 when Conta is 0 or not in the list, which leaves no account selected.
    cbContaBancaria->setCurrentIndex(cbContaBancaria->findData(FLogica.Conta));
    edtQuantidade->setText(QString::number(FLogica.FQuantidade));
    edtValorBruto->setText(ContasCartao::Valor(FLogica.FValorBruto));
    edtTotalTaxas->setText(ContasCartao::Valor(FLogica.FTotalTaxas));
    edtValorLiquido->setText(ContasCartao::Valor(FLogica.FValorLiquido));
    edtValorBanco->setText(ContasCartao::Valor(FLogica.ValorBanco));
    // Computes the label from the preset amount, which starts equal to the net.
    AtualizarDiferenca();
    edtValorBanco->setFocus();
}

// Example: net 96.50 and typed 96.00 give -0.50 in red; typed 96.49 gives -0.01, which is not
// above 0.01, so it shows in green.
void TFrmBaixarCartaoLote::AtualizarDiferenca()
{
    // As typed, for the difference shown; "Confirmar" reads it again with its message.
    FLogica.ValorBanco = ValorDigitado::Valor(edtValorBanco->text());
    lblDiferenca->setText(ContasCartao::Valor(FLogica.Diferenca()));
    QPalette paleta = lblDiferenca->palette();
    paleta.setColor(QPalette::WindowText, FLogica.CorDiferenca());
    lblDiferenca->setPalette(paleta);
}

void TFrmBaixarCartaoLote::btnConfirmarClick()
{
    FLogica.DataPagamento = dtpDataPagamento->date();
    // With no selection the key becomes 0, which Confirmar rejects with focus on the account.
    FLogica.Conta = cbContaBancaria->currentIndex() < 0 ? 0 : cbContaBancaria->currentData().toInt();
    // Refreshes the label from the final text before any message or question appears.
    AtualizarDiferenca();
    TCampoLoteCartao foco = TCampoLoteCartao::Nenhum;
    // Parses the text again, so an unreadable amount is refused here with focus on the bank
    // amount.
    if (FLogica.Confirmar(edtValorBanco->text(), foco)) {
        accept();
        return;
    }
    switch (foco) {
    case TCampoLoteCartao::DataPagamento:
        dtpDataPagamento->setFocus();
        break;
    case TCampoLoteCartao::Conta:
        cbContaBancaria->setFocus();
        break;
    case TCampoLoteCartao::ValorBanco:
        edtValorBanco->setFocus();
        break;
    case TCampoLoteCartao::Nenhum:
        break;
    }
}
