#include "fiscal/emissao/TConferenciaNFeAutorizada.h"

#include <optional>

#include <QMap>

#include "core/TUtilitarios.h"
#include "fiscal/emissao/GeracaoDFe.h"
#include "nfe/model/TNFe.h"
#include "nfe/model/codes/ConversaoNFePagTransp.h"
#include "platform/db/Query.h"
#include "platform/money/Currency.h"
#include "platform/money/TDateTime.h"

namespace {

// Money as the user reads it: two decimals, four when the value has them (a unit price).
QString Dinheiro(const Currency& AValor)
{
    return QStringLiteral("R$ ")
        + AValor.toText(AValor.arredondarABNT(2) == AValor ? 2 : 4, true);
}

// "<o que>: <autorizada> na NF-e autorizada, <venda> na venda"
QString Linha(const QString& AOque, const QString& AAutorizada, const QString& AVenda)
{
    return QStringLiteral("%1: %2 na NF-e autorizada, %3 na venda").arg(AOque, AAutorizada, AVenda);
}

QString Descricao(TnfFormaPagamento AForma)
{
    const QString d = FormaPagamentoToDescricao(AForma);
    return d.isEmpty() ? FormaPagamentoToStr(AForma) : d;
}

// One item row of the sale, as the builder reads it into the document.
struct TItemVenda
{
    QString Produto;
    QString Descricao;
    Currency Quantidade;
    Currency Unitario;
    Currency Desconto;
};

void CompararItens(Connection& AConexao, int AVenda, int AEmpresa, const TNFe& ANFe, QStringList& ADiferencas)
{
    // The rows the builder reads, in its order.
    QMap<int, TItemVenda> itens;
    Query q(AConexao, QStringLiteral("SELECT ITEM, ID_PRODUTO, DESCRICAO, QUANTIDADE, VLR_UNIT, VLR_DESCONTO FROM "
                                     "VENDAS_ITENS WHERE CODIGO = :CODIGO AND EMPRESA = :EMPRESA ORDER BY ITEM"));
    q.param(QStringLiteral("CODIGO")).setInteger(AVenda);
    q.param(QStringLiteral("EMPRESA")).setInteger(AEmpresa);
    for (q.open(); !q.eof(); q.next()) {
        TItemVenda i;
        i.Produto = q.field(QStringLiteral("ID_PRODUTO")).asString().trimmed();
        i.Descricao = q.field(QStringLiteral("DESCRICAO")).asString().trimmed();
        i.Quantidade = q.field(QStringLiteral("QUANTIDADE")).asCurrency().arredondarABNT(4);
        i.Unitario = q.field(QStringLiteral("VLR_UNIT")).asCurrency();
        // The document carries the discount at two decimals, and none on an item of no quantity.
        i.Desconto = i.Quantidade > Currency() ? q.field(QStringLiteral("VLR_DESCONTO")).asCurrency().arredondarABNT(2)
                                               : Currency();
        itens.insert(q.field(QStringLiteral("ITEM")).asInteger(), i);
    }
    q.close();

    QList<int> vistos;
    for (int d = 0; d < ANFe.Det.Count(); ++d) {
        const TProd& p = ANFe.Det[d].Prod;
        const QString item = QStringLiteral("item %1 (%2)").arg(p.nItem).arg(p.xProd.trimmed());
        const auto linha = itens.constFind(p.nItem);
        if (linha == itens.constEnd()) {
            ADiferencas << item + QStringLiteral(": na NF-e autorizada, não na venda");
            continue;
        }
        vistos << p.nItem;
        const TItemVenda& v = *linha;
        if (p.cProd.trimmed() != v.Produto)
            ADiferencas << Linha(item + QStringLiteral(", produto"), p.cProd.trimmed(),
                                 v.Produto + (v.Descricao.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(v.Descricao)));
        if (p.qCom != v.Quantidade)
            ADiferencas << Linha(item + QStringLiteral(", quantidade"), p.qCom.toText(4, true), v.Quantidade.toText(4, true));
        // vUnCom is written with the price's four decimals.
        const Currency unitario = Currency::fromDouble(p.vUnCom);
        if (unitario != v.Unitario)
            ADiferencas << Linha(item + QStringLiteral(", valor unitário"), Dinheiro(unitario), Dinheiro(v.Unitario));
        if (p.vDesc != v.Desconto)
            ADiferencas << Linha(item + QStringLiteral(", desconto"), Dinheiro(p.vDesc), Dinheiro(v.Desconto));
    }
    for (auto i = itens.constBegin(); i != itens.constEnd(); ++i)
        if (!vistos.contains(i.key()))
            ADiferencas << QStringLiteral("item %1 (%2): na venda, não na NF-e autorizada").arg(i.key()).arg(i->Descricao);
}

// The instalments the payment tab generated (what the document's billing group lists), matched
// by their number: neither a remainder a partial receipt left nor a title cancelled. Their count
// and amounts are what was sent; a due date the office put off afterwards in the receivables
// window, and the order the titles now come in, are the office's business with the customer and
// not a difference between the document and the sale.
void CompararParcelas(Connection& AConexao, int AVenda, int AEmpresa, const TNFe& ANFe, QStringList& ADiferencas)
{
    QMap<QString, Currency> parcelas;
    Currency naVenda;
    int titulos = 0;
    Query q(AConexao, QStringLiteral("SELECT PARCELA, VALOR FROM FIN_CTARECEBER WHERE IDVENDA = :VENDA AND "
                                     "EMPRESA = :EMPRESA AND COALESCE(QUITADO, 'NAO') <> 'CENCELADO' AND "
                                     "COALESCE(COMPLEMENTAR, 'NAO') <> 'SIM' AND ID_TITULO_ORIGEM IS NULL"));
    q.param(QStringLiteral("VENDA")).setInteger(AVenda);
    q.param(QStringLiteral("EMPRESA")).setInteger(AEmpresa);
    for (q.open(); !q.eof(); q.next()) {
        const QString numero = TUtilitarios::ZeroEsquerda(q.field(QStringLiteral("PARCELA")).asString().trimmed(), 3);
        const Currency valor = q.field(QStringLiteral("VALOR")).asCurrency();
        parcelas[numero] += valor;
        naVenda += valor;
        ++titulos;
    }
    q.close();

    Currency naNota;
    for (int i = 0; i < ANFe.Cobr.Dup.Count(); ++i)
        naNota += ANFe.Cobr.Dup[i].vDup;
    if (ANFe.Cobr.Dup.Count() != titulos) {
        ADiferencas << Linha(QStringLiteral("parcelas"), QString::number(ANFe.Cobr.Dup.Count()), QString::number(titulos));
        if (naNota != naVenda)
            ADiferencas << Linha(QStringLiteral("total das parcelas"), Dinheiro(naNota), Dinheiro(naVenda));
        return;
    }
    QStringList vistas;
    for (int i = 0; i < ANFe.Cobr.Dup.Count(); ++i) {
        const TDupCollectionItem& a = ANFe.Cobr.Dup[i];
        const QString numero = a.nDup.trimmed();
        const QString parcela = QStringLiteral("parcela %1").arg(numero);
        const auto titulo = parcelas.constFind(numero);
        if (titulo == parcelas.constEnd()) {
            ADiferencas << parcela + QStringLiteral(": na NF-e autorizada, não na venda");
            continue;
        }
        vistas << numero;
        if (a.vDup != *titulo)
            ADiferencas << Linha(parcela + QStringLiteral(", valor"), Dinheiro(a.vDup), Dinheiro(*titulo));
    }
    for (auto t = parcelas.constBegin(); t != parcelas.constEnd(); ++t)
        if (!vistas.contains(t.key()))
            ADiferencas << QStringLiteral("parcela %1: na venda, não na NF-e autorizada").arg(t.key());
}

} // namespace

