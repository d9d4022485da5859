// Finance figures that agree with each other and with the money. Titles typed, of a sale and of a
// purchase, settled in full, short with the remainder declined, with charges paid or left unpaid,
// and edited before the settlement, through the windows' logic: the income statement's result,
// the analysis page's "Lucro Bruto" and the statement's gross profit, the cash book and the drawer
// agree to the cent. A safe conference with the cash cell cleared; a card batch reversed beside
// its sale's cancellation in both orders. An older database: a title of 66,6667 and a reversal
// that absorbed a typed entry, settled and reversed to the cent.

#include <QMap>

#include <gtest/gtest.h>

#include "core/TFrmAtualizaBanco.h"
#include "core/TSituacaoVenda.h"
#include "core/caixa/TCancelamentoFinanceiroVenda.h"
#include "core/caixa/TSaldoCaixa.h"
#include "finance/baixa/TBaixaTitulo.h"
#include "finance/caixa/TTotaisCaixa.h"
#include "finance/cartao/TBaixaCartao.h"
#include "finance/cartao/TFrmControleCartaoLogica.h"
#include "finance/cofre/TFrmCofreLogica.h"
#include "finance/cofre/TModeloConferencia.h"
#include "finance/cofre/TPostagemCofre.h"
#include "finance/demonstrativos/TFrmDemonstrativosLogica.h"
#include "finance/pagar/TFrmCtaPagarBaixasLogica.h"
#include "finance/pagar/TFrmIncluirCtaPagarLogica.h"
#include "finance/receber/TFrmCtaReceberBaixasLogica.h"
#include "finance/receber/TFrmIncluirCtaReceberLogica.h"
#include "platform/db/QueryModel.h"
#include "platform/money/Format.h"
#include "tests/finance/centavos/FinancasEmCentavosTeste.h"
#include "tests/support/SituacaoDeTeste.h"

namespace {

const QString kTerminal = QStringLiteral("CAIXA-01");

class FinancasConcordam : public FinancasEmCentavos
{
protected:
    // The July statement of company 1: its lines, the entries' rows and the analysis card.
    struct Figuras
    {
        QMap<int, Currency> linhas;
        QMap<int, Currency> somaDasContas;
        Currency lucroBruto;
        Currency semLinha;
    };
    Figuras julho()
    {
        TFrmDemonstrativosLogica l(dm.DBConexao);
        l.DataInicio = QDate(2025, 7, 1);
        l.DataFim = QDate(2025, 7, 31);
        l.Empresa = 1;
        Figuras f;
        EXPECT_TRUE(l.AtualizarDemonstrativo(TTipoDemonstrativo::tdDRE));
        for (const TLinhaDRE& linha : l.LinhasDRE())
            f.linhas[linha.Codigo] = linha.Valor;
        for (const TLinhaDRE& conta : l.LinhasContas())
            f.somaDasContas[conta.Codigo] = f.somaDasContas.value(conta.Codigo) + conta.Valor;
        f.semLinha = l.SemLinha();
        EXPECT_TRUE(l.AtualizarDemonstrativo(TTipoDemonstrativo::tdAnaliseVendas));
        f.lucroBruto = l.Cards().LUCRO_BRUTO;
        return f;
    }
    Currency dinheiroNoCaixa() { return TSaldoCaixa::Dinheiro(dm.DBConexao, nullptr, FCaixa, 1); }
    Currency livroCaixa() { return TConsultaTotaisCaixa::Ler(dm.DBConexao, FCaixa).VLR_DINHEIRO; }

