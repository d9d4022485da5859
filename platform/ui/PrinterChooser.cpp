/*
 * Keeps the current printer chooser. Until one is installed, current() returns a file-local
 * chooser that runs Qt's print dialog on the given printer.
 */
#include "platform/ui/PrinterChooser.h"

#include <QPrintDialog>
#include <QPrinter>

namespace {

class DialogPrinterChooser final : public PrinterChooser
{
public:
    bool choose(QPrinter& impressora, QWidget* pai, int minPage, int maxPage) override
    {
        QPrintDialog dialogo(&impressora, pai);
        // A page range is set only when maxPage is positive, so 0 and 0 leave the dialog's range
        // free.
        if (maxPage > 0)
            dialogo.setMinMax(minPage, maxPage);
        return dialogo.exec() == QDialog::Accepted;
    }
};

DialogPrinterChooser GDialogo;
PrinterChooser* GAtual = nullptr;

} // namespace

PrinterChooser& PrinterChooser::current()
{
    return GAtual ? *GAtual : GDialogo;
}

PrinterChooser* PrinterChooser::install(PrinterChooser* chooser)
{
    PrinterChooser* anterior = GAtual;
    GAtual = chooser;
    return anterior;
}
