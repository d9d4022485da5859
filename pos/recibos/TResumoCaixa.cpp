#include "pos/recibos/TResumoCaixa.h"

#include <utility>

#include "core/TUtilitarios.h"
#include "platform/db/Query.h"
#include "platform/money/Clock.h"
#include "platform/money/Currency.h"
#include "platform/money/Format.h"
#include "pos/recibos/TextoRecibo.h"

namespace {

using TextoRecibo::Direita;
using TextoRecibo::Valor;
using U = TUtilitarios;

constexpr int L = TResumoCaixa::Largura;

QString brancos(int n) { return QString(n, u' '); }

// Label in 50, a blank, amount in 10.
QString linhaValor(const QString& rotulo, Currency v) { return TextoRecibo::RotuloValor(rotulo, 51, Valor(v), 10); }

// The company, operator and register filters: the register always, so that no register open
// sums nothing rather than every sale ever made.
QString filtros(const char* prefixo, const TResumoCaixa::TFiltro& f)
{
    const QString p = QString::fromLatin1(prefixo);
    QString sql = QStringLiteral(" AND %1EMPRESA = :EMPRESA AND %1ID_CAIXA = :CAIXA").arg(p);
    if (f.IDUsuario > 0)
        sql += QStringLiteral(" AND %1ID_USUARIO = :USUARIO").arg(p);
    return sql;
}

void ligarFiltros(Query& q, const TResumoCaixa::TFiltro& f)
{
    q.param(QStringLiteral("EMPRESA")).setInteger(f.IDEmpresa);
    q.param(QStringLiteral("CAIXA")).setInteger(f.IDCaixa);
    if (f.IDUsuario > 0)
        q.param(QStringLiteral("USUARIO")).setInteger(f.IDUsuario);
}

struct TTotaisVendas
{
    Currency Total, Desconto;
};

} // namespace

