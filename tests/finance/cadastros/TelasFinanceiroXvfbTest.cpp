// The four finance registers on an X server (xvfb-run, the xcb platform), driven by keyboard as
// the owner would set them up: a picture of each edit page is kept in the build tree.

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include "catalogue/pesquisa/TEditCodigoPesquisa.h"
#include "finance/cadastros/TFrmCadContaCorrente.h"
#include "finance/cadastros/TFrmCadFormaPagto.h"
#include "finance/cadastros/TFrmCadPlanoContas.h"
#include "finance/cadastros/TfrmCadBancos.h"
#include "tests/finance/cadastros/CadastrosFinanceirosTeste.h"
#include "tests/support/FotografiaTela.h"

namespace {

// Shows each of the four finance register forms on an X server at a fixed size and types a
// plausible entry into it through the fixture's tecla and digitar. A picture of each form is then
// written under the build tree's test-output folder. Every block creates its form through mostrar
// and deletes it before the next one opens, so only one window is on screen at a time. The bank
// inserted first is the one the current-account form's bank code refers to.
const QString kPasta = QStringLiteral(ZAVO_BINARY_DIR "/test-output");

void fotografar(QWidget* janela, const QString& nome)
{
    FotografarJanela(janela, kPasta, nome);
}

class FinanceiroXvfb : public CadastrosFinanceiros
{
protected:
    // Stores the new form in the fixture's janela so each block can delete it, and waits until the
    // window is exposed so the keys sent next reach a mapped window. Activating it makes the
    // form's focused widget the one that gets those keys.
    template <class T>
    T* mostrar()
    {
        auto* j = CriarFormulario<T>();
        janela = j;
        j->resize(960, 640);
        j->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(j));
        j->activateWindow();
        QApplication::setActiveWindow(j);
        return j;
    }
};

} // namespace

TEST_F(FinanceiroXvfb, PicturesOfTheFinanceRegisters)
{
    // On any other platform, such as offscreen, the pictures would not come from an X server, so
    // the test stops here.
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    // Bank 341 is the code typed into the current-account form's bank box further down.
    executar(QStringLiteral("INSERT INTO CAD_BANCOS (CODIGO, NOME) VALUES (341, 'ITAU UNIBANCO')"));

    {
        auto* j = mostrar<TfrmCadBancos>();
        tecla(Qt::Key_F2);
        digitar(QStringLiteral("1"));
        j->edtNome->setFocus();
        digitar(QStringLiteral("banco do brasil"));
        fotografar(j, QStringLiteral("financeiro-bancos.png"));
        tecla(Qt::Key_F5);
        delete janela.data();
    }
    {
        auto* j = mostrar<TFrmCadPlanoContas>();
        tecla(Qt::Key_F2);
        j->edtClassificacao->setFocus();
        digitar(QStringLiteral("2.1.03"));
        j->edtDescricao->setFocus();
        digitar(QStringLiteral("aluguel"));
        fotografar(j, QStringLiteral("financeiro-plano-contas.png"));
        delete janela.data();
    }
    {
        auto* j = mostrar<TFrmCadFormaPagto>();
        tecla(Qt::Key_F2);
        digitar(QStringLiteral("crediario 30/60"));
        // The grid's focus change is handled before the first Insert key is sent.
        j->GridPrazos->setFocus();
        QApplication::processEvents();
        // Each term becomes one grid row: Insert, the days, then Return, giving the rows 30 and
        // 60.
        for (const char* dias : {"30", "60"}) {
            tecla(Qt::Key_Insert);
            digitar(QString::fromLatin1(dias));
            tecla(Qt::Key_Return);
        }
        fotografar(j, QStringLiteral("financeiro-forma-pagamento.png"));
        delete janela.data();
    }
    {
        auto* j = mostrar<TFrmCadContaCorrente>();
        tecla(Qt::Key_F2);
        j->edtBanco->CaixaCodigo()->setFocus();
        digitar(QStringLiteral("341"));
        // Tab leaves the bank's code box before focus is set on the branch field.
        tecla(Qt::Key_Tab);
        j->edtAgencia->setFocus();
        digitar(QStringLiteral("1234"));
        j->edtContaCorrente->setFocus();
        digitar(QStringLiteral("98765"));
        j->edtCorrentista->setFocus();
        digitar(QStringLiteral("loja do ze"));
        j->edtNomeCedente->setFocus();
        // The last focus change is processed before the picture, so the picture shows it.
        QApplication::processEvents();
        fotografar(j, QStringLiteral("financeiro-conta-corrente.png"));
        delete janela.data();
    }
}
