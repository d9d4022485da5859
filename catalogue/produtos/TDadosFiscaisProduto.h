#pragma once

// What a product must carry before it goes into a fiscal document (NFC-e at the counter, NF-e):
// an NCM that the NCM table knows and the PIS and COFINS tax situations. A refusal names the
// product and the field to correct, in the words of the product form, so the cashier and the
// owner read the cause instead of a failed transmission.

#include <QString>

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
    };

    // The first thing missing or unknown, as the text shown to the person; empty when the
    // product may be issued.
    [[nodiscard]] static QString Falha(Connection& AConexao, const TProduto& AProduto);
    // The same for the products of the sale's items, in item order: the first failure.
    [[nodiscard]] static QString FalhaDaVenda(Connection& AConexao, int AVenda);
    // The NCM code as the NCM table keeps it: its digits only ("2202.10.00" is "22021000").
    [[nodiscard]] static QString CodigoNCM(const QString& ATexto);
};