QStringList TConferenciaNFeAutorizada::Diferencas(Connection& AConexao, int AVenda, const TNFe& ANFe)
{
    Query venda(AConexao, QStringLiteral("SELECT V.EMPRESA, V.TOTAL_NF, F.TIPO_PAGAMENTO FROM VENDAS V LEFT JOIN "
                                         "CAD_FORMAPAGTO F ON F.CODIGO = V.ID_FORMAPAGTO WHERE V.CODIGO = :CODIGO"));
    venda.param(QStringLiteral("CODIGO")).setInteger(AVenda);
    venda.open();
    if (venda.isEmpty())
        return {QStringLiteral("a venda %1 não foi encontrada").arg(AVenda)};
    const int empresa = venda.field(QStringLiteral("EMPRESA")).asInteger();
    const Currency total = venda.field(QStringLiteral("TOTAL_NF")).asCurrency().arredondarABNT(2);
    const std::optional<TnfFormaPagamento> forma =
        GeracaoDFe::FormaPagamento(venda.field(QStringLiteral("TIPO_PAGAMENTO")).asString());
    venda.close();

    QStringList d;
    CompararItens(AConexao, AVenda, empresa, ANFe, d);

    // The sale's total holds the selective tax, which the document keeps out of vNF (its own total).
    const Currency autorizado =
        ANFe.Total.ICMSTot.vNF + Currency::fromDouble(ANFe.Total.ISTot.vIS).arredondarABNT(2);
    if (autorizado != total)
        d << Linha(QStringLiteral("total"), Dinheiro(autorizado), Dinheiro(total));

    // A document without payment (a return, an adjustment) carries no kind to compare.
    using F = TnfFormaPagamento;
    if (ANFe.pag.Count() > 0 && ANFe.pag[0].tPag != F::fpSemPagamento && forma && ANFe.pag[0].tPag != *forma)
        d << Linha(QStringLiteral("pagamento"), Descricao(ANFe.pag[0].tPag), Descricao(*forma));
    const bool aPrazo = forma == F::fpCreditoLoja || forma == F::fpBoletoBancario;
    if (aPrazo || ANFe.Cobr.Dup.Count() > 0)
        CompararParcelas(AConexao, AVenda, empresa, ANFe, d);
    return d;
}
