/*
 * Backs the window that works over the items of an imported purchase: it builds the search
 * configurations of CFOP, chart of accounts, carrier and purchase, links an item to a catalogue
 * product or unlinks it, builds the fields of a product registered from an item, and writes header
 * columns, item prices and instalments. Each write to an item or to the purchase header opens a
 * TransactionGuard and calls TravarAberta before its UPDATE, so the check that the purchase is not
 * yet posted commits with the write. The supplier's code of an item is read everywhere here
 * through the codigoFornecedor expression, and kSemProduto writes it back on unlinking.
 * GravarPrecos and GravarParcela return a message for the user on failure; the other writes throw.
 */
#include "fiscal/entrada/TItensEntradaNFe.h"

#include <exception>

#include "core/TClassificacaoErro.h"
#include "finance/pagar/TFrmIncluirCtaPagarLogica.h"
#include "fiscal/entrada/TBaixaEntradaNFe.h"
#include "platform/db/Query.h"
#include "platform/db/RetryOnConflict.h"
#include "platform/db/TransactionGuard.h"
#include "platform/money/Checkpoint.h"
#include "platform/money/Errors.h"
#include "platform/money/TDateTime.h"

namespace {

// The supplier's code of an item of the table or alias aItem. Imports before the code was kept
// apart wrote our own reference into CODPRODFOR of an item they matched; that item's supplier's
// code is the one the match was made by, the linked product's CODIGO_FABRICANTE (a product of the
// purchase's supplier). Every reader and writer of the code goes through here.
QString codigoFornecedor(const QString& aItem)
{
    // The COALESCE takes, in order: the linked product's CODIGO_FABRICANTE when the item matches
    // the old pattern (the product belongs to the purchase's supplier, its REFERENCIA equals
    // CODPRODFOR and CODPRODFOR equals PRODUTO); else CODPRODFOR when not blank; else PRODUTO. For
    // example, an item with CODPRODFOR 'A12', PRODUTO 'A12' and IDPRODUTO 7, whose REFERENCIA is
    // 'A12' and CODIGO_FABRICANTE 'X-9', yields 'X-9'. An item with a blank CODPRODFOR yields its
    // PRODUTO. Every %1 is replaced by the same alias, so the result depends only on the row that
    // alias names.
    return QStringLiteral(
               "COALESCE((SELECT NULLIF(TRIM(P.CODIGO_FABRICANTE), '') FROM CAD_PRODUTOS P JOIN COMPRAS C ON C.CODIGO "
               "= %1.CODIGO AND C.FORNECEDOR = P.FORNECEDOR WHERE P.CODIGO = %1.IDPRODUTO AND TRIM(%1.CODPRODFOR) = "
               "TRIM(P.REFERENCIA) AND TRIM(%1.CODPRODFOR) = TRIM(%1.PRODUTO)), NULLIF(TRIM(%1.CODPRODFOR), ''), "
               "%1.PRODUTO)")
        .arg(aItem);
}

// An item with no product: the supplier's code shown again, nothing of the product kept.
const QString kSemProduto =
    QStringLiteral("IDPRODUTO = NULL, ASSOCIAR_AUTO = 'NAO', QTDE_FRACIONADO = NULL, MG_LUCRO = NULL, PRC_VENDA = NULL, "
                   "PRODUTO = %1, CODPRODFOR = %1")
        .arg(codigoFornecedor(QStringLiteral("COMPRAS_ITENS")));


// An empty optional binds SQL NULL rather than zero, so a margin or price nobody gave clears the
// column.
void opcional(Parameter& p, const std::optional<Currency>& v)
{
    if (v)
        p.setCurrency(*v);
    else
        p.setNull();
}

// NULL becomes nullopt, which stays distinct from a stored zero.
std::optional<Currency> lerOpcional(const Query& q, const char* coluna)
{
    const Field f = q.field(QString::fromLatin1(coluna));
    if (f.isNull())
        return std::nullopt;
    return f.asCurrency();
}

// The purchase an item belongs to (an item never moves to another purchase).
int compraDoItem(Connection& c, int item)
{
    // This lookup runs before the lock, so an unknown item fails here with its own message and no
    // purchase is ever locked for it.
    Query q(c, QStringLiteral("SELECT CODIGO FROM COMPRAS_ITENS WHERE ID = :ID"));
    q.param(QStringLiteral("ID")).setInteger(item);
    q.open();
    if (q.isEmpty())
        throw InvalidArgumentError(QStringLiteral("Item %1 da compra não encontrado.").arg(item));
    return q.field(0).asInteger();
}

} // namespace

