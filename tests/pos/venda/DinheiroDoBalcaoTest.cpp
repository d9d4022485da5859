// The counter's money kept exact, on a non-fiscal terminal of the test shop through the sale
// screen's logic and the real logic of its dialogs: each item rounded once and the sale the sum
// of its items, an emptied sale refused at F5, a discount typed as an amount kept to the cent,
// change in cash only beside surcharged instalments and cards, instalments that add up, the
// register's close counting the drawer's cash and storing its gross sales, F7 over the
// non-fiscal sales of the open register only, and the non-fiscal number written with the sale.

#include <deque>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include "core/TUtilitarios.h"
#include "platform/db/Query.h"
#include "pos/TModuloPDV.h"
#include "pos/caixa/TFrmFechamentoCaixaLogica.h"
#include "pos/caixa/TMovimentoCaixaLogica.h"
#include "pos/dialogos/TFrmDescontoVendaLogica.h"
#include "pos/pagamento/TFrmGeraParcelasPDVLogica.h"
#include "pos/pagamento/TFrmGerarParcelaCartaoLogica.h"
#include "pos/pagamento/TFrmPgtoPDVLogica.h"
#include "pos/recibos/TCupomNaoFiscal.h"
#include "pos/venda/TConclusaoVenda.h"
#include "pos/venda/TFrmPDVLogica.h"
#include "tests/pos/caixa/CaixaTeste.h"
#include "tests/support/GravadorRecibo.h"

namespace {

class DinheiroDoBalcao : public CaixaTeste
{
protected:
    void SetUp() override
    {
        CaixaTeste::SetUp();
        TUtilitarios::DefinirPausaNumeroNFCe([] { return 0; });
        executar(QStringLiteral("UPDATE CONFIG_TERMINAIS SET PDVTIPOFISCAL = 'NAO FISCAL'"));
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET PIX_IDBANCO = 1"));
        executar(QStringLiteral("UPDATE OR INSERT INTO CAD_NCM (CODIGO, DESCRICAO) VALUES ('22030000', 'CERVEJA') "
                                "MATCHING (CODIGO)"));
        conta(1, "0");
        cofre(1, "1000");
        empresa.RecarregarTerminais();
        empresa.DefinirEmpresaAtiva(1);
        empresa.DefinirTerminalAtivo(QStringLiteral("CAIXA-01"));
        caixa = turno("100");
        novaTela();
    }
    void TearDown() override
    {
        logica.reset();
        TUtilitarios::DefinirPausaNumeroNFCe({});
        CaixaTeste::TearDown();
    }

    // The sale screen shown again (the register's state read as it is shown).
    void novaTela()
    {
        logica = std::make_unique<TFrmPDVLogica>(dm);
        logica->Dialogos.PesoManual = [this] { return peso; };
        logica->Dialogos.NumeroItem = [this] { return numeroItem; };
        logica->Dialogos.Desconto = [this](Currency pct, Currency total) -> std::optional<TDescontoItem> {
            if (!descontoDigitado)
                return std::nullopt;
            // The dialog's own rules: a key in the edit selects its mode, leaving it settles it.
            TFrmDescontoVendaLogica d;
            d.Abrir(pct, total);
            if (descontoEmValor) {
                d.TeclaValor();
                d.EditDescontoValor = QString::fromLatin1(descontoDigitado);
                EXPECT_TRUE(d.SairValor());
            } else {
                d.TeclaPercentual();
                d.EditDesconto = QString::fromLatin1(descontoDigitado);
                EXPECT_TRUE(d.SairPercentual());
            }
            return d.Resultado();
        };
        logica->AoExibir();
    }

