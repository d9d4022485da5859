/*
 * Writes the safe's postings to the database, each pass as one transaction held by a
 * TransactionGuard and committed only after every write and the test hook. Closing, conferring,
 * going back and confirming wrap a private one-pass method in retryOnConflict, so a pass that met
 * another terminal's commit runs again from the start. Opening runs once and turns a unique-key
 * refusal into a TErroCofre. Passes that touch a register lock its row first, and those that also
 * lock the safe lock it second. A conference's rows move from CONFERIDO 'NAO' to 'SIM' only in the
 * confirmation.
 */
#include "finance/cofre/TPostagemCofre.h"

#include "core/caixa/TSaldoCaixa.h"
#include "core/caixa/TTravaCofre.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/RetryOnConflict.h"
#include "platform/db/TransactionGuard.h"
#include "platform/money/Clock.h"
#include "platform/money/Format.h"
#include "platform/money/TDateTime.h"

namespace {

const QString kDinheiro = QStringLiteral("DINHEIRO");
const QString kCofreFechado = QStringLiteral("Cofre está fechado: Abra o Cofre");

// Days are stored as the date only and times as the full moment, both read from Clock.
TDateTime hoje() { return TDateTime::fromDate(Clock::today()); }
TDateTime agora() { return TDateTime::fromDateTime(Clock::now()); }

} // namespace

TPostagemCofre::TPostagemCofre(Connection& AConexao) : FConexao(AConexao) {}

void TPostagemCofre::antesDeConfirmar() const
{
    // Runs only when a hook was set. An exception from it escapes before guarda.commit() is
    // reached.
    if (FAntesDeConfirmar)
        FAntesDeConfirmar();
}

// Writes one cash credit that is already conferred (CONFERIDO 'SIM', ID_CAIXA 0, debit 0) and
// dated today, the form the safe's money balance counts. It runs inside the caller's transaction
// and commits nothing itself.
void TPostagemCofre::inserirCredito(int ACofre, int AEmpresa, int AUsuario, const QString& ATerminal,
                                    Currency AValor, const QString& AHistorico)
{
    Query q(FConexao, QStringLiteral(
        "INSERT INTO COFRE_MOVIMENTO (ID_EMPRESA, DATA_LANCAMENTO, DATA_VENCIMENTO, ESPECIE, ID_COFRE, ID_CAIXA,\n"
        "  DC, HISTORICO, VL_CREDITO, VL_DEBITO, CONFERIDO, ID_USUARIO, NOME_TERMINAL, HORA_MOVIMENTO)\n"
        "VALUES (:ID_EMPRESA, :DIA, :DIA, :ESPECIE, :ID_COFRE, 0, 'CREDITO', :HISTORICO, :VALOR, 0, 'SIM',\n"
        "  :ID_USUARIO, :NOME_TERMINAL, :HORA)"));
    q.param(QStringLiteral("ID_EMPRESA")).setInteger(AEmpresa);
    q.param(QStringLiteral("DIA")).setDate(hoje());
    q.param(QStringLiteral("ESPECIE")).setString(kDinheiro);
    q.param(QStringLiteral("ID_COFRE")).setInteger(ACofre);
    q.param(QStringLiteral("HISTORICO")).setString(AHistorico);
    q.param(QStringLiteral("VALOR")).setCurrency(AValor);
    q.param(QStringLiteral("ID_USUARIO")).setInteger(AUsuario);
    q.param(QStringLiteral("NOME_TERMINAL")).setString(ATerminal);
    // The hour is stored as "hh:nn:ss" text, apart from the date column.
    q.param(QStringLiteral("HORA")).setString(FormatDateTime(u"hh:nn:ss", Clock::now()));
    q.execute();
}

