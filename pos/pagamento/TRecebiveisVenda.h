#pragma once

// The receivables a sale's payment leaves for the finance module: store-credit instalments and
// cheques in FIN_CTARECEBER, card instalments in FIN_CARTAO, and the totals the payment screen
// reads back from them. Each set of rows is written, or deleted, in one transaction.

#include <functional>
#include <memory>
#include <optional>

#include <QDate>
#include <QString>
#include <QStringList>

#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/money/Currency.h"
#include "platform/money/Errors.h"
#include "pos/pagamento/GerarParcelas.h"

class TdmConexao;

// The sale's columns the receivables copy.
// A payment row refused because the sale's payments other than cash would pay more than its
// total; nothing was written.
class TPagamentoAcimaDoTotal : public InvalidOperationError
{
public:
    using InvalidOperationError::InvalidOperationError;
};

struct TVendaPagamento
{
    int CODIGO = 0;
    int ID_CLIENTE = 0;
    int ID_VENDEDOR = 0;
    int ID_FORMAPAGTO = 0;
    int NUMERO_NOTAFISCAL = 0;
    QDate EMISSAO;
};

// What a card transaction adds to each of its instalment rows.
struct TDadosCartao
{
    QString TIPO_CARTAO;            // 'DEBITO' or 'CREDITO'
    QString ESPECIE;                // 'CARTAO DEBITO' or 'CARTAO CREDITO'
    int FORMA_PAGTO = 0;            // the method chosen in the dialog
    int CARTAO_BANDEIRA = 0;        // the brand's IDFIS
    QString CARTAO_NSU;
};

// A cheque as the operator types it.
struct TChequeDigitado
{
    QString CHQ_BANCO, CHQ_AGENCIA, CHQ_CONTA_CORRENTE, DOCUMENTO, CHQ_EMITENTE;
    QDate VENCIMENTO;
    Currency VALOR;
};

class TRecebiveisVenda
{
public:
    explicit TRecebiveisVenda(TdmConexao& conexao);

    // The history of every receivable of the sale.
    [[nodiscard]] static QString Historico(int idVenda);

    // The sale's row, or nothing when it is gone.
    [[nodiscard]] std::optional<TVendaPagamento> LerVenda(int idVenda) const;
    // The schedule of method `idForma` when its TIPO_PAGAMENTO is one of `tipos`, else nothing.
    [[nodiscard]] std::optional<TPrazosFormaPagto> LerPrazos(int idForma, const QStringList& tipos) const;

    // Sums of the sale's rows in the active company: FIN_CTARECEBER of one species, and the open
    // (QUITADO other than 'SIM') FIN_CARTAO rows of one species.
    [[nodiscard]] Currency TotalReceber(int idVenda, const QString& especie) const;
    [[nodiscard]] int ContarReceber(int idVenda, const QString& especie) const;
    [[nodiscard]] Currency TotalCartao(int idVenda, const QString& especie) const;
    [[nodiscard]] int ContarCartao(int idVenda) const;
    // The part of the sale the same rows pay: each set split by a method (the store-credit
    // instalments of one method; one card transaction: species, CNPJ, NSU, brand and method, as
    // the NFC-e groups it) counts ValorCoberto of its sum, its surcharge left out. Cheques carry
    // none.
    [[nodiscard]] Currency CobertoReceber(int idVenda, const QString& especie) const;
    [[nodiscard]] Currency CobertoCartao(int idVenda, const QString& especie) const;
    // What the sale has recorded as received, one line per kind as the cashier reads it ("PIX
    // confirmado: R$ 20,00", "Cartão de Débito NSU 777: R$ 30,00", each cheque); empty for none.
    [[nodiscard]] QStringList PagamentosGravados(int idVenda) const;
    // The lines a question that drops the sale's payments adds (the sale screen's F6, the payment
    // screen's F11 and Esc): each payment recorded, as PagamentosGravados gives them, and what to
    // hand back; empty for none.
    [[nodiscard]] static QString TextoPagamentosDescartados(const QStringList& aRecebidos);
    // What the sale's stored rows other than cash pay of it (store credit, cheques and both card
    // kinds, each as the payment screen counts it) plus the PIX its row records.
    [[nodiscard]] Currency CobertoSemDinheiro(int idVenda) const;
    // The refusal of a payment row that would take the sale's payments other than cash above its
    // total: change comes from cash only, so nothing else may pay more than is owed.
    [[nodiscard]] static QString MensagemAcimaDoTotal(Currency aCoberto, Currency aTotal);

