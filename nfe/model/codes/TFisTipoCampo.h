#pragma once

// Kind of content of a layout field; the XML writer renders a field by it and the reader
// converts a field's text by it. The ordinal is part of the contract. There is no nine-place
// decimal: tcDe8 is followed by tcDe10.

#include <cstdint>

enum class TFisTipoCampo : std::uint8_t {
    tcStr,       // free text, blanks around it removed
    tcInt,       // decimal digits, zero-padded to the field's minimum length
    tcInt64,     // as tcInt
    tcDat,       // YYYY-MM-DD
    tcDatHor,    // YYYY-MM-DDThh:mm:ss
    tcEsp,       // digits kept as text (leading zeros stay)
    tcDe1,
    tcDe2,
    tcDe3,
    tcDe4,
    tcDe5,
    tcDe6,
    tcDe7,
    tcDe8,
    tcDe10,
    tcHor,       // hh:mm:ss
    tcDatCFe,    // YYYYMMDD
    tcHorCFe,    // hhmmss
    tcDatVcto,   // DD/MM/YYYY
    tcDatHorCFe, // YYYYMMDDhhmmss
    tcBool,      // true / false
    tcStrOrig,   // text passed through unchanged, blanks included
    tcNumStr,    // number carried as text, zero-padded to the minimum length
    tcDatUSA,    // MM/DD/YYYY
    tcBoolStr,   // true / false carried as text
    tcDatBol,    // DDMMYYYY
};
