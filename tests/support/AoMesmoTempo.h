#pragma once

// Two terminals at once on the Firebird server: a posting class P (built on a Connection, with
// DefinirAntesDeConfirmar) on each of two attachments of one database, the first held at its
// hook just before its commit until the second has started, then both let finish.

#include <functional>
#include <future>
#include <utility>

#include <QString>

#include "platform/db/Connection.h"
#include "platform/db/ConnectionParams.h"

// The outcomes of `primeiro` and `segundo`: "OK", or the text of what they raised.
template <class P>
std::pair<QString, QString> AoMesmoTempo(const ConnectionParams& banco, const std::function<void(P&)>& primeiro,
                                         const std::function<void(P&)>& segundo)
{
    Connection c1, c2;
    c1.open(banco);
    c2.open(banco);
    std::promise<void> chegou, soltar;
    std::shared_future<void> solta = soltar.get_future().share();
    P a(c1), b(c2);
    a.DefinirAntesDeConfirmar([&chegou, solta] {
        chegou.set_value();
        solta.wait();
    });
    auto rodar = [](const std::function<void(P&)>& acao, P& p) {
        try {
            acao(p);
            return QStringLiteral("OK");
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
    };
    std::future<QString> ra = std::async(std::launch::async, [&] { return rodar(primeiro, a); });
    chegou.get_future().wait();
    std::future<QString> rb = std::async(std::launch::async, [&] { return rodar(segundo, b); });
    soltar.set_value();
    std::pair<QString, QString> r{ra.get(), rb.get()};
    c1.close();
    c2.close();
    return r;
}
