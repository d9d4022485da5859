/*
 * Builds and runs the receivables reports over VIEW_FIN_CTARECEBER: the statement and the list of
 * open titles. SqlRelatorioReceber writes the query from a TFiltrosRelReceber, adding a condition
 * only for each filter in use. VincularRelatorioReceber binds only the parameters that query
 * declares, so the two must agree on names. TRelReceber writes its SQL once in the constructor; in
 * Executar it binds and runs it, sums the value columns with TotaisRelReceber, and hands the
 * matching layout and the rows to the previewer. An exception from any of these steps ends as a
 * message box and a false result.
 */
#include "finance/receber/relatorios/TRelatoriosReceber.h"

#include <functional>

#include "core/TSessaoEmpresa.h"
#include "core/TSistemaMensagens.h"
#include "core/TUtilitarios.h"
#include "core/TdmConexao.h"
#include "platform/db/QueryModel.h"
#include "platform/money/Errors.h"
#include "platform/money/Format.h"
#include "platform/money/TDateTime.h"
#include "platform/print/ReportLayout.h"
#include "platform/print/ReportPreviewer.h"

namespace {

// The date column of each "Ordem:" choice.
QString colunaData(int AAgruparIndex)
{
    // Any index other than 1 or 2, negative ones included, filters and sorts on VENCIMENTO.
    switch (AAgruparIndex) {
    case 1:
        return QStringLiteral("DATA_EMISSAO");
    case 2:
        return QStringLiteral("DATA_PAGAMENTO");
    default:
        return QStringLiteral("VENCIMENTO");
    }
}

// One code filter: its "all" flag, a pointer to the code held in the filters, and the view column,
// whose name is also the parameter name.
struct TFiltroCodigo
{
    bool Todos;
    const QString* Codigo;
    const char* Coluna;
};

// The pointers point into f, so the list is valid only while f lives. The same six-entry order
// drives both the SQL and the binding.
QList<TFiltroCodigo> filtrosCodigo(const TFiltrosRelReceber& f)
{
    return {{f.ChkClientes, &f.Cliente, "CODIGO_CLIENTE"},    {f.ChkRepres, &f.Vendedor, "CODIGO_VENDEDOR"},
            {f.ChkContaCaixa, &f.ContaCaixa, "CONTA_CAIXA"},     {f.ChkCarteira, &f.Carteira, "CARTEIRA"},
            {f.ChkContaBancaria, &f.ContaCorrente, "CONTA_CORRENTE"}, {f.ChkFormaPagto, &f.FormaPagamento, "FORMA_PAGTO"}};
}

// A PlatformError supplies its own message; any other exception falls back to what(), read as
// UTF-8.
QString textoDoErro(const std::exception& AErro)
{
    if (const auto* p = dynamic_cast<const PlatformError*>(&AErro))
        return p->mensagem();
    return QString::fromUtf8(AErro.what());
}

ReportTextStyle estilo(double ATamanho, bool ANegrito, Qt::Alignment AAlinhamento, const QColor& ACor = Qt::black)
{
    ReportTextStyle e;
    e.font.family = QStringLiteral("Arial");
    e.font.pointSize = ATamanho;
    e.font.bold = ANegrito;
    e.alignment = AAlinhamento;
    e.color = ACor;
    return e;
}

const Qt::Alignment kEsquerda = Qt::AlignLeft | Qt::AlignVCenter;
const Qt::Alignment kDireita = Qt::AlignRight | Qt::AlignVCenter;
const QString kMascara = QStringLiteral("#,##0.00");

// One report column: the view field, header caption and width, and whether it is a money value
// (right-aligned with the #,##0.00 mask). Texto and Cor optionally compute the shown text and its
// colour for each row.
struct TColuna
{
    const char* Campo;
    QString Legenda;
    double Largura;
    bool Valor;
    std::function<QString(const ReportRow&)> Texto = {};
    std::function<QColor(const ReportRow&)> Cor = {};
};

// Page header ("Emissão:" with the clock, "Pagina:"), column header and detail of the columns.
void cabecalhoEColunas(ReportDefinition& d, const QString& ATitulo, const QString& AEmissao,
                       const QList<TColuna>& AColunas)
{
    const double largura = d.bandWidth();
    ReportBand& topo = d.addBand(ReportBandKind::PageHeader, 44);
    topo.add(ReportText{QRectF(0, 2, largura, 22), ATitulo, estilo(13, true, kEsquerda)});
    topo.add(ReportText{QRectF(0, 26, 60, 16), AEmissao, estilo(8, false, kEsquerda)});
    topo.add(ReportDateTime{QRectF(60, 26, 160, 16), QStringLiteral("dd/mm/yyyy hh:nn:ss"), estilo(8, false, kEsquerda)});
    topo.add(ReportPageNumber{QRectF(largura - 120, 26, 120, 16), QStringLiteral("Pagina: %1"), estilo(8, false, kDireita)});
    topo.add(ReportLine{QPointF(0, 43), QPointF(largura, 43)});

    // The column header and detail are built as local bands and appended after the page header, so
    // the bands end up in the order page header, column header, detail.
    ReportBand cabecalho{ReportBandKind::ColumnHeader, 20, QColor(220, 220, 220), false, {}};
    ReportBand detalhe{ReportBandKind::Detail, 16, QColor(), false, {}};
    double x = 0;
    for (const TColuna& c : AColunas) {
        const Qt::Alignment a = c.Valor ? kDireita : kEsquerda;
        cabecalho.add(ReportText{QRectF(x, 2, c.Largura, 16), c.Legenda, estilo(8, true, a)});
        // A column with a text function is drawn bold, and only the money columns get the mask.
        detalhe.add(ReportField{QRectF(x, 1, c.Largura, 14), QString::fromLatin1(c.Campo),
                                c.Valor ? kMascara : QString(), estilo(8, bool(c.Texto), a), c.Texto, c.Cor});
        // Columns run left to right with a 4-unit gap. The statement's nine widths sum to 844, and
        // its 8 gaps bring the used width to 876.
        x += c.Largura + 4;
    }
    d.bands.append(cabecalho);
    d.bands.append(detalhe);
}

bool pago(const ReportRow& ALinha)
{
    // Only "SIM", after trimming, counts as paid. Any other QUITADO value shows as RECEBER in red.
    return ALinha.value(QStringLiteral("QUITADO")).toString().trimmed() == u"SIM";
}

ReportText resumo(double AX, double AY, double ALargura, const QString& ATexto, Qt::Alignment AAlinhamento)
{
    return ReportText{QRectF(AX, AY, ALargura, 16), ATexto, estilo(9, true, AAlinhamento)};
}

} // namespace

