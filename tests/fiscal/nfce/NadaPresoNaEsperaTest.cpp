// No sale's row is held while the program waits for the authority: a request about a sale takes the
// sale's turn (a row of its own), and the sale's row only for the short writes after the answer. On
// the shop's server, another terminal's resend (the office's "Transmitir") and the counter's
// settling of a sale given up are held at the authority's answer; this terminal, a second
// attachment, reads the sale and takes its row without waiting, and every request it makes about
// that sale (transmit, recover, cancel) is told at once which terminal holds it and what it does.
// Let go, the held side records the authority's answer.

#include <functional>
#include <optional>

#include <gtest/gtest.h>

#include "fiscal/manutencao/TOperacoesNFCe.h"
#include "fiscal/manutencao/TResolucaoVendaNFCe.h"
#include "fiscal/sefaz/TConversaSefaz.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "tests/fiscal/nfce/BalcaoNFCeTeste.h"
#include "tests/support/ProgramaDriver.h"
#include "tests/support/TestServer.h"

namespace {

using Q = TAutoridadeSimulada::TQueda;

class NadaPresoNaEsperaVez : public BalcaoNFCe
{
protected:
    // The sale's row taken by a write of this terminal without waiting: true when nobody holds it.
    bool linhaLivre(int v)
    {
        Transaction t(dm.DBConexao, Transaction::Mode::ReadWriteNoWait);
        t.start();
        try {
            Query q(dm.DBConexao, QStringLiteral("SELECT CODIGO FROM VENDAS WHERE CODIGO = :V WITH LOCK"));
            q.setTransaction(&t);
            q.param(QStringLiteral("V")).setInteger(v);
            q.open();
            q.close();
        } catch (const DbError& e) {
            t.rollback();
            return !e.isLockConflict();
        }
        t.rollback();
        return true;
    }
    // This terminal's requests about sale v from the office's list: what each was told.
    QStringList pedidos(int v)
    {
        QStringList ditas;
        const auto pedir = [&](const std::function<void(TOperacoesNFCe&, const TVendaNFCe&)>& APedido) {
            apresentador.clear();
            const std::optional<TVendaNFCe> venda = TVendaNFCe::Ler(v);
            if (!venda) {
                ditas << QStringLiteral("<sem venda>");
                return;
            }
            TOperacoesNFCe operacoes(modulo(), TListaNFCe::Escritorio);
            operacoes.PedirJustificativa = [](const TVendaNFCe&) {
                return std::optional<QString>(QStringLiteral("CLIENTE DESISTIU DA COMPRA"));
            };
            operacoes.MostrarSituacao = nullptr;
            try {
                APedido(operacoes, *venda);
            } catch (const std::exception& e) {
                ditas << QStringLiteral("FALHA: ") + QString::fromUtf8(e.what());
                return;
            }
            ditas << mensagens(apresentador);
        };
        pedir([](TOperacoesNFCe& o, const TVendaNFCe& s) { (void)o.RecuperarNFCe(s); });
        pedir([](TOperacoesNFCe& o, const TVendaNFCe& s) { (void)o.Cancelar(s); });
        return ditas;
    }
    int pedidosAutorizacao()
    {
        int n = 0;
        for (const auto& r : autoridade->registros())
            n += r.mudanca == TAutoridadeSimulada::TMudanca::Autorizada ? 1 : 0;
        return n;
    }

    RecordingPresenter apresentador;
};

} // namespace

