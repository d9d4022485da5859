// The ICMS group of an item: one group element chosen from the CST (or, for a Simples Nacional
// emitter, the CSOSN) and the single-phase fuel CSTs, holding the runs of fields that group
// takes at the document's layout version.

#include <array>
#include <initializer_list>
#include <optional>
#include <unordered_map>

#include "nfe/model/TNFe.h"
#include "nfe/model/xml/TNFeXmlWriter.h"
#include "nfe/model/xml/TNFeXmlWriterGrupos.h"

using namespace nfe_xml;
using enum TFisTipoCampo;

namespace {

// The fields of the ICMS groups; each element is named like the TICMS property it writes.
enum class C : int {
    // The order of these enumerators must match the order of the rows in Campos, because a field's
    // row is found by static_cast<int>(campo). Quantidade is not a field: it is the count that
    // sizes Campos, so a new field must be added both here and as a row at the same position.
    orig, CST, CSOSN, modBC, pRedBC, cBenefRBC, vBC, pICMS, vICMSOp, pDif, vICMSDif, vICMS, vBCFCP, pFCP, vFCP,
    pFCPDif, vFCPDif, vFCPEfet, modBCST, pMVAST, pRedBCST, vBCST, pICMSST, vICMSST, vBCFCPST, pFCPST, vFCPST, UFST,
    pBCOp, vBCSTRet, pST, vICMSSubstituto, vICMSSTRet, vBCFCPSTRet, pFCPSTRet, vFCPSTRet, vICMSDeson, motDesICMS,
    indDeduzDeson, pCredSN, vCredICMSSN, vBCSTDest, vICMSSTDest, vICMSSTDeson, motDesICMSST, pRedBCEfet, vBCEfet,
    pICMSEfet, vICMSEfet, qBCMono, adRemICMS, vICMSMono, qBCMonoReten, adRemICMSReten, vICMSMonoReten, pRedAdRem,
    motRedAdRem, vICMSMonoOp, vICMSMonoDif, qBCMonoRet, adRemICMSRet, vICMSMonoRet, Quantidade
};

// Texto: a code or text; Taxa: a rate, whose type and size follow the layout version.
enum class Tipo { Texto, De2, De4, Taxa };

// One row of Campos. tag is the element name written, id the layout identifier passed to the
// emitters, min and max the size limits, and descricao the text handed to the emitter with the
// value. For Tipo::Taxa rows, min and max are 0 because operator() replaces them at write time.
struct TCampoICMS
{
    TTextoFixo tag;
    TTextoFixo id;
    Tipo tipo;
    int min;
    int max;
    TTextoFixo descricao;
    Currency TICMS::* valor; // null for the texts
};

// Rows are looked up by position and never by tag, so a swapped or missing row would write one
// field's value under another field's tag. Several rows share an id (the N15 and N17 rows of the
// single-phase fields, for example), and groups can replace an id through a TAjuste.
const std::array<TCampoICMS, static_cast<int>(C::Quantidade)> Campos = {{
    {u"orig", u"N11", Tipo::Texto, 1, 1, u"Origem da mercadoria", nullptr},
    {u"CST", u"N12", Tipo::Texto, 2, 2, u"Código da situação tributária ", nullptr},
    {u"CSOSN", u"N12a", Tipo::Texto, 3, 3, u"Código de Situação da Operação – Simples Nacional", nullptr},
    {u"modBC", u"N13", Tipo::Texto, 1, 1, u"Modalidade de determinação da BC do ICMS", nullptr},
    {u"pRedBC", u"N14", Tipo::Taxa, 0, 0, u"Percentual da Redução de BC", &TICMS::pRedBC},
    {u"cBenefRBC", u"N14a", Tipo::Texto, 8, 10,
     u"Código de Benefício Fiscal na UF aplicado ao item quando houver RBC.", nullptr},
    {u"vBC", u"N15", Tipo::De2, 1, 15, u"Valor da BC do ICMS", &TICMS::vBC},
    {u"pICMS", u"N16", Tipo::Taxa, 0, 0, u"Alíquota do imposto", &TICMS::pICMS},
    {u"vICMSOp", u"N16a", Tipo::De2, 1, 15, u"Valor do ICMS", &TICMS::vICMSOp},
    {u"pDif", u"N16b", Tipo::Taxa, 0, 0, u"Percentual do diferimento", &TICMS::pDif},
    {u"vICMSDif", u"N16c", Tipo::De2, 1, 15, u"Valor do ICMS", &TICMS::vICMSDif},
    {u"vICMS", u"N17", Tipo::De2, 1, 15, u"Valor do ICMS", &TICMS::vICMS},
    {u"vBCFCP", u"N17a", Tipo::De2, 1, 15, u"Valor da Base de Cálculo do FCP", &TICMS::vBCFCP},
    {u"pFCP", u"N17b", Tipo::Taxa, 0, 0, u"Percentual do ICMS relativo ao Fundo de Combate à Pobreza (FCP)",
     &TICMS::pFCP},
    {u"vFCP", u"N17c", Tipo::De2, 1, 15, u"Valor do ICMS relativo ao Fundo de Combate à Pobreza (FCP)",
     &TICMS::vFCP},
    {u"pFCPDif", u"N17d", Tipo::Taxa, 0, 0,
     u"Percentual do diferimento do ICMS relativo ao Fundo de Combate à Pobreza (FCP)", &TICMS::pFCPDif},
    {u"vFCPDif", u"N17e", Tipo::De2, 1, 15,
     u"Valor do ICMS relativo ao Fundo de Combate à Pobreza (FCP) diferido", &TICMS::vFCPDif},
    {u"vFCPEfet", u"N17f", Tipo::De2, 1, 15,
     u"Valor efetivo do ICMS relativo ao Fundo de Combate à Pobreza (FCP)", &TICMS::vFCPEfet},
    {u"modBCST", u"N18", Tipo::Texto, 1, 1, u"Modalidade de determinação da BC do ICMS ST", nullptr},
    {u"pMVAST", u"N19", Tipo::Taxa, 0, 0, u"Percentual da margem de valor Adicionado do ICMS ST", &TICMS::pMVAST},
    {u"pRedBCST", u"N20", Tipo::Taxa, 0, 0, u"Percentual da Redução de BC do ICMS ST", &TICMS::pRedBCST},
    {u"vBCST", u"N21", Tipo::De2, 1, 15, u"Valor da BC do ICMS ST", &TICMS::vBCST},
    {u"pICMSST", u"N22", Tipo::Taxa, 0, 0, u"Alíquota do imposto do ICMS ST", &TICMS::pICMSST},
    {u"vICMSST", u"N23", Tipo::De2, 1, 15, u"Valor do ICMS Substituição Tributaria", &TICMS::vICMSST},
    {u"vBCFCPST", u"N23a", Tipo::De2, 1, 15, u"Valor da Base de Cálculo do FCP por Substituição Tributária",
     &TICMS::vBCFCPST},
    {u"pFCPST", u"N23b", Tipo::Taxa, 0, 0, u"Percentual do FCP retido por Substituição Tributária", &TICMS::pFCPST},
    {u"vFCPST", u"N23d", Tipo::De2, 1, 15, u"Valor do FCP retido por Substituição Tributária", &TICMS::vFCPST},
    {u"UFST", u"N24", Tipo::Texto, 2, 2, u"UF para qual é devido o ICMS ST", nullptr},
    {u"pBCOp", u"N25", Tipo::Taxa, 0, 0, u"Percentual da BC operação própria", &TICMS::pBCOp},
    {u"vBCSTRet", u"N26", Tipo::De2, 1, 15, u"Valor da BC do ICMS ST Retido", &TICMS::vBCSTRet},
    {u"pST", u"N26.1", Tipo::Taxa, 0, 0, u"Alíquota suportada pelo Consumidor Final", &TICMS::pST},
    {u"vICMSSubstituto", u"N26b", Tipo::De2, 1, 15, u"Valor do ICMS Substituto", &TICMS::vICMSSubstituto},
    {u"vICMSSTRet", u"N27", Tipo::De2, 1, 15, u"Valor do ICMS Substituição Tributaria Retido", &TICMS::vICMSSTRet},
    {u"vBCFCPSTRet", u"N27a", Tipo::De2, 1, 15, u"Valor da Base de Cálculo do FCP por Substituição Tributária",
     &TICMS::vBCFCPSTRet},
    {u"pFCPSTRet", u"N27b", Tipo::Taxa, 0, 0, u"Percentual do FCP retido anteriormente por Substituição Tributária",
     &TICMS::pFCPSTRet},
    {u"vFCPSTRet", u"N27d", Tipo::De2, 1, 15, u"Valor do FCP retido por Substituição Tributária", &TICMS::vFCPSTRet},
    {u"vICMSDeson", u"N27a", Tipo::De2, 1, 15, u"Valor do ICMS Desoneração", &TICMS::vICMSDeson},
    {u"motDesICMS", u"N28", Tipo::Texto, 1, 2, u"Motivo da desoneração do ICMS", nullptr},
    {u"indDeduzDeson", u"N28b", Tipo::Texto, 1, 1, u"", nullptr},
    {u"pCredSN", u"N29", Tipo::Taxa, 0, 0, u"Alíquota aplicável de cálculo do crédito (Simples Nacional).",
     &TICMS::pCredSN},
    {u"vCredICMSSN", u"N30", Tipo::De2, 1, 15,
     u"Valor crédito do ICMS que pode ser aproveitado nos termos do art. 23 da LC 123 (Simples Nacional)",
     &TICMS::vCredICMSSN},
    {u"vBCSTDest", u"N31", Tipo::De2, 1, 15, u"BC do ICMS ST da UF de destino", &TICMS::vBCSTDest},
    {u"vICMSSTDest", u"N32", Tipo::De2, 1, 15, u"BC do ICMS ST da UF de destino", &TICMS::vICMSSTDest},
    {u"vICMSSTDeson", u"N33a", Tipo::De2, 1, 15, u"Valor do ICMS- ST desonerado", &TICMS::vICMSSTDeson},
    {u"motDesICMSST", u"N33b", Tipo::Texto, 1, 2, u"Motivo da desoneração do ICMS- ST", nullptr},
    {u"pRedBCEfet", u"N34", Tipo::Taxa, 0, 0, u"Percentual de redução da base de cálculo efetiva",
     &TICMS::pRedBCEfet},
    {u"vBCEfet", u"N35", Tipo::De2, 1, 15, u"Valor da base de cálculo efetiva", &TICMS::vBCEfet},
    {u"pICMSEfet", u"N36", Tipo::Taxa, 0, 0, u"Alíquota do ICMS efetiva", &TICMS::pICMSEfet},
    {u"vICMSEfet", u"N37", Tipo::De2, 1, 15, u"Valor do ICMS efetivo", &TICMS::vICMSEfet},
    {u"qBCMono", u"N15", Tipo::De4, 1, 15, u"Quantidade tributada", &TICMS::qBCMono},
    {u"adRemICMS", u"N15", Tipo::De4, 1, 5, u"Alíquota ad rem do imposto", &TICMS::adRemICMS},
    {u"vICMSMono", u"N17", Tipo::De2, 1, 15, u"Valor do ICMS próprio", &TICMS::vICMSMono},
    {u"qBCMonoReten", u"N15", Tipo::De4, 1, 15, u"Quantidade tributada sujeita a retenção", &TICMS::qBCMonoReten},
    {u"adRemICMSReten", u"N15", Tipo::De4, 1, 5, u"Alíquota ad rem do imposto com retenção ",
     &TICMS::adRemICMSReten},
    {u"vICMSMonoReten", u"N17", Tipo::De2, 1, 15, u"Valor do ICMS com retenção", &TICMS::vICMSMonoReten},
    {u"pRedAdRem", u"N15", Tipo::De2, 1, 5, u"Percentual de redução do valor da alíquota adrem do ICMS",
     &TICMS::pRedAdRem},
    {u"motRedAdRem", u"N33b", Tipo::Texto, 1, 1, u"Motivo da redução do adrem", nullptr},
    {u"vICMSMonoOp", u"N15", Tipo::De2, 1, 15, u"Valor do ICMS da operação", &TICMS::vICMSMonoOp},
    {u"vICMSMonoDif", u"N43", Tipo::De2, 1, 15, u"Valor do ICMS diferido", &TICMS::vICMSMonoDif},
    {u"qBCMonoRet", u"N15", Tipo::De4, 1, 15, u"Quantidade tributada retida anteriormente", &TICMS::qBCMonoRet},
    {u"adRemICMSRet", u"N15", Tipo::De4, 1, 5, u"Alíquota ad rem do imposto retido anteriormente",
     &TICMS::adRemICMSRet},
    {u"vICMSMonoRet", u"N17", Tipo::De2, 1, 15, u"Valor do ICMS retido anteriormente", &TICMS::vICMSMonoRet},
}};

// What a group changes of a field's row: its id, type and size, or its description.
struct TAjuste
{
    // A null id keeps the row's id.
    TTextoFixo id {};
    // When unset, the type derived from the row's Tipo is kept.
    std::optional<TFisTipoCampo> tipo;
    // -1 means the row's size is kept. Only min is tested, so min and max are always replaced
    // together.
    int min = -1;
    int max = -1;
    // A null description keeps the row's description.
    TTextoFixo descricao {};
};

// Changes the id and, when given, the description. tipo stays unset and min stays -1, so type and
// size follow the row.
TAjuste ComId(TTextoFixo id, TTextoFixo descricao = {})
{
    TAjuste a;
    a.id = id;
    a.descricao = descricao;
    return a;
}

// Passes a null id, so only the description changes.
TAjuste ComDescricao(TTextoFixo descricao)
{
    return ComId({}, descricao);
}

// Another size, and another type when given.
TAjuste ComTamanho(int min, int max, std::optional<TFisTipoCampo> tipo = {}, TTextoFixo id = {})
{
    // Built on ComId, so the id can change along with the size. For example, ComTamanho(1, 5,
    // tcDe2) keeps the row's id and writes the field as tcDe2 with size 1 to 5.
    TAjuste a = ComId(id);
    a.tipo = tipo;
    a.min = min;
    a.max = max;
    return a;
}

// Writes the fields of one ICMS group element.
class TEscritorICMS
{
public:
    // Holds references to the writer and the ICMS data, so both must outlive this object. Every
    // field is appended to grupo, and versao is what Versao() compares against.
    TEscritorICMS(TNFeXmlWriter& writer, double versao, const TICMS& icms, TXmlElemento grupo)
        : w(writer), FICMS(icms), FGrupo(grupo), FVersao(versao)
    {
    }

