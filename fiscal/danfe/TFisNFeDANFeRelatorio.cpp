/*
 * Turns the engine's notes, events and voiding results into printouts and sends each one to the
 * system printer, the preview or a PDF file. Each public Imprimir method first picks what to print
 * (Documentos, eventos or inutilizacao). It then builds the printout, through the subclass's
 * Documento for notes and through LayoutDANFE for events and voiding, and passes it to enviar or
 * gravar. enviar hands off to gravar whenever SomentePDF is true. gravar records every written
 * path with setArquivoPDF, so after a collection ArquivoPDF names the last file. ProtocoloPara
 * lets both layouts fall back to the engine's last receipt reply.
 */
#include "fiscal/danfe/TFisNFeDANFeRelatorio.h"

#include <QDir>
#include <QPrinter>
#include <QPrinterInfo>

#include "nfe/model/TNFe.h"
#include "nfe/model/util/DigitosDFe.h"
#include "nfe/transmission/EFisNFeException.h"
#include "nfe/transmission/TFisNFe.h"
#include "nfe/transmission/colecao/NotaFiscal.h"
#include "nfe/transmission/colecao/TNotasFiscais.h"
#include "nfe/transmission/evento/TEventoNFe.h"
#include "nfe/transmission/servicos/TWebServices.h"
#include "nfe/transmission/servicos/autorizacao/TNFeRetRecepcao.h"
#include "nfe/transmission/servicos/inutilizacao/TinutNFe.h"
#include "platform/print/ReportOutput.h"
#include "platform/print/ReportPreviewer.h"

namespace
{

// Strips the ID down to its digits, so the PDF name and the match against the receipt reply in
// ProtocoloPara both compare bare keys.
QString ChaveDe(const TNFe& NFe) { return DigitosDFe::SomenteDigitos(NFe.infNFe.ID); }

} // namespace

TFisNFeDANFeRelatorio::TFisNFeDANFeRelatorio(QObject* parent) : TFisDFeDANFeReport(parent) {}

// The printer's own text wins over the engine. A reply with no key is taken for any document. A
// reply for another key is ignored, so printing a collection never stamps one note's protocol on
// the others.
QString TFisNFeDANFeRelatorio::ProtocoloPara(const TNFe& NFe, const QString& protocoloTexto) const
{
    if (!protocoloTexto.trimmed().isEmpty())
        return protocoloTexto.trimmed();
    if (FisNFe() == nullptr)
        return {};
    const TNFeRetRecepcao& retorno = FisNFe()->WebServices().Retorno();
    if (retorno.Protocolo.trimmed().isEmpty())
        return {};
    const QString chave = DigitosDFe::SomenteDigitos(retorno.ChaveNFe);
    // Both keys are compared as digits only; an empty reply key counts as a match.
    return chave.isEmpty() || chave == ChaveDe(NFe) ? retorno.Protocolo.trimmed() : QString();
}

// A document that is passed in is returned alone, without asking the engine. With none, every note
// of the collection is returned in order. A missing engine or an empty collection throws instead
// of printing nothing.
QList<const TNFe*> TFisNFeDANFeRelatorio::Documentos(const TNFe* NFe) const
{
    if (NFe != nullptr)
        return {NFe};
    QList<const TNFe*> lista;
    if (FisNFe() != nullptr) {
        const TNotasFiscais& notas = FisNFe()->NotasFiscais();
        for (int i = 0; i < notas.Count(); ++i)
            lista << &notas[i].NFe();
    }
    if (lista.isEmpty())
        throw EFisNFeException(QStringLiteral("Nenhum documento para imprimir."));
    return lista;
}

// An empty PathPDF writes to the process's current directory. mkpath also succeeds when the folder
// already exists, so only a failure to create it throws. For example, PathPDF "/tmp/nf" and the
// name "<key>-nfe.pdf" give /tmp/nf/<key>-nfe.pdf.
void TFisNFeDANFeRelatorio::gravar(const ReportDocument& documento, const QString& nomeArquivo)
{
    const QString pasta = PathPDF().trimmed().isEmpty() ? QDir::currentPath() : PathPDF();
    if (!QDir().mkpath(pasta))
        throw EFisNFeException(QStringLiteral("Não foi possível criar a pasta de PDF ") + pasta);
    const QString arquivo = QDir(pasta).filePath(nomeArquivo);
    ExportReportPdf(documento, arquivo);
    // This is set only after the export returns, so if the export throws, ArquivoPDF keeps its
    // previous value.
    setArquivoPDF(arquivo);
}