QString OrdemDadosReceber(int AAgruparIndex)
{
    // The date column sorts first and the customer name breaks ties. For example, index 1 gives "
    // DATA_EMISSAO, NOME_CLIENTE ".
    return QStringLiteral("  %1, NOME_CLIENTE ").arg(colunaData(AAgruparIndex));
}

QString RestricaoCreditoReceber(int AIndice)
{
    // Any index other than 1 or 2 gives an empty string, which SqlRelatorioReceber reads as no
    // credit restriction.
    return AIndice == 1 ? QStringLiteral("SIM") : AIndice == 2 ? QStringLiteral("NAO") : QString();
}

QString SqlRelatorioReceber(const TFiltrosRelReceber& AFiltros, TTipoRelReceber ATipo)
{
    const bool extrato = ATipo == TTipoRelReceber::Extrato;
    // The open list writes its conditions after two blanks.
    const QString recuo = extrato ? QStringLiteral(" ") : QStringLiteral("  ");
    QString sql = QStringLiteral(" SELECT * FROM VIEW_FIN_CTARECEBER ");
    // The titles every figure of receivables counts (TUtilitarios::CondicaoReceberContado): an
    // open title is owed only when it is of no sale or of a sale in force (a denied sale's
    // instalments, open while its refund waits for a register, are not), and a down payment is
    // received once its sale's money is posted.
    const QString devido = QStringLiteral(" AND ") + TUtilitarios::CondicaoReceberContado() + u' ';
    // The statement binds no QUITADO, so paid and unpaid titles both appear. The open list gets
    // :QUITADO, which VincularRelatorioReceber sets to NAO.
    if (extrato)
        // Titles cancelled with their sale are not owed: out of the statement too.
        sql += QStringLiteral(" WHERE EMPRESA=:EMPRESA ") + QStringLiteral(" AND QUITADO <> 'CENCELADO' ") + devido;
    else
        sql += QStringLiteral(" WHERE  ") + QStringLiteral(" EMPRESA=:EMPRESA  ") + QStringLiteral(" AND QUITADO=:QUITADO ") +
               devido;
    // BLOQUEADO is added only when a restriction was chosen; the binding then finds the parameter
    // by name and sets it to SIM or NAO.
    if (!AFiltros.RestricaoCredito.isEmpty())
        sql += QStringLiteral(" AND BLOQUEADO = :BLOQUEADO ");
    const QString coluna = colunaData(AFiltros.AgruparIndex);
    // Both ends are inclusive and use the sort's date column. For example, index 2 gives "AND
    // (DATA_PAGAMENTO>=:data1 AND DATA_PAGAMENTO<=:data2)".
    sql += recuo + QStringLiteral("AND (%1>=:data1 AND %1<=:data2) ").arg(coluna);
    for (const TFiltroCodigo& f : filtrosCodigo(AFiltros)) {
        // A filter applies only when its "all" box is off and its code is not blank, so an
        // unchecked box with an empty code still lists everything.
        if (!f.Todos && !f.Codigo->trimmed().isEmpty())
            sql += recuo + QStringLiteral("AND %1=:%1 ").arg(QString::fromLatin1(f.Coluna));
    }
    // OrdemDados is appended as given, not rebuilt from AgruparIndex.
    sql += QStringLiteral(" ORDER BY ") + AFiltros.OrdemDados;
    return sql;
}

