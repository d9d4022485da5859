#pragma once

// Who is logged in and what that user may do. The login starts the session, the shut-down
// ends it; every window asks it for rights. Rights hold as they stand now: every rights test
// and every administrator check reads the user's row (level, active, blocked) and his rights
// again, so a change made at another terminal holds from the user's next window or action. A
// user made inactive, blocked or deleted meanwhile is told so, his session ends and the program goes
// back to the login (a hook the start-up installs). Rights are a sorted set of keys
// "FORM|RIGHT"; user 1 and any user of level "ADMIN" are super-users and need none. They are
// read with the company the user works in: the active company of the company session (the one
// chosen at the login, under which the users editor keeps them), or the company on the user's
// own row (FK_EMPRESA) while none is active; a window acting on another company asks for that
// company's rights (TemPermissaoNaEmpresa).
//
// One instance for the whole run, reached through the global `SessaoUsuario`: the start-up
// makes it (tests make a fresh one); while it lives it is the global and the name the message
// service puts in front of its texts. UI thread only. No operation raises: database failures
// are logged and shown.

#include <functional>
#include <set>

#include <QString>

#include "platform/money/TDateTime.h"

class TSessaoUsuario
{
public:
    TSessaoUsuario();
    ~TSessaoUsuario();
    TSessaoUsuario(const TSessaoUsuario&) = delete;
    TSessaoUsuario& operator=(const TSessaoUsuario&) = delete;

    // Keeps id, name and login and stamps the login time; for an active user also reads level
    // and company, loads the rights (super-users: none), logs an administrator's login and
    // records the access on the user's row. An inactive or missing user stays logged in with
    // the level and company it had and no rights.
    void IniciarSessao(int AUsuarioID, const QString& ANome, const QString& ALogin);
    // Back to no user; the database is not touched.
    void EncerrarSessao();
    [[nodiscard]] bool EstaLogado() const { return FUsuarioID > 0; }
    // Logged in and a super-user as the user's row stands now (ConferirUsuario).
    [[nodiscard]] bool EhAdministrador();
    // Reads the user's row again: level and company, and for a user who is no super-user his
    // rights. A user made inactive, blocked (BLOQUEADO) or deleted since is told so ("Seu
    // usuário foi excluído."), logged, logged out and handed to the hook; False then, and when
    // nobody is logged in. A row that cannot be read leaves no rights and no level (the failure
    // is shown and logged).
    [[nodiscard]] bool ConferirUsuario();
    // Re-reads the rights of the logged-in user.
    void CarregarPermissoes();
    // The form code is only upper-cased (not trimmed); the right is a name such as
    // "PODE_INCLUIR". Reads the user's row and rights first (ConferirUsuario).
    [[nodiscard]] bool TemPermissao(const QString& ACodigoFormulario, const QString& ATipoPermissao);
    // The same test for the rights the user holds in company AEmpresa, whichever is active.
    [[nodiscard]] bool TemPermissaoNaEmpresa(const QString& ACodigoFormulario, const QString& ATipoPermissao,
                                             int AEmpresa);
    // Run after a session ended because the user was made inactive or blocked: the program
    // goes back to the login. None by default.
    void DefinirAoPerderAcesso(std::function<void()> AGancho) { FAoPerderAcesso = std::move(AGancho); }

    [[nodiscard]] bool PodeVisualizarForm(const QString& ACodigo);
    [[nodiscard]] bool PodeAcessarFormulario(const QString& ACodigo);
    [[nodiscard]] bool PodeIncluirForm(const QString& ACodigo);
    [[nodiscard]] bool PodeAlterarForm(const QString& ACodigo);
    [[nodiscard]] bool PodeExcluirForm(const QString& ACodigo);
    [[nodiscard]] bool PodeImprimirForm(const QString& ACodigo);
    [[nodiscard]] bool PodeExportarForm(const QString& ACodigo);
    [[nodiscard]] bool PodeAprovarForm(const QString& ACodigo);
    [[nodiscard]] bool PodeCancelarForm(const QString& ACodigo);
    // Without a form: viewing and printing need a user, changes need an administrator.
    [[nodiscard]] bool PodeVisualizar() const { return EstaLogado(); }
    [[nodiscard]] bool PodeImprimir() const { return EstaLogado(); }
    [[nodiscard]] bool PodeIncluir() { return EhAdministrador(); }
    [[nodiscard]] bool PodeAlterar() { return EhAdministrador(); }
    [[nodiscard]] bool PodeExcluir() { return EhAdministrador(); }

    // DATA_ULTIMO_ACESSO today and ONLINE 'SIM' on the user's row.
    void AtualizarUltimoAcesso();
    [[nodiscard]] QString ObterResumoSessao() const;

    [[nodiscard]] int UsuarioID() const { return FUsuarioID; }
    [[nodiscard]] const QString& NomeUsuario() const { return FNomeUsuario; }
    [[nodiscard]] const QString& LoginUsuario() const { return FLoginUsuario; }
    [[nodiscard]] TDateTime DataLogin() const { return FDataLogin; }
    // CAD_USUARIO.NIVEL trimmed and upper-cased.
    [[nodiscard]] const QString& NivelUsuario() const { return FNivelUsuario; }
    // CAD_USUARIO.FK_EMPRESA, the company recorded on the user's row.
    [[nodiscard]] int EmpresaID() const { return FEmpresaID; }
    // The company the loaded rights were read with; 0 before they are read.
    [[nodiscard]] int EmpresaPermissoes() const { return FEmpresaPermissoes; }
    // User 1 or level "ADMIN".
    [[nodiscard]] bool SuperUsuario() const;
    // How many right keys are loaded.
    [[nodiscard]] int QuantidadePermissoes() const { return static_cast<int>(FPermissoes.size()); }

private:
    void LimparPermissoes();
    // The keys of the user's rights in force in that company. Raises DbError.
    [[nodiscard]] std::set<QString> LerPermissoes(int AEmpresa) const;
    // The active company of the company session, else FEmpresaID.
    [[nodiscard]] int EmpresaDeTrabalho() const;

    int FUsuarioID = 0;
    QString FNomeUsuario;
    QString FLoginUsuario;
    TDateTime FDataLogin;
    QString FNivelUsuario;
    int FEmpresaID = 0;
    std::set<QString> FPermissoes;
    bool FPermissoesCarregadas = false;
    int FEmpresaPermissoes = 0;
    TDateTime FDataCarregamento;
    TSessaoUsuario* FAnterior = nullptr;
    std::function<void()> FAoPerderAcesso;
};

// The program's user session; nullptr when none exists.
extern TSessaoUsuario* SessaoUsuario;
