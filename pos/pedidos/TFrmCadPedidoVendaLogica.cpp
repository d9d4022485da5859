/*
 * Logic behind the sales order editor: it holds the order's header (Cabecalho) and its items as
 * read from PEDIDOS and PEDIDOS_ITENS, searches products, prices items and builds the three total
 * labels the window shows. The header row is inserted only by GravarCabecalho, and only while the
 * order has no code, which AdicionarItem triggers on the first product. Every later change (an
 * item added, changed, deleted or repriced, or the header finalised) goes through EscreverItem,
 * which refuses closed orders, runs the write and SPPEDIDOS_CALCULA in one posting transaction and
 * then rereads header and items. Checks that refuse input set FCampoEmFoco so the window knows
 * which field to focus.
 */
#include "pos/pedidos/TFrmCadPedidoVendaLogica.h"

#include <QMap>

#include "core/TClassificacaoErro.h"
#include "core/TSessaoEmpresa.h"
#include "core/TSessaoUsuario.h"
#include "core/TSistemaMensagens.h"
#include "core/TUtilitarios.h"
#include "core/ValorDigitado.h"
#include "core/TdmConexao.h"
#include "platform/db/BuscaTexto.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/money/Checkpoint.h"
#include "platform/money/Clock.h"
#include "platform/money/Format.h"
#include "platform/money/TDateTime.h"
#include "pos/caixa/ConsultasCaixa.h"
#include "pos/pedidos/TPedidoDaVenda.h"

namespace {

// Status a new order starts with.
const QString Aberto = QStringLiteral("ABERTO");

// Grouped thousands and exactly two decimals, so 1234.5 shows with its thousands separated and as
// .50.
QString Moeda(Currency v)
{
    return FormatFloat(u"#,##0.00", v);
}

// Code 0 when there is no company session; queries filtered by it then match no company.
int EmpresaAtual()
{
    return SessaoEmpresa ? SessaoEmpresa->DadosEmpresa().EMPRESA : 0;
}

// Empty when there is no user session.
QString NomeUsuario()
{
    return SessaoUsuario ? SessaoUsuario->NomeUsuario() : QString();
}

// An invalid date (an empty delivery date, say) is bound as NULL rather than as a date value.
void LigarData(Parameter& p, const QDate& d)
{
    if (d.isValid())
        p.setDate(TDateTime::fromDate(d));
    else
        p.setNull();
}

// Codes of 0 or below mean "none" and are stored as NULL; for example, no price table (TABELA 0)
// binds NULL.
void LigarCodigo(Parameter& p, int v)
{
    if (v > 0)
        p.setInteger(v);
    else
        p.setNull();
}

// Raised inside an item write when the order is no longer open; carries the list's text.
struct PedidoFechado
{
    QString Texto;
};

} // namespace

// Only a reference to the connection module is kept, so that module must outlive this object.
TFrmCadPedidoVendaLogica::TFrmCadPedidoVendaLogica(TdmConexao& ADm) : FDm(ADm) {}

// Maps the right's name to the session's check for this form; any name other than INCLUIR or
// ALTERAR asks the view right. With no user session every right is refused.
bool TFrmCadPedidoVendaLogica::TemDireito(const char* ADireito) const
{
    if (!SessaoUsuario)
        return false;
    const QString codigo = QString::fromLatin1(CodigoFormulario);
    const QString direito = QString::fromLatin1(ADireito);
    if (direito == u"INCLUIR")
        return SessaoUsuario->PodeIncluirForm(codigo);
    if (direito == u"ALTERAR")
        return SessaoUsuario->PodeAlterarForm(codigo);
    return SessaoUsuario->PodeVisualizarForm(codigo);
}

// A fresh order: CODIGO stays 0 until GravarCabecalho inserts the row. The totals are computed
// from the empty item list, so all three labels show zero.
void TFrmCadPedidoVendaLogica::NovoPedido()
{
    FModo = TModo::Novo;
    Cabecalho = TCabecalho();
    Cabecalho.EMPRESA = EmpresaAtual();
    Cabecalho.SITUACAO = QStringLiteral("NORMAL");
    Cabecalho.STATUS = Aberto;
    Cabecalho.APROVADO = QStringLiteral("NAO");
    Cabecalho.DATA = Clock::today();
    Cabecalho.TIPO = QStringLiteral("VENDA");
    Cabecalho.USUARIO_CRIACAO = NomeUsuario();
    FItens.clear();
    AtualizarTotais();
}

// LerCabecalho sets CODIGO back to 0 when no row exists, which is how a missing order is detected.
// The mode and items are only replaced after that, so a failed open keeps them, though the header
// is already reset.
bool TFrmCadPedidoVendaLogica::AbrirPedido(int ACodigo, TModo AModo)
{
    Cabecalho = TCabecalho();
    Cabecalho.CODIGO = ACodigo;
    LerCabecalho();
    if (Cabecalho.CODIGO <= 0)
        return false;
    FModo = AModo;
    LerItens();
    return true;
}

