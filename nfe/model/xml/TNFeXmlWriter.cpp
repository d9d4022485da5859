/*
 * Builds the XML tree of an NF-e from the TNFe model it holds by reference. GerarXml resets the
 * state of one generation: alerts, the tax-reform total flags, the time-zone setting and the field
 * formats that depend on the layout version. It then derives the access key, writes it back into
 * the model, picks NFe or nfeProc as the root, and appends infNFe, the QR-code supplement, the
 * signature and the protocol in that order. GerarInfNFe calls the group writers in the layout's
 * sequence, some only for certain versions or when their data is present. The shared helpers here
 * (CNPJ/CPF fields, XML-DSig element, timestamps with offsets, municipalities) report bad data as
 * alerts, and DataHoraComFuso depends on state that only GerarXml sets.
 */
#include "nfe/model/xml/TNFeXmlWriter.h"
#include "nfe/model/xml/TNFeXmlWriterGrupos.h"

#include "nfe/model/TNFe.h"
#include "nfe/model/codes/ConversaoUFEventos.h"
#include "nfe/model/codes/EFisException.h"
#include "nfe/model/util/ChaveAcesso.h"
#include "nfe/model/util/DigitosDFe.h"
#include "nfe/model/util/MunicipiosIBGE.h"
#include "nfe/model/util/ValidadorDocumentos.h"
#include "nfe/model/xml/RenderizacaoCampo.h"

using nfe_xml::Literal;

namespace {

// Both are built from the header's wide literals. Every element of the signature uses
// NamespaceDSig, and the root, infNFe and protocol elements use NamespaceNFe.
const QString NamespaceNFe = Literal(NAMESPACE_NFE);
const QString NamespaceDSig = Literal(NAMESPACE_DSIG);

// Trims the text and then keeps only letters and digits, so punctuation and inner spaces
// disappear: " 123.456.789-01 " becomes "12345678901". Letters are kept, so the result is not
// always digits only.
QString somenteLetrasEDigitos(const QString& texto)
{
    QString resultado;
    for (const QChar c : texto.trimmed()) {
        if (c.isLetterOrNumber())
            resultado.append(c);
    }
    return resultado;
}

} // namespace

TNFeXmlWriter::TNFeXmlWriter(TNFe& AOwner) : FNFe(AOwner)
{
    InicializarOpcoes();
    NamespaceCampos = NamespaceNFe;
}

std::unique_ptr<TFisXmlWriterOptions> TNFeXmlWriter::CriarOpcoes()
{
    return std::make_unique<TNFeXmlWriterOptions>();
}

// The downcast holds only while the base's options object is the TNFeXmlWriterOptions that
// CriarOpcoes returns.
TNFeXmlWriterOptions& TNFeXmlWriter::Opcoes()
{
    return static_cast<TNFeXmlWriterOptions&>(TFisXmlWriter::Opcoes());
}

const TNFeXmlWriterOptions& TNFeXmlWriter::Opcoes() const
{
    return static_cast<const TNFeXmlWriterOptions&>(TFisXmlWriter::Opcoes());
}

// Reads infNFe.ID as it currently stands, so the name matches the key only after GerarXml has
// written the ID. SomenteDigitos drops the "NFe" prefix.
QString TNFeXmlWriter::ObterNomeArquivo() const
{
    return DigitosDFe::SomenteDigitos(FNFe.infNFe.ID) + QStringLiteral("-nfe.xml");
}

// FFuso.ModoDeteccao, which GerarXml reads, chooses the offset: the manual text as typed, the
// state's offset for the given moment, or the computer's offset taken at the start of the
// generation. State codes 90 and 91 are looked up as DF. The offset is appended directly to the
// XML date-time text.
QString TNFeXmlWriter::DataHoraComFuso(TDateTime dataHora, int cUF) const
{
    QString offset;
    switch (FFuso.ModoDeteccao) {
    case TFisModoDeteccaoFuso::tzManual:
        offset = FFuso.TimeZoneStr;
        break;
    case TFisModoDeteccaoFuso::tzEstado: {
        QString uf = cUF == 90 || cUF == 91 ? QStringLiteral("DF") : CodigoUFToSigla(cUF);
        // A code that names no state gets the default "-03:00", not the rule of the empty state.
        if (uf.isEmpty())
            uf = QStringLiteral("??");
        offset = FusoHorarioEstado(uf, dataHora);
        break;
    }
    case TFisModoDeteccaoFuso::tzSistema:
        offset = FOffsetSistema;
        break;
    }
    return DataHoraParaTextoXml(dataHora) + offset;
}

