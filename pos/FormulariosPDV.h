#pragma once

// The point-of-sale and sales-order windows the main window opens.
// Each factory makes the window with its owner and runs its creation event.

class QWidget;
class TfrmUniversal;

// The sale screen, full screen, on the program's data module.
[[nodiscard]] TfrmUniversal* CriarFrmPDV(QWidget* AOwner);
// The sales order list.
[[nodiscard]] TfrmUniversal* CriarFrmPedidoVendas(QWidget* AOwner);
