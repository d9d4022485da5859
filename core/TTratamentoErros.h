#pragma once

// The sessions' smaller message service: standard message boxes through the current presenter
// and lines in the same daily message log as TSistemaMensagens. Never raises.

#include <exception>

#include <QString>

enum class TTipoErro { teInfo, teAviso, teErro, teCritico };

class TTratamentoErros
{
public:
    TTratamentoErros() = delete;

    // "[dd/mm/yyyy hh:nn:ss] [INFO|AVISO|ERRO|CRÍTICO] message" in the daily message log.
    static void LogarErro(const QString& AMensagem, TTipoErro ATipo);
    // Logs AContexto + ": " + message as an error and shows the friendly text in an error box.
    static void TratarErro(const std::exception& AErro, const QString& AContexto = QString());
    static void TratarErroPersonalizado(const QString& AMensagem, const QString& AContexto,
                                        TTipoErro ATipo);
    // A standard box with one OK button: warning for teAviso, error for teErro and teCritico,
    // information otherwise.
    static void MostrarMensagem(const QString& AMensagem, TTipoErro ATipo);
    // A standard Yes/No box without title (ATitulo is not shown); False when it cannot be shown.
    static bool ConfirmarAcao(const QString& AMensagem, const QString& ATitulo = QString());
    // The friendly text TratarErro shows.
    [[nodiscard]] static QString TextoAmigavel(const std::exception& AErro);
};
