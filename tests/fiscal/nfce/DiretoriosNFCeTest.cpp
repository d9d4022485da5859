#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <gtest/gtest.h>

#include "fiscal/nfce/DiretoriosNFCe.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempDataRoot.h"

namespace {

// The seven folders lie under the data root in the order their users index, "NFCE" and "NFCe"
// being one folder, and creating them makes every missing parent.
TEST(DiretoriosNFCe, SevenFoldersInOrderUnderTheDataRoot)
{
    TempDataRoot raiz;
    const QStringList esperados = {
        raiz.file(QStringLiteral("Schemas/NFe")),  raiz.file(QStringLiteral("NFCe/Inutilizadas")),
        raiz.file(QStringLiteral("NFCe/GERADAS")), raiz.file(QStringLiteral("NFCe/Eventos")),
        raiz.file(QStringLiteral("NFCe/Salvar")),  raiz.file(QStringLiteral("NFCe/PDF")),
        raiz.file(QStringLiteral("Log/NFCe")),
    };
    const QStringList lista = DiretoriosNFCe::Lista();
    EXPECT_EQ(lista, esperados);
    EXPECT_EQ(DiretoriosNFCe::Caminho(DiretoriosNFCe::Geradas), esperados[2]);
    for (const QString& pasta : lista)
        EXPECT_FALSE(QFileInfo::exists(pasta)) << pasta.toStdString();

    EXPECT_EQ(DiretoriosNFCe::Criar(), esperados);
    for (const QString& pasta : esperados)
        EXPECT_TRUE(QFileInfo(pasta).isDir()) << pasta.toStdString();
    // Generated documents and PDFs share one "NFCe" folder: no second spelling beside it.
    EXPECT_EQ(QFileInfo(esperados[2]).dir().path(), QFileInfo(esperados[5]).dir().path());
    const QStringList topo = QDir(raiz.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    EXPECT_EQ(topo, (QStringList{QStringLiteral("Log"), QStringLiteral("NFCe"), QStringLiteral("Schemas")}));
    // Creating again is harmless.
    EXPECT_EQ(DiretoriosNFCe::Criar(), esperados);
}

} // namespace
