#pragma once
// The story steps of vl2-charplay: story content (a quest of two goals on a
// storyline, a trait, a specialization of the profession, a reward item),
// the story panels' requests (a specialization and a major trait chosen, a
// reward claimed, the quest's reward item) and what the quest, trait,
// specialization and reward managers of the controlled player report,
// printed as "story:" lines.

#include <cstdint>
#include <string>
#include <vector>

// A story step; false when the name is not one (*ok: whether it held).
bool CharPlayStoryCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok);
// On the client context, before the model empties: the printers leave.
void CharPlayStoryStop();
// After the model is empty: releases the content's archive.
void CharPlayStoryRelease();
