/*
 * Holds the state and rules behind the withdrawal (sangria) and supply (suprimento) dialogs.
 * AoCriar loads the operator from the user session and the lists of banks and safes, and
 * SelecionarTipo switches between them. CarregarOperador finds the operator's open register in
 * FIDCaixa, which Concluir relies on when it validates the typed fields and records the movement.
 * A withdrawal moves cash from the register to the chosen bank or safe; a supply moves it from
 * there into the register. Each recording checks balances once to warn early, then again inside
 * ConsultasCaixa::ExecutarPostagem, where both sides are written. FCampoEmFoco tells the form
 * which field to focus after a failure.
 */
#include "pos/caixa/TMovimentoCaixaLogica.h"
#include "core/ValorDigitado.h"

#include "core/TClassificacaoErro.h"
#include "core/caixa/TSaldoCaixa.h"
#include "core/caixa/TTravaCaixa.h"
#include "core/TGerenciadorLog.h"
#include "core/TSessaoEmpresa.h"
#include "core/TSessaoUsuario.h"
#include "core/TSistemaMensagens.h"
#include "core/TdmConexao.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/money/Checkpoint.h"
#include "platform/money/Clock.h"
#include "platform/money/Errors.h"
#include "platform/money/Format.h"
#include "pos/caixa/TImpressaoComprovante.h"

namespace {

// Has no currency symbol; the texts that use it put "R$ " in front themselves.
QString Moeda(Currency v)
{
    return FormatFloat(u"#,##0.00", v);
}

// 24-hour time of day from the program's clock, stored in the movement and safe entries.
QString Hora()
{
    return Clock::now().toString(QStringLiteral("HH:mm:ss"));
}

} // namespace

TMovimentoCaixaLogica::TMovimentoCaixaLogica(TdmConexao& ADm, TOperacao AOperacao) : FDm(ADm), FOperacao(AOperacao) {}

// Serves as the place in log entries and as the TIPO_MOVIMENTO value written to CAIXA_MOVIMENTO.
QString TMovimentoCaixaLogica::Lugar() const
{
    return EhSangria() ? QStringLiteral("SANGRIA") : QStringLiteral("SUPRIMENTO");
}

void TMovimentoCaixaLogica::AoCriar()
{
    // The safe is the default, so the choice starts at the first safe, or at 0 when the company
    // has none, which Concluir refuses.
    Tipo = TTipo::Cofre;
    // Without a user session the operator is 0 and its text is empty, so CarregarOperador returns
    // false at once.
    FUsuario = SessaoUsuario ? SessaoUsuario->UsuarioID() : 0;
    IDOperadorTexto = FUsuario > 0 ? QString::number(FUsuario) : QString();
    NomeOperador = SessaoUsuario ? SessaoUsuario->NomeUsuario() : QString();
    FEmpresa = SessaoEmpresa ? SessaoEmpresa->DadosEmpresa().EMPRESA : 0;
    FTerminal = SessaoEmpresa ? SessaoEmpresa->TerminalAtual().NOME : QString();
    FIDAutorizador = 0;
    Bancos = ConsultasCaixa::ListaCaixasBancos(FDm.DBConexao, TTipo::Banco, FEmpresa);
    Cofres = ConsultasCaixa::ListaCaixasBancos(FDm.DBConexao, TTipo::Cofre, FEmpresa);
    CaixaBancoID = Cofres.isEmpty() ? 0 : Cofres.first().ID;
}

void TMovimentoCaixaLogica::SelecionarTipo(TTipo ATipo)
{
    Tipo = ATipo;
    if (ATipo == TTipo::Cofre)
        Cofres = ConsultasCaixa::ListaCaixasBancos(FDm.DBConexao, TTipo::Cofre, FEmpresa);
    else
        Bancos = ConsultasCaixa::ListaCaixasBancos(FDm.DBConexao, TTipo::Banco, FEmpresa);
    // Switching always resets the choice to the first item of the newly read list, so an ID from
    // the other list never lingers; an empty list gives 0.
    CaixaBancoID = ListaAtual().isEmpty() ? 0 : ListaAtual().first().ID;
}

