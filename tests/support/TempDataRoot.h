#pragma once

// A temporary data root for one test: sets ZAVO_HOME to a fresh folder and removes it afterwards,
// restoring the previous value.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

class TempDataRoot
{
public:
    TempDataRoot();
    ~TempDataRoot();
    TempDataRoot(const TempDataRoot&) = delete;
    TempDataRoot& operator=(const TempDataRoot&) = delete;

    [[nodiscard]] QString path() const { return FPasta.path(); }
    // path() + "/" + relative
    [[nodiscard]] QString file(const QString& relativo) const;

private:
    QTemporaryDir FPasta;
    QByteArray FAnterior;
    bool FHaviaAnterior = false;
};
