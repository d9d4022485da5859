// Finance figures that agree with each other and with the money. Titles typed, of a sale and of a
// purchase, settled in full, short with the remainder declined or left below the charges, with
// charges paid or left unpaid, and edited before the settlement, through the windows' logic: the
// income statement's result, the analysis page's "Lucro Bruto" (worked by hand) and the
// statement's gross profit, the cash book and the drawer agree to the cent; the entries listed add
// up to their lines. A safe conference with the cash cell cleared; a card batch reversed beside
// its sale's cancellation in both orders; two terminals settling titles of one older purchase or
// sale. An older database: a title of 66,6667 and a reversal that absorbed a typed entry, settled
// and reversed to the cent; remainders read by the rule that made them; card reversals that leave no
// fee behind.

#include <future>
#include <map>
#include <memory>

#include <QMap>

#include <gtest/gtest.h>

#include "catalogue/TCadEmpresaNova.h"
#include "core/TFrmAtualizaBanco.h"
#include "core/TSituacaoVenda.h"
#include "core/caixa/TCancelamentoFinanceiroVenda.h"
#include "core/caixa/TSaldoCaixa.h"
#include "finance/baixa/TBaixaTitulo.h"
#include "finance/caixa/TFrmCaixaLogica.h"
#include "finance/caixa/TTotaisCaixa.h"
#include "finance/cartao/TBaixaCartao.h"
#include "finance/cartao/TFrmBaixarCartaoLogica.h"
#include "finance/cartao/TFrmControleCartaoLogica.h"
#include "finance/cofre/TFrmCofreLogica.h"
#include "finance/cofre/TModeloConferencia.h"
#include "finance/cofre/TPostagemCofre.h"
#include "finance/banco/TFrmMovimentacoesBancariasLogica.h"
#include "finance/demonstrativos/TFrmDemonstrativosLogica.h"
#include "finance/demonstrativos/TTitulosSemConta.h"
#include "finance/pagar/TBaixaContaPagar.h"
#include "finance/pagar/TFrmCtaPagarBaixasLogica.h"
#include "finance/pagar/TFrmIncluirCtaPagarLogica.h"
#include "finance/receber/TBaixaContaReceber.h"
#include "finance/receber/TFrmCtaReceberBaixasLogica.h"
#include "finance/receber/TFrmIncluirCtaReceberLogica.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/db/Transaction.h"
#include "platform/money/Format.h"
#include "tests/finance/centavos/FinancasEmCentavosTeste.h"
#include "tests/support/EsperaNaTrava.h"
#include "tests/support/SituacaoDeTeste.h"
#include "tests/support/TestServer.h"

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
        // Each entry's amount, by its name.
        QMap<QString, Currency> porConta;
        // The entries the per-entry list shows, by name.
        QStringList contas;
        Currency lucroBruto;
        Currency semLinha;
        // The titles "F9 | Títulos sem Conta" lists.
        int semConta = 0;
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
        for (const TLinhaDRE& conta : l.LinhasContas()) {
            f.somaDasContas[conta.Codigo] = f.somaDasContas.value(conta.Codigo) + conta.Valor;
            f.contas << conta.Descricao.trimmed();
            f.porConta[conta.Descricao.trimmed()] = f.porConta.value(conta.Descricao.trimmed()) + conta.Valor;
        }
        f.semLinha = l.SemLinha();
        f.semConta = l.TitulosSemConta();
        EXPECT_TRUE(l.AtualizarDemonstrativo(TTipoDemonstrativo::tdAnaliseVendas));
        f.lucroBruto = l.Cards().LUCRO_BRUTO;
        return f;
    }
    // The name of company 1's entry in CONFIG_EMPRESAS column coluna.
    QString nomeDaContaDaEmpresa(const char* coluna)
    {
        return valor(QStringLiteral("SELECT TRIM(P.NOME) FROM CONFIG_EMPRESAS E JOIN PLANO_CONTAS_DETALHES P"
                                    " ON P.CODIGO = E.%1 WHERE E.EMPRESA = 1")
                         .arg(QString::fromLatin1(coluna)));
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
    // What moved: in for a receivable, out for a payable (the title and its remainder).
    const char* movido;
    // The gross profit worked by hand: the sale's 100,00 on the revenue line, the purchase's
    // 100,00 on the cost line, a typed receivable's value on the revenue line (entry 205); a typed
    // payable's entry (283) and every charge and discount are below it.
    const char* lucroBruto;
    // The remainder's question answered Yes: 0 no, 1 yes and the remainder paid in full
    // afterwards, 2 yes and the remainder left open, 3 yes and the remainder cancelled (a
    // payable's written off with "Valor Pago" empty, a sale's instalment cancelled with its sale),
    // 4 yes and the remainder paid 11,00 leaving its own remainder of 110,00 (which carries 10,00
    // of the charges), that one then paid in full;
    // and the remainder's value (the title's unpaid value and the charges the payment did not
    // cover).
    int resto = 0;
    const char* saldo = "";
    // The statement's result when it is not what moved: a sale or a purchase counts its total
    // while its remainder is open.
    const char* resultado = "";
    // The amounts on the company's entries for interest and for fines when checked (they share a
    // line of the statement).
    const char* naContaDeJuros = "";
    const char* naContaDeMulta = "";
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

    const QString tabela = pagar ? QStringLiteral("FIN_CTAPAGAR") : QStringLiteral("FIN_CTARECEBER");
    if (*c.editado) {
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
            .complementar = c.resto > 0};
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
    const int resto = complementarDe(tabela, codigo);
    if (c.resto == 0) {
        EXPECT_EQ(resto, 0);
    } else {
        // What the payment left, its charges first, is owed in the remainder.
        ASSERT_GT(resto, 0);
        EXPECT_EQ(valor(QStringLiteral("SELECT CAST(VALOR AS NUMERIC(18,2)) || '' FROM %1 WHERE CODIGO = :C").arg(tabela),
                        {{"C", resto}}),
                  QString::fromLatin1(c.saldo));
        if (c.resto == 1) {
            const Baixa inteiro{.pago = {}, .data = QDate(2025, 7, 10), .calcular = true};
            ASSERT_TRUE(pagar ? baixarPagar(resto, inteiro) : baixarReceber(resto, inteiro))
                << ultimaMensagem().toStdString();
        } else if (c.resto == 4) {
            const Baixa curta{.pago = QStringLiteral("11,00"), .data = QDate(2025, 7, 10), .calcular = true,
                              .complementar = true};
            ASSERT_TRUE(pagar ? baixarPagar(resto, curta) : baixarReceber(resto, curta)) << ultimaMensagem().toStdString();
            const int restoDoResto = complementarDe(tabela, resto);
            ASSERT_GT(restoDoResto, 0);
            const QString levados = QStringLiteral("SELECT CAST(VALOR AS NUMERIC(18,2)) || '|' || CAST(ENCARGOS_LEVADOS AS"
                                                   " NUMERIC(18,2)) || '|' || CAST(JUROS_LEVADOS AS NUMERIC(18,2))"
                                                   " FROM %1 WHERE CODIGO = :C")
                                        .arg(tabela);
            EXPECT_EQ(valor(levados, {{"C", resto}}), QStringLiteral("121.00|21.00|1.00"));
            EXPECT_EQ(valor(levados, {{"C", restoDoResto}}), QStringLiteral("110.00|10.00|0.00"));
            const Baixa inteiro{.pago = {}, .data = QDate(2025, 7, 10), .calcular = true};
            ASSERT_TRUE(pagar ? baixarPagar(restoDoResto, inteiro) : baixarReceber(restoDoResto, inteiro))
                << ultimaMensagem().toStdString();
        } else if (c.resto == 3 && pagar) {
            // "O valor pago está vazio. Deseja baixar este título mesmo assim?" Yes; "Deseja baixar
            // esta parcela?" Yes; no remainder of the remainder.
            TFrmCtaPagarBaixasLogica l(dm.DBConexao, 1, 7, FCaixa, kTerminal);
            ASSERT_TRUE(l.Abrir(resto));
            l.IniciarBaixa();
            l.DATA_PAGTO = QDate(2025, 7, 10);
            l.CalcularValoresBaixa();
            l.VALOR_PAGO = QStringLiteral("0");
            tela.answer(true);
            tela.answer(true);
            tela.answer(false);
            TCampoBaixa foco = TCampoBaixa::Nenhum;
            ASSERT_TRUE(l.Baixar(foco)) << ultimaMensagem().toStdString();
            EXPECT_EQ(complementarDe(tabela, resto), 0);
        } else if (c.resto == 3) {
            SituacaoDeTeste::Levar(dm.DBConexao, 50, SituacaoDeTeste::Linha(TSituacaoVenda::TSituacao::Cancelada));
            TCancelamentoFinanceiroVenda::Aplicar(50);
            EXPECT_EQ(valor(QStringLiteral("SELECT TRIM(QUITADO) FROM FIN_CTARECEBER WHERE CODIGO = :C"), {{"C", resto}}),
                      QStringLiteral("CENCELADO"));
        }
    }

    const Currency quantia = ValorDigitado::Valor(QString::fromLatin1(c.movido));
    const Currency movido = pagar ? Currency(0) - quantia : quantia;
    EXPECT_EQ(dinheiroNoCaixa() - caixaAntes, movido);
    EXPECT_EQ(livroCaixa() - livroAntes, movido);
    const Figuras depois = julho();
    // The result: what the sale or purchase counted before, plus what the settlement moved
    // beyond it; together, the money.
    const Currency origem = titulo == u"venda" ? Currency(100) : titulo == u"compra" ? Currency(-100) : Currency(0);
    EXPECT_EQ(antes.linhas.value(9), origem);
    EXPECT_EQ(depois.linhas.value(9), *c.resultado ? ValorDigitado::Valor(QString::fromLatin1(c.resultado)) : movido)
        << "the statement's result is what moved";
    EXPECT_EQ(depois.semLinha, Currency(0));
    if (*c.naContaDeJuros) {
        const QString juros = nomeDaContaDaEmpresa(pagar ? "PLA_CONTAS_PGTOJUROS" : "PLA_CONTAS_RECEBJUROS");
        const QString multa = nomeDaContaDaEmpresa(pagar ? "PLA_CONTAS_PGTOMULTA" : "PLA_CONTAS_RECEBEMULTA");
        ASSERT_NE(juros, multa);
        EXPECT_EQ(depois.porConta.value(juros), ValorDigitado::Valor(QString::fromLatin1(c.naContaDeJuros))) << "interest";
        EXPECT_EQ(depois.porConta.value(multa), ValorDigitado::Valor(QString::fromLatin1(c.naContaDeMulta))) << "fine";
    }
    // Every entry of a line shown, adding up to the line.
    for (auto l = depois.linhas.cbegin(); l != depois.linhas.cend(); ++l) {
        if (l.key() != 3 && l.key() != 5 && l.key() != 9) {
            EXPECT_EQ(depois.somaDasContas.value(l.key()), l.value()) << "line " << l.key();
        }
    }
    // The analysis card's "Lucro Bruto" as the window computes it: the figure worked by hand, and
    // the statement's.
    EXPECT_EQ(depois.lucroBruto, ValorDigitado::Valor(QString::fromLatin1(c.lucroBruto)));
    EXPECT_EQ(depois.linhas.value(5), depois.lucroBruto);
    // Before the settlement: the sale or the purchase alone.
    EXPECT_EQ(antes.lucroBruto, origem);
    EXPECT_EQ(antes.linhas.value(5), antes.lucroBruto);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, FinancasConcordamTitulos,
    ::testing::Values(
        CasoTitulo{"ReceberCheio", "receber", "", true, "", "", "", "100,00", "100,00"},
        CasoTitulo{"ReceberCurtoSemResto", "receber", "", true, "", "", "90,00", "90,00", "90,00"},
        CasoTitulo{"ReceberComEncargos", "receber", "", true, "2", "5,00", "", "107,00", "100,00"},
        CasoTitulo{"ReceberEncargosNaoPagos", "receber", "", true, "2", "5,00", "100,00", "100,00", "100,00"},
        CasoTitulo{"ReceberEditado", "receber", "120,00", true, "", "", "", "120,00", "120,00"},
        CasoTitulo{"VendaCheio", "venda", "", true, "", "", "", "100,00", "100,00"},
        CasoTitulo{"VendaCurtoSemResto", "venda", "", true, "", "", "90,00", "90,00", "100,00"},
        CasoTitulo{"VendaComEncargos", "venda", "", true, "2", "5,00", "", "107,00", "100,00"},
        CasoTitulo{"VendaJurosNaoPagos", "venda", "", true, "2", "", "100,00", "100,00", "100,00"},
        CasoTitulo{"VendaEditadaRecusada", "venda", "120,00", false, "", "", "", "100,00", "100,00"},
        CasoTitulo{"PagarCheio", "pagar", "", true, "", "", "", "100,00", "0,00"},
        CasoTitulo{"PagarCurtoSemResto", "pagar", "", true, "", "", "90,00", "90,00", "0,00"},
        CasoTitulo{"PagarMultaSemValorPago", "pagar", "", true, "", "5,00", "0", "0,00", "0,00"},
        CasoTitulo{"PagarEditado", "pagar", "80,00", true, "", "", "", "80,00", "0,00"},
        CasoTitulo{"CompraCheio", "compra", "", true, "", "", "", "100,00", "-100,00"},
        CasoTitulo{"CompraCurtoSemResto", "compra", "", true, "", "", "90,00", "90,00", "-100,00"},
        CasoTitulo{"CompraComEncargos", "compra", "", true, "2", "5,00", "", "107,00", "-100,00"},
        CasoTitulo{"CompraMultaNaoPaga", "compra", "", true, "", "5,00", "100,00", "100,00", "-100,00"},
        CasoTitulo{"CompraEditadaRecusada", "compra", "80,00", false, "", "", "", "100,00", "-100,00"},
        // A remainder accepted: below the charges (paid 10,00 of 100,00 and a fine of 20,00, the
        // remainder 110,00 holds 10,00 of the fine), the remainder paid, left open or cancelled;
        // above them. The title counts only the charges its payment covered, its value part never
        // below zero; the remainder's payment beyond the title's unpaid value goes to the charges.
        CasoTitulo{"ReceberRestoAbaixoDosEncargos", "receber", "", true, "", "20,00", "10,00", "120,00", "100,00", 1, "110.00"},
        CasoTitulo{"ReceberRestoAbaixoDosJuros", "receber", "", true, "2", "20,00", "1,00", "122,00", "100,00", 1, "121.00",
                   "", "2,00", "20,00"},
        // The remainder paid short in its turn: the charges it carried and left unpaid go on to
        // its own remainder.
        CasoTitulo{"ReceberRestoDoRestoComEncargos", "receber", "", true, "2", "20,00", "1,00", "122,00", "100,00", 4,
                   "121.00", "", "2,00", "20,00"},
        CasoTitulo{"PagarRestoDoRestoComEncargos", "pagar", "", true, "2", "20,00", "1,00", "122,00", "0,00", 4, "121.00",
                   "", "-2,00", "-20,00"},
        CasoTitulo{"ReceberRestoAbaixoDosEncargosEmAberto", "receber", "", true, "", "20,00", "10,00", "10,00", "0,00", 2,
                   "110.00"},
        CasoTitulo{"VendaRestoAbaixoDosEncargos", "venda", "", true, "2", "20,00", "10,00", "122,00", "100,00", 1, "112.00"},
        CasoTitulo{"VendaRestoAbaixoDosEncargosEmAberto", "venda", "", true, "", "20,00", "10,00", "10,00", "100,00", 2,
                   "110.00", "110,00"},
        CasoTitulo{"VendaRestoAbaixoDosEncargosCancelado", "venda", "", true, "", "20,00", "10,00", "10,00", "0,00", 3,
                   "110.00"},
        CasoTitulo{"VendaRestoAcimaDosEncargos", "venda", "", true, "2", "5,00", "50,00", "107,00", "100,00", 1, "57.00"},
        CasoTitulo{"PagarRestoAbaixoDosEncargos", "pagar", "", true, "", "20,00", "10,00", "120,00", "0,00", 1, "110.00"},
        CasoTitulo{"PagarRestoAbaixoDosEncargosEmAberto", "pagar", "", true, "", "20,00", "10,00", "10,00", "0,00", 2, "110.00"},
        CasoTitulo{"PagarRestoAbaixoDosEncargosCancelado", "pagar", "", true, "", "20,00", "10,00", "10,00", "0,00", 3, "110.00"},
        CasoTitulo{"CompraRestoAbaixoDosEncargos", "compra", "", true, "", "20,00", "10,00", "120,00", "-100,00", 1, "110.00"},
        CasoTitulo{"CompraRestoAbaixoDosEncargosEmAberto", "compra", "", true, "", "20,00", "10,00", "10,00", "-100,00", 2,
                   "110.00", "-110,00"},
        CasoTitulo{"CompraRestoAbaixoDosEncargosCancelado", "compra", "", true, "", "20,00", "10,00", "10,00", "-100,00", 3,
                   "110.00"}),
    [](const ::testing::TestParamInfo<CasoTitulo>& i) { return std::string(i.param.nome); });

