#include "fiscal/manutencao/TFiltroVendasNFCe.h"

#include <functional>
#include <optional>

#include "platform/db/BuscaTexto.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/money/Currency.h"
#include "platform/money/TDateTime.h"

namespace {

const QString Base = QStringLiteral(
    " SELECT NFE.*, PES.NOME, PES.EMAIL FROM VIEW_VENDAS NFE   LEFT JOIN CAD_CLIENTES PES ON PES.CODIGO = "
    "NFE.CODIGO_CLIENTE  WHERE  NFE.NFE_SITUACAO_CODIGO IN ('A','100','150','D','I','G','0','3','110','301','302')  "
    "AND (NFE.TIPO_NF IN ('NFCE','PDV') OR (NFE.TIPO_NF IS NULL AND NFE.MODELO = '65'))  /*where*/");

// A voided number's row of an older version carries no TIPO_NF: its model tells it.
const QString NaoCancelada = QStringLiteral(" AND COALESCE(NFE.OPERACAO, '') <> 'CANCELADO'");

// The row is a sale in force (VIEW_VENDAS_VIGENTES, the rule every figure of the sales reads).
const QString Vigente = QStringLiteral("(SELECT 1 FROM VIEW_VENDAS_VIGENTES G WHERE G.CODIGO = NFE.CODIGO)");

// The text searches by column; an empty entry searches nothing by text.
QString condicaoBusca(int AIdx)
{
    switch (AIdx) {
    case 0:
        // The number is an integer: compared as its decimal text.
        return QStringLiteral(" AND CAST(NFE.NOTAFISCAL AS VARCHAR(20)) LIKE :BUSCA");
    case 3:
        return QStringLiteral(" AND ") + CondicaoBuscaTexto(QStringLiteral("PES.NOME"), QStringLiteral("BUSCA"));
    case 4:
        return QStringLiteral(" AND NFE.NFE_CHAVE_ACESSO LIKE :BUSCA");
    case 5:
        return QStringLiteral(" AND NFE.NFE_PROTOCOLO_USO LIKE :BUSCA");
    default:
        return {};
    }
}

const char* const Ordens[] = {" ORDER BY NFE.NOTAFISCAL",    " ORDER BY NFE.EMISSAO ",
                              " ORDER BY NFE.DATA_ENTRADA_SAIDA ", " ORDER BY PES.NOME ",
                              " ORDER BY NFE.NFE_CHAVE_ACESSO ", " ORDER BY NFE.NFE_PROTOCOLO_USO",
                              " ORDER BY NFE.TOTAL_NF "};

int colunaValida(int AIdx) { return AIdx >= 0 && AIdx < TFiltroVendasNFCe::QuantidadeColunas ? AIdx : 0; }

TDateTime data(const QDate& AData) { return TDateTime::fromDate(AData); }

} // namespace

const QStringList& TFiltroVendasNFCe::Abas()
{
    static const QStringList abas{QStringLiteral("Transmitidos"), QStringLiteral("Duplicidade"),
                                  QStringLiteral("Inutilizados"), QStringLiteral("Gravados"),
                                  QStringLiteral("OFF Line"),     QStringLiteral("Cancelados"),
                                  QStringLiteral("Denegado"),     QStringLiteral("Sem Documento Fiscal"),
                                  QStringLiteral("Em Aberto no Caixa"), QStringLiteral("Aguardando Caixa")};
    return abas;
}

QStringList TFiltroVendasNFCe::CodigosDaAba(int AAba)
{
    static const QList<QStringList> codigos{
        {QStringLiteral("100"), QStringLiteral("150")},
        {QStringLiteral("D")},
        {QStringLiteral("I")},
        {QStringLiteral("G")},
        {QStringLiteral("0")},
        {QStringLiteral("3")},
        {QStringLiteral("301"), QStringLiteral("110"), QStringLiteral("302")},
        {QStringLiteral("A")},
        {QStringLiteral("A")},
        {},
    };
    return codigos.value(AAba, codigos.first());
}