    // A product with that reference, price and stock (BALANCA 'S' when weighed).
    int produto(const QString& ref, const char* preco, bool pesado = false, const char* estoque = "1000")
    {
        const int p = inserirProduto({{"REFERENCIA", ref}, {"DESCRICAO", QStringLiteral("PRODUTO ") + ref},
                                      {"CODIGO_BARRA", QStringLiteral("789") + ref}, {"PRC_VENDA", moeda(preco)},
                                      {"ESTOQUESALDO", moeda(estoque)}, {"ATIVO", QStringLiteral("SIM")},
                                      {"BALANCA", pesado ? QStringLiteral("S") : QStringLiteral("N")}});
        executar(QStringLiteral("INSERT INTO CAD_PRODUTOS_CODBARRAS (ID_PRODUTO, COD_BARRAS) VALUES (:P, :B)"),
                 {{"P", p}, {"B", QStringLiteral("789") + ref}});
        return p;
    }
    // "q*" (unless empty) then the product and Enter, as typed on the entry line.
    bool vender(const QString& ref, const QString& qtde = QString())
    {
        if (!qtde.isEmpty()) {
            logica->AlterarTexto(qtde);
            EXPECT_TRUE(logica->InformarQuantidade());
            logica->AlterarTexto(logica->Entrada.EdtProdutoP);
        }
        logica->AlterarTexto(ref);
        return logica->AdicionarItem();
    }
    int venda() const { return logica->VendaID(); }
    Currency colunaVenda(const char* coluna, int v)
    {
        return valorDinheiro(QStringLiteral("SELECT %1 FROM VENDAS WHERE CODIGO = :V").arg(QString::fromLatin1(coluna)),
                             {{"V", v}});
    }
    // "VLR_BRUTO VLR_DESCONTO VLR_TOTAL" of each item, amounts as pt-BR text.
    QStringList itens(int v)
    {
        QStringList r;
        Query q(dm.DBConexao, QStringLiteral("SELECT VLR_BRUTO, VLR_DESCONTO, VLR_TOTAL FROM VENDAS_ITENS WHERE CODIGO = :V "
                                             "ORDER BY ITEM"));
        q.param(QStringLiteral("V")).setInteger(v);
        for (q.open(); !q.eof(); q.next())
            r << QStringLiteral("%1 %2 %3").arg(q.field(0).asCurrency().toText(2), q.field(1).asCurrency().toText(2),
                                                q.field(2).asCurrency().toText(2));
        return r;
    }
    // "VALOR_PRODUTOS VLR_DESCONTO TOTAL_NF" of the sale.
    QString totais(int v)
    {
        return QStringLiteral("%1 %2 %3")
            .arg(colunaVenda("VALOR_PRODUTOS", v).toText(2), colunaVenda("VLR_DESCONTO", v).toText(2),
                 colunaVenda("TOTAL_NF", v).toText(2));
    }
    // The sale's movements as "ESPECIE:amount", in order.
    QStringList movimentos(int v)
    {
        QStringList r;
        Query q(dm.DBConexao, QStringLiteral("SELECT ESPECIE, VLR_CREDITO FROM CAIXA_MOVIMENTO WHERE ID_VENDA = :V "
                                             "ORDER BY CODIGO"));
        q.param(QStringLiteral("V")).setInteger(v);
        for (q.open(); !q.eof(); q.next())
            r << q.field(0).asString() + u':' + q.field(1).asCurrency().toText(2);
        return r;
    }
    // A withdrawal or a supply through the logic its window drives, from or to safe 1.
    bool movimentoCaixa(TMovimentoCaixaLogica::TOperacao operacao, const char* valor)
    {
        TMovimentoCaixaLogica m(dm, operacao);
        m.AoCriar();
        if (!m.CarregarOperador())
            return false;
        m.CaixaBancoID = 1;
        m.ValorTexto = QString::fromLatin1(valor);
        m.Senha = QStringLiteral("SEGREDO");
        return m.Concluir();
    }

