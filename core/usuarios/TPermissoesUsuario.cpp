/*
 * Reads and changes a user's per-window rights in one company, over the rights rows of
 * PERMISSAO_USUARIO and the window list of FORMULARIO. The table of nine column names drives every
 * generated SQL text, so a right's index, its label and its column always line up. CarregarArvore
 * and LerPermissoes only read; the Alternar and bulk methods first pass VerificarUsuario, which
 * needs an administrator session and a saved user. They then write through TGravacaoDireitos or a
 * single INSERT, DELETE or UPDATE. The toggles read the current rows first and let that state
 * choose whether to grant or remove.
 */
#include "core/usuarios/TPermissoesUsuario.h"

#include <QStringList>

#include "core/TSessaoUsuario.h"
#include "core/TSistemaMensagens.h"
#include "core/TUtilitarios.h"
#include "core/usuarios/TGravacaoDireitos.h"
#include "core/usuarios/TGuardaAdministradores.h"
#include "platform/db/Query.h"
#include "platform/money/Errors.h"
#include "platform/money/Format.h"

namespace {

// The flags in the order of the tree's right nodes (data 1 to 9), with their labels; fixed
// column names.
constexpr std::array<const char*, QuantidadeDireitos> kColunasDireito{
    "PERMISSAO_VISUALIZAR", "PERMISSAO_INCLUIR",  "PERMISSAO_EDITAR",   "PERMISSAO_EXCLUIR",  "PERMISSAO_IMPRIMIR",
    "PERMISSAO_EXPORTAR",   "PERMISSAO_APROVAR",  "PERMISSAO_CANCELAR", "PERMISSAO_ESPECIAL"};
// Same order as kColunasDireito: the label at index i names the column at index i.
constexpr std::array<const char*, QuantidadeDireitos> kRotulosDireito{
    "Visualizar", "Incluir", "Editar", "Excluir", "Imprimir", "Exportar", "Aprovar", "Cancelar", "Especial"};

// "C1, C2, ..." of every right column, with a prefix before each.
QString ListaColunas(const QString& APrefixo = QString())
{
    // With the default empty prefix the result is the bare names; a prefix such as "P." would give
    // "P.PERMISSAO_VISUALIZAR, P.PERMISSAO_INCLUIR, ...".
    QStringList colunas;
    for (const char* coluna : kColunasDireito)
        colunas << APrefixo + QLatin1String(coluna);
    return colunas.join(QStringLiteral(", "));
}

// ",\n  COALESCE(P.C, 'NAO') AS C" for every right column: a window without a row has none.
QString ColunasCoalesce()
{
    // Each item begins with ",\n" so the text can follow the last plain column of a SELECT list
    // directly.
    QString texto;
    for (const char* coluna : kColunasDireito)
        texto += QStringLiteral(",\n  COALESCE(P.%1, 'NAO') AS %1").arg(QLatin1String(coluna));
    return texto;
}

// "'SIM', 'SIM', ..." for every right column.
QString TodosSim()
{
    // One 'SIM' per column, nine in all, so the values of INSERT ... SELECT match ListaColunas()
    // one to one.
    QStringList valores;
    for (std::size_t i = 0; i < kColunasDireito.size(); ++i)
        valores << QStringLiteral("'SIM'");
    return valores.join(QStringLiteral(", "));
}

// A row in force, as the login reads it; P is PERMISSAO_USUARIO.
const char* const kEmVigor = TGravacaoDireitos::SqlEmVigor;


} // namespace