    // Resolves type and size from the row, applies the adjustment, then appends one element. Texto
    // maps to tcStr, and De2 and De4 to their decimal types. Taxa takes the writer's
    // FormatoValor4ou2, with size 1 to 7 when FpUsar_tcDe4 is set and 1 to 5 otherwise. For
    // example, pICMS gets 1 to 7 under four decimals. ocorrencias (0 or 1 in this file) is passed
    // to the emitter unchanged.
    void operator()(C campo, int ocorrencias, const TAjuste& ajuste = {})
    {
        const TCampoICMS& c = Campos[static_cast<int>(campo)];
        TFisTipoCampo tipo = tcStr;
        int min = c.min;
        int max = c.max;
        switch (c.tipo) {
        case Tipo::Texto:
            break;
        case Tipo::De2:
            tipo = tcDe2;
            break;
        case Tipo::De4:
            tipo = tcDe4;
            break;
        case Tipo::Taxa:
            tipo = w.FormatoValor4ou2;
            min = 1;
            max = w.FpUsar_tcDe4 ? 7 : 5;
            break;
        }
        // An adjusted type wins over every row type, including the rate type taken from the
        // writer.
        if (ajuste.tipo)
            tipo = *ajuste.tipo;
        // For example, CST 10's pRedBC row has size 1 to 7 under four-decimal rates, and
        // ComTamanho(1, 5, tcDe2) brings it to 1 to 5.
        if (ajuste.min >= 0) {
            min = ajuste.min;
            max = ajuste.max;
        }
        const QString id = Literal(!ajuste.id.Nulo() ? ajuste.id : c.id);
        const QString descricao = Literal(!ajuste.descricao.Nulo() ? ajuste.descricao : c.descricao);
        // Rows with a member pointer write the decimal read through it. The others write the
        // string Texto() builds for that field.
        FGrupo.AdicionarFilho(c.valor != nullptr
                                  ? w.EmitirDecimal(tipo, id, Literal(c.tag), min, max, ocorrencias, FICMS.*(c.valor),
                                                    descricao)
                                  : w.EmitirCampo(tipo, id, Literal(c.tag), min, max, ocorrencias, Texto(campo),
                                                  descricao));
    }

