#pragma once

// The reference rows of one table of the base schema, as the program carries them: a
// tab-separated text whose first line names the columns. A column marked "*" is part of the
// natural key the rows are matched on ("UPDATE OR INSERT ... MATCHING"); ":I" marks an integer
// column, anything else is text. An empty field is NULL.

#include <vector>

#include <QString>
#include <QStringList>

struct TSementeEsquema
{
    struct Coluna
    {
        QString nome;
        bool chave = false;
        bool inteiro = false;
    };

    QString tabela;
    std::vector<Coluna> colunas;
    std::vector<QStringList> linhas;

    // Raises std::invalid_argument naming the table and line for a row whose field count
    // differs from the header's, or for a header without a key column.
    [[nodiscard]] static TSementeEsquema Ler(const QString& tabela, const QString& texto);
    // "UPDATE OR INSERT INTO <tabela> (...) VALUES (:...) MATCHING (...)", one named
    // parameter per column.
    [[nodiscard]] QString ComandoGravar() const;
};
