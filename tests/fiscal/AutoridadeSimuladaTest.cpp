/*
 * Drives the NF-e engine of a FisNFeTeste fixture against a TAutoridadeSimulada, and checks both
 * the codes the engine stores and the authority's own ledger of documents and changes. The fixture
 * points the engine at SP homologation and builds the authority on the fixture's sefaz. Helpers
 * build one NF-e at a time with nota, then send, query, correct, cancel or void it, each returning
 * the cStat the engine kept. Lower-level helpers (assinada, lote, postar) build and post raw SOAP
 * with any TDFeSSL, so one test can tamper with a signed text and another can post from eight
 * threads at once. The emissoes map gives a rebuilt document the dEmi of its first build.
 */
#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <thread>

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include "nfe/model/TNFe.h"
#include "nfe/model/util/FusoHorario.h"
#include "nfe/transmission/TArquivosConfNFe.h"
#include "nfe/transmission/TCertificadosConf.h"
#include "nfe/transmission/TDFeSSL.h"
#include "nfe/transmission/TWebServicesConf.h"
#include "nfe/transmission/colecao/NotaFiscal.h"
#include "nfe/transmission/colecao/TNotasFiscais.h"
#include "nfe/transmission/evento/TEventoNFe.h"
#include "nfe/transmission/servicos/TWebServices.h"
#include "nfe/transmission/servicos/consulta/TNFeConsulta.h"
#include "nfe/transmission/servicos/autorizacao/TNFeRecepcao.h"
#include "nfe/transmission/servicos/inutilizacao/TNFeInutilizacao.h"
#include "nfe/transmission/servicos/status/TNFeStatusServico.h"
#include "tests/support/DocumentosNFeTeste.h"
#include "tests/support/EsquemaNFeTeste.h"
#include "tests/support/EventosNFeTeste.h"
#include "tests/support/FisNFeTeste.h"
#include "tests/support/TAutoridadeSimulada.h"
#include "tests/support/TestPki.h"

namespace {

using A = TAutoridadeSimulada;

// The engine of the builder documents (SP, homologation) against the simulated authority.
class AutoridadeSimulada : public ::testing::Test
{
protected:
    AutoridadeSimulada()
    {
        TConfiguracoesNFe& conf = t.nfe().Configuracoes();
        conf.WebServices().setUF(QStringLiteral("SP"));
        conf.WebServices().setAmbiente(TFisTipoAmbiente::taHomologacao);
        conf.Arquivos().setPathSchemas(PastaEsquemasNFe() + u'/');
        // Built after the configuration above, on the fixture's sefaz.
        autoridade = std::make_unique<A>(t.sefaz());
        // The SP homologation authorisation address, which postar uses when it is given no
        // address.
        url = t.tabela().url(QStringLiteral("NFe_SP_H"), QStringLiteral("NfeAutorizacao_4.00"));
    }

