// The batch authorisation against the scripted tax authority: what is refused before anything is
// sent, the asynchronous road (receipt, waits, protocols), the synchronous one, every row of the
// result contract of TFisNFe::Enviar, the digest check and the forms a receipt answer comes in.

#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "nfe/model/TNFe.h"
#include "nfe/transmission/EFisNFeException.h"
#include "nfe/transmission/TCertificadosConf.h"
#include "nfe/transmission/TGeralConfNFe.h"
#include "nfe/transmission/servicos/autorizacao/TNFeRecepcao.h"
#include "nfe/transmission/servicos/autorizacao/TNFeRetRecepcao.h"
#include "tests/nfe/transmission/servicos/autorizacao/AutorizacaoTeste.h"
#include "tests/support/DistribuicaoDFeTeste.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/EventosNFeTeste.h"
#include "tests/support/TestPki.h"

namespace {

using Resposta = ScriptedSefaz::Resposta;
using namespace RespostasAutorizacaoTeste;
using T = AutorizacaoTeste;

// A port on 127.0.0.1 nobody listens on.
quint16 portaFechada()
{
    // The braces zero sin_port, so bind picks a free ephemeral port. getsockname then reads back
    // the port chosen. The socket is closed without ever listening, so a connection to that port
    // is refused.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in endereco {};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t tamanho = sizeof(endereco);
    (void)::bind(s, reinterpret_cast<sockaddr*>(&endereco), sizeof(endereco));
    (void)::getsockname(s, reinterpret_cast<sockaddr*>(&endereco), &tamanho);
    ::close(s);
    // sin_port is in network byte order; ntohs turns it into the host order that callers expect.
    return ntohs(endereco.sin_port);
}

} // namespace

// Nothing is built or sent: the collection's size, the environment, the size of the message. The
// codes of an earlier failed exchange read 0 afterwards.
TEST(TNFeRecepcao, RecusadoAntesDeEnviar)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    // Each case carries the model the fixture is built for and a preparer that fills it. It also
    // carries a function that gives the expected text. That function takes the fixture because one
    // case computes its text from the built message's size.
    struct Caso
    {
        const char* nome;
        TnfModeloDF modelo;
        std::function<void(T&)> preparar;
        std::function<QString(T&)> mensagem;
    };
    const QList<Caso> casos = {
        {"nenhum documento", TnfModeloDF::moNFe, [](T&) {},
         [](T&) { return QStringLiteral("ERRO: Nenhuma NF-e adicionada ao Lote"); }},
        {"51 NF-e", TnfModeloDF::moNFe,
         [](T& t) {
             // Fifty-one is one above the limit of 50 that the expected text names.
             for (int i = 1; i <= 51; ++i)
                 t.adicionar(PreencherNFeSimples, i);
         },
         [](T&) {
             return QStringLiteral("ERRO: Conjunto de NF-e transmitidas (máximo de 50 NF-e) excedido. Quantidade atual: 51");
         }},
        {"2 NFC-e", TnfModeloDF::moNFCe,
         [](T& t) {
             // For NFC-e the limit is 1, so a second document is enough to refuse the set.
             t.adicionar(PreencherNFCeSimples, 1);
             t.adicionar(PreencherNFCeSimples, 2);
         },
         [](T&) {
             return QStringLiteral("ERRO: Conjunto de NFC-e transmitidas (máximo de 1 NFC-e) excedido. Quantidade atual: 2");
         }},
        {"ambiente diferente", TnfModeloDF::moNFe,
         [](T& t) { t.adicionar(PreencherNFeSimples).NFe().Ide.tpAmb = TFisTipoAmbiente::taProducao; },
         [](T&) {
             return QStringLiteral("Ambiente do XML (tpAmb) é diferente do configurado no Componente "
                                   "(Configuracoes.WebServices.Ambiente)");
         }},
        {"certificado de outro emitente", TnfModeloDF::moNFe,
         [](T& t) { t.adicionar(PreencherNFeSimples).NFe().Emit.CNPJCPF = u"44333222000100"_qs; },
         [](T&) {
             // The first CNPJ/CPF is the one this expected text attributes to the test
             // certificate. The second is the emitter set by the preparer.
             return u"O certificado digital (CNPJ/CPF 11222333000181) não pertence ao emitente (CNPJ/CPF 44333222000100)."_qs;
         }},
        {"documento fora do esquema", TnfModeloDF::moNFe,
         [](T& t) { t.adicionar(PreencherNFeSimples).NFe().Ide.natOp.clear(); },
         [](T&) { return u"Falha na validação dos dados da nota: 1"_qs; }},
        {"certificado vencido", TnfModeloDF::moNFe,
         [](T& t) {
             // Signed without the issuer check; the send is refused by the certificate's date.
             t.teste().relogio().set(QDateTime::currentDateTime());
             // The expired holder's PFX replaces the configured certificate. The refusal must then
             // come from its validity date, not from a mismatched emitter.
             t.conf().Certificados().setArquivoPFX(TestPki::instance().pfx(TestPki::Titular::Expirado));
             t.nfe().setOnAntesDeAssinar([](QString&, const QString&, const QString&) {});
             t.adicionar(PreencherNFeSimples);
         },
         [](T&) {
             // The date is the expired certificate's end of validity, shown in local time as
             // dd/MM/yyyy.
             return u"Data de Validade do Certificado já expirou: "_qs
                    + TestPki::instance().validoAte(TestPki::Titular::Expirado).toLocalTime().date().toString(u"dd/MM/yyyy"_qs);
         }},
        {"mensagem acima de 500 Kbytes", TnfModeloDF::moNFe,
         [](T& t) {
             // Twelve documents stay under the 50-document limit, so only the message size can
             // trip the check.
             for (int i = 1; i <= 12; ++i)
                 t.adicionar(PreencherNFe50Itens, i);
         },
         [](T& t) {
             // DadosMsg holds the message whose size is checked. The test asserts that it really
             // passes 512000 bytes before building the expected text from it.
             const qsizetype tamanho = t.nfe().WebServices().Enviar().DadosMsg.size();
             EXPECT_GT(tamanho, 512000);
             // The size in the text is whole Kbytes by integer division; for example, 600000 /
             // 1024 gives 585.
             return QStringLiteral("Tamanho do XML de Dados superior a 500 Kbytes. Tamanho atual: %1 Kbytes")
                 .arg(tamanho / 1024);
         }},
    };
    // Each case gets a fresh fixture, so no case's documents or scripted replies leak into the
    // next.
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        T t(caso.modelo);
        // An earlier exchange that failed with HTTP 500.
        t.sefaz().enfileirar(QStringLiteral("NfeStatusServico"), Resposta::falhaSoap(QStringLiteral("ocupado")));
        EXPECT_THROW((void)t.status().Executar(), EFisDFeException);
        // This guards the premise: if the failed exchange did not leave 500, the later zero checks
        // would prove nothing.
        ASSERT_EQ(t.nfe().SSL().HTTPResultCode(), 500);

        // The preparer runs only after the failed exchange, so the refusal is what must clear the
        // earlier codes.
        caso.preparar(t);
        int errosDeTransmissao = 0;
        // The counter stays 0 unless the transmission-error event fires; a refusal before sending
        // must not fire it.
        t.nfe().OnTransmitError = [&](int, int, const QString&, const QString&, const QString&, bool&, bool&) {
            ++errosDeTransmissao;
        };
        const QString falha = T::falha([&] { (void)t.nfe().Enviar(QStringLiteral("1")); });
        // The schema check's message goes on with the validator's details.
        EXPECT_EQ(falha.left(caso.mensagem(t).size()), caso.mensagem(t));
        // No batch request reached the scripted authority in any case.
        EXPECT_EQ(t.sefaz().contagem(T::LOTE), 0);
        EXPECT_EQ(t.nfe().WebServices().Enviar().cStat, 0);
        EXPECT_EQ(t.nfe().WebServices().Enviar().HTTPResultCode(), 0);
        // Both the SSL layer's HTTP code and its internal code read 0 again, where they were 500
        // and whatever the failed query left.
        EXPECT_EQ(t.nfe().SSL().HTTPResultCode(), 0);
        EXPECT_EQ(t.nfe().SSL().InternalErrorCode(), 0);
        EXPECT_EQ(errosDeTransmissao, 0);
        // No document received a status from the refused attempt.
        for (int i = 0; i < t.teste().notas().Count(); ++i)
            EXPECT_EQ(t.teste().notas().Items(i).cStat(), 0);
    }
}

