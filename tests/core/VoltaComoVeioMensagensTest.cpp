// No window waits for the user while a transaction of the program's connection holds its locks:
// a one-way message shown inside a writing transaction is logged at once and shown once the
// transaction has ended (committed or rolled back), in its order; a read-only transaction holds
// nothing back; a question is never held, and one asked inside a writing transaction is logged
// as the fault it is.

#include <functional>
#include <memory>

#include <QFile>

#include <gtest/gtest.h>

#include "core/TArquivoMensagens.h"
#include "core/TEstadoMensagensLog.h"
#include "core/TEventosJanela.h"
#include "core/TMensagensAdiadas.h"
#include "core/TSistemaMensagens.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/db/TransactionGuard.h"
#include "tests/support/RecordingPresenter.h"
#include "tests/support/TempDataRoot.h"
#include "tests/support/TestDmConexao.h"

namespace {

class VoltaComoVeioMensagens : public ::testing::Test
{
public:
    // The program's connection had a writing transaction open when the message reached the
    // screen.
    void SetUp() override
    {
        tela.whileShown([this](const RecordingPresenter::Call& c) {
            naTela << c.text;
            comTransacao << (dm.dm().DBConexao.inTransaction() || TMensagensAdiadas::EmTransacao());
        });
    }
    // A row written in the program's connection (the lock a posting takes).
    void gravar(Transaction* t = nullptr)
    {
        Query q(dm.dm().DBConexao, QStringLiteral("UPDATE OR INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL) "
                                                  "VALUES (1, 'Loja') MATCHING (EMPRESA)"));
        if (t)
            q.setTransaction(t);
        q.execute();
    }
    QStringList mostradas() const
    {
        QStringList r;
        for (const auto& c : tela.messages())
            r << c.text;
        return r;
    }
    QString log() const
    {
        QFile f(TArquivoMensagens::Caminho());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    TempDataRoot raiz;
    TEstadoMensagensLog estado;
    TestDmConexao dm;
    RecordingPresenter tela;
    QStringList naTela;
    QList<bool> comTransacao;
};

// How a posting holds its transaction, and how it ends.
struct CasoTransacao
{
    const char* nome;
    // Runs `dentro` inside the transaction (after a write), then ends it.
    std::function<void(VoltaComoVeioMensagens&, TdmConexao&, const std::function<void()>&)> postar;
};

class VoltaComoVeioMensagensTabela : public VoltaComoVeioMensagens,
                                     public ::testing::WithParamInterface<CasoTransacao>
{
};

TEST_P(VoltaComoVeioMensagensTabela, OneWayMessagesWaitForTheTransactionsEnd)
{
    GetParam().postar(*this, dm.dm(), [] {
        TSistemaMensagens::Erro(QStringLiteral("Erro ao cancelar estoque: produto bloqueado"), QStringLiteral("Erro"));
        TSistemaMensagens::Informar(QStringLiteral("segunda"));
    });
    // Both shown, in their order, each after the transaction ended.
    ASSERT_EQ(naTela.size(), 2) << mostradas().join(u'|').toStdString();
    EXPECT_TRUE(naTela.at(0).endsWith(QStringLiteral("Erro ao cancelar estoque: produto bloqueado")));
    EXPECT_TRUE(naTela.at(1).endsWith(QStringLiteral("segunda")));
    EXPECT_EQ(comTransacao, (QList<bool>{false, false}));
    // Logged at the moment they were said, as every message is.
    EXPECT_TRUE(log().contains(QStringLiteral("Erro ao cancelar estoque: produto bloqueado")));
}

INSTANTIATE_TEST_SUITE_P(
    VoltaComoVeio, VoltaComoVeioMensagensTabela,
    ::testing::Values(
        CasoTransacao{"DataModuleCommitted",
                      [](VoltaComoVeioMensagens& t, TdmConexao& dm, const std::function<void()>& dentro) {
                          dm.IniciarTransacao();
                          t.gravar();
                          dentro();
                          EXPECT_TRUE(t.naTela.isEmpty());
                          dm.ConfirmarTransacao();
                      }},
        CasoTransacao{"GuardRolledBackByAnError",
                      [](VoltaComoVeioMensagens& t, TdmConexao& dm, const std::function<void()>& dentro) {
                          try {
                              TransactionGuard guarda(dm.DBConexao);
                              t.gravar();
                              dentro();
                              EXPECT_TRUE(t.naTela.isEmpty());
                              throw std::runtime_error("falha");
                          } catch (const std::runtime_error&) {
                          }
                      }},
        CasoTransacao{"OwnTransactionOfTheConnection",
                      [](VoltaComoVeioMensagens& t, TdmConexao& dm, const std::function<void()>& dentro) {
                          Transaction propria(dm.DBConexao);
                          propria.start();
                          t.gravar(&propria);
                          dentro();
                          EXPECT_TRUE(t.naTela.isEmpty());
                          propria.commit();
                      }},
        CasoTransacao{"TwoTransactionsTheLastEndingShows",
                      [](VoltaComoVeioMensagens& t, TdmConexao& dm, const std::function<void()>& dentro) {
                          Transaction turno(dm.DBConexao);
                          turno.start();
                          dm.IniciarTransacao();
                          t.gravar();
                          dentro();
                          dm.ConfirmarTransacao();
                          EXPECT_TRUE(t.naTela.isEmpty()) << "the other transaction still holds its rows";
                          turno.rollback();
                      }},
        CasoTransacao{"ScopeAroundTheTransaction",
                      [](VoltaComoVeioMensagens& t, TdmConexao& dm, const std::function<void()>& dentro) {
                          TMensagensAdiadas adiadas;
                          dm.IniciarTransacao();
                          t.gravar();
                          dentro();
                          dm.ConfirmarTransacao();
                          EXPECT_TRUE(t.naTela.isEmpty()) << "the scope ends after the transaction";
                      }},
        CasoTransacao{"ScopeOpenedInsideTheTransaction",
                      [](VoltaComoVeioMensagens& t, TdmConexao& dm, const std::function<void()>& dentro) {
                          dm.IniciarTransacao();
                          {
                              TMensagensAdiadas adiadas;
                              t.gravar();
                              dentro();
                          }
                          EXPECT_TRUE(t.naTela.isEmpty()) << "the transaction is still open";
                          dm.CancelarTransacao();
                      }}),
    [](const ::testing::TestParamInfo<CasoTransacao>& p) { return std::string(p.param.nome); });

// Outside a writing transaction a message is shown at once: a read-only transaction and the
// statements that commit on their own hold no lock a window could keep.
TEST_F(VoltaComoVeioMensagens, WithoutAWritingTransactionAMessageIsShownAtOnce)
{
    Transaction leitura(dm.dm().DBConexao, Transaction::Mode::ReadOnly);
    leitura.start();
    TSistemaMensagens::Avisar(QStringLiteral("na leitura"));
    EXPECT_EQ(naTela.size(), 1);
    leitura.commit();

    gravar();
    TSistemaMensagens::Avisar(QStringLiteral("depois de uma escrita sozinha"));
    EXPECT_EQ(naTela.size(), 2);
    EXPECT_EQ(comTransacao, (QList<bool>{false, false}));
}

// Another terminal's program (a second data module a test opens in this process) holds its own
// rows: its open transaction holds back nothing of this program's.
TEST_F(VoltaComoVeioMensagens, AnotherDataModulesTransactionHoldsNothingHere)
{
    TdmConexao outro;
    outro.DBConexao.open(dm.banco().params());
    outro.IniciarTransacao();
    Query q(outro.DBConexao, QStringLiteral("UPDATE OR INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL) "
                                            "VALUES (2, 'Outra') MATCHING (EMPRESA)"));
    q.execute();
    TSistemaMensagens::Avisar(QStringLiteral("deste terminal"));
    EXPECT_EQ(naTela.size(), 1);
    outro.CancelarTransacao();
    outro.DBConexao.close();
}

// A posting run again from the start forgets what its first run said; what the transaction said
// before the scope stays.
TEST_F(VoltaComoVeioMensagens, ARunDiscardedForgetsOnlyItsOwnMessages)
{
    dm.dm().IniciarTransacao();
    TSistemaMensagens::Informar(QStringLiteral("antes"));
    {
        TMensagensAdiadas adiadas;
        TSistemaMensagens::Informar(QStringLiteral("da tentativa que voltou atrás"));
        adiadas.Descartar();
        TSistemaMensagens::Informar(QStringLiteral("da tentativa que valeu"));
    }
    dm.dm().ConfirmarTransacao();
    ASSERT_EQ(naTela.size(), 2) << mostradas().join(u'|').toStdString();
    EXPECT_TRUE(naTela.at(0).endsWith(QStringLiteral("antes")));
    EXPECT_TRUE(naTela.at(1).endsWith(QStringLiteral("da tentativa que valeu")));
}

// A question is answered at once whatever holds the messages; asked inside a writing transaction
// it is logged as a fault, so that it is found and moved before the transaction.
TEST_F(VoltaComoVeioMensagens, AQuestionInsideATransactionIsAskedAndLoggedAsAFault)
{
    tela.answer(true);
    EXPECT_TRUE(TSistemaMensagens::Confirmar(QStringLiteral("Antes de gravar?")));
    EXPECT_FALSE(log().contains(QStringLiteral("PERGUNTA DENTRO DE TRANSAÇÃO")));

    dm.dm().IniciarTransacao();
    gravar();
    tela.answer(true);
    EXPECT_TRUE(TSistemaMensagens::Confirmar(QStringLiteral("Gravando e perguntando?")));
    EXPECT_EQ(comTransacao.last(), true);
    dm.dm().CancelarTransacao();
    EXPECT_TRUE(log().contains(QStringLiteral("PERGUNTA DENTRO DE TRANSAÇÃO: Gravando e perguntando?")));
}

// A long task's wait box (and its progress) processes the window's pending events only while the
// program connection's default transaction is closed: a TransactionGuard joins that one, so a
// click, a timer or another tab's save handled inside it would become part of it. A transaction
// of its own (a sale's turn, an import's), joined by nobody, keeps the window answering. The box
// itself opens and closes in every case.
struct CasoEventos
{
    const char* nome;
    // The transaction the wait box is shown in (nullptr: none); whether events are processed.
    std::function<std::unique_ptr<TransactionGuard>(TdmConexao&, std::unique_ptr<Transaction>&)> abrir;
    bool processa;
};
void PrintTo(const CasoEventos& c, std::ostream* os) { *os << c.nome; }

class CompraComoChegouEventos : public VoltaComoVeioMensagens, public ::testing::WithParamInterface<CasoEventos>
{
};

TEST_P(CompraComoChegouEventos, SoForaDaTransacaoPadrao)
{
    std::unique_ptr<Transaction> propria;
    const std::unique_ptr<TransactionGuard> guarda = GetParam().abrir(dm.dm(), propria);
    if (guarda || propria)
        gravar(propria.get());
    const int antes = tela.processEventsCount();
    TSistemaMensagens::MsgEsperar(QStringLiteral("Processo em andamento..."), QStringLiteral("Aguarde"), true);
    EXPECT_TRUE(tela.waitBoxVisible());
    TEventosJanela::Processar();
    TSistemaMensagens::MsgEsperar(QString(), QString(), false);
    EXPECT_FALSE(tela.waitBoxVisible());
    EXPECT_EQ(tela.processEventsCount() - antes, GetParam().processa ? 3 : 0);
    if (propria)
        propria->rollback();
}

INSTANTIATE_TEST_SUITE_P(
    Casos, CompraComoChegouEventos,
    ::testing::Values(
        CasoEventos{"SemTransacao",
                    [](TdmConexao&, std::unique_ptr<Transaction>&) { return std::unique_ptr<TransactionGuard>(); }, true},
        CasoEventos{"GuardaDaPostagem",
                    [](TdmConexao& dm, std::unique_ptr<Transaction>&) {
                        return std::make_unique<TransactionGuard>(dm.DBConexao);
                    },
                    false},
        CasoEventos{"TransacaoPropria",
                    [](TdmConexao& dm, std::unique_ptr<Transaction>& propria) {
                        propria = std::make_unique<Transaction>(dm.DBConexao);
                        propria->start();
                        return std::unique_ptr<TransactionGuard>();
                    },
                    true}),
    [](const ::testing::TestParamInfo<CasoEventos>& i) { return std::string(i.param.nome); });

} // namespace
