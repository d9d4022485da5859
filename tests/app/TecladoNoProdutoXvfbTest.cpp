// The keyboard after the sale screen's dialogs, on the built `zavo` under an X server without a
// window manager, driven by X keystrokes only (xdotool), as a cashier with a scanner drives it:
// no click ever brings the keys back. Every key of the sale screen that opens a dialog is opened,
// left by its own key, and a barcode is typed right away: the item must be in the sale. Each row
// types its own quantity, so that the sale's items name the keys after which the barcode was
// lost. The program holds its embedded database while it runs: the sale is read once the
// program has been stopped (the items are committed as they are rung up). Pictures under
// build/test-output/teclado-no-produto.

#include <vector>

#include <QGuiApplication>
#include <QSet>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include "tests/app/LojaXvfb.h"
#include "tests/app/VigiaXvfb.h"
#include "tests/app/ZavoXvfb.h"
#include "tests/support/SimulatedPrinter.h"
#include "tests/support/TempDataRoot.h"

using namespace LojaXvfb;

namespace {

const QString kPasta = QStringLiteral(ZAVO_BINARY_DIR "/test-output/teclado-no-produto");
const QString kCerveja = QStringLiteral("7891000100103");
const QString kQueijo = QStringLiteral("2000004000000");

// One window on the way out of a key: the title it is awaited by, the keys pressed there.
struct TEtapa
{
    QString janela;
    QStringList teclas;
};

// A key of the sale screen and the way back from what it opens.
struct TTeclaComDialogo
{
    const char* tecla;
    std::vector<TEtapa> etapas;
};

// Every key of the sale screen that opens a dialog while a sale is open, left by its key.
const std::vector<TTeclaComDialogo>& TeclasComDialogo()
{
    static const std::vector<TTeclaComDialogo> teclas{
        {"F2 seller list", {{QStringLiteral("Lista de Vendedores"), {QStringLiteral("Escape")}}}},
        {"F4 remove item", {{QStringLiteral("Deletar Item"), {QStringLiteral("Escape")}}}},
        {"F5 payment, Esc and Yes",
         {{QStringLiteral("Fecharmento da Venda"), {QStringLiteral("Escape")}},
          {QStringLiteral("Confirma"), {QStringLiteral("Return")}}}},
        {"F6 cancel, No", {{QStringLiteral("Confirma"), {QStringLiteral("Escape")}}}},
        {"F7 register summary", {{QStringLiteral("Imprimir"), {QStringLiteral("Escape")}}}},
        {"F8 product search", {{QStringLiteral("Pesquisa Detalhada"), {QStringLiteral("Escape")}}}},
        {"F9 CPF/CNPJ", {{QStringLiteral("Informar CPF/CNPJ"), {QStringLiteral("Escape")}}}},
        {"F10 supply", {{QStringLiteral("Suprimento de Caixa"), {QStringLiteral("Escape")}}}},
        {"F11 remove by reader", {{QStringLiteral("Remover item da venda"), {QStringLiteral("Escape")}}}},
        {"F12 order import refused, after the certificate warning",
         {{QStringLiteral("Aviso"), {QStringLiteral("Return")}}, {QStringLiteral("Aviso"), {QStringLiteral("Return")}}}},
        {"Esc leave, No", {{QStringLiteral("Confirma"), {QStringLiteral("Escape")}}}},
        {"Shift+A register", {{QStringLiteral("Fechamento de Caixa"), {QStringLiteral("Escape")}}}},
        {"Shift+C customers", {{QStringLiteral("Clientes"), {QStringLiteral("Escape")}}}},
        {"Shift+D item discount", {{QStringLiteral("Desconto no Item"), {QStringLiteral("Escape")}}}},
        {"Shift+I issued sales", {{QStringLiteral("Vendas Emitidas"), {QStringLiteral("Escape")}}}},
        {"Shift+L price check", {{QStringLiteral("Busca Pre"), {QStringLiteral("Escape")}}}},
        {"Shift+R receivables", {{QStringLiteral("Contas a Receber"), {QStringLiteral("Escape")}}}},
    };
    return teclas;
}

// xdotool's name of the key in a row's name ("F5 payment" -> "F5", "Shift+A register" -> "shift+a").
QString teclaDaLinha(const char* nome)
{
    QString tecla = QString::fromLatin1(nome).section(u' ', 0, 0);
    if (tecla.startsWith(QStringLiteral("Shift+")))
        tecla = QStringLiteral("shift+") + tecla.mid(6).toLower();
    if (tecla == u"Esc")
        tecla = QStringLiteral("Escape");
    return tecla;
}

// The quantity and the barcode, typed at once, then Enter, as a scanner sends them.
void Bipar(TZavoXvfb& zavo, int quantidade, const QString& barras)
{
    zavo.digitar(QString::number(quantidade) + u'*' + barras);
    zavo.teclas({QStringLiteral("Return")});
}

// The shop: company and administrator by a first start (no certificate yet), then the beer, the
// biscuit and a cheese sold by weight, stock enough for every row.
void MontarLoja(const TempDataRoot& raiz, const SimulatedPrinter& impressora, const QString& pasta)
{
    {
        TZavoXvfb zavo(raiz.path(), pasta);
        CadastrarEmpresa(zavo);
        if (::testing::Test::HasFatalFailure())
            return;
        SairDaJanelaPrincipal(zavo);
        if (::testing::Test::HasFatalFailure())
            return;
    }
    BancoDaLoja banco;
    CadastrarProdutos(banco, impressora.portText());
    banco.executar(QStringLiteral("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, REFERENCIA, CODIGO_BARRA, DESCRICAO, "
                                  "UNIDADE, PRC_VENDA, ESTOQUESALDO, ID_NCM, ATIVO, BALANCA, CFOP_DENTRO_ESTADO, "
                                  "ID_CST_ORIGEM, ID_CSOSN_ICMS, ID_CST_ICMS, ID_CST_PIS, ID_CST_COFINS) VALUES "
                                  "(4, 1, 'QJ', '%1', 'QUEIJO MUSSARELA KG', 'KG', 42.90, 100, '22030000', 'SIM', 'SIM', "
                                  "5102, 0, 102, 0, 49, 49)")
                       .arg(kQueijo));
    banco.executar(QStringLiteral("INSERT INTO CAD_PRODUTOS_CODBARRAS (ID_PRODUTO, COD_BARRAS) VALUES (4, '%1')").arg(kQueijo));
    banco.executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ESTOQUESALDO = 10000"));
    // Homologation, as the settings window stores it: without an environment the sale screen
    // refuses to open its NFC-e.
    banco.executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFE_AMBIENTE = '1'"));
}

// The quantities of the open sale's items, in the order they were rung up.
QStringList quantidadesNaVenda(BancoDaLoja& banco)
{
    return banco.linhas(QStringLiteral("SELECT I.QUANTIDADE FROM VENDAS_ITENS I JOIN VENDAS V ON V.CODIGO = I.CODIGO "
                                       "WHERE V.STATUS = 'ABERTO' ORDER BY I.ITEM"))
        .split(QStringLiteral(", "), Qt::SkipEmptyParts);
}

} // namespace

