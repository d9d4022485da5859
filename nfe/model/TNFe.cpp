#include "nfe/model/TNFe.h"

TNFe::TNFe()
{
    // A new document's emitter and recipient are in Brazil; the places of pick-up and delivery
    // keep no country until one is given.
    Emit.EnderEmit.cPais = 1058;
    Emit.EnderEmit.xPais = QStringLiteral("BRASIL");
    Dest.EnderDest.cPais = 1058;
    Dest.EnderDest.xPais = QStringLiteral("BRASIL");
}
