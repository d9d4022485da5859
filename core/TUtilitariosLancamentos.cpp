// The money side of TUtilitarios: cash-register, safe and bank movements, a safe's running
// totals, the remainder of a partial settlement, and the cancellation, deletion and sum of a
// sale's receivables. Every value is a bound parameter; optional columns come from the fixed
// lists below.

#include "core/TUtilitarios.h"

#include <QDate>
#include <QStringList>

#include "core/TSessaoUsuario.h"
#include "core/caixa/TTravaCaixa.h"
#include "core/TUtilitariosInterno.h"
#include "core/TdmConexao.h"
#include "core/caixa/TOrdemTravas.h"
#include "platform/db/DbError.h"
#include "platform/db/TransactionGuard.h"
#include "platform/money/Checkpoint.h"
#include "platform/money/Clock.h"
#include "platform/money/Errors.h"
#include "platform/money/Format.h"

namespace {

// An INSERT of the columns listed, each with the parameter of its own name.
QString insercao(const QString& tabela, const QStringList& colunas)
{
    // Builds the parameter list in the same order as the columns, so each column gets a parameter
    // of its own name: table T with columns {A, B} gives "INSERT INTO T( A, B ) VALUES ( :A, :B
    // )".
    QStringList parametros;
    for (const QString& c : colunas)
        parametros << u':' + c;
    return QStringLiteral(" INSERT INTO  %1( %2 )\n VALUES ( %3 )")
        .arg(tabela, colunas.join(QStringLiteral(", ")), parametros.join(QStringLiteral(", ")));
}

// Ids that a sale, a card or a customer may lack: listed only when above 0.
struct ColunaOpcional
{
    // Column name as a Latin-1 literal; it is used both as the column in the INSERT and as its
    // parameter name.
    const char* coluna;
    // The id to store; 0 or a negative value means the row has none, and the column is then left
    // out of the statement.
    int valor;
};

// Binds as integers only the entries above 0, the same test colunasOpcionais uses to list them, so
// the listed columns and the bound parameters always match when both get the same list.
void ligarOpcionais(Query& q, const QList<ColunaOpcional>& opcionais)
{
    // Entries at 0 or below get no parameter; their columns were never put in the INSERT, so the
    // database default applies to them.
    for (const ColunaOpcional& o : opcionais) {
        if (o.valor > 0)
            q.param(QString::fromLatin1(o.coluna)).setInteger(o.valor);
    }
}

// Returns the names of the entries above 0 in list order, e.g. {{"ID_VENDA", 7}, {"ID_CLIENTE",
// 0}} gives {"ID_VENDA"}; callers append them to the fixed columns before building the INSERT.
QStringList colunasOpcionais(const QList<ColunaOpcional>& opcionais)
{
    QStringList colunas;
    for (const ColunaOpcional& o : opcionais) {
        if (o.valor > 0)
            colunas << QString::fromLatin1(o.coluna);
    }
    return colunas;
}

// Today from Clock as a TDateTime with only the date, used where a column takes the launch day.
TDateTime hoje() { return TDateTime::fromDate(Clock::today()); }

// What a cash and a bank movement share: direction, history, amounts, month and year of the day,
// the effective flag, operator and terminal.
void ligarMovimento(Query& q, const QDate& dia, const QString& dc, const QString& historico, Currency credito,
                    Currency debito, const QString& efetivado, int operador, const QString& terminal)
{
    // Binds by name the parameters the cash and bank INSERTs both list; each caller passes its own
    // quitado flag as EFETIVADO.
    q.param(QStringLiteral("DC")).setString(dc);
    q.param(QStringLiteral("HISTORICO")).setString(historico);
    q.param(QStringLiteral("VLR_CREDITO")).setCurrency(credito);
    q.param(QStringLiteral("VLR_DEBITO")).setCurrency(debito);
    // Month and year come from the same day the caller stores in DATA: a day in March gives MES 3
    // and ANO that day's year, so the row's period always agrees with its date.
    q.param(QStringLiteral("MES")).setInteger(dia.month());
    q.param(QStringLiteral("ANO")).setInteger(dia.year());
    q.param(QStringLiteral("EFETIVADO")).setString(efetivado);
    q.param(QStringLiteral("ID_USUARIO")).setInteger(operador);
    q.param(QStringLiteral("NOME_TERMINAL")).setString(terminal);
}

// Without an active session the name is an empty string rather than a failure.
QString nomeUsuarioDaSessao() { return SessaoUsuario ? SessaoUsuario->NomeUsuario() : QString(); }

} // namespace

