/*
 * Reads and writes the payments recorded on one sale: store-credit instalments and cheques in
 * FIN_CTARECEBER, card rows in FIN_CARTAO, and cash and PIX in the sale's VENDAS row. Each public
 * write passes a lambda to postar, which calls its "UmaVez" body and repeats it from the start on
 * a lock conflict. Each body opens a TransactionGuard, takes the sale's row first
 * (TPagamentosVenda::Exigir, or travarVenda, which also rereads the customer), and only then
 * touches titles. Card rows are locked afterwards, in ascending code. Writes that can raise the
 * non-cash amount call exigirDentroDoTotal before commit, so that amount never exceeds TOTAL_NF.
 * The read helpers filter by the active company and throw when none is selected.
 */
#include "pos/pagamento/TRecebiveisVenda.h"

#include "core/caixa/TOrdemTravas.h"
#include "core/TPagamentosVenda.h"
#include "core/TSessaoEmpresa.h"
#include "core/TSessaoUsuario.h"
#include "core/TUtilitarios.h"
#include "core/TdmConexao.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/RetryOnConflict.h"
#include "platform/db/TransactionGuard.h"
#include "platform/money/Checkpoint.h"
#include "platform/money/Clock.h"
#include "platform/money/Errors.h"
#include "pos/venda/TTravaVenda.h"

namespace
{
// Throws rather than falling back to a default company, so every query filtered by EMPRESA fails
// before it runs when no company is active.
int empresa()
{
    if (!SessaoEmpresa || !SessaoEmpresa->EmpresaSelecionada())
        throw InvalidOperationError(QStringLiteral("Nenhuma empresa ativa."));
    return SessaoEmpresa->DadosEmpresa().EMPRESA;
}

// Without a user session the operator id is 0, and writers store that 0 as it is (IDOPERADOR is
// not passed through inteiroOuNulo).
int operador() { return SessaoUsuario ? SessaoUsuario->UsuarioID() : 0; }

// Ids of zero or less become SQL NULL: a sale with ID_VENDEDOR 0 writes VENDEDOR as NULL, and
// idCliente -1 writes CLIENTE as NULL.
void inteiroOuNulo(Parameter& p, int valor)
{
    if (valor > 0)
        p.setInteger(valor);
    else
        p.setNull();
}
} // namespace

TRecebiveisVenda::TRecebiveisVenda(TdmConexao& conexao) : FConexao(conexao) {}

// Every title this class inserts carries this text; sale 57 gives "ORIGEM: NFC-e | CÓDIGO DA
// VENDA: 57".
QString TRecebiveisVenda::Historico(int idVenda)
{
    return QStringLiteral("ORIGEM: NFC-e | CÓDIGO DA VENDA: %1").arg(idVenda);
}

std::optional<TVendaPagamento> TRecebiveisVenda::LerVenda(int idVenda) const
{
    Query q(FConexao.DBConexao, QStringLiteral("SELECT CODIGO, ID_CLIENTE, ID_VENDEDOR, ID_FORMAPAGTO, NUMERO_NOTAFISCAL, "
                                               "EMISSAO FROM VENDAS WHERE CODIGO = :ID"));
    q.param(QStringLiteral("ID")).setInteger(idVenda);
    q.open();
    // No sale with that code gives an empty optional; travarVenda then falls back to the dialog's
    // own copy of the sale.
    if (q.eof())
        return std::nullopt;
    TVendaPagamento v;
    v.CODIGO = q.field(QStringLiteral("CODIGO")).asInteger();
    v.ID_CLIENTE = q.field(QStringLiteral("ID_CLIENTE")).asInteger();
    v.ID_VENDEDOR = q.field(QStringLiteral("ID_VENDEDOR")).asInteger();
    v.ID_FORMAPAGTO = q.field(QStringLiteral("ID_FORMAPAGTO")).asInteger();
    v.NUMERO_NOTAFISCAL = q.field(QStringLiteral("NUMERO_NOTAFISCAL")).asInteger();
    // Only the date part of EMISSAO is kept, and it is written back as the DATA of card and
    // instalment rows.
    v.EMISSAO = q.field(QStringLiteral("EMISSAO")).asDateTime().date();
    return v;
}

std::optional<TPrazosFormaPagto> TRecebiveisVenda::LerPrazos(int idForma, const QStringList& tipos) const
{
    Query q(FConexao.DBConexao, QStringLiteral("SELECT TIPO_PAGAMENTO, ACRESCIMO, DESCONTO, PARCELAMINIMA, VENCIMENTO_DIA, "
                                               "NOME, ARREDONDAR, ARRED_SN FROM CAD_FORMAPAGTO WHERE CODIGO = :F"));
    q.param(QStringLiteral("F")).setInteger(idForma);
    q.open();
    // A form whose trimmed TIPO_PAGAMENTO is not in `tipos` reads exactly like a missing form, so
    // callers cannot tell the two apart.
    if (q.eof() || !tipos.contains(q.field(QStringLiteral("TIPO_PAGAMENTO")).asString().trimmed()))
        return std::nullopt;
    TPrazosFormaPagto p;
    p.ACRESCIMO = q.field(QStringLiteral("ACRESCIMO")).asCurrency();
    p.DESCONTO = q.field(QStringLiteral("DESCONTO")).asCurrency();
    p.PARCELAMINIMA = q.field(QStringLiteral("PARCELAMINIMA")).asCurrency();
    p.VENCIMENTO_DIA = q.field(QStringLiteral("VENCIMENTO_DIA")).asInteger();
    p.NOME = q.field(QStringLiteral("NOME")).asString().trimmed();
    p.CENTAVOS_NA_PRIMEIRA = CentavosNaPrimeira(q.field(QStringLiteral("ARREDONDAR")).asString());
    p.ARREDONDAR = ArredondarParcelas(q.field(QStringLiteral("ARRED_SN")).asString());
    p.CODIGO = idForma;
    // The days come back ascending, with ties broken by ID, so DIAS is never out of order even
    // when rows were inserted out of order.
    Query d(FConexao.DBConexao, QStringLiteral("SELECT DIAS FROM CAD_FORMAPAGTODIAS WHERE CODIGO = :F ORDER BY DIAS, ID"));
    d.param(QStringLiteral("F")).setInteger(idForma);
    for (d.open(); !d.eof(); d.next())
        p.DIAS.append(d.field(0).asInteger());
    return p;
}

