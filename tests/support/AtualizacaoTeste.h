#pragma once

// The update check's surroundings for a test: a local HTTPS server (no client certificate) that
// serves the descriptor at "/zavo/versao.txt", config.ini's [PARAMETROS] EnderecoAtualizacao
// pointing at it with the test CA trusted, and a temporary program folder that may hold a test
// script as "Updater", which writes down what it received. The data root must be set first
// (TempDataRoot).

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>

#include "tests/support/FakeSefazServer.h"

class AtualizacaoTeste
{
public:
    AtualizacaoTeste();
    ~AtualizacaoTeste();
    AtualizacaoTeste(const AtualizacaoTeste&) = delete;
    AtualizacaoTeste& operator=(const AtualizacaoTeste&) = delete;

    // The next answer at the descriptor's address.
    void Descritor(const QByteArray& ACorpo, int AStatus = 200);
    // Puts the test script in the program folder as "Updater".
    void InstalarAtualizador();
    // What the script received: the number of arguments, each argument, then its working folder.
    // Waits for the detached script to write it down (empty when it never ran).
    [[nodiscard]] QStringList ChamadaDoAtualizador(int AEsperaMs = 30000) const;
    [[nodiscard]] bool AtualizadorChamado() const;
    // The program folder, canonical, without a final separator.
    [[nodiscard]] QString Pasta() const;

    FakeSefazServer Servidor;
    QString Endereco;

private:
    QTemporaryDir FPasta;
};