    // Sale 50 of 100,00 in force (entry 205) with its instalment 70 of 100,00.
    int instalmentoDaVenda()
    {
        executar(QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, STATUS, OPERACAO, NFE_TRANSMITIDO, TIPO_NF, EMISSAO,"
                                " TOTAL_NF, ID_PLANO_CONTAS, NOME_TERMINAL) VALUES (50, 1, 'FATURADO', 'SAIDA', 'NAO',"
                                " 'NFCE', '2025-07-01', 100, 205, 'CAIXA-01')"));
        comVendaAberta(50, [&] {
            executar(QStringLiteral("INSERT INTO FIN_CTARECEBER (CODIGO, EMPRESA, CLIENTE, DATA, VENCIMENTO, DOCUMENTO, VALOR,"
                                    " VALOR_SALDO, QUITADO, ESPECIE, IDVENDA, PARCELA) VALUES (70, 1, 9, '2025-07-01',"
                                    " '2025-07-31', '50-1', 100, 100, 'NAO', 'CREDITOLOJA', 50, 1)"));
        });
        return 70;
    }
    // Purchase 60 of 100,00 posted (entry 229, the cost line) with its payable 80 of 100,00.
    int parcelaDaCompra()
    {
        executar(QStringLiteral("INSERT INTO COMPRAS (CODIGO, EMPRESA, FORNECEDOR, DATA, TOTAL_NF, ID_PLANO_CONTAS,"
                                " ATUALIZADO) VALUES (60, 1, 5, '2025-07-01', 100, 229, 'SIM')"));
        executar(QStringLiteral("INSERT INTO FIN_CTAPAGAR (CODIGO, EMPRESA, FORNECEDOR, DATA, VENCIMENTO, DOCUMENTO, VALOR,"
                                " VALOR_SALDO, QUITADO, TIPO, IDCOMPRA, ORIGEM) VALUES (80, 1, 5, '2025-07-01',"
                                " '2025-07-31', 'NF-60', 100, 100, 'NAO', 'PAGAR', 60, 'COMPRA')"));
        return 80;
    }
};

// ---------------------------------------------------------------------------------------------
// A table of titles of 100,00 settled on 10/07 from the register: the statement's result is the
// money that moved, its entries add up to its lines, the analysis card's gross profit is the
// statement's, and the drawer and the cash book moved the same amount.

struct CasoTitulo
{
    const char* nome;
    // "receber" (typed), "venda" (a sale's instalment), "pagar" (typed), "compra" (a purchase's).
    const char* titulo;
    // The value typed in "Editar" before the settlement (empty: not edited) and whether it is
    // taken (a sale's or a purchase's title keeps its origin's total).
    const char* editado;
    bool edicaoAceita;
    const char* juros;
    const char* multa;
    // The amount paid typed over the computed one (empty: the computed one).
    const char* pago;
    // What moved: in for a receivable, out for a payable.
    const char* movido;
};

void PrintTo(const CasoTitulo& c, std::ostream* os)
{
    *os << c.nome;
}

class FinancasConcordamTitulos : public FinancasConcordam, public ::testing::WithParamInterface<CasoTitulo>
{};