QString TMovimentoCaixaLogica::TextoEscolhido() const
{
    // When CaixaBancoID is not in the current list, empty text goes into the history, the log and
    // the receipt.
    for (const TItemLista& item : ListaAtual())
        if (item.ID == CaixaBancoID)
            return item.Texto;
    return QString();
}

bool TMovimentoCaixaLogica::CarregarOperador()
{
    // Non-numeric text reads as 0 and returns false with no message. The typed text is only
    // checked here; the lookups below use FUsuario from the session.
    if (IDOperadorTexto.toInt() <= 0)
        return false;
    try {
        if (!ConsultasCaixa::UsuarioExiste(FDm.DBConexao, FUsuario)) {
            TSistemaMensagens::Atencao(QStringLiteral("Operador(a) de caixa não encontrado."));
            return false;
        }
        const auto caixa = ConsultasCaixa::CaixaAbertoDoOperador(FDm.DBConexao, FEmpresa, FUsuario, FTerminal);
        // No open register leaves FIDCaixa at 0, which the check below turns into a message.
        FIDCaixa = caixa ? caixa->ID : 0;
        if (FIDCaixa <= 0) {
            TSistemaMensagens::Atencao(QStringLiteral("Não há caixa aberto para este operador."));
            return false;
        }
        // After success the form moves on to the password.
        FCampoEmFoco = TCampo::Senha;
        return true;
    } catch (const std::exception& e) {
        TSistemaMensagens::Erro(QStringLiteral("Erro ao consultar operador: ") + TClassificacaoErro::Mensagem(e));
        return false;
    }
}

bool TMovimentoCaixaLogica::Concluir()
{
    // Cleared first, so success leaves no field to focus; each refusal below names its field.
    FCampoEmFoco = TCampo::Nenhum;
    try {
        // Money typed is cents: "10,005" is refused, never stored with its fraction.
        const std::optional<Currency> lido = ValorDigitado::LerDinheiro(ValorTexto);
        // No message is shown here for an unreadable value; only the focus moves.
        if (!lido) {
            FCampoEmFoco = TCampo::Valor;
            return false;
        }
        const Currency valor = *lido;
        // The order of the checks decides which message appears: "0,00" with a blank password
        // reports the password.
        if (Senha.trimmed().isEmpty()) {
            TSistemaMensagens::Avisar(QStringLiteral("Informe o campo Senha"));
            FCampoEmFoco = TCampo::Senha;
            return false;
        }
        if (valor <= Currency()) {
            TSistemaMensagens::Avisar(QStringLiteral("Informe o campo Valor"));
            FCampoEmFoco = TCampo::Valor;
            return false;
        }
        // A wrong password is logged as a warning before the operator is told.
        if (!ConsultasCaixa::SenhaDoUsuarioConfere(FDm.DBConexao, FUsuario, Senha)) {
            TGerenciadorLog::LogarSistema(FUsuario, QStringLiteral("FINANCEIRO"), Lugar(), QStringLiteral("SENHA_INCORRETA"),
                                          QStringLiteral("Senha incorreta do operador %1").arg(FUsuario), TNivelLog::nlWarn);
            TSistemaMensagens::Avisar(QStringLiteral("Senha incorreta."));
            FCampoEmFoco = TCampo::Senha;
            return false;
        }
        if (CaixaBancoID <= 0) {
            TSistemaMensagens::Atencao(QStringLiteral("Selecione o BANCO ou COFRE."), QStringLiteral("Atenção"));
            FCampoEmFoco = TCampo::CaixaBanco;
            return false;
        }
        // The receipt names the register the money left or entered and the movement's own code.
        const QString caixa = QStringLiteral("CAIXA ") + QString::number(FIDCaixa);
        if (EhSangria()) {
            // The withdrawal receipt has the register as origin and the chosen bank or safe as
            // destination; the supply receipt swaps them. FMovimentoCaixa was set by
            // GravarLadoCaixa during the posting.
            if (!RegistrarSangria(valor))
                return false;
            TImpressaoComprovante::ImprimirSangria(FMovimentoCaixa, FUsuario, QStringLiteral("Sangria de caixa - Excesso de numerário"),
                                                   TextoEscolhido(), caixa, valor, NomeOperador, Clock::now());
            TSistemaMensagens::Sucesso(QStringLiteral("Sangria realizada com sucesso!"));
        } else {
            if (!RegistrarSuprimento(valor))
                return false;
            TImpressaoComprovante::ImprimirSuprimento(FMovimentoCaixa, FUsuario,
                                                      QStringLiteral("Suprimento de caixa - Reforço de numerário"), caixa,
                                                      TextoEscolhido(), valor, NomeOperador, Clock::now());
            TSistemaMensagens::Sucesso(QStringLiteral("Suprimento realizado com sucesso!"));
        }
        return true;
    } catch (const std::exception& e) {
        TSistemaMensagens::Erro((EhSangria() ? QStringLiteral("Erro ao realizar sangria: \r")
                                             : QStringLiteral("Erro ao realizar suprimento: \r"))
                                + TClassificacaoErro::Mensagem(e));
        return false;
    }
}

