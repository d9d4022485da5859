// The stock service on real embedded databases: each movement type, the refusals, the company's
// negative-stock setting, NULL columns, the caller's transaction, the integrity replay and the
// audit row.

#include <gtest/gtest.h>

#include "catalogue/estoque/TEstoqueController.h"
#include "core/TUtilitarios.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/money/Errors.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestCatalogo.h"

namespace {

// Company 1 is the session's company. Company 2 exists so that tests can give a product another
// company and check which company the rows record.
class EstoqueController : public TestCatalogo
{
protected:
    void SetUp() override
    {
        prepararEmpresa(1);
        inserirOutraEmpresa(2);
    }

    // The unit value is fixed at 2.5, so VALOR_TOTAL is quantity × 2.5, for example 3 × 2.5 = 7.5.
    // User 7 and the document texts are checked in the stored row.
    static TMovimentacaoEstoque movimento(int produto, TTipoMovimento tipo, TSubtipoMovimento subtipo,
                                          const char* quantidade)
    {
        TMovimentacaoEstoque m;
        m.ProdutoID = produto;
        m.Quantidade = dinheiro(quantidade);
        m.TipoMovimento = tipo;
        m.SubtipoMovimento = subtipo;
        m.ValorUnitario = dinheiro("2.5");
        m.Documento = QStringLiteral("DOC");
        m.NumeroDocumento = QStringLiteral("123");
        m.Observacao = QStringLiteral("teste");
        m.UsuarioID = 7;
        m.OrigemMovimento = TOrigemMovimento::omManual;
        return m;
    }

