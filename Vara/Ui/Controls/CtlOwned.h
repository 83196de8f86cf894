#pragma once
// Creating a control that reports to an owner: with an owner the frame gets
// FRAME_STYLE_INSTANCE_PRESET and a create parameter whose first word is
// the owner's notify interface; without one, neither.

#include <cstdint>

#include "Engine/Frame/Frame.h"

inline uint32_t CtlCreateOwned(uint32_t parentId, uint32_t styles, uint32_t childCode, FrameProc proc, void* owner) {
    void* param[2] = {owner, nullptr};
    return FrameCreate(parentId, owner ? styles | FRAME_STYLE_INSTANCE_PRESET : styles & ~FRAME_STYLE_INSTANCE_PRESET,
                       childCode, proc, owner ? param : nullptr);
}
