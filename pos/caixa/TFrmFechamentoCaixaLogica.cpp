/*
 * Closes the operator's open cash shift. AoCriar reads the session and finds the shift through
 * CarregarCaixaAtual. CarregarDados first posts the shift's waiting sales, then fills the per-kind
 * totals through Somar and marks them as loaded. FecharCaixa checks the input through
 * ValidarFechamento, then sums again under the register lock inside its own transaction and writes
 * the totals onto the CAIXA row. The data is kept in public members that the window reads and
 * writes, and FCampoEmFoco names the field the window should focus after a refusal. The order the
 * code needs is AoCriar, then CarregarDados, then FecharCaixa; FecharCaixa refuses to run until
 * the data is loaded.
 */
#include "pos/caixa/TFrmFechamentoCaixaLogica.h"
#include "core/ValorDigitado.h"

#include "core/TClassificacaoErro.h"
#include "core/TGerenciadorLog.h"
#include "core/TSessaoEmpresa.h"
#include "core/TSessaoUsuario.h"
#include "core/TSistemaMensagens.h"
#include "core/TdmConexao.h"
#include "core/caixa/TTravaCaixa.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/db/TransactionGuard.h"
#include "platform/money/Checkpoint.h"
#include "platform/money/Clock.h"
#include "platform/money/Errors.h"
#include "platform/money/Format.h"
#include "pos/caixa/ConsultasCaixa.h"
#include "pos/caixa/TVendasAguardandoCaixa.h"

TFrmFechamentoCaixaLogica::TFrmFechamentoCaixaLogica(TdmConexao& ADm) : FDm(ADm) {}

void TFrmFechamentoCaixaLogica::Logar(const QString& AAcao, const QString& ATexto, bool AErro) const
{
    // Every entry goes to the FINANCEIRO/FECHAMENTO_CAIXA log under the numeric user id. AErro
    // picks the error level over info.
    TGerenciadorLog::LogarSistema(FUsuario, QStringLiteral("FINANCEIRO"), QStringLiteral("FECHAMENTO_CAIXA"), AAcao, ATexto,
                                  AErro ? TNivelLog::nlError : TNivelLog::nlInfo);
}

void TFrmFechamentoCaixaLogica::AoCriar()
{
    try {
        // The session is read first because CarregarCaixaAtual filters by company, user and
        // terminal. Without a session, each of these is left at 0 or empty.
        FIdCaixa = 0;
        FIdEmpresa = SessaoEmpresa ? SessaoEmpresa->DadosEmpresa().EMPRESA : 0;
        FTerminal = SessaoEmpresa ? SessaoEmpresa->TerminalAtual().NOME : QString();
        FUsuario = SessaoUsuario ? SessaoUsuario->UsuarioID() : 0;
        // Today is only a placeholder: CarregarCaixaAtual replaces it with the shift's opening
        // date when it finds a shift.
        DataFechamento = Clock::today();
        CarregarCaixaAtual();
    } catch (const std::exception& e) {
        Logar(QStringLiteral("ERRO_CONFIGURAR"), QStringLiteral("Erro ao configurar formulário: ") + TClassificacaoErro::Mensagem(e),
              true);
        TSistemaMensagens::TratarErro(e, QStringLiteral("Erro ao configurar formulário de fechamento"));
    }
}

