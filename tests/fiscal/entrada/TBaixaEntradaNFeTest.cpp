// An imported purchase posted to stock, reversed and deleted on the fiscal test shop: the checks
// before each step and their texts, the quantity and unit cost each item enters, one transaction
// per posting (a product held by another attachment leaves nothing and the purchase open), and a
// deletion that never takes a paid payable. The killed and racing postings run on the server
// fixture through the import driver.

#include <future>

#include <QFile>

#include <gtest/gtest.h>

#include "core/TClassificacaoErro.h"
#include "finance/pagar/TBaixaContaPagar.h"
#include "fiscal/entrada/TBaixaEntradaNFe.h"
#include "fiscal/entrada/TImportacaoNFeEntrada.h"
#include "fiscal/entrada/TItensEntradaNFe.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/money/Clock.h"
#include "tests/support/ScopedClock.h"
#include "tests/support/ComprasNFeTeste.h"
#include "tests/support/EsperaNaTrava.h"
#include "tests/support/ProgramaDriver.h"
#include "tests/support/TLojaFiscalTeste.h"
#include "tests/support/TestServer.h"

namespace {

class BaixaEntrada : public TLojaFiscalTeste
{
public:
    // Signed before any test sets its clock.
    static void SetUpTestSuite() { (void)CompraCompletaAssinadaTeste(); }

protected:
    void SetUp() override
    {
        montarLoja();
        TImportacaoNFeEntrada importacao(dm.DBConexao);
        const TResultadoImportacao r = importacao.ImportarXml(CompraCompletaAssinadaTeste());
        ASSERT_TRUE(r.Importou) << r.Mensagem.toStdString();
        compra = r.CODIGO;
        Query q(dm.DBConexao, QStringLiteral("SELECT ID FROM COMPRAS_ITENS WHERE CODIGO = :C ORDER BY ID"));
        q.param(QStringLiteral("C")).setInteger(compra);
        for (q.open(); !q.eof(); q.next())
            itens.append(q.field(0).asInteger());
        ASSERT_EQ(itens.size(), 5);
        // One product per item, named so that the stock query's order is the items' order.
        for (int i = 0; i < itens.size(); ++i)
            produtos5.append(inserirProduto({{"DESCRICAO", QStringLiteral("ITEM %1").arg(i + 1)},
                                             {"REFERENCIA", QStringLiteral("ENT%1").arg(i + 1)}}));
    }
    void vincular(int quantos = 5)
    {
        for (int i = 0; i < quantos; ++i)
            executar(QStringLiteral("UPDATE COMPRAS_ITENS SET IDPRODUTO = :P, ASSOCIAR_AUTO = 'SIM' WHERE ID = :ID"),
                     {{"P", produtos5.at(i)}, {"ID", itens.at(i)}});
    }
    // The five products' balances, "|"-joined.
    QString saldos()
    {
        QStringList s;
        for (int p : produtos5)
            s << valor(QStringLiteral("SELECT ESTOQUESALDO FROM CAD_PRODUTOS WHERE CODIGO = :P"), {{"P", p}});
        return s.join(u'|');
    }
    // "type quantity unit-value document" of the purchase's movements, in order.
    QString movimentos()
    {
        return valor(QStringLiteral("SELECT LIST(TIPO_MOVIMENTO || ' ' || QUANTIDADE || ' ' || VALOR_UNITARIO || ' ' || "
                                    "DOCUMENTO, ', ') FROM (SELECT * FROM MOV_ESTOQUE WHERE REFERENCIA_ID = :C ORDER BY "
                                    "ID)"),
                     {{"C", compra}});
    }
    QString atualizado() { return valor(QStringLiteral("SELECT ATUALIZADO FROM COMPRAS WHERE CODIGO = :C"), {{"C", compra}}); }
    static QString textos(const TResultadoBaixa& r)
    {
        QStringList t;
        for (const TAvisoEntrada& a : r.Avisos)
            t << a.Titulo + u':' + a.Texto;
        return t.join(QStringLiteral(" / "));
    }

