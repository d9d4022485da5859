// The stock count's rules on a real database with movements written by the stock service: the
// entries and their search, finalising (basic and complete, in one transaction), reversing, the
// refusals, deleting and finding a closed count.

#include <deque>

#include <gtest/gtest.h>

#include "catalogue/balanco/TBalancoEstoqueLogica.h"
#include "catalogue/estoque/TEstoqueController.h"
#include "platform/db/Connection.h"
#include "platform/db/EditBuffer.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestCatalogo.h"

namespace {

// The window's dialogs, scripted.
class JanelaRoteiro : public IBalancoJanela
{
public:
    bool EditarNovoBalanco(TNovoBalanco& ADados) override
    {
        novo = ADados;
        if (!tipoNovo.isEmpty())
            ADados.Tipo = tipoNovo;
        return aceitarNovo;
    }
    std::optional<Currency> PedirQuantidade() override
    {
        if (quantidades.empty())
            return std::nullopt;
        const auto q = quantidades.front();
        quantidades.pop_front();
        return q;
    }
    std::optional<int> EscolherBalancoFechado(Connection& AConexao, int AEmpresa) override
    {
        // What the search dialog lists: the company's closed counts.
        Query q(AConexao, QStringLiteral("SELECT CODIGO FROM BALANCO_ESTOQUE WHERE STATUS = 'FECHADO' AND FK_EMPRESA = :E"
                                         " ORDER BY CODIGO"));
        q.param(QStringLiteral("E")).setInteger(AEmpresa);
        q.open();
        listados.clear();
        for (; !q.eof(); q.next())
            listados << q.field(QStringLiteral("CODIGO")).asInteger();
        if (listados.isEmpty())
            return std::nullopt;
        return listados.first();
    }
    void Ocupado(bool AOcupado) override { ocupadoVezes << AOcupado; }
    void EstadoCarregado() override { ++carregamentos; }

    TNovoBalanco novo;
    QString tipoNovo;
    bool aceitarNovo = true;
    std::deque<std::optional<Currency>> quantidades;
    QList<int> listados;
    QList<bool> ocupadoVezes;
    int carregamentos = 0;
};

class Balanco : public TestCatalogo
{
protected:
    void SetUp() override
    {
        prepararEmpresa(1);
        inserirOutraEmpresa(2);
        inserirUsuario(7, QStringLiteral("ANA"), QStringLiteral("ADMIN"), 1);
        logica = std::make_unique<TBalancoEstoqueLogica>(dm.DBConexao, janela, 1, 7, QStringLiteral("ANA"));
    }

    int produto(const char* ref, const char* descricao, const char* saldo, Valores extra = {})
    {
        const int p = inserirProduto({{"REFERENCIA", QString::fromUtf8(ref)},
                                      {"DESCRICAO", QString::fromUtf8(descricao)},
                                      {"ESTOQUESALDO", moeda(saldo)},
                                      {"PRC_CUSTO", moeda("4")}});
        for (const auto& [coluna, valor] : extra)
            executar(QStringLiteral("UPDATE CAD_PRODUTOS SET %1 = :V WHERE CODIGO = :P").arg(QString::fromUtf8(coluna)),
                     {{"V", valor}, {"P", p}});
        return p;
    }
    // Opens a count of that type, answering the confirmation.
    void abrir(const char* tipo = "BASICO")
    {
        janela.tipoNovo = QString::fromUtf8(tipo);
        logica->CarregarEstado();
        tela.answer(true);
        logica->NovoBalanco();
        ASSERT_TRUE(logica->BalancoAberto());
    }
    // Searches the text and enters its first product with that quantity.
    bool contar(const QString& texto, const char* quantidade)
    {
        logica->Pesquisar(texto);
        janela.quantidades.push_back(dinheiro(quantidade));
        return logica->AdicionarEntrada();
    }
    void finalizar()
    {
        tela.answer(true);
        logica->Finalizar();
    }
    Currency saldo(int p)
    {
        return valorDinheiro(QStringLiteral("SELECT ESTOQUESALDO FROM CAD_PRODUTOS WHERE CODIGO = :P"), {{"P", p}});
    }
    Currency contado(int p)
    {
        return valorDinheiro(QStringLiteral("SELECT SUM(QTD_NOVO) FROM BALANCO_ESTOQUE_ITENS WHERE FK_PRODUTO = :P"),
                             {{"P", p}});
    }
    int movimentos() { return valorInteiro(QStringLiteral("SELECT COUNT(*) FROM MOV_ESTOQUE")); }
    // The messages shown (not the confirmations), without the user's prefix of the message service.
    QStringList textos()
    {
        QStringList r;
        for (const auto& c : tela.messages()) {
            if (c.messageTitle == u"Confirmação")
                continue;
            QString texto = c.text;
            if (texto.startsWith(QStringLiteral("ANA, ")))
                texto = texto.mid(5).trimmed();
            r << c.messageTitle + QStringLiteral(" | ") + texto;
        }
        return r;
    }

