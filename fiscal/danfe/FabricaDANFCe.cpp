/*
 * Builds the point of sale's DANFCe printer for the chosen kind. It is either the receipt-printer
 * form wired to the module's printer or the report form with its fonts and margins set, and both
 * get the same printing options.
 */
#include "fiscal/danfe/FabricaDANFCe.h"

#include "fiscal/danfe/TFisNFeDANFeESCPOS.h"
#include "fiscal/danfe/TFisNFeDANFeRelatorio.h"

namespace
{

void OpcoesPDV(TOpcoesDANFCe& opcoes)
{
    opcoes.ImprimirTributos = true;
    opcoes.CasasQuantidade = 2;
    opcoes.CasasValorUnitario = 2;
}

} // namespace

TFisDFeDANFeReport* CriarDANFCePDV(TTipoDANFCe tipo, TModuloPDV& modulo)
{
    if (tipo == TTipoDANFCe::EscPos) {
        auto* danfe = new TFisNFeDANFeESCPOS(&modulo);
        danfe->setPosPrinter(&modulo.FisPosPrinter1);
        OpcoesPDV(danfe->Opcoes);
        return danfe;
    }
    auto* danfe = new TFisNFeDANFCEFR(&modulo);
    OpcoesPDV(danfe->Opcoes);
    // Reset to the defaults first, so only the values set below differ from TConfigRelatorioDANFCe
    // and the roll width, column count and QR side keep their default values.
    danfe->Relatorio = TConfigRelatorioDANFCe{};
    danfe->Relatorio.FonteItens = QStringLiteral("Lucida Console");
    danfe->Relatorio.TamanhoFontePx = 9;
    danfe->Relatorio.MargemSuperior = 0.8;
    danfe->Relatorio.MargemInferior = 0.8;
    danfe->Relatorio.MargemEsquerda = 1.0;
    danfe->Relatorio.MargemDireita = 1.0;
    return danfe;
}
