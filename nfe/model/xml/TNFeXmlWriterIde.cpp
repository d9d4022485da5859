// The identification group ide with its referenced documents (NFref) and the government-purchase
// and advance-payment groups that close it.

#include "nfe/model/xml/TNFeXmlWriter.h"

#include "nfe/model/TNFe.h"
#include "nfe/model/codes/ConversaoDFe.h"
#include "nfe/model/codes/ConversaoNFeIde.h"
#include "nfe/model/util/ChaveAcesso.h"
#include "nfe/model/util/DigitosDFe.h"
#include "nfe/model/util/FusoHorario.h"
#include "nfe/model/util/ValidacaoCampos.h"

namespace {

using enum TFisTipoCampo;

// The message shared by the alerts of codes that fail their checks.
const QString ConteudoInvalido = QStringLiteral("Conteúdo inválido");

// cUF and AAMM of a referenced paper or producer invoice, with their checks.
void EmitirUFeAAMM(TNFeXmlWriter& w, TXmlElemento& grupo, const QString& idUF, const QString& idAAMM, int cUF,
                   const QString& AAMM)
{
    // The value is always written. A failed check only registers an alert that names the same id
    // and tag, so the document still carries the invalid code.
    const QString descricaoUF = QStringLiteral("Código IBGE da UF");
    grupo.AdicionarFilho(w.EmitirCampo(tcInt, idUF, QStringLiteral("cUF"), 2, 2, 1, cUF, descricaoUF));
    if (!ValidarCodigoUF(cUF))
        w.RegistrarAlerta(idUF, QStringLiteral("cUF"), ConteudoInvalido, descricaoUF);
    const QString descricaoAAMM = QStringLiteral("Ano e Mês");
    // AAMM is passed as given with a fixed length of 4, and its period check runs separately, like
    // cUF's.
    grupo.AdicionarFilho(w.EmitirCampo(tcEsp, idAAMM, QStringLiteral("AAMM"), 4, 4, 1, AAMM, descricaoAAMM));
    if (!ValidarAAMM(AAMM))
        w.RegistrarAlerta(idAAMM, QStringLiteral("AAMM"), QStringLiteral("Periodo inválido"), descricaoAAMM);
}

} // namespace