// TravarCompra answers nullopt when the purchase does not exist and true when it is posted
// (baixada); either case throws, so the caller's update never runs. Each caller calls this inside
// its open TransactionGuard, before its UPDATE.
void TItensEntradaNFe::TravarAberta(int aCompra)
{
    const std::optional<bool> baixada = TBaixaEntradaNFe::TravarCompra(FConexao, aCompra);
    if (!baixada)
        throw InvalidArgumentError(QStringLiteral("Compra %1 não encontrada.").arg(aCompra));
    if (*baixada)
        throw InvalidOperationError(QString::fromUtf8(MsgCompraBaixada));
}

// Lists only CFOPs of entry operations (OPERACAO 'E') and returns the chosen CODIGO; the
// description is searched by contains.
TConfigPesquisa TItensEntradaNFe::PesquisaCFOP()
{
    TConfigPesquisa p;
    p.Sql = QStringLiteral("SELECT CODIGO, DESCRICAO FROM CAD_CFOP");
    p.Filtro = QStringLiteral("OPERACAO = 'E'");
    p.Ordem = QStringLiteral("CODIGO");
    p.Campos = {{QStringLiteral("CODIGO"), QStringLiteral("Código")},
                {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), TTipoBusca::tbContem, true, QString(), 380}};
    p.CampoRetorno = QStringLiteral("CODIGO");
    return p;
}

// The same search as the payables entry screen, so an instalment and the purchase pick from one
// chart of accounts.
TConfigPesquisa TItensEntradaNFe::PesquisaPlanoContas()
{
    return TFrmIncluirCtaPagarLogica::PesquisaPlanoContas();
}

// The name is searched by contains; CPF_CNPJ is only shown, never searched.
TConfigPesquisa TItensEntradaNFe::PesquisaTransportadora()
{
    TConfigPesquisa p;
    p.Sql = QStringLiteral("SELECT CODIGO, NOME, CPF_CNPJ FROM CAD_TRANSPORTADORA");
    p.Ordem = QStringLiteral("NOME");
    p.Campos = {{QStringLiteral("NOME"), QStringLiteral("Nome"), TTipoBusca::tbContem, true, QString(), 260},
                {QStringLiteral("CODIGO"), QStringLiteral("Código")},
                {QStringLiteral("CPF_CNPJ"), QStringLiteral("CPF/CNPJ"), TTipoBusca::tbSomenteExibir}};
    p.CampoRetorno = QStringLiteral("CODIGO");
    return p;
}

// Lists the company's purchases newest first, by descending CODIGO, and returns the chosen CODIGO.
TConfigPesquisa TItensEntradaNFe::PesquisaCompra(int aEmpresa)
{
    TConfigPesquisa p;
    p.Sql = QStringLiteral("SELECT * FROM VIEW_COMPRAS");
    // The company is a number of the session, never typed.
    p.Filtro = QStringLiteral("EMPRESA = %1").arg(aEmpresa);
    p.Ordem = QStringLiteral("CODIGO DESC");
    p.Campos = {{QStringLiteral("NOTAFISCAL"), QStringLiteral("Nº NFe")},
                {QStringLiteral("FORNECEDOR_NOME"), QStringLiteral("Fornecedor"), TTipoBusca::tbContem, true, QString(), 260},
                {QStringLiteral("CODIGO"), QStringLiteral("Código")},
                {QStringLiteral("DATA"), QStringLiteral("Data Lanç."), TTipoBusca::tbSomenteExibir, false,
                 QStringLiteral("dd/mm/yyyy")},
                {QStringLiteral("DATA_ENTRADA"), QStringLiteral("Data Nota"), TTipoBusca::tbSomenteExibir, false,
                 QStringLiteral("dd/mm/yyyy")},
                {QStringLiteral("PEDIDOCOMPRA"), QStringLiteral("Pedido")},
                {QStringLiteral("FORNECEDOR"), QStringLiteral("Cód. Fornecedor")},
                {QStringLiteral("QTDE_TOTAL"), QStringLiteral("Qtde"), TTipoBusca::tbSomenteExibir},
                {QStringLiteral("VLR_TOTAL"), QStringLiteral("Vl. Compra"), TTipoBusca::tbSomenteExibir, false,
                 QStringLiteral(",0.00")},
                {QStringLiteral("BAIXADO"), QStringLiteral("Baixado")},
                {QStringLiteral("CANCELADA"), QStringLiteral("Cancelada pelo Fornecedor")}};
    p.CampoRetorno = QStringLiteral("CODIGO");
    p.Titulo = QStringLiteral("Pesquisa de Compras");
    return p;
}

