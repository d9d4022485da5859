#pragma once

// What the tests of the real start-up under an X server share around IniciarSistema:
//
// - TVigiaXvfb, a guard, never a time a test relies on: a window the script never sees would
//   leave the program waiting, holding the embedded engine's lock that other test programs wait
//   for; after the limit the test program ends with a line on standard error.
// - IniciarZavo: the real start-up as the program's main runs it.
// - ExecutarNaSessao and LinhasNaSessao: a statement, and every row of a query (columns joined by
//   "|", rows by ", "), on the program's own connection once the start-up has opened it.
//
//     TVigiaXvfb vigia("MeuTesteXvfb");
//     EXPECT_EQ(IniciarZavo(opcoes), 0);

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include <QString>
#include <QStringList>

#include "app/IniciarSistema.h"
#include "core/TdmConexao.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

class TVigiaXvfb
{
public:
    explicit TVigiaXvfb(std::string nome, std::chrono::minutes limite = std::chrono::minutes(4))
        : FNome(std::move(nome))
    {
        FVigia = std::thread([this, limite] {
            std::unique_lock<std::mutex> trava(FGuarda);
            if (!FTerminou.wait_for(trava, limite, [this] { return FFim; })) {
                std::fprintf(stderr, "%s: no progress in %d minutes; a window was left waiting\n", FNome.c_str(),
                             static_cast<int>(limite.count()));
                // The failures reported so far (which window came unexpected, and what it said)
                // are still in the buffer of standard output: _Exit would drop them.
                std::fflush(nullptr);
                std::_Exit(1);
            }
        });
    }
    ~TVigiaXvfb()
    {
        {
            const std::lock_guard<std::mutex> trava(FGuarda);
            FFim = true;
        }
        FTerminou.notify_one();
        FVigia.join();
    }
    TVigiaXvfb(const TVigiaXvfb&) = delete;
    TVigiaXvfb& operator=(const TVigiaXvfb&) = delete;

private:
    std::string FNome;
    std::mutex FGuarda;
    std::condition_variable FTerminou;
    bool FFim = false;
    std::thread FVigia;
};

inline int IniciarZavo(const TOpcoesInicio& AOpcoes)
{
    int argc = 1;
    char nome[] = "zavo";
    char* argv[] = {nome, nullptr};
    return IniciarSistema(argc, argv, AOpcoes);
}

inline void ExecutarNaSessao(const QString& ASql)
{
    Query q(dmConexao->DBConexao, ASql);
    q.execute();
}

// Every row of the query on this connection, columns joined by "|", rows by ", ".
inline QString LinhasDaConsulta(Connection& AConexao, const QString& ASql)
{
    Query q(AConexao, ASql);
    QStringList linhas;
    for (q.open(); !q.eof(); q.next()) {
        QStringList campos;
        for (int i = 0; i < q.fieldCount(); ++i)
            campos << q.field(i).asString();
        linhas << campos.join(u'|');
    }
    return linhas.join(QStringLiteral(", "));
}

inline QString LinhasNaSessao(const QString& ASql) { return LinhasDaConsulta(dmConexao->DBConexao, ASql); }
