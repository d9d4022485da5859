#pragma once

// The events of a batch: each one with its header and body, its signature (filled when an event
// is read back) and the authority's answer to it.

#include <QString>

#include "nfe/model/NFeRegistros.h"
#include "nfe/model/TFisObjectList.h"
#include "nfe/transmission/evento/TInfEvento.h"
#include "nfe/transmission/evento/TRetInfEvento.h"

struct TInfEventoCollectionItem
{
    TInfEvento InfEvento;
    // When URI is set the writer appends a Signature element built from these values.
    TSignature signature;
    TRetInfEvento RetInfEvento;
    // The event's text when it was loaded from a file or a string.
    QString XML;
};

// Items(i) outside the list raises std::out_of_range.
using TInfEventoCollection = TFisObjectList<TInfEventoCollectionItem>;
