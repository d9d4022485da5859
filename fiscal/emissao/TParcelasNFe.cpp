/*
 * Writes and removes the instalment rows of an NF-e draft's sale: receivables in FIN_CTARECEBER
 * and card rows in FIN_CARTAO. Each generation follows the same path. It consults the pending
 * transmission, opens a TransactionGuard and locks the draft through TEstadoNFe. It then reads the
 * sale under that lock, runs the tab's checks, and splits TotalAParcelar with
 * ParcelasNFe::DividirParcelas using the form's days without surcharge or discount, inserting one
 * row per instalment before the single commit. Deletions go through ExcluirAbertas under the same
 * lock and refuse when any row is settled or partly received. The company is resolved by empresa()
 * on every query, from the constructor or the active session.
 */
#include "fiscal/emissao/TParcelasNFe.h"

#include <algorithm>
#include <exception>
#include <tuple>

#include "core/TSessaoEmpresa.h"
#include "core/TSessaoUsuario.h"
#include "core/TUtilitarios.h"
#include "platform/db/Query.h"
#include "pos/pagamento/GerarParcelas.h"
#include "platform/db/TransactionGuard.h"
#include "fiscal/emissao/DinheiroNFe.h"
#include "fiscal/emissao/TEstadoNFe.h"
#include "fiscal/emissao/TTransmissaoNFe.h"
#include "platform/money/Checkpoint.h"
#include "platform/money/Clock.h"
#include "platform/money/Errors.h"
#include "platform/money/TDateTime.h"

namespace {

// Throws InvalidOperationError when there is no company session or no company is selected, so any
// query that falls back to the session fails before it runs.
int empresaAtiva()
{
    if (!SessaoEmpresa || !SessaoEmpresa->EmpresaSelecionada())
        throw InvalidOperationError(QStringLiteral("Nenhuma empresa ativa."));
    return SessaoEmpresa->DadosEmpresa().EMPRESA;
}

int operador()
{
    // Without a user session the operator written on the rows is 0.
    return SessaoUsuario ? SessaoUsuario->UsuarioID() : 0;
}

QString historico(int aVenda)
{
    // For sale 57 this gives "ORIGEM: NF-e | CÓDIGO DA VENDA: 57", the HISTORICO of both
    // receivable and card rows.
    return QStringLiteral("ORIGEM: NF-e | CÓDIGO DA VENDA: ") + QString::number(aVenda);
}

TResultadoGeracao mensagem(const QString& aTexto, ParcelasNFe::TDestinoParcelas aDestino)
{
    // A result that generated nothing, titled for its destination; SomenteLeitura stays false, so
    // callers can tell a failed check apart from a locked draft.
    return {false, aTexto, ParcelasNFe::TituloParcelas(aDestino)};
}

// A return or an adjustment: its document says no payment.
const QString SemParcelas = QStringLiteral(
    "Esta NF-e é de devolução ou de ajuste: o documento diz \"sem pagamento\" e não gera parcelas nem lança "
    "dinheiro no caixa.");

// The form's days, without a surcharge or discount the document could not carry.
ParcelasNFe::TFormaParcelamento SemAjuste(ParcelasNFe::TFormaParcelamento aForma)
{
    // Both fields are reset to a default Currency, so DividirParcelas splits the bare total and
    // only the days, minimum, due day and rounding still apply.
    aForma.ACRESCIMO = {};
    aForma.DESCONTO = {};
    return aForma;
}

} // namespace

// Only a reference to the connection is kept, so the connection must outlive this object.
TParcelasNFe::TParcelasNFe(Connection& aConexao, int aEmpresa) : FConexao(aConexao), FEmpresa(aEmpresa) {}

int TParcelasNFe::empresa() const
{
    // A positive company given at construction wins; otherwise the session is asked on each call,
    // which may throw InvalidOperationError in the middle of a method.
    return FEmpresa > 0 ? FEmpresa : empresaAtiva();
}

void TParcelasNFe::travarVenda(int aVenda)
{
    // Callers that wrap this call treat an ENFeSomenteLeitura as "not a draft any more". It runs
    // inside their TransactionGuard, so the lock lasts until their commit.
    TEstadoNFe::TravarRascunho(FConexao, aVenda);
}

