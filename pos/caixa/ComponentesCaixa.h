#pragma once

// Small pieces the cash-register windows share: amount edits whose keypad decimal key types the
// decimal comma, read-only boxes, and a labelled row in a form.

#include <QString>

class QFormLayout;
class QLineEdit;
class QWidget;

namespace ComponentesCaixa {

// An amount edit named ANome; the keypad's decimal key types ",".
[[nodiscard]] QLineEdit* CampoValor(QWidget* APai, const QString& ANome);
// A read-only box named ANome, right-aligned when AValor.
[[nodiscard]] QLineEdit* CampoLeitura(QWidget* APai, const QString& ANome, bool AValor = false);

} // namespace ComponentesCaixa
