// Which sales count, wherever the shop looks for them. A month of two companies as the program
// writes it: NFC-e authorised and in contingency, non-fiscal sales, an NF-e issued by the wizard,
// one sale cancelled from each list (an NFC-e from the counter's, a non-fiscal sale from the
// office's), a denied NF-e, an NF-e draft and a sale still open at the counter, in a register
// open across midnight. Every figure that adds sales up (the dashboard's month card, daily line
// and best sellers; the statements' cards, twelve-month charts and income statement with its
// second grid; the cash book's sales and printed summary; the counter's F7; the closing) equals
// the total worked out here by hand, for each company apart.

#include <gtest/gtest.h>

#include "fiscal/manutencao/TOperacoesNFCe.h"
#include "platform/db/Query.h"
#include "tests/fiscal/venda/TodaVendaContadaTeste.h"

namespace {

using Q = TAutoridadeSimulada::TQueda;

TEST_F(TodaVendaContada, EveryFigureOfTheMonthCountsTheSalesInForceOfItsCompany)
{
    // The register opens late on the 30th and stays open across midnight.
    relogio.set(QDateTime(QDate(2025, 7, 30), QTime(23, 40)));
    montarLojaDoMes();
    montarSegundaEmpresa();
    const int caixa1 = caixaDaEmpresa(1);
    const int caixa2 = caixaDaEmpresa(2);
    ASSERT_GT(caixa1, 0);
    ASSERT_GT(caixa2, 0);

    // Company 1, the fiscal terminal.
    abrirBalcao(true);
    relogio.set(QDateTime(QDate(2025, 7, 30), QTime(23, 50)));
    const int s1 = venderNoBalcao({{"A1", "2"}});                  // authorised, 21,00 on the 30th
    relogio.set(QDateTime(QDate(2025, 7, 31), QTime(10, 20, 30)));
    const int s2 = venderNoBalcao({{"A1", "1"}});                  // authorised, 10,50
    autoridade->queda(Q::ConexaoRecusada);
    const int s3 = venderNoBalcao({{"A1", "2"}});                  // in contingency, 21,00
    autoridade->restabelecer();
    const int s5 = venderNoBalcao({{"A1", "3"}});                  // authorised, 31,50, cancelled below
    EXPECT_EQ(coluna(s1, "STATUS") + coluna(s2, "STATUS") + coluna(s3, "STATUS") + coluna(s5, "STATUS"),
              QStringLiteral("TRANSMITIDOTRANSMITIDOCONTIGENCIATRANSMITIDO"));

    // The same register on the non-fiscal terminal.
    abrirBalcao(false);
    const int s4 = venderNoBalcao({{"B1", "2"}});                  // 14,50
    const int s6 = venderNoBalcao({{"B1", "1"}});                  // 7,25, cancelled below
    EXPECT_EQ(coluna(s4, "STATUS") + coluna(s6, "STATUS"), QStringLiteral("FATURADOFATURADO"));

    // The NF-e wizard: one issued, one denied, one saved and never sent.
    const int n1 = nfeNoAssistente({{"A1", "4"}});                 // 42,00
    ASSERT_EQ(transmitirNFe(n1), QString());
    const int n2 = nfeNoAssistente({{"B1", "3"}});                 // 21,75, denied
    autoridade->roteirizarProximos(302, 1, QStringLiteral("Uso Denegado: Irregularidade fiscal do destinatário"));
    EXPECT_TRUE(transmitirNFe(n2).contains(QStringLiteral("Uso Denegado")));
    const int n3 = nfeNoAssistente({{"A1", "1"}});                 // 10,50, a draft
    EXPECT_EQ(coluna(n1, "STATUS") + u'|' + coluna(n2, "STATUS") + u'/' + coluna(n2, "NFE_SITUACAOCODIGO") + u'|' +
                  coluna(n3, "STATUS"),
              QStringLiteral("FECHADO|DENEGADO/302|ABERTO"));

    // One cancelled from each list.
    EXPECT_TRUE(cancelarNaLista(TListaNFCe::Caixa, s5));
    EXPECT_TRUE(cancelarNaLista(TListaNFCe::Escritorio, s6));

    // Company 2: a sale, and one cancelled from the office's list.
    ativar(2);
    abrirBalcao(false);
    const int t1 = venderNoBalcao({{"C2", "1"}});                  // 99,00
    const int t2 = venderNoBalcao({{"C2", "2"}});                  // 198,00, cancelled
    EXPECT_TRUE(cancelarNaLista(TListaNFCe::Escritorio, t2));
    ativar(1);

    // Last, a sale a cashier is still ringing up; the office's list refuses to cancel it.
    abrirBalcao(false);
    const int s7 = venderNoBalcao({{"B1", "5"}}, TPagamento::Dinheiro, false);
    const QString aberta = valor(QStringLiteral("SELECT TRIM(OPERACAO) || '/' || TRIM(STATUS) FROM VENDAS WHERE CODIGO = :V"),
                                 {{"V", s7}});
    EXPECT_FALSE(cancelarNaLista(TListaNFCe::Escritorio, s7));
    EXPECT_TRUE(mensagens().messages().last().text.endsWith(QStringLiteral("Venda ainda não foi concluída.")));
    EXPECT_EQ(valor(QStringLiteral("SELECT TRIM(OPERACAO) || '/' || TRIM(STATUS) FROM VENDAS WHERE CODIGO = :V"),
                    {{"V", s7}}),
              aberta);
    EXPECT_EQ(aberta, QStringLiteral("SAIDA/ABERTO"));

    // By hand. Company 1 in force: 21,00 (30th) + 10,50 + 21,00 + 14,50 + 42,00 = 109,00;
    // cancelled 31,50 + 7,25 = 38,75. The register's sales, in the cash book's summary and in F7
    // alike, are all of them (the NF-e carries the register): 109,00, as the drawer holds.
    // Products: A 2 + 1 + 2 + 4 = 9, B 2.
    const TFiguras um = figuras(1, caixa1);
    EXPECT_EQ(um.CardMes, QStringLiteral("109,00"));
    EXPECT_EQ(um.CardMesAnterior, QStringLiteral("0,00"));
    EXPECT_EQ(um.LinhaDias, (QStringList{QStringLiteral("30=21,00"), QStringLiteral("31=88,00")}));
    EXPECT_EQ(um.MaisVendidos, (QStringList{QStringLiteral("CERVEJA A=9"), QStringLiteral("CERVEJA B=2")}));
    EXPECT_EQ(um.VendasLiquidas, QStringLiteral("109,00"));
    EXPECT_EQ(um.QtdeVendas, 5);
    EXPECT_EQ(um.Faturamento12, QStringList{QStringLiteral("JULHO/2025=109,00")});
    EXPECT_EQ(um.CompraVenda12, QStringList{QStringLiteral("JULHO/2025=109,00/0,00")});
    EXPECT_EQ(um.DRE, (QStringList{QStringLiteral("1=109,00"), QStringLiteral("2=0,00")}));
    EXPECT_EQ(um.DREContas, QStringList{QStringLiteral("1:VENDAS DE MERCADORIAS=109,00")});
    QStringList vendas1;
    for (const int v : {s1, s2, s3, s4, n1})
        vendas1 << QString::number(v);
    vendas1.sort();
    QStringList lidas1 = um.VendasCaixa;
    lidas1.sort();
    EXPECT_EQ(lidas1, vendas1);
    EXPECT_EQ(um.ResumoCaixa,
              (QStringList{QStringLiteral("=Venda Bruta 147,75"), QStringLiteral("-Descontos 0,00"),
                           QStringLiteral("-Cancelamentos 38,75"), QStringLiteral("=Venda Liquida 109,00"),
                           QStringLiteral("Dinheiro 109,00"), QStringLiteral("Cartão 0,00"), QStringLiteral("Cheque 0,00"),
                           QStringLiteral("TOTAL DA GAVETA 109,00")}));
    EXPECT_EQ(um.ResumoF7,
              (QStringList{QStringLiteral("=Venda Bruta 147,75"), QStringLiteral("-Descontos 0,00"),
                           QStringLiteral("-Cancelamentos 38,75"), QStringLiteral("=Venda Liquida 109,00"),
                           QStringLiteral("TOTAL 0,00 109,00"), QStringLiteral("TOTAL 0,00"),
                           QStringLiteral("Dinheiro 109,00"), QStringLiteral("TEFPos-Credito 0,00"),
                           QStringLiteral("TEFPos-Debito 0,00"), QStringLiteral("TOTAL RECEBIDO 109,00"),
                           QStringLiteral("Dinheiro das vendas 109,00"), QStringLiteral("TOTAL DA GAVETA 109,00")}));
    EXPECT_EQ(um.Fechamento,
              (QStringList{QStringLiteral("Saldo Calculado=109,00"), QStringLiteral("Entradas=109,00"),
                           QStringLiteral("Saidas=0,00"), QStringLiteral("Credito=0,00"), QStringLiteral("Debito=0,00"),
                           QStringLiteral("Outros=0,00"), QStringLiteral("Venda Bruta=109,00")}));

    // Company 2: 99,00 in force, 198,00 cancelled; nothing of company 1, nor of it in company 1's.
    const TFiguras dois = figuras(2, caixa2);
    EXPECT_EQ(dois.CardMes, QStringLiteral("99,00"));
    EXPECT_EQ(dois.LinhaDias, QStringList{QStringLiteral("31=99,00")});
    EXPECT_EQ(dois.MaisVendidos, QStringList{QStringLiteral("VINHO C=1")});
    EXPECT_EQ(dois.VendasLiquidas, QStringLiteral("99,00"));
    EXPECT_EQ(dois.QtdeVendas, 1);
    EXPECT_EQ(dois.Faturamento12, QStringList{QStringLiteral("JULHO/2025=99,00")});
    EXPECT_EQ(dois.CompraVenda12, QStringList{QStringLiteral("JULHO/2025=99,00/0,00")});
    EXPECT_EQ(dois.DRE, (QStringList{QStringLiteral("1=99,00"), QStringLiteral("2=0,00")}));
    EXPECT_EQ(dois.DREContas, QStringList{QStringLiteral("1:VENDAS DE MERCADORIAS=99,00")});
    EXPECT_EQ(dois.VendasCaixa, QStringList{QString::number(t1)});
    EXPECT_EQ(dois.ResumoCaixa,
              (QStringList{QStringLiteral("=Venda Bruta 297,00"), QStringLiteral("-Descontos 0,00"),
                           QStringLiteral("-Cancelamentos 198,00"), QStringLiteral("=Venda Liquida 99,00"),
                           QStringLiteral("Dinheiro 99,00"), QStringLiteral("Cartão 0,00"), QStringLiteral("Cheque 0,00"),
                           QStringLiteral("TOTAL DA GAVETA 99,00")}));
    EXPECT_EQ(dois.ResumoF7,
              (QStringList{QStringLiteral("=Venda Bruta 297,00"), QStringLiteral("-Descontos 0,00"),
                           QStringLiteral("-Cancelamentos 198,00"), QStringLiteral("=Venda Liquida 99,00"),
                           QStringLiteral("TOTAL 0,00 99,00"), QStringLiteral("TOTAL 0,00"),
                           QStringLiteral("Dinheiro 99,00"), QStringLiteral("TEFPos-Credito 0,00"),
                           QStringLiteral("TEFPos-Debito 0,00"), QStringLiteral("TOTAL RECEBIDO 99,00"),
                           QStringLiteral("Dinheiro das vendas 99,00"), QStringLiteral("TOTAL DA GAVETA 99,00")}));
    EXPECT_EQ(dois.Fechamento,
              (QStringList{QStringLiteral("Saldo Calculado=99,00"), QStringLiteral("Entradas=99,00"),
                           QStringLiteral("Saidas=0,00"), QStringLiteral("Credito=0,00"), QStringLiteral("Debito=0,00"),
                           QStringLiteral("Outros=0,00"), QStringLiteral("Venda Bruta=99,00")}));
}

} // namespace
