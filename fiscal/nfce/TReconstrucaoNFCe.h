#pragma once

// An NFC-e built again from its sale away from the counter: the lists' resend of a written-ahead
// on-line document that the authority does not hold (the authority refuses an on-line NFC-e
// issued more than 5 minutes before it arrives, so it is never sent again as it stands). The sale
// row and its items are read by id, the customer the sale names and the settings of the terminal
// that sold it are taken, and the counter's builder (TGeradorNFCe) makes the document with the
// same number and numeric code (so the same key within the month) and a fresh issue time, its QR
// code computed again; it is signed, checked, saved in the folder of the document it replaces and
// named by the sale row (committed) before anything is sent. The sale's situation is asked first,
// under its row's lock (after the turn its caller holds), and again when the row is written: only
// a sale whose document may be sent (TTransicaoVenda: Transmissao) is built again.

#include <QString>
#include <QStringList>

class TFisNFe;

class TReconstrucaoNFCe
{
public:
    // Document 0 of AMotor's collection (the one read from AArquivo) replaced by the document
    // sale AIDVenda makes now; the engine must be set up for NFC-e. Raises what the builder,
    // the signature and the check raise, "Venda %1 não encontrada.", and ERecusaTransicaoVenda in
    // the situation's words (nothing built when asked first); the row is then unchanged. Returns
    // the items the document went without the retained ST (GeracaoDFe::ItemSemRetido).
    static QStringList Reconstruir(TFisNFe& AMotor, int AIDVenda, const QString& AArquivo);
};
