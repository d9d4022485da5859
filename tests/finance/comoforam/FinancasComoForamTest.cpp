// Every finance figure shows what happened. Titles typed with and without an entry, of a sale and
// of a purchase, settled through the settlement windows' logic with the discount, the interest
// and the fine typed in every order (a field left by Tab, the last one followed by F4), then
// reversed: the income statement's lines, the register's cash, the cash book and the bank's
// balance follow the money to the cent. A shift with cash sales, a withdrawal to the safe and a
// payout: the safe's conference expects the drawer's cash. Typed documents in the settlements'
// form are refused, and a reversal leaves a typed entry beside it. The instalment book, the bank
// window's totals and transfer filter, and the titles an older version saved without an entry.

#include <map>

#include <gtest/gtest.h>

#include "core/caixa/TSaldoCaixa.h"
#include "finance/banco/TFormLancamentoBancarioLogica.h"
#include "finance/banco/TFrmMovimentacoesBancariasLogica.h"
#include "finance/banco/TPostagemBancaria.h"
#include "finance/baixa/TBaixaTitulo.h"
#include "finance/caixa/TTotaisCaixa.h"
#include "finance/cofre/TFrmCofreLogica.h"
#include "finance/cofre/TModeloConferencia.h"
#include "finance/cofre/TPostagemCofre.h"
#include "finance/demonstrativos/TFrmDemonstrativosLogica.h"
#include "finance/demonstrativos/TTitulosSemConta.h"
#include "finance/pagar/TFrmContaPagarLogica.h"
#include "finance/pagar/TFrmCtaPagarBaixasLogica.h"
#include "finance/pagar/TFrmIncluirCtaPagarLogica.h"
#include "finance/receber/TFrmContaReceberLogica.h"
#include "finance/receber/TFrmCtaReceberBaixasLogica.h"
#include "finance/receber/TFrmIncluirCtaReceberLogica.h"
#include "platform/db/DbError.h"
#include "platform/db/QueryModel.h"
#include "platform/money/Format.h"
#include "pos/caixa/TMovimentoCaixaLogica.h"
#include "tests/finance/centavos/FinancasEmCentavosTeste.h"

namespace {

const QString kTerminal = QStringLiteral("CAIXA-01");

// The company has its entries for the charges (FinancasEmCentavos).
class FinancasComoForam : public FinancasEmCentavos
{
protected:
    // The July income statement of company 1 as "line=value" of its lines with money.
    QStringList dre()
    {
        TFrmDemonstrativosLogica l(dm.DBConexao);
        l.DataInicio = QDate(2025, 7, 1);
        l.DataFim = QDate(2025, 7, 31);
        l.Empresa = 1;
        EXPECT_TRUE(l.AtualizarDemonstrativo(TTipoDemonstrativo::tdDRE));
        QStringList r;
        for (const TLinhaDRE& linha : l.LinhasDRE())
            if (linha.Valor != Currency(0))
                r << QStringLiteral("%1=%2").arg(linha.Codigo).arg(linha.Valor.toText(2, false));
        FSemLinha = l.SemLinha();
        return r;
    }

    Currency dinheiroNoCaixa() { return TSaldoCaixa::Dinheiro(dm.DBConexao, nullptr, FCaixa, 1); }
    Currency saldoBanco() { return Currency::fromText(valor(QStringLiteral("SELECT SALDO FROM CONTA_CORRENTE WHERE CODIGO = 3"))); }
    // The bank's balance as its movements in force add it up from the opening 2000.
    Currency saldoDosMovimentos()
    {
        return Currency(2000) + Currency::fromText(valor(QStringLiteral(
                                    "SELECT COALESCE(SUM(VLR_CREDITO - VLR_DEBITO), 0) FROM CONTA_CORRENTE_MOVIMENTO"
                                    " WHERE CTA_CORRENTE = 3 AND EFETIVADO = 'SIM'")));
    }

    // The discount, interest and fine typed in the order of `ordem` ('D', 'J', 'M'): every field
    // but the last left by Tab, as the window computes on leaving one; F4 follows the last.
    static void digitar(TFrmBaixaTituloLogica& l, const QString& ordem)
    {
        for (int i = 0; i < ordem.size(); ++i) {
            const QChar c = ordem.at(i);
            if (c == u'D')
                l.DESCONTO = QStringLiteral("10");
            else if (c == u'J')
                l.DESPESAS_JUROS = QStringLiteral("2");
            else
                l.DESPESAS_MULTA = QStringLiteral("5,00");
            if (i + 1 < ordem.size())
                l.AtualizarValoresBaixa();
        }
    }

