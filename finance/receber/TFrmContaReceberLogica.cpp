/*
 * Holds the receivables browser's state (company, chosen customer key and its text, current page,
 * customer list, three query models and the counter down payments) and turns it into statements,
 * button states and checks before each action. The window calls CarregarClientes, then
 * DefinirCliente on a choice, then AbrirTitulos, which fills the open list and, for a key above 0,
 * the settled and products lists. Botoes, TituloDaLinha and the PodeIniciar checks then read those
 * models, and each check tells the user why it refuses. The down-payment notice and its correction
 * read their list again from TEntradasSemValorPago each time.
 */
#include "finance/receber/TFrmContaReceberLogica.h"

#include <QStringList>

#include "core/TClassificacaoErro.h"
#include "core/TSistemaMensagens.h"
#include "core/TUtilitarios.h"
#include "core/TfrmUniversal.h"
#include "finance/baixa/TBaixaTitulo.h"
#include "finance/pagar/TFrmContaPagarLogica.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"

// The same text is the first row CarregarClientes selects, and Especifico tells the "all" entry
// apart by this text, so the two must stay equal.
const QString TFrmContaReceberLogica::TextoTodos = QStringLiteral("<Todos os Clientes>");

TFrmContaReceberLogica::TFrmContaReceberLogica(Connection& AConexao, int AEmpresa, QString AFuncionalidade)
    : FConexao(AConexao), FEmpresa(AEmpresa), FFuncionalidade(std::move(AFuncionalidade)),
      FAbertos(std::make_unique<QueryModel>(AConexao)), FBaixados(std::make_unique<QueryModel>(AConexao)),
      FProdutos(std::make_unique<QueryModel>(AConexao))
{
    // Both title lists use CODIGO as key, which TituloDaLinha reads through keyAt, and format the
    // same money columns.
    for (QueryModel* m : {FAbertos.get(), FBaixados.get()}) {
        m->setKeyColumn(QStringLiteral("CODIGO"));
        m->setMoneyColumns({QStringLiteral("VALOR"), QStringLiteral("DESCONTOVALOR"), QStringLiteral("DESPESAS_JUROS"),
                            QStringLiteral("DESPESAS_MULTA"), QStringLiteral("DESPESAS_TOTAL"),
                            QStringLiteral("VALOR_PAGO")});
    }
    FProdutos->setMoneyColumns({QStringLiteral("VALOR_UNITARIO"), QStringLiteral("VALOR_DESCONTO"),
                                QStringLiteral("VALOR_TOTAL_ITEM")});
}

TFrmContaReceberLogica::~TFrmContaReceberLogica() = default;

void TFrmContaReceberLogica::CarregarClientes()
{
    // The "all" row has ORDEM 0 and every customer ORDEM 1, so ORDER BY 3, 2 keeps it first and
    // sorts the rest by text; a customer's text is the name, " | ", then the trimmed document or
    // "Sem documento" when it is blank or null.
    Query q(FConexao, QStringLiteral(
        "SELECT 0 AS CODIGO, '<Todos os Clientes>' AS NOME, 0 AS ORDEM FROM RDB$DATABASE\n"
        "UNION ALL\n"
        "SELECT CODIGO, COALESCE(NOME, '') || ' | ' ||\n"
        "  COALESCE(NULLIF(TRIM(CPF_CNPJ), ''), 'Sem documento'), 1 FROM CAD_CLIENTES\n"
        "ORDER BY 3, 2"));
    // Cleared before the query opens, so a reload replaces the list instead of adding to it, and a
    // failing open leaves it empty.
    FClientes.clear();
    for (q.open(); !q.eof(); q.next())
        FClientes.push_back({q.field(0).asInteger(), q.field(1).asString()});
}

int TFrmContaReceberLogica::IndiceDoCliente(int ACodigo) const
{
    // Linear search returning the first match; since the "all" row sits first, code 0 gives index
    // 0.
    for (std::size_t i = 0; i < FClientes.size(); ++i)
        if (FClientes[i].CODIGO == ACodigo)
            return static_cast<int>(i);
    return -1;
}

