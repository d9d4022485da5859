#pragma once

// "Situação da Nota Fiscal na SEFAZ": the lines of the authority's answer about one NF-e,
// read-only; "Sair" and Esc close it.

#include <QDialog>
#include <QPointer>

class QPlainTextEdit;
class QPushButton;

class TFrmNotaFiscalSituacaoSEFAZ : public QDialog
{
    Q_OBJECT

public:
    explicit TFrmNotaFiscalSituacaoSEFAZ(QWidget* AOwner = nullptr);
    ~TFrmNotaFiscalSituacaoSEFAZ() override;

    QPlainTextEdit* MemoDados = nullptr;
    QPushButton* BtnSair = nullptr;
};

// The window while it exists.
extern QPointer<TFrmNotaFiscalSituacaoSEFAZ> FrmNotaFiscalSituacaoSEFAZ;
