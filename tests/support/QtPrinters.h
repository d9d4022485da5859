#pragma once

// Lets GoogleTest print Qt strings in failure messages as readable UTF-8.

#include <ostream>

#include <QString>
#include <QStringList>

inline void PrintTo(const QString& texto, std::ostream* saida)
{
    *saida << '"' << texto.toStdString() << '"';
}

inline void PrintTo(const QStringList& lista, std::ostream* saida)
{
    *saida << '{';
    for (qsizetype i = 0; i < lista.size(); ++i)
        *saida << (i ? ", \"" : "\"") << lista[i].toStdString() << '"';
    *saida << '}';
}
