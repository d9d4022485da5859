// The detEvento group of each NF-e event type, field by field in the layout's order.

#include "nfe/transmission/evento/TEventoNFe.h"

#include "nfe/model/codes/ConversaoCST.h"
#include "nfe/model/codes/ConversaoNFeIde.h"
#include "nfe/model/codes/ConversaoNFePagTransp.h"
#include "nfe/model/util/ChaveAcesso.h"
#include "nfe/model/util/DigitosDFe.h"
#include "nfe/model/util/FusoHorario.h"
#include "nfe/model/util/ValidadorDocumentos.h"

namespace {

using enum TFisTipoCampo;
using E = TFisTipoEvento;

// Alert text recorded when a CNPJ or CPF fails its check digits; the field itself is still
// written.
const QString ConteudoInvalido = QStringLiteral("Conteúdo inválido");
// Default ceiling for repeated item groups, used by LimiteItens when no limit is given;
// prorrogation items and every tax-reform item list use it.
constexpr int MaximoItens = 990;

// Fixed text written as xCondUso of the ator interessado event, and only when tpAutorizacao is
// taPermite; it carries accents, which is one reason GerarDetEvento turns accent stripping off for
// that type.
const QString XCONDUSO_ATOR_INTERESSADO = QStringLiteral(
    "O emitente ou destinatário da NF-e, declara que permite o transportador declarado no campo CNPJ/CPF deste "
    "evento a autorizar os transportadores subcontratados ou redespachados a terem acesso ao download da NF-e");

template <class T>
QVariant valor(const T& v)
{
    // Wraps a model value (decimal, date) in a QVariant so EmitirCampo can format it according to
    // the field's tcDe2, tcDat or other type.
    return QVariant::fromValue(v);
}

// The date-time with the offset of a state at that moment; empty for no date when `vazioSemData`.
QString dataHoraComFuso(TDateTime dataHora, const QString& uf, bool vazioSemData = false)
{
    // The empty result is used only for dhHashTentativaEntrega, an optional field; without the
    // flag a null date is still formatted and given an offset.
    if (vazioSemData && dataHora.isNull())
        return QString();
    // The offset is looked up for the state at that very moment, so two dates of the same state
    // can get different offsets when the state's offset rules change between them.
    return DataHoraParaTextoXml(dataHora) + FusoHorarioDaUF(uf, dataHora);
}

bool ehReformaTributaria(E tipo)
{
    // True for every type whose enumerator comes after teCancGenerico, so the test depends on the
    // enumeration's order; teCancGenerico itself is excluded and handled by its own case in
    // GerarDetEvento.
    return tipo >= E::teCancGenerico && tipo != E::teCancGenerico;
}

// Appends fields and groups to one element through the writer's field routine.
class TGrupo
{
public:
    // Keeps a reference to the writer, which must outlive the group; fields and alerts go through
    // it, so its options and alert list are the ones the batch uses.
    TGrupo(TFisXmlWriter& w, TXmlElemento e) : W(w), Elemento(e) {}

    // id is the layout's field number used in alerts, tag is the element name, min and max bound
    // the text size, and ocorrencias 0 marks an optional field and 1 a required one, as the calls
    // in this file use them.
    void Campo(TFisTipoCampo tipo, const char16_t* id, const char16_t* tag, int min, int max, int ocorrencias,
               const QVariant& v, const QString& descricao = {})
    {
        Elemento.AdicionarFilho(W.EmitirCampo(tipo, QString::fromUtf16(id), QString::fromUtf16(tag), min, max,
                                              ocorrencias, v, descricao));
    }
    // A child group, appended now, with an nItem attribute when one is given.
    TGrupo Filho(const QString& nome, int nItem = -1)
    {
        // The child is appended before any of its fields are added, so it keeps its place in
        // layout order even when its own fields are added later.
        TXmlElemento filho = W.CriarGrupo(nome);
        if (nItem >= 0)
            filho.DefinirAtributo(QStringLiteral("nItem"), QString::number(nItem));
        Elemento.AdicionarFilho(filho);
        return TGrupo(W, filho);
    }
    void Alerta(const char16_t* id, const char16_t* tag, const QString& mensagem, const QString& descricao = {})
    {
        W.RegistrarAlerta(QString::fromUtf16(id), QString::fromUtf16(tag), mensagem, descricao);
    }
    // Only records an alert; every item is still written. For example, 991 gConsumo items raise
    // one alert for the limit 990, and all 991 groups stay in the request.
    void LimiteItens(int quantidade, const QString& tag, int limite = MaximoItens)
    {
        if (quantidade > limite)
            W.RegistrarAlertaOcorrencias(QStringLiteral("#1"), tag, limite);
    }

