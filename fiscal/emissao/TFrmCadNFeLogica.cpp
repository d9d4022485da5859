/*
 * Holds the NF-e wizard's data and rules apart from its widgets: one edit buffer carries the sale
 * header (VENDAS), another its items (VENDAS_ITENS), a query model serves the product search, and
 * TCalculoImpostosNFe and TParcelasNFe work out item taxes, totals and payment rows. Most writes
 * to a saved draft follow one path: ask the authority about a pending key, open a transaction,
 * lock the draft with TEstadoNFe::TravarRascunho, post, recompute totals, commit, then refresh the
 * buffers and put the header back in edit mode. A refusal of an issued NF-e (ENFeSomenteLeitura)
 * ends in recusarEmitida or somenteLeitura, and definirEstado tells the window through
 * EstadoAlterado which of transmit, save and import apply. The header has to be posted
 * (ProximoCabecalho or the import) before items can be written, since each item carries the sale's
 * code.
 */
#include "fiscal/emissao/TFrmCadNFeLogica.h"

#include <algorithm>
#include <exception>

#include "catalogue/produtos/TDadosFiscaisProduto.h"
#include "catalogue/registros/TIBPT.h"
#include "core/ItemDaVenda.h"
#include "core/TMensagensAdiadas.h"
#include "core/TSessaoEmpresa.h"
#include "core/TSituacaoVenda.h"
#include "platform/db/BuscaTexto.h"
#include "pos/pedidos/PedidosDaEmpresa.h"
#include "pos/pedidos/TPedidoDaVenda.h"
#include "core/TSessaoUsuario.h"
#include "core/TSistemaMensagens.h"
#include "core/TUtilitarios.h"
#include "core/TdmConexao.h"
#include "fiscal/TdmNFe.h"
#include "fiscal/emissao/CalculoImpostosNFe.h"
#include "fiscal/emissao/TCalculoImpostosNFe.h"
#include "fiscal/emissao/TEstadoNFe.h"
#include "fiscal/emissao/TParcelasNFe.h"
#include "fiscal/emissao/TTransmissaoNFe.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/EditBuffer.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/db/TransactionGuard.h"
#include "platform/money/Checkpoint.h"
#include "platform/money/Clock.h"
#include "platform/money/Errors.h"
#include "platform/money/Format.h"
#include "platform/money/TDateTime.h"

namespace {

// CODIGO is both the key column of both buffers and the parameter name every query here binds the
// sale or order code to.
const QString CODIGO = QStringLiteral("CODIGO");
const QString ITEM = QStringLiteral("ITEM");
// Marker nome() returns for an empty, non-numeric or unknown code; ProximoCabecalho compares each
// lookup with it to pick the field to focus.
const QString NAO_ENCONTRADO = QStringLiteral("***");

// The product search: one statement per branch. The typed term is bound, never written into it.
constexpr const char* PesquisaBase =
    " SELECT PRO.CODIGO, PRO.DESCRICAO,PRO.CFOP_DENTRO_ESTADO, PRO.CODIGO_BARRA, PRO.ID_NCM, PRO.REFERENCIA, "
    "PRO.PRC_VENDA, PRO.ESTOQUESALDO, PRO.UNIDADE, PRO.LOCAL_ESTOQUE FROM CAD_PRODUTOS PRO LEFT JOIN "
    "CAD_PRODUTOS_CODBARRAS CB ON CB.ID_PRODUTO = PRO.CODIGO WHERE (PRO.EMPRESA=:EMP)";
// Appended only when Pesquisar finds that the company does not allow negative stock, so products
// without a positive balance are left out.
constexpr const char* PesquisaEstoque = " and (PRO.ESTOQUESALDO>0)";
// Used when the whole term is numeric: it matches the reference or any of the product's bar codes,
// by prefix because Pesquisar appends '%' to the bound term.
constexpr const char* PesquisaNumero =
    " AND (PRO.ATIVO='SIM')  AND ((PRO.REFERENCIA LIKE :TERMO) OR (CB.COD_BARRAS LIKE :TERMO)) order by PRO.DESCRICAO";
// The description is found without regard to case or accents (CondicaoBuscaTexto).
QString PesquisaTexto()
{
    // Used for any term that is not numeric; the reference is still matched by prefix alongside
    // the description condition.
    return QStringLiteral(" AND (PRO.ATIVO='SIM')  AND ((%1) OR (PRO.REFERENCIA LIKE :TERMO)) order by PRO.DESCRICAO")
        .arg(CondicaoBuscaTexto(QStringLiteral("PRO.DESCRICAO"), QStringLiteral("TERMO")));
}

// The session's company's orders only (PedidosDaEmpresa), their items in that company.
constexpr const char* SqlPedido = "SELECT * FROM VIEW_PEDIDOSVENDAS WHERE CODIGO=:CODIGO AND EMPRESA=:EMPRESA";
// Ordered by ITEM so the import numbers the NF-e's items 1, 2, 3... in the order's own sequence.
constexpr const char* SqlPedidoItens = "select PRODUTO_REFERENCIA, PRODUTO_DESCRICAO, VALOR_UNITARIO, QUANTIDADE, "
                                       "PERCENTUAL_DESCONTO, VALOR_DESCONTO "
                                       "From VIEW_PEDIDOSITENS WHERE CODIGO_PEDIDO=:CODIGO AND EMPRESA=:EMPRESA ORDER BY ITEM";

// Sets a flag for a scope and gives its former value back on every exit.
class TGuarda
{
public:
    // Remembers the flag's value before setting it, so nested guards on one flag leave it as the
    // outer guard found it once all have ended.
    explicit TGuarda(bool& aFlag) : FFlag(aFlag), FAntes(aFlag) { FFlag = true; }
    ~TGuarda() { FFlag = FAntes; }
    TGuarda(const TGuarda&) = delete;
    TGuarda& operator=(const TGuarda&) = delete;

private:
    bool& FFlag;
    bool FAntes;
};

// An order import stopped by a refusal already shown.
struct EImportacaoInterrompida
{
};

// Wraps a Currency in a QVariant so the buffers receive the money type itself rather than a
// converted floating value.
QVariant dinheiro(Currency aValor)
{
    return QVariant::fromValue(aValor);
}

} // namespace

// Both buffers get their statements and hooks here, before anything opens them; all helpers share
// the one connection, so their work falls inside the transactions opened on it.
TFrmCadNFeLogica::TFrmCadNFeLogica(Connection& aConexao, QObject* aPai)
    : QObject(aPai), FConexao(aConexao), FVenda(std::make_unique<EditBuffer>(aConexao)),
      FItens(std::make_unique<EditBuffer>(aConexao)), FPesquisa(std::make_unique<QueryModel>(aConexao)),
      FCalculo(std::make_unique<TCalculoImpostosNFe>(aConexao)), FParcelas(std::make_unique<TParcelasNFe>(aConexao))
{
    configurarVenda();
    configurarItens();
}

TFrmCadNFeLogica::~TFrmCadNFeLogica() = default;

int TFrmCadNFeLogica::empresa() const
{
    // Throws rather than returning a default, so opening the sale buffer (its before-open hook
    // calls this) or searching fails without an active company.
    if (!SessaoEmpresa || !SessaoEmpresa->EmpresaSelecionada())
        throw InvalidOperationError(QStringLiteral("Nenhuma empresa ativa."));
    return SessaoEmpresa->DadosEmpresa().EMPRESA;
}

// Wires the header buffer: EMPRESA bound on every open, defaults on every insert, a CFOP filled
// before every post, and each state change turned into the window's button state.
void TFrmCadNFeLogica::configurarVenda()
{
    FVenda->setSql(QString::fromLatin1(SqlVenda));
    FVenda->setTable(QStringLiteral("VENDAS"), CODIGO);
    FVenda->setBeforeOpen([this](EditBuffer& b) { b.param(QStringLiteral("EMPRESA")).setInteger(empresa()); });
    FVenda->setNewRecord([this](EditBuffer& b) { novaVenda(b); });
    FVenda->setBeforePost([this](EditBuffer& b) { antesDeGravarVenda(b); });
    // Each state change of the header goes through estadoVenda, which also rebinds the buffer to a
    // newly posted code.
    connect(FVenda.get(), &EditBuffer::stateChanged, this, [this] { estadoVenda(); });
}