    JanelaRoteiro janela;
    std::unique_ptr<TBalancoEstoqueLogica> logica;
};

TEST(BalancoQuantidade, EmptyIsOneZeroStaysZeroFractionsAreKept)
{
    const struct
    {
        const char* texto;
        const char* esperado;  // nullptr: refused
    } casos[] = {{"", "1"}, {"0", "0"}, {"0,000", "0"}, {"-2", nullptr}, {"0,4", "0.4"}, {"0,4006", "0.401"},
                 {"3", "3"}, {"12,5", "12.5"}, {"abc", nullptr}};
    for (const auto& c : casos) {
        const auto q = TBalancoEstoqueLogica::LerQuantidade(QString::fromUtf8(c.texto));
        if (!c.esperado) {
            EXPECT_FALSE(q.has_value()) << c.texto;
            continue;
        }
        ASSERT_TRUE(q.has_value()) << c.texto;
        EXPECT_EQ(*q, *Currency::fromXml(QString::fromUtf8(c.esperado))) << c.texto;
    }
    EXPECT_EQ(TBalancoEstoqueLogica::TermoPesquisa(QStringLiteral(" 12*789 ")), QStringLiteral("789"));
    EXPECT_EQ(TBalancoEstoqueLogica::TermoPesquisa(QStringLiteral("CAF")), QStringLiteral("CAF"));
}

TEST_F(Balanco, WithNoCountEverMadeConsultaIsEmpty)
{
    logica->CarregarEstado();
    EXPECT_FALSE(logica->BalancoAberto());
    EXPECT_EQ(logica->IDBalanco(), 0);
    EXPECT_EQ(logica->StatusBalanco(), QStringLiteral("FECHADO"));
    EXPECT_TRUE(logica->QryBalanco->isEmpty());
    EXPECT_TRUE(logica->QryItens->isEmpty());
    EXPECT_EQ(janela.carregamentos, 1);
}

TEST_F(Balanco, EntriesAddUpAndTheSearchFollowsTheTerm)
{
    const int cafe = produto("789100", "CAFE TORRADO", "10");
    const int cha = produto("555", "CHA D'AGUA", "2");
    const int outro = produto("CAF9", "BISCOITO", "1");
    executar(QStringLiteral("INSERT INTO CAD_PRODUTOS_CODBARRAS (ID_PRODUTO, COD_BARRAS) VALUES (:P, '7891')"), {{"P", outro}});
    executar(QStringLiteral("INSERT INTO CAD_PRODUTOS_CODBARRAS (ID_PRODUTO, COD_BARRAS) VALUES (:P, '7892')"), {{"P", outro}});
    produto("789200", "INATIVO", "1", {{"ATIVO", QStringLiteral("NAO")}});
    produto("789300", "DE OUTRA", "1", {{"EMPRESA", 2}});
    abrir();
    EXPECT_EQ(janela.novo.Empresa, 1);
    EXPECT_EQ(janela.novo.Data, QDate(2025, 7, 31));

    auto achados = [&](const QString& texto) {
        logica->Pesquisar(texto);
        QStringList r;
        for (int i = 0; i < logica->QryProduto->rowCount(); ++i) {
            logica->QryProduto->setCurrentRow(i);
            r << logica->QryProduto->field(QStringLiteral("DESCRICAO")).asString();
        }
        return r.join(u',');
    };
    // Digits: references and barcodes beginning with the term; else descriptions and references.
    EXPECT_EQ(achados(QStringLiteral("12*789")), QStringLiteral("BISCOITO,BISCOITO,CAFE TORRADO"));
    EXPECT_EQ(achados(QStringLiteral("CAF")), QStringLiteral("BISCOITO,BISCOITO,CAFE TORRADO"));
    EXPECT_EQ(achados(QStringLiteral("CHA D'")), QStringLiteral("CHA D'AGUA"));

    EXPECT_TRUE(contar(QStringLiteral("CAFE"), "3"));
    EXPECT_TRUE(contar(QStringLiteral("789100"), "2"));
    EXPECT_EQ(contado(cafe), dinheiro("5"));
    // Listed twice through its two barcodes, still one item.
    EXPECT_TRUE(contar(QStringLiteral("789"), "1"));
    logica->Pesquisar(QStringLiteral("789"));
    logica->QryProduto->setCurrentRow(1);
    janela.quantidades.push_back(dinheiro("0.4"));
    EXPECT_TRUE(logica->AdicionarEntrada());
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM BALANCO_ESTOQUE_ITENS WHERE FK_PRODUTO = :P"), {{"P", outro}}), 1);
    EXPECT_EQ(contado(outro), dinheiro("1.4"));
    EXPECT_TRUE(contar(QStringLiteral("CHA D'"), "1"));
    EXPECT_EQ(contado(cha), dinheiro("1"));
    EXPECT_EQ(logica->QryItens->rowCount(), 3);
    // The item takes the product's balance and prices at its first entry.
    EXPECT_EQ(valorDinheiro(QStringLiteral("SELECT QTD_ATUAL FROM BALANCO_ESTOQUE_ITENS WHERE FK_PRODUTO = :P"), {{"P", cafe}}),
              dinheiro("10"));

    // Nothing found; the quantity dialog cancelled.
    tela.clear();
    logica->Pesquisar(QStringLiteral("XYZ"));
    EXPECT_FALSE(logica->AdicionarEntrada());
    EXPECT_EQ(textos(), QStringList{QStringLiteral("ATENÇÃO | Nenhum produto selecionado!")});
    logica->Pesquisar(QStringLiteral("CAFE"));
    EXPECT_FALSE(logica->AdicionarEntrada());
    EXPECT_EQ(contado(cafe), dinheiro("5"));
}

TEST_F(Balanco, TwoAttachmentsAddingToOneItemEndWithTheSum)
{
    const int p = produto("100", "ARROZ", "0");
    abrir();
    ASSERT_TRUE(contar(QStringLiteral("100"), "2"));
    Connection outra;
    outra.open(banco.banco().params());
    TBalancoEstoqueLogica segunda(outra, janela, 1, 8, QStringLiteral("BIA"));
    segunda.CarregarEstado();
    segunda.Pesquisar(QStringLiteral("100"));
    janela.quantidades.push_back(dinheiro("3"));
    ASSERT_TRUE(segunda.AdicionarEntrada());
    ASSERT_TRUE(contar(QStringLiteral("100"), "4"));
    EXPECT_EQ(contado(p), dinheiro("9"));
}

TEST_F(Balanco, BasicFinalisationAdjustsOnlyTheDifferingItems)
{
    const int a = produto("1", "A", "10");
    const int b = produto("2", "B", "5");
    const int intocado = produto("3", "C", "8");
    abrir("BASICO");
    const int id = logica->IDBalanco();
    ASSERT_TRUE(contar(QStringLiteral("1"), "7"));
    ASSERT_TRUE(contar(QStringLiteral("2"), "5"));
    relogio.set(QDateTime(QDate(2025, 8, 2), QTime(18, 5, 6)));
    tela.clear();
    finalizar();
    EXPECT_EQ(saldo(a), dinheiro("7"));
    EXPECT_EQ(saldo(b), dinheiro("5"));
    EXPECT_EQ(saldo(intocado), dinheiro("8"));
    ASSERT_EQ(movimentos(), 1);
    Query m(dm.DBConexao, QStringLiteral("SELECT * FROM MOV_ESTOQUE"));
    m.open();
    // The difference goes out: 3 of the 10 there were when A was counted.
    EXPECT_EQ(m.field(QStringLiteral("TIPO_MOVIMENTO")).asString(), QStringLiteral("S"));
    EXPECT_EQ(m.field(QStringLiteral("QUANTIDADE")).asCurrency(), dinheiro("3"));
    EXPECT_EQ(m.field(QStringLiteral("SUBTIPO_MOVIMENTO")).asString(), QStringLiteral("INVENTARIO"));
    EXPECT_EQ(m.field(QStringLiteral("ORIGEM_MOVIMENTO")).asString(), QStringLiteral("INVENTARIO"));
    EXPECT_EQ(m.field(QStringLiteral("DOCUMENTO")).asString(), QStringLiteral("BALANCO-FECHA-%1").arg(id));
    EXPECT_EQ(m.field(QStringLiteral("OBSERVACAO")).asString(),
              QStringLiteral("Fechamento de Balanço Básico - Produto: A (1) - Qtd Anterior: 10,0000 - Qtd Nova: 7,0000 - "
                             "Diferença: -3,0000 - Usuario: ANA - Data: 02/08/2025 18:05:06"));
    m.close();
    EXPECT_EQ(valor(QStringLiteral("SELECT STATUS || ' ' || DATA_FECHA || ' ' || HORA_FECHA FROM BALANCO_ESTOQUE")),
              QStringLiteral("FECHADO 2025-08-02 18:05:06.0000"));
    EXPECT_FALSE(logica->BalancoAberto());
    EXPECT_EQ(logica->IDBalanco(), id);
    EXPECT_EQ(janela.ocupadoVezes, (QList<bool>{true, false}));
    EXPECT_TRUE(textos().isEmpty());
    EXPECT_EQ(tela.waitBoxTitle(), QStringLiteral("Processo em andamento..."));
    EXPECT_FALSE(tela.waitBoxVisible());

    // Reversing: 10 → 7 takes back an entry of 3; the header opens again without its closing.
    tela.answer(true);
    logica->Estornar();
    EXPECT_EQ(saldo(a), dinheiro("10"));
    Query e(dm.DBConexao, QStringLiteral("SELECT * FROM MOV_ESTOQUE ORDER BY ID DESC"));
    e.open();
    EXPECT_EQ(e.field(QStringLiteral("TIPO_MOVIMENTO")).asString(), QStringLiteral("E"));
    EXPECT_EQ(e.field(QStringLiteral("QUANTIDADE")).asCurrency(), dinheiro("3"));
    EXPECT_EQ(e.field(QStringLiteral("DOCUMENTO")).asString(), QStringLiteral("BALANCO-ESTORNO-%1").arg(id));
    e.close();
    EXPECT_EQ(valor(QStringLiteral("SELECT STATUS || COALESCE(DATA_FECHA, '-') || COALESCE(HORA_FECHA, '-') FROM BALANCO_ESTOQUE")),
              QStringLiteral("ABERTO--"));
    EXPECT_TRUE(logica->BalancoAberto());
}

TEST_F(Balanco, CompleteFinalisationZeroesTheCompanysUncountedActiveProducts)
{
    const int contadoP = produto("1", "CONTADO", "4");
    const int esquecido = produto("2", "ESQUECIDO", "6");
    const int inativo = produto("3", "INATIVO", "9", {{"ATIVO", QStringLiteral("NAO")}});
    const int outra = produto("4", "OUTRA", "11", {{"EMPRESA", 2}});
    abrir("COMPLETO");
    ASSERT_TRUE(contar(QStringLiteral("1"), "5"));
    // The last search matched nothing: the complete count still covers the company.
    logica->Pesquisar(QStringLiteral("XYZ"));
    finalizar();
    EXPECT_EQ(saldo(contadoP), dinheiro("5"));
    EXPECT_EQ(saldo(esquecido), dinheiro("0"));
    EXPECT_EQ(saldo(inativo), dinheiro("9"));
    EXPECT_EQ(saldo(outra), dinheiro("11"));
    EXPECT_FALSE(logica->BalancoAberto());
    EXPECT_EQ(valor(QStringLiteral("SELECT STATUS FROM BALANCO_ESTOQUE")), QStringLiteral("FECHADO"));
    EXPECT_EQ(valorDinheiro(QStringLiteral("SELECT QTD_ATUAL FROM BALANCO_ESTOQUE_ITENS WHERE FK_PRODUTO = :P"),
                            {{"P", esquecido}}),
              dinheiro("6"));
}

TEST_F(Balanco, ALockedProductMakesThePostingLeaveNothing)
{
    const int a = produto("1", "A", "10");
    const int b = produto("2", "B", "5");
    abrir("COMPLETO");
    ASSERT_TRUE(contar(QStringLiteral("1"), "7"));
    ASSERT_TRUE(contar(QStringLiteral("2"), "1"));
    tela.clear();
    // B's row held by another terminal past the lock time-out; A moves first (by description).
    Connection outra;
    outra.open(banco.banco().params());
    Transaction t(outra);
    t.start();
    Query trava(outra, QStringLiteral("UPDATE CAD_PRODUTOS SET DESCRICAO = DESCRICAO WHERE CODIGO = :P"));
    trava.setTransaction(&t);
    trava.param(QStringLiteral("P")).setInteger(b);
    trava.execute();
    finalizar();
    t.rollback();
    EXPECT_EQ(movimentos(), 0);
    EXPECT_EQ(saldo(a), dinheiro("10"));
    EXPECT_EQ(valor(QStringLiteral("SELECT STATUS FROM BALANCO_ESTOQUE")), QStringLiteral("ABERTO"));
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM BALANCO_ESTOQUE_ITENS")), 2);
    // The error told once: no generic box after it.
    const QStringList t2 = textos();
    ASSERT_EQ(t2.size(), 1) << t2.join(u'\n').toStdString();
    EXPECT_TRUE(t2[0].startsWith(QStringLiteral("ERRO | Erro ao atualizar estoque do balanço: "))) << t2[0].toStdString();
    EXPECT_TRUE(logica->BalancoAberto());
    EXPECT_FALSE(dm.DBConexao.inTransaction());

    // Closed, then a failed reversal leaves nothing either.
    finalizar();
    ASSERT_FALSE(logica->BalancoAberto());
    const int antes = movimentos();
    Transaction t3(outra);
    t3.start();
    trava.setTransaction(&t3);
    trava.execute();
    tela.clear();
    tela.answer(true);
    logica->Estornar();
    t3.rollback();
    EXPECT_EQ(movimentos(), antes);
    EXPECT_EQ(saldo(a), dinheiro("7"));
    EXPECT_EQ(valor(QStringLiteral("SELECT STATUS FROM BALANCO_ESTOQUE")), QStringLiteral("FECHADO"));
    EXPECT_TRUE(textos().last().startsWith(QStringLiteral("ERRO | Erro ao atualizar estoque do balanço: ")))
        << textos().join(u'\n').toStdString();
    EXPECT_FALSE(textos().contains(QStringLiteral("ERRO | Erro ao estornar estoque. Operação cancelada.")));
}

TEST_F(Balanco, RefusalsDeletionAndTheSearchOfClosedCounts)
{
    produto("1", "A", "10");
    logica->CarregarEstado();
    // Nothing open: F5 and Delete refused or ignored.
    logica->Finalizar();
    logica->Excluir();
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Atenção Usuário: ANA | Não existe balanço em aberto para finalizar!")});
    tela.clear();
    abrir();
    // F2 and F8 with an open count, F6 on an open count.
    logica->NovoBalanco();
    logica->ProcurarFechado();
    logica->Estornar();
    EXPECT_EQ(textos(), (QStringList{QStringLiteral("ATENÇÃO - ANA | Já tem um balanço em andamento ANA"),
                                     QStringLiteral("ATENÇÃO - ANA | Já tem um balanço em andamento ANA"),
                                     QStringLiteral("Atenção Usuário: ANA | Só e possilvel Estornar Balanço FECHADO!")}));
    // Deleting the open count removes its items.
    ASSERT_TRUE(contar(QStringLiteral("1"), "2"));
    tela.answer(true);
    logica->Excluir();
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM BALANCO_ESTOQUE")), 0);
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM BALANCO_ESTOQUE_ITENS")), 0);

    // Two closed counts of company 1 and one of company 2: the last of 1 is shown, F8 lists 1's.
    abrir();
    ASSERT_TRUE(contar(QStringLiteral("1"), "2"));
    finalizar();
    const int primeiro = logica->IDBalanco();
    abrir();
    ASSERT_TRUE(contar(QStringLiteral("1"), "3"));
    finalizar();
    const int segundo = logica->IDBalanco();
    executar(QStringLiteral("INSERT INTO BALANCO_ESTOQUE (FK_EMPRESA, STATUS) VALUES (2, 'FECHADO')"));
    logica->CarregarEstado();
    EXPECT_EQ(logica->IDBalanco(), segundo);
    tela.clear();
    logica->Excluir();
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Atenção Usuário: ANA | Não pode excluir balanço já finalizado")});
    logica->ProcurarFechado();
    EXPECT_EQ(janela.listados, (QList<int>{primeiro, segundo}));
    EXPECT_EQ(logica->IDBalanco(), primeiro);
    EXPECT_EQ(logica->QryItens->rowCount(), 1);
    EXPECT_EQ(logica->QryBalanco->field(QStringLiteral("USUARIO")).asString(), QStringLiteral("ANA"));
}

// A database an older version left with two open counts of one company (its one-open-count
// index could not be made): the window names them with the keys that close them until one is
// left; and a reversal that would open a count beside another terminal's open one is refused by
// name, with or without the index, nothing moved.
class CompraComoChegouBalanco : public Balanco
{
};

TEST_F(CompraComoChegouBalanco, AbertosNomeadosEEstornoRecusado)
{
    const int p = produto("1", "A", "10");
    executar(QStringLiteral("DROP INDEX UNQ_BALANCO_ABERTO_EMPRESA"));
    executar(QStringLiteral("INSERT INTO BALANCO_ESTOQUE (CODIGO, FK_EMPRESA, DATA, STATUS, TIPO) VALUES "
                            "(11, 1, '2026-02-01', 'ABERTO', 'BASICO')"));
    executar(QStringLiteral("INSERT INTO BALANCO_ESTOQUE (CODIGO, FK_EMPRESA, DATA, STATUS, TIPO) VALUES "
                            "(12, 1, '2026-02-03', 'ABERTO', 'BASICO')"));
    const QString nomeados = QStringLiteral("Atenção Usuário: ANA | ")
                             + TBalancoEstoqueLogica::MsgBalancosAbertos({{11, QDate(2026, 2, 1)}, {12, QDate(2026, 2, 3)}});
    EXPECT_TRUE(nomeados.contains(QStringLiteral("nº 11 de 01/02/2026, nº 12 de 03/02/2026"))) << nomeados.toStdString();
    logica->CarregarEstado();
    EXPECT_EQ(logica->IDBalanco(), 11);
    EXPECT_EQ(textos(), QStringList{nomeados});

    // "Del | Excluir" closes the one shown; the other is loaded, nothing more to name.
    tela.clear();
    tela.answer(true);
    logica->Excluir();
    EXPECT_EQ(logica->IDBalanco(), 12);
    EXPECT_TRUE(textos().isEmpty()) << textos().join(u'\n').toStdString();
    ASSERT_TRUE(contar(QStringLiteral("1"), "4"));
    finalizar();
    ASSERT_FALSE(logica->BalancoAberto());
    ASSERT_EQ(saldo(p), dinheiro("4"));

    // Another terminal reversed this very count meanwhile: "Estornar" says so, never that
    // another count is open.
    executar(QStringLiteral("UPDATE BALANCO_ESTOQUE SET STATUS = 'ABERTO' WHERE CODIGO = 12"));
    tela.clear();
    tela.answer(true);
    logica->Estornar();
    EXPECT_TRUE(textos().contains(QStringLiteral("ERRO | Erro ao atualizar estoque do balanço: o balanço 12 já foi "
                                                 "estornado em outro terminal.")))
        << textos().join(u'\n').toStdString();
    EXPECT_EQ(saldo(p), dinheiro("4"));
    executar(QStringLiteral("UPDATE BALANCO_ESTOQUE SET STATUS = 'FECHADO' WHERE CODIGO = 12"));
    logica->CarregarEstado();
    ASSERT_FALSE(logica->BalancoAberto());

    // Another terminal opens a count (F2) while this one shows the closed count: "Estornar" is
    // refused by name.
    executar(QStringLiteral("INSERT INTO BALANCO_ESTOQUE (CODIGO, FK_EMPRESA, DATA, STATUS, TIPO) VALUES "
                            "(13, 1, '2026-02-05', 'ABERTO', 'BASICO')"));
    tela.clear();
    tela.answer(true);
    logica->Estornar();
    EXPECT_TRUE(textos().contains(QStringLiteral("ERRO | Erro ao atualizar estoque do balanço: ")
                                  + TBalancoEstoqueLogica::MsgEstornoComOutroAberto(13)))
        << textos().join(u'\n').toStdString();
    EXPECT_EQ(valor(QStringLiteral("SELECT STATUS FROM BALANCO_ESTOQUE WHERE CODIGO = 12")), QStringLiteral("FECHADO"));
    EXPECT_EQ(saldo(p), dinheiro("4"));
}

// A count moves the stock by what it saw: per product, the counted quantity less the stock when
// it was first counted. What the counter sold and the purchases entered between counting and
// finalising stay in the stock, and "Estorno" takes back exactly what finalising moved.
class EstoqueComoLancadoBalanco : public Balanco
{
protected:
    void movimentar(int p, TTipoMovimento tipo, const char* quantidade)
    {
        TMovimentacaoEstoque m;
        m.ProdutoID = p;
        m.TipoMovimento = tipo;
        m.SubtipoMovimento = tipo == TTipoMovimento::tmSaida ? TSubtipoMovimento::stVenda : TSubtipoMovimento::stCompra;
        m.Quantidade = dinheiro(quantidade);
        m.Documento = QStringLiteral("VENDA-1");
        m.UsuarioID = 7;
        TEstoqueController(dm.DBConexao).MovimentarEstoque(m);
    }
};

TEST_F(EstoqueComoLancadoBalanco, FinalisingKeepsWhatMovedSinceCounting)
{
    const struct
    {
        const char* ref;
        const char* inicial;
        const char* contado;
        TTipoMovimento depois;  // made between counting and finalising
        const char* quantidade;
        const char* finalizado;
    } casos[] = {
        {"1", "10", "9", TTipoMovimento::tmSaida, "2", "7"},     // 9 on the shelf, 2 sold: 7
        {"2", "4", "6", TTipoMovimento::tmEntrada, "5", "11"},   // 6 counted, 5 received: 11
        {"3", "8", "8", TTipoMovimento::tmSaida, "3", "5"},      // counted right, 3 sold: 5
        {"4", "3", "0", TTipoMovimento::tmEntrada, "1", "1"},    // none on the shelf, 1 received
    };
    QList<int> ps;
    for (const auto& c : casos)
        ps << produto(c.ref, c.ref, c.inicial);
    abrir("BASICO");
    for (const auto& c : casos)
        ASSERT_TRUE(contar(QString::fromLatin1(c.ref), c.contado));
    QList<Currency> antesDeFinalizar;
    for (int i = 0; i < ps.size(); ++i) {
        movimentar(ps.at(i), casos[i].depois, casos[i].quantidade);
        antesDeFinalizar << saldo(ps.at(i));
    }
    finalizar();
    EXPECT_FALSE(logica->BalancoAberto());
    for (int i = 0; i < ps.size(); ++i)
        EXPECT_EQ(saldo(ps.at(i)), dinheiro(casos[i].finalizado)) << casos[i].ref;
    // The movements of the sales and purchases stay, beside the count's differences.
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM MOV_ESTOQUE WHERE DOCUMENTO = 'VENDA-1'")), 4);
    tela.answer(true);
    logica->Estornar();
    EXPECT_TRUE(logica->BalancoAberto());
    for (int i = 0; i < ps.size(); ++i)
        EXPECT_EQ(saldo(ps.at(i)), antesDeFinalizar.at(i)) << casos[i].ref;
}

// A stockroom terminal still showing the count open adds to it after another finalised it: the
// entry is refused with a message, the count keeps what it moved the stock by, and its reversal
// puts back what finalising took (X counted 8 of 10: the reversal gives 2 back). The database
// refuses such a row on its own.
TEST_F(EstoqueComoLancadoBalanco, AFinalisedCountTakesNoLateEntry)
{
    const int x = produto("1", "X", "10");
    abrir("BASICO");
    ASSERT_TRUE(contar(QStringLiteral("1"), "8"));
    JanelaRoteiro outraJanela;
    TBalancoEstoqueLogica estoquista(dm.DBConexao, outraJanela, 1, 7, QStringLiteral("ANA"));
    estoquista.CarregarEstado();
    ASSERT_TRUE(estoquista.BalancoAberto());
    finalizar();
    ASSERT_EQ(saldo(x), dinheiro("8"));

    tela.clear();
    estoquista.Pesquisar(QStringLiteral("1"));
    outraJanela.quantidades.push_back(dinheiro("3"));
    EXPECT_FALSE(estoquista.AdicionarEntrada());
    EXPECT_EQ(textos(), QStringList{QStringLiteral("ATENÇÃO | O balanço %1 já foi finalizado ou excluído em outro terminal: "
                                                   "esta contagem não foi gravada.")
                                        .arg(logica->IDBalanco())});
    EXPECT_FALSE(estoquista.BalancoAberto());
    EXPECT_EQ(contado(x), dinheiro("8"));
    EXPECT_THROW(executar(QStringLiteral("INSERT INTO BALANCO_ESTOQUE_ITENS (FK_BALANCO, FK_PRODUTO, QTD_ATUAL, QTD_NOVO) "
                                         "VALUES (:B, :P, 10, 3)"),
                          {{"B", logica->IDBalanco()}, {"P", x}}),
                 std::exception);
    EXPECT_THROW(executar(QStringLiteral("UPDATE BALANCO_ESTOQUE_ITENS SET QTD_NOVO = 11")), std::exception);
    EXPECT_EQ(contado(x), dinheiro("8"));
    tela.answer(true);
    logica->Estornar();
    EXPECT_EQ(saldo(x), dinheiro("10"));
}

} // namespace
