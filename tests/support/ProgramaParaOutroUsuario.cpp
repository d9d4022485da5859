/*
 * Builds the copy in a new /tmp folder opened to every user. Each step reports through
 * EXPECT_TRUE, so a failed step marks the test failed but the constructor still tries the steps
 * after it.
 */
#include "tests/support/ProgramaParaOutroUsuario.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Owner may read, write and run; group and others may read and run (mode 0755). The other user can
// enter the folder and run the copy but cannot change either.
constexpr QFileDevice::Permissions TodosEntram = QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                 | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                                                 | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                                 | QFileDevice::ExeOther;

} // namespace

// /tmp rather than the temporary folder the environment names: that one may be private too.
TProgramaParaOutroUsuario::TProgramaParaOutroUsuario(const QString& APrograma)
    : FPasta(QStringLiteral("/tmp/zavo-outro-usuario-XXXXXX"))
{
    EXPECT_TRUE(FPasta.isValid()) << FPasta.errorString().toStdString();
    // The copy keeps the program's own file name, inside the new folder.
    FPrograma = FPasta.filePath(QFileInfo(APrograma).fileName());
    EXPECT_TRUE(QFile::setPermissions(FPasta.path(), TodosEntram));
    EXPECT_TRUE(QFile::copy(APrograma, FPrograma)) << APrograma.toStdString();
    EXPECT_TRUE(QFile::setPermissions(FPrograma, TodosEntram));
}
