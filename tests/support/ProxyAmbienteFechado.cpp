/*
 * Sets every listed proxy variable to one URL on a port that LocalListener reports closed. The
 * destructor unsets them rather than restoring any earlier values.
 */
#include "ProxyAmbienteFechado.h"

#include <QByteArray>
#include <QtGlobal>

#include "LocalListener.h"

namespace {

const char* const Nomes[] = {"https_proxy", "HTTPS_PROXY", "http_proxy", "all_proxy", "ALL_PROXY"};

} // namespace

ProxyAmbienteFechado::ProxyAmbienteFechado()
{
    const QByteArray fechado = "http://127.0.0.1:" + QByteArray::number(LocalListener::closedPort());
    for (const char* nome : Nomes)
        qputenv(nome, fechado);
}

ProxyAmbienteFechado::~ProxyAmbienteFechado()
{
    for (const char* nome : Nomes)
        qunsetenv(nome);
}