// ---------------------------------------------------------------------------------------------
// What a sale's or purchase's title left unpaid, settled short with no remainder offered: owed in a
// remainder an older version wrote without its title's link (the statement counts no discount, and
// the remainder's payment makes the total), or the sale cancelled afterwards (it counts nothing,
// its discount neither).

struct CasoOrigem
{
    const char* nome;
    // "venda" (instalment 70 of sale 50) or "compra" (payable 80 of purchase 60), 100,00 each.
    const char* titulo;
    // A remainder of 40,00 as older versions wrote it: no ID_TITULO_ORIGEM, the title's document
    // with its suffix; received or paid in full afterwards.
    bool restoAntigo;
    // Sale 50 cancelled after its title was received short.
    bool cancelada;
    // The July result once all is done, in reais.
    int resultado;
    // Purchase 60 never posted (imported and paid, or kept when its supplier cancelled it): what
    // was paid is counted by the title, on the purchase's entry.
    bool naoLancada = false;
};

void PrintTo(const CasoOrigem& c, std::ostream* os)
{
    *os << c.nome;
}

class FinancasConcordamOrigem : public FinancasConcordam, public ::testing::WithParamInterface<CasoOrigem>
{};

TEST_P(FinancasConcordamOrigem, WhatTheTitleLeftUnpaidIsADiscountOnlyWhereItsOriginCounts)
{
    const CasoOrigem& c = GetParam();
    const bool pagar = QString::fromLatin1(c.titulo) == u"compra";
    relogio.set(QDateTime(QDate(2025, 7, 1), QTime(9, 0)));
    ASSERT_GT(abrirTurno(QStringLiteral("500,00")), 0);
    const int codigo = pagar ? parcelaDaCompra() : instalmentoDaVenda();
    if (c.naoLancada)
        executar(QStringLiteral("UPDATE COMPRAS SET ATUALIZADO = 'NAO' WHERE CODIGO = 60"));
    relogio.set(QDateTime(QDate(2025, 7, 15), QTime(10, 0)));
    const Currency caixaAntes = dinheiroNoCaixa();
    const Baixa curta{.pago = QStringLiteral("60,00"), .data = QDate(2025, 7, 10), .calcular = true, .complementar = false};
    ASSERT_TRUE(pagar ? baixarPagar(codigo, curta) : baixarReceber(codigo, curta)) << ultimaMensagem().toStdString();
    Currency movido(60);

    if (c.restoAntigo) {
        if (pagar) {
            executar(QStringLiteral("INSERT INTO FIN_CTAPAGAR (CODIGO, EMPRESA, FORNECEDOR, DATA, VENCIMENTO, DOCUMENTO, VALOR,"
                                    " VALOR_SALDO, QUITADO, TIPO, IDCOMPRA, ORIGEM, COMPLEMENTAR) VALUES (81, 1, 5, '2025-07-01',"
                                    " '2025-08-10', 'NF-60-[P]', 40, 40, 'NAO', 'PAGAR', 60, 'COMPRA', 'SIM')"));
        } else {
            comVendaAberta(50, [&] {
                executar(QStringLiteral("INSERT INTO FIN_CTARECEBER (CODIGO, EMPRESA, CLIENTE, DATA, VENCIMENTO, DOCUMENTO,"
                                        " VALOR, VALOR_SALDO, QUITADO, ESPECIE, IDVENDA, PARCELA, COMPLEMENTAR) VALUES (71, 1, 9,"
                                        " '2025-07-01', '2025-08-10', '50-1-(P)', 40, 40, 'NAO', 'CREDITOLOJA', 50, 1, 'SIM')"));
            });
        }
        // Owed, not given: the sale or purchase counts whole (one never posted, what was paid).
        EXPECT_EQ(julho().linhas.value(9), pagar ? Currency(c.naoLancada ? -60 : -100) : Currency(100));
        const Baixa resto{.pago = {}, .data = QDate(2025, 7, 10), .calcular = true};
        ASSERT_TRUE(pagar ? baixarPagar(81, resto) : baixarReceber(71, resto)) << ultimaMensagem().toStdString();
        movido += Currency(40);
    }
    if (c.cancelada) {
        SituacaoDeTeste::Levar(dm.DBConexao, 50, SituacaoDeTeste::Linha(TSituacaoVenda::TSituacao::Cancelada));
        TCancelamentoFinanceiroVenda::Aplicar(50);
    }

    EXPECT_EQ(dinheiroNoCaixa() - caixaAntes, pagar ? Currency(0) - movido : movido);
    const Figuras f = julho();
    EXPECT_EQ(f.linhas.value(9), Currency(c.resultado));
    EXPECT_EQ(f.semLinha, Currency(0));
    for (auto l = f.linhas.cbegin(); l != f.linhas.cend(); ++l) {
        if (l.key() != 3 && l.key() != 5 && l.key() != 9) {
            EXPECT_EQ(f.somaDasContas.value(l.key()), l.value()) << "line " << l.key();
        }
    }
    EXPECT_EQ(f.lucroBruto, f.linhas.value(5));
}

INSTANTIATE_TEST_SUITE_P(
    Casos, FinancasConcordamOrigem,
    ::testing::Values(CasoOrigem{"VendaComRestoAntigo", "venda", true, false, 100},
                      CasoOrigem{"VendaCanceladaDepoisDeCurta", "venda", false, true, 0},
                      CasoOrigem{"CompraComRestoAntigo", "compra", true, false, -100},
                      CasoOrigem{"CompraNaoLancadaCurta", "compra", false, false, -60, true},
                      CasoOrigem{"CompraNaoLancadaComRestoAntigo", "compra", true, false, -100, true}),
    [](const ::testing::TestParamInfo<CasoOrigem>& i) { return std::string(i.param.nome); });

// ---------------------------------------------------------------------------------------------
// "Títulos sem Conta" lists exactly the titles whose money the statement puts on no line: a typed
// payable under a group entry given a "Grupo DRE" is on that line and off the list; under a group
// with no line it is listed and its money is the red amount; a freight outside its invoice's total
// with no entry of its own counts under its purchase's entry, a group, and is listed exactly when
// that group has no line.

struct CasoSemConta
{
    const char* nome;
    // "pagar" (a typed payable of 50,00 under entry 5, a group) or "frete" (a freight of 20,00
    // without an entry, of purchase 61 of 100,00 under entry 5).
    const char* titulo;
    // The D.R.E line group 5 is given ("Grupo DRE"); 0: none.
    int linhaDoGrupo;
    bool listado;
    const char* semLinha;
};

