#pragma once

// The shipping-volume label: an A4 page with the recipient (the invoice's customer, bold, under
// "  DESTINATÁRIO:  " in white on black), the invoice number, the number of volumes, and the
// sender (the company). The recipient's values are the first row of the customer rows
// (VIEW_ROMANEIO) the report is laid out over; empty when there are none.

#include <QString>

#include "platform/print/ReportDefinition.h"

// The sender's lines, from VIEW_EMPRESA.
struct TRemetenteEtiqueta
{
    QString EMP_NOME;
    QString EMP_FONE;
    QString EMP_ENDERECO;
    QString EMP_BAIRRO;
    QString EMP_CIDADE;
    QString EMP_UF;
    QString EMP_CEP;
};

class TFrmImpressaoEtiquetaCaixa
{
public:
    // The recipient band is 187 high, the sender band 144, on a page 718 wide.
    [[nodiscard]] static ReportDefinition RLReport1(const QString& numeroNotaFiscal, const TRemetenteEtiqueta& remetente);
};
