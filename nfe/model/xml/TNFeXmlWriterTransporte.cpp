// Transport (carrier, retained ICMS, vehicle, trailers, wagon, ferry, volumes and seals),
// billing (invoice and instalments) and payment groups.

#include "nfe/model/TNFe.h"
#include "nfe/model/util/DigitosDFe.h"
#include "nfe/model/util/ValidacaoCampos.h"
#include "nfe/model/util/ValidadorIE.h"
#include "nfe/model/xml/TNFeXmlWriter.h"
#include "nfe/model/xml/TNFeXmlWriterGrupos.h"

using namespace nfe_xml;
using enum TFisTipoCampo;
using DigitosDFe::SomenteDigitos;

namespace {

// Shared by GerarTransporta and GerarVeiculo, so the field and any alert raised for a bad UF carry
// the same description text.
const QString DescricaoSiglaUF = QStringLiteral("Sigla da UF");

} // namespace

// Builds the transp group. modFrete goes first and is the only field here passed with 1 as the
// sixth argument. The carrier and retained-ICMS builders return a default element when their data
// is blank, and that element is passed to AdicionarFilho like any other child. Trailers, vagao,
// balsa and the volume list follow in that order.
TXmlElemento TNFeXmlWriter::GerarTransp()
{
    const TTransp& transp = FNFe.Transp;
    TXmlElemento e = CriarGrupo(QStringLiteral("transp"));
    e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("X02"), QStringLiteral("modFrete"), 1, 1, 1,
                                 ModalidadeFreteToStr(transp.modFrete), QStringLiteral("Modalidade do Frete")));
    e.AdicionarFilho(GerarTransporta());
    e.AdicionarFilho(GerarRetTransp());
    // The freight mode selects nothing: every transport group that holds data is written.
    const TveicTransp& veiculo = transp.veicTransp;
    // Each field is trimmed before the test, so a placa of only spaces with empty UF and RNTC
    // gives no veicTransp group. One non-blank field is enough to write all three.
    if (!veiculo.placa.trimmed().isEmpty() || !veiculo.UF.trimmed().isEmpty() || !veiculo.RNTC.trimmed().isEmpty())
        e.AdicionarFilho(GerarVeiculo(QStringLiteral("veicTransp"), {u"X19", u"X20", u"X21"}, veiculo.placa,
                                      veiculo.UF, veiculo.RNTC));
    // This only registers an alert. The loop below still writes every trailer, so 7 trailers give
    // 7 reboque groups and one alert.
    if (transp.Reboque.Count() > 5)
        RegistrarAlertaOcorrencias(QStringLiteral("X22"), QStringLiteral("reboque"), 5, QStringLiteral("Reboque"));
    for (int i = 0; i < transp.Reboque.Count(); ++i) {
        const TReboqueCollectionItem& reboque = transp.Reboque[i];
        // The same builder as the vehicle, given the trailer's own field ids X23 to X25 instead of
        // X19 to X21.
        e.AdicionarFilho(GerarVeiculo(QStringLiteral("reboque"), {u"X23", u"X24", u"X25"}, reboque.placa, reboque.UF,
                                      reboque.RNTC));
    }
    // vagao and balsa are handed to EmitirCampo even when empty, with 0 as the sixth argument
    // where modFrete passes 1.
    e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("X25a"), QStringLiteral("vagao"), 1, 20, 0, transp.vagao,
                                 QStringLiteral("Identificação do vagão")));
    e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("X25b"), QStringLiteral("balsa"), 1, 20, 0, transp.balsa,
                                 QStringLiteral("Identificação da balsa")));
    // One vol group per volume. With no volumes the list is empty.
    e.AdicionarFilhos(GerarVol());
    return e;
}

