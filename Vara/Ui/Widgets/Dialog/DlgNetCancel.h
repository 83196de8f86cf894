#pragma once
// The network wait's cancel box: a holder frame that takes no input and,
// three seconds after it is made (at once with command-line flag 52), shows
// a message box with a cancel button. The wait's owner makes it when a
// network wait begins and destroys or disables it when the wait ends; the
// holder only passes the box's cancel (notification 5, with the box's two
// value words) on to its parent. A wait shorter than three seconds shows
// nothing. Client context thread only.

#include <cstdint>

#include "Engine/Frame/Frame.h"

constexpr uint32_t DLG_NET_CANCEL_CHILD_BOX = 0;
constexpr uint32_t DLG_NET_CANCEL_TIMER_ENABLE = 0;
constexpr uint32_t DLG_NET_CANCEL_NOTIFY_CANCEL = 5;
constexpr float DLG_NET_CANCEL_DELAY_SECONDS = 3.0f;
// The command-line flag that shows the box at once.
constexpr uint32_t DLG_NET_CANCEL_PARAM_FLAG_AT_ONCE = 52;

void DlgNetCancelProc(const FrameMsgHeader* hdr, void* in, void* out);
uint32_t DlgNetCancelCreate(uint32_t parentId, uint32_t childCode);
