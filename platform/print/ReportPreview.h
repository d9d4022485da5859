#pragma once

// The preview of a report on screen, driven by the keyboard: PgUp and PgDn turn the pages, + and -
// zoom, Ctrl+P prints through the system's print dialog, "Exportar PDF" saves the report as a PDF
// file and Esc closes.

#include <QDialog>

#include "platform/print/ReportDocument.h"
#include "platform/print/ReportPreviewer.h"

class QAction;
class QLabel;
class QPrinter;
class QPrintPreviewWidget;

class ReportPreview : public QDialog
{
    Q_OBJECT

public:
    explicit ReportPreview(const ReportDocument& documento, QWidget* pai = nullptr);
    ~ReportPreview() override;

    [[nodiscard]] QPrintPreviewWidget* previewWidget() const { return FVisualizacao; }
    // From 1.
    [[nodiscard]] int currentPage() const;

    // The actions behind the buttons and keys (objectNames "acPaginaAnterior", "acProximaPagina",
    // "acAmpliar", "acReduzir", "acImprimir", "acExportarPDF", "acFechar").
    QAction* AcPaginaAnterior = nullptr;
    QAction* AcProximaPagina = nullptr;
    QAction* AcAmpliar = nullptr;
    QAction* AcReduzir = nullptr;
    QAction* AcImprimir = nullptr;
    QAction* AcExportarPDF = nullptr;
    QAction* AcFechar = nullptr;

private:
    void irPara(int pagina);
    void imprimir();
    void exportarPdf();
    void atualizarPagina();

    ReportDocument FDocumento;
    std::unique_ptr<QPrinter> FImpressora;
    QPrintPreviewWidget* FVisualizacao = nullptr;
    QLabel* FLblPagina = nullptr;
};

// The previewer the program installs: the preview window, modal over the active window.
class WindowReportPreviewer final : public ReportPreviewer
{
public:
    void preview(const ReportDocument& documento) override;
};