    int compra = 0;
    QList<int> itens;
    QList<int> produtos5;
};

// The unit cost of what enters: the invoice's unit value over the fraction.
TEST(CustoEntrada, UnitValueOverTheFraction)
{
    const struct
    {
        const char* unitario;
        const char* fracao;
        const char* custo;
    } casos[] = {{"120", "12", "10"}, {"6.5", "12", "0.5417"}, {"10", "0", "10"}, {"4.1234", "3", "1.3745"},
                 {"0.01", "6", "0.0017"}};
    for (const auto& c : casos)
        EXPECT_EQ(TBaixaEntradaNFe::CustoUnitario(TestCatalogo::dinheiro(c.unitario), TestCatalogo::dinheiro(c.fracao)),
                  TestCatalogo::dinheiro(c.custo))
            << c.unitario << "/" << c.fracao;
    EXPECT_EQ(TBaixaEntradaNFe::DocumentoMovimento(QStringLiteral("fechamento"), 12), QStringLiteral("ENTRADA-FECHA-12"));
    EXPECT_EQ(TBaixaEntradaNFe::DocumentoMovimento(QStringLiteral("ESTORNO"), 12), QStringLiteral("ENTRADA-ESTORNO-12"));
    EXPECT_EQ(TBaixaEntradaNFe::DocumentoMovimento(QStringLiteral("Ajuste"), 12), QStringLiteral("ENTRADA-Ajuste-12"));
}

// The life of a purchase, step by step: each row acts and checks the stock, the movements, the
// posted flag, the order's flag and the texts.
TEST_F(BaixaEntrada, SavePostReverseAndPostAgain)
{
    const int pedido = valorInteiro(QStringLiteral("INSERT INTO COMPRA_PEDIDOS (EMPRESA, EFETIVADO) VALUES (1, 'NAO') "
                                                   "RETURNING CODIGO"));
    executar(QStringLiteral("UPDATE COMPRAS SET PEDIDOINTERNO = :P WHERE CODIGO = :C"), {{"P", pedido}, {"C", compra}});
    TBaixaEntradaNFe baixa(dm.DBConexao, 7, QStringLiteral("ANA"));
    const QString nf = valor(QStringLiteral("SELECT NOTAFISCAL FROM COMPRAS WHERE CODIGO = :C"), {{"C", compra}});
    const QString fecha = QStringLiteral("ENTRADA-FECHA-%1").arg(compra);
    const QString estorno = QStringLiteral("ENTRADA-ESTORNO-%1").arg(compra);
    // Entered: 10, 5, 12 boxes of 12 soft drinks (6,50 a box: 0,5417 a bottle), 24, 1.
    const QString entrada = QStringLiteral("E 10.0000 10.0000 %1, E 5.0000 4.1234 %1, E 144.0000 0.5417 %1, "
                                           "E 24.0000 3.2500 %1, E 1.0000 0.0100 %1")
                                .arg(fecha);
    const QString saida = QStringLiteral("S 10.0000 10.0000 %1, S 5.0000 4.1234 %1, S 144.0000 0.5417 %1, "
                                         "S 24.0000 3.2500 %1, S 1.0000 0.0100 %1")
                              .arg(estorno);
    const QString baixadaTexto = QStringLiteral("Nota Fiscal:Nota Fiscal de Nº: %1 já foi importada e baixada.").arg(nf);

    struct Passo
    {
        const char* nome;
        std::function<TResultadoBaixa()> acao;
        bool ok;
        QString avisos, saldos, movimentos, atualizado, efetivado;
    };
    const QList<Passo> passos = {
        {"SaveStopsAtTheFirstUnmatchedItem", [&] { vincular(3); return baixa.Gravar(compra); }, false,
         QStringLiteral("Cadastro de Produto:Este Produto não esta Vinculado ao seu cadastro!\rCodigo: FOR-004\r"
                        "Produto: CERVEJA LATA 350ML"),
         QStringLiteral("0|0|0|0|0"), QString(), QStringLiteral("NAO"), QStringLiteral("NAO")},
        {"SaveComputesTheQuantities",
         [&] {
             vincular();
             return baixa.Gravar(compra);
         },
         true, QString(), QStringLiteral("0|0|0|0|0"), QString(), QStringLiteral("NAO"), QStringLiteral("NAO")},
        // The soft drinks' fraction typed after "Gravar": the posting enters what the item says now.
        {"PostEntersEveryItemOnceAsItStandsNow",
         [&] {
             executar(QStringLiteral("UPDATE COMPRAS_ITENS SET QTDE_FRACIONADO = 12 WHERE ID = :ID"), {{"ID", itens.at(2)}});
             return baixa.Confirmar(compra);
         },
         true, QStringLiteral(":Compra foi baixada."), QStringLiteral("10|5|144|24|1"), entrada, QStringLiteral("SIM"),
         QStringLiteral("SIM")},
        {"PostedRefusesASecondPost", [&] { return baixa.Confirmar(compra); }, false, baixadaTexto,
         QStringLiteral("10|5|144|24|1"), entrada, QStringLiteral("SIM"), QStringLiteral("SIM")},
        {"PostedRefusesSave", [&] { return baixa.Gravar(compra); }, false, baixadaTexto, QStringLiteral("10|5|144|24|1"),
         entrada, QStringLiteral("SIM"), QStringLiteral("SIM")},
        {"PostedRefusesDelete", [&] { return baixa.Excluir(compra, 1); }, false,
         QStringLiteral("Excluir Registro:Nota Fiscal de Nº: %1 já foi importada e baixada.\rNão e possível Excluir este "
                        "Registro.")
             .arg(nf),
         QStringLiteral("10|5|144|24|1"), entrada, QStringLiteral("SIM"), QStringLiteral("SIM")},
        {"ReverseTakesItOut", [&] { return baixa.Estornar(compra); }, true, QStringLiteral(":Compra foi estornada."),
         QStringLiteral("0|0|0|0|0"), entrada + QStringLiteral(", ") + saida, QStringLiteral("NAO"), QStringLiteral("NAO")},
        {"OpenRefusesReverse", [&] { return baixa.Estornar(compra); }, false,
         QStringLiteral(":Nota Fiscal %1 não foi baixada.\r\nNão é possivel fazer estorno.").arg(nf),
         QStringLiteral("0|0|0|0|0"), entrada + QStringLiteral(", ") + saida, QStringLiteral("NAO"), QStringLiteral("NAO")},
        {"PostAgainNetsToOneEntry", [&] { return baixa.Confirmar(compra); }, true, QStringLiteral(":Compra foi baixada."),
         QStringLiteral("10|5|144|24|1"), entrada + QStringLiteral(", ") + saida + QStringLiteral(", ") + entrada,
         QStringLiteral("SIM"), QStringLiteral("SIM")},
    };
    for (const Passo& p : passos) {
        SCOPED_TRACE(p.nome);
        const TResultadoBaixa r = p.acao();
        EXPECT_EQ(r.Ok, p.ok);
        EXPECT_EQ(textos(r), p.avisos);
        EXPECT_EQ(saldos(), p.saldos);
        EXPECT_EQ(movimentos(), p.movimentos);
        EXPECT_EQ(atualizado(), p.atualizado);
        EXPECT_EQ(valor(QStringLiteral("SELECT EFETIVADO FROM COMPRA_PEDIDOS WHERE CODIGO = :P"), {{"P", pedido}}),
                  p.efetivado);
    }
    EXPECT_EQ(valor(QStringLiteral("SELECT LIST(QTD_SALDO, '|') FROM (SELECT QTD_SALDO FROM COMPRAS_ITENS WHERE CODIGO = "
                                   ":C ORDER BY ID)"),
                    {{"C", compra}}),
              QStringLiteral("10.0000|5.0000|144.0000|24.0000|1.0000"));
    EXPECT_EQ(valor(QStringLiteral("SELECT FIRST 1 OBSERVACAO FROM MOV_ESTOQUE WHERE REFERENCIA_ID = :C AND PRODUTO_CODIGO "
                                   "= :P ORDER BY ID"),
                    {{"C", compra}, {"P", produtos5.at(2)}}),
              QStringLiteral("Entrada NFe - Entrada de mercadoria - Produto: ITEM 3 (ENT3) - Qtd: 144,0000 - Valor: 0,5417 - "
                             "Usuario: ANA"));
}

// A manual purchase takes its total from the items when saved; an imported one keeps the
// invoice's.
TEST_F(BaixaEntrada, ManualPurchaseTotalsItsItems)
{
    vincular();
    TBaixaEntradaNFe baixa(dm.DBConexao, 7, QStringLiteral("ANA"));
    executar(QStringLiteral("UPDATE COMPRAS SET TOTAL_NF = 1 WHERE CODIGO = :C"), {{"C", compra}});
    ASSERT_TRUE(baixa.Gravar(compra).Ok);
    EXPECT_EQ(valor(QStringLiteral("SELECT TOTAL_NF FROM COMPRAS WHERE CODIGO = :C"), {{"C", compra}}), QStringLiteral("1"));
    executar(QStringLiteral("UPDATE COMPRAS SET ORIGEM = 'MANUAL' WHERE CODIGO = :C"), {{"C", compra}});
    ASSERT_TRUE(baixa.Gravar(compra).Ok);
    EXPECT_EQ(valor(QStringLiteral("SELECT TOTAL_NF - (SELECT SUM(VL_TOTAL) FROM COMPRAS_ITENS WHERE CODIGO = :C) FROM "
                                   "COMPRAS WHERE CODIGO = :C"),
                    {{"C", compra}}),
              QStringLiteral("0"));
}

// Another attachment holds the third product: the posting fails with the stock's text, no
// movement stays and the purchase is open; once the lock is gone it enters every item once.
TEST_F(BaixaEntrada, ALockedProductLeavesNoHalfPosting)
{
    vincular();
    TBaixaEntradaNFe baixa(dm.DBConexao, 7, QStringLiteral("ANA"));
    ASSERT_TRUE(baixa.Gravar(compra).Ok);
    Connection outra;
    outra.open(banco.banco().params());
    Transaction segura(outra);
    segura.start();
    Query trava(outra, QStringLiteral("UPDATE CAD_PRODUTOS SET DESCRICAO = DESCRICAO WHERE CODIGO = :P"));
    trava.setTransaction(&segura);
    trava.param(QStringLiteral("P")).setInteger(produtos5.at(2));
    trava.execute();

    const TResultadoBaixa r = baixa.Confirmar(compra);
    EXPECT_FALSE(r.Ok);
    ASSERT_EQ(r.Avisos.size(), 2);
    EXPECT_TRUE(r.Avisos.at(0).Texto.startsWith(QStringLiteral("Erro ao atualizar estoque de entrada: ")))
        << r.Avisos.at(0).Texto.toStdString();
    EXPECT_EQ(r.Avisos.at(1).Texto, QStringLiteral("Erro ao atualizar estoque. Operação cancelada."));
    EXPECT_EQ(movimentos(), QString());
    EXPECT_EQ(saldos(), QStringLiteral("0|0|0|0|0"));
    EXPECT_EQ(atualizado(), QStringLiteral("NAO"));

    segura.rollback();
    outra.close();
    ASSERT_TRUE(baixa.Confirmar(compra).Ok);
    EXPECT_EQ(saldos(), QStringLiteral("10|5|12|24|1"));
    EXPECT_EQ(atualizado(), QStringLiteral("SIM"));
}

// Deleting an open purchase takes both kinds of payable and the items, and leaves another
// company's payables; a settled or partly paid payable refuses it.
TEST_F(BaixaEntrada, DeleteNeverTakesAPaidPayable)
{
    TBaixaEntradaNFe baixa(dm.DBConexao, 7, QStringLiteral("ANA"));
    const QString pagaveis = QStringLiteral("SELECT COUNT(*) FROM FIN_CTAPAGAR WHERE IDCOMPRA = :C");
    // The import wrote one payable per instalment (and the freight's when it knows the carrier).
    const int parcelas = valorInteiro(pagaveis, {{"C", compra}});
    ASSERT_GE(parcelas, 3);
    executar(QStringLiteral("INSERT INTO FIN_CTAPAGAR (EMPRESA, IDCOMPRA, FORNECEDOR, DOCUMENTO, TIPO, VALOR, VALOR_SALDO, "
                            "QUITADO, ORIGEM) VALUES (1, :C, 1, 'FRETE-1', 'PAGAR', 30, 30, 'NAO', 'FRETE')"),
             {{"C", compra}});
    executar(QStringLiteral("INSERT INTO FIN_CTAPAGAR (EMPRESA, IDCOMPRA, FORNECEDOR, DOCUMENTO, TIPO, VALOR, VALOR_SALDO, "
                            "QUITADO, ORIGEM) VALUES (2, :C, 1, 'OUTRA', 'PAGAR', 5, 5, 'NAO', 'COMPRA')"),
             {{"C", compra}});
    const struct
    {
        const char* nome;
        const char* pagamento;
    } pagas[] = {{"Settled", "QUITADO = 'SIM'"}, {"PartlyPaid", "VALOR_PAGO = 10, VALOR_SALDO = VALOR - 10"}};
    for (const auto& p : pagas) {
        SCOPED_TRACE(p.nome);
        executar(QStringLiteral("UPDATE FIN_CTAPAGAR SET %1 WHERE CODIGO = (SELECT MIN(CODIGO) FROM FIN_CTAPAGAR WHERE "
                                "IDCOMPRA = :C)")
                     .arg(QString::fromLatin1(p.pagamento)),
                 {{"C", compra}});
        const TResultadoBaixa r = baixa.Excluir(compra, 1);
        EXPECT_FALSE(r.Ok);
        EXPECT_EQ(textos(r), QStringLiteral("Excluir Registro:") + QString::fromUtf8(TBaixaEntradaNFe::MsgParcelasPagas));
        EXPECT_EQ(valorInteiro(pagaveis, {{"C", compra}}), parcelas + 2);
        executar(QStringLiteral("UPDATE FIN_CTAPAGAR SET QUITADO = 'NAO', VALOR_PAGO = 0, VALOR_SALDO = VALOR WHERE "
                                "IDCOMPRA = :C"),
                 {{"C", compra}});
    }
    // Another company's payable on this purchase holds it: nothing goes.
    TResultadoBaixa r = baixa.Excluir(compra, 1);
    EXPECT_FALSE(r.Ok);
    EXPECT_TRUE(textos(r).startsWith(QStringLiteral(":Erro ao excluir: "))) << textos(r).toStdString();
    EXPECT_EQ(valorInteiro(pagaveis, {{"C", compra}}), parcelas + 2);
    executar(QStringLiteral("UPDATE FIN_CTAPAGAR SET IDCOMPRA = NULL WHERE EMPRESA = 2"));
    r = baixa.Excluir(compra, 1);
    EXPECT_TRUE(r.Ok) << textos(r).toStdString();
    EXPECT_EQ(valor(QStringLiteral("SELECT (SELECT COUNT(*) FROM COMPRAS WHERE CODIGO = :C) || '/' || (SELECT COUNT(*) "
                                   "FROM COMPRAS_ITENS WHERE CODIGO = :C) || '/' || (SELECT LIST(EMPRESA || DOCUMENTO) "
                                   "FROM FIN_CTAPAGAR) FROM RDB$DATABASE"),
                    {{"C", compra}}),
              QStringLiteral("0/0/2OUTRA"));
}

// A purchase without payables asked to be deleted by another company (the company the screen
// runs for): refused, nothing goes.
TEST_F(BaixaEntrada, DeletingAnotherCompanysPurchaseDeletesNothing)
{
    executar(QStringLiteral("UPDATE FIN_CTAPAGAR SET IDCOMPRA = NULL WHERE IDCOMPRA = :C"), {{"C", compra}});
    TBaixaEntradaNFe baixa(dm.DBConexao, 7, QStringLiteral("ANA"));
    const TResultadoBaixa r = baixa.Excluir(compra, 2);
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(textos(r), QStringLiteral(":Erro ao excluir: a compra %1 é de outra empresa; nada foi excluído.").arg(compra));
    EXPECT_EQ(valor(QStringLiteral("SELECT (SELECT COUNT(*) FROM COMPRAS WHERE CODIGO = :C) || '/' || (SELECT COUNT(*) "
                                   "FROM COMPRAS_ITENS WHERE CODIGO = :C) FROM RDB$DATABASE"),
                    {{"C", compra}}),
              QStringLiteral("1/5"));
}

// Another terminal holds the purchase or one of its payables (the last by code, which the
// deletion meets only after fetching the others) past the lock's wait: the deletion is refused
// naming what is held, never with the generic "registro em uso", and nothing goes.
TEST_F(BaixaEntrada, NadaPresoNaEsperaHeldRowOfTheDeletionIsToldByName)
{
    TBaixaEntradaNFe baixa(dm.DBConexao, 7, QStringLiteral("ANA"));
    const QString restam = QStringLiteral("SELECT (SELECT COUNT(*) FROM COMPRAS WHERE CODIGO = :C) || '/' || (SELECT COUNT(*) "
                                          "FROM COMPRAS_ITENS WHERE CODIGO = :C) || '/' || (SELECT COUNT(*) FROM "
                                          "FIN_CTAPAGAR WHERE IDCOMPRA = :C) FROM RDB$DATABASE");
    ASSERT_GE(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM FIN_CTAPAGAR WHERE IDCOMPRA = :C"), {{"C", compra}}), 2);
    const QString antes = valor(restam, {{"C", compra}});
    const struct
    {
        const char* nome;
        const char* sql;
        QString texto;
    } travas[] = {
        {"the purchase", "SELECT CODIGO FROM COMPRAS WHERE CODIGO = :C WITH LOCK",
         QStringLiteral("Outro terminal está gravando a compra %1; tente de novo.").arg(compra)},
        {"its last payable", "SELECT CODIGO FROM FIN_CTAPAGAR WHERE CODIGO = (SELECT MAX(CODIGO) FROM FIN_CTAPAGAR "
                             "WHERE IDCOMPRA = :C) WITH LOCK",
         QStringLiteral("Outro terminal está gravando uma parcela a pagar da compra %1; tente de novo.").arg(compra)},
    };
    for (const auto& t : travas) {
        SCOPED_TRACE(t.nome);
        Connection outra;
        outra.open(banco.banco().params());
        Transaction segura(outra);
        segura.start();
        Query trava(outra, QString::fromUtf8(t.sql));
        trava.setTransaction(&segura);
        trava.param(QStringLiteral("C")).setInteger(compra);
        trava.open();
        ASSERT_FALSE(trava.eof());
        trava.close();
        const TResultadoBaixa r = baixa.Excluir(compra, 1);
        segura.rollback();
        outra.close();
        EXPECT_FALSE(r.Ok);
        EXPECT_TRUE(textos(r).contains(t.texto)) << textos(r).toStdString();
        EXPECT_EQ(valor(restam, {{"C", compra}}), antes);
    }
    EXPECT_TRUE(baixa.Excluir(compra, 1).Ok);
}

class ServidorBaixaEntrada : public BaixaEntrada
{
protected:
    void SetUp() override
    {
        BaixaEntrada::SetUp();
        vincular();
        TBaixaEntradaNFe baixa(dm.DBConexao, 7, QStringLiteral("ANA"));
        ASSERT_TRUE(baixa.Gravar(compra).Ok);
        const QString nome =
            QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()) + QStringLiteral(".fdb");
        FParams = levarAoServidor(QStringLiteral("baixa-") + nome);
        if (!FParams)
            GTEST_SKIP() << TestServer::motivo().toStdString();
    }
    QStringList postar(const QString& parada = QString())
    {
        QStringList args{QStringLiteral("--baixar"), QString::number(compra)};
        if (!parada.isEmpty())
            args << QStringLiteral("--parar-em") << parada;
        return args;
    }

    // True once the driver `lado` is seen waiting on a row of `tabela` (EsperaNaTrava).
    bool esperando(const ProgramaDriver& lado, const QString& tabela)
    {
        Connection monitor;
        monitor.open(*FParams);
        return EsperaNaTrava::EsperarNaLinha(monitor, EsperaNaTrava::DoProcesso(lado.pid()), tabela);
    }

    std::optional<ConnectionParams> FParams;
};

// Killed at each step, the posting leaves no movement and the purchase open; run again it enters
// every item once.
TEST_F(ServidorBaixaEntrada, KilledPostingLeavesNothing)
{
    for (const char* passo : {"entrada.baixa.item", "entrada.baixa.marcar"}) {
        SCOPED_TRACE(passo);
        ProgramaDriver d(QStringLiteral(ZAVO_IMPORTACAO_ENTRADA), *FParams, postar(QString::fromLatin1(passo)));
        ASSERT_TRUE(d.esperarParada(QString::fromLatin1(passo))) << d.erros().toStdString();
        d.matar();
        EXPECT_EQ(movimentos(), QString());
        EXPECT_EQ(saldos(), QStringLiteral("0|0|0|0|0"));
        EXPECT_EQ(atualizado(), QStringLiteral("NAO"));
    }
    ProgramaDriver d(QStringLiteral(ZAVO_IMPORTACAO_ENTRADA), *FParams, postar());
    EXPECT_EQ(d.terminar(), QStringList{QStringLiteral("BAIXADA")}) << d.erros().toStdString();
    EXPECT_EQ(saldos(), QStringLiteral("10|5|12|24|1"));
    EXPECT_EQ(atualizado(), QStringLiteral("SIM"));
}

// Killed between its payables and the purchase, the deletion leaves both; run again it removes
// them together.
TEST_F(ServidorBaixaEntrada, KilledDeletionLeavesEverything)
{
    const QString estado = QStringLiteral("SELECT (SELECT COUNT(*) FROM COMPRAS) || '/' || (SELECT COUNT(*) FROM "
                                          "COMPRAS_ITENS) || '/' || (SELECT COUNT(*) FROM FIN_CTAPAGAR) FROM RDB$DATABASE");
    const QString antes = valor(estado);
    ASSERT_NE(antes, QStringLiteral("0/0/0"));
    const QStringList excluir{QStringLiteral("--excluir"), QString::number(compra)};
    ProgramaDriver d(QStringLiteral(ZAVO_IMPORTACAO_ENTRADA), *FParams,
                     excluir + QStringList{QStringLiteral("--parar-em"), QStringLiteral("entrada.excluir.parcelas")});
    ASSERT_TRUE(d.esperarParada(QStringLiteral("entrada.excluir.parcelas"))) << d.erros().toStdString();
    d.matar();
    EXPECT_EQ(valor(estado), antes);
    ProgramaDriver e(QStringLiteral(ZAVO_IMPORTACAO_ENTRADA), *FParams, excluir);
    EXPECT_EQ(e.terminar(), QStringList{QStringLiteral("EXCLUIDA")}) << e.erros().toStdString();
    EXPECT_EQ(valor(estado), QStringLiteral("0/0/0"));
}

// Two users post the same purchase at once: the second comes for the purchase row the first holds
// and reads it posted, refused; the stock enters once.
TEST_F(ServidorBaixaEntrada, TwoUsersPostingOnePurchaseEnterItOnce)
{
    ProgramaDriver primeiro(QStringLiteral(ZAVO_IMPORTACAO_ENTRADA), *FParams, postar(QStringLiteral("entrada.baixa.marcar")));
    ASSERT_TRUE(primeiro.esperarParada(QStringLiteral("entrada.baixa.marcar"))) << primeiro.erros().toStdString();
    ProgramaDriver segundo(QStringLiteral(ZAVO_IMPORTACAO_ENTRADA), *FParams, postar(QStringLiteral("entrada.baixa.travar")),
                           EsperaNaTrava::Longa);
    ASSERT_TRUE(segundo.esperarParada(QStringLiteral("entrada.baixa.travar"))) << segundo.erros().toStdString();
    segundo.continuar();
    const bool esperou = esperando(segundo, QStringLiteral("COMPRAS"));
    primeiro.continuar();
    EXPECT_TRUE(esperou) << "the second posting never waited on the purchase";
    const QStringList a = primeiro.terminar();
    const QStringList b = segundo.terminar();
    EXPECT_EQ(a, QStringList{QStringLiteral("BAIXADA")}) << primeiro.erros().toStdString();
    ASSERT_EQ(b.size(), 1) << segundo.erros().toStdString();
    EXPECT_TRUE(b.at(0).startsWith(QStringLiteral("RECUSADA Nota Fiscal de Nº: ")) &&
                b.at(0).endsWith(QStringLiteral(" já foi importada e baixada.")))
        << b.at(0).toStdString();
    EXPECT_EQ(saldos(), QStringLiteral("10|5|12|24|1"));
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM MOV_ESTOQUE WHERE REFERENCIA_ID = :C"), {{"C", compra}}), 5);
    EXPECT_EQ(atualizado(), QStringLiteral("SIM"));
}

// One invoice imported twice (as older versions allowed: two purchase rows, same supplier, number
// and series), and two terminals post the two rows at once: the second, let go while the first
// holds its row posted and uncommitted, finds the invoice posted and is refused; the stock enters
// once.
TEST_F(ServidorBaixaEntrada, TwoRowsOfOneInvoicePostedAtOnceEnterItOnce)
{
    // The purchase row and its items copied as they stand, under a new code.
    const auto colunas = [&](const char* tabela, const char* fora) {
        return valor(QStringLiteral("SELECT LIST(TRIM(RDB$FIELD_NAME), ', ') FROM (SELECT RDB$FIELD_NAME FROM "
                                    "RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = '%1' AND RDB$FIELD_NAME NOT IN (%2) "
                                    "AND RDB$VIEW_CONTEXT IS NULL ORDER BY RDB$FIELD_POSITION)")
                         .arg(QString::fromLatin1(tabela), QString::fromLatin1(fora)));
    };
    const QString deCompra = colunas("COMPRAS", "'CODIGO'");
    executar(QStringLiteral("INSERT INTO COMPRAS (%1) SELECT %1 FROM COMPRAS WHERE CODIGO = :C").arg(deCompra),
             {{"C", compra}});
    const int copia = valorInteiro(QStringLiteral("SELECT MAX(CODIGO) FROM COMPRAS"));
    ASSERT_GT(copia, compra);
    const QString deItem = colunas("COMPRAS_ITENS", "'ID', 'CODIGO'");
    executar(QStringLiteral("INSERT INTO COMPRAS_ITENS (CODIGO, %1) SELECT :N, %1 FROM COMPRAS_ITENS WHERE CODIGO = :C")
                 .arg(deItem),
             {{"N", copia}, {"C", compra}});
    ProgramaDriver primeiro(QStringLiteral(ZAVO_IMPORTACAO_ENTRADA), *FParams, postar(QStringLiteral("entrada.baixa.marcar")));
    ASSERT_TRUE(primeiro.esperarParada(QStringLiteral("entrada.baixa.marcar"))) << primeiro.erros().toStdString();
    ProgramaDriver segundo(QStringLiteral(ZAVO_IMPORTACAO_ENTRADA), *FParams,
                           {QStringLiteral("--baixar"), QString::number(copia), QStringLiteral("--parar-em"),
                            QStringLiteral("entrada.baixa.travar")},
                           EsperaNaTrava::Longa);
    ASSERT_TRUE(segundo.esperarParada(QStringLiteral("entrada.baixa.travar"))) << segundo.erros().toStdString();
    segundo.continuar();
    // Both rows are the first's: the second meets the lower code, the first's own row, first.
    const bool esperou = esperando(segundo, QStringLiteral("COMPRAS"));
    primeiro.continuar();
    EXPECT_TRUE(esperou) << "the second posting never waited on the invoice's rows";
    EXPECT_EQ(primeiro.terminar(), QStringList{QStringLiteral("BAIXADA")}) << primeiro.erros().toStdString();
    const QStringList b = segundo.terminar();
    ASSERT_EQ(b.size(), 1) << segundo.erros().toStdString();
    EXPECT_TRUE(b.at(0).startsWith(QStringLiteral("RECUSADA Nota Fiscal de Nº: ")) &&
                b.at(0).endsWith(QStringLiteral(" já foi importada e baixada.")))
        << b.at(0).toStdString();
    EXPECT_EQ(saldos(), QStringLiteral("10|5|12|24|1"));
    EXPECT_EQ(valor(QStringLiteral("SELECT LIST(ATUALIZADO, '|') FROM (SELECT ATUALIZADO FROM COMPRAS WHERE CODIGO IN "
                                   "(:C, :N) ORDER BY CODIGO)"),
                    {{"C", compra}, {"N", copia}}),
              QStringLiteral("SIM|NAO"));
}

// "Gravar", then another terminal changes an item's fraction (the grid's "Frac. Qtde", written
// under the purchase's lock), then "Confirmar Comprar": the stock enters the quantity the item
// says now (10 boxes of 12: 120 units, at a twelfth of the box's cost), never the one "Gravar"
// computed. A fraction typed while the posting holds the purchase waits, finds it posted and is
// refused: the posting entered what the item said under its lock.
class ServidorCompraComoNota : public ServidorBaixaEntrada
{
protected:
    QStringList fracao(const char* valor)
    {
        return {QStringLiteral("--fracao"), QString::number(itens.at(0)), QString::fromLatin1(valor)};
    }
};

TEST_F(ServidorCompraComoNota, PostingEntersTheFractionAnotherTerminalTyped)
{
    ASSERT_EQ(valor(QStringLiteral("SELECT QTD_SALDO FROM COMPRAS_ITENS WHERE ID = :ID"), {{"ID", itens.at(0)}}),
              QStringLiteral("10"));
    ProgramaDriver outro(QStringLiteral(ZAVO_IMPORTACAO_ENTRADA), *FParams, fracao("12"));
    ASSERT_EQ(outro.terminar(), QStringList{QStringLiteral("GRAVADA")}) << outro.erros().toStdString();
    TBaixaEntradaNFe baixa(dm.DBConexao, 7, QStringLiteral("ANA"));
    const TResultadoBaixa r = baixa.Confirmar(compra);
    ASSERT_TRUE(r.Ok) << textos(r).toStdString();
    EXPECT_EQ(saldos(), QStringLiteral("120|5|12|24|1"));
    EXPECT_EQ(valor(QStringLiteral("SELECT VALOR_UNITARIO FROM MOV_ESTOQUE WHERE REFERENCIA_ID = :C AND PRODUTO_CODIGO = "
                                   ":P"),
                    {{"C", compra}, {"P", produtos5.at(0)}}),
              QStringLiteral("0,8333"));
}

TEST_F(ServidorCompraComoNota, AFractionTypedDuringThePostingIsRefused)
{
    ProgramaDriver posta(QStringLiteral(ZAVO_IMPORTACAO_ENTRADA), *FParams, postar(QStringLiteral("entrada.baixa.saldos")));
    ASSERT_TRUE(posta.esperarParada(QStringLiteral("entrada.baixa.saldos"))) << posta.erros().toStdString();
    ProgramaDriver outro(QStringLiteral(ZAVO_IMPORTACAO_ENTRADA), *FParams, fracao("12"), EsperaNaTrava::Longa);
    ASSERT_TRUE(esperando(outro, QStringLiteral("COMPRAS"))) << "the fraction never waited on the purchase";
    posta.continuar();
    EXPECT_EQ(posta.terminar(), QStringList{QStringLiteral("BAIXADA")}) << posta.erros().toStdString();
    const QStringList r = outro.terminar();
    ASSERT_EQ(r.size(), 1) << outro.erros().toStdString();
    EXPECT_TRUE(r.at(0).startsWith(QStringLiteral("RECUSADA "))) << r.at(0).toStdString();
    EXPECT_EQ(saldos(), QStringLiteral("10|5|12|24|1"));
    EXPECT_NE(valor(QStringLiteral("SELECT COALESCE(QTDE_FRACIONADO, 0) FROM COMPRAS_ITENS WHERE ID = :ID"),
                    {{"ID", itens.at(0)}}),
              QStringLiteral("12"));
}

// The text of the failure `f` raises ("" when it does not).
QString falhaDe(const std::function<void()>& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        return TClassificacaoErro::Mensagem(e);
    }
    return {};
}

