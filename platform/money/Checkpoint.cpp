/*
 * Holds one process-wide handler in a function-local static; reach calls it when set, and
 * setHandler replaces it.
 */
#include "platform/money/Checkpoint.h"

namespace {

std::function<void(const QString&)>& manipulador()
{
    static std::function<void(const QString&)> atual;
    return atual;
}

} // namespace

namespace Checkpoint {

void reach(const QString& step)
{
    if (const auto& m = manipulador())
        m(step);
}

void setHandler(std::function<void(const QString&)> handler)
{
    manipulador() = std::move(handler);
}

} // namespace Checkpoint
