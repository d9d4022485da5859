// The sale screen's logic on a real database, with the recording presenter and scripted dialogs:
// a sale started, items rung up by the entry line ("3*", "12,50+"), stock refused, removed,
// re-weighed (typed, and read from the simulated scale), discounted; the pending sale restored or
// discarded; the cancel with its payment rows, and a cancel that fails half-way; the customer,
// the checks and the timers' texts; F5 with a scripted payment screen and NFC-e service; F9 on a
// sale holding instalments.

#include <chrono>
#include <memory>
#include <optional>
#include <thread>
#include <stdexcept>
#include <tuple>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/TLogFalhasEmail.h"
#include "core/TSessaoEmpresa.h"
#include "core/TSessaoUsuario.h"
#include "core/TUtilitarios.h"
#include "nfe/transmission/TFisNFe.h"
#include "nfe/transmission/colecao/NotaFiscal.h"
#include "platform/db/Connection.h"
#include "platform/db/EditBuffer.h"
#include "platform/db/Query.h"
#include "platform/money/Checkpoint.h"
#include "platform/paths/DataRoot.h"
#include "platform/net/MailOutbox.h"
#include "pos/TModuloPDV.h"
#include "pos/pagamento/TFrmGeraParcelasPDVLogica.h"
#include "pos/pagamento/TRecebiveisVenda.h"
#include "pos/recibos/TCupomNaoFiscal.h"
#include "pos/venda/TFrmPDVLogica.h"
#include "tests/pos/caixa/CaixaTeste.h"
#include "tests/pos/venda/TituloAmarradoTeste.h"
#include "tests/support/DocumentosNFeTeste.h"
#include "tests/support/FisNFeTeste.h"
#include "tests/support/LocalListener.h"
#include "tests/support/LocalSmtpServer.h"
#include "tests/support/PtyPair.h"
#include "tests/support/RecordingDanfe.h"
#include "tests/support/ServicoNFCeFalso.h"
#include "tests/support/TestPki.h"

namespace {

class PDVLogicaTeste : public CaixaTeste
{
protected:
    void SetUp() override
    {
        CaixaTeste::SetUp();
        executar(QStringLiteral("UPDATE CONFIG_TERMINAIS SET PDVTIPOFISCAL = 'NAO FISCAL'"));
        empresa.RecarregarTerminais();
        empresa.DefinirTerminalAtivo(QStringLiteral("CAIXA-01"));
        executar(QStringLiteral("UPDATE OR INSERT INTO CAD_NCM (CODIGO, DESCRICAO) VALUES ('22030000', 'CERVEJA') "
                                "MATCHING (CODIGO)"));
        caixa = turno("100");
        logica = std::make_unique<TFrmPDVLogica>(dm);
        logica->Dialogos.PesoManual = [this] { return peso; };
        logica->Dialogos.NumeroItem = [this] { return numeroItem; };
        logica->Dialogos.Desconto = [this](Currency pct, Currency total) {
            descontoVisto = {pct, total};
            return desconto;
        };
        logica->AoExibir();
    }
    void TearDown() override
    {
        logica.reset();
        CaixaTeste::TearDown();
    }

    // A product with that reference, barcode, price and stock (moved in through a movement, so the
    // balance replays).
    int produto(const QString& ref, const char* preco, const char* estoque, Valores colunas = {})
    {
        const int p = inserirProduto({{"REFERENCIA", ref}, {"DESCRICAO", QStringLiteral("PRODUTO ") + ref},
                                      {"CODIGO_BARRA", QStringLiteral("789") + ref}, {"PRC_VENDA", moeda(preco)},
                                      {"ESTOQUESALDO", moeda(estoque)}, {"ATIVO", QStringLiteral("SIM")}});
        executar(QStringLiteral("INSERT INTO CAD_PRODUTOS_CODBARRAS (ID_PRODUTO, COD_BARRAS) VALUES (:P, :B)"),
                 {{"P", p}, {"B", QStringLiteral("789") + ref}});
        for (const auto& [coluna, v] : colunas)
            executar(QStringLiteral("UPDATE CAD_PRODUTOS SET %1 = :V WHERE CODIGO = :P").arg(QString::fromLatin1(coluna)),
                     {{"V", v}, {"P", p}});
        return p;
    }
    // Types the text on the entry line and presses Enter.
    bool vender(const QString& texto)
    {
        logica->AlterarTexto(texto);
        return logica->AdicionarItem();
    }
    // "3" "*": the quantity for the next item.
    void quantidade(const QString& texto)
    {
        logica->AlterarTexto(texto);
        logica->InformarQuantidade();
        logica->AlterarTexto(logica->Entrada.EdtProdutoP);
    }
    void preco(const QString& texto)
    {
        logica->AlterarTexto(texto);
        logica->InformarPreco();
        logica->AlterarTexto(logica->Entrada.EdtProdutoP);
    }
    int venda() const { return logica->VendaID(); }
    QStringList itens()
    {
        return linhas(QStringLiteral("SELECT ITEM, REFERENCIA_PRODUTO, QUANTIDADE, VLR_UNIT, VLR_DESCONTO, VLR_TOTAL "
                                     "FROM VENDAS_ITENS WHERE CODIGO = :V ORDER BY ITEM"),
                      {{"V", venda()}});
    }
    QStringList movimentos(int p)
    {
        return linhas(QStringLiteral("SELECT TIPO_MOVIMENTO, QUANTIDADE, SALDO_ANTERIOR, SALDO_ATUAL FROM MOV_ESTOQUE "
                                     "WHERE PRODUTO_CODIGO = :P ORDER BY ID"),
                      {{"P", p}});
    }
    Currency saldo(int p)
    {
        return valorDinheiro(QStringLiteral("SELECT ESTOQUESALDO FROM CAD_PRODUTOS WHERE CODIGO = :P"), {{"P", p}});
    }
    QString colunaVenda(const char* coluna, int codigo = 0)
    {
        return valor(QStringLiteral("SELECT %1 FROM VENDAS WHERE CODIGO = :V").arg(QString::fromLatin1(coluna)),
                     {{"V", codigo ? codigo : venda()}});
    }
    int contar(const QString& sql, Valores valores = {}) { return valorInteiro(sql, valores); }

    int caixa = 0;
    std::unique_ptr<TFrmPDVLogica> logica;
    std::optional<Currency> peso;
    int numeroItem = 0;
    std::optional<Currency> desconto;
    std::pair<Currency, Currency> descontoVisto;
};

TEST_F(PDVLogicaTeste, ANewNonFiscalSaleAndItsColumns)
{
    logica->NovaVenda();
    ASSERT_TRUE(logica->FVendaIniciada);
    const int v = venda();
    ASSERT_GT(v, 0);
    EXPECT_EQ(linhas(QStringLiteral("SELECT EMPRESA, CFOP, EMISSAO, NOME_TERMINAL, ID_USUARIO, OPERACAO, CUPOM, STATUS, "
                                    "ID_CAIXA, NUMERO_NOTAFISCAL, NFE_SITUACAOCODIGO, TIPO_NF, MODELO, SERIE "
                                    "FROM VENDAS WHERE CODIGO = :V"),
                     {{"V", v}}),
              QStringList{QStringLiteral("1|5102|31/07/2025|CAIXA-01|7|SAIDA|SIM|ABERTO|%1|%2|A|PDV|PDV|PDV")
                              .arg(caixa)
                              .arg(v)});
    EXPECT_EQ(logica->mNumeroNFCe, v);
    EXPECT_EQ(colunaVenda("HDDSERIE").size(), 8);
    // F3 again does nothing while the sale is open.
    logica->NovaVenda();
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM VENDAS")), 1);
}

TEST_F(PDVLogicaTeste, AFiscalTerminalsSaleIsAnNFCe)
{
    executar(QStringLiteral("UPDATE CONFIG_TERMINAIS SET PDVTIPOFISCAL = 'FISCAL'"));
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFE_CERTIFICADO_NUMSERIE = '1234', NFE_AMBIENTE = '1'"));
    empresa.RecarregarTerminais();
    empresa.DefinirTerminalAtivo(QStringLiteral("CAIXA-01"));
    empresa.DefinirEmpresaAtiva(1);
    empresa.DefinirTerminalAtivo(QStringLiteral("CAIXA-01"));
    logica->GetInformacoes();
    EXPECT_EQ(logica->TextoTipoDocumento, QStringLiteral("NFC-e"));
    logica->NovaVenda();
    EXPECT_EQ(colunaVenda("TIPO_NF") + u'|' + colunaVenda("MODELO") + u'|' + colunaVenda("SERIE") + u'|' +
                  colunaVenda("NUMERO_NOTAFISCAL"),
              QStringLiteral("NFCE|65|1|0"));
}

// The entry line: each sign applies to the next item only.
TEST_F(PDVLogicaTeste, EntryLineQuantityAndPriceForTheNextItemOnly)
{
    const int a = produto(QStringLiteral("A1"), "10", "50");
    logica->NovaVenda();

    quantidade(QStringLiteral("3"));
    ASSERT_TRUE(vender(QStringLiteral("789A1")));
    ASSERT_TRUE(vender(QStringLiteral("A1")));
    preco(QStringLiteral("12,50"));
    ASSERT_TRUE(vender(QStringLiteral("PRODUTO A1")));
    ASSERT_TRUE(vender(QStringLiteral("A1")));
    quantidade(QStringLiteral("2"));
    preco(QStringLiteral("0"));  // no price above 0: the catalogue's
    ASSERT_TRUE(vender(QStringLiteral("A1")));
    EXPECT_EQ(itens(), (QStringList{QStringLiteral("1|A1|3|10|0|30"), QStringLiteral("2|A1|1|10|0|10"),
                                    QStringLiteral("3|A1|1|12,5|0|12,5"), QStringLiteral("4|A1|1|10|0|10"),
                                    QStringLiteral("5|A1|2|10|0|20")}));
    EXPECT_EQ(saldo(a), dinheiro("42"));
    EXPECT_EQ(movimentos(a).size(), 5);
    EXPECT_EQ(colunaVenda("TOTAL_NF"), QStringLiteral("82,5"));
    EXPECT_EQ(colunaVenda("QTDE_PRODUTOS"), QStringLiteral("5"));
    EXPECT_EQ(logica->FItemID, 5);
    const auto t = logica->ExibirTotais();
    EXPECT_EQ(t.Quantidade + u'|' + t.Preco + u'|' + t.TotalItem + u'|' + t.Total,
              QStringLiteral("2|10,00|20,00|R$ 82,50"));

    // Seven characters before "*" are refused and stay.
    logica->AlterarTexto(QStringLiteral("1234567"));
    EXPECT_FALSE(logica->InformarQuantidade());
    EXPECT_EQ(tela.messages().last().text, QStringLiteral("Quantidade inválida."));
    EXPECT_EQ(tela.messages().last().messageTitle, QStringLiteral("ATENÇÃO"));
    // Nothing listed: Enter adds nothing.
    EXPECT_FALSE(vender(QStringLiteral("NADA DISSO")));
    EXPECT_EQ(itens().size(), 5);
}

TEST_F(PDVLogicaTeste, StockRefusedWithBothFiguresAndNoMovement)
{
    const int a = produto(QStringLiteral("A1"), "10", "2");
    logica->NovaVenda();
    quantidade(QStringLiteral("3"));
    EXPECT_FALSE(vender(QStringLiteral("A1")));
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Estoque insuficiente para o produto \"A1\".\rDisponível: 2,000, Solicitado: 3,000"));
    EXPECT_EQ(tela.messages().last().messageTitle, QStringLiteral("ESTOQUE INSUFICIENTE"));
    EXPECT_TRUE(movimentos(a).isEmpty());
    EXPECT_TRUE(itens().isEmpty());
    // Two are there to sell.
    quantidade(QStringLiteral("2"));
    EXPECT_TRUE(vender(QStringLiteral("A1")));
    EXPECT_EQ(saldo(a), Currency());
}

