#pragma once

// The settlement (receipt) and the reversal of one receivable (TBaixaTitulo):
// SPFIN_CTARECEBER_BAIXAR books the amount received into the user's open register, the title's
// bank account or, with 'NAO', nowhere; the complementary title "<DOCUMENTO>-(P)", linked to the
// title and to its sale and keeping its chart-of-accounts entry, carries what is still owed. A
// receipt whose amount plus discount equals
// the value is marked 'RECEBIDO'.
//
// Money goes back only the way it came: a title received with its sale (the counter's down
// payment, settled with the sale: VIEW_CTARECEBER_PAGO_COM_VENDA) has its money in the sale's
// own movement, not in a movement of its own, so its reversal is refused (RecusaEstorno, checked
// again under the title's lock; the database's trigger FIN_CTARECEBER_PAGO_COM_VENDA refuses
// every other path). It leaves with its sale, and the refusal names the list and key that
// cancel the sale.

#include <QString>

#include "finance/baixa/TBaixaTitulo.h"

// The receipt's amounts at two decimals (NBR 5891): the title's value, the part of it received
// (the amount received less its charges, plus the discount), and the balance still owed.
struct TValoresRecebimento
{
    Currency Real;
    Currency Recebido;
    Currency Saldo;
};

class TBaixaContaReceber : public TBaixaTitulo
{
public:
    explicit TBaixaContaReceber(Connection& AConexao);

    [[nodiscard]] static TValoresRecebimento Valores(Currency AValor, Currency APago, Currency ADesconto,
                                                     Currency ADespesas = Currency(0));
    // The texts the movement carries (the customer after " - ", possibly empty).
    [[nodiscard]] static QString HistoricoBaixa(const QString& ADocumento, const QString& ANomeCliente);
    [[nodiscard]] static QString HistoricoEstorno(const QString& ADocumento, const QString& ANomeCliente);
    // The complementary title's document.
    [[nodiscard]] static QString DocumentoComplementar(const QString& ADocumento);
    // Why title ACodigo may not be reversed, as it reads now on AConexao: received with its sale,
    // the message names the sale and where it is cancelled (the list, its tab and key); empty
    // when the title may be reversed.
    [[nodiscard]] static QString RecusaEstorno(Connection& AConexao, int ACodigo);

protected:
    void executarProcedimento(const TOperacaoBaixa& AOperacao, const TTitulo& ATitulo, const QString& AAcao) override;
    [[nodiscard]] Currency saldoComplementar(const TTitulo& ATitulo, const TEdicaoBaixa& AEdicao) const override;
    // Due the receipt date + 30 days; customer and seller only when above 0.
    void inserirComplementar(const TTitulo& ATitulo, const TEdicaoBaixa& AEdicao, Currency ASaldo) override;
    void excluirComplementar(const TTitulo& ATitulo) override;
    [[nodiscard]] QString colunasEdicao(const TTitulo& ATitulo, const TEdicaoBaixa& AEdicao) const override;
    [[nodiscard]] QString recusaEstorno(const TTitulo& ATitulo) override;
};