    // True when Positivo holds for any listed field. It reads through the row's member pointer, so
    // only decimal fields may be listed, because text rows have a null pointer.
    [[nodiscard]] bool Algum(std::initializer_list<C> campos) const
    {
        for (const C campo : campos) {
            if (Positivo(FICMS.*(Campos[static_cast<int>(campo)].valor)))
                return true;
        }
        return false;
    }

    // A plain >= test, so Versao(3.1) holds at 4.0 but not at 3.0.
    [[nodiscard]] bool Versao(double minima) const { return FVersao >= minima; }

    // Writes the base, the rate and the value in this order, all with the same ocorrencias. Each
    // has its own adjustment, which CST 70 uses to change their ids.
    void FCP(int ocorrencias, const TAjuste& base = {}, const TAjuste& taxa = {}, const TAjuste& valor = {})
    {
        (*this)(C::vBCFCP, ocorrencias, base);
        (*this)(C::pFCP, ocorrencias, taxa);
        (*this)(C::vFCP, ocorrencias, valor);
    }
    // True when any of the three FCP decimals is positive.
    [[nodiscard]] bool TemFCP() const { return Algum({C::vBCFCP, C::pFCP, C::vFCP}); }

    // modBCST, vBCST, pICMSST and vICMSST go with occurrence 1, and pMVAST and pRedBCST with 0.
    // Only the MVA field can be adjusted, which CST 90 and its shared form use to size it 1 to 5.
    void ST(const TAjuste& mva = {})
    {
        (*this)(C::modBCST, 1);
        (*this)(C::pMVAST, 0, mva);
        (*this)(C::pRedBCST, 0);
        (*this)(C::vBCST, 1);
        (*this)(C::pICMSST, 1);
        (*this)(C::vICMSST, 1);
    }

