#pragma once

// The finance registers' tests: a company with its CNPJ, the administrator logged in, and a
// register window made offscreen, searched and driven by its steps or by keys at the focus.

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QStringList>
#include <QTabBar>
#include <QTest>

#include "catalogue/cadastro/TCampoLista.h"
#include "catalogue/cadastro/TCampoNumero.h"
#include "catalogue/cadastro/TCampoOpcoes.h"
#include "catalogue/cadastro/TCampoTexto.h"
#include "catalogue/cadastro/TfrmBaseCadastro.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSessoes.h"

class CadastrosFinanceiros : public TestSessoes
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes and shows the window (the factory's), active.
    template <class T>
    T* abrir()
    {
        auto* j = CriarFormulario<T>();
        janela = j;
        j->show();
        QApplication::setActiveWindow(j);
        j->activateWindow();
        return j;
    }
    template <class T>
    T* achar(const char* nome)
    {
        T* w = janela->findChild<T*>(QString::fromLatin1(nome));
        EXPECT_NE(w, nullptr) << nome;
        return w;
    }
    // The search text and status tab as the user gives them (0 active, 1 inactive, 2 all).
    void pesquisar(const QString& texto, int aba = 2);
    // The first column of each row of the register's list.
    [[nodiscard]] QStringList lista(const QString& coluna);
    void tecla(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier);
    void digitar(const QString& texto);
    // The texts of the messages shown, in order.
    [[nodiscard]] QStringList textos() const;
    [[nodiscard]] bool disse(const QString& texto) const;

    QPointer<TfrmBaseCadastro> janela;
};
