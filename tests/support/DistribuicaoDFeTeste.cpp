/*
 * Builds the national distribution fixtures: docZip texts, retDistDFeInt replies, two summaries of
 * another supplier, a signed procNFe per protocol status and two signed events, the damaged docZip
 * cases, and the checks of documents the engine saved. One NF-e signed lazily per process
 * (nfeAssinada) feeds protocolo, ProcNFeTeste, IdProcEventoNFeTeste and ProcEventoNFeTeste, so the
 * procNFe, its protocol and the correction letter all carry the same key and digest. ResNFeTeste
 * and ResEventoTeste share ChaveResumoTeste in the same way. ProcNFeTeste and ProcEventoNFeTeste
 * keep what they build for the rest of the process, while ProcCancelamentoNFeTeste signs again on
 * every call.
 */
#include "tests/support/DistribuicaoDFeTeste.h"

#include <map>
#include <ostream>
#include <stdexcept>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "nfe/model/NFeRegistros.h"
#include "nfe/model/util/ChaveAcesso.h"
#include "nfe/transmission/TArquivosConfNFe.h"
#include "nfe/transmission/colecao/NotaFiscal.h"
#include "nfe/transmission/distribuicao/TRetDistDFeInt.h"
#include "nfe/transmission/proc/TGeradorProcNFe.h"
#include "platform/crypto/Gzip.h"
#include "tests/support/EsquemaNFeTeste.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/FisNFeTeste.h"
#include "tests/support/TestPki.h"
#include "tests/support/XmlCodificadoTeste.h"

namespace {

// Prepended to every document built here, and added only after signing, so the signed text never
// holds it.
const QString Declaracao = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
// The default namespace spliced into each root element, so the children need no prefix to pass the
// official schemas.
const QString NS = QStringLiteral("xmlns=\"http://www.portalfiscal.inf.br/nfe\"");

// The digest is the signature's DigestValue, copied into the protocol's digVal so the protocol
// matches the document it wraps.
struct NFeAssinada
{
    QString xml; // with its declaration
    QString chave;
    QString digest;
    TDateTime dhEmi;
};

const NFeAssinada& nfeAssinada()
{
    // A function-local static built by a lambda, so the note is filled and signed only once per
    // process, whichever fixture asks first.
    static const NFeAssinada assinada = [] {
        FisNFeTeste teste;
        // Salvar is set to false on the engine's file settings before the note is added and
        // signed.
        teste.nfe().Configuracoes().Arquivos().setSalvar(false);
        NotaFiscal& nota = teste.adicionar(PreencherNFeSimples);
        nota.Assinar();
        return NFeAssinada{nota.XMLAssinado(), nota.NumID(), nota.NFe().signature.DigestValue, nota.NFe().Ide.dEmi};
    }();
    return assinada;
}

QString protocolo(int cStat)
{
    const NFeAssinada& nfe = nfeAssinada();
    // The first arg fills %1 and %2 with key and digest; the second fills every remaining %3, so
    // cStat 101 writes both <cStat>101</cStat> and <xMotivo>Situacao 101</xMotivo>.
    return QStringLiteral("<protNFe versao=\"4.00\"><infProt Id=\"ID141260000012345\"><tpAmb>2</tpAmb>"
                          "<verAplic>PR-v4.0</verAplic><chNFe>%1</chNFe><dhRecbto>2026-01-15T10:31:02-03:00</dhRecbto>"
                          "<nProt>141260000012345</nProt><digVal>%2</digVal><cStat>%3</cStat>"
                          "<xMotivo>Situacao %3</xMotivo></infProt></protNFe>")
        .arg(nfe.chave, nfe.digest)
        .arg(cStat);
}

} // namespace

QString DocZipTeste(const QByteArray& documento)
{
    // Base64 output is plain ASCII, so Latin-1 turns it into a QString without loss.
    return QString::fromLatin1(Gzip::compactar(documento).toBase64());
}

