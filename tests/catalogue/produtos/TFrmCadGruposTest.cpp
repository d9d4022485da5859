// The group and subgroup registers driven by keys offscreen: a new row's values without typing,
// the description required (blanks refused), the save writing the table of each setting.

#include "catalogue/produtos/TFrmCadGrupos.h"

#include <QApplication>
#include <QPointer>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include "catalogue/cadastro/TCampoOpcoes.h"
#include "catalogue/cadastro/TCampoTexto.h"
#include "tests/catalogue/produtos/JanelaCatalogoTeste.h"
#include "tests/support/QtPrinters.h"

namespace {

using CadastroGrupos = JanelaCatalogoTeste;

TEST_F(CadastroGrupos, NovoGrupoComValoresPadraoEDescricaoObrigatoria)
{
    auto* j = abrir<TFrmCadGrupos>();
    EXPECT_EQ(j->windowTitle(), QStringLiteral("Grupo de Produtos"));
    // F2 starts the insert, and the defaults are already in the buffer before anything is typed.
    tecla(Qt::Key_F2);
    ASSERT_EQ(j->EstadoAtual(), TEstadoFormulario::efInclusao);
    EXPECT_EQ(QApplication::focusWidget(), j->edtDescricao);
    auto* ativado = j->rgStatus->findChildren<QRadioButton*>().value(0);
    ASSERT_NE(ativado, nullptr);
    EXPECT_TRUE(ativado->isChecked());
    EXPECT_EQ(j->QryCadastro->field(QStringLiteral("ORDEM_EXIBICAO")).asInteger(), 999);

    // Blanks only: refused with the warning, still inserting.
    QTest::keyClicks(j->edtDescricao, QStringLiteral("   "));
    tecla(Qt::Key_F5);
    ASSERT_FALSE(tela.messages().isEmpty());
    // Only the text after the message's last CRLF is compared.
    EXPECT_EQ(tela.messages().last().text.section(QStringLiteral("\r\n"), -1),
              QStringLiteral("O campo DESCRIÇÃO é obrigatório!"));
    EXPECT_EQ(j->EstadoAtual(), TEstadoFormulario::efInclusao);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CAD_GRUPO")), QStringLiteral("0"));

    j->edtDescricao->clear();
    // Typed in lower case and stored in upper case; the other columns hold the values the register
    // filled in on insert.
    QTest::keyClicks(j->edtDescricao, QStringLiteral("bebidas"));
    tecla(Qt::Key_F5);
    EXPECT_EQ(j->EstadoAtual(), TEstadoFormulario::efNavegacao);
    EXPECT_EQ(valor(QStringLiteral("SELECT DESCRICAO || '|' || ATIVO || '|' || UNIDADE_PADRAO || '|' || ORDEM_EXIBICAO "
                                   "|| '|' || DATA_CADASTRO || '|' || ICMS_PADRAO FROM CAD_GRUPO")),
              QStringLiteral("BEBIDAS|SIM|UN|999|2025-07-31|0.0000"));
}

TEST_F(CadastroGrupos, SubGrupoGravaNaSuaTabela)
{
    auto* j = abrir<TFrmCadSubGrupo>();
    EXPECT_EQ(j->objectName(), QStringLiteral("FrmCadSubGrupo"));
    EXPECT_EQ(j->windowTitle(), QStringLiteral("Sub-Grupo de Produtos"));
    tecla(Qt::Key_F2);
    QTest::keyClicks(j->edtDescricao, QStringLiteral("refrigerantes"));
    // The subgroup register saves into CAD_SUBGRUPO with TOTAL_PRODUTOS 0, and CAD_GRUPO stays
    // empty.
    tecla(Qt::Key_F5);
    EXPECT_EQ(valor(QStringLiteral("SELECT DESCRICAO || '|' || TOTAL_PRODUTOS || '|' || ORDEM_EXIBICAO FROM CAD_SUBGRUPO")),
              QStringLiteral("REFRIGERANTES|0|999"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CAD_GRUPO")), QStringLiteral("0"));
}

} // namespace