// The totals read here are the stored ones. Items are not touched; callers pair this with
// LerItens.
void TFrmCadPedidoVendaLogica::LerCabecalho()
{
    Query q(FDm.DBConexao, QStringLiteral("SELECT * FROM PEDIDOS WHERE CODIGO = :CODIGO"));
    q.param(QStringLiteral("CODIGO")).setInteger(Cabecalho.CODIGO);
    q.open();
    if (q.isEmpty()) {
        Cabecalho.CODIGO = 0;
        return;
    }
    TCabecalho& c = Cabecalho;
    c.EMPRESA = q.field(QStringLiteral("EMPRESA")).asInteger();
    c.DATA = q.field(QStringLiteral("DATA")).asDateTime().date();
    c.DATA_ENTREGA = q.field(QStringLiteral("DATA_ENTREGA")).asDateTime().date();
    c.DOCUMENTO = q.field(QStringLiteral("DOCUMENTO")).asString();
    c.TIPO = q.field(QStringLiteral("TIPO")).asString();
    c.CLIENTE = q.field(QStringLiteral("CLIENTE")).asInteger();
    c.FORMAPAGTO = q.field(QStringLiteral("FORMAPAGTO")).asInteger();
    c.TABELA = q.field(QStringLiteral("TABELA")).asInteger();
    c.VENDEDOR = q.field(QStringLiteral("VENDEDOR")).asInteger();
    c.STATUS = q.field(QStringLiteral("STATUS")).asString();
    c.APROVADO = q.field(QStringLiteral("APROVADO")).asString();
    c.SITUACAO = q.field(QStringLiteral("SITUACAO")).asString();
    c.USUARIO_CRIACAO = q.field(QStringLiteral("USUARIO_CRIACAO")).asString();
    c.VLR_TOTAL = q.field(QStringLiteral("VLR_TOTAL")).asCurrency();
    c.VLR_DESCONTO = q.field(QStringLiteral("VLR_DESCONTO")).asCurrency();
    c.VLR_PRODUTOS = q.field(QStringLiteral("VLR_PRODUTOS")).asCurrency();
}

// An order without a code has no stored items, so no query runs.
void TFrmCadPedidoVendaLogica::LerItens()
{
    FItens.clear();
    if (Cabecalho.CODIGO > 0)
        FItens = ItensGravados(nullptr);
}

// AItem 0 selects every item of the order (the ":ITEM = 0" branch); a positive AItem selects only
// that row. Given a transaction, the read sees that transaction's own writes; nullptr reads on the
// connection's own.
QList<TFrmCadPedidoVendaLogica::TItem> TFrmCadPedidoVendaLogica::ItensGravados(Transaction* ATransacao, int AItem) const
{
    QList<TItem> itens;
    Query q(FDm.DBConexao, QStringLiteral("SELECT ITEM, ID_PRODUTO, REFERENCIA, DESCRICAO, NCM, CFOP, QTDE, VLR_UNIT,"
                                          " DESCONTO, VLR_DESCONTO, VLR_TOTAL FROM PEDIDOS_ITENS"
                                          " WHERE CODIGO = :CODIGO AND (:ITEM = 0 OR ITEM = :ITEM) ORDER BY ITEM"));
    if (ATransacao)
        q.setTransaction(ATransacao);
    q.param(QStringLiteral("CODIGO")).setInteger(Cabecalho.CODIGO);
    q.param(QStringLiteral("ITEM")).setInteger(AItem);
    // Columns are read by position, so they must stay in the order of the SELECT list.
    for (q.open(); !q.eof(); q.next()) {
        TItem i;
        i.ITEM = q.field(0).asInteger();
        i.ID_PRODUTO = q.field(1).asInteger();
        i.REFERENCIA = q.field(2).asString();
        i.DESCRICAO = q.field(3).asString();
        i.NCM = q.field(4).asString();
        i.CFOP = q.field(5).asInteger();
        i.QTDE = q.field(6).asCurrency();
        i.VLR_UNIT = q.field(7).asCurrency();
        i.DESCONTO = q.field(8).asCurrency();
        i.VLR_DESCONTO = q.field(9).asCurrency();
        i.VLR_TOTAL = q.field(10).asCurrency();
        itens << i;
    }
    return itens;
}

