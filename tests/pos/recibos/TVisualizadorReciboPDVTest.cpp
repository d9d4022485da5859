// The shared helpers' receipt preview opens "Imprimir" with the current terminal's printer.

#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include "core/TUtilitarios.h"
#include "pos/recibos/TFrmPDVPrint.h"
#include "pos/recibos/TVisualizadorReciboPDV.h"
#include "tests/support/EscPosDecoder.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RoteiroModal.h"
#include "tests/support/SimulatedPrinter.h"
#include "tests/support/TestSessoes.h"

namespace {

class VisualizadorReciboPDV : public TestSessoes
{
protected:
    // The constructor body runs after FVisualizador is built, so the registered pointer is already
    // valid.
    VisualizadorReciboPDV() { DefinirVisualizadorRecibo(&FVisualizador); }
    // Unregisters before the member is destroyed, so no later code is left holding a pointer to a
    // dead viewer.
    ~VisualizadorReciboPDV() override { DefinirVisualizadorRecibo(nullptr); }

    TVisualizadorReciboPDV FVisualizador;
};

TEST_F(VisualizadorReciboPDV, PDVVisualizarOpensImprimirWithTheTerminalsModelAndPort)
{
    SimulatedPrinter impressora;
    impressora.setStatusReply(1, 0x12);
    impressora.setStatusReply(4, 0x12);
    inserirEmpresa(1, QStringLiteral("Mercado Bom Preço Ltda"), QStringLiteral("11222333000181"));
    // The terminal stores its model and the simulated printer's port, which the window must pick
    // up instead of its defaults.
    executar(QStringLiteral("INSERT INTO CONFIG_TERMINAIS (EMPRESA, NOME, MODELOESCPOS, PORTAESCPOS) VALUES"
                            " (1, 'CAIXA01', 'PPESCBEMATECH', :PORTA)"),
             {{"PORTA", impressora.portText()}});
    empresa.DefinirEmpresaAtiva(1);
    empresa.DefinirTerminalAtivo(QStringLiteral("CAIXA01"));

    RoteiroModal roteiro;
    // Runs when the modal window with this object name appears, and checks it before anything is
    // printed.
    roteiro.esperar(QStringLiteral("FrmPDVPrint"), [&](QWidget* janela) {
        auto* imprimir = qobject_cast<TFrmPDVPrint*>(janela);
        ASSERT_NE(imprimir, nullptr);
        EXPECT_EQ(imprimir->windowTitle(), QStringLiteral("Imprimir"));
        EXPECT_EQ(imprimir->Logica().FModelo, TFisPosPrinterModelo::ppEscBematech);
        EXPECT_EQ(imprimir->Logica().FPorta, impressora.portText());
        // The CRLF inside the second string splits it, so two inputs become three lines.
        EXPECT_EQ(imprimir->Logica().Linhas(),
                  (QStringList{QStringLiteral("COMPROVANTE DE VENDA: 000042"), QStringLiteral("Troca do item 3"),
                               QStringLiteral("sem custo")}));
        // Print and then Esc inside the handler: the job is sent while the modal is open, and Esc
        // closes it so PDVVisualizar returns.
        Pressionar(Qt::Key_P, Qt::ControlModifier);
        Pressionar(Qt::Key_Escape);
    });
    TUtilitarios::PDVVisualizar({QStringLiteral("COMPROVANTE DE VENDA: 000042"), QStringLiteral("Troca do item 3\r\nsem custo")});
    EXPECT_TRUE(roteiro.concluido());
    // The job is read only after the modal returned, and holds the same three lines the window
    // showed.
    EXPECT_EQ(EscPosDecoder(impressora.waitForJob()).lines(),
              (QStringList{QStringLiteral("COMPROVANTE DE VENDA: 000042"), QStringLiteral("Troca do item 3"),
                           QStringLiteral("sem custo")}));
    EXPECT_TRUE(tela.messages().isEmpty());
}

} // namespace