// Writes its own in-force test: STATUS_PERMISSAO 'ATIVA' and DATA_FIM either NULL or today or
// later. The right columns are read back by name, so their order here need not follow
// kColunasDireito.
const char* const TPermissoesUsuario::SqlQryPermissoes =
    "SELECT\n"
    "  PERMISSAO_USUARIO.IDPERMISSAO_USUARIO,\n"
    "  PERMISSAO_USUARIO.IDFORMULARIO,\n"
    "  PERMISSAO_USUARIO.IDUSUARIO,\n"
    "  PERMISSAO_USUARIO.IDEMPRESA,\n"
    "  PERMISSAO_USUARIO.PERMISSAO_INCLUIR,\n"
    "  PERMISSAO_USUARIO.PERMISSAO_EXCLUIR,\n"
    "  PERMISSAO_USUARIO.PERMISSAO_EDITAR,\n"
    "  PERMISSAO_USUARIO.PERMISSAO_VISUALIZAR,\n"
    "  PERMISSAO_USUARIO.PERMISSAO_IMPRIMIR,\n"
    "  PERMISSAO_USUARIO.PERMISSAO_EXPORTAR,\n"
    "  PERMISSAO_USUARIO.PERMISSAO_APROVAR,\n"
    "  PERMISSAO_USUARIO.PERMISSAO_CANCELAR,\n"
    "  PERMISSAO_USUARIO.PERMISSAO_ESPECIAL,\n"
    "  FORMULARIO.NOME_FORMULARIO,\n"
    "  FORMULARIO.TITULO_FORMULARIO\n"
    "FROM\n"
    "  PERMISSAO_USUARIO\n"
    "LEFT OUTER JOIN FORMULARIO ON\n"
    "  PERMISSAO_USUARIO.IDFORMULARIO = FORMULARIO.IDFORMULARIO\n"
    "WHERE\n"
    "  PERMISSAO_USUARIO.IDUSUARIO = :IDUSUARIO\n"
    "AND PERMISSAO_USUARIO.IDEMPRESA = :IDEMPRESA\n"
    "AND PERMISSAO_USUARIO.STATUS_PERMISSAO = 'ATIVA'\n"
    "AND (PERMISSAO_USUARIO.DATA_FIM IS NULL \n"
    "     OR PERMISSAO_USUARIO.DATA_FIM >= CURRENT_DATE)\n"
    "ORDER BY FORMULARIO.ORDEM_EXIBICAO, FORMULARIO.NOME_FORMULARIO;";

// Keeps only a reference, so the connection must outlive this object.
TPermissoesUsuario::TPermissoesUsuario(Connection& AConexao) : FConexao(AConexao) {}

// Rights are 1-based: 3 maps to index 2, "Editar"; 0 or 10 gives an empty string.
QString TPermissoesUsuario::RotuloDireito(int ADireito)
{
    if (ADireito < 1 || ADireito > QuantidadeDireitos)
        return {};
    return QString::fromLatin1(kRotulosDireito[static_cast<std::size_t>(ADireito - 1)]);
}

// Same 1-based mapping as RotuloDireito: 9 gives PERMISSAO_ESPECIAL; out of range gives empty.
QString TPermissoesUsuario::ColunaDireito(int ADireito)
{
    if (ADireito < 1 || ADireito > QuantidadeDireitos)
        return {};
    return QString::fromLatin1(kColunasDireito[static_cast<std::size_t>(ADireito - 1)]);
}

QString TPermissoesUsuario::TextoCategoria(const QString& ACategoria)
{
    return QStringLiteral("📁 ") + ACategoria;
}

QString TPermissoesUsuario::TextoJanela(const QString& ATitulo)
{
    return QStringLiteral("📋 ") + ATitulo;
}

// An out-of-range right still gets the box symbol, followed by an empty label.
QString TPermissoesUsuario::TextoDireito(int ADireito, bool AConcedido)
{
    return (AConcedido ? QStringLiteral("☑ ") : QStringLiteral("☐ ")) + RotuloDireito(ADireito);
}

// logado is taken before EhAdministrador runs, because that call can end the session. Comparing
// before and after tells whether this check did the logging out.
bool TPermissoesUsuario::VerificarAdministrador()
{
    const bool logado = SessaoUsuario && SessaoUsuario->EstaLogado();
    if (SessaoUsuario && SessaoUsuario->EhAdministrador())
        return true;
    // A user the check logged out (made inactive or blocked) was told why already.
    if (!logado || SessaoUsuario->EstaLogado())
        TSistemaMensagens::Erro(TGuardaAdministradores::TextoSomenteAdministrador());
    return false;
}

