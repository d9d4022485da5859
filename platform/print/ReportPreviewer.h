#pragma once

// The one road from a prepared report to the person's eyes. The program installs the preview
// window; tests install a recorder that keeps every report shown. UI thread only.

class ReportDocument;

class ReportPreviewer
{
public:
    virtual ~ReportPreviewer() = default;

    // Shows the report and returns when the person has closed it.
    virtual void preview(const ReportDocument& documento) = 0;

    // The previewer in use. Until one is installed, a silent one writes the report's title and
    // page count to standard error and returns at once.
    [[nodiscard]] static ReportPreviewer& current();
    // Makes previewer the current one (nullptr restores the silent one); returns the previous.
    static ReportPreviewer* install(ReportPreviewer* previewer);
};