// The sale id doubles as the document; aVencimento, aOrigemVenda and aPlanoConta are not read
// here.
void TUtilitarios::SQLInserirControleCaixa(int aIDVenda, int aIDNF, int aCliente, const QString& aTerminal,
                                           int aIDOperador, TDateTime /*aVencimento*/, Currency aValorDebito,
                                           Currency aValorCredito, const QString& /*aOrigemVenda*/,
                                           const QString& aEspecie, const QString& aQuitado, int /*aPlanoConta*/,
                                           const QString& aTipoMovimento, const QString& aDC,
                                           const QString& aHistorico, int aIDBandeira, int aIDCaixa,
                                           int aIDPagamento)
{
    // The register is read again under its lock in the transaction that writes: money lands only
    // in a register open now, whatever the window read before. The refusal keeps its own type.
    TransactionGuard guarda(dmConexao->DBConexao);
    // Runs before lancamento and before anything is written; if it throws, the guard is left
    // without commit and nothing of this movement remains.
    TTravaCaixa::ExigirAberto(dmConexao->DBConexao, nullptr, aIDCaixa, empresaAtiva().EMPRESA);
    // The whole INSERT is built and run inside lancamento under this method's name, while the
    // guard opened above still holds the transaction.
    lancamento(QStringLiteral("SQLInserirControleCaixa"), [&] {
        // Payment form, sale, card brand, invoice and customer are each listed and bound only when
        // above 0.
        const QList<ColunaOpcional> opcionais = {
            {"FORMA_PAGTO", aIDPagamento}, {"ID_VENDA", aIDVenda}, {"ID_BANDCARTAO", aIDBandeira},
            {"NOTAFISCAL", aIDNF},         {"ID_CLIENTE", aCliente},
        };
        // Seventeen fixed columns, always present in this order, before the optional ones.
        QStringList colunas = {
            QStringLiteral("EMPRESA"),     QStringLiteral("DATA"),        QStringLiteral("DOCUMENTO"),
            QStringLiteral("CONTACAIXA"),  QStringLiteral("PLN_CONTA"),   QStringLiteral("DC"),
            QStringLiteral("HISTORICO"),   QStringLiteral("VLR_CREDITO"), QStringLiteral("VLR_DEBITO"),
            QStringLiteral("MES"),         QStringLiteral("ANO"),         QStringLiteral("EFETIVADO"),
            QStringLiteral("ID_USUARIO"),  QStringLiteral("ESPECIE"),     QStringLiteral("NOME_TERMINAL"),
            QStringLiteral("TIPO_MOVIMENTO"), QStringLiteral("ID_CAIXA"),
        };
        // Appends the optional columns after the fixed ones; insercao then gives each a parameter
        // of the same name.
        colunas << colunasOpcionais(opcionais);
        auto q = novaConsulta(insercao(QStringLiteral("CAIXA_MOVIMENTO"), colunas));
        // One read of the day feeds DATA, MES and ANO, so they cannot disagree if the clock turns
        // midnight mid-call.
        const QDate dia = Clock::today();
        q->param(QStringLiteral("EMPRESA")).setInteger(empresaAtiva().EMPRESA);
        q->param(QStringLiteral("DATA")).setDate(TDateTime::fromDate(dia));
        // DOCUMENTO is the sale id as text, so a movement without a sale stores "0".
        q->param(QStringLiteral("DOCUMENTO")).setString(QString::number(aIDVenda));
        q->param(QStringLiteral("CONTACAIXA")).setInteger(aIDCaixa);
        // The plan account is always the text "0" here, whatever the caller holds.
        q->param(QStringLiteral("PLN_CONTA")).setString(QStringLiteral("0"));
        // aQuitado is stored as EFETIVADO.
        ligarMovimento(*q, dia, aDC, aHistorico, aValorCredito, aValorDebito, aQuitado, aIDOperador, aTerminal);
        q->param(QStringLiteral("ESPECIE")).setString(aEspecie);
        q->param(QStringLiteral("TIPO_MOVIMENTO")).setString(aTipoMovimento);
        // The register id goes both to CONTACAIXA and to ID_CAIXA.
        q->param(QStringLiteral("ID_CAIXA")).setInteger(aIDCaixa);
        // Binds the optional ids as integers; the NOTAFISCAL binding that follows replaces the
        // integer with its text.
        ligarOpcionais(*q, opcionais);
        // NOTAFISCAL is a text column: the number goes in as its decimal text.
        if (aIDNF > 0)
            q->param(QStringLiteral("NOTAFISCAL")).setString(QString::number(aIDNF));
        // Executes inside the transaction; only the commit below makes the row visible.
        q->execute();
    });
    // Reached only when the lock check and the INSERT both finished without throwing.
    guarda.commit();
}

