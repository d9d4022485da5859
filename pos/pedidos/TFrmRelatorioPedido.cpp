/*
 * Builds and shows the printed sales order of the active company. Abrir reads the order's header
 * from VIEW_PEDIDOSVENDAS, the company's name, phone and site from VIEW_EMPRESA, and the items
 * from PEDIDOS_ITENS into FItens, and sums the gross value. Montar turns FCabecalho and
 * FValorBruto into a banded definition, and Preparar lays that definition out over FItens, so
 * Abrir must run first. Executar chains the three for one order and hands the result to the
 * current previewer. The anonymous helpers build text styles, formatted values and the boxed
 * caption-over-value rows of the page header.
 */
#include "pos/pedidos/TFrmRelatorioPedido.h"

#include <stdexcept>

#include <QRegularExpression>

#include "core/TSessaoEmpresa.h"
#include "core/TdmConexao.h"
#include "platform/db/Query.h"
#include "platform/money/Format.h"
#include "platform/print/ReportFormat.h"
#include "platform/print/ReportLayout.h"
#include "platform/print/ReportPreviewer.h"

namespace {

// Sizes in the layout's units: the title box's width, the company block's height and each header
// row's height, which Linha places its cells against.
constexpr double LarguraCaixaTitulo = 299;
constexpr double AlturaEmpresa = 88;
constexpr double AlturaLinha = 30;

// Every style is centred vertically whatever horizontal alignment is asked; Montar changes the
// alignment afterwards for the observations, which need their text at the top.
ReportTextStyle Estilo(double APontos, bool ANegrito, Qt::Alignment AAlinhamento = Qt::AlignLeft)
{
    ReportTextStyle e;
    e.font.pointSize = APontos;
    e.font.bold = ANegrito;
    e.alignment = AAlinhamento | Qt::AlignVCenter;
    return e;
}

QString Data(const QDate& d)
{
    // An invalid date, which Abrir gives for a null column, prints as an empty cell.
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString Dinheiro(Currency v)
{
    return FormatFloat(u"#,##0.00", v);
}

// A quantity without its trailing zeros ("2", "1,5").
QString Quantidade(const ReportRow& ALinha)
{
    // A value that is missing or does not read as money counts as zero. Trailing zeros after the
    // comma are removed, and the comma too when nothing is left after it: "1,5000" becomes "1,5"
    // and "2,0000" becomes "2".
    const Currency q = ReportValueToCurrency(ALinha.value(QStringLiteral("QTDE"))).value_or(Currency());
    return q.toText(4, false).remove(QRegularExpression(QStringLiteral(",?0+$")));
}

// One row of the page header: cells of a caption (bold) over a value. A width of 0 takes what
// the fixed cells leave, at its place in the row.
struct TCelula
{
    QString legenda;
    QString valor;
    double largura = 0;
    Qt::Alignment alinhamento = Qt::AlignLeft;
};

void Linha(ReportBand& ABanda, double AY, double ALargura, const QList<TCelula>& ACelulas, bool AValorNegrito = false,
           double ALacuna = -1)
{
    // The fixed widths are summed and the cells of width 0 or less are counted, so the leftover
    // can be shared among them. Example: the order row's fixed cells, 75 + 75 + 130 + 130 = 410,
    // leave its one elastic cell the band width minus 410.
    double fixas = 0;
    int elasticas = 0;
    for (const TCelula& c : ACelulas) {
        fixas += c.largura;
        elasticas += c.largura <= 0 ? 1 : 0;
    }
    // ALacuna, when it is not negative, sets every elastic cell's width in place of the even
    // share; with no elastic cells the share is 0 and goes unused.
    const double resto = ALacuna >= 0 ? ALacuna : (elasticas > 0 ? (ALargura - fixas) / elasticas : 0);
    // One grey frame spans the whole row; the cells inside get no borders of their own.
    ABanda.add(ReportBox{QRectF(0, AY, ALargura, AlturaLinha), QColor(160, 160, 160), QColor(), 0.5});
    double x = 0;
    for (const TCelula& c : ACelulas) {
        const double w = c.largura > 0 ? c.largura : resto;
        // A cell without a caption draws nothing, not even its value, so the order row's empty
        // elastic cell only pushes the two dates to the right edge.
        if (!c.legenda.isEmpty()) {
            ABanda.add(ReportText{QRectF(x + 3, AY + 1, w - 6, 13), c.legenda, Estilo(6.5, true, c.alinhamento)});
            ABanda.add(ReportText{QRectF(x + 3, AY + 14, w - 6, 15), c.valor, Estilo(8, AValorNegrito, c.alinhamento)});
        }
        x += w;
    }
}

} // namespace

TFrmRelatorioPedido::TFrmRelatorioPedido(TdmConexao& ADm)
    : FDm(ADm), FItens(std::make_unique<QueryModel>(ADm.DBConexao))
{
}

TFrmRelatorioPedido::~TFrmRelatorioPedido() = default;

void TFrmRelatorioPedido::Abrir(int ACodigo)
{
    // Without an active session the company code is 0; both the order lookup and the company
    // lookup filter on it.
    const int empresa = SessaoEmpresa ? SessaoEmpresa->DadosEmpresa().EMPRESA : 0;
    Query q(FDm.DBConexao, QStringLiteral("SELECT * FROM VIEW_PEDIDOSVENDAS WHERE CODIGO = :CODIGO AND EMPRESA = :EMPRESA"));
    q.param(QStringLiteral("CODIGO")).setInteger(ACodigo);
    q.param(QStringLiteral("EMPRESA")).setInteger(empresa);
    q.open();
    // An order of another company counts as missing. The exception's text names the code, and
    // nothing has been stored on the object when it is thrown.
    if (q.eof())
        throw std::runtime_error(QStringLiteral("Pedido %1 não encontrado.").arg(ACodigo).toStdString());
    // Both readers trim text; a null date becomes an invalid QDate.
    const auto texto = [&q](const char* c) { return q.field(QString::fromLatin1(c)).asString().trimmed(); };
    const auto data = [&q](const char* c) {
        const auto f = q.field(QString::fromLatin1(c));
        return f.isNull() ? QDate() : f.asDateTime().date();
    };
    TCabecalho c;
    c.CODIGO = ACodigo;
    c.DOCUMENTO = texto("DOCUMENTO");
    c.DATA_PEDIDO = data("DATA_PEDIDO");
    c.DATA_ENTREGA = data("DATA_ENTREGA");
    c.CLIENTE_NOME = texto("CLIENTE_NOME");
    c.CLIENTE_CNPJ = texto("CLIENTE_CNPJ");
    c.CLIENTE_IE = texto("CLIENTE_IE");
    c.CLIENTE_ENDERECO = texto("CLIENTE_ENDERECO");
    c.CLIENTE_NUMERO = texto("CLIENTE_NUMERO");
    c.CLIENTE_BAIRRO = texto("CLIENTE_BAIRRO");
    c.CLIENTE_CEP = texto("CLIENTE_CEP");
    c.CLIENTE_CIDADE = texto("CLIENTE_CIDADE");
    c.CLIENTE_CELULAR = texto("CLIENTE_CELULAR");
    c.CLIENTE_CONTATO = texto("CLIENTE_CONTATO");
    c.CLIENTE_FONE = texto("CLIENTE_FONE");
    c.CLIENTE_UF = texto("CLIENTE_UF");
    c.CLIENTE_EMAIL = texto("CLIENTE_EMAIL");
    c.VENDEDOR_NOME = texto("VENDEDOR_NOME");
    c.TRANSPORTADORA_NOME = texto("TRANSPORTADORA_NOME");
    c.FORMA_PAGTO_NOME = texto("FORMA_PAGTO_NOME");
    c.OBSERVACAO = texto("OBSERVACAO");

    Query e(FDm.DBConexao, QStringLiteral("SELECT EMP_NOME, EMP_FONE, EMP_SITE FROM VIEW_EMPRESA WHERE EMPRESA = :EMPRESA"));
    e.param(QStringLiteral("EMPRESA")).setInteger(empresa);
    e.open();
    if (!e.eof()) {
        c.EMP_NOME = e.field(QStringLiteral("EMP_NOME")).asString().trimmed();
        c.EMP_FONE = e.field(QStringLiteral("EMP_FONE")).asString().trimmed();
        c.EMP_SITE = e.field(QStringLiteral("EMP_SITE")).asString().trimmed();
    }

    // The items are closed and queried again, so a second Abrir on the same object replaces the
    // previous order's items.
    FItens->close();
    FItens->setQuery(QStringLiteral("SELECT * FROM PEDIDOS_ITENS WHERE CODIGO = :CODIGO ORDER BY ITEM"));
    FItens->param(QStringLiteral("CODIGO")).setInteger(ACodigo);
    FItens->refresh();

    // The gross value: each item's quantity × unit price rounded as the order's totals are.
    Currency bruto;
    const int qtde = FItens->columnIndex(QStringLiteral("QTDE"));
    const int unit = FItens->columnIndex(QStringLiteral("VLR_UNIT"));
    for (int i = 0; i < FItens->rowCount(); ++i) {
        const auto valor = [this, i](int coluna) {
            return ReportValueToCurrency(FItens->data(FItens->index(i, coluna), Qt::EditRole)).value_or(Currency());
        };
        // Each item's quantity times unit price, divided by 1, is rounded to two decimals before
        // it is added, so the gross value is a sum of rounded items. An unreadable value counts as
        // zero. Example: 3 × 2.50 gives 7.50.
        bruto = bruto + Currency::multiplicarDividirABNT(valor(qtde), valor(unit), Currency::fromInt64(1), 2);
    }
    // The header and the gross value are assigned together, only after every query has run.
    FCabecalho = c;
    FValorBruto = bruto;
}

ReportDefinition TFrmRelatorioPedido::Montar() const
{
    const TCabecalho& c = FCabecalho;
    ReportDefinition d;
    d.title = QStringLiteral("Pedido de Vendas %1").arg(c.CODIGO);
    d.page.marginsMm = QMarginsF(10, 10, 10, 10);
    // The band width follows from the page and its 10 mm margins; every x position below is
    // measured from the band's left edge.
    const double largura = d.bandWidth();

    // The header's height fits the company block, the five rows and a small gap: 88 + 5 × 30 + 8 =
    // 246.
    ReportBand& cabecalho = d.addBand(ReportBandKind::PageHeader, AlturaEmpresa + 5 * AlturaLinha + 8);
    // The company on the left, the title box on the right.
    const double esquerda = largura - LarguraCaixaTitulo - 6;
    cabecalho.add(ReportText{QRectF(0, 6, esquerda, 24), c.EMP_NOME, Estilo(13, true)});
    cabecalho.add(ReportText{QRectF(0, 34, esquerda, 18), QStringLiteral("Telefone: ") + c.EMP_FONE, Estilo(9, false)});
    cabecalho.add(ReportText{QRectF(0, 54, esquerda, 18), c.EMP_SITE, Estilo(9, false)});
    const double caixa = largura - LarguraCaixaTitulo;
    cabecalho.add(ReportBox{QRectF(caixa, 2, LarguraCaixaTitulo, AlturaEmpresa - 6), Qt::black, QColor(), 1});
    cabecalho.add(ReportText{QRectF(caixa, 6, LarguraCaixaTitulo, 30), QStringLiteral("PEDIDO DE VENDAS"),
                             Estilo(16, true, Qt::AlignHCenter)});
    cabecalho.add(ReportDateTime{QRectF(caixa + 8, 42, LarguraCaixaTitulo - 16, 16),
                                 QStringLiteral("'Emissão: 'dd/mm/yyyy"), Estilo(9, false)});
    cabecalho.add(ReportPageNumber{QRectF(caixa + 8, 60, LarguraCaixaTitulo - 16, 16),
                                   QStringLiteral("Página: %1 de %2"), Estilo(9, false)});

    double y = AlturaEmpresa;
    // The order row: number and document at the left, the dates at the right.
    Linha(cabecalho, y, largura,
          {{QStringLiteral("PEDIDO:"), QString::number(c.CODIGO), 75},
           {QStringLiteral("NUMERO:"), c.DOCUMENTO, 75},
           {QString(), QString(), 0},
           {QStringLiteral("DATA DO PEDIDO:"), Data(c.DATA_PEDIDO), 130},
           {QStringLiteral("PREV. ENTREGA:"), Data(c.DATA_ENTREGA), 130}},
          true);
    y += AlturaLinha;
    // From this row on, the elastic cell comes first, so the longest field (name, street, city,
    // representative) takes whatever width the fixed cells leave.
    Linha(cabecalho, y, largura,
          {{QStringLiteral("NME/RAZAO SOCIAL:"), c.CLIENTE_NOME, 0},
           {QStringLiteral("CNPJ/CPF:"), c.CLIENTE_CNPJ, 150},
           {QStringLiteral("I.E./RG"), c.CLIENTE_IE, 150}});
    y += AlturaLinha;
    Linha(cabecalho, y, largura,
          {{QStringLiteral("ENDEREÇO:"), c.CLIENTE_ENDERECO, 0},
           {QStringLiteral("NUMERO:"), c.CLIENTE_NUMERO, 70},
           {QStringLiteral("BAIRRO:"), c.CLIENTE_BAIRRO, 150},
           {QStringLiteral("CEP:"), c.CLIENTE_CEP, 110}});
    y += AlturaLinha;
    Linha(cabecalho, y, largura,
          {{QStringLiteral("MUNICIPIO:"), c.CLIENTE_CIDADE, 0},
           {QStringLiteral("CELULAR:"), c.CLIENTE_CELULAR, 80},
           {QStringLiteral("CONTATO:"), c.CLIENTE_CONTATO, 170},
           {QStringLiteral("FONE:"), c.CLIENTE_FONE, 80},
           {QStringLiteral("UF:"), c.CLIENTE_UF, 40, Qt::AlignHCenter},
           {QStringLiteral("EMAIL DO CLIENTE:"), c.CLIENTE_EMAIL, 170}});
    y += AlturaLinha;
    Linha(cabecalho, y, largura,
          {{QStringLiteral("REPRESENTANTE:"), c.VENDEDOR_NOME, 0},
           {QStringLiteral("TRANSPORTADORA:"), c.TRANSPORTADORA_NOME, 450}});

    // Items: the columns' places.
    struct TColuna
    {
        QString legenda;
        QString campo;
        double largura;
        Qt::Alignment alinhamento;
    };
    // The description column gets the band width minus the other five columns' 420 units, so the
    // six columns fill the band exactly.
    const double descricao = largura - 90 - 50 - 100 - 80 - 100;
    const QList<TColuna> colunas{
        {QStringLiteral("REFERÊNCIA:"), QStringLiteral("REFERENCIA"), 90, Qt::AlignLeft},
        {QStringLiteral("DESCRIÇÃO:"), QStringLiteral("DESCRICAO"), descricao, Qt::AlignLeft},
        {QStringLiteral("QTDE:"), QStringLiteral("QTDE"), 50, Qt::AlignHCenter},
        {QStringLiteral("VL. UNITÁRIO"), QStringLiteral("VLR_UNIT"), 100, Qt::AlignRight},
        {QStringLiteral("DESCONTO"), QStringLiteral("VLR_DESCONTO"), 80, Qt::AlignRight},
        {QStringLiteral("VALOR TOTAL"), QStringLiteral("VLR_TOTAL"), 100, Qt::AlignRight},
    };
    ReportBand& titulos = d.addBand(ReportBandKind::ColumnHeader, 20, QColor(220, 220, 220));
    double x = 0;
    for (const TColuna& col : colunas) {
        titulos.add(ReportText{QRectF(x + 3, 2, col.largura - 6, 16), col.legenda, Estilo(7.5, true, col.alinhamento)});
        x += col.largura;
    }
    ReportBand& detalhe = d.addBand(ReportBandKind::Detail, 17);
    x = 0;
    for (const TColuna& col : colunas) {
        ReportField f{QRectF(x + 3, 1, col.largura - 6, 15), col.campo, QString(), Estilo(8, false, col.alinhamento), {}, {}};
        // QTDE prints through Quantidade, without trailing zeros; each VLR_ column gets a
        // two-decimal mask; REFERENCIA and DESCRICAO print as read.
        if (col.campo == u"QTDE")
            f.textOf = Quantidade;
        else if (col.campo.startsWith(u"VLR_"))
            f.mask = QStringLiteral("#,##0.00");
        detalhe.add(std::move(f));
        x += col.largura;
    }
    // A light rule at the foot of each 17-unit detail line separates the items.
    detalhe.add(ReportLine{QPointF(0, 16.5), QPointF(largura, 16.5), QColor(200, 200, 200), 0.5});

    // The observations, then the summary.
    ReportBand& obs = d.addBand(ReportBandKind::Summary, 40);
    // The band grows with its word-wrapped observation text, which starts in a 14-unit box under
    // the caption.
    obs.canGrow = true;
    obs.add(ReportText{QRectF(0, 6, largura, 14), QStringLiteral("OBSERVAÇÕES"), Estilo(8, true)});
    ReportTextStyle quebra = Estilo(8, false);
    quebra.alignment = Qt::AlignLeft | Qt::AlignTop;
    quebra.wordWrap = true;
    obs.add(ReportText{QRectF(0, 22, largura, 14), c.OBSERVACAO, quebra});

    ReportBand& resumo = d.addBand(ReportBandKind::Summary, 84);
    resumo.add(ReportLine{QPointF(0, 2), QPointF(largura, 2), Qt::black, 0.75});
    resumo.add(ReportText{QRectF(0, 8, 160, 16), QStringLiteral("FORMA DE PAGAMENTO:"), Estilo(8, true)});
    resumo.add(ReportText{QRectF(165, 8, 250, 16), c.FORMA_PAGTO_NOME, Estilo(8, false)});
    // The captions sit right-aligned in a 125-unit column that ends 5 units before the 110-unit
    // value column at the right edge.
    const double rotulo = largura - 240;
    const double valor = largura - 110;
    const auto total = [&](double ay, const QString& ALegenda) {
        resumo.add(ReportText{QRectF(rotulo, ay, 125, 16), ALegenda, Estilo(8, true, Qt::AlignRight)});
    };
    total(8, QStringLiteral("VALOR BRUTO:"));
    // The gross value comes from Abrir's per-item rounding; the discount, quantity and total below
    // are sums the layout takes over the item rows.
    resumo.add(ReportText{QRectF(valor, 8, 110, 16), Dinheiro(FValorBruto), Estilo(8, false, Qt::AlignRight)});
    total(26, QStringLiteral("DESCONTO:"));
    resumo.add(ReportAggregate{QRectF(valor, 26, 110, 16), ReportAggregateFunction::Sum, QStringLiteral("VLR_DESCONTO"),
                               QStringLiteral("#,##0.00"), QStringLiteral("%1"), Estilo(8, false, Qt::AlignRight)});
    total(44, QStringLiteral("QUANTIDADE:"));
    resumo.add(ReportAggregate{QRectF(valor, 44, 110, 16), ReportAggregateFunction::Sum, QStringLiteral("QTDE"),
                               QStringLiteral("#,##0.####"), QStringLiteral("%1"), Estilo(8, false, Qt::AlignRight)});
    total(62, QStringLiteral("TOTAL DO PEDIDO:"));
    resumo.add(ReportAggregate{QRectF(valor, 62, 110, 16), ReportAggregateFunction::Sum, QStringLiteral("VLR_TOTAL"),
                               QStringLiteral("#,##0.00"), QStringLiteral("%1"), Estilo(8, true, Qt::AlignRight)});
    return d;
}

ReportDocument TFrmRelatorioPedido::Preparar() const
{
    // The layout runs over whatever FItens holds, so Abrir must have run for the header and the
    // items to belong to the same order.
    return LayoutReport(Montar(), FItens.get());
}

void TFrmRelatorioPedido::Executar(TdmConexao& ADm, int ACodigo)
{
    // A throw from Abrir, such as an order not found, reaches the caller before anything is
    // previewed.
    TFrmRelatorioPedido relatorio(ADm);
    relatorio.Abrir(ACodigo);
    ReportPreviewer::current().preview(relatorio.Preparar());
}
