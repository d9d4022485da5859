/*
 * Finds the declared character length behind a buffer's text column and checks a record being
 * edited against those lengths. Tamanho uses a query column only when its relation is the buffer's
 * own table, then looks up the column's origin name in a cache of one catalogue read per
 * connection and table. Excesso walks the fields of the record being edited and reports the first
 * string longer than its length. If the connection or the catalogue cannot be read, the map is
 * empty, so lengths come out as 0 and nothing is refused.
 */
#include "catalogue/cadastro/TTamanhoCampos.h"

#include <exception>
#include <mutex>

#include <QHash>

#include "core/TdmConexao.h"
#include "platform/db/EditBuffer.h"
#include "platform/db/Query.h"
#include "platform/money/Format.h"

namespace {

// The text columns of a table and their lengths, read once per connection and table.
QHash<QString, int> Colunas(const QString& ATabela)
{
    // The mutex and the cache are function statics, shared by every caller and thread. The lock is
    // held through the catalogue query, so two threads asking for the same table read it only
    // once.
    static std::mutex trava;
    static QHash<QString, QHash<QString, int>> lidas;
    Connection* conexao = nullptr;
    try {
        conexao = &ConexaoDoPrograma();
    } catch (const std::exception&) {
        return {};
    }
    // The connection's address is part of the key, so two connections keep separate maps: a
    // connection at address 5000 and table CLIENTE give the key "5000|CLIENTE".
    const QString chave = QString::number(reinterpret_cast<quintptr>(conexao)) + u'|' + ATabela;
    std::lock_guard guarda(trava);
    const auto achada = lidas.constFind(chave);
    if (achada != lidas.constEnd())
        return *achada;
    QHash<QString, int> colunas;
    try {
        Query q(*conexao, QStringLiteral("SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$CHARACTER_LENGTH "
                                         "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                                         "WHERE RF.RDB$RELATION_NAME = :TABELA AND F.RDB$FIELD_TYPE IN (14, 37) "
                                         "AND F.RDB$COMPUTED_BLR IS NULL"));
        q.param(QStringLiteral("TABELA")).setString(ATabela);
        for (q.open(); !q.eof(); q.next())
            colunas.insert(q.field(0).asString(), q.field(1).asInteger());
    } catch (const std::exception&) {
        // Unknown lengths stop nothing: the database still refuses what does not fit.
        return {};
    }
    // Only a successful read is cached; after a failure the next call tries the catalogue again. A
    // table with no matching columns is cached as an empty map.
    lidas.insert(chave, colunas);
    return colunas;
}

} // namespace

int TTamanhoCampos::Tamanho(const EditBuffer& ABuffer, const QString& ACampo)
{
    const QString tabela = ABuffer.table().trimmed().toUpper();
    if (tabela.isEmpty())
        return 0;
    const QueryModel& modelo = ABuffer.model();
    const int i = modelo.columnIndex(ACampo);
    // A column of a joined table, or a name the model does not know, gives 0.
    if (i < 0 || modelo.columnRelation(i).trimmed().toUpper() != tabela)
        return 0;
    // The origin name is the table's own column behind any alias. It is upper-cased to match the
    // trimmed catalogue names, and it gives 0 when the column is not in the map.
    return Colunas(tabela).value(modelo.columnOrigin(i).trimmed().toUpper(), 0);
}

QString TTamanhoCampos::Excesso(const EditBuffer& ABuffer)
{
    if (!ABuffer.isEditing())
        return {};
    for (const QString& campo : ABuffer.fieldNames()) {
        const QVariant valor = ABuffer.value(campo);
        // Only string values are measured; NULL and numeric fields are skipped.
        if (valor.typeId() != QMetaType::QString)
            continue;
        const int tamanho = Tamanho(ABuffer, campo);
        const qsizetype informados = valor.toString().size();
        // For a column of 10 characters holding a 12-character text, the message carries 10 and
        // 12. The first such field in fieldNames order is the one reported.
        if (tamanho > 0 && informados > tamanho)
            return Format(u"O campo \"%s\" aceita no máximo %d caracteres (foram informados %d).",
                          {ABuffer.displayLabel(campo), tamanho, static_cast<int>(informados)});
    }
    return {};
}
