/*
 * Builds the layout of one instalment-book slip as a single detail band, which the report engine
 * repeats once per row it is given. The local helper estilo makes an Arial text style. The helper
 * caixa draws a framed box with a small caption and, below it, a bound column, a fixed text or
 * nothing. The band holds a stub on the left, a grey vertical cut line in the gap, and the
 * customer's part on the right, with a grey horizontal cut line under each slip. The company name
 * passed in is the only value not read from a row.
 */
#include "finance/receber/carne/TFrmRelatorioCarne.h"

namespace {

// Only the family, size, weight and alignment are set; every other member of the style keeps its
// default.
ReportTextStyle estilo(double ATamanho, bool ANegrito, Qt::Alignment AAlinhamento = Qt::AlignLeft | Qt::AlignVCenter)
{
    ReportTextStyle e;
    e.font.family = QStringLiteral("Arial");
    e.font.pointSize = ATamanho;
    e.font.bold = ANegrito;
    e.alignment = AAlinhamento;
    return e;
}

// A framed box with its caption on top and, below it, a column of the slip (empty: left blank
// for the cashier) or a fixed text.
void caixa(ReportBand& ABanda, double AX, double AY, double ALargura, double AAltura, const QString& ARotulo,
           const QString& AColuna = QString(), const QString& AMascara = QString(), const QString& ATexto = QString())
{
    // The frame comes first, 0.5 wide with a black outline. The 6-point caption then takes the top
    // 10 units, inset by 2 on each side.
    ABanda.add(ReportBox{QRectF(AX, AY, ALargura, AAltura), Qt::black, QColor(), 0.5});
    ABanda.add(ReportText{QRectF(AX + 2, AY + 1, ALargura - 4, 10), ARotulo, estilo(6, false)});
    // The value area starts 11 below the box top and leaves 1 unit at the bottom, so with h = 24
    // it is 12 high.
    const QRectF valor(AX + 2, AY + 11, ALargura - 4, AAltura - 12);
    // A column wins over a fixed text when both are given. With neither, the box stays blank under
    // its caption.
    if (!AColuna.isEmpty())
        ABanda.add(ReportField{valor, AColuna, AMascara, estilo(8, true), {}, {}});
    else if (!ATexto.isEmpty())
        ABanda.add(ReportText{valor, ATexto, estilo(8, true)});
}

} // namespace