// Returns true at once once the order has a code, so it can be called before every item add.
// Client and payment are checked before the insert right; each refusal points FCampoEmFoco at the
// missing field.
bool TFrmCadPedidoVendaLogica::GravarCabecalho()
{
    // Cleared first so a focus hint from an earlier refusal is not reused.
    FCampoEmFoco = TCampo::Nenhum;
    if (Cabecalho.CODIGO >= 1)
        return true;
    if (Cabecalho.CLIENTE <= 0) {
        TSistemaMensagens::Avisar(QStringLiteral("Selecione um cliente antes de adicionar produtos"));
        FCampoEmFoco = TCampo::Cliente;
        return false;
    }
    if (Cabecalho.FORMAPAGTO <= 0) {
        TSistemaMensagens::Avisar(QStringLiteral("Selecione a forma de pagamento antes de adicionar produtos"));
        FCampoEmFoco = TCampo::Pagamento;
        return false;
    }
    if (!TemDireito("INCLUIR")) {
        TSistemaMensagens::Avisar(QStringLiteral("Usuário sem permissão para incluir pedidos."));
        return false;
    }
    try {
        // One statement: the header and its generated number read back.
        Query q(FDm.DBConexao,
                QStringLiteral("INSERT INTO PEDIDOS (EMPRESA, DATA, DATA_ENTREGA, DOCUMENTO, TIPO, CLIENTE, FORMAPAGTO,"
                               " TABELA, VENDEDOR, STATUS, APROVADO, SITUACAO, DATA_CRIACAO, DATA_ATUALIZACAO,"
                               " USUARIO_CRIACAO) VALUES (:EMPRESA, :DATA, :DATA_ENTREGA, :DOCUMENTO, :TIPO, :CLIENTE,"
                               " :FORMAPAGTO, :TABELA, :VENDEDOR, :STATUS, :APROVADO, :SITUACAO, :AGORA, :AGORA,"
                               " :USUARIO) RETURNING CODIGO"));
        q.param(QStringLiteral("EMPRESA")).setInteger(Cabecalho.EMPRESA);
        LigarData(q.param(QStringLiteral("DATA")), Cabecalho.DATA);
        LigarData(q.param(QStringLiteral("DATA_ENTREGA")), Cabecalho.DATA_ENTREGA);
        q.param(QStringLiteral("DOCUMENTO")).setString(Cabecalho.DOCUMENTO);
        q.param(QStringLiteral("TIPO")).setString(Cabecalho.TIPO);
        q.param(QStringLiteral("CLIENTE")).setInteger(Cabecalho.CLIENTE);
        q.param(QStringLiteral("FORMAPAGTO")).setInteger(Cabecalho.FORMAPAGTO);
        LigarCodigo(q.param(QStringLiteral("TABELA")), Cabecalho.TABELA);
        LigarCodigo(q.param(QStringLiteral("VENDEDOR")), Cabecalho.VENDEDOR);
        q.param(QStringLiteral("STATUS")).setString(Cabecalho.STATUS);
        q.param(QStringLiteral("APROVADO")).setString(Cabecalho.APROVADO);
        q.param(QStringLiteral("SITUACAO")).setString(Cabecalho.SITUACAO);
        q.param(QStringLiteral("AGORA")).setDateTime(TDateTime::fromDateTime(Clock::now()));
        q.param(QStringLiteral("USUARIO")).setString(Cabecalho.USUARIO_CRIACAO);
        q.open();
        Cabecalho.CODIGO = q.field(0).asInteger();
        q.close();
        // Replaces the in-memory header with the row as the database stored it.
        LerCabecalho();
        LerItens();
        return true;
    } catch (const std::exception& e) {
        // The error reaches the user only as a message; the caller just sees false.
        TSistemaMensagens::Informar(QStringLiteral("Erro ao gravar pedido: ") + TClassificacaoErro::Mensagem(e));
        return false;
    }
}

// Text up to an asterisk is dropped: "3*789" searches "789". An all-digit term matches the start
// of a reference or barcode. Any other term matches the description through CondicaoBuscaTexto or
// the start of a reference. An empty term counts as all digits and, as "%" alone, lists every
// active product of the company.
QList<TFrmCadPedidoVendaLogica::TProdutoPesquisa> TFrmCadPedidoVendaLogica::PesquisarProduto(const QString& ATexto)
{
    const int asterisco = ATexto.indexOf(u'*');
    const QString termo = (asterisco >= 0 ? ATexto.mid(asterisco + 1) : ATexto).trimmed();
    bool soDigitos = true;
    for (const QChar c : termo)
        soDigitos = soDigitos && c.isDigit();
    QString sql = QStringLiteral("SELECT PRO.CODIGO, PRO.DESCRICAO, PRO.CFOP_DENTRO_ESTADO, CB.COD_BARRAS AS CODIGO_BARRA,"
                                 " PRO.ID_NCM, PRO.REFERENCIA, PRO.PRC_VENDA, PRO.ESTOQUESALDO, PRO.UNIDADE,"
                                 " PRO.LOCAL_ESTOQUE FROM CAD_PRODUTOS PRO"
                                 " LEFT JOIN CAD_PRODUTOS_CODBARRAS CB ON CB.ID_PRODUTO = PRO.CODIGO"
                                 " WHERE PRO.EMPRESA = :EMP");
    // When the company does not allow negative stock, only products with a positive balance are
    // listed.
    const bool semNegativo = SessaoEmpresa && SessaoEmpresa->DadosEmpresa().CONF_ESTOQUENEGATIVO == u"NAO";
    if (semNegativo)
        sql += QStringLiteral(" AND PRO.ESTOQUESALDO > 0");
    // The typed text is bound, never pasted into the statement; LIKE wildcards in it are taken
    // literally, so only the prefix rule applies. The description is found without regard to case
    // or accents.
    const QString como = QStringLiteral(" LIKE :TERMO ESCAPE '\\')");
    sql += soDigitos ? QStringLiteral(" AND (PRO.ATIVO = 'SIM') AND ((PRO.REFERENCIA") + como + QStringLiteral(" OR (CB.COD_BARRAS") + como + u')'
                     : QStringLiteral(" AND (PRO.ATIVO = 'SIM') AND ((") + CondicaoBuscaTexto(QStringLiteral("PRO.DESCRICAO"), QStringLiteral("TERMO"), true)
                           + QStringLiteral(") OR (PRO.REFERENCIA") + como + u')';
    sql += QStringLiteral(" ORDER BY PRO.DESCRICAO");
    // Backslash is escaped first so the escapes added for % and _ are not doubled; "10%_A" becomes
    // "10\%\_A".
    QString literal = termo;
    literal.replace(u'\\', QStringLiteral("\\\\")).replace(u'%', QStringLiteral("\\%")).replace(u'_', QStringLiteral("\\_"));
    Query q(FDm.DBConexao, sql);
    q.param(QStringLiteral("EMP")).setInteger(EmpresaAtual());
    // The trailing % makes every match a prefix match.
    q.param(QStringLiteral("TERMO")).setString(literal + u'%');
    QList<TProdutoPesquisa> r;
    // Because of the LEFT JOIN, a product with several barcodes comes back once per barcode.
    for (q.open(); !q.eof(); q.next()) {
        TProdutoPesquisa p;
        p.CODIGO = q.field(QStringLiteral("CODIGO")).asInteger();
        p.DESCRICAO = q.field(QStringLiteral("DESCRICAO")).asString();
        p.CODIGO_BARRA = q.field(QStringLiteral("CODIGO_BARRA")).asString();
        p.ID_NCM = q.field(QStringLiteral("ID_NCM")).asString();
        p.REFERENCIA = q.field(QStringLiteral("REFERENCIA")).asString();
        p.PRC_VENDA = q.field(QStringLiteral("PRC_VENDA")).asCurrency();
        p.ESTOQUESALDO = q.field(QStringLiteral("ESTOQUESALDO")).asCurrency();
        p.UNIDADE = q.field(QStringLiteral("UNIDADE")).asString();
        r << p;
    }
    return r;
}

