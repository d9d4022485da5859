#pragma once

// The settlement and the reversal of one payable (TBaixaTitulo): SPCTAPAGAR_MOVTO moves the
// money out of the user's open register or the title's bank account; the complementary title
// "<DOCUMENTO>-[P]", linked to the title and keeping its chart-of-accounts entry and its purchase
// (IDCOMPRA and ORIGEM), carries the unpaid balance.

#include <QString>

#include "finance/baixa/TBaixaTitulo.h"

using TErroBaixaPagar = TErroBaixa;
using TEdicaoBaixaPagar = TEdicaoBaixa;
using TOperacaoBaixaPagar = TOperacaoBaixa;

class TBaixaContaPagar : public TBaixaTitulo
{
public:
    explicit TBaixaContaPagar(Connection& AConexao);

    // The texts the movement carries.
    [[nodiscard]] static QString HistoricoBaixa(const QString& ADocumento);
    [[nodiscard]] static QString HistoricoEstorno(const QString& ADocumento);
    // The refusal to pay a payable of a purchase its supplier cancelled (CANCELADA_FORNECEDOR):
    // the same text as the database's own refusal (trigger FIN_CTAPAGAR_CANCELADA_NAO_PAGA). It
    // names the purchase window's key for the purchase's state: "Excluir" when never posted
    // (ACompraBaixada false), "Estornar" then "Excluir" when posted.
    [[nodiscard]] static QString MensagemCanceladaFornecedor(const QString& ADocumento, const QString& ANotaFiscal,
                                                             bool ACompraBaixada = false);
    // The complementary title's document.
    [[nodiscard]] static QString DocumentoComplementar(const QString& ADocumento);

protected:
    void executarProcedimento(const TOperacaoBaixa& AOperacao, const TTitulo& ATitulo, const QString& AAcao) override;
    // The value less what was paid of it and discounted (TCalculoBaixa::Resto).
    [[nodiscard]] Currency saldoComplementar(const TTitulo& ATitulo, const TEdicaoBaixa& AEdicao) const override;
    // Due the payment date + 30 days.
    void inserirComplementar(const TTitulo& ATitulo, const TEdicaoBaixa& AEdicao, Currency ASaldo) override;
    void excluirComplementar(const TTitulo& ATitulo) override;
};
