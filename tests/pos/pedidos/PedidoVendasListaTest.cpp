// The sales order list's rules on a real database, with the clock (31/07/2025)
// and the recording presenter: the period, the status tabs, the bound search
// per column, the sort direction, the exact total line, the refresh that keeps
// the selection, the change and cancel refusals, the cancel guarded by the
// stored status (also against a second attachment) and an open sale, and the
// rights; the window offscreen by its keys, and the printed order as a PDF.

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "catalogue/pesquisa/TFrmPesquisaLogica.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/print/ReportOutput.h"
#include "pos/pedidos/TFrmPedidoVendas.h"
#include "pos/pedidos/TFrmPedidoVendasLogica.h"
#include "pos/pedidos/TFrmRelatorioPedido.h"
#include "pos/venda/TFrmPDVLogica.h"
#include "tests/pos/pedidos/PedidoVendaTeste.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/RecordingPreviewer.h"
#include "tests/support/RoteiroModal.h"
#include "tests/support/SituacaoDeTeste.h"

namespace {

using TLista = TFrmPedidoVendasLogica;

// Adds two customers whose names contain a quote and an underscore. It also adds orders chosen so
// that each filter below keeps a different subset.
class PedidoVendasLista : public PedidoVendaTeste
{
protected:
    void SetUp() override
    {
        PedidoVendaTeste::SetUp();
        // The doubled quote in the SQL literal stores D'AVILA MERCADO.
        executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, EMPRESA, NOME) "
                                "VALUES (7, 1, 'D''AVILA MERCADO')"));
        executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, EMPRESA, NOME) "
                                "VALUES (8, 1, 'D_ARTE')"));
        // Orders of company 1: four in July (one of them invoiced, one cancelled),
        // one in June, one after today; one of company 2 in July.
        pedido(101, "2025-07-01", 5, "150", "ABERTO", 2);
        pedido(102, "2025-07-10", 7, "150.5", "ABERTO", 1);
        pedido(103, "2025-07-31", 6, "149.99", "ABERTO", 1);
        pedido(104, "2025-07-15", 5, "80", "FATURADO", 1);
        pedido(105, "2025-07-20", 8, "12.34", "CANCELADO", 1);
        pedido(106, "2025-06-30", 5, "999", "ABERTO", 1);
        pedido(107, "2025-08-01", 5, "1", "ABERTO", 1);
        // Order 108 belongs to company 2, so no list of company 1 shows it.
        pedido(108, "2025-07-05", 5, "2", "ABERTO", 1, 2);
        // Order 109 is open and dated in July, but has no items and a total of 0.
        pedido(109, "2025-07-12", 5, "0", "ABERTO", 0);
    }
    // Inserts one header plus the given number of A1 rows with quantity 1, numbered from 1, for
    // the given company. The header's total is taken as given and not computed.
    void pedido(int codigo, const char* data, int cliente, const char* total, const char* status, int itens,
                int loja = 1)
    {
        executar(QStringLiteral("INSERT INTO PEDIDOS (CODIGO, EMPRESA, DATA, TIPO, "
                                "CLIENTE, FORMAPAGTO, STATUS, VLR_TOTAL)"
                                " VALUES (:C, :E, :D, 'VENDA', :CLI, 3, :S, :T)"),
                 {{"C", codigo},
                  {"E", loja},
                  {"D", QString::fromLatin1(data)},
                  {"CLI", cliente},
                  {"S", QString::fromLatin1(status)},
                  {"T", moeda(total)}});
        for (int i = 1; i <= itens; ++i)
            executar(QStringLiteral("INSERT INTO PEDIDOS_ITENS (CODIGO, ITEM, EMPRESA, "
                                    "REFERENCIA, QTDE) VALUES (:C, :I, :E, 'A1', 1)"),
                     {{"C", codigo}, {"I", i}, {"E", loja}});
    }
    // The order codes of the listed rows, in list order.
    static QList<int> codigos(const TLista& l)
    {
        QList<int> r;
        for (const auto& linha : l.Linhas())
            r << linha.CODIGO;
        return r;
    }
    // The status as stored in the database, not as the list shows it.
    QString status(int codigo)
    {
        return valor(QStringLiteral("SELECT STATUS FROM PEDIDOS WHERE CODIGO = :C"), {{"C", codigo}});
    }
    // Selects order ACodigo in the list; False when it is not listed.
    static bool selecionar(TLista& l, int codigo)
    {
        for (int i = 0; i < l.Linhas().size(); ++i)
            if (l.Linhas()[i].CODIGO == codigo) {
                l.Selecionar(i);
                return true;
            }
        return false;
    }
    // Gives user 8 the view right plus the four given flags on FrmPedidoVendas, creating the form
    // and the user when they are missing. It then restarts the session as user 8. It can run twice
    // in one test because the old rights are deleted first.
    void entrarComo(const char* incluir, const char* alterar, const char* excluir, const char* imprimir)
    {
        if (valorInteiro(QStringLiteral("SELECT COUNT(*) FROM FORMULARIO WHERE "
                                        "NOME_FORMULARIO = 'FrmPedidoVendas'")) == 0)
            executar(QStringLiteral("INSERT INTO FORMULARIO (NOME_FORMULARIO, TITULO_FORMULARIO, "
                                    "CATEGORIA)"
                                    " VALUES ('FrmPedidoVendas', 'Pedido de Vendas', 'Vendas')"));
        if (valorInteiro(QStringLiteral("SELECT COUNT(*) FROM CAD_USUARIO WHERE CODIGO = 8")) == 0)
            inserirUsuario(8, QStringLiteral("BIA"), QStringLiteral("OPERADOR"), 1);
        executar(QStringLiteral("DELETE FROM PERMISSAO_USUARIO WHERE IDUSUARIO = 8"));
        executar(QStringLiteral("INSERT INTO PERMISSAO_USUARIO (IDUSUARIO, IDFORMULARIO, "
                                "IDEMPRESA, PERMISSAO_VISUALIZAR,"
                                " PERMISSAO_INCLUIR, PERMISSAO_EDITAR, PERMISSAO_EXCLUIR, "
                                "PERMISSAO_IMPRIMIR)"
                                " SELECT 8, IDFORMULARIO, 1, 'SIM', :I, :A, :X, :P FROM FORMULARIO"
                                " WHERE NOME_FORMULARIO = 'FrmPedidoVendas'"),
                 {{"I", QString::fromLatin1(incluir)},
                  {"A", QString::fromLatin1(alterar)},
                  {"X", QString::fromLatin1(excluir)},
                  {"P", QString::fromLatin1(imprimir)}});
        usuario.EncerrarSessao();
        usuario.IniciarSessao(8, QStringLiteral("BIA"), QStringLiteral("bia"));
    }
};