int TPostagemCofre::Abrir(const TAberturaCofre& ADados)
{
    TransactionGuard guarda(FConexao);
    int codigo = 0;
    try {
        // The opening amount is the safe's first money: its running balance, cash and credits
        // start with it, as a carried-over safe's do.
        Query q(FConexao, QStringLiteral(
            "INSERT INTO COFRE (ID_EMPRESA, STATUS, DATA_ABRE, HORA_ABRE, ID_USUARIO_ABRE, SALDO_INICIAL,\n"
            "  SALDO_FINAL, VALOR_DINHEIRO, TOTAL_ENTRADAS)\n"
            "VALUES (:ID_EMPRESA, 'ABERTO', :DIA, :HORA, :ID_USUARIO, :VALOR, :VALOR, :VALOR, :VALOR)\n"
            "RETURNING CODIGO"));
        q.param(QStringLiteral("ID_EMPRESA")).setInteger(ADados.ID_EMPRESA);
        q.param(QStringLiteral("DIA")).setDate(hoje());
        q.param(QStringLiteral("HORA")).setTime(agora());
        q.param(QStringLiteral("ID_USUARIO")).setInteger(ADados.ID_USUARIO);
        q.param(QStringLiteral("VALOR")).setCurrency(ADados.VALOR);
        q.execute();
        // RETURNING gives the new CODIGO, which the opening credit below needs.
        codigo = q.field(0).asInteger();
    } catch (const DbError& e) {
        // Only the unique index's refusal becomes the operator's message; any other database error
        // goes up unchanged.
        if (e.isUniqueKeyViolation())
            throw TErroCofre(QStringLiteral("Já existe um cofre aberto para esta empresa."));
        throw;
    }
    // An amount of 0 or less writes no credit row. VALOR 150,00 gives the safe row plus a 150,00
    // credit, while 0 gives the row alone.
    if (ADados.VALOR > Currency(0))
        inserirCredito(codigo, ADados.ID_EMPRESA, ADados.ID_USUARIO, ADados.NOME_TERMINAL, ADados.VALOR,
                       QStringLiteral("Saldo Inicial Cofre"));
    antesDeConfirmar();
    guarda.commit();
    return codigo;
}

Currency TPostagemCofre::SaldoDinheiro(int ACofre) const
{
    Query q(FConexao, QStringLiteral("SELECT SALDO FROM VIEW_COFRE_SALDO WHERE CODIGO = :CODIGO"));
    q.param(QStringLiteral("CODIGO")).setInteger(ACofre);
    q.open();
    // No row in the view reads as 0, so an unknown safe looks empty instead of failing.
    return q.eof() ? Currency(0) : q.field(0).asCurrency();
}


QString TPostagemCofre::TextoConferenciaPendente(int ACaixa)
{
    return QStringLiteral("Há uma conferência pendente do caixa Nº %1 neste cofre.\r"
                          "Confirme a conferência, ou volte dela, antes de fechar o cofre.")
        .arg(ACaixa);
}

TFechamentoCofre TPostagemCofre::Fechar(int ACofre, int AEmpresa, int AUsuario, const QString& ATerminal)
{
    TFechamentoCofre r;
    // The lambda copies each pass's result out. A rerun after a conflict overwrites it, so only
    // the last pass's result is returned.
    retryOnConflict(FConexao, [&] {
        r = fecharUmaVez(ACofre, AEmpresa, AUsuario, ATerminal);
        return true;
    });
    return r;
}