void VincularRelatorioReceber(QueryModel& AConsulta, const TFiltrosRelReceber& AFiltros, int AEmpresa)
{
    // Parameters are looked up by name, ignoring case, so the optional ones are bound only when
    // this query's text declares them.
    const QStringList nomes = AConsulta.paramNames();
    const auto tem = [&nomes](const QString& ANome) { return nomes.contains(ANome, Qt::CaseInsensitive); };
    // EMPRESA, data1 and data2 are set without a check, because every query SqlRelatorioReceber
    // writes contains them.
    AConsulta.param(QStringLiteral("EMPRESA")).setInteger(AEmpresa);
    AConsulta.param(QStringLiteral("data1")).setDate(TDateTime::fromDate(AFiltros.DataIni));
    AConsulta.param(QStringLiteral("data2")).setDate(TDateTime::fromDate(AFiltros.DataFim));
    if (tem(QStringLiteral("QUITADO")))
        AConsulta.param(QStringLiteral("QUITADO")).setString(QStringLiteral("NAO"));
    if (tem(QStringLiteral("BLOQUEADO")))
        AConsulta.param(QStringLiteral("BLOQUEADO")).setString(AFiltros.RestricaoCredito);
    // Each code filter's column name doubles as its parameter name.
    for (const TFiltroCodigo& f : filtrosCodigo(AFiltros)) {
        const QString nome = QString::fromLatin1(f.Coluna);
        if (tem(nome))
            // Not a number: 0, which matches nothing.
            AConsulta.param(nome).setInteger(f.Codigo->trimmed().toInt());
    }
}

TTotaisRelReceber TotaisRelReceber(const QueryModel& AConsulta)
{
    TTotaisRelReceber t;
    // Sums every row of the query that has already run, so the totals follow the same filters as
    // the printed rows.
    for (int i = 0; i < AConsulta.rowCount(); ++i) {
        t.AReceber += AConsulta.field(i, QStringLiteral("VALOR_A_RECEBER")).asCurrency();
        t.Pago += AConsulta.field(i, QStringLiteral("VALOR_PAGO")).asCurrency();
        t.Saldo += AConsulta.field(i, QStringLiteral("VALOR_SALDO")).asCurrency();
    }
    return t;
}