// 50 NF-e are one batch.
TEST(TNFeRecepcao, CinquentaNFeSaemNumLote)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    T t;
    // The plain NF-e with its first item only: fifty whole ones are beyond 500 Kbytes.
    for (int i = 1; i <= 50; ++i) {
        // Each document is trimmed to its first item. Fifty full documents would be caught by the
        // 500 Kbyte check instead of going out as one batch.
        TNFe& nfe = t.adicionar(PreencherNFeSimples, i).NFe();
        while (nfe.Det.Count() > 1)
            nfe.Det.Delete(nfe.Det.Count() - 1);
    }
    // The batch is answered with 103 and the receipt query with 104, the two codes this test's
    // flow reaches on success.
    t.responderLote([](const QString&) { return RetEnviNFe(103); });
    t.responderRecibo(104);
    // The first argument is the batch number. It appears as idLote in the request and as the
    // prefix of the batch's files.
    EXPECT_TRUE(t.nfe().Enviar(50, false));
    ASSERT_EQ(t.sefaz().contagem(T::LOTE), 1);
    // All fifty documents travel in the single batch request counted above.
    EXPECT_EQ(DocumentosDoLote(QString::fromUtf8(t.sefaz().pedidos(T::LOTE).first().mensagem)).size(), 50);
    for (int i = 0; i < 50; ++i)
        EXPECT_TRUE(t.teste().notas().Items(i).Confirmada()) << i;
}