TFechamentoCofre TPostagemCofre::fecharUmaVez(int ACofre, int AEmpresa, int AUsuario, const QString& ATerminal)
{
    TransactionGuard guarda(FConexao);
    // The row stays locked until the end: a second closing, a move, a conference or a withdrawal
    // into this safe waits, and the balance read below is final.
    if (!TTravaCofre::TravarAberto(FConexao, nullptr, ACofre, AEmpresa))
        throw TErroCofre(QStringLiteral("Cofre não encontrado!"));
    {
        // A conference written into this safe and not confirmed: its money is not counted yet,
        // and closing now would leave it behind in a closed safe.
        Query pendente(FConexao, QStringLiteral("SELECT FIRST 1 ID_CAIXA FROM COFRE_MOVIMENTO\n"
                                                "WHERE ID_COFRE = :ID_COFRE AND TIPO_MOVIMENTO = 'CONFERENCIA'\n"
                                                "  AND CONFERIDO = 'NAO'"));
        pendente.param(QStringLiteral("ID_COFRE")).setInteger(ACofre);
        pendente.open();
        // Only the first pending register is named; one pending row is enough to refuse, before
        // anything is written.
        if (!pendente.eof())
            throw TErroCofre(TextoConferenciaPendente(pendente.field(0).asInteger()));
    }
    TFechamentoCofre r;
    r.CofreFechado = ACofre;
    // Conferred cash credits of 500,00 and debits of 120,00 give 380,00, written as SALDO_FINAL
    // and carried below.
    r.Saldo = SaldoDinheiro(ACofre);

    Query fecha(FConexao, QStringLiteral("UPDATE COFRE SET DATA_FECHA = :DIA, HORA_FECHA = :HORA,\n"
                                         "  ID_USUARIO_FECHA = :ID_USUARIO, STATUS = 'FECHADO', SALDO_FINAL = :SALDO\n"
                                         "WHERE CODIGO = :CODIGO"));
    fecha.param(QStringLiteral("DIA")).setDate(hoje());
    fecha.param(QStringLiteral("HORA")).setTime(agora());
    fecha.param(QStringLiteral("ID_USUARIO")).setInteger(AUsuario);
    fecha.param(QStringLiteral("SALDO")).setCurrency(r.Saldo);
    fecha.param(QStringLiteral("CODIGO")).setInteger(ACofre);
    fecha.execute();

    // The UPDATE above runs first: with the old row still 'ABERTO', the unique index on the
    // company's open safe would refuse this insert. A balance of 0 or below closes with no
    // successor.
    if (r.Saldo > Currency(0)) {
        // This row takes its date and time from the database server, not from Clock as the closing
        // row does.
        Query novo(FConexao, QStringLiteral(
            "INSERT INTO COFRE (DATA_ABRE, HORA_ABRE, ID_USUARIO_ABRE, STATUS, SALDO_INICIAL, SALDO_FINAL,\n"
            "  VALOR_DINHEIRO, TOTAL_ENTRADAS, VALOR_CHEQUES, VALOR_VALES, VALOR_OUTROS, TOTAL_SAIDAS, TOTAL_SANGRIAS,\n"
            "  TOTAL_SUPRIMENTOS, QTD_SANGRIAS, QTD_SUPRIMENTOS, QTD_DEPOSITOS, QTD_RETIRADAS, ID_EMPRESA, OBS_ABERTURA)\n"
            "VALUES (CURRENT_DATE, CURRENT_TIME, :ID_USUARIO, 'ABERTO', :SALDO, :SALDO, :SALDO, :SALDO, 0, 0, 0, 0, 0,\n"
            "  0, 0, 0, 0, 0, :ID_EMPRESA, :OBS)\n"
            "RETURNING CODIGO"));
        novo.param(QStringLiteral("ID_USUARIO")).setInteger(AUsuario);
        novo.param(QStringLiteral("SALDO")).setCurrency(r.Saldo);
        novo.param(QStringLiteral("ID_EMPRESA")).setInteger(AEmpresa);
        novo.param(QStringLiteral("OBS")).setString(QStringLiteral("SALDO TRANSFERIDO DO COFRE Nº %1").arg(ACofre));
        novo.execute();
        r.CofreNovo = novo.field(0).asInteger();
        // The carry-over credit is conferred cash, so the new safe's SaldoDinheiro starts at the
        // carried balance. Closing safe 7 with 380,00 opens the next safe showing 380,00.
        inserirCredito(r.CofreNovo, AEmpresa, AUsuario, ATerminal, r.Saldo,
                       QStringLiteral("SALDO TRANSFERIDO DO COFRE Nº ") + QString::number(ACofre));
        r.Mensagem = QStringLiteral("COFRE Nº %1 foi fechado.\rNovo COFRE Nº %2 foi aberto com saldo de R$ %3")
                         .arg(ACofre)
                         .arg(r.CofreNovo)
                         .arg(r.Saldo.toText(2, false));
    } else {
        r.Mensagem = QStringLiteral("COFRE Nº %1 fechado sem saldo remanescente").arg(ACofre);
    }
    antesDeConfirmar();
    guarda.commit();
    return r;
}

Currency TPostagemCofre::Diferenca(std::optional<Currency> AValorCaixa, std::optional<Currency> AConferido)
{
    // Either side missing gives 0, not the other value. Declared 100,00 with nothing counted gives
    // 0,00; counted 100,00 also gives 0,00; counted 120,00 gives -20,00.
    if (!AValorCaixa || !AConferido)
        return Currency(0);
    return *AValorCaixa - *AConferido;
}