TVendaParcelas TParcelasNFe::LerVenda(int aVenda)
{
    Query q(FConexao, QStringLiteral("SELECT CODIGO, ID_CLIENTE, ID_VENDEDOR, ID_FORMAPAGTO, EMISSAO, TOTAL_NF, "
                                     "VLR_IS, FINALIDADE, NUMERO_NOTAFISCAL FROM VENDAS WHERE CODIGO = :CODIGO"));
    q.param(QStringLiteral("CODIGO")).setInteger(aVenda);
    q.open();
    // An unknown sale throws InvalidArgumentError instead of returning empty columns; Vencimentos
    // and RecusaEnvioAPrazo inherit this.
    if (q.isEmpty())
        throw InvalidArgumentError(QStringLiteral("Venda %1 não encontrada.").arg(aVenda));
    TVendaParcelas v;
    v.CODIGO = aVenda;
    v.ID_CLIENTE = q.field(QStringLiteral("ID_CLIENTE")).asInteger();
    v.ID_VENDEDOR = q.field(QStringLiteral("ID_VENDEDOR")).asInteger();
    v.ID_FORMAPAGTO = q.field(QStringLiteral("ID_FORMAPAGTO")).asInteger();
    // Only the date part of EMISSAO is kept, so due dates count whole days from it.
    v.EMISSAO = q.field(QStringLiteral("EMISSAO")).asDateTime().date();
    v.TOTAL_NF = q.field(QStringLiteral("TOTAL_NF")).asCurrency();
    v.VLR_IS = q.field(QStringLiteral("VLR_IS")).asCurrency();
    // Trimmed so that DinheiroNFe::SemPagamento sees the purpose without padding.
    v.FINALIDADE = q.field(QStringLiteral("FINALIDADE")).asString().trimmed();
    v.NUMERO_NOTAFISCAL = q.field(QStringLiteral("NUMERO_NOTAFISCAL")).asString();
    return v;
}

Currency TParcelasNFe::TotalAParcelar(const TVendaParcelas& aVenda) const
{
    // The reform flag is true only with a selected company whose GERA_REFORMA_TRIBUTARIA is
    // exactly "SIM". It reads the session rather than FEmpresa, and it never throws when there is
    // no session.
    const bool reforma = SessaoEmpresa && SessaoEmpresa->EmpresaSelecionada()
                         && SessaoEmpresa->DadosEmpresa().GERA_REFORMA_TRIBUTARIA == u"SIM";
    return DinheiroNFe::TotalDocumento(aVenda.TOTAL_NF, aVenda.VLR_IS, reforma);
}

ParcelasNFe::TFormaParcelamento TParcelasNFe::LerForma(int aForma)
{
    ParcelasNFe::TFormaParcelamento f;
    Query q(FConexao, QString::fromUtf8(QryFormaPagto));
    q.param(QStringLiteral("FORMAPAGTO")).setInteger(aForma);
    q.open();
    // An unknown form, or one with no CAD_FORMAPAGTODIAS row (the join is inner), returns a
    // default form with an empty DIAS.
    if (q.isEmpty())
        return f;
    // The form's own columns repeat on every joined row, so they are read once from the first row.
    f.ACRESCIMO = q.field(QStringLiteral("ACRESCIMO")).asCurrency();
    f.DESCONTO = q.field(QStringLiteral("DESCONTO")).asCurrency();
    f.PARCELAMINIMA = q.field(QStringLiteral("PARCELAMINIMA")).asCurrency();
    f.VENCIMENTO_DIA = q.field(QStringLiteral("VENCIMENTO_DIA")).asInteger();
    f.CENTAVOS_NA_PRIMEIRA = CentavosNaPrimeira(q.field(QStringLiteral("ARREDONDAR")).asString());
    f.ARREDONDAR = ArredondarParcelas(q.field(QStringLiteral("ARRED_SN")).asString());
    // The cursor is still on the first row, so every day row is collected in ascending order
    // (ORDER BY B.DIAS); rows of 30, 60 and 90 days give DIAS [30, 60, 90].
    for (; !q.eof(); q.next())
        f.DIAS.append(q.field(QStringLiteral("DIAS")).asInteger());
    return f;
}

QMap<int, QDate> TParcelasNFe::Vencimentos(int aVenda, const QDate& aEmissao)
{
    QMap<int, QDate> datas;
    // All receivables are dated by the sale's current form, whatever form they were generated
    // with.
    const ParcelasNFe::TFormaParcelamento forma = LerForma(LerVenda(aVenda).ID_FORMAPAGTO);
    Query q(FConexao, QStringLiteral("SELECT PARCELA FROM FIN_CTARECEBER WHERE EMPRESA = :EMPRESA AND IDVENDA = "
                                     ":IDVENDA AND ESPECIE IN ('CREDITOLOJA', 'FBOLETO')"));
    q.param(QStringLiteral("EMPRESA")).setInteger(empresa());
    q.param(QStringLiteral("IDVENDA")).setInteger(aVenda);
    // Keyed by PARCELA, so two rows with the same number give one entry, and a number with the
    // same form always yields the same date.
    for (q.open(); !q.eof(); q.next()) {
        const int numero = q.field(0).asInteger();
        datas.insert(numero, ParcelasNFe::Vencimento(forma, aEmissao, numero));
    }
    return datas;
}

