/*
 * Posts a transfer between two money holders (a register, a safe or a bank account) as one
 * transaction. Executar runs executarUmaVez under retryOnConflict and rewords lock conflicts for
 * the user. executarUmaVez locks both holders through travar in a fixed order, checks that cash
 * leaving a register or safe does not overdraw it, and writes one movement per side through
 * lancar. It then recomputes each side's totals with AtualizarSaldo, runs the optional hook and
 * commits. Bank sides go through TMovimentoContaCorrente and TSaldoContaCorrente, while register
 * and safe sides use direct SQL on their movement and total tables.
 */
#include "finance/cofre/TPostagemMovimentacao.h"

#include <algorithm>
#include <utility>

#include "core/caixa/TOrdemTravas.h"
#include "finance/banco/TMovimentoContaCorrente.h"
#include "finance/cofre/TPostagemCofre.h"
#include "core/caixa/TSaldoCaixa.h"
#include "core/caixa/TTravaCaixa.h"
#include "core/caixa/TTravaCofre.h"
#include "finance/banco/TSaldoContaCorrente.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/RetryOnConflict.h"
#include "platform/db/TransactionGuard.h"
#include "platform/money/Clock.h"
#include "platform/money/Format.h"
#include "platform/money/TDateTime.h"

TPostagemMovimentacao::TPostagemMovimentacao(Connection& AConexao) : FConexao(AConexao) {}

// Any kind other than register or safe, toNaoDefinido included, falls to the default and reads
// "BANCO"; the word goes into history texts such as "TRANSFERENCIA DE CAIXA #5".
QString TPostagemMovimentacao::Palavra(TTipoOrigem ATipo)
{
    switch (ATipo) {
    case TTipoOrigem::toCaixa:
        return QStringLiteral("CAIXA");
    case TTipoOrigem::toCofre:
        return QStringLiteral("COFRE");
    default:
        return QStringLiteral("BANCO");
    }
}

void TPostagemMovimentacao::antesDeConfirmar() const
{
    if (FAntesDeConfirmar)
        FAntesDeConfirmar();
}

// Each branch either finds the holder open or active for the company under a row lock, or throws
// PlatformError. Registers and safes are handed to TravarAberto with a null second argument, and a
// false return is the refusal.
void TPostagemMovimentacao::travar(TTipoOrigem ATipo, int AId, int AEmpresa)
{
    // The holder as the dialog offers it, read again under its lock: a register or a safe that
    // closed, or an account made inactive, since the dialog opened takes no money.
    if (ATipo == TTipoOrigem::toCofre) {
        if (!TTravaCofre::TravarAberto(FConexao, nullptr, AId, AEmpresa))
            throw PlatformError(QStringLiteral("Cofre não encontrado ou não está aberto!"));
        return;
    }
    if (ATipo == TTipoOrigem::toCaixa) {
        if (!TTravaCaixa::TravarAberto(FConexao, nullptr, AId, AEmpresa))
            throw PlatformError(QStringLiteral("Caixa não encontrado ou não está aberto!"));
        return;
    }
    // A bank account is locked here directly: WITH LOCK takes the row lock as the row is read, and
    // a missing, inactive or other-company account yields no row.
    const QString sql = QStringLiteral("SELECT CODIGO FROM CONTA_CORRENTE WHERE CODIGO = :ID AND EMPRESA = :EMPRESA"
                                       " AND ATIVO = 'SIM' WITH LOCK");
    const QString recusa = QStringLiteral("Conta corrente não encontrada ou inativa!");
    Query q(FConexao, sql);
    q.param(QStringLiteral("ID")).setInteger(AId);
    q.param(QStringLiteral("EMPRESA")).setInteger(AEmpresa);
    // The open runs inside Nomeando with the account's lock name, so a conflict met while reading
    // can be reported naming this account, which is the text Executar's handler keeps.
    TOrdemTravas::Nomeando(TOrdemTravas::NomeConta(AId), [&] { q.open(); });
    if (q.eof())
        throw PlatformError(recusa);
}

