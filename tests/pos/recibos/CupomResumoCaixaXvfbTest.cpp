// Whole sales on an X server (xvfb-run, the xcb platform), keyboard only: F3, items typed on the
// entry line, F5, the payment screen paid in cash (F1) and debit (F2), then the receipt in the
// real preview on a non-fiscal terminal, and F7 for the cash summary; then the same on a fiscal
// terminal through the scripted NFC-e service, which prints nothing and opens the drawer.
// Pictures under build/test-output/pdv.

#include <memory>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include "core/IVisualizadorRecibo.h"
#include "platform/paths/DataRoot.h"
#include "pos/recibos/TVisualizadorReciboPDV.h"
#include "pos/venda/IServicoNFCe.h"
#include "pos/venda/TFrmPDV.h"
#include "pos/venda/TFrmPDVLogica.h"
#include "tests/pos/recibos/ReciboPDVTeste.h"
#include "tests/support/FotografiaTela.h"
#include "tests/support/RoteiroModal.h"
#include "tests/support/ServicoNFCeFalso.h"
#include "tests/support/JanelaTeste.h"

namespace {

const QString kPasta = QStringLiteral(ZAVO_BINARY_DIR "/test-output/pdv");

// The key that opens the next window, pressed once the script's step has returned.
void Depois(Qt::Key tecla)
{
    QTimer::singleShot(0, qApp, [tecla] { Pressionar(tecla); });
}

// The amount dialog opens with its amount selected under the cursor: the amount typed, Enter.
void Valor(RoteiroModal& roteiro, const char* valor)
{
    roteiro.esperar(QStringLiteral("FrmRecebimento"), [valor](QWidget* janela) {
        EXPECT_EQ(QApplication::focusWidget(), filho<QLineEdit>(janela, "EditValor"));
        Digitar(QString::fromLatin1(valor));
        Pressionar(Qt::Key_Return);
    });
}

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
        ServicosPDV::DefinirFabricaServicoNFCe({});
        DefinirVisualizadorRecibo(nullptr);
        ReciboPDVTeste::TearDown();
    }

    // The sale screen as the main window opens it, shown and holding the keyboard.
    std::unique_ptr<TFrmPDV> abrirTela()
    {
        auto pdv = std::make_unique<TFrmPDV>(dm);
        pdv->setAttribute(Qt::WA_DeleteOnClose, false);
        pdv->FormCreate();
        pdv->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(pdv.get()));
        pdv->activateWindow();
        QApplication::setActiveWindow(pdv.get());
        QCoreApplication::processEvents();
        return pdv;
    }

    // F3, "3*" and the beer's barcode, the cheese's reference, then F5: 34,50 paid 20,00 in cash
    // (F1) and 14,50 by debit (F2, NSU 555), F5 on the payment screen; the script's steps for
    // the payment screen are queued, the caller presses F5. Returns the sale.
    int venderPorTeclado(TFrmPDV& pdv, RoteiroModal& roteiro, const char* fotoPagamento)
    {
        Pressionar(Qt::Key_F3);
        auto* campo = filho<QLineEdit>(&pdv, "EdtProdutoP");
        EXPECT_EQ(QApplication::focusWidget(), campo);
        Digitar(QStringLiteral("3"));
        Pressionar(Qt::Key_Asterisk);
        Digitar(QStringLiteral("7891000100103"));
        Pressionar(Qt::Key_Return);
        Digitar(QStringLiteral("QJ"));
        Pressionar(Qt::Key_Return);
        const int venda = pdv.Logica().VendaID();
        EXPECT_GT(venda, 0);
        EXPECT_EQ(filho<QLabel>(&pdv, "lblTotal")->text().toStdString(), "R$ 34,50");

        roteiro.esperar(QStringLiteral("FrmPgtoPDV"), [](QWidget* janela) {
            EXPECT_EQ(filho<QLabel>(janela, "lblAPagar")->text(), QStringLiteral("R$ 34,50"));
            Depois(Qt::Key_F1);
        });
        Valor(roteiro, "20");
        roteiro.esperar(QStringLiteral("FrmPgtoPDV"), [](QWidget*) { Depois(Qt::Key_F2); });
        Valor(roteiro, "14,50");
        roteiro.esperar(QStringLiteral("FrmGerarParcelaCartao"), [](QWidget* janela) {
            auto* forma = filho<QComboBox>(janela, "cbFormaPagto");
            EXPECT_EQ(QApplication::focusWidget(), forma);
            Pressionar(Qt::Key_Down);
            Pressionar(Qt::Key_Return);
            Pressionar(Qt::Key_Return);
            EXPECT_EQ(QApplication::focusWidget(), filho<QLineEdit>(janela, "EditNSU"));
            Digitar(QStringLiteral("555"));
            Pressionar(Qt::Key_F3);
            EXPECT_EQ(filho<QTableWidget>(janela, "GridFatura")->rowCount(), 1);
            Pressionar(Qt::Key_F5);
        });
        roteiro.esperar(QStringLiteral("FrmPgtoPDV"), [fotoPagamento](QWidget* janela) {
            EXPECT_EQ(filho<QLabel>(janela, "lblTroco")->text(), QStringLiteral("R$ 0,00"));
            FotografarJanela(janela, kPasta, QString::fromLatin1(fotoPagamento));
            Pressionar(Qt::Key_F5);
        });
        return venda;
    }

    // Waits (a guard, never a time the test relies on) until the sale screen holds the keyboard
    // again once its windows have closed.
    static bool temOTeclado(TFrmPDV& pdv)
    {
        return QTest::qWaitFor(
            [&] {
                const QWidget* foco = QApplication::focusWidget();
                return QApplication::activeWindow() == &pdv && foco && (foco == &pdv || pdv.isAncestorOf(foco));
            },
            20000);
    }

    // A preview's text, its picture taken, closed by Esc.
    static RoteiroModal::Passo previa(QString& texto, const char* foto)
    {
        return [&texto, foto](QWidget* janela) {
            texto = janela->findChild<QTextEdit*>(QStringLiteral("RichEditPreview"))->toPlainText();
            FotografarJanela(janela, kPasta, QString::fromLatin1(foto));
            Pressionar(Qt::Key_Escape);
        };
    }

    TVisualizadorReciboPDV FPreview;
};