    // The FCP retained by ST, written as base, rate and value with one occurrence for all three.
    void FCPST(int ocorrencias)
    {
        (*this)(C::vBCFCPST, ocorrencias);
        (*this)(C::pFCPST, ocorrencias);
        (*this)(C::vFCPST, ocorrencias);
    }
    // True when any of the three FCP-ST decimals is positive.
    [[nodiscard]] bool TemFCPST() const { return Algum({C::vBCFCPST, C::pFCPST, C::vFCPST}); }

    // indDeduzDeson is written only at layout 4 and later, with occurrence 0. The three
    // adjustments let CST 40, 41 and 50 give all three fields other ids.
    void Desoneracao(const TAjuste& valor = {}, const TAjuste& motivo = {}, const TAjuste& deduz = {})
    {
        (*this)(C::vICMSDeson, 1, valor);
        (*this)(C::motDesICMS, 1, motivo);
        if (Versao(4))
            (*this)(C::indDeduzDeson, 0, deduz);
    }

    // The ST relief value and its reason, each with occurrence 1.
    void DesoneracaoST()
    {
        (*this)(C::vICMSSTDeson, 1);
        (*this)(C::motDesICMSST, 1);
    }

    // True when any of the four retained-ST decimals is positive. Callers may still call Retido
    // when this is false if option 938 forces it.
    [[nodiscard]] bool TemRetido() const { return Algum({C::vBCSTRet, C::pST, C::vICMSSubstituto, C::vICMSSTRet}); }
    // vBCSTRet and vICMSSTRet are written at every version. pST and vICMSSubstituto are written
    // only at layout 4 and later, and vICMSSubstituto gets occurrence 1 only when option 938
    // forces it.
    void Retido(bool forcado938)
    {
        (*this)(C::vBCSTRet, 1);
        if (Versao(4)) {
            (*this)(C::pST, 1);
            (*this)(C::vICMSSubstituto, forcado938 ? 1 : 0);
        }
        (*this)(C::vICMSSTRet, 1);
    }

