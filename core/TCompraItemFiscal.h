#pragma once

// The fiscal values of a product's most recent purchase-invoice item (COMPRAS_ITENS), which the
// fiscal builders carry into an NF-e or NFC-e item: the ICMS, ICMS-ST and effective-base values
// per unit of the product and the rates as purchased. Returned by TUtilitarios::GetCompraItemFiscal
// and owned by the caller. Amounts marked "per unit" are the item's value divided by UNIDADES,
// rounded once to four decimals by NBR 5891 (0 when UNIDADES is 0); rates are in per cent
// (18 = 18 %).

#include <QString>

#include "platform/money/Currency.h"

struct TCompraItemFiscal
{
    int ID = 0;                   // CODIGO of the purchase
    QString CodFabricante;        // PRODUTO: the supplier's product code
    QString Descricao;            // DESCRICAO
    Currency QTDE;                // QUANTIDADE purchased, in the invoice's unit
    Currency UNIDADES;            // units of the product that entered: QTDE x QTDE_FRACIONADO (QTDE with no fraction)
    Currency PICMS;               // ICMS rate
    Currency VICMS;               // ICMS_VALOR per unit
    Currency PREDBCST;            // ST base reduction rate
    Currency VBCST;               // ICMS-ST base per unit
    Currency PICMSST;             // ICMS-ST rate
    Currency VICMSST;             // ICMS-ST per unit
    Currency PST;                 // rate borne by the final consumer
    Currency VBCSTRet;            // base of ST withheld earlier, per unit
    Currency VICMSSTRet;          // ST withheld earlier, per unit
    Currency VICMSSubstituto;     // ICMS of the substitute, per unit
    Currency PREDBCEfet;          // effective base reduction rate
    Currency VBCEfet;             // effective base per unit
    Currency PICMSEfet;           // effective ICMS rate
    Currency VICMSEfet;           // effective ICMS per unit
    // The retained amounts of the whole item, as the invoice declared them: a sale's share is
    // computed from them with one rounding.
    Currency TotalVBCSTRet;       // VBCSTRET
    Currency TotalVICMSSTRet;     // VICMSSTRET
    Currency TotalVICMSSubstituto; // VICMSSUBSTITUTO
    // The ST the supplier retained as substitute (a CST 10 purchase), for the whole item.
    Currency TotalVBCST;          // VBCST
    Currency TotalVICMSST;        // VICMSST
};
