#pragma once

// The rights editor of the users register without a screen: which windows a user may view,
// insert, edit, delete, print, export, approve, cancel and use specially in a company
// (PERMISSAO_USUARIO over the list of windows FORMULARIO), read as a tree of categories and
// windows and changed one right, one window, one category or all at a time. Every right a
// window checks can be given here, so a shop can run with cashiers who are no administrators.
// Every change is written at once, on its own, through TGravacaoDireitos (one row in force per
// window).
//
// One rule for every read and change: a rights row counts while it is in force, as the login
// reads it (STATUS_PERMISSAO 'ATIVA' and no end date, or one not yet past). An expired row is
// neither shown nor in the way of a new grant.
//
// Only an administrator may act: every operation checks the session again and otherwise shows
// the refusal and changes nothing. Questions and results are shown through the message service.

#include <array>
#include <optional>
#include <vector>

#include <QList>
#include <QString>

class Connection;

// The rights of a window, in the order of the tree's right nodes (data 1 to 9).
constexpr int QuantidadeDireitos = 9;

// One window of the tree with the user's nine rights.
struct TDireitosJanela
{
    int IDFORMULARIO = 0;
    QString NOME_FORMULARIO;
    QString TITULO_FORMULARIO;
    std::array<bool, QuantidadeDireitos> Direitos{};
};

struct TCategoriaDireitos
{
    QString CATEGORIA;
    QList<TDireitosJanela> Janelas;
};

// A rights row in force of the user and company (QryPermissoes).
struct TLinhaPermissao
{
    int IDPERMISSAO_USUARIO = 0;
    int IDFORMULARIO = 0;
    // As stored, in the order of ColunaDireito.
    std::array<QString, QuantidadeDireitos> Flags;
    QString NOME_FORMULARIO;
    QString TITULO_FORMULARIO;
};

class TPermissoesUsuario
{
public:
    explicit TPermissoesUsuario(Connection& AConexao);

    // The listing of the rows in force of a user and a company, by display order.
    static const char* const SqlQryPermissoes;

    // "Visualizar", "Incluir", "Editar", "Excluir", "Imprimir", "Exportar", "Aprovar",
    // "Cancelar", "Especial" for 1 to 9; empty otherwise.
    [[nodiscard]] static QString RotuloDireito(int ADireito);
    // The PERMISSAO_USUARIO column of a right 1 to 9 (PERMISSAO_VISUALIZAR ... _ESPECIAL).
    [[nodiscard]] static QString ColunaDireito(int ADireito);
    // The tree's texts: "📁 " + category, "📋 " + title, "☑ "/"☐ " + right.
    [[nodiscard]] static QString TextoCategoria(const QString& ACategoria);
    [[nodiscard]] static QString TextoJanela(const QString& ATitulo);
    [[nodiscard]] static QString TextoDireito(int ADireito, bool AConcedido);

    // The session user is an administrator; otherwise the refusal is shown.
    [[nodiscard]] static bool VerificarAdministrador();

    // Every category (by name) with all its windows (by title) and the user's rights in force
    // there; AUsuario -1 (a record without a key) gives every right unticked. Raises DbError.
    [[nodiscard]] QList<TCategoriaDireitos> CarregarArvore(int AUsuario, int AEmpresa) const;
    // QryPermissoes. Raises DbError.
    [[nodiscard]] QList<TLinhaPermissao> LerPermissoes(int AUsuario, int AEmpresa) const;

    // The tree's acts. Each needs an administrator and a saved user (AUsuario > 0: otherwise
    // "Selecione um usuário primeiro!"), asks and tells as the register does, and returns True
    // when the rows changed (the tree is then rebuilt). Database failures raise DbError.
    bool AlternarPermissao(int AUsuario, int AEmpresa, int AFormulario, int ADireito);
    bool AlternarFormulario(int AUsuario, int AEmpresa, int AFormulario, const QString& ATitulo);
    bool AlternarCategoria(int AUsuario, int AEmpresa, const QString& ACategoria);
    // The user has a row in force in the company for a window of the category; a database
    // failure is logged and counts as False.
    [[nodiscard]] bool CategoriaTemPermissoes(int AUsuario, int AEmpresa, const QString& ACategoria) const;
    // Grant: a row with every right for every window of the category without one in force;
    // remove: the user's rows of the company for the category's windows. One statement.
    void AplicarPermissoesCategoria(int AUsuario, int AEmpresa, const QString& ACategoria, bool AConceder);
    // "Bloquear Tudo" ('NAO') and "Liberar Tudo" ('SIM'): every right of every row of the
    // user in company AEmpresa (the company shown; the user's rights in other companies stay as
    // they are); windows without a row get none. A failure is raised as "Erro em
    // SQLUpdatePermissao: ..." (PlatformError). False when refused.
    bool AtualizarTodasPermissoes(int AUsuario, int AEmpresa, const QString& ASimNao);
    // "Cadastrar Permissões": a row with every right for every window in use ('ATIVO')
    // without one in force; existing rows unchanged. All or nothing. False when refused.
    bool CadastrarPermissoes(int AUsuario, int AEmpresa);

private:
    [[nodiscard]] static bool VerificarUsuario(int AUsuario);
    [[nodiscard]] std::optional<TLinhaPermissao> LinhaDaJanela(int AUsuario, int AEmpresa, int AFormulario) const;
    [[nodiscard]] static std::vector<QString> TodasAsColunas();

    Connection& FConexao;
};