    // True when any of the three previously retained FCP decimals is positive.
    [[nodiscard]] bool TemRetidoFCP() const { return Algum({C::vBCFCPSTRet, C::pFCPSTRet, C::vFCPSTRet}); }
    // The ids are chosen by the caller: CSOSN 500 passes N27a for the base, while CST 60 passes
    // N23a.
    void RetidoFCP(int ocorrencias, TTextoFixo idBase, TTextoFixo idTaxa, TTextoFixo idValor)
    {
        (*this)(C::vBCFCPSTRet, ocorrencias, ComId(idBase));
        (*this)(C::pFCPSTRet, ocorrencias, ComId(idTaxa));
        (*this)(C::vFCPSTRet, ocorrencias, ComId(idValor));
    }

    // True when any of the four effective-rate decimals is positive. Callers also write the group
    // when option 906 forces it.
    [[nodiscard]] bool TemEfetivo() const { return Algum({C::pRedBCEfet, C::vBCEfet, C::pICMSEfet, C::vICMSEfet}); }
    // Each field of the effective base and rate, with occurrence 1.
    void Efetivo()
    {
        (*this)(C::pRedBCEfet, 1);
        (*this)(C::vBCEfet, 1);
        (*this)(C::pICMSEfet, 1);
        (*this)(C::vICMSEfet, 1);
    }

private:
    // Converts the enum or string member of each text field for writing. Decimal fields fall to
    // default and return an empty string, which operator() never asks for, because it reads their
    // rows through the member pointer.
    [[nodiscard]] QString Texto(C campo) const
    {
        switch (campo) {
        case C::orig:
            return OrigemMercadoriaToStr(FICMS.orig);
        case C::CST:
            return CSTIcmsToStr(FICMS.CST);
        case C::CSOSN:
            return CSOSNIcmsToStr(FICMS.CSOSN);
        case C::modBC:
            return DeterminacaoBaseIcmsToStr(FICMS.modBC);
        case C::cBenefRBC:
            return FICMS.cBenefRBC;
        case C::modBCST:
            return DeterminacaoBaseIcmsSTToStr(FICMS.modBCST);
        case C::UFST:
            return FICMS.UFST;
        case C::motDesICMS:
            return MotivoDesoneracaoICMSToStr(FICMS.motDesICMS);
        case C::indDeduzDeson:
            return IndicadorExToStr(FICMS.indDeduzDeson);
        case C::motDesICMSST:
            return MotivoDesoneracaoICMSToStr(FICMS.motDesICMSST);
        case C::motRedAdRem:
            return motRedAdRemToStr(FICMS.motRedAdRem);
        default:
            return {};
        }
    }

    // The writer whose emitters, rate formats and alert methods are used.
    TNFeXmlWriter& w;
    const TICMS& FICMS;
    TXmlElemento FGrupo;
    double FVersao;
};

// The three-way test of a "force the tag" option against the environment.
bool Forcado(TForcarGeracaoTag opcao, TFisTipoAmbiente ambiente)
{
    switch (opcao) {
    case TForcarGeracaoTag::fgtSempre:
        return true;
    case TForcarGeracaoTag::fgtSomenteProducao:
        return ambiente == TFisTipoAmbiente::taProducao;
    case TForcarGeracaoTag::fgtSomenteHomologacao:
        return ambiente == TFisTipoAmbiente::taHomologacao;
    case TForcarGeracaoTag::fgtNunca:
        break;
    }
    return false;
}

// The suffix after "ICMS". CST 40, 41 and 50 share group 40, and the two shared forms share
// "Part". cstRep41 takes "ST", and so does cstRep60 from layout 4, while below 4 it takes "60".
// Any other CST gives an empty suffix, so the name is plain "ICMS".
QString SufixoCST(TCSTIcms cst, double versao)
{
    switch (cst) {
    case TCSTIcms::cst00:
    case TCSTIcms::cst10:
    case TCSTIcms::cst20:
    case TCSTIcms::cst30:
    case TCSTIcms::cst51:
    case TCSTIcms::cst60:
    case TCSTIcms::cst70:
    case TCSTIcms::cst80:
    case TCSTIcms::cst81:
    case TCSTIcms::cst90:
    case TCSTIcms::cst02:
    case TCSTIcms::cst15:
    case TCSTIcms::cst53:
    case TCSTIcms::cst61:
        return CSTIcmsToStr(cst);
    case TCSTIcms::cst40:
    case TCSTIcms::cst41:
    case TCSTIcms::cst50:
        return QStringLiteral("40");
    case TCSTIcms::cstPart10:
    case TCSTIcms::cstPart90:
        return QStringLiteral("Part");
    case TCSTIcms::cstRep41:
        return QStringLiteral("ST");
    case TCSTIcms::cstRep60:
        return versao >= 4 ? QStringLiteral("ST") : QStringLiteral("60");
    default:
        return {};
    }
}

// The single-phase fuel CSTs, which use the CST path even for Simples Nacional emitters.
bool Monofasico(TCSTIcms cst)
{
    return cst == TCSTIcms::cst02 || cst == TCSTIcms::cst15 || cst == TCSTIcms::cst53 || cst == TCSTIcms::cst61;
}

// The name of the item's ICMS group ("ICMS00", "ICMSSN102"...), composed once per thread for each
// code and layout, not for every item.
const QString& NomeGrupoICMS(bool simples, TCSTIcms cst, TCSOSNIcms csosn, double versao)
{
    // thread_local, so each thread has its own cache and no lock is needed. The returned reference
    // stays valid after later inserts, because unordered_map keeps its elements in place when it
    // rehashes.
    thread_local std::unordered_map<int, QString> nomes;
    // Simples keys are negative (-1 - csosn, so CSOSN value 0 gives -1), and CST keys are
    // non-negative, so the two never collide. Only the split at layout 4 enters a CST key, because
    // SufixoCST depends on the version only through versao >= 4. For example, CST value 3 gives
    // key 7 at 4.0 and 6 at 3.10.
    const int chave = simples ? -1 - static_cast<int>(csosn) : static_cast<int>(cst) * 2 + (versao >= 4 ? 1 : 0);
    auto it = nomes.find(chave);
    if (it == nomes.end())
        it = nomes.emplace(chave, simples ? QStringLiteral("ICMSSN") + CSOSNIcmsToGrupo(csosn)
                                          : QStringLiteral("ICMS") + SufixoCST(cst, versao)).first;
    return it->second;
}

} // namespace

