// The readers of event and situation replies: the event service's reply, processed, signed and
// distributed events, the situation query's reply, and an event file loaded into a batch. Each
// reader's edge cases are one table.

#include <functional>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "nfe/model/util/FusoHorario.h"
#include "nfe/transmission/TDFeSSL.h"
#include "nfe/transmission/evento/TEventoNFe.h"
#include "nfe/transmission/evento/TRetConsSitNFe.h"
#include "nfe/transmission/evento/TRetEventoNFe.h"
#include "tests/support/EsquemaNFeTeste.h"
#include "tests/support/EventosNFeTeste.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RespostasDoPedidoTeste.h"
#include "tests/support/TestPki.h"

namespace {

using E = TFisTipoEvento;
using EventosNFeTeste::Chave;
using EventosNFeTeste::Preencher;
using RespostasDoPedidoTeste::RetEnvEvento;
using RespostasDoPedidoTeste::TRespostaEvento;

// The namespace attribute, pasted into built processed events and into the expected start of
// stored XML.
const QString NS = QStringLiteral("xmlns=\"http://www.portalfiscal.inf.br/nfe\"");

// A batch of the given types (keys numbered from 500), written with a fixed offset.
TRespostaEvento comStatus(int cStat)
{
    // An answer with every default except its status.
    TRespostaEvento r;
    r.cStat = cStat;
    return r;
}

QString pedido(const QList<E>& tipos)
{
    // The installed time zone is saved, a manual -03:00 is installed for GerarXml, and the saved
    // setting is restored afterwards. dhEvento is written with -03:00 whatever the machine's zone,
    // and later tests see the earlier setting.
    const TTimeZoneConf anterior = TimeZoneConfInstalada();
    InstalarTimeZoneConf({TFisModoDeteccaoFuso::tzManual, QStringLiteral("-03:00")});
    TEventoNFe lote;
    lote.idLote = 42;
    for (qsizetype i = 0; i < tipos.size(); ++i)
        Preencher(lote.Evento.New().InfEvento, tipos.at(i), Chave(35, 55, 1, 500 + int(i)));
    // Fills XmlEnvio, which is returned below.
    lote.GerarXml();
    InstalarTimeZoneConf(anterior);
    return lote.XmlEnvio;
}

// The evento element of a one-event batch, signed with the test PKI's e-CNPJ.
QString eventoAssinado(E tipo)
{
    // One static signer is shared by every call. The PFX and password are set again on each call.
    static TDFeSSL ssl;
    ssl.setArquivoPFX(TestPki::instance().pfx(TestPki::Titular::ECnpj));
    ssl.setSenha(QString::fromLatin1(TestPki::SENHA));
    const QString lote = pedido({tipo});
    // Cuts from the first evento element to the end of "</evento>", which is 9 characters. A
    // one-event batch thus yields its only event.
    const QString evento = lote.mid(lote.indexOf(u"<evento "));
    // Signs the evento element, with the signature referring to its infEvento.
    return ssl.Assinar(evento.left(evento.indexOf(u"</evento>") + 9), QStringLiteral("evento"),
                       QStringLiteral("infEvento"));
}

// The infEvento of the first answer of a reply, as the service puts it into a processed event.
QString retEvento(const QString& resposta)
{
    const qsizetype inicio = resposta.indexOf(u"<retEvento ");
    const qsizetype fim = resposta.indexOf(u"</retEvento>");
    // Takes the text from "<retEvento " through "</retEvento>", which is 12 characters long.
    return resposta.mid(inicio, fim + 12 - inicio);
}

QString procEvento(E tipo, int cStat = 135)
{
    // The event and the fake reply are each built from a fresh single-type request. Both therefore
    // concern key 500 and the same Id.
    const QString evento = eventoAssinado(tipo);
    // The batch answer is 128, and the event's own answer carries cStat, 135 unless given.
    const QString resposta = RetEnvEvento(pedido({tipo}), 128, {comStatus(cStat)});
    return QStringLiteral("<procEventoNFe versao=\"1.00\" ") + NS + u'>' + evento + retEvento(resposta)
           + QStringLiteral("</procEventoNFe>");
}

// Returns the reader and passes LerXml's result out by reference, so the table can check both.
TRetEventoNFe lido(const QString& xml, bool& resultado)
{
    TRetEventoNFe r;
    r.XmlRetorno = xml;
    resultado = r.LerXml();
    return r;
}

} // namespace

