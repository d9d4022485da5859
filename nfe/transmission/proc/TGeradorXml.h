#pragma once

// The text generator of the protocol builders: the fiscal XML writer's options and alert list,
// and the text the builder composes in ArquivoFormatoXML. It writes no tree of its own.

#include <QString>

#include "nfe/model/xml/TFisXmlWriter.h"

class TGeradorXml : public TFisXmlWriter
{
public:
    TGeradorXml() { InicializarOpcoes(); }

    // The text built last; empty when nothing could be built.
    QString ArquivoFormatoXML;

    // The builder composes the text itself: nothing to rebuild here.
    void GerarXml() override {}
};
