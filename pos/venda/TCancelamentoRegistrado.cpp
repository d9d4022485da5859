#include "pos/venda/TCancelamentoRegistrado.h"

#include <exception>

#include <QStringList>

#include "core/TClassificacaoErro.h"
#include "core/TMensagensAdiadas.h"
#include "core/TSessaoUsuario.h"
#include "core/TSistemaMensagens.h"
#include "core/TUtilitarios.h"
#include "core/TdmConexao.h"
#include "core/caixa/TCancelamentoFinanceiroVenda.h"
#include "core/caixa/TOrdemTravas.h"
#include "platform/db/Query.h"
#include "platform/db/RetryOnConflict.h"
#include "platform/db/TransactionGuard.h"
#include "platform/money/Checkpoint.h"
#include "platform/money/Clock.h"
#include "platform/money/Errors.h"
#include "platform/money/Format.h"
#include "platform/money/TDateTime.h"
#include "pos/caixa/TVendasAguardandoCaixa.h"
#include "pos/pedidos/TPedidoDaVenda.h"
#include "pos/venda/TDenegacaoRegistrada.h"

namespace {

int usuario() { return SessaoUsuario ? SessaoUsuario->UsuarioID() : 0; }

QString reais(const Currency& AValor) { return FormatFloat(u"#,##0.00", AValor); }

} // namespace

void TCancelamentoRegistrado::AguardarConclusao(Connection& AConexao, int AIDVenda)
{
    Query marca(AConexao, QStringLiteral("UPDATE ESTORNOS_AGUARDANDO_CAIXA SET CANCELAMENTO_A_CONCLUIR = 'SIM' "
                                         "WHERE ID_VENDA = :V"));
    marca.param(QStringLiteral("V")).setInteger(AIDVenda);
    marca.execute();
    if (marca.rowsAffected() > 0)
        return;
    Query nova(AConexao, QStringLiteral("INSERT INTO ESTORNOS_AGUARDANDO_CAIXA (ID_VENDA, EMPRESA, ID_USUARIO, DATA, "
                                        "CANCELAMENTO_A_CONCLUIR) SELECT CODIGO, COALESCE(EMPRESA, 0), :USUARIO, :AGORA, 'SIM' "
                                        "FROM VENDAS WHERE CODIGO = :V"));
    nova.param(QStringLiteral("USUARIO")).setInteger(usuario());
    nova.param(QStringLiteral("AGORA")).setDateTime(TDateTime::fromDateTime(Clock::now()));
    nova.param(QStringLiteral("V")).setInteger(AIDVenda);
    nova.execute();
}

void TCancelamentoRegistrado::DesfazerNaTransacao(Connection& AConexao, int AIDVenda)
{
    Query q(AConexao, QStringLiteral("SELECT TRIM(COALESCE(TIPO_NF, '')), (SELECT COUNT(*) FROM VENDAS_ITENS I "
                                     "WHERE I.CODIGO = V.CODIGO) FROM VENDAS V WHERE V.CODIGO = :V"));
    q.param(QStringLiteral("V")).setInteger(AIDVenda);
    q.open();
    const bool nfe = !q.eof() && q.field(0).asString() == u"NFE";
    const bool temItens = !q.eof() && q.field(1).asInteger() > 0;
    q.close();
    // In the one order of locks, right after the sale's: its order, the products its stock brings
    // back, its titles and card rows, before the stock and the titles are written and before the
    // registers the money takes.
    TOrdemTravas::TravarDaVenda(AConexao, nullptr, AIDVenda, true);
    // Another sale in force (or open) that carries the order keeps it as that sale left it.
    TPedidoDaVenda::Cancelar(AConexao, AIDVenda);
    Checkpoint::reach(QString::fromLatin1(PassoPedido));
    // The helpers join this transaction. An NF-e of the wizard moved no stock: only what the sale's
    // own movements took out returns. A counter's sale returns its items.
    if (nfe) {
        if (!TUtilitarios::DevolverSaidasVenda(AIDVenda, QStringLiteral("NFE"), QStringLiteral("Venda cancelada")))
            throw PlatformError(QStringLiteral("Erro ao devolver ao estoque os itens da NF-e cancelada."));
    } else if (!TUtilitarios::CancelarEstoqueVenda(AIDVenda, QStringLiteral("NFCE"), QStringLiteral("Venda cancelada"))
               && temItens) {
        throw PlatformError(QStringLiteral("Erro ao cancelar estoque."));
    }
    Checkpoint::reach(QString::fromLatin1(PassoEstoque));
    // Nothing of a cancelled sale is owed any more, whether or not its refund must wait.
    TCancelamentoFinanceiroVenda::CancelarTitulos(AConexao, AIDVenda);
    Checkpoint::reach(QString::fromLatin1(PassoTitulos));
}

