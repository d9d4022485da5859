#pragma once

// The program's data module: the single connection to the Firebird database (DBConexao), its
// transaction (FDTransacao), the shared queries every subsystem uses, and this computer's
// terminal name. One instance, reached through the global `dmConexao`; tests install their
// own on a test database.
//
// Transactions: a multi-row posting starts FDTransacao only when none is active
// (IniciarTransacao), commits it at the end (ConfirmarTransacao) and rolls it back on failure
// (CancelarTransacao). Outside it each statement commits at once. UI thread only.

#include <functional>

#include <QString>

#include "core/TInfFile.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

// What QryCaixaUsuario binds before every open besides the terminal name: the active company
// and the session user. The sessions install the provider; until then both are 0 (no register).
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
    // taken from the data root); any other server is reached at "server/port:database" as
    // SYSDBA with `ASenha`. Closes a previous connection first. Raises DbError with Firebird's
    // message.
    void Conectar(const TDadosBancoDados& ADados, const QString& ASenha);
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
    void DefinirProvedorCaixaUsuario(TProvedorCaixaUsuario AProvedor);

    Connection DBConexao;
    Transaction& FDTransacao;
    Query QryConsulta;
    Query QryExecute;
    Query QryNFCe_OFF;
    Query QryTerminal;
    Query QryCaixaUsuario;
    Query QryConfiguraPermissao;
    Query QryFormularios;
    // This computer's terminal name, set by the terminal registration.
    QString NomeTerminal;

private:
    TProvedorCaixaUsuario FProvedorCaixaUsuario;
};

// The program's instance (created by the main window); nullptr until then.
extern TdmConexao* dmConexao;