// One aggregate over the sale's rows of a table in the active company; `especie` empty for the
// two card species. Card rows count only while open.
Field TRecebiveisVenda::Agregado(const char* expressao, const char* tabela, int idVenda, const QString& especie) const
{
    const bool cartao = QLatin1String(tabela) == QLatin1String("FIN_CARTAO");
    // Kept in the member FConsulta, so the query is still open while the caller reads the returned
    // Field; the next call replaces it. TotalCartao(12, "") runs SUM(VALOR) over FIN_CARTAO for
    // sale 12 with ESPECIE IN (debit, credit) and QUITADO other than 'SIM'.
    FConsulta = std::make_unique<Query>(
        FConexao.DBConexao,
        QStringLiteral("SELECT %1 FROM %2 WHERE EMPRESA = :E AND IDVENDA = :V AND %3%4")
            .arg(QLatin1String(expressao), QLatin1String(tabela),
                 especie.isEmpty() ? QStringLiteral("ESPECIE IN ('CARTAO DEBITO', 'CARTAO CREDITO')")
                                   : QStringLiteral("ESPECIE = :ES"),
                 cartao ? QStringLiteral(" AND COALESCE(QUITADO, '') <> 'SIM'") : QString()));
    FConsulta->param(QStringLiteral("E")).setInteger(empresa());
    FConsulta->param(QStringLiteral("V")).setInteger(idVenda);
    // :ES exists in the SQL only when a species was given, so it is bound only in that case.
    if (!especie.isEmpty())
        FConsulta->param(QStringLiteral("ES")).setString(especie);
    FConsulta->open();
    return FConsulta->field(0);
}

Currency TRecebiveisVenda::TotalReceber(int idVenda, const QString& especie) const
{
    return Agregado("SUM(VALOR)", "FIN_CTARECEBER", idVenda, especie).asCurrency();
}

int TRecebiveisVenda::ContarReceber(int idVenda, const QString& especie) const
{
    return Agregado("COUNT(*)", "FIN_CTARECEBER", idVenda, especie).asInteger();
}

Currency TRecebiveisVenda::TotalCartao(int idVenda, const QString& especie) const
{
    const Currency total = Agregado("SUM(VALOR)", "FIN_CARTAO", idVenda, especie).asCurrency();
    // A negative card sum is reported as zero.
    return total > Currency() ? total : Currency();
}

int TRecebiveisVenda::ContarCartao(int idVenda) const
{
    return Agregado("COUNT(*)", "FIN_CARTAO", idVenda, QString()).asInteger();
}

namespace
{
// The covered part of each group the query gives (sum, surcharge, discount), added up.
Currency SomaCoberta(Query& q)
{
    Currency total;
    // Opens the query itself, so callers only bind its parameters; each group adds its own covered
    // value.
    for (q.open(); !q.eof(); q.next())
        total += ValorCoberto(q.field(0).asCurrency(), q.field(1).asCurrency(), q.field(2).asCurrency());
    return total;
}
} // namespace

Currency TRecebiveisVenda::CobertoReceber(int idVenda, const QString& especie) const
{
    // Grouped by payment form, so each form's surcharge and discount apply to that form's sum
    // only. MAX just picks the one value per form. The LEFT JOIN keeps titles whose form has no
    // CAD_FORMAPAGTO row; those groups get NULL surcharge and discount.
    Query q(FConexao.DBConexao, QStringLiteral("SELECT SUM(R.VALOR), MAX(F.ACRESCIMO), MAX(F.DESCONTO) "
                                               "FROM FIN_CTARECEBER R LEFT JOIN CAD_FORMAPAGTO F ON F.CODIGO = R.FORMA_PAGTO "
                                               "WHERE R.EMPRESA = :E AND R.IDVENDA = :V AND R.ESPECIE = :ES "
                                               "GROUP BY R.FORMA_PAGTO"));
    q.param(QStringLiteral("E")).setInteger(empresa());
    q.param(QStringLiteral("V")).setInteger(idVenda);
    q.param(QStringLiteral("ES")).setString(especie);
    return SomaCoberta(q);
}

Currency TRecebiveisVenda::CobertoSemDinheiro(int idVenda) const
{
    Query v(FConexao.DBConexao, QStringLiteral("SELECT COALESCE(VLR_PIX, 0) FROM VENDAS WHERE CODIGO = :V"));
    v.param(QStringLiteral("V")).setInteger(idVenda);
    v.open();
    // A missing sale counts its PIX as zero.
    const Currency pix = v.eof() ? Currency() : v.field(0).asCurrency();
    // Each part is rounded to two places before the sum. Cash is left out because change comes
    // only from cash, as MensagemAcimaDoTotal tells the cashier.
    return (CobertoReceber(idVenda, QStringLiteral("CREDITOLOJA")).arredondarABNT(2)
            + CobertoReceber(idVenda, QStringLiteral("CHEQUE")).arredondarABNT(2)
            + CobertoCartao(idVenda, QStringLiteral("CARTAO DEBITO")).arredondarABNT(2)
            + CobertoCartao(idVenda, QStringLiteral("CARTAO CREDITO")).arredondarABNT(2) + pix.arredondarABNT(2));
}

QString TRecebiveisVenda::MensagemAcimaDoTotal(Currency aCoberto, Currency aTotal)
{
    // Both amounts are shown to two places, the covered sum first and the sale total second.
    return QStringLiteral("Os pagamentos que não são em dinheiro somariam R$ %1, acima do total da venda (R$ %2).\r\n"
                          "Troco só sai do dinheiro: informe no máximo o que falta receber. Nada foi gravado.")
        .arg(aCoberto.toText(2), aTotal.toText(2));
}

void TRecebiveisVenda::exigirDentroDoTotal(int idVenda) const
{
    // Read in the writing transaction, under the sale's lock its caller took: the rows just
    // written count, and no other terminal adds one meanwhile.
    Query v(FConexao.DBConexao, QStringLiteral("SELECT COALESCE(TOTAL_NF, 0) FROM VENDAS WHERE CODIGO = :V"));
    v.param(QStringLiteral("V")).setInteger(idVenda);
    v.open();
    // A missing sale has a total of zero, so any positive non-cash amount is then refused.
    const Currency total = v.eof() ? Currency() : v.field(0).asCurrency().arredondarABNT(2);
    const Currency coberto = CobertoSemDinheiro(idVenda);
    // The comparison is strict. With a total of 100,00, card 60,00 plus PIX 40,00 passes; one more
    // cent throws before the caller's commit, so none of that transaction's writes are committed.
    if (coberto > total)
        throw TPagamentoAcimaDoTotal(MensagemAcimaDoTotal(coberto, total));
}

Currency TRecebiveisVenda::CobertoCartao(int idVenda, const QString& especie) const
{
    // Grouped by card transaction (species, CNPJ, NSU, brand, form), so each form's surcharge and
    // discount apply once per transaction. Rows with QUITADO 'SIM' are left out; a NULL QUITADO
    // counts as open.
    Query q(FConexao.DBConexao, QStringLiteral("SELECT SUM(C.VALOR), MAX(F.ACRESCIMO), MAX(F.DESCONTO) "
                                               "FROM FIN_CARTAO C LEFT JOIN CAD_FORMAPAGTO F ON F.CODIGO = C.FORMA_PAGTO "
                                               "WHERE C.EMPRESA = :E AND C.IDVENDA = :V AND C.ESPECIE = :ES "
                                               "AND COALESCE(C.QUITADO, 'NAO') <> 'SIM' "
                                               "GROUP BY C.ESPECIE, C.CARTAO_CNPJ, C.CARTAO_NSU, C.CARTAO_BANDEIRA, "
                                               "C.FORMA_PAGTO"));
    q.param(QStringLiteral("E")).setInteger(empresa());
    q.param(QStringLiteral("V")).setInteger(idVenda);
    q.param(QStringLiteral("ES")).setString(especie);
    const Currency total = SomaCoberta(q);
    // As in TotalCartao, a negative covered card amount is reported as zero.
    return total > Currency() ? total : Currency();
}

