/*
 * Lays a ReportDefinition over an item model into a ReportDocument. Diagramador copies every model
 * row's values by header name, checks that fields and sums name existing columns, then walks the
 * bands with one vertical cursor: page headers, the title on the first page and column headers
 * open each page, detail bands repeat per row and summaries follow, breaking to a new page when a
 * band would cross the footer line. Page numbers are filled in once the page count is known, and
 * the data sheet is built last from the same definition and rows.
 */
#include "platform/print/ReportLayout.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <QAbstractItemModel>
#include <QDateTime>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QTextLayout>
#include <QTextOption>

#include "platform/money/Clock.h"
#include "platform/money/Errors.h"
#include "platform/money/Format.h"
#include "platform/print/ReportFonts.h"
#include "platform/print/ReportFormat.h"

namespace {

// Texts are measured on a device of exactly 96 dpi, the layout unit.
const QImage& dispositivoMedida()
{
    // 3780 dots per metre is 96 dots per inch (3780 × 0.0254 ≈ 96.01), so metrics taken on this
    // image come out in layout units; it is built once and shared.
    static const QImage imagem = [] {
        QImage i(1, 1, QImage::Format_ARGB32);
        i.setDotsPerMeterX(3780);
        i.setDotsPerMeterY(3780);
        return i;
    }();
    return imagem;
}

// Breaks texts into lines and measures them as they will print.
class Medidor
{
public:
    double alturaLinha(const ReportFont& f)
    {
        // Line spacing of the font in layout units; each line of a text is placed this far below
        // the previous one.
        return QFontMetricsF(fonte(f), &dispositivoMedida()).lineSpacing();
    }

    // Splits at newlines first, with carriage returns removed, so an empty paragraph gives an
    // empty line; each paragraph is then laid out by QTextLayout, breaking at word boundaries or,
    // for a word wider than the line, anywhere.
    QStringList quebrar(const QString& texto, const ReportFont& f, double largura)
    {
        QStringList linhas;
        const QFont qf = fonte(f);
        QString limpo = texto;
        limpo.remove(QLatin1Char('\r'));
        const QStringList paragrafos = limpo.split(QLatin1Char('\n'));
        for (const QString& paragrafo : paragrafos) {
            if (paragrafo.isEmpty()) {
                linhas.append(QString());
                continue;
            }
            QTextLayout layout(paragrafo, qf, &dispositivoMedida());
            QTextOption opcao;
            opcao.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout.setTextOption(opcao);
            layout.beginLayout();
            for (QTextLine linha = layout.createLine(); linha.isValid(); linha = layout.createLine()) {
                // A hair narrower than the element, so that a line still fits when printed.
                linha.setLineWidth(std::max(1.0, largura - 1.0));
                // Each line keeps the text Qt gave it, with trailing blanks cut so right or
                // centred alignment ignores them.
                QString parte = paragrafo.mid(linha.textStart(), linha.textLength());
                while (!parte.isEmpty() && parte.back().isSpace())
                    parte.chop(1);
                linhas.append(parte);
            }
            layout.endLayout();
        }
        return linhas;
    }

private:
    // Uses the same family mapping and point scaling as printing, at the measuring image's 96 dpi,
    // so a line measured here prints at the same width.
    QFont fonte(const ReportFont& f) { return ReportQFont(f, dispositivoMedida().logicalDpiY()); }
};

// A band resolved for the current row: its final height, grown or not, and its items relative to
// the band's top-left, before placement on a page.
struct FaixaResolvida
{
    double altura = 0;
    QList<ReportPlacedItem> itens;
    // Items whose text waits for the page count: index in itens and pattern.
    QList<std::pair<int, QString>> numerosPagina;
};

// A page-number text already on a page: its page index, its index in that page's items and the
// pattern to fill in once the pages are counted.
struct NumeroPendente
{
    int pagina;
    int item;
    QString padrao;
};

// Replaces every "%1", not only the first: "Total: %1" with "12" gives "Total: 12".
QString resolverPadrao(QString padrao, const QString& valor)
{
    return padrao.replace(QStringLiteral("%1"), valor);
}

// Used once per layout: executar keeps its cursor, open page and pending page numbers in members.
class Diagramador
{
public:
    // The clock is read once, so every date-time element and sheet cell shows the same moment.
    // Without a model there are no rows and no column check.
    Diagramador(const ReportDefinition& definicao, const QAbstractItemModel* modelo)
        : FDef(definicao), FAgora(Clock::now())
    {
        lerModelo(modelo);
        if (modelo)
            verificarColunas();
    }

