// The parties and places of the document: emit with enderEmit, avulsa, dest with enderDest,
// retirada, entrega, autXML and agropecuario.

#include "nfe/model/xml/TNFeXmlWriter.h"

#include "nfe/model/TNFe.h"
#include "nfe/model/codes/ConversaoDFe.h"
#include "nfe/model/codes/ConversaoNFeIde.h"
#include "nfe/model/codes/ConversaoNFePagTransp.h"
#include "nfe/model/codes/ConversaoUFEventos.h"
#include "nfe/model/util/DigitosDFe.h"
#include "nfe/model/util/ValidacaoCampos.h"
#include "nfe/model/util/ValidadorDocumentos.h"
#include "nfe/model/util/ValidadorIE.h"

namespace {

using enum TFisTipoCampo;
using DigitosDFe::SomenteDigitos;

// Shared message for every content alert in this file; the bad value is still written and
// generation goes on after the alert.
const QString ConteudoInvalido = QStringLiteral("Conteúdo inválido");
// Replaces the recipient's name in GerarDest whenever the document is in the homologation
// environment.
const QString NomeHomologacao = QStringLiteral("NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");

// xLgr, nro, xCpl and xBairro of an address, identified from `primeiro` on ("C06" to "C09").
void EmitirLogradouro(TNFeXmlWriter& w, TXmlElemento& grupo, QChar letra, int primeiro, const QString& xLgr,
                      const QString& nro, const QString& xCpl, const QString& xBairro, int minimoBairro)
{
    // Builds the identifier from the letter and the two-digit number primeiro + deslocamento. For
    // example, letter 'C' with primeiro 6 and offset 3 gives "C09", and letter 'F' with primeiro 3
    // and offset 0 gives "F03", because rightJustified pads to two digits.
    const auto id = [letra, primeiro](int deslocamento) {
        return letra + QString::number(primeiro + deslocamento).rightJustified(2, u'0');
    };
    // xLgr, nro and xBairro pass occurrence 1, while xCpl passes 0. The child order here is the
    // element order in the output.
    grupo.AdicionarFilho(w.EmitirCampo(tcStr, id(0), QStringLiteral("xLgr"), 2, 60, 1, xLgr, QStringLiteral("Logradouro")));
    // The AjustarTagNro option is passed along with the number, so AjustarNumeroEndereco decides
    // the adjustment from that flag.
    grupo.AdicionarFilho(w.EmitirCampo(tcStr, id(1), QStringLiteral("nro"), 1, 60, 1,
                                       AjustarNumeroEndereco(w.Opcoes().AjustarTagNro, nro),
                                       QStringLiteral("Número do Logradouro")));
    grupo.AdicionarFilho(w.EmitirCampo(tcStr, id(2), QStringLiteral("xCpl"), 1, 60, 0, xCpl, QStringLiteral("Complemento")));
    // minimoBairro is the only size bound that differs between callers: enderEmit passes 2, and
    // enderDest, retirada and entrega pass 1.
    grupo.AdicionarFilho(w.EmitirCampo(tcStr, id(3), QStringLiteral("xBairro"), minimoBairro, 60, 1, xBairro,
                                       QStringLiteral("Bairro")));
}

// cMun and UF as written, checked.
void EmitirMunicipioEUF(TNFeXmlWriter& w, TXmlElemento& grupo, const TMunicipioResolvido& municipio,
                        const QString& idMun, const QString& idNome, const QString& idUF, int minimoNome)
{
    // The code is written first and checked afterwards, so an invalid cMun still reaches the XML
    // and only adds an alert under idMun.
    const QString descricaoMun = QStringLiteral("Código IBGE do município");
    grupo.AdicionarFilho(w.EmitirCampo(tcInt, idMun, QStringLiteral("cMun"), 1, 7, 1, municipio.cMun, descricaoMun));
    if (!ValidarCodigoMunicipio(municipio.cMun))
        w.RegistrarAlerta(idMun, QStringLiteral("cMun"), ConteudoInvalido, descricaoMun);
    // xMun and UF come from the resolved municipality, not from the caller's raw fields. Any
    // completion done by ResolverMunicipio is therefore what gets written.
    grupo.AdicionarFilho(w.EmitirCampo(tcStr, idNome, QStringLiteral("xMun"), minimoNome, 60, 1, municipio.xMun,
                                       QStringLiteral("Nome do município")));
    const QString descricaoUF = QStringLiteral("Sigla da UF");
    grupo.AdicionarFilho(w.EmitirCampo(tcStr, idUF, QStringLiteral("UF"), 2, 2, 1, municipio.UF, descricaoUF));
    // The UF check is unconditional; unlike the registration checks, it does not depend on
    // ValidarInscricoes.
    if (!ValidarSiglaUF(municipio.UF))
        w.RegistrarAlerta(idUF, QStringLiteral("UF"), ConteudoInvalido, descricaoUF);
}

// cPais of the recipient, pick-up and delivery addresses: a written code that is not in the
// country table, whatever its check digit, is an alert.
void EmitirPais(TNFeXmlWriter& w, TXmlElemento& grupo, const QString& id, int cPais)
{
    const QString descricao = QStringLiteral("Código do País");
    grupo.AdicionarFilho(w.EmitirCampo(tcInt, id, QStringLiteral("cPais"), 2, 4, 0, cPais, descricao));
    // A cPais of zero skips the check entirely. Any non-zero code makes ValidarCodigoPais run, and
    // any result other than 1 raises the alert.
    if (cPais != 0 && ValidarCodigoPais(cPais) != 1)
        w.RegistrarAlerta(id, QStringLiteral("cPais"), ConteudoInvalido, descricao);
}

// retirada and entrega: the same fields, identifiers F.. and G...
template <class TLocal>
TXmlElemento GerarLocal(TNFeXmlWriter& w, const TLocal& local, const QString& nome, QChar letra)
{
    // Appends the suffix to the group letter. For example, letter 'G' with "02a" gives "G02a", and
    // with "15" gives "G15".
    const auto id = [letra](const char* numero) { return letra + QString::fromLatin1(numero); };
    TXmlElemento e = w.CriarGrupo(nome);
    // The CNPJ/CPF element is added only when the document number is non-empty; otherwise the
    // group starts at xNome.
    if (!local.CNPJCPF.isEmpty())
        e.AdicionarFilho(w.EmitirCNPJouCPF(id("02"), id("02a"), false, 1, local.CNPJCPF));
    e.AdicionarFilho(w.EmitirCampo(tcStr, id("02b"), QStringLiteral("xNome"), 2, 60, 0, local.xNome,
                                   QStringLiteral("Razão social ou Nome")));
    // The address fields take identifiers F03 to F06 or G03 to G06, with a minimum of 1 for
    // xBairro.
    EmitirLogradouro(w, e, letra, 3, local.xLgr, local.nro, local.xCpl, local.xBairro, 1);
    // The place's own cPais goes to the resolver, whereas enderEmit always passes 1058.
    const TMunicipioResolvido municipio = w.ResolverMunicipio(local.cMun, local.xMun, local.UF, local.cPais);
    EmitirMunicipioEUF(w, e, municipio, id("07"), id("08"), id("09"), 2);
    e.AdicionarFilho(w.EmitirCampo(tcInt, id("10"), QStringLiteral("CEP"), 8, 8, 0, local.CEP, QStringLiteral("CEP")));
    EmitirPais(w, e, id("11"), local.cPais);
    e.AdicionarFilho(w.EmitirCampo(tcStr, id("12"), QStringLiteral("xPais"), 2, 60, 0, local.xPais,
                                   QStringLiteral("Nome do País")));
    // fone goes through SomenteDigitos before it is emitted against the 6 to 14 bounds.
    e.AdicionarFilho(w.EmitirCampo(tcStr, id("13"), QStringLiteral("fone"), 6, 14, 0, SomenteDigitos(local.fone),
                                   QStringLiteral("Telefone")));
    e.AdicionarFilho(w.EmitirCampo(tcStr, id("14"), QStringLiteral("email"), 1, 60, 0, local.Email,
                                   QStringLiteral("Endereço de E-mail")));
    e.AdicionarFilho(w.EmitirCampo(tcStr, id("15"), QStringLiteral("IE"), 2, 14, 0, SomenteDigitos(local.IE),
                                   QStringLiteral("Inscrição Estadual")));
    return e;
}

} // namespace

