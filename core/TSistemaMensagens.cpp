/*
 * Routes every message meant for the user through one path. Each public call writes the text to
 * the message log, picks a title and icon from the message kind, and shows it through the current
 * MessagePresenter, either in the program's dialog or in a standard box as Config() says. One-way
 * messages raised inside a writing transaction are handed to TMensagensAdiadas and shown after it
 * ends; questions are shown at once, and one asked inside a transaction is logged as an error. A
 * shared record of the wait box opened by MsgEsperar lets each shown message close that box and
 * reopen it once the last nested message is gone. Display failures fall back to a standard box and
 * are logged instead of raised.
 */
#include "core/TSistemaMensagens.h"

#include <stdexcept>

#include "core/TArquivoMensagens.h"
#include "core/TClassificacaoErro.h"
#include "core/TEstadoMensagensLog.h"
#include "core/TEventosJanela.h"
#include "core/TMensagensAdiadas.h"
#include "platform/db/DbError.h"
#include "platform/money/FailureLog.h"
#include "platform/money/Format.h"
#include "platform/ui/MessagePresenter.h"

namespace {

// One provider slot for the whole process, kept in a function-local static so it exists at first
// use; while the function is empty, PrefixarUsuario never asks it for a name.
std::function<QString()>& provedorNomeUsuario()
{
    static std::function<QString()> provedor;
    return provedor;
}

// Information and success fall through to the Information box, as does any value outside the enum.
StandardBox caixaDoTipo(TTipoMensagem tipo)
{
    switch (tipo) {
    case TTipoMensagem::tmAviso:
    case TTipoMensagem::tmAtencao:
        return StandardBox::Warning;
    case TTipoMensagem::tmErro:
    case TTipoMensagem::tmCritico:
        return StandardBox::Error;
    case TTipoMensagem::tmPergunta:
        return StandardBox::Confirmation;
    case TTipoMensagem::tmInfo:
    case TTipoMensagem::tmSucesso:
        break;
    }
    return StandardBox::Information;
}

// A question waits for the person: asked while a writing transaction is open, the rows that
// transaction locked stay locked until the answer. Every path asks before its transaction starts;
// one that does not is logged, so that it is found and moved.
void perguntaEmTransacao(const QString& AMensagem)
{
    // Outside a transaction a question is simply asked and nothing is logged.
    if (!TMensagensAdiadas::EmTransacao())
        return;
    // Forced, so the entry is written even when LogarMensagens is off.
    TSistemaMensagens::Logar(QStringLiteral("PERGUNTA DENTRO DE TRANSAÇÃO: ") + AMensagem, TTipoMensagem::tmErro, true);
}

// The common road of Informar, Avisar, Erro, Atencao and Sucesso.
void mensagemSimples(TTipoMensagem tipo, const QString& prefixoLog, const QString& tituloJanela,
                     const QString& mensagem, const QString& titulo)
{
    try {
        // Logged before showing and before any deferral, so the log keeps the order in which
        // messages were raised even when the screen shows them later.
        TSistemaMensagens::Logar(prefixoLog + mensagem, tipo);
        // An empty title takes the kind's default: Erro("x") shows "Erro" both as window title and
        // as message title.
        const QString tituloMostrado = titulo.isEmpty() ? TSistemaMensagens::TituloPadrao(tipo)
                                                        : titulo;
        // Captures copies of the strings because Reter may keep the lambda and run it after this
        // function has returned.
        const auto exibir = [tipo, tituloJanela, tituloMostrado, mensagem] {
            // Config() is read when the lambda runs, so a deferred message follows the settings in
            // force at display time.
            if (TSistemaMensagens::Config().UsarFormPersonalizado)
                TSistemaMensagens::ExibirAviso(tituloJanela, tituloMostrado, QStringLiteral("OK"),
                                               TSistemaMensagens::NomeIcone(tipo), mensagem);
            else
                TSistemaMensagens::MensagemPadrao(mensagem, tipo);
        };
        // Inside a transaction that holds locks: shown once it has ended.
        if (!TMensagensAdiadas::Reter(exibir))
            exibir();
    } catch (...) {
        // Showing a message never raises.
        FailureLog::reportCurrent(QStringLiteral("TSistemaMensagens: mensagem não exibida"));
    }
}

// The wait box as MsgEsperar left it: a message never shows over it.
struct TEsperaAberta
{
    // Set and cleared only by MsgEsperar; a message closing the box for a while leaves it true.
    bool Aberta = false;
    // The presenter that shows it: another one installed since never had it.
    const MessagePresenter* Presenter = nullptr;
    // Kept so that the last message to leave can reopen the box with the same texts; emptied when
    // MsgEsperar closes it.
    QString Titulo;
    QString Texto;
    // Messages on the screen now (one may be shown from another's event loop): the box shows
    // again only once the last of them is gone.
    int Mensagens = 0;
};

// One record shared by MsgEsperar and every TForaDaEspera.
TEsperaAberta& esperaAberta()
{
    static TEsperaAberta espera;
    return espera;
}

// While a message or a question is on the screen the wait box is closed, so that the user reads
// the message and not a box that says to wait over it; it shows again afterwards when its owner
// has not closed it meanwhile (the work goes on).
class TForaDaEspera
{
public:
    // The counter goes up on every construction, even when nothing is closed, so each destructor's
    // decrement pairs with it. Only the outermost message closes the box. Example: message A shown
    // (0 to 1) closes it; message B shown from A's event loop (1 to 2) does nothing.
    TForaDaEspera() : FEspera(esperaAberta())
    {
        if (FEspera.Mensagens++ > 0 || !FEspera.Aberta || FEspera.Presenter != &MessagePresenter::current())
            return;
        try {
            MessagePresenter::current().closeWaitBox();
        } catch (...) {
            FailureLog::reportCurrent(QStringLiteral("TSistemaMensagens: espera não fechada antes da mensagem"));
        }
    }
    // Mirrors the constructor: in the example, B ending (2 to 1) does nothing and A ending (1 to
    // 0) reopens the box with the stored texts, which MsgEsperar may have changed meanwhile. A box
    // closed by MsgEsperar in between stays closed, since Aberta is then false.
    ~TForaDaEspera()
    {
        if (--FEspera.Mensagens > 0 || !FEspera.Aberta || FEspera.Presenter != &MessagePresenter::current())
            return;
        try {
            MessagePresenter::current().openWaitBox(FEspera.Titulo, FEspera.Texto);
        } catch (...) {
            FailureLog::reportCurrent(QStringLiteral("TSistemaMensagens: espera não reaberta após a mensagem"));
        }
    }
    // A copy would decrement the shared counter a second time, so copying is not allowed.
    TForaDaEspera(const TForaDaEspera&) = delete;
    TForaDaEspera& operator=(const TForaDaEspera&) = delete;

private:
    // A reference to the shared static, so every guard counts on the same record.
    TEsperaAberta& FEspera;
};

} // namespace

