#pragma once

// A report previewer for tests: installs itself as the current previewer for its lifetime and
// keeps every report shown (title, page count, the laid-out text of each page and the document
// itself); nothing ever opens a window.

#include <functional>

#include <QList>
#include <QString>
#include <QStringList>

#include "platform/print/ReportDocument.h"
#include "platform/print/ReportPreviewer.h"

class RecordingPreviewer final : public ReportPreviewer
{
public:
    struct Shown
    {
        QString title;
        int pageCount = 0;
        // The texts of each page in placement order (ReportDocument::pageText).
        QList<QStringList> pages;
        ReportDocument document;

        // Every text of every page, one per line.
        [[nodiscard]] QString text() const;
    };

    RecordingPreviewer();
    ~RecordingPreviewer() override;
    RecordingPreviewer(const RecordingPreviewer&) = delete;
    RecordingPreviewer& operator=(const RecordingPreviewer&) = delete;

    void preview(const ReportDocument& documento) override;

    // Runs while a report is "on screen", e.g. to look at the window that asked for it.
    void onPreview(std::function<void(const ReportDocument&)> acao) { FAcao = std::move(acao); }

    [[nodiscard]] const QList<Shown>& shown() const { return FMostrados; }
    void clear() { FMostrados.clear(); }

private:
    ReportPreviewer* FAnterior = nullptr;
    QList<Shown> FMostrados;
    std::function<void(const ReportDocument&)> FAcao;
};
