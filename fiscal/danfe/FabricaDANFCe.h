#pragma once

// The point of sale's two NFC-e printouts, as the program installs them at start-up
// (TModuloPDV::DefinirFabricaDANFCe): the DANFCe on the module's receipt printer and the 80 mm
// report DANFCe, both with the NFC-e layout, the approximate taxes printed separately, quantities
// and unit prices with 2 decimals; the report in "Lucida Console" at 9 pixels with margins
// 0,8/0,8/1,0/1,0 mm. The module owns what the factory makes.

#include "pos/TModuloPDV.h"

class TFisDFeDANFeReport;

[[nodiscard]] TFisDFeDANFeReport* CriarDANFCePDV(TTipoDANFCe tipo, TModuloPDV& modulo);
