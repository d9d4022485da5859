#pragma once

// Places the pieces of a fiscal printout on a page of a ReportDocument, in layout units from the
// sheet's corner: texts broken into the lines that fit, framed fields with their caption, bars,
// pictures and hand-drawn items (QR codes, barcodes). The DANFE, the event printouts and the
// report DANFCe are built with it, so that PDF, printer and preview show the same page.

#include <functional>

#include <QImage>
#include <QRectF>
#include <QString>

#include "platform/print/ReportDocument.h"

class QPainter;

class TPaginaDANFe
{
public:
    TPaginaDANFe(ReportDocument& documento, int pagina) : FDoc(documento), FPagina(pagina) {}

    // The font of the printouts ("Arial", which the font table maps), or a monospaced one.
    static ReportFont Fonte(double pontos, bool negrito = false, const QString& familia = QStringLiteral("Arial"));

    // The text broken within the rectangle's width; returns the height of its lines. Lines that
    // do not fit the rectangle's height are dropped when `cortar` is set.
    double Texto(const QRectF& r, const QString& texto, const ReportFont& fonte,
                 Qt::Alignment alinhamento = Qt::AlignLeft | Qt::AlignTop, bool cortar = false,
                 const QColor& cor = Qt::black);
    // A framed field: its caption in small letters at the top, its value below.
    void Campo(const QRectF& r, const QString& rotulo, const QString& valor,
               Qt::Alignment alinhamento = Qt::AlignLeft, double pontos = 8, bool negrito = false);
    void Caixa(const QRectF& r, double espessura = 0.7);
    void Linha(const QPointF& de, const QPointF& ate, double espessura = 0.5);
    void Imagem(const QRectF& r, const QImage& imagem);
    void Desenho(const QRectF& r, std::function<void(QPainter&, const QRectF&)> pintar);

    // Lines of the text within `largura` and the height they take.
    static QStringList Quebrar(const QString& texto, const ReportFont& fonte, double largura);
    static double AlturaLinha(const ReportFont& fonte);

private:
    QList<ReportPlacedItem>& itens() { return FDoc.pageItems(FPagina); }

    ReportDocument& FDoc;
    int FPagina;
};
