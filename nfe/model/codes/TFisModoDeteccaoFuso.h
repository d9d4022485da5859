#pragma once

// How the engine finds the time zone of its documents: the computer's own offset, the offset
// of the emitter's state, or a fixed offset text typed in the settings.

#include <cstdint>

enum class TFisModoDeteccaoFuso : std::uint8_t {
    tzSistema,
    tzEstado,
    tzManual,
};
