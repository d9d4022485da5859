#pragma once

// Window helpers shared by the window tests: a named child, found or reported.

#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

// The child of `janela` named `nome`; a test failure (and nullptr) when there is none.
template <class T>
T* filho(QWidget* janela, const char* nome)
{
    T* w = janela->findChild<T*>(QString::fromLatin1(nome));
    EXPECT_NE(w, nullptr) << nome;
    return w;
}