bool TCancelamentoRegistrado::Concluir(int AIDVenda)
{
    Connection& conexao = ConexaoDoPrograma();
    // Nothing marked (a denial's refund, or done before): nothing is locked.
    if (!PassosPendentes(AIDVenda))
        return false;
    bool feito = false;
    // A terminal that waited on the sale's row another one held reads it again once that one
    // ended: the mark it cleared says the work is done.
    (void)retryOnConflict(conexao, [&] {
        feito = false;
        // What the stock's helpers tell (a product another terminal holds) waits until this
        // transaction has let the sale's and its order's rows go; an attempt run again says it again.
        TMensagensAdiadas adiadas;
        TransactionGuard guarda(conexao);
        // The sale's row first, as every writer of a sale takes it (held past the wait: told,
        // naming the sale).
        if (!TOrdemTravas::TravarVenda(conexao, nullptr, AIDVenda))
            return true;
        Query marca(conexao, QStringLiteral("UPDATE ESTORNOS_AGUARDANDO_CAIXA SET CANCELAMENTO_A_CONCLUIR = 'NAO' "
                                            "WHERE ID_VENDA = :V AND CANCELAMENTO_A_CONCLUIR = 'SIM'"));
        marca.param(QStringLiteral("V")).setInteger(AIDVenda);
        marca.execute();
        if (marca.rowsAffected() == 0)
            return true;
        // A denial recorded alone waits for its own rest (its order open again, not cancelled).
        if (TDenegacaoRegistrada::AConcluir(conexao, AIDVenda))
            TDenegacaoRegistrada::ConcluirNaTransacao(conexao, AIDVenda);
        else
            DesfazerNaTransacao(conexao, AIDVenda);
        guarda.commit();
        feito = true;
        return true;
    });
    if (feito)
        Checkpoint::reach(QString::fromLatin1(PassoConcluido));
    return feito;
}

bool TCancelamentoRegistrado::Pendente(int AIDVenda)
{
    try {
        Query q(ConexaoDoPrograma(), QStringLiteral("SELECT COUNT(*) FROM ESTORNOS_AGUARDANDO_CAIXA WHERE ID_VENDA = :V"));
        q.param(QStringLiteral("V")).setInteger(AIDVenda);
        q.open();
        return q.field(0).asInteger() > 0;
    } catch (const std::exception& e) {
        TSistemaMensagens::LogarExcecao(e, QStringLiteral("Cancelamento da venda %1 a concluir").arg(AIDVenda));
        return true;
    }
}

bool TCancelamentoRegistrado::PassosPendentes(int AIDVenda)
{
    Query q(ConexaoDoPrograma(), QStringLiteral("SELECT COUNT(*) FROM ESTORNOS_AGUARDANDO_CAIXA WHERE ID_VENDA = :V "
                                                "AND CANCELAMENTO_A_CONCLUIR = 'SIM'"));
    q.param(QStringLiteral("V")).setInteger(AIDVenda);
    q.open();
    return q.field(0).asInteger() > 0;
}

QString TCancelamentoRegistrado::TeclasParaConcluir(bool ANFe)
{
    return ANFe ? QStringLiteral("na próxima abertura do seu caixa, ou por \"Lançar no Caixa | F10\" na aba "
                                 "\"Cancelada\" da lista de NF-e")
                : QStringLiteral("na próxima abertura do seu caixa, ou por \"F9 | Lançar no Caixa\" na aba "
                                 "\"Aguardando Caixa\" da janela \"Manutenção NFC-e\"");
}

