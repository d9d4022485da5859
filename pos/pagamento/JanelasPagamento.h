#pragma once

// What the payment dialogs' windows share: the customer and payment-method code edits with their
// "Pesquisa" dialogs (F8), a read-only grid, and a key bound to an action of the window.

#include <functional>

#include <QKeySequence>
#include <QString>

class QAction;
class QTableWidget;
class QWidget;
class TEditCodigoPesquisa;
class TdmConexao;

namespace JanelasPagamento
{
// Customers whose ATIVO is not 'NAO', by code or name.
TEditCodigoPesquisa* EditCliente(TdmConexao& ADm, QWidget* APai);
// Methods of the given TIPO_PAGAMENTO values (quoted SQL list, fixed in the code).
TEditCodigoPesquisa* EditFormaPagto(TdmConexao& ADm, QWidget* APai, const QString& ATipos);
QTableWidget* Grade(QWidget* APai, const QString& ANome, const QStringList& AColunas);
// A key seen wherever the focus is inside the window.
QAction* Tecla(QWidget* AJanela, const QString& ANome, const QKeySequence& ATecla, std::function<void()> AAcao);
} // namespace JanelasPagamento