TEST_F(PedidoVendasLista, ThePeriodTabsSearchAndOrderSelectTheRows)
{
    // A new list starts on the current month by the test clock. Before any search its total label
    // carries no value.
    TLista l(dm);
    EXPECT_EQ(l.Inicio, QStringLiteral("01/07/2025"));
    EXPECT_EQ(l.Fim, QStringLiteral("31/07/2025"));
    EXPECT_EQ(l.LabelTotal(), QStringLiteral("TOTAL  |"));

    struct Caso
    {
        const char* nome;
        int status;
        int coluna;
        const char* texto;
        const char* inicio;
        QList<int> esperados;
    };
    // Each case runs on a fresh list. The default July period's open tab is 101, 102, 103 and 109:
    // 104 and 105 sit in other tabs, 106 and 107 fall outside the period, and 108 is company 2's.
    const QList<Caso> casos = {
        {"default period, open, by number", TLista::stAberto, TLista::colNumero, "", nullptr, {101, 102, 103, 109}},
        {"widened period", TLista::stAberto, TLista::colNumero, "", "01/06/2025", {101, 102, 103, 106, 109}},
        {"invoiced tab", TLista::stFaturado, TLista::colNumero, "", nullptr, {104}},
        {"cancelled tab", TLista::stCancelado, TLista::colNumero, "", nullptr, {105}},
        {"exact number", TLista::stAberto, TLista::colNumero, "102", nullptr, {102}},
        {"letters in the number", TLista::stAberto, TLista::colNumero, "1A", nullptr, {}},
        {"name prefix with a quote", TLista::stAberto, TLista::colCliente, "D'AV", nullptr, {102}},
        {"an underscore is literal", TLista::stCancelado, TLista::colCliente, "D_A", nullptr, {105}},
        {"an underscore matches no other letter", TLista::stAberto, TLista::colCliente, "D_AV", nullptr, {}},
        {"total 150 and more", TLista::stAberto, TLista::colTotal, "150", nullptr, {101, 102}},
        {"total 150,5 and more", TLista::stAberto, TLista::colTotal, "150,5", nullptr, {102}},
        {"letters in the total", TLista::stAberto, TLista::colTotal, "15O", nullptr, {}},
    };
    // The customer text is matched as a literal prefix, so D_A finds D_ARTE but not D'AVILA. The
    // total search keeps amounts from the given one up: 150 keeps 101 and 102 and drops 103 at
    // 149,99.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TLista x(dm);
        x.Status = c.status;
        x.idx = c.coluna;
        x.Localizar = QString::fromUtf8(c.texto);
        if (c.inicio)
            x.Inicio = QString::fromLatin1(c.inicio);
        // The presenter is cleared first, so the next check proves that even letters in a number
        // or total raise no message.
        tela.clear();
        ASSERT_TRUE(x.PesquisarPedidos()) << ultimaMensagem().toStdString();
        EXPECT_TRUE(tela.messages().isEmpty());
        QList<int> r = codigos(x);
        // Only the number column's order is fixed here; the other results are sorted before
        // comparing.
        if (c.coluna != TLista::colNumero)
            std::sort(r.begin(), r.end());
        EXPECT_EQ(r, c.esperados);
        // The total and its label must equal the sum of the rows shown, not of the whole period.
        Currency soma;
        for (const auto& linha : x.Linhas())
            soma += linha.VLR_TOTAL;
        EXPECT_EQ(x.Total(), soma);
        EXPECT_EQ(x.LabelTotal(), QStringLiteral("TOTAL  | ") + soma.toText(2));
    }
}

