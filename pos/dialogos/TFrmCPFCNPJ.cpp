/*
 * Qt window for the CPF/CNPJ rule: the edit accepts only digits, up to TamanhoMaximo, and
 * Confirmar hands its text to TFrmCPFCNPJLogica and shows back what the rule kept.
 */
#include "pos/dialogos/TFrmCPFCNPJ.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

TFrmCPFCNPJ::TFrmCPFCNPJ(QWidget* AOwner)
    : TDialogoPDV(QStringLiteral("FrmCPFCNPJ"), QStringLiteral("Informar CPF/CNPJ"), AOwner)
{
    Corpo->addWidget(new QLabel(QStringLiteral("CPF ou CNPJ:"), this));
    EditDocumento = new QLineEdit(this);
    EditDocumento->setObjectName(QStringLiteral("EditDocumento"));
    EditDocumento->setMaxLength(TFrmCPFCNPJLogica::TamanhoMaximo);
    EditDocumento->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), EditDocumento));
    Corpo->addWidget(EditDocumento);
    // Enter in the edit runs the same confirmation as F5.
    connect(EditDocumento, &QLineEdit::returnPressed, this, &TDialogoPDV::ConfirmarClick);
}

bool TFrmCPFCNPJ::Confirmar()
{
    FLogica.EditDocumento = EditDocumento->text();
    const bool ok = FLogica.Confirmar();
    // The rule's text is written back, so an all-zero entry is shown empty.
    EditDocumento->setText(FLogica.EditDocumento);
    return ok;
}

std::optional<QString> TFrmCPFCNPJ::Executar(QWidget* AOwner)
{
    TFrmCPFCNPJ janela(AOwner);
    if (janela.exec() != QDialog::Accepted)
        return std::nullopt;
    // After an accepted Confirmar, the edit already holds the rule's trimmed text.
    return janela.EditDocumento->text().trimmed();
}
