#pragma once

#include <optional>

// The INI files of this computer: config.ini in the data root names the database (server,
// path, port) and remembers the last company chosen at login; the scale settings file
// <data root>/Binarios/Zavo.ini holds the serial scale. Every operation opens the file afresh,
// reads or writes, and lets it go; values are written at once. A missing key gives its
// default; a file that cannot be read or written raises InputOutputError to the caller.

#include <QString>
#include <QVariant>

class TParametrosBalanca;

struct TDadosBancoDados
{
    QString BancoDados;  // database path
    QString Endereco;    // server; empty opens the database with the embedded engine
    int Porta = 3050;
    QString TipoConexao;  // "LOCAL" or "REDE", kept for the server-settings window only
    // The database user the program connects and backs up as; empty means SYSDBA (and, when
    // saved, keeps the stored one).
    QString Usuario;
};

class TInfFile
{
public:
    // The INI unit's own two-field record (a namesake of the company session's record).
    struct TDadosEmpresa
    {
        int CodigoEmpresa = 1;
        QString NomeEmpresa;
    };

    // Keeps the path and creates its folder (with parents) when missing.
    explicit TInfFile(const QString& ACaminhoArquivoINI);

    [[nodiscard]] const QString& ArquivoINI() const { return FArquivoINI; }
    [[nodiscard]] bool ArquivoINIExiste() const;

    // [PARAMETROS] Server (default empty), Database (default ObterCaminhoBancoPadrao),
    // Porta (default 3050), TipoConexao (default "LOCAL"), Usuario (default empty: SYSDBA).
    [[nodiscard]] TDadosBancoDados CarregarConfigBancoDados() const;
    // Server, Database, Porta, TipoConexao (Usuario when not empty, and the database password
    // ASenha when given, enciphered as the program's other secrets: TSegredos) in one save of
    // the file.
    void GravarConfigBancoDados(const TDadosBancoDados& ADados,
                                const std::optional<QString>& ASenha = std::nullopt) const;
    // [PARAMETROS] Database, default "Zavo.FDB".
    [[nodiscard]] QString LerCaminhoDatabase() const;
    // [PARAMETROS] Server, default empty (the embedded database).
    [[nodiscard]] QString LerServidorDatabase() const;
    // [PARAMETROS] SenhaBanco: the database password for a server, default the program's
    // built-in value; kept enciphered (a value stored in the clear is still read). Never logged
    // or shown. Raises PlatformError for a damaged enciphered value.
    [[nodiscard]] QString LerSenhaBancoDados() const;
    // [PARAMETROS] ChaveCriptografia, read only: the text cipher's default key, read once at
    // start-up (TCriptografia::DefinirChavePadrao); default the program's built-in key. Never
    // written, logged or shown.
    [[nodiscard]] QString LerChaveCriptografia() const;

    // <data root>/DB/Zavo.FDB, or <project>/BancoDados/Zavo.FDB when the program runs from a
    // build folder ".../Executavel/Debug/" or ".../Executavel/Release/" (exactly that case).
    [[nodiscard]] static QString ObterCaminhoBancoPadrao();
    [[nodiscard]] static QString ObterCaminhoBancoPadrao(const QString& APastaExecutavel);

    // [EMPRESA] CodigoEmpresa, and NomeEmpresa only when the name is not empty.
    void GravarUltimaEmpresa(int ACodigoEmpresa, const QString& ANomeEmpresa) const;
    [[nodiscard]] TDadosEmpresa CarregarUltimaEmpresa() const;

    // [BALANCA] of <data root>/Binarios/Zavo.ini, texts trimmed: Modelo ("balNenhum"),
    // Porta ("COM1"), TimeOut (2000), Baudrate (4800), MascaraBalanca ("2CCCC0TTTTTTDV").
    void GetConfigBalanca(TParametrosBalanca& AParametros) const;

    // One key typed by the kind of the default (TipoDoValor): an int for "Integer", a double
    // for "Float", a TDateTime for "DateTime", a bool for "Boolean", else the text.
    [[nodiscard]] QVariant LerItemINI(const QString& ASecao, const QString& AChave, const QVariant& AValorPadrao) const;
    void GravarItemINI(const QString& ASecao, const QString& AChave, const QVariant& AValor) const;
    // "Integer", "Float", "DateTime", "Boolean" or "String".
    [[nodiscard]] static QString TipoDoValor(const QVariant& AValor);

private:
    QString FArquivoINI;
};
