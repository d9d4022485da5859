#pragma once

// The toolbox every module calls: queries on the one connection, database errors turned into
// logged texts, grid formats, receipt and document text, single columns of customers, products,
// carriers, payment methods and the accountant, product prices by reference, and the fiscal
// questions of a sale (which CFOP, same state or not, is the NCM known, IBS/CBS columns, the last
// purchase's fiscal values), the postings of cash, safe, bank and receivables, and the device
// helpers. Class operations only: no instance, no state, no cache.
//
// Look-ups never raise: a failure is logged through TratarErroSQL under the operation's name and
// the neutral value ('' / 0 / False / nothing) comes back, as for "not found". Every value reaches
// SQL as a bound parameter; a column named by the caller is read by name from the row and never
// enters the statement (the reform look-ups take it from a fixed list). Nothing here starts a
// transaction: a caller that needs several statements to succeed together starts one itself.

#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "core/TCompraItemFiscal.h"
#include "platform/devices/TFisPosPrinterModelo.h"
#include "platform/money/Currency.h"
#include "platform/money/Percentage.h"
#include "platform/money/TDateTime.h"

class IItensVendaAberta;
struct TDadosEmpresa;
struct TDadosTerminal;
class TFisNFe;
class Query;
class QueryModel;

class TUtilitarios
{
public:
    TUtilitarios() = delete;

    // --- Queries and SQL errors ------------------------------------------------------------

    // A new query on dmConexao's connection. Raises DbError when there is no data module.
    static void QueryCriar(std::unique_ptr<Query>& aQuery);
    // Closes (a failure to close is ignored) and frees the query; aQuery becomes null.
    static void QueryLiberar(std::unique_ptr<Query>& aQuery);
    // Opens each entry that is not open (closing it first); null entries are skipped and a
    // failing entry is skipped without stopping the loop.
    static void AbrirQueries(const QList<Query*>& aQueries);
    static void AbrirQueries(const QList<QueryModel*>& aQueries);
    // Closes each open entry; null entries and failures are skipped.
    static void FecharQueries(const QList<Query*>& aQueries);
    static void FecharQueries(const QList<QueryModel*>& aQueries);
    // Closes each open entry (an entry that fails to close is skipped) and opens it again (a
    // failure to open is ignored).
    static void AtualizarQueries(const QList<Query*>& aQueries);
    static void AtualizarQueries(const QList<QueryModel*>& aQueries);
    // "Erro em <Operacao>: <message>"; also logs "SQL_ERRO: " + that text as an error in the
    // day's message log (a failure to log is swallowed).
    static QString TratarErroSQL(const QString& Operacao, const std::exception& Erro);

    // --- Grid formats ----------------------------------------------------------------------

    // Gives each column of an active model its display format, edit format and input mask by
    // its database type and, for text, by its name (CPF, CNPJ, CEP, TELEFONE/CELULAR; the first
    // match wins). BIGINT and blob columns stay unformatted; money columns (declared by the
    // window) show "R$ #,##0.00". A null or inactive model is untouched; a failure ends the walk
    // silently, keeping the columns already formatted.
    static void FormataCampo(QueryModel* aDataSet);

    // --- Text and numbers ------------------------------------------------------------------