// With the reform on, a product without IBS/CBS is refused after its stock exit: the exit goes.
TEST_F(PDVLogicaTeste, AnItemRefusedAfterItsStockExitLeavesNoExit)
{
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET GERA_REFORMA_TRIBUTARIA = 'SIM'"));
    empresa.DefinirEmpresaAtiva(1);
    empresa.DefinirTerminalAtivo(QStringLiteral("CAIXA-01"));
    const int a = produto(QStringLiteral("A1"), "10", "5");
    logica->NovaVenda();
    EXPECT_FALSE(vender(QStringLiteral("A1")));
    EXPECT_TRUE(textosMensagens().join(u'\n').contains(QStringLiteral("sem configuração de IBS/CBS")));
    EXPECT_TRUE(movimentos(a).isEmpty());
    EXPECT_EQ(saldo(a), dinheiro("5"));
    EXPECT_TRUE(itens().isEmpty());
    EXPECT_EQ(logica->FItemID, 0);
}

TEST_F(PDVLogicaTeste, RemovingReturnsTheStockAndRenumbers)
{
    const int a = produto(QStringLiteral("A1"), "10", "10");
    const int b = produto(QStringLiteral("B2"), "5", "10");
    logica->NovaVenda();
    ASSERT_TRUE(vender(QStringLiteral("A1")));
    quantidade(QStringLiteral("2"));
    ASSERT_TRUE(vender(QStringLiteral("B2")));
    ASSERT_TRUE(vender(QStringLiteral("A1")));

    numeroItem = 2;
    ASSERT_TRUE(logica->ExcluirItem());
    EXPECT_EQ(itens(), (QStringList{QStringLiteral("1|A1|1|10|0|10"), QStringLiteral("2|A1|1|10|0|10")}));
    EXPECT_EQ(movimentos(b), (QStringList{QStringLiteral("S|2|10|8"), QStringLiteral("E|2|8|10")}));
    EXPECT_EQ(saldo(b), dinheiro("10"));
    EXPECT_EQ(colunaVenda("TOTAL_NF"), QStringLiteral("20"));
    EXPECT_EQ(logica->FItemID, 2);
    // The dialog left, or an item that is not there: nothing.
    numeroItem = 0;
    EXPECT_FALSE(logica->ExcluirItem());
    numeroItem = 9;
    EXPECT_FALSE(logica->ExcluirItem());
    EXPECT_EQ(itens().size(), 2);

    // By barcode: the first match; an unknown one says so.
    EXPECT_TRUE(logica->RemoverPorCodigoBarras(QStringLiteral("789A1")));
    EXPECT_EQ(itens(), QStringList{QStringLiteral("1|A1|1|10|0|10")});
    EXPECT_FALSE(logica->RemoverPorCodigoBarras(QStringLiteral("000")));
    EXPECT_EQ(ultimaMensagem(), QStringLiteral(" Produto não encontrado "));
    EXPECT_EQ(saldo(a), dinheiro("9"));

    // After the payment started both ways are refused.
    logica->FPagamentoIniciado = true;
    numeroItem = 1;
    EXPECT_FALSE(logica->ExcluirItem());
    EXPECT_EQ(tela.messages().last().messageTitle, QStringLiteral("Pagamento já foi iniciado"));
    EXPECT_FALSE(logica->RemoverPorCodigoBarras(QStringLiteral("789A1")));
    EXPECT_EQ(itens().size(), 1);
}

TEST_F(PDVLogicaTeste, DiscountsKeepTheAmountTypedAndThePriceTyped)
{
    produto(QStringLiteral("A1"), "1234.56", "10");
    produto(QStringLiteral("B2"), "100", "10");
    logica->NovaVenda();
    ASSERT_TRUE(vender(QStringLiteral("A1")));
    // 1,00 off 1.234,56, as the dialog gives it: 0,0810 %.
    desconto = Currency::multiplicarDividirABNT(dinheiro("1"), Currency(100), dinheiro("1234.56"), 4);
    ASSERT_TRUE(logica->DescontoItem());
    EXPECT_EQ(descontoVisto.second, dinheiro("1234.56"));
    EXPECT_EQ(itens(), QStringList{QStringLiteral("1|A1|1|1234,56|1|1233,56")});

    // A "+" price survives a re-discount.
    preco(QStringLiteral("80"));
    ASSERT_TRUE(vender(QStringLiteral("B2")));
    desconto = dinheiro("25");
    ASSERT_TRUE(logica->DescontoItem());
    EXPECT_EQ(itens().last(), QStringLiteral("2|B2|1|80|20|60"));
    desconto = dinheiro("10");
    ASSERT_TRUE(logica->DescontoItem());
    EXPECT_EQ(descontoVisto.first, dinheiro("25"));
    EXPECT_EQ(itens().last(), QStringLiteral("2|B2|1|80|8|72"));
    // The total: products less the item discounts.
    EXPECT_EQ(colunaVenda("VLR_DESCONTO"), QStringLiteral("9"));
    EXPECT_EQ(colunaVenda("TOTAL_NF"), QStringLiteral("1305,56"));

    // Left: nothing; after the payment started: refused.
    desconto.reset();
    EXPECT_FALSE(logica->DescontoItem());
    logica->FPagamentoIniciado = true;
    desconto = dinheiro("50");
    EXPECT_FALSE(logica->DescontoItem());
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Pagamento já foi iniciado. Desconto não é mais pertido."));
    EXPECT_EQ(itens().last(), QStringLiteral("2|B2|1|80|8|72"));
}

TEST_F(PDVLogicaTeste, PendingSaleRestoredKeepsItsPayments)
{
    produto(QStringLiteral("A1"), "10", "10");
    logica->NovaVenda();
    ASSERT_TRUE(vender(QStringLiteral("A1")));
    const int v = venda();
    executar(QStringLiteral("UPDATE VENDAS SET VALORRECEBIDO = 10, VALORDINHEIRO = 5, VALORCHEQUE = 5, VLR_PIX = 1, "
                            "CARTAO_NUMERO_AUTORIZACAO = 'X1' WHERE CODIGO = :V"),
             {{"V", v}});
    executar(QStringLiteral("INSERT INTO FIN_CTARECEBER (EMPRESA, IDVENDA, VALOR) VALUES (1, :V, 5)"), {{"V", v}});
    executar(QStringLiteral("INSERT INTO FIN_CARTAO (EMPRESA, IDVENDA, VALOR) VALUES (1, :V, 5)"), {{"V", v}});

    // The screen closes and opens again: the sale is offered.
    logica = std::make_unique<TFrmPDVLogica>(dm);
    logica->AoExibir();
    tela.answer(true);
    logica->NovaVenda();
    // What the customer paid stays, and the cashier is told what it is and which key drops it.
    EXPECT_TRUE(ultimaMensagem().startsWith(QStringLiteral("Esta venda já tem pagamentos recebidos, que foram mantidos")))
        << ultimaMensagem().toStdString();
    EXPECT_TRUE(ultimaMensagem().contains(QStringLiteral("F11 - Limpar pagamentos"))) << ultimaMensagem().toStdString();
    EXPECT_EQ(venda(), v);
    EXPECT_EQ(logica->FItemID, 1);
    EXPECT_EQ(linhas(QStringLiteral("SELECT VALORRECEBIDO, VALORDINHEIRO, VALORCHEQUE, VLR_PIX, "
                                    "COALESCE(CARTAO_NUMERO_AUTORIZACAO, '-') FROM VENDAS WHERE CODIGO = :V"),
                     {{"V", v}}),
              QStringList{QStringLiteral("10|5|5|1|X1")});
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM FIN_CTARECEBER")), 1);
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM FIN_CARTAO")), 1);
}

// "No" discards every pending sale of this user and terminal, each with its stock returned.
TEST_F(PDVLogicaTeste, NoToThePendingQuestionReturnsEverySalesStock)
{
    const int a = produto(QStringLiteral("A1"), "10", "10");
    const int v1 = inserirVenda();
    const int v2 = inserirVenda();
    // Coupons, as the counter writes its sales.
    executar(QStringLiteral("UPDATE VENDAS SET ID_USUARIO = 7, CUPOM = 'SIM'"));
    for (const int v : {v1, v2}) {
        executar(QStringLiteral("INSERT INTO MOV_ESTOQUE (EMPRESA, PRODUTO_CODIGO, TIPO_MOVIMENTO, SUBTIPO_MOVIMENTO, "
                                "QUANTIDADE, SALDO_ANTERIOR, SALDO_ATUAL, CANCELADO, USUARIO_ID) SELECT 1, :P, 'S', 'VENDA', 2, "
                                "ESTOQUESALDO, ESTOQUESALDO - 2, 'NAO', 7 FROM CAD_PRODUTOS WHERE CODIGO = :P"),
                 {{"P", a}});
        inserirItem(v, 1, a, {{"QUANTIDADE", moeda("2")}});
        executar(QStringLiteral("INSERT INTO FIN_CARTAO (EMPRESA, IDVENDA, VALOR) VALUES (1, :V, 5)"), {{"V", v}});
    }
    ASSERT_EQ(saldo(a), dinheiro("6"));
    tela.answer(false);
    logica->NovaVenda();
    EXPECT_EQ(saldo(a), dinheiro("10"));
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM VENDAS WHERE CODIGO IN (:A, :B)"), {{"A", v1}, {"B", v2}}), 0);
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM FIN_CARTAO")), 0);
    // And a new, empty sale is open.
    EXPECT_TRUE(logica->FVendaIniciada);
    EXPECT_GT(venda(), v2);
    EXPECT_TRUE(itens().isEmpty());
}

TEST_F(PDVLogicaTeste, CancelTakesTheSaleItsStockAndItsPaymentRows)
{
    const int a = produto(QStringLiteral("A1"), "10", "10");
    logica->NovaVenda();
    quantidade(QStringLiteral("4"));
    ASSERT_TRUE(vender(QStringLiteral("A1")));
    const int v = venda();
    executar(QStringLiteral("INSERT INTO FIN_CTARECEBER (EMPRESA, IDVENDA, VALOR) VALUES (1, :V, 5)"), {{"V", v}});
    executar(QStringLiteral("INSERT INTO FIN_CARTAO (EMPRESA, IDVENDA, VALOR) VALUES (1, :V, 5)"), {{"V", v}});
    tela.answer(false);
    logica->ConfirmarCancelamento();
    EXPECT_TRUE(logica->FVendaIniciada);
    tela.answer(true);
    logica->ConfirmarCancelamento();
    EXPECT_FALSE(logica->FVendaIniciada);
    EXPECT_EQ(saldo(a), dinheiro("10"));
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM VENDAS")), 0);
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM VENDAS_ITENS")), 0);
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM FIN_CTARECEBER")), 0);
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM FIN_CARTAO")), 0);

    // Leaving with an open sale asks, and Yes cancels it.
    logica->NovaVenda();
    ASSERT_TRUE(vender(QStringLiteral("A1")));
    tela.answer(false);
    EXPECT_FALSE(logica->SairPDV());
    tela.answer(true);
    EXPECT_TRUE(logica->SairPDV());
    EXPECT_EQ(saldo(a), dinheiro("10"));
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM VENDAS")), 0);
}

