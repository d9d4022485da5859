#pragma once

// The look-up services on a test database, with [CONSULTAS] of a temporary data root pointing at
// a local HTTPS server: ViaCEP under "/ws/", the registry services under "/receitaws/",
// "/brasilapi/" and "/minhareceita/". The recorded answers live in tests/data/consultas/.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QVariant>

#include "tests/support/FakeSefazServer.h"
#include "tests/support/TempDataRoot.h"
#include "tests/support/TestDmConexao.h"

// A recorded answer of tests/data/consultas/ (e.g. "viacep-encontrado.json").
[[nodiscard]] QByteArray RespostaGravada(const char* nome);
// A JSON answer with status 200, or the given one.
[[nodiscard]] FakeSefazServer::Reply RespostaJson(const QByteArray& corpo, int status = 200);

// Points [CONSULTAS] of the current data root's config.ini at the server (paths above), trusting
// the test CA.
void ApontarConsultas(FakeSefazServer& AServidor);

class ConsultasTeste : public ::testing::Test
{
protected:
    ConsultasTeste();
    // Frees both services, so the next test makes them afresh.
    ~ConsultasTeste() override;

    // Writes one key of [CONSULTAS] in config.ini (read when a service instance is made).
    void Configurar(const QString& AChave, const QVariant& AValor);

    TempDataRoot FRaiz;
    TestDmConexao FTeste;
    FakeSefazServer FServidor;
};