// Returns a default element only when all six fields are blank after trimming. Once any one is
// filled, every field except CNPJCPF and UF is handed to EmitirCampo, empty or not.
TXmlElemento TNFeXmlWriter::GerarTransporta()
{
    const TTransporta& t = FNFe.Transp.Transporta;
    if (t.CNPJCPF.trimmed().isEmpty() && t.xNome.trimmed().isEmpty() && t.IE.trimmed().isEmpty()
        && t.xEnder.trimmed().isEmpty() && t.xMun.trimmed().isEmpty() && t.UF.trimmed().isEmpty())
        return {};
    TXmlElemento e = CriarGrupo(QStringLiteral("transporta"));
    // EmitirCNPJouCPF receives both ids, X04 and X05.
    if (!t.CNPJCPF.trimmed().isEmpty())
        e.AdicionarFilho(EmitirCNPJouCPF(QStringLiteral("X04"), QStringLiteral("X05"), true, 1, t.CNPJCPF));
    e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("X06"), QStringLiteral("xNome"), 1, 60, 0, t.xNome,
                                 QStringLiteral("Razão social ou Nome")));
    const QString descricaoIE = QStringLiteral("Inscrição Estadual");
    // The comparison uses the trimmed text, but the untrimmed t.IE is what gets written in this
    // branch. Every other value is passed through SomenteDigitos.
    if (t.IE.trimmed() == u"ISENTO") {
        e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("X07"), QStringLiteral("IE"), 2, 14, 0, t.IE, descricaoIE));
    } else {
        e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("X07"), QStringLiteral("IE"), 2, 14, 0,
                                     SomenteDigitos(t.IE), descricaoIE));
        // Runs only when the option is on and IE is not empty. It checks the raw t.IE against
        // t.UF, not the string passed through SomenteDigitos, and the alert does not stop the
        // field from being written.
        if (Opcoes().ValidarInscricoes && !t.IE.isEmpty() && !EhIEValida(t.IE, t.UF))
            RegistrarAlerta(QStringLiteral("X07"), QStringLiteral("IE"), ConteudoInvalido, descricaoIE);
    }
    e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("X08"), QStringLiteral("xEnder"), 1, 60, 0, t.xEnder,
                                 QStringLiteral("Endereço Completo")));
    e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("X09"), QStringLiteral("xMun"), 1, 60, 0, t.xMun,
                                 QStringLiteral("Nome do município")));
    // UF is written only when it is non-blank. A sigla that ValidarSiglaUF rejects is still
    // written, with an alert added.
    if (!t.UF.trimmed().isEmpty()) {
        e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("X10"), QStringLiteral("UF"), 1, 2, 0, t.UF,
                                     DescricaoSiglaUF));
        if (!ValidarSiglaUF(t.UF))
            RegistrarAlerta(QStringLiteral("X10"), QStringLiteral("UF"), ConteudoInvalido, DescricaoSiglaUF);
    }
    return e;
}

// The group is left out only when none of the four amounts is positive, CFOP is blank and cMunFG
// is below 1. Any one of them present makes all six fields get written, each passed with 1 as the
// sixth argument.
TXmlElemento TNFeXmlWriter::GerarRetTransp()
{
    const TretTransp& r = FNFe.Transp.retTransp;
    if (!Positivo(r.vServ) && !Positivo(r.vBCRet) && !Positivo(r.pICMSRet) && !Positivo(r.vICMSRet)
        && r.CFOP.trimmed().isEmpty() && r.cMunFG < 1)
        return {};
    TXmlElemento e = CriarGrupo(QStringLiteral("retTransp"));
    e.AdicionarFilho(
        EmitirDecimal(tcDe2, QStringLiteral("X12"), QStringLiteral("vServ"), 1, 15, 1, r.vServ,
                      QStringLiteral("Valor total dos Serviços sob não incidência ou não Tributados pelo ICMS  / "
                                   "Valor do Serviço")));
    e.AdicionarFilho(EmitirDecimal(tcDe2, QStringLiteral("X13"), QStringLiteral("vBCRet"), 1, 15, 1, r.vBCRet,
                                   QStringLiteral("BC da Retenção do ICMS")));
    e.AdicionarFilho(EmitirDecimal(tcDe2, QStringLiteral("X14"), QStringLiteral("pICMSRet"), 1, 5, 1,
                                   r.pICMSRet, QStringLiteral("Alíquota da Retenção")));
    e.AdicionarFilho(EmitirDecimal(tcDe2, QStringLiteral("X15"), QStringLiteral("vICMSRet"), 1, 15, 1,
                                   r.vICMSRet, QStringLiteral("Valor do ICMS Retido")));
    // CFOP is passed through SomenteDigitos and given as tcEsp with both bounds 4.
    e.AdicionarFilho(EmitirCampo(tcEsp, QStringLiteral("X16"), QStringLiteral("CFOP"), 4, 4, 1, SomenteDigitos(r.CFOP),
                                 QStringLiteral("CFOP")));
    const QString descricaoMunicipio = QStringLiteral("Código do Município FG");
    // QString::number adds no padding. For example, a cMunFG of 0 kept only because CFOP is filled
    // is written as "0" and then handed to ValidarCodigoMunicipio.
    e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("X17"), QStringLiteral("cMunFG"), 7, 7, 1,
                                 QString::number(r.cMunFG), descricaoMunicipio));
    if (!ValidarCodigoMunicipio(r.cMunFG))
        RegistrarAlerta(QStringLiteral("X17"), QStringLiteral("cMunFG"), ConteudoInvalido, descricaoMunicipio);
    return e;
}

