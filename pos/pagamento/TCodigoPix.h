#pragma once

// The static PIX BR Code a customer's bank app reads: the EMV merchant-presented payload in
// tag-length-value fields closed by its CRC-16/CCITT-FALSE check. Pure text; no network.

#include <QByteArrayView>
#include <QString>

#include "platform/money/Currency.h"

class TCodigoPix
{
public:
    QString Chave;                  // the company's PIX key (CPF, CNPJ, phone, e-mail or random key)
    QString NomeRecebedor;          // field 59, at most 25 characters
    QString Cidade;                 // field 60, at most 15 characters
    QString CEP;                    // field 61, written when not blank
    QString InfoAdicional;          // field 26/02, cut to the room the key leaves
    QString IdTransacao;            // field 62/05
    Currency Valor;                 // field 54, "10.00"

    // The payload text. Raises InvalidArgumentError with a Portuguese text for a missing name,
    // city or key, an invalid key or an amount not above zero.
    [[nodiscard]] QString GerarPayload() const;

    // CRC-16/CCITT-FALSE (polynomial 0x1021, initial 0xFFFF): "123456789" gives 0x29B1.
    [[nodiscard]] static quint16 CRC16(QByteArrayView dados);
    // Letters without accents in upper case, digits, blanks and "-.,/" only, cut to `maximo`.
    [[nodiscard]] static QString NormalizarTexto(const QString& texto, int maximo);
    // The key as the payload carries it (CPF and CNPJ without punctuation), or empty when invalid.
    [[nodiscard]] static QString NormalizarChave(const QString& chave);
};
