/*
 * Carries the opening of a cashier's register. AoCriar takes the operator, company and terminal
 * from the sessions. AoExibir loads the bank accounts, the open safes and the operator's open
 * registers on this terminal. AbrirCaixa validates the typed balance against the chosen origin,
 * asks for confirmation, then writes in one transaction the register row, the origin's outgoing
 * entry and the register's opening credit. After that commit, the operator's sales waiting for a
 * register are posted into the new one. The loaders show and swallow their own errors, while
 * GravarAbertura rethrows to AbrirCaixa. FCampoEmFoco tells the window which field to focus after
 * a refusal.
 */
#include "pos/caixa/TfrmAberturaCaixaLogica.h"
#include "core/ValorDigitado.h"

#include "core/TClassificacaoErro.h"
#include "core/TGerenciadorLog.h"
#include "core/TSessaoEmpresa.h"
#include "core/TSessaoUsuario.h"
#include "core/TSistemaMensagens.h"
#include "core/TdmConexao.h"
#include "core/TfrmUniversal.h"
#include "core/usuarios/TRegrasUsuario.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/money/Checkpoint.h"
#include "platform/money/Clock.h"
#include "platform/money/Errors.h"
#include "platform/money/FailureLog.h"
#include "platform/money/Format.h"
#include "pos/caixa/TVendasAguardandoCaixa.h"

namespace {

// Line break used inside the warning and confirmation texts.
const QString kCRLF = QStringLiteral("\r\n");

// Two decimals with grouped thousands, used for the amounts in the insufficient-balance warning.
QString Moeda(Currency v)
{
    return FormatFloat(u"#,##0.00", v);
}

} // namespace

TfrmAberturaCaixaLogica::TfrmAberturaCaixaLogica(TdmConexao& ADm) : FDm(ADm) {}

// Must run before AoExibir: the loaders filter by FEmpresa, IDOperador and FTerminal. A missing
// session leaves 0 or an empty string, which matches no row.
void TfrmAberturaCaixaLogica::AoCriar()
{
    Tipo = TTipo::Banco;
    DataAbertura = Clock::now();
    IDOperador = SessaoUsuario ? SessaoUsuario->UsuarioID() : 0;
    NomeOperador = SessaoUsuario ? SessaoUsuario->NomeUsuario() : QString();
    SaldoInicialTexto = QStringLiteral("0,00");
    FEmpresa = SessaoEmpresa ? SessaoEmpresa->DadosEmpresa().EMPRESA : 0;
    FTerminal = SessaoEmpresa ? SessaoEmpresa->TerminalAtual().NOME : QString();
}

// Each loader catches its own error, so one list failing still leaves the others loaded. OrigemID
// starts on the first bank account only with Banco chosen; with no account it stays 0.
bool TfrmAberturaCaixaLogica::AoExibir()
{
    try {
        CarregarBancos();
        CarregarCofres();
        CarregarCaixasAbertos();
        FPodeAbrir = VerificarCaixaAberto();
        OrigemID = 0;
        if (Tipo == TTipo::Banco && !Bancos.isEmpty())
            OrigemID = Bancos.first().ID;
        FCampoEmFoco = TCampo::SaldoInicial;
    } catch (const std::exception& e) {
        RegistrarErro(QStringLiteral("ERRO_FORM_SHOW"), TClassificacaoErro::Mensagem(e));
        TSistemaMensagens::TratarErro(e, QStringLiteral("Erro ao carregar dados"));
    }
    return FPodeAbrir;
}

