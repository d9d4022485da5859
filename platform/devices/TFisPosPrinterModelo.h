#pragma once

// The receipt printer's command language: plain text or one of the ESC/POS dialects. The
// terminal settings name it ("ppEscBematech"); the ordinals 0 to 7 are what the settings and the
// printer layer exchange.

#include <cstdint>

enum class TFisPosPrinterModelo : std::uint8_t {
    ppTexto,
    ppEscPosEpson,
    ppEscBematech,
    ppEscDaruma,
    ppEscVox,
    ppEscDiebold,
    ppEscEpsonP2,
    ppCustomPos,
};