TEST(TRetEventoNFe, EdgeCases)
{
    const QString pedidoDuplo = pedido({E::teCancelamento, E::teCCe});
    // The first answer names a CPF recipient. The second is a 573 rejection listing three pending
    // keys.
    const QString pendentes = RetEnvEvento(
        pedidoDuplo, 128,
        [] {
            TRespostaEvento cpf;
            cpf.destinatarioCPF = true;
            TRespostaEvento pendente = comStatus(573);
            pendente.xMotivo = QStringLiteral("Rejeicao: Duplicidade de evento");
            pendente.chNFePend = {Chave(35, 55, 1, 1), Chave(35, 55, 1, 2), Chave(35, 55, 1, 3)};
            return QList<TRespostaEvento>{cpf, pendente};
        }());
    const QString assinado = eventoAssinado(E::teCCe);
    // The same acceptance request with its indAceitacao element removed.
    const QString aceiteSemIndicador = [] {
        QString xml = pedido({E::teAceiteDebitoApuracaoNotaCredito});
        return xml.replace(QStringLiteral("<indAceitacao>1</indAceitacao>"), QString());
    }();
    // The same request with indAceitacao changed from 1 to 2.
    const QString aceiteInvalido = [] {
        QString xml = pedido({E::teAceiteDebitoApuracaoNotaCredito});
        return xml.replace(QStringLiteral("<indAceitacao>1</indAceitacao>"),
                           QStringLiteral("<indAceitacao>2</indAceitacao>"));
    }();

    // Each row holds a label, the XML, the expected LerXml result and an optional check. Rows with
    // an empty check test only the result.
    const struct
    {
        const char* caso;
        QString xml;
        bool esperado;
        std::function<void(const TRetEventoNFe&)> confere;
    } casos[] = {
        {"empty", QString(), false, [](const TRetEventoNFe& r) { EXPECT_EQ(r.retEvento.Count(), 0); }},
        {"no root", QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>  "), false,
         [](const TRetEventoNFe& r) {
             EXPECT_EQ(r.cStat, 0);
             EXPECT_TRUE(r.InfEvento.chNFe.isEmpty());
         }},
        {"malformed", QStringLiteral("<retEnvEvento><cStat>128</cStat>"), false, {}},
        {"two answers in order", RetEnvEvento(pedidoDuplo, 128), true,
         [](const TRetEventoNFe& r) {
             EXPECT_EQ(r.cStat, 128);
             EXPECT_EQ(r.idLote, 42);
             EXPECT_EQ(r.versao, u"1.00"_qs);
             EXPECT_EQ(r.tpAmb, TFisTipoAmbiente::taHomologacao);
             EXPECT_EQ(r.cOrgao, 91);
             EXPECT_EQ(r.xMotivo, u"Lote de Evento Processado"_qs);
             ASSERT_EQ(r.retEvento.Count(), 2);
             const TRetInfEvento& a = r.retEvento[0].RetInfEvento;
             const TRetInfEvento& b = r.retEvento[1].RetInfEvento;
             EXPECT_EQ(a.chNFe, Chave(35, 55, 1, 500));
             EXPECT_EQ(a.tpEvento, E::teCancelamento);
             EXPECT_EQ(b.chNFe, Chave(35, 55, 1, 501));
             EXPECT_EQ(b.tpEvento, E::teCCe);
             // Id and protocol come from the fake authority's answer for the first event.
             EXPECT_EQ(a.Id, u"ID135250000000001"_qs);
             EXPECT_EQ(a.nProt, u"135250000000001"_qs);
             EXPECT_EQ(a.cStat, 135);
             EXPECT_EQ(a.cOrgao, 35);
             EXPECT_EQ(a.nSeqEvento, 1);
             EXPECT_EQ(a.xEvento, u"Cancelamento"_qs);
             EXPECT_EQ(a.CNPJDest, u"11222333000262"_qs);
             EXPECT_EQ(a.emailDest, u"compras@cliente.com.br"_qs);
             EXPECT_EQ(a.dhRegEvento, TDateTime::fromDateTime(QDate(2025, 3, 14), QTime(11, 0, 5)));
             // Each answer keeps its own infEvento text, with the namespace declaration placed
             // before Id.
             EXPECT_TRUE(a.XML.startsWith(u"<infEvento "_qs + NS + u" Id=\"ID135250000000001\">"_qs)) << a.XML.toStdString();
             EXPECT_TRUE(a.XML.endsWith(u"</infEvento>"));
         }},
        {"pending keys and CPF", pendentes, true,
         [](const TRetEventoNFe& r) {
             ASSERT_EQ(r.retEvento.Count(), 2);
             const TRetInfEvento& a = r.retEvento[0].RetInfEvento;
             const TRetInfEvento& b = r.retEvento[1].RetInfEvento;
             EXPECT_EQ(a.CNPJDest, u"12345678909"_qs);
             EXPECT_EQ(a.chNFePend.Count(), 0);
             ASSERT_EQ(b.chNFePend.Count(), 3);
             EXPECT_EQ(b.chNFePend[0].ChavePend, Chave(35, 55, 1, 1));
             EXPECT_EQ(b.chNFePend[2].ChavePend, Chave(35, 55, 1, 3));
             EXPECT_EQ(b.cStat, 573);
             EXPECT_TRUE(b.nProt.isEmpty());
         }},
        {"batch refused", RetEnvEvento(pedidoDuplo, 215), true,
         [](const TRetEventoNFe& r) {
             EXPECT_EQ(r.cStat, 215);
             EXPECT_EQ(r.retEvento.Count(), 0);
         }},
        {"processed cancellation", procEvento(E::teCancelamento), true,
         [](const TRetEventoNFe& r) {
             // The version, event fields and signature come from the evento inside procEventoNFe,
             // and the answer comes from its retEvento.
             EXPECT_EQ(r.versao, u"1.00"_qs);
             EXPECT_EQ(r.InfEvento.tpEvento, E::teCancelamento);
             EXPECT_EQ(r.InfEvento.id, u"ID110111"_qs + Chave(35, 55, 1, 500) + u"01"_qs);
             EXPECT_EQ(r.InfEvento.CNPJ, u"11222333000181"_qs);
             EXPECT_EQ(r.InfEvento.cOrgao(), 35);
             EXPECT_EQ(r.InfEvento.versaoEvento, u"1.00"_qs);
             EXPECT_EQ(r.InfEvento.dhEvento, EventosNFeTeste::Momento());
             EXPECT_EQ(r.InfEvento.detEvento.nProt, u"135250000000001"_qs);
             EXPECT_EQ(r.InfEvento.detEvento.xCondUso(), QString::fromUtf16(XCONDUSO_CCE));
             // The signature of the event inside it.
             EXPECT_EQ(r.signature.URI, u"#"_qs + r.InfEvento.id);
             ASSERT_EQ(r.retEvento.Count(), 1);
             EXPECT_EQ(r.retEvento[0].RetInfEvento.cStat, 135);
         }},
        {"signed event", assinado, true,
         [](const TRetEventoNFe& r) {
             EXPECT_EQ(r.InfEvento.tpEvento, E::teCCe);
             EXPECT_EQ(r.InfEvento.detEvento.xCorrecao, u"Endereco de entrega: Rua das Flores, 100"_qs);
             EXPECT_EQ(r.signature.URI, u"#"_qs + r.InfEvento.id);
             EXPECT_FALSE(r.signature.DigestValue.isEmpty());
             EXPECT_FALSE(r.signature.SignatureValue.isEmpty());
             EXPECT_FALSE(r.signature.X509Certificate.isEmpty());
             EXPECT_EQ(r.retEvento.Count(), 0);
         }},
        {"batch request", pedido({E::teEPECNFe}), true,
         [](const TRetEventoNFe& r) {
             EXPECT_EQ(r.idLote, 42);
             EXPECT_EQ(r.InfEvento.tpEvento, E::teEPECNFe);
             EXPECT_EQ(r.InfEvento.detEvento.dest.CNPJCPF, u"11222333000262"_qs);
             EXPECT_EQ(r.InfEvento.detEvento.vNF, Currency(100));
             EXPECT_EQ(r.InfEvento.detEvento.vICMS, Currency(18));
             EXPECT_EQ(r.InfEvento.detEvento.tpNF, TTipoNFe::tnSaida);
         }},
        {"distributed event", QStringLiteral("<NFeDFe><procEventoNFe><procEventoNFe versao=\"1.00\" ") + NS
                                  + u'>' + eventoAssinado(E::teManifDestCiencia)
                                  + QStringLiteral("</procEventoNFe></procEventoNFe></NFeDFe>"),
         true,
         [](const TRetEventoNFe& r) {
             EXPECT_EQ(r.versao, u"1.00"_qs);
             EXPECT_EQ(r.InfEvento.tpEvento, E::teManifDestCiencia);
         }},
        {"processed event without evento",
         QStringLiteral("<procEventoNFe versao=\"1.00\" ") + NS + QStringLiteral("><retEvento/></procEventoNFe>"),
         false, {}},
        {"acceptance absent", aceiteSemIndicador, false,
         [](const TRetEventoNFe& r) { EXPECT_EQ(r.InfEvento.tpEvento, E::teAceiteDebitoApuracaoNotaCredito); }},
        {"acceptance invalid", aceiteInvalido, false, {}},
    };
    for (const auto& caso : casos) {
        // Tags any failure inside the loop with the row's label.
        SCOPED_TRACE(caso.caso);
        bool resultado = false;
        const TRetEventoNFe r = lido(caso.xml, resultado);
        EXPECT_EQ(resultado, caso.esperado);
        if (caso.confere)
            caso.confere(r);
    }
}

