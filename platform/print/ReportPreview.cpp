/*
 * Shows a laid-out report in a modal dialog around a QPrintPreviewWidget. The widget asks for its
 * pages through paintRequested and gets them from PaintReportPages, on a high-resolution printer
 * that the dialog owns. Toolbar buttons and keyboard shortcuts share the same QActions, so paging,
 * zoom, printing, PDF export and closing work alike from either. Printing and export go through
 * ReportOutput, and any exception they raise is caught, logged and shown in an error box.
 * WindowReportPreviewer opens the dialog over the active window and blocks until it closes.
 */
#include "platform/print/ReportPreview.h"

#include <exception>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/money/Clock.h"
#include "platform/money/FailureLog.h"
#include "platform/print/ReportOutput.h"
#include "platform/ui/MessagePresenter.h"

namespace {

// The action is added to dono with a WidgetWithChildrenShortcut context, so its keys work while
// focus is anywhere inside the dialog, the preview included, but not from other windows.
QAction* criarAcao(QWidget* dono, const QString& nome, const QString& texto, const QList<QKeySequence>& teclas)
{
    auto* acao = new QAction(texto, dono);
    acao->setObjectName(nome);
    acao->setShortcuts(teclas);
    acao->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    dono->addAction(acao);
    return acao;
}

} // namespace

ReportPreview::ReportPreview(const ReportDocument& documento, QWidget* pai)
    : QDialog(pai), FDocumento(documento), FImpressora(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(QStringLiteral("Visualizar Relatório - %1").arg(documento.title()));
    // Never taller or wider than the screen it opens on (a 1366x768 desktop loses room to its
    // panels and the title bar).
    QSize tamanho(900, 700);
    // Worked example: a 1366x768 screen whose panel takes 40 pixels has 1366x728 available; minus
    // 40x60 that leaves 1326x668, so the 900x700 default becomes 900x668. With no screen found,
    // the default stays.
    if (const QScreen* tela = pai ? pai->screen() : QGuiApplication::primaryScreen())
        tamanho = tamanho.boundedTo(tela->availableGeometry().size() - QSize(40, 60));
    resize(tamanho);

    FImpressora->setFullPage(true);
    // The preview paints onto this printer, so it gets the same full-page setting and page layout
    // that PrintReport gives a real printer, and the pages look as they will on paper.
    FImpressora->setPageLayout(documento.page().pageLayout());
    FImpressora->setDocName(documento.title());

    FVisualizacao = new QPrintPreviewWidget(FImpressora.get(), this);
    FVisualizacao->setObjectName(QStringLiteral("pvwRelatorio"));
    FVisualizacao->setZoomMode(QPrintPreviewWidget::FitToWidth);
    // Fit-to-width scales the page to the view's width. With a scroll bar shown only when the
    // pages are taller than the view, a page whose height at full width just exceeds the view
    // would be shrunk by the bar's width, fit the height, lose the bar, grow again, and so on
    // without end. The vertical bar is always there, so the width the page is fitted to never
    // changes with the zoom.
    if (auto* vista = FVisualizacao->findChild<QGraphicsView*>())
        vista->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The printer handed to this slot is FImpressora, whose page range is never set here, so each
    // redraw paints every page.
    connect(FVisualizacao, &QPrintPreviewWidget::paintRequested, this,
            [this](QPrinter* impressora) { PaintReportPages(FDocumento, *impressora); });
    // previewChanged gives the label its first text, once the pages exist.
    connect(FVisualizacao, &QPrintPreviewWidget::previewChanged, this, &ReportPreview::atualizarPagina);

    AcPaginaAnterior = criarAcao(this, QStringLiteral("acPaginaAnterior"), QStringLiteral("Página anterior (PgUp)"),
                                 {QKeySequence(Qt::Key_PageUp)});
    AcProximaPagina = criarAcao(this, QStringLiteral("acProximaPagina"), QStringLiteral("Próxima página (PgDn)"),
                                {QKeySequence(Qt::Key_PageDown)});
    AcAmpliar = criarAcao(this, QStringLiteral("acAmpliar"), QStringLiteral("Ampliar (+)"),
                          {QKeySequence(Qt::Key_Plus), QKeySequence(Qt::Key_Equal)});
    AcReduzir = criarAcao(this, QStringLiteral("acReduzir"), QStringLiteral("Reduzir (-)"), {QKeySequence(Qt::Key_Minus)});
    AcImprimir = criarAcao(this, QStringLiteral("acImprimir"), QStringLiteral("Imprimir (Ctrl+P)"),
                           {QKeySequence(Qt::CTRL | Qt::Key_P)});
    AcExportarPDF = criarAcao(this, QStringLiteral("acExportarPDF"), QStringLiteral("Exportar PDF"), {});
    AcFechar = criarAcao(this, QStringLiteral("acFechar"), QStringLiteral("Fechar (Esc)"), {QKeySequence(Qt::Key_Escape)});

    // currentPage is 1-based; irPara clamps the target, so PgUp on the first page and PgDn on the
    // last stay where they are.
    connect(AcPaginaAnterior, &QAction::triggered, this, [this] { irPara(currentPage() - 1); });
    connect(AcProximaPagina, &QAction::triggered, this, [this] { irPara(currentPage() + 1); });
    // Each press scales the zoom by 1.25 and leaves fit-to-width mode; zoomOut divides by the same
    // factor, so one press of each returns to the earlier scale.
    connect(AcAmpliar, &QAction::triggered, FVisualizacao, [this] { FVisualizacao->zoomIn(1.25); });
    connect(AcReduzir, &QAction::triggered, FVisualizacao, [this] { FVisualizacao->zoomOut(1.25); });
    connect(AcImprimir, &QAction::triggered, this, &ReportPreview::imprimir);
    connect(AcExportarPDF, &QAction::triggered, this, &ReportPreview::exportarPdf);
    // Esc closes through reject, as the window's close button does.
    connect(AcFechar, &QAction::triggered, this, &QDialog::reject);

    auto* barra = new QHBoxLayout;
    for (QAction* acao : {AcPaginaAnterior, AcProximaPagina, AcAmpliar, AcReduzir, AcImprimir, AcExportarPDF}) {
        auto* botao = new QToolButton(this);
        botao->setDefaultAction(acao);
        botao->setToolButtonStyle(Qt::ToolButtonTextOnly);
        // With no focus of their own, clicking a button leaves focus on the preview, where the
        // scroll keys act on the view.
        botao->setFocusPolicy(Qt::NoFocus);
        barra->addWidget(botao);
    }
    barra->addStretch();
    FLblPagina = new QLabel(this);
    FLblPagina->setObjectName(QStringLiteral("lblPagina"));
    barra->addWidget(FLblPagina);
    auto* fechar = new QToolButton(this);
    fechar->setDefaultAction(AcFechar);
    fechar->setFocusPolicy(Qt::NoFocus);
    barra->addWidget(fechar);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(barra);
    layout->addWidget(FVisualizacao, 1);
    FVisualizacao->setFocus();
}

