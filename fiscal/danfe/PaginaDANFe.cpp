/*
 * Each drawing call appends one placed item to the item list of the page chosen at construction,
 * so items are painted in the order they were added. Text measuring and wrapping go through the
 * report layout functions, so the heights computed here match what PDF, printer and preview draw.
 */
#include "fiscal/danfe/PaginaDANFe.h"

#include "platform/print/ReportLayout.h"

ReportFont TPaginaDANFe::Fonte(double pontos, bool negrito, const QString& familia)
{
    ReportFont f;
    f.family = familia;
    f.pointSize = pontos;
    f.bold = negrito;
    return f;
}

QStringList TPaginaDANFe::Quebrar(const QString& texto, const ReportFont& fonte, double largura)
{
    return ReportWrapText(texto, fonte, largura);
}

double TPaginaDANFe::AlturaLinha(const ReportFont& fonte) { return ReportLineHeight(fonte); }

double TPaginaDANFe::Texto(const QRectF& r, const QString& texto, const ReportFont& fonte, Qt::Alignment alinhamento,
                           bool cortar, const QColor& cor)
{
    // An empty text places nothing and takes no height, so callers can stack optional fields
    // without leaving gaps.
    if (texto.isEmpty())
        return 0;
    ReportPlacedText t;
    t.lineHeight = AlturaLinha(fonte);
    t.lines = Quebrar(texto, fonte, r.width());
    if (cortar) {
        // At least one line is always kept even when the rectangle is lower than a line. For
        // example, a box 10 units high with 4-unit lines keeps 10 / 4 = 2.5, truncated to 2 lines.
        const int cabem = std::max(1, static_cast<int>(r.height() / t.lineHeight));
        while (t.lines.size() > cabem)
            t.lines.removeLast();
    }
    t.style.font = fonte;
    t.style.color = cor;
    t.style.alignment = alinhamento;
    t.rect = r;
    // With no vertical flag given, the text starts at the top; a vertical flag the caller passes
    // is kept.
    if (!(alinhamento & Qt::AlignVertical_Mask))
        t.style.alignment |= Qt::AlignTop;
    itens().append(t);
    // The height of the lines actually kept, which callers add to their running position.
    return t.lineHeight * t.lines.size();
}

void TPaginaDANFe::Campo(const QRectF& r, const QString& rotulo, const QString& valor, Qt::Alignment alinhamento,
                         double pontos, bool negrito)
{
    Caixa(r);
    const ReportFont fr = Fonte(5);
    const double hr = AlturaLinha(fr);
    // The caption, in 5-point type, is cut to a single line and inset 2 units on each side and 1
    // from the top. The value fills the remaining height and is centred vertically.
    Texto(QRectF(r.left() + 2, r.top() + 1, r.width() - 4, hr), rotulo, fr, Qt::AlignLeft | Qt::AlignTop, true);
    Texto(QRectF(r.left() + 2, r.top() + 1 + hr, r.width() - 4, r.height() - hr - 1), valor, Fonte(pontos, negrito),
          alinhamento | Qt::AlignVCenter, true);
}

void TPaginaDANFe::Caixa(const QRectF& r, double espessura)
{
    ReportPlacedBox b;
    b.rect = r;
    b.frame = Qt::black;
    b.frameWidth = espessura;
    itens().append(b);
}

void TPaginaDANFe::Linha(const QPointF& de, const QPointF& ate, double espessura)
{
    ReportPlacedLine l;
    l.from = de;
    l.to = ate;
    l.color = Qt::black;
    l.width = espessura;
    itens().append(l);
}

void TPaginaDANFe::Imagem(const QRectF& r, const QImage& imagem)
{
    if (imagem.isNull())
        return;
    ReportPlacedImage i;
    i.rect = r;
    i.image = imagem;
    itens().append(i);
}

void TPaginaDANFe::Desenho(const QRectF& r, std::function<void(QPainter&, const QRectF&)> pintar)
{
    ReportPlacedCustom c;
    c.rect = r;
    // The report painter also hands over a row, which is dropped here so callers draw with only
    // the painter and the area.
    c.paint = [pintar = std::move(pintar)](QPainter& p, const QRectF& area, const ReportRow&) { pintar(p, area); };
    itens().append(c);
}