TEST_P(FinancasConcordamTitulos, TheStatementTheCardTheCashBookAndTheDrawerAgree)
{
    const CasoTitulo& c = GetParam();
    const QString titulo = QString::fromLatin1(c.titulo);
    const bool pagar = titulo == u"pagar" || titulo == u"compra";
    relogio.set(QDateTime(QDate(2025, 7, 1), QTime(9, 0)));
    ASSERT_GT(abrirTurno(QStringLiteral("500,00")), 0);
    int codigo = 0;
    if (titulo == u"receber")
        codigo = lancarReceber(QStringLiteral("RC-1"), QStringLiteral("100,00"), 205);
    else if (titulo == u"venda")
        codigo = instalmentoDaVenda();
    else if (titulo == u"pagar")
        codigo = lancarPagar(QStringLiteral("CM-1"), QStringLiteral("100,00"), 283);
    else
        codigo = parcelaDaCompra();
    ASSERT_GT(codigo, 0);
    const Figuras antes = julho();

    if (*c.editado) {
        const QString tabela = pagar ? QStringLiteral("FIN_CTAPAGAR") : QStringLiteral("FIN_CTARECEBER");
        tela.clear();
        bool salvo = false;
        if (pagar) {
            TFrmIncluirCtaPagarLogica e(dm.DBConexao, 1);
            ASSERT_TRUE(e.Editar(codigo));
            e.VALOR = QString::fromLatin1(c.editado);
            salvo = e.Salvar() == TCampoEntradaPagar::Nenhum;
        } else {
            TFrmIncluirCtaReceberLogica e(dm.DBConexao, 1);
            ASSERT_TRUE(e.Editar(codigo));
            e.VALOR = QString::fromLatin1(c.editado);
            salvo = e.Salvar() == TCampoEntradaReceber::Nenhum;
        }
        EXPECT_EQ(salvo, c.edicaoAceita) << ultimaMensagem().toStdString();
        if (!c.edicaoAceita) {
            EXPECT_TRUE(ultimaMensagem().contains(QStringLiteral("Volte o valor para R$ 100,00 e salve com F5")))
                << ultimaMensagem().toStdString();
            EXPECT_EQ(valor(QStringLiteral("SELECT CAST(VALOR AS NUMERIC(18,2)) || '' FROM %1 WHERE CODIGO = :C").arg(tabela),
                            {{"C", codigo}}),
                      QStringLiteral("100.00"));
        }
    }

    const Currency caixaAntes = dinheiroNoCaixa();
    const Currency livroAntes = livroCaixa();
    Baixa b{.pago = *c.pago ? QString::fromLatin1(c.pago) : QString(),
            .data = QDate(2025, 7, 10),
            .juros = QString::fromLatin1(c.juros),
            .multa = QString::fromLatin1(c.multa),
            .calcular = true,
            .complementar = false};
    relogio.set(QDateTime(QDate(2025, 7, 15), QTime(10, 0)));
    if (b.pago == u"0") {
        // Written off with nothing paid: "O valor pago está vazio. Deseja baixar este título mesmo
        // assim?" Yes; "Deseja baixar esta parcela?" Yes; no complementary title.
        TFrmCtaPagarBaixasLogica l(dm.DBConexao, 1, 7, FCaixa, kTerminal);
        ASSERT_TRUE(l.Abrir(codigo));
        l.IniciarBaixa();
        l.DATA_PAGTO = b.data;
        l.DESPESAS_MULTA = b.multa;
        l.CalcularValoresBaixa();
        l.VALOR_PAGO = b.pago;
        tela.answer(true);
        tela.answer(true);
        tela.answer(false);
        TCampoBaixa foco = TCampoBaixa::Nenhum;
        ASSERT_TRUE(l.Baixar(foco)) << ultimaMensagem().toStdString();
    } else {
        ASSERT_TRUE(pagar ? baixarPagar(codigo, b) : baixarReceber(codigo, b)) << ultimaMensagem().toStdString();
    }
    EXPECT_EQ(complementarDe(pagar ? QStringLiteral("FIN_CTAPAGAR") : QStringLiteral("FIN_CTARECEBER"), codigo), 0);

    const Currency quantia = ValorDigitado::Valor(QString::fromLatin1(c.movido));
    const Currency movido = pagar ? Currency(0) - quantia : quantia;
    EXPECT_EQ(dinheiroNoCaixa() - caixaAntes, movido);
    EXPECT_EQ(livroCaixa() - livroAntes, movido);
    const Figuras depois = julho();
    // The result: what the sale or purchase counted before, plus what the settlement moved
    // beyond it; together, the money.
    const Currency origem = titulo == u"venda" ? Currency(100) : titulo == u"compra" ? Currency(-100) : Currency(0);
    EXPECT_EQ(antes.linhas.value(9), origem);
    EXPECT_EQ(depois.linhas.value(9), movido) << "the statement's result is what moved";
    EXPECT_EQ(depois.semLinha, Currency(0));
    // Every entry of a line shown, adding up to the line.
    for (auto l = depois.linhas.cbegin(); l != depois.linhas.cend(); ++l) {
        if (l.key() != 3 && l.key() != 5 && l.key() != 9) {
            EXPECT_EQ(depois.somaDasContas.value(l.key()), l.value()) << "line " << l.key();
        }
    }
    EXPECT_EQ(depois.lucroBruto, depois.linhas.value(5));
    EXPECT_EQ(antes.lucroBruto, antes.linhas.value(5));
}