    ReportDocument executar()
    {
        ReportDocument documento(FDef.title, FDef.page);
        FDoc = &documento;
        const QRectF area = FDef.page.contentRect();
        FEsquerda = area.left();
        FTopo = area.top();
        for (const ReportBand* faixa : FDef.bandsOf(ReportBandKind::PageFooter))
            FRodape += faixa->height;
        // FLimite is the bottom of the content area minus the summed heights of all page footers;
        // flow bands stop above it and footers are placed from it down.
        FLimite = area.bottom() - FRodape;

        // The first page is opened before any row, so a model with no rows still gives one page
        // with headers, summaries and footers.
        novaPagina();
        const QList<const ReportBand*> detalhes = FDef.bandsOf(ReportBandKind::Detail);
        for (const ReportRow& linha : FLinhas) {
            // FAtual is what fields in these bands read; after the loop it stays on the last row,
            // which summary and footer fields then show.
            FAtual = linha;
            for (const ReportBand* faixa : detalhes)
                colocarFluxo(*faixa);
        }
        for (const ReportBand* faixa : FDef.bandsOf(ReportBandKind::Summary))
            colocarFluxo(*faixa);
        // Only the last page is closed here; earlier ones are closed by novaPagina.
        fecharPagina();

        // Only now is the page count final: "Página %1 de %2" on the second of three pages becomes
        // "Página 2 de 3", replacing whatever lines the pattern was placed with.
        const QString total = QString::number(documento.pageCount());
        for (const NumeroPendente& n : FNumeros) {
            auto& texto = std::get<ReportPlacedText>(documento.pageItems(n.pagina)[n.item]);
            QString linha = n.padrao;
            linha.replace(QStringLiteral("%1"), QString::number(n.pagina + 1));
            linha.replace(QStringLiteral("%2"), total);
            texto.lines = QStringList{linha};
        }
        montarPlanilha(documento.dataSheet());
        // FDoc points at the local document only while it is being laid out.
        FDoc = nullptr;
        return documento;
    }

private:
    void lerModelo(const QAbstractItemModel* modelo)
    {
        // Names come from the horizontal header's display text and values from EditRole, so values
        // keep their types rather than display strings.
        QStringList nomes;
        if (modelo)
            for (int c = 0; c < modelo->columnCount(); ++c)
                nomes.append(modelo->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
        FColunas = std::make_shared<const ReportColumns>(nomes);
        if (!modelo)
            return;
        const int linhas = modelo->rowCount();
        FLinhas.reserve(linhas);
        for (int r = 0; r < linhas; ++r) {
            QVariantList valores;
            valores.reserve(nomes.size());
            for (int c = 0; c < nomes.size(); ++c)
                valores.append(modelo->data(modelo->index(r, c), Qt::EditRole));
            // Rows are numbered from 1, and every row shares one column-name object.
            FLinhas.append(ReportRow(FColunas, std::move(valores), r + 1));
        }
        // With no rows, FAtual is an empty row numbered 0 over the same columns.
        if (!FLinhas.isEmpty())
            FAtual = FLinhas.first();
        else
            FAtual = ReportRow(FColunas, QVariantList(), 0);
    }

    void verificarColunas() const
    {
        // Only fields without textOf and sums need a real column; counts and fields with their own
        // text function never read one. A missing name throws InvalidArgumentError naming the
        // field and the report title.
        const auto exigir = [this](const QString& coluna) {
            if (FColunas->indexOf(coluna) < 0)
                throw InvalidArgumentError(
                    QStringLiteral("Campo \"%1\" não encontrado nos dados do relatório \"%2\".").arg(coluna, FDef.title));
        };
        for (const ReportBand& faixa : FDef.bands)
            for (const ReportElement& e : faixa.elements) {
                if (const auto* campo = std::get_if<ReportField>(&e); campo && !campo->textOf)
                    exigir(campo->column);
                if (const auto* agregado = std::get_if<ReportAggregate>(&e);
                    agregado && agregado->function == ReportAggregateFunction::Sum)
                    exigir(agregado->column);
            }
    }

    Currency soma(const QString& coluna) const
    {
        // Starts from a default Currency and adds every value ReportValueToCurrency can read;
        // nulls, dates and unreadable text are skipped, counting as 0.
        Currency total;
        for (const ReportRow& linha : FLinhas)
            if (const auto valor = ReportValueToCurrency(linha.value(coluna)))
                total += *valor;
        return total;
    }

    QVariant valorAgregado(const ReportAggregate& a) const
    {
        if (a.function == ReportAggregateFunction::Sum)
            return QVariant::fromValue(soma(a.column));
        // Count is the number of all model rows, not of rows on one page.
        return QVariant::fromValue(static_cast<qint64>(FLinhas.size()));
    }

    // The text an element shows on the current row; nothing for elements without text.
    std::optional<std::pair<QString, QColor>> textoDe(const ReportElement& e, const ReportRow& linha) const
    {
        if (const auto* t = std::get_if<ReportText>(&e))
            return std::pair{t->text, t->style.color};
        // A field's text comes from textOf when set, else from the column value under the mask;
        // colorOf likewise replaces the style colour per row.
        if (const auto* c = std::get_if<ReportField>(&e))
            return std::pair{c->textOf ? c->textOf(linha) : FormatReportValue(linha.value(c->column), c->mask),
                             c->colorOf ? c->colorOf(linha) : c->style.color};
        if (const auto* d = std::get_if<ReportDateTime>(&e))
            return std::pair{FormatDateTime(d->mask, FAgora), d->style.color};
        if (const auto* a = std::get_if<ReportAggregate>(&e))
            return std::pair{resolverPadrao(a->pattern, FormatReportValue(valorAgregado(*a), a->mask)),
                             a->style.color};
        // A page number keeps its raw pattern here; executar fills it in once the pages are
        // counted.
        if (const auto* p = std::get_if<ReportPageNumber>(&e))
            return std::pair{p->pattern, p->style.color};
        return std::nullopt;
    }

    // Lines have no rectangle; text elements give their rect and style; boxes, images and custom
    // elements give their rect with no style, which is how emOrdemDeLeitura leaves them out.
    static std::pair<QRectF, const ReportTextStyle*> retanguloTexto(const ReportElement& e)
    {
        return std::visit(
            [](const auto& x) -> std::pair<QRectF, const ReportTextStyle*> {
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<T, ReportLine>)
                    return {QRectF(), nullptr};
                else if constexpr (std::is_same_v<T, ReportText> || std::is_same_v<T, ReportField> ||
                                   std::is_same_v<T, ReportDateTime> || std::is_same_v<T, ReportPageNumber> ||
                                   std::is_same_v<T, ReportAggregate>)
                    return {x.rect, &x.style};
                else
                    return {x.rect, nullptr};
            },
            e);
    }