// Children are added in output order: CNPJ/CPF, xNome, xFant, the nested enderEmit, then IE, IEST,
// IM, CNAE and CRT.
TXmlElemento TNFeXmlWriter::GerarEmit()
{
    const TEmit& emit = FNFe.Emit;
    TXmlElemento e = CriarGrupo(QStringLiteral("emit"));
    e.AdicionarFilho(EmitirCNPJouCPF(QStringLiteral("C02"), QStringLiteral("C02a"), true, 1, emit.CNPJCPF));
    e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("C03"), QStringLiteral("xNome"), 2, 60, 1, emit.xNome,
                                 QStringLiteral("Razão social ou Nome")));
    e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("C04"), QStringLiteral("xFant"), 1, 60, 0, emit.xFant,
                                 QStringLiteral("Nome fantasia")));
    e.AdicionarFilho(GerarEnderEmit());

    const QString descricaoIE = QStringLiteral("Inscrição Estadual");
    // The literal "ISENTO" is kept as written; any other IE goes through SomenteDigitos.
    const QString ie = emit.IE == u"ISENTO" ? emit.IE : SomenteDigitos(emit.IE);
    e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("C17"), QStringLiteral("IE"), 0, 14, 1, ie, descricaoIE));
    // Validation needs the ValidarInscricoes option and is skipped for peAvulsaFisco. It checks
    // the raw emit.IE, not the filtered value, against the state sigla obtained from Ide.cUF.
    if (Opcoes().ValidarInscricoes && FNFe.Ide.procEmi != TFisProcessoEmissao::peAvulsaFisco) {
        if (emit.IE.isEmpty())
            RegistrarAlerta(QStringLiteral("C17"), QStringLiteral("IE"), QStringLiteral("Nenhum valor informado"),
                            descricaoIE);
        else if (!EhIEValida(emit.IE, CodigoUFToSigla(FNFe.Ide.cUF)))
            RegistrarAlerta(QStringLiteral("C17"), QStringLiteral("IE"), ConteudoInvalido, descricaoIE);
    }
    e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("C18"), QStringLiteral("IEST"), 2, 14, 0, emit.IEST,
                                 QStringLiteral("Inscrição Estadual do Substituto tributário")));
    e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("C19"), QStringLiteral("IM"), 1, 15, 0, emit.IM,
                                 QStringLiteral("Inscrição Municipal")));
    // CNAE is written only when IM is non-empty; an empty IM leaves out both elements' content.
    if (!emit.IM.isEmpty())
        e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("C20"), QStringLiteral("CNAE"), 7, 7, 0, emit.CNAE,
                                     QStringLiteral("Classificação Nacional de Atividades Econômicas")));
    // CRT appears only for layout version 2 and later.
    if (FNFe.infNFe.Versao >= 2)
        e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("C21"), QStringLiteral("CRT"), 1, 1, 1, CRTToStr(emit.CRT),
                                     QStringLiteral("Código de Regime Tributário")));
    return e;
}

