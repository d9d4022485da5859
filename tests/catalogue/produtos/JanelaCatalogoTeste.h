#pragma once

// A catalogue window driven by keys offscreen, as the administrator of company 1: abrir<T>()
// creates, shows and activates it (freed at the end of the test), tecla() presses a key where
// the focus is.

#include <QApplication>
#include <QPointer>
#include <QTest>

#include "core/TfrmUniversal.h"
#include "tests/catalogue/cadastro/CadastroTeste.h"

class JanelaCatalogoTeste : public CadastroTesteBase
{
protected:
    void SetUp() override
    {
        CadastroTesteBase::SetUp();
        entrarComoAdministrador();
    }
    void TearDown() override
    {
        delete janela.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    template <class T>
    T* abrir()
    {
        T* j = CriarFormulario<T>();
        janela = j;
        j->show();
        QApplication::setActiveWindow(j);
        j->activateWindow();
        return j;
    }
    void tecla(Qt::Key k)
    {
        QWidget* foco = QApplication::focusWidget();
        QTest::keyClick(foco ? foco : janela.data(), k);
    }

    QPointer<TfrmUniversal> janela;
};
