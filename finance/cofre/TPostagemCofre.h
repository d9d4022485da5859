#pragma once

// The safe's postings, each one transaction: opening a safe (its row and, for an amount above 0,
// its conferred opening credit), closing it (the row closed and, when money is left, a new safe
// with the carried balance and its carry-over credit), and a closed register's conference.
//
// Only one safe per company is open: the base schema's unique index refuses a second, whatever
// two terminals do at once. Money reaches only an open safe: every posting into a safe (these,
// the moves between holders, the counter's withdrawals, supplies and opening floats) first locks
// the safe's row and finds it open, in the transaction that writes the movement, so none lands
// in a safe that a closing has just closed. The closing holds the same lock, refuses while a
// conference of the safe is pending (its rows are not money yet and would stay behind in the
// closed safe), and reads the carried balance under it from the conferred cash movements. A
// posting that waited on the lock while another terminal committed is run again from the start.
//
// Test seam: a hook run just before the commit (none in the program).

#include <functional>
#include <optional>

#include <QList>

#include <QString>

#include "platform/money/Currency.h"
#include "platform/money/Errors.h"

class Connection;

// A refusal to show the operator as it stands; nothing was written.
class TErroCofre : public PlatformError
{
public:
    using PlatformError::PlatformError;
};

struct TAberturaCofre
{
    int ID_EMPRESA = 0;
    int ID_USUARIO = 0;
    QString NOME_TERMINAL;
    // 0 opens the safe with no movement.
    Currency VALOR;
};

struct TFechamentoCofre
{
    int CofreFechado = 0;
    // 0 when nothing was carried.
    int CofreNovo = 0;
    Currency Saldo;
    // "COFRE Nº 7 foi fechado.\rNovo COFRE Nº 8 ..." or "COFRE Nº 7 fechado sem saldo remanescente".
    QString Mensagem;
};

class TPostagemCofre
{
public:
    explicit TPostagemCofre(Connection& AConexao);

    // Test seam: called inside the posting's transaction, after every write, before the commit.
    void DefinirAntesDeConfirmar(std::function<void()> AGancho) { FAntesDeConfirmar = std::move(AGancho); }

    // The safe and its opening credit ("Saldo Inicial Cofre", 'DINHEIRO', conferred) together.
    // Raises TErroCofre "Já existe um cofre aberto para esta empresa." when the company has one.
    // Returns the new safe's CODIGO.
    int Abrir(const TAberturaCofre& ADados);

    // Closes open safe ACofre of the company and carries a balance above 0 into a new safe.
    // Raises TErroCofre "Cofre não encontrado!" when that safe is not open (closed meanwhile),
    // and TextoConferenciaPendente when a register's conference into it is not yet confirmed.
    TFechamentoCofre Fechar(int ACofre, int AEmpresa, int AUsuario, const QString& ATerminal);
    // "Há uma conferência pendente do caixa Nº <caixa> neste cofre. ..."
    [[nodiscard]] static QString TextoConferenciaPendente(int ACaixa);

    // The conference of closed register ACaixa into open safe ACofre, one transaction under the
    // locks of the safe's row and the register's: an earlier unconfirmed conference of it is
    // replaced by one row per kind above 0 (money, card, cheque, term), TIPO_MOVIMENTO
    // 'CONFERENCIA', CONFERIDO 'NAO', VALOR_CAIXA the register's value (for money, the drawer's
    // cash at its closing, TSaldoCaixa::Dinheiro: float and cash in, less the withdrawals the safe
    // already holds and the payouts). Raises TErroCofre
    // "Cofre está fechado: Abra o Cofre" when the safe is no longer open, "Caixa já conferido."
    // when the register is no longer waiting, "Outro terminal está conferindo este caixa. Tente
    // novamente." when another terminal held it meanwhile. Returns the number of rows written.
    int ConferirCaixa(int ACofre, int ACaixa, int AEmpresa, int AUsuario, const QString& ANomeUsuario,
                      const QString& ATerminal);
    // Removes the unconfirmed conference rows of the register (never the point of sale's
    // withdrawals and supplies, which carry the same register).
    void RemoverConferencia(int ACaixa, int AEmpresa);
    // "Voltar": RemoverConferencia in a transaction of its own under the register's lock, as
    // "Conferir" and the confirmation take it. Raises TErroCofre "Caixa já conferido." when
    // another terminal confirmed it meanwhile (nothing is removed).
    void VoltarConferencia(int ACaixa, int AEmpresa);

    struct TValorConferido
    {
        int CODIGO = 0;
        // Empty: not counted.
        std::optional<Currency> VL_CREDITO;
    };
    // The confirmation of the conference written into safe ACofre: the counted amounts and
    // their differences, the register's rows of that safe 'SIM' and its CONFERIDO_COFRE 'SIM',
    // together, under the locks of the safe's row (which must still be open) and the register's.
    // Raises TErroCofre "Cofre está fechado: Abra o Cofre" when the safe is not open, "A
    // conferência deste caixa não está no cofre aberto. Confira o caixa novamente." when its
    // pending rows are in another safe, "Caixa já conferido." when another terminal confirmed it
    // first, and "A conferência deste caixa mudou em outro terminal. ..." when the rows counted
    // are not exactly the register's unconfirmed ones (another terminal conferred or went back
    // meanwhile), and ExigirContagem's refusal when a row was left uncounted; nothing is written
    // then.
    void ConfirmarConferencia(int ACofre, int ACaixa, int AEmpresa, const QList<TValorConferido>& AValores);

    // A conference is confirmed only with every row counted (0 when nothing was there): an empty
    // cell would store no cash and no shortfall while closing the register's conference for good.
    // Raises TErroCofre naming the first uncounted row ("Operação Nº").
    static void ExigirContagem(const QList<TValorConferido>& AValores);

    // Declared less counted; 0 when either is empty.
    [[nodiscard]] static Currency Diferenca(std::optional<Currency> AValorCaixa, std::optional<Currency> AConferido);

    // What the safe holds in money (VIEW_COFRE_SALDO: conferred cash credits less debits), the
    // one figure the counter, the safe window and the moves dialog show; 0 for no such safe.
    [[nodiscard]] Currency SaldoDinheiro(int ACofre) const;

private:
    void inserirCredito(int ACofre, int AEmpresa, int AUsuario, const QString& ATerminal, Currency AValor,
                        const QString& AHistorico);
    // Locks the register's row; raises TErroCofre when it is not a closed register waiting.
    void travarCaixaAConferir(int ACaixa, int AEmpresa);
    TFechamentoCofre fecharUmaVez(int ACofre, int AEmpresa, int AUsuario, const QString& ATerminal);
    int conferirUmaVez(int ACofre, int ACaixa, int AEmpresa, int AUsuario, const QString& ANomeUsuario,
                       const QString& ATerminal);
    void confirmarUmaVez(int ACofre, int ACaixa, int AEmpresa, const QList<TValorConferido>& AValores);
    void antesDeConfirmar() const;

    Connection& FConexao;
    std::function<void()> FAntesDeConfirmar;
};