void TParcelasNFe::RecontarVencimentos(int aVenda, const QDate& aEmissao)
{
    // Dates are computed for every receivable number, settled ones included; the UPDATE below
    // decides which rows take them.
    const QMap<int, QDate> receber = Vencimentos(aVenda, aEmissao);
    // Only rows still open (not settled, nothing paid) move, and only when the date changes; IS
    // DISTINCT FROM also updates a NULL VENCIMENTO, where a plain <> would skip it.
    Query titulo(FConexao, QStringLiteral("UPDATE FIN_CTARECEBER SET VENCIMENTO = :VENCIMENTO, DATA = :DATA WHERE "
                                          "EMPRESA = :EMPRESA AND IDVENDA = :IDVENDA AND PARCELA = :PARCELA AND "
                                          "ESPECIE IN ('CREDITOLOJA', 'FBOLETO') AND COALESCE(QUITADO, 'NAO') = 'NAO' "
                                          "AND COALESCE(VALOR_PAGO, 0) = 0 AND VENCIMENTO IS DISTINCT FROM :VENCIMENTO"));
    // One prepared statement is reused: every parameter is rebound on each pass.
    for (auto p = receber.constBegin(); p != receber.constEnd(); ++p) {
        titulo.param(QStringLiteral("VENCIMENTO")).setDate(TDateTime::fromDate(p.value()));
        titulo.param(QStringLiteral("DATA")).setDate(TDateTime::fromDate(aEmissao));
        titulo.param(QStringLiteral("EMPRESA")).setInteger(empresa());
        titulo.param(QStringLiteral("IDVENDA")).setInteger(aVenda);
        titulo.param(QStringLiteral("PARCELA")).setInteger(p.key());
        titulo.execute();
    }
    // The card rows by their own form.
    QList<std::pair<int, QDate>> cartoes;
    {
        // Card rows are dated by the form stored on each row, which may differ from the sale's
        // form.
        Query q(FConexao, QStringLiteral("SELECT CODIGO, FORMA_PAGTO, PARCELA FROM FIN_CARTAO WHERE EMPRESA = :EMPRESA "
                                         "AND IDVENDA = :IDVENDA AND QUITADO <> 'SIM'"));
        q.param(QStringLiteral("EMPRESA")).setInteger(empresa());
        q.param(QStringLiteral("IDVENDA")).setInteger(aVenda);
        // All rows are read and this cursor closed before any LerForma call opens its own query on
        // the same connection.
        QList<std::tuple<int, int, int>> linhas;
        for (q.open(); !q.eof(); q.next())
            linhas.append({q.field(0).asInteger(), q.field(1).asInteger(), q.field(2).asInteger()});
        q.close();
        for (const auto& [codigo, forma, numero] : linhas)
            cartoes.append({codigo, ParcelasNFe::Vencimento(LerForma(forma), aEmissao, numero)});
    }
    // Card rows are updated one by one by CODIGO, again only when the date actually changes.
    Query cartao(FConexao, QStringLiteral("UPDATE FIN_CARTAO SET VENCIMENTO = :VENCIMENTO, DATA = :DATA WHERE CODIGO = "
                                          ":CODIGO AND VENCIMENTO IS DISTINCT FROM :VENCIMENTO"));
    for (const auto& [codigo, vencimento] : cartoes) {
        cartao.param(QStringLiteral("VENCIMENTO")).setDate(TDateTime::fromDate(vencimento));
        cartao.param(QStringLiteral("DATA")).setDate(TDateTime::fromDate(aEmissao));
        cartao.param(QStringLiteral("CODIGO")).setInteger(codigo);
        cartao.execute();
    }
}

Currency TParcelasNFe::SomarParcelas(int aVenda)
{
    // COALESCE makes the sum 0 when the sale has no receivables, so field(0) is never null.
    Query q(FConexao, QStringLiteral("SELECT COALESCE(SUM(VALOR), 0) FROM FIN_CTARECEBER WHERE EMPRESA = :EMPRESA AND "
                                     "IDVENDA = :IDVENDA AND ESPECIE IN ('CREDITOLOJA', 'FBOLETO')"));
    q.param(QStringLiteral("EMPRESA")).setInteger(empresa());
    q.param(QStringLiteral("IDVENDA")).setInteger(aVenda);
    q.open();
    return q.field(0).asCurrency();
}

Currency TParcelasNFe::SomarParcelasCartao(int aVenda, const QString& aNSU)
{
    // Only unsettled card rows of this one NSU count; rows of another NSU of the same sale do not.
    Query q(FConexao, QStringLiteral("SELECT COALESCE(SUM(VALOR), 0) FROM FIN_CARTAO WHERE EMPRESA = :EMPRESA AND "
                                     "IDVENDA = :IDVENDA AND ESPECIE IN ('CARTAO DEBITO', 'CARTAO CREDITO') AND "
                                     "QUITADO <> 'SIM' AND CARTAO_NSU = :CARTAO_NSU"));
    q.param(QStringLiteral("EMPRESA")).setInteger(empresa());
    q.param(QStringLiteral("IDVENDA")).setInteger(aVenda);
    q.param(QStringLiteral("CARTAO_NSU")).setString(aNSU);
    q.open();
    return q.field(0).asCurrency();
}