    Currency FSemLinha;
};

// ---------------------------------------------------------------------------------------------
// A table of titles of 100,00, settled on 10/07 with 10 % off, 2 % interest and a fine of 5,00
// typed in an order: 97,00 moves, and every line of the statement shows where it went.

struct CasoTitulo
{
    const char* nome;
    // "pagar", "receber", "venda" (a sale's instalment), "compra" (a purchase's payable).
    const char* titulo;
    const char* ordem;
    bool banco;
    // The statement's lines with money after the settlement and after the reversal.
    QStringList baixado;
    QStringList estornado;
};

void PrintTo(const CasoTitulo& c, std::ostream* os)
{
    *os << c.nome;
}

class FinancasComoForamTitulos : public FinancasComoForam, public ::testing::WithParamInterface<CasoTitulo>
{};

TEST_P(FinancasComoForamTitulos, EveryCentOnItsLineAndBackAgain)
{
    const CasoTitulo& c = GetParam();
    const QString titulo = QString::fromLatin1(c.titulo);
    const bool pagar = titulo == u"pagar" || titulo == u"compra";
    relogio.set(QDateTime(QDate(2025, 7, 1), QTime(9, 0)));
    ASSERT_GT(abrirTurno(QStringLiteral("500,00")), 0);
    int codigo = 0;
    if (titulo == u"pagar") {
        codigo = lancarPagar(QStringLiteral("CM-1"), QStringLiteral("100,00"), 283);
    } else if (titulo == u"receber") {
        codigo = lancarReceber(QStringLiteral("RC-1"), QStringLiteral("100,00"), 205);
    } else if (titulo == u"venda") {
        executar(QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, STATUS, OPERACAO, NFE_TRANSMITIDO, TIPO_NF, EMISSAO,"
                                " TOTAL_NF, ID_PLANO_CONTAS, NOME_TERMINAL) VALUES (50, 1, 'FATURADO', 'SAIDA', 'NAO',"
                                " 'NFCE', '2025-07-01', 100, 205, 'CAIXA-01')"));
        comVendaAberta(50, [&] {
            executar(QStringLiteral("INSERT INTO FIN_CTARECEBER (CODIGO, EMPRESA, CLIENTE, DATA, VENCIMENTO, DOCUMENTO, VALOR,"
                                    " VALOR_SALDO, QUITADO, ESPECIE, IDVENDA, PARCELA) VALUES (70, 1, 9, '2025-07-01',"
                                    " '2025-07-31', '50-1', 100, 100, 'NAO', 'CREDITOLOJA', 50, 1)"));
        });
        codigo = 70;
    } else {
        executar(QStringLiteral("INSERT INTO COMPRAS (CODIGO, EMPRESA, FORNECEDOR, DATA, TOTAL_NF, ID_PLANO_CONTAS,"
                                " ATUALIZADO) VALUES (60, 1, 5, '2025-07-01', 100, 229, 'SIM')"));
        executar(QStringLiteral("INSERT INTO FIN_CTAPAGAR (CODIGO, EMPRESA, FORNECEDOR, DATA, VENCIMENTO, DOCUMENTO, VALOR,"
                                " VALOR_SALDO, QUITADO, TIPO, IDCOMPRA, ORIGEM) VALUES (80, 1, 5, '2025-07-01',"
                                " '2025-07-31', 'NF-60', 100, 100, 'NAO', 'PAGAR', 60, 'COMPRA')"));
        codigo = 80;
    }
    ASSERT_GT(codigo, 0);

    relogio.set(QDateTime(QDate(2025, 7, 15), QTime(10, 0)));
    const Currency caixaAntes = dinheiroNoCaixa();
    std::unique_ptr<TFrmBaixaTituloLogica> l;
    if (pagar)
        l = std::make_unique<TFrmCtaPagarBaixasLogica>(dm.DBConexao, 1, 7, FCaixa, kTerminal);
    else
        l = std::make_unique<TFrmCtaReceberBaixasLogica>(dm.DBConexao, 1, 7, FCaixa, kTerminal);
    ASSERT_TRUE(l->Abrir(codigo));
    l->IniciarBaixa();
    l->DATA_PAGTO = QDate(2025, 7, 10);
    if (c.banco) {
        l->ConfigurarDestino(1);
        l->CONTA_CREDITO = QStringLiteral("3");
    }
    digitar(*l, QString::fromLatin1(c.ordem));
    if (pagar)
        tela.answer(true); // "Deseja baixar esta parcela?"
    TCampoBaixa foco = TCampoBaixa::Nenhum;
    ASSERT_TRUE(l->Baixar(foco)) << ultimaMensagem().toStdString();

    // What is stored adds up to what the window showed.
    const QString tabela = pagar ? QStringLiteral("FIN_CTAPAGAR") : QStringLiteral("FIN_CTARECEBER");
    EXPECT_EQ(linhas(QStringLiteral("SELECT DESCONTOVALOR, DESPESAS_JUROSVALOR, DESPESAS_MULTA, DESPESAS_TOTAL, VALOR_PAGO,"
                                    " QUITADO, DATA_PAGTO FROM %1 WHERE CODIGO = :C").arg(tabela),
                     {{"C", codigo}}),
              QStringList{QStringLiteral("10|2|5|7|97|SIM|10/07/2025")});
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID_TITULO_ORIGEM = :C").arg(tabela), {{"C", codigo}}), 0);
    EXPECT_EQ(dre(), c.baixado);
    EXPECT_EQ(FSemLinha, Currency(0));
    const Currency movido = pagar ? Currency(-97) : Currency(97);
    if (c.banco) {
        EXPECT_EQ(saldoBanco(), Currency(2000) - Currency(500) + movido);
        EXPECT_EQ(saldoBanco(), saldoDosMovimentos());
        EXPECT_EQ(dinheiroNoCaixa(), caixaAntes);
        EXPECT_EQ(linhas(QStringLiteral("SELECT DATA FROM CONTA_CORRENTE_MOVIMENTO WHERE %1 = :C")
                             .arg(pagar ? QStringLiteral("ID_CTAPAGAR") : QStringLiteral("ID_CTARECEBER")),
                         {{"C", codigo}}),
                  QStringList{QStringLiteral("10/07/2025")});
    } else {
        EXPECT_EQ(dinheiroNoCaixa(), caixaAntes + movido);
        const TTotaisCaixa livro = TConsultaTotaisCaixa::Ler(dm.DBConexao, FCaixa);
        EXPECT_EQ(livro.VLR_DINHEIRO, caixaAntes + movido);
        EXPECT_EQ(livro.Saldo(), caixaAntes + movido);
        EXPECT_EQ(linhas(QStringLiteral("SELECT DATA FROM CAIXA_MOVIMENTO WHERE %1 = :C")
                             .arg(pagar ? QStringLiteral("ID_CTAPAGAR") : QStringLiteral("ID_CTARECEBER")),
                         {{"C", codigo}}),
                  QStringList{QStringLiteral("10/07/2025")});
    }

