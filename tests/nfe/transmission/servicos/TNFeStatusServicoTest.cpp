// The service-status query against the scripted tax authority over TLS: the message and envelope
// sent, the routing the services table gives, the results, files, header and status it leaves,
// the layouts before 4.00 and the correction of the SVRS reception time.

#include "nfe/transmission/servicos/status/TNFeStatusServico.h"

#include <gtest/gtest.h>

#include "nfe/transmission/EFisNFeException.h"
#include "platform/money/Clock.h"
#include "tests/nfe/transmission/servicos/ServicoNFeTeste.h"
#include "tests/support/EsquemaNFeTeste.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScopedClock.h"
#include "tests/support/TestPki.h"

namespace {

using S = TStatusFisNFe;
using Resposta = ScriptedSefaz::Resposta;

// The service name under which the scripted authority queues, records and counts status requests,
// so `enfileirar`, `pedidos` and `contagem` all key on it.
const QString STATUS = QStringLiteral("NfeStatusServico");

// The exact consStatServ expected for the default setup (homologation, so tpAmb 2, and cUF 35 for
// SP). It is compared byte for byte, so any change in attribute order or whitespace in the builder
// breaks this test and the saved-file check.
const QString MENSAGEM_SP = QStringLiteral(
    "<consStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb><cUF>35</cUF>"
    "<xServ>STATUS</xServ></consStatServ>");

// One default reply, then a check of everything the call leaves behind: the request (message,
// envelope, action, section, version, certificate CNPJ), the parsed fields, the log text, the
// header element and the state sequence.
TEST(StatusServico, EmOperacao)
{
    // The message is validated against the 4.00 schema below, which needs the schema package.
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    ServicoNFeTeste t;
    // With no argument the queued reply uses the defaults of RetConsStatServTeste, which give
    // cStat 107, verAplic SP_NFE_PL009_V4, TMed 1 and no dhRetorno or xObs.
    t.responderStatus();
    TNFeStatusServico& status = t.status();
    EXPECT_TRUE(status.Executar());

    // ASSERT rather than EXPECT, so that `first()` below never runs on an empty list.
    ASSERT_EQ(t.sefaz().pedidos().size(), 1);
    const ScriptedSefaz::Pedido p = t.sefaz().pedidos().first();
    EXPECT_EQ(p.mensagem, MENSAGEM_SP.toUtf8());
    const TResultadoEsquema esquema = ValidarEsquemaNFe(p.mensagem, QStringLiteral("consStatServ_v4.00.xsd"));
    EXPECT_TRUE(esquema.Valido) << esquema.Mensagens.join(u'\n').toStdString();
    // In layout 4.00 the envelope has no soap12:Header, unlike the 3.10 cases further down. The
    // message is embedded in nfeDadosMsg unchanged.
    EXPECT_EQ(p.envelope,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
              "<soap12:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
              "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\">"
              "<soap12:Body><nfeDadosMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4\">"
              + MENSAGEM_SP.toUtf8() + "</nfeDadosMsg></soap12:Body></soap12:Envelope>");
    EXPECT_EQ(p.acao, "http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4/nfeStatusServicoNF");
    // The section is "NFe_", then the state, then the environment's letter (H for homologation),
    // as the routing test spells out.
    EXPECT_EQ(p.secao, QStringLiteral("NFe_SP_H"));
    EXPECT_EQ(p.versao, QStringLiteral("4.00"));
    EXPECT_EQ(p.cnpj, QString::fromLatin1(TestPki::CNPJ));

    EXPECT_EQ(status.cStat, 107);
    EXPECT_EQ(status.versao, QStringLiteral("4.00"));
    EXPECT_EQ(status.tpAmb, TFisTipoAmbiente::taHomologacao);
    EXPECT_EQ(status.verAplic, QStringLiteral("SP_NFE_PL009_V4"));
    EXPECT_EQ(status.cUF, 35);
    EXPECT_EQ(status.TMed, 1);
    // Msg is xMotivo, then CRLF, then xObs. Here xObs is empty, so the text ends in CRLF; the
    // stopped-service test shows the filled form.
    EXPECT_EQ(status.Msg, QStringLiteral("Serviço em Operação\r\n"));
    // The reply's wall clock; SP is served by its own authority, so nothing is corrected.
    EXPECT_EQ(status.dhRecbto, TDateTime::fromDateTime(QDate(2024, 5, 10), QTime(12, 0)));
    // The default reply carries no dhRetorno, so the field stays null rather than holding a zero
    // date.
    EXPECT_TRUE(status.dhRetorno.isNull());
    // The log text lists each field on its own CRLF line. UF appears as the letters SP even though
    // cUF is 35, and dates use dd/MM/yyyy HH:mm:ss. Retorno and Observação stay empty because the
    // reply lacks them.
    const QString resultado = QStringLiteral(
        "Versão Layout: 4.00 \r\nAmbiente: 2\r\nVersão Aplicativo: SP_NFE_PL009_V4 \r\nStatus Código: 107\r\n"
        "Status Descrição: Serviço em Operação\r\nUF: SP\r\nRecebimento: 10/05/2024 12:00:00\r\nTempo Médio: 1\r\n"
        "Retorno: \r\nObservação: \r\n");
    EXPECT_EQ(t.logs, (QStringList {QStringLiteral("Inicio TNFeStatusServico"), resultado}));
    EXPECT_EQ(t.exibidas, QStringList()); // Visualizar is off

    // The header element is still nfeCabecMsg, even though the 4.00 envelope sent no header.
    EXPECT_EQ(status.HeaderElement, QStringLiteral("nfeCabecMsg"));
    // During the call the component is in stNFeStatusServico, and it is back in stIdle afterwards.
    EXPECT_EQ(t.estados, (QList<S> {S::stNFeStatusServico, S::stIdle}));
    EXPECT_EQ(t.nfe().Status(), S::stIdle);
}

// Two replies are queued in order, and each Executar consumes the next one. The test also checks
// that the fields and the wait time follow the last reply only.
TEST(StatusServico, ParalisadoEOutraChamadaNaOrdemDaFila)
{
    ServicoNFeTeste t;
    // With this adjustment on, AguardarConsultaRet becomes TMed × 1000. Here tMed 3 gives 3000,
    // and the next reply's tMed 1 gives 1000.
    t.conf().WebServices().setAjustaAguardaConsultaRet(true);
    RetConsStatServTeste parado;
    parado.cStat = 108;
    parado.xMotivo = QStringLiteral("Serviço Paralisado Momentaneamente (curto prazo)");
    parado.tMed = 3;
    parado.dhRetorno = QStringLiteral("2024-05-10T13:30:00-03:00");
    // The ampersand must survive the round trip: it is escaped in the reply and comes back as
    // plain text in xObs and Msg.
    parado.xObs = QStringLiteral("Manutenção & testes");
    parado.verAplic = QStringLiteral("SP_NFE_PL009_V4b");
    // The reply says production, so tpAmb follows the reply, not the homologation configuration.
    parado.tpAmb = 1;
    t.responderStatus(parado);
    t.responderStatus();

    TNFeStatusServico& status = t.status();
    // Code 108 makes Executar return false. The 107 reply of the second call returns true.
    EXPECT_FALSE(status.Executar());
    EXPECT_EQ(status.cStat, 108);
    EXPECT_EQ(status.Msg, QStringLiteral("Serviço Paralisado Momentaneamente (curto prazo)\r\nManutenção & testes"));
    EXPECT_EQ(status.xObs, QStringLiteral("Manutenção & testes"));
    EXPECT_EQ(status.verAplic, QStringLiteral("SP_NFE_PL009_V4b"));
    EXPECT_EQ(status.tpAmb, TFisTipoAmbiente::taProducao);
    EXPECT_EQ(status.TMed, 3);
    // The -03:00 stamp is read as the local wall time, 13:30.
    EXPECT_EQ(status.dhRetorno, TDateTime::fromDateTime(QDate(2024, 5, 10), QTime(13, 30)));
    EXPECT_EQ(t.conf().WebServices().AguardarConsultaRet(), 3000);
    // dhRetorno reaches the log in the same dd/MM/yyyy HH:mm:ss form as Recebimento.
    EXPECT_TRUE(t.logs.last().contains(QStringLiteral("\r\nRetorno: 10/05/2024 13:30:00\r\n")));

    // The next answer of the queue; the results describe the last call only.
    EXPECT_TRUE(status.Executar());
    // xObs and dhRetorno come back empty here, so nothing from the 108 reply lingers into the
    // second call.
    EXPECT_EQ(status.cStat, 107);
    EXPECT_EQ(status.xObs, QString());
    EXPECT_TRUE(status.dhRetorno.isNull());
    EXPECT_EQ(t.conf().WebServices().AguardarConsultaRet(), 1000);
    EXPECT_EQ(t.sefaz().contagem(STATUS), 2);
}

// Six cases times two environments give the 12 requests counted at the end. The table sends CE to
// SVRS, MA to SVAN and NFC-e of CE to NFCe_SVRS. The SVC-AN and SVC-RS emission forms override the
// state's own authority (SP and AM).
TEST(StatusServico, RoteamentoPelaTabela)
{
    struct Caso
    {
        const char* nome;
        TnfModeloDF modelo;
        QString uf;
        TFisTipoEmissao emissao;
        QString secao; // without the environment's letter
    };
    const QList<Caso> casos = {
        {"SP", TnfModeloDF::moNFe, QStringLiteral("SP"), TFisTipoEmissao::teNormal, QStringLiteral("NFe_SP_")},
        {"CE", TnfModeloDF::moNFe, QStringLiteral("CE"), TFisTipoEmissao::teNormal, QStringLiteral("NFe_SVRS_")},
        {"MA", TnfModeloDF::moNFe, QStringLiteral("MA"), TFisTipoEmissao::teNormal, QStringLiteral("NFe_SVAN_")},
        {"NFC-e do CE", TnfModeloDF::moNFCe, QStringLiteral("CE"), TFisTipoEmissao::teNormal,
         QStringLiteral("NFCe_SVRS_")},
        {"SVC-AN", TnfModeloDF::moNFe, QStringLiteral("SP"), TFisTipoEmissao::teSVCAN, QStringLiteral("NFe_SVC-AN_")},
        {"SVC-RS", TnfModeloDF::moNFe, QStringLiteral("AM"), TFisTipoEmissao::teSVCRS, QStringLiteral("NFe_SVC-RS_")},
    };
    // One test object is shared by every case. Model, emission form, state and environment are all
    // set again on each pass, so nothing carries over from the previous case.
    ServicoNFeTeste t;
    for (const Caso& c : casos) {
        for (const TFisTipoAmbiente ambiente : {TFisTipoAmbiente::taProducao, TFisTipoAmbiente::taHomologacao}) {
            const QString secao = c.secao + (ambiente == TFisTipoAmbiente::taProducao ? u'P' : u'H');
            SCOPED_TRACE(secao.toStdString() + " " + c.nome);
            t.conf().Geral().setModeloDF(c.modelo);
            t.conf().Geral().setFormaEmissao(c.emissao);
            t.conf().WebServices().setUF(c.uf);
            t.conf().WebServices().setAmbiente(ambiente);
            RetConsStatServTeste r;
            // The reply's tpAmb matches the configured environment, so the parsed tpAmb must equal
            // it.
            r.tpAmb = ambiente == TFisTipoAmbiente::taProducao ? 1 : 2;
            t.responderStatus(r);
            EXPECT_TRUE(t.status().Executar());
            // Requests pile up on the shared fake, so the one for this pass is the last one.
            const ScriptedSefaz::Pedido p = t.sefaz().pedidos().last();
            EXPECT_EQ(p.secao, secao);
            EXPECT_EQ(p.servico, STATUS);
            EXPECT_TRUE(p.mensagem.contains("<tpAmb>" + QByteArray::number(r.tpAmb) + "</tpAmb>"));
            EXPECT_EQ(t.status().tpAmb, ambiente);
        }
    }
    EXPECT_EQ(t.sefaz().contagem(STATUS), 12);
}

// Three phases: WebServices Salvar writes four files (request and reply, each as a SOAP envelope
// and as a bare message); Geral Salvar writes only the two bare ones; with both off, nothing is
// written.
TEST(StatusServico, ArquivosDaRequisicaoEDoRetorno)
{
    ServicoNFeTeste t;
    // Saved names start with the clock's stamp, to the second, in yyyyMMddHHmmss form.
    const QString ts = Clock::now().toString(QStringLiteral("yyyyMMddHHmmss"));

    t.conf().WebServices().setSalvar(true);
    t.responderStatus();
    ASSERT_TRUE(t.status().Executar());
    EXPECT_EQ(t.arquivos(), (QStringList {ts + QStringLiteral("-ped-sta-soap.xml"), ts + QStringLiteral("-ped-sta.xml"),
                                          ts + QStringLiteral("-sta-soap.xml"), ts + QStringLiteral("-sta.xml")}));
    const QByteArray declaracao = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    // Each saved bare message has the UTF-8 XML declaration put in front of it.
    EXPECT_EQ(t.arquivo(ts + QStringLiteral("-ped-sta.xml")), declaracao + MENSAGEM_SP.toUtf8());
    EXPECT_EQ(t.arquivo(ts + QStringLiteral("-sta.xml")), declaracao + RetConsStatServTeste {}.xml());
    // The envelope as built, the raw reply as received.
    EXPECT_TRUE(t.arquivo(ts + QStringLiteral("-ped-sta-soap.xml")).startsWith(declaracao + "<soap12:Envelope "));
    // The reply envelope is saved exactly as held in RetornoWS.
    EXPECT_EQ(t.arquivo(ts + QStringLiteral("-sta-soap.xml")), t.status().RetornoWS.toUtf8());

    // The documents folder is emptied between phases, so each file list reflects only that phase's
    // call.
    QDir(t.teste().pastaDocs()).removeRecursively();
    t.conf().WebServices().setSalvar(false);
    t.conf().Geral().setSalvar(true);
    t.responderStatus();
    ASSERT_TRUE(t.status().Executar());
    EXPECT_EQ(t.arquivos(), (QStringList {ts + QStringLiteral("-ped-sta.xml"), ts + QStringLiteral("-sta.xml")}));

    QDir(t.teste().pastaDocs()).removeRecursively();
    t.conf().Geral().setSalvar(false);
    t.responderStatus();
    ASSERT_TRUE(t.status().Executar());
    EXPECT_EQ(t.arquivos(), QStringList());
}

// Layout 3.10 adds a soap12:Header nfeCabecMsg carrying cUF and versaoDados. The namespace and
// action depend on state and emission form: SP uses NfeStatusServico2; BA uses NfeStatusServico
// with an …/NfeStatusServicoNF action in normal emission, but NfeStatusServico2 in FSDA.
TEST(StatusServico, LeiauteAnteriorEnviaCabecalhoENomesAntigos)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    struct Caso
    {
        const char* nome;
        QString uf;
        int cUF;
        TFisTipoEmissao emissao;
        QString secao;
        QString servico;
        QString acao;
        // The name of the result element the fake wraps each reply in. The reader must find the
        // reply inside each of the three names.
        QByteArray envoltorio;
    };
    const QString ns = QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/");
    const QList<Caso> casos = {
        {"SP", QStringLiteral("SP"), 35, TFisTipoEmissao::teNormal, QStringLiteral("NFe_SP_H"),
         ns + QStringLiteral("NfeStatusServico2"), ns + QStringLiteral("NfeStatusServico2"), "nfeStatusServicoNF2Result"},
        {"BA em emissão normal", QStringLiteral("BA"), 29, TFisTipoEmissao::teNormal, QStringLiteral("NFe_BA_H"),
         ns + QStringLiteral("NfeStatusServico"), ns + QStringLiteral("NfeStatusServico/NfeStatusServicoNF"),
         "NfeStatusServicoNFResult"},
        {"BA em contingência", QStringLiteral("BA"), 29, TFisTipoEmissao::teFSDA, QStringLiteral("NFe_BA_H"),
         ns + QStringLiteral("NfeStatusServico2"), ns + QStringLiteral("NfeStatusServico2"), "nfeResultMsg"},
    };
    ServicoNFeTeste t;
    // 3.10 rows are added for both sections, and the table is reloaded so the component sees them
    // before the layout is switched.
    t.teste().tabela().acrescentar(QStringLiteral("NFe_SP_H"), QStringLiteral("NfeStatusServico_3.10"));
    t.teste().tabela().acrescentar(QStringLiteral("NFe_BA_H"), QStringLiteral("NfeStatusServico_3.10"));
    t.teste().recarregarTabela();
    t.conf().Geral().setVersaoDF(TnfVersaoDF::ve310);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        t.conf().WebServices().setUF(c.uf);
        t.conf().Geral().setFormaEmissao(c.emissao);
        RetConsStatServTeste r;
        r.versao = QStringLiteral("3.10");
        r.cUF = c.cUF;
        // The fake's reply is wrapped in this case's result element.
        t.sefaz().enfileirar(STATUS, Resposta::documento(r.xml(), c.envoltorio));
        EXPECT_TRUE(t.status().Executar());
        const ScriptedSefaz::Pedido p = t.sefaz().pedidos().last();
        EXPECT_EQ(p.secao, c.secao);
        EXPECT_EQ(p.versao, QStringLiteral("3.10"));
        EXPECT_EQ(p.acao, c.acao.toUtf8());
        const QByteArray mensagem = QStringLiteral(
                                        "<consStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"3.10\">"
                                        "<tpAmb>2</tpAmb><cUF>%1</cUF><xServ>STATUS</xServ></consStatServ>")
                                        .arg(c.cUF)
                                        .toUtf8();
        EXPECT_EQ(p.mensagem, mensagem);
        const TResultadoEsquema esquema = ValidarEsquemaNFe(p.mensagem, QStringLiteral("consStatServ_v3.10.xsd"));
        EXPECT_TRUE(esquema.Valido) << esquema.Mensagens.join(u'\n').toStdString();
        // QString::arg fills every %1, so the header and nfeDadosMsg must both carry the service
        // namespace.
        const QByteArray cabecalho = QStringLiteral("<soap12:Header><nfeCabecMsg xmlns=\"%1\"><cUF>%2</cUF>"
                                                    "<versaoDados>3.10</versaoDados></nfeCabecMsg></soap12:Header>"
                                                    "<soap12:Body><nfeDadosMsg xmlns=\"%1\">")
                                         .arg(c.servico)
                                         .arg(c.cUF)
                                         .toUtf8();
        EXPECT_TRUE(p.envelope.contains(cabecalho)) << p.envelope.toStdString();
        EXPECT_EQ(t.status().versao, QStringLiteral("3.10"));
        EXPECT_EQ(t.status().HeaderElement, QStringLiteral("nfeCabecMsg"));
    }
}

