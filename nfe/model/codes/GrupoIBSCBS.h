#pragma once

// Which IBS/CBS situations carry the item's gIBSCBS group (base, rates and amounts) in a document:
// the writer writes the group for those only, the builders' totals add those items alone, and the
// product register refuses an IBS or CBS rate on a situation that carries none.

#include "nfe/model/codes/ConversaoCST.h"

// True when an item of that situation carries gIBSCBS in a document of that model (55 or 65).
[[nodiscard]] bool CSTIBSCBSTemGrupo(TCSTIBSCBS t, int modelo);