// F3 on a terminal whose company has no certificate warns "Não há Certificado Digital
// configurado"; Enter closes it; a barcode typed at once and another after a pause are both in
// the sale. Then every key of the table, each followed by a barcode typed at once; the weighed
// cheese's weight dialog; and on the next start the pending sale's question.
TEST(TecladoNoProdutoXvfb, AfterEveryDialogOfTheSaleScreenTheBarcodeReachesTheProductField)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    TVigiaXvfb vigia("TecladoNoProdutoXvfb", std::chrono::minutes(12));
    TempDataRoot raiz;
    SimulatedPrinter impressora;
    MontarLoja(raiz, impressora, kPasta);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());

    QStringList esperadas;
    QStringList nomes;
    {
        TZavoXvfb zavo(raiz.path(), kPasta);
        Entrar(zavo);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        zavo.teclas({QStringLiteral("F5")});
        ASSERT_TRUE(zavo.esperarJanela(QStringLiteral("NFC-e")));
        const QString tela = zavo.janelaAtual();
        AbrirOCaixa(zavo);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());

        zavo.teclas({QStringLiteral("F3")});
        ASSERT_TRUE(zavo.esperarJanelaExata(QStringLiteral("Aviso")));
        zavo.fotografar(QStringLiteral("1-certificado.png"));
        zavo.teclas({QStringLiteral("Return")});
        Bipar(zavo, 2, kCerveja);
        nomes << QStringLiteral("F3 certificate warning, typed at once");
        esperadas << QStringLiteral("2");
        QTest::qWait(1500);
        zavo.digitar(QStringLiteral("7891000200206"));
        zavo.teclas({QStringLiteral("Return")});
        nomes << QStringLiteral("F3 certificate warning, typed after a pause");
        esperadas << QStringLiteral("1");

        int quantidade = 3;
        for (const TTeclaComDialogo& linha : TeclasComDialogo()) {
            ASSERT_TRUE(zavo.esperarJanelaExata(tela)) << linha.tecla;
            // Each window on the way is a new one (two messages may share a title).
            QString anterior = zavo.idJanelaAtual();
            zavo.teclas({teclaDaLinha(linha.tecla)});
            for (const TEtapa& etapa : linha.etapas) {
                ASSERT_TRUE(zavo.esperarNovaJanela(etapa.janela, anterior)) << linha.tecla;
                anterior = zavo.idJanelaAtual();
                zavo.teclas(etapa.teclas);
            }
            Bipar(zavo, quantidade, kCerveja);
            nomes << QString::fromLatin1(linha.tecla);
            esperadas << QString::number(quantidade);
            ++quantidade;
        }
        // The cheese sold by weight: Enter asks its weight; the weight and Enter close the dialog.
        ASSERT_TRUE(zavo.esperarJanelaExata(tela));
        zavo.digitar(kQueijo);
        zavo.teclas({QStringLiteral("Return")});
        ASSERT_TRUE(zavo.esperarJanela(QStringLiteral("Peso do Produto")));
        zavo.digitar(QStringLiteral("0,5"));
        zavo.teclas({QStringLiteral("Return")});
        nomes << QStringLiteral("weight of a weighed product");
        esperadas << QStringLiteral("0,5");
        Bipar(zavo, quantidade, kCerveja);
        nomes << QStringLiteral("after the weight dialog");
        esperadas << QString::number(quantidade);
        ++quantidade;
        // F9 last: once its dialog has the keyboard, every key typed before it has been handled.
        ASSERT_TRUE(zavo.esperarJanelaExata(tela));
        zavo.fotografar(QStringLiteral("2-venda.png"));
        zavo.teclas({QStringLiteral("F9")});
        ASSERT_TRUE(zavo.esperarJanela(QStringLiteral("Informar CPF/CNPJ")));
        // The program is stopped here, the sale left open as a power cut leaves it.
    }

    // The next start: F3 asks whether the pending sale is restored; Yes, and a barcode at once.
    {
        TZavoXvfb zavo(raiz.path(), kPasta);
        Entrar(zavo);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        zavo.teclas({QStringLiteral("F5")});
        ASSERT_TRUE(zavo.esperarJanela(QStringLiteral("NFC-e")));
        const QString tela = zavo.janelaAtual();
        zavo.teclas({QStringLiteral("F3")});
        // The certificate's warning first, then the question.
        ASSERT_TRUE(zavo.esperarJanelaExata(QStringLiteral("Aviso")));
        zavo.teclas({QStringLiteral("Return")});
        ASSERT_TRUE(zavo.esperarJanelaExata(QStringLiteral("Confirmação")));
        zavo.fotografar(QStringLiteral("3-venda-pendente.png"));
        zavo.teclas({QStringLiteral("Return")});
        Bipar(zavo, 99, kCerveja);
        nomes << QStringLiteral("pending sale restored");
        esperadas << QStringLiteral("99");
        ASSERT_TRUE(zavo.esperarJanelaExata(tela));
        zavo.teclas({QStringLiteral("F9")});
        ASSERT_TRUE(zavo.esperarJanela(QStringLiteral("Informar CPF/CNPJ")));
    }

    BancoDaLoja banco;
    const QStringList quantidades = quantidadesNaVenda(banco);
    QStringList perdidas;
    for (qsizetype i = 0; i < esperadas.size(); ++i)
        if (!quantidades.contains(esperadas.at(i)))
            perdidas << nomes.at(i);
    EXPECT_EQ(perdidas, QStringList()) << "the barcode typed after these keys was lost; items: "
                                       << quantidades.join(u' ').toStdString();
    EXPECT_EQ(quantidades, esperadas);
}

