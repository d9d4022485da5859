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
    if (!arquivo.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "resposta gravada ausente: " << arquivo.fileName().toStdString();
    return arquivo.readAll();
}

FakeSefazServer::Reply RespostaJson(const QByteArray& corpo, int status)
{
    return FakeSefazServer::Reply {.status = status, .contentType = "application/json; charset=utf-8", .body = corpo};
}

ConsultasTeste::ConsultasTeste() : FServidor(TestPki::instance())
{
    FServidor.setRequireClientCertificate(false);
    Configurar(QStringLiteral("UrlViaCEP"), FServidor.url(QStringLiteral("/ws/")));
    Configurar(QStringLiteral("UrlReceitaWS"), FServidor.url(QStringLiteral("/receitaws/")));
    Configurar(QStringLiteral("UrlBrasilAPI"), FServidor.url(QStringLiteral("/brasilapi/")));
    Configurar(QStringLiteral("UrlMinhaReceita"), FServidor.url(QStringLiteral("/minhareceita/")));
    Configurar(QStringLiteral("ArquivoCA"), TestPki::instance().caPem());
    Configurar(QStringLiteral("TempoLimite"), 10000);
}

ConsultasTeste::~ConsultasTeste()
{
    TCEPService::ReleaseInstance();
    TCNPJService::ReleaseInstance();
}

void ConsultasTeste::Configurar(const QString& AChave, const QVariant& AValor)
{
    TInfFile(DataRoot::path(QStringLiteral("config.ini"))).GravarItemINI(QStringLiteral("CONSULTAS"), AChave, AValor);
}
