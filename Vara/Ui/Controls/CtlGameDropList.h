#pragma once
// The game's drop lists over the engine drop list (CtlDropListProc, which
// keeps the entries, the selection and the popup): the standard box and a
// box that fades in on hover and while open, their text entries (a label
// that scrolls sideways while hovered when it is too long), an entry with a
// two-part tooltip, the popup view, and the entry order by text with
// numbers compared by value ("2" before "10").

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Frame/Frame.h"

constexpr float CTL_DROP_LIST_POPUP_MAX_HEIGHT = 300;
constexpr float CTL_DROP_LIST_POPUP_TOP_MARGIN = 2;
constexpr float CTL_DROP_LIST_SCROLL_DELAY = 0.5f;
constexpr float CTL_DROP_LIST_SCROLL_SPEED = 50;

enum CtlDropListEntryStyle : uint32_t {
    CTL_DROP_LIST_ENTRY_STYLE_FIXED = 0x200,  // another mouse mask, no scrolling label
    CTL_DROP_LIST_ENTRY_STYLE_ALT_TEXT = 0x400,
};
enum CtlDropListEntryMsg : uint32_t {
    CTL_DROP_LIST_ENTRY_MSG_SELECTED = 77,  // in: the flag
    CTL_DROP_LIST_ENTRY_MSG_GET_TEXT = 78,  // out: TArray<char16_t>*
};
constexpr uint32_t CTL_DROP_LIST_ENTRY_COLOR = 0xFFF0F0F0;
constexpr uint32_t CTL_DROP_LIST_ENTRY_SELECTED_COLOR = 0xFFFFEAB8;

void CtlDropListStdProc(const FrameMsgHeader* hdr, void* in, void* out);
void CtlDropListFadeProc(const FrameMsgHeader* hdr, void* in, void* out);
// Create param: the coded label text.
void CtlDropListEntryProc(const FrameMsgHeader* hdr, void* in, void* out);
void CtlDropListEntryFadeProc(const FrameMsgHeader* hdr, void* in, void* out);
// Create param: three encoded text ids {label, second tooltip text, first tooltip text}.
void CtlDropListEntryTipProc(const FrameMsgHeader* hdr, void* in, void* out);
void CtlDropListViewProc(const FrameMsgHeader* hdr, void* in, void* out);

// The sort predicate: true when the first entry's text orders after the second's.
bool CtlDropListCompareText(uint32_t entryA, uint32_t entryB);
// Runs of decimal digits compare by value, anything else by 16-bit unit;
// below 0, 0 or above 0.
int TextNaturalCompare(const char16_t* a, const char16_t* b);

// The popup's place for a box (both in the box's coordinates) and the
// box's bottom edge on screen.
Rect2f CtlDropListPopupPlace(const Rect2f& box, Coord2f popup, float boxBottomOnScreen);
// The fading box's fade (tests and tools) and an entry's label scroll.
float CtlDropListFadeGetValue(uint32_t frameId);
float CtlDropListEntryGetScroll(uint32_t entryId);

// The gallery's builder: a standard drop list of the texts, sorted.
uint32_t CtlDropListBuildSample(uint32_t parentId, uint32_t childCode, const Rect2f& rect,
                                const char16_t* const* codedTexts, uint32_t count);
