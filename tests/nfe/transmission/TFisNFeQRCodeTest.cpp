// The NFC-e QR code, its consultation address and the contingency key, against texts built here
// from the layout's rules, hashes from sha1sum and signatures checked by openssl.

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "nfe/model/TNFe.h"
#include "nfe/model/codes/ConversaoUFEventos.h"
#include "nfe/transmission/EFisNFeException.h"
#include "nfe/transmission/TFisNFe.h"
#include "nfe/transmission/TWebServicesConf.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/FisNFeTeste.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestPki.h"

namespace {

using Q = TnfVersaoQrCode;
using V = TnfVersaoDF;

// A homologation key of Paraná, on-line (35th digit 1), and its off-line twin (9).
const QString CHAVE = QStringLiteral("41260111222333000181650010000001231123456780");
// Differs from CHAVE only in the 35th digit, which is enough to send the version-2 and version-3
// builders down their off-line branches (day, value and digest, or a signature).
const QString CHAVE_OFFLINE = QStringLiteral("41260111222333000181650010000001239123456780");
// Stored as the signature's DigestValue. Version 1 and off-line version 2 carry it as the
// hexadecimal of its UTF-8 bytes, not as the Base64 text itself.
const QString DIGEST = QStringLiteral("q1Ww3+Dsa/Fv8W0q7k2lWm1rC0o=");
// The Paraná homologation address the built-in table is expected to hold. It has no '?', so the
// code adds "?chNFe=" or "?p=" itself.
const QString BASE_PR = QStringLiteral("http://www.fazenda.pr.gov.br/nfce/qrcode");

// Feeds the UTF-8 text to sha1sum on stdin and keeps the first 40 characters, the hex digest
// before the file marker. It upper-cases them to match the code's hash form. A tool failure
// records a non-fatal failure and still returns the short text, so the comparison that uses it
// fails as well.
QString sha1sum(const QString& texto)
{
    const ToolResult r = runTool(QStringLiteral("sha1sum"), {}, texto.toUtf8());
    EXPECT_TRUE(r.ok()) << r.errors.constData();
    return QString::fromLatin1(r.output.left(40)).toUpper();
}

// Two hex characters per UTF-8 byte, e.g. "A" gives "41". QByteArray::toHex writes lower case, so
// only the upper-case form needs converting.
QString hexa(const QString& texto, bool minusculo)
{
    const QByteArray h = texto.toUtf8().toHex();
    return QString::fromLatin1(minusculo ? h : h.toUpper());
}

// An NFC-e as the QR code reads it: key, environment, date, recipient, totals, digest.
void preencher(TNFe& nfe, const QString& chave, int cUF = 41)
{
    // The "NFe" prefix is kept as in the XML Id. The expected texts show the bare 44 digits after
    // chNFe= or p=, so the code strips it.
    nfe.infNFe.ID = QStringLiteral("NFe") + chave;
    nfe.infNFe.Versao = 4.0;
    nfe.Ide.cUF = cUF;
    nfe.Ide.modelo = 65;
    nfe.Ide.tpAmb = TFisTipoAmbiente::taHomologacao;
    nfe.Ide.dEmi = DataEmissaoDocumentosTeste();
    // Punctuated on purpose: every expected text has "12345678909", which shows the code keeps
    // digits only.
    nfe.Dest.CNPJCPF = QStringLiteral("123.456.789-09");
    // Raw units are ten-thousandths: 105000 is 10.5000, written "10.50"; 12345 is 1.2345, written
    // "1.23".
    nfe.Total.ICMSTot.vNF = Currency::fromRaw(105000);
    nfe.Total.ICMSTot.vICMS = Currency::fromRaw(12345);
    nfe.signature.DigestValue = DIGEST;
}

// Replaces the QR-code address of a state's homologation section and reloads the table.
void definirURLQRCode(TFisNFe& fisNFe, const QString& uf, const QString& url)
{
    // Reads the parameter text, rewrites the "URL-QRCode=" lines of section "[NFCe_<uf>_H]" up to
    // the next '[' header, and stores it back. ASSERT_GE only returns from this helper, so a
    // missing section fails the test but lets it run on.
    TWebServicesConf& ws = fisNFe.Configuracoes().WebServices();
    ws.LerParams();
    QStringList linhas = ws.Params();
    const qsizetype secao = linhas.indexOf(QStringLiteral("[NFCe_") + uf + QStringLiteral("_H]"));
    ASSERT_GE(secao, 0);
    for (qsizetype i = secao + 1; i < linhas.size() && !linhas[i].startsWith(u'['); ++i)
        if (linhas[i].startsWith(QStringLiteral("URL-QRCode=")))
            linhas[i] = QStringLiteral("URL-QRCode=") + url;
    ws.setParams(linhas);
    // Without reloading, the service table would keep serving the old address.
    fisNFe.CarregarTabelaServicos(false);
}

// The members are initialised in declaration order. teste must therefore stay above fisNFe, which
// binds to the object teste holds.
class QRCode : public ::testing::Test
{
protected:
    FisNFeTeste teste{TnfModeloDF::moNFCe};
    TFisNFe& fisNFe = teste.nfe();
    TNFe nfe;

