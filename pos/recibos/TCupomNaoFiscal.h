#pragma once

// The 64-column receipt of a sale made on a non-fiscal terminal: the company heading, the sale
// number and time, the customer, the items, the totals, the payment kinds, the store-credit
// instalments and cheques with the customer's signature line, and the store, register and
// operator. Built from the database alone; it reads and never writes, so printing it again
// changes no sale.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "catalogue/registros/TClienteRecord.h"

class Connection;

class TCupomNaoFiscal
{
public:
    static constexpr int Largura = 64;

    // What the sale screen adds to the sale's own rows.
    struct TOpcoes
    {
        // True for the screen's open sale being concluded: it is dated now, and the screen's
        // customer stands unless the sale names another. False for a reprint: the sale's own
        // EMISSAO and HORA, and only the sale's own customer.
        bool VendaEmAndamento = false;
        // The screen's customer (read only when VendaEmAndamento).
        Registros::TClienteRecord ClienteTela;
        // The footer: the cash register and the operator.
        int IDCaixa = 0;
        QString Operador;
    };

    explicit TCupomNaoFiscal(Connection& aConexao) : FConexao(aConexao) {}

    // The receipt of sale aIDVenda of the active company. Raises InvalidOperationError "Venda %1 não
    // encontrada." when there is no such sale; database errors pass to the caller.
    [[nodiscard]] QStringList Linhas(int aIDVenda, const TOpcoes& aOpcoes) const;

    // The customer printed on the receipt: for the open sale the screen's customer, replaced by
    // the sale's ID_CLIENTE (when above 0) unless the screen's document reads as a whole number
    // from 1 to 2147483647; for a reprint the sale's ID_CLIENTE alone. The screen's record is
    // never changed.
    [[nodiscard]] static Registros::TClienteRecord ClienteDoCupom(int aIDClienteVenda, const TOpcoes& aOpcoes);

private:
    Connection& FConexao;
};
