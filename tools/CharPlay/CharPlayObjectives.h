#pragma once
// The objective steps of vl2-charplay: objective content (teams, an item,
// a WvW objective and upgrade line, a leaderboard), the objectives the tool
// holds (a reference and a listener on each), what their listeners are
// told and what every objective answers, printed as "objective:" lines.

#include <cstdint>
#include <string>
#include <vector>

// Before the first property context.
void CharPlayObjectivesStartup();
// An objective step; false when the name is not one (*ok: whether it held).
bool CharPlayObjectivesCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok);
// On the client context, before the model empties: the holds are released.
void CharPlayObjectivesStop();
// After the model is empty: releases the content's archive.
void CharPlayObjectivesRelease();