QString RetDistDFeIntTeste(int cStat, const QString& xMotivo, const QString& ultNSU, const QString& maxNSU,
                           const QList<TDocZipTeste>& documentos)
{
    // xMotivo is HTML-escaped so a '&' or '<' keeps the reply well-formed; ultNSU and maxNSU are
    // written exactly as given, unlike the docZip NSU.
    QString xml = QStringLiteral("<retDistDFeInt versao=\"1.01\" ") + NS
                  + QStringLiteral("><tpAmb>2</tpAmb><verAplic>1.7.6</verAplic><cStat>%1</cStat><xMotivo>%2</xMotivo>"
                                   "<dhResp>2026-03-10T10:15:30-03:00</dhResp><ultNSU>%3</ultNSU><maxNSU>%4</maxNSU>")
                        .arg(cStat)
                        .arg(xMotivo.toHtmlEscaped(), ultNSU, maxNSU);
    // An empty list gives a reply with the header alone and no loteDistDFeInt element.
    if (!documentos.isEmpty()) {
        xml += QStringLiteral("<loteDistDFeInt>");
        for (const TDocZipTeste& d : documentos)
            xml += QStringLiteral("<docZip NSU=\"%1\" schema=\"%2\">%3</docZip>")
                       .arg(d.NSU.rightJustified(15, u'0'), d.schema, d.conteudo);
        xml += QStringLiteral("</loteDistDFeInt>");
    }
    return xml + QStringLiteral("</retDistDFeInt>");
}

QString ChaveResumoTeste()
{
    // Computed once; the emission date 2026-01-12 08:00 and the CNPJ match the dhEmi and CNPJ
    // written into ResNFeTeste.
    static const QString chave = GerarChaveAcesso(41, TDateTime::fromDateTime(QDate(2026, 1, 12), QTime(8, 0)),
                                                  QString::fromLatin1(CNPJFornecedorResumoTeste), 1, 4321, 1, 12345678, 55);
    return chave;
}

QByteArray ResNFeTeste()
{
    // Built fresh on each call, since it needs no signing; both summaries carry the same key, so a
    // test can pair the note with its cancellation.
    return (Declaracao + QStringLiteral("<resNFe versao=\"1.01\" ") + NS + QStringLiteral("><chNFe>") + ChaveResumoTeste()
            + QStringLiteral("</chNFe><CNPJ>") + QString::fromLatin1(CNPJFornecedorResumoTeste)
            + QStringLiteral("</CNPJ><xNome>DISTRIBUIDORA EXEMPLO S.A.</xNome><IE>9012345678</IE>"
                             "<dhEmi>2026-01-12T08:00:00-03:00</dhEmi><tpNF>1</tpNF><vNF>1234.56</vNF>"
                             "<digVal>q9b1nR2Ztg0jFpOZkQHvXk6Zlhs=</digVal><dhRecbto>2026-01-12T08:01:10-03:00</dhRecbto>"
                             "<nProt>141260000054321</nProt><cSitNFe>1</cSitNFe></resNFe>"))
        .toUtf8();
}

QByteArray ResEventoTeste()
{
    return (Declaracao + QStringLiteral("<resEvento versao=\"1.01\" ") + NS
            + QStringLiteral("><cOrgao>41</cOrgao><CNPJ>") + QString::fromLatin1(CNPJFornecedorResumoTeste)
            + QStringLiteral("</CNPJ><chNFe>") + ChaveResumoTeste()
            + QStringLiteral("</chNFe><dhEvento>2026-01-13T14:20:00-03:00</dhEvento><tpEvento>110111</tpEvento>"
                             "<nSeqEvento>1</nSeqEvento><xEvento>Cancelamento</xEvento>"
                             "<dhRecbto>2026-01-13T14:20:05-03:00</dhRecbto><nProt>141260000054399</nProt></resEvento>"))
        .toUtf8();
}

const TProcNFeTeste& ProcNFeTeste(int cStat)
{
    // The cache is keyed by status; std::map nodes never move on insertion, so the references
    // handed out stay valid for the whole process.
    static std::map<int, TProcNFeTeste> feitos;
    auto achado = feitos.find(cStat);
    if (achado != feitos.end())
        return achado->second;
    // Every status wraps the same signed NF-e, so chave and dhEmi are the same for all of them;
    // only the protocol differs.
    const NFeAssinada& nfe = nfeAssinada();
    TProcNFe proc;
    proc.Versao = QStringLiteral("4.00");
    proc.XML_NFe = nfe.xml;
    proc.XML_prot = protocolo(cStat);
    TGeradorProcNFe gerador(proc);
    // On failure nothing is stored, so a later call with the same status tries again.
    if (!gerador.GerarXML())
        throw std::runtime_error("procNFe de teste não gerado");
    // operator[] inserts the entry, and the assignment returns a reference to the stored value
    // rather than to a temporary.
    return feitos[cStat] = TProcNFeTeste{gerador.Gerador().ArquivoFormatoXML.toUtf8(), nfe.chave, nfe.dhEmi};
}

