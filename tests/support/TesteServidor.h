#pragma once

// A test on the Firebird server of the ctest fixture "firebird_server" (TestServer.h), where
// terminals race for the same rows: SetUp copies this executable's template database to
// "<suite>-<test>.fdb" on the server and opens FConexao on it, or skips the test when no server
// is available here; TearDown closes it and removes the file. A fixture with a SetUp of its own
// calls this one first and returns when IsSkipped().

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include "platform/db/Connection.h"
#include "platform/db/ConnectionParams.h"
#include "tests/support/TestServer.h"

class TesteServidor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const ::testing::TestInfo* teste = ::testing::UnitTest::GetInstance()->current_test_info();
        QString arquivo = QStringLiteral("%1-%2.fdb")
                              .arg(QString::fromLatin1(teste->test_suite_name()), QString::fromLatin1(teste->name()));
        arquivo.replace(u'/', u'-');
        const auto p = TestServer::templateCopy(arquivo);
        if (!p)
            GTEST_SKIP() << TestServer::motivo().toStdString();
        FParams = *p;
        FConexao.open(FParams);
    }
    void TearDown() override
    {
        if (FConexao.isOpen())
            FConexao.close();
        if (!FParams.database.isEmpty())
            QFile::remove(FParams.database);
    }

    ConnectionParams FParams;
    Connection FConexao;
};
