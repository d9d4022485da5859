/*
 * Each test drives TSistemaMensagens and checks two outputs: the calls that the fixture's
 * RecordingPresenter records, and the lines of the day's log file read back through linhasDoLog.
 * Two tables feed parameterized suites. casosMensagem pairs each message kind with its expected
 * dialog fields and log lines, and casosErro pairs each exception type with the friendly texts of
 * both services. Answers are queued with answer, and failures with failNext, before the call that
 * consumes them. The fixed clock makes log lines start with kMomento.
 */
#include <filesystem>
#include <functional>
#include <ios>
#include <new>
#include <stdexcept>
#include <system_error>
#include <vector>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "core/TArquivoMensagens.h"
#include "core/TEstadoMensagensLog.h"
#include "core/TSistemaMensagens.h"
#include "core/TTratamentoErros.h"
#include "platform/db/DbError.h"
#include "platform/money/Errors.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RecordingPresenter.h"
#include "tests/support/ScopedClock.h"
#include "tests/support/TempDataRoot.h"

namespace {

using Operation = RecordingPresenter::Operation;

// Timestamp prefix for log lines written under the fixture's fixed clock of 31 July 2025,
// 14:05:09, in day/month/year order.
const QString kMomento = QStringLiteral("[31/07/2025 14:05:09] ");

// Reads the current log file back as a list of lines. A missing file gives an empty list, so tests
// that expect no logging compare with {}. SkipEmptyParts keeps the LF after the last entry from
// adding an empty element.
QStringList linhasDoLog()
{
    QFile arquivo(TArquivoMensagens::Caminho());
    if (!arquivo.open(QIODevice::ReadOnly))
        return {};
    // A line ends at LF; a CR LF inside a message belongs to its line.
    static const QRegularExpression fim(QStringLiteral("(?<!\r)\n"));
    return QString::fromUtf8(arquivo.readAll()).split(fim, Qt::SkipEmptyParts);
}

// Each test: its own data root, clock, message and log state, and recording presenter.
class MensagensTest : public ::testing::Test
{
protected:
    // The user-name provider is set on the class, not on this object, so it is cleared here to
    // keep a name from logarComo out of the next test.
    ~MensagensTest() override { TSistemaMensagens::DefinirProvedorNomeUsuario({}); }

    // Installs a provider that returns the given name. The user prefix then puts it before message
    // texts as "name, \r\n". An empty name gives no prefix, as the settings test shows.
    void logarComo(const QString& nome)
    {
        TSistemaMensagens::DefinirProvedorNomeUsuario([nome] { return nome; });
    }