QString IdProcEventoNFeTeste()
{
    // The same Id goes into the infEvento of ProcEventoNFeTeste, so a test can compare the two.
    return QStringLiteral("ID110110") + nfeAssinada().chave + QStringLiteral("01");
}

const QByteArray& ProcEventoNFeTeste()
{
    // Built once; only the evento's infEvento is signed, and the retEvento part is left as
    // written.
    static const QByteArray evento = [] {
        const QString chave = nfeAssinada().chave;
        const QString xml =
            QStringLiteral("<procEventoNFe versao=\"1.00\" ") + NS + QStringLiteral("><evento versao=\"1.00\"><infEvento Id=\"")
            + IdProcEventoNFeTeste() + QStringLiteral("\"><cOrgao>41</cOrgao><tpAmb>2</tpAmb><CNPJ>")
            + QString::fromLatin1(TestPki::CNPJ) + QStringLiteral("</CNPJ><chNFe>") + chave
            + QStringLiteral("</chNFe><dhEvento>2026-01-20T09:00:00-03:00</dhEvento><tpEvento>110110</tpEvento>"
                             "<nSeqEvento>1</nSeqEvento><verEvento>1.00</verEvento><detEvento versao=\"1.00\">"
                             "<descEvento>Carta de Correcao</descEvento><xCorrecao>Peso liquido correto: 12,500 kg.</xCorrecao>"
                             "<xCondUso>A Carta de Correcao e disciplinada pelo paragrafo 1o-A do art. 7o do Convenio S/N, "
                             "de 15 de dezembro de 1970 e pode ser utilizada para regularizacao de erro ocorrido na emissao "
                             "de documento fiscal, desde que o erro nao esteja relacionado com: I - as variaveis que "
                             "determinam o valor do imposto tais como: base de calculo, aliquota, diferenca de preco, "
                             "quantidade, valor da operacao ou da prestacao; II - a correcao de dados cadastrais que "
                             "implique mudanca do remetente ou do destinatario; III - a data de emissao ou de saida."
                             "</xCondUso></detEvento></infEvento></evento><retEvento versao=\"1.00\">"
                             "<infEvento Id=\"ID141260000012399\"><tpAmb>2</tpAmb><verAplic>PR-v1.0</verAplic>"
                             "<cOrgao>41</cOrgao><cStat>135</cStat><xMotivo>Evento registrado e vinculado a NF-e</xMotivo>"
                             "<chNFe>")
            + chave
            + QStringLiteral("</chNFe><tpEvento>110110</tpEvento><xEvento>Carta de Correcao registrada</xEvento>"
                             "<nSeqEvento>1</nSeqEvento><CNPJDest>12345678000195</CNPJDest>"
                             "<emailDest>compras@exemplo.com.br</emailDest><dhRegEvento>2026-01-20T09:00:04-03:00</dhRegEvento>"
                             "<nProt>141260000012399</nProt></infEvento></retEvento></procEventoNFe>");
        FisNFeTeste teste;
        // The signer takes the evento element and the signed infEvento; the declaration is added
        // to its output before the UTF-8 conversion.
        return (Declaracao + teste.nfe().SSL().Assinar(xml, QStringLiteral("evento"), QStringLiteral("infEvento"))).toUtf8();
    }();
    return evento;
}

