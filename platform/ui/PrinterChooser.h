#pragma once

// The one road to the system's print dialog. The program shows Qt's print dialog; tests install
// a chooser that points the printer at a PDF file, or cancels. UI thread only.

class QPrinter;
class QWidget;

class PrinterChooser
{
public:
    virtual ~PrinterChooser() = default;

    // Lets the person choose where `impressora` prints (queue, copies, pages between minPage and
    // maxPage; 0 and 0 leave the range free). The printer arrives preset (copies, document
    // name). True to print, False when the person cancelled.
    virtual bool choose(QPrinter& impressora, QWidget* pai, int minPage = 0, int maxPage = 0) = 0;

    // The chooser in use: the print dialog until another is installed.
    [[nodiscard]] static PrinterChooser& current();
    // Makes chooser the current one (nullptr restores the print dialog); returns the previous.
    static PrinterChooser* install(PrinterChooser* chooser);
};