    // GetURLQRCode reads this setting on each call, so a test may switch versions between calls on
    // the same document.
    void versao(Q v) { fisNFe.Configuracoes().Geral().setVersaoQRCode(v); }
};

// ---- Version -----------------------------------------------------------------------------------

TEST(QRCodeVersao, AjustarVersaoQRCode)
{
    struct Caso
    {
        Q configurada;
        V layout;
        Q esperada;
    };
    // With layout 4.00, veqr000 is raised to veqr100 and the other versions are kept. With layouts
    // 3.10 and 2.00, any version falls back to veqr000.
    const Caso casos[] = {
        {Q::veqr000, V::ve400, Q::veqr100}, {Q::veqr100, V::ve400, Q::veqr100}, {Q::veqr200, V::ve400, Q::veqr200},
        {Q::veqr300, V::ve400, Q::veqr300}, {Q::veqr200, V::ve310, Q::veqr000}, {Q::veqr300, V::ve200, Q::veqr000},
    };
    // The message names the configured version as a number and the layout, so a failing case can
    // be told apart.
    for (const Caso& c : casos)
        EXPECT_EQ(TFisNFe::AjustarVersaoQRCode(c.configurada, c.layout), c.esperada)
            << static_cast<int>(c.configurada) << " " << VersaoDFToStr(c.layout).toStdString();
}

TEST_F(QRCode, VersaoEscolhidaPeloLayout)
{
    preencher(nfe, CHAVE);
    versao(Q::veqr200);
    // Layout 3.10 forces the adjusted version to veqr000, yet the text is still in the version-1
    // form with nVersao=100.
    nfe.infNFe.Versao = 3.1;
    EXPECT_TRUE(fisNFe.GetURLQRCode(nfe).startsWith(BASE_PR + QStringLiteral("?chNFe=") + CHAVE + QStringLiteral("&nVersao=100&")));
    nfe.infNFe.Versao = 4.0;
    // With layout 4.0, veqr000 is adjusted to veqr100, so the chNFe form appears again.
    versao(Q::veqr000);
    EXPECT_TRUE(fisNFe.GetURLQRCode(nfe).startsWith(BASE_PR + QStringLiteral("?chNFe=")));
    versao(Q::veqr200);
    EXPECT_TRUE(fisNFe.GetURLQRCode(nfe).startsWith(BASE_PR + QStringLiteral("?p=") + CHAVE + QStringLiteral("|2|")));
    versao(Q::veqr300);
    // On-line version 3 ends at the environment field, with no token and no hash.
    EXPECT_EQ(fisNFe.GetURLQRCode(nfe), BASE_PR + QStringLiteral("?p=") + CHAVE + QStringLiteral("|3|2"));
}

// ---- Version 2 -----------------------------------------------------------------------------------

TEST_F(QRCode, Versao2OnLine)
{
    preencher(nfe, CHAVE);
    // The fields are the key, the QR version and the environment (2 for homologation). Then come
    // the CSC id, written as 1, and the hash of the text so far plus the CSC.
    const QString parametros = CHAVE + QStringLiteral("|2|2|");
    const QString esperado = BASE_PR + QStringLiteral("?p=") + parametros + QStringLiteral("1|")
                             + sha1sum(parametros + QStringLiteral("1") + QString::fromLatin1(FisNFeTeste::CSC));
    EXPECT_EQ(fisNFe.GetURLQRCodeV2(nfe), esperado);
    EXPECT_TRUE(esperado.contains(QRegularExpression(QStringLiteral("\\|1\\|[0-9A-F]{40}$"))));
}

TEST_F(QRCode, Versao2OffLineComDiaValorEDigest)
{
    preencher(nfe, CHAVE_OFFLINE);
    // Off-line adds the day of issue, the total and the digest hex in lower case, between the
    // environment and the CSC id.
    const QString parametros = CHAVE_OFFLINE + QStringLiteral("|2|2|15|10.50|") + hexa(DIGEST, true) + u'|';
    EXPECT_EQ(fisNFe.GetURLQRCodeV2(nfe),
              BASE_PR + QStringLiteral("?p=") + parametros + QStringLiteral("1|")
                  + sha1sum(parametros + QStringLiteral("1") + QString::fromLatin1(FisNFeTeste::CSC)));
}

TEST_F(QRCode, MarcadoresJaPresentesNaoSeRepetem)
{
    preencher(nfe, CHAVE);
    // The configured address already ends in "?p=", and versions 2 and 3 must not add a second
    // marker.
    definirURLQRCode(fisNFe, QStringLiteral("PR"), QStringLiteral("https://qr.exemplo/nfce?p="));
    EXPECT_TRUE(fisNFe.GetURLQRCodeV2(nfe).startsWith(QStringLiteral("https://qr.exemplo/nfce?p=") + CHAVE));
    EXPECT_TRUE(fisNFe.GetURLQRCodeV3(nfe).startsWith(QStringLiteral("https://qr.exemplo/nfce?p=") + CHAVE));
    // An address that already holds a query makes version 1 join with '&' instead of '?'.
    definirURLQRCode(fisNFe, QStringLiteral("PR"), QStringLiteral("https://qr.exemplo/nfce?origem=pdv"));
    EXPECT_TRUE(fisNFe.GetURLQRCodeV1(nfe).startsWith(QStringLiteral("https://qr.exemplo/nfce?origem=pdv&chNFe=") + CHAVE));
}

// ---- Version 1 -----------------------------------------------------------------------------------

class QRCodeVersao1 : public QRCode, public ::testing::WithParamInterface<int>
{
};

// The hexadecimal date and digest are lower case in SP, PR and MS only.
TEST_P(QRCodeVersao1, TextoDaConsulta)
{
    const int cUF = GetParam();
    // The codes 35, 41 and 50 are SP, PR and MS.
    const bool minusculo = cUF == 35 || cUF == 41 || cUF == 50;
    preencher(nfe, CHAVE, cUF);
    // The token id is zero-padded to six digits: 1 gives "000001". Version 1 hashes these
    // parameters plus the CSC, without the id that version 2 puts before the CSC.
    const QString parametros = QStringLiteral("chNFe=") + CHAVE
                               + QStringLiteral("&nVersao=100&tpAmb=2&cDest=12345678909&dhEmi=")
                               + hexa(QStringLiteral("2026-01-15T10:30:00-03:00"), minusculo)
                               + QStringLiteral("&vNF=10.50&vICMS=1.23&digVal=") + hexa(DIGEST, minusculo)
                               + QStringLiteral("&cIdToken=000001");
    // The base address comes from the table itself, so the test follows whatever each state's
    // homologation section holds.
    const QString base = fisNFe.LerURLDeParams(QStringLiteral("NFCe"), CodigoUFToSigla(cUF),
                                               TFisTipoAmbiente::taHomologacao, QStringLiteral("URL-QRCode"), 1);
    ASSERT_FALSE(base.isEmpty());
    EXPECT_EQ(fisNFe.GetURLQRCodeV1(nfe),
              base + (base.contains(u'?') ? u'&' : u'?') + parametros + QStringLiteral("&cHashQRCode=")
                  + sha1sum(parametros + QString::fromLatin1(FisNFeTeste::CSC)));

    // A foreign recipient's id goes as it is; none leaves cDest out.
    nfe.Dest.idEstrangeiro = QStringLiteral("AB-123");
    EXPECT_TRUE(fisNFe.GetURLQRCodeV1(nfe).contains(QStringLiteral("&tpAmb=2&cDest=AB-123&dhEmi=")));
    nfe.Dest.idEstrangeiro.clear();
    nfe.Dest.CNPJCPF.clear();
    // With no document of either kind, the whole "&cDest=" pair is dropped, not sent empty.
    EXPECT_TRUE(fisNFe.GetURLQRCodeV1(nfe).contains(QStringLiteral("&tpAmb=2&dhEmi=")));
}

// Three lower-case states and three upper-case ones, each named by its acronym.
INSTANTIATE_TEST_SUITE_P(Estados, QRCodeVersao1, ::testing::Values(35, 41, 50, 31, 43, 53),
                         [](const auto& i) { return CodigoUFToSigla(i.param).toStdString(); });

// ---- Version 3 -----------------------------------------------------------------------------------

TEST_F(QRCode, Versao3OnLineSemHash)
{
    preencher(nfe, CHAVE);
    EXPECT_EQ(fisNFe.GetURLQRCodeV3(nfe), BASE_PR + QStringLiteral("?p=") + CHAVE + QStringLiteral("|3|2"));
}

TEST_F(QRCode, Versao3OffLineAssinadaComOCertificado)
{
    preencher(nfe, CHAVE_OFFLINE);
    const QString texto = fisNFe.GetURLQRCodeV3(nfe);
    const QString prefixo = BASE_PR + QStringLiteral("?p=");
    ASSERT_TRUE(texto.startsWith(prefixo));
    const QStringList campos = texto.mid(prefixo.size()).split(u'|');
    // Seven data fields plus the signature. A split on '|' would give more if the signature held
    // that character, and Base64 never does.
    ASSERT_EQ(campos.size(), 8);
    EXPECT_EQ(campos.mid(0, 7),
              (QStringList{CHAVE_OFFLINE, QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("15"),
                           QStringLiteral("10.50"), QStringLiteral("2"), QStringLiteral("12345678909")}));

    // openssl checks the signature of the text before it with the certificate's public key.
    QTemporaryDir pasta;
    const QString dados = pasta.filePath(QStringLiteral("dados"));
    const QString assinatura = pasta.filePath(QStringLiteral("assinatura"));
    const QString chavePublica = pasta.filePath(QStringLiteral("publica.pem"));
    QFile f(dados);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The signed text is the seven fields joined by '|', without the address or the "?p=" before
    // them.
    f.write(campos.mid(0, 7).join(u'|').toUtf8());
    f.close();
    QFile s(assinatura);
    ASSERT_TRUE(s.open(QIODevice::WriteOnly));
    // The last field is Base64, and openssl wants the raw signature bytes.
    s.write(QByteArray::fromBase64(campos[7].toLatin1()));
    s.close();
    // Takes the public key out of the ECnpj test certificate, so the check passes only if that
    // certificate's private key signed.
    const ToolResult publica = runTool(QStringLiteral("openssl"),
                                       {QStringLiteral("x509"), QStringLiteral("-pubkey"), QStringLiteral("-noout"),
                                        QStringLiteral("-in"), TestPki::instance().certificadoPem(TestPki::Titular::ECnpj)});
    ASSERT_TRUE(publica.ok()) << publica.errors.constData();
    QFile p(chavePublica);
    ASSERT_TRUE(p.open(QIODevice::WriteOnly));
    p.write(publica.output);
    p.close();
    // openssl dgst -verify exits non-zero when the signature does not match, which fails r.ok().
    const ToolResult r = runTool(QStringLiteral("openssl"), {QStringLiteral("dgst"), QStringLiteral("-sha1"),
                                                             QStringLiteral("-verify"), chavePublica,
                                                             QStringLiteral("-signature"), assinatura, dados});
    EXPECT_TRUE(r.ok()) << r.output.constData() << r.errors.constData();
}

TEST_F(QRCode, Versao3TipoDoDestinatario)
{
    preencher(nfe, CHAVE_OFFLINE);
    struct Caso
    {
        QString idEstrangeiro;
        QString documento;
        QString esperado;
    };
    // The recipient type is 3 for a foreign id, 2 for an 11-digit CPF and 1 for a 14-digit CNPJ.
    // With none, both the type and document fields stay empty after the value.
    const Caso casos[] = {
        {QStringLiteral("PASS-77"), QString(), QStringLiteral("|3|PASS-77|")},
        {QString(), QStringLiteral("123.456.789-09"), QStringLiteral("|2|12345678909|")},
        {QString(), QStringLiteral("11.222.333/0001-81"), QStringLiteral("|1|11222333000181|")},
        {QString(), QString(), QStringLiteral("|10.50|||")},
    };
    // The same document is reused, so both fields are reset on every pass.
    for (const Caso& c : casos) {
        nfe.Dest.idEstrangeiro = c.idEstrangeiro;
        nfe.Dest.CNPJCPF = c.documento;
        EXPECT_TRUE(fisNFe.GetURLQRCodeV3(nfe).contains(c.esperado)) << c.esperado.toStdString();
    }
}

// ---- Explicit values, consultation address, the CSC -------------------------------------------------

TEST_F(QRCode, FormaDeValoresExplicitos)
{
    const auto gerar = [this](Q v) {
        versao(v);
        // The spaces around the CPF must be dropped: the result has to equal the document form
        // built from the punctuated "123.456.789-09".
        return fisNFe.GetURLQRCode(41, TFisTipoAmbiente::taHomologacao, QStringLiteral("NFe") + CHAVE,
                                   QStringLiteral(" 12345678909 "), DataEmissaoDocumentosTeste(),
                                   Currency::fromRaw(105000), Currency::fromRaw(12345), DIGEST, 4.0);
    };
    const QString csc = QString::fromLatin1(FisNFeTeste::CSC);
    preencher(nfe, CHAVE);
    // veqr000 is adjusted to version 1 under layout 4.0, as in the AjustarVersaoQRCode cases.
    EXPECT_EQ(gerar(Q::veqr000), fisNFe.GetURLQRCodeV1(nfe));
    EXPECT_EQ(gerar(Q::veqr100), fisNFe.GetURLQRCodeV1(nfe));
    EXPECT_EQ(gerar(Q::veqr200), fisNFe.GetURLQRCodeV2(nfe));
    // Version 3 gives the version-2 text with "3" in its second field (a hash, no signature).
    const QString p3 = CHAVE + QStringLiteral("|3|2|");
    EXPECT_EQ(gerar(Q::veqr300), BASE_PR + QStringLiteral("?p=") + p3 + QStringLiteral("1|") + sha1sum(p3 + u'1' + csc));
}

TEST_F(QRCode, EnderecoDeConsultaPorVersao)
{
    // The built-in table has one address per state and environment, whatever the QR version.
    for (const Q v : {Q::veqr000, Q::veqr100, Q::veqr200, Q::veqr300}) {
        versao(v);
        EXPECT_EQ(fisNFe.GetURLConsultaNFCe(41, TFisTipoAmbiente::taHomologacao, 4.0),
                  QStringLiteral("http://www.fazenda.pr.gov.br/nfce/consulta"));
        EXPECT_EQ(fisNFe.GetURLConsultaNFCe(35, TFisTipoAmbiente::taProducao, 3.1),
                  QStringLiteral("https://www.nfce.fazenda.sp.gov.br/NFCeConsultaPublica"));
        EXPECT_EQ(fisNFe.GetURLConsultaNFCe(35, TFisTipoAmbiente::taHomologacao, 4.0),
                  QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/NFCeConsultaPublica"));
    }
}

TEST_F(QRCode, SemCSCNaoHaQRCodeComHash)
{
    preencher(nfe, CHAVE);
    // With the CSC cleared, versions 1 and 2 must refuse to build a hash. veqr000 is left out of
    // the loop.
    fisNFe.Configuracoes().Geral().setCSC(QString());
    const QString mensagem = QStringLiteral("CSC não informado: configure o identificador e o código CSC da NFC-e.");
    for (const Q v : {Q::veqr100, Q::veqr200}) {
        versao(v);
        try {
            (void)fisNFe.GetURLQRCode(nfe);
            // Reached only if no exception was thrown.
            ADD_FAILURE() << "deveria recusar sem CSC";
        } catch (const EFisNFeException& e) {
            EXPECT_EQ(e.mensagem(), mensagem);
        }
    }
    versao(Q::veqr300);
    // On-line version 3 carries no hash, so it still works without a CSC.
    EXPECT_EQ(fisNFe.GetURLQRCode(nfe), BASE_PR + QStringLiteral("?p=") + CHAVE + QStringLiteral("|3|2"));
}

// ---- Contingency key -------------------------------------------------------------------------------

struct CasoContingencia
{
    const char* nome;
    // A captureless lambda converts to this pointer, which keeps the case a plain aggregate for
    // ::testing::Values.
    void (*ajustar)(TNFe&);
    QString esperada; // 35 digits; the check digit is appended by the test when given
};

// GoogleTest finds this overload in the case's own namespace and prints a failing parameter by
// name instead of as raw bytes.
void PrintTo(const CasoContingencia& c, std::ostream* os)
{
    *os << c.nome;
}

// An outgoing document to a CPF in São Paulo, security form, 1050.12 with ICMS and without ST.
void base(TNFe& nfe)
{
    // Traced on "Base": 35 is the recipient's state, then 2 for contingency. Next comes the CPF
    // zero-padded to 14 digits and the total in cents padded to 14 (1050.12 gives 105012). After
    // that, 1 for ICMS present, 2 for no ST, and the day, 15.
    nfe.Ide.tpNF = TTipoNFe::tnSaida;
    nfe.Ide.tpEmis = TFisTipoEmissao::teContingencia;
    nfe.Ide.dEmi = DataEmissaoDocumentosTeste();
    nfe.Dest.CNPJCPF = QStringLiteral("12345678909");
    nfe.Dest.EnderDest.UF = QStringLiteral("SP");
    nfe.Dest.EnderDest.cMun = 3550308;
    // Its first two digits, 41, become the state of an incoming document, as the "Entrada" case
    // shows.
    nfe.Emit.EnderEmit.cMun = 4106902;
    // 10501200 raw is 1050.1200.
    nfe.Total.ICMSTot.vNF = Currency::fromRaw(10501200);
    nfe.Total.ICMSTot.vICMS = Currency::fromRaw(100);
}

class ChaveContingencia : public ::testing::TestWithParam<CasoContingencia>
{
};

TEST_P(ChaveContingencia, Digitos)
{
    const CasoContingencia& c = GetParam();
    TNFe nfe;
    base(nfe);
    c.ajustar(nfe);
    // Built from the document alone, with no configuration.
    const QString chave = TFisNFe::GerarChaveContingencia(nfe);
    ASSERT_EQ(chave.size(), 36) << chave.toStdString();
    EXPECT_EQ(chave.left(35), c.esperada);
    // The 36th character must be the check digit of the expected 35, tested on its own below.
    EXPECT_EQ(chave.right(1).toInt(), TFisNFe::DigitoChaveContingencia(c.esperada));
}

INSTANTIATE_TEST_SUITE_P(
    Casos, ChaveContingencia,
    ::testing::Values(
        CasoContingencia{"Base", [](TNFe&) {}, QStringLiteral("35200012345678909000000001050121215")},
        CasoContingencia{"Entrada", [](TNFe& n) { n.Ide.tpNF = TTipoNFe::tnEntrada; },
                         QStringLiteral("41200012345678909000000001050121215")},
        CasoContingencia{"Estrangeiro",
                         [](TNFe& n) {
                             // A foreign state gives 99 and fourteen zeros in place of the
                             // document.
                             n.Dest.EnderDest.UF = QStringLiteral("EX");
                             n.Dest.CNPJCPF = QStringLiteral("X9");
                         },
                         QStringLiteral("99200000000000000000000001050121215")},
        CasoContingencia{"FSDA", [](TNFe& n) { n.Ide.tpEmis = TFisTipoEmissao::teFSDA; },
                         QStringLiteral("35500012345678909000000001050121215")},
        CasoContingencia{"SVCAN", [](TNFe& n) { n.Ide.tpEmis = TFisTipoEmissao::teSVCAN; },
                         QStringLiteral("35600012345678909000000001050121215")},
        CasoContingencia{"SVCRS", [](TNFe& n) { n.Ide.tpEmis = TFisTipoEmissao::teSVCRS; },
                         QStringLiteral("35700012345678909000000001050121215")},
        CasoContingencia{"Normal", [](TNFe& n) { n.Ide.tpEmis = TFisTipoEmissao::teNormal; },
                         QStringLiteral("35000012345678909000000001050121215")},
        CasoContingencia{"OffLine", [](TNFe& n) { n.Ide.tpEmis = TFisTipoEmissao::teOffLine; },
                         QStringLiteral("35000012345678909000000001050121215")},
        CasoContingencia{"MeioCentavoParaPar", [](TNFe& n) { n.Total.ICMSTot.vNF = Currency::fromRaw(100050); },
                         QStringLiteral("35200012345678909000000000010001215")},
        CasoContingencia{"MeioCentavoParaCima", [](TNFe& n) { n.Total.ICMSTot.vNF = Currency::fromRaw(100150); },
                         QStringLiteral("35200012345678909000000000010021215")},
        CasoContingencia{"AcimaDoMeio", [](TNFe& n) { n.Total.ICMSTot.vNF = Currency::fromRaw(100051); },
                         QStringLiteral("35200012345678909000000000010011215")},
        CasoContingencia{"SemICMSComST",
                         [](TNFe& n) {
                             // A zero ICMS turns its flag to 2, while a single raw unit of ST,
                             // 0.0001, already counts as present and gives 1.
                             n.Total.ICMSTot.vICMS = Currency();
                             n.Total.ICMSTot.vST = Currency::fromRaw(1);
                         },
                         QStringLiteral("35200012345678909000000001050122115")},
        CasoContingencia{"DocumentoLongo", [](TNFe& n) { n.Dest.CNPJCPF = QStringLiteral("112223330001819999"); },
                         QStringLiteral("35211222333000181000000001050121215")}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST(ChaveContingencia, DigitoVerificador)
{
    // Worked out by hand: sums 430 (remainder 1, digit 0) and 192 (remainder 5, digit 6).
    EXPECT_EQ(TFisNFe::DigitoChaveContingencia(QStringLiteral("35200012345678909000000001050121215")), 0);
    EXPECT_EQ(TFisNFe::DigitoChaveContingencia(QStringLiteral("99500000000000000000000001234222115")), 6);
    // Other characters are skipped, only the first 35 digits count, fewer give 0.
    EXPECT_EQ(TFisNFe::DigitoChaveContingencia(QStringLiteral("9950 0000 0000 0000 0000 0000 0123 4222 115")), 6);
    EXPECT_EQ(TFisNFe::DigitoChaveContingencia(QStringLiteral("99500000000000000000000001234222115") + u'7'), 6);
    // Thirty-four digits are not enough, so the result is 0.
    EXPECT_EQ(TFisNFe::DigitoChaveContingencia(QStringLiteral("9950000000000000000000000123422211")), 0);
}

} // namespace
