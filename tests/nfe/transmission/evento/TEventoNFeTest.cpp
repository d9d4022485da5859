// The event batch writer: the exact request of a cancellation and of a correction letter, every
// type with an official detail schema written, signed and validated (the batches are kept in
// <build>/test-output/events), the author rule, the alerts that never stop a batch, the accent
// switch, the EPEC of an NFC-e, the state's offset in the date-times and the batch file names;
// and every type read back and written again as it was.

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "nfe/model/util/FusoHorario.h"
#include "nfe/transmission/TDFeSSL.h"
#include "nfe/transmission/evento/TEventoNFe.h"
#include "tests/support/ArquivosTeste.h"
#include "tests/support/EsquemaNFeTeste.h"
#include "tests/support/EventosNFeTeste.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestPki.h"

namespace {

using E = TFisTipoEvento;
using EventosNFeTeste::Chave;
using EventosNFeTeste::Preencher;

// Installs a time-zone setting for the test and puts the previous one back.
class FusoDoTeste
{
public:
    // By default the test runs with a manual -03:00 offset, so expected date-times do not depend
    // on the machine's zone.
    explicit FusoDoTeste(TTimeZoneConf conf = {TFisModoDeteccaoFuso::tzManual, QStringLiteral("-03:00")})
        : FAnterior(TimeZoneConfInstalada())
    {
        InstalarTimeZoneConf(conf);
    }
    // Restoring in the destructor also runs when an ASSERT leaves the test early, so later tests
    // see the previous setting.
    ~FusoDoTeste() { InstalarTimeZoneConf(FAnterior); }
    // Copying is deleted because two copies would each restore the same setting, and the second
    // restore could undo a newer one.
    FusoDoTeste(const FusoDoTeste&) = delete;
    FusoDoTeste& operator=(const FusoDoTeste&) = delete;

private:
    TTimeZoneConf FAnterior;
};

// Matches by substring, because alert texts carry a path prefix before the message.
bool temAlerta(const TEventoNFe& lote, const QString& trecho)
{
    for (const QString& alerta : lote.ListaDeAlertas)
        if (alerta.contains(trecho))
            return true;
    return false;
}

// Returns the path of the written file, which the xmlsec1 check needs because it verifies a file
// on disk rather than a string.
QString salvarSaida(const QString& nome, const QString& xml)
{
    return GravarSaidaTeste(QStringLiteral("events"), nome, xml.toUtf8());
}

// The signer is shared by every test in this file. Its certificate and password are loaded once,
// through the initializer of a function-local static, so later calls return the loaded instance
// without reading the PFX again.
TDFeSSL& assinador()
{
    static TDFeSSL ssl;
    static const bool carregado = [] {
        ssl.setArquivoPFX(TestPki::instance().pfx(TestPki::Titular::ECnpj));
        ssl.setSenha(QString::fromLatin1(TestPki::SENHA));
        return true;
    }();
    (void)carregado;
    return ssl;
}

} // namespace