void TFisNFeDANFeRelatorio::enviar(const ReportDocument& documento, const QString& nomePDF)
{
    // PDF-only is checked before the preview, so a PDF-only printer never previews, even with
    // MostrarPreview set.
    if (SomentePDF()) {
        gravar(documento, nomePDF);
        return;
    }
    if (MostrarPreview) {
        ReportPreviewer::current().preview(documento);
        return;
    }
    QPrinter impressora(QPrinter::HighResolution);
    // A named queue must be one of the installed printers. An empty name leaves QPrinter on the
    // system default.
    if (!Impressora.trimmed().isEmpty()) {
        if (!QPrinterInfo::availablePrinterNames().contains(Impressora.trimmed()))
            throw EFisNFeException(QStringLiteral("Impressora não encontrada: ") + Impressora.trimmed());
        impressora.setPrinterName(Impressora.trimmed());
    }
    // Zero or a negative count prints one copy.
    impressora.setCopyCount(std::max(1, NumCopias));
    PrintReport(documento, impressora);
}

void TFisNFeDANFeRelatorio::imprimir(const TNFe* NFe, bool cancelada)
{
    // Each document gets its own printout and its own send, so a PDF-only printer writes one file
    // per key.
    for (const TNFe* nfe : Documentos(NFe))
        enviar(Documento(*nfe, cancelada), ChaveDe(*nfe) + QStringLiteral("-nfe.pdf"));
}

void TFisNFeDANFeRelatorio::pdf(const TNFe* NFe, bool cancelada)
{
    for (const TNFe* nfe : Documentos(NFe))
        gravar(Documento(*nfe, cancelada), ChaveDe(*nfe) + QStringLiteral("-nfe.pdf"));
}

ReportDocument TFisNFeDANFeRelatorio::eventos(const TNFe* NFe) const
{
    if (FisNFe() == nullptr || FisNFe()->EventoNFe().Evento.Count() == 0)
        throw EFisNFeException(QStringLiteral("Nenhum evento para imprimir."));
    // Without a given note, the collection's first note supplies the issuer. With none at all, the
    // layout gets null and prints the event's own CNPJ instead.
    const TNFe* documento = NFe;
    if (documento == nullptr && FisNFe()->NotasFiscais().Count() > 0)
        documento = &FisNFe()->NotasFiscais()[0].NFe();
    return LayoutDANFE::MontarEventos(FisNFe()->EventoNFe(), documento, ConfigA4());
}

ReportDocument TFisNFeDANFeRelatorio::inutilizacao() const
{
    // Only the engine's presence is checked here; an unanswered voiding still prints from its
    // request fields.
    if (FisNFe() == nullptr)
        throw EFisNFeException(QStringLiteral("Nenhuma inutilização para imprimir."));
    return LayoutDANFE::MontarInutilizacao(FisNFe()->InutNFe(), ConfigA4());
}

QString TFisNFeDANFeRelatorio::nomeEventos() const
{
    const QString id = FisNFe()->EventoNFe().Evento[0].InfEvento.id;
    return DigitosDFe::SomenteDigitos(id) + QStringLiteral("-procEventoNFe.pdf");
}

QString TFisNFeDANFeRelatorio::nomeInutilizacao() const
{
    const TinutNFe& inut = FisNFe()->InutNFe();
    // The reply's Id once the voiding has been answered, else the request's ID.
    const QString id = !inut.RetInutNFe.Id.isEmpty() ? inut.RetInutNFe.Id : inut.ID;
    return DigitosDFe::SomenteDigitos(id) + QStringLiteral("-procInutNFe.pdf");
}

void TFisNFeDANFeRelatorio::ImprimirDANFE(const TNFe* NFe) { imprimir(NFe, false); }
void TFisNFeDANFeRelatorio::ImprimirDANFECancelado(const TNFe* NFe) { imprimir(NFe, true); }
// The simplified form builds the same layout as the normal one; only the cancelled variants pass
// true.
void TFisNFeDANFeRelatorio::ImprimirDANFEResumido(const TNFe* NFe) { imprimir(NFe, false); }
void TFisNFeDANFeRelatorio::ImprimirDANFEPDF(const TNFe* NFe) { pdf(NFe, false); }
void TFisNFeDANFeRelatorio::ImprimirDANFECanceladoPDF(const TNFe* NFe) { pdf(NFe, true); }
void TFisNFeDANFeRelatorio::ImprimirDANFEResumidoPDF(const TNFe* NFe) { pdf(NFe, false); }

void TFisNFeDANFeRelatorio::ImprimirDANFEPDF(QByteArray& Stream, const TNFe* NFe)
{
    // Only the first document goes into the bytes, even when the collection holds several. The
    // clear comes first, so if Documentos or the layout throws, Stream is left empty rather than
    // holding an earlier PDF.
    Stream.clear();
    Stream = ReportPdfBytes(Documento(*Documentos(NFe).constFirst(), false));
}