void TPostagemCofre::travarCaixaAConferir(int ACaixa, int AEmpresa)
{
    // WITH LOCK holds the register's row until the transaction ends, so conferring, going back and
    // confirming the same register take turns across terminals.
    Query q(FConexao, QStringLiteral("SELECT CONFERIDO_COFRE FROM CAIXA\n"
                                     "WHERE ID = :ID AND EMPRESA = :EMPRESA AND STATUS = 'FECHADO'\n"
                                     "WITH LOCK"));
    q.param(QStringLiteral("ID")).setInteger(ACaixa);
    q.param(QStringLiteral("EMPRESA")).setInteger(AEmpresa);
    try {
        q.open();
    } catch (const DbError& e) {
        // Another terminal held the register until it committed its own conference.
        if (e.isLockConflict())
            throw TErroCofre(QStringLiteral("Outro terminal está conferindo este caixa. Tente novamente."));
        throw;
    }
    // A missing register, one not 'FECHADO', one of another company and one already confirmed all
    // give "Caixa já conferido.".
    if (q.eof() || q.field(0).asString() != u"NAO")
        throw TErroCofre(QStringLiteral("Caixa já conferido."));
}

void TPostagemCofre::RemoverConferencia(int ACaixa, int AEmpresa)
{
    // Matches by register and company in any safe, and only unconfirmed 'CONFERENCIA' rows. It
    // runs in the caller's transaction and commits nothing itself.
    Query q(FConexao, QStringLiteral("DELETE FROM COFRE_MOVIMENTO\n"
                                     "WHERE ID_EMPRESA = :ID_EMPRESA AND ID_CAIXA = :ID_CAIXA\n"
                                     "  AND TIPO_MOVIMENTO = 'CONFERENCIA' AND CONFERIDO = 'NAO'"));
    q.param(QStringLiteral("ID_EMPRESA")).setInteger(AEmpresa);
    q.param(QStringLiteral("ID_CAIXA")).setInteger(ACaixa);
    q.execute();
}

void TPostagemCofre::VoltarConferencia(int ACaixa, int AEmpresa)
{
    // Each pass builds its own guard, so a rerun starts a fresh transaction and takes the
    // register's lock again.
    retryOnConflict(FConexao, [&] {
        TransactionGuard guarda(FConexao);
        travarCaixaAConferir(ACaixa, AEmpresa);
        RemoverConferencia(ACaixa, AEmpresa);
        guarda.commit();
        return true;
    });
}

int TPostagemCofre::ConferirCaixa(int ACofre, int ACaixa, int AEmpresa, int AUsuario, const QString& ANomeUsuario,
                                  const QString& ATerminal)
{
    int linhas = 0;
    retryOnConflict(FConexao, [&] {
        // As in Fechar, only the last pass's row count is returned.
        linhas = conferirUmaVez(ACofre, ACaixa, AEmpresa, AUsuario, ANomeUsuario, ATerminal);
        return true;
    });
    return linhas;
}