TXmlElemento TNFeXmlWriter::GerarEnderEmit()
{
    const TenderEmit& ender = FNFe.Emit.EnderEmit;
    TXmlElemento e = CriarGrupo(QStringLiteral("enderEmit"));
    // The emitter's address uses C06 to C09 and requires at least 2 characters in xBairro.
    EmitirLogradouro(*this, e, u'C', 6, ender.xLgr, ender.nro, ender.xCpl, ender.xBairro, 2);
    // The emitter is in Brazil whatever its address's country says.
    const TMunicipioResolvido municipio = ResolverMunicipio(ender.cMun, ender.xMun, ender.UF, 1058);
    EmitirMunicipioEUF(*this, e, municipio, QStringLiteral("C10"), QStringLiteral("C11"), QStringLiteral("C12"), 2);
    e.AdicionarFilho(EmitirCampo(tcInt, QStringLiteral("C13"), QStringLiteral("CEP"), 8, 8, 1, ender.CEP,
                                 QStringLiteral("CEP")));
    // cPais is the fixed value 1058, whatever ender.cPais holds. xPais is still taken from the
    // address.
    e.AdicionarFilho(EmitirCampo(tcInt, QStringLiteral("C14"), QStringLiteral("cPais"), 4, 4, 0, 1058,
                                 QStringLiteral("Código do País")));
    e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("C15"), QStringLiteral("xPais"), 1, 60, 0, ender.xPais,
                                 QStringLiteral("Nome do País")));
    e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("C16"), QStringLiteral("fone"), 6, 14, 0,
                                 SomenteDigitos(ender.fone), QStringLiteral("Telefone")));
    return e;
}

