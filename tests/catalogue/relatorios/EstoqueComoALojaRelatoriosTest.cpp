// The stock reports over one fixed history written by the program's own paths, against figures
// worked out by hand: purchases and a purchase reversal through the stock service (as the purchase
// invoice entry writes them), sales and a sale cancellation through the sale postings, a count
// and its reversal through the stock count, a loss, and a second company's purchase and sale.
//
// Company 1 (prices / costs: ARROZ 20 / 12, CAFE 10 / 6, FEIJAO 2 / 5), in this order:
//   purchase 501   CAFE +20, ARROZ +10, FEIJAO +15
//   purchase 502   ARROZ +5, then reversed: ARROZ -5
//   sale 1         CAFE -3 (30,00), ARROZ -2 (40,00)
//   sale 2         CAFE -5 (50,00), then cancelled: CAFE +5
//   sale 3         FEIJAO -4 (8,00)
//   count          ARROZ counted 7 (8 → 7), FEIJAO counted 13 (11 → 13); then reversed:
//                  ARROZ +1, FEIJAO -2
//   loss           CAFE -1
// Stock: ARROZ 8, CAFE 16, FEIJAO 11; SEM GIRO 0 (never moved).
// Company 2: OUTRA LOJA +50, sale -7 (700,00); ZERADO NA OUTRA 0.
//
// Sold (the sales in force: the cancelled one sells nothing): ARROZ 2 / 40,00, CAFE 3 / 30,00,
// FEIJAO 4 / 8,00; total value 78,00: ARROZ 51,28 % (A), CAFE 38,46 % → 89,74 % (B), FEIJAO
// 10,26 % → 100 % (C). By quantity (9): FEIJAO 44,44 % (A), CAFE → 77,78 % (A), ARROZ → 100 % (C).

#include <deque>
#include <tuple>

#include <QDate>

#include <gtest/gtest.h>

#include "catalogue/balanco/TBalancoEstoqueLogica.h"
#include "catalogue/relatorios/TRelatoriosEstoque.h"
#include "core/TUtilitarios.h"
#include "platform/db/Query.h"
#include "platform/print/ReportFormat.h"
#include "tests/catalogue/relatorios/RelatoriosEstoqueTeste.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/SituacaoDeTeste.h"

namespace {

using T = TTipoMovimento;
using S = TSubtipoMovimento;

// The stock count window's dialogs: a basic count, the quantities given in turn.
class JanelaContagem : public IBalancoJanela
{
public:
    bool EditarNovoBalanco(TNovoBalanco& ADados) override
    {
        ADados.Tipo = QStringLiteral("BASICO");
        return true;
    }
    std::optional<Currency> PedirQuantidade() override
    {
        if (quantidades.empty())
            return std::nullopt;
        const Currency q = quantidades.front();
        quantidades.pop_front();
        return q;
    }
    std::optional<int> EscolherBalancoFechado(Connection&, int) override { return std::nullopt; }
    void Ocupado(bool) override {}
    void EstadoCarregado() override {}

    std::deque<Currency> quantidades;
};

class EstoqueComoALojaRelatorios : public RelatoriosEstoqueTeste
{
protected:
    void SetUp() override
    {
        RelatoriosEstoqueTeste::SetUp();
        inserirOutraEmpresa(2);
        inserirUsuario(7, QStringLiteral("ANA"), QStringLiteral("ADMIN"), 1);
        // The movements carry the database's date.
        dia = QDate::fromString(valor(QStringLiteral("SELECT CAST(CURRENT_DATE AS VARCHAR(10)) FROM RDB$DATABASE")), Qt::ISODate);
        ASSERT_TRUE(dia.isValid());
        escreverHistorico();
    }

    int produto(const char* descricao, const char* preco, const char* custo, int daEmpresa = 1)
    {
        const int p = RelatoriosEstoqueTeste::produto(QString::fromUtf8(descricao),
                                                      {{"PRC_VENDA", moeda(preco)}, {"PRC_CUSTO", moeda(custo)},
                                                       {"ESTOQUESALDO", moeda("0")}});
        if (daEmpresa != 1)
            executar(QStringLiteral("UPDATE CAD_PRODUTOS SET EMPRESA = :E WHERE CODIGO = :P"), {{"E", daEmpresa}, {"P", p}});
        return p;
    }

    // A purchase invoice's entry (or its reversal) of one item, as the invoice entry posts it.
    void compra(int compra, int p, const char* quantidade, const char* custo, bool estorno = false)
    {
        TEstoqueController estoque(dm.DBConexao);
        TMovimentacaoEstoque m;
        m.ProdutoID = p;
        m.Quantidade = dinheiro(quantidade);
        m.ValorUnitario = dinheiro(custo);
        m.Documento = QStringLiteral("NFE-ENTRADA-%1").arg(compra);
        m.NumeroDocumento = QString::number(compra);
        m.UsuarioID = 7;
        m.ReferenciaID = compra;
        m.OrigemMovimento = TOrigemMovimento::omCompra;
        m.TipoMovimento = estorno ? T::tmSaida : T::tmEntrada;
        m.SubtipoMovimento = estorno ? S::stDevolucao : S::stCompra;
        estoque.MovimentarEstoque(m);
    }