    // Reversed (a bank reversal with no register open): the money back, the charges out.
    int caixaEstorno = FCaixa;
    if (c.banco) {
        fecharCaixa();
        FCaixa = 0;
        if (pagar) {
            TFrmContaPagarLogica browser(dm.DBConexao, 1, QStringLiteral("FRMCONTAPAGAR"));
            EXPECT_TRUE(browser.PodeIniciarEstorno(caixaEstorno, codigo)) << ultimaMensagem().toStdString();
        } else {
            // (Its settled list is not read here: only that no register is asked for.)
            TFrmContaReceberLogica browser(dm.DBConexao, 1, QStringLiteral("FRMCONTARECEBER"));
            tela.clear();
            (void)browser.PodeIniciarEstorno(caixaEstorno, codigo);
            EXPECT_FALSE(textosMensagens().contains(QStringLiteral("Usuário não esta com caixa aberto")));
        }
        EXPECT_FALSE(TBaixaTitulo::EstornoMoveCaixa(dm.DBConexao, pagar ? QStringLiteral("FIN_CTAPAGAR")
                                                                       : QStringLiteral("FIN_CTARECEBER"),
                                                    codigo));
        EXPECT_EQ(caixaEstorno, 0);
    }
    std::unique_ptr<TFrmBaixaTituloLogica> e;
    if (pagar)
        e = std::make_unique<TFrmCtaPagarBaixasLogica>(dm.DBConexao, 1, 7, caixaEstorno, kTerminal);
    else
        e = std::make_unique<TFrmCtaReceberBaixasLogica>(dm.DBConexao, 1, 7, caixaEstorno, kTerminal);
    ASSERT_TRUE(e->Abrir(codigo));
    tela.answer(true);
    ASSERT_TRUE(e->Estornar()) << ultimaMensagem().toStdString();
    EXPECT_EQ(dre(), c.estornado);
    if (c.banco) {
        EXPECT_EQ(saldoBanco(), Currency(1500));
        EXPECT_EQ(saldoBanco(), saldoDosMovimentos());
    } else {
        EXPECT_EQ(dinheiroNoCaixa(), caixaAntes);
        EXPECT_EQ(TConsultaTotaisCaixa::Ler(dm.DBConexao, FCaixa).VLR_DINHEIRO, caixaAntes);
    }
}

const QStringList kReceberBaixado{QStringLiteral("1=100,00"), QStringLiteral("3=100,00"), QStringLiteral("5=100,00"),
                                  QStringLiteral("7=7,00"),   QStringLiteral("8=-10,00"), QStringLiteral("9=97,00")};
const QStringList kPagarBaixado{QStringLiteral("6=-100,00"), QStringLiteral("7=10,00"), QStringLiteral("8=-7,00"),
                                QStringLiteral("9=-97,00")};
const QStringList kVendaEstornada{QStringLiteral("1=100,00"), QStringLiteral("3=100,00"), QStringLiteral("5=100,00"),
                                  QStringLiteral("9=100,00")};
const QStringList kCompraBaixada{QStringLiteral("4=-100,00"), QStringLiteral("5=-100,00"), QStringLiteral("7=10,00"),
                                 QStringLiteral("8=-7,00"), QStringLiteral("9=-97,00")};
const QStringList kCompraEstornada{QStringLiteral("4=-100,00"), QStringLiteral("5=-100,00"), QStringLiteral("9=-100,00")};

INSTANTIATE_TEST_SUITE_P(
    Casos, FinancasComoForamTitulos,
    ::testing::Values(
        CasoTitulo{"PagarDescontoJurosMulta", "pagar", "DJM", false, kPagarBaixado, {}},
        CasoTitulo{"PagarMultaJurosDesconto", "pagar", "MJD", false, kPagarBaixado, {}},
        CasoTitulo{"PagarJurosMultaDescontoNoBanco", "pagar", "JMD", true, kPagarBaixado, {}},
        CasoTitulo{"ReceberDescontoJurosMulta", "receber", "DJM", false, kReceberBaixado, {}},
        CasoTitulo{"ReceberJurosDescontoMultaNoBanco", "receber", "JDM", true, kReceberBaixado, {}},
        CasoTitulo{"ReceberMultaDescontoJuros", "receber", "MDJ", false, kReceberBaixado, {}},
        CasoTitulo{"VendaDescontoJurosMulta", "venda", "DJM", false, kReceberBaixado, kVendaEstornada},
        CasoTitulo{"VendaMultaJurosDescontoNoBanco", "venda", "MJD", true, kReceberBaixado, kVendaEstornada},
        CasoTitulo{"CompraJurosMultaDesconto", "compra", "JMD", false, kCompraBaixada, kCompraEstornada},
        CasoTitulo{"CompraDescontoMultaJurosNoBanco", "compra", "DMJ", true, kCompraBaixada, kCompraEstornada}),
    [](const ::testing::TestParamInfo<CasoTitulo>& i) { return std::string(i.param.nome); });

// ---------------------------------------------------------------------------------------------
// Every payment on a line: a title is saved only with an analytic entry; one an older version
// saved without is named by the statement, refused by the settlement until it gets an entry in
// the list of titles without one, and then settled on its line.

