/*
 * Checks behaviour of TNFeXmlWriter across the whole document. It compares against golden files
 * and checks the access key written back into the model and the number formats chosen per version.
 * It also covers the protocol wrapper, when dest, infNFeSupl and Signature appear, namespaces in
 * the built tree and in re-parsed text, date-time offsets per zone mode, and a run over seeded
 * filled models. Tests either call g.Gerar() for the text, or g.writer.GerarXml() and then read
 * Document(), FpChaveNFe or ListaDeAlertas. Tests whose output carries date-times create a
 * FusoInstalado first, so the zone mode is fixed while the writer runs.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include "nfe/model/xml/TXmlDocumento.h"
#include "tests/nfe/model/xml/NFeExemplo.h"
#include "tests/support/FixtureNFe.h"

using namespace NFeExemplo;

namespace {

const QString NsNFe = QString::fromUtf16(NAMESPACE_NFE);
const QString NsDSig = QString::fromUtf16(NAMESPACE_DSIG);
// The 44-character key the default NFeGerada model produces. Later checks read the emitter CNPJ at
// positions 6 to 19 and cNF at 35 to 42.
const QString ChaveExemplo = QStringLiteral("35240311222333000181550010000012341123456781");

// Fills the digest, signature value and certificate, the state SignatureElementByOption treats as
// a complete signature.
void Assinar(TNFe& nfe)
{
    nfe.signature.DigestValue = QStringLiteral("ZGlnZXN0");
    nfe.signature.SignatureValue = QStringLiteral("c2lnbmF0dXJl");
    nfe.signature.X509Certificate = QStringLiteral("Y2VydGlmaWNhZG8=");
}

// The golden files are read from the source tree. A failed open is reported but the test goes on,
// comparing against an empty array, which then fails.
QByteArray LerArquivo(const QString& nome)
{
    QFile arquivo(QStringLiteral(ZAVO_SOURCE_DIR "/tests/nfe/model/xml/golden/") + nome);
    EXPECT_TRUE(arquivo.open(QIODevice::ReadOnly)) << nome.toStdString();
    return arquivo.readAll();
}

} // namespace

// The recipient phone "123" is set so the golden alert list has content. A trailing newline is
// appended because the alerts file ends with one.
TEST(TNFeXmlWriter, GoldenSmallDocument)
{
    FusoInstalado fuso(TFisModoDeteccaoFuso::tzEstado);
    NFeGerada g;
    Assinar(g.nfe);
    g.nfe.Dest.EnderDest.fone = QStringLiteral("123");
    g.writer.GerarXml();

    EXPECT_EQ(g.writer.Document().Xml(), LerArquivo(QStringLiteral("nfe-pequena.xml")));
    EXPECT_EQ(g.writer.ListaDeAlertas.join(u'\n') + u'\n',
              QString::fromUtf8(LerArquivo(QStringLiteral("nfe-pequena-alertas.txt"))));
}

// Before any generation the key is empty, so the file name is only the suffix. The cDV of 7 is
// replaced by the computed digit 1. The key goes to FpChaveNFe and, prefixed with "NFe", to
// infNFe.ID.
TEST(TNFeXmlWriter, KeyIsWrittenBackAndStable)
{
    NFeGerada g;
    EXPECT_EQ(g.writer.ObterNomeArquivo(), QStringLiteral("-nfe.xml"));
    g.nfe.Ide.cDV = 7;
    const QString xml = g.Gerar();

    EXPECT_EQ(g.writer.FpChaveNFe, ChaveExemplo);
    EXPECT_EQ(g.nfe.infNFe.ID, QStringLiteral("NFe") + ChaveExemplo);
    EXPECT_EQ(g.nfe.Ide.cDV, 1);
    EXPECT_EQ(g.nfe.Ide.cNF, 12345678);
    EXPECT_EQ(g.writer.ObterNomeArquivo(), ChaveExemplo + QStringLiteral("-nfe.xml"));
    EXPECT_TRUE(xml.startsWith(QStringLiteral("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe Id=\"NFe")
                               + ChaveExemplo + QStringLiteral("\" versao=\"4.00\"><ide>")));

    // A drawn numeric code is written back, so the next generation builds the same key.
    g.nfe.Ide.cNF = 0;
    g.writer.GerarXml();
    const QString sorteada = g.writer.FpChaveNFe;
    EXPECT_EQ(sorteada.size(), 44);
    EXPECT_EQ(g.nfe.Ide.cNF, sorteada.mid(35, 8).toInt());
    g.writer.GerarXml();
    EXPECT_EQ(g.writer.FpChaveNFe, sorteada);

    // The tax office's CNPJ takes the emitter's place in the key.
    g.nfe.Avulsa.CNPJ = QStringLiteral("00394460005887");
    g.writer.GerarXml();
    EXPECT_EQ(g.writer.FpChaveNFe.mid(6, 14), QStringLiteral("00394460005887"));
}

// Versions 3.10 and up switch to tcDe4 for four-or-two values, and 1.10 also drops ten-or-four
// values to tcDe4. The version text always has two decimals. FpGerarGrupoIBSCBSTot is set before
// Gerar and must come back false in every version.
TEST(TNFeXmlWriter, VersionFormats)
{
    const struct {
        double versao;
        bool usarDe4;
        TFisTipoCampo valor4ou2;
        TFisTipoCampo valor10ou4;
        const char16_t* texto;
    } casos[] = {
        {4, true, TFisTipoCampo::tcDe4, TFisTipoCampo::tcDe10, u"4.00"},
        {3.1, true, TFisTipoCampo::tcDe4, TFisTipoCampo::tcDe10, u"3.10"},
        {3, false, TFisTipoCampo::tcDe2, TFisTipoCampo::tcDe10, u"3.00"},
        {2, false, TFisTipoCampo::tcDe2, TFisTipoCampo::tcDe10, u"2.00"},
        {1.1, false, TFisTipoCampo::tcDe2, TFisTipoCampo::tcDe4, u"1.10"},
    };
    for (const auto& caso : casos) {
        NFeGerada g;
        g.nfe.infNFe.Versao = caso.versao;
        g.writer.FpGerarGrupoIBSCBSTot = true;
        const QString xml = g.Gerar();
        EXPECT_EQ(g.writer.FpUsar_tcDe4, caso.usarDe4) << caso.versao;
        EXPECT_EQ(g.writer.FormatoValor4ou2, caso.valor4ou2) << caso.versao;
        EXPECT_EQ(g.writer.FormatoValor10ou4, caso.valor10ou4) << caso.versao;
        EXPECT_FALSE(g.writer.FpGerarGrupoIBSCBSTot);
        EXPECT_TRUE(xml.contains(QStringLiteral("versao=\"") + QString::fromUtf16(caso.texto) + u'"')) << caso.versao;
    }
}

// A non-empty protocol wraps NFe and protNFe in nfeProc, each carrying the version. cMsg and xMsg
// are not written, and xMotivo is written empty. Under the state zone mode dhRecbto carries -03:00
// in version 4, but has no offset in 2.00.
TEST(TNFeXmlWriter, ProtocolWrapsTheDocument)
{
    FusoInstalado fuso(TFisModoDeteccaoFuso::tzEstado);
    NFeGerada g;
    TProcNFe& proc = g.nfe.procNFe;
    proc.tpAmb = TFisTipoAmbiente::taHomologacao;
    proc.verAplic = QStringLiteral("SP_NFE_PL009_V4");
    proc.chNFe = ChaveExemplo;
    proc.dhRecbto = Quando(2024, 3, 15, 10, 31, 5);
    proc.nProt = QStringLiteral("135240000000001");
    proc.digVal = QStringLiteral("ZGlnZXN0");
    proc.cStat = 100;
    proc.cMsg = 9;
    proc.xMsg = QStringLiteral("não escrito");
    const QString xml = g.Gerar();

    EXPECT_TRUE(xml.startsWith(QStringLiteral("<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
                                              "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe ")));
    EXPECT_EQ(FilhosDe(xml, QStringLiteral("nfeProc")), (QStringList{QStringLiteral("NFe"), QStringLiteral("protNFe")}));
    EXPECT_TRUE(xml.endsWith(QStringLiteral(
        "</NFe><protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic>"
        "<chNFe>35240311222333000181550010000012341123456781</chNFe><dhRecbto>2024-03-15T10:31:05-03:00</dhRecbto>"
        "<nProt>135240000000001</nProt><digVal>ZGlnZXN0</digVal><cStat>100</cStat><xMotivo></xMotivo></infProt>"
        "</protNFe></nfeProc>")))
        << xml.toStdString();

    g.nfe.infNFe.Versao = 2;
    const QString antigo = g.Gerar();
    EXPECT_TRUE(antigo.contains(QStringLiteral("<protNFe versao=\"2.00\">")));
    EXPECT_EQ(Valor(antigo, QStringLiteral("dhRecbto")), QStringLiteral("2024-03-15T10:31:05"));
}

// In an NFC-e, dest is written only with a document, a foreign id or state "EX"; a domestic state
// alone is not enough. An NF-e always has dest. ide and emit are the first two children in every
// case.
TEST(TNFeXmlWriter, RecipientPresence)
{
    const struct {
        const char* nome;
        int modelo;
        const char16_t* documento;
        const char16_t* estrangeiro;
        const char16_t* uf;
        bool temDest;
    } casos[] = {
        {"NFC-e without recipient", 65, u"", u"", u"", false},
        {"NFC-e with state but no document", 65, u"", u"", u"SP", false},
        {"NFC-e with CPF", 65, u"11144477735", u"", u"", true},
        {"NFC-e with foreign id", 65, u"", u"AB123", u"", true},
        {"NFC-e to a foreign state", 65, u"", u"", u"EX", true},
        {"NF-e without recipient", 55, u"", u"", u"", true},
    };
    for (const auto& caso : casos) {
        NFeGerada g;
        PreencherNFCe(g.nfe);
        g.nfe.Ide.modelo = caso.modelo;
        g.nfe.Dest.CNPJCPF = QString::fromUtf16(caso.documento);
        g.nfe.Dest.idEstrangeiro = QString::fromUtf16(caso.estrangeiro);
        g.nfe.Dest.EnderDest.UF = QString::fromUtf16(caso.uf);
        const QStringList filhos = FilhosDe(g.Gerar(), QStringLiteral("infNFe"));
        EXPECT_EQ(filhos.contains(QStringLiteral("dest")), caso.temDest) << caso.nome;
        EXPECT_EQ(filhos.mid(0, 2), (QStringList{QStringLiteral("ide"), QStringLiteral("emit")})) << caso.nome;
    }
}

// A QR code URL containing "?p=" is written escaped, not wrapped. One without it, here in version
// 3.10, goes inside CDATA, and Valor returns the unwrapped text. Names that contain CDATA markers
// are always escaped.
TEST(TNFeXmlWriter, QrCodeAndCDataMarkers)
{
    NFeGerada g;
    PreencherNFCe(g.nfe);
    g.nfe.Ide.tpAmb = TFisTipoAmbiente::taHomologacao;
    g.nfe.Dest.CNPJCPF = CPFDestinatario;
    g.nfe.Dest.xNome = QStringLiteral("<![CDATA[x]]>");
    g.nfe.Emit.xFant = QStringLiteral("<![CDATA[Loja]]> & Cia");
    const QString comP = QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p=") + ChaveExemplo
                         + QStringLiteral("|2|2|1|3A9F&x");
    g.nfe.infNFeSupl.qrCode = comP;
    g.nfe.infNFeSupl.urlChave = QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/consulta");
    QString xml = g.Gerar();
    EXPECT_TRUE(xml.contains(QStringLiteral("<infNFeSupl><qrCode>") + QString(comP).replace(u"&"_qs, u"&amp;"_qs)
                             + QStringLiteral("</qrCode><urlChave>https://www.homologacao.nfce.fazenda.sp.gov.br/"
                                              "consulta</urlChave></infNFeSupl>")))
        << xml.toStdString();
    // Names never become markup, whatever they hold.
    EXPECT_TRUE(xml.contains(QStringLiteral("<xFant>&lt;![CDATA[Loja]]&gt; &amp; Cia</xFant>")));
    EXPECT_FALSE(xml.contains(QStringLiteral("<xNome><![CDATA[")));
    EXPECT_EQ(FilhosDe(xml, QStringLiteral("NFe")), (QStringList{QStringLiteral("infNFe"), QStringLiteral("infNFeSupl")}));

    const QString semP = QStringLiteral("https://www.fazenda.pr.gov.br/nfce/qrcode?chNFe=") + ChaveExemplo
                         + QStringLiteral("&nVersao=100&tpAmb=2");
    g.nfe.infNFeSupl.qrCode = semP;
    g.nfe.infNFe.Versao = 3.1;
    xml = g.Gerar();
    EXPECT_TRUE(xml.contains(QStringLiteral("<infNFeSupl><qrCode><![CDATA[") + semP
                             + QStringLiteral("]]></qrCode></infNFeSupl>")))
        << xml.toStdString();
    EXPECT_EQ(Valor(xml, QStringLiteral("qrCode")), semP);

    // The length check counts the CDATA markers: 48 characters wrap to 60.
    g.nfe.infNFeSupl.qrCode = QString(48, u'q');
    g.writer.GerarXml();
    EXPECT_TRUE(g.Alertas(QStringLiteral("qrCode")).isEmpty());
    g.nfe.infNFeSupl.qrCode = QString(47, u'q');
    g.writer.GerarXml();
    EXPECT_EQ(g.Alertas(QStringLiteral("qrCode")),
              QStringList{QStringLiteral("TAG:%TAGNIVEL% ID:ZX02/qrCode(Texto com o QR-Code impresso no DANFE NFC-e.) - "
                                         "Tamanho menor que o mínimo permitido [<![CDATA[")
                          + QString(47, u'q') + QStringLiteral("]]>].")});
}

// taSempre writes the element even with an empty signature, and taNunca never writes it, even when
// signed. taSomenteSeAssinada needs all three fields, so a digest alone is not enough.
// taSomenteParaNaoAssinada writes it only while the digest is empty. signature.URI is filled with
// "#NFe" plus the key exactly when the element is written.
TEST(TNFeXmlWriter, SignatureElementByOption)
{
    enum Assinatura { Completa, SoDigest, Vazia };
    const struct {
        TFisTagAssinatura opcao;
        Assinatura assinatura;
        bool escrita;
    } casos[] = {
        {TFisTagAssinatura::taSempre, Vazia, true},
        {TFisTagAssinatura::taNunca, Completa, false},
        {TFisTagAssinatura::taSomenteSeAssinada, Completa, true},
        {TFisTagAssinatura::taSomenteSeAssinada, SoDigest, false},
        {TFisTagAssinatura::taSomenteParaNaoAssinada, Vazia, true},
        {TFisTagAssinatura::taSomenteParaNaoAssinada, SoDigest, false},
    };
    for (const auto& caso : casos) {
        NFeGerada g;
        g.writer.Opcoes().GerarTagAssinatura = caso.opcao;
        if (caso.assinatura == Completa)
            Assinar(g.nfe);
        if (caso.assinatura == SoDigest)
            g.nfe.signature.DigestValue = QStringLiteral("ZGlnZXN0");
        const QString xml = g.Gerar();
        // The pointer difference gives the table index, so a failure names its case.
        const int indice = static_cast<int>(&caso - casos);
        EXPECT_EQ(xml.contains(QStringLiteral("<Signature")), caso.escrita) << indice;
        EXPECT_EQ(g.nfe.signature.URI, caso.escrita ? QStringLiteral("#NFe") + ChaveExemplo : QString()) << indice;
    }

    // An empty Signature is written in full as the last child of NFe: the fixed algorithm URIs,
    // the Reference to the key and empty value elements.
    NFeGerada g;
    g.writer.Opcoes().GerarTagAssinatura = TFisTagAssinatura::taSempre;
    const QString xml = g.Gerar();
    EXPECT_TRUE(xml.endsWith(QStringLiteral(
        "</infNFe><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
        "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"></CanonicalizationMethod>"
        "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"></SignatureMethod>"
        "<Reference URI=\"#NFe35240311222333000181550010000012341123456781\"><Transforms>"
        "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"></Transform>"
        "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"></Transform></Transforms>"
        "<DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"></DigestMethod><DigestValue></DigestValue>"
        "</Reference></SignedInfo><SignatureValue></SignatureValue><KeyInfo><X509Data><X509Certificate></X509Certificate>"
        "</X509Data></KeyInfo></Signature></NFe>")))
        << xml.toStdString();
}

// With a protocol the three namespace declarations are on nfeProc, NFe and Signature. There is no
// empty xmlns and no XML declaration. Re-parsing returns identical text, and both the built tree
// and the parsed one place elements in their own namespace only, so searches in the empty or wrong
// namespace find nothing.
TEST(TNFeXmlWriter, NamespacesOfTheTreeAndOfTheParsedText)
{
    NFeGerada g;
    Assinar(g.nfe);
    g.nfe.procNFe.nProt = QStringLiteral("135240000000001");
    g.nfe.infNFeSupl.qrCode = QString(70, u'q');
    const QString xml = g.Gerar();
    EXPECT_FALSE(xml.contains(QStringLiteral("xmlns=\"\"")));
    EXPECT_FALSE(xml.contains(QStringLiteral("<?xml")));
    EXPECT_EQ(xml.count(QStringLiteral("xmlns=")), 3);

    const std::optional<TXmlDocumento> lido = TXmlDocumento::Ler(xml.toUtf8());
    ASSERT_TRUE(lido.has_value());
    EXPECT_EQ(lido->XmlTexto(), xml);
    for (const TXmlDocumento* doc : {static_cast<const TXmlDocumento*>(&g.writer.Document()), &*lido}) {
        const TXmlElemento infNFe = doc->Raiz().Procurar(QStringLiteral("infNFe"), NsNFe);
        ASSERT_TRUE(infNFe);
        EXPECT_EQ(infNFe.Atributo(QStringLiteral("Id")), QStringLiteral("NFe") + ChaveExemplo);
        EXPECT_TRUE(infNFe.Procurar(QStringLiteral("cUF"), NsNFe));
        EXPECT_TRUE(doc->Raiz().Procurar(QStringLiteral("qrCode"), NsNFe));
        EXPECT_TRUE(doc->Raiz().Procurar(QStringLiteral("infProt"), NsNFe));
        EXPECT_TRUE(doc->Raiz().Procurar(QStringLiteral("SignedInfo"), NsDSig));
        EXPECT_TRUE(doc->Raiz().Procurar(QStringLiteral("X509Certificate"), NsDSig));
        EXPECT_FALSE(doc->Raiz().Procurar(QStringLiteral("infNFe"), QString()));
        EXPECT_FALSE(doc->Raiz().Procurar(QStringLiteral("SignedInfo"), NsNFe));
    }
}

// Under the state zone mode SP, AM and AC give -03:00, -04:00 and -05:00. On the earlier date SP
// has summer time (-02:00) and AM does not. cUF 99 falls back to -03:00, and the manual mode uses
// the given offset. xJust and nProt are filled so that dhCont and dhRecbto are written and can be
// read.
TEST(TNFeXmlWriter, DateTimesWithOffset)
{
    const struct {
        const char* nome;
        TFisModoDeteccaoFuso modo;
        const char16_t* manual;
        int cUF;
        TDateTime quando;
        const char16_t* esperado;
    } casos[] = {
        {"SP", TFisModoDeteccaoFuso::tzEstado, u"", 35, Quando(2024, 3, 15, 10, 30), u"2024-03-15T10:30:00-03:00"},
        {"AM", TFisModoDeteccaoFuso::tzEstado, u"", 13, Quando(2024, 3, 15, 10, 30), u"2024-03-15T10:30:00-04:00"},
        {"AC", TFisModoDeteccaoFuso::tzEstado, u"", 12, Quando(2024, 3, 15, 10, 30), u"2024-03-15T10:30:00-05:00"},
        {"SP summer time", TFisModoDeteccaoFuso::tzEstado, u"", 35, Quando(2017, 11, 10, 8), u"2017-11-10T08:00:00-02:00"},
        {"AM no summer time", TFisModoDeteccaoFuso::tzEstado, u"", 13, Quando(2017, 11, 10, 8), u"2017-11-10T08:00:00-04:00"},
        {"not a state", TFisModoDeteccaoFuso::tzEstado, u"", 99, Quando(2017, 11, 10, 8), u"2017-11-10T08:00:00-03:00"},
        {"manual", TFisModoDeteccaoFuso::tzManual, u"+01:00", 35, Quando(2017, 11, 10, 8), u"2017-11-10T08:00:00+01:00"},
    };
    for (const auto& caso : casos) {
        FusoInstalado fuso(caso.modo, QString::fromUtf16(caso.manual));
        NFeGerada g;
        g.nfe.Ide.cUF = caso.cUF;
        g.nfe.Ide.dEmi = caso.quando;
        g.nfe.Ide.dSaiEnt = caso.quando;
        g.nfe.Ide.dhCont = caso.quando;
        g.nfe.Ide.xJust = QStringLiteral("Falha de comunicação com a SEFAZ");
        g.nfe.procNFe.nProt = QStringLiteral("1");
        g.nfe.procNFe.dhRecbto = caso.quando;
        const QString xml = g.Gerar();
        const QString esperado = QString::fromUtf16(caso.esperado);
        for (const char16_t* campo : {u"dhEmi", u"dhSaiEnt", u"dhCont", u"dhRecbto"})
            EXPECT_EQ(Valor(xml, QString::fromUtf16(campo)), esperado) << caso.nome << " " << QString::fromUtf16(campo).toStdString();
        EXPECT_TRUE(g.Alertas(QStringLiteral("/dh")).isEmpty()) << caso.nome;
    }

    // The computer's zone: its current offset, whatever the date.
    FusoInstalado sistema(TFisModoDeteccaoFuso::tzSistema);
    NFeGerada g;
    const QString dhEmi = Valor(g.Gerar(), QStringLiteral("dhEmi"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^2024-03-15T10:30:00[+-]\\d\\d:\\d\\d$")).match(dhEmi).hasMatch()) << dhEmi.toStdString();
}

// Models filled from seeds 1 to 3 must be written without throwing. The output must re-parse,
// contain infNFe in the NF-e namespace and have no empty xmlns.
TEST(TNFeXmlWriter, AnyFilledModelIsWrittenWithoutFailing)
{
    for (int semente = 1; semente <= 3; ++semente) {
        TNFe nfe;
        PreencherNFe(nfe, semente);
        TNFeXmlWriter writer(nfe);
        EXPECT_NO_THROW(writer.GerarXml()) << semente;
        const std::optional<TXmlDocumento> lido = TXmlDocumento::Ler(writer.Document().Xml());
        ASSERT_TRUE(lido.has_value()) << semente;
        EXPECT_TRUE(lido->Raiz().Procurar(QStringLiteral("infNFe"), NsNFe)) << semente;
        EXPECT_FALSE(writer.Document().XmlTexto().contains(QStringLiteral("xmlns=\"\"")));
    }
}