    // Exactly Tamanho characters: the text then blanks, cut on the right ('' for Tamanho <= 0).
    [[nodiscard]] static QString AlinhaEsquerda(const QString& Texto, int Tamanho);
    // Exactly Tamanho characters: blanks then the text, or its last Tamanho characters.
    [[nodiscard]] static QString AlinhaDireita(const QString& Texto, int Tamanho);
    // "0" in front up to Tamanho characters; a longer text comes back unchanged.
    [[nodiscard]] static QString ZeroEsquerda(const QString& Valor, int Tamanho);
    // The digits of texto as "000.000.000-00" (11) or "00.000.000/0000-00" (14); "0" for more
    // than 15 digits; '' for any other count.
    [[nodiscard]] static QString Formata_CNPJ_CPF(const QString& texto);
    // True when every character is an ASCII digit (True for '').
    [[nodiscard]] static bool EhNumero(const QString& S);
    // Money as typed in pt-BR: every "." removed, the first "," is the decimal point; any text
    // that does not read as a finite number gives 0 ("12.5" gives 125).
    [[nodiscard]] static double StringParaFloat(const QString& aValor);
    // Every occurrence of oldstring (case-sensitive, left to right, never inside an inserted
    // newstring) replaced; an empty oldstring returns Text unchanged.
    [[nodiscard]] static QString SubstituirCampoTexto(const QString& Text, const QString& oldstring,
                                                      const QString& newstring);
    // Valor less / plus nDesconto / nAcrescimo per cent of it; 0 (not Valor) when the
    // percentage is 0 or negative. The percentage amount is exact, rounded once to four
    // decimals by NBR 5891. Raises std::overflow_error out of Currency's range.
    [[nodiscard]] static Currency ValorComDesconto(Currency Valor, Currency nDesconto);
    [[nodiscard]] static Currency ValorComAcrescimo(Currency Valor, Currency nAcrescimo);
    // The value first, then the rate: GetValorPercentual(150, Percentage(1.65)) = 2.4750; the
    // rate's own type makes the swapped order fail to compile. 0 when either is 0 or negative;
    // aValor itself above 100 %; otherwise aPercentual per cent of aValor, computed exactly and
    // rounded once to four decimals by NBR 5891.
    [[nodiscard]] static Currency GetValorPercentual(Currency aValor, Percentage aPercentual);
    // The same amount rounded once to cents instead, for money that is stored or moved.
    [[nodiscard]] static Currency GetValorPercentualCentavos(Currency aValor, Percentage aPercentual);
    // True for an invalid (null) value, a 0 of int/short/float/double/Currency, the zero date
    // (TDateTime 0 or 30/12/1899) and a text of blanks only; never for Boolean or 64-bit
    // integers.
    [[nodiscard]] static bool Empty(const QVariant& xValue);
    [[nodiscard]] static int Dia(TDateTime vData);
    [[nodiscard]] static int Mes(TDateTime vData);
    [[nodiscard]] static int Ano(TDateTime vData);

    // --- Field look-ups (never raise) ------------------------------------------------------

    // A column of the customer / carrier as trimmed text: integers plain, decimals with a
    // decimal comma and no thousands mark, dates "dd/mm/yyyy".
    [[nodiscard]] static QString GetClienteCampo(int nCliente, const QString& slCampo);
    [[nodiscard]] static QString GetTransportadoraCampo(int nTransportadora, const QString& slCampo);
    // CODIGO of the product whose REFERENCIA equals aProduto exactly; 0 when none.
    [[nodiscard]] static int GetIDProduto(const QString& aProduto);
    // A product column by reference first, then by code: the product whose REFERENCIA equals
    // aProduto wins over the one whose CODIGO does. The code is tried when the reference gives
    // a blank text / an integer <= 0 / no row (GetProdutoCampoValor: a row holding 0 is kept).
    [[nodiscard]] static QString GetProdutoCampo(const QString& aProduto, const QString& aCampo);
    [[nodiscard]] static int GetProdutoCampoInteiro(const QString& aProduto, const QString& aCampo);
    [[nodiscard]] static Currency GetProdutoCampoValor(const QString& aProduto, const QString& aCampo);
    // Digits of the CPF_CNPJ of the supplier (CAD_FORNECEDOR) named by FORNECEDOR of the product
    // whose CODIGO is aProduto; '' for a blank code or a product without supplier.
    [[nodiscard]] static QString GetCNPJFabricante(const QString& aProduto);
    [[nodiscard]] static QString GetCNPJContador(int nContabilidade);
    [[nodiscard]] static QString GetFormaPagamento(int aID);
    // TIPO_PAGAMENTO in upper case.
    [[nodiscard]] static QString GetTipoPagamento(int aIDPagamento);
    // True when the customer is blocked for credit sales (BLOQUEADO 'S' or 'SIM'); False also
    // on a database error.
    [[nodiscard]] static bool ChecarCreditoCliente(int nCliente);
    // This machine's identity in place of a volume serial number: the first 8 hexadecimal digits
    // of aArquivoIdentidade (default /etc/machine-id, else /var/lib/dbus/machine-id), upper case;
    // "00000000" when unreadable. FDrive is ignored.
    [[nodiscard]] static QString HDDSerie(const QString& FDrive, const QString& aArquivoIdentidade = {});
    // For the running executable, the program version as "major.minor.patch.build" (missing
    // parts 0); '' for any other file.
    [[nodiscard]] static QString GetVersao(const QString& Arquivo);