TEST_F(FinancasComoForam, ATitleTakesAnAnalyticEntryAndOlderOnesAreAssignedWhereTheUserSeesThem)
{
    relogio.set(QDateTime(QDate(2025, 7, 1), QTime(9, 0)));
    ASSERT_GT(abrirTurno(QStringLiteral("500,00")), 0);
    TFrmIncluirCtaPagarLogica entrada(dm.DBConexao, 1);
    entrada.IdFornecedor = 5;
    entrada.Novo();
    entrada.DOCUMENTO = QStringLiteral("SEM-CONTA");
    entrada.VALOR = QStringLiteral("500,00");
    EXPECT_EQ(entrada.Salvar(), TCampoEntradaPagar::PlanoConta);
    EXPECT_EQ(ultimaMensagem(), TFrmIncluirCtaPagarLogica::MensagemContaAnalitica);
    entrada.ID_PLANO_CONTA = QStringLiteral("4"); // "2 DESPESAS", a group
    EXPECT_EQ(entrada.Salvar(), TCampoEntradaPagar::PlanoConta);
    TFrmIncluirCtaReceberLogica receber(dm.DBConexao, 1);
    receber.Novo(9);
    receber.DOCUMENTO = QStringLiteral("SEM-CONTA");
    receber.VALOR = QStringLiteral("50,00");
    EXPECT_EQ(receber.Salvar(), TCampoEntradaReceber::PlanoConta);
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM FIN_CTAPAGAR")) +
                  valorInteiro(QStringLiteral("SELECT COUNT(*) FROM FIN_CTARECEBER")),
              0);
    // The search offers analytic entries only.
    EXPECT_TRUE(TFrmIncluirCtaPagarLogica::PesquisaPlanoContas().Filtro.contains(QStringLiteral("ANALITICA")));

    // Saved so by an older version: one without an entry, one with a group.
    executar(QStringLiteral("INSERT INTO FIN_CTAPAGAR (CODIGO, EMPRESA, FORNECEDOR, DATA, VENCIMENTO, DOCUMENTO, VALOR,"
                            " VALOR_SALDO, QUITADO, TIPO) VALUES (21, 1, 5, '2025-07-01', '2025-07-31', 'ANTIGO-1', 500, 500,"
                            " 'NAO', 'PAGAR')"));
    executar(QStringLiteral("INSERT INTO FIN_CTAPAGAR (CODIGO, EMPRESA, FORNECEDOR, DATA, VENCIMENTO, DOCUMENTO, VALOR,"
                            " VALOR_SALDO, QUITADO, TIPO, ID_PLANO_CONTA, VALOR_PAGO, DATA_PAGTO) VALUES (22, 1, 5,"
                            " '2025-07-01', '2025-07-31', 'ANTIGO-2', 40, 0, 'SIM', 'PAGAR', 4, 40, '2025-07-02')"));
    // The settled one's money is on no line, and the statement says so.
    EXPECT_EQ(dre(), QStringList());
    EXPECT_EQ(FSemLinha, Currency(40));

    // A group picked in the settlement window: refused, nothing paid.
    relogio.set(QDateTime(QDate(2025, 7, 15), QTime(10, 0)));
    {
        TFrmCtaPagarBaixasLogica l(dm.DBConexao, 1, 7, FCaixa, kTerminal);
        ASSERT_TRUE(l.Abrir(21));
        l.IniciarBaixa();
        l.ID_PLANO_CONTA = QStringLiteral("4");
        tela.answer(true);
        TCampoBaixa foco = TCampoBaixa::Nenhum;
        EXPECT_FALSE(l.Baixar(foco));
        EXPECT_EQ(foco, TCampoBaixa::PlanoConta);
        EXPECT_EQ(ultimaMensagem(), TBaixaTitulo::MensagemSemConta);
        EXPECT_EQ(valor(QStringLiteral("SELECT QUITADO FROM FIN_CTAPAGAR WHERE CODIGO = 21")), QStringLiteral("NAO"));
    }

    // The list where the user gives them an entry: both, a group refused, an analytic entry taken.
    TTitulosSemConta lista(dm.DBConexao, 1);
    lista.Abrir();
    ASSERT_EQ(lista.Titulos().rowCount(), 2);
    {
        // A user without the right to edit payables gives none an entry.
        inserirUsuario(2, QStringLiteral("BETO"), QStringLiteral("OPERADOR"), 1);
        usuario.IniciarSessao(2, QStringLiteral("BETO"), QStringLiteral("beto"));
        EXPECT_FALSE(lista.Atribuir(0, QStringLiteral("283")));
        EXPECT_TRUE(ultimaMensagem().contains(QStringLiteral("Você não tem permissão para alterar registros.")))
            << ultimaMensagem().toStdString();
        usuario.IniciarSessao(7, QStringLiteral("ANA"), QStringLiteral("ana"));
        lista.Abrir();
        ASSERT_EQ(lista.Titulos().rowCount(), 2);
    }
    EXPECT_FALSE(lista.Atribuir(0, QStringLiteral("5")));
    ASSERT_TRUE(lista.Atribuir(0, QStringLiteral("283")));
    ASSERT_EQ(lista.Titulos().rowCount(), 1);
    ASSERT_TRUE(lista.Atribuir(0, QStringLiteral("283")));
    EXPECT_EQ(lista.Titulos().rowCount(), 0);
    EXPECT_EQ(linhas(QStringLiteral("SELECT CODIGO, ID_PLANO_CONTA, PLANO_CONTAS FROM FIN_CTAPAGAR ORDER BY CODIGO")),
              (QStringList{QStringLiteral("21|283|2.1.02"), QStringLiteral("22|283|2.1.02")}));

    ASSERT_TRUE(baixarPagar(21, {.pago = {}, .data = QDate(2025, 7, 15)})) << ultimaMensagem().toStdString();
    EXPECT_EQ(dre(), (QStringList{QStringLiteral("6=-540,00"), QStringLiteral("9=-540,00")}));
    EXPECT_EQ(FSemLinha, Currency(0));
}