// Returns false, writing nothing, when the sale already has store-credit titles; returns true when
// the set was written.
bool TRecebiveisVenda::GravarParcelas(const TVendaPagamento& venda, const TResultadoParcelas& parcelas)
{
    return postar([&] { return gravarParcelasUmaVez(venda, parcelas); });
}

bool TRecebiveisVenda::gravarParcelasUmaVez(const TVendaPagamento& venda, const TResultadoParcelas& parcelas)
{
    TransactionGuard guarda(FConexao.FDTransacao);
    // A second terminal on the same sale waits on its lock and then finds the set written, so a
    // sale never gets two sets of instalments.
    const int cliente = travarVenda(venda);
    // Any existing CREDITOLOJA title blocks the write, so a second call for the same sale never
    // adds a second set, whatever the instalments.
    if (ContarReceber(venda.CODIGO, QStringLiteral("CREDITOLOJA")) > 0)
        return false;
    // Date only (today at midnight), written to both DATA_CRIACAO and DATA_ATUALIZACAO through
    // :CRIACAO.
    const TDateTime agora = TDateTime::fromDate(Clock::today());
    // One statement for all instalments; every parameter is rebound on each pass.
    Query q(FConexao.DBConexao,
            QStringLiteral("INSERT INTO FIN_CTARECEBER (EMPRESA, IDVENDA, NOTAFISCAL, IDOPERADOR, CLIENTE, VENDEDOR, "
                           "FORMA_PAGTO, TIPO, ESPECIE, QUITADO, DATA, VENCIMENTO, PARCELA, DOCUMENTO, VALOR, "
                           "VALOR_PAGO, DATA_CRIACAO, DATA_ATUALIZACAO, HISTORICO) VALUES (:EMPRESA, :IDVENDA, "
                           ":NOTAFISCAL, :IDOPERADOR, :CLIENTE, :VENDEDOR, :FORMA, 'RECEBER', 'CREDITOLOJA', :QUITADO, "
                           ":DATA, :VENCIMENTO, :PARCELA, :DOCUMENTO, :VALOR, :PAGO, :CRIACAO, :CRIACAO, :HISTORICO)"));
    for (const TParcelaGerada& p : parcelas.parcelas)
    {
        q.param(QStringLiteral("EMPRESA")).setInteger(empresa());
        q.param(QStringLiteral("IDVENDA")).setInteger(venda.CODIGO);
        // Store-credit rows put the sale code in NOTAFISCAL; card rows put the fiscal number
        // there.
        q.param(QStringLiteral("NOTAFISCAL")).setString(QString::number(venda.CODIGO));
        q.param(QStringLiteral("IDOPERADOR")).setInteger(operador());
        // The customer travarVenda read under the lock, not the one on the dialog's copy of the
        // sale.
        inteiroOuNulo(q.param(QStringLiteral("CLIENTE")), cliente);
        inteiroOuNulo(q.param(QStringLiteral("VENDEDOR")), venda.ID_VENDEDOR);
        inteiroOuNulo(q.param(QStringLiteral("FORMA")), venda.ID_FORMAPAGTO);
        // Only a settled instalment (the down payment) is written as QUITADO 'SIM'.
        q.param(QStringLiteral("QUITADO")).setString(p.quitado ? QStringLiteral("SIM") : QStringLiteral("NAO"));
        q.param(QStringLiteral("DATA")).setDate(TDateTime::fromDate(venda.EMISSAO));
        q.param(QStringLiteral("VENCIMENTO")).setDate(TDateTime::fromDate(p.vencimento));
        q.param(QStringLiteral("PARCELA")).setInteger(p.numero);
        q.param(QStringLiteral("DOCUMENTO")).setString(DocumentoParcela(venda.CODIGO, p.numero));
        q.param(QStringLiteral("VALOR")).setCurrency(p.valor);
        // The down payment is paid at the counter with the sale: it records its value as paid (its
        // payment date comes with the sale's posting, TRegistraPgtPDV::Postar).
        q.param(QStringLiteral("PAGO")).setCurrency(p.quitado ? p.valor : Currency());
        q.param(QStringLiteral("CRIACAO")).setDateTime(agora);
        q.param(QStringLiteral("HISTORICO")).setString(Historico(venda.CODIGO));
        q.execute();
        Checkpoint::reach(QStringLiteral("pagamento.parcela.gravada"));
    }
    // Checked once, after every instalment is written, so the whole set is measured together with
    // the sale's other non-cash payments.
    exigirDentroDoTotal(venda.CODIGO);
    guarda.commit();
    return true;
}

// postar's result is ignored; a failure reaches the caller as an exception.
void TRecebiveisVenda::GravarParcelasCartao(const TVendaPagamento& venda, const TResultadoParcelas& parcelas,
                                            const TDadosCartao& cartao)
{
    (void)postar([&] {
        gravarParcelasCartaoUmaVez(venda, parcelas, cartao);
        return true;
    });
}