void TMovimentoCaixaLogica::AvisarSaldoCaixa(Currency ASaldo, Currency AValor) const
{
    // Example: balance 50,00 and value 80,00 show a final balance of -30,00.
    TSistemaMensagens::Avisar(Format(u"❌ SALDO INSUFICIENTE!\r\n\r\n💰 Saldo Atual: R$ %s\r\n💸 Valor da Sangria: R$ %s\r\n"
                                     u"⚠️  Saldo Final: R$ %s (NEGATIVO)\r\n\r\n"
                                     u"🚫 Não é possível realizar sangria com saldo negativo.",
                                     {Moeda(ASaldo), Moeda(AValor), Moeda(ASaldo - AValor)}));
}

// Called only for supplies taken from a safe, which are refused rather than asked about; focus
// goes back to the value.
void TMovimentoCaixaLogica::AvisarSaldoCofre(Currency ASaldo, Currency AValor)
{
    TSistemaMensagens::Avisar(TSaldoCaixa::TextoSaldoNegativo(QStringLiteral("Valor do Suprimento"), ASaldo, AValor,
                                                              QStringLiteral("cofre")) +
                              QStringLiteral("\r\n\r\nNão é possível retirar do cofre mais dinheiro do que há nele."));
    FCampoEmFoco = TCampo::Valor;
}

void TMovimentoCaixaLogica::AvisarIndisponivel()
{
    TSistemaMensagens::Avisar(ConsultasCaixa::TextoIndisponivel(Tipo));
    FCampoEmFoco = TCampo::CaixaBanco;
}

// Reached only for a bank origin; true lets the supply drive the account below zero.
bool TMovimentoCaixaLogica::PerguntarSaldoOrigem(Currency ASaldo, Currency AValor) const
{
    return TSistemaMensagens::Confirmar(Format(u"⚠️ ATENÇÃO: Saldo do %s ficará NEGATIVO!\r\n\r\n💰 Saldo Atual: R$ %s\r\n"
                                               u"💸 Valor do Suprimento: R$ %s\r\n📉 Saldo Final: R$ %s\r\n\r\n"
                                               u"❓ Deseja continuar mesmo assim?",
                                               {ConsultasCaixa::PalavraTipo(Tipo), Moeda(ASaldo), Moeda(AValor),
                                                Moeda(ASaldo - AValor)}),
                                        QStringLiteral("Confirmar Saldo Negativo"));
}

