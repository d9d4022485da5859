#include "fiscal/TdmNFe.h"

TdmNFe* dmNFe = nullptr;

TdmNFe::TdmNFe()
{
    dmNFe = this;
}

TdmNFe::~TdmNFe()
{
    if (dmNFe == this)
        dmNFe = nullptr;
}