    TFisXmlWriter& W;
    TXmlElemento Elemento;
};

// cOrgaoAutor, tpAutor ("1" when fixed) and verAplic, with the ids of the group's numbering.
void Cabecalho(TGrupo& g, const TDetEvento& d, bool prefixoP, bool autorFixo = false)
{
    // The P or HP prefix follows the numbering of the event type's group; numeracaoP chooses the
    // same prefix for descEvento.
    g.Campo(tcInt, prefixoP ? u"P20" : u"HP20", u"cOrgaoAutor", 1, 2, 1, d.cOrgaoAutor);
    // With autorFixo, tpAutor is always written as "1" whatever the model holds; EPEC,
    // cancelamento por substituição and comprovante de entrega use this.
    g.Campo(tcStr, prefixoP ? u"P21" : u"HP21", u"tpAutor", 1, 1, 1,
            autorFixo ? QStringLiteral("1") : TipoAutorToStr(d.tpAutor));
    g.Campo(tcStr, prefixoP ? u"P22" : u"HP22", u"verAplic", 1, 20, 1, d.verAplic);
}

// The tax-reform headers with mixed numbering: cOrgaoAutor HP20, tpAutor HP21, verAplic P22.
void CabecalhoMisto(TGrupo& g, const TDetEvento& d)
{
    // Unlike Cabecalho, the ids mix both numberings, so verAplic is reported as P22 while the two
    // fields before it are HP.
    g.Campo(tcInt, u"HP20", u"cOrgaoAutor", 1, 2, 1, d.cOrgaoAutor);
    g.Campo(tcStr, u"HP21", u"tpAutor", 1, 1, 1, TipoAutorToStr(d.tpAutor));
    g.Campo(tcStr, u"P22", u"verAplic", 1, 20, 1, d.verAplic);
}

// CNPJ, CPF or foreign id of the EPEC recipient.
void DocumentoDestinatario(TGrupo& g, const TDestinatario& dest)
{
    // A foreign recipient is chosen by either an idEstrangeiro or UF "EX"; then no CNPJ or CPF is
    // written, even if CNPJCPF is filled.
    if (!dest.idEstrangeiro.isEmpty() || dest.UF == u"EX") {
        g.Campo(tcStr, u"HP30", u"idEstrangeiro", 5, 20, 1, dest.idEstrangeiro);
        return;
    }
    // Formatting is stripped first, so "12.345.678/0001-90" becomes 14 digits and goes to CNPJ.
    const QString documento = DigitosDFe::SomenteDigitos(dest.CNPJCPF);
    if (documento.size() == 14) {
        const QString descricao = QStringLiteral("CNPJ(MF)");
        g.Campo(tcStr, u"HP28", u"CNPJ", 14, 14, 1, documento, descricao);
        if (!EhCNPJValido(documento))
            g.Alerta(u"HP28", u"CNPJ", ConteudoInvalido, descricao);
    } else {
        // Every length other than 14 goes here, including 11 digits, an empty document or a wrong
        // length; the CPF check then records the alert for a bad one.
        const QString descricao = QStringLiteral("CPF");
        g.Campo(tcStr, u"HP29", u"CPF", 11, 11, 1, documento, descricao);
        if (!EhCPFValido(documento))
            g.Alerta(u"HP29", u"CPF", ConteudoInvalido, descricao);
    }
}

// vST is written only in the NF-e (model 55) layout, inside dest; the other model writes vNF and
// vICMS without vST.
void ValoresEPEC(TGrupo& g, const TDetEvento& d, bool comST)
{
    g.Campo(tcDe2, u"HP32", u"vNF", 1, 15, 1, valor(d.vNF), QStringLiteral("Valor Total do DF-e"));
    g.Campo(tcDe2, u"HP33", u"vICMS", 1, 15, 1, valor(d.vICMS), QStringLiteral("Valor do ICMS"));
    if (comST)
        g.Campo(tcDe2, u"HP34", u"vST", 1, 15, 1, valor(d.vST),
                QStringLiteral("Valor TOTAL Icms substituição Tributária"));
}

void EPEC(TGrupo& g, const TInfEvento& evento)
{
    const TDetEvento& d = evento.detEvento;
    Cabecalho(g, d, false, true);
    // The offset comes from the state of the authoring body's code, not from the recipient's UF.
    g.Campo(tcStr, u"HP23", u"dhEmi", 1, 50, 1, dataHoraComFuso(d.dhEmi, CodigoUFParaSigla(d.cOrgaoAutor)));
    g.Campo(tcStr, u"HP24", u"tpNF", 1, 1, 1, tpNFToStr(d.tpNF));
    g.Campo(tcStr, u"HP25", u"IE", 2, 14, 1, d.IE);

    // Characters 21 and 22 of the 44-digit access key hold the document model, for example "55"
    // for NF-e; non-digits are removed first so a formatted key gives the same model.
    const QString modelo = DigitosDFe::SomenteDigitos(evento.chNFe).mid(20, 2);
    const TDestinatario& dest = d.dest;
    // For model 55 the dest group is always written, required fields included, and the values go
    // inside it.
    if (modelo == u"55") {
        TGrupo g2 = g.Filho(QStringLiteral("dest"));
        g2.Campo(tcStr, u"HP27", u"UF", 2, 2, 1, dest.UF);
        DocumentoDestinatario(g2, dest);
        g2.Campo(tcStr, u"HP31", u"IE", 2, 14, 0, dest.IE);
        ValoresEPEC(g2, d, true);
        return;
    }
    // For any other model dest is written only when UF and a CNPJ/CPF or foreign id are present;
    // otherwise it is left out and the values are written directly under detEvento.
    if (!dest.UF.isEmpty() && (!dest.CNPJCPF.isEmpty() || !dest.idEstrangeiro.isEmpty())) {
        TGrupo g2 = g.Filho(QStringLiteral("dest"));
        g2.Campo(tcStr, u"HP27", u"UF", 2, 2, 1, dest.UF);
        DocumentoDestinatario(g2, dest);
    }
    ValoresEPEC(g, d, false);
}

void AtorInteressado(TGrupo& g, const TDetEvento& d)
{
    Cabecalho(g, d, false);
    // Each entry becomes its own autXML group in list order; all are written even though
    // LimiteItens below accepts only one.
    for (int i = 0; i < d.autXML.Count(); ++i) {
        TGrupo aut = g.Filho(QStringLiteral("autXML"));
        const QString digitos = DigitosDFe::SomenteDigitos(d.autXML[i].CNPJCPF);
        // Up to 11 digits is taken as a CPF; an empty entry or anything longer is a CNPJ. For
        // example "123" becomes CPF "00000000123", and 12 digits become a CNPJ padded with two
        // leading zeros.
        if (digitos.isEmpty() || digitos.size() > 11) {
            const QString cnpj = digitos.rightJustified(14, u'0');
            aut.Campo(tcStr, u"HP24", u"CNPJ", 14, 14, 1, cnpj);
            if (!EhCNPJValido(cnpj))
                aut.Alerta(u"HP24", u"CNPJ", ConteudoInvalido);
        } else {
            const QString cpf = digitos.rightJustified(11, u'0');
            aut.Campo(tcStr, u"HP25", u"CPF", 11, 11, 1, cpf);
            if (!EhCPFValido(cpf))
                aut.Alerta(u"HP25", u"CPF", ConteudoInvalido);
        }
    }
    // The limit here is 1, so a second autXML entry already raises the occurrences alert.
    g.LimiteItens(d.autXML.Count(), QStringLiteral("autXML"), 1);
    g.Campo(tcStr, u"HP27", u"tpAutorizacao", 1, 1, 0, AutorizacaoToStr(d.tpAutorizacao));
    // xCondUso follows tpAutorizacao only when download by subcontracted carriers is permitted;
    // any other value writes tpAutorizacao alone.
    if (d.tpAutorizacao == TAutorizacao::taPermite)
        g.Campo(tcStr, u"HP28", u"xCondUso", 1, 255, 1, XCONDUSO_ATOR_INTERESSADO);
}

void InsucessoEntrega(TGrupo& g, const TDetEvento& d)
{
    // This type has no tpAutor field, so Cabecalho is not used; its P numbering also differs
    // (verAplic P21).
    g.Campo(tcInt, u"P20", u"cOrgaoAutor", 1, 2, 1, d.cOrgaoAutor);
    g.Campo(tcStr, u"P21", u"verAplic", 1, 20, 1, d.verAplic);
    // Both dates use the offset of the model's UF field, unlike EPEC and comprovante de entrega,
    // which derive the state from cOrgaoAutor.
    g.Campo(tcStr, u"P30", u"dhTentativaEntrega", 1, 50, 1, dataHoraComFuso(d.dhTentativaEntrega, d.UF));
    g.Campo(tcInt, u"P31", u"nTentativa", 3, 3, 0, d.nTentativa);
    g.Campo(tcStr, u"P32", u"tpMotivo", 1, 1, 1, tpMotivoToStr(d.tpMotivo));
    // The free-text justification is written only for the "outro" reason; other reasons never emit
    // xJustMotivo even when it is filled.
    if (d.tpMotivo == TtpMotivo::tmOutro)
        g.Campo(tcStr, u"P33", u"xJustMotivo", 25, 250, 0, d.xJustMotivo);
    g.Campo(tcDe6, u"P34", u"latGPS", 1, 10, 0, d.latGPS);
    g.Campo(tcDe6, u"P35", u"longGPS", 1, 11, 0, d.longGPS);
    g.Campo(tcStr, u"P36", u"hashTentativaEntrega", 20, 20, 1, d.hashTentativaEntrega);
    g.Campo(tcStr, u"P37", u"dhHashTentativaEntrega", 25, 25, 0,
            dataHoraComFuso(d.dhHashTentativaEntrega, d.UF, true));
}

void Pagamentos(TGrupo& g, const TDetEvento& d)
{
    // One detPag group per payment in list order; all are written even past the 100 that
    // LimiteItens below allows.
    for (int i = 0; i < d.detPag.Count(); ++i) {
        const TdetPagCollectionItem& p = d.detPag[i];
        TGrupo pag = g.Filho(QStringLiteral("detPag"));
        pag.Campo(tcStr, u"P22", u"indPag", 1, 1, 0, IndPagToStr(p.indPag),
                  QStringLiteral("Indicador da forma de pagamento"));
        pag.Campo(tcStr, u"P23", u"tPag", 2, 2, 1, FormaPagamentoToStr(p.tPag), QStringLiteral("Forma de Pagamento"));
        pag.Campo(tcStr, u"P24", u"xPag", 2, 60, 0, p.xPag, QStringLiteral("Descrição da forma de Pagamento"));
        pag.Campo(tcDe2, u"P25", u"vPag", 1, 15, 1, valor(p.vPag), QStringLiteral("Valor do Pagamento"));
        pag.Campo(tcDat, u"P26", u"dPag", 10, 10, 1, valor(p.dPag),
                  QStringLiteral("Data de pagamento do Documento de Arrecadação"));
        // The card/transaction block is written as a whole once either CNPJPag or UFPag is filled,
        // so filling only one of them still emits both as required fields.
        if (!p.CNPJPag.isEmpty() || !p.UFPag.isEmpty()) {
            pag.Campo(tcStr, u"P28", u"CNPJPag", 14, 14, 1, p.CNPJPag, QStringLiteral("CNPJ Transacional do Pagamento"));
            pag.Campo(tcStr, u"P29", u"UFPag", 2, 2, 1, p.UFPag,
                      QStringLiteral("UF do CNPJ do estabelecimento onde o pagamento foi "
                                     "processado/transacionado/recebido"));
            pag.Campo(tcStr, u"P30", u"CNPJIF", 14, 14, 0, p.CNPJIF,
                      QStringLiteral("CNPJ da instituição financeira, de pagamento, adquirente ou subadquirente."));
            pag.Campo(tcStr, u"P31", u"tBand", 2, 2, 0, BandeiraCartaoToStr(p.tBand),
                      QStringLiteral("Bandeira da Operadora de Cartão"));
            pag.Campo(tcStr, u"P32", u"cAut", 1, 128, 0, p.cAut, QStringLiteral("Número da Autorização"));
        }
        // The recipient block reuses the ids P28 and P29, so an alert on either block shows the
        // same field number.
        if (!p.CNPJReceb.isEmpty() || !p.UFReceb.isEmpty()) {
            pag.Campo(tcStr, u"P28", u"CNPJReceb", 14, 14, 1, p.CNPJReceb,
                      QStringLiteral("CNPJ do beneficiário do pagamento"));
            pag.Campo(tcStr, u"P29", u"UFReceb", 2, 2, 1, p.UFReceb,
                      QStringLiteral("UF do CNPJ do estabelecimento beneficiário do pagamento."));
        }
    }
    // The element name as the alert has always spelt it.
    g.LimiteItens(d.detPag.Count(), QStringLiteral("dePag"), 100);
}

// vIBS and vCBS of a tax-reform item, with the group's ids.
void ValoresIBSCBS(TGrupo& item, double vIBS, double vCBS, const char16_t* idIBS, const char16_t* idCBS)
{
    // Both values are required; the ids differ between layouts (P25/P26, P24/P25, HP25/HP26), so
    // each caller passes its own.
    item.Campo(tcDe2, idIBS, u"vIBS", 1, 15, 1, vIBS);
    item.Campo(tcDe2, idCBS, u"vCBS", 1, 15, 1, vCBS);
}

// A stock-control group of one quantity and its unit.
void ControleEstoque(TGrupo& item, const char16_t* idQ, const char16_t* tagQ, int maxQ, double q,
                     const char16_t* idU, const char16_t* tagU, const QString& u)
{
    // Appended under the item after vIBS and vCBS, matching the order the callers write them.
    TGrupo estoque = item.Filho(QStringLiteral("gControleEstoque"));
    // maxQ is 15 for most types and 14 for the not-supplied quantity.
    estoque.Campo(tcDe4, idQ, tagQ, 1, maxQ, 1, q);
    estoque.Campo(tcStr, idU, tagU, 1, 6, 1, u);
}

void CreditoPresumido(TGrupo& item, const QString& nome, const TgCredPresIBSCBS& c)
{
    // A credit whose code is cpNenhum writes no gIBS or gCBS group at all, so an item may hold
    // only vBC.
    if (c.cCredPres == TcCredPres::cpNenhum)
        return;
    TGrupo g = item.Filho(nome);
    g.Campo(tcStr, u"HP27", u"cCredPres", 2, 2, 1, cCredPresToStr(c.cCredPres),
            QStringLiteral("Código de Classificação do Crédito Presumido"));
    g.Campo(tcDe2, u"HP28", u"pCredPres", 1, 7, 1, c.pCredPres);
    g.Campo(tcDe2, u"HP29", u"vCredPres", 1, 15, 1, c.vCredPres);
}

// Types that reach here without a case (the default) write only descEvento.
void ReformaTributaria(TGrupo& g, const TDetEvento& d, E tipo)
{
    switch (tipo) {
    case E::tePagIntegLibCredPresAdq:
        CabecalhoMisto(g, d);
        // Always "1" regardless of the model.
        g.Campo(tcStr, u"P23", u"indQuitacao", 1, 1, 1, QStringLiteral("1"));
        break;
    case E::teImporALCZFM:
        Cabecalho(g, d, true);
        for (int i = 0; i < d.gConsumoZFM.Count(); ++i) {
            const auto& it = d.gConsumoZFM[i];
            // nItem comes from each item, not from its position, so the written numbers follow the
            // model even if the list is out of order or repeats a number.
            TGrupo item = g.Filho(QStringLiteral("gConsumo"), it.nItem);
            ValoresIBSCBS(item, it.vIBS, it.vCBS, u"P25", u"P26");
            ControleEstoque(item, u"P28", u"qtde", 15, it.gControleEstoque.qtde, u"P29", u"unidade",
                            it.gControleEstoque.unidade);
        }
        g.LimiteItens(d.gConsumoZFM.Count(), QStringLiteral("gConsumo"));
        break;
    case E::tePerecPerdaRouboFurtoTranspContratFornec:
        Cabecalho(g, d, true);
        for (int i = 0; i < d.gPerecimentoForn.Count(); ++i) {
            const auto& it = d.gPerecimentoForn[i];
            TGrupo item = g.Filho(QStringLiteral("gPerecimento"), it.nItem);
            ValoresIBSCBS(item, it.vIBS, it.vCBS, u"P25", u"P26");
            // This type's stock group carries its own vIBS and vCBS after quantity and unit, so
            // ControleEstoque, which writes only the pair, is not used.
            TGrupo estoque = item.Filho(QStringLiteral("gControleEstoque"));
            estoque.Campo(tcDe4, u"P28", u"qPerecimento", 1, 15, 1, it.gControleEstoque.qPerecimento);
            estoque.Campo(tcStr, u"P29", u"uPerecimento", 1, 6, 1, it.gControleEstoque.uPerecimento);
            estoque.Campo(tcDe2, u"P31", u"vIBS", 1, 15, 1, it.gControleEstoque.vIBS);
            estoque.Campo(tcDe2, u"P32", u"vCBS", 1, 15, 1, it.gControleEstoque.vCBS);
        }
        g.LimiteItens(d.gPerecimentoForn.Count(), QStringLiteral("gPerecimento"));
        break;
    case E::teFornecNaoRealizPagAntec:
        Cabecalho(g, d, true);
        for (int i = 0; i < d.gItemNaoFornecido.Count(); ++i) {
            const auto& it = d.gItemNaoFornecido[i];
            TGrupo item = g.Filho(QStringLiteral("gItemNaoFornecido"), it.nItem);
            // This layout numbers the item's values P24 and P25, one lower than the other
            // P-numbered item groups.
            ValoresIBSCBS(item, it.vIBS, it.vCBS, u"P24", u"P25");
            ControleEstoque(item, u"P28", u"qNaoFornecida", 14, it.gControleEstoque.qNaoFornecida, u"P29",
                            u"uNaoFornecida", it.gControleEstoque.uNaoFornecida);
        }
        g.LimiteItens(d.gItemNaoFornecido.Count(), QStringLiteral("gItemNaoFornecido"));
        break;
    case E::teSolicApropCredPres:
        CabecalhoMisto(g, d);
        for (int i = 0; i < d.gCredPres.Count(); ++i) {
            const auto& it = d.gCredPres[i];
            TGrupo item = g.Filho(QStringLiteral("gCredPres"), it.nItem);
            item.Campo(tcDe2, u"HP22", u"vBC", 1, 15, 1, it.vBC);
            CreditoPresumido(item, QStringLiteral("gIBS"), it.gIBS);
            CreditoPresumido(item, QStringLiteral("gCBS"), it.gCBS);
        }
        g.LimiteItens(d.gCredPres.Count(), QStringLiteral("gCredPres"));
        break;
    case E::teDestItemConsPessoal:
        CabecalhoMisto(g, d);
        for (int i = 0; i < d.gConsumo.Count(); ++i) {
            const auto& it = d.gConsumo[i];
            TGrupo item = g.Filho(QStringLiteral("gConsumo"), it.nItem);
            ValoresIBSCBS(item, it.vIBS, it.vCBS, u"HP25", u"HP26");
            ControleEstoque(item, u"HP28", u"qConsumo", 15, it.gControleEstoque.qConsumo, u"HP29", u"uConsumo",
                            it.gControleEstoque.uConsumo);
            // Each consumed item points back to the referenced document's key and item number;
            // both are required.
            TGrupo ref = item.Filho(QStringLiteral("DFeReferenciado"));
            ref.Campo(tcStr, u"HP31", u"chaveAcesso", 1, 44, 1, it.DFeReferenciado.chaveAcesso);
            ref.Campo(tcInt, u"HP32", u"nItem", 1, 3, 1, it.DFeReferenciado.nItem);
        }
        g.LimiteItens(d.gConsumo.Count(), QStringLiteral("gConsumo"));
        break;
    case E::tePerecPerdaRouboFurtoTranspContratAqu:
        CabecalhoMisto(g, d);
        for (int i = 0; i < d.gPerecimento.Count(); ++i) {
            const auto& it = d.gPerecimento[i];
            TGrupo item = g.Filho(QStringLiteral("gPerecimento"), it.nItem);
            ValoresIBSCBS(item, it.vIBS, it.vCBS, u"HP25", u"HP26");
            ControleEstoque(item, u"HP28", u"qPerecimento", 15, it.gControleEstoque.qPerecimento, u"HP29",
                            u"uPerecimento", it.gControleEstoque.uPerecimento);
        }
        g.LimiteItens(d.gPerecimento.Count(), QStringLiteral("gPerecimento"));
        break;
    case E::teAceiteDebitoApuracaoNotaCredito:
        CabecalhoMisto(g, d);
        // Here indAceitacao is emitted as tcInt, while the two sucessão manifestation types write
        // it as tcStr.
        g.Campo(tcInt, u"P23", u"indAceitacao", 1, 1, 1, IndAceitacaoToStr(d.indAceitacao));
        break;
    case E::teImobilizacaoItem:
        CabecalhoMisto(g, d);
        for (int i = 0; i < d.gImobilizacao.Count(); ++i) {
            const auto& it = d.gImobilizacao[i];
            TGrupo item = g.Filho(QStringLiteral("gImobilizacao"), it.nItem);
            ValoresIBSCBS(item, it.vIBS, it.vCBS, u"HP25", u"HP26");
            ControleEstoque(item, u"HP28", u"qImobilizado", 15, it.gControleEstoque.qImobilizado, u"HP29",
                            u"uImobilizado", it.gControleEstoque.uImobilizado);
        }
        g.LimiteItens(d.gImobilizacao.Count(), QStringLiteral("gImobilizacao"));
        break;
    case E::teSolicApropCredCombustivel:
        CabecalhoMisto(g, d);
        for (int i = 0; i < d.gConsumoComb.Count(); ++i) {
            const auto& it = d.gConsumoComb[i];
            TGrupo item = g.Filho(QStringLiteral("gConsumoComb"), it.nItem);
            ValoresIBSCBS(item, it.vIBS, it.vCBS, u"HP25", u"HP26");
            ControleEstoque(item, u"HP28", u"qComb", 15, it.gControleEstoque.qComb, u"HP29", u"uComb",
                            it.gControleEstoque.uComb);
        }
        g.LimiteItens(d.gConsumoComb.Count(), QStringLiteral("gConsumoComb"));
        break;
    case E::teSolicApropCredBensServicos:
        CabecalhoMisto(g, d);
        for (int i = 0; i < d.gCredito.Count(); ++i) {
            const auto& it = d.gCredito[i];
            TGrupo item = g.Filho(QStringLiteral("gCredito"), it.nItem);
            item.Campo(tcDe2, u"HP25", u"vCredIBS", 1, 15, 1, it.vCredIBS);
            item.Campo(tcDe2, u"HP26", u"vCredCBS", 1, 15, 1, it.vCredCBS);
        }
        g.LimiteItens(d.gCredito.Count(), QStringLiteral("gCredito"));
        break;
    case E::teManifPedTransfCredIBSSucessao:
    case E::teManifPedTransfCredCBSSucessao:
        Cabecalho(g, d, true);
        g.Campo(tcStr, u"P23", u"indAceitacao", 1, 1, 1, IndAceitacaoToStr(d.indAceitacao));
        break;
    case E::teAtualizacaoDataPrevisaoEntrega:
        Cabecalho(g, d, true);
        g.Campo(tcDat, u"P23", u"dPrevEntrega", 10, 10, 1, valor(d.dPrevEntrega));
        break;
    default:
        break;
    }
}

// Types whose group numbers its fields P19 onwards.
bool numeracaoP(E tipo)
{
    // Every type not listed keeps the HP numbering for descEvento, the tax-reform types with mixed
    // headers included.
    switch (tipo) {
    case E::teInsucessoEntregaNFe:
    case E::teCancInsucessoEntregaNFe:
    case E::teConcFinanceira:
    case E::teCancConcFinanceira:
    case E::teImporALCZFM:
    case E::tePerecPerdaRouboFurtoTranspContratFornec:
    case E::teFornecNaoRealizPagAntec:
    case E::teManifPedTransfCredIBSSucessao:
    case E::teManifPedTransfCredCBSSucessao:
    case E::teAtualizacaoDataPrevisaoEntrega:
        return true;
    default:
        return false;
    }
}

// Types not listed and not after teCancGenerico in the enumeration get no detEvento;
// GerarDetEvento then returns an empty element.
bool temDetalhe(E tipo)
{
    switch (tipo) {
    case E::teCCe:
    case E::teCancelamento:
    case E::teCancSubst:
    case E::teManifDestConfirmacao:
    case E::teManifDestCiencia:
    case E::teManifDestDesconhecimento:
    case E::teManifDestOperNaoRealizada:
    case E::teEPECNFe:
    case E::tePedProrrog1:
    case E::tePedProrrog2:
    case E::teCanPedProrrog1:
    case E::teCanPedProrrog2:
    case E::teComprEntregaNFe:
    case E::teCancComprEntregaNFe:
    case E::teAtorInteressadoNFe:
    case E::teInsucessoEntregaNFe:
    case E::teCancInsucessoEntregaNFe:
    case E::teConcFinanceira:
    case E::teCancConcFinanceira:
    case E::teCancGenerico:
        return true;
    default:
        // Any type after teCancGenerico counts, whether or not ReformaTributaria has a case for
        // it.
        return ehReformaTributaria(tipo);
    }
}

} // namespace