// An item row is identified by the sale code plus ITEM, so two items of one sale must never share
// a number; AdicionarProduto, GravarItem and ExcluirItem keep that.
void TFrmCadNFeLogica::configurarItens()
{
    FItens->setSql(QString::fromLatin1(SqlVendaItem));
    FItens->setTable(QStringLiteral("VENDAS_ITENS"), CODIGO);
    FItens->setExtraKeyColumns({ITEM});
    // Only the dates are defaulted here; the sale code and item number are set by whoever inserts
    // the row.
    FItens->setNewRecord([](EditBuffer& b) {
        const QVariant hoje = QVariant::fromValue(TDateTime::fromDate(Clock::today()));
        b.setValue(QStringLiteral("DATA_CRIACAO"), hoje);
        b.setValue(QStringLiteral("DATA_ATUALIZACAO"), hoje);
    });
}

// Reads the user's cash register from the shared query, closing it before and after so no earlier
// result is reused; 0 when the module is missing or no row comes back.
int TFrmCadNFeLogica::caixaDoUsuario() const
{
    if (!dmConexao)
        return 0;
    Query& q = dmConexao->QryCaixaUsuario;
    q.close();
    q.open();
    const int caixa = q.eof() ? 0 : q.field(QStringLiteral("ID")).asInteger();
    q.close();
    return caixa;
}

// Defaults of a new header from the active company and session: seller and chart of accounts are
// set only when the company configures one above 0, and the cash register only when the user has
// one, leaving those columns null otherwise.
void TFrmCadNFeLogica::novaVenda(EditBuffer& b)
{
    const TDadosEmpresa& e = SessaoEmpresa->DadosEmpresa();
    const QVariant hoje = QVariant::fromValue(TDateTime::fromDate(Clock::today()));
    b.setValue(QStringLiteral("EMPRESA"), e.EMPRESA);
    b.setValue(QStringLiteral("NUMERO_NOTAFISCAL"), 0);
    if (e.FK_VENDPADRAO > 0)
        b.setValue(QStringLiteral("ID_VENDEDOR"), e.FK_VENDPADRAO);
    b.setValue(QStringLiteral("FRETE"), e.NFE_FRETEPADRAO);
    b.setValue(QStringLiteral("FRETE_ESPECIE"), QStringLiteral("CAIXA"));
    b.setValue(QStringLiteral("EMISSAO"), hoje);
    b.setValue(QStringLiteral("DATA_ENTRADASAIDA"), hoje);
    b.setValue(QStringLiteral("HORA"), QVariant::fromValue(TDateTime::fromTime(Clock::now().time())));
    b.setValue(QStringLiteral("OPERACAO"), QStringLiteral("SAIDA"));
    b.setValue(QStringLiteral("MODELO"), QString::number(e.NFE_MODELO));
    b.setValue(QStringLiteral("SERIE"), QString::number(e.NFE_SERIE));
    b.setValue(QStringLiteral("TIPO_NF"), QStringLiteral("NFE"));
    b.setValue(QStringLiteral("CUPOM"), QStringLiteral("NAO"));
    b.setValue(QStringLiteral("STATUS"), QStringLiteral("ABERTO"));
    b.setValue(QStringLiteral("NFE_SITUACAOCODIGO"), QStringLiteral("1"));
    // A header written without a user session records user 0.
    b.setValue(QStringLiteral("ID_USUARIO"), SessaoUsuario ? SessaoUsuario->UsuarioID() : 0);
    for (const char* c : {"NFE_ASSINADO", "NFE_VALIDADO", "NFE_TRANSMITIDO", "QUITADO"})
        b.setValue(QString::fromLatin1(c), QStringLiteral("NAO"));
    b.setValue(QStringLiteral("NOME_TERMINAL"), SessaoEmpresa->TerminalAtual().NOME);
    b.setValue(QStringLiteral("FINALIDADE"), QStringLiteral("0"));
    b.setValue(QStringLiteral("HDDSERIE"), TUtilitarios::HDDSerie(QStringLiteral("C")));
    const int caixa = caixaDoUsuario();
    if (caixa > 0)
        b.setValue(QStringLiteral("ID_CAIXA"), caixa);
    if (e.PLA_CONTAS_VENDASPADRAO > 0)
        b.setValue(QStringLiteral("ID_PLANO_CONTAS"), e.PLA_CONTAS_VENDASPADRAO);
    b.setValue(QStringLiteral("DATA_CRIACAO"), hoje);
    b.setValue(QStringLiteral("DATA_ATUALIZACAO"), hoje);
}

// A CFOP above 0 already on the header is kept; otherwise the value GetCFOP gives for customer
// code 0 is used, and a result of 0 or less stores null instead of zero.
void TFrmCadNFeLogica::antesDeGravarVenda(EditBuffer& b)
{
    if (b.field(QStringLiteral("CFOP")).asInteger() > 0)
        return;
    const int cfop = TUtilitarios::GetCFOP(0);
    if (cfop > 0)
        b.setValue(QStringLiteral("CFOP"), cfop);
    else
        b.setNull(QStringLiteral("CFOP"));
}

// Emits the signal on every call, even when the three flags come out unchanged, so the window
// always re-reads them.
void TFrmCadNFeLogica::definirEstado(bool aTransmitir, bool aGravar, bool aImportar)
{
    FPodeTransmitir = aTransmitir;
    FPodeGravar = aGravar;
    FPodeImportar = aImportar;
    Q_EMIT EstadoAlterado();
}

// Browse changes no button flags; only Insert and Edit do, and in both transmitting stays off
// until Salvar succeeds.
void TFrmCadNFeLogica::estadoVenda()
{
    // A posted new sale is read again by its own code from now on.
    if (FVenda->state() == EditBuffer::State::Browse && FVenda->hasCurrent()) {
        // After a new header is posted the parameter moves from -1 to the new code, so a later
        // refresh or reopen reads that row instead of an empty set.
        const int codigo = FVenda->field(CODIGO).asInteger();
        if (codigo > 0)
            FVenda->param(CODIGO).setInteger(codigo);
    }
    if (FVenda->state() == EditBuffer::State::Insert)
        definirEstado(false, true, true);
    else if (FVenda->state() == EditBuffer::State::Edit)
        definirEstado(false, true, false);
}

// With no saved sale the items are opened for code -1, which gives an empty set to insert into;
// the statement is set again on each call.
void TFrmCadNFeLogica::abrirItens()
{
    FItens->setSql(QString::fromLatin1(SqlVendaItem));
    FItens->param(CODIGO).setInteger(Venda() > 0 ? Venda() : -1);
    FItens->open();
}

// Opening with -1 yields no row; the items are opened while the header has no saved code, then the
// insert runs novaVenda's defaults.
void TFrmCadNFeLogica::NovaNFe()
{
    FVenda->close();
    FVenda->param(CODIGO).setInteger(-1);
    FVenda->open();
    abrirItens();
    FVenda->insert();
}

void TFrmCadNFeLogica::AbrirNFe(int aCodigo)
{
    // Cleared first so a read-only reason from the previous NF-e never carries over to this one.
    FSomenteLeitura.clear();
    // A draft whose key went to the authority without an answer: the authority is asked first;
    // it opens editable only when it holds nothing under that key.
    (void)TTransmissaoNFe::ConsultarSePendente(FConexao, aCodigo);
    FVenda->close();
    FVenda->param(CODIGO).setInteger(aCodigo);
    FVenda->open();
    if (FVenda->isEmpty())
        throw InvalidArgumentError(QStringLiteral("Venda %1 não encontrada.").arg(aCodigo));
    abrirItens();
    // The state as stored now, never the list's view of it: an issued NF-e opens to be looked at
    // (and a contingency one to be sent), never to be changed.
    const QString motivo = TEstadoNFe::MotivoSomenteLeitura(TEstadoNFe::Ler(FConexao, aCodigo));
    if (!motivo.isEmpty()) {
        somenteLeitura(motivo);
        return;
    }
    // Reached only when the stored state gives no read-only reason, so an issued NF-e is never put
    // in edit mode here.
    FVenda->edit();
}