void TRecebiveisVenda::gravarParcelasCartaoUmaVez(const TVendaPagamento& venda, const TResultadoParcelas& parcelas,
                                                  const TDadosCartao& cartao)
{
    TransactionGuard guarda(FConexao.FDTransacao);
    // Card rows also take the sale's lock first and name the customer current under it.
    const int cliente = travarVenda(venda);
    const TDateTime agora = TDateTime::fromDate(Clock::today());
    // Card rows are always inserted with QUITADO 'NAO', so CobertoCartao and TotalCartao count
    // them until they are settled.
    Query q(FConexao.DBConexao,
            QStringLiteral("INSERT INTO FIN_CARTAO (EMPRESA, IDVENDA, IDOPERADOR, VALOR, FORMA_PAGTO, PARCELA, VENCIMENTO, "
                           "TIPO, TIPO_CARTAO, ESPECIE, QUITADO, CARTAO_NSU, CARTAO_BANDEIRA, DOCUMENTO, VENDEDOR, CLIENTE, "
                           "NOTAFISCAL, DATA, DATA_CRIACAO, DATA_ATUALIZACAO, HISTORICO) VALUES (:EMPRESA, :IDVENDA, "
                           ":IDOPERADOR, :VALOR, :FORMA, :PARCELA, :VENCIMENTO, 'RECEBER', :TIPO_CARTAO, :ESPECIE, 'NAO', "
                           ":NSU, :BANDEIRA, :DOCUMENTO, :VENDEDOR, :CLIENTE, :NOTAFISCAL, :DATA, :CRIACAO, :CRIACAO, "
                           ":HISTORICO)"));
    for (const TParcelaGerada& p : parcelas.parcelas)
    {
        q.param(QStringLiteral("EMPRESA")).setInteger(empresa());
        q.param(QStringLiteral("IDVENDA")).setInteger(venda.CODIGO);
        q.param(QStringLiteral("IDOPERADOR")).setInteger(operador());
        q.param(QStringLiteral("VALOR")).setCurrency(p.valor);
        inteiroOuNulo(q.param(QStringLiteral("FORMA")), cartao.FORMA_PAGTO);
        q.param(QStringLiteral("PARCELA")).setInteger(p.numero);
        q.param(QStringLiteral("VENCIMENTO")).setDate(TDateTime::fromDate(p.vencimento));
        q.param(QStringLiteral("TIPO_CARTAO")).setString(cartao.TIPO_CARTAO);
        q.param(QStringLiteral("ESPECIE")).setString(cartao.ESPECIE);
        q.param(QStringLiteral("NSU")).setString(cartao.CARTAO_NSU);
        q.param(QStringLiteral("BANDEIRA")).setInteger(cartao.CARTAO_BANDEIRA);
        q.param(QStringLiteral("DOCUMENTO")).setString(DocumentoParcela(venda.CODIGO, p.numero));
        inteiroOuNulo(q.param(QStringLiteral("VENDEDOR")), venda.ID_VENDEDOR);
        inteiroOuNulo(q.param(QStringLiteral("CLIENTE")), cliente);
        // The fiscal number, written as text, unlike the sale code the store-credit rows use.
        q.param(QStringLiteral("NOTAFISCAL")).setString(QString::number(venda.NUMERO_NOTAFISCAL));
        q.param(QStringLiteral("DATA")).setDate(TDateTime::fromDate(venda.EMISSAO));
        q.param(QStringLiteral("CRIACAO")).setDateTime(agora);
        q.param(QStringLiteral("HISTORICO")).setString(Historico(venda.CODIGO));
        q.execute();
        Checkpoint::reach(QStringLiteral("pagamento.cartao.gravada"));
    }
    exigirDentroDoTotal(venda.CODIGO);
    guarda.commit();
}

void TRecebiveisVenda::InserirCheque(const TVendaPagamento& venda, const TChequeDigitado& cheque)
{
    (void)postar([&] {
        inserirChequeUmaVez(venda, cheque);
        return true;
    });
}

// Writes a single cheque title dated today (not the sale's issue date), open, with QUITADO 'NAO'.
void TRecebiveisVenda::inserirChequeUmaVez(const TVendaPagamento& venda, const TChequeDigitado& cheque)
{
    TransactionGuard guarda(FConexao.FDTransacao);
    const int cliente = travarVenda(venda);
    Query q(FConexao.DBConexao,
            QStringLiteral("INSERT INTO FIN_CTARECEBER (EMPRESA, DATA, ESPECIE, TIPO, QUITADO, NOTAFISCAL, IDVENDA, "
                           "IDOPERADOR, HISTORICO, CLIENTE, CHQ_BANCO, CHQ_AGENCIA, CHQ_CONTA_CORRENTE, DOCUMENTO, "
                           "CHQ_EMITENTE, VENCIMENTO, VALOR) VALUES (:EMPRESA, :DATA, 'CHEQUE', 'RECEBER', 'NAO', "
                           ":NOTAFISCAL, :IDVENDA, :IDOPERADOR, :HISTORICO, :CLIENTE, :BANCO, :AGENCIA, :CONTA, "
                           ":DOCUMENTO, :EMITENTE, :VENCIMENTO, :VALOR)"));
    q.param(QStringLiteral("EMPRESA")).setInteger(empresa());
    q.param(QStringLiteral("DATA")).setDate(TDateTime::fromDate(Clock::today()));
    q.param(QStringLiteral("NOTAFISCAL")).setString(QString::number(venda.CODIGO));
    q.param(QStringLiteral("IDVENDA")).setInteger(venda.CODIGO);
    q.param(QStringLiteral("IDOPERADOR")).setInteger(operador());
    q.param(QStringLiteral("HISTORICO")).setString(Historico(venda.CODIGO));
    inteiroOuNulo(q.param(QStringLiteral("CLIENTE")), cliente);
    q.param(QStringLiteral("BANCO")).setString(cheque.CHQ_BANCO);
    q.param(QStringLiteral("AGENCIA")).setString(cheque.CHQ_AGENCIA);
    q.param(QStringLiteral("CONTA")).setString(cheque.CHQ_CONTA_CORRENTE);
    q.param(QStringLiteral("DOCUMENTO")).setString(cheque.DOCUMENTO);
    q.param(QStringLiteral("EMITENTE")).setString(cheque.CHQ_EMITENTE);
    // A cheque with no valid due date is stored with VENCIMENTO NULL.
    if (cheque.VENCIMENTO.isValid())
        q.param(QStringLiteral("VENCIMENTO")).setDate(TDateTime::fromDate(cheque.VENCIMENTO));
    else
        q.param(QStringLiteral("VENCIMENTO")).setNull();
    q.param(QStringLiteral("VALOR")).setCurrency(cheque.VALOR);
    q.execute();
    Checkpoint::reach(QStringLiteral("pagamento.cheque.gravado"));
    // A cheque adds to the non-cash amount, so it is checked against the sale total before commit.
    exigirDentroDoTotal(venda.CODIGO);
    guarda.commit();
}

void TRecebiveisVenda::ExcluirCheque(int idVenda, int codigo)
{
    (void)postar([&] {
        excluirChequeUmaVez(idVenda, codigo);
        return true;
    });
}

// Has no total check, because deleting a cheque can only lower the non-cash amount.
void TRecebiveisVenda::excluirChequeUmaVez(int idVenda, int codigo)
{
    TransactionGuard guarda(FConexao.FDTransacao);
    TPagamentosVenda::Exigir(FConexao.DBConexao, idVenda);
    // The code, the sale and the CHEQUE species must all match; a code from another sale, or a
    // non-cheque title, deletes nothing and raises nothing.
    Query q(FConexao.DBConexao, QStringLiteral("DELETE FROM FIN_CTARECEBER WHERE CODIGO = :C AND IDVENDA = :V "
                                               "AND ESPECIE = 'CHEQUE'"));
    q.param(QStringLiteral("C")).setInteger(codigo);
    q.param(QStringLiteral("V")).setInteger(idVenda);
    q.execute();
    guarda.commit();
}

void TRecebiveisVenda::excluirReceber(int idVenda, const QString* especie)
{
    // A title received with a payment date stays: its money already reached a register or an
    // account. An instalment the counter wrote as paid (the down payment) goes with its sale.
    Query q(FConexao.DBConexao, QStringLiteral("DELETE FROM FIN_CTARECEBER WHERE EMPRESA = :E AND IDVENDA = :V "
                                               "AND NOT ") + TUtilitarios::CondicaoReceberRecebido() +
                                    (especie ? QStringLiteral(" AND ESPECIE = :ES") : QString()));
    // With no species every species of the sale is deleted, except the titles the received
    // condition keeps.
    q.param(QStringLiteral("E")).setInteger(empresa());
    q.param(QStringLiteral("V")).setInteger(idVenda);
    if (especie)
        q.param(QStringLiteral("ES")).setString(*especie);
    q.execute();
}

