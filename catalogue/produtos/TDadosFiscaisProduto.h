#pragma once

// What a product must carry before it goes into a fiscal document (NFC-e at the counter, NF-e):
// an NCM that the NCM table knows and the PIS and COFINS tax situations, and no IBS or CBS rate
// on an IBS/CBS situation whose items carry no IBS/CBS group (the rate would be charged and never
// declared). A refusal names the
// product and the field to correct, in the words of the product form, so the cashier and the
// owner read the cause instead of a failed transmission.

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
    };

    // The first thing missing or unknown, as the text shown to the person; empty when the
    // product may be issued.
    [[nodiscard]] static QString Falha(Connection& AConexao, const TProduto& AProduto);
    // The same for the products of the sale's items, in item order: the first failure.
    [[nodiscard]] static QString FalhaDaVenda(Connection& AConexao, int AVenda);
    // The NCM code as the NCM table keeps it: its digits only ("2202.10.00" is "22021000").
    [[nodiscard]] static QString CodigoNCM(const QString& ATexto);
};
