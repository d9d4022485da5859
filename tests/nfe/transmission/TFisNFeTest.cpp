// The engine component: protocol-code classes, schema decisions, status changes, the linked
// printer and mail component, error reporting through the log hook, and the file writer.

#include "nfe/transmission/TFisNFe.h"

#include <memory>

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "nfe/transmission/EFisNFeException.h"
#include "nfe/transmission/TArquivosConf.h"
#include "platform/money/Errors.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RecordingDanfe.h"
#include "tests/support/RecordingMail.h"
#include "tests/support/TempDataRoot.h"

namespace {

using S = TStatusFisNFe;

// Reads the whole file as raw bytes, so a test compares exactly what Gravar put on disk,
// declaration included. A missing or unopenable file yields an empty array rather than an error,
// so a failed write shows up as a content mismatch.
QByteArray lerArquivo(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ---- Protocol codes and schema decisions -----------------------------------------------------

struct CasoCodigo
{
    // Status code handed to all three classifiers.
    int cStat;
    // Expected from both CstatConfirmada and CstatProcessado; the test holds the two to the same
    // answer for every listed code.
    bool confirmada;
    // Expected from CstatCancelada. No row sets both flags, so each listed code falls in at most
    // one class, and 110, 301, 204 and 0 fall in neither.
    bool cancelada;
};

// Empty fixture whose only job is to let TEST_P take CasoCodigo parameters.
class CodigosDoProtocolo : public ::testing::TestWithParam<CasoCodigo>
{
};

TEST_P(CodigosDoProtocolo, Classifica)
{
    const CasoCodigo& c = GetParam();
    EXPECT_EQ(TFisNFe::CstatConfirmada(c.cStat), c.confirmada);
    EXPECT_EQ(TFisNFe::CstatProcessado(c.cStat), c.confirmada);
    EXPECT_EQ(TFisNFe::CstatCancelada(c.cStat), c.cancelada);
}

// Each instance is named by its code, for example Codigos/CodigosDoProtocolo.Classifica/135, so
// the failing code is visible in the test name.
INSTANTIATE_TEST_SUITE_P(Codigos, CodigosDoProtocolo,
                         ::testing::Values(CasoCodigo{100, true, false}, CasoCodigo{150, true, false},
                                           CasoCodigo{101, false, true}, CasoCodigo{135, false, true},
                                           CasoCodigo{151, false, true}, CasoCodigo{155, false, true},
                                           CasoCodigo{110, false, false}, CasoCodigo{301, false, false},
                                           CasoCodigo{204, false, false}, CasoCodigo{0, false, false}),
                         [](const auto& i) { return std::to_string(i.param.cStat); });

TEST(TFisNFe, EhAutorizacaoPorVersaoModeloEEstado)
{
    using V = TnfVersaoDF;
    using M = TnfModeloDF;
    struct Caso
    {
        V versao;
        M modelo;
        int uf;
        bool esperado;
    };
    const Caso casos[] = {
        {V::ve200, M::moNFe, 35, false},  {V::ve300, M::moNFCe, 35, false}, {V::ve310, M::moNFe, 13, true},
        {V::ve310, M::moNFCe, 13, false}, {V::ve310, M::moNFCe, 35, true},  {V::ve400, M::moNFCe, 13, true},
        {V::ve400, M::moNFe, 35, true},
    };
    // The streamed version, model and state label a failure with the combination that produced it.
    for (const Caso& c : casos)
        EXPECT_EQ(TFisNFe::EhAutorizacao(c.versao, c.modelo, c.uf), c.esperado)
            << VersaoDFToStr(c.versao).toStdString() << " " << ModeloDFToStr(c.modelo).toStdString() << " " << c.uf;
}

// The root element decides the schema. An NFe root gives schNfe even though an infEvento tag sits
// inside it. Under envEvento the tpEvento text decides, with surrounding blanks ignored (" 110111
// " still gives the cancellation schema), and several codes share one schema. An unrecognised root
// such as consStatServ falls back to schNfe.
TEST(TFisNFe, IdentificaSchemaPelaPrimeiraTag)
{
    // Builds a complete envEvento/evento/infEvento/tpEvento path around an event code, so the
    // event cases differ only in the code.
    const auto evento = [](const char* tipo) {
        return QStringLiteral("<envEvento><evento><infEvento Id=\"ID1\"><tpEvento>%1</tpEvento></infEvento></evento>"
                              "</envEvento>")
            .arg(QString::fromLatin1(tipo));
    };
    struct Caso
    {
        QString xml;
        TSchemaNFe esperado;
    };
    const Caso casos[] = {
        {QStringLiteral("<NFe><infNFe Id=\"NFe1\"><infEvento/></infNFe></NFe>"), TSchemaNFe::schNfe},
        {QStringLiteral("<cancNFe><infCanc Id=\"ID1\"/></cancNFe>"), TSchemaNFe::schcancNFe},
        {QStringLiteral("<inutNFe><infInut Id=\"ID1\"/></inutNFe>"), TSchemaNFe::schInutNFe},
        {evento("110111"), TSchemaNFe::schEnvEventoCancNFe},
        {evento(" 110111 "), TSchemaNFe::schEnvEventoCancNFe},
        {evento("210200"), TSchemaNFe::schEnvConfRecebto},
        {evento("210210"), TSchemaNFe::schEnvConfRecebto},
        {evento("210220"), TSchemaNFe::schEnvConfRecebto},
        {evento("210240"), TSchemaNFe::schEnvConfRecebto},
        {evento("110140"), TSchemaNFe::schEnvEPEC},
        {evento("110110"), TSchemaNFe::schEnvCCe},
        {evento("110112"), TSchemaNFe::schEnvCCe},
        {QStringLiteral("<consStatServ/>"), TSchemaNFe::schNfe},
    };
    // The failure message carries the XML that was misjudged.
    for (const Caso& c : casos)
        EXPECT_EQ(TFisNFe::IdentificaSchema(c.xml), c.esperado) << c.xml.toStdString();
}

// ---- Status, links -----------------------------------------------------------------------------

TEST(TFisNFe, SetStatusAvisaUmaVezPorMudanca)
{
    // Declared before the component, so it is destroyed after it; locals are destroyed in reverse
    // order.
    TempDataRoot raiz;
    TFisNFe nfe;
    QList<S> vistos;
    // The hook reads sender.Status(), so each recorded entry is the value already in force when
    // the notification fires.
    nfe.OnStatusChange = [&vistos](TFisNFe& sender) { vistos.append(sender.Status()); };
    EXPECT_EQ(nfe.Status(), S::stIdle);
    // Setting the current value again must not notify; the expected list starts at stNFeEmail, not
    // stIdle.
    nfe.SetStatus(S::stIdle);
    nfe.SetStatus(S::stNFeEmail);
    nfe.SetStatus(S::stNFeEmail);
    nfe.SetStatus(S::stIdle);
    // Four calls produce two notifications, because the repeated stIdle and stNFeEmail calls are
    // silent.
    EXPECT_EQ(vistos, (QList<S>{S::stNFeEmail, S::stIdle}));
}

// setDANFE keeps a back-reference on the printer in step with the component. Linking a new printer
// clears the old printer's back-reference. Unlinking leaves a printer alone if another component
// has since taken it. Destroying either side leaves no stale pointer.
TEST(TFisNFe, LigacaoDoDANFEEDoMail)
{
    TempDataRoot raiz;
    // Held by unique_ptr so the component can be destroyed while primeiro is still linked to it,
    // before the printers go out of scope.
    auto nfe = std::make_unique<TFisNFe>();
    TFisNFe outro;
    RecordingDanfe primeiro(raiz.path());
    auto segundo = std::make_unique<RecordingDanfe>(raiz.path());

    nfe->setDANFE(&primeiro);
    EXPECT_EQ(primeiro.FisNFe(), nfe.get());
    nfe->setDANFE(segundo.get());
    // Switching printers clears the back-reference of the one replaced.
    EXPECT_EQ(primeiro.FisNFe(), nullptr);
    EXPECT_EQ(segundo->FisNFe(), nfe.get());

    // A printer taken over by another component keeps that one when the first lets it go.
    outro.setDANFE(segundo.get());
    nfe->setDANFE(nullptr);
    // nfe releasing its printer does not clear segundo's back-reference, because that reference
    // already points to outro.
    EXPECT_EQ(segundo->FisNFe(), &outro);

    // Destroyed printer and mail component read as unlinked.
    nfe->setDANFE(&primeiro);
    outro.setDANFE(nullptr);
    segundo.reset();
    EXPECT_EQ(outro.DANFE(), nullptr);
    auto mail = std::make_unique<RecordingMail>();
    nfe->setMAIL(mail.get());
    EXPECT_EQ(nfe->MAIL(), mail.get());
    // The mail object is destroyed without an explicit unlink.
    mail.reset();
    // MAIL() returns null after the mail object is gone, so the component notices the destruction
    // instead of returning the old address.
    EXPECT_EQ(nfe->MAIL(), nullptr);

    // A destroyed component leaves no back-reference behind.
    nfe.reset();
    // primeiro was relinked to nfe, so destroying nfe must clear primeiro's back-reference.
    EXPECT_EQ(primeiro.FisNFe(), nullptr);
}

TEST(TFisNFe, ImpressaoDeEventosEInutilizacao)
{
    TempDataRoot raiz;
    TFisNFe nfe;
    // Pointers to member functions let the same no-printer refusal check run for all four print
    // calls.
    for (const auto& imprimir : {&TFisNFe::ImprimirEvento, &TFisNFe::ImprimirEventoPDF, &TFisNFe::ImprimirInutilizacao,
                                 &TFisNFe::ImprimirInutilizacaoPDF}) {
        try {
            (nfe.*imprimir)();
            // Reached only if the call returned instead of throwing.
            ADD_FAILURE() << "deveria recusar sem DANFE";
        } catch (const EFisDFeException& e) {
            EXPECT_EQ(e.mensagem(), QStringLiteral("Componente DANFE não associado."));
        }
    }
    RecordingDanfe danfe(raiz.path());
    nfe.setDANFE(&danfe);
    nfe.ImprimirEvento();
    nfe.ImprimirEventoPDF();
    nfe.ImprimirInutilizacao();
    nfe.ImprimirInutilizacaoPDF();
    // Exactly one recorded call per method, in calling order, with no extra calls.
    ASSERT_EQ(danfe.calls().size(), 4);
    EXPECT_EQ(danfe.calls()[0].operation, QStringLiteral("ImprimirEVENTO"));
    EXPECT_EQ(danfe.calls()[1].operation, QStringLiteral("ImprimirEVENTOPDF"));
    EXPECT_EQ(danfe.calls()[2].operation, QStringLiteral("ImprimirINUTILIZACAO"));
    EXPECT_EQ(danfe.calls()[3].operation, QStringLiteral("ImprimirINUTILIZACAOPDF"));
    // None of the four forwarded calls records a key.
    for (const RecordingDanfe::Call& c : danfe.calls())
        EXPECT_TRUE(c.key.isEmpty());
}

// ---- GerarException ------------------------------------------------------------------------------

struct CasoExcecao
{
    const char* nome;
    // Message passed to GerarException; may be empty, as in the SoErro case.
    QString mensagem;
    const char* erro; // caught error's message, or null
    // Value the log hook writes to its out flag. True means the hook handled the error, so
    // GerarException returns instead of throwing.
    bool tratar;
    QString texto; // the exception's text (and the log line after "ERRO: ")
};

// gtest uses this to print a parameter. Printing only the name keeps failure output readable
// instead of dumping the struct's bytes.
void PrintTo(const CasoExcecao& c, std::ostream* os)
{
    *os << c.nome;
}

class GerarException : public ::testing::TestWithParam<CasoExcecao>
{
};

// Traced with MensagemEErro: "Erro ao salvar." and the cause "disco cheio" are joined by "\r\n".
// The exception carries that text, and the single log line is "ERRO: " followed by the same text.
// With an empty message only the cause remains. In the Tratada case the line is logged but nothing
// is thrown.
TEST_P(GerarException, RegistraELevantaOuDeixaSeguir)
{
    const CasoExcecao& c = GetParam();
    TempDataRoot raiz;
    TFisNFe nfe;
    QStringList log;
    // Captures the case by reference. The hook records the line and reports it handled exactly as
    // the case says.
    nfe.OnGerarLog = [&log, &c](const QString& linha, bool& tratado) {
        log.append(linha);
        tratado = c.tratar;
    };
    // Built even when there is no cause, so its address exists. It is passed only when c.erro is
    // set; otherwise a null cause is passed.
    const std::runtime_error erro(c.erro ? c.erro : "");
    bool levantou = false;
    try {
        nfe.GerarException(c.mensagem, c.erro ? &erro : nullptr);
    } catch (const EFisDFeException& e) {
        levantou = true;
        EXPECT_EQ(e.mensagem(), c.texto);
    }
    // GerarException throws exactly when the hook did not mark the error handled.
    EXPECT_EQ(levantou, !c.tratar);
    // Exactly one log line whether or not it throws, so logging happens before the handled check.
    EXPECT_EQ(log, QStringList{QStringLiteral("ERRO: ") + c.texto});
}

INSTANTIATE_TEST_SUITE_P(
    Casos, GerarException,
    ::testing::Values(CasoExcecao{"SoMensagem", QStringLiteral("Falhou"), nullptr, false, QStringLiteral("Falhou")},
                      CasoExcecao{"MensagemEErro", QStringLiteral("Erro ao salvar."), "disco cheio", false,
                                  QStringLiteral("Erro ao salvar.\r\ndisco cheio")},
                      CasoExcecao{"SoErro", QString(), "disco cheio", false, QStringLiteral("disco cheio")},
                      CasoExcecao{"Tratada", QStringLiteral("Falhou"), "causa", true, QStringLiteral("Falhou\r\ncausa")}),
    [](const auto& i) { return std::string(i.param.nome); });

// With no OnGerarLog hook nothing can mark the error handled, so the message is thrown unchanged.
TEST(TFisNFe, GerarExceptionSemManipuladorLevanta)
{
    TempDataRoot raiz;
    TFisNFe nfe;
    try {
        nfe.GerarException(QStringLiteral("Sem log"));
        FAIL() << "deveria levantar";
    } catch (const EFisDFeException& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Sem log"));
    }
}

// ---- Gravar ------------------------------------------------------------------------------------

const QByteArray DECLARACAO = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// One write case: the text given to Gravar and the exact bytes expected on disk.
struct CasoConteudo
{
    const char* nome;
    QString conteudo;
    // Compared byte for byte, so the UTF-8 encoding of non-ASCII characters is part of the
    // expectation.
    QByteArray gravado;
};

void PrintTo(const CasoConteudo& c, std::ostream* os)
{
    *os << c.nome;
}

class GravarConteudo : public ::testing::TestWithParam<CasoConteudo>
{
};

// Content without a declaration gets DECLARACAO prepended. A UTF-8 declaration is kept as written,
// even lowercase and single-quoted. Any other declaration, or one without an encoding, is replaced
// by DECLARACAO, dropping the blanks after it, and the text is written as UTF-8. A leading
// byte-order mark is dropped. Every "<->" marker is removed.
TEST_P(GravarConteudo, GravaUTF8Declarado)
{
    const CasoConteudo& c = GetParam();
    TempDataRoot raiz;
    TFisNFe nfe;
    const QString arquivo = raiz.file(QStringLiteral("x.xml"));
    EXPECT_TRUE(nfe.Gravar(arquivo, c.conteudo));
    EXPECT_EQ(lerArquivo(arquivo), c.gravado);
}

INSTANTIATE_TEST_SUITE_P(
    Declaracoes, GravarConteudo,
    ::testing::Values(
        CasoConteudo{"SemDeclaracao", QStringLiteral("<a>1</a>"), DECLARACAO + "<a>1</a>"},
        CasoConteudo{"DeclaraUTF8", QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a>1</a>"),
                     DECLARACAO + "\n<a>1</a>"},
        CasoConteudo{"DeclaraUtf8Minusculo", QStringLiteral("<?xml version='1.0' encoding='utf-8'?><a>1</a>"),
                     "<?xml version='1.0' encoding='utf-8'?><a>1</a>"},
        CasoConteudo{"DeclaraOutraCodificacao",
                     QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>Ação</a>"),
                     DECLARACAO + QStringLiteral("<a>Ação</a>").toUtf8()},
        CasoConteudo{"DeclaracaoSemCodificacao", QStringLiteral("<?xml version=\"1.0\"?>  <a>1</a>"),
                     DECLARACAO + "<a>1</a>"},
        CasoConteudo{"MarcaDeOrdem", QChar(0xFEFF) + QStringLiteral("<a>é</a>"), DECLARACAO + QStringLiteral("<a>é</a>").toUtf8()},
        CasoConteudo{"MarcadorRemovido", QStringLiteral("<a><-><->1<-><-></a>"), DECLARACAO + "<a>1</a>"}),
    [](const auto& i) { return std::string(i.param.nome); });

// A path with its own folder is written there, the third argument is ignored and that folder is
// not created, and missing parent folders are created. A bare name with a third argument goes into
// that folder, which is created. A bare name alone goes into the PathSalvar folder.
TEST(TFisNFe, GravarEscolheAPasta)
{
    TempDataRoot raiz;
    TFisNFe nfe;
    nfe.Configuracoes().Arquivos().setPathSalvar(raiz.file(QStringLiteral("Salvar")));
    const QString aninhada = raiz.file(QStringLiteral("a/b/c/nome.xml"));
    EXPECT_TRUE(nfe.Gravar(aninhada, QStringLiteral("<a/>"), raiz.file(QStringLiteral("ignorada"))));
    EXPECT_TRUE(QFile::exists(aninhada));
    EXPECT_FALSE(QDir(raiz.file(QStringLiteral("ignorada"))).exists());

    EXPECT_TRUE(nfe.Gravar(QStringLiteral("nome.xml"), QStringLiteral("<b/>"), raiz.file(QStringLiteral("apath"))));
    EXPECT_EQ(lerArquivo(raiz.file(QStringLiteral("apath/nome.xml"))), DECLARACAO + "<b/>");

    // The longer content is written first, so a second write that did not truncate would leave its
    // tail behind. The expected bytes show the file holds only the last content.
    EXPECT_TRUE(nfe.Gravar(QStringLiteral("nome.xml"), QStringLiteral("<c>longo conteúdo</c>")));
    EXPECT_TRUE(nfe.Gravar(QStringLiteral("nome.xml"), QStringLiteral("<d/>")));
    EXPECT_EQ(lerArquivo(raiz.file(QStringLiteral("Salvar/nome.xml"))), DECLARACAO + "<d/>");
}

TEST(TFisNFe, GravarFalhas)
{
    TempDataRoot raiz;
    TFisNFe nfe;
    QStringList log;
    bool tratar = false;
    // tratar is captured by reference, so flipping it later changes the hook's answer for the
    // following calls.
    nfe.OnGerarLog = [&](const QString& linha, bool& tratado) {
        log.append(linha);
        tratado = tratar;
    };
    try {
        (void)nfe.Gravar(raiz.path() + u'/', QStringLiteral("<a/>"));
        FAIL() << "deveria recusar";
    } catch (const EFisDFeException& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Nome de arquivo não informado"));
    }
    // The refusal goes through GerarException: logged once with the "ERRO: " prefix and then
    // thrown.
    EXPECT_EQ(log, QStringList{QStringLiteral("ERRO: Nome de arquivo não informado")});

    // A file where the folder should be.
    QFile ocupado(raiz.file(QStringLiteral("ocupado")));
    // Creates an empty regular file where the next write needs a folder.
    ASSERT_TRUE(ocupado.open(QIODevice::WriteOnly));
    ocupado.close();
    try {
        (void)nfe.Gravar(raiz.file(QStringLiteral("ocupado/x.xml")), QStringLiteral("<a/>"));
        FAIL() << "deveria falhar";
    } catch (const EFisDFeException& e) {
        // Only the prefix is checked, because the rest of the message carries the folder path.
        EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral("Erro ao salvar.\r\nNão foi possível criar a pasta ")))
            << e.mensagem().toStdString();
    }

