/*
 * Builds the statement behind the NF-e list and the tab and key tables around it. kBase selects
 * every NF-e row with its sale's situation and two flags for money that waits. Montar adds the
 * company, customer, period, one search condition and the tab's situations, each as a named value,
 * then the chosen column's fixed order. Aplicar binds those values onto a Query by type. The tab
 * table is built once, and its panels come from PaineisDaSituacao, which runs the same
 * PaineisDaLinha that LerLinha and LerVenda feed for the selected row.
 */
#include "fiscal/notafiscal/TFiltroNotaFiscal.h"

#include "fiscal/emissao/TEstadoNFe.h"
#include "platform/db/Query.h"
#include "platform/money/Currency.h"
#include "platform/money/TDateTime.h"

namespace NotaFiscalLista {

namespace {

using S = TSituacaoVenda::TSituacao;
using D = TSituacaoVenda::TDocumento;

// Every NF-e row with its sale's situation (the view's reading, the one the tabs filter by) and
// what waits of its money.
const char* const kBase =
    " select NFE.*, PES.NOME, PES.EMAIL, (SELECT S_LINHA.SITUACAO FROM VIEW_VENDAS_SITUACAO S_LINHA WHERE "
    "S_LINHA.CODIGO = NFE.CODIGO) AS SITUACAO_VENDA, IIF(EXISTS (SELECT 1 FROM VIEW_VENDAS_AGUARDANDO_CAIXA A WHERE "
    "A.CODIGO = NFE.CODIGO), 'SIM', 'NAO') AS AGUARDANDO_CAIXA, IIF(EXISTS (SELECT 1 FROM VIEW_VENDAS_SITUACAO S WHERE "
    "S.CODIGO = NFE.CODIGO AND S.AGUARDA_ESTORNO = 'SIM'), 'SIM', 'NAO') AS ESTORNO_AGUARDANDO_CAIXA from VENDAS NFE "
    "  LEFT JOIN CAD_CLIENTES PES ON PES.CODIGO=NFE.id_cliente "
    " where TIPO_NF='NFE' ";

// The mark an older version left on a draft its send found duplicate.
const char* const kMarcaDuplicidade = "4";

// The search condition and order of each column; the search text is :LOC.
struct TBusca
{
    const char* Condicao;
    const char* Ordem;
};

// Indexed by the search column, in the same order as Colunas and Titulos: 0 number, 1 issue date,
// 2 exit date, 3 customer, 4 key, 5 protocol, 6 total. Entry 1 has no condition, so a search on it
// only orders. Entry 2 takes its bounds from the filter's period, not from the text. The :LOC
// entries get the text with '%' appended, so they match by prefix.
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

// The product is left-joined, so an item whose product row is missing is still listed, with an
// empty description.
const char* const SqlItens =
    "select VD.codigo, vd.item, vd.id_produto, vd.codigobarra, vd.und, vd.vlr_unit, vd.quantidade, vd.vlr_total, "
    " PRO.descricao  FROM vendas_itens VD LEFT JOIN CAD_PRODUTOS pro on pro.codigo=vd.id_produto where "
    "VD.codigo=:codigo ORDER BY ITEM";

// The first row has code 0 and ORDEM 0, so "ORDER BY 3, 2" keeps it above the customers, which are
// sorted by name. Code 0 is the filter's value for every customer. A blank CPF/CNPJ is shown as
// "Sem CPF/CNPJ".
const char* const SqlClientes =
    "SELECT 0 AS CODIGO, '<Todos os clientes>' AS NOME, 0 AS ORDEM FROM RDB$DATABASE "
    "UNION ALL "
    "SELECT CODIGO, NOME || ' | ' || COALESCE(NULLIF(TRIM(CPF_CNPJ), ''), 'Sem CPF/CNPJ'), 1 FROM CAD_CLIENTES "
    "WHERE ATIVO = 'SIM' ORDER BY 3, 2";

// The table is built on the first call and then shared by every caller.
const QList<TAbaNotaFiscal>& Abas()
{
    using M = TAbaNotaFiscal::TDuplicidade;
    // The situations each tab lists; every situation on one tab (drafts split by their mark).
    static const QList<TAbaNotaFiscal> abas = [] {
        QList<TAbaNotaFiscal> a{
            {"Aberta", {S::Rascunho, S::AguardandoSefaz, S::Aberta}, M::SemMarca, 0},
            {"Transmitida", {S::NFeAutorizadaAFechar, S::NFeFechada, S::NFCeAutorizada}, M::Indiferente, painelInutilizar},
            // A cancellation the authority registered whose refund (or the rest of it) waits for a register.
            {"Cancelada",
             {S::CanceladaAutorizada, S::Cancelada, S::CanceladaAutorizadaEstornoAguardando, S::CanceladaEstornoAguardando},
             M::Indiferente, painelInutilizar},
            {"Duplicidade", {S::Rascunho}, M::ComMarca, 0},
            {"Inutilizada", {S::Inutilizada}, M::Indiferente, 0},
            {"Denegada", {S::Denegada, S::DenegadaEstornoAguardando}, M::Indiferente, 0},
            {"Contingência", {S::NFeContingenciaAFechar, S::NFeFechadaContingencia, S::NFCeContingencia}, M::Indiferente,
             painelInutilizar},
            // What an older version closed with neither protocol nor contingency, and marks that
            // hold nothing.
            {"Sem Valor Fiscal", {S::NFeFechadaSemProtocolo, S::Faturada, S::Outra}, M::Indiferente, painelInutilizar},
        };
        // Each tab keeps its own base panels (painelInutilizar or 0) and adds the panels of every
        // situation it lists. For example, "Duplicidade" gets whatever a draft row can accept.
        for (TAbaNotaFiscal& aba : a)
            for (const S situacao : aba.Situacoes)
                aba.Paineis |= PaineisDaSituacao(situacao);
        return a;
    }();
    return abas;
}

unsigned PaineisDaLinha(const TLinhaNotaFiscal& ALinha)
{
    const TSituacaoVenda::TRespostas& r = TSituacaoVenda::Respostas(ALinha.Situacao);
    unsigned p = 0;
    // The wizard opens what may still be sent, and an issued one whose closing its F3 finishes.
    if (r.Transmitivel || r.AguardaFechamento)
        p |= painelAlterar;
    // The authority's events take an authorised document not cancelled.
    if (r.Documento == D::Autorizado)
        p |= painelCancelar | painelCCe;
    // TDocumentoFiscal: printed or mailed as a fiscal document.
    if (r.Documento == D::Autorizado || r.Documento == D::Contingencia || r.Documento == D::Cancelado)
        p |= painelImprimir | painelEmail;
    // A pending key matters while the document may still be sent: the authority is asked first.
    if (r.AguardaFechamento || (ALinha.ChavePendente && r.Transmitivel))
        p |= painelConcluir;
    // A sale's money is offered to the register only when its situation waits for one and the row
    // is actually in VIEW_VENDAS_AGUARDANDO_CAIXA. A refund that waits needs no such row.
    if ((r.AguardaCaixa && ALinha.AguardandoCaixa) || r.AguardaEstorno)
        p |= painelLancarCaixa;
    return p;
}

unsigned PaineisDaSituacao(TSituacaoVenda::TSituacao ASituacao)
{
    // Both flags only ever add panels, so setting them true gives the widest set that any row of
    // this situation can reach.
    return PaineisDaLinha({ASituacao, true, true});
}

TLinhaNotaFiscal LerLinha(const Query& ALinha)
{
    TLinhaNotaFiscal l;
    // A code that PorCodigo does not know leaves the row's situation at its default, Outra.
    if (const TSituacaoVenda::TRespostas* r =
            TSituacaoVenda::PorCodigo(ALinha.field(QStringLiteral("SITUACAO_VENDA")).asString()))
        l.Situacao = r->Situacao;
    l.ChavePendente = TEstadoNFe::ChavePendente(TEstadoNFe::DaLinha(ALinha));
    l.AguardandoCaixa = ALinha.field(QStringLiteral("AGUARDANDO_CAIXA")).asString().trimmed() == u"SIM";
    return l;
}

TLinhaNotaFiscal LerVenda(Connection& AConexao, int AVenda)
{
    TLinhaNotaFiscal l;
    l.Situacao = TSituacaoVenda::Classificar(TSituacaoVenda::Ler(AConexao, AVenda));
    l.ChavePendente = TEstadoNFe::ChavePendente(TEstadoNFe::Ler(AConexao, AVenda));
    // This reads the sale as stored now rather than the list's cached row, so a key pressed later
    // decides on current data.
    Query q(AConexao, QStringLiteral("SELECT COUNT(*) FROM VIEW_VENDAS_AGUARDANDO_CAIXA WHERE CODIGO = :CODIGO"));
    q.param(QStringLiteral("CODIGO")).setInteger(AVenda);
    q.open();
    l.AguardandoCaixa = q.field(0).asInteger() > 0;
    return l;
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
    // Cliente 0 adds no condition, so every customer is listed.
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
    // An out-of-range column falls back to the nearest valid one. For example, Idx 9 becomes 6
    // (Total) and Idx -1 becomes 0 (Número).
    const int idx = qBound(0, AFiltro.Idx, int(std::size(kBuscas)) - 1);
    const QString texto = AFiltro.Texto.trimmed();
    if (!texto.isEmpty()) {
        const TBusca& b = kBuscas[idx];
        // For the exit-date column, the typed text only switches the condition on. Its bounds are
        // the filter's Inicio and Fim, the same dates that already bound EMISSAO above.
        if (idx == 2) {
            condicoes += QString::fromLatin1(b.Condicao);
            c.Parametros.append({QStringLiteral("SAIDA_INICIO"), AFiltro.Inicio});
            c.Parametros.append({QStringLiteral("SAIDA_FIM"), AFiltro.Fim});
        } else if (idx == 6) {
            // The typed text is a pt-BR decimal; a text that is no number lists nothing.
            QString numero = AFiltro.Texto.trimmed();
            // A dot is read as the decimal separator only when there is no comma. "12.5" becomes
            // "12,5", while "1.234,50" is left as it is.
            if (!numero.contains(u','))
                numero.replace(u'.', u',');
            const std::optional<Currency> total = Currency::tryFromText(numero);
            if (total) {
                condicoes += QString::fromLatin1(b.Condicao);
                c.Parametros.append({QStringLiteral("TOTAL"), QVariant::fromValue(*total)});
            } else {
                // A text that is not a number makes the statement list no rows, instead of
                // ignoring the search.
                condicoes += QStringLiteral(" and 1=0");
            }
        } else if (idx != 1) {
            condicoes += QString::fromLatin1(b.Condicao);
            c.Parametros.append({QStringLiteral("LOC"), AFiltro.Texto + u'%'});
        }
    }
    // The tab index is clamped in the same way as the column index.
    const int aba = qBound(0, AFiltro.Aba, int(Abas().size()) - 1);
    const TAbaNotaFiscal& a = Abas().at(aba);
    // The tab's situations, as the view reads them; a draft by its duplicate mark where the tab
    // says.
    QStringList termos;
    for (int i = 0; i < a.Situacoes.size(); ++i) {
        const QString nome = QStringLiteral("SITUACAO%1").arg(i);
        c.Parametros.append({nome, QString::fromLatin1(TSituacaoVenda::Respostas(a.Situacoes.at(i)).Codigo)});
        QString termo = QStringLiteral("S_ABA.SITUACAO = :") + nome;
        // Only a draft is split by its duplicate mark. On "Aberta" (SemMarca) the term becomes
        // SITUACAO = :SITUACAO0 AND the mark <> '4'. COALESCE makes a NULL mark count as "no
        // mark", so such a draft stays on "Aberta".
        if (a.Situacoes.at(i) == S::Rascunho && a.Duplicidade != TAbaNotaFiscal::TDuplicidade::Indiferente)
            termo = QStringLiteral("(%1 AND COALESCE(TRIM(nfe.NFE_SITUACAOCODIGO), '') %2 '%3')")
                        .arg(termo,
                             a.Duplicidade == TAbaNotaFiscal::TDuplicidade::ComMarca ? QStringLiteral("=")
                                                                                      : QStringLiteral("<>"),
                             QLatin1String(kMarcaDuplicidade));
        termos << termo;
    }
    // The subquery uses its own alias, S_ABA, apart from those in kBase. A row passes when its
    // sale's situation matches any of the tab's terms.
    condicoes += QStringLiteral(" and EXISTS (SELECT 1 FROM VIEW_VENDAS_SITUACAO S_ABA WHERE S_ABA.CODIGO = nfe.CODIGO "
                                "AND (%1))")
                     .arg(termos.join(QStringLiteral(" OR ")));
    // The order comes only from the fixed kBuscas list plus ASC or DESC, so no typed text reaches
    // the ORDER BY.
    c.Sql = QString::fromLatin1(kBase) + condicoes + QString::fromLatin1(kBuscas[idx].Ordem) +
            (AFiltro.Descendente ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
    return c;
}

void Aplicar(Query& AQuery, const TConsultaNotaFiscal& AConsulta)
{
    // The query is closed before its statement is replaced, so it is not left holding its last
    // result when the statement changes.
    AQuery.close();
    AQuery.setSql(AConsulta.Sql);
    for (const auto& [nome, valor] : AConsulta.Parametros) {
        Parameter& p = AQuery.param(nome);
        // Values are bound by their stored type. Currency must match exactly, dates go through
        // TDateTime, and ints (company, customer) bind as integers. Everything else, such as the
        // search text and the situation codes, binds as a string.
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
    // This order must match kBuscas and Colunas, because AIdx is used as an index into all three.
    static const char* const kTitulos[] = {"Número", "Dt.Emissão", "Dt.Saída", "Cliente", "Chave", "Protocolo", "Total"};
    QStringList t;
    for (int i = 0; i < int(std::size(kTitulos)); ++i)
        t << (i == AIdx ? QStringLiteral(">> ") : QString()) + QString::fromUtf8(kTitulos[i]);
    return t;
}

QString CaptionLocalizar(int AIdx)
{
    // The marker-free titles are used here, and an index outside the list yields an empty title
    // through value().
    return QStringLiteral("F5 | Localizar <<") + Titulos(-1).value(AIdx) + QStringLiteral(">> ");
}

QStringList EscolherColuna(TFiltroNotaFiscal& AFiltro, int AColuna)
{
    // Descending is set only when the clicked column is the current one and it was ascending. With
    // Idx 3 ascending, clicking 3 sorts descending, clicking 3 again sorts ascending, and clicking
    // 4 sorts ascending.
    AFiltro.Descendente = AColuna == AFiltro.Idx && !AFiltro.Descendente;
    AFiltro.Idx = AColuna;
    return Titulos(AColuna);
}

} // namespace NotaFiscalLista