// Not cached: each call creates a new engine and signs again, so a test can cancel any key under
// any author.
QByteArray ProcCancelamentoNFeTeste(const QString& chave, const QString& cnpj)
{
    const QString id = QStringLiteral("ID110111") + chave + QStringLiteral("01");
    const QString xml =
        QStringLiteral("<procEventoNFe versao=\"1.00\" ") + NS + QStringLiteral("><evento versao=\"1.00\"><infEvento Id=\"")
        + id + QStringLiteral("\"><cOrgao>35</cOrgao><tpAmb>2</tpAmb><CNPJ>") + cnpj + QStringLiteral("</CNPJ><chNFe>")
        + chave
        + QStringLiteral("</chNFe><dhEvento>2026-03-02T15:00:00-03:00</dhEvento><tpEvento>110111</tpEvento>"
                         "<nSeqEvento>1</nSeqEvento><verEvento>1.00</verEvento><detEvento versao=\"1.00\">"
                         "<descEvento>Cancelamento</descEvento><nProt>135260000000001</nProt>"
                         "<xJust>Pedido cancelado pelo cliente</xJust></detEvento></infEvento></evento>"
                         "<retEvento versao=\"1.00\"><infEvento Id=\"ID135260000000777\"><tpAmb>2</tpAmb>"
                         "<verAplic>SP-v1.0</verAplic><cOrgao>35</cOrgao><cStat>135</cStat>"
                         "<xMotivo>Evento registrado e vinculado a NF-e</xMotivo><chNFe>")
        + chave
        + QStringLiteral("</chNFe><tpEvento>110111</tpEvento><xEvento>Cancelamento registrado</xEvento>"
                         "<nSeqEvento>1</nSeqEvento><CNPJDest>")
        + QString::fromLatin1(TestPki::CNPJ)
        + QStringLiteral("</CNPJDest><dhRegEvento>2026-03-02T15:00:04-03:00</dhRegEvento>"
                         "<nProt>135260000000777</nProt></infEvento></retEvento></procEventoNFe>");
    // The author is `cnpj`, while the registration names the test shop (TestPki::CNPJ) as
    // CNPJDest.
    FisNFeTeste teste;
    return (Declaracao + teste.nfe().SSL().Assinar(xml, QStringLiteral("evento"), QStringLiteral("infEvento"))).toUtf8();
}

QString PastaSaidaDistribuicao()
{
    // ZAVO_TEST_OUTPUT_DIR is a string macro joined with the literal at compile time; mkpath also
    // succeeds when the folder already exists.
    const QString pasta = QStringLiteral(ZAVO_TEST_OUTPUT_DIR "/distribution");
    QDir().mkpath(pasta);
    return pasta;
}

void ConferirDocumentoSalvo(const QString& caminho, const QString& esquema, const QString& elementoAssinado,
                            TDFeSSL& ssl)
{
    // Every failure below is labelled with the file's path.
    SCOPED_TRACE(caminho.toStdString());
    QFile arquivo(caminho);
    // ASSERT_TRUE returns from this void function on failure, so a missing file stops the
    // remaining checks.
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const QByteArray conteudo = arquivo.readAll();
    // Counting "<?xml" catches a second declaration added after signing, which startsWith alone
    // would miss.
    EXPECT_EQ(conteudo.count("<?xml"), 1);
    EXPECT_TRUE(conteudo.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));

    // One folder per test: the cases run in parallel processes, each with its own test PKI.
    const ::testing::TestInfo* teste = ::testing::UnitTest::GetInstance()->current_test_info();
    QString pasta = PastaSaidaDistribuicao();
    // Outside a running test, current_test_info is null and the copy goes straight into the shared
    // folder.
    if (teste != nullptr) {
        // '/' in parameterised names is replaced so it cannot create subfolders; suite
        // "Lote/Leitor" with test "Caso/0" gives the folder "Lote_Leitor.Caso_0".
        pasta += u'/' + QString::fromUtf8(teste->test_suite_name()).replace(u'/', u'_') + u'.'
                 + QString::fromUtf8(teste->name()).replace(u'/', u'_');
        QDir().mkpath(pasta);
    }
    const QString copia = pasta + u'/' + QFileInfo(caminho).fileName();
    // QFile::copy refuses to overwrite, so a copy left by an earlier run is removed first.
    QFile::remove(copia);
    ASSERT_TRUE(QFile::copy(caminho, copia));
    // xmllint runs on the copy, against the schema file of that name under PastaEsquemasNFe(); on
    // failure its error output is printed.
    const ToolResult valido = runTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"),
                                                                 PastaEsquemasNFe() + u'/' + esquema, copia});
    EXPECT_TRUE(valido.ok()) << valido.errors.constData();
    // With no signed element named, the check ends after the schema.
    if (elementoAssinado.isEmpty())
        return;
    EXPECT_TRUE(AssinaturaXmlsec1Valida(copia, QStringLiteral("http://www.portalfiscal.inf.br/nfe:") + elementoAssinado));
    QString erro;
    // The engine checks the bytes read from the original file, the same bytes the copy holds.
    EXPECT_TRUE(ssl.VerificarAssinatura(QString::fromUtf8(conteudo), erro, elementoAssinado)) << erro.toStdString();
}