TEST_F(CupomResumoXvfb, SummaryByF7AndAReceiptInThePreview)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    const int caixa = turno("100");
    movimento(caixa, "SUPRIMENTO", "DINHEIRO", "CREDITO", "50");
    executar(QStringLiteral("UPDATE CAIXA_MOVIMENTO SET ID_USUARIO = 7"));
    executar(QStringLiteral("UPDATE OR INSERT INTO CAD_NCM (CODIGO, DESCRICAO) VALUES ('22030000', 'CERVEJA') "
                            "MATCHING (CODIGO)"));
    for (const auto& [ref, barras, descricao, preco] :
         {std::tuple{"CERV", "7891000100103", "CERVEJA LATA", "4.5"}, std::tuple{"QJ", "7891000200200", "QUEIJO", "21"}}) {
        const int p = inserirProduto({{"REFERENCIA", QString::fromLatin1(ref)}, {"CODIGO_BARRA", QString::fromLatin1(barras)},
                                      {"DESCRICAO", QString::fromLatin1(descricao)}, {"PRC_VENDA", moeda(preco)},
                                      {"ESTOQUESALDO", moeda("50")}, {"ATIVO", QStringLiteral("SIM")},
                                      {"ID_NCM", QStringLiteral("22030000")}});
        executar(QStringLiteral("INSERT INTO CAD_PRODUTOS_CODBARRAS (ID_PRODUTO, COD_BARRAS) VALUES (:P, :B)"),
                 {{"P", p}, {"B", QString::fromLatin1(barras)}});
    }
    executar(QStringLiteral("INSERT INTO CAD_FORMAPAGTO (CODIGO, NOME, TIPO_PAGAMENTO, ACRESCIMO, PARCELAMINIMA, "
                            "VENCIMENTO_DIA) VALUES (20, 'DEBITO', 'FPCARTAODEBITO', 0, 0, 0)"));
    executar(QStringLiteral("INSERT INTO CAD_FORMAPAGTODIAS (CODIGO, DIAS) VALUES (20, 1)"));

    // The non-fiscal terminal: the receipt in the preview, then F7.
    QString recibo;
    QString resumo;
    int naoFiscal = 0;
    {
        const auto pdv = abrirTela();
        RoteiroModal roteiro;
        naoFiscal = venderPorTeclado(*pdv, roteiro, "pagamento-venda.png");
        roteiro.esperar(QStringLiteral("FrmPDVPrint"), previa(recibo, "recibo.png"));
        Pressionar(Qt::Key_F5);
        EXPECT_EQ(filho<QLabel>(pdv.get(), "lblTotal")->text().toStdString(), "0,00");
        FotografarJanela(pdv.get(), kPasta, QStringLiteral("venda-concluida.png"));

        roteiro.esperar(QStringLiteral("FrmPDVPrint"), previa(resumo, "resumo-caixa.png"));
        ASSERT_TRUE(temOTeclado(*pdv));
        Pressionar(Qt::Key_F7);
        EXPECT_TRUE(roteiro.concluido());
        pdv->close();
    }
    EXPECT_TRUE(recibo.contains(QStringLiteral("COMPROVANTE DE VENDA: %1").arg(naoFiscal, 6, 10, QLatin1Char('0'))))
        << recibo.toStdString();
    EXPECT_TRUE(recibo.contains(QStringLiteral(" Cartão Débito                                           14,50")))
        << recibo.toStdString();
    EXPECT_TRUE(resumo.contains(QStringLiteral(">> RESUMO FINANCEIRO <<")));
    EXPECT_TRUE(resumo.contains(QStringLiteral("REFORCO                         0001                    50,00")))
        << resumo.toStdString();

    // The fiscal terminal: the scripted service issues the NFC-e; nothing to preview; the drawer
    // opens on the receipt printer's port.
    const QString porta = DataRoot::folder(QStringLiteral("Impressoras")) + QStringLiteral("/impressora");
    executar(QStringLiteral("UPDATE CONFIG_TERMINAIS SET PDVTIPOFISCAL = 'FISCAL', ABRIRGAVETA = 'SIM', PORTAESCPOS = :P"),
             {{"P", porta}});
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFCE_SEQUENCIA = 41, NFE_CERTIFICADO_NUMSERIE = '1234', "
                                "NFE_AMBIENTE = '1'"));
    empresa.RecarregarTerminais();
    empresa.DefinirEmpresaAtiva(1);
    empresa.DefinirTerminalAtivo(QStringLiteral("CAIXA-01"));
    ServicoNFCeFalso* nfce = nullptr;
    ServicosPDV::DefinirFabricaServicoNFCe([this, &nfce](TModuloPDV&, const ServicosPDV::TTelaVenda&) {
        auto s = std::make_unique<ServicoNFCeFalso>(dm);
        nfce = s.get();
        return std::unique_ptr<IServicoNFCe>(std::move(s));
    });
    int fiscal = 0;
    QString resumoNFCe;
    {
        const auto pdv = abrirTela();
        RoteiroModal roteiro;
        fiscal = venderPorTeclado(*pdv, roteiro, "pagamento-venda-nfce.png");
        Pressionar(Qt::Key_F5);
        EXPECT_EQ(filho<QLabel>(pdv.get(), "lblTotal")->text().toStdString(), "0,00");
        // The summary counts both sales of the register, the non-fiscal one and the NFC-e: their
        // cash beside the supply, their debit.
        roteiro.esperar(QStringLiteral("FrmPDVPrint"), previa(resumoNFCe, "resumo-caixa-nfce.png"));
        ASSERT_TRUE(temOTeclado(*pdv));
        Pressionar(Qt::Key_F7);
        EXPECT_TRUE(roteiro.concluido());
        ASSERT_NE(nfce, nullptr);
        ASSERT_EQ(nfce->Recebidas.size(), 1);
        EXPECT_EQ(nfce->Recebidas.at(0).IDVenda, fiscal);
        EXPECT_EQ(nfce->Recebidas.at(0).NumeroNotaFiscal, 42);
        pdv->close();
    }
    // The payments add up to the net sale; the drawer is the sales' cash and the supply.
    for (const char* linha : {"=Venda Bruta                                            69,00",
                              "Dinheiro                                                40,00",
                              "TEFPos-Debito                                           29,00",
                              "TOTAL RECEBIDO                                          69,00",
                              "TOTAL DA GAVETA                                         90,00"})
        EXPECT_TRUE(resumoNFCe.contains(QString::fromLatin1(linha))) << linha << "\n" << resumoNFCe.toStdString();
    QFile gaveta(porta);
    EXPECT_TRUE(gaveta.open(QIODevice::ReadOnly) && gaveta.readAll().contains(QByteArray("\x1b\x70\x00", 3)));

    // Each sale concluded once, its payments posted once, kind by kind, to the open shift.
    const auto texto = [](const QStringList& l) { return l.join(u'\n').toStdString(); };
    EXPECT_EQ(texto(linhas(QStringLiteral("SELECT CODIGO, STATUS, NFE_TRANSMITIDO, NUMERO_NOTAFISCAL, ID_CAIXA, TOTAL_NF, "
                                          "VALORRECEBIDO, VALORDINHEIRO, VALORCARTAODEBITO, TROCO FROM VENDAS "
                                          "ORDER BY CODIGO"))),
              texto({QStringLiteral("%1|FATURADO|NAO|%1|%2|34,5|34,5|20|14,5|0").arg(naoFiscal).arg(caixa),
                     QStringLiteral("%1|TRANSMITIDO|SIM|42|%2|34,5|34,5|20|14,5|0").arg(fiscal).arg(caixa)}));
    EXPECT_EQ(texto(linhas(QStringLiteral("SELECT ID_VENDA, ID_CAIXA, ESPECIE, VLR_CREDITO FROM CAIXA_MOVIMENTO "
                                          "WHERE ID_VENDA IS NOT NULL ORDER BY ID_VENDA, CODIGO"))),
              texto({QStringLiteral("%1|%2|DINHEIRO|20").arg(naoFiscal).arg(caixa),
                     QStringLiteral("%1|%2|C-DEBITO|14,5").arg(naoFiscal).arg(caixa),
                     QStringLiteral("%1|%2|DINHEIRO|20").arg(fiscal).arg(caixa),
                     QStringLiteral("%1|%2|C-DEBITO|14,5").arg(fiscal).arg(caixa)}));
    EXPECT_TRUE(tela.messages().isEmpty()) << textosMensagens().join(u'|').toStdString();
}

} // namespace