// A second attachment holds the second product past the lock timeout: the cancel fails and
// leaves the sale, its stock and its rows as they were (no return of the first item stays).
TEST_F(PDVLogicaTeste, ACancelThatFailsHalfWayLeavesEverything)
{
    const int a = produto(QStringLiteral("A1"), "10", "10");
    const int b = produto(QStringLiteral("B2"), "10", "10");
    logica->NovaVenda();
    ASSERT_TRUE(vender(QStringLiteral("A1")));
    ASSERT_TRUE(vender(QStringLiteral("B2")));
    const int v = venda();
    executar(QStringLiteral("INSERT INTO FIN_CARTAO (EMPRESA, IDVENDA, VALOR) VALUES (1, :V, 5)"), {{"V", v}});

    Connection outra;
    outra.open(banco.banco().params());
    outra.defaultTransaction().start();
    Query trava(outra, QStringLiteral("SELECT CODIGO FROM CAD_PRODUTOS WHERE CODIGO = :P FOR UPDATE WITH LOCK"));
    trava.param(QStringLiteral("P")).setInteger(b);
    trava.open();

    EXPECT_FALSE(logica->CancelarVenda());
    outra.defaultTransaction().rollback();
    outra.close();
    EXPECT_TRUE(textosMensagens().join(u'\n').contains(QStringLiteral("Erro ao cancelar venda: ")));
    EXPECT_TRUE(logica->FVendaIniciada);
    EXPECT_EQ(venda(), v);
    EXPECT_EQ(itens().size(), 2);
    EXPECT_EQ(saldo(a), dinheiro("9"));
    EXPECT_EQ(saldo(b), dinheiro("9"));
    EXPECT_EQ(movimentos(a).size(), 1);
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM FIN_CARTAO")), 1);
    // Retried, it goes through once.
    EXPECT_TRUE(logica->CancelarVenda());
    EXPECT_EQ(saldo(a), dinheiro("10"));
    EXPECT_EQ(saldo(b), dinheiro("10"));
}

TEST_F(PDVLogicaTeste, ScaleProductsAskTheirWeight)
{
    const int p = produto(QStringLiteral("QJ"), "40", "10", {{"BALANCA", QStringLiteral("SIM")}});
    logica->NovaVenda();
    // The weight dialog left: nothing added, no stock moved.
    peso.reset();
    EXPECT_FALSE(vender(QStringLiteral("QJ")));
    EXPECT_EQ(logica->TextoStatus, QStringLiteral("Coloque produto na balança. E pressione / "));
    peso = Currency();
    EXPECT_FALSE(vender(QStringLiteral("QJ")));
    EXPECT_TRUE(movimentos(p).isEmpty());
    peso = dinheiro("0.345");
    ASSERT_TRUE(vender(QStringLiteral("QJ")));
    EXPECT_EQ(itens(), QStringList{QStringLiteral("1|QJ|0,345|40|0|13,8")});

    // "/" weighs again: the item returned and added again with the new weight, one transaction.
    peso = dinheiro("1.5");
    ASSERT_TRUE(logica->Repesar());
    EXPECT_EQ(itens(), QStringList{QStringLiteral("1|QJ|1,5|40|0|60")});
    EXPECT_EQ(movimentos(p), (QStringList{QStringLiteral("S|0,345|10|9,655"), QStringLiteral("E|0,345|9,655|10"),
                                          QStringLiteral("S|1,5|10|8,5")}));
    // More than there is: refused, and the item stays as it was.
    peso = dinheiro("20");
    EXPECT_FALSE(logica->Repesar());
    EXPECT_EQ(itens(), QStringList{QStringLiteral("1|QJ|1,5|40|0|60")});
    EXPECT_EQ(saldo(p), dinheiro("8.5"));

    // A product that is not weighed.
    produto(QStringLiteral("A1"), "10", "10");
    ASSERT_TRUE(vender(QStringLiteral("A1")));
    EXPECT_FALSE(logica->Repesar());
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Peso não se aplica a esse produto."));

    // An item of the scale still unweighed stops the next action.
    executar(QStringLiteral("UPDATE VENDAS_ITENS SET BALANCA = 'S', QUANTIDADE = 0 WHERE ITEM = 2"));
    logica->AtualizarItens();
    EXPECT_FALSE(logica->VerificarPesagem());
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Produto [PRODUTO A1] ainda não foi pesado na balança"));
    EXPECT_FALSE(vender(QStringLiteral("A1")));
    EXPECT_EQ(itens().size(), 2);
}

// A weight typed with "*" before a scale product is its quantity, as "2*" is for any product: no
// weight is asked. Without one (or with 0) the weight dialog asks as before.
using PrimeiroDiaDaLojaBalanca = PDVLogicaTeste;
TEST_F(PrimeiroDiaDaLojaBalanca, AWeightTypedBeforeAScaleProductIsItsQuantity)
{
    const int p = produto(QStringLiteral("QJ"), "40", "10", {{"BALANCA", QStringLiteral("SIM")}});
    int perguntas = 0;
    logica->Dialogos.PesoManual = [&] {
        ++perguntas;
        return peso;
    };
    peso = dinheiro("1.2");
    logica->NovaVenda();
    quantidade(QStringLiteral("0,350"));
    ASSERT_TRUE(vender(QStringLiteral("QJ")));
    EXPECT_EQ(perguntas, 0);
    EXPECT_EQ(itens(), QStringList{QStringLiteral("1|QJ|0,35|40|0|14")});
    EXPECT_EQ(movimentos(p), QStringList{QStringLiteral("S|0,35|10|9,65")});
    // The register writes "SIM" for a scale product: the screen and the receipt show the weight,
    // not a whole number, and the sale counts one weighed item.
    EXPECT_EQ(logica->ExibirTotais().Quantidade, QStringLiteral("0,350"));
    EXPECT_EQ(colunaVenda("QTDITENSBALANCA"), QStringLiteral("1"));
    const QStringList cupom = TCupomNaoFiscal(dm.DBConexao).Linhas(logica->VendaID(), {});
    const QStringList linhaQueijo = cupom.filter(QStringLiteral("QJ"));
    ASSERT_EQ(linhaQueijo.size(), 1) << cupom.join(u'\n').toStdString();
    EXPECT_TRUE(linhaQueijo.first().contains(QStringLiteral(" 0,350 "))) << linhaQueijo.first().toStdString();
    // The typed weight was for that item only; "0*" is no weight.
    ASSERT_TRUE(vender(QStringLiteral("QJ")));
    quantidade(QStringLiteral("0"));
    ASSERT_TRUE(vender(QStringLiteral("QJ")));
    EXPECT_EQ(perguntas, 2);
    EXPECT_EQ(itens(), (QStringList{QStringLiteral("1|QJ|0,35|40|0|14"), QStringLiteral("2|QJ|1,2|40|0|48"),
                                    QStringLiteral("3|QJ|1,2|40|0|48")}));
}

// With a scale set up in Binarios/Zavo.ini, "/" reads it: the item weighed again with the scale's
// weight; a reading code gives its message and leaves the item and its stock as they were.
TEST_F(PDVLogicaTeste, SlashReadsTheScale)
{
    PtyPair par;
    ScaleSimulator balanca(par.farEnd(), {ScaleSimulator::Step::weight("01250"), ScaleSimulator::Step::fill('S')});
    ASSERT_TRUE(QDir().mkpath(raiz.file(QStringLiteral("Binarios"))));
    QFile ini(raiz.file(QStringLiteral("Binarios/Zavo.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[BALANCA]\r\nModelo=balEnqStx\r\nPorta=%1\r\nTimeOut=300\r\nBaudrate=4800\r\n")
                  .arg(par.nearEnd())
                  .toUtf8());
    ini.close();
    const int p = produto(QStringLiteral("QJ"), "40", "10", {{"BALANCA", QStringLiteral("SIM")}});
    logica->NovaVenda();
    peso = dinheiro("0.345");
    ASSERT_TRUE(vender(QStringLiteral("QJ")));

    peso = dinheiro("9");  // the typed weight is not asked for while a scale is set up
    ASSERT_TRUE(logica->Repesar());
    EXPECT_EQ(itens(), QStringList{QStringLiteral("1|QJ|1,25|40|0|50")});
    EXPECT_EQ(saldo(p), dinheiro("8.75"));
    EXPECT_EQ(balanca.requests(), 1);

    EXPECT_FALSE(logica->Repesar());
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Sobrecarga de Peso."));
    EXPECT_EQ(itens(), QStringList{QStringLiteral("1|QJ|1,25|40|0|50")});
    EXPECT_EQ(movimentos(p).size(), 3);
    EXPECT_EQ(saldo(p), dinheiro("8.75"));
}

TEST_F(PDVLogicaTeste, ScaleReadingCodes)
{
    const struct
    {
        const char* leitura;
        const char* texto;
    } casos[] = {
        {"0", "TimeOut (coloque o produto sobre a Balança)\r\nTente nova leitura do peso."},
        {"-1", "Peso Instável.\r\nTente nova leitura do peso."},
        {"-2", "Peso Negativo."},
        {"-9", "Peso não foi recebido."},
        {"-10", "Sobrecarga de Peso."},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TFrmPDVLogica::MensagemLeituraBalanca(dinheiro(c.leitura)), QString::fromUtf8(c.texto)) << c.leitura;
}

TEST_F(PDVLogicaTeste, CustomerAndSellerOfTheSale)
{
    executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, EMPRESA, NOME, CPF_CNPJ) VALUES (50, 1, 'MARIA', "
                            "'529.982.247-25')"));
    executar(QStringLiteral("INSERT INTO CAD_COLABORADOR (CODIGO, NOME, CLASSIFICACAO) VALUES (3, 'JOAO', 'VENDEDOR')"));
    logica->NovaVenda();
    std::optional<QString> documento = QStringLiteral("52998224725");
    logica->Dialogos.Documento = [&documento] { return documento; };
    logica->IdentificarCliente();
    EXPECT_EQ(logica->TextoStatus, QStringLiteral("CLIENTE: MARIA"));
    EXPECT_EQ(colunaVenda("ID_CLIENTE") + u'|' + colunaVenda("CLIENTE_CPFCNPJ"), QStringLiteral("50|52998224725"));
    documento = QStringLiteral("11222333000181");
    logica->IdentificarCliente();
    EXPECT_EQ(logica->TextoStatus, QStringLiteral("[CPF foi informado pelo Cliente]"));
    EXPECT_EQ(colunaVenda("CLIENTE_CPFCNPJ"), QStringLiteral("11222333000181"));
    documento = QString();
    logica->IdentificarCliente();
    EXPECT_EQ(logica->TextoStatus, QString());
    EXPECT_EQ(colunaVenda("ID_CLIENTE") + u'|' + colunaVenda("CLIENTE_CPFCNPJ"), QStringLiteral("|"));

    int visto = -1;
    logica->Dialogos.Vendedor = [&visto](int atual) {
        visto = atual;
        return std::pair<int, QString>{3, QStringLiteral("JOAO")};
    };
    logica->SelecionarVendedor();
    EXPECT_EQ(visto, 0);
    EXPECT_EQ(colunaVenda("ID_VENDEDOR"), QStringLiteral("3"));
    EXPECT_EQ(logica->TextoVendedor, QStringLiteral("Vendedor:JOAO"));
    logica->SelecionarVendedor();
    EXPECT_EQ(visto, 3);
}