TItensEntradaNFe::TItensEntradaNFe(Connection& aConexao) : FConexao(aConexao) {}

// Runs QryConsultaEntrada for the company and the two dates and returns each row's CODIGO in the
// order the query gives them.
QList<int> TItensEntradaNFe::ConsultarEntradas(int aEmpresa, const QDate& aInicio, const QDate& aFim)
{
    Query q(FConexao, QString::fromLatin1(QryConsultaEntrada));
    q.param(QStringLiteral("EMPRESA")).setInteger(aEmpresa);
    q.param(QStringLiteral("DataInicio")).setDate(TDateTime::fromDate(aInicio));
    q.param(QStringLiteral("DataFim")).setDate(TDateTime::fromDate(aFim));
    q.open();
    QList<int> r;
    for (; !q.eof(); q.next())
        r.append(q.field(QStringLiteral("CODIGO")).asInteger());
    return r;
}

bool TItensEntradaNFe::NotaJaBaixada(int aFornecedor, int aNota, int aSerie)
{
    // The TBaixaEntradaNFe is built with 0 and an empty string only to reach its NotaJaBaixada;
    // nothing else of it is used.
    return TBaixaEntradaNFe(FConexao, 0, QString()).NotaJaBaixada(aFornecedor, aNota, aSerie);
}

// Returns nullopt for an item already linked automatically, an empty text when it has no barcode,
// and otherwise its CEAN, trimmed and cut to 40 characters, as the text for the product search.
std::optional<QString> TItensEntradaNFe::TextoPesquisa(int aItem)
{
    Query q(FConexao, QStringLiteral("SELECT ASSOCIAR_AUTO, CEAN FROM COMPRAS_ITENS WHERE ID = :ID"));
    q.param(QStringLiteral("ID")).setInteger(aItem);
    q.open();
    if (q.isEmpty())
        throw InvalidArgumentError(QStringLiteral("Item %1 da compra não encontrado.").arg(aItem));
    // Vincular writes ASSOCIAR_AUTO 'SIM', so nullopt tells the caller this item needs no search.
    if (q.field(QStringLiteral("ASSOCIAR_AUTO")).asString() == u"SIM")
        return std::nullopt;
    const QString cean = q.field(QStringLiteral("CEAN")).asString().trimmed();
    // "SEM GTIN" is the layout's word for no barcode: searching for it finds nothing useful.
    if (cean.compare(QStringLiteral("SEM GTIN"), Qt::CaseInsensitive) == 0)
        return QString();
    return cean.left(40);
}

void TItensEntradaNFe::Vincular(int aItem, const TProdutoVinculo& aProduto)
{
    // The guard opens before TravarAberta so the check that the purchase is open and the link
    // commit together.
    TransactionGuard t(FConexao);
    TravarAberta(compraDoItem(FConexao, aItem));
    // The item takes the linked product's own fraction and reference, read from its row whatever
    // the window chose it by (a product registered from the item, one found by the supplier's
    // code, one searched): a box of 12 enters 12 units per box, a product without a fraction
    // enters unit by unit, whatever the product linked before had. The supplier's code
    // (CODPRODFOR) stays as the invoice gave it.
    // Only a product of the purchase's own company: posting the purchase raises that product's
    // stock, and another company's stock is not this purchase's to raise.
    Query q(FConexao,
            QStringLiteral("UPDATE COMPRAS_ITENS SET IDPRODUTO = :IDPRODUTO, ASSOCIAR_AUTO = 'SIM', PRODUTO = (SELECT "
                           "P.REFERENCIA FROM CAD_PRODUTOS P WHERE P.CODIGO = :IDPRODUTO), MG_LUCRO = :MG_LUCRO, "
                           "PRC_VENDA = :PRC_VENDA, QTDE_FRACIONADO = (SELECT IIF(P.QTD_FRACAO > 0, P.QTD_FRACAO, NULL) "
                           "FROM CAD_PRODUTOS P WHERE P.CODIGO = :IDPRODUTO), CODPRODFOR = %1 WHERE ID = :ID AND "
                           "EXISTS (SELECT 1 FROM COMPRAS C JOIN CAD_PRODUTOS P ON P.EMPRESA = C.EMPRESA "
                           "WHERE C.CODIGO = COMPRAS_ITENS.CODIGO AND P.CODIGO = :IDPRODUTO)")
                .arg(codigoFornecedor(QStringLiteral("COMPRAS_ITENS"))));
    // The product's code binds every :IDPRODUTO, both in the two subselects and in the company
    // check.
    q.param(QStringLiteral("IDPRODUTO")).setInteger(aProduto.CODIGO);
    opcional(q.param(QStringLiteral("MG_LUCRO")), aProduto.MG_LUCRO);
    opcional(q.param(QStringLiteral("PRC_VENDA")), aProduto.PRC_VENDA);
    q.param(QStringLiteral("ID")).setInteger(aItem);
    q.execute();
    // Zero rows means the EXISTS failed: the product does not exist or belongs to another company
    // than the purchase. The item itself was already found by compraDoItem.
    if (q.rowsAffected() != 1)
        throw InvalidArgumentError(QString::fromUtf8(MsgOutraEmpresa));
    t.commit();
}