    // --- Price references (the reference trimmed and upper-cased; never raise) --------------

    [[nodiscard]] static QString fncReferenciaNome(const QString& sReferencia);
    [[nodiscard]] static bool ValidaReferencia(const QString& sReferencia);
    [[nodiscard]] static bool ValidaReferenciaTabela(int nTabela, const QString& sReferencia);
    // The sale price of the company's product of that reference (references repeat across
    // companies).
    [[nodiscard]] static Currency RetornaReferenciaPrecoVenda(int nEmpresa, const QString& sReferencia);
    [[nodiscard]] static Currency RetornaReferenciaPrecoTabela(int nTabela, const QString& sReferencia);

    // --- Fiscal rules ----------------------------------------------------------------------
    // The company values come from the active company session (EMPRESA, END_UF,
    // NFE_CFOP_DENTRO_ET, NFE_CFOP_FORA_ET). A CFOP of 0 means "none".

    // The customer's own CFOP, else the company's in-state / out-of-state CFOP by the
    // customer's END_UF; 0 for an unknown customer.
    [[nodiscard]] static int GetCFOP(int aCliente);
    [[nodiscard]] static int GetCFOPCliente(int nCliente);
    // The product's CFOP_FORA_ESTADO when the customer's state differs from the company's, else
    // its CFOP_DENTRO_ESTADO; 0 for an unknown customer.
    [[nodiscard]] static int GetCFOPProduto(int aCliente, int aProduto);
    // True for the same state, for an id <= 0, an unknown customer and a database error.
    [[nodiscard]] static bool GetChecarMesmaUF(int aCliente);
    // True when the company's product with that reference has an NCM missing from CAD_NCM.
    [[nodiscard]] static bool ChecarNCMProduto(const QString& aReferencia);
    // The same check for the product of id aProduto (a reference may be shared by older rows).
    [[nodiscard]] static bool ChecarNCMProdutoID(int aProduto);
    // DESCRICAO in upper case, its first 60 characters.
    [[nodiscard]] static QString GetCFOPDescricao(int nCFOP);
    [[nodiscard]] static QString GetCFOPDetalhe(int nCFOP);
    // A column of the active CAD_CST_IBS_CBS row with that id ('' / 0 for an id <= 0 or no
    // row). aCampo must be a column of that table; any other name raises DbError before any
    // SQL runs. Database errors are raised to the caller.
    [[nodiscard]] static QString GetCSTIBSCBSCampo(int aIDCST, const QString& aCampo);
    [[nodiscard]] static Currency GetCSTIBSCBSCampoValor(int aIDCST, const QString& aCampo);
    // A column of the active REFORMA_TRIBUTARIA_NCM link of the CAD_NCM row whose CODIGO is aNCM
    // (as passed); 0 for a blank NCM or no link. aCampo as above; raises database errors.
    [[nodiscard]] static Currency GetAliquotaNCM(const QString& aNCM, const QString& aCampo);
    // The fiscal values of the latest item (latest DATAENTRADA, then purchase) whose IDPRODUTO is
    // aProduto, of a purchase of the active company posted and not cancelled by its supplier, per
    // unit of the product; nothing for a code that is no number, no such purchase or a failure
    // (logged as "GetCompraItemFiscal").
    [[nodiscard]] static std::unique_ptr<TCompraItemFiscal> GetCompraItemFiscal(const QString& aProduto);
    [[nodiscard]] static std::unique_ptr<TCompraItemFiscal> GetItemFiscal(const QString& aProduto);