namespace {

int abaValida(int AAba) { return AAba >= 0 && AAba < TFiltroVendasNFCe::Abas().size() ? AAba : 0; }

// The tab's condition; its codes are the parameters :ABA0, :ABA1 ...
QString condicaoAba(int AAba)
{
    const int aba = abaValida(AAba);
    // The sales of every other tab whose money waits for a register, by the one rule of which
    // they are, and the denied sales whose reversal waits for one.
    if (aba == TFiltroVendasNFCe::AbaAguardandoCaixa)
        return QStringLiteral(" AND (EXISTS (SELECT 1 FROM VIEW_VENDAS_AGUARDANDO_CAIXA W WHERE W.CODIGO = NFE.CODIGO)"
                              " OR EXISTS (SELECT 1 FROM VIEW_VENDAS_SITUACAO S WHERE S.CODIGO = NFE.CODIGO AND "
                              "S.AGUARDA_ESTORNO = 'SIM'))");
    QStringList marcas;
    for (int i = 0; i < TFiltroVendasNFCe::CodigosDaAba(aba).size(); ++i)
        marcas << QStringLiteral(":ABA%1").arg(i);
    const QString codigos = QStringLiteral("NFE.NFE_SITUACAO_CODIGO IN (") + marcas.join(u',') + u')';
    if (aba == TFiltroVendasNFCe::AbaCancelados)
        return QStringLiteral(" AND (") + codigos +
               QStringLiteral(" OR (NFE.OPERACAO = 'CANCELADO' AND NFE.NFE_SITUACAO_CODIGO <> 'I'))");
    // A voided number stays voided whatever its row says besides.
    if (aba == TFiltroVendasNFCe::AbaInutilizados)
        return QStringLiteral(" AND ") + codigos;
    // The rows without a document are split by the rule of which sales count: the concluded
    // sales in one tab, those still open at a counter in the other, so that neither tab's total
    // adds up the two.
    if (aba == TFiltroVendasNFCe::AbaSemDocumento)
        return QStringLiteral(" AND ") + codigos + NaoCancelada + QStringLiteral(" AND EXISTS ") + Vigente;
    if (aba == TFiltroVendasNFCe::AbaEmAberto)
        return QStringLiteral(" AND ") + codigos + NaoCancelada + QStringLiteral(" AND NOT EXISTS ") + Vigente;
    return QStringLiteral(" AND ") + codigos + NaoCancelada;
}

} // namespace

const QStringList& TFiltroVendasNFCe::Campos()
{
    static const QStringList campos{QStringLiteral("NOTAFISCAL"),       QStringLiteral("EMISSAO"),
                                    QStringLiteral("DATA_ENTRADA_SAIDA"), QStringLiteral("CLIENTE_NOME"),
                                    QStringLiteral("NFE_CHAVE_ACESSO"),   QStringLiteral("NFE_PROTOCOLO_USO"),
                                    QStringLiteral("TOTAL_NF")};
    return campos;
}

const QStringList& TFiltroVendasNFCe::Titulos()
{
    static const QStringList titulos{QStringLiteral("Número"),  QStringLiteral("Dt.Emissão"),
                                     QStringLiteral("Dt.Saída"), QStringLiteral("Cliente"),
                                     QStringLiteral("Chave"),    QStringLiteral("Protocolo"),
                                     QStringLiteral("Total")};
    return titulos;
}