// Looks for a catalogue product whose CODIGO_FABRICANTE equals the item's supplier's code and
// which belongs to the purchase's supplier and company; nullopt when there is none. When several
// match, the first row returned is used. Only CODIGO and REFERENCIA are filled; margin and price
// are not read.
std::optional<TProdutoVinculo> TItensEntradaNFe::ProdutoDoFornecedor(int aItem)
{
    Query q(FConexao, QStringLiteral(
        "SELECT P.CODIGO, P.CODIGO_FABRICANTE, P.REFERENCIA FROM CAD_PRODUTOS P JOIN COMPRAS_ITENS I ON "
        "P.CODIGO_FABRICANTE = %1 JOIN COMPRAS C ON C.CODIGO = I.CODIGO AND P.FORNECEDOR = C.FORNECEDOR "
        "AND P.EMPRESA = C.EMPRESA WHERE I.ID = :ID").arg(codigoFornecedor(QStringLiteral("I"))));
    q.param(QStringLiteral("ID")).setInteger(aItem);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    TProdutoVinculo p;
    p.CODIGO = q.field(QStringLiteral("CODIGO")).asInteger();
    p.REFERENCIA = q.field(QStringLiteral("REFERENCIA")).asString();
    return p;
}

QList<QPair<QString, QVariant>> TItensEntradaNFe::CamposNovoProduto(int aItem, int aEmpresa)
{
    // Returns column and value pairs for registering a new catalogue product from the item, with
    // the item's taxes, unit, description and supplier, under the given company.
    Query q(FConexao, QStringLiteral("SELECT I.*, C.FORNECEDOR AS FORNECEDOR_COMPRA, %1 AS CODIGO_DO_FORNECEDOR FROM "
                                     "COMPRAS_ITENS I JOIN COMPRAS C ON C.CODIGO = I.CODIGO WHERE I.ID = :ID")
                          .arg(codigoFornecedor(QStringLiteral("I"))));
    q.param(QStringLiteral("ID")).setInteger(aItem);
    q.open();
    if (q.isEmpty())
        throw InvalidArgumentError(QStringLiteral("Item %1 da compra não encontrado.").arg(aItem));
    // texto reads a column as text; inteiro and dinheiro keep a NULL as an invalid QVariant
    // instead of turning it into 0.
    auto texto = [&q](const char* c) { return QVariant(q.field(QString::fromLatin1(c)).asString()); };
    auto inteiro = [&q](const char* c) {
        const Field f = q.field(QString::fromLatin1(c));
        return f.isNull() ? QVariant() : QVariant(f.asInteger());
    };
    auto dinheiro = [&q](const char* c) {
        const Field f = q.field(QString::fromLatin1(c));
        return f.isNull() ? QVariant() : QVariant::fromValue(f.asCurrency());
    };
    const Currency fracionado = q.field(QStringLiteral("VLR_FRACIONADO")).asCurrency();
    // The cost is VLR_FRACIONADO when it is above zero, else VL_UNITARIO (NULL staying NULL). For
    // example, VLR_FRACIONADO 2.00 gives 2.00, and VLR_FRACIONADO 0 with VL_UNITARIO 24.00 gives
    // 24.00.
    const QVariant custo = fracionado > Currency() ? QVariant::fromValue(fracionado) : dinheiro("VL_UNITARIO");
    const int cfop = q.field(QStringLiteral("CFOP")).asInteger();
    const QString cean = q.field(QStringLiteral("CEAN")).asString().trimmed();
    // A blank CEAN or "SEM GTIN" leaves the product's CODIGO_BARRA empty.
    const bool semGtin = cean.isEmpty() || cean.compare(QStringLiteral("SEM GTIN"), Qt::CaseInsensitive) == 0;
    const QVariant fornecedor = QVariant(q.field(QStringLiteral("CODIGO_DO_FORNECEDOR")).asString().trimmed());
    // CFOP_FORA_ESTADO is derived from the item's CFOP: 5405 gives 6403, and any other value gives
    // 6102. MG_CUSTO starts at zero, while margin, sale price and fraction come from the item,
    // NULL when it has none.
    return {
        {QStringLiteral("EMPRESA"), aEmpresa},
        // The supplier's code, never the reference of a product linked before (a duplicate).
        {QStringLiteral("REFERENCIA"), fornecedor},
        {QStringLiteral("CODIGO_FABRICANTE"), fornecedor},
        {QStringLiteral("DESCRICAO"), texto("DESCRICAO")},
        {QStringLiteral("UNIDADE"), texto("UND")},
        {QStringLiteral("BALANCA"), QStringLiteral("NAO")},
        {QStringLiteral("ATIVO"), QStringLiteral("SIM")},
        {QStringLiteral("ID_NCM"), texto("IDNCM")},
        {QStringLiteral("ID_CEST"), texto("IDCEST")},
        {QStringLiteral("ID_CST_ORIGEM"), inteiro("IDCSTORIGEM")},
        {QStringLiteral("ID_CST_ICMS"), inteiro("IDCSTICMS")},
        {QStringLiteral("ID_CSOSN_ICMS"), inteiro("IDCSOSNICMS")},
        {QStringLiteral("ID_CST_IPI"), inteiro("IDCSTIPI")},
        {QStringLiteral("ID_CST_PIS"), inteiro("IDCSTPIS")},
        {QStringLiteral("ID_CST_COFINS"), inteiro("IDCSTCOFINS")},
        {QStringLiteral("FORNECEDOR"), q.field(QStringLiteral("FORNECEDOR_COMPRA")).asInteger()},
        {QStringLiteral("PRC_COMPRAS"), custo},
        {QStringLiteral("PRC_CUSTO"), custo},
        {QStringLiteral("CFOP_DENTRO_ESTADO"), cfop},
        {QStringLiteral("CFOP_FORA_ESTADO"), cfop == 5405 ? 6403 : 6102},
        {QStringLiteral("MG_CUSTO"), QVariant::fromValue(Currency())},
        {QStringLiteral("MG_LUCRO"), dinheiro("MG_LUCRO")},
        {QStringLiteral("PRC_VENDA"), dinheiro("PRC_VENDA")},
        {QStringLiteral("QTD_FRACAO"), dinheiro("QTDE_FRACIONADO")},
        {QStringLiteral("CODIGO_BARRA"), semGtin ? QString() : cean},
    };
}

