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

// The text searches by column; an empty entry searches nothing by text.
QString condicaoBusca(int AIdx)
{
    // Columns 1 and 2 (dates) and 6 (total) get no LIKE here. Sql handles the total; the dates
    // narrow only by period.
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

// One entry per column, in the order of Campos. The index is always clamped first, so it stays
// within these seven.
const char* const Ordens[] = {" ORDER BY NFE.NOTAFISCAL",    " ORDER BY NFE.EMISSAO ",
                              " ORDER BY NFE.DATA_ENTRADA_SAIDA ", " ORDER BY PES.NOME ",
                              " ORDER BY NFE.NFE_CHAVE_ACESSO ", " ORDER BY NFE.NFE_PROTOCOLO_USO",
                              " ORDER BY NFE.TOTAL_NF "};

// For example, -1 or 7 falls back to column 0, the number.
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

const QList<TAbaNFCe>& TFiltroVendasNFCe::AbasPorSituacao()
{
    using S = TSituacaoVenda::TSituacao;
    // Entries follow Abas' order. Tab 1 matches only open sales marked D. Tab 3 matches its
    // situations or open sales marked G. Tab 8 sets the open-without-mark flag. Tab 9 is empty
    // because condicaoAba builds its condition apart.
    static const QList<TAbaNFCe> abas{
        {{S::NFCeAutorizada}, {}},
        {{}, {QStringLiteral("D")}},
        {{S::Inutilizada}, {}},
        {{S::AguardandoSefaz, S::NFCeEnviadaSemResposta}, {QStringLiteral("G")}},
        {{S::NFCeContingencia}, {}},
        {{S::CanceladaAutorizada, S::Cancelada, S::CanceladaAutorizadaEstornoAguardando, S::CanceladaEstornoAguardando},
         {}},
        {{S::Denegada, S::DenegadaEstornoAguardando}, {}},
        {{S::Faturada, S::Outra}, {}},
        {{}, {}, true},
        {{}, {}},
    };
    return abas;
}

namespace {

// An out-of-range tab falls back to 0, "Transmitidos".
int abaValida(int AAba) { return AAba >= 0 && AAba < TFiltroVendasNFCe::Abas().size() ? AAba : 0; }

// The counter's marks that split its open sales among the tabs; the others are "Em Aberto no Caixa".
const QStringList& marcasDaAberta()
{
    // These are the same letters tabs 1 and 3 claim, so an open sale marked D or G is left out of
    // tab 8.
    static const QStringList marcas{QStringLiteral("D"), QStringLiteral("G")};
    return marcas;
}

// The tab's condition: the row's situation as VIEW_VENDAS_SITUACAO reads it (the codes are the
// parameters :SITUACAO0, :SITUACAO1 ...), and a sale open at a counter by the counter's mark
// (:MARCA0 ...).
QString condicaoAba(int AAba)
{
    const int aba = abaValida(AAba);
    // The sales of every other tab whose money waits for a register, by the one rule of which
    // they are, and the denied sales whose reversal waits for one.
    if (aba == TFiltroVendasNFCe::AbaAguardandoCaixa)
        return QStringLiteral(" AND (EXISTS (SELECT 1 FROM VIEW_VENDAS_AGUARDANDO_CAIXA W WHERE W.CODIGO = NFE.CODIGO)"
                              " OR EXISTS (SELECT 1 FROM VIEW_VENDAS_SITUACAO S WHERE S.CODIGO = NFE.CODIGO AND "
                              "S.AGUARDA_ESTORNO = 'SIM'))");
    // Each remaining tab ORs its terms. For tab 3 that is "S_ABA.SITUACAO IN
    // (:SITUACAO0,:SITUACAO1) OR (S_ABA.SITUACAO = 'ABERTA' AND code IN (:MARCA0))".
    const TAbaNFCe& a = TFiltroVendasNFCe::AbasPorSituacao().at(aba);
    QStringList termos;
    if (!a.Situacoes.isEmpty()) {
        QStringList marcas;
        for (int i = 0; i < a.Situacoes.size(); ++i)
            marcas << QStringLiteral(":SITUACAO%1").arg(i);
        termos << QStringLiteral("S_ABA.SITUACAO IN (") + marcas.join(u',') + u')';
    }
    // A NULL code becomes '', so the NOT IN below still matches unmarked rows; a NULL would make
    // NOT IN unknown and drop them.
    const QString codigo = QStringLiteral("COALESCE(TRIM(NFE.NFE_SITUACAO_CODIGO), '')");
    if (!a.MarcasDaAberta.isEmpty()) {
        QStringList marcas;
        for (int i = 0; i < a.MarcasDaAberta.size(); ++i)
            marcas << QStringLiteral(":MARCA%1").arg(i);
        termos << QStringLiteral("(S_ABA.SITUACAO = 'ABERTA' AND ") + codigo + QStringLiteral(" IN (") +
                      marcas.join(u',') + QStringLiteral("))");
    }
    if (a.AbertaSemMarca) {
        QStringList marcas;
        for (const QString& m : marcasDaAberta())
            marcas << u'\'' + m + u'\'';
        termos << QStringLiteral("(S_ABA.SITUACAO = 'ABERTA' AND ") + codigo + QStringLiteral(" NOT IN (") +
                      marcas.join(u',') + QStringLiteral("))");
    }
    return QStringLiteral(" AND EXISTS (SELECT 1 FROM VIEW_VENDAS_SITUACAO S_ABA WHERE S_ABA.CODIGO = NFE.CODIGO AND (") +
           termos.join(QStringLiteral(" OR ")) + QStringLiteral("))");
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
    // A customer of 0 lists every customer, and :CLIENTE is then neither written nor bound.
    if (AFiltro.Cliente != 0)
        condicoes += QStringLiteral(" AND NFE.CODIGO_CLIENTE=:CLIENTE");
    condicoes += QStringLiteral(" AND NFE.EMPRESA=:EMPRESA");
    condicoes += QStringLiteral(" AND NFE.EMISSAO>=:INICIO AND NFE.EMISSAO<=:FIM");
    const bool busca = !AFiltro.Busca.trimmed().isEmpty();
    // For the total column, the search text is a minimum total rather than a prefix.
    if (busca && idx == 6)
        condicoes += QStringLiteral(" AND NFE.TOTAL_NF >= :TOTAL");
    else if (busca)
        condicoes += condicaoBusca(idx);
    // The date columns narrow by the period whatever the search text.
    if (idx == 2)
        condicoes += QStringLiteral(" AND NFE.DATA_ENTRADA_SAIDA>=:INICIO AND NFE.DATA_ENTRADA_SAIDA<=:FIM");
    const QString aba = condicaoAba(AFiltro.Aba);
    // vOrdem is compared trimmed, so ClicarTitulo's " DESC" sorts descending; any other value
    // sorts ascending.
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
    // A total that does not parse closes the target and returns false before any statement is set,
    // so no list is shown.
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
    const int aba = abaValida(AFiltro.Aba);
    // The "Aguardando Caixa" condition uses no parameters.
    if (aba != TFiltroVendasNFCe::AbaAguardandoCaixa) {
        const TAbaNFCe& a = TFiltroVendasNFCe::AbasPorSituacao().at(aba);
        for (int i = 0; i < a.Situacoes.size(); ++i)
            AAlvo.param(QStringLiteral("SITUACAO%1").arg(i))
                .setString(QString::fromLatin1(TSituacaoVenda::Respostas(a.Situacoes.at(i)).Codigo));
        for (int i = 0; i < a.MarcasDaAberta.size(); ++i)
            AAlvo.param(QStringLiteral("MARCA%1").arg(i)).setString(a.MarcasDaAberta.at(i));
    }
    return true;
}

} // namespace

bool TFiltroVendasNFCe::Preparar(Query& AQuery, const TFiltroNFCe& AFiltro)
{
    // The two overloads differ only in how they set the statement and close the target.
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
    // Clicking the current column while it is ascending flips it to descending; any other click
    // sorts ascending. For example, on column 3 with " ASC", a click gives " DESC" and a second
    // click gives " ASC".
    if (coluna == AFiltro.Idx && AFiltro.vOrdem == u" ASC")
        AFiltro.vOrdem = QStringLiteral(" DESC");
    else
        AFiltro.vOrdem = QStringLiteral(" ASC");
    AFiltro.Idx = coluna;
}

QString TFiltroVendasNFCe::CaptionBusca(int AColuna)
{
    // For example, column 3 gives "F5 | Localizar <<Cliente>> ".
    return QStringLiteral("F5 | Localizar <<") + Titulos().value(colunaValida(AColuna)) + QStringLiteral(">> ");
}