    // --- Sale-item and stock postings ------------------------------------------------------
    // Defined in zavo_catalogue (catalogue/TUtilitariosVenda.cpp) beside the stock service and
    // the records they use; their callers link it. The company settings come from the active
    // company session, the user and terminal from their sessions (none: 0 and '').
    //
    // The postings below raise their database failure as "Erro em <operation>: <message>" (also
    // logged by TratarErroSQL) and start no transaction: the caller's, when open, decides.

    // DELETE of the sale (its items go with it); nothing for 0.
    static void SQLExcluirVenda(int aID);
    // Deletes item aItemSeq of sale aID whose barcode is aCodigo (a NULL barcode matches '').
    static void SQLCancelarItemVenda(int aID, int aItemSeq, const QString& aCodigo, const QString& aDescricao);
    // Numbers the sale's items 1, 2, 3 ... in their order; nothing for 0 or less.
    static void SQLUpdateNumItem(int aIDVenda);
    // The sale's customer and document; a customer <= 0 or an empty document is stored NULL.
    static void SQLUpdateVendaIDCliente(int aIDVenda, int aIDCliente, const QString& aCPF);
    // The sale's STATUS, through its situation (TTransicaoVenda): exactly 'CANCELADO' is its
    // cancellation and also sets OPERACAO 'CANCELADO'; any other status names no operation and
    // is refused (ERecusaTransicaoVenda) when it would move the sale. Nothing for 0.
    static void SQLUpdateVendaStatus(int aIDVenda, const QString& aStatus);
    // The sales order's STATUS, stored as given; with aStatusAtual only an order in that status
    // changes (a cancelled order is not billed). Nothing for 0.
    static void SQLUpdatePedidoStatus(int aIDPedido, const QString& aStatus, const QString& aStatusAtual = {});
    // The customer's last sale: the issue date of its latest sale in force (VIEW_VENDAS_VIGENTES)
    // in the session company, whichever path made it, and the origin that asked ('PEDIDO' or
    // 'NFE'). Any other origin (also in lower case) raises.
    static void prcRegistrarUltimaVenda(int lnCliente, const QString& lsOrigem);
    // The company's next NFC-e number (NFCE_SEQUENCIA + 1, taken in one statement). Up to 5
    // attempts with a pause between them (see DefinirPausaNumeroNFCe); then raises "Erro ao obter
    // número NFCe após 5 tentativas: " + the last failure. A counter that is empty or negative is
    // left as it is and raises at once, naming the company and the value and saying where to
    // correct it. Inside a caller's open transaction the company row stays locked until that
    // transaction ends.
    [[nodiscard]] static int GetNumeroNFCe(int aIDLoja);
    // The company's last NFC-e number (NFCE_SEQUENCIA), its row locked until the caller's
    // transaction ends: no terminal takes a number meanwhile (GetNumeroNFCe waits for the
    // commit). Attempts and failures as GetNumeroNFCe.
    [[nodiscard]] static int TravarSequenciaNFCe(int aIDLoja);
    // The pause in milliseconds before each new attempt of GetNumeroNFCe; an empty function
    // restores the default, a random 200 to 699 ms.
    static void DefinirPausaNumeroNFCe(std::function<int()> aPausa);

