#pragma once
// A drop-list entry drawn as plain text that shows only where the drop list
// draws its current selection (the label, made with style 0x200 among the
// entry's styles); in the open list its row stays empty. The graphics
// options and the world-transfer confirmation use it for their entry -1.
//
// Client context thread only.

#include <cstdint>

#include "Engine/Frame/Frame.h"

namespace Ui {

constexpr uint32_t DROP_LIST_TEXT_ITEM_STYLE_LABEL = 0x200;

void DropListTextItemProc(const FrameMsgHeader* hdr, void* in, void* out);
// Adds the entry (value, coded text) to the drop list.
void DropListAddTextItem(uint32_t dropListId, int32_t value, const char16_t* codedText);

}  // namespace Ui
