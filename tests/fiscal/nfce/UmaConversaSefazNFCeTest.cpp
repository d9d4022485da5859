// The NFC-e lists' conversation with the authority goes through the one shared path: a resend
// reads every answer the same way (an authorisation recorded, a denial recorded, a key held already
// asked about, an answer not confirmed leaving the sale as it was), "Reenviar Todas OFFline" sends
// exactly the sales the situation table says may be sent, a record refused after the authority
// authorised is told as what it is and never counted, a cancellation is asked of the sale's
// situation before anything is sent (older versions' rows included), and the counter's F6 tells one
// true message when the cancellation's record fails. "F4 | Recuperar" records what the authority
// holds, or asks nothing when the sale's situation could not take it (TodaRespostaGravada). Sales are made at the counter through the sale
// screen's logic, sent and cancelled through the lists' logic, against the strict simulated
// authority.

#include <future>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/TLembreteNFCeOffline.h"
#include "core/TSistemaMensagens.h"
#include "core/TSituacaoVenda.h"
#include "core/TVezVenda.h"
#include "fiscal/manutencao/TCancelamentoVendaNFCe.h"
#include "fiscal/manutencao/TOperacoesNFCe.h"
#include "fiscal/sefaz/TConversaSefaz.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/money/Checkpoint.h"
#include "tests/fiscal/nfce/BalcaoNFCeTeste.h"
#include "tests/support/RoteiroModal.h"
#include "tests/support/SituacaoDeTeste.h"

namespace {

using Q = TAutoridadeSimulada::TQueda;
using M = TAutoridadeSimulada::TMudanca;

class UmaConversaSefazNFCe : public BalcaoNFCe
{
public:
    // The counter, and the office's engine set from the company as the lists set it.
    void prepararBalcao()
    {
        BalcaoNFCe::prepararBalcao();
        modulo().SetCertificados();
    }
    void TearDown() override
    {
        Checkpoint::setHandler({});
        BalcaoNFCe::TearDown();
    }
    // A sale issued off-line at the counter (no internet there), waiting to be sent.
    int offline()
    {
        Tela caixa(dm);
        const int v = vender(caixa, QStringLiteral("2"), [] { TTelaVendaTeste::ApontarInternet(0); });
        apontarInternet();
        EXPECT_TRUE(ultimaConclusao) << mensagens(apresentador).toStdString();
        EXPECT_EQ(situacao(v), QStringLiteral("NFCE_CONTINGENCIA"));
        return v;
    }
    // An NFC-e authorised at the counter.
    int autorizada()
    {
        Tela caixa(dm);
        const int v = vender(caixa);
        EXPECT_TRUE(ultimaConclusao) << mensagens(apresentador).toStdString();
        EXPECT_EQ(situacao(v), QStringLiteral("NFCE_AUTORIZADA"));
        return v;
    }
    QString situacao(int v)
    {
        return valor(QStringLiteral("SELECT SITUACAO FROM VIEW_VENDAS_SITUACAO WHERE CODIGO = :V"), {{"V", v}});
    }
    // The office's "F5 | Transmitir" on sale v as the list reads it now: the messages shown, and
    // the failure it raised ("" for none).
    QString transmitir(int v, TListaNFCe lista = TListaNFCe::Escritorio, bool estorno = false)
    {
        apresentador.clear();
        if (estorno)
            apresentador.answer(true); // "Lançar o estorno no caixa N, aberto agora?"
        QString falha;
        try {
            TOperacoesNFCe operacoes(modulo(), lista);
            (void)operacoes.Reenviar(*TVendaNFCe::Ler(v));
        } catch (const std::exception& e) {
            falha = QStringLiteral(" | FALHA: ") + QString::fromUtf8(e.what());
        }
        return mensagens(apresentador) + falha;
    }
    // The office's "F2 | Cancelar" on sale v with a justification: the messages shown.
    QString cancelar(int v, TListaNFCe lista = TListaNFCe::Escritorio)
    {
        apresentador.clear();
        TOperacoesNFCe operacoes(modulo(), lista);
        operacoes.PedirJustificativa = [](const TVendaNFCe&) {
            return std::optional<QString>(QStringLiteral("CLIENTE DESISTIU DA COMPRA"));
        };
        operacoes.MostrarSituacao = nullptr;
        try {
            (void)operacoes.Cancelar(*TVendaNFCe::Ler(v));
        } catch (const std::exception& e) {
            return mensagens(apresentador) + QStringLiteral(" | FALHA: ") + QString::fromUtf8(e.what());
        }
        return mensagens(apresentador);
    }
    int eventos()
    {
        int n = 0;
        for (const auto& r : autoridade->registros())
            n += r.mudanca == M::Evento || r.mudanca == M::Cancelada ? 1 : 0;
        return n;
    }
    int documentos() { return static_cast<int>(autoridade->documentos().size()); }

    RecordingPresenter apresentador;
};

// One answer of the authority to the office's resend of an off-line NFC-e.
struct CasoResposta
{
    const char* nome;
    // What the authority already holds and how this send is answered (run before the send).
    std::function<void(UmaConversaSefazNFCe&, int)> preparar;
    const char* situacao; // the sale's situation after the resend
    const char* mensagem; // a piece of what the user is told
    int documentos;       // the authority's documents of the shop after it
};

void PrintTo(const CasoResposta& c, std::ostream* os)
{
    *os << c.nome;
}

class UmaConversaSefazRespostas : public UmaConversaSefazNFCe, public ::testing::WithParamInterface<CasoResposta>
{
};

// An earlier resend of v that the authority processed (authorised or denied as scripted) and
// whose answer was lost.
void RespostaPerdida(UmaConversaSefazNFCe& t, int v)
{
    t.autoridade->quedaNaAutorizacao(Q::ConexaoDerrubada, 1);
    (void)t.transmitir(v);
    t.autoridade->restabelecer();
}

// Every query after the next authorisation request fails (HTTP 500) until the test restores the
// authority.
void ConsultaFalha(UmaConversaSefazNFCe& t)
{
    TAutoridadeSimulada* a = t.autoridade.get();
    a->aoAutorizar([a](bool processado) {
        if (processado)
            a->queda(Q::Http500);
    });
}

} // namespace

