/*
 * Prints plain lines in 9-point monospace on a printer the caller has already set up. The lines
 * are split into pages of as many lines as fit the printable area, and only the printer's page
 * range is printed.
 */
#include "platform/print/TextPrint.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>

#include "platform/money/Errors.h"

void PrintTextLines(QPrinter& impressora, const QStringList& linhas, bool centralizar, const QString& titulo)
{
    impressora.setDocName(titulo);
    impressora.setCreator(QStringLiteral("Zavo"));
    QFont fonte(QStringLiteral("Courier New"), 9);
    fonte.setStyleHint(QFont::TypeWriter);
    fonte.setFixedPitch(true);

    QPainter pintor;
    if (!pintor.begin(&impressora))
        throw InputOutputError(QStringLiteral("Não foi possível iniciar a impressão em %1").arg(impressora.printerName()));
    pintor.setFont(fonte);
    const QFontMetricsF metricas(fonte, &impressora);
    // Painting starts at the printable area's origin, so the page is that area's size placed at
    // 0,0.
    const QRectF area = impressora.pageLayout().paintRectPixels(impressora.resolution());
    const QRectF pagina(0, 0, area.width(), area.height());
    const qreal altura = metricas.lineSpacing();
    // Each page holds at least one line, and there is one page even when there are no lines. For
    // example, 130 lines at 60 per page make 3 pages.
    const int porPagina = std::max(1, static_cast<int>(pagina.height() / altura));
    const int paginas = std::max<int>(1, static_cast<int>((linhas.size() + porPagina - 1) / porPagina));
    const int primeira = impressora.fromPage() > 0 ? impressora.fromPage() : 1;
    // A from or to of 0 means no range, and a range that runs past the end is cut at the last
    // page.
    const int ultima = impressora.toPage() > 0 ? std::min(impressora.toPage(), paginas) : paginas;

    for (int p = primeira; p <= ultima; ++p) {
        if (p > primeira)
            impressora.newPage();
        for (int i = 0; i < porPagina; ++i) {
            const qsizetype n = static_cast<qsizetype>(p - 1) * porPagina + i;
            if (n >= linhas.size())
                break;
            const QRectF linha(pagina.left(), pagina.top() + i * altura, pagina.width(), altura);
            pintor.drawText(linha, (centralizar ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter, linhas[n]);
        }
    }
    pintor.end();
}