// Every type's body comes back as it was written.
TEST(TRetEventoNFe, EveryTypeReadsBackItsBody)
{
    // Each type is written as a request, read back, and then compared with a freshly filled body
    // of the same type.
    for (const auto& tipo : EventosNFeTeste::TiposComEsquema()) {
        SCOPED_TRACE(TipoEventoToStr(tipo.tipo).toStdString());
        bool resultado = false;
        const QString xml = pedido({tipo.tipo});
        const TRetEventoNFe r = lido(xml, resultado);
        EXPECT_TRUE(resultado);
        TInfEvento esperado;
        // The same helper with the same key builds the body the request was written from.
        Preencher(esperado, tipo.tipo, Chave(35, 55, 1, 500));
        const TDetEvento& a = r.InfEvento.detEvento;
        const TDetEvento& b = esperado.detEvento;
        EXPECT_EQ(r.InfEvento.tpEvento, tipo.tipo);
        EXPECT_EQ(a.descEvento, esperado.DescEvento());
        EXPECT_EQ(a.xJust, b.xJust);
        EXPECT_EQ(a.nProt, b.nProt);
        EXPECT_EQ(a.nProtEvento, b.nProtEvento);
        // cOrgaoAutor and verAplic are compared only when the written XML has the tag. Otherwise
        // the reader leaves 0 and an empty string.
        EXPECT_EQ(a.cOrgaoAutor, xml.contains(u"<cOrgaoAutor>") ? b.cOrgaoAutor : 0);
        EXPECT_EQ(a.verAplic, xml.contains(u"<verAplic>") ? b.verAplic : QString());
        EXPECT_EQ(a.latGPS, b.latGPS);
        EXPECT_EQ(a.dhEntrega, b.dhEntrega);
        EXPECT_EQ(a.dhTentativaEntrega, b.dhTentativaEntrega);
        EXPECT_EQ(a.hashComprovante, b.hashComprovante);
        EXPECT_EQ(a.tpAutorizacao, b.tpAutorizacao);
        EXPECT_EQ(a.itemPedido.Count(), b.itemPedido.Count());
        EXPECT_EQ(a.detPag.Count(), b.detPag.Count());
        // Payment fields are compared only in the single-payment case.
        if (a.detPag.Count() == 1) {
            EXPECT_EQ(a.detPag[0].tPag, b.detPag[0].tPag);
            EXPECT_EQ(a.detPag[0].tBand, b.detPag[0].tBand);
            EXPECT_EQ(a.detPag[0].vPag, b.detPag[0].vPag);
            EXPECT_EQ(a.detPag[0].dPag, b.detPag[0].dPag);
            EXPECT_EQ(a.detPag[0].UFReceb, b.detPag[0].UFReceb);
        }
        EXPECT_EQ(a.gCredPres.Count(), b.gCredPres.Count());
        if (a.gCredPres.Count() == 1) {
            // Checked against fixed values rather than the filled body.
            EXPECT_EQ(a.gCredPres[0].gCBS.cCredPres, TcCredPres::cp02);
            EXPECT_EQ(a.gCredPres[0].gCBS.pCredPres, 2.25);
        }
        EXPECT_EQ(a.gConsumo.Count(), b.gConsumo.Count());
        if (a.gConsumo.Count() == 1) {
            EXPECT_EQ(a.gConsumo[0].DFeReferenciado.chaveAcesso, b.gConsumo[0].DFeReferenciado.chaveAcesso);
        }
        // These six groups are compared only by their total count.
        EXPECT_EQ(a.gPerecimentoForn.Count() + a.gItemNaoFornecido.Count() + a.gPerecimento.Count()
                      + a.gImobilizacao.Count() + a.gConsumoComb.Count() + a.gCredito.Count(),
                  b.gPerecimentoForn.Count() + b.gItemNaoFornecido.Count() + b.gPerecimento.Count()
                      + b.gImobilizacao.Count() + b.gConsumoComb.Count() + b.gCredito.Count());
        EXPECT_EQ(a.indAceitacao, b.indAceitacao);
        EXPECT_EQ(a.dPrevEntrega, b.dPrevEntrega);
        EXPECT_EQ(a.tpEventoAut, b.tpEventoAut);
    }
}