INSTANTIATE_TEST_SUITE_P(
    Casos, FinancasConcordamTitulos,
    ::testing::Values(
        CasoTitulo{"ReceberCheio", "receber", "", true, "", "", "", "100,00"},
        CasoTitulo{"ReceberCurtoSemResto", "receber", "", true, "", "", "90,00", "90,00"},
        CasoTitulo{"ReceberComEncargos", "receber", "", true, "2", "5,00", "", "107,00"},
        CasoTitulo{"ReceberEncargosNaoPagos", "receber", "", true, "2", "5,00", "100,00", "100,00"},
        CasoTitulo{"ReceberEditado", "receber", "120,00", true, "", "", "", "120,00"},
        CasoTitulo{"VendaCheio", "venda", "", true, "", "", "", "100,00"},
        CasoTitulo{"VendaCurtoSemResto", "venda", "", true, "", "", "90,00", "90,00"},
        CasoTitulo{"VendaComEncargos", "venda", "", true, "2", "5,00", "", "107,00"},
        CasoTitulo{"VendaJurosNaoPagos", "venda", "", true, "2", "", "100,00", "100,00"},
        CasoTitulo{"VendaEditadaRecusada", "venda", "120,00", false, "", "", "", "100,00"},
        CasoTitulo{"PagarCheio", "pagar", "", true, "", "", "", "100,00"},
        CasoTitulo{"PagarCurtoSemResto", "pagar", "", true, "", "", "90,00", "90,00"},
        CasoTitulo{"PagarMultaSemValorPago", "pagar", "", true, "", "5,00", "0", "0,00"},
        CasoTitulo{"PagarEditado", "pagar", "80,00", true, "", "", "", "80,00"},
        CasoTitulo{"CompraCheio", "compra", "", true, "", "", "", "100,00"},
        CasoTitulo{"CompraCurtoSemResto", "compra", "", true, "", "", "90,00", "90,00"},
        CasoTitulo{"CompraComEncargos", "compra", "", true, "2", "5,00", "", "107,00"},
        CasoTitulo{"CompraMultaNaoPaga", "compra", "", true, "", "5,00", "100,00", "100,00"},
        CasoTitulo{"CompraEditadaRecusada", "compra", "80,00", false, "", "", "", "100,00"}),
    [](const ::testing::TestParamInfo<CasoTitulo>& i) { return std::string(i.param.nome); });

// ---------------------------------------------------------------------------------------------
// A count is a count: a conference whose cash cell was cleared is refused, the register stays
// waiting for its conference, and a count of 0,00 typed stores the whole expected cash as the
// shortfall.