void PrintTo(const CasoSemConta& c, std::ostream* os)
{
    *os << c.nome;
}

class FinancasConcordamSemConta : public FinancasConcordam, public ::testing::WithParamInterface<CasoSemConta>
{};

TEST_P(FinancasConcordamSemConta, TheListHoldsWhatTheStatementPutsOnNoLine)
{
    const CasoSemConta& c = GetParam();
    relogio.set(QDateTime(QDate(2025, 7, 1), QTime(9, 0)));
    ASSERT_GT(abrirTurno(QStringLiteral("500,00")), 0);
    if (c.linhaDoGrupo > 0)
        executar(QStringLiteral("UPDATE PLANO_CONTAS_DETALHES SET ID_DRE = :L WHERE CODIGO = 5"), {{"L", c.linhaDoGrupo}});
    const bool frete = QString::fromLatin1(c.titulo) == u"frete";
    int codigo = 0;
    if (frete) {
        executar(QStringLiteral("INSERT INTO COMPRAS (CODIGO, EMPRESA, FORNECEDOR, DATA, TOTAL_NF, ID_PLANO_CONTAS,"
                                " ATUALIZADO, TOTAL_NF_NOTA) VALUES (61, 1, 5, '2025-07-01', 100, 5, 'SIM', 'NAO')"));
        executar(QStringLiteral("INSERT INTO FIN_CTAPAGAR (CODIGO, EMPRESA, FORNECEDOR, DATA, VENCIMENTO, DOCUMENTO, VALOR,"
                                " VALOR_SALDO, QUITADO, TIPO, IDCOMPRA, ORIGEM) VALUES (82, 1, 5, '2025-07-01',"
                                " '2025-07-31', 'FRETE-61', 20, 20, 'NAO', 'PAGAR', 61, 'FRETE')"));
        codigo = 82;
    } else {
        // As an older version saved it, under a group.
        executar(QStringLiteral("INSERT INTO FIN_CTAPAGAR (CODIGO, EMPRESA, FORNECEDOR, DATA, VENCIMENTO, DOCUMENTO, VALOR,"
                                " VALOR_SALDO, QUITADO, TIPO, ID_PLANO_CONTA) VALUES (83, 1, 5, '2025-07-01',"
                                " '2025-07-31', 'ANTIGO-83', 50, 50, 'NAO', 'PAGAR', 5)"));
        codigo = 83;
    }
    relogio.set(QDateTime(QDate(2025, 7, 15), QTime(10, 0)));
    ASSERT_TRUE(baixarPagar(codigo, {.pago = {}, .data = QDate(2025, 7, 10), .calcular = true}))
        << ultimaMensagem().toStdString();

    TTitulosSemConta lista(dm.DBConexao, 1);
    lista.Abrir();
    QList<int> listados;
    for (int i = 0; i < lista.Titulos().rowCount(); ++i)
        listados << lista.Titulos().field(i, QStringLiteral("CODIGO")).asInteger();
    EXPECT_EQ(listados.contains(codigo), c.listado);
    const Figuras f = julho();
    EXPECT_EQ(f.semLinha, ValorDigitado::Valor(QString::fromLatin1(c.semLinha)));
    EXPECT_EQ(f.semConta, static_cast<int>(listados.size()));
    // What is on no line is what the result lacks: the payment and the purchase, counted or named.
    const Currency pago = frete ? Currency(20) : Currency(50);
    const Currency compra = frete ? Currency(100) : Currency(0);
    EXPECT_EQ(f.linhas.value(9) - f.semLinha, Currency(0) - pago - compra);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, FinancasConcordamSemConta,
    ::testing::Values(CasoSemConta{"GrupoComLinha", "pagar", 6, false, "0,00"},
                      CasoSemConta{"GrupoSemLinha", "pagar", 0, true, "50,00"},
                      CasoSemConta{"FreteDeGrupoComLinha", "frete", 4, false, "0,00"},
                      CasoSemConta{"FreteDeGrupoSemLinha", "frete", 0, true, "120,00"}),
    [](const ::testing::TestParamInfo<CasoSemConta>& i) { return std::string(i.param.nome); });

// ---------------------------------------------------------------------------------------------
// The per-entry list shows the entries of the lines the statement counts: an entry given a line
// that is inactive or a total is on no line, in the red amount, and listed under none; the
// entries shown add up to every line.

struct CasoLinhaDaConta
{
    const char* nome;
    // Makes entry 283 (the typed payable's) point at a line the statement does not count.
    const char* sql;
};

void PrintTo(const CasoLinhaDaConta& c, std::ostream* os)
{
    *os << c.nome;
}

class FinancasConcordamLinhaDaConta : public FinancasConcordam, public ::testing::WithParamInterface<CasoLinhaDaConta>
{};