void TRecebiveisVenda::ExcluirReceber(int idVenda)
{
    (void)postar([&] {
        excluirReceberUmaVez(idVenda);
        return true;
    });
}

void TRecebiveisVenda::excluirReceberUmaVez(int idVenda)
{
    TransactionGuard guarda(FConexao.FDTransacao);
    TPagamentosVenda::Exigir(FConexao.DBConexao, idVenda);
    excluirReceber(idVenda);
    guarda.commit();
}

void TRecebiveisVenda::ExcluirParcelasCrediario(int idVenda)
{
    (void)postar([&] {
        excluirParcelasCrediarioUmaVez(idVenda);
        return true;
    });
}

void TRecebiveisVenda::excluirParcelasCrediarioUmaVez(int idVenda)
{
    TransactionGuard guarda(FConexao.FDTransacao);
    TPagamentosVenda::Exigir(FConexao.DBConexao, idVenda);
    // Only store-credit instalments go; cheques of the sale stay.
    const QString crediario = QStringLiteral("CREDITOLOJA");
    excluirReceber(idVenda, &crediario);
    guarda.commit();
}

// Thrown by alterarParcelaUmaVez when a pending down payment would get a due date other than the
// sale's day.
const QString TRecebiveisVenda::MensagemEntradaNoAto =
    QStringLiteral("A entrada é paga no ato, no dia da venda: o seu vencimento não muda. Para cobrá-la em outro dia, "
                   "exclua as parcelas (F11) e escolha uma forma de pagamento sem entrada.");

// Thrown by exigirCartoesEmAberto, before any card row is deleted.
const QString TRecebiveisVenda::MensagemCartaoBaixado =
    QStringLiteral("Uma parcela de cartão desta venda já foi baixada no financeiro. Estorne a baixa antes de "
                   "excluir as parcelas.");

void TRecebiveisVenda::exigirCartoesEmAberto(int idVenda)
{
    // Each card row of the sale locked by ascending code (the one order of locks, after the sale's
    // row the callers hold, so none comes or goes meanwhile) and read as it is now. One another
    // terminal holds past the lock's wait is told by name, never taken for one settled.
    Query codigos(FConexao.DBConexao, QStringLiteral("SELECT CODIGO FROM FIN_CARTAO WHERE EMPRESA = :E AND IDVENDA = :V "
                                                     "ORDER BY CODIGO"));
    codigos.param(QStringLiteral("E")).setInteger(empresa());
    codigos.param(QStringLiteral("V")).setInteger(idVenda);
    // All codes are read and the cursor closed before any lock is taken, so the locks follow one
    // at a time in ascending order.
    QList<int> linhas;
    for (codigos.open(); !codigos.eof(); codigos.next())
        linhas << codigos.field(0).asInteger();
    codigos.close();
    Query q(FConexao.DBConexao, QStringLiteral("SELECT IIF(%1, 1, 0) FROM FIN_CARTAO WHERE CODIGO = :C WITH LOCK")
                                    .arg(TUtilitarios::CondicaoCartaoBaixado()));
    for (const int codigo : linhas)
    {
        q.param(QStringLiteral("C")).setInteger(codigo);
        TOrdemTravas::Nomeando(TOrdemTravas::NomeCartao(codigo, idVenda), [&] { q.open(); });
        // A row deleted since the code list was read (no row returned) counts as not settled.
        const bool baixada = !q.eof() && q.field(0).asInteger() == 1;
        q.close();
        // The first settled row aborts, before the delete in excluirCartao runs.
        if (baixada)
            throw InvalidOperationError(MensagemCartaoBaixado);
    }
}

void TRecebiveisVenda::excluirCartao(int idVenda, const QString* nsu)
{
    // Every card row of the sale is checked, even for a delete by NSU: a settled row under any NSU
    // blocks the delete.
    exigirCartoesEmAberto(idVenda);
    Query q(FConexao.DBConexao, QStringLiteral("DELETE FROM FIN_CARTAO WHERE EMPRESA = :E AND IDVENDA = :V "
                                               "AND NOT ") + TUtilitarios::CondicaoCartaoBaixado()
                                    + (nsu ? QStringLiteral(" AND COALESCE(CARTAO_NSU, '') = :N") : QString()));
    q.param(QStringLiteral("E")).setInteger(empresa());
    q.param(QStringLiteral("V")).setInteger(idVenda);
    // The NSU is trimmed and compared against COALESCE(CARTAO_NSU, ''), so an empty NSU deletes
    // the rows that have none.
    if (nsu)
        q.param(QStringLiteral("N")).setString(nsu->trimmed());
    q.execute();
    Checkpoint::reach(QStringLiteral("pagamento.cartao.excluida"));
}

void TRecebiveisVenda::ExcluirCartao(int idVenda)
{
    (void)postar([&] {
        excluirCartaoUmaVez(idVenda);
        return true;
    });
}

void TRecebiveisVenda::excluirCartaoUmaVez(int idVenda)
{
    TransactionGuard guarda(FConexao.FDTransacao);
    // The sale's row first, then its card rows.
    TPagamentosVenda::Exigir(FConexao.DBConexao, idVenda);
    excluirCartao(idVenda);
    guarda.commit();
}

void TRecebiveisVenda::ExcluirCartaoNSU(int idVenda, const QString& nsu)
{
    (void)postar([&] {
        excluirCartaoNSUUmaVez(idVenda, nsu);
        return true;
    });
}

void TRecebiveisVenda::excluirCartaoNSUUmaVez(int idVenda, const QString& nsu)
{
    TransactionGuard guarda(FConexao.FDTransacao);
    TPagamentosVenda::Exigir(FConexao.DBConexao, idVenda);
    excluirCartao(idVenda, &nsu);
    guarda.commit();
}

void TRecebiveisVenda::AlterarParcela(int idVenda, int codigo, const QDate& vencimento, const QString& documento,
                                      Currency valor)
{
    (void)postar([&] {
        alterarParcelaUmaVez(idVenda, codigo, vencimento, documento, valor);
        return true;
    });
}