// Records the reason and turns saving and importing off; transmitting stays on only for a document
// the sale's situation still allows to be sent or whose closing is pending.
void TFrmCadNFeLogica::somenteLeitura(const QString& aMotivo)
{
    FSomenteLeitura = aMotivo;
    // "F3 | Transmitir" still sends an issued document the sale's situation says may be sent (a
    // contingency one), and finishes the closing an issued NF-e was left without; as stored now.
    // A draft kept from changes while its key waits for the authority is asked about by the
    // list's "Concluir | F6", not sent from here.
    const int venda = Venda();
    const TSituacaoVenda::TRespostas& situacao =
        TSituacaoVenda::Respostas(venda > 0 ? TSituacaoVenda::Ler(FConexao, venda) : TSituacaoVenda::TLeitura());
    const bool transmitir = situacao.Documento != TSituacaoVenda::TDocumento::Nenhum
                            && (situacao.Transmitivel || situacao.AguardaFechamento);
    definirEstado(transmitir, false, false);
}

// The code is read before the cancels, since cancelling an insert drops the typed row. Three
// endings: not reopened (the sale gone or unreadable) turns read-only with the refusal's text;
// reopened editable warns that nothing was saved; reopened read-only shows the refusal alone.
void TFrmCadNFeLogica::recusarEmitida(const ENFeSomenteLeitura& aErro)
{
    const int venda = Venda();
    FItens->cancel();
    FVenda->cancel();
    // The sale as it stands now, opened as the list's "Alterar" opens it: issued by another
    // terminal (its number, protocol and situation), read-only; or still a draft (a key the
    // refused write found unanswered, found free when asked again), editable. What this one typed
    // is gone either way.
    bool reaberta = false;
    if (venda > 0) {
        try {
            AbrirNFe(venda);
            reaberta = true;
        } catch (const std::exception& e) {
            TSistemaMensagens::LogarExcecao(e, QStringLiteral("TFrmCadNFeLogica::recusarEmitida"));
        }
    }
    // Cancelled again because a failed AbrirNFe may have left a buffer in a state it entered
    // before throwing.
    if (!reaberta) {
        // Gone, or not read: nothing is edited any more.
        FItens->cancel();
        FVenda->cancel();
        somenteLeitura(aErro.mensagem());
    } else if (FSomenteLeitura.isEmpty()) {
        TSistemaMensagens::Avisar(aErro.mensagem()
                                  + QStringLiteral("\r\nNada foi gravado. Lida de novo, a NF-e continua em digitação e "
                                                   "pode ser alterada: digite de novo o que não foi gravado."));
        return;
    }
    TSistemaMensagens::Avisar(aErro.mensagem());
}

// A new header has no draft row to lock yet, so it is posted directly; an existing one is locked
// and posted in one transaction, and a throw before commit leaves nothing committed.
void TFrmCadNFeLogica::postarVenda()
{
    if (FVenda->state() == EditBuffer::State::Insert) {
        FVenda->post();
        return;
    }
    (void)TTransmissaoNFe::ConsultarSePendente(FConexao, Venda());
    TransactionGuard transacao(FConexao);
    TEstadoNFe::TravarRascunho(FConexao, Venda());
    FVenda->post();
    transacao.commit();
}

// 0 while the header buffer is closed; a new, unposted header gives whatever its empty CODIGO
// converts to.
int TFrmCadNFeLogica::Venda() const
{
    return FVenda->isOpen() ? FVenda->field(CODIGO).asInteger() : 0;
}

void TFrmCadNFeLogica::editarVenda()
{
    // Only enters edit mode when not already editing or inserting, so typed values of an open edit
    // are never lost.
    if (!FVenda->isEditing())
        FVenda->edit();
}

// --- Header -------------------------------------------------------------------------------------

QString TFrmCadNFeLogica::nome(const QString& aSql, const QVariant& aCodigo) const
{
    // Example: " 15 " is trimmed and looked up as 15, while "" or "15a" gives the marker without
    // querying.
    if (aCodigo.isNull() || aCodigo.toString().trimmed().isEmpty())
        return NAO_ENCONTRADO;
    bool ok = false;
    const int codigo = aCodigo.toString().trimmed().toInt(&ok);
    if (!ok)
        return NAO_ENCONTRADO;
    Query q(FConexao, aSql);
    q.param(CODIGO).setInteger(codigo);
    q.open();
    return q.eof() ? NAO_ENCONTRADO : q.field(0).asString();
}

QString TFrmCadNFeLogica::NomeCliente() const
{
    // The three lookups below share nome(): a code that is null, blank, non-numeric or without a
    // row all come out as the marker.
    return nome(QStringLiteral("SELECT NOME FROM CAD_CLIENTES WHERE CODIGO=:CODIGO"),
                FVenda->value(QStringLiteral("ID_CLIENTE")));
}

QString TFrmCadNFeLogica::NomeFormaPagamento() const
{
    return nome(QStringLiteral("SELECT NOME FROM CAD_FORMAPAGTO WHERE CODIGO=:CODIGO"),
                FVenda->value(QStringLiteral("ID_FORMAPAGTO")));
}

QString TFrmCadNFeLogica::NomeCFOP() const
{
    return nome(QStringLiteral("SELECT DESCRICAO FROM CAD_CFOP WHERE CODIGO=:CODIGO"), FVenda->value(QStringLiteral("CFOP")));
}

void TFrmCadNFeLogica::ClienteAlterado()
{
    // Runs only while the header is editable; a browse or read-only header is left untouched.
    if (!FVenda->isEditing())
        return;
    const int cliente = FVenda->field(QStringLiteral("ID_CLIENTE")).asInteger();
    FVenda->setValue(QStringLiteral("CLIENTE_CPFCNPJ"), TUtilitarios::GetClienteCampo(cliente, QStringLiteral("CPF_CNPJ")));
    // The CFOP is replaced only when the new customer yields one above 0; otherwise the one
    // already typed stays.
    const int cfop = TUtilitarios::GetCFOP(cliente);
    if (cfop > 0)
        FVenda->setValue(QStringLiteral("CFOP"), cfop);
}

bool TFrmCadNFeLogica::MostrarNotaReferencia() const
{
    // An empty or "0" finalidade is the normal case; any other value, such as "4", makes the
    // window show the referenced-key tab.
    const QString finalidade = FVenda->field(QStringLiteral("FINALIDADE")).asString().trimmed();
    return !finalidade.isEmpty() && finalidade != u"0";
}

// Checks customer, payment form and CFOP in that order and stops at the first missing one, leaving
// FCampoFoco for the window to focus; all three lookups run while the array is built, before any
// check.
bool TFrmCadNFeLogica::ProximoCabecalho()
{
    FCampoFoco.clear();
    try {
        editarVenda();
        const struct
        {
            QString nome;
            const char* mensagem;
            const char* campo;
        } checagens[] = {{NomeCliente(), "Cliente não localizado!", "ID_CLIENTE"},
                         {NomeFormaPagamento(), "Forma de Pagamento não localizado!", "ID_FORMAPAGTO"},
                         {NomeCFOP(), "CFOP não localizado!", "CFOP"}};
        for (const auto& c : checagens)
            if (c.nome == NAO_ENCONTRADO) {
                FCampoFoco = QString::fromLatin1(c.campo);
                // The values typed stay for the user to mend (cancelling would leave a new NF-e
                // without a row to type into).
                TSistemaMensagens::Avisar(QString::fromUtf8(c.mensagem));
                return false;
            }
        // The header is posted before the items are reopened, because until then a new NF-e's
        // items were bound to code -1 and could not be written under the real code.
        postarVenda();
        abrirItens();
        FVenda->edit();
        recalcularTotais();
        return true;
    } catch (const ENFeSomenteLeitura& e) {
        recusarEmitida(e);
        return false;
    } catch (const std::exception& e) {
        // Any other failure cancels the header: a new NF-e loses what was typed, an existing one
        // returns to its stored values.
        FVenda->cancel();
        TSistemaMensagens::TratarErro(e);
        return false;
    }
}

