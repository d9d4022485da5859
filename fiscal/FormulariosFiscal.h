#pragma once

// The fiscal-document windows the main window opens.
// Each factory makes the window with its owner and runs its creation event.

class QWidget;
class TfrmUniversal;

// The NF-e list and issue window.
[[nodiscard]] TfrmUniversal* CriarFrmNotaFiscal(QWidget* AOwner);
// The office's NFC-e list.
[[nodiscard]] TfrmUniversal* CriarFrmManutencaoNFCe(QWidget* AOwner);
// The purchase-invoice entry.
[[nodiscard]] TfrmUniversal* CriarFrmNfeEntrada(QWidget* AOwner);
// The counter's list of issued sales, over the sale screen that opens it (Shift+I): its terminal
// kind, fiscal nature and open cash register are read from AOwner when it is the sale screen.
[[nodiscard]] TfrmUniversal* CriarFrmManutencaoNFCePDV(QWidget* AOwner);
