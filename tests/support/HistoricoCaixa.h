#pragma once

// A movement of a register that a test sets up as already closed, written as the program wrote
// it: while the register was open (the database takes money only into an open register). The
// register is opened for the statements and then given back its status and stored total.

#include <functional>

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/money/Currency.h"

inline void GravarComCaixaAberto(Connection& AConexao, int ACaixa, const std::function<void()>& AGravar)
{
    Query le(AConexao, QStringLiteral("SELECT STATUS, VLR_TOTAL_RECEBIDO, NOME_TERMINAL FROM CAIXA WHERE ID = :C"));
    le.param(QStringLiteral("C")).setInteger(ACaixa);
    le.open();
    if (le.eof() || le.field(0).asString() == u"ABERTO") {
        AGravar();
        return;
    }
    const QString status = le.field(0).asString();
    const bool semTotal = le.field(1).isNull();
    const Currency total = le.field(1).asCurrency();
    const bool semTerminal = le.field(2).isNull();
    const QString terminal = le.field(2).asString();
    le.close();
    // A terminal name of its own while open: the operator's shift open now is not disturbed.
    Query abre(AConexao, QStringLiteral("UPDATE CAIXA SET STATUS = 'ABERTO', NOME_TERMINAL = 'HISTORICO-' || ID"
                                        " WHERE ID = :C"));
    abre.param(QStringLiteral("C")).setInteger(ACaixa);
    abre.execute();
    AGravar();
    Query volta(AConexao, QStringLiteral("UPDATE CAIXA SET STATUS = :S, VLR_TOTAL_RECEBIDO = :T, NOME_TERMINAL = :N"
                                         " WHERE ID = :C"));
    volta.param(QStringLiteral("S")).setString(status);
    if (semTerminal)
        volta.param(QStringLiteral("N")).setNull();
    else
        volta.param(QStringLiteral("N")).setString(terminal);
    if (semTotal)
        volta.param(QStringLiteral("T")).setNull();
    else
        volta.param(QStringLiteral("T")).setCurrency(total);
    volta.param(QStringLiteral("C")).setInteger(ACaixa);
    volta.execute();
}