// The ":IDCLIENTE = 0" arm makes key 0 list the open titles of every customer; card titles are
// left out, and only codes present in VIEW_CTARECEBER_VIGENTES are kept.
QString TFrmContaReceberLogica::SqlAbertos()
{
    // The titles of a sale not in force (open at a counter, a draft) wait for the sale.
    return QStringList{QStringLiteral("SELECT * FROM FIN_CTARECEBER"), QStringLiteral("WHERE"),
                       QStringLiteral("QUITADO = 'NAO'"), QStringLiteral("AND"), QStringLiteral("EMPRESA = :EMPRESA"),
                       QStringLiteral("AND"), QStringLiteral("(:IDCLIENTE = 0 OR CLIENTE = :IDCLIENTE)"),
                       QStringLiteral("AND"), QStringLiteral("ESPECIE <> 'CARTAO'"), QStringLiteral("AND"),
                       QStringLiteral("CODIGO IN (SELECT W.CODIGO FROM VIEW_CTARECEBER_VIGENTES W)"),
                       QStringLiteral("ORDER BY CODIGO")}
        .join(u'\n');
}

// Unlike the open list there is no arm for key 0, so AbrirTitulos runs this only for a key above 0
// and closes the model otherwise; the latest payment comes first.
QString TFrmContaReceberLogica::SqlBaixados()
{
    // Received as every reader counts it: a counter's down payment only once its sale posted it.
    return QStringList{QStringLiteral("SELECT * FROM FIN_CTARECEBER"), QStringLiteral("WHERE"),
                       TUtilitarios::CondicaoReceberRecebido(), QStringLiteral("AND"), QStringLiteral("EMPRESA=:EMPRESA"),
                       QStringLiteral("AND"), QStringLiteral("CLIENTE=:IDCLIENTE"),
                       QStringLiteral("ORDER BY DATA_PAGTO DESC")}
        .join(u'\n');
}

// Same parameters as the title lists; also run only for a key above 0.
QString TFrmContaReceberLogica::SqlProdutos()
{
    return QStringList{QStringLiteral("SELECT * FROM VIEW_VENDAITEM"), QStringLiteral("WHERE"),
                       QStringLiteral("EMPRESA=:EMPRESA"), QStringLiteral("AND"),
                       QStringLiteral("CODIGO_CLIENTE=:IDCLIENTE")}
        .join(u'\n');
}

// Stored as given; only Especifico and AbrirTitulos judge them.
void TFrmContaReceberLogica::DefinirCliente(int ACodigo, const QString& ATexto)
{
    FCliente = ACodigo;
    FTextoCliente = ATexto;
}

bool TFrmContaReceberLogica::Especifico() const
{
    return FCliente.value_or(0) > 0 && FTextoCliente != TextoTodos;
}

void TFrmContaReceberLogica::AbrirTitulos()
{
    // With no key chosen or a negative one nothing runs and every model keeps what it held.
    if (!FCliente || *FCliente < 0)
        return;
    // Each model gets its statement, then the company and key as parameters, then is refreshed and
    // its fetched columns formatted.
    const auto abrir = [this](QueryModel& m, const QString& sql) {
        m.setQuery(sql);
        m.param(QStringLiteral("EMPRESA")).setInteger(FEmpresa);
        m.param(QStringLiteral("IDCLIENTE")).setInteger(*FCliente);
        m.refresh();
        TUtilitarios::FormataCampo(&m);
    };
    abrir(*FAbertos, SqlAbertos());
    // For key 0 the settled and products models are closed, so linhas reports 0 rows for both.
    if (*FCliente > 0) {
        abrir(*FBaixados, SqlBaixados());
        abrir(*FProdutos, SqlProdutos());
    } else {
        FBaixados->close();
        FProdutos->close();
    }
}

int TFrmContaReceberLogica::linhas(const QueryModel& AModelo)
{
    // A closed model counts as empty, so callers need no isActive check of their own.
    return AModelo.isActive() ? AModelo.rowCount() : 0;
}