QString TFiltroVendasNFCe::Sql(const TFiltroNFCe& AFiltro)
{
    const int idx = colunaValida(AFiltro.Idx);
    QString condicoes;
    if (AFiltro.Cliente != 0)
        condicoes += QStringLiteral(" AND NFE.CODIGO_CLIENTE=:CLIENTE");
    condicoes += QStringLiteral(" AND NFE.EMPRESA=:EMPRESA");
    condicoes += QStringLiteral(" AND NFE.EMISSAO>=:INICIO AND NFE.EMISSAO<=:FIM");
    const bool busca = !AFiltro.Busca.trimmed().isEmpty();
    if (busca && idx == 6)
        condicoes += QStringLiteral(" AND NFE.TOTAL_NF >= :TOTAL");
    else if (busca)
        condicoes += condicaoBusca(idx);
    // The date columns narrow by the period whatever the search text.
    if (idx == 2)
        condicoes += QStringLiteral(" AND NFE.DATA_ENTRADA_SAIDA>=:INICIO AND NFE.DATA_ENTRADA_SAIDA<=:FIM");
    const QString aba = condicaoAba(AFiltro.Aba);
    const QString ordem = QString::fromLatin1(Ordens[idx]) +
                          (AFiltro.vOrdem.trimmed() == u"DESC" ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
    QString sql = Base;
    sql.replace(QStringLiteral("/*where*/"), condicoes + aba + ordem);
    return sql;
}

namespace {

// Sets the statement on a query or a grid's model and binds every value.
template <class Q>
bool preparar(Q& AAlvo, const TFiltroNFCe& AFiltro, const std::function<void()>& AFechar,
              const std::function<void(const QString&)>& ASql)
{
    const int idx = colunaValida(AFiltro.Idx);
    const QString busca = AFiltro.Busca.trimmed();
    std::optional<Currency> total;
    if (!busca.isEmpty() && idx == 6) {
        total = Currency::tryFromText(busca);
        if (!total) {
            AFechar();
            return false;
        }
    }
    ASql(TFiltroVendasNFCe::Sql(AFiltro));
    if (AFiltro.Cliente != 0)
        AAlvo.param(QStringLiteral("CLIENTE")).setInteger(AFiltro.Cliente);
    AAlvo.param(QStringLiteral("EMPRESA")).setInteger(AFiltro.Empresa);
    AAlvo.param(QStringLiteral("INICIO")).setDate(data(AFiltro.Inicio));
    AAlvo.param(QStringLiteral("FIM")).setDate(data(AFiltro.Fim));
    if (total)
        AAlvo.param(QStringLiteral("TOTAL")).setCurrency(*total);
    else if (!busca.isEmpty() && !condicaoBusca(idx).isEmpty())
        AAlvo.param(QStringLiteral("BUSCA")).setString(busca + u'%');
    const QStringList codigos = TFiltroVendasNFCe::CodigosDaAba(abaValida(AFiltro.Aba));
    for (int i = 0; i < codigos.size(); ++i)
        AAlvo.param(QStringLiteral("ABA%1").arg(i)).setString(codigos.at(i));
    return true;
}

} // namespace

bool TFiltroVendasNFCe::Preparar(Query& AQuery, const TFiltroNFCe& AFiltro)
{
    return preparar(AQuery, AFiltro, [&AQuery] { AQuery.close(); }, [&AQuery](const QString& s) { AQuery.setSql(s); });
}

bool TFiltroVendasNFCe::Preparar(QueryModel& AModelo, const TFiltroNFCe& AFiltro)
{
    return preparar(AModelo, AFiltro, [&AModelo] { AModelo.close(); },
                    [&AModelo](const QString& s) { AModelo.setQuery(s); });
}

void TFiltroVendasNFCe::ClicarTitulo(int AColuna, TFiltroNFCe& AFiltro)
{
    const int coluna = colunaValida(AColuna);
    if (coluna == AFiltro.Idx && AFiltro.vOrdem == u" ASC")
        AFiltro.vOrdem = QStringLiteral(" DESC");
    else
        AFiltro.vOrdem = QStringLiteral(" ASC");
    AFiltro.Idx = coluna;
}

QString TFiltroVendasNFCe::CaptionBusca(int AColuna)
{
    return QStringLiteral("F5 | Localizar <<") + Titulos().value(colunaValida(AColuna)) + QStringLiteral(">> ");
}
