// The component's event, voiding and CSC operations against the scripted tax authority: the
// batch checks, what an event takes from the loaded documents, the correction letters, the
// request written out and e-mailed with its printout.

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "nfe/model/TNFe.h"
#include "nfe/model/util/DigitosDFe.h"
#include "nfe/transmission/EFisNFeException.h"
#include "nfe/transmission/evento/TCartaCorrecao.h"
#include "nfe/transmission/evento/TEventoNFe.h"
#include "nfe/transmission/servicos/csc/TAdministrarCSCNFCe.h"
#include "nfe/transmission/servicos/evento/TNFeEnvEvento.h"
#include "nfe/transmission/servicos/inutilizacao/TNFeInutilizacao.h"
#include "tests/nfe/transmission/servicos/ServicoNFeTeste.h"
#include "tests/support/EsquemaNFeTeste.h"
#include "tests/support/EventosNFeTeste.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RecordingDanfe.h"
#include "tests/support/RecordingMail.h"
#include "tests/support/RespostasDoPedidoTeste.h"

namespace {

using E = TFisTipoEvento;
using Resposta = ScriptedSefaz::Resposta;

// Service name that the scripted authority files event batches under; `responder` queues replies
// under it and `pedidos(EVENTO)` reads the requests back.
const QString EVENTO = QStringLiteral("RecepcaoEvento");

// Queues one reply for the next event batch, built by `RetEnvEvento` from the request that batch
// carries, with `cStatLote` as the batch status. The default 128 lets `EnviarEvento` return true,
// while 215 (used below) makes it raise with the reply's reason.
void responder(ServicoNFeTeste& t, int cStatLote = 128)
{
    t.sefaz().enfileirar(EVENTO, Resposta::gerada([cStatLote](const ScriptedSefaz::Pedido& p) {
        return RespostasDoPedidoTeste::RetEnvEvento(QString::fromUtf8(p.mensagem), cStatLote).toUtf8();
    }));
}

// Runs `f` and returns the text of the `EFisDFeException` it throws, or "(nenhuma)" when it
// returns normally. A failure that was expected but never happens then shows up as a string
// mismatch. Exceptions of other types are not caught here.
QString mensagemDe(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EFisDFeException& e) {
        return QString::fromUtf8(e.what());
    }
    return QStringLiteral("(nenhuma)");
}

} // namespace

TEST(FisNFeEventos, BatchSizeChecked)
{
    ServicoNFeTeste t;
    TEventoNFe& eventos = t.nfe().EventoNFe();
    // An empty batch raises before anything is built.
    EXPECT_EQ(mensagemDe([&] { t.nfe().EnviarEvento(1); }), u"ERRO: Nenhum Evento adicionado ao Lote"_qs);
    // 21 events is one more than the maximum of 20 named in the message, so the batch is refused
    // as a whole.
    for (int i = 0; i < 21; ++i)
        EventosNFeTeste::Preencher(eventos.Evento.New().InfEvento, E::teCCe);
    EXPECT_EQ(mensagemDe([&] { t.nfe().EnviarEvento(1); }),
              u"ERRO: Conjunto de Eventos transmitidos (máximo de 20) excedido. Quantidade atual: 21"_qs);
    // Neither refusal reached the scripted authority, so both checks run before any request is
    // sent.
    EXPECT_TRUE(t.sefaz().pedidos().isEmpty());
}

