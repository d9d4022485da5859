/*
 * Parses tab-separated seed text for one table and builds the Firebird statement that upserts its
 * rows. The first line names the columns, each later line is one row, and ComandoGravar matches
 * rows on the columns marked as key.
 */
#include "core/TSementeEsquema.h"

#include <stdexcept>

namespace {

[[noreturn]] void Falhar(const QString& texto)
{
    throw std::invalid_argument(texto.toStdString());
}

} // namespace

TSementeEsquema TSementeEsquema::Ler(const QString& tabela, const QString& texto)
{
    TSementeEsquema semente;
    semente.tabela = tabela;
    // Carriage returns are dropped and trailing empty lines removed. An empty line between rows
    // stays and is checked like any other row.
    QStringList linhas = texto.split(QLatin1Char('\n'));
    for (QString& l : linhas)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    while (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    if (linhas.isEmpty())
        Falhar(QStringLiteral("Dados de %1 sem cabeçalho").arg(tabela));

    bool temChave = false;
    for (QString nome : linhas.first().split(QLatin1Char('\t'))) {
        Coluna c;
        // '*' is checked before ':I', so "*codigo:I" gives a key integer column named CODIGO. A
        // blank before '*' or after ':I' hides the marker.
        if (nome.startsWith(QLatin1Char('*'))) {
            c.chave = true;
            nome.remove(0, 1);
        }
        if (nome.endsWith(QStringLiteral(":I"))) {
            c.inteiro = true;
            nome.chop(2);
        }
        c.nome = nome.trimmed().toUpper();
        temChave = temChave || c.chave;
        semente.colunas.push_back(c);
    }
    if (!temChave)
        Falhar(QStringLiteral("Dados de %1 sem coluna chave").arg(tabela));

    for (int i = 1; i < linhas.size(); ++i) {
        const QStringList campos = linhas.at(i).split(QLatin1Char('\t'));
        if (campos.size() != static_cast<int>(semente.colunas.size()))
            Falhar(QStringLiteral("Dados de %1, linha %2: %3 campos, esperados %4")
                       .arg(tabela).arg(i + 1).arg(campos.size()).arg(semente.colunas.size()));
        semente.linhas.push_back(campos);
    }
    return semente;
}

QString TSementeEsquema::ComandoGravar() const
{
    QStringList nomes;
    QStringList parametros;
    QStringList chaves;
    for (const Coluna& c : colunas) {
        nomes << c.nome;
        parametros << QLatin1Char(':') + c.nome;
        if (c.chave)
            chaves << c.nome;
    }
    return QStringLiteral("UPDATE OR INSERT INTO %1 (%2) VALUES (%3) MATCHING (%4)")
        .arg(tabela, nomes.join(QStringLiteral(", ")), parametros.join(QStringLiteral(", ")),
             chaves.join(QStringLiteral(", ")));
}
