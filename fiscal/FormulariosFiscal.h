#pragma once

// The fiscal-document windows the main window opens.
// Each factory makes the window with its owner and runs its creation event. A window whose
// own issue has not been built yet is a placeholder ("Em construção") under its real
// component name; building it changes only its factory.

class QWidget;
class TfrmUniversal;

// The NF-e list and issue window.
[[nodiscard]] TfrmUniversal* CriarFrmNotaFiscal(QWidget* AOwner);
// The NFC-e maintenance (placeholder).
[[nodiscard]] TfrmUniversal* CriarFrmManutencaoNFCe(QWidget* AOwner);
// The purchase-invoice entry.
[[nodiscard]] TfrmUniversal* CriarFrmNfeEntrada(QWidget* AOwner);
