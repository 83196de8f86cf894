#pragma once
// The creation steps of vl2-charplay: the character creation context over a
// small creation content of its own (a questionnaire of two professions'
// questions and one race's, a preset look, the chest armour's dyes), the
// player's choices one by one ("create:" lines say what the creation holds
// after each), and the create request (280) the game peer reads.

#include <cstdint>
#include <string>
#include <vector>

// A creation step; false when the name is not one (*ok: whether it held).
bool CharPlayCreateCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok);
// Before the client context goes: the creation ends and its content leaves.
void CharPlayCreateStop();
