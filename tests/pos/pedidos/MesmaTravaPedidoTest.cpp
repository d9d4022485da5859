// An order a sale holds is that sale's as it imported it. The counter's F12 takes order 300 into a
// sale; the office's list ("F3 | Alterar") and editor (an item added, changed or deleted) are then
// refused, naming the sale. On the shop's Firebird server the counter imports the order while the
// office edits it, each held before its commit while the other waits: either the edit is refused
// with the sale's number, or the import takes the order as edited; the concluded sale bills
// exactly the order's items.

#include <functional>
#include <utility>

#include <gtest/gtest.h>

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/ui/MessagePresenter.h"
#include "pos/pedidos/TFrmPedidoVendasLogica.h"
#include "pos/pedidos/TPedidoDaVenda.h"
#include "pos/venda/TFrmPDVLogica.h"
#include "tests/pos/pedidos/PedidoVendaTeste.h"
#include "tests/pos/venda/LojaPDVTeste.h"
#include "tests/support/EsperaNaTrava.h"
#include "tests/support/ProgramaDriver.h"
#include "tests/support/RecordingPresenter.h"
#include "tests/support/TesteServidor.h"

namespace {

const QString kPrograma = QStringLiteral(ZAVO_PDV_CARGA);

// --- The office's writes over an order a sale holds ----------------------------------------------

class MesmaTravaPedido : public PedidoVendaTeste
{
public:
    TdmConexao& Dm() { return dm; }
    TProduto Produto(const QString& termo) { return produto(termo); }

protected:
    void SetUp() override
    {
        PedidoVendaTeste::SetUp();
        (void)turno("0");
        executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ID_NCM = '22030000', ESTOQUESALDO = 50"));
        // A counter that prints a receipt, no NFC-e.
        executar(QStringLiteral("UPDATE CONFIG_TERMINAIS SET PDVTIPOFISCAL = 'NAO FISCAL'"));
        empresa.RecarregarTerminais();
        empresa.DefinirTerminalAtivo(QStringLiteral("CAIXA-01"));
    }
    // An order of customer 5 with 2 x A1 and 1 x B2, written through the editor.
    int pedidoNovo()
    {
        TFrmCadPedidoVendaLogica l(dm);
        novo(l);
        EXPECT_TRUE(l.AdicionarItem(produto(QStringLiteral("A1"))));
        EXPECT_TRUE(l.AdicionarItem(produto(QStringLiteral("A1"))));
        EXPECT_TRUE(l.AdicionarItem(produto(QStringLiteral("B2"))));
        return l.Cabecalho.CODIGO;
    }
    // The counter's F12 on order p, answered yes: the sale that took it.
    int importar(int p)
    {
        TFrmPDVLogica pdv(dm);
        pdv.AoExibir();
        pdv.Dialogos.PedidoProcurar = [p] { return p; };
        tela.answer(true);  // the order's summary: "Importar Pedido de Venda"
        EXPECT_TRUE(pdv.ImportarPedido()) << textosMensagens().join(u'\n').toStdString();
        return pdv.VendaID();
    }
};

struct CasoEdicao
{
    const char* nome;
    // The office's act on order p, whose editor was opened for a change before the counter took
    // the order; True when it wrote.
    bool (*editar)(MesmaTravaPedido&, TFrmCadPedidoVendaLogica&, int);
};

void PrintTo(const CasoEdicao& c, std::ostream* os)
{
    *os << c.nome;
}

class MesmaTravaPedidoEdicao : public MesmaTravaPedido, public ::testing::WithParamInterface<CasoEdicao>
{
};

TEST_P(MesmaTravaPedidoEdicao, RecusadaComONumeroDaVenda)
{
    const int p = pedidoNovo();
    const QStringList antes = itens(p);
    ASSERT_EQ(antes.size(), 2);
    TFrmCadPedidoVendaLogica aberto(dm);
    ASSERT_TRUE(aberto.AbrirPedido(p, TFrmCadPedidoVendaLogica::TModo::Alterar));
    const int venda = importar(p);
    ASSERT_GT(venda, 0);
    tela.clear();
    EXPECT_FALSE(GetParam().editar(*this, aberto, p));
    EXPECT_TRUE(textosMensagens().contains(TPedidoDaVenda::MensagemNaVenda(p, venda)))
        << textosMensagens().join(u'\n').toStdString();
    EXPECT_EQ(itens(p), antes);
    EXPECT_EQ(linhas(QStringLiteral("SELECT REFERENCIA_PRODUTO, CAST(SUM(QUANTIDADE) AS NUMERIC(18,3)) FROM VENDAS_ITENS "
                                    "WHERE CODIGO = :V GROUP BY 1 ORDER BY 1"),
                     {{"V", venda}}),
              (QStringList{QStringLiteral("A1|2"), QStringLiteral("B2|1")}));
}

bool editarPelaLista(MesmaTravaPedido& t, TFrmCadPedidoVendaLogica&, int p)
{
    TFrmPedidoVendasLogica l(t.Dm());
    l.Inicio = QStringLiteral("01/01/2000");
    l.Fim = QStringLiteral("31/12/2099");
    EXPECT_TRUE(l.PesquisarPedidos());
    for (int i = 0; i < l.Linhas().size(); ++i)
        if (l.Linhas().at(i).CODIGO == p)
            l.Selecionar(i);
    EXPECT_EQ(l.PedidoSelecionado(), p);
    return l.PodeAlterar();
}

INSTANTIATE_TEST_SUITE_P(
    DoEscritorio, MesmaTravaPedidoEdicao,
    ::testing::Values(CasoEdicao{"ListaF3Alterar", editarPelaLista},
                      CasoEdicao{"EditorAdicionaItem",
                                 [](MesmaTravaPedido& teste, TFrmCadPedidoVendaLogica& l, int) {
                                     return l.AdicionarItem(teste.Produto(QStringLiteral("B2")));
                                 }},
                      CasoEdicao{"EditorAlteraItem",
                                 [](MesmaTravaPedido&, TFrmCadPedidoVendaLogica& l, int) {
                                     return l.AlterarItem(1, Currency(5), Currency());
                                 }},
                      CasoEdicao{"EditorExcluiItem",
                                 [](MesmaTravaPedido&, TFrmCadPedidoVendaLogica& l, int) { return l.ExcluirItem(2); }}),
    [](const auto& caso) { return std::string(caso.param.nome); });

// --- The counter's import and the office's edit at once, on the server ---------------------------

void executar(Connection& c, const QString& sql)
{
    Query q(c, sql);
    q.execute();
}

QStringList linhasEm(Connection& c, const QString& sql)
{
    Query q(c, sql);
    return LinhasDaConsulta(q);
}

struct CasoCorrida
{
    const char* nome;
    bool importacaoPrimeiro;  // the import held before its commit; else the edit
    const char* edicao;       // the editor's step, as the driver takes it
    const char* escrito;      // the driver's line when the edit is written
    const char* itensEditados; // the order's items after that edit: "REF|QTDE;..."
};

void PrintTo(const CasoCorrida& c, std::ostream* os)
{
    *os << c.nome;
}

class MesmaTravaPedidoCorrida : public TesteServidor, public ::testing::WithParamInterface<CasoCorrida>
{
protected:
    // Company 1 (negative stock refused), non-fiscal terminals CAIXA-01 and CAIXA-02 of users 7
    // and 8 with open shifts, products A1 and B1 with 50 units, and order 300: 2 x A1, 3 x B1.
    void preparar()
    {
        executar(FConexao, QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL, CONF_ESTOQUENEGATIVO, "
                                          "NFCE_SERIE) VALUES (1, 'Loja', 'NAO', '1')"));
        TerminaisComTurnoAberto(FConexao, 2, [](int) { return false; });
        ProdutoA1(FConexao, QStringLiteral("10"), 50);
        executar(FConexao, QStringLiteral("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, REFERENCIA, DESCRICAO, PRC_VENDA, "
                                          "ESTOQUESALDO, ID_NCM, ATIVO) VALUES (2, 1, 'B1', 'PRODUTO B1', 4, 50, "
                                          "'22030000', 'SIM')"));
        executar(FConexao, QStringLiteral("INSERT INTO PEDIDOS (CODIGO, EMPRESA, DATA, TIPO, STATUS, VLR_TOTAL) "
                                          "VALUES (300, 1, '2025-07-30', 'VENDA', 'ABERTO', 32)"));
        executar(FConexao, QStringLiteral("INSERT INTO PEDIDOS_ITENS (CODIGO, ITEM, EMPRESA, ID_PRODUTO, REFERENCIA, "
                                          "DESCRICAO, QTDE, VLR_UNIT, VLR_TOTAL) VALUES (300, 1, 1, 1, 'A1', "
                                          "'PRODUTO A1', 2, 10, 20)"));
        executar(FConexao, QStringLiteral("INSERT INTO PEDIDOS_ITENS (CODIGO, ITEM, EMPRESA, ID_PRODUTO, REFERENCIA, "
                                          "DESCRICAO, QTDE, VLR_UNIT, VLR_TOTAL) VALUES (300, 2, 1, 2, 'B1', "
                                          "'PRODUTO B1', 3, 4, 12)"));
    }
    QStringList rodar(const QString& argumentos)
    {
        ProgramaDriver d(kPrograma, FParams, argumentos.split(u' '));
        const QStringList saida = d.terminar();
        EXPECT_EQ(d.codigoSaida(), 0) << d.erros().toStdString();
        return saida;
    }
    // "REF|QTDE;..." of the order's items, and of the sale's.
    QString doPedido()
    {
        return linhasEm(FConexao, QStringLiteral("SELECT REFERENCIA, CAST(SUM(QTDE) AS NUMERIC(18,3)) FROM PEDIDOS_ITENS "
                                                 "WHERE CODIGO = 300 GROUP BY 1 ORDER BY 1"))
            .join(u';');
    }
    QString daVenda(int v)
    {
        return linhasEm(FConexao, QStringLiteral("SELECT REFERENCIA_PRODUTO, CAST(SUM(QUANTIDADE) AS NUMERIC(18,3)) FROM "
                                                 "VENDAS_ITENS WHERE CODIGO = %1 GROUP BY 1 ORDER BY 1")
                                      .arg(v))
            .join(u';');
    }
};