    int caixa = 0;
    std::unique_ptr<TFrmPDVLogica> logica;
    GravadorRecibo gravador;
    std::optional<Currency> peso;
    int numeroItem = 0;
    const char* descontoDigitado = nullptr;
    bool descontoEmValor = true;
};

// --- Items --------------------------------------------------------------------------------------

struct ItemVendido
{
    const char* preco;
    const char* qtde;       // typed before "*"; for a weighed product, the weight read
    bool pesado = false;
};

struct CasoArredondamento
{
    const char* nome;
    QList<ItemVendido> itens;
    QStringList esperado;   // VLR_BRUTO VLR_DESCONTO VLR_TOTAL of each item
    const char* total;      // VALOR_PRODUTOS VLR_DESCONTO TOTAL_NF
};

// Each item's gross is quantity × price rounded once by NBR 5891 (a 5 followed by other digits
// rounds up, a bare 5 to the even cent), and the sale's total is the sum of those items, never
// the rounding of the unrounded sum.
TEST_F(DinheiroDoBalcao, EachItemIsRoundedOnceAndTheSaleIsTheSumOfItsItems)
{
    const QList<CasoArredondamento> casos{
        {"0,105 kg a 24,81 (2,60505)", {{"24.81", "0.105", true}}, {"2,61 0,00 2,61"}, "2,61 0,00 2,61"},
        {"duas vezes 0,5 a 2,25 (1,125 cada)",
         {{"2.25", "0,5"}, {"2.25", "0,5"}},
         {"1,12 0,00 1,12", "1,12 0,00 1,12"},
         "2,24 0,00 2,24"},
        {"três a 0,3333", {{"0.3333", "3"}}, {"1,00 0,00 1,00"}, "1,00 0,00 1,00"},
        {"1,235 kg a 3,99 e 2 a 0,995",
         {{"3.99", "1.235", true}, {"0.995", "2"}},
         {"4,93 0,00 4,93", "1,99 0,00 1,99"},
         "6,92 0,00 6,92"},
        {"0,125 kg a 0,10 (0,0125) e 0,375 kg a 0,10 (0,0375)",
         {{"0.10", "0.125", true}, {"0.10", "0.375", true}},
         {"0,01 0,00 0,01", "0,04 0,00 0,04"},
         "0,05 0,00 0,05"},
    };
    int n = 0;
    for (const CasoArredondamento& c : casos) {
        SCOPED_TRACE(c.nome);
        logica->NovaVenda();
        ASSERT_TRUE(logica->FVendaIniciada) << ultimaMensagem().toStdString();
        for (const ItemVendido& i : c.itens) {
            const QString ref = QStringLiteral("R%1").arg(++n);
            produto(ref, i.preco, i.pesado);
            if (i.pesado)
                peso = TestCatalogo::dinheiro(i.qtde);
            ASSERT_TRUE(vender(ref, i.pesado ? QString() : QString::fromLatin1(i.qtde))) << ultimaMensagem().toStdString();
        }
        const int v = venda();
        EXPECT_EQ(itens(v), c.esperado);
        EXPECT_EQ(totais(v), QString::fromLatin1(c.total));
        // What the screen shows is what is stored.
        EXPECT_EQ(logica->ExibirTotais().Total, QStringLiteral("R$ ") + colunaVenda("TOTAL_NF", v).toText(2));
        ASSERT_TRUE(logica->CancelarVenda());
    }
}

// Removing the last item brings every total to zero, and F5 refuses a sale without items, also
// one whose row still carries an old total.
TEST_F(DinheiroDoBalcao, AnEmptiedSaleHasNoTotalAndF5RefusesIt)
{
    produto(QStringLiteral("A1"), "40");
    int telasPagamento = 0;
    logica->Dialogos.Pagamento = [&](int) -> std::optional<TFrmPDVLogica::TPagamento> {
        ++telasPagamento;
        TFrmPDVLogica::TPagamento p;
        p.Dinheiro = p.Recebido = Currency(40);
        return p;
    };
    logica->NovaVenda();
    ASSERT_TRUE(vender(QStringLiteral("A1"), QStringLiteral("1")));
    const int v = venda();
    EXPECT_EQ(totais(v), QStringLiteral("40,00 0,00 40,00"));
    numeroItem = 1;
    ASSERT_TRUE(logica->ExcluirItem());
    EXPECT_EQ(totais(v), QStringLiteral("0,00 0,00 0,00"));
    EXPECT_EQ(colunaVenda("QTDE_PRODUTOS", v), Currency());
    EXPECT_EQ(logica->ExibirTotais().Total, QStringLiteral("0,00"));

    EXPECT_FALSE(logica->ConcluirVenda());
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Não há itens na venda."));
    EXPECT_EQ(tela.messages().last().messageTitle, QStringLiteral("Erro na Venda"));
    // A row left with a total by a program that did not clear it is refused all the same.
    executar(QStringLiteral("UPDATE VENDAS SET TOTAL_NF = 40, VALOR_PRODUTOS = 40 WHERE CODIGO = :V"), {{"V", v}});
    logica->ReabrirTabela();
    EXPECT_FALSE(logica->ConcluirVenda());
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Não há itens na venda."));
    EXPECT_EQ(telasPagamento, 0);
    EXPECT_EQ(valor(QStringLiteral("SELECT STATUS FROM VENDAS WHERE CODIGO = :V"), {{"V", v}}), QStringLiteral("ABERTO"));
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM CAIXA_MOVIMENTO WHERE ID_VENDA = :V"), {{"V", v}}), 0);
    EXPECT_EQ(gravador.vezes(), 0);
}

struct CasoDesconto
{
    const char* preco;
    const char* qtde;
    const char* digitado;
    bool emValor;
    const char* item;       // VLR_BRUTO VLR_DESCONTO VLR_TOTAL
    const char* percentual; // DESCONTO stored
};

// An amount typed in the discount dialog is the discount stored, to the cent, however large the
// item; a percentage gives its amount of the item's gross.
TEST_F(DinheiroDoBalcao, ADiscountTypedAsAnAmountIsThatAmount)
{
    const QList<CasoDesconto> casos{
        {"12345.67", "1", "0,03", true, "12.345,67 0,03 12.345,64", "0,0002"},
        {"1234.56", "1", "1,00", true, "1.234,56 1,00 1.233,56", "0,081"},
        {"0.99", "3", "0,01", true, "2,97 0,01 2,96", "0,3367"},
        {"80", "1", "20,00", true, "80,00 20,00 60,00", "25"},
        {"99999.99", "7", "0,07", true, "699.999,93 0,07 699.999,86", "0"},
        {"80", "1", "12,5", false, "80,00 10,00 70,00", "12,5"},
    };
    int n = 0;
    for (const CasoDesconto& c : casos) {
        SCOPED_TRACE(std::string(c.preco) + " " + c.digitado);
        const QString ref = QStringLiteral("D%1").arg(++n);
        produto(ref, c.preco);
        logica->NovaVenda();
        ASSERT_TRUE(vender(ref, QString::fromLatin1(c.qtde)));
        descontoDigitado = c.digitado;
        descontoEmValor = c.emValor;
        ASSERT_TRUE(logica->DescontoItem()) << ultimaMensagem().toStdString();
        const int v = venda();
        EXPECT_EQ(itens(v), QStringList{QString::fromLatin1(c.item)});
        const QStringList partes = QString::fromLatin1(c.item).split(u' ');
        EXPECT_EQ(totais(v), QStringLiteral("%1 %2 %3").arg(partes[0], partes[1], partes[2]));
        EXPECT_EQ(valorDinheiro(QStringLiteral("SELECT DESCONTO FROM VENDAS_ITENS WHERE CODIGO = :V"), {{"V", v}}),
                  TestCatalogo::dinheiro(QString::fromLatin1(c.percentual).replace(u',', u'.').toLatin1().constData()));
        ASSERT_TRUE(logica->CancelarVenda());
    }
}

// --- Payment ------------------------------------------------------------------------------------

// One step of the payment screen: its key and the amount typed in its dialog.
struct PassoPagamento
{
    enum TTipo { Dinheiro, Parcelado, Credito, PIX } tipo;
    const char* valor = nullptr;   // typed in the amount dialog (none for the instalments)
};

struct CasoPagamento
{
    const char* nome;
    QList<PassoPagamento> passos;
    const char* troco;
    const char* recebido;
    QStringList movimentos;        // the sale's register movements
    const char* receber;           // what the customer owes on instalments and cards, surcharge included
};

// The payment screen on a sale of 100,00 with the real logic of the screen and its dialogs: the
// change comes out of the cash handed over only; a method's surcharge stays with its receivables
// and is neither received for the sale, nor handed back, nor posted to the register.
TEST_F(DinheiroDoBalcao, ChangeIsCashOnlyAndSurchargesStayWithTheirReceivables)
{
    produto(QStringLiteral("A1"), "100");
    executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, EMPRESA, NOME, CPF_CNPJ, ATIVO) VALUES "
                            "(50, 1, 'MARIA DA SILVA', '52998224725', 'SIM')"));
    executar(QStringLiteral("INSERT INTO CAD_FORMAPAGTO (CODIGO, NOME, TIPO_PAGAMENTO, ACRESCIMO, DESCONTO, PARCELAMINIMA, "
                            "VENCIMENTO_DIA) VALUES (30, 'CREDIARIO 2X', 'FPCREDITOLOJA', 10, 0, 0, 0)"));
    executar(QStringLiteral("INSERT INTO CAD_FORMAPAGTODIAS (CODIGO, DIAS) VALUES (30, 30)"));
    executar(QStringLiteral("INSERT INTO CAD_FORMAPAGTODIAS (CODIGO, DIAS) VALUES (30, 60)"));
    executar(QStringLiteral("INSERT INTO CAD_FORMAPAGTO (CODIGO, NOME, TIPO_PAGAMENTO, ACRESCIMO, DESCONTO, PARCELAMINIMA, "
                            "VENCIMENTO_DIA) VALUES (31, 'CREDITO 3X', 'FPCARTAOCREDITO', 5, 0, 0, 0)"));
    for (const int dias : {30, 60, 90})
        executar(QStringLiteral("INSERT INTO CAD_FORMAPAGTODIAS (CODIGO, DIAS) VALUES (31, :D)"), {{"D", dias}});

    const QList<CasoPagamento> casos{
        {"só dinheiro", {{PassoPagamento::Dinheiro, "150"}}, "50,00", "150,00", {"DINHEIRO:100,00"}, "0,00"},
        {"dinheiro e parcelas com acréscimo de 10%",
         {{PassoPagamento::Dinheiro, "40"}, {PassoPagamento::Parcelado}},
         "0,00", "100,00", {"DINHEIRO:40,00", "PRAZO:60,00"}, "66,00"},
        {"cartão com acréscimo de 5% e dinheiro",
         {{PassoPagamento::Credito, "60"}, {PassoPagamento::Dinheiro, "50"}},
         "10,00", "110,00", {"DINHEIRO:40,00", "C-CREDITO:60,00"}, "63,00"},
        {"PIX e dinheiro",
         {{PassoPagamento::PIX, "30"}, {PassoPagamento::Dinheiro, "80"}},
         "10,00", "110,00", {"DINHEIRO:70,00", "PIX:30,00"}, "0,00"},
        {"dinheiro exato", {{PassoPagamento::Dinheiro, "100"}}, "0,00", "100,00", {"DINHEIRO:100,00"}, "0,00"},
    };
    for (const CasoPagamento& c : casos) {
        SCOPED_TRACE(c.nome);
        std::deque<Currency> digitados;
        for (const PassoPagamento& p : c.passos)
            if (p.valor)
                digitados.push_back(TestCatalogo::dinheiro(p.valor));
        logica->Dialogos.Pagamento = [&](int idVenda) -> std::optional<TFrmPDVLogica::TPagamento> {
            TFrmPgtoPDVLogica pg(dm);
            pg.Dialogos.Recebimento = [&](const QString&, bool, const QString&, Currency) -> std::optional<Currency> {
                EXPECT_FALSE(digitados.empty());
                const Currency v = digitados.front();
                digitados.pop_front();
                return v;
            };
            pg.Dialogos.Parcelas = [this](Currency valor, int id) {
                TFrmGeraParcelasPDVLogica d(dm);
                d.FValorReceber = valor;
                d.FIDVenda = id;
                d.AoExibir();
                d.DefinirCliente(50);
                d.DefinirFormaPagto(30);
                d.GerarParcelas();
                EXPECT_TRUE(d.Gravar()) << ultimaMensagem().toStdString();
                d.AoFechar();
                return d.NomeFormaPagto();
            };
            pg.Dialogos.Cartao = [this](Currency valor, int id, const QString& tipo) {
                TFrmGerarParcelaCartaoLogica d(dm);
                d.FIDVenda = id;
                d.FValorReceber = valor;
                d.FTipo = tipo;
                d.AoExibir();
                d.IDFormaPagto = 31;
                d.NSU = QStringLiteral("777");
                EXPECT_TRUE(d.Parcelar()) << ultimaMensagem().toStdString();
                EXPECT_TRUE(d.Gravar());
            };
            pg.Dialogos.PIX = [](int, const QString&, Currency) { return true; };
            pg.Carregar(idVenda);
            for (const PassoPagamento& p : c.passos) {
                switch (p.tipo) {
                case PassoPagamento::Dinheiro: pg.ReceberDinheiro(); break;
                case PassoPagamento::Parcelado: pg.ReceberParcelado(); break;
                case PassoPagamento::Credito: pg.ReceberCredito(); break;
                case PassoPagamento::PIX: pg.PagarPIX(); break;
                }
            }
            EXPECT_EQ(pg.TextoTroco(), QStringLiteral("R$ ") + QString::fromLatin1(c.troco));
            pg.ConcluirPagamento();
            EXPECT_EQ(pg.Resultado, TFrmPgtoPDVLogica::TResultado::Concluida) << ultimaMensagem().toStdString();
            return TFrmPDVLogica::PagamentoDe(pg);
        };
        logica->NovaVenda();
        ASSERT_TRUE(vender(QStringLiteral("A1"), QStringLiteral("1")));
        const int v = venda();
        ASSERT_TRUE(logica->ConcluirVenda()) << ultimaMensagem().toStdString();
        EXPECT_TRUE(digitados.empty());
        EXPECT_EQ(colunaVenda("TROCO", v).toText(2), QString::fromLatin1(c.troco));
        EXPECT_EQ(colunaVenda("VALORRECEBIDO", v).toText(2), QString::fromLatin1(c.recebido));
        // The register receives the sale's total, kind by kind; the cash kept is net of change.
        EXPECT_EQ(movimentos(v), c.movimentos);
        EXPECT_EQ(colunaVenda("VALORDINHEIRO", v) + colunaVenda("VALORCARTAODEBITO", v) +
                      colunaVenda("VALORCARTAOCREDITO", v) + colunaVenda("VALORPRAZO", v) +
                      colunaVenda("VALORCHEQUE", v) + colunaVenda("VLR_PIX", v),
                  colunaVenda("TOTAL_NF", v));
        EXPECT_EQ((valorDinheiro(QStringLiteral("SELECT COALESCE(SUM(VALOR), 0) FROM FIN_CTARECEBER WHERE IDVENDA = :V"),
                                 {{"V", v}}) +
                   valorDinheiro(QStringLiteral("SELECT COALESCE(SUM(VALOR), 0) FROM FIN_CARTAO WHERE IDVENDA = :V"),
                                 {{"V", v}}))
                      .toText(2),
                  QString::fromLatin1(c.receber));
        EXPECT_EQ(valor(QStringLiteral("SELECT STATUS FROM VENDAS WHERE CODIGO = :V"), {{"V", v}}),
                  QStringLiteral("FATURADO"));
    }
}