// Stock moves only as the purchase was posted: its items frozen once posted, every item in the
// posting, a reversal taking out what the posting entered, a deletion that keeps a paid payable.
class EstoqueComoLancado : public BaixaEntrada
{
protected:
    // Saved and posted through the program's path.
    void postar()
    {
        vincular();
        TBaixaEntradaNFe baixa(dm.DBConexao, 7, QStringLiteral("ANA"));
        ASSERT_TRUE(baixa.Gravar(compra).Ok);
        ASSERT_TRUE(baixa.Confirmar(compra).Ok);
        ASSERT_EQ(saldos(), QStringLiteral("10|5|12|24|1"));
    }
    // Each item's "product:linked:balance:fraction:price".
    QString itensGravados()
    {
        return valor(QStringLiteral("SELECT LIST(COALESCE(IDPRODUTO, 0) || ':' || ASSOCIAR_AUTO || ':' || QTD_SALDO || ':' "
                                    "|| COALESCE(QTDE_FRACIONADO, 0) || ':' || COALESCE(PRC_VENDA, 0), '|') FROM (SELECT * "
                                    "FROM COMPRAS_ITENS WHERE CODIGO = :C ORDER BY ID)"),
                     {{"C", compra}});
    }
    static QString falha(const std::function<void()>& f) { return falhaDe(f); }
};

