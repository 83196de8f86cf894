#pragma once
// A game control built on another class hands that class its own create
// parameter (the engine text and edit controls take their text there).

#include "Engine/Frame/Frame.h"

inline void CtlAnswerBaseWithParam(void* in, FrameProc base) {
    auto* query = static_cast<FrameClassQuery*>(in);
    *query->baseProc = base;
    *query->baseFlags = 0;
    *query->baseParam = query->createParam;
}