    // Decodes each image once per data address and reuses the result for later bands; bytes that
    // do not decode give a null image, which Pintor skips.
    const QImage& imagem(const QByteArray& bytes)
    {
        auto it = FImagens.find(bytes.constData());
        if (it == FImagens.end())
            it = FImagens.insert(bytes.constData(), QImage::fromData(bytes));
        return it.value();
    }

    // Two passes: first each element with text is measured and, in a band that can grow, the
    // tallest wrapped text sets the band's height; then items are emitted in element order, so
    // later elements draw over earlier ones.
    FaixaResolvida resolver(const ReportBand& faixa)
    {
        FaixaResolvida r;
        const double largura = FDef.bandWidth();
        double altura = faixa.height;
        QList<ReportPlacedText> textos;
        QList<int> posicaoTexto;  // element index of each text
        for (int i = 0; i < faixa.elements.size(); ++i) {
            const ReportElement& e = faixa.elements.at(i);
            const auto texto = textoDe(e, FAtual);
            if (!texto)
                continue;
            const auto [rect, estilo] = retanguloTexto(e);
            ReportPlacedText t;
            t.rect = rect;
            t.style = *estilo;
            t.style.color = texto->second;
            t.lineHeight = FMedidor.alturaLinha(estilo->font);
            if (estilo->wordWrap) {
                t.lines = FMedidor.quebrar(texto->first, estilo->font, rect.width());
                if (faixa.canGrow) {
                    // The height needed keeps the gaps above and below the text: top 2 and bottom
                    // 18 in a 20-unit band, with three lines of 13, needs 2 + 39 + 2 = 43.
                    const double necessaria = rect.top() + t.lines.size() * t.lineHeight + (faixa.height - rect.bottom());
                    altura = std::max(altura, necessaria);
                } else {
                    // A band that cannot grow keeps only the lines that fit, at least one: a
                    // 16-unit rect with 13-unit lines holds one, and the 0.01 lets 26 / 13 count
                    // as two even when the division lands a hair below.
                    const int cabem = std::max(1, static_cast<int>(std::floor(rect.height() / t.lineHeight + 0.01)));
                    t.lines = t.lines.mid(0, cabem);
                }
                // The rect grows to hold the lines kept and never shrinks.
                t.rect.setHeight(std::max(rect.height(), t.lines.size() * t.lineHeight));
            } else {
                // Unwrapped text stays one line, cut at the rect's sides by the painter's clip.
                t.lines = QStringList{texto->first};
            }
            textos.append(t);
            posicaoTexto.append(i);
        }
        const double crescimento = altura - faixa.height;
        // Rects reaching the band's bottom, within 0.5, stretch by the growth so frames and custom
        // drawings follow a taller band; others keep their size.
        const auto esticar = [&](QRectF rect) {
            if (crescimento > 0 && std::abs(rect.bottom() - faixa.height) < 0.5)
                rect.setBottom(rect.bottom() + crescimento);
            return rect;
        };

        // The background goes first so it lies under every element, and covers the grown height.
        if (faixa.background.isValid())
            r.itens.append(ReportPlacedFill{QRectF(0, 0, largura, altura), faixa.background});
        int proximoTexto = 0;
        for (int i = 0; i < faixa.elements.size(); ++i) {
            const ReportElement& e = faixa.elements.at(i);
            // posicaoTexto is ascending, so walking it with proximoTexto matches each text to its
            // element without a search.
            if (proximoTexto < posicaoTexto.size() && posicaoTexto.at(proximoTexto) == i) {
                // The index is within this band; colocar adds the page's item count to make it an
                // index on the page.
                if (const auto* p = std::get_if<ReportPageNumber>(&e))
                    r.numerosPagina.append({static_cast<int>(r.itens.size()), p->pattern});
                r.itens.append(textos.at(proximoTexto++));
            } else if (const auto* l = std::get_if<ReportLine>(&e)) {
                QPointF de = l->from;
                QPointF ate = l->to;
                // Line ends lying on the band's bottom move down with the growth, so a rule under
                // a grown band stays under it.
                if (crescimento > 0 && std::abs(de.y() - faixa.height) < 0.5)
                    de.ry() += crescimento;
                if (crescimento > 0 && std::abs(ate.y() - faixa.height) < 0.5)
                    ate.ry() += crescimento;
                r.itens.append(ReportPlacedLine{de, ate, l->color, l->width});
            } else if (const auto* b = std::get_if<ReportBox>(&e)) {
                r.itens.append(ReportPlacedBox{esticar(b->rect), b->frame, b->fill, b->frameWidth});
            } else if (const auto* im = std::get_if<ReportImage>(&e)) {
                // Images keep their rect and do not stretch.
                r.itens.append(ReportPlacedImage{im->rect, imagem(im->bytes), im->keepAspectRatio});
            } else if (const auto* c = std::get_if<ReportCustom>(&e)) {
                // The custom item keeps a copy of the current row, so it paints that row when the
                // document is painted.
                r.itens.append(ReportPlacedCustom{esticar(c->rect), c->paint, FAtual});
            }
        }
        r.altura = altura;
        return r;
    }

