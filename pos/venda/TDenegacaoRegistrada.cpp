#include "pos/venda/TDenegacaoRegistrada.h"

#include "core/TSituacaoVenda.h"
#include "core/TTransicaoVenda.h"
#include "core/TUtilitarios.h"
#include "core/TdmConexao.h"
#include "core/caixa/TCancelamentoFinanceiroVenda.h"
#include "core/caixa/TOrdemTravas.h"
#include "platform/db/Query.h"
#include "platform/db/RetryOnConflict.h"
#include "platform/db/TransactionGuard.h"
#include "platform/money/Checkpoint.h"
#include "platform/money/Errors.h"
#include "pos/pagamento/TRecebiveisVenda.h"
#include "pos/pedidos/TPedidoDaVenda.h"
#include "pos/venda/TCancelamentoRegistrado.h"
#include "pos/venda/TTravaVenda.h"

namespace {

void denegacaoExcluirEspera(Connection& AConexao, int AIDVenda)
{
    Query q(AConexao, QStringLiteral("DELETE FROM ESTORNOS_AGUARDANDO_CAIXA WHERE ID_VENDA = :V"));
    q.param(QStringLiteral("V")).setInteger(AIDVenda);
    q.execute();
}

} // namespace

void TDenegacaoRegistrada::Registrar(Connection& AConexao, int AIDVenda, const QString& AStatus, int ACStat,
                                     const QString& AMotivo, const QString& AProtocolo, bool AAguardar)
{
    TransactionGuard guarda(AConexao);
    TTravaVenda::Exigir(AConexao, AIDVenda, {AStatus});
    // Out of the off-line reminder and of "Reenviar Todas OFFline"; the denial's protocol in its own
    // column, the authorisation's no one's: no denial is ever shown as an authorisation.
    TTransicaoVenda::TEscrita escrita;
    escrita.Operacao = TTransicaoVenda::TOperacao::Denegacao;
    escrita.Colunas = {{QStringLiteral("NFE_TRANSMITIDO"), {}, {}},
                       {QStringLiteral("NFE_SITUACAOCODIGO"), QString::number(ACStat), {}},
                       {QStringLiteral("NFE_SITUACAOSEFAZ"), AMotivo.left(255), {}},
                       {QStringLiteral("NFE_PROTOCOLOUSO"), {}, {}}};
    if (!AProtocolo.isEmpty())
        escrita.Colunas.append({QStringLiteral("NFE_PROTOCOLO_DENEGACAO"), AProtocolo, {}});
    escrita.Condicao = QStringLiteral("STATUS = :VISTO");
    escrita.Parametros = {{QStringLiteral("VISTO"), AStatus}};
    if (!TTransicaoVenda::Escrever(AConexao, AIDVenda, escrita))
        throw InvalidOperationError(TTravaVenda::MensagemMudou(AIDVenda));
    // After the sale's row: the move checked is the denial's own, the row then says the rest waits.
    if (AAguardar)
        TCancelamentoRegistrado::AguardarConclusao(AConexao, AIDVenda);
    guarda.commit();
    Checkpoint::reach(QString::fromLatin1(PassoRegistrada));
}

bool TDenegacaoRegistrada::AConcluir(Connection& AConexao, int AIDVenda)
{
    const TSituacaoVenda::TLeitura lida = TSituacaoVenda::Ler(AConexao, AIDVenda);
    if (!lida.Existe || lida.STATUS == u"DENEGADO")
        return false;
    const TSituacaoVenda::TSituacao s = TSituacaoVenda::Classificar(lida);
    return s == TSituacaoVenda::TSituacao::Denegada || s == TSituacaoVenda::TSituacao::DenegadaEstornoAguardando;
}

bool TDenegacaoRegistrada::RetomarSemEspera(int AIDVenda)
{
    Connection& conexao = ConexaoDoPrograma();
    bool aguardando = false;
    (void)retryOnConflict(conexao, [&] {
        aguardando = false;
        TransactionGuard guarda(conexao);
        // The sale's row first; read again under it: another terminal may have finished it.
        if (!TOrdemTravas::TravarVenda(conexao, nullptr, AIDVenda))
            return true;
        const TSituacaoVenda::TLeitura lida = TSituacaoVenda::Ler(conexao, AIDVenda);
        if (lida.EstornoAguardando || lida.STATUS == u"ABERTO" || !AConcluir(conexao, AIDVenda))
            return true;
        TCancelamentoRegistrado::AguardarConclusao(conexao, AIDVenda);
        guarda.commit();
        aguardando = true;
        return true;
    });
    return aguardando && TCancelamentoRegistrado::Concluir(AIDVenda);
}

