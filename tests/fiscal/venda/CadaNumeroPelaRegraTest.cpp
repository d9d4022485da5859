// Every other figure the shop reads of its sales counts them by the same rule as the dashboard:
// the sales in force. A month as the program writes it, for a shop with the counter's customer
// who buys on store credit and by NF-e, and a customer registered in the customer register who
// buys by sales orders: NFC-e authorised and in contingency, a non-fiscal sale, an NF-e issued by
// the wizard, an NFC-e on the customer's instalments cancelled from the counter's list, a denied
// NF-e and a draft of the customer, a sale still open at the counter, orders imported at the
// counter (one concluded, one cancelled afterwards from the counter's list) and into the NF-e
// wizard (one authorised, one left a draft while its order stays open), an order cancelled from
// the order list, and purchases posted and not. Each figure equals the total worked out here by
// hand: the customer register's totals and last sale, the ABC curve, the receivables window's
// product history, the income statement against the charts, the cash book's printed summary
// against the counter's F7, the shipping labels and the two tabs of the NFC-e list without a
// fiscal document.

#include <gtest/gtest.h>

#include <memory>

#include "catalogue/etiquetas/TFrmEtiquetaCaixaLogica.h"
#include "catalogue/partes/TFrmCadClientes.h"
#include "catalogue/partes/TFrmCadClientesLogica.h"
#include "catalogue/relatorios/TRelatoriosEstoque.h"
#include "core/TUtilitarios.h"
#include "finance/demonstrativos/TFrmDemonstrativosLogica.h"
#include "finance/receber/TFrmContaReceberLogica.h"
#include "fiscal/emissao/TFrmCadNFeLogica.h"
#include "fiscal/manutencao/TFiltroVendasNFCe.h"
#include "platform/db/EditBuffer.h"
#include "platform/db/Query.h"
#include "platform/print/ReportFormat.h"
#include "pos/pedidos/TFrmCadPedidoVendaLogica.h"
#include "pos/pedidos/TFrmPedidoVendasLogica.h"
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
    QString ultimaVenda(int quem = 0)
    {
        return valor(QStringLiteral("SELECT ULTIMAVENDA_DATA FROM CAD_CLIENTES WHERE CODIGO = :C"),
                     {{"C", quem > 0 ? quem : cliente()}});
    }
    // A person registered in the customer register as the shop registers one: F2, her name,
    // CPF and address typed, saved. Her code.
    int registrarCliente()
    {
        std::unique_ptr<TFrmCadClientes> janela(CriarFormulario<TFrmCadClientes>(nullptr));
        janela->show();
        janela->btnNovoClick();
        EXPECT_EQ(janela->EstadoAtual(), TEstadoFormulario::efInclusao);
        const std::pair<const char*, QVariant> campos[] = {
            {"NOME", QStringLiteral("MARIA DA SILVA")}, {"CPF_CNPJ", QStringLiteral("529.982.247-25")},
            {"END_CEP", QStringLiteral("01310100")},   {"END_ENDERECO", QStringLiteral("AVENIDA PAULISTA")},
            {"END_NUMERO", QStringLiteral("1000")},    {"END_BAIRRO", QStringLiteral("BELA VISTA")},
            {"END_IDCIDADE", 3550308},                 {"END_CIDADE", QStringLiteral("SAO PAULO")},
            {"END_UF", QStringLiteral("SP")}};
        for (const auto& [coluna, conteudo] : campos)
            janela->QryCadastro->setValue(QString::fromLatin1(coluna), conteudo);
        janela->btnSalvarClick();
        EXPECT_EQ(janela->EstadoAtual(), TEstadoFormulario::efNavegacao) << mensagens().messages().size();
        return valorInteiro(QStringLiteral("SELECT CODIGO FROM CAD_CLIENTES WHERE NOME = 'MARIA DA SILVA'"));
    }
    // A sales order of customer `quem` paid by `forma`, typed in the order editor: the header,
    // each product searched by its reference and its quantity typed in the grid, F3. Its number.
    int pedido(int quem, int forma, const QList<TItem>& itens)
    {
        TFrmCadPedidoVendaLogica l(dm);
        l.NovoPedido();
        l.Cabecalho.CLIENTE = quem;
        l.Cabecalho.FORMAPAGTO = forma;
        EXPECT_TRUE(l.GravarCabecalho());
        for (const TItem& item : itens) {
            const auto achados = l.PesquisarProduto(QString::fromLatin1(item.referencia));
            EXPECT_FALSE(achados.isEmpty()) << item.referencia;
            if (achados.isEmpty())
                continue;
            EXPECT_TRUE(l.AdicionarItem(achados.first()));
            EXPECT_TRUE(l.AlterarItem(l.Itens().last().ITEM, Currency(QString::fromLatin1(item.quantidade).toInt()),
                                      Currency()));
        }
        EXPECT_TRUE(l.Finalizar());
        return l.Cabecalho.CODIGO;
    }
    // "F6 | Importar" of the NF-e wizard on the order, the CFOP the wizard asks for typed when
    // the customer has none, saved. The NF-e's CODIGO.
    int nfeDoPedido(int numero)
    {
        TFrmCadNFeLogica l(dm.DBConexao);
        EXPECT_TRUE(l.ImportarPedido(numero));
        if (l.QryVenda().field(QStringLiteral("CFOP")).asInteger() <= 0)
            l.QryVenda().setValue(QStringLiteral("CFOP"), 5102);
        EXPECT_TRUE(l.Salvar());
        return l.Venda();
    }
    // F4 of the order list on the open order, confirmed.
    bool cancelarPedido(int numero)
    {
        TFrmPedidoVendasLogica lista(dm);
        EXPECT_TRUE(lista.PesquisarPedidos());
        for (int i = 0; i < lista.Linhas().size(); ++i)
            if (lista.Linhas().at(i).CODIGO == numero)
                lista.Selecionar(i);
        EXPECT_EQ(lista.PedidoSelecionado(), numero);
        // "Tem certeza que CANCELAR PEDIDO?"
        mensagens().answer(true);
        return lista.Cancelar();
    }
};

