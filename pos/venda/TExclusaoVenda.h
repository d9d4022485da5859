#pragma once

// The deletion of an open sale that never became a document (the sale screen's cancel and its
// discard of a pending sale, and the lists once the authority says it holds nothing of the
// sale's document): its stock returned, its receivables and card receivables deleted, the row
// deleted and the NFC-e number it held recorded as left behind (TNumerosAbandonados), all inside
// the caller's transaction. A sale whose row names a document (a file or a key) is deleted only
// after the authority was asked about it (IServicoNFCe::AntesDeExcluir).

#include <QString>

class Connection;

class TExclusaoVenda
{
public:
    // The NFC-e number a sale holds (company, series, number; 0 for none).
    struct TNumeroFiscal
    {
        int Empresa = 0;
        QString Serie;
        int Numero = 0;
    };

    [[nodiscard]] static TNumeroFiscal NumeroFiscal(Connection& aConexao, int aIDVenda);
    // The row names a document: NFE_ARQUIVO or NFE_CHAVEACESSO is not blank.
    [[nodiscard]] static bool NomeiaDocumento(Connection& aConexao, int aIDVenda);

    // Inside the caller's transaction on the program's connection: the stock returned with that
    // origin ("PDV", "NFCE"; note "Venda cancelada"), the receivables and card receivables and
    // the row deleted, the number recorded as left behind. False when the stock could not return
    // (nothing more is done then; the caller rolls back). Raises the database's errors.
    [[nodiscard]] static bool Excluir(Connection& aConexao, int aIDVenda, const QString& aOrigem, TNumeroFiscal& aNumero);

    // After the commit: the number left behind logged ("NFCE_NUMERO_ABANDONADO") for the back
    // office, which voids it. Nothing for no number.
    static void LogarNumeroAbandonado(const TNumeroFiscal& aNumero, int aUsuario);
};
