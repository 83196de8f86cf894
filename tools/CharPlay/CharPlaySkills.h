#pragma once
// The skill steps of vl2-charplay: skill content, presses, the agent-world
// clock, and the skill requests; and what the skill bars and the order
// managers report, printed as lines.

#include <cstdint>
#include <string>
#include <vector>

// Before the first property context: registers the content context.
void CharPlaySkillStartup();
// A skill step; false when the name is not one (*ok: whether it held).
bool CharPlaySkillCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok);
// After every step: listens to skill bars that appeared.
void CharPlaySkillWatch();
// After the model is empty: releases the content and its archive.
void CharPlaySkillStop();