void TItensEntradaNFe::Desvincular(int aItem)
{
    // A purchase another terminal held (posting it) until its commit is read again as it left it:
    // Firebird 3 answers that wait with a conflict, and the unlinking runs again from the lock.
    (void)retryOnConflict(FConexao, [&] {
        // The guard and the lock sit inside the lambda, so each retry opens a new transaction and
        // checks again that the purchase is still open.
        TransactionGuard t(FConexao);
        TravarAberta(compraDoItem(FConexao, aItem));
        Checkpoint::reach(QStringLiteral("entrada.vinculo.travada"));
        // Nothing of the product stays: its fraction, reference, margin and price go, the
        // supplier's code comes back.
        Query q(FConexao, QStringLiteral("UPDATE COMPRAS_ITENS SET ") + kSemProduto + QStringLiteral(" WHERE ID = :ID"));
        q.param(QStringLiteral("ID")).setInteger(aItem);
        q.execute();
        t.commit();
        // The lambda's true result is discarded; only its side effects matter.
        return true;
    });
}

// Unlinks every item of the purchase in one UPDATE under one lock. Unlike Desvincular, it is not
// retried on conflict.
void TItensEntradaNFe::DesvincularTodos(int aCompra)
{
    TransactionGuard t(FConexao);
    TravarAberta(aCompra);
    Query q(FConexao,
            QStringLiteral("UPDATE COMPRAS_ITENS SET ") + kSemProduto + QStringLiteral(" WHERE CODIGO = :CODIGO"));
    q.param(QStringLiteral("CODIGO")).setInteger(aCompra);
    q.execute();
    t.commit();
}

