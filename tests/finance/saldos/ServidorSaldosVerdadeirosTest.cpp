// Money reaches only an open safe, on the shop's Firebird server with two attachments: a closed
// register's conference confirmed, and a counter's withdrawal posted, while another terminal
// closes the safe, in both orders (the first held at its hook, or its checkpoint, just before its
// commit). Whatever the order, the closed safe carried exactly the money of its movements and no
// movement was left in it or reached it afterwards, and the open safe holds what the steps put
// into the shop's safes. The safe, the register's float, its withdrawal and its closing are made
// by the program's own postings (the counter's through its driver, zavo_pdv_carga).

#include <functional>
#include <future>

#include <gtest/gtest.h>

#include "finance/cofre/TPostagemCofre.h"
#include "tests/finance/ServidorFinanceiroTeste.h"
#include "tests/support/EsperaNaTrava.h"
#include "tests/support/ProgramaDriver.h"

namespace {

const QString kPdv = QStringLiteral(ZAVO_PDV_CARGA);
const QString kTerminal = QStringLiteral("CAIXA-01");

class ServidorSaldosVerdadeiros : public ServidorFinanceiro
{
protected:
    // Company 1, terminal CAIXA-01 and its operator 7; the safe opened with 1000,00 and the
    // operator's register opened with a float of 200,00 taken from it.
    void SetUp() override
    {
        prepararBanco(QStringLiteral("verdadeiros"));
        if (IsSkipped())
            return;
        executar(QStringLiteral("INSERT INTO CONFIG_TERMINAIS (EMPRESA, NOME, IP, EH_CAIXA)"
                                " VALUES (1, 'CAIXA-01', '10.0.0.1', 'SIM')"));
        executar(QStringLiteral("INSERT INTO CAD_USUARIO (CODIGO, NOME, USERNAME, NIVEL) VALUES (7, 'ANA', 'ana', 'ADMIN')"));
        Connection c;
        c.open(*FParams);
        TAberturaCofre abertura;
        abertura.ID_EMPRESA = 1;
        abertura.ID_USUARIO = 7;
        abertura.NOME_TERMINAL = kTerminal;
        abertura.VALOR = Currency(1000);
        FCofre = TPostagemCofre(c).Abrir(abertura);
        c.close();
        const QString aberto = pdv({QStringLiteral("abrir"), QStringLiteral("cofre"), QString::number(FCofre),
                                    QStringLiteral("200,00")});
        ASSERT_TRUE(aberto.startsWith(QStringLiteral("ABERTO "))) << aberto.toStdString();
        FCaixa = aberto.mid(7).toInt();
    }

    // The counter's driver as operator 7 on CAIXA-01, run to its end: its one line.
    QString pdv(const QStringList& argumentos)
    {
        ProgramaDriver driver(kPdv, *FParams, QStringList{argumentos.first(), QStringLiteral("7"), kTerminal} +
                                                  argumentos.mid(1));
        const QStringList saida = driver.terminar();
        EXPECT_EQ(saida.size(), 1) << saida.join(u'|').toStdString() << driver.erros().toStdString();
        return saida.value(0);
    }
    // The register's day as the counter closes it: a supply of 100,00 from the safe (cash the
    // closing declares, as it declares cash sales), closed with the computed balance counted.
    // The safe then holds 700,00 and the register's conference brings the drawer's 300,00 in
    // cash: the float of 200,00 and the supply, each back once.
    void fecharCaixa()
    {
        ASSERT_EQ(pdv({QStringLiteral("suprimento"), QStringLiteral("cofre"), QString::number(FCofre),
                       QStringLiteral("100,00")}),
                  QStringLiteral("SUPRIMENTO 100,00"));
        ASSERT_EQ(pdv({QStringLiteral("fechar")}), QStringLiteral("FECHADO %1").arg(FCaixa));
    }