// The statement prints in landscape, with a summary of three labelled totals aligned to the band's
// right edge.
ReportDefinition LayoutExtratoReceber(const TTotaisRelReceber& ATotais)
{
    ReportDefinition d;
    d.title = QStringLiteral("Extrato de Contas a Receber");
    d.page.orientation = QPageLayout::Landscape;
    cabecalhoEColunas(d, QStringLiteral("Extrato de Contas a Receber"), QStringLiteral("Emissão:"),
                      {{"DATA", QStringLiteral("Dt. Emissão"), 62, false},
                       {"DOCUMENTO", QStringLiteral("Duplicata"), 90, false},
                       {"NOME_CLIENTE", QStringLiteral("Cliente"), 250, false},
                       {"VENCIMENTO", QStringLiteral("Dt. Vencto"), 62, false},
                       // What the row accounts for: received plus still owed (a settled
                       // title's rest is its complementary title's row).
                       {"VALOR_A_RECEBER", QStringLiteral("Vlr Parcela"), 80, true},
                       {"DESPESAS_TOTAL", QStringLiteral("Vlr. Despsa"), 70, true},
                       {"VALOR_PAGO", QStringLiteral("Vlr Recebido"), 80, true},
                       // What the row still owes: a settled title's rest is its complementary title's.
                       {"VALOR_SALDO", QStringLiteral("Vlr Restante"), 80, true},
                       {"QUITADO", QStringLiteral("Situação"), 70, false,
                        [](const ReportRow& ALinha) { return pago(ALinha) ? QStringLiteral("PAGO") : QStringLiteral("RECEBER"); },
                        [](const ReportRow& ALinha) { return pago(ALinha) ? QColor(Qt::black) : QColor(Qt::red); }}});
    // The summary rows at 6, 22 and 38, each 16 high, fit the 60-unit band. Labels sit from l -
    // 360 to l - 160, and values in the last 150.
    ReportBand& fim = d.addBand(ReportBandKind::Summary, 60);
    fim.add(ReportLine{QPointF(0, 2), QPointF(d.bandWidth(), 2)});
    const double l = d.bandWidth();
    fim.add(resumo(l - 360, 6, 200, QStringLiteral("A Receber"), kDireita));
    fim.add(resumo(l - 150, 6, 150, FormatFloat(kMascara, ATotais.AReceber), kDireita));
    fim.add(resumo(l - 360, 22, 200, QStringLiteral("Valor Pago:"), kDireita));
    fim.add(resumo(l - 150, 22, 150, FormatFloat(kMascara, ATotais.Pago), kDireita));
    fim.add(resumo(l - 360, 38, 200, QStringLiteral("Saldo a Receber:"), kDireita));
    fim.add(resumo(l - 150, 38, 150, FormatFloat(kMascara, ATotais.Saldo), kDireita));
    return d;
}

ReportDefinition LayoutContasReceber(const TTotaisRelReceber& ATotais, const QString& ARazaoSocial)
{
    ReportDefinition d;
    d.title = QStringLiteral("Contas a Receber");
    // The open list's summary prints only the amount to receive; Pago and Saldo are not shown.
    cabecalhoEColunas(d, QStringLiteral("Contas a Receber"), QStringLiteral("Emissão: "),
                      {{"DOCUMENTO", QStringLiteral("DOC"), 80, false},
                       {"NOME_CLIENTE", QStringLiteral("Cliente"), 200, false},
                       {"HISTORICO", QStringLiteral("Histórico"), 190, false},
                       {"VENCIMENTO", QStringLiteral("Vencimento"), 62, false},
                       {"DESCONTADO", QStringLiteral("Borderô"), 50, false},
                       {"VALOR_A_RECEBER", QStringLiteral("Valor"), 90, true}});
    const double l = d.bandWidth();
    ReportBand& fim = d.addBand(ReportBandKind::Summary, 24);
    fim.add(ReportLine{QPointF(0, 2), QPointF(l, 2)});
    fim.add(resumo(l - 300, 6, 150, QStringLiteral("Totais =>"), kDireita));
    fim.add(resumo(l - 150, 6, 150, FormatFloat(kMascara, ATotais.AReceber), kDireita));
    // The company name goes in the page footer.
    ReportBand& rodape = d.addBand(ReportBandKind::PageFooter, 20);
    rodape.add(ReportLine{QPointF(0, 1), QPointF(l, 1)});
    rodape.add(ReportText{QRectF(0, 3, l, 15), ARazaoSocial, estilo(8, false, kEsquerda)});
    return d;
}