TEST_P(FinancasConcordamLinhaDaConta, AnEntryOfALineNotCountedIsListedUnderNone)
{
    relogio.set(QDateTime(QDate(2025, 7, 1), QTime(9, 0)));
    ASSERT_GT(abrirTurno(QStringLiteral("500,00")), 0);
    const int receber = lancarReceber(QStringLiteral("RC-1"), QStringLiteral("100,00"), 205);
    const int pagar = lancarPagar(QStringLiteral("CM-1"), QStringLiteral("50,00"), 283);
    relogio.set(QDateTime(QDate(2025, 7, 15), QTime(10, 0)));
    ASSERT_TRUE(baixarReceber(receber, {.pago = {}, .data = QDate(2025, 7, 10), .calcular = true}))
        << ultimaMensagem().toStdString();
    ASSERT_TRUE(baixarPagar(pagar, {.pago = {}, .data = QDate(2025, 7, 10), .calcular = true}))
        << ultimaMensagem().toStdString();
    executar(QString::fromLatin1(GetParam().sql));

    const Figuras f = julho();
    EXPECT_FALSE(f.contas.contains(QStringLiteral("COMISSÕES SOBRE VENDAS"))) << f.contas.join(u',').toStdString();
    EXPECT_TRUE(f.contas.contains(QStringLiteral("VENDAS DE MERCADORIAS"))) << f.contas.join(u',').toStdString();
    EXPECT_EQ(f.semLinha, Currency(50));
    // What is on no line is what the result lacks.
    EXPECT_EQ(f.linhas.value(9) - f.semLinha, Currency(50));
    for (auto c = f.somaDasContas.cbegin(); c != f.somaDasContas.cend(); ++c)
        EXPECT_TRUE(f.linhas.contains(c.key())) << "entries listed under line " << c.key() << ", not shown";
    for (auto l = f.linhas.cbegin(); l != f.linhas.cend(); ++l) {
        if (l.key() != 3 && l.key() != 5 && l.key() != 9) {
            EXPECT_EQ(f.somaDasContas.value(l.key()), l.value()) << "line " << l.key();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Casos, FinancasConcordamLinhaDaConta,
    ::testing::Values(CasoLinhaDaConta{"LinhaInativa", "UPDATE ESTRUTURA_DRE SET ATIVO = 'NAO' WHERE CODIGO = 6"},
                      CasoLinhaDaConta{"LinhaDeTotal", "UPDATE PLANO_CONTAS_DETALHES SET ID_DRE = 5 WHERE CODIGO = 283"}),
    [](const ::testing::TestParamInfo<CasoLinhaDaConta>& i) { return std::string(i.param.nome); });

// ---------------------------------------------------------------------------------------------
// Two terminals settle two titles of one older purchase (or sale) whose three titles hold
// 33,3333 each: both rewrite the three titles' cents, so both take the purchase (the sale) first.
// The first terminal, held before its commit, holds it; the second is seen waiting on that row,
// not crosswise on a title; once the first commits, the second settles at the figure its window
// showed, and the three titles keep the origin's 100,00.

struct CasoDoisTerminais
{
    const char* nome;
    bool pagar;
};

void PrintTo(const CasoDoisTerminais& c, std::ostream* os)
{
    *os << c.nome;
}

class FinancasConcordamServidorDoisTerminais : public FinancasConcordam,
                                       public ::testing::WithParamInterface<CasoDoisTerminais>
{
protected:
    void TearDown() override
    {
        voltarDoServidor(FOutro);
        FinancasConcordam::TearDown();
    }
    TdmConexao FOutro;
};

TEST_P(FinancasConcordamServidorDoisTerminais, TwoSettlementsOfOneOlderOriginWaitOnTheOriginAndKeepItsTotal)
{
    const bool pagar = GetParam().pagar;
    const QString tabela = pagar ? QStringLiteral("FIN_CTAPAGAR") : QStringLiteral("FIN_CTARECEBER");
    relogio.set(QDateTime(QDate(2025, 7, 1), QTime(9, 0)));
    ASSERT_GT(abrirTurno(QStringLiteral("500,00")), 0);
    if (pagar) {
        executar(QStringLiteral("INSERT INTO COMPRAS (CODIGO, EMPRESA, FORNECEDOR, DATA, TOTAL_NF, ID_PLANO_CONTAS,"
                                " ATUALIZADO) VALUES (62, 1, 5, '2025-07-01', 100, 229, 'SIM')"));
        for (int parcela = 1; parcela <= 3; ++parcela)
            executar(QStringLiteral("INSERT INTO FIN_CTAPAGAR (CODIGO, EMPRESA, FORNECEDOR, DATA, VENCIMENTO, DOCUMENTO, VALOR,"
                                    " VALOR_SALDO, QUITADO, TIPO, IDCOMPRA, ORIGEM) VALUES (:C, 1, 5, '2025-07-01',"
                                    " '2025-07-31', :D, 33.3333, 33.3333, 'NAO', 'PAGAR', 62, 'COMPRA')"),
                     {{"C", 100 + parcela}, {"D", QStringLiteral("NF-62-%1").arg(parcela)}});
    } else {
        executar(QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, STATUS, OPERACAO, NFE_TRANSMITIDO, TIPO_NF, EMISSAO,"
                                " TOTAL_NF, ID_PLANO_CONTAS, NOME_TERMINAL) VALUES (53, 1, 'FATURADO', 'SAIDA', 'NAO',"
                                " 'NFCE', '2025-07-01', 100, 205, 'CAIXA-01')"));
        comVendaAberta(53, [&] {
            for (int parcela = 1; parcela <= 3; ++parcela)
                executar(QStringLiteral("INSERT INTO FIN_CTARECEBER (CODIGO, EMPRESA, CLIENTE, DATA, VENCIMENTO, DOCUMENTO,"
                                        " VALOR, VALOR_SALDO, QUITADO, ESPECIE, IDVENDA, PARCELA) VALUES (:C, 1, 9,"
                                        " '2025-07-01', '2025-07-31', :D, 33.3333, 33.3333, 'NAO', 'CREDITOLOJA', 53, :P)"),
                         {{"C", 100 + parcela}, {"D", QStringLiteral("53-%1").arg(parcela)}, {"P", parcela}});
        });
    }
    relogio.set(QDateTime(QDate(2025, 7, 15), QTime(10, 0)));
    // A: this terminal's window, waiting as long as a holder's commit may take; B: the other
    // terminal's settlement.
    if (!paraOServidor(QStringLiteral("concordam"), FOutro, EsperaNaTrava::Longa))
        GTEST_SKIP() << TestServer::motivo().toStdString();
    const Currency caixaAntes = dinheiroNoCaixa();

    // B settles title 101 (33,33) in cash and is held before its commit.
    std::unique_ptr<TBaixaTitulo> baixaB;
    if (pagar)
        baixaB = std::make_unique<TBaixaContaPagar>(FOutro.DBConexao);
    else
        baixaB = std::make_unique<TBaixaContaReceber>(FOutro.DBConexao);
    std::promise<void> chegou;
    std::promise<void> soltar;
    std::shared_future<void> solta = soltar.get_future().share();
    baixaB->DefinirAntesDeConfirmar([&chegou, solta] {
        chegou.set_value();
        solta.wait();
    });
    TOperacaoBaixa op;
    op.CODIGO = 101;
    op.EMPRESA = 1;
    op.ID_USUARIO = 7;
    op.PAR_CAIXAID = FCaixa;
    op.CAIXA_BANCO = 0;
    op.TERMINAL = QStringLiteral("CAIXA-02");
    op.NomeCliente = QStringLiteral("MARIA");
    TEdicaoBaixa e;
    e.VALOR_PAGO = ValorDigitado::Valor(QStringLiteral("33,33"));
    e.DATA_PAGTO = QDate(2025, 7, 10);
    e.BANCO_CAIXA = QStringLiteral("CAIXA");
    std::future<QString> b = std::async(std::launch::async, [&]() -> QString {
        try {
            baixaB->Baixar(op, e, false);
            return QStringLiteral("OK");
        } catch (const std::exception& erro) {
            return QString::fromUtf8(erro.what());
        }
    });
    chegou.get_future().wait();

    // A opens title 102 and settles it as the window computes it.
    const EsperaNaTrava::TLado ladoA = EsperaNaTrava::DoAnexo(dm.DBConexao);
    std::unique_ptr<TFrmBaixaTituloLogica> janela;
    if (pagar) {
        janela = std::make_unique<TFrmCtaPagarBaixasLogica>(dm.DBConexao, 1, 7, FCaixa, kTerminal);
    } else {
        auto receber = std::make_unique<TFrmCtaReceberBaixasLogica>(dm.DBConexao, 1, 7, FCaixa, kTerminal);
        receber->NomeCliente = QStringLiteral("MARIA");
        janela = std::move(receber);
    }
    ASSERT_TRUE(janela->Abrir(102));
    EXPECT_EQ(janela->VALOR, QStringLiteral("33,34"));
    janela->IniciarBaixa();
    janela->DATA_PAGTO = QDate(2025, 7, 10);
    janela->CalcularValoresBaixa();
    EXPECT_EQ(janela->VALOR_PAGO, QStringLiteral("33,34"));
    if (pagar)
        tela.answer(true); // "Deseja baixar esta parcela?"
    std::future<bool> a = std::async(std::launch::async, [&] {
        TCampoBaixa foco = TCampoBaixa::Nenhum;
        return janela->Baixar(foco);
    });
    Connection monitor;
    monitor.open(*FServidor);
    // The origin's row, held by B: A meets it before any title.
    EXPECT_TRUE(EsperaNaTrava::EsperarNaLinha(monitor, ladoA, pagar ? QStringLiteral("COMPRAS") : QStringLiteral("VENDAS")))
        << "A was never seen waiting on the origin B holds";
    soltar.set_value();
    EXPECT_EQ(b.get(), QStringLiteral("OK"));
    EXPECT_TRUE(a.get()) << ultimaMensagem().toStdString();
    monitor.close();

    EXPECT_EQ(linhas(QStringLiteral("SELECT CODIGO, VALOR, COALESCE(VALOR_PAGO, 0), TRIM(QUITADO) FROM %1"
                                    " WHERE CODIGO BETWEEN 101 AND 103 ORDER BY CODIGO")
                         .arg(tabela)),
              (QStringList{QStringLiteral("101|33,33|33,33|SIM"), QStringLiteral("102|33,34|33,34|SIM"),
                           QStringLiteral("103|33,33|0|NAO")}));
    const Currency movido = ValorDigitado::Valor(QStringLiteral("66,67"));
    EXPECT_EQ(dinheiroNoCaixa() - caixaAntes, pagar ? Currency(0) - movido : movido);
    EXPECT_EQ(livroCaixa(), dinheiroNoCaixa());
}

INSTANTIATE_TEST_SUITE_P(Origens, FinancasConcordamServidorDoisTerminais,
                         ::testing::Values(CasoDoisTerminais{"Compra", true}, CasoDoisTerminais{"Venda", false}),
                         [](const ::testing::TestParamInfo<CasoDoisTerminais>& i) { return std::string(i.param.nome); });

// ---------------------------------------------------------------------------------------------
// A settlement or a reversal through bank account 3 while another terminal holds that account's
// row: the window's message names the account, and nothing is written (the title as it was, the
// balance and the movements untouched).

struct CasoContaPresa
{
    const char* nome;
    bool pagar;
    // The title settled first (without the hold), then reversed while the account is held.
    bool estorno;
};

void PrintTo(const CasoContaPresa& c, std::ostream* os)
{
    *os << c.nome;
}

class FinancasConcordamServidorContaPresa : public FinancasConcordam,
                                            public ::testing::WithParamInterface<CasoContaPresa>
{
protected:
    void TearDown() override
    {
        voltarDoServidor(FOutroTerminal);
        FinancasConcordam::TearDown();
    }
    TdmConexao FOutroTerminal;
};

TEST_P(FinancasConcordamServidorContaPresa, TheHeldAccountIsToldByNameAndNothingIsWritten)
{
    const CasoContaPresa& c = GetParam();
    relogio.set(QDateTime(QDate(2025, 7, 1), QTime(9, 0)));
    ASSERT_GT(abrirTurno(QStringLiteral("500,00")), 0);
    const int codigo = c.pagar ? lancarPagar(QStringLiteral("CM-1"), QStringLiteral("100,00"), 283)
                               : lancarReceber(QStringLiteral("RC-1"), QStringLiteral("100,00"), 205);
    ASSERT_GT(codigo, 0);
    relogio.set(QDateTime(QDate(2025, 7, 15), QTime(10, 0)));
    const Baixa noBanco{.pago = {}, .data = QDate(2025, 7, 10), .contaBanco = QStringLiteral("3"), .calcular = true};
    if (c.estorno) {
        ASSERT_TRUE(c.pagar ? baixarPagar(codigo, noBanco) : baixarReceber(codigo, noBanco)) << ultimaMensagem().toStdString();
    }
    // This terminal gives up on a held row after a second.
    ASSERT_TRUE(paraOServidor(QStringLiteral("contapresa"), FOutroTerminal, EsperaNaTrava::Curta));
    const QString tabela = c.pagar ? QStringLiteral("FIN_CTAPAGAR") : QStringLiteral("FIN_CTARECEBER");
    const QString situacao = QStringLiteral("SELECT TRIM(T.QUITADO) || '|' || CAST(C.SALDO AS INTEGER) || '|' ||"
                                          " (SELECT COUNT(*) FROM CONTA_CORRENTE_MOVIMENTO M WHERE M.CTA_CORRENTE = 3)"
                                          " FROM %1 T, CONTA_CORRENTE C WHERE T.CODIGO = :T AND C.CODIGO = 3")
                               .arg(tabela);
    const QString antes = valor(situacao, {{"T", codigo}});

    Transaction outra(FOutroTerminal.DBConexao);
    outra.start();
    {
        Query trava(FOutroTerminal.DBConexao, QStringLiteral("UPDATE CONTA_CORRENTE SET SALDO = SALDO WHERE CODIGO = 3"));
        trava.setTransaction(&outra);
        trava.execute();
    }
    tela.clear();
    bool gravou = false;
    if (c.estorno && c.pagar) {
        TFrmCtaPagarBaixasLogica l(dm.DBConexao, 1, 7, FCaixa, kTerminal);
        ASSERT_TRUE(l.Abrir(codigo));
        tela.answer(true);
        gravou = l.Estornar();
    } else if (c.estorno) {
        gravou = estornarReceber(codigo);
    } else {
        gravou = c.pagar ? baixarPagar(codigo, noBanco) : baixarReceber(codigo, noBanco);
    }
    EXPECT_FALSE(gravou);
    EXPECT_TRUE(ultimaMensagem().contains(QStringLiteral("Outro terminal está gravando a conta corrente 3; tente de novo.")))
        << ultimaMensagem().toStdString();
    outra.rollback();
    EXPECT_EQ(valor(situacao, {{"T", codigo}}), antes);
}

INSTANTIATE_TEST_SUITE_P(Casos, FinancasConcordamServidorContaPresa,
                         ::testing::Values(CasoContaPresa{"BaixaReceber", false, false},
                                           CasoContaPresa{"BaixaPagar", true, false},
                                           CasoContaPresa{"EstornoReceber", false, true},
                                           CasoContaPresa{"EstornoPagar", true, true}),
                         [](const ::testing::TestParamInfo<CasoContaPresa>& i) { return std::string(i.param.nome); });

// ---------------------------------------------------------------------------------------------
// The register's summary puts the payables paid in cash out of the drawer, and their reversals,
// on lines of their own: its non-fiscal TOTAL is what the drawer holds.

TEST_F(FinancasConcordam, TheRegisterSummaryCountsPayablesPaidInCashAndTheirReversals)
{
    relogio.set(QDateTime(QDate(2025, 7, 1), QTime(9, 0)));
    ASSERT_GT(abrirTurno(QStringLiteral("500,00")), 0);
    const int aluguel = lancarPagar(QStringLiteral("CM-1"), QStringLiteral("100,00"), 283);
    const int frete = lancarPagar(QStringLiteral("CM-2"), QStringLiteral("30,00"), 283);
    relogio.set(QDateTime(QDate(2025, 7, 15), QTime(10, 0)));
    for (const int codigo : {aluguel, frete})
        ASSERT_TRUE(baixarPagar(codigo, {.pago = {}, .data = QDate(2025, 7, 15), .calcular = true}))
            << ultimaMensagem().toStdString();
    {
        // "Estornar" of the second, answered Yes: its 30,00 back into the drawer.
        TFrmCtaPagarBaixasLogica l(dm.DBConexao, 1, 7, FCaixa, kTerminal);
        ASSERT_TRUE(l.Abrir(frete));
        tela.answer(true);
        ASSERT_TRUE(l.Estornar()) << ultimaMensagem().toStdString();
    }

    TFrmCaixaLogica livro(dm.DBConexao);
    livro.FormCreate();
    livro.FormShow();
    livro.Caixa = FCaixa;
    livro.AtualizarValoresCaixa();
    QStringList resumo;
    for (const QString& l : livro.GerarResumoFinanceiro(relogio.now()))
        if (l.startsWith(u"Reforço") || l.startsWith(u"Sangria") || l.startsWith(u"Recebimento") ||
            l.startsWith(u"Estorno") || l.startsWith(u"Pagamento") || l.startsWith(u"TOTAL") || l.startsWith(u"Dinheiro"))
            resumo << l.simplified();
    // By hand: the float 500,00, the two payments 130,00 out and the reversal 30,00 back.
    EXPECT_EQ(resumo, (QStringList{QStringLiteral("Reforço 0001 500,00"), QStringLiteral("Sangria 0000 0,00"),
                                   QStringLiteral("Recebimento 0000 0,00"), QStringLiteral("Estorno de Recebimento 0000 0,00"),
                                   QStringLiteral("Pagamento 0002 -130,00"), QStringLiteral("Estorno de Pagamento 0001 30,00"),
                                   QStringLiteral("TOTAL 400,00"), QStringLiteral("Dinheiro 400,00"),
                                   QStringLiteral("TOTAL DA GAVETA 400,00")}));
    EXPECT_EQ(dinheiroNoCaixa(), Currency(400));
}

// ---------------------------------------------------------------------------------------------
// A bank movement is reversed by its mark. Rows an older version wrote, whose notes said
// "ESTORNADO", are read once by the upgrade; afterwards the word typed in the notes is a note.

TEST_F(FinancasConcordam, TheBankWindowReadsReversalsByTheirMarkAndOlderNotesOnce)
{
    // As an older version wrote them, in a table that has no mark yet (the column comes with the
    // upgrade, to rows already there).
    executar(QStringLiteral("ALTER TABLE CONTA_CORRENTE_MOVIMENTO DROP ESTORNADO"));
    const char* const antigos[] = {"1, 'CREDITO', 100, 0, 'pago no caixa'",
                                   "2, 'DEBITO', 0, 30, 'lançamento ESTORNADO em 30/07'", "3, 'CREDITO', 12, 0, NULL"};
    for (const char* m : antigos)
        executar(QStringLiteral("INSERT INTO CONTA_CORRENTE_MOVIMENTO (CODIGO, DC, VLR_CREDITO, VLR_DEBITO, OBSERVACOES,"
                                " EMPRESA, CTA_CORRENTE, DATA, EFETIVADO) VALUES (%1, 1, 3, '2025-07-10', 'SIM')")
                     .arg(QString::fromUtf8(m)));
    const QString marcas = QStringLiteral("SELECT CODIGO, COALESCE(ESTORNADO, '-') FROM CONTA_CORRENTE_MOVIMENTO ORDER BY CODIGO");
    TFrmAtualizaBanco runner(dm.DBConexao);
    runner.RegistrarAtualizacoes();
    const auto atualizar = [&] {
        for (const QStringList& etapa : TFrmAtualizaBanco::DividirEtapas(runner.Atualizacoes()[103 - 2].Memo))
            runner.ExecutarProcedures(etapa);
    };
    atualizar();
    EXPECT_EQ(linhas(marcas), (QStringList{QStringLiteral("1|NAO"), QStringLiteral("2|SIM"), QStringLiteral("3|NAO")}));
    // Typed after the upgrade: a note, and a second run reads no notes again.
    executar(QStringLiteral("INSERT INTO CONTA_CORRENTE_MOVIMENTO (CODIGO, EMPRESA, CTA_CORRENTE, DATA, DC, VLR_CREDITO,"
                            " VLR_DEBITO, OBSERVACOES, EFETIVADO) VALUES (4, 1, 3, '2025-07-11', 'CREDITO', 5, 0,"
                            " 'ESTORNADO', 'SIM')"));
    atualizar();
    EXPECT_EQ(linhas(marcas),
              (QStringList{QStringLiteral("1|NAO"), QStringLiteral("2|SIM"), QStringLiteral("3|NAO"), QStringLiteral("4|NAO")}));

    relogio.set(QDateTime(QDate(2025, 7, 15), QTime(10, 0)));
    TFrmMovimentacoesBancariasLogica janela(dm.DBConexao, 1, 7);
    janela.CarregarContas();
    ASSERT_EQ(janela.Atualizar(), TFrmMovimentacoesBancariasLogica::TResultado::Atualizado);
    EXPECT_EQ(janela.TotalEntradas(), Currency(117));
    EXPECT_EQ(janela.TotalSaidas(), Currency(0));
    janela.Filtros.ApenasEstornados = true;
    ASSERT_EQ(janela.Atualizar(), TFrmMovimentacoesBancariasLogica::TResultado::Atualizado);
    ASSERT_EQ(janela.Modelo().rowCount(), 1);
    EXPECT_EQ(janela.Modelo().field(0, QStringLiteral("ID_MOVIMENTACAO")).asInteger(), 2);
}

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
// The card company's fee on a line: a card sale of 100,00 settled in "Baixa de Parcela Cartão" with
// a fee of 3,00, the bank getting 97,00. With the company's fee entry set (the entry the upgrade
// adds, the default of every company) the statement shows the fee on that entry's line and its
// result is what the bank got; with the setting empty the fee is the statement's money on no line.

class FinancasConcordamTarifa : public FinancasConcordam, public ::testing::WithParamInterface<bool>
{};

TEST_P(FinancasConcordamTarifa, TheFeeTheCardCompanyKeptIsOnTheStatementAndTheRestIsInTheBank)
{
    const bool comConta = GetParam();
    EXPECT_EQ(valor(QStringLiteral("SELECT P.NOME || '|' || TRIM(P.TIPO) || '|' || P.ID_DRE FROM PLANO_CONTAS_DETALHES P"
                                   " WHERE P.CODIGO = 336")),
              QStringLiteral("TARIFAS DE CARTÃO|ANALITICA|8"));
    // The company's fee entry as every new or copied company gets it by default, or cleared.
    const QVariant padrao = TCadEmpresaNova::ContaTarifaCartao(dm.DBConexao);
    ASSERT_EQ(padrao, QVariant(336));
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET PLA_CONTAS_TARIFA_CARTAO = :C WHERE EMPRESA = 1"),
             {{"C", comConta ? padrao : QVariant()}});
    relogio.set(QDateTime(QDate(2025, 7, 1), QTime(9, 0)));
    executar(QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, STATUS, OPERACAO, NFE_TRANSMITIDO, TIPO_NF, EMISSAO,"
                            " TOTAL_NF, ID_PLANO_CONTAS, NOME_TERMINAL) VALUES (52, 1, 'FATURADO', 'SAIDA', 'NAO',"
                            " 'NFCE', '2025-07-01', 100, 205, 'CAIXA-01')"));
    comVendaAberta(52, [&] {
        executar(QStringLiteral("INSERT INTO FIN_CARTAO (EMPRESA, IDVENDA, IDOPERADOR, VALOR, FORMA_PAGTO, PARCELA,"
                                " VENCIMENTO, TIPO, TIPO_CARTAO, ESPECIE, QUITADO, CARTAO_NSU, DOCUMENTO, DATA, HISTORICO)"
                                " VALUES (1, 52, 7, 100, 1, 1, '2025-07-30', 'RECEBER', 'CREDITO', 'CARTAO CREDITO',"
                                " 'NAO', '000123', 'DOC-52', '2025-07-01', 'VENDA 52')"));
    });
    const int codigo = valorInteiro(QStringLiteral("SELECT MAX(CODIGO) FROM FIN_CARTAO"));
    const QString saldo = QStringLiteral("SELECT SALDO FROM CONTA_CORRENTE WHERE CODIGO = 3");
    const Currency bancoAntes = valorDinheiro(saldo);

    relogio.set(QDateTime(QDate(2025, 7, 30), QTime(9, 0)));
    TFrmBaixarCartaoLogica l(dm.DBConexao, {1, 7, kTerminal});
    ASSERT_TRUE(l.Abrir(codigo));
    l.PrepararBaixa();
    l.CONTACAIXA = 3;
    l.DESPESAS_CARTAO_VALOR = Currency(3);
    l.CalcularLiquido();
    TCampoBaixaCartao foco = TCampoBaixaCartao::Nenhum;
    ASSERT_TRUE(l.Baixar(QStringLiteral("3,00"), QStringLiteral("97,00"), foco)) << ultimaMensagem().toStdString();

    EXPECT_EQ(valorDinheiro(saldo) - bancoAntes, Currency(97));
    const Figuras f = julho();
    EXPECT_EQ(f.linhas.value(1), Currency(100));
    EXPECT_EQ(f.lucroBruto, Currency(100));
    EXPECT_EQ(f.linhas.value(5), f.lucroBruto);
    if (comConta) {
        // An expense line, shown below zero as the statement shows its expenses.
        EXPECT_EQ(f.linhas.value(8), Currency(-3));
        EXPECT_TRUE(f.contas.contains(QStringLiteral("TARIFAS DE CARTÃO"))) << f.contas.join(u',').toStdString();
        EXPECT_EQ(f.somaDasContas.value(8), Currency(-3));
        EXPECT_EQ(f.linhas.value(9), Currency(97)) << "the statement's result is what the bank got";
        EXPECT_EQ(f.semLinha, Currency(0));
    } else {
        EXPECT_EQ(f.linhas.value(8), Currency(0));
        EXPECT_EQ(f.linhas.value(9), Currency(100));
        EXPECT_EQ(f.semLinha, Currency(3));
        TFrmDemonstrativosLogica dre(dm.DBConexao);
        dre.DataInicio = QDate(2025, 7, 1);
        dre.DataFim = QDate(2025, 7, 31);
        dre.Empresa = 1;
        ASSERT_TRUE(dre.AtualizarDemonstrativo(TTipoDemonstrativo::tdDRE));
        EXPECT_TRUE(dre.TextoSemLinha().contains(QStringLiteral("tarifa de cartão não informadas (Configurações da empresa")))
            << dre.TextoSemLinha().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Contas, FinancasConcordamTarifa, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& i) {
                             return std::string(i.param ? "ComContaDaTarifa" : "SemContaDaTarifa");
                         });