    // The builder's NF-e numbered n, alone in the collection; another cNF gives another key.
    NotaFiscal& nota(int n, int cNF = 0)
    {
        // Clearing leaves the new document alone at index 0, where the tests read it back as
        // t.notas()[0].
        t.notas().Clear();
        NotaFiscal& nota = t.adicionar(PreencherNFeSimples);
        ExigenciasDaAutoridade(nota.NFe());
        nota.NFe().Ide.tpAmb = TFisTipoAmbiente::taHomologacao;
        nota.NFe().Ide.nNF = n;
        // Dated as the program dates a document, when first made: now, in the engine's time zone.
        nota.NFe().Ide.dEmi =
            emissoes.try_emplace({n, cNF}, AgoraNoFusoHorario(t.nfe().Configuracoes().WebServices().TimeZoneConf(),
                                                               QStringLiteral("SP")))
                .first->second;
        // Zero keeps the builder's cNF. Any other value, such as 11223344, changes the key while
        // keeping nNF.
        if (cNF != 0)
            nota.NFe().Ide.cNF = cNF;
        return nota;
    }
    // Runs f and gives the text it raised, or empty.
    static QString falha(const std::function<void()>& f)
    {
        // Only std::exception is caught, and an empty result means f returned normally.
        try {
            f();
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
        return {};
    }
    // Sends document n synchronously: the protocol's code.
    int enviar(int n, int cNF = 0, QString* motivo = nullptr)
    {
        nota(n, cNF);
        // A thrown rejection is kept as the reason rather than ending the test, so the code below
        // is read whether Enviar threw or not.
        const QString texto = falha([&] { (void)t.nfe().Enviar(n, false, true); });
        if (motivo)
            *motivo = texto;
        return t.nfe().WebServices().Enviar().cStat;
    }
    QString chave(int n, int cNF = 0)
    {
        NotaFiscal& n1 = nota(n, cNF);
        // The key is read after signing.
        n1.Assinar();
        return n1.NumID();
    }
    int consultar(const QString& chave)
    {
        (void)t.nfe().Consultar(chave);
        return t.nfe().WebServices().Consulta().cStat;
    }
    // Cancels document n (queried first): the event's code.
    int cancelar(int n)
    {
        // nota(n) rebuilds n with its first date, so the cancellation names the key that was sent.
        nota(n).Assinar();
        (void)falha([&] { (void)t.nfe().Cancelamento(QStringLiteral("Cancelada a pedido do cliente"), n); });
        const TInfEventoCollection& eventos = t.nfe().EventoNFe().Evento;
        // Zero when no event came back, which no authority code uses.
        return eventos.Count() > 0 ? eventos[0].RetInfEvento.cStat : 0;
    }
    int carta(const QString& chave, int sequencia)
    {
        t.notas().Clear();
        // Both lists are emptied so that Evento[0] is this letter and its reply.
        t.nfe().EventoNFe().Evento.Clear();
        TInfEvento& e = t.nfe().EventoNFe().Evento.New().InfEvento;
        EventosNFeTeste::Preencher(e, TFisTipoEvento::teCCe, chave);
        e.CNPJ = QString::fromLatin1(TestPki::CNPJ);
        e.tpAmb = TFisTipoAmbiente::taHomologacao;
        // The authority keys letters by sequence: a repeated 1 is answered 573 in the test below.
        e.nSeqEvento = sequencia;
        (void)falha([&] { (void)t.nfe().EnviarEvento(sequencia); });
        const TInfEventoCollection& eventos = t.nfe().EventoNFe().Evento;
        return eventos.Count() > 0 ? eventos[0].RetInfEvento.cStat : 0;
    }
    int inutilizar(int inicio, int fim)
    {
        (void)falha([&] {
            (void)t.nfe().Inutilizar(QString::fromLatin1(TestPki::CNPJ), QStringLiteral("Numeracao pulada por falha do sistema"),
                                     2025, 1, inicio, fim);
        });
        // The range is inclusive: 10–12 and then 12–14 overlap on 12.
        return t.nfe().WebServices().Inutilizacao().cStat;
    }
    // An enviNFe of the signed documents.
    static QString lote(const QStringList& notas, int idLote, bool sincrono = true)
    {
        // indSinc 1 asks for a synchronous answer; 0 asks for a receipt (103) to be queried later.
        QString xml = QStringLiteral("<enviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><idLote>%1</idLote>"
                                     "<indSinc>%2</indSinc>")
                          .arg(idLote)
                          .arg(sincrono ? 1 : 0);
        for (QString n : notas) {
            // An XML declaration cannot sit inside enviNFe. For example, "<?xml
            // version=\"1.0\"?><NFe…" becomes "<NFe…".
            if (n.startsWith(QStringLiteral("<?xml")))
                n = n.mid(n.indexOf(QStringLiteral("?>")) + 2);
            xml += n;
        }
        return xml + QStringLiteral("</enviNFe>");
    }
    // POSTs a message to a service of the state (the authorisation by default) with the signing
    // object's certificate.
    QString postar(TDFeSSL& ssl, const QString& mensagem, const QString& endereco = {},
                   const QString& wsdl = QStringLiteral("NFeAutorizacao4"),
                   const QString& acao = QStringLiteral("nfeAutorizacaoLote"))
    {
        // The SOAP action is this namespace, a slash and the operation, e.g.
        // ".../wsdl/NFeAutorizacao4/nfeAutorizacaoLote".
        const QString ns = QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/") + wsdl;
        const QString envelope = QStringLiteral("<soap12:Envelope xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\">"
                                                "<soap12:Body><nfeDadosMsg xmlns=\"")
                                 + ns + QStringLiteral("\">") + mensagem
                                 + QStringLiteral("</nfeDadosMsg></soap12:Body></soap12:Envelope>");
        return ssl.Enviar(envelope, endereco.isEmpty() ? url : endereco, ns + u'/' + acao);
    }
    // The signed text of document n.
    QString assinada(int n)
    {
        NotaFiscal& x = nota(n);
        x.Assinar();
        return x.XMLAssinado();
    }

    // Declared before autoridade, so t is destroyed after the authority that was built from
    // t.sefaz().
    FisNFeTeste t;
    std::unique_ptr<A> autoridade;
    QString url;
    std::map<std::pair<int, int>, TDateTime> emissoes; // (nNF, cNF) -> dEmi
};

// Every service answers from the ledger, and the ledger lists what changed in order.
TEST_F(AutoridadeSimulada, AnswersFromItsLedger)
{
    // Steps below build on what earlier steps left in the ledger, so their order matters.
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    const QString chave1 = chave(1);
    // Same nNF and series, another cNF: a second key for number 1, used for the 539 and 217 steps.
    const QString outraChave1 = chave(1, 11223344);
    ASSERT_NE(chave1, outraChave1);
    QString motivo;
    struct Passo
    {
        const char* oque;
        std::function<int()> agir;
        int cStat;
    };
    // Run in order. The second carta 1 is 573 because sequence 1 is recorded. The 25-hour clock
    // jump puts cancelling document 2 out of time (155). Range 2–3 is refused (241) because 2 was
    // authorised. Range 12–14 overlaps 10–12 (256). roteirizarProximos makes only the next send
    // 778, so resending 4 is then 100.
    const Passo passos[] = {
        {"status", [&] { t.nfe().WebServices().StatusServico().Executar(); return t.nfe().WebServices().StatusServico().cStat; }, 107},
        {"a chave nova", [&] { return enviar(1); }, 100},
        {"a mesma chave", [&] { return enviar(1, 0, &motivo); }, 204},
        {"o mesmo número, outra chave", [&] { return enviar(1, 11223344, &motivo); }, 539},
        {"uma chave desconhecida", [&] { return consultar(outraChave1); }, 217},
        {"a situação da autorizada", [&] { return consultar(chave1); }, 100},
        {"a carta de correção 1", [&] { return carta(chave1, 1); }, 135},
        {"a carta 1 outra vez", [&] { return carta(chave1, 1); }, 573},
        {"a carta 2", [&] { return carta(chave1, 2); }, 135},
        {"o cancelamento no prazo", [&] { return cancelar(1); }, 135},
        {"a situação da cancelada", [&] { return consultar(chave1); }, 101},
        {"a nota 2", [&] { return enviar(2); }, 100},
        {"o cancelamento fora do prazo", [&] { t.relogio().advanceSecs(25 * 3600); return cancelar(2); }, 155},
        {"a inutilização de 10 a 12", [&] { return inutilizar(10, 12); }, 102},
        {"a mesma faixa em parte", [&] { return inutilizar(12, 14); }, 256},
        {"a mesma faixa outra vez", [&] { return inutilizar(10, 12); }, 563},
        {"uma faixa com número autorizado", [&] { return inutilizar(2, 3); }, 241},
        {"uma denegação roteirizada", [&] { autoridade->roteirizarNumero(3, 302); return enviar(3); }, 302},
        {"uma rejeição para a próxima", [&] { autoridade->roteirizarProximos(778); return enviar(4, 0, &motivo); }, 778},
        {"depois dela", [&] { return enviar(4); }, 100},
    };
    for (const Passo& p : passos) {
        // Cleared so that steps which do not fill motivo print nothing stale.
        motivo.clear();
        EXPECT_EQ(p.agir(), p.cStat) << p.oque << ": " << motivo.toStdString();
        // The 539 reason must name the key already authorised under number 1.
        if (p.cStat == 539)
            EXPECT_TRUE(motivo.contains(QStringLiteral("[chNFe:") + chave1 + u']')) << motivo.toStdString();
        if (p.cStat == 204)
            EXPECT_EQ(motivo, QStringLiteral("Rejeição: Duplicidade de NF-e"));
    }

    const std::optional<A::TDocumento> doc1 = autoridade->documento(chave1);
    ASSERT_TRUE(doc1);
    // 101 because the last change to document 1 was its cancellation. Its three events are the two
    // letters and the cancellation.
    EXPECT_EQ(doc1->cStat, 101);
    EXPECT_EQ(doc1->eventos.size(), 3);
    // Looked up by CNPJ, model 55, series 1 and number.
    EXPECT_EQ(autoridade->documento(QString::fromLatin1(TestPki::CNPJ), 55, 1, 1)->chave, chave1);
    EXPECT_EQ(autoridade->documento(QString::fromLatin1(TestPki::CNPJ), 55, 1, 3)->cStat, 302);
    QStringList mudancas;
    // Each change is flattened to "ordem:mudanca:cStat" so the whole ledger compares in one check
    // and prints readably.
    for (const A::TRegistro& r : autoridade->registros())
        mudancas << QStringLiteral("%1:%2:%3").arg(r.ordem).arg(static_cast<int>(r.mudanca)).arg(r.cStat);
    using M = A::TMudanca;
    auto m = [](int ordem, M mudanca, int cStat) {
        return QStringLiteral("%1:%2:%3").arg(ordem).arg(static_cast<int>(mudanca)).arg(cStat);
    };
    // Nine entries. No entry comes from the status, the queries or any refused step (204, 539,
    // 217, 573, 256, 563, 241, 778). The late cancellation is still recorded, with 155.
    EXPECT_EQ(mudancas, (QStringList {m(1, M::Autorizada, 100), m(2, M::Evento, 135), m(3, M::Evento, 135),
                                      m(4, M::Cancelada, 135), m(5, M::Autorizada, 100), m(6, M::Cancelada, 155),
                                      m(7, M::Inutilizada, 102), m(8, M::Denegada, 302), m(9, M::Autorizada, 100)}));
}

// A document whose signature no longer matches is 297 and stays out of the ledger; an
// asynchronous batch is answered by its receipt.
TEST_F(AutoridadeSimulada, ChecksTheSignatureAndAnswersByReceipt)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    // "<vNF>" is 5 characters, so the '9' goes before the total's first digit. For example, 10.00
    // becomes 910.00, which no longer matches the signed digest.
    QString alterada = assinada(5);
    const QString chave5 = t.notas()[0].NumID();
    const qsizetype i = alterada.indexOf(QStringLiteral("<vNF>"));
    // Checked so that insert never runs on a -1 index.
    ASSERT_GT(i, 0);
    alterada.insert(i + 5, u'9');
    // Posted raw, through the engine's SSL object, so the altered text reaches the authority
    // unchanged.
    const QString resposta = postar(t.nfe().SSL(), lote({alterada}, 1));
    EXPECT_TRUE(resposta.contains(QStringLiteral("<cStat>297</cStat>"))) << resposta.toStdString();
    EXPECT_FALSE(autoridade->documento(chave5));