// aVencimento is not read: both due date and entry date are today; aPlanoConta is stored as its
// decimal text.
void TUtilitarios::SQLInserirValorBanco(TDateTime /*aVencimento*/, Currency aValorDebito, Currency aValorCredito,
                                        const QString& aQuitado, int aPlanoConta, const QString& aDC,
                                        const QString& aHistorico, const QString& aDocumento,
                                        const QString& aTerminal, int aIDConta, int aIDOperador, int aIDVenda)
{
    // Everything below, including the ownership check, runs inside lancamento under this method's
    // name.
    lancamento(QStringLiteral("SQLInserirValorBanco"), [&] {
        const int empresa = empresaAtiva().EMPRESA;
        // The movement and the balance it moves are written together or not at all; inside the
        // caller's transaction the guard only joins it.
        TransactionGuard guarda(dmConexao->DBConexao);
        // Checked inside the transaction, before the INSERT, so a foreign or non-positive account
        // throws with nothing written.
        if (!ContaCorrenteDaEmpresa(aIDConta, empresa))
            throw PlatformError(QStringLiteral("A conta corrente %1 não pertence à empresa %2: nada foi lançado.")
                                    .arg(aIDConta)
                                    .arg(empresa));
        // Eighteen columns, all always bound; ID_VENDA is set explicitly to null when there is no
        // sale instead of being left out.
        auto q = novaConsulta(insercao(
            QStringLiteral("CONTA_CORRENTE_MOVIMENTO"),
            {QStringLiteral("EMPRESA"), QStringLiteral("DATA"), QStringLiteral("DATA_VENCIMENTO"),
             QStringLiteral("DATA_CRIACAO"), QStringLiteral("DATA_ATUALIZACAO"), QStringLiteral("DOCUMENTO"),
             QStringLiteral("CTA_CORRENTE"), QStringLiteral("PLN_CONTA"), QStringLiteral("DC"),
             QStringLiteral("HISTORICO"), QStringLiteral("VLR_CREDITO"), QStringLiteral("VLR_DEBITO"),
             QStringLiteral("MES"), QStringLiteral("ANO"), QStringLiteral("EFETIVADO"), QStringLiteral("ID_USUARIO"),
             QStringLiteral("NOME_TERMINAL"), QStringLiteral("ID_VENDA")}));
        // The same day fills the two dates, the two timestamps and MES/ANO.
        const QDate dia = Clock::today();
        q->param(QStringLiteral("EMPRESA")).setInteger(empresa);
        for (const char* coluna : {"DATA", "DATA_VENCIMENTO"})
            q->param(QString::fromLatin1(coluna)).setDate(TDateTime::fromDate(dia));
        // Creation and update stamps take today's date as a date-time, that is, at the day's start
        // rather than the current time.
        for (const char* coluna : {"DATA_CRIACAO", "DATA_ATUALIZACAO"})
            q->param(QString::fromLatin1(coluna)).setDateTime(TDateTime::fromDate(dia));
        q->param(QStringLiteral("DOCUMENTO")).setString(aDocumento);
        q->param(QStringLiteral("CTA_CORRENTE")).setInteger(aIDConta);
        q->param(QStringLiteral("PLN_CONTA")).setString(QString::number(aPlanoConta));
        ligarMovimento(*q, dia, aDC, aHistorico, aValorCredito, aValorDebito, aQuitado, aIDOperador, aTerminal);
        // Sale ids of 0 or below are stored as null.
        if (aIDVenda > 0)
            q->param(QStringLiteral("ID_VENDA")).setInteger(aIDVenda);
        else
            q->param(QStringLiteral("ID_VENDA")).setNull();
        q->execute();
        // Named point reached once the movement row is written and before any balance change.
        Checkpoint::reach(QStringLiteral("banco.movimento"));

        // An effective movement changes the balance the shop sees, relative to the stored value;
        // a pending one waits for its settlement.
        if (aQuitado == u"SIM") {
            // Reuses the same query object with new SQL and binds its four parameters afresh;
            // COALESCE makes a null balance start from 0, so credit 100 and debit 30 on a null
            // SALDO leave 70.
            q->setSql(QStringLiteral("UPDATE CONTA_CORRENTE SET\n"
                                     "  SALDO = COALESCE(SALDO, 0) + :CREDITO - :DEBITO,\n"
                                     "  DATA_ATUALIZACAO = CURRENT_TIMESTAMP\n"
                                     "WHERE CODIGO = :CODIGO AND EMPRESA = :EMPRESA"));
            // The company in the WHERE repeats the ownership already checked, so the update
            // touches at most the account just verified.
            q->param(QStringLiteral("EMPRESA")).setInteger(empresa);
            q->param(QStringLiteral("CREDITO")).setCurrency(aValorCredito);
            q->param(QStringLiteral("DEBITO")).setCurrency(aValorDebito);
            q->param(QStringLiteral("CODIGO")).setInteger(aIDConta);
            // The balance update runs inside TOrdemTravas::Nomeando with the name TOrdemTravas
            // gives this account, not directly on the query.
            TOrdemTravas::Nomeando(TOrdemTravas::NomeConta(aIDConta), [&] { q->execute(); });
            // Named point reached only on the effective path, after the balance changed and before
            // the commit.
            Checkpoint::reach(QStringLiteral("banco.saldo"));
        }
        // Commits the movement and, when effective, the balance together; a throw from either step
        // leaves the guard without commit.
        guarda.commit();
    });
}

// Answers whether the account code exists for that company; true as soon as one row is found.
bool TUtilitarios::ContaCorrenteDaEmpresa(int aIDConta, int aEmpresa)
{
    // Non-positive codes are refused without touching the database.
    if (aIDConta <= 0)
        return false;
    auto q = novaConsulta(QStringLiteral("SELECT 1 FROM CONTA_CORRENTE WHERE CODIGO = :CODIGO AND EMPRESA = :EMPRESA"));
    q->param(QStringLiteral("CODIGO")).setInteger(aIDConta);
    q->param(QStringLiteral("EMPRESA")).setInteger(aEmpresa);
    q->open();
    // Not at end means at least one matching row.
    return !q->eof();
}