// The whole request is compared as one string, with no whitespace between elements and the
// namespace on both envEvento and evento.
TEST(TEventoNFeGerarXml, CancellationAndCorrectionLetterWrittenExactly)
{
    FusoDoTeste fuso;
    const QString chave = Chave();
    TEventoNFe lote;
    lote.idLote = 1;
    TInfEvento& cancelamento = lote.Evento.New().InfEvento;
    Preencher(cancelamento, E::teCancelamento, chave);
    lote.GerarXml();

    const QString ns = QStringLiteral("xmlns=\"http://www.portalfiscal.inf.br/nfe\"");
    const QString cabecalho = QStringLiteral("<envEvento ") + ns + QStringLiteral(" versao=\"1.00\"><idLote>1</idLote>");
    // cOrgao 35 comes from the key's prefix, and the -03:00 in dhEvento comes from the manual
    // offset that FusoDoTeste installs.
    const QString comum = QStringLiteral("<cOrgao>35</cOrgao><tpAmb>2</tpAmb><CNPJ>11222333000181</CNPJ><chNFe>")
                          + chave + QStringLiteral("</chNFe><dhEvento>2025-03-14T11:00:00-03:00</dhEvento>");
    EXPECT_EQ(lote.XmlEnvio,
              cabecalho + QStringLiteral("<evento ") + ns + QStringLiteral(" versao=\"1.00\"><infEvento Id=\"ID110111")
                  + chave + QStringLiteral("01\">") + comum
                  + QStringLiteral("<tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento><verEvento>1.00</verEvento>"
                                   "<detEvento versao=\"1.00\"><descEvento>Cancelamento</descEvento>"
                                   "<nProt>135250000000001</nProt><xJust>Cancelamento por erro de digitacao do valor"
                                   "</xJust></detEvento></infEvento></evento></envEvento>"));
    // The Id is "ID", then the six-digit type, the 44-character key and the sequence number in two
    // digits: 2 + 6 + 44 + 2 = 54 characters.
    EXPECT_EQ(cancelamento.id, QStringLiteral("ID110111") + chave + QStringLiteral("01"));
    EXPECT_EQ(cancelamento.id.size(), 54);
    EXPECT_TRUE(lote.ListaDeAlertas.isEmpty()) << lote.ListaDeAlertas.join(u'\n').toStdString();

    // Each GerarXml call rebuilds the Id, so the new sequence number 12 appears without any other
    // step.
    cancelamento.nSeqEvento = 12;
    lote.GerarXml();
    EXPECT_TRUE(cancelamento.id.endsWith(chave + QStringLiteral("12")));

    // The list is cleared so the batch holds only the correction letter; otherwise the request
    // would still contain the cancellation.
    lote.Evento.Clear();
    TInfEvento& cce = lote.Evento.New().InfEvento;
    Preencher(cce, E::teCCe, chave);
    lote.GerarXml();
    EXPECT_EQ(lote.XmlEnvio,
              cabecalho + QStringLiteral("<evento ") + ns + QStringLiteral(" versao=\"1.00\"><infEvento Id=\"ID110110")
                  + chave + QStringLiteral("01\">") + comum
                  + QStringLiteral("<tpEvento>110110</tpEvento><nSeqEvento>1</nSeqEvento><verEvento>1.00</verEvento>"
                                   "<detEvento versao=\"1.00\"><descEvento>Carta de Correcao</descEvento>"
                                   "<xCorrecao>Endereco de entrega: Rua das Flores, 100</xCorrecao><xCondUso>")
                  + QString::fromUtf16(XCONDUSO_CCE)
                  + QStringLiteral("</xCondUso></detEvento></infEvento></evento></envEvento>"));
}

// Parameterised over the event types listed with an official detail schema, one test instance per
// schema file.
class EventoNoEsquema : public ::testing::TestWithParam<EventosNFeTeste::TEsquemaEvento>
{
};

