/*
 * Decides whether a sale's document is paid and how much: both SemPagamento overloads single out
 * the adjustment and the return, TotalDocumento rounds and takes the selective tax off, and
 * ValorAPagar reads the sale and joins the two.
 */
#include "fiscal/emissao/DinheiroNFe.h"

#include "core/TDadosEmpresa.h"
#include "core/TSessaoEmpresa.h"
#include "platform/db/Query.h"

namespace DinheiroNFe {

bool SemPagamento(const QString& AFinalidade)
{
    const QString f = AFinalidade.trimmed();
    return f == u"2" || f == u"3";
}

bool SemPagamento(TnfFinalidadeNFe AFinalidade)
{
    return AFinalidade == TnfFinalidadeNFe::fnAjuste || AFinalidade == TnfFinalidadeNFe::fnDevolucao;
}

Currency TotalDocumento(Currency ATOTAL_NF, Currency AVLR_IS, bool AReforma)
{
    const Currency total = ATOTAL_NF.arredondarABNT(2);
    return AReforma ? total - AVLR_IS.arredondarABNT(2) : total;
}

Currency ValorAPagar(Connection& AConexao, int AVenda)
{
    Query q(AConexao, QStringLiteral("SELECT FINALIDADE, TOTAL_NF, VLR_IS FROM VENDAS WHERE CODIGO = :CODIGO"));
    q.param(QStringLiteral("CODIGO")).setInteger(AVenda);
    q.open();
    // A missing sale returns 0 before any of its totals are read.
    if (q.isEmpty() || SemPagamento(q.field(0).asString()))
        return {};
    // No session or no selected company counts as the reform being off.
    const bool reforma = SessaoEmpresa && SessaoEmpresa->EmpresaSelecionada()
                         && SessaoEmpresa->DadosEmpresa().GERA_REFORMA_TRIBUTARIA == u"SIM";
    return TotalDocumento(q.field(1).asCurrency(), q.field(2).asCurrency(), reforma);
}

} // namespace DinheiroNFe