// Writes ide's fields in layout order, with branches on the version. Before 3, NFref goes right
// after cMunFG, and from 3 it goes after the contingency fields. The government-purchase and
// advance-payment groups close the element.
TXmlElemento TNFeXmlWriter::GerarIde()
{
    const TIde& ide = FNFe.Ide;
    const double versao = FNFe.infNFe.Versao;
    TXmlElemento e = CriarGrupo(QStringLiteral("ide"));

    const QString descricaoUF = QStringLiteral("Código IBGE da UF");
    e.AdicionarFilho(EmitirCampo(tcInt, QStringLiteral("B02"), QStringLiteral("cUF"), 2, 2, 1, ide.cUF, descricaoUF));
    // An invalid cUF is still written, and the check only adds an alert.
    if (!ValidarCodigoUF(ide.cUF))
        RegistrarAlerta(QStringLiteral("B02"), QStringLiteral("cUF"), ConteudoInvalido, descricaoUF);
    e.AdicionarFilho(EmitirCampo(tcInt, QStringLiteral("B03"), QStringLiteral("cNF"), 8, 8, 1, ide.cNF,
                                 QStringLiteral("Código do Documento Fiscal")));
    e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("B04"), QStringLiteral("natOp"), 1, 60, 1, ide.natOp,
                                 QStringLiteral("Descrição da Natureza da Operação")));
    // indPag exists only before layout 4.
    if (versao < 4)
        e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("B05"), QStringLiteral("indPag"), 1, 1, 1,
                                     IndPagToStr(ide.indPag), QStringLiteral("Indicador da forma de pagamento")));
    e.AdicionarFilho(EmitirCampo(tcInt, QStringLiteral("B06"), QStringLiteral("mod"), 2, 2, 1, ide.modelo,
                                 QStringLiteral("Modelo do Documento Fiscal")));
    e.AdicionarFilho(EmitirCampo(tcInt, QStringLiteral("B07"), QStringLiteral("serie"), 1, 3, 1, ide.serie,
                                 QStringLiteral("Série do Documento Fiscal")));
    e.AdicionarFilho(EmitirCampo(tcInt, QStringLiteral("B08"), QStringLiteral("nNF"), 1, 9, 1, ide.nNF,
                                 QStringLiteral("Numero do Documento Fiscal")));

    const QString descricaoEmissao = QStringLiteral("Data de emissão");
    const QString descricaoSaida = QStringLiteral("Data de saída ou entrada da mercadoria/produto");
    // From layout 3, dates are 25-character date-times with the time zone of cUF. dhSaiEnt is
    // written only for model 55 and only when the date is set.
    if (versao >= 3) {
        e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("B09"), QStringLiteral("dhEmi"), 25, 25, 1,
                                     DataHoraComFuso(ide.dEmi, ide.cUF), descricaoEmissao));
        if (ide.modelo == 55 && !ide.dSaiEnt.isNull())
            e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("B10"), QStringLiteral("dhSaiEnt"), 25, 25, 0,
                                         DataHoraComFuso(ide.dSaiEnt, ide.cUF), descricaoSaida));
    } else {
        // Before layout 3, the date and the hour are separate fields, and hSaiEnt is written only
        // when dSaiEnt's value is above 0.
        e.AdicionarFilho(EmitirCampo(tcDat, QStringLiteral("B09"), QStringLiteral("dEmi"), 10, 10, 1,
                                     QVariant::fromValue(ide.dEmi), descricaoEmissao));
        e.AdicionarFilho(EmitirCampo(tcDat, QStringLiteral("B10"), QStringLiteral("dSaiEnt"), 10, 10, 0,
                                     QVariant::fromValue(ide.dSaiEnt), descricaoSaida));
        if (ide.dSaiEnt.value() > 0)
            e.AdicionarFilho(EmitirCampo(tcHor, QStringLiteral("B10a"), QStringLiteral("hSaiEnt"), 8, 8, 0,
                                         QVariant::fromValue(ide.hSaiEnt),
                                         QStringLiteral("Hora de saída ou entrada da mercadoria/produto")));
    }
    // dPrevEntrega is written at every version, as optional and with id B09.
    e.AdicionarFilho(EmitirCampo(tcDat, QStringLiteral("B09"), QStringLiteral("dPrevEntrega"), 10, 10, 0,
                                 QVariant::fromValue(ide.dPrevEntrega), QStringLiteral("Data de previsão de entrega")));
    e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("B11"), QStringLiteral("tpNF"), 1, 1, 1, tpNFToStr(ide.tpNF),
                                 QStringLiteral("Tipo do Documento Fiscal")));
    // idDest is written from layout 3.
    if (versao >= 3)
        e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("B11a"), QStringLiteral("idDest"), 1, 1, 1,
                                     DestinoOperacaoToStr(ide.idDest), QStringLiteral("Destino da Operação")));

    const QString descricaoMunicipio = QStringLiteral("Código do Município FG");
    e.AdicionarFilho(EmitirCampo(tcInt, QStringLiteral("B12"), QStringLiteral("cMunFG"), 7, 7, 1, ide.cMunFG,
                                 descricaoMunicipio));
    if (!ValidarCodigoMunicipio(ide.cMunFG))
        RegistrarAlerta(QStringLiteral("B12"), QStringLiteral("cMunFG"), ConteudoInvalido, descricaoMunicipio);
    // cMunFGIBS is written and checked only when it is above 0.
    if (ide.cMunFGIBS > 0) {
        const QString descricaoIBS = QStringLiteral("Código do Município de consumo, fato gerador do IBS / CBS");
        e.AdicionarFilho(EmitirCampo(tcInt, QStringLiteral("B12a"), QStringLiteral("cMunFGIBS"), 7, 7, 0,
                                     ide.cMunFGIBS, descricaoIBS));
        if (!ValidarCodigoMunicipio(ide.cMunFGIBS))
            RegistrarAlerta(QStringLiteral("B12a"), QStringLiteral("cMunFGIBS"), ConteudoInvalido, descricaoIBS);
    }
    // Before layout 3, the references sit right after cMunFG.
    if (versao < 3)
        e.AdicionarFilhos(GerarNFref());

    e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("B21"), QStringLiteral("tpImp"), 1, 1, 1,
                                 TipoImpressaoToStr(ide.tpImp),
                                 QStringLiteral("Formato de Impressão do Documento Auxiliar")));
    e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("B22"), QStringLiteral("tpEmis"), 1, 1, 1,
                                 TipoEmissaoToStr(ide.tpEmis), QStringLiteral("Tipo de Emissão")));
    e.AdicionarFilho(EmitirCampo(tcInt, QStringLiteral("B23"), QStringLiteral("cDV"), 1, 1, 1, ide.cDV,
                                 QStringLiteral("Digito Verificador")));
    e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("B24"), QStringLiteral("tpAmb"), 1, 1, 1, TpAmbToStr(ide.tpAmb),
                                 QStringLiteral("Identificação do Ambiente")));
    e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("B25"), QStringLiteral("finNFe"), 1, 1, 1,
                                 FinalidadeNFeToStr(ide.finNFe), QStringLiteral("Finalidade de emissão da NFe")));
    // tpNFDebito and tpNFCredito are written only from layout 4, each for its own finality.
    if (versao >= 4 && ide.finNFe == TnfFinalidadeNFe::fnDebito)
        e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("B25a"), QStringLiteral("tpNFDebito"), 2, 2, 0,
                                     tpNFDebitoToStr(ide.tpNFDebito), QStringLiteral("Tipo de Nota de Débito")));
    if (versao >= 4 && ide.finNFe == TnfFinalidadeNFe::fnCredito)
        e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("B25b"), QStringLiteral("tpNFCredito"), 2, 2, 0,
                                     tpNFCreditoToStr(ide.tpNFCredito), QStringLiteral("Tipo de Nota de Crédito")));
    // indFinal and indPres are mandatory from layout 3.
    if (versao >= 3) {
        e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("B25a"), QStringLiteral("indFinal"), 1, 1, 1,
                                     ConsumidorFinalToStr(ide.indFinal),
                                     QStringLiteral("Indicador de Operação com Consumidor Final")));
        e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("B25b"), QStringLiteral("indPres"), 1, 1, 1,
                                     PresencaCompradorToStr(ide.indPres),
                                     QStringLiteral("Indicador de Presença do Consumidor Final")));
    }
    // indIntermed is optional and written from layout 4.
    if (versao >= 4)
        e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("B25b"), QStringLiteral("indIntermed"), 1, 1, 0,
                                     indIntermedToStr(ide.indIntermed),
                                     QStringLiteral("Indicador de Intermediador/marketplace")));
    e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("B26"), QStringLiteral("procEmi"), 1, 1, 1,
                                 ProcessoEmissaoToStr(ide.procEmi), QStringLiteral("Processo de emissão do DF-e")));
    e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("B27"), QStringLiteral("verProc"), 1, 20, 1, ide.verProc,
                                 QStringLiteral("Versão do processo de emissão")));

    // With only a justification, dhCont is still written, carrying the zero date.
    if (ide.dhCont.value() > 0 || !ide.xJust.isEmpty()) {
        // The contingency time has 25 characters with a time zone from layout 3, and 19 characters
        // without one before that.
        const bool comFuso = versao >= 3;
        const int tamanho = comFuso ? 25 : 19;
        e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("B28"), QStringLiteral("dhCont"), tamanho, tamanho, 1,
                                     comFuso ? DataHoraComFuso(ide.dhCont, ide.cUF) : DataHoraParaTextoXml(ide.dhCont),
                                     QStringLiteral("Data e Hora da entrada em contingência")));
        e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("B29"), QStringLiteral("xJust"), 1, 256, 1, ide.xJust,
                                     QStringLiteral("Justificativa da entrada em contingência")));
    }
    // From layout 3, the references follow the contingency fields.
    if (versao >= 3)
        e.AdicionarFilhos(GerarNFref());
    // Both calls may return a default TXmlElemento: one when the document is not a government
    // purchase, the other when there are no advance payments.
    e.AdicionarFilho(GerarGCompraGov());
    e.AdicionarFilho(GerarGPagAntecipado());
    return e;
}

