#pragma once
// The game-load scenes. The second variant (view 8) has no children: it is
// a white page over the whole scene while the game loads behind it.

#include "Engine/Frame/Frame.h"

void ScnVaraLoadSecondProc(const FrameMsgHeader* hdr, void* in, void* out);