void TfrmAberturaCaixaLogica::CarregarBancos()
{
    try {
        // A null CODIGO becomes ID 1, and each COALESCE turns a null part into an empty string, so
        // a missing field never nulls the whole DADOS text.
        Query q(FDm.DBConexao,
                QStringLiteral("SELECT COALESCE(CODIGO, 1) AS ID, 'BANCO: ' || COALESCE(CODIGO_BANCO, '') || ' - '"
                               " || TRIM(COALESCE(NOME_BANCO, '')) || ' / AGENCIA: ' || TRIM(COALESCE(AGENCIA, ''))"
                               " || ' / CONTA CORRENTE: ' || TRIM(COALESCE(CTA_CORRENTE, '')) || '-'"
                               " || COALESCE(CTA_CORRENTE_DIG, '') || ' / CORRENTISTA: '"
                               " || TRIM(COALESCE(NOME_CORRENTISTA, '')) AS DADOS"
                               " FROM VIEW_CONTA_CORRENTE_DADOS WHERE EMPRESA = :EMPRESA ORDER BY CODIGO"));
        q.param(QStringLiteral("EMPRESA")).setInteger(FEmpresa);
        Bancos.clear();
        for (q.open(); !q.eof(); q.next())
            Bancos.append({q.field(0).asInteger(), q.field(1).asString()});
        // Stays false after a failure, so selecting Banco again in SelecionarTipo retries the
        // query.
        FBancosCarregados = true;
    } catch (const std::exception& e) {
        RegistrarErro(QStringLiteral("ERRO_CARREGAR_BANCOS"), TClassificacaoErro::Mensagem(e));
        TSistemaMensagens::TratarErro(e, QStringLiteral("Erro ao carregar bancos"));
    }
}

void TfrmAberturaCaixaLogica::CarregarCofres()
{
    try {
        // Only the company's safes with STATUS 'ABERTO' are offered, ordered by code; a null code
        // becomes 1.
        Query q(FDm.DBConexao, QStringLiteral("SELECT COALESCE(CODIGO, 1), DATA_ABRE FROM COFRE"
                                              " WHERE STATUS = 'ABERTO' AND ID_EMPRESA = :EMPRESA ORDER BY CODIGO"));
        q.param(QStringLiteral("EMPRESA")).setInteger(FEmpresa);
        Cofres.clear();
        for (q.open(); !q.eof(); q.next()) {
            const int id = q.field(0).asInteger();
            const QDate data = q.field(1).asDateTime().date();
            // An invalid or null DATA_ABRE leaves the text after "DATA: " empty.
            Cofres.append({id, QStringLiteral("COFRE Nº: %1 - DATA: %2")
                                   .arg(id)
                                   .arg(data.isValid() ? data.toString(QStringLiteral("dd/MM/yyyy")) : QString())});
        }
        FCofresCarregados = true;
    } catch (const std::exception& e) {
        RegistrarErro(QStringLiteral("ERRO_CARREGAR_COFRES"), TClassificacaoErro::Mensagem(e));
        TSistemaMensagens::TratarErro(e, QStringLiteral("Erro ao carregar cofres"));
    }
}

void TfrmAberturaCaixaLogica::CarregarCaixasAbertos()
{
    try {
        // Only this operator's open registers in this company on this terminal; newest first, so
        // first() is the one the warning describes.
        Query q(FDm.DBConexao,
                QStringLiteral("SELECT ID, NOME_TERMINAL, DATA_ABRE_CAIXA, HORA_ABRE_CAIXA, VLR_ABRE_CAIXA FROM CAIXA"
                               " WHERE EMPRESA = :EMPRESA AND ID_USUARIO = :USUARIO AND NOME_TERMINAL = :TERMINAL"
                               " AND STATUS = 'ABERTO' ORDER BY DATA_ABRE_CAIXA DESC, ID"));
        q.param(QStringLiteral("EMPRESA")).setInteger(FEmpresa);
        q.param(QStringLiteral("USUARIO")).setInteger(IDOperador);
        q.param(QStringLiteral("TERMINAL")).setString(FTerminal);
        CaixasAbertos.clear();
        for (q.open(); !q.eof(); q.next())
            CaixasAbertos.append({q.field(0).asInteger(), q.field(1).asString(), q.field(2).asDateTime().date(),
                                  q.field(3).asString(), q.field(4).asCurrency()});
    } catch (const std::exception& e) {
        RegistrarErro(QStringLiteral("ERRO_CARREGAR_CAIXAS_ABERTOS"), TClassificacaoErro::Mensagem(e));
        TSistemaMensagens::TratarErro(e, QStringLiteral("Erro ao carregar caixas abertos"));
    }
}

bool TfrmAberturaCaixaLogica::VerificarCaixaAberto()
{
    // No open register means the operator may open one. Otherwise the newest open one is described
    // and opening is refused.
    if (CaixasAbertos.isEmpty())
        return true;
    const TCaixaAbertoLinha& c = CaixasAbertos.first();
    TSistemaMensagens::Avisar(Format(u"Você já possui um caixa aberto:%s%s%sCódigo: %s%sTerminal: %s%sData: %s às %s%s"
                                     u"Saldo Inicial: R$ %.2f%s%sFeche o caixa antes de abrir outro!",
                                     {kCRLF, kCRLF, kCRLF, QString::number(c.ID), kCRLF, c.NOME_TERMINAL, kCRLF,
                                      c.DATA_ABRE_CAIXA.toString(QStringLiteral("dd/MM/yyyy")), c.HORA_ABRE_CAIXA, kCRLF,
                                      c.VLR_ABRE_CAIXA, kCRLF, kCRLF}));
    return false;
}