QStringList TResumoCaixa::Linhas(const TFiltro& aFiltro) const
{
    // The register's sales as the database's one definition has them, the same the cash book's
    // summary counts: in force (an NFC-e in contingency, and an NF-e issued on the register,
    // included), or cancelled by any path. The ICMS block reads the items of the same sales in
    // force, so that it covers the sales of the totals above it.
    const QString doCaixa = filtros("", aFiltro);
    auto totais = [&](const QString& visao) {
        Query vendas(FConexao, QStringLiteral("SELECT COALESCE(SUM(TOTAL_NF), 0) AS TOTAL_NF, "
                                              "COALESCE(SUM(VLR_DESCONTO), 0) AS VLR_DESCONTO FROM %1 WHERE 1 = 1")
                                   .arg(visao) +
                               doCaixa);
        ligarFiltros(vendas, aFiltro);
        vendas.open();
        return TTotaisVendas{vendas.field(QStringLiteral("TOTAL_NF")).asCurrency(),
                             vendas.field(QStringLiteral("VLR_DESCONTO")).asCurrency()};
    };
    const TTotaisVendas saida = totais(QStringLiteral("VIEW_VENDAS_VIGENTES"));
    const Currency cancelamentos = totais(QStringLiteral("VIEW_VENDAS_CANCELADAS")).Total;

    Query icms(FConexao,
               QStringLiteral("SELECT ICMS, SUM(VLR_TOTAL) AS VLR_TOTAL, SUM(VLR_ICMS) AS VLR_ICMS "
                              "FROM VIEW_VENDAS_ITENS_VIGENTES WHERE 1 = 1") +
                   doCaixa + QStringLiteral(" GROUP BY ICMS ORDER BY ICMS"));
    ligarFiltros(icms, aFiltro);

    // Count and amount of the register's movements of one kind; the values are fixed texts.
    auto movimentos = [&](const char* tipo, const char* valor) {
        Query q(FConexao, QStringLiteral("SELECT COUNT(*) AS QTDE, COALESCE(SUM(%1), 0) AS VALOR FROM CAIXA_MOVIMENTO "
                                         "WHERE TIPO_MOVIMENTO = '%2' AND STATUS_MOVIMENTO = 'ATIVO' AND ESTORNADO = 'NAO'")
                                  .arg(QString::fromLatin1(valor), QString::fromLatin1(tipo)) +
                              filtros("", aFiltro));
        ligarFiltros(q, aFiltro);
        q.open();
        return std::pair{q.field(QStringLiteral("QTDE")).asInteger(), q.field(QStringLiteral("VALOR")).asCurrency()};
    };
    const auto [qtdeSuprimento, suprimento] = movimentos("SUPRIMENTO", "VLR_CREDITO - VLR_DEBITO");
    const auto [qtdeSangria, sangria] = movimentos("SANGRIA", "VLR_DEBITO");

    // The payment lines are the register's sales' money in force, kind by kind, as the closing
    // reads the movements (a down payment of the store credit in its cash): together they are
    // what the sales took in, "Venda Liquida". The drawer is the cash the movements in force hold
    // (the opening float is the closing's own line): the sales' cash, the supplies less the
    // withdrawals, and the cash the register took in or handed back otherwise (a receivable
    // received in money, a cancelled sale's cash handed back). Every line is filtered alike.
    Query gaveta(FConexao, QStringLiteral(
        "SELECT "
        "COALESCE(SUM(IIF(%1 AND ESPECIE = 'DINHEIRO', VLR_CREDITO - VLR_DEBITO, 0)), 0) AS DINHEIRO, "
        "COALESCE(SUM(IIF(%1 AND ESPECIE = 'C-CREDITO', VLR_CREDITO - VLR_DEBITO, 0)), 0) AS CREDITO, "
        "COALESCE(SUM(IIF(%1 AND ESPECIE = 'C-DEBITO', VLR_CREDITO - VLR_DEBITO, 0)), 0) AS DEBITO, "
        "COALESCE(SUM(IIF(%1 AND ESPECIE = 'PIX', VLR_CREDITO - VLR_DEBITO, 0)), 0) AS PIX, "
        "COALESCE(SUM(IIF(%1 AND ESPECIE = 'CHEQUE', VLR_CREDITO - VLR_DEBITO, 0)), 0) AS CHEQUE, "
        "COALESCE(SUM(IIF(%1 AND ESPECIE = 'PRAZO', VLR_CREDITO - VLR_DEBITO, 0)), 0) AS PRAZO, "
        "COALESCE(SUM(IIF(%1 AND COALESCE(ESPECIE, '') NOT IN ('DINHEIRO', 'C-CREDITO', 'C-DEBITO', 'PIX', 'CHEQUE', "
        "'PRAZO'), VLR_CREDITO - VLR_DEBITO, 0)), 0) AS OUTROS, "
        "COALESCE(SUM(IIF(ESPECIE = 'DINHEIRO' AND TIPO_MOVIMENTO IS DISTINCT FROM 'ABERTURA', "
        "VLR_CREDITO - VLR_DEBITO, 0)), 0) AS GAVETA "
        "FROM CAIXA_MOVIMENTO WHERE STATUS_MOVIMENTO = 'ATIVO' AND ESTORNADO = 'NAO'")
                               .arg(QStringLiteral("(COALESCE(ID_VENDA, 0) > 0 AND TIPO_MOVIMENTO IS DISTINCT FROM "
                                                   "'ESTORNO VENDA')")) +
                           filtros("", aFiltro));
    ligarFiltros(gaveta, aFiltro);
    gaveta.open();
    const auto campo = [&gaveta](const char* nome) { return gaveta.field(QString::fromLatin1(nome)).asCurrency(); };
    const Currency dinheiro = campo("DINHEIRO");
    const QList<std::pair<QString, Currency>> pagamentos{
        {QStringLiteral("Dinheiro"), dinheiro},          {QStringLiteral("TEFPos-Credito"), campo("CREDITO")},
        {QStringLiteral("TEFPos-Debito"), campo("DEBITO")}, {QStringLiteral("PIX"), campo("PIX")},
        {QStringLiteral("Cheque"), campo("CHEQUE")},     {QStringLiteral("Crediario"), campo("PRAZO")},
        {QStringLiteral("Outros"), campo("OUTROS")}};
    const Currency totalGaveta = campo("GAVETA");
    gaveta.close();
    Currency totalVendas;
    for (const auto& [rotulo, valor] : pagamentos)
        totalVendas += valor;
    // What the drawer took in or handed back apart from the sales, the supplies and the
    // withdrawals.
    const Currency outrosDinheiro = totalGaveta - dinheiro - suprimento + sangria;

    const Currency bruta = saida.Total + cancelamentos + saida.Desconto;

    QStringList l;
    l << QStringLiteral("RESUMO FINANCEIRO")
      << QStringLiteral("MOVIMENTO DO DIA: ") + FormatDateTime(u"dd/mm/yyyy hh:nn:ss", Clock::now()) << QString();

    l << TextoRecibo::Titulo(QStringLiteral(" TOTALIZADORES "), L) << linhaValor(QStringLiteral("=Venda Bruta"), bruta)
      << linhaValor(QStringLiteral("-Descontos"), saida.Desconto)
      << linhaValor(QStringLiteral("-Cancelamentos"), cancelamentos)
      << linhaValor(QStringLiteral("=Venda Liquida"), saida.Total) << QStringLiteral(" ");

    l << TextoRecibo::Titulo(QStringLiteral(" I C M S "), L)
      << U::AlinhaEsquerda(QStringLiteral("TOTALIZADOR"), 30) + U::AlinhaEsquerda(QStringLiteral("   Imposto"), 15) +
             brancos(5) + U::AlinhaEsquerda(QStringLiteral("Base Calculo"), 12);
    Currency totalIcms;
    Currency totalBase;
    for (icms.open(); !icms.eof(); icms.next()) {
        const Currency imposto = icms.field(QStringLiteral("VLR_ICMS")).asCurrency();
        const Currency base = icms.field(QStringLiteral("VLR_TOTAL")).asCurrency();
        totalIcms += imposto;
        totalBase += base;
        l << U::AlinhaEsquerda(U::AlinhaEsquerda(Valor(icms.field(QStringLiteral("ICMS")).asCurrency()), 6), 30) +
                 Direita(Valor(imposto), 10) + brancos(9) + Direita(Valor(base), 12);
    }
    l << brancos(30) + QString(10, u'-') + brancos(9) + QString(12, u'-')
      << U::AlinhaEsquerda(QStringLiteral("TOTAL"), 30) + Direita(Valor(totalIcms), 10) + brancos(9) +
             Direita(Valor(totalBase), 12)
      << QStringLiteral(" ");

    auto contador = [](const char* rotulo, int qtde, Currency v) {
        return U::AlinhaEsquerda(QString::fromLatin1(rotulo), 25) + Direita(U::ZeroEsquerda(QString::number(qtde), 4), 11) +
               brancos(15) + Direita(Valor(v), 10);
    };
    l << TextoRecibo::Titulo(QStringLiteral(" REGISTRADORES NAO FISCAIS "), L)
      << contador("REFORCO", qtdeSuprimento, suprimento) << contador("SANGRIA", qtdeSangria, sangria)
      << Direita(QString(12, u'-'), 61) << TextoRecibo::RotuloValor(QStringLiteral("TOTAL"), 51, Valor(suprimento - sangria), 10)
      << QStringLiteral(" ");

    l << TextoRecibo::Titulo(QStringLiteral(" REGISTRADORES DE PAGAMENTO "), L);
    for (const auto& [rotulo, valor] : pagamentos)
        if (rotulo != u"Outros" || valor != Currency())
            l << linhaValor(rotulo, valor);
    l << Direita(QString(12, u'-'), 61) << linhaValor(QStringLiteral("TOTAL RECEBIDO"), totalVendas) << QStringLiteral(" ");
    l << TextoRecibo::Titulo(QStringLiteral(" GAVETA "), L) << linhaValor(QStringLiteral("Dinheiro das vendas"), dinheiro)
      << linhaValor(QStringLiteral("+Reforco"), suprimento) << linhaValor(QStringLiteral("-Sangria"), sangria);
    if (outrosDinheiro != Currency())
        l << linhaValor(QStringLiteral("Outros em dinheiro"), outrosDinheiro);
    l << Direita(QString(12, u'-'), 61) << linhaValor(QStringLiteral("TOTAL DA GAVETA"), totalGaveta);
    l << QStringLiteral(" ") << QStringLiteral(" ") << QStringLiteral(" ") << QStringLiteral(" ") << QString(41, u'_')
      << QStringLiteral("Assinatura") << QStringLiteral(" ") << QStringLiteral(" ") << QStringLiteral(" ");
    return l;
}