// An instalment edited in the grid is a positive amount, and the set must add up to the amount
// split before the dialog confirms or leaves.
TEST_F(DinheiroDoBalcao, EditedInstalmentsArePositiveAndAddUpToTheAmountSplit)
{
    produto(QStringLiteral("A1"), "100");
    executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, EMPRESA, NOME, ATIVO) VALUES (50, 1, 'MARIA', 'SIM')"));
    executar(QStringLiteral("INSERT INTO CAD_FORMAPAGTO (CODIGO, NOME, TIPO_PAGAMENTO, ACRESCIMO, DESCONTO, PARCELAMINIMA, "
                            "VENCIMENTO_DIA) VALUES (30, 'CREDIARIO 3X', 'FPCREDITOLOJA', 0, 0, 0, 0)"));
    for (const int dias : {30, 60, 90})
        executar(QStringLiteral("INSERT INTO CAD_FORMAPAGTODIAS (CODIGO, DIAS) VALUES (30, :D)"), {{"D", dias}});
    logica->NovaVenda();
    ASSERT_TRUE(vender(QStringLiteral("A1"), QStringLiteral("1")));
    const int v = venda();

    TFrmGeraParcelasPDVLogica d(dm);
    d.FValorReceber = Currency(100);
    d.FIDVenda = v;
    d.AoExibir();
    d.DefinirCliente(50);
    d.DefinirFormaPagto(30);
    d.GerarParcelas();
    QList<TParcelaArmazenada> p = d.Parcelas();
    ASSERT_EQ(p.size(), 3);
    const auto valores = [&d] {
        QStringList r;
        for (const TParcelaArmazenada& x : d.Parcelas())
            r << x.VALOR.toText(2);
        return r.join(u' ');
    };
    EXPECT_EQ(valores(), QStringLiteral("33,34 33,33 33,33"));

    // Zero, below zero and unreadable text are refused and nothing is stored.
    for (const char* digitado : {"0", "-5,00", "abc"}) {
        SCOPED_TRACE(digitado);
        TParcelaArmazenada editada = p[0];
        editada.VALOR = Currency::fromText(QString::fromLatin1(digitado));
        EXPECT_FALSE(d.AlterarParcela(editada));
        EXPECT_EQ(ultimaMensagem(), QStringLiteral("O valor da parcela deve ser maior que zero."));
        EXPECT_EQ(valores(), QStringLiteral("33,34 33,33 33,33"));
    }

    // A set that no longer adds up is neither confirmed nor left.
    TParcelaArmazenada primeira = p[0];
    primeira.VALOR = Currency(30);
    ASSERT_TRUE(d.AlterarParcela(primeira));
    const QString difere = QStringLiteral("A soma das parcelas (R$ 96,66) difere do valor parcelado (R$ 100,00).\r\n"
                                          "Corrija os valores das parcelas.");
    EXPECT_FALSE(d.Gravar());
    EXPECT_EQ(ultimaMensagem(), difere);
    EXPECT_FALSE(d.Confirmar());
    d.FGerouParcelas = false;
    EXPECT_FALSE(d.Sair());
    EXPECT_EQ(ultimaMensagem(), difere);

    // An edit that would make the set pay more than the sale is refused as it is stored; the
    // amounts move within the total.
    primeira.VALOR = Currency(40);
    EXPECT_FALSE(d.AlterarParcela(primeira));
    EXPECT_TRUE(ultimaMensagem().startsWith(QStringLiteral("Os pagamentos que não são em dinheiro somariam R$ 106,66")))
        << ultimaMensagem().toStdString();
    TParcelaArmazenada segunda = p[1];
    segunda.VALOR = TestCatalogo::dinheiro("26.67");
    ASSERT_TRUE(d.AlterarParcela(segunda));
    ASSERT_TRUE(d.AlterarParcela(primeira));
    EXPECT_EQ(valores(), QStringLiteral("40,00 26,67 33,33"));
    EXPECT_TRUE(d.Gravar()) << ultimaMensagem().toStdString();

    // Shown again on the same sale, the set found is the amount to keep.
    TFrmGeraParcelasPDVLogica outra(dm);
    outra.FValorReceber = Currency(100);
    outra.FIDVenda = v;
    outra.AoExibir();
    EXPECT_EQ(outra.FTotalParcelado, Currency(100));
    TParcelaArmazenada terceira = outra.Parcelas()[2];
    terceira.VALOR = Currency(30);
    ASSERT_TRUE(outra.AlterarParcela(terceira));
    EXPECT_FALSE(outra.Sair());
    terceira.VALOR = TestCatalogo::dinheiro("33.33");
    ASSERT_TRUE(outra.AlterarParcela(terceira));
    EXPECT_TRUE(outra.Sair());
}