void TRecebiveisVenda::alterarParcelaUmaVez(int idVenda, int codigo, const QDate& vencimento, const QString& documento,
                                            Currency valor)
{
    TransactionGuard guarda(FConexao.FDTransacao);
    // The sale's row is locked before the instalment is read or changed.
    TPagamentosVenda::Exigir(FConexao.DBConexao, idVenda);
    // Paid means handed over: the down payment (written settled, not yet posted) is paid on the
    // sale's day (DATA) at the counter, so its due date stays that day; moving it is refused, and
    // the cashier reads why and what to do. It keeps its value as paid.
    Query entrada(FConexao.DBConexao, QStringLiteral("SELECT COUNT(*) FROM FIN_CTARECEBER WHERE CODIGO = :C AND "
                                                     "IDVENDA = :V AND QUITADO = 'SIM' AND DATA_PAGTO IS NULL AND "
                                                     "CAST(DATA AS DATE) <> :VENC"));
    entrada.param(QStringLiteral("C")).setInteger(codigo);
    entrada.param(QStringLiteral("V")).setInteger(idVenda);
    entrada.param(QStringLiteral("VENC")).setDate(TDateTime::fromDate(vencimento));
    entrada.open();
    // COUNT always returns one row, so the field can be read without an eof check.
    if (entrada.field(0).asInteger() > 0)
        throw InvalidOperationError(MensagemEntradaNoAto);
    entrada.close();
    Query q(FConexao.DBConexao, QStringLiteral("UPDATE FIN_CTARECEBER SET VENCIMENTO = :VENC, DOCUMENTO = :DOC, "
                                               "VALOR = :VALOR, VALOR_PAGO = IIF(QUITADO = 'SIM' AND DATA_PAGTO IS NULL, "
                                               ":VALOR, VALOR_PAGO) WHERE CODIGO = :C AND IDVENDA = :V"));
    q.param(QStringLiteral("VENC")).setDate(TDateTime::fromDate(vencimento));
    q.param(QStringLiteral("DOC")).setString(documento);
    q.param(QStringLiteral("VALOR")).setCurrency(valor.arredondarABNT(2));
    q.param(QStringLiteral("C")).setInteger(codigo);
    q.param(QStringLiteral("V")).setInteger(idVenda);
    q.execute();
    // Another terminal's "Excluir parcelas" may have taken the instalment since this screen read it.
    if (q.rowsAffected() != 1)
        throw InvalidOperationError(
            QStringLiteral("A parcela %1 não existe mais nesta venda; nada foi gravado.").arg(codigo));
    // A larger value can push the non-cash amount over the total, so the check runs after the
    // update.
    exigirDentroDoTotal(idVenda);
    guarda.commit();
}

// Takes no transaction or lock of its own; callers provide both. Titles go first, then cards. A
// settled card throws from excluirCartao before the VENDAS columns are zeroed and before the
// caller commits.
void TRecebiveisVenda::descartar(int idVenda)
{
    excluirReceber(idVenda);
    excluirCartao(idVenda);
    Query q(FConexao.DBConexao, QStringLiteral("UPDATE VENDAS SET VALORRECEBIDO = 0, VALORDINHEIRO = 0, TROCO = 0, "
                                               "VALORCARTAODEBITO = 0, VALORCARTAOCREDITO = 0, VALORPRAZO = 0, "
                                               "VALORCHEQUE = 0, VLR_PIX = 0, CARTAO_NUMERO_AUTORIZACAO = NULL "
                                               "WHERE CODIGO = :ID"));
    q.param(QStringLiteral("ID")).setInteger(idVenda);
    q.execute();
}

// Returns the sale's PIX after the addition. With 30,00 on the row and valor 20,00, it returns
// 50,00.
Currency TRecebiveisVenda::GravarPIX(int idVenda, Currency valor)
{
    Currency gravado;
    (void)postar([&] {
        gravado = gravarPIXUmaVez(idVenda, valor);
        return true;
    });
    return gravado;
}

Currency TRecebiveisVenda::gravarPIXUmaVez(int idVenda, Currency valor)
{
    TransactionGuard guarda(FConexao.FDTransacao);
    TPagamentosVenda::Exigir(FConexao.DBConexao, idVenda);
    // Added to what the row holds under its lock, never the screen's own sum: a PIX another
    // terminal recorded on the sale meanwhile stays.
    Query q(FConexao.DBConexao, QStringLiteral("UPDATE VENDAS SET VLR_PIX = COALESCE(VLR_PIX, 0) + :P WHERE CODIGO = :V"));
    // Rounded to two places before being added to the row's current value.
    q.param(QStringLiteral("P")).setCurrency(valor.arredondarABNT(2));
    q.param(QStringLiteral("V")).setInteger(idVenda);
    q.execute();
    // Checked before the total is read back; a refused PIX throws and returns nothing.
    exigirDentroDoTotal(idVenda);
    Query l(FConexao.DBConexao, QStringLiteral("SELECT COALESCE(VLR_PIX, 0) FROM VENDAS WHERE CODIGO = :V"));
    l.param(QStringLiteral("V")).setInteger(idVenda);
    l.open();
    // A missing sale reads as zero.
    const Currency gravado = l.eof() ? Currency() : l.field(0).asCurrency().arredondarABNT(2);
    l.close();
    guarda.commit();
    return gravado;
}

void TRecebiveisVenda::GravarDinheiro(int idVenda, Currency valor)
{
    (void)postar([&] {
        gravarDinheiroUmaVez(idVenda, valor);
        return true;
    });
}

// Cash replaces VALORDINHEIRO instead of adding to it and clears TROCO. There is no total check,
// since cash is not part of the non-cash amount.
void TRecebiveisVenda::gravarDinheiroUmaVez(int idVenda, Currency valor)
{
    TransactionGuard guarda(FConexao.FDTransacao);
    TPagamentosVenda::Exigir(FConexao.DBConexao, idVenda);
    Query q(FConexao.DBConexao, QStringLiteral("UPDATE VENDAS SET VALORDINHEIRO = :D, TROCO = 0 WHERE CODIGO = :V"));
    q.param(QStringLiteral("D")).setCurrency(valor.arredondarABNT(2));
    q.param(QStringLiteral("V")).setInteger(idVenda);
    q.execute();
    guarda.commit();
}

// Returns one line per down payment it turned back into an open instalment; the list is empty when
// there was none.
QStringList TRecebiveisVenda::TornarDevidasEntradasMovidas(int idVenda)
{
    QStringList r;
    (void)postar([&] {
        r = tornarDevidasEntradasMovidasUmaVez(idVenda);
        return true;
    });
    return r;
}

