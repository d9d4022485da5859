#include "core/TPagamentosVenda.h"

#include "core/caixa/TOrdemTravas.h"
#include "platform/db/Query.h"

bool TPagamentosVenda::TomaPagamentos(TSituacaoVenda::TSituacao ASituacao)
{
    return TSituacaoVenda::Respostas(ASituacao).TomaPagamentos;
}

TSituacaoVenda::TLeitura TPagamentosVenda::Travar(Connection& AConexao, int AIDVenda)
{
    // The update is the lock, the sale's row first: a writer that changes the sale's state waits
    // for this transaction, or this one for it, and the second reads what the first left.
    Query trava(AConexao, QStringLiteral("UPDATE VENDAS SET CODIGO = CODIGO WHERE CODIGO = :V"));
    trava.param(QStringLiteral("V")).setInteger(AIDVenda);
    TOrdemTravas::NomeandoVenda(AIDVenda, [&] { trava.execute(); });
    if (trava.rowsAffected() != 1)
        return {};
    return TSituacaoVenda::Ler(AConexao, AIDVenda);
}

void TPagamentosVenda::Exigir(Connection& AConexao, int AIDVenda)
{
    const TSituacaoVenda::TLeitura venda = Travar(AConexao, AIDVenda);
    if (!TomaPagamentos(venda))
        throw TVendaSemPagamentos(Mensagem(AIDVenda, venda));
}

QString TPagamentosVenda::Mensagem(int AIDVenda, const TSituacaoVenda::TLeitura& AVenda)
{
    if (!AVenda.Existe)
        return QStringLiteral("A venda %1 não existe mais: nenhum pagamento dela foi gravado nem excluído.").arg(AIDVenda);
    return QStringLiteral("A venda %1 não recebe mais pagamentos (%2): nenhum pagamento dela foi gravado nem excluído.")
        .arg(AIDVenda)
        .arg(QString::fromUtf8(TSituacaoVenda::Respostas(AVenda).Descricao));
}
