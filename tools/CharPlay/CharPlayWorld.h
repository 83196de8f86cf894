#pragma once
// The world steps of vl2-charplay: the world contexts' property slots and
// message modules, the content their scripts name (dialogs, objectives,
// hints), and what the world-event, dialog, scene, hint and cinematic
// contexts report, printed as "world:" lines.

#include <cstdint>
#include <string>
#include <vector>

// Before the first property context: the slots of the world contexts the
// travel steps do not start (CharPlayTravelStartup registers every world
// message module).
void CharPlayWorldStartup();
// Whether a server message id is a world message, and how many world
// messages the client took so far.
bool CharPlayWorldIsMessage(uint32_t id);
uint32_t CharPlayWorldHandled();
// On the client context: installs the printers (once).
void CharPlayWorldWatch();
// A world step; false when the name is not one (*ok: whether it held).
bool CharPlayWorldCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok);
// On the client context, before the model empties: the printers leave.
void CharPlayWorldStop();