TEST_F(FinancasConcordam, AConferenceWithTheCashCellClearedIsRefusedUntilACountIsTyped)
{
    relogio.set(QDateTime(QDate(2025, 7, 1), QTime(9, 0)));
    executar(QStringLiteral("INSERT INTO COFRE (CODIGO, ID_EMPRESA, STATUS, DATA_ABRE, SALDO_INICIAL, SALDO_FINAL,"
                            " VALOR_DINHEIRO) VALUES (4, 1, 'ABERTO', '2025-07-01', 1000, 1000, 1000)"));
    executar(QStringLiteral("INSERT INTO COFRE_MOVIMENTO (ID_COFRE, ID_EMPRESA, ID_CAIXA, DATA_LANCAMENTO, ESPECIE, DC,"
                            " HISTORICO, VL_CREDITO, VL_DEBITO, CONFERIDO) VALUES (4, 1, 0, '2025-07-01', 'DINHEIRO',"
                            " 'CREDITO', 'Saldo Inicial Cofre', 1000, 0, 'SIM')"));
    ASSERT_GT(abrirTurno(QStringLiteral("100,00")), 0);
    fecharCaixa();

    TFrmCofreLogica janela(dm.DBConexao, 1, 7, QStringLiteral("ANA"), kTerminal);
    janela.AtualizarBotoesCofre();
    janela.AtualizarCofre();
    ASSERT_TRUE(janela.ConferirCaixa(0)) << ultimaMensagem().toStdString();
    TModeloConferencia& contagem = janela.QryConfereCofre();
    ASSERT_EQ(contagem.rowCount(), 1);
    const int cContado = contagem.columnIndex(QStringLiteral("VL_CREDITO"));
    const int operacao = contagem.field(0, QStringLiteral("CODIGO")).asInteger();
    // Typed, then cleared.
    ASSERT_TRUE(contagem.setData(contagem.index(0, cContado), QStringLiteral("100,00")));
    ASSERT_TRUE(contagem.setData(contagem.index(0, cContado), QString()));
    tela.clear();
    // Refused before the confirmation is asked.
    EXPECT_FALSE(janela.ConfirmarConferencia());
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("O valor conferido da operação Nº %1 está vazio: digite o valor contado"
                                               " (0,00 quando não havia nada) e clique em Confirmar. Nada foi gravado.")
                                    .arg(operacao));
    const QString caixa = QStringLiteral("SELECT COALESCE(C.CONFERIDO_COFRE, 'NAO'), M.CONFERIDO, M.VL_CREDITO, M.DIFERENCA FROM CAIXA C"
                                         " JOIN COFRE_MOVIMENTO M ON M.ID_CAIXA = C.ID WHERE C.ID = :C");
    EXPECT_EQ(linhas(caixa, {{"C", FCaixa}}), QStringList{QStringLiteral("NAO|NAO|0|0")});
    // The posting refuses it too, whatever calls it.
    EXPECT_THROW(TPostagemCofre(dm.DBConexao).ConfirmarConferencia(4, FCaixa, 1, {{operacao, std::nullopt}}), TErroCofre);

    // The count typed as the message says, then "Confirmar": nothing was there, the whole drawer short.
    ASSERT_TRUE(contagem.setData(contagem.index(0, cContado), QStringLiteral("0,00")));
    tela.answer(true);
    ASSERT_TRUE(janela.ConfirmarConferencia()) << ultimaMensagem().toStdString();
    EXPECT_EQ(linhas(caixa, {{"C", FCaixa}}), QStringList{QStringLiteral("SIM|SIM|0|100")});
    EXPECT_EQ(TPostagemCofre(dm.DBConexao).SaldoDinheiro(4), Currency(1000));
}

// ---------------------------------------------------------------------------------------------
// A card row follows its sale: a batch holding the rows of sale 50 and of sale 51, settled into
// account 3, reversed beside sale 50's cancellation in either order, leaves the same rows and the
// same account: sale 50's rows gone as its cancellation removes open rows, sale 51's open again.

class FinancasConcordamCartao : public FinancasConcordam, public ::testing::WithParamInterface<bool>
{
protected:
    int linhaCartao(int venda, const char* valorTexto)
    {
        comVendaAberta(venda, [&] {
            executar(QStringLiteral("INSERT INTO FIN_CARTAO (EMPRESA, IDVENDA, IDOPERADOR, VALOR, FORMA_PAGTO, PARCELA,"
                                    " VENCIMENTO, TIPO, TIPO_CARTAO, ESPECIE, QUITADO, CARTAO_NSU, CARTAO_BANDEIRA, DOCUMENTO,"
                                    " VENDEDOR, CLIENTE, NOTAFISCAL, DATA, DATA_CRIACAO, DATA_ATUALIZACAO, HISTORICO)"
                                    " VALUES (1, :V, 1, :VALOR, 1, 1, '2025-07-30', 'RECEBER', 'CREDITO', 'CARTAO CREDITO',"
                                    " 'NAO', '000123', 1, :D, 1, 1, '123', '2025-07-01', '2025-07-01', '2025-07-01',"
                                    " 'VENDA')"),
                     {{"V", venda}, {"VALOR", moeda(valorTexto)}, {"D", QStringLiteral("DOC-%1").arg(venda)}});
        });
        return valorInteiro(QStringLiteral("SELECT MAX(CODIGO) FROM FIN_CARTAO"));
    }
    void cancelarVenda50()
    {
        SituacaoDeTeste::Levar(dm.DBConexao, 50, SituacaoDeTeste::Linha(TSituacaoVenda::TSituacao::Cancelada));
        TCancelamentoFinanceiroVenda::Aplicar(50);
    }
    void estornarLote(int codigo)
    {
        TFrmControleCartaoLogica l(dm.DBConexao, {1, 7, kTerminal});
        l.AtualizarCartoes();
        int linha = -1;
        for (int i = 0; i < l.Quitados().rowCount(); ++i)
            if (l.Quitados().field(i, QStringLiteral("CODIGO")).asInteger() == codigo)
                linha = i;
        ASSERT_GE(linha, 0);
        tela.answer(true);
        ASSERT_TRUE(l.EstornarLote(linha)) << ultimaMensagem().toStdString();
    }
};