TEST_F(PedidoVendasLista, TitleClicksSortAndTheTotalLineIsExact)
{
    TLista l(dm);
    // Choosing a column clears the pending search text, so all four open orders come back.
    l.Localizar = QStringLiteral("1");
    l.EscolherColuna(TLista::colTotal);
    EXPECT_TRUE(l.Localizar.isEmpty());
    EXPECT_EQ(l.vOrdem, QStringLiteral(" ASC"));
    // Ascending by total: 109 at 0, 103 at 149,99, 101 at 150 and 102 at 150,5, which sum to
    // 450,49.
    EXPECT_EQ(codigos(l), (QList<int>{109, 103, 101, 102}));
    EXPECT_EQ(l.TituloExibido(TLista::colTotal), QStringLiteral(">> Total"));
    EXPECT_EQ(l.TituloExibido(TLista::colNumero), QStringLiteral("Nº Pedido"));
    EXPECT_EQ(l.LegendaLocalizar(), QStringLiteral("F6 | Localizar <<Total>> "));
    EXPECT_EQ(l.LabelTotal(), QStringLiteral("TOTAL  | 450,49"));
    // Choosing the same column again flips the order to descending.
    l.EscolherColuna(TLista::colTotal);
    EXPECT_EQ(l.vOrdem, QStringLiteral(" DESC"));
    EXPECT_EQ(codigos(l), (QList<int>{102, 101, 103, 109}));
    // A different column starts ascending again; by date the orders fall on 1, 10, 12 and 31 July.
    l.EscolherColuna(TLista::colData);
    EXPECT_EQ(l.vOrdem, QStringLiteral(" ASC"));
    EXPECT_EQ(codigos(l), (QList<int>{101, 102, 109, 103}));
    // By customer name, CLIENTE RJ (103) comes first and D'AVILA MERCADO (102) comes last.
    l.EscolherColuna(TLista::colCliente);
    EXPECT_EQ(codigos(l).first(), 103);
    EXPECT_EQ(codigos(l).last(), 102);

    // The search box's keys per column.
    l.idx = TLista::colNumero;
    EXPECT_TRUE(l.TeclaAceita(u'7'));
    EXPECT_FALSE(l.TeclaAceita(u','));
    EXPECT_FALSE(l.TeclaAceita(u'A'));
    EXPECT_TRUE(l.TeclaAceita(u'\b'));
    l.idx = TLista::colTotal;
    // The total column takes the decimal comma, but not a dot.
    EXPECT_TRUE(l.TeclaAceita(u','));
    EXPECT_FALSE(l.TeclaAceita(u'.'));
    l.idx = TLista::colCliente;
    EXPECT_TRUE(l.TeclaAceita(u'\''));
}

TEST_F(PedidoVendasLista, APeriodIsRequiredAndReadableAndAFailedQueryKeepsTheList)
{
    TLista l(dm);
    ASSERT_TRUE(l.PesquisarPedidos());
    const QList<int> antes = codigos(l);
    // An empty mask counts as no period. 31/02 does not exist, so it fails conversion.
    l.Inicio = QStringLiteral("__/__/____");
    EXPECT_FALSE(l.PesquisarPedidos());
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Informe o período de consulta"));
    l.Inicio = QStringLiteral("31/02/2025");
    EXPECT_FALSE(l.PesquisarPedidos());
    EXPECT_TRUE(ultimaMensagem().startsWith(QStringLiteral("Erro na conversão de data: ")))
        << ultimaMensagem().toStdString();
    // Neither refusal touches the rows of the last good search.
    EXPECT_EQ(codigos(l), antes);
}

TEST_F(PedidoVendasLista, RefreshKeepsTheSelectedOrderAndTheArrowsWalkTheList)
{
    TLista l(dm);
    ASSERT_TRUE(l.PesquisarPedidos());
    // Two steps from the first row reach 103 in 101, 102, 103, 109.
    l.Proximo();
    l.Proximo();
    EXPECT_EQ(l.PedidoSelecionado(), 103);
    // Order 100, dated 2 July, sorts first by number after the refresh. The selection follows
    // order 103, not the row index.
    pedido(100, "2025-07-02", 5, "5", "ABERTO", 1);
    ASSERT_TRUE(l.Atualizar());
    EXPECT_EQ(codigos(l).first(), 100);
    EXPECT_EQ(l.PedidoSelecionado(), 103);
    // Anterior steps back from 103 to 102 in the new order 100, 101, 102, 103, 109.
    l.Anterior();
    EXPECT_EQ(l.PedidoSelecionado(), 102);
    // An order no longer listed: the first row.
    executar(QStringLiteral("UPDATE PEDIDOS SET STATUS = 'FATURADO' WHERE CODIGO = 102"));
    ASSERT_TRUE(l.Atualizar());
    EXPECT_EQ(l.PedidoSelecionado(), 100);
}