// The administrator check comes first, so a non-administrator gets the refusal rather than the
// request to select a user.
bool TPermissoesUsuario::VerificarUsuario(int AUsuario)
{
    if (!VerificarAdministrador())
        return false;
    if (AUsuario <= 0) {
        TSistemaMensagens::Informar(QStringLiteral("Selecione um usuário primeiro!"));
        return false;
    }
    return true;
}

// Two passes: first the distinct category names, then one window query prepared once and reopened
// for each category with its parameters bound again.
QList<TCategoriaDireitos> TPermissoesUsuario::CarregarArvore(int AUsuario, int AEmpresa) const
{
    QList<TCategoriaDireitos> arvore;
    Query categorias(FConexao, QStringLiteral("SELECT DISTINCT CATEGORIA FROM FORMULARIO ORDER BY CATEGORIA"));
    categorias.open();
    while (!categorias.eof()) {
        arvore.append({categorias.field(QStringLiteral("CATEGORIA")).asString(), {}});
        categorias.next();
    }
    categorias.close();

    // The user, company and in-force conditions sit in the ON clause, not in WHERE. So every
    // window of the category appears even without a row, and COALESCE then reports each of its
    // rights as 'NAO'. For AUsuario -1 no row joins, so every right comes out unticked.
    Query janelas(FConexao,
                  QStringLiteral("SELECT F.IDFORMULARIO, F.NOME_FORMULARIO, F.TITULO_FORMULARIO") +
                      ColunasCoalesce() +
                      QStringLiteral("\nFROM FORMULARIO F\n"
                                 "LEFT OUTER JOIN PERMISSAO_USUARIO P ON P.IDFORMULARIO = F.IDFORMULARIO\n"
                                 "  AND P.IDUSUARIO = :IDUSUARIO AND P.IDEMPRESA = :IDEMPRESA AND ") +
                      QLatin1String(kEmVigor) +
                      QStringLiteral("\nWHERE COALESCE(F.CATEGORIA, '') = :CATEGORIA\n"
                                     "ORDER BY F.TITULO_FORMULARIO"));
    // COALESCE(F.CATEGORIA, '') lets windows whose category is NULL match when the category
    // parameter is ''.
    for (TCategoriaDireitos& categoria : arvore) {
        janelas.param(QStringLiteral("IDUSUARIO")).setInteger(AUsuario);
        janelas.param(QStringLiteral("IDEMPRESA")).setInteger(AEmpresa);
        janelas.param(QStringLiteral("CATEGORIA")).setString(categoria.CATEGORIA);
        janelas.open();
        while (!janelas.eof()) {
            TDireitosJanela janela;
            janela.IDFORMULARIO = janelas.field(QStringLiteral("IDFORMULARIO")).asInteger();
            janela.NOME_FORMULARIO = janelas.field(QStringLiteral("NOME_FORMULARIO")).asString();
            janela.TITULO_FORMULARIO = janelas.field(QStringLiteral("TITULO_FORMULARIO")).asString();
            // A right counts as granted only when the stored text is exactly "SIM"; 'NAO', NULL or
            // any other value is false.
            for (std::size_t i = 0; i < kColunasDireito.size(); ++i)
                janela.Direitos[i] =
                    janelas.field(QLatin1String(kColunasDireito[i])).asString() == QLatin1String("SIM");
            categoria.Janelas.append(janela);
            janelas.next();
        }
        janelas.close();
    }
    return arvore;
}

