#pragma once

// The rules of the login window, without a screen: the field checks, the user checks in their
// order (exists, active, not blocked or held, password), the count of wrong passwords that
// blocks a user at the third (the last administrator who can log in is held for
// MinutosRetencao minutes instead, so nobody at a terminal can keep him out for good; the hold
// is written and compared by the database server's clock, the one all terminals share, and ends
// by itself at his next login after that time; each block, hold and end of a hold is a
// security line of the log), the start of the user session, the active company, the last access on the
// user's row and the company remembered in config.ini. Every message is a standard message box
// through the presenter. Passwords are compared exactly as typed, through VerificarSenha; one in
// an older stored form (reversible, or a hash of the time the users register kept passwords in
// capitals, which is also tried with the typed text in capitals) is replaced at once by a hash
// of what was typed. The company chosen is made active before the user session starts, so the
// rights read are those of that company.

#include <QList>
#include <QString>

#include "platform/money/TDateTime.h"

class Connection;
class TInfFile;

// The field the window puts the focus on after a failed check.
enum class TCampoLogin { clNenhum, clUsuario, clSenha, clEmpresa };

struct TEmpresaLogin
{
    int ID = 0;
    QString DADOS;
};

class TfrmLoginLogica
{
public:
    // How long three wrong passwords hold the last administrator back.
    static constexpr int MinutosRetencao = 15;

    TfrmLoginLogica(Connection& AConexao, const TInfFile& AInfFile);

    // QryFilial: the companies of VIEW_EMPRESA as "(number) name (city)".
    [[nodiscard]] QList<TEmpresaLogin> CarregarEmpresas() const;
    // The company remembered at the last login, when config.ini exists; 0 otherwise.
    [[nodiscard]] int UltimaEmpresa() const;

    // "ENTRAR": the field checks, then the user checks; on success the company is remembered.
    // The field to focus after a failure (clSenha after a wrong password), clNenhum on success.
    // A config.ini that cannot be written (a full disk) is told (MensagemSemUltimaEmpresa) and
    // the login succeeds all the same.
    [[nodiscard]] TCampoLogin Entrar(const QString& AUsuario, const QString& ASenha, int AEmpresa);
    [[nodiscard]] static QString MensagemSemUltimaEmpresa(const QString& ACausa);
    // "CANCELAR": ends the user session, clears the company and asks "Deseja realmente sair do
    // sistema?"; True when the answer was Yes.
    [[nodiscard]] bool Cancelar();
    // Flips the password between masked and shown; True when it is now shown.
    bool AlternarSenha();

    // Each shows its own message on failure and answers False (clNenhum when the fields pass).
    [[nodiscard]] TCampoLogin ValidarCampos(const QString& AUsuario, const QString& ASenha, int AEmpresa) const;
    [[nodiscard]] bool ValidarUsuario(const QString& AUsuario, const QString& ASenha);
    [[nodiscard]] bool UsuarioExiste(const QString& AUsuario) const;
    [[nodiscard]] bool UsuarioAtivo(const QString& AUsuario) const;
    // True also when the check itself fails.
    [[nodiscard]] bool UsuarioBloqueado(const QString& AUsuario) const;
    [[nodiscard]] bool ValidarSenha(const QString& AUsuario, const QString& ASenha);
    void RegistrarTentativaFalha(const QString& AUsuario);
    // "Usuário retido por excesso de tentativas até dd/mm/yyyy hh:nn." and what to do.
    [[nodiscard]] static QString TextoRetencao(TDateTime AAte);
    void ZerarTentativas(const QString& AUsuario);
    void RegistrarUltimoAcesso(int AUsuarioID);

    [[nodiscard]] int UsuarioID() const { return FUsuarioID; }
    [[nodiscard]] int EmpresaID() const { return FEmpresaID; }
    [[nodiscard]] bool SenhaVisivel() const { return FSenhaVisivel; }

private:
    // The hold has passed: it is lifted, with a fresh count of attempts, and logged.
    void EncerrarRetencao(int ACodigo) const;
    // The end of a hold still running (by the server's clock), never later than the stated time
    // from now.
    [[nodiscard]] TDateTime LimitarRetencao(int ACodigo) const;
    // SQL for "the stated time from now" by the database server's clock.
    [[nodiscard]] static QString FimDaRetencaoSql();

    Connection& FConexao;
    const TInfFile& FInfFile;
    bool FSenhaVisivel = false;
    int FUsuarioID = 0;
    int FEmpresaID = 0;
};