TXmlElemento TEventoNFe::GerarDetEvento(const TInfEvento& evento)
{
    const E tipo = evento.tpEvento;
    // Checked before the accent option is touched, so types without a group never change the
    // writer's options.
    if (!temDetalhe(tipo))
        return {};
    // Their texts carry the layout's own accents, which stripping would break.
    if (tipo == E::teAtorInteressadoNFe || tipo == E::teCancConcFinanceira || ehReformaTributaria(tipo))
        Opcoes().RetirarAcentos = false;

    const TDetEvento& d = evento.detEvento;
    TXmlElemento detEvento = CriarGrupo(QStringLiteral("detEvento"));
    // Versao is the batch's layout version, shared by every event in the batch.
    detEvento.DefinirAtributo(QStringLiteral("versao"), Versao);
    TGrupo g(*this, detEvento);
    // descEvento comes from the type's description table; a type without a row gives an empty
    // text.
    g.Campo(tcStr, numeracaoP(tipo) ? u"P19" : u"HP19", u"descEvento", 4, 60, 1, evento.DescEvento());

    switch (tipo) {
    case E::teCCe:
        g.Campo(tcStr, u"HP20", u"xCorrecao", 15, 1000, 1, d.xCorrecao);
        // xCondUso comes from the detail model, not from a constant in this file.
        g.Campo(tcStr, u"HP20a", u"xCondUso", 1, 5000, 1, d.xCondUso());
        break;
    case E::teCancelamento:
        g.Campo(tcStr, u"HP20", u"nProt", 15, 15, 1, d.nProt);
        g.Campo(tcStr, u"HP21", u"xJust", 15, 255, 1, d.xJust);
        break;
    case E::teCancSubst:
        Cabecalho(g, d, false, true);
        g.Campo(tcStr, u"HP23", u"nProt", 15, 15, 1, d.nProt);
        g.Campo(tcStr, u"HP24", u"xJust", 15, 255, 1, d.xJust);
        // The referenced key is written as given and checked afterwards; an invalid key records an
        // alert but does not stop writing.
        g.Campo(tcStr, u"HP25", u"chNFeRef", 44, 44, 1, d.chNFeRef, QStringLiteral("Chave do DFe"));
        if (!ValidarChaveAcesso(d.chNFeRef))
            g.Alerta(u"HP31", u"chNFeRef", QStringLiteral("Chave de NF-e Refenciada inválida"));
        break;
    case E::teManifDestDesconhecimento:
        // For desconhecimento xJust is optional (0), for operação não realizada the same field is
        // required (1).
        g.Campo(tcStr, u"HP20", u"xJust", 15, 255, 0, d.xJust);
        break;
    case E::teManifDestOperNaoRealizada:
        g.Campo(tcStr, u"HP20", u"xJust", 15, 255, 1, d.xJust);
        break;
    case E::teEPECNFe:
        EPEC(g, evento);
        break;
    case E::tePedProrrog1:
    case E::tePedProrrog2:
        g.Campo(tcStr, u"HP20", u"nProt", 15, 15, 1, d.nProt);
        for (int i = 0; i < d.itemPedido.Count(); ++i) {
            // Built directly rather than through TGrupo.Filho because the item attribute here is
            // numItem, not nItem.
            TXmlElemento item = CriarGrupo(QStringLiteral("itemPedido"));
            // numItem comes from the model item, so the written numbers need not follow list
            // order.
            item.DefinirAtributo(QStringLiteral("numItem"), QString::number(d.itemPedido[i].numItem));
            item.AdicionarFilho(EmitirCampo(tcDe2, QStringLiteral("HP22"), QStringLiteral("qtdeItem"), 1, 15, 1,
                                            valor(d.itemPedido[i].qtdeItem)));
            detEvento.AdicionarFilho(item);
        }
        g.LimiteItens(d.itemPedido.Count(), QStringLiteral("itemPedido"));
        break;
    case E::teCanPedProrrog1:
    case E::teCanPedProrrog2:
        g.Campo(tcStr, u"HP20", u"idPedidoCancelado", 54, 54, 1, d.idPedidoCancelado);
        g.Campo(tcStr, u"HP21", u"nProt", 15, 15, 1, d.nProt);
        break;
    case E::teComprEntregaNFe: {
        // Both dhEntrega and dhHashComprovante use the offset of the state given by cOrgaoAutor.
        const QString uf = CodigoUFParaSigla(d.cOrgaoAutor);
        const QString descricao = QStringLiteral("Data de emissão");
        Cabecalho(g, d, false, true);
        g.Campo(tcStr, u"HP23", u"dhEntrega", 25, 25, 1, dataHoraComFuso(d.dhEntrega, uf), descricao);
        g.Campo(tcStr, u"HP24", u"nDoc", 2, 20, 1, d.nDoc);
        g.Campo(tcStr, u"HP25", u"xNome", 2, 60, 1, d.xNome);
        g.Campo(tcDe6, u"HP26", u"latGPS", 1, 10, 0, d.latGPS);
        g.Campo(tcDe6, u"HP27", u"longGPS", 1, 11, 0, d.longGPS);
        g.Campo(tcStr, u"HP28", u"hashComprovante", 28, 28, 1, d.hashComprovante);
        g.Campo(tcStr, u"HP29", u"dhHashComprovante", 25, 25, 1, dataHoraComFuso(d.dhHashComprovante, uf),
                descricao);
        break;
    }
    case E::teCancComprEntregaNFe:
        Cabecalho(g, d, false, true);
        g.Campo(tcStr, u"HP23", u"nProtEvento", 15, 15, 1, d.nProtEvento);
        break;
    case E::teAtorInteressadoNFe:
        AtorInteressado(g, d);
        break;
    case E::teInsucessoEntregaNFe:
        InsucessoEntrega(g, d);
        break;
    case E::teCancInsucessoEntregaNFe:
        // Same P20/P21 header as insucesso na entrega, but nProtEvento keeps the HP23 id.
        g.Campo(tcInt, u"P20", u"cOrgaoAutor", 1, 2, 1, d.cOrgaoAutor);
        g.Campo(tcStr, u"P21", u"verAplic", 1, 20, 1, d.verAplic);
        g.Campo(tcStr, u"HP23", u"nProtEvento", 15, 15, 1, d.nProtEvento);
        break;
    case E::teConcFinanceira:
        g.Campo(tcStr, u"P20", u"verAplic", 1, 20, 1, d.verAplic);
        Pagamentos(g, d);
        break;
    case E::teCancConcFinanceira:
        g.Campo(tcStr, u"P22", u"verAplic", 1, 20, 1, d.verAplic);
        g.Campo(tcStr, u"P23", u"nProtEvento", 15, 15, 1, d.nProtEvento);
        break;
    // The four fields mix HP and P ids; nProtEvento accepts 15 to 255 characters here, unlike the
    // fixed 15 of the other cancellation types.
    case E::teCancGenerico:
        g.Campo(tcInt, u"HP20", u"cOrgaoAutor", 1, 2, 1, d.cOrgaoAutor);
        g.Campo(tcStr, u"P21", u"verAplic", 1, 20, 1, d.verAplic);
        g.Campo(tcStr, u"HP22", u"tpEventoAut", 6, 6, 1, d.tpEventoAut);
        g.Campo(tcStr, u"HP23", u"nProtEvento", 15, 255, 1, d.nProtEvento);
        break;
    default:
        // Any remaining type that temDetalhe accepted is one after teCancGenerico, so only
        // tax-reform types arrive here.
        ReformaTributaria(g, d, tipo);
        break;
    }
    // The group is returned complete; alerts recorded along the way stay in the writer, and
    // nothing here stops on them.
    return detEvento;
}