// Card rows an older version settled: one alone in its bank movement (it stored the 100,00 typed as
// paid but credited the bank 97,00), and a batch of two sharing one deposit (shares 95,00 and 0).
// The fee is what the bank did not get: 3,00, 5,00 and the whole 60,00 of the row whose share is 0.
TEST_F(FinancasConcordam, OlderCardRowsCountTheFeeTheBankDidNotGet)
{
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET PLA_CONTAS_TARIFA_CARTAO = :C WHERE EMPRESA = 1"),
             {{"C", TCadEmpresaNova::ContaTarifaCartao(dm.DBConexao)}});
    executar(QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, STATUS, OPERACAO, NFE_TRANSMITIDO, TIPO_NF, EMISSAO,"
                            " TOTAL_NF, ID_PLANO_CONTAS, NOME_TERMINAL) VALUES (53, 1, 'FATURADO', 'SAIDA', 'NAO',"
                            " 'NFCE', '2025-07-01', 260, 205, 'CAIXA-01')"));
    for (const char* m : {"901, 97", "902, 95"})
        executar(QStringLiteral("INSERT INTO CONTA_CORRENTE_MOVIMENTO (CODIGO, VLR_CREDITO, DC, VLR_DEBITO, EMPRESA,"
                                " CTA_CORRENTE, DATA, EFETIVADO) VALUES (%1, 'CREDITO', 0, 1, 3, '2025-07-30', 'SIM')")
                     .arg(QString::fromLatin1(m)));
    comVendaAberta(53, [&] {
        for (const char* r : {"100, 100, 901, NULL", "100, 95, 902, 'LOTE-1'", "60, 0, 902, 'LOTE-1'"})
            executar(QStringLiteral("INSERT INTO FIN_CARTAO (VALOR, VALOR_PAGO, ID_MOVIMENTO_BANCO, LOTE_DOCUMENTO, EMPRESA,"
                                    " IDVENDA, IDOPERADOR, FORMA_PAGTO, PARCELA, VENCIMENTO, TIPO, TIPO_CARTAO, ESPECIE,"
                                    " QUITADO, DATA_PAGTO, CARTAO_NSU, DOCUMENTO, DATA, HISTORICO) VALUES (%1, 1, 53, 7, 1,"
                                    " 1, '2025-07-30', 'RECEBER', 'CREDITO', 'CARTAO CREDITO', 'SIM', '2025-07-30',"
                                    " '000123', 'DOC-53', '2025-07-01', 'VENDA 53')")
                         .arg(QString::fromLatin1(r)));
    });
    const Figuras f = julho();
    EXPECT_EQ(f.linhas.value(1), Currency(260));
    EXPECT_EQ(f.porConta.value(QStringLiteral("TARIFAS DE CARTÃO")), Currency(-68));
    EXPECT_EQ(f.linhas.value(8), Currency(-68));
    EXPECT_EQ(f.linhas.value(9), Currency(192)) << "the statement's result is what the bank got";
    EXPECT_EQ(f.semLinha, Currency(0));
}