    void colocar(FaixaResolvida faixa, double y)
    {
        // Items move from band coordinates to the sheet: right by the left margin and down to y.
        const QPointF deslocamento(FEsquerda, y);
        auto& itens = FDoc->pageItems(FPagina);
        // base is the page's item count before this band, so pending page numbers point at their
        // items on the page.
        const int base = static_cast<int>(itens.size());
        for (ReportPlacedItem& item : faixa.itens) {
            std::visit(
                [&](auto& x) {
                    using T = std::decay_t<decltype(x)>;
                    // A line moves both ends; every other item type has a rect.
                    if constexpr (std::is_same_v<T, ReportPlacedLine>) {
                        x.from += deslocamento;
                        x.to += deslocamento;
                    } else {
                        x.rect.translate(deslocamento);
                    }
                },
                item);
            itens.append(std::move(item));
        }
        for (const auto& [indice, padrao] : faixa.numerosPagina)
            FNumeros.append(NumeroPendente{FPagina, base + indice, padrao});
    }

    void colocarFixa(const ReportBand& faixa)
    {
        // Places a band at the cursor with no room check; headers and the title always go on the
        // page being opened.
        FaixaResolvida r = resolver(faixa);
        const double altura = r.altura;
        colocar(std::move(r), FY);
        FY += altura;
    }

