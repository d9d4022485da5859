#pragma once

// A DANFE printer for tests: it records every call the engine makes (operation, the document's
// key or "" for the whole collection, the individual-print index at that moment) and, for the PDF
// forms, writes a small real PDF naming the document ("<key>-nfe.pdf" in its folder, or
// "lote-nfe.pdf" for the collection) and sets ArquivoPDF; the stream forms return the same bytes.
// The events' and voiding's PDFs are "evento.pdf" and "inutilizacao.pdf".
//
//     RecordingDanfe danfe(pasta.path());
//     nfe.setDANFE(&danfe);

#include <QByteArray>
#include <QList>
#include <QString>

#include "nfe/transmission/TFisDFeDANFeReport.h"

class RecordingDanfe : public TFisDFeDANFeReport
{
public:
    struct Call
    {
        QString operation; // "ImprimirDANFEPDF", "ImprimirDANFEPDF(stream)", ...
        QString key;       // digits of the document's Id; empty when no document was given
        int index = 0;     // IndiceImpressaoIndividual when called
    };

    explicit RecordingDanfe(const QString& pastaPDF, QObject* parent = nullptr);

    [[nodiscard]] const QList<Call>& calls() const { return FChamadas; }

    // A one-page PDF whose text is `texto` (ASCII), readable by pdftotext.
    [[nodiscard]] static QByteArray pdf(const QString& texto);

    void ImprimirDANFE(const TNFe* NFe = nullptr) override;
    void ImprimirDANFECancelado(const TNFe* NFe = nullptr) override;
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
    QString registrar(const QString& operacao, const TNFe* NFe);
    void gravarPDF(const QString& nomeArquivo, const QString& texto);

    QString FPasta;
    QList<Call> FChamadas;
};