// --- The register -------------------------------------------------------------------------------

struct VendaFechamento
{
    const char* dinheiro = "0";   // handed over
    const char* troco = "0";
    const char* debito = "0";
    const char* credito = "0";
    const char* prazo = "0";
    const char* pix = "0";
};

struct CasoFechamento
{
    const char* nome;
    const char* abertura;
    QList<VendaFechamento> vendas;   // each sells its amounts less the change of product A1 at 1,00
    QList<const char*> suprimentos;
    QList<const char*> sangrias;
    // Dinheiro Cheques Débito Crédito PIX Outros | Inicial Entradas Saídas Calculado
    const char* carregado;
    const char* contado;
    // VLR_CAIXA_DINHEIRO .. VLR_CAIXA_OUTROS, VLR_TOTAL_RECEBIDO, VLR_VENDA_BRUTA, VLR_DIFERENCA
    const char* gravado;
};

// The close counts the cash the drawer holds: the opening balance, the sales' cash kept after
// change, supplies and withdrawals. Cards, PIX, cheques and store credit are shown apart and are
// no drawer money. The counted amount is typed, never offered; the close stores the takings of
// each kind and the register's gross sales (VLR_VENDA_BRUTA, read by the safe's "Vlr. Total
// Caixa").
TEST_F(DinheiroDoBalcao, TheRegistersCloseCountsTheDrawersCash)
{
    using TOperacao = TMovimentoCaixaLogica::TOperacao;
    produto(QStringLiteral("A1"), "1", false, "100000");
    const QList<CasoFechamento> casos{
        {"só dinheiro", "100", {{"100", "20"}}, {"50"}, {"30"},
         "130,00 0,00 0,00 0,00 0,00 0,00 | 100,00 130,00 30,00 200,00", "200,00",
         "130,00 0,00 0,00 0,00 0,00 0,00 130,00 80,00 0,00"},
        {"cartões, PIX e prazo ficam fora da gaveta", "50",
         {{"40", "0", "60"}, {"0", "0", "0", "70"}, {"0", "0", "0", "0", "0", "30"}, {"0", "0", "0", "0", "50"}}, {}, {},
         "40,00 0,00 60,00 70,00 30,00 50,00 | 50,00 40,00 0,00 90,00", "85,00",
         "40,00 0,00 60,00 70,00 30,00 50,00 250,00 250,00 -5,00"},
        {"abertura zero, suprimento e sangria", "0", {}, {"100"}, {"60"},
         "100,00 0,00 0,00 0,00 0,00 0,00 | 0,00 100,00 60,00 40,00", "40",
         "100,00 0,00 0,00 0,00 0,00 0,00 100,00 0,00 0,00"},
    };
    for (const CasoFechamento& c : casos) {
        SCOPED_TRACE(c.nome);
        executar(QStringLiteral("UPDATE CAIXA SET STATUS = 'FECHADO' WHERE STATUS = 'ABERTO'"));
        const int turnoCaso = turno(c.abertura);
        novaTela();
        for (const VendaFechamento& vf : c.vendas) {
            TFrmPDVLogica::TPagamento p;
            p.Dinheiro = TestCatalogo::dinheiro(vf.dinheiro);
            p.Troco = TestCatalogo::dinheiro(vf.troco);
            p.Debito = TestCatalogo::dinheiro(vf.debito);
            p.Credito = TestCatalogo::dinheiro(vf.credito);
            p.Parcelas = TestCatalogo::dinheiro(vf.prazo);
            p.PIX = TestCatalogo::dinheiro(vf.pix);
            p.Recebido = p.Dinheiro + p.Debito + p.Credito + p.Parcelas + p.PIX;
            logica->Dialogos.Pagamento = [p](int) { return std::optional<TFrmPDVLogica::TPagamento>(p); };
            logica->NovaVenda();
            ASSERT_TRUE(vender(QStringLiteral("A1"), (p.Recebido - p.Troco).toText(0)));
            ASSERT_TRUE(logica->ConcluirVenda()) << ultimaMensagem().toStdString();
        }
        for (const char* s : c.suprimentos)
            ASSERT_TRUE(movimentoCaixa(TOperacao::Suprimento, s)) << ultimaMensagem().toStdString();
        for (const char* s : c.sangrias)
            ASSERT_TRUE(movimentoCaixa(TOperacao::Sangria, s)) << ultimaMensagem().toStdString();

        TFrmFechamentoCaixaLogica f(dm);
        f.AoCriar();
        ASSERT_EQ(f.FIdCaixa, turnoCaso);
        f.LimparCampos();
        EXPECT_TRUE(f.SaldoInformadoTexto.isEmpty());
        f.CarregarDados();
        // Loaded, the counted amount still waits for the operator.
        EXPECT_TRUE(f.SaldoInformadoTexto.isEmpty());
        const QStringList carregado{f.Dinheiro.toText(2), f.Cheques.toText(2), f.CartaoDebito.toText(2),
                                    f.CartaoCredito.toText(2), f.PIX.toText(2), f.Outros.toText(2), QStringLiteral("|"),
                                    f.SaldoInicial.toText(2), f.TotalEntradas.toText(2), f.TotalSaidas.toText(2),
                                    f.SaldoCalculado.toText(2)};
        EXPECT_EQ(carregado.join(u' '), QString::fromLatin1(c.carregado));
        f.SaldoInformadoTexto = QString::fromLatin1(c.contado);
        f.Justificativa = QStringLiteral("Conferido com o gerente");
        tela.answer(true);
        ASSERT_TRUE(f.FecharCaixa()) << ultimaMensagem().toStdString();
        QStringList gravado;
        Query q(dm.DBConexao, QStringLiteral("SELECT VLR_CAIXA_DINHEIRO, VLR_CAIXA_CHEQUE, VLR_CAIXA_DEBITO, VLR_CAIXA_CREDITO, "
                                             "VLR_CAIXA_PIX, VLR_CAIXA_OUTROS, VLR_TOTAL_RECEBIDO, VLR_VENDA_BRUTA, "
                                             "VLR_DIFERENCA FROM CAIXA WHERE ID = :I AND STATUS = 'FECHADO'"));
        q.param(QStringLiteral("I")).setInteger(turnoCaso);
        q.open();
        ASSERT_FALSE(q.eof());
        for (int i = 0; i < q.fieldCount(); ++i)
            gravado << q.field(i).asCurrency().toText(2);
        EXPECT_EQ(gravado.join(u' '), QString::fromLatin1(c.gravado));
        // The gross sales are the register's concluded sales, whatever they were paid with.
        EXPECT_EQ(valorDinheiro(QStringLiteral("SELECT COALESCE(SUM(TOTAL_NF), 0) FROM VENDAS WHERE ID_CAIXA = :I "
                                               "AND STATUS = 'FATURADO'"),
                                {{"I", turnoCaso}})
                      .toText(2),
                  QString::fromLatin1(c.gravado).split(u' ').at(7));
    }
}

