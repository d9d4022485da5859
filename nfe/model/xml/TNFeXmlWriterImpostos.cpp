// The item's taxes other than ICMS (IPI, import tax, PIS, COFINS and their substitution
// groups, ISSQN) and the item's notes for the taxpayer and the tax office.

#include "nfe/model/TNFe.h"
#include "nfe/model/util/ValidacaoCampos.h"
#include "nfe/model/xml/TNFeXmlWriter.h"
#include "nfe/model/xml/TNFeXmlWriterGrupos.h"

using namespace nfe_xml;
using enum TFisTipoCampo;

namespace {

// Shared by every CST field of PIS, COFINS and IPI; the trailing space is part of the text passed
// as the field description.
const QString DescricaoCST = QStringLiteral("Código da situação tributária ");
const QString DescricaoOutrasOperacoes = QStringLiteral("Grupo PIS outras operações");

// The names of PIS or of COFINS, which are written alike; the composed ones are made once.
struct TNomesPisCofins
{
    QString grupo;     // "PIS"
    QString letra;     // letter of the field ids: "Q"
    QString idAliq;    // id of the rate
    QString idValor;   // id of the amount
    QString idQtde;    // id of qBCProd
    QString idAliqQtde;// id of vAliqProd
    QString tagAliq;   // "pPIS"
    QString tagValor;  // "vPIS"
    QString descricaoAliq;
    QString descricaoValor;