TEST_F(PDVLogicaTeste, ChecksStopTheAction)
{
    // No sale: Enter asks for F3.
    EXPECT_FALSE(vender(QStringLiteral("A1")));
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Inicie uma nova venda, pressionando F3"));
    // A closed register.
    executar(QStringLiteral("UPDATE CAIXA SET STATUS = 'FECHADO'"));
    logica->NovaVenda();
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Caixa está fechado: Abra o Caixa"));
    EXPECT_EQ(logica->FSituacaoCaixa, QStringLiteral("FECHADO"));
    EXPECT_FALSE(logica->FVendaIniciada);
    // No operator.
    executar(QStringLiteral("UPDATE CAIXA SET STATUS = 'ABERTO'"));
    usuario.IniciarSessao(0, QString(), QString());
    EXPECT_FALSE(logica->CheckOperador());
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Caixa sem operador(a)... Informe operador(a) de caixa."));
    EXPECT_EQ(tela.messages().last().messageTitle, QStringLiteral("Status do Caixa"));
}

TEST_F(PDVLogicaTeste, ReopeningAVanishedSale)
{
    logica->NovaVenda();
    const int v = venda();
    executar(QStringLiteral("DELETE FROM VENDAS WHERE CODIGO = :V"), {{"V", v}});
    logica->ReabrirTabela();
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Venda não encontrada após reabrir tabela"));
    EXPECT_EQ(tela.messages().last().messageTitle, QStringLiteral("Erro"));
}

TEST_F(PDVLogicaTeste, TimerTexts)
{
    EXPECT_EQ(TFrmPDVLogica::TextoTimer1(), QStringLiteral("Data/Hora: 31/07/2025 10:20:30"));
    const QDate hoje(2025, 7, 31);
    EXPECT_FALSE(TFrmPDVLogica::AvisoVencimentoCertificado(hoje.addDays(31), hoje));
    EXPECT_EQ(TFrmPDVLogica::AvisoVencimentoCertificado(hoje.addDays(30), hoje).value_or(QString()),
              QStringLiteral("O certificado digital vencerá em: 30 dias.\rPro Favor, programe-se para atualizálo até a "
                             "tada de 30/08/2025\rpara não prejudicar o processo de emissão de notas fiscais."));
    EXPECT_TRUE(TFrmPDVLogica::AvisoVencimentoCertificado(hoje.addDays(5), hoje)->contains(QStringLiteral(": 05 dias.")));
    // A fiscal NFC-e terminal without certificate is told so; the sale still starts.
    executar(QStringLiteral("UPDATE CONFIG_TERMINAIS SET PDVTIPOFISCAL = 'FISCAL'"));
    empresa.RecarregarTerminais();
    empresa.DefinirTerminalAtivo(QStringLiteral("CAIXA-01"));
    logica->NovaVenda();
    EXPECT_EQ(tela.messages().first().messageTitle, QStringLiteral("Certificado Digital"));
    EXPECT_TRUE(logica->FVendaIniciada);
}

// F12: a sales order imported into a new sale, with no window.
// Item entry sells exactly what was typed: amounts read one way, the exact code first, a removal
// that names its item, a lower price only with the discount right.
using BalcaoExatoPDV = PDVLogicaTeste;

TEST_F(BalcaoExatoPDV, TypedAmountsMeanWhatABrazilianCashierMeans)
{
    produto(QStringLiteral("QJ"), "40", "10", {{"BALANCA", QStringLiteral("SIM")}});
    produto(QStringLiteral("A1"), "10", "100");
    int perguntas = 0;
    logica->Dialogos.PesoManual = [&] {
        ++perguntas;
        return std::optional<Currency>(dinheiro("1"));
    };
    logica->NovaVenda();
    struct Caso
    {
        const char* digitado;
        bool quantidade; // "*", else "+"
        const char* codigo;
        const char* item;   // REFERENCIA|QUANTIDADE|VLR_UNIT|VLR_DESCONTO|VLR_TOTAL of the item added next
        const char* recusa; // "" when taken
    };
    const Caso casos[] = {
        {"0.350", true, "QJ", "QJ|0,35|40|0|14", ""},
        {"0,350", true, "QJ", "QJ|0,35|40|0|14", ""},
        {"1.234,50", false, "A1", "A1|1|1234,5|0|1234,5", ""},
        {"4.99", false, "A1", "A1|1|4,99|0|4,99", ""},
        {"12,5.0", true, "A1", "A1|1|10|0|10", "Valor \"12,5.0\" inválido: ponto depois da vírgula."},
        {"1.234", true, "A1", "A1|1|10|0|10",
         "Valor \"1.234\" inválido: pode ser milhar ou decimal. Use a vírgula para os decimais (1,234) ou escreva o "
         "milhar sem ponto (1234)."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.digitado);
        tela.clear();
        logica->AlterarTexto(QString::fromUtf8(c.digitado));
        const bool aceito = c.quantidade ? logica->InformarQuantidade() : logica->InformarPreco();
        EXPECT_EQ(aceito, *c.recusa == '\0');
        EXPECT_EQ(ultimaMensagem(), QString::fromUtf8(c.recusa));
        // A refused text stays in the field; the cashier types the code over it.
        EXPECT_EQ(logica->Entrada.EdtProdutoP, aceito ? QString() : QString::fromUtf8(c.digitado));
        ASSERT_TRUE(vender(QString::fromLatin1(c.codigo)));
        EXPECT_EQ(itens().last().section(u'|', 1), QString::fromUtf8(c.item));
    }
    // The weights were typed: the dialog was never asked.
    EXPECT_EQ(perguntas, 0);
}

TEST_F(BalcaoExatoPDV, ARemovalNeedsACode)
{
    // A bulk product without barcode: its item's barcode is empty.
    const int granel = produto(QStringLiteral("GR"), "8", "10");
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET CODIGO_BARRA = NULL WHERE CODIGO = :P"), {{"P", granel}});
    executar(QStringLiteral("DELETE FROM CAD_PRODUTOS_CODBARRAS WHERE ID_PRODUTO = :P"), {{"P", granel}});
    const int a = produto(QStringLiteral("A1"), "10", "10");
    logica->NovaVenda();
    ASSERT_TRUE(vender(QStringLiteral("GR")));
    ASSERT_TRUE(vender(QStringLiteral("A1")));
    const QStringList vendidos = itens();
    const std::pair<const char*, const char*> casos[] = {
        {"", "Informe o código de barras do item a remover. Nenhum item foi removido."},
        {"   ", "Informe o código de barras do item a remover. Nenhum item foi removido."},
        {"7890000000000", " Produto não encontrado "},
    };
    for (const auto& [codigo, mensagem] : casos) {
        SCOPED_TRACE(codigo);
        EXPECT_FALSE(logica->RemoverPorCodigoBarras(QString::fromLatin1(codigo)));
        EXPECT_EQ(ultimaMensagem(), QString::fromUtf8(mensagem));
        EXPECT_EQ(itens(), vendidos);
        EXPECT_EQ(saldo(granel), dinheiro("9"));
        EXPECT_EQ(saldo(a), dinheiro("9"));
    }
    // The item's own barcode still removes it.
    EXPECT_TRUE(logica->RemoverPorCodigoBarras(QStringLiteral("789A1")));
    EXPECT_EQ(itens(), QStringList{QStringLiteral("1|GR|1|8|0|8")});
    EXPECT_EQ(saldo(a), dinheiro("10"));
}

TEST_F(BalcaoExatoPDV, TheExactCodeWinsAndAProductWithoutStockIsRefused)
{
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET CONF_ESTOQUENEGATIVO = 'NAO'"));
    empresa.DefinirEmpresaAtiva(1);
    empresa.DefinirTerminalAtivo(QStringLiteral("CAIXA-01"));
    // Ordered by description, "100" comes first in the list of "10".
    produto(QStringLiteral("10"), "1", "50", {{"DESCRICAO", QStringLiteral("PÃO FRANCÊS")}});
    produto(QStringLiteral("100"), "25", "50", {{"DESCRICAO", QStringLiteral("ARROZ 5KG")}});
    // Without stock, "20" is out of the list; "200" begins alike and has some.
    const int semEstoque = produto(QStringLiteral("20"), "6", "0", {{"DESCRICAO", QStringLiteral("LEITE")}});
    produto(QStringLiteral("200"), "9", "50", {{"DESCRICAO", QStringLiteral("DOCE DE LEITE")}});
    logica->NovaVenda();
    for (const auto& [digitado, referencia] : {std::pair{"10", "10"}, std::pair{"100", "100"}, std::pair{"789100", "100"},
                                                std::pair{"78910", "10"}}) {
        SCOPED_TRACE(digitado);
        ASSERT_TRUE(vender(QString::fromLatin1(digitado)));
        EXPECT_EQ(itens().last().section(u'|', 1, 1), QString::fromLatin1(referencia));
    }
    const int vendidos = itens().size();
    EXPECT_FALSE(vender(QStringLiteral("20")));
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Estoque insuficiente para o produto \"20\".\rDisponível: 0,000, "
                                               "Solicitado: 1,000"));
    EXPECT_EQ(itens().size(), vendidos);
    EXPECT_TRUE(movimentos(semEstoque).isEmpty());
    // F8's choice is added by its code: "LEITE" is never searched again as text.
    EXPECT_FALSE(logica->AdicionarReferencia(QStringLiteral("20")));
    EXPECT_EQ(itens().size(), vendidos);
    ASSERT_TRUE(logica->AdicionarReferencia(QStringLiteral("200")));
    EXPECT_EQ(itens().last().section(u'|', 1, 1), QStringLiteral("200"));
    // A row the cashier moved to in the list wins over the exact code.
    logica->AlterarTexto(QStringLiteral("10"));
    logica->Modulo().QryPesqProd->setCurrentRow(1);
    ASSERT_TRUE(logica->AdicionarItem());
    EXPECT_EQ(itens().last().section(u'|', 1, 1), QStringLiteral("10"));
    // Nothing matches: said, nothing added.
    EXPECT_FALSE(vender(QStringLiteral("XYZ")));
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Produto \"XYZ\" não encontrado."));
}

