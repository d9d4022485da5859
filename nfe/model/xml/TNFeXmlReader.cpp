/*
 * Implements TNFeXmlReader on top of the free group readers and the LeituraNFe helpers. LerXml
 * checks its preconditions and parses Arquivo. For a processed document it reads the protocol from
 * protNFe before going down into the NFe element. From infNFe it takes Id and versao first, then
 * hands each group element, or nothing when absent, to its group reader in layout order, all
 * writing into the TNFe held in FNFe. The supplement and the signature sit beside infNFe and are
 * read last by private methods. Any exception ends the read where it arises, leaving what came
 * before in the model.
 */
#include "nfe/model/xml/TNFeXmlReader.h"

#include "nfe/model/codes/ConversaoDFe.h"
#include "nfe/model/codes/EFisException.h"
#include "nfe/model/xml/EFisXmlException.h"
#include "nfe/model/xml/LeituraNFe.h"
#include "nfe/model/xml/TNFeXmlReaderGrupos.h"

using namespace LeituraNFe;

namespace {

// The layout version: the decimal rule of the content, but text that is not a number raises.
double LerVersao(const QString& texto)
{
    // Both steps give nothing on failure, so text that ConteudoDecimal or paraDouble rejects
    // reaches the throw instead of turning into zero.
    const auto numero = ConteudoDecimal(texto);
    const auto valor = numero ? numero->paraDouble() : std::nullopt;
    if (!valor)
        throw EFisConversaoException(QStringLiteral("'%1' is not a valid floating point value").arg(texto));
    return *valor;
}

} // namespace

TNFeXmlReader::TNFeXmlReader(TNFe* AOwner) : FNFe(AOwner)
{
}

TFisConteudo TNFeXmlReader::ObterConteudo(const TXmlElemento& elemento, TFisTipoCampo tipo) const
{
    // A null element is converted as empty text, so an absent field follows the same content rule
    // as an empty one.
    return ConverterConteudo(elemento ? elemento.Texto() : QString(), tipo);
}

QString TNFeXmlReader::ObterCNPJCPF(const TXmlElemento& elemento) const
{
    return CNPJCPF(elemento);
}

bool TNFeXmlReader::LerXml()
{
    // Both preconditions are checked before CarregarDocumento, so a missing model or an empty
    // Arquivo raises without parsing anything.
    if (!FNFe)
        throw EFisException(QStringLiteral("Destino não informado, informe a classe [TNFe] de destino."));
    if (Arquivo.isEmpty())
        throw EFisException(QStringLiteral("Arquivo xml da Nfe não carregado."));
    CarregarDocumento();

    const TXmlElemento raiz = Document().Raiz();
    TXmlElemento documento = raiz;
    const QString nomeRaiz = raiz.Nome();
    // For nfeProc or procNFe the protocol is read first and the NFe child becomes the document.
    // Any other root name is taken as the NFe element itself.
    if (nomeRaiz == u"nfeProc" || nomeRaiz == u"procNFe") {
        LerProtocolo(Filho(raiz, "protNFe"));
        documento = Filho(raiz, "NFe");
    }
    // When the document element is missing, or a wrapper has no NFe child, the read ends as a
    // success with at most the protocol filled.
    if (!documento)
        return true;

    const TXmlElemento infNFe = Filho(documento, "infNFe");
    if (!infNFe)
        throw EFisException(QStringLiteral("Arquivo xml incorreto."));
    if (!infNFe.TemAtributo(QStringLiteral("Id")))
        throw EFisException(QStringLiteral("Não encontrei o atributo: Id"));
    FNFe->infNFe.ID = infNFe.Atributo(QStringLiteral("Id"));
    if (!infNFe.TemAtributo(QStringLiteral("versao")))
        throw EFisException(QStringLiteral("Não encontrei o atributo: versao"));
    // Versao is stored before any group is read because LerDet passes it on to LerProd, which
    // reads some product fields only for version 4 or later.
    FNFe->infNFe.Versao = LerVersao(infNFe.Atributo(QStringLiteral("versao")));

    TNFe& nfe = *FNFe;
    // The order matters: ide is read before the items because LerImposto uses Ide.tpNF to choose
    // the default IPI CST.
    LerIde(Filho(infNFe, "ide"), nfe);
    LerEmit(Filho(infNFe, "emit"), nfe.Emit);
    LerAvulsa(Filho(infNFe, "avulsa"), nfe.Avulsa);
    LerDest(Filho(infNFe, "dest"), nfe);
    LerLocal(Filho(infNFe, "retirada"), nfe.Retirada);
    LerLocal(Filho(infNFe, "entrega"), nfe.Entrega);
    // Each autXML is appended, so entries the model already held stay and duplicates are not
    // merged.
    for (const TXmlElemento& autXML : Filhos(infNFe, "autXML"))
        nfe.autXML.New().CNPJCPF = CNPJCPF(autXML);
    for (const TXmlElemento& det : Filhos(infNFe, "det"))
        LerDet(det, nfe);
    LerTotal(Filho(infNFe, "total"), nfe);
    LerTransp(Filho(infNFe, "transp"), nfe.Transp);
    LerCobrPag(infNFe, nfe);
    LerInfIntermed(Filho(infNFe, "infIntermed"), nfe.infIntermed);
    LerInfAdic(Filho(infNFe, "infAdic"), nfe.InfAdic);
    LerExporta(Filho(infNFe, "exporta"), nfe.exporta);
    LerCompra(Filho(infNFe, "compra"), nfe.compra);
    LerCana(Filho(infNFe, "cana"), nfe.cana);
    LerInfRespTec(Filho(infNFe, "infRespTec"), nfe.infRespTec);
    LerAgropecuario(Filho(infNFe, "agropecuario"), nfe.agropecuario);

    // infNFeSupl and Signature are siblings of infNFe, so they are looked up under the NFe
    // element, not under infNFe.
    LerInfNFeSupl(Filho(documento, "infNFeSupl"));
    LerAssinatura(Filho(documento, "Signature"));
    return true;
}