// Does nothing for a header with no saved code. Posts the header and rewrites the totals in one
// locked transaction, then re-reads the row so the new totals show.
void TFrmCadNFeLogica::recalcularTotais()
{
    const int venda = Venda();
    if (venda <= 0)
        return;
    const bool editando = FVenda->isEditing();
    try {
        (void)TTransmissaoNFe::ConsultarSePendente(FConexao, venda);
        TransactionGuard transacao(FConexao);
        TEstadoNFe::TravarRascunho(FConexao, venda);
        if (editando)
            FVenda->post();
        FCalculo->AtualizarTotais(venda);
        transacao.commit();
    } catch (...) {
        // The sale is refreshed and put back in edit mode also when the totals failed. A header
        // refused before it was written (an NF-e issued meanwhile, a lock) keeps what was typed,
        // for the caller to drop or to try again.
        if (!FVenda->isEditing()) {
            FVenda->refresh();
            if (editando)
                FVenda->edit();
        }
        throw;
    }
    FVenda->refresh();
    if (editando)
        FVenda->edit();
}

// --- Product search -------------------------------------------------------------------------------

TFrmCadNFeLogica::TPesquisaProdutos TFrmCadNFeLogica::MontarPesquisa(const QString& aTexto, bool aEstoqueNegativo)
{
    // Only the text after the first '*' is searched, and at most 1000 characters of it. Example: "
    // 2*cafe " gives the term "cafe", which is not numeric and takes the description branch.
    QString termo = aTexto.trimmed();
    const int asterisco = termo.indexOf(u'*');
    if (asterisco >= 0)
        termo = termo.mid(asterisco + 1).trimmed();
    termo = termo.left(1000);
    QString sql = QString::fromLatin1(PesquisaBase);
    if (!aEstoqueNegativo)
        sql += QString::fromLatin1(PesquisaEstoque);
    sql += TUtilitarios::EhNumero(termo) ? QString::fromLatin1(PesquisaNumero) : PesquisaTexto();
    return {sql, termo};
}

bool TFrmCadNFeLogica::Pesquisar(const QString& aTexto)
{
    // A blank text closes the model, emptying the results grid, and reports that no search ran.
    if (aTexto.trimmed().isEmpty()) {
        FPesquisa->close();
        return false;
    }
    // Negative stock counts as allowed unless the setting reads "NAO" after trimming and
    // upper-casing, so " nao " also adds the stock filter.
    const bool negativo = SessaoEmpresa->DadosEmpresa().CONF_ESTOQUENEGATIVO.trimmed().toUpper() != u"NAO";
    const TPesquisaProdutos p = MontarPesquisa(aTexto, negativo);
    FPesquisa->setQuery(p.Sql);
    FPesquisa->param(QStringLiteral("EMP")).setInteger(empresa());
    // The trailing '%' makes every branch a prefix match: "789" finds references and bar codes
    // beginning with 789.
    FPesquisa->param(QStringLiteral("TERMO")).setString(p.Termo + u'%');
    FPesquisa->refresh();
    return true;
}

bool TFrmCadNFeLogica::AdicionarDaPesquisa(int aLinha)
{
    // A row outside the results, such as -1 when nothing is selected, adds nothing.
    if (aLinha < 0 || aLinha >= FPesquisa->rowCount())
        return false;
    const auto coluna = [this, aLinha](const char* c) {
        // Read by column name with the edit role, so the values come raw rather than formatted for
        // display.
        return FPesquisa->data(FPesquisa->index(aLinha, FPesquisa->columnIndex(QString::fromLatin1(c))), Qt::EditRole);
    };
    return AdicionarProduto(coluna("REFERENCIA").toString(), coluna("CODIGO").toInt(), coluna("DESCRICAO").toString());
}

// --- Items ----------------------------------------------------------------------------------------

bool TFrmCadNFeLogica::AdicionarProduto(const QString& aReferencia, int aCodigo, const QString& aDescricao)
{
    if (aReferencia.trimmed().isEmpty())
        return false;
    if (TUtilitarios::ChecarNCMProduto(aReferencia)) {
        TSistemaMensagens::Avisar(QStringLiteral("Produto: \"") + aDescricao + QStringLiteral("\"\rCorrija no cadastro do produto."),
                                  QStringLiteral("Código NCM do produto Inválido!"));
        return false;
    }
    // A product whose ICMS situation the NF-e cannot carry is refused as it is added, named.
    if (const QString falha = TDadosFiscaisProduto::FalhaDoItem(
            FConexao, ItemDaVenda::ProdutoDoItem(aCodigo, aReferencia.trimmed(), empresa()), 55,
            SessaoEmpresa->DadosEmpresa().REGIME_TRIB);
        !falha.isEmpty()) {
        TSistemaMensagens::Avisar(falha, QStringLiteral("Cadastro do Produto"));
        return false;
    }
    int ultimo = 0;
    for (int i = 0; i < FItens->rowCount(); ++i) {
        const auto linha = [this, i](const QString& c) { return FItens->model().data(FItens->model().index(i, FItens->model().columnIndex(c)), Qt::EditRole); };
        if (linha(QStringLiteral("REFERENCIA_PRODUTO")).toString() == aReferencia) {
            TSistemaMensagens::Avisar(QStringLiteral("protudo ja lancado"));
            return false;
        }
        ultimo = std::max(ultimo, linha(ITEM).toInt());
    }
    try {
        FItens->insert();
        FItens->setValue(CODIGO, Venda());
        FItens->setValue(ITEM, ultimo + 1);
        FItens->setValue(QStringLiteral("ID_PRODUTO"), aCodigo);
        FItens->setValue(QStringLiteral("REFERENCIA_PRODUTO"), aReferencia);
        PreencherItemProduto();
        // GravarItem checks the product again, computes taxes and posts within the draft's lock;
        // its false, or a throw, leaves no item.
        return GravarItem();
    } catch (const std::exception& e) {
        // A failure during the insert drops the half-filled row before the error is shown.
        FItens->cancel();
        TSistemaMensagens::TratarErro(e);
        return false;
    }
}

// Resolves the item's id and reference to a product of the active company; a result below 1 means
// none, which GravarItem refuses.
int TFrmCadNFeLogica::produtoDoItem() const
{
    const EditBuffer& i = *FItens;
    return ItemDaVenda::ProdutoDoItem(i.field(QStringLiteral("ID_PRODUTO")).asInteger(),
                                      i.field(QStringLiteral("REFERENCIA_PRODUTO")).asString().trimmed(), empresa());
}

