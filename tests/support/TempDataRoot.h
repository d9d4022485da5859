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
    // The folder made inside ABase, an existing folder (one that another user can reach).
    explicit TempDataRoot(const QString& ABase);
    ~TempDataRoot();
    TempDataRoot(const TempDataRoot&) = delete;
    TempDataRoot& operator=(const TempDataRoot&) = delete;

    [[nodiscard]] QString path() const { return FPasta.path(); }
    // path() + "/" + relative
    [[nodiscard]] QString file(const QString& relativo) const;

private:
    void Definir();

    QTemporaryDir FPasta;
    QByteArray FAnterior;
    bool FHaviaAnterior = false;
};
