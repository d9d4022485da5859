// Contingency from the counter to the office, end to end: sale drivers (zavo_pdv_carga nfce) on
// several terminals of one database of the Firebird server fixture issue their sales while the
// simulated authority goes down, so they end in contingency; one of them had its on-line attempt
// processed by the authority just before the drop, and an earlier sale left a number behind on a
// retry. With the authority back, the office sends every row of its "OFF Line" tab and voids the
// numbers that no sale carries. Afterwards every sale is 'TRANSMITIDO' with an authorised document
// on disk, the ledger holds one document per sale and no number twice, and every number the
// company took is either a sale's authorised document or voided ('I').

#include <atomic>
#include <memory>
#include <vector>

#include <QFileInfo>
#include <QMap>
#include <QSet>

#include <gtest/gtest.h>

#include "fiscal/manutencao/TFiltroVendasNFCe.h"
#include "fiscal/manutencao/TOperacoesNFCe.h"
#include "fiscal/nfce/TSituacaoNFCe.h"
#include "nfe/model/TNFe.h"
#include "nfe/transmission/TFisNFe.h"
#include "nfe/transmission/colecao/NotaFiscal.h"
#include "nfe/transmission/colecao/TNotasFiscais.h"
#include "platform/db/Query.h"
#include "platform/money/Clock.h"
#include "platform/money/TDateTime.h"
#include "tests/fiscal/nfce/ServicoNFCeTeste.h"
#include "tests/support/ProgramaDriver.h"
#include "tests/support/TestServer.h"

