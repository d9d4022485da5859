#include "fiscal/manutencao/TFiltroVendasNFCe.h"

#include "platform/db/Query.h"
#include "platform/money/Currency.h"
#include "platform/money/TDateTime.h"

namespace {

const QString Base = QStringLiteral(
    " SELECT NFE.*, PES.NOME, PES.EMAIL FROM VIEW_VENDAS NFE   LEFT JOIN CAD_CLIENTES PES ON PES.CODIGO = "
    "NFE.CODIGO_CLIENTE  WHERE  NFE.NFE_SITUACAO_CODIGO IN ('A','100','D','I','G','0','3','301')  AND NFE.TIPO_NF "
    "IN ('NFCE','PDV')  /*where*/");

// The text searches by column; an empty entry searches nothing by text.
QString condicaoBusca(int AIdx)
{
    switch (AIdx) {
    case 0:
        // The number is an integer: compared as its decimal text.
        return QStringLiteral(" AND CAST(NFE.NOTAFISCAL AS VARCHAR(20)) LIKE :BUSCA");
    case 3:
        return QStringLiteral(" AND PES.NOME LIKE :BUSCA");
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
                                  QStringLiteral("Denegado")};
    return abas;
}

QString TFiltroVendasNFCe::CodigoDaAba(int AAba)
{
    static const QStringList codigos{QStringLiteral("100"), QStringLiteral("D"), QStringLiteral("I"),
                                     QStringLiteral("G"),   QStringLiteral("0"), QStringLiteral("3"),
                                     QStringLiteral("301")};
    return codigos.value(AAba, codigos.first());
}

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
    const QString aba = QStringLiteral(" AND NFE.NFE_SITUACAO_CODIGO=:ABA");
    const QString ordem = QString::fromLatin1(Ordens[idx]) +
                          (AFiltro.vOrdem.trimmed() == u"DESC" ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
    QString sql = Base;
    sql.replace(QStringLiteral("/*where*/"), condicoes + aba + ordem);
    return sql;
}

bool TFiltroVendasNFCe::Preparar(Query& AQuery, const TFiltroNFCe& AFiltro)
{
    const int idx = colunaValida(AFiltro.Idx);
    const QString busca = AFiltro.Busca.trimmed();
    std::optional<Currency> total;
    if (!busca.isEmpty() && idx == 6) {
        total = Currency::tryFromText(busca);
        if (!total) {
            AQuery.close();
            return false;
        }
    }
    AQuery.setSql(Sql(AFiltro));
    if (AFiltro.Cliente != 0)
        AQuery.param(QStringLiteral("CLIENTE")).setInteger(AFiltro.Cliente);
    AQuery.param(QStringLiteral("EMPRESA")).setInteger(AFiltro.Empresa);
    AQuery.param(QStringLiteral("INICIO")).setDate(data(AFiltro.Inicio));
    AQuery.param(QStringLiteral("FIM")).setDate(data(AFiltro.Fim));
    if (total)
        AQuery.param(QStringLiteral("TOTAL")).setCurrency(*total);
    else if (!busca.isEmpty() && !condicaoBusca(idx).isEmpty())
        AQuery.param(QStringLiteral("BUSCA")).setString(busca + u'%');
    AQuery.param(QStringLiteral("ABA")).setString(CodigoDaAba(AFiltro.Aba));
    return true;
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
