#pragma once

// The program's data module: the single connection to the Firebird database (DBConexao), its
// transaction (FDTransacao), the shared queries every subsystem uses, and this computer's
// terminal name. One instance, reached through the global `dmConexao`; tests install their
// own on a test database.
//
// Transactions: a multi-row posting starts FDTransacao only when none is active
// (IniciarTransacao), commits it at the end (ConfirmarTransacao) and rolls it back on failure
// (CancelarTransacao). Outside it each statement commits at once. While any writing transaction
// of DBConexao is open, the one-way messages wait for its end (TMensagensAdiadas). UI thread only.

#include <functional>

#include <QString>

#include "core/TInfFile.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

// What QryCaixaUsuario binds before every open besides the terminal name: the active company
// and the session user (0 when there is no session).
struct TParametrosCaixaUsuario
{
    int EMPRESA = 0;
    int ID_USUARIO = 0;
};
using TProvedorCaixaUsuario = std::function<TParametrosCaixaUsuario()>;

class TdmConexao
{
public:
    TdmConexao();
    ~TdmConexao();
    TdmConexao(const TdmConexao&) = delete;
    TdmConexao& operator=(const TdmConexao&) = delete;

    // Connects with the config.ini settings: an empty (trimmed) server opens the embedded
    // database, creating it with its folders when it does not exist yet (a relative path is
    // taken from the data root; see PrepararBancoEmbarcado); any other server is reached at
    // "server/port:database" as SYSDBA with `ASenha`. Closes a previous connection first.
    // Raises DbError with Firebird's message. Checkpoint of the seam: "conexao.travar" (before an
    // embedded database's lock is taken).
    void Conectar(const TDadosBancoDados& ADados, const QString& ASenha);
    // The attachment Conectar makes of the settings.
    [[nodiscard]] static ConnectionParams ParametrosConexao(const TDadosBancoDados& ADados, const QString& ASenha);
    // What to tell the person when opening the database failed with Firebird's AErro: for the
    // two commonest failures (another program holds the embedded file; the user may not write
    // it) a Portuguese text naming ABanco and what to do; empty for any other failure.
    [[nodiscard]] static QString ExplicarFalhaConexao(const QString& AErro, const QString& ABanco);
    [[nodiscard]] bool EstaConectado() const;
    // Rolls back every active transaction (nothing is committed) and closes the connection.
    // "Erro ao desconectar do banco: " + message.
    void Desconectar();
    // Starts FDTransacao unless it is active. "Erro ao iniciar transação: " + message.
    void IniciarTransacao();
    // Commits FDTransacao when active. "Erro ao confirmar transação: " + message.
    void ConfirmarTransacao();
    // Rolls FDTransacao back when active. "Erro ao cancelar transação: " + message.
    void CancelarTransacao();
    [[nodiscard]] bool EmTransacao() const;

    // Binds EMPRESA, ID_USUARIO and NOME_TERMINAL of QryCaixaUsuario; runs before every open.
    void QryCaixaUsuarioBeforeOpen();
    // The default provider reads the active company and the session user.
    void DefinirProvedorCaixaUsuario(TProvedorCaixaUsuario AProvedor);

    // Registers this computer as a terminal of the active company (inserting its row with the
    // defaults the first time, else refreshing IP and DT_ULTIMA_ATUALIZACAO) and makes it the
    // company session's current terminal. The row is this computer's (IdentidadeComputador), whatever
    // its short name: the first computer of a short name adopts that name's rows an older version
    // left without a computer (every company's at once, with their open registers); another
    // computer of the same short name gets a row of its own under the first free name among "NOME",
    // "NOME-2", "NOME-3"... (the name this computer has in another company first). Raises PlatformError "Empresa não selecionada. ..."
    // without a company; any later failure is logged and raised as "Erro ao inicializar
    // terminal: " + message.
    void InicializarTerminal();
    // This computer's name: the host name up to its first dot, whole, as the system gives it.
    [[nodiscard]] QString Getcomputer() const;
    // Who this computer is, whatever its short name: its machine id (/etc/machine-id, else an id
    // made once and kept in the data root) and its full host name.
    [[nodiscard]] QString IdentidadeComputador() const;
    // The first IPv4 address of an interface that is up, running and not loopback;
    // "127.0.0.1" when there is none.
    [[nodiscard]] QString EnderecoIPLocal() const;
    // Tests name the computer and its address; an empty function restores the system's.
    void DefinirProvedorNomeComputador(std::function<QString()> AProvedor);
    void DefinirProvedorEnderecoIP(std::function<QString()> AProvedor);
    void DefinirProvedorIdentidadeComputador(std::function<QString()> AProvedor);

    Connection DBConexao;
    Transaction& FDTransacao;
    Query QryConsulta;
    Query QryExecute;
    Query QryNFCe_OFF; // the company's off-line NFC-e not yet sent: TLembreteNFCeOffline::Sql, :EMPRESA
    Query QryTerminal;
    Query QryCaixaUsuario;
    Query QryConfiguraPermissao;
    Query QryFormularios;
    // This computer's terminal name, set by the terminal registration.
    QString NomeTerminal;

private:
    TProvedorCaixaUsuario FProvedorCaixaUsuario;
    std::function<QString()> FProvedorNomeComputador;
    std::function<QString()> FProvedorEnderecoIP;
    std::function<QString()> FProvedorIdentidade;
    bool FExecucaoMarcada = false; // this run's start told to the sale's turn (Conectar)
};

// The program's instance (created by the main window); nullptr until then.
extern TdmConexao* dmConexao;

// The connection of `dmConexao`, for the services that reach it through the global. Raises
// DbError when there is no data module.
[[nodiscard]] Connection& ConexaoDoPrograma();
