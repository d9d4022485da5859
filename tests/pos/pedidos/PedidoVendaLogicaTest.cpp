// The sales order editor's rules on a real database, with the recording presenter: the gating of
// the items, the header's defaults, adding and pricing items, the bound product search, the totals
// kept by the procedure after every item write (also after the last delete), the grid's checks,
// finalising and leaving, rights and a status changed behind the editor's back.

#include <gtest/gtest.h>

#include "platform/db/Query.h"
#include "pos/pedidos/TFrmCadPedidoVendaLogica.h"
#include "tests/pos/pedidos/PedidoVendaTeste.h"

namespace {

using TModo = TFrmCadPedidoVendaLogica::TModo;

// Adds nothing to the shared fixture; it only gives these tests their own suite name.
class PedidoVendaLogica : public PedidoVendaTeste
{
};

TEST_F(PedidoVendaLogica, ItemsNeedACustomerAndAPaymentMethodFirst)
{
    // Nothing has been written yet, so the item is refused at the customer check.
    TFrmCadPedidoVendaLogica l(dm);
    l.NovoPedido();
    EXPECT_FALSE(l.AdicionarItem(produto(QStringLiteral("A1"))));
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Selecione um cliente antes de adicionar produtos"));
    // With the customer set, writing the header alone still fails, this time on the payment
    // method. The message speaks of products because the same check guards item entry. The COUNT
    // proves that neither refusal stored a header row.
    l.Cabecalho.CLIENTE = 5;
    EXPECT_FALSE(l.GravarCabecalho());
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Selecione a forma de pagamento antes de adicionar produtos"));
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM PEDIDOS")), 0);
}

TEST_F(PedidoVendaLogica, TheHeaderIsStoredWithItsDefaultsAndGeneratedNumber)
{
    TFrmCadPedidoVendaLogica l(dm);
    novo(l);
    // novo leaves table 0, so there is no price table. Writing the header on its own fills CODIGO
    // with the generated number.
    ASSERT_TRUE(l.GravarCabecalho()) << ultimaMensagem().toStdString();
    EXPECT_GT(l.Cabecalho.CODIGO, 0);
    // Customer 5 and method 3 come from novo. Company, type, status, approval and situation are
    // what the editor adds. The dates follow the test clock and the user column follows the open
    // session.
    EXPECT_EQ(linhas(QStringLiteral("SELECT EMPRESA, DATA, TIPO, CLIENTE, FORMAPAGTO, STATUS, APROVADO, SITUACAO,"
                                    " USUARIO_CRIACAO, DATA_CRIACAO FROM PEDIDOS WHERE CODIGO = :C"),
                     {{"C", l.Cabecalho.CODIGO}}),
              QStringList{QStringLiteral("1|31/07/2025|VENDA|5|3|ABERTO|NAO|NORMAL|ANA|31/07/2025 10:20:30")});
}

TEST_F(PedidoVendaLogica, AddingTheSameProductThriceGivesOneItemAndNumbersFollowTheLargest)
{
    TFrmCadPedidoVendaLogica l(dm);
    novo(l);
    // Three adds of the same product raise item 1's quantity to 3 instead of making new items: 3 x
    // 10 = 30. The item takes A1's in-state CFOP because customer 5 is in SP, like the company.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(l.AdicionarItem(produto(QStringLiteral("ARROZ")))) << ultimaMensagem().toStdString();
    // BAT finds B2 by its description. Without a price table it takes the product's 3,3333, and
    // the total rounds to 3,33. B2 has no CFOP in the fixture, so the column reads 0.
    ASSERT_TRUE(l.AdicionarItem(produto(QStringLiteral("BAT"))));
    const int c = l.Cabecalho.CODIGO;
    EXPECT_EQ(itens(c), (QStringList{QStringLiteral("1|A1|3|10|0|0|30|5102"), QStringLiteral("2|B2|1|3,3333|0|0|3,33|0")}));
    // A deleted middle item leaves a gap; the next one follows the largest number.
    inserirProduto({{"REFERENCIA", QStringLiteral("C3")}, {"ATIVO", QStringLiteral("SIM")}, {"ESTOQUESALDO", moeda("1")}});
    // C3 becomes item 3, so the items are 1, 2 and 3. After item 2 goes, the largest number is 3,
    // so D4 gets 4 and not 3 (the row count plus one).
    ASSERT_TRUE(l.AdicionarItem(produto(QStringLiteral("C3"))));
    ASSERT_TRUE(l.ExcluirItem(2));
    inserirProduto({{"REFERENCIA", QStringLiteral("D4")}, {"ATIVO", QStringLiteral("SIM")}, {"ESTOQUESALDO", moeda("1")}});
    ASSERT_TRUE(l.AdicionarItem(produto(QStringLiteral("D4"))));
    // Firebird's LIST folds the ordered item numbers into a single comma-joined row.
    EXPECT_EQ(linhas(QStringLiteral("SELECT LIST(ITEM, ',') FROM (SELECT ITEM FROM PEDIDOS_ITENS WHERE CODIGO = :C"
                                    " ORDER BY ITEM)"),
                     {{"C", c}}),
              QStringList{QStringLiteral("1,3,4")});
}

// Two products an older version let share "DUP": each added is its own item, by the product's id,
// and adding the first again counts on its own item.
TEST_F(PedidoVendaLogica, BalcaoGuardaCadaPagamentoProdutosDeUmaReferenciaSaoItensSeparados)
{
    // The uniqueness trigger is off only while the two rows that share a reference are inserted.
    // It is back on before the editor runs.
    executar(QStringLiteral("ALTER TRIGGER CAD_PRODUTOS_REFERENCIA_UNICA INACTIVE"));
    const int a = inserirProduto({{"REFERENCIA", QStringLiteral("DUP")}, {"DESCRICAO", QStringLiteral("FEIJAO")},
                                  {"PRC_VENDA", moeda("7")}, {"ESTOQUESALDO", moeda("5")}, {"ATIVO", QStringLiteral("SIM")}});
    const int b = inserirProduto({{"REFERENCIA", QStringLiteral("DUP")}, {"DESCRICAO", QStringLiteral("MILHO")},
                                  {"PRC_VENDA", moeda("4")}, {"ESTOQUESALDO", moeda("5")}, {"ATIVO", QStringLiteral("SIM")}});
    executar(QStringLiteral("ALTER TRIGGER CAD_PRODUTOS_REFERENCIA_UNICA ACTIVE"));
    // Picks the product with the given id from a fresh editor's search for DUP. It returns a
    // default TProduto when the search does not list that id, which the ASSERT below catches.
    const auto doCodigo = [this](int codigo) {
        TFrmCadPedidoVendaLogica busca(dm);
        for (const TProduto& p : busca.PesquisarProduto(QStringLiteral("DUP")))
            if (p.CODIGO == codigo)
                return p;
        return TProduto();
    };
    TFrmCadPedidoVendaLogica l(dm);
    novo(l, 9);
    // The order is a, b, a. The third add must find a's item by product id, so item 1 ends with
    // quantity 2 while b stays item 2.
    for (const int codigo : {a, b, a}) {
        const TProduto p = doCodigo(codigo);
        ASSERT_EQ(p.CODIGO, codigo);
        ASSERT_TRUE(l.AdicionarItem(p)) << ultimaMensagem().toStdString();
    }
    // Each item keeps its own product's description and price, not the first sharer's.
    EXPECT_EQ(linhas(QStringLiteral("SELECT ITEM, ID_PRODUTO, DESCRICAO, QTDE, VLR_UNIT FROM PEDIDOS_ITENS"
                                    " WHERE CODIGO = :C ORDER BY ITEM"),
                     {{"C", l.Cabecalho.CODIGO}}),
              (QStringList{QStringLiteral("1|%1|FEIJAO|2|7").arg(a), QStringLiteral("2|%1|MILHO|1|4").arg(b)}));

    // Re-pricing from the products (the table does not hold "DUP"): each at its own new price.
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET PRC_VENDA = 8 WHERE CODIGO = :P"), {{"P", a}});
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET PRC_VENDA = 5 WHERE CODIGO = :P"), {{"P", b}});
    // Yes is queued before Recalcular, so its confirmation question is answered.
    tela.answer(true);
    ASSERT_TRUE(l.Recalcular()) << ultimaMensagem().toStdString();
    EXPECT_EQ(linhas(QStringLiteral("SELECT ITEM, DESCRICAO, VLR_UNIT FROM PEDIDOS_ITENS WHERE CODIGO = :C ORDER BY ITEM"),
                     {{"C", l.Cabecalho.CODIGO}}),
              (QStringList{QStringLiteral("1|FEIJAO|8"), QStringLiteral("2|MILHO|5")}));
}

// A product an older version stored with its reference in lower case or padded is added and
// re-priced from its own row, as one under the trimmed upper-case reference is.
class PedidoVendaReferenciaAntiga : public PedidoVendaTeste, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(PedidoVendaReferenciaAntiga, BalcaoGuardaCadaPagamentoReferenciaComoGravadaPrecificaPeloProduto)
{
    // The reference is stored exactly as the parameter gives it, in lower case or padded.
    const int p = inserirProduto({{"REFERENCIA", QString::fromUtf8(GetParam())}, {"DESCRICAO", QStringLiteral("FEIJAO")},
                                  {"PRC_VENDA", moeda("7")}, {"ESTOQUESALDO", moeda("5")}, {"ATIVO", QStringLiteral("SIM")}});
    TFrmCadPedidoVendaLogica l(dm);
    novo(l, 9);
    // The product is found by its description, because the stored reference is not in the trimmed
    // upper-case form.
    const TProduto feijao = produto(QStringLiteral("FEIJAO"));
    ASSERT_EQ(feijao.CODIGO, p);
    ASSERT_TRUE(l.AdicionarItem(feijao)) << ultimaMensagem().toStdString();
    const QString sql = QStringLiteral("SELECT ID_PRODUTO, DESCRICAO, QTDE, VLR_UNIT FROM PEDIDOS_ITENS WHERE CODIGO = :C");
    // The price is 7 from the product itself, since table 9 holds only A1.
    EXPECT_EQ(linhas(sql, {{"C", l.Cabecalho.CODIGO}}), QStringList{QStringLiteral("%1|FEIJAO|1|7").arg(p)});

    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET PRC_VENDA = 8 WHERE CODIGO = :P"), {{"P", p}});
    tela.answer(true);
    ASSERT_TRUE(l.Recalcular()) << ultimaMensagem().toStdString();
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Recálculo efetuado com sucesso"));
    EXPECT_EQ(linhas(sql, {{"C", l.Cabecalho.CODIGO}}), QStringList{QStringLiteral("%1|FEIJAO|1|8").arg(p)});
}

// Each value differs from its trimmed upper-case form by case, by padding or by both.
INSTANTIATE_TEST_SUITE_P(ComoGravada, PedidoVendaReferenciaAntiga, ::testing::Values("ab12", " X", "Fj 7 ", "c3"));

TEST_F(PedidoVendaLogica, AnInvalidNcmIsRefusedAndCfopFollowsTheCustomersState)
{
    TFrmCadPedidoVendaLogica l(dm);
    // Customer 6 is in RJ while the company is in SP, so items must take the out-of-state CFOP.
    novo(l, 0, 6);
    // B2's NCM is set to a code that is absent from CAD_NCM, whose only row is the fixture's.
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ID_NCM = '99999999' WHERE CODIGO = :P"), {{"P", FB}});
    EXPECT_FALSE(l.AdicionarItem(produto(QStringLiteral("B2"))));
    ASSERT_FALSE(tela.messages().isEmpty());
    // The text may come in either the message title or the window title, so both are searched
    // together.
    EXPECT_TRUE((tela.messages().last().messageTitle + tela.messages().last().windowTitle)
                    .contains(QStringLiteral("Código NCM do produto Inválido!")));
    // A1 keeps a valid NCM and takes 6102, the fixture's out-of-state CFOP for it.
    ASSERT_TRUE(l.AdicionarItem(produto(QStringLiteral("A1"))));
    EXPECT_EQ(itens(l.Cabecalho.CODIGO), QStringList{QStringLiteral("1|A1|1|10|0|0|10|6102")});
}

TEST_F(PedidoVendaLogica, PricesComeFromTheTableWhenItHoldsTheReference)
{
    TFrmCadPedidoVendaLogica l(dm);
    novo(l, 9);
    // Table 9 holds A1 at 8,5, so A1 is priced from the table. B2 is not held there and keeps the
    // product's 3,3333.
    ASSERT_TRUE(l.AdicionarItem(produto(QStringLiteral("A1"))));
    ASSERT_TRUE(l.AdicionarItem(produto(QStringLiteral("B2"))));
    EXPECT_EQ(itens(l.Cabecalho.CODIGO),
              (QStringList{QStringLiteral("1|A1|1|8,5|0|0|8,5|5102"), QStringLiteral("2|B2|1|3,3333|0|0|3,33|0")}));

    // Re-pricing after the table changed: held references take the table, the others the product.
    executar(QStringLiteral("UPDATE TPRECO_REFERENCIAS SET PRC_VENDA = 7 WHERE REFERENCIA = 'A1'"));
    tela.answer(true);
    ASSERT_TRUE(l.Recalcular()) << ultimaMensagem().toStdString();
    EXPECT_TRUE(textosMensagens().contains(QStringLiteral("Deseja refazer todos os valores?")));
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Recálculo efetuado com sucesso"));
    EXPECT_EQ(itens(l.Cabecalho.CODIGO),
              (QStringList{QStringLiteral("1|A1|1|7|0|0|7|5102"), QStringLiteral("2|B2|1|3,3333|0|0|3,33|0")}));

    // A product gone from the catalogue stops the re-pricing at its item, with the Part's text.
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET REFERENCIA = 'X9' WHERE CODIGO = :P"), {{"P", FB}});
    tela.answer(true);
    // B2's reference no longer matches any product, so Recalcular returns false. Both items read
    // as before, with A1 keeping the 7 it took in the previous run.
    EXPECT_FALSE(l.Recalcular());
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Produto não tem no estoque."));
    EXPECT_EQ(itens(l.Cabecalho.CODIGO),
              (QStringList{QStringLiteral("1|A1|1|7|0|0|7|5102"), QStringLiteral("2|B2|1|3,3333|0|0|3,33|0")}));

    // A second order with no price table. Recalcular refuses it, and A1 stays at the product's 10.
    TFrmCadPedidoVendaLogica sem(dm);
    novo(sem);
    ASSERT_TRUE(sem.AdicionarItem(produto(QStringLiteral("A1"))));
    EXPECT_FALSE(sem.Recalcular());
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Não há tabela de preço informada."));
    EXPECT_EQ(itens(sem.Cabecalho.CODIGO), QStringList{QStringLiteral("1|A1|1|10|0|0|10|5102")});
}

TEST_F(PedidoVendaLogica, TheSearchBindsItsTermsAndKeepsItsRules)
{
    // A1 gets two barcodes, so a search that matches it yields one row per barcode, both with
    // reference A1.
    executar(QStringLiteral("INSERT INTO CAD_PRODUTOS_CODBARRAS (ID_PRODUTO, COD_BARRAS) VALUES (:P, '7891111')"), {{"P", FA}});
    executar(QStringLiteral("INSERT INTO CAD_PRODUTOS_CODBARRAS (ID_PRODUTO, COD_BARRAS) VALUES (:P, '7892222')"), {{"P", FA}});
    // A quote in the description checks that the search term is bound as a parameter.
    inserirProduto({{"REFERENCIA", QStringLiteral("Q1")}, {"DESCRICAO", QStringLiteral("D'AGUA")},
                    {"ATIVO", QStringLiteral("SIM")}, {"ESTOQUESALDO", moeda("1")}});
    // Z0 has zero stock, so it stays out of the results until the company allows negative stock.
    inserirProduto({{"REFERENCIA", QStringLiteral("Z0")}, {"DESCRICAO", QStringLiteral("ARROZ ZERADO")},
                    {"ATIVO", QStringLiteral("SIM")}, {"ESTOQUESALDO", moeda("0")}});
    TFrmCadPedidoVendaLogica l(dm);
    // Each hit is shown as reference/barcode; a product without a barcode ends in a bare slash.
    const auto refs = [&](const QString& t) {
        QStringList r;
        for (const auto& p : l.PesquisarProduto(t))
            r << p.REFERENCIA + u'/' + p.CODIGO_BARRA;
        return r;
    };
    EXPECT_EQ(refs(QStringLiteral("3*789")), (QStringList{QStringLiteral("A1/7891111"), QStringLiteral("A1/7892222")}));
    EXPECT_EQ(refs(QStringLiteral("ARR")), (QStringList{QStringLiteral("A1/7891111"), QStringLiteral("A1/7892222")}));
    EXPECT_EQ(refs(QStringLiteral("D'A")), QStringList{QStringLiteral("Q1/")});
    // A percent sign matches nothing, so it is taken as a literal character and not as a wildcard.
    EXPECT_TRUE(refs(QStringLiteral("%")).isEmpty());
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET CONF_ESTOQUENEGATIVO = 'SIM' WHERE EMPRESA = 1"));
    // The company is activated again after the update, so the new setting applies to the next
    // search.
    empresa.DefinirEmpresaAtiva(1);
    // Z0 now appears. A1 does not, since its description ARROZ lacks the " Z".
    EXPECT_EQ(refs(QStringLiteral("ARROZ Z")), QStringList{QStringLiteral("Z0/")});
    // The description by the program's one search rule: case and accents aside.
    EXPECT_EQ(refs(QStringLiteral("arroz z")), QStringList{QStringLiteral("Z0/")});
    EXPECT_EQ(refs(QStringLiteral("D'ÁGUA")), QStringList{QStringLiteral("Q1/")});
}

TEST_F(PedidoVendaLogica, TotalsFollowEveryItemWriteAndTheGridIsChecked)
{
    TFrmCadPedidoVendaLogica l(dm);
    // There is no price table, so B2 comes at its product price.
    novo(l);
    ASSERT_TRUE(l.AdicionarItem(produto(QStringLiteral("B2"))));
    const int c = l.Cabecalho.CODIGO;
    // 3 x 3,3333 = 9,9999 -> 10,00; 12,5% of it = 1,25.
    ASSERT_TRUE(l.AlterarItem(1, dinheiro("3"), dinheiro("12.5")));
    EXPECT_EQ(itens(c), QStringList{QStringLiteral("1|B2|3|3,3333|12,5|1,25|8,75|0")});
    // The header totals are quantity 3, gross 10, discount 1,25 and net 8,75. The labels below
    // show the same values with two decimals.
    EXPECT_EQ(totais(c), QStringLiteral("3|10|1,25|8,75"));
    EXPECT_EQ(l.LabelValorBruto, QStringLiteral("Valor Bruto: R$ 10,00"));
    EXPECT_EQ(l.LabelTotalDesconto, QStringLiteral("Desconto Total: R$ 1,25"));
    EXPECT_EQ(l.LabelTotalLiquido, QStringLiteral("Valor Líquido: R$ 8,75"));

    // Half a unit at 3,3333 is 1,66665, which rounds to 1,67. The 0 discount clears the earlier
    // 1,25.
    ASSERT_TRUE(l.AlterarItem(1, dinheiro("0.5"), dinheiro("0")));
    EXPECT_EQ(itens(c), QStringList{QStringLiteral("1|B2|0,5|3,3333|0|0|1,67|0")});
    const struct
    {
        const char* qtde;
        const char* desconto;
        const char* texto;
    } recusas[] = {{"0", "0", "Quantidade deve ser maior que zero."},
                   {"-1", "0", "Quantidade deve ser maior que zero."},
                   {"1", "-5", "Desconto deve estar entre 0 e 100%."},
                   {"1", "120", "Desconto deve estar entre 0 e 100%."}};
    for (const auto& r : recusas) {
        EXPECT_FALSE(l.AlterarItem(1, dinheiro(r.qtde), dinheiro(r.desconto))) << r.qtde << " " << r.desconto;
        EXPECT_EQ(ultimaMensagem(), QString::fromUtf8(r.texto));
    }
    EXPECT_EQ(itens(c), QStringList{QStringLiteral("1|B2|0,5|3,3333|0|0|1,67|0")});

    // The last item deleted: the header reads zero too.
    ASSERT_TRUE(l.ExcluirItem(1));
    EXPECT_EQ(totais(c), QStringLiteral("0|0|0|0"));
    EXPECT_EQ(l.LabelValorBruto, QStringLiteral("Valor Bruto: R$ 0,00"));
    EXPECT_EQ(l.LabelTotalLiquido, QStringLiteral("Valor Líquido: R$ 0,00"));
}

TEST_F(PedidoVendaLogica, FinalisingAndLeaving)
{
    TFrmCadPedidoVendaLogica l(dm);
    novo(l);
    // The header is stored first, so Finalizar's refusal is about the missing item and not a
    // missing order.
    ASSERT_TRUE(l.GravarCabecalho());
    EXPECT_FALSE(l.Finalizar());
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("É necessário adicionar pelo menos um produto ao pedido"));
    ASSERT_TRUE(l.AdicionarItem(produto(QStringLiteral("A1"))));
    EXPECT_TRUE(l.Finalizar());
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Pedido gravado com sucesso!"));

