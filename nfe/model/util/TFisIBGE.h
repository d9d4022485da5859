#pragma once

// The IBGE municipality table: code, name and state of every Brazilian municipality, built into
// the program. A file "FisIBGE.txt" in the table's folder, in the same CSV format, replaces the
// built-in rows (a local correction); nothing is written there or downloaded.

#include <QHash>
#include <QList>
#include <QString>

struct TFisIBGECidade
{
    int CodMunicipio = 0;
    QString Municipio;
    int CodUF = 0;
    QString UF;
};

class TFisIBGE
{
public:
    TFisIBGE() = default;

    // Full path of the replacement file; the rows are read again when it changes or the file
    // appears, changes or goes away.
    [[nodiscard]] const QString& ArquivoCache() const { return FArquivoCache; }
    void SetArquivoCache(const QString& arquivo);

    // The municipality with that code; nullptr when none. Raises PlatformError
    // "Arquivo de municípios inválido: <file> (linha N)" when the replacement file cannot be read.
    [[nodiscard]] const TFisIBGECidade* BuscarPorCodigo(int codigo);
    // The municipality of that name in that state, names compared folded (see DobrarNome),
    // state letters in any case; nullptr when none. Raises as BuscarPorCodigo.
    [[nodiscard]] const TFisIBGECidade* BuscarPorNome(const QString& nome, const QString& uf);

    // Every row, in file order. Raises as BuscarPorCodigo.
    [[nodiscard]] const QList<TFisIBGECidade>& Cidades();

    // Trimmed, upper case, accents removed, apostrophes of any kind and hyphens as blanks, blank
    // runs as one: "Alta Floresta D’Oeste" and "alta floresta d'oeste" fold alike.
    [[nodiscard]] static QString DobrarNome(const QString& nome);

private:
    void Carregar();
    void Ler(const QString& texto, const QString& origem);

    QString FArquivoCache;
    QString FAssinaturaCarregada;
    bool FCarregado = false;
    QList<TFisIBGECidade> FCidades;
    QHash<int, qsizetype> FPorCodigo;
    QHash<QString, qsizetype> FPorNome;
};