QString TCancelamentoRegistrado::TextoRestante(int AIDVenda, bool ANFe)
{
    if (!Pendente(AIDVenda))
        return {};
    bool passos = true;
    try {
        passos = PassosPendentes(AIDVenda);
    } catch (const std::exception& e) {
        TSistemaMensagens::LogarExcecao(e, QStringLiteral("Cancelamento da venda %1 a concluir").arg(AIDVenda));
    }
    return passos ? QStringLiteral("O restante do cancelamento (estoque, títulos, pedido e estorno) aguarda e é "
                                   "concluído %1.")
                        .arg(TeclasParaConcluir(ANFe))
                  : QStringLiteral("O estoque, os títulos e o pedido já foram concluídos; o estorno do pagamento "
                                   "aguarda e é lançado %1.")
                        .arg(TeclasParaConcluir(ANFe));
}

TCancelamentoRegistrado::TFinal TCancelamentoRegistrado::Finalizar(int AIDVenda, bool ANFe)
{
    TFinal final;
    // The stock, order and titles first, in their own commit: the money's step deletes the row
    // that marks them as waiting, so it waits for them.
    QString falhaPassos;
    try {
        (void)Concluir(AIDVenda);
    } catch (const std::exception& e) {
        TSistemaMensagens::LogarExcecao(e, QStringLiteral("Estoque, títulos e pedido da venda cancelada %1").arg(AIDVenda));
        falhaPassos = TClassificacaoErro::Mensagem(e);
    }
    // Then the money, in a commit of its own.
    QString falhaEstorno;
    Currency dinheiro;
    if (falhaPassos.isEmpty()) {
        try {
            dinheiro = TCancelamentoFinanceiroVenda::EstornoEmDinheiro(AIDVenda);
            switch (TVendasAguardandoCaixa(*dmConexao).Estornar(AIDVenda, 0)) {
            case TVendasAguardandoCaixa::TResultado::Lancada: {
                // The refund has committed: what the user hands the customer is read from it, and a
                // failure to read it is no reason to tell it as waiting.
                try {
                    final.Texto = TCancelamentoFinanceiroVenda::AvisoDevolucao(AIDVenda);
                } catch (const std::exception& e) {
                    TSistemaMensagens::LogarExcecao(e, QStringLiteral("Caixa do estorno da venda %1").arg(AIDVenda));
                    if (dinheiro > Currency())
                        final.Texto = QStringLiteral("O estorno de R$ %1 em dinheiro, recebidos num caixa já "
                                                     "fechado, saiu do seu caixa aberto.")
                                          .arg(reais(dinheiro));
                }
                return final;
            }
            case TVendasAguardandoCaixa::TResultado::JaLancada:
            case TVendasAguardandoCaixa::TResultado::Inexistente:
                return final;
            default:
                break;
            }
            dinheiro = TCancelamentoFinanceiroVenda::EstornoEmDinheiro(AIDVenda);
        } catch (const std::exception& e) {
            TSistemaMensagens::LogarExcecao(e, QStringLiteral("Estorno da venda cancelada %1").arg(AIDVenda));
            falhaEstorno = TClassificacaoErro::Mensagem(e);
        }
    }
    // Something waits: each step told as it stands, what committed and what waits, and the keys.
    final.Aguardando = true;
    QStringList linhas{
        QStringLiteral("O cancelamento da SEFAZ está gravado na venda %1 e não se desfaz.").arg(AIDVenda)};
    if (falhaPassos.isEmpty()) {
        linhas << QStringLiteral("Feito: os produtos voltaram ao estoque e o pedido e os títulos em aberto da venda "
                                 "foram cancelados.");
        linhas << (falhaEstorno.isEmpty()
                       ? QStringLiteral("O estorno do pagamento da venda %1 aguarda caixa: R$ %2 em dinheiro, recebidos "
                                        "num caixa já fechado, voltam de um caixa aberto.")
                             .arg(AIDVenda)
                             .arg(reais(dinheiro))
                       : QStringLiteral("O estorno do pagamento da venda %1 aguarda; nada dele foi lançado: %2")
                             .arg(AIDVenda)
                             .arg(falhaEstorno));
        linhas << QStringLiteral("O estorno é lançado %1.").arg(TeclasParaConcluir(ANFe));
    } else {
        linhas << QStringLiteral("Aguardam, nada deles gravado: a volta dos produtos ao estoque e o cancelamento do "
                                 "pedido e dos títulos em aberto da venda (%1); depois deles, o estorno do pagamento.")
                      .arg(falhaPassos);
        linhas << QStringLiteral("Eles são concluídos %1.").arg(TeclasParaConcluir(ANFe));
    }
    final.Texto = linhas.join(QStringLiteral("\r\n"));
    return final;
}