TEST_F(BalcaoExatoPDV, ATypedPriceBelowTheProductsNeedsTheDiscountRight)
{
    const int b = produto(QStringLiteral("B2"), "100", "10");
    // A cashier, not an administrator.
    executar(QStringLiteral("UPDATE CAD_USUARIO SET NIVEL = 'USUARIO' WHERE CODIGO = 7"));
    usuario.IniciarSessao(7, QStringLiteral("ANA"), QStringLiteral("ana"));
    logica->NovaVenda();
    preco(QStringLiteral("0,01"));
    EXPECT_FALSE(vender(QStringLiteral("B2")));
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Preço informado (R$ 0,01) abaixo do preço do produto (R$ 100,00) é um "
                                               "desconto.\rVocê não tem permissão para dar desconto."));
    EXPECT_TRUE(itens().isEmpty());
    EXPECT_EQ(saldo(b), dinheiro("10"));
    // Above the product's price is no discount.
    preco(QStringLiteral("120"));
    ASSERT_TRUE(vender(QStringLiteral("B2")));
    // With the right, as Shift+D asks it.
    executar(QStringLiteral("INSERT INTO PERMISSAO_USUARIO (IDUSUARIO, IDFORMULARIO, IDEMPRESA, PERMISSAO_VISUALIZAR, "
                            "STATUS_PERMISSAO) SELECT 7, IDFORMULARIO, 1, 'SIM', 'ATIVA' FROM FORMULARIO "
                            "WHERE NOME_FORMULARIO = 'FrmDescontoVenda'"));
    usuario.CarregarPermissoes();
    preco(QStringLiteral("80"));
    ASSERT_TRUE(vender(QStringLiteral("B2")));
    EXPECT_EQ(itens(), (QStringList{QStringLiteral("1|B2|1|120|0|120"), QStringLiteral("2|B2|1|80|0|80")}));
    EXPECT_EQ(saldo(b), dinheiro("8"));
}

class PDVImportacaoPedido : public PDVLogicaTeste
{
protected:
    void SetUp() override
    {
        PDVLogicaTeste::SetUp();
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET CONF_ESTOQUENEGATIVO = 'NAO'"));
        empresa.DefinirEmpresaAtiva(1);
        empresa.DefinirTerminalAtivo(QStringLiteral("CAIXA-01"));
        executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, EMPRESA, NOME, CPF_CNPJ) "
                                "VALUES (5, 1, 'CLIENTE SP', '12345678909')"));
        executar(QStringLiteral("INSERT INTO CAD_COLABORADOR (CODIGO, EMPRESA, NOME) VALUES (4, 1, 'VENDEDOR')"));
        executar(QStringLiteral("INSERT INTO CAD_FORMAPAGTO (CODIGO, NOME) VALUES (3, 'A VISTA')"));
        FA = produto(QStringLiteral("A1"), "10", "5");
        FB = produto(QStringLiteral("B2"), "4", "5");
        logica->Dialogos.PedidoProcurar = [this] { return FPedido; };
    }
    // Order `codigo` (customer 5, seller 4, method 3) with items "REF:QTDE:PRECO:PCT".
    void pedido(int codigo, const QStringList& itens, const char* status = "ABERTO")
    {
        executar(QStringLiteral("INSERT INTO PEDIDOS (CODIGO, EMPRESA, DATA, DATA_ENTREGA, TIPO, CLIENTE, VENDEDOR, "
                                "FORMAPAGTO, STATUS, VLR_TOTAL) VALUES (:C, 1, '2025-07-30', '2025-08-02', 'VENDA', 5, 4, "
                                "3, :S, 1234.5)"),
                 {{"C", codigo}, {"S", QString::fromLatin1(status)}});
        int n = 0;
        for (const QString& i : itens) {
            const QStringList c = i.split(u':');
            const Currency qtde = dinheiro(c.at(1).toLatin1().constData());
            const Currency preco = dinheiro(c.at(2).toLatin1().constData());
            const Currency pct = dinheiro(c.at(3).toLatin1().constData());
            const Currency bruto = Currency::multiplicarDividirABNT(qtde, preco, Currency(1), 2);
            const Currency valor = Currency::multiplicarDividirABNT(bruto, pct, Currency(100), 2);
            executar(QStringLiteral("INSERT INTO PEDIDOS_ITENS (CODIGO, ITEM, EMPRESA, REFERENCIA, QTDE, VLR_UNIT, "
                                    "DESCONTO, VLR_DESCONTO, VLR_TOTAL) VALUES (:C, :I, 1, :R, :Q, :P, :D, :VD, :T)"),
                     {{"C", codigo},
                      {"I", ++n},
                      {"R", c.at(0)},
                      {"Q", QVariant::fromValue(qtde)},
                      {"P", QVariant::fromValue(preco)},
                      {"D", QVariant::fromValue(pct)},
                      {"VD", QVariant::fromValue(valor)},
                      {"T", QVariant::fromValue(bruto - valor)}});
        }
    }
    // F12 on order `codigo`; `pergunta`: the summary is asked, answered `sim`.
    bool importar(int codigo, bool pergunta = true, bool sim = true)
    {
        FPedido = codigo;
        tela.clear();
        if (pergunta)
            tela.answer(sim);
        return logica->ImportarPedido();
    }
    // A fresh screen (the previous one closed without a cancel).
    void reabrirTela()
    {
        logica = std::make_unique<TFrmPDVLogica>(dm);
        logica->Dialogos.PedidoProcurar = [this] { return FPedido; };
        logica->AoExibir();
    }

    int FA = 0;
    int FB = 0;
    int FPedido = 0;
};

TEST_F(PDVImportacaoPedido, TheOrderBecomesASaleWithItsPricesDiscountsStockAndHeader)
{
    pedido(500, {QStringLiteral("A1:2:8.5:10"), QStringLiteral("B2:1:0:0")});
    ASSERT_TRUE(importar(500)) << ultimaMensagem().toStdString();
    ASSERT_GE(tela.messages().size(), 2);
    EXPECT_EQ(tela.messages().at(0).text,
              QStringLiteral("PEDIDO.......: 500\r\nDATA.........: 30/07/2025\r\nDATA ENTREGA.: 02/08/2025\r\n"
                             "CLIENTE......: CLIENTE SP\r\nVALOR TOTAL..: 1.234,50"));
    EXPECT_EQ(tela.messages().at(0).messageTitle, QStringLiteral("Importar Pedido de Venda"));
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Pedido importado com sucesso. \r\nConclua o pagamento da venda."));
    EXPECT_EQ(tela.messages().last().messageTitle, QStringLiteral("Importação de Pedido [500]"));
    // The order's price (the product's when the order has none) and its discount percentage.
    EXPECT_EQ(itens(), (QStringList{QStringLiteral("1|A1|2|8,5|1,7|15,3"), QStringLiteral("2|B2|1|4|0|4")}));
    EXPECT_EQ(movimentos(FA), QStringList{QStringLiteral("S|2|5|3")});
    EXPECT_EQ(movimentos(FB), QStringList{QStringLiteral("S|1|5|4")});
    EXPECT_EQ(linhas(QStringLiteral("SELECT ID_PEDIDO, ID_CLIENTE, CLIENTE_CPFCNPJ, ID_VENDEDOR, ID_FORMAPAGTO "
                                    "FROM VENDAS WHERE CODIGO = :V"),
                     {{"V", venda()}}),
              QStringList{QStringLiteral("500|5|12345678909|4|3")});
    EXPECT_EQ(logica->FItemID, 2);
    EXPECT_EQ(logica->mCliente.Nome, QStringLiteral("CLIENTE SP"));

    // While the sale is open, or once a payment started, F12 is refused.
    EXPECT_FALSE(importar(500, false));
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Venda já foi iniciada. Conclua ou cancele a venda atual antes de\r"
                                               "importar um novo Pedido de Venda."));
    EXPECT_EQ(tela.messages().last().messageTitle, QStringLiteral("Importação de Pedido"));
    logica->FVendaIniciada = false;
    logica->FPagamentoIniciado = true;
    EXPECT_FALSE(importar(500, false));
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Pagamento já foi iniciado. Conclua ou cancele a venda atual antes\r"
                                               "de importar um novo Pedido de Venda."));
}

// Orders stay in their company: company 1's F12 neither lists, imports nor bills company 2's
// order, and an item whose reference both companies use takes company 1's product only.
TEST_F(PDVImportacaoPedido, VendaNoEstadoVistoPedidosFicamNaSuaEmpresa)
{
    // Company 2's product under company 1's reference, and its open order.
    const int deOutra = inserirProduto({{"REFERENCIA", QStringLiteral("A1")}, {"DESCRICAO", QStringLiteral("A1 DA EMPRESA 2")},
                                        {"PRC_VENDA", moeda("10")}, {"ESTOQUESALDO", moeda("7")},
                                        {"ATIVO", QStringLiteral("SIM")}, {"EMPRESA", 2}});
    pedido(600, {QStringLiteral("A1:1:10:0")});
    executar(QStringLiteral("UPDATE PEDIDOS SET EMPRESA = 2 WHERE CODIGO = 600"));
    executar(QStringLiteral("UPDATE PEDIDOS_ITENS SET EMPRESA = 2 WHERE CODIGO = 600"));
    EXPECT_TRUE(TFrmPDVLogica::ConfigPedidoProcurar().Filtro.contains(QStringLiteral("EMPRESA = 1")));
    EXPECT_FALSE(importar(600, false));
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Pedido 600 não está em aberto."));
    EXPECT_FALSE(logica->FVendaIniciada);
    EXPECT_EQ(valor(QStringLiteral("SELECT STATUS FROM PEDIDOS WHERE CODIGO = 600")), QStringLiteral("ABERTO"));

    // Company 1's order: its item is company 1's A1; company 2's stock never moves.
    pedido(601, {QStringLiteral("A1:1:10:0")});
    ASSERT_TRUE(importar(601)) << ultimaMensagem().toStdString();
    EXPECT_EQ(movimentos(FA), QStringList{QStringLiteral("S|1|5|4")});
    EXPECT_TRUE(movimentos(deOutra).isEmpty());
    EXPECT_EQ(saldo(deOutra), Currency(7));
}

TEST_F(PDVImportacaoPedido, WhatStopsAnImportAndWhatItLeaves)
{
    pedido(501, {});
    pedido(502, {QStringLiteral("A1:1:10:0"), QStringLiteral("ZZ:1:3:0")});
    pedido(503, {QStringLiteral("A1:2:10:0"), QStringLiteral("B2:0:4:0")});
    pedido(504, {QStringLiteral("A1:1:10:0"), QStringLiteral("B2:9:4:0")});
    pedido(505, {QStringLiteral("A1:1:10:0")}, "FATURADO");
    pedido(506, {QStringLiteral("A1:1:10:0")});
    executar(QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, STATUS, ID_PEDIDO, ID_USUARIO, NOME_TERMINAL) "
                            "VALUES (900, 1, 'ABERTO', 506, 9, 'CAIXA-09')"));
    struct Caso
    {
        int pedido;
        bool pergunta;
        const char* mensagem;
        // Items of the open sale afterwards ("" for no sale started) and the A1 balance.
        QStringList itens;
        const char* saldoA;
        const char* titulo;
    };
    const QList<Caso> casos{
        {501, true, "Não há itens no pedido de venda.", {}, "5", nullptr},
        {505, false, "Pedido 505 não está em aberto.", {}, "5", nullptr},
        {506, false, "Pedido 506 já está em uma venda aberta.", {}, "5", nullptr},
        // An item the sale cannot take undoes the whole import: no item, no sale, the order open.
        {502, true, "O pedido 502 não foi importado: Produto \"ZZ\" informado não existe.", {}, "5", nullptr},
        // A quantity 0 is refused by the stock exit, which comes before the taxes.
        {503, true, "O pedido 503 não foi importado: Erro ao atualizar estoque do produto \"B2\".", {}, "5", nullptr},
        {504, true, "O pedido 504 não foi importado: Estoque insuficiente para o produto \"B2\". Disponível: 5,000, "
                    "Solicitado: 9,000", {}, "5", nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.pedido);
        reabrirTela();
        EXPECT_FALSE(importar(c.pedido, c.pergunta));
        EXPECT_TRUE(ultimaMensagem().startsWith(QString::fromUtf8(c.mensagem))) << ultimaMensagem().toStdString();
        EXPECT_EQ(tela.messages().last().messageTitle,
                  c.titulo ? QString::fromUtf8(c.titulo) : QStringLiteral("Importação de Pedido [%1]").arg(c.pedido));
        EXPECT_EQ(logica->FVendaIniciada, !c.itens.isEmpty());
        EXPECT_EQ(saldo(FA), dinheiro(c.saldoA));
        // No sale on this terminal, and no sale names the order.
        EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM VENDAS WHERE NOME_TERMINAL = 'CAIXA-01'")), 0);
        EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM VENDAS WHERE ID_PEDIDO = %1 AND CODIGO <> 900").arg(c.pedido)),
                  0);
    }
    EXPECT_EQ(saldo(FB), dinheiro("5"));

    // "No" to the summary: nothing starts.
    reabrirTela();
    executar(QStringLiteral("DELETE FROM VENDAS WHERE CODIGO = 900"));
    EXPECT_FALSE(importar(506, true, false));
    EXPECT_EQ(tela.messages().last().messageTitle, QStringLiteral("Importar Pedido de Venda"));
    EXPECT_FALSE(logica->FVendaIniciada);
}

