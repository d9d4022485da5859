// The event batch service against the scripted tax authority over TLS: the authority each event
// type goes to, the three validation failures, each event's own answer, the processed events
// (valid against their schemas, signature verified by xmlsec1; kept in
// <build>/test-output/events) and the files named from the batch number.

#include "nfe/transmission/servicos/evento/TNFeEnvEvento.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "nfe/model/util/DigitosDFe.h"
#include "nfe/transmission/EFisNFeException.h"
#include "nfe/transmission/TArquivosConfNFe.h"
#include "nfe/transmission/evento/TEventoNFe.h"
#include "nfe/transmission/evento/TRetEventoNFe.h"
#include "tests/nfe/transmission/servicos/ServicoNFeTeste.h"
#include "tests/support/ArquivosTeste.h"
#include "tests/support/EsquemaNFeTeste.h"
#include "tests/support/EventosNFeTeste.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RespostasDoPedidoTeste.h"
#include "tests/support/TestPki.h"

namespace {

using E = TFisTipoEvento;
using Resposta = ScriptedSefaz::Resposta;
using RespostasDoPedidoTeste::TRespostaEvento;

// Service name that event batches are queued and read back under, unless a case names another.
const QString EVENTO = QStringLiteral("RecepcaoEvento");

// Answers the next batch from the request it carries.
void responder(ServicoNFeTeste& t, int cStatLote = 128, const QList<TRespostaEvento>& respostas = {},
               const QString& servico = EVENTO)
{
    // `respostas` gives the answers for single events in the order the reply lists them.
    // `cStatLote` is the batch status, and `servico` lets a case queue its reply under a different
    // service name.
    t.sefaz().enfileirar(servico, Resposta::gerada([cStatLote, respostas](const ScriptedSefaz::Pedido& p) {
        return RespostasDoPedidoTeste::RetEnvEvento(QString::fromUtf8(p.mensagem), cStatLote, respostas).toUtf8();
    }));
}

TInfEvento& novoEvento(ServicoNFeTeste& t, E tipo, const QString& chave = {})
{
    // Each call appends a new event to the component's collection, so tests clear the collection
    // first when they want a single batch.
    TInfEvento& evento = t.nfe().EventoNFe().Evento.New().InfEvento;
    EventosNFeTeste::Preencher(evento, tipo, chave);
    return evento;
}

// The service object is shared across exchanges; `idLote` is set on every call so each exchange
// carries the number the test passes.
TNFeEnvEvento& servico(ServicoNFeTeste& t, qint64 idLote = 1)
{
    TNFeEnvEvento& s = t.nfe().WebServices().EnvEvento();
    s.idLote = idLote;
    return s;
}

QString salvarSaida(const QString& nome, const QString& xml)
{
    // Writes under the "events" output folder and returns the file path, so xmlsec1 can check the
    // signature from a file.
    return GravarSaidaTeste(QStringLiteral("events"), nome, xml.toUtf8());
}

void esperarValido(const QString& xml, const QString& esquema)
{
    // On failure it prints the schema name, every validator message and the whole document.
    const TResultadoEsquema r = ValidarEsquemaNFe(xml.toUtf8(), esquema);
    EXPECT_TRUE(r.Valido) << esquema.toStdString() << ": " << r.Mensagens.join(u'\n').toStdString() << "\n"
                          << xml.toStdString();
}

void esperarAssinaturaVerificada(const QString& arquivo)
{
    // Only the signature over the `infEvento` element is verified.
    EXPECT_TRUE(AssinaturaXmlsec1Valida(arquivo, QStringLiteral("infEvento")));
}

} // namespace

