#pragma once

// Points the environment's proxy variables (https_proxy, HTTPS_PROXY, http_proxy, all_proxy,
// ALL_PROXY) at a closed port on 127.0.0.1 for the life of the object and then removes them: a
// client that honoured them would fail to connect.

class ProxyAmbienteFechado
{
public:
    ProxyAmbienteFechado();
    ~ProxyAmbienteFechado();
    ProxyAmbienteFechado(const ProxyAmbienteFechado&) = delete;
    ProxyAmbienteFechado& operator=(const ProxyAmbienteFechado&) = delete;
};
