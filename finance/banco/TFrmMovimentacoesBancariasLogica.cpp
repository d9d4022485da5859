/*
 * Lists the company's bank movements of a date range with optional filters and sums them into the
 * period's entries, exits and balance. Atualizar checks the dates and the account list, builds the
 * SELECT from selecao() plus MontarFiltros(), runs it on a fresh QueryModel that replaces FModelo
 * only once it has loaded, and then CalcularTotais walks the new rows. CarregarContas must run
 * before Atualizar, or Atualizar stops with SemContas. Conciliar, Estornar and MovimentoDoDetalhe
 * check the row index against the current model. The first two only show messages, while
 * MovimentoDoDetalhe returns the movement's CODIGO.
 */
#include "finance/banco/TFrmMovimentacoesBancariasLogica.h"

#include "finance/banco/TPostagemBancaria.h"

#include "core/TClassificacaoErro.h"
#include "core/TSistemaMensagens.h"
#include "platform/db/QueryModel.h"
#include "platform/money/Clock.h"
#include "platform/money/Errors.h"
#include "platform/money/TDateTime.h"

namespace {

using ContasBancarias::Mensagem;

// A transfer between two of the company's accounts: the two movements TPostagemBancaria writes,
// told by their histories (a typed entry may not take them). Built when asked: the histories are
// another file's constants.
QString transferencia()
{
    // The two prefixes are placed into the SQL text as quoted literals, not bound as parameters,
    // so they must contain no single quote. The same expression feeds the TIPO_OPERACAO column and
    // the MontarFiltros conditions, so what the grid shows and what a filter selects agree.
    return QStringLiteral("(M.HISTORICO STARTING WITH '%1' OR M.HISTORICO STARTING WITH '%2')")
        .arg(TPostagemBancaria::HistoricoTransferenciaPara, TPostagemBancaria::HistoricoTransferenciaDe);
}

// The CASE tests the transfer prefixes first, so the credit side of a transfer shows as
// TRANSFERÊNCIA, not ENTRADA. VALOR is whichever of credit or debit is positive, and a row with
// both at zero gets 0 and an empty operation. CONTA_DESTINO, NOME_PESSOA and
// DESCRICAO_MEIO_PAGAMENTO are always empty. The text ends inside the WHERE so that MontarFiltros
// can append " AND ..." conditions.
QString selecao()
{
    return QStringLiteral(
    "SELECT\n"
    "  M.DATA AS DATA_MOVIMENTACAO,\n"
    "  M.DC AS TIPO_MOVIMENTACAO,\n"
    // Each text cast on its own: a CASE of literals would pad the shorter ones to the longest.
    "  CASE WHEN ") + transferencia() + QStringLiteral(" THEN CAST('TRANSFERÊNCIA' AS VARCHAR(20))\n"
    "    WHEN M.VLR_CREDITO > 0 THEN CAST('ENTRADA' AS VARCHAR(20))\n"
    "    WHEN M.VLR_DEBITO > 0 THEN CAST('SAÍDA' AS VARCHAR(20))\n"
    "    ELSE CAST('' AS VARCHAR(20)) END AS TIPO_OPERACAO,\n"
    "  CC.NOME_CORRENTISTA AS CONTA,\n"
    "  CAST('' AS VARCHAR(60)) AS CONTA_DESTINO,\n"
    "  CAST(CASE WHEN M.VLR_CREDITO > 0 THEN M.VLR_CREDITO WHEN M.VLR_DEBITO > 0 THEN M.VLR_DEBITO\n"
    "    ELSE 0 END AS NUMERIC(18, 4)) AS VALOR,\n"
    "  CAST('' AS VARCHAR(60)) AS NOME_PESSOA,\n"
    "  M.DOCUMENTO AS NUMERO_DOCUMENTO,\n"
    "  CAST('' AS VARCHAR(60)) AS DESCRICAO_MEIO_PAGAMENTO,\n"
    "  M.EFETIVADO AS CONCILIADO,\n"
    // The reversal's mark, never the notes: a word typed there reverses nothing (an older row's
    // notes were read once, by the upgrade that brought the mark).
    "  CAST(IIF(M.ESTORNADO = 'SIM', 'SIM', 'NAO') AS VARCHAR(3)) AS ESTORNADO,\n"
    "  M.HISTORICO,\n"
    "  M.CODIGO AS ID_MOVIMENTACAO\n"
    "FROM CONTA_CORRENTE_MOVIMENTO M\n"
    "JOIN CONTA_CORRENTE CC ON CC.CODIGO = M.CTA_CORRENTE\n"
    "WHERE M.EMPRESA = :EMPRESA AND M.DATA BETWEEN :DATA_INICIAL AND :DATA_FINAL");
}

// A result column's field name and its grid title.
struct Coluna
{
    const char16_t* nome;
    const char16_t* titulo;
};
// The twelve titled columns; ID_MOVIMENTACAO gets no title and is set as the model's key column
// instead.
constexpr Coluna kColunas[] = {
    {u"DATA_MOVIMENTACAO", u"Data"},
    {u"TIPO_MOVIMENTACAO", u"Tipo Mov."},
    {u"TIPO_OPERACAO", u"Operação"},
    {u"CONTA", u"Conta"},
    {u"CONTA_DESTINO", u"Conta Destino"},
    {u"VALOR", u"Valor"},
    {u"NOME_PESSOA", u"Pessoa"},
    {u"NUMERO_DOCUMENTO", u"Documento"},
    {u"DESCRICAO_MEIO_PAGAMENTO", u"Forma Pagto"},
    {u"CONCILIADO", u"Conciliado"},
    {u"ESTORNADO", u"Estornado"},
    {u"HISTORICO", u"Histórico"},
};

} // namespace