// Each type filled, written, signed; the batch valid against envEvento, the detail against the
// type's own schema, the signature verified by xmlsec1.
TEST_P(EventoNoEsquema, BatchAndDetailValidAndSignatureVerifies)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    FusoDoTeste fuso;
    const auto& caso = GetParam();
    TEventoNFe lote;
    lote.idLote = 2512111530;
    TInfEvento& evento = lote.Evento.New().InfEvento;
    Preencher(evento, caso.tipo, Chave(35, caso.modelo));
    lote.GerarXml();
    // The layout's bounds are narrower than two official values: the tax-reform descriptions
    // (over 60 characters) and the 28-character hash of a failed delivery. Both only alert.
    QStringList alertas = lote.ListaDeAlertas;
    // Only these two length alerts are dropped; any other alert still fails the test.
    alertas.removeIf([](const QString& a) {
        return a.contains(u"/descEvento() - Tamanho maior") || a.contains(u"/hashTentativaEntrega() - Tamanho maior");
    });
    EXPECT_TRUE(alertas.isEmpty()) << alertas.join(u'\n').toStdString();

    // The evento element is signed over its infEvento, and the signed text is what both schema
    // checks receive.
    const QString assinado = assinador().Assinar(lote.XmlEnvio, QStringLiteral("evento"), QStringLiteral("infEvento"));
    const TResultadoEsquema lote_ = ValidarEsquemaNFe(assinado.toUtf8(), QStringLiteral("envEvento_v1.00.xsd"));
    EXPECT_TRUE(lote_.Valido) << lote_.Mensagens.join(u'\n').toStdString();
    // The detail is taken out on its own because each type's schema describes only its detail, not
    // the whole batch.
    const QString detalhe = EventosNFeTeste::DetalheIsolado(assinado);
    const TResultadoEsquema det = ValidarEsquemaNFe(detalhe.toUtf8(), caso.arquivo);
    EXPECT_TRUE(det.Valido) << caso.arquivo.toStdString() << ": " << det.Mensagens.join(u'\n').toStdString()
                            << "\n" << detalhe.toStdString();

    // chopped(4) removes ".xsd" from the schema name, so each type's file is named after its
    // schema.
    const QString arquivo = salvarSaida(QStringLiteral("ped-") + caso.arquivo.chopped(4) + QStringLiteral(".xml"),
                                        assinado);
    EXPECT_TRUE(AssinaturaXmlsec1Valida(arquivo, QStringLiteral("infEvento")));
}

// Test names come from the schema file name without ".xsd" and with dots turned into underscores,
// because gtest only accepts letters, digits and underscores in names.
INSTANTIATE_TEST_SUITE_P(TiposDoPacote, EventoNoEsquema, ::testing::ValuesIn(EventosNFeTeste::TiposComEsquema()),
                         [](const auto& p) { return p.param.arquivo.chopped(4).replace(u'.', u'_').toStdString(); });

// The author's document: empty from the key; a CPF issuer's key (series 920) writes the CPF but
// in the recipient's manifestations.
TEST(TEventoNFeGerarXml, AuthorRule)
{
    FusoDoTeste fuso;
    const QString cpf = QString::fromLatin1(TestPki::CPF);
    // A series-920 key whose issuer field is the CPF padded with "000" to 14 digits, used to show
    // that the author document is taken from the key.
    const QString chaveCpf = Chave(35, 55, 920, 5, QStringLiteral("000") + cpf);
    const struct
    {
        const char* caso;
        E tipo;
        QString chave;
        QString cnpj;
        QString esperado;
    } casos[] = {
        {"given", E::teCancelamento, Chave(), QStringLiteral("11.222.333/0001-81"), QStringLiteral("<CNPJ>11222333000181</CNPJ>")},
        {"from the key", E::teCancelamento, Chave(), QString(), QStringLiteral("<CNPJ>11222333000181</CNPJ>")},
        {"series 920 given", E::teCancelamento, chaveCpf, QStringLiteral("000") + cpf, QStringLiteral("<CPF>") + cpf + u"</CPF>"_qs},
        {"series 920 from the key", E::teCCe, chaveCpf, QString(), QStringLiteral("<CPF>") + cpf + u"</CPF>"_qs},
        {"CPF given", E::teCCe, Chave(), cpf, QStringLiteral("<CPF>") + cpf + u"</CPF>"_qs},
        {"confirmation keeps CNPJ", E::teManifDestConfirmacao, chaveCpf, QStringLiteral("000") + cpf,
         QStringLiteral("<CNPJ>000") + cpf + u"</CNPJ>"_qs},
        {"ciencia keeps CNPJ", E::teManifDestCiencia, chaveCpf, QStringLiteral("000") + cpf,
         QStringLiteral("<CNPJ>000") + cpf + u"</CNPJ>"_qs},
        {"unknown keeps CNPJ", E::teManifDestDesconhecimento, chaveCpf, QStringLiteral("000") + cpf,
         QStringLiteral("<CNPJ>000") + cpf + u"</CNPJ>"_qs},
        {"not done keeps CNPJ", E::teManifDestOperNaoRealizada, chaveCpf, QStringLiteral("000") + cpf,
         QStringLiteral("<CNPJ>000") + cpf + u"</CNPJ>"_qs},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        TEventoNFe lote;
        TInfEvento& evento = lote.Evento.New().InfEvento;
        Preencher(evento, caso.tipo, caso.chave);
        evento.CNPJ = caso.cnpj;
        lote.GerarXml();
        EXPECT_TRUE(lote.XmlEnvio.contains(caso.esperado)) << lote.XmlEnvio.toStdString();
    }

    // A CNPJ differing from the valid one only in its last two digits is still written, and it
    // raises an invalid-content alert.
    TEventoNFe lote;
    TInfEvento& invalido = lote.Evento.New().InfEvento;
    Preencher(invalido, E::teCancelamento);
    invalido.CNPJ = QStringLiteral("11222333000199");
    lote.GerarXml();
    EXPECT_TRUE(temAlerta(lote, QStringLiteral("CNPJ(MF)) - Conteúdo inválido")))
        << lote.ListaDeAlertas.join(u'\n').toStdString();
}