// Returns the current owner's settings; with no owner, a default-constructed record, in which the
// dialog, the user name and logging are all on.
const TConfigMensagem& TSistemaMensagens::Config()
{
    static const TConfigMensagem padrao;
    const TEstadoMensagensLog* estado = TEstadoMensagensLog::Atual();
    return estado ? estado->ConfigMensagem : padrao;
}

// Replaces any earlier provider; passing an empty function turns the lookup off.
void TSistemaMensagens::DefinirProvedorNomeUsuario(std::function<QString()> AProvedor)
{
    provedorNomeUsuario() = std::move(AProvedor);
}

// The result is the icon string passed to the presenter's dialog.
QString TSistemaMensagens::NomeIcone(TTipoMensagem ATipo)
{
    switch (ATipo) {
    case TTipoMensagem::tmInfo:
    case TTipoMensagem::tmSucesso:
        return QStringLiteral("INFO");
    case TTipoMensagem::tmAviso:
    case TTipoMensagem::tmAtencao:
        return QStringLiteral("AVISO");
    case TTipoMensagem::tmErro:
    case TTipoMensagem::tmCritico:
        return QStringLiteral("ERRO");
    case TTipoMensagem::tmPergunta:
        return QStringLiteral("PERGUNTA");
    }
    // Reached only by a value outside the enum.
    return QStringLiteral("INFO");
}

QString TSistemaMensagens::TituloPadrao(TTipoMensagem ATipo)
{
    switch (ATipo) {
    case TTipoMensagem::tmInfo:
        return QStringLiteral("Informação");
    case TTipoMensagem::tmAviso:
        return QStringLiteral("Aviso");
    case TTipoMensagem::tmErro:
        return QStringLiteral("Erro");
    case TTipoMensagem::tmCritico:
        return QStringLiteral("Erro Crítico");
    case TTipoMensagem::tmSucesso:
        return QStringLiteral("Sucesso");
    case TTipoMensagem::tmPergunta:
        return QStringLiteral("Confirmação");
    case TTipoMensagem::tmAtencao:
        return QStringLiteral("Atenção");
    }
    // Reached only by a value outside the enum.
    return QStringLiteral("Sistema");
}

