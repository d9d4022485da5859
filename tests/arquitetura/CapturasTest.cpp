// No failure of the program is swallowed unseen: every "catch (...)" of its sources either
// raises again or reports what it caught (FailureLog, or the log's own fallback file and stderr
// where the log is what failed).

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "tests/arquitetura/ArvoreDoPrograma.h"
#include "tests/support/QtPrinters.h"

namespace {

// The text between the braces of the block that starts at `abre` ("{"), or the rest of the text.
QString Bloco(const QString& texto, qsizetype abre)
{
    int nivel = 0;
    for (qsizetype i = abre; i < texto.size(); ++i) {
        if (texto[i] == u'{')
            ++nivel;
        else if (texto[i] == u'}' && --nivel == 0)
            return texto.mid(abre + 1, i - abre - 1);
    }
    return texto.mid(abre + 1);
}

// "file:line" of every catch-all block that neither raises again nor reports.
QStringList CapturasMudas(const QString& raiz)
{
    static const QStringList relatos = {
        QStringLiteral("throw;"),          QStringLiteral("FailureLog::"), QStringLiteral("GravarLogCritico("),
        QStringLiteral("LogarDepuracao("), QStringLiteral("LogarErro("),   QStringLiteral("LogarSistema("),
        QStringLiteral("fputs("),          QStringLiteral("relancar("),   QStringLiteral("paraStderr("),
        // The window's error record (TfrmUniversal::RegistrarErro), which writes to the log.
        QStringLiteral("RegistrarErro("),
        // FailureLog::currentExceptionText, which names the unknown exception for its reporter.
        QStringLiteral("exceção desconhecida")};
    QStringList mudas;
    for (const QString& arquivo : ArquivosDoPrograma(raiz)) {
        QFile f(QDir(raiz).filePath(arquivo));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString texto = QString::fromUtf8(f.readAll());
        for (qsizetype i = texto.indexOf(u"catch (...)"); i >= 0; i = texto.indexOf(u"catch (...)", i + 1)) {
            const QString corpo = Bloco(texto, texto.indexOf(u'{', i));
            bool relata = false;
            for (const QString& r : relatos)
                relata = relata || corpo.contains(r);
            if (!relata)
                mudas << QStringLiteral("%1:%2").arg(arquivo).arg(texto.left(i).count(u'\n') + 1);
        }
    }
    return mudas;
}

TEST(Capturas, CatchAllMudoEhApontado)
{
    QTemporaryDir raiz;
    ASSERT_TRUE(QDir().mkpath(raiz.filePath(QStringLiteral("core"))));
    QFile f(raiz.filePath(QStringLiteral("core/X.cpp")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("void a()\n{\n    try {\n        b();\n    } catch (...) {\n        // ignored\n    }\n}\n"
            "void c()\n{\n    try {\n        b();\n    } catch (...) {\n        if (x) {\n            y();\n        }\n"
            "        throw;\n    }\n}\n"
            "void d()\n{\n    try {\n        b();\n    } catch (...) {\n        FailureLog::reportCurrent(u\"d\");\n    }\n}\n");
    f.close();
    EXPECT_EQ(CapturasMudas(raiz.path()), QStringList{QStringLiteral("core/X.cpp:5")});
}

TEST(Capturas, NenhumCatchAllDoProgramaEngoleCalado)
{
    const QStringList mudas = CapturasMudas(QStringLiteral(ZAVO_SOURCE_DIR));
    EXPECT_TRUE(mudas.isEmpty()) << mudas.join(u'\n').toStdString();
}

} // namespace