TResultadoGeracao TParcelasNFe::GerarContasReceber(int aVenda)
{
    using ParcelasNFe::TDestinoParcelas;
    // The sale's row is locked before the check, so that two terminals generating at once make
    // one set: the second waits, then finds the first one's rows. The sale is read once locked:
    // an item another terminal was adding is in the total split.
    (void)TTransmissaoNFe::ConsultarSePendente(FConexao, aVenda);
    // The guard is opened before the lock so the lock lasts until commit; only the path that
    // inserts reaches commit().
    TransactionGuard transacao(FConexao);
    try {
        travarVenda(aVenda);
    } catch (const ENFeSomenteLeitura& e) {
        // The message comes from the exception, and SomenteLeitura marks the result as a locked
        // draft rather than a failed check.
        TResultadoGeracao r = mensagem(e.mensagem(), TDestinoParcelas::ContasReceber);
        r.SomenteLeitura = true;
        return r;
    }
    // Read only after the lock, so total, form and customer reflect any change committed by the
    // terminal that held it.
    const TVendaParcelas venda = LerVenda(aVenda);
    if (DinheiroNFe::SemPagamento(venda.FINALIDADE))
        return mensagem(SemParcelas, TDestinoParcelas::ContasReceber);
    // A negative total is clamped to zero and then refused: a total of -5.00 becomes 0.00 and
    // gives "Não há saldo...".
    const Currency total = std::max(TotalAParcelar(venda), Currency());
    if (total <= Currency())
        return mensagem(QStringLiteral("Não há saldo disponivel para gerar faturas."), TDestinoParcelas::ContasReceber);
    {
        // Any existing store-credit or boleto row for the sale stops a second set; under the lock,
        // a second terminal sees the first one's committed rows here.
        Query q(FConexao, QString::fromUtf8(QryCtaReceber));
        q.param(QStringLiteral("EMPRESA")).setInteger(empresa());
        q.param(QStringLiteral("IDVENDA")).setInteger(venda.CODIGO);
        q.open();
        if (!q.isEmpty())
            return mensagem(QStringLiteral("Fatura já existe"), TDestinoParcelas::ContasReceber);
    }
    // The form is checked before the customer, so a sale missing both reports the form first.
    if (venda.ID_FORMAPAGTO <= 0)
        return mensagem(QStringLiteral("É necessário informar a forma de pagamento"), TDestinoParcelas::ContasReceber);
    if (venda.ID_CLIENTE <= 0)
        return mensagem(QStringLiteral("É necessário informar um cliente"), TDestinoParcelas::ContasReceber);

    // A non-empty Mensagem from the split aborts with its own title; nothing has been inserted
    // yet.
    const ParcelasNFe::TResultadoParcelas divisao =
        ParcelasNFe::DividirParcelas(total, SemAjuste(LerForma(venda.ID_FORMAPAGTO)), venda.EMISSAO,
                                     TDestinoParcelas::ContasReceber);
    if (!divisao.Mensagem.isEmpty())
        return {false, divisao.Mensagem, divisao.Titulo};

    // One timestamp is used for creation and update of every row in the set.
    const TDateTime agora = TDateTime::agora();
    Query insere(FConexao,
                 QStringLiteral("INSERT INTO FIN_CTARECEBER (EMPRESA, IDVENDA, IDOPERADOR, CLIENTE, NOTAFISCAL, DATA, "
                                "HISTORICO, VALOR, VALOR_SALDO, FORMA_PAGTO, VENDEDOR, PARCELA, DOCUMENTO, VENCIMENTO, "
                                "QUITADO, ESPECIE, TIPO, DATA_CRIACAO, DATA_ATUALIZACAO) VALUES (:EMPRESA, :IDVENDA, "
                                ":IDOPERADOR, :CLIENTE, :NOTAFISCAL, :DATA, :HISTORICO, :VALOR, :VALOR_SALDO, "
                                ":FORMA_PAGTO, :VENDEDOR, :PARCELA, :DOCUMENTO, :VENCIMENTO, 'NAO', 'CREDITOLOJA', "
                                "'RECEBER', :DATA_CRIACAO, :DATA_ATUALIZACAO)"));
    for (const ParcelasNFe::TParcela& p : divisao.Parcelas) {
        insere.param(QStringLiteral("EMPRESA")).setInteger(empresa());
        insere.param(QStringLiteral("IDVENDA")).setInteger(venda.CODIGO);
        insere.param(QStringLiteral("IDOPERADOR")).setInteger(operador());
        insere.param(QStringLiteral("CLIENTE")).setInteger(venda.ID_CLIENTE);
        // NOTAFISCAL is the sale code as text, whereas card rows take NUMERO_NOTAFISCAL.
        insere.param(QStringLiteral("NOTAFISCAL")).setString(QString::number(venda.CODIGO));
        insere.param(QStringLiteral("DATA")).setDate(TDateTime::fromDate(venda.EMISSAO));
        insere.param(QStringLiteral("HISTORICO")).setString(historico(venda.CODIGO));
        insere.param(QStringLiteral("VALOR")).setCurrency(p.Valor);
        insere.param(QStringLiteral("VALOR_SALDO")).setCurrency(p.Valor);
        insere.param(QStringLiteral("FORMA_PAGTO")).setInteger(venda.ID_FORMAPAGTO);
        insere.param(QStringLiteral("VENDEDOR")).setInteger(venda.ID_VENDEDOR);
        insere.param(QStringLiteral("PARCELA")).setInteger(p.Numero);
        // Each instalment's DOCUMENTO is built by ParcelasNFe from the sale code and the
        // instalment number.
        insere.param(QStringLiteral("DOCUMENTO")).setString(ParcelasNFe::DocumentoParcela(venda.CODIGO, p.Numero));
        insere.param(QStringLiteral("VENCIMENTO")).setDate(TDateTime::fromDate(p.Vencimento));
        insere.param(QStringLiteral("DATA_CRIACAO")).setDateTime(agora);
        insere.param(QStringLiteral("DATA_ATUALIZACAO")).setDateTime(agora);
        insere.execute();
        Checkpoint::reach(QStringLiteral("parcelasnfe.receber.linha"));
    }
    // Commit comes only after every instalment is inserted, so a failure on any row leaves no
    // partial set.
    transacao.commit();
    return {true, {}, {}};
}

