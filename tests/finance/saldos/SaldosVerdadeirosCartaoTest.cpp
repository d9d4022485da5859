// A card batch's reversal takes its credit out of the bank account as a single title's reversal
// does: never below zero, refused with the same words and nothing changed; with money enough
// both go through. The settlements, the bank debit between and the reversals are the windows'.

#include <gtest/gtest.h>

#include "finance/banco/TPostagemBancaria.h"
#include "finance/cartao/TFrmBaixarCartaoLogica.h"
#include "finance/cartao/TFrmControleCartaoLogica.h"
#include "tests/finance/cartao/CartoesTeste.h"

namespace {

struct CasoEstorno
{
    const char* nome;
    bool lote;
    // What is left in account 1 once the credit went in and a debit took the rest out.
    const char* sobra;
    bool estorna;
};

void PrintTo(const CasoEstorno& c, std::ostream* os)
{
    *os << c.nome;
}

class SaldosVerdadeirosCartao : public Cartoes, public ::testing::WithParamInterface<CasoEstorno>
{
protected:
    // A payment out of account 1 through the bank entry, leaving `sobra`.
    void debitarAte(const Currency& sobra)
    {
        TMovimentoBancario m;
        m.EMPRESA = 1;
        m.CTA_CORRENTE = 1;
        m.DATA = pagamento;
        m.DC = QStringLiteral("DEBITO");
        m.VLR_DEBITO = Currency::fromText(saldo(1)) - sobra;
        m.DOCUMENTO = QStringLiteral("PAGTO-1");
        m.HISTORICO = QStringLiteral("FORNECEDOR");
        m.EFETIVADO = QStringLiteral("SIM");
        m.ID_USUARIO = 1;
        TPostagemBancaria(dm.DBConexao).Lancar(m);
    }
};

TEST_P(SaldosVerdadeirosCartao, ABatchReversalChecksTheBankBalanceAsASingleReversalDoes)
{
    const CasoEstorno& c = GetParam();
    const int a = cartao(QStringLiteral("40/001"), QStringLiteral("100"), venda, QDate(2025, 8, 1));
    const int b = cartao(QStringLiteral("40/002"), QStringLiteral("60"), venda, QDate(2025, 9, 1));
    if (c.lote) {
        TBaixaCartao(dm.DBConexao, origem()).BaixarLote({{a, b}, pagamento, 1, Currency(150)});
    } else {
        TBaixaTituloCartao t;
        t.CODIGO = a;
        t.DATA_PAGTO = pagamento;
        t.VALOR_PAGO = Currency(100);
        t.CONTACAIXA = 1;
        TBaixaCartao(dm.DBConexao, origem()).BaixarTitulo(t);
    }
    debitarAte(Currency::fromText(QString::fromLatin1(c.sobra)));
    const QString antes = QStringList{linha(a), linha(b), QString::number(quantidadeMovimentos()), saldo(1)}.join(u'\n');

    tela.clear();
    tela.answer(true);
    bool estornou = false;
    QString recusa;
    if (c.lote) {
        TFrmControleCartaoLogica browser(dm.DBConexao, origem());
        browser.AtualizarCartoes();
        estornou = browser.EstornarLote(browser.Quitados().rowOfKey(a));
        recusa = avisos().value(avisos().size() - 1);
    } else {
        TFrmBaixarCartaoLogica titulo(dm.DBConexao, origem());
        ASSERT_TRUE(titulo.Abrir(a));
        estornou = titulo.Estornar();
        recusa = ultimoTitulo();
    }
    EXPECT_EQ(estornou, c.estorna) << avisos().join(u'\n').toStdString();
    if (c.estorna) {
        EXPECT_EQ(Currency::fromText(saldo(1)), Currency(0));
        EXPECT_TRUE(linha(a).startsWith(QStringLiteral("NAO|PENDENTE")));
    } else {
        EXPECT_EQ(recusa, QStringLiteral("Saldo insuficiente na conta corrente!"));
        EXPECT_EQ(QStringList({linha(a), linha(b), QString::number(quantidadeMovimentos()), saldo(1)}).join(u'\n'), antes);
    }
    EXPECT_EQ(diferenca(1), QStringLiteral("0"));
}

INSTANTIATE_TEST_SUITE_P(Casos, SaldosVerdadeirosCartao,
                         ::testing::Values(CasoEstorno{"AvulsoComSaldo", false, "100", true},
                                           CasoEstorno{"AvulsoSemSaldo", false, "99,99", false},
                                           CasoEstorno{"LoteComSaldo", true, "150", true},
                                           CasoEstorno{"LoteSemSaldo", true, "149,99", false}),
                         [](const auto& caso) { return std::string(caso.param.nome); });

} // namespace