    // A band of the flow (detail, summary): on a new page when it does not fit, unless the page
    // holds nothing of the flow yet (a band taller than a page prints cut rather than forever).
    void colocarFluxo(const ReportBand& faixa)
    {
        FaixaResolvida r = resolver(faixa);
        // The 0.01 absorbs rounding, so a band ending exactly on FLimite stays; FY 1000, height 60
        // and FLimite 1047 break to a new page, unless no flow band is on this page yet.
        if (FY + r.altura > FLimite + 0.01 && FTemFluxo)
            novaPagina();
        const double altura = r.altura;
        colocar(std::move(r), FY);
        FY += altura;
        FTemFluxo = true;
    }

    void novaPagina()
    {
        // The previous page gets its footers before the next is added; FPagina −1 means no page
        // yet.
        if (FPagina >= 0)
            fecharPagina();
        FDoc->addPage();
        ++FPagina;
        FY = FTopo;
        FTemFluxo = false;
        for (const ReportBand* faixa : FDef.bandsOf(ReportBandKind::PageHeader))
            colocarFixa(*faixa);
        // Order on each page: page headers, then the title on the first page only, then column
        // headers.
        if (FPagina == 0)
            for (const ReportBand* faixa : FDef.bandsOf(ReportBandKind::Title))
                colocarFixa(*faixa);
        for (const ReportBand* faixa : FDef.bandsOf(ReportBandKind::ColumnHeader))
            colocarFixa(*faixa);
    }

