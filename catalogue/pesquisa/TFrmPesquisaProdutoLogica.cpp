#include "catalogue/pesquisa/TFrmPesquisaProdutoLogica.h"

#include "core/TSistemaMensagens.h"
#include "platform/db/BuscaTexto.h"
#include "platform/db/Parameter.h"

namespace {

// The left join keeps products that have no barcode, with the CB columns NULL; such a product
// never matches the barcode search.
const QString kSqlBase = QStringLiteral(
    " SELECT P.CODIGO, P.REFERENCIA, P.CODIGO_BARRA, P.DESCRICAO, P.GRUPO, P.MG_LUCRO, P.PRC_VENDA, "
    "P.QTD_FRACAO FROM CAD_PRODUTOS P LEFT JOIN CAD_PRODUTOS_CODBARRAS CB ON CB.ID_PRODUTO = P.CODIGO "
    "WHERE P.EMPRESA = :EMPRESA /*where*/");

// Bound instead of quoted: a quote in the text is searched as typed.
// The description is found without regard to case or accents (CondicaoBuscaTexto).
const char16_t* const kFiltros[] = {u" AND P.REFERENCIA = :LOC", u" AND CB.COD_BARRAS LIKE :LOC", nullptr};
// Indexed by idx like kFiltros; the order applies even when the text is blank.
const char16_t* const kOrdens[] = {u" order by P.REFERENCIA", u" order by CB.COD_BARRAS", u" order by P.DESCRICAO"};
const char16_t* const kTitulosClique[] = {u"Código", u"Código Barras", u"Descrição"};

} // namespace

TFrmPesquisaProdutoLogica::TFrmPesquisaProdutoLogica(Connection& AConexao, int AEmpresa)
    : FEmpresa(AEmpresa), FQryProduto(AConexao),
      FTitulos({QStringLiteral("Cód. Referencia"), QStringLiteral("Cód. Barra"), QStringLiteral(">>Descrição")}),
      FTituloGrupo(QStringLiteral("Descrição"))
{
}

QStringList TFrmPesquisaProdutoLogica::ColunasGrade()
{
    return {QStringLiteral("REFERENCIA"), QStringLiteral("CODIGO_BARRA"), QStringLiteral("DESCRICAO")};
}

QString TFrmPesquisaProdutoLogica::MontarSql(const QString& ATexto) const
{
    // idx is public and may be set by the caller, so it is clamped: for example, 5 searches by
    // description and -1 by reference.
    const int coluna = std::clamp(idx, 0, 2);
    QString filtro;
    // A blank text adds no filter, so every product of the company is listed in the column's
    // order. The description has no fixed filter and uses CondicaoBuscaTexto on :LOC instead.
    if (!ATexto.trimmed().isEmpty())
        filtro = kFiltros[coluna] ? QString::fromUtf16(kFiltros[coluna])
                                  : QStringLiteral(" AND ") + CondicaoBuscaTexto(QStringLiteral("P.DESCRICAO"), QStringLiteral("LOC"));
    QString sql = kSqlBase;
    // For example, idx 0 and text "X" give "... WHERE P.EMPRESA = :EMPRESA AND P.REFERENCIA = :LOC
    // order by P.REFERENCIA".
    return sql.replace(QStringLiteral("/*where*/"), filtro + QString::fromUtf16(kOrdens[coluna]));
}

QString TFrmPesquisaProdutoLogica::ValorLocalizar(const QString& ATexto) const
{
    // Clamped as in MontarSql so the wildcard matches the condition: "7891" gives "7891%" for
    // barcode, "ABC" gives "%ABC%" for description, and a reference is bound as typed for
    // equality.
    switch (std::clamp(idx, 0, 2)) {
    case 1:
        return ATexto + QLatin1Char('%');
    case 2:
        return QLatin1Char('%') + ATexto + QLatin1Char('%');
    default:
        return ATexto;
    }
}

void TFrmPesquisaProdutoLogica::Localizar(const QString& ATexto)
{
    const QString sql = MontarSql(ATexto);
    if (FQryProduto.sql() != sql)
        FQryProduto.setSql(sql);
    FQryProduto.param(QStringLiteral("EMPRESA")).setInteger(FEmpresa);
    // :LOC exists only when MontarSql added a filter, so a blank text binds :EMPRESA alone.
    if (FQryProduto.hasParam(QStringLiteral("LOC")))
        FQryProduto.param(QStringLiteral("LOC")).setString(ValorLocalizar(ATexto));
    FQryProduto.open();
}

void TFrmPesquisaProdutoLogica::TituloClicado(int AColuna)
{
    if (AColuna < 0 || AColuna > 2)
        return;
    idx = AColuna;
    // Every title is reset to its clicked form, then the chosen one gets ">>", so exactly one
    // column is marked. The constructor's first titles are replaced at the first click and never
    // come back.
    for (int i = 0; i < 3; ++i)
        FTitulos[i] = QString::fromUtf16(kTitulosClique[i]);
    // For example, AColuna 1 gives the caption "F5 | Localizar <<Código Barras>>".
    FTituloGrupo = QStringLiteral("F5 | Localizar <<") + FTitulos.at(AColuna) + QStringLiteral(">>");
    FTitulos[AColuna] = QStringLiteral(">>") + FTitulos.at(AColuna);
}

bool TFrmPesquisaProdutoLogica::Vincular() const
{
    // A closed query, or one with no current row such as after finding nothing, refuses the link.
    if (FQryProduto.isOpen() && FQryProduto.hasCurrent())
        return true;
    TSistemaMensagens::Informar(QStringLiteral("Selecione um produto!"));
    return false;
}