    // The gross of a sale item: quantity × unit price, rounded once to two decimals by NBR 5891.
    // The item row (VLR_BRUTO), the sale's totals and the NFC-e's vProd all take it from here, so
    // the receipt, the sale and the document add up.
    [[nodiscard]] static Currency ValorBrutoItem(Currency aQtde, Currency aValorUnit)
    {
        return Currency::multiplicarDividirABNT(aQtde, aValorUnit, Currency(1), 2);
    }
    // The CFOP of a counter sale and of an item whose product names none: the company's
    // NFCE_CFOP_DENTRO_ET when set, else the terminal's "CFOP padrão para NFC-e" (NFCE_CFOP), else 0.
    [[nodiscard]] static int CFOPPadraoNFCe(const TDadosEmpresa& aEmpresa, const TDadosTerminal& aTerminal);
    // One VENDAS_ITENS row from the product row aTblProduto stands on (a SELECT * of
    // CAD_PRODUTOS, or the point of sale's product query, with the CUSTOM_ columns). A negative
    // quantity becomes 1; aValorUnit > 0 replaces the price; aAliqDesconto > 0 replaces the
    // promotion. VLR_BRUTO is ValorBrutoItem, the discount (and each tax-burden figure) a
    // percentage of the exact quantity × price rounded once to 2 decimals, VLR_TOTAL their
    // difference. aDescontoAcordado, when given, is the item's discount amount as agreed (an
    // imported order's item, 0 included): neither the promotion nor the percentage's amount
    // replaces it. With the tax reform on, a product
    // without an IBS/CBS situation is refused with the "Configuração Obrigatória" message. False
    // on any failure, logged and shown (a refusal of the database as its sentence); never raises.
    [[nodiscard]] static bool SQLInserirItemVenda(int aIDEmpresa, int aIDVenda, int aItemSeq, Currency aQtde,
                                                  const Query& aTblProduto, bool aBalanca, Currency aValorUnit,
                                                  Currency aAliqDesconto,
                                                  std::optional<Currency> aDescontoAcordado = std::nullopt);
    // Re-discounts item mItem of the open sale: the product's promotion plus aPercDesc per cent of
    // the item's exact quantity × unit price, each rounded once, capped at its gross
    // (ValorBrutoItem). An
    // amount typed at the counter (aValorDesconto) is taken to the cent in place of the
    // percentage's amount; aPercDesc is then only stored. False without a message for an unknown
    // reference; "Item não encontrado na venda" for an unknown item; never raises.
    [[nodiscard]] static bool SQLUpdateDescontoItem(int mIDVenda, int mItem, const QString& mIDProduto,
                                                    Currency aPercDesc,
                                                    std::optional<Currency> aValorDesconto = std::nullopt);
    // The items SQLUpdateDescontoItem edits: the installed ones, else the VENDAS_ITENS rows.
    [[nodiscard]] static IItensVendaAberta& ItensVendaAberta();
    // The point of sale installs its own; nullptr restores the default.
    static void DefinirItensVendaAberta(IItensVendaAberta* aItens);

    // The stock exit of one sold item through the stock service (company settings); on refusal
    // shows "Erro ao movimentar estoque: " + the reason and gives False.
    [[nodiscard]] static bool MovimentarEstoqueVenda(int aProdutoID, Currency aQuantidade, Currency aValorUnitario,
                                                     const QString& aNumeroVenda, int aUsuarioID,
                                                     const QString& aOrigemTela);
    // The stock return of one cancelled item (stored as cancelled, subtype 'DEVOLUCAO'); on
    // refusal shows "Erro ao estornar estoque: " + the reason and gives False.
    [[nodiscard]] static bool EstornarEstoque(int aProdutoID, Currency aQuantidade, Currency aValorUnitario,
                                              const QString& aNumeroVenda, int aItemVenda, int aUsuarioID);
    // Returns the stock of every item of the sale (also items imported from a sales order, and
    // again on a second call), all items or none, in the caller's open transaction or one of its
    // own; items of quantity <= 0 or of a missing product are skipped. False without a message for
    // a sale without items; on failure "Erro ao cancelar estoque: " + the reason, titled "Erro".
    [[nodiscard]] static bool CancelarEstoqueVenda(int aIDVenda, const QString& aOrigemCancelamento,
                                                   const QString& aMotivoCancelamento);
    // Returns to stock what the sale's own stock movements took out and did not bring back (its
    // exits, less its cancelled items and any earlier return of the sale): nothing for a sale
    // whose items never left the stock (an NF-e of the wizard), and nothing a second time. Rows
    // as CancelarEstoqueVenda writes them, in the caller's transaction or one of its own. False
    // only on failure, with the same message.
    [[nodiscard]] static bool DevolverSaidasVenda(int aIDVenda, const QString& aOrigemCancelamento,
                                                  const QString& aMotivoCancelamento);