TResultadoGeracao TParcelasNFe::GerarParcelasCartao(int aVenda, const TCartaoParcelas& aCartao)
{
    using ParcelasNFe::TDestinoParcelas;
    (void)TTransmissaoNFe::ConsultarSePendente(FConexao, aVenda);
    TransactionGuard transacao(FConexao);
    try {
        travarVenda(aVenda);
    } catch (const ENFeSomenteLeitura& e) {
        TResultadoGeracao r = mensagem(e.mensagem(), TDestinoParcelas::Cartao);
        r.SomenteLeitura = true;
        return r;
    }
    const TVendaParcelas venda = LerVenda(aVenda);
    if (DinheiroNFe::SemPagamento(venda.FINALIDADE))
        return mensagem(SemParcelas, TDestinoParcelas::Cartao);
    // A positive open sum under this NSU means this card's rows already exist. A different NSU can
    // still generate, adding a second group that ValidarParcelas then counts.
    if (SomarParcelasCartao(venda.CODIGO, aCartao.NSU) > Currency())
        return mensagem(QStringLiteral("Já foi gerado a parcela para esse cartão."), TDestinoParcelas::Cartao);
    // Here the NSU check comes before the form check and the total check after it, in a different
    // order from GerarContasReceber.
    if (aCartao.FORMA_PAGTO <= 0)
        return mensagem(QStringLiteral("É necessário informar a forma de pagamento"), TDestinoParcelas::Cartao);
    const Currency total = std::max(TotalAParcelar(venda), Currency());
    if (total <= Currency())
        return mensagem(QStringLiteral("Não há saldo disponivel para gerar faturas."), TDestinoParcelas::Cartao);
    // The card rows are split by the form chosen in the card box, not by the sale's form.
    const ParcelasNFe::TFormaParcelamento forma = SemAjuste(LerForma(aCartao.FORMA_PAGTO));
    const ParcelasNFe::TResultadoParcelas divisao =
        ParcelasNFe::DividirParcelas(total, forma, venda.EMISSAO, TDestinoParcelas::Cartao);
    if (!divisao.Mensagem.isEmpty())
        return {false, divisao.Mensagem, divisao.Titulo};

    const TDateTime agora = TDateTime::agora();
    Query insere(FConexao,
                 QStringLiteral("INSERT INTO FIN_CARTAO (EMPRESA, IDVENDA, IDOPERADOR, VALOR, FORMA_PAGTO, PARCELA, "
                                "VENCIMENTO, TIPO, TIPO_CARTAO, DATA_CRIACAO, DATA_ATUALIZACAO, QUITADO, ESPECIE, "
                                "CARTAO_NSU, CARTAO_BANDEIRA, DOCUMENTO, VENDEDOR, CLIENTE, NOTAFISCAL, DATA, HISTORICO) "
                                "VALUES (:EMPRESA, :IDVENDA, :IDOPERADOR, :VALOR, :FORMA_PAGTO, :PARCELA, :VENCIMENTO, "
                                "'RECEBER', :TIPO_CARTAO, :DATA_CRIACAO, :DATA_ATUALIZACAO, 'NAO', :ESPECIE, "
                                ":CARTAO_NSU, :CARTAO_BANDEIRA, :DOCUMENTO, :VENDEDOR, :CLIENTE, :NOTAFISCAL, :DATA, "
                                ":HISTORICO)"));
    for (const ParcelasNFe::TParcela& p : divisao.Parcelas) {
        insere.param(QStringLiteral("EMPRESA")).setInteger(empresa());
        insere.param(QStringLiteral("IDVENDA")).setInteger(venda.CODIGO);
        insere.param(QStringLiteral("IDOPERADOR")).setInteger(operador());
        insere.param(QStringLiteral("VALOR")).setCurrency(p.Valor);
        insere.param(QStringLiteral("FORMA_PAGTO")).setInteger(aCartao.FORMA_PAGTO);
        insere.param(QStringLiteral("PARCELA")).setInteger(p.Numero);
        insere.param(QStringLiteral("VENCIMENTO")).setDate(TDateTime::fromDate(p.Vencimento));
        // Debito picks both TIPO_CARTAO (DEBITO or CREDITO) and ESPECIE (CARTAO DEBITO or CARTAO
        // CREDITO), the species the sums and deletions filter on.
        insere.param(QStringLiteral("TIPO_CARTAO")).setString(aCartao.Debito ? QStringLiteral("DEBITO")
                                                                            : QStringLiteral("CREDITO"));
        insere.param(QStringLiteral("DATA_CRIACAO")).setDateTime(agora);
        insere.param(QStringLiteral("DATA_ATUALIZACAO")).setDateTime(agora);
        insere.param(QStringLiteral("ESPECIE")).setString(aCartao.Debito ? QStringLiteral("CARTAO DEBITO")
                                                                        : QStringLiteral("CARTAO CREDITO"));
        insere.param(QStringLiteral("CARTAO_NSU")).setString(aCartao.NSU);
        // CARTAO_BANDEIRA takes the brand's IDFIS; QryFaturaCartao joins it to
        // CAD_BANDEIRACARTAO.ID for the brand name.
        insere.param(QStringLiteral("CARTAO_BANDEIRA")).setInteger(aCartao.IDFIS_BANDEIRA);
        insere.param(QStringLiteral("DOCUMENTO")).setString(ParcelasNFe::DocumentoParcela(venda.CODIGO, p.Numero));
        insere.param(QStringLiteral("VENDEDOR")).setInteger(venda.ID_VENDEDOR);
        insere.param(QStringLiteral("CLIENTE")).setInteger(venda.ID_CLIENTE);
        insere.param(QStringLiteral("NOTAFISCAL")).setString(venda.NUMERO_NOTAFISCAL);
        insere.param(QStringLiteral("DATA")).setDate(TDateTime::fromDate(venda.EMISSAO));
        insere.param(QStringLiteral("HISTORICO")).setString(historico(venda.CODIGO));
        insere.execute();
        Checkpoint::reach(QStringLiteral("parcelasnfe.cartao.linha"));
    }
    // As with receivables, a single commit after the last row makes the card set all or nothing.
    transacao.commit();
    return {true, {}, {}};
}