void TDenegacaoRegistrada::ConcluirNaTransacao(Connection& AConexao, int AIDVenda)
{
    const TSituacaoVenda::TLeitura lida = TSituacaoVenda::Ler(AConexao, AIDVenda);
    const QString status = lida.STATUS;
    const bool nfe = lida.TIPO_NF == u"NFE";
    // What the sale was when the authority denied it: its row read without the denial's marks.
    TSituacaoVenda::TLeitura antes = lida;
    antes.NFE_SITUACAOCODIGO.clear();
    antes.NFE_PROTOCOLO_DENEGACAO.clear();
    antes.EstornoAguardando = false;
    const bool noBalcao = status == u"ABERTO" || status == u"AGUARDANDO_SEFAZ";
    // An NF-e issued in contingency whose closing never committed posted no money.
    const bool semFechamento = !noBalcao && TSituacaoVenda::Respostas(antes).AguardaFechamento;

    TTransicaoVenda::TEscrita escrita;
    escrita.Operacao = TTransicaoVenda::TOperacao::Denegacao;
    escrita.Colunas = {{QStringLiteral("STATUS"), QStringLiteral("DENEGADO"), {}}};
    escrita.Condicao = QStringLiteral("STATUS = :VISTO");
    escrita.Parametros = {{QStringLiteral("VISTO"), status}};
    if (!TTransicaoVenda::Escrever(AConexao, AIDVenda, escrita))
        throw InvalidOperationError(TTravaVenda::MensagemMudou(AIDVenda));
    // In the one order of locks: its order, the products its stock brings back, its titles.
    TOrdemTravas::TravarDaVenda(AConexao, nullptr, AIDVenda, true);
    // Its order is open again: the denied sale no longer holds it.
    TPedidoDaVenda::Reabrir(AConexao, AIDVenda);
    Checkpoint::reach(QStringLiteral("resolucaonfce.venda"));
    // The goods of a denied sale never left: what the sale's own movements took out returns (nothing
    // for an NF-e of the wizard, whose items never left the stock).
    if (!TUtilitarios::DevolverSaidasVenda(AIDVenda, nfe ? QStringLiteral("NFE") : QStringLiteral("NFCE"),
                                           nfe ? QStringLiteral("NF-e denegada") : QStringLiteral("NFC-e denegada")))
        throw PlatformError(QStringLiteral("Erro ao devolver produto ao estoque para a venda"));
    Checkpoint::reach(QStringLiteral("resolucaonfce.estoque"));
    if (noBalcao) {
        // Never concluded: what the cashier typed is discarded, nothing to hand back.
        TRecebiveisVenda(*dmConexao).DescartarNaResolucao(AIDVenda);
        denegacaoExcluirEspera(AConexao, AIDVenda);
    } else if (semFechamento) {
        // No money was received: its titles and down payment leave with the denial, and so do its
        // card instalments still open; no refund waits for money never received.
        TCancelamentoFinanceiroVenda::CancelarTitulos(AConexao, AIDVenda);
        TCancelamentoFinanceiroVenda::DescartarCartoesAbertos(AConexao, AIDVenda);
        denegacaoExcluirEspera(AConexao, AIDVenda);
    } else {
        // Nothing of a denied sale is owed; its money is handed back by the refund the row keeps.
        TCancelamentoFinanceiroVenda::CancelarTitulos(AConexao, AIDVenda);
    }
    Checkpoint::reach(QStringLiteral("resolucaonfce.pagamentos"));
}

QString TDenegacaoRegistrada::TextoConcluida(int AIDVenda)
{
    return QStringLiteral("Denegação da venda %1 concluída: os produtos que ela tirou do estoque voltaram a ele, o "
                          "pedido foi reaberto e os títulos dela deixaram de valer.")
        .arg(AIDVenda);
}

QString TDenegacaoRegistrada::TextoAguardando(int AIDVenda, const QString& AProtocolo, const QString& AFalha, bool ANFe)
{
    return QStringLiteral("A denegação da SEFAZ está gravada na venda %1%2 e não se desfaz.\r\n"
                          "Aguardam, nada deles gravado: a volta dos produtos ao estoque, a reabertura do pedido, os "
                          "títulos e o estorno do pagamento (%3).\r\nEles são concluídos %4.")
        .arg(AIDVenda)
        .arg(AProtocolo.isEmpty() ? QString() : QStringLiteral(" (protocolo %1)").arg(AProtocolo))
        .arg(AFalha)
        .arg(ANFe ? QStringLiteral("na próxima abertura do seu caixa, ou por \"Lançar no Caixa | F10\" na aba "
                                   "\"Denegada\" da lista de NF-e")
                  : TCancelamentoRegistrado::TeclasParaConcluir(false));
}