TEST_F(CadaNumeroPelaRegra, EveryFigureOfTheMonthReadsTheSalesInForce)
{
    // The 30th: the customer's sale on two instalments and the customer's NF-e, issued; Maria
    // registered, her order concluded at the counter on two instalments and her order issued as
    // an NF-e.
    relogio.set(QDateTime(QDate(2025, 7, 30), QTime(9, 0)));
    montarLojaDoMes();
    // The operator is the shop's administrator (the order windows check her rights).
    inserirUsuario(7, QStringLiteral("ANA"), QStringLiteral("ADMIN"), 1);
    const int caixa = caixaDaEmpresa(1);
    ASSERT_GT(caixa, 0);
    const int maria = registrarCliente();
    ASSERT_GT(maria, 0);
    ASSERT_NE(maria, cliente());
    abrirBalcao(true);
    const int s4 = venderNoBalcao({{"B1", "4"}}, TPagamento::DuasParcelas);   // 29,00 in 2 x 14,50
    const int n1 = nfeNoAssistente({{"A1", "4"}});                            // 42,00
    ASSERT_EQ(transmitirNFe(n1), QString());
    EXPECT_EQ(ultimaVenda(), QStringLiteral("30/07/2025"));
    const int p1 = pedido(maria, formaDuasParcelas, {{"B1", "2"}, {"A1", "1"}});  // 25,00
    const int o1 = pedidoNoBalcao(p1, TPagamento::DuasParcelas);                  // in 2 x 12,50
    const int p2 = pedido(maria, formaDinheiro(), {{"A1", "2"}});                 // 21,00
    const int n4 = nfeDoPedido(p2);
    ASSERT_EQ(transmitirNFe(n4), QString());
    EXPECT_EQ(ultimaVenda(maria), QStringLiteral("30/07/2025"));

    // The 31st: the rest of the month.
    relogio.set(QDateTime(QDate(2025, 7, 31), QTime(10, 20, 30)));
    abrirBalcao(true);
    const int s1 = venderNoBalcao({{"A1", "2"}});                             // 21,00
    autoridade->queda(Q::ConexaoRecusada);
    const int s2 = venderNoBalcao({{"B1", "2"}});                             // 14,50 in contingency
    autoridade->restabelecer();
    const int s3 = venderNoBalcao({{"A1", "3"}}, TPagamento::DuasParcelas);   // 31,50, cancelled
    ASSERT_TRUE(cancelarNaLista(TListaNFCe::Caixa, s3));
    // Maria's order concluded at the counter on two instalments, then cancelled from its list.
    const int p5 = pedido(maria, formaDuasParcelas, {{"B1", "4"}});           // 29,00
    const int o5 = pedidoNoBalcao(p5, TPagamento::DuasParcelas);
    ASSERT_TRUE(cancelarNaLista(TListaNFCe::Caixa, o5));
    const int n2 = nfeNoAssistente({{"B1", "3"}});                            // 21,75, denied
    autoridade->roteirizarProximos(302, 1, QStringLiteral("Uso Denegado: Irregularidade fiscal do destinatário"));
    EXPECT_TRUE(transmitirNFe(n2).contains(QStringLiteral("Uso Denegado")));
    const int n3 = nfeNoAssistente({{"A1", "1"}});                            // 10,50, a draft
    // Maria's order taken into the wizard and left a draft (the order stays open, waiting for
    // approval), and her order cancelled from the order list.
    const int p3 = pedido(maria, formaDinheiro(), {{"B1", "1"}});             // 7,25
    const int n5 = nfeDoPedido(p3);
    const int p4 = pedido(maria, formaDinheiro(), {{"B1", "3"}});             // 21,75
    ASSERT_TRUE(cancelarPedido(p4));
    abrirBalcao(false);
    const int s5 = venderNoBalcao({{"B1", "1"}});                             // 7,25 non-fiscal
    const int s7 = venderNoBalcao({{"A1", "5"}}, TPagamento::Dinheiro, false); // still open
    compra("100", true);
    compra("40", false);
    // The states as the program left them.
    QStringList estados;
    for (const int v : {s1, s2, s3, s4, s5, s7, n1, n2, n3, o1, o5, n4, n5})
        estados << coluna(v, "STATUS");
    EXPECT_EQ(estados, (QStringList{QStringLiteral("TRANSMITIDO"), QStringLiteral("CONTIGENCIA"), QStringLiteral("CANCELADO"),
                                    QStringLiteral("TRANSMITIDO"), QStringLiteral("FATURADO"), QStringLiteral("ABERTO"),
                                    QStringLiteral("FECHADO"), QStringLiteral("DENEGADO"), QStringLiteral("ABERTO"),
                                    QStringLiteral("TRANSMITIDO"), QStringLiteral("CANCELADO"), QStringLiteral("FECHADO"),
                                    QStringLiteral("ABERTO")}));
    QStringList pedidos;
    for (const int p : {p1, p2, p3, p4, p5})
        pedidos << valor(QStringLiteral("SELECT STATUS || '/' || APROVADO || '/' || CLIENTE FROM PEDIDOS WHERE CODIGO = :P"),
                         {{"P", p}});
    const QString dela = QStringLiteral("/NAO/%1").arg(maria);
    EXPECT_EQ(pedidos, (QStringList{QStringLiteral("FATURADO") + dela, QStringLiteral("FATURADO") + dela,
                                    QStringLiteral("ABERTO") + dela, QStringLiteral("CANCELADO") + dela,
                                    QStringLiteral("CANCELADO") + dela}));
    for (const int v : {o1, o5, n4, n5})
        EXPECT_EQ(coluna(v, "ID_CLIENTE").toInt(), maria) << v;

    // By hand, sale by sale (A at 10,50, B at 7,25):
    //
    //   day  sale                         customer  A  B  value   state         counts
    //   30   s4 counter, 2 instalments    shop         4  29,00   authorised    in force
    //   30   n1 NF-e of the wizard        shop      4     42,00   issued        in force
    //   30   o1 order p1 at the counter   Maria     1  2  25,00   authorised    in force (2 x 12,50)
    //   30   n4 order p2 in the wizard    Maria     2     21,00   issued        in force
    //   31   s1 counter                   shop      2     21,00   authorised    in force
    //   31   s2 counter                   shop         2  14,50   contingency   in force
    //   31   s3 counter, 2 instalments    shop      3     31,50   cancelled     cancelled
    //   31   o5 order p5 at the counter   Maria        4  29,00   cancelled     cancelled
    //   31   n2 NF-e                      shop         3  21,75   denied        no
    //   31   n3 NF-e                      shop      1     10,50   draft         no
    //   31   n5 order p3 in the wizard    Maria        1   7,25   draft         no (order open)
    //   31   -- order p4                  Maria        3  21,75   cancelled     no sale
    //   31   s5 non-fiscal counter        shop         1   7,25   concluded     in force
    //   31   s7 counter                   shop      5     52,50   open          no
    //
    // In force: 29,00 + 42,00 + 25,00 + 21,00 + 21,00 + 14,50 + 7,25 = 159,75; cancelled
    // 31,50 + 29,00 = 60,50; all of them on the register, so its gross sales are 220,25.
    // The shop's customer: 29,00 + 42,00 + 21,00 + 14,50 + 7,25 = 113,75 in 4 + 4 + 2 + 2 + 1 = 13
    // items, the last on the 31st; to receive the two instalments of 14,50 in force = 29,00 (the
    // cancelled sale's are no debt). Maria: 25,00 + 21,00 = 46,00 in 3 + 2 = 5 items, the last on
    // the 30th (her draft, her open and cancelled orders and her cancelled sale of the 31st are
    // no sale); to receive her two instalments of 12,50 = 25,00; her five orders all listed.
    // (Counting her orders of any status would give 25,00 + 21,00 + 7,25 + 21,75 + 29,00 =
    // 104,00, every title 54,00 and her last sale the 31st.)
    // Products: A 4 + 1 + 2 + 2 = 9 for 94,50 (59,15 %, class A); B 4 + 2 + 2 + 1 = 9 for 65,25
    // (up to 100 %, class C). Maria's two counter sales carry an NFC-e, so the NFC-e list's tabs
    // without a document still hold s5 (concluded) and s7 (open) alone.

    // The customer register's history.
    {
        TFrmCadClientesLogica clientes(dm.DBConexao);
        clientes.AtualizarHistorico(1, cliente());
        const TRotulosHistorico r = TFrmCadClientesLogica::Rotulos(clientes.Totais());
        EXPECT_EQ(r.Quantidade, QStringLiteral("Quantidade Vendida: 13"));
        EXPECT_EQ(r.Vendas, QStringLiteral("Total Vendas: R$ 113,75"));
        EXPECT_EQ(r.Receber, QStringLiteral("A Receber: R$ 29,00"));
        clientes.AtualizarHistorico(1, maria);
        const TRotulosHistorico m = TFrmCadClientesLogica::Rotulos(clientes.Totais());
        EXPECT_EQ(m.Quantidade, QStringLiteral("Quantidade Vendida: 5"));
        EXPECT_EQ(m.Vendas, QStringLiteral("Total Vendas: R$ 46,00"));
        EXPECT_EQ(m.Receber, QStringLiteral("A Receber: R$ 25,00"));
        EXPECT_EQ(clientes.QryPedido().rowCount(), 5);
    }
    // The customer's last sale, asked again beside the draft, the denial, the cancelled and the
    // open sale.
    TUtilitarios::prcRegistrarUltimaVenda(cliente(), QStringLiteral("NFE"));
    EXPECT_EQ(ultimaVenda(), QStringLiteral("31/07/2025"));
    // Maria's, as the month left it and asked again by either origin: the 30th.
    EXPECT_EQ(ultimaVenda(maria), QStringLiteral("30/07/2025"));
    for (const char* origem : {"PEDIDO", "NFE"}) {
        TUtilitarios::prcRegistrarUltimaVenda(maria, QString::fromLatin1(origem));
        EXPECT_EQ(ultimaVenda(maria), QStringLiteral("30/07/2025")) << origem;
    }

    // The ABC curve of the month, by value.
    {
        TRelatoriosEstoque relatorio(dm.DBConexao, 1);
        relatorio.RelatorioCurvaABC(QDate(2025, 7, 1), QDate(2025, 7, 31), {}, QStringLiteral("VALOR"));
        EXPECT_EQ(curva(), (QStringList{QStringLiteral("CERVEJA A=9,00/94,50 A"), QStringLiteral("CERVEJA B=9,00/65,25 C")}));
    }

    // The receivables window's product history of each customer.
    {
        const auto historico = [this](int quem) {
            Query produtos(dm.DBConexao, TFrmContaReceberLogica::SqlProdutos() +
                                             QStringLiteral(" ORDER BY PRODUTO_DESCRICAO, VALOR_TOTAL_ITEM"));
            produtos.param(QStringLiteral("EMPRESA")).setInteger(1);
            produtos.param(QStringLiteral("IDCLIENTE")).setInteger(quem);
            QStringList linhas;
            for (produtos.open(); !produtos.eof(); produtos.next())
                linhas << produtos.field(QStringLiteral("PRODUTO_DESCRICAO")).asString() + u'=' +
                              reais(produtos.field(QStringLiteral("VALOR_TOTAL_ITEM")).asCurrency());
            return linhas;
        };
        EXPECT_EQ(historico(cliente()), (QStringList{QStringLiteral("CERVEJA A=21,00"), QStringLiteral("CERVEJA A=42,00"),
                                                     QStringLiteral("CERVEJA B=7,25"), QStringLiteral("CERVEJA B=14,50"),
                                                     QStringLiteral("CERVEJA B=29,00")}));
        EXPECT_EQ(historico(maria), (QStringList{QStringLiteral("CERVEJA A=10,50"), QStringLiteral("CERVEJA A=21,00"),
                                                 QStringLiteral("CERVEJA B=14,50")}));
    }

    // The income statement and the charts count the same sales and the same purchases: the
    // posted 100,00.
    {
        TFrmDemonstrativosLogica d(dm.DBConexao);
        d.DefinirPadroes(1);
        ASSERT_TRUE(d.AtualizarDemonstrativo(TTipoDemonstrativo::tdAnaliseVendas));
        ASSERT_EQ(d.CompraVenda().Rotulos, QStringList{QStringLiteral("JULHO/2025")});
        EXPECT_EQ(reais(d.CompraVenda().Series[0].Valores[0]), QStringLiteral("159,75"));
        EXPECT_EQ(reais(d.CompraVenda().Series[1].Valores[0]), QStringLiteral("100,00"));
        ASSERT_TRUE(d.AtualizarDemonstrativo(TTipoDemonstrativo::tdDRE));
        QStringList linhas;
        for (const TLinhaDRE& l : d.LinhasDRE())
            if (l.Codigo == 1 || l.Codigo == 4)
                linhas << QStringLiteral("%1=%2").arg(l.Codigo).arg(reais(l.Valor));
        EXPECT_EQ(linhas, (QStringList{QStringLiteral("1=159,75"), QStringLiteral("4=-100,00")}));
    }

    // The cash book's printed summary and the counter's F7 count the same sales of the register:
    // every sale in force on it, the NF-e it carries included.
    {
        const TFiguras f = figuras(1, caixa);
        const QStringList esperado{QStringLiteral("=Venda Bruta 220,25"), QStringLiteral("-Descontos 0,00"),
                                   QStringLiteral("-Cancelamentos 60,50"), QStringLiteral("=Venda Liquida 159,75")};
        EXPECT_EQ(f.ResumoCaixa.mid(0, 4), esperado);
        EXPECT_EQ(f.ResumoF7.mid(0, 4), esperado);
        EXPECT_EQ(f.CardMes, QStringLiteral("159,75"));
    }

    // Shipping labels: the NF-e issued ships, the one issued from Maria's order too, the denied
    // one does not.
    {
        TFrmEtiquetaCaixaLogica etiquetas(dm.DBConexao, 1);
        for (const auto& [nfe, linhas] : {std::pair{n1, 1}, std::pair{n4, 1}, std::pair{n2, 0}}) {
            const int numero = coluna(nfe, "NUMERO_NOTAFISCAL").toInt();
            ASSERT_GT(numero, 0);
            etiquetas.AbrirLista(numero);
            EXPECT_EQ(etiquetas.QryNotasFiscais->rowCount(), linhas) << numero;
        }
    }

    // The NFC-e list: the concluded sale without a document apart from the one still open.
    EXPECT_EQ(TFiltroVendasNFCe::Abas().at(TFiltroVendasNFCe::AbaSemDocumento), QStringLiteral("Sem Documento Fiscal"));
    EXPECT_EQ(TFiltroVendasNFCe::Abas().at(TFiltroVendasNFCe::AbaEmAberto), QStringLiteral("Em Aberto no Caixa"));
    EXPECT_EQ(aba(TFiltroVendasNFCe::AbaSemDocumento), QStringList{QString::number(s5)});
    EXPECT_EQ(aba(TFiltroVendasNFCe::AbaEmAberto), QStringList{QString::number(s7)});
}

} // namespace
