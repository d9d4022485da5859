#pragma once

// For the race tests of a register's closing on the shop's server: waiting until another
// process's program is held on a register's lock (the lock statement of TTravaCaixa running on its
// attachment, as the monitoring tables show it: a condition waited for with a generous bound,
// never a pause that hopes), and the closed registers whose stored totals differ from their
// movements.

#include <chrono>

#include <QDeadlineTimer>
#include <QThread>

#include "platform/db/Connection.h"
#include "platform/db/ConnectionParams.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "tests/support/EsperaNaTrava.h"

// This process's attachment AConexao opened again on the server's database with a long lock wait:
// a race test holds one side on a checkpoint and lets it go once the other waits, and the
// waiting side then outlasts the holder's commit on a loaded machine.
// The programs the test starts from now on wait as long (DriverCarga's ZAVO_ESPERA_TRAVA).
inline void ProgramasEsperamTravasSemPressa()
{
    qputenv("ZAVO_ESPERA_TRAVA", QByteArray::number(EsperaNaTrava::Longa));
}

inline void EsperarTravasSemPressa(Connection& AConexao, ConnectionParams AParametros)
{
    ProgramasEsperamTravasSemPressa();
    EsperaNaTrava::Reabrir(AConexao, AParametros, EsperaNaTrava::Longa);
}

// True once the attachment of process `pid` waits on a row of `tabela` ("CAIXA":
// a register, "VENDAS": a sale); false when it never does within minutes (the caller's assertion
// tells it). AConexao is any free attachment of the same database (its user sees every
// attachment, as the server's administrator does).
inline bool EsperarNaTrava(Connection& AConexao, qint64 pid, const QString& tabela)
{
    return EsperaNaTrava::EsperarNaLinha(AConexao, EsperaNaTrava::DoProcesso(pid), tabela);
}

inline bool EsperarNaTravaDoCaixa(Connection& AConexao, qint64 pid)
{
    return EsperarNaTrava(AConexao, pid, QStringLiteral("CAIXA"));
}

// The closed registers whose stored cash or gross sales differ from their movements in force, or
// that closed with a difference no reason explains (each is counted as the closing computed it;
// a drawer that owed is counted empty, its difference justified), one row each:
// "<id>: <cash> <gross> <difference>".
inline QString FechamentosQueNaoBatemSql()
{
    return QStringLiteral(
        "SELECT C.ID || ': ' || C.VLR_CAIXA_DINHEIRO || ' ' || C.VLR_VENDA_BRUTA || ' ' || C.VLR_DIFERENCA FROM CAIXA C"
        " WHERE C.STATUS = 'FECHADO' AND ((C.VLR_DIFERENCA <> 0 AND TRIM(COALESCE(C.MOTIVO_DIFERENCA, '')) = '')"
        "  OR C.VLR_CAIXA_DINHEIRO <> (SELECT COALESCE(SUM(IIF(M.DC = 'CREDITO' AND M.TIPO_MOVIMENTO <> 'ABERTURA'"
        "     AND M.ESPECIE = 'DINHEIRO', M.VLR_CREDITO, 0)), 0) FROM CAIXA_MOVIMENTO M WHERE M.ID_CAIXA = C.ID"
        "     AND M.ESTORNADO = 'NAO' AND M.STATUS_MOVIMENTO = 'ATIVO')"
        "  OR C.VLR_VENDA_BRUTA <> (SELECT COALESCE(SUM(IIF(M.ID_VENDA > 0, COALESCE(M.VLR_CREDITO, 0)"
        "     - COALESCE(M.VLR_DEBITO, 0), 0)), 0) FROM CAIXA_MOVIMENTO M WHERE M.ID_CAIXA = C.ID"
        "     AND M.ESTORNADO = 'NAO' AND M.STATUS_MOVIMENTO = 'ATIVO'))");
}