    QString idGrupo = letra + QStringLiteral("05");
    QString idCST = letra + QStringLiteral("06");
    QString idBase = letra + QStringLiteral("07");
    QString grupoAliq = grupo + QStringLiteral("Aliq");
    QString grupoQtde = grupo + QStringLiteral("Qtde");
    QString grupoNT = grupo + QStringLiteral("NT");
    QString grupoOutr = grupo + QStringLiteral("Outr");
    // The substitution group and its ids (R for PIS-ST, T for COFINS-ST).
    QString grupoST = grupo + QStringLiteral("ST");
    // Any grupo other than exactly "PIS" takes "T", so NomesCOFINS gets T01 to T07 while NomesPIS
    // gets R01 to R07.
    QString letraST = grupo == u"PIS" ? QStringLiteral("R") : QStringLiteral("T");
    QString idST01 = letraST + QStringLiteral("01");
    QString idST02 = letraST + QStringLiteral("02");
    QString idST03 = letraST + QStringLiteral("03");
    QString idST04 = letraST + QStringLiteral("04");
    QString idST05 = letraST + QStringLiteral("05");
    QString idST06 = letraST + QStringLiteral("06");
    QString idST07 = letraST + QStringLiteral("07");
    // For PIS this is "indSomaPISST", the tag written by GerarPisCofinsST when an indicator is
    // given.
    QString tagIndSomaST = QStringLiteral("indSoma") + grupoST;
};

// Positional initialisation: the ten values fill grupo, letra, idAliq, idValor, idQtde,
// idAliqQtde, tagAliq, tagValor, descricaoAliq and descricaoValor in that order.
const TNomesPisCofins NomesPIS{QStringLiteral("PIS"), QStringLiteral("Q"), QStringLiteral("Q08"),
                               QStringLiteral("Q09"), QStringLiteral("Q10"), QStringLiteral("Q11"),
                               QStringLiteral("pPIS"), QStringLiteral("vPIS"),
                               QStringLiteral("Alíquota do PIS (em percentual)"), QStringLiteral("Valor do PIS")};
// Same positional order as NomesPIS; here idValor is "S11", idQtde "S09" and idAliqQtde "S10".
const TNomesPisCofins NomesCOFINS{QStringLiteral("COFINS"), QStringLiteral("S"), QStringLiteral("S08"),
                                  QStringLiteral("S11"), QStringLiteral("S09"), QStringLiteral("S10"),
                                  QStringLiteral("pCOFINS"), QStringLiteral("vCOFINS"),
                                  QStringLiteral("Alíquota da COFINS (em percentual)"),
                                  QStringLiteral("Valor do COFINS")};

// The values of one PIS or COFINS group; ordinal is the CST's position, the same in both lists
// (01, 02, 03, 04 ... 09, 49, 50 ... 99).
struct TValoresPisCofins
{
    // Comes from a static_cast of the CST enum, so the branches in GerarPisCofins rely on the enum
    // members following the CST list order; the ST writers pass 0 and never read it.
    int ordinal;
    // The two-digit code written in the CST field; left empty by the ST writers, which never emit
    // a CST.
    QString cst;
    Currency vBC;
    Currency aliquota;
    Currency valor;
    Currency qBCProd;
    Currency vAliqProd;
};

// Zero-based positions in the CST list: 04 is the fourth entry (3), 09 the ninth (8) and 49 the
// tenth (9).
constexpr int OrdinalCST04 = 3;
constexpr int OrdinalCST09 = 8;
constexpr int OrdinalCST49 = 9;

// Builds the alert text for a group that holds both the percentage and the quantity form; the rate
// tag is inserted, e.g. "pPIS" or "pCOFINS".
QString MensagemFormas(const QString& tagAliq)
{
    return QStringLiteral("As TAG <vBC> e <%1> não podem ser informadas em conjunto com as TAG <qBCProd> e <vAliqProd>")
        .arg(tagAliq);
}

// Writes one PIS or COFINS group for an item: it picks the Aliq, Qtde, NT or Outr subgroup by the
// CST position, puts the CST first, then the fields of that form and the amount. It may return an
// empty element when nothing is to be written.
TXmlElemento GerarPisCofins(TNFeXmlWriter& w, const TNomesPisCofins& n, const TValoresPisCofins& v)
{
    const int ordinal = v.ordinal;
    // The last member of TCSTPis is taken as the position of CST 99 for both taxes.
    const int ordinalUltimo = static_cast<int>(TCSTPis::pis99);
    const bool semValores = v.vBC == Currency() && v.aliquota == Currency() && v.valor == Currency()
                            && v.qBCProd == Currency() && v.vAliqProd == Currency();
    // Positions 3 to 9 (CST 04 to 09 and 49) and the last one (99) stay written even when every
    // value is zero.
    const bool cstSemValor = (ordinal >= OrdinalCST04 && ordinal <= OrdinalCST49) || ordinal == ordinalUltimo;
    // Only outside model 55: an all-zero group whose CST normally carries values is dropped. Model
    // 55 always writes the group.
    if (w.NFe().Ide.modelo != 55 && semValores && !cstSemValor)
        return {};

    TXmlElemento e = w.CriarGrupo(n.grupo);
    // Each lambda is called once per subgroup so the children are appended in schema order: CST,
    // then the base fields, then the amount.
    const auto cst = [&] {
        return w.EmitirCampo(tcStr, n.idCST, QStringLiteral("CST"), 2, 2, 1, v.cst, DescricaoCST);
    };
    const auto formaPercentual = [&](TXmlElemento& grupo) {
        grupo.AdicionarFilho(w.EmitirDecimal(tcDe2, n.idBase, QStringLiteral("vBC"), 1, 15, 1,
                                             v.vBC, QStringLiteral("Valor da BC do ICMS")));
        // With FpUsar_tcDe4 the rate takes up to 7 characters (four decimals), otherwise 5; the
        // format follows FormatoValor4ou2.
        grupo.AdicionarFilho(w.EmitirDecimal(w.FormatoValor4ou2, n.idAliq, n.tagAliq, 1, w.FpUsar_tcDe4 ? 7 : 5, 1,
                                             v.aliquota, n.descricaoAliq));
    };
    const auto formaQuantidade = [&](TXmlElemento& grupo) {
        grupo.AdicionarFilho(w.EmitirDecimal(tcDe4, n.idQtde, QStringLiteral("qBCProd"), 1, 16, 1, v.qBCProd,
                                             QStringLiteral("BC da CIDE")));
        grupo.AdicionarFilho(w.EmitirDecimal(tcDe4, n.idAliqQtde, QStringLiteral("vAliqProd"), 1, 15, 1,
                                             v.vAliqProd, QStringLiteral("Valor da alíquota (em reais)")));
    };
    const auto valor = [&](TXmlElemento& grupo) {
        grupo.AdicionarFilho(w.EmitirDecimal(tcDe2, n.idValor, n.tagValor, 1, 15, 1, v.valor, n.descricaoValor));
    };

    TXmlElemento filho;
    // Positions 0 and 1 (CST 01 and 02) use the percentage form in the Aliq group.
    if (ordinal <= 1) {
        filho = w.CriarGrupo(n.grupoAliq);
        filho.AdicionarFilho(cst());
        formaPercentual(filho);
        valor(filho);
    } else if (ordinal == 2) {
        filho = w.CriarGrupo(n.grupoQtde);
        filho.AdicionarFilho(cst());
        formaQuantidade(filho);
        valor(filho);
    } else if (ordinal <= OrdinalCST09) {
        filho = w.CriarGrupo(n.grupoNT);
        filho.AdicionarFilho(cst());
    } else {
        const bool porQuantidade = Positivo(v.vAliqProd + v.qBCProd);
        if (Positivo(v.aliquota + v.vBC) && porQuantidade)
            w.RegistrarAlerta(n.idGrupo, n.grupoOutr, MensagemFormas(n.tagAliq),
                            DescricaoOutrasOperacoes);
        filho = w.CriarGrupo(n.grupoOutr);
        filho.AdicionarFilho(cst());
        if (porQuantidade)
            formaQuantidade(filho);
        else
            formaPercentual(filho);
        valor(filho);
    }
    e.AdicionarFilho(filho);
    return e;
}

// Writes the PIS-ST or COFINS-ST group with either the quantity or the percentage form, then the
// amount and, when given, the indicator of whether it adds to the NF-e total. Returns an empty
// element when there is nothing to write.
TXmlElemento GerarPisCofinsST(TNFeXmlWriter& w, const TNomesPisCofins& n, const TValoresPisCofins& v,
                              const QString& indicador)
{
    const bool pis = n.grupo == u"PIS";
    const QString& grupo = n.grupoST;
    // No value passes Positivo: no group at all, and no alert.
    if (!Positivo(v.vBC) && !Positivo(v.aliquota) && !Positivo(v.qBCProd) && !Positivo(v.vAliqProd)
        && !Positivo(v.valor))
        return {};
    const bool porPercentual = Positivo(v.aliquota + v.vBC);
    const bool porQuantidade = Positivo(v.vAliqProd + v.qBCProd);
    // Both forms given: the alert is recorded and the quantity form below is the one written.
    if (porPercentual && porQuantidade)
        w.RegistrarAlerta(n.idST01, grupo, MensagemFormas(n.tagAliq),
                        pis ? DescricaoOutrasOperacoes : QStringLiteral("Grupo de COFINS Substituição Tributária"));
    // Reached when only the amount passes Positivo; the group is still dropped because neither
    // form can be written.
    if (!porPercentual && !porQuantidade)
        return {};

    TXmlElemento e = w.CriarGrupo(grupo);
    if (porQuantidade) {
        e.AdicionarFilho(w.EmitirDecimal(tcDe4, n.idST04, QStringLiteral("qBCProd"), 1, 16, 1,
                                         v.qBCProd, QStringLiteral("BC da CIDE")));
        e.AdicionarFilho(w.EmitirDecimal(tcDe4, n.idST05, QStringLiteral("vAliqProd"), 1, 15, 1,
                                         v.vAliqProd, QStringLiteral("Valor da alíquota (em reais)")));
    } else {
        e.AdicionarFilho(w.EmitirDecimal(tcDe2, n.idST02, QStringLiteral("vBC"), 1, 15, 1,
                                         v.vBC, QStringLiteral("Valor da BC do ICMS")));
        e.AdicionarFilho(w.EmitirDecimal(w.FormatoValor4ou2, n.idST03, n.tagAliq, 1, w.FpUsar_tcDe4 ? 7 : 5,
                                         1, v.aliquota, n.descricaoAliq));
    }
    e.AdicionarFilho(w.EmitirDecimal(tcDe2, n.idST06, n.tagValor, 1, 15, 1, v.valor,
                                     n.descricaoValor));
    // The indicator needs layout version 4 or later and a non-empty string from the ISS
    // converters; otherwise the tag is left out.
    if (w.NFe().infNFe.Versao >= 4 && !indicador.isEmpty())
        e.AdicionarFilho(w.EmitirCampo(
            tcStr, n.idST07, n.tagIndSomaST, 1, 1, 1, indicador,
            pis ? QStringLiteral("Indica se o valor do PIS ST compõe o valor total da NF-e")
                : QStringLiteral("Indica se o valor da COFINS ST compõe o valor total da NF-e")));
    return e;
}

} // namespace

