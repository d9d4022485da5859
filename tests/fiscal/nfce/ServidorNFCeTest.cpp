// The counter's NFC-e issue survives a crash: the sale driver (zavo_pdv_carga nfce) on a database
// of the Firebird server fixture, against the simulated authority, is killed with SIGKILL at each
// checkpoint of the service, at the two instants around the authority's work, and at random
// instants; then it concludes the same sale again with the number it kept. Several terminals
// issue at once while the authority goes down and comes back.
//
// After every kill: the ledger holds at most one authorised document per number, and the sale
// row is untouched or names a document on disk whose state agrees with the ledger. After the
// last run every sale is 'TRANSMITIDO' with the ledger's key, or in contingency.
//
// The random trials are ZAVO_NFCE_TENTATIVAS (default 4); the stress run of the developer's guide sets more.

#include <atomic>
#include <cmath>
#include <csignal>
#include <memory>
#include <random>
#include <vector>

#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <QThread>

#include <gtest/gtest.h>

#include "nfe/model/TNFe.h"
#include "nfe/transmission/TFisNFe.h"
#include "nfe/transmission/colecao/NotaFiscal.h"
#include "nfe/transmission/colecao/TNotasFiscais.h"
#include "tests/fiscal/nfce/ServicoNFCeTeste.h"
#include "tests/support/ProgramaDriver.h"
#include "tests/support/TAutoridadeSimulada.h"
#include "tests/support/TelaVendaTeste.h"
#include "tests/support/TestPki.h"
#include "tests/support/TestServer.h"

namespace {

class ServidorNFCe : public ServicoNFCe
{
protected:
    void preparar(const QString& arquivo)
    {
        montar(1);
        criarAutoridade();
        // The sale drivers run on the system clock: so does the authority that receives them.
        autoridade->setRelogio([] { return QDateTime::currentDateTime(); });
        simples = produto({{QStringLiteral("ID_CSOSN_ICMS"), 102}, {QStringLiteral("ID_CST_PIS"), 49},
                           {QStringLiteral("ID_CST_COFINS"), 49}});
        executar(QStringLiteral("UPDATE CONFIG_TERMINAIS SET NFCE_DANFE = 'PDV' WHERE EMPRESA = 1"));
        apontarInternet();
        banco = levarAoServidor(arquivo);
        ASSERT_TRUE(banco) << TestServer::motivo().toStdString();
        leitor = std::make_unique<TFisNFe>();
        inicio = sequencia();
    }
    int venda(const QString& terminal = QStringLiteral("CAIXA-01")) { return vendaAberta(terminal); }
    QStringList argumentos(const QString& vendas, const QString& terminal = QStringLiteral("CAIXA-01")) const
    {
        return {QStringLiteral("nfce"), QStringLiteral("7"), terminal, vendas, TestPki::instance().caPem()};
    }
    // The invariants after a kill (and, with `final`, after the last run).
    void conferir(int v, bool final)
    {
        QMap<QString, int> autorizadas;
        for (const auto& d : autoridade->documentos())
            if (d.cStat == 100 || d.cStat == 150)
                ++autorizadas[QStringLiteral("%1/%2").arg(d.serie).arg(d.numero)];
        for (auto it = autorizadas.cbegin(); it != autorizadas.cend(); ++it)
            EXPECT_EQ(it.value(), 1) << "número " << it.key().toStdString();

        // Every number the company's sequence gave since the start is carried by exactly one
        // sale or recorded as left behind: no gap unexplained, no repeat.
        if (inicio < 0)
            inicio = sequencia();
        for (int n = inicio + 1; n <= sequencia(); ++n) {
            const int vendas = valorInteiro(QStringLiteral("SELECT COUNT(*) FROM VENDAS WHERE EMPRESA = 1 AND "
                                                           "TIPO_NF = 'NFCE' AND NUMERO_NOTAFISCAL = :N"),
                                            {{"N", n}});
            const int deixados = valorInteiro(QStringLiteral("SELECT COUNT(*) FROM NFCE_NUMEROS_ABANDONADOS WHERE "
                                                             "EMPRESA = 1 AND MODELO = '65' AND NUMERO = :N"),
                                              {{"N", n}});
            EXPECT_EQ(vendas + deixados, 1) << "número " << n << ": " << vendas << " venda(s), " << deixados
                                            << " deixado(s)";
        }

        const QString status = coluna(v, "STATUS");
        const QString arquivo = coluna(v, "NFE_ARQUIVO");
        const QString chave = coluna(v, "NFE_CHAVEACESSO");
        if (final)
            EXPECT_TRUE(status == u"TRANSMITIDO" || status == u"CONTIGENCIA") << status.toStdString();
        if (arquivo.isEmpty()) {
            EXPECT_EQ(status, QStringLiteral("ABERTO"));
            return;
        }
        ASSERT_TRUE(QFileInfo(arquivo).isFile()) << arquivo.toStdString();
        TNotasFiscais notas(*leitor);
        ASSERT_TRUE(notas.LoadFromFile(arquivo));
        const TNFe& nfe = notas.Items(0).NFe();
        EXPECT_EQ(nfe.Ide.nNF, coluna(v, "NUMERO_NOTAFISCAL").toInt());
        EXPECT_TRUE(arquivo.contains(chave)) << arquivo.toStdString();
        const auto doc = autoridade->documento(chave);
        if (status == u"TRANSMITIDO") {
            ASSERT_TRUE(doc.has_value());
            EXPECT_EQ(doc->cStat, 100);
            EXPECT_EQ(nfe.procNFe.nProt, doc->nProt);
            EXPECT_EQ(coluna(v, "NFE_PROTOCOLOUSO"), doc->nProt);
        } else if (status == u"CONTIGENCIA") {
            EXPECT_EQ(nfe.Ide.tpEmis, TFisTipoEmissao::teOffLine);
            EXPECT_FALSE(doc.has_value());
        } else {
            // Written ahead: the file is the signed document; the authority may hold it already.
            EXPECT_FALSE(nfe.signature.SignatureValue.isEmpty());
        }
    }
    // Runs the driver on the sales to its end: its lines.
    QStringList concluir(const QString& vendas, const QString& terminal = QStringLiteral("CAIXA-01"))
    {
        ProgramaDriver driver(QStringLiteral(ZAVO_PDV_CARGA), *banco, argumentos(vendas, terminal));
        const QStringList linhas = driver.terminar();
        EXPECT_EQ(driver.codigoSaida(), 0) << driver.erros().toStdString();
        return linhas;
    }
    QString emitida(int v)
    {
        return QStringLiteral("EMITIDA %1 %2 TRANSMITIDO").arg(v).arg(coluna(v, "NUMERO_NOTAFISCAL"));
    }