void TNFeXmlWriter::GerarXml()
{
    // The item writers set these flags and the totals read them. Without this reset, a second
    // generation could repeat the first one's totals groups.
    FpGerarGrupoIBSCBSTot = false;
    FpGerarGrupoISTot = false;
    ListaDeAlertas.clear();
    // The setting is read once, so every timestamp of one document follows the same mode.
    FFuso = TimeZoneConfInstalada();
    // The computer's zone is its offset now, not at the document's date.
    FOffsetSistema = FFuso.ModoDeteccao == TFisModoDeteccaoFuso::tzSistema ? FusoHorarioDaUF(QString(), TDateTime())
                                                                             : QString();

    // For example, 1.10 gives tcDe2 rates and tcDe4 unit values, 2.00 gives tcDe2 and tcDe10, and
    // 3.10 gives tcDe4 and tcDe10. The tests compare a double, so 3.10 must be held as at least
    // 3.1.
    const double versao = FNFe.infNFe.Versao;
    FpUsar_tcDe4 = versao >= 3.1;
    FormatoValor4ou2 = versao >= 3.1 ? TFisTipoCampo::tcDe4 : TFisTipoCampo::tcDe2;
    FormatoValor10ou4 = versao >= 2 ? TFisTipoCampo::tcDe10 : TFisTipoCampo::tcDe4;

    TIde& ide = FNFe.Ide;
    // The key uses the avulsa CNPJ when one is present, and otherwise the emitter's CNPJ/CPF.
    const QString documento = FNFe.Avulsa.CNPJ.isEmpty() ? FNFe.Emit.CNPJCPF : FNFe.Avulsa.CNPJ;
    // The key must exist before any group is written, because infNFe's Id, the signature URI and
    // infRespTec's hashCSRT all derive from it.
    FpChaveNFe = GerarChaveAcesso(ide.cUF, ide.dEmi, documento, ide.serie, ide.nNF,
                                  TipoEmissaoToStr(ide.tpEmis).toInt(), ide.cNF, ide.modelo, -1);
    FNFe.infNFe.ID = QStringLiteral("NFe") + FpChaveNFe;
    // cDV and cNF are read back from the finished key, so the model holds the check digit and code
    // that the key actually contains.
    ide.cDV = ExtrairDigitoChave(FNFe.infNFe.ID);
    ide.cNF = ExtrairCodigoChave(FNFe.infNFe.ID);

    TXmlDocumento& documentoXml = Document();
    documentoXml.Limpar();
    // A stored authorization number is the only thing that decides the nfeProc wrapper, and the
    // wrapper's versao is infNFe's version.
    const bool comProtocolo = !FNFe.procNFe.nProt.isEmpty();
    TXmlElemento nfe = documentoXml.CriarElemento(QStringLiteral("NFe"), NamespaceNFe, true);
    TXmlElemento nfeProc;
    if (comProtocolo) {
        nfeProc = documentoXml.CriarElemento(QStringLiteral("nfeProc"), NamespaceNFe, true);
        nfeProc.DefinirAtributo(QStringLiteral("versao"), FormatarVersaoXml(versao));
        nfeProc.AdicionarFilho(nfe);
        documentoXml.DefinirRaiz(nfeProc);
    } else {
        documentoXml.DefinirRaiz(nfe);
    }

    // The NFe children follow this order: infNFe, then infNFeSupl only when a QR code is stored,
    // then Signature.
    nfe.AdicionarFilho(GerarInfNFe());
    if (!FNFe.infNFeSupl.qrCode.isEmpty())
        nfe.AdicionarFilho(GerarInfNFeSupl());
    // The URI is rebuilt on every generation from the current Id, as "#NFe" followed by the key's
    // digits, and is stored in the model before the element reads it.
    if (DeveGerarAssinatura()) {
        FNFe.signature.URI = QStringLiteral("#NFe") + DigitosDFe::SomenteDigitos(FNFe.infNFe.ID);
        nfe.AdicionarFilho(EmitirAssinatura(FNFe.signature));
    }
    // protNFe follows NFe inside nfeProc. RemoverNamespacesRedundantes runs only after the element
    // is attached under nfeProc, and this applies to an imported protocol as well.
    if (comProtocolo) {
        TXmlElemento protNFe = GerarProtNFe();
        nfeProc.AdicionarFilho(protNFe);
        protNFe.RemoverNamespacesRedundantes();
    }
}