// Writes the IPI group, only for model 55. Codes after ipi99 give an IPINT group holding just the
// CST; the others give IPITrib with the unit or the percentage form and the amount.
TXmlElemento TNFeXmlWriter::GerarIPI(int i)
{
    if (FNFe.Ide.modelo != 55)
        return {};
    // A non-const reference: the cEnq default below is stored back into the document, so later
    // calls see "999" instead of an empty string.
    TIPI& ipi = FNFe.Det[i].Imposto.IPI;
    // The members after ipi99 are the codes without taxation.
    const bool naoTributado = static_cast<int>(ipi.CST) > static_cast<int>(TnfCstIpi::ipi99);
    // With the GerarTagIPIparaNaoTributado option off, untaxed codes write no IPI group.
    if (!Opcoes().GerarTagIPIparaNaoTributado && naoTributado)
        return {};
    // A record that still looks default (no cEnq, CST ipi00, every value zero) writes nothing.
    if (ipi.cEnq.isEmpty() && ipi.CST == TnfCstIpi::ipi00 && ipi.vBC == Currency() && ipi.qUnid == Currency()
        && ipi.vUnid == Currency() && ipi.pIPI == Currency() && ipi.vIPI == Currency())
        return {};

    TXmlElemento e = CriarGrupo(QStringLiteral("IPI"));
    // clEnq belongs only to layouts before version 4.
    if (FNFe.infNFe.Versao < 4)
        e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("O02"), QStringLiteral("clEnq"), 1, 5, 0, ipi.clEnq,
                                     QStringLiteral("Classe de enquadramento do IPI para Cigarros e Bebidas")));
    e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("O03"), QStringLiteral("CNPJProd"), 14, 14, 0, ipi.CNPJProd,
                                 QStringLiteral("CNPJ do produtor da mercadoria, quando diferente do emitente")));
    e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("O04"), QStringLiteral("cSelo"), 1, 60, 0, ipi.cSelo,
                                 QStringLiteral("Código do selo")));
    e.AdicionarFilho(EmitirCampo(tcInt, QStringLiteral("O05"), QStringLiteral("qSelo"), 1, 12, 0, ipi.qSelo,
                                 QStringLiteral("Quantidade de selo de controle")));
    // The general legal framework code when none is given; the model keeps it.
    if (ipi.cEnq.isEmpty())
        ipi.cEnq = QStringLiteral("999");
    // Written after the optional producer and seal fields so the children keep schema order. cEnq
    // is never empty here, because of the default above.
    e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("O06"), QStringLiteral("cEnq"), 3, 3, 1, ipi.cEnq,
                                 QStringLiteral("Código de Enquadramento Legal do IPI")));

    const auto cst = [this, &ipi] {
        return EmitirCampo(tcStr, QStringLiteral("O09"), QStringLiteral("CST"), 2, 2, 1, CstIpiToStr(ipi.CST),
                           DescricaoCST);
    };
    // The untaxed group carries only the CST; none of the values are written, even if some are
    // set.
    if (naoTributado) {
        TXmlElemento ipint = CriarGrupo(QStringLiteral("IPINT"));
        ipint.AdicionarFilho(cst());
        e.AdicionarFilho(ipint);
        return e;
    }
    // Both forms given: alert on O07, then the unit form wins below, as in GerarPisCofins.
    const bool porUnidade = Positivo(ipi.vUnid + ipi.qUnid);
    if (Positivo(ipi.pIPI + ipi.vBC) && porUnidade)
        RegistrarAlerta(QStringLiteral("O07"), QStringLiteral("IPITrib"),
                        QStringLiteral("As TAG <vBC> e <pIPI> não podem ser informadas em conjunto com as TAG "
                                       "<qUnid> e <vUnid>"),
                        QStringLiteral("IPI Tributável"));
    TXmlElemento trib = CriarGrupo(QStringLiteral("IPITrib"));
    trib.AdicionarFilho(cst());
    if (porUnidade) {
        trib.AdicionarFilho(EmitirDecimal(
            tcDe4, QStringLiteral("O11"), QStringLiteral("qUnid"), 1, 16, 1, ipi.qUnid,
            QStringLiteral("Quantidade total na unidade padrão para tributação (somente para os produtos tributados "
                           "por unidade)")));
        trib.AdicionarFilho(EmitirDecimal(tcDe4, QStringLiteral("O12"), QStringLiteral("vUnid"), 1, 15, 1,
                                          ipi.vUnid, QStringLiteral("Valor por Unidade Tributável")));
    } else {
        trib.AdicionarFilho(EmitirDecimal(tcDe2, QStringLiteral("O10"), QStringLiteral("vBC"), 1, 15, 1, ipi.vBC,
                                          QStringLiteral("Valor da BC do ICMS")));
        trib.AdicionarFilho(EmitirDecimal(FormatoValor4ou2, QStringLiteral("O13"), QStringLiteral("pIPI"), 1,
                                          FpUsar_tcDe4 ? 7 : 5, 1, ipi.pIPI, QStringLiteral("Alíquota do IPI")));
    }
    trib.AdicionarFilho(EmitirDecimal(tcDe2, QStringLiteral("O14"), QStringLiteral("vIPI"), 1, 15, 1, ipi.vIPI,
                                      QStringLiteral("Valor do Imposto sobre Produtos Industrializados")));
    e.AdicionarFilho(trib);
    return e;
}

