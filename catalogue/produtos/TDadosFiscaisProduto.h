#pragma once

// What a product must carry before it goes into a fiscal document (NFC-e at the counter, NF-e):
// an NCM that the NCM table knows and the PIS and COFINS tax situations, and no IBS or CBS rate
// on an IBS/CBS situation whose items carry no IBS/CBS group (the rate would be charged and never
// declared). A refusal names the
// product and the field to correct, in the words of the product form, so the cashier and the
// owner read the cause instead of a failed transmission.

#include <optional>

#include <QString>

#include "platform/money/Currency.h"

class Connection;

class TDadosFiscaisProduto
{
public:
    TDadosFiscaisProduto() = delete;

    struct TProduto
    {
        QString DESCRICAO;
        QString REFERENCIA;
        QString ID_NCM;
        int ID_CST_PIS = 0;
        int ID_CST_COFINS = 0;
        // The IBS/CBS situation (CAD_CST_IBS_CBS.ID, 0 for none) and the rates set beside it.
        int ID_CST_IBS_CBS = 0;
        Currency ALIQ_IBS_UF, ALIQ_IBS_MUN, ALIQ_CBS;
        // The ICMS situation (CAD_CST_ICMS.ID, "00" when none) and the Simples one
        // (CAD_CSOSN_ICMS.ID, 0 for none).
        int ID_CST_ICMS = 0;
        int ID_CSOSN_ICMS = 0;
        // The CEST (CAD_PRODUTOS.ID_CEST), as typed.
        QString ID_CEST;
        // The ICMS rate and the substitution's value-added margin ("MVA (%)", ALIQ_ICMS1) an
        // item takes from the product.
        Currency ALIQ_ICMS, ALIQ_ICMS1;
    };

    // The first thing missing or unknown, as the text shown to the person; empty when the
    // product may be issued.
    [[nodiscard]] static QString Falha(Connection& AConexao, const TProduto& AProduto);
    // The same for the products of the sale's items, in item order: the first failure; with
    // AModelo above 0, FalhaICMS for that model and regime ARegime, and on an NFC-e each item's
    // CFOP.
    // On an NFC-e of the Simples Nacional, each item's ICMS as rung up against the product's now
    // (FalhaICMSSimplesDoItem).
    // ACadastro false leaves Falha out (the NF-e wizard, whose products' NCM and PIS/COFINS the
    // document's own check judges).
    // ACreditoSN is the company's Simples Nacional credit rate the document will declare; when
    // absent it is read now (AliquotaCreditoSimples).
    [[nodiscard]] static QString FalhaDaVenda(Connection& AConexao, int AVenda, int AModelo = 0, int ARegime = 0,
                                              bool ACadastro = true, std::optional<Currency> ACreditoSN = std::nullopt);
    // What a document of model AModelo (55 NF-e, 65 NFC-e) of a company under tax regime ARegime
    // (REGIME_TRIB: 1 and 4 declare a CSOSN, the others a CST) cannot carry of the product's ICMS
    // situation, named with the field to correct; empty when it can. Refused: a situation the
    // product register does not know, the single-phase fuel situations (02, 15, 53, 61), whose
    // amounts the program does not compute, on an NFC-e what the authority refuses on one
    // (CST 10, 30, 50, 51, 70; CSOSN 101, 201, 202, 203), and a situation of substitution
    // (CST 10, 30, 60, 70; CSOSN 201, 202, 203, 500) without the product's CEST. On an NF-e of the
    // Simples Nacional: CSOSN 101 and 201 while the company's credit rate ACreditoSN is empty, and
    // CSOSN 201, 202 and 203 without the rate and margin their substitution is computed with.
    // Item AItem of an NFC-e of the Simples Nacional, rung up with rate AAliquotaItem and ICMS
    // AICMSItem: the document declares the product's CSOSN now with those amounts, so only a
    // CSOSN 900 product's item carries an ICMS, at the product's rate. Empty when they agree, else
    // the refusal naming the item and the key that removes it.
    [[nodiscard]] static QString FalhaICMSSimplesDoItem(const TProduto& AProduto, int AItem, Currency AAliquotaItem,
                                                        Currency AICMSItem);
    [[nodiscard]] static QString FalhaICMS(const TProduto& AProduto, int AModelo, int ARegime, Currency ACreditoSN);
    // The Simples Nacional credit rate of the session's company as CONFIG_EMPRESAS holds it now
    // on AConexao (0 when empty or when no company is chosen): what a CSOSN 101 or 201 item declares.
    [[nodiscard]] static Currency AliquotaCreditoSimples(Connection& AConexao);
    // The CFOP ACFOP on an item of an NFC-e: empty when one may carry it, else the refusal
    // naming the product and where the CFOP comes from.
    [[nodiscard]] static QString FalhaCFOPNFCe(const TProduto& AProduto, int ACFOP);
    // FalhaICMS of product AProduto (CAD_PRODUTOS.CODIGO) for an item of model AModelo; with
    // ACFOP above 0, the NFC-e's CFOP too. For item entry (Falha is asked of the whole sale before
    // its number): the first failure, or empty. ASoIndevidos (the counter, which rings up first):
    // only a situation the document refuses; a product without a CSOSN is left to the sale's
    // check before its number.
    [[nodiscard]] static QString FalhaDoItem(Connection& AConexao, int AProduto, int AModelo, int ARegime,
                                             int ACFOP = 0, bool ASoIndevidos = false);
    // The CFOP of a counter item: the product's CFOP_DENTRO_ESTADO (ACFOPProduto) when set, else
    // TUtilitarios::CFOPPadraoNFCe of the session's company and terminal.
    [[nodiscard]] static int CFOPDoItemNFCe(int ACFOPProduto);
    // The NCM code as the NCM table keeps it: its digits only ("2202.10.00" is "22021000").
    [[nodiscard]] static QString CodigoNCM(const QString& ATexto);
};
