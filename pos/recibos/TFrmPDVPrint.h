#pragma once

// "Imprimir": the receipt preview through which the sale screen and the cash book print their
// texts (the sale receipt, the cash summary, free texts) on the terminal's receipt printer or a
// system printer, or save them. Modal; the lines are shown centred from show on. Ctrl+P prints,
// Ctrl+S saves, Esc leaves.

#include "pos/recibos/TFrmPDVPrintLogica.h"
#include "pos/recibos/TFrmPreviewTexto.h"

class TFrmPDVPrint : public TFrmPreviewTexto
{
    Q_OBJECT

public:
    explicit TFrmPDVPrint(QWidget* AOwner = nullptr);

    // Appends the text to the preview.
    void Adicionar(const QString& aTexto);
    [[nodiscard]] TFrmPDVPrintLogica& Logica() { return FLogica; }

    QComboBox* cbLocalImpressao = nullptr;

protected:
    void showEvent(QShowEvent* AEvento) override;
    void ImprimirClick() override;
    void SalvarClick() override;

private:
    TFrmPDVPrintLogica FLogica;
    bool FCentralizado = false;
};