// Fills the description and unit price. A known product must still carry the item's reference
// after trim and upper case; an item without a product id is looked up by reference in the order's
// company. The quantity is then raised to at least one, and a price table holding the reference
// overrides the price. Example: quantity 0, product price 10.00, table price 8.00 gives quantity 1
// at 8.00.
bool TFrmCadPedidoVendaLogica::PrecificarItem(TItem& AItem) const
{
    const QString referencia = AItem.REFERENCIA.trimmed().toUpper();
    if (AItem.ID_PRODUTO > 0) {
        // The item's own product, still under the item's reference (as stored: an older row may
        // hold it in lower case or padded): an older product may share the reference at another
        // price.
        Query produto(FDm.DBConexao, QStringLiteral("SELECT DESCRICAO, PRC_VENDA FROM CAD_PRODUTOS"
                                                    " WHERE CODIGO = :ID AND UPPER(TRIM(REFERENCIA)) = :REFERENCIA"));
        produto.param(QStringLiteral("ID")).setInteger(AItem.ID_PRODUTO);
        produto.param(QStringLiteral("REFERENCIA")).setString(referencia);
        produto.open();
        if (produto.isEmpty()) {
            TSistemaMensagens::Avisar(QStringLiteral("Produto não tem no estoque."));
            return false;
        }
        AItem.DESCRICAO = produto.field(0).asString().trimmed();
        AItem.VLR_UNIT = produto.field(1).asCurrency();
    } else {
        // An item an older version stored without its product: the order's company's product of
        // its reference (a reference repeats across companies at their own prices).
        if (!TUtilitarios::ValidaReferencia(referencia)) {
            TSistemaMensagens::Avisar(QStringLiteral("Produto não tem no estoque."));
            return false;
        }
        AItem.DESCRICAO = TUtilitarios::fncReferenciaNome(referencia);
        AItem.VLR_UNIT = TUtilitarios::RetornaReferenciaPrecoVenda(
            Cabecalho.EMPRESA > 0 ? Cabecalho.EMPRESA : EmpresaAtual(), referencia);
    }
    // A quantity under one becomes one (0.5 becomes 1); AlterarItem restores the typed quantity
    // afterwards.
    if (AItem.QTDE < Currency::fromInt64(1))
        AItem.QTDE = Currency::fromInt64(1);
    if (Cabecalho.TABELA > 0 && TUtilitarios::ValidaReferenciaTabela(Cabecalho.TABELA, referencia))
        AItem.VLR_UNIT = TUtilitarios::RetornaReferenciaPrecoTabela(Cabecalho.TABELA, referencia);
    return true;
}

// Quantity must be above zero and the discount within 0 to 100 inclusive. Either refusal points
// the focus at the items grid.
bool TFrmCadPedidoVendaLogica::ValidarItem(const TItem& AItem)
{
    if (AItem.QTDE <= Currency()) {
        TSistemaMensagens::Avisar(QStringLiteral("Quantidade deve ser maior que zero."));
        FCampoEmFoco = TCampo::Itens;
        return false;
    }
    if (AItem.DESCONTO < Currency() || AItem.DESCONTO > Currency::fromInt64(100)) {
        TSistemaMensagens::Avisar(QStringLiteral("Desconto deve estar entre 0 e 100%."));
        FCampoEmFoco = TCampo::Itens;
        return false;
    }
    return true;
}

// The highest item number plus one, or 1 for an order with no items. It is read inside the
// caller's transaction, so it sees that transaction's own inserts.
int TFrmCadPedidoVendaLogica::ProximoItem(Transaction& ATransacao) const
{
    Query q(FDm.DBConexao, QStringLiteral("SELECT COALESCE(MAX(ITEM), 0) + 1 AS PROXIMO_ITEM FROM PEDIDOS_ITENS"
                                          " WHERE EMPRESA = :EMPRESA AND CODIGO = :CODIGO"));
    q.setTransaction(&ATransacao);
    q.param(QStringLiteral("EMPRESA")).setInteger(EmpresaAtual());
    q.param(QStringLiteral("CODIGO")).setInteger(Cabecalho.CODIGO);
    q.open();
    return q.field(0).asInteger();
}