    t.notas().Clear();
    // Built directly rather than through nota, which would clear the collection and keep only one
    // document.
    for (int n : {6, 7}) {
        NotaFiscal& x = t.adicionar(PreencherNFeSimples);
        ExigenciasDaAutoridade(x.NFe());
        x.NFe().Ide.tpAmb = TFisTipoAmbiente::taHomologacao;
        x.NFe().Ide.nNF = n;
        x.NFe().Ide.dEmi = AgoraNoFusoHorario(t.nfe().Configuracoes().WebServices().TimeZoneConf(), QStringLiteral("SP"));
    }
    // The last argument false makes this the asynchronous batch: the send itself is answered 103.
    EXPECT_TRUE(t.nfe().Enviar(8, false, false));
    EXPECT_EQ(t.nfe().WebServices().Enviar().cStat, 103);
    // The ledger's protocol and digest appearing in each document show that the engine fetched the
    // receipt's outcome into both documents.
    for (int k = 0; k < 2; ++k) {
        const std::optional<A::TDocumento> d = autoridade->documento(t.notas()[k].NumID());
        ASSERT_TRUE(d);
        EXPECT_EQ(d->cStat, 100);
        EXPECT_TRUE(t.notas()[k].XMLOriginal().contains(QStringLiteral("<nProt>") + d->nProt + u'<'));
        EXPECT_TRUE(t.notas()[k].XMLOriginal().contains(QStringLiteral("<digVal>") + d->digVal + u'<'));
    }
}

// Each outage: refused and HTTP 500 leave nothing in the ledger; a dropped or delayed answer
// leaves the document authorised there although the engine got no answer.
TEST_F(AutoridadeSimulada, OutagesAndTheUnknownOutcome)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    // One-second timeout, so a delayed or dropped answer leaves the engine without an outcome.
    t.nfe().Configuracoes().WebServices().setTimeOut(1000);
    struct Caso
    {
        A::TQueda queda;
        int numero;
        bool noLivro;
    };
    // noLivro is whether the authority recorded the document although the engine got no protocol.
    const Caso casos[] = {
        {A::TQueda::ConexaoRecusada, 11, false},
        {A::TQueda::Http500, 12, false},
        {A::TQueda::ConexaoDerrubada, 13, true},
        {A::TQueda::Atraso, 14, true},
    };
    for (const Caso& c : casos) {
        autoridade->queda(c.queda, 1, 2500);
        QString motivo;
        // Each outage must give something other than 100, together with a reason.
        EXPECT_NE(enviar(c.numero, 0, &motivo), 100) << c.numero;
        EXPECT_FALSE(motivo.isEmpty()) << c.numero;
        const QString chaveN = t.notas()[0].NumID();
        // On a loaded machine the engine may give up at its one-second timeout while the
        // server is still checking the signature: let the server finish before reading
        // its ledger (refused and HTTP 500 never write there, so they need no wait).
        for (int espera = 0; c.noLivro && !autoridade->documento(chaveN) && espera < 600; ++espera)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        // After at most 600 waits of 25 ms (15 seconds), the ledger must agree with noLivro.
        EXPECT_EQ(autoridade->documento(chaveN).has_value(), c.noLivro) << c.numero;
        // The outage was for one request: the next answers from the ledger.
        EXPECT_EQ(consultar(chaveN), c.noLivro ? 100 : 217) << c.numero;
    }
    // Given no count, the outage lasts until restabelecer, so both sends of 15 fail.
    autoridade->queda(A::TQueda::Http500);
    QString motivo;
    EXPECT_NE(enviar(15, 0, &motivo), 100);
    EXPECT_NE(enviar(15, 0, &motivo), 100);
    autoridade->restabelecer();
    // A 100 rather than 204 also shows that the failed sends left nothing under number 15.
    EXPECT_EQ(enviar(15), 100);
}