void TNFeXmlReader::LerProtocolo(const TXmlElemento& protNFe)
{
    const TXmlElemento infProt = Filho(protNFe, "infProt");
    // Without infProt every procNFe field keeps what it held.
    if (!infProt)
        return;
    TProcNFe& proc = FNFe->procNFe;
    LerTolerante(infProt, "tpAmb", proc.tpAmb, &StrToTpAmb);
    Ler(infProt, "verAplic", proc.verAplic);
    Ler(infProt, "chNFe", proc.chNFe);
    // dhRecbto is converted as a date-time; text that does not convert raises
    // EFisConversaoException.
    Ler(infProt, "dhRecbto", proc.dhRecbto, TFisTipoCampo::tcDatHor);
    Ler(infProt, "nProt", proc.nProt);
    Ler(infProt, "digVal", proc.digVal);
    Ler(infProt, "cStat", proc.cStat);
    Ler(infProt, "xMotivo", proc.xMotivo);
    Ler(infProt, "cMsg", proc.cMsg);
    Ler(infProt, "xMsg", proc.xMsg);
    // Kept as received, with what the fields leave out (the protocol's Id and signature, the
    // authority's own offset), so that writing the document again gives the same protocol.
    proc.XML_prot = QString::fromUtf8(TXmlDocumento::XmlElemento(protNFe));
}

void TNFeXmlReader::LerInfNFeSupl(const TXmlElemento& infNFeSupl)
{
    if (!infNFeSupl)
        return;
    QString qrCode = Texto(infNFeSupl, "qrCode");
    // A CDATA section already reads as its text; this strips one written as plain characters.
    const qsizetype abertura = qrCode.indexOf(QStringLiteral("<![CDATA["));
    if (abertura >= 0)
        qrCode.remove(abertura, 9);
    const qsizetype fechamento = qrCode.indexOf(QStringLiteral("]]>"));
    if (fechamento >= 0)
        qrCode.remove(fechamento, 3);
    FNFe->infNFeSupl.qrCode = qrCode;
    Ler(infNFeSupl, "urlChave", FNFe->infNFeSupl.urlChave);
}

void TNFeXmlReader::LerAssinatura(const TXmlElemento& signature)
{
    if (!signature)
        return;
    // URI and DigestValue come from the Reference under SignedInfo; when that chain is missing,
    // URI is left empty.
    const TXmlElemento reference = Filho(Filho(signature, "SignedInfo"), "Reference");
    TSignature& assinatura = FNFe->signature;
    assinatura.URI = reference ? reference.Atributo(QStringLiteral("URI")) : QString();
    assinatura.DigestValue = Texto(reference, "DigestValue");
    assinatura.SignatureValue = Texto(signature, "SignatureValue");
    assinatura.X509Certificate = Texto(Filho(Filho(signature, "KeyInfo"), "X509Data"), "X509Certificate");
}