TBotoesContaReceber TFrmContaReceberLogica::Botoes() const
{
    // Every button starts disabled. On Carteira, "all" with open rows allows only Visualizar; a
    // specific customer with none allows only Incluir. Historico enables Estornar and Visualizar
    // whatever its rows; Produtos enables nothing.
    TBotoesContaReceber b;
    switch (FPagina) {
    case TPagina::Carteira: {
        const bool temAbertos = linhas(*FAbertos) > 0;
        b.Incluir = Especifico();
        b.Editar = b.Baixar = Especifico() && temAbertos;
        b.Visualizar = temAbertos;
        break;
    }
    case TPagina::Historico:
        b.Estornar = b.Visualizar = true;
        break;
    case TPagina::Produtos:
        break;
    }
    return b;
}

std::optional<int> TFrmContaReceberLogica::TituloDaLinha(bool AQuitados, int ALinha) const
{
    const QueryModel& m = AQuitados ? *FBaixados : *FAbertos;
    // A row outside the list gives no title: with 3 rows, row 3 or -1 gives nullopt, as does any
    // row of a closed model.
    if (ALinha < 0 || ALinha >= linhas(m))
        return std::nullopt;
    return m.keyAt(ALinha).toInt();
}

bool TFrmContaReceberLogica::temDireito(const QString& ADireito, const QString& AMensagem) const
{
    // The right is looked up under the functionality given at construction; a refusal shows
    // AMensagem as an error.
    if (TfrmUniversal::TemPermissaoCodigo(FFuncionalidade, ADireito))
        return true;
    TSistemaMensagens::Erro(AMensagem);
    return false;
}

bool TFrmContaReceberLogica::PodeIniciarInclusao() const
{
    // The right is checked first, so a user without it is told that before being asked for a
    // specific customer.
    if (!temDireito(QStringLiteral("INCLUIR"), QStringLiteral("Você não tem permissão para incluir registros.")))
        return false;
    if (!Especifico()) {
        TSistemaMensagens::Avisar(QStringLiteral("Selecione um cliente específico para incluir conta!"));
        return false;
    }
    return true;
}

bool TFrmContaReceberLogica::PodeIniciarEdicao() const
{
    if (!temDireito(QStringLiteral("ALTERAR"), QStringLiteral("Você não tem permissão para alterar registros.")))
        return false;
    if (!Especifico()) {
        TSistemaMensagens::Informar(QStringLiteral("Selecione um cliente específico para editar!"));
        return false;
    }
    // Only that the open list has rows; which row is chosen is left to the caller.
    if (linhas(*FAbertos) == 0) {
        TSistemaMensagens::Informar(QStringLiteral("Nenhum registro selecionado!"));
        return false;
    }
    return true;
}

bool TFrmContaReceberLogica::PodeIniciarBaixa(int& ACaixa) const
{
    if (!temDireito(QStringLiteral("ALTERAR"), QStringLiteral("Você não tem permissão para alterar registros.")))
        return false;
    // ACaixa is written as soon as the right passes, even when the check then refuses.
    ACaixa = TFrmContaPagarLogica::CaixaDoUsuario();
    if (ACaixa <= 0) {
        TSistemaMensagens::Avisar(QStringLiteral("Usuário não esta com caixa aberto"));
        return false;
    }
    // An empty open list refuses without any message.
    return linhas(*FAbertos) > 0;
}

bool TFrmContaReceberLogica::PodeIniciarEstorno(int& ACaixa, int ATitulo) const
{
    if (!temDireito(QStringLiteral("EXCLUIR"), QStringLiteral("Você não tem permissão para excluir registros.")))
        return false;
    ACaixa = TFrmContaPagarLogica::CaixaDoUsuario();
    // With the default ATitulo of 0 this is false, so an open register is required; for a title
    // whose reversal TBaixaTitulo::EstornoMoveCaixa says moves no register, a missing register is
    // allowed.
    const bool semCaixa =
        ATitulo > 0 && !TBaixaTitulo::EstornoMoveCaixa(FConexao, QStringLiteral("FIN_CTARECEBER"), ATitulo);
    if (ACaixa <= 0 && !semCaixa) {
        TSistemaMensagens::Informar(QStringLiteral("Usuário não esta com caixa aberto"));
        return false;
    }
    // An empty settled list refuses silently, as in PodeIniciarBaixa.
    return linhas(*FBaixados) > 0;
}