TRelReceber::TRelReceber(TTipoRelReceber ATipo, QObject* AOwner, const QDate& ADataIni, const QDate& ADataFim,
                         const QString& ARestricaoCredito, const QString& ACliente, const QString& AVendedor,
                         const QString& AContaCaixa, const QString& ACarteira, const QString& AContaCorrente,
                         const QString& AFormaPagamento, const QString& AOrdemDados, int AAgruparIndex,
                         bool AChkClientes, bool AChkRepres, bool AChkContaCaixa, bool AChkCarteira,
                         bool AChkContaBancaria, bool AChkFormaPagto)
    : FDataIni(ADataIni), FDataFim(ADataFim), FRestricaoCredito(ARestricaoCredito), FCliente(ACliente),
      FVendedor(AVendedor), FContaCaixa(AContaCaixa), FCarteira(ACarteira), FContaCorrente(AContaCorrente),
      FFormaPagamento(AFormaPagamento), FOrdemDados(AOrdemDados), FAgruparIndex(AAgruparIndex),
      FChkClientes(AChkClientes), FChkRepres(AChkRepres), FChkContaCaixa(AChkContaCaixa), FChkCarteira(AChkCarteira),
      FChkContaBancaria(AChkContaBancaria), FChkFormaPagto(AChkFormaPagto), FTipo(ATipo)
{
    // The owner window plays no part in a run: the object is the run, freed by its caller.
    Q_UNUSED(AOwner);
    // The SQL is written once, here, from the stored filters. Executar reuses vSelect and binds
    // from the same stored values.
    vSelect = SqlRelatorioReceber(Filtros(), FTipo);
}

// Rebuilds the filter struct from the stored copies, so the binding sees the values the SQL was
// written from.
TFiltrosRelReceber TRelReceber::Filtros() const
{
    TFiltrosRelReceber f;
    f.DataIni = FDataIni;
    f.DataFim = FDataFim;
    f.RestricaoCredito = FRestricaoCredito;
    f.Cliente = FCliente;
    f.Vendedor = FVendedor;
    f.ContaCaixa = FContaCaixa;
    f.Carteira = FCarteira;
    f.ContaCorrente = FContaCorrente;
    f.FormaPagamento = FFormaPagamento;
    f.OrdemDados = FOrdemDados;
    f.AgruparIndex = FAgruparIndex;
    f.ChkClientes = FChkClientes;
    f.ChkRepres = FChkRepres;
    f.ChkContaCaixa = FChkContaCaixa;
    f.ChkCarteira = FChkCarteira;
    f.ChkContaBancaria = FChkContaBancaria;
    f.ChkFormaPagto = FChkFormaPagto;
    return f;
}

bool TRelReceber::Executar()
{
    try {
        // With no session company, a default TDadosEmpresa is used, so EMPRESA and the company
        // name take that type's defaults.
        const TDadosEmpresa empresa = SessaoEmpresa ? SessaoEmpresa->DadosEmpresa() : TDadosEmpresa();
        QueryModel consulta(ConexaoDoPrograma());
        // The query text must be set before binding, because the binding reads the parameter names
        // from this text.
        consulta.setQuery(vSelect);
        VincularRelatorioReceber(consulta, Filtros(), empresa.EMPRESA);
        consulta.refresh();
        // The totals are summed before the layout is built, because the layouts print them as
        // fixed texts.
        const TTotaisRelReceber totais = TotaisRelReceber(consulta);
        const ReportDefinition definicao = FTipo == TTipoRelReceber::Extrato
                                               ? LayoutExtratoReceber(totais)
                                               : LayoutContasReceber(totais, empresa.RAZAO_SOCIAL);
        ReportPreviewer::current().preview(LayoutReport(definicao, &consulta));
        return true;
    } catch (const std::exception& e) {
        QString texto = QStringLiteral("Erro ao gerar relatório: ") + textoDoErro(e);
        // Only the open-list error appends the SQL text, after a CR-LF.
        if (FTipo == TTipoRelReceber::Receber)
            texto += QStringLiteral("\r\n") + QStringLiteral("SQL: ") + vSelect;
        TSistemaMensagens::Informar(texto, QStringLiteral("Erro"));
        return false;
    }
}