ReportDefinition TFrmRelatorioCarne(const QString& ARazaoSocial)
{
    ReportDefinition d;
    d.title = QStringLiteral("Carnê");
    d.page.marginsMm = QMarginsF(8, 8, 8, 8);
    const double largura = d.bandWidth();
    // The stub is 170 wide and the customer's part starts 12 further right, taking the rest of the
    // band width. Every row of boxes is h = 24 high.
    const double canhoto = 170;
    const double x = canhoto + 12;
    const double principal = largura - x;
    const double h = 24;
    const QString moeda = QStringLiteral("#,##0.00");
    const QString data = QStringLiteral("dd/mm/yyyy");

    // The height is 9 * h + 24 = 240. That is nine rows of boxes (216), plus room for the cut line
    // at 9 * h + 12 = 228 and the space after it.
    ReportBand& b = d.addBand(ReportBandKind::Detail, 9 * h + 24);
    // The stub.
    caixa(b, 0, 0, canhoto, h, QStringLiteral("Parcela"), QStringLiteral("PARCELA_INFO"));
    // The stub's nine boxes stack at multiples of h from 0 to 8 * h, so they end exactly at 9 * h,
    // where the vertical line also ends.
    caixa(b, 0, h, canhoto, h, QStringLiteral("Vencimento"), QStringLiteral("VENCIMENTO"), data);
    caixa(b, 0, 2 * h, canhoto, h, QStringLiteral("(=) Valor do Documento"), QStringLiteral("VALOR"), moeda);
    // Abatimento, mora, acréscimos and valor cobrado take no column, so the cashier fills them in
    // by hand.
    caixa(b, 0, 3 * h, canhoto, h, QStringLiteral("(-) Abatimento"));
    caixa(b, 0, 4 * h, canhoto, h, QStringLiteral("(+) Mora / Multa"));
    caixa(b, 0, 5 * h, canhoto, h, QStringLiteral("(+) Outros Acrécimos"));
    caixa(b, 0, 6 * h, canhoto, h, QStringLiteral("(=) Valor Cobrado"));
    caixa(b, 0, 7 * h, canhoto, h, QStringLiteral("Numero do Documento"), QStringLiteral("NOTAFISCAL"));
    caixa(b, 0, 8 * h, canhoto, h, QStringLiteral("Sacador"), QStringLiteral("NOME_CLIENTE"));
    // The line sits at x = 176, in the middle of the 12-unit gap between the stub (ending at 170)
    // and the customer's part (starting at 182).
    b.add(ReportLine{QPointF(canhoto + 6, 0), QPointF(canhoto + 6, 9 * h), Qt::gray, 0.5});

    // The customer's part: the left column of boxes and the value column on the right.
    const double direita = 150;
    // esquerda is what remains of the customer's part after the fixed 150-wide value column. For
    // example, a band width of 770 gives principal = 588 and esquerda = 438.
    const double esquerda = principal - direita;
    caixa(b, x, 0, esquerda, h, QStringLiteral("Local de Pagamento"));
    caixa(b, x + esquerda, 0, direita, h, QStringLiteral("Vencimento"), QStringLiteral("VENCIMENTO"), data);
    // No column is given, so the box shows the company name passed in as fixed text.
    caixa(b, x, h, esquerda, h, QStringLiteral("Cedente  "), QString(), QString(), ARazaoSocial);
    caixa(b, x + esquerda, h, direita, h, QStringLiteral("(=) Valor do Documento"), QStringLiteral("VALOR"), moeda);
    // The third row's left side is split into four equal boxes. DATA_EMISSAO fills both "Data do
    // Documento" and "Processamento".
    const double q = esquerda / 4;
    caixa(b, x, 2 * h, q, h, QStringLiteral("Data do Documento"), QStringLiteral("DATA_EMISSAO"), data);
    caixa(b, x + q, 2 * h, q, h, QStringLiteral("Num. do Documento"), QStringLiteral("DOCUMENTO"));
    caixa(b, x + 2 * q, 2 * h, q, h, QStringLiteral("Espécie Doc"), QStringLiteral("FORMA_PAGTO_NOME"));
    caixa(b, x + 3 * q, 2 * h, q, h, QStringLiteral("Processamento"), QStringLiteral("DATA_EMISSAO"), data);
    caixa(b, x + esquerda, 2 * h, direita, h, QStringLiteral("(-) Abatimento"));
    caixa(b, x + esquerda, 3 * h, direita, h, QStringLiteral("(+) Mora / Multa"));
    caixa(b, x + esquerda, 4 * h, direita, h, QStringLiteral("(+) Outros Acrécimos"));
    caixa(b, x + esquerda, 5 * h, direita, h, QStringLiteral("(=) Valor Cobrado"));
    // "Sacador": the customer, CPF/CNPJ and address.
    b.add(ReportBox{QRectF(x, 3 * h, esquerda, 4 * h), Qt::black, QColor(), 0.5});
    // The Sacador block spans rows 3 to 6 (4 * h = 96 high) beside the four value boxes on the
    // right. caixa only makes one-row boxes, so this block is drawn by hand.
    b.add(ReportText{QRectF(x + 2, 3 * h + 1, 60, 10), QStringLiteral("Sacador"), estilo(6, false)});
    // The text function appends the CPF_CNPJ column to the name, so one line shows both.
    b.add(ReportField{QRectF(x + 2, 3 * h + 12, esquerda - 4, 14), QStringLiteral("NOME_CLIENTE"), QString(),
                      estilo(8, true), [](const ReportRow& ALinha) {
                          return ALinha.value(QStringLiteral("NOME_CLIENTE")).toString() +
                                 QStringLiteral("      CPF | CNPJ: ") + ALinha.value(QStringLiteral("CPF_CNPJ")).toString();
                      }, {}});
    // The address is top-aligned and word-wrapped in a 2 * h box starting 28 below the block top.
    // That box ends at 76, inside the 96-high frame, so a long address can wrap onto more than one
    // line.
    ReportTextStyle endereco = estilo(8, false, Qt::AlignLeft | Qt::AlignTop);
    endereco.wordWrap = true;
    b.add(ReportField{QRectF(x + 2, 3 * h + 28, esquerda - 4, 2 * h), QStringLiteral("ENDERECO_COMPLETO"), QString(),
                      endereco, {}, {}});
    // Row 6 on the right repeats the instalment. Row 7 carries the notice across the whole
    // customer's part, and the right side of row 8 stays empty.
    caixa(b, x + esquerda, 6 * h, direita, h, QStringLiteral("Parcela"), QStringLiteral("PARCELA_INFO"));
    b.add(ReportText{QRectF(x, 7 * h + 4, principal, 14),
                     QStringLiteral("TODAS AS INFORMAÇÕES DESTE CARNÊ SÃO DE EXCLUSIVA RESPONSABILIDADE DO CEDENTE"),
                     estilo(7, true)});
    // The cut between two slips.
    b.add(ReportLine{QPointF(0, 9 * h + 12), QPointF(largura, 9 * h + 12), Qt::gray, 0.5});
    return d;
}