    void fecharPagina()
    {
        // Footers stack from FLimite down, not from the cursor, so they sit at the page bottom
        // whatever the flow left free.
        double y = FLimite;
        for (const ReportBand* faixa : FDef.bandsOf(ReportBandKind::PageFooter)) {
            FaixaResolvida r = resolver(*faixa);
            const double altura = r.altura;
            colocar(std::move(r), y);
            y += altura;
        }
    }

    // ---- the data sheet ----

    static ReportSheetCell celula(const ReportField& c, const ReportRow& linha)
    {
        // A field's sheet cell holds textOf's text without a mask, or else the raw typed value
        // with the field's mask, so the spreadsheet keeps numbers and dates.
        if (c.textOf)
            return ReportSheetCell{c.textOf(linha), QString(), c.style.font.bold};
        return ReportSheetCell{linha.value(c.column), c.mask, c.style.font.bold};
    }

    QList<ReportSheetCell> celulas(const ReportElement& e, const ReportRow& linha) const
    {
        if (const auto* t = std::get_if<ReportText>(&e))
            return {ReportSheetCell{t->text, QString(), t->style.font.bold}};
        if (const auto* c = std::get_if<ReportField>(&e))
            return {celula(*c, linha)};
        if (const auto* d = std::get_if<ReportDateTime>(&e))
            return {ReportSheetCell{FormatDateTime(d->mask, FAgora), QString(), d->style.font.bold}};
        if (const auto* a = std::get_if<ReportAggregate>(&e)) {
            QList<ReportSheetCell> r;
            // An aggregate splits at its first "%1" into up to three cells: the trimmed text
            // before, the typed value with its mask, and the trimmed text after; "Total: %1 itens"
            // gives "Total:", the value, "itens". Without "%1" only the pattern text is kept.
            const qsizetype marca = a->pattern.indexOf(QStringLiteral("%1"));
            const QString antes = marca < 0 ? a->pattern : a->pattern.left(marca);
            const QString depois = marca < 0 ? QString() : a->pattern.mid(marca + 2);
            if (!antes.isEmpty())
                r.append(ReportSheetCell{antes.trimmed(), QString(), a->style.font.bold});
            if (marca >= 0)
                r.append(ReportSheetCell{valorAgregado(*a), a->mask, a->style.font.bold});
            if (!depois.trimmed().isEmpty())
                r.append(ReportSheetCell{depois.trimmed(), QString(), a->style.font.bold});
            return r;
        }
        return {};
    }

    // The elements with text of some bands, in reading order: by their top, then from the left.
    static QList<const ReportElement*> emOrdemDeLeitura(const QList<const ReportBand*>& faixas)
    {
        QList<const ReportElement*> elementos;
        for (const ReportBand* faixa : faixas)
            for (const ReportElement& e : faixa->elements)
                if (retanguloTexto(e).second && !std::holds_alternative<ReportPageNumber>(e))
                    elementos.append(&e);
        // Elements whose tops differ by less than 1 unit count as one line and go left to right;
        // stable_sort keeps band order among ties.
        std::stable_sort(elementos.begin(), elementos.end(), [](const ReportElement* a, const ReportElement* b) {
            const QRectF ra = retanguloTexto(*a).first;
            const QRectF rb = retanguloTexto(*b).first;
            if (std::abs(ra.top() - rb.top()) >= 1)
                return ra.top() < rb.top();
            return ra.left() < rb.left();
        });
        return elementos;
    }

