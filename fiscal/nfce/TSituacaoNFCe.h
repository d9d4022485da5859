#pragma once

// The one reading of the authority's answers lives with the conversation (fiscal/sefaz).
#include "fiscal/sefaz/TSituacaoNFCe.h"