int TPostagemCofre::conferirUmaVez(int ACofre, int ACaixa, int AEmpresa, int AUsuario, const QString& ANomeUsuario,
                                   const QString& ATerminal)
{
    TransactionGuard guarda(FConexao);
    // The register, then the safe: the one order of locks.
    travarCaixaAConferir(ACaixa, AEmpresa);
    if (!TTravaCofre::TravarAberto(FConexao, nullptr, ACofre, AEmpresa))
        throw TErroCofre(kCofreFechado);
    Query caixa(FConexao, QStringLiteral("SELECT DATA_ABRE_CAIXA, COALESCE(VLR_CAIXA_DINHEIRO, 0),\n"
                                         "  COALESCE(VLR_CAIXA_CARTAO, 0), COALESCE(VLR_CAIXA_CHEQUE, 0),\n"
                                         "  COALESCE(VLR_CAIXA_PRAZO, 0)\n"
                                         "FROM CAIXA WHERE ID = :ID"));
    caixa.param(QStringLiteral("ID")).setInteger(ACaixa);
    caixa.open();
    // The same history text goes on every row of this conference: the register, its opening day as
    // dd/mm/yyyy, and the user's name.
    const QString historico = QStringLiteral("CONFERENCIA DE CAIXA Nº: %1 | %2 | %3")
                                  .arg(ACaixa)
                                  .arg(FormatDateTime(u"dd/mm/yyyy", caixa.field(0).asDateTime()), ANomeUsuario);
    // Removing the earlier unconfirmed rows first, including any left in another safe, makes
    // conferring again replace them instead of adding a second set.
    RemoverConferencia(ACaixa, AEmpresa);

    // The money the drawer held at its closing: the float, the cash in, less what already went
    // to the safe (its withdrawals are the safe's already) or out. One rule with the counter's.
    const Currency dinheiro = TSaldoCaixa::Dinheiro(FConexao, nullptr, ACaixa, AEmpresa);

    static const char* const kEspecies[] = {"DINHEIRO", "CARTAO", "CHEQUE", "PRAZO"};
    int linhas = 0;
    // Index i picks both the kind and the register query's column i+1; money takes the drawer
    // balance instead. A value of 0 or below writes no row, so money 300,00, card 0, cheque 50,00
    // and term 0 write two rows and return 2.
    for (int i = 0; i < 4; ++i) {
        const Currency valor = i == 0 ? dinheiro : caixa.field(i + 1).asCurrency();
        if (valor <= Currency(0))
            continue;
        // The counted amount starts at 0 and the difference at 0. CONFERIDO 'NAO' keeps the row
        // out of the conferred movements until the confirmation.
        Query q(FConexao, QStringLiteral(
            "INSERT INTO COFRE_MOVIMENTO (ID_COFRE, ID_USUARIO, DATA_LANCAMENTO, DATA_VENCIMENTO, HISTORICO, DC,\n"
            "  ID_EMPRESA, ESPECIE, VL_CREDITO, VL_DEBITO, ID_CAIXA, CONFERIDO, DIFERENCA, VALOR_CAIXA, NOME_TERMINAL,\n"
            "  TIPO_MOVIMENTO, HORA_MOVIMENTO)\n"
            "VALUES (:ID_COFRE, :ID_USUARIO, :DIA, :DIA, :HISTORICO, 'CREDITO', :ID_EMPRESA, :ESPECIE, 0, 0, :ID_CAIXA,\n"
            "  'NAO', 0, :VALOR_CAIXA, :NOME_TERMINAL, 'CONFERENCIA', :HORA)"));
        q.param(QStringLiteral("ID_COFRE")).setInteger(ACofre);
        q.param(QStringLiteral("ID_USUARIO")).setInteger(AUsuario);
        q.param(QStringLiteral("DIA")).setDate(hoje());
        q.param(QStringLiteral("HISTORICO")).setString(historico);
        q.param(QStringLiteral("ID_EMPRESA")).setInteger(AEmpresa);
        q.param(QStringLiteral("ESPECIE")).setString(QString::fromLatin1(kEspecies[i]));
        q.param(QStringLiteral("ID_CAIXA")).setInteger(ACaixa);
        q.param(QStringLiteral("VALOR_CAIXA")).setCurrency(valor);
        q.param(QStringLiteral("NOME_TERMINAL")).setString(ATerminal);
        q.param(QStringLiteral("HORA")).setString(FormatDateTime(u"hh:nn:ss", Clock::now()));
        q.execute();
        ++linhas;
    }
    antesDeConfirmar();
    guarda.commit();
    return linhas;
}

void TPostagemCofre::ExigirContagem(const QList<TValorConferido>& AValores)
{
    // Runs before any transaction or lock, so an uncounted row is refused with nothing written;
    // only the first empty row is named.
    for (const TValorConferido& v : AValores)
        if (!v.VL_CREDITO)
            throw TErroCofre(QStringLiteral("O valor conferido da operação Nº %1 está vazio: digite o valor contado"
                                            " (0,00 quando não havia nada) e clique em Confirmar. Nada foi gravado.")
                                 .arg(v.CODIGO));
}

void TPostagemCofre::ConfirmarConferencia(int ACofre, int ACaixa, int AEmpresa, const QList<TValorConferido>& AValores)
{
    ExigirContagem(AValores);
    retryOnConflict(FConexao, [&] {
        confirmarUmaVez(ACofre, ACaixa, AEmpresa, AValores);
        return true;
    });
}