// For states served by SVRS (CE, RJ), a reception stamp 70 minutes ahead of the local clock is
// moved back one hour. A stamp 40 minutes ahead or 70 minutes behind is left alone, and SP is
// never corrected. For RJ the correction is skipped inside the summer period: 4/11/2018 through
// 16/2/2019 and 25/2/2012 are skipped, while the days just outside are corrected. CE is corrected
// even in January 2018.
TEST(StatusServico, CorrecaoDoRecebimentoDoSVRS)
{
    struct Caso
    {
        const char* nome;
        QString uf;       // configured state (CE and RJ are served by SVRS, SP by itself)
        int cUF;          // state of the reply
        QDateTime agora;  // the local clock
        int minutos;      // the reply's stamp, minutes after the clock
        bool corrigido;
    };
    // Every case is checked at noon of its date.
    const auto em = [](int a, int m, int d) { return QDateTime(QDate(a, m, d), QTime(12, 0)); };
    const QList<Caso> casos = {
        {"CE 70 min adiante em 2024", QStringLiteral("CE"), 23, em(2024, 5, 10), 70, true},
        {"CE 40 min adiante", QStringLiteral("CE"), 23, em(2024, 5, 10), 40, false},
        {"CE 70 min atrás", QStringLiteral("CE"), 23, em(2024, 5, 10), -70, false},
        {"RJ em janeiro de 2018, dentro do verão", QStringLiteral("RJ"), 33, em(2018, 1, 15), 70, false},
        {"RJ em 4/11/2018, início do verão", QStringLiteral("RJ"), 33, em(2018, 11, 4), 70, false},
        {"RJ em 3/11/2018, véspera", QStringLiteral("RJ"), 33, em(2018, 11, 3), 70, true},
        {"RJ no primeiro dia após o verão", QStringLiteral("RJ"), 33, em(2019, 2, 17), 70, true},
        {"RJ no último dia do verão", QStringLiteral("RJ"), 33, em(2019, 2, 16), 70, false},
        {"RJ após o verão adiado pelo Carnaval", QStringLiteral("RJ"), 33, em(2012, 2, 26), 70, true},
        {"RJ na semana do Carnaval", QStringLiteral("RJ"), 33, em(2012, 2, 25), 70, false},
        {"CE dentro do verão", QStringLiteral("CE"), 23, em(2018, 1, 15), 70, true},
        {"SP fora do SVRS", QStringLiteral("SP"), 35, em(2024, 5, 10), 70, false},
    };
    ServicoNFeTeste t;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The local clock is pinned to `c.agora` for this pass only, and the stamp is measured
        // against it.
        ScopedClock relogio(c.agora);
        t.conf().WebServices().setUF(c.uf);
        // Worked example: noon plus 70 minutes gives 13:10. When corrected, the expected dhRecbto
        // is 12:10.
        const QDateTime carimbo = c.agora.addSecs(c.minutos * 60);
        RetConsStatServTeste r;
        r.cUF = c.cUF;
        r.dhRecbto = DataHoraSefaz(carimbo);
        t.responderStatus(r);
        EXPECT_TRUE(t.status().Executar());
        const QDateTime esperado = c.corrigido ? carimbo.addSecs(-3600) : carimbo;
        EXPECT_EQ(t.status().dhRecbto, TDateTime::fromDateTime(esperado));
    }
}