    // Every write and deletion below runs in one transaction (the caller's when one is open) that
    // locks the sale's row first and goes on only while the sale takes payments
    // (TPagamentosVenda); otherwise it raises TVendaSemPagamentos (TPagamentosVenda::Mensagem)
    // and writes nothing. Every write of a payment row (instalments, card instalments, a cheque,
    // an instalment's amount edited) then reads, under that lock and before its commit, what the
    // sale's rows other than cash pay with it: above the sale's total it raises
    // TPagamentoAcimaDoTotal (MensagemAcimaDoTotal) and writes nothing, however the dialog that
    // asked is left afterwards.

    // Store-credit instalments ('CREDITOLOJA'), all rows in one transaction with the sale's row
    // locked, naming the customer the sale names under that lock; false (nothing written) when the
    // sale already has them. The checkpoint
    // "pagamento.parcela.gravada" follows each row. Raises on a database failure (nothing written).
    [[nodiscard]] bool GravarParcelas(const TVendaPagamento& venda, const TResultadoParcelas& parcelas);
    // Card instalments, likewise (checkpoint "pagamento.cartao.gravada"), and a cheque: each under
    // the sale's lock, naming the customer the sale names under it.
    void GravarParcelasCartao(const TVendaPagamento& venda, const TResultadoParcelas& parcelas,
                              const TDadosCartao& cartao);
    void InserirCheque(const TVendaPagamento& venda, const TChequeDigitado& cheque);
    void ExcluirCheque(int idVenda, int codigo);

