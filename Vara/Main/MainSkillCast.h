#pragma once
// The ground targeting's answers for the controlled character's skills: a
// confirmed area casts the aimed skill there, a cancelled aim lets go of the
// skill bar's slot. Client context thread.

#include <cstdint>

#include "Core/Basics/MathTypes.h"

// The area confirmed at the point: the skill bar's pressed slot is let go
// there (the skill key's aim), else the slot's skill is the character's
// order at the point, with the area's three rotation angles for a
// rotatable skill (+infinity: none).
void MainSkillCastAt(uint32_t slot, const Coord3f& at, const Coord3f& angles);
// The skill bar cancels its pressed slot; false without a skill bar.
bool MainSkillCancelAim();
