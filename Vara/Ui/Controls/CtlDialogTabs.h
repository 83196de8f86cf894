#pragma once
// The left edge of a game dialog: a strip of icon tabs (the tab group,
// child 2 of the dialog) or a sidebar list of entry frames (child 0),
// never both. The dialog hands its tab and sidebar messages here and turns
// the group's and the list's notifications into messages to its page.
//
// Client context thread only.

#include <cstdint>

#include "Engine/Frame/Frame.h"

constexpr float CTL_DIALOG_TAB_WIDTH = 32, CTL_DIALOG_TAB_HEIGHT = 44;
constexpr float CTL_DIALOG_TAB_GROUP_WIDTH = 42, CTL_DIALOG_TAB_GROUP_TOP = 32;
constexpr uint32_t CTL_DIALOG_TAB_NONE = 0xFFFFFFFFu;
constexpr uint32_t CTL_DIALOG_TAB_FLAG_NO_AUTO_SELECT = 1;
constexpr uint32_t CTL_DIALOG_TAB_SOUND = 30;
constexpr uint64_t CTL_DIALOG_TAB_REFUSE_EVENT[2] = {0x0000004D58113D87ull, 0x000000049F291535ull};
constexpr uint32_t CTL_DIALOG_TAB_BADGE_ART = 421868;
// What the page hears.
constexpr uint32_t CTL_DIALOG_PAGE_TAB_CHANGED = 0x31690001;  // in: the selected id (uint32_t*)
constexpr uint32_t CTL_DIALOG_PAGE_TAB_AGAIN = 0x31690002;    // in: the selected id (uint32_t*)
constexpr uint32_t CTL_DIALOG_PAGE_SIDEBAR = 0x31690006;      // in: the entry's FrameNotifyRecord

struct CtlDialogTabRecord {
    uint32_t tabId;
    const char16_t* iconFile;  // encoded file name
    const char16_t* tooltip;   // coded, or null
    uint32_t anchorPointId;
    uint32_t flags;
};
struct CtlDialogTabFlag {
    uint32_t flag;
    uint32_t tabId;
};
struct CtlDialogTabOverlay {
    FrameProc proc;  // null clears
    float offsetX, offsetY;
    uint32_t tabId;
};
struct CtlDialogTabText {
    const char16_t* text;
    uint32_t tabId;
};
struct CtlDialogSidebarEntry {
    uint32_t itemStyles;
    uint32_t entryCode;
    FrameProc proc;
    void* createParam;
};

void CtlDialogTabGroupProc(const FrameMsgHeader* hdr, void* in, void* out);
void CtlDialogTabProc(const FrameMsgHeader* hdr, void* in, void* out);
void CtlDialogSidebarProc(const FrameMsgHeader* hdr, void* in, void* out);

// For the dialog: its tab and sidebar messages (true when handled; sets
// *clearPlainTitle when a tab or entry was added), the notifications of its
// children 0 and 2, and the strip's place at its left edge below the top.
bool CtlDialogTabsMsg(uint32_t dialogId, uint32_t msgId, void* in, void* out, bool* clearPlainTitle);
void CtlDialogTabsNotify(uint32_t dialogId, const FrameNotifyRecord& record);
void CtlDialogTabsArrange(uint32_t dialogId, const Rect2f& dialog, float top);

void CtlDialogAddTab(uint32_t dialogId, const CtlDialogTabRecord& tab);
void CtlDialogSelectTab(uint32_t dialogId, uint32_t tabId);
uint32_t CtlDialogGetTab(uint32_t dialogId);
void CtlDialogSetTabState(uint32_t dialogId, uint32_t tabId, bool dimmed);
void CtlDialogSetTabBadge(uint32_t dialogId, uint32_t tabId, bool badge);
void CtlDialogSetTabText(uint32_t dialogId, uint32_t tabId, const char16_t* codedText);
void CtlDialogRemoveTab(uint32_t dialogId, uint32_t tabId);
Coord2f CtlDialogGetTabPosition(uint32_t dialogId, uint32_t tabId);
uint32_t CtlDialogAttachTabOverlay(uint32_t dialogId, uint32_t tabId, FrameProc proc, Coord2f offset);
void CtlDialogClearTabOverlay(uint32_t dialogId, uint32_t tabId);
void CtlDialogAddSidebarEntry(uint32_t dialogId, const CtlDialogSidebarEntry& entry);
uint32_t CtlDialogGetSidebarEntry(uint32_t dialogId, uint32_t entryCode);
void CtlDialogRemoveSidebarEntry(uint32_t dialogId, uint32_t entryCode);
// The gallery's builder: tabs 0 to count - 1 with one icon and their texts.
void CtlDialogTabsBuildSample(uint32_t dialogId, uint32_t count, uint32_t iconFileId,
                              const char16_t* const* codedTexts);
// The group's highest tab id (tests and tools).
int32_t CtlDialogTabGroupGetHighest(uint32_t dialogId);
