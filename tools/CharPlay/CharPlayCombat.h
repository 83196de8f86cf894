#pragma once
// The combat steps of vl2-charplay: the interface's combat record over the
// script's characters. "combat-start" enters play (every character a
// combatant), "combat-advance ms" lets time pass, "combat-stop" leaves
// play; every call the record makes to its listeners, the damage log's death
// breakdown and each event's combat line are printed as "combat:" lines.

#include <cstdint>
#include <string>
#include <vector>

// A combat step; false when the name is not one (*ok: whether it held).
bool CharPlayCombatCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok);
// Leaves play when a script ends inside it.
void CharPlayCombatStop();