TEST_F(PedidoVendasLista, ChangingAnInvoicedOrCancelledOrderIsRefused)
{
    TLista l(dm);
    // On each closed tab its single order is selected on its own. The change is refused with that
    // status's message, while viewing stays allowed.
    for (const auto& [aba, codigo, texto] :
         {std::tuple{TLista::stFaturado, 104, "Não é possível alterar Pedido Faturado!"},
          std::tuple{TLista::stCancelado, 105, "Não é possível alterar Pedido Cancelado!"}}) {
        l.Status = aba;
        ASSERT_TRUE(l.PesquisarPedidos());
        ASSERT_EQ(l.PedidoSelecionado(), codigo);
        EXPECT_FALSE(l.PodeAlterar());
        EXPECT_EQ(ultimaMensagem(), QString::fromUtf8(texto));
        EXPECT_TRUE(l.PodeVisualizar());
    }
    l.Status = TLista::stAberto;
    ASSERT_TRUE(l.PesquisarPedidos());
    EXPECT_TRUE(l.PodeAlterar());
    // An empty list: nothing happens.
    l.Localizar = QStringLiteral("999");
    ASSERT_TRUE(l.PesquisarPedidos());
    tela.clear();
    // With no row, change, view and cancel return false without a message; only printing says why.
    EXPECT_FALSE(l.PodeAlterar());
    EXPECT_FALSE(l.PodeVisualizar());
    EXPECT_FALSE(l.Cancelar());
    EXPECT_TRUE(tela.messages().isEmpty());
    EXPECT_FALSE(l.PodeImprimir());
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Sem dados para imprimir."));
}

TEST_F(PedidoVendasLista, CancellingAsksFirstAndChangesOnlyAnOpenOrder)
{
    TLista l(dm);
    ASSERT_TRUE(l.PesquisarPedidos());
    ASSERT_TRUE(selecionar(l, 101));
    // No to the question makes Cancelar return false, and the order stays open.
    tela.answer(false);
    EXPECT_FALSE(l.Cancelar());
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Tem certeza que CANCELAR PEDIDO?"));
    EXPECT_EQ(status(101), QStringLiteral("ABERTO"));
    tela.answer(true);
    // Yes stores the new status and refreshes the list, so 101 drops out of the open tab.
    EXPECT_TRUE(l.Cancelar());
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Pedido Cancelado Com Sucesso!"));
    EXPECT_EQ(status(101), QStringLiteral("CANCELADO"));
    EXPECT_FALSE(codigos(l).contains(101));

    // The messages of the listed status, without a question.
    for (const auto& [aba, codigo, texto] :
         {std::tuple{TLista::stFaturado, 104, "Pedido de Venda está FATURADO, não pode mais ser cancelado!"},
          std::tuple{TLista::stCancelado, 105, "Pedido de Venda já está CANCELADO!"}}) {
        l.Status = aba;
        ASSERT_TRUE(l.PesquisarPedidos());
        ASSERT_TRUE(selecionar(l, codigo));
        tela.clear();
        EXPECT_FALSE(l.Cancelar());
        // Exactly one message each time, so no confirmation question is asked for a closed order.
        ASSERT_EQ(tela.messages().size(), 1);
        EXPECT_EQ(ultimaMensagem(), QString::fromUtf8(texto));
    }

    // An order without items is cancelled as any other, after the same question.
    l.Status = TLista::stAberto;
    ASSERT_TRUE(l.PesquisarPedidos());
    ASSERT_TRUE(selecionar(l, 109));
    tela.clear();
    tela.answer(true);
    EXPECT_TRUE(l.Cancelar());
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Pedido Cancelado Com Sucesso!"));
    EXPECT_EQ(status(109), QStringLiteral("CANCELADO"));
}

TEST_F(PedidoVendasLista, AnOrderInvoicedByAnotherAttachmentOrHeldByAnOpenSaleIsNotCancelled)
{
    TLista l(dm);
    ASSERT_TRUE(l.PesquisarPedidos());
    ASSERT_TRUE(selecionar(l, 102));
    {
        // A second connection, opened with the same database parameters, invoices 102. The list is
        // not searched again, so its row still shows 102 as open, and Cancelar must read the
        // stored status to refuse.
        Connection outra;
        outra.open(banco.banco().params());
        Query q(outra, QStringLiteral("UPDATE PEDIDOS SET STATUS = 'FATURADO' WHERE CODIGO = 102"));
        q.execute();
    }
    tela.answer(true);
    EXPECT_FALSE(l.Cancelar());
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Pedido de Venda está FATURADO, não pode mais ser cancelado!"));
    EXPECT_EQ(status(102), QStringLiteral("FATURADO"));

    // An open sale that points at order 103 holds it. The list is searched again so that 103 can
    // be selected.
    executar(QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, STATUS, "
                            "ID_PEDIDO) VALUES (900, 1, 'ABERTO', 103)"));
    ASSERT_TRUE(l.PesquisarPedidos());
    ASSERT_TRUE(selecionar(l, 103));
    tela.answer(true);
    EXPECT_FALSE(l.Cancelar());
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Pedido 103 já está em uma venda aberta."));
    EXPECT_EQ(status(103), QStringLiteral("ABERTO"));
    // Once that sale is given up elsewhere (concluded, then cancelled) the order is no longer held.
    SituacaoDeTeste::Levar(dm.DBConexao, 900,
                           {{QStringLiteral("STATUS"), QStringLiteral("CANCELADO"), {}},
                            {QStringLiteral("OPERACAO"), QStringLiteral("CANCELADO"), {}},
                            {QStringLiteral("NFE_TRANSMITIDO"), QStringLiteral("NAO"), {}}});
    // No new search is made, so the cancel that now passes reads the sale's state at the moment it
    // runs.
    tela.answer(true);
    EXPECT_TRUE(l.Cancelar());
    EXPECT_EQ(status(103), QStringLiteral("CANCELADO"));
}