// A close whose totals were never loaded is refused: it would store a register of zeros.
TEST_F(DinheiroDoBalcao, ACloseWithoutLoadingIsRefused)
{
    movimento(caixa, "A VISTA", "DINHEIRO", "CREDITO", "50");
    TFrmFechamentoCaixaLogica f(dm);
    f.AoCriar();
    ASSERT_EQ(f.FIdCaixa, caixa);
    f.LimparCampos();
    f.SaldoInformadoTexto = QStringLiteral("150,00");
    EXPECT_FALSE(f.FecharCaixa());
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Carregue os dados do caixa antes de fechá-lo (\"Carregar Dados\")."));
    EXPECT_EQ(linhas(QStringLiteral("SELECT STATUS, VLR_CAIXA_DINHEIRO, VLR_VENDA_BRUTA FROM CAIXA WHERE ID = :I"),
                     {{"I", caixa}}),
              QStringList{QStringLiteral("ABERTO|0|0")});
    // Loaded, and the count agreeing, it closes.
    f.CarregarDados();
    f.SaldoInformadoTexto = QStringLiteral("150,00");
    tela.answer(true);
    EXPECT_TRUE(f.FecharCaixa()) << ultimaMensagem().toStdString();
    EXPECT_EQ(linhas(QStringLiteral("SELECT STATUS, VLR_CAIXA_DINHEIRO, VLR_DIFERENCA FROM CAIXA WHERE ID = :I"),
                     {{"I", caixa}}),
              QStringList{QStringLiteral("FECHADO|50|0")});
}