void TItensEntradaNFe::GravarCabecalho(int aCompra, const QString& aColuna, const QVariant& aValor)
{
    // The name is trimmed and uppercased before the check, so " cfop" is accepted as CFOP.
    const QString coluna = aColuna.trimmed().toUpper();
    // The column is one of these, never the caller's text.
    if (coluna != u"CFOP" && coluna != u"ID_PLANO_CONTAS" && coluna != u"TRANSPORTADORA")
        throw InvalidArgumentError(QStringLiteral("Esta coluna da compra não pode ser alterada: ") + aColuna);
    TransactionGuard t(FConexao);
    TravarAberta(aCompra);
    Checkpoint::reach(QStringLiteral("entrada.cabecalho.travada"));
    // The column enters the SQL text only after passing the check above; the value always goes
    // through a parameter.
    Query q(FConexao, QStringLiteral("UPDATE COMPRAS SET %1 = :V WHERE CODIGO = :C").arg(coluna));
    bool ok = false;
    // An integer or numeric text is written (the text "12" gives 12), while an empty, null or
    // non-numeric value writes NULL, which clears the column. A valid 0 writes 0, not NULL.
    const int valor = aValor.isValid() && !aValor.isNull() ? aValor.toInt(&ok) : 0;
    if (ok)
        q.param(QStringLiteral("V")).setInteger(valor);
    else
        q.param(QStringLiteral("V")).setNull();
    q.param(QStringLiteral("C")).setInteger(aCompra);
    q.execute();
    t.commit();
}

// VL_UNITARIO is read as a plain value; the four other columns keep NULL as nullopt for
// CalcularPrecos.
RegrasEntradaNFe::TPrecoItem TItensEntradaNFe::LerPrecos(int aItem)
{
    Query q(FConexao, QStringLiteral("SELECT VL_UNITARIO, QTDE_FRACIONADO, VLR_FRACIONADO, MG_LUCRO, PRC_VENDA FROM "
                                     "COMPRAS_ITENS WHERE ID = :ID"));
    q.param(QStringLiteral("ID")).setInteger(aItem);
    q.open();
    if (q.isEmpty())
        throw InvalidArgumentError(QStringLiteral("Item %1 da compra não encontrado.").arg(aItem));
    RegrasEntradaNFe::TPrecoItem p;
    p.VL_UNITARIO = q.field(QStringLiteral("VL_UNITARIO")).asCurrency();
    p.QTDE_FRACIONADO = lerOpcional(q, "QTDE_FRACIONADO");
    p.VLR_FRACIONADO = lerOpcional(q, "VLR_FRACIONADO");
    p.MG_LUCRO = lerOpcional(q, "MG_LUCRO");
    p.PRC_VENDA = lerOpcional(q, "PRC_VENDA");
    return p;
}

QString TItensEntradaNFe::GravarPrecos(int aItem, RegrasEntradaNFe::TPrecoItem& aPrecos, const QString& aCampo)
{
    // The recomputation runs whatever the write does; a failed write is reported, not ignored,
    // so a price the user typed is never silently lost.
    try {
        // CalcularPrecos changes aPrecos in place, driven by the field the user edited. The caller
        // keeps the recomputed values even when the write below fails.
        RegrasEntradaNFe::CalcularPrecos(aPrecos, aCampo);
        TransactionGuard t(FConexao);
        TravarAberta(compraDoItem(FConexao, aItem));
        Query q(FConexao, QStringLiteral("UPDATE COMPRAS_ITENS SET QTDE_FRACIONADO = :QTDE_FRACIONADO, VLR_FRACIONADO = "
                                         ":VLR_FRACIONADO, MG_LUCRO = :MG_LUCRO, PRC_VENDA = :PRC_VENDA WHERE ID = :ID"));
        opcional(q.param(QStringLiteral("QTDE_FRACIONADO")), aPrecos.QTDE_FRACIONADO);
        opcional(q.param(QStringLiteral("VLR_FRACIONADO")), aPrecos.VLR_FRACIONADO);
        opcional(q.param(QStringLiteral("MG_LUCRO")), aPrecos.MG_LUCRO);
        opcional(q.param(QStringLiteral("PRC_VENDA")), aPrecos.PRC_VENDA);
        q.param(QStringLiteral("ID")).setInteger(aItem);
        q.execute();
        // Catches an item deleted between compraDoItem and this UPDATE.
        if (q.rowsAffected() != 1)
            throw InvalidArgumentError(QStringLiteral("Item %1 da compra não encontrado.").arg(aItem));
        t.commit();
    } catch (const std::exception& e) {
        // Any failure, whether the calculation, a missing or posted purchase, or the database,
        // comes back as text; an empty result means the prices were written.
        return QStringLiteral("Erro ao gravar o item: ") + TClassificacaoErro::Mensagem(e);
    }
    return {};
}