void TFrmFechamentoCaixaLogica::CarregarCaixaAtual()
{
    try {
        // The fallback below is tried only when this lookup finds nothing and the current user is
        // an administrator.
        auto caixa = ConsultasCaixa::CaixaAbertoDoOperador(FDm.DBConexao, FIdEmpresa, FUsuario, FTerminal);
        NomeOperador = SessaoUsuario ? SessaoUsuario->NomeUsuario() : QString();
        // A shift left open in the name of a user deleted or deactivated since has no one of its
        // own to close it: an administrator with none of his own open closes it here.
        if (!caixa && SessaoUsuario && SessaoUsuario->EhAdministrador()) {
            caixa = ConsultasCaixa::CaixaAbertoSemUsuario(FDm.DBConexao, FIdEmpresa);
            if (caixa) {
                // An empty name means the user row is gone, so the label shows the id, e.g.
                // "USUÁRIO 7 (EXCLUÍDO)". Otherwise it shows the name, e.g. "MARIA (INATIVO)".
                NomeOperador = caixa->NOME_USUARIO.isEmpty()
                                   ? QStringLiteral("USUÁRIO %1 (EXCLUÍDO)").arg(caixa->ID_USUARIO)
                                   : QStringLiteral("%1 (INATIVO)").arg(caixa->NOME_USUARIO);
                TSistemaMensagens::Informar(TextoCaixaSemUsuario(*caixa), QStringLiteral("Fechamento de Caixa"));
            }
        }
        if (!caixa) {
            // Resetting FIdCaixa to 0 is what makes CarregarDados and ValidarFechamento refuse to
            // go on.
            FIdCaixa = 0;
            DadosCaixa.clear();
            TSistemaMensagens::Avisar(QStringLiteral("Nenhum caixa aberto encontrado para o usuário atual."));
            return;
        }
        FIdCaixa = caixa->ID;
        // This is the text of the combo's only item, e.g. "CAIXA 42 - TERM01 (ABERTO EM 03/02/2025
        // 08:15)".
        DadosCaixa = QStringLiteral("CAIXA %1 - %2 (ABERTO EM %3 %4)")
                         .arg(caixa->ID)
                         .arg(caixa->NOME_TERMINAL, caixa->DATA_ABRE_CAIXA.toString(QStringLiteral("dd/MM/yyyy")),
                              caixa->HORA_ABRE_CAIXA);
        // The stored closing date is the shift's opening date.
        DataFechamento = caixa->DATA_ABRE_CAIXA;
    } catch (const std::exception& e) {
        Logar(QStringLiteral("ERRO_CARREGAR_CAIXA"), QStringLiteral("Erro ao carregar caixa atual: ") + TClassificacaoErro::Mensagem(e),
              true);
        TSistemaMensagens::TratarErro(e, QStringLiteral("Erro ao carregar dados do caixa"));
    }
}

QString TFrmFechamentoCaixaLogica::TextoCaixaSemUsuario(const ConsultasCaixa::TCaixaAberto& ACaixa)
{
    // The owner clause follows the same rule as NomeOperador: the id when the user is deleted, the
    // name when the user is deactivated.
    const QString dono = ACaixa.NOME_USUARIO.isEmpty()
                             ? QStringLiteral("do usuário %1, que foi excluído").arg(ACaixa.ID_USUARIO)
                             : QStringLiteral("de %1, que está desativado").arg(ACaixa.NOME_USUARIO);
    return QStringLiteral("O caixa %1 (terminal %2, aberto em %3 às %4) ficou aberto em nome %5 e só um administrador "
                          "pode fechá-lo.\r\nConte o dinheiro da gaveta, pressione \"Carregar Dados\" e depois "
                          "\"Fechar Caixa\".")
        .arg(ACaixa.ID)
        .arg(ACaixa.NOME_TERMINAL.trimmed(), ACaixa.DATA_ABRE_CAIXA.toString(QStringLiteral("dd/MM/yyyy")),
             ACaixa.HORA_ABRE_CAIXA, dono);
}

void TFrmFechamentoCaixaLogica::LimparCampos()
{
    // Everything is cleared, including VendaBruta and Diferenca. Because FDadosCarregados goes
    // false, a close is refused until "Carregar Dados" is run again.
    Dinheiro = Cheques = CartaoDebito = CartaoCredito = PIX = Outros = Currency();
    SaldoInicial = TotalEntradas = TotalSaidas = SaldoCalculado = Diferenca = VendaBruta = Currency();
    // The operator types what the drawer holds: nothing is offered to be confirmed unread.
    SaldoInformadoTexto.clear();
    Justificativa.clear();
    ObsFechamento.clear();
    FDadosCarregados = false;
}

void TFrmFechamentoCaixaLogica::CarregarDados()
{
    // The focus request is cleared first, so a refusal or error leaves no stale request behind. It
    // is set to SaldoInformado only on success.
    FCampoEmFoco = TCampo::Nenhum;
    if (FIdCaixa == 0) {
        TSistemaMensagens::Avisar(QStringLiteral("Nenhum caixa selecionado."));
        return;
    }
    try {
        // This shift's sales whose money waits for it (a crash cut their postings off) are posted
        // before the sums.
        (void)TVendasAguardandoCaixa(FDm).LancarDoCaixa(FIdCaixa);
        // The flag goes false before summing. If Somar throws, the flag stays false and
        // ValidarFechamento blocks the close instead of storing partial figures.
        FDadosCarregados = false;
        // No transaction is passed here. The "changed" result is ignored because these totals
        // become the baseline that FecharCaixa compares against.
        Somar(nullptr);
        CalcularDiferenca();
        FDadosCarregados = true;
        TSistemaMensagens::Informar(QStringLiteral("Dados carregados com sucesso!"));
        FCampoEmFoco = TCampo::SaldoInformado;
    } catch (const std::exception& e) {
        Logar(QStringLiteral("ERRO_CARREGAR_DADOS"), QStringLiteral("Erro ao carregar dados do caixa: ") + TClassificacaoErro::Mensagem(e),
              true);
        TSistemaMensagens::TratarErro(e, QStringLiteral("Erro ao carregar dados do caixa"));
    }
}

