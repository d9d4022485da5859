#pragma once

// "Nota Fiscal | Inutilizar NF-e": the year, series, range and justification of a voiding.
// "Inutilizar" runs the seven tests in order (the last one reads the database: no document of
// the company may carry a number of the range) and keeps the dialog open on the first failure.

#include <QDialog>

class Connection;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

class TFrmNFeInutilizar : public QDialog
{
    Q_OBJECT

public:
    TFrmNFeInutilizar(Connection& AConexao, int AEmpresa, QWidget* AOwner = nullptr);

    [[nodiscard]] QString GetJustificativa() const;
    [[nodiscard]] int GetAno() const;
    [[nodiscard]] int GetSerie() const;
    [[nodiscard]] int GetNumeroInicial() const;
    [[nodiscard]] int GetNumeroFinal() const;

    void BtnOkClick();

    QLabel* LblBarraTitulo = nullptr;
    QSpinBox* EditAno = nullptr;
    QSpinBox* EditSerie = nullptr;
    QSpinBox* EditNumInicial = nullptr;
    QSpinBox* EditNumFinal = nullptr;
    QPlainTextEdit* MemoJustificativa = nullptr;
    QLabel* painelCaracteres = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* BtnSair = nullptr;

private:
    void AtualizarContador();

    Connection& FConexao;
    int FEmpresa = 0;
};