// FModelo starts as an empty, already configured model, so Modelo() and the row-range checks have
// a model to dereference before the first refresh.
TFrmMovimentacoesBancariasLogica::TFrmMovimentacoesBancariasLogica(Connection& AConexao, int AIdEmpresa,
                                                                   int AIdUsuario)
    : Filtros(FiltrosPadrao()), FConexao(AConexao), FIdEmpresa(AIdEmpresa), FIdUsuario(AIdUsuario),
      FModelo(std::make_unique<QueryModel>(AConexao))
{
    configurarModelo(*FModelo);
}

TFrmMovimentacoesBancariasLogica::~TFrmMovimentacoesBancariasLogica() = default;

QStringList TFrmMovimentacoesBancariasLogica::TiposMovimentacao()
{
    return {QStringLiteral("TODOS"), QStringLiteral("CREDITO"), QStringLiteral("DEBITO")};
}

QStringList TFrmMovimentacoesBancariasLogica::TiposOperacao()
{
    return {QStringLiteral("TODOS"), QStringLiteral("ENTRADA"), QStringLiteral("SAÍDA"), QStringLiteral("TRANSFERÊNCIA")};
}

// BETWEEN includes both ends, so the default period covers 31 days of the clock's calendar.
TFiltrosMovimentacao TFrmMovimentacoesBancariasLogica::FiltrosPadrao()
{
    TFiltrosMovimentacao f;
    f.DataFinal = Clock::today();
    f.DataInicial = f.DataFinal.addDays(-30);
    return f;
}

// Called on every new model, because each refresh builds a fresh one that would otherwise lack the
// titles, the date format, the money column and the key.
void TFrmMovimentacoesBancariasLogica::configurarModelo(QueryModel& AModelo) const
{
    for (const Coluna& c : kColunas)
        AModelo.setColumnTitle(QString::fromUtf16(c.nome), QString::fromUtf16(c.titulo));
    QueryModel::ColumnFormat data;
    data.displayFormat = QStringLiteral("dd/mm/yyyy");
    AModelo.setColumnFormat(QStringLiteral("DATA_MOVIMENTACAO"), data);
    AModelo.setMoneyColumns({QStringLiteral("VALOR")});
    AModelo.setKeyColumn(QStringLiteral("ID_MOVIMENTACAO"));
}