// One attempt is written as "001". Setting the count to 0 leaves the nTentativa element out
// entirely.
TEST(TEventoNFeGerarXml, AttemptNumberFilledToThreeDigitsAndLeftOutWhenZero)
{
    FusoDoTeste fuso;
    TEventoNFe lote;
    TInfEvento& evento = lote.Evento.New().InfEvento;
    Preencher(evento, E::teInsucessoEntregaNFe);
    lote.GerarXml();
    EXPECT_TRUE(lote.XmlEnvio.contains(u"<nTentativa>001</nTentativa>")) << lote.XmlEnvio.toStdString();
    evento.detEvento.nTentativa = 0;
    lote.GerarXml();
    EXPECT_FALSE(lote.XmlEnvio.contains(u"nTentativa"));
}

// A 40-character key gives an Id of 2 + 6 + 40 + 2 = 50 characters. Both the Id alert and the key
// alert are raised, and that Id is still written into the request.
TEST(TEventoNFeGerarXml, ShortKeyIsWrittenWithTheIdAlert)
{
    FusoDoTeste fuso;
    TEventoNFe lote;
    TInfEvento& evento = lote.Evento.New().InfEvento;
    Preencher(evento, E::teCancelamento, Chave().left(40));
    lote.GerarXml();
    EXPECT_EQ(evento.id.size(), 50);
    EXPECT_TRUE(temAlerta(lote, QStringLiteral("ID de Evento inválido")));
    EXPECT_TRUE(temAlerta(lote, QStringLiteral("Chave de NF-e inválida")));
    EXPECT_TRUE(lote.XmlEnvio.contains(QStringLiteral("<infEvento Id=\"") + evento.id + u'"'));
}

// Too many events, request items or payments: an alert each, and everything written.
TEST(TEventoNFeGerarXml, OccurrenceLimitsAlertButWriteEverything)
{
    // 21 events exceed the batch limit of 20.
    FusoDoTeste fuso;
    TEventoNFe lote;
    for (int i = 0; i < 21; ++i)
        Preencher(lote.Evento.New().InfEvento, E::teCancelamento, Chave(35, 55, 1, 100 + i));
    // The first event becomes an extension request, which already has one item from Preencher; 990
    // more items make 991 against the limit of 990.
    TInfEvento& prorrogacao = lote.Evento[0].InfEvento;
    Preencher(prorrogacao, E::tePedProrrog1);
    for (int i = 1; i < 991; ++i)
        prorrogacao.detEvento.itemPedido.New().numItem = i + 1;
    // The second event becomes a financial reconciliation whose first payment comes from
    // Preencher; 100 copies of it make 101 against the limit of 100.
    TInfEvento& conciliacao = lote.Evento[1].InfEvento;
    Preencher(conciliacao, E::teConcFinanceira);
    for (int i = 1; i < 101; ++i)
        conciliacao.detEvento.detPag.New() = conciliacao.detEvento.detPag[0];
    lote.GerarXml();

    // Counting elements proves nothing was cut at the limits: each over-limit list raises its own
    // alert and is written in full.
    EXPECT_EQ(lote.XmlEnvio.count(u"<evento "), 21);
    EXPECT_EQ(lote.XmlEnvio.count(u"<itemPedido "), 991);
    EXPECT_EQ(lote.XmlEnvio.count(u"<detPag>"), 101);
    const QString limite = QStringLiteral("Número de ocorrências maior que o máximo permitido - Máximo ");
    EXPECT_TRUE(temAlerta(lote, limite + u"20"_qs));
    EXPECT_TRUE(temAlerta(lote, limite + u"990"_qs));
    EXPECT_TRUE(temAlerta(lote, limite + u"100"_qs));
}