// The back office without a window manager, the mouse pointer left in a corner of the screen,
// away from every field: in "Formas de Pagamento" F2 opens a new form with the keyboard on its
// description, F5 saves it and "Sucesso" is closed with Enter; the second F2 has the keyboard on
// the description again, and both forms are stored with what was typed.
TEST(TecladoNoProdutoXvfb, TheSecondNewPaymentFormAfterTheSuccessMessageTakesItsDescription)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    TVigiaXvfb vigia("TecladoNoProdutoXvfb", std::chrono::minutes(10));
    TempDataRoot raiz;
    SimulatedPrinter impressora;
    const QString pasta = kPasta + QStringLiteral("/formas");
    MontarLoja(raiz, impressora, pasta);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    {
        TZavoXvfb zavo(raiz.path(), pasta);
        Entrar(zavo);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        const QString principal = zavo.janelaAtual();
        AbrirFormasDePagamento(zavo);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        const QString formas = zavo.janelaAtual();
        zavo.mouse(0, 0);
        for (const QString& nome : {QStringLiteral("PIX DA LOJA"), QStringLiteral("VALE DA LOJA")}) {
            zavo.teclas({QStringLiteral("F2")});
            zavo.digitar(nome);
            zavo.fotografar(QStringLiteral("forma-%1.png").arg(nome.section(u' ', 0, 0).toLower()));
            zavo.teclas({QStringLiteral("F5")});
            ASSERT_TRUE(zavo.esperarJanelaExata(QStringLiteral("Sucesso"))) << nome.toStdString();
            zavo.teclas({QStringLiteral("Return")});
            ASSERT_TRUE(zavo.esperarJanelaExata(formas)) << nome.toStdString();
        }
        zavo.teclas({QStringLiteral("Escape")});
        ASSERT_TRUE(zavo.esperarJanelaExata(principal));
        SairDaJanelaPrincipal(zavo);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
    }
    BancoDaLoja banco;
    EXPECT_EQ(banco.linhas(QStringLiteral("SELECT NOME FROM CAD_FORMAPAGTO WHERE NOME LIKE '%DA LOJA' ORDER BY CODIGO")),
              QStringLiteral("PIX DA LOJA, VALE DA LOJA"));
}

