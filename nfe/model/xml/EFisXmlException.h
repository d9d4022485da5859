#pragma once

// Errors of the fiscal XML reader. Both derive from EFisException, so a caller that catches the
// engine's errors catches these too.

#include "nfe/model/codes/EFisException.h"

// A text that is not XML the reader accepts: the parser's own message, or a refused DOCTYPE.
class EFisXmlException : public EFisException
{
public:
    using EFisException::EFisException;
};

// A field's text that does not convert to the date, time or integer its field needs, and a
// layout version that is not a number. The messages keep the engine's English wording.
class EFisConversaoException : public EFisException
{
public:
    using EFisException::EFisException;
};
