#pragma once

// The request to the national distribution service (distDFeInt): who asks (environment, state,
// CNPJ or CPF) and what for: the batch after the last NSU received, one NSU, or one access key.
// Generic over the document type through the element names given at construction.

#include <QString>

#include "nfe/model/codes/ConversaoDFe.h"

class TDistDFeInt
{
public:
    // ANameSpace is an attribute text such as xmlns="http://www.portalfiscal.inf.br/nfe";
    // AtagGrupoMsg, when given, wraps the request ("nfeDadosMsg"); the key query is
    // <AtagconsChDFe><AtagchDFe>key</AtagchDFe></AtagconsChDFe>.
    TDistDFeInt(const QString& AVersao, const QString& ANameSpace, const QString& AtagGrupoMsg,
                const QString& AtagconsChDFe, const QString& AtagchDFe, bool AGerarcUFAutor);

    TFisTipoAmbiente tpAmb = TFisTipoAmbiente::taProducao;
    // Written only when above 0 (and the construction asked for it).
    int cUFAutor = 0;
    // Reduced to its letters and digits by GerarXML.
    QString CNPJCPF;
    QString ultNSU;
    QString NSU;
    QString Chave;

    // The request text, without XML declaration. Exactly one query: NSU when given, else the key
    // when given, else the batch after ultNSU. NSUs are written with 15 digits; a text that is
    // not 1 to 15 digits (once trimmed) counts as 0.
    [[nodiscard]] QString GerarXML();
    // The current time (the settable clock) as yyyymmddhhnnss + "-con-dist-dfe.xml".
    [[nodiscard]] static QString ObterNomeArquivo();

    // "123" gives "000000000000123"; see GerarXML.
    [[nodiscard]] static QString FormatarNSU(const QString& nsu);

private:
    QString FVersao;
    QString FNameSpace;
    QString FtagGrupoMsg;
    QString FtagconsChDFe;
    QString FtagchDFe;
    bool FGerarcUFAutor;
};