TEST_P(MesmaTravaPedidoCorrida, ServidorImportacaoEEdicaoDoMesmoPedido)
{
    const CasoCorrida& c = GetParam();
    preparar();
    const QStringList importar{QStringLiteral("importar"), QStringLiteral("7"), QStringLiteral("CAIXA-01"),
                               QStringLiteral("300")};
    const QStringList editar = QStringList{QStringLiteral("pedido"), QStringLiteral("8"), QStringLiteral("CAIXA-02"),
                                           QStringLiteral("300")}
                               + QString::fromLatin1(c.edicao).split(u' ');
    const QStringList primeiro = c.importacaoPrimeiro ? importar : editar;
    const QStringList segundo = c.importacaoPrimeiro ? editar : importar;
    const QString passo = c.importacaoPrimeiro ? QStringLiteral("importacao.vinculo") : QStringLiteral("pedido.totais");
    QStringList saidaPrimeiro;
    QStringList saidaSegundo;
    {
        ProgramaDriver a(kPrograma, FParams, primeiro + QStringList{QStringLiteral("--parar-em"), passo});
        ASSERT_TRUE(a.esperarParada(passo)) << a.erros().toStdString();
        // The second waits on the order's row, and outlasts the first's commit, when the first goes on.
        ProgramaDriver b(kPrograma, FParams, segundo, EsperaNaTrava::Longa);
        ASSERT_TRUE(EsperaNaTrava::EsperarNaLinha(FConexao, EsperaNaTrava::DoProcesso(b.pid()), QStringLiteral("PEDIDOS")))
            << "the second never came to the order's row";
        a.continuar();
        saidaPrimeiro = a.terminar();
        saidaSegundo = b.terminar();
    }
    const QStringList saidaImportacao = c.importacaoPrimeiro ? saidaPrimeiro : saidaSegundo;
    const QStringList saidaEdicao = c.importacaoPrimeiro ? saidaSegundo : saidaPrimeiro;
    ASSERT_EQ(saidaImportacao.size(), 1) << saidaImportacao.join(u'\n').toStdString();
    ASSERT_TRUE(saidaImportacao.at(0).startsWith(QStringLiteral("IMPORTADO "))) << saidaImportacao.at(0).toStdString();
    const int venda = saidaImportacao.at(0).section(u' ', 1, 1).toInt();
    ASSERT_FALSE(saidaEdicao.isEmpty());
    if (c.importacaoPrimeiro) {
        EXPECT_TRUE(saidaEdicao.last().startsWith(QStringLiteral("RECUSADO ")) &&
                    saidaEdicao.last().contains(TPedidoDaVenda::MensagemNaVenda(300, venda)))
            << saidaEdicao.join(u'\n').toStdString();
        EXPECT_EQ(doPedido(), QStringLiteral("A1|2;B1|3"));
    } else {
        EXPECT_EQ(saidaEdicao.last(), QString::fromLatin1(c.escrito)) << saidaEdicao.join(u'\n').toStdString();
        EXPECT_EQ(doPedido(), QString::fromLatin1(c.itensEditados));
    }
    EXPECT_EQ(daVenda(venda), doPedido());

    // F5 on the restored sale: it bills the order as it holds it.
    // Seed 1: paid in cash.
    const QStringList concluida = rodar(QStringLiteral("concluir 7 CAIXA-01 A1 1 --itens 0 --semente 1"));
    ASSERT_EQ(concluida.size(), 1);
    EXPECT_TRUE(concluida.at(0).startsWith(QStringLiteral("CONCLUIDA %1 ").arg(venda))) << concluida.at(0).toStdString();
    EXPECT_EQ(linhasEm(FConexao, QStringLiteral("SELECT STATUS FROM PEDIDOS WHERE CODIGO = 300")),
              QStringList{QStringLiteral("FATURADO")});
    EXPECT_EQ(daVenda(venda), doPedido());
    // Nothing of the order in any other sale.
    EXPECT_EQ(linhasEm(FConexao, QStringLiteral("SELECT COUNT(*) FROM VENDAS WHERE ID_PEDIDO = 300")),
              QStringList{QStringLiteral("1")});
}