TEST_F(PedidoVendasLista, EachButtonChecksItsRight)
{
    // All four flags are off, so each action is refused with its own message; viewing needs only
    // the view right that entrarComo always gives.
    entrarComo("NAO", "NAO", "NAO", "NAO");
    TLista l(dm);
    ASSERT_TRUE(l.PesquisarPedidos());
    ASSERT_TRUE(selecionar(l, 101));
    tela.answer(true);
    EXPECT_FALSE(l.PodeNovo());
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Usuário sem permissão para incluir pedidos."));
    EXPECT_FALSE(l.PodeAlterar());
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Usuário sem permissão para alterar pedidos."));
    // Yes is already set, so the rights check, and not the question, must stop the cancel.
    EXPECT_FALSE(l.Cancelar());
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Usuário sem permissão para cancelar pedidos."));
    EXPECT_EQ(status(101), QStringLiteral("ABERTO"));
    EXPECT_FALSE(l.PodeImprimir());
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Usuário sem permissão para imprimir pedidos."));
    EXPECT_TRUE(l.PodeVisualizar());

    // The same list object now passes every check, so rights are read when each action runs, not
    // when the list was built.
    entrarComo("SIM", "SIM", "SIM", "SIM");
    EXPECT_TRUE(l.PodeNovo());
    EXPECT_TRUE(l.PodeAlterar());
    EXPECT_TRUE(l.PodeImprimir());
    EXPECT_TRUE(l.Cancelar());
}

// The window offscreen, by objectName and keys.
class PedidoVendasJanela : public PedidoVendasLista
{
protected:
    // Sends the key to the focused widget, or to the window when nothing has focus, then lets the
    // events run.
    void tecla(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QWidget* foco = QApplication::focusWidget();
        QTest::keyClick(foco ? foco : janela.data(), k, m);
        QCoreApplication::processEvents();
    }
    // The codes in the grid's first column, from top to bottom.
    static QList<int> grade(const TFrmPedidoVendas& j)
    {
        QList<int> r;
        for (int i = 0; i < j.JvDBGrid1->rowCount(); ++i)
            r << j.JvDBGrid1->item(i, 0)->text().toInt();
        return r;
    }
    // Clicks the middle of a column's header, as a user choosing that column would.
    static void titulo(TFrmPedidoVendas& j, int coluna)
    {
        QHeaderView* h = j.JvDBGrid1->horizontalHeader();
        const QPoint p(h->sectionViewportPosition(coluna) + h->sectionSize(coluna) / 2, h->height() / 2);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, p);
        QCoreApplication::processEvents();
    }
    // The order editor opened by a key, left with Esc.
    void editor(Qt::Key k, const char* titulo)
    {
        RoteiroModal roteiro;
        roteiro.esperar(QStringLiteral("FrmCadPedidoVenda"), [titulo](QWidget* dialogo) {
            EXPECT_EQ(dialogo->windowTitle(), QStringLiteral("Pedido de Venda")) << titulo;
            Pressionar(Qt::Key_Escape);
        });
        tecla(k);
        EXPECT_TRUE(roteiro.concluido()) << titulo;
        QApplication::setActiveWindow(janela);
    }

    // The window tecla falls back to; a QPointer, so it reads null once the window is deleted.
    QPointer<QWidget> janela;
};