TEST(NFeEnvEvento, AuthorityOfEachEventType)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    struct Caso
    {
        const char* nome;
        E tipo;
        int modeloChave;
        TnfModeloDF modeloConfigurado;
        TFisTipoEmissao emissao;
        // Expected tail of the service URL. It is also compared with the section, service and
        // version at which the request arrived.
        QString caminho; // "/<section>/<key>"
    };
    const TnfModeloDF nfe = TnfModeloDF::moNFe;
    const TnfModeloDF nfce = TnfModeloDF::moNFCe;
    const TFisTipoEmissao normal = TFisTipoEmissao::teNormal;
    const QList<Caso> casos = {
        {"cancellation: the key's state", E::teCancelamento, 55, nfe, normal, u"/NFe_SP_H/RecepcaoEvento_4.00"_qs},
        {"correction letter: the key's state", E::teCCe, 55, nfe, normal, u"/NFe_SP_H/RecepcaoEvento_4.00"_qs},
        {"cancellation in SVC-AN", E::teCancelamento, 55, nfe, TFisTipoEmissao::teSVCAN,
         u"/NFe_SVC-AN_H/RecepcaoEvento_4.00"_qs},
        {"NFC-e cancellation", E::teCancelamento, 65, nfce, normal, u"/NFCe_SP_H/RecepcaoEvento_4.00"_qs},
        {"recipient's acknowledgement: AN", E::teManifDestCiencia, 55, nfe, normal, u"/NFe_AN_H/RecepcaoEvento_4.00"_qs},
        {"operation not carried out: AN", E::teManifDestOperNaoRealizada, 55, nfe, normal,
         u"/NFe_AN_H/RecepcaoEvento_4.00"_qs},
        {"delivery failure 110192: SVRS", E::teInsucessoEntregaNFe, 55, nfe, normal,
         u"/NFe_SVRS_H/RecepcaoEvento_4.00"_qs},
        {"its cancellation 110193: SVRS", E::teCancInsucessoEntregaNFe, 55, nfe, normal,
         u"/NFe_SVRS_H/RecepcaoEvento_4.00"_qs},
        {"event cancellation 110001: SVRS", E::teCancGenerico, 55, nfe, normal, u"/NFe_SVRS_H/RecepcaoEvento_4.00"_qs},
        {"tax reform, first type: SVRS", E::tePagIntegLibCredPresAdq, 55, nfe, normal,
         u"/NFe_SVRS_H/RecepcaoEvento_4.00"_qs},
        {"tax reform, last type: SVRS", E::teAtualizacaoDataPrevisaoEntrega, 55, nfe, normal,
         u"/NFe_SVRS_H/RecepcaoEvento_4.00"_qs},
        {"financial reconciliation, model 55: SVRS", E::teConcFinanceira, 55, nfe, normal,
         u"/NFe_SVRS_H/RecepcaoEvento_4.00"_qs},
        {"financial reconciliation, model 65: the key's state", E::teConcFinanceira, 65, nfce, normal,
         u"/NFCe_SP_H/RecepcaoEvento_4.00"_qs},
        {"NF-e EPEC: AN", E::teEPECNFe, 55, nfe, normal, u"/NFe_AN_H/RecepcaoEvento_4.00"_qs},
        {"SP NFC-e EPEC: its own layout", E::teEPECNFe, 65, nfce, normal, u"/NFCe_SP_H/EventoEPEC_4.00"_qs},
    };
    // One `ServicoNFeTeste` serves every case. Model and emission form are reset and the event
    // list cleared each time, so a batch holds only that case's event.
    ServicoNFeTeste t;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        t.conf().Geral().setModeloDF(c.modeloConfigurado);
        t.conf().Geral().setFormaEmissao(c.emissao);
        t.nfe().EventoNFe().Evento.Clear();
        novoEvento(t, c.tipo, EventosNFeTeste::Chave(35, c.modeloChave));
        TNFeEnvEvento& s = servico(t);
        // Service name for the queued reply, taken from the expected path. For example
        // "/NFCe_SP_H/EventoEPEC_4.00" splits on '/' to "EventoEPEC_4.00" at index 2, and the text
        // before '_' gives "EventoEPEC".
        const QString servicoTabela = c.caminho.section(u'/', 2, 2).section(u'_', 0, 0);
        responder(t, 128, {}, servicoTabela);
        // An exception counts as a failure, but the URL check below still runs, because the
        // endpoint is picked before validation.
        try {
            EXPECT_TRUE(s.Executar());
        } catch (const EFisDFeException& e) {
            // The package has no schema for some layouts: the endpoint was chosen before.
            ADD_FAILURE() << e.what();
        }
        EXPECT_TRUE(s.URL.endsWith(c.caminho)) << s.URL.toStdString();
        // The request's section, service and version are joined into the same
        // "/section/service_version" form as `caminho`.
        if (!t.sefaz().pedidos().isEmpty()) {
            const ScriptedSefaz::Pedido p = t.sefaz().pedidos().last();
            EXPECT_EQ(u'/' + p.secao + u'/' + p.servico + u'_' + p.versao, c.caminho);
        }
    }
}

