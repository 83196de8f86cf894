#pragma once
// The effect steps of vl2-charplay: the effect context's property slot and
// messages, the effect records in the script's content, and the printer of
// what the effects do, as "effect:" lines.

#include <cstdint>
#include <string>
#include <vector>

// Before the first property context.
void CharPlayEffectsStartup();
// With the world's message modules.
void CharPlayEffectsMessages();
// An effect step; false when the name is not one (*ok: whether it held).
bool CharPlayEffectsCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok);
// On the client context, before the agents go: every effect is cleared.
void CharPlayEffectsStop();