int TParcelasNFe::contar(const QString& aSql, int aVenda)
{
    // aSql must bind :EMPRESA and :IDVENDA and return the count in column 0.
    Query q(FConexao, aSql);
    q.param(QStringLiteral("EMPRESA")).setInteger(empresa());
    q.param(QStringLiteral("IDVENDA")).setInteger(aVenda);
    q.open();
    return q.field(0).asInteger();
}

QString TParcelasNFe::LimparParcelasPagamento(int aVenda, const QString& aTipoPagamento, bool* aRemoveu)
{
    // Reset first, so every early return reports that nothing was removed.
    if (aRemoveu)
        *aRemoveu = false;
    // A sale not yet saved (code 0 or less) has no rows to clean.
    if (aVenda <= 0)
        return {};
    // For a boleto kind, card rows are removed here and receivables are kept by the next block; a
    // card kind keeps its card rows and drops receivables.
    if (!ParcelasNFe::UsaCartao(aTipoPagamento)) {
        try {
            if (contar(QStringLiteral("SELECT COUNT(*) FROM FIN_CARTAO WHERE EMPRESA = :EMPRESA AND IDVENDA = :IDVENDA "
                                      "AND ESPECIE IN ('CARTAO DEBITO', 'CARTAO CREDITO') AND QUITADO <> 'SIM'"),
                       aVenda) > 0) {
                // A refusal or read-only message stops here, before the receivables are touched.
                if (QString recusa = ExcluirAbertas(aVenda, true); !recusa.isEmpty())
                    return recusa;
                if (aRemoveu)
                    *aRemoveu = true;
            }
        } catch (const std::exception& erro) {
            return QStringLiteral("Erro ao limpar parcelas de cartão: ") + QString::fromUtf8(erro.what());
        }
    }
    // Reached only when the card step removed rows or had none, so a card refusal never reaches
    // the receivables.
    if (!ParcelasNFe::UsaContasReceber(aTipoPagamento)) {
        try {
            if (contar(QStringLiteral("SELECT COUNT(*) FROM FIN_CTARECEBER WHERE EMPRESA = :EMPRESA AND IDVENDA = "
                                      ":IDVENDA AND ESPECIE IN ('CREDITOLOJA', 'FBOLETO')"),
                       aVenda) > 0) {
                if (QString recusa = ExcluirAbertas(aVenda, false); !recusa.isEmpty())
                    return recusa;
                if (aRemoveu)
                    *aRemoveu = true;
            }
        } catch (const std::exception& erro) {
            return QStringLiteral("Erro ao limpar parcelas a prazo: ") + QString::fromUtf8(erro.what());
        }
    }
    return {};
}

