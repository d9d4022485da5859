#pragma once

// The point-of-sale and sales-order windows the main window opens.
// Each factory makes the window with its owner and runs its creation event. A window whose
// own issue has not been built yet is a placeholder ("Em construção") under its real
// component name; building it changes only its factory.

class QWidget;
class TfrmUniversal;

// The sale screen, full screen, on the program's data module.
[[nodiscard]] TfrmUniversal* CriarFrmPDV(QWidget* AOwner);
// The sales order list (placeholder).
[[nodiscard]] TfrmUniversal* CriarFrmPedidoVendas(QWidget* AOwner);
