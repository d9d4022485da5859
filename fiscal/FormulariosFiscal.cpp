/*
 * Factories for the fiscal windows, each a thin call to CriarFormulario; only the counter's NFC-e
 * list also gathers what it needs from the sale screen into a TTerminalPDV first.
 */
#include "fiscal/FormulariosFiscal.h"

#include <QPointer>

#include "fiscal/entrada/TFrmNfeEntrada.h"
#include "fiscal/manutencao/TFrmManutencaoNFCe.h"
#include "fiscal/manutencao/TFrmManutencaoNFCePDV.h"
#include "fiscal/notafiscal/TFrmNotaFiscal.h"
#include "platform/db/Query.h"
#include "pos/TModuloPDV.h"
#include "pos/venda/TFrmPDV.h"
#include "pos/venda/TFrmPDVLogica.h"

TfrmUniversal* CriarFrmNotaFiscal(QWidget* AOwner)
{
    return CriarFormulario<TFrmNotaFiscal>(AOwner);
}

TfrmUniversal* CriarFrmManutencaoNFCe(QWidget* AOwner)
{
    return CriarFormulario<TFrmManutencaoNFCe>(AOwner);
}

TfrmUniversal* CriarFrmNfeEntrada(QWidget* AOwner)
{
    return CriarFormulario<TFrmNfeEntrada>(AOwner);
}

TfrmUniversal* CriarFrmManutencaoNFCePDV(QWidget* AOwner)
{
    TTerminalPDV terminal;
    // Any other owner, or none, leaves the terminal at its defaults: no sale kind, nature, cash
    // register or callbacks.
    if (auto* pdv = qobject_cast<TFrmPDV*>(AOwner)) {
        terminal.FTipoVendaFiscal = pdv->Logica().FTipoVendaFiscal;
        terminal.FNaturezaFiscal = pdv->Logica().FNaturezaFiscal;
        Query* movimento = pdv->Logica().Modulo().QryMovimento.get();
        // The cash register is known only while the movement query exists and is open; otherwise
        // IDCaixa keeps its default.
        if (movimento && movimento->isOpen())
            terminal.IDCaixa = movimento->field(QStringLiteral("ID")).asInteger();
        // The list is owned by the sale screen and closes before it.
        QPointer<TFrmPDV> tela(pdv);
        // Both callbacks hold a QPointer, so once the sale screen is destroyed they do nothing
        // instead of touching a freed window.
        terminal.CupomNaoFiscal = [tela](int AVenda) {
            if (tela)
                tela->Logica().CupomNaoFiscal(AVenda);
        };
        terminal.NFCePreparaImpressora = [tela] {
            if (tela)
                tela->Logica().NFCePreparaImpressora();
        };
    }
    // The terminal is moved into the window, which keeps its own copy of the callbacks.
    return CriarFormulario<TFrmManutencaoNFCePDV>(std::move(terminal), AOwner);
}
