#pragma once

// The one band layout every stock report shares: a white title band with the title and the date
// and time of printing, a silver column header, one detail band per row and, for the position
// report, a summary with the count of products.

#include <QList>
#include <QString>

#include "platform/print/ReportDefinition.h"

enum class TFormatoColuna { fcTexto, fcCodigo, fcQuantidade, fcDinheiro, fcPercentual, fcData, fcEmBranco };

struct TColunaRelatorio
{
    // The query's column; empty for a ruled cell left blank to be filled in by hand.
    QString Campo;
    QString Legenda;
    double Largura = 80;
    TFormatoColuna Formato = TFormatoColuna::fcTexto;
    bool Negrito = false;
};

// The display mask of a format: quantities "#,##0.00", money "R$ #,##0.00", percentages "#0.00",
// dates "dd/mm/yyyy".
[[nodiscard]] QString MascaraDoFormato(TFormatoColuna AFormato);

// The report with the columns from the left in the given order; the widest text column takes
// what the others leave of the page's width and wraps its text. AResumoContagem, when not
// empty, is the summary's text before the count of rows ("Total de Produtos: ").
[[nodiscard]] ReportDefinition MontarRelatorioEstoque(const QString& ATitulo, const QList<TColunaRelatorio>& AColunas,
                                                      const QString& AResumoContagem = QString());