QString TSistemaMensagens::PalavraTipo(TTipoMensagem ATipo)
{
    switch (ATipo) {
    case TTipoMensagem::tmInfo:
        return QStringLiteral("INFO");
    case TTipoMensagem::tmAviso:
        return QStringLiteral("AVISO");
    case TTipoMensagem::tmErro:
        return QStringLiteral("ERRO");
    case TTipoMensagem::tmCritico:
        return QStringLiteral("CRÍTICO");
    case TTipoMensagem::tmSucesso:
        return QStringLiteral("SUCESSO");
    case TTipoMensagem::tmPergunta:
        return QStringLiteral("PERGUNTA");
    case TTipoMensagem::tmAtencao:
        return QStringLiteral("ATENÇÃO");
    }
    return QStringLiteral("INFO");
}

// A name set in the settings wins over the provider; the provider is called only when that name is
// empty, and a provider that throws counts as no name.
QString TSistemaMensagens::PrefixarUsuario(const QString& AMensagem)
{
    const TConfigMensagem& config = Config();
    if (!config.ExibirNomeUsuario)
        return AMensagem;
    QString nome = config.NomeUsuario;
    if (nome.isEmpty() && provedorNomeUsuario()) {
        try {
            nome = provedorNomeUsuario()();
        } catch (...) {
            FailureLog::reportCurrent(QStringLiteral("TSistemaMensagens: nome do usuário"));
            nome.clear();
        }
    }
    if (nome.isEmpty())
        return AMensagem;
    // With the name "Caixa 1" and the text "Salvo", the result is "Caixa 1, " followed by CR LF
    // and "Salvo".
    return nome + QStringLiteral(", \r\n") + AMensagem;
}

void TSistemaMensagens::ExibirAviso(const QString& ATituloJanela, const QString& ATituloMensagem,
                                    const QString& ABotoes, const QString& AIcone,
                                    const QString& AMensagem)
{
    // Built before the try, so the wait box reopens only after the fallback box too has closed.
    const TForaDaEspera foraDaEspera;
    try {
        MessagePresenter::current().showDialog(ATituloJanela, ATituloMensagem,
                                               PrefixarUsuario(AMensagem), AIcone, ABotoes);
    } catch (const std::exception& erro) {
        try {
            // The fallback shows the bare text, without the user prefix or a title, always as an
            // Information box.
            MessagePresenter::current().showStandardBox(StandardBox::Information, QString(),
                                                        AMensagem, StandardButtons::Ok);
        } catch (...) {
            // Nothing more can be shown; the log below still keeps the first failure.
            FailureLog::reportCurrent(QStringLiteral("TSistemaMensagens: caixa padrão não exibida"));
        }
        // The dialog's exception is logged, not any failure of the fallback.
        LogarExcecao(erro, QStringLiteral("Erro ao exibir mensagem personalizada"));
    } catch (...) {
        // An exception not derived from std::exception gets no fallback box.
        FailureLog::reportCurrent(QStringLiteral("TSistemaMensagens: mensagem personalizada não exibida"));
    }
}

// Unlike ExibirAviso, a failure here shows nothing more and is only logged.
void TSistemaMensagens::MensagemPadrao(const QString& AMensagem, TTipoMensagem ATipo)
{
    const TForaDaEspera foraDaEspera;
    try {
        MessagePresenter::current().showStandardBox(caixaDoTipo(ATipo), QString(),
                                                    PrefixarUsuario(AMensagem),
                                                    StandardButtons::Ok);
    } catch (const std::exception& erro) {
        LogarExcecao(erro);
    } catch (...) {
        FailureLog::reportCurrent(QStringLiteral("TSistemaMensagens: caixa padrão não exibida"));
    }
}

// The five one-way calls differ only in kind, log prefix and window title.
void TSistemaMensagens::Informar(const QString& AMensagem, const QString& ATitulo)
{
    mensagemSimples(TTipoMensagem::tmInfo, QStringLiteral("INFO: "), QStringLiteral("Informação"),
                    AMensagem, ATitulo);
}

