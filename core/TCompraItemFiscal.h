#pragma once

// The fiscal values of a product's most recent purchase-invoice item (COMPRAS_ITENS), which the
// fiscal builders carry into an NF-e or NFC-e item: the ICMS, ICMS-ST and effective-base values
// per unit sold and the rates as purchased. Returned by TUtilitarios::GetCompraItemFiscal and
// owned by the caller. Amounts marked "per unit" are the item's value divided by QTDE, rounded
// once to four decimals by NBR 5891 (0 when QTDE is 0); rates are in per cent (18 = 18 %).

#include <QString>

#include "platform/money/Currency.h"

struct TCompraItemFiscal
{
    int ID = 0;                   // CODIGO of the purchase
    QString CodFabricante;        // PRODUTO: the supplier's product code
    QString Descricao;            // DESCRICAO
    Currency QTDE;                // QUANTIDADE purchased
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
};