// Only UF (D07) is validated here; the other D02 to D12 fields are written as given, with dEmi and
// dPag as dates and vDAR as a two-decimal value.
TXmlElemento TNFeXmlWriter::GerarAvulsa()
{
    const TAvulsa& avulsa = FNFe.Avulsa;
    TXmlElemento e = CriarGrupo(QStringLiteral("avulsa"));
    e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("D02"), QStringLiteral("CNPJ"), 14, 14, 1, avulsa.CNPJ,
                                 QStringLiteral("CNPJ(MF)")));
    e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("D03"), QStringLiteral("xOrgao"), 1, 60, 1, avulsa.xOrgao,
                                 QStringLiteral("Orgão emitente")));
    e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("D04"), QStringLiteral("matr"), 1, 60, 1, avulsa.matr,
                                 QStringLiteral("Matrícula do agente")));
    e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("D05"), QStringLiteral("xAgente"), 1, 60, 1, avulsa.xAgente,
                                 QStringLiteral("Nome do agente")));
    e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("D06"), QStringLiteral("fone"), 6, 14, 0,
                                 SomenteDigitos(avulsa.fone), QStringLiteral("Telefone")));
    const QString descricaoUF = QStringLiteral("Sigla da UF");
    e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("D07"), QStringLiteral("UF"), 2, 2, 1, avulsa.UF, descricaoUF));
    if (!ValidarSiglaUF(avulsa.UF))
        RegistrarAlerta(QStringLiteral("D07"), QStringLiteral("UF"), ConteudoInvalido, descricaoUF);
    e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("D08"), QStringLiteral("nDAR"), 1, 60, 0, avulsa.nDAR,
                                 QStringLiteral("Número do Documento Arrecadação de Receita")));
    e.AdicionarFilho(EmitirCampo(tcDat, QStringLiteral("D09"), QStringLiteral("dEmi"), 10, 10, 0,
                                 QVariant::fromValue(avulsa.dEmi), QStringLiteral("Data de emissão")));
    e.AdicionarFilho(EmitirCampo(tcDe2, QStringLiteral("D10"), QStringLiteral("vDAR"), 1, 15, 0,
                                 QVariant::fromValue(avulsa.vDAR),
                                 QStringLiteral("Valor total constante no Documento de arrecadação de Receita")));
    e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("D11"), QStringLiteral("repEmi"), 1, 60, 1, avulsa.repEmi,
                                 QStringLiteral("Repartição Fiscal emitente")));
    e.AdicionarFilho(EmitirCampo(tcDat, QStringLiteral("D12"), QStringLiteral("dPag"), 10, 10, 0,
                                 QVariant::fromValue(avulsa.dPag),
                                 QStringLiteral("Data de pagamento do Documento de Arrecadação")));
    return e;
}