// Every button that changes an item ("Pesquisar" and "Cadastrar" link, "Desvincular",
// "Desv.Todos", the price columns) is refused on a posted purchase and leaves its items as
// posted; after the reversal they work again.
TEST_F(EstoqueComoLancado, PostedPurchaseRefusesEveryItemChange)
{
    postar();
    const int outro = inserirProduto({{"DESCRICAO", QStringLiteral("OUTRO")}, {"REFERENCIA", QStringLiteral("OUT")}});
    TItensEntradaNFe itensEntrada(dm.DBConexao);
    const QString baixada = QString::fromUtf8(TItensEntradaNFe::MsgCompraBaixada);
    const struct
    {
        const char* botao;
        std::function<QString()> acao;
    } botoes[] = {
        {"Pesquisar", [&] { return falha([&] { itensEntrada.Vincular(itens.at(0), {outro, QStringLiteral("OUT"), {}, {}, {}}); }); }},
        {"Cadastrar",
         [&] {
             return falha([&] {
                 itensEntrada.Vincular(itens.at(1), {outro, QStringLiteral("OUT"), TestCatalogo::dinheiro("30"),
                                                     TestCatalogo::dinheiro("9"), TestCatalogo::dinheiro("6")});
             });
         }},
        {"Desvincular", [&] { return falha([&] { itensEntrada.Desvincular(itens.at(2)); }); }},
        {"DesvTodos", [&] { return falha([&] { itensEntrada.DesvincularTodos(compra); }); }},
        {"Precos",
         [&] {
             RegrasEntradaNFe::TPrecoItem p = itensEntrada.LerPrecos(itens.at(3));
             p.PRC_VENDA = TestCatalogo::dinheiro("99");
             return itensEntrada.GravarPrecos(itens.at(3), p, QStringLiteral("PRC_VENDA"));
         }},
    };
    const QString antes = itensGravados();
    for (const auto& b : botoes) {
        SCOPED_TRACE(b.botao);
        const QString texto = b.acao();
        EXPECT_TRUE(texto.endsWith(baixada)) << texto.toStdString();
        EXPECT_EQ(itensGravados(), antes);
        EXPECT_EQ(saldos(), QStringLiteral("10|5|12|24|1"));
    }
    TBaixaEntradaNFe baixa(dm.DBConexao, 7, QStringLiteral("ANA"));
    ASSERT_TRUE(baixa.Estornar(compra).Ok);
    for (const auto& b : botoes) {
        SCOPED_TRACE(b.botao);
        EXPECT_EQ(b.acao(), QString());
    }
}

