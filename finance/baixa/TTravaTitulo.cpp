/*
 * Guards a hand edit of a payable or receivable title inside the caller's transaction.
 * TravarAberto reads the title's QUITADO state with a row lock and raises TErroBaixa when the
 * title is held elsewhere, missing or no longer open, taking the reason from MotivoFechado.
 * ValorEditado is called after that lock and picks the value the edit writes. A title whose sale
 * or purchase counts its value keeps the stored value, and any change to it is refused with
 * instructions. CondicaoAberto and MensagemNaoGravado back the UPDATE that follows.
 */
#include "finance/baixa/TTravaTitulo.h"

#include "finance/baixa/TBaixaTitulo.h"
#include "finance/baixa/TCalculoBaixa.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/money/Format.h"

const QString TTravaTitulo::CondicaoAberto = QStringLiteral("COALESCE(QUITADO, 'NAO') = 'NAO'");
const QString TTravaTitulo::MensagemNaoGravado =
    QStringLiteral("Este título mudou em outro terminal e a alteração não foi gravada. Atualize a lista.");

QString TTravaTitulo::MotivoFechado(const QString& AQuitado)
{
    // Trimmed and upper-cased, so " sim" and "Sim" both match SIM. An empty state counts as open,
    // like a null that the lock query's COALESCE turns into 'NAO'.
    const QString estado = AQuitado.trimmed().toUpper();
    if (estado.isEmpty() || estado == u"NAO")
        return {};
    if (estado == u"SIM")
        return QStringLiteral("Este título já foi baixado e não pode ser alterado. Para alterá-lo, estorne a baixa "
                              "primeiro.");
    // A receivable cancelled with its sale is marked 'CENCELADO'.
    if (estado == u"CENCELADO" || estado == u"CANCELADO")
        return QStringLiteral("Este título foi cancelado com a sua venda e não pode ser alterado.");
    // Any other non-empty state is refused too, and the message shows the upper-cased state in
    // parentheses.
    return QStringLiteral("Este título não está em aberto (%1) e não pode ser alterado.").arg(estado);
}

void TTravaTitulo::TravarAberto(Connection& AConexao, const QString& ATabela, int ACodigo, int AEmpresa)
{
    // The table name is formatted into the SQL because a name cannot be a bound parameter, so only
    // the fixed table names may be passed. WITH LOCK holds the row until the caller's transaction
    // ends.
    Query q(AConexao, QStringLiteral("SELECT COALESCE(QUITADO, 'NAO') FROM %1\n"
                                     "WHERE CODIGO = :CODIGO AND EMPRESA = :EMPRESA\n"
                                     "WITH LOCK")
                          .arg(ATabela));
    q.param(QStringLiteral("CODIGO")).setInteger(ACodigo);
    q.param(QStringLiteral("EMPRESA")).setInteger(AEmpresa);
    try {
        q.open();
    } catch (const DbError& e) {
        // Another terminal settles, reverses or edits it right now.
        if (e.isLockConflict())
            throw TErroBaixa(TBaixaTitulo::MensagemTituloEmUso);
        throw;
    }
    // No row matches this code within this company.
    if (q.eof())
        throw TErroBaixa(QStringLiteral("Título %1 não encontrado.").arg(ACodigo));
    const QString motivo = MotivoFechado(q.field(0).asString());
    if (!motivo.isEmpty())
        throw TErroBaixa(motivo);
}

Currency TTravaTitulo::ValorEditado(Connection& AConexao, const QString& ATabela, int ACodigo, Currency ANovo)
{
    // Only the exact name FIN_CTARECEBER selects the receivable query; any other name reads
    // FIN_CTAPAGAR.
    const bool receber = ATabela == u"FIN_CTARECEBER";
    // The same rule as the income statement's (VIEW_DRE_TITULOS.CONTA_VALOR).
    Query q(AConexao, receber ? QStringLiteral("SELECT VALOR, COALESCE(IDVENDA, 0) AS ORIGEM, 'NAO' AS PROPRIO\n"
                                               "FROM FIN_CTARECEBER WHERE CODIGO = :CODIGO")
                              : QStringLiteral("SELECT F.VALOR, COALESCE(F.IDCOMPRA, 0) AS ORIGEM, V.CONTA_VALOR AS PROPRIO\n"
                                               "FROM FIN_CTAPAGAR F JOIN VIEW_PAGAR_CONTA_VALOR V ON V.CODIGO = F.CODIGO\n"
                                               "WHERE F.CODIGO = :CODIGO"));
    q.param(QStringLiteral("CODIGO")).setInteger(ACodigo);
    q.open();
    // A row that is not found is not refused here; the new value passes through.
    if (q.eof())
        return ANovo;
    const Currency guardado = q.field(QStringLiteral("VALOR")).asCurrency();
    const int origem = q.field(QStringLiteral("ORIGEM")).asInteger();
    // ORIGEM 0 means no sale or purchase. PROPRIO 'SIM' means the view counts the payable's value
    // as its own, so either case takes ANovo. A receivable always reads 'NAO', so a receivable
    // with a sale is always checked.
    if (origem <= 0 || q.field(QStringLiteral("PROPRIO")).asString() == u"SIM")
        return ANovo;
    // At the cent as the edit window showed it and the settlement takes it (the cents where the
    // origin keeps its total): the only value that leaves the title as it is.
    const Currency centavos = TBaixaTitulo::ValorMostrado(AConexao, ATabela, ACodigo, guardado);
    // Keeping what the window showed writes back the stored value, including any fraction of a
    // cent, so the row stays as it was rather than being rounded.
    if (ANovo == centavos)
        return guardado;
    // Any other value is refused. The message names the sale or purchase number and the value to
    // restore, in the same "R$ #,##0.00" form as ContasBancarias::Moeda.
    const QString valor = QStringLiteral("R$ ") + FormatFloat(u"#,##0.00", centavos);
    throw TErroBaixa(QStringLiteral("Este título é da %1 %2, que conta pelo seu total: o seu valor (%3) não muda aqui, "
                                    "senão os títulos da %1 deixam de somar esse total. Um acréscimo ou um abatimento "
                                    "entra na baixa, como juros, multa ou desconto. Volte o valor para %3 e salve com "
                                    "F5. Nada foi gravado.")
                         .arg(receber ? QStringLiteral("venda") : QStringLiteral("compra"))
                         .arg(origem)
                         .arg(valor));
}
