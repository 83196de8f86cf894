#pragma once
// The game's scroll bar over the engine's scroll logic (CtlScrollProc): it
// places the two end buttons, the track and the thumb (never shorter than
// 6 units), draws them with the game's art and fades their hover and press
// highlights and the whole bar's disabled look while the page covers the
// range.

#include <cstdint>

#include "Engine/Frame/Frame.h"

constexpr float CTL_GAME_SCROLL_MIN_THUMB = 6.0f;
constexpr uint32_t CTL_GAME_SCROLL_PARTS = 5;  // the engine's actions 1 to 5

struct CtlGameScrollLook {
    float hover[CTL_GAME_SCROLL_PARTS];
    float press[CTL_GAME_SCROLL_PARTS];
    float disabled;
    float glow;
};

void CtlGameScrollProc(const FrameMsgHeader* hdr, void* in, void* out);
// The rectangle of message 94 to 97 for a bar rectangle.
Rect2f CtlGameScrollRect(uint32_t frameId, uint32_t msgId, const Rect2f& bar);
// The smoothed highlights (tests and tools).
CtlGameScrollLook CtlGameScrollGetLook(uint32_t frameId);
// The gallery's builder: a vertical bar over a range and page.
uint32_t CtlGameScrollBuildSample(uint32_t parentId, uint32_t childCode, const Rect2f& rect, int32_t max,
                                  uint32_t page);

// The game's scrolling view: the engine view with the game's scroll bars.
void CtlGameScrollViewProc(const FrameMsgHeader* hdr, void* in, void* out);