// Fills an item from the product register. Rates, descriptions and tax situation codes are
// refreshed on every call, but CFOP, price, unit and cost only on insert, so an item edited later
// keeps what was set for it.
void TFrmCadNFeLogica::PreencherItemProduto()
{
    EditBuffer& i = *FItens;
    const QString referencia = i.field(QStringLiteral("REFERENCIA_PRODUTO")).asString().trimmed();
    if (referencia.isEmpty() || referencia == u"0")
        return;
    // A blank or "0" reference leaves the row untouched, FCodProduto included.
    FCodProduto = referencia;
    // The company's own product only: a reference that names nothing here fills nothing, and
    // posting the item then refuses it.
    const int produto = produtoDoItem();
    if (produto < 1)
        return;
    if (i.field(QStringLiteral("ID_PRODUTO")).asInteger() != produto)
        i.setValue(QStringLiteral("ID_PRODUTO"), produto);
    Query cadastro(FConexao, ItemDaVenda::SqlProduto());
    cadastro.param(CODIGO).setInteger(produto);
    cadastro.param(QStringLiteral("EMPRESA")).setInteger(empresa());
    cadastro.open();
    const auto texto = [&cadastro](const char* c) { return cadastro.field(QString::fromLatin1(c)).asString().trimmed(); };
    const auto valor = [&cadastro](const char* c) { return dinheiro(cadastro.field(QString::fromLatin1(c)).asCurrency()); };
    const auto inteiro = [&cadastro](const char* c) { return cadastro.field(QString::fromLatin1(c)).asInteger(); };
    const QString unidade = texto("UNIDADE");
    i.setValue(QStringLiteral("DESCRICAO"), texto("DESCRICAO"));
    i.setValue(QStringLiteral("NCM"), texto("ID_NCM"));
    i.setValue(QStringLiteral("CEST"), texto("ID_CEST"));
    i.setValue(QStringLiteral("ICMS"), valor("ALIQ_ICMS"));
    // The substitution's value-added margin ("MVA (%)" of the product form).
    i.setValue(QStringLiteral("ICMS_ST"), valor("ALIQ_ICMS1"));
    i.setValue(QStringLiteral("IPI"), valor("ALIQ_IPI"));
    i.setValue(QStringLiteral("PPIS"), valor("ALIQ_PIS"));
    i.setValue(QStringLiteral("PCOFINS"), valor("ALIQ_COFINS"));
    if (i.state() == EditBuffer::State::Insert) {
        const int cliente = FVenda->field(QStringLiteral("ID_CLIENTE")).asInteger();
        i.setValue(QStringLiteral("CFOP"), TUtilitarios::GetCFOPProduto(cliente, produto));
        // During an order import FPrecoDoPedido is set, so the order's unit price written earlier
        // stays instead of the register's.
        if (!FPrecoDoPedido)
            i.setValue(QStringLiteral("VLR_UNIT"), valor("PRC_VENDA"));
        i.setValue(QStringLiteral("UND"), unidade);
        i.setValue(QStringLiteral("VLR_CUSTO_PRODUTO"), valor("PRC_CUSTO"));
    }
    // A quantity of zero or below, including an empty one, becomes 1.
    if (i.field(QStringLiteral("QUANTIDADE")).asCurrency() <= Currency())
        i.setValue(QStringLiteral("QUANTIDADE"), 1);
    // The unit falls back to "PC" when neither the item nor the register has one.
    if (i.field(QStringLiteral("UND")).asString().trimmed().isEmpty())
        i.setValue(QStringLiteral("UND"), unidade.trimmed().isEmpty() ? QStringLiteral("PC") : unidade);
    i.setValue(QStringLiteral("IDCSTORIGEM"), inteiro("ID_CST_ORIGEM"));
    i.setValue(QStringLiteral("IDCSTCSOSN"), inteiro("ID_CSOSN_ICMS"));
    i.setValue(QStringLiteral("IDCSTIPI"), inteiro("ID_CST_IPI"));
    i.setValue(QStringLiteral("IDCSTPIS"), inteiro("ID_CST_PIS"));
    i.setValue(QStringLiteral("IDCSTCOFINS"), inteiro("ID_CST_COFINS"));

    // The reform's fields are filled only when the company enables them ("SIM") and the item set
    // has the reform columns; otherwise the item keeps the older tax fields only.
    if (SessaoEmpresa->DadosEmpresa().GERA_REFORMA_TRIBUTARIA != u"SIM" || !i.hasField(QStringLiteral("ALIQ_IBS_UF")))
        return;
    const int cst = inteiro("CUSTOM_ID_CST_IBS_CBS");
    // The CST and its class are set only when the product has one above 0; the reform rates below
    // are written in either case.
    if (cst > 0) {
        i.setValue(QStringLiteral("ID_CST_IBS_CBS"), cst);
        i.setValue(QStringLiteral("CST_IBS_CBS"), TUtilitarios::GetCSTIBSCBSCampo(cst, QStringLiteral("CST_CODIGO")));
        i.setValue(QStringLiteral("CCLASS_TRIB"), TUtilitarios::GetCSTIBSCBSCampo(cst, QStringLiteral("CCLASSTRIB")));
    }
    i.setValue(QStringLiteral("ALIQ_IBS_UF"), valor("CUSTOM_ALIQ_IBS_UF"));
    i.setValue(QStringLiteral("ALIQ_IBS_MUN"), valor("CUSTOM_ALIQ_IBS_MUN"));
    i.setValue(QStringLiteral("ALIQ_CBS"), valor("CUSTOM_ALIQ_CBS"));
    i.setValue(QStringLiteral("ALIQ_IS"), valor("CUSTOM_ALIQ_IS"));
    // A selective-tax rate above zero sets fixed situation and class codes for that tax.
    if (cadastro.field(QStringLiteral("CUSTOM_ALIQ_IS")).asCurrency() > Currency()) {
        i.setValue(QStringLiteral("CST_IS"), QStringLiteral("000"));
        i.setValue(QStringLiteral("CCLASS_TRIB_IS"), QStringLiteral("000001"));
    }
}

// Copies the item's values into a TItemNFe, lets TCalculoImpostosNFe compute it, and writes back
// only the columns this item set actually has, so sets without the reform or tax-burden columns
// still work.
void TFrmCadNFeLogica::calcularItem()
{
    EditBuffer& b = *FItens;
    const auto m = [&b](const char* c) { return b.field(QString::fromLatin1(c)).asCurrency(); };
    const bool reforma = b.hasField(QStringLiteral("ALIQ_IBS_UF"));
    ImpostosNFe::TItemNFe i;
    i.REFERENCIA_PRODUTO = b.field(QStringLiteral("REFERENCIA_PRODUTO")).asString();
    i.ID_PRODUTO = b.field(QStringLiteral("ID_PRODUTO")).asInteger();
    i.QUANTIDADE = m("QUANTIDADE");
    i.VLR_UNIT = m("VLR_UNIT");
    i.DESCONTO = m("DESCONTO");
    i.VLR_OUTROS = m("VLR_OUTROS");
    i.ICMS = m("ICMS");
    i.ICMS_ST = m("ICMS_ST");
    i.IDCSTPIS = b.field(QStringLiteral("IDCSTPIS")).asInteger();
    i.IDCSTCOFINS = b.field(QStringLiteral("IDCSTCOFINS")).asInteger();
    i.PPIS = m("PPIS");
    i.PCOFINS = m("PCOFINS");
    i.IPI = m("IPI");
    if (reforma) {
        i.ID_CST_IBS_CBS = b.field(QStringLiteral("ID_CST_IBS_CBS")).asInteger();
        i.ALIQ_IBS_UF = m("ALIQ_IBS_UF");
        i.ALIQ_IBS_MUN = m("ALIQ_IBS_MUN");
        i.ALIQ_CBS = m("ALIQ_CBS");
        i.ALIQ_IS = m("ALIQ_IS");
    }
    // A calculation failure is shown as an error, yet the computed values are still written back
    // below.
    const QString falha = FCalculo->CalcularItem(i);
    if (!falha.isEmpty())
        TSistemaMensagens::Erro(QStringLiteral("Erro ao calcular PIS/COFINS: ") + falha);
    // Skips any column the item set lacks instead of failing.
    const auto gravar = [&b](const char* c, Currency v) {
        if (b.hasField(QString::fromLatin1(c)))
            b.setValue(QString::fromLatin1(c), dinheiro(v));
    };
    gravar("QUANTIDADE", i.QUANTIDADE);
    gravar("VLR_DESCONTO", i.VLR_DESCONTO);
    gravar("VLR_TOTAL", i.VLR_TOTAL);
    gravar("BASE_ICMS", i.BASE_ICMS);
    gravar("VLR_ICMS", i.VLR_ICMS);
    gravar("BICMS_ST", i.BICMS_ST);
    gravar("VLR_ICMS_ST", i.VLR_ICMS_ST);
    gravar("PPIS", i.PPIS);
    gravar("PCOFINS", i.PCOFINS);
    gravar("BASE_PIS_ICMS", i.BASE_PIS_ICMS);
    gravar("VPIS", i.VPIS);
    gravar("BASE_COFINS_ICMS", i.BASE_COFINS_ICMS);
    gravar("VCOFINS", i.VCOFINS);
    gravar("BASE_IPI", i.BASE_IPI);
    gravar("VLR_IPI", i.VLR_IPI);
    // The approximate tax burden (Lei 12.741) of the item's NCM, as the counter's item takes it:
    // each share a rate of the gross; the document's vTotTrib is the federal and state ones.
    Registros::TIBPT ibpt;
    // The burden rates depend on NCM, the optional EXTIPI column and the origin situation.
    ibpt.GetIBPT(b.field(QStringLiteral("NCM")).asString(), b.hasField(QStringLiteral("EXTIPI"))
                                                                 ? b.field(QStringLiteral("EXTIPI")).asString()
                                                                 : QString(),
                 b.field(QStringLiteral("IDCSTORIGEM")).asInteger());
    gravar("IN_ALIQ_MUNICIPAL", ibpt.AliquotaMunicipal);
    gravar("IN_ALIQ_ESTADUAL", ibpt.AliquotaEstadual);
    gravar("IN_ALIQ_FEDERAL", ibpt.ALiquotaFederal);
    // Each share is taken on quantity times unit price, before discount: quantity 2 at 10.00 with
    // a rate of 4.5 uses a gross of 20.00.
    gravar("IN_VL_MUNICIPAL", ItemDaVenda::Percentual(i.QUANTIDADE, i.VLR_UNIT, ibpt.AliquotaMunicipal));
    gravar("IN_VL_ESTADUAL", ItemDaVenda::Percentual(i.QUANTIDADE, i.VLR_UNIT, ibpt.AliquotaEstadual));
    gravar("IN_VL_FEDERAL", ItemDaVenda::Percentual(i.QUANTIDADE, i.VLR_UNIT, ibpt.ALiquotaFederal));
    if (reforma) {
        gravar("VLR_BASE_IBS_CBS", i.VLR_BASE_IBS_CBS);
        gravar("VLR_IBS_UF", i.VLR_IBS_UF);
        gravar("VLR_IBS_MUN", i.VLR_IBS_MUN);
        gravar("VLR_CBS", i.VLR_CBS);
        gravar("VLR_BASE_IS", i.VLR_BASE_IS);
        gravar("VLR_IS", i.VLR_IS);
    }
}