// Unlike the bank movement, the due date is stored as passed, aDocumento fills ESPECIE and
// aPlanoConta is read as the register id.
void TUtilitarios::SQLInserirValorCofre(TDateTime aVencimento, Currency aValorDebito, Currency aValorCredito,
                                        const QString& aQuitado, const QString& aPlanoConta, const QString& aDC,
                                        const QString& aHistorico, const QString& aDocumento,
                                        const QString& aTerminal, int aIDConta, int aIDOperador)
{
    // The INSERT lists all fourteen columns and binds each of them below.
    lancamento(QStringLiteral("SQLInserirValorCofre"), [&] {
        auto q = novaConsulta(QStringLiteral(
            "INSERT INTO COFRE_MOVIMENTO (ID_EMPRESA, DATA_LANCAMENTO, DATA_VENCIMENTO, ESPECIE, ID_COFRE,\n"
            "  ID_CAIXA, DC, HISTORICO, VL_CREDITO, VL_DEBITO, CONFERIDO, ID_USUARIO, NOME_TERMINAL,\n"
            "  HORA_MOVIMENTO)\n"
            "VALUES (:ID_EMPRESA, :DATA_LANCAMENTO, :DATA_VENCIMENTO, :ESPECIE, :ID_COFRE,\n"
            "  :ID_CAIXA, :DC, :HISTORICO, :VL_CREDITO, :VL_DEBITO, :CONFERIDO, :ID_USUARIO, :NOME_TERMINAL,\n"
            "  :HORA_MOVIMENTO)"));
        q->param(QStringLiteral("ID_EMPRESA")).setInteger(empresaAtiva().EMPRESA);
        q->param(QStringLiteral("DATA_LANCAMENTO")).setDate(hoje());
        q->param(QStringLiteral("DATA_VENCIMENTO")).setDate(aVencimento);
        q->param(QStringLiteral("ESPECIE")).setString(aDocumento);
        q->param(QStringLiteral("ID_COFRE")).setInteger(aIDConta);
        // ID_CAIXA comes from the trimmed plan-account text read as decimal: " 12 " gives 12,
        // while "" or "12a" fails the parse and stores null.
        bool ehInteiro = false;
        const int caixa = aPlanoConta.trimmed().toInt(&ehInteiro, 10);
        if (ehInteiro)
            q->param(QStringLiteral("ID_CAIXA")).setInteger(caixa);
        else
            q->param(QStringLiteral("ID_CAIXA")).setNull();
        q->param(QStringLiteral("DC")).setString(aDC);
        q->param(QStringLiteral("HISTORICO")).setString(aHistorico);
        q->param(QStringLiteral("VL_CREDITO")).setCurrency(aValorCredito);
        q->param(QStringLiteral("VL_DEBITO")).setCurrency(aValorDebito);
        // The quitado flag goes to CONFERIDO.
        q->param(QStringLiteral("CONFERIDO")).setString(aQuitado);
        q->param(QStringLiteral("ID_USUARIO")).setInteger(aIDOperador);
        q->param(QStringLiteral("NOME_TERMINAL")).setString(aTerminal);
        // The movement time is kept as text in the hh:nn:ss pattern of FormatDateTime, separate
        // from the date columns.
        q->param(QStringLiteral("HORA_MOVIMENTO")).setString(FormatDateTime(u"hh:nn:ss", Clock::now()));
        q->execute();
    });
}

// Builds one UPDATE of the safe's running totals from the amounts, the kind of money and the
// movement type, so every affected total changes in a single statement.
void TUtilitarios::AtualizarSaldoCofre(int aIDCofre, Currency aValorDebito, Currency aValorCredito,
                                       const QString& aEspecie, const QString& aTipoMovimento)
{
    // Prefix placed before every error message this method rethrows.
    const QString prefixo = QStringLiteral("Erro ao atualizar saldo do cofre: ");
    try {
        // A positive debit wins: if both amounts are positive, only the debit is applied and the
        // credit is ignored.
        const bool debito = aValorDebito > Currency(0);
        // Credit counts only when there is no positive debit.
        const bool credito = !debito && aValorCredito > Currency(0);
        // With neither positive, valor is the credit as passed and the sign is "+", so only the
        // kind column and the type counters change by it.
        const Currency valor = debito ? aValorDebito : aValorCredito;
        const QString sinal = debito ? QStringLiteral("-") : QStringLiteral("+");
        // Each fragment ends in a comma because DATA_ALTERACAO always follows in the final SQL,
        // e.g. linha("SALDO_FINAL", "-", ":VALOR") gives "  SALDO_FINAL = COALESCE(SALDO_FINAL, 0)
        // - :VALOR,".
        auto linha = [](const QString& coluna, const QString& operacao, const QString& parametro) {
            return QStringLiteral("  %1 = COALESCE(%1, 0) %2 %3,\n").arg(coluna, operacao, parametro);
        };

        QString sql;
        // The final balance moves only when a debit or a credit above 0 was found.
        if (debito || credito)
            sql += linha(QStringLiteral("SALDO_FINAL"), sinal, QStringLiteral(":VALOR"));
        // Case is ignored: "dinheiro" and "DINHEIRO" both reach VALOR_DINHEIRO; any unknown kind
        // lands in VALOR_OUTROS.
        const QString especie = aEspecie.toUpper();
        const QString colunaEspecie = especie == u"DINHEIRO" ? QStringLiteral("VALOR_DINHEIRO")
            : especie == u"CHEQUE"                           ? QStringLiteral("VALOR_CHEQUES")
            : especie == u"VALE"                             ? QStringLiteral("VALOR_VALES")
                                                             : QStringLiteral("VALOR_OUTROS");
        // The kind column takes the same sign as the balance, so a debit lowers both.
        sql += linha(colunaEspecie, sinal, QStringLiteral(":VALOR"));
        // Entry and exit totals only ever grow: a debit of 50 adds 50 to TOTAL_SAIDAS while
        // subtracting 50 from SALDO_FINAL.
        if (debito)
            sql += linha(QStringLiteral("TOTAL_SAIDAS"), QStringLiteral("+"), QStringLiteral(":VALOR"));
        else if (credito)
            sql += linha(QStringLiteral("TOTAL_ENTRADAS"), QStringLiteral("+"), QStringLiteral(":VALOR"));
        // Worked case: debit 50, kind "cheque", type "sangria" gives SALDO_FINAL and VALOR_CHEQUES
        // minus 50, TOTAL_SAIDAS and TOTAL_SANGRIAS plus 50, QTD_SANGRIAS plus 1.
        const QString tipo = aTipoMovimento.toUpper();
        if (tipo == u"SANGRIA") {
            sql += linha(QStringLiteral("TOTAL_SANGRIAS"), QStringLiteral("+"), QStringLiteral(":VALOR"));
            sql += linha(QStringLiteral("QTD_SANGRIAS"), QStringLiteral("+"), QStringLiteral("1"));
        } else if (tipo == u"SUPRIMENTO") {
            sql += linha(QStringLiteral("TOTAL_SUPRIMENTOS"), QStringLiteral("+"), QStringLiteral(":VALOR"));
            sql += linha(QStringLiteral("QTD_SUPRIMENTOS"), QStringLiteral("+"), QStringLiteral("1"));
        } else if (tipo == u"DEPOSITO") {
            sql += linha(QStringLiteral("QTD_DEPOSITOS"), QStringLiteral("+"), QStringLiteral("1"));
        } else if (tipo == u"RETIRADA") {
            sql += linha(QStringLiteral("QTD_RETIRADAS"), QStringLiteral("+"), QStringLiteral("1"));
        }
        // The built fragments go before the fixed audit columns, which supply the one column with
        // no trailing comma.
        auto q = novaConsulta(QStringLiteral("UPDATE COFRE SET \n%1"
                                             "  DATA_ALTERACAO = CURRENT_DATE,\n"
                                             "  USUARIO_ALTERACAO = :USUARIO_ALTERACAO\n"
                                             "WHERE CODIGO = :ID_COFRE\n"
                                             "  AND ID_EMPRESA = :ID_EMPRESA")
                                  .arg(sql));
        q->param(QStringLiteral("VALOR")).setCurrency(valor);
        q->param(QStringLiteral("USUARIO_ALTERACAO")).setString(nomeUsuarioDaSessao());
        q->param(QStringLiteral("ID_COFRE")).setInteger(aIDCofre);
        q->param(QStringLiteral("ID_EMPRESA")).setInteger(empresaAtiva().EMPRESA);
        q->execute();
        // No row means no safe with that code in the active company; this is turned into an error
        // instead of passing silently.
        if (q->rowsAffected() == 0)
            throw PlatformError(QStringLiteral("Falha ao atualizar saldo do cofre!"));
    } catch (const DbError& e) {
        TratarErroSQL(QStringLiteral("AtualizarSaldoCofre"), e);
        throw DbError(prefixo + e.mensagem(), e);
    } catch (const std::exception& e) {
        TratarErroSQL(QStringLiteral("AtualizarSaldoCofre"), e);
        const auto* erro = dynamic_cast<const PlatformError*>(&e);
        throw DbError(prefixo + (erro ? erro->mensagem() : QString::fromUtf8(e.what())));
    }
}