TEST(NFeEnvEvento, ValidationFailures)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    struct Caso
    {
        const char* nome;
        E tipo;
        QString chave;
        QString correcao; // for the correction letter
        QString inicio;
    };
    const QList<Caso> casos = {
        {"key too short: the batch fails", E::teCancelamento, u"3525031122233300018155"_qs, {},
         u"Falha na validação da Mensagem do Evento: "_qs},
        // A type without schema kind has no detail group either: the batch schema says so.
        {"a type without schema kind", E::teVistoriaSuframa, {}, {},
         u"Falha na validação da Mensagem do Evento: Element '{http://www.portalfiscal.inf.br/nfe}infEvento': Missing "
         "child element(s). Expected is ( {http://www.portalfiscal.inf.br/nfe}detEvento )"_qs},
        {"a correction too short: the detail fails", E::teCCe, {}, u"Curta demais"_qs,
         u"Falha na validação dos dados do Evento: "_qs},
        {"112120: its schema is not in the package", E::teImporALCZFM, {}, {},
         u"Falha na validação dos dados do Evento: Arquivo de schema não encontrado: "_qs},
    };
    // Every case fails inside `Executar` before sending; the final check shows no request reached
    // the authority in any case.
    ServicoNFeTeste t;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        t.nfe().EventoNFe().Evento.Clear();
        TInfEvento& evento = novoEvento(t, c.tipo, c.chave);
        if (!c.correcao.isEmpty())
            evento.detEvento.xCorrecao = c.correcao;
        try {
            (void)servico(t).Executar();
            ADD_FAILURE() << "no failure";
        } catch (const EFisNFeException& e) {
            // Only the prefix is compared where the rest of the message holds validator text or a
            // file path.
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(c.inicio)) << e.what();
        }
    }
    EXPECT_TRUE(t.sefaz().pedidos().isEmpty());
}

