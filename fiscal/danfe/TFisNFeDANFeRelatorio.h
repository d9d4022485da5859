#pragma once

// The printers of fiscal documents on paper and in PDF, behind the engine's printer interface:
//
//   TFisNFeDANFEFR   the A4 DANFE on the system printer (or in the preview) and in PDF; counts
//                    the collection from 1;
//   TFisNFeDANFePDF  the A4 DANFE in PDF only (its printing writes the PDF); counts from 0;
//   TFisNFeDANFCEFR  the DANFCe on one 80 mm page as long as its content, on the system printer
//                    (or in the preview) and in PDF; counts from 1.
//
// The A4 printers also print the engine's events and voiding result; the DANFCe printer prints
// them on the same A4 pages. A PDF is written to PathPDF as the key's 44 digits + "-nfe.pdf"
// (events: the first event id's digits + "-procEventoNFe.pdf"; voiding: the voiding id's digits
// + "-procInutNFe.pdf"), and ArquivoPDF names it; only digits of the document go into the name.
// The simplified forms print the normal layout.
//
//     TFisNFeDANFePDF danfe;
//     danfe.setPathPDF(pasta);
//     danfe.ImprimirDANFEPDF(&nfe);   // danfe.ArquivoPDF() is pasta/<key>-nfe.pdf

#include "fiscal/danfe/RelatorioDANFCe.h"
#include "fiscal/danfe/TConteudoDANFCe.h"
#include "fiscal/danfe/TLayoutDANFE.h"
#include "nfe/transmission/TFisDFeDANFeReport.h"
#include "platform/print/ReportDocument.h"

class TFisNFeDANFeRelatorio : public TFisDFeDANFeReport
{
public:
    explicit TFisNFeDANFeRelatorio(QObject* parent = nullptr);

    // The logo file; missing or unreadable prints no logo.
    QString Logo;
    // The system printer's queue; empty for the default printer.
    QString Impressora;
    // The preview window instead of the printer.
    bool MostrarPreview = false;
    int NumCopias = 1;

    void ImprimirDANFE(const TNFe* NFe = nullptr) override;
    void ImprimirDANFECancelado(const TNFe* NFe = nullptr) override;
    void ImprimirDANFEResumido(const TNFe* NFe = nullptr) override;
    void ImprimirDANFEPDF(const TNFe* NFe = nullptr) override;
    // The cancelled layout in PDF, as ImprimirDANFECancelado prints it (ArquivoPDF names it): what
    // the lists mail for a cancelled document.
    void ImprimirDANFECanceladoPDF(const TNFe* NFe = nullptr);
    void ImprimirDANFEPDF(QByteArray& Stream, const TNFe* NFe = nullptr) override;
    void ImprimirDANFEResumidoPDF(const TNFe* NFe = nullptr) override;
    void ImprimirDANFEResumidoPDF(QByteArray& Stream, const TNFe* NFe = nullptr) override;
    void ImprimirEVENTO(const TNFe* NFe = nullptr) override;
    void ImprimirEVENTOPDF(const TNFe* NFe = nullptr) override;
    void ImprimirEVENTOPDF(QByteArray& Stream, const TNFe* NFe = nullptr) override;
    void ImprimirINUTILIZACAO(const TNFe* NFe = nullptr) override;
    void ImprimirINUTILIZACAOPDF(const TNFe* NFe = nullptr) override;
    void ImprimirINUTILIZACAOPDF(QByteArray& Stream, const TNFe* NFe = nullptr) override;

    // The protocol printed for a document without one: the printer's protocol text, else the
    // engine's last receipt reply when it is for this key; empty when none.
    [[nodiscard]] QString ProtocoloPara(const TNFe& NFe, const QString& protocoloTexto) const;

protected:
    // The document's printout.
    [[nodiscard]] virtual ReportDocument Documento(const TNFe& NFe, bool cancelada) const = 0;
    // The A4 settings the event and voiding printouts use.
    [[nodiscard]] virtual TConfigDANFE ConfigA4() const = 0;
    // Printing writes the PDF instead.
    [[nodiscard]] virtual bool SomentePDF() const { return false; }

private:
    // The document given, or every document of the collection.
    [[nodiscard]] QList<const TNFe*> Documentos(const TNFe* NFe) const;
    void imprimir(const TNFe* NFe, bool cancelada);
    void pdf(const TNFe* NFe, bool cancelada);
    [[nodiscard]] ReportDocument eventos(const TNFe* NFe) const;
    [[nodiscard]] ReportDocument inutilizacao() const;
    // Prints (or previews) the printout, or writes its PDF when the printer makes PDF only.
    void enviar(const ReportDocument& documento, const QString& nomePDF);
    void gravar(const ReportDocument& documento, const QString& nomeArquivo);
    [[nodiscard]] QString nomeEventos() const;
    [[nodiscard]] QString nomeInutilizacao() const;
};

// The A4 DANFE's settings and the event and voiding printouts, shared by both A4 printers.
class TFisNFeDANFeA4 : public TFisNFeDANFeRelatorio
{
public:
    explicit TFisNFeDANFeA4(QObject* parent = nullptr);

    // Everything but the logo (Logo above).
    TConfigDANFE Config;

protected:
    [[nodiscard]] ReportDocument Documento(const TNFe& NFe, bool cancelada) const override;
    [[nodiscard]] TConfigDANFE ConfigA4() const override;
};

class TFisNFeDANFEFR : public TFisNFeDANFeA4
{
public:
    explicit TFisNFeDANFEFR(QObject* parent = nullptr);
};

class TFisNFeDANFePDF : public TFisNFeDANFeA4
{
public:
    explicit TFisNFeDANFePDF(QObject* parent = nullptr);

protected:
    [[nodiscard]] bool SomentePDF() const override { return true; }
};

class TFisNFeDANFCEFR : public TFisNFeDANFeRelatorio
{
public:
    explicit TFisNFeDANFCEFR(QObject* parent = nullptr);

    // What is printed (consumer copy, protocol text, decimals, taxes) and the page.
    TOpcoesDANFCe Opcoes;
    // The DANFCe page prints no logo (the roll's header is the issuer's text).
    TConfigRelatorioDANFCe Relatorio;

protected:
    [[nodiscard]] ReportDocument Documento(const TNFe& NFe, bool cancelada) const override;
    [[nodiscard]] TConfigDANFE ConfigA4() const override { return {}; }
};