void TFrmMovimentacoesBancariasLogica::CarregarContas()
{
    try {
        // On failure the list is cleared, so a later Atualizar reports SemContas instead of
        // querying.
        FContas = ContasBancarias::Carregar(FConexao, FIdEmpresa, true);
    } catch (const std::exception& e) {
        FContas.clear();
        TSistemaMensagens::LogarExcecao(
            PlatformError(QStringLiteral("Erro ao carregar contas: ") + TClassificacaoErro::Mensagem(e)));
    }
}

// The date check comes first, so an inverted period is reported even when no accounts are loaded.
// Totals are recomputed only after a successful load, so after a failure they still match the rows
// still shown.
TFrmMovimentacoesBancariasLogica::TResultado TFrmMovimentacoesBancariasLogica::Atualizar()
{
    if (Filtros.DataFinal < Filtros.DataInicial) {
        Mensagem(QStringLiteral("Data inicial não pode ser maior que a data final."));
        return TResultado::DataInvalida;
    }
    if (FContas.empty()) {
        Mensagem(QStringLiteral("Nenhuma conta bancária ativa encontrada. Cadastre uma conta antes de continuar."));
        return TResultado::SemContas;
    }
    try {
        CarregarMovimentacoes();
    } catch (const std::exception& e) {
        Mensagem(QStringLiteral("Erro ao carregar movimentações: ") + TClassificacaoErro::Mensagem(e));
        return TResultado::Falhou;
    }
    CalcularTotais();
    return TResultado::Atualizado;
}

// Conta 0 adds no account condition. ENTRADA and SAÍDA exclude transfers by their history prefix.
// For example, the credit side of a transfer has VLR_CREDITO > 0 but a history starting with
// "TRANSFERÊNCIA DE: ", so it appears under TRANSFERÊNCIA and not under ENTRADA. Conditions
// combine with AND, so DEBITO together with ENTRADA selects only rows that are both. An
// unrecognised TipoOperacao text adds nothing.
QString TFrmMovimentacoesBancariasLogica::MontarFiltros() const
{
    QString filtros;
    if (Filtros.Conta != 0)
        filtros += QStringLiteral(" AND M.CTA_CORRENTE = :CONTA");
    if (Filtros.TipoMovimentacao != u"TODOS")
        filtros += QStringLiteral(" AND M.DC = :DC");
    if (Filtros.TipoOperacao == u"ENTRADA")
        filtros += QStringLiteral(" AND M.VLR_CREDITO > 0 AND NOT ") + transferencia();
    else if (Filtros.TipoOperacao == u"SAÍDA")
        filtros += QStringLiteral(" AND M.VLR_DEBITO > 0 AND NOT ") + transferencia();
    else if (Filtros.TipoOperacao == u"TRANSFERÊNCIA")
        filtros += QStringLiteral(" AND ") + transferencia();
    if (Filtros.ApenasConciliados)
        filtros += QStringLiteral(" AND M.EFETIVADO = 'SIM'");
    if (Filtros.ApenasEstornados)
        filtros += QStringLiteral(" AND M.ESTORNADO = 'SIM'");
    return filtros;
}

void TFrmMovimentacoesBancariasLogica::CarregarMovimentacoes()
{
    // A new model, so that a failure leaves the rows shown as they were.
    auto modelo = std::make_unique<QueryModel>(FConexao);
    configurarModelo(*modelo);
    // Newest first; CODIGO breaks ties within one date.
    modelo->setQuery(selecao() + MontarFiltros() + QStringLiteral("\nORDER BY M.DATA DESC, M.CODIGO DESC"));
    modelo->param(QStringLiteral("EMPRESA")).setInteger(FIdEmpresa);
    modelo->param(QStringLiteral("DATA_INICIAL")).setDate(TDateTime::fromDate(Filtros.DataInicial));
    modelo->param(QStringLiteral("DATA_FINAL")).setDate(TDateTime::fromDate(Filtros.DataFinal));
    // These parameters exist only when MontarFiltros added their conditions, so each is bound only
    // when the statement names it.
    if (modelo->paramNames().contains(QStringLiteral("CONTA")))
        modelo->param(QStringLiteral("CONTA")).setInteger(Filtros.Conta);
    if (modelo->paramNames().contains(QStringLiteral("DC")))
        modelo->param(QStringLiteral("DC")).setString(Filtros.TipoMovimentacao);
    modelo->refresh();
    // The previous model is destroyed here, so any reference taken from Modelo() before this call
    // no longer points to a live model.
    FModelo = std::move(modelo);
}