    // --- Cash, safe, bank and receivable postings --------------------------------------------
    // Each joins dmConexao's FDTransacao when the caller started it, else commits at once; none
    // starts, commits or rolls back the caller's transaction. A failure is logged through
    // TratarErroSQL under the operation's name and raised with that text ("Erro em <operation>:
    // <message>"), as DbError with the database's codes when the database refused. The company
    // is the active company session's. Dates
    // written as "today" and times as "now" come from the program's clock.

    // One CAIXA_MOVIMENTO row of today; FORMA_PAGTO, ID_VENDA, ID_BANDCARTAO, NOTAFISCAL and
    // ID_CLIENTE only when their argument is above 0. aVencimento, aOrigemVenda and aPlanoConta
    // are not stored (PLN_CONTA is '0'); DOCUMENTO is the sale id as text.
    static void SQLInserirControleCaixa(int aIDVenda, int aIDNF, int aCliente, const QString& aTerminal,
                                        int aIDOperador, TDateTime aVencimento, Currency aValorDebito,
                                        Currency aValorCredito, const QString& aOrigemVenda, const QString& aEspecie,
                                        const QString& aQuitado, int aPlanoConta, const QString& aTipoMovimento,
                                        const QString& aDC, const QString& aHistorico, int aIDBandeira, int aIDCaixa,
                                        int aIDPagamento);
    // One CONTA_CORRENTE_MOVIMENTO row of today. An effective movement (aQuitado 'SIM') also moves
    // the account's SALDO by credit less debit, in the same transaction. An account that is not
    // the active company's is refused ("A conta corrente <n> não pertence à empresa <e>...") and
    // nothing is written. ID_VENDA is aIDVenda when above 0 (a sale's PIX), else NULL.
    static void SQLInserirValorBanco(TDateTime aVencimento, Currency aValorDebito, Currency aValorCredito,
                                     const QString& aQuitado, int aPlanoConta, const QString& aDC,
                                     const QString& aHistorico, const QString& aDocumento, const QString& aTerminal,
                                     int aIDConta, int aIDOperador, int aIDVenda = 0);
    // True when bank account aIDConta exists and belongs to company aEmpresa: the one rule of
    // whose money an account holds (the database refuses a movement that breaks it).
    [[nodiscard]] static bool ContaCorrenteDaEmpresa(int aIDConta, int aEmpresa);
    // One COFRE_MOVIMENTO row: ESPECIE is aDocumento, ID_CAIXA aPlanoConta read as an integer
    // (NULL when it is none), CONFERIDO aQuitado, HORA_MOVIMENTO now as "hh:nn:ss".
    static void SQLInserirValorCofre(TDateTime aVencimento, Currency aValorDebito, Currency aValorCredito,
                                     const QString& aQuitado, const QString& aPlanoConta, const QString& aDC,
                                     const QString& aHistorico, const QString& aDocumento, const QString& aTerminal,
                                     int aIDConta, int aIDOperador);
    // Moves the running totals of the company's safe in one UPDATE, each relative to its stored
    // value. Raises DbError "Erro ao atualizar saldo do cofre: " + reason, keeping the database's
    // codes (a lock conflict stays one); an unknown safe gives the reason "Falha ao atualizar
    // saldo do cofre!".
    static void AtualizarSaldoCofre(int aIDCofre, Currency aValorDebito, Currency aValorCredito,
                                    const QString& aEspecie, const QString& aTipoMovimento);
    // Nothing when aCaixa <= 0.
    static void SQLExcluirCaixaCofre(int aCaixa, int aEmpresa);
    // Nothing when aIDCaixa is 0.
    static void SQLUpdateCofreConferido(int aIDCaixa, const QString& aStatus);
    // The remainder of title nTituloOrigem (its CODIGO) after a partial receipt: any action but
    // 'D' inserts the complementary receivable "<nDocumento>-(P)" linked to that title
    // (ID_TITULO_ORIGEM) and to its sale nIdVenda (none when <= 0); wAcao 'D' deletes the
    // company's complementary receivable linked to that title, whatever its document, date or
    // party. The remainder keeps its title's chart-of-accounts entry: the classification
    // nPlanoConta (PLANO_CONTAS) and the entry's CODIGO nIdPlanoConta (ID_PLANO_CONTA, none when
    // <= 0), by which the income statement counts what is paid of it; and the charges the title's
    // payment left unpaid, which the statement counts in it (ENCARGOS_LEVADOS, JUROS_LEVADOS). Raises
    // InvalidOperationError for a title <= 0.
    static void pContasReceberBaixaParcial(int ncliente, int nVendedor, TDateTime nData, TDateTime nVencimento,
                                           const QString& nNotafiscal, const QString& nDocumento,
                                           Currency nNovoValor, const QString& nPlanoConta, int nforma_pagto,
                                           const QString& wAcao, int nTituloOrigem, int nIdVenda,
                                           int nIdPlanoConta = 0);
    // The same for a payable (document nDocumento as given): insert, or with 'D' delete the
    // company's complementary payable linked to title nTituloOrigem. The remainder carries its
    // title's purchase as a receivable's carries its sale: nIdCompra (IDCOMPRA, none when <= 0)
    // and the purchase line nOrigem ('COMPRA' or 'FRETE'; none when empty), so every figure that
    // leaves a purchase's payables out (the income statement counts the purchase by its total)
    // leaves its remainders out too; its carried charges are written as a receivable's;
    // nMantida writes MANTIDA_FORNECEDOR 'SIM' (its title was kept after its supplier's
    // cancellation).
    static void pContasPagarBaixaParcial(int nfornecedor, TDateTime nData, TDateTime nVencimento,
                                         const QString& nNotafiscal, const QString& nDocumento, Currency nNovoValor,
                                         const QString& nPlanoConta, int nforma_pagto, const QString& shitorico,
                                         const QString& wAcao, int nTituloOrigem, int nIdPlanoConta = 0,
                                         int nIdCompra = 0, const QString& nOrigem = QString(),
                                         bool nMantida = false);
    // Cancels the sale's open receivables ('CENCELADO', MOTIVO_BAIXA 999); settled ones keep
    // their payment. Logged as "CancelarParcelas".
    static void CencelaParcela(int AIdVenda);
    // Delete the company's receivables / card receivables of the sale; nothing when <= 0. A settled
    // receivable or card row stays (its money already reached a register or an account).
    static void SQLExcluirCtaReceber(int aIDVenda);
    static void SQLExcluirCtaCartao(int aIDVenda);
    // The condition (on a FIN_CTARECEBER row) of a title received: settled with a payment date, so
    // its money reached a register or an account. The counter's own down payment, written paid
    // (its value) with no date until the sale's money is posted, is not one before that: it goes,
    // or follows the sale, with the sale's other instalments.
    [[nodiscard]] static QString CondicaoReceberRecebido();
    // The condition (on a row of VIEW_FIN_CTARECEBER) of a title the receivables' figures count
    // (the statement, the customer register): received by CondicaoReceberRecebido, or closed
    // otherwise (cancelled with its sale), or open and owed (of no sale or of a sale in force,
    // VIEW_CTARECEBER_VIGENTES). A down payment whose sale's money is not posted yet is neither
    // received nor owed: it counts once its sale posts it.
    [[nodiscard]] static QString CondicaoReceberContado();
    // The condition (on a FIN_CARTAO row) of a card row settled: its money is in the bank.
    [[nodiscard]] static QString CondicaoCartaoBaixado();
    // Sum of VALOR of the company's receivables of the sale and species, complementary titles
    // left out; 0 for an id <= 0, nothing found or a failure (logged, not raised).
    [[nodiscard]] static Currency SQLGetValorParcelas(int aIDVenda, const QString& aTipo);

