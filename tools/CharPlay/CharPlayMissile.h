#pragma once
// The missile steps of vl2-charplay: the missile client's property slot;
// what it receives, what it tells its listeners and where its missiles fly,
// printed as "missile:" lines.

#include <cstdint>
#include <string>
#include <vector>

// Before the first property context.
void CharPlayMissileStartup();
// A missile step; false when the name is not one (*ok: whether it held).
bool CharPlayMissileCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok);
// On the client context, before the model empties: the printer leaves.
void CharPlayMissileStop();