// The office's "Transmitir" of an off-line NFC-e on another terminal (CAIXA-02), held once the
// authority's answer is read and before it is recorded.
TEST_F(NadaPresoNaEsperaVez, ServidorReenvioPresoNaResposta)
{
    prepararBalcao();
    terminal(QStringLiteral("CAIXA-02"));
    const std::optional<ConnectionParams> servidor = levarAoServidor(QStringLiteral("nada-preso-reenvio.fdb"));
    ASSERT_TRUE(servidor) << TestServer::motivo().toStdString();
    modulo().SetCertificados();
    int v = 0;
    {
        Tela caixa(dm);
        v = vender(caixa, QStringLiteral("2"), [] { TTelaVendaTeste::ApontarInternet(0); });
        apontarInternet();
        ASSERT_TRUE(ultimaConclusao) << mensagens(apresentador).toStdString();
    }
    ASSERT_EQ(coluna(v, "STATUS"), QStringLiteral("CONTIGENCIA"));
    const QString passo = QString::fromLatin1(TConversaSefaz::PassoEnvioRespondido);
    ProgramaDriver escritorio(QStringLiteral(ZAVO_FISCAL_CARGA), *servidor,
                              {QStringLiteral("reenviarnfce"), QStringLiteral("7"), QString::number(v),
                               QStringLiteral("CAIXA-02"), QStringLiteral("--mensagens"), QStringLiteral("--parar-em"),
                               passo});
    ASSERT_TRUE(escritorio.esperarParada(passo)) << escritorio.terminar().join(u'\n').toStdString();
    ASSERT_EQ(pedidosAutorizacao(), 1) << "held at the authority's answer";

    // Reading: the sale as it stands; its row is free.
    EXPECT_EQ(coluna(v, "STATUS"), QStringLiteral("CONTIGENCIA"));
    EXPECT_TRUE(linhaLivre(v));
    // Transmitting again, recovering, cancelling: told at once who holds it; nothing sent.
    const QString emCurso = QStringLiteral("A venda %1 está sendo transmitida no terminal CAIXA-02").arg(v);
    apresentador.clear();
    try {
        EXPECT_FALSE(TOperacoesNFCe(modulo(), TListaNFCe::Escritorio).Reenviar(*TVendaNFCe::Ler(v)));
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
    }
    EXPECT_TRUE(mensagens(apresentador).contains(emCurso)) << mensagens(apresentador).toStdString();
    for (const QString& dita : pedidos(v))
        EXPECT_TRUE(dita.contains(emCurso)) << dita.toStdString();
    EXPECT_EQ(pedidosAutorizacao(), 1);

    // Let go: the answer is recorded by the terminal that asked.
    escritorio.continuar();
    const QStringList saida = escritorio.terminar();
    ASSERT_FALSE(saida.isEmpty()) << escritorio.erros().toStdString();
    EXPECT_TRUE(saida.at(0).startsWith(QStringLiteral("REENVIADA %1 TRANSMITIDO|150|").arg(v))) << saida.join(u'\n').toStdString();
    EXPECT_TRUE(linhaLivre(v));
    conferirLedger();
}

// The counter's settling of a sale given up (the sale driver, CAIXA-01), held once the authority's
// situation answer is read and before it is recorded: the office's recovery and cancellation of
// that sale are told at once that the counter is settling it, and the sale's row is free.
TEST_F(NadaPresoNaEsperaVez, ServidorResolucaoPresaNaResposta)
{
    prepararBalcao();
    const std::optional<ConnectionParams> servidor = levarAoServidor(QStringLiteral("nada-preso-resolucao.fdb"));
    ASSERT_TRUE(servidor) << TestServer::motivo().toStdString();
    modulo().SetCertificados();
    int v = 0;
    {
        Tela caixa(dm);
        v = vender(caixa, QStringLiteral("2"), [] { quedaEm("nfce.envio.respondido"); });
        ASSERT_FALSE(ultimaConclusao) << mensagens(apresentador).toStdString();
    }
    ASSERT_EQ(coluna(v, "STATUS"), QStringLiteral("ABERTO"));
    const QString passo = QString::fromLatin1(TConversaSefaz::PassoConsultaRespondida);
    ProgramaDriver balcao(QStringLiteral(ZAVO_PDV_CARGA), *servidor,
                          {QStringLiteral("resolver"), QStringLiteral("7"), QStringLiteral("CAIXA-01"), QString::number(v),
                           TestPki::instance().caPem(), QStringLiteral("--parar-em"), passo});
    ASSERT_TRUE(balcao.esperarParada(passo)) << balcao.terminar().join(u'\n').toStdString();

    EXPECT_EQ(coluna(v, "STATUS"), QStringLiteral("ABERTO"));
    EXPECT_TRUE(linhaLivre(v));
    const QString emCurso = QStringLiteral("A venda %1 está sendo resolvida na SEFAZ no terminal CAIXA-01").arg(v);
    for (const QString& dita : pedidos(v))
        EXPECT_TRUE(dita.contains(emCurso)) << dita.toStdString();

    balcao.continuar();
    const QStringList linhas = balcao.terminar();
    EXPECT_EQ(linhas, QStringList{QStringLiteral("RESOLVIDA %1 TRANSMITIDO").arg(v)}) << balcao.erros().toStdString();
    EXPECT_EQ(coluna(v, "STATUS"), QStringLiteral("TRANSMITIDO"));
    conferirLedger();
}
