/*
 * Keeps the register of abandoned NFC-e numbers (model '65') in NFCE_NUMEROS_ABANDONADOS.
 * Registrar inserts a number unless that company, series and number are already there,
 * MarcarInutilizados flags a range as voided, and Pendentes reads the ones not yet voided. Texto
 * turns such a list into a message. The two helpers below must be used as a pair: mesmaSerie
 * writes the series condition and parametrosSerie binds the one placeholder that condition names.
 * Pendentes returns its list grouped by series, which is the order Texto relies on to print each
 * series once.
 */
#include "pos/venda/TNumerosAbandonados.h"

#include <algorithm>
#include <optional>
#include <tuple>

#include <QStringList>

#include "core/TSerieFiscal.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/money/Clock.h"
#include "platform/money/TDateTime.h"

namespace {

// The condition "the row's SERIE is this series": by value for a series (":VALOR_SERIE"), by its
// trimmed text for anything else a sale row held (":SERIE").
QString mesmaSerie(const QString& aSerie)
{
    // A series that TSerieFiscal::Valor reads as a number is compared by value through
    // TSerieFiscal::Sql, so differently written forms of one series match. Text Valor cannot read
    // is compared trimmed. The choice rests on the same Valor call parametrosSerie makes, so the
    // placeholder named here is always the one bound there.
    return TSerieFiscal::Valor(aSerie) ? TSerieFiscal::Sql(QStringLiteral("SERIE"), QStringLiteral("VALOR_SERIE"))
                                       : QStringLiteral("TRIM(SERIE) = :SERIE");
}

void parametrosSerie(Query& q, const QString& aSerie)
{
    // Binds exactly the placeholder mesmaSerie put in the condition for the same text: the integer
    // value when Valor finds one, otherwise the trimmed text.
    if (const std::optional<int> valor = TSerieFiscal::Valor(aSerie))
        q.param(QStringLiteral("VALOR_SERIE")).setInteger(*valor);
    else
        q.param(QStringLiteral("SERIE")).setString(aSerie.trimmed());
}

} // namespace

void TNumerosAbandonados::Registrar(Connection& aConexao, const TNumero& aNumero)
{
    // Numbers of 0 or below are not sequence numbers: nothing is written and no query runs.
    if (aNumero.Numero <= 0)
        return;
    // The row stores the normalized text (GRAVADA), while the NOT EXISTS test compares through
    // mesmaSerie, so a row already written under another form of the same series still blocks this
    // insert.
    const QString serie = TSerieFiscal::Normalizar(aNumero.Serie);
    // INSERT … SELECT from the one-row RDB$DATABASE guarded by NOT EXISTS makes the insert
    // conditional in a single statement. A repeated call for the same company, series and number
    // inserts nothing and raises no error.
    Query q(aConexao,
            QStringLiteral("INSERT INTO NFCE_NUMEROS_ABANDONADOS (EMPRESA, MODELO, SERIE, NUMERO, MOTIVO, ID_VENDA, "
                           "DATA_REGISTRO) SELECT :EMPRESA, '65', :GRAVADA, :NUMERO, :MOTIVO, :VENDA, :AGORA "
                           "FROM RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM NFCE_NUMEROS_ABANDONADOS WHERE "
                           "EMPRESA = :EMPRESA AND MODELO = '65' AND ") +
                mesmaSerie(serie) + QStringLiteral(" AND NUMERO = :NUMERO)"));
    q.param(QStringLiteral("EMPRESA")).setInteger(aNumero.Empresa);
    q.param(QStringLiteral("GRAVADA")).setString(serie);
    // GRAVADA and the comparison placeholder are bound separately: one is the text stored, the
    // other the value or text the duplicate test compares.
    parametrosSerie(q, serie);
    q.param(QStringLiteral("NUMERO")).setInteger(aNumero.Numero);
    // A longer reason is shortened to its first 255 characters rather than refused.
    q.param(QStringLiteral("MOTIVO")).setString(aNumero.Motivo.left(255));
    // An IDVenda of 0 or below means no sale: ID_VENDA is written NULL, which Pendentes reads back
    // as 0 through COALESCE.
    if (aNumero.IDVenda > 0)
        q.param(QStringLiteral("VENDA")).setInteger(aNumero.IDVenda);
    else
        q.param(QStringLiteral("VENDA")).setNull();
    // The registration time comes from Clock::now(), not from the database's clock.
    q.param(QStringLiteral("AGORA")).setDateTime(TDateTime::fromDateTime(Clock::now()));
    // Runs on the caller's connection and transaction; nothing here commits.
    q.execute();
}