QList<TDocZipDanificadoTeste> DocZipsDanificadosTeste(const QString& NSU)
{
    const QString invalido = QStringLiteral("docZip inválido no NSU ") + NSU;
    // %1 takes the refused encoding; the result is appended to `invalido` for the two encoding
    // cases.
    const QString naoAceita = QStringLiteral(": Documento XML recusado: a codificação declarada, %1, não é aceita "
                                             "(aceitas: UTF-8, UTF-16 e ISO-8859-1).");
    // Each case gives a name, the schema attribute, a function making the content and the expected
    // message; the lambdas capture nothing, so they convert to the plain function pointer the
    // struct holds.
    return {
        {"EsquemaDesconhecido", QStringLiteral("resNFCe_v1.01.xsd"), [] { return DocZipTeste(ResNFeTeste()); },
         QStringLiteral("\"schresNFCe\" não é um valor TSchemaDFe válido.")},
        {"Base64ComCaracterEstranho", QStringLiteral("resNFe_v1.01.xsd"),
         [] { return DocZipTeste(ResNFeTeste()).insert(8, u'*'); }, invalido},
        {"Base64SemComplemento", QStringLiteral("resNFe_v1.01.xsd"), [] { return DocZipTeste(ResNFeTeste()).chopped(1); },
         invalido},
        {"GzipDanificado", QStringLiteral("resNFe_v1.01.xsd"),
         [] {
             QByteArray gz = Gzip::compactar(ResNFeTeste());
             // XOR with 0x5A always changes the middle byte, so the compressed stream no longer
             // matches its data or its CRC.
             gz[gz.size() / 2] = static_cast<char>(gz[gz.size() / 2] ^ 0x5A);
             return QString::fromLatin1(gz.toBase64());
         },
         invalido},
        {"GzipTruncado", QStringLiteral("resNFe_v1.01.xsd"),
         [] {
             QByteArray gz = Gzip::compactar(ResNFeTeste());
             // The gzip trailer is 8 bytes (CRC-32 and size), so cutting 12 removes it along with
             // the last 4 bytes of compressed data.
             gz.truncate(gz.size() - 12);
             return QString::fromLatin1(gz.toBase64());
         },
         invalido},
        {"NaoCompactado", QStringLiteral("resNFe_v1.01.xsd"), [] { return QString::fromLatin1(ResNFeTeste().toBase64()); },
         invalido},
        {"AcimaDoTeto", QStringLiteral("resNFe_v1.01.xsd"),
         [] { return DocZipTeste(QByteArray(TRetDistDFeInt::LimiteDocumento + 1, ' ')); }, invalido},
        {"ResumoMalFormado", QStringLiteral("resNFe_v1.01.xsd"), [] { return DocZipTeste("<resNFe><chNFe>1</resNFe>"); },
         invalido},
        {"NFeCortada", QStringLiteral("procNFe_v4.00.xsd"), [] { return DocZipTeste(ProcNFeTeste().xml.chopped(20)); },
         invalido},
        // Encodings that hide a summary's attributes from the bounds: refused, with the reason,
        // before the document is parsed.
        {"PrimeiroDiaDaLojaXmlUtf7", QStringLiteral("resNFe_v1.01.xsd"),
         [] { return DocZipTeste(XmlCodificadoTeste("UTF-7", QStringLiteral("UTF-7"), "resNFe", 20000)); },
         invalido + naoAceita.arg(u"UTF-7")},
        {"PrimeiroDiaDaLojaXmlIbm037", QStringLiteral("resNFe_v1.01.xsd"),
         [] { return DocZipTeste(XmlCodificadoTeste("IBM037", QStringLiteral("IBM037"), "resNFe", 20000)); },
         invalido + naoAceita.arg(u"IBM037")},
    };
}

// Gives gtest the case's name to print instead of the struct's raw bytes.
void PrintTo(const TDocZipDanificadoTeste& caso, std::ostream* os)
{
    *os << caso.nome;
}

QStringList ArquivosSob(const QString& pasta)
{
    QStringList r;
    // QDir::Files leaves directories out of the list, while Subdirectories still descends into
    // them.
    QDirIterator it(pasta, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        r.append(QDir(pasta).relativeFilePath(it.next()));
    // Sorted so that comparisons do not depend on the order the file system lists entries; an
    // empty or missing folder gives an empty list.
    r.sort();
    return r;
}