TEST_F(PedidoVendasJanela, EveryKeyOfTheList)
{
    QPointer<TFrmPedidoVendas> j = new TFrmPedidoVendas(dm);
    j->FormCreate();
    j->show();
    janela = j.data();
    QApplication::setActiveWindow(j);
    QCoreApplication::processEvents();
    EXPECT_EQ(j->windowTitle(), QStringLiteral("Cadastro de Pedido Venda"));
    EXPECT_EQ(j->EditRazaoSocial->text(), QStringLiteral("Loja Modelo Ltda"));
    EXPECT_EQ(j->maskInicio->text(), QStringLiteral("01/07/2025"));
    EXPECT_EQ(j->maskFim->text(), QStringLiteral("31/07/2025"));
    // The open tab of the default period, by number; 450,49 is 150 + 150,5 + 149,99 + 0.
    EXPECT_EQ(grade(*j), (QList<int>{101, 102, 103, 109}));
    EXPECT_EQ(j->Label2->text(), QStringLiteral("TOTAL  | 450,49"));
    // The arrows in a title mark the sort column.
    EXPECT_EQ(j->JvDBGrid1->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral(">> Nº Pedido"));
    const int largura = j->screen()->geometry().width();
    // The customer column is sized to 34% of the screen width, rounded as lround does.
    EXPECT_EQ(j->JvDBGrid1->columnWidth(2), static_cast<int>(std::lround(largura * 0.34)));
    EXPECT_EQ(QApplication::focusWidget(), j->edtLoc);
    EXPECT_EQ(j->BtnVizualizar->text(), QStringLiteral("F6 | Vizualizar"));

    // The number column takes digits only; the list follows each key; the arrows walk it.
    QTest::keyClicks(j->edtLoc, QStringLiteral("1A0,2"));
    QCoreApplication::processEvents();
    EXPECT_EQ(j->edtLoc->text(), QStringLiteral("102"));
    EXPECT_EQ(grade(*j), QList<int>{102});
    // Three backspaces empty the box, and the four open orders come back.
    for (int i = 0; i < 3; ++i)
        tecla(Qt::Key_Backspace);
    EXPECT_EQ(grade(*j).size(), 4);
    tecla(Qt::Key_Down);
    tecla(Qt::Key_Down);
    // Two Downs from row 0 reach row 2, whose order is 103.
    EXPECT_EQ(j->JvDBGrid1->currentRow(), 2);
    EXPECT_EQ(j->Logica().PedidoSelecionado(), 103);
    tecla(Qt::Key_Up);
    EXPECT_EQ(j->Logica().PedidoSelecionado(), 102);

    // A title click: the total column, its search with the comma, then descending.
    titulo(*j, 3);
    EXPECT_EQ(j->JvDBGrid1->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral(">> Total"));
    EXPECT_EQ(j->GroupBox1->title(), QStringLiteral("F6 | Localizar <<Total>> "));
    EXPECT_EQ(grade(*j), (QList<int>{109, 103, 101, 102}));
    // The x is refused and the comma kept, so the box holds 150,5 and only 102 matches.
    QTest::keyClicks(j->edtLoc, QStringLiteral("15x0,5"));
    QCoreApplication::processEvents();
    EXPECT_EQ(j->edtLoc->text(), QStringLiteral("150,5"));
    EXPECT_EQ(grade(*j), QList<int>{102});
    // A second click on the same title clears the search and sorts descending.
    titulo(*j, 3);
    EXPECT_TRUE(j->edtLoc->text().isEmpty());
    EXPECT_EQ(grade(*j), (QList<int>{102, 101, 103, 109}));
    // The customer column takes any key, in upper case.
    titulo(*j, 2);
    QTest::keyClicks(j->edtLoc, QStringLiteral("d'a"));
    QCoreApplication::processEvents();
    EXPECT_EQ(j->edtLoc->text(), QStringLiteral("D'A"));
    EXPECT_EQ(grade(*j), QList<int>{102});
    // F8 with the customer or date column goes to the period; the date column hides the search.
    tecla(Qt::Key_F8);
    EXPECT_EQ(QApplication::focusWidget(), j->maskInicio);
    // The date column's search box is hidden, and focus stays on the period's start.
    titulo(*j, 1);
    EXPECT_FALSE(j->GroupBox1->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), j->maskInicio);

    // Enter moves on as Tab; a wider period through btnFiltrar.
    j->maskInicio->selectAll();
    // Typed as digits into the mask, 01/06/2025 widens the period to take in 106.
    QTest::keyClicks(j->maskInicio, QStringLiteral("01062025"));
    tecla(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), j->maskFim);
    tecla(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), j->btnFiltrar);
    tecla(Qt::Key_Space);
    // Sorted by date, the last title chosen, so 106 on 30 June comes first.
    EXPECT_EQ(grade(*j), (QList<int>{106, 101, 102, 109, 103}));

    // The invoiced tab: F3 and F4 refused with their messages; F6 opens the editor to look.
    titulo(*j, 0);
    // The sort goes back to the number column before the switch to the invoiced tab, which shows
    // only 104.
    j->TabSet1->setCurrentIndex(TLista::stFaturado);
    QCoreApplication::processEvents();
    EXPECT_EQ(grade(*j), QList<int>{104});
    tecla(Qt::Key_F3);
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Não é possível alterar Pedido Faturado!"));
    tecla(Qt::Key_F4);
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Pedido de Venda está FATURADO, não pode mais ser cancelado!"));
    // Viewing is allowed on an invoiced order, and its panel stays enabled afterwards.
    editor(Qt::Key_F6, "F6");
    EXPECT_TRUE(j->PnlVizualizar->isEnabled());

    // F7: the order's report in the preview.
    {
        // The recording previewer catches the F7 report instead of showing it. Focus moves to the
        // grid so that F7 acts on the selected row.
        RecordingPreviewer previa;
        j->JvDBGrid1->setFocus();
        tecla(Qt::Key_F7);
        ASSERT_EQ(previa.shown().size(), 1);
        EXPECT_TRUE(previa.shown().first().text().contains(QStringLiteral("PEDIDO DE VENDAS")));
    }

    // The open tab: F2 and F3 open the editor; F4 cancels after the question; F5 refreshes.
    j->TabSet1->setCurrentIndex(TLista::stAberto);
    QCoreApplication::processEvents();
    editor(Qt::Key_F2, "F2");
    EXPECT_TRUE(j->Pnl_BtnNovo->isEnabled());
    editor(Qt::Key_F3, "F3");
    // Order 106, brought in by the wider period, is selected through the grid so the logic follows
    // the current cell.
    j->JvDBGrid1->setCurrentCell(static_cast<int>(grade(*j).indexOf(106)), 0);
    ASSERT_EQ(j->Logica().PedidoSelecionado(), 106);
    tela.answer(true);
    tecla(Qt::Key_F4);
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Pedido Cancelado Com Sucesso!"));
    EXPECT_EQ(status(106), QStringLiteral("CANCELADO"));
    EXPECT_FALSE(grade(*j).contains(106));
    // A new open order appears after F5, while the selected order stays the same.
    pedido(110, "2025-07-02", 5, "5", "ABERTO", 1);
    j->JvDBGrid1->setCurrentCell(1, 0);
    const int antes = j->Logica().PedidoSelecionado();
    tecla(Qt::Key_F5);
    EXPECT_TRUE(grade(*j).contains(110));
    EXPECT_EQ(j->Logica().PedidoSelecionado(), antes);

    // Esc leaves: outside a tab the window closes and frees itself.
    tecla(Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(j.isNull());
}