// The database refuses it too: a posted purchase's items keep their product, link and
// quantity, and a purchase with an unlinked item is never flagged posted.
TEST_F(EstoqueComoLancado, DatabaseRefusesChangingAPostedPurchase)
{
    postar();
    const char* escritas[] = {
        "UPDATE COMPRAS_ITENS SET IDPRODUTO = (SELECT MIN(CODIGO) FROM CAD_PRODUTOS) WHERE ID = :ID",
        "UPDATE COMPRAS_ITENS SET IDPRODUTO = NULL, ASSOCIAR_AUTO = 'NAO' WHERE ID = :ID",
        "UPDATE COMPRAS_ITENS SET QTD_SALDO = 99 WHERE ID = :ID",
    };
    for (const char* sql : escritas) {
        SCOPED_TRACE(sql);
        const QString texto = falha([&] { executar(QString::fromLatin1(sql), {{"ID", itens.at(0)}}); });
        EXPECT_TRUE(texto.contains(QStringLiteral("já foi baixada no estoque"))) << texto.toStdString();
    }
    // A price of a posted item is no stock: the database leaves it to the program.
    executar(QStringLiteral("UPDATE COMPRAS_ITENS SET PRC_VENDA = 7 WHERE ID = :ID"), {{"ID", itens.at(0)}});

    TBaixaEntradaNFe baixa(dm.DBConexao, 7, QStringLiteral("ANA"));
    ASSERT_TRUE(baixa.Estornar(compra).Ok);
    TItensEntradaNFe(dm.DBConexao).Desvincular(itens.at(4));
    const QString texto = falha([&] {
        executar(QStringLiteral("UPDATE COMPRAS SET ATUALIZADO = 'SIM' WHERE CODIGO = :C"), {{"C", compra}});
    });
    EXPECT_TRUE(texto.contains(QStringLiteral("tem produtos não vinculados"))) << texto.toStdString();
    EXPECT_EQ(atualizado(), QStringLiteral("NAO"));
}