TEST(NFeEnvEvento, EachEventTakesItsOwnAnswer)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    const QString chaveA = EventosNFeTeste::Chave(35, 55, 1, 123);
    const QString chaveB = EventosNFeTeste::Chave(35, 55, 1, 124);
    ServicoNFeTeste t;
    // Saving events is turned on so each answer gets a file name, which the one-key cases compare
    // below.
    t.conf().Arquivos().setSalvarEvento(true);

    // Two keys, answered in the other order.
    novoEvento(t, E::teCancelamento, chaveA);
    novoEvento(t, E::teCancelamento, chaveB);
    TRespostaEvento paraB;
    paraB.chNFe = chaveB;
    paraB.nProt = u"135250000000111"_qs;
    TRespostaEvento paraA;
    paraA.chNFe = chaveA;
    paraA.nProt = u"135250000000222"_qs;
    // Answers come in the order B then A, yet each event takes the answer with its own key: event
    // 0 (key A) gets ...222, event 1 gets ...111.
    responder(t, 128, {paraB, paraA});
    ASSERT_TRUE(servico(t).Executar());
    const TInfEventoCollection& eventos = t.nfe().EventoNFe().Evento;
    EXPECT_EQ(eventos[0].RetInfEvento.nProt, u"135250000000222"_qs);
    EXPECT_EQ(eventos[1].RetInfEvento.nProt, u"135250000000111"_qs);
    for (int i = 0; i < 2; ++i) {
        const QString xml = eventos[i].RetInfEvento.XML;
        EXPECT_TRUE(xml.contains(u"<infEvento Id=\""_qs + eventos[i].InfEvento.id + u'"')) << xml.toStdString();
        EXPECT_TRUE(xml.contains(u"<nProt>"_qs + eventos[i].RetInfEvento.nProt + u"</nProt>"_qs));
        // Each processed document contains its own key exactly twice, and its own `Id` and
        // protocol, so no document mixes the two events.
        EXPECT_EQ(xml.count(u"<chNFe>"_qs + eventos[i].InfEvento.chNFe + u"</chNFe>"_qs), 2);
    }

    // One key, two types: with the reply's type and sequence, and without them.
    for (const bool semTipo : {false, true}) {
        SCOPED_TRACE(semTipo ? "reply without type and sequence" : "reply with type and sequence");
        t.nfe().EventoNFe().Evento.Clear();
        novoEvento(t, E::teCCe, chaveA);
        novoEvento(t, E::teCancelamento, chaveA);
        TRespostaEvento primeira;
        primeira.semTipoESequencia = semTipo;
        responder(t, 128, {primeira, primeira});
        ASSERT_TRUE(servico(t).Executar());
        EXPECT_EQ(eventos[0].RetInfEvento.nProt, u"135250000000001"_qs);
        EXPECT_EQ(eventos[1].RetInfEvento.nProt, u"135250000000002"_qs);
        EXPECT_TRUE(eventos[0].RetInfEvento.XML.contains(u"<tpEvento>110110</tpEvento>"_qs));
        EXPECT_TRUE(eventos[1].RetInfEvento.XML.contains(u"<tpEvento>110111</tpEvento>"_qs));
        // The two processed events are saved under different names even though they share a key.
        EXPECT_NE(eventos[0].RetInfEvento.NomeArquivo, eventos[1].RetInfEvento.NomeArquivo);
    }
}

TEST(NFeEnvEvento, RejectedEventsAndUnprocessedBatches)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    ServicoNFeTeste t;
    t.conf().Arquivos().setSalvarEvento(true);
    const TInfEventoCollection& eventos = t.nfe().EventoNFe().Evento;

    // 573 (duplicate): the status only.
    novoEvento(t, E::teCancelamento);
    TRespostaEvento duplicado;
    duplicado.cStat = 573;
    duplicado.xMotivo = u"Rejeicao: Duplicidade de evento"_qs;
    responder(t, 128, {duplicado});
    // `s` is taken once and reused for the next two exchanges; its `idLote` stays 1.
    TNFeEnvEvento& s = servico(t);
    EXPECT_TRUE(s.Executar());
    EXPECT_EQ(eventos[0].RetInfEvento.cStat, 573);
    EXPECT_EQ(eventos[0].RetInfEvento.xMotivo, u"Rejeicao: Duplicidade de evento"_qs);
    // A 573 answer keeps its status and reason but produces no processed document and no file.
    // Neither an "Evento" folder nor any procEventoNFe file appears in the documents folder.
    EXPECT_TRUE(eventos[0].RetInfEvento.XML.isEmpty());
    EXPECT_TRUE(eventos[0].RetInfEvento.NomeArquivo.isEmpty());
    EXPECT_FALSE(QDir(t.teste().pastaDocs()).exists(u"Evento"_qs));
    EXPECT_TRUE(QDir(t.teste().pastaDocs()).entryList({u"*procEventoNFe*"_qs}, QDir::Files).isEmpty());

    // A batch not processed: false, the events keep empty results.
    t.nfe().EventoNFe().Evento.Clear();
    novoEvento(t, E::teCCe);
    responder(t, 215);
    // With batch status 215 `Executar` returns false and keeps the status on the service. The
    // events' answers stay untouched: status 0 and no protocol.
    EXPECT_FALSE(s.Executar());
    EXPECT_EQ(s.cStat, 215);
    EXPECT_EQ(eventos[0].RetInfEvento.cStat, 0);
    EXPECT_TRUE(eventos[0].RetInfEvento.nProt.isEmpty());

    // Events not saved: the processed event is still there.
    t.conf().Arquivos().setSalvarEvento(false);
    t.nfe().EventoNFe().Evento.Clear();
    novoEvento(t, E::teCCe);
    responder(t);
    EXPECT_TRUE(s.Executar());
    // With saving off the processed document is still built, declaration included; only the file
    // name stays empty.
    EXPECT_TRUE(eventos[0].RetInfEvento.XML.startsWith(u"<?xml"_qs));
    EXPECT_TRUE(eventos[0].RetInfEvento.XML.contains(u"<procEventoNFe"_qs));
    EXPECT_TRUE(eventos[0].RetInfEvento.NomeArquivo.isEmpty());
}

