#pragma once
// Who plays in this folder, settled before any window is built.

#include "InstanceChannel.h"

#include <memory>
#include <optional>

// Takes the folder's name, or hands the request to the player that holds it
// and prints its answer. Returns the exit status when this start ends here;
// nothing when it is to become the player, with channel holding the name (or
// null where no channel can be had, as without a session bus).
std::optional<int> SettleInstance(const Request& request, std::unique_ptr<InstanceChannel>& channel);
