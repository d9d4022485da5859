// The one way finance code posts to a bank account, and the balance rule every poster keeps:
// effective movements move SALDO in their own transaction, pending ones do not, a refusing debit
// never overdraws, and an entry or a transfer is written whole or not at all.

#include <random>

#include <gtest/gtest.h>

#include "core/TUtilitarios.h"
#include "finance/banco/TMovimentoContaCorrente.h"
#include "finance/banco/TPostagemBancaria.h"
#include "finance/banco/TSaldoContaCorrente.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/TransactionGuard.h"
#include "platform/money/Clock.h"
#include "tests/finance/banco/MovimentosBancariosTeste.h"

namespace {

class PostagemBancaria : public MovimentosBancarios
{
protected:
    void SetUp() override
    {
        MovimentosBancarios::SetUp();
        conta(1, QStringLiteral("ITAU LOJA"), QStringLiteral("100"));
        conta(2, QStringLiteral("CAIXA ECONOMICA"), QStringLiteral("50,5"));
        conta(3, QStringLiteral("NUBANK"), QStringLiteral("0"));
    }
    TMovimentoBancario mov(int conta, const char* dc, const char* valor, const char* efetivado = "SIM")
    {
        TMovimentoBancario m;
        m.EMPRESA = 1;
        m.CTA_CORRENTE = conta;
        m.DATA = Clock::today();
        m.DC = QString::fromLatin1(dc);
        (m.DC == u"CREDITO" ? m.VLR_CREDITO : m.VLR_DEBITO) = Currency::fromText(QString::fromLatin1(valor));
        m.HISTORICO = QStringLiteral("TESTE");
        m.EFETIVADO = QString::fromLatin1(efetivado);
        m.ID_USUARIO = 1;
        return m;
    }
    TDadosTransferencia transferencia(int origem, int destino, const char* valor)
    {
        TDadosTransferencia d;
        d.EMPRESA = 1;
        d.ID_USUARIO = 1;
        d.DATA = Clock::today();
        d.ORIGEM = origem;
        d.DESTINO = destino;
        d.DescricaoOrigem = QStringLiteral("ORIGEM");
        d.DescricaoDestino = QStringLiteral("DESTINO");
        d.VALOR = Currency::fromText(QString::fromLatin1(valor));
        d.HISTORICO = QStringLiteral("Transferência entre contas");
        d.DOCUMENTO = QStringLiteral("TRANSF20250731102030");
        return d;
    }
    // Makes the database refuse every change of account 2's balance.
    void recusarSaldoDaConta2()
    {
        executar(QStringLiteral("CREATE TRIGGER TESTE_FALHA_SALDO FOR CONTA_CORRENTE ACTIVE BEFORE UPDATE POSITION 10 AS\n"
                                "BEGIN\n"
                                "  IF (NEW.CODIGO = 2 AND NEW.SALDO IS DISTINCT FROM OLD.SALDO) THEN\n"
                                "    EXCEPTION ZAVO_ERRO 'Falha simulada no saldo';\n"
                                "END"));
    }
    QString estado()
    {
        return QStringLiteral("%1|%2|%3|%4").arg(saldo(1), saldo(2), saldo(3)).arg(quantidadeMovimentos());
    }
};

TEST_F(PostagemBancaria, MovementsKeepTheBalanceRule)
{
    Connection& c = dm.DBConexao;
    TMovimentoContaCorrente movimento(c);
    {
        TransactionGuard g(c);
        movimento.Lancar(mov(1, "CREDITO", "30,25"));
        movimento.Lancar(mov(1, "DEBITO", "10,0050"));
        movimento.Lancar(mov(1, "CREDITO", "999", "NAO"));
        EXPECT_TRUE(movimento.DebitarComSaldo(2, Currency::fromText(u"50,5")));
        EXPECT_FALSE(movimento.DebitarComSaldo(2, Currency::fromText(u"0,0001")));
        EXPECT_FALSE(movimento.DebitarComSaldo(99, Currency(1)));
        EXPECT_THROW(movimento.MoverSaldo(99, Currency(1), Currency(0)), PlatformError);
        g.commit();
    }
    EXPECT_EQ(saldo(1), QStringLiteral("120,245"));
    EXPECT_EQ(saldo(2), QStringLiteral("0"));
    EXPECT_EQ(valor(QStringLiteral("SELECT MES || '/' || ANO || '|' || EXTRACT(HOUR FROM DATA_CRIACAO) || '|' ||"
                                   " EXTRACT(HOUR FROM DATA_ATUALIZACAO) FROM CONTA_CORRENTE_MOVIMENTO ROWS 1")),
              QStringLiteral("7/2025|10|10"));
    // The debit of 50,5 moved the balance outside a movement; the rule sees it as a difference.
    EXPECT_EQ(diferenca(1), QStringLiteral("0"));
    EXPECT_EQ(diferenca(2), QStringLiteral("-50,5"));
    EXPECT_EQ(TSaldoContaCorrente(c).RecalcularSaldo(2).toText(2), QStringLiteral("50,50"));
    EXPECT_EQ(diferenca(2), QStringLiteral("0"));

    // Removing a movement undoes its balance change; a pending one had none.
    const QString efetivo = valor(QStringLiteral("SELECT CODIGO FROM CONTA_CORRENTE_MOVIMENTO WHERE VLR_CREDITO = 30.25"));
    const QString pendente = valor(QStringLiteral("SELECT CODIGO FROM CONTA_CORRENTE_MOVIMENTO WHERE EFETIVADO = 'NAO'"));
    {
        TransactionGuard g(c);
        EXPECT_TRUE(movimento.ExcluirMovimento(efetivo.toInt()));
        EXPECT_TRUE(movimento.ExcluirMovimento(pendente.toInt()));
        EXPECT_FALSE(movimento.ExcluirMovimento(4242));
        g.commit();
    }
    EXPECT_EQ(saldo(1), QStringLiteral("89,995"));
    EXPECT_EQ(diferenca(1), QStringLiteral("0"));

    // A movement never commits alone.
    EXPECT_THROW(movimento.Lancar(mov(1, "CREDITO", "1")), InvalidOperationError);
    EXPECT_THROW((void)TSaldoContaCorrente(c).ConferirSaldo(99), PlatformError);
}

// The sale's PIX credit goes through the postings helper, inside the caller's transaction or on
// its own: effective moves SALDO, pending does not, and the rule agrees either way.
TEST_F(PostagemBancaria, SalePixCreditKeepsTheRule)
{
    TUtilitarios::SQLInserirValorBanco(TDateTime::fromDate(Clock::today()), Currency(0), Currency::fromText(u"30,25"),
                                       QStringLiteral("SIM"), 0, QStringLiteral("CREDITO"), QStringLiteral("PIX"),
                                       QStringLiteral("PDV: 1"), QStringLiteral("CAIXA01"), 3, 1);
    TUtilitarios::SQLInserirValorBanco(TDateTime::fromDate(Clock::today()), Currency(0), Currency::fromText(u"7"),
                                       QStringLiteral("NAO"), 0, QStringLiteral("CREDITO"), QStringLiteral("PIX"),
                                       QStringLiteral("PDV: 2"), QStringLiteral("CAIXA01"), 3, 1);
    EXPECT_EQ(saldo(3), QStringLiteral("30,25"));
    EXPECT_EQ(diferenca(3), QStringLiteral("0"));
}

// Entries (effective and pending), transfers and PIX credits in a random order over three
// accounts with opening balances: every stored balance equals the rule's.
TEST_F(PostagemBancaria, RandomMixKeepsEveryBalance)
{
    std::mt19937 gerador(58);
    std::uniform_int_distribution<int> tipo(0, 3), contaDe(1, 3), centavos(1, 20000);
    TPostagemBancaria postagem(dm.DBConexao);
    int recusadas = 0;
    for (int i = 0; i < 60; ++i) {
        const int contaA = contaDe(gerador);
        const Currency valor = Currency::fromRaw(static_cast<std::int64_t>(centavos(gerador)) * 100);
        switch (tipo(gerador)) {
        case 0:
        case 1: {
            TMovimentoBancario m = mov(contaA, i % 2 ? "CREDITO" : "DEBITO", "0", i % 3 ? "SIM" : "NAO");
            (m.DC == u"CREDITO" ? m.VLR_CREDITO : m.VLR_DEBITO) = valor;
            postagem.Lancar(m);
            break;
        }
        case 2: {
            const int contaB = contaA % 3 + 1;
            TDadosTransferencia d = transferencia(contaA, contaB, "0");
            d.VALOR = valor;
            try {
                postagem.Transferir(d);
            } catch (const TSaldoInsuficiente&) {
                ++recusadas;
            }
            break;
        }
        default:
            TUtilitarios::SQLInserirValorBanco(TDateTime::fromDate(Clock::today()), Currency(0), valor,
                                               i % 2 ? QStringLiteral("SIM") : QStringLiteral("NAO"), 0,
                                               QStringLiteral("CREDITO"), QStringLiteral("PIX"), QString::number(i),
                                               QStringLiteral("CAIXA01"), contaA, 1);
        }
    }
    EXPECT_GT(recusadas, 0);
    for (int c = 1; c <= 3; ++c)
        EXPECT_EQ(diferenca(c), QStringLiteral("0")) << c;
}

TEST_F(PostagemBancaria, TransferMovesBothAccountsOrRefuses)
{
    TPostagemBancaria postagem(dm.DBConexao);
    postagem.Transferir(transferencia(1, 2, "80"));
    EXPECT_EQ(estado(), QStringLiteral("20|130,5|0|2"));
    EXPECT_EQ(valor(QStringLiteral("SELECT LIST(CTA_CORRENTE || ':' || DC || ':' || HISTORICO || ':' || DOCUMENTO, '; ')"
                                   " FROM (SELECT * FROM CONTA_CORRENTE_MOVIMENTO ORDER BY CODIGO)")),
              QStringLiteral("1:DEBITO:TRANSFERÊNCIA PARA: DESTINO - Transferência entre contas:TRANSF20250731102030; "
                             "2:CREDITO:TRANSFERÊNCIA DE: ORIGEM - Transferência entre contas:TRANSF20250731102030"));
    EXPECT_THROW(postagem.Transferir(transferencia(1, 2, "20,0001")), TSaldoInsuficiente);
    EXPECT_EQ(estado(), QStringLiteral("20|130,5|0|2"));
}

// The database refuses the second balance change: the transfer's four writes and the entry's
// two are undone together.
TEST_F(PostagemBancaria, FailingBalanceChangeUndoesEveryWrite)
{
    recusarSaldoDaConta2();
    TPostagemBancaria postagem(dm.DBConexao);
    EXPECT_THROW(postagem.Transferir(transferencia(1, 2, "80")), DbError);
    EXPECT_EQ(estado(), QStringLiteral("100|50,5|0|0"));
    try {
        postagem.Lancar(mov(2, "CREDITO", "10"));
        ADD_FAILURE() << "the entry was saved";
    } catch (const TErroSaldoLancamento& e) {
        EXPECT_TRUE(e.mensagem().contains(QStringLiteral("Falha simulada no saldo"))) << e.mensagem().toStdString();
    }
    EXPECT_EQ(estado(), QStringLiteral("100|50,5|0|0"));
    EXPECT_FALSE(dm.DBConexao.inTransaction());
    // A pending entry moves no balance, so the refusal does not touch it.
    postagem.Lancar(mov(2, "CREDITO", "10", "NAO"));
    EXPECT_EQ(estado(), QStringLiteral("100|50,5|0|1"));
}

} // namespace