QString TParcelasNFe::ValidarParcelas(const TVendaParcelas& aVenda, bool* aExistem)
{
    // Cleared first so that the return of a sale without payment reports no rows.
    if (aExistem)
        *aExistem = false;
    // A return or an adjustment takes no instalment: nothing to add up.
    if (DinheiroNFe::SemPagamento(aVenda.FINALIDADE))
        return {};
    // The kind comes from the sale's current form, so the comparison follows a form changed after
    // generation.
    const QString tipo = TUtilitarios::GetTipoPagamento(aVenda.ID_FORMAPAGTO);
    const Currency total = TotalAParcelar(aVenda);
    bool existem = false;
    Currency soma;
    // A kind that uses neither table leaves existem false and soma at zero for
    // ParcelasNFe::ValidarParcelas to judge.
    if (ParcelasNFe::UsaContasReceber(tipo)) {
        existem = contar(QStringLiteral("SELECT COUNT(*) FROM FIN_CTARECEBER WHERE EMPRESA = :EMPRESA AND IDVENDA = "
                                        ":IDVENDA AND ESPECIE IN ('CREDITOLOJA', 'FBOLETO')"),
                         aVenda.CODIGO) > 0;
        soma = SomarParcelas(aVenda.CODIGO);
    } else if (ParcelasNFe::UsaCartao(tipo)) {
        // Every card group of the sale (one per NSU) together: a second "Parcelar" under another
        // NSU adds a group, never replaces the first, so both would be received.
        Query grupos(FConexao, QString::fromUtf8(QryFaturaCartao));
        grupos.param(QStringLiteral("EMPRESA")).setInteger(empresa());
        grupos.param(QStringLiteral("IDVENDA")).setInteger(aVenda.CODIGO);
        grupos.open();
        // Each group row is one NSU with its VALOR_TOTAL; summing them covers every open card
        // group of the sale.
        existem = !grupos.isEmpty();
        for (; !grupos.eof(); grupos.next())
            soma += grupos.field(QStringLiteral("VALOR_TOTAL")).asCurrency();
    }
    if (aExistem)
        *aExistem = existem;
    // The verdict is left to ParcelasNFe: kind, presence, the stored sum and the document total.
    return ParcelasNFe::ValidarParcelas(tipo, existem, soma, total);
}

QString TParcelasNFe::RecusaEnvioAPrazo(int aVenda)
{
    const TVendaParcelas venda = LerVenda(aVenda);
    if (DinheiroNFe::SemPagamento(venda.FINALIDADE))
        return {};
    // Trimmed and upper-cased before comparing, so " fboleto " matches "FBOLETO".
    const QString tipo = TUtilitarios::GetTipoPagamento(venda.ID_FORMAPAGTO).trimmed().toUpper();
    const bool cartao = ParcelasNFe::UsaCartao(tipo);
    // Only store credit, boleto and card kinds are checked on send; any other kind passes with ''.
    if (tipo != u"FPCREDITOLOJA" && tipo != u"FBOLETO" && !cartao)
        return {};
    bool existem = false;
    // Both the divergence and whether rows exist are needed to pick the message below.
    const QString divergencia = ValidarParcelas(venda, &existem);
    // A card sale with no instalment rows carries the card on the sale row alone: nothing to compare.
    if (divergencia.isEmpty() || (cartao && !existem))
        return {};
    // Card sales name F11 and F3 of the payment tab and end with the transmit key.
    if (cartao)
        return QStringLiteral("As parcelas do cartão desta NF-e não somam o total da venda.\r\n") + divergencia
               + QStringLiteral("\r\nA NF-e não foi enviada à SEFAZ. Na aba \"Pagamento\" do assistente, exclua as "
                                "parcelas (\"Excluir Parcelas (F11)\") e gere-as de novo (\"Parcelar (F3)\"); depois "
                                "transmita por \"F3 | Transmitir\".");
    // With none to delete, "Excluir" would only answer that there is nothing: the key that makes them.
    if (!existem)
        return QStringLiteral("Esta NF-e a prazo não tem parcelas.\r\n") + divergencia
               + QStringLiteral("\r\nA NF-e não foi enviada à SEFAZ. Na aba \"Pagamento\" do assistente, gere as "
                                "parcelas (\"Gerar\"); depois transmita por \"F3 | Transmitir\".");
    return QStringLiteral("As parcelas a prazo desta NF-e não somam o total da venda.\r\n") + divergencia
           + QStringLiteral("\r\nA NF-e não foi enviada à SEFAZ. Na aba \"Pagamento\" do assistente, exclua as parcelas "
                            "(\"Excluir\") e gere-as de novo (\"Gerar\"); depois transmita por \"F3 | Transmitir\".");
}