// Transfers are counted as well: a transfer between two listed accounts adds the same amount to
// entries and to exits. Example: an effective credit of 100, an effective debit of 40 and a
// pending debit of 25 give entries 100, exits 40 and a balance of 60.
void TFrmMovimentacoesBancariasLogica::CalcularTotais()
{
    FTotalEntradas = Currency(0);
    FTotalSaidas = Currency(0);
    const QueryModel& m = *FModelo;
    for (int i = 0; i < m.rowCount(); ++i) {
        // Only what is in force moves the balance: a pending entry (not effective) or one marked
        // reversed is listed but not added.
        if (m.field(i, QStringLiteral("CONCILIADO")).asString().trimmed() != u"SIM" ||
            m.field(i, QStringLiteral("ESTORNADO")).asString().trimmed() == u"SIM")
            continue;
        // DC is compared untrimmed, and a value other than CREDITO or DEBITO is counted on neither
        // side.
        const QString tipo = m.field(i, QStringLiteral("TIPO_MOVIMENTACAO")).asString();
        const Currency valor = m.field(i, QStringLiteral("VALOR")).asCurrency();
        if (tipo == u"CREDITO")
            FTotalEntradas += valor;
        else if (tipo == u"DEBITO")
            FTotalSaidas += valor;
    }
    FSaldoPeriodo = FTotalEntradas - FTotalSaidas;
}

// Does no bounds check; every caller checks the row range first.
QString TFrmMovimentacoesBancariasLogica::valorDaLinha(int ALinha, const QString& AColuna) const
{
    return FModelo->field(ALinha, AColuna).asString();
}

// Checks the row, then its CONCILIADO flag; nothing is written to the database in any branch.
void TFrmMovimentacoesBancariasLogica::Conciliar(int ALinha) const
{
    if (ALinha < 0 || ALinha >= FModelo->rowCount())
        Mensagem(QStringLiteral("Selecione uma movimentação para conciliar."));
    else if (valorDaLinha(ALinha, QStringLiteral("CONCILIADO")) == u"SIM")
        Mensagem(QStringLiteral("Esta movimentação já está conciliada."));
    else
        Mensagem(QStringLiteral("Funcionalidade em desenvolvimento: Conciliar"));
}

// Confirmation is asked only for a row not yet reversed. Declining shows nothing, and nothing is
// written either way.
void TFrmMovimentacoesBancariasLogica::Estornar(int ALinha) const
{
    if (ALinha < 0 || ALinha >= FModelo->rowCount())
        Mensagem(QStringLiteral("Selecione uma movimentação para estornar."));
    else if (valorDaLinha(ALinha, QStringLiteral("ESTORNADO")) == u"SIM")
        Mensagem(QStringLiteral("Esta movimentação já foi estornada."));
    else if (ContasBancarias::Pergunta(QStringLiteral("Confirma o estorno desta movimentação?")))
        Mensagem(QStringLiteral("Funcionalidade em desenvolvimento: Estornar"));
}

std::optional<int> TFrmMovimentacoesBancariasLogica::MovimentoDoDetalhe(int ALinha) const
{
    if (ALinha < 0 || ALinha >= FModelo->rowCount()) {
        Mensagem(QStringLiteral("Selecione uma movimentação para ver os detalhes."));
        return std::nullopt;
    }
    // ID_MOVIMENTACAO is M.CODIGO, the movement's key.
    return FModelo->field(ALinha, QStringLiteral("ID_MOVIMENTACAO")).asInteger();
}
