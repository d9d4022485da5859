#pragma once

// The fiscal engine's free helpers in one include: access key, field checks, document and state
// registration validators, municipality look-ups, time zones and signature texts.

#include "nfe/model/util/AssinaturaXml.h"
#include "nfe/model/util/ChaveAcesso.h"
#include "nfe/model/util/FusoHorario.h"
#include "nfe/model/util/MunicipiosIBGE.h"
#include "nfe/model/util/ValidacaoCampos.h"
#include "nfe/model/util/ValidadorDocumentos.h"
#include "nfe/model/util/ValidadorIE.h"
