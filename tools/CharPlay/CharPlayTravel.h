#pragma once
// The travel steps of vl2-charplay: the world contexts (the session, the
// map layout, the sectors) over content of their own, the join flow's
// results, and what each context tells its listeners, printed as lines.

#include <cstdint>
#include <string>
#include <vector>

// Before the first property context: the world contexts' property slots.
void CharPlayTravelStartup();
// After the message service's start-up: the world messages on the game
// channel, the join hooks and the network handler.
void CharPlayTravelMessages();
// On the client context thread once the game connection stands: the
// listeners.
void CharPlayTravelAttach();
void CharPlayTravelDetach();
// A travel step; false when the name is not one (*ok: whether it held).
bool CharPlayTravelCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok);
// After the model is empty: releases the travel content.
void CharPlayTravelStop();