// Builds the ICMS element of item i with its one named group as the child, and writes every field
// into that group through the TEscritorICMS.
TXmlElemento TNFeXmlWriter::GerarICMS(int i)
{
    const TICMS& icms = FNFe.Det[i].Imposto.ICMS;
    const TIde& ide = FNFe.Ide;
    // Option 938 forces the retained-ST fields of CSOSN 500 and CST 60, and the ICMS substitute in
    // the ST-transfer groups, when Forcado holds for the document's environment.
    const bool forcado938 = Forcado(Opcoes().ForcarGerarTagRejeicao938, ide.tpAmb);
    // Option 906 forces the effective-rate group, but only for a final-consumer operation.
    const bool forcado906 =
        ide.indFinal == TnfConsumidorFinal::cfConsumidorFinal && Forcado(Opcoes().ForcarGerarTagRejeicao906, ide.tpAmb);
    const TnfCRT crt = FNFe.Emit.CRT;
    // A fuel CST takes the CST path even when the emitter's regime is Simples Nacional or MEI.
    const bool simples = !Monofasico(icms.CST) && (crt == TnfCRT::crtSimplesNacional || crt == TnfCRT::crtMEI);

    TXmlElemento e = CriarGrupo(QStringLiteral("ICMS"));
    TXmlElemento grupo = CriarGrupo(NomeGrupoICMS(simples, icms.CST, icms.CSOSN, FNFe.infNFe.Versao));
    e.AdicionarFilho(grupo);
    // Must be built after grupo is appended to e, since every field it writes goes into grupo.
    TEscritorICMS campo(*this, FNFe.infNFe.Versao, icms, grupo);

    if (simples) {
        const TCSOSNIcms csosn = icms.CSOSN;
        // orig gets occurrence 0 for these CSOSNs and 1 for the rest.
        const bool origemOpcional = csosn == TCSOSNIcms::csosn102 || csosn == TCSOSNIcms::csosn103
                                    || csosn == TCSOSNIcms::csosn300 || csosn == TCSOSNIcms::csosn400
                                    || csosn == TCSOSNIcms::csosn900;
        campo(C::orig, origemOpcional ? 0 : 1);
        campo(C::CSOSN, 1);
        // CSOSNs without a case (102, 103, 300 and 400, for example) carry only orig and CSOSN.
        switch (csosn) {
        case TCSOSNIcms::csosn101:
            campo(C::pCredSN, 1);
            campo(C::vCredICMSSN, 1);
            break;
        case TCSOSNIcms::csosn201:
        case TCSOSNIcms::csosn202:
        case TCSOSNIcms::csosn203:
            campo.ST();
            if (campo.Versao(4) && campo.TemFCPST())
                campo.FCPST(1);
            if (csosn == TCSOSNIcms::csosn201) {
                campo(C::pCredSN, 1);
                campo(C::vCredICMSSN, 1);
            }
            break;
        case TCSOSNIcms::csosn500:
            if (campo.TemRetido() || forcado938)
                campo.Retido(forcado938);
            if (campo.Versao(4)) {
                if (campo.TemRetidoFCP())
                    campo.RetidoFCP(1, u"N27a", u"N27b", u"N27d");
                if (campo.TemEfetivo() || forcado906)
                    campo.Efetivo();
            }
            break;
        case TCSOSNIcms::csosn900:
            if (campo.Algum({C::vBC, C::vICMS})) {
                campo(C::modBC, 1);
                campo(C::vBC, 1);
                campo(C::pRedBC, 0);
                campo(C::pICMS, 1);
                campo(C::vICMS, 1);
            }
            if (campo.Algum({C::vBCST, C::vICMSST}))
                campo.ST();
            if (campo.Versao(4) && campo.TemFCPST())
                campo.FCPST(1);
            if (campo.Algum({C::pCredSN})) {
                campo(C::pCredSN, 1);
                campo(C::vCredICMSSN, 1);
            }
            break;
        default:
            break;
        }
        // Returns early so the Simples path never reaches the CST fields below.
        return e;
    }

    campo(C::orig, 1);
    campo(C::CST, 1);
    // Whether ICMS 10 and 90 (and their shared forms) carry the operation's own base and the ST state.
    const bool partilha = !icms.UFST.isEmpty() || icms.pBCOp != Currency() || icms.CST == TCSTIcms::cstPart10
                          || icms.CST == TCSTIcms::cstPart90;
    switch (icms.CST) {
    case TCSTIcms::cst02:
        campo(C::qBCMono, 1);
        campo(C::adRemICMS, 1);
        campo(C::vICMSMono, 1);
        break;
    case TCSTIcms::cst15:
        campo(C::qBCMono, 1);
        campo(C::adRemICMS, 1);
        campo(C::vICMSMono, 1);
        campo(C::qBCMonoReten, 1);
        campo(C::adRemICMSReten, 1);
        campo(C::vICMSMonoReten, 1);
        if (icms.qBCMono != Currency()) {
            campo(C::pRedAdRem, 1);
            campo(C::motRedAdRem, 1);
        }
        break;
    case TCSTIcms::cst53:
        // Two decimals for a full deferral, four otherwise, at every version.
        FormatoAliq4ou2 = icms.pDif == Currency(100) ? tcDe2 : tcDe4;
        // Quantity first, then the optional ad rem rate and the operation's value. pDif uses the
        // format just chosen, with size 1 to 5 and id N15, and vICMSMono takes id N39 here.
        campo(C::qBCMono, 1);
        campo(C::adRemICMS, 0);
        campo(C::vICMSMonoOp, 0);
        campo(C::pDif, 0, ComTamanho(1, 5, FormatoAliq4ou2, u"N15"));
        campo(C::vICMSMonoDif, 0);
        campo(C::vICMSMono, 0, ComId(u"N39"));
        break;
    case TCSTIcms::cst61:
        campo(C::qBCMonoRet, 1);
        campo(C::adRemICMSRet, 1);
        campo(C::vICMSMonoRet, 1);
        break;
    case TCSTIcms::cst00:
        campo(C::modBC, 1);
        campo(C::vBC, 1);
        campo(C::pICMS, 1);
        campo(C::vICMS, 1);
        // CST 00 writes pFCP and vFCP without vBCFCP, and only when one of the two is positive.
        if (campo.Versao(4) && campo.Algum({C::pFCP, C::vFCP})) {
            campo(C::pFCP, 1);
            campo(C::vFCP, 1);
        }
        break;
    case TCSTIcms::cst10:
    case TCSTIcms::cstPart10:
        campo(C::modBC, 1);
        campo(C::vBC, 1);
        // pRedBC appears here only in the shared form, sized 1 to 5 as tcDe2 whatever the rate
        // format is.
        if (partilha)
            campo(C::pRedBC, 0, ComTamanho(1, 5, tcDe2));
        campo(C::pICMS, 1);
        campo(C::vICMS, 1);
        if (campo.Versao(4) && campo.TemFCP())
            campo.FCP(1);
        campo.ST();
        if (campo.Versao(4) && campo.TemFCPST())
            campo.FCPST(1);
        if (partilha) {
            campo(C::pBCOp, 1);
            campo(C::UFST, 1);
        }
        if (campo.Versao(4) && campo.Algum({C::vICMSSTDeson}))
            campo.DesoneracaoST();
        break;
    case TCSTIcms::cst20:
        campo(C::modBC, 1);
        campo(C::pRedBC, 1);
        campo(C::vBC, 1);
        campo(C::pICMS, 1);
        campo(C::vICMS, 1);
        if (campo.Versao(4) && campo.TemFCP())
            campo.FCP(1);
        // The relief fields are written from layout 3.1, and only with a positive vICMSDeson.
        if (campo.Versao(3.1) && campo.Algum({C::vICMSDeson}))
            campo.Desoneracao();
        break;
    case TCSTIcms::cst30:
        campo.ST();
        if (campo.Versao(4) && campo.TemFCPST())
            campo.FCPST(1);
        if (campo.Versao(3.1) && campo.Algum({C::vICMSDeson}))
            campo.Desoneracao();
        break;
    case TCSTIcms::cst40:
    case TCSTIcms::cst41:
    case TCSTIcms::cst50:
        // From 3.1, the relief group is written with ids N13a to N13c. Before that, vICMS is
        // optional and the reason is written only when vICMS is positive, with size 1 and id N28.
        if (campo.Versao(3.1)) {
            if (campo.Algum({C::vICMSDeson}))
                campo.Desoneracao(ComId(u"N13a"), ComId(u"N13b"), ComId(u"N13c"));
        } else {
            campo(C::vICMS, 0);
            if (campo.Algum({C::vICMS}))
                campo(C::motDesICMS, 0, ComTamanho(1, 1, {}, u"N28"));
        }
        break;
    case TCSTIcms::cst51: {
        // Rio de Janeiro and Paraná take every field of the deferral, even at zero.
        const int o = ide.cUF == 33 || ide.cUF == 41 ? 1 : 0;
        // modBC is left out entirely when it is dbiNenhum, while the other deferral fields follow
        // o.
        if (icms.modBC != TnfDeterminacaoBaseIcms::dbiNenhum)
            campo(C::modBC, o);
        campo(C::pRedBC, o);
        campo(C::cBenefRBC, 0);
        campo(C::vBC, o);
        campo(C::pICMS, o);
        campo(C::vICMSOp, o);
        campo(C::pDif, o);
        campo(C::vICMSDif, o);
        campo(C::vICMS, o);
        if (campo.Versao(4) && campo.TemFCP())
            campo.FCP(1);
        // The deferred FCP group is written when any of its three values is positive. vFCPEfet
        // stays optional within it.
        if (campo.Versao(4) && campo.Algum({C::pFCPDif, C::vFCPDif, C::vFCPEfet})) {
            campo(C::pFCPDif, 1);
            campo(C::vFCPDif, 1);
            campo(C::vFCPEfet, 0);
        }
        break;
    }
    case TCSTIcms::cst60:
        // From layout 2, the retained group, its FCP and the effective group are written. Older
        // layouts write only vBCST and vICMSST.
        if (campo.Versao(2)) {
            if (campo.TemRetido() || forcado938)
                campo.Retido(forcado938);
            if (campo.Versao(4)) {
                if (campo.TemRetidoFCP())
                    campo.RetidoFCP(1, u"N23a", u"N27b", u"N27d");
                if (campo.TemEfetivo() || forcado906)
                    campo.Efetivo();
            }
        } else {
            campo(C::vBCST, 1);
            campo(C::vICMSST, 1);
        }
        break;
    case TCSTIcms::cst70:
        campo(C::modBC, 1);
        campo(C::pRedBC, 1);
        campo(C::vBC, 1);
        campo(C::pICMS, 1);
        campo(C::vICMS, 1);
        // The FCP fields of CST 70 take ids N23a, N23b and N23d instead of their rows' ids.
        if (campo.Versao(4) && campo.TemFCP())
            campo.FCP(1, ComId(u"N23a"), ComId(u"N23b"), ComId(u"N23d"));
        campo.ST();
        if (campo.Versao(4) && campo.TemFCPST())
            campo.FCPST(1);
        // Here the relief group starts at layout 3, where the other CSTs test 3.1.
        if (campo.Versao(3) && campo.Algum({C::vICMSDeson}))
            campo.Desoneracao();
        if (campo.Versao(4) && campo.Algum({C::vICMSSTDeson}))
            campo.DesoneracaoST();
        break;
    case TCSTIcms::cst90:
    case TCSTIcms::cstPart90: {
        // The shared form cstPart90 leaves out the FCP, FCP-ST and relief fields. It writes only
        // the base, the ST fields and the shared-state fields.
        const bool cst90 = icms.CST == TCSTIcms::cst90;
        if (campo.Algum({C::vBC, C::vICMS})) {
            campo(C::modBC, 1);
            campo(C::vBC, 1);
            campo(C::pRedBC, 0);
            campo(C::pICMS, 1);
            campo(C::vICMS, 1);
        }
        if (cst90 && campo.Versao(4) && campo.TemFCP())
            campo.FCP(0);
        // ST is written when any of the three ST values is positive, with pMVAST sized 1 to 5 as
        // tcDe2.
        if (campo.Algum({C::vBCST, C::vICMSST, C::pICMSST}))
            campo.ST(ComTamanho(1, 5, tcDe2));
        if (cst90 && campo.Versao(4) && campo.TemFCPST())
            campo.FCPST(0);
        if (cst90 && campo.Versao(3.1) && campo.Algum({C::vICMSDeson}))
            campo.Desoneracao();
        if (partilha) {
            campo(C::pBCOp, 1);
            campo(C::UFST, 1);
        }
        if (cst90 && campo.Versao(4) && campo.Algum({C::vICMSSTDeson}))
            campo.DesoneracaoST();
        break;
    }
    case TCSTIcms::cstRep41:
    case TCSTIcms::cstRep60:
        // The ST-transfer groups write the retained base and value at every version. pST (id N26a)
        // and the substitute are mandatory only under option 938.
        campo(C::vBCSTRet, 1, ComDescricao(u"BC do ICMS ST retido"));
        if (campo.Versao(4)) {
            campo(C::pST, forcado938 ? 1 : 0, ComId(u"N26a"));
            campo(C::vICMSSubstituto, forcado938 ? 1 : 0);
        }
        campo(C::vICMSSTRet, 1);
        // The retained FCP fields are optional here, and vFCPSTRet takes id N27c.
        if (campo.TemRetidoFCP()) {
            campo(C::vBCFCPSTRet, 0, ComId(u"N27a", u"Valor da Base de Cálculo do FCP"));
            campo(C::pFCPSTRet, 0,
                  ComId(u"N27b", u"Percentual do ICMS relativo ao Fundo de Combate à Pobreza (FCP)"));
            campo(C::vFCPSTRet, 0,
                  ComId(u"N27c", u"Valor do ICMS relativo ao Fundo de Combate à Pobreza (FCP)"));
        }
        campo(C::vBCSTDest, 1);
        campo(C::vICMSSTDest, 1);
        // The effective group is written at any version, when any of its values is positive or
        // option 906 forces it.
        if (campo.TemEfetivo() || forcado906)
            campo.Efetivo();
        break;
    default:
        break;
    }
    return e;
}
