// The cash summary and a sale receipt on an X server (xvfb-run, the xcb platform) in the real
// receipt preview: F7 pressed on the sale screen, then the receipt of a concluded non-fiscal
// sale paid in cash and debit. Pictures under build/test-output/pdv.

#include <QApplication>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include "core/IVisualizadorRecibo.h"
#include "pos/recibos/TVisualizadorReciboPDV.h"
#include "pos/venda/TFrmPDV.h"
#include "pos/venda/TFrmPDVLogica.h"
#include "tests/pos/recibos/ReciboPDVTeste.h"
#include "tests/support/FotografiaTela.h"
#include "tests/support/RoteiroModal.h"

namespace {

const QString kPasta = QStringLiteral(ZAVO_BINARY_DIR "/test-output/pdv");

class CupomResumoXvfb : public ReciboPDVTeste
{
protected:
    void SetUp() override
    {
        ReciboPDVTeste::SetUp();
        DefinirVisualizadorRecibo(&FPreview);
    }
    void TearDown() override
    {
        DefinirVisualizadorRecibo(nullptr);
        ReciboPDVTeste::TearDown();
    }
    TVisualizadorReciboPDV FPreview;
};

TEST_F(CupomResumoXvfb, SummaryByF7AndAReceiptInThePreview)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    const int caixa = turno("100");
    movimento(caixa, "SUPRIMENTO", "DINHEIRO", "CREDITO", "50");
    executar(QStringLiteral("UPDATE CAIXA_MOVIMENTO SET ID_USUARIO = 7"));
    const int p = inserirProduto();
    executar(QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, NOME_TERMINAL, ID_USUARIO, ID_CAIXA, STATUS, OPERACAO, "
                            "CUPOM, TIPO_NF, EMISSAO, HORA, QTDE_PRODUTOS, VALOR_PRODUTOS, TOTAL_NF, VALORRECEBIDO, "
                            "VALORDINHEIRO, VALORCARTAODEBITO, TROCO) VALUES (42, 1, 'CAIXA-01', 7, :CX, 'FATURADO', "
                            "'SAIDA', 'SIM', 'PDV', '2025-07-31', '10:00:00', 2, 34.5, 34.5, 34.5, 20, 14.5, 0)"),
             {{"CX", caixa}});
    inserirItem(42, 1, p, {{"CODIGOBARRA", QStringLiteral("7891000100103")}, {"DESCRICAO", QStringLiteral("CERVEJA LATA")},
                           {"UND", QStringLiteral("UN")}, {"QUANTIDADE", moeda("3")}, {"VLR_UNIT", moeda("4.5")},
                           {"VLR_TOTAL", moeda("13.5")}});
    inserirItem(42, 2, p, {{"CODIGOBARRA", QStringLiteral("2000123000000")}, {"DESCRICAO", QStringLiteral("QUEIJO")},
                           {"UND", QStringLiteral("KG")}, {"QUANTIDADE", moeda("0.525")}, {"VLR_UNIT", moeda("40")},
                           {"VLR_TOTAL", moeda("21")}, {"BALANCA", QStringLiteral("S")}});

    TFrmPDV pdv(dm);
    pdv.setAttribute(Qt::WA_DeleteOnClose, false);
    pdv.FormCreate();
    pdv.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pdv));
    pdv.activateWindow();
    QApplication::setActiveWindow(&pdv);
    QCoreApplication::processEvents();

    QString resumo;
    QString recibo;
    RoteiroModal roteiro;
    const auto previa = [](QString& texto, const char* foto) {
        return [&texto, foto](QWidget* janela) {
            texto = janela->findChild<QTextEdit*>(QStringLiteral("RichEditPreview"))->toPlainText();
            FotografarJanela(janela, kPasta, QString::fromLatin1(foto));
            Pressionar(Qt::Key_Escape);
        };
    };
    roteiro.esperar(QStringLiteral("FrmPDVPrint"), previa(resumo, "resumo-caixa.png"));
    Pressionar(Qt::Key_F7);
    EXPECT_TRUE(resumo.contains(QStringLiteral(">> RESUMO FINANCEIRO <<")));
    EXPECT_TRUE(resumo.contains(QStringLiteral("REFORCO                         0001                    50,00")));

    roteiro.esperar(QStringLiteral("FrmPDVPrint"), previa(recibo, "recibo.png"));
    pdv.Logica().CupomNaoFiscal(42);
    EXPECT_TRUE(recibo.contains(QStringLiteral("COMPROVANTE DE VENDA: 000042")));
    EXPECT_TRUE(recibo.contains(QStringLiteral(" Cartão Débito                                           14,50")));
    EXPECT_TRUE(roteiro.concluido());
    EXPECT_TRUE(tela.messages().isEmpty()) << ultimaMensagem().toStdString();
}

} // namespace