// VLR_DESCONTO and VLR_TOTAL are not written here; EscreverItem runs SPPEDIDOS_CALCULA right
// after, in the same transaction.
void TFrmCadPedidoVendaLogica::InserirItem(Transaction& ATransacao, const TItem& AItem) const
{
    Query q(FDm.DBConexao,
            QStringLiteral("INSERT INTO PEDIDOS_ITENS (EMPRESA, CODIGO, ITEM, ID_PRODUTO, REFERENCIA, DESCRICAO, NCM, CFOP,"
                           " QTDE, VLR_UNIT, DESCONTO, DATA_CRIACAO, DATA_ATUALIZACAO, USUARIO_CRIACAO) VALUES (:EMPRESA,"
                           " :CODIGO, :ITEM, :ID_PRODUTO, :REFERENCIA, :DESCRICAO, :NCM, :CFOP, :QTDE, :VLR_UNIT,"
                           " :DESCONTO, :AGORA, :AGORA, :USUARIO)"));
    q.setTransaction(&ATransacao);
    q.param(QStringLiteral("EMPRESA")).setInteger(EmpresaAtual());
    q.param(QStringLiteral("CODIGO")).setInteger(Cabecalho.CODIGO);
    q.param(QStringLiteral("ITEM")).setInteger(AItem.ITEM);
    q.param(QStringLiteral("ID_PRODUTO")).setInteger(AItem.ID_PRODUTO);
    q.param(QStringLiteral("REFERENCIA")).setString(AItem.REFERENCIA);
    q.param(QStringLiteral("DESCRICAO")).setString(AItem.DESCRICAO);
    q.param(QStringLiteral("NCM")).setString(AItem.NCM);
    q.param(QStringLiteral("CFOP")).setInteger(AItem.CFOP);
    q.param(QStringLiteral("QTDE")).setCurrency(AItem.QTDE);
    q.param(QStringLiteral("VLR_UNIT")).setCurrency(AItem.VLR_UNIT);
    q.param(QStringLiteral("DESCONTO")).setCurrency(AItem.DESCONTO);
    q.param(QStringLiteral("AGORA")).setDateTime(TDateTime::fromDateTime(Clock::now()));
    q.param(QStringLiteral("USUARIO")).setString(NomeUsuario());
    q.execute();
}

// Product, reference, NCM and CFOP of the stored row are left unchanged; only description,
// quantity, price, discount and company are written.
void TFrmCadPedidoVendaLogica::GravarValoresItem(Transaction& ATransacao, const TItem& AItem) const
{
    Query q(FDm.DBConexao, QStringLiteral("UPDATE PEDIDOS_ITENS SET EMPRESA = :EMPRESA, DESCRICAO = :DESCRICAO,"
                                          " QTDE = :QTDE, VLR_UNIT = :VLR_UNIT, DESCONTO = :DESCONTO,"
                                          " DATA_ATUALIZACAO = :AGORA WHERE CODIGO = :CODIGO AND ITEM = :ITEM"));
    q.setTransaction(&ATransacao);
    q.param(QStringLiteral("EMPRESA")).setInteger(EmpresaAtual());
    q.param(QStringLiteral("DESCRICAO")).setString(AItem.DESCRICAO);
    q.param(QStringLiteral("QTDE")).setCurrency(AItem.QTDE);
    q.param(QStringLiteral("VLR_UNIT")).setCurrency(AItem.VLR_UNIT);
    q.param(QStringLiteral("DESCONTO")).setCurrency(AItem.DESCONTO);
    q.param(QStringLiteral("AGORA")).setDateTime(TDateTime::fromDateTime(Clock::now()));
    q.param(QStringLiteral("CODIGO")).setInteger(Cabecalho.CODIGO);
    q.param(QStringLiteral("ITEM")).setInteger(AItem.ITEM);
    q.execute();
}

// Runs in the caller's transaction, so the order's recalculated values commit or roll back
// together with the change that caused them.
void TFrmCadPedidoVendaLogica::CalcularPedido(Transaction& ATransacao) const
{
    Query calcula(FDm.DBConexao, QStringLiteral("EXECUTE PROCEDURE SPPEDIDOS_CALCULA(:NEMPRESA, :NCODIGO)"));
    calcula.setTransaction(&ATransacao);
    calcula.param(QStringLiteral("NEMPRESA")).setInteger(EmpresaAtual());
    calcula.param(QStringLiteral("NCODIGO")).setInteger(Cabecalho.CODIGO);
    calcula.execute();
}

