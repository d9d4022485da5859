/*
 * Most of TDFeSSL apart from sending is covered here with the test PKI. Certificates load lazily
 * from a PFX file or from PFX data, with a given exception and message for each bad input, and a
 * new file, new data or a new password unloads them. The issuer check compares the CNPJ base or
 * the whole CPF. Signing is checked over hand-written and writer-generated documents against the
 * unsigned text, xmlsec1, VerificarAssinatura and the XSD schemas, along with re-signing, expired
 * certificates and the program clock. Schema validation messages, the refusal of external
 * entities, and CalcularHash checked with sha1sum and openssl come last.
 */
#include "nfe/transmission/TDFeSSL.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "DocumentosTeste.h"
#include "nfe/model/xml/TNFeXmlWriter.h"
#include "nfe/transmission/EFisNFeException.h"
#include "tests/support/DocumentosNFeTeste.h"
#include "tests/support/EsquemaNFeTeste.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/LocalListener.h"
#include "tests/support/ScopedClock.h"
#include "tests/support/TestPki.h"

namespace {

using Titular = TestPki::Titular;
using Formato = TestPki::Formato;

TestPki& pki()
{
    return TestPki::instance();
}

// Returns an empty QByteArray when the file cannot be opened, and setDadosPFX then receives it as
// it is.
QByteArray lerArquivo(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// senha defaults to the PKI's shared password; SenhaErrada and SenhaAcentuada pass their own.
void configurar(TDFeSSL& ssl, const QString& pfx, const QString& senha = QString::fromLatin1(TestPki::SENHA))
{
    ssl.setArquivoPFX(pfx);
    ssl.setSenha(senha);
}

// ---- Certificate members -------------------------------------------------------------------

enum class Falha { Nenhuma, DFe, SemChave };

struct CasoCertificado
{
    // Also serves as the gtest parameter name, so it must be a valid identifier.
    const char* nome = "";
    std::function<void(TDFeSSL&)> preparar {};
    QString documento {};
    QString razaoSocial {};
    // The titular whose end of validity CertDataVenc must report; it is left empty in failure
    // cases, which never read it.
    std::optional<Titular> validade {};
    // Picks which catch must run: Falha::SemChave expects EFisDFeExceptionNoPrivateKey, Falha::DFe
    // expects any other EFisDFeException, and Falha::Nenhuma expects a successful load.
    Falha falha = Falha::Nenhuma;
    // A function, so the PKI paths in the expected text are built only when the test runs.
    std::function<QString()> mensagem {};
};

void PrintTo(const CasoCertificado& c, std::ostream* os)
{
    *os << c.nome;
}

const CasoCertificado casosCertificado[] = {
    {.nome = "ArquivoModerno", .preparar = [](TDFeSSL& s) { configurar(s, pki().pfx(Titular::ECnpj)); },
     .documento = TestPki::CNPJ, .razaoSocial = "LOJA MODELO LTDA", .validade = Titular::ECnpj},
    {.nome = "DadosPFXLegadoComCadeia",
     .preparar =
         [](TDFeSSL& s) {
             // Raw bytes of a legacy-format PFX that carries the chain, given through setDadosPFX
             // instead of a file path.
             s.setDadosPFX(lerArquivo(pki().pfx(Titular::ECnpj, Formato::Legado, true)));
             s.setSenha(TestPki::SENHA);
         },
     .documento = TestPki::CNPJ, .razaoSocial = "LOJA MODELO LTDA", .validade = Titular::ECnpj},
    {.nome = "SenhaAcentuada",
     .preparar = [](TDFeSSL& s) { configurar(s, pki().pfxSenhaAcentuada(), QString::fromUtf8(TestPki::SENHA_ACENTUADA)); },
     .documento = TestPki::CNPJ, .razaoSocial = "LOJA MODELO LTDA", .validade = Titular::ECnpj},
    {.nome = "ECpf", .preparar = [](TDFeSSL& s) { configurar(s, pki().pfx(Titular::ECpf, Formato::Legado)); },
     .documento = TestPki::CPF, .razaoSocial = "FULANO DE TAL", .validade = Titular::ECpf},
    {.nome = "SemSan", .preparar = [](TDFeSSL& s) { configurar(s, pki().pfx(Titular::SemSan)); },
     .documento = TestPki::CNPJ_SEM_SAN, .razaoSocial = "COMERCIAL SEM SAN", .validade = Titular::SemSan},
    {.nome = "SenhaErrada", .preparar = [](TDFeSSL& s) { configurar(s, pki().pfx(Titular::ECnpj), "errada"); },
     .falha = Falha::DFe, .mensagem = [] { return QStringLiteral("Senha do certificado digital inválida."); }},
    {.nome = "ArquivoInexistente",
     .preparar = [](TDFeSSL& s) { configurar(s, pki().folder() + QStringLiteral("/outro.pfx")); }, .falha = Falha::DFe,
     .mensagem = [] { return QStringLiteral("Arquivo do certificado não encontrado: ") + pki().folder() + QStringLiteral("/outro.pfx"); }},
    {.nome = "NaoEhPfx", .preparar = [](TDFeSSL& s) { configurar(s, pki().arquivoNaoPfx()); }, .falha = Falha::DFe,
     .mensagem = [] { return QStringLiteral("Arquivo do certificado digital inválido: ") + pki().arquivoNaoPfx(); }},
    {.nome = "SemChavePrivada", .preparar = [](TDFeSSL& s) { configurar(s, pki().pfxSemChave()); },
     .falha = Falha::SemChave, .mensagem = [] { return QStringLiteral("Certificado digital sem chave privada."); }},
    {.nome = "SoNumeroDeSerie", .preparar = [](TDFeSSL& s) { s.setNumeroSerie(QStringLiteral("1A2B3C")); },
     .falha = Falha::DFe,
     .mensagem =
         [] {
             // A serial number alone, with no PFX, must be refused with this message on first use.
             return QStringLiteral("Certificado por número de série (repositório do Windows ou token A3) não é "
                                   "suportado. Selecione o arquivo PFX do certificado A1.");
         }},
    {.nome = "Nenhum", .preparar = [](TDFeSSL&) {}, .falha = Falha::DFe,
     .mensagem = [] { return QStringLiteral("Certificado digital não informado."); }},
};

class CertificadoSSL : public ::testing::TestWithParam<CasoCertificado>
{
};

TEST_P(CertificadoSSL, CarregaNaPrimeiraNecessidadeOuRecusa)
{
    const CasoCertificado& c = GetParam();
    TDFeSSL ssl;
    c.preparar(ssl);
    // Before any load, the type is already A1 and SelecionarCertificado returns an empty string in
    // every case, failing ones included.
    EXPECT_EQ(ssl.CertTipo(), TSSLTipoCertificado::tpcA1);
    EXPECT_EQ(ssl.SelecionarCertificado(), QString());
    if (c.falha != Falha::Nenhuma) {
        // The error must surface at the first member that needs the certificate, here CertCNPJ,
        // and must leave nothing loaded.
        try {
            (void)ssl.CertCNPJ();
            FAIL() << "deveria recusar";
        } catch (const EFisDFeExceptionNoPrivateKey& e) {
            EXPECT_EQ(c.falha, Falha::SemChave);
            EXPECT_EQ(e.mensagem(), c.mensagem());
        } catch (const EFisDFeException& e) {
            EXPECT_EQ(c.falha, Falha::DFe);
            EXPECT_EQ(e.mensagem(), c.mensagem());
        }
        EXPECT_FALSE(ssl.CertificadoCarregado());
        return;
    }
    // Setting the PFX does not load it; loading happens at CertCNPJ, so CertificadoCarregado turns
    // true only after that call.
    EXPECT_FALSE(ssl.CertificadoCarregado());
    EXPECT_EQ(ssl.CertCNPJ(), c.documento);
    EXPECT_TRUE(ssl.CertificadoCarregado());
    EXPECT_EQ(ssl.CertRazaoSocial(), c.razaoSocial);
    // The PKI's end-of-validity instant is converted to local time before being compared with
    // CertDataVenc.
    EXPECT_EQ(ssl.CertDataVenc(), TDateTime::fromDateTime(pki().validoAte(*c.validade).toLocalTime()));
    EXPECT_FALSE(ssl.CertNumeroSerie().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Casos, CertificadoSSL, ::testing::ValuesIn(casosCertificado),
                         [](const auto& caso) { return std::string(caso.param.nome); });

TEST(TDFeSSL, NovoArquivoDadosOuSenhaDescarregam)
{
    TDFeSSL ssl;
    configurar(ssl, pki().pfx(Titular::ECnpj));
    EXPECT_EQ(ssl.CertCNPJ(), QString::fromLatin1(TestPki::CNPJ));
    ssl.setSenha(TestPki::SENHA); // the same value keeps it
    EXPECT_TRUE(ssl.CertificadoCarregado());
    // A different password unloads the certificate. The next configurar loads the ECpf
    // certificate, and setDadosPFX then unloads it again even though a file path is still set.
    ssl.setSenha(QStringLiteral("outra"));
    EXPECT_FALSE(ssl.CertificadoCarregado());
    configurar(ssl, pki().pfx(Titular::ECpf));
    EXPECT_EQ(ssl.CertCNPJ(), QString::fromLatin1(TestPki::CPF));
    ssl.setDadosPFX(lerArquivo(pki().pfx(Titular::Filial)));
    EXPECT_FALSE(ssl.CertificadoCarregado());
    EXPECT_EQ(ssl.CertCNPJ(), QString::fromLatin1(TestPki::CNPJ_FILIAL)); // DadosPFX comes before the file
    ssl.DescarregarCertificado();
    EXPECT_FALSE(ssl.CertificadoCarregado());
}

// ---- The certificate must belong to the issuer ----------------------------------------------

struct CasoEmitente
{
    const char* nome;
    Titular titular;
    const char* emitente;
    bool aceito;
};

void PrintTo(const CasoEmitente& c, std::ostream* os)
{
    *os << c.nome;
}

// The first eight digits of a CNPJ are its base, so "11222333000262" passes with the certificate
// for "11222333000181", and the reverse also passes. A CPF must match in full, a CPF never matches
// a CNPJ, and dots, slashes and dashes in the issuer are ignored.
const CasoEmitente casosEmitente[] = {
    {"MesmoCnpj", Titular::ECnpj, "11222333000181", true},
    {"MesmoCnpjFormatado", Titular::ECnpj, "11.222.333/0001-81", true},
    {"FilialComCertificadoDaMatriz", Titular::ECnpj, "11222333000262", true},
    {"MatrizComCertificadoDaFilial", Titular::Filial, "11222333000181", true},
    {"OutraBase", Titular::ECnpj, "98765432000198", false},
    {"MesmoCpf", Titular::ECpf, "123.456.789-09", true},
    {"OutroCpf", Titular::ECpf, "98765432100", false},
    {"CpfContraCnpj", Titular::ECpf, "11222333000181", false},
    {"CnpjContraCpf", Titular::ECnpj, "11222333000", false},
};

class Emitente : public ::testing::TestWithParam<CasoEmitente>
{
};

TEST_P(Emitente, ComparaABaseDoCnpjOuOCpfInteiro)
{
    const CasoEmitente& c = GetParam();
    TDFeSSL ssl;
    configurar(ssl, pki().pfx(c.titular));
    if (c.aceito) {
        EXPECT_NO_THROW(ssl.ValidarCNPJCertificado(QString::fromLatin1(c.emitente)));
        return;
    }
    try {
        ssl.ValidarCNPJCertificado(QString::fromLatin1(c.emitente));
        FAIL();
    } catch (const EFisDFeException& e) {
        // The message shows the issuer without dots, slashes or dashes, so "11.222.333/0001-81"
        // would appear as "11222333000181", next to the certificate's own document.
        QString emitente = QString::fromLatin1(c.emitente);
        emitente.remove(u'.').remove(u'/').remove(u'-');
        EXPECT_EQ(e.mensagem(), QStringLiteral("O certificado digital (CNPJ/CPF %1) não pertence ao emitente (CNPJ/CPF %2).")
                                    .arg(ssl.CertCNPJ(), emitente));
    }
}

INSTANTIATE_TEST_SUITE_P(Casos, Emitente, ::testing::ValuesIn(casosEmitente),
                         [](const auto& caso) { return std::string(caso.param.nome); });

// ---- Signing ---------------------------------------------------------------------------------

struct CasoAssinatura
{
    std::string nome;
    // Writer documents are generated only when the case runs, inside their own
    // TAmbienteDocumentosNFeTeste.
    std::function<QString()> documento; // the unsigned text
    const char* docElement;
    const char* infElement;
    // A file name inside the schema folder; the tests join it to PastaEsquemasNFe().
    QString schema;
};

void PrintTo(const CasoAssinatura& c, std::ostream* os)
{
    *os << c.nome;
}

QString lerDocumento(const char* nome)
{
    return DocumentosTeste::ler(QString::fromLatin1(nome));
}

// The writer's text of its model with the document's technical responsible (call it inside a
// TAmbienteDocumentosNFeTeste). The writer leaves Signature out while the model holds no
// signature values: that is the text the engine signs.
QString gerar(TNFeXmlWriter& writer, const TDocumentoNFeTeste& documento)
{
    // Set before each GerarXml; RegeradoComAAssinatura calls this twice on one writer, the second
    // time after filling the model's signature.
    writer.IdCSRT = documento.IdCSRT;
    writer.CSRT = documento.CSRT;
    writer.GerarXml();
    return QString::fromUtf8(writer.Document().Xml());
}

QString gerarComWriter(const TDocumentoNFeTeste& documento)
{
    TAmbienteDocumentosNFeTeste ambiente;
    TNFe nfe;
    documento.Preencher(nfe);
    TNFeXmlWriter writer(nfe);
    return gerar(writer, documento);
}

QString esquemaNFe(double versao)
{
    // Version 4 and above picks the 4.00 schema and anything lower picks the 3.10 one, e.g. 3.10
    // gives "nfe_v3.10.xsd".
    return versao >= 4 ? QStringLiteral("nfe_v4.00.xsd") : QStringLiteral("nfe_v3.10.xsd");
}

// The hand-written documents, then every complete document of the writer but the 50-item one
// (a benchmark document that adds nothing here): the plain NF-e and NFC-e, their tax-reform forms,
// the government purchase and layout 3.10 (whose NFC-e QR code is a CDATA section).
std::vector<CasoAssinatura> casosAssinatura()
{
    std::vector<CasoAssinatura> casos = {
        {"NFeModelo55", [] { return lerDocumento("nfe55.xml"); }, "NFe", "infNFe", QStringLiteral("nfe_v4.00.xsd")},
        {"NFCeModelo65", [] { return lerDocumento("nfe65.xml"); }, "NFe", "infNFe", QStringLiteral("nfe_v4.00.xsd")},
        {"Inutilizacao", [] { return lerDocumento("inutNFe.xml"); }, "inutNFe", "infInut",
         QStringLiteral("inutNFe_v4.00.xsd")},
        {"EventoCancelamento", [] { return lerDocumento("envEventoCancelamento.xml"); }, "evento", "infEvento",
         QStringLiteral("envEventoCancNFe_v1.00.xsd")},
    };
    for (const TDocumentoNFeTeste& documento : DocumentosNFeTeste()) {
        if (documento.Nome == u"nfe-50-itens")
            continue;
        // The model is filled here only to read its layout version for the schema name; the lambda
        // captures the document by value and builds the text again when the case runs.
        TNFe nfe;
        documento.Preencher(nfe);
        QString nome = QStringLiteral("Writer_") + documento.Nome;
        // gtest names allow only letters, digits and underscores, so "Writer_" plus Nome has '-'
        // replaced by '_'.
        casos.push_back({nome.replace(u'-', u'_').toStdString(), [documento] { return gerarComWriter(documento); }, "NFe",
                         "infNFe", esquemaNFe(nfe.infNFe.Versao)});
    }
    return casos;
}

class Assinatura : public ::testing::TestWithParam<CasoAssinatura>
{
};

QString semAssinatura(const QString& xml)
{
    // Cuts from the first "<Signature" to the end of the first "</Signature>", whose 12 characters
    // the f + 12 skips; if either is missing, the text is returned unchanged. For example,
    // "a<Signature x>s</Signature>b" gives "ab".
    const qsizetype i = xml.indexOf(QStringLiteral("<Signature"));
    const qsizetype f = xml.indexOf(QStringLiteral("</Signature>"));
    return i < 0 || f < 0 ? xml : xml.left(i) + xml.mid(f + 12);
}

// The signer's certificate as KeyInfo must carry it: the DER in Base64 on one line.
QString certificadoDoAssinante()
{
    // The PEM armour and all line breaks are stripped, leaving the DER in Base64 on one line to
    // compare with X509Certificate.
    QString pem = QString::fromLatin1(lerArquivo(pki().certificadoPem(Titular::ECnpj)));
    pem.remove(QStringLiteral("-----BEGIN CERTIFICATE-----")).remove(QStringLiteral("-----END CERTIFICATE-----"));
    return pem.remove(u'\n').remove(u'\r');
}

QString entre(const QString& xml, const QString& abre, const QString& fecha)
{
    // Text between the first abre and the next fecha after it, or empty when either is missing;
    // used to pull single values out of signed text.
    const qsizetype i = xml.indexOf(abre);
    const qsizetype f = i < 0 ? -1 : xml.indexOf(fecha, i);
    return f < 0 ? QString() : xml.mid(i + abre.size(), f - i - abre.size());
}

// Signed from the PFX that carries the chain: KeyInfo still holds one certificate.
QString assinarDoPfxComCadeia(TDFeSSL& ssl, const CasoAssinatura& c, const QString& original)
{
    // The modern-format PFX with its chain; the tests still expect a single X509Certificate in
    // KeyInfo.
    configurar(ssl, pki().pfx(Titular::ECnpj, Formato::Moderno, true));
    return ssl.Assinar(original, QString::fromLatin1(c.docElement), QString::fromLatin1(c.infElement));
}

TEST_P(Assinatura, AssinaEVerifica)
{
    const CasoAssinatura& c = GetParam();
    const QString original = c.documento();
    ASSERT_FALSE(original.isEmpty());
    // The unsigned text must hold no Signature, so removing the signature from the result must
    // give the original back exactly.
    ASSERT_FALSE(original.contains(QStringLiteral("Signature")));
    TDFeSSL ssl;
    const QString assinado = assinarDoPfxComCadeia(ssl, c, original);
    const QString arquivo = DocumentosTeste::salvarAssinado(QString::fromStdString(c.nome) + QStringLiteral(".xml"), assinado);

    EXPECT_EQ(semAssinatura(assinado), original);
    EXPECT_EQ(assinado.count(QStringLiteral("<Signature ")), 1);
    EXPECT_EQ(assinado.count(QStringLiteral("<X509Certificate>")), 1);
    EXPECT_EQ(entre(assinado, QStringLiteral("<X509Certificate>"), QStringLiteral("</X509Certificate>")),
              certificadoDoAssinante());
    // From the start of Signature to the end of the text, no line break may appear, and Signature
    // must close right before the root's end tag.
    const QString assinatura = assinado.mid(assinado.indexOf(QStringLiteral("<Signature")));
    EXPECT_FALSE(assinatura.contains(u'\n'));
    EXPECT_FALSE(assinatura.contains(u'\r'));
    EXPECT_TRUE(assinatura.contains(QStringLiteral("</Signature></") + QString::fromLatin1(c.docElement) + u'>'));

    // The saved file is checked by the external xmlsec1 tool, with the signed element named in the
    // NF-e namespace.
    EXPECT_TRUE(AssinaturaXmlsec1Valida(
        arquivo, QStringLiteral("http://www.portalfiscal.inf.br/nfe:") + QString::fromLatin1(c.infElement)));

    QString msg, assinante;
    // The last argument receives the signer's document, which must be the ECnpj titular's CNPJ.
    EXPECT_TRUE(ssl.VerificarAssinatura(assinado, msg, QString::fromLatin1(c.infElement), {}, {}, {}, {}, &assinante))
        << msg.toStdString();
    EXPECT_EQ(assinante, QString::fromLatin1(TestPki::CNPJ));

    // Signing again replaces the signature: one signature, the same text.
    EXPECT_EQ(ssl.Assinar(assinado, QString::fromLatin1(c.docElement), QString::fromLatin1(c.infElement)), assinado);
}

TEST_P(Assinatura, AssinadoValidaNoEsquema)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    const CasoAssinatura& c = GetParam();
    TDFeSSL ssl;
    // Once signed with the chain PFX, the document must pass its own schema; an unsigned NF-e
    // fails on the missing Signature, as the schema cases show.
    const QString assinado = assinarDoPfxComCadeia(ssl, c, c.documento());
    QString msg;
    EXPECT_TRUE(ssl.Validar(assinado, PastaEsquemasNFe() + u'/' + c.schema, msg)) << msg.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Documentos, Assinatura, ::testing::ValuesIn(casosAssinatura()),
                         [](const auto& caso) { return caso.param.nome; });

// After signing, the engine reads the signature values back into the model and, for an NFC-e,
// writes the document again with its QR code and the Signature group from the model. That text
// must still verify and validate: the writer's Signature must canonicalise as the signer's did.
class RegeradoComAAssinatura : public ::testing::TestWithParam<TDocumentoNFeTeste>
{
};

TEST_P(RegeradoComAAssinatura, VerificaEValida)
{
    const TDocumentoNFeTeste& documento = GetParam();
    TAmbienteDocumentosNFeTeste ambiente;
    TNFe nfe;
    documento.Preencher(nfe);
    TNFeXmlWriter writer(nfe);
    const QString original = gerar(writer, documento);

    TDFeSSL ssl;
    configurar(ssl, pki().pfx(Titular::ECnpj, Formato::Legado, true));
    const QString assinado = ssl.Assinar(original, QStringLiteral("NFe"), QStringLiteral("infNFe"));
    // The URI, digest, signature value and certificate are read back from the signed text into the
    // model, and the writer runs again so that it emits the Signature group itself.
    nfe.signature.URI = entre(assinado, QStringLiteral("<Reference URI=\""), QStringLiteral("\""));
    nfe.signature.DigestValue = entre(assinado, QStringLiteral("<DigestValue>"), QStringLiteral("</DigestValue>"));
    nfe.signature.SignatureValue = entre(assinado, QStringLiteral("<SignatureValue>"), QStringLiteral("</SignatureValue>"));
    nfe.signature.X509Certificate = entre(assinado, QStringLiteral("<X509Certificate>"), QStringLiteral("</X509Certificate>"));
    const QString regerado = gerar(writer, documento);
    const QString arquivo = DocumentosTeste::salvarAssinado(documento.Nome + QStringLiteral("-regerado.xml"), regerado);

    EXPECT_EQ(semAssinatura(regerado), original);
    EXPECT_EQ(entre(regerado, QStringLiteral("<SignatureValue>"), QStringLiteral("</SignatureValue>")),
              nfe.signature.SignatureValue);
    EXPECT_TRUE(AssinaturaXmlsec1Valida(arquivo, InfNFeXmlsec1()));
    QString msg;
    EXPECT_TRUE(ssl.VerificarAssinatura(regerado, msg, QStringLiteral("infNFe"))) << msg.toStdString();
    EXPECT_TRUE(ssl.Validar(regerado, PastaEsquemasNFe() + u'/' + esquemaNFe(nfe.infNFe.Versao), msg))
        << msg.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Construtores, RegeradoComAAssinatura, ::testing::ValuesIn(DocumentosNFeTeste()),
                         [](const ::testing::TestParamInfo<TDocumentoNFeTeste>& parametro) {
                             QString nome = parametro.param.Nome;
                             return nome.replace(u'-', u'_').toStdString();
                         });

TEST(TDFeSSL, AssinaturaDeOutroAssinanteEhSubstituida)
{
    TDFeSSL ssl;
    configurar(ssl, pki().pfx(Titular::ECpf));
    const QString original = DocumentosTeste::ler(QStringLiteral("inutNFe.xml"));
    // The CPF certificate signs first, with Signature Id "A1"; that signature is then rewritten
    // with a "ds" prefix.
    QString outra = ssl.Assinar(original, QStringLiteral("inutNFe"), QStringLiteral("infInut"), {}, {}, QStringLiteral("A1"));
    EXPECT_TRUE(outra.contains(QStringLiteral("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\" Id=\"A1\">")));
    outra.replace(QStringLiteral("<Signature xmlns=\""), QStringLiteral("<ds:Signature xmlns:ds=\""))
        .replace(QStringLiteral("</Signature>"), QStringLiteral("</ds:Signature>"));

    configurar(ssl, pki().pfx(Titular::ECnpj));
    // Signing again with the CNPJ certificate must drop the prefixed signature and leave the rest
    // of the unsigned text as it was; the result must verify as signed by the CNPJ titular.
    const QString assinado = ssl.Assinar(outra, QStringLiteral("inutNFe"), QStringLiteral("infInut"));
    EXPECT_FALSE(assinado.contains(QStringLiteral("ds:Signature")));
    EXPECT_EQ(semAssinatura(assinado), original);
    QString msg, assinante;
    EXPECT_TRUE(ssl.VerificarAssinatura(assinado, msg, QStringLiteral("infInut"), {}, {}, {}, {}, &assinante));
    EXPECT_EQ(assinante, QString::fromLatin1(TestPki::CNPJ));
}

TEST(TDFeSSL, CertificadoVencidoEhRecusadoPeloRelogioDoPrograma)
{
    const QString doc = DocumentosTeste::ler(QStringLiteral("inutNFe.xml"));
    TDFeSSL ssl;
    configurar(ssl, pki().pfx(Titular::Expirado));
    // The expected message shows the expired certificate's end date in local time as dd/MM/yyyy.
    const QString dataVencido = pki().validoAte(Titular::Expirado).toLocalTime().date().toString(QStringLiteral("dd/MM/yyyy"));
    try {
        (void)ssl.Assinar(doc, QStringLiteral("inutNFe"), QStringLiteral("infInut"));
        FAIL();
    } catch (const EFisDFeException& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Data de Validade do Certificado já expirou: ") + dataVencido);
    }
    // Turning the validity check off lets the expired certificate sign.
    ssl.setVerificarValidade(false);
    EXPECT_NO_THROW((void)ssl.Assinar(doc, QStringLiteral("inutNFe"), QStringLiteral("infInut")));

    // A valid certificate, with the program's clock a day past its end.
    ssl.setVerificarValidade(true);
    configurar(ssl, pki().pfx(Titular::ECnpj));
    const QDateTime fim = pki().validoAte(Titular::ECnpj);
    ScopedClock relogio(fim.toLocalTime().addDays(1));
    EXPECT_THROW((void)ssl.Assinar(doc, QStringLiteral("inutNFe"), QStringLiteral("infInut")), EFisDFeException);
    // The clock is moved to a day before the certificate's end, where the same signing must
    // succeed.
    relogio.set(fim.toLocalTime().addDays(-1));
    EXPECT_NO_THROW((void)ssl.Assinar(doc, QStringLiteral("inutNFe"), QStringLiteral("infInut")));
}

TEST(TDFeSSL, AssinarSemElementoOuSemIdRecusa)
{
    TDFeSSL ssl;
    configurar(ssl, pki().pfx(Titular::ECnpj));
    const QString doc = DocumentosTeste::ler(QStringLiteral("inutNFe.xml"));
    // A wrong root name is reported as a missing element. With the right root but a signed element
    // the document lacks, the message names the missing Id attribute of that element.
    try {
        (void)ssl.Assinar(doc, QStringLiteral("NFe"), QStringLiteral("infInut"));
        FAIL();
    } catch (const EFisDFeException& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Elemento NFe não encontrado no XML."));
    }
    try {
        (void)ssl.Assinar(doc, QStringLiteral("inutNFe"), QStringLiteral("infNFe"));
        FAIL();
    } catch (const EFisDFeException& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Atributo Id não encontrado em infNFe."));
    }
}

TEST(TDFeSSL, VerificarAssinaturaDizACausa)
{
    TDFeSSL ssl;
    configurar(ssl, pki().pfx(Titular::ECnpj));
    const QString assinado = ssl.Assinar(DocumentosTeste::ler(QStringLiteral("nfe55.xml")), QStringLiteral("NFe"),
                                         QStringLiteral("infNFe"));
    QString msg;
    QString alterado = assinado;
    // Changing one value after signing must make verification fail on the digest; removing the
    // Signature must be reported as not found, and msg is reused for both checks.
    alterado.replace(QStringLiteral("<vNF>50.00</vNF>"), QStringLiteral("<vNF>5.00</vNF>"));
    EXPECT_FALSE(ssl.VerificarAssinatura(alterado, msg, QStringLiteral("infNFe")));
    EXPECT_EQ(msg, QStringLiteral("O resumo (DigestValue) não confere: o conteúdo de infNFe foi alterado depois da assinatura."));
    EXPECT_FALSE(ssl.VerificarAssinatura(semAssinatura(assinado), msg, QStringLiteral("infNFe")));
    EXPECT_EQ(msg, QStringLiteral("Assinatura não encontrada junto a infNFe."));
}

// ---- Schema validation -----------------------------------------------------------------------

struct CasoSchema
{
    const char* nome;
    bool assinar;
    // Takes the document and the local listener's URL and returns the text to validate.
    std::function<QString(const QString&, const QString&)> alterar; // (document, remote url)
    const char* schema;
    bool valido;
    // Takes the schema folder, so expected messages can hold full paths.
    std::function<QString(const QString&)> mensagem; // expected text in the message (schema folder)
};

void PrintTo(const CasoSchema& c, std::ostream* os)
{
    *os << c.nome;
}

// Leaves the document as it is, for cases that vary only the signing or the schema.
QString igual(const QString& x, const QString&)
{
    return x;
}

const CasoSchema casosSchema[] = {
    {"Valido", true, igual, "nfe_v4.00.xsd", true, {}},
    {"SemAssinatura", false, igual, "nfe_v4.00.xsd", false,
     [](const QString&) {
         return QStringLiteral("Element '{http://www.portalfiscal.inf.br/nfe}NFe': Missing child element(s). Expected is one "
                               "of ( {http://www.portalfiscal.inf.br/nfe}infNFeSupl, "
                               "{http://www.w3.org/2000/09/xmldsig#}Signature ).");
     }},
    {"ForaDeOrdem", true,
     [](const QString& x, const QString&) {
         QString r = x;
         // cNF and natOp swap places, so libxml2 reports natOp where cNF was expected.
         return r.replace(QStringLiteral("<cNF>12345678</cNF><natOp>VENDA DE MERCADORIA</natOp>"),
                          QStringLiteral("<natOp>VENDA DE MERCADORIA</natOp><cNF>12345678</cNF>"));
     },
     "nfe_v4.00.xsd", false,
     [](const QString&) {
         return QStringLiteral("Element '{http://www.portalfiscal.inf.br/nfe}natOp': This element is not expected. "
                               "Expected is ( {http://www.portalfiscal.inf.br/nfe}cNF ).");
     }},
    {"PaiErrado", true,
     [](const QString& x, const QString&) {
         QString r = x;
         // CRT moves inside enderEmit, where the schema does not allow it.
         return r.replace(QStringLiteral("<CEP>01001000</CEP><cPais>1058</cPais><xPais>BRASIL</xPais></enderEmit>"),
                          QStringLiteral("<CEP>01001000</CEP><cPais>1058</cPais><xPais>BRASIL</xPais><CRT>1</CRT></enderEmit>"));
     },
     "nfe_v4.00.xsd", false,
     [](const QString&) {
         return QStringLiteral("Element '{http://www.portalfiscal.inf.br/nfe}CRT': This element is not expected.");
     }},
    {"SchemaAusente", true, igual, "nao_existe_v4.00.xsd", false,
     [](const QString& pasta) { return QStringLiteral("Arquivo de schema não encontrado: ") + pasta + QStringLiteral("/nao_existe_v4.00.xsd"); }},
    {"DoctypeComEntidadeExterna", true,
     [](const QString& x, const QString& remoto) {
         QString r = x;
         // After the XML declaration this inserts a DOCTYPE with an external DTD and two external
         // entities, one pointing at the certificate PEM and one at the local listener; xNome then
         // references both. Validation must fail with an entity-reference message.
         r.replace(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"),
                   QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE NFe SYSTEM \"") + remoto
                       + QStringLiteral("\" [<!ENTITY segredo SYSTEM \"file://") + pki().certificadoPem(Titular::ECnpj)
                       + QStringLiteral("\"><!ENTITY remoto SYSTEM \"") + remoto + QStringLiteral("\">]>"));
         return r.replace(QStringLiteral("<xNome>LOJA MODELO LTDA</xNome>"), QStringLiteral("<xNome>&segredo;&remoto;</xNome>"));
     },
     "nfe_v4.00.xsd", false, [](const QString&) { return QStringLiteral("entity reference"); }},
};

class Schema : public ::testing::TestWithParam<CasoSchema>
{
};

TEST_P(Schema, ValidaComAsMensagensDoLibxml2)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    const QString pasta = PastaEsquemasNFe();
    const CasoSchema& c = GetParam();
    TDFeSSL ssl;
    configurar(ssl, pki().pfx(Titular::ECnpj));
    QString doc = DocumentosTeste::ler(QStringLiteral("nfe55.xml"));
    // Signing comes before the alteration, so altered cases carry a signature that no longer
    // matches; XSD validation looks only at the structure.
    if (c.assinar)
        doc = ssl.Assinar(doc, QStringLiteral("NFe"), QStringLiteral("infNFe"));
    LocalListener escuta;
    doc = c.alterar(doc, escuta.url(QStringLiteral("/x.dtd")));

