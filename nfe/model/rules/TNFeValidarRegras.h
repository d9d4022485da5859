#pragma once

// Checks a filled NF-e or NFC-e against the tax authority's numbered rejection rules before it is
// sent, so that a document the authority would refuse is stopped at once, with the authority's
// own code and wording, instead of after a round trip or as a contingency document refused later.
// Every rule is evaluated; the document is only read.

#include <cstdint>

#include <QString>

#include "nfe/model/codes/ConversaoCST.h"
#include "nfe/model/codes/ConversaoDFe.h"
#include "nfe/model/codes/ConversaoNFeIde.h"
#include "platform/money/Currency.h"
#include "platform/money/TDateTime.h"

struct TNFe;
struct TDetCollectionItem;
struct TICMS;

class TNFeValidarRegras
{
public:
    // The document is not owned and must outlive the validator.
    explicit TNFeValidarRegras(const TNFe& AOwner);

    const TNFe* NFe;
    TnfVersaoDF VersaoDF = TnfVersaoDF::ve200; // read by no rule: the document carries its version
    TFisTipoAmbiente Ambiente = TFisTipoAmbiente::taProducao; // of the web service the document is meant for
    int tpEmis = 0; // layout code of the emission form configured for sending (1, 6 or 7)
    int CodigoUF = 0; // IBGE code of the state whose service authorises the document
    QString UF; // that state's letters; read by no rule
    QString Erros; // report of the last Validar; empty when every rule passed

    // Runs every rule stage against NFe with the reference time Agora, which the caller gives in
    // the time zone of the document's dates. True when no rule failed; Erros then is empty,
    // otherwise it holds the heading and one line (ended by CR LF) per failed rule. Never raises
    // for a failed rule.
    [[nodiscard]] bool Validar(TDateTime Agora);

    // What an NFC-e item may carry, as rules 725, 766, 740 and 383 judge it: one of the CFOPs of
    // the NFC-e (its digits), an ICMS CST other than those of substitution, suspension and
    // deferral, a CSOSN without credit or substitution. Checked here and, before anything is
    // numbered, where the item is rung up.
    [[nodiscard]] static bool CFOPPermitidoNFCe(const QString& ACFOP);
    [[nodiscard]] static bool CSTPermitidoNFCe(TCSTIcms ACST);
    [[nodiscard]] static bool CSOSNPermitidoNFCe(TCSOSNIcms ACSOSN);
    // A return's CFOP (x201, x202, x410, x411 ...), by its last three digits: rule 328 refuses one
    // on a document that is no return.
    [[nodiscard]] static bool CFOPDevolucao(int ACFOP);
    // Whether an item of this ICMS situation declares a substitution, as rule 806 reads it (and so
    // must carry its CEST): CST 10, 30, 60, 70; under the Simples Nacional (ASimples: CRT 1 or 4,
    // whose items declare their CSOSN) CSOSN 201, 202, 203, 500; CST 90 and CSOSN 900 when they
    // carry an ST base or amount.
    [[nodiscard]] static bool SubstituicaoTributaria(const TICMS& AICMS, bool ASimples);

private:
    // Item sums and flags gathered in the item walk for the closing stage (fixed point, exact).
    struct TSomas
    {
        Currency vTotTrib, vFrete, vSeg, vOutro, vDesc, vII, vIPI, vIPIDevol, vICMSDeson;
        Currency vPISICMS, vCOFINSICMS, vPISISSQN, vCOFINSISSQN;
        Currency vBC, vICMS, vBCST, vICMSST, vFCP, vFCPST, vFCPSTRet, vICMSMonoReten;
        Currency vPISST, vCOFINSST, vProd;
        bool CombustivelOutraUF = false; // rule 772 is not evaluated
        bool FaturamentoDireto = false; // ST, FCP-ST, single-phase and returned IPI stay out of vNF
        bool Importacao = false; // rule 610 is not evaluated
    };

    void ValidarCabecalho();
    void ValidarModelo55();
    void ValidarFaturaDuplicatas();
    void ValidarModelo65();
    void ValidarDocumento();
    void ValidarLocais();
    void ValidarItens();
    void ValidarItemModelo65(const TDetCollectionItem& det);
    void ValidarItemImpostos(const TDetCollectionItem& det);
    void ValidarItemOperacao(const TDetCollectionItem& det);
    void ValidarItemVersao400(const TDetCollectionItem& det);
    void SomarItem(const TDetCollectionItem& det);
    // NCM "00" (trimmed) or a service-list code.
    [[nodiscard]] static bool EhServico(const TDetCollectionItem& det);
    void ValidarFechamento();
    void ValidarTotais();
    void ValidarPagamento();

    // Appends a rule's text and CR LF; an item rule adds the item number and "]" first.
    void Falhar(const char16_t* texto);
    void FalharItem(const char16_t* texto, const TDetCollectionItem& det);

    // Shared definitions used by every rule.
    // Texts: empty has no characters; blank is empty after removing the leading and trailing
    // characters with codes 0 to 32; "same text" ignores letter case (Unicode).
    [[nodiscard]] static QString Aparar(const QString& texto);
    [[nodiscard]] static bool EmBranco(const QString& texto);
    [[nodiscard]] static QString Digitos(const QString& texto);
    [[nodiscard]] static bool MesmoTexto(const QString& a, const QString& b);
    [[nodiscard]] static bool EhEX(const QString& uf);
    // IBGE code of the 27 states' letters, matched exactly (upper case); anything else, "EX"
    // included, gives 0.
    [[nodiscard]] static int CodigoDaUF(const QString& uf);
    // The first two characters of the code in decimal, read as a number (0 when they are none).
    [[nodiscard]] static int PrefixoUF(int cMun);
    // Date-times as whole milliseconds (each day fraction rounded to the millisecond), so that
    // "30 days" and "300 seconds" compare exactly; the calendar day cuts to 00:00 of that day.
    [[nodiscard]] static std::int64_t Ms(TDateTime data);
    [[nodiscard]] static std::int64_t DiaCivil(TDateTime data);
    [[nodiscard]] static bool Definida(TDateTime data);
    [[nodiscard]] static bool MaisDe30Dias(TDateTime depois, TDateTime antes);
    // Money under a tolerance T: the difference as a double, rounded to 9 decimals (halves away
    // from zero), is at most T for "equal"; otherwise the sign decides above or below.
    [[nodiscard]] static bool Igual(double a, double b, double T = 0.001);
    [[nodiscard]] static bool Igual(Currency a, Currency b, double T = 0.001);
    [[nodiscard]] static bool Difere(Currency a, Currency b, double T = 0.001) { return !Igual(a, b, T); }
    [[nodiscard]] static bool Acima(Currency a, Currency b, double T = 0.001);
    [[nodiscard]] static bool Abaixo(Currency a, Currency b, double T = 0.001);
    [[nodiscard]] static bool Abaixo(double a, double b, double T = 0.001);
    [[nodiscard]] static bool Positivo(Currency valor) { return Acima(valor, Currency(), 0.001); }
    [[nodiscard]] static bool Zero(Currency valor) { return Igual(valor, Currency(), 0.001); }
    // Exact fixed-point sum and difference that saturate instead of raising on overflow, so an
    // absurd amount fails its rule rather than stopping the validation.
    [[nodiscard]] static Currency Mais(Currency a, Currency b);
    [[nodiscard]] static Currency Menos(Currency a, Currency b);
    [[nodiscard]] bool Versao400() const;

    static constexpr int MunicipioExterior = 9999999; // the municipality code of places abroad

    TDateTime FAgora;
    TSomas FSomas;
};