// The one write path for items and the finalised header. After the code and right checks,
// ExecutarPostagem runs the closed-order test, the given write and SPPEDIDOS_CALCULA. APasso names
// the checkpoint after the write. When the order is refused, the lambda returns false before
// writing anything. On success the totals are reloaded.
bool TFrmCadPedidoVendaLogica::EscreverItem(const std::function<void(Transaction&)>& AEscrita, const char* APasso)
{
    if (Cabecalho.CODIGO <= 0) {
        TSistemaMensagens::Informar(QStringLiteral("Primeiro você deve preencher os Dados Principais do Pedido."),
                                    QStringLiteral("ATENÇÃO"));
        return false;
    }
    // Only Alterar mode checks the change right; adds to a new order rely on the include check in
    // GravarCabecalho.
    if (FModo == TModo::Alterar && !TemDireito("ALTERAR")) {
        TSistemaMensagens::Avisar(QStringLiteral("Usuário sem permissão para alterar pedidos."));
        return false;
    }
    QString fechado;
    try {
        ConsultasCaixa::ExecutarPostagem(FDm.DBConexao, [&](Transaction& transacao) {
            // The rule the list's cancellation asks, under the order's lock: an order a sale
            // holds (imported at a counter, in an NF-e) is that sale's as it imported it.
            fechado = TPedidoDaVenda::RecusaAlterar(FDm.DBConexao, &transacao, Cabecalho.EMPRESA, Cabecalho.CODIGO);
            // A non-empty text means the order may not be changed; it is shown to the user after
            // the transaction.
            if (!fechado.isEmpty())
                return false;
            AEscrita(transacao);
            Checkpoint::reach(QString::fromLatin1(APasso));
            CalcularPedido(transacao);
            Checkpoint::reach(QStringLiteral("pedido.totais"));
            return true;
        });
    } catch (const std::exception& e) {
        // The header step, used by Finalizar, reports a save error; every item step reports an
        // item error.
        if (qstrcmp(APasso, PassoCabecalho) == 0)
            TSistemaMensagens::Informar(QStringLiteral("Erro ao gravar pedido: ") + TClassificacaoErro::Mensagem(e));
        else
            TSistemaMensagens::Informar(QStringLiteral("Erro ao inserir/atualizar item: ") + TClassificacaoErro::Mensagem(e),
                                        QStringLiteral("Erro"));
        // Rereads the items so the list matches what the failed transaction left stored.
        LerItens();
        return false;
    }
    if (!fechado.isEmpty()) {
        TSistemaMensagens::Avisar(fechado);
        // Once the order is found closed, the editor drops to view mode and shows the stored
        // state.
        FModo = TModo::Visualizar;
        LerCabecalho();
        LerItens();
        return false;
    }
    AtualizarTotais();
    return true;
}

// Inserts the header first if needed, so the first product also creates the order. A product
// already in the order gains one unit; otherwise a new item is added with quantity 1.
bool TFrmCadPedidoVendaLogica::AdicionarItem(const TProdutoPesquisa& AProduto)
{
    if (!GravarCabecalho())
        return false;
    if (AProduto.CODIGO <= 0) {
        TSistemaMensagens::Avisar(QStringLiteral("Selecione um produto da lista"));
        return false;
    }
    // A true result refuses the product with the invalid NCM message, before anything is written.
    if (TUtilitarios::ChecarNCMProdutoID(AProduto.CODIGO)) {
        TSistemaMensagens::Informar(QStringLiteral("Produto: \"") + AProduto.DESCRICAO
                                        + QStringLiteral("\"\rCorrija no cadastro do produto."),
                                    QStringLiteral("Código NCM do produto Inválido!"));
        return false;
    }
    TItem item;
    item.ID_PRODUTO = AProduto.CODIGO;
    item.REFERENCIA = AProduto.REFERENCIA;
    item.DESCRICAO = AProduto.DESCRICAO;
    item.NCM = AProduto.ID_NCM;
    // The CFOP depends on both the client and the product.
    item.CFOP = TUtilitarios::GetCFOPProduto(Cabecalho.CLIENTE, AProduto.CODIGO);
    item.QTDE = Currency::fromInt64(1);
    // Priced before the transaction, so the price lookup and any refusal happen without holding
    // the order.
    if (!PrecificarItem(item))
        return false;
    return EscreverItem([&](Transaction& transacao) {
        // The item of this product (by its id: another product may share its reference) is read
        // under the header's lock, so two editors adding the same product both count.
        Query atual(FDm.DBConexao, QStringLiteral("SELECT FIRST 1 ITEM, QTDE, DESCONTO FROM PEDIDOS_ITENS"
                                                  " WHERE CODIGO = :CODIGO AND ID_PRODUTO = :PRODUTO ORDER BY ITEM"));
        atual.setTransaction(&transacao);
        atual.param(QStringLiteral("CODIGO")).setInteger(Cabecalho.CODIGO);
        atual.param(QStringLiteral("PRODUTO")).setInteger(AProduto.CODIGO);
        atual.open();
        // For an existing row the stored quantity plus one is written (2 becomes 3), and the
        // stored discount is kept. The description and price come from the fresh pricing above.
        TItem escrito = item;
        if (!atual.isEmpty()) {
            escrito.ITEM = atual.field(0).asInteger();
            escrito.QTDE = atual.field(1).asCurrency() + Currency::fromInt64(1);
            // Only a stored quantity under zero triggers this: -3 plus one is -2, which becomes 1.
            if (escrito.QTDE < Currency::fromInt64(1))
                escrito.QTDE = Currency::fromInt64(1);
            escrito.DESCONTO = atual.field(2).asCurrency();
            atual.close();
            GravarValoresItem(transacao, escrito);
        } else {
            atual.close();
            escrito.ITEM = ProximoItem(transacao);
            InserirItem(transacao, escrito);
        }
    });
}