INSTANTIATE_TEST_SUITE_P(
    DoisTerminais, MesmaTravaPedidoCorrida,
    ::testing::Values(CasoCorrida{"ImportacaoPrimeiroAdiciona", true, "adicionar A1", "", ""},
                      CasoCorrida{"ImportacaoPrimeiroExclui", true, "excluir 2", "", ""},
                      CasoCorrida{"EdicaoPrimeiroAdiciona", false, "adicionar A1", "ADICIONADO A1", "A1|3;B1|3"},
                      CasoCorrida{"EdicaoPrimeiroExclui", false, "excluir 2", "EXCLUIDO 2", "A1|2"}),
    [](const auto& caso) { return std::string(caso.param.nome); });

// --- F12 over a sale the program left on the counter's screen ---------------------------------

struct CasoPendente
{
    const char* nome;
    bool restaurar;  // the answer to "Deseja restaurar?"
};

void PrintTo(const CasoPendente& c, std::ostream* os)
{
    *os << c.nome;
}

class MesmaTravaPedidoF12 : public MesmaTravaPedido, public ::testing::WithParamInterface<CasoPendente>
{
};

// The counter's program is killed with a sale on the screen (two units of A1 rung up, the
// payment typed); at the next start F12 asks what F3 asks. Restored: the sale is back as it was
// and no order comes in. Not restored: the sale goes with its stock back, and the order comes in.
TEST_P(MesmaTravaPedidoF12, PerguntaComoF3)
{
    const bool restaurar = GetParam().restaurar;
    const int p = pedidoNovo();
    executar(QStringLiteral("INSERT INTO CAD_PRODUTOS_CODBARRAS (ID_PRODUTO, COD_BARRAS) VALUES (:P, '789A1')"),
             {{"P", FA}});
    dm.DBConexao.close();
    {
        ProgramaDriver morto(kPrograma, banco.banco().params(),
                             {QStringLiteral("concluir"), QStringLiteral("7"), QStringLiteral("CAIXA-01"),
                              QStringLiteral("789A1"), QStringLiteral("1"), QStringLiteral("--itens"), QStringLiteral("2"),
                              // Seed 1: paid in cash.
                              QStringLiteral("--semente"), QStringLiteral("1"), QStringLiteral("--agora"),
                              relogio.now().toString(Qt::ISODate), QStringLiteral("--parar-em"),
                              QStringLiteral("pdv.pagamento")});
        ASSERT_TRUE(morto.esperarParada(QStringLiteral("pdv.pagamento"))) << morto.erros().toStdString();
        morto.matar();
    }
    dm.DBConexao.open(banco.banco().params());
    const QStringList pendentes = linhas(QStringLiteral("SELECT CODIGO FROM VENDAS WHERE STATUS = 'ABERTO'"));
    ASSERT_EQ(pendentes.size(), 1);
    const int morta = pendentes.first().toInt();
    const QString itensMorta = linhas(QStringLiteral("SELECT ITEM, REFERENCIA_PRODUTO, QUANTIDADE FROM VENDAS_ITENS "
                                                     "WHERE CODIGO = :V ORDER BY ITEM"),
                                      {{"V", morta}})
                                   .join(u';');
    ASSERT_FALSE(itensMorta.isEmpty());

    TFrmPDVLogica pdv(dm);
    pdv.AoExibir();
    pdv.Dialogos.PedidoProcurar = [p] { return p; };
    tela.clear();
    tela.answer(restaurar);  // "Deseja restaurar?"
    if (!restaurar)
        tela.answer(true);  // the order's summary
    EXPECT_EQ(pdv.ImportarPedido(), !restaurar) << textosMensagens().join(u'\n').toStdString();
    ASSERT_FALSE(tela.messages().isEmpty());
    EXPECT_TRUE(tela.messages().first().text.contains(QStringLiteral("Deseja restaurar?")))
        << textosMensagens().join(u'\n').toStdString();
    if (restaurar) {
        EXPECT_EQ(pdv.VendaID(), morta);
        EXPECT_TRUE(pdv.FVendaIniciada);
        EXPECT_EQ(linhas(QStringLiteral("SELECT ITEM, REFERENCIA_PRODUTO, QUANTIDADE FROM VENDAS_ITENS WHERE CODIGO = :V "
                                        "ORDER BY ITEM"),
                         {{"V", morta}})
                      .join(u';'),
                  itensMorta);
        EXPECT_EQ(linhas(QStringLiteral("SELECT COUNT(*) FROM VENDAS WHERE ID_PEDIDO = :P"), {{"P", p}}),
                  QStringList{QStringLiteral("0")});
        EXPECT_EQ(linhas(QStringLiteral("SELECT ESTOQUESALDO FROM CAD_PRODUTOS WHERE CODIGO = :P"), {{"P", FA}}),
                  QStringList{QStringLiteral("48")});
    } else {
        EXPECT_NE(pdv.VendaID(), morta);
        EXPECT_EQ(linhas(QStringLiteral("SELECT COUNT(*) FROM VENDAS WHERE CODIGO = :V"), {{"V", morta}}),
                  QStringList{QStringLiteral("0")});
        EXPECT_EQ(linhas(QStringLiteral("SELECT ID_PEDIDO FROM VENDAS WHERE CODIGO = :V"), {{"V", pdv.VendaID()}}),
                  QStringList{QString::number(p)});
        // The killed sale's two units came back; the order's two went out.
        EXPECT_EQ(linhas(QStringLiteral("SELECT ESTOQUESALDO FROM CAD_PRODUTOS WHERE CODIGO = :P"), {{"P", FA}}),
                  QStringList{QStringLiteral("48")});
    }
}

