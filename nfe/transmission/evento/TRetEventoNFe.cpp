/*
 * Turns an event message into TRetEventoNFe. LerXml checks the text, loads it and chooses a path
 * by root name. The event itself goes through lerEvento, which reads the header and then the body
 * through lerDetalhe. The authority's answers go through the lerCabecalho lambda, and the
 * signature is read last. lerDetalhe reads the fields shared by all event types, then switches on
 * tpEvento, which lerEvento has already set, for the tax-reform item groups. Converters and
 * lerEventoDe may throw; LerXml catches std::exception and returns false.
 */
#include "nfe/transmission/evento/TRetEventoNFe.h"

#include <QRegularExpression>

#include "nfe/model/codes/ConversaoCST.h"
#include "nfe/model/codes/ConversaoNFeIde.h"
#include "nfe/model/codes/ConversaoNFePagTransp.h"
#include "nfe/model/codes/ConversaoNFeServicos.h"
#include "nfe/model/xml/LeituraNFe.h"
#include "nfe/model/xml/RenderizacaoCampo.h"
#include "nfe/model/xml/TXmlDocumento.h"

using namespace LeituraNFe;

namespace {

using E = TFisTipoEvento;

// A text with no element at all (empty, or only a declaration, comments or blanks).
bool semElemento(const QString& xml)
{
    // Built once and shared by all calls. It only matches '<' followed by a letter or underscore,
    // so "<?xml ...?>" and "<!-- -->" do not count as an element.
    static const QRegularExpression inicioElemento(QStringLiteral("<[A-Za-z_]"));
    return !xml.contains(inicioElemento);
}

TDateTime dataHora(const TXmlElemento& pai, const char* tag)
{
    return ConteudoDataHora(Texto(pai, tag), TFisTipoCampo::tcDatHor);
}

// A decimal rounded to `casas` places (NBR 5891).
double decimal(const TXmlElemento& pai, const char* tag, int casas)
{
    // The text goes through ConteudoDouble, is parsed as an exact decimal, formatted to `casas`
    // places with '.' and converted back to double. Text that cannot be parsed gives 0, e.g.
    // "12.3456" with 2 places becomes 12.35.
    const std::optional<TNumeroDecimal> numero = LerNumeroDecimal(ConteudoDouble(Texto(pai, tag)));
    return numero ? FormatarNumeroDecimal(*numero, casas, u'.').toDouble() : 0;
}

Currency moeda(const TXmlElemento& pai, const char* tag, int casas)
{
    // Rounded with ABNT rules to `casas` places, like decimal() but kept as Currency.
    return ConteudoCurrency(Texto(pai, tag)).arredondarABNT(casas);
}

// A code whose empty text leaves the field as it is.
template <class T>
void codigoSeInformado(const TXmlElemento& pai, const char* tag, T& destino, T (*conversao)(bool&, const QString&))
{
    const QString texto = Texto(pai, tag);
    // Returning before the conversion keeps the field's default or earlier value for an absent
    // tag; the conversion flag is ignored.
    if (texto.isEmpty())
        return;
    bool ok = false;
    destino = conversao(ok, texto);
}

template <class T>
T codigo(const TXmlElemento& pai, const char* tag, T (*conversao)(bool&, const QString&))
{
    // Unlike codigoSeInformado, this always assigns, even for an empty text.
    bool ok = false;
    return conversao(ok, Texto(pai, tag));
}

TcCredPres creditoPresumido(const QString& texto)
{
    // An unrecognised credit code becomes cpNenhum instead of failing the whole read.
    try {
        return StrTocCredPres(texto);
    } catch (const EFisException&) {
        return TcCredPres::cpNenhum;
    }
}

void lerEvento(const TXmlElemento& infEvento, TInfEvento& evento);

// The item's number in the NF-e: the nItem attribute the layout gives every tax-reform item;
// its place among those read only when the attribute is missing.
int numeroItem(const TXmlElemento& e, int posicao)
{
    // Trimmed, so " 3 " reads as 3. An absent or non-numeric attribute makes toInt fail and the
    // position is used; "0" parses and gives 0.
    const QString atributo = e.Atributo(QStringLiteral("nItem")).trimmed();
    bool ok = false;
    const int n = atributo.toInt(&ok);
    return ok ? n : posicao;
}

// The items of a tax-reform group, after those already in the list: nItem is the item's number
// (numeroItem), then its IBS and CBS amounts and the quantity and unit of its stock group;
// `resto` reads what else the item holds.
template <class Lista, class Estoque, class Qtde, class Resto>
void lerItensEstoque(const QList<TXmlElemento>& elementos, Lista& lista, const char* tagQtde, Qtde Estoque::*qtde,
                     const char* tagUnidade, QString Estoque::*unidade, Resto resto)
{
    // Counts only the elements of this call, so a fallback position is 1-based within this group
    // even when the list already holds items.
    int n = 0;
    for (const TXmlElemento& e : elementos) {
        auto& it = lista.New();
        it.nItem = numeroItem(e, ++n);
        it.vIBS = decimal(e, "vIBS", 2);
        it.vCBS = decimal(e, "vCBS", 2);
        const TXmlElemento estoque = Filho(e, "gControleEstoque");
        it.gControleEstoque.*qtde = decimal(estoque, tagQtde, 4);
        Ler(estoque, tagUnidade, it.gControleEstoque.*unidade);
        // Runs after the shared fields and gets both the item element and its gControleEstoque
        // element, for groups that hold more.
        resto(e, estoque, it);
    }
}

template <class Lista, class Estoque, class Qtde>
void lerItensEstoque(const QList<TXmlElemento>& elementos, Lista& lista, const char* tagQtde, Qtde Estoque::*qtde,
                     const char* tagUnidade, QString Estoque::*unidade)
{
    // The overload for groups that hold nothing beyond the shared fields.
    lerItensEstoque(elementos, lista, tagQtde, qtde, tagUnidade, unidade,
                    [](const TXmlElemento&, const TXmlElemento&, auto&) {});
}

void lerDetalhe(const TXmlElemento& det, TInfEvento& evento)
{
    // The shared fields below are read for every event type, whatever tpEvento says.
    TDetEvento& d = evento.detEvento;
    Ler(det, "descEvento", d.descEvento);
    Ler(det, "xCorrecao", d.xCorrecao);
    d.setxCondUso(Texto(det, "xCondUso"));
    Ler(det, "nProt", d.nProt);
    Ler(det, "xJust", d.xJust);
    Ler(det, "chNFeRef", d.chNFeRef);
    Ler(det, "cOrgaoAutor", d.cOrgaoAutor);
    // tpAutor, tpNF, tpAutorizacao, tPag and tBand keep their value when their tag is absent,
    // while tpMotivo (codigo) is always overwritten.
    codigoSeInformado(det, "tpAutor", d.tpAutor, StrToTipoAutor);
    Ler(det, "verAplic", d.verAplic);
    d.dhEmi = dataHora(det, "dhEmi");
    codigoSeInformado(det, "tpNF", d.tpNF, StrToTipoNFe);
    Ler(det, "IE", d.IE);
    d.dhEntrega = dataHora(det, "dhEntrega");
    Ler(det, "nDoc", d.nDoc);
    Ler(det, "xNome", d.xNome);
    d.latGPS = decimal(det, "latGPS", 6);
    d.longGPS = decimal(det, "longGPS", 6);
    Ler(det, "hashComprovante", d.hashComprovante);
    d.dhHashComprovante = dataHora(det, "dhHashComprovante");
    Ler(det, "nProtEvento", d.nProtEvento);
    Ler(det, "idPedidoCancelado", d.idPedidoCancelado);
    codigoSeInformado(det, "tpAutorizacao", d.tpAutorizacao, StrToAutorizacao);
    d.dhTentativaEntrega = dataHora(det, "dhTentativaEntrega");
    Ler(det, "nTentativa", d.nTentativa);
    d.tpMotivo = codigo(det, "tpMotivo", StrTotpMotivo);
    Ler(det, "xJustMotivo", d.xJustMotivo);
    Ler(det, "hashTentativaEntrega", d.hashTentativaEntrega);
    d.dhHashTentativaEntrega = dataHora(det, "dhHashTentativaEntrega");

    if (const TXmlElemento dest = Filho(det, "dest")) {
        Ler(dest, "UF", d.dest.UF);
        d.dest.CNPJCPF = CNPJCPF(dest);
        Ler(dest, "idEstrangeiro", d.dest.idEstrangeiro);
        Ler(dest, "IE", d.dest.IE);
        d.vNF = moeda(dest, "vNF", 2);
        d.vICMS = moeda(dest, "vICMS", 2);
        d.vST = moeda(dest, "vST", 2);
    }
    // The NFC-e's EPEC carries its amounts in the detail itself.
    if (!Filho(Filho(det, "dest"), "vNF") && Filho(det, "vNF")) {
        d.vNF = moeda(det, "vNF", 2);
        d.vICMS = moeda(det, "vICMS", 2);
        d.vST = moeda(det, "vST", 2);
    }
    // Filho yields a single element, so at most one autXML item is added here, not one per child.
    if (const TXmlElemento aut = Filho(det, "autXML"))
        d.autXML.New().CNPJCPF = CNPJCPF(aut);
    for (const TXmlElemento& e : Filhos(det, "itemPedido")) {
        TitemPedidoCollectionItem& item = d.itemPedido.New();
        // The writer puts the item number in an attribute; a child of that name counts first.
        item.numItem = Filho(e, "numItem") ? ConteudoInteiro(Texto(e, "numItem"))
                                           : ConteudoInteiro(e.Atributo(QStringLiteral("numItem")));
        item.qtdeItem = moeda(e, "qtdeItem", 4);
    }
    for (const TXmlElemento& e : Filhos(det, "detPag")) {
        TdetPagCollectionItem& p = d.detPag.New();
        // Not guarded: an invalid indPag throws and fails the whole read.
        p.indPag = StrToIndicadorPagamento(Texto(e, "indPag"));
        codigoSeInformado(e, "tPag", p.tPag, StrToFormaPagamento);
        Ler(e, "xPag", p.xPag);
        p.vPag = moeda(e, "vPag", 2);
        // tcDat reads a date without a time.
        Ler(e, "dPag", p.dPag, TFisTipoCampo::tcDat);
        Ler(e, "CNPJPag", p.CNPJPag);
        Ler(e, "UFPag", p.UFPag);
        Ler(e, "CNPJIF", p.CNPJIF);
        codigoSeInformado(e, "tBand", p.tBand, StrToBandeiraCartao);
        Ler(e, "cAut", p.cAut);
        Ler(e, "CNPJReceb", p.CNPJReceb);
        Ler(e, "UFReceb", p.UFReceb);
    }

    // Item lists of the tax-reform types: nItem is the item's number in the NF-e; the items go
    // after those already in the list.
    const auto itens = [&det](const char* tag) { return Filhos(det, tag); };
    // This relies on lerEvento having set tpEvento before calling lerDetalhe; a type without a
    // case reads only the shared fields.
    switch (evento.tpEvento) {
    case E::teCancGenerico:
        Ler(det, "tpEventoAut", d.tpEventoAut);
        Ler(det, "nProtEvento", d.nProtEvento);
        break;
    case E::teImporALCZFM: {
        using Estoque = decltype(TgConsumoZFMCollectionItem::gControleEstoque);
        lerItensEstoque(itens("gConsumo"), d.gConsumoZFM, "qtde", &Estoque::qtde, "unidade", &Estoque::unidade);
        break;
    }
    case E::tePerecPerdaRouboFurtoTranspContratFornec: {
        using Estoque = decltype(TgPerecimentoFornCollectionItem::gControleEstoque);
        // The perecimento of the supplier type also holds IBS and CBS amounts inside its stock
        // group, which the callback reads.
        lerItensEstoque(itens("gPerecimento"), d.gPerecimentoForn, "qPerecimento", &Estoque::qPerecimento,
                        "uPerecimento", &Estoque::uPerecimento,
                        [](const TXmlElemento&, const TXmlElemento& estoque, TgPerecimentoFornCollectionItem& it) {
                            it.gControleEstoque.vIBS = decimal(estoque, "vIBS", 2);
                            it.gControleEstoque.vCBS = decimal(estoque, "vCBS", 2);
                        });
        break;
    }
    case E::teFornecNaoRealizPagAntec: {
        using Estoque = decltype(TgItemNaoFornecidoCollectionItem::gControleEstoque);
        lerItensEstoque(itens("gItemNaoFornecido"), d.gItemNaoFornecido, "qNaoFornecida", &Estoque::qNaoFornecida, "uNaoFornecida", &Estoque::uNaoFornecida);
        break;
    }
    case E::teSolicApropCredPres: {
        // These credit items have no stock group, so they are read here rather than through
        // lerItensEstoque, numbered the same way.
        int n = 0;
        for (const TXmlElemento& e : itens("gCredPres")) {
            auto& it = d.gCredPres.New();
            it.nItem = numeroItem(e, ++n);
            it.vBC = decimal(e, "vBC", 2);
            // cCredPres, pCredPres and vCredPres are read from gIBS and from gCBS separately, into
            // the item's two groups.
            const auto credito = [&e](const char* tag, TgCredPresIBSCBS& c) {
                const TXmlElemento g = Filho(e, tag);
                c.cCredPres = creditoPresumido(Texto(g, "cCredPres"));
                c.pCredPres = decimal(g, "pCredPres", 2);
                c.vCredPres = decimal(g, "vCredPres", 2);
            };
            credito("gIBS", it.gIBS);
            credito("gCBS", it.gCBS);
        }
        break;
    }
    case E::teDestItemConsPessoal: {
        using Estoque = decltype(TgConsumoCollectionItem::gControleEstoque);
        lerItensEstoque(itens("gConsumo"), d.gConsumo, "qConsumo", &Estoque::qConsumo, "uConsumo", &Estoque::uConsumo,
                        [](const TXmlElemento& e, const TXmlElemento&, TgConsumoCollectionItem& it) {
                            // The referenced document's item number and key sit in a child of the
                            // item, not in its stock group.
                            const TXmlElemento ref = Filho(e, "DFeReferenciado");
                            Ler(ref, "nItem", it.DFeReferenciado.nItem);
                            Ler(ref, "chaveAcesso", it.DFeReferenciado.chaveAcesso);
                        });
        break;
    }
    case E::tePerecPerdaRouboFurtoTranspContratAqu: {
        using Estoque = decltype(TgPerecimentoCollectionItem::gControleEstoque);
        lerItensEstoque(itens("gPerecimento"), d.gPerecimento, "qPerecimento", &Estoque::qPerecimento, "uPerecimento", &Estoque::uPerecimento);
        break;
    }
    case E::teAceiteDebitoApuracaoNotaCredito:
    case E::teManifPedTransfCredIBSSucessao:
    case E::teManifPedTransfCredCBSSucessao:
        // Only "0" and "1": anything else, an absent element too, fails the read.
        d.indAceitacao = StrToIndAceitacao(Texto(det, "indAceitacao"));
        break;
    case E::teImobilizacaoItem: {
        using Estoque = decltype(TgImobilizacaoCollectionItem::gControleEstoque);
        lerItensEstoque(itens("gImobilizacao"), d.gImobilizacao, "qImobilizado", &Estoque::qImobilizado, "uImobilizado", &Estoque::uImobilizado);
        break;
    }
    case E::teSolicApropCredCombustivel: {
        using Estoque = decltype(TgConsumoCombCollectionItem::gControleEstoque);
        lerItensEstoque(itens("gConsumoComb"), d.gConsumoComb, "qComb", &Estoque::qComb, "uComb", &Estoque::uComb);
        break;
    }
    case E::teSolicApropCredBensServicos: {
        int n = 0;
        for (const TXmlElemento& e : itens("gCredito")) {
            auto& it = d.gCredito.New();
            it.nItem = numeroItem(e, ++n);
            it.vCredIBS = decimal(e, "vCredIBS", 2);
            it.vCredCBS = decimal(e, "vCredCBS", 2);
        }
        break;
    }
    case E::teAtualizacaoDataPrevisaoEntrega:
        // tcDat reads dPrevEntrega as a date without a time.
        Ler(det, "dPrevEntrega", d.dPrevEntrega, TFisTipoCampo::tcDat);
        break;
    default:
        break;
    }
}

void lerEvento(const TXmlElemento& infEvento, TInfEvento& evento)
{
    evento.id = infEvento.Atributo(QStringLiteral("Id"));
    // Read into a local and stored through the setter. A 0 here makes cOrgao() fall back to the
    // key's first two digits.
    int cOrgao = 0;
    Ler(infEvento, "cOrgao", cOrgao);
    evento.setcOrgao(cOrgao);
    evento.tpAmb = codigo(infEvento, "tpAmb", StrToTpAmb);
    evento.CNPJ = CNPJCPF(infEvento);
    Ler(infEvento, "chNFe", evento.chNFe);
    evento.dhEvento = dataHora(infEvento, "dhEvento");
    // Must be set before lerDetalhe below, whose switch chooses the item groups by it.
    evento.tpEvento = codigo(infEvento, "tpEvento", StrToTpEventoNFe);
    Ler(infEvento, "nSeqEvento", evento.nSeqEvento);
    Ler(infEvento, "verEvento", evento.versaoEvento);
    lerDetalhe(Filho(infEvento, "detEvento"), evento);
}

// The event of a procEventoNFe, envEvento or NFeDFe: a missing evento fails the read. Returns
// the evento element (its signature is the event's).
TXmlElemento lerEventoDe(const TXmlElemento& pai, TInfEvento& evento)
{
    // The throw is caught in LerXml, which then returns false; versao may already have been set by
    // the caller.
    const TXmlElemento e = Filho(pai, "evento");
    if (!e)
        throw EFisException(QStringLiteral("evento ausente"));
    lerEvento(Filho(e, "infEvento"), evento);
    return e;
}

} // namespace