// "Pedido de Venda" without a window manager, the mouse pointer in a corner: each code box's F8
// look-up closed by its key (Esc, or Enter on the row found), then typing: the customer's code
// typed after Esc, the payment form found by "din" in lower case, and the barcode typed in the
// product box two Tabs later all reach their fields, so F3 stores the order with them. The shop's
// first customer and its payment form are made by the program's own windows.
TEST(TecladoNoProdutoXvfb, EveryLookUpOfTheOrderWindowGivesTheKeyboardBackToItsField)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    TVigiaXvfb vigia("TecladoNoProdutoXvfb", std::chrono::minutes(10));
    TempDataRoot raiz;
    SimulatedPrinter impressora;
    const QString pasta = kPasta + QStringLiteral("/pedido");
    MontarLoja(raiz, impressora, pasta);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    {
        TZavoXvfb zavo(raiz.path(), pasta);
        Entrar(zavo);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        const QString principal = zavo.janelaAtual();
        zavo.mouse(0, 0);
        CadastrarClienteEDinheiro(zavo, principal);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());

        // F8 in the main window: the order list; F2 there: a new order, on its customer box.
        zavo.teclas({QStringLiteral("F8")});
        ASSERT_TRUE(zavo.esperarJanela(QStringLiteral("Cadastro de Pedido Venda")));
        zavo.teclas({QStringLiteral("F2")});
        ASSERT_TRUE(zavo.esperarJanelaExata(QStringLiteral("Pedido de Venda")));
        QString anterior = zavo.idJanelaAtual();
        const auto pesquisa = [&zavo, &anterior](const QStringList& teclas) {
            zavo.teclas({QStringLiteral("F8")});
            ASSERT_TRUE(zavo.esperarNovaJanela(QStringLiteral("Pesquisa"), anterior));
            zavo.teclas(teclas);
            ASSERT_TRUE(zavo.esperarJanelaExata(QStringLiteral("Pedido de Venda")));
            anterior = zavo.idJanelaAtual();
        };
        // Cliente: the look-up left with Esc, the code typed.
        pesquisa({QStringLiteral("Escape")});
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        zavo.digitar(QStringLiteral("1"));
        zavo.teclas({QStringLiteral("Tab")});
        // Vendedor: the look-up left with Esc, the box left empty.
        pesquisa({QStringLiteral("Escape")});
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        zavo.teclas({QStringLiteral("Tab")});
        // Forma de Pagamento: "din" typed in the look-up, Enter chooses DINHEIRO.
        zavo.teclas({QStringLiteral("F8")});
        ASSERT_TRUE(zavo.esperarNovaJanela(QStringLiteral("Pesquisa"), anterior));
        zavo.digitar(QStringLiteral("din"));
        zavo.fotografar(QStringLiteral("pesquisa-din.png"));
        zavo.teclas({QStringLiteral("Return")});
        ASSERT_TRUE(zavo.esperarJanelaExata(QStringLiteral("Pedido de Venda")));
        // Tabela de preços, then the product box; the barcode and Enter add the beer.
        zavo.teclas({QStringLiteral("Tab"), QStringLiteral("Tab")});
        zavo.digitar(kCerveja);
        zavo.teclas({QStringLiteral("Return")});
        zavo.fotografar(QStringLiteral("pedido.png"));
        zavo.teclas({QStringLiteral("F3")});
        ASSERT_TRUE(zavo.esperarJanela(QStringLiteral("Informa")));
        zavo.teclas({QStringLiteral("Return")});
        ASSERT_TRUE(zavo.esperarJanela(QStringLiteral("Cadastro de Pedido Venda")));
        SairDaJanelaPrincipal(zavo);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
    }
    BancoDaLoja banco;
    EXPECT_EQ(banco.linhas(QStringLiteral("SELECT C.NOME || ' | ' || F.NOME || ' | ' || P.STATUS FROM PEDIDOS P "
                                          "JOIN CAD_CLIENTES C ON C.CODIGO = P.CLIENTE "
                                          "JOIN CAD_FORMAPAGTO F ON F.CODIGO = P.FORMAPAGTO")),
              QStringLiteral("CONSUMIDOR FINAL | DINHEIRO | ABERTO"));
    EXPECT_EQ(banco.linhas(QStringLiteral("SELECT PRODUTO_DESCRICAO FROM VIEW_PEDIDOSITENS")),
              QStringLiteral("CERVEJA PILSEN LATA 350ML"));
}
