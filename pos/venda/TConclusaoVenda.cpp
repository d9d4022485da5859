#include "pos/venda/TConclusaoVenda.h"

#include "core/TGerenciadorLog.h"
#include "core/TSessaoEmpresa.h"
#include "core/TSituacaoVenda.h"
#include "core/TTransicaoVenda.h"
#include "core/TUtilitarios.h"
#include "core/caixa/TOrdemTravas.h"
#include "core/caixa/TTravaCaixa.h"
#include "core/TdmConexao.h"
#include "pos/pedidos/TPedidoDaVenda.h"
#include "platform/db/Query.h"
#include "platform/db/TransactionGuard.h"
#include "platform/money/Checkpoint.h"
#include "pos/pagamento/TRecebiveisVenda.h"

TConclusaoVenda::TConclusaoVenda(TdmConexao& aConexao) : Registro(aConexao), FConexao(aConexao) {}

int TConclusaoVenda::MoverParaCaixaAberto(int aIDVenda, int aCaixaDaVenda, int aEmpresa, int aIDCaixaAberto)
{
    // The registers read again under their locks: the money lands only in a register open now,
    // whatever a window read before. A sale whose shift has closed moves to the one given, else to
    // the operator's open register; with none, nothing is posted.
    Connection& c = FConexao.DBConexao;
    if (TTravaCaixa::TravarAberto(c, nullptr, aCaixaDaVenda, aEmpresa))
        return aCaixaDaVenda;
    int caixa = 0;
    if (TTravaCaixa::TravarAberto(c, nullptr, aIDCaixaAberto, aEmpresa)) {
        caixa = aIDCaixaAberto;
    } else {
        const QString terminal =
            SessaoEmpresa && SessaoEmpresa->TerminalSelecionado() ? SessaoEmpresa->TerminalAtual().NOME : QString();
        caixa = TTravaCaixa::TravarAbertoDoUsuario(c, nullptr, aEmpresa, Registro.FUsuario.ID, terminal, 0);
    }
    if (caixa <= 0)
        return 0;
    Query mover(c, QStringLiteral("UPDATE VENDAS SET ID_CAIXA = :A WHERE CODIGO = :V"));
    mover.param(QStringLiteral("A")).setInteger(caixa);
    mover.param(QStringLiteral("V")).setInteger(aIDVenda);
    mover.execute();
    return caixa;
}

void TConclusaoVenda::FaturarPedido(int aIDVenda)
{
    Query pedido(FConexao.DBConexao, QStringLiteral("SELECT COALESCE(ID_PEDIDO, 0) FROM VENDAS WHERE CODIGO = :V"));
    pedido.param(QStringLiteral("V")).setInteger(aIDVenda);
    pedido.open();
    const int idPedido = pedido.eof() ? 0 : pedido.field(0).asInteger();
    pedido.close();
    if (idPedido <= 0)
        return;
    if (!TPedidoDaVenda::Faturar(FConexao.DBConexao, aIDVenda))
        TGerenciadorLog::LogarSistema(Registro.FUsuario.ID, QStringLiteral("PDV"), QStringLiteral("FrmPDV"),
                                      QStringLiteral("PDV_PEDIDO_NAO_ABERTO"),
                                      QStringLiteral("Venda %1 concluída; o pedido %2 não estava aberto e não foi "
                                                     "marcado como faturado.")
                                          .arg(aIDVenda)
                                          .arg(idPedido),
                                      TNivelLog::nlWarn);
}