    TFrmCadPedidoVendaLogica sai(dm);
    novo(sai);
    // No to the save question makes Sair return true without writing, so the count stays at the
    // first order alone.
    tela.answer(false);
    EXPECT_TRUE(sai.Sair());
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Deseja salvar o pedido antes de sair?"));
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM PEDIDOS")), 1);
    // Yes finalises: without items the window stays open (the header written is kept).
    tela.answer(true);
    EXPECT_FALSE(sai.Sair());
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("É necessário adicionar pelo menos um produto ao pedido"));
}

// User 8 with only the rights given here on the orders' window code.
TEST_F(PedidoVendaLogica, RightsToInsertAndToChangeAreChecked)
{
    // The order is created under the session user before user 8 signs in; the later editors reopen
    // it by its code.
    TFrmCadPedidoVendaLogica dono(dm);
    novo(dono);
    ASSERT_TRUE(dono.AdicionarItem(produto(QStringLiteral("A1"))));
    const int c = dono.Cabecalho.CODIGO;

    inserirUsuario(8, QStringLiteral("BIA"), QStringLiteral("OPERADOR"), 1);
    // Replaces user 8's rights on FrmPedidoVendas with the view right plus the given insert and
    // edit flags. It then restarts the session as user 8, so the editors built after it check
    // those flags.
    const auto entrar = [&](const char* incluir, const char* alterar) {
        executar(QStringLiteral("DELETE FROM PERMISSAO_USUARIO WHERE IDUSUARIO = 8"));
        executar(QStringLiteral("INSERT INTO PERMISSAO_USUARIO (IDUSUARIO, IDFORMULARIO, IDEMPRESA, PERMISSAO_VISUALIZAR,"
                                " PERMISSAO_INCLUIR, PERMISSAO_EDITAR) SELECT 8, IDFORMULARIO, 1, 'SIM', :I, :A"
                                " FROM FORMULARIO WHERE NOME_FORMULARIO = 'FrmPedidoVendas'"),
                 {{"I", QString::fromLatin1(incluir)}, {"A", QString::fromLatin1(alterar)}});
        usuario.EncerrarSessao();
        usuario.IniciarSessao(8, QStringLiteral("BIA"), QStringLiteral("bia"));
    };
    // The form row is added only if the database lacks it, because entrar takes its id from that
    // row.
    if (valorInteiro(QStringLiteral("SELECT COUNT(*) FROM FORMULARIO WHERE NOME_FORMULARIO = 'FrmPedidoVendas'")) == 0)
        executar(QStringLiteral("INSERT INTO FORMULARIO (NOME_FORMULARIO, TITULO_FORMULARIO, CATEGORIA)"
                                " VALUES ('FrmPedidoVendas', 'Pedido de Vendas', 'Vendas')"));

    // Insert is refused and edit allowed. A new order cannot get its first item, and PEDIDOS still
    // holds only c. Changing c's item to quantity 2 succeeds.
    entrar("NAO", "SIM");
    TFrmCadPedidoVendaLogica novoSem(dm);
    novo(novoSem);
    EXPECT_FALSE(novoSem.AdicionarItem(produto(QStringLiteral("A1"))));
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Usuário sem permissão para incluir pedidos."));
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM PEDIDOS")), 1);
    TFrmCadPedidoVendaLogica alteraCom(dm);
    ASSERT_TRUE(alteraCom.AbrirPedido(c, TModo::Alterar));
    EXPECT_TRUE(alteraCom.AlterarItem(1, dinheiro("2"), dinheiro("0"))) << ultimaMensagem().toStdString();

    // Edit is refused and insert allowed. Opening c still works, but adding and deleting are
    // refused, so c's item stays at 2 x 10 = 20. A new header is accepted.
    entrar("SIM", "NAO");
    TFrmCadPedidoVendaLogica alteraSem(dm);
    ASSERT_TRUE(alteraSem.AbrirPedido(c, TModo::Alterar));
    EXPECT_FALSE(alteraSem.AdicionarItem(produto(QStringLiteral("B2"))));
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Usuário sem permissão para alterar pedidos."));
    EXPECT_FALSE(alteraSem.ExcluirItem(1));
    EXPECT_EQ(itens(c), QStringList{QStringLiteral("1|A1|2|10|0|0|20|5102")});
    TFrmCadPedidoVendaLogica novoCom(dm);
    novo(novoCom);
    EXPECT_TRUE(novoCom.GravarCabecalho()) << ultimaMensagem().toStdString();
}

TEST_F(PedidoVendaLogica, AnOrderInvoicedBehindTheEditorRefusesTheNextItem)
{
    TFrmCadPedidoVendaLogica l(dm);
    novo(l);
    ASSERT_TRUE(l.AdicionarItem(produto(QStringLiteral("A1"))));
    // The status is changed in the database directly, behind the editor that still holds the order
    // open.
    executar(QStringLiteral("UPDATE PEDIDOS SET STATUS = 'FATURADO' WHERE CODIGO = :C"), {{"C", l.Cabecalho.CODIGO}});
    EXPECT_FALSE(l.AdicionarItem(produto(QStringLiteral("A1"))));
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Não é possível alterar Pedido Faturado!"));
    // The refusal also switches the editor to view mode.
    EXPECT_EQ(l.Modo(), TModo::Visualizar);
    EXPECT_EQ(itens(l.Cabecalho.CODIGO), QStringList{QStringLiteral("1|A1|1|10|0|0|10|5102")});
}

} // namespace
