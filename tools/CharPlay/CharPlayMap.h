#pragma once
// The map steps of vl2-charplay: the map effect, label, dynamic prop and
// map layer contexts' property slots; each of their messages as received,
// and every call they make on the map (a map of the tool's: the game
// content's layers 1 and 2, props 11 and 12 of tag 1 and prop 13 of tag 2),
// printed as "map:" lines; the map loader's report that the map is loaded,
// and frames that advance the layers' fades.

#include <cstdint>
#include <string>
#include <vector>

// Before the first property context.
void CharPlayMapStartup();
// A map step; false when the name is not one (*ok: whether it held).
bool CharPlayMapCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok);
// On the client context: the printers and the map leave.
void CharPlayMapStop();
