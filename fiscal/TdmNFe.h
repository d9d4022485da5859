#pragma once

// The NF-e data module: the back-office fiscal engine as the program uses it. The main window
// creates it right after the data module of the connection and frees it with itself; its
// creation needs no database. Every NF-e action reconfigures the engine from the active company
// first, and the engine's progress becomes the text of the wait window.

#include <memory>

#include <QString>

#include "nfe/model/codes/ConversaoDFe.h"
#include "nfe/model/codes/ConversaoNFeServicos.h"
#include "platform/money/TDateTime.h"

class Query;
class TDadosEmpresa;
class TFisMail;
class TFisNFe;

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

    [[nodiscard]] const TFisValidador& FisValidador1() const { return FFisValidador1; }
    // The sale items and the sale row of the document being built, on the shared connection;
    // made when first asked (raises DbError without a connection).
    [[nodiscard]] Query& QryItensVenda();
    [[nodiscard]] Query& QryDadosVenda();

    // Configures the engine for an NF-e action of the active company: an empty collection, no
    // certificate loaded, model 55 layout 4.00, the company's certificate, state, environment and
    // libraries, the fixed time-outs and folders, then the mail. Raises what the SSL helpers
    // raise ("Tipo de SSL não reconhecido: ..."); a bad certificate shows at signing time.
    void SetCertificados();
    // The same from a given company record.
    void Configurar(const TDadosEmpresa& AEmpresa);
    // NFE_AMBIENTE as the engine reads it: "1" homologation; "0", empty or anything that is no
    // number production.
    [[nodiscard]] static TFisTipoAmbiente AmbienteDaEmpresa(const QString& ANFE_AMBIENTE);
    // Copies the active company's SMTP settings into FisMail1.
    void SetEmailConfig();
    // The same from a given company record (the mail password read through its secret store).
    void AplicarEmail(const TDadosEmpresa& AEmpresa);

    // Builds the NF-e of sale CodigoVenda of the active company into the engine's collection
    // (index 0), group by group from the values the wizard stored: aTipoOperacao is "ENTRADA" or
    // "SAIDA" in any case. Generates, signs and sends nothing. A failure is shown ("Erro ao gerar
    // NFe: ...") and raised again; a reform warning ends it by EGeracaoAbortada without more.
    // Both queries are closed on every exit.
    void GerarNFe(int CodigoVenda, const QString& aTipoOperacao);

    // The engine's status-change handler: the state's text in the wait window titled
    // "Enviando NF-e"; stIdle and the states without a text close the window.
    void FisNFe1StatusChange(TFisNFe& Sender);
    // The wait-window text of a state; empty for stIdle and the states without one.
    [[nodiscard]] static QString TextoStatus(TStatusFisNFe AStatus);

private:
    // The DANFE's logo and generator before a build; see the definition.
    void PrepararDANFE();
    void MontarNFe(int CodigoVenda, const QString& aTipoOperacao);

    std::unique_ptr<TFisMail> FFisMail1;
    std::unique_ptr<TFisNFe> FFisNFe1;
    TFisValidador FFisValidador1;
    std::unique_ptr<Query> FQryItensVenda;
    std::unique_ptr<Query> FQryDadosVenda;

    // Off-line contingency for the next configuration; cleared first by SetCertificados, so it
    // never takes effect.
    [[maybe_unused]] bool FContigencia = false;
    // The sale being built (the NF-e builder fills them).
    int CodCFOPVenda = 0;
    TDateTime DataSaida;
    TDateTime DataEmissao;
    int FinalidadeNFe = 0;
    bool UsarContingencia = false;
};

// The program's instance; nullptr when none exists.
extern TdmNFe* dmNFe;