// A remainder an older version wrote without its title's link (found by its "-(P)" document),
// carrying 21,00 of the title's charges (interest 2,00 and a fine of 20,00, of which the title's
// 1,00 paid 1,00 of the interest): the upgrade stores them on it, and the statement counts interest
// 2,00 and fine 20,00, the title's value 100,00 once.
TEST_F(FinancasConcordam, AnOlderRemainderFoundByItsDocumentCarriesTheChargesAfterTheUpgrade)
{
    executar(QStringLiteral("INSERT INTO FIN_CTARECEBER (CODIGO, EMPRESA, CLIENTE, DATA, VENCIMENTO, DOCUMENTO, VALOR,"
                            " VALOR_PAGO, DESPESAS_JUROSVALOR, DESPESAS_MULTA, DESPESAS_TOTAL, QUITADO, DATA_PAGTO,"
                            " ID_PLANO_CONTA) VALUES (91, 1, 9, '2025-07-01', '2025-07-05', 'RC-9', 100, 1, 2, 20, 22,"
                            " 'SIM', '2025-07-10', 205)"));
    executar(QStringLiteral("INSERT INTO FIN_CTARECEBER (CODIGO, EMPRESA, CLIENTE, DATA, VENCIMENTO, DOCUMENTO, VALOR,"
                            " VALOR_PAGO, QUITADO, DATA_PAGTO, ID_PLANO_CONTA, COMPLEMENTAR) VALUES (92, 1, 9,"
                            " '2025-07-01', '2025-07-20', 'RC-9-(P)', 121, 121, 'SIM', '2025-07-20', 205, 'SIM')"));
    TFrmAtualizaBanco runner(dm.DBConexao);
    runner.RegistrarAtualizacoes();
    const auto atualizar = [&] {
        for (const QStringList& etapa : TFrmAtualizaBanco::DividirEtapas(runner.Atualizacoes()[107 - 2].Memo))
            runner.ExecutarProcedures(etapa);
    };
    const QString levados = QStringLiteral("SELECT CAST(ENCARGOS_LEVADOS AS NUMERIC(18,2)) || '|' ||"
                                           " CAST(JUROS_LEVADOS AS NUMERIC(18,2)) FROM FIN_CTARECEBER WHERE CODIGO = 92");
    atualizar();
    EXPECT_EQ(valor(levados), QStringLiteral("21.00|1.00"));
    atualizar();
    EXPECT_EQ(valor(levados), QStringLiteral("21.00|1.00")) << "a second run changes nothing";
    const Figuras f = julho();
    EXPECT_EQ(f.porConta.value(nomeDaContaDaEmpresa("PLA_CONTAS_RECEBJUROS")), Currency(2));
    EXPECT_EQ(f.porConta.value(nomeDaContaDaEmpresa("PLA_CONTAS_RECEBEMULTA")), Currency(20));
    EXPECT_EQ(f.linhas.value(9), Currency(122));
    EXPECT_EQ(f.semLinha, Currency(0));
}

// ---------------------------------------------------------------------------------------------
// A card settlement reversed leaves nothing of it behind: a row settled alone with a fee of 3,00
// and reversed with "Estornar (F6)", and a batch an older version settled with each row's fee and
// net value stored, reversed with the list's batch reversal. The rows are offered again with no
// fee (the open list's fees and the settlement window start from nothing) and the statement no
// longer counts a fee.

class FinancasConcordamEstornoCartao : public FinancasConcordam, public ::testing::WithParamInterface<bool>
{};

TEST_P(FinancasConcordamEstornoCartao, TheReversedRowKeepsNoFeeAndTheStatementCountsNone)
{
    const bool emLote = GetParam();
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET PLA_CONTAS_TARIFA_CARTAO = :C WHERE EMPRESA = 1"),
             {{"C", TCadEmpresaNova::ContaTarifaCartao(dm.DBConexao)}});
    relogio.set(QDateTime(QDate(2025, 7, 1), QTime(9, 0)));
    executar(QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, STATUS, OPERACAO, NFE_TRANSMITIDO, TIPO_NF, EMISSAO,"
                            " TOTAL_NF, ID_PLANO_CONTAS, NOME_TERMINAL) VALUES (54, 1, 'FATURADO', 'SAIDA', 'NAO',"
                            " 'NFCE', '2025-07-01', 100, 205, 'CAIXA-01')"));
    if (emLote) {
        // As an older version left a batch: one deposit of 97,00 for the two rows, each row with
        // its fee and net value.
        executar(QStringLiteral("INSERT INTO CONTA_CORRENTE_MOVIMENTO (CODIGO, VLR_CREDITO, VALOR_MOVIMENTO, DOCUMENTO, DC,"
                                " VLR_DEBITO, EMPRESA, CTA_CORRENTE, DATA, EFETIVADO) VALUES (903, 97, 97, 'LOTE-ANTIGO',"
                                " 'CREDITO', 0, 1, 3, '2025-07-30', 'SIM')"));
        executar(QStringLiteral("UPDATE CONTA_CORRENTE SET SALDO = SALDO + 97 WHERE CODIGO = 3"));
    }
    comVendaAberta(54, [&] {
        const QStringList linhasDaVenda =
            emLote ? QStringList{QStringLiteral("60, 'SIM', 58, 2, 58, 903, 'LOTE-ANTIGO', '2025-07-30'"),
                                 QStringLiteral("40, 'SIM', 39, 1, 39, 903, 'LOTE-ANTIGO', '2025-07-30'")}
                   : QStringList{QStringLiteral("100, 'NAO', 0, NULL, NULL, NULL, NULL, NULL")};
        for (const QString& r : linhasDaVenda)
            executar(QStringLiteral("INSERT INTO FIN_CARTAO (VALOR, QUITADO, VALOR_PAGO, DESPESAS_CARTAO_VALOR, VALOR_LIQUIDO,"
                                    " ID_MOVIMENTO_BANCO, LOTE_DOCUMENTO, DATA_PAGTO, EMPRESA, IDVENDA, IDOPERADOR,"
                                    " FORMA_PAGTO, PARCELA, VENCIMENTO, TIPO, TIPO_CARTAO, ESPECIE, CARTAO_NSU, DOCUMENTO,"
                                    " DATA, HISTORICO) VALUES (%1, 1, 54, 7, 1, 1, '2025-07-30', 'RECEBER', 'CREDITO',"
                                    " 'CARTAO CREDITO', '000123', 'DOC-54', '2025-07-01', 'VENDA 54')")
                         .arg(r));
    });
    const int codigo = valorInteiro(QStringLiteral("SELECT MIN(CODIGO) FROM FIN_CARTAO WHERE IDVENDA = 54"));
    relogio.set(QDateTime(QDate(2025, 7, 30), QTime(9, 0)));
    if (!emLote) {
        TFrmBaixarCartaoLogica l(dm.DBConexao, {1, 7, kTerminal});
        ASSERT_TRUE(l.Abrir(codigo));
        l.PrepararBaixa();
        l.CONTACAIXA = 3;
        TCampoBaixaCartao foco = TCampoBaixaCartao::Nenhum;
        ASSERT_TRUE(l.Baixar(QStringLiteral("3,00"), QStringLiteral("97,00"), foco)) << ultimaMensagem().toStdString();
    }
    ASSERT_EQ(julho().linhas.value(8), Currency(-3)) << "the fee, while settled";

    tela.clear();
    if (emLote) {
        TFrmControleCartaoLogica lista(dm.DBConexao, {1, 7, kTerminal});
        lista.AtualizarCartoes();
        int linha = -1;
        for (int i = 0; i < lista.Quitados().rowCount(); ++i)
            if (lista.Quitados().field(i, QStringLiteral("CODIGO")).asInteger() == codigo)
                linha = i;
        ASSERT_GE(linha, 0);
        tela.answer(true);
        ASSERT_TRUE(lista.EstornarLote(linha)) << ultimaMensagem().toStdString();
    } else {
        TFrmBaixarCartaoLogica l(dm.DBConexao, {1, 7, kTerminal});
        ASSERT_TRUE(l.Abrir(codigo));
        tela.answer(true);
        ASSERT_TRUE(l.Estornar()) << ultimaMensagem().toStdString();
    }

    EXPECT_EQ(linhas(QStringLiteral("SELECT TRIM(QUITADO) || '|' || COALESCE(CAST(DESPESAS_CARTAO_VALOR AS VARCHAR(20)), '-')"
                                    " || '|' || COALESCE(CAST(VALOR_LIQUIDO AS VARCHAR(20)), '-') || '|' ||"
                                    " CAST(VALOR_PAGO AS NUMERIC(18,2)) FROM FIN_CARTAO WHERE IDVENDA = 54 ORDER BY CODIGO")),
              QStringList(emLote ? 2 : 1, QStringLiteral("NAO|-|-|0.00")));
    // The open list's totals of the reopened rows: nothing kept back by anyone yet.
    TFrmControleCartaoLogica lista(dm.DBConexao, {1, 7, kTerminal});
    lista.AtualizarCartoes();
    const QStringList daVenda = linhas(QStringLiteral("SELECT CODIGO FROM FIN_CARTAO WHERE IDVENDA = 54"));
    QList<int> abertas;
    for (int i = 0; i < lista.Abertos().rowCount(); ++i)
        if (daVenda.contains(lista.Abertos().field(i, QStringLiteral("CODIGO")).asString()))
            abertas << i;
    ASSERT_EQ(abertas.size(), emLote ? 2 : 1);
    const TTotaisCartao totais = lista.CalcularTotaisSelecionados(abertas);
    EXPECT_EQ(totais.Bruto, Currency(100));
    EXPECT_EQ(totais.Taxas, Currency(0));
    // The settlement window offers the row anew: no fee, the whole value to receive.
    TFrmBaixarCartaoLogica janela(dm.DBConexao, {1, 7, kTerminal});
    ASSERT_TRUE(janela.Abrir(codigo));
    janela.CalcularLiquido();
    EXPECT_EQ(janela.DESPESAS_CARTAO_VALOR, Currency(0));
    EXPECT_EQ(janela.VALOR_LIQUIDO, janela.VALOR);
    const Figuras f = julho();
    EXPECT_EQ(f.linhas.value(8), Currency(0));
    EXPECT_FALSE(f.contas.contains(QStringLiteral("TARIFAS DE CARTÃO"))) << f.contas.join(u',').toStdString();
    EXPECT_EQ(f.linhas.value(9), Currency(100));
    EXPECT_EQ(f.semLinha, Currency(0));
}

INSTANTIATE_TEST_SUITE_P(Estornos, FinancasConcordamEstornoCartao, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) {
                             return std::string(i.param ? "LoteDeVersaoAntiga" : "SozinhaComTarifa");
                         });

// ---------------------------------------------------------------------------------------------
// Remainders as each version made them. Before the settlement carried the charges, a title settled
// short left in its remainder only its unpaid value (a receivable's value less discount and
// payment, a payable's value less payment, its discount not taken): the charges were never paid.
// Rows written so (the remainder linked, or found by its document), then the upgrades as an older
// database runs them: the statement counts the value whole and none of those charges, and the
// result is the money that moved. Titles of today's rule keep their charges.

struct CasoRestoAntigo
{
    const char* nome;
    bool pagar;
    // The remainder carries its title's link (else it is found by its "-(P)"/"-[P]" document).
    bool ligado;
    const char* valor;
    const char* desconto;
    const char* juros;
    const char* multa;
    const char* pago;
    // The remainder's value as the version wrote it; paid in full later.
    const char* resto;
    // Read as an older remainder (RESTO_SEM_ENCARGOS).
    bool antigo;
    // On the statement (signed as it shows them): the title's entry, the company's entries for
    // interest, fines and discounts, and the result.
    const char* naConta;
    const char* naContaDeJuros;
    const char* naContaDeMulta;
    const char* noDesconto;
    const char* resultado;
};

void PrintTo(const CasoRestoAntigo& c, std::ostream* os)
{
    *os << c.nome;
}

class FinancasConcordamRestoAntigo : public FinancasConcordam, public ::testing::WithParamInterface<CasoRestoAntigo>
{};