// Returns true with nothing to do when the item is not being edited. A call reached while
// FCalculandoImpostos is set only posts, without checks, calculation or a transaction of its own.
// Otherwise it checks the product, copies the header's values, fills and computes the item, and
// posts it with the totals inside gravarNaVenda, whose errors propagate.
bool TFrmCadNFeLogica::GravarItem()
{
    EditBuffer& i = *FItens;
    if (!i.isEditing())
        return true;
    if (FCalculandoImpostos) {
        i.post();
        return true;
    }
    const QString referencia = i.field(QStringLiteral("REFERENCIA_PRODUTO")).asString().trimmed();
    if (referencia.isEmpty() || produtoDoItem() < 1) {
        // An unknown product drops the row being typed before the warning, so nothing of it is
        // posted.
        i.cancel();
        TSistemaMensagens::Avisar(QStringLiteral("Produto informado \"") + referencia + QStringLiteral("\" não existe"));
        return false;
    }
    // Set until this call ends, so CalculandoImpostos() reports true meanwhile and any GravarItem
    // reached from here only posts.
    TGuarda guarda(FCalculandoImpostos);
    const auto copiar = [this, &i](const char* item, const char* venda) {
        i.setValue(QString::fromLatin1(item), FVenda->value(QString::fromLatin1(venda)));
    };
    copiar("CODIGO", "CODIGO");
    copiar("EMPRESA", "EMPRESA");
    copiar("NUMERO_NOTAFISCAL", "NUMERO_NOTAFISCAL");
    copiar("MODELO", "MODELO");
    copiar("SERIE", "SERIE");
    copiar("TIPONF", "TIPO_NF");
    copiar("DATA_EMISSAO", "EMISSAO");
    copiar("OPERACAO", "OPERACAO");
    copiar("ID_CLIENTE", "ID_CLIENTE");
    copiar("ID_VENDEDOR", "ID_VENDEDOR");
    copiar("TABELA", "TABELA");
    copiar("FORMAPAGTO", "ID_FORMAPAGTO");
    copiar("TRANSPORTADORA", "ID_TRANSPORTADORA");
    PreencherItemProduto();
    calcularItem();
    // Taken before the post, which ends the insert state.
    const bool novo = i.state() == EditBuffer::State::Insert;
    gravarNaVenda([this, &i, novo] {
        // Another terminal may have added an item meanwhile: the number is the sale's next one.
        if (novo) {
            Query q(FConexao, QStringLiteral("SELECT COALESCE(MAX(ITEM), 0) FROM VENDAS_ITENS WHERE CODIGO = :CODIGO"));
            q.param(CODIGO).setInteger(Venda());
            q.open();
            const int ultimo = q.field(0).asInteger();
            // Example: the window numbered the item 3 while the database already holds 4, so it is
            // posted as 5.
            if (i.field(ITEM).asInteger() <= ultimo)
                i.setValue(ITEM, ultimo + 1);
        }
        i.post();
        Checkpoint::reach(QStringLiteral("cadnfe.item.gravado"));
    });
    return true;
}

// Runs one change to the items inside the draft's transaction, between the lock and the recomputed
// totals. The sale code and edit state are read before anything is posted, and both buffers are
// refreshed afterwards, on success or failure.
void TFrmCadNFeLogica::gravarNaVenda(const std::function<void()>& aPasso)
{
    const int venda = Venda();
    const bool editando = FVenda->isEditing();
    try {
        // A key sent without an answer is asked about before anything is written.
        (void)TTransmissaoNFe::ConsultarSePendente(FConexao, venda);
        TransactionGuard transacao(FConexao);
        // The sale row first: two terminals on one NF-e take their turns, and the totals the
        // second one writes count the first one's item. An NF-e issued meanwhile (by a send that
        // this waits for) is refused before anything is written.
        TEstadoNFe::TravarRascunho(FConexao, venda);
        if (editando)
            FVenda->post();
        aPasso();
        FCalculo->AtualizarTotais(venda);
        Checkpoint::reach(QStringLiteral("cadnfe.totais.gravados"));
        transacao.commit();
    } catch (const ENFeSomenteLeitura& e) {
        // Issued meanwhile: the rows as issued are shown, and nothing is edited any more.
        FItens->cancel();
        FItens->refresh();
        // The header is cancelled and not put back in edit mode: the NF-e is now read-only.
        FVenda->cancel();
        FVenda->refresh();
        somenteLeitura(e.mensagem());
        throw;
    } catch (...) {
        // Nothing of the change stays: the rows shown are read again from the database.
        FItens->cancel();
        FItens->refresh();
        FVenda->refresh();
        if (editando)
            FVenda->edit();
        throw;
    }
    FItens->refresh();
    FVenda->refresh();
    if (editando)
        FVenda->edit();
}

bool TFrmCadNFeLogica::AlterarItem(int aLinha, const QString& aCampo, const QVariant& aValor)
{
    // The name is upper-cased, so "quantidade" is accepted; any column other than CFOP, QUANTIDADE
    // or DESCONTO is refused without touching the row.
    const QString campo = aCampo.toUpper();
    if (campo != u"CFOP" && campo != u"QUANTIDADE" && campo != u"DESCONTO")
        return false;
    FItens->setCurrentRow(aLinha);
    FItens->edit();
    try {
        FItens->setValue(campo, aValor);
        return GravarItem();
    } catch (const std::exception& e) {
        // A failed change drops the edit, leaving the item as stored.
        FItens->cancel();
        TSistemaMensagens::TratarErro(e);
        return false;
    }
}

// A row outside the item set is ignored. Removal and renumbering run in one transaction with the
// totals, under the guard so CalculandoImpostos() reports true throughout.
void TFrmCadNFeLogica::ExcluirItem(int aLinha)
{
    if (aLinha < 0 || aLinha >= FItens->rowCount())
        return;
    FItens->setCurrentRow(aLinha);
    TGuarda guarda(FCalculandoImpostos);
    gravarNaVenda([this] {
        FItens->remove();
        // The remaining items numbered 1, 2, 3... in their order.
        for (int linha = 0; linha < FItens->rowCount(); ++linha) {
            FItens->setCurrentRow(linha);
            if (FItens->field(ITEM).asInteger() == linha + 1)
                continue;
            FItens->edit();
            FItens->setValue(ITEM, linha + 1);
            FItens->post();
        }
    });
}

bool TFrmCadNFeLogica::CalculandoImpostos() const
{
    // True while this object or the tax calculator is computing.
    return FCalculandoImpostos || FCalculo->CalculandoImpostos();
}

// --- Saving and import ----------------------------------------------------------------------------

void TFrmCadNFeLogica::GravarPendentes()
{
    if (FItens->isEditing())
        (void)GravarItem();
    if (FVenda->isEditing())
        postarVenda();
}