// F5: the conclusion of the sale with the payment screen answered by a script and the scripted
// NFC-e service.
class PDVConclusao : public PDVLogicaTeste
{
protected:
    void SetUp() override
    {
        PDVLogicaTeste::SetUp();
        TUtilitarios::DefinirPausaNumeroNFCe([] { return 0; });
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFCE_SEQUENCIA = 41, PIX_IDBANCO = 1, NFE_CERTIFICADO_NUMSERIE = '1234', "
                                "NFE_AMBIENTE = '1'"));
        conta(1, "0");
        empresa.DefinirEmpresaAtiva(1);
        empresa.DefinirTerminalAtivo(QStringLiteral("CAIXA-01"));
        produto(QStringLiteral("A1"), "40", "100");
        nfce = std::make_unique<ServicoNFCeFalso>(dm);
        logica->ServicoNFCe = nfce.get();
        logica->Dialogos.Pagamento = [this](int venda) -> std::optional<TFrmPDVLogica::TPagamento> {
            vendasPagas << venda;
            return pagamento;
        };
    }
    void TearDown() override
    {
        Checkpoint::setHandler({});
        TUtilitarios::DefinirPausaNumeroNFCe({});
        PDVLogicaTeste::TearDown();
    }
    void fiscal()
    {
        executar(QStringLiteral("UPDATE CONFIG_TERMINAIS SET PDVTIPOFISCAL = 'FISCAL'"));
        empresa.RecarregarTerminais();
        empresa.DefinirTerminalAtivo(QStringLiteral("CAIXA-01"));
        logica->GetInformacoes();
    }
    // A new sale of two units of A1 (80,00).
    int vendaDe80()
    {
        logica->NovaVenda();
        quantidade(QStringLiteral("2"));
        EXPECT_TRUE(vender(QStringLiteral("A1")));
        return venda();
    }
    // The company's mail server at `porta` (user "nfce@loja.com.br" with no password, the
    // accountant's copy on), and the screen opened again on those settings as a fiscal terminal
    // (its mail component takes the company's).
    void telaComEmail(quint16 porta)
    {
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET EMAIL_SMTPHOST = '127.0.0.1', EMAIL_SMTPPORTA = :P, "
                                "EMAIL_USUARIO = 'nfce@loja.com.br', EMAIL_SENHA = NULL, EMAIL_SSLTSL = 'NAO', "
                                "EMAIL_ENVIA_XML = 'SIM', EMAIL_ENVIA_XML_EMAIL = 'contador@escritorio.com.br'"),
                 {{"P", porta}});
        empresa.DefinirEmpresaAtiva(1);
        empresa.DefinirTerminalAtivo(QStringLiteral("CAIXA-01"));
        logica.reset();
        logica = std::make_unique<TFrmPDVLogica>(dm);
        logica->ServicoNFCe = nfce.get();
        logica->Dialogos.Pagamento = [this](int) { return pagamento; };
        logica->AoExibir();
        fiscal();
    }
    static TFrmPDVLogica::TPagamento dinheiro(const char* entregue, const char* troco)
    {
        TFrmPDVLogica::TPagamento p;
        p.Dinheiro = TestCatalogo::dinheiro(entregue);
        p.Troco = TestCatalogo::dinheiro(troco);
        p.Recebido = p.Dinheiro;
        return p;
    }
    // STATUS, NFE_TRANSMITIDO, NUMERO_NOTAFISCAL, VALORRECEBIDO, VALORDINHEIRO, TROCO, VLR_PIX and
    // the sale's movements (kind:amount).
    QString estado(int v)
    {
        QStringList movimentos = linhas(QStringLiteral("SELECT ESPECIE, VLR_CREDITO FROM CAIXA_MOVIMENTO "
                                                       "WHERE ID_VENDA = :V ORDER BY CODIGO"),
                                        {{"V", v}});
        for (QString& m : movimentos)
            m.replace(u'|', u':');
        return linhas(QStringLiteral("SELECT STATUS, NFE_TRANSMITIDO, NUMERO_NOTAFISCAL, VALORRECEBIDO, VALORDINHEIRO, "
                                     "TROCO, VLR_PIX FROM VENDAS WHERE CODIGO = :V"),
                      {{"V", v}})
                   .join(u'\n') +
               u'|' + movimentos.join(u',');
    }

    std::unique_ptr<ServicoNFCeFalso> nfce;
    std::optional<TFrmPDVLogica::TPagamento> pagamento;
    QList<int> vendasPagas;
};

TEST_F(PDVConclusao, ANonFiscalSalePaidInCashWithChange)
{
    const int v = vendaDe80();
    pagamento = dinheiro("100", "20");
    EXPECT_TRUE(logica->ConcluirVenda());
    EXPECT_EQ(vendasPagas, QList<int>{v});
    EXPECT_EQ(estado(v), QStringLiteral("FATURADO|NAO|%1|100|80|20|0|DINHEIRO:80").arg(v));
    // The screen is back without a sale; the service was never asked; F5 again does nothing.
    EXPECT_FALSE(logica->FVendaIniciada);
    EXPECT_EQ(logica->VendaID(), 0);
    EXPECT_TRUE(nfce->Recebidas.isEmpty());
    EXPECT_FALSE(logica->ConcluirVenda());
    EXPECT_EQ(vendasPagas.size(), 1);
}

TEST_F(PDVConclusao, AFiscalSaleKeepsItsNumberAndGoesToTheService)
{
    fiscal();
    const int v = vendaDe80();
    executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, EMPRESA, NOME, CPF_CNPJ, ATIVO) VALUES "
                             "(50, 1, 'MARIA DA SILVA', '52998224725', 'SIM')"));
    logica->Dialogos.Documento = [] { return std::optional<QString>(QStringLiteral("52998224725")); };
    logica->IdentificarCliente();
    // Left the first time: the number stays with the sale, the payment does not.
    EXPECT_FALSE(logica->ConcluirVenda());
    EXPECT_EQ(estado(v), QStringLiteral("ABERTO||42|0|0|0|0|"));
    EXPECT_FALSE(logica->FPagamentoIniciado);
    // The second F5 keeps it: cash and PIX, the fake authorises.
    pagamento = dinheiro("50", "0");
    pagamento->PIX = TestCatalogo::dinheiro("30");
    pagamento->Recebido = TestCatalogo::dinheiro("80");
    EXPECT_TRUE(logica->ConcluirVenda());
    EXPECT_EQ(estado(v), QStringLiteral("TRANSMITIDO|SIM|42|80|50|0|30|DINHEIRO:50,PIX:30"));
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT NFCE_SEQUENCIA FROM CONFIG_EMPRESAS WHERE EMPRESA = 1")), 42);
    ASSERT_EQ(nfce->Recebidas.size(), 1);
    const TVendaFiscalInfo& info = nfce->Recebidas.first();
    EXPECT_EQ(QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
                  .arg(info.IDVenda == v)
                  .arg(info.NumeroNotaFiscal)
                  .arg(info.TipoVendaFiscal)
                  .arg(info.NaturezaFiscal)
                  .arg(info.IDCliente)
                  .arg(info.CPFCNPJCliente)
                  .arg(info.ValorTotalNF.toText(2))
                  .arg(info.ValorTotalProdutos.toText(2))
                  .arg(info.ValorTotalDesconto.toText(2)),
              QStringLiteral("1|42|1|NFCE|50|52998224725|80,00|80,00|0,00"));
    EXPECT_EQ(linhas(QStringLiteral("SELECT DOCUMENTO, VLR_CREDITO FROM CONTA_CORRENTE_MOVIMENTO")),
              QStringList{QStringLiteral("NFCE: %1|30").arg(v)});
    EXPECT_FALSE(logica->FVendaIniciada);
}

// What stops F5, and what each stop leaves on the sale.
TEST_F(PDVConclusao, StopsAndWhatTheyLeave)
{
    fiscal();
    const int v = vendaDe80();

    // The numbering fails: no payment screen, no number.
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFCE_SEQUENCIA = NULL"));
    EXPECT_FALSE(logica->ConcluirVenda());
    EXPECT_TRUE(ultimaMensagem().startsWith(QStringLiteral("Erro crítico ao obter numeração NFCe: \r\n")));
    EXPECT_TRUE(ultimaMensagem().endsWith(QStringLiteral("\r\nA venda não pode ser concluída sem um número fiscal.")));
    EXPECT_EQ(tela.messages().last().messageTitle, QStringLiteral("Erro de Numeração Fiscal"));
    EXPECT_TRUE(vendasPagas.isEmpty());
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFCE_SEQUENCIA = 41"));

    // OK with nothing received.
    pagamento = TFrmPDVLogica::TPagamento{};
    EXPECT_FALSE(logica->ConcluirVenda());
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Nenhum valor de pagamento foi informado na tela de recebimento."));
    EXPECT_FALSE(logica->FPagamentoIniciado);

    // Received below the total: the amounts stay, the sale stays open.
    pagamento = dinheiro("79.99", "0");
    EXPECT_FALSE(logica->ConcluirVenda());
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("O valor total recebido (79,99) é menor que o valor total da venda (80,00)."
                                               "\r\nPor favor, ajuste o pagamento."));
    EXPECT_EQ(tela.messages().last().messageTitle, QStringLiteral("Pendência no Pagamento"));
    EXPECT_EQ(estado(v), QStringLiteral("ABERTO||42|79,99|79,99|0|0|"));
    EXPECT_TRUE(logica->FPagamentoIniciado);

    // The service fails, or none is installed: pending, with its payment.
    const QString pendente = QStringLiteral("[Venda Pendente] A transmissão do documento fiscal ou a impressão do cupom "
                                            "falhou.\r\nA venda não foi concluída. Verifique a conexão ou os logs de erro.");
    pagamento = dinheiro("80", "0");
    nfce->Resposta = ServicoNFCeFalso::TResposta::Falha;
    EXPECT_FALSE(logica->ConcluirVenda());
    EXPECT_EQ(ultimaMensagem(), pendente);
    EXPECT_EQ(tela.messages().last().messageTitle, QStringLiteral("Venda Não Concluída"));
    logica->ServicoNFCe = nullptr;
    EXPECT_FALSE(logica->ConcluirVenda());
    EXPECT_EQ(ultimaMensagem(), pendente);
    EXPECT_TRUE(textosMensagens().contains(QStringLiteral("Falha ao processar NFC-e: \rServiço de NFC-e não disponível.")));
    EXPECT_EQ(estado(v), QStringLiteral("ABERTO||42|80|80|0|0|"));
    EXPECT_TRUE(logica->FVendaIniciada);
    EXPECT_EQ(logica->VendaID(), v);

    // Installed again, it goes through in contingency, on the same number.
    logica->ServicoNFCe = nfce.get();
    nfce->Resposta = ServicoNFCeFalso::TResposta::Contingencia;
    EXPECT_TRUE(logica->ConcluirVenda());
    EXPECT_EQ(estado(v), QStringLiteral("CONTIGENCIA|OFFLINE|42|80|80|0|0|DINHEIRO:80"));
}

