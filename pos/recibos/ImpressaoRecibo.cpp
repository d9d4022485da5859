/*
 * Converts preview lines to one LF-ended text and back, tells blank text from real content, and
 * sends the lines out three ways: as one job on a TFisPosPrinter, through a QPrinter after an
 * optional dialog, or into a file written through QSaveFile. The receipt job runs between Ativar
 * and Desativar, and Desativar runs on the failure path as well as after success.
 */
#include "pos/recibos/ImpressaoRecibo.h"

#include <QPrinter>
#include <QRegularExpression>
#include <QSaveFile>

#include "platform/devices/TFisPosPrinter.h"
#include "platform/money/Errors.h"
#include "platform/print/TextPrint.h"
#include "platform/ui/PrinterChooser.h"

QString TextoDasLinhas(const QStringList& ALinhas)
{
    QString texto;
    // Every line gets its own line feed, so an empty list gives an empty text and ["a", ""] gives
    // "a\n\n".
    for (const QString& linha : ALinhas)
        texto += linha + u'\n';
    return texto;
}

QStringList LinhasDoTexto(const QString& ATexto)
{
    // The alternation tries "\r\n" first, so a CR LF pair splits once and does not leave an empty
    // line between the CR and the LF.
    static const QRegularExpression quebra(QStringLiteral("\\r\\n|\\r|\\n"));
    QString texto = ATexto;
    // Only one final break is removed: "a\nb\n" gives ["a","b"], while "a\n\n" gives ["a",""]. An
    // empty text still splits into one empty line.
    if (texto.endsWith(u'\n') || texto.endsWith(u'\r'))
        texto.chop(texto.endsWith(QStringLiteral("\r\n")) ? 2 : 1);
    return texto.split(quebra);
}

bool TemConteudo(const QStringList& ALinhas)
{
    for (const QString& linha : ALinhas)
        if (!linha.trimmed().isEmpty())
            return true;
    return false;
}

void ImprimirReciboPos(const QStringList& ALinhas, const QString& APorta, TFisPosPrinterModelo AModelo,
                       bool AVerificarImpressora)
{
    TFisPosPrinter impressora;
    impressora.Config.Modelo = AModelo;
    impressora.Config.Porta = APorta;
    impressora.Config.LinhasEntreCupons = 0;
    impressora.Config.VerificarImpressora = AVerificarImpressora;
    impressora.Ativar();
    try {
        // The buffer is cleared first so that nothing queued earlier is printed before the
        // receipt.
        impressora.LimparBuffer();
        // The job's first entry, "</zera><c>" + text + "</c>", with the text kept literal.
        impressora.AdicionarTexto(QStringLiteral("</zera><c>"));
        impressora.AdicionarTextoLiteral(TextoDasLinhas(ALinhas));
        impressora.AdicionarTexto(QStringLiteral("</c>"));
        impressora.AdicionarTexto(QStringLiteral("</corte_total></zera>"));
        impressora.Imprimir();
    } catch (...) {
        impressora.Desativar();
        throw;
    }
    impressora.Desativar();
}

bool ImprimirReciboSistema(const QStringList& ALinhas, bool ACentralizar, const QString& ATitulo, int ACopias,
                           bool ADireto, QWidget* APai)
{
    QPrinter impressora(QPrinter::HighResolution);
    // A copy count of zero or below still prints one copy.
    impressora.setCopyCount(std::max(1, ACopias));
    impressora.setDocName(ATitulo);
    // With ADireto the dialog is skipped and the printer's current settings are used.
    if (!ADireto && !PrinterChooser::current().choose(impressora, APai, 1, 10))
        return false;
    PrintTextLines(impressora, ALinhas, ACentralizar, ATitulo);
    return true;
}

void SalvarLinhas(const QStringList& ALinhas, const QString& AArquivo)
{
    QSaveFile arquivo(AArquivo);
    // Short-circuiting means commit runs only after open and write both succeed. An uncommitted
    // QSaveFile discards its temporary file, so a failed save leaves any earlier file as it was.
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(TextoDasLinhas(ALinhas).toUtf8()) < 0 || !arquivo.commit())
        throw InputOutputError(QStringLiteral("Não foi possível gravar %1: %2").arg(AArquivo, arquivo.errorString()));
}