// This method changes the document: xNome is overwritten in homologation, and indIEDest is forced
// below version 3.1. Those changes stay in FNFe.Dest after generation.
TXmlElemento TNFeXmlWriter::GerarDest()
{
    TDest& dest = FNFe.Dest;
    const double versao = FNFe.infNFe.Versao;
    // For model 55, CNPJ/CPF and xNome get occurrence 1 and the address is always written. For any
    // other model they get 0, and enderDest is written only when xLgr is set.
    const bool ehNFe = FNFe.Ide.modelo == 55;
    const int ocorrencia = ehNFe ? 1 : 0;
    TXmlElemento e = CriarGrupo(QStringLiteral("dest"));

    const int cPais = dest.EnderDest.cPais;
    // From layout 3 on, idEstrangeiro replaces CNPJ/CPF when it is filled or when the country is
    // neither 0 nor 1058. For example, cPais 1058 with an empty idEstrangeiro still writes
    // CNPJ/CPF, and every earlier version writes CNPJ/CPF.
    if (versao >= 3 && (!dest.idEstrangeiro.isEmpty() || (cPais != 0 && cPais != 1058)))
        e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("E03a"), QStringLiteral("idEstrangeiro"), 0, 20, 1,
                                     dest.idEstrangeiro, QStringLiteral("Documento de Identificação do Estrangeiro")));
    else
        e.AdicionarFilho(EmitirCNPJouCPF(QStringLiteral("E02"), QStringLiteral("E03"), true, ocorrencia, dest.CNPJCPF));

    if (FNFe.Ide.tpAmb == TFisTipoAmbiente::taHomologacao)
        dest.xNome = NomeHomologacao;
    e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("E04"), QStringLiteral("xNome"), 2, 60, ocorrencia, dest.xNome,
                                 QStringLiteral("Razão social ou Nome")));

    // GerarEnderDest fills this with the resolved UF. When the address is not written, it stays
    // empty and the IE check below runs against an empty UF.
    QString ufEndereco;
    if (ehNFe || !dest.EnderDest.xLgr.isEmpty())
        e.AdicionarFilho(GerarEnderDest(ufEndereco));

    // Before 3.1 no indIEDest element exists, and the value written back into dest makes the IE
    // block below treat the recipient as a contributor.
    if (versao >= 3.1)
        e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("E16a"), QStringLiteral("indIEDest"), 1, 1, 1,
                                     IndicadorIEDestToStr(dest.indIEDest),
                                     QStringLiteral("Indicador da IE do Destinatário")));
    else
        dest.indIEDest = TindIEDest::inContribuinte;

    const QString descricaoIE = QStringLiteral("Inscrição Estadual");
    // The block is skipped for inIsento. From version 3 it runs only for a non-empty IE; before 3
    // it always runs, so version 2 with an empty IE writes an empty E17.
    if (dest.indIEDest != TindIEDest::inIsento && (!dest.IE.isEmpty() || versao < 3)) {
        // soBrancos marks an IE that holds only whitespace. Other models leave E17 out for it,
        // while model 55 writes its SomenteDigitos form.
        const bool soBrancos = !dest.IE.isEmpty() && dest.IE.trimmed().isEmpty();
        if (dest.IE.isEmpty() || dest.IE == u"ISENTO")
            e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("E17"), QStringLiteral("IE"), 0, 14, 1, dest.IE,
                                         descricaoIE));
        else if (ehNFe || !soBrancos)
            e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("E17"), QStringLiteral("IE"), 0, 14, 1,
                                         SomenteDigitos(dest.IE), descricaoIE));
        // The IE is validated against the UF resolved from the recipient's address, not against
        // ender.UF.
        if (Opcoes().ValidarInscricoes && !dest.IE.isEmpty() && dest.IE != u"ISENTO"
            && !EhIEValida(dest.IE, ufEndereco))
            RegistrarAlerta(QStringLiteral("E17"), QStringLiteral("IE"), ConteudoInvalido, descricaoIE);
    }

    const QString descricaoISUF = QStringLiteral("Inscrição na SUFRAMA");
    // ISUF is always offered to EmitirCampo, but it is validated only when ValidarInscricoes is on
    // and the value is non-empty.
    e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("E18"), QStringLiteral("ISUF"), 8, 9, 0, dest.ISUF, descricaoISUF));
    if (Opcoes().ValidarInscricoes && !dest.ISUF.isEmpty() && !ValidarSUFRAMA(dest.ISUF))
        RegistrarAlerta(QStringLiteral("E18"), QStringLiteral("ISUF"), ConteudoInvalido, descricaoISUF);
    e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("E18a"), QStringLiteral("IM"), 1, 15, 0, dest.IM,
                                 QStringLiteral("Inscrição Municipal")));
    e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("E19"), QStringLiteral("email"), 1, 60, 0, dest.Email,
                                 QStringLiteral("Endereço de E-mail")));
    return e;
}

// On return, UF holds the municipality's UF as resolved, which GerarDest uses for the IE check.
TXmlElemento TNFeXmlWriter::GerarEnderDest(QString& UF)
{
    const TEnderDest& ender = FNFe.Dest.EnderDest;
    TXmlElemento e = CriarGrupo(QStringLiteral("enderDest"));
    EmitirLogradouro(*this, e, u'E', 6, ender.xLgr, ender.nro, ender.xCpl, ender.xBairro, 1);
    const TMunicipioResolvido municipio = ResolverMunicipio(ender.cMun, ender.xMun, ender.UF, ender.cPais);
    // UF is set before the fields are emitted, so the caller gets the value even if the element
    // ends up unused.
    UF = municipio.UF;
    EmitirMunicipioEUF(*this, e, municipio, QStringLiteral("E10"), QStringLiteral("E11"), QStringLiteral("E12"), 2);
    e.AdicionarFilho(EmitirCampo(tcInt, QStringLiteral("E13"), QStringLiteral("CEP"), 8, 8, 0, ender.CEP,
                                 QStringLiteral("CEP")));
    EmitirPais(*this, e, QStringLiteral("E14"), ender.cPais);
    e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("E15"), QStringLiteral("xPais"), 2, 60, 0, ender.xPais,
                                 QStringLiteral("Nome do País")));
    e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("E16"), QStringLiteral("fone"), 6, 14, 0,
                                 SomenteDigitos(ender.fone), QStringLiteral("Telefone")));
    return e;
}