bool TMovimentoCaixaLogica::RegistrarSangria(Currency AValor)
{
    try {
        // The first read runs with no transaction, only to warn before opening one; the check is
        // repeated inside the posting.
        const Currency saldo = ConsultasCaixa::SaldoDinheiroCaixa(FDm.DBConexao, nullptr, FIDCaixa, FEmpresa);
        // A final balance of exactly zero is allowed: balance 80 and value 80 pass.
        if (saldo - AValor < Currency()) {
            AvisarSaldoCaixa(saldo, AValor);
            return false;
        }
    } catch (const std::exception& e) {
        TSistemaMensagens::Erro(QStringLiteral("Erro ao validar operação: ") + TClassificacaoErro::Mensagem(e));
        return false;
    }
    try {
        Currency saldoLido;
        bool indisponivel = false;
        // The callback returns false to refuse, and the flags captured by reference tell the
        // caller which refusal happened.
        const bool gravou = ConsultasCaixa::ExecutarPostagem(FDm.DBConexao, [&](Transaction& transacao) {
            // The register row is locked, and found open, until the commit, so the balance read
            // now stays true and a register closed since the dialog read it takes nothing.
            TTravaCaixa::ExigirAberto(FDm.DBConexao, &transacao, FIDCaixa, FEmpresa);
            saldoLido = ConsultasCaixa::SaldoDinheiroCaixa(FDm.DBConexao, &transacao, FIDCaixa, FEmpresa);
            if (saldoLido - AValor < Currency())
                return false;
            // The destination as it is now, locked until the commit: a safe closed since the
            // list was read takes nothing.
            indisponivel = !ConsultasCaixa::SaldoCaixaBanco(FDm.DBConexao, &transacao, Tipo, CaixaBancoID, FEmpresa);
            if (indisponivel)
                return false;
            GravarSangria(transacao, AValor);
            return true;
        });
        // When the destination was not the cause, the refusal was the balance, and saldoLido holds
        // the balance read inside the posting.
        if (!gravou) {
            if (indisponivel)
                AvisarIndisponivel();
            else
                AvisarSaldoCaixa(saldoLido, AValor);
            return false;
        }
    } catch (const std::exception& e) {
        // A failed write is logged as an error and rethrown, so Concluir shows it; refusals above
        // return false without a log entry.
        const QString texto = QStringLiteral("Erro ao registrar sangria: ") + TClassificacaoErro::Mensagem(e);
        TGerenciadorLog::LogarSistema(FUsuario, QStringLiteral("FINANCEIRO"), Lugar(), QStringLiteral("ERRO_SANGRIA"), texto,
                                      TNivelLog::nlError);
        throw PlatformError(texto);
    }
    // Logged only after the posting succeeded.
    TGerenciadorLog::LogarSistema(FUsuario, QStringLiteral("FINANCEIRO"), Lugar(), QStringLiteral("SANGRIA_REALIZADA"),
                                  Format(u"Sangria de R$ %.2f do caixa %d para %s", {AValor, FIDCaixa, TextoEscolhido()}),
                                  TNivelLog::nlInfo);
    return true;
}

bool TMovimentoCaixaLogica::RegistrarSuprimento(Currency AValor)
{
    // Carries the operator's answer into the posting, so the question is not asked again when the
    // balance seen is still the one accepted.
    bool aceitouNegativo = false;
    try {
        // An empty result means the bank or safe cannot be used.
        const auto saldo = ConsultasCaixa::SaldoCaixaBanco(FDm.DBConexao, nullptr, Tipo, CaixaBancoID, FEmpresa);
        if (!saldo) {
            AvisarIndisponivel();
            return false;
        }
        if (*saldo - AValor < Currency()) {
            // For a safe, a shortfall is refused outright; for a bank, the operator may accept it.
            if (Tipo == TTipo::Cofre) {
                AvisarSaldoCofre(*saldo, AValor);
                return false;
            }
            if (!PerguntarSaldoOrigem(*saldo, AValor))
                return false;
            aceitouNegativo = true;
        }
    } catch (const std::exception& e) {
        TSistemaMensagens::Erro(QStringLiteral("Erro ao validar operação: ") + TClassificacaoErro::Mensagem(e));
        return false;
    }
    try {
        // Repeats the posting when the locked read shows a shortfall that was not accepted.
        // Example: the first read shows 100 and the value is 50, so there is no question; inside
        // the posting the balance is 30, so the posting ends, the operator is asked with 30, and a
        // yes runs the posting again with the negative accepted.
        for (;;) {
            Currency saldoLido;
            bool perguntar = false;
            bool indisponivel = false;
            bool semSaldoNoCofre = false;
            const bool gravou = ConsultasCaixa::ExecutarPostagem(FDm.DBConexao, [&](Transaction& transacao) {
                TTravaCaixa::ExigirAberto(FDm.DBConexao, &transacao, FIDCaixa, FEmpresa);
                // The origin again, locked until the commit: what was asked still holds, and a
                // safe closed since then gives nothing.
                const auto lido = ConsultasCaixa::SaldoCaixaBanco(FDm.DBConexao, &transacao, Tipo, CaixaBancoID, FEmpresa);
                indisponivel = !lido;
                if (indisponivel)
                    return false;
                saldoLido = *lido;
                // The safe's cash never goes below zero, as by a move; a bank account may, when
                // the operator said so.
                if (saldoLido - AValor < Currency() && Tipo == TTipo::Cofre) {
                    semSaldoNoCofre = true;
                    return false;
                }
                if (saldoLido - AValor < Currency() && !aceitouNegativo) {
                    perguntar = true;
                    return false;
                }
                GravarSuprimento(transacao, AValor);
                return true;
            });
            if (gravou)
                break;
            if (indisponivel) {
                AvisarIndisponivel();
                return false;
            }
            if (semSaldoNoCofre) {
                AvisarSaldoCofre(saldoLido, AValor);
                return false;
            }
            // Nothing is locked while the operator answers.
            if (!perguntar || !PerguntarSaldoOrigem(saldoLido, AValor))
                return false;
            aceitouNegativo = true;
        }
    } catch (const std::exception& e) {
        const QString texto = QStringLiteral("Erro ao registrar suprimento: ") + TClassificacaoErro::Mensagem(e);
        TGerenciadorLog::LogarSistema(FUsuario, QStringLiteral("FINANCEIRO"), Lugar(), QStringLiteral("ERRO_SUPRIMENTO"),
                                      texto, TNivelLog::nlError);
        throw PlatformError(texto);
    }
    TGerenciadorLog::LogarSistema(FUsuario, QStringLiteral("FINANCEIRO"), Lugar(), QStringLiteral("SUPRIMENTO_REALIZADO"),
                                  Format(u"Suprimento de R$ %.2f de %s para caixa %d", {AValor, TextoEscolhido(), FIDCaixa}),
                                  TNivelLog::nlInfo);
    return true;
}

