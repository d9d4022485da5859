/*
 * Builds and runs the search of the Pesquisa dialog. The constructor checks every configured field
 * name and records which fields may be searched. MontarSql assembles the statement from the
 * configured SQL, filter, one field condition and order, and ValorCriterio gives the value for
 * :CRITERIO. Pesquisar joins the two and reopens FQryPesquisa. The typed criterion never enters
 * the SQL text; only the configured field name does, which is why the constructor restricts names.
 * Column titles and formats are set once, by column name, on the query's model.
 */
#include "catalogue/pesquisa/TFrmPesquisaLogica.h"

#include <QRegularExpression>

#include "platform/db/BuscaTexto.h"
#include "platform/db/Parameter.h"
#include "platform/money/Errors.h"

namespace {

// Where the configured SQL holds this marker, every occurrence is replaced by the conditions;
// otherwise they are appended after a WHERE.
const QString kMarcador = QStringLiteral("%WHERE%");

} // namespace

TFrmPesquisaLogica::TFrmPesquisaLogica(Connection& AConexao, TConfigPesquisa AConfig)
    : FConfig(std::move(AConfig)), FQryPesquisa(AConexao)
{
    // Accepts an identifier, optionally qualified by one alias, such as "P.DESCRICAO" or "CODIGO".
    // "P.X.Y", a space or a parenthesis fails, so a configured name cannot carry an expression
    // into the SQL that MontarSql concatenates.
    static const QRegularExpression nome(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*(\\.[A-Za-z_][A-Za-z0-9_$]*)?$"));
    for (int i = 0; i < FConfig.Campos.size(); ++i) {
        const TCampoPesquisa& campo = FConfig.Campos.at(i);
        if (!nome.match(campo.Campo).hasMatch())
            throw InvalidArgumentError(QStringLiteral("Campo de pesquisa inválido: \"%1\"").arg(campo.Campo));
        // Shown-only fields stay grid columns but are never offered for search; FPesquisaveis
        // keeps indices into Campos, not positions in any list shown to the user.
        if (campo.Tipo != TTipoBusca::tbSomenteExibir)
            FPesquisaveis.append(i);
    }
    // Titles and formats are kept by column name across searches.
    FormatarColunas();
}

QString TFrmPesquisaLogica::NomeColuna(const QString& ACampo)
{
    // section with -1 takes the text after the last dot, so a name without a dot comes back whole.
    return ACampo.section(QLatin1Char('.'), -1);
}

QString TFrmPesquisaLogica::CampoRetorno() const
{
    if (!FConfig.CampoRetorno.isEmpty())
        return FConfig.CampoRetorno;
    // Without an explicit return column, the column of the first configured field is the code;
    // with no fields the name is empty.
    return FConfig.Campos.isEmpty() ? QString() : NomeColuna(FConfig.Campos.first().Campo);
}

std::optional<QString> TFrmPesquisaLogica::ValorCriterio(int ACampo, const QString& ACriterio) const
{
    // An out-of-range index or a criterion of only spaces means no condition at all, and MontarSql
    // and Pesquisar both rely on this same answer.
    if (ACampo < 0 || ACampo >= FConfig.Campos.size() || ACriterio.trimmed().isEmpty())
        return std::nullopt;
    const TCampoPesquisa& campo = FConfig.Campos.at(ACampo);
    switch (campo.Tipo) {
    case TTipoBusca::tbIgual:
        // Only the equal search upper-cases the value, to match UPPER(field) built in MontarSql.
        return campo.Maiusculas ? ACriterio.toUpper() : ACriterio;
    // The text searches find without regard to case or accents (CondicaoBuscaTexto).
    case TTipoBusca::tbComecaCom:
        // For example, "ABC" becomes "ABC%" here and "%ABC%" for contains.
        return ACriterio + QLatin1Char('%');
    case TTipoBusca::tbContem:
        return QLatin1Char('%') + ACriterio + QLatin1Char('%');
    case TTipoBusca::tbSomenteExibir:
        break;
    }
    return std::nullopt;
}

QString TFrmPesquisaLogica::MontarSql(int ACampo, const QString& ACriterio) const
{
    QStringList condicoes;
    // The configured filter is wrapped in parentheses so an OR inside it cannot escape the AND
    // with the criterion.
    if (!FConfig.Filtro.trimmed().isEmpty())
        condicoes.append(QLatin1Char('(') + FConfig.Filtro + QLatin1Char(')'));
    // The field condition is added exactly when ValorCriterio has a value, so the statement names
    // :CRITERIO only when Pesquisar binds it.
    if (ValorCriterio(ACampo, ACriterio)) {
        const TCampoPesquisa& campo = FConfig.Campos.at(ACampo);
        if (campo.Tipo == TTipoBusca::tbIgual)
            condicoes.append((campo.Maiusculas ? QStringLiteral("UPPER(%1)").arg(campo.Campo) : campo.Campo)
                             + QStringLiteral(" = :CRITERIO"));
        else
            condicoes.append(CondicaoBuscaTexto(campo.Campo, QStringLiteral("CRITERIO")));
    }
    QString sql = FConfig.Sql;
    // For example, SQL ending in "WHERE %WHERE%" with no conditions gives "WHERE 1=1". SQL without
    // the marker, with filter ATIVO='S' and a criterion on CODIGO, gives "... WHERE (ATIVO='S')
    // AND CODIGO = :CRITERIO".
    if (sql.contains(kMarcador))
        sql.replace(kMarcador, condicoes.isEmpty() ? QStringLiteral("1=1") : condicoes.join(QStringLiteral(" AND ")));
    else if (!condicoes.isEmpty())
        sql += QStringLiteral(" WHERE ") + condicoes.join(QStringLiteral(" AND "));
    // ORDER BY always goes last, after any appended WHERE.
    if (!FConfig.Ordem.trimmed().isEmpty())
        sql += QStringLiteral(" ORDER BY ") + FConfig.Ordem;
    return sql;
}

void TFrmPesquisaLogica::Pesquisar(int ACampo, const QString& ACriterio)
{
    const QString sql = MontarSql(ACampo, ACriterio);
    // The statement is replaced only when it changed; typing more in the same field and kind of
    // search leaves it as it was and only rebinds :CRITERIO.
    if (FQryPesquisa.sql() != sql)
        FQryPesquisa.setSql(sql);
    if (const std::optional<QString> valor = ValorCriterio(ACampo, ACriterio))
        FQryPesquisa.param(QStringLiteral("CRITERIO")).setString(*valor);
    FQryPesquisa.open();
}

TLinhaPesquisa TFrmPesquisaLogica::LinhaAtual() const
{
    // DoModelo gives an empty row when the current row lies outside the model, for example with no
    // rows found.
    return TLinhaPesquisa::DoModelo(FQryPesquisa.model(), FQryPesquisa.currentRow());
}

void TFrmPesquisaLogica::FormatarColunas()
{
    // Titles and formats are keyed by column name, not position. A format changes only
    // displayFormat and keeps the rest of the model's format for that column.
    QueryModel& modelo = FQryPesquisa.model();
    for (const TCampoPesquisa& campo : std::as_const(FConfig.Campos)) {
        const QString coluna = NomeColuna(campo.Campo);
        modelo.setColumnTitle(coluna, campo.Titulo);
        if (!campo.Formato.isEmpty()) {
            QueryModel::ColumnFormat formato = modelo.columnFormat(coluna);
            formato.displayFormat = campo.Formato;
            modelo.setColumnFormat(coluna, formato);
        }
    }
}
