// Every other figure the shop reads of its sales counts them by the same rule as the dashboard:
// the sales in force. A month as the program writes it, for a shop with a customer who buys on
// store credit and by NF-e: NFC-e authorised and in contingency, a non-fiscal sale, an NF-e
// issued by the wizard, an NFC-e on the customer's instalments cancelled from the counter's list,
// a denied NF-e and a draft of the customer, a sale still open at the counter, and purchases
// posted and not. Each figure equals the total worked out here by hand: the customer register's
// totals and last sale, the ABC curve, the receivables window's product history, the income
// statement against the charts, the cash book's printed summary against the counter's F7, the
// shipping labels and the two tabs of the NFC-e list without a fiscal document.

#include <gtest/gtest.h>

#include "catalogue/etiquetas/TFrmEtiquetaCaixaLogica.h"
#include "catalogue/partes/TFrmCadClientesLogica.h"
#include "catalogue/relatorios/TRelatoriosEstoque.h"
#include "core/TUtilitarios.h"
#include "finance/demonstrativos/TFrmDemonstrativosLogica.h"
#include "finance/receber/TFrmContaReceberLogica.h"
#include "fiscal/manutencao/TFiltroVendasNFCe.h"
#include "platform/db/EditBuffer.h"
#include "platform/db/Query.h"
#include "platform/print/ReportFormat.h"
#include "tests/fiscal/venda/TodaVendaContadaTeste.h"

