// The sales order list's rules on a real database, with the clock (31/07/2025)
// and the recording presenter: the period, the status tabs, the bound search
// per column, the sort direction, the exact total line, the refresh that keeps
// the selection, the change and cancel refusals, the cancel guarded by the
// stored status (also against a second attachment) and an open sale, and the
// rights.

#include <gtest/gtest.h>

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "pos/pedidos/TFrmPedidoVendasLogica.h"
#include "tests/pos/pedidos/PedidoVendaTeste.h"

namespace {

using TLista = TFrmPedidoVendasLogica;

class PedidoVendasLista : public PedidoVendaTeste
{
protected:
    void SetUp() override
    {
        PedidoVendaTeste::SetUp();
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
        pedido(108, "2025-07-05", 5, "2", "ABERTO", 1, 2);
        pedido(109, "2025-07-12", 5, "0", "ABERTO", 0);
    }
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
    static QList<int> codigos(const TLista& l)
    {
        QList<int> r;
        for (const auto& linha : l.Linhas())
            r << linha.CODIGO;
        return r;
    }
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
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TLista x(dm);
        x.Status = c.status;
        x.idx = c.coluna;
        x.Localizar = QString::fromUtf8(c.texto);
        if (c.inicio)
            x.Inicio = QString::fromLatin1(c.inicio);
        tela.clear();
        ASSERT_TRUE(x.PesquisarPedidos()) << ultimaMensagem().toStdString();
        EXPECT_TRUE(tela.messages().isEmpty());
        QList<int> r = codigos(x);
        if (c.coluna != TLista::colNumero)
            std::sort(r.begin(), r.end());
        EXPECT_EQ(r, c.esperados);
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
    l.Localizar = QStringLiteral("1");
    l.EscolherColuna(TLista::colTotal);
    EXPECT_TRUE(l.Localizar.isEmpty());
    EXPECT_EQ(l.vOrdem, QStringLiteral(" ASC"));
    EXPECT_EQ(codigos(l), (QList<int>{109, 103, 101, 102}));
    EXPECT_EQ(l.TituloExibido(TLista::colTotal), QStringLiteral(">> Total"));
    EXPECT_EQ(l.TituloExibido(TLista::colNumero), QStringLiteral("Nº Pedido"));
    EXPECT_EQ(l.LegendaLocalizar(), QStringLiteral("F6 | Localizar <<Total>> "));
    EXPECT_EQ(l.LabelTotal(), QStringLiteral("TOTAL  | 450,49"));
    l.EscolherColuna(TLista::colTotal);
    EXPECT_EQ(l.vOrdem, QStringLiteral(" DESC"));
    EXPECT_EQ(codigos(l), (QList<int>{102, 101, 103, 109}));
    l.EscolherColuna(TLista::colData);
    EXPECT_EQ(l.vOrdem, QStringLiteral(" ASC"));
    EXPECT_EQ(codigos(l), (QList<int>{101, 102, 109, 103}));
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
    l.Inicio = QStringLiteral("__/__/____");
    EXPECT_FALSE(l.PesquisarPedidos());
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Informe o período de consulta"));
    l.Inicio = QStringLiteral("31/02/2025");
    EXPECT_FALSE(l.PesquisarPedidos());
    EXPECT_TRUE(ultimaMensagem().startsWith(QStringLiteral("Erro na conversão de data: ")))
        << ultimaMensagem().toStdString();
    EXPECT_EQ(codigos(l), antes);
}

TEST_F(PedidoVendasLista, RefreshKeepsTheSelectedOrderAndTheArrowsWalkTheList)
{
    TLista l(dm);
    ASSERT_TRUE(l.PesquisarPedidos());
    l.Proximo();
    l.Proximo();
    EXPECT_EQ(l.PedidoSelecionado(), 103);
    pedido(100, "2025-07-02", 5, "5", "ABERTO", 1);
    ASSERT_TRUE(l.Atualizar());
    EXPECT_EQ(codigos(l).first(), 100);
    EXPECT_EQ(l.PedidoSelecionado(), 103);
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
    tela.answer(false);
    EXPECT_FALSE(l.Cancelar());
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Tem certeza que CANCELAR PEDIDO?"));
    EXPECT_EQ(status(101), QStringLiteral("ABERTO"));
    tela.answer(true);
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
        ASSERT_EQ(tela.messages().size(), 1);
        EXPECT_EQ(ultimaMensagem(), QString::fromUtf8(texto));
    }

    // An order without items: nothing happens.
    l.Status = TLista::stAberto;
    ASSERT_TRUE(l.PesquisarPedidos());
    ASSERT_TRUE(selecionar(l, 109));
    tela.clear();
    EXPECT_FALSE(l.Cancelar());
    EXPECT_TRUE(tela.messages().isEmpty());
    EXPECT_EQ(status(109), QStringLiteral("ABERTO"));
}

TEST_F(PedidoVendasLista, AnOrderInvoicedByAnotherAttachmentOrHeldByAnOpenSaleIsNotCancelled)
{
    TLista l(dm);
    ASSERT_TRUE(l.PesquisarPedidos());
    ASSERT_TRUE(selecionar(l, 102));
    {
        Connection outra;
        outra.open(banco.banco().params());
        Query q(outra, QStringLiteral("UPDATE PEDIDOS SET STATUS = 'FATURADO' WHERE CODIGO = 102"));
        q.execute();
    }
    tela.answer(true);
    EXPECT_FALSE(l.Cancelar());
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Pedido de Venda está FATURADO, não pode mais ser cancelado!"));
    EXPECT_EQ(status(102), QStringLiteral("FATURADO"));

    executar(QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, STATUS, "
                            "ID_PEDIDO) VALUES (900, 1, 'ABERTO', 103)"));
    ASSERT_TRUE(l.PesquisarPedidos());
    ASSERT_TRUE(selecionar(l, 103));
    tela.answer(true);
    EXPECT_FALSE(l.Cancelar());
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Pedido 103 já está em uma venda aberta."));
    EXPECT_EQ(status(103), QStringLiteral("ABERTO"));
    // Once that sale is concluded elsewhere the order is no longer held.
    executar(QStringLiteral("UPDATE VENDAS SET STATUS = 'FECHADO' WHERE CODIGO = 900"));
    tela.answer(true);
    EXPECT_TRUE(l.Cancelar());
    EXPECT_EQ(status(103), QStringLiteral("CANCELADO"));
}

TEST_F(PedidoVendasLista, EachButtonChecksItsRight)
{
    entrarComo("NAO", "NAO", "NAO", "NAO");
    TLista l(dm);
    ASSERT_TRUE(l.PesquisarPedidos());
    ASSERT_TRUE(selecionar(l, 101));
    tela.answer(true);
    EXPECT_FALSE(l.PodeNovo());
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Usuário sem permissão para incluir pedidos."));
    EXPECT_FALSE(l.PodeAlterar());
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Usuário sem permissão para alterar pedidos."));
    EXPECT_FALSE(l.Cancelar());
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Usuário sem permissão para cancelar pedidos."));
    EXPECT_EQ(status(101), QStringLiteral("ABERTO"));
    EXPECT_FALSE(l.PodeImprimir());
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Usuário sem permissão para imprimir pedidos."));
    EXPECT_TRUE(l.PodeVisualizar());

    entrarComo("SIM", "SIM", "SIM", "SIM");
    EXPECT_TRUE(l.PodeNovo());
    EXPECT_TRUE(l.PodeAlterar());
    EXPECT_TRUE(l.PodeImprimir());
    EXPECT_TRUE(l.Cancelar());
}

} // namespace