// ---------------------------------------------------------------------------------------------
// The settlement stores what it shows, and asks the remainder by what was paid and discounted.

TEST_F(FinancasComoForam, ASettlementStoresWhatItShowsAndItsRemainderCountsTheDiscount)
{
    relogio.set(QDateTime(QDate(2025, 7, 1), QTime(9, 0)));
    ASSERT_GT(abrirTurno(QStringLiteral("500,00")), 0);
    const int pagar = lancarPagar(QStringLiteral("CM-2"), QStringLiteral("100,00"), 283);
    relogio.set(QDateTime(QDate(2025, 7, 15), QTime(10, 0)));
    {
        // A date in the future and one before the issue: refused on the date.
        TFrmCtaPagarBaixasLogica l(dm.DBConexao, 1, 7, FCaixa, kTerminal);
        ASSERT_TRUE(l.Abrir(pagar));
        l.IniciarBaixa();
        TCampoBaixa foco = TCampoBaixa::Nenhum;
        for (const QDate& d : {QDate(2025, 7, 16), QDate(2025, 6, 30)}) {
            l.DATA_PAGTO = d;
            tela.answer(true);
            EXPECT_FALSE(l.Baixar(foco));
            EXPECT_EQ(foco, TCampoBaixa::DataPagamento);
        }
    }
    // A charge typed so that it does not read as an amount is left as typed, and F4 refuses it on
    // its field: never settled as if it were 0.
    {
        const struct
        {
            const char* juros;
            const char* multa;
            TCampoBaixa campo;
        } casos[] = {{"2%", "", TCampoBaixa::Juros}, {"", "5,0O", TCampoBaixa::Multa}, {"", "-5", TCampoBaixa::Multa}};
        for (const auto& c : casos) {
            SCOPED_TRACE(std::string(c.juros) + "/" + c.multa);
            TFrmCtaPagarBaixasLogica l(dm.DBConexao, 1, 7, FCaixa, kTerminal);
            ASSERT_TRUE(l.Abrir(pagar));
            l.IniciarBaixa();
            l.DESPESAS_JUROS = QString::fromUtf8(c.juros);
            l.DESPESAS_MULTA = QString::fromUtf8(c.multa);
            l.AtualizarValoresBaixa();
            EXPECT_EQ(l.DESPESAS_JUROS, QString::fromUtf8(c.juros));
            EXPECT_EQ(l.DESPESAS_MULTA, QString::fromUtf8(c.multa));
            tela.answer(true);
            TCampoBaixa foco = TCampoBaixa::Nenhum;
            EXPECT_FALSE(l.Baixar(foco));
            EXPECT_EQ(foco, c.campo);
            EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM FIN_CTAPAGAR WHERE CODIGO = :C AND QUITADO = 'SIM'"),
                                   {{"C", pagar}}),
                      0);
        }
    }
    // 10 % off, 90 paid: nothing left, no remainder offered.
    {
        TFrmCtaPagarBaixasLogica l(dm.DBConexao, 1, 7, FCaixa, kTerminal);
        ASSERT_TRUE(l.Abrir(pagar));
        l.IniciarBaixa();
        l.DESCONTO = QStringLiteral("10");
        l.AtualizarValoresBaixa();
        EXPECT_EQ(l.VALOR_PAGO, QStringLiteral("90,00"));
        tela.clear();
        tela.answer(true);
        TCampoBaixa foco = TCampoBaixa::Nenhum;
        ASSERT_TRUE(l.Baixar(foco)) << ultimaMensagem().toStdString();
        EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM FIN_CTAPAGAR WHERE ID_TITULO_ORIGEM = :C"),
                               {{"C", pagar}}),
                  0);
    }
    // 10 % off, a fine of 5, 50 paid by hand: the fine first, 45 of the value paid and 10 taken
    // off, 45 left (both sides alike).
    const int receber = lancarReceber(QStringLiteral("RC-2"), QStringLiteral("100,00"), 205);
    {
        TFrmCtaReceberBaixasLogica l(dm.DBConexao, 1, 7, FCaixa, kTerminal);
        ASSERT_TRUE(l.Abrir(receber));
        l.IniciarBaixa();
        l.DATA_PAGTO = QDate(2025, 7, 15);
        l.DESCONTO = QStringLiteral("10");
        l.AtualizarValoresBaixa();
        l.DESPESAS_MULTA = QStringLiteral("5");
        l.AtualizarValoresBaixa();
        l.VALOR_PAGO = QStringLiteral("50,00");
        tela.answer(true);
        TCampoBaixa foco = TCampoBaixa::Nenhum;
        ASSERT_TRUE(l.Baixar(foco)) << ultimaMensagem().toStdString();
        EXPECT_TRUE(textosMensagens().join(u'|').contains(QStringLiteral("Saldo Complementar.: 45,00")))
            << textosMensagens().join(u'|').toStdString();
    }
    EXPECT_EQ(linhas(QStringLiteral("SELECT VALOR FROM FIN_CTARECEBER WHERE ID_TITULO_ORIGEM = :C"), {{"C", receber}}),
              QStringList{QStringLiteral("45")});

    // The stored parts that do not add up are refused by the write itself.
    const int outro = lancarPagar(QStringLiteral("CM-3"), QStringLiteral("100,00"), 283);
    TBaixaContaPagar baixa(dm.DBConexao);
    TOperacaoBaixa op;
    op.CODIGO = outro;
    op.EMPRESA = 1;
    op.ID_USUARIO = 7;
    op.PAR_CAIXAID = FCaixa;
    op.TERMINAL = kTerminal;
    TEdicaoBaixa ed;
    ed.DATA_PAGTO = QDate(2025, 7, 15);
    ed.BANCO_CAIXA = QStringLiteral("CAIXA");
    ed.DESPESAS_MULTA = Currency(5);
    ed.DESPESAS_TOTAL = Currency(0);
    ed.VALOR_PAGO = Currency(100);
    EXPECT_THROW(baixa.Baixar(op, ed, false), TErroBaixa);
    ed.DESPESAS_TOTAL = Currency(5);
    ed.VALOR_PAGO = Currency(106);
    EXPECT_THROW(baixa.Baixar(op, ed, false), TErroBaixa);
    EXPECT_EQ(valor(QStringLiteral("SELECT QUITADO FROM FIN_CTAPAGAR WHERE CODIGO = :C"), {{"C", outro}}),
              QStringLiteral("NAO"));
    // And by the database, whatever path writes them.
    executar(QStringLiteral("UPDATE FIN_CTAPAGAR SET DESPESAS_MULTA = 5, DESPESAS_TOTAL = 0, VALOR_PAGO = 105,"
                            " DATA_PAGTO = '2025-07-15' WHERE CODIGO = :C"),
             {{"C", outro}});
    EXPECT_THROW(executar(QStringLiteral("EXECUTE PROCEDURE SPCTAPAGAR_MOVTO(:C, 5, 'BAIXAR', 1, :X, 0, 7, 'T', 'H')"),
                          {{"C", outro}, {"X", FCaixa}}),
                 DbError);
}

