#pragma once

// The tax authority's answer to one event (infEvento inside retEvento): the result code and
// protocol of the registration, and, after a registered event, the processed event's text and
// the file it was saved in.

#include <QString>

#include "nfe/model/TFisObjectList.h"
#include "nfe/model/codes/ConversaoDFe.h"
#include "nfe/model/codes/ConversaoUFEventos.h"
#include "nfe/transmission/evento/EventoNFeRegistros.h"
#include "platform/money/TDateTime.h"

struct TRetInfEvento
{
    QString Id;
    // Folder and name of the saved processed event; empty when it was not saved.
    QString NomeArquivo;
    TFisTipoAmbiente tpAmb = TFisTipoAmbiente::taProducao;
    QString verAplic;
    int cOrgao = 0;
    // 135, 136 and 155 mean registered.
    int cStat = 0;
    QString xMotivo;
    QString chNFe;
    TFisTipoEvento tpEvento = TFisTipoEvento::teNaoMapeado;
    QString xEvento;
    int nSeqEvento = 0;
    // The recipient's CNPJ, or CPF when no CNPJ came.
    QString CNPJDest;
    QString emailDest;
    int cOrgaoAutor = 0;
    TDateTime dhRegEvento;
    QString nProt;
    TFisObjectList<TRetchNFePendCollectionItem> chNFePend;
    // The processed event (procEventoNFe) after a registered event, else the answer's infEvento.
    QString XML;
};