// 103, then 105 twice, then 104 with the protocols 100 and 110.
TEST(TNFeRecepcao, AssincronoAteOsProtocolos)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    T t;
    // The first wait before querying the receipt is 2500 ms; each wait after an answer of 105 is
    // 1500 ms. Three queries therefore record 2500, 1500, 1500.
    t.conf().WebServices().setAguardarConsultaRet(2500);
    t.conf().WebServices().setIntervaloTentativas(1500);
    NotaFiscal& autorizada = t.adicionar(PreencherNFeSimples, 1);
    NotaFiscal& denegada = t.adicionar(PreencherNFeSimples, 2);
    t.responderLote([](const QString&) { return RetEnviNFe(103); });
    t.responderRecibo(105);
    t.responderRecibo(105);
    t.responderRecibo(104, {Protocolo(100), Protocolo(110)});
    // Waits recorded while the fixture was set up are dropped, so the list below holds only those
    // made by Enviar.
    t.teste().relogio().limparEsperas();

    EXPECT_TRUE(t.nfe().Enviar(123, false));

    EXPECT_EQ(t.sefaz().contagem(T::LOTE), 1);
    EXPECT_EQ(t.sefaz().contagem(T::RECIBO), 3);
    EXPECT_EQ(t.teste().relogio().esperas(), (QList<int> {2500, 1500, 1500}));
    // The recorded status goes to batch reception and back to idle, then to the receipt query and
    // back to idle.
    EXPECT_EQ(t.estados, (QList<TStatusFisNFe> {TStatusFisNFe::stNFeRecepcao, TStatusFisNFe::stIdle,
                                                TStatusFisNFe::stNFeRetRecepcao, TStatusFisNFe::stIdle}));

    const TNFeRecepcao& envio = t.nfe().WebServices().Enviar();
    const TNFeRetRecepcao& retorno = t.nfe().WebServices().Retorno();
    EXPECT_EQ(envio.cStat, 103);
    EXPECT_EQ(envio.Recibo, NREC);
    EXPECT_EQ(envio.TMed, 1);
    EXPECT_EQ(retorno.cStat, 100);
    EXPECT_EQ(retorno.Protocolo, u"141260000000001"_qs);
    // The receipt's key and protocol are those of the authorised document, not the denied one.
    EXPECT_EQ(retorno.ChaveNFe, autorizada.NumID());
    // The denied document, added with 2, is listed with its code 110 and reason. Each line ends in
    // CR LF.
    EXPECT_EQ(retorno.Msg, u"Nota(s) não confirmadas:\r\n2->110-Uso Denegado\r\n"_qs);

    EXPECT_TRUE(autorizada.Confirmada());
    EXPECT_EQ(autorizada.NFe().procNFe.nProt, u"141260000000001"_qs);
    // Only an authorised document's stored XML is wrapped in nfeProc. The denied one below keeps
    // its protocol number but stays unwrapped.
    EXPECT_TRUE(autorizada.XMLOriginal().contains(u"<nfeProc versao=\"4.00\""));
    ASSERT_TRUE(QFile::exists(autorizada.NomeArq()));
    ConferirDocumentoSalvo(autorizada.NomeArq(), QStringLiteral("procNFe_v4.00.xsd"), QStringLiteral("infNFe"),
                           t.nfe().SSL());

    EXPECT_FALSE(denegada.Confirmada());
    EXPECT_EQ(denegada.cStat(), 110);
    EXPECT_EQ(denegada.NFe().procNFe.nProt, u"141260000000002"_qs);
    EXPECT_FALSE(denegada.XMLOriginal().contains(u"nfeProc"));

    // Files of the batch and of the receipt; the requests valid against their schemas.
    const QStringList arquivos = t.arquivos();
    // The batch files are named by the batch number and the receipt files by the receipt number.
    for (const QString& nome : {u"123-env-lot.xml"_qs, u"123-rec.xml"_qs, NREC + u"-ped-rec.xml"_qs, NREC + u"-pro-rec.xml"_qs})
        EXPECT_TRUE(arquivos.contains(nome)) << nome.toStdString() << " em " << arquivos.join(u' ').toStdString();
    const ScriptedSefaz::Pedido lote = t.sefaz().pedidos(T::LOTE).first();
    // The 4.00 batch goes as plain text with no SOAP header. indSinc 0 marks the asynchronous
    // road, and the first NFe follows right after it.
    EXPECT_FALSE(lote.zipada);
    EXPECT_TRUE(lote.acao.endsWith("/nfeAutorizacaoLote")) << lote.acao.constData();
    EXPECT_FALSE(lote.envelope.contains("Header"));
    EXPECT_TRUE(lote.envelope.contains("<nfeDadosMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeAutorizacao4\">"));
    EXPECT_TRUE(lote.mensagem.contains("<idLote>123</idLote><indSinc>0</indSinc><NFe"));
    T::conferirEsquema(T::salvarPedido(u"assincrono-enviNFe.xml"_qs, lote.mensagem), u"enviNFe_v4.00.xsd"_qs);
    const ScriptedSefaz::Pedido recibo = t.sefaz().pedidos(T::RECIBO).first();
    EXPECT_TRUE(recibo.acao.endsWith("/nfeRetAutorizacaoLote")) << recibo.acao.constData();
    // The receipt query must be exactly this text: the namespace, version 4.00, tpAmb 2 and the
    // receipt number the batch answer gave.
    EXPECT_EQ(recibo.mensagem, ("<consReciNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb><nRec>"
                                + NREC + u"</nRec></consReciNFe>"_qs).toUtf8());
    T::conferirEsquema(T::salvarPedido(u"consReciNFe.xml"_qs, recibo.mensagem), u"consReciNFe_v4.00.xsd"_qs);

    // The logged results follow the templates.
    EXPECT_TRUE(t.logs.contains(u"Versão Layout: 4.00 \r\nAmbiente: 2 \r\nVersão Aplicativo: PR-v4.0.0 \r\n"
                                u"Status Código: 103 \r\nStatus Descrição: Lote recebido com sucesso \r\nUF: PR \r\n"
                                u"Recibo: 411000000000123 \r\nRecebimento: 14/03/2025 11:00:00 \r\nTempo Médio: 1 \r\n"_qs))
        << t.logs.join(u'|').toStdString();
    EXPECT_TRUE(t.logs.contains(u"Versão Layout: 4.00 \r\nAmbiente: 2 \r\nVersão Aplicativo: PR-v4.0.0 \r\n"
                                u"Recibo: 411000000000123 \r\nStatus Código: 105 \r\nStatus Descrição: Lote em processamento \r\n"
                                u"UF: PR \r\ncMsg: 0 \r\nxMsg:  \r\n"_qs))
        << t.logs.join(u'|').toStdString();
}