TEST_P(FinancasConcordamCartao, ABatchReversedBesideItsSalesCancellationLeavesTheSameDataEitherWay)
{
    relogio.set(QDateTime(QDate(2025, 7, 1), QTime(9, 0)));
    for (const int venda : {50, 51})
        executar(QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, STATUS, OPERACAO, NFE_TRANSMITIDO, TIPO_NF, EMISSAO,"
                                " TOTAL_NF, ID_PLANO_CONTAS, NOME_TERMINAL) VALUES (:V, 1, 'FATURADO', 'SAIDA', 'NAO',"
                                " 'NFCE', '2025-07-01', 100, 205, 'CAIXA-01')"),
                 {{"V", venda}});
    const int a = linhaCartao(50, "60");
    const int b = linhaCartao(50, "40");
    const int c = linhaCartao(51, "100");
    relogio.set(QDateTime(QDate(2025, 7, 30), QTime(9, 0)));
    TBaixaCartao baixa(dm.DBConexao, {1, 7, kTerminal});
    (void)baixa.BaixarLote({{a, b, c}, QDate(2025, 7, 30), 3, Currency(200)});
    ASSERT_EQ(valor(QStringLiteral("SELECT CAST(SALDO AS INTEGER) FROM CONTA_CORRENTE WHERE CODIGO = 3")),
              QStringLiteral("2200"));

    tela.clear();
    if (GetParam()) {
        estornarLote(a);
        cancelarVenda50();
    } else {
        cancelarVenda50();
        estornarLote(a);
        EXPECT_TRUE(ultimaMensagem().contains(TBaixaCartao::TextoVendasEncerradas({50}))) << ultimaMensagem().toStdString();
    }
    EXPECT_EQ(linhas(QStringLiteral("SELECT IDVENDA, TRIM(QUITADO), COALESCE(ID_MOVIMENTO_BANCO, 0) FROM FIN_CARTAO"
                                    " ORDER BY CODIGO")),
              QStringList{QStringLiteral("51|NAO|0")});
    EXPECT_EQ(linhas(QStringLiteral("SELECT CAST(SALDO AS INTEGER), (SELECT COUNT(*) FROM CONTA_CORRENTE_MOVIMENTO"
                                    " WHERE CTA_CORRENTE = 3) FROM CONTA_CORRENTE WHERE CODIGO = 3")),
              QStringList{QStringLiteral("2000|0")});
    // Sale 51's row is offered again; nothing of sale 50 is anywhere.
    TFrmControleCartaoLogica lista(dm.DBConexao, {1, 7, kTerminal});
    lista.AtualizarCartoes();
    EXPECT_EQ(lista.Abertos().rowCount(), 1);
    EXPECT_EQ(lista.Quitados().rowCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Ordens, FinancasConcordamCartao, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& i) {
                             return std::string(i.param ? "EstornoPrimeiro" : "CancelamentoPrimeiro");
                         });

// ---------------------------------------------------------------------------------------------
// Older rows settle at their cents: a receivable an older version stored as 66,6667 is settled at
// 66,67 (computed or typed), a cent more is refused with figures that agree, and the reversal
// takes back what moved.

