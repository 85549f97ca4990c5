#pragma once
// Who plays in this folder, settled before any window is built.

#include "InstanceChannel.h"

#include <memory>
#include <optional>

// Hands a request that never makes a player (--stop, --status) to the
// folder's player and prints its answer, or that none runs; returns the exit
// status. Needs no window system: it may run before the toolkit starts.
int AskPlayer(const Request& request);

// Takes the folder's name, or hands the request to the player that holds it
// and prints its answer. Returns the exit status when this start ends here;
// nothing when it is to become the player, with channel holding the name (or
// null where no channel can be had, as without a session bus).
std::optional<int> SettleInstance(const Request& request, std::unique_ptr<InstanceChannel>& channel);