// Tentativas 10 and the batch in processing every time: 11 queries, then the reason raised.
TEST(TNFeRecepcao, EmProcessamentoAteAsTentativasAcabarem)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    T t;
    // With ten retries, eleven queries are made and all are answered 105. Ten waits of 1000 ms are
    // recorded for them.
    t.conf().WebServices().setTentativas(10);
    NotaFiscal& nota = t.adicionar(PreencherNFeSimples);
    t.responderLote([](const QString&) { return RetEnviNFe(103); });
    for (int i = 0; i < 11; ++i)
        t.responderRecibo(105);
    t.teste().relogio().limparEsperas();

    // When the retries run out, the reason of the last 105 answer is raised as the failure.
    EXPECT_EQ(T::falha([&] { (void)t.nfe().Enviar(5, false); }), u"Lote em processamento"_qs);
    EXPECT_EQ(t.sefaz().contagem(T::RECIBO), 11);
    EXPECT_EQ(t.teste().relogio().esperas(), QList<int>(10, 1000));
    // The batch's 103 and the receipt number remain readable after the failure; the status returns
    // to idle.
    EXPECT_EQ(t.nfe().WebServices().Enviar().cStat, 103);
    EXPECT_EQ(t.nfe().WebServices().Retorno().Recibo, NREC);
    EXPECT_EQ(t.nfe().Status(), TStatusFisNFe::stIdle);
    // A batch left in processing gives its document no code and no nfeProc.
    EXPECT_EQ(nota.cStat(), 0);
    EXPECT_FALSE(nota.XMLOriginal().contains(u"nfeProc"));
}

// An NFC-e answered at once: protocol, nfeProc; zipped too.
TEST(TNFeRecepcao, SincronoNFCe)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    // The same NFC-e is sent once as text and once zipped; the rest of each pass is identical.
    for (const bool zipado : {false, true}) {
        SCOPED_TRACE(zipado ? "zipado" : "texto");
        T t(TnfModeloDF::moNFCe);
        NotaFiscal& nota = t.adicionar(PreencherNFCeSimples, 1);
        // The synchronous answer is built from the batch actually sent, with 104 for the batch and
        // a protocol inside it.
        t.responderLote([](const QString& lote) { return RetEnviNFeSincrono(lote, 104); });

        EXPECT_TRUE(t.nfe().Enviar(7, false, true, zipado));
        // The synchronous road never queries a receipt.
        EXPECT_EQ(t.sefaz().contagem(T::RECIBO), 0);
        const TNFeRecepcao& envio = t.nfe().WebServices().Enviar();
        EXPECT_TRUE(envio.Sincrono);
        // The send's cStat is the protocol's 100, not the batch's 104.
        EXPECT_EQ(envio.cStat, 100);
        EXPECT_EQ(envio.Protocolo, u"141260000000001"_qs);
        EXPECT_TRUE(nota.Confirmada());
        ConferirDocumentoSalvo(nota.NomeArq(), QStringLiteral("procNFe_v4.00.xsd"), QStringLiteral("infNFe"),
                               t.nfe().SSL());

        const ScriptedSefaz::Pedido lote = t.sefaz().pedidos(T::LOTE).first();
        EXPECT_EQ(lote.zipada, zipado);
        EXPECT_TRUE(lote.mensagem.contains("<idLote>7</idLote><indSinc>1</indSinc>"));
        EXPECT_TRUE(lote.acao.endsWith(zipado ? "/nfeAutorizacaoLoteZIP" : "/nfeAutorizacaoLote")) << lote.acao.constData();
        EXPECT_TRUE(lote.envelope.contains(zipado ? "<nfeDadosMsgZip " : "<nfeDadosMsg "));
        if (zipado) {
            // The body as any tool reads it: base64 -d | gunzip gives the declared enviNFe.
            const qsizetype inicio = lote.envelope.indexOf('>', lote.envelope.indexOf("<nfeDadosMsgZip ")) + 1;
            const QByteArray corpo = lote.envelope.mid(inicio, lote.envelope.indexOf("</nfeDadosMsgZip>") - inicio);
            const ToolResult base64 = runTool(u"base64"_qs, {u"-d"_qs}, corpo);
            const ToolResult gunzip = runTool(u"gunzip"_qs, {u"-c"_qs}, base64.output);
            EXPECT_TRUE(base64.ok() && gunzip.ok()) << base64.errors.constData() << gunzip.errors.constData();
            // The unzipped content has an XML declaration and then enviNFe. It ends with the same
            // text the server recorded as the message.
            EXPECT_TRUE(gunzip.output.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?><enviNFe "));
            EXPECT_TRUE(gunzip.output.endsWith(lote.mensagem));
        }
        T::conferirEsquema(T::salvarPedido(zipado ? u"sincrono-zipado-enviNFe.xml"_qs : u"sincrono-enviNFe.xml"_qs,
                                        lote.mensagem),
                        u"enviNFe_v4.00.xsd"_qs);
        EXPECT_TRUE(t.arquivos().contains(u"7-env-lot.xml"_qs));
        // With no receipt, the protocol file is named by the batch number, as 7-pro-lot.xml.
        EXPECT_TRUE(t.arquivos().contains(u"7-pro-lot.xml"_qs)) << t.arquivos().join(u' ').toStdString();
    }
}