void TfrmAberturaCaixaLogica::SelecionarTipo(TTipo ATipo)
{
    Tipo = ATipo;
    if (ATipo == TTipo::Cofre && !FCofresCarregados)
        CarregarCofres();
    if (ATipo == TTipo::Banco && !FBancosCarregados)
        CarregarBancos();
    // The origin follows the newly shown list: its first item, or 0 when that list is empty.
    OrigemID = ListaAtual().isEmpty() ? 0 : ListaAtual().first().ID;
}

Currency TfrmAberturaCaixaLogica::SaldoInicial() const
{
    return ValorDigitado::Valor(SaldoInicialTexto);
}

// An empty ADisponivel (no balance came back for the origin) moves focus to the origin. Otherwise,
// for example, an available 100,00 against a typed 150,00 warns "Falta: R$ 50,00" and moves focus
// to the balance.
bool TfrmAberturaCaixaLogica::ConferirSaldo(const std::optional<Currency>& ADisponivel, Currency AValor)
{
    const QString palavra = ConsultasCaixa::PalavraTipo(Tipo);
    if (!ADisponivel) {
        TSistemaMensagens::Avisar(ConsultasCaixa::TextoIndisponivel(Tipo));
        FCampoEmFoco = TCampo::Origem;
        return false;
    }
    if (AValor > *ADisponivel) {
        TSistemaMensagens::Avisar(Format(u"SALDO INSUFICIENTE no %s selecionado!%s%s📊 Saldo Disponível: R$ %s%s"
                                         u"❌ Valor Necessário: R$ %s%s⚠️  Falta: R$ %s%s%s"
                                         u"Por favor, selecione outra origem ou reduza o saldo inicial.",
                                         {palavra, kCRLF, kCRLF, Moeda(*ADisponivel), kCRLF, Moeda(AValor), kCRLF,
                                          Moeda(AValor - *ADisponivel), kCRLF, kCRLF}));
        FCampoEmFoco = TCampo::SaldoInicial;
        return false;
    }
    return true;
}

bool TfrmAberturaCaixaLogica::ValidarSaldoOrigem()
{
    const Currency valor = SaldoInicial();
    // A zero opening takes nothing from any origin, so there is nothing to check.
    if (valor == Currency())
        return true;
    try {
        // This read runs outside any transaction and before the confirmation; GravarAbertura reads
        // the balance again under lock before writing.
        return ConferirSaldo(ConsultasCaixa::SaldoCaixaBanco(FDm.DBConexao, nullptr, Tipo, OrigemID, FEmpresa),
                             valor);
    } catch (const std::exception& e) {
        RegistrarErro(QStringLiteral("ERRO_VALIDAR_SALDO_ORIGEM"), TClassificacaoErro::Mensagem(e));
        TSistemaMensagens::TratarErro(e, QStringLiteral("Erro ao validar saldo da origem"));
        return false;
    }
}

// Open registers are read again first, because another terminal may have opened one since the
// window was shown. Then come the parse, the sign, the cents, the origin and finally the origin's
// balance.
bool TfrmAberturaCaixaLogica::ValidarDados()
{
    FCampoEmFoco = TCampo::Nenhum;
    CarregarCaixasAbertos();
    FPodeAbrir = VerificarCaixaAberto();
    if (!FPodeAbrir)
        return false;
    if (!ValorDigitado::Ler(SaldoInicialTexto)) {
        FCampoEmFoco = TCampo::SaldoInicial;
        return false;
    }
    const Currency valor = SaldoInicial();
    if (valor < Currency()) {
        TSistemaMensagens::Avisar(QStringLiteral("Saldo inicial inválido!"));
        FCampoEmFoco = TCampo::SaldoInicial;
        return false;
    }
    // Money typed is cents: "10,005" is refused, never stored with its fraction.
    if (!ValorDigitado::LerDinheiro(SaldoInicialTexto)) {
        FCampoEmFoco = TCampo::SaldoInicial;
        return false;
    }
    // Only a positive balance needs an origin; a zero one is accepted with OrigemID 0.
    if (valor > Currency() && OrigemID <= 0) {
        TSistemaMensagens::Avisar(QStringLiteral("Selecione a origem do saldo (Banco ou Cofre)!"));
        FCampoEmFoco = TCampo::Origem;
        return false;
    }
    return valor == Currency() || ValidarSaldoOrigem();
}