// Unlike CarregarArvore, this returns only windows that have a row in force, with the flags as
// stored rather than turned into booleans.
QList<TLinhaPermissao> TPermissoesUsuario::LerPermissoes(int AUsuario, int AEmpresa) const
{
    QList<TLinhaPermissao> linhas;
    // The same parameter names as the tree query are bound by name, so the order of binding does
    // not matter.
    Query q(FConexao, QString::fromUtf8(SqlQryPermissoes));
    q.param(QStringLiteral("IDUSUARIO")).setInteger(AUsuario);
    q.param(QStringLiteral("IDEMPRESA")).setInteger(AEmpresa);
    q.open();
    while (!q.eof()) {
        TLinhaPermissao linha;
        linha.IDPERMISSAO_USUARIO = q.field(QStringLiteral("IDPERMISSAO_USUARIO")).asInteger();
        linha.IDFORMULARIO = q.field(QStringLiteral("IDFORMULARIO")).asInteger();
        for (std::size_t i = 0; i < kColunasDireito.size(); ++i)
            linha.Flags[i] = q.field(QLatin1String(kColunasDireito[i])).asString();
        linha.NOME_FORMULARIO = q.field(QStringLiteral("NOME_FORMULARIO")).asString();
        linha.TITULO_FORMULARIO = q.field(QStringLiteral("TITULO_FORMULARIO")).asString();
        linhas.append(linha);
        q.next();
    }
    return linhas;
}

// Reads every row of the user and company and scans them in order, returning the first whose
// window matches. The result is empty when that window has no row passing SqlQryPermissoes.
std::optional<TLinhaPermissao> TPermissoesUsuario::LinhaDaJanela(int AUsuario, int AEmpresa, int AFormulario) const
{
    for (const TLinhaPermissao& linha : LerPermissoes(AUsuario, AEmpresa))
        if (linha.IDFORMULARIO == AFormulario)
            return linha;
    return std::nullopt;
}

// The nine column names in right order, used when a whole window is granted at once.
std::vector<QString> TPermissoesUsuario::TodasAsColunas()
{
    return {kColunasDireito.begin(), kColunasDireito.end()};
}

// An out-of-range right returns False before the session check, so no message is shown in that
// case.
bool TPermissoesUsuario::AlternarPermissao(int AUsuario, int AEmpresa, int AFormulario, int ADireito)
{
    if (ADireito < 1 || ADireito > QuantidadeDireitos || !VerificarUsuario(AUsuario))
        return false;
    // The right is 1-based and the array index 0-based: right 1 uses index 0.
    const auto indice = static_cast<std::size_t>(ADireito - 1);
    const auto linha = LinhaDaJanela(AUsuario, AEmpresa, AFormulario);
    // What the administrator saw decides what he asked for: the write sets it, whatever another
    // terminal wrote meanwhile.
    const bool concedida = !linha || linha->Flags[indice] != QLatin1String("SIM");
    TGravacaoDireitos(FConexao).Definir(AUsuario, AEmpresa, AFormulario, {QLatin1String(kColunasDireito[indice])},
                                        concedida);
    TSistemaMensagens::Informar(
        Format(u"Permissão \"%s\" %s com sucesso!",
               {RotuloDireito(ADireito), concedida ? QStringLiteral("CONCEDIDA") : QStringLiteral("REMOVIDA")}));
    return true;
}

// Works on the whole window: an existing row in force leads to the offer to remove, none leads to
// the offer to grant every right. Declining either question returns False with nothing written.
bool TPermissoesUsuario::AlternarFormulario(int AUsuario, int AEmpresa, int AFormulario, const QString& ATitulo)
{
    if (!VerificarUsuario(AUsuario))
        return false;
    // Removal goes through TGravacaoDireitos::Remover for the window, not through a change of
    // flags.
    if (LinhaDaJanela(AUsuario, AEmpresa, AFormulario)) {
        if (!TSistemaMensagens::Confirmar(
                Format(u"Deseja REMOVER todas as permissões do formulário \"%s\"?", {ATitulo}),
                QStringLiteral("Confirmar Remoção")))
            return false;
        TGravacaoDireitos(FConexao).Remover(AUsuario, AEmpresa, AFormulario);
        return true;
    }
    if (!TSistemaMensagens::Confirmar(Format(u"Deseja CONCEDER todas as permissões do formulário \"%s\"?", {ATitulo}),
                                      QStringLiteral("Confirmar Concessão")))
        return false;
    TGravacaoDireitos(FConexao).Definir(AUsuario, AEmpresa, AFormulario, TodasAsColunas(), true);
    return true;
}