    QString msg;
    EXPECT_EQ(ssl.Validar(doc, pasta + u'/' + QString::fromLatin1(c.schema), msg), c.valido) << msg.toStdString();
    if (c.mensagem) {
        EXPECT_TRUE(msg.contains(c.mensagem(pasta))) << msg.toStdString();
    }
    // Checked for every case: no message may hold the certificate's PEM, and nothing may have
    // connected to the listener.
    EXPECT_FALSE(msg.contains(QStringLiteral("BEGIN CERTIFICATE")));
    EXPECT_FALSE(escuta.anyoneConnected());
}

INSTANTIATE_TEST_SUITE_P(Casos, Schema, ::testing::ValuesIn(casosSchema),
                         [](const auto& caso) { return std::string(caso.param.nome); });

// ---- Hashes ----------------------------------------------------------------------------------

TEST(TDFeSSL, CalcularHashConfereComAsFerramentas)
{
    TDFeSSL ssl;
    configurar(ssl, pki().pfx(Titular::ECnpj));
    const QByteArray dados = "35250311222333000181650010000001231123456782|2|2|14|50.00|1|12345678909";

    const ToolResult sha1 = runTool("sha1sum", {}, dados);
    ASSERT_TRUE(sha1.ok());
    // sha1sum prints the digest first as 40 lowercase hex characters; CalcularHash in hexadecimal
    // must give the same digits in uppercase.
    EXPECT_EQ(ssl.CalcularHash(dados, TSSLDgst::dgstSHA1, TSSLHashFormato::hfHexa),
              QString::fromLatin1(sha1.output.left(40)).toUpper());

    // With the last argument true, the Base64 result is a signature of the data, which openssl
    // verifies below with the certificate's public key.
    const QByteArray assinatura = QByteArray::fromBase64(
        ssl.CalcularHash(dados, TSSLDgst::dgstSHA1, TSSLHashFormato::hfBase64, true).toLatin1());
    QTemporaryDir pasta;
    // Writes a file in the temporary folder and returns its path; it uses EXPECT rather than
    // ASSERT because the lambda returns a value.
    auto gravar = [&](const char* nome, const QByteArray& conteudo) {
        QFile f(pasta.filePath(QString::fromLatin1(nome)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
        return f.fileName();
    };
    const QString pub = pasta.filePath(QStringLiteral("pub.pem"));
    // The public key is extracted from the signer's certificate PEM into pub.pem for openssl dgst
    // -verify.
    ASSERT_TRUE(runTool("openssl", {"x509", "-in", pki().certificadoPem(Titular::ECnpj), "-pubkey", "-noout", "-out", pub}).ok());
    const ToolResult v = runTool("openssl", {"dgst", "-sha1", "-verify", pub, "-signature", gravar("sig", assinatura),
                                             gravar("dados", dados)});
    EXPECT_TRUE(v.output.contains("Verified OK")) << v.output.constData() << v.errors.constData();
}

} // namespace