// The fake authority's reply follows the official layout.
TEST(RespostasDoPedidoTeste, EventReplyIsValid)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    TRespostaEvento rejeitado = comStatus(573);
    // The rejected answer omits type and sequence and names a CPF recipient. The reply must still
    // pass the schema.
    rejeitado.semTipoESequencia = true;
    rejeitado.destinatarioCPF = true;
    const QString resposta = RetEnvEvento(pedido({E::teCancelamento, E::teCCe}), 128, {comStatus(135), rejeitado});
    const TResultadoEsquema r = ValidarEsquemaNFe(resposta.toUtf8(), QStringLiteral("retEnvEvento_v1.00.xsd"));
    EXPECT_TRUE(r.Valido) << r.Mensagens.join(u'\n').toStdString() << resposta.toStdString();
}

// A second read appends its answers after the first's.
TEST(TRetEventoNFe, ReaderReusedAppendsAnswers)
{
    TRetEventoNFe r;
    r.XmlRetorno = RetEnvEvento(pedido({E::teCancelamento, E::teCCe}), 128);
    ASSERT_TRUE(r.LerXml());
    r.XmlRetorno = RetEnvEvento(pedido({E::teCCe}), 128, {comStatus(494)});
    ASSERT_TRUE(r.LerXml());
    // LerXml does not clear earlier answers: 2 from the first read plus 1 from the second gives 3.
    // The new 494 answer is last.
    ASSERT_EQ(r.retEvento.Count(), 3);
    EXPECT_EQ(r.retEvento[2].RetInfEvento.cStat, 494);
}