// ---------------------------------------------------------------------------------------------
// The safe expects what the drawer held: float 100, cash sales of 300, 100 withdrawn to the safe,
// a payable of 20 paid from the register: the conference expects 280, and the safe ends with its
// opening, the withdrawal and the 280 counted.

TEST_F(FinancasComoForam, TheConferenceExpectsTheDrawersCash)
{
    relogio.set(QDateTime(QDate(2025, 7, 1), QTime(9, 0)));
    const int cofre = [&] {
        executar(QStringLiteral("INSERT INTO COFRE (CODIGO, ID_EMPRESA, STATUS, DATA_ABRE, SALDO_INICIAL, SALDO_FINAL,"
                                " VALOR_DINHEIRO) VALUES (4, 1, 'ABERTO', '2025-07-01', 1000, 1000, 1000)"));
        executar(QStringLiteral("INSERT INTO COFRE_MOVIMENTO (ID_COFRE, ID_EMPRESA, ID_CAIXA, DATA_LANCAMENTO, ESPECIE, DC,"
                                " HISTORICO, VL_CREDITO, VL_DEBITO, CONFERIDO) VALUES (4, 1, 0, '2025-07-01', 'DINHEIRO',"
                                " 'CREDITO', 'Saldo Inicial Cofre', 1000, 0, 'SIM')"));
        return 4;
    }();
    ASSERT_GT(abrirTurno(QStringLiteral("100,00")), 0);
    // Two cash sales, as the counter posts their money.
    for (const char* v : {"180", "120"})
        executar(QStringLiteral("INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, DATA, TIPO_MOVIMENTO, ESPECIE, DC,"
                                " VLR_CREDITO, VLR_DEBITO, HISTORICO, EFETIVADO, STATUS_MOVIMENTO, ESTORNADO)"
                                " VALUES (:C, 1, '2025-07-01', 'VENDA', 'DINHEIRO', 'CREDITO', :V, 0, 'VENDA',"
                                " 'SIM', 'ATIVO', 'NAO')"),
                 {{"C", FCaixa}, {"V", moeda(v)}});
    TMovimentoCaixaLogica sangria(dm, TMovimentoCaixaLogica::TOperacao::Sangria);
    sangria.AoCriar();
    ASSERT_TRUE(sangria.CarregarOperador());
    sangria.SelecionarTipo(TMovimentoCaixaLogica::TTipo::Cofre);
    sangria.CaixaBancoID = cofre;
    sangria.ValorTexto = QStringLiteral("100,00");
    sangria.Senha = QStringLiteral("SEGREDO");
    ASSERT_TRUE(sangria.Concluir()) << ultimaMensagem().toStdString();
    const int pagar = lancarPagar(QStringLiteral("LUZ"), QStringLiteral("20,00"), 283);
    ASSERT_TRUE(baixarPagar(pagar, {.pago = {}, .data = QDate(2025, 7, 1)})) << ultimaMensagem().toStdString();
    fecharCaixa();

    TFrmCofreLogica janela(dm.DBConexao, 1, 7, QStringLiteral("ANA"), kTerminal);
    janela.AtualizarBotoesCofre();
    janela.AtualizarCofre();
    ASSERT_TRUE(janela.ConferirCaixa(0)) << ultimaMensagem().toStdString();
    TModeloConferencia& contagem = janela.QryConfereCofre();
    QStringList esperado;
    for (int i = 0; i < contagem.rowCount(); ++i)
        esperado << contagem.field(i, QStringLiteral("ESPECIE")).asString() + u'=' +
                        FormatFloat(u"#,##0.00", contagem.field(i, QStringLiteral("VALOR_CAIXA")).asCurrency());
    EXPECT_EQ(esperado, QStringList{QStringLiteral("DINHEIRO=280,00")});
    // An exact drawer shows no difference; the safe counts each withdrawal once.
    const int cContado = contagem.columnIndex(QStringLiteral("VL_CREDITO"));
    ASSERT_TRUE(contagem.setData(contagem.index(0, cContado), QStringLiteral("280,00")));
    tela.answer(true);
    ASSERT_TRUE(janela.ConfirmarConferencia()) << ultimaMensagem().toStdString();
    EXPECT_EQ(linhas(QStringLiteral("SELECT DIFERENCA FROM COFRE_MOVIMENTO WHERE TIPO_MOVIMENTO = 'CONFERENCIA'")),
              QStringList{QStringLiteral("0")});
    EXPECT_EQ(TPostagemCofre(dm.DBConexao).SaldoDinheiro(cofre), Currency(1000 + 100 + 280));
}