bool TfrmAberturaCaixaLogica::AbrirCaixa()
{
    try {
        // Once FPodeAbrir is false nothing is validated or written; only ValidarDados can set it
        // again, and it is skipped here.
        if (!FPodeAbrir || !ValidarDados())
            return false;
        const Currency valor = SaldoInicial();
        if (!TSistemaMensagens::Confirmar(Format(u"Confirma a abertura do caixa com saldo inicial de R$ %.2f?", {valor}),
                                          QStringLiteral("Confirmar Abertura")))
            return false;
        // Recusado covers a rejected operator, a balance that shrank and a duplicate register;
        // each has already shown its message and rolled back.
        if (GravarAbertura(valor) != TResultadoGravacao::Gravado)
            return false;
        // The operator's sales whose money waited for a register land in this one, each once.
        const TVendasAguardandoCaixa::TBalanco aguardando = TVendasAguardandoCaixa(FDm).LancarDoUsuario(IDOperador, FIDCaixa);
        TSistemaMensagens::Sucesso(QStringLiteral("Caixa aberto com sucesso!"));
        if (const QString resumo = TVendasAguardandoCaixa::Resumo(aguardando); !resumo.isEmpty())
            TSistemaMensagens::Informar(resumo, QStringLiteral("Abertura de Caixa"));
        return true;
    } catch (const std::exception& e) {
        RegistrarErro(QStringLiteral("ERRO_ABRIR_CAIXA"), TClassificacaoErro::Mensagem(e));
        TSistemaMensagens::TratarErro(e, QStringLiteral("Erro ao abrir caixa"));
        return false;
    }
}

