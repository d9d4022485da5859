#pragma once

// The rules of the search dialog "Pesquisa", without a screen: the statement of a search by one
// field and a typed criterion (equal, begins with or contains, upper case or not; the criterion
// always a bound parameter), the rows found, and the chosen one.

#include <optional>

#include <QList>
#include <QString>

#include "catalogue/pesquisa/TConfigPesquisa.h"
#include "catalogue/pesquisa/TLinhaPesquisa.h"
#include "platform/db/EditBuffer.h"

class Connection;

class TFrmPesquisaLogica
{
public:
    // Raises InvalidArgumentError for a field name that is no plain column name.
    TFrmPesquisaLogica(Connection& AConexao, TConfigPesquisa AConfig);

    [[nodiscard]] const TConfigPesquisa& Config() const { return FConfig; }
    // The indices (in Config().Campos) of the fields the user may search by, in order.
    [[nodiscard]] const QList<int>& CamposPesquisaveis() const { return FPesquisaveis; }

    // The statement of a search by field ACampo (an index in Config().Campos) for ACriterio;
    // a blank criterion (or a shown-only field) searches without a condition of its own.
    [[nodiscard]] QString MontarSql(int ACampo, const QString& ACriterio) const;
    // The value bound to :CRITERIO (as typed, upper-cased for an upper-case field, with "%"
    // for begins with and contains); nothing when the search has no criterion.
    [[nodiscard]] std::optional<QString> ValorCriterio(int ACampo, const QString& ACriterio) const;
    // Runs the search into QryPesquisa; raises DbError (a criterion the column cannot take,
    // such as letters for a number, raises a conversion error).
    void Pesquisar(int ACampo, const QString& ACriterio);

    [[nodiscard]] EditBuffer& QryPesquisa() { return FQryPesquisa; }
    // The current row, empty when there is none.
    [[nodiscard]] TLinhaPesquisa LinhaAtual() const;
    // The column whose value is the code.
    [[nodiscard]] QString CampoRetorno() const;

    // "ALIAS.COLUNA" gives "COLUNA".
    [[nodiscard]] static QString NomeColuna(const QString& ACampo);

private:
    void FormatarColunas();

    TConfigPesquisa FConfig;
    QList<int> FPesquisaveis;
    EditBuffer FQryPesquisa;
};
