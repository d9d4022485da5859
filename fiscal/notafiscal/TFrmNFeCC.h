#pragma once

// "Carta de Correção - NF-e": the correction text with its live counter, the event time and the
// user. Only the characters the letter may carry can be typed; F2 or "Confirmar" accept a text
// of 15 to 1000 counted characters.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TFrmNFeCC : public QDialog
{
    Q_OBJECT

public:
    explicit TFrmNFeCC(QWidget* AOwner = nullptr);

    // The memo's text trimmed (line breaks kept); writing it refreshes the counter.
    [[nodiscard]] QString TextoCorrecao() const;
    void setTextoCorrecao(const QString& ATexto);
    [[nodiscard]] QString DataHoraEvento() const;
    void setDataHoraEvento(const QString& ATexto);
    [[nodiscard]] QString NomeUsuario() const;
    void setNomeUsuario(const QString& ATexto);

    void AtualizarContador();
    // True (and the dialog accepted) for a valid text; else its message and the memo focused.
    bool ValidarMotivo();

    QLabel* LblBarraTitulo = nullptr;
    QPlainTextEdit* memoJustificativa = nullptr;
    QLabel* lblContadorCaracteres = nullptr;
    QLabel* painelCaracteres = nullptr;
    QLineEdit* edtData = nullptr;
    QLineEdit* edtUsuario = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* BtnSair = nullptr;

protected:
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override;
    void keyPressEvent(QKeyEvent* AEvento) override;

private:
    void TextoAlterado();
    bool FAjustando = false;
};