TEST_P(FinancasConcordamRestoAntigo, TheStatementReadsTheRemainderByTheRuleThatMadeIt)
{
    const CasoRestoAntigo& c = GetParam();
    const QString tabela = c.pagar ? QStringLiteral("FIN_CTAPAGAR") : QStringLiteral("FIN_CTARECEBER");
    const QString pessoa = c.pagar ? QStringLiteral("FORNECEDOR, TIPO") : QStringLiteral("CLIENTE, ESPECIE");
    const QString qual = c.pagar ? QStringLiteral("5, 'PAGAR'") : QStringLiteral("9, 'CREDITOLOJA'");
    const int conta = c.pagar ? 283 : 205;
    const Currency despesas =
        ValorDigitado::Valor(QString::fromLatin1(c.juros)) + ValorDigitado::Valor(QString::fromLatin1(c.multa));
    executar(QStringLiteral("INSERT INTO %1 (CODIGO, EMPRESA, %2, DATA, VENCIMENTO, DOCUMENTO, VALOR, VALOR_PAGO,"
                            " DESCONTOVALOR, DESPESAS_JUROSVALOR, DESPESAS_MULTA, DESPESAS_TOTAL, QUITADO, DATA_PAGTO,"
                            " ID_PLANO_CONTA) VALUES (93, 1, %3, '2025-07-01', '2025-07-05', 'ANT-93', :VALOR, :PAGO,"
                            " :DESCONTO, :JUROS, :MULTA, :DESPESAS, 'SIM', '2025-07-10', :CONTA)")
                 .arg(tabela, pessoa, qual),
             {{"VALOR", moeda(c.valor)},
              {"PAGO", moeda(c.pago)},
              {"DESCONTO", moeda(c.desconto)},
              {"JUROS", moeda(c.juros)},
              {"MULTA", moeda(c.multa)},
              {"DESPESAS", QVariant::fromValue(despesas)},
              {"CONTA", conta}});
    executar(QStringLiteral("INSERT INTO %1 (CODIGO, EMPRESA, %2, DATA, VENCIMENTO, DOCUMENTO, VALOR, VALOR_PAGO,"
                            " QUITADO, DATA_PAGTO, ID_PLANO_CONTA, COMPLEMENTAR, ID_TITULO_ORIGEM) VALUES (94, 1, %3,"
                            " '2025-07-01', '2025-07-20', :DOC, :RESTO, :RESTO, 'SIM', '2025-07-20', :CONTA, 'SIM', :ORIGEM)")
                 .arg(tabela, pessoa, qual),
             {{"DOC", c.pagar ? QStringLiteral("ANT-93-[P]") : QStringLiteral("ANT-93-(P)")},
              {"RESTO", moeda(c.resto)},
              {"CONTA", conta},
              {"ORIGEM", c.ligado ? QVariant(93) : QVariant()}});

    TFrmAtualizaBanco runner(dm.DBConexao);
    runner.RegistrarAtualizacoes();
    const auto atualizar = [&](int versao) {
        for (const QStringList& etapa : TFrmAtualizaBanco::DividirEtapas(runner.Atualizacoes()[versao - 2].Memo))
            runner.ExecutarProcedures(etapa);
    };
    const QString marcas = QStringLiteral("SELECT COALESCE(O.RESTO_SEM_ENCARGOS, '-') || '|' ||"
                                          " COALESCE(CAST(X.ENCARGOS_LEVADOS AS VARCHAR(20)), '-') FROM %1 O, %1 X"
                                          " WHERE O.CODIGO = 93 AND X.CODIGO = 94")
                               .arg(tabela);
    // The older database met the upgrade that stores carried charges, then this one; run again,
    // nothing changes.
    atualizar(107);
    atualizar(114);
    const QString depois = valor(marcas);
    EXPECT_EQ(depois.section(u'|', 0, 0), c.antigo ? QStringLiteral("SIM") : QStringLiteral("-"));
    if (c.antigo) {
        EXPECT_EQ(depois.section(u'|', 1, 1), QStringLiteral("-")) << "an older remainder carries no charges";
    }
    atualizar(114);
    EXPECT_EQ(valor(marcas), depois);

    const Figuras f = julho();
    const auto v = [](const char* t) { return ValorDigitado::Valor(QString::fromLatin1(t)); };
    const QString nomeDaConta =
        valor(QStringLiteral("SELECT TRIM(NOME) FROM PLANO_CONTAS_DETALHES WHERE CODIGO = :C"), {{"C", conta}});
    EXPECT_EQ(f.porConta.value(nomeDaConta), v(c.naConta)) << "the title's value";
    EXPECT_EQ(f.porConta.value(nomeDaContaDaEmpresa(c.pagar ? "PLA_CONTAS_PGTOJUROS" : "PLA_CONTAS_RECEBJUROS")),
              v(c.naContaDeJuros))
        << "interest";
    EXPECT_EQ(f.porConta.value(nomeDaContaDaEmpresa(c.pagar ? "PLA_CONTAS_PGTOMULTA" : "PLA_CONTAS_RECEBEMULTA")),
              v(c.naContaDeMulta))
        << "fine";
    EXPECT_EQ(f.porConta.value(nomeDaContaDaEmpresa(c.pagar ? "PLA_CONTAS_DESC_RECEBIDO" : "PLA_CONTAS_DESC_CONCEDIDO")),
              v(c.noDesconto))
        << "discount";
    // What moved: the title's payment and its remainder's.
    const Currency movido = v(c.pago) + v(c.resto);
    EXPECT_EQ(f.linhas.value(9), c.pagar ? Currency(0) - movido : movido);
    EXPECT_EQ(f.linhas.value(9), v(c.resultado));
    EXPECT_EQ(f.semLinha, Currency(0));
    for (auto l = f.linhas.cbegin(); l != f.linhas.cend(); ++l) {
        if (l.key() != 3 && l.key() != 5 && l.key() != 9) {
            EXPECT_EQ(f.somaDasContas.value(l.key()), l.value()) << "line " << l.key();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Restos, FinancasConcordamRestoAntigo,
    ::testing::Values(
        // 100,00 with 2,00 of interest, 90,00 paid: the older remainder of 10,00.
        CasoRestoAntigo{"ReceberJurosNuncaPagos", false, true, "100", "0", "2", "0", "90", "10", true, "100", "0", "0",
                        "0", "100"},
        // Paid below its charges (50,00): the older remainder of 70,00, found by its document.
        CasoRestoAntigo{"ReceberPagoAbaixoDosEncargosPorDocumento", false, false, "100", "0", "5", "45", "30", "70", true,
                        "100", "0", "0", "0", "100"},
        // With a discount of 10,00 taken: the remainder 100 - 10 - 50.
        CasoRestoAntigo{"ReceberComDesconto", false, true, "100", "10", "3", "0", "50", "40", true, "100", "0", "0",
                        "-10", "90"},
        // A payable's older remainder: 100 - 60, its discount of 5,00 never taken, its fine never paid.
        CasoRestoAntigo{"PagarDescontoNaoTomado", true, true, "100", "5", "0", "3", "60", "40", true, "-100", "0", "0",
                        "0", "-100"},
        CasoRestoAntigo{"PagarJurosNuncaPagosPorDocumento", true, false, "100", "0", "4", "0", "70", "30", true, "-100",
                        "0", "0", "0", "-100"},
        // Today's rule: the remainder holds the charges the payment left (100 - 90 + 2; 100 - 60 + 3 - 5).
        CasoRestoAntigo{"ReceberDaRegraDeHoje", false, true, "100", "0", "2", "0", "90", "12", false, "100", "2", "0",
                        "0", "102"},
        CasoRestoAntigo{"PagarDaRegraDeHoje", true, true, "100", "5", "0", "3", "60", "38", false, "-100", "0", "-3", "5",
                        "-98"}),
    [](const ::testing::TestParamInfo<CasoRestoAntigo>& i) { return std::string(i.param.nome); });

// An older title whose remainder the older rule made, reversed with "Estornar" while its remainder
// is still open and settled again short: the new remainder holds the charges the payment left, so
// the title is read by today's rule (charges first), no longer as an older one.
TEST_F(FinancasConcordam, AnOlderTitleReversedAndSettledAgainIsReadByTodaysRule)
{
    relogio.set(QDateTime(QDate(2025, 7, 1), QTime(9, 0)));
    ASSERT_GT(abrirTurno(QStringLiteral("500,00")), 0);
    executar(QStringLiteral("INSERT INTO FIN_CTARECEBER (CODIGO, EMPRESA, CLIENTE, DATA, VENCIMENTO, DOCUMENTO, VALOR,"
                            " VALOR_PAGO, DESPESAS_JUROSVALOR, DESPESAS_TOTAL, QUITADO, DATA_PAGTO, ESPECIE, ID_PLANO_CONTA)"
                            " VALUES (95, 1, 9, '2025-07-01', '2025-07-05', 'ANT-95', 100, 90, 2, 2, 'SIM', '2025-07-01',"
                            " 'CREDITOLOJA', 205)"));
    executar(QStringLiteral("INSERT INTO FIN_CTARECEBER (CODIGO, EMPRESA, CLIENTE, DATA, VENCIMENTO, DOCUMENTO, VALOR,"
                            " VALOR_SALDO, QUITADO, ESPECIE, ID_PLANO_CONTA, COMPLEMENTAR, ID_TITULO_ORIGEM) VALUES (96, 1, 9,"
                            " '2025-07-01', '2025-07-31', 'ANT-95-(P)', 10, 10, 'NAO', 'CREDITOLOJA', 205, 'SIM', 95)"));
    TFrmAtualizaBanco runner(dm.DBConexao);
    runner.RegistrarAtualizacoes();
    for (const QStringList& etapa : TFrmAtualizaBanco::DividirEtapas(runner.Atualizacoes()[114 - 2].Memo))
        runner.ExecutarProcedures(etapa);
    const QString marca = QStringLiteral("SELECT COALESCE(RESTO_SEM_ENCARGOS, '-') FROM FIN_CTARECEBER WHERE CODIGO = 95");
    ASSERT_EQ(valor(marca), QStringLiteral("SIM"));

    relogio.set(QDateTime(QDate(2025, 7, 15), QTime(10, 0)));
    {
        TFrmCtaReceberBaixasLogica l(dm.DBConexao, 1, 7, FCaixa, kTerminal);
        ASSERT_TRUE(l.Abrir(95));
        tela.answer(true);
        ASSERT_TRUE(l.Estornar()) << ultimaMensagem().toStdString();
    }
    EXPECT_EQ(valor(marca), QStringLiteral("-"));
    EXPECT_EQ(complementarDe(QStringLiteral("FIN_CTARECEBER"), 95), 0);

    ASSERT_TRUE(baixarReceber(95, {.pago = QStringLiteral("90,00"), .data = QDate(2025, 7, 15), .juros = QStringLiteral("2,00"),
                                   .calcular = true, .complementar = true}))
        << ultimaMensagem().toStdString();
    const int resto = complementarDe(QStringLiteral("FIN_CTARECEBER"), 95);
    ASSERT_GT(resto, 0);
    EXPECT_EQ(valor(QStringLiteral("SELECT CAST(VALOR AS NUMERIC(18,2)) || '' FROM FIN_CTARECEBER WHERE CODIGO = :C"),
                    {{"C", resto}}),
              QStringLiteral("12.00"));
    EXPECT_EQ(valor(marca), QStringLiteral("-"));
    const Figuras f = julho();
    EXPECT_EQ(f.porConta.value(nomeDaContaDaEmpresa("PLA_CONTAS_RECEBJUROS")), Currency(2));
    EXPECT_EQ(f.linhas.value(9), Currency(90));
    EXPECT_EQ(f.semLinha, Currency(0));
}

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
// A sale of 200,00 an older version split in three instalments of 66,6667: whichever is received
// first, the window shows and the settlement takes the figures that keep the sale's 200,00
// (66,67, 66,66, 66,67 in the instalments' order), and the three received make 200,00 in the
// drawer, never a cent more.

struct CasoTercos
{
    const char* nome;
    // The instalments in the order they are received.
    int ordem[3];
    // Every window opened before the first is received: each settles at the figure it showed.
    bool abertasAntes = false;
};

void PrintTo(const CasoTercos& c, std::ostream* os)
{
    *os << c.nome;
}

class FinancasConcordamTercos : public FinancasConcordam, public ::testing::WithParamInterface<CasoTercos>
{};

TEST_P(FinancasConcordamTercos, ThreeOlderThirdsOfASaleSettleToItsTotal)
{
    const CasoTercos& c = GetParam();
    relogio.set(QDateTime(QDate(2025, 7, 1), QTime(9, 0)));
    ASSERT_GT(abrirTurno(QStringLiteral("500,00")), 0);
    executar(QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, STATUS, OPERACAO, NFE_TRANSMITIDO, TIPO_NF, EMISSAO,"
                            " TOTAL_NF, ID_PLANO_CONTAS, NOME_TERMINAL) VALUES (52, 1, 'FATURADO', 'SAIDA', 'NAO',"
                            " 'NFCE', '2025-07-01', 200, 205, 'CAIXA-01')"));
    comVendaAberta(52, [&] {
        for (int parcela = 1; parcela <= 3; ++parcela)
            executar(QStringLiteral("INSERT INTO FIN_CTARECEBER (CODIGO, EMPRESA, CLIENTE, DATA, VENCIMENTO, DOCUMENTO, VALOR,"
                                    " VALOR_SALDO, QUITADO, ESPECIE, IDVENDA, PARCELA) VALUES (:C, 1, 9, '2025-07-01',"
                                    " '2025-07-31', :D, 66.6667, 66.6667, 'NAO', 'CREDITOLOJA', 52, :P)"),
                     {{"C", 90 + parcela}, {"D", QStringLiteral("52-%1").arg(parcela)}, {"P", parcela}});
    });
    const QMap<int, QString> esperado{{91, QStringLiteral("66,67")}, {92, QStringLiteral("66,66")}, {93, QStringLiteral("66,67")}};
    // "Editar" shows the figure the settlement takes, saves it as it is, and refuses each third
    // rounded alone (66,67 on the second would make 200,01), naming the figure it showed.
    for (auto e = esperado.cbegin(); e != esperado.cend(); ++e) {
        TFrmIncluirCtaReceberLogica edicao(dm.DBConexao, 1);
        ASSERT_TRUE(edicao.Editar(e.key()));
        EXPECT_EQ(edicao.VALOR, e.value()) << e.key();
        EXPECT_EQ(edicao.Salvar(), TCampoEntradaReceber::Nenhum) << e.key() << ": " << ultimaMensagem().toStdString();
    }
    {
        TFrmIncluirCtaReceberLogica edicao(dm.DBConexao, 1);
        ASSERT_TRUE(edicao.Editar(92));
        edicao.VALOR = QStringLiteral("66,67");
        EXPECT_NE(edicao.Salvar(), TCampoEntradaReceber::Nenhum);
        EXPECT_TRUE(ultimaMensagem().contains(QStringLiteral("Volte o valor para R$ 66,66 e salve com F5")))
            << ultimaMensagem().toStdString();
    }
    const Currency caixaAntes = dinheiroNoCaixa();
    relogio.set(QDateTime(QDate(2025, 7, 15), QTime(10, 0)));
    std::map<int, std::unique_ptr<TFrmCtaReceberBaixasLogica>> janelas;
    const auto abrir = [&](int codigo) {
        auto l = std::make_unique<TFrmCtaReceberBaixasLogica>(dm.DBConexao, 1, 7, FCaixa, kTerminal);
        EXPECT_TRUE(l->Abrir(codigo)) << codigo;
        EXPECT_EQ(l->VALOR, esperado.value(codigo)) << codigo;
        l->IniciarBaixa();
        l->DATA_PAGTO = QDate(2025, 7, 10);
        l->CalcularValoresBaixa();
        EXPECT_EQ(l->VALOR_PAGO, esperado.value(codigo)) << codigo;
        janelas[codigo] = std::move(l);
    };
    if (c.abertasAntes)
        for (const int codigo : c.ordem)
            abrir(codigo);
    for (const int codigo : c.ordem) {
        if (!c.abertasAntes)
            abrir(codigo);
        TCampoBaixa foco = TCampoBaixa::Nenhum;
        ASSERT_TRUE(janelas.at(codigo)->Baixar(foco)) << codigo << ": " << ultimaMensagem().toStdString();
        EXPECT_EQ(complementarDe(QStringLiteral("FIN_CTARECEBER"), codigo), 0);
    }
    EXPECT_EQ(linhas(QStringLiteral("SELECT CODIGO, VALOR, VALOR_PAGO, TRIM(QUITADO) FROM FIN_CTARECEBER WHERE IDVENDA = 52"
                                    " ORDER BY CODIGO")),
              (QStringList{QStringLiteral("91|66,67|66,67|SIM"), QStringLiteral("92|66,66|66,66|SIM"),
                           QStringLiteral("93|66,67|66,67|SIM")}));
    EXPECT_EQ(dinheiroNoCaixa() - caixaAntes, Currency(200));
    EXPECT_EQ(livroCaixa(), dinheiroNoCaixa());
    const Figuras f = julho();
    EXPECT_EQ(f.linhas.value(9), Currency(200));
    EXPECT_EQ(f.semLinha, Currency(0));
}

INSTANTIATE_TEST_SUITE_P(Ordens, FinancasConcordamTercos,
                         ::testing::Values(CasoTercos{"PrimeiraAntes", {91, 92, 93}},
                                           CasoTercos{"SegundaAntes", {92, 93, 91}},
                                           CasoTercos{"UltimaAntes", {93, 91, 92}},
                                           CasoTercos{"TodasAbertasSegundaAntes", {92, 93, 91}, true},
                                           CasoTercos{"TodasAbertasUltimaAntes", {93, 91, 92}, true}),
                         [](const ::testing::TestParamInfo<CasoTercos>& i) { return std::string(i.param.nome); });

// ---------------------------------------------------------------------------------------------
// The back-fill never moves money twice. An older database: receivable 5 received 100,00 in cash
// and a withdrawal typed with its document, then an older F6. Where that reversal took every
// movement of the document (the typed one too), the upgrade links the typed one to the title; where
// it took only what the settlement moved, the guard leaves the typed one as the user typed it. Either way, receiving it again and reversing takes back only the 100,00 that
// settlement moved.

struct CasoEstornoAntigo
{
    const char* nome;
    // The older reversal's amount.
    int estornado;
    // The sum and number of the title's linked movements after the upgrade.
    const char* ligadoDepois;
    int ligados;
};

void PrintTo(const CasoEstornoAntigo& c, std::ostream* os)
{
    *os << c.nome;
}

class FinancasConcordamEstornoAntigo : public FinancasConcordam,
                                       public ::testing::WithParamInterface<CasoEstornoAntigo>
{};

TEST_P(FinancasConcordamEstornoAntigo, AnOlderReversalIsLinkedOnlyToWhatItTookAndMovesNothingTwice)
{
    const CasoEstornoAntigo& c = GetParam();
    relogio.set(QDateTime(QDate(2025, 7, 1), QTime(9, 0)));
    ASSERT_GT(abrirTurno(QStringLiteral("500,00")), 0);
    executar(QStringLiteral("INSERT INTO FIN_CTARECEBER (CODIGO, EMPRESA, CLIENTE, DATA, VENCIMENTO, DOCUMENTO, VALOR,"
                            " VALOR_SALDO, QUITADO, ESPECIE, ID_PLANO_CONTA) VALUES (5, 1, 9, '2025-07-01', '2025-07-31',"
                            " 'ANTIGO-5', 100, 100, 'NAO', 'CREDITOLOJA', 205)"));
    // As the older versions wrote them, and as 094 linked them (the settlement and the reversal,
    // by their history; the typed withdrawal stayed unlinked). The typed row with the reserved
    // document predates the guard that now refuses it.
    executar(QStringLiteral("ALTER TRIGGER CAIXA_MOV_DOC_RESERVADO INACTIVE"));
    const QString movimentos[] = {
        QStringLiteral("'DUPLICATA-RE', 'CREDITO', 100, 0, 'TITULO A RECEBER BAIXADO - ANTIGO-5', 5, 'DINHEIRO'"),
        QStringLiteral("'SANGRIA', 'DEBITO', 0, 30, 'RETIRADA DIGITADA', NULL, 'DINHEIRO'"),
        QStringLiteral("'ESTORNO', 'DEBITO', 0, %1, 'ESTORNO DE TITULO A RECEBER - ANTIGO-5', 5, 'DINHEIRO'").arg(c.estornado)};
    for (const QString& m : movimentos)
        executar(QStringLiteral("INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, DATA, TIPO_MOVIMENTO, DC, VLR_CREDITO,"
                                " VLR_DEBITO, HISTORICO, ID_CTARECEBER, ESPECIE, EFETIVADO, STATUS_MOVIMENTO, ESTORNADO,"
                                " DOCUMENTO) VALUES (:C, 1, '2025-07-01', %1, 'SIM', 'ATIVO', 'NAO', 'CTARECEBER:5')")
                     .arg(m),
                 {{"C", FCaixa}});
    executar(QStringLiteral("ALTER TRIGGER CAIXA_MOV_DOC_RESERVADO ACTIVE"));
    const QString ligado = QStringLiteral("SELECT CAST(COALESCE(SUM(VLR_CREDITO - VLR_DEBITO), 0) AS NUMERIC(18,2)) || ''"
                                          " FROM CAIXA_MOVIMENTO WHERE ID_CTARECEBER = 5");

    // The upgrade's steps, run again on these rows (a second run changes nothing more).
    for (int vez = 0; vez < 2; ++vez) {
        TFrmAtualizaBanco runner(dm.DBConexao);
        runner.RegistrarAtualizacoes();
        for (const QStringList& etapa : TFrmAtualizaBanco::DividirEtapas(runner.Atualizacoes()[98 - 2].Memo))
            runner.ExecutarProcedures(etapa);
        EXPECT_EQ(valor(ligado), QString::fromLatin1(c.ligadoDepois));
    }
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM CAIXA_MOVIMENTO WHERE ID_CTARECEBER = 5")), c.ligados);

    const Currency caixaAntes = dinheiroNoCaixa();
    const QString antes = valor(ligado);
    relogio.set(QDateTime(QDate(2025, 7, 15), QTime(10, 0)));
    ASSERT_TRUE(baixarReceber(5, {.pago = {}, .data = QDate(2025, 7, 10), .calcular = true})) << ultimaMensagem().toStdString();
    EXPECT_EQ(dinheiroNoCaixa(), caixaAntes + Currency(100));
    ASSERT_TRUE(estornarReceber(5)) << ultimaMensagem().toStdString();
    EXPECT_EQ(dinheiroNoCaixa(), caixaAntes);
    EXPECT_EQ(livroCaixa(), caixaAntes);
    EXPECT_EQ(valor(ligado), antes);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, FinancasConcordamEstornoAntigo,
    ::testing::Values(
        // The reversal took 70,00: the settlement's 100,00 less the typed 30,00.
        CasoEstornoAntigo{"AbsorveuODigitado", 70, "0.00", 3},
        // The reversal took the settlement's 100,00 alone: the typed withdrawal is the user's own.
        CasoEstornoAntigo{"SoOQueABaixaMoveu", 100, "0.00", 2}),
    [](const ::testing::TestParamInfo<CasoEstornoAntigo>& i) { return std::string(i.param.nome); });

} // namespace