// Typed text that ValorDigitado::Ler cannot read ends the edit with false and nothing written.
bool TFrmCadPedidoVendaLogica::AlterarItemDigitado(int AItem, const QString& AQtde, const QString& ADesconto)
{
    const std::optional<Currency> qtde = ValorDigitado::Ler(AQtde, QStringLiteral("Quantidade"));
    if (!qtde)
        return false;
    const std::optional<Currency> desconto = ValorDigitado::Ler(ADesconto, QStringLiteral("Desconto"));
    if (!desconto)
        return false;
    return AlterarItem(AItem, *qtde, *desconto);
}

// Looks up the item as the window last loaded it; an unknown number returns false with no message.
// The price is looked up again only when the item has none. The typed quantity is then restored,
// since PrecificarItem raises 0.5 to 1.
bool TFrmCadPedidoVendaLogica::AlterarItem(int AItem, Currency AQtde, Currency ADesconto)
{
    FCampoEmFoco = TCampo::Nenhum;
    TItem visto;
    for (const TItem& i : FItens)
        if (i.ITEM == AItem)
            visto = i;
    if (visto.ITEM <= 0)
        return false;
    TItem item = visto;
    item.QTDE = AQtde;
    item.DESCONTO = ADesconto;
    if (!ValidarItem(item))
        return false;
    if (item.VLR_UNIT <= Currency()) {
        if (!PrecificarItem(item))
            return false;
        item.QTDE = AQtde;
    }
    bool sumiu = false;
    const bool gravou = EscreverItem([&](Transaction& transacao) {
        // The row as stored now, under the order's lock: only what the user changed in the grid
        // is written over it, so another terminal's change to the other column stays.
        const QList<TItem> gravado = ItensGravados(&transacao, AItem);
        if (gravado.isEmpty()) {
            sumiu = true;
            return;
        }
        TItem escrito = gravado.first();
        // Compared with what the window showed, not with the stored row. Example: shown qty 2,
        // discount 0; the user types qty 3; another terminal meanwhile set discount 5. The write
        // stores qty 3 with discount 5.
        if (AQtde != visto.QTDE)
            escrito.QTDE = AQtde;
        if (ADesconto != visto.DESCONTO)
            escrito.DESCONTO = ADesconto;
        // A stored price of zero or less takes the price found before the transaction.
        if (escrito.VLR_UNIT <= Currency())
            escrito.VLR_UNIT = item.VLR_UNIT;
        GravarValoresItem(transacao, escrito);
    });
    // The row was deleted after the window read it. The lambda returned without writing, so
    // EscreverItem still reports success; this turns that into a refusal.
    if (gravou && sumiu) {
        TSistemaMensagens::Avisar(QStringLiteral("Item %1 não encontrado no pedido.").arg(AItem));
        return false;
    }
    return gravou;
}

// Remaining items keep their numbers, so ProximoItem continues from the highest. An item already
// gone deletes nothing and still counts as success.
bool TFrmCadPedidoVendaLogica::ExcluirItem(int AItem)
{
    return EscreverItem([&](Transaction& transacao) {
        Query q(FDm.DBConexao, QStringLiteral("DELETE FROM PEDIDOS_ITENS WHERE CODIGO = :CODIGO AND ITEM = :ITEM"));
        q.setTransaction(&transacao);
        q.param(QStringLiteral("CODIGO")).setInteger(Cabecalho.CODIGO);
        q.param(QStringLiteral("ITEM")).setInteger(AItem);
        q.execute();
    });
}

// Needs a price table and the user's confirmation. The first pass, outside any transaction, prices
// the items the table does not hold; any refusal there stops before anything is written. The
// second pass writes every stored item in one transaction.
bool TFrmCadPedidoVendaLogica::Recalcular()
{
    if (Cabecalho.TABELA <= 0) {
        TSistemaMensagens::Avisar(QStringLiteral("Não há tabela de preço informada."));
        return false;
    }
    if (!TSistemaMensagens::Perguntar(QStringLiteral("Deseja refazer todos os valores?"),
                                      QStringLiteral("Atenção: ") + NomeUsuario()))
        return false;
    // The prices of the items the table does not hold, from the product (a refusal is told).
    LerItens();
    // Keyed by the product's id (an older item without one by its reference): two products may
    // share a reference at their own prices.
    const auto chaveProduto = [](const TItem& AItem) {
        // Product 42 keys as "42"; an item without an id and reference " ab1" keys as "RAB1". The
        // prefix keeps an all-digit reference apart from a product id.
        return AItem.ID_PRODUTO > 0 ? QString::number(AItem.ID_PRODUTO) : u'R' + AItem.REFERENCIA.trimmed().toUpper();
    };
    QMap<QString, Currency> precosProduto;
    for (TItem item : FItens) {
        const QString referencia = item.REFERENCIA.trimmed().toUpper();
        // Items the table prices need no product lookup.
        if (TUtilitarios::RetornaReferenciaPrecoTabela(Cabecalho.TABELA, referencia) > Currency())
            continue;
        if (!PrecificarItem(item))
            return false;
        precosProduto.insert(chaveProduto(item), item.VLR_UNIT);
    }
    // Every item priced again and written in one transaction, from the rows read under the
    // order's lock in it: an item another terminal added or changed meanwhile keeps its change.
    const bool gravou = EscreverItem([&](Transaction& transacao) {
        for (TItem item : ItensGravados(&transacao)) {
            const QString referencia = item.REFERENCIA.trimmed().toUpper();
            const Currency tabela = TUtilitarios::RetornaReferenciaPrecoTabela(Cabecalho.TABELA, referencia);
            // An item with neither a table price nor an entry in the map, such as one added
            // meanwhile, keeps its stored price.
            item.VLR_UNIT = tabela > Currency() ? tabela : precosProduto.value(chaveProduto(item), item.VLR_UNIT);
            GravarValoresItem(transacao, item);
        }
    });
    if (!gravou)
        return false;
    TSistemaMensagens::Sucesso(QStringLiteral("Recálculo efetuado com sucesso"));
    return true;
}

