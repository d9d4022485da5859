/*
 * Points ZAVO_HOME at a QTemporaryDir for the object's lifetime. Definir records whether the
 * variable was set and its old value, and the destructor either restores that value or unsets the
 * variable.
 */
#include "tests/support/TempDataRoot.h"

TempDataRoot::TempDataRoot()
{
    Definir();
}

// "XXXXXX" is QTemporaryDir's placeholder, which it replaces with a unique suffix.
TempDataRoot::TempDataRoot(const QString& ABase) : FPasta(ABase + QStringLiteral("/zavo-XXXXXX"))
{
    Definir();
}

void TempDataRoot::Definir()
{
    FHaviaAnterior = qEnvironmentVariableIsSet("ZAVO_HOME");
    FAnterior = qgetenv("ZAVO_HOME");
    qputenv("ZAVO_HOME", FPasta.path().toUtf8());
}

TempDataRoot::~TempDataRoot()
{
    if (FHaviaAnterior)
        qputenv("ZAVO_HOME", FAnterior);
    else
        qunsetenv("ZAVO_HOME");
}

QString TempDataRoot::file(const QString& relativo) const
{
    return FPasta.path() + u'/' + relativo;
}