// aSerie is an integer, so the condition is by value through TSerieFiscal::Sql bound to SERIE.
// BETWEEN includes both ends: aInicial 5 and aFinal 7 marks 5, 6 and 7; aInicial above aFinal
// marks nothing.
void TNumerosAbandonados::MarcarInutilizados(Connection& aConexao, int aEmpresa, int aSerie, int aInicial, int aFinal)
{
    Query q(aConexao, QStringLiteral("UPDATE NFCE_NUMEROS_ABANDONADOS SET INUTILIZADO = 'SIM' WHERE EMPRESA = :EMPRESA "
                                     "AND MODELO = '65' AND ") +
                          TSerieFiscal::Sql(QStringLiteral("SERIE"), QStringLiteral("SERIE")) +
                          QStringLiteral(" AND NUMERO BETWEEN :INICIAL AND :FINAL"));
    q.param(QStringLiteral("EMPRESA")).setInteger(aEmpresa);
    q.param(QStringLiteral("SERIE")).setInteger(aSerie);
    q.param(QStringLiteral("INICIAL")).setInteger(aInicial);
    q.param(QStringLiteral("FINAL")).setInteger(aFinal);
    q.execute();
}

QList<TNumerosAbandonados::TNumero> TNumerosAbandonados::Pendentes(Connection& aConexao, int aEmpresa)
{
    // Ordered by NUMERO then CODIGO, so when one number appears under two forms of a series, the
    // row with the lower CODIGO is the one kept below.
    Query q(aConexao, QStringLiteral("SELECT EMPRESA, SERIE, NUMERO, MOTIVO, COALESCE(ID_VENDA, 0) FROM "
                                     "NFCE_NUMEROS_ABANDONADOS WHERE EMPRESA = :EMPRESA AND MODELO = '65' AND "
                                     "INUTILIZADO = 'NAO' ORDER BY NUMERO, CODIGO"));
    q.param(QStringLiteral("EMPRESA")).setInteger(aEmpresa);
    QList<TNumero> numeros;
    for (q.open(); !q.eof(); q.next()) {
        // Each series is normalized as it is read, so rows stored as '001' and '1' give equal
        // Serie values and meet the duplicate test.
        const TNumero n{q.field(0).asInteger(), TSerieFiscal::Normalizar(q.field(1).asString()), q.field(2).asInteger(),
                        q.field(3).asString(), q.field(4).asInteger()};
        // "001" and "1" written before the settings stored one form are one series: once.
        const bool repetido = std::any_of(numeros.cbegin(), numeros.cend(), [&n](const TNumero& m) {
            // Only series and number decide a repeat; a second row with another Motivo or IDVenda
            // is still dropped.
            return m.Serie == n.Serie && m.Numero == n.Numero;
        });
        if (!repetido)
            numeros.append(n);
    }
    // By series (a series by its value, any other text after them), then number.
    const auto chave = [](const TNumero& n) {
        // Key: series with a numeric value first (false sorts before true), by that value, then
        // text series by their text, then number. For series '10', '2' and 'A' the order is 2, 10,
        // A, where plain text order would put '10' before '2'.
        const std::optional<int> valor = TSerieFiscal::Valor(n.Serie);
        return std::make_tuple(!valor.has_value(), valor.value_or(0), n.Serie, n.Numero);
    };
    // stable_sort keeps entries with equal keys in the order they were read.
    std::stable_sort(numeros.begin(), numeros.end(),
                     [&chave](const TNumero& a, const TNumero& b) { return chave(a) < chave(b); });
    return numeros;
}

// Walks the list once and opens a new "série" part whenever Serie differs from the previous
// entry's, so it expects each series' entries to be adjacent, as Pendentes returns them. For
// (1,5),(1,7),(2,3) the result is "série 1: 5, 7; série 2: 3"; an empty list gives an empty
// string.
QString TNumerosAbandonados::Texto(const QList<TNumero>& aNumeros)
{
    QStringList partes;
    QString serie;
    QStringList numeros;
    // Closes the open group and appends it only when it holds numbers, so the call made at the
    // first change of series adds nothing.
    const auto fechar = [&] {
        if (!numeros.isEmpty())
            partes << QStringLiteral("série %1: %2").arg(serie, numeros.join(QStringLiteral(", ")));
        numeros.clear();
    };
    for (const TNumero& n : aNumeros) {
        // The first entry differs from the empty start value unless its own series is empty text;
        // in that case it simply joins the open group.
        if (n.Serie != serie) {
            fechar();
            serie = n.Serie;
        }
        numeros << QString::number(n.Numero);
    }
    // Flushes the last group, which no change of series closes.
    fechar();
    return partes.join(QStringLiteral("; "));
}
