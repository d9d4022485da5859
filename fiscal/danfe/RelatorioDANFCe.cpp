/*
 * Lays the DANFCe lines out on one report page in two passes over the same lines. The first pass
 * adds up the height they need and sizes a custom page of the roll's width from it. The second
 * pass walks the lines from the top of the content area, placing separators, QR codes and
 * unwrapped text rows.
 */
#include "fiscal/danfe/RelatorioDANFCe.h"

#include "fiscal/danfe/PaginaDANFe.h"
#include "fiscal/danfe/QRCodeDANFe.h"
#include "fiscal/danfe/TConteudoDANFCe.h"
#include "fiscal/danfe/TLinhasDANFCe.h"

ReportDocument MontarRelatorioDANFCe(const TConteudoDANFCe& conteudo, const TConfigRelatorioDANFCe& config)
{
    const QList<TLinhaDANFCe> linhas = LinhasDANFCe(conteudo, config.Colunas);
    // Points from pixels at 96 dpi.
    const ReportFont normal = TPaginaDANFe::Fonte(config.TamanhoFontePx * 72.0 / 96.0, false, config.FonteItens);
    // The default of 9 pixels becomes 6.75 points; the bold face differs from the normal one only
    // in weight.
    ReportFont negrito = normal;
    negrito.bold = true;
    const double hl = TPaginaDANFe::AlturaLinha(normal);
    const double ladoQR = config.LadoQRCodeMm * ReportUnitsPerMm;

    double altura = 0;
    for (const TLinhaDANFCe& l : linhas)
        altura += l.tipo == TLinhaDANFCe::Tipo::QrCode ? ladoQR + 4 : hl;

    ReportPageSetup pagina;
    pagina.marginsMm = QMarginsF(config.MargemEsquerda, config.MargemSuperior, config.MargemDireita, config.MargemInferior);
    // The content height is converted back to millimetres, then both vertical margins and one
    // spare millimetre are added.
    pagina.customSizeMm = QSizeF(config.LarguraMm, altura / ReportUnitsPerMm + config.MargemSuperior + config.MargemInferior + 1);
    ReportDocument doc(QStringLiteral("DANFCe ") + conteudo.Chave, pagina);
    doc.addPage();
    TPaginaDANFe p(doc, 0);
    const QRectF area = pagina.contentRect();
    double y = area.top();
    for (const TLinhaDANFCe& l : linhas) {
        switch (l.tipo) {
        case TLinhaDANFCe::Tipo::Separador:
            // A separator is a thin rule through the middle of its line slot.
            p.Linha(QPointF(area.left(), y + hl / 2), QPointF(area.right(), y + hl / 2), 0.5);
            y += hl;
            break;
        case TLinhaDANFCe::Tipo::QrCode: {
            // The matrix is encoded once here and captured by value, so the drawing callback holds
            // its own copy whenever the page is painted.
            const TMatrizQRCode matriz = MatrizQRCode(l.Texto);
            // Centred horizontally on the content area, 2 units below the current position.
            const QRectF r(area.center().x() - ladoQR / 2, y + 2, ladoQR, ladoQR);
            p.Desenho(r, [matriz](QPainter& pintor, const QRectF& alvo) { DesenharQRCode(pintor, alvo, matriz); });
            y += ladoQR + 4;
            break;
        }
        case TLinhaDANFCe::Tipo::Texto: {
            const Qt::Alignment alinhamento = l.alinhamento == TLinhaDANFCe::Alinhamento::Centro    ? Qt::AlignHCenter
                                              : l.alinhamento == TLinhaDANFCe::Alinhamento::Direita ? Qt::AlignRight
                                                                                                    : Qt::AlignLeft;
            // Blanks inside a line keep the columns of the monospaced layout.
            ReportPlacedText t;
            // Built directly instead of through TPaginaDANFe::Texto, so the text is never
            // re-wrapped and stays exactly one line of one line height.
            t.rect = QRectF(area.left(), y, area.width(), hl);
            t.lines = {l.Texto};
            t.lineHeight = hl;
            t.style.font = l.Negrito ? negrito : normal;
            t.style.alignment = alinhamento | Qt::AlignTop;
            doc.pageItems(0).append(t);
            y += hl;
            break;
        }
        }
    }
    return doc;
}