    // Every FIN_CTARECEBER row of the sale (any species) not yet received, in one transaction.
    void ExcluirReceber(int idVenda);
    // The sale's store-credit instalments ('CREDITOLOJA') not yet received, likewise: its cheques
    // and other receivables stay.
    void ExcluirParcelasCrediario(int idVenda);
    // Every FIN_CARTAO row of the sale, in one transaction with the rows locked; a row the office
    // settled (its money is in the bank) is never deleted: InvalidOperationError
    // MensagemCartaoBaixado and nothing deleted; a row another terminal holds past the lock's wait
    // is told by name ("Outro terminal está gravando a parcela de cartão 7 da venda 12; ..."), a
    // lock conflict. Checkpoint "pagamento.cartao.excluida" before the commit.
    void ExcluirCartao(int idVenda);
    // The card rows of one card transaction of the sale (its NSU, empty for none), likewise: the
    // sale's other cards stay.
    void ExcluirCartaoNSU(int idVenda, const QString& nsu);
    // An instalment's due date, document and amount edited in the dialog's grid (the down payment
    // keeps its value as paid), under the rule above. The down payment's due date is the sale's
    // day: moving it raises InvalidOperationError MensagemEntradaNoAto, nothing written.
    void AlterarParcela(int idVenda, int codigo, const QDate& vencimento, const QString& documento, Currency valor);
    static const QString MensagemEntradaNoAto;
    static const QString MensagemCartaoBaixado;
    // Clears the sale's payments: its receivables and card rows deleted and its payment columns
    // (VALORRECEBIDO ... VLR_PIX, CARTAO_NUMERO_AUTORIZACAO) zeroed, inside the caller's
    // transaction when one is open, else in one of its own. Raises on a failure, and as
    // ExcluirCartao does when a card row was settled (nothing cleared).
    void DescartarPagamentos(int idVenda);
    // Adds the PIX the payment screen just confirmed (AValor, that one payment) to the sale's,
    // under the sale's lock while it takes payments, so that every row written after it counts it
    // against the total; the sale's PIX as the row holds it after. Raises as DescartarPagamentos
    // does when the sale takes no payments any more, and when the sale's payments would pass its
    // total (nothing written).
    Currency GravarPIX(int idVenda, Currency valor);
    // Records the cash the payment screen took so far (its running sum, handed over: VALORDINHEIRO,
    // TROCO 0 until F5 splits it) on the sale, under its lock while it takes payments, so that a
    // restore after a kill finds it and names it.
    void GravarDinheiro(int idVenda, Currency valor);
    // The sale's rows an older version wrote as a down payment paid at the counter although their
    // due date was moved off the sale's day (QUITADO 'SIM', not yet posted): each becomes an
    // instalment owed (a paid title is never reopened in place: the row is written again owed and
    // the paid one deleted), under the sale's lock while it takes payments. Gives one line per
    // row made owed, as the cashier reads it; empty for none.
    QStringList TornarDevidasEntradasMovidas(int idVenda);
    // The same clearing, for the settlement of a sale the cashier gave up and for a denial
    // (TResolucaoVendaNFCe): inside the caller's transaction, which holds the sale's row locked in
    // the state it settles the sale from, before the outcome leaves that state (or, a denial,
    // after the sale left force for good). It asks nothing of the situation: the caller decided.
    void DescartarNaResolucao(int idVenda);
    // Writes the sale's customer and payment method (0 writes NULL), and in the same transaction,
    // with the sale's row and its titles locked, the customer of every receivable and card row of
    // the sale, so that the sale and its titles name one customer (checkpoint
    // "pagamento.cliente.titulos" before the commit). Refused with InvalidOperationError
    // (nothing written) when a title naming another customer was received or settled in the
    // office, or is being so on another terminal (MensagemClienteBaixado; the counter's own down
    // payment does not count), or when the customer is cleared while store-credit instalments
    // exist (MensagemClienteRetirado), or when the sale is no longer 'ABERTO'
    // (TTravaVenda::MensagemMudou).
    void GravarClienteForma(int idVenda, int idCliente, int idForma);
    // The customer identified on the sale screen: the sale's customer and document (empty writes
    // NULL), its titles rewritten or the change refused as GravarClienteForma does.
    void GravarClienteDocumento(int idVenda, int idCliente, const QString& documento);
    static const QString MensagemClienteBaixado;
    static const QString MensagemClienteRetirado;
    // The customer the sale's receivables and card rows name; 0 when none names one.
    [[nodiscard]] int ClienteDosTitulos(int idVenda) const;

private:
    // Runs AEscrita (one transaction of its own that locks the sale's row first) and, when it
    // waited on a row another terminal held until that terminal's commit, runs it again from the
    // start; its result. Each public write above is its ...UmaVez below run so.
    bool postar(const std::function<bool()>& AEscrita);
    [[nodiscard]] bool gravarParcelasUmaVez(const TVendaPagamento& venda, const TResultadoParcelas& parcelas);
    void gravarParcelasCartaoUmaVez(const TVendaPagamento& venda, const TResultadoParcelas& parcelas,
                                    const TDadosCartao& cartao);
    void inserirChequeUmaVez(const TVendaPagamento& venda, const TChequeDigitado& cheque);
    void excluirChequeUmaVez(int idVenda, int codigo);
    void excluirReceberUmaVez(int idVenda);
    void excluirCartaoUmaVez(int idVenda);
    void excluirCartaoNSUUmaVez(int idVenda, const QString& nsu);
    void alterarParcelaUmaVez(int idVenda, int codigo, const QDate& vencimento, const QString& documento, Currency valor);
    Currency gravarPIXUmaVez(int idVenda, Currency valor);
    void descartarPagamentosUmaVez(int idVenda);
    void excluirParcelasCrediarioUmaVez(int idVenda);
    void gravarDinheiroUmaVez(int idVenda, Currency valor);
    [[nodiscard]] QStringList tornarDevidasEntradasMovidasUmaVez(int idVenda);
    void gravarClienteUmaVez(int idVenda, int idCliente, const QString& coluna,
                             const std::function<void(Parameter&)>& valor);
    // Locks the sale's row in the open transaction, refused unless it takes payments; the
    // customer it names under that lock.
    int travarVenda(const TVendaPagamento& venda);
    // The deletions and the clearing themselves, in the caller's transaction, asking nothing.
    void excluirReceber(int idVenda, const QString* especie = nullptr);
    void excluirCartao(int idVenda, const QString* nsu = nullptr);
    // Raises TPagamentoAcimaDoTotal when the sale's rows other than cash pay more than its total.
    void exigirDentroDoTotal(int idVenda) const;
    void descartar(int idVenda);
    // The sale's customer and one more of its columns (`valor` binds it) written, and its titles
    // with them, in one transaction.
    void gravarCliente(int idVenda, int idCliente, const QString& coluna, const std::function<void(Parameter&)>& valor);
    // The customer of the sale's titles rewritten, or the refusals of GravarClienteForma.
    void reescreverClienteTitulos(int idVenda, int idCliente);
    // Locks the sale's card rows by ascending code; raises MensagemCartaoBaixado when one is settled,
    // and a lock conflict naming the row when another terminal holds one past the lock's wait.
    void exigirCartoesEmAberto(int idVenda);
    [[nodiscard]] Field Agregado(const char* expressao, const char* tabela, int idVenda, const QString& especie) const;

    TdmConexao& FConexao;
    mutable std::unique_ptr<Query> FConsulta;
};
