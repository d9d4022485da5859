#include "core/caixa/TCancelamentoFinanceiroVenda.h"

#include "core/TUtilitarios.h"
#include "core/TdmConexao.h"
#include "platform/db/Query.h"
#include "platform/db/TransactionGuard.h"

void TCancelamentoFinanceiroVenda::Aplicar(int AIdVenda)
{
    if (AIdVenda <= 0)
        return;
    Connection& conexao = ConexaoDoPrograma();
    TransactionGuard guarda(conexao);
    // Open receivables become cancelled ('CENCELADO', reason 999) as an NF-e's always did.
    TUtilitarios::CencelaParcela(AIdVenda);

    // A card receivable still open will never be paid by the card company; a settled one was.
    Query cartoes(conexao, QStringLiteral("DELETE FROM FIN_CARTAO WHERE IDVENDA = :VENDA "
                                          "AND COALESCE(QUITADO, 'NAO') <> 'SIM'"));
    cartoes.param(QStringLiteral("VENDA")).setInteger(AIdVenda);
    cartoes.execute();

    // The payments the sale posted (each movement names the sale) leave force; a receivable paid
    // into the register names its title, not the sale, and stays.
    Query caixa(conexao, QStringLiteral(
        "UPDATE CAIXA_MOVIMENTO M SET M.ESTORNADO = 'SIM', "
        "M.OBSERVACOES = LEFT(TRIM(COALESCE(M.OBSERVACOES, '') || ' VENDA CANCELADA'), 255) "
        "WHERE M.ID_VENDA = :VENDA AND COALESCE(M.ESTORNADO, 'NAO') <> 'SIM' "
        "AND EXISTS (SELECT 1 FROM CAIXA C WHERE C.ID = M.ID_CAIXA AND C.STATUS = 'ABERTO')"));
    caixa.param(QStringLiteral("VENDA")).setInteger(AIdVenda);
    caixa.execute();
    guarda.commit();
}