// An item unlinked after "Gravar" refuses "Confirmar Comprar": nothing enters, the purchase stays
// open.
TEST_F(EstoqueComoLancado, PostingRefusesAnItemUnlinkedAfterSaving)
{
    vincular();
    TBaixaEntradaNFe baixa(dm.DBConexao, 7, QStringLiteral("ANA"));
    ASSERT_TRUE(baixa.Gravar(compra).Ok);
    TItensEntradaNFe(dm.DBConexao).Desvincular(itens.at(1));
    const TResultadoBaixa r = baixa.Confirmar(compra);
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(textos(r), QStringLiteral("Cadastro de Produto:Este Produto não esta Vinculado ao seu cadastro!\rCodigo: "
                                        "FOR-002\rProduto: ") +
                             valor(QStringLiteral("SELECT DESCRICAO FROM COMPRAS_ITENS WHERE ID = :ID"), {{"ID", itens.at(1)}}));
    EXPECT_EQ(movimentos(), QString());
    EXPECT_EQ(saldos(), QStringLiteral("0|0|0|0|0"));
    EXPECT_EQ(atualizado(), QStringLiteral("NAO"));
}

// Links changed on a posted purchase (written before the database refused it: the guard turned
// off for the test) do not steer the reversal: it takes out of each product what the posting put
// in. A purchase flagged posted with no entry of its own is refused, not reported reversed.
TEST_F(EstoqueComoLancado, ReversalTakesOutWhatThePostingEntered)
{
    postar();
    const int outro = inserirProduto({{"DESCRICAO", QStringLiteral("OUTRO")}, {"REFERENCIA", QStringLiteral("OUT")},
                                      {"ESTOQUESALDO", TestCatalogo::moeda("50")}});
    executar(QStringLiteral("ALTER TRIGGER COMPRAS_ITENS_COMPRA_BAIXADA INACTIVE"));
    executar(QStringLiteral("UPDATE COMPRAS_ITENS SET IDPRODUTO = :P WHERE ID = :ID"), {{"P", outro}, {"ID", itens.at(0)}});
    executar(QStringLiteral("UPDATE COMPRAS_ITENS SET IDPRODUTO = NULL, ASSOCIAR_AUTO = 'NAO' WHERE ID = :ID"),
             {{"ID", itens.at(1)}});
    executar(QStringLiteral("ALTER TRIGGER COMPRAS_ITENS_COMPRA_BAIXADA ACTIVE"));

    TBaixaEntradaNFe baixa(dm.DBConexao, 7, QStringLiteral("ANA"));
    const TResultadoBaixa r = baixa.Estornar(compra);
    EXPECT_TRUE(r.Ok) << textos(r).toStdString();
    EXPECT_EQ(textos(r), QStringLiteral(":Compra foi estornada."));
    EXPECT_EQ(saldos(), QStringLiteral("0|0|0|0|0"));
    EXPECT_EQ(valor(QStringLiteral("SELECT ESTOQUESALDO FROM CAD_PRODUTOS WHERE CODIGO = :P"), {{"P", outro}}),
              QStringLiteral("50"));
    EXPECT_EQ(atualizado(), QStringLiteral("NAO"));

    // Flagged posted by hand, with every item linked again and nothing entered since.
    executar(QStringLiteral("UPDATE COMPRAS_ITENS SET IDPRODUTO = :P, ASSOCIAR_AUTO = 'SIM' WHERE ID = :ID"),
             {{"P", produtos5.at(1)}, {"ID", itens.at(1)}});
    executar(QStringLiteral("UPDATE COMPRAS SET ATUALIZADO = 'SIM' WHERE CODIGO = :C"), {{"C", compra}});
    const TResultadoBaixa nada = baixa.Estornar(compra);
    EXPECT_FALSE(nada.Ok);
    EXPECT_TRUE(textos(nada).startsWith(QStringLiteral("ATENÇÃO:") + QString::fromUtf8(TBaixaEntradaNFe::MsgSemEntradas)))
        << textos(nada).toStdString();
    EXPECT_EQ(saldos(), QStringLiteral("0|0|0|0|0"));
    EXPECT_EQ(atualizado(), QStringLiteral("SIM"));
}