void TMovimentoCaixaLogica::GravarLadoCaixa(Transaction& ATransacao, Currency AValor)
{
    // Writes the register side: the movement row, then the register's totals, both on the caller's
    // transaction.
    const bool sangria = EhSangria();
    Query mov(FDm.DBConexao,
              QStringLiteral("INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, DATA, HORA_MOVIMENTO, TIPO_MOVIMENTO, HISTORICO,"
                             " DC, VLR_CREDITO, VLR_DEBITO, EFETIVADO, STATUS_MOVIMENTO, ID_USUARIO, ESPECIE, OBSERVACOES)"
                             " VALUES (:CAIXA, :EMPRESA, CURRENT_DATE, :HORA, :TIPO, :HISTORICO, :DC, :CREDITO, :DEBITO,"
                             " 'SIM', 'ATIVO', :USUARIO, 'DINHEIRO', :OBS) RETURNING CODIGO"));
    mov.setTransaction(&ATransacao);
    mov.param(QStringLiteral("CAIXA")).setInteger(FIDCaixa);
    mov.param(QStringLiteral("EMPRESA")).setInteger(FEmpresa);
    mov.param(QStringLiteral("HORA")).setString(Hora());
    mov.param(QStringLiteral("TIPO")).setString(Lugar());
    mov.param(QStringLiteral("HISTORICO"))
        .setString(sangria ? Format(u"SANGRIA - Retirada de R$ %.2f para %s", {AValor, TextoEscolhido()})
                           : Format(u"SUPRIMENTO RECEBIDO - Entrada de R$ %.2f de %s", {AValor, TextoEscolhido()}));
    // A withdrawal is a debit with zero credit, and a supply is a credit with zero debit.
    mov.param(QStringLiteral("DC")).setString(sangria ? QStringLiteral("DEBITO") : QStringLiteral("CREDITO"));
    mov.param(QStringLiteral("CREDITO")).setCurrency(sangria ? Currency() : AValor);
    mov.param(QStringLiteral("DEBITO")).setCurrency(sangria ? AValor : Currency());
    mov.param(QStringLiteral("USUARIO")).setInteger(FUsuario);
    mov.param(QStringLiteral("OBS")).setString(sangria ? QStringLiteral("Sangria de caixa - Excesso de numerário")
                                                       : QStringLiteral("Recebimento de suprimento - Reforço de numerário"));
    mov.execute();
    // RETURNING CODIGO gives the new movement's code, which the withdrawal's destination history
    // and the receipt use.
    FMovimentoCaixa = mov.field(QStringLiteral("CODIGO")).asInteger();

    // COALESCE makes an empty total count as 0. A withdrawal lowers VLR_CAIXA_DINHEIRO and a
    // supply raises it, each adding one to its count.
    Query totais(FDm.DBConexao,
                 sangria ? QStringLiteral("UPDATE CAIXA SET VLR_SANGRIA = COALESCE(VLR_SANGRIA, 0) + :VALOR,"
                                          " QTD_SANGRIAS = COALESCE(QTD_SANGRIAS, 0) + 1,"
                                          " VLR_CAIXA_DINHEIRO = COALESCE(VLR_CAIXA_DINHEIRO, 0) - :VALOR WHERE ID = :CAIXA")
                         : QStringLiteral("UPDATE CAIXA SET VLR_SUPRIMENTO = COALESCE(VLR_SUPRIMENTO, 0) + :VALOR,"
                                          " QTD_SUPRIMENTOS = COALESCE(QTD_SUPRIMENTOS, 0) + 1,"
                                          " VLR_CAIXA_DINHEIRO = COALESCE(VLR_CAIXA_DINHEIRO, 0) + :VALOR WHERE ID = :CAIXA"));
    totais.setTransaction(&ATransacao);
    totais.param(QStringLiteral("VALOR")).setCurrency(AValor);
    totais.param(QStringLiteral("CAIXA")).setInteger(FIDCaixa);
    totais.execute();
    // No matching register throws instead of returning with a movement row whose register totals
    // were not updated.
    if (totais.rowsAffected() == 0)
        throw PlatformError(QStringLiteral("Caixa %1 não encontrado.").arg(FIDCaixa));
}

