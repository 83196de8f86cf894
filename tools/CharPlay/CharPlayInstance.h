#pragma once
// The instance and combat steps of vl2-charplay: the instance and combat
// contexts' property slots, what the instance context offers (joinable
// groups, the leave predicate) and what the player's combatant hears (its
// buffs and break bar), printed as "instance:" and "combat:" lines, and the
// panel's requests: the join prompt's check and leaving the instance.

#include <cstdint>
#include <string>
#include <vector>

// Before the first property context.
void CharPlayInstanceStartup();
// An instance or combat step; false when the name is not one (*ok: whether
// it held).
bool CharPlayInstanceCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok);
// On the client context, before the model empties: the printers leave.
void CharPlayInstanceStop();
