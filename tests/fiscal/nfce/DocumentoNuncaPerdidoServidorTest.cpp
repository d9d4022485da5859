// The settling of a sale given up at the counter moves stock, payments and a document number: it
// commits whole or not at all. The sale driver (zavo_pdv_carga resolver) settles a sale the sale
// screen left open with its document (denied, authorised with the answer lost, or sent while the
// authority is stopped), on a database of the Firebird server fixture, and is killed with
// SIGKILL at each step of the transaction; the row, the stock, the payments and the numbers left
// behind are then as before, and the next run settles it once. A sale left waiting is deleted by
// the same driver once the authority says it holds nothing (217), killed before that commit too.

#include <functional>

#include <gtest/gtest.h>

#include "fiscal/manutencao/TResolucaoVendaNFCe.h"
#include "tests/fiscal/nfce/BalcaoNFCeTeste.h"
#include "tests/support/ProgramaDriver.h"
#include "tests/support/TestServer.h"

namespace {

using Q = TAutoridadeSimulada::TQueda;

class DocumentoNuncaPerdidoServidor : public BalcaoNFCe
{
protected:
    QStringList argumentos(int v) const
    {
        return {QStringLiteral("resolver"), QStringLiteral("7"), QStringLiteral("CAIXA-01"), QString::number(v),
                TestPki::instance().caPem()};
    }
    // The columns that must be all before or all after.
    QString estado(int v)
    {
        // Amounts in cents, stock in units.
        return valor(QStringLiteral("SELECT COALESCE(MAX(V.STATUS), 'EXCLUIDA') || '|' || "
                                    "CAST(COALESCE(MAX(V.VALORRECEBIDO), 0) * 100 AS INTEGER) || '|' || "
                                    "(SELECT CAST(ESTOQUESALDO AS INTEGER) FROM CAD_PRODUTOS WHERE CODIGO = :P) || '|' || "
                                    "(SELECT COUNT(*) FROM NFCE_NUMEROS_ABANDONADOS) FROM VENDAS V WHERE V.CODIGO = :V"),
                     {{"V", v}, {"P", simples}});
    }
    std::optional<ConnectionParams> banco;
};

} // namespace

TEST_F(DocumentoNuncaPerdidoServidor, MortoEmCadaPassoDaResolucao)
{
    prepararBalcao();
    RecordingPresenter apresentador;
    banco = levarAoServidor(QStringLiteral("documento-nunca-perdido.fdb"));
    ASSERT_TRUE(banco) << TestServer::motivo().toStdString();
    const struct
    {
        const char* nome;
        std::function<void(DocumentoNuncaPerdidoServidor&)> antes;  // before F5
        std::function<void(DocumentoNuncaPerdidoServidor&)> depois; // before the driver
        const char* passo;
        const char* status;
    } casos[] = {
        {"denegada", [](auto& t) { t.autoridade->roteirizarProximos(110, 1, QStringLiteral("Uso Denegado")); }, {},
         TResolucaoVendaNFCe::PassoVenda, "DENEGADO"},
        {"denegada", [](auto& t) { t.autoridade->roteirizarProximos(110, 1, QStringLiteral("Uso Denegado")); }, {},
         TResolucaoVendaNFCe::PassoEstoque, "DENEGADO"},
        {"denegada", [](auto& t) { t.autoridade->roteirizarProximos(110, 1, QStringLiteral("Uso Denegado")); }, {},
         TResolucaoVendaNFCe::PassoPagamentos, "DENEGADO"},
        {"autorizada", [](auto&) { quedaEm("nfce.envio.respondido"); }, {}, TResolucaoVendaNFCe::PassoVenda,
         "TRANSMITIDO"},
        {"autorizada", [](auto&) { quedaEm("nfce.envio.respondido"); }, {}, TResolucaoVendaNFCe::PassoPagamentos,
         "TRANSMITIDO"},
        {"sem resposta", [](auto&) { quedaEm("nfce.escrita.gravada"); },
         [](auto& t) { t.autoridade->queda(Q::ConexaoRecusada); }, TResolucaoVendaNFCe::PassoPagamentos,
         "AGUARDANDO_SEFAZ"},
        // The sale just left waiting: the authority is back and holds nothing of it.
        {"aguardando e 217", {}, {}, TResolucaoVendaNFCe::PassoExcluida, "EXCLUIDA"},
    };
    int v = 0;
    for (const auto& caso : casos) {
        SCOPED_TRACE(std::string(caso.nome) + " / " + caso.passo);
        if (caso.antes) {
            Tela caixa(dm);
            v = vender(caixa, QStringLiteral("2"), [&] { caso.antes(*this); });
            ASSERT_FALSE(ultimaConclusao) << mensagens(apresentador).toStdString();
        }
        if (caso.depois)
            caso.depois(*this);
        const QString antes = estado(v);
        InterromperERepetir(
            QStringLiteral(ZAVO_PDV_CARGA), *banco, argumentos(v), QString::fromLatin1(caso.passo),
            [&] { EXPECT_EQ(estado(v), antes) << "half a settlement"; },
            QStringLiteral("RESOLVIDA %1 %2").arg(v).arg(QString::fromLatin1(caso.status)));
        autoridade->restabelecer();
        const QString depois = estado(v);
        EXPECT_TRUE(depois.startsWith(QString::fromLatin1(caso.status) + u'|')) << depois.toStdString();
        // Settled once: no payment kept, the stock as the outcome leaves it.
        const QStringList partes = depois.split(u'|');
        EXPECT_EQ(partes.value(1), QStringLiteral("0"));
        const bool devolvido = QLatin1String(caso.status) == QLatin1String("DENEGADO")
            || QLatin1String(caso.status) == QLatin1String("EXCLUIDA");
        EXPECT_EQ(partes.value(2).toInt(), antes.split(u'|').value(2).toInt() + (devolvido ? 2 : 0));
        EXPECT_EQ(partes.value(3).toInt() - antes.split(u'|').value(3).toInt(),
                  QLatin1String(caso.status) == QLatin1String("EXCLUIDA") ? 1 : 0);
        conferirLedger();
    }
}