void TSistemaMensagens::Avisar(const QString& AMensagem, const QString& ATitulo)
{
    mensagemSimples(TTipoMensagem::tmAviso, QStringLiteral("AVISO: "), QStringLiteral("Aviso"),
                    AMensagem, ATitulo);
}

void TSistemaMensagens::Erro(const QString& AMensagem, const QString& ATitulo)
{
    mensagemSimples(TTipoMensagem::tmErro, QStringLiteral("ERRO: "), QStringLiteral("Erro"),
                    AMensagem, ATitulo);
}

void TSistemaMensagens::Atencao(const QString& AMensagem, const QString& ATitulo)
{
    mensagemSimples(TTipoMensagem::tmAtencao, QStringLiteral("ATENÇÃO: "),
                    QStringLiteral("Atenção"), AMensagem, ATitulo);
}

void TSistemaMensagens::Sucesso(const QString& AMensagem, const QString& ATitulo)
{
    mensagemSimples(TTipoMensagem::tmSucesso, QStringLiteral("SUCESSO: "),
                    QStringLiteral("Sucesso"), AMensagem, ATitulo);
}

// Logs the question, and afterwards the answer, both subject to LogarMensagens.
bool TSistemaMensagens::Confirmar(const QString& AMensagem, const QString& ATitulo)
{
    Logar(QStringLiteral("CONFIRMAÇÃO: ") + AMensagem, TTipoMensagem::tmPergunta);
    // A box that fails leaves false, so a failure counts as No.
    bool resposta = false;
    // The dialog path goes through MensagemComResposta, which does the transaction check and the
    // wait-box guard itself; only the standard-box branch does them here, so neither is done
    // twice.
    if (Config().UsarFormPersonalizado) {
        resposta = MensagemComResposta(QStringLiteral("Confirmação"), ATitulo, AMensagem,
                                       TTipoMensagem::tmPergunta);
    } else {
        perguntaEmTransacao(AMensagem);
        // Scoped to the else branch, so the wait box reopens before the answer is logged.
        const TForaDaEspera foraDaEspera;
        try {
            resposta = MessagePresenter::current().showStandardBox(
                StandardBox::Confirmation, QString(), PrefixarUsuario(AMensagem),
                StandardButtons::YesNo);
        } catch (const std::exception& erro) {
            LogarExcecao(erro, QStringLiteral("Erro ao exibir confirmação"));
        } catch (...) {
            FailureLog::reportCurrent(QStringLiteral("Erro ao exibir confirmação"));
        }
    }
    // For the question "Salvar?" answered Yes, this logs: Resposta da confirmação "Salvar?": True.
    Logar(Format(u"Resposta da confirmação \"%s\": %s",
                 {AMensagem, resposta ? QStringLiteral("True") : QStringLiteral("False")}),
          TTipoMensagem::tmInfo);
    return resposta;
}

bool TSistemaMensagens::Perguntar(const QString& AMensagem, const QString& ATitulo,
                                  TTipoMensagem ATipo)
{
    // Nothing is logged here apart from the transaction check; ATipo only picks the icon, the
    // buttons are always the question's.
    return MensagemComResposta(QStringLiteral("Pergunta"), ATitulo, AMensagem, ATipo);
}

bool TSistemaMensagens::ConfirmarExclusao(const QString& ARegistro)
{
    // With ARegistro "Pedido 12" the text asks about "Pedido 12" by name; an empty one asks about
    // "este registro".
    const QString texto =
        ARegistro.isEmpty()
            ? QStringLiteral("Deseja realmente excluir este registro?\r\n"
                             "Esta ação não poderá ser desfeita!")
            : Format(u"Deseja realmente excluir o registro \"%s\"?\r\n"
                     u"Esta ação não poderá ser desfeita!",
                     {ARegistro});
    const bool resposta = MensagemComResposta(QStringLiteral("Confirmar Exclusão"),
                                              QStringLiteral("Excluir Registro"), texto,
                                              TTipoMensagem::tmCritico);
    // Only a Yes is logged; with an empty ARegistro the entry is the prefix alone.
    if (resposta)
        Logar(QStringLiteral("EXCLUSÃO CONFIRMADA: ") + ARegistro, TTipoMensagem::tmAviso);
    return resposta;
}

