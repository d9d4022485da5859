#pragma once

// "Tabela de Classificação Tributaria IBS e CBS": a read-only browser of the official table of
// IBS/CBS tax situation and classification codes (CAD_CST_IBS_CBS, active rows or not), searched
// by classification code (as typed) or by its description (any case).

#include "core/TfrmUniversal.h"

class EditBuffer;
class QLineEdit;
class QRadioButton;
class QTableView;

class TFrmcClassTrib : public TfrmUniversal
{
    Q_OBJECT

public:
    explicit TFrmcClassTrib(QWidget* AOwner = nullptr);

    void FormCreate() override;
    // On every change of the search edit.
    void Pesquisar();

    QRadioButton* rbCClassTrib = nullptr;
    QRadioButton* rbDescricao = nullptr;
    QLineEdit* edtPesquisa = nullptr;
    QTableView* grdCClassTrib = nullptr;
    EditBuffer* QryCClassTrib = nullptr;

protected:
    void showEvent(QShowEvent* AEvento) override;
    void closeEvent(QCloseEvent* AEvento) override;

private:
    void RadioClick();
};