TXmlElemento TNFeXmlWriter::GerarInfNFe()
{
    const double versao = FNFe.infNFe.Versao;
    TXmlElemento infNFe = Document().CriarElemento(QStringLiteral("infNFe"), NamespaceNFe);
    infNFe.DefinirAtributo(QStringLiteral("Id"), FNFe.infNFe.ID);
    infNFe.DefinirAtributo(QStringLiteral("versao"), FormatarVersaoXml(versao));

    infNFe.AdicionarFilho(GerarIde());
    infNFe.AdicionarFilho(GerarEmit());
    if (!FNFe.Avulsa.CNPJ.trimmed().isEmpty())
        infNFe.AdicionarFilho(GerarAvulsa());
    const TDest& dest = FNFe.Dest;
    // dest is written when the recipient has a CNPJ/CPF or a foreign id, when its UF is "EX", or
    // for any model other than 65. A model-65 note with none of these has no dest.
    if (!dest.CNPJCPF.isEmpty() || !dest.idEstrangeiro.isEmpty() || dest.EnderDest.UF == u"EX"
        || FNFe.Ide.modelo != 65)
        infNFe.AdicionarFilho(GerarDest());
    if (!FNFe.Retirada.xLgr.trimmed().isEmpty())
        infNFe.AdicionarFilho(GerarRetirada());
    if (!FNFe.Entrega.xLgr.trimmed().isEmpty())
        infNFe.AdicionarFilho(GerarEntrega());
    infNFe.AdicionarFilhos(GerarAutXML());
    // GerarDet runs before GerarTotal so that the item writers have set FpGerarGrupoIBSCBSTot and
    // FpGerarGrupoISTot before the totals read them.
    infNFe.AdicionarFilhos(GerarDet());
    infNFe.AdicionarFilho(GerarTotal());
    infNFe.AdicionarFilho(GerarTransp());
    infNFe.AdicionarFilho(GerarCobr());
    // From 4.00, only the first pag GerarPag returns is used (value(0) yields a default element
    // for an empty list). From 3.00 up to 4.00, every pag is added, but only for models other than
    // 55. Below 3.00, no payment group is written.
    if (versao >= 4 || (versao >= 3 && FNFe.Ide.modelo != 55)) {
        const QList<TXmlElemento> pagamentos = GerarPag();
        if (versao >= 4)
            infNFe.AdicionarFilho(pagamentos.value(0));
        else
            infNFe.AdicionarFilhos(pagamentos);
    }
    infNFe.AdicionarFilho(GerarInfIntermed());
    infNFe.AdicionarFilho(GerarInfAdic());
    infNFe.AdicionarFilho(GerarExporta());
    infNFe.AdicionarFilho(GerarCompra());
    infNFe.AdicionarFilho(GerarCana());
    // infRespTec exists only from 4.00. agropecuario is written only when a pesticide entry or a
    // transit-guide type is set.
    if (versao >= 4)
        infNFe.AdicionarFilho(GerarInfRespTec());
    if (FNFe.agropecuario.defensivo.Count() > 0 || FNFe.agropecuario.guiaTransito.tpGuia != TtpGuia::tpgNenhum)
        infNFe.AdicionarFilho(GerarAgropecuario());
    return infNFe;
}