bool TSistemaMensagens::MensagemComResposta(const QString& ATituloJanela,
                                            const QString& ATituloMensagem,
                                            const QString& AMensagem, TTipoMensagem ATipo)
{
    // Checked before the guard, so the log entry is written before the wait box closes.
    perguntaEmTransacao(AMensagem);
    const TForaDaEspera foraDaEspera;
    try {
        // The dialog's own result is the answer; the buttons are "PERGUNTA" whatever the kind.
        return MessagePresenter::current().showDialog(ATituloJanela, ATituloMensagem,
                                                      PrefixarUsuario(AMensagem),
                                                      NomeIcone(ATipo), QStringLiteral("PERGUNTA"));
    } catch (const std::exception& erro) {
        bool resposta = false;
        try {
            // The fallback shows the text without the user prefix; if it fails too, the answer is
            // No.
            resposta = MessagePresenter::current().showStandardBox(
                StandardBox::Confirmation, QString(), AMensagem, StandardButtons::YesNo);
        } catch (...) {
            FailureLog::reportCurrent(QStringLiteral("Erro ao exibir confirmação"));
            resposta = false;
        }
        LogarExcecao(erro, QStringLiteral("Erro ao exibir confirmação"));
        return resposta;
    } catch (...) {
        FailureLog::reportCurrent(QStringLiteral("Erro ao exibir confirmação"));
        return false;
    }
}

void TSistemaMensagens::MensagemPersonalizada(const QString& ATituloJanela,
                                              const QString& ATituloMensagem,
                                              const QString& AMensagem, const QString& AIcone,
                                              const QString& ABotoes)
{
    // ExibirAviso takes the buttons before the icon and the message, so the arguments are
    // reordered here.
    ExibirAviso(ATituloJanela, ATituloMensagem, ABotoes, AIcone, AMensagem);
}

// The state is recorded before the presenter is touched, so a box asked for while a message is on
// the screen is opened by the last guard with these texts.
void TSistemaMensagens::MsgEsperar(const QString& sTitulo, const QString& sMessage, bool lbAbrir)
{
    MessagePresenter& presenter = MessagePresenter::current();
    // Pending events are processed also when the box fails; the failure still reaches the caller.
    struct TProcessarAoFim
    {
        // Declared before the presenter calls, so its destructor runs on a normal return and when
        // openWaitBox or closeWaitBox throws.
        ~TProcessarAoFim()
        {
            try {
                // Never inside a writing transaction.
                TEventosJanela::Processar();
            } catch (...) {
                FailureLog::reportCurrent(QStringLiteral("MsgEsperar: eventos"));
            }
        }
    } fim;
    TEsperaAberta& espera = esperaAberta();
    espera.Aberta = lbAbrir;
    // Stored so that guards act only while this same presenter is still the current one.
    espera.Presenter = &presenter;
    espera.Titulo = lbAbrir ? sTitulo : QString();
    espera.Texto = lbAbrir ? sMessage : QString();
    if (lbAbrir) {
        // Asked to show while a message is on the screen: it shows once the message is gone.
        if (espera.Mensagens == 0)
            presenter.openWaitBox(sTitulo, sMessage);
    } else {
        // Closing is sent even while a message is on the screen; Aberta is already false, so no
        // guard reopens the box.
        presenter.closeWaitBox();
    }
}

