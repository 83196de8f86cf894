#pragma once
// The squad, vote and world-clock steps of vl2-charplay: the squad's
// markers as the server sets them ("squad:" lines) and its requests; the
// votes the
// server runs (printed as "vote:" lines) with the player's choice and
// cancel and the frame that frees ended votes; the world's clock as the
// server sets it ("clock:" lines), with its daylight and the character
// views' day test; the custom servers' messages, requests and the
// platform's answer for the player's servers ("tourn:" lines).

#include <cstdint>
#include <string>
#include <vector>

// Before the first property context.
void CharPlaySquadVoteStartup();
// A step; false when the name is not one (*ok: whether it held).
bool CharPlaySquadVoteCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok);
// On the client context, before the model empties: the printers leave.
void CharPlaySquadVoteStop();