    // The safe window's acts, each on an attachment of its own.
    template <class F>
    auto postar(F acao)
    {
        Connection c;
        c.open(*FParams);
        TPostagemCofre p(c);
        auto r = acao(p);
        c.close();
        return r;
    }
    void conferir(int cofre)
    {
        EXPECT_GT(postar([&](TPostagemCofre& p) {
                      return p.ConferirCaixa(cofre, FCaixa, 1, 7, QStringLiteral("ANA"), kTerminal);
                  }),
                  0);
    }
    // Every row of the register's conference counted as declared.
    QList<TPostagemCofre::TValorConferido> contados()
    {
        Connection c;
        c.open(*FParams);
        Query q(c, QStringLiteral("SELECT CODIGO, VALOR_CAIXA FROM COFRE_MOVIMENTO"
                                  " WHERE ID_CAIXA = :C AND TIPO_MOVIMENTO = 'CONFERENCIA' AND CONFERIDO = 'NAO'"));
        q.param(QStringLiteral("C")).setInteger(FCaixa);
        QList<TPostagemCofre::TValorConferido> r;
        for (q.open(); !q.eof(); q.next())
            r.append({q.field(0).asInteger(), q.field(1).asCurrency()});
        q.close();
        c.close();
        return r;
    }
    void confirmar(TPostagemCofre& p, int cofre, const QList<TPostagemCofre::TValorConferido>& valores)
    {
        p.ConfirmarConferencia(cofre, FCaixa, 1, valores);
    }
    std::function<void(TPostagemCofre&)> fechar(int cofre)
    {
        return [cofre](TPostagemCofre& p) { (void)p.Fechar(cofre, 1, 7, kTerminal); };
    }
    int cofreAberto() { return valor(QStringLiteral("SELECT CODIGO FROM COFRE WHERE STATUS = 'ABERTO'")).toInt(); }

    // What every race must leave: one open safe holding `esperado`, its money movements adding
    // up to it; every closed safe closed with the money of its movements (none reached it after
    // the closing) and no movement of it still waiting for a conference.
    void conferirCofres(Currency esperado)
    {
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM COFRE WHERE STATUS = 'ABERTO'")), QStringLiteral("1"));
        const int aberto = cofreAberto();
        EXPECT_EQ(Currency::fromText(valor(QStringLiteral("SELECT SALDO FROM VIEW_COFRE_SALDO WHERE CODIGO = %1")
                                               .arg(aberto))),
                  esperado);
        EXPECT_EQ(Currency::fromText(valor(QStringLiteral("SELECT COALESCE(SUM(VL_CREDITO), 0) - COALESCE(SUM(VL_DEBITO), 0)"
                                                          " FROM COFRE_MOVIMENTO WHERE ID_COFRE = %1 AND CONFERIDO = 'SIM'"
                                                          " AND ESPECIE = 'DINHEIRO'")
                                               .arg(aberto))),
                  esperado);
        EXPECT_EQ(valor(QStringLiteral(
                      "SELECT LIST(C.CODIGO) FROM COFRE C JOIN VIEW_COFRE_SALDO V ON V.CODIGO = C.CODIGO"
                      " WHERE C.STATUS = 'FECHADO' AND (C.SALDO_FINAL <> V.SALDO"
                      "   OR EXISTS (SELECT 1 FROM COFRE_MOVIMENTO M WHERE M.ID_COFRE = C.CODIGO AND M.CONFERIDO = 'NAO'))")),
                  QString());
    }