// The tax-reform event turns accent stripping off for the rest of the batch.
TEST(TEventoNFeGerarXml, AccentsKeptAfterATaxReformEvent)
{
    FusoDoTeste fuso;
    TEventoNFe lote;
    Preencher(lote.Evento.New().InfEvento, E::teAceiteDebitoApuracaoNotaCredito);
    TInfEvento& cancelamento = lote.Evento.New().InfEvento;
    Preencher(cancelamento, E::teCancelamento, Chave(35, 55, 1, 200));
    cancelamento.detEvento.xJust = QStringLiteral("Emissão em duplicidade por engano");
    // A new batch starts with accent stripping on; the assertion makes sure the later check on
    // false means something.
    ASSERT_TRUE(lote.Opcoes().RetirarAcentos);
    // The tax-reform event comes first and turns stripping off, so the cancellation after it keeps
    // its accents. The option stays off once GerarXml returns.
    lote.GerarXml();
    EXPECT_TRUE(lote.XmlEnvio.contains(u"<descEvento>Aceite de débito na apuração por emissão de nota de crédito<"));
    EXPECT_TRUE(lote.XmlEnvio.contains(u"<xJust>Emissão em duplicidade por engano</xJust>"));
    EXPECT_FALSE(lote.Opcoes().RetirarAcentos);

    // A separate batch has its own options, so stripping is on there and "Emissão" is written as
    // "Emissao".
    TEventoNFe outro;
    TInfEvento& so = outro.Evento.New().InfEvento;
    Preencher(so, E::teCancelamento);
    so.detEvento.xJust = QStringLiteral("Emissão em duplicidade por engano");
    outro.GerarXml();
    EXPECT_TRUE(outro.XmlEnvio.contains(u"<xJust>Emissao em duplicidade por engano</xJust>"));
}

TEST(TEventoNFeGerarXml, NFCeEPECWithoutRecipientStillWritesTheAmounts)
{
    FusoDoTeste fuso;
    TEventoNFe lote;
    TInfEvento& evento = lote.Evento.New().InfEvento;
    // A model-65 key with the recipient reset to a default TDestinatario writes no dest element.
    // The detail then ends with IE, vNF and vICMS directly.
    Preencher(evento, E::teEPECNFe, Chave(35, 65));
    evento.detEvento.dest = TDestinatario();
    lote.GerarXml();
    EXPECT_FALSE(lote.XmlEnvio.contains(u"<dest>"));
    EXPECT_TRUE(lote.XmlEnvio.contains(u"<IE>110042490114</IE><vNF>100.00</vNF><vICMS>18.00</vICMS></detEvento>"))
        << lote.XmlEnvio.toStdString();
}

