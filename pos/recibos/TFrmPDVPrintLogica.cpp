/*
 * Holds the lines of the "Imprimir" receipt preview and sends them to the receipt printer or a
 * system printer. Each failure is caught and shown to the person, and FImpresso records whether
 * the last job went through.
 */
#include "pos/recibos/TFrmPDVPrintLogica.h"

#include <exception>

#include "core/TClassificacaoErro.h"
#include "core/TSistemaMensagens.h"
#include "pos/recibos/ImpressaoRecibo.h"

void TFrmPDVPrintLogica::Adicionar(const QString& aTexto)
{
    // Appends rather than replaces, so repeated calls build one receipt.
    FLinhas += LinhasDoTexto(aTexto);
}

QString TFrmPDVPrintLogica::Texto() const
{
    return TextoDasLinhas(FLinhas);
}

void TFrmPDVPrintLogica::ImprimirPos(const QString& aPorta, TFisPosPrinterModelo aModelo)
{
    // The preview checks the printer's state before printing.
    ImprimirReciboPos(FLinhas, aPorta, aModelo, true);
}

bool TFrmPDVPrintLogica::ImprimirWindows(const QString& aTitulo, QWidget* aPai)
{
    return ImprimirReciboSistema(FLinhas, true, aTitulo, Copias, ImpressaoDireta, aPai);
}

void TFrmPDVPrintLogica::Imprimir()
{
    ImprimirPos(FPorta, FModelo);
}

void TFrmPDVPrintLogica::ExecutarImprimir(TDestino aDestino, QWidget* aPai)
{
    // A blank text returns before FImpresso is touched, so Impresso keeps the previous job's
    // result.
    if (!TemConteudo(FLinhas))
        return;
    // Cleared first so that a throw, or a cancelled system print dialog, leaves Impresso false.
    FImpresso = false;
    try {
        if (aDestino == TDestino::dsPDV) {
            ImprimirPos(FPorta, FModelo);
            // Reached only when ImprimirPos returned without throwing.
            FImpresso = true;
        } else {
            FImpresso = ImprimirWindows(QString(), aPai);
        }
    } catch (const std::exception& e) {
        TSistemaMensagens::Erro(TClassificacaoErro::Mensagem(e));
    }
}

bool TFrmPDVPrintLogica::ExecutarSalvar(const QString& aArquivo)
{
    try {
        SalvarLinhas(FLinhas, aArquivo);
        return true;
    } catch (const std::exception& e) {
        TSistemaMensagens::Erro(TClassificacaoErro::Mensagem(e));
        return false;
    }
}
