#pragma once

// What the withdrawal and supply windows share: the operator, "Valor", "Senha", "Creditar em"
// (bank or safe) and its list; F2 concludes, Esc leaves. A thin shell over
// TMovimentoCaixaLogica; TFrmSangria and TFrmSuprimento only name and caption it.

#include "core/TfrmUniversal.h"
#include "pos/caixa/TMovimentoCaixaLogica.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TdmConexao;

class TFrmMovimentoCaixa : public TfrmUniversal
{
    Q_OBJECT

public:
    void FormCreate() override;
    // The F2 action (also the button).
    void ConcluirClick();
    [[nodiscard]] TMovimentoCaixaLogica& Logica() { return FLogica; }

    QLabel* lblSubtitulo = nullptr;
    QLineEdit* edtIDOperador = nullptr;
    QLineEdit* edtNomeOperador = nullptr;
    QLineEdit* edtValor = nullptr;
    QLineEdit* edtSenha = nullptr;
    QGroupBox* rgCreditarEm = nullptr;
    QRadioButton* rbBanco = nullptr;
    QRadioButton* rbCofre = nullptr;
    QComboBox* cmbCaixaBanco = nullptr;
    QPushButton* btnConcluir = nullptr;
    QPushButton* btnSair = nullptr;

protected:
    TFrmMovimentoCaixa(TdmConexao& ADm, TMovimentoCaixaLogica::TOperacao AOperacao, const QString& ANome,
                       const QString& ATitulo, const QString& ASubtitulo, QWidget* AOwner);
    void showEvent(QShowEvent* AEvento) override;
    // Shows a window of that kind modally; True when the movement was recorded.
    template <class T>
    static bool ExecutarJanela(QWidget* AOwner);

private:
    void MostrarLista();
    void TipoAlterado();

    TMovimentoCaixaLogica FLogica;
    bool FExibido = false;
};

class TFrmSangria : public TFrmMovimentoCaixa
{
    Q_OBJECT

public:
    explicit TFrmSangria(TdmConexao& ADm, QWidget* AOwner = nullptr);
    // "Retirada do Caixa" on the program's data module; True when the withdrawal was recorded.
    static bool Executar(QWidget* AOwner = nullptr);
};

class TFrmSuprimento : public TFrmMovimentoCaixa
{
    Q_OBJECT

public:
    explicit TFrmSuprimento(TdmConexao& ADm, QWidget* AOwner = nullptr);
    // "Suprimento de Caixa" on the program's data module; True when the supply was recorded.
    static bool Executar(QWidget* AOwner = nullptr);
};
