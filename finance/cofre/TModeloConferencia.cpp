/*
 * Backs the counting grid with the pending conference rows of one register, read by one
 * parameterised query keyed on CODIGO. Abrir binds the register and company and refreshes. flags
 * opens only VL_CREDITO to editing, and data gives that cell's edit text. setData parses what was
 * typed, stores it and recomputes DIFERENCA in the same row through TPostagemCofre::Diferenca.
 * Valores then hands the confirmation each row's CODIGO and counted amount, where an empty amount
 * means not counted.
 */
#include "finance/cofre/TModeloConferencia.h"

#include <optional>

#include "core/ValorDigitado.h"
#include "platform/money/Currency.h"

namespace {

const QString kConferido = QStringLiteral("VL_CREDITO");
const QString kDiferenca = QStringLiteral("DIFERENCA");
const QString kValorCaixa = QStringLiteral("VALOR_CAIXA");

// Turns a cell into an optional amount. An invalid or null variant means not counted, which
// Diferenca turns into a difference of 0 and Valores passes on as empty.
std::optional<Currency> moeda(const QVariant& AValor)
{
    if (!AValor.isValid() || AValor.isNull())
        return std::nullopt;
    return AValor.value<Currency>();
}

} // namespace

TModeloConferencia::TModeloConferencia(Connection& AConexao, QObject* AParent) : QueryModel(AConexao, AParent)
{
    setQuery(QStringLiteral(
        "SELECT ID_CAIXA, CODIGO, DATA_LANCAMENTO, HISTORICO, ESPECIE, VALOR_CAIXA, VL_CREDITO, DIFERENCA\n"
        "FROM COFRE_MOVIMENTO\n"
        "WHERE ID_CAIXA = :ID_CAIXA AND ID_EMPRESA = :ID_EMPRESA AND CONFERIDO = 'NAO'\n"
        "  AND TIPO_MOVIMENTO = 'CONFERENCIA'\n"
        "ORDER BY CODIGO"));
    setKeyColumn(QStringLiteral("CODIGO"));
    const std::pair<const char*, const char*> titulos[] = {
        {"ID_CAIXA", "Caixa"},       {"CODIGO", "Operação Nº"},        {"DATA_LANCAMENTO", "Data"},
        {"HISTORICO", "Histórico"},  {"ESPECIE", "Tipo"},              {"VALOR_CAIXA", "Valor Caixa"},
        {"VL_CREDITO", "Valor Conferido"}, {"DIFERENCA", "Diferença"}};
    for (const auto& [coluna, titulo] : titulos)
        setColumnTitle(QString::fromLatin1(coluna), QString::fromUtf8(titulo));
    setMoneyColumns({kValorCaixa, kConferido, kDiferenca});
    for (const QString& c : {kValorCaixa, kConferido, kDiferenca})
        setColumnFormat(c, {QStringLiteral("###,##0.00"), {}, {}, false});
    setColumnFormat(QStringLiteral("DATA_LANCAMENTO"), {QStringLiteral("dd/mm/yyyy"), {}, {}, false});
}

void TModeloConferencia::Abrir(int ACaixa, int AEmpresa)
{
    param(QStringLiteral("ID_CAIXA")).setInteger(ACaixa);
    param(QStringLiteral("ID_EMPRESA")).setInteger(AEmpresa);
    refresh();
}

Qt::ItemFlags TModeloConferencia::flags(const QModelIndex& AIndice) const
{
    Qt::ItemFlags f = QueryModel::flags(AIndice);
    if (AIndice.isValid() && columnName(AIndice.column()) == kConferido)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant TModeloConferencia::data(const QModelIndex& AIndice, int ARole) const
{
    if (ARole == Qt::EditRole && AIndice.isValid() && columnName(AIndice.column()) == kConferido) {
        const std::optional<Currency> v = moeda(rowValues(AIndice.row()).value(AIndice.column()));
        // An uncounted cell edits as empty text rather than 0,00, so opening the editor does not
        // make it look counted. A counted one edits with two decimals.
        return v ? v->toText(2) : QString();
    }
    return QueryModel::data(AIndice, ARole);
}

bool TModeloConferencia::setData(const QModelIndex& AIndice, const QVariant& AValor, int ARole)
{
    if (ARole != Qt::EditRole || !AIndice.isValid() || columnName(AIndice.column()) != kConferido)
        return false;
    const QString texto = AValor.toString().trimmed();
    // Empty: not counted yet. Otherwise read as every typed amount of money is, a refusal told
    // with the reader's message and the cell left as it was.
    std::optional<Currency> conferido;
    if (!texto.isEmpty()) {
        conferido = ValorDigitado::LerDinheiro(texto);
        if (!conferido)
            return false;
    }
    // The whole row is rewritten in one call so the counted value and its difference change
    // together. For example, declared 100,00 and typed 95,50 give DIFERENCA 4,50, and clearing the
    // cell stores null and a difference of 0.
    QList<QVariant> linha = rowValues(AIndice.row());
    const int cDiferenca = columnIndex(kDiferenca);
    linha[AIndice.column()] = conferido ? QVariant::fromValue(*conferido) : QVariant();
    linha[cDiferenca] = QVariant::fromValue(
        TPostagemCofre::Diferenca(moeda(linha.value(columnIndex(kValorCaixa))), conferido));
    setRowValues(AIndice.row(), linha);
    return true;
}

QList<TPostagemCofre::TValorConferido> TModeloConferencia::Valores() const
{
    QList<TPostagemCofre::TValorConferido> r;
    const int cCodigo = columnIndex(QStringLiteral("CODIGO"));
    const int cConferido = columnIndex(kConferido);
    // Every row is sent, edited or not, with whatever its counted cell holds now, in the query's
    // CODIGO order.
    for (int l = 0; l < rowCount(); ++l) {
        const QList<QVariant> linha = rowValues(l);
        r.append({linha.value(cCodigo).toInt(), moeda(linha.value(cConferido))});
    }
    return r;
}