TEST_F(FinancasConcordam, AnOlderTitleWithAFractionOfACentSettlesAtItsCents)
{
    relogio.set(QDateTime(QDate(2025, 7, 1), QTime(9, 0)));
    ASSERT_GT(abrirTurno(QStringLiteral("500,00")), 0);
    executar(QStringLiteral("INSERT INTO FIN_CTARECEBER (CODIGO, EMPRESA, CLIENTE, DATA, VENCIMENTO, DOCUMENTO, VALOR,"
                            " VALOR_SALDO, QUITADO, ESPECIE, ID_PLANO_CONTA) VALUES (90, 1, 9, '2025-07-01', '2025-07-31',"
                            " 'ANTIGO-1/3', 66.6667, 66.6667, 'NAO', 'CREDITOLOJA', 205)"));
    const Currency caixaAntes = dinheiroNoCaixa();
    relogio.set(QDateTime(QDate(2025, 7, 15), QTime(10, 0)));

    // A cent more than its value: refused, both figures at the cent.
    EXPECT_FALSE(baixarReceber(90, {.pago = QStringLiteral("66,68"), .data = QDate(2025, 7, 10), .calcular = true}));
    EXPECT_TRUE(ultimaMensagem().contains(QStringLiteral("O valor pago (R$ 66,68) é maior que o devido: valor menos "
                                                         "desconto mais despesas (R$ 66,67).")))
        << ultimaMensagem().toStdString();

    // Computed by the window.
    {
        TFrmCtaReceberBaixasLogica l(dm.DBConexao, 1, 7, FCaixa, kTerminal);
        ASSERT_TRUE(l.Abrir(90));
        EXPECT_EQ(l.VALOR, QStringLiteral("66,67"));
        l.IniciarBaixa();
        l.DATA_PAGTO = QDate(2025, 7, 10);
        l.CalcularValoresBaixa();
        EXPECT_EQ(l.VALOR_PAGO, QStringLiteral("66,67"));
        TCampoBaixa foco = TCampoBaixa::Nenhum;
        ASSERT_TRUE(l.Baixar(foco)) << ultimaMensagem().toStdString();
    }
    EXPECT_EQ(linhas(QStringLiteral("SELECT VALOR, VALOR_PAGO, TRIM(QUITADO) FROM FIN_CTARECEBER WHERE CODIGO = 90")),
              QStringList{QStringLiteral("66,67|66,67|SIM")});
    EXPECT_EQ(complementarDe(QStringLiteral("FIN_CTARECEBER"), 90), 0);
    EXPECT_EQ(dinheiroNoCaixa(), caixaAntes + ValorDigitado::Valor(QStringLiteral("66,67")));
    EXPECT_EQ(julho().linhas.value(1), ValorDigitado::Valor(QStringLiteral("66,67")));

    // Reversed, then received again with the amount typed.
    ASSERT_TRUE(estornarReceber(90)) << ultimaMensagem().toStdString();
    EXPECT_EQ(dinheiroNoCaixa(), caixaAntes);
    ASSERT_TRUE(baixarReceber(90, {.pago = QStringLiteral("66,67"), .data = QDate(2025, 7, 10)}))
        << ultimaMensagem().toStdString();
    EXPECT_EQ(dinheiroNoCaixa(), caixaAntes + ValorDigitado::Valor(QStringLiteral("66,67")));
    EXPECT_EQ(livroCaixa(), dinheiroNoCaixa());
}

// ---------------------------------------------------------------------------------------------
// The back-fill never moves money twice. An older database: receivable 5 received 100,00 in cash,
// a withdrawal of 30,00 typed with its document, and an older F6 that took back 70,00 (every
// movement of the document). After the upgrade, receiving it again and reversing takes back only
// the 100,00 that settlement moved.

