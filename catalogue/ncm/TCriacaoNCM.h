#pragma once

// Creates, in one transaction of its own, every CAD_NCM row missing for a code of the IBPT
// table ('SIM', not of relevant scale), with the wait box and its progress; all rows or none.

#include <functional>

class Connection;

class TCriacaoNCM
{
public:
    explicit TCriacaoNCM(Connection& AConexao) : FConexao(AConexao) {}

    // Called every 50 rows read (the window processes its messages there).
    void SetOnProgresso(std::function<void(int)> AEvento) { FOnProgresso = std::move(AEvento); }

    // Shows its outcome; true when the rows were committed.
    bool Executar();
    // Rows read (created or already there) by the last successful run.
    [[nodiscard]] int Processados() const { return FProcessados; }
    [[nodiscard]] int Criados() const { return FCriados; }
    [[nodiscard]] bool Executando() const { return FExecutando; }

private:
    void Criar();

    Connection& FConexao;
    std::function<void(int)> FOnProgresso;
    int FProcessados = 0;
    int FCriados = 0;
    bool FExecutando = false;
};
