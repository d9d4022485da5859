// The price-table register driven offscreen: the items box entered with an empty name, a
// generation refusing to close, to delete and to run twice while it goes on, then cancelled,
// and F9 finding a reference.

#include "catalogue/tabelapreco/TFrmCadTabelaPreco.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "catalogue/cadastro/TCampoTexto.h"
#include "platform/db/EditBuffer.h"
#include "tests/catalogue/produtos/JanelaCatalogoTeste.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RoteiroModal.h"

namespace {

class JanelaTabelaPreco : public JanelaCatalogoTeste
{
protected:
    void SetUp() override
    {
        JanelaCatalogoTeste::SetUp();
        // The register keeps to the session's company: its tables and their products.
        empresa.DefinirEmpresaAtiva(1);
        for (const char* ref : {"A1", "B1", "C1"})
            executar(QStringLiteral("INSERT INTO CAD_PRODUTOS (EMPRESA, REFERENCIA, DESCRICAO, PRC_VENDA) VALUES (1, :R, :D, 10)"),
                     {{"R", QString::fromLatin1(ref)}, {"D", QStringLiteral("Produto ") + QString::fromLatin1(ref)}});
    }
    QString ultimaMensagem()
    {
        const auto m = tela.messages();
        return m.isEmpty() ? QString() : m.last().text.section(u'\n', -1).trimmed();
    }
    void ativar()
    {
        QApplication::setActiveWindow(janela);
        janela->activateWindow();
    }
};

TEST_F(JanelaTabelaPreco, ItemsBoxRunsAndReferenceSearch)
{
    auto* j = abrir<TFrmCadTabelaPreco>();
    EXPECT_EQ(j->windowTitle(), QStringLiteral("Tabela de Preços"));
    tecla(Qt::Key_F2);
    ASSERT_EQ(j->EstadoAtual(), TEstadoFormulario::efInclusao);
    EXPECT_FALSE(j->btnCancelarProcesso->isVisible());

    // Entering the items box without a name: warned, back on the name.
    j->grdItens->setFocus();
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("O Campo descrição não pode ser fazio."));
    EXPECT_EQ(QApplication::focusWidget(), j->edtNome);
    EXPECT_EQ(j->QryCadastro->state(), EditBuffer::State::Insert);

    // With a name the table is posted at once and gets its code.
    QTest::keyClicks(j->edtNome, QStringLiteral("varejo"));
    j->grdItens->setFocus();
    EXPECT_EQ(j->QryCadastro->state(), EditBuffer::State::Browse);
    EXPECT_EQ(valor(QStringLiteral("SELECT NOME FROM TPRECO")), QStringLiteral("VAREJO"));
    EXPECT_TRUE(j->btnGerarTabela->isEnabled());

    // While the generation runs: the window stays, every other action is off; then cancelled.
    tela.setProcessQtEvents(true);
    bool verificado = false;
    QTimer::singleShot(0, j, [&] {
        verificado = true;
        EXPECT_TRUE(j->Processos().bImportando());
        EXPECT_FALSE(j->close());
        EXPECT_TRUE(j->isVisible());
        EXPECT_FALSE(j->acExcluir->isEnabled());
        EXPECT_FALSE(j->acSair->isEnabled());
        EXPECT_FALSE(j->btnGerarTabela->isEnabled());
        EXPECT_TRUE(j->btnCancelarProcesso->isVisible());
        j->btnExcluirTudo->click();
        j->btnCancelarProcesso->click();
    });
    j->btnGerarTabela->click();
    EXPECT_TRUE(verificado);
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Importação cancela pelo usuário"));
    EXPECT_FALSE(j->btnCancelarProcesso->isVisible());
    EXPECT_TRUE(j->acSair->isEnabled());
    // Cancelled at the first pause, before any item.
    EXPECT_EQ(j->QryItens->rowCount(), 0);

    // A whole run, then F9 on the grid finds a reference typed in any case.
    j->btnGerarTabela->click();
    EXPECT_EQ(j->QryItens->rowCount(), 3);
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Importação concluida com sucesso"));
    ativar();
    j->grdItens->setFocus();
    {
        RoteiroModal roteiro;
        roteiro.esperar(QStringLiteral("InputLocalizarReferencia"), [](QWidget* caixa) {
            EXPECT_EQ(caixa->windowTitle(), QStringLiteral("Localizar REFERÊNCIA"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            Digitar(QStringLiteral(" c1 "));
            Pressionar(Qt::Key_Return);
        });
        tecla(Qt::Key_F9);
        EXPECT_TRUE(roteiro.concluido());
    }
    EXPECT_EQ(j->QryItens->field(QStringLiteral("REFERENCIA")).asString(), QStringLiteral("C1"));
}

} // namespace