TfrmAberturaCaixaLogica::TResultadoGravacao TfrmAberturaCaixaLogica::GravarAbertura(Currency AValor)
{
    // The window's own transaction: a posting the connection holds open elsewhere can neither
    // swallow this one nor be committed by it.
    try {
        Checkpoint::reach(QStringLiteral("abertura.confirmada"));
        // gravou is the lambda's answer: every refusal inside rolls back itself before returning
        // false.
        const bool gravou = ConsultasCaixa::ExecutarPostagem(FDm.DBConexao, [&](Transaction& transacao) {
            // The operator's row first, locked and read again: a user deleted or deactivated at
            // another terminal meanwhile gets no register that no one could close, and one being
            // deleted now waits for this commit and then finds this register open.
            if (const QString recusa = RecusaDoOperador(transacao); !recusa.isEmpty()) {
                transacao.rollback();
                TSistemaMensagens::Avisar(recusa);
                return false;
            }
            // The origin's balance again, locked until the commit, now that the operator confirmed:
            // a safe closed meanwhile is not found, and takes nothing. The safe or account comes
            // before the register here, against the order of locks, because the register is the
            // row this transaction inserts: no other terminal can hold it or wait for it.
            if (AValor > Currency()) {
                // Passing the transaction makes this read part of the write, so the balance
                // checked is the one the origin entry will draw from.
                const auto disponivel =
                    ConsultasCaixa::SaldoCaixaBanco(FDm.DBConexao, &transacao, Tipo, OrigemID, FEmpresa);
                if (!disponivel || AValor > *disponivel) {
                    transacao.rollback();
                    // Called after the rollback to show the same warning as validation and set the
                    // focus; its result is not needed.
                    ConferirSaldo(disponivel, AValor);
                    return false;
                }
            }
            // The operator fills both ID_USUARIO and ID_VENDEDOR through the one USUARIO
            // parameter.
            Query ins(FDm.DBConexao,
                      QStringLiteral("INSERT INTO CAIXA (ID_USUARIO, ID_VENDEDOR, DATA_ABRE_CAIXA, HORA_ABRE_CAIXA,"
                                     " VLR_ABRE_CAIXA, STATUS, EMPRESA, NOME_TERMINAL, OBS_ABERTURA) VALUES (:USUARIO,"
                                     " :USUARIO, :DATA, :HORA, :VALOR, 'ABERTO', :EMPRESA, :TERMINAL, :OBS) RETURNING ID"));
            ins.setTransaction(&transacao);
            ins.param(QStringLiteral("USUARIO")).setInteger(IDOperador);
            // The day comes from the date picker, but the hour is always the clock's now, whatever
            // time the picker shows.
            ins.param(QStringLiteral("DATA")).setDate(TDateTime::fromDate(DataAbertura.date()));
            ins.param(QStringLiteral("HORA")).setString(Clock::now().toString(QStringLiteral("HH:mm:ss")));
            ins.param(QStringLiteral("VALOR")).setCurrency(AValor);
            ins.param(QStringLiteral("EMPRESA")).setInteger(FEmpresa);
            ins.param(QStringLiteral("TERMINAL")).setString(FTerminal);
            // For example "ORIGEM: <word> (ID: 3)", a line break, then the observations; with a
            // zero balance the ID may be 0.
            ins.param(QStringLiteral("OBS")).setString(Format(u"ORIGEM: %s (ID: %d)%s%s",
                                                              {ConsultasCaixa::PalavraTipo(Tipo), OrigemID, kCRLF,
                                                               Observacoes}));
            try {
                ins.execute();
            } catch (const DbError& e) {
                // Any other database error propagates, and the outer catch logs it and rethrows it
                // to AbrirCaixa.
                if (!e.isUniqueKeyViolation())
                    throw;
                // Another attachment opened this operator's shift on this terminal meanwhile.
                transacao.rollback();
                // Reloading makes VerificarCaixaAberto find the register opened elsewhere: it
                // warns with its data and turns PodeAbrir false.
                CarregarCaixasAbertos();
                FPodeAbrir = VerificarCaixaAberto();
                return false;
            }
            const int id = ins.field(QStringLiteral("ID")).asInteger();
            Checkpoint::reach(QStringLiteral("abertura.caixa"));
            // Runs inside the same transaction, so its failure undoes the register row as well.
            RegistrarContrapartida(transacao, id, AValor);
            // Set only once everything in the lambda succeeded; the catch below resets it to 0 on
            // any exception.
            FIDCaixa = id;
            return true;
        });
        if (!gravou)
            return TResultadoGravacao::Recusado;
    } catch (const std::exception& e) {
        FIDCaixa = 0;
        RegistrarErro(QStringLiteral("ERRO_GRAVAR_ABERTURA"), TClassificacaoErro::Mensagem(e));
        throw;
    }
    // Logged only after the commit; refusals return before reaching this line.
    TGerenciadorLog::LogarSistema(IDOperador, QStringLiteral("FINANCEIRO"), QStringLiteral("CAIXA"),
                                  QStringLiteral("ABERTURA_SUCESSO"),
                                  Format(u"Caixa aberto - ID: %d, Saldo Inicial: R$ %.2f", {FIDCaixa, AValor}),
                                  TNivelLog::nlInfo);
    return TResultadoGravacao::Gravado;
}

QString TfrmAberturaCaixaLogica::RecusaDoOperador(Transaction& ATransacao)
{
    // The user's row is read with a lock in this transaction. Checks run in order: missing, then
    // inactive, then blocked, and the first that matches names the reason.
    const auto usuario = TRegrasUsuario::TravarUsuario(FDm.DBConexao, &ATransacao, IDOperador);
    QString motivo;
    if (!usuario)
        motivo = QStringLiteral("excluído");
    else if (!usuario->Ativo)
        motivo = QStringLiteral("desativado");
    else if (usuario->Bloqueado)
        motivo = QStringLiteral("bloqueado");
    if (motivo.isEmpty())
        return {};
    return Format(u"Seu usuário foi %s em outro terminal; o caixa não foi aberto.", {motivo});
}

// Falls back to a generic text when OrigemID is not in the current list, for example 0 with a zero
// balance.
QString TfrmAberturaCaixaLogica::TextoOrigem() const
{
    for (const TItemLista& item : ListaAtual())
        if (item.ID == OrigemID)
            return item.Texto;
    return Tipo == TTipo::Cofre ? QStringLiteral("Cofre não identificado") : QStringLiteral("Banco não identificado");
}