// Writes one side's movement. ADebito puts ADados.Valor in the debit column and zero in the credit
// one, and the reverse otherwise; e.g. a 150.00 withdrawal from register 5 into safe 2 gives the
// register a 150.00 debit and the safe a 150.00 credit.
void TPostagemMovimentacao::lancar(TTipoOrigem ATipo, int AId, const TDadosMovimentacao& ADados, bool ADebito,
                                   const QString& ATipoMovimento, const QString& AHistorico, int ACaixaDoOutroLado)
{
    const QString dc = ADebito ? QStringLiteral("DEBITO") : QStringLiteral("CREDITO");
    const Currency credito = ADebito ? Currency(0) : ADados.Valor;
    const Currency debito = ADebito ? ADados.Valor : Currency(0);
    // The hour is the clock at posting time, independent of ADados.Data, which may be another day
    // picked in the dialog.
    const QString hora = FormatDateTime(u"hh:nn:ss", Clock::now());
    // Bank rows are stored with EFETIVADO 'SIM'; ATipoMovimento, Especie and ACaixaDoOutroLado are
    // not kept for them.
    if (ATipo == TTipoOrigem::toBanco) {
        TMovimentoBancario m;
        m.EMPRESA = ADados.IdEmpresa;
        m.CTA_CORRENTE = AId;
        m.DATA = ADados.Data;
        m.DC = dc;
        m.VLR_CREDITO = credito;
        m.VLR_DEBITO = debito;
        m.DOCUMENTO = ADados.Documento;
        m.HISTORICO = AHistorico;
        m.EFETIVADO = QStringLiteral("SIM");
        m.ID_USUARIO = ADados.IdUsuario;
        TMovimentoContaCorrente(FConexao).Lancar(m);
        return;
    }
    // Register and safe rows share one parameter set and differ only in table and column names.
    // Both are written as 'SIM' (effective or conferred), so AtualizarSaldo counts them at once.
    Query q(FConexao, ATipo == TTipoOrigem::toCaixa
                          ? QStringLiteral("INSERT INTO CAIXA_MOVIMENTO (EMPRESA, DATA, ID_CAIXA, TIPO_MOVIMENTO, DC, HISTORICO,\n"
                                           "  VLR_DEBITO, VLR_CREDITO, ESPECIE, DOCUMENTO, ID_USUARIO, HORA_MOVIMENTO, EFETIVADO)\n"
                                           "VALUES (:EMPRESA, :DATA, :ID, :TIPO, :DC, :HISTORICO, :DEBITO, :CREDITO, :ESPECIE,\n"
                                           "  :DOCUMENTO, :ID_USUARIO, :HORA, 'SIM')")
                          // A safe's row names the register on the other side, as the counter's
                          // withdrawals and supplies do, so the safe's totals count it alike.
                          : QStringLiteral("INSERT INTO COFRE_MOVIMENTO (ID_EMPRESA, DATA_LANCAMENTO, ID_COFRE, TIPO_MOVIMENTO, DC,\n"
                                           "  HISTORICO, VL_DEBITO, VL_CREDITO, ESPECIE, DOCUMENTO_ORIGEM, ID_USUARIO,\n"
                                           "  HORA_MOVIMENTO, CONFERIDO, ID_CAIXA)\n"
                                           "VALUES (:EMPRESA, :DATA, :ID, :TIPO, :DC, :HISTORICO, :DEBITO, :CREDITO, :ESPECIE,\n"
                                           "  :DOCUMENTO, :ID_USUARIO, :HORA, 'SIM', :ID_CAIXA)"));
    q.param(QStringLiteral("EMPRESA")).setInteger(ADados.IdEmpresa);
    q.param(QStringLiteral("DATA")).setDate(TDateTime::fromDate(ADados.Data));
    q.param(QStringLiteral("ID")).setInteger(AId);
    q.param(QStringLiteral("TIPO")).setString(ATipoMovimento);
    q.param(QStringLiteral("DC")).setString(dc);
    q.param(QStringLiteral("HISTORICO")).setString(AHistorico);
    q.param(QStringLiteral("DEBITO")).setCurrency(debito);
    q.param(QStringLiteral("CREDITO")).setCurrency(credito);
    q.param(QStringLiteral("ESPECIE")).setString(ADados.Especie);
    q.param(QStringLiteral("DOCUMENTO")).setString(ADados.Documento);
    q.param(QStringLiteral("ID_USUARIO")).setInteger(ADados.IdUsuario);
    q.param(QStringLiteral("HORA")).setString(hora);
    // Only the safe's statement has :ID_CAIXA, so it is bound for safes alone.
    if (ATipo == TTipoOrigem::toCofre)
        q.param(QStringLiteral("ID_CAIXA")).setInteger(ACaixaDoOutroLado);
    q.execute();
}

