#pragma once

// For the race tests on the shop's server: another terminal holding a sale's row (its lock taken
// in a transaction of its own) until the program's attachment waits on that row, by a write of
// VENDAS or the lock every write of a sale's state takes first (TTransicaoVenda: a read of VENDAS
// WITH LOCK), as the monitoring tables count its wait on VENDAS (never the sale's turn, taken
// before it; a condition waited for with a generous bound, never a pause that hopes), then
// committing. The program's write then meets the row as the other terminal left it.

#include <chrono>
#include <future>
#include <memory>

#include "platform/db/Connection.h"
#include "platform/db/ConnectionParams.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "tests/support/EsperaNaTrava.h"

class VendaPresa
{
public:
    // Sale AVenda's row locked now on an attachment of its own; let go once attachment
    // AAnexoDoPrograma (CURRENT_CONNECTION of the program's connection) waits on it.
    VendaPresa(const ConnectionParams& ABanco, int AVenda, qint64 AAnexoDoPrograma)
    {
        FDono.open(ABanco);
        FMonitor.open(ABanco);
        FTransacao = std::make_unique<Transaction>(FDono);
        FTransacao->start();
        Query trava(FDono, QStringLiteral("SELECT CODIGO FROM VENDAS WHERE CODIGO = :V WITH LOCK"));
        trava.setTransaction(FTransacao.get());
        trava.param(QStringLiteral("V")).setInteger(AVenda);
        trava.open();
        trava.close();
        FSolta = std::async(std::launch::async, [this, AAnexoDoPrograma] {
            const bool esperou = EsperaNaTrava::EsperarNaVenda(FMonitor, EsperaNaTrava::TLado{0, AAnexoDoPrograma});
            FTransacao->commit();
            return esperou;
        });
    }
    ~VendaPresa()
    {
        if (FSolta.valid())
            FSolta.wait();
    }
    VendaPresa(const VendaPresa&) = delete;
    VendaPresa& operator=(const VendaPresa&) = delete;

    // Whether the program's attachment waited on the row before it was let go (false: it never
    // came to the row within minutes, and the row was let go then).
    [[nodiscard]] bool Esperou() { return FSolta.get(); }

    // The attachment of AConexao as the monitoring tables name it.
    [[nodiscard]] static qint64 Anexo(Connection& AConexao) { return EsperaNaTrava::Anexo(AConexao); }

private:
    Connection FDono;
    Connection FMonitor;
    std::unique_ptr<Transaction> FTransacao;
    std::future<bool> FSolta;
};