TEST(TEventoNFeGerarXml, RequestHasNoLineBreaks)
{
    FusoDoTeste fuso;
    TEventoNFe lote;
    TInfEvento& evento = lote.Evento.New().InfEvento;
    Preencher(evento, E::teCCe);
    evento.detEvento.xCorrecao = QStringLiteral("Primeira linha\r\nsegunda linha\nterceira\rquarta");
    // Even with QuebraLinha set to "\n", CR LF, LF and CR are all removed from field text without
    // any replacement character.
    lote.Opcoes().QuebraLinha = QStringLiteral("\n");
    lote.GerarXml();
    EXPECT_FALSE(lote.XmlEnvio.contains(u'\n'));
    EXPECT_FALSE(lote.XmlEnvio.contains(u'\r'));
    EXPECT_TRUE(lote.XmlEnvio.contains(u"<xCorrecao>Primeira linhasegunda linhaterceiraquarta</xCorrecao>"))
        << lote.XmlEnvio.toStdString();
}

// dhEvento, dhEmi and the delivery times take the offset of their state at that moment.
TEST(TEventoNFeGerarXml, DateTimesTakeTheStatesOffset)
{
    // With offsets taken per state, each event below gets its own offset, including an EPEC dated
    // 2018. So the offset depends on each event's state and date, not on one value for the whole
    // batch.
    FusoDoTeste fuso({TFisModoDeteccaoFuso::tzEstado, QString()});
    TEventoNFe lote;
    TInfEvento& cancelamento = lote.Evento.New().InfEvento;
    Preencher(cancelamento, E::teCancelamento, Chave(13));
    TInfEvento& nacional = lote.Evento.New().InfEvento;
    Preencher(nacional, E::teManifDestCiencia, Chave(35, 55, 1, 300));
    // The event for organ 91 gets -03:00 in both cOrgao and dhEvento, as the checks below show.
    nacional.setcOrgao(91);
    TInfEvento& epec = lote.Evento.New().InfEvento;
    Preencher(epec, E::teEPECNFe, Chave(35, 55, 1, 301));
    epec.detEvento.cOrgaoAutor = 12;
    epec.dhEvento = TDateTime::fromDateTime(QDate(2018, 12, 1), QTime(10, 0));
    TInfEvento& insucesso = lote.Evento.New().InfEvento;
    Preencher(insucesso, E::teInsucessoEntregaNFe, Chave(35, 55, 1, 302));
    insucesso.detEvento.UF = QStringLiteral("MT");
    lote.GerarXml();

    EXPECT_TRUE(lote.XmlEnvio.contains(u"<cOrgao>13</cOrgao>"));
    EXPECT_TRUE(lote.XmlEnvio.contains(u"<dhEvento>2025-03-14T11:00:00-04:00</dhEvento>"));
    EXPECT_TRUE(lote.XmlEnvio.contains(u"<cOrgao>91</cOrgao><tpAmb>2</tpAmb><CNPJ>11222333000181</CNPJ>"));
    EXPECT_TRUE(lote.XmlEnvio.contains(u"<dhEvento>2025-03-14T11:00:00-03:00</dhEvento><tpEvento>210210"));
    EXPECT_TRUE(lote.XmlEnvio.contains(u"<dhEvento>2018-12-01T10:00:00-02:00</dhEvento><tpEvento>110140"));
    // The EPEC's dhEmi carries -05:00 while its own dhEvento carries -02:00, so each date-time is
    // resolved separately.
    EXPECT_TRUE(lote.XmlEnvio.contains(u"<dhEmi>2025-03-14T11:00:00-05:00</dhEmi>"));
    // The attempt date set by Preencher, one day before dhEvento, takes -04:00 with UF set to MT.
    EXPECT_TRUE(lote.XmlEnvio.contains(u"<dhTentativaEntrega>2025-03-13T11:00:00-04:00</dhTentativaEntrega>"));
}

