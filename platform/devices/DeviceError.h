#pragma once

// A device that could not be reached or did not take what was sent: the port could not be
// opened, a write or the flush ran out of time, the printer reported itself unable to print.
// The text is Portuguese, names the port and says why, so it can be shown as it stands.

#include "platform/money/Errors.h"

class DeviceError : public PlatformError
{
public:
    using PlatformError::PlatformError;
};
