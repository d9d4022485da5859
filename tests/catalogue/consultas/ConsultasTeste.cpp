/*
 * Helpers and the fixture behind the look-up tests: reading recorded answers from the source tree,
 * building JSON replies for the fake server, and writing [CONSULTAS] keys into the temporary data
 * root's config.ini so each service reaches the local server and trusts the test CA.
 */
#include "tests/catalogue/consultas/ConsultasTeste.h"

#include <QFile>

#include "catalogue/consultas/TCEPService.h"
#include "catalogue/consultas/TCNPJService.h"
#include "core/TInfFile.h"
#include "platform/paths/DataRoot.h"
#include "tests/support/TestPki.h"

QByteArray RespostaGravada(const char* nome)
{
    QFile arquivo(QStringLiteral(ZAVO_SOURCE_DIR "/tests/data/consultas/") + QString::fromLatin1(nome));
    // A missing file fails the test without stopping it; readAll then returns an empty array.
    if (!arquivo.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "resposta gravada ausente: " << arquivo.fileName().toStdString();
    return arquivo.readAll();
}

FakeSefazServer::Reply RespostaJson(const QByteArray& corpo, int status)
{
    return FakeSefazServer::Reply {.status = status, .contentType = "application/json; charset=utf-8", .body = corpo};
}

void ApontarConsultas(FakeSefazServer& AServidor)
{
    // The look-ups present no client certificate, so the server must not demand one.
    AServidor.setRequireClientCertificate(false);
    auto configurar = [](const char* chave, const QVariant& valor) {
        TInfFile(DataRoot::path(QStringLiteral("config.ini")))
            .GravarItemINI(QStringLiteral("CONSULTAS"), QString::fromLatin1(chave), valor);
    };
    configurar("UrlViaCEP", AServidor.url(QStringLiteral("/ws/")));
    configurar("UrlReceitaWS", AServidor.url(QStringLiteral("/receitaws/")));
    configurar("UrlBrasilAPI", AServidor.url(QStringLiteral("/brasilapi/")));
    configurar("UrlMinhaReceita", AServidor.url(QStringLiteral("/minhareceita/")));
    configurar("ArquivoCA", TestPki::instance().caPem());
    // Milliseconds; the timeout case lowers it to 1000.
    configurar("TempoLimite", 10000);
}

ConsultasTeste::ConsultasTeste() : FServidor(TestPki::instance())
{
    // Members are built in declaration order, so the temporary data root exists before its
    // config.ini is written here.
    ApontarConsultas(FServidor);
}

ConsultasTeste::~ConsultasTeste()
{
    // The services read configuration only when an instance is made, so releasing them makes the
    // next test's keys take effect.
    TCEPService::ReleaseInstance();
    TCNPJService::ReleaseInstance();
}

void ConsultasTeste::Configurar(const QString& AChave, const QVariant& AValor)
{
    TInfFile(DataRoot::path(QStringLiteral("config.ini"))).GravarItemINI(QStringLiteral("CONSULTAS"), AChave, AValor);
}