// Every other row of Enviar's result contract, one synchronous NF-e each.
TEST(TNFeRecepcao, ContratoDoEnvio)
{
    // pedidos is the number of batch requests the server should receive. erroInterno means a
    // nonzero SSL internal code is expected. When inicio is set, only the start of the failure
    // text is compared.
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    struct Caso
    {
        const char* nome;
        std::function<void(T&)> preparar;
        std::function<QString(T&)> mensagem; // the text, or its start when `inicio`
        bool inicio = false;
        int cStat = 0;
        int http = 0;
        bool erroInterno = false;
        int pedidos = 1;
        bool tempoEsgotado = false;
    };
    // The expected text is the scripted authority's default reason for the given code.
    const auto motivo = [](int c) { return [c](T&) { return MotivoPadrao(c); }; };
    // A synchronous reply is scripted with the batch code and one protocol code. For example,
    // sincrono(104, 110) answers the batch with 104 and carries a protocol of 110.
    const auto sincrono = [](int cStatLote, int cStatProt = 100) {
        return [cStatLote, cStatProt](T& t) {
            TProtocoloResposta p;
            p.cStat = cStatProt;
            t.responderLote([cStatLote, p](const QString& lote) { return RetEnviNFeSincrono(lote, cStatLote, p); });
        };
    };
    const QList<Caso> casos = {
        {"conexão recusada",
         [](T& t) {
             // The service table is rewritten to point at a port with no listener and then
             // reloaded. The connection is refused, no request arrives, and the internal code is
             // set.
             TabelaServicosTeste fechada(t.teste().raiz(), portaFechada());
             t.teste().recarregarTabela();
         },
         [](T& t) { return u"Falha de comunicação com "_qs + t.nfe().WebServices().Enviar().URL; }, true, 0, 0, true, 0},
        {"AC não confiável",
         [](T& t) { t.conf().WebServices().setArquivoCA(TestPki::instance().caNaoConfiavelPem()); },
         [](T& t) { return u"Falha de comunicação com "_qs + t.nfe().WebServices().Enviar().URL; }, true, 0, 0, true, 0},
        {"HTTP 500 com falha SOAP",
         [](T& t) { t.sefaz().enfileirar(T::LOTE, Resposta::falhaSoap(u"Servidor ocupado"_qs)); },
         [](T& t) { return u"Erro HTTP 500 em "_qs + t.nfe().WebServices().Enviar().URL; }, true, 0, 500},
        {"tempo esgotado",
         [](T& t) {
             t.conf().WebServices().setTimeOut(1000);
             t.sefaz().enfileirar(T::LOTE, Resposta::atrasada(8000, Resposta::corpoVazio()));
         },
         [](T&) { return u"Connection Time Out"_qs; }, false, 0, 0, true, 1, true},
        {"corpo vazio", [](T& t) { t.sefaz().enfileirar(T::LOTE, Resposta::corpoVazio()); },
         [](T&) { return u"Erro ao obter resposta do webservice."_qs; }, false, 0, 200},
        {"duplicidade 204", sincrono(204), motivo(204), false, 204, 200},
        {"duplicidade com outra chave 539", sincrono(539), motivo(539), false, 539, 200},
        {"uso denegado 110", sincrono(104, 110), motivo(110), false, 110, 200},
        {"falha de esquema 225", sincrono(225), motivo(225), false, 225, 200},
        {"lote recebido 103", [](T& t) { t.responderLote([](const QString&) { return RetEnviNFe(103); }); }, motivo(103),
         false, 103, 200},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        T t;
        NotaFiscal& nota = t.adicionar(PreencherNFeSimples);
        caso.preparar(t);
        int errosDeTransmissao = 0;
        t.nfe().OnTransmitError = [&](int, int, const QString&, const QString&, const QString&, bool&, bool&) {
            ++errosDeTransmissao;
        };
        bool tempoEsgotado = false;
        QString falha;
        // The time-out exception is caught first so that it is flagged apart from every other
        // failure of the send.
        try {
            (void)t.nfe().Enviar(9, false, true);
            // This sentinel makes any case that expects a failure fail its comparison if Enviar
            // returns normally.
            falha = u"(nenhuma)"_qs;
        } catch (const EFisDFeExceptionTimeOut& e) {
            tempoEsgotado = true;
            falha = e.mensagem();
        } catch (const EFisDFeException& e) {
            falha = e.mensagem();
        }
        const QString esperada = caso.mensagem(t);
        // Cases whose text ends with a URL or with details from the transport compare only the
        // start.
        if (caso.inicio) {
            EXPECT_TRUE(falha.startsWith(esperada)) << falha.toStdString() << " / " << esperada.toStdString();
        } else {
            EXPECT_EQ(falha, esperada);
        }
        EXPECT_EQ(tempoEsgotado, caso.tempoEsgotado);
        EXPECT_EQ(t.nfe().WebServices().Enviar().cStat, caso.cStat);
        if (caso.http != 0) {
            EXPECT_EQ(t.nfe().SSL().HTTPResultCode(), caso.http);
        }
        // Only whether the internal code is nonzero is compared. The time-out case below also pins
        // its value.
        EXPECT_EQ(t.nfe().SSL().InternalErrorCode() != 0, caso.erroInterno);
        if (caso.tempoEsgotado) {
            EXPECT_EQ(t.nfe().SSL().InternalErrorCode(), 10060);
        }
        // The transmission-error event fires exactly once on an internal error or an HTTP status
        // of 300 or more. HTTP 500 gives 1, the empty body with 200 gives 0, and the refused
        // connection gives 1.
        EXPECT_EQ(errosDeTransmissao, caso.erroInterno || caso.http >= 300 ? 1 : 0);
        // The refused connection and the untrusted CA reach the server 0 times; every other case
        // reaches it once.
        EXPECT_EQ(t.sefaz().contagem(T::LOTE), caso.pedidos);
        EXPECT_EQ(t.sefaz().contagem(T::RECIBO), 0);
        // Whatever the failure, the document keeps code 0 and no nfeProc, and the component
        // returns to idle.
        EXPECT_EQ(nota.cStat(), 0);
        EXPECT_FALSE(nota.XMLOriginal().contains(u"nfeProc"));
        EXPECT_EQ(t.nfe().Status(), TStatusFisNFe::stIdle);
    }
}