    void montarPlanilha(ReportDataSheet& planilha) const
    {
        // The heading comes from the title bands, or the page headers when there is no title; a
        // new heading row starts where an element's top differs by 1 unit or more from the current
        // row's.
        QList<const ReportBand*> titulo = FDef.bandsOf(ReportBandKind::Title);
        if (titulo.isEmpty())
            titulo = FDef.bandsOf(ReportBandKind::PageHeader);
        double topoLinha = -1e9;
        for (const ReportElement* e : emOrdemDeLeitura(titulo)) {
            const double topo = retanguloTexto(*e).first.top();
            if (planilha.heading.isEmpty() || std::abs(topo - topoLinha) >= 1) {
                planilha.heading.append(QList<ReportSheetCell>());
                topoLinha = topo;
            }
            // Heading cells read FAtual, which is the last row once the layout has run.
            planilha.heading.last().append(celulas(*e, FAtual));
        }

        QList<const ReportField*> campos;
        // Columns are the detail fields, each band's sorted left to right, bands in their order.
        for (const ReportBand* faixa : FDef.bandsOf(ReportBandKind::Detail)) {
            QList<const ReportField*> daFaixa;
            for (const ReportElement& e : faixa->elements)
                if (const auto* c = std::get_if<ReportField>(&e))
                    daFaixa.append(c);
            std::stable_sort(daFaixa.begin(), daFaixa.end(),
                             [](const ReportField* a, const ReportField* b) { return a->rect.left() < b->rect.left(); });
            campos += daFaixa;
        }
        QList<const ReportText*> legendas;
        for (const ReportBand* faixa : FDef.bandsOf(ReportBandKind::ColumnHeader))
            for (const ReportElement& e : faixa->elements)
                if (const auto* t = std::get_if<ReportText>(&e))
                    legendas.append(t);
        for (const ReportField* campo : campos) {
            // The caption above the column: the one that shares the most of its width.
            ReportSheetColumn coluna{QString(), campo->rect.width()};
            double melhor = 0;
            for (const ReportText* legenda : legendas) {
                // Overlap width: a field spanning 100–200 with captions at 90–150 and 150–260
                // shares 50 with each, and the first keeps it; no overlap leaves the caption
                // empty.
                const double comum = std::min(campo->rect.right(), legenda->rect.right()) -
                                     std::max(campo->rect.left(), legenda->rect.left());
                if (comum > melhor) {
                    melhor = comum;
                    coluna.caption = legenda->text;
                }
            }
            planilha.columns.append(coluna);
        }
        planilha.rows.reserve(FLinhas.size());
        for (const ReportRow& linha : FLinhas) {
            QList<ReportSheetCell> celulasLinha;
            for (const ReportField* campo : campos)
                celulasLinha.append(celula(*campo, linha));
            planilha.rows.append(celulasLinha);
        }
        for (const ReportBand* faixa : FDef.bandsOf(ReportBandKind::Summary)) {
            QList<ReportSheetCell> linha;
            // Each summary band gives one sheet row of its text elements in reading order; a band
            // with none gives no row.
            for (const ReportElement* e : emOrdemDeLeitura({faixa}))
                linha.append(celulas(*e, FAtual));
            if (!linha.isEmpty())
                planilha.summary.append(linha);
        }
    }

    const ReportDefinition& FDef;
    const QDateTime FAgora;
    std::shared_ptr<const ReportColumns> FColunas;
    QList<ReportRow> FLinhas;
    ReportRow FAtual;
    Medidor FMedidor;
    QHash<const char*, QImage> FImagens;

    // Set only while executar runs.
    ReportDocument* FDoc = nullptr;
    int FPagina = -1;
    double FEsquerda = 0;
    double FTopo = 0;
    double FRodape = 0;
    // FLimite is fixed for the whole report; FY, FPagina and FTemFluxo change as bands are placed.
    double FLimite = 0;
    double FY = 0;
    bool FTemFluxo = false;
    QList<NumeroPendente> FNumeros;
};

} // namespace

ReportDocument LayoutReport(const ReportDefinition& definicao, const QAbstractItemModel* modelo)
{
    // A new layouter per call, so no state carries from one report to the next.
    return Diagramador(definicao, modelo).executar();
}

QStringList ReportWrapText(const QString& texto, const ReportFont& fonte, double largura)
{
    // The same breaking and measuring the layout applies to word-wrapped elements.
    return Medidor().quebrar(texto, fonte, largura);
}

double ReportLineHeight(const ReportFont& fonte)
{
    return Medidor().alturaLinha(fonte);
}
