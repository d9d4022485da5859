// What the counter tells the cashier when the authority already holds the cancellation. The
// cashier gives up (F6) a sale whose NFC-e the authority authorised while its answer was lost, and
// answers "Sim" to cancelling the NFC-e at once; while the justification is typed in the lists'
// dialog, the office cancels the same NFC-e from its list (another terminal). The counter's event
// then meets the office's (573), the authority's situation says the NFC-e is cancelled, and the
// sale is already recorded as cancelled: the cashier must be told that, never that the NFC-e
// "continua autorizada" and is to be cancelled in the office.

#include <gtest/gtest.h>

#include "fiscal/manutencao/TOperacoesNFCe.h"
#include "tests/fiscal/nfce/BalcaoNFCeTeste.h"
#include "tests/support/RoteiroModal.h"

namespace {

class RegistroDaSefazBalcao : public BalcaoNFCe
{
};

TEST_F(RegistroDaSefazBalcao, CanceladaPeloEscritorioDuranteAJustificativaDoCaixa)
{
    prepararBalcao();
    RecordingPresenter apresentador;
    Tela caixa(dm);
    const int v = vender(caixa, QStringLiteral("2"), [] { quedaEm("nfce.envio.respondido"); });
    ASSERT_FALSE(ultimaConclusao);

    bool escritorioCancelou = false;
    RoteiroModal roteiro;
    roteiro.esperar(QStringLiteral("FrmNFCeCancelar"), [&](QWidget*) {
        // Meanwhile the office cancels the same NFC-e from its list.
        TOperacoesNFCe escritorio(modulo(), TListaNFCe::Escritorio);
        escritorio.PedirJustificativa = [](const TVendaNFCe&) {
            return std::optional<QString>(QStringLiteral("CLIENTE DESISTIU NO ESCRITORIO"));
        };
        escritorio.MostrarSituacao = nullptr;
        const auto venda = TVendaNFCe::Ler(v);
        escritorioCancelou = venda && escritorio.Cancelar(*venda);
        Digitar(QStringLiteral("CLIENTE DESISTIU DA COMPRA"));
        Pressionar(Qt::Key_F5);
    });
    apresentador.answer(true); // "Deseja cancelar venda atual?"
    apresentador.answer(true); // "Deseja cancelar a NFC-e agora?"
    apresentador.answer(true); // "Tem certeza que deseja CANCELAR?"
    caixa.logica.ConfirmarCancelamento();
    EXPECT_TRUE(roteiro.concluido());
    ASSERT_TRUE(escritorioCancelou) << mensagens(apresentador).toStdString();

    // One cancellation at the authority, recorded once on the sale.
    const auto doc = autoridade->documento(coluna(v, "NFE_CHAVEACESSO"));
    ASSERT_TRUE(doc.has_value());
    EXPECT_EQ(doc->cStat, 101);
    EXPECT_EQ(coluna(v, "STATUS"), QStringLiteral("CANCELADO"));
    EXPECT_EQ(aba(v), TFiltroVendasNFCe::AbaCancelados);

    // The cashier is told what is so.
    const QString ditas = mensagens(apresentador);
    EXPECT_TRUE(ditas.contains(QStringLiteral("já foi cancelado"))) << ditas.toStdString();
    EXPECT_FALSE(ditas.contains(QStringLiteral("continua autorizada"))) << ditas.toStdString();
}

} // namespace
