// Turns the IBS/CBS classification data file into the upgrade scripts that fill
// CAD_CST_IBS_CBS (versions 30 to 34). Run it after changing the data file and check the
// scripts in:
//   zavo_gerar_cclasstrib tools/cclasstrib/cclasstrib.tsv core/sql/upgrades
// The scripts are run by the statement-joining executor: every statement ends with ";"
// at the end of its last line, no line carries a comment after code, and no literal
// spans two lines.

#include <cstdio>
#include <optional>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace {

// Decides how valorSql checks a cell and writes it as SQL.
enum class Tipo { Texto, Numero, Data, DataHora };

struct Coluna {
    const char* nome;
    Tipo tipo;
    const char* origem;    // column of the data file, or nullptr for a fixed value
    const char* fixo;      // SQL of the fixed value
};

// The 43 columns written, in table order (ID is filled by the identity).
const Coluna kColunas[] = {
    {"CST_CODIGO", Tipo::Texto, "CST_CODIGO", nullptr},
    {"NOME", Tipo::Texto, "NOME", nullptr},
    {"DESCRICAO_DETALHADA", Tipo::Texto, "NOME", nullptr},
    {"CCLASSTRIB", Tipo::Texto, "CCLASSTRIB", nullptr},
    {"NOME_CCLASSTRIB", Tipo::Texto, "NOME_CCLASSTRIB", nullptr},
    {"DESCRICAO_CCLASSTRIB", Tipo::Texto, "DESCRICAO_CCLASSTRIB", nullptr},
    {"LC_REDACAO", Tipo::Texto, "LC_REDACAO", nullptr},
    {"LC_214_25", Tipo::Texto, "LC_214_25", nullptr},
    {"TIPO_ALIQUOTA", Tipo::Texto, "TIPO_ALIQUOTA", nullptr},
    {"PRED_IBS", Tipo::Numero, "PRED_IBS", nullptr},
    {"PRED_CBS", Tipo::Numero, "PRED_CBS", nullptr},
    {"IND_TRIB_REGULAR", Tipo::Numero, "IND_TRIB_REGULAR", nullptr},
    {"IND_CRED_PRES_OPER", Tipo::Numero, "IND_CRED_PRES_OPER", nullptr},
    {"IND_MONO_PADRAO", Tipo::Numero, "IND_MONO_PADRAO", nullptr},
    {"IND_MONO_RETEN", Tipo::Numero, "IND_MONO_RETEN", nullptr},
    {"IND_MONO_RET", Tipo::Numero, "IND_MONO_RET", nullptr},
    {"IND_MONO_DIF", Tipo::Numero, "IND_MONO_DIF", nullptr},
    {"IND_ESTORNO_CRED", Tipo::Numero, "IND_ESTORNO_CRED", nullptr},
    {"DATA_INICIO_VIG", Tipo::Data, "DATA_INICIO_VIG", nullptr},
    {"DATA_FIM_VIG", Tipo::Data, "DATA_FIM_VIG", nullptr},
    {"DATA_ATUALIZACAO", Tipo::DataHora, "DATA_ATUALIZACAO", nullptr},
    {"IND_NFE_ABI", Tipo::Numero, "IND_NFE_ABI", nullptr},
    {"IND_NFE", Tipo::Numero, "IND_NFE", nullptr},
    {"IND_NFCE", Tipo::Numero, "IND_NFCE", nullptr},
    {"IND_CTE", Tipo::Numero, "IND_CTE", nullptr},
    {"IND_CTE_OS", Tipo::Numero, "IND_CTE_OS", nullptr},
    {"IND_BPE", Tipo::Numero, "IND_BPE", nullptr},
    {"IND_BPE_TA", Tipo::Numero, "IND_BPE_TA", nullptr},
    {"IND_BPE_TM", Tipo::Numero, "IND_BPE_TM", nullptr},
    {"IND_NF3E", Tipo::Numero, "IND_NF3E", nullptr},
    {"IND_NFSE", Tipo::Numero, "IND_NFSE", nullptr},
    {"IND_NFSE_VIA", Tipo::Numero, "IND_NFSE_VIA", nullptr},
    {"IND_NFCOM", Tipo::Numero, "IND_NFCOM", nullptr},
    {"IND_NFAG", Tipo::Numero, "IND_NFAG", nullptr},
    {"IND_NFGAS", Tipo::Numero, "IND_NFGAS", nullptr},
    {"IND_DERE", Tipo::Numero, "IND_DERE", nullptr},
    {"ANEXO", Tipo::Texto, "ANEXO", nullptr},
    {"LINK", Tipo::Texto, "LINK", nullptr},
    {"ATIVO", Tipo::Texto, nullptr, "'SIM'"},
    {"OBSERVACOES", Tipo::Texto, nullptr, "NULL"},
    {"DATA_CADASTRO", Tipo::Data, nullptr, "DATE '2026-01-05'"},
    {"DATA_ALTERACAO", Tipo::Data, nullptr, "NULL"},
    {"USUARIO_ALTERACAO", Tipo::Texto, nullptr, "NULL"},
};