// With an order code, header and items are reread so the labels show the recalculated stored
// values. The gross value sums quantity times unit price, each rounded to two decimals by
// multiplicarDividirABNT (3 × 1.333 = 3.999 gives 4.00). The discount sums the stored
// VLR_DESCONTO; net is gross minus discount, so 4.00 − 0.40 gives 3.60.
void TFrmCadPedidoVendaLogica::AtualizarTotais()
{
    if (Cabecalho.CODIGO > 0) {
        LerCabecalho();
        LerItens();
    }
    Currency bruto;
    Currency desconto;
    for (const TItem& i : FItens) {
        bruto = bruto + Currency::multiplicarDividirABNT(i.QTDE, i.VLR_UNIT, Currency::fromInt64(1), 2);
        desconto = desconto + i.VLR_DESCONTO;
    }
    LabelValorBruto = QStringLiteral("Valor Bruto: R$ ") + Moeda(bruto);
    LabelTotalDesconto = QStringLiteral("Desconto Total: R$ ") + Moeda(desconto);
    LabelTotalLiquido = QStringLiteral("Valor Líquido: R$ ") + Moeda(bruto - desconto);
}

// Checks client, payment and at least one item as last loaded. It then writes the header's
// editable columns through EscreverItem under PassoCabecalho, so the closed-order check and the
// recalculation apply here too.
bool TFrmCadPedidoVendaLogica::Finalizar()
{
    FCampoEmFoco = TCampo::Nenhum;
    if (Cabecalho.CLIENTE <= 0) {
        TSistemaMensagens::Avisar(QStringLiteral("Campo Cliente é obrigatório"));
        FCampoEmFoco = TCampo::Cliente;
        return false;
    }
    if (Cabecalho.FORMAPAGTO <= 0) {
        TSistemaMensagens::Avisar(QStringLiteral("Campo Forma de Pagamento é obrigatório"));
        FCampoEmFoco = TCampo::Pagamento;
        return false;
    }
    if (FItens.isEmpty()) {
        TSistemaMensagens::Avisar(QStringLiteral("É necessário adicionar pelo menos um produto ao pedido"));
        FCampoEmFoco = TCampo::Produto;
        return false;
    }
    // The header's editable columns and the totals in one transaction, under the same lock and
    // status check as the items.
    const bool gravou = EscreverItem(
        [&](Transaction& transacao) {
            Query q(FDm.DBConexao, QStringLiteral("UPDATE PEDIDOS SET DATA = :DATA, DATA_ENTREGA = :DATA_ENTREGA,"
                                                  " DOCUMENTO = :DOCUMENTO, CLIENTE = :CLIENTE, FORMAPAGTO = :FORMAPAGTO,"
                                                  " TABELA = :TABELA, VENDEDOR = :VENDEDOR WHERE CODIGO = :CODIGO"));
            q.setTransaction(&transacao);
            LigarData(q.param(QStringLiteral("DATA")), Cabecalho.DATA);
            LigarData(q.param(QStringLiteral("DATA_ENTREGA")), Cabecalho.DATA_ENTREGA);
            q.param(QStringLiteral("DOCUMENTO")).setString(Cabecalho.DOCUMENTO);
            q.param(QStringLiteral("CLIENTE")).setInteger(Cabecalho.CLIENTE);
            q.param(QStringLiteral("FORMAPAGTO")).setInteger(Cabecalho.FORMAPAGTO);
            LigarCodigo(q.param(QStringLiteral("TABELA")), Cabecalho.TABELA);
            LigarCodigo(q.param(QStringLiteral("VENDEDOR")), Cabecalho.VENDEDOR);
            q.param(QStringLiteral("CODIGO")).setInteger(Cabecalho.CODIGO);
            q.execute();
        },
        PassoCabecalho);
    if (!gravou)
        return false;
    TSistemaMensagens::Informar(QStringLiteral("Pedido gravado com sucesso!"));
    return true;
}

bool TFrmCadPedidoVendaLogica::Sair()
{
    // Asks only for a new, never-saved order that has a client or items. Yes inserts the header
    // and finalises, and false is returned if either fails. No, or any other case, returns true.
    if (FModo == TModo::Novo && Cabecalho.CODIGO <= 0 && (Cabecalho.CLIENTE > 0 || !FItens.isEmpty())) {
        if (TSistemaMensagens::Perguntar(QStringLiteral("Deseja salvar o pedido antes de sair?")))
            return GravarCabecalho() && Finalizar();
    }
    return true;
}
