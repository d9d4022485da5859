/*
 * Checks the customer document: anything that is not a nonzero run of digits counts as no document
 * and is cleared. Otherwise the length picks CPF (11 digits) or CNPJ (14 digits) and the matching
 * check-digit test.
 */
#include "pos/dialogos/TFrmCPFCNPJLogica.h"

#include "core/TSistemaMensagens.h"
#include "nfe/model/util/ValidadorDocumentos.h"

namespace {

// A number other than 0: digits only, and not all of them zeros.
bool numeroNaoZero(const QString& texto)
{
    bool algumDigitoNaoZero = false;
    for (const QChar c : texto) {
        if (!c.isDigit())
            return false;
        algumDigitoNaoZero = algumDigitoNaoZero || c != u'0';
    }
    // Empty text gives False, as do "000" and "12a"; "0012" gives True.
    return algumDigitoNaoZero;
}

} // namespace

bool TFrmCPFCNPJLogica::Confirmar()
{
    const QString texto = EditDocumento.trimmed();
    // Empty, all-zero or non-digit text closes with OK and an empty document instead of a warning.
    if (!numeroNaoZero(texto)) {
        EditDocumento.clear();
        return true;
    }
    if (texto.size() != 11 && texto.size() != 14) {
        TSistemaMensagens::Avisar(QStringLiteral("Documento informado não é CPF ou CNPJ."),
                                  QStringLiteral("Informar Documento."));
        return false;
    }
    if (texto.size() == 11 && !EhCPFValido(texto)) {
        TSistemaMensagens::Avisar(QStringLiteral("CPF inválido."), QStringLiteral("Informar CPF."));
        return false;
    }
    if (texto.size() == 14 && !EhCNPJValido(texto)) {
        TSistemaMensagens::Avisar(QStringLiteral("CNPJ inválido."), QStringLiteral("Informar CNPJ."));
        return false;
    }
    // The trimmed form is stored, so surrounding spaces never reach the sale.
    EditDocumento = texto;
    return true;
}
