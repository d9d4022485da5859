#pragma once

// "Nota Fiscal | Cancelar": the reason of an NF-e cancellation. OK stores the typed reason in
// the sale's CANCELAMENTO_MOTIVO first (kept even when the user declines afterwards), then
// accepts a reason of 16 characters or more.

#include <QDialog>

class Connection;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TFrmNFeCancelar : public QDialog
{
    Q_OBJECT

public:
    TFrmNFeCancelar(Connection& AConexao, QWidget* AOwner = nullptr);

    // The sale row edited and the number shown in the title.
    void SetDadosNFe(int ACodigoVenda, int ANumeroNotaFiscal);
    // Upper-cased and trimmed after OK; trimmed as typed before.
    [[nodiscard]] const QString& Justificativa() const { return strJustificativa; }

    void BtnOkClick();

    QLabel* LblBarraTitulo = nullptr;
    QPlainTextEdit* dbMemoJustificar = nullptr;
    QLabel* painelCaracteres = nullptr;
    QLineEdit* DBEdit1 = nullptr;
    QLineEdit* DBEdit2 = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* BtnSair = nullptr;

private:
    void AtualizarContador();

    Connection& FConexao;
    int FCodigoVenda = 0;
    int FNumeroNotaFiscal = 0;
    QString strJustificativa;
};
