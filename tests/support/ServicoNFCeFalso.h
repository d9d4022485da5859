#pragma once

// A scripted NFC-e service for the sale screen's tests and drivers. It "issues" the NFC-e of the
// sale it is handed by writing, in a transaction of its own, the fiscal columns an authorised
// (or off-line) document leaves on the sale row: STATUS 'TRANSMITIDO' / 'CONTIGENCIA',
// NFE_TRANSMITIDO 'SIM' / 'OFFLINE', the situation code and text, a 44-digit access key, the
// protocol and receipt, NFE_VALIDADO 'SIM'. Told to fail, it writes nothing, raises its error
// event and answers False. It refuses a non-fiscal sale or another nature as the real one does.
//
//     ServicoNFCeFalso nfce(dm);
//     logica.ServicoNFCe = &nfce;
//     nfce.Resposta = ServicoNFCeFalso::TResposta::Falha;

#include <QList>
#include <QString>

#include "pos/venda/IServicoNFCe.h"

class TdmConexao;

class ServicoNFCeFalso final : public IServicoNFCe
{
public:
    enum class TResposta
    {
        Autorizada,     // 'TRANSMITIDO', 'SIM', code '100'
        Contingencia,   // 'CONTIGENCIA', 'OFFLINE', code '0'
        Falha,          // nothing written; False
    };

    explicit ServicoNFCeFalso(TdmConexao& aConexao);

    bool NFCeEnviar(const TVendaFiscalInfo& aVenda) override;

    // The access key written for that sale and number.
    [[nodiscard]] static QString Chave(int aNumero, int aIDVenda);

    TResposta Resposta = TResposta::Autorizada;
    // Every sale handed over, in order.
    QList<TVendaFiscalInfo> Recebidas;
    // Texts of the error event.
    QStringList Erros;

private:
    TdmConexao& FConexao;
};