void TFrmContaReceberLogica::CarregarEntradasSemValorPago()
{
    // Replaces the list with a fresh read for the company.
    FEntradas = TEntradasSemValorPago(FConexao).Listar(FEmpresa);
}

namespace {

QString reais(Currency AValor, int ACasas)
{
    // The places are passed through: 4 where the stored value shows its fraction of a cent, 2 for
    // the corrected value.
    return QStringLiteral("R$ ") + AValor.toText(ACasas);
}

} // namespace

QString TFrmContaReceberLogica::AvisoEntradasSemValorPago() const
{
    // An empty text means no notice; the window hides its label then.
    if (FEntradas.isEmpty())
        return {};
    QStringList nomes;
    for (const TEntradaSemValorPago& e : FEntradas)
        nomes << QStringLiteral("%1 (%2)").arg(e.DOCUMENTO, reais(e.VALOR, 4));
    return QStringLiteral("Entradas do balcão sem valor recebido, por terem fração de centavo (nenhum total as conta): "
                          "%1. Tecle F9 | Corrigir Entradas: cada uma fica com o valor ao centavo, recebida; nenhum "
                          "dinheiro é movido.")
        .arg(nomes.join(QStringLiteral(", ")));
}

bool TFrmContaReceberLogica::CorrigirEntradasSemValorPago()
{
    if (!temDireito(QStringLiteral("ALTERAR"), QStringLiteral("Você não tem permissão para alterar registros.")))
        return false;
    // Read again before asking, so the question names what is pending now, not what the notice
    // showed earlier.
    CarregarEntradasSemValorPago();
    if (FEntradas.isEmpty()) {
        TSistemaMensagens::Informar(QStringLiteral("Não há entrada do balcão sem valor recebido a corrigir."));
        return false;
    }
    QStringList linhas{QStringLiteral("Corrigir as entradas do balcão sem valor recebido?")};
    for (const TEntradaSemValorPago& e : FEntradas)
        linhas << QStringLiteral("%1 (venda %2): %3 passa a %4, recebida.")
                      .arg(e.DOCUMENTO)
                      .arg(e.IDVENDA)
                      .arg(reais(e.VALOR, 4), reais(e.Corrigido, 2));
    linhas << QStringLiteral("Nenhum dinheiro é movido: o que o caixa recebeu já está no lançamento da venda.");
    // Declining leaves everything unwritten and returns false.
    if (!TSistemaMensagens::Confirmar(linhas.join(QStringLiteral("\r\n")), QStringLiteral("Confirmação")))
        return false;
    TEntradasSemValorPago correcao(FConexao);
    int corrigidas = 0;
    QStringList falhas;
    // Each entry is corrected separately: an exception on one is collected with its document and
    // the loop goes on; a false from Corrigir counts neither as corrected nor as failed.
    for (const TEntradaSemValorPago& e : std::as_const(FEntradas)) {
        try {
            if (correcao.Corrigir(FEmpresa, e.CODIGO))
                ++corrigidas;
        } catch (const std::exception& erro) {
            falhas << QStringLiteral("%1: %2").arg(e.DOCUMENTO, TClassificacaoErro::Mensagem(erro));
        }
    }
    // Read again so the notice afterwards names only what is still pending.
    CarregarEntradasSemValorPago();
    QString texto = corrigidas == 1 ? QStringLiteral("1 entrada corrigida.")
                                    : QStringLiteral("%1 entradas corrigidas.").arg(corrigidas);
    if (!falhas.isEmpty())
        texto += QStringLiteral("\r\nNão corrigidas (nada foi gravado nelas; tecle F9 de novo):\r\n") +
                 falhas.join(QStringLiteral("\r\n"));
    // All passed is told as information; any failure turns it into a warning listing them.
    if (falhas.isEmpty())
        TSistemaMensagens::Informar(texto);
    else
        TSistemaMensagens::Avisar(texto);
    // True when at least one was corrected, even if others failed.
    return corrigidas > 0;
}
