#pragma once
// The item text steps of vl2-charplay: "item-texts" prints, for every item
// the controlled character holds (by id), the name the interface gives it,
// its tooltip body compared with the piece the character wears in its
// place, and the chat link code a player would insert for it, each as
// coded text in its notation ("items:" lines).

#include <cstdint>
#include <string>
#include <vector>

// An item text step; false when the name is not one (*ok: whether it held).
bool CharPlayItemsCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok);