TXmlElemento TNFeXmlWriter::GerarInfNFeSupl()
{
    const TinfNFeSupl& supl = FNFe.infNFeSupl;
    TXmlElemento infNFeSupl = Document().CriarElemento(QStringLiteral("infNFeSupl"), NamespaceNFe);
    // A QR code without "?p=" is written as a CDATA section. The length check counts the
    // markers, as the authority's schema sees the wrapped text.
    const bool emCData = !supl.qrCode.contains(u"?p=");
    // The length is checked on the wrapped text. For example, a 990-character QR code without
    // "?p=" is checked as 1002 characters (9 for "<![CDATA[" plus 3 for "]]>"), which exceeds the
    // 1000 limit.
    const QString qrCode = emCData ? QStringLiteral("<![CDATA[") + supl.qrCode + QStringLiteral("]]>") : supl.qrCode;
    TXmlElemento elementoQrCode = EmitirCampo(TFisTipoCampo::tcStr, QStringLiteral("ZX02"), QStringLiteral("qrCode"),
                                              60, 1000, 1, qrCode,
                                              QStringLiteral("Texto com o QR-Code impresso no DANFE NFC-e."), false);
    // DefinirCData then gives the element the bare QR code as a CDATA section.
    if (emCData)
        elementoQrCode.DefinirCData(supl.qrCode);
    infNFeSupl.AdicionarFilho(elementoQrCode);
    // urlChave is written only from layout 4.00.
    if (FNFe.infNFe.Versao >= 4)
        infNFeSupl.AdicionarFilho(EmitirCampo(
            TFisTipoCampo::tcStr, QStringLiteral("ZX03"), QStringLiteral("urlChave"), 21, 85, 1, supl.urlChave,
            QStringLiteral("URL de consulta por chave de acesso a ser impressa no DANFE NFC-e"), false));
    return infNFeSupl;
}

bool TNFeXmlWriter::DeveGerarAssinatura() const
{
    const TSignature& assinatura = FNFe.signature;
    const bool todos = !assinatura.DigestValue.isEmpty() && !assinatura.SignatureValue.isEmpty()
                       && !assinatura.X509Certificate.isEmpty();
    const bool nenhum = assinatura.DigestValue.isEmpty() && assinatura.SignatureValue.isEmpty()
                        && assinatura.X509Certificate.isEmpty();
    switch (Opcoes().GerarTagAssinatura) {
    case TFisTagAssinatura::taSempre:
        return true;
    case TFisTagAssinatura::taNunca:
        return false;
    case TFisTagAssinatura::taSomenteSeAssinada:
        return todos;
    case TFisTagAssinatura::taSomenteParaNaoAssinada:
        return nenhum;
    }
    // Reached only by a value outside the four handled modes.
    return false;
}

TXmlElemento TNFeXmlWriter::EmitirAssinatura(const TSignature& assinatura)
{
    return EmitirAssinatura(Document(), assinatura);
}

// Builds into the document that is passed in, so writers other than TNFeXmlWriter can produce the
// same element.
TXmlElemento TNFeXmlWriter::EmitirAssinatura(TXmlDocumento& doc, const TSignature& assinatura)
{
    const auto elemento = [&doc](std::u16string_view nome) {
        return doc.CriarElemento(Literal(nome), NamespaceDSig);
    };
    const auto comAlgoritmo = [&elemento](std::u16string_view nome, std::u16string_view algoritmo) {
        TXmlElemento e = elemento(nome);
        e.DefinirAtributo(QStringLiteral("Algorithm"), Literal(algoritmo));
        return e;
    };
    const auto comTexto = [&elemento](std::u16string_view nome, const QString& texto) {
        TXmlElemento e = elemento(nome);
        e.DefinirTexto(texto);
        return e;
    };

    TXmlElemento signature = doc.CriarElemento(QStringLiteral("Signature"), NamespaceDSig, true);
    // The children follow XML-DSig's order: SignedInfo (canonicalization, signature method, one
    // Reference with its transforms and digest), then SignatureValue, then KeyInfo. Nothing is
    // computed here; the three values are only set as text, so under taSempre an unsigned model
    // gives those elements empty text.
    TXmlElemento signedInfo = elemento(u"SignedInfo");
    signedInfo.AdicionarFilho(comAlgoritmo(u"CanonicalizationMethod", u"http://www.w3.org/TR/2001/REC-xml-c14n-20010315"));
    signedInfo.AdicionarFilho(comAlgoritmo(u"SignatureMethod", u"http://www.w3.org/2000/09/xmldsig#rsa-sha1"));
    TXmlElemento reference = elemento(u"Reference");
    // GerarXml sets this URI before the instance form is called. The static form writes whatever
    // URI the caller supplies.
    reference.DefinirAtributo(QStringLiteral("URI"), assinatura.URI);
    TXmlElemento transforms = elemento(u"Transforms");
    transforms.AdicionarFilho(comAlgoritmo(u"Transform", u"http://www.w3.org/2000/09/xmldsig#enveloped-signature"));
    transforms.AdicionarFilho(comAlgoritmo(u"Transform", u"http://www.w3.org/TR/2001/REC-xml-c14n-20010315"));
    reference.AdicionarFilho(transforms);
    reference.AdicionarFilho(comAlgoritmo(u"DigestMethod", u"http://www.w3.org/2000/09/xmldsig#sha1"));
    reference.AdicionarFilho(comTexto(u"DigestValue", assinatura.DigestValue));
    signedInfo.AdicionarFilho(reference);
    signature.AdicionarFilho(signedInfo);
    signature.AdicionarFilho(comTexto(u"SignatureValue", assinatura.SignatureValue));
    TXmlElemento keyInfo = elemento(u"KeyInfo");
    TXmlElemento x509Data = elemento(u"X509Data");
    x509Data.AdicionarFilho(comTexto(u"X509Certificate", assinatura.X509Certificate));
    keyInfo.AdicionarFilho(x509Data);
    signature.AdicionarFilho(keyInfo);
    return signature;
}