// Writes the import tax group when any amount passes Positivo, or when the CFOP begins with '3',
// in which case the group is written even with all values zero.
TXmlElemento TNFeXmlWriter::GerarII(int i)
{
    const TDetCollectionItem& item = FNFe.Det[i];
    const TII& ii = item.Imposto.II;
    // Compares only the first character of the CFOP, so an empty CFOP gives false.
    const bool importacao = item.Prod.CFOP.startsWith(u'3');
    if (!Positivo(ii.vBc) && !Positivo(ii.vDespAdu) && !Positivo(ii.vII) && !Positivo(ii.vIOF) && !importacao)
        return {};
    TXmlElemento e = CriarGrupo(QStringLiteral("II"));
    e.AdicionarFilho(EmitirDecimal(tcDe2, QStringLiteral("P02"), QStringLiteral("vBC"), 1, 15, 1, ii.vBc,
                                   QStringLiteral("Valor da BC do ICMS")));
    e.AdicionarFilho(EmitirDecimal(tcDe2, QStringLiteral("P03"), QStringLiteral("vDespAdu"), 1, 15, 1,
                                   ii.vDespAdu, QStringLiteral("Valor das despesas aduaneiras")));
    e.AdicionarFilho(EmitirDecimal(tcDe2, QStringLiteral("P04"), QStringLiteral("vII"), 1, 15, 1, ii.vII,
                                   QStringLiteral("Valor do Imposto de Importação")));
    e.AdicionarFilho(EmitirDecimal(tcDe2, QStringLiteral("P04"), QStringLiteral("vIOF"), 1, 15, 1, ii.vIOF,
                                   QStringLiteral("Valor do Imposto sobre operações Financeiras")));
    return e;
}