// Removes every safe movement a register produced, in the company passed rather than the active
// one; non-positive register ids do nothing.
void TUtilitarios::SQLExcluirCaixaCofre(int aCaixa, int aEmpresa)
{
    if (aCaixa <= 0)
        return;
    lancamento(QStringLiteral("SQLExcluirCaixaCofre"), [&] {
        auto q = novaConsulta(QStringLiteral("DELETE FROM COFRE_MOVIMENTO\nWHERE\nID_EMPRESA=:ID_EMPRESA\nAND\n"
                                             "ID_CAIXA=:ID_CAIXA"));
        q->param(QStringLiteral("ID_EMPRESA")).setInteger(aEmpresa);
        q->param(QStringLiteral("ID_CAIXA")).setInteger(aCaixa);
        q->execute();
    });
}

// Sets the check status on all safe movements of the register, across companies; only an id of
// exactly 0 skips the update.
void TUtilitarios::SQLUpdateCofreConferido(int aIDCaixa, const QString& aStatus)
{
    if (aIDCaixa == 0)
        return;
    lancamento(QStringLiteral("SQLUpdateCofreConferido"), [&] {
        auto q = novaConsulta(QStringLiteral("UPDATE COFRE_MOVIMENTO SET\n CONFERIDO=:CONFERIDO\nWHERE\n"
                                             "ID_CAIXA=:ID_CAIXA"));
        q->param(QStringLiteral("CONFERIDO")).setString(aStatus);
        q->param(QStringLiteral("ID_CAIXA")).setInteger(aIDCaixa);
        q->execute();
    });
}

