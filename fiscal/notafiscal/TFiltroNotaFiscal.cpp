#include "fiscal/notafiscal/TFiltroNotaFiscal.h"

#include "core/TSituacaoVenda.h"
#include "platform/db/Query.h"
#include "platform/money/Currency.h"
#include "platform/money/TDateTime.h"

namespace NotaFiscalLista {

namespace {

const char* const kBase =
    " select NFE.*, PES.NOME, PES.EMAIL, IIF(EXISTS (SELECT 1 FROM VIEW_VENDAS_AGUARDANDO_CAIXA A WHERE A.CODIGO = "
    "NFE.CODIGO), 'SIM', 'NAO') AS AGUARDANDO_CAIXA, IIF(EXISTS (SELECT 1 FROM VIEW_VENDAS_SITUACAO S WHERE "
    "S.CODIGO = NFE.CODIGO AND S.AGUARDA_ESTORNO = 'SIM'), 'SIM', 'NAO') AS ESTORNO_AGUARDANDO_CAIXA from VENDAS NFE   LEFT JOIN CAD_CLIENTES PES ON PES.CODIGO=NFE.id_cliente "
     " where  %1 in ('0','1','100','150','3','4','5','110','301','302','7')  AND TIPO_NF='NFE' ";

// The code a row is listed by, as the sale's situation reads it: a denial (learnt by its code, its
// state or only its protocol, as an older version may have left it beside the contingency code)
// on "Denegada"; a draft an older version left without a code on "Aberta"; any other row by its
// own code.
QString CodigoDaAba()
{
    return QStringLiteral("COALESCE((SELECT CASE WHEN S_ABA.SITUACAO IN ('%1', '%2') THEN '302' WHEN S_ABA.SITUACAO = "
                          "'%3' AND TRIM(COALESCE(nfe.NFE_SITUACAOCODIGO, '')) = '' THEN '1' END FROM "
                          "VIEW_VENDAS_SITUACAO S_ABA WHERE S_ABA.CODIGO = nfe.CODIGO), "
                          "NULLIF(TRIM(nfe.NFE_SITUACAOCODIGO), ''))")
        .arg(QLatin1String(TSituacaoVenda::Respostas(TSituacaoVenda::TSituacao::Denegada).Codigo),
             QLatin1String(TSituacaoVenda::Respostas(TSituacaoVenda::TSituacao::DenegadaEstornoAguardando).Codigo),
             QLatin1String(TSituacaoVenda::Respostas(TSituacaoVenda::TSituacao::Rascunho).Codigo));
}

// The search condition and order of each column; the search text is :LOC.
struct TBusca
{
    const char* Condicao;
    const char* Ordem;
};

const TBusca kBuscas[] = {
    {" and CAST(nfe.NUMERO_NOTAFISCAL AS VARCHAR(20)) like :LOC", " order by nfe.NUMERO_NOTAFISCAL"},
    {"", " order by nfe.EMISSAO "},
    {" and nfe.DATA_ENTRADASAIDA>=:SAIDA_INICIO and nfe.DATA_ENTRADASAIDA<=:SAIDA_FIM", " order by nfe.DATA_ENTRADASAIDA "},
    {" and PES.NOME like :LOC", " order by pes.NOME "},
    {" and nfe.NFE_CHAVEACESSO like :LOC", " order by nfe.NFE_CHAVEACESSO "},
    {" and nfe.NFE_PROTOCOLOUSO like :LOC", " order by nfe.NFE_PROTOCOLOUSO"},
    {" and nfe.TOTAL_NF >= :TOTAL", " order by nfe.TOTAL_NF "},
};

} // namespace

const char* const SqlItens =
    "select VD.codigo, vd.item, vd.id_produto, vd.codigobarra, vd.und, vd.vlr_unit, vd.quantidade, vd.vlr_total, "
    " PRO.descricao  FROM vendas_itens VD LEFT JOIN CAD_PRODUTOS pro on pro.codigo=vd.id_produto where "
    "VD.codigo=:codigo ORDER BY ITEM";

const char* const SqlClientes =
    "SELECT 0 AS CODIGO, '<Todos os clientes>' AS NOME, 0 AS ORDEM FROM RDB$DATABASE "
    "UNION ALL "
    "SELECT CODIGO, NOME || ' | ' || COALESCE(NULLIF(TRIM(CPF_CNPJ), ''), 'Sem CPF/CNPJ'), 1 FROM CAD_CLIENTES "
    "WHERE ATIVO = 'SIM' ORDER BY 3, 2";

const QList<TAbaNotaFiscal>& Abas()
{
    static const QList<TAbaNotaFiscal> abas{
        {"Aberta", {"1"}, painelAlterar | painelConcluir},
        {"Transmitida", {"100", "150"},
         painelCancelar | painelInutilizar | painelImprimir | painelCCe | painelEmail | painelConcluir | painelLancarCaixa},
        // A cancellation the authority registered whose refund (or the rest of it) waits for a register.
        {"Cancelada", {"3"}, painelInutilizar | painelImprimir | painelLancarCaixa},
        {"Duplicidade", {"4"}, 0},
        {"Inutilizada", {"5"}, 0},
        // A contingency NF-e closed with its payment and denied later: its refund may wait for a register.
        {"Denegada", {"302", "110", "301"}, painelLancarCaixa},
        // Contingency documents are finished through the wizard's "Transmitir": the edit panel.
        {"Contingência", {"7"}, painelAlterar | painelInutilizar | painelImprimir | painelConcluir | painelLancarCaixa},
        {"Sem Valor Fiscal", {"0"}, painelAlterar | painelCancelar | painelInutilizar | painelImprimir | painelCCe | painelEmail},
    };
    return abas;
}

const QList<TColunaNotaFiscal>& Colunas()
{
    static const QList<TColunaNotaFiscal> colunas{
        {"NUMERO_NOTAFISCAL", "Número"}, {"EMISSAO", "Dt. Emissão"},   {"DATA_ENTRADASAIDA", "Dt. Saída"},
        {"NOME", "Cliente"},             {"NFE_CHAVEACESSO", "Chave"}, {"NFE_PROTOCOLOUSO", "Protocolo"},
        {"TOTAL_NF", "Total"}};
    return colunas;
}

const QList<TColunaNotaFiscal>& ColunasItens()
{
    static const QList<TColunaNotaFiscal> colunas{
        {"ITEM", "Item"}, {"CODIGOBARRA", "Código de Barras"}, {"DESCRICAO", "Descrição"}, {"QUANTIDADE", "Qtd"},
        {"UND", "Und."},  {"VLR_UNIT", "Preço"},                {"VLR_TOTAL", "Valor Total"}};
    return colunas;
}

TConsultaNotaFiscal Montar(const TFiltroNotaFiscal& AFiltro)
{
    TConsultaNotaFiscal c;
    QString condicoes;
    if (AFiltro.Cliente != 0) {
        condicoes += QStringLiteral(" AND NFE.id_cliente=:CLIENTE");
        c.Parametros.append({QStringLiteral("CLIENTE"), AFiltro.Cliente});
    }
    condicoes += QStringLiteral(" and NFE.EMPRESA=:EMPRESA");
    c.Parametros.append({QStringLiteral("EMPRESA"), AFiltro.Empresa});
    if (AFiltro.Inicio.isValid()) {
        condicoes += QStringLiteral(" and NFE.EMISSAO>=:INICIO");
        c.Parametros.append({QStringLiteral("INICIO"), AFiltro.Inicio});
    }
    if (AFiltro.Fim.isValid()) {
        condicoes += QStringLiteral(" and NFE.EMISSAO<=:FIM");
        c.Parametros.append({QStringLiteral("FIM"), AFiltro.Fim});
    }
    const int idx = qBound(0, AFiltro.Idx, int(std::size(kBuscas)) - 1);
    const QString texto = AFiltro.Texto.trimmed();
    if (!texto.isEmpty()) {
        const TBusca& b = kBuscas[idx];
        if (idx == 2) {
            condicoes += QString::fromLatin1(b.Condicao);
            c.Parametros.append({QStringLiteral("SAIDA_INICIO"), AFiltro.Inicio});
            c.Parametros.append({QStringLiteral("SAIDA_FIM"), AFiltro.Fim});
        } else if (idx == 6) {
            // The typed text is a pt-BR decimal; a text that is no number lists nothing.
            QString numero = AFiltro.Texto.trimmed();
            if (!numero.contains(u','))
                numero.replace(u'.', u',');
            const std::optional<Currency> total = Currency::tryFromText(numero);
            if (total) {
                condicoes += QString::fromLatin1(b.Condicao);
                c.Parametros.append({QStringLiteral("TOTAL"), QVariant::fromValue(*total)});
            } else {
                condicoes += QStringLiteral(" and 1=0");
            }
        } else if (idx != 1) {
            condicoes += QString::fromLatin1(b.Condicao);
            c.Parametros.append({QStringLiteral("LOC"), AFiltro.Texto + u'%'});
        }
    }
    const int aba = qBound(0, AFiltro.Aba, int(Abas().size()) - 1);
    const QList<const char*>& codigos = Abas().at(aba).Codigos;
    QStringList marcas;
    for (int i = 0; i < codigos.size(); ++i) {
        const QString nome = QStringLiteral("SITUACAO%1").arg(i);
        marcas << u':' + nome;
        c.Parametros.append({nome, QString::fromLatin1(codigos.at(i))});
    }
    condicoes += QStringLiteral(" and ") + CodigoDaAba() + QStringLiteral(" IN (") + marcas.join(u',') + u')';
    c.Sql = QString::fromLatin1(kBase).arg(CodigoDaAba()) + condicoes + QString::fromLatin1(kBuscas[idx].Ordem) +
            (AFiltro.Descendente ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
    return c;
}

void Aplicar(Query& AQuery, const TConsultaNotaFiscal& AConsulta)
{
    AQuery.close();
    AQuery.setSql(AConsulta.Sql);
    for (const auto& [nome, valor] : AConsulta.Parametros) {
        Parameter& p = AQuery.param(nome);
        if (valor.canConvert<Currency>() && valor.metaType() == QMetaType::fromType<Currency>())
            p.setCurrency(valor.value<Currency>());
        else if (valor.metaType().id() == QMetaType::QDate)
            p.setDate(TDateTime::fromDate(valor.toDate()));
        else if (valor.metaType().id() == QMetaType::Int)
            p.setInteger(valor.toInt());
        else
            p.setString(valor.toString());
    }
}

QStringList Titulos(int AIdx)
{
    static const char* const kTitulos[] = {"Número", "Dt.Emissão", "Dt.Saída", "Cliente", "Chave", "Protocolo", "Total"};
    QStringList t;
    for (int i = 0; i < int(std::size(kTitulos)); ++i)
        t << (i == AIdx ? QStringLiteral(">> ") : QString()) + QString::fromUtf8(kTitulos[i]);
    return t;
}

QString CaptionLocalizar(int AIdx)
{
    return QStringLiteral("F5 | Localizar <<") + Titulos(-1).value(AIdx) + QStringLiteral(">> ");
}

QStringList EscolherColuna(TFiltroNotaFiscal& AFiltro, int AColuna)
{
    AFiltro.Descendente = AColuna == AFiltro.Idx && !AFiltro.Descendente;
    AFiltro.Idx = AColuna;
    return Titulos(AColuna);
}

} // namespace NotaFiscalLista