void TMovimentoCaixaLogica::GravarLadoCofre(Transaction& ATransacao, Currency AValor, int AMovimentoCaixa)
{
    const bool sangria = EhSangria();
    const QString historico = sangria ? Format(u"SANGRIA RECEBIDA - Caixa ID %d - Mov %d", {FIDCaixa, AMovimentoCaixa})
                                      : Format(u"SUPRIMENTO - Retirada de R$ %.2f para Caixa ID %d", {AValor, FIDCaixa});
    const QString observacoes = sangria ? QStringLiteral("Recebimento de sangria de caixa")
                                        : QStringLiteral("Suprimento de caixa - Reforço de numerário");
    // For a bank, a withdrawal's amount goes in the first amount field and a supply's in the
    // second, with the other at zero.
    if (Tipo == TTipo::Banco) {
        ConsultasCaixa::LancarBanco(FDm.DBConexao, ATransacao,
                                    {FEmpresa, CaixaBancoID, Clock::today(), historico, sangria ? AValor : Currency(),
                                     sangria ? Currency() : AValor, FUsuario, observacoes});
        return;
    }
    // The safe's row is already locked and found open by the posting.
    ConsultasCaixa::LancarCofre(FDm.DBConexao, ATransacao,
                                {sangria ? ConsultasCaixa::TMotivoCofre::Sangria : ConsultasCaixa::TMotivoCofre::Suprimento,
                                 CaixaBancoID, FEmpresa, FUsuario, Clock::today(), Hora(), historico, AValor, FIDCaixa,
                                 observacoes});
}

void TMovimentoCaixaLogica::GravarSangria(Transaction& ATransacao, Currency AValor)
{
    // The register side goes first because the destination's history names the register movement
    // code set there.
    GravarLadoCaixa(ATransacao, AValor);
    Checkpoint::reach(QStringLiteral("sangria.caixa"));
    GravarLadoCofre(ATransacao, AValor, FMovimentoCaixa);
    Checkpoint::reach(QStringLiteral("sangria.destino"));
}

void TMovimentoCaixaLogica::GravarSuprimento(Transaction& ATransacao, Currency AValor)
{
    // The supply's history does not use a movement code, so 0 is passed and the origin can be
    // written before the register.
    GravarLadoCofre(ATransacao, AValor, 0);
    Checkpoint::reach(QStringLiteral("suprimento.origem"));
    GravarLadoCaixa(ATransacao, AValor);
    Checkpoint::reach(QStringLiteral("suprimento.caixa"));
}
