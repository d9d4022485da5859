#include "core/caixa/TCancelamentoFinanceiroVenda.h"

#include <QList>

#include "core/TUtilitarios.h"
#include "core/TdmConexao.h"
#include "platform/db/Query.h"
#include "platform/db/TransactionGuard.h"
#include "platform/money/Currency.h"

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

    // The sale's PIX leaves the bank as its cash leaves the register: what its movements still
    // credit to each account goes out by a debit of the same account (the statement keeps both
    // lines), and the account's balance with it. Run again, nothing is left to take out.
    Query pix(conexao, QStringLiteral(
        "SELECT M.CTA_CORRENTE, MAX(M.EMPRESA), SUM(COALESCE(M.VLR_CREDITO, 0) - COALESCE(M.VLR_DEBITO, 0))\n"
        "FROM CONTA_CORRENTE_MOVIMENTO M WHERE M.ID_VENDA = :VENDA AND M.EFETIVADO = 'SIM'\n"
        "GROUP BY M.CTA_CORRENTE HAVING SUM(COALESCE(M.VLR_CREDITO, 0) - COALESCE(M.VLR_DEBITO, 0)) > 0"));
    pix.param(QStringLiteral("VENDA")).setInteger(AIdVenda);
    struct Estorno
    {
        int conta;
        int empresa;
        Currency valor;
    };
    QList<Estorno> estornos;
    for (pix.open(); !pix.eof(); pix.next())
        estornos.append({pix.field(0).asInteger(), pix.field(1).asInteger(), pix.field(2).asCurrency()});
    pix.close();
    for (const Estorno& e : estornos) {
        Query debito(conexao, QStringLiteral(
            "INSERT INTO CONTA_CORRENTE_MOVIMENTO (EMPRESA, CTA_CORRENTE, DATA, DATA_VENCIMENTO, DC, VLR_CREDITO,\n"
            "  VLR_DEBITO, DOCUMENTO, HISTORICO, EFETIVADO, MES, ANO, ID_VENDA, DATA_ATUALIZACAO)\n"
            "VALUES (:EMPRESA, :CONTA, CURRENT_DATE, CURRENT_DATE, 'DEBITO', 0, :VALOR, :DOCUMENTO, :HISTORICO, 'SIM',\n"
            "  EXTRACT(MONTH FROM CURRENT_DATE), EXTRACT(YEAR FROM CURRENT_DATE), :VENDA, CURRENT_TIMESTAMP)"));
        debito.param(QStringLiteral("EMPRESA")).setInteger(e.empresa);
        debito.param(QStringLiteral("CONTA")).setInteger(e.conta);
        debito.param(QStringLiteral("VALOR")).setCurrency(e.valor);
        debito.param(QStringLiteral("DOCUMENTO")).setString(QString::number(AIdVenda));
        debito.param(QStringLiteral("HISTORICO")).setString(QStringLiteral("ESTORNO PIX | VENDA CANCELADA: %1").arg(AIdVenda));
        debito.param(QStringLiteral("VENDA")).setInteger(AIdVenda);
        debito.execute();
        Query saldo(conexao, QStringLiteral("UPDATE CONTA_CORRENTE SET SALDO = COALESCE(SALDO, 0) - :VALOR,\n"
                                            "  DATA_ATUALIZACAO = CURRENT_TIMESTAMP\n"
                                            "WHERE CODIGO = :CONTA AND EMPRESA = :EMPRESA"));
        saldo.param(QStringLiteral("VALOR")).setCurrency(e.valor);
        saldo.param(QStringLiteral("CONTA")).setInteger(e.conta);
        saldo.param(QStringLiteral("EMPRESA")).setInteger(e.empresa);
        saldo.execute();
    }
    guarda.commit();
}