INSTANTIATE_TEST_SUITE_P(Respostas, MesmaTravaPedidoF12,
                         ::testing::Values(CasoPendente{"Restaurada", true}, CasoPendente{"Descartada", false}),
                         [](const auto& caso) { return std::string(caso.param.nome); });

// --- A refusal inside the import's transaction --------------------------------------------------

// A presenter in front of the recording one that runs an action once, when a message holding
// `gatilho` is shown: another terminal acting while the cashier reads it.
class AoMostrar final : public MessagePresenter
{
public:
    AoMostrar(RecordingPresenter& ABase, QString AGatilho, std::function<void()> AAcao)
        : FBase(ABase), FGatilho(std::move(AGatilho)), FAcao(std::move(AAcao))
    {
        FAnterior = MessagePresenter::install(this);
    }
    ~AoMostrar() override { MessagePresenter::install(FAnterior); }
    AoMostrar(const AoMostrar&) = delete;
    AoMostrar& operator=(const AoMostrar&) = delete;

    bool showDialog(const QString& w, const QString& m, const QString& t, const QString& i, const QString& b) override
    {
        disparar(t);
        return FBase.showDialog(w, m, t, i, b);
    }
    bool showStandardBox(StandardBox k, const QString& title, const QString& t, StandardButtons b) override
    {
        disparar(t);
        return FBase.showStandardBox(k, title, t, b);
    }
    void openWaitBox(const QString& t, const QString& x) override { FBase.openWaitBox(t, x); }
    void closeWaitBox() override { FBase.closeWaitBox(); }
    void setWaitProgress(int v, int m) override { FBase.setWaitProgress(v, m); }
    void processEvents() override { FBase.processEvents(); }
    [[nodiscard]] bool Disparou() const { return !FAcao; }

private:
    void disparar(const QString& t)
    {
        if (!FAcao || !t.contains(FGatilho))
            return;
        auto acao = std::move(FAcao);
        FAcao = nullptr;
        acao();
    }
    RecordingPresenter& FBase;
    QString FGatilho;
    std::function<void()> FAcao;
    MessagePresenter* FAnterior = nullptr;
};

