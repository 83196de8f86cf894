#pragma once
// The world-versus-world steps of vl2-charplay: the WvW, big battle and
// claimable contexts' slots, their content (three worlds, a WvW definition
// with one objective type, an objective, a claimable on map 10), what they
// report (printed as "wvw:" lines) and the panels' requests and commands.

#include <cstdint>
#include <string>
#include <vector>

// Before the first property context.
void CharPlayWvwStartup();
// A WvW step; false when the name is not one (*ok: whether it held).
bool CharPlayWvwCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok);
// On the client context, before the model empties: the printers leave.
void CharPlayWvwStop();
// After the property context went: the content archive closes.
void CharPlayWvwRelease();
