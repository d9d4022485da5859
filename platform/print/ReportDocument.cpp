/*
 * Paints a laid-out report one page at a time and pulls out its text. paintPage scales the painter
 * from layout units to the device's resolution, then a Pintor visitor draws each placed item in
 * placement order, so later items cover earlier ones. Fonts are built once per distinct style for
 * the device's vertical dpi and cached for that one paintPage call.
 */
#include "platform/print/ReportDocument.h"

#include <algorithm>

#include <QHash>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>

#include "platform/print/ReportFonts.h"

namespace {

QString chaveFonte(const ReportFont& f)
{
    // Key for the font cache, made of every ReportFont field that changes the QFont; a bold
    // 8-point Arial gives "Arial|8|b--".
    return f.family + QLatin1Char('|') + QString::number(f.pointSize) + QLatin1Char('|') +
           QLatin1Char(f.bold ? 'b' : '-') + QLatin1Char(f.italic ? 'i' : '-') +
           QLatin1Char(f.underline ? 'u' : '-');
}

class Pintor
{
public:
    Pintor(QPainter& painter, double dpi) : FPainter(painter), FDpi(dpi) {}

    void operator()(const ReportPlacedText& t)
    {
        if (t.lines.isEmpty())
            return;
        FPainter.setFont(fonte(t.style.font));
        FPainter.setPen(t.style.color);
        // Vertical alignment moves the whole block of lines: a 20-unit rect with one 13-unit line
        // starts 3.5 lower when centred and 7 lower at the bottom, and a block taller than the
        // rect starts above it.
        const double altura = t.lineHeight * t.lines.size();
        double topo = t.rect.top();
        if (t.style.alignment & Qt::AlignVCenter)
            topo += (t.rect.height() - altura) / 2;
        else if (t.style.alignment & Qt::AlignBottom)
            topo += t.rect.height() - altura;
        const Qt::Alignment horizontal = t.style.alignment & Qt::AlignHorizontal_Mask;
        FPainter.save();
        // Text never runs into the next column; glyphs may reach above and below their lines.
        FPainter.setClipRect(QRectF(t.rect.left(), std::min(topo, t.rect.top()) - t.lineHeight,
                                    t.rect.width(), std::max(altura, t.rect.height()) + 2 * t.lineHeight));
        // Each line gets its own one-line rect, aligned horizontally as styled and centred in its
        // line height.
        for (int i = 0; i < t.lines.size(); ++i)
            FPainter.drawText(QRectF(t.rect.left(), topo + i * t.lineHeight, t.rect.width(), t.lineHeight),
                              static_cast<int>(horizontal | Qt::AlignVCenter | Qt::TextSingleLine),
                              t.lines.at(i));
        FPainter.restore();
    }

    void operator()(const ReportPlacedFill& f) { FPainter.fillRect(f.rect, f.color); }

    void operator()(const ReportPlacedLine& l)
    {
        FPainter.setPen(QPen(l.color, l.width));
        FPainter.drawLine(l.from, l.to);
    }

    void operator()(const ReportPlacedBox& b)
    {
        if (b.fill.isValid())
            FPainter.fillRect(b.rect, b.fill);
        if (b.frame.isValid()) {
            FPainter.setPen(QPen(b.frame, b.frameWidth));
            FPainter.setBrush(Qt::NoBrush);
            FPainter.drawRect(b.rect);
        }
    }

    void operator()(const ReportPlacedImage& i)
    {
        if (i.image.isNull())
            return;
        QRectF alvo = i.rect;
        // The image takes the largest size of its own proportions that fits the rect, centred
        // there: 200 × 100 into 100 × 100 becomes 100 × 50, 25 units down.
        if (i.keepAspectRatio) {
            QSizeF tamanho = QSizeF(i.image.size());
            tamanho.scale(i.rect.size(), Qt::KeepAspectRatio);
            alvo = QRectF(QPointF(), tamanho);
            alvo.moveCenter(i.rect.center());
        }
        FPainter.drawImage(alvo, i.image);
    }

    void operator()(const ReportPlacedCustom& c)
    {
        if (!c.paint)
            return;
        // Save and restore keep any pen, clip or transform the callback sets from reaching later
        // items.
        FPainter.save();
        c.paint(FPainter, c.rect, c.row);
        FPainter.restore();
    }

private:
    // Builds a device font once per key and returns a reference into the hash; setFont uses it at
    // once, before any later insert.
    const QFont& fonte(const ReportFont& f)
    {
        const QString chave = chaveFonte(f);
        auto it = FFontes.find(chave);
        if (it == FFontes.end())
            it = FFontes.insert(chave, ReportQFont(f, FDpi));
        return it.value();
    }

    QPainter& FPainter;
    double FDpi;
    QHash<QString, QFont> FFontes;
};

} // namespace

ReportDocument::ReportDocument(const QString& titulo, const ReportPageSetup& pagina)
    : FTitulo(titulo), FPagina(pagina)
{
}

QList<ReportPlacedItem>& ReportDocument::addPage()
{
    FPaginas.append(QList<ReportPlacedItem>());
    return FPaginas.last();
}

void ReportDocument::paintPage(QPainter& painter, int indice) const
{
    // An out-of-range index paints nothing.
    if (indice < 0 || indice >= FPaginas.size())
        return;
    const QPaintDevice* dispositivo = painter.device();
    // Without a device, 96 dpi is assumed, which makes the scale 1.
    const double dpiX = dispositivo ? dispositivo->logicalDpiX() : ReportUnitsPerInch;
    const double dpiY = dispositivo ? dispositivo->logicalDpiY() : ReportUnitsPerInch;
    painter.save();
    // A 600 dpi printer gives a scale of 6.25, so one layout unit covers 6.25 device pixels and
    // the report keeps its paper size.
    painter.scale(dpiX / ReportUnitsPerInch, dpiY / ReportUnitsPerInch);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Font sizes use only the vertical dpi; ReportQFont divides by it to undo the device's own
    // point scaling under this transform.
    Pintor pintor(painter, dpiY);
    for (const ReportPlacedItem& item : FPaginas.at(indice))
        std::visit(pintor, item);
    painter.restore();
}

QStringList ReportDocument::pageText(int indice) const
{
    QStringList textos;
    if (indice < 0 || indice >= FPaginas.size())
        return textos;
    for (const ReportPlacedItem& item : FPaginas.at(indice))
        if (const auto* t = std::get_if<ReportPlacedText>(&item))
            textos.append(t->lines.join(QLatin1Char(' ')));
    return textos;
}
