#pragma once

// What "F3 | Transmitir" of the NF-e wizard checks before the draft takes a number: everything
// the program can know the authority would refuse. The products' tax setup the NF-e carries
// (TDadosFiscaisProduto), a contributor recipient without a state registration, each item's CFOP
// against the operation, the recipient's state and the finality (the CFOP that fits is offered
// and written when the user accepts), each item's taxes against its product as it is now (offered
// computed again), the payments against the document's total (vPag = vNF: the
// instalments split it), and the document itself built as the send would build it, dated today
// with its instalments counted from today, against the official schema and the local rules
// (RegrasLocaisDFe). A refusal names what to correct and where; nothing is numbered.
//
//     TConferenciaPreviaNFe previa(conexao, modulo, venda);
//     if (const auto fim = previa.Conferir(); fim != TConferenciaPreviaNFe::TResultado::Passou) ...

#include <QString>

#include "platform/money/Currency.h"

class TdmConexao;
class TdmNFe;

class TConferenciaPreviaNFe
{
public:
    enum class TResultado {
        Passou,     // nothing the program knows would refuse the document
        Pagamento,  // the instalments do not split the document's total (shown: the payment tab)
        Recusada,   // refused, told (what to correct and where)
    };

    TConferenciaPreviaNFe(TdmConexao& AConexao, TdmNFe& AModulo, int AVenda);

    // Every check, in the order above; asks about the CFOPs it can put right (no transaction open).
    [[nodiscard]] TResultado Conferir();

    // Each check alone: empty when it passes, else the message.
    [[nodiscard]] QString RecusaProdutos();
    [[nodiscard]] QString RecusaDestinatario();
    // Asks (when APerguntar) to write the CFOPs that fit; the refusal of those left.
    [[nodiscard]] QString RecusaCFOP(bool APerguntar);
    // Each item's taxes computed again from its product as it is now (situation, reduction and
    // rates), as saving the item would: where they differ from what the item holds (the product
    // changed while the draft waited), asks (when APerguntar) to write them and the sale's totals;
    // the refusal naming each item left.
    [[nodiscard]] QString RecusaImpostos(bool APerguntar);
    [[nodiscard]] QString RecusaDocumento();

private:
    TdmConexao& FConexao;
    TdmNFe& FModulo;
    int FVenda = 0;
    // The company's Simples Nacional credit rate read at F3, given to the items' check and to the
    // builder alike.
    Currency FCreditoSN;
};
