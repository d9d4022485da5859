#pragma once

// Two terminals at once on the Firebird server: a posting class P (built on a Connection, with
// DefinirAntesDeConfirmar) on each of two attachments of one database, the first held at its
// hook just before its commit until the second is seen waiting on a row the first holds (a
// table whose rows the first's transaction locked, updated or deleted), or has finished without
// meeting one (refused before, or on rows the first does not hold); then the first is let go.
// The order is forced by the rows held, never by the clock: the second's lock wait is long
// enough to outlast the first's commit on a loaded machine, so it is never waited out.

#include <chrono>
#include <functional>
#include <future>
#include <utility>

#include <QDeadlineTimer>
#include <QString>
#include <QThread>

#include <gtest/gtest.h>

#include "platform/db/Connection.h"
#include "platform/db/ConnectionParams.h"
#include "tests/support/EsperaNaTrava.h"

namespace AoMesmoTempoDetalhe {
// "OK", or the text of what `acao` raised.
template <class P>
QString Rodar(const std::function<void(P&)>& acao, P& p)
{
    try {
        acao(p);
        return QStringLiteral("OK");
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

// Holds `a` at its hook just before its commit: `chegou` is set there, and `a` goes on once
// `soltar` is set.
template <class P>
void ReterAntesDeConfirmar(P& a, std::promise<void>& chegou, std::promise<void>& soltar)
{
    std::shared_future<void> solta = soltar.get_future().share();
    a.DefinirAntesDeConfirmar([&chegou, solta] {
        chegou.set_value();
        solta.wait();
    });
}
} // namespace AoMesmoTempoDetalhe

// The outcomes of `primeiro` and `segundo`: "OK", or the text of what they raised.
template <class P>
std::pair<QString, QString> AoMesmoTempo(const ConnectionParams& banco, const std::function<void(P&)>& primeiro,
                                         const std::function<void(P&)>& segundo)
{
    Connection c1, c2, monitor;
    c1.open(banco);
    c2.open(EsperaNaTrava::ComEspera(banco, EsperaNaTrava::Longa));
    monitor.open(banco);
    const EsperaNaTrava::TLado dono = EsperaNaTrava::DoAnexo(c1);
    const EsperaNaTrava::TLado outro = EsperaNaTrava::DoAnexo(c2);
    std::promise<void> chegou, soltar;
    P a(c1), b(c2);
    AoMesmoTempoDetalhe::ReterAntesDeConfirmar(a, chegou, soltar);
    const auto rodar = &AoMesmoTempoDetalhe::Rodar<P>;
    std::future<QString> ra = std::async(std::launch::async, [&] { return rodar(primeiro, a); });
    chegou.get_future().wait();
    std::future<QString> rb = std::async(std::launch::async, [&] { return rodar(segundo, b); });
    bool visto = false;
    const QDeadlineTimer prazo(std::chrono::minutes(3));
    while (!visto && !prazo.hasExpired()) {
        visto = rb.wait_for(std::chrono::seconds(0)) == std::future_status::ready ||
                EsperaNaTrava::EsperaPeloDono(monitor, outro, dono);
        if (!visto)
            QThread::msleep(20);
    }
    EXPECT_TRUE(visto) << "the second terminal neither waited on the first's rows nor finished";
    soltar.set_value();
    std::pair<QString, QString> r{ra.get(), rb.get()};
    c1.close();
    c2.close();
    monitor.close();
    return r;
}

// The other order: `primeiro` held at its hook until `segundo`, on an attachment whose lock wait
// is EsperaNaTrava::Curta, has run to its end (it gives up on a row the first holds, or meets
// none); only then is the first let go. The outcomes, as AoMesmoTempo gives them.
template <class P>
std::pair<QString, QString> AoMesmoTempoRetido(const ConnectionParams& banco, const std::function<void(P&)>& primeiro,
                                               const std::function<void(P&)>& segundo)
{
    Connection c1, c2;
    c1.open(banco);
    c2.open(EsperaNaTrava::ComEspera(banco, EsperaNaTrava::Curta));
    std::promise<void> chegou, soltar;
    P a(c1), b(c2);
    AoMesmoTempoDetalhe::ReterAntesDeConfirmar(a, chegou, soltar);
    const auto rodar = &AoMesmoTempoDetalhe::Rodar<P>;
    std::future<QString> ra = std::async(std::launch::async, [&] { return rodar(primeiro, a); });
    chegou.get_future().wait();
    const QString rb = rodar(segundo, b);
    soltar.set_value();
    std::pair<QString, QString> r{ra.get(), rb};
    c1.close();
    c2.close();
    return r;
}