// The printed order: three items, one with quantity 2; the gross value is quantity × price.
TEST_F(PedidoVendasLista, ThePrintedOrderAsAPdf)
{
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET TELEFONE = '1133334444', SITE = 'www.lojamodelo.com.br' "
                            "WHERE EMPRESA = 1"));
    // The header's total of 36,33 is stored as given: 19 + 3,33 + 14.
    executar(QStringLiteral("INSERT INTO PEDIDOS (CODIGO, EMPRESA, DATA, DATA_ENTREGA, TIPO, CLIENTE, FORMAPAGTO, "
                            "STATUS, VLR_TOTAL, DOCUMENTO, OBSERVACAO) VALUES (120, 1, '2025-07-20', '2025-07-25', "
                            "'VENDA', 5, 3, 'ABERTO', 36.33, 'DOC-9', 'ENTREGAR PELA MANHA')"));
    struct Item
    {
        int item;
        const char* ref;
        const char* desc;
        const char* qtde;
        const char* unit;
        const char* desconto;
        const char* total;
    };
    // Items 1 and 3 carry discounts of 1 and 0,5. B2's unit price has four decimals but prints
    // with two.
    for (const Item& i : {Item{1, "A1", "ARROZ", "2", "10", "1", "19"}, Item{2, "B2", "BATATA", "1", "3.3333", "0", "3.33"},
                          Item{3, "C3", "FEIJAO", "2", "7.25", "0.5", "14"}})
        executar(QStringLiteral("INSERT INTO PEDIDOS_ITENS (CODIGO, ITEM, EMPRESA, REFERENCIA, DESCRICAO, QTDE, VLR_UNIT, "
                                "VLR_DESCONTO, VLR_TOTAL) VALUES (120, :I, 1, :R, :D, :Q, :U, :X, :T)"),
                 {{"I", i.item},
                  {"R", QString::fromLatin1(i.ref)},
                  {"D", QString::fromLatin1(i.desc)},
                  {"Q", moeda(i.qtde)},
                  {"U", moeda(i.unit)},
                  {"X", moeda(i.desconto)},
                  {"T", moeda(i.total)}});

    RecordingPreviewer previa;
    TFrmRelatorioPedido::Executar(dm, 120);
    ASSERT_EQ(previa.shown().size(), 1);
    EXPECT_EQ(previa.shown().first().pageCount, 1);
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("pedido.pdf"));
    // The report is written as a PDF and read back as laid-out text by pdftotext, so the checks
    // see what prints.
    ExportReportPdf(previa.shown().first().document, arquivo);
    const ToolResult r = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arquivo, QStringLiteral("-")});
    ASSERT_TRUE(r.ok()) << r.errors.toStdString();
    const QString texto = QString::fromUtf8(r.output);
    const QStringList linhas = texto.split(u'\n');
    // Returns the first text line that contains the given text, with runs of spaces squeezed, or
    // empty when there is none.
    const auto linha = [&linhas](const QString& AInicio) {
        for (const QString& l : linhas)
            if (l.contains(AInicio))
                return l.simplified();
        return QString();
    };
    for (const char* t : {"PEDIDO DE VENDAS", "Loja Modelo Ltda", "Telefone: 1133334444", "www.lojamodelo.com.br",
                          "Emissão: 31/07/2025", "Página: 1 de 1", "PEDIDO:", "NUMERO:", "DATA DO PEDIDO:", "PREV. ENTREGA:",
                          "DOC-9", "20/07/2025", "25/07/2025", "NME/RAZAO SOCIAL:", "CNPJ/CPF:", "I.E./RG", "CLIENTE SP",
                          "ENDEREÇO:", "BAIRRO:", "CEP:", "MUNICIPIO:", "CELULAR:", "CONTATO:", "FONE:", "UF:",
                          "EMAIL DO CLIENTE:", "REPRESENTANTE:", "TRANSPORTADORA:", "REFERÊNCIA:", "DESCRIÇÃO:", "QTDE:",
                          "VL. UNITÁRIO", "VALOR TOTAL", "OBSERVAÇÕES", "ENTREGAR PELA MANHA", "FORMA DE PAGAMENTO:",
                          "A VISTA"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t << "\n" << texto.toStdString();
    EXPECT_EQ(linha(QStringLiteral("ARROZ")), QStringLiteral("A1 ARROZ 2 10,00 1,00 19,00"));
    EXPECT_EQ(linha(QStringLiteral("BATATA")), QStringLiteral("B2 BATATA 1 3,33 0,00 3,33"));
    EXPECT_EQ(linha(QStringLiteral("FEIJAO")), QStringLiteral("C3 FEIJAO 2 7,25 0,50 14,00"));
    // Gross is 2 x 10 + 1 x 3,3333 + 2 x 7,25 = 37,8333, printed as 37,83. Discount is 1 + 0,5 =
    // 1,50, and quantity is 2 + 1 + 2 = 5.
    EXPECT_TRUE(linha(QStringLiteral("VALOR BRUTO:")).endsWith(QStringLiteral("VALOR BRUTO: 37,83")))
        << linha(QStringLiteral("VALOR BRUTO:")).toStdString();
    EXPECT_TRUE(linha(QStringLiteral("DESCONTO:")).endsWith(QStringLiteral("DESCONTO: 1,50")));
    EXPECT_TRUE(linha(QStringLiteral("QUANTIDADE:")).endsWith(QStringLiteral("QUANTIDADE: 5")));
    EXPECT_TRUE(linha(QStringLiteral("TOTAL DO PEDIDO:")).endsWith(QStringLiteral("TOTAL DO PEDIDO: 36,33")));
}

// Where an order's quantity total is shown, it shows the decimals it holds: 1,5 + 0,25 is 1,75
// on the printed order and in the counter's F12 list, never a rounded "2".
enum class TOndeQtdeTotalPedido { RelatorioDoPedido, PesquisaDoF12 };

class BalcaoGuardaCadaPagamentoTotaisPedido : public PedidoVendasLista,
                                              public ::testing::WithParamInterface<TOndeQtdeTotalPedido>
{
protected:
    // Reads the order's quantity total as shown in the place the parameter names. When that place
    // does not yield exactly one value, it returns a text saying so, and the comparison fails with
    // it.
    QString qtdeTotalMostrada(int APedido)
    {
        if (GetParam() == TOndeQtdeTotalPedido::PesquisaDoF12) {
            // The sale screen's F12 search with its configured query, searched with the order code
            // as text.
            TFrmPesquisaLogica f12(dm.DBConexao, TFrmPDVLogica::ConfigPedidoProcurar());
            f12.Pesquisar(0, QString::number(APedido));
            const QueryModel& m = f12.QryPesquisa().model();
            if (m.rowCount() != 1)
                return QStringLiteral("linhas: %1").arg(m.rowCount());
            // The QTDE_TOTAL cell as the model displays it.
            return m.data(m.index(0, m.columnIndex(QStringLiteral("QTDE_TOTAL"))), Qt::DisplayRole).toString();
        }
        RecordingPreviewer previa;
        TFrmRelatorioPedido::Executar(dm, APedido);
        if (previa.shown().size() != 1)
            return QStringLiteral("relatórios: %1").arg(previa.shown().size());
        QTemporaryDir pasta;
        const QString arquivo = pasta.filePath(QStringLiteral("pedido.pdf"));
        ExportReportPdf(previa.shown().first().document, arquivo);
        const ToolResult r = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arquivo, QStringLiteral("-")});
        if (!r.ok())
            return r.errors;
        // The word that follows "QUANTIDADE: " on its line.
        for (const QString& l : QString::fromUtf8(r.output).split(u'\n'))
            if (l.contains(QStringLiteral("QUANTIDADE:")))
                return l.simplified().section(QStringLiteral("QUANTIDADE: "), 1).section(u' ', 0, 0);
        return QString::fromUtf8(r.output);
    }
};