// F7 sums the non-fiscal sales of the operator's open register in the active company, and with no
// register open says so instead of summing every sale ever made.
TEST_F(DinheiroDoBalcao, F7CountsTheNonFiscalSalesOfTheOpenRegisterOnly)
{
    produto(QStringLiteral("A1"), "25");
    logica->Dialogos.Pagamento = [](int) {
        TFrmPDVLogica::TPagamento p;
        p.Dinheiro = p.Recebido = Currency(50);
        return std::optional<TFrmPDVLogica::TPagamento>(p);
    };
    logica->NovaVenda();
    ASSERT_TRUE(vender(QStringLiteral("A1"), QStringLiteral("2")));
    ASSERT_TRUE(logica->ConcluirVenda()) << ultimaMensagem().toStdString();
    // A sale of another company naming the same register is not this register's.
    inserirOutraEmpresa(2);
    executar(QStringLiteral("INSERT INTO VENDAS (EMPRESA, STATUS, OPERACAO, CUPOM, TIPO_NF, ID_CAIXA, ID_USUARIO, TOTAL_NF, "
                            "VALORRECEBIDO, VALORDINHEIRO) VALUES (2, 'FATURADO', 'SAIDA', 'SIM', 'PDV', :C, 7, 900, 900, 900)"),
             {{"C", caixa}});

    // A summary line: the label in 51 columns, the amount in 10.
    const auto linha = [](const char* rotulo, const char* v) {
        return QString::fromLatin1(rotulo).leftJustified(51) + QString::fromLatin1(v).rightJustified(10);
    };
    const QStringList resumo = logica->GerarResumoCaixa();
    for (const QString& l : {linha("=Venda Bruta", "50,00"), linha("=Venda Liquida", "50,00"), linha("Dinheiro", "50,00"),
                             linha("TOTAL DA GAVETA", "50,00")})
        EXPECT_TRUE(resumo.contains(l)) << l.toStdString() << "\n" << resumo.join(u'\n').toStdString();

    logica->ResumoCaixa();
    ASSERT_EQ(gravador.vezes(), 2);   // the sale's receipt, then the summary
    EXPECT_TRUE(gravador.ultimo().texto.join(u'\n').contains(linha("=Venda Bruta", "50,00")));

    // No register open: the message, and nothing printed.
    executar(QStringLiteral("UPDATE CAIXA SET STATUS = 'FECHADO'"));
    logica->ResumoCaixa();
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Caixa está fechado: Abra o Caixa"));
    EXPECT_EQ(gravador.vezes(), 2);
    const QStringList semCaixa = logica->GerarResumoCaixa();
    EXPECT_TRUE(semCaixa.contains(linha("=Venda Bruta", "0,00"))) << semCaixa.join(u'\n').toStdString();
}