QStringList TRecebiveisVenda::tornarDevidasEntradasMovidasUmaVez(int idVenda)
{
    TransactionGuard guarda(FConexao.FDTransacao);
    TPagamentosVenda::Exigir(FConexao.DBConexao, idVenda);
    // Not yet posted (no payment date, no movement of its own): its cash never reached a drawer.
    const QString movidas = QStringLiteral(
        "FROM FIN_CTARECEBER R WHERE R.IDVENDA = :V AND R.ESPECIE = 'CREDITOLOJA' "
        "AND R.QUITADO = 'SIM' AND R.DATA_PAGTO IS NULL AND R.VALOR_PAGO > 0 "
        "AND CAST(R.VENCIMENTO AS DATE) <> CAST(R.DATA AS DATE) "
        "AND NOT EXISTS (SELECT 1 FROM CAIXA_MOVIMENTO M WHERE M.ID_CTARECEBER = R.CODIGO)");
    QStringList r;
    // The rows are listed before they are rewritten, so the returned lines name what was changed.
    Query l(FConexao.DBConexao, QStringLiteral("SELECT R.DOCUMENTO, R.VENCIMENTO, R.VALOR ") + movidas +
                                    QStringLiteral(" ORDER BY R.CODIGO"));
    l.param(QStringLiteral("V")).setInteger(idVenda);
    for (l.open(); !l.eof(); l.next())
        r << QStringLiteral("Crediário parcela %1, vencimento %2: R$ %3")
                 .arg(l.field(0).asString().trimmed(), l.field(1).asDateTime().date().toString(QStringLiteral("dd/MM/yyyy")),
                      l.field(2).asCurrency().arredondarABNT(2).toText(2));
    l.close();
    // With nothing to change, it returns without writing or committing.
    if (r.isEmpty())
        return r;
    // Each matching row is copied as open (QUITADO 'NAO', VALOR_PAGO 0), keeping its number,
    // document, value and dates. The insert has to come first, because its SELECT reads the
    // originals; the copies no longer match `movidas`, so the delete below removes only the
    // originals.
    Query c(FConexao.DBConexao, QStringLiteral(
        "INSERT INTO FIN_CTARECEBER (EMPRESA, IDVENDA, NOTAFISCAL, IDOPERADOR, CLIENTE, VENDEDOR, FORMA_PAGTO, TIPO, "
        "ESPECIE, QUITADO, DATA, VENCIMENTO, PARCELA, DOCUMENTO, VALOR, VALOR_PAGO, DATA_CRIACAO, DATA_ATUALIZACAO, "
        "HISTORICO) SELECT R.EMPRESA, R.IDVENDA, R.NOTAFISCAL, R.IDOPERADOR, R.CLIENTE, R.VENDEDOR, R.FORMA_PAGTO, "
        "R.TIPO, R.ESPECIE, 'NAO', R.DATA, R.VENCIMENTO, R.PARCELA, R.DOCUMENTO, R.VALOR, 0, R.DATA_CRIACAO, "
        "CURRENT_TIMESTAMP, R.HISTORICO ") + movidas);
    c.param(QStringLiteral("V")).setInteger(idVenda);
    c.execute();
    Query d(FConexao.DBConexao, QStringLiteral("DELETE FROM FIN_CTARECEBER WHERE CODIGO IN (SELECT R.CODIGO ") + movidas +
                                    QStringLiteral(")"));
    d.param(QStringLiteral("V")).setInteger(idVenda);
    d.execute();
    guarda.commit();
    return r;
}

QStringList TRecebiveisVenda::PagamentosGravados(int idVenda) const
{
    QStringList r;
    const auto valor = [](Currency v) { return QStringLiteral("R$ ") + v.arredondarABNT(2).toText(2); };
    // The cash line shows VALORDINHEIRO plus TROCO, and appears only when that sum is above zero.
    Query v(FConexao.DBConexao, QStringLiteral("SELECT VALORDINHEIRO + TROCO, VLR_PIX FROM VENDAS WHERE CODIGO = :V"));
    v.param(QStringLiteral("V")).setInteger(idVenda);
    v.open();
    if (!v.eof()) {
        if (v.field(0).asCurrency() > Currency())
            r << QStringLiteral("Dinheiro: ") + valor(v.field(0).asCurrency());
        if (v.field(1).asCurrency() > Currency())
            r << QStringLiteral("PIX confirmado: ") + valor(v.field(1).asCurrency());
    }
    v.close();
    // One line per species and NSU, settled or not; unlike CobertoCartao, there is no QUITADO
    // filter.
    Query c(FConexao.DBConexao, QStringLiteral("SELECT ESPECIE, COALESCE(CARTAO_NSU, ''), SUM(VALOR) FROM FIN_CARTAO "
                                               "WHERE EMPRESA = :E AND IDVENDA = :V GROUP BY 1, 2 ORDER BY 1, 2"));
    c.param(QStringLiteral("E")).setInteger(empresa());
    c.param(QStringLiteral("V")).setInteger(idVenda);
    for (c.open(); !c.eof(); c.next()) {
        // Any species other than debit is labelled as credit.
        const bool debito = c.field(0).asString().trimmed() == u"CARTAO DEBITO";
        const QString nsu = c.field(1).asString().trimmed();
        r << (debito ? QStringLiteral("Cartão de Débito") : QStringLiteral("Cartão de Crédito")) +
                 (nsu.isEmpty() ? QString() : QStringLiteral(" NSU ") + nsu) + QStringLiteral(": ") +
                 valor(c.field(2).asCurrency());
    }
    c.close();
    // Sorting by species puts CHEQUE lines before CREDITOLOJA lines, each in code order.
    Query q(FConexao.DBConexao, QStringLiteral("SELECT ESPECIE, DOCUMENTO, VALOR FROM FIN_CTARECEBER WHERE EMPRESA = :E "
                                               "AND IDVENDA = :V AND ESPECIE IN ('CHEQUE', 'CREDITOLOJA') "
                                               "ORDER BY ESPECIE, CODIGO"));
    q.param(QStringLiteral("E")).setInteger(empresa());
    q.param(QStringLiteral("V")).setInteger(idVenda);
    for (q.open(); !q.eof(); q.next())
        r << (q.field(0).asString().trimmed() == u"CHEQUE" ? QStringLiteral("Cheque ") : QStringLiteral("Crediário parcela "))
                 + q.field(1).asString().trimmed() + QStringLiteral(": ") + valor(q.field(2).asCurrency());
    return r;
}

QString TRecebiveisVenda::TextoPagamentosDescartados(const QStringList& aRecebidos)
{
    // No payments give an empty text, so the caller can append the result without checking.
    if (aRecebidos.isEmpty())
        return {};
    return QStringLiteral("\r\n\r\nOs pagamentos já recebidos desta venda serão descartados:\r\n") +
           aRecebidos.join(QStringLiteral("\r\n")) +
           QStringLiteral("\r\nDevolva ao cliente o que ele pagou (PIX e cartão: estorne na maquininha ou no banco).");
}

void TRecebiveisVenda::DescartarPagamentos(int idVenda)
{
    (void)postar([&] {
        descartarPagamentosUmaVez(idVenda);
        return true;
    });
}

void TRecebiveisVenda::descartarPagamentosUmaVez(int idVenda)
{
    TransactionGuard guarda(FConexao.FDTransacao);
    TPagamentosVenda::Exigir(FConexao.DBConexao, idVenda);
    descartar(idVenda);
    guarda.commit();
}

// Neither goes through postar nor calls TPagamentosVenda::Exigir: it runs once, and a lock
// conflict reaches the caller.
void TRecebiveisVenda::DescartarNaResolucao(int idVenda)
{
    TransactionGuard guarda(FConexao.FDTransacao);
    descartar(idVenda);
    guarda.commit();
}

bool TRecebiveisVenda::postar(const std::function<bool()>& AEscrita)
{
    // A terminal that met the sale's row (or a title) held by another waits for it; Firebird 3
    // answers that wait with a conflict once the other commits, so the write runs again from the
    // start and reads, under the lock, what the other left. A row held past the lock's wait, or a
    // write inside the caller's open transaction, raises as it came.
    return retryOnConflict(FConexao.DBConexao, AEscrita);
}

