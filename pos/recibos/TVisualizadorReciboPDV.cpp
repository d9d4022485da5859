/*
 * Shows the receipt lines in a modal "Imprimir" window set to the given printer model and port.
 */
#include "pos/recibos/TVisualizadorReciboPDV.h"

#include <QApplication>

#include "pos/recibos/ImpressaoRecibo.h"
#include "pos/recibos/TFrmPDVPrint.h"

void TVisualizadorReciboPDV::Visualizar(const QStringList& aTexto, TFisPosPrinterModelo aModelo, const QString& aPorta)
{
    TFrmPDVPrint janela(QApplication::activeWindow());
    janela.Logica().FModelo = aModelo;
    janela.Logica().FPorta = aPorta;
    // The lines are joined into one text because Adicionar takes text and splits it back into
    // lines.
    janela.Adicionar(TextoDasLinhas(aTexto));
    janela.exec();
}