TXmlElemento TNFeXmlWriter::GerarProtNFe()
{
    const TProcNFe& proc = FNFe.procNFe;
    // The protocol as the authority sent it, when the reader kept it: its Id, its signature,
    // cMsg/xMsg and the authority's own offset in dhRecbto stay as received. Text that does not
    // parse is rebuilt from the fields like a protocol never read.
    if (!proc.XML_prot.isEmpty()) {
        if (TXmlElemento recebido = Document().ImportarElemento(proc.XML_prot.toUtf8()))
            return recebido;
    }
    // The protocol is rebuilt from the procNFe fields in the element order of infProt.
    const double versao = FNFe.infNFe.Versao;
    TXmlDocumento& doc = Document();
    const auto simples = [&doc](std::u16string_view nome, const QString& texto) {
        TXmlElemento e = doc.CriarElemento(Literal(nome), NamespaceNFe);
        e.DefinirTexto(texto);
        return e;
    };

    TXmlElemento protNFe = doc.CriarElemento(QStringLiteral("protNFe"), NamespaceNFe);
    protNFe.DefinirAtributo(QStringLiteral("versao"), FormatarVersaoXml(versao));
    TXmlElemento infProt = doc.CriarElemento(QStringLiteral("infProt"), NamespaceNFe);
    infProt.AdicionarFilho(simples(u"tpAmb", TpAmbToStr(proc.tpAmb)));
    infProt.AdicionarFilho(simples(u"verAplic", proc.verAplic));
    infProt.AdicionarFilho(simples(u"chNFe", proc.chNFe));
    // From 3.10, dhRecbto carries an offset taken from this generation's setting and the issuer's
    // state cUF. Below 3.10 it has no offset.
    infProt.AdicionarFilho(simples(u"dhRecbto", versao >= 3.1 ? DataHoraComFuso(proc.dhRecbto, FNFe.Ide.cUF)
                                                               : DataHoraParaTextoXml(proc.dhRecbto)));
    infProt.AdicionarFilho(simples(u"nProt", proc.nProt));
    infProt.AdicionarFilho(simples(u"digVal", proc.digVal));
    infProt.AdicionarFilho(simples(u"cStat", QString::number(proc.cStat)));
    infProt.AdicionarFilho(simples(u"xMotivo", proc.xMotivo));
    protNFe.AdicionarFilho(infProt);
    return protNFe;
}