    int venda(const QList<std::tuple<int, const char*, const char*>>& itens) { return vendaConcluida(itens, dia); }

    void escreverHistorico()
    {
        arroz = produto("ARROZ", "20", "12");
        cafe = produto("CAFE", "10", "6");
        feijao = produto("FEIJAO", "2", "5");
        semGiro = produto("SEM GIRO", "1", "1");
        executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ESTOQUEMINIMO = 20 WHERE CODIGO = :P"), {{"P", feijao}});
        outra = produto("OUTRA LOJA", "100", "60", 2);
        const int zeradoNaOutra = produto("ZERADO NA OUTRA", "1", "1", 2);
        executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ESTOQUEMINIMO = 100 WHERE CODIGO = :P"), {{"P", outra}});
        Q_UNUSED(zeradoNaOutra);

        compra(501, cafe, "20", "6");
        compra(501, arroz, "10", "12");
        compra(501, feijao, "15", "5");
        compra(502, arroz, "5", "12");
        compra(502, arroz, "5", "12", true);
        venda({{cafe, "3", "10"}, {arroz, "2", "20"}});
        const int cancelada = venda({{cafe, "5", "10"}});
        ASSERT_TRUE(TUtilitarios::CancelarEstoqueVenda(cancelada, QStringLiteral("PDV"), QStringLiteral("Venda cancelada")));
        // The marks every cancellation writes on the sale.
        SituacaoDeTeste::Levar(dm.DBConexao, cancelada,
                               {{QStringLiteral("OPERACAO"), QStringLiteral("CANCELADO"), {}},
                                {QStringLiteral("STATUS"), QStringLiteral("CANCELADO"), {}}});
        venda({{feijao, "4", "2"}});

        JanelaContagem janela;
        TBalancoEstoqueLogica contagem(dm.DBConexao, janela, 1, 7, QStringLiteral("ANA"));
        contagem.CarregarEstado();
        tela.answer(true);
        contagem.NovoBalanco();
        ASSERT_TRUE(contagem.BalancoAberto());
        for (const auto& [texto, quantidade] : {std::pair{"ARROZ", "7"}, std::pair{"FEIJAO", "13"}}) {
            contagem.Pesquisar(QString::fromLatin1(texto));
            janela.quantidades.push_back(dinheiro(quantidade));
            ASSERT_TRUE(contagem.AdicionarEntrada());
        }
        tela.answer(true);
        contagem.Finalizar();
        ASSERT_FALSE(contagem.BalancoAberto()) << mensagens().join(u'|').toStdString();
        tela.answer(true);
        contagem.Estornar();
        ASSERT_TRUE(contagem.BalancoAberto()) << mensagens().join(u'|').toStdString();

        movimentar(cafe, T::tmSaida, "1", "6", QDate(), S::stPerda);

        compra(900, outra, "50", "60");
        venda({{outra, "7", "100"}});
        tela.clear();
    }

    Currency saldo(int p)
    {
        return valorDinheiro(QStringLiteral("SELECT ESTOQUESALDO FROM CAD_PRODUTOS WHERE CODIGO = :P"), {{"P", p}});
    }
    // "TIPO SUBTIPO QUANTIDADE ANTERIOR→ATUAL" of each row of the last report, in its order.
    QStringList movimentos()
    {
        QStringList r;
        for (const auto& l : linhas())
            r << QStringLiteral("%1 %2 %3 %4 %5 %6")
                     .arg(l.value(QStringLiteral("Produto")).toString(), l.value(QStringLiteral("Tipo")).toString(),
                          l.value(QStringLiteral("SubTipo")).toString(),
                          FormatReportValue(l.value(QStringLiteral("Quantidade")), QString()),
                          FormatReportValue(l.value(QStringLiteral("Saldo Anterior")), QString()),
                          FormatReportValue(l.value(QStringLiteral("Saldo Atual")), QString()));
        return r;
    }