struct CasoRecusa
{
    const char* nome;
    const char* preparo;  // what makes an item of order :P fail inside the import
    const char* gatilho;  // the refusal's words, shown by the import
};

void PrintTo(const CasoRecusa& c, std::ostream* os)
{
    *os << c.nome;
}

class MesmaTravaPedidoRecusa : public MesmaTravaPedido, public ::testing::WithParamInterface<CasoRecusa>
{
protected:
    void SetUp() override
    {
        MesmaTravaPedido::SetUp();
        // Without the server's fixture the race is not run: that is a failure, never a skip.
        if (!paraOServidor(QStringLiteral("mesma-trava-recusa"), FOutro))
            FAIL() << TestServer::motivo().toStdString();
        // The other terminal gives up quickly on a row held.
        FOutro.DBConexao.close();
        ConnectionParams p = *FServidor;
        p.lockTimeoutSeconds = 2;
        FOutro.DBConexao.open(p);
    }
    void TearDown() override
    {
        voltarDoServidor(FOutro);
        MesmaTravaPedido::TearDown();
    }
    // A statement of the other terminal, committed at once: "OK", or what it raised.
    QString noOutro(const QString& sql)
    {
        try {
            Query q(FOutro.DBConexao, sql);
            q.execute();
            return QStringLiteral("OK");
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
    }

    TdmConexao FOutro;
};

// F12 on an order with an item the sale cannot take: while the refusal is on screen the
// other terminal writes the sale, the order and the first item's product at once (nothing is
// held), and nothing of the order stays in any sale.
TEST_P(MesmaTravaPedidoRecusa, ServidorMostradaDepoisDaTransacao)
{
    const CasoRecusa& caso = GetParam();
    const int p = pedidoNovo();
    executar(QString::fromUtf8(caso.preparo).replace(QStringLiteral(":P"), QString::number(p)));
    empresa.DefinirEmpresaAtiva(1);
    const QString estoque = linhas(QStringLiteral("SELECT LIST(ESTOQUESALDO) FROM CAD_PRODUTOS")).value(0);
    QStringList escritas;
    int venda = 0;
    TFrmPDVLogica pdv(dm);
    pdv.AoExibir();
    pdv.Dialogos.PedidoProcurar = [p] { return p; };
    {
        AoMostrar durante(tela, QString::fromUtf8(caso.gatilho), [&] {
            venda = pdv.VendaID();
            escritas << noOutro(QStringLiteral("UPDATE VENDAS SET ID_VENDEDOR = ID_VENDEDOR WHERE CODIGO = %1").arg(venda))
                     << noOutro(QStringLiteral("UPDATE PEDIDOS SET STATUS = STATUS WHERE CODIGO = %1").arg(p))
                     << noOutro(QStringLiteral("UPDATE CAD_PRODUTOS SET DESCRICAO = DESCRICAO WHERE CODIGO = %1").arg(FA));
        });
        tela.clear();
        tela.answer(true);  // the order's summary
        EXPECT_FALSE(pdv.ImportarPedido());
        ASSERT_TRUE(durante.Disparou()) << textosMensagens().join(u'\n').toStdString();
    }
    EXPECT_GT(venda, 0);
    EXPECT_EQ(escritas, (QStringList{QStringLiteral("OK"), QStringLiteral("OK"), QStringLiteral("OK")}));
    // Then the import's own refusal, and nothing of the order anywhere.
    EXPECT_TRUE(textosMensagens().last().contains(QStringLiteral("O pedido %1 não foi importado").arg(p)))
        << textosMensagens().join(u'\n').toStdString();
    EXPECT_EQ(linhas(QStringLiteral("SELECT COUNT(*) FROM VENDAS WHERE ID_PEDIDO = :P"), {{"P", p}}),
              QStringList{QStringLiteral("0")});
    EXPECT_EQ(linhas(QStringLiteral("SELECT COUNT(*) FROM VENDAS_ITENS")), QStringList{QStringLiteral("0")});
    EXPECT_EQ(linhas(QStringLiteral("SELECT LIST(ESTOQUESALDO) FROM CAD_PRODUTOS")).value(0), estoque);
}

INSTANTIATE_TEST_SUITE_P(
    NaImportacao, MesmaTravaPedidoRecusa,
    ::testing::Values(
        // A quantity of zero, which the stock refuses ("Erro ao movimentar estoque").
        CasoRecusa{"EstoqueRecusa", "UPDATE PEDIDOS_ITENS SET QTDE = 0 WHERE CODIGO = :P AND ITEM = 2",
                   "Erro ao movimentar estoque"},
        // The tax reform on, the product without its IBS/CBS code ("Configuração Obrigatória").
        CasoRecusa{"ConfiguracaoObrigatoria", "UPDATE CONFIG_EMPRESAS SET GERA_REFORMA_TRIBUTARIA = 'SIM' WHERE EMPRESA = 1",
                   "sem configuração de IBS/CBS"}),
    [](const auto& caso) { return std::string(caso.param.nome); });

} // namespace