// retirada uses group letter F, so its identifiers run from F02 to F15.
TXmlElemento TNFeXmlWriter::GerarRetirada()
{
    return GerarLocal(*this, FNFe.Retirada, QStringLiteral("retirada"), u'F');
}

// entrega uses group letter G, so its identifiers run from G02 to G15.
TXmlElemento TNFeXmlWriter::GerarEntrega()
{
    return GerarLocal(*this, FNFe.Entrega, QStringLiteral("entrega"), u'G');
}

// Returns one autXML group per list entry, or an empty list when there are none.
QList<TXmlElemento> TNFeXmlWriter::GerarAutXML()
{
    const TautXMLCollection& lista = FNFe.autXML;
    QList<TXmlElemento> resultado;
    for (int i = 0; i < lista.Count(); ++i) {
        TXmlElemento e = CriarGrupo(QStringLiteral("autXML"));
        e.AdicionarFilho(EmitirCNPJouCPF(QStringLiteral("G51"), QStringLiteral("G52"), true, 1, lista[i].CNPJCPF));
        resultado.append(e);
    }
    // Every entry is written even past ten. Exceeding ten adds a single alert under G50 rather
    // than truncating the list.
    if (lista.Count() > 10)
        RegistrarAlertaOcorrencias(QStringLiteral("G50"), QStringLiteral("autXML"), 10);
    return resultado;
}

// With any defensivo entries, only defensivo groups are written. Otherwise guiaTransito is written
// if tpGuia is set, and an empty element is returned if tpGuia is tpgNenhum.
TXmlElemento TNFeXmlWriter::GerarAgropecuario()
{
    const Tagropecuario& agro = FNFe.agropecuario;
    TXmlElemento e = CriarGrupo(QStringLiteral("agropecuario"));
    // Pesticides and a transit guide are never written together; the pesticides win.
    if (agro.defensivo.Count() > 0) {
        for (int i = 0; i < agro.defensivo.Count(); ++i) {
            const TdefensivoCollectionItem& item = agro.defensivo[i];
            TXmlElemento defensivo = CriarGrupo(QStringLiteral("defensivo"));
            defensivo.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("ZF03"), QStringLiteral("nReceituario"), 1, 30, 1,
                                                 item.nReceituario));
            defensivo.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("ZF03a"), QStringLiteral("CPFRespTec"), 1, 11, 1,
                                                 item.CPFRespTec));
            e.AdicionarFilho(defensivo);
        }
        // All defensivo groups are already in the element; more than 20 only adds an alert under
        // ZF02.
        if (agro.defensivo.Count() > 20)
            RegistrarAlertaOcorrencias(QStringLiteral("ZF02"), QStringLiteral("defensivo"), 20);
        return e;
    }
    if (agro.guiaTransito.tpGuia == TtpGuia::tpgNenhum)
        return {};
    const TguiaTransito& guia = agro.guiaTransito;
    TXmlElemento guiaTransito = CriarGrupo(QStringLiteral("guiaTransito"));
    // Children follow the order of the calls, so tpGuia (ZF06) comes before UFGuia (ZF05).
    guiaTransito.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("ZF06"), QStringLiteral("tpGuia"), 0, 1, 1,
                                            tpGuiaToStr(guia.tpGuia)));
    guiaTransito.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("ZF05"), QStringLiteral("UFGuia"), 0, 2, 1, guia.UFGuia));
    guiaTransito.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("ZF07"), QStringLiteral("serieGuia"), 1, 9, 0,
                                            guia.serieGuia));
    guiaTransito.AdicionarFilho(EmitirCampo(tcInt, QStringLiteral("ZF08"), QStringLiteral("nGuia"), 1, 9, 1, guia.nGuia));
    e.AdicionarFilho(guiaTransito);
    return e;
}
