#pragma once

// "Visualizar Impressão": the preview of the withdrawal and supply receipts, printed on the
// receipt printer (as a receipt) or a system printer (A4), or saved as a text file. Modal; the
// lines are shown left-aligned under the title. F2 prints, F3 saves, Esc leaves.

#include "pos/recibos/TFrmPreviewTexto.h"
#include "pos/recibos/TFrmVisualizarImpressaoLogica.h"

class QLabel;

class TFrmVisualizarImpressao : public TFrmPreviewTexto
{
    Q_OBJECT

public:
    explicit TFrmVisualizarImpressao(QWidget* AOwner = nullptr);

    // Shows the text with that title, printer port and model until the person leaves.
    static void Visualizar(const QString& ATitulo, const QString& ATexto, const QString& APortaPos,
                           TFisPosPrinterModelo AModeloPos, QWidget* AOwner = nullptr);

    void AdicionarTexto(const QString& ATexto);
    void LimparTexto();
    [[nodiscard]] TFrmVisualizarImpressaoLogica& Logica() { return FLogica; }

    QLabel* lblTitulo = nullptr;
    QComboBox* cbTipoImpressao = nullptr;

protected:
    void showEvent(QShowEvent* AEvento) override;
    void ImprimirClick() override;
    void SalvarClick() override;

private:
    TFrmVisualizarImpressaoLogica FLogica;
};