class ServidorEstoqueComoLancado : public ServidorBaixaEntrada
{
protected:
    QStringList desvincular(int item, const QString& parada = QString())
    {
        QStringList args{QStringLiteral("--desvincular"), QString::number(item)};
        if (!parada.isEmpty())
            args << QStringLiteral("--parar-em") << parada;
        return args;
    }
    QString programa() const { return QStringLiteral(ZAVO_IMPORTACAO_ENTRADA); }
};

// One terminal unlinks an item while another posts the purchase, in both orders: the unlinking,
// seen waiting on the purchase row the posting holds, meets a posted purchase and is refused; or
// the posting comes for the purchase the unlinking holds, meets the item unlinked, refuses and
// enters nothing. Never part.
TEST_F(ServidorEstoqueComoLancado, UnlinkRacingPostingNeverPostsPart)
{
    {
        SCOPED_TRACE("posting first");
        // The posting holds the purchase with its movements written, uncommitted.
        ProgramaDriver posta(programa(), *FParams, postar(QStringLiteral("entrada.baixa.marcar")));
        ASSERT_TRUE(posta.esperarParada(QStringLiteral("entrada.baixa.marcar"))) << posta.erros().toStdString();
        ProgramaDriver solta(programa(), *FParams, desvincular(itens.at(3)), EsperaNaTrava::Longa);
        const bool esperou = esperando(solta, QStringLiteral("COMPRAS"));
        posta.continuar();
        EXPECT_TRUE(esperou) << "the unlinking never waited on the purchase";
        EXPECT_EQ(posta.terminar(), QStringList{QStringLiteral("BAIXADA")}) << posta.erros().toStdString();
        EXPECT_EQ(solta.terminar(), QStringList{QStringLiteral("RECUSADA ") + QString::fromUtf8(TItensEntradaNFe::MsgCompraBaixada)})
            << solta.erros().toStdString();
        EXPECT_EQ(saldos(), QStringLiteral("10|5|12|24|1"));
        EXPECT_EQ(atualizado(), QStringLiteral("SIM"));
        EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM COMPRAS_ITENS WHERE CODIGO = :C AND ASSOCIAR_AUTO = "
                                              "'SIM'"),
                               {{"C", compra}}),
                  5);
        TBaixaEntradaNFe baixa(dm.DBConexao, 7, QStringLiteral("ANA"));
        ASSERT_TRUE(baixa.Estornar(compra).Ok);
    }
    {
        SCOPED_TRACE("unlinking first");
        ProgramaDriver solta(programa(), *FParams, desvincular(itens.at(3), QStringLiteral("entrada.vinculo.travada")));
        ASSERT_TRUE(solta.esperarParada(QStringLiteral("entrada.vinculo.travada"))) << solta.erros().toStdString();
        ProgramaDriver posta(programa(), *FParams, postar(QStringLiteral("entrada.baixa.travar")), EsperaNaTrava::Longa);
        ASSERT_TRUE(posta.esperarParada(QStringLiteral("entrada.baixa.travar"))) << posta.erros().toStdString();
        posta.continuar();
        const bool esperou = esperando(posta, QStringLiteral("COMPRAS"));
        solta.continuar();
        EXPECT_TRUE(esperou) << "the posting never waited on the purchase the unlinking holds";
        EXPECT_EQ(solta.terminar(), QStringList{QStringLiteral("DESVINCULADO")}) << solta.erros().toStdString();
        const QStringList r = posta.terminar();
        ASSERT_EQ(r.size(), 1) << posta.erros().toStdString();
        EXPECT_TRUE(r.at(0).startsWith(QStringLiteral("RECUSADA Este Produto não esta Vinculado ao seu cadastro!")))
            << r.at(0).toStdString();
        EXPECT_EQ(saldos(), QStringLiteral("0|0|0|0|0"));
        EXPECT_EQ(atualizado(), QStringLiteral("NAO"));
    }
}

