#pragma once
// The cinema scenes: the loading screens shown while a cinematic or the
// character-create scene loads (views 2, 3, 5, 7, 11 and 12), empty frames
// whose only content is what their layout holds.

#include "Engine/Frame/Frame.h"

void ScnCinemaLoadProc(const FrameMsgHeader* hdr, void* in, void* out);
void ScnCinemaCharCreateLoadProc(const FrameMsgHeader* hdr, void* in, void* out);