// ModeloPorChave reads the key's characters 20 and 21: 65 gives NFC-e and 55 gives NF-e, whatever
// is configured. Any other pair, or a key too short to reach them, keeps the configured model.
TEST(StatusServico, ModeloPorChave)
{
    struct Caso
    {
        QString chave;
        TnfModeloDF configurado;
        TnfModeloDF esperado;
    };
    const QString base = QStringLiteral("3524051122233300018155001000000001100000001");
    // Replaces characters 20–21 of the 55-model base key with `m`.
    const auto comModelo = [&base](const char* m) { return base.left(20) + QLatin1StringView(m) + base.mid(22); };
    const QList<Caso> casos = {
        {comModelo("65"), TnfModeloDF::moNFe, TnfModeloDF::moNFCe},
        {comModelo("55"), TnfModeloDF::moNFCe, TnfModeloDF::moNFe},
        {comModelo("00"), TnfModeloDF::moNFCe, TnfModeloDF::moNFCe},
        {comModelo("00"), TnfModeloDF::moNFe, TnfModeloDF::moNFe},
        {QStringLiteral("35240511222333"), TnfModeloDF::moNFCe, TnfModeloDF::moNFCe},
    };
    ServicoNFeTeste t;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.chave.toStdString());
        t.conf().Geral().setModeloDF(c.configurado);
        EXPECT_EQ(t.status().ModeloPorChave(c.chave), c.esperado);
    }
}

// With Visualizar on, the result text is shown once, and it is the same text as the last log line.
TEST(StatusServico, VisualizarExibeOResultadoSalvoSeOLogTratou)
{
    ServicoNFeTeste t;
    t.conf().WebServices().setVisualizar(true);
    t.responderStatus();
    EXPECT_TRUE(t.status().Executar());
    ASSERT_EQ(t.exibidas.size(), 1);
    EXPECT_TRUE(t.exibidas.first().startsWith(QStringLiteral("Versão Layout: 4.00 \r\n")));
    EXPECT_EQ(t.exibidas.first(), t.logs.last());

    // Once the log handler reports it handled the text, the second call shows nothing more and the
    // count stays at one.
    t.tratarLog = true;
    t.responderStatus();
    EXPECT_TRUE(t.status().Executar());
    EXPECT_EQ(t.exibidas.size(), 1);
}

} // namespace