// A reversal killed at each step leaves the posting whole; run again it takes out what entered.
TEST_F(ServidorEstoqueComoLancado, KilledReversalLeavesThePosting)
{
    ProgramaDriver posta(programa(), *FParams, postar());
    ASSERT_EQ(posta.terminar(), QStringList{QStringLiteral("BAIXADA")}) << posta.erros().toStdString();
    const QString postado = movimentos();
    const QStringList estornar{QStringLiteral("--estornar"), QString::number(compra)};
    for (const char* passo : {"entrada.baixa.item", "entrada.baixa.marcar"}) {
        SCOPED_TRACE(passo);
        ProgramaDriver d(programa(), *FParams, estornar + QStringList{QStringLiteral("--parar-em"), QString::fromLatin1(passo)});
        ASSERT_TRUE(d.esperarParada(QString::fromLatin1(passo))) << d.erros().toStdString();
        d.matar();
        EXPECT_EQ(movimentos(), postado);
        EXPECT_EQ(saldos(), QStringLiteral("10|5|12|24|1"));
        EXPECT_EQ(atualizado(), QStringLiteral("SIM"));
    }
    ProgramaDriver d(programa(), *FParams, estornar);
    EXPECT_EQ(d.terminar(), QStringList{QStringLiteral("ESTORNADA")}) << d.erros().toStdString();
    EXPECT_EQ(saldos(), QStringLiteral("0|0|0|0|0"));
    EXPECT_EQ(atualizado(), QStringLiteral("NAO"));
}

// A deletion racing a payment of one of the purchase's payables, in both orders: the deletion reads
// the payable paid, and the paid payable and its register movement stay with the purchase; or the
// deletion went first and the payment finds no title and moves no money.
TEST_F(ServidorEstoqueComoLancado, DeletionRacingAPaymentKeepsThePaidPayable)
{
    const int parcela = valorInteiro(QStringLiteral("SELECT MIN(CODIGO) FROM FIN_CTAPAGAR WHERE IDCOMPRA = :C"),
                                     {{"C", compra}});
    TOperacaoBaixaPagar op;
    op.CODIGO = parcela;
    op.EMPRESA = 1;
    op.ID_USUARIO = 7;
    op.PAR_CAIXAID = caixa();
    op.CAIXA_BANCO = 0;
    op.TERMINAL = QStringLiteral("CAIXA-01");
    TEdicaoBaixaPagar e;
    e.VALOR_PAGO = valorDinheiro(QStringLiteral("SELECT VALOR FROM FIN_CTAPAGAR WHERE CODIGO = :P"), {{"P", parcela}});
    // Paid on the instalment's own date, the shop's clock on that day.
    const QDate emissao = QDate::fromString(
        valor(QStringLiteral("SELECT CAST(CAST(DATA AS DATE) AS VARCHAR(10)) FROM FIN_CTAPAGAR WHERE CODIGO = :P"),
              {{"P", parcela}}),
        Qt::ISODate);
    ASSERT_TRUE(emissao.isValid());
    const ScopedClock noDia(QDateTime(emissao, QTime(12, 0)));
    e.DATA_PAGTO = emissao;
    e.BANCO_CAIXA = QStringLiteral("CAIXA");
    const QString documento = QStringLiteral("CTAPAGAR:%1").arg(parcela);
    // "purchases|payables of it|paid|register movements of the payable".
    const QString situacao = QStringLiteral(
        "SELECT (SELECT COUNT(*) FROM COMPRAS WHERE CODIGO = :C) || '|' || (SELECT COUNT(*) FROM FIN_CTAPAGAR WHERE "
        "IDCOMPRA = :C) || '|' || (SELECT COUNT(*) FROM FIN_CTAPAGAR WHERE CODIGO = :P AND QUITADO = 'SIM') || '|' || "
        "(SELECT COUNT(*) FROM CAIXA_MOVIMENTO WHERE DOCUMENTO = :D) FROM RDB$DATABASE");
    const int parcelas = valorInteiro(QStringLiteral("SELECT COUNT(*) FROM FIN_CTAPAGAR WHERE IDCOMPRA = :C"), {{"C", compra}});
    const QStringList excluir{QStringLiteral("--excluir"), QString::number(compra)};
    {
        SCOPED_TRACE("payment first");
        TBaixaContaPagar pagamento(dm.DBConexao);
        std::unique_ptr<ProgramaDriver> d;
        // The payment holds its purchase and its title, uncommitted, while the deletion comes: the
        // deletion, seen waiting on the purchase (the first row both take), outlasts the payment's
        // commit and reads the payable paid.
        pagamento.DefinirAntesDeConfirmar([&] {
            d = std::make_unique<ProgramaDriver>(programa(), *FParams, excluir, EsperaNaTrava::Longa);
            EXPECT_TRUE(esperando(*d, QStringLiteral("COMPRAS"))) << "the deletion never waited on the purchase";
        });
        pagamento.Baixar(op, e, false);
        pagamento.DefinirAntesDeConfirmar({});
        ASSERT_TRUE(d);
        EXPECT_EQ(d->terminar(), QStringList{QStringLiteral("RECUSADA ") + QString::fromUtf8(TBaixaEntradaNFe::MsgParcelasPagas)})
            << d->erros().toStdString();
        EXPECT_EQ(valor(situacao, {{"C", compra}, {"P", parcela}, {"D", documento}}),
                  QStringLiteral("1|%1|1|1").arg(parcelas));
        pagamento.Estornar(op);
        ASSERT_EQ(valor(situacao, {{"C", compra}, {"P", parcela}, {"D", documento}}).section(u'|', 0, 2),
                  QStringLiteral("1|%1|0").arg(parcelas));
    }
    {
        SCOPED_TRACE("deletion first");
        const int movimentosAntes = valorInteiro(QStringLiteral("SELECT COUNT(*) FROM CAIXA_MOVIMENTO WHERE DOCUMENTO = :D"),
                                                 {{"D", documento}});
        ProgramaDriver d(programa(), *FParams, excluir + QStringList{QStringLiteral("--parar-em"),
                                                                     QStringLiteral("entrada.excluir.parcelas")});
        ASSERT_TRUE(d.esperarParada(QStringLiteral("entrada.excluir.parcelas"))) << d.erros().toStdString();
        // The payment waits for the purchase's lock (taken before its title), then finds the title
        // gone.
        Connection outra;
        outra.open(EsperaNaTrava::ComEspera(*FParams, EsperaNaTrava::Longa));
        const EsperaNaTrava::TLado pagando = EsperaNaTrava::DoAnexo(outra);
        auto pago = std::async(std::launch::async, [&] {
            return falhaDe([&] { TBaixaContaPagar(outra).Baixar(op, e, false); });
        });
        Connection monitor;
        monitor.open(*FParams);
        const bool esperou = EsperaNaTrava::EsperarNaLinha(monitor, pagando, QStringLiteral("COMPRAS"));
        d.continuar();
        EXPECT_TRUE(esperou) << "the payment never waited on the purchase";
        EXPECT_EQ(d.terminar(), QStringList{QStringLiteral("EXCLUIDA")}) << d.erros().toStdString();
        EXPECT_EQ(pago.get(), QStringLiteral("Título a pagar %1 não encontrado.").arg(parcela));
        EXPECT_EQ(valor(situacao, {{"C", compra}, {"P", parcela}, {"D", documento}}),
                  QStringLiteral("0|0|0|%1").arg(movimentosAntes));
    }
}

} // namespace