// A protocol whose digVal is not the document's changes nothing; two protocols for one key are
// applied in order; a new batch empties the protocols of the last one.
TEST(TNFeRecepcao, ProtocolosDoRecibo)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    {
        SCOPED_TRACE("digVal errado");
        T t;
        NotaFiscal& nota = t.adicionar(PreencherNFeSimples);
        t.responderLote([](const QString&) { return RetEnviNFe(103); });
        TProtocoloResposta errado;
        // This digest is not the signed document's DigestValue, so the protocol must not be
        // applied.
        errado.digVal = u"AAAAAAAAAAAAAAAAAAAAAAAAAAA="_qs;
        t.responderRecibo(104, {errado});
        const QString falha = T::falha([&] { (void)t.nfe().Enviar(1, false); });
        EXPECT_EQ(falha, u"DigestValue do documento "_qs + nota.NumID() + u" não confere."_qs);
        EXPECT_EQ(nota.cStat(), 0);
        EXPECT_TRUE(nota.NFe().procNFe.nProt.isEmpty());
    }
    {
        SCOPED_TRACE("dois protocolos, uma chave");
        T t;
        NotaFiscal& nota = t.adicionar(PreencherNFeSimples);
        t.responderLote([](const QString&) { return RetEnviNFe(103); });
        TProtocoloResposta depois;
        depois.nProt = u"141260000000099"_qs;
        // The answer carries a protocol with 110 first and then the later one. Applied in order,
        // the later one leaves the document confirmed with its number.
        t.responderRecibo([depois](const QString& lote) { return RetConsReciNFe(lote, 104, {Protocolo(110)}, NREC, {}, {depois}); });
        EXPECT_TRUE(t.nfe().Enviar(1, false));
        EXPECT_TRUE(nota.Confirmada());
        EXPECT_EQ(nota.NFe().procNFe.nProt, u"141260000000099"_qs);

        // The next batch (refused) first empties what the last answer wrote.
        t.responderLote([](const QString&) { return RetEnviNFe(999, NREC, u"Rejeição: teste"_qs); });
        EXPECT_EQ(T::falha([&] { (void)t.nfe().WebServices().Envia(u"2"_qs); }), u"Rejeição: teste"_qs);
        // The earlier confirmation and protocol number were cleared before the new batch was
        // refused.
        EXPECT_EQ(nota.cStat(), 0);
        EXPECT_TRUE(nota.NFe().procNFe.nProt.isEmpty());
        EXPECT_EQ(t.nfe().WebServices().Enviar().cStat, 999);
    }
}

// The receipt answer as escaped markup, as markup with an escaped character and in Windows-1252
// reads alike.
TEST(TNFeRecepcao, FormasDaRespostaDoRecibo)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    // The reason has accented letters and an ampersand. These make the three forms differ: the raw
    // ampersand, its escaped form, and single-byte accents.
    const QString motivo = u"Autorizado o uso da NF-e: ação & conferência"_qs;
    const QList<std::pair<const char*, std::function<QByteArray(const QString&)>>> formas = {
        {"marcação", [](const QString& xml) { return xml.toUtf8(); }},
        {"marcação escapada", [](const QString& xml) { return xml.toHtmlEscaped().toUtf8(); }},
        {"Windows-1252", [](const QString& xml) { return xml.toLatin1(); }},
    };
    for (const auto& [nome, forma] : formas) {
        SCOPED_TRACE(nome);
        T t;
        NotaFiscal& nota = t.adicionar(PreencherNFeSimples);
        t.responderLote([](const QString&) { return RetEnviNFe(103); });
        // The pointer and a copy of the form are captured so the generated reply can read the last
        // batch request when the receipt query arrives.
        ScriptedSefaz* s = &t.sefaz();
        auto f = forma;
        s->enfileirar(T::RECIBO, Resposta::gerada([s, f, motivo](const ScriptedSefaz::Pedido&) {
            TProtocoloResposta p;
            p.xMotivo = motivo;
            // The reply is built from the batch last sent, then put through the form under test.
            return f(RetConsReciNFe(QString::fromUtf8(s->pedidos(T::LOTE).last().mensagem), 104, {p}));
        }));
        EXPECT_TRUE(t.nfe().Enviar(1, false));
        EXPECT_TRUE(nota.Confirmada());
        EXPECT_EQ(nota.Msg(), motivo);
        EXPECT_EQ(t.nfe().WebServices().Retorno().xMotivo, motivo);
        // However the answer came, the stored XML re-escapes the ampersand as &amp; inside
        // xMotivo.
        EXPECT_TRUE(nota.XMLOriginal().contains(u"<xMotivo>Autorizado o uso da NF-e: ação &amp; conferência</xMotivo>"))
            << nota.XMLOriginal().right(600).toStdString();
    }
}