    // From here the hook marks errors handled, so Gravar returns false instead of throwing.
    tratar = true;
    EXPECT_FALSE(nfe.Gravar(raiz.file(QStringLiteral("ocupado/x.xml")), QStringLiteral("<a/>")));
    // An empty name fails the same way and returns false.
    EXPECT_FALSE(nfe.Gravar(QString(), QStringLiteral("<a/>")));
}

// ---- E-mail through the component ----------------------------------------------------------------

TEST(TFisNFe, EnviarEmailPassaPeloStatus)
{
    // Three sends are made: one with no mail component, one that succeeds and one the component
    // makes fail. Each send moves the status to stNFeEmail and back to stIdle, even the one
    // refused for lack of a component.
    TempDataRoot raiz;
    TFisNFe nfe;
    QList<S> vistos;
    nfe.OnStatusChange = [&vistos](TFisNFe& sender) { vistos.append(sender.Status()); };
    try {
        nfe.EnviarEmail(QStringLiteral("a@b.com"), QStringLiteral("Assunto"));
        FAIL() << "deveria recusar sem MAIL";
    } catch (const EFisDFeException& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Componente FisMail não associado"));
    }
    // The refusal still leaves the component idle.
    EXPECT_EQ(nfe.Status(), S::stIdle);

    RecordingMail mail;
    nfe.setMAIL(&mail);
    nfe.EnviarEmail(QStringLiteral("a@b.com"), QStringLiteral("Assunto"));
    // Makes the following send fail with this text.
    mail.failWith(QStringLiteral("Servidor recusou"));
    // The mail failure comes out as PlatformError, not as an EFisDFeException.
    EXPECT_THROW(nfe.EnviarEmail(QStringLiteral("a@b.com"), QStringLiteral("Assunto")), PlatformError);
    EXPECT_EQ(nfe.Status(), S::stIdle);
    // Three pairs for three calls, so the status change happens before the mail component is
    // checked.
    EXPECT_EQ(vistos, (QList<S>{S::stNFeEmail, S::stIdle, S::stNFeEmail, S::stIdle, S::stNFeEmail, S::stIdle}));
    // Only the two sends with a linked component reach it; the failing one still counts.
    EXPECT_EQ(mail.calls(), 2);
}

} // namespace