// A failure inside the final transaction, at each of its steps: no posting of the sale, the
// critical log line and message. A non-fiscal sale stays open with its payment and the next F5
// concludes it; an issued NFC-e ends the sale on the screen and the recovery posts it.
TEST_F(PDVConclusao, AFailureInTheFinalStepsLeavesNoPosting)
{
    const QString critica = QStringLiteral("Ocorreu um erro nas etapas finais da venda.\r Verifique os logs para detalhes.");
    for (const bool ehFiscal : {false, true}) {
        if (ehFiscal)
            fiscal();
        for (const char* passo : {"pdv.postagem.linha", "pdv.postagem.banco", "pdv.final.antes_commit"}) {
            SCOPED_TRACE(std::string(passo) + (ehFiscal ? " fiscal" : " não fiscal"));
            const int v = vendaDe80();
            pagamento = dinheiro("50", "0");
            pagamento->PIX = TestCatalogo::dinheiro("30");
            pagamento->Recebido = TestCatalogo::dinheiro("80");
            Checkpoint::setHandler([passo](const QString& p) {
                if (p == QString::fromLatin1(passo))
                    throw std::runtime_error("falha simulada");
            });
            EXPECT_FALSE(logica->ConcluirVenda());
            Checkpoint::setHandler({});
            EXPECT_EQ(ultimaMensagem(), critica);
            EXPECT_EQ(tela.messages().last().messageTitle, QStringLiteral("Erro Crítico"));
            EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM CAIXA_MOVIMENTO WHERE ID_VENDA = :V"), {{"V", v}}), 0);
            EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM CONTA_CORRENTE_MOVIMENTO WHERE DOCUMENTO LIKE :D"),
                                   {{"D", QStringLiteral("%: %1").arg(v)}}),
                      0);
            if (!ehFiscal) {
                EXPECT_EQ(estado(v), QStringLiteral("ABERTO||%1|80|50|0|30|").arg(v));
                EXPECT_EQ(logica->VendaID(), v);
                EXPECT_TRUE(logica->ConcluirVenda());
            } else {
                EXPECT_FALSE(logica->FVendaIniciada);
                EXPECT_EQ(logica->RegistrarPagamentosPendentes(), 1);
            }
            EXPECT_EQ(estado(v).section(u'|', 0, 1), ehFiscal ? QStringLiteral("TRANSMITIDO|SIM") : QStringLiteral("FATURADO|NAO"));
            EXPECT_EQ(estado(v).section(u'|', 7), QStringLiteral("DINHEIRO:50,PIX:30"));
        }
    }
    EXPECT_EQ(linhasArquivoSistema().filter(QStringLiteral("Acao:PDV_FINAL_STEP")).size(), 6);
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM LOG_SISTEMA WHERE ACAO = 'PDV_FINAL_STEP'")), 6);
}

// A number taken for a sale that is then cancelled is logged for voiding.
TEST_F(PDVConclusao, ACancelledSalesNumberIsLogged)
{
    fiscal();
    (void)vendaDe80();
    EXPECT_FALSE(logica->ConcluirVenda());
    ASSERT_TRUE(logica->CancelarVenda());
    EXPECT_EQ(linhasArquivoSistema()
                  .filter(QStringLiteral("Acao:NFCE_NUMERO_ABANDONADO"))
                  .filter(QStringLiteral("empresa 1, série 1, número 42"))
                  .size(),
              1);
}

TEST_F(PDVConclusao, TheDrawerAndTheReceiptPrinter)
{
    QTemporaryDir pasta;
    // A screen whose module has a receipt printer's DANFCe, as the program installs one (a recorder).
    TModuloPDV::DefinirFabricaDANFCe([&pasta](TTipoDANFCe tipo, TModuloPDV& m) -> TFisDFeDANFeReport* {
        return tipo == TTipoDANFCe::EscPos ? new RecordingDanfe(pasta.path(), &m) : nullptr;
    });
    logica.reset();
    logica = std::make_unique<TFrmPDVLogica>(dm);
    TModuloPDV::DefinirFabricaDANFCe({});
    logica->AoExibir();
    // A port that names a file writes into the data root's printer-files folder.
    const QString porta = DataRoot::folder(QStringLiteral("Impressoras")) + QStringLiteral("/impressora");
    executar(QStringLiteral("UPDATE CONFIG_TERMINAIS SET PORTAESCPOS = :P, MODELOESCPOS = 'ppEscPosEpson', "
                            "ABRIRGAVETA = 'SIM'"),
             {{"P", porta}});
    // Only a fiscal terminal whose setting is not 'NAO' opens it.
    for (const auto& [terminalFiscal, abrir, abre] : {std::tuple{false, "SIM", false}, std::tuple{true, "NAO", false},
                                                      std::tuple{true, "SIM", true}}) {
        SCOPED_TRACE(std::string(abrir) + (terminalFiscal ? " fiscal" : ""));
        QFile::remove(porta);
        executar(QStringLiteral("UPDATE CONFIG_TERMINAIS SET ABRIRGAVETA = :A, PDVTIPOFISCAL = :F"),
                 {{"A", QString::fromLatin1(abrir)},
                  {"F", terminalFiscal ? QStringLiteral("FISCAL") : QStringLiteral("NAO FISCAL")}});
        empresa.RecarregarTerminais();
        empresa.DefinirTerminalAtivo(QStringLiteral("CAIXA-01"));
        logica->GetInformacoes();
        logica->NFCePreparaImpressora();
        logica->AbrirGaveta();
        QFile f(porta);
        EXPECT_EQ(f.open(QIODevice::ReadOnly) && f.readAll().contains(QByteArray("\x1b\x70\x00", 3)), abre);
    }
    const TFisPosPrinterConfig& c = logica->Modulo().FisPosPrinter1.Config;
    EXPECT_EQ(c.Modelo, TFisPosPrinterModelo::ppEscPosEpson);
    EXPECT_EQ(c.Porta, porta);
    EXPECT_EQ(QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
                  .arg(c.Colunas)
                  .arg(c.EspacoLinhas)
                  .arg(c.LinhasRetidas)
                  .arg(c.LinhasEntreCupons)
                  .arg(c.TempoLimite)
                  .arg(c.ControlePorta)
                  .arg(c.Corte)
                  .arg(c.IgnorarTags || c.VerificarImpressora),
              QStringLiteral("48|0|0|7|10000|1|1|0"));
    // The engine prints through the receipt printer's DANFCe, which carries the system's text.
    TFisDFeDANFeReport* danfce = logica->Modulo().FisNFeDANFeESCPOS1();
    ASSERT_NE(danfce, nullptr);
    EXPECT_EQ(logica->Modulo().FisNFe1().DANFE(), danfce);
    EXPECT_EQ(danfce->Sistema(), QStringLiteral("Zavo - PDV | NFC-e"));
}

