#pragma once

// Small pieces the cash-register windows share: amount edits whose keypad decimal key types the
// decimal comma, read-only boxes, and a labelled row in a form.

#include <functional>

#include <QKeySequence>
#include <QString>

class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace ComponentesCaixa {

// An amount edit named ANome; the keypad's decimal key types ",".
[[nodiscard]] QLineEdit* CampoValor(QWidget* APai, const QString& ANome);
// A read-only box named ANome, right-aligned when AValor.
[[nodiscard]] QLineEdit* CampoLeitura(QWidget* APai, const QString& ANome, bool AValor = false);

// A button named ANome that Enter in another field does not press.
[[nodiscard]] QPushButton* Botao(QWidget* APai, const QString& ANome, const QString& ATexto);
// The window's key ATecla as an action named ANome, wherever the focus is inside it.
void AcaoTecla(QWidget* AJanela, const QString& ANome, const QString& ATexto, const QKeySequence& ATecla,
               std::function<void()> AAcao);
// AAcao whenever either radio button becomes the chosen one.
void AoEscolher(QRadioButton* AUm, QRadioButton* AOutro, std::function<void()> AAcao);

} // namespace ComponentesCaixa