// Where each request goes: the state or contingency authority, the model and state of the first
// document, the authorisation or the old reception layout, the key's model and state for the
// situation query.
TEST(TNFeRecepcao, Enderecos)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    struct Caso
    {
        const char* nome;
        TnfModeloDF configurado;
        void (*preencher)(TNFe&);
        TFisTipoEmissao forma;
        QString secao;
    };
    const QList<Caso> casos = {
        {"estado do documento", TnfModeloDF::moNFe, PreencherNFeSimples, TFisTipoEmissao::teNormal, u"NFe_PR_H"_qs},
        {"SVC-AN", TnfModeloDF::moNFe, PreencherNFeSimples, TFisTipoEmissao::teSVCAN, u"NFe_SVC-AN_H"_qs},
        {"SVC-RS", TnfModeloDF::moNFe, PreencherNFeSimples, TFisTipoEmissao::teSVCRS, u"NFe_SVC-RS_H"_qs},
        {"modelo do documento", TnfModeloDF::moNFe, PreencherNFCeSimples, TFisTipoEmissao::teNormal, u"NFCe_PR_H"_qs},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // The configured model and the emission form vary. The last case fills an NFC-e while NF-e
        // is configured, and the NFC-e section must be chosen.
        T t(caso.configurado);
        t.conf().Geral().setFormaEmissao(caso.forma);
        NotaFiscal& nota = t.adicionar(caso.preencher);
        // The document is signed here, ahead of the direct call to WebServices().Envia below.
        nota.Assinar();
        t.responderLote([](const QString&) { return RetEnviNFe(103); });
        t.responderRecibo(104);
        EXPECT_TRUE(t.nfe().WebServices().Envia(u"1"_qs));
        // The batch and the receipt query both go to the section under test with version 4.00.
        for (const QString& servico : {T::LOTE, T::RECIBO}) {
            const ScriptedSefaz::Pedido p = t.sefaz().pedidos(servico).first();
            EXPECT_EQ(p.secao, caso.secao) << servico.toStdString();
            EXPECT_EQ(p.versao, u"4.00"_qs);
        }
    }

    {
        SCOPED_TRACE("recepção antiga: NFC-e 3.10 no Amazonas");
        T t(TnfModeloDF::moNFCe);
        // Version 3.10 needs the old reception services. They are added to the AM section of the
        // table, and the table is reloaded.
        t.conf().Geral().setVersaoDF(TnfVersaoDF::ve310);
        t.teste().tabela().acrescentar(u"NFCe_AM_H"_qs, u"NfeRecepcao_3.10"_qs);
        t.teste().tabela().acrescentar(u"NFCe_AM_H"_qs, u"NfeRetRecepcao_3.10"_qs);
        t.teste().recarregarTabela();
        NotaFiscal& nota = t.adicionar(PreencherNFCe310);
        // cUF 13 is what routes the request to the NFCe_AM_H section checked below.
        nota.NFe().Ide.cUF = 13;
        nota.Assinar();
        // The old reception answers 225, so the flow stops at the batch with that reason.
        t.sefaz().enfileirar(u"NfeRecepcao"_qs, Resposta::documento(RetEnviNFe(225).toUtf8()));
        EXPECT_EQ(T::falha([&] { (void)t.nfe().WebServices().Envia(u"1"_qs, true); }), MotivoPadrao(225));
        const ScriptedSefaz::Pedido p = t.sefaz().pedidos(u"NfeRecepcao"_qs).first();
        EXPECT_EQ(p.secao, u"NFCe_AM_H"_qs);
        EXPECT_EQ(p.versao, u"3.10"_qs);
        // The old layout uses the NfeRecepcao2 action and a header that carries cUF. The message
        // still has indSinc 1.
        EXPECT_EQ(p.acao, "http://www.portalfiscal.inf.br/nfe/wsdl/NfeRecepcao2");
        EXPECT_TRUE(p.envelope.contains("<nfeCabecMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NfeRecepcao2\">"
                                        "<cUF>"));
        EXPECT_TRUE(p.mensagem.contains("versao=\"3.10\"><idLote>1</idLote><indSinc>1</indSinc>"));
    }

    {
        SCOPED_TRACE("situação: modelo e estado da chave");
        T t;
        // The key's state and model choose the section. Here they give NFCe_SP_H, although the
        // fixture is configured for NF-e.
        const QString chave = EventosNFeTeste::Chave(35, 65);
        t.sefaz().enfileirar(T::SITUACAO, Resposta::documento(RetConsSitNFe({chave, u"AAAA"_qs}, 217, 0).toUtf8()));
        EXPECT_TRUE(t.nfe().Consultar(chave));
        EXPECT_EQ(t.sefaz().pedidos(T::SITUACAO).first().secao, u"NFCe_SP_H"_qs);
    }
}

// Two documents: the batch is exactly the frame around each signed NFe, valid, and each
// signature verifies with xmlsec1.
TEST(TNFeRecepcao, LoteDeDoisDocumentos)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    T t;
    NotaFiscal& primeira = t.adicionar(PreencherNFeSimples, 1);
    NotaFiscal& segunda = t.adicionar(PreencherNFeSimples, 2);
    t.responderLote([](const QString&) { return RetEnviNFe(103); });
    t.responderRecibo(104);
    EXPECT_TRUE(t.nfe().Enviar(42, false));

    // This extracts the NFe element of the signed XML; the 6 is the length of "</NFe>".
    const auto nfe = [](NotaFiscal& n) {
        const QString& x = n.XMLAssinado();
        const qsizetype i = x.indexOf(u"<NFe");
        return x.mid(i, x.indexOf(u"</NFe>", i) + 6 - i);
    };
    // The batch must be exactly the enviNFe frame with idLote 42 and indSinc 0 around both signed
    // documents, in order.
    const QString esperado = u"<enviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><idLote>42</idLote>"
                             u"<indSinc>0</indSinc>"_qs
                             + nfe(primeira) + nfe(segunda) + u"</enviNFe>"_qs;
    const QByteArray lote = t.sefaz().pedidos(T::LOTE).first().mensagem;
    EXPECT_EQ(QString::fromUtf8(lote), esperado);
    const QString caminho = T::salvarPedido(u"dois-documentos-enviNFe.xml"_qs, lote);
    T::conferirEsquema(caminho, u"enviNFe_v4.00.xsd"_qs);

    // xmlsec1 checks the first signature of a file: each document in turn.
    const QString semPrimeira = T::salvarPedido(u"dois-documentos-segunda.xml"_qs,
                                                QString(esperado).remove(nfe(primeira)).toUtf8());
    for (const QString& arquivo : {caminho, semPrimeira})
        EXPECT_TRUE(AssinaturaXmlsec1Valida(arquivo, InfNFeXmlsec1()));
}

