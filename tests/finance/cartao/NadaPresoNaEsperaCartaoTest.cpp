// The card windows on a row another terminal holds: the single settlement and reversal, the batch
// settlement and reversal each take the rows' sale first, then the rows, then the account (the
// one order of locks), and a row held past the lock's wait (one second on the test database) is
// told by name in the window's message body, nothing written; never taken for a row settled or of
// another company.

#include <algorithm>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "finance/cartao/TFrmBaixarCartaoLogica.h"
#include "finance/cartao/TFrmBaixarCartaoLoteLogica.h"
#include "finance/cartao/TFrmControleCartaoLogica.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "tests/finance/cartao/CartoesTeste.h"

namespace {

class NadaPresoNaEsperaCartao : public Cartoes
{
protected:
    // "balance|rows (QUITADO)|movements": what none of the refused postings may change.
    QString estado()
    {
        return saldo(1) + u'|' +
               valor(QStringLiteral("SELECT LIST(TRIM(QUITADO), ' ') FROM (SELECT QUITADO FROM FIN_CARTAO ORDER BY CODIGO)")) +
               u'|' + QString::number(quantidadeMovimentos());
    }
};

TEST_F(NadaPresoNaEsperaCartao, HeldRowIsToldByNameAndNothingIsWritten)
{
    const int abertaA = cartao(QStringLiteral("40/001"), QStringLiteral("100"), venda, QDate(2025, 8, 1));
    const int abertaB = cartao(QStringLiteral("40/002"), QStringLiteral("100"), venda, QDate(2025, 9, 1));
    const int avulsa = cartao(QStringLiteral("41/001"), QStringLiteral("50"), venda, QDate(2025, 8, 1));
    const QList<int> lote{cartao(QStringLiteral("42/001"), QStringLiteral("30"), venda, QDate(2025, 8, 1)),
                          cartao(QStringLiteral("42/002"), QStringLiteral("30"), venda, QDate(2025, 9, 1))};
    {
        TFrmBaixarCartaoLogica l(dm.DBConexao, origem());
        ASSERT_TRUE(l.Abrir(avulsa));
        l.PrepararBaixa();
        l.DATA_PAGTO = pagamento;
        l.CalcularLiquido();
        l.CONTACAIXA = 1;
        TCampoBaixaCartao foco;
        ASSERT_TRUE(l.Baixar(foco));
    }
    TBaixaCartao(dm.DBConexao, origem()).BaixarLote({{lote[0], lote[1]}, pagamento, 1, Currency(60)});
    const QString antes = estado();

    // What the other terminal holds, and the name the window must read (%1: the first card row the
    // act takes, by ascending code).
    struct Trava
    {
        const char* nome;
        const char* sql;
        const char* texto;
    };
    const QList<Trava> travas{
        {"the sale", "SELECT CODIGO FROM VENDAS WHERE CODIGO = 123 WITH LOCK",
         "Outro terminal está gravando a venda 123; tente de novo.\r\nNada foi gravado."},
        {"the card row", "SELECT CODIGO FROM FIN_CARTAO WHERE CODIGO = %1 WITH LOCK",
         "Outro terminal está gravando a parcela de cartão %1 da venda 123; tente de novo.\r\nNada foi gravado."},
        {"the account", "UPDATE CONTA_CORRENTE SET SALDO = SALDO WHERE CODIGO = 1",
         "Outro terminal está gravando a conta corrente 1; tente de novo.\r\nNada foi gravado."},
    };
    // The user's act in each window; true when it posted.
    struct Acao
    {
        const char* nome;
        // The first card row it locks.
        int primeira;
        std::function<bool()> fazer;
    };
    const QList<Acao> acoes{
        {"single settlement", abertaA,
         [&] {
             TFrmBaixarCartaoLogica l(dm.DBConexao, origem());
             EXPECT_TRUE(l.Abrir(abertaA));
             l.PrepararBaixa();
             l.DATA_PAGTO = pagamento;
             l.CalcularLiquido();
             l.CONTACAIXA = 1;
             TCampoBaixaCartao foco;
             return l.Baixar(foco);
         }},
        {"single reversal", avulsa,
         [&] {
             TFrmBaixarCartaoLogica l(dm.DBConexao, origem());
             EXPECT_TRUE(l.Abrir(avulsa));
             tela.answer(true);
             return l.Estornar();
         }},
        {"batch settlement", std::min(abertaA, abertaB),
         [&] {
             TFrmControleCartaoLogica browser(dm.DBConexao, origem());
             browser.AtualizarCartoes();
             return browser.BaixarLote({browser.Abertos().rowOfKey(abertaA), browser.Abertos().rowOfKey(abertaB)},
                                       [](TFrmBaixarCartaoLoteLogica& d) {
                                           d.Conta = 1;
                                           return true;
                                       });
         }},
        {"batch reversal", std::min(lote[0], lote[1]),
         [&] {
             TFrmControleCartaoLogica browser(dm.DBConexao, origem());
             browser.AtualizarCartoes();
             tela.answer(true);
             return browser.EstornarLote(browser.Quitados().rowOfKey(lote[1]));
         }},
    };
    for (const Trava& t : travas) {
        for (const Acao& a : acoes) {
            SCOPED_TRACE(std::string(t.nome) + " held, " + a.nome);
            Connection outra;
            outra.open(banco.banco().params());
            Transaction segura(outra);
            segura.start();
            const QString sql = QString::fromUtf8(t.sql).replace(QStringLiteral("%1"), QString::number(a.primeira));
            Query q(outra, sql);
            q.setTransaction(&segura);
            if (sql.startsWith(u"SELECT")) {
                q.open();
                q.close();
            } else {
                q.execute();
            }
            tela.clear();
            EXPECT_FALSE(a.fazer());
            segura.rollback();
            outra.close();
            const QString texto = QString::fromUtf8(t.texto).replace(QStringLiteral("%1"), QString::number(a.primeira));
            EXPECT_EQ(avisos().value(avisos().size() - 1), texto) << avisos().join(u'\n').toStdString();
            EXPECT_EQ(estado(), antes);
        }
    }
}

} // namespace
