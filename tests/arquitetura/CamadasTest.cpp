// The layers of the code, as the build keeps them: a folder includes only from its own layer or
// the layers below it (platform < nfe/model < nfe/transmission < core < catalogue < pos, finance,
// admin < fiscal < app). fiscal may include pos; pos, finance and admin never include each other;
// nfe never includes platform/db or platform/ui. Tests and tools stand outside the check.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "tests/arquitetura/ArvoreDoPrograma.h"
#include "tests/support/QtPrinters.h"

namespace {

int Nivel(const QString& camada)
{
    static const QHash<QString, int> niveis = {
        {QStringLiteral("platform"), 0}, {QStringLiteral("nfe/model"), 1}, {QStringLiteral("nfe/transmission"), 2},
        {QStringLiteral("core"), 3},     {QStringLiteral("catalogue"), 4}, {QStringLiteral("pos"), 5},
        {QStringLiteral("finance"), 5},  {QStringLiteral("admin"), 5},     {QStringLiteral("fiscal"), 6},
        {QStringLiteral("app"), 7}};
    return niveis.value(camada, -1);
}

// Why the include is not allowed; empty when it is.
QString Motivo(const QString& de, const QString& incluido)
{
    const QString origem = Camada(de);
    if (origem.isEmpty())
        return {};
    if (incluido.startsWith(u"tests/") || incluido.startsWith(u"tools/"))
        return QStringLiteral("código do programa inclui %1").arg(incluido.section(u'/', 0, 0));
    const QString destino = Camada(incluido);
    if (destino.isEmpty())
        return {};
    if (origem.startsWith(u"nfe/")
        && (incluido.startsWith(u"platform/db/") || incluido.startsWith(u"platform/ui/")))
        return QStringLiteral("nfe não inclui %1").arg(incluido.section(u'/', 0, 1));
    if (Nivel(destino) > Nivel(origem))
        return QStringLiteral("%1 inclui a camada acima %2").arg(origem, destino);
    if (Nivel(destino) == Nivel(origem) && destino != origem)
        return QStringLiteral("%1 inclui %2, do mesmo nível").arg(origem, destino);
    return {};
}

// "file:line: reason (include)" for every include that breaks the layers, in file order.
QStringList Violacoes(const QString& raiz)
{
    static const QRegularExpression include(QStringLiteral(R"re(^\s*#\s*include\s*"([^"]+)")re"));
    QStringList violacoes;
    for (const QString& arquivo : ArquivosDoPrograma(raiz)) {
        QFile f(QDir(raiz).filePath(arquivo));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        int linha = 0;
        while (!f.atEnd()) {
            ++linha;
            const QRegularExpressionMatch m = include.match(QString::fromUtf8(f.readLine()));
            if (!m.hasMatch())
                continue;
            const QString motivo = Motivo(arquivo, m.captured(1));
            if (!motivo.isEmpty())
                violacoes << QStringLiteral("%1:%2: %3 (%4)").arg(arquivo).arg(linha).arg(motivo, m.captured(1));
        }
    }
    return violacoes;
}

TEST(Camadas, InclusaoProibidaApontaArquivoELinha)
{
    struct Caso
    {
        const char* arquivo;
        const char* incluido;
        const char* violacao;  // nullptr: allowed
    };
    const Caso casos[] = {
        {"nfe/model/A.h", "core/TUtilitarios.h", "nfe/model/A.h:3: nfe/model inclui a camada acima core (core/TUtilitarios.h)"},
        {"nfe/model/xml/B.cpp", "nfe/transmission/TFisNFe.h",
         "nfe/model/xml/B.cpp:3: nfe/model inclui a camada acima nfe/transmission (nfe/transmission/TFisNFe.h)"},
        {"nfe/transmission/C.cpp", "platform/db/Query.h",
         "nfe/transmission/C.cpp:3: nfe não inclui platform/db (platform/db/Query.h)"},
        {"nfe/model/D.cpp", "platform/ui/Aparencia.h", "nfe/model/D.cpp:3: nfe não inclui platform/ui (platform/ui/Aparencia.h)"},
        {"platform/db/E.cpp", "nfe/model/TNFe.h", "platform/db/E.cpp:3: platform inclui a camada acima nfe/model (nfe/model/TNFe.h)"},
        {"core/F.cpp", "app/TfrmPrincipal.h", "core/F.cpp:3: core inclui a camada acima app (app/TfrmPrincipal.h)"},
        {"pos/G.cpp", "fiscal/TdmNFe.h", "pos/G.cpp:3: pos inclui a camada acima fiscal (fiscal/TdmNFe.h)"},
        {"pos/H.cpp", "finance/X.h", "pos/H.cpp:3: pos inclui finance, do mesmo nível (finance/X.h)"},
        {"admin/I.cpp", "pos/X.h", "admin/I.cpp:3: admin inclui pos, do mesmo nível (pos/X.h)"},
        {"catalogue/J.cpp", "tests/support/TestDatabase.h",
         "catalogue/J.cpp:3: código do programa inclui tests (tests/support/TestDatabase.h)"},
        {"fiscal/K.cpp", "pos/X.h", nullptr},
        {"fiscal/L.cpp", "finance/X.h", nullptr},
        {"app/M.cpp", "fiscal/X.h", nullptr},
        {"core/N.cpp", "platform/db/Query.h", nullptr},
        {"nfe/transmission/O.cpp", "nfe/model/TNFe.h", nullptr},
        {"nfe/model/P.cpp", "platform/crypto/CryptoInit.h", nullptr},
        {"tests/core/Q.cpp", "app/TfrmPrincipal.h", nullptr},
        {"tools/R.cpp", "core/TUtilitarios.h", nullptr},
        {"core/S.cpp", "ui_janela.h", nullptr},
    };
    for (const Caso& caso : casos) {
        QTemporaryDir raiz;
        const QString arquivo = raiz.filePath(QString::fromLatin1(caso.arquivo));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(arquivo).path()));
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A commented-out include on line 2 is not an include.
        f.write("#pragma once\n// #include \"app/TfrmPrincipal.h\"\n#include \"" + QByteArray(caso.incluido) + "\"\n");
        f.close();
        const QStringList esperadas = caso.violacao ? QStringList{QString::fromUtf8(caso.violacao)} : QStringList();
        EXPECT_EQ(Violacoes(raiz.path()), esperadas) << caso.arquivo << " -> " << caso.incluido;
    }
}

TEST(Camadas, AArvoreDoProgramaRespeitaAsCamadas)
{
    const QStringList violacoes = Violacoes(QStringLiteral(ZAVO_SOURCE_DIR));
    EXPECT_TRUE(violacoes.isEmpty()) << violacoes.join(u'\n').toStdString();
    // The check did look at the tree.
    EXPECT_TRUE(QFile::exists(QStringLiteral(ZAVO_SOURCE_DIR "/core/TFrmAtualizaBanco.cpp")));
}

} // namespace
