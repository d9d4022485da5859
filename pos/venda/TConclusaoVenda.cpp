#include "pos/venda/TConclusaoVenda.h"

#include <exception>

#include <QList>

#include "core/TGerenciadorLog.h"
#include "core/TSessaoEmpresa.h"
#include "core/TUtilitarios.h"
#include "core/caixa/TTravaCaixa.h"
#include "core/TdmConexao.h"
#include "pos/pedidos/TPedidoDaVenda.h"
#include "platform/db/Query.h"
#include "platform/db/TransactionGuard.h"
#include "platform/money/Checkpoint.h"
#include "pos/pagamento/TRecebiveisVenda.h"

TConclusaoVenda::TConclusaoVenda(TdmConexao& aConexao) : Registro(aConexao), FConexao(aConexao) {}

void TConclusaoVenda::MoverParaCaixaAberto(int aIDVenda, int aIDCaixaAberto)
{
    // The sale's register, read again under its lock: its money lands only in a register open
    // now. A sale restored after its shift closed moves to the operator's open one, itself found
    // open under its lock; with none, nothing is posted.
    Query q(FConexao.DBConexao, QStringLiteral("SELECT COALESCE(ID_CAIXA, 0), EMPRESA FROM VENDAS WHERE CODIGO = :V"));
    q.param(QStringLiteral("V")).setInteger(aIDVenda);
    q.open();
    const int caixaDaVenda = q.field(0).asInteger();
    const int empresa = q.field(1).asInteger();
    q.close();
    if (TTravaCaixa::TravarAberto(FConexao.DBConexao, nullptr, caixaDaVenda, empresa))
        return;
    if (aIDCaixaAberto <= 0)
        throw TCaixaFechado(TTravaCaixa::TextoFechado(caixaDaVenda));
    TTravaCaixa::ExigirAberto(FConexao.DBConexao, nullptr, aIDCaixaAberto, empresa);
    Query mover(FConexao.DBConexao, QStringLiteral("UPDATE VENDAS SET ID_CAIXA = :A WHERE CODIGO = :V"));
    mover.param(QStringLiteral("A")).setInteger(aIDCaixaAberto);
    mover.param(QStringLiteral("V")).setInteger(aIDVenda);
    mover.execute();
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
    // The row lock: a second attachment concluding or recovering the same sale waits here, then
    // fails on the conflict or finds the movements written.
    Query trava(FConexao.DBConexao, QStringLiteral("UPDATE VENDAS SET CODIGO = CODIGO WHERE CODIGO = :V"));
    trava.param(QStringLiteral("V")).setInteger(aIDVenda);
    trava.execute();
    if (trava.rowsAffected() == 0)
        return TFinal::Inexistente;
    if (Registro.VendaTemPostagem(aIDVenda))
        return TFinal::JaConcluida;

    if (!Registro.FTipoVendaFiscal) {
        // A non-fiscal sale's number is its id, written with its conclusion: the postings below
        // read it in this transaction.
        Query q(FConexao.DBConexao, QStringLiteral("UPDATE VENDAS SET STATUS = 'FATURADO', NFE_TRANSMITIDO = 'NAO', "
                                                   "NUMERO_NOTAFISCAL = IIF(COALESCE(NUMERO_NOTAFISCAL, 0) = 0, "
                                                   "CODIGO, NUMERO_NOTAFISCAL) "
                                                   "WHERE CODIGO = :V AND STATUS = 'ABERTO'"));
        q.param(QStringLiteral("V")).setInteger(aIDVenda);
        q.execute();
    }
    MoverParaCaixaAberto(aIDVenda, aIDCaixaAberto);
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
    return TFinal::Concluida;
}

int TConclusaoVenda::RegistrarPagamentosPendentes(const QString& aTerminal, int aIDCaixa, int aIDCaixaAberto)
{
    const bool porTerminal = !aTerminal.isEmpty();
    Query q(FConexao.DBConexao,
            QStringLiteral("SELECT V.CODIGO, V.TIPO_NF FROM VENDAS V WHERE V.EMPRESA = :E "
                           "AND V.STATUS IN ('FATURADO', 'TRANSMITIDO', 'CONTIGENCIA') AND V.TIPO_NF IN ('PDV', 'NFCE') "
                           "AND V.OPERACAO = 'SAIDA' AND V.VALORRECEBIDO > 0 AND %1 "
                           "AND NOT EXISTS (SELECT 1 FROM CAIXA_MOVIMENTO M WHERE M.ID_VENDA = V.CODIGO) "
                           "ORDER BY V.CODIGO")
                .arg(porTerminal ? QStringLiteral("V.NOME_TERMINAL = :F") : QStringLiteral("V.ID_CAIXA = :F")));
    q.param(QStringLiteral("E")).setInteger(SessaoEmpresa ? SessaoEmpresa->DadosEmpresa().EMPRESA : 0);
    if (porTerminal)
        q.param(QStringLiteral("F")).setString(aTerminal);
    else
        q.param(QStringLiteral("F")).setInteger(aIDCaixa);
    QList<std::pair<int, bool>> vendas;
    for (q.open(); !q.eof(); q.next())
        vendas.append({q.field(0).asInteger(), q.field(1).asString() == u"NFCE"});
    q.close();

    const bool fiscalDaTela = Registro.FTipoVendaFiscal;
    int postadas = 0;
    for (const auto& [venda, fiscal] : vendas) {
        Registro.FTipoVendaFiscal = fiscal;
        try {
            if (Finalizar(venda, aIDCaixaAberto) == TFinal::Concluida) {
                ++postadas;
                TGerenciadorLog::LogarSistema(Registro.FUsuario.ID, QStringLiteral("PDV"), QStringLiteral("FrmPDV"),
                                              QStringLiteral("PDV_POSTAGEM_RECUPERADA"),
                                              QStringLiteral("Pagamentos da venda %1 lançados no caixa %2.")
                                                  .arg(venda)
                                                  .arg(Registro.FVenda.ID_CAIXA),
                                              TNivelLog::nlWarn);
            }
        } catch (const std::exception& e) {
            // Another attachment holding the sale, or a refused row: that sale waits for the next
            // recovery, the others go on.
            TGerenciadorLog::LogarSistema(Registro.FUsuario.ID, QStringLiteral("PDV"), QStringLiteral("FrmPDV"),
                                          QStringLiteral("PDV_POSTAGEM_RECUPERADA"),
                                          QStringLiteral("Falha ao lançar os pagamentos da venda %1: %2")
                                              .arg(venda)
                                              .arg(QString::fromUtf8(e.what())),
                                          TNivelLog::nlError);
        }
    }
    Registro.FTipoVendaFiscal = fiscalDaTela;
    return postadas;
}
