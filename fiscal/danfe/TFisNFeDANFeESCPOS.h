#pragma once

// The DANFCe on the counter's receipt printer: the lines of TLinhasDANFCe (48 columns in the
// normal font) with their alignment and weight, the QR code centred below the consultation text
// (the printer's own QR command on models that have one, else a raster picture), the system's
// text centred on the last line when one is set, then the feed and cut of the printer's
// settings. The receipt printer is attached, not owned. A receipt printer makes no PDF: the PDF
// forms raise EFisNFeException.
//
//     TFisNFeDANFeESCPOS danfce;
//     danfce.setPosPrinter(&impressora);
//     danfce.ImprimirDANFE(&nfe);

#include "fiscal/danfe/TConteudoDANFCe.h"
#include "nfe/transmission/TFisDFeDANFeReport.h"

class TFisPosPrinter;

class TFisNFeDANFeESCPOS : public TFisDFeDANFeReport
{
public:
    explicit TFisNFeDANFeESCPOS(QObject* parent = nullptr);

    [[nodiscard]] TFisPosPrinter* PosPrinter() const { return FPosPrinter; }
    void setPosPrinter(TFisPosPrinter* v) { FPosPrinter = v; }

    // The QR code as a raster picture even on a model with the QR command (printers whose QR
    // command is faulty or missing though their model claims it).
    bool QRCodeComoImagem = false;

    // What is printed: consumer copy, protocol text, decimals, the taxes printed separately.
    TOpcoesDANFCe Opcoes;

    void ImprimirDANFE(const TNFe* NFe = nullptr) override;
    void ImprimirDANFECancelado(const TNFe* NFe = nullptr) override;
    // No window calls the simplified form: it prints the normal layout.
    void ImprimirDANFEResumido(const TNFe* NFe = nullptr) override;
    void ImprimirDANFEPDF(const TNFe* NFe = nullptr) override;
    void ImprimirDANFEPDF(QByteArray& Stream, const TNFe* NFe = nullptr) override;
    void ImprimirDANFEResumidoPDF(const TNFe* NFe = nullptr) override;
    void ImprimirDANFEResumidoPDF(QByteArray& Stream, const TNFe* NFe = nullptr) override;
    void ImprimirEVENTO(const TNFe* NFe = nullptr) override;
    void ImprimirEVENTOPDF(const TNFe* NFe = nullptr) override;
    void ImprimirEVENTOPDF(QByteArray& Stream, const TNFe* NFe = nullptr) override;
    void ImprimirINUTILIZACAO(const TNFe* NFe = nullptr) override;
    void ImprimirINUTILIZACAOPDF(const TNFe* NFe = nullptr) override;
    void ImprimirINUTILIZACAOPDF(QByteArray& Stream, const TNFe* NFe = nullptr) override;


private:
    void imprimir(const TNFe* NFe, bool cancelada);
    void imprimirUm(const TNFe& NFe, bool cancelada);
    [[noreturn]] static void semPDF();

    TFisPosPrinter* FPosPrinter = nullptr;
};
