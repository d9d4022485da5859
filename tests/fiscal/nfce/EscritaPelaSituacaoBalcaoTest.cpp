// A sale open at a counter is concluded only by its counter. Its document written ahead, sent and
// authorised, the answer lost with the program: the office's "F4 | Recuperar" asks the authority
// and finds it authorised, yet writes nothing over the open sale (the sale's situation lets no
// send, resend, recovery or adoption move it); the counter's own F5, on the screen that still
// shows it or after the next start restored it, concludes it with that document and posts its
// money once.

#include <memory>

#include <gtest/gtest.h>

#include "core/TSituacaoVenda.h"
#include "fiscal/manutencao/TOperacoesNFCe.h"
#include "tests/fiscal/nfce/BalcaoNFCeTeste.h"

namespace {

struct CasoBalcao
{
    const char* nome;
    bool reiniciar; // the next start restored the sale ("Sim"), its payment kept
};

void PrintTo(const CasoBalcao& c, std::ostream* os)
{
    *os << c.nome;
}

class EscritaPelaSituacaoBalcao : public BalcaoNFCe, public testing::WithParamInterface<CasoBalcao>
{
};

TEST_P(EscritaPelaSituacaoBalcao, RecuperarNaoConcluiAVendaAbertaEOF5DoBalcaoConclui)
{
    prepararBalcao();
    RecordingPresenter apresentador;
    modulo().SetCertificados();
    auto tela = std::make_unique<Tela>(dm);
    const int v = vender(*tela, QStringLiteral("2"), [] { quedaEm("nfce.envio.respondido"); });
    ASSERT_FALSE(ultimaConclusao) << mensagens(apresentador).toStdString();
    ASSERT_EQ(coluna(v, "STATUS"), QStringLiteral("ABERTO"));
    ASSERT_EQ(autoridade->documentos().size(), 1);
    if (GetParam().reiniciar) {
        tela = std::make_unique<Tela>(dm);
        apresentador.answer(true); // "Deseja restaurar?"
        tela->logica.NovaVenda();
        ASSERT_EQ(tela->logica.VendaID(), v);
    }
    const QString antes = linhaVenda(v);

    // The office recovers the row: refused, whichever way it is told, nothing written.
    apresentador.clear();
    bool recuperada = true;
    QString recusa;
    try {
        recuperada = TOperacoesNFCe(modulo(), TListaNFCe::Escritorio).RecuperarNFCe(*TVendaNFCe::Ler(v));
    } catch (const std::exception& e) {
        recuperada = false;
        recusa = QString::fromUtf8(e.what());
    }
    EXPECT_FALSE(recuperada);
    EXPECT_TRUE((recusa + mensagens(apresentador)).contains(QStringLiteral("venda %1").arg(v)))
        << recusa.toStdString() << " / " << mensagens(apresentador).toStdString();
    EXPECT_EQ(linhaVenda(v), antes);
    EXPECT_EQ(TSituacaoVenda::Classificar(TSituacaoVenda::Ler(dm.DBConexao, v)), TSituacaoVenda::TSituacao::Aberta);
    EXPECT_TRUE(movimentos(v).isEmpty());

    // The counter's F5 concludes it with the document the authority holds, its money posted once.
    apresentador.clear();
    ASSERT_TRUE(tela->logica.ConcluirVenda()) << mensagens(apresentador).toStdString();
    EXPECT_EQ(coluna(v, "STATUS"), QStringLiteral("TRANSMITIDO"));
    EXPECT_EQ(TSituacaoVenda::Classificar(TSituacaoVenda::Ler(dm.DBConexao, v)),
              TSituacaoVenda::TSituacao::NFCeAutorizada);
    EXPECT_EQ(movimentos(v).size(), 1) << movimentos(v).join(u',').toStdString();
    EXPECT_EQ(autoridade->documentos().size(), 1);
    conferirLedger();
}

INSTANTIATE_TEST_SUITE_P(Balcao, EscritaPelaSituacaoBalcao,
                         testing::Values(CasoBalcao{"mesma_tela", false}, CasoBalcao{"restaurada", true}),
                         [](const testing::TestParamInfo<CasoBalcao>& p) { return std::string(p.param.nome); });

} // namespace

namespace {

class EscritaPelaSituacaoDenegadaNoBalcao : public BalcaoNFCe
{
};

} // namespace

// The authority denies the NFC-e at the counter's F5 (302) and the screen keeps the sale, still
// open here with its payment stored. F5 again never reaches the payment dialog nor the authority:
// the sale is denied for good, so it is settled as giving it up settles it, once — the denial's
// marks written, its stock back, its payments discarded, no money posted — and the screen is free.
TEST_F(EscritaPelaSituacaoDenegadaNoBalcao, F5DeNovoEncerraAVendaComoDenegada)
{
    prepararBalcao();
    RecordingPresenter apresentador;
    modulo().SetCertificados();
    const Currency inicial = estoque();
    Tela caixa(dm);
    const int v = vender(caixa, QStringLiteral("2"), [this] {
        autoridade->roteirizarProximos(302, 1, QStringLiteral("Uso Denegado: Irregularidade fiscal do destinatario"));
    });
    ASSERT_FALSE(ultimaConclusao);
    ASSERT_EQ(caixa.logica.VendaID(), v) << mensagens(apresentador).toStdString();
    ASSERT_EQ(coluna(v, "STATUS"), QStringLiteral("ABERTO"));
    const qsizetype enviados = autoridade->registros().size();

    apresentador.clear();
    EXPECT_FALSE(caixa.logica.ConcluirVenda());
    // One box tells it: the denial kept, its stock back.
    EXPECT_EQ(apresentador.messages().size(), 1) << mensagens(apresentador).toStdString();
    EXPECT_TRUE(mensagens(apresentador).contains(QStringLiteral("A venda foi mantida como denegada")))
        << mensagens(apresentador).toStdString();
    EXPECT_FALSE(caixa.logica.FVendaIniciada);
    EXPECT_EQ(caixa.logica.VendaID(), 0);
    EXPECT_EQ(TSituacaoVenda::Classificar(TSituacaoVenda::Ler(dm.DBConexao, v)), TSituacaoVenda::TSituacao::Denegada);
    EXPECT_EQ(coluna(v, "STATUS"), QStringLiteral("DENEGADO"));
    EXPECT_EQ(estoque(), inicial);
    EXPECT_EQ(movimentos(v), QStringList());
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM FIN_CTARECEBER WHERE IDVENDA = :V AND QUITADO = 'NAO'"),
                           {{"V", v}}),
              0);
    EXPECT_EQ(autoridade->documentos().size(), 1);
    EXPECT_EQ(autoridade->registros().size(), enviados) << "the denied document was never sent again";

    // Pressed once more on the free screen: nothing is left to conclude.
    apresentador.clear();
    EXPECT_FALSE(caixa.logica.ConcluirVenda());
    EXPECT_EQ(coluna(v, "STATUS"), QStringLiteral("DENEGADO"));
    EXPECT_EQ(estoque(), inicial);
}