QString TItensEntradaNFe::GravarParcela(int aParcela, const QString& aCampo, const QString& aTexto)
{
    QVariant valor;
    // Each value is checked before the database is touched: DOCUMENTO must not be blank,
    // VENCIMENTO must read as dd/MM/yyyy, and VALOR must parse and be above zero. Any other column
    // is refused.
    if (aCampo == u"DOCUMENTO") {
        if (aTexto.trimmed().isEmpty())
            return QStringLiteral("Informe o documento da parcela.");
        valor = aTexto.trimmed();
    } else if (aCampo == u"VENCIMENTO") {
        const QDate data = QDate::fromString(aTexto.trimmed(), QStringLiteral("dd/MM/yyyy"));
        if (!data.isValid())
            return QStringLiteral("Data de vencimento inválida.");
        valor = QVariant::fromValue(TDateTime::fromDate(data));
    } else if (aCampo == u"VALOR") {
        const std::optional<Currency> v = Currency::tryFromText(aTexto.trimmed());
        if (!v || *v <= Currency(0))
            return QStringLiteral("Valor da parcela inválido.");
        valor = QVariant::fromValue(*v);
    } else {
        return QStringLiteral("Esta coluna não pode ser alterada.");
    }
    try {
        TransactionGuard t(FConexao);
        // WITH LOCK holds the instalment's row until this transaction ends, so a payment cannot be
        // recorded between the check below and the UPDATE.
        Query q(FConexao, QStringLiteral("SELECT COALESCE(QUITADO, 'NAO') AS QUITADO, COALESCE(VALOR_PAGO, 0) AS PAGO FROM "
                                         "FIN_CTAPAGAR WHERE CODIGO = :C WITH LOCK"));
        q.param(QStringLiteral("C")).setInteger(aParcela);
        q.open();
        // Returning here leaves the guard uncommitted; nothing has been written yet.
        if (q.isEmpty())
            return QStringLiteral("Parcela não encontrada.");
        // The instalment counts as paid when QUITADO is anything but 'NAO' or any amount was paid;
        // NULLs count as 'NAO' and 0.
        if (q.field(QStringLiteral("QUITADO")).asString() != u"NAO" || q.field(QStringLiteral("PAGO")).asCurrency() > Currency(0))
            return QStringLiteral("Parcela paga não pode ser alterada.");
        q.close();
        // The column is one of the three above, never the caller's text.
        Query u(FConexao, aCampo == u"VALOR"
                              ? QStringLiteral("UPDATE FIN_CTAPAGAR SET VALOR = :V, VALOR_SALDO = :V WHERE CODIGO = :C")
                              : QStringLiteral("UPDATE FIN_CTAPAGAR SET %1 = :V WHERE CODIGO = :C").arg(aCampo));
        u.param(QStringLiteral("C")).setInteger(aParcela);
        if (aCampo == u"DOCUMENTO")
            u.param(QStringLiteral("V")).setString(valor.toString());
        else if (aCampo == u"VENCIMENTO")
            u.param(QStringLiteral("V")).setDate(valor.value<TDateTime>());
        else
            u.param(QStringLiteral("V")).setCurrency(valor.value<Currency>());
        u.execute();
        t.commit();
        return {};
    } catch (const std::exception& e) {
        return QStringLiteral("Erro ao gravar a parcela: ") + TClassificacaoErro::Mensagem(e);
    }
}