namespace {

// The charges the settled title nOrigem leaves to its new remainder, written on the remainder
// once (the income statement reads them there): what its payment left unpaid of its own charges
// and of those it carried itself, the charges paid first, never more than the remainder's value;
// the interest among them as far as they reach.
void levarEncargosAoRestoDoTitulo(const QString& tabela, int empresa, int origem)
{
    // Reads the origin title's charges D (its own plus those it carried), its interest J the same
    // way, and its payment P floored at 0.
    const QString origemLida = QStringLiteral(
        "(SELECT COALESCE(T.DESPESAS_TOTAL, 0) + COALESCE(T.ENCARGOS_LEVADOS, 0) AS D,\n"
        "        COALESCE(T.DESPESAS_JUROSVALOR, 0) + COALESCE(T.JUROS_LEVADOS, 0) AS J,\n"
        "        MAXVALUE(COALESCE(T.VALOR_PAGO, 0), 0) AS P\n"
        "   FROM %1 T WHERE T.CODIGO = :ORIGEM AND T.EMPRESA = :EMPRESA) O").arg(tabela);
    // Charges left unpaid after the payment covers them first, capped by the remainder's own value
    // and never below 0: D 30, P 20, remainder 100 gives 10.
    const QString levados = QStringLiteral("MAXVALUE(0, MINVALUE(O.D - MINVALUE(O.D, O.P), COALESCE(X.VALOR, 0)))");
    // Updates every remainder row of that origin in the company; the caller runs it right after
    // inserting one.
    auto q = novaConsulta(
        QStringLiteral("UPDATE %1 X SET\n"
                       "  X.ENCARGOS_LEVADOS = (SELECT %2 FROM %3),\n"
                       "  X.JUROS_LEVADOS = (SELECT MINVALUE(O.J - MINVALUE(O.J, MINVALUE(O.D, O.P)), %2) FROM %3)\n"
                       "WHERE X.EMPRESA = :EMPRESA AND X.ID_TITULO_ORIGEM = :ORIGEM AND X.COMPLEMENTAR = 'SIM'")
            .arg(tabela, levados, origemLida));
    q->param(QStringLiteral("EMPRESA")).setInteger(empresa);
    q->param(QStringLiteral("ORIGEM")).setInteger(origem);
    q->execute();
}

// Called before lancamento, so a remainder without origin fails with InvalidOperationError and no
// statement is built.
void exigirTituloOrigem(int titulo)
{
    if (titulo <= 0)
        throw InvalidOperationError(QStringLiteral("Parcela complementar sem o título de origem."));
}

} // namespace

// Any action other than "D" inserts a remainder; "D" deletes the remainders of the origin title.
// Both bind company and origin after the branch.
void TUtilitarios::pContasReceberBaixaParcial(int ncliente, int nVendedor, TDateTime nData, TDateTime nVencimento,
                                              const QString& nNotafiscal, const QString& nDocumento,
                                              Currency nNovoValor, const QString& nPlanoConta, int nforma_pagto,
                                              const QString& wAcao, int nTituloOrigem, int nIdVenda, int nIdPlanoConta)
{
    exigirTituloOrigem(nTituloOrigem);
    lancamento(QStringLiteral("pContasReceberBaixaParcial"), [&] {
        const int empresa = empresaAtiva().EMPRESA;
        std::unique_ptr<Query> q;
        // The comparison is exact: "d" takes the insert path.
        if (wAcao == u"D") {
            // By the link alone: another title's remainder may share document, date and party.
            q = novaConsulta(QStringLiteral(" delete from fin_ctareceber \n where empresa = :empresa\n"
                                            " and id_titulo_origem = :id_titulo_origem\n and complementar = 'SIM'"));
        } else {
            // Customer, seller, sale and plan-account id are listed only when above 0, and sit
            // right after the company column.
            const QList<ColunaOpcional> opcionais = {{"cliente", ncliente}, {"vendedor", nVendedor},
                                                     {"idvenda", nIdVenda}, {"id_plano_conta", nIdPlanoConta}};
            QStringList colunas = {QStringLiteral("empresa")};
            colunas << colunasOpcionais(opcionais)
                    << QStringList{QStringLiteral("data"),         QStringLiteral("vencimento"),
                                   QStringLiteral("notafiscal"),   QStringLiteral("documento"),
                                   QStringLiteral("valor"),        QStringLiteral("PLANO_CONTAS"),
                                   QStringLiteral("forma_pagto"),  QStringLiteral("historico"),
                                   QStringLiteral("complementar"), QStringLiteral("id_titulo_origem")};
            q = novaConsulta(insercao(QStringLiteral("fin_ctareceber"), colunas));
            ligarOpcionais(*q, opcionais);
            q->param(QStringLiteral("data")).setDate(nData);
            q->param(QStringLiteral("vencimento")).setDate(nVencimento);
            q->param(QStringLiteral("notafiscal")).setString(nNotafiscal);
            // The remainder's document is the original with a suffix, so "123" is stored as
            // "123-(P)".
            q->param(QStringLiteral("documento")).setString(nDocumento + QStringLiteral("-(P)"));
            q->param(QStringLiteral("valor")).setCurrency(nNovoValor);
            q->param(QStringLiteral("PLANO_CONTAS")).setString(nPlanoConta);
            q->param(QStringLiteral("forma_pagto")).setInteger(nforma_pagto);
            // The history marks the row as a complementary instalment followed by the original
            // document.
            q->param(QStringLiteral("historico")).setString(QStringLiteral("(PARCELA COMPLEMENTAR) ") + nDocumento);
            q->param(QStringLiteral("complementar")).setString(QStringLiteral("SIM"));
        }
        // Bound on both paths: the delete and the insert both name empresa and id_titulo_origem.
        q->param(QStringLiteral("empresa")).setInteger(empresa);
        q->param(QStringLiteral("id_titulo_origem")).setInteger(nTituloOrigem);
        q->execute();
        // Only after an insert; a delete leaves nothing to receive the carried charges.
        if (wAcao != u"D")
            levarEncargosAoRestoDoTitulo(QStringLiteral("FIN_CTARECEBER"), empresa, nTituloOrigem);
    });
}