    int movimentos() { return valorInteiro(QStringLiteral("SELECT COUNT(*) FROM MOV_ESTOQUE")); }
    Currency saldo(int produto)
    {
        return valorDinheiro(QStringLiteral("SELECT ESTOQUESALDO FROM CAD_PRODUTOS WHERE CODIGO = :P"), {{"P", produto}});
    }
};

// textos holds the stored TIPO_MOVIMENTO, SUBTIPO_MOVIMENTO, ORIGEM_MOVIMENTO and CANCELADO values
// joined with "|".
struct CasoTipo
{
    const char* nome;
    TTipoMovimento tipo;
    TSubtipoMovimento subtipo;
    TOrigemMovimento origem;
    const char* saldoAtual;
    const char* textos;  // TIPO|SUBTIPO|ORIGEM|CANCELADO
};

class TiposDeMovimento : public EstoqueController, public ::testing::WithParamInterface<CasoTipo>
{
};

// From a balance of 10 with a quantity of 3: an entry gives 13, an exit or transfer gives 7, and
// an adjustment sets the balance to the quantity, 3. The origin is stored as given, independent of
// the subtype. A return is stored with CANCELADO "SIM".
TEST_P(TiposDeMovimento, FromBalanceTenWithQuantityThree)
{
    const CasoTipo& c = GetParam();
    const int produto = inserirProduto({{"EMPRESA", 2}, {"ESTOQUESALDO", moeda("10")}});
    // As the Recusas table names them, the two flags are "negative stock allowed" (off) and "stock
    // is controlled" (on).
    TEstoqueController estoque(dm.DBConexao, false, true);
    TMovimentacaoEstoque m = movimento(produto, c.tipo, c.subtipo, "3");
    m.OrigemMovimento = c.origem;
    estoque.MovimentarEstoque(m);

    Query q(dm.DBConexao, QStringLiteral("SELECT * FROM MOV_ESTOQUE"));
    q.open();
    ASSERT_FALSE(q.isEmpty());
    EXPECT_EQ(q.field(QStringLiteral("SALDO_ANTERIOR")).asCurrency(), dinheiro("10"));
    EXPECT_EQ(q.field(QStringLiteral("SALDO_ATUAL")).asCurrency(), dinheiro(c.saldoAtual));
    EXPECT_EQ(QStringList({q.field(QStringLiteral("TIPO_MOVIMENTO")).asString(),
                           q.field(QStringLiteral("SUBTIPO_MOVIMENTO")).asString(),
                           q.field(QStringLiteral("ORIGEM_MOVIMENTO")).asString(),
                           q.field(QStringLiteral("CANCELADO")).asString()})
                  .join(u'|'),
              QString::fromLatin1(c.textos));
    EXPECT_EQ(q.field(QStringLiteral("VALOR_TOTAL")).asCurrency(), dinheiro("7.5"));
    // The product's company, not the column's default 1.
    EXPECT_EQ(q.field(QStringLiteral("EMPRESA")).asInteger(), 2);
    EXPECT_EQ(q.field(QStringLiteral("QUANTIDADE")).asCurrency(), dinheiro("3"));
    EXPECT_EQ(q.field(QStringLiteral("DOCUMENTO")).asString(), QStringLiteral("DOC"));
    EXPECT_EQ(q.field(QStringLiteral("USUARIO_ID")).asInteger(), 7);
    q.close();
    EXPECT_EQ(saldo(produto), dinheiro(c.saldoAtual));
}

INSTANTIATE_TEST_SUITE_P(
    Tabela, TiposDeMovimento,
    ::testing::Values(
        CasoTipo{"Entrada", TTipoMovimento::tmEntrada, TSubtipoMovimento::stCompra, TOrigemMovimento::omCompra, "13",
                 "E|COMPRA|COMPRA|NAO"},
        CasoTipo{"Saida", TTipoMovimento::tmSaida, TSubtipoMovimento::stVenda, TOrigemMovimento::omVenda, "7",
                 "S|VENDA|VENDA|NAO"},
        CasoTipo{"Ajuste", TTipoMovimento::tmAjuste, TSubtipoMovimento::stInventario,
                 TOrigemMovimento::omInventario, "3", "A|INVENTARIO|INVENTARIO|NAO"},
        CasoTipo{"Transferencia", TTipoMovimento::tmTransferencia, TSubtipoMovimento::stTransferencia,
                 TOrigemMovimento::omManual, "7", "T|TRANSFERENCIA|MANUAL|NAO"},
        CasoTipo{"Devolucao", TTipoMovimento::tmEntrada, TSubtipoMovimento::stDevolucao, TOrigemMovimento::omVenda,
                 "13", "E|DEVOLUCAO|VENDA|SIM"},
        CasoTipo{"Perda", TTipoMovimento::tmSaida, TSubtipoMovimento::stPerda, TOrigemMovimento::omProducao, "7",
                 "S|PERDA|PRODUCAO|NAO"},
        CasoTipo{"Producao", TTipoMovimento::tmEntrada, TSubtipoMovimento::stProducao, TOrigemMovimento::omMigracao,
                 "13", "E|PRODUCAO|MIGRACAO|NAO"},
        CasoTipo{"AjusteManual", TTipoMovimento::tmAjuste, TSubtipoMovimento::stAjuste, TOrigemMovimento::omManual,
                 "3", "A|AJUSTE|MANUAL|NAO"}),
    [](const auto& caso) { return std::string(caso.param.nome); });

// AjustarEstoque records the target balance as the movement's quantity, here 0, with the old
// balance 10 as SALDO_ANTERIOR. The document is fixed as "AJUSTE-MANUAL" and the reason goes into
// OBSERVACAO. MovimentarEstoque refuses a zero quantity, but this call accepts 0.
TEST_F(EstoqueController, AnAdjustmentCountsTheProductDownToZero)
{
    const int produto = inserirProduto({{"ESTOQUESALDO", moeda("10")}});
    TEstoqueController estoque(dm.DBConexao, false, true);
    estoque.AjustarEstoque(produto, Currency(0), QStringLiteral("Contagem"), 7);
    EXPECT_EQ(saldo(produto), Currency(0));
    Query q(dm.DBConexao, QStringLiteral("SELECT * FROM MOV_ESTOQUE"));
    q.open();
    EXPECT_EQ(q.field(QStringLiteral("TIPO_MOVIMENTO")).asString(), QStringLiteral("A"));
    EXPECT_EQ(q.field(QStringLiteral("QUANTIDADE")).asCurrency(), Currency(0));
    EXPECT_EQ(q.field(QStringLiteral("SALDO_ANTERIOR")).asCurrency(), dinheiro("10"));
    EXPECT_EQ(q.field(QStringLiteral("DOCUMENTO")).asString(), QStringLiteral("AJUSTE-MANUAL"));
    EXPECT_EQ(q.field(QStringLiteral("OBSERVACAO")).asString(), QStringLiteral("Contagem"));
    EXPECT_EQ(q.field(QStringLiteral("SUBTIPO_MOVIMENTO")).asString(), QStringLiteral("AJUSTE"));
}

// permiteNegativo and controla go to the constructor. mensagem holds the expected PlatformError
// text, or nullptr when the database itself must refuse with a check violation.
struct CasoRecusa
{
    const char* nome;
    bool permiteNegativo;
    bool controla;
    bool produtoSemNegativo;  // the product's own PERMITE_ESTOQUE_NEGATIVO 'NAO'
    int produto;              // 0: the product made by the test
    TTipoMovimento tipo;
    const char* quantidade;
    const char* mensagem;  // nullptr: a database error (the product's own check)
};

class Recusas : public EstoqueController, public ::testing::WithParamInterface<CasoRecusa>
{
};

// Every refusal throws, writes no MOV_ESTOQUE row, leaves the balance at 2 and leaves no
// transaction open. DbError is caught first so that a database refusal is told apart from the
// service's own.
TEST_P(Recusas, RaiseAndWriteNothing)
{
    const CasoRecusa& c = GetParam();
    const int produto = inserirProduto(
        {{"ESTOQUESALDO", moeda("2")},
         {"PERMITE_ESTOQUE_NEGATIVO", c.produtoSemNegativo ? QStringLiteral("NAO") : QStringLiteral("SIM")}});
    TEstoqueController estoque(dm.DBConexao, c.permiteNegativo, c.controla);
    TMovimentacaoEstoque m = movimento(c.produto ? c.produto : produto, c.tipo, TSubtipoMovimento::stVenda, c.quantidade);
    try {
        estoque.MovimentarEstoque(m);
        ADD_FAILURE() << "deveria recusar";
    } catch (const DbError& e) {
        EXPECT_EQ(c.mensagem, nullptr) << e.mensagem().toStdString();
        EXPECT_TRUE(e.isCheckViolation()) << e.mensagem().toStdString();
    } catch (const PlatformError& e) {
        ASSERT_NE(c.mensagem, nullptr) << e.mensagem().toStdString();
        // The refusal names the product: "{ref}" stands for its reference.
        EXPECT_EQ(e.mensagem(), QString::fromUtf8(c.mensagem).replace(QStringLiteral("{ref}"),
                                                                        valor(QStringLiteral("SELECT REFERENCIA FROM "
                                                                                             "CAD_PRODUTOS WHERE CODIGO = :P"),
                                                                              {{"P", produto}})));
    }
    EXPECT_EQ(movimentos(), 0);
    EXPECT_EQ(saldo(produto), dinheiro("2"));
    EXPECT_FALSE(dm.DBConexao.inTransaction());
}

// Exits and transfers beyond the balance are refused. A zero or negative quantity is refused even
// when negative stock is allowed. A missing product is refused even with checks off. A product
// marked PERMITE_ESTOQUE_NEGATIVO 'NAO' is refused by the database despite the controller's
// permission. With checks off, a zero exit reaches the table and is refused there.
INSTANTIATE_TEST_SUITE_P(
    Tabela, Recusas,
    ::testing::Values(
        CasoRecusa{"EstoqueInsuficiente", false, true, false, 0, TTipoMovimento::tmSaida, "3",
                   "Estoque insuficiente do produto \"{ref}\" (Produto). Disponível: 2,0000, Solicitado: 3,0000"},
        CasoRecusa{"TransferenciaInsuficiente", false, true, false, 0, TTipoMovimento::tmTransferencia, "2.5",
                   "Estoque insuficiente do produto \"{ref}\" (Produto). Disponível: 2,0000, Solicitado: 2,5000"},
        CasoRecusa{"SaidaZero", false, true, false, 0, TTipoMovimento::tmSaida, "0", "Quantidade deve ser maior que zero"},
        CasoRecusa{"EntradaNegativa", true, true, false, 0, TTipoMovimento::tmEntrada, "-1",
                   "Quantidade deve ser maior que zero"},
        CasoRecusa{"AjusteNegativo", true, true, false, 0, TTipoMovimento::tmAjuste, "-1",
                   "Quantidade deve ser maior que zero"},
        CasoRecusa{"ProdutoInexistente", true, true, false, 999, TTipoMovimento::tmEntrada, "1",
                   "Produto 999 não encontrado"},
        CasoRecusa{"ProdutoInexistenteSemVerificacao", false, false, false, 999, TTipoMovimento::tmEntrada, "1",
                   "Produto 999 não encontrado"},
        CasoRecusa{"VerificacaoDoProduto", true, true, true, 0, TTipoMovimento::tmSaida, "3", nullptr},
        CasoRecusa{"SemVerificacaoATabelaRecusaZero", false, false, false, 0, TTipoMovimento::tmSaida, "0", nullptr}),
    [](const auto& caso) { return std::string(caso.param.nome); });

// With negative stock allowed, 2 − 3 is stored as −1 in both the movement row and the product.
TEST_F(EstoqueController, ExitBelowZeroWhenNegativeStockIsAllowed)
{
    const int produto = inserirProduto({{"ESTOQUESALDO", moeda("2")}});
    TEstoqueController estoque(dm.DBConexao, true, true);
    TMovimentacaoEstoque m = movimento(produto, TTipoMovimento::tmSaida, TSubtipoMovimento::stVenda, "3");
    estoque.MovimentarEstoque(m);
    EXPECT_EQ(valorDinheiro(QStringLiteral("SELECT SALDO_ANTERIOR FROM MOV_ESTOQUE")), dinheiro("2"));
    EXPECT_EQ(valorDinheiro(QStringLiteral("SELECT SALDO_ATUAL FROM MOV_ESTOQUE")), dinheiro("-1"));
    EXPECT_EQ(saldo(produto), dinheiro("-1"));
}

// The one-argument constructor reads CONF_ESTOQUENEGATIVO from the active company's row when it is
// built. That is why a new controller is made after each UPDATE.
TEST_F(EstoqueController, TheCompanyConstructorReadsTheNegativeStockSetting)
{
    const int produto = inserirProduto({{"ESTOQUESALDO", moeda("2")}});
    TMovimentacaoEstoque m = movimento(produto, TTipoMovimento::tmSaida, TSubtipoMovimento::stVenda, "3");

    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET CONF_ESTOQUENEGATIVO = 'NAO' WHERE EMPRESA = 1"));
    TEstoqueController nao(dm.DBConexao);
    EXPECT_FALSE(nao.PermiteEstoqueNegativo());
    EXPECT_TRUE(nao.ControlaEstoque());
    // Under 'NAO', an exit of 3 from 2 is refused with InvalidOperationError.
    EXPECT_THROW(nao.MovimentarEstoque(m), InvalidOperationError);

    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET CONF_ESTOQUENEGATIVO = 'SIM' WHERE EMPRESA = 1"));
    TEstoqueController sim(dm.DBConexao);
    EXPECT_TRUE(sim.PermiteEstoqueNegativo());
    sim.MovimentarEstoque(m);
    EXPECT_EQ(saldo(produto), dinheiro("-1"));

    // No row for the active company: not allowed, checks on.
    empresa.LimparSessao();
    TEstoqueController semLinha(dm.DBConexao);
    EXPECT_FALSE(semLinha.PermiteEstoqueNegativo());
    EXPECT_TRUE(semLinha.ControlaEstoque());
}

// A zero validity date, cost centre or reference ID is stored as NULL. Set values are stored as
// given, and the date reads back as dd/mm/yyyy text.
TEST_F(EstoqueController, ZeroValidityCostCentreAndReferenceAreStoredNull)
{
    const int produto = inserirProduto({{"ESTOQUESALDO", moeda("10")}});
    TEstoqueController estoque(dm.DBConexao, false, true);
    TMovimentacaoEstoque zeros = movimento(produto, TTipoMovimento::tmEntrada, TSubtipoMovimento::stCompra, "1");
    estoque.MovimentarEstoque(zeros);
    TMovimentacaoEstoque cheio = zeros;
    cheio.DataValidade = TDateTime::fromDate(QDate(2026, 3, 31));
    cheio.CentroCusto = 4;
    cheio.ReferenciaID = 55;
    cheio.Lote = QStringLiteral("L1");
    cheio.LocalEstoque = QStringLiteral("LOJA");
    estoque.MovimentarEstoque(cheio);

    Query q(dm.DBConexao, QStringLiteral("SELECT DATA_VALIDADE, CENTRO_CUSTO, REFERENCIA_ID, LOTE, LOCAL_ESTOQUE "
                                         "FROM MOV_ESTOQUE ORDER BY ID"));
    q.open();
    EXPECT_TRUE(q.field(QStringLiteral("DATA_VALIDADE")).isNull());
    EXPECT_TRUE(q.field(QStringLiteral("CENTRO_CUSTO")).isNull());
    EXPECT_TRUE(q.field(QStringLiteral("REFERENCIA_ID")).isNull());
    EXPECT_FALSE(q.field(QStringLiteral("LOTE")).isNull());  // an empty text is stored empty
    EXPECT_EQ(q.field(QStringLiteral("LOTE")).asString(), QString());
    q.next();
    EXPECT_EQ(q.field(QStringLiteral("DATA_VALIDADE")).asString(), QStringLiteral("31/03/2026"));
    EXPECT_EQ(q.field(QStringLiteral("CENTRO_CUSTO")).asInteger(), 4);
    EXPECT_EQ(q.field(QStringLiteral("REFERENCIA_ID")).asInteger(), 55);
    EXPECT_EQ(q.field(QStringLiteral("LOTE")).asString(), QStringLiteral("L1"));
    EXPECT_EQ(q.field(QStringLiteral("LOCAL_ESTOQUE")).asString(), QStringLiteral("LOJA"));
}

// Only active products whose balance is below their minimum are listed. 4.25 < 5 is listed, 9 is
// not, and the inactive product at 1 is left out. An unknown product's balance reads as 0.
TEST_F(EstoqueController, BalanceQuestions)
{
    const int produto = inserirProduto({{"ESTOQUESALDO", moeda("4.25")}, {"ESTOQUEMINIMO", moeda("5")}});
    inserirProduto({{"ESTOQUESALDO", moeda("9")}, {"ESTOQUEMINIMO", moeda("5")}});
    inserirProduto({{"ESTOQUESALDO", moeda("1")}, {"ESTOQUEMINIMO", moeda("5")}, {"ATIVO", QStringLiteral("NAO")}});
    TEstoqueController estoque(dm.DBConexao, false, true);
    EXPECT_EQ(estoque.ConsultarSaldo(produto), dinheiro("4.25"));
    EXPECT_EQ(estoque.ConsultarEstoqueDisponivel(produto), dinheiro("4.25"));
    EXPECT_EQ(estoque.ConsultarSaldo(999), Currency(0));

    const auto baixos = estoque.ObterProdutosBaixoEstoque();
    ASSERT_TRUE(baixos->isOpen());
    EXPECT_EQ(baixos->field(QStringLiteral("CODIGO")).asInteger(), produto);
    EXPECT_FALSE(baixos->next());

    TMovimentacaoEstoque m = movimento(produto, TTipoMovimento::tmEntrada, TSubtipoMovimento::stCompra, "1");
    estoque.MovimentarEstoque(m);
    estoque.MovimentarEstoque(m);
    const TDateTime hoje = TDateTime::fromDate(QDate::currentDate());
    // A window from yesterday to tomorrow catches both of today's entries. Each row carries the
    // product's reference, and a window eight to nine days back returns nothing.
    const auto lista = estoque.ObterMovimentacoes(produto, hoje.addDays(-1), hoje.addDays(1));
    ASSERT_TRUE(lista->isOpen());
    int linhas = 0;
    for (; !lista->eof(); lista->next()) {
        EXPECT_EQ(lista->field(QStringLiteral("REFERENCIA")).asString(), QStringLiteral("REF1"));
        ++linhas;
    }
    EXPECT_EQ(linhas, 2);
    EXPECT_TRUE(estoque.ObterMovimentacoes(produto, hoje.addDays(-9), hoje.addDays(-8))->isEmpty());
}

// Inside the caller's transaction the service neither commits nor rolls back. Cancelling the
// transaction removes the movement and restores 10. Two committed exits give 10 − 3 − 3 = 4, and
// the row ending at 4 started from 7.
TEST_F(EstoqueController, InsideTheCallersTransactionTheMovementFollowsIt)
{
    const int produto = inserirProduto({{"ESTOQUESALDO", moeda("10")}});
    TEstoqueController estoque(dm.DBConexao, false, true);
    TMovimentacaoEstoque m = movimento(produto, TTipoMovimento::tmSaida, TSubtipoMovimento::stVenda, "3");

    dm.IniciarTransacao();
    estoque.MovimentarEstoque(m);
    EXPECT_TRUE(dm.EmTransacao());
    EXPECT_EQ(saldo(produto), dinheiro("7"));  // seen inside the caller's transaction
    dm.CancelarTransacao();
    EXPECT_EQ(movimentos(), 0);
    EXPECT_EQ(saldo(produto), dinheiro("10"));

    dm.IniciarTransacao();
    estoque.MovimentarEstoque(m);
    estoque.MovimentarEstoque(m);  // the second reads the first's balance
    dm.ConfirmarTransacao();
    EXPECT_EQ(movimentos(), 2);
    EXPECT_EQ(saldo(produto), dinheiro("4"));
    EXPECT_EQ(valorDinheiro(QStringLiteral("SELECT MAX(SALDO_ANTERIOR) FROM MOV_ESTOQUE WHERE SALDO_ATUAL = 4")),
              dinheiro("7"));

    // A refusal inside the caller's transaction leaves it open, with its earlier work.
    dm.IniciarTransacao();
    estoque.MovimentarEstoque(m);
    TMovimentacaoEstoque demais = movimento(produto, TTipoMovimento::tmSaida, TSubtipoMovimento::stVenda, "5");
    EXPECT_THROW(estoque.MovimentarEstoque(demais), InvalidOperationError);
    EXPECT_TRUE(dm.EmTransacao());
    dm.ConfirmarTransacao();
    // The earlier exit of the third transaction is kept, 4 − 3 = 1. The refused exit of 5 exceeded
    // that 1.
    EXPECT_EQ(saldo(produto), dinheiro("1"));
}

// Product a's replay: adjust to 10, +5 = 15, −2.5 = 12.5, transfer −1 = 11.5, adjust to 20, −4 =
// 16. The return of 1 makes 17 and the cancelled sale's 2 makes 19. Product b goes 0 + 8 = 8, then
// +3 = 11.
TEST_F(EstoqueController, IntegrityReplaysEveryKindOfMovement)
{
    const int a = inserirProduto();
    const int b = inserirProduto({{"EMPRESA", 2}});
    TEstoqueController estoque(dm.DBConexao, true, true);
    estoque.AjustarEstoque(a, dinheiro("10"), QStringLiteral("inicial"), 7);
    auto mover = [&](int produto, TTipoMovimento tipo, TSubtipoMovimento sub, const char* qtde) {
        TMovimentacaoEstoque m = movimento(produto, tipo, sub, qtde);
        estoque.MovimentarEstoque(m);
    };
    mover(a, TTipoMovimento::tmEntrada, TSubtipoMovimento::stCompra, "5");
    mover(a, TTipoMovimento::tmSaida, TSubtipoMovimento::stVenda, "2.5");
    mover(a, TTipoMovimento::tmTransferencia, TSubtipoMovimento::stTransferencia, "1");
    mover(a, TTipoMovimento::tmAjuste, TSubtipoMovimento::stInventario, "20");
    mover(a, TTipoMovimento::tmSaida, TSubtipoMovimento::stVenda, "4");
    mover(b, TTipoMovimento::tmEntrada, TSubtipoMovimento::stCompra, "8");
    EXPECT_TRUE(estoque.ValidarIntegridadeEstoque());

    // An item's return and a whole sale's return are stored as cancelled, and still count.
    ASSERT_TRUE(TUtilitarios::EstornarEstoque(a, dinheiro("1"), dinheiro("3"), QStringLiteral("12"), 1, 7));
    const int venda = inserirVenda();
    inserirItem(venda, 1, a, {{"QUANTIDADE", moeda("2")}});
    inserirItem(venda, 2, b, {{"QUANTIDADE", moeda("3")}});
    ASSERT_TRUE(TUtilitarios::CancelarEstoqueVenda(venda, QStringLiteral("PDV"), QStringLiteral("Venda cancelada")));
    EXPECT_EQ(saldo(a), dinheiro("19"));
    EXPECT_EQ(saldo(b), dinheiro("11"));
    EXPECT_TRUE(estoque.ValidarIntegridadeEstoque());

    // A stored 18.98 is 0.02 away from the replayed 19, which fails. 18.995 is 0.005 away and
    // passes, so the check tolerates differences up to 0.01.
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ESTOQUESALDO = 18.98 WHERE CODIGO = :P"), {{"P", a}});
    EXPECT_FALSE(estoque.ValidarIntegridadeEstoque());
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ESTOQUESALDO = 18.995 WHERE CODIGO = :P"), {{"P", a}});
    EXPECT_TRUE(estoque.ValidarIntegridadeEstoque());  // within 0.01
}

// The audit row takes the product's company (2), not the session's. OPERACAO and APLICACAO are
// fixed texts, and the given old and new balances and details are stored as passed. An unknown
// product raises a PlatformError naming its code.
TEST_F(EstoqueController, AuditRowCarriesTheProductsCompany)
{
    const int produto = inserirProduto({{"EMPRESA", 2}});
    TEstoqueController estoque(dm.DBConexao, false, true);
    estoque.RegistrarAuditoria(produto, dinheiro("10"), dinheiro("7"), QStringLiteral("Correção"));
    Query q(dm.DBConexao, QStringLiteral("SELECT * FROM ESTOQUE_AUDITORIA"));
    q.open();
    ASSERT_FALSE(q.isEmpty());
    EXPECT_EQ(q.field(QStringLiteral("EMPRESA")).asInteger(), 2);
    EXPECT_EQ(q.field(QStringLiteral("PRODUTO_CODIGO")).asInteger(), produto);
    EXPECT_EQ(q.field(QStringLiteral("OPERACAO")).asString(), QStringLiteral("MANUAL"));
    EXPECT_EQ(q.field(QStringLiteral("APLICACAO")).asString(), QStringLiteral("ESTOQUE_CONTROLLER"));
    EXPECT_EQ(q.field(QStringLiteral("SALDO_ANTERIOR")).asCurrency(), dinheiro("10"));
    EXPECT_EQ(q.field(QStringLiteral("SALDO_NOVO")).asCurrency(), dinheiro("7"));
    EXPECT_EQ(q.field(QStringLiteral("DETALHES_ALTERACAO")).asString(), QStringLiteral("Correção"));
    q.close();
    try {
        estoque.RegistrarAuditoria(999, Currency(), Currency(), QString());
        ADD_FAILURE();
    } catch (const PlatformError& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Produto 999 não encontrado"));
    }
}

} // namespace
