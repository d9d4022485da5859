#pragma once

// Whether an issued NF-e's sale still holds what was sent, before the closing bills its order and
// posts its money. The document written ahead and authorised is exactly what went to the authority;
// from the moment its key was written the sale's items, totals and the instalments the payment tab
// generated are read-only (TEstadoNFe), so they are compared with the document field by field as
// they stand: each item (product, quantity, unit price, discount), the total, the payment kind and
// the instalments generated (their count, and each one's amount matched by its number). Nothing is
// built again: a product's tax data or the company's settings changed since the send do not enter,
// nor do titles born after it (a partial receipt's remainder, COMPLEMENTAR 'SIM' with its
// ID_TITULO_ORIGEM), what a receipt wrote on a title (amount paid, settled), a due date the office
// changed in the receivables window, or the order the titles come in.
//
//     const QStringList d = TConferenciaNFeAutorizada::Diferencas(conexao, venda, nota.NFe());
//     if (!d.isEmpty()) ... // "item 1, quantidade: 2,0000 na NF-e autorizada, 3,0000 na venda"

#include <QStringList>

class Connection;
struct TNFe;

class TConferenciaNFeAutorizada
{
public:
    TConferenciaNFeAutorizada() = delete;

    // One line per difference between document ANFe and sale AVenda as stored now, in the user's
    // words: which item or instalment, which field, the document's value and the sale's; empty
    // when the sale holds what the document carries. Raises the database's errors.
    [[nodiscard]] static QStringList Diferencas(Connection& AConexao, int AVenda, const TNFe& ANFe);
};
