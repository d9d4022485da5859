#pragma once

// The finance postings on the shop's Firebird server: a copy of the server's template database
// per test with company 1, statements run and read back through attachments of their own, and
// two postings run at once on two attachments, the first held at its hook before the commit.

#include <functional>
#include <future>
#include <optional>
#include <utility>

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include "finance/banco/TSaldoContaCorrente.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "tests/support/AoMesmoTempo.h"
#include "tests/support/TestServer.h"

class ServidorFinanceiro : public ::testing::Test
{
protected:
    // The copy "<prefixo>-<test>.fdb" with company 1 "Loja"; skips without the server fixture.
    void prepararBanco(const QString& prefixo)
    {
        const QString arquivo =
            QStringLiteral("%1-%2.fdb")
                .arg(prefixo, QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name())
                                  .replace(u'/', u'-')); // a case of a table names its file too
        FParams = TestServer::templateCopy(arquivo);
        if (!FParams)
            GTEST_SKIP() << TestServer::motivo().toStdString();
        FParams->forcedWrites = false;
        executar(QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Loja')"));
    }
    void TearDown() override
    {
        if (FParams)
            QFile::remove(FParams->database);
    }
    static void executar(Connection& c, const QString& sql)
    {
        Query q(c, sql);
        q.execute();
    }
    // Through an attachment of its own, committed.
    void executar(const QString& sql)
    {
        Connection c;
        c.open(*FParams);
        executar(c, sql);
        c.close();
    }
    // The first column of the first row, through an attachment of its own.
    QString valor(const QString& sql)
    {
        Connection c;
        c.open(*FParams);
        Query q(c, sql);
        q.open();
        const QString r = q.field(0).asString();
        q.close();
        c.close();
        return r;
    }
    // Register 1 of user 1 open on "CX01" and account 1 of bank 341 holding 500, for the
    // settlements of titles.
    void caixaEConta()
    {
        executar(QStringLiteral("INSERT INTO CAIXA (ID, EMPRESA, ID_USUARIO, NOME_TERMINAL, STATUS)"
                                " VALUES (1, 1, 1, 'CX01', 'ABERTO')"));
        executar(QStringLiteral("INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, BANCO, SALDOINICIAL, SALDO, ATIVO)"
                                " VALUES (1, 1, 341, 500, 500, 'SIM')"));
    }
    // The account's stored balance minus the balance rule's, through an attachment of its own
    // ("0,00" when they agree).
    QString diferencaConta(int conta = 1)
    {
        Connection c;
        c.open(*FParams);
        const Currency d = TSaldoContaCorrente(c).ConferirSaldo(conta);
        c.close();
        return d.toText(2, false);
    }
    // Runs `primeiro` on one attachment held at its hook until `segundo` has started on another,
    // then lets both finish; their outcomes ("OK" or the message). P is a posting class with
    // DefinirAntesDeConfirmar.
    template <class P>
    std::pair<QString, QString> aoMesmoTempo(const std::function<void(P&)>& primeiro,
                                             const std::function<void(P&)>& segundo)
    {
        return AoMesmoTempo<P>(*FParams, primeiro, segundo);
    }
    // The other order: `primeiro` held until `segundo` has given up on its rows (AoMesmoTempoRetido).
    template <class P>
    std::pair<QString, QString> retidoAlemDaEspera(const std::function<void(P&)>& primeiro,
                                                   const std::function<void(P&)>& segundo)
    {
        return AoMesmoTempoRetido<P>(*FParams, primeiro, segundo);
    }

    std::optional<ConnectionParams> FParams;
};