TConclusaoVenda::TFinal TConclusaoVenda::Finalizar(int aIDVenda, int aIDCaixaAberto, int aIDCliente,
                                                   const QString& aDocumento)
{
    TransactionGuard guarda(FConexao.FDTransacao);
    // The row lock: a second attachment concluding or posting the same sale waits here, then
    // fails on the conflict or finds the movements written.
    Query trava(FConexao.DBConexao, QStringLiteral("UPDATE VENDAS SET CODIGO = CODIGO WHERE CODIGO = :V"));
    trava.param(QStringLiteral("V")).setInteger(aIDVenda);
    TOrdemTravas::NomeandoVenda(aIDVenda, [&] { trava.execute(); });
    if (trava.rowsAffected() == 0)
        return TFinal::Inexistente;
    // Then what hangs off it, before any register (the one order of locks): its order, billed
    // below, and its titles, whose down payment the posting dates.
    TOrdemTravas::TravarDaVenda(FConexao.DBConexao, nullptr, aIDVenda, false);
    if (Registro.VendaTemPostagem(aIDVenda))
        return TFinal::JaConcluida;
    Query lida(FConexao.DBConexao, QStringLiteral("SELECT V.STATUS, COALESCE(V.ID_CAIXA, 0), V.EMPRESA, (SELECT COUNT(*) "
                                                  "FROM VIEW_VENDAS_VIGENTES G WHERE G.CODIGO = V.CODIGO) FROM VENDAS V "
                                                  "WHERE V.CODIGO = :V"));
    lida.param(QStringLiteral("V")).setInteger(aIDVenda);
    lida.open();
    // Open as its situation reads it: a sale the authority denied keeps 'ABERTO' while the rest of
    // its denial waits, and owes nothing to a register.
    const bool aberta = lida.field(0).asString().trimmed() == u"ABERTO"
        && TSituacaoVenda::Classificar(TSituacaoVenda::Ler(FConexao.DBConexao, aIDVenda))
               == TSituacaoVenda::TSituacao::Aberta;
    const int caixaDaVenda = lida.field(1).asInteger();
    const int empresa = lida.field(2).asInteger();
    const bool vigente = lida.field(3).asInteger() > 0;
    lida.close();
    // A sale settled otherwise meanwhile (denied, cancelled) owes nothing to a register.
    if (!aberta && !vigente)
        return TFinal::Inexistente;

    if (!Registro.FTipoVendaFiscal && aberta) {
        // A non-fiscal sale's number is its id, written with its conclusion: the postings below
        // read it in this transaction. The counter's conclusion, as its situation allows it.
        TTransicaoVenda::TEscrita escrita;
        escrita.Operacao = TTransicaoVenda::TOperacao::ConclusaoBalcao;
        escrita.Colunas = {{QStringLiteral("STATUS"), QStringLiteral("FATURADO"), {}},
                           {QStringLiteral("NFE_TRANSMITIDO"), QStringLiteral("NAO"), {}},
                           {QStringLiteral("NUMERO_NOTAFISCAL"), {},
                            QStringLiteral("IIF(COALESCE(NUMERO_NOTAFISCAL, 0) = 0, CODIGO, NUMERO_NOTAFISCAL)")}};
        escrita.Condicao = QStringLiteral("STATUS = 'ABERTO'");
        (void)TTransicaoVenda::Escrever(FConexao.DBConexao, aIDVenda, escrita);
    }
    const int caixa = MoverParaCaixaAberto(aIDVenda, caixaDaVenda, empresa, aIDCaixaAberto);
    // A sale not yet concluded (its receipt not shown) waits for a register with the cashier; one
    // whose document the authority holds is concluded, and its money waits for the next opening.
    if (caixa <= 0 && aberta)
        throw TCaixaFechado(TTravaCaixa::TextoFechado(caixaDaVenda));
    if (caixa > 0)
        (void)Registro.Postar(aIDVenda);
    // The customer identified on the screen names the sale only when its titles name no other:
    // the instalments' debtor is the sale's customer, and the document was issued with it.
    if (aIDCliente > 0 && !aDocumento.isEmpty()) {
        const int devedor = TRecebiveisVenda(FConexao).ClienteDosTitulos(aIDVenda);
        if (devedor <= 0 || devedor == aIDCliente)
            TUtilitarios::SQLUpdateVendaIDCliente(aIDVenda, aIDCliente, aDocumento);
    }
    FaturarPedido(aIDVenda);
    Checkpoint::reach(QStringLiteral("pdv.final.antes_commit"));
    guarda.commit();
    Checkpoint::reach(QStringLiteral("pdv.final.commit"));
    return caixa > 0 ? TFinal::Concluida : TFinal::Aguardando;
}