bool TFrmFechamentoCaixaLogica::Somar(Transaction* ATransacao)
{
    // The summary is the drawer's: its opening balance, the cash in (sales' cash kept after
    // change, supplies) and out (withdrawals). The other kinds are shown apart and are no
    // drawer money. The sales' movements of every kind make the register's gross sales.
    Query q(FDm.DBConexao,
            QStringLiteral(
                "SELECT C.VLR_ABRE_CAIXA,"
                " SUM(IIF(M.DC = 'CREDITO' AND M.TIPO_MOVIMENTO <> 'ABERTURA' AND M.ESPECIE = 'DINHEIRO', M.VLR_CREDITO, 0)),"
                " SUM(IIF(M.DC = 'DEBITO' AND M.ESPECIE = 'DINHEIRO', M.VLR_DEBITO, 0)),"
                " SUM(IIF(M.DC = 'CREDITO' AND M.TIPO_MOVIMENTO <> 'ABERTURA' AND M.ESPECIE = 'DINHEIRO', M.VLR_CREDITO, 0)),"
                " SUM(IIF(M.DC = 'CREDITO' AND M.TIPO_MOVIMENTO <> 'ABERTURA' AND M.ESPECIE = 'CHEQUE', M.VLR_CREDITO, 0)),"
                " SUM(IIF(M.DC = 'CREDITO' AND M.TIPO_MOVIMENTO <> 'ABERTURA' AND M.ESPECIE = 'C-DEBITO', M.VLR_CREDITO, 0)),"
                " SUM(IIF(M.DC = 'CREDITO' AND M.TIPO_MOVIMENTO <> 'ABERTURA' AND M.ESPECIE = 'C-CREDITO', M.VLR_CREDITO, 0)),"
                " SUM(IIF(M.DC = 'CREDITO' AND M.TIPO_MOVIMENTO <> 'ABERTURA' AND M.ESPECIE = 'PIX', M.VLR_CREDITO, 0)),"
                " SUM(IIF(M.DC = 'CREDITO' AND M.TIPO_MOVIMENTO <> 'ABERTURA' AND COALESCE(M.ESPECIE, '') NOT IN"
                "   ('DINHEIRO', 'CHEQUE', 'C-DEBITO', 'C-CREDITO', 'PIX'), M.VLR_CREDITO, 0)),"
                " SUM(IIF(M.ID_VENDA > 0, COALESCE(M.VLR_CREDITO, 0) - COALESCE(M.VLR_DEBITO, 0), 0))"
                " FROM CAIXA C LEFT JOIN CAIXA_MOVIMENTO M ON M.ID_CAIXA = C.ID AND M.EMPRESA = C.EMPRESA"
                "   AND M.ESTORNADO = 'NAO' AND M.STATUS_MOVIMENTO = 'ATIVO'"
                " WHERE C.ID = :CAIXA GROUP BY C.VLR_ABRE_CAIXA"));
    // When a transaction is given, the sums run inside it, so they see the same rows the closing
    // update will commit.
    if (ATransacao)
        q.setTransaction(ATransacao);
    q.param(QStringLiteral("CAIXA")).setInteger(FIdCaixa);
    q.open();
    // The previous values are kept so the function can report whether the new sums differ from
    // them.
    const QList<Currency> antes{SaldoInicial, TotalEntradas, TotalSaidas, Dinheiro, Cheques, CartaoDebito,
                                CartaoCredito, PIX, Outros, VendaBruta};
    SaldoInicial = q.field(0).asCurrency();
    TotalEntradas = q.field(1).asCurrency();
    TotalSaidas = q.field(2).asCurrency();
    Dinheiro = q.field(3).asCurrency();
    Cheques = q.field(4).asCurrency();
    CartaoDebito = q.field(5).asCurrency();
    CartaoCredito = q.field(6).asCurrency();
    PIX = q.field(7).asCurrency();
    Outros = q.field(8).asCurrency();
    VendaBruta = q.field(9).asCurrency();
    // For example, an opening of 100.00, cash in of 250.00 and cash out of 80.00 give 270.00
    // expected in the drawer.
    SaldoCalculado = SaldoInicial + TotalEntradas - TotalSaidas;
    return antes != QList<Currency>{SaldoInicial, TotalEntradas, TotalSaidas, Dinheiro, Cheques, CartaoDebito,
                                    CartaoCredito, PIX, Outros, VendaBruta};
}