namespace {

QString situacao(int cStat, const QString& corpo)
{
    // The header is fixed, with key 500 and the given cStat, and the body is appended after chNFe.
    return QStringLiteral("<retConsSitNFe versao=\"4.00\" ") + NS
           + QStringLiteral("><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><cStat>") + QString::number(cStat)
           + QStringLiteral("</cStat><xMotivo>Situacao ") + QString::number(cStat)
           + QStringLiteral("</xMotivo><cUF>35</cUF><dhRecbto>2025-03-15T09:30:00-03:00</dhRecbto><chNFe>")
           + Chave(35, 55, 1, 500) + QStringLiteral("</chNFe>") + corpo + QStringLiteral("</retConsSitNFe>");
}

// An authorised protocol (100) for the same key as the situation replies.
const QString PROTOCOLO = QStringLiteral(
    "<protNFe versao=\"4.00\"><infProt Id=\"ID135250000000009\"><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic>"
    "<chNFe>35250311222333000181550010000005001123456789</chNFe><dhRecbto>2025-03-14T10:00:00-03:00</dhRecbto>"
    "<nProt>135250000000009</nProt><digVal>q1VyZXN0aGFzaGRlMjhjaGFyc3g=</digVal><cStat>100</cStat>"
    "<xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe>");
// A version 2.00 cancellation reply, read alongside the newer processed events.
const QString CANCELAMENTO_ANTIGO = QStringLiteral(
    "<retCancNFe versao=\"2.00\"><infCanc><tpAmb>2</tpAmb><verAplic>SP_NFE</verAplic><cStat>101</cStat>"
    "<xMotivo>Cancelamento de NF-e homologado</xMotivo><cUF>35</cUF><chNFe>35250311222333000181550010000005001123456789"
    "</chNFe><dhRecbto>2025-03-14T12:00:00-03:00</dhRecbto><nProt>135250000000010</nProt></infCanc></retCancNFe>");

} // namespace