// Maps the item's PIS into the shared value struct; the CST enum's ordinal picks the subgroup and
// CSTPisToStr gives the code written.
TXmlElemento TNFeXmlWriter::GerarPIS(int i)
{
    const TPIS& pis = FNFe.Det[i].Imposto.PIS;
    return GerarPisCofins(*this, NomesPIS, {static_cast<int>(pis.CST), CSTPisToStr(pis.CST), pis.vBC, pis.pPIS, pis.vPIS,
                                     pis.qBCProd, pis.vAliqProd});
}

// Like GerarPIS, with the COFINS names and fields; the ordinal still relies on the COFINS enum
// following the same list order as PIS.
TXmlElemento TNFeXmlWriter::GerarCOFINS(int i)
{
    const TCOFINS& cofins = FNFe.Det[i].Imposto.COFINS;
    return GerarPisCofins(*this, NomesCOFINS, {static_cast<int>(cofins.CST), CSTCofinsToStr(cofins.CST), cofins.vBC,
                                        cofins.pCOFINS, cofins.vCOFINS, cofins.qBCProd, cofins.vAliqProd});
}

// The ordinal and CST are placeholders: the ST writer reads neither and takes the sum indicator as
// text.
TXmlElemento TNFeXmlWriter::GerarPISST(int i)
{
    const TPISST& st = FNFe.Det[i].Imposto.PISST;
    return GerarPisCofinsST(*this, NomesPIS, {0, {}, st.vBc, st.pPis, st.vPIS, st.qBCProd, st.vAliqProd},
                            IndSomaPISSTToStr(st.indSomaPISST));
}

