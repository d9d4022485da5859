#pragma once

// Options of the NF-e/NFC-e XML writer. The document object copies its configured values into
// them before each generation; the defaults are those of a new writer.

#include "nfe/model/codes/ConversaoDFe.h"
#include "nfe/model/codes/ConversaoNFeServicos.h"
#include "nfe/model/xml/TFisXmlWriterOptions.h"

class TNFeXmlWriterOptions : public TFisXmlWriterOptions
{
public:
    // Zero-fills all-digit street numbers of one or two digits to three.
    bool AjustarTagNro = false;
    bool GerarTagIPIparaNaoTributado = true;
    // Completes municipality codes and names from the municipality table.
    bool NormatizarMunicipios = false;
    // When the signature element is written.
    TFisTagAssinatura GerarTagAssinatura = TFisTagAssinatura::taSomenteSeAssinada;
    // Folder of the municipality table; empty means the program's own.
    QString PathArquivoMunicipios;
    // Checks state and SUFRAMA registrations.
    bool ValidarInscricoes = false;
    bool ValidarListaServicos = false;
    bool CamposFatObrigatorios = true;
    TForcarGeracaoTag ForcarGerarTagRejeicao938 = TForcarGeracaoTag::fgtNunca;
    TForcarGeracaoTag ForcarGerarTagRejeicao906 = TForcarGeracaoTag::fgtNunca;
};
