// The document collection without signatures: new items, generation, file names, loading from
// files, text and devices, saving, schema messages and the business rules over several items.

#include "nfe/transmission/colecao/TNotasFiscais.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "nfe/model/TNFe.h"
#include "nfe/transmission/EFisNFeException.h"
#include "nfe/transmission/TArquivosConfNFe.h"
#include "nfe/transmission/TWebServicesConf.h"
#include "tests/support/FisNFeTeste.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RecordingDanfe.h"

namespace {

// The exact declaration GerarXML puts in front of its text; textoDe cuts by this length, and
// setXMLOriginal is expected to put it back.
const QString DECLARACAO = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

// Returns empty bytes when the file cannot be opened, so comparisons fail instead of throwing.
QByteArray lerArquivo(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the parent folder from the text before the last '/'; a failed ASSERT here returns only
// from this helper, and the caller goes on.
void gravarArquivo(const QString& caminho, const QByteArray& bytes)
{
    QDir().mkpath(caminho.left(caminho.lastIndexOf(u'/')));
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The writer's text of a document (no declaration), from a collection of its own.
QString textoDe(void (*preencher)(TNFe&), int nNF = 0, int cStat = 0)
{
    FisNFeTeste teste;
    NotaFiscal& nota = teste.adicionar(preencher);
    // A zero argument keeps the value the filler set, so zero itself cannot be requested.
    if (nNF != 0)
        nota.NFe().Ide.nNF = nNF;
    // A non-zero status fills the protocol, which makes GerarXML write an nfeProc wrapper, as
    // NFeProcComOProtocolo checks; the reason "Situação N" is what the loaded item later returns
    // as Msg.
    if (cStat != 0) {
        TProcNFe& proc = nota.NFe().procNFe;
        proc.cStat = cStat;
        proc.nProt = QStringLiteral("141260000012345");
        proc.verAplic = QStringLiteral("PR-v4");
        proc.xMotivo = QStringLiteral("Situação ") + QString::number(cStat);
        proc.dhRecbto = DataEmissaoDocumentosTeste();
    }
    // Cutting by length assumes the text starts with exactly DECLARACAO, which
    // GerarXMLComAsOpcoesEOsAlertas checks.
    return nota.GerarXML().mid(DECLARACAO.size());
}

// ---- New items and generation -------------------------------------------------------------------

TEST(TNotasFiscais, NovoItemComOsPadroesDaConfiguracao)
{
    // Environment and emission form are set before Add, so the new item copies them together with
    // the NFC-e model 65; with no printer attached, tpImp stays at the TNFe default.
    FisNFeTeste teste(TnfModeloDF::moNFCe);
    TConfiguracoesNFe& conf = teste.nfe().Configuracoes();
    conf.WebServices().setAmbiente(TFisTipoAmbiente::taProducao);
    conf.Geral().setFormaEmissao(TFisTipoEmissao::teOffLine);
    const TNFe& semImpressora = teste.notas().Add().NFe();
    EXPECT_EQ(semImpressora.Ide.tpNF, TTipoNFe::tnSaida);
    EXPECT_EQ(semImpressora.Ide.indPag, TnfIndicadorPagamento::ipVista);
    EXPECT_EQ(semImpressora.Ide.verProc, QStringLiteral("FisNFe"));
    EXPECT_EQ(semImpressora.Emit.EnderEmit.xPais, QStringLiteral("BRASIL"));
    EXPECT_EQ(semImpressora.Emit.EnderEmit.cPais, 1058);
    EXPECT_EQ(semImpressora.Emit.EnderEmit.nro, QStringLiteral("SEM NUMERO"));
    EXPECT_EQ(semImpressora.Dest.EnderDest.xPais, QStringLiteral("BRASIL"));
    EXPECT_EQ(semImpressora.Dest.EnderDest.cPais, 1058);
    EXPECT_EQ(semImpressora.Ide.modelo, 65);
    EXPECT_EQ(semImpressora.infNFe.Versao, 4.0);
    EXPECT_EQ(semImpressora.Ide.tpAmb, TFisTipoAmbiente::taProducao);
    EXPECT_EQ(semImpressora.Ide.tpEmis, TFisTipoEmissao::teOffLine);
    EXPECT_EQ(semImpressora.Ide.tpImp, TNFe().Ide.tpImp);

    RecordingDanfe danfe(teste.raiz().path());
    danfe.setTipoDANFE(TFisTipoImpressao::tiNFCe);
    teste.nfe().setDANFE(&danfe);
    // Once a printer is attached, a new item takes its print type; inserting at 0 moves the
    // earlier item to index 1.
    EXPECT_EQ(teste.notas().Insert(0).NFe().Ide.tpImp, TFisTipoImpressao::tiNFCe);
    // The address comparison shows the existing item was not moved in memory by the insert, so
    // references held by callers stay valid; one past the end throws std::out_of_range.
    EXPECT_EQ(&teste.notas().Items(1).NFe(), &semImpressora);
    EXPECT_THROW((void)teste.notas().Items(2), std::out_of_range);
}

TEST(TNotasFiscais, GerarXMLComAsOpcoesEOsAlertas)
{
    FisNFeTeste teste;
    // Each alert is written through this pattern, with the placeholders replaced by the element
    // ID, the tag and the message, and alerts are joined with CRLF.
    teste.nfe().Configuracoes().Geral().setFormatoAlerta(QStringLiteral("%ID%|%TAG%|%MSG%"));
    NotaFiscal& nota = teste.adicionar(PreencherNFeSimples);
    const QString xml = nota.GerarXML();
    EXPECT_TRUE(xml.startsWith(DECLARACAO + QStringLiteral("<NFe xmlns=")));
    EXPECT_EQ(nota.XMLOriginal(), xml);
    // Either an unsigned text or a signed one is accepted here.
    EXPECT_TRUE(nota.XMLAssinado().isEmpty() || nota.XMLAssinado().contains(QStringLiteral("<Signature")));
    EXPECT_TRUE(nota.Alertas().isEmpty()) << nota.Alertas().toStdString();
    EXPECT_EQ(nota.NumID().size(), 44);

    // The test expects this CNPJ to raise one "Conteúdo inválido" alert and the empty xNome to
    // raise one more, each line starting with an ID made of a letter and digits.
    nota.NFe().Dest.CNPJCPF = QStringLiteral("11222333000100");
    nota.NFe().Emit.xNome.clear();
    nota.GerarXML();
    const QStringList alertas = nota.Alertas().split(QStringLiteral("\r\n"));
    EXPECT_EQ(alertas.size(), 2) << nota.Alertas().toStdString();
    EXPECT_EQ(alertas.filter(QRegularExpression(QStringLiteral("^[A-Z]\\d+\\|CNPJ\\|Conteúdo inválido$"))).size(), 1)
        << nota.Alertas().toStdString();
    EXPECT_EQ(alertas.filter(QRegularExpression(QStringLiteral("^[A-Z]\\d+\\|xNome\\|"))).size(), 1)
        << nota.Alertas().toStdString();
}

// A name set by hand survives a new GerarXML while the key is unchanged; once the number and thus
// the key change, the name becomes that folder plus the new key and "-nfe.xml".
TEST(TNotasFiscais, NomeArqSegueANovaChave)
{
    FisNFeTeste teste;
    NotaFiscal& nota = teste.adicionar(PreencherNFeSimples);
    nota.GerarXML();
    const QString pasta = teste.raiz().file(QStringLiteral("guardadas/"));
    nota.setNomeArq(pasta + QStringLiteral("qualquer.xml"));
    nota.GerarXML();
    EXPECT_EQ(nota.NomeArq(), pasta + QStringLiteral("qualquer.xml"));
    nota.NFe().Ide.nNF += 1;
    nota.GerarXML();
    EXPECT_EQ(nota.NomeArq(), pasta + nota.NumID() + QStringLiteral("-nfe.xml"));
}

// Any declaration given is replaced by DECLARACAO, and a text holding a Signature counts as
// signed, so the signed text equals it.
TEST(TNotasFiscais, XMLOriginalGuardaAAssinatura)
{
    FisNFeTeste teste;
    NotaFiscal& nota = teste.notas().Add();
    nota.setXMLOriginal(QStringLiteral("<?xml version=\"1.0\"?><NFe><infNFe/><Signature/></NFe>"));
    EXPECT_EQ(nota.XMLOriginal(), DECLARACAO + QStringLiteral("<NFe><infNFe/><Signature/></NFe>"));
    EXPECT_EQ(nota.XMLAssinado(), nota.XMLOriginal());
    // A text without a Signature leaves the signed text empty again.
    nota.setXMLOriginal(QStringLiteral("<NFe><infNFe/></NFe>"));
    nota.setNomeArq(QStringLiteral("/nao/usado.xml"));
    teste.nfe().Configuracoes().Arquivos().setSalvar(false);
    // Empty again: reading it signs the document first, which this text cannot be.
    EXPECT_THROW((void)nota.XMLAssinado(), EFisDFeException);
}

// ---- Loading -------------------------------------------------------------------------------------

TEST(TNotasFiscais, DuasNFeNumArquivo)
{
    // One declaration, then two documents separated by a newline; the empty item added first keeps
    // index 0 and no name, the loaded ones are appended, each takes the file's path as its name,
    // and each XMLOriginal holds only its own document behind the declaration.
    FisNFeTeste teste;
    const QString arquivo = teste.raiz().file(QStringLiteral("duas.xml"));
    gravarArquivo(arquivo, (DECLARACAO + textoDe(PreencherNFeSimples, 101) + u'\n' + textoDe(PreencherNFeSimples, 102))
                               .toUtf8());
    teste.notas().Add();
    EXPECT_TRUE(teste.notas().LoadFromFile(arquivo));
    ASSERT_EQ(teste.notas().Count(), 3);
    EXPECT_TRUE(teste.notas().Items(0).NomeArq().isEmpty());
    EXPECT_EQ(teste.notas().Items(1).NFe().Ide.nNF, 101);
    EXPECT_EQ(teste.notas().Items(2).NFe().Ide.nNF, 102);
    EXPECT_EQ(teste.notas().Items(1).NomeArq(), arquivo);
    EXPECT_EQ(teste.notas().Items(2).NomeArq(), arquivo);
    EXPECT_EQ(teste.notas().Items(1).XMLOriginal(), DECLARACAO + textoDe(PreencherNFeSimples, 101));
}

// Status 100 and 150 load as confirmed and processed, 101 as cancelled only; the reason text and
// protocol number come from the nfeProc wrapper.
TEST(TNotasFiscais, NFeProcComOProtocolo)
{
    struct Caso
    {
        int cStat;
        bool confirmada;
        bool cancelada;
    };
    for (const Caso& c : {Caso{100, true, false}, Caso{150, true, false}, Caso{101, false, true}}) {
        FisNFeTeste teste;
        const QString xml = textoDe(PreencherNFeSimples, 0, c.cStat);
        ASSERT_TRUE(xml.startsWith(QStringLiteral("<nfeProc ")));
        EXPECT_TRUE(teste.notas().LoadFromString(xml));
        ASSERT_EQ(teste.notas().Count(), 1);
        const NotaFiscal& nota = teste.notas().Items(0);
        EXPECT_EQ(nota.cStat(), c.cStat);
        EXPECT_EQ(nota.Confirmada(), c.confirmada);
        EXPECT_EQ(nota.Processada(), c.confirmada);
        EXPECT_EQ(nota.Cancelada(), c.cancelada);
        EXPECT_EQ(nota.Msg(), QStringLiteral("Situação ") + QString::number(c.cStat));
        EXPECT_EQ(nota.NFe().procNFe.nProt, QStringLiteral("141260000012345"));
    }
}

// One file has a UTF-8 byte order mark and a declaration, the other has neither; both must load to
// the same text and key.
TEST(TNotasFiscais, ArquivoComEOSemMarcaDeOrdem)
{
    FisNFeTeste teste;
    const QByteArray texto = textoDe(PreencherNFeSimples).toUtf8();
    gravarArquivo(teste.raiz().file(QStringLiteral("com.xml")), "\xEF\xBB\xBF" + DECLARACAO.toUtf8() + texto);
    gravarArquivo(teste.raiz().file(QStringLiteral("sem.xml")), texto);
    EXPECT_TRUE(teste.notas().LoadFromFile(teste.raiz().file(QStringLiteral("com.xml"))));
    EXPECT_TRUE(teste.notas().LoadFromFile(teste.raiz().file(QStringLiteral("sem.xml"))));
    ASSERT_EQ(teste.notas().Count(), 2);
    EXPECT_EQ(teste.notas().Items(0).XMLOriginal(), teste.notas().Items(1).XMLOriginal());
    EXPECT_EQ(teste.notas().Items(0).NumID(), teste.notas().Items(1).NumID());
}

// Texts that end the loop: each pass goes on after the closing tag it used, a stray closing tag
// is passed over and "<NFeDFe" is no NFe.
TEST(TNotasFiscais, TextosSemDocumentoOuComTagsSoltas)
{
    const QString nfe = textoDe(PreencherNFeSimples);
    struct Caso
    {
        const char* nome;
        QString texto;
        int documentos;
    };
    const Caso casos[] = {
        {"SemFechamento", QStringLiteral("<NFe xmlns=\"x\"><infNFe/>"), 0},
        {"Vazio", QString(), 0},
        {"SoFechamentos", QStringLiteral("</NFe></nfeProc></NFe>"), 0},
        {"FechamentoAntes", QStringLiteral("</NFe>") + nfe, 1},
        {"FechamentoDeProcAntes", QStringLiteral("</nfeProc>") + nfe, 1},
        {"OutroElementoComPrefixo", QStringLiteral("<NFeDFe>x</NFeDFe>") + nfe + QStringLiteral("</NFe>"), 1},
        {"DuasEFechamentoNoFim", nfe + nfe + QStringLiteral("</NFe>"), 2},
    };
    for (const Caso& c : casos) {
        FisNFeTeste teste;
        // The call returns true exactly when at least one document was loaded.
        EXPECT_EQ(teste.notas().LoadFromString(c.texto), c.documentos > 0) << c.nome;
        EXPECT_EQ(teste.notas().Count(), c.documentos) << c.nome;
    }
}

// The buffer is left halfway through; with the second argument true, loading reads from the start,
// so the whole text, declaration included, becomes XMLOriginal.
TEST(TNotasFiscais, LoadFromStreamLeDoInicio)
{
    FisNFeTeste teste;
    QByteArray bytes = (DECLARACAO + textoDe(PreencherNFeSimples)).toUtf8();
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    buffer.seek(bytes.size() / 2);
    EXPECT_TRUE(teste.notas().LoadFromStream(buffer, true));
    ASSERT_EQ(teste.notas().Count(), 1);
    EXPECT_EQ(teste.notas().Items(0).XMLOriginal(), QString::fromUtf8(bytes));
}

TEST(TNotasFiscais, ArquivoIlegivelOuNaoNFe)
{
    FisNFeTeste teste;
    const QString ausente = teste.raiz().file(QStringLiteral("ausente.xml"));
    // A missing file throws an EFisNFeException whose message ends with the path.
    try {
        teste.notas().LoadFromFile(ausente);
        FAIL() << "deveria recusar";
    } catch (const EFisNFeException& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Não foi possível ler o arquivo: ") + ausente);
    }
    // A document the reader refuses leaves no half-read item behind.
    EXPECT_THROW(teste.notas().LoadFromString(QStringLiteral("<NFe><outro/></NFe>")), EFisException);
    EXPECT_EQ(teste.notas().Count(), 0);
}

// ---- Names and saving ------------------------------------------------------------------------------

TEST(TNotasFiscais, CalcularNomeArquivoCompleto)
{
    // With separation by year and by month on, the default folder gains year and month folders;
    // without a key, the name cannot be calculated and the call throws.
    FisNFeTeste teste;
    TArquivosConfNFe& arquivos = teste.nfe().Configuracoes().Arquivos();
    arquivos.setSepararPorAno(true);
    arquivos.setSepararPorMes(true);
    NotaFiscal& nota = teste.adicionar(PreencherNFeSimples);
    try {
        (void)nota.CalcularNomeArquivoCompleto();
        FAIL() << "deveria recusar sem chave";
    } catch (const EFisNFeException& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("ID Inválido. Impossível Salvar XML"));
    }
    nota.GerarXML();
    const QString chave = nota.NumID() + QStringLiteral("-nfe.xml");
    const QString pastaPadrao = teste.pastaDocs() + QStringLiteral("2026/01/");
    struct Caso
    {
        QString nome, pasta, esperado;
    };
    // Cases: an empty name takes the key name, a bare name takes the default folder, a folder
    // without a trailing slash gets one ("/p" plus "x.xml" gives "/p/x.xml"), and a name that has
    // its own folder ignores the folder argument.
    const Caso casos[] = {
        {QString(), QString(), pastaPadrao + chave},
        {QStringLiteral("x.xml"), QString(), pastaPadrao + QStringLiteral("x.xml")},
        {QStringLiteral("x.xml"), QStringLiteral("/p"), QStringLiteral("/p/x.xml")},
        {QString(), QStringLiteral("/p/"), QStringLiteral("/p/") + chave},
        {QStringLiteral("/d/x.xml"), QStringLiteral("/p"), QStringLiteral("/d/x.xml")},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(nota.CalcularNomeArquivoCompleto(c.nome, c.pasta), c.esperado) << c.nome.toStdString();
}

TEST(TNotasFiscais, GravarXMLNosNomesPadraoOuNumSo)
{
    // No GerarXML is called before GravarXML, yet each item gets the default name from its key and
    // the file holds the UTF-8 bytes of its XMLOriginal.
    FisNFeTeste teste;
    NotaFiscal& primeira = teste.adicionar(PreencherNFeSimples);
    NotaFiscal& segunda = teste.adicionar(PreencherNFeSimples);
    segunda.NFe().Ide.nNF += 1;
    EXPECT_TRUE(teste.notas().GravarXML());
    for (NotaFiscal* nota : {&primeira, &segunda}) {
        EXPECT_EQ(nota->NomeArq(), teste.pastaDocs() + nota->NumID() + QStringLiteral("-nfe.xml"));
        EXPECT_EQ(lerArquivo(nota->NomeArq()), nota->XMLOriginal().toUtf8());
    }
    EXPECT_NE(primeira.NomeArq(), segunda.NomeArq());

    // One name for all: every item goes to that file, the last one written stays.
    const QString unico = teste.raiz().file(QStringLiteral("lote/unico.xml"));
    // Both items are written to the same path, so the file holds the second one's text.
    EXPECT_TRUE(teste.notas().GravarXML(unico));
    EXPECT_EQ(primeira.NomeArq(), unico);
    EXPECT_EQ(segunda.NomeArq(), unico);
    EXPECT_EQ(lerArquivo(unico), segunda.XMLOriginal().toUtf8());

    // The equality shows GravarStream replaces the earlier bytes rather than appending to them.
    QByteArray fluxo = "lixo";
    EXPECT_TRUE(segunda.GravarStream(fluxo));
    EXPECT_EQ(fluxo, segunda.XMLOriginal().toUtf8());
}

TEST(TNotasFiscais, GravarTXT)
{
    FisNFeTeste teste;
    // With no items, the call returns false yet still writes a header line with count 0 to NFe.TXT
    // in the documents folder; with two items, it writes count 2 and returns true.
    EXPECT_FALSE(teste.notas().GravarTXT());
    EXPECT_EQ(lerArquivo(teste.pastaDocs() + QStringLiteral("NFe.TXT")), QByteArray("NOTA FISCAL|0\r\n"));
    NotaFiscal& nota = teste.adicionar(PreencherNFeSimples);
    teste.adicionar(PreencherNFeSimples);
    const QString arquivo = teste.raiz().file(QStringLiteral("notas.txt"));
    EXPECT_TRUE(teste.notas().GravarTXT(arquivo));
    EXPECT_EQ(lerArquivo(arquivo), QByteArray("NOTA FISCAL|2\r\n"));

    // The item's own TXT text is empty; saving it with a folder writes key-nfe.txt there and sets
    // the item's name to the .xml name in that folder.
    nota.GerarXML();
    EXPECT_TRUE(nota.GerarTXT().isEmpty());
    EXPECT_TRUE(nota.GravarTXT(QString(), teste.raiz().file(QStringLiteral("txt"))));
    EXPECT_EQ(nota.NomeArq(), teste.raiz().file(QStringLiteral("txt/")) + nota.NumID() + QStringLiteral("-nfe.xml"));
    EXPECT_TRUE(QFile::exists(teste.raiz().file(QStringLiteral("txt/")) + nota.NumID() + QStringLiteral("-nfe.txt")));
}

// ---- Checks ------------------------------------------------------------------------------------------

TEST(TNotasFiscais, MensagensDoValidar)
{
    // The header is "Falha na validação dos dados da nota: " with the number, CRLF and the alerts;
    // the full error adds CRLF and the schema messages, which must add more than a few characters.
    FisNFeTeste teste;
    NotaFiscal& nota = teste.adicionar(PreencherNFeSimples);
    nota.NFe().Ide.nNF = 4321;
    nota.NFe().Emit.xNome.clear();
    nota.GerarXML();
    ASSERT_FALSE(nota.Alertas().isEmpty());
    const QString cabecalho = QStringLiteral("Falha na validação dos dados da nota: 4321\r\n") + nota.Alertas();
    // Unsigned, the document lacks the Signature the schema asks for (and the empty xNome fails).
    try {
        nota.Validar();
        FAIL() << "deveria recusar";
    } catch (const EFisNFeException& e) {
        EXPECT_EQ(nota.ErroValidacao(), cabecalho);
        EXPECT_TRUE(nota.ErroValidacaoCompleto().startsWith(cabecalho + QStringLiteral("\r\n")));
        EXPECT_GT(nota.ErroValidacaoCompleto().size(), cabecalho.size() + 10);
        EXPECT_EQ(e.mensagem(), nota.ErroValidacaoCompleto());
    }
    // With schema errors hidden, the exception carries only the header, while the full text is
    // still built.
    teste.nfe().Configuracoes().Geral().setExibirErroSchema(false);
    try {
        nota.Validar();
        FAIL() << "deveria recusar";
    } catch (const EFisNFeException& e) {
        EXPECT_EQ(e.mensagem(), cabecalho);
    }

    // For a text that is not an NFe, both checks end in "NFe não encontrada no XML", and the
    // signature check replaces ErroValidacao with the signature header for the same number.
    nota.setXMLOriginal(QStringLiteral("<outro/>"));
    EXPECT_THROW(nota.Validar(), EFisNFeException);
    EXPECT_TRUE(nota.ErroValidacaoCompleto().endsWith(QStringLiteral("\r\nNFe não encontrada no XML")));
    EXPECT_FALSE(nota.VerificarAssinatura());
    EXPECT_EQ(nota.ErroValidacao(), QStringLiteral("Falha na validação da assinatura da nota: 4321\r\nNFe não encontrada no XML"));
}

TEST(TNotasFiscais, RegrasListadasUmaVez)
{
    // An empty collection passes the business rules and clears the old text, but fails the
    // signature check with "Nenhuma NFe carregada".
    FisNFeTeste teste;
    QString erros = QStringLiteral("antigo");
    EXPECT_TRUE(teste.notas().ValidarRegrasdeNegocios(erros));
    EXPECT_TRUE(erros.isEmpty());
    EXPECT_FALSE(teste.notas().VerificarAssinatura(erros));
    EXPECT_EQ(erros, QStringLiteral("Nenhuma NFe carregada"));

    // The test documents are for production; the engine is set for homologation.
    for (int i = 0; i < 3; ++i)
        teste.adicionar(PreencherNFeSimples).GerarXML();
    // All three items break the same rule, and it appears once, followed by CRLF.
    EXPECT_FALSE(teste.notas().ValidarRegrasdeNegocios(erros));
    const QString regra = teste.notas().Items(0).ErroRegrasdeNegocios();
    ASSERT_FALSE(regra.isEmpty());
    EXPECT_EQ(erros, regra + QStringLiteral("\r\n"));
}

} // namespace