// Same flow as the receivables remainder, but the document is kept as passed and the history comes
// from the caller.
void TUtilitarios::pContasPagarBaixaParcial(int nfornecedor, TDateTime nData, TDateTime nVencimento,
                                            const QString& nNotafiscal, const QString& nDocumento,
                                            Currency nNovoValor, const QString& nPlanoConta, int nforma_pagto,
                                            const QString& shitorico, const QString& wAcao, int nTituloOrigem,
                                            int nIdPlanoConta, int nIdCompra, const QString& nOrigem,
                                            bool nMantida)
{
    exigirTituloOrigem(nTituloOrigem);
    lancamento(QStringLiteral("pContasPagarBaixaParcial"), [&] {
        std::unique_ptr<Query> q;
        if (wAcao == u"D") {
            // By the link alone: two invoices of one supplier and day both have an instalment
            // "001", and only this title's remainder goes.
            q = novaConsulta(QStringLiteral(" delete from fin_ctapagar \n where empresa = :empresa\n"
                                            " and id_titulo_origem = :id_titulo_origem\n and complementar = 'SIM'"));
        } else {
            // Only plan-account and purchase ids are optional here; the supplier is always listed
            // and bound, even when 0.
            const QList<ColunaOpcional> opcionais = {{"id_plano_conta", nIdPlanoConta}, {"idcompra", nIdCompra}};
            QStringList colunas = {QStringLiteral("empresa"),    QStringLiteral("fornecedor"),
                                   QStringLiteral("data"),       QStringLiteral("vencimento"),
                                   QStringLiteral("notafiscal"), QStringLiteral("documento"),
                                   QStringLiteral("valor"),      QStringLiteral("PLANO_CONTAS"),
                                   QStringLiteral("forma_pagto"), QStringLiteral("historico"),
                                   QStringLiteral("complementar"), QStringLiteral("id_titulo_origem")};
            colunas << colunasOpcionais(opcionais);
            // The origin column is listed and bound only when non-blank, and stored trimmed.
            if (!nOrigem.trimmed().isEmpty())
                colunas << QStringLiteral("origem");
            // Listed only when true, and then always stored as "SIM"; otherwise the column gets
            // its database default.
            if (nMantida)
                colunas << QStringLiteral("mantida_fornecedor");
            q = novaConsulta(insercao(QStringLiteral("fin_ctapagar"), colunas));
            ligarOpcionais(*q, opcionais);
            if (!nOrigem.trimmed().isEmpty())
                q->param(QStringLiteral("origem")).setString(nOrigem.trimmed());
            if (nMantida)
                q->param(QStringLiteral("mantida_fornecedor")).setString(QStringLiteral("SIM"));
            q->param(QStringLiteral("fornecedor")).setInteger(nfornecedor);
            q->param(QStringLiteral("data")).setDate(nData);
            q->param(QStringLiteral("vencimento")).setDate(nVencimento);
            q->param(QStringLiteral("notafiscal")).setString(nNotafiscal);
            q->param(QStringLiteral("documento")).setString(nDocumento);
            q->param(QStringLiteral("valor")).setCurrency(nNovoValor);
            q->param(QStringLiteral("PLANO_CONTAS")).setString(nPlanoConta);
            q->param(QStringLiteral("forma_pagto")).setInteger(nforma_pagto);
            q->param(QStringLiteral("historico")).setString(shitorico);
            q->param(QStringLiteral("complementar")).setString(QStringLiteral("SIM"));
        }
        // Reads the active company again here and for the charge transfer below, rather than once
        // as the receivables version does.
        q->param(QStringLiteral("empresa")).setInteger(empresaAtiva().EMPRESA);
        q->param(QStringLiteral("id_titulo_origem")).setInteger(nTituloOrigem);
        q->execute();
        if (wAcao != u"D")
            levarEncargosAoRestoDoTitulo(QStringLiteral("FIN_CTAPAGAR"), empresaAtiva().EMPRESA, nTituloOrigem);
    });
}

// Marks the open receivables of a sale as cancelled instead of deleting them, and appends a note
// saying which sale and when.
void TUtilitarios::CencelaParcela(int AIdVenda)
{
    // The operation is logged under the name "CancelarParcelas".
    lancamento(QStringLiteral("CancelarParcelas"), [&] {
        // Open receivables only: a settled one keeps its payment, which already reached the cash
        // register or the bank (reversing it is the receivables window's act).
        auto q = novaConsulta(QStringLiteral("SELECT COUNT(*) AS TOTAL\n"
                                             "FROM FIN_CTARECEBER\n"
                                             "WHERE IDVENDA = :IDVENDA\n"
                                             "AND (MOTIVO_BAIXA IS NULL OR MOTIVO_BAIXA <> 999)\n"
                                             "AND COALESCE(QUITADO, 'NAO') <> 'SIM'"));
        q->param(QStringLiteral("IDVENDA")).setInteger(AIdVenda);
        q->open();
        // The count uses the same filter as the UPDATE; with no open rows the lambda returns
        // before writing, so a second call on the same sale changes nothing.
        if (q->field(QStringLiteral("TOTAL")).asInteger() == 0)
            return;
        q->close();
        // The count query object is closed and reused with new SQL for the update.
        q->setSql(QStringLiteral("UPDATE FIN_CTARECEBER SET\n"
                                 "QUITADO = :QUITADO,\n"
                                 "DATA_PAGTO = :DATA_CANCELAMENTO,\n"
                                 "VALOR_PAGO = 0,\n"
                                 "VALOR_SALDO = 0,\n"
                                 "MOTIVO_BAIXA = 999,\n"
                                 "OBSERVACAO = COALESCE(OBSERVACAO, '') || ' - CANCELADO VENDA ID:' || "
                                 ":IDVENDA_TEXTO || ' EM ' || :DATA_HORA_CANCELAMENTO\n"
                                 "WHERE IDVENDA = :IDVENDA\n"
                                 "AND (MOTIVO_BAIXA IS NULL OR MOTIVO_BAIXA <> 999)\n"
                                 "AND COALESCE(QUITADO, 'NAO') <> 'SIM'"));
        q->param(QStringLiteral("QUITADO")).setString(QStringLiteral("CENCELADO"));
        // The payment date becomes today, while the note text carries the full date and time.
        q->param(QStringLiteral("DATA_CANCELAMENTO")).setDate(hoje());
        // The sale id is bound twice: as text for the note and as an integer for the WHERE.
        q->param(QStringLiteral("IDVENDA_TEXTO")).setString(QString::number(AIdVenda));
        q->param(QStringLiteral("DATA_HORA_CANCELAMENTO")).setString(FormatDateTime(u"dd/mm/yyyy hh:nn:ss", Clock::now()));
        q->param(QStringLiteral("IDVENDA")).setInteger(AIdVenda);
        q->execute();
    });
}

