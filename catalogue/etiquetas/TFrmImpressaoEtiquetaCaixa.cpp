/*
 * Builds the shipping-volume label as two page-header bands. The recipient band's fields read
 * columns of the customer rows the report is laid out over. The sender band's texts are fixed from
 * the given TRemetenteEtiqueta when the definition is built. RLReport1 only describes positions
 * and styles, and the ReportDefinition it returns is filled and printed wherever it is used.
 */
#include "catalogue/etiquetas/TFrmImpressaoEtiquetaCaixa.h"

namespace {

// Every text of the label is Arial; alignment defaults to left and vertically centred, so only the
// right-aligned texts pass one.
ReportTextStyle Estilo(double pontos, bool negrito, Qt::Alignment alinhamento = Qt::AlignLeft | Qt::AlignVCenter)
{
    ReportTextStyle e;
    e.font.family = QStringLiteral("Arial");
    e.font.pointSize = pontos;
    e.font.bold = negrito;
    e.alignment = alinhamento;
    return e;
}

// A column of the first customer row.
ReportField Campo(const QRectF& r, const QString& coluna, const ReportTextStyle& estilo)
{
    // Binds a rectangle to a column name with no fixed text; city and volumes set their own
    // formatting on the returned object afterwards.
    return ReportField{r, coluna, QString(), estilo, {}, {}};
}

} // namespace

ReportDefinition TFrmImpressaoEtiquetaCaixa::RLReport1(const QString& numeroNotaFiscal,
                                                      const TRemetenteEtiqueta& remetente)
{
    ReportDefinition d;
    d.title = QStringLiteral("Etiqueta de Volumes");
    // Right-side positions are measured back from the band width: with a width of 718 the invoice
    // number starts at 593, "Nota Fiscal:" spans 478 to 588, and the phone starts at 543, 5 past
    // the name's 538-wide box.
    const double largura = d.bandWidth();
    const ReportTextStyle texto = Estilo(12, true);
    const ReportTextStyle direita = Estilo(12, true, Qt::AlignRight | Qt::AlignVCenter);

    ReportBand& destinatario = d.addBand(ReportBandKind::PageHeader, 187);
    // The box and the title share the rectangle 0,0,150,22; the title's white text relies on this
    // box behind it to be readable.
    destinatario.add(ReportBox{QRectF(0, 0, 150, 22), QColor(), Qt::black, 0});
    ReportTextStyle titulo = Estilo(12, true);
    titulo.color = Qt::white;
    destinatario.add(ReportText{QRectF(0, 0, 150, 22), QStringLiteral("  DESTINATÁRIO:  "), titulo});
    destinatario.add(ReportText{QRectF(largura - 240, 0, 110, 22), QStringLiteral("Nota Fiscal:"), direita});
    destinatario.add(ReportText{QRectF(largura - 125, 0, 125, 22), numeroNotaFiscal, texto});
    destinatario.add(Campo(QRectF(0, 28, largura - 180, 20), QStringLiteral("CLIENTE_NOME"), texto));
    destinatario.add(Campo(QRectF(largura - 175, 28, 175, 20), QStringLiteral("CLIENTE_FONE"), direita));
    destinatario.add(Campo(QRectF(0, 50, largura, 20), QStringLiteral("CLIENTE_ENDERECO"), texto));
    destinatario.add(Campo(QRectF(0, 72, largura, 20), QStringLiteral("CLIENTE_BAIRRO"), texto));
    ReportField cidade = Campo(QRectF(0, 94, largura, 20), QStringLiteral("CLIENTE_NOMECIDADE"), texto);
    // Joins city and state as "city / UF" and returns empty when the row lacks the city column or
    // both values are empty, so no lone " / " prints; a city with no UF still gives "city / ".
    cidade.textOf = [](const ReportRow& r) {
        if (!r.hasColumn(QStringLiteral("CLIENTE_NOMECIDADE")))
            return QString();
        const QString c = r.text(QStringLiteral("CLIENTE_NOMECIDADE"));
        const QString uf = r.text(QStringLiteral("CLIENTE_UF"));
        return c.isEmpty() && uf.isEmpty() ? QString() : c + QStringLiteral(" / ") + uf;
    };
    destinatario.add(cidade);
    destinatario.add(Campo(QRectF(0, 116, largura, 20), QStringLiteral("CLIENTE_CEP"), texto));
    destinatario.add(ReportText{QRectF(0, 158, 140, 22), QStringLiteral("QTDE VOLUMES:"), texto});
    ReportField volumes = Campo(QRectF(145, 158, 200, 22), QStringLiteral("TRANSPORTADORA_VOLUME"), texto);
    volumes.mask = QStringLiteral("###,##0");
    destinatario.add(volumes);
    // The rule at 185 closes the 187-high recipient band just above its bottom edge.
    destinatario.add(ReportLine{QPointF(0, 185), QPointF(largura, 185), Qt::black, 1});

    const ReportTextStyle normal = Estilo(11, false);
    ReportBand& rem = d.addBand(ReportBandKind::PageHeader, 144);
    rem.add(ReportText{QRectF(0, 6, 200, 20), QStringLiteral("REMETENTE:"), Estilo(11, true)});
    // Sender lines are plain texts, not fields, so they never depend on the customer rows; name
    // and phone split the line at the same 538/543 points as the recipient's.
    rem.add(ReportText{QRectF(0, 30, largura - 180, 18), remetente.EMP_NOME, normal});
    rem.add(ReportText{QRectF(largura - 175, 30, 175, 18), remetente.EMP_FONE,
                       Estilo(11, false, Qt::AlignRight | Qt::AlignVCenter)});
    rem.add(ReportText{QRectF(0, 50, largura, 18), remetente.EMP_ENDERECO, normal});
    rem.add(ReportText{QRectF(0, 70, largura, 18), remetente.EMP_BAIRRO, normal});
    // Unlike the recipient's city, this joins city and UF unconditionally, so empty values still
    // print " / ".
    rem.add(ReportText{QRectF(0, 90, largura, 18), remetente.EMP_CIDADE + QStringLiteral(" / ") + remetente.EMP_UF,
                       normal});
    rem.add(ReportText{QRectF(0, 110, largura, 18), remetente.EMP_CEP, normal});
    return d;
}