bool TFrmCadNFeLogica::Salvar()
{
    // An NF-e opened read-only has nothing to save (a contingency one is only sent again).
    if (!FSomenteLeitura.isEmpty())
        return true;
    // An item still being inserted counts, so a first item typed but not posted does not trigger
    // the warning.
    if (FItens->isEmpty() && !FItens->isEditing()) {
        TSistemaMensagens::Avisar(QStringLiteral("Informe os itens da NF-e"));
        return false;
    }
    try {
        // A header without a cash register gets the user's current one, when there is one, before
        // it is posted.
        if (FVenda->field(QStringLiteral("ID_CAIXA")).asInteger() <= 0) {
            editarVenda();
            const int caixa = caixaDoUsuario();
            if (caixa > 0)
                FVenda->setValue(QStringLiteral("ID_CAIXA"), caixa);
        }
        if (FItens->isEditing() && !GravarItem())
            return false;
        if (FVenda->isEditing())
            postarVenda();
    } catch (const ENFeSomenteLeitura& e) {
        recusarEmitida(e);
        return false;
    } catch (const DbError& e) {
        // A database failure cancels both buffers, so the typed values are lost and the stored
        // ones show again.
        FItens->cancel();
        FVenda->cancel();
        TSistemaMensagens::Erro(QStringLiteral("Erro ao salvar nota fiscal no banco de dados:\r\n") + e.mensagem());
        return false;
    } catch (const std::exception& e) {
        FItens->cancel();
        FVenda->cancel();
        TSistemaMensagens::Erro(QStringLiteral("Erro inesperado ao salvar nota fiscal:\r\n") + QString::fromUtf8(e.what()));
        return false;
    }
    TSistemaMensagens::Informar(QStringLiteral("Nota fiscal salva com sucesso!"));
    // After a save the NF-e can be transmitted and not saved again until it is edited; the import
    // flag stays as it was.
    definirEstado(true, false, FPodeImportar);
    return true;
}

// Empty when the order is not among the company's orders; otherwise labelled lines of code, date,
// customer and total, the total grouped in thousands with two decimals.
QString TFrmCadNFeLogica::ResumoPedido(int aPedido) const
{
    Query q(FConexao, QString::fromLatin1(SqlPedido));
    q.param(CODIGO).setInteger(aPedido);
    q.param(QStringLiteral("EMPRESA")).setInteger(PedidosDaEmpresa::Empresa());
    q.open();
    if (q.eof())
        return {};
    return QStringLiteral("PEDIDO......: ") + QString::number(aPedido) + QStringLiteral("\r\nDATA........: ") +
           q.field(QStringLiteral("DATA_PEDIDO")).asDateTime().date().toString(QStringLiteral("dd/MM/yyyy")) +
           QStringLiteral("\r\nCLIENTE.....: ") + q.field(QStringLiteral("CLIENTE_NOME")).asString() +
           QStringLiteral("\r\nVALOR TOTAL.: ") +
           FormatFloat(u"###,##0.00", q.field(QStringLiteral("VLR_TOTAL")).asCurrency());
}

// Example: quantity 3 at 10.00 with no rate and a discount of 6.00 gives a gross of 30.00 and a
// rate of 6 × 100 / 30 = 20, kept to 4 decimals; no amount, or no gross, gives no discount.
Currency TFrmCadNFeLogica::DescontoDoPedido(const Query& aItem)
{
    // The order's rate; an amount the order holds without one becomes the rate of its gross.
    const Currency percentual = aItem.field(QStringLiteral("PERCENTUAL_DESCONTO")).asCurrency();
    if (percentual > Currency())
        return percentual;
    const Currency valor = aItem.field(QStringLiteral("VALOR_DESCONTO")).asCurrency();
    const Currency bruto = TUtilitarios::ValorBrutoItem(aItem.field(QStringLiteral("QUANTIDADE")).asCurrency(),
                                                        aItem.field(QStringLiteral("VALOR_UNITARIO")).asCurrency());
    if (valor <= Currency() || bruto <= Currency())
        return {};
    return Currency::multiplicarDividirABNT(valor, Currency(100), bruto, 4);
}

// Returns true only when the draft and all its items were committed. On any refusal or error
// everything is rolled back, both buffers are closed and a new NF-e is started, with the refusal
// shown only after that.
bool TFrmCadNFeLogica::ImportarPedido(int aPedido)
{
    // An NF-e being written and not saved is dropped.
    if (FVenda->isEditing()) {
        FItens->cancel();
        FVenda->cancel();
        FItens->close();
        FVenda->close();
    }
    // One transaction: the order locked in its company and found free (the counter's rule), then
    // its header (customer, seller, payment form, carrier) and its items read under that lock, the
    // customer's credit checked, the draft that carries it, its items and totals. Another terminal
    // importing the same order waits for this one and then finds it held; an edit of the order
    // committed before the lock is what the draft gets; a failure leaves neither draft nor link.
    // What the import tells the user (the blocked credit, "Produto informado ... não existe", an
    // error) is shown once the transaction has ended: the order, the sale and the products are
    // free while it is on screen.
    TMensagensAdiadas adiadas;
    QString recusa;
    try {
        TransactionGuard transacao(FConexao);
        recusa = TPedidoDaVenda::RecusaImportar(FConexao, &transacao.transaction(), PedidosDaEmpresa::Empresa(),
                                                aPedido, 0);
        if (!recusa.isEmpty())
            throw EImportacaoInterrompida();
        Checkpoint::reach(QStringLiteral("cadnfe.pedido.travado"));
        Query pedido(FConexao, QString::fromLatin1(SqlPedido));
        pedido.param(CODIGO).setInteger(aPedido);
        pedido.param(QStringLiteral("EMPRESA")).setInteger(PedidosDaEmpresa::Empresa());
        pedido.open();
        if (pedido.eof()) {
            // Open, and yet not among the company's orders to import (its customer gone, say).
            recusa = QStringLiteral("Pedido %1 não encontrado entre os pedidos em aberto desta empresa.").arg(aPedido);
            throw EImportacaoInterrompida();
        }
        const int cliente = pedido.field(QStringLiteral("CODIGO_CLIENTE")).asInteger();
        // A true result means the customer's credit is blocked, which stops the import.
        if (TUtilitarios::ChecarCreditoCliente(cliente)) {
            TSistemaMensagens::Avisar(
                QStringLiteral("Venda não autorizada!\r\nO cliente que você selecionou está com crédito bloqueado"));
            throw EImportacaoInterrompida();
        }
        // A fresh insert on an empty set, so novaVenda's defaults apply before the order's values
        // overwrite them.
        FVenda->close();
        FVenda->param(CODIGO).setInteger(-1);
        FVenda->open();
        FVenda->insert();
        FVenda->setValue(QStringLiteral("ID_PEDIDO"), aPedido);
        FVenda->setValue(QStringLiteral("CONFERENCIA"), QStringLiteral("0"));
        FVenda->setValue(QStringLiteral("ID_CLIENTE"), cliente);
        const int cfop = TUtilitarios::GetCFOP(cliente);
        if (cfop > 0)
            FVenda->setValue(QStringLiteral("CFOP"), cfop);
        else
            FVenda->setNull(QStringLiteral("CFOP"));
        FVenda->setValue(QStringLiteral("ID_VENDEDOR"), pedido.field(QStringLiteral("CODIGO_VENDEDOR")).value());
        FVenda->setValue(QStringLiteral("ID_FORMAPAGTO"), pedido.field(QStringLiteral("CODIGO_FORMA_PAGTO")).value());
        FVenda->setValue(QStringLiteral("ID_TRANSPORTADORA"), pedido.field(QStringLiteral("CODIGO_TRANSPORTADORA")).value());
        FVenda->setValue(QStringLiteral("FRETE_QUANTIDADE"), 0);
        FVenda->setValue(QStringLiteral("FRETE_ESPECIE"), QString());
        FVenda->setValue(QStringLiteral("FRETE_MARCA"), QString());
        FVenda->setValue(QStringLiteral("OBS1"), QString());
        // Posted inside the import's transaction, then reopened by its new code so the items below
        // are bound to the saved sale.
        FVenda->post();
        const int venda = Venda();
        FVenda->close();
        FVenda->param(CODIGO).setInteger(venda);
        FVenda->open();
        abrirItens();

        // The order's prices stay: filling from the register leaves VLR_UNIT alone meanwhile.
        TGuarda precoDoPedido(FPrecoDoPedido);
        Query itens(FConexao, QString::fromLatin1(SqlPedidoItens));
        itens.param(CODIGO).setInteger(aPedido);
        itens.param(QStringLiteral("EMPRESA")).setInteger(PedidosDaEmpresa::Empresa());
        itens.open();
        int numero = 0;
        for (; !itens.eof(); itens.next()) {
            const QString referencia = itens.field(QStringLiteral("PRODUTO_REFERENCIA")).asString();
            FItens->insert();
            FItens->setValue(CODIGO, venda);
            // Numbers start at 1 here, since the new draft has no items yet.
            FItens->setValue(ITEM, ++numero);
            FItens->setValue(QStringLiteral("REFERENCIA_PRODUTO"), referencia);
            FItens->setValue(QStringLiteral("DESCRICAO"), itens.field(QStringLiteral("PRODUTO_DESCRICAO")).asString());
            FItens->setValue(QStringLiteral("QUANTIDADE"), dinheiro(itens.field(QStringLiteral("QUANTIDADE")).asCurrency()));
            FItens->setValue(QStringLiteral("VLR_UNIT"), dinheiro(itens.field(QStringLiteral("VALOR_UNITARIO")).asCurrency()));
            FItens->setValue(QStringLiteral("DESCONTO"), dinheiro(DescontoDoPedido(itens)));
            PreencherItemProduto();
            // A product the order names and the company lacks stops the whole import (its
            // message shown): nothing of it stays.
            if (!GravarItem())
                throw EImportacaoInterrompida();
        }
        Checkpoint::reach(QStringLiteral("cadnfe.pedido.importado"));
        transacao.commit();
        // After commit the header is left in edit mode with the CFOP field to focus.
        FVenda->edit();
        FCampoFoco = QStringLiteral("CFOP");
        return true;
    } catch (const EImportacaoInterrompida&) {
        // Told already, or told below.
    } catch (const std::exception& e) {
        // A generic error shows its own message, so a refusal text gathered earlier is dropped to
        // avoid a second one.
        recusa.clear();
        TSistemaMensagens::TratarErro(e);
    }
    // Rolled back: the wizard starts a new NF-e again.
    FItens->cancel();
    FVenda->cancel();
    FItens->close();
    FVenda->close();
    NovaNFe();
    if (!recusa.isEmpty())
        TSistemaMensagens::Avisar(recusa, QStringLiteral("Importação de Pedido [%1]").arg(aPedido));
    return false;
}