TEST(NFeEnvEvento, ProcessedEventsAndBatchesValidAndSigned)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    struct Caso
    {
        E tipo;
        QString lote;
        QString processado;
        QString arquivo;
    };
    // Each case pairs an event type with the schema of its batch, the schema of its processed
    // event and the stem of its output files.
    const QList<Caso> casos = {
        {E::teCancelamento, u"envEventoCancNFe_v1.00.xsd"_qs, u"procEventoCancNFe_v1.00.xsd"_qs, u"cancelamento"_qs},
        {E::teCCe, u"envCCe_v1.00.xsd"_qs, u"procCCeNFe_v1.00.xsd"_qs, u"cce"_qs},
    };
    ServicoNFeTeste t;
    t.conf().Arquivos().setSalvarEvento(true);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.arquivo.toStdString());
        t.nfe().EventoNFe().Evento.Clear();
        novoEvento(t, c.tipo);
        responder(t);
        ASSERT_TRUE(servico(t, 2512111530).Executar());
        // The last request is the signed batch. It is validated against its schema, then saved so
        // xmlsec1 can verify the signature.
        const QString lote = QString::fromUtf8(t.sefaz().pedidos().last().mensagem);
        esperarValido(lote, c.lote);
        esperarAssinaturaVerificada(salvarSaida(c.arquivo + u"-ped-eve.xml"_qs, lote));

        const TRetInfEvento& r = t.nfe().EventoNFe().Evento[0].RetInfEvento;
        EXPECT_EQ(r.cStat, 135);
        // The table's event entries are "_4.00"; the processed event takes its schema's version.
        EXPECT_TRUE(r.XML.contains(u"<procEventoNFe versao=\"1.00\""_qs)) << r.XML.toStdString();
        esperarValido(r.XML, c.processado);
        esperarAssinaturaVerificada(salvarSaida(c.arquivo + u"-procEventoNFe.xml"_qs, r.XML));
        // The saved file is the same document.
        QFile salvo(r.NomeArquivo);
        ASSERT_TRUE(salvo.open(QIODevice::ReadOnly)) << r.NomeArquivo.toStdString();
        EXPECT_EQ(QString::fromUtf8(salvo.readAll()), r.XML);
        EXPECT_TRUE(r.NomeArquivo.endsWith(
            DigitosDFe::SomenteDigitos(t.nfe().EventoNFe().Evento[0].InfEvento.id) + u"-procEventoNFe.xml"_qs));
        // The file sits under the event folder configured for this type and the test certificate's
        // CNPJ.
        EXPECT_TRUE(r.NomeArquivo.startsWith(t.conf().Arquivos().GetPathEvento(c.tipo, QString::fromLatin1(TestPki::CNPJ))));
    }
}