TEST(TRetConsSitNFe, EdgeCases)
{
    // Two processed events back to back: a cancellation, then a CCe.
    const QString eventos = procEvento(E::teCancelamento) + procEvento(E::teCCe);
    const struct
    {
        const char* caso;
        QString xml;
        bool esperado;
        std::function<void(const TRetConsSitNFe&)> confere;
    } casos[] = {
        {"empty", QString(), false, {}},
        {"no root", QStringLiteral("<?xml version=\"1.0\"?>"), false, {}},
        {"authorised", situacao(100, PROTOCOLO), true,
         [](const TRetConsSitNFe& r) {
             EXPECT_EQ(r.versao, u"4.00"_qs);
             EXPECT_EQ(r.cStat, 100);
             EXPECT_EQ(r.cUF, 35);
             EXPECT_EQ(r.tpAmb, TFisTipoAmbiente::taHomologacao);
             EXPECT_EQ(r.chNfe, Chave(35, 55, 1, 500));
             EXPECT_EQ(r.dhRecbto, TDateTime::fromDateTime(QDate(2025, 3, 15), QTime(9, 30)));
             EXPECT_EQ(r.protNFe.nProt, u"135250000000009"_qs);
             EXPECT_EQ(r.protNFe.cStat, 100);
             EXPECT_EQ(r.protNFe.chDFe, u"35250311222333000181550010000005001123456789"_qs);
             EXPECT_EQ(r.protNFe.digVal, u"q1VyZXN0aGFzaGRlMjhjaGFyc3g="_qs);
             // An authorised protocol groups under nfeProc.
             EXPECT_EQ(r.protNFe.TagGrupo(), u"nfeProc"_qs);
             // The stored protocol text gets the namespace attribute right after its tag name.
             EXPECT_TRUE(r.XMLprotNFe.startsWith(u"<protNFe "_qs + NS));
             EXPECT_EQ(r.retCancNFe.cStat, 0);
             EXPECT_EQ(r.procEventoNFe.Count(), 0);
         }},
        {"cancelled with events", situacao(101, PROTOCOLO + CANCELAMENTO_ANTIGO + eventos), true,
         [](const TRetConsSitNFe& r) {
             EXPECT_EQ(r.protNFe.nProt, u"135250000000009"_qs);
             EXPECT_EQ(r.retCancNFe.cStat, 101);
             EXPECT_EQ(r.retCancNFe.nProt, u"135250000000010"_qs);
             EXPECT_EQ(r.retCancNFe.chNFE, u"35250311222333000181550010000005001123456789"_qs);
             ASSERT_EQ(r.procEventoNFe.Count(), 2);
             const TRetEventoNFe& cancelamento = r.procEventoNFe[0].RetEventoNFe;
             EXPECT_EQ(cancelamento.InfEvento.tpEvento, E::teCancelamento);
             ASSERT_EQ(cancelamento.retEvento.Count(), 1);
             EXPECT_EQ(cancelamento.retEvento[0].RetInfEvento.nProt, u"135250000000001"_qs);
             // Each processed event keeps its own text both as XML and as XmlRetorno.
             EXPECT_EQ(cancelamento.XML, cancelamento.XmlRetorno);
             EXPECT_TRUE(cancelamento.XML.startsWith(u"<procEventoNFe "));
             EXPECT_EQ(r.procEventoNFe[1].RetEventoNFe.InfEvento.tpEvento, E::teCCe);
         }},
        {"not found reads the root only", situacao(217, PROTOCOLO + eventos.left(0)), true,
         [](const TRetConsSitNFe& r) {
             EXPECT_EQ(r.cStat, 217);
             EXPECT_TRUE(r.protNFe.nProt.isEmpty());
             EXPECT_TRUE(r.XMLprotNFe.isEmpty());
             EXPECT_EQ(r.procEventoNFe.Count(), 0);
         }},
        {"malformed", QStringLiteral("<retConsSitNFe><cStat>"), false, {}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        // A fresh reader for each row, for layout version 4.00.
        TRetConsSitNFe r(QStringLiteral("4.00"));
        r.XmlRetorno = caso.xml;
        EXPECT_EQ(r.LerXml(), caso.esperado);
        if (caso.confere)
            caso.confere(r);
    }
}

TEST(TRetConsSitNFe, SecondReadKeepsOnlyItsOwnEvents)
{
    TRetConsSitNFe r(QStringLiteral("4.00"));
    r.XmlRetorno = situacao(101, PROTOCOLO + procEvento(E::teCancelamento) + procEvento(E::teCCe));
    ASSERT_TRUE(r.LerXml());
    ASSERT_EQ(r.procEventoNFe.Count(), 2);
    r.XmlRetorno = situacao(135, procEvento(E::teCCe));
    ASSERT_TRUE(r.LerXml());
    // Unlike TRetEventoNFe's answers, a second read replaces the earlier processed events instead
    // of appending.
    ASSERT_EQ(r.procEventoNFe.Count(), 1);
    EXPECT_EQ(r.procEventoNFe[0].RetEventoNFe.InfEvento.tpEvento, E::teCCe);
}

TEST(TEventoNFeLerXML, ProcessedCancellationAndSignedEventBecomeEvents)
{
    TEventoNFe lote;
    // Each LerXMLFromString appends one more event to the batch.
    EXPECT_TRUE(lote.LerXMLFromString(procEvento(E::teCancelamento)));
    EXPECT_TRUE(lote.LerXMLFromString(eventoAssinado(E::teCCe)));
    EXPECT_FALSE(lote.LerXMLFromString(QStringLiteral("<evento><infEvento>")));
    // Two good reads and one refused read leave three entries.
    ASSERT_EQ(lote.Evento.Count(), 3);

    const TInfEventoCollectionItem& cancelamento = lote.Evento[0];
    EXPECT_EQ(cancelamento.InfEvento.tpEvento, E::teCancelamento);
    EXPECT_EQ(cancelamento.InfEvento.detEvento.nProt, u"135250000000001"_qs);
    EXPECT_EQ(cancelamento.InfEvento.detEvento.xJust, u"Cancelamento por erro de digitacao do valor"_qs);
    EXPECT_EQ(cancelamento.InfEvento.detEvento.xCondUso(), QString::fromUtf16(XCONDUSO_CCE));
    // The signature of the event inside the processed event is the event's.
    EXPECT_EQ(cancelamento.signature.URI, u"#"_qs + cancelamento.InfEvento.id);
    // The authority's answer comes from the retEvento of the processed event.
    EXPECT_EQ(cancelamento.RetInfEvento.cStat, 135);
    EXPECT_EQ(cancelamento.RetInfEvento.nProt, u"135250000000001"_qs);
    EXPECT_EQ(cancelamento.RetInfEvento.dhRegEvento, TDateTime::fromDateTime(QDate(2025, 3, 14), QTime(11, 0, 5)));
    EXPECT_TRUE(cancelamento.XML.startsWith(u"<procEventoNFe "));

    const TInfEventoCollectionItem& cce = lote.Evento[1];
    EXPECT_EQ(cce.InfEvento.tpEvento, E::teCCe);
    EXPECT_EQ(cce.signature.URI, u"#"_qs + cce.InfEvento.id);
    EXPECT_FALSE(cce.signature.SignatureValue.isEmpty());
    // A bare signed event has no authority answer, so the status stays 0.
    EXPECT_EQ(cce.RetInfEvento.cStat, 0);

    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("evento.xml"));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file starts with the UTF-8 byte order mark, and LerXML must still accept it.
    f.write("\xEF\xBB\xBF" + procEvento(E::teCCe).toUtf8());
    f.close();
    EXPECT_TRUE(lote.LerXML(arquivo));
    // The event read from the file is the fourth entry, after the three above.
    EXPECT_EQ(lote.Evento[3].InfEvento.tpEvento, E::teCCe);
    // A missing file throws EventoException rather than returning false.
    EXPECT_THROW(lote.LerXML(pasta.filePath(QStringLiteral("falta.xml"))), EventoException);
}