// --- Transmission ---------------------------------------------------------------------------------

TFimTransmissao TFrmCadNFeLogica::Transmitir()
{
    const int venda = Venda();
    if (venda <= 0 || !dmConexao || !dmNFe)
        return TFimTransmissao::Nada;
    try {
        GravarPendentes();
    } catch (const ENFeSomenteLeitura& e) {
        recusarEmitida(e);
        return TFimTransmissao::Falhou;
    } catch (const std::exception& e) {
        TSistemaMensagens::TratarErro(e);
        return TFimTransmissao::Falhou;
    }
    TTransmissaoNFe transmissao(*dmConexao, *dmNFe, venda);
    // The transmission's own save step runs Salvar, which for a read-only NF-e passes without
    // writing.
    transmissao.Gravar = [this] { return Salvar(); };
    // The internet check is replaced only when this object has one set; otherwise TTransmissaoNFe
    // keeps its own.
    if (VerificarInternet)
        transmissao.VerificarInternet = VerificarInternet;
    const TFimTransmissao fim = transmissao.Executar();
    if (fim == TFimTransmissao::Concluida)
        return fim;
    // The row may now hold its number, results or card columns: read again.
    try {
        // Reopened so the window shows the stored state, read-only if the NF-e is now issued; a
        // failure here is shown but does not change the result.
        AbrirNFe(venda);
    } catch (const std::exception& e) {
        TSistemaMensagens::TratarErro(e);
    }
    return fim;
}

// --- Leaving the items page and the payment tab's generations -------------------------------------

TFrmCadNFeLogica::TProximoItens TFrmCadNFeLogica::ProximoItens()
{
    try {
        // The header and the totals in one transaction under the draft's lock.
        editarVenda();
        recalcularTotais();
        const QString falha = FParcelas->ValidarParcelas(FParcelas->LerVenda(Venda()));
        if (!falha.isEmpty()) {
            TSistemaMensagens::Avisar(falha);
            return TProximoItens::Pagamento;
        }
        return TProximoItens::Fechamento;
    } catch (const ENFeSomenteLeitura& e) {
        recusarEmitida(e);
    } catch (const std::exception& e) {
        TSistemaMensagens::TratarErro(e);
    }
    return TProximoItens::Ficar;
}

bool TFrmCadNFeLogica::GerarContasReceber()
{
    // Both generations share gerarParcelas, which saves the header first and handles refusals and
    // messages.
    return gerarParcelas([this] { return FParcelas->GerarContasReceber(Venda()); });
}

bool TFrmCadNFeLogica::ParcelarCartao(const TCartaoParcelas& aCartao)
{
    // The card data is captured by reference, which holds because the generator runs before this
    // call returns.
    return gerarParcelas([this, &aCartao] { return FParcelas->GerarParcelasCartao(Venda(), aCartao); });
}

// Saves the header first so the generator reads its current payment form and totals. A read-only
// result is handled as the exception would be; a failed generation without a message stays silent.
// The header is put back in edit mode afterwards.
bool TFrmCadNFeLogica::gerarParcelas(const std::function<TResultadoGeracao()>& aGerar)
{
    try {
        if (FVenda->isEditing())
            postarVenda();
        const TResultadoGeracao r = aGerar();
        if (r.SomenteLeitura) {
            // Issued (or sent) by another terminal meanwhile: shown as it stands now, read-only.
            recusarEmitida(ENFeSomenteLeitura(r.Mensagem));
            return false;
        }
        if (!r.Gerou && !r.Mensagem.isEmpty())
            TSistemaMensagens::Avisar(r.Mensagem, r.Titulo);
        editarVenda();
        return r.Gerou;
    } catch (const ENFeSomenteLeitura& e) {
        recusarEmitida(e);
    } catch (const std::exception& e) {
        TSistemaMensagens::TratarErro(e);
    }
    return false;
}

// --- Payment tab ----------------------------------------------------------------------------------

QString TFrmCadNFeLogica::TipoPagamento() const
{
    // The payment type follows the header's payment form, as currently typed.
    return TUtilitarios::GetTipoPagamento(FVenda->field(QStringLiteral("ID_FORMAPAGTO")).asInteger());
}

// Removes, for a saved and editable NF-e, the payment rows LimparParcelasPagamento deems to no
// longer apply to the type, then asks ParcelasNFe how the tab should look; a clean-up failure is
// shown but does not stop the tab from being set up.
ParcelasNFe::TAbaPagamento TFrmCadNFeLogica::ConfigurarAbaPagamento()
{
    const QString tipo = TipoPagamento();
    const int venda = Venda();
    // An issued NF-e keeps its rows: nothing is posted or removed.
    if (venda > 0 && FSomenteLeitura.isEmpty()) {
        const bool editando = FVenda->isEditing();
        // The header is posted first so the clean-up works on the stored payment form, then
        // returned to edit mode.
        if (editando)
            postarVenda();
        const QString falha = FParcelas->LimparParcelasPagamento(venda, tipo);
        if (!falha.isEmpty())
            TSistemaMensagens::Erro(falha);
        if (editando)
            FVenda->edit();
    }
    const ParcelasNFe::TAbaPagamento aba = ParcelasNFe::ConfigurarAbaPagamento(tipo);
    // The card columns are cleared in the buffer only, left in edit mode until the next post
    // writes them.
    if (aba.LimparCartaoVenda && FVenda->isOpen() && FVenda->hasCurrent()) {
        editarVenda();
        for (const char* c : {"CARTAO_TPINTEGRA", "CARTAO_CNPJ", "CARTAO_TPBANDEIRA", "CARTAO_NUMERO_AUTORIZACAO"})
            FVenda->setNull(QString::fromLatin1(c));
    }
    return aba;
}
