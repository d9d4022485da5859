/*
 * Specialises the shared preview for withdrawal and supply receipts, adding F2 and F3 captions and
 * a title label above the view. All receipt state lives in a TFrmVisualizarImpressaoLogica member.
 * Visualizar fills that state, appends the text and runs the dialog modally. The print and save
 * handlers turn the combo index and the file dialog into calls on the logic, which reports every
 * outcome itself.
 */
#include "pos/recibos/TFrmVisualizarImpressao.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QTextEdit>

TFrmVisualizarImpressao::TFrmVisualizarImpressao(QWidget* AOwner)
    : TFrmPreviewTexto(AOwner, QStringLiteral("FrmVisualizarImpressao"),
                       {QStringLiteral("Tipo de Impressão"), QStringLiteral("cbTipoImpressao"),
                        {QStringLiteral("Impressora Não Fiscal (Cupom)"), QStringLiteral("Impressora Windows (A4)")},
                        QStringLiteral("Imprimir (F2)"), QKeySequence(Qt::Key_F2),
                        QStringLiteral("Salvar (F3)"), QKeySequence(Qt::Key_F3)})
{
    cbTipoImpressao = ComboDestino();
    lblTitulo = new QLabel(this);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    QFont negrito = lblTitulo->font();
    negrito.setBold(true);
    negrito.setPointSize(negrito.pointSize() + 2);
    lblTitulo->setFont(negrito);
    // Index 0 puts the title above the preview, ahead of what the base constructor added.
    Layout()->insertWidget(0, lblTitulo);
    setWindowTitle(FLogica.FTitulo);
}

void TFrmVisualizarImpressao::Visualizar(const QString& ATitulo, const QString& ATexto, const QString& APortaPos,
                                         TFisPosPrinterModelo AModeloPos, QWidget* AOwner)
{
    // Falls back to the active window as parent; the dialog lives on the stack until exec returns.
    TFrmVisualizarImpressao janela(AOwner ? AOwner : QApplication::activeWindow());
    janela.FLogica.FTitulo = ATitulo;
    janela.FLogica.FModeloPosPrinter = AModeloPos;
    janela.FLogica.FPortaPosPrinter = APortaPos;
    janela.AdicionarTexto(ATexto);
    janela.exec();
}

void TFrmVisualizarImpressao::AdicionarTexto(const QString& ATexto)
{
    FLogica.AdicionarTexto(ATexto);
    // Re-shows every line, not only the new ones, because MostrarLinhas replaces the view's text.
    MostrarLinhas(FLogica.Linhas(), false);
}

void TFrmVisualizarImpressao::LimparTexto()
{
    FLogica.LimparTexto();
    MostrarLinhas(FLogica.Linhas(), false);
}

void TFrmVisualizarImpressao::showEvent(QShowEvent* AEvento)
{
    TFrmPreviewTexto::showEvent(AEvento);
    // The title is read again here because Visualizar sets FTitulo after the constructor has
    // already used the default.
    setWindowTitle(FLogica.FTitulo);
    lblTitulo->setText(FLogica.FTitulo);
    RichEditPreview->setFocus();
}

void TFrmVisualizarImpressao::ImprimirClick()
{
    // Any index other than 0 means the system printer.
    FLogica.Imprimir(DestinoEscolhido() == 0 ? TFrmVisualizarImpressaoLogica::TTipoImpressao::tiNaoFiscal
                                             : TFrmVisualizarImpressaoLogica::TTipoImpressao::tiWindows,
                     this);
}

void TFrmVisualizarImpressao::SalvarClick()
{
    if (!FLogica.PodeSalvar())
        return;
    QFileDialog dialogo(this, QStringLiteral("Salvar"), QDir::homePath());
    dialogo.setAcceptMode(QFileDialog::AcceptSave);
    dialogo.setFileMode(QFileDialog::AnyFile);
    // The suffix is appended when the chosen name has none, and the proposed name carries none.
    dialogo.setDefaultSuffix(QStringLiteral("txt"));
    dialogo.setNameFilters({QStringLiteral("Arquivos de texto (*.txt)"), QStringLiteral("Todos os arquivos (*)")});
    dialogo.selectFile(FLogica.NomeArquivoProposto());
    if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty())
        return;
    FLogica.Salvar(dialogo.selectedFiles().first());
}
