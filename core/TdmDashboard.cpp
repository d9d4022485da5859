/*
 * Makes each new instance the global dmDashboard, and on destruction clears the global only if it
 * still points to this instance.
 */
#include "core/TdmDashboard.h"

TdmDashboard* dmDashboard = nullptr;

TdmDashboard::TdmDashboard()
{
    dmDashboard = this;
}

TdmDashboard::~TdmDashboard()
{
    if (dmDashboard == this)
        dmDashboard = nullptr;
}