// Every answer the office's resend meets, read by the one path: the sale ends in the situation the
// answer says, nothing is recorded that the authority did not confirm, and the user reads what is so.
TEST_P(UmaConversaSefazRespostas, ReenvioDoEscritorio)
{
    const CasoResposta& caso = GetParam();
    prepararBalcao();
    const int v = offline();
    if (caso.preparar)
        caso.preparar(*this, v);
    // A denial hands the cash back into the sale's register, still open, when the user says so.
    const bool denegada = QLatin1String(caso.situacao).startsWith(QLatin1String("DENEGADA"));
    const QString ditas = transmitir(v, TListaNFCe::Escritorio, denegada);
    autoridade->aoAutorizar({});
    autoridade->restabelecer();
    EXPECT_EQ(situacao(v), QString::fromLatin1(caso.situacao)) << ditas.toStdString();
    EXPECT_TRUE(ditas.contains(QString::fromUtf8(caso.mensagem))) << ditas.toStdString();
    EXPECT_EQ(documentos(), caso.documentos);
    conferirLedger();
    // Denied: the number stays denied; nothing of the sale is in force.
    if (denegada) {
        EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM VIEW_VENDAS_VIGENTES WHERE CODIGO = :V"), {{"V", v}}),
                  0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Respostas, UmaConversaSefazRespostas,
    ::testing::Values(
        CasoResposta{"Autorizada100", {}, "NFCE_AUTORIZADA", "", 1},
        CasoResposta{"Denegada110", [](auto& f, int) { f.autoridade->roteirizarProximos(110, 1, QStringLiteral("Uso Denegado")); },
                     "DENEGADA", "110", 1},
        CasoResposta{"Denegada301", [](auto& f, int) { f.autoridade->roteirizarProximos(301, 1, QStringLiteral("Uso Denegado: emitente")); },
                     "DENEGADA", "301", 1},
        CasoResposta{"Denegada302", [](auto& f, int) { f.autoridade->roteirizarProximos(302, 1, QStringLiteral("Uso Denegado: destinatario")); },
                     "DENEGADA", "302", 1},
        CasoResposta{"Rejeitada", [](auto& f, int) { f.autoridade->roteirizarProximos(225, 1, QStringLiteral("Rejeicao: Falha no Schema XML")); },
                     "NFCE_CONTINGENCIA", "225", 0},
        CasoResposta{"Duplicidade204Autorizada", [](auto& f, int v) { RespostaPerdida(f, v); },
                     "NFCE_AUTORIZADA", "", 1},
        CasoResposta{"Duplicidade204ConsultaFalha", [](auto& f, int v) { RespostaPerdida(f, v); ConsultaFalha(f); },
                     "NFCE_CONTINGENCIA", "A SEFAZ já tem a NFC-e", 1},
        CasoResposta{"Denegada205", [](auto& f, int v) {
                         f.autoridade->roteirizarProximos(302, 1, QStringLiteral("Uso Denegado: destinatario"));
                         RespostaPerdida(f, v);
                     },
                     "DENEGADA", "302", 1},
        CasoResposta{"Denegada205ConsultaFalha", [](auto& f, int v) {
                         f.autoridade->roteirizarProximos(302, 1, QStringLiteral("Uso Denegado: destinatario"));
                         RespostaPerdida(f, v);
                         ConsultaFalha(f);
                     },
                     "NFCE_CONTINGENCIA", "205", 1},
        CasoResposta{"SemResposta", [](auto& f, int) { f.autoridade->quedaNaAutorizacao(Q::ConexaoDerrubada, 1); },
                     "NFCE_CONTINGENCIA", "FALHA", 1}),
    [](const ::testing::TestParamInfo<CasoResposta>& i) { return std::string(i.param.nome); });

// "Reenviar Todas OFFline" sends what the situation table says may be sent: an older version's row
// marked off-line in another situation is neither offered nor sent, and its own "Reenviar NFCe" is
// told what it is.
TEST_F(UmaConversaSefazNFCe, ReenviarTodasSegueASituacao)
{
    prepararBalcao();
    const int enviar = offline();
    const int antiga = offline();
    // As an older version left it: 'NAO' with NFE_TRANSMITIDO 'OFFLINE'.
    SituacaoDeTeste::ComoVersaoAntiga(dm.DBConexao, [&] {
        executar(QStringLiteral("UPDATE VENDAS SET STATUS = 'NAO' WHERE CODIGO = :V"), {{"V", antiga}});
    });
    const TSituacaoVenda::TRespostas& lida = TSituacaoVenda::Respostas(TSituacaoVenda::Ler(dm.DBConexao, antiga));
    ASSERT_FALSE(lida.Transmitivel) << lida.Codigo;
    const QList<TNFCeOffline> pendentes = TLembreteNFCeOffline::Pendentes(dm.DBConexao, 1);
    ASSERT_EQ(pendentes.size(), 1);
    EXPECT_EQ(pendentes.first().CODIGO, enviar);

    apresentador.clear();
    EXPECT_EQ(TOperacoesNFCe(modulo(), TListaNFCe::Caixa).ReenviarTodas(1), 1);
    EXPECT_TRUE(mensagens(apresentador).contains(QStringLiteral("1 de 1 NFC-e OFFline transmitidas.")))
        << mensagens(apresentador).toStdString();
    EXPECT_EQ(situacao(enviar), QStringLiteral("NFCE_AUTORIZADA"));
    EXPECT_FALSE(autoridade->documento(coluna(antiga, "NFE_CHAVEACESSO")).has_value());
    EXPECT_EQ(coluna(antiga, "STATUS") + u'/' + coluna(antiga, "NFE_TRANSMITIDO"), QStringLiteral("NAO/OFFLINE"));

    // Its own key on the counter's list: told, nothing sent.
    const QString ditas = transmitir(antiga, TListaNFCe::Caixa);
    EXPECT_TRUE(ditas.contains(QStringLiteral("está na situação \"%1\"").arg(QString::fromUtf8(lida.Descricao))))
        << ditas.toStdString();
    // The key that records what the authority holds of it (TodaRespostaGravadaLinhaAntiga presses it).
    EXPECT_TRUE(ditas.contains(QStringLiteral("\"F4 | Recuperar\""))) << ditas.toStdString();
    EXPECT_FALSE(autoridade->documento(coluna(antiga, "NFE_CHAVEACESSO")).has_value()) << ditas.toStdString();
    EXPECT_EQ(documentos(), 1);
}

// The authority authorised an off-line NFC-e sent by "Reenviar Todas OFFline" and the sale's record
// was refused (another terminal held its row past the lock's wait): the summary tells it as what
// it is and counts nothing, the sale stays to be sent; "Reenviar NFCe", the key the message names,
// then records the authority's authorisation, with no second document.
TEST_F(UmaConversaSefazNFCe, AutorizadaSemRegistroNaoEContada)
{
    prepararBalcao();
    const int v = offline();
    // Another terminal holds the sale's row from the authority's answer on.
    Connection outro;
    outro.open(dm.DBConexao.params());
    Transaction segura(outro);
    autoridade->aoAutorizar([&](bool processado) {
        if (!processado || segura.isActive())
            return;
        segura.start();
        Query q(outro, QStringLiteral("SELECT CODIGO FROM VENDAS WHERE CODIGO = :V WITH LOCK"));
        q.setTransaction(&segura);
        q.param(QStringLiteral("V")).setInteger(v);
        q.open();
    });
    apresentador.clear();
    EXPECT_EQ(TOperacoesNFCe(modulo(), TListaNFCe::Caixa).ReenviarTodas(1), 0);
    autoridade->aoAutorizar({});
    ASSERT_TRUE(segura.isActive()) << "the row was held from the authority's answer on";
    segura.rollback();
    const QString ditas = mensagens(apresentador);
    EXPECT_TRUE(ditas.contains(QStringLiteral("0 de 1 NFC-e OFFline transmitidas."))) << ditas.toStdString();
    EXPECT_TRUE(ditas.contains(QStringLiteral("A SEFAZ autorizou a NFC-e"))) << ditas.toStdString();
    EXPECT_TRUE(ditas.contains(QStringLiteral("\"Reenviar NFCe\""))) << ditas.toStdString();
    EXPECT_EQ(situacao(v), QStringLiteral("NFCE_CONTINGENCIA"));
    ASSERT_EQ(documentos(), 1);
    EXPECT_EQ(TLembreteNFCeOffline::Pendentes(dm.DBConexao, 1).size(), 1);

    const QString depois = transmitir(v, TListaNFCe::Caixa);
    EXPECT_EQ(situacao(v), QStringLiteral("NFCE_AUTORIZADA")) << depois.toStdString();
    EXPECT_EQ(documentos(), 1);
    conferirLedger();
}

// The lists' "Cancelar" asks the sale's situation, as stored now, before anything is sent: rows
// older versions wrote are sent exactly as the table says, and the event the authority registers
// for them is recorded.
TEST_F(UmaConversaSefazNFCe, CancelamentoPelaSituacao)
{
    prepararBalcao();
    // An authorised NFC-e an older version left with no kind (model 65): an NFC-e, cancelled and
    // recorded.
    const int semTipo = autorizada();
    SituacaoDeTeste::ComoVersaoAntiga(dm.DBConexao, [&] {
        executar(QStringLiteral("UPDATE VENDAS SET TIPO_NF = NULL WHERE CODIGO = :V"), {{"V", semTipo}});
    });
    ASSERT_EQ(situacao(semTipo), QStringLiteral("NFCE_AUTORIZADA"));
    QString ditas = cancelar(semTipo);
    EXPECT_TRUE(ditas.contains(QStringLiteral("Venda cancelada com sucesso."))) << ditas.toStdString();
    EXPECT_EQ(situacao(semTipo).left(20), QStringLiteral("CANCELADA_AUTORIZADA"));
    EXPECT_EQ(autoridade->documento(coluna(semTipo, "NFE_CHAVEACESSO"))->cStat, 101);

    // Marked sent with another status by an older version: a situation that may not be cancelled;
    // nothing is sent.
    const int outra = autorizada();
    SituacaoDeTeste::ComoVersaoAntiga(dm.DBConexao, [&] {
        executar(QStringLiteral("UPDATE VENDAS SET STATUS = 'NAO' WHERE CODIGO = :V"), {{"V", outra}});
    });
    const int antes = eventos();
    ditas = cancelar(outra);
    EXPECT_TRUE(ditas.contains(QStringLiteral("não aceita cancelamento"))) << ditas.toStdString();
    EXPECT_EQ(eventos(), antes);

    // Denied: told as denied, never "not yet sent"; nothing sent.
    Tela caixa(dm);
    const int denegada = vender(caixa, QStringLiteral("2"),
                                [this] { autoridade->roteirizarProximos(302, 1, QStringLiteral("Uso Denegado")); });
    ASSERT_EQ(situacao(denegada).left(8), QStringLiteral("DENEGADA"));
    ditas = cancelar(denegada);
    EXPECT_TRUE(ditas.contains(QStringLiteral("\"Denegada"))) << ditas.toStdString();
    EXPECT_FALSE(ditas.contains(QStringLiteral("ainda não foi transmitido"))) << ditas.toStdString();
    EXPECT_EQ(eventos(), antes);
}

// The record of a cancellation the authority registered fails (killed before its commit): the
// list tells it once, naming its key; that key, pressed again, records it with no new event (573,
// then the situation).
TEST_F(UmaConversaSefazNFCe, CancelamentoNaoGravadoGravadoPelaTecla)
{
    prepararBalcao();
    const int v = autorizada();
    Checkpoint::setHandler([](const QString& passo) {
        if (passo == QLatin1String(TCancelamentoVendaNFCe::PassoVenda))
            throw std::runtime_error("queda simulada");
    });
    QString ditas = cancelar(v, TListaNFCe::Caixa);
    Checkpoint::setHandler({});
    EXPECT_TRUE(ditas.contains(QStringLiteral("ainda não foi gravado nesta venda"))) << ditas.toStdString();
    EXPECT_TRUE(ditas.contains(QStringLiteral("\"Cancelar Venda\""))) << ditas.toStdString();
    EXPECT_EQ(situacao(v), QStringLiteral("NFCE_AUTORIZADA"));
    const int registrados = eventos();

    ditas = cancelar(v, TListaNFCe::Caixa);
    EXPECT_TRUE(ditas.contains(QStringLiteral("Venda cancelada com sucesso."))) << ditas.toStdString();
    EXPECT_EQ(situacao(v).left(20), QStringLiteral("CANCELADA_AUTORIZADA"));
    EXPECT_EQ(eventos(), registrados) << "no second cancellation at the authority";
}

// The counter's F6 on a sale whose NFC-e the authority authorised while its answer was lost, "Sim"
// to cancelling it at once, and the cancellation's record fails: the cashier reads that the
// authority holds the cancellation and which key records it, once, never that the NFC-e "continua
// autorizada".
TEST_F(UmaConversaSefazNFCe, DesistenciaComCancelamentoNaoGravadoDizUmaVez)
{
    prepararBalcao();
    Tela caixa(dm);
    const int v = vender(caixa, QStringLiteral("2"), [] { quedaEm("nfce.envio.respondido"); });
    ASSERT_FALSE(ultimaConclusao);
    RoteiroModal roteiro;
    roteiro.esperar(QStringLiteral("FrmNFCeCancelar"), [&](QWidget*) {
        Checkpoint::setHandler([](const QString& passo) {
            if (passo == QLatin1String(TCancelamentoVendaNFCe::PassoVenda))
                throw std::runtime_error("queda simulada");
        });
        Digitar(QStringLiteral("CLIENTE DESISTIU DA COMPRA"));
        Pressionar(Qt::Key_F5);
    });
    apresentador.clear();
    apresentador.answer(true); // "Deseja cancelar venda atual?"
    apresentador.answer(true); // "Deseja cancelar a NFC-e agora?"
    apresentador.answer(true); // "Tem certeza que deseja CANCELAR?"
    caixa.logica.ConfirmarCancelamento();
    Checkpoint::setHandler({});
    EXPECT_TRUE(roteiro.concluido());
    const QString ditas = mensagens(apresentador);
    EXPECT_TRUE(ditas.contains(QStringLiteral("A SEFAZ registrou o cancelamento"))) << ditas.toStdString();
    EXPECT_FALSE(ditas.contains(QStringLiteral("continua autorizada"))) << ditas.toStdString();
    EXPECT_EQ(autoridade->documento(coluna(v, "NFE_CHAVEACESSO"))->cStat, 101);
}

namespace {

// How the situation query after a 573 goes.
struct CasoCancelamento573
{
    const char* nome;
    bool consultaFalha; // the first query after the 573 fails (HTTP 500)
};

void PrintTo(const CasoCancelamento573& c, std::ostream* os)
{
    *os << c.nome;
}

class UmaConversaSefazCancelamento573 : public UmaConversaSefazNFCe,
                                        public ::testing::WithParamInterface<CasoCancelamento573>
{
};

} // namespace

// A cancellation the authority registered whose record here was killed, pressed again: the
// authority answers 573 and the key's situation is asked. Only what that query confirms is
// recorded, with the cancellation event's own protocol (never the authorisation's); a query that
// fails records nothing, and the user reads that the authority holds a cancellation not confirmed
// here and which key asks again, never the engine's raw text; that key records it once.
TEST_P(UmaConversaSefazCancelamento573, GravaSoOQueASefazConfirma)
{
    const CasoCancelamento573& caso = GetParam();
    prepararBalcao();
    const int v = autorizada();
    const QString autorizacao = coluna(v, "NFE_PROTOCOLOUSO");
    ASSERT_FALSE(autorizacao.isEmpty());
    Checkpoint::setHandler([](const QString& passo) {
        if (passo == QLatin1String(TCancelamentoVendaNFCe::PassoVenda))
            throw std::runtime_error("queda simulada");
    });
    (void)cancelar(v, TListaNFCe::Caixa);
    Checkpoint::setHandler({});
    ASSERT_EQ(situacao(v), QStringLiteral("NFCE_AUTORIZADA"));
    QString protocoloCancelamento;
    for (const auto& r : autoridade->registros())
        if (r.mudanca == M::Cancelada)
            protocoloCancelamento = r.nProt;
    ASSERT_FALSE(protocoloCancelamento.isEmpty());
    ASSERT_NE(protocoloCancelamento, autorizacao);
    const int registrados = eventos();

    if (caso.consultaFalha) {
        sefaz().enfileirar(QStringLiteral("NfeConsultaProtocolo"),
                           ScriptedSefaz::Resposta::falhaSoap(QStringLiteral("Servico paralisado momentaneamente")));
        const QString ditas = cancelar(v, TListaNFCe::Caixa);
        EXPECT_TRUE(ditas.contains(QStringLiteral("já está registrado (573"))) << ditas.toStdString();
        EXPECT_TRUE(ditas.contains(QStringLiteral("não o confirmou"))) << ditas.toStdString();
        EXPECT_TRUE(ditas.contains(QStringLiteral("Nada foi gravado"))) << ditas.toStdString();
        EXPECT_TRUE(ditas.contains(QStringLiteral("\"Cancelar Venda\""))) << ditas.toStdString();
        EXPECT_FALSE(ditas.contains(QStringLiteral("Venda cancelada com sucesso."))) << ditas.toStdString();
        EXPECT_EQ(situacao(v), QStringLiteral("NFCE_AUTORIZADA"));
        EXPECT_TRUE(coluna(v, "CANCELAMENTO_PROTOCOLO").isEmpty());
    }

    const QString ditas = cancelar(v, TListaNFCe::Caixa);
    EXPECT_TRUE(ditas.contains(QStringLiteral("Venda cancelada com sucesso."))) << ditas.toStdString();
    EXPECT_EQ(situacao(v).left(20), QStringLiteral("CANCELADA_AUTORIZADA"));
    EXPECT_EQ(coluna(v, "CANCELAMENTO_PROTOCOLO"), protocoloCancelamento);
    EXPECT_EQ(eventos(), registrados) << "no second cancellation at the authority";
}

INSTANTIATE_TEST_SUITE_P(Respostas, UmaConversaSefazCancelamento573,
                         ::testing::Values(CasoCancelamento573{"ConsultaConfirma", false},
                                           CasoCancelamento573{"ConsultaFalha", true}),
                         [](const ::testing::TestParamInfo<CasoCancelamento573>& i) { return std::string(i.param.nome); });

namespace {

// A short write that records no holder (the NF-e wizard's draft write) holding sale v's turn in
// transaction AT of AEscrita, until AT ends.
void SegurarVezSemDono(Connection& AEscrita, Transaction& AT, int v)
{
    AT.start();
    Query q(AEscrita, QStringLiteral("SELECT ID_VENDA FROM NFE_ENVIO_EM_CURSO WHERE ID_VENDA = :V WITH LOCK"));
    q.setTransaction(&AT);
    q.param(QStringLiteral("V")).setInteger(v);
    q.open();
    q.close();
}

// Another terminal's request holding sale v's turn with the authority (on a thread of its own, so
// the messages its turn holds back are its own): AEnquanto runs here while it holds it; then its
// attachment ends with the turn still held, as when its program is killed.
void ComVezEmOutroTerminal(const ConnectionParams& AParams, int v, const QString& ATerminal, TVezVenda::TAcao AAcao,
                           const std::function<void()>& AEnquanto)
{
    std::promise<void> tomada;
    std::promise<void> soltar;
    std::future<void> soltarFuturo = soltar.get_future();
    std::thread outro([&] {
        try {
            Connection c;
            c.open(AParams);
            TVezVenda vez(c, v, ATerminal, AAcao);
            tomada.set_value();
            soltarFuturo.wait();
            c.close();
        } catch (...) {
            tomada.set_exception(std::current_exception());
        }
    });
    try {
        tomada.get_future().get();
        AEnquanto();
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
    }
    soltar.set_value();
    outro.join();
}

} // namespace

// A terminal's program holding a sale's turn with the authority dies (CAIXA-09); a write that records
// no holder takes the turn over, then another terminal's request (CAIXA-03). The list's requests
// about that sale are told at once who holds it now: never the dead terminal's name.
TEST_F(UmaConversaSefazNFCe, VezDeProgramaMortoNomeiaQuemTemAgora)
{
    prepararBalcao();
    const int v = autorizada();
    const ConnectionParams params = dm.DBConexao.params();
    ComVezEmOutroTerminal(params, v, QStringLiteral("CAIXA-09"), TVezVenda::TAcao::Transmissao, [&] {
        const QString ditas = cancelar(v);
        EXPECT_TRUE(ditas.contains(QStringLiteral("A venda %1 está sendo transmitida no terminal CAIXA-09").arg(v)))
            << ditas.toStdString();
    });

    // Taken over by a short write that records no holder (the NF-e wizard's draft write).
    {
        Connection escrita;
        escrita.open(params);
        Transaction t(escrita);
        SegurarVezSemDono(escrita, t, v);
        const QString ditas = cancelar(v);
        EXPECT_TRUE(ditas.contains(QStringLiteral("A venda %1 está sendo").arg(v))) << ditas.toStdString();
        EXPECT_TRUE(ditas.contains(QStringLiteral("em outro terminal"))) << ditas.toStdString();
        EXPECT_FALSE(ditas.contains(QStringLiteral("CAIXA-09"))) << ditas.toStdString();
        t.rollback();
    }

    // Taken by another terminal's request: named.
    ComVezEmOutroTerminal(params, v, QStringLiteral("CAIXA-03"), TVezVenda::TAcao::Cancelamento, [&] {
        const QString ditas = cancelar(v);
        EXPECT_TRUE(ditas.contains(QStringLiteral("A venda %1 está sendo cancelada no terminal CAIXA-03").arg(v)))
            << ditas.toStdString();
        EXPECT_FALSE(ditas.contains(QStringLiteral("CAIXA-09"))) << ditas.toStdString();
    });
    EXPECT_EQ(situacao(v), QStringLiteral("NFCE_AUTORIZADA"));
    // Free again: the list cancels it.
    EXPECT_TRUE(cancelar(v).contains(QStringLiteral("Venda cancelada com sucesso.")));
}

// The counter's send holds the sale's turn from its question to the authority to the record of the
// answer: held at the answer, another terminal asking for that sale's turn is told at once that
// this counter transmits it.
TEST_F(UmaConversaSefazNFCe, EnvioDoBalcaoTomaAVez)
{
    prepararBalcao();
    QString ditaNaResposta;
    Tela caixa(dm);
    const int v = vender(caixa, QStringLiteral("2"), [&] {
        Checkpoint::setHandler([&](const QString& passo) {
            if (passo != u"nfce.envio.respondido" || !ditaNaResposta.isEmpty())
                return;
            const int venda = valorInteiro(QStringLiteral("SELECT MAX(CODIGO) FROM VENDAS"));
            Connection outro;
            outro.open(dm.DBConexao.params());
            try {
                TVezVenda vez(outro, venda, QStringLiteral("ESCRITORIO"), TVezVenda::TAcao::Transmissao);
                ditaNaResposta = QStringLiteral("<livre>");
            } catch (const EVendaEmConversa& e) {
                ditaNaResposta = e.mensagem();
            }
        });
    });
    Checkpoint::setHandler({});
    EXPECT_TRUE(ultimaConclusao) << mensagens(apresentador).toStdString();
    EXPECT_TRUE(ditaNaResposta.startsWith(QStringLiteral("A venda %1 está sendo transmitida no terminal ").arg(v)))
        << ditaNaResposta.toStdString();
    EXPECT_EQ(situacao(v), QStringLiteral("NFCE_AUTORIZADA"));
}

// The sale's turn held an instant by a write that records no holder (the NF-e wizard's draft
// write): the list's "Cancelar Venda" asks again a few times, briefly, before it refuses; the write
// ends during those tries, and the cancellation goes on.
TEST_F(UmaConversaSefazNFCe, VezSemDonoLiberadaNasTentativasCancela)
{
    prepararBalcao();
    const int v = autorizada();
    Connection escrita;
    escrita.open(dm.DBConexao.params());
    Transaction t(escrita);
    SegurarVezSemDono(escrita, t, v);
    int tentativas = 0;
    Checkpoint::setHandler([&](const QString& passo) {
        if (passo == QLatin1String(TVezVenda::PassoTentativa) && ++tentativas == 2 && t.isActive())
            t.rollback();
    });
    const QString ditas = cancelar(v);
    Checkpoint::setHandler({});
    if (t.isActive())
        t.rollback();
    EXPECT_TRUE(ditas.contains(QStringLiteral("Venda cancelada com sucesso."))) << ditas.toStdString();
    EXPECT_FALSE(ditas.contains(QStringLiteral("está sendo"))) << ditas.toStdString();
    EXPECT_EQ(situacao(v).left(20), QStringLiteral("CANCELADA_AUTORIZADA"));
}

// A holder whose name another terminal is reading at the moment it holds its own record (that
// reader's lock a little longer than an instant) keeps asking for it, a little longer each time:
// while it cancels, another terminal is told that sale is being cancelled on this one, by name.
TEST_F(UmaConversaSefazNFCe, DonoRetemORegistroENomeado)
{
    prepararBalcao();
    const int v = autorizada();
    Connection leitor;
    leitor.open(dm.DBConexao.params());
    Transaction t(leitor);
    Connection outro;
    outro.open(dm.DBConexao.params());
    int tentativas = 0;
    QString ditaAoOutro;
    Checkpoint::setHandler([&](const QString& passo) {
        if (passo == QLatin1String(TVezVenda::PassoRegistrada) && !t.isActive()) {
            // Another terminal reads who holds the turn and holds the record while it reads.
            t.start();
            Query l(leitor, QStringLiteral("SELECT ID_VENDA FROM VENDAS_EM_CONVERSA WHERE ID_VENDA = :V WITH LOCK"));
            l.setTransaction(&t);
            l.param(QStringLiteral("V")).setInteger(v);
            l.open();
            l.close();
        } else if (passo == QLatin1String(TVezVenda::PassoTentativa) && t.isActive() && ++tentativas == 4) {
            t.rollback();
        } else if (passo == QLatin1String(TCancelamentoVendaNFCe::PassoVenda) && ditaAoOutro.isEmpty()) {
            ditaAoOutro = TVezVenda::Ocupada(outro, v);
        }
    });
    const QString ditas = cancelar(v);
    Checkpoint::setHandler({});
    if (t.isActive())
        t.rollback();
    EXPECT_TRUE(ditas.contains(QStringLiteral("Venda cancelada com sucesso."))) << ditas.toStdString();
    EXPECT_EQ(tentativas, 4);
    EXPECT_TRUE(ditaAoOutro.contains(QStringLiteral("A venda %1 está sendo cancelada no terminal ").arg(v)))
        << ditaAoOutro.toStdString();
}

// The counter concludes a sale while another terminal holds its turn with the authority: the
// cashier reads who holds it, once, and no generic failure that sends them to the connection or
// the logs; the sale stays open on the screen and nothing reached the authority.
TEST_F(UmaConversaSefazNFCe, BalcaoComVezEmOutroTerminalDizQuemTem)
{
    prepararBalcao();
    Tela caixa(dm);
    // As the sale screen shows the service's errors.
    caixa.servico->OnNFCeError = [](const QString& t) {
        TSistemaMensagens::Erro(QStringLiteral("Falha ao processar NFC-e: \r") + t, QStringLiteral("Erro NFC-e"));
    };
    caixa.logica.NovaVenda();
    adicionar(caixa, QStringLiteral("2"));
    const int v = caixa.logica.VendaID();
    const int documentos = static_cast<int>(autoridade->registros().size());
    bool concluida = true;
    ComVezEmOutroTerminal(dm.DBConexao.params(), v, QStringLiteral("CAIXA-03"), TVezVenda::TAcao::Transmissao,
                          [&] { concluida = caixa.logica.ConcluirVenda(); });
    const QString ditas = mensagens(apresentador);
    EXPECT_FALSE(concluida) << ditas.toStdString();
    EXPECT_EQ(ditas.count(QStringLiteral("A venda %1 está sendo transmitida no terminal CAIXA-03").arg(v)), 1)
        << ditas.toStdString();
    EXPECT_FALSE(ditas.contains(QStringLiteral("[Venda Pendente]"))) << ditas.toStdString();
    EXPECT_FALSE(ditas.contains(QStringLiteral("Verifique a conexão"))) << ditas.toStdString();
    EXPECT_EQ(coluna(v, "STATUS"), QStringLiteral("ABERTO"));
    EXPECT_EQ(static_cast<int>(autoridade->registros().size()), documentos);
}

namespace {

// "F4 | Recuperar" of the office's list on a row as an older version left it, the authority
// holding its document as the case says: what the authority holds is recorded, or the request is
// refused before it is made, in the situation's words; never a refusal after the authority
// answered.
struct CasoLinhaAntiga
{
    const char* nome;
    const char* antiga;    // the older version's write over an off-line sale whose answer was lost
    int denegacao;         // the code the authority denies it with; 0: authorised
    const char* situacao;  // the sale's situation after "F4 | Recuperar"
    bool pergunta;         // the authority is asked
    bool recebida;         // the authority received the document (else 217: not on record)
};

void PrintTo(const CasoLinhaAntiga& c, std::ostream* os)
{
    *os << c.nome;
}

class TodaRespostaGravadaRecuperada : public UmaConversaSefazNFCe
{
public:
    // "F4 | Recuperar" on sale v: its result, and the messages shown with any failure raised.
    // AEstorno answers yes to the denial's "Lançar o estorno no caixa N, aberto agora?".
    bool recuperar(int v, QString& ditas, bool AEstorno = false)
    {
        apresentador.clear();
        if (AEstorno)
            apresentador.answer(true);
        bool recuperada = false;
        QString falha;
        try {
            TOperacoesNFCe operacoes(modulo(), TListaNFCe::Escritorio);
            recuperada = operacoes.RecuperarNFCe(*TVendaNFCe::Ler(v));
        } catch (const std::exception& e) {
            falha = QStringLiteral(" | FALHA: ") + QString::fromUtf8(e.what());
        }
        ditas = mensagens(apresentador) + falha;
        return recuperada;
    }
};

class TodaRespostaGravadaLinhaAntiga : public TodaRespostaGravadaRecuperada,
                                       public ::testing::WithParamInterface<CasoLinhaAntiga>
{
};

} // namespace

TEST_P(TodaRespostaGravadaLinhaAntiga, RecuperarGravaOuRecusaAntesDePerguntar)
{
    const CasoLinhaAntiga& caso = GetParam();
    prepararBalcao();
    const int v = offline();
    if (caso.denegacao > 0)
        autoridade->roteirizarProximos(caso.denegacao, 1, QStringLiteral("Uso Denegado: destinatario"));
    if (caso.recebida)
        RespostaPerdida(*this, v);
    ASSERT_EQ(documentos(), caso.recebida ? 1 : 0);
    SituacaoDeTeste::ComoVersaoAntiga(dm.DBConexao, [&] {
        executar(QStringLiteral("UPDATE VENDAS SET %1 WHERE CODIGO = :V").arg(QString::fromLatin1(caso.antiga)),
                 {{"V", v}});
    });
    const QString antes = situacao(v).trimmed();
    const TSituacaoVenda::TRespostas* lida = TSituacaoVenda::PorCodigo(antes);
    ASSERT_NE(lida, nullptr);
    const int pedidos = autoridade->pedidosAtendidos();

    QString ditas;
    EXPECT_EQ(recuperar(v, ditas, caso.denegacao > 0), caso.pergunta && caso.denegacao == 0 && caso.recebida)
        << ditas.toStdString();
    EXPECT_EQ(situacao(v).trimmed(), QString::fromLatin1(caso.situacao)) << ditas.toStdString();
    EXPECT_FALSE(ditas.contains(QStringLiteral("não foi gravad"))) << ditas.toStdString();
    EXPECT_FALSE(ditas.contains(QStringLiteral("FALHA"))) << ditas.toStdString();
    EXPECT_EQ(documentos(), caso.recebida ? 1 : 0);
    if (!caso.recebida) {
        // Not on record at the authority: back to the off-line NFC-e the message's key sends.
        EXPECT_TRUE(ditas.contains(QStringLiteral("\"F5 | Transmitir\" a envia"))) << ditas.toStdString();
        TOperacoesNFCe operacoes(modulo(), TListaNFCe::Escritorio);
        EXPECT_TRUE(operacoes.Reenviar(*TVendaNFCe::Ler(v)));
        EXPECT_EQ(situacao(v).trimmed(), QStringLiteral("NFCE_AUTORIZADA"));
        EXPECT_EQ(documentos(), 1);
        EXPECT_FALSE(coluna(v, "NFE_PROTOCOLOUSO").trimmed().isEmpty());
    } else if (caso.pergunta) {
        const char* protocolo = caso.denegacao > 0 ? "NFE_PROTOCOLO_DENEGACAO" : "NFE_PROTOCOLOUSO";
        EXPECT_FALSE(coluna(v, protocolo).trimmed().isEmpty()) << ditas.toStdString();
    } else {
        // Refused in the situation's words, nothing asked.
        EXPECT_TRUE(ditas.contains(QStringLiteral("está na situação \"%1\" e não aceita recuperação")
                                       .arg(QString::fromUtf8(lida->Descricao))))
            << ditas.toStdString();
        EXPECT_TRUE(ditas.contains(QStringLiteral("nada foi enviado à SEFAZ"))) << ditas.toStdString();
        EXPECT_EQ(autoridade->pedidosAtendidos(), pedidos);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Respostas, TodaRespostaGravadaLinhaAntiga,
    ::testing::Values(
        // "Reenviar Todas" of the previous version: sent, its answer never kept.
        CasoLinhaAntiga{"EnviadaSemRespostaAutorizada", "STATUS = 'NAO'", 0, "NFCE_AUTORIZADA", true, true},
        CasoLinhaAntiga{"EnviadaSemRespostaDenegada302", "STATUS = 'NAO'", 302, "DENEGADA", true, true},
        // Never received (217): waiting to be sent again, as a new off-line NFC-e.
        CasoLinhaAntiga{"EnviadaSemRespostaNaoRecebida", "STATUS = 'NAO'", 0, "NFCE_CONTINGENCIA", true, false},
        // The off-line row as the office sends it now: its lost answer found.
        CasoLinhaAntiga{"ContingenciaAutorizada", "NFE_TRANSMITIDO = 'OFFLINE'", 0, "NFCE_AUTORIZADA", true, true},
        // Cancelled here by an older version while the authority holds it authorised: no record
        // could take that, so nothing is asked.
        CasoLinhaAntiga{"CanceladaAntigaAutorizadaNaSefaz", "STATUS = 'CANCELADO', OPERACAO = 'CANCELADO'", 0,
                        "CANCELADA", false, true},
        // A mark that holds nothing ("Sem efeito").
        CasoLinhaAntiga{"MarcaSemEfeito", "STATUS = 'SIM', NFE_TRANSMITIDO = 'SIM'", 0, "OUTRA", false, true},
        // A voided number an older version marked over the row.
        CasoLinhaAntiga{"InutilizadaAntiga", "STATUS = 'NAO', NFE_TRANSMITIDO = NULL, NFE_SITUACAOCODIGO = 'I'", 0,
                        "INUTILIZADA", false, true}),
    [](const ::testing::TestParamInfo<CasoLinhaAntiga>& i) { return std::string(i.param.nome); });

namespace {

// A row an older version left denied by its code only, its STATUS unchanged and no waiting row
// holding its rest: "F4 | Recuperar" finishes the denial without asking the authority.
struct CasoDenegadaSemEspera
{
    const char* nome;
    const char* antiga;    // the older version's write over an off-line sale
    const char* situacao;  // the sale's situation once finished
    bool estorno;          // its money still waits for a register (a sale concluded)
};

void PrintTo(const CasoDenegadaSemEspera& c, std::ostream* os)
{
    *os << c.nome;
}

class TodaRespostaGravadaDenegadaSemEspera : public TodaRespostaGravadaRecuperada,
                                             public ::testing::WithParamInterface<CasoDenegadaSemEspera>
{
};

} // namespace

TEST_P(TodaRespostaGravadaDenegadaSemEspera, RecuperarConcluiSemPerguntar)
{
    const CasoDenegadaSemEspera& caso = GetParam();
    prepararBalcao();
    const Currency inicial = estoque();
    const int v = offline();
    ASSERT_NE(estoque(), inicial);
    SituacaoDeTeste::ComoVersaoAntiga(dm.DBConexao, [&] {
        executar(QStringLiteral("UPDATE VENDAS SET %1 WHERE CODIGO = :V").arg(QString::fromLatin1(caso.antiga)),
                 {{"V", v}});
    });
    ASSERT_EQ(situacao(v).trimmed(), QStringLiteral("DENEGADA"));
    const int pedidos = autoridade->pedidosAtendidos();

    QString ditas;
    EXPECT_TRUE(recuperar(v, ditas)) << ditas.toStdString();
    EXPECT_EQ(coluna(v, "STATUS").trimmed(), QStringLiteral("DENEGADO")) << ditas.toStdString();
    EXPECT_EQ(estoque(), inicial) << ditas.toStdString();
    EXPECT_EQ(situacao(v).trimmed(), QString::fromLatin1(caso.situacao)) << ditas.toStdString();
    EXPECT_TRUE(ditas.contains(QStringLiteral("Denegação da venda %1 concluída").arg(v))) << ditas.toStdString();
    EXPECT_EQ(ditas.contains(QStringLiteral("F9")), caso.estorno) << ditas.toStdString();
    EXPECT_FALSE(ditas.contains(QStringLiteral("FALHA"))) << ditas.toStdString();
    EXPECT_EQ(autoridade->pedidosAtendidos(), pedidos);

    // Pressed again: finished once, the stock returned once.
    (void)recuperar(v, ditas);
    EXPECT_EQ(coluna(v, "STATUS").trimmed(), QStringLiteral("DENEGADO"));
    EXPECT_EQ(estoque(), inicial) << ditas.toStdString();
    EXPECT_EQ(autoridade->pedidosAtendidos(), pedidos);
}

INSTANTIATE_TEST_SUITE_P(
    Linhas, TodaRespostaGravadaDenegadaSemEspera,
    ::testing::Values(
        // Given up at the counter while the authority could not be asked, then denied.
        CasoDenegadaSemEspera{"DesistidaDenegadaSoPeloCodigo", "STATUS = 'AGUARDANDO_SEFAZ', NFE_SITUACAOCODIGO = '302'",
                              "DENEGADA", false},
        // Concluded off-line, then denied: its money waits for a register.
        CasoDenegadaSemEspera{"DenegadaSoPeloCodigo", "NFE_SITUACAOCODIGO = '110'", "DENEGADA_ESTORNO_AGUARDANDO",
                              true}),
    [](const ::testing::TestParamInfo<CasoDenegadaSemEspera>& i) { return std::string(i.param.nome); });

// The recovered authorisation is recorded even when its nfeProc cannot be written (the XML folder on
// a share gone from the answer on): the message names the file and the key; that key, with the
// folder back, writes the file and records nothing twice.
TEST_F(TodaRespostaGravadaRecuperada, ArquivoDaAutorizacaoNaoGravadoGravadoPelaTecla)
{
    prepararBalcao();
    const int v = offline();
    RespostaPerdida(*this, v);
    SituacaoDeTeste::ComoVersaoAntiga(dm.DBConexao, [&] {
        executar(QStringLiteral("UPDATE VENDAS SET STATUS = 'NAO' WHERE CODIGO = :V"), {{"V", v}});
    });
    const QString arquivo = coluna(v, "NFE_ARQUIVO").trimmed();
    const QString pasta = QFileInfo(arquivo).absolutePath();
    const QString fora = pasta + QStringLiteral(".fora");
    Checkpoint::setHandler([&](const QString& passo) {
        if (passo != QLatin1String(TConversaSefaz::PassoConsultaRespondida) || QFileInfo::exists(fora))
            return;
        ASSERT_TRUE(QDir().rename(pasta, fora));
        QFile tampa(pasta);
        ASSERT_TRUE(tampa.open(QIODevice::WriteOnly));
    });
    QString ditas;
    EXPECT_TRUE(recuperar(v, ditas)) << ditas.toStdString();
    Checkpoint::setHandler({});
    EXPECT_EQ(situacao(v), QStringLiteral("NFCE_AUTORIZADA")) << ditas.toStdString();
    const QString protocolo = coluna(v, "NFE_PROTOCOLOUSO").trimmed();
    EXPECT_FALSE(protocolo.isEmpty());
    EXPECT_TRUE(ditas.contains(QStringLiteral("A SEFAZ registrou a autorização da NFC-e"))) << ditas.toStdString();
    EXPECT_TRUE(ditas.contains(QStringLiteral("arquivo XML da resposta não foi salvo"))) << ditas.toStdString();
    EXPECT_TRUE(ditas.contains(QStringLiteral("\"F4 | Recuperar\""))) << ditas.toStdString();

    ASSERT_TRUE(QFile::remove(pasta));
    ASSERT_TRUE(QDir().rename(fora, pasta));
    EXPECT_TRUE(recuperar(v, ditas)) << ditas.toStdString();
    EXPECT_FALSE(ditas.contains(QStringLiteral("não foi salvo"))) << ditas.toStdString();
    QFile salvo(arquivo);
    ASSERT_TRUE(salvo.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(salvo.readAll()).contains(QStringLiteral("<nProt>%1</nProt>").arg(protocolo)));
    EXPECT_EQ(coluna(v, "NFE_PROTOCOLOUSO").trimmed(), protocolo);
    EXPECT_EQ(documentos(), 1);
    conferirLedger();
}

// At the counter the authority authorised the sale's NFC-e and its record was refused (another
// terminal held the sale's row past the lock's wait): the cashier reads once that the authority
// holds it and which key records it, and no box contradicts it; that key, F5, records it with no
// second document.
TEST_F(TodaRespostaGravadaRecuperada, BalcaoAutorizadaSemRegistroDitaUmaVez)
{
    prepararBalcao();
    Connection outro;
    outro.open(dm.DBConexao.params());
    Transaction segura(outro);
    Tela caixa(dm);
    // As the sale screen shows the service's errors.
    caixa.servico->OnNFCeError = [](const QString& t) {
        TSistemaMensagens::Erro(QStringLiteral("Falha ao processar NFC-e: \r") + t, QStringLiteral("Erro NFC-e"));
    };
    Checkpoint::setHandler([&](const QString& passo) {
        if (passo != QLatin1String("nfce.retorno.antes") || segura.isActive())
            return;
        segura.start();
        Query q(outro, QStringLiteral("SELECT CODIGO FROM VENDAS WHERE CODIGO = :V WITH LOCK"));
        q.setTransaction(&segura);
        q.param(QStringLiteral("V")).setInteger(caixa.logica.VendaID());
        q.open();
    });
    apresentador.clear();
    const int v = vender(caixa);
    ASSERT_TRUE(segura.isActive()) << "the row was held from the authority's answer on";
    segura.rollback();
    const QString ditas = mensagens(apresentador);
    EXPECT_FALSE(ultimaConclusao) << ditas.toStdString();
    EXPECT_TRUE(ditas.contains(QStringLiteral("A SEFAZ autorizou a NFC-e nº"))) << ditas.toStdString();
    EXPECT_TRUE(ditas.contains(QStringLiteral("\"F5 - Concluir Venda\""))) << ditas.toStdString();
    EXPECT_FALSE(ditas.contains(QStringLiteral("[Venda Pendente]"))) << ditas.toStdString();
    EXPECT_FALSE(ditas.contains(QStringLiteral("Tente novamente"))) << ditas.toStdString();
    EXPECT_EQ(situacao(v), QStringLiteral("ABERTA"));
    ASSERT_EQ(caixa.logica.VendaID(), v);
    ASSERT_EQ(documentos(), 1);

    // The key it names.
    apresentador.clear();
    EXPECT_TRUE(caixa.logica.ConcluirVenda()) << mensagens(apresentador).toStdString();
    EXPECT_EQ(situacao(v), QStringLiteral("NFCE_AUTORIZADA")) << mensagens(apresentador).toStdString();
    EXPECT_FALSE(coluna(v, "NFE_PROTOCOLOUSO").trimmed().isEmpty());
    EXPECT_EQ(documentos(), 1);
    conferirLedger();
}

// At the counter the XML folder (on a share) is gone from the authority's answer on: the
// authorisation is recorded and the sale concluded, the cashier told of the file and the key that
// writes it; that key, with the folder back, writes it.
TEST_F(TodaRespostaGravadaRecuperada, BalcaoArquivoNaoGravadoDitoComATecla)
{
    prepararBalcao();
    Tela caixa(dm);
    QString pasta;
    Checkpoint::setHandler([&](const QString& passo) {
        if (passo != QLatin1String("nfce.envio.respondido") || !pasta.isEmpty())
            return;
        const QString arquivo = coluna(caixa.logica.VendaID(), "NFE_ARQUIVO").trimmed();
        ASSERT_FALSE(arquivo.isEmpty());
        pasta = QFileInfo(arquivo).absolutePath();
        ASSERT_TRUE(QDir().rename(pasta, pasta + QStringLiteral(".fora")));
        QFile tampa(pasta);
        ASSERT_TRUE(tampa.open(QIODevice::WriteOnly));
    });
    apresentador.clear();
    const int v = vender(caixa);
    const QString ditas = mensagens(apresentador);
    ASSERT_FALSE(pasta.isEmpty());
    ASSERT_TRUE(QFile::remove(pasta));
    ASSERT_TRUE(QDir().rename(pasta + QStringLiteral(".fora"), pasta));
    EXPECT_TRUE(ultimaConclusao) << ditas.toStdString();
    EXPECT_EQ(situacao(v), QStringLiteral("NFCE_AUTORIZADA")) << ditas.toStdString();
    const QString protocolo = coluna(v, "NFE_PROTOCOLOUSO").trimmed();
    EXPECT_FALSE(protocolo.isEmpty());
    EXPECT_TRUE(ditas.contains(QStringLiteral("arquivo XML da resposta não foi salvo"))) << ditas.toStdString();
    EXPECT_TRUE(ditas.contains(QStringLiteral("\"F4 | Recuperar\""))) << ditas.toStdString();
    EXPECT_FALSE(ditas.contains(QStringLiteral("[Venda Pendente]"))) << ditas.toStdString();

    QString depois;
    EXPECT_TRUE(recuperar(v, depois)) << depois.toStdString();
    QFile salvo(coluna(v, "NFE_ARQUIVO").trimmed());
    ASSERT_TRUE(salvo.open(QIODevice::ReadOnly)) << depois.toStdString();
    EXPECT_TRUE(QString::fromUtf8(salvo.readAll()).contains(QStringLiteral("<nProt>%1</nProt>").arg(protocolo)));
    EXPECT_EQ(documentos(), 1);
    conferirLedger();
}
