#pragma once

// A program that a test runs as another user ("nobody", when the tests run as root). That user
// may not reach the build tree: a clone inside a private folder (/root, a home folder of mode
// 0700) keeps every other user out of it. So the user gets a copy of the program in a folder of
// its own under /tmp, which every user reaches; the folder is removed with this object.

#include <QString>
#include <QTemporaryDir>

class TProgramaParaOutroUsuario
{
public:
    // Copies APrograma (an executable that needs nothing else of the build tree) into a new folder
    // that every user may enter, as a file every user may run. Fails the calling test when the
    // copy cannot be made.
    explicit TProgramaParaOutroUsuario(const QString& APrograma);
    TProgramaParaOutroUsuario(const TProgramaParaOutroUsuario&) = delete;
    TProgramaParaOutroUsuario& operator=(const TProgramaParaOutroUsuario&) = delete;

    // The copy's path.
    [[nodiscard]] QString programa() const { return FPrograma; }
    // A folder beside the copy that every user may enter, for the test's own files.
    [[nodiscard]] QString pasta() const { return FPasta.path(); }

private:
    QTemporaryDir FPasta;
    QString FPrograma;
};