    std::optional<ConnectionParams> banco;
    std::unique_ptr<TFisNFe> leitor;
    // The company's NFC-e sequence when the test began.
    int inicio = -1;
};

// Killed at each checkpoint of the issue, then the same sale concluded again: one document per
// number, the sale transmitted with the number it kept.
TEST_F(ServidorNFCe, KilledAtEachCheckpointAndConcludedAgain)
{
    preparar(QStringLiteral("nfce-pontos.fdb"));
    for (const char* passo : {"pdv.numero.tomado", "nfce.escrita.antes", "nfce.escrita.gravada", "nfce.envio.respondido",
                              "nfce.numero.novo", "nfce.retorno.antes", "nfce.retorno.gravado"}) {
        SCOPED_TRACE(passo);
        const int v = venda();
        if (QString::fromLatin1(passo) == u"nfce.numero.novo")
            autoridade->roteirizarProximos(539, 1, QStringLiteral("Rejeição: Duplicidade de NF-e com diferença na Chave de Acesso"));
        {
            ProgramaDriver driver(QStringLiteral(ZAVO_PDV_CARGA), *banco,
                                  argumentos(QString::number(v)) + QStringList{QStringLiteral("--parar-em"), QString::fromLatin1(passo)});
            ASSERT_TRUE(driver.esperarParada(QString::fromLatin1(passo)));
            driver.matar();
        }
        conferir(v, false);
        const QString numero = coluna(v, "NUMERO_NOTAFISCAL");
        const QStringList linhas = concluir(QString::number(v));
        EXPECT_EQ(linhas, QStringList{emitida(v)});
        if (numero.toInt() != 0)
            EXPECT_EQ(coluna(v, "NUMERO_NOTAFISCAL"), numero);
        conferir(v, true);
        EXPECT_EQ(coluna(v, "STATUS"), QStringLiteral("TRANSMITIDO"));
    }
}

// Killed when the authority has read the request, and once it has processed it: the second run
// sends the same document (100, or 204 and the situation query adopts it).
TEST_F(ServidorNFCe, KilledWhileTheAuthorityWorks)
{
    preparar(QStringLiteral("nfce-autoridade.fdb"));
    for (const bool processado : {false, true}) {
        SCOPED_TRACE(processado ? "processado" : "lido");
        const int v = venda();
        const auto antes = autoridade->documentos().size();
        std::atomic<qint64> pid{0};
        autoridade->aoAutorizar([&pid, processado](bool p) {
            if (p == processado && pid > 0)
                ::kill(static_cast<pid_t>(pid.exchange(0)), SIGKILL);
        });
        {
            ProgramaDriver driver(QStringLiteral(ZAVO_PDV_CARGA), *banco, argumentos(QString::number(v)));
            pid = driver.pid();
            const QStringList linhas = driver.terminar();
            EXPECT_TRUE(linhas.isEmpty()) << linhas.join(u'|').toStdString();
        }
        autoridade->aoAutorizar({});
        conferir(v, false);
        const QStringList linhas = concluir(QString::number(v));
        EXPECT_EQ(linhas, QStringList{emitida(v)});
        conferir(v, true);
        // A request read is processed whether its sender lives or not: the document of the first
        // run is the one authorised, and the only one.
        EXPECT_EQ(autoridade->documentos().size(), antes + 1);
    }
}

// Killed at random instants, then concluded again.
TEST_F(ServidorNFCe, KilledAtRandomInstants)
{
    preparar(QStringLiteral("nfce-acaso.fdb"));
    const int tentativas = qEnvironmentVariableIsSet("ZAVO_NFCE_TENTATIVAS") ? qEnvironmentVariableIntValue("ZAVO_NFCE_TENTATIVAS") : 4;
    std::mt19937 acaso(51);
    for (int i = 0; i < tentativas; ++i) {
        SCOPED_TRACE(i);
        const int v = venda();
        {
            ProgramaDriver driver(QStringLiteral(ZAVO_PDV_CARGA), *banco, argumentos(QString::number(v)));
            QThread::msleep(200 + acaso() % 1500);
            driver.matar();
        }
        conferir(v, false);
        const QStringList linhas = concluir(QString::number(v));
        EXPECT_EQ(linhas, QStringList{emitida(v)});
        conferir(v, true);
    }
    std::printf("[ NFC-e ] %d random kills\n", tentativas);
}

// Three terminals issue four sales each; after its third authorisation the authority answers every
// request with HTTP 500 until every terminal is done (the hook runs under the server's lock, which
// refusing connections would take), so the later sales go to
// contingency: exactly the sales the authority holds no document of, at least those that started
// after it fell.
TEST_F(ServidorNFCe, MorteEEntradaHostil_SeveralTerminalsWhileTheAuthorityGoesDown)
{
    preparar(QStringLiteral("nfce-terminais.fdb"));
    const QStringList terminais = {QStringLiteral("CAIXA-01"), QStringLiteral("CAIXA-02"), QStringLiteral("CAIXA-03")};
    terminal(terminais.at(1));
    terminal(terminais.at(2));
    constexpr int Autorizadas = 3;
    std::atomic<int> processadas{0};
    autoridade->aoAutorizar([this, &processadas](bool processado) {
        if (processado && ++processadas == Autorizadas)
            autoridade->queda(TAutoridadeSimulada::TQueda::Http500);
    });
    QList<int> todas;
    std::vector<std::unique_ptr<ProgramaDriver>> drivers;
    for (const QString& t : terminais) {
        QStringList vendas;
        for (int i = 0; i < 4; ++i) {
            todas << venda(t);
            vendas << QString::number(todas.last());
        }
        drivers.push_back(std::make_unique<ProgramaDriver>(QStringLiteral(ZAVO_PDV_CARGA), *banco, argumentos(vendas.join(u','), t)));
    }
    for (auto& d : drivers) {
        const QStringList linhas = d->terminar();
        EXPECT_EQ(d->codigoSaida(), 0) << d->erros().toStdString();
        EXPECT_EQ(linhas.size(), 4);
        for (const QString& l : linhas)
            EXPECT_TRUE(l.startsWith(QStringLiteral("EMITIDA"))) << l.toStdString();
    }
    autoridade->aoAutorizar({});
    autoridade->restabelecer();

    QSet<int> numeros;
    QSet<QString> chaves;
    int contingencia = 0;
    for (const int v : todas) {
        conferir(v, true);
        numeros << coluna(v, "NUMERO_NOTAFISCAL").toInt();
        chaves << coluna(v, "NFE_CHAVEACESSO");
        contingencia += coluna(v, "STATUS") == u"CONTIGENCIA" ? 1 : 0;
    }
    EXPECT_EQ(numeros.size(), todas.size());
    EXPECT_EQ(chaves.size(), todas.size());
    QSet<int> noLivro;
    for (const auto& d : autoridade->documentos()) {
        EXPECT_FALSE(noLivro.contains(d.numero)) << d.numero;
        noLivro << d.numero;
        EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM VENDAS WHERE NFE_CHAVEACESSO = :C"), {{"C", d.chave}}), 1)
            << d.chave.toStdString();
    }
    // Each terminal had at most one document in flight when the authority fell.
    const int noAr = static_cast<int>(noLivro.size());
    const int total = static_cast<int>(todas.size());
    EXPECT_GE(noAr, Autorizadas);
    EXPECT_LE(noAr, Autorizadas + static_cast<int>(terminais.size()) - 1);
    EXPECT_EQ(contingencia, total - noAr);
    EXPECT_GE(contingencia, total - Autorizadas - static_cast<int>(terminais.size()) + 1);
    std::printf("[ NFC-e ] %lld sales, %d authorised, %d in contingency\n", static_cast<long long>(todas.size()), noAr,
                contingencia);
}

// Killed by its own timer at instants after the document was signed and written ahead: while it is
// being sent, while the authority authorises it, while its answer is written. The delays run
// from none to the length of a whole issue; ZAVO_NFCE_TENTATIVAS sets more of them (spread the
// same way). After each kill the invariants hold, and the same sale is concluded again with its
// number.
TEST_F(ServidorNFCe, MorteEEntradaHostil_KilledAtTimedInstantsWhileSentAndAuthorised)
{
    preparar(QStringLiteral("nfce-instantes.fdb"));
    QList<long long> atrasos{0, 300, 2000, 8000, 25000, 60000, 150000};
    if (qEnvironmentVariableIsSet("ZAVO_NFCE_TENTATIVAS")) {
        std::mt19937 acaso(83);
        for (int i = qEnvironmentVariableIntValue("ZAVO_NFCE_TENTATIVAS"); i > 0; --i)
            atrasos << static_cast<long long>(std::exp(std::uniform_real_distribution<>(0, std::log(300000.0))(acaso)));
    }
    QMap<QString, int> fases;
    for (const long long atraso : atrasos) {
        SCOPED_TRACE(atraso);
        const int v = venda();
        const auto antes = autoridade->documentos().size();
        {
            ProgramaDriver driver(QStringLiteral(ZAVO_PDV_CARGA), *banco,
                                  argumentos(QString::number(v)) + QStringList{QStringLiteral("--matar-apos"),
                                                                               QStringLiteral("nfce.escrita.gravada"),
                                                                               QString::number(atraso)});
            (void)driver.terminar();
        }
        // Where the kill landed: before the authority held the document, after it did but before
        // the sale recorded it, or after the sale recorded it.
        const bool noLivro = autoridade->documentos().size() > antes;
        const QString status = coluna(v, "STATUS");
        ++fases[status != u"ABERTO" ? QStringLiteral("gravada") : noLivro ? QStringLiteral("autorizada") : QStringLiteral("enviando")];
        conferir(v, false);
        const QStringList linhas = concluir(QString::number(v));
        EXPECT_EQ(linhas, QStringList{emitida(v)});
        conferir(v, true);
    }
    std::printf("[ NFC-e ] %lld timed kills: %d while sending, %d authorised and not recorded, %d after\n",
                static_cast<long long>(atrasos.size()), fases.value(QStringLiteral("enviando")),
                fases.value(QStringLiteral("autorizada")), fases.value(QStringLiteral("gravada")));
}

} // namespace
