/*
 * Holds the one previewer pointer that every report preview goes through. install() swaps it and
 * returns the old one so the caller can restore it later, and current() falls back to a file-local
 * silent previewer while the pointer is null.
 */
#include "platform/print/ReportPreviewer.h"

#include <cstdio>

#include <QString>

#include "platform/print/ReportDocument.h"

namespace {

// Used before the program installs its previewer and by tools without windows: nothing blocks.
class SilentPreviewer final : public ReportPreviewer
{
public:
    void preview(const ReportDocument& documento) override
    {
        // Writes one UTF-8 line to stderr, for example "Relatório: Vendas (3 páginas)".
        const QByteArray linha = QStringLiteral("Relatório: %1 (%2 páginas)\n")
                                     .arg(documento.title())
                                     .arg(documento.pageCount())
                                     .toUtf8();
        std::fwrite(linha.constData(), 1, static_cast<size_t>(linha.size()), stderr);
    }
};

SilentPreviewer g_silencioso;
ReportPreviewer* g_atual = nullptr;

} // namespace

ReportPreviewer& ReportPreviewer::current()
{
    return g_atual ? *g_atual : g_silencioso;
}

ReportPreviewer* ReportPreviewer::install(ReportPreviewer* previewer)
{
    ReportPreviewer* anterior = g_atual;
    // No ownership is taken, so the caller keeps the previewer alive while it is installed.
    g_atual = previewer;
    return anterior;
}
