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
                                         "WHERE TIPO_MOVIMENTO = '%2'")
                                  .arg(QString::fromLatin1(valor), QString::fromLatin1(tipo)) +
                              filtros("", aFiltro));
        ligarFiltros(q, aFiltro);
        q.open();
        return std::pair{q.field(QStringLiteral("QTDE")).asInteger(), q.field(QStringLiteral("VALOR")).asCurrency()};
    };
    const auto [qtdeSuprimento, suprimento] = movimentos("SUPRIMENTO", "VLR_CREDITO - VLR_DEBITO");
    const auto [qtdeSangria, sangria] = movimentos("SANGRIA", "VLR_DEBITO");

    // The drawer is what the register's movements in force hold, as the closing and the cash
    // book read them: a cancelled sale's movements left force, a receivable received in money
    // came in. The opening float is the closing's own line, not part of this one.
    Query gaveta(FConexao, QStringLiteral(
        "SELECT COALESCE(SUM(IIF(ESPECIE = 'DINHEIRO' AND TIPO_MOVIMENTO IS DISTINCT FROM 'ABERTURA', "
        "VLR_CREDITO - VLR_DEBITO, 0)), 0) AS DINHEIRO, "
        "COALESCE(SUM(IIF(ESPECIE = 'C-CREDITO', VLR_CREDITO - VLR_DEBITO, 0)), 0) AS CREDITO, "
        "COALESCE(SUM(IIF(ESPECIE = 'C-DEBITO', VLR_CREDITO - VLR_DEBITO, 0)), 0) AS DEBITO "
        "FROM CAIXA_MOVIMENTO WHERE EMPRESA = :EMPRESA AND ID_CAIXA = :CAIXA "
        "AND STATUS_MOVIMENTO = 'ATIVO' AND ESTORNADO = 'NAO'"));
    gaveta.param(QStringLiteral("EMPRESA")).setInteger(aFiltro.IDEmpresa);
    gaveta.param(QStringLiteral("CAIXA")).setInteger(aFiltro.IDCaixa);
    gaveta.open();
    const Currency dinheiro = gaveta.field(QStringLiteral("DINHEIRO")).asCurrency();
    const Currency credito = gaveta.field(QStringLiteral("CREDITO")).asCurrency();
    const Currency debito = gaveta.field(QStringLiteral("DEBITO")).asCurrency();
    gaveta.close();

    const Currency bruta = saida.Total + cancelamentos + saida.Desconto;
    const Currency totalGaveta = dinheiro + credito + debito;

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

    l << TextoRecibo::Titulo(QStringLiteral(" REGISTRADORES DE PAGAMENTO "), L)
      << linhaValor(QStringLiteral("Dinheiro"), dinheiro) << linhaValor(QStringLiteral("TEFPos-Credito"), credito)
      << linhaValor(QStringLiteral("TEFPos-Debito"), debito) << Direita(QString(12, u'-'), 61)
      << linhaValor(QStringLiteral("TOTAL DA GAVETA"), totalGaveta);
    l << QStringLiteral(" ") << QStringLiteral(" ") << QStringLiteral(" ") << QStringLiteral(" ") << QString(41, u'_')
      << QStringLiteral("Assinatura") << QStringLiteral(" ") << QStringLiteral(" ") << QStringLiteral(" ");
    return l;
}