// Totals are recomputed from all of the holder's movement rows rather than incremented, so a
// second run gives the same values; it must follow the inserts to include them.
void TPostagemMovimentacao::AtualizarSaldo(TTipoOrigem ATipo, int AId)
{
    if (ATipo == TTipoOrigem::toBanco) {
        TSaldoContaCorrente(FConexao).RecalcularSaldo(AId);
        return;
    }
    // For a register, VLR_SANGRIA sums the debits of its 'SANGRIA' rows and VLR_SUPRIMENTO the
    // credits of its 'SUPRIMENTO' rows; COALESCE makes a register with no such rows read 0 rather
    // than NULL.
    Query q(FConexao, ATipo == TTipoOrigem::toCaixa
                          ? QStringLiteral(
                                "UPDATE CAIXA C SET\n"
                                "  VLR_SANGRIA = (SELECT COALESCE(SUM(VLR_DEBITO), 0) FROM CAIXA_MOVIMENTO M\n"
                                "    WHERE M.ID_CAIXA = C.ID AND M.TIPO_MOVIMENTO = 'SANGRIA'),\n"
                                "  VLR_SUPRIMENTO = (SELECT COALESCE(SUM(VLR_CREDITO), 0) FROM CAIXA_MOVIMENTO M\n"
                                "    WHERE M.ID_CAIXA = C.ID AND M.TIPO_MOVIMENTO = 'SUPRIMENTO'),\n"
                                "  QTD_SANGRIAS = (SELECT COUNT(*) FROM CAIXA_MOVIMENTO M\n"
                                "    WHERE M.ID_CAIXA = C.ID AND M.TIPO_MOVIMENTO = 'SANGRIA'),\n"
                                "  QTD_SUPRIMENTOS = (SELECT COUNT(*) FROM CAIXA_MOVIMENTO M\n"
                                "    WHERE M.ID_CAIXA = C.ID AND M.TIPO_MOVIMENTO = 'SUPRIMENTO')\n"
                                "WHERE C.ID = :ID")
                          // A pending conference row is not money in the safe yet. The withdrawals and
                          // supplies mean what they mean at the counter: money a register's withdrawal
                          // brought into the safe, and money the safe gave a register, whichever side
                          // called it 'SANGRIA' or 'SUPRIMENTO' (the opening float is neither).
                          : QStringLiteral(
                                "UPDATE COFRE C SET\n"
                                "  TOTAL_ENTRADAS = (SELECT COALESCE(SUM(VL_CREDITO), 0) FROM COFRE_MOVIMENTO M\n"
                                "    WHERE M.ID_COFRE = C.CODIGO AND M.CONFERIDO = 'SIM'),\n"
                                "  TOTAL_SAIDAS = (SELECT COALESCE(SUM(VL_DEBITO), 0) FROM COFRE_MOVIMENTO M\n"
                                "    WHERE M.ID_COFRE = C.CODIGO AND M.CONFERIDO = 'SIM'),\n"
                                "  TOTAL_SANGRIAS = (SELECT COALESCE(SUM(VL_CREDITO), 0) FROM COFRE_MOVIMENTO M\n"
                                "    WHERE M.ID_COFRE = C.CODIGO AND M.CONFERIDO = 'SIM' AND M.DC = 'CREDITO'\n"
                                "      AND M.ID_CAIXA > 0 AND M.TIPO_MOVIMENTO IN ('SANGRIA', 'SUPRIMENTO')),\n"
                                "  TOTAL_SUPRIMENTOS = (SELECT COALESCE(SUM(VL_DEBITO), 0) FROM COFRE_MOVIMENTO M\n"
                                "    WHERE M.ID_COFRE = C.CODIGO AND M.CONFERIDO = 'SIM' AND M.DC = 'DEBITO'\n"
                                "      AND M.ID_CAIXA > 0 AND M.TIPO_MOVIMENTO IN ('SANGRIA', 'SUPRIMENTO')),\n"
                                "  QTD_SANGRIAS = (SELECT COUNT(*) FROM COFRE_MOVIMENTO M\n"
                                "    WHERE M.ID_COFRE = C.CODIGO AND M.CONFERIDO = 'SIM' AND M.DC = 'CREDITO'\n"
                                "      AND M.ID_CAIXA > 0 AND M.TIPO_MOVIMENTO IN ('SANGRIA', 'SUPRIMENTO')),\n"
                                "  QTD_SUPRIMENTOS = (SELECT COUNT(*) FROM COFRE_MOVIMENTO M\n"
                                "    WHERE M.ID_COFRE = C.CODIGO AND M.CONFERIDO = 'SIM' AND M.DC = 'DEBITO'\n"
                                "      AND M.ID_CAIXA > 0 AND M.TIPO_MOVIMENTO IN ('SANGRIA', 'SUPRIMENTO'))\n"
                                "WHERE C.CODIGO = :ID"));
    // Example for a safe: a 150.00 register withdrawal lands as a 'SUPRIMENTO' credit with
    // ID_CAIXA set, so it counts in TOTAL_SANGRIAS. A move with a bank account has ID_CAIXA 0 and
    // reaches only TOTAL_ENTRADAS or TOTAL_SAIDAS.
    q.param(QStringLiteral("ID")).setInteger(AId);
    q.execute();
}