// ---------------------------------------------------------------------------------------------
// A reversal finds its own movements: a typed document in the settlements' form is refused by the
// bank entry and by the database; one an older version left beside a settlement stays when the
// settlement is reversed.

TEST_F(FinancasComoForam, AReservedDocumentIsRefusedAndAReversalLeavesTheTypedEntryBesideIt)
{
    relogio.set(QDateTime(QDate(2025, 7, 1), QTime(9, 0)));
    ASSERT_GT(abrirTurno(QStringLiteral("500,00")), 0);
    const int pagar = lancarPagar(QStringLiteral("CM-4"), QStringLiteral("100,00"), 283);
    const QString reservado = QStringLiteral("CTAPAGAR:%1").arg(pagar);

    TFormLancamentoBancarioLogica entrada(dm.DBConexao, 1, 7);
    entrada.NovoLancamento();
    entrada.Conta = 0;
    entrada.Valor = QStringLiteral("30,00");
    entrada.Historico = QStringLiteral("DEPÓSITO");
    entrada.Documento = reservado.toLower();
    tela.clear();
    EXPECT_FALSE(entrada.SalvarLancamento());
    EXPECT_EQ(entrada.ValidarLancamento(), TCampoBancario::Documento);
    EXPECT_EQ(ultimaMensagem(), TBaixaTitulo::MensagemDocumentoReservado(reservado.toLower()));
    TMovimentoBancario m;
    m.EMPRESA = 1;
    m.DATA = QDate(2025, 7, 1);
    m.CTA_CORRENTE = 3;
    m.DC = QStringLiteral("CREDITO");
    m.VLR_CREDITO = Currency(30);
    m.DOCUMENTO = reservado;
    m.HISTORICO = QStringLiteral("DEPÓSITO");
    m.EFETIVADO = QStringLiteral("SIM");
    EXPECT_THROW(TPostagemBancaria(dm.DBConexao).Lancar(m), DbError);
    EXPECT_EQ(saldoBanco(), Currency(1500));

    // An older version's entry typed with that document, pending, left as it was written.
    executar(QStringLiteral("ALTER TRIGGER CONTA_MOV_DOC_RESERVADO INACTIVE"));
    executar(QStringLiteral("INSERT INTO CONTA_CORRENTE_MOVIMENTO (EMPRESA, CTA_CORRENTE, DATA, DC, VLR_CREDITO, VLR_DEBITO,"
                            " DOCUMENTO, HISTORICO, EFETIVADO) VALUES (1, 3, '2025-07-01', 'CREDITO', 30, 0, :D, 'DEPÓSITO',"
                            " 'NAO')"),
             {{"D", reservado}});
    executar(QStringLiteral("ALTER TRIGGER CONTA_MOV_DOC_RESERVADO ACTIVE"));

    ASSERT_TRUE(baixarPagar(pagar, {.pago = {}, .data = QDate(2025, 7, 1), .contaBanco = QStringLiteral("3")}))
        << ultimaMensagem().toStdString();
    EXPECT_EQ(saldoBanco(), Currency(1400));
    {
        TFrmCtaPagarBaixasLogica l(dm.DBConexao, 1, 7, FCaixa, kTerminal);
        ASSERT_TRUE(l.Abrir(pagar));
        tela.answer(true);
        ASSERT_TRUE(l.Estornar()) << ultimaMensagem().toStdString();
    }
    EXPECT_EQ(saldoBanco(), Currency(1500));
    EXPECT_EQ(linhas(QStringLiteral("SELECT DOCUMENTO, VLR_CREDITO, EFETIVADO FROM CONTA_CORRENTE_MOVIMENTO"
                                    " WHERE DOCUMENTO STARTING WITH 'CTAPAGAR'")),
              QStringList{reservado + QStringLiteral("|30|NAO")});
}

// ---------------------------------------------------------------------------------------------
// One cost of the goods: the income statement's cost line and the analysis page's "Lucro Bruto"
// both subtract the posted purchases of the period by their total (a purchase not yet posted, and
// a cancelled sale, count on neither page).

