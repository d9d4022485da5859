// A sale's turn met held, as a terminal reads it: who holds it and since when (the server's
// clock), and a terminal restarted after a power cut or a lost cable is told that its own earlier
// run holds it and what frees it, never to wait for another terminal; a turn another attachment of
// this same run holds is never called an earlier run's.

#include <gtest/gtest.h>

#include "core/TSessaoEmpresa.h"
#include "core/TdmConexao.h"
#include "core/TVezVenda.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/money/Format.h"
#include "tests/support/ProgramaDriver.h"
#include "tests/support/TestSessoes.h"
#include "tests/support/TesteServidor.h"

namespace {

struct CasoVezPresa
{
    const char* nome;
    const char* dono;         // the holder's terminal; this one is CAIXA-01
    bool donoAntesDaPergunta; // the holder took the turn before the asking run attached
    const char* inicio;       // the message's start, "%1" the sale, "%2" since when
};

class NucleoSemPontaSoltaVezPresa : public TestSessoes, public ::testing::WithParamInterface<CasoVezPresa>
{};

TEST_P(NucleoSemPontaSoltaVezPresa, AMensagemDizQuemSeguraDesdeQuandoEOQueLibera)
{
    const CasoVezPresa& c = GetParam();
    inserirEmpresa(1, QStringLiteral("LOJA MODELO"));
    executar(QStringLiteral("INSERT INTO CONFIG_TERMINAIS (EMPRESA, NOME, EH_CAIXA) VALUES (1, 'CAIXA-01', 'SIM')"));
    empresa.DefinirEmpresaAtiva(1);
    empresa.DefinirTerminalAtivo(QStringLiteral("CAIXA-01"));
    ASSERT_TRUE(empresa.TerminalSelecionado());
    constexpr int venda = 50;

    Connection dono;
    Connection pergunta;
    if (!c.donoAntesDaPergunta)
        pergunta.open(banco.banco().params());
    dono.open(banco.banco().params());
    TVezVenda vez(dono, venda, QString::fromLatin1(c.dono), TVezVenda::TAcao::Transmissao);
    if (c.donoAntesDaPergunta)
        pergunta.open(banco.banco().params());

    const QString dita = TVezVenda::Ocupada(pergunta, venda);
    Query q(pergunta, QStringLiteral("SELECT INICIO FROM VENDAS_EM_CONVERSA WHERE ID_VENDA = 50"));
    q.open();
    const QString desde = FormatDateTime(u"dd/mm/yyyy hh:nn:ss", q.field(0).asDateTime());
    q.close();
    EXPECT_TRUE(dita.startsWith(QString::fromUtf8(c.inicio).arg(venda).arg(desde))) << dita.toStdString();
    vez.Devolver();
    EXPECT_EQ(TVezVenda::Ocupada(pergunta, venda), QString());
    pergunta.close();
    dono.close();
}

INSTANTIATE_TEST_SUITE_P(
    Casos, NucleoSemPontaSoltaVezPresa,
    ::testing::Values(
        // Another attachment of this same run, this terminal's name, attached before the asking
        // one (the program's own connection) or after it (a second one it opened later): alive,
        // never an earlier run's.
        CasoVezPresa{"MesmaExecucaoOutroAnexoAntes", "CAIXA-01", true,
                     "A venda %1 está sendo transmitida no terminal CAIXA-01 desde %2; aguarde o fim e tente de novo"},
        CasoVezPresa{"MesmaExecucaoOutroAnexoDepois", "CAIXA-01", false,
                     "A venda %1 está sendo transmitida no terminal CAIXA-01 desde %2; aguarde o fim e tente de novo"},
        CasoVezPresa{"OutroTerminal", "CAIXA-02", true,
                     "A venda %1 está sendo transmitida no terminal CAIXA-02 desde %2; aguarde o fim e tente de novo"}),
    [](const testing::TestParamInfo<CasoVezPresa>& p) { return std::string(p.param.nome); });

// The turn held by another run of the program on the shop's server (a process of its own, stopped
// holding it), read by this run as terminal CAIXA-01.
struct CasoVezDeOutroProcesso
{
    const char* nome;
    const char* dono;              // the other run's terminal
    bool estaExecucaoAntesDaVez;   // this run began before the other took the turn
    const char* inicio;            // the message's start, "%1" the sale, "%2" since when
};

class NucleoSemPontaSoltaVezPresaServidor : public TesteServidor,
                                            public ::testing::WithParamInterface<CasoVezDeOutroProcesso>
{};

TEST_P(NucleoSemPontaSoltaVezPresaServidor, AMensagemDizSeEhUmaExecucaoAnterior)
{
    const CasoVezDeOutroProcesso& c = GetParam();
    constexpr int venda = 50;
    if (c.estaExecucaoAntesDaVez)
        TVezVenda::ComecarExecucao(FConexao);
    ProgramaDriver outro(QStringLiteral(ZAVO_CARGA_LANCAMENTOS), FParams,
                         {QStringLiteral("vez"), QString::number(venda), QString::fromLatin1(c.dono),
                          QStringLiteral("--parar-em"), QStringLiteral("vez.tomada")});
    ASSERT_TRUE(outro.esperarParada(QStringLiteral("vez.tomada")));

    // The asking side is the program's connection, opened now, on terminal CAIXA-01; restarted,
    // this run begins with it.
    TdmConexao dm;
    dm.NomeTerminal = QStringLiteral("CAIXA-01");
    TdmConexao* const anterior = dmConexao;
    dmConexao = &dm;
    dm.DBConexao.open(FParams);
    if (!c.estaExecucaoAntesDaVez)
        TVezVenda::ComecarExecucao(dm.DBConexao);
    const QString dita = TVezVenda::Ocupada(dm.DBConexao, venda);
    Query q(dm.DBConexao, QStringLiteral("SELECT INICIO FROM VENDAS_EM_CONVERSA WHERE ID_VENDA = 50"));
    q.open();
    const QString desde = FormatDateTime(u"dd/mm/yyyy hh:nn:ss", q.field(0).asDateTime());
    q.close();
    EXPECT_TRUE(dita.startsWith(QString::fromUtf8(c.inicio).arg(venda).arg(desde))) << dita.toStdString();

    outro.continuar();
    EXPECT_EQ(outro.terminar(), QStringList{QStringLiteral("VEZ 50")}) << outro.erros().toStdString();
    EXPECT_EQ(TVezVenda::Ocupada(dm.DBConexao, venda), QString());
    dm.DBConexao.close();
    dmConexao = anterior;
}

constexpr const char* kVezPresaAEsteTerminal =
    "A venda %1 ainda está presa a este terminal (CAIXA-01) desde %2, por uma execução do Zavo anterior a esta, que "
    "foi desligada ou perdeu a rede; nada foi feito agora.\r\nO servidor a libera em poucos minutos, quando perceber "
    "que aquela conexão caiu; reiniciar o serviço do Firebird no servidor também a libera. Depois tente de novo.";

INSTANTIATE_TEST_SUITE_P(
    Casos, NucleoSemPontaSoltaVezPresaServidor,
    ::testing::Values(
        // Restarted: the run that died with the cable holds it on the server, whatever process id
        // the new run was given.
        CasoVezDeOutroProcesso{"EsteTerminalAntesDoReinicio", "CAIXA-01", false, kVezPresaAEsteTerminal},
        CasoVezDeOutroProcesso{"OutroTerminal", "CAIXA-02", false,
                               "A venda %1 está sendo transmitida no terminal CAIXA-02 desde %2; aguarde o fim e tente "
                               "de novo"},
        // Taken after this run began: a run alive now (a second program on this computer), not
        // this terminal's past.
        CasoVezDeOutroProcesso{"MesmoNomeDepoisDoInicio", "CAIXA-01", true,
                               "A venda %1 está sendo transmitida no terminal CAIXA-01 desde %2; aguarde o fim e tente "
                               "de novo"}),
    [](const testing::TestParamInfo<CasoVezDeOutroProcesso>& p) { return std::string(p.param.nome); });

// A restarted computer's new run may be given the same process id as its dead run, whose
// attachment the server still keeps: the server then reports one process, one host and one program
// for both. Here the dead run's attachment is another attachment of this very process, holding the
// turn as a run does, its record naming a run other than this one and taken before this run began.
class NucleoSemPontaSoltaVezMesmoProcessoServidor : public TesteServidor
{};

TEST_F(NucleoSemPontaSoltaVezMesmoProcessoServidor, UmaExecucaoAnteriorComOMesmoProcessoEhDitaAnterior)
{
    constexpr int venda = 50;
    TVezVenda::CriarLinha(FConexao, venda);
    Connection morta;
    morta.open(FParams);
    Transaction vez(morta, Transaction::Mode::ReadWriteNoWait);
    vez.start();
    Query tomada(morta, QStringLiteral("UPDATE NFE_ENVIO_EM_CURSO SET TERMINAL = 'CAIXA-01' WHERE ID_VENDA = 50"));
    tomada.setTransaction(&vez);
    tomada.execute();
    {
        Transaction t(morta);
        t.start();
        Query registro(morta, QStringLiteral("UPDATE OR INSERT INTO VENDAS_EM_CONVERSA (ID_VENDA, TERMINAL, ACAO, "
                                             "INICIO, EXECUCAO) VALUES (50, 'CAIXA-01', 'transmitida', "
                                             "CURRENT_TIMESTAMP, 'execucao-desligada') MATCHING (ID_VENDA)"));
        registro.setTransaction(&t);
        registro.execute();
        t.commit();
    }
    Query retido(morta, QStringLiteral("SELECT ID_VENDA FROM VENDAS_EM_CONVERSA WHERE ID_VENDA = 50 WITH LOCK"));
    retido.setTransaction(&vez);
    retido.open();
    retido.close();

    // This run, restarted, on terminal CAIXA-01.
    TdmConexao dm;
    dm.NomeTerminal = QStringLiteral("CAIXA-01");
    TdmConexao* const anterior = dmConexao;
    dmConexao = &dm;
    dm.DBConexao.open(FParams);
    TVezVenda::ComecarExecucao(dm.DBConexao);
    // The server sees the holder's attachment as this same process.
    Query mesmo(dm.DBConexao,
                QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS A JOIN MON$ATTACHMENTS C ON "
                               "C.MON$ATTACHMENT_ID = CURRENT_CONNECTION WHERE A.MON$ATTACHMENT_ID <> "
                               "CURRENT_CONNECTION AND A.MON$REMOTE_PID = C.MON$REMOTE_PID AND "
                               "A.MON$REMOTE_PROCESS = C.MON$REMOTE_PROCESS"));
    mesmo.open();
    EXPECT_GE(mesmo.field(0).asInteger(), 1);
    mesmo.close();

    const QString dita = TVezVenda::Ocupada(dm.DBConexao, venda);
    Query q(dm.DBConexao, QStringLiteral("SELECT INICIO FROM VENDAS_EM_CONVERSA WHERE ID_VENDA = 50"));
    q.open();
    const QString desde = FormatDateTime(u"dd/mm/yyyy hh:nn:ss", q.field(0).asDateTime());
    q.close();
    EXPECT_TRUE(dita.startsWith(QString::fromUtf8(kVezPresaAEsteTerminal).arg(venda).arg(desde)))
        << dita.toStdString();

    // The cut attachment's end frees it.
    vez.rollback();
    morta.close();
    EXPECT_EQ(TVezVenda::Ocupada(dm.DBConexao, venda), QString());
    dm.DBConexao.close();
    dmConexao = anterior;
}

} // namespace