void TPostagemCofre::confirmarUmaVez(int ACofre, int ACaixa, int AEmpresa, const QList<TValorConferido>& AValores)
{
    TransactionGuard guarda(FConexao);
    // The register, then the safe: the one order of locks.
    travarCaixaAConferir(ACaixa, AEmpresa);
    if (!TTravaCofre::TravarAberto(FConexao, nullptr, ACofre, AEmpresa))
        throw TErroCofre(kCofreFechado);
    {
        // The rows decide, not the window: a conference left in another safe is not this one's.
        Query fora(FConexao, QStringLiteral("SELECT FIRST 1 1 FROM COFRE_MOVIMENTO\n"
                                            "WHERE ID_CAIXA = :ID_CAIXA AND ID_EMPRESA = :ID_EMPRESA\n"
                                            "  AND TIPO_MOVIMENTO = 'CONFERENCIA' AND CONFERIDO = 'NAO' AND ID_COFRE <> :ID_COFRE"));
        fora.param(QStringLiteral("ID_CAIXA")).setInteger(ACaixa);
        fora.param(QStringLiteral("ID_EMPRESA")).setInteger(AEmpresa);
        fora.param(QStringLiteral("ID_COFRE")).setInteger(ACofre);
        fora.open();
        if (!fora.eof())
            throw TErroCofre(QStringLiteral("A conferência deste caixa não está no cofre aberto. Confira o caixa novamente."));
    }
    // The rows counted, read again under the register's lock: another terminal's "Conferir" in
    // between replaced them, and its "Voltar" removed them; the count then confirms nothing.
    const QString mudou = QStringLiteral("A conferência deste caixa mudou em outro terminal. Confira o caixa novamente.");
    {
        Query pendentes(FConexao, QStringLiteral("SELECT COUNT(*) FROM COFRE_MOVIMENTO\n"
                                                 "WHERE ID_CAIXA = :ID_CAIXA AND ID_COFRE = :ID_COFRE\n"
                                                 "  AND TIPO_MOVIMENTO = 'CONFERENCIA' AND CONFERIDO = 'NAO'"));
        pendentes.param(QStringLiteral("ID_CAIXA")).setInteger(ACaixa);
        pendentes.param(QStringLiteral("ID_COFRE")).setInteger(ACofre);
        pendentes.open();
        // The count must equal the rows the window sent. Four rows sent while another terminal's
        // "Conferir" left three is refused before any update.
        if (pendentes.field(0).asInteger() != AValores.size())
            throw TErroCofre(mudou);
    }
    for (const TValorConferido& v : AValores) {
        // DIFERENCA is worked out in the database from the stored VALOR_CAIXA, following
        // Diferenca's rule: declared less counted, and 0 when either is null.
        Query q(FConexao, QStringLiteral(
            "UPDATE COFRE_MOVIMENTO SET VL_CREDITO = :VL_CREDITO,\n"
            "  DIFERENCA = COALESCE(VALOR_CAIXA - :VL_CREDITO, 0)\n"
            "WHERE CODIGO = :CODIGO AND ID_CAIXA = :ID_CAIXA AND ID_COFRE = :ID_COFRE AND CONFERIDO = 'NAO'"));
        if (v.VL_CREDITO)
            q.param(QStringLiteral("VL_CREDITO")).setCurrency(*v.VL_CREDITO);
        else
            q.param(QStringLiteral("VL_CREDITO")).setNull();
        q.param(QStringLiteral("CODIGO")).setInteger(v.CODIGO);
        q.param(QStringLiteral("ID_CAIXA")).setInteger(ACaixa);
        q.param(QStringLiteral("ID_COFRE")).setInteger(ACofre);
        q.execute();
        // Exactly one row must change for each CODIGO. A row replaced or removed by another
        // terminal matches none, and the whole confirmation stops here uncommitted.
        if (q.rowsAffected() != 1)
            throw TErroCofre(mudou);
    }
    // travarCaixaAConferir reads CONFERIDO_COFRE, so once this commits, any later "Conferir",
    // "Voltar" or confirmation of the register is refused as already conferred.
    Query caixa(FConexao, QStringLiteral("UPDATE CAIXA SET CONFERIDO_COFRE = 'SIM' WHERE ID = :ID"));
    caixa.param(QStringLiteral("ID")).setInteger(ACaixa);
    caixa.execute();
    // Marking the rows 'SIM' puts them among the conferred movements. In the same commit it lifts
    // the pending conference that blocks the safe's closing.
    Query linhas(FConexao, QStringLiteral("UPDATE COFRE_MOVIMENTO SET CONFERIDO = 'SIM'\n"
                                          "WHERE ID_CAIXA = :ID_CAIXA AND ID_COFRE = :ID_COFRE AND CONFERIDO = 'NAO'"));
    linhas.param(QStringLiteral("ID_CAIXA")).setInteger(ACaixa);
    linhas.param(QStringLiteral("ID_COFRE")).setInteger(ACofre);
    linhas.execute();
    antesDeConfirmar();
    guarda.commit();
}