// Builds one NFref per reference, in list order. refNFe wins over refNFeSig, and only one of them
// is written. Keys are reduced to digits for writing, but are checked as stored. A list longer
// than 999 is still written in full, with one alert registered after the loop.
QList<TXmlElemento> TNFeXmlWriter::GerarNFref()
{
    const TNFrefCollection& lista = FNFe.Ide.NFref;
    QList<TXmlElemento> resultado;
    const QString descricaoNFe = QStringLiteral("Chave de acesso das NF-e referenciadas");
    for (int i = 0; i < lista.Count(); ++i) {
        const TNFrefCollectionItem& ref = lista[i];
        TXmlElemento e = CriarGrupo(QStringLiteral("NFref"));
        if (!ref.refNFe.isEmpty()) {
            e.AdicionarFilho(EmitirCampo(tcEsp, QStringLiteral("B13"), QStringLiteral("refNFe"), 44, 44, 1,
                                         DigitosDFe::SomenteDigitos(ref.refNFe), descricaoNFe));
            if (!ValidarChaveAcesso(ref.refNFe))
                RegistrarAlerta(QStringLiteral("B13"), QStringLiteral("refNFe"), ConteudoInvalido, descricaoNFe);
        } else if (!ref.refNFeSig.isEmpty()) {
            e.AdicionarFilho(EmitirCampo(tcEsp, QStringLiteral("B13"), QStringLiteral("refNFeSig"), 44, 44, 1,
                                         DigitosDFe::SomenteDigitos(ref.refNFeSig), descricaoNFe));
        }
        // The paper-invoice and producer-invoice groups are written only when their nNF is above
        // 0, and the ECF group only when nCOO is not empty. One NFref can carry several of these.
        if (ref.RefNF.nNF > 0)
            e.AdicionarFilho(GerarRefNF(i));
        if (ref.RefNFP.nNF > 0)
            e.AdicionarFilho(GerarRefNFP(i));
        if (!ref.refCTe.isEmpty()) {
            const QString descricaoCTe = QStringLiteral("Chave de acesso do CT-e referenciado");
            e.AdicionarFilho(EmitirCampo(tcEsp, QStringLiteral("B20i"), QStringLiteral("refCTe"), 44, 44, 1,
                                         DigitosDFe::SomenteDigitos(ref.refCTe), descricaoCTe));
            if (!ValidarChaveAcesso(ref.refCTe))
                RegistrarAlerta(QStringLiteral("B20i"), QStringLiteral("refCTe"), ConteudoInvalido, descricaoCTe);
        }
        if (!ref.RefECF.nCOO.isEmpty())
            e.AdicionarFilho(GerarRefECF(i));
        resultado.append(e);
    }
    if (lista.Count() > 999)
        RegistrarAlertaOcorrencias(QStringLiteral("B12a"), QStringLiteral("NFref"), 999,
                                   QStringLiteral("Quantidade de Documento Fiscal"));
    return resultado;
}

