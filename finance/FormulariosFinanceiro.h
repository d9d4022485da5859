#pragma once

// The finance and treasury windows the main window opens.
// Each factory makes the window with its owner and runs its creation event.

class QWidget;
class TfrmUniversal;

// The receivables.
[[nodiscard]] TfrmUniversal* CriarFrmContaReceber(QWidget* AOwner);
// The payables.
[[nodiscard]] TfrmUniversal* CriarFrmContaPagar(QWidget* AOwner);
// The back-office cash book.
[[nodiscard]] TfrmUniversal* CriarFrmCaixa(QWidget* AOwner);
// The bank movements.
[[nodiscard]] TfrmUniversal* CriarFrmMovimentacoesBancarias(QWidget* AOwner);
// The safe.
[[nodiscard]] TfrmUniversal* CriarFrmCofre(QWidget* AOwner);
// The card receivables.
[[nodiscard]] TfrmUniversal* CriarFrmControleCartao(QWidget* AOwner);
// The statements.
[[nodiscard]] TfrmUniversal* CriarFrmDemonstrativos(QWidget* AOwner);
// The bank register.
[[nodiscard]] TfrmUniversal* CriarfrmCadBancos(QWidget* AOwner);
// The payment-method register.
[[nodiscard]] TfrmUniversal* CriarFrmCadFormaPagto(QWidget* AOwner);
// The bank-account register.
[[nodiscard]] TfrmUniversal* CriarFrmCadContaCorrente(QWidget* AOwner);
// The chart of accounts.
[[nodiscard]] TfrmUniversal* CriarFrmCadPlanoContas(QWidget* AOwner);
// The instalment-book printing.
[[nodiscard]] TfrmUniversal* CriarFrmCarneImprimir(QWidget* AOwner);
// The receivables report filter.
[[nodiscard]] TfrmUniversal* CriarFrmRelCtaReceber(QWidget* AOwner);
