#pragma once

// Named steps inside the postings that must be written whole or not at all ("estoque.inserido":
// the stock row is written, not yet committed). The shipped program installs no handler, so a
// checkpoint does nothing. A test driver installs one that stops the process at a chosen step,
// where the test kills it and then checks that the database holds all of the posting or none.

#include <functional>

#include <QString>

namespace Checkpoint {

// Calls the installed handler with the step's name; nothing when none is installed.
void reach(const QString& step);

// Installs the handler; an empty function removes it.
void setHandler(std::function<void(const QString&)> handler);

} // namespace Checkpoint