// The replies the tests script are what the layout allows.
TEST(TNFeRecepcao, RespostasDeTesteNosEsquemas)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    T t;
    NotaFiscal& nota = t.adicionar(PreencherNFeSimples);
    nota.Assinar();
    // The document's key and its signature's DigestValue feed the situation replies built below.
    const TDocumentoEnviado doc {nota.NumID(), nota.NFe().signature.DigestValue};
    // A one-document batch is built by hand from the signed XML for the reply generators to read.
    const QString lote = u"<enviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><idLote>1</idLote>"_qs
                         + nota.XMLAssinado().mid(nota.XMLAssinado().indexOf(u"<NFe")) + u"</enviNFe>"_qs;
    const QList<std::pair<QString, QString>> respostas = {
        {RetEnviNFe(103), u"retEnviNFe_v4.00.xsd"_qs},
        {RetEnviNFe(225), u"retEnviNFe_v4.00.xsd"_qs},
        {RetEnviNFeSincrono(lote, 104), u"retEnviNFe_v4.00.xsd"_qs},
        {RetConsReciNFe(lote, 105), u"retConsReciNFe_v4.00.xsd"_qs},
        {RetConsReciNFe(lote, 104, {Protocolo(100)}, NREC, {}, {Protocolo(110)}), u"retConsReciNFe_v4.00.xsd"_qs},
        {RetConsSitNFe(doc, 217, 0), u"retConsSitNFe_v4.00.xsd"_qs},
        {RetConsSitNFe(doc, 101, 100, u"141260000000001"_qs,
                       {ProcEventoCancelamento(doc.chave, u"141260000000555"_qs, t.nfe().SSL())}),
         u"retConsSitNFe_v4.00.xsd"_qs},
    };
    // This guards the premise that the hand-built batch parses as one document before the replies
    // are validated.
    ASSERT_EQ(DocumentosDoLote(lote).size(), 1);
    for (const auto& [xml, esquema] : respostas) {
        const TResultadoEsquema r = ValidarEsquemaNFe(xml.toUtf8(), esquema);
        EXPECT_TRUE(r.Valido) << xml.left(80).toStdString() << ": " << r.Mensagens.join(u'\n').toStdString();
    }
}

// The stand-alone receipt query only reports, under a time-stamp name; 104 is its success.
TEST(TNFeRecepcao, ReciboAvulso)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    T t;
    NotaFiscal& nota = t.adicionar(PreencherNFeSimples);
    nota.Assinar();
    const QString lote = u"<enviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><idLote>1</idLote>"_qs
                         + nota.XMLAssinado().mid(nota.XMLAssinado().indexOf(u"<NFe")) + u"</enviNFe>"_qs;
    // The receipt query is answered with 104 and one protocol built from the hand-made batch.
    t.sefaz().enfileirar(T::RECIBO, Resposta::documento(RetConsReciNFe(lote, 104).toUtf8()));
    TNFeRecibo& recibo = t.nfe().WebServices().Recibo();
    // The number is padded with spaces on both sides; the query below must still succeed with 104.
    recibo.Recibo = u" "_qs + NREC + u" "_qs;
    // The prefix is taken from the test clock before the query. The query's files are named by
    // this timestamp, not by the receipt.
    const QString prefixo = t.teste().relogio().now().toString(u"yyyyMMddHHmmss"_qs);
    EXPECT_TRUE(recibo.Executar());
    EXPECT_EQ(recibo.cStat, 104);
    EXPECT_EQ(recibo.NFeRetorno().ProtDFe.Count(), 1);
    // The stand-alone query reports the protocol without applying it, so the document keeps code
    // 0.
    EXPECT_EQ(nota.cStat(), 0);
    EXPECT_TRUE(t.arquivos().contains(prefixo + u"-ped-rec.xml"_qs)) << t.arquivos().join(u' ').toStdString();
    EXPECT_TRUE(t.arquivos().contains(prefixo + u"-pro-rec.xml"_qs));
    // Only the receipt-query status and idle are recorded.
    EXPECT_EQ(t.estados, (QList<TStatusFisNFe> {TStatusFisNFe::stNFeRecibo, TStatusFisNFe::stIdle}));
}

// An NFC-e sent with ASincrono off still goes on to a receipt query after the synchronous answer,
// with the receipt number that answer gave (empty here): the fiscal callers pass true.
TEST(TNFeRecepcao, NFCeSemSincronoConsultaORecibo)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    T t(TnfModeloDF::moNFCe);
    NotaFiscal& nota = t.adicionar(PreencherNFCeSimples);
    t.responderLote([](const QString& lote) { return RetEnviNFeSincrono(lote, 104); });
    t.responderRecibo([](const QString& lote) { return RetConsReciNFe(lote, 104); });
    // The third argument is false here, unlike the synchronous cases, so a receipt query follows
    // the synchronous answer.
    EXPECT_TRUE(t.nfe().Enviar(1, false, false));
    EXPECT_TRUE(nota.Confirmada());
    ASSERT_EQ(t.sefaz().contagem(T::RECIBO), 1);
    // The synchronous answer gave no receipt number, so the query carries an empty nRec.
    EXPECT_TRUE(t.sefaz().pedidos(T::RECIBO).first().mensagem.contains("<nRec></nRec>"));
}