QString TParcelasNFe::ExcluirContasReceber(int aVenda, const TConfirmacao& aConfirmar)
{
    // Counts only store-credit and boleto rows, so other species alone give "não há dados para
    // excluir".
    if (contar(QStringLiteral("SELECT COUNT(*) FROM FIN_CTARECEBER WHERE EMPRESA = :EMPRESA AND IDVENDA = :IDVENDA "
                              "AND ESPECIE IN ('CREDITOLOJA', 'FBOLETO')"),
               aVenda) == 0)
        return QStringLiteral("não há dados para excluir");
    // A "no" from aConfirmar returns '' and deletes nothing; a "yes" returns ExcluirAbertas'
    // message or ''.
    if (aConfirmar(QStringLiteral("Excluir Fatura\rDeseja Excluir as faturas?"), QStringLiteral("Confirmação")))
        return ExcluirAbertas(aVenda, false);
    return {};
}

QString TParcelasNFe::ExcluirParcelasCartao(int aVenda, const QString& aNSU, const TConfirmacao& aConfirmar)
{
    // The check uses only the current NSU's rows, but the deletion covers every open card row of
    // the sale.
    if (SomarParcelasCartao(aVenda, aNSU) <= Currency())
        return QStringLiteral("não há dados para excluir");
    if (aConfirmar(QStringLiteral("Tem certeza de que deseja excluir parcelas?"), QStringLiteral("Confirmação")))
        return ExcluirAbertas(aVenda, true);
    return {};
}

QString TParcelasNFe::ExcluirAbertas(int aVenda, bool aCartao)
{
    if (aVenda <= 0)
        return {};
    // Both the check and the delete filter by company and sale only, not by ESPECIE, so every row
    // of the sale in this table counts.
    const QString tabela = aCartao ? QStringLiteral("FIN_CARTAO") : QStringLiteral("FIN_CTARECEBER");
    // Open: not settled and, for a receivable, nothing received on it.
    const QString aberta = aCartao ? QStringLiteral("COALESCE(QUITADO, 'NAO') <> 'SIM'")
                                   : QStringLiteral("COALESCE(QUITADO, 'NAO') = 'NAO' AND COALESCE(VALOR_PAGO, 0) = 0");
    // Only ENFeSomenteLeitura is caught; other failures from the lock, the count or the delete
    // propagate.
    try {
        (void)TTransmissaoNFe::ConsultarSePendente(FConexao, aVenda);
        TransactionGuard transacao(FConexao);
        travarVenda(aVenda);
        // One settled or partly received row refuses the whole deletion. COALESCE treats a NULL
        // QUITADO as 'NAO', so such a row is open.
        if (contar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE EMPRESA = :EMPRESA AND IDVENDA = :IDVENDA AND NOT (%2)")
                       .arg(tabela, aberta),
                   aVenda)
            > 0)
            return QStringLiteral("Esta venda tem parcelas já quitadas ou com valor recebido: nenhuma parcela foi "
                                  "excluída.");
        // After the check passed, this removes every row of the sale in the table inside the
        // locked transaction.
        Query q(FConexao, QStringLiteral("DELETE FROM %1 WHERE EMPRESA = :EMPRESA AND IDVENDA = :IDVENDA AND (%2)")
                              .arg(tabela, aberta));
        q.param(QStringLiteral("EMPRESA")).setInteger(empresa());
        q.param(QStringLiteral("IDVENDA")).setInteger(aVenda);
        q.execute();
        transacao.commit();
    } catch (const ENFeSomenteLeitura& e) {
        // The draft is no longer editable: its message is returned and nothing was deleted.
        return e.mensagem();
    }
    return {};
}
