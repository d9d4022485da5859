#pragma once

// Replaces CAD_IBPT with an IBPT file in one transaction of its own: the old rows deleted, the
// sentinel '00000000' 'DIVERSOS', then each item whose code has eight characters (NCM codes;
// NBS and service codes are skipped) under the table's key, the code and its IPI exception: a
// code's rows with different exceptions are all kept, the first item of a code and exception
// winning. Either the whole table
// is replaced or nothing changes. Messages go to the message presenter; lines the reader rejects
// and the failure of a run go to the error handler (the window's "Erros" page).

#include <functional>

#include <QString>

class Connection;

class TImportacaoIBPT
{
public:
    explicit TImportacaoIBPT(Connection& AConexao) : FConexao(AConexao) {}

    // One line for the error page.
    void SetOnErro(std::function<void(const QString&)> AEvento) { FOnErro = std::move(AEvento); }
    // The file's labels, once it was read: version, "start a end", key, source.
    void SetOnCabecalho(std::function<void(const QString&, const QString&, const QString&, const QString&)> AEvento)
    {
        FOnCabecalho = std::move(AEvento);
    }
    // Called every 100 items (the window processes its messages there).
    void SetOnProgresso(std::function<void(int)> AEvento) { FOnProgresso = std::move(AEvento); }

    // The file checks, in order: "Selecione um arquivo!", "Arquivo não encontrado!",
    // "Arquivo deve ser .CSV!"; empty when the name will do.
    [[nodiscard]] static QString VerificarArquivo(const QString& AArquivo);

    // The file check (its message shown), then the import. True when the table was replaced.
    bool Executar(const QString& AArquivo);
    // Rows written by the last successful run, the sentinel included.
    [[nodiscard]] int Quantidade() const { return FQuantidade; }
    [[nodiscard]] bool Executando() const { return FExecutando; }

private:
    bool Importar(const QString& AArquivo);

    Connection& FConexao;
    std::function<void(const QString&)> FOnErro;
    std::function<void(const QString&, const QString&, const QString&, const QString&)> FOnCabecalho;
    std::function<void(int)> FOnProgresso;
    int FQuantidade = 0;
    bool FExecutando = false;
};
