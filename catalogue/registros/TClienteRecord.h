#pragma once

// A customer as the point of sale keeps it for the sale and the NFC-e builder reads it: name,
// document, address and contact.

#include <QString>

namespace Registros {

struct TClienteRecord
{
    int IDCliente = 0;
    QString Documento;
    QString Nome;
    QString NomeFantasia;
    QString Endereco;
    QString Numero;
    QString Complemento;
    QString Referencia;
    QString Bairro;
    // IBGE municipality code.
    int IDCidade = 0;
    QString Cidade;
    // The digits of DDD_FONE followed by those of FONE.
    QString Fone;
    // IBGE state code.
    int IDUF = 0;
    QString UF;
    // The postal code's digits as a number (a leading zero is lost); 0 when none.
    int CEP = 0;
    int IDPais = 1058;
    QString Pais = QStringLiteral("BRASIL");
    QString Email;

    // Every field empty or 0, the country 1058 'BRASIL'.
    void Limpar();
    // Clears, then loads the customer with that CODIGO; NomeFantasia and Email stay empty and
    // Documento is the stored CPF_CNPJ. Not found: cleared. Database errors pass to the caller.
    void GetByID(int aCliente);
    // Clears, then loads the customer whose CPF_CNPJ equals the document as typed, put into CPF
    // or CNPJ layout, or as bare digits; Documento keeps the text passed. Not found: cleared
    // (Documento kept). Database errors pass to the caller.
    void GetCliente(const QString& aDocumento);
};

} // namespace Registros