// Each script starts at its first classification code; rows are written in code order.
struct Script {
    int versao;
    const char* arquivo;
    const char* primeiroCodigo;
};
// A script takes the codes from its primeiroCodigo up to, but not including, the next script's,
// and the last one ends at 999999. E.g. code 200019 goes to 030-Memo31.sql and 200020 to
// 031-Memo32.sql.
const Script kScripts[] = {
    {30, "030-Memo31.sql", "000000"},
    {31, "031-Memo32.sql", "200020"},
    {32, "032-Memo33.sql", "410002"},
    {33, "033-Memo34.sql", "410027"},
    {34, "034-Memo35.sql", "550014"},
};

// Thrown with a message for the user on any bad input or file error; main prints it and exits with
// 1.
struct Falha {
    QString mensagem;
};

// An empty cell becomes NULL for every type, before any format check. A number is written as it
// stands, and dates get a DATE or TIMESTAMP literal.
QString valorSql(const Coluna& coluna, const QString& celula, int linha)
{
    if (celula.isEmpty())
        return QStringLiteral("NULL");
    switch (coluna.tipo) {
    case Tipo::Texto: {
        QString texto = celula;
        // Quotes are doubled for SQL, e.g. O'Neil becomes 'O''Neil'.
        return QLatin1Char('\'') + texto.replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
    }
    case Tipo::Numero: {
        // Accepts an optional minus and an optional decimal part after a dot: -1, 0.5 and 12 pass,
        // while 1,5, .5 and 1e3 throw.
        static const QRegularExpression numero(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
        if (!numero.match(celula).hasMatch())
            throw Falha{QStringLiteral("linha %1: %2 não é um número: %3").arg(linha).arg(QLatin1String(coluna.nome), celula)};
        return celula;
    }
    case Tipo::Data: {
        static const QRegularExpression data(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
        if (!data.match(celula).hasMatch())
            throw Falha{QStringLiteral("linha %1: %2 não é uma data AAAA-MM-DD: %3").arg(linha).arg(QLatin1String(coluna.nome), celula)};
        return QStringLiteral("DATE '%1'").arg(celula);
    }
    case Tipo::DataHora: {
        // The time part is optional, so both a date alone and a date followed by a space and
        // hh:mm:ss pass, and both become a TIMESTAMP literal.
        static const QRegularExpression dataHora(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}( [0-9]{2}:[0-9]{2}:[0-9]{2})?$"));
        if (!dataHora.match(celula).hasMatch())
            throw Falha{QStringLiteral("linha %1: %2 não é uma data e hora: %3").arg(linha).arg(QLatin1String(coluna.nome), celula)};
        return QStringLiteral("TIMESTAMP '%1'").arg(celula);
    }
    }
    // Reached only if tipo holds a value outside the enum.
    return QStringLiteral("NULL");
}

// One statement over several lines: lines are joined with a blank when the script runs.
QString comando(const QStringList& valores)
{
    // The names come from kColunas, so names and entries of valores line up by index; valores
    // needs one entry per column.
    QStringList nomes;
    for (const Coluna& coluna : kColunas)
        nomes << QLatin1String(coluna.nome);

    QString sql = QStringLiteral("UPDATE OR INSERT INTO CAD_CST_IBS_CBS (");
    for (qsizetype i = 0; i < nomes.size(); ++i) {
        // A line break after every eighth name: names 0 to 7 go on the first line, then 8 to 15,
        // and so on.
        if (i > 0)
            sql += (i % 8 == 0) ? QStringLiteral(",\n  ") : QStringLiteral(", ");
        sql += nomes[i];
    }
    sql += QStringLiteral(")\nVALUES (");
    // Texts on lines of their own, the short values grouped.
    for (qsizetype i = 0; i < valores.size(); ++i) {
        // A value starts a new line when it or the previous value is text, so the run from
        // PRED_IBS through IND_DERE shares lines while each text sits alone. Breaks fall only
        // between values, and no cell holds a newline because the data file is split on it, so no
        // literal spans two lines.
        if (i > 0)
            sql += (kColunas[i].tipo == Tipo::Texto || kColunas[i - 1].tipo == Tipo::Texto)
                       ? QStringLiteral(",\n  ")
                       : QStringLiteral(", ");
        sql += valores[i];
    }
    // MATCHING on CST_CODIGO and CCLASSTRIB makes a rerun update the same rows instead of adding
    // copies.
    sql += QStringLiteral(")\nMATCHING (CST_CODIGO, CCLASSTRIB);\n");
    return sql;
}

void gerar(const QString& caminhoDados, const QString& pastaSaida)
{
    QFile arquivo(caminhoDados);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw Falha{QStringLiteral("não foi possível abrir %1: %2").arg(caminhoDados, arquivo.errorString())};
    const QStringList linhas = QString::fromUtf8(arquivo.readAll()).split(QLatin1Char('\n'));

    // Maps each header name to its column index. It stays empty until the first kept line is read
    // as the header.
    QHash<QString, qsizetype> indice;
    QList<std::pair<QString, QString>> comandos;    // code, statement
    QString anterior;
    int numeroLinha = 0;
    for (QString linha : linhas) {
        ++numeroLinha;
        // Strips the carriage return of Windows line ends so that the last cell carries no
        // trailing byte.
        if (linha.endsWith(QLatin1Char('\r')))
            linha.chop(1);
        // Blank lines and lines starting with # are skipped anywhere, including before the header.
        if (linha.isEmpty() || linha.startsWith(QLatin1Char('#')))
            continue;
        const QStringList celulas = linha.split(QLatin1Char('\t'));
        // The first kept line is the header. Every column of kColunas with an origem must appear
        // in it, and extra columns are allowed; if a name repeats, the later index wins.
        if (indice.isEmpty()) {
            for (qsizetype i = 0; i < celulas.size(); ++i)
                indice.insert(celulas[i], i);
            for (const Coluna& coluna : kColunas)
                if (coluna.origem && !indice.contains(QLatin1String(coluna.origem)))
                    throw Falha{QStringLiteral("coluna ausente no cabeçalho: %1").arg(QLatin1String(coluna.origem))};
            continue;
        }
        // Each data line must have as many cells as indice has entries.
        if (celulas.size() != indice.size())
            throw Falha{QStringLiteral("linha %1: %2 colunas, esperadas %3").arg(numeroLinha).arg(celulas.size()).arg(indice.size())};

        QStringList valores;
        for (const Coluna& coluna : kColunas)
            valores << (coluna.origem ? valorSql(coluna, celulas[indice.value(QLatin1String(coluna.origem))], numeroLinha)
                                      : QString::fromLatin1(coluna.fixo));
        const QString codigo = celulas[indice.value(QStringLiteral("CCLASSTRIB"))];
        const QString cst = celulas[indice.value(QStringLiteral("CST_CODIGO"))];
        static const QRegularExpression seisDigitos(QStringLiteral("^[0-9]{6}$"));
        // The code must be six digits that start with its CST, e.g. CST 000 with 000001 passes,
        // while CST 200 with 000001 throws.
        if (!seisDigitos.match(codigo).hasMatch() || !codigo.startsWith(cst))
            throw Falha{QStringLiteral("linha %1: cClassTrib %2 inválido para o CST %3").arg(numeroLinha).arg(codigo, cst)};
        // Codes are compared as strings, and six digits each makes that the numeric order. The
        // file must therefore be strictly ascending, and a repeated code is rejected.
        if (codigo <= anterior)
            throw Falha{QStringLiteral("linha %1: cClassTrib %2 fora de ordem").arg(numeroLinha).arg(codigo)};
        anterior = codigo;
        comandos.append({codigo, comando(valores)});
    }

    // Every script file is rewritten, even when no row falls in its range; its header then shows
    // empty first and last codes and a count of 0.
    const qsizetype quantos = std::size(kScripts);
    for (qsizetype s = 0; s < quantos; ++s) {
        const QString inicio = QLatin1String(kScripts[s].primeiroCodigo);
        const QString fim = s + 1 < quantos ? QLatin1String(kScripts[s + 1].primeiroCodigo) : QStringLiteral("999999");
        QString texto;
        QString primeiro, ultimo;
        int quantidade = 0;
        for (const auto& [codigo, sql] : comandos) {
            // Half-open range: inicio is included and fim is excluded.
            if (codigo < inicio || codigo >= fim)
                continue;
            if (primeiro.isEmpty())
                primeiro = codigo;
            ultimo = codigo;
            ++quantidade;
            // Each statement ends with a newline and gets one more in front of it, so statements
            // are separated by a blank line.
            texto += QLatin1Char('\n') + sql;
        }
        const QString cabecalho =
            QStringLiteral("-- IBS/CBS classification rows %1 to %2 (%3 rows), one statement each; a repeat\n"
                           "-- changes nothing. Generated by tools/cclasstrib/GerarCClassTrib from\n"
                           "-- tools/cclasstrib/cclasstrib.tsv: change the data file, not this script.\n")
                .arg(primeiro, ultimo)
                .arg(quantidade);
        QFile saida(QDir(pastaSaida).filePath(QLatin1String(kScripts[s].arquivo)));
        // Truncate replaces any earlier content of the script.
        if (!saida.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw Falha{QStringLiteral("não foi possível gravar %1: %2").arg(saida.fileName(), saida.errorString())};
        saida.write((cabecalho + texto).toUtf8());
    }
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList argumentos = app.arguments();
    // Needs exactly two arguments after the program name, the data file and the output folder;
    // otherwise it prints the usage and returns 2.
    if (argumentos.size() != 3) {
        std::fprintf(stderr, "uso: zavo_gerar_cclasstrib <cclasstrib.tsv> <pasta dos scripts>\n");
        return 2;
    }
    try {
        gerar(argumentos[1], argumentos[2]);
    } catch (const Falha& falha) {
        std::fprintf(stderr, "%s\n", falha.mensagem.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