void TfrmAberturaCaixaLogica::RegistrarContrapartida(Transaction& ATransacao, int AIDCaixa, Currency AValor)
{
    // A zero opening writes neither an origin entry nor an ABERTURA movement, so such a register
    // starts without a CAIXA_MOVIMENTO row.
    if (AValor == Currency())
        return;
    try {
        const QString historico = Format(u"TRANSFERÊNCIA PARA ABERTURA DE CAIXA ID: %d", {AIDCaixa});
        // One hour string is shared by the origin entry and the register movement, so both carry
        // the same time.
        const QString hora = Clock::now().toString(QStringLiteral("HH:mm:ss"));
        if (Tipo == TTipo::Cofre) {
            ConsultasCaixa::LancarCofre(FDm.DBConexao, ATransacao,
                                        {ConsultasCaixa::TMotivoCofre::Abertura, OrigemID, FEmpresa, IDOperador,
                                         DataAbertura.date(), hora, historico, AValor, 0, QString()});
        } else {
            ConsultasCaixa::LancarBanco(FDm.DBConexao, ATransacao,
                                        {FEmpresa, OrigemID, DataAbertura.date(), historico, Currency(), AValor,
                                         IDOperador, QString()});
        }
        Checkpoint::reach(QStringLiteral("abertura.origem"));

        // The register's credit equals what left the origin and is recorded as cash (DINHEIRO),
        // already effective and active.
        Query abertura(FDm.DBConexao,
                       QStringLiteral("INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, DATA, HORA_MOVIMENTO,"
                                      " TIPO_MOVIMENTO, HISTORICO, DC, VLR_CREDITO, VLR_DEBITO, EFETIVADO,"
                                      " STATUS_MOVIMENTO, ID_USUARIO, ESPECIE) VALUES (:CAIXA, :EMPRESA, :DATA, :HORA,"
                                      " 'ABERTURA', :HISTORICO, 'CREDITO', :VALOR, 0, 'SIM', 'ATIVO', :USUARIO,"
                                      " 'DINHEIRO')"));
        abertura.setTransaction(&ATransacao);
        abertura.param(QStringLiteral("CAIXA")).setInteger(AIDCaixa);
        abertura.param(QStringLiteral("EMPRESA")).setInteger(FEmpresa);
        abertura.param(QStringLiteral("DATA")).setDate(TDateTime::fromDate(DataAbertura.date()));
        abertura.param(QStringLiteral("HORA")).setString(hora);
        abertura.param(QStringLiteral("HISTORICO"))
            .setString(Format(u"SALDO INICIAL - ORIGEM: %s (%s)", {ConsultasCaixa::PalavraTipo(Tipo), TextoOrigem()}));
        abertura.param(QStringLiteral("VALOR")).setCurrency(AValor);
        abertura.param(QStringLiteral("USUARIO")).setInteger(IDOperador);
        abertura.execute();
        Checkpoint::reach(QStringLiteral("abertura.movimento"));
    } catch (const DbError& e) {
        // Database errors are rethrown as DbError carrying the original, and any other error as
        // PlatformError; both are logged first, and either way the whole opening rolls back.
        RegistrarErro(QStringLiteral("ERRO_REGISTRAR_CONTRAPARTIDA"), e.mensagem());
        // The database's codes stay, so a lock conflict can still be told apart.
        throw DbError(QStringLiteral("Erro ao registrar contrapartida: ") + e.mensagem(), e);
    } catch (const std::exception& e) {
        RegistrarErro(QStringLiteral("ERRO_REGISTRAR_CONTRAPARTIDA"), TClassificacaoErro::Mensagem(e));
        throw PlatformError(QStringLiteral("Erro ao registrar contrapartida: ") + TClassificacaoErro::Mensagem(e));
    }
}

// A failure while logging is reported to FailureLog and swallowed, so the logging call never
// replaces the error being handled.
void TfrmAberturaCaixaLogica::RegistrarErro(const QString& ACodigo, const QString& AMensagem) const
{
    try {
        TGerenciadorLog::LogarSistema(IDOperador, TfrmUniversal::ObterModuloSistema(), QStringLiteral("frmAberturaCaixa"),
                                      ACodigo, AMensagem, TNivelLog::nlCritico);
    } catch (...) {
        FailureLog::reportCurrent(QStringLiteral("RegistrarErro - ") + ACodigo);
    }
}