// The "Qtd" box shows the current item's quantity as it was entered: a weighed item with its
// three decimals, whichever way its product marks the scale ('SIM' as the register writes it, or
// 'S'); any other item as a whole number.
// A fiscal sale's e-mail goes after the drawer and never holds the screen: with a mail server that
// never answers, F5 returns with the drawer open and the next sale starts at once; the message
// waits in the background outbox.
TEST_F(PDVConclusao, BalcaoExatoTheDrawerOpensAndTheNextSaleStartsWhileTheMailWaits)
{
    auto servidorMudo = std::make_unique<LocalListener>();
    QTemporaryDir pasta;
    const QString porta = DataRoot::folder(QStringLiteral("Impressoras")) + QStringLiteral("/impressora");
    executar(QStringLiteral("UPDATE CONFIG_TERMINAIS SET PORTAESCPOS = :P, ABRIRGAVETA = 'SIM'"), {{"P", porta}});
    telaComEmail(servidorMudo->port());
    logica->NFCePreparaImpressora();

    // The signed document the sale names, as the NFC-e service leaves it (made by the engine's
    // fixture in its own data root, then copied beside the printer).
    const QString xml = pasta.filePath(QStringLiteral("nfce-nfe.xml"));
    {
        FisNFeTeste fis;
        NotaFiscal& nota = fis.adicionar(PreencherNFeSimples);
        nota.Assinar();
        ASSERT_TRUE(nota.GravarXML());
        ASSERT_TRUE(QFile::copy(nota.NomeArq(), xml));
    }
    const int v = vendaDe80();
    executar(QStringLiteral("UPDATE VENDAS SET NFE_ARQUIVO = :A WHERE CODIGO = :V"), {{"A", xml}, {"V", v}});

    MailOutbox& saida = MailOutbox::instance();
    ASSERT_TRUE(saida.waitIdle(std::chrono::seconds(60)));
    // The drawer is open before the e-mail is composed (its wait box opens after).
    bool gavetaAberta = false;
    qsizetype chamadasAntesDaGaveta = -1;
    Checkpoint::setHandler([&](const QString& passo) {
        if (passo != QStringLiteral("pdv.gaveta"))
            return;
        QFile f(porta);
        gavetaAberta = f.open(QIODevice::ReadOnly) && f.readAll().contains(QByteArray("\x1b\x70\x00", 3));
        chamadasAntesDaGaveta = tela.calls().size();
    });
    pagamento = dinheiro("80", "0");
    EXPECT_TRUE(logica->ConcluirVenda());
    Checkpoint::setHandler({});
    EXPECT_TRUE(gavetaAberta);
    ASSERT_GE(chamadasAntesDaGaveta, 0);
    qsizetype espera = -1;
    for (qsizetype i = 0; i < tela.calls().size() && espera < 0; ++i)
        if (tela.calls()[i].operation == RecordingPresenter::Operation::WaitOpen
            && tela.calls()[i].text.contains(QStringLiteral("contador@escritorio.com.br")))
            espera = i;
    EXPECT_GE(espera, chamadasAntesDaGaveta) << "the e-mail was composed before the drawer opened";
    EXPECT_EQ(saida.pending(), 1) << "the message waits for the server in the background";
    EXPECT_FALSE(logica->FVendaIniciada);
    logica->NovaVenda();
    EXPECT_TRUE(logica->FVendaIniciada);
    EXPECT_GT(venda(), v);
    EXPECT_FALSE(textosMensagens().join(u'\n').contains(QStringLiteral("e-mail")));

    // The server took the connection and never answers; once it is gone the outbox gives up.
    for (int i = 0; i < 600 && !servidorMudo->anyoneConnected(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(servidorMudo->anyoneConnected());
    saida.setRetryDelay(std::chrono::milliseconds(0));
    servidorMudo.reset();
    EXPECT_TRUE(saida.waitIdle(std::chrono::seconds(120)));
    saida.setRetryDelay(std::chrono::minutes(1));
}

// Mail logs in only where the server asks for it: the shop's mail user (also its sender) with no
// password, against a relay that offers no login, gets the counter's mail after a sale delivered,
// without a login. A server that asks for a login refuses the same mail, and each failed try is
// a line "FALHA_EMAIL" of the log naming the recipient and the refusal; the counter shows nothing.
class RecusaComoEEmail : public PDVConclusao
{
protected:
    // The screen opened on the company's mail server at `porta`, a fiscal sale of 80,00 whose
    // signed document the sale names concluded in cash; returns the sale.
    int venderComEmail(quint16 porta)
    {
        telaComEmail(porta);
        const int v = vendaDe80();
        executar(QStringLiteral("UPDATE VENDAS SET NFE_ARQUIVO = :A WHERE CODIGO = :V"), {{"A", FXml}, {"V", v}});
        pagamento = dinheiro("80", "0");
        EXPECT_TRUE(logica->ConcluirVenda());
        EXPECT_TRUE(MailOutbox::instance().waitIdle(std::chrono::seconds(120)));
        // The outbox reports on the application's thread.
        QCoreApplication::processEvents();
        return v;
    }
    void SetUp() override
    {
        PDVConclusao::SetUp();
        // What an earlier test left in the outbox is reported before this test's log is kept.
        ASSERT_TRUE(MailOutbox::instance().waitIdle(std::chrono::seconds(120)));
        QCoreApplication::processEvents();
        FLogEmail.emplace();
        FisNFeTeste fis;
        NotaFiscal& nota = fis.adicionar(PreencherNFeSimples);
        nota.Assinar();
        ASSERT_TRUE(nota.GravarXML());
        FXml = FPasta.filePath(QStringLiteral("nfce-nfe.xml"));
        ASSERT_TRUE(QFile::copy(nota.NomeArq(), FXml));
    }

    QTemporaryDir FPasta;
    QString FXml;
    // As the program's start-up keeps it for the run.
    std::optional<TLogFalhasEmail> FLogEmail;
};

TEST_F(RecusaComoEEmail, AUserWithoutPasswordSendsWithoutALoginWhereNoneIsAsked)
{
    MailOutbox::instance().setRetryDelay(std::chrono::milliseconds(0));
    {
        LocalSmtpServer semLogin(TestPki::instance());
        semLogin.setOfferStartTls(false);
        venderComEmail(semLogin.port());
        const auto recebidas = semLogin.messages();
        ASSERT_EQ(recebidas.size(), 1);
        EXPECT_EQ(recebidas[0].rcptTo, QList<QByteArray>{"contador@escritorio.com.br"});
        EXPECT_EQ(recebidas[0].mailFrom, QByteArray("nfce@loja.com.br"));
        EXPECT_TRUE(recebidas[0].authUser.isEmpty());
        EXPECT_EQ(semLogin.connections(), 1);
    }
    EXPECT_FALSE(linhasArquivoSistema().join(u'\n').contains(QStringLiteral("FALHA_EMAIL")));

    tela.clear();
    LocalSmtpServer exigeLogin(TestPki::instance());
    exigeLogin.setCredentials("nfce@loja.com.br", "segredo");
    venderComEmail(exigeLogin.port());
    EXPECT_TRUE(exigeLogin.messages().isEmpty());
    QStringList falhas;
    for (const QString& l : linhasArquivoSistema())
        if (l.contains(QStringLiteral("FALHA_EMAIL")))
            falhas << l;
    ASSERT_EQ(falhas.size(), 1) << linhasArquivoSistema().join(u'\n').toStdString();
    EXPECT_TRUE(falhas[0].contains(QStringLiteral("Para: contador@escritorio.com.br - Tentativa 1 de 5, desistindo")))
        << falhas[0].toStdString();
    EXPECT_TRUE(falhas[0].contains(QStringLiteral("530"))) << falhas[0].toStdString();
    EXPECT_FALSE(textosMensagens().join(u'\n').contains(QStringLiteral("mail"), Qt::CaseInsensitive));
    MailOutbox::instance().setRetryDelay(std::chrono::minutes(1));
}

class TodaVendaContadaExibicao : public PDVLogicaTeste
{
};

TEST_F(TodaVendaContadaExibicao, QtdBoxShowsAWeighedQuantityAsEntered)
{
    struct Caso
    {
        const char* referencia;
        const char* balanca;
        const char* peso;  // nullptr: not weighed, sold one
        const char* qtd;
        const char* total;
    };
    const Caso casos[] = {
        {"QJ", "SIM", "0.350", "0,350", "14,00"},
        {"BX", "S", "1.25", "1,250", "50,00"},
        {"WZ", "SIM", "2", "2,000", "80,00"},
        {"A1", "NAO", nullptr, "1", "40,00"},
    };
    logica->NovaVenda();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.referencia);
        produto(QString::fromLatin1(c.referencia), "40", "10", {{"BALANCA", QString::fromLatin1(c.balanca)}});
        peso = c.peso ? std::optional<Currency>(dinheiro(c.peso)) : std::nullopt;
        ASSERT_TRUE(vender(QString::fromLatin1(c.referencia)));
        const auto t = logica->ExibirTotais();
        EXPECT_EQ(t.Quantidade, QString::fromLatin1(c.qtd));
        EXPECT_EQ(t.TotalItem, QString::fromLatin1(c.total));
    }
}

// F9 on a sale that a payment screen left open with store-credit instalments written: the sale's
// customer and document change with its titles' customer, or the customer stays as it was and
// the operator is told why; the conclusion then names one customer everywhere.
struct CasoF9
{
    const char* nome;
    std::optional<const char*> documento; // nothing: the dialog left
    bool parcelaRecebida;                 // the second instalment received at the office
    const char* esperado;                 // the sale's customer/document:its titles' customers
    const QString* recusa;
};

void PrintTo(const CasoF9& c, std::ostream* os)
{
    *os << c.nome;
}

class TituloAmarradoClienteF9 : public TituloAmarradoVenda<PDVConclusao>, public ::testing::WithParamInterface<CasoF9>
{
protected:
    void SetUp() override
    {
        TituloAmarradoVenda::SetUp();
        executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, EMPRESA, NOME, CPF_CNPJ, ATIVO) VALUES "
                                "(50, 1, 'MARIA DA SILVA', '52998224725', 'SIM')"));
        executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, EMPRESA, NOME, CPF_CNPJ, ATIVO) VALUES "
                                "(60, 1, 'JOSE PEREIRA', '11144477735', 'SIM')"));
        executar(QStringLiteral("INSERT INTO CAD_FORMAPAGTO (NOME, TIPO_PAGAMENTO, ACRESCIMO, PARCELAMINIMA, "
                                "VENCIMENTO_DIA) VALUES ('CREDIARIO 2X', 'FPCREDITOLOJA', 0, 0, 0)"));
        forma = contar(QStringLiteral("SELECT CODIGO FROM CAD_FORMAPAGTO WHERE NOME = 'CREDIARIO 2X'"));
        for (const int dias : {30, 60})
            executar(QStringLiteral("INSERT INTO CAD_FORMAPAGTODIAS (CODIGO, DIAS) VALUES (:C, :D)"),
                     {{"C", forma}, {"D", dias}});
        // The payment screen: its store-credit dialog writes 50,00 in instalments the first time.
        logica->Dialogos.Pagamento = [this](int v) -> std::optional<TFrmPDVLogica::TPagamento> {
            if (contar(QStringLiteral("SELECT COUNT(*) FROM FIN_CTARECEBER WHERE IDVENDA = :V"), {{"V", v}}) == 0) {
                TFrmGeraParcelasPDVLogica parcelas(dm);
                parcelas.FIDVenda = v;
                parcelas.FValorReceber = TestCatalogo::dinheiro("50");
                parcelas.AoExibir();
                parcelas.DefinirFormaPagto(forma);
                parcelas.GerarParcelas();
                EXPECT_TRUE(parcelas.Gravar());
            }
            return pagamento;
        };
        logica->Dialogos.Documento = [this] { return documento; };
        v = vendaDe80();
        documento = QStringLiteral("52998224725");
        logica->IdentificarCliente();
        // Only the instalments received: the sale stays open with them.
        pagamento = TFrmPDVLogica::TPagamento{};
        pagamento->Parcelas = TestCatalogo::dinheiro("50");
        pagamento->Recebido = pagamento->Parcelas;
        EXPECT_FALSE(logica->ConcluirVenda());
        ASSERT_EQ(tela.messages().last().messageTitle, QStringLiteral("Pendência no Pagamento"));
        ASSERT_EQ(clientes(), QStringLiteral("50/52998224725:50,50"));
        ASSERT_EQ(logica->VendaID(), v);
    }
    QString clientes() { return TituloAmarradoVenda::clientes(v); }

    int v = 0;
    int forma = 0;
    std::optional<QString> documento;
};

TEST_P(TituloAmarradoClienteF9, F9RewritesTheInstalmentsWithTheSaleOrIsRefused)
{
    const CasoF9& c = GetParam();
    if (c.parcelaRecebida)
        segundaParcelaRecebida(v);
    tela.clear();
    documento = c.documento ? std::optional<QString>(QString::fromLatin1(*c.documento)) : std::nullopt;

    logica->IdentificarCliente();

    EXPECT_EQ(clientes(), QString::fromLatin1(c.esperado));
    if (c.recusa) {
        ASSERT_FALSE(tela.messages().isEmpty());
        EXPECT_EQ(tela.messages().last().text, *c.recusa);
        EXPECT_EQ(logica->mCliente.IDCliente, 50);
        EXPECT_EQ(logica->TextoStatus, QStringLiteral("CLIENTE: MARIA DA SILVA"));
    } else {
        EXPECT_TRUE(tela.messages().isEmpty()) << tela.messages().last().text.toStdString();
    }
    if (c.parcelaRecebida)
        return;

    // The rest in cash: the concluded sale, its receipt and its titles name the same customer.
    pagamento->Dinheiro = TestCatalogo::dinheiro("30");
    pagamento->Recebido = TestCatalogo::dinheiro("80");
    EXPECT_TRUE(logica->ConcluirVenda());
    EXPECT_EQ(colunaVenda("STATUS", v), QStringLiteral("FATURADO"));
    EXPECT_EQ(clientes(), QString::fromLatin1(c.esperado));
}

INSTANTIATE_TEST_SUITE_P(
    Casos, TituloAmarradoClienteF9,
    ::testing::Values(CasoF9{"another_customer", "11144477735", false, "60/11144477735:60,60", nullptr},
                      CasoF9{"a_document_of_no_customer", "39053344705", false, "50/52998224725:50,50",
                             &TRecebiveisVenda::MensagemClienteRetirado},
                      // Esc on the dialog changes nothing and says nothing.
                      CasoF9{"the_dialog_left", std::nullopt, false, "50/52998224725:50,50", nullptr},
                      CasoF9{"an_instalment_received", "11144477735", true, "50/52998224725:50,50",
                             &TRecebiveisVenda::MensagemClienteBaixado}),
    [](const ::testing::TestParamInfo<CasoF9>& p) { return std::string(p.param.nome); });

} // namespace
