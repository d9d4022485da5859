// Voiding under the numbering lock. A range is checked and recorded with the company's NFC-e
// sequence locked, and a range that reaches the next number of the company's series is refused
// (the counter will still issue it): no sale ever takes a number of a range being voided, and a
// sale's row is never rewritten as voided. On the embedded database, a table of ranges around the
// counter's numbers; on the Firebird server fixture, one attachment voids while a sale driver on
// another sells, each held at its step before its commit.

#include <condition_variable>
#include <mutex>
#include <thread>

#include <QSet>

#include <gtest/gtest.h>

#include "fiscal/manutencao/TOperacoesNFCe.h"
#include "fiscal/manutencao/TRegistroInutilizacaoNFCe.h"
#include "platform/db/Connection.h"
#include "platform/money/Checkpoint.h"
#include "platform/money/Clock.h"
#include "tests/fiscal/manutencao/BalcaoNFCeTeste.h"
#include "tests/support/EsperaNaTrava.h"
#include "tests/support/ProgramaDriver.h"
#include "tests/support/TestServer.h"

namespace {

using A = TAutoridadeSimulada;

class DocumentoNuncaPerdidoInutilizacao : public BalcaoNFCeTeste
{
protected:
    TOperacoesNFCe::TPedidoInutilizacao pedido(int inicial, int final, const char* serie = "1") const
    {
        return {Clock::today().toString(QStringLiteral("yy")), QStringLiteral("65"), QString::fromLatin1(serie),
                QString::number(inicial), QString::number(final), QStringLiteral("QUEBRA DE SEQUÊNCIA DE NUMERAÇÃO")};
    }
    // The authority's voidings of series `serie`, as sets of numbers.
    QSet<int> inutilizadosNaAutoridade(int serie) const
    {
        QSet<int> numeros;
        for (const auto& r : autoridade->registros()) {
            if (r.mudanca != A::TMudanca::Inutilizada)
                continue;
            const QStringList partes = r.detalhe.split(u'/');
            if (partes.value(1).toInt() != serie)
                continue;
            const QStringList faixa = partes.value(2).split(u'-');
            for (int n = faixa.value(0).toInt(); n <= faixa.value(1).toInt(); ++n)
                numeros << n;
        }
        return numeros;
    }
    // What must hold after any voiding: the rows marked voided are the records of voided numbers,
    // never a sale (no cash register, no total, no key); no document the authority holds carries a
    // number it voided; every number the company's sequence gave from `primeiro` on is carried, in
    // the counter's series, by exactly one sale, voided record or number left behind.
    void conferirNumeracao(int primeiro)
    {
        EXPECT_EQ(valor(QStringLiteral("SELECT LIST(CODIGO) FROM VENDAS WHERE NFE_SITUACAOCODIGO = 'I' AND "
                                       "(ID_CAIXA <> 0 OR TOTAL_NF <> 0 OR NFE_CHAVEACESSO <> 'CHAVE NÃO GERADA')")),
                  QString())
            << "a sale rewritten as voided";
        const QSet<int> inutilizados = inutilizadosNaAutoridade(SERIE_NFCE);
        for (const auto& d : autoridade->documentos())
            EXPECT_FALSE(d.serie == SERIE_NFCE && inutilizados.contains(d.numero)) << "voided number issued: " << d.numero;
        for (int n = primeiro; n <= sequencia(); ++n) {
            const int linhas = valorInteiro(QStringLiteral("SELECT COUNT(*) FROM VENDAS WHERE EMPRESA = 1 AND MODELO = '65' "
                                                           "AND TRIM(SERIE) = '1' AND NUMERO_NOTAFISCAL = :N"),
                                            {{"N", n}});
            const int deixados = valorInteiro(QStringLiteral("SELECT COUNT(*) FROM NFCE_NUMEROS_ABANDONADOS WHERE EMPRESA = 1 "
                                                             "AND NUMERO = :N AND INUTILIZADO = 'NAO'"),
                                              {{"N", n}});
            EXPECT_EQ(linhas + deixados, 1) << "number " << n << ": " << linhas << " row(s), " << deixados
                                            << " left behind";
        }
    }
};

// Ranges around the counter's numbers: the next number (and any range reaching it) refused with
// the reason, a number a sale carries refused, a number left behind voided; another series is
// not the counter's. The counter's next sale takes the next number, never a voided one.
TEST_F(DocumentoNuncaPerdidoInutilizacao, ARangeTheCounterWillStillIssueIsRefusedAndNoVoidedNumberIsIssued)
{
    prepararBalcao();
    modulo().SetCertificados();
    const int primeiro = sequencia() + 1;
    const int vendida = venderNoBalcao();
    const int emitido = coluna(vendida, "NUMERO_NOTAFISCAL").toInt();
    const int deixado = deixarNumeroNoBalcao();
    const int proximo = sequencia() + 1;
    ASSERT_EQ(proximo, deixado + 1);
    TOperacoesNFCe escritorio(modulo(), TListaNFCe::Escritorio);

    struct Caso
    {
        const char* nome;
        int inicial;
        int final;
        const char* serie;
        const char* recusa;  // the refusal's first line; nullptr: voided
    };
    const Caso casos[] = {
        {"a próxima NFC-e", proximo, proximo, "1", "NUMERAÇÃO AINDA NÃO EMITIDA!"},
        {"do número deixado até depois da próxima", deixado, proximo + 2, "1", "NUMERAÇÃO AINDA NÃO EMITIDA!"},
        {"o número da venda autorizada", emitido, emitido, "1", "NUMERAÇÃO EM USO!"},
        {"o número deixado", deixado, deixado, "1", nullptr},
        {"outra série: o caixa não a emite", proximo, proximo + 1, "2", nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const int serie = QString::fromLatin1(c.serie).toInt();
        const QSet<int> antes = inutilizadosNaAutoridade(serie);
        const int sequencia0 = sequencia();
        TestSessoes::tela.clear();
        EXPECT_EQ(escritorio.Inutilizar(pedido(c.inicial, c.final, c.serie)), c.recusa == nullptr);
        QSet<int> esperados = antes;
        if (c.recusa) {
            ASSERT_FALSE(mostradas().isEmpty());
            EXPECT_TRUE(mostradas().last().startsWith(QString::fromUtf8(c.recusa))) << mostradas().last().toStdString();
        } else {
            for (int n = c.inicial; n <= c.final; ++n)
                esperados << n;
        }
        EXPECT_EQ(inutilizadosNaAutoridade(serie), esperados);
        EXPECT_EQ(sequencia(), sequencia0);
    }
    EXPECT_EQ(coluna(vendida, "NFE_SITUACAOCODIGO"), QStringLiteral("100"));

    const int seguinte = venderNoBalcao();
    EXPECT_EQ(coluna(seguinte, "STATUS"), QStringLiteral("TRANSMITIDO"));
    EXPECT_EQ(coluna(seguinte, "NUMERO_NOTAFISCAL").toInt(), proximo);
    conferirNumeracao(primeiro);
}

// One terminal voids while another sells, on the server: the seller (the sale driver: the sale
// screen's logic and the real NFC-e service) held with its number written and not committed
// while the office voids that number; the office held at its check, and again while it records
// what the authority voided, while the seller takes its number.
TEST_F(DocumentoNuncaPerdidoInutilizacao, ServidorUmTerminalInutilizaEnquantoOutroVende)
{
    prepararLoja();
    // The driver sells on the system clock: so does the authority that receives it.
    autoridade->setRelogio([] { return QDateTime::currentDateTime(); });
    const std::optional<ConnectionParams> servidor = levarAoServidor(QStringLiteral("inutilizacao-venda.fdb"));
    ASSERT_TRUE(servidor) << TestServer::motivo().toStdString();
    // Each side that waits for the other's row outlasts its commit, however long a loaded machine
    // takes: the office here, the seller's program below.
    EsperaNaTrava::Reabrir(dm.DBConexao, *servidor, EsperaNaTrava::Longa);
    const EsperaNaTrava::TLado office = EsperaNaTrava::DoAnexo(dm.DBConexao);
    Connection monitor;
    monitor.open(*servidor);
    mostrarBalcao();
    modulo().SetCertificados();
    TUtilitarios::DefinirPausaNumeroNFCe([] { return 50; });
    const int primeiro = sequencia() + 1;
    TOperacoesNFCe escritorio(modulo(), TListaNFCe::Escritorio);

    // The sale driver: one sale of "BALCAO1" on "CAIXA-01", held at `parada` when given.
    const auto vendedor = [&servidor](const QString& parada) {
        QStringList args{QStringLiteral("concluir"), QStringLiteral("7"), QStringLiteral("CAIXA-01"), QStringLiteral("BALCAO1"),
                         QStringLiteral("1"), QStringLiteral("--itens"), QStringLiteral("1"), QStringLiteral("--nfce")};
        if (!parada.isEmpty())
            args << QStringLiteral("--parar-em") << parada;
        return std::make_unique<ProgramaDriver>(QStringLiteral(ZAVO_PDV_CARGA), *servidor, args, EsperaNaTrava::Longa);
    };
    // "CONCLUIDA <venda> <numero> <total>": the number.
    const auto numeroVendido = [](const QStringList& linhas) {
        EXPECT_EQ(linhas.size(), 1) << linhas.join(u'|').toStdString();
        EXPECT_TRUE(linhas.value(0).startsWith(QStringLiteral("CONCLUIDA "))) << linhas.join(u'|').toStdString();
        return linhas.value(0).section(u' ', 2, 2).toInt();
    };

    // 1. The seller holds its number, not committed; the office voids that number meanwhile: it
    //    waits for the seller's commit and then finds the number in use.
    {
        const int numero = sequencia() + 1;
        auto driver = vendedor(QStringLiteral("pdv.numero.tomado"));
        ASSERT_TRUE(driver->esperarParada(QStringLiteral("pdv.numero.tomado")));
        bool inutilizou = true;
        std::thread escritorioInutiliza([&] { inutilizou = escritorio.Inutilizar(pedido(numero, numero)); });
        EXPECT_TRUE(EsperaNaTrava::EsperarNaLinha(monitor, office, QStringLiteral("CONFIG_EMPRESAS")))
            << "the office never waited on the numbering";
        driver->continuar();
        const int vendido = numeroVendido(driver->terminar());
        escritorioInutiliza.join();
        EXPECT_EQ(vendido, numero);
        EXPECT_FALSE(inutilizou);
        ASSERT_FALSE(mostradas().isEmpty());
        EXPECT_TRUE(mostradas().last().startsWith(QStringLiteral("NUMERAÇÃO EM USO!"))) << mostradas().last().toStdString();
        const auto doc = autoridade->documento(QString::fromLatin1(TestPki::CNPJ), 65, SERIE_NFCE, numero);
        ASSERT_TRUE(doc.has_value());
        EXPECT_EQ(doc->cStat, 100);
        EXPECT_FALSE(inutilizadosNaAutoridade(SERIE_NFCE).contains(numero));
    }

    // 2. and 3. The office holds the numbering at its check, then while it records; the seller
    //    waits, and takes the number after the range.
    for (const char* passo : {TRegistroInutilizacaoNFCe::PassoFaixa, TRegistroInutilizacaoNFCe::PassoNumero}) {
        SCOPED_TRACE(passo);
        const int deixado = deixarNumeroNoBalcao();
        std::mutex trava;
        std::condition_variable sinal;
        bool chegou = false;
        bool solto = false;
        Checkpoint::setHandler([&, alvo = QString::fromLatin1(passo)](const QString& p) {
            if (p != alvo)
                return;
            std::unique_lock<std::mutex> l(trava);
            chegou = true;
            sinal.notify_all();
            sinal.wait(l, [&] { return solto; });
        });
        bool inutilizou = false;
        std::thread escritorioInutiliza([&] { inutilizou = escritorio.Inutilizar(pedido(deixado, deixado)); });
        {
            std::unique_lock<std::mutex> l(trava);
            sinal.wait(l, [&] { return chegou; });
        }
        auto driver = vendedor(QString());
        // The seller meets the office's numbering (CONFIG_EMPRESAS, company 1) at both steps.
        EXPECT_TRUE(EsperaNaTrava::EsperarNaLinha(monitor, EsperaNaTrava::DoProcesso(driver->pid()),
                                                 QStringLiteral("CONFIG_EMPRESAS")))
            << "the seller never waited on the numbering";
        {
            std::lock_guard<std::mutex> l(trava);
            solto = true;
        }
        sinal.notify_all();
        escritorioInutiliza.join();
        Checkpoint::setHandler({});
        const int vendido = numeroVendido(driver->terminar());
        EXPECT_TRUE(inutilizou) << mostradas().join(u'|').toStdString();
        EXPECT_TRUE(inutilizadosNaAutoridade(SERIE_NFCE).contains(deixado));
        EXPECT_EQ(vendido, deixado + 1);
        const auto doc = autoridade->documento(QString::fromLatin1(TestPki::CNPJ), 65, SERIE_NFCE, vendido);
        ASSERT_TRUE(doc.has_value());
        EXPECT_EQ(doc->cStat, 100);
    }
    TUtilitarios::DefinirPausaNumeroNFCe({});
    conferirNumeracao(primeiro);
}

} // namespace
