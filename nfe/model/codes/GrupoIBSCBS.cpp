/*
 * Tells whether an item of the given IBS/CBS situation carries the gIBSCBS group: four situations
 * carry it in every model, three only in model 55, and any other situation never does.
 */
#include "nfe/model/codes/GrupoIBSCBS.h"

bool CSTIBSCBSTemGrupo(TCSTIBSCBS t, int modelo)
{
    switch (t) {
    case TCSTIBSCBS::cst000:
    case TCSTIBSCBS::cst200:
    case TCSTIBSCBS::cst220:
    case TCSTIBSCBS::cst510:
        return true;
    case TCSTIBSCBS::cst515:
    case TCSTIBSCBS::cst550:
    case TCSTIBSCBS::cst830:
        return modelo == 55;
    default:
        return false;
    }
}