// Each attempt is a whole executarUmaVez with its own transaction and locks, so a repeated pass
// reads holders and balances afresh.
void TPostagemMovimentacao::Executar(const TDadosMovimentacao& ADados)
{
    // A lock conflict's own text is kept when it is more specific than
    // DbError::TextoRegistroEmUso. When it is that generic text or empty, a fixed "try again"
    // message replaces it.
    try {
        retryOnConflict(FConexao, [&] {
            executarUmaVez(ADados);
            return true;
        });
    } catch (const DbError& e) {
        // Told naming the register, safe or account another terminal holds (TOrdemTravas).
        if (e.isLockConflict())
            throw PlatformError(e.userText() != DbError::TextoRegistroEmUso && !e.userText().isEmpty()
                                    ? e.userText()
                                    : QStringLiteral("Outro terminal está movimentando esta conta. Tente novamente."));
        // Database errors other than lock conflicts are rethrown unchanged.
        throw;
    }
}

// One pass: lock, check cash, post both rows, recompute both totals, run the hook, commit. A throw
// at any step leaves the guard without its commit.
void TPostagemMovimentacao::executarUmaVez(const TDadosMovimentacao& ADados)
{
    TransactionGuard guarda(FConexao);
    // Fixed order (kind, then id): two moves over the same two holders never wait on each other
    // crosswise.
    std::pair<int, int> a{static_cast<int>(ADados.TipoOrigem), ADados.IdOrigem};
    std::pair<int, int> b{static_cast<int>(ADados.Destino.TipoDestino), ADados.Destino.IdDestino};
    // Example: safe #3 (kind 2) against register #7 (kind 1) gives a=(2,3), b=(1,7); since b<a,
    // the register is locked first whichever side started the move. Identical pairs are locked
    // once.
    if (b < a)
        std::swap(a, b);
    travar(static_cast<TTipoOrigem>(a.first), a.second, ADados.IdEmpresa);
    if (b != a)
        travar(static_cast<TTipoOrigem>(b.first), b.second, ADados.IdEmpresa);

    // Cash taken out of a register or a safe never leaves it below zero; read under its lock.
    // Other kinds are no cash in either.
    const TTipoOrigem debitado = ADados.Sangria ? ADados.TipoOrigem : ADados.Destino.TipoDestino;
    // A withdrawal takes money out of the origin and a supply takes it out of the counterpart, so
    // that side's balance is the one checked.
    const int idDebitado = ADados.Sangria ? ADados.IdOrigem : ADados.Destino.IdDestino;
    // Only cash is checked, with the species trimmed and upper-cased, so " dinheiro" counts too; a
    // bank side is never checked.
    if (debitado != TTipoOrigem::toBanco && ADados.Especie.trimmed().toUpper() == u"DINHEIRO") {
        const bool caixa = debitado == TTipoOrigem::toCaixa;
        const Currency saldo = caixa ? TSaldoCaixa::Dinheiro(FConexao, nullptr, idDebitado, ADados.IdEmpresa)
                                     : TPostagemCofre(FConexao).SaldoDinheiro(idDebitado);
        const QString lugar = caixa ? QStringLiteral("caixa") : QStringLiteral("cofre");
        // Example: 100.00 in the safe and 150.00 asked gives -50.00 and a refusal; exactly 100.00
        // leaves zero and passes.
        if (saldo - ADados.Valor < Currency())
            throw PlatformError(TSaldoCaixa::TextoSaldoNegativo(QStringLiteral("Valor retirado"), saldo, ADados.Valor, lugar) +
                                QStringLiteral("\r\n\r\nNão é possível retirar do %1 mais dinheiro do que há nele.").arg(lugar));
    }

    // The two sides get opposite types: a withdrawal is 'SANGRIA' at the origin and 'SUPRIMENTO'
    // at the counterpart, and a supply is the reverse. AtualizarSaldo's type filters rely on this.
    const QString tipoOrigem = ADados.Sangria ? QStringLiteral("SANGRIA") : QStringLiteral("SUPRIMENTO");
    const QString tipoDestino = ADados.Sangria ? QStringLiteral("SUPRIMENTO") : QStringLiteral("SANGRIA");
    // Yields the register id for ACaixaDoOutroLado and 0 for a safe or bank, so a safe row names a
    // register only when one is the other side.
    auto caixa = [](TTipoOrigem ATipo, int AId) { return ATipo == TTipoOrigem::toCaixa ? AId : 0; };
    lancar(ADados.TipoOrigem, ADados.IdOrigem, ADados, ADados.Sangria, tipoOrigem, ADados.Historico,
           caixa(ADados.Destino.TipoDestino, ADados.Destino.IdDestino));
    // The counterpart's history names the origin, while the origin's row keeps the dialog's text.
    lancar(ADados.Destino.TipoDestino, ADados.Destino.IdDestino, ADados, !ADados.Sangria, tipoDestino,
           QStringLiteral("TRANSFERENCIA DE %1 #%2").arg(Palavra(ADados.TipoOrigem)).arg(ADados.IdOrigem),
           caixa(ADados.TipoOrigem, ADados.IdOrigem));
    AtualizarSaldo(ADados.TipoOrigem, ADados.IdOrigem);
    AtualizarSaldo(ADados.Destino.TipoDestino, ADados.Destino.IdDestino);
    // The hook runs inside the open transaction after every write, and a throw from it prevents
    // the commit.
    antesDeConfirmar();
    guarda.commit();
}