TEST_P(BalcaoGuardaCadaPagamentoTotaisPedido, TheQuantityTotalShowsItsDecimals)
{
    // Order 130 is inserted without a quantity total, with items of 1,5 and 0,25 units.
    executar(QStringLiteral("INSERT INTO PEDIDOS (CODIGO, EMPRESA, DATA, DATA_ENTREGA, TIPO, CLIENTE, FORMAPAGTO, "
                            "STATUS, VLR_TOTAL) VALUES (130, 1, '2025-07-20', '2025-07-25', 'VENDA', 5, 3, 'ABERTO', 15)"));
    executar(QStringLiteral("INSERT INTO PEDIDOS_ITENS (CODIGO, ITEM, EMPRESA, REFERENCIA, DESCRICAO, QTDE, VLR_UNIT, "
                            "VLR_DESCONTO, VLR_TOTAL) VALUES (130, 1, 1, 'A1', 'ARROZ', 1.5, 8, 0, 12)"));
    executar(QStringLiteral("INSERT INTO PEDIDOS_ITENS (CODIGO, ITEM, EMPRESA, REFERENCIA, DESCRICAO, QTDE, VLR_UNIT, "
                            "VLR_DESCONTO, VLR_TOTAL) VALUES (130, 2, 1, 'B2', 'BATATA', 0.25, 12, 0, 3)"));
    // The order's totals as the editor keeps them after every item write.
    executar(QStringLiteral("EXECUTE PROCEDURE SPPEDIDOS_CALCULA(1, 130)"));
    EXPECT_EQ(qtdeTotalMostrada(130), QStringLiteral("1,75"));
}

// The name generator gives each instance a readable name in place of its index.
INSTANTIATE_TEST_SUITE_P(Tabela, BalcaoGuardaCadaPagamentoTotaisPedido,
                         ::testing::Values(TOndeQtdeTotalPedido::RelatorioDoPedido, TOndeQtdeTotalPedido::PesquisaDoF12),
                         [](const ::testing::TestParamInfo<TOndeQtdeTotalPedido>& AInfo) {
                             return AInfo.param == TOndeQtdeTotalPedido::PesquisaDoF12 ? std::string("PesquisaDoF12")
                                                                                        : std::string("RelatorioDoPedido");
                         });

} // namespace
