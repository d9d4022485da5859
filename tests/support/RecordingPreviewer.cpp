/*
 * Records each previewed report instead of showing it, while installed as the current previewer
 * for this object's lifetime.
 */
#include "tests/support/RecordingPreviewer.h"

QString RecordingPreviewer::Shown::text() const
{
    QStringList linhas;
    for (const QStringList& pagina : pages)
        linhas += pagina;
    return linhas.join(QLatin1Char('\n'));
}

RecordingPreviewer::RecordingPreviewer()
{
    // Keeps the previous previewer so that the destructor can put it back.
    FAnterior = ReportPreviewer::install(this);
}

RecordingPreviewer::~RecordingPreviewer()
{
    ReportPreviewer::install(FAnterior);
}

void RecordingPreviewer::preview(const ReportDocument& documento)
{
    Shown mostrado;
    mostrado.title = documento.title();
    mostrado.pageCount = documento.pageCount();
    for (int i = 0; i < documento.pageCount(); ++i)
        mostrado.pages.append(documento.pageText(i));
    mostrado.document = documento;
    FMostrados.append(mostrado);
    if (FAcao)
        FAcao(documento);
}