TEST_F(FinancasConcordam, AnOlderReversalThatAbsorbedATypedEntryIsLinkedAndMovesNothingTwice)
{
    relogio.set(QDateTime(QDate(2025, 7, 1), QTime(9, 0)));
    ASSERT_GT(abrirTurno(QStringLiteral("500,00")), 0);
    executar(QStringLiteral("INSERT INTO FIN_CTARECEBER (CODIGO, EMPRESA, CLIENTE, DATA, VENCIMENTO, DOCUMENTO, VALOR,"
                            " VALOR_SALDO, QUITADO, ESPECIE, ID_PLANO_CONTA) VALUES (5, 1, 9, '2025-07-01', '2025-07-31',"
                            " 'ANTIGO-5', 100, 100, 'NAO', 'CREDITOLOJA', 205)"));
    // As the older versions wrote them, and as 094 linked them (the settlement and the reversal,
    // by their history; the typed withdrawal stayed unlinked). The typed row with the reserved
    // document predates the guard that now refuses it.
    executar(QStringLiteral("ALTER TRIGGER CAIXA_MOV_DOC_RESERVADO INACTIVE"));
    const char* const movimentos[] = {
        "'DUPLICATA-RE', 'CREDITO', 100, 0, 'TITULO A RECEBER BAIXADO - ANTIGO-5', 5",
        "'SANGRIA', 'DEBITO', 0, 30, 'RETIRADA DIGITADA', NULL",
        "'ESTORNO', 'DEBITO', 0, 70, 'ESTORNO DE TITULO A RECEBER - ANTIGO-5', 5"};
    for (const char* m : movimentos)
        executar(QStringLiteral("INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, DATA, TIPO_MOVIMENTO, DC, VLR_CREDITO,"
                                " VLR_DEBITO, HISTORICO, ID_CTARECEBER, ESPECIE, EFETIVADO, STATUS_MOVIMENTO, ESTORNADO,"
                                " DOCUMENTO) VALUES (:C, 1, '2025-07-01', %1, 'DINHEIRO', 'SIM', 'ATIVO', 'NAO',"
                                " 'CTARECEBER:5')")
                     .arg(QString::fromLatin1(m)),
                 {{"C", FCaixa}});
    executar(QStringLiteral("ALTER TRIGGER CAIXA_MOV_DOC_RESERVADO ACTIVE"));
    const QString ligado = QStringLiteral("SELECT CAST(COALESCE(SUM(VLR_CREDITO - VLR_DEBITO), 0) AS NUMERIC(18,2)) || ''"
                                          " FROM CAIXA_MOVIMENTO WHERE ID_CTARECEBER = 5");
    ASSERT_EQ(valor(ligado), QStringLiteral("30.00"));

    // The upgrade's steps, run again on these rows (a second run on rows it already linked
    // changes nothing).
    for (int vez = 0; vez < 2; ++vez) {
        TFrmAtualizaBanco runner(dm.DBConexao);
        runner.RegistrarAtualizacoes();
        for (const QStringList& etapa : TFrmAtualizaBanco::DividirEtapas(runner.Atualizacoes()[98 - 2].Memo))
            runner.ExecutarProcedures(etapa);
        EXPECT_EQ(valor(ligado), QStringLiteral("0.00"));
    }
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM CAIXA_MOVIMENTO WHERE ID_CTARECEBER = 5")), 3);

    const Currency caixaAntes = dinheiroNoCaixa();
    relogio.set(QDateTime(QDate(2025, 7, 15), QTime(10, 0)));
    ASSERT_TRUE(baixarReceber(5, {.pago = {}, .data = QDate(2025, 7, 10), .calcular = true})) << ultimaMensagem().toStdString();
    EXPECT_EQ(dinheiroNoCaixa(), caixaAntes + Currency(100));
    ASSERT_TRUE(estornarReceber(5)) << ultimaMensagem().toStdString();
    EXPECT_EQ(dinheiroNoCaixa(), caixaAntes);
    EXPECT_EQ(livroCaixa(), caixaAntes);
    EXPECT_EQ(valor(ligado), QStringLiteral("0.00"));
}

} // namespace