    TRelatoriosEstoque relatorio{dm.DBConexao, 1};
    QDate dia;
    int arroz = 0, cafe = 0, feijao = 0, semGiro = 0, outra = 0;
};

TEST_F(EstoqueComoALojaRelatorios, TheHistoryLeavesTheHandComputedStock)
{
    EXPECT_EQ(saldo(arroz), dinheiro("8"));
    EXPECT_EQ(saldo(cafe), dinheiro("16"));
    EXPECT_EQ(saldo(feijao), dinheiro("11"));
    EXPECT_EQ(saldo(semGiro), dinheiro("0"));
    EXPECT_EQ(saldo(outra), dinheiro("43"));
}

TEST_F(EstoqueComoALojaRelatorios, MovementsShowEachReturnBesideWhatItReturnedAndOnlyTheCompanysRows)
{
    relatorio.RelatorioMovimentacaoEstoque(dia.addDays(-1), dia.addDays(1), 0, {}, {}, 0, {});
    // Newest first; every balance follows from the one before it.
    const QStringList esperados{
        "CAFE SAIDA PERDA 1,00 17,00 16,00",
        "FEIJAO SAIDA INVENTARIO 2,00 13,00 11,00",
        "ARROZ ENTRADA INVENTARIO 1,00 7,00 8,00",
        "FEIJAO ENTRADA INVENTARIO 2,00 11,00 13,00",
        "ARROZ SAIDA INVENTARIO 1,00 8,00 7,00",
        "FEIJAO SAIDA VENDA 4,00 15,00 11,00",
        "CAFE ENTRADA DEVOLUCAO 5,00 12,00 17,00",
        "CAFE SAIDA VENDA 5,00 17,00 12,00",
        "ARROZ SAIDA VENDA 2,00 10,00 8,00",
        "CAFE SAIDA VENDA 3,00 20,00 17,00",
        "ARROZ SAIDA DEVOLUCAO 5,00 15,00 10,00",
        "ARROZ ENTRADA COMPRA 5,00 10,00 15,00",
        "FEIJAO ENTRADA COMPRA 15,00 0,00 15,00",
        "ARROZ ENTRADA COMPRA 10,00 0,00 10,00",
        "CAFE ENTRADA COMPRA 20,00 0,00 20,00",
    };
    EXPECT_EQ(movimentos(), esperados);

    // One product's history tells the same story: its balance ends at its stock.
    relatorio.RelatorioHistoricoProduto(cafe, dia.addDays(-1), dia.addDays(1), {});
    EXPECT_EQ(movimentos(), (QStringList{"CAFE SAIDA PERDA 1,00 17,00 16,00", "CAFE ENTRADA DEVOLUCAO 5,00 12,00 17,00",
                                         "CAFE SAIDA VENDA 5,00 17,00 12,00", "CAFE SAIDA VENDA 3,00 20,00 17,00",
                                         "CAFE ENTRADA COMPRA 20,00 0,00 20,00"}));
    // Another company's product has no history here.
    tela.clear();
    relatorio.RelatorioHistoricoProduto(outra, dia.addDays(-1), dia.addDays(1), {});
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Nenhuma movimentação encontrada para este produto!")});
}

TEST_F(EstoqueComoALojaRelatorios, CadaNumeroPelaRegra_TheAbcCurveCountsTheSalesInForceOnly)
{
    relatorio.RelatorioCurvaABC(dia.addDays(-1), dia.addDays(1), {}, QStringLiteral("VALOR"));
    EXPECT_EQ(coluna(QStringLiteral("Produto")), (QStringList{"ARROZ", "CAFE", "FEIJAO"}));
    EXPECT_EQ(coluna(QStringLiteral("Qtd Vendida")), (QStringList{"2,00", "3,00", "4,00"}));
    EXPECT_EQ(coluna(QStringLiteral("Valor Vendido")), (QStringList{"40,00", "30,00", "8,00"}));
    EXPECT_EQ(coluna(QStringLiteral("%")), (QStringList{"51,28", "38,46", "10,26"}));
    EXPECT_EQ(coluna(QStringLiteral("% Acum.")), (QStringList{"51,28", "89,74", "100,00"}));
    EXPECT_EQ(coluna(QStringLiteral("Classe")), (QStringList{"A", "B", "C"}));

    relatorio.RelatorioCurvaABC(dia.addDays(-1), dia.addDays(1), {}, QStringLiteral("QUANTIDADE"));
    EXPECT_EQ(coluna(QStringLiteral("Produto")), (QStringList{"FEIJAO", "CAFE", "ARROZ"}));
    EXPECT_EQ(coluna(QStringLiteral("% Acum.")), (QStringList{"44,44", "77,78", "100,00"}));
    EXPECT_EQ(coluna(QStringLiteral("Classe")), (QStringList{"A", "A", "C"}));
}

TEST_F(EstoqueComoALojaRelatorios, ProductReportsListTheCompanysProductsOnly)
{
    relatorio.RelatorioPosicaoEstoque(dia, {}, {}, {}, {}, 2, QStringLiteral("DESCRICAO"));
    EXPECT_EQ(coluna(QStringLiteral("Descrição")), (QStringList{"ARROZ", "CAFE", "FEIJAO", "SEM GIRO"}));
    EXPECT_EQ(coluna(QStringLiteral("Estoque")), (QStringList{"8,00", "16,00", "11,00", "0,00"}));
    EXPECT_EQ(coluna(QStringLiteral("Valor Estoque")), (QStringList{"96,00", "96,00", "55,00", "0,00"}));

    relatorio.RelatorioEstoqueMinimo({}, {}, false, QStringLiteral("DESCRICAO"));
    EXPECT_EQ(coluna(QStringLiteral("Descrição")), QStringList{"FEIJAO"});
    EXPECT_EQ(coluna(QStringLiteral("Comprar")), QStringList{"9,00"});

    relatorio.RelatorioInventario({}, {}, {}, true);
    EXPECT_EQ(coluna(QStringLiteral("Descrição")), (QStringList{"ARROZ", "CAFE", "FEIJAO"}));

    relatorio.RelatorioProdutosZerados({}, {}, true, 0);
    EXPECT_EQ(coluna(QStringLiteral("Descrição")), QStringList{"SEM GIRO"});
}

} // namespace