    // --- Fiscal-document helpers ---------------------------------------------------------------

    // The four SSL libraries of the component's general configuration by the name, trimmed and
    // upper-cased: OPENSSL, CAPICOM, WINCRYPT or '' (all of them run on OpenSSL, libcurl and
    // xmlsec here). Any other name raises InvalidArgumentError "Tipo de SSL não reconhecido: "
    // + the name as passed, leaving the libraries as they were.
    static void SetCertificadoDigital(TFisNFe& aFisNFe, const QString& aTipoSSL);
    // LT_TLSv1_2 (exactly TLS 1.2) for exactly 'LT_TLSV1_2', else LT_all (TLS 1.2 or later).
    static void SetCertificadoSeguranca(TFisNFe& aFisNFe, const QString& aTipoSSL);
    // Now as "yyyymmddhhnnss".
    [[nodiscard]] static QString GerarLoteNFe();
    // Now as "yymmddhhnn" read as a 64-bit number (2512111530 at 11/12/2025 15:30).
    [[nodiscard]] static qint64 GetLoteInteger();
    // Stores the active company's NFE_ULTNSU and reloads the company session (its current
    // terminal stays). A failure is logged, not raised: the older NSU stays.
    static void GetNumeroultNSU(const QString& ultNSU);
    // Points aQuery at the company's instalments of the sale (VIEW_FATURAS, by emission, due
    // date and document) and opens it. A failure is logged and raised as a posting's.
    static void GetFaturaNFe(Query& aQuery, int aIDEmpresa, int aIDVenda);
    // E-mails the sale's signed XML (NFE_ARQUIVO) to the customer, with the DANFE's PDF when a
    // printer is linked (kept on disk), under the wait box: only when the company's
    // EMAIL_NFE_ENVIA is not 'NAO' or aManual, and the component's mail has a host; only for a
    // fiscal document (TDocumentoFiscal: never a denied or rejected one, whose reason is told when
    // aManual). A missing address or file is told to the user; a sending failure reaches the
    // caller after the wait box closed.
    static void EnviarEmailNF(int aVenda, TFisNFe& FisNFe1, bool aManual);
    // The same to the accountant's EMAIL_ENVIA_XML_EMAIL, without PDF, only when EMAIL_ENVIA_XML
    // is 'SIM'.
    static void EnviarEmailNFContador(int aVenda, TFisNFe& FisNFe1, bool aManual);

    // --- Device helpers ------------------------------------------------------------------------

    // The receipt printer's model by its name, without regard to case; ppTexto for '' and for
    // any name it does not know.
    [[nodiscard]] static TFisPosPrinterModelo StrToModeloPosPrinter(const QString& aModelo);
    // True when a TCP connection to the host and port of config.ini ([PARAMETROS]
    // VerificarInternetHost, VerificarInternetPorta; a public web host on port 80 by default)
    // opens within 1000 ms, the name's resolution included (VerificarInternetDNS, "ip[:port]",
    // names a DNS server to ask in place of the system's); closed at once. Never raises.
    [[nodiscard]] static bool CheckInternet();
    // Shows the text on the receipt preview with the current terminal's printer model and port,
    // modally. Raises InvalidOperationError when no preview is installed.
    static void PDVVisualizar(const QStringList& aTexto);
    // The company header, the title and the text on the receipt preview.
    static void ImprimirDiversos(const QString& aTitulo, const QString& aTexto);
};