void TFisNFeDANFeRelatorio::ImprimirDANFEResumidoPDF(QByteArray& Stream, const TNFe* NFe)
{
    ImprimirDANFEPDF(Stream, NFe);
}

void TFisNFeDANFeRelatorio::ImprimirEVENTO(const TNFe* NFe)
{
    // eventos must run first: it throws when there is no engine or no event, and nomeEventos then
    // reads the first event without checking.
    const ReportDocument doc = eventos(NFe);
    enviar(doc, nomeEventos());
}

void TFisNFeDANFeRelatorio::ImprimirEVENTOPDF(const TNFe* NFe)
{
    const ReportDocument doc = eventos(NFe);
    gravar(doc, nomeEventos());
}

void TFisNFeDANFeRelatorio::ImprimirEVENTOPDF(QByteArray& Stream, const TNFe* NFe)
{
    Stream.clear();
    Stream = ReportPdfBytes(eventos(NFe));
}

void TFisNFeDANFeRelatorio::ImprimirINUTILIZACAO(const TNFe*)
{
    // inutilizacao runs first so that its engine check comes before nomeInutilizacao reads the
    // engine. The TNFe argument is not used, because the voiding belongs to the engine.
    const ReportDocument doc = inutilizacao();
    enviar(doc, nomeInutilizacao());
}

void TFisNFeDANFeRelatorio::ImprimirINUTILIZACAOPDF(const TNFe*)
{
    const ReportDocument doc = inutilizacao();
    gravar(doc, nomeInutilizacao());
}

void TFisNFeDANFeRelatorio::ImprimirINUTILIZACAOPDF(QByteArray& Stream, const TNFe*)
{
    Stream.clear();
    Stream = ReportPdfBytes(inutilizacao());
}

// --- A4 ------------------------------------------------------------------------------------------

TFisNFeDANFeA4::TFisNFeDANFeA4(QObject* parent) : TFisNFeDANFeRelatorio(parent) {}

// Config plus the Logo held by the base class. Events and voiding pages take their margins from
// this.
TConfigDANFE TFisNFeDANFeA4::ConfigA4() const
{
    TConfigDANFE config = Config;
    config.Logo = Logo;
    return config;
}

// The result for one note is built on a copy of the settings, so orientation and protocol chosen
// for this note never stick to Config.
ReportDocument TFisNFeDANFeA4::Documento(const TNFe& NFe, bool cancelada) const
{
    TConfigDANFE config = ConfigA4();
    // The document's own orientation, else the printer's.
    const TFisTipoImpressao tipo = NFe.Ide.tpImp == TFisTipoImpressao::tiRetrato || NFe.Ide.tpImp == TFisTipoImpressao::tiPaisagem
                                       ? NFe.Ide.tpImp
                                       : TipoDANFE();
    // For example, a note with tpImp paisagem prints landscape whatever TipoDANFE says. A note
    // with any other tpImp follows TipoDANFE.
    config.Paisagem = tipo == TFisTipoImpressao::tiPaisagem;
    // The user's own Config.ProtocoloNFe is passed, not the copy's, so a fallback found for an
    // earlier note cannot carry over.
    config.ProtocoloNFe = ProtocoloPara(NFe, Config.ProtocoloNFe);
    return LayoutDANFE::Montar(NFe, config, cancelada);
}

TFisNFeDANFEFR::TFisNFeDANFEFR(QObject* parent) : TFisNFeDANFeA4(parent) { setIndiceBaseUm(true); }

TFisNFeDANFePDF::TFisNFeDANFePDF(QObject* parent) : TFisNFeDANFeA4(parent) {}

// --- DANFCe --------------------------------------------------------------------------------------

TFisNFeDANFCEFR::TFisNFeDANFCEFR(QObject* parent) : TFisNFeDANFeRelatorio(parent)
{
    setIndiceBaseUm(true);
    setTipoDANFE(TFisTipoImpressao::tiNFCe);
}

ReportDocument TFisNFeDANFCEFR::Documento(const TNFe& NFe, bool cancelada) const
{
    // Opcoes is copied so the cancelled flag and the protocol found for one note never stay in the
    // printer's options for the next.
    TOpcoesDANFCe opcoes = Opcoes;
    opcoes.Cancelada = cancelada;
    opcoes.ProtocoloNFe = ProtocoloPara(NFe, Opcoes.ProtocoloNFe);
    return MontarRelatorioDANFCe(TConteudoDANFCe::Montar(NFe, opcoes), Relatorio);
}
