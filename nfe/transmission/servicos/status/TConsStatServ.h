#pragma once

// The service-status request (consStatServ): is the authority's service up?

#include <QString>

#include "nfe/model/codes/ConversaoDFe.h"

class TConsStatServ
{
public:
    // Versao "4.00"; NameSpace the attribute text ("xmlns=\"...\""); TagGrupoMsg is added to the
    // element's name; without GerarcUF there is no cUF.
    TConsStatServ(const QString& AVersao, const QString& ANameSpace, const QString& ATagGrupoMsg, bool AGerarcUF);

    TFisTipoAmbiente tpAmb = TFisTipoAmbiente::taHomologacao;
    int cUF = 0;

    // <consStatServ xmlns="..." versao="4.00"><tpAmb>2</tpAmb><cUF>35</cUF><xServ>STATUS</xServ></consStatServ>
    [[nodiscard]] QString GerarXML() const;

private:
    QString FVersao;
    QString FNameSpace;
    QString FTagGrupoMsg;
    bool FGerarcUF = true;
};
