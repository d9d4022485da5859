#pragma once
// Small helpers of the schema tests: run a statement, read one value, list the catalogue.

#include <algorithm>

#include <QString>
#include <QStringList>

#include "platform/db/Connection.h"
#include "platform/db/Query.h"

namespace ConsultaTeste {

inline void Executar(Connection& AConexao, const QString& ASql)
{
    Query query(AConexao, ASql);
    query.execute();
}

// The first column of the first row as text; "<sem linha>" when there is no row.
inline QString Valor(Connection& AConexao, const QString& ASql)
{
    Query query(AConexao, ASql);
    query.open();
    return query.isEmpty() ? QStringLiteral("<sem linha>") : query.field(0).asString();
}

inline int Inteiro(Connection& AConexao, const QString& ASql)
{
    Query query(AConexao, ASql);
    query.open();
    return query.isEmpty() ? -1 : query.field(0).asInteger();
}

// Every row, its columns joined by "|"; NULL shows as "<null>".
inline QStringList Linhas(Connection& AConexao, const QString& ASql)
{
    QStringList linhas;
    Query query(AConexao, ASql);
    for (query.open(); !query.eof(); query.next()) {
        QStringList colunas;
        for (int i = 0; i < query.fieldCount(); ++i)
            colunas << (query.field(i).isNull() ? QStringLiteral("<null>") : query.field(i).asString().trimmed());
        linhas << colunas.join(QLatin1Char('|'));
    }
    return linhas;
}

// The user objects of the database, one sorted line per column, constraint, check, key rule,
// index, procedure parameter and body, trigger, view and comment. Check constraints appear by
// name and source, since their internal triggers get new names when a check is recreated.
inline QStringList Catalogo(Connection& AConexao)
{
    const char* consultas[] = {
        "SELECT 'REL', R.RDB$RELATION_NAME, R.RDB$VIEW_SOURCE, R.RDB$DESCRIPTION"
        " FROM RDB$RELATIONS R WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0",
        "SELECT 'COL', RF.RDB$RELATION_NAME, RF.RDB$FIELD_NAME, RF.RDB$FIELD_POSITION,"
        " F.RDB$FIELD_TYPE, F.RDB$FIELD_LENGTH, F.RDB$FIELD_SCALE, RF.RDB$NULL_FLAG,"
        " RF.RDB$DEFAULT_SOURCE, RF.RDB$DESCRIPTION,"
        " CASE WHEN RF.RDB$FIELD_SOURCE STARTING WITH 'RDB$' THEN '' ELSE RF.RDB$FIELD_SOURCE END"
        " FROM RDB$RELATION_FIELDS RF"
        " JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME"
        " JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE"
        " WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0",
        "SELECT 'CON', C.RDB$CONSTRAINT_NAME, C.RDB$CONSTRAINT_TYPE, C.RDB$RELATION_NAME,"
        " C.RDB$INDEX_NAME FROM RDB$RELATION_CONSTRAINTS C"
        " WHERE C.RDB$CONSTRAINT_NAME NOT STARTING WITH 'INTEG_'",
        "SELECT DISTINCT 'CHK', C.RDB$CONSTRAINT_NAME, CAST(T.RDB$TRIGGER_SOURCE AS VARCHAR(4000))"
        " FROM RDB$CHECK_CONSTRAINTS C JOIN RDB$TRIGGERS T ON T.RDB$TRIGGER_NAME = C.RDB$TRIGGER_NAME"
        " WHERE T.RDB$TRIGGER_TYPE IN (1, 3)",
        "SELECT 'REF', RDB$CONSTRAINT_NAME, RDB$CONST_NAME_UQ, RDB$UPDATE_RULE, RDB$DELETE_RULE"
        " FROM RDB$REF_CONSTRAINTS",
        "SELECT 'IDX', I.RDB$INDEX_NAME, I.RDB$RELATION_NAME, I.RDB$UNIQUE_FLAG,"
        " I.RDB$INDEX_INACTIVE, I.RDB$EXPRESSION_SOURCE, I.RDB$FOREIGN_KEY"
        " FROM RDB$INDICES I WHERE COALESCE(I.RDB$SYSTEM_FLAG, 0) = 0",
        "SELECT 'SEG', S.RDB$INDEX_NAME, S.RDB$FIELD_POSITION, S.RDB$FIELD_NAME"
        " FROM RDB$INDEX_SEGMENTS S JOIN RDB$INDICES I ON I.RDB$INDEX_NAME = S.RDB$INDEX_NAME"
        " WHERE COALESCE(I.RDB$SYSTEM_FLAG, 0) = 0",
        "SELECT 'PRC', RDB$PROCEDURE_NAME, RDB$PROCEDURE_SOURCE FROM RDB$PROCEDURES"
        " WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0",
        "SELECT 'PAR', P.RDB$PROCEDURE_NAME, P.RDB$PARAMETER_NAME, P.RDB$PARAMETER_TYPE,"
        " P.RDB$PARAMETER_NUMBER, F.RDB$FIELD_TYPE, F.RDB$FIELD_LENGTH, P.RDB$COLLATION_ID"
        " FROM RDB$PROCEDURE_PARAMETERS P JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = P.RDB$FIELD_SOURCE"
        " WHERE COALESCE(P.RDB$SYSTEM_FLAG, 0) = 0",
        "SELECT 'TRG', RDB$TRIGGER_NAME, RDB$RELATION_NAME, RDB$TRIGGER_TYPE, RDB$TRIGGER_SEQUENCE,"
        " RDB$TRIGGER_INACTIVE, RDB$TRIGGER_SOURCE FROM RDB$TRIGGERS"
        " WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$TRIGGER_NAME NOT STARTING WITH 'CHECK_'",
        "SELECT 'PRV', RDB$USER, RDB$USER_TYPE, RDB$RELATION_NAME, RDB$PRIVILEGE, RDB$FIELD_NAME"
        " FROM RDB$USER_PRIVILEGES WHERE RDB$RELATION_NAME NOT STARTING WITH 'RDB$'"
        " AND RDB$RELATION_NAME NOT STARTING WITH 'MON$' AND RDB$RELATION_NAME NOT STARTING WITH 'SEC$'",
    };
    QStringList catalogo;
    for (const char* consulta : consultas)
        catalogo << Linhas(AConexao, QString::fromLatin1(consulta));
    std::sort(catalogo.begin(), catalogo.end());
    return catalogo;
}

} // namespace ConsultaTeste