    // Temporary data root; the Logs folder and the dated log file are created under it.
    TempDataRoot raiz;
    // Timestamps read 31/07/2025 14:05:09 until a test calls set.
    ScopedClock relogio{QDateTime(QDate(2025, 7, 31), QTime(14, 5, 9))};
    // Message and log settings that tests toggle through ConfigMensagem: logging, use of the
    // program's own dialog, and the shown user name.
    TEstadoMensagensLog estado;
    // Records presented messages and wait-box calls, and hands out the queued answers and
    // failures.
    RecordingPresenter tela;
};

// One expected presenter call; each field is compared with the recorded call of the same index.
struct Esperado
{
    Operation operacao;
    QString tituloJanela;
    QString tituloMensagem;
    QString texto;
    QString icone;
    QString botoes;
};

// One table row. A null usuario installs no name. respostas are queued in order before acao runs,
// and resultado is what acao must return. chamadas and linhas are the exact recorded calls and log
// lines, where an empty list means none.
struct CasoMensagem
{
    const char* nome;
    const char* usuario;
    std::vector<bool> respostas;
    std::function<bool()> acao;
    bool resultado;
    std::vector<Esperado> chamadas;
    QStringList linhas;
};

// Builds an expected own-dialog call (Operation::Dialog) from UTF-8 literals. The text is a
// QString because rows pass prefixed or multi-line constants.
Esperado dialogo(const char* janela, const char* titulo, const QString& texto, const char* icone,
                 const char* botoes)
{
    return {Operation::Dialog, QString::fromUtf8(janela), QString::fromUtf8(titulo), texto,
            QString::fromUtf8(icone), QString::fromUtf8(botoes)};
}

// Adapts a void message call to the table's bool acao. Returning true lets informational rows set
// resultado to true and still compare it.
bool semResposta(const std::function<void()>& f)
{
    f();
    return true;
}

// Text shown when a description is given: the description in quotes, then CR LF and the warning
// line.
const QString kExcluirCliente =
    QStringLiteral("Deseja realmente excluir o registro \"Cliente 7\"?\r\n"
                   "Esta ação não poderá ser desfeita!");
// Text shown when ConfirmarExclusao gets no description.
const QString kExcluirRegistro = QStringLiteral("Deseja realmente excluir este registro?\r\n"
                                                "Esta ação não poderá ser desfeita!");

// The rows show these rules. An installed name prefixes the text. Informar, Avisar, Erro, Atencao
// and Sucesso each log one "[KIND] KIND: text" line. Confirmar logs the question and then the
// answer as True or False. Perguntar and MensagemPersonalizada log nothing. ConfirmarExclusao logs
// only when the answer is yes.
std::vector<CasoMensagem> casosMensagem()
{
    // Captured by value by the two Informar rows, which differ only in whether a user name is
    // installed.
    const QString v = QStringLiteral("Venda gravada");
    return {
        {"InformarComUsuario", "Maria", {},
         [v] { return semResposta([v] { TSistemaMensagens::Informar(v); }); }, true,
         {dialogo("Informação", "Informação", QStringLiteral("Maria, \r\nVenda gravada"), "INFO",
                  "OK")},
         {kMomento + QStringLiteral("[INFO] INFO: Venda gravada")}},
        {"InformarAntesDoLogin", nullptr, {},
         [v] { return semResposta([v] { TSistemaMensagens::Informar(v); }); }, true,
         {dialogo("Informação", "Informação", v, "INFO", "OK")},
         {kMomento + QStringLiteral("[INFO] INFO: Venda gravada")}},
        {"AvisarComTitulo", nullptr, {},
         [] {
             // The second argument becomes the message title, while the window title stays
             // "Aviso".
             return semResposta(
                 [] { TSistemaMensagens::Avisar(QStringLiteral("Estoque baixo"), QStringLiteral("Estoque")); });
         },
         true, {dialogo("Aviso", "Estoque", QStringLiteral("Estoque baixo"), "AVISO", "OK")},
         {kMomento + QStringLiteral("[AVISO] AVISO: Estoque baixo")}},
        {"Erro", nullptr, {},
         [] { return semResposta([] { TSistemaMensagens::Erro(QStringLiteral("Falhou")); }); }, true,
         {dialogo("Erro", "Erro", QStringLiteral("Falhou"), "ERRO", "OK")},
         {kMomento + QStringLiteral("[ERRO] ERRO: Falhou")}},
        {"Atencao", nullptr, {},
         [] { return semResposta([] { TSistemaMensagens::Atencao(QStringLiteral("Cuidado")); }); },
         true, {dialogo("Atenção", "Atenção", QStringLiteral("Cuidado"), "AVISO", "OK")},
         {kMomento + QStringLiteral("[ATENÇÃO] ATENÇÃO: Cuidado")}},
        {"SucessoUsaAsCoresDeInfo", nullptr, {},
         [] { return semResposta([] { TSistemaMensagens::Sucesso(QStringLiteral("Pronto")); }); },
         true, {dialogo("Sucesso", "Sucesso", QStringLiteral("Pronto"), "INFO", "OK")},
         {kMomento + QStringLiteral("[SUCESSO] SUCESSO: Pronto")}},
        {"ConfirmarRespondidoComEsc", "Maria", {false},
         [] { return TSistemaMensagens::Confirmar(QStringLiteral("Deseja sair?")); }, false,
         {dialogo("Confirmação", "", QStringLiteral("Maria, \r\nDeseja sair?"), "PERGUNTA",
                  "PERGUNTA")},
         {kMomento + QStringLiteral("[PERGUNTA] CONFIRMAÇÃO: Deseja sair?"),
          kMomento + QStringLiteral("[INFO] Resposta da confirmação \"Deseja sair?\": False")}},
        {"ConfirmarComSim", nullptr, {true},
         [] {
             // A given title becomes the message title; without one the message title is empty, as
             // in the row above.
             return TSistemaMensagens::Confirmar(QStringLiteral("Gravar?"), QStringLiteral("Venda"));
         },
         true, {dialogo("Confirmação", "Venda", QStringLiteral("Gravar?"), "PERGUNTA", "PERGUNTA")},
         {kMomento + QStringLiteral("[PERGUNTA] CONFIRMAÇÃO: Gravar?"),
          kMomento + QStringLiteral("[INFO] Resposta da confirmação \"Gravar?\": True")}},
        // The dialog shows "Título da Pergunta" for the empty title; nothing is logged.
        {"PerguntarComTituloVazio", nullptr, {true},
         [] { return TSistemaMensagens::Perguntar(QStringLiteral("Imprimir?")); }, true,
         {dialogo("Pergunta", "", QStringLiteral("Imprimir?"), "PERGUNTA", "PERGUNTA")}, {}},
        {"PerguntarComTipo", nullptr, {false},
         [] {
             // The tmAviso type changes only the icon; the buttons stay PERGUNTA.
             return TSistemaMensagens::Perguntar(QStringLiteral("Apagar?"), QStringLiteral("Lote"),
                                                 TTipoMensagem::tmAviso);
         },
         false, {dialogo("Pergunta", "Lote", QStringLiteral("Apagar?"), "AVISO", "PERGUNTA")}, {}},
        {"ConfirmarExclusaoComDescricao", nullptr, {true},
         [] { return TSistemaMensagens::ConfirmarExclusao(QStringLiteral("Cliente 7")); }, true,
         {dialogo("Confirmar Exclusão", "Excluir Registro", kExcluirCliente, "ERRO", "PERGUNTA")},
         {kMomento + QStringLiteral("[AVISO] EXCLUSÃO CONFIRMADA: Cliente 7")}},
        {"ConfirmarExclusaoSemDescricao", nullptr, {false},
         [] { return TSistemaMensagens::ConfirmarExclusao(); }, false,
         {dialogo("Confirmar Exclusão", "Excluir Registro", kExcluirRegistro, "ERRO", "PERGUNTA")},
         {}},
        {"MensagemPersonalizada", nullptr, {},
         [] {
             return semResposta([] {
                 // Every argument, icon kind included, is passed through to the dialog as given,
                 // and nothing is logged.
                 TSistemaMensagens::MensagemPersonalizada(
                     QStringLiteral("Backup"), QStringLiteral("Concluído"), QStringLiteral("Cópia feita"),
                     QStringLiteral("SUCESSO"), QStringLiteral("OK"));
             });
         },
         true,
         {dialogo("Backup", "Concluído", QStringLiteral("Cópia feita"), "SUCESSO", "OK")}, {}},
        {"TratarErroPersonalizadoAviso", nullptr, {},
         [] {
             return semResposta([] {
                 // The context "Venda" prefixes the first log line. The Aviso dialog that follows
                 // logs its own AVISO line, so two lines result.
                 TSistemaMensagens::TratarErroPersonalizado(QStringLiteral("Sem estoque"),
                                                            QStringLiteral("Venda"),
                                                            TTipoMensagem::tmAviso);
             });
         },
         true, {dialogo("Aviso", "Aviso", QStringLiteral("Sem estoque"), "AVISO", "OK")},
         {kMomento + QStringLiteral("[AVISO] Venda: Sem estoque"),
          kMomento + QStringLiteral("[AVISO] AVISO: Sem estoque")}},
        {"TratarErroPersonalizadoPerguntaNadaMostra", nullptr, {},
         [] {
             return semResposta([] {
                 // A question type shows nothing and writes only its log line. The empty context
                 // leaves that line with no prefix.
                 TSistemaMensagens::TratarErroPersonalizado(QStringLiteral("Nada"), QString(),
                                                            TTipoMensagem::tmPergunta);
             });
         },
         true, {}, {kMomento + QStringLiteral("[PERGUNTA] Nada")}},
    };
}

// Lets gtest print a row by its name in failure messages instead of dumping its bytes.
void PrintTo(const CasoMensagem& caso, std::ostream* saida)
{
    *saida << caso.nome;
}

// Joins the per-test fixture with the row parameter, so each row runs on fresh state.
class TabelaMensagens : public MensagensTest, public ::testing::WithParamInterface<CasoMensagem>
{
};

TEST_P(TabelaMensagens, ShowsAndLogsAsTheTableSays)
{
    const CasoMensagem& c = GetParam();
    // A null user leaves the provider empty, as the previous test's destructor left it.
    if (c.usuario)
        logarComo(QString::fromUtf8(c.usuario));
    // Answers are queued before acao runs, because the dialog takes them while it is shown.
    for (bool r : c.respostas)
        tela.answer(r);

    EXPECT_EQ(c.acao(), c.resultado);

    const auto mensagens = tela.messages();
    // ASSERT ends the test when the counts differ, so the loop below cannot index past the
    // recorded calls.
    ASSERT_EQ(mensagens.size(), static_cast<qsizetype>(c.chamadas.size()));
    for (std::size_t i = 0; i < c.chamadas.size(); ++i) {
        const auto& m = mensagens[static_cast<qsizetype>(i)];
        const Esperado& e = c.chamadas[i];
        EXPECT_EQ(m.operation, e.operacao);
        EXPECT_EQ(m.windowTitle, e.tituloJanela);
        EXPECT_EQ(m.messageTitle, e.tituloMensagem);
        EXPECT_EQ(m.text, e.texto);
        EXPECT_EQ(m.iconKind, e.icone);
        EXPECT_EQ(m.buttons, e.botoes);
    }
    // Compares the whole log, so an extra line from any call fails the row.
    EXPECT_EQ(linhasDoLog(), c.linhas);
}

// The row name becomes the test-name suffix, so names must be unique and valid gtest identifiers.
INSTANTIATE_TEST_SUITE_P(Casos, TabelaMensagens, ::testing::ValuesIn(casosMensagem()),
                         [](const auto& caso) { return std::string(caso.param.nome); });

TEST_F(MensagensTest, TheSettingsNameComesBeforeTheSessionsAndCanBeSwitchedOff)
{
    logarComo(QStringLiteral("Maria"));
    // The configured NomeUsuario takes precedence over the provider's name.
    estado.ConfigMensagem.NomeUsuario = QStringLiteral("Caixa 1");
    EXPECT_EQ(TSistemaMensagens::PrefixarUsuario(QStringLiteral("x")), QStringLiteral("Caixa 1, \r\nx"));
    estado.ConfigMensagem.ExibirNomeUsuario = false;
    EXPECT_EQ(TSistemaMensagens::PrefixarUsuario(QStringLiteral("x")), QStringLiteral("x"));
    estado.ConfigMensagem.ExibirNomeUsuario = true;
    // Both name sources are emptied here, so nothing is prefixed even with display switched on.
    estado.ConfigMensagem.NomeUsuario.clear();
    logarComo(QString());
    EXPECT_EQ(TSistemaMensagens::PrefixarUsuario(QStringLiteral("x")), QStringLiteral("x"));
}

TEST_F(MensagensTest, WithoutTheOwnDialogStandardBoxesShowThePrefixedText)
{
    // With the own dialog off, Avisar, Sucesso and Confirmar go to standard boxes. These use
    // lower-case icon kinds and "OK" or "YESNO" buttons, and still carry the user prefix.
    estado.ConfigMensagem.UsarFormPersonalizado = false;
    logarComo(QStringLiteral("Ana"));
    tela.answer(true);
    TSistemaMensagens::Avisar(QStringLiteral("Estoque baixo"), QStringLiteral("Estoque"));
    TSistemaMensagens::Sucesso(QStringLiteral("Pronto"));
    EXPECT_TRUE(TSistemaMensagens::Confirmar(QStringLiteral("Gravar?")));
    // Questions always use the program's dialog.
    tela.answer(false);
    EXPECT_FALSE(TSistemaMensagens::Perguntar(QStringLiteral("Imprimir?")));

    const auto m = tela.messages();
    ASSERT_EQ(m.size(), 4);
    EXPECT_EQ(m[0].operation, Operation::StandardBox);
    EXPECT_EQ(m[0].iconKind, QStringLiteral("warning"));
    EXPECT_EQ(m[0].buttons, QStringLiteral("OK"));
    EXPECT_EQ(m[0].text, QStringLiteral("Ana, \r\nEstoque baixo"));
    EXPECT_EQ(m[1].iconKind, QStringLiteral("information"));
    EXPECT_EQ(m[2].iconKind, QStringLiteral("confirmation"));
    EXPECT_EQ(m[2].buttons, QStringLiteral("YESNO"));
    EXPECT_EQ(m[2].text, QStringLiteral("Ana, \r\nGravar?"));
    EXPECT_EQ(m[3].operation, Operation::Dialog);
}

TEST_F(MensagensTest, AFailingPresenterFallsBackToTheStandardBoxAndAForcedLine)
{
    // Logging is off, yet both display failures below appear in the log, so they are written as
    // forced lines.
    estado.ConfigMensagem.LogarMensagens = false;
    logarComo(QStringLiteral("Maria"));
    // The next presenter call throws std::runtime_error with this text, as the logged class shows.
    // The fallback box then shows the text without the user prefix.
    tela.failNext(QStringLiteral("sem tela"));
    TSistemaMensagens::Informar(QStringLiteral("Venda gravada"));
    tela.failNext(QStringLiteral("sem tela"));
    // The fallback YESNO box after the failure returns this queued answer.
    tela.answer(true);
    EXPECT_TRUE(TSistemaMensagens::ConfirmarExclusao(QStringLiteral("Cliente 7")));

    const auto m = tela.messages();
    ASSERT_EQ(m.size(), 2);
    EXPECT_EQ(m[0].operation, Operation::StandardBox);
    EXPECT_EQ(m[0].text, QStringLiteral("Venda gravada"));
    EXPECT_EQ(m[0].buttons, QStringLiteral("OK"));
    EXPECT_EQ(m[1].operation, Operation::StandardBox);
    EXPECT_EQ(m[1].text, kExcluirCliente);
    EXPECT_EQ(m[1].buttons, QStringLiteral("YESNO"));
    EXPECT_EQ(linhasDoLog(),
              QStringList({kMomento + QStringLiteral("[ERRO] Erro ao exibir mensagem personalizada >> "
                                                     "[std::runtime_error] sem tela"),
                           kMomento + QStringLiteral("[ERRO] Erro ao exibir confirmação >> "
                                                     "[std::runtime_error] sem tela")}));
}

TEST_F(MensagensTest, WaitBoxIsReusedAndClosingBeforeOpeningDoesNothing)
{
    // Closing when no box exists creates none, but still processes events once.
    TSistemaMensagens::MsgEsperar(QStringLiteral("Aguarde"), QString(), false);
    EXPECT_EQ(tela.waitBoxesCreated(), 0);
    EXPECT_EQ(tela.processEventsCount(), 1);

    // The first visible request creates the box. The next one reuses it and replaces its title and
    // text.
    TSistemaMensagens::MsgEsperar(QStringLiteral("Aguarde"), QStringLiteral("Lendo"), true);
    TSistemaMensagens::MsgEsperar(QStringLiteral("Backup"), QStringLiteral("Gravando"), true);
    EXPECT_EQ(tela.waitBoxesCreated(), 1);
    EXPECT_TRUE(tela.waitBoxVisible());
    EXPECT_EQ(tela.waitBoxTitle(), QStringLiteral("Backup"));
    EXPECT_EQ(tela.waitBoxText(), QStringLiteral("Gravando"));

    // Closing hides the box. Each of the four MsgEsperar calls processed events once, and none
    // recorded a message or a log line.
    TSistemaMensagens::MsgEsperar(QString(), QString(), false);
    EXPECT_FALSE(tela.waitBoxVisible());
    EXPECT_EQ(tela.processEventsCount(), 4);
    EXPECT_TRUE(tela.messages().isEmpty());
    EXPECT_TRUE(linhasDoLog().isEmpty());
}

// Every kind of message and question shown while the wait box is open: the wait box closes first
// and shows again, with its texts, once the message is gone; a message after it closed touches it
// no more.
TEST_F(MensagensTest, NadaPresoNaEsperaNenhumaMensagemSobreAEspera)
{
    // Each case runs twice. The first run has the wait box open, and the box must be hidden during
    // the message and then show its same texts again. The second run follows the close, and the
    // message must not reopen the box.
    const std::pair<const char*, std::function<void()>> casos[] = {
        {"Informar", [] { TSistemaMensagens::Informar(QStringLiteral("Pronto")); }},
        {"Avisar", [] { TSistemaMensagens::Avisar(QStringLiteral("Cuidado")); }},
        {"Erro", [] { TSistemaMensagens::Erro(QStringLiteral("Falhou")); }},
        {"Atencao", [] { TSistemaMensagens::Atencao(QStringLiteral("Item 1")); }},
        {"Confirmar", [this] {
             tela.answer(true);
             EXPECT_TRUE(TSistemaMensagens::Confirmar(QStringLiteral("Seguir?")));
         }},
        {"Perguntar", [this] {
             tela.answer(false);
             EXPECT_FALSE(TSistemaMensagens::Perguntar(QStringLiteral("Seguir?")));
         }},
        {"CaixaPadrao", [] { TSistemaMensagens::MensagemPadrao(QStringLiteral("Pronto"), TTipoMensagem::tmInfo); }},
    };
    QStringList sobreEspera;
    // The hook runs while each call is shown. Any text collected here means a message appeared
    // over the visible wait box.
    tela.whileShown([&](const RecordingPresenter::Call& c) {
        if (tela.waitBoxVisible())
            sobreEspera << c.text;
    });
    for (const auto& [nome, mostrar] : casos) {
        SCOPED_TRACE(nome);
        TSistemaMensagens::MsgEsperar(QStringLiteral("NFC-e"), QStringLiteral("Aguarde... reenviando NFC-e."), true);
        mostrar();
        EXPECT_TRUE(sobreEspera.isEmpty()) << sobreEspera.join(u'|').toStdString();
        EXPECT_TRUE(tela.waitBoxVisible());
        EXPECT_EQ(tela.waitBoxTitle(), QStringLiteral("NFC-e"));
        EXPECT_EQ(tela.waitBoxText(), QStringLiteral("Aguarde... reenviando NFC-e."));
        TSistemaMensagens::MsgEsperar(QString(), QString(), false);
        // Drops the first run's calls, so the check below sees only what the second message
        // produced.
        tela.clear();
        mostrar();
        EXPECT_FALSE(tela.waitBoxVisible());
        // Every call after the close must be a dialog or standard box, so the message made no
        // wait-box call.
        for (const RecordingPresenter::Call& c : tela.calls())
            EXPECT_TRUE(c.operation == RecordingPresenter::Operation::Dialog
                        || c.operation == RecordingPresenter::Operation::StandardBox);
        tela.clear();
    }
    // Removes the hook so the presenter keeps no references to this test's locals.
    tela.whileShown({});
}

// A message shown from another's event loop (a timer's question under a reminder), and a wait box
// asked for while a message is up: the box shows again only once the last message is gone.
TEST_F(MensagensTest, NadaPresoNaEsperaMensagemDentroDeOutra)
{
    QStringList sobreEspera;
    bool dentro = false;
    tela.whileShown([&](const RecordingPresenter::Call& c) {
        if (tela.waitBoxVisible())
            sobreEspera << c.text;
        // dentro makes the hook react only to the first matching message, so the nested Informar,
        // whose hook also runs, starts nothing more.
        if (c.text.contains(QStringLiteral("Lembrete")) && !dentro) {
            dentro = true;
            // A wait box requested while a message is up stays hidden; its new texts are kept for
            // later.
            TSistemaMensagens::MsgEsperar(QStringLiteral("ATUALIZAÇÃO..."), QStringLiteral("Verificando..."), true);
            EXPECT_FALSE(tela.waitBoxVisible());
            // Shows a second message from inside the first one's hook, so two messages are open at
            // once.
            TSistemaMensagens::Informar(QStringLiteral("Erro ao verificar"));
        }
    });
    TSistemaMensagens::MsgEsperar(QStringLiteral("NFC-e"), QStringLiteral("Aguarde..."), true);
    TSistemaMensagens::Informar(QStringLiteral("Lembrete"));
    EXPECT_TRUE(dentro);
    EXPECT_TRUE(sobreEspera.isEmpty()) << sobreEspera.join(u'|').toStdString();
    // Once both messages are gone, the box reappears with the texts of the latest request.
    EXPECT_TRUE(tela.waitBoxVisible());
    EXPECT_EQ(tela.waitBoxText(), QStringLiteral("Verificando..."));
    TSistemaMensagens::MsgEsperar(QString(), QString(), false);
    EXPECT_FALSE(tela.waitBoxVisible());
    TSistemaMensagens::Informar(QStringLiteral("Depois"));
    // After the close, a later message leaves the box hidden.
    EXPECT_FALSE(tela.waitBoxVisible());
    tela.whileShown({});
}

TEST_F(MensagensTest, LogFileIsDailyUtf8WithLfAndKeepsTheCallersCrLf)
{
    // The caller's CR LF is written as is; only the end of the entry is LF.
    TSistemaMensagens::Logar(QStringLiteral("linha 1\r\nlinha 2"), TTipoMensagem::tmCritico);
    // Crossing midnight switches to a new dated file under Logs, named year-month-day_sistema.log.
    relogio.set(QDateTime(QDate(2025, 8, 1), QTime(0, 0, 1)));
    // Without a kind the line is logged as INFO.
    TSistemaMensagens::Logar(QStringLiteral("outro dia"));

    QFile julho(raiz.file(QStringLiteral("Logs/2025-07-31_sistema.log")));
    ASSERT_TRUE(julho.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(julho.readAll()),
              QStringLiteral("[31/07/2025 14:05:09] [CRÍTICO] linha 1\r\nlinha 2\n"));
    QFile agosto(raiz.file(QStringLiteral("Logs/2025-08-01_sistema.log")));
    ASSERT_TRUE(agosto.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(agosto.readAll()),
              QStringLiteral("[01/08/2025 00:00:01] [INFO] outro dia\n"));
}

TEST_F(MensagensTest, LoggingOffWritesNothingButForcedLinesAndAnUnwritableLogIsSwallowed)
{
    estado.ConfigMensagem.LogarMensagens = false;
    TSistemaMensagens::Informar(QStringLiteral("a"));
    // The third argument forces the line even with logging off, so b is the only line written.
    TSistemaMensagens::Logar(QStringLiteral("b"), TTipoMensagem::tmAviso, true);
    EXPECT_EQ(linhasDoLog(), QStringList({kMomento + QStringLiteral("[AVISO] b")}));

    // A file where the folder should be: nothing can be written, nothing is raised.
    QDir(raiz.path()).removeRecursively();
    QDir().mkpath(raiz.path());
    QFile bloqueio(raiz.file(QStringLiteral("Logs")));
    ASSERT_TRUE(bloqueio.open(QIODevice::WriteOnly));
    bloqueio.close();
    estado.ConfigMensagem.LogarMensagens = true;
    TSistemaMensagens::Erro(QStringLiteral("c"));
    // The Informar and the Erro each show one message; the failed log write stops neither.
    EXPECT_EQ(tela.messages().size(), 2);
}

// Failures and the friendly texts of both services; the class rows come before the message rules.
struct CasoErro
{
    // Row name, also used as the test-name suffix.
    const char* nome;
    // Throws the exception under test; the test fails if it returns normally.
    std::function<void()> lancar;
    // Expected TSistemaMensagens::TextoAmigavel text: two sentences joined by CR LF.
    const char* sistema;
    // Expected TTratamentoErros::TextoAmigavel text: a single line.
    const char* tratamento;
    // Class name expected in brackets in the first log line; null skips that check.
    const char* classe;
};

// The rows show the matching order. The exception's class decides first, so DbError with "Timeout"
// still gets the database text. Otherwise words in the message are matched regardless of case:
// connection, timeout, permission. std::logic_error and unmatched texts get the generic text
// followed by the message.
std::vector<CasoErro> casosErro()
{
    return {
        {"Interno", [] { throw InternalError(QStringLiteral("índice fora")); },
         "Erro interno do sistema detectado.\r\nPor favor, contate o suporte técnico.",
         "Erro interno do sistema. Contate o suporte técnico.", "InternalError"},
        {"BancoDeDadosAntesDaMensagem",
         [] { throw DbError(QStringLiteral("lock time-out on wait transaction (Timeout)")); },
         "O banco de dados não concluiu a operação.\r\nSe o problema continuar, contate o suporte técnico.",
         "O banco de dados não concluiu a operação. Contate o suporte técnico se continuar.", "DbError"},
        {"ConversaoAntesDaMensagem", [] { throw ConversionError(QStringLiteral("conexão 'abc'")); },
         "Erro de conversão de dados.\r\nVerifique se os valores informados estão corretos.",
         "Erro de conversão de dados. Verifique os valores informados.", "ConversionError"},
        {"EntradaSaida", [] { throw InputOutputError(QStringLiteral("disco")); },
         "Erro de leitura/gravação de arquivo.\r\nVerifique as permissões e espaço em disco.",
         "Erro de entrada/saída. Verifique permissões de arquivo.", "InputOutputError"},
        {"IosFailure", [] { throw std::ios_base::failure("permission denied"); },
         "Erro de leitura/gravação de arquivo.\r\nVerifique as permissões e espaço em disco.",
         "Erro de entrada/saída. Verifique permissões de arquivo.", nullptr},
        {"FilesystemError",
         [] {
             // The I/O class wins over the word "timeout" in its message.
             throw std::filesystem::filesystem_error(
                 "timeout", std::make_error_code(std::errc::io_error));
         },
         "Erro de leitura/gravação de arquivo.\r\nVerifique as permissões e espaço em disco.",
         "Erro de entrada/saída. Verifique permissões de arquivo.",
         "std::filesystem::__cxx11::filesystem_error"},
        {"Memoria", [] { throw std::bad_alloc(); },
         "Memória insuficiente para concluir a operação.\r\nFeche outros programas e tente novamente.",
         "Memória insuficiente. Feche outros programas e tente novamente.", "std::bad_alloc"},
        {"OperacaoInvalida", [] { throw InvalidOperationError(QStringLiteral("timeout")); },
         "Operação inválida.\r\nVerifique se todos os dados necessários foram preenchidos.",
         "Operação inválida. Verifique os dados informados.", "InvalidOperationError"},
        {"ArgumentoInvalido", [] { throw InvalidArgumentError(QStringLiteral("quantidade")); },
         "Parâmetros inválidos.\r\nVerifique os dados informados e tente novamente.",
         "Parâmetro inválido. Verifique os dados informados.", "InvalidArgumentError"},
        {"StdInvalidArgument", [] { throw std::invalid_argument("permission"); },
         "Parâmetros inválidos.\r\nVerifique os dados informados e tente novamente.",
         "Parâmetro inválido. Verifique os dados informados.", "std::invalid_argument"},
        {"ConexaoEmMaiusculas", [] { throw std::runtime_error("Falha de CONEXÃO com o host"); },
         "Falha na conexão com o servidor.\r\nVerifique sua conexão de rede.",
         "Erro de conexão com o banco de dados. Verifique a rede.", "std::runtime_error"},
        {"ConnectionEmSystemError",
         [] { throw std::system_error(std::make_error_code(std::errc::io_error), "Connection reset"); },
         "Falha na conexão com o servidor.\r\nVerifique sua conexão de rede.",
         "Erro de conexão com o banco de dados. Verifique a rede.", "std::system_error"},
        {"Timeout", [] { throw std::runtime_error("Operation TimeOut"); },
         "Tempo limite de operação excedido.\r\nO servidor pode estar sobrecarregado. Tente novamente.",
         "Tempo limite excedido. Tente novamente.", "std::runtime_error"},
        {"Permissao", [] { throw std::runtime_error("Sem PERMISSÃO de escrita"); },
         "Você não tem permissão para executar esta operação.\r\nContate o administrador do sistema.",
         "Sem permissão para executar esta operação.", "std::runtime_error"},
        {"LogicErrorNaoEArgumento", [] { throw std::logic_error("estado ruim"); },
         "Ocorreu um erro:\r\nestado ruim", "Erro: estado ruim", "std::logic_error"},
        {"Outro", [] { throw PlatformError(QStringLiteral("Caixa já fechado")); },
         "Ocorreu um erro:\r\nCaixa já fechado", "Erro: Caixa já fechado", "PlatformError"},
    };
}

void PrintTo(const CasoErro& caso, std::ostream* saida)
{
    *saida << caso.nome;
}

// Joins the per-test fixture with the error row, so each row runs on fresh state.
class TabelaErros : public MensagensTest, public ::testing::WithParamInterface<CasoErro>
{
};

TEST_P(TabelaErros, FriendlyTextsOfBothServices)
{
    const CasoErro& c = GetParam();
    try {
        // Catching as std::exception lets both services see the thrown object's real dynamic type.
        c.lancar();
        FAIL() << "nothing thrown";
    } catch (const std::exception& erro) {
        EXPECT_EQ(TSistemaMensagens::TextoAmigavel(erro), QString::fromUtf8(c.sistema));
        EXPECT_EQ(TTratamentoErros::TextoAmigavel(erro), QString::fromUtf8(c.tratamento));

        // Three reports: with a context, with no context and display off (third argument false),
        // and through TTratamentoErros with its own context.
        TSistemaMensagens::TratarErro(erro, QStringLiteral("Salvar venda"));
        TSistemaMensagens::TratarErro(erro, QString(), false);
        TTratamentoErros::TratarErro(erro, QStringLiteral("Sessão"));
    }
    // The first report shows the own dialog and the third a standard box; the second shows
    // nothing.
    const auto m = tela.messages();
    ASSERT_EQ(m.size(), 2);
    EXPECT_EQ(m[0].operation, Operation::Dialog);
    EXPECT_EQ(m[0].windowTitle, QStringLiteral("Erro"));
    EXPECT_EQ(m[0].messageTitle, QStringLiteral("Erro na Operação"));
    EXPECT_EQ(m[0].iconKind, QStringLiteral("ERRO"));
    EXPECT_EQ(m[0].text, QString::fromUtf8(c.sistema));
    EXPECT_EQ(m[1].operation, Operation::StandardBox);
    EXPECT_EQ(m[1].iconKind, QStringLiteral("error"));
    EXPECT_EQ(m[1].text, QString::fromUtf8(c.tratamento));

    // Four lines in order: the first report's detailed line, then the line its dialog logs, then
    // the second report's detailed line with no context, and last the TTratamentoErros "Sessão:"
    // line.
    const QStringList linhas = linhasDoLog();
    ASSERT_EQ(linhas.size(), 4);
    EXPECT_TRUE(linhas[0].startsWith(kMomento + QStringLiteral("[ERRO] Salvar venda >> [")));
    EXPECT_TRUE(linhas[2].startsWith(kMomento + QStringLiteral("[ERRO] [")));
    if (c.classe) {
        EXPECT_TRUE(linhas[0].startsWith(kMomento + QStringLiteral("[ERRO] Salvar venda >> [")
                                         + QString::fromUtf8(c.classe) + QStringLiteral("] ")))
            << linhas[0].toStdString();
    }
    EXPECT_EQ(linhas[1], kMomento + QStringLiteral("[ERRO] ERRO: ") + QString::fromUtf8(c.sistema));
    EXPECT_TRUE(linhas[3].startsWith(kMomento + QStringLiteral("[ERRO] Sessão: ")));
}

INSTANTIATE_TEST_SUITE_P(Casos, TabelaErros, ::testing::ValuesIn(casosErro()),
                         [](const auto& caso) { return std::string(caso.param.nome); });

} // namespace
