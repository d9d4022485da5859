// The collection's signing on the writer's documents with the test PKI: the NF-e signed,
// verified, validated and saved where the folder rules say; the NFC-e in every QR-code case,
// written again around the part that was signed, which must come out byte for byte; a tampered
// document. Files go through xmlsec1 and the official schema; the NFC-e files are kept in
// <build>/test-output/nfce-qr.

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "nfe/model/TNFe.h"
#include "nfe/transmission/EFisNFeException.h"
#include "nfe/transmission/TArquivosConfNFe.h"
#include "tests/support/EsquemaNFeTeste.h"
#include "tests/support/FisNFeTeste.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScopedClock.h"
#include "tests/support/TestPki.h"

namespace {

// Checks the collection's signing end to end with the FisNFeTeste engine and the test PKI. Each
// test adds one document to the collection, calls Assinar, then compares the signed text with
// XMLOriginal, the saved file and the signature fields, and runs VerificarAssinatura and Validar.
// The helpers read a file back, cut out the infNFe element, and check a file with xmlsec1 or bytes
// against the official schema. The NF-e test runs once per EmissaoPathNFe setting under a fixed
// clock. The NFC-e test runs once per QR-code case.
QByteArray lerArquivo(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Takes the text from the first "<infNFe " up to the end of the first "</infNFe>" (9 is that tag's
// length). With inicio 10 and fim 100 it returns mid(10, 99), which ends at the tag's closing '>'.
// It returns empty when either tag is absent.
QString infNFe(const QString& xml)
{
    const qsizetype inicio = xml.indexOf(QStringLiteral("<infNFe "));
    const qsizetype fim = xml.indexOf(QStringLiteral("</infNFe>"));
    return inicio < 0 || fim < 0 ? QString() : xml.mid(inicio, fim + 9 - inicio);
}

void verificarComXmlsec(const QString& arquivo)
{
    EXPECT_TRUE(AssinaturaXmlsec1Valida(arquivo, InfNFeXmlsec1()));
}

void validarNoEsquema(const QByteArray& xml)
{
    // The schema messages are joined one per line, so a failure shows all of them.
    const TResultadoEsquema resultado = ValidarEsquemaNFe(xml, QStringLiteral("nfe_v4.00.xsd"));
    EXPECT_TRUE(resultado.Valido) << resultado.Mensagens.join(u'\n').toStdString();
}

// ---- NF-e ----------------------------------------------------------------------------------------

class AssinaturaNFe : public ::testing::TestWithParam<bool>
{
};

// Saved under GetPathNFe by year and month: of the emission date with EmissaoPathNFe, else of today.
TEST_P(AssinaturaNFe, AssinaValidaEGrava)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    const bool emissaoPathNFe = GetParam();
    FisNFeTeste teste;
    TArquivosConfNFe& arquivos = teste.nfe().Configuracoes().Arquivos();
    arquivos.setSepararPorAno(true);
    arquivos.setSepararPorMes(true);
    arquivos.setEmissaoPathNFe(emissaoPathNFe);
    // Today is pinned to June 2026 so the folder without EmissaoPathNFe is 2026/06. The 2026/01
    // folder expected otherwise is the month of the test document's emission date.
    ScopedClock hoje(QDateTime(QDate(2026, 6, 20), QTime(9, 0)));
    NotaFiscal& nota = teste.adicionar(PreencherNFeSimples);

    nota.Assinar();
    const QString assinado = nota.XMLAssinado();
    // After signing, XMLOriginal holds the signed text itself.
    EXPECT_EQ(assinado, nota.XMLOriginal());
    EXPECT_EQ(assinado.count(QStringLiteral("<Signature ")), 1);
    EXPECT_EQ(nota.NFe().signature.URI, QStringLiteral("#NFe") + nota.NumID());
    EXPECT_FALSE(nota.NFe().signature.DigestValue.isEmpty());
    // The trailing '<' makes the whole SignatureValue match, not just a prefix of it.
    EXPECT_TRUE(assinado.contains(QStringLiteral("<SignatureValue>") + nota.NFe().signature.SignatureValue + u'<'));
    EXPECT_TRUE(nota.VerificarAssinatura()) << nota.ErroValidacao().toStdString();
    EXPECT_NO_THROW(nota.Validar()) << nota.ErroValidacaoCompleto().toStdString();

    const QString arquivo = teste.pastaDocs() + (emissaoPathNFe ? QStringLiteral("2026/01/") : QStringLiteral("2026/06/"))
                            + nota.NumID() + QStringLiteral("-nfe.xml");
    // NomeArq stays empty even though the file is saved under the derived name.
    EXPECT_TRUE(nota.NomeArq().isEmpty());
    ASSERT_TRUE(QFile::exists(arquivo));
    EXPECT_EQ(lerArquivo(arquivo), assinado.toUtf8());
    verificarComXmlsec(arquivo);
    validarNoEsquema(lerArquivo(arquivo));

    // The collection-wide check leaves erros empty when every document verifies.
    QString erros;
    EXPECT_TRUE(teste.notas().VerificarAssinatura(erros));
    EXPECT_TRUE(erros.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(EmissaoPathNFe, AssinaturaNFe, ::testing::Bool(),
                         [](const auto& i) { return i.param ? "DataDeEmissao" : "DataDeHoje"; });

TEST(AssinaturaColecao, SoProcessadasNaoGravaNaAssinatura)
{
    FisNFeTeste teste;
    teste.nfe().Configuracoes().Arquivos().setSalvarApenasNFeProcessadas(true);
    NotaFiscal& nota = teste.adicionar(PreencherNFeSimples);
    nota.Assinar();
    EXPECT_FALSE(nota.XMLAssinado().isEmpty());
    // Passes when the documents folder is absent or empty, so nothing was saved at signing.
    EXPECT_FALSE(QDir(teste.pastaDocs()).exists() && !QDir(teste.pastaDocs()).isEmpty());
}

TEST(AssinaturaColecao, CertificadoDeOutroEmitente)
{
    FisNFeTeste teste;
    NotaFiscal& nota = teste.adicionar(PreencherNFeSimples);
    // A CNPJ other than the certificate holder's makes Assinar throw, and XMLOriginal is left
    // empty.
    nota.NFe().Emit.CNPJCPF = QStringLiteral("78393592000146");
    EXPECT_THROW(nota.Assinar(), EFisDFeException);
    EXPECT_TRUE(nota.XMLOriginal().isEmpty());
}

// Reading XMLAssinado of a fresh item signs it, and saves it as signing does.
TEST(AssinaturaColecao, XMLAssinadoDeItemNovoAssina)
{
    FisNFeTeste teste;
    NotaFiscal& nota = teste.adicionar(PreencherNFeSimples);
    const QString assinado = nota.XMLAssinado();
    EXPECT_TRUE(assinado.contains(QStringLiteral("<SignatureValue>")));
    EXPECT_EQ(lerArquivo(teste.pastaDocs() + nota.NumID() + QStringLiteral("-nfe.xml")), assinado.toUtf8());
}

TEST(AssinaturaColecao, DocumentoAlteradoNaoVerifica)
{
    FisNFeTeste teste;
    NotaFiscal& nota = teste.adicionar(PreencherNFeSimples);
    nota.Assinar();
    QString alterado = nota.XMLAssinado();
    const QString vNF = QStringLiteral("<vNF>");
    ASSERT_TRUE(alterado.contains(vNF));
    // Alters the first character of the vNF value, so the digest of infNFe no longer matches.
    alterado.replace(alterado.indexOf(vNF) + vNF.size(), 1, u'9');
    nota.setXMLOriginal(alterado);
    bool verificada = true;
    // A bad signature is reported by the return value and ErroValidacao, not by an exception.
    EXPECT_NO_THROW(verificada = nota.VerificarAssinatura());
    EXPECT_FALSE(verificada);
    // The message is a fixed prefix, the nNF and CRLF, then the detail; the length check below
    // makes sure some detail follows.
    EXPECT_TRUE(nota.ErroValidacao().startsWith(QStringLiteral("Falha na validação da assinatura da nota: ")
                                                + QString::number(nota.NFe().Ide.nNF) + QStringLiteral("\r\n")))
        << nota.ErroValidacao().toStdString();
    EXPECT_GT(nota.ErroValidacao().size(), 50);
    QString erros;
    EXPECT_FALSE(teste.notas().VerificarAssinatura(erros));
    // The collection gathers each document's error followed by CRLF; with one document that is its
    // error plus CRLF.
    EXPECT_EQ(erros, nota.ErroValidacao() + QStringLiteral("\r\n"));
}

// ---- NFC-e: one row per QR-code case --------------------------------------------------------------

struct CasoNFCe
{
    const char* nome;
    TnfVersaoQrCode versao;
    bool offLine;
    int cUF;
    QString inicioQRCode; // the QR text starts with it, the key following where it ends in "|" or "="
};

// Lets gtest print the case by its name instead of its raw bytes.
void PrintTo(const CasoNFCe& c, std::ostream* os)
{
    *os << c.nome;
}

class AssinaturaNFCe : public ::testing::TestWithParam<CasoNFCe>
{
};

TEST_P(AssinaturaNFCe, QRCodeForaDaParteAssinada)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    const CasoNFCe& c = GetParam();
    FisNFeTeste teste(TnfModeloDF::moNFCe);
    teste.nfe().Configuracoes().Geral().setVersaoQRCode(c.versao);
    NotaFiscal& nota = teste.adicionar(PreencherNFCeSimples);
    TNFe& nfe = nota.NFe();
    nfe.Ide.cUF = c.cUF;
    if (c.offLine) {
        nfe.Ide.tpEmis = TFisTipoEmissao::teOffLine;
        nfe.Ide.dhCont = DataEmissaoDocumentosTeste();
        nfe.Ide.xJust = QStringLiteral("Sem comunicacao com a SEFAZ no momento da venda");
    }
    QString assinadoPeloSigner;
    // Captures the text handed to the signer. Comparing its infNFe with the final one shows that
    // adding the QR code around the signed part left it byte for byte intact.
    teste.nfe().setOnAntesDeAssinar(
        [&assinadoPeloSigner](QString& xml, const QString&, const QString&) { assinadoPeloSigner = xml; });

    nota.Assinar();
    const QString xml = nota.XMLAssinado();
    EXPECT_EQ(xml, nota.XMLOriginal());
    ASSERT_FALSE(infNFe(assinadoPeloSigner).isEmpty());
    EXPECT_EQ(infNFe(xml), infNFe(assinadoPeloSigner));
    EXPECT_EQ(xml.count(QStringLiteral("<Signature ")), 1);

    const QString qrCode = nfe.infNFeSupl.qrCode;
    // All the shown cases end in '=', so the access key must follow the prefix directly.
    EXPECT_TRUE(qrCode.startsWith(c.inicioQRCode + (c.inicioQRCode.endsWith(u'=') ? nota.NumID() : QString())))
        << qrCode.toStdString();
    // NumID is the bare key (the URI above is "#NFe" plus it). Index 34 is the emission type: '9'
    // when off line, '1' otherwise.
    EXPECT_EQ(nota.NumID().at(34), c.offLine ? u'9' : u'1');
    EXPECT_FALSE(nfe.infNFeSupl.urlChave.isEmpty());
    EXPECT_TRUE(xml.contains(QStringLiteral("<urlChave>") + nfe.infNFeSupl.urlChave + QStringLiteral("</urlChave>")));

    EXPECT_TRUE(nota.VerificarAssinatura()) << nota.ErroValidacao().toStdString();
    EXPECT_NO_THROW(nota.Validar()) << nota.ErroValidacaoCompleto().toStdString();
    const QString salvo = teste.pastaDocs() + nota.NumID() + QStringLiteral("-nfe.xml");
    EXPECT_EQ(lerArquivo(salvo), xml.toUtf8());

    // Each case keeps its own copy by name. The old copy is removed first because QFile::copy does
    // not overwrite an existing file.
    const QString pasta = QStringLiteral(ZAVO_BINARY_DIR "/test-output/nfce-qr/");
    QDir().mkpath(pasta);
    const QString copia = pasta + QString::fromLatin1(c.nome) + QStringLiteral(".xml");
    QFile::remove(copia);
    ASSERT_TRUE(QFile::copy(salvo, copia));
    verificarComXmlsec(copia);
    validarNoEsquema(lerArquivo(copia));
}

// Shared by the cases with cUF 41; São Paulo (35) has its own prefix.
const QString PR = QStringLiteral("http://www.fazenda.pr.gov.br/nfce/qrcode");

INSTANTIATE_TEST_SUITE_P(
    Casos, AssinaturaNFCe,
    ::testing::Values(
        CasoNFCe{"v1", TnfVersaoQrCode::veqr100, false, 41, PR + QStringLiteral("?chNFe=")},
        CasoNFCe{"v2OnLine", TnfVersaoQrCode::veqr200, false, 41, PR + QStringLiteral("?p=")},
        CasoNFCe{"v2OffLine", TnfVersaoQrCode::veqr200, true, 41, PR + QStringLiteral("?p=")},
        CasoNFCe{"v3OnLine", TnfVersaoQrCode::veqr300, false, 41, PR + QStringLiteral("?p=")},
        CasoNFCe{"v3OffLine", TnfVersaoQrCode::veqr300, true, 41, PR + QStringLiteral("?p=")},
        CasoNFCe{"SaoPaulo", TnfVersaoQrCode::veqr200, false, 35,
                 QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p=")}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST(AssinaturaColecao, NFCeSemCSCParaAntesDeGerarDeNovo)
{
    FisNFeTeste teste(TnfModeloDF::moNFCe);
    teste.nfe().Configuracoes().Geral().setCSC(QString());
    NotaFiscal& nota = teste.adicionar(PreencherNFCeSimples);
    // The QR code as it stood before signing, for comparison after the refused attempt.
    const QString qrAnterior = nota.NFe().infNFeSupl.qrCode;
    try {
        nota.Assinar();
        FAIL() << "deveria recusar sem CSC";
    } catch (const EFisNFeException& e) {
        // The refusal carries this exact message for a missing CSC.
        EXPECT_EQ(e.mensagem(), QStringLiteral("CSC não informado: configure o identificador e o código CSC da NFC-e."));
    }
    // Assinar stops before generating again, so the QR code is unchanged and nothing is saved.
    EXPECT_EQ(nota.NFe().infNFeSupl.qrCode, qrAnterior);
    EXPECT_FALSE(QDir(teste.pastaDocs()).exists() && !QDir(teste.pastaDocs()).isEmpty());
}

} // namespace