QString TSistemaMensagens::TextoAmigavel(const std::exception& AErro)
{
    // Each family has a fixed text except the database refusals, which show the error's own text;
    // feOutro and any value outside the listed ones fall to the generic text below.
    switch (TClassificacaoErro::Classificar(AErro)) {
    case TFamiliaErro::feInterno:
        return QStringLiteral("Erro interno do sistema detectado.\r\n"
                              "Por favor, contate o suporte técnico.");
    case TFamiliaErro::feBancoDados:
        return DbError::TextoConexaoPerdida;
    case TFamiliaErro::feRecusaBanco:
    case TFamiliaErro::feRegistroEmUso:
        // The database's own sentence, or the record held by another terminal: told as it is.
        return dynamic_cast<const DbError&>(AErro).userText();
    case TFamiliaErro::feBancoOutro:
        return QStringLiteral("O banco de dados não concluiu a operação.\r\n"
                              "Se o problema continuar, contate o suporte técnico.");
    case TFamiliaErro::feConversao:
        return QStringLiteral("Erro de conversão de dados.\r\n"
                              "Verifique se os valores informados estão corretos.");
    case TFamiliaErro::feEntradaSaida:
        return QStringLiteral("Erro de leitura/gravação de arquivo.\r\n"
                              "Verifique as permissões e espaço em disco.");
    case TFamiliaErro::feMemoria:
        return QStringLiteral("Memória insuficiente para concluir a operação.\r\n"
                              "Feche outros programas e tente novamente.");
    case TFamiliaErro::feOperacaoInvalida:
        return QStringLiteral("Operação inválida.\r\n"
                              "Verifique se todos os dados necessários foram preenchidos.");
    case TFamiliaErro::feArgumentoInvalido:
        return QStringLiteral("Parâmetros inválidos.\r\n"
                              "Verifique os dados informados e tente novamente.");
    case TFamiliaErro::feConexao:
        return QStringLiteral("Falha na conexão com o servidor.\r\n"
                              "Verifique sua conexão de rede.");
    case TFamiliaErro::feTempoLimite:
        return QStringLiteral("Tempo limite de operação excedido.\r\n"
                              "O servidor pode estar sobrecarregado. Tente novamente.");
    case TFamiliaErro::fePermissao:
        return QStringLiteral("Você não tem permissão para executar esta operação.\r\n"
                              "Contate o administrador do sistema.");
    case TFamiliaErro::feOutro:
        break;
    }
    // The generic text is "Ocorreu um erro:", a line break, then the classifier's message for the
    // error.
    return QStringLiteral("Ocorreu um erro:\r\n") + TClassificacaoErro::Mensagem(AErro);
}

void TSistemaMensagens::TratarErro(const std::exception& AErro, const QString& AContexto,
                                   bool AExibirMensagem)
{
    // LogarExcecao forces its entry, so the failure is logged even with LogarMensagens off; Erro
    // logs the friendly text again when logging is on.
    try {
        LogarExcecao(AErro, AContexto);
        if (AExibirMensagem)
            Erro(TextoAmigavel(AErro), QStringLiteral("Erro na Operação"));
    } catch (...) {
        // The caller decides what follows; nothing is raised from here.
        FailureLog::reportCurrent(QStringLiteral("TSistemaMensagens::TratarErro"));
    }
}

void TSistemaMensagens::TratarErroPersonalizado(const QString& AMensagem, const QString& AContexto,
                                                TTipoMensagem ATipo)
{
    try {
        // With context "Salvar" and message "falhou", this logs "Salvar: falhou"; the wrapper
        // below logs the message again with its own prefix when logging is on.
        Logar(AContexto.isEmpty() ? AMensagem : AContexto + QStringLiteral(": ") + AMensagem,
              ATipo);
        switch (ATipo) {
        case TTipoMensagem::tmInfo:
            Informar(AMensagem);
            break;
        case TTipoMensagem::tmAviso:
            Avisar(AMensagem);
            break;
        case TTipoMensagem::tmErro:
        case TTipoMensagem::tmCritico:
            Erro(AMensagem);
            break;
        case TTipoMensagem::tmSucesso:
            Sucesso(AMensagem);
            break;
        case TTipoMensagem::tmAtencao:
            Atencao(AMensagem);
            break;
        // A question kind is logged only; nothing is shown.
        case TTipoMensagem::tmPergunta:
            break;
        }
    } catch (...) {
        FailureLog::reportCurrent(QStringLiteral("TSistemaMensagens::TratarErroPersonalizado"));
    }
}

void TSistemaMensagens::Logar(const QString& AMensagem, TTipoMensagem ATipo, bool AForcarLog)
{
    // AForcarLog bypasses the setting; the entry is tagged with the kind word, such as "ERRO".
    if (Config().LogarMensagens || AForcarLog)
        TArquivoMensagens::Acrescentar(PalavraTipo(ATipo), AMensagem);
}

void TSistemaMensagens::LogarExcecao(const std::exception& AErro, const QString& AContexto)
{
    try {
        // The class name in brackets, then the log form of the message, as in "[classe] mensagem".
        QString texto = Format(u"[%s] %s", {TClassificacaoErro::NomeClasse(AErro),
                                            TClassificacaoErro::MensagemLog(AErro)});
        if (!AContexto.isEmpty())
            texto = AContexto + QStringLiteral(" >> ") + texto;
        Logar(texto, TTipoMensagem::tmErro, true);
    } catch (...) {
        // A failure while building or writing the entry is reported and never raised.
        FailureLog::reportCurrent(QStringLiteral("TSistemaMensagens::LogarExcecao"));
    }
}