// Counts only rows in force joined to an existing window of the category. An error is passed to
// TratarErroSQL and answers False, so AlternarCategoria then offers the grant instead of the
// removal.
bool TPermissoesUsuario::CategoriaTemPermissoes(int AUsuario, int AEmpresa, const QString& ACategoria) const
{
    try {
        Query q(FConexao, QStringLiteral("SELECT COUNT(*) AS TOTAL FROM PERMISSAO_USUARIO P\n"
                                         "INNER JOIN FORMULARIO F ON F.IDFORMULARIO = P.IDFORMULARIO\n"
                                         "WHERE P.IDUSUARIO = :IDUSUARIO AND P.IDEMPRESA = :IDEMPRESA\n"
                                         "AND COALESCE(F.CATEGORIA, '') = :CATEGORIA AND ") +
                              QLatin1String(kEmVigor));
        q.param(QStringLiteral("IDUSUARIO")).setInteger(AUsuario);
        q.param(QStringLiteral("IDEMPRESA")).setInteger(AEmpresa);
        q.param(QStringLiteral("CATEGORIA")).setString(ACategoria);
        q.open();
        // COUNT(*) always returns one row, so the field is read without an eof check.
        return q.field(QStringLiteral("TOTAL")).asInteger() > 0;
    } catch (const std::exception& e) {
        static_cast<void>(TUtilitarios::TratarErroSQL(QStringLiteral("CategoriaTemPermissoes"), e));
        return false;
    }
}

// The existence of any row in force for the category decides the question: one such row is enough
// to offer removal of all.
bool TPermissoesUsuario::AlternarCategoria(int AUsuario, int AEmpresa, const QString& ACategoria)
{
    if (!VerificarUsuario(AUsuario))
        return false;
    if (CategoriaTemPermissoes(AUsuario, AEmpresa, ACategoria)) {
        if (!TSistemaMensagens::Confirmar(
                Format(u"Deseja REMOVER todas as permissões da categoria \"%s\"?", {ACategoria}),
                QStringLiteral("Confirmar Remoção em Massa")))
            return false;
        AplicarPermissoesCategoria(AUsuario, AEmpresa, ACategoria, false);
        return true;
    }
    if (!TSistemaMensagens::Confirmar(Format(u"Deseja CONCEDER todas as permissões da categoria \"%s\"?", {ACategoria}),
                                      QStringLiteral("Confirmar Concessão em Massa")))
        return false;
    AplicarPermissoesCategoria(AUsuario, AEmpresa, ACategoria, true);
    return true;
}

// Public as well, so it checks the session again even when AlternarCategoria already did.
void TPermissoesUsuario::AplicarPermissoesCategoria(int AUsuario, int AEmpresa, const QString& ACategoria,
                                                    bool AConceder)
{
    if (!VerificarUsuario(AUsuario))
        return;
    Query q(FConexao);
    // The grant takes every window of the category, whatever its status, skipping those that
    // already have a row in force. The removal deletes every row of the user and company for those
    // windows, with no in-force filter.
    if (AConceder)
        q.setSql(QStringLiteral("INSERT INTO PERMISSAO_USUARIO (IDUSUARIO, IDEMPRESA, IDFORMULARIO, ") +
                 ListaColunas() + QStringLiteral(")\nSELECT :IDUSUARIO, :IDEMPRESA, F.IDFORMULARIO, ") + TodosSim() +
                 QStringLiteral("\nFROM FORMULARIO F\n"
                                "WHERE COALESCE(F.CATEGORIA, '') = :CATEGORIA\n"
                                "AND NOT EXISTS (SELECT 1 FROM PERMISSAO_USUARIO P\n"
                                "  WHERE P.IDFORMULARIO = F.IDFORMULARIO AND P.IDUSUARIO = :IDUSUARIO\n"
                                "  AND P.IDEMPRESA = :IDEMPRESA AND ") +
                 QLatin1String(kEmVigor) + QStringLiteral(")"));
    else
        q.setSql(QStringLiteral("DELETE FROM PERMISSAO_USUARIO\n"
                                "WHERE IDUSUARIO = :IDUSUARIO AND IDEMPRESA = :IDEMPRESA\n"
                                "AND IDFORMULARIO IN (SELECT F.IDFORMULARIO FROM FORMULARIO F\n"
                                "  WHERE COALESCE(F.CATEGORIA, '') = :CATEGORIA)"));
    // Each named parameter is bound once, even though the grant's SQL uses :IDUSUARIO and
    // :IDEMPRESA twice.
    q.param(QStringLiteral("IDUSUARIO")).setInteger(AUsuario);
    q.param(QStringLiteral("IDEMPRESA")).setInteger(AEmpresa);
    q.param(QStringLiteral("CATEGORIA")).setString(ACategoria);
    // Only the INSERT goes through TGravacaoDireitos::Inserir; the DELETE runs directly.
    if (AConceder)
        TGravacaoDireitos(FConexao).Inserir(AUsuario, AEmpresa, [&q] { q.execute(); });
    else
        q.execute();
}