void TFrmFechamentoCaixaLogica::CalcularDiferenca()
{
    // For example, 265.00 counted against 270.00 calculated gives -5.00, a shortage that then
    // needs a justification.
    Diferenca = ValorDigitado::Valor(SaldoInformadoTexto) - SaldoCalculado;
}

bool TFrmFechamentoCaixaLogica::ValidarFechamento()
{
    // Each refusal below sets its own focus target. A refusal without one leaves Nenhum.
    FCampoEmFoco = TCampo::Nenhum;
    if (FIdCaixa == 0) {
        TSistemaMensagens::Avisar(QStringLiteral("Nenhum caixa carregado!"));
        return false;
    }
    // Totals never loaded would be stored as zeros.
    if (!FDadosCarregados) {
        TSistemaMensagens::Avisar(QStringLiteral("Carregue os dados do caixa antes de fechá-lo (\"Carregar Dados\")."));
        return false;
    }
    // The cash counted is money typed: cents, never a fraction of one.
    if (!ValorDigitado::LerDinheiro(SaldoInformadoTexto)) {
        FCampoEmFoco = TCampo::SaldoInformado;
        return false;
    }
    // The difference is recomputed from the text as it is now, because the operator may have
    // edited it after loading.
    CalcularDiferenca();
    // Any nonzero difference, surplus or shortage, requires a justification. A blank or
    // whitespace-only justification does not count.
    if (Diferenca != Currency() && Justificativa.trimmed().isEmpty()) {
        TSistemaMensagens::Avisar(QStringLiteral("Há diferença no caixa! Informe a justificativa."));
        FCampoEmFoco = TCampo::Justificativa;
        return false;
    }
    return true;
}