// The correction letter, cancellations and manifestations are named by idLote. The other types are
// named by the key of the batch's first event, which is why the batch holds one event filled with
// the default key.
TEST(TEventoNFe, FileNamesByType)
{
    TEventoNFe lote;
    lote.idLote = 2512111530;
    Preencher(lote.Evento.New().InfEvento, E::teCancelamento);
    const QString chave = Chave();
    const struct
    {
        E tipo;
        QString nome;
    } casos[] = {
        {E::teCCe, u"2512111530-cce.xml"_qs},
        {E::teCancelamento, u"2512111530-can-eve.xml"_qs},
        {E::teCancSubst, u"2512111530-can-eve.xml"_qs},
        {E::teManifDestConfirmacao, u"2512111530-man-des.xml"_qs},
        {E::teManifDestCiencia, u"2512111530-man-des.xml"_qs},
        {E::teManifDestDesconhecimento, u"2512111530-man-des.xml"_qs},
        {E::teManifDestOperNaoRealizada, u"2512111530-man-des.xml"_qs},
        {E::teEPECNFe, chave + u"-ped-epec.xml"_qs},
        {E::tePedProrrog1, chave + u"-ped-prorr.xml"_qs},
        {E::tePedProrrog2, chave + u"-ped-prorr.xml"_qs},
        {E::teCanPedProrrog1, chave + u"-can-prorr.xml"_qs},
        {E::teCanPedProrrog2, chave + u"-can-prorr.xml"_qs},
        {E::teComprEntregaNFe, chave + u"-comp-entr.xml"_qs},
        {E::teCancComprEntregaNFe, chave + u"-can-entr.xml"_qs},
        {E::teAtorInteressadoNFe, chave + u"-ator-inter.xml"_qs},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(lote.ObterNomeArquivo(caso.tipo), caso.nome);
    // These types have no file name. Each must throw EventoException with this exact message;
    // ADD_FAILURE records the case where nothing is thrown.
    for (const E tipo : {E::teInsucessoEntregaNFe, E::teNaoMapeado, E::teCancGenerico}) {
        try {
            (void)lote.ObterNomeArquivo(tipo);
            ADD_FAILURE() << "no exception";
        } catch (const EventoException& e) {
            EXPECT_EQ(e.mensagem(), u"Obter nome do arquivo de Evento não Implementado!"_qs);
        }
    }
}

namespace {

// The text in Canonical XML 1.0, by xmllint; empty when it is not well-formed.
QByteArray canonico(const QString& xml)
{
    // The text is fed to xmllint on standard input ("-"). A failed run gives an empty result, and
    // the ASSERT in the test below stops on that before it compares two empty results.
    const ToolResult r = runTool(QStringLiteral("xmllint"), {QStringLiteral("--c14n"), QStringLiteral("-")}, xml.toUtf8());
    return r.ok() ? r.output : QByteArray();
}

class EstadosFiscaisEventos : public ::testing::TestWithParam<EventosNFeTeste::TEsquemaEvento>
{
};

} // namespace

// Each type the engine writes: written, signed, loaded back and written again gives the same
// canonical text, still valid against the batch's and the type's schemas, its signature still
// verified by xmlsec1.
TEST_P(EstadosFiscaisEventos, WrittenSignedLoadedAndWrittenAgainIsTheSame)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    FusoDoTeste fuso;
    const auto& caso = GetParam();
    TEventoNFe lote;
    lote.idLote = 2512111530;
    Preencher(lote.Evento.New().InfEvento, caso.tipo, Chave(35, caso.modelo));
    lote.GerarXml();
    const QString assinado = assinador().Assinar(lote.XmlEnvio, QStringLiteral("evento"), QStringLiteral("infEvento"));

    TEventoNFe lido;
    // idLote is copied onto the reader so the rewritten header carries the same batch number as
    // the signed one.
    lido.idLote = lote.idLote;
    ASSERT_TRUE(lido.LerXMLFromString(assinado));
    ASSERT_EQ(lido.Evento.Count(), 1);
    lido.GerarXml();
    const QByteArray antes = canonico(assinado);
    ASSERT_FALSE(antes.isEmpty());
    EXPECT_EQ(canonico(lido.XmlEnvio), antes) << lido.XmlEnvio.toStdString();

    const TResultadoEsquema lote_ = ValidarEsquemaNFe(lido.XmlEnvio.toUtf8(), QStringLiteral("envEvento_v1.00.xsd"));
    EXPECT_TRUE(lote_.Valido) << lote_.Mensagens.join(u'\n').toStdString();
    const TResultadoEsquema det = ValidarEsquemaNFe(EventosNFeTeste::DetalheIsolado(lido.XmlEnvio).toUtf8(), caso.arquivo);
    EXPECT_TRUE(det.Valido) << caso.arquivo.toStdString() << ": " << det.Mensagens.join(u'\n').toStdString();
    const QString arquivo = salvarSaida(QStringLiteral("relido-") + caso.arquivo.chopped(4) + QStringLiteral(".xml"),
                                        lido.XmlEnvio);
    EXPECT_TRUE(AssinaturaXmlsec1Valida(arquivo, QStringLiteral("infEvento")));
}