TEST(NFeEnvEvento, FilesNamedFromTheEventIdNeverFromTheReply)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    ServicoNFeTeste t;
    // General saving is on, so each exchange's request and reply files appear in `t.arquivos()`.
    t.conf().Geral().setSalvar(true);
    t.conf().Arquivos().setSalvarEvento(true);
    // The request and the reply of each exchange are named from the event's id (its type, the
    // document's key and the sequence); the same event sent again keeps the files of before.
    const QStringList prefixos{QString(), u"-2"_qs, u"-3"_qs};
    int exchange = 0;
    QString id;
    // The second batch number has 15 digits. It must reach the request in full and be kept
    // unchanged on `EventoNFe`.
    for (const qint64 idLote : {Q_INT64_C(2512111530), Q_INT64_C(999999999999999)}) {
        const QString numero = QString::number(idLote);
        SCOPED_TRACE(numero.toStdString());
        t.nfe().EventoNFe().Evento.Clear();
        novoEvento(t, E::teCCe);
        responder(t);
        ASSERT_TRUE(servico(t, idLote).Executar());
        id = DigitosDFe::SomenteDigitos(t.nfe().EventoNFe().Evento[0].InfEvento.id);
        // 52 digits: a 6-digit type such as 110110, the 44-digit key and the 2-digit sequence.
        ASSERT_EQ(id.size(), 52);
        const QString prefixo = id + prefixos.at(exchange++);
        EXPECT_TRUE(t.arquivos().contains(prefixo + u"-ped-eve.xml"_qs)) << t.arquivos().join(u' ').toStdString();
        EXPECT_TRUE(t.arquivos().contains(prefixo + u"-eve.xml"_qs));
        EXPECT_TRUE(t.sefaz().pedidos().last().mensagem.contains("<idLote>" + numero.toUtf8() + "</idLote>"));
        EXPECT_EQ(t.nfe().EventoNFe().idLote, idLote);
    }

    // A reply whose Id and key climb out of the folder.
    t.nfe().EventoNFe().Evento.Clear();
    novoEvento(t, E::teCCe);
    // The reply's `Id` is rewritten to start with "../../". The saved name still ends with the
    // local event id's digits and contains no "..".
    t.sefaz().enfileirar(EVENTO, Resposta::gerada([](const ScriptedSefaz::Pedido& p) {
        QString xml = RespostasDoPedidoTeste::RetEnvEvento(QString::fromUtf8(p.mensagem), 128);
        xml.replace(u"<infEvento Id=\"ID"_qs, u"<infEvento Id=\"../../ID"_qs);
        return xml.toUtf8();
    }));
    // `fora` is used by the exchange after next. Its key "../../../tmp" matches no event in the
    // batch.
    TRespostaEvento fora;
    fora.chNFe = u"../../../tmp"_qs;
    ASSERT_TRUE(servico(t, 77).Executar());
    const TRetInfEvento& r = t.nfe().EventoNFe().Evento[0].RetInfEvento;
    EXPECT_TRUE(r.NomeArquivo.endsWith(
        DigitosDFe::SomenteDigitos(t.nfe().EventoNFe().Evento[0].InfEvento.id) + u"-procEventoNFe.xml"_qs));
    EXPECT_FALSE(r.NomeArquivo.contains(u".."_qs));
    // The third exchange's reply is saved under the same local id with the "-3" suffix.
    EXPECT_TRUE(t.arquivos().contains(id + prefixos.at(exchange) + u"-eve.xml"_qs)) << t.arquivos().join(u' ').toStdString();

    t.nfe().EventoNFe().Evento.Clear();
    novoEvento(t, E::teCCe);
    responder(t, 128, {fora});
    ASSERT_TRUE(servico(t, 78).Executar());
    // No answer matched the event's key, so its status stays 0, and no saved file name contains
    // "tmp".
    EXPECT_EQ(t.nfe().EventoNFe().Evento[0].RetInfEvento.cStat, 0); // no answer for its key
    for (const QString& nome : t.arquivos())
        EXPECT_FALSE(nome.contains(u"tmp"_qs)) << nome.toStdString();
}

