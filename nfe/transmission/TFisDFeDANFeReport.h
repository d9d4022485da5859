#pragma once

// What the engine asks of a printer of fiscal documents: the DANFE or DANFCe of one document or
// of every document of the component's collection (to the printer, to a PDF file or into memory),
// and the printouts of the component's events and voiding result. The report, PDF and receipt
// printers implement it; the engine component links one without owning it and the printer knows
// the component back, to reach its collection, events and settings.

#include <QByteArray>
#include <QObject>
#include <QString>

#include "nfe/model/codes/ConversaoDFe.h"

struct TNFe;
class TFisNFe;

class TFisDFeDANFeReport : public QObject
{
    Q_OBJECT

public:
    explicit TFisDFeDANFeReport(QObject* parent = nullptr);
    ~TFisDFeDANFeReport() override;

    // The component this printer serves; set and cleared by TFisNFe::setDANFE, nullptr when none.
    [[nodiscard]] TFisNFe* FisNFe() const { return FFisNFe; }
    void setFisNFe(TFisNFe* v) { FFisNFe = v; }

    // The printout's layout (portrait, landscape, simplified, NFC-e...), given to new documents.
    [[nodiscard]] TFisTipoImpressao TipoDANFE() const { return FTipoDANFE; }
    void setTipoDANFE(TFisTipoImpressao v) { FTipoDANFE = v; }

    // The system's own text, printed at the foot by the printouts that have a place for it (the
    // receipt printer's DANFCe); none when empty.
    [[nodiscard]] const QString& Sistema() const { return FSistema; }
    void setSistema(const QString& v) { FSistema = v; }

    // The file of the last PDF printout, full path.
    [[nodiscard]] const QString& ArquivoPDF() const { return FArquivoPDF; }
    void setArquivoPDF(const QString& v) { FArquivoPDF = v; }

    // The folder where PDF printouts are written.
    [[nodiscard]] const QString& PathPDF() const { return FPathPDF; }
    void setPathPDF(const QString& v) { FPathPDF = v; }

    // The position in the component's collection of the document a PDF printout is for; it counts
    // from 1 when IndiceBaseUm is set, else from 0 (the printer's own convention).
    [[nodiscard]] int IndiceImpressaoIndividual() const { return FIndiceImpressaoIndividual; }
    void setIndiceImpressaoIndividual(int v) { FIndiceImpressaoIndividual = v; }
    [[nodiscard]] bool IndiceBaseUm() const { return FIndiceBaseUm; }
    void setIndiceBaseUm(bool v) { FIndiceBaseUm = v; }

    // The document given, or with none every document of the component's collection. The stream
    // forms leave the PDF's bytes in Stream (emptied first).
    virtual void ImprimirDANFE(const TNFe* NFe = nullptr) = 0;
    virtual void ImprimirDANFECancelado(const TNFe* NFe = nullptr) = 0;
    virtual void ImprimirDANFEResumido(const TNFe* NFe = nullptr) = 0;
    virtual void ImprimirDANFEPDF(const TNFe* NFe = nullptr) = 0;
    virtual void ImprimirDANFEPDF(QByteArray& Stream, const TNFe* NFe = nullptr) = 0;
    virtual void ImprimirDANFEResumidoPDF(const TNFe* NFe = nullptr) = 0;
    virtual void ImprimirDANFEResumidoPDF(QByteArray& Stream, const TNFe* NFe = nullptr) = 0;

    // The component's current events and voiding result, beside the document given when one is.
    virtual void ImprimirEVENTO(const TNFe* NFe = nullptr) = 0;
    virtual void ImprimirEVENTOPDF(const TNFe* NFe = nullptr) = 0;
    virtual void ImprimirEVENTOPDF(QByteArray& Stream, const TNFe* NFe = nullptr) = 0;
    virtual void ImprimirINUTILIZACAO(const TNFe* NFe = nullptr) = 0;
    virtual void ImprimirINUTILIZACAOPDF(const TNFe* NFe = nullptr) = 0;
    virtual void ImprimirINUTILIZACAOPDF(QByteArray& Stream, const TNFe* NFe = nullptr) = 0;

private:
    TFisNFe* FFisNFe = nullptr;
    TFisTipoImpressao FTipoDANFE = TFisTipoImpressao::tiRetrato;
    QString FSistema;
    QString FArquivoPDF;
    QString FPathPDF;
    int FIndiceImpressaoIndividual = 0;
    bool FIndiceBaseUm = false;
};