TXmlElemento TNFeXmlWriter::GerarCOFINSST(int i)
{
    const TCOFINSST& st = FNFe.Det[i].Imposto.COFINSST;
    return GerarPisCofinsST(*this, NomesCOFINS, {0, {}, st.vBC, st.pCOFINS, st.vCOFINS, st.qBCProd, st.vAliqProd},
                            IndSomaCOFINSSTToStr(st.indSomaCOFINSST));
}

// Writes the ISSQN group. It is skipped when no value passes Positivo, cMunFG is below 1 and
// cListServ is empty. The fields written depend on the layout version: cSitTrib only in 2.x, and
// the deductions and indicators from 3.10 on.
TXmlElemento TNFeXmlWriter::GerarISSQN(int i)
{
    const TISSQN& iss = FNFe.Det[i].Imposto.ISSQN;
    const double versao = FNFe.infNFe.Versao;
    if (!Positivo(iss.vBC) && !Positivo(iss.vAliq) && !Positivo(iss.vISSQN) && iss.cMunFG < 1
        && iss.cListServ.isEmpty())
        return {};

    TXmlElemento e = CriarGrupo(QStringLiteral("ISSQN"));
    e.AdicionarFilho(EmitirDecimal(tcDe2, QStringLiteral("U02"), QStringLiteral("vBC"), 1, 15, 1, iss.vBC,
                                   QStringLiteral("Valor da Base de Cálculo do ISSQN")));
    e.AdicionarFilho(EmitirDecimal(FormatoValor4ou2, QStringLiteral("U03"), QStringLiteral("vAliq"), 1,
                                   FpUsar_tcDe4 ? 7 : 5, 1, iss.vAliq, QStringLiteral("Alíquota")));
    e.AdicionarFilho(EmitirDecimal(tcDe2, QStringLiteral("U04"), QStringLiteral("vISSQN"), 1, 15, 1, iss.vISSQN,
                                   QStringLiteral("Valor do Imposto sobre Serviço de Qualquer Natureza")));
    const QString descricaoMunicipio = QStringLiteral("Código do Município FG");
    // The code is written first and validated after, so a bad municipality still appears in the
    // XML, with an alert on U05.
    e.AdicionarFilho(EmitirCampo(tcInt, QStringLiteral("U05"), QStringLiteral("cMunFG"), 7, 7, 1, iss.cMunFG,
                                 descricaoMunicipio));
    if (!ValidarCodigoMunicipio(iss.cMunFG))
        RegistrarAlerta(QStringLiteral("U05"), QStringLiteral("cMunFG"), ConteudoInvalido, descricaoMunicipio);

    // From 3.10 the code is written "nn.nn"; the service is its four digits.
    const bool versao310 = versao >= 3.1;
    // "14.01" becomes "14" + "01" = "1401", which is what the list check receives; before 3.10 the
    // text is used as it is.
    const QString servico = versao310 ? iss.cListServ.mid(0, 2) + iss.cListServ.mid(3, 2) : iss.cListServ;
    const QString descricaoLista = QStringLiteral("Lista Prestação de Serviços");
    // The written value is always the unchanged cListServ; lengths are 5 to 5 from 3.10 and 3 to 4
    // before.
    e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("U06"), QStringLiteral("cListServ"), versao310 ? 5 : 3,
                                 versao310 ? 5 : 4, 1, iss.cListServ, descricaoLista));
    // Only with the ValidarListaServicos option and a non-empty code; toInt gives 0 for text that
    // is not a number.
    if (Opcoes().ValidarListaServicos && !iss.cListServ.isEmpty() && !ValidarItemListaServico(servico.toInt()))
        RegistrarAlerta(QStringLiteral("U06"), QStringLiteral("cListServ"), ConteudoInvalido, descricaoLista);
    if (versao >= 2 && versao < 3)
        e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("U07"), QStringLiteral("cSitTrib"), 1, 1, 1,
                                     ISSQNcSitTribToStr(iss.cSitTrib), QStringLiteral("Código de Tributação do ISSQN")));
    // Layouts before 3.10 end here without the deduction, indicator and location fields.
    if (!versao310)
        return e;

    // Minimum occurrence 0 marks these amounts as optional, unlike the mandatory vBC, vAliq and
    // vISSQN above; Literal turns the fixed texts into the id, tag and description.
    const auto opcional = [this, &e](TTextoFixo id, TTextoFixo tag, Currency valor, TTextoFixo descricao) {
        e.AdicionarFilho(EmitirDecimal(tcDe2, Literal(id), Literal(tag), 1, 15, 0, valor,
                                       Literal(descricao)));
    };
    opcional(u"U07", u"vDeducao", iss.vDeducao, u"Valor da Dedução");
    opcional(u"U08", u"vOutro", iss.vOutro, u"Valor Outras Deduções");
    opcional(u"U09", u"vDescIncond", iss.vDescIncond, u"Valor Desconto Incondicionado");
    opcional(u"U10", u"vDescCond", iss.vDescCond, u"Valor Desconto Condicionado");
    opcional(u"U12", u"vISSRet", iss.vISSRet, u"Valor Retenção ISS");
    e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("U13"), QStringLiteral("indISS"), 1, 1, 1,
                                 indISSToStr(iss.indISS), QStringLiteral("Indicador da Exigibilidade do ISS")));
    e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("U14"), QStringLiteral("cServico"), 1, 20, 0, iss.cServico,
                                 QStringLiteral("Código do Serviço")));
    e.AdicionarFilho(EmitirCampo(tcInt, QStringLiteral("U15"), QStringLiteral("cMun"), 1, 7, 0, iss.cMun,
                                 QStringLiteral("Código IBGE do município")));
    e.AdicionarFilho(EmitirCampo(tcInt, QStringLiteral("U16"), QStringLiteral("cPais"), 1, 4, 0, iss.cPais,
                                 QStringLiteral("Código do País")));
    e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("U17"), QStringLiteral("nProcesso"), 1, 30, 0, iss.nProcesso,
                                 QStringLiteral("Número do Processo")));
    e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("U18"), QStringLiteral("indIncentivo"), 1, 1, 1,
                                 IndicadorIncentivoToStr(iss.indIncentivo),
                                 QStringLiteral("Indicador de Incentivo Fiscal")));
    return e;
}

