#pragma once

// The NF-e data module: the back-office fiscal engine as the program uses it. The main window
// creates it right after the data module of the connection and frees it with itself; its
// creation needs no database. Every NF-e action reconfigures the engine from the active company
// first, and the engine's progress becomes the text of the wait window.

#include <memory>
#include <optional>

#include <QString>
#include <QStringList>

#include "nfe/model/codes/ConversaoDFe.h"
#include "nfe/model/codes/ConversaoNFeServicos.h"
#include "platform/money/Currency.h"
#include "platform/money/TDateTime.h"

class Query;
class TDadosEmpresa;
struct TConfigDANFE;
class TFisDFeDANFeReport;
class TFisMail;
class TFisNFe;
class TFisNFeDANFCEFR;
class TFisNFeDANFEFR;
class TFisNFeDANFePDF;

// The barcode check of the NF-e builder: a GTIN with the separators "./-" taken out.
class TFisValidador
{
public:
    [[nodiscard]] static QString IgnorarChar() { return QStringLiteral("./-"); }
    // Why the code is not a valid GTIN once the separators are gone; empty when it is.
    [[nodiscard]] static QString ValidarGTIN(const QString& ACodigo);
    [[nodiscard]] static bool GTINValido(const QString& ACodigo) { return ValidarGTIN(ACodigo).isEmpty(); }
};

class TdmNFe
{
public:
    // Becomes the global dmNFe.
    TdmNFe();
    ~TdmNFe();
    TdmNFe(const TdmNFe&) = delete;
    TdmNFe& operator=(const TdmNFe&) = delete;

    // The engine; its mail is FisMail1 and its status handler FisNFe1StatusChange.
    [[nodiscard]] TFisNFe& FisNFe1() const { return *FFisNFe1; }
    [[nodiscard]] TFisMail& FisMail1() const { return *FFisMail1; }

    // The printouts. FisNFeDANFeFPDF1, the PDF DANFE, is the engine's DANFE from the start;
    // FisNFeDANFeRL1 the report DANFE of reprints; FisNFeDANFCeFortes1 the back office's report
    // DANFCe; DANFE_FortesReport the report DANFE ConfigurarGeradorDANFE makes (nullptr before).
    [[nodiscard]] TFisNFeDANFePDF& FisNFeDANFeFPDF1() const { return *FFisNFeDANFeFPDF1; }
    [[nodiscard]] TFisNFeDANFEFR& FisNFeDANFeRL1() const { return *FFisNFeDANFeRL1; }
    [[nodiscard]] TFisNFeDANFCEFR& FisNFeDANFCeFortes1() const { return *FFisNFeDANFCeFortes1; }
    [[nodiscard]] TFisNFeDANFEFR* DANFE_FortesReport() const { return FDANFE_FortesReport.get(); }
    // The site text of the PDF DANFE.
    [[nodiscard]] static QString SiteZavo() { return QStringLiteral("www.zavo.com.br"); }

    [[nodiscard]] const TFisValidador& FisValidador1() const { return FFisValidador1; }
    // The sale items and the sale row of the document being built, on the shared connection;
    // made when first asked (raises DbError without a connection).
    [[nodiscard]] Query& QryItensVenda();
    [[nodiscard]] Query& QryDadosVenda();

    // Configures the engine for an NF-e action of the active company: an empty collection, no
    // certificate loaded, model 55 layout 4.00, the company's certificate, state, environment (none:
    // every request refuses, TConfiguracaoFiscal::AplicarAmbiente) and libraries, the fixed time-outs and folders, then the mail. Raises what the SSL helpers
    // raise ("Tipo de SSL não reconhecido: ..."); a bad certificate shows at signing time.
    void SetCertificados();
    // The same from a given company record.
    void Configurar(const TDadosEmpresa& AEmpresa);
    // Copies the active company's SMTP settings into FisMail1.
    void SetEmailConfig();
    // The same from a given company record (the mail password read through its secret store).
    void AplicarEmail(const TDadosEmpresa& AEmpresa);

