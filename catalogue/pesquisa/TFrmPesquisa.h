#pragma once

// The search dialog "Pesquisa" of the code edits (and of the windows that search alone): the
// user picks a field, types a criterion and the list follows at every change; Enter or a double
// click chooses the current row, Esc leaves. Up and Down in the criterion move in the list.
// Its rules live in TFrmPesquisaLogica.

#include <optional>

#include <QDialog>

#include "catalogue/pesquisa/TFrmPesquisaLogica.h"

class QComboBox;
class TGradeBuffer;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

class TFrmPesquisa : public QDialog
{
    Q_OBJECT

public:
    TFrmPesquisa(Connection& AConexao, const TConfigPesquisa& AConfig, QWidget* AOwner = nullptr);

    // Shows the dialog modally; the chosen row, or nothing when the user left.
    [[nodiscard]] static std::optional<TLinhaPesquisa> Executar(Connection& AConexao, const TConfigPesquisa& AConfig,
                                                                QWidget* AOwner = nullptr);

    [[nodiscard]] TFrmPesquisaLogica& Logica() { return FLogica; }
    // The row chosen when the dialog closed with OK.
    [[nodiscard]] const TLinhaPesquisa& Escolhida() const { return FEscolhida; }
    // Searches again with the field and criterion shown.
    void Pesquisar();
    // Chooses the current row (closes with OK); nothing without one.
    void Escolher();

    QComboBox* cbCampo = nullptr;
    QLineEdit* edtCriterio = nullptr;
    QTableView* GridPesquisa = nullptr;
    QLabel* lblMensagem = nullptr;
    QPushButton* btnSelecionar = nullptr;
    QPushButton* btnSair = nullptr;

protected:
    void showEvent(QShowEvent* AEvento) override;
    void keyPressEvent(QKeyEvent* AEvento) override;
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override;

private:
    TFrmPesquisaLogica FLogica;
    TLinhaPesquisa FEscolhida;
    TGradeBuffer* FGrade = nullptr;
};