namespace {

using Q = TAutoridadeSimulada::TQueda;

class CadaNumeroPelaRegra : public TodaVendaContada
{
protected:
    // "product=quantity/value" of each row of the last report shown, in its order.
    QStringList curva() const
    {
        QStringList r;
        if (previa.shown().isEmpty())
            return r;
        const ReportDataSheet& dados = previa.shown().last().document.dataSheet();
        auto coluna = [&dados](const QString& legenda) {
            for (int i = 0; i < dados.columns.size(); ++i)
                if (dados.columns.at(i).caption == legenda)
                    return i;
            return -1;
        };
        const int produto = coluna(QStringLiteral("Produto"));
        const int quantidade = coluna(QStringLiteral("Qtd Vendida"));
        const int valor = coluna(QStringLiteral("Valor Vendido"));
        const int classe = coluna(QStringLiteral("Classe"));
        for (const auto& linha : dados.rows)
            r << QStringLiteral("%1=%2/%3 %4")
                     .arg(FormatReportValue(linha.at(produto).value, QString()),
                          FormatReportValue(linha.at(quantidade).value, QString()),
                          FormatReportValue(linha.at(valor).value, QString()),
                          FormatReportValue(linha.at(classe).value, QString()));
        return r;
    }
    // The codes the NFC-e list shows on a tab for July, every customer.
    QStringList aba(int numero)
    {
        TFiltroNFCe f;
        f.Empresa = 1;
        f.Inicio = QDate(2025, 7, 1);
        f.Fim = QDate(2025, 7, 31);
        f.Aba = numero;
        Query q(dm.DBConexao);
        EXPECT_TRUE(TFiltroVendasNFCe::Preparar(q, f));
        QStringList r;
        for (q.open(); !q.eof(); q.next())
            r << q.field(QStringLiteral("CODIGO")).asString();
        return r;
    }
    // A purchase of company 1 on the 30th, posted (stock and payables written) or not.
    void compra(const char* total, bool lancada)
    {
        executar(QStringLiteral("INSERT INTO COMPRAS (EMPRESA, DATA, TOTAL_NF, ID_PLANO_CONTAS, ATUALIZADO) "
                                "VALUES (1, '2025-07-30 11:00:00', :T, 229, :A)"),
                 {{"T", moeda(total)}, {"A", lancada ? QStringLiteral("SIM") : QStringLiteral("NAO")}});
    }
    QString ultimaVenda()
    {
        return valor(QStringLiteral("SELECT ULTIMAVENDA_DATA FROM CAD_CLIENTES WHERE CODIGO = :C"), {{"C", cliente()}});
    }
};

TEST_F(CadaNumeroPelaRegra, EveryFigureOfTheMonthReadsTheSalesInForce)
{
    // The 30th: the customer's sale on two instalments and the customer's NF-e, issued.
    relogio.set(QDateTime(QDate(2025, 7, 30), QTime(9, 0)));
    montarLojaDoMes();
    const int caixa = caixaDaEmpresa(1);
    ASSERT_GT(caixa, 0);
    abrirBalcao(true);
    const int s4 = venderNoBalcao({{"B1", "4"}}, TPagamento::DuasParcelas);   // 29,00 in 2 x 14,50
    const int n1 = nfeNoAssistente({{"A1", "4"}});                            // 42,00
    ASSERT_EQ(transmitirNFe(n1), QString());
    EXPECT_EQ(ultimaVenda(), QStringLiteral("30/07/2025"));

    // The 31st: the rest of the month.
    relogio.set(QDateTime(QDate(2025, 7, 31), QTime(10, 20, 30)));
    abrirBalcao(true);
    const int s1 = venderNoBalcao({{"A1", "2"}});                             // 21,00
    autoridade->queda(Q::ConexaoRecusada);
    const int s2 = venderNoBalcao({{"B1", "2"}});                             // 14,50 in contingency
    autoridade->restabelecer();
    const int s3 = venderNoBalcao({{"A1", "3"}}, TPagamento::DuasParcelas);   // 31,50, cancelled
    ASSERT_TRUE(cancelarNaLista(TListaNFCe::Caixa, s3));
    const int n2 = nfeNoAssistente({{"B1", "3"}});                            // 21,75, denied
    autoridade->roteirizarProximos(302, 1, QStringLiteral("Uso Denegado: Irregularidade fiscal do destinatário"));
    EXPECT_TRUE(transmitirNFe(n2).contains(QStringLiteral("Uso Denegado")));
    const int n3 = nfeNoAssistente({{"A1", "1"}});                            // 10,50, a draft
    abrirBalcao(false);
    const int s5 = venderNoBalcao({{"B1", "1"}});                             // 7,25 non-fiscal
    const int s7 = venderNoBalcao({{"A1", "5"}}, TPagamento::Dinheiro, false); // still open
    compra("100", true);
    compra("40", false);
    // The states as the program left them.
    QStringList estados;
    for (const int v : {s1, s2, s3, s4, s5, s7, n1, n2, n3})
        estados << coluna(v, "STATUS");
    EXPECT_EQ(estados, (QStringList{QStringLiteral("TRANSMITIDO"), QStringLiteral("CONTIGENCIA"), QStringLiteral("CANCELADO"),
                                    QStringLiteral("TRANSMITIDO"), QStringLiteral("FATURADO"), QStringLiteral("ABERTO"),
                                    QStringLiteral("FECHADO"), QStringLiteral("DENEGADO"), QStringLiteral("ABERTO")}));

    // By hand. In force: 29,00 + 42,00 (the 30th) + 21,00 + 14,50 + 7,25 = 113,75; cancelled
    // 31,50. The shop's customer is on every sale (the counter's sales carry it too): 113,75 in
    // 4 + 4 + 2 + 2 + 1 = 13 items, the last on the 31st; its titles to receive are the two
    // instalments of 14,50 in force (the cancelled sale's are no debt). Products: A 4 + 2 = 6
    // for 63,00 (55,38 %, class A); B 4 + 2 + 1 = 7 for 50,75 (up to 100 %, class C).

    // The customer register's history.
    {
        TFrmCadClientesLogica clientes(dm.DBConexao);
        clientes.AtualizarHistorico(1, cliente());
        const TRotulosHistorico r = TFrmCadClientesLogica::Rotulos(clientes.Totais());
        EXPECT_EQ(r.Quantidade, QStringLiteral("Quantidade Vendida: 13"));
        EXPECT_EQ(r.Vendas, QStringLiteral("Total Vendas: R$ 113,75"));
        EXPECT_EQ(r.Receber, QStringLiteral("A Receber: R$ 29,00"));
    }
    // The customer's last sale, asked again beside the draft, the denial, the cancelled and the
    // open sale.
    TUtilitarios::prcRegistrarUltimaVenda(cliente(), QStringLiteral("NFE"));
    EXPECT_EQ(ultimaVenda(), QStringLiteral("31/07/2025"));

    // The ABC curve of the month, by value.
    {
        TRelatoriosEstoque relatorio(dm.DBConexao, 1);
        relatorio.RelatorioCurvaABC(QDate(2025, 7, 1), QDate(2025, 7, 31), {}, QStringLiteral("VALOR"));
        EXPECT_EQ(curva(), (QStringList{QStringLiteral("CERVEJA A=6,00/63,00 A"), QStringLiteral("CERVEJA B=7,00/50,75 C")}));
    }

    // The receivables window's product history of the customer.
    {
        Query produtos(dm.DBConexao, TFrmContaReceberLogica::SqlProdutos() +
                                         QStringLiteral(" ORDER BY PRODUTO_DESCRICAO, VALOR_TOTAL_ITEM"));
        produtos.param(QStringLiteral("EMPRESA")).setInteger(1);
        produtos.param(QStringLiteral("IDCLIENTE")).setInteger(cliente());
        QStringList linhas;
        for (produtos.open(); !produtos.eof(); produtos.next())
            linhas << produtos.field(QStringLiteral("PRODUTO_DESCRICAO")).asString() + u'=' +
                          reais(produtos.field(QStringLiteral("VALOR_TOTAL_ITEM")).asCurrency());
        EXPECT_EQ(linhas, (QStringList{QStringLiteral("CERVEJA A=21,00"), QStringLiteral("CERVEJA A=42,00"),
                                       QStringLiteral("CERVEJA B=7,25"), QStringLiteral("CERVEJA B=14,50"),
                                       QStringLiteral("CERVEJA B=29,00")}));
    }

    // The income statement and the charts count the same purchases: the posted 100,00.
    {
        TFrmDemonstrativosLogica d(dm.DBConexao);
        d.DefinirPadroes(1);
        ASSERT_TRUE(d.AtualizarDemonstrativo(TTipoDemonstrativo::tdAnaliseVendas));
        ASSERT_EQ(d.CompraVenda().Rotulos, QStringList{QStringLiteral("JULHO/2025")});
        EXPECT_EQ(reais(d.CompraVenda().Series[0].Valores[0]), QStringLiteral("113,75"));
        EXPECT_EQ(reais(d.CompraVenda().Series[1].Valores[0]), QStringLiteral("100,00"));
        ASSERT_TRUE(d.AtualizarDemonstrativo(TTipoDemonstrativo::tdDRE));
        QStringList linhas;
        for (const TLinhaDRE& l : d.LinhasDRE())
            if (l.Codigo == 1 || l.Codigo == 4)
                linhas << QStringLiteral("%1=%2").arg(l.Codigo).arg(reais(l.Valor));
        EXPECT_EQ(linhas, (QStringList{QStringLiteral("1=113,75"), QStringLiteral("4=-100,00")}));
    }

    // The cash book's printed summary and the counter's F7 count the same sales of the register:
    // every sale in force on it, the NF-e it carries included.
    {
        const TFiguras f = figuras(1, caixa);
        const QStringList esperado{QStringLiteral("=Venda Bruta 145,25"), QStringLiteral("-Descontos 0,00"),
                                   QStringLiteral("-Cancelamentos 31,50"), QStringLiteral("=Venda Liquida 113,75")};
        EXPECT_EQ(f.ResumoCaixa.mid(0, 4), esperado);
        EXPECT_EQ(f.ResumoF7.mid(0, 4), esperado);
        EXPECT_EQ(f.CardMes, QStringLiteral("113,75"));
    }

    // Shipping labels: the NF-e issued ships, the denied one does not.
    {
        TFrmEtiquetaCaixaLogica etiquetas(dm.DBConexao, 1);
        const int numeroEmitida = coluna(n1, "NUMERO_NOTAFISCAL").toInt();
        const int numeroNegada = coluna(n2, "NUMERO_NOTAFISCAL").toInt();
        ASSERT_GT(numeroEmitida, 0);
        ASSERT_GT(numeroNegada, 0);
        etiquetas.AbrirLista(numeroEmitida);
        EXPECT_EQ(etiquetas.QryNotasFiscais->rowCount(), 1);
        etiquetas.AbrirLista(numeroNegada);
        EXPECT_EQ(etiquetas.QryNotasFiscais->rowCount(), 0);
    }

    // The NFC-e list: the concluded sale without a document apart from the one still open.
    EXPECT_EQ(TFiltroVendasNFCe::Abas().at(TFiltroVendasNFCe::AbaSemDocumento), QStringLiteral("Sem Documento Fiscal"));
    EXPECT_EQ(TFiltroVendasNFCe::Abas().at(TFiltroVendasNFCe::AbaEmAberto), QStringLiteral("Em Aberto no Caixa"));
    EXPECT_EQ(aba(TFiltroVendasNFCe::AbaSemDocumento), QStringList{QString::number(s5)});
    EXPECT_EQ(aba(TFiltroVendasNFCe::AbaEmAberto), QStringList{QString::number(s7)});
}

} // namespace
