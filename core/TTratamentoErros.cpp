/*
 * Turns errors and messages into lines of the daily message log and standard boxes of the current
 * presenter. LogarErro is the single path to the log: TratarErro and TratarErroPersonalizado log
 * the text with its context before showing anything, and ConfirmarAcao logs the answer once the
 * box has closed. TratarErro, MostrarMensagem and ConfirmarAcao wrap the presenter call in a
 * catch-all that reports through FailureLog. TratarErroPersonalizado calls LogarErro outside any
 * catch.
 */
#include "core/TTratamentoErros.h"

#include "core/TArquivoMensagens.h"
#include "core/TClassificacaoErro.h"
#include "platform/db/DbError.h"
#include "platform/money/FailureLog.h"
#include "platform/money/Format.h"
#include "platform/ui/MessagePresenter.h"

namespace {

// teInfo breaks out of the switch to the closing return, and so does any value outside the four
// enumerators, so both give "INFO".
QString palavraTipo(TTipoErro tipo)
{
    switch (tipo) {
    case TTipoErro::teInfo:
        break;
    case TTipoErro::teAviso:
        return QStringLiteral("AVISO");
    case TTipoErro::teErro:
        return QStringLiteral("ERRO");
    case TTipoErro::teCritico:
        return QStringLiteral("CRÍTICO");
    }
    return QStringLiteral("INFO");
}

// An empty context leaves the message as it is; context "Vendas" and message "falha" give "Vendas:
// falha".
QString comContexto(const QString& contexto, const QString& mensagem)
{
    return contexto.isEmpty() ? mensagem : contexto + QStringLiteral(": ") + mensagem;
}

} // namespace

// Only the level word and the text are passed; the timestamp and the layout of the line are left
// to Acrescentar.
void TTratamentoErros::LogarErro(const QString& AMensagem, TTipoErro ATipo)
{
    TArquivoMensagens::Acrescentar(palavraTipo(ATipo), AMensagem);
}

// The text is chosen by the family the classifier assigns. The two refusal families return the
// database's own user text, so the classifier must give them only to a DbError: a reference
// dynamic_cast to any other type throws std::bad_cast.
QString TTratamentoErros::TextoAmigavel(const std::exception& AErro)
{
    switch (TClassificacaoErro::Classificar(AErro)) {
    case TFamiliaErro::feInterno:
        return QStringLiteral("Erro interno do sistema. Contate o suporte técnico.");
    case TFamiliaErro::feBancoDados:
        return QStringLiteral("Erro de conexão com o banco de dados. Verifique a conexão.");
    case TFamiliaErro::feRecusaBanco:
    case TFamiliaErro::feRegistroEmUso:
        return dynamic_cast<const DbError&>(AErro).userText();
    case TFamiliaErro::feBancoOutro:
        return QStringLiteral("O banco de dados não concluiu a operação. Contate o suporte técnico se continuar.");
    case TFamiliaErro::feConversao:
        return QStringLiteral("Erro de conversão de dados. Verifique os valores informados.");
    case TFamiliaErro::feEntradaSaida:
        return QStringLiteral("Erro de entrada/saída. Verifique permissões de arquivo.");
    case TFamiliaErro::feMemoria:
        return QStringLiteral("Memória insuficiente. Feche outros programas e tente novamente.");
    case TFamiliaErro::feOperacaoInvalida:
        return QStringLiteral("Operação inválida. Verifique os dados informados.");
    case TFamiliaErro::feArgumentoInvalido:
        return QStringLiteral("Parâmetro inválido. Verifique os dados informados.");
    case TFamiliaErro::feConexao:
        return QStringLiteral("Erro de conexão com o banco de dados. Verifique a rede.");
    case TFamiliaErro::feTempoLimite:
        return QStringLiteral("Tempo limite excedido. Tente novamente.");
    case TFamiliaErro::fePermissao:
        return QStringLiteral("Sem permissão para executar esta operação.");
    // feOutro, like any value not matched above, falls through to "Erro: " plus the classifier's
    // message.
    case TFamiliaErro::feOutro:
        break;
    }
    return QStringLiteral("Erro: ") + TClassificacaoErro::Mensagem(AErro);
}

// The log gets MensagemLog with the context, while the box shows TextoAmigavel without a title.
// The log line comes first, so a failing box still leaves it written; a failing log call skips the
// box.
void TTratamentoErros::TratarErro(const std::exception& AErro, const QString& AContexto)
{
    try {
        LogarErro(comContexto(AContexto, TClassificacaoErro::MensagemLog(AErro)), TTipoErro::teErro);
        MessagePresenter::current().showStandardBox(StandardBox::Error, QString(),
                                                    TextoAmigavel(AErro), StandardButtons::Ok);
    } catch (...) {
        // The caller decides what follows; nothing is raised from here.
        FailureLog::reportCurrent(QStringLiteral("TTratamentoErros::TratarErro"));
    }
}

// The given level and the context are logged, but the box shows the bare message without the
// context. A failure of LogarErro is not caught here.
void TTratamentoErros::TratarErroPersonalizado(const QString& AMensagem, const QString& AContexto,
                                               TTipoErro ATipo)
{
    LogarErro(comContexto(AContexto, AMensagem), ATipo);
    MostrarMensagem(AMensagem, ATipo);
}

void TTratamentoErros::MostrarMensagem(const QString& AMensagem, TTipoErro ATipo)
{
    // Information covers teInfo and any value outside the three other levels.
    StandardBox caixa = StandardBox::Information;
    if (ATipo == TTipoErro::teAviso)
        caixa = StandardBox::Warning;
    else if (ATipo == TTipoErro::teErro || ATipo == TTipoErro::teCritico)
        caixa = StandardBox::Error;
    try {
        MessagePresenter::current().showStandardBox(caixa, QString(), AMensagem,
                                                    StandardButtons::Ok);
    } catch (...) {
        // A message that cannot be shown never stops the caller.
        FailureLog::reportCurrent(QStringLiteral("TTratamentoErros::MostrarMensagem"));
    }
}

// The title parameter is unnamed and unused. The answer is logged at info level only after the box
// returns. Any exception, from the box or from that log line, is logged as an error and returns
// false, so a failure reads as No.
bool TTratamentoErros::ConfirmarAcao(const QString& AMensagem, const QString&)
{
    try {
        const bool resposta = MessagePresenter::current().showStandardBox(
            StandardBox::Confirmation, QString(), AMensagem, StandardButtons::YesNo);
        LogarErro(Format(u"Confirmação solicitada: %s - Resposta: %s",
                         {AMensagem, resposta ? QStringLiteral("True") : QStringLiteral("False")}),
                  TTipoErro::teInfo);
        return resposta;
    } catch (...) {
        // The error line is written before the exception is reported to FailureLog.
        LogarErro(QStringLiteral("Erro ao mostrar confirmação: ") + AMensagem, TTipoErro::teErro);
        FailureLog::reportCurrent(QStringLiteral("TTratamentoErros::ConfirmarAcao"));
        return false;
    }
}