// Must run inside the caller's transaction, so the sale's lock lasts until that commit; returns
// the customer the new titles should name.
int TRecebiveisVenda::travarVenda(const TVendaPagamento& venda)
{
    // The sale's row first, and only while it takes payments: a sale concluded, authorised or
    // settled elsewhere since the dialog read it gets no new title.
    TPagamentosVenda::Exigir(FConexao.DBConexao, venda.CODIGO);
    // The customer as the sale names it now: one typed on another terminal since the dialog read
    // the sale is the one the new titles name.
    return LerVenda(venda.CODIGO).value_or(venda).ID_CLIENTE;
}

void TRecebiveisVenda::GravarClienteForma(int idVenda, int idCliente, int idForma)
{
    // An idForma of zero or less writes ID_FORMAPAGTO as NULL.
    gravarCliente(idVenda, idCliente, QStringLiteral("ID_FORMAPAGTO"),
                  [idForma](Parameter& p) { inteiroOuNulo(p, idForma); });
}

void TRecebiveisVenda::GravarClienteDocumento(int idVenda, int idCliente, const QString& documento)
{
    gravarCliente(idVenda, idCliente, QStringLiteral("CLIENTE_CPFCNPJ"), [&documento](Parameter& p) {
        // An empty document is stored as NULL.
        if (documento.isEmpty())
            p.setNull();
        else
            p.setString(documento);
    });
}

void TRecebiveisVenda::gravarCliente(int idVenda, int idCliente, const QString& coluna,
                                     const std::function<void(Parameter&)>& valor)
{
    (void)postar([&] {
        gravarClienteUmaVez(idVenda, idCliente, coluna, valor);
        return true;
    });
}

void TRecebiveisVenda::gravarClienteUmaVez(int idVenda, int idCliente, const QString& coluna,
                                           const std::function<void(Parameter&)>& valor)
{
    TransactionGuard guarda(FConexao.FDTransacao);
    // The sale's row first, while it is open: its titles are read and rewritten under its lock,
    // and a sale settled elsewhere keeps the customer it was issued to.
    Query q(FConexao.DBConexao,
            QStringLiteral("UPDATE VENDAS SET ID_CLIENTE = :C, %1 = :X WHERE CODIGO = :V AND STATUS = 'ABERTO'").arg(coluna));
    inteiroOuNulo(q.param(QStringLiteral("C")), idCliente);
    valor(q.param(QStringLiteral("X")));
    q.param(QStringLiteral("V")).setInteger(idVenda);
    TOrdemTravas::NomeandoVenda(idVenda, [&] { q.execute(); });
    // Any count other than one means the sale is gone or no longer open, so the customer is not
    // changed.
    if (q.rowsAffected() != 1)
        throw InvalidOperationError(TTravaVenda::MensagemMudou(idVenda));
    // The titles are rewritten in the same transaction, after the sale's row lock.
    reescreverClienteTitulos(idVenda, idCliente);
    Checkpoint::reach(QStringLiteral("pagamento.cliente.titulos"));
    guarda.commit();
}

const QString TRecebiveisVenda::MensagemClienteBaixado =
    QStringLiteral("Há parcelas desta venda baixadas (ou sendo baixadas) no financeiro: o cliente não pode ser "
                   "trocado.");
const QString TRecebiveisVenda::MensagemClienteRetirado =
    QStringLiteral("A venda tem parcelas a prazo: exclua as parcelas antes de retirar o cliente.");

// Returns one id even when titles disagree: the largest CLIENTE across both tables.
int TRecebiveisVenda::ClienteDosTitulos(int idVenda) const
{
    Query q(FConexao.DBConexao,
            QStringLiteral("SELECT MAX(CLIENTE) FROM (SELECT CLIENTE FROM FIN_CTARECEBER WHERE EMPRESA = :E AND "
                           "IDVENDA = :V UNION ALL SELECT CLIENTE FROM FIN_CARTAO WHERE EMPRESA = :E AND IDVENDA = :V)"));
    q.param(QStringLiteral("E")).setInteger(empresa());
    q.param(QStringLiteral("V")).setInteger(idVenda);
    q.open();
    return q.field(0).asInteger();
}

void TRecebiveisVenda::reescreverClienteTitulos(int idVenda, int idCliente)
{
    // Every title of the sale locked and read: one another terminal is receiving or settling is
    // treated as received (its commit decides).
    Query q(FConexao.DBConexao,
            QStringLiteral("SELECT 'R', COALESCE(CLIENTE, 0), IIF(%1, 1, 0), ESPECIE FROM FIN_CTARECEBER "
                           "WHERE EMPRESA = :E AND IDVENDA = :V WITH LOCK")
                .arg(TUtilitarios::CondicaoReceberRecebido()));
    Query c(FConexao.DBConexao,
            QStringLiteral("SELECT 'C', COALESCE(CLIENTE, 0), IIF(%1, 1, 0), ESPECIE FROM FIN_CARTAO "
                           "WHERE EMPRESA = :E AND IDVENDA = :V WITH LOCK")
                .arg(TUtilitarios::CondicaoCartaoBaixado()));
    // `outros` counts titles naming another customer; `recebido` and `crediario` record whether
    // any of them is received or store credit.
    int outros = 0;
    bool recebido = false, crediario = false;
    try
    {
        for (Query* t : {&q, &c})
        {
            t->param(QStringLiteral("E")).setInteger(empresa());
            t->param(QStringLiteral("V")).setInteger(idVenda);
            for (t->open(); !t->eof(); t->next())
            {
                // qMax maps an idCliente of zero or less to 0, which matches COALESCE(CLIENTE, 0).
                // Removing the customer with -1 therefore skips the titles that already have none.
                if (t->field(1).asInteger() == qMax(idCliente, 0))
                    continue;
                ++outros;
                recebido = recebido || t->field(2).asInteger() == 1;
                crediario = crediario || t->field(3).asString().trimmed() == u"CREDITOLOJA";
            }
            t->close();
        }
    }
    catch (const DbError& e)
    {
        // A lock conflict while reading means another terminal holds a title; it is reported as
        // received. Other database errors are rethrown unchanged.
        if (e.isLockConflict())
            throw InvalidOperationError(MensagemClienteBaixado);
        throw;
    }
    // When every title already names this customer, nothing is updated.
    if (outros == 0)
        return;
    // A received title's customer is the one who paid it; a store-credit debt is owed by someone.
    if (recebido)
        throw InvalidOperationError(MensagemClienteBaixado);
    // Removing the customer is refused while any differing title is store credit; cards and
    // cheques may lose their customer.
    if (idCliente <= 0 && crediario)
        throw InvalidOperationError(MensagemClienteRetirado);
    // Every title of the sale in both tables takes the new customer, or NULL when idCliente is
    // zero or less.
    for (const char* tabela : {"FIN_CTARECEBER", "FIN_CARTAO"})
    {
        Query u(FConexao.DBConexao, QStringLiteral("UPDATE %1 SET CLIENTE = :C WHERE EMPRESA = :E AND IDVENDA = :V")
                                        .arg(QLatin1String(tabela)));
        inteiroOuNulo(u.param(QStringLiteral("C")), idCliente);
        u.param(QStringLiteral("E")).setInteger(empresa());
        u.param(QStringLiteral("V")).setInteger(idVenda);
        u.execute();
    }
}