namespace {

// Deletes a sale's rows of a table in the active company; condicao is appended verbatim after the
// sale filter, so it must start with its own AND.
void excluirDaVenda(const QString& operacao, const QString& tabela, int aIDVenda, const QString& condicao = {})
{
    // Non-positive sale ids do nothing, without calling lancamento.
    if (aIDVenda <= 0)
        return;
    lancamento(operacao, [&] {
        auto q = novaConsulta(
            QStringLiteral("DELETE FROM %1\nWHERE\nEMPRESA=:EMPRESA\nAND\nIDVENDA=:IDVENDA%2").arg(tabela, condicao));
        q->param(QStringLiteral("EMPRESA")).setInteger(empresaAtiva().EMPRESA);
        q->param(QStringLiteral("IDVENDA")).setInteger(aIDVenda);
        q->execute();
    });
}

} // namespace

// A receivable counts as received only when settled as "SIM" and with a payment date; a null
// status reads as "NAO".
QString TUtilitarios::CondicaoReceberRecebido()
{
    return QStringLiteral("(COALESCE(QUITADO, 'NAO') = 'SIM' AND DATA_PAGTO IS NOT NULL)");
}

// Counted means any status other than "NAO" and "SIM" (such as a cancellation), a received one, or
// an open one listed in VIEW_CTARECEBER_VIGENTES; a "SIM" without payment date meets none of
// these.
QString TUtilitarios::CondicaoReceberContado()
{
    return QStringLiteral("((COALESCE(QUITADO, 'NAO') NOT IN ('NAO', 'SIM') OR %1) "
                          "OR (COALESCE(QUITADO, 'NAO') = 'NAO' AND CODIGO IN (SELECT W.CODIGO FROM "
                          "VIEW_CTARECEBER_VIGENTES W)))")
        .arg(CondicaoReceberRecebido());
}

// A card entry is settled when its status is "SIM"; a null status reads as "NAO".
QString TUtilitarios::CondicaoCartaoBaixado()
{
    return QStringLiteral("(COALESCE(QUITADO, 'NAO') = 'SIM')");
}

// Deletes the sale's receivables except received ones; open, null-status and "SIM" rows without
// payment date are all removed.
void TUtilitarios::SQLExcluirCtaReceber(int aIDVenda)
{
    excluirDaVenda(QStringLiteral("SQLExcluirCtaReceber"), QStringLiteral("FIN_CTARECEBER"), aIDVenda,
                   QStringLiteral("\nAND NOT ") + CondicaoReceberRecebido());
}

// Deletes the sale's card entries except those settled as "SIM".
void TUtilitarios::SQLExcluirCtaCartao(int aIDVenda)
{
    excluirDaVenda(QStringLiteral("SQLExcluirCtaCartao"), QStringLiteral("FIN_CARTAO"), aIDVenda,
                   QStringLiteral("\nAND NOT ") + CondicaoCartaoBaixado());
}

// Sums one kind of the sale's receivables; non-positive sale ids return an empty Currency without
// querying.
Currency TUtilitarios::SQLGetValorParcelas(int aIDVenda, const QString& aTipo)
{
    if (aIDVenda <= 0)
        return {};
    // protegido runs the query under this method's name, with Currency() as the value handed to it
    // alongside the query.
    return protegido(QStringLiteral("SQLGetValorParcelas"), Currency(), [&] {
        // The sale's own instalments: a remainder of a partial receipt belongs to the sale but
        // repeats part of an instalment.
        auto q = novaConsulta(QStringLiteral("SELECT SUM(VALOR) AS VALOR FROM FIN_CTARECEBER\nWHERE\n"
                                             "EMPRESA=:EMPRESA\nAND\nIDVENDA=:IDVENDA\nAND\nESPECIE=:ESPECIE\n"
                                             "AND COALESCE(COMPLEMENTAR, 'NAO') <> 'SIM'"));
        q->param(QStringLiteral("EMPRESA")).setInteger(empresaAtiva().EMPRESA);
        q->param(QStringLiteral("IDVENDA")).setInteger(aIDVenda);
        q->param(QStringLiteral("ESPECIE")).setString(aTipo);
        q->open();
        // SUM yields a single row even when no instalment matches.
        return q->field(QStringLiteral("VALOR")).asCurrency();
    });
}