TEST(FisNFeEventos, EventsCompletedFromTheLoadedDocument)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    ServicoNFeTeste t;
    // The configuration says homologation while the event is set to production further down. The
    // `tpAmb` of 2 expected in the request comes from this setting, not from the event.
    t.conf().WebServices().setAmbiente(TFisTipoAmbiente::taHomologacao);
    NotaFiscal& nota = t.teste().adicionar(PreencherNFeSimples);
    (void)nota.GerarXML();
    // The protocol stored on the loaded document is what fills the event's emptied `nProt`.
    nota.NFe().procNFe.nProt = u"135250000000999"_qs;
    // `NumID` gives the document's key. Its 44 characters are asserted so the `chNFe` comparisons
    // below are meaningful.
    const QString chave = nota.NumID();
    ASSERT_EQ(chave.size(), 44);

    // Sequence 0, no CNPJ, no key, no protocol: all taken from the document.
    TInfEvento& evento = t.nfe().EventoNFe().Evento.New().InfEvento;
    EventosNFeTeste::Preencher(evento, E::teCancelamento);
    // Sequence 0 is expected to go out as 1, both in the request and written back into the event
    // itself.
    evento.nSeqEvento = 0;
    evento.CNPJ.clear();
    evento.chNFe.clear();
    evento.detEvento.nProt.clear();
    evento.tpAmb = TFisTipoAmbiente::taProducao;
    responder(t);
    // The number passed to `EnviarEvento` becomes the request's `idLote`.
    EXPECT_TRUE(t.nfe().EnviarEvento(2512111530));
    const QByteArray pedido = t.sefaz().pedidos(EVENTO).last().mensagem;
    EXPECT_TRUE(pedido.contains("<idLote>2512111530</idLote>"));
    EXPECT_TRUE(pedido.contains("<nSeqEvento>1</nSeqEvento>"));
    EXPECT_TRUE(pedido.contains("<tpAmb>2</tpAmb>"));
    EXPECT_TRUE(pedido.contains("<chNFe>" + chave.toUtf8() + "</chNFe>"));
    EXPECT_TRUE(pedido.contains("<CNPJ>" + nota.NFe().Emit.CNPJCPF.toUtf8() + "</CNPJ>"));
    EXPECT_TRUE(pedido.contains("<nProt>135250000000999</nProt>"));
    EXPECT_EQ(evento.nSeqEvento, 1);
    // The event's own answer lands in `RetInfEvento` of the same collection item.
    EXPECT_EQ(t.nfe().EventoNFe().Evento[0].RetInfEvento.cStat, 135);

    // A key no loaded document has.
    const QString outra = EventosNFeTeste::Chave(35, 55, 1, 999);
    // The key differs from the loaded note's key only in its last argument (999). With no loaded
    // document carrying it, the send raises naming that key.
    evento.chNFe = outra;
    EXPECT_EQ(mensagemDe([&] { t.nfe().EnviarEvento(3); }), u"Não existe NFe com a chave ["_qs + outra + u"] carregada"_qs);

    // A batch not processed raises with the reason.
    evento.chNFe = chave;
    // The key is restored so the event is valid again; only the batch status changes. With 215 the
    // exception text is the reply's reason.
    responder(t, 215);
    EXPECT_EQ(mensagemDe([&] { t.nfe().EnviarEvento(4); }), u"Rejeicao: lote recusado"_qs);
}

TEST(FisNFeEventos, CorrectionLettersCopiedAndSent)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    ServicoNFeTeste t;
    // The letters are kept in `CartaCorrecao().CCe`, a collection separate from
    // `EventoNFe().Evento`. `EnviarCartaCorrecao` copies them into the latter before sending.
    TEventoNFe& cartas = t.nfe().CartaCorrecao().CCe;
    for (int n : {123, 124}) {
        TInfEvento& carta = cartas.Evento.New().InfEvento;
        EventosNFeTeste::Preencher(carta, E::teCCe, EventosNFeTeste::Chave(35, 55, 1, n));
        // Both letters use sequence 2. The copies must keep it, and their ids end in "02", the
        // sequence as two digits.
        carta.nSeqEvento = 2;
        carta.detEvento.xCorrecao = u"Correcao da nota "_qs + QString::number(n) + u": peso bruto 10 kg"_qs;
    }
    // A stale event of another type is dropped.
    EventosNFeTeste::Preencher(t.nfe().EventoNFe().Evento.New().InfEvento, E::teCancelamento);
    responder(t);
    EXPECT_TRUE(t.nfe().EnviarCartaCorrecao(5));
    const TInfEventoCollection& enviados = t.nfe().EventoNFe().Evento;
    // Exactly two events: the copies replaced the list rather than being appended to the stale
    // cancellation.
    ASSERT_EQ(enviados.Count(), 2);
    for (int i = 0; i < 2; ++i) {
        const TInfEvento& e = enviados[i].InfEvento;
        EXPECT_EQ(e.tpEvento, E::teCCe);
        EXPECT_EQ(e.chNFe, cartas.Evento[i].InfEvento.chNFe);
        EXPECT_EQ(e.nSeqEvento, 2);
        EXPECT_EQ(e.detEvento.xCorrecao, cartas.Evento[i].InfEvento.detEvento.xCorrecao);
        // `xCondUso` is compared as well, so the conditions-of-use text of each copy matches its
        // letter.
        EXPECT_EQ(e.detEvento.xCondUso(), cartas.Evento[i].InfEvento.detEvento.xCondUso());
        EXPECT_TRUE(e.id.endsWith(u"02"_qs)) << e.id.toStdString();
        EXPECT_EQ(enviados[i].RetInfEvento.cStat, 135);
    }
    const QByteArray pedido = t.sefaz().pedidos(EVENTO).last().mensagem;
    EXPECT_TRUE(pedido.contains("Correcao da nota 124: peso bruto 10 kg"));
    EXPECT_FALSE(pedido.contains("110111"));
}

