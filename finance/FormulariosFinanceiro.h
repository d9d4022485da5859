#pragma once

// The finance and treasury windows the main window opens.
// Each factory makes the window with its owner and runs its creation event. A window whose
// own issue has not been built yet is a placeholder ("Em construção") under its real
// component name; building it changes only its factory.

class QWidget;
class TfrmUniversal;

// The receivables (placeholder).
[[nodiscard]] TfrmUniversal* CriarFrmContaReceber(QWidget* AOwner);
// The payables.
[[nodiscard]] TfrmUniversal* CriarFrmContaPagar(QWidget* AOwner);
// The back-office cash book.
[[nodiscard]] TfrmUniversal* CriarFrmCaixa(QWidget* AOwner);
// The bank movements.
[[nodiscard]] TfrmUniversal* CriarFrmMovimentacoesBancarias(QWidget* AOwner);
// The safe (placeholder).
[[nodiscard]] TfrmUniversal* CriarFrmCofre(QWidget* AOwner);
// The card receivables (placeholder).
[[nodiscard]] TfrmUniversal* CriarFrmControleCartao(QWidget* AOwner);
// The statements.
[[nodiscard]] TfrmUniversal* CriarFrmDemonstrativos(QWidget* AOwner);
// The bank register (placeholder).
[[nodiscard]] TfrmUniversal* CriarfrmCadBancos(QWidget* AOwner);
// The payment-method register (placeholder).
[[nodiscard]] TfrmUniversal* CriarFrmCadFormaPagto(QWidget* AOwner);
// The bank-account register (placeholder).
[[nodiscard]] TfrmUniversal* CriarFrmCadContaCorrente(QWidget* AOwner);
// The chart of accounts (placeholder).
[[nodiscard]] TfrmUniversal* CriarFrmCadPlanoContas(QWidget* AOwner);
// The instalment-book printing (placeholder).
[[nodiscard]] TfrmUniversal* CriarFrmCarneImprimir(QWidget* AOwner);
// The receivables report filter (placeholder).
[[nodiscard]] TfrmUniversal* CriarFrmRelCtaReceber(QWidget* AOwner);
