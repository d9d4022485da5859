/*
 * A modal preview built on TFrmPreviewTexto. It keeps the text in TFrmPDVPrintLogica, redraws the
 * whole preview on every append, and hands printing and saving to that logic. The destination is
 * read from the combo's index at the moment of printing.
 */
#include "pos/recibos/TFrmPDVPrint.h"

#include <QDir>
#include <QFileDialog>
#include <QTextEdit>

TFrmPDVPrint::TFrmPDVPrint(QWidget* AOwner)
    : TFrmPreviewTexto(AOwner, QStringLiteral("FrmPDVPrint"),
                       {QStringLiteral("Local de impressão"), QStringLiteral("cbLocalImpressao"),
                        {QStringLiteral("PDV (Impressora Não Fiscal)"), QStringLiteral("Windows (você escolhe a impressora)")},
                        QStringLiteral("Imprimir"), QKeySequence(Qt::CTRL | Qt::Key_P),
                        QStringLiteral("Salvar"), QKeySequence(Qt::CTRL | Qt::Key_S)})
{
    setWindowTitle(QStringLiteral("Imprimir"));
    // The combo is kept in a public field so callers can preset the destination.
    cbLocalImpressao = ComboDestino();
}

void TFrmPDVPrint::Adicionar(const QString& aTexto)
{
    FLogica.Adicionar(aTexto);
    // Before the form is shown FCentralizado is false, so appended lines are drawn left-aligned
    // until showEvent redraws them.
    MostrarLinhas(FLogica.Linhas(), FCentralizado);
}

void TFrmPDVPrint::showEvent(QShowEvent* AEvento)
{
    TFrmPreviewTexto::showEvent(AEvento);
    // The redraw on show applies centring to everything appended so far.
    FCentralizado = true;
    MostrarLinhas(FLogica.Linhas(), FCentralizado);
    RichEditPreview->setFocus();
}

void TFrmPDVPrint::ImprimirClick()
{
    // Index 0 is the receipt printer; any other index goes to a system printer.
    FLogica.ExecutarImprimir(DestinoEscolhido() == 0 ? TFrmPDVPrintLogica::TDestino::dsPDV
                                                     : TFrmPDVPrintLogica::TDestino::dsWindows,
                             this);
}

void TFrmPDVPrint::SalvarClick()
{
    QFileDialog dialogo(this, QStringLiteral("Salvar relátorio"), QDir::homePath(),
                        QStringLiteral("*.txt (*.txt);;*.* (*)"));
    dialogo.setAcceptMode(QFileDialog::AcceptSave);
    dialogo.setDefaultSuffix(QStringLiteral("txt"));
    // Cancelling, or returning no file, saves nothing. A name typed without an extension gets
    // ".txt".
    if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty())
        return;
    FLogica.ExecutarSalvar(dialogo.selectedFiles().first());
}