INSTANTIATE_TEST_SUITE_P(TiposDoPacote, EstadosFiscaisEventos, ::testing::ValuesIn(EventosNFeTeste::TiposComEsquema()),
                         [](const auto& p) { return p.param.arquivo.chopped(4).replace(u'.', u'_').toStdString(); });

// The tax-reform items keep the NF-e's item numbers; the substitution's key comes back; a text
// that carries no event is refused and appends nothing.
TEST(EstadosFiscaisEventosLeitura, ItemNumbersSubstitutionKeyAndRefusals)
{
    FusoDoTeste fuso;
    TEventoNFe lote;
    lote.idLote = 7;
    TInfEvento& credito = lote.Evento.New().InfEvento;
    Preencher(credito, E::teSolicApropCredBensServicos, Chave(35, 55, 1, 701));
    // The item Preencher added is removed so that only items 3 and 7 remain. Reading back must
    // keep those numbers rather than renumber them 1 and 2.
    credito.detEvento.gCredito.Clear();
    for (const int n : {3, 7}) {
        auto& item = credito.detEvento.gCredito.New();
        item.nItem = n;
        item.vCredIBS = n;
        // vCredCBS is half of n, so item 7 carries 3.5.
        item.vCredCBS = n / 2.0;
    }
    lote.GerarXml();
    TEventoNFe lido;
    ASSERT_TRUE(lido.LerXMLFromString(lote.XmlEnvio));
    const auto& itens = lido.Evento[0].InfEvento.detEvento.gCredito;
    ASSERT_EQ(itens.Count(), 2);
    EXPECT_EQ(itens[0].nItem, 3);
    EXPECT_EQ(itens[1].nItem, 7);
    EXPECT_EQ(itens[1].vCredIBS, 7);

    TEventoNFe substituicao;
    Preencher(substituicao.Evento.New().InfEvento, E::teCancSubst, Chave(35, 65, 1, 702));
    substituicao.GerarXml();
    TEventoNFe relido;
    ASSERT_TRUE(relido.LerXMLFromString(substituicao.XmlEnvio));
    EXPECT_EQ(relido.Evento[0].InfEvento.detEvento.chNFeRef, substituicao.Evento[0].InfEvento.detEvento.chNFeRef);
    // The key must not be empty, so the equality above cannot pass by comparing two empty strings.
    EXPECT_FALSE(relido.Evento[0].InfEvento.detEvento.chNFeRef.isEmpty());

    const QString ns = QStringLiteral("xmlns=\"http://www.portalfiscal.inf.br/nfe\"");
    // An NF-e, a response to an event batch, a bare declaration and plain text all hold no event.
    // Each is refused, and the single event from the earlier successful read stays in the list.
    for (const QString& texto : {QStringLiteral("<NFe ") + ns + QStringLiteral("><infNFe Id=\"NFe1\"/></NFe>"),
                                 QStringLiteral("<retEnvEvento ") + ns + QStringLiteral(" versao=\"1.00\"><cStat>128</cStat></retEnvEvento>"),
                                 QStringLiteral("<?xml version=\"1.0\"?>"), QStringLiteral("texto qualquer")}) {
        SCOPED_TRACE(texto.toStdString());
        EXPECT_FALSE(relido.LerXMLFromString(texto));
        EXPECT_EQ(relido.Evento.Count(), 1);
    }
}
