#pragma once

// The one voice of the program towards the user: information, warnings, errors, questions, the
// delete confirmation, the wait box and friendly texts for failures, each also written to the
// daily message log. Used through class operations only; everything reaches the screen through
// the current MessagePresenter. Showing a message never raises to the caller.

#include <exception>
#include <functional>

#include <QString>

enum class TTipoMensagem { tmInfo, tmAviso, tmErro, tmCritico, tmSucesso, tmPergunta, tmAtencao };

struct TConfigMensagem
{
    // The program's own dialog instead of the standard message box.
    bool UsarFormPersonalizado = true;
    // Put the user's name in front of every text shown.
    bool ExibirNomeUsuario = true;
    // Append every message to the message log.
    bool LogarMensagens = true;
    // The name put in front; when empty, the logged-in user's name.
    QString NomeUsuario;

    [[nodiscard]] static TConfigMensagem Padrao() { return {}; }
};

class TSistemaMensagens
{
public:
    TSistemaMensagens() = delete;

    // One-way messages; an empty ATitulo shows the kind's default title.
    static void Informar(const QString& AMensagem, const QString& ATitulo = QString());
    static void Avisar(const QString& AMensagem, const QString& ATitulo = QString());
    static void Erro(const QString& AMensagem, const QString& ATitulo = QString());
    static void Atencao(const QString& AMensagem, const QString& ATitulo = QString());
    static void Sucesso(const QString& AMensagem, const QString& ATitulo = QString());

    // Questions: True for Yes.
    static bool Confirmar(const QString& AMensagem, const QString& ATitulo = QString());
    // Not logged.
    static bool Perguntar(const QString& AMensagem, const QString& ATitulo = QString(),
                          TTipoMensagem ATipo = TTipoMensagem::tmPergunta);
    // ARegistro is the record's description; empty asks about "este registro".
    static bool ConfirmarExclusao(const QString& ARegistro = QString());
    // Always the program's dialog with "Sim"/"Não", whatever UsarFormPersonalizado says.
    static bool MensagemComResposta(const QString& ATituloJanela, const QString& ATituloMensagem,
                                    const QString& AMensagem, TTipoMensagem ATipo);
    static void MensagemPersonalizada(const QString& ATituloJanela, const QString& ATituloMensagem,
                                      const QString& AMensagem, const QString& AIcone,
                                      const QString& ABotoes);

    // Opens (creating once) or updates the wait box, or closes it; pending events are processed
    // at the end in both cases.
    static void MsgEsperar(const QString& sTitulo, const QString& sMessage, bool lbAbrir);

    // Logs the failure and, when AExibirMensagem, shows its friendly text titled
    // "Erro na Operação". Never raises.
    static void TratarErro(const std::exception& AErro, const QString& AContexto = QString(),
                           bool AExibirMensagem = true);
    static void TratarErroPersonalizado(const QString& AMensagem,
                                        const QString& AContexto = QString(),
                                        TTipoMensagem ATipo = TTipoMensagem::tmErro);
    // Appends to the message log when LogarMensagens is on or AForcarLog.
    static void Logar(const QString& AMensagem, TTipoMensagem ATipo = TTipoMensagem::tmInfo,
                      bool AForcarLog = false);
    // Logs "[class] message", preceded by AContexto + " >> ", as an error, forced.
    static void LogarExcecao(const std::exception& AErro, const QString& AContexto = QString());

    // name + ", " + CR LF + text when ExibirNomeUsuario is on and a name is known.
    [[nodiscard]] static QString PrefixarUsuario(const QString& AMensagem);
    // The program's dialog; on failure the bare text in a standard box, and the failure logged.
    static void ExibirAviso(const QString& ATituloJanela, const QString& ATituloMensagem,
                            const QString& ABotoes, const QString& AIcone,
                            const QString& AMensagem);
    // A standard box of the kind's type with one OK button and the prefixed text.
    static void MensagemPadrao(const QString& AMensagem, TTipoMensagem ATipo);
    [[nodiscard]] static QString NomeIcone(TTipoMensagem ATipo);
    [[nodiscard]] static QString TituloPadrao(TTipoMensagem ATipo);
    // The kind word of the message log: "INFO", "AVISO", "ERRO", "CRÍTICO", "SUCESSO",
    // "PERGUNTA", "ATENÇÃO".
    [[nodiscard]] static QString PalavraTipo(TTipoMensagem ATipo);
    // The friendly text TratarErro shows.
    [[nodiscard]] static QString TextoAmigavel(const std::exception& AErro);

    // Where the logged-in user's name comes from; set once by the user session (tests set it
    // directly). An empty function means no user.
    static void DefinirProvedorNomeUsuario(std::function<QString()> AProvedor);
    // The settings of the current owner (TEstadoMensagensLog), else the defaults.
    [[nodiscard]] static const TConfigMensagem& Config();
};
