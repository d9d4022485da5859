// A card instalment settled in a batch shares the batch's one bank credit: it is reversed with its
// batch, never alone. What decides is the row as stored when the reversal locks it, not the list
// the browser showed, which another terminal may have made stale.

#include <functional>

#include <gtest/gtest.h>

#include "finance/cartao/TFrmBaixarCartaoLogica.h"
#include "finance/cartao/TFrmControleCartaoLogica.h"
#include "tests/finance/cartao/CartoesTeste.h"

namespace {

class SaldosFinanceirosCartao : public Cartoes
{
protected:
    void SetUp() override
    {
        Cartoes::SetUp();
        a = cartao(QStringLiteral("40/001"), QStringLiteral("100"), venda, QDate(2025, 8, 1));
        b = cartao(QStringLiteral("40/002"), QStringLiteral("60"), venda, QDate(2025, 9, 1));
    }
    void baixarSozinho(int codigo)
    {
        TBaixaTituloCartao t;
        t.CODIGO = codigo;
        t.DATA_PAGTO = pagamento;
        t.VALOR_PAGO = Currency(1);
        t.CONTACAIXA = 1;
        TBaixaCartao(dm.DBConexao, origem()).BaixarTitulo(t);
    }
    void baixarEmLote() { TBaixaCartao(dm.DBConexao, origem()).BaixarLote({{a, b}, pagamento, 1, Currency(150)}); }
    // What another terminal does between the list and the click: its own reversal of what the row
    // was, then the other kind of settlement.
    void estornarOQueFor(int codigo)
    {
        TBaixaCartao outro(dm.DBConexao, origem());
        if (valor(QStringLiteral("SELECT COALESCE(LOTE_DOCUMENTO, '') FROM FIN_CARTAO WHERE CODIGO = :C"), {{"C", codigo}})
                .isEmpty())
            outro.EstornarTitulo(codigo);
        else
            outro.EstornarLote(outro.LerLote(codigo));
    }
    // "Estornar" of the browser on row `codigo` of the list it holds: the batch's reversal or the
    // single-title window, as the list tells; its question answered Yes when it is asked (a batch
    // that is no batch is refused first).
    bool estornarPelaLista(TFrmControleCartaoLogica& browser, int codigo, bool pergunta = true)
    {
        const int linhaNaLista = browser.Quitados().rowOfKey(codigo);
        if (pergunta)
            tela.answer(true);
        if (browser.AcaoEstornar(linhaNaLista) == TAcaoCartao::Lote)
            return browser.EstornarLote(linhaNaLista);
        TFrmBaixarCartaoLogica titulo(dm.DBConexao, origem());
        EXPECT_TRUE(titulo.Abrir(codigo));
        return titulo.Estornar();
    }
    QString estado()
    {
        return QStringList{linha(a), linha(b), QString::number(quantidadeMovimentos()), saldo(1), diferenca(1)}.join(u'\n');
    }

    int a = 0;
    int b = 0;
};

TEST_F(SaldosFinanceirosCartao, ABatchRowIsReversedOnlyWithItsBatchWhateverTheListShowed)
{
    const QString refusaLote = QStringLiteral("Este título faz parte da baixa em lote LOTE-20250731102030 (2 registros): "
                                              "estorne o lote inteiro pelo Histórico do Controle de Cartão.");
    const QString naoELote = QStringLiteral("Este título não faz parte de uma baixa em lote. Atualize a lista.");
    const struct
    {
        const char* nome;
        // How the rows were settled when the list was read, and what another terminal did after.
        std::function<void()> antesDaLista;
        std::function<void()> depoisDaLista;
        // The refusal shown (a single window's failure is the title of "Erro ao estornar
        // documento", the browser's refusal its own message).
        QString recusa;
        bool pelaJanela;
    } casos[] = {
        {"lote na lista e no banco", [&] { baixarEmLote(); }, [] {}, refusaLote, false},
        {"avulso na lista, lote no banco",
         [&] { baixarSozinho(a); },
         [&] {
             estornarOQueFor(a);
             baixarEmLote();
         },
         refusaLote, true},
        {"lote na lista, avulso no banco",
         [&] { baixarEmLote(); },
         [&] {
             estornarOQueFor(a);
             baixarSozinho(a);
         },
         naoELote, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        c.antesDaLista();
        TFrmControleCartaoLogica browser(dm.DBConexao, origem());
        browser.AtualizarCartoes();
        c.depoisDaLista();
        const QString antes = estado();

        tela.clear();
        // The single window's own "Estornar" on a row of the batch is the first refusal of all.
        if (!c.pelaJanela && c.recusa == refusaLote) {
            TFrmBaixarCartaoLogica titulo(dm.DBConexao, origem());
            ASSERT_TRUE(titulo.Abrir(a));
            tela.answer(true);
            EXPECT_FALSE(titulo.Estornar());
            EXPECT_EQ(ultimoTitulo(), refusaLote);
            EXPECT_EQ(estado(), antes);
            // The batch itself reverses whole.
            tela.clear();
            EXPECT_TRUE(estornarPelaLista(browser, a)) << avisos().join(u'\n').toStdString();
            EXPECT_EQ(linha(a), QStringLiteral("NAO|PENDENTE||||0.0000||"));
            EXPECT_EQ(linha(b), QStringLiteral("NAO|PENDENTE||||0.0000||"));
            EXPECT_EQ(quantidadeMovimentos(), 0);
            EXPECT_EQ(saldo(1), QStringLiteral("1000"));
            EXPECT_EQ(diferenca(1), QStringLiteral("0"));
        } else {
            EXPECT_FALSE(estornarPelaLista(browser, a, c.recusa != naoELote));
            EXPECT_EQ(c.pelaJanela ? ultimoTitulo() : avisos().last(), c.recusa) << avisos().join(u'\n').toStdString();
            EXPECT_EQ(estado(), antes);
            EXPECT_EQ(diferenca(1), QStringLiteral("0"));
        }
        // Back to two open rows for the next case.
        for (const int codigo : {a, b})
            if (linha(codigo).startsWith(u"SIM"))
                estornarOQueFor(codigo);
        ASSERT_EQ(quantidadeMovimentos(), 0);
        ASSERT_EQ(saldo(1), QStringLiteral("1000"));
    }
}

} // namespace