// Eight senders at once, fifty documents each in batches of ten (each batch then its receipt):
// 400 protocols, all distinct, all in the ledger.
TEST_F(AutoridadeSimulada, EightSendersGetDistinctProtocols)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    // 8 senders × 5 batches × 10 documents = 400.
    constexpr int remetentes = 8;
    constexpr int lotes = 5;
    constexpr int porLote = 10;
    QList<QStringList> envios(remetentes);
    for (int r = 0; r < remetentes; ++r) {
        for (int l = 0; l < lotes; ++l) {
            QStringList notas;
            for (int k = 0; k < porLote; ++k)
                notas.append(assinada(1000 + ((r * lotes) + l) * porLote + k));
            // idLote runs from 1 to 40, and each batch is asynchronous.
            envios[r].append(lote(notas, r * lotes + l + 1, false));
        }
    }
    const QString urlRecibo = t.tabela().url(QStringLiteral("NFe_SP_H"), QStringLiteral("NfeRetAutorizacao_4.00"));

    QList<QStringList> respostas(remetentes);
    std::vector<std::thread> threads;
    for (int r = 0; r < remetentes; ++r) {
        // r is copied and the rest is shared by reference. Each thread appends only to
        // respostas[r], a list sized before the threads start.
        threads.emplace_back([&, r] {
            // Each sender has its own TDFeSSL with the test PKI's certificate and authority, so no
            // connection state is shared between threads.
            TDFeSSL ssl;
            ssl.setSSLCryptLib(TSSLCryptLib::cryOpenSSL);
            ssl.setSSLHttpLib(TSSLHttpLib::httpOpenSSL);
            ssl.setSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
            ssl.setArquivoPFX(TestPki::instance().pfx(TestPki::Titular::ECnpj));
            ssl.setSenha(QString::fromLatin1(TestPki::SENHA));
            ssl.setArquivoCA(TestPki::instance().caPem());
            ssl.setTimeOut(60000);
            for (const QString& envio : envios[r]) {
                try {
                    const QString recibo = postar(ssl, envio);
                    const qsizetype i = recibo.indexOf(QStringLiteral("<nRec>"));
                    // The text between <nRec> and the next '<', or empty when the reply has no
                    // receipt.
                    const QString nRec = i < 0 ? QString() : recibo.mid(i + 6, recibo.indexOf(u'<', i + 6) - i - 6);
                    respostas[r].append(postar(ssl,
                                               QStringLiteral("<consReciNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
                                                              "versao=\"4.00\"><tpAmb>2</tpAmb><nRec>")
                                                   + nRec + QStringLiteral("</nRec></consReciNFe>"),
                                               urlRecibo, QStringLiteral("NFeRetAutorizacao4"),
                                               QStringLiteral("nfeRetAutorizacaoLote")));
                } catch (const std::exception& e) {
                    // A failure is kept as a reply, so the checks after the join report its text.
                    respostas[r].append(QString::fromUtf8(e.what()));
                }
            }
        });
    }
    for (std::thread& th : threads)
        th.join();

    std::set<QString> protocolos;
    int autorizados = 0;
    for (const QStringList& lista : respostas) {
        for (const QString& r : lista) {
            // Every receipt query must report the batch as processed (104).
            EXPECT_TRUE(r.contains(QStringLiteral("<cStat>104</cStat>"))) << r.left(300).toStdString();
            autorizados += static_cast<int>(r.count(QStringLiteral("<cStat>100</cStat>")));
            // Each protocol is taken as the 15 characters after its tag. The set drops repeats, so
            // 400 entries means all protocols are distinct.
            for (qsizetype i = r.indexOf(QStringLiteral("<nProt>")); i >= 0; i = r.indexOf(QStringLiteral("<nProt>"), i + 1))
                protocolos.insert(r.mid(i + 7, 15));
        }
    }
    EXPECT_EQ(autorizados, 400);
    EXPECT_EQ(protocolos.size(), 400u);
    EXPECT_EQ(autoridade->documentos().size(), 400);
    // One record per authorisation: no batch added any other change.
    EXPECT_EQ(autoridade->registros().size(), 400);
}

} // namespace
