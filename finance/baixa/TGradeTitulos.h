#pragma once

// The title browsers' grids (payables and receivables): read-only, whole rows, painted by
// DesenharCelulaGrid, showing a list's chosen columns first, in order, under their titles.

#include <QStringList>

class QTableView;
class QWidget;

// The settled titles' grid of both browsers: columns and their titles.
[[nodiscard]] const QStringList& ColunasTitulosBaixados();
[[nodiscard]] const QStringList& LegendasTitulosBaixados();

[[nodiscard]] QTableView* CriarGradeTitulos(QWidget* APai, const char* ANome);
// The grid's model must be a QueryModel; the other columns are hidden.
void ConfigurarGradeTitulos(QTableView* AGrade, const QStringList& AColunas, const QStringList& ATitulos);
