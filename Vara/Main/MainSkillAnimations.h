#pragma once
// The character model's animation service: a skill's ability animation
// (its steps, events and charge stages) read from the animation pack's
// sequence data, so that the skill orders play the skill's timeline.
//
// Installed once the animation pack is loaded. Client context thread only.

#include <cstdint>

#include "Vara/Char/Cli/CharCliCharSkill.h"

struct PackAnimSequenceDataV0;

// The ability animation of the sequence data, built once per record and
// kept for the process (built anew when a pack loaded later puts other
// data at the record's address). Null for null data.
const CharClient::AbilityAnimationData* MainSkillAbilityAnimation(const PackAnimSequenceDataV0* sequence);
// Makes the character model find its skills' animations in the loaded
// animation pack.
void MainSkillAnimationsInstall();