// Builds one observation group with xCampo as an attribute and xTexto as a child. GerarObsItem
// calls it for obsCont and for obsFisco with their own field ids.
TXmlElemento TNFeXmlWriter::GerarObservacao(const QString& nome, const QString& idCampo, const QString& idTexto,
                                            const QString& xCampo, const QString& xTexto)
{
    TXmlElemento e = CriarGrupo(nome);
    // The attribute keeps the value as given; only the length check below uses the trimmed text.
    e.DefinirAtributo(QStringLiteral("xCampo"), xCampo);
    const QString campo = xCampo.trimmed();
    const QString descricaoCampo = QStringLiteral("Identificação do Campo");
    // Over 20 characters or blank after trimming records an alert, but the group is still built.
    if (campo.size() > 20)
        RegistrarAlerta(idCampo, QStringLiteral("xCampo"), QStringLiteral("Tamanho maior que o máximo permitido"),
                        descricaoCampo);
    else if (campo.isEmpty())
        RegistrarAlerta(idCampo, QStringLiteral("xCampo"), QStringLiteral("Nenhum valor informado"), descricaoCampo);
    e.AdicionarFilho(EmitirCampo(tcStr, idTexto, QStringLiteral("xTexto"), 1, 60, 1, xTexto,
                                 QStringLiteral("Conteúdo do Campo")));
    return e;
}

// An item gets obsItem only when at least one of its two observation texts is non-empty; an xCampo
// without xTexto is ignored.
TXmlElemento TNFeXmlWriter::GerarObsItem(int i)
{
    const TDetCollectionItem& item = FNFe.Det[i];
    if (item.obsCont.xTexto.isEmpty() && item.obsFisco.xTexto.isEmpty())
        return {};
    TXmlElemento e = CriarGrupo(QStringLiteral("obsItem"));
    if (!item.obsCont.xTexto.isEmpty())
        e.AdicionarFilho(GerarObservacao(QStringLiteral("obsCont"), QStringLiteral("VA03"), QStringLiteral("VA04"),
                                         item.obsCont.xCampo, item.obsCont.xTexto));
    if (!item.obsFisco.xTexto.isEmpty())
        e.AdicionarFilho(GerarObservacao(QStringLiteral("obsFisco"), QStringLiteral("VA06"), QStringLiteral("VA07"),
                                         item.obsFisco.xCampo, item.obsFisco.xTexto));
    return e;
}