// Shared by veicTransp and every reboque. nome names the group, and ids gives the field ids for
// placa, UF and RNTC, in that order.
TXmlElemento TNFeXmlWriter::GerarVeiculo(const QString& nome, const std::array<std::u16string_view, 3>& ids,
                                         const QString& placa, const QString& UF, const QString& RNTC)
{
    TXmlElemento e = CriarGrupo(nome);
    const QString idUF = Literal(ids[1]);
    e.AdicionarFilho(EmitirCampo(tcStr, Literal(ids[0]), QStringLiteral("placa"), 6, 7, 1, placa,
                                 QStringLiteral("Placa do Veículo")));
    e.AdicionarFilho(EmitirCampo(tcStr, idUF, QStringLiteral("UF"), 2, 2, 0, UF, DescricaoSiglaUF));
    // Unlike GerarTransporta, the emptiness test here is on the untrimmed UF. An invalid sigla is
    // still written.
    if (!UF.isEmpty() && !ValidarSiglaUF(UF))
        RegistrarAlerta(idUF, QStringLiteral("UF"), ConteudoInvalido, DescricaoSiglaUF);
    e.AdicionarFilho(EmitirCampo(tcStr, Literal(ids[2]), QStringLiteral("RNTC"), 1, 20, 0, RNTC,
                                 QStringLiteral("Registro Nacional de Transportador de Carga (ANTT)")));
    return e;
}

// Each volume gives one vol group with all six fields handed over, empty or not. Each seal is then
// appended after the weights as its own lacres group holding one nLacre. For example, a volume
// with 3 seals ends with 3 lacres children.
QList<TXmlElemento> TNFeXmlWriter::GerarVol()
{
    const TVolCollection& volumes = FNFe.Transp.Vol;
    QList<TXmlElemento> lista;
    for (int i = 0; i < volumes.Count(); ++i) {
        const TVolCollectionItem& vol = volumes[i];
        TXmlElemento e = CriarGrupo(QStringLiteral("vol"));
        e.AdicionarFilho(EmitirCampo(tcInt, QStringLiteral("X27"), QStringLiteral("qVol"), 1, 15, 1, vol.qVol,
                                     QStringLiteral("Quantidade de volumes transportados")));
        e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("X28"), QStringLiteral("esp"), 1, 60, 0, vol.esp,
                                     QStringLiteral("Espécie dos volumes transportados")));
        e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("X29"), QStringLiteral("marca"), 1, 60, 0, vol.marca,
                                     QStringLiteral("Marca dos volumes transportados")));
        e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("X30"), QStringLiteral("nVol"), 1, 60, 0, vol.nVol,
                                     QStringLiteral("Numeração dos volumes transportados")));
        e.AdicionarFilho(EmitirDecimal(tcDe3, QStringLiteral("X31"), QStringLiteral("pesoL"), 1, 15, 0, vol.pesoL,
                                       QStringLiteral("Peso Líquido (em kg)")));
        e.AdicionarFilho(EmitirDecimal(tcDe3, QStringLiteral("X32"), QStringLiteral("pesoB"), 1, 15, 0, vol.pesoB,
                                       QStringLiteral("Peso Bruto (em kg)")));
        for (int l = 0; l < vol.Lacres.Count(); ++l) {
            TXmlElemento lacres = CriarGrupo(QStringLiteral("lacres"));
            lacres.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("X34"), QStringLiteral("nLacre"), 1, 60, 1,
                                              vol.Lacres[l].nLacre, QStringLiteral("Número dos Lacres")));
            e.AdicionarFilho(lacres);
        }
        lista.append(e);
    }
    return lista;
}