    int FCofre = 0;
    int FCaixa = 0;
};

// The confirmation holds the safe until it commits; the closing waits, then closes with the
// register's money counted in and carries it into the new safe.
TEST_F(ServidorSaldosVerdadeiros, ConfirmingAConferenceWhileAnotherTerminalClosesTheSafe)
{
    fecharCaixa();
    conferir(FCofre);
    const auto valores = contados();
    ASSERT_FALSE(valores.isEmpty());
    const auto [a, b] = ServidorFinanceiro::aoMesmoTempo<TPostagemCofre>(
        [&](TPostagemCofre& p) { confirmar(p, FCofre, valores); }, fechar(FCofre));
    EXPECT_EQ(a, QStringLiteral("OK"));
    EXPECT_EQ(b, QStringLiteral("OK"));
    EXPECT_NE(cofreAberto(), FCofre);
    conferirCofres(Currency(1000));
}

// The closing holds the safe; the conference started meanwhile finds it closed and writes
// nothing. Done again into the new safe it waits there, and that safe does not close before it
// is confirmed.
TEST_F(ServidorSaldosVerdadeiros, ClosingTheSafeWhileAnotherTerminalStartsAConference)
{
    fecharCaixa();
    const auto [a, b] = ServidorFinanceiro::aoMesmoTempo<TPostagemCofre>(
        fechar(FCofre), [&](TPostagemCofre& p) { (void)p.ConferirCaixa(FCofre, FCaixa, 1, 7, QStringLiteral("ANA"), kTerminal); });
    EXPECT_EQ(a, QStringLiteral("OK"));
    EXPECT_EQ(b, QStringLiteral("Cofre está fechado: Abra o Cofre"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM COFRE_MOVIMENTO WHERE TIPO_MOVIMENTO = 'CONFERENCIA'")),
              QStringLiteral("0"));
    conferirCofres(Currency(700));

    const int novo = cofreAberto();
    conferir(novo);
    const QString pendente = postar([&](TPostagemCofre& p) {
        try {
            (void)p.Fechar(novo, 1, 7, kTerminal);
            return QStringLiteral("OK");
        } catch (const TErroCofre& e) {
            return e.mensagem();
        }
    });
    EXPECT_EQ(pendente, TPostagemCofre::TextoConferenciaPendente(FCaixa));
    EXPECT_EQ(cofreAberto(), novo);
    postar([&](TPostagemCofre& p) {
        confirmar(p, novo, contados());
        return 0;
    });
    conferirCofres(Currency(1000));
}

// A withdrawal held at its last step before the commit (its safe locked): the closing is seen
// waiting on the safe's row, then carries the withdrawn money.
TEST_F(ServidorSaldosVerdadeiros, PostingAWithdrawalWhileAnotherTerminalClosesTheSafe)
{
    ProgramaDriver sangria(kPdv, *FParams,
                           {QStringLiteral("sangria"), QStringLiteral("7"), kTerminal, QStringLiteral("cofre"),
                            QString::number(FCofre), QStringLiteral("80,00"), QStringLiteral("--parar-em"),
                            QStringLiteral("sangria.destino")});
    ASSERT_TRUE(sangria.esperarParada(QStringLiteral("sangria.destino")));
    // The closing outlasts the withdrawal's commit, however long a loaded machine takes.
    Connection c, monitor;
    c.open(EsperaNaTrava::ComEspera(*FParams, EsperaNaTrava::Longa));
    monitor.open(*FParams);
    const EsperaNaTrava::TLado lado = EsperaNaTrava::DoAnexo(c);
    std::future<QString> fechamento = std::async(std::launch::async, [this, &c] {
        try {
            return TPostagemCofre(c).Fechar(FCofre, 1, 7, kTerminal).Mensagem;
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
    });
    EXPECT_TRUE(EsperaNaTrava::EsperarNaLinha(monitor, lado, QStringLiteral("COFRE")))
        << "the closing never waited on the safe";
    sangria.continuar();
    EXPECT_EQ(sangria.terminar(), QStringList{QStringLiteral("SANGRIA 80,00")}) << sangria.erros().toStdString();
    const QString fechou = fechamento.get();
    c.close();
    monitor.close();
    EXPECT_TRUE(fechou.startsWith(QStringLiteral("COFRE Nº %1 foi fechado.").arg(FCofre))) << fechou.toStdString();
    conferirCofres(Currency(880));
}

// The closing held before its commit: the withdrawal posted meanwhile is seen waiting on the
// safe's row, then finds the safe closed and refuses; the register keeps its cash.
TEST_F(ServidorSaldosVerdadeiros, ClosingTheSafeWhileAnotherTerminalPostsAWithdrawal)
{
    Connection c;
    c.open(*FParams);
    TPostagemCofre fechamento(c);
    std::promise<void> chegou, soltar;
    std::shared_future<void> solta = soltar.get_future().share();
    fechamento.DefinirAntesDeConfirmar([&chegou, solta] {
        chegou.set_value();
        solta.wait();
    });
    std::future<QString> fechou = std::async(std::launch::async, [&] {
        try {
            return fechamento.Fechar(FCofre, 1, 7, kTerminal).Mensagem;
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
    });
    chegou.get_future().wait();
    ProgramaDriver sangria(kPdv, *FParams,
                           {QStringLiteral("sangria"), QStringLiteral("7"), kTerminal, QStringLiteral("cofre"),
                            QString::number(FCofre), QStringLiteral("80,00")},
                           EsperaNaTrava::Longa);
    Connection monitor;
    monitor.open(*FParams);
    EXPECT_TRUE(EsperaNaTrava::EsperarNaLinha(monitor, EsperaNaTrava::DoProcesso(sangria.pid()), QStringLiteral("COFRE")))
        << "the withdrawal never waited on the safe";
    monitor.close();
    soltar.set_value();
    EXPECT_TRUE(fechou.get().startsWith(QStringLiteral("COFRE Nº %1 foi fechado.").arg(FCofre)));
    c.close();
    // The refusal the withdrawal window shows (after the operator's greeting).
    const QStringList saida = sangria.terminar();
    ASSERT_EQ(saida.size(), 1) << sangria.erros().toStdString();
    EXPECT_TRUE(saida.first().startsWith(QStringLiteral("RECUSADO ")));
    EXPECT_TRUE(saida.first().endsWith(QStringLiteral("COFRE não encontrado ou não está disponível! /  / Por favor, "
                                                      "selecione outro COFRE.")))
        << saida.first().toStdString();
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CAIXA_MOVIMENTO WHERE TIPO_MOVIMENTO = 'SANGRIA'")),
              QStringLiteral("0"));
    conferirCofres(Currency(800));
}

} // namespace