TEST(FisNFeEventos, RequestWrittenOutAndEmailedWithItsPrintout)
{
    ServicoNFeTeste t;
    QTemporaryDir pasta;
    RecordingDanfe danfe(pasta.path());
    RecordingMail mail;
    // The recorders live on this test's stack for every call made through the component below.
    t.nfe().setDANFE(&danfe);
    t.nfe().setMAIL(&mail);
    TInfEvento& evento = t.nfe().EventoNFe().Evento.New().InfEvento;
    EventosNFeTeste::Preencher(evento, E::teCCe);

    // The buffer starts with leftover bytes. The checks that follow show `GravarStream` replaces
    // them with the request rather than appending.
    QByteArray fluxo = "restos";
    EXPECT_TRUE(t.nfe().GravarStream(fluxo));
    EXPECT_TRUE(fluxo.startsWith("<envEvento ") || fluxo.startsWith("<?xml")) << fluxo.constData();
    EXPECT_TRUE(fluxo.contains("<xCorrecao>"));
    // The text written out is the same as `XmlEnvio`, the request kept on `EventoNFe`.
    EXPECT_EQ(fluxo, t.nfe().EventoNFe().XmlEnvio.toUtf8());

    t.nfe().EnviarEmailEvento(u"cliente@example.com"_qs, u"Carta de correção"_qs, {u"Segue a carta."_qs}, {},
                              {}, {});
    ASSERT_EQ(mail.sent().size(), 1);
    const RecordingMail::Message& m = mail.sent().first();
    EXPECT_EQ(m.to, QStringList {u"cliente@example.com"_qs});
    // Two attachments: the request written above, named from the event id's digits, and the PDF
    // printed through `RecordingDanfe` into the temporary folder.
    ASSERT_EQ(m.attachments.size(), 2);
    EXPECT_EQ(m.attachments[0].name, DigitosDFe::SomenteDigitos(evento.id) + u"-procEventoNFe.xml"_qs);
    EXPECT_EQ(m.attachments[0].data, fluxo);
    EXPECT_TRUE(m.attachments[1].path.endsWith(u"evento.pdf"_qs)) << m.attachments[1].path.toStdString();
    ASSERT_FALSE(danfe.calls().isEmpty());
    // The printout comes from the DANFE's event operation, the last call it recorded.
    EXPECT_EQ(danfe.calls().last().operation, u"ImprimirEVENTOPDF"_qs);
}

TEST(FisNFeEventos, VoidingUsesTheConfiguredModelAndCSCRaisesOnRefusal)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    // The NFC-e model and the AM state are configured here. The voiding request must reach section
    // NFCe_AM_H and carry `mod` 65 beside the series 3 given in the arguments.
    ServicoNFeTeste t(TnfModeloDF::moNFCe);
    t.conf().WebServices().setUF(u"AM"_qs);
    t.sefaz().enfileirar(u"NfeInutilizacao"_qs, Resposta::gerada([](const ScriptedSefaz::Pedido& p) {
        return RespostasDoPedidoTeste::RetInutNFe(QString::fromUtf8(p.mensagem), 102).toUtf8();
    }));
    EXPECT_TRUE(t.nfe().Inutilizar(u"11222333000181"_qs, u"Numeracao pulada por falha do sistema"_qs, 2025, 3, 5, 5));
    const ScriptedSefaz::Pedido p = t.sefaz().pedidos(u"NfeInutilizacao"_qs).last();
    EXPECT_EQ(p.secao, u"NFCe_AM_H"_qs);
    EXPECT_TRUE(p.mensagem.contains("<mod>65</mod><serie>3</serie>"));
    // After the call the voiding service still holds the model it used, 65.
    EXPECT_EQ(t.nfe().WebServices().Inutilizacao().Modelo, 65);

    // The CSC reply carries status 460, and `AdministrarCSC` must raise with the reply's reason
    // rather than return.
    t.sefaz().enfileirar(u"AdministrarCSCNFCe"_qs, Resposta::gerada(
                                                      [](const ScriptedSefaz::Pedido& p) {
                                                          return RespostasDoPedidoTeste::RetAdmCscNFCe(
                                                                     QString::fromUtf8(p.mensagem), 460)
                                                              .toUtf8();
                                                      },
                                                      "admCscNFCeResult"));
    EXPECT_EQ(mensagemDe([&] { t.nfe().AdministrarCSC(u"11222333"_qs, TnfIndOperacao::ioConsultaCSC, 0, {}); }),
              u"Rejeicao: CSC"_qs);
}