ReportPreview::~ReportPreview() = default;

int ReportPreview::currentPage() const
{
    return FVisualizacao->currentPage();
}

void ReportPreview::irPara(int pagina)
{
    // Worked example: on a 3-page report, 0 becomes 1 and 4 becomes 3; max(1, ...) keeps the
    // bounds in order when the report has no pages. The label is refreshed directly, without
    // waiting for a signal.
    FVisualizacao->setCurrentPage(std::clamp(pagina, 1, std::max(1, FDocumento.pageCount())));
    atualizarPagina();
}

void ReportPreview::atualizarPagina()
{
    // Shows the widget's 1-based current page against the document's page count, for example
    // "Página 2 de 5".
    FLblPagina->setText(QStringLiteral("Página %1 de %2").arg(currentPage()).arg(FDocumento.pageCount()));
}

void ReportPreview::imprimir()
{
    try {
        // The result is ignored, because a cancelled dialog needs no message.
        PrintReportWithDialog(FDocumento, this);
    } catch (...) {
        const QString texto = FailureLog::currentExceptionText();
        FailureLog::report(QStringLiteral("Imprimir relatório"), texto);
        MessagePresenter::current().showStandardBox(StandardBox::Error, QString(),
                                                    QStringLiteral("Erro ao imprimir: ") + texto,
                                                    StandardButtons::Ok);
    }
}

void ReportPreview::exportarPdf()
{
    // yyyyMMdd gives eight digits with the year first, so the proposed names in the home folder
    // sort by date.
    const QString proposto = QDir::home().filePath(QStringLiteral("Relatorio_%1.pdf")
                                                       .arg(Clock::today().toString(QStringLiteral("yyyyMMdd"))));
    const QString arquivo = QFileDialog::getSaveFileName(this, QStringLiteral("Exportar PDF"), proposto,
                                                         QStringLiteral("PDF Files (*.pdf)"));
    // An empty name means the save dialog was cancelled.
    if (arquivo.isEmpty())
        return;
    try {
        ExportReportPdf(FDocumento, arquivo);
        MessagePresenter::current().showStandardBox(StandardBox::Information, QString(),
                                                    QStringLiteral("PDF gerado com sucesso em: ") + arquivo,
                                                    StandardButtons::Ok);
    } catch (...) {
        const QString texto = FailureLog::currentExceptionText();
        FailureLog::report(QStringLiteral("Exportar relatório em PDF"), texto);
        MessagePresenter::current().showStandardBox(StandardBox::Error, QString(),
                                                    QStringLiteral("Erro ao exportar PDF: ") + texto,
                                                    StandardButtons::Ok);
    }
}

void WindowReportPreviewer::preview(const ReportDocument& documento)
{
    // The dialog lives on the stack and exec blocks until it is closed, so documento only has to
    // outlive this call.
    ReportPreview janela(documento, QApplication::activeWindow());
    janela.exec();
}
