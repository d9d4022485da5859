// A denial is recorded however it is learnt. An NFC-e issued off-line and concluded in a register
// that has closed since is sent again from the office's list or the counter's; the authority
// reads the request and denies it, and the answer never arrives. The next resend is answered
// 205 ("NF-e está denegada na base de dados"): the key's situation query is asked and its denial
// stored as the counter's denial is (out of the sales in force, the stock back, the denial's
// protocol apart from an authorisation's), the DANFCe is never printed again, and the money
// waits to be handed back once, which the user's next register opening does. Through the NFC-e
// lists' logic and the register's opening, against the strict simulated authority.

#include <QCoreApplication>

#include <gtest/gtest.h>

#include "core/TDocumentoFiscal.h"
#include "fiscal/manutencao/TOperacoesNFCe.h"
#include "platform/db/Query.h"
#include "tests/fiscal/nfce/BalcaoNFCeTeste.h"
#include "tests/support/FechamentoCaixa.h"

namespace {

class VendaUmaSituacaoResposta : public BalcaoNFCe
{
protected:
    int estornosAguardando(int v)
    {
        return valorInteiro(QStringLiteral("SELECT COUNT(*) FROM ESTORNOS_AGUARDANDO_CAIXA WHERE ID_VENDA = :V"), {{"V", v}});
    }
    int vigente(int v)
    {
        return valorInteiro(QStringLiteral("SELECT COUNT(*) FROM VIEW_VENDAS_VIGENTES WHERE CODIGO = :V"), {{"V", v}});
    }
    int caixaDaVenda(int v) { return coluna(v, "ID_CAIXA").toInt(); }
    // A sale of two units concluded off-line (21,00 in cash) in the operator's open register,
    // then that register closed as its dialog closes it; the sale's CODIGO.
    int vendaOfflineDeCaixaFechado(RecordingPresenter& apresentador)
    {
        int v = 0;
        {
            Tela caixa(dm);
            v = vender(caixa, QStringLiteral("2"), [] { TTelaVendaTeste::ApontarInternet(0); });
            apontarInternet();
        }
        EXPECT_TRUE(ultimaConclusao) << mensagens(apresentador).toStdString();
        EXPECT_EQ(coluna(v, "STATUS"), QStringLiteral("CONTIGENCIA"));
        apresentador.answer(true);  // "Confirma o fechamento do caixa...?"
        EXPECT_EQ(FecharCaixaDoOperador(dm), caixaDaVenda(v));
        return v;
    }
    // The list's resend of sale v as its key does it; the engine's refusal is its message.
    static void reenviar(TOperacoesNFCe& lista, int v)
    {
        try {
            (void)lista.Reenviar(*TVendaNFCe::Ler(v));
        } catch (const std::exception&) {
            // Told to the user as the engine's message.
        }
    }
    // The authority's protocol of sale v's key.
    QString protocoloDaSefaz(int v)
    {
        for (const TAutoridadeSimulada::TDocumento& d : autoridade->documentos())
            if (d.chave == coluna(v, "NFE_CHAVEACESSO"))
                return d.nProt;
        return {};
    }
};

} // namespace

TEST_F(VendaUmaSituacaoResposta, ReenvioSemRespostaDepoisDaDenegacao)
{
    prepararBalcao();
    RecordingPresenter apresentador;
    modulo().SetCertificados();
    const struct
    {
        const char* nome;
        TListaNFCe lista;
    } casos[] = {{"lista do escritório", TListaNFCe::Escritorio}, {"lista do caixa", TListaNFCe::Caixa}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        apresentador.clear();
        const Currency estoqueAntes = estoque();
        const int v = vendaOfflineDeCaixaFechado(apresentador);
        const QStringList pago{QStringLiteral("%1|DINHEIRO|21|0").arg(caixaDaVenda(v))};
        ASSERT_EQ(movimentos(v), pago);

        // The authority reads the resend and denies it; the answer is lost on the way back.
        autoridade->roteirizarProximos(302, 1, QStringLiteral("Uso Denegado: Irregularidade fiscal do destinatario"));
        autoridade->quedaNaAutorizacao(TAutoridadeSimulada::TQueda::ConexaoDerrubada, 1);
        TOperacoesNFCe lista(modulo(), caso.lista);
        reenviar(lista, v);
        autoridade->restabelecer();
        ASSERT_FALSE(protocoloDaSefaz(v).isEmpty()) << "the authority denied it before the answer was lost";
        EXPECT_EQ(coluna(v, "STATUS"), QStringLiteral("CONTIGENCIA")) << "nothing learnt yet";

        // The next attempt is answered 205: the key's query tells the denial, and it is stored.
        apresentador.clear();
        reenviar(lista, v);
        EXPECT_EQ(coluna(v, "STATUS"), QStringLiteral("DENEGADO")) << mensagens(apresentador).toStdString();
        EXPECT_EQ(coluna(v, "NFE_SITUACAOCODIGO"), QStringLiteral("302"));
        EXPECT_EQ(coluna(v, "NFE_PROTOCOLOUSO"), QString());
        EXPECT_EQ(coluna(v, "NFE_PROTOCOLO_DENEGACAO"), protocoloDaSefaz(v));
        EXPECT_TRUE(mensagens(apresentador).contains(QStringLiteral("denegação foi registrada")))
            << mensagens(apresentador).toStdString();
        // Not in force, its goods back, not printable.
        EXPECT_EQ(vigente(v), 0);
        EXPECT_EQ(estoque(), estoqueAntes);
        const TDocumentoFiscal::TLeitura documento = TDocumentoFiscal::Ler(dm.DBConexao, v);
        EXPECT_EQ(TDocumentoFiscal::Estado(documento), TDocumentoFiscal::TEstado::Denegado);
        apresentador.clear();
        lista.ReimprimirNFCe(*TVendaNFCe::Ler(v), false);
        EXPECT_TRUE(mensagens(apresentador).contains(QStringLiteral("foi denegada pela SEFAZ")))
            << mensagens(apresentador).toStdString();
        // Its money waits, once, whatever is pressed again.
        EXPECT_EQ(movimentos(v), pago);
        EXPECT_EQ(estornosAguardando(v), 1);
        const qsizetype pedidos = autoridade->pedidosAtendidos();
        reenviar(lista, v);
        EXPECT_EQ(estornosAguardando(v), 1);
        EXPECT_EQ(autoridade->pedidosAtendidos(), pedidos) << "a denied number is not sent again";

        // The user's next opening hands the cash back once.
        apresentador.clear();
        const int aberto = abrirCaixa(apresentador);
        EXPECT_EQ(movimentos(v), pago + QStringList{QStringLiteral("%1|DINHEIRO|0|21").arg(aberto)})
            << mensagens(apresentador).toStdString();
        EXPECT_EQ(estornosAguardando(v), 0);
        conferirLedger();
    }
}