// One UPDATE sets all nine columns from the single :SIMNAO parameter, so ASimNao is written to
// every right exactly as given. It returns True even when the user has no rows in the company.
bool TPermissoesUsuario::AtualizarTodasPermissoes(int AUsuario, int AEmpresa, const QString& ASimNao)
{
    if (!VerificarUsuario(AUsuario))
        return false;
    try {
        QStringList atribuicoes;
        for (const char* coluna : kColunasDireito)
            atribuicoes << QLatin1String(coluna) + QStringLiteral("=:SIMNAO");
        Query q(FConexao, QStringLiteral(" UPDATE PERMISSAO_USUARIO SET\n ") + atribuicoes.join(u',') +
                              QStringLiteral("\n WHERE\n IDUSUARIO=:IDUSUARIO\n AND IDEMPRESA=:IDEMPRESA"));
        q.param(QStringLiteral("SIMNAO")).setString(ASimNao);
        q.param(QStringLiteral("IDUSUARIO")).setInteger(AUsuario);
        q.param(QStringLiteral("IDEMPRESA")).setInteger(AEmpresa);
        q.execute();
    } catch (const std::exception& e) {
        // The text TratarErroSQL builds for "SQLUpdatePermissao" becomes the message of the
        // PlatformError.
        throw PlatformError(TUtilitarios::TratarErroSQL(QStringLiteral("SQLUpdatePermissao"), e));
    }
    return true;
}

// Differs from the category grant in taking only windows with STATUS_FORMULARIO 'ATIVO'. Windows
// that already have a row in force are skipped, so running it twice adds nothing the second time.
bool TPermissoesUsuario::CadastrarPermissoes(int AUsuario, int AEmpresa)
{
    if (!VerificarUsuario(AUsuario))
        return false;
    Query q(FConexao, QStringLiteral("INSERT INTO PERMISSAO_USUARIO (IDUSUARIO, IDEMPRESA, IDFORMULARIO, ") +
                          ListaColunas() + QStringLiteral(")\nSELECT :IDUSUARIO, :IDEMPRESA, F.IDFORMULARIO, ") +
                          TodosSim() +
                          QStringLiteral("\nFROM FORMULARIO F WHERE F.STATUS_FORMULARIO = 'ATIVO'\n"
                                         "AND NOT EXISTS (SELECT 1 FROM PERMISSAO_USUARIO P\n"
                                         "  WHERE P.IDFORMULARIO = F.IDFORMULARIO AND P.IDUSUARIO = :IDUSUARIO\n"
                                         "  AND P.IDEMPRESA = :IDEMPRESA AND ") +
                          QLatin1String(kEmVigor) + QStringLiteral(")"));
    q.param(QStringLiteral("IDUSUARIO")).setInteger(AUsuario);
    q.param(QStringLiteral("IDEMPRESA")).setInteger(AEmpresa);
    // The statement is handed to Inserir as a callback instead of being run here.
    TGravacaoDireitos(FConexao).Inserir(AUsuario, AEmpresa, [&q] { q.execute(); });
    return true;
}
