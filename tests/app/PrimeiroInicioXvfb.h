#pragma once

// The first start on a fresh data root, by keyboard: the company question answered, the first
// company and the administrator "jorge" entered, and the login typed. The steps are queued on
// the script before the real start-up runs (IniciarSistema).

#include <QString>

#include <gtest/gtest.h>

#include "tests/support/RoteiroModal.h"

inline void RoteirizarPrimeiroInicio(RoteiroModal& roteiro, const QString& senha)
{
    roteiro.esperar(QStringLiteral("FrmAvisoSistema"), [](QWidget* janela) {
        EXPECT_EQ(janela->windowTitle(), QStringLiteral("Confirmação"));
        Pressionar(Qt::Key_Return);
    });
    roteiro.esperar(QStringLiteral("FrmCadEmpresa"), [](QWidget*) {
        Digitar(QStringLiteral("Mercearia Sao Jorge"));
        Pressionar(Qt::Key_Return);
        Digitar(QStringLiteral("Sao Jorge"));
        Pressionar(Qt::Key_G, Qt::AltModifier);
    });
    roteiro.esperar(QStringLiteral("FrmCadAdministrador"), [senha](QWidget*) {
        Digitar(QStringLiteral("Jorge Lima"));
        Pressionar(Qt::Key_Tab);
        Digitar(QStringLiteral("jorge"));
        Pressionar(Qt::Key_Tab);
        Digitar(senha);
        Pressionar(Qt::Key_Tab);
        Digitar(senha);
        Pressionar(Qt::Key_F5);
    });
    roteiro.esperar(QStringLiteral("frmLogin"), [senha](QWidget*) {
        Digitar(QStringLiteral("jorge"));
        Pressionar(Qt::Key_Return);
        Digitar(senha);
        Pressionar(Qt::Key_Return);
    });
}