bool TFrmFechamentoCaixaLogica::FecharCaixa()
{
    if (!ValidarFechamento())
        return false;
    // The counted amount is read once here and used both in the confirmation and in the final log.
    const Currency informado = ValorDigitado::Valor(SaldoInformadoTexto);
    if (!TSistemaMensagens::Confirmar(Format(u"Confirma o fechamento do caixa com saldo de R$ %s?",
                                             {FormatFloat(u"#,##0.00", informado)}),
                                      QStringLiteral("Confirmação")))
        return false;
    Transaction transacao(FDm.DBConexao);
    bool mudou = false;
    try {
        TransactionGuard guarda(transacao);
        // The register locked, then its movements summed again in the closing's transaction: a
        // settlement, withdrawal or cancellation made since "Carregar Dados" is in the stored
        // totals, or the closing is refused and the new figures shown.
        TTravaCaixa::ExigirAberto(FDm.DBConexao, &transacao, FIdCaixa, FIdEmpresa);
        // The fresh sums overwrite the loaded ones. On a mismatch, the new figures stay in the
        // members, so the message and a retry both use them.
        mudou = Somar(&transacao);
        if (mudou) {
            // Rolling back here releases the lock without writing anything.
            transacao.rollback();
            // The difference is recomputed against the new Saldo Calculado so the message shows a
            // current value.
            CalcularDiferenca();
            TSistemaMensagens::Avisar(
                Format(u"Os movimentos do caixa mudaram desde \"Carregar Dados\"; nada foi gravado.\r\n\r\n"
                       u"Saldo calculado: R$ %s\r\nDinheiro: R$ %s\r\nCartão débito: R$ %s\r\n"
                       u"Cartão crédito: R$ %s\r\nPIX: R$ %s\r\nCheques: R$ %s\r\nOutros: R$ %s\r\n"
                       u"Diferença: R$ %s\r\n\r\nConfira os novos valores e feche o caixa novamente.",
                       {FormatFloat(u"#,##0.00", SaldoCalculado), FormatFloat(u"#,##0.00", Dinheiro),
                        FormatFloat(u"#,##0.00", CartaoDebito), FormatFloat(u"#,##0.00", CartaoCredito),
                        FormatFloat(u"#,##0.00", PIX), FormatFloat(u"#,##0.00", Cheques),
                        FormatFloat(u"#,##0.00", Outros), FormatFloat(u"#,##0.00", Diferenca)}));
            return false;
        }
        // The STATUS = 'ABERTO' condition makes the update match no row if the shift was already
        // closed.
        Query q(FDm.DBConexao,
                QStringLiteral("UPDATE CAIXA SET STATUS = 'FECHADO', DATA_FECHA_CAIXA = :DATA, HORA_FECHA_CAIXA = :HORA,"
                               " VLR_CAIXA_DINHEIRO = :DINHEIRO, VLR_CAIXA_CHEQUE = :CHEQUE, VLR_CAIXA_DEBITO = :DEBITO,"
                               " VLR_CAIXA_CREDITO = :CREDITO, VLR_CAIXA_PIX = :PIX, VLR_CAIXA_OUTROS = :OUTROS,"
                               " VLR_TOTAL_RECEBIDO = :TOTAL, VLR_VENDA_BRUTA = :BRUTA, VLR_DIFERENCA = :DIFERENCA,"
                               " OBS_FECHAMENTO = :OBS,"
                               " MOTIVO_DIFERENCA = :MOTIVO, DATA_ALTERACAO = CURRENT_DATE, USUARIO_ALTERACAO = :USUARIO"
                               " WHERE ID = :ID AND STATUS = 'ABERTO'"));
        q.setTransaction(&transacao);
        // The stored closing date is the shift's opening date set by CarregarCaixaAtual, while the
        // time is the current clock time.
        q.param(QStringLiteral("DATA")).setDate(TDateTime::fromDate(DataFechamento));
        q.param(QStringLiteral("HORA")).setString(Clock::now().toString(QStringLiteral("HH:mm:ss")));
        q.param(QStringLiteral("DINHEIRO")).setCurrency(Dinheiro);
        q.param(QStringLiteral("CHEQUE")).setCurrency(Cheques);
        q.param(QStringLiteral("DEBITO")).setCurrency(CartaoDebito);
        q.param(QStringLiteral("CREDITO")).setCurrency(CartaoCredito);
        q.param(QStringLiteral("PIX")).setCurrency(PIX);
        q.param(QStringLiteral("OUTROS")).setCurrency(Outros);
        // The total received adds up every kind. For example, cash 270.00, debit card 150.00 and
        // PIX 80.00 give 500.00.
        q.param(QStringLiteral("TOTAL")).setCurrency(Dinheiro + Cheques + CartaoDebito + CartaoCredito + PIX + Outros);
        q.param(QStringLiteral("BRUTA")).setCurrency(VendaBruta);
        q.param(QStringLiteral("DIFERENCA")).setCurrency(Diferenca);
        q.param(QStringLiteral("OBS")).setString(ObsFechamento);
        q.param(QStringLiteral("MOTIVO")).setString(Justificativa);
        q.param(QStringLiteral("USUARIO")).setString(SessaoUsuario ? SessaoUsuario->NomeUsuario() : QString());
        q.param(QStringLiteral("ID")).setInteger(FIdCaixa);
        q.execute();
        // Closed meanwhile by another window or terminal: closing it twice would overwrite the
        // first count.
        if (q.rowsAffected() == 0)
            throw PlatformError(QStringLiteral("O caixa %1 não está mais aberto.").arg(FIdCaixa));
        Checkpoint::reach(QStringLiteral("fechamento.caixa"));
        guarda.commit();
    } catch (const std::exception& e) {
        // This check matters because the catch also runs after the mismatch-free path has begun
        // work. It rolls back only when the transaction is still open.
        if (transacao.isActive())
            transacao.rollback();
        Logar(QStringLiteral("ERRO_FECHAR"), QStringLiteral("Erro ao fechar caixa: ") + TClassificacaoErro::Mensagem(e), true);
        TSistemaMensagens::TratarErro(e, QStringLiteral("Erro ao fechar caixa"));
        return false;
    }
    // The success log and message are reached only after a commit.
    Logar(QStringLiteral("CAIXA_FECHADO"),
          Format(u"Caixa %d fechado com saldo R$ %s", {FIdCaixa, FormatFloat(u"#,##0.00", informado)}), false);
    TSistemaMensagens::Sucesso(QStringLiteral("Caixa fechado com sucesso!"));
    return true;
}

bool TFrmFechamentoCaixaLogica::Cancelar()
{
    // The answer to the question is returned as is. True closes the window with Cancel.
    return TSistemaMensagens::Confirmar(QStringLiteral("Deseja cancelar o fechamento?"), QStringLiteral("Confirmação"));
}