// The non-fiscal number is the sale's id: written with the row when the sale starts, and again,
// in the conclusion's own transaction, on a row that lacks it, so that its postings carry it.
TEST_F(DinheiroDoBalcao, TheNonFiscalNumberIsWrittenWithTheSale)
{
    produto(QStringLiteral("A1"), "10");
    logica->Dialogos.Pagamento = [](int) {
        TFrmPDVLogica::TPagamento p;
        p.Dinheiro = p.Recebido = Currency(10);
        return std::optional<TFrmPDVLogica::TPagamento>(p);
    };
    logica->NovaVenda();
    const int v = venda();
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT NUMERO_NOTAFISCAL FROM VENDAS WHERE CODIGO = :V"), {{"V", v}}), v);
    ASSERT_TRUE(vender(QStringLiteral("A1"), QStringLiteral("1")));
    // A sale started by a program that left its number out.
    executar(QStringLiteral("UPDATE VENDAS SET NUMERO_NOTAFISCAL = 0 WHERE CODIGO = :V"), {{"V", v}});
    logica->ReabrirTabela();
    ASSERT_TRUE(logica->ConcluirVenda()) << ultimaMensagem().toStdString();
    EXPECT_EQ(linhas(QStringLiteral("SELECT STATUS, NUMERO_NOTAFISCAL FROM VENDAS WHERE CODIGO = :V"), {{"V", v}}),
              QStringList{QStringLiteral("FATURADO|%1").arg(v)});
    EXPECT_EQ(linhas(QStringLiteral("SELECT NOTAFISCAL FROM CAIXA_MOVIMENTO WHERE ID_VENDA = :V"), {{"V", v}}),
              QStringList{QString::number(v)});
}

// F10 works from the first show of the screen when the register is open; with it closed, nothing.
TEST_F(DinheiroDoBalcao, TheRegistersStateIsKnownFromTheFirstShow)
{
    EXPECT_EQ(logica->FSituacaoCaixa, QStringLiteral("ABERTO"));
    executar(QStringLiteral("UPDATE CAIXA SET STATUS = 'FECHADO'"));
    novaTela();
    EXPECT_EQ(logica->FSituacaoCaixa, QStringLiteral("FECHADO"));
}

} // namespace