TXmlElemento TNFeXmlWriter::EmitirCNPJouCPF(const QString& IdCNPJ, const QString& IdCPF, bool CompletarZeros,
                                            int Ocorrencia, const QString& Documento)
{
    QString documento = somenteLetrasEDigitos(Documento);
    TXmlElemento elemento;
    // An empty document or one longer than 11 characters becomes a CNPJ, and 1 to 11 characters
    // become a CPF. For example, "12.345.678/0001" reduces to 12 characters: with CompletarZeros
    // it becomes "00123456780001", and without it stays at 12 and triggers the CNPJ-CPF alert
    // below.
    if (documento.isEmpty() || documento.size() > 11) {
        // An empty optional document (Ocorrencia other than 1) is not padded. A document longer
        // than 14 characters is cut to its first 14.
        if (CompletarZeros && documento.size() != 14 && (Ocorrencia == 1 || !documento.isEmpty()))
            documento = documento.size() > 14 ? documento.left(14) : documento.rightJustified(14, u'0');
        elemento = EmitirCampo(TFisTipoCampo::tcStr, IdCNPJ, QStringLiteral("CNPJ"), 0, 14, Ocorrencia, documento);
        if (!documento.isEmpty() && !EhCNPJValido(documento))
            RegistrarAlerta(IdCNPJ, QStringLiteral("CNPJ"), QStringLiteral("Conteúdo inválido"), QStringLiteral("CNPJ"));
    } else {
        if (CompletarZeros && documento.size() != 11)
            documento = documento.rightJustified(11, u'0');
        elemento = EmitirCampo(TFisTipoCampo::tcStr, IdCPF, QStringLiteral("CPF"), 0, 11, Ocorrencia, documento);
        // An empty document never reaches this branch, so the CPF check runs on every value here.
        if (!EhCPFValido(documento))
            RegistrarAlerta(IdCPF, QStringLiteral("CPF"), QStringLiteral("Conteúdo inválido"), QStringLiteral("CPF"));
    }
    // This check reads the final text, so zero-filling always satisfies it. It fires only without
    // CompletarZeros, for example for 10, 12, 13 or 15 characters.
    const qsizetype tamanho = documento.size();
    if (tamanho != 0 && tamanho != 11 && tamanho != 14)
        RegistrarAlerta(IdCNPJ + u'-' + IdCPF, QStringLiteral("CNPJ-CPF"), QStringLiteral("Conteúdo inválido"),
                        QStringLiteral("CNPJ/CPF"));
    return elemento;
}

TXmlElemento TNFeXmlWriter::EmitirCNPJ(const QString& ID, const QString& Documento, bool Obrigatorio, int cPais)
{
    // For any country other than 1058, the element has no value and no check runs.
    if (cPais != 1058)
        return EmitirCampo(TFisTipoCampo::tcStr, ID, QStringLiteral("CNPJ"), 0, 0, 1, QString());
    const QString documento = somenteLetrasEDigitos(Documento);
    // The length is fixed at 14 as tcEsp, and Obrigatorio chooses occurrence 1 or 0. A failed
    // check adds an alert but the element is still returned.
    TXmlElemento elemento = EmitirCampo(TFisTipoCampo::tcEsp, ID, QStringLiteral("CNPJ"), 14, 14, Obrigatorio ? 1 : 0,
                                        documento, QStringLiteral("CNPJ(MF)"));
    if (!EhCNPJValido(documento))
        RegistrarAlerta(ID, QStringLiteral("CNPJ"), QStringLiteral("Conteúdo inválido"), QStringLiteral("CNPJ(MF)"));
    return elemento;
}

TMunicipioResolvido TNFeXmlWriter::ResolverMunicipio(int cMun, const QString& xMun, const QString& UF, int cPais)
{
    TMunicipioResolvido resolvido{xMun, UF, cMun};
    // A country never set (0) is Brazil, as the recipient's identification takes it: the pick-up
    // and delivery places start without a country.
    if (cPais != 1058 && cPais != 0)
        resolvido = {QStringLiteral("EXTERIOR"), QStringLiteral("EX"), 9999999};
    // Without NormatizarMunicipios, the values go out as given, except for the foreign override
    // above.
    if (!Opcoes().NormatizarMunicipios)
        return resolvido;
    const QString pasta = Opcoes().PathArquivoMunicipios;
    // Only a missing part is filled. With no code, and not abroad, the code is looked up from the
    // name and UF. With no name, and not the foreign code, the name is looked up from the code and
    // UF. When both are present neither lookup runs, so the pair is kept as given.
    if (resolvido.cMun == 0 && resolvido.xMun != u"EXTERIOR") {
        resolvido.cMun = ObterCodigoMunicipio(resolvido.xMun, resolvido.UF, pasta);
    } else if (resolvido.xMun.isEmpty() && resolvido.cMun != 9999999) {
        ObterNomeMunicipio(resolvido.cMun, resolvido.UF, pasta, resolvido.xMun, true);
    }
    return resolvido;
}
