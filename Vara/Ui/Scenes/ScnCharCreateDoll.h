#pragma once
// The doll rotation widget both character scenes show under the staged
// character: it keeps the angle the player turned the doll to, and the
// scenes read it every frame. A horizontal drag over the widget turns the
// doll by a full turn over the widget's width.

#include <cstdint>

#include "Engine/Frame/Frame.h"

void ScnDollRotationProc(const FrameMsgHeader* hdr, void* in, void* out);
// The angle in radians (0 for a frame that is not the widget).
float ScnDollRotationGetAngle(uint32_t frameId);
void ScnDollRotationSetAngle(uint32_t frameId, float radians);
