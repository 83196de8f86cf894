#pragma once
// The gadget steps of vl2-charplay: the gadget, loot and debug-info
// contexts' property slots; what the gadget context, every gadget, its
// health meter and its combatant, the loot context, the JSON dispatcher and
// the debug shapes report, printed as "gadget:", "loot:", "comm:" and
// "debug:" lines; and the player's loot requests.

#include <cstdint>
#include <string>
#include <vector>

// Before the first property context.
void CharPlayGadgetStartup();
// A gadget step; false when the name is not one (*ok: whether it held).
bool CharPlayGadgetCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok);
// On the client context, before the model empties: the printers leave.
void CharPlayGadgetStop();