TEST_F(FinancasComoForam, TheCostLineAndLucroBrutoSubtractTheSamePurchases)
{
    relogio.set(QDateTime(QDate(2025, 7, 31), QTime(9, 0)));
    for (const auto& [codigo, status, operacao, total, custo] :
         {std::tuple{51, "FATURADO", "SAIDA", "250", "140.5"}, std::tuple{52, "FATURADO", "SAIDA", "100", "59.5"},
          std::tuple{53, "CANCELADO", "CANCELADO", "80", "50"}})
        executar(QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, STATUS, OPERACAO, NFE_TRANSMITIDO, TIPO_NF, EMISSAO,"
                                " TOTAL_NF, VLR_CUSTO_PRODUTO, ID_PLANO_CONTAS, NOME_TERMINAL) VALUES (:C, 1, :S, :O, 'NAO',"
                                " 'NFCE', '2025-07-10', :T, :K, 205, 'CAIXA-01')"),
                 {{"C", codigo}, {"S", QString::fromLatin1(status)}, {"O", QString::fromLatin1(operacao)},
                  {"T", QString::fromLatin1(total)}, {"K", QString::fromLatin1(custo)}});
    executar(QStringLiteral("INSERT INTO COMPRAS (CODIGO, EMPRESA, FORNECEDOR, DATA, TOTAL_NF, ID_PLANO_CONTAS, ATUALIZADO)"
                            " VALUES (61, 1, 5, '2025-07-05', 120.25, 229, 'SIM')"));
    executar(QStringLiteral("INSERT INTO COMPRAS (CODIGO, EMPRESA, FORNECEDOR, DATA, TOTAL_NF, ID_PLANO_CONTAS, ATUALIZADO)"
                            " VALUES (62, 1, 5, '2025-07-06', 4000, 229, 'NAO')"));
    // A posted purchase whose entry is an expense's, not the goods': on its own line, on neither
    // cost.
    executar(QStringLiteral("INSERT INTO COMPRAS (CODIGO, EMPRESA, FORNECEDOR, DATA, TOTAL_NF, ID_PLANO_CONTAS, ATUALIZADO)"
                            " VALUES (63, 1, 5, '2025-07-07', 30, 283, 'SIM')"));

    // Sold 350,00, bought and posted 120,25 of goods: gross profit 229,75 on both pages.
    EXPECT_EQ(dre(), (QStringList{QStringLiteral("1=350,00"), QStringLiteral("3=350,00"), QStringLiteral("4=-120,25"),
                                  QStringLiteral("5=229,75"), QStringLiteral("6=-30,00"), QStringLiteral("9=199,75")}));
    EXPECT_EQ(FSemLinha, Currency(0));
    TFrmDemonstrativosLogica analise(dm.DBConexao);
    analise.DataInicio = QDate(2025, 7, 1);
    analise.DataFim = QDate(2025, 7, 31);
    analise.Empresa = 1;
    ASSERT_TRUE(analise.AtualizarDemonstrativo(TTipoDemonstrativo::tdAnaliseVendas)) << ultimaMensagem().toStdString();
    EXPECT_EQ(analise.Cards().TOTAL_NF, Currency(350));
    EXPECT_EQ(analise.Cards().LUCRO_BRUTO, ValorDigitado::Valor(QStringLiteral("229,75")));
}

// ---------------------------------------------------------------------------------------------
// The instalment book prints open store-credit titles only; the bank window's totals count what
// is in force and its transfer filter lists transfers.

TEST_F(FinancasComoForam, SlipsForWhatIsOwedAndBankTotalsInForce)
{
    for (const auto& [codigo, quitado, especie] :
         {std::tuple{31, "NAO", "CREDITOLOJA"}, std::tuple{32, "SIM", "CREDITOLOJA"}, std::tuple{33, "CENCELADO", "CREDITOLOJA"},
          std::tuple{34, "NAO", "CHEQUE"}})
        executar(QStringLiteral("INSERT INTO FIN_CTARECEBER (CODIGO, EMPRESA, CLIENTE, DATA, VENCIMENTO, DOCUMENTO, VALOR,"
                                " QUITADO, ESPECIE, NOTAFISCAL, ID_PLANO_CONTA) VALUES (:C, 1, 9, '2025-07-01', '2025-07-31',"
                                " :D, 10, :Q, :E, '900', 205)"),
                 {{"C", codigo}, {"D", QString::number(codigo)}, {"Q", QString::fromLatin1(quitado)},
                  {"E", QString::fromLatin1(especie)}});
    EXPECT_EQ(linhas(QStringLiteral("SELECT CODIGO FROM VIEW_BOLETOS WHERE NOTAFISCAL = '900'")), QStringList{QStringLiteral("31")});

    relogio.set(QDateTime(QDate(2025, 7, 10), QTime(9, 0)));
    executar(QStringLiteral("INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, BANCO, AGENCIA, CTA_CORRENTE, NOME_CORRENTISTA,"
                            " SALDOINICIAL, SALDO, ATIVO) VALUES (4, 1, 341, '0001', '999', 'RESERVA', 0, 0, 'SIM')"));
    TPostagemBancaria postagem(dm.DBConexao);
    TMovimentoBancario m;
    m.EMPRESA = 1;
    m.DATA = QDate(2025, 7, 10);
    m.CTA_CORRENTE = 3;
    m.DC = QStringLiteral("CREDITO");
    m.VLR_CREDITO = Currency(50);
    m.DOCUMENTO = QStringLiteral("DOC1");
    m.HISTORICO = QStringLiteral("DEPÓSITO");
    m.EFETIVADO = QStringLiteral("SIM");
    (void)postagem.Lancar(m);
    m.DOCUMENTO = QStringLiteral("DOC2");
    m.EFETIVADO = QStringLiteral("NAO");
    (void)postagem.Lancar(m);
    TDadosTransferencia t;
    t.EMPRESA = 1;
    t.ID_USUARIO = 7;
    t.DATA = QDate(2025, 7, 10);
    t.ORIGEM = 3;
    t.DESTINO = 4;
    t.VALOR = Currency(20);
    t.HISTORICO = QStringLiteral("RESERVA");
    t.DOCUMENTO = QStringLiteral("TRANSF1");
    postagem.Transferir(t);

    TFrmMovimentacoesBancariasLogica janela(dm.DBConexao, 1, 7);
    janela.CarregarContas();
    janela.Filtros.DataInicial = QDate(2025, 7, 1);
    janela.Filtros.DataFinal = QDate(2025, 7, 31);
    ASSERT_EQ(janela.Atualizar(), TFrmMovimentacoesBancariasLogica::TResultado::Atualizado);
    // The pending 50 is listed and not added: 50 + 20 in, 20 out.
    EXPECT_EQ(janela.TotalEntradas(), Currency(70));
    EXPECT_EQ(janela.TotalSaidas(), Currency(20));
    janela.Filtros.TipoOperacao = QStringLiteral("TRANSFERÊNCIA");
    ASSERT_EQ(janela.Atualizar(), TFrmMovimentacoesBancariasLogica::TResultado::Atualizado);
    EXPECT_EQ(janela.Modelo().rowCount(), 2);
}

} // namespace