// Writes the paper-invoice group of reference indice. The model's check depends on the layout
// version, and a failed check only adds an alert.
TXmlElemento TNFeXmlWriter::GerarRefNF(int indice)
{
    const TRefNF& ref = FNFe.Ide.NFref[indice].RefNF;
    TXmlElemento e = CriarGrupo(QStringLiteral("refNF"));
    EmitirUFeAAMM(*this, e, QStringLiteral("B15"), QStringLiteral("B16"), ref.cUF, ref.AAMM);
    e.AdicionarFilho(EmitirCNPJ(QStringLiteral("B17"), ref.CNPJ, true, 1058));
    const QString descricaoModelo = QStringLiteral("Modelo do Documento Fiscal");
    e.AdicionarFilho(EmitirCampo(tcInt, QStringLiteral("B18"), QStringLiteral("mod"), 2, 2, 1, ref.modelo, descricaoModelo));
    if (!ValidarModeloRefNF(ref.modelo, FNFe.infNFe.Versao))
        RegistrarAlerta(QStringLiteral("B18"), QStringLiteral("mod"), QStringLiteral("Modelo de documento inválido"),
                        descricaoModelo);
    e.AdicionarFilho(EmitirCampo(tcInt, QStringLiteral("B19"), QStringLiteral("serie"), 1, 3, 1, ref.serie,
                                 QStringLiteral("Série do Documento Fiscal")));
    e.AdicionarFilho(EmitirCampo(tcInt, QStringLiteral("B20"), QStringLiteral("nNF"), 1, 9, 1, ref.nNF,
                                 QStringLiteral("Numero do Documento Fiscal")));
    return e;
}