// The invoice counts as present when nFat is non-blank or any of its three amounts is positive.
// With no invoice and no instalments, a default element is returned. Otherwise a cobr group is
// built, with fat written only when the invoice is present.
TXmlElemento TNFeXmlWriter::GerarCobr()
{
    const TCobr& cobr = FNFe.Cobr;
    const TFat& fat = cobr.Fat;
    const bool temFatura = !fat.nFat.trimmed().isEmpty() || Positivo(fat.vOrig) || Positivo(fat.vDesc)
                           || Positivo(fat.vLiq);
    if (!temFatura && cobr.Dup.Count() == 0)
        return {};
    const bool versao4 = FNFe.infNFe.Versao >= 4;
    TXmlElemento e = CriarGrupo(QStringLiteral("cobr"));
    if (temFatura) {
        // m is 1 only when the option is on and the version is 4 or above. For example, a version
        // below 4 with the option on still gives 0 for all four fat fields.
        const int m = Opcoes().CamposFatObrigatorios && versao4 ? 1 : 0;
        TXmlElemento f = CriarGrupo(QStringLiteral("fat"));
        f.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("Y03"), QStringLiteral("nFat"), 1, 60, m, fat.nFat,
                                     QStringLiteral("Número da fatura")));
        f.AdicionarFilho(EmitirDecimal(tcDe2, QStringLiteral("Y04"), QStringLiteral("vOrig"), 1, 15, m, fat.vOrig,
                                       QStringLiteral("Valor Original da Fatura")));
        f.AdicionarFilho(EmitirDecimal(tcDe2, QStringLiteral("Y05"), QStringLiteral("vDesc"), 1, 15, m, fat.vDesc,
                                       QStringLiteral("Valor do desconto")));
        f.AdicionarFilho(EmitirDecimal(tcDe2, QStringLiteral("Y06"), QStringLiteral("vLiq"), 1, 15, m, fat.vLiq,
                                       QStringLiteral("Valor Líquido da Fatura")));
        e.AdicionarFilho(f);
    }
    // From version 4 on, nDup and dVenc get 1. vDup gets 1 in every version.
    const int v = versao4 ? 1 : 0;
    for (int i = 0; i < cobr.Dup.Count(); ++i) {
        const TDupCollectionItem& dup = cobr.Dup[i];
        TXmlElemento d = CriarGrupo(QStringLiteral("dup"));
        d.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("Y08"), QStringLiteral("nDup"), 1, 60, v, dup.nDup,
                                     QStringLiteral("Número da duplicata")));
        d.AdicionarFilho(EmitirCampo(tcDat, QStringLiteral("Y09"), QStringLiteral("dVenc"), 10, 10, v, Valor(dup.dVenc),
                                     QStringLiteral("Data de vencimento")));
        d.AdicionarFilho(EmitirDecimal(tcDe2, QStringLiteral("Y10"), QStringLiteral("vDup"), 1, 15, 1, dup.vDup,
                                       QStringLiteral("Valor da duplicata")));
        e.AdicionarFilho(d);
    }
    // This only registers an alert after all instalments are already written; none are dropped.
    if (cobr.Dup.Count() > 120)
        RegistrarAlertaOcorrencias(QStringLiteral("Y07"), QStringLiteral("dup"), 120, NumeroDoItem);
    return e;
}