bool TRetEventoNFe::EhMensagemDeEvento(const QString& ARaiz)
{
    // Names are compared exactly and are case-sensitive.
    return ARaiz == u"procEventoNFe" || ARaiz == u"envEvento" || ARaiz == u"NFeDFe" || ARaiz == u"retEnvEvento"
        || ARaiz == u"evento";
}

bool TRetEventoNFe::LerXml()
{
    // A text that is no event message (none of the roots below) is refused: it would read as an
    // empty event.
    if (XmlRetorno.isEmpty() || semElemento(XmlRetorno))
        return false;
    try {
        // Malformed text makes loading fail, and that ends in the catch below.
        const TXmlDocumento doc = TXmlDocumento::Carregar(XmlRetorno.toUtf8());
        const TXmlElemento raiz = doc.Raiz();
        // An unknown root returns before any field changes.
        if (!raiz || !EhMensagemDeEvento(raiz.Nome()))
            return false;

        // The version of a distributed event is its inner procEventoNFe's.
        const auto lerCabecalho = [this](const TXmlElemento& e, bool comVersao = true) {
            // NFeDFe passes false, so the version taken from its inner procEventoNFe is not
            // overwritten by the root's.
            if (comVersao)
                versao = e.Atributo(QStringLiteral("versao"));
            // Always assigned, even when the tag is absent.
            idLote = ConteudoInteiro64(Texto(e, "idLote"));
            // The environment changes only when tpAmb is present, so an absent tag keeps the
            // earlier value.
            if (const QString amb = Texto(e, "tpAmb"); !amb.isEmpty()) {
                bool ok = false;
                tpAmb = StrToTpAmb(ok, amb);
            }
            Ler(e, "verAplic", verAplic);
            Ler(e, "cOrgao", cOrgao);
            Ler(e, "cStat", cStat);
            Ler(e, "xMotivo", xMotivo);
            // Each answer is appended to retEvento. The list is never cleared, so reading twice
            // doubles it.
            for (const TXmlElemento& r : Filhos(e, "retEvento")) {
                const TXmlElemento inf = Filho(r, "infEvento");
                TRetInfEvento& ret = retEvento.New().RetInfEvento;
                // Without an infEvento child, XML and Id stay empty, and the fields below are read
                // from that absent element.
                ret.XML = inf ? QString::fromUtf8(TXmlDocumento::XmlElemento(inf)) : QString();
                ret.Id = inf ? inf.Atributo(QStringLiteral("Id")) : QString();
                ret.tpAmb = codigo(inf, "tpAmb", StrToTpAmb);
                Ler(inf, "verAplic", ret.verAplic);
                Ler(inf, "cOrgao", ret.cOrgao);
                Ler(inf, "cStat", ret.cStat);
                Ler(inf, "xMotivo", ret.xMotivo);
                Ler(inf, "chNFe", ret.chNFe);
                ret.tpEvento = codigo(inf, "tpEvento", StrToTpEventoNFe);
                Ler(inf, "xEvento", ret.xEvento);
                Ler(inf, "nSeqEvento", ret.nSeqEvento);
                Ler(inf, "CNPJDest", ret.CNPJDest);
                // A recipient identified by CPF goes into the same field.
                if (ret.CNPJDest.isEmpty())
                    Ler(inf, "CPFDest", ret.CNPJDest);
                Ler(inf, "emailDest", ret.emailDest);
                Ler(inf, "cOrgaoAutor", ret.cOrgaoAutor);
                ret.dhRegEvento = dataHora(inf, "dhRegEvento");
                Ler(inf, "nProt", ret.nProt);
                for (const TXmlElemento& p : Filhos(inf, "chNFePend"))
                    ret.chNFePend.New().ChavePend = Conteudo(p);
            }
        };

        const QString nome = raiz.Nome();
        TXmlElemento evento;
        // The event is read before the header, so a missing evento throws before the answers are
        // read.
        if (nome == u"procEventoNFe" || nome == u"envEvento") {
            versao = raiz.Atributo(QStringLiteral("versao"));
            evento = lerEventoDe(raiz, InfEvento);
            lerCabecalho(raiz);
        } else if (nome == u"NFeDFe") {
            // A distributed event nests procEventoNFe twice. The version comes from the inner one,
            // and is empty when it is missing.
            const TXmlElemento interno = Filho(Filho(raiz, "procEventoNFe"), "procEventoNFe");
            versao = interno ? interno.Atributo(QStringLiteral("versao")) : QString();
            evento = lerEventoDe(interno, InfEvento);
            lerCabecalho(raiz, false);
        } else if (nome == u"retEnvEvento") {
            // A reply carries no event, so InfEvento keeps its earlier content.
            lerCabecalho(raiz);
        } else if (nome == u"evento") {
            // A bare evento root is read directly, with no header. evento stays empty, so only the
            // root's own Signature is looked for.
            lerEvento(Filho(raiz, "infEvento"), InfEvento);
        }

        // The root's signature, else the signature of the event inside it: a loaded event is
        // written again with the signature it carried.
        TXmlElemento assinatura = Filho(raiz, "Signature");
        // Falls back to the signature inside the evento element when the root has none.
        if (!assinatura && evento)
            assinatura = Filho(evento, "Signature");
        // Without a signature the signature fields keep their earlier values. With one, each part
        // is taken and an absent part becomes empty.
        if (assinatura) {
            const TXmlElemento reference = Filho(Filho(assinatura, "SignedInfo"), "Reference");
            signature.URI = reference ? reference.Atributo(QStringLiteral("URI")) : QString();
            signature.DigestValue = Texto(reference, "DigestValue");
            signature.SignatureValue = Texto(assinatura, "SignatureValue");
            signature.X509Certificate = Texto(Filho(Filho(assinatura, "KeyInfo"), "X509Data"), "X509Certificate");
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
