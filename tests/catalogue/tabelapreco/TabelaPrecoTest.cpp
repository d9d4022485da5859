// Price tables: the table price of an item as one table of cases, and the runs over a table's
// items on a real database (generation with its filters, replacing, cancel, failure, the
// recalculation and the deletion of all items).

#include <functional>

#include <gtest/gtest.h>

#include "catalogue/tabelapreco/TTabelaPrecoLogica.h"
#include "core/TUtilitarios.h"
#include "platform/db/EditBuffer.h"
#include "platform/db/Query.h"
#include "platform/db/TransactionGuard.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestCatalogo.h"

namespace {

TEST(PrecoTabela, OneTableOfCases)
{
    const auto m = [](const char* t) { return TestCatalogo::dinheiro(t); };
    const auto G = TOperacaoTabela::Geracao;
    const auto R = TOperacaoTabela::Recalculo;
    const struct
    {
        const char* tipo;
        std::optional<Currency> percentual;
        const char* base;
        TOperacaoTabela operacao;
        const char* esperado;
    } casos[] = {
        {"NAO", m("10"), "37.5", G, "37.5"},
        {"NAO", std::nullopt, "0", G, "0"},
        {"DESCONTO", m("10"), "50", G, "45"},
        {"ACRECIMO", m("10"), "100", G, "110"},
        {"DESCONTO", m("12.5"), "9.99", R, "8.7412"},
        {"DESCONTO", m("10"), "0", G, "0"},
        {"ACRECIMO", m("10"), "0", G, "0"},
        {"DESCONTO", m("10"), "-2", R, "-2"},
        {"ACRECIMO", m("10"), "0", R, "0"},
        // A forgotten percentage keeps the price (it used to give 0).
        {"DESCONTO", m("0"), "50", G, "50"},
        {"DESCONTO", std::nullopt, "50", G, "50"},
        {"ACRECIMO", m("0"), "50", R, "50"},
        {"ACRECIMO", m("-5"), "50", G, "50"},
        // Never below 0.
        {"DESCONTO", m("150"), "50", G, "0"},
        {"DESCONTO", m("100"), "50", G, "0"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(PrecoTabela(QString::fromLatin1(c.tipo), c.percentual, m(c.base), c.operacao), m(c.esperado))
            << c.tipo << " " << c.base << " " << (c.percentual ? c.percentual->toXml(2).toStdString() : "vazio");
}

class JanelaRoteiro : public ITabelaPrecoJanela
{
public:
    void Executando(bool AExecutando) override { estados << AExecutando; }
    void Progresso(int AValor, int AMaximo) override { progresso = QStringLiteral("%1/%2").arg(AValor).arg(AMaximo); }
    void ProcessarMensagens() override
    {
        ++processamentos;
        if (aoProcessar)
            aoProcessar(processamentos);
    }

    QList<bool> estados;
    QString progresso;
    int processamentos = 0;
    std::function<void(int)> aoProcessar;
};

class TabelaPreco : public TestCatalogo
{
protected:
    void SetUp() override
    {
        prepararEmpresa(1);
        inserirOutraEmpresa(2);
        tabela = new EditBuffer(dm.DBConexao);
        tabela->setSql(QStringLiteral("SELECT * FROM TPRECO"));
        tabela->setTable(QStringLiteral("TPRECO"), QStringLiteral("CODIGO"));
        itens = new EditBuffer(dm.DBConexao);
        itens->setSql(QStringLiteral("SELECT * FROM TPRECO_REFERENCIAS WHERE CODIGO = :CODIGO ORDER BY REFERENCIA"));
        logica = std::make_unique<TTabelaPrecoLogica>(dm.DBConexao, *tabela, *itens, janela);
        produto("A1", "50", {{"GRUPO", 1}, {"SUBGRUPO", 10}});
        produto("A2", "0", {{"GRUPO", 1}, {"SUBGRUPO", 20}});
        produto("B1", "20", {{"GRUPO", 2}, {"SUBGRUPO", 10}});
        produto("C1", "30", {{"EMPRESA", 2}, {"GRUPO", 1}, {"SUBGRUPO", 10}});
        produto("D1", "40", {{"ATIVO", QStringLiteral("NAO")}, {"GRUPO", 1}});
        produto("", "99", {{"GRUPO", 1}});
    }
    void TearDown() override
    {
        logica.reset();
        delete itens;
        delete tabela;
    }
    void produto(const char* ref, const char* preco, Valores extra)
    {
        const int p = inserirProduto({{"REFERENCIA", QString::fromLatin1(ref)},
                                      {"DESCRICAO", QStringLiteral("Produto ") + QString::fromLatin1(ref)},
                                      {"PRC_VENDA", moeda(preco)}});
        for (const auto& [coluna, valor] : extra)
            executar(QStringLiteral("UPDATE CAD_PRODUTOS SET %1 = :V WHERE CODIGO = :P").arg(QString::fromUtf8(coluna)),
                     {{"V", valor}, {"P", p}});
    }
    // A new table with the adjustment given (a null percentage when `percentual` is null).
    void novaTabela(const char* tipo, const char* percentual, QVariant grupo = {}, QVariant subgrupo = {})
    {
        tabela->open();
        tabela->insert();
        tabela->setValue(QStringLiteral("EMPRESA"), empresaTabela);
        tabela->setValue(QStringLiteral("NOME"), QStringLiteral("ATACADO"));
        tabela->setValue(QStringLiteral("AJUSTE_TIPO"), QString::fromLatin1(tipo));
        tabela->setValue(QStringLiteral("AJUSTE_VALOR"), percentual ? moeda(percentual) : QVariant());
        tabela->setValue(QStringLiteral("GRUPO"), grupo);
        tabela->setValue(QStringLiteral("SUBGRUPO"), subgrupo);
        itens->param(QStringLiteral("CODIGO")).setInteger(0);
        itens->open();
    }
    // "REF=price" of the table's items by reference.
    QString conteudo()
    {
        Query q(dm.DBConexao, QStringLiteral("SELECT REFERENCIA, PRC_VENDA FROM TPRECO_REFERENCIAS ORDER BY REFERENCIA"));
        q.open();
        QStringList r;
        for (; !q.eof(); q.next())
            r << q.field(0).asString() + u'=' + q.field(1).asCurrency().toXml(2);
        return r.join(u' ');
    }
    QStringList textos()
    {
        QStringList r;
        for (const auto& c : tela.messages())
            r << c.text.section(u'\n', -1).trimmed();
        return r;
    }

    JanelaRoteiro janela;
    // The company of the tables made (the register gives its session's).
    int empresaTabela = 1;
    EditBuffer* tabela = nullptr;
    EditBuffer* itens = nullptr;
    std::unique_ptr<TTabelaPrecoLogica> logica;
};

TEST_F(TabelaPreco, GenerationTakesTheCompanysProductsOfEveryStatusAndFiltersOnlyWhenSelected)
{
    novaTabela("DESCONTO", "10", 1, 10);
    logica->GerarTabela(false, false);
    // A2 has no sale price: left out and named, never a price of 0 an order would take.
    EXPECT_EQ(conteudo(), QStringLiteral("A1=45.00 B1=18.00 D1=36.00"));
    EXPECT_EQ(tabela->state(), EditBuffer::State::Browse);
    const int codigo = logica->CodigoTabela();
    EXPECT_GT(codigo, 0);
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM TPRECO_REFERENCIAS WHERE CODIGO = :C"), {{"C", codigo}}), 3);
    EXPECT_EQ(valor(QStringLiteral("SELECT DATAREVISAO FROM TPRECO")), QStringLiteral("31/07/2025"));
    ASSERT_GE(textos().size(), 2);
    EXPECT_EQ(textos().at(textos().size() - 2), QStringLiteral("Importação concluida com sucesso"));
    EXPECT_EQ(textos().last(), TTabelaPrecoLogica::MensagemSemPreco({QStringLiteral("A2")}).section(u'\n', -1).trimmed());
    EXPECT_EQ(janela.estados, (QList<bool>{true, false}));
    EXPECT_EQ(itens->rowCount(), 3);
    EXPECT_FALSE(logica->bImportando());

    // Again, with the group and the subgroup selected: the items are asked about and replaced.
    tela.clear();
    tela.answer(true);
    logica->GerarTabela(true, true);
    EXPECT_EQ(conteudo(), QStringLiteral("A1=45.00"));
    EXPECT_EQ(tela.messages().first().text.section(u'\n', -1), QStringLiteral("Este processo irá excluir tudo e refazer a grade... Deseja continuar?"));
    // Refused: nothing changes.
    tela.answer(false);
    logica->GerarTabela(false, false);
    EXPECT_EQ(conteudo(), QStringLiteral("A1=45.00"));

    // Selecting with no group code selects nothing.
    tabela->edit();
    tabela->setNull(QStringLiteral("GRUPO"));
    tabela->post();
    tela.answer(true);
    logica->GerarTabela(true, false);
    EXPECT_EQ(conteudo(), QString());

    // "Excluir Tudo" asks and deletes.
    logica->GerarTabela(false, false);
    tela.answer(true);
    logica->ExcluirTudo();
    EXPECT_EQ(conteudo(), QString());
    EXPECT_TRUE(itens->isEmpty());
}

TEST_F(TabelaPreco, AForgottenPercentageKeepsThePrices)
{
    novaTabela("DESCONTO", nullptr);
    logica->GerarTabela(false, false);
    EXPECT_EQ(conteudo(), QStringLiteral("A1=50.00 B1=20.00 D1=40.00"));
}

// "Cancelar Processo" half-way through a generation leaves the old table whole (the items are
// replaced in one transaction); a failure in the middle of a recalculation is shown after the
// closing step, the items written before it kept.
TEST_F(TabelaPreco, CompraComoNotaACancelKeepsTheOldTableAndAFailureIsShownAfterTheClosingStep)
{
    relogio.set(QDateTime(QDate(2025, 9, 1), QTime(8, 0)));
    novaTabela("NAO", nullptr);
    logica->GerarTabela(false, false);
    ASSERT_EQ(conteudo(), QStringLiteral("A1=50.00 B1=20.00 D1=40.00"));
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET PRC_VENDA = PRC_VENDA + 1"));
    relogio.set(QDateTime(QDate(2025, 9, 3), QTime(8, 0)));
    tela.clear();
    // Cancelled after two items (each item processes messages once, the end once more).
    janela.processamentos = 0;
    janela.aoProcessar = [this](int n) {
        if (n == 3) {
            logica->CancelarProcesso();
            EXPECT_FALSE(logica->bImportando());
        }
    };
    tela.answer(true);
    logica->GerarTabela(false, false);
    EXPECT_EQ(conteudo(), QStringLiteral("A1=50.00 B1=20.00 D1=40.00"));
    EXPECT_EQ(textos().last(), QStringLiteral("Importação cancela pelo usuário"));
    EXPECT_EQ(valor(QStringLiteral("SELECT DATAREVISAO FROM TPRECO")), QStringLiteral("01/09/2025"));
    EXPECT_FALSE(logica->bParar());
    EXPECT_EQ(janela.progresso, QStringLiteral("0/0"));

    // A failure in the middle of a recalculation: shown after the closing step, the rest kept.
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET PRC_VENDA = 70 WHERE REFERENCIA = 'A1'"));
    relogio.set(QDateTime(QDate(2025, 9, 2), QTime(8, 0)));
    tela.clear();
    janela.processamentos = 0;
    janela.aoProcessar = [](int n) {
        if (n == 3)
            throw std::runtime_error("disco cheio");
    };
    tela.answer(true);
    logica->RecalcularPreco();
    EXPECT_EQ(conteudo(), QStringLiteral("A1=70.00 B1=20.00 D1=40.00"));
    EXPECT_TRUE(textos().last().contains(QStringLiteral("disco cheio"))) << textos().last().toStdString();
    EXPECT_EQ(valor(QStringLiteral("SELECT DATAREVISAO FROM TPRECO")), QStringLiteral("02/09/2025"));
    EXPECT_EQ(janela.estados.last(), false);
    EXPECT_FALSE(logica->bImportando());
}

// A table generated while another tab saves a product, then cancelled: the window answers only
// while no transaction is open, so the product's save commits on its own and stands; the old
// table stays whole.
TEST_F(TabelaPreco, CompraComoChegouOutraAbaDuranteAGeracao)
{
    novaTabela("NAO", nullptr);
    logica->GerarTabela(false, false);
    ASSERT_EQ(conteudo(), QStringLiteral("A1=50.00 B1=20.00 D1=40.00"));
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET PRC_VENDA = PRC_VENDA + 1"));
    tela.clear();
    janela.processamentos = 0;
    bool semTransacao = true;
    janela.aoProcessar = [&](int n) {
        semTransacao = semTransacao && !dm.DBConexao.inTransaction();
        if (n == 2) {
            // Another tab's product save, as the register writes it.
            TransactionGuard salvar(dm.DBConexao);
            Query q(dm.DBConexao, QStringLiteral("UPDATE CAD_PRODUTOS SET DESCRICAO = 'SALVO NA OUTRA ABA' WHERE "
                                                 "REFERENCIA = 'B1'"));
            q.execute();
            salvar.commit();
            EXPECT_TRUE(salvar.started());
        }
        if (n == 3)
            logica->CancelarProcesso();
    };
    tela.answer(true);
    logica->GerarTabela(false, false);
    EXPECT_TRUE(semTransacao);
    EXPECT_EQ(conteudo(), QStringLiteral("A1=50.00 B1=20.00 D1=40.00"));
    EXPECT_EQ(valor(QStringLiteral("SELECT DESCRICAO FROM CAD_PRODUTOS WHERE REFERENCIA = 'B1'")),
              QStringLiteral("SALVO NA OUTRA ABA"));
    EXPECT_EQ(textos().count(QStringLiteral("Importação cancela pelo usuário")), 1);
}

// A table holds each reference once: the unique key refuses a second row of it, whatever path
// writes it.
TEST_F(TabelaPreco, CompraComoNotaTheUniqueKeyRefusesADuplicateReference)
{
    novaTabela("NAO", nullptr);
    logica->GerarTabela(false, false);
    const int codigo = logica->CodigoTabela();
    QString erro;
    try {
        executar(QStringLiteral("INSERT INTO TPRECO_REFERENCIAS (CODIGO, REFERENCIA, PRC_VENDA) VALUES (:C, 'A1', 1)"),
                 {{"C", codigo}});
    } catch (const std::exception& e) {
        erro = QString::fromUtf8(e.what());
    }
    EXPECT_TRUE(erro.contains(QStringLiteral("UNQ_TPRECO_REFERENCIA"))) << erro.toStdString();
    EXPECT_EQ(conteudo(), QStringLiteral("A1=50.00 B1=20.00 D1=40.00"));
}

// Two products of the company share a reference (an older register, or two terminals saving at
// once): the generation still replaces the table, the reference once at the price of the first
// product by code (a trailing blank is the same reference to the database), and the user is told
// which. The one without a price beside a priced twin is in the table, so it is not named.
TEST_F(TabelaPreco, CompraComoNotaAReferenceTwoProductsShareEntersOnceAndIsNamed)
{
    // Written as an older version did, before one product per reference was enforced.
    executar(QStringLiteral("ALTER TRIGGER CAD_PRODUTOS_REFERENCIA_UNICA INACTIVE"));
    produto("B1 ", "25", {});
    produto("D1", "0", {});
    executar(QStringLiteral("ALTER TRIGGER CAD_PRODUTOS_REFERENCIA_UNICA ACTIVE"));
    novaTabela("NAO", nullptr);
    logica->GerarTabela(false, false);
    EXPECT_EQ(conteudo(), QStringLiteral("A1=50.00 B1=20.00 D1=40.00"));
    ASSERT_GE(textos().size(), 3);
    EXPECT_EQ(textos().at(textos().size() - 3), QStringLiteral("Importação concluida com sucesso"));
    EXPECT_EQ(textos().at(textos().size() - 2),
              TTabelaPrecoLogica::MensagemSemPreco({QStringLiteral("A2")}).section(u'\n', -1).trimmed());
    EXPECT_EQ(textos().last(),
              TTabelaPrecoLogica::MensagemReferenciaRepetida({QStringLiteral("B1")}).section(u'\n', -1).trimmed());
}

TEST_F(TabelaPreco, RecalculationReadsTheCurrentPriceAndAVanishedReferenceKeepsItsPrice)
{
    novaTabela("ACRECIMO", "10");
    logica->GerarTabela(false, false);
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET PRC_VENDA = 200 WHERE REFERENCIA = 'A1'"));
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET REFERENCIA = 'X9' WHERE REFERENCIA = 'B1'"));
    tela.clear();
    tela.answer(true);
    logica->RecalcularPreco();
    // B1's reference vanished: its table price stays and it is named.
    EXPECT_EQ(conteudo(), QStringLiteral("A1=220.00 B1=22.00 D1=44.00"));
    EXPECT_EQ(textos().last(), TTabelaPrecoLogica::MensagemSemPreco({QStringLiteral("B1")}).section(u'\n', -1).trimmed());
    // Refused: nothing is recalculated.
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET PRC_VENDA = 300 WHERE REFERENCIA = 'A1'"));
    tela.answer(false);
    logica->RecalcularPreco();
    EXPECT_EQ(conteudo().section(u' ', 0, 0), QStringLiteral("A1=220.00"));
}

// Two companies sell one reference at their own prices: each company's table is built from, and
// recalculated with, its own product's price, and the price look-up by reference keeps to the
// company asked.
class EstoqueComoLancadoTabelaPreco : public TabelaPreco
{
};

TEST_F(EstoqueComoLancadoTabelaPreco, EachCompanysTableHasItsOwnPrices)
{
    produto("R1", "10", {});
    // Written into company 2 itself: one reference per company, not one per database.
    inserirProduto({{"REFERENCIA", QStringLiteral("R1")}, {"DESCRICAO", QStringLiteral("Produto R1")},
                    {"PRC_VENDA", moeda("20")}, {"EMPRESA", 2}});
    const struct
    {
        int empresa;
        const char* gerado;
        const char* recalculado;
    } casos[] = {
        {1, "A1=50.00 B1=20.00 D1=40.00 R1=10.00", "A1=50.00 B1=20.00 D1=40.00 R1=11.00"},
        {2, "C1=30.00 R1=20.00", "C1=30.00 R1=22.00"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.empresa);
        executar(QStringLiteral("DELETE FROM TPRECO_REFERENCIAS"));
        executar(QStringLiteral("UPDATE CAD_PRODUTOS SET PRC_VENDA = 10 * EMPRESA WHERE REFERENCIA = 'R1'"));
        empresaTabela = c.empresa;
        novaTabela("NAO", nullptr);
        logica->GerarTabela(false, false);
        EXPECT_EQ(conteudo(), QString::fromLatin1(c.gerado));
        EXPECT_EQ(valorInteiro(QStringLiteral("SELECT EMPRESA FROM TPRECO WHERE CODIGO = :C"), {{"C", logica->CodigoTabela()}}),
                  c.empresa);
        // Both raise their price by a tenth; each table follows its own company's.
        executar(QStringLiteral("UPDATE CAD_PRODUTOS SET PRC_VENDA = 11 * EMPRESA WHERE REFERENCIA = 'R1'"));
        tela.answer(true);
        logica->RecalcularPreco();
        EXPECT_EQ(conteudo(), QString::fromLatin1(c.recalculado));
        EXPECT_EQ(TUtilitarios::RetornaReferenciaPrecoVenda(c.empresa, QStringLiteral("r1")), Currency(11 * c.empresa));
    }
}

} // namespace
