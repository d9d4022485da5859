#pragma once

// The counter's down payments that older versions wrote with a fraction of a cent: received with
// their sale, they got no amount received when upgrade 079 brought the older down payments in
// line (an amount received is cents), so no figure counts them (VIEW_ENTRADAS_SEM_VALOR_PAGO).
// The receivables window names them and corrects them: the value goes to the cent (NBR 5891) and
// is recorded as received, with the sale's date once the sale's money stands in a register, as
// the counter writes a down payment now. No money moves: what the cashier took is already in the
// sale's own movement, and a fraction of a cent was never money. Each title is corrected in one
// transaction that locks its sale first, then the title, and finds it still listed.

#include <QList>
#include <QString>

#include "platform/money/Currency.h"

class Connection;

struct TEntradaSemValorPago
{
    int CODIGO = 0;
    int IDVENDA = 0;
    QString DOCUMENTO;
    Currency VALOR;
    // VALOR to the cent by NBR 5891: the value and amount received the correction writes.
    Currency Corrigido;
};

class TEntradasSemValorPago
{
public:
    explicit TEntradasSemValorPago(Connection& AConexao) : FConexao(AConexao) {}

    // The company's, by title code.
    [[nodiscard]] QList<TEntradaSemValorPago> Listar(int AEmpresa) const;
    // Corrects title ACodigo of company AEmpresa; false, with nothing written, when it is no
    // longer listed (corrected elsewhere, or its sale gave it up meanwhile). Raises the database's
    // error (another terminal holding the sale or the title past the lock's wait).
    bool Corrigir(int AEmpresa, int ACodigo);

private:
    Connection& FConexao;
};