// From version 4 on, this builds a single pag group holding one detPag per payment followed by
// vTroco, so even an empty collection yields one pag carrying vTroco. Below version 4, it builds
// one pag per payment, with no indPag and no vTroco, and an empty collection gives an empty list.
QList<TXmlElemento> TNFeXmlWriter::GerarPag()
{
    const TpagCollection& pagamentos = FNFe.pag;
    QList<TXmlElemento> lista;
    if (FNFe.infNFe.Versao >= 4) {
        TXmlElemento pag = CriarGrupo(QStringLiteral("pag"));
        for (int i = 0; i < pagamentos.Count(); ++i) {
            TXmlElemento detPag = CriarGrupo(QStringLiteral("detPag"));
            detPag.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("YA01b"), QStringLiteral("indPag"), 1, 1, 0,
                                              IndPagToStr(pagamentos[i].indPag),
                                              QStringLiteral("Indicador da forma de pagamento")));
            EmitirCamposPagamento(detPag, pagamentos[i]);
            pag.AdicionarFilho(detPag);
        }
        pag.AdicionarFilho(EmitirDecimal(tcDe2, QStringLiteral("YA09"), QStringLiteral("vTroco"), 1, 15, 0,
                                         pagamentos.vTroco, QStringLiteral("Valor do Pagamento")));
        lista.append(pag);
    } else {
        for (int i = 0; i < pagamentos.Count(); ++i) {
            TXmlElemento pag = CriarGrupo(QStringLiteral("pag"));
            EmitirCamposPagamento(pag, pagamentos[i]);
            lista.append(pag);
        }
    }
    // This only registers an alert; every payment has already been written. The fourth argument is
    // empty here.
    if (pagamentos.Count() > 100)
        RegistrarAlertaOcorrencias(QStringLiteral("YA01"), QStringLiteral("pag"), 100, {});
    return lista;
}

// Writes the fields common to both layouts into the given group, which is detPag from version 4
// and pag before it.
void TNFeXmlWriter::EmitirCamposPagamento(TXmlElemento& grupo, const TpagCollectionItem& p)
{
    grupo.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("YA02"), QStringLiteral("tPag"), 2, 2, 1,
                                     FormaPagamentoToStr(p.tPag), QStringLiteral("Forma de Pagamento")));
    grupo.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("YA02a"), QStringLiteral("xPag"), 2, 60, 0, p.xPag,
                                     QStringLiteral("Descrição da forma de Pagamento")));
    grupo.AdicionarFilho(EmitirDecimal(tcDe2, QStringLiteral("YA03"), QStringLiteral("vPag"), 1, 15, 1, p.vPag,
                                       QStringLiteral("Valor do Pagamento")));
    grupo.AdicionarFilho(EmitirCampo(tcDat, QStringLiteral("YA03a"), QStringLiteral("dPag"), 10, 10, 0, Valor(p.dPag),
                                     QStringLiteral("Data de pagamento do Documento de Arrecadação")));
    // CNPJPag and UFPag travel together: if either one is filled, both are written and both are
    // passed with 1.
    if (!p.CNPJPag.isEmpty() || !p.UFPag.isEmpty()) {
        grupo.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("YA03c"), QStringLiteral("CNPJPag"), 14, 14, 1,
                                         p.CNPJPag, QStringLiteral("CNPJ Transacional do Pagamento")));
        grupo.AdicionarFilho(EmitirCampo(
            tcStr, QStringLiteral("YA03d"), QStringLiteral("UFPag"), 2, 2, 1, p.UFPag,
            QStringLiteral("UF do CNPJ do estabelecimento onde o pagamento foi processado/transacionado/recebido")));
    }
    // The card group is written only for an integration type other than tiNaoInformado. Once it
    // is, all six card fields are handed over, empty or not.
    if (p.tpIntegra == TtpIntegra::tiNaoInformado)
        return;
    TXmlElemento card = CriarGrupo(QStringLiteral("card"));
    card.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("YA04a"), QStringLiteral("tpIntegra"), 1, 1, 1,
                                    tpIntegraToStr(p.tpIntegra), QStringLiteral("Tipo de Integração para pagamento")));
    card.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("YA05"), QStringLiteral("CNPJ"), 14, 14, 0, p.CNPJ,
                                    QStringLiteral("CNPJ(MF)")));
    card.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("YA06"), QStringLiteral("tBand"), 2, 2, 0,
                                    BandeiraCartaoToStr(p.tBand), QStringLiteral("Bandeira da Operadora de Cartão")));
    card.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("YA07"), QStringLiteral("cAut"), 1, 128, 0, p.cAut,
                                    QStringLiteral("Número da Autorização")));
    card.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("YA07a"), QStringLiteral("CNPJReceb"), 14, 14, 0,
                                    p.CNPJReceb, QStringLiteral("CNPJ do beneficiário do pagamento")));
    card.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("YA07b"), QStringLiteral("idTermPag"), 0, 40, 0,
                                    p.idTermPag, QStringLiteral("Identificador do terminal de pagamento")));
    grupo.AdicionarFilho(card);
}