    // Chooses the DANFE before the first NF-e is built: once the report DANFE exists nothing
    // changes; when the company's GeradorDANFE is exactly "FORTESREPORT" the report DANFE is made,
    // linked to the engine for the rest of the run (PDF folder NFE/PDF, stub at the foot, masks
    // "###,###,###,##0.0000"); any other value keeps the PDF DANFE. Then the engine's folders.
    void ConfigurarGeradorDANFE();
    void ConfigurarGeradorDANFE(const TDadosEmpresa& AEmpresa);
    // Prepares FisNFeDANFeRL1 for a reprint (PDF folder NFE/PDF, stub at the foot, masks
    // ",0.0000" with 4 decimals, the per-item tax burden), links it to the engine, then
    // prcDANFELogo.
    void ConfigurarDANFEParaImpressao();
    void ConfigurarDANFEParaImpressao(const TDadosEmpresa& AEmpresa);
    // The logo of the engine's DANFE: the file NFE_IMG_LOGO names when it exists, else none.
    // Nothing without a DANFE; a missing file or company clears the logo and raises nothing.
    void prcDANFELogo();
    void prcDANFELogo(const TDadosEmpresa& AEmpresa);

    // Builds the NF-e of sale CodigoVenda of the active company into the engine's collection
    // (index 0), group by group from the values the wizard stored: aTipoOperacao is "ENTRADA" or
    // "SAIDA" in any case. Generates, signs and sends nothing. A failure is shown ("Erro ao gerar
    // NFe: ...") and raised again; a reform warning ends it by EGeracaoAbortada without more.
    // Both queries are closed on every exit.
    void GerarNFe(int CodigoVenda, const QString& aTipoOperacao);
    // The company's Simples Nacional credit rate the builds declare on CSOSN 101 and 201 items:
    // the one the wizard's F3 read and checked the items with (TConferenciaPreviaNFe); unset, the
    // company session's.
    std::optional<Currency> CreditoSimplesNacional;
    // The items of the last build that went without the retained ST (GeracaoDFe::ItemSemRetido):
    // the send tells them (GeracaoDFe::MsgSemRetido), the check before it does not.
    [[nodiscard]] const QStringList& ItensSemRetido() const { return FItensSemRetido; }

    // The engine's status-change handler: the state's text in the wait window titled
    // "Enviando NF-e"; stIdle and the states without a text close the window.
    void FisNFe1StatusChange(TFisNFe& Sender);
    // The wait-window text of a state; empty for stIdle and the states without one.
    [[nodiscard]] static QString TextoStatus(TStatusFisNFe AStatus);

private:
    // The DANFE's logo and generator before a build; see the definition.
    void PrepararDANFE();
    void MontarNFe(int CodigoVenda, const QString& aTipoOperacao);
    void DefinirPastas();
    // The system name, the margins and the decimals every A4 DANFE of the module starts with.
    static void DefinirMargens(TConfigDANFE& AConfig);

    std::unique_ptr<TFisMail> FFisMail1;
    std::unique_ptr<TFisNFe> FFisNFe1;
    std::unique_ptr<TFisNFeDANFePDF> FFisNFeDANFeFPDF1;
    std::unique_ptr<TFisNFeDANFEFR> FFisNFeDANFeRL1;
    std::unique_ptr<TFisNFeDANFCEFR> FFisNFeDANFCeFortes1;
    TFisValidador FFisValidador1;
    std::unique_ptr<Query> FQryItensVenda;
    std::unique_ptr<Query> FQryDadosVenda;
    QStringList FItensSemRetido;

    // Off-line contingency for the next configuration; cleared first by SetCertificados, so it
    // never takes effect.
    [[maybe_unused]] bool FContigencia = false;
    // The report DANFE, made on demand by ConfigurarGeradorDANFE.
    std::unique_ptr<TFisNFeDANFEFR> FDANFE_FortesReport;
    // The sale being built (the NF-e builder fills them).
    int CodCFOPVenda = 0;
    TDateTime DataSaida;
    TDateTime DataEmissao;
    int FinalidadeNFe = 0;
    bool UsarContingencia = false;
};

// The program's instance; nullptr when none exists.
extern TdmNFe* dmNFe;