namespace {

class ServidorContingenciaNFCe : public ServicoNFCe
{
protected:
    // An open sale of the terminal dated today, as the sale screen opens it.
    int vendaDoDia(const QString& terminal)
    {
        const int v = vendaAberta(terminal);
        executar(QStringLiteral("UPDATE VENDAS SET EMISSAO = :D WHERE CODIGO = :V"), {{"D", QVariant::fromValue(TDateTime::fromDate(Clock::today()))}, {"V", v}});
        return v;
    }
    std::unique_ptr<ProgramaDriver> driver(const ConnectionParams& banco, const QString& terminal, const QList<int>& vendas)
    {
        QStringList lista;
        for (const int v : vendas)
            lista << QString::number(v);
        return std::make_unique<ProgramaDriver>(
            QStringLiteral(ZAVO_PDV_CARGA), banco,
            QStringList{QStringLiteral("nfce"), QStringLiteral("7"), terminal, lista.join(u','), TestPki::instance().caPem()});
    }
    static void terminar(ProgramaDriver& d)
    {
        for (const QString& l : d.terminar())
            EXPECT_TRUE(l.startsWith(QStringLiteral("EMITIDA"))) << l.toStdString();
        EXPECT_EQ(d.codigoSaida(), 0) << d.erros().toStdString();
    }
    // The CODIGO of the office's "OFF Line" rows.
    QList<int> offLine()
    {
        TFiltroNFCe filtro;
        filtro.Empresa = 1;
        filtro.Inicio = Clock::today().addDays(-30);
        filtro.Fim = Clock::today();
        filtro.Aba = TFiltroVendasNFCe::AbaOffLine;
        Query q(dm.DBConexao);
        EXPECT_TRUE(TFiltroVendasNFCe::Preparar(q, filtro));
        q.open();
        QList<int> vendas;
        for (; !q.eof(); q.next())
            vendas << q.field(QStringLiteral("CODIGO")).asInteger();
        return vendas;
    }
};

TEST_F(ServidorContingenciaNFCe, EveryContingencyDocumentEndsAuthorisedAndNoNumberIsLost)
{
    montar(1);
    criarAutoridade();
    // The sale drivers run on the system clock: so does the authority that receives them.
    autoridade->setRelogio([] { return QDateTime::currentDateTime(); });
    simples = produto({{QStringLiteral("ID_CSOSN_ICMS"), 102}, {QStringLiteral("ID_CST_PIS"), 49},
                       {QStringLiteral("ID_CST_COFINS"), 49}});
    executar(QStringLiteral("UPDATE CONFIG_TERMINAIS SET NFCE_DANFE = 'PDV' WHERE EMPRESA = 1"));
    const QStringList terminais = {QStringLiteral("CAIXA-01"), QStringLiteral("CAIXA-02"), QStringLiteral("CAIXA-03")};
    terminal(terminais.at(1));
    terminal(terminais.at(2));
    TTelaVendaTeste::ApontarInternet(sefaz().port());
    const std::optional<ConnectionParams> banco = levarAoServidor(QStringLiteral("nfce-contingencia.fdb"));
    ASSERT_TRUE(banco) << TestServer::motivo().toStdString();
    const int primeiro = sequencia() + 1;

    // The authority up: the first sale's document is answered 539 and the situation query does
    // not know it, so the counter takes another number and the first is left behind.
    autoridade->roteirizarProximos(539, 1, QStringLiteral("Rejeição: Duplicidade de NF-e com diferença na Chave de Acesso"));
    QList<int> todas{vendaDoDia(terminais.at(0))};
    terminar(*driver(*banco, terminais.at(0), todas));
    ASSERT_EQ(coluna(todas.first(), "STATUS"), QStringLiteral("TRANSMITIDO"));

    // Then the drop: the authority processes the next on-line attempt and closes the connection
    // without an answer; from then on it processes nothing (HTTP 500).
    autoridade->queda(TAutoridadeSimulada::TQueda::ConexaoDerrubada);
    std::atomic<bool> caiu{false};
    autoridade->aoAutorizar([this, &caiu](bool processado) {
        if (processado && !caiu.exchange(true))
            autoridade->queda(TAutoridadeSimulada::TQueda::Http500);
    });
    std::vector<std::unique_ptr<ProgramaDriver>> drivers;
    for (const QString& t : terminais) {
        const QList<int> vendas{vendaDoDia(t), vendaDoDia(t)};
        todas += vendas;
        drivers.push_back(driver(*banco, t, vendas));
    }
    for (auto& d : drivers)
        terminar(*d);
    autoridade->aoAutorizar({});
    ASSERT_TRUE(caiu);
    autoridade->restabelecer();

    // The office: every "OFF Line" row sent again.
    modulo().SetCertificados();
    TOperacoesNFCe escritorio(modulo(), TListaNFCe::Escritorio);
    const QList<int> pendentes = offLine();
    // The contingency sales whose on-line attempt the authority authorised: their twin's key.
    int contingencia = 0;
    QMap<int, QString> gemeas;
    for (const int v : todas) {
        if (coluna(v, "STATUS") != u"CONTIGENCIA")
            continue;
        ++contingencia;
        const QString gemea = TSituacaoNFCe::ChaveGemea(coluna(v, "NFE_CHAVEACESSO"));
        if (autoridade->documento(gemea).has_value())
            gemeas[v] = gemea;
    }
    EXPECT_FALSE(gemeas.isEmpty());
    EXPECT_GE(contingencia, terminais.size());
    EXPECT_EQ(pendentes.size(), contingencia);
    for (const int v : pendentes) {
        SCOPED_TRACE(v);
        EXPECT_TRUE(escritorio.Reenviar(*TVendaNFCe::Ler(v)));
    }
    EXPECT_TRUE(offLine().isEmpty());

    // The numbers no sale carries, voided range by range as the voiding dialog sends them.
    const int ultimo = sequencia();
    QSet<int> daVenda;
    for (const int v : todas)
        daVenda << coluna(v, "NUMERO_NOTAFISCAL").toInt();
    QList<QPair<int, int>> faixas;
    for (int n = primeiro; n <= ultimo; ++n) {
        if (daVenda.contains(n))
            continue;
        if (!faixas.isEmpty() && faixas.last().second == n - 1)
            faixas.last().second = n;
        else
            faixas.append({n, n});
    }
    int inutilizados = 0;
    for (const auto& [inicial, final] : faixas) {
        EXPECT_TRUE(escritorio.Inutilizar({Clock::today().toString(QStringLiteral("yy")), QStringLiteral("65"),
                                           QStringLiteral("1"), QString::number(inicial), QString::number(final),
                                           QStringLiteral("QUEBRA DE SEQUÊNCIA DE NUMERAÇÃO")}));
        inutilizados += final - inicial + 1;
    }
    EXPECT_GE(inutilizados, 1);
    int pedidosInutilizacao = 0;
    for (const auto& r : autoridade->registros())
        pedidosInutilizacao += r.mudanca == TAutoridadeSimulada::TMudanca::Inutilizada ? 1 : 0;
    EXPECT_EQ(pedidosInutilizacao, faixas.size());

    // Every sale: transmitted, its document on disk authorised with the ledger's protocol.
    TFisNFe leitor;
    QMap<QString, int> vendaDaChave;
    for (const int v : todas) {
        SCOPED_TRACE(v);
        EXPECT_EQ(coluna(v, "STATUS") + u'/' + coluna(v, "NFE_TRANSMITIDO"), QStringLiteral("TRANSMITIDO/SIM"));
        const QString chave = coluna(v, "NFE_CHAVEACESSO");
        const QString arquivo = coluna(v, "NFE_ARQUIVO");
        vendaDaChave[chave] = v;
        const auto doc = autoridade->documento(chave);
        ASSERT_TRUE(doc.has_value()) << chave.toStdString();
        EXPECT_TRUE(doc->cStat == 100 || doc->cStat == 150) << doc->cStat;
        EXPECT_EQ(doc->numero, coluna(v, "NUMERO_NOTAFISCAL").toInt());
        EXPECT_EQ(coluna(v, "NFE_PROTOCOLOUSO"), doc->nProt);
        TNotasFiscais notas(leitor);
        ASSERT_TRUE(notas.LoadFromFile(arquivo)) << arquivo.toStdString();
        EXPECT_EQ(notas.Items(0).NumID(), chave);
        EXPECT_EQ(notas.Items(0).NFe().procNFe.nProt, doc->nProt);
        if (gemeas.contains(v))
            EXPECT_EQ(chave, gemeas.value(v));
    }
    // The ledger: one authorised document per sale, no number twice, each on its sale.
    QSet<int> noLivro;
    for (const auto& d : autoridade->documentos()) {
        EXPECT_FALSE(noLivro.contains(d.numero)) << d.numero;
        noLivro << d.numero;
        EXPECT_TRUE(vendaDaChave.contains(d.chave)) << "documento sem venda " << d.chave.toStdString();
    }
    EXPECT_EQ(noLivro.size(), todas.size());
    // Every number taken is a sale's or voided.
    for (int n = primeiro; n <= ultimo; ++n) {
        SCOPED_TRACE(n);
        const int inutilizada = valorInteiro(QStringLiteral("SELECT COUNT(*) FROM VENDAS WHERE EMPRESA = 1 AND MODELO = '65' "
                                                            "AND SERIE = '1' AND NUMERO_NOTAFISCAL = :N AND "
                                                            "NFE_SITUACAOCODIGO = 'I'"),
                                             {{"N", n}});
        EXPECT_EQ((noLivro.contains(n) ? 1 : 0) + inutilizada, 1);
    }
    std::printf("[ NFC-e ] %lld sales, %d in contingency, %d adopted, %d numbers voided\n",
                static_cast<long long>(todas.size()), contingencia,
                static_cast<int>(gemeas.size()), inutilizados);
}

} // namespace