// Writes the producer-invoice group of reference indice. Its cUF and AAMM go through the same
// write-then-check helper as the paper invoice's.
TXmlElemento TNFeXmlWriter::GerarRefNFP(int indice)
{
    const TRefNFP& ref = FNFe.Ide.NFref[indice].RefNFP;
    TXmlElemento e = CriarGrupo(QStringLiteral("refNFP"));
    EmitirUFeAAMM(*this, e, QStringLiteral("B20b"), QStringLiteral("B20c"), ref.cUF, ref.AAMM);
    e.AdicionarFilho(EmitirCNPJouCPF(QStringLiteral("B20d"), QStringLiteral("B20e"), true, 1, ref.CNPJCPF));
    e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("B20f"), QStringLiteral("IE"), 1, 14, 1, ref.IE,
                                 QStringLiteral("Inscrição Estadual")));
    e.AdicionarFilho(EmitirCampo(tcInt, QStringLiteral("B20f"), QStringLiteral("mod"), 2, 2, 1, ref.modelo,
                                 QStringLiteral("Modelo do Documento Fiscal")));
    e.AdicionarFilho(EmitirCampo(tcInt, QStringLiteral("B20g"), QStringLiteral("serie"), 1, 3, 1, ref.serie,
                                 QStringLiteral("Série do Documento Fiscal")));
    e.AdicionarFilho(EmitirCampo(tcInt, QStringLiteral("B20h"), QStringLiteral("nNF"), 1, 9, 1, ref.nNF,
                                 QStringLiteral("Numero do Documento Fiscal")));
    return e;
}

// Writes the ECF group of reference indice. The model is converted to text, and nECF and nCOO are
// written with fixed lengths of 3 and 6.
TXmlElemento TNFeXmlWriter::GerarRefECF(int indice)
{
    const TRefECF& ref = FNFe.Ide.NFref[indice].RefECF;
    TXmlElemento e = CriarGrupo(QStringLiteral("refECF"));
    e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("B20k"), QStringLiteral("mod"), 2, 2, 1,
                                 ECFModRefToStr(ref.modelo), QStringLiteral("Modelo do Documento Fiscal")));
    e.AdicionarFilho(EmitirCampo(tcInt, QStringLiteral("B20l"), QStringLiteral("nECF"), 3, 3, 1, ref.nECF,
                                 QStringLiteral("Número de ordem seqüencial do ECF")));
    e.AdicionarFilho(EmitirCampo(tcInt, QStringLiteral("B20m"), QStringLiteral("nCOO"), 6, 6, 1, ref.nCOO,
                                 QStringLiteral("Número do Contador de Ordem de Operação - COO")));
    return e;
}

// Returns a default element unless EhCompraGovernamental holds. pRedutor is written with four
// decimals and size 1 to 7.
TXmlElemento TNFeXmlWriter::GerarGCompraGov()
{
    if (!EhCompraGovernamental())
        return {};
    const TgCompraGov& compra = FNFe.Ide.gCompraGov;
    TXmlElemento e = CriarGrupo(QStringLiteral("gCompraGov"));
    e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("B32"), QStringLiteral("tpEnteGov"), 1, 1, 1,
                                 tpEnteGovToStr(compra.tpEnteGov), QStringLiteral("Tipo de Ente governamental")));
    e.AdicionarFilho(EmitirCampo(tcDe4, QStringLiteral("B33"), QStringLiteral("pRedutor"), 1, 7, 1, compra.pRedutor,
                                 QStringLiteral("Percentual de redução de aliquota em compra governamental")));
    e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("B34"), QStringLiteral("tpOperGov"), 1, 1, 1,
                                 tpOperGovToStr(compra.tpOperGov),
                                 QStringLiteral("Tipo de Operação com o ente governamental")));
    return e;
}

// The over-limit alert, raised at 100 or more with a limit of 99, is registered before the empty
// test. An empty list returns a default element. Each refNFe is written as stored, with no
// reduction to digits.
TXmlElemento TNFeXmlWriter::GerarGPagAntecipado()
{
    const TgPagAntecipadoCollection& lista = FNFe.Ide.gPagAntecipado;
    const QString descricao = QStringLiteral("Chave de acesso das NF-e referenciadas");
    if (lista.Count() >= 100)
        RegistrarAlertaOcorrencias(QStringLiteral("BB02"), QStringLiteral("refNFe"), 99, descricao);
    if (lista.Count() == 0)
        return {};
    TXmlElemento e = CriarGrupo(QStringLiteral("gPagAntecipado"));
    for (int i = 0; i < lista.Count(); ++i)
        e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("BB02"), QStringLiteral("refNFe"), 44, 44, 1,
                                     lista[i].refNFe, descricao));
    return e;
}
