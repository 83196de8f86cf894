#pragma once
// The map entry popups. The condition popup (dialog 50, slot 64) is a
// dialog with one fixed line, shown while the controlled character reports
// its condition. The entry notice (dialog 57, slot 77, a plain frame) shows
// on entering a map at most one notice, the first that applies of: two
// prompts by the player's flag bits 0 and 1 (once), two one-time notices by
// the player's server value, and the name of a map entered for the first
// time. The one-time flags and the last noticed map are the dialog
// manager's. Client context thread only.

#include <cstdint>

#include "Engine/Frame/Frame.h"

constexpr uint32_t DLG_MAP_ENTRY_POPUP_SLOT = 64;
constexpr uint32_t DLG_MAP_ENTRY_POPUP_DIALOG = 50;
constexpr uint32_t DLG_MAP_ENTRY_NOTICE_SLOT = 77;
constexpr uint32_t DLG_MAP_ENTRY_NOTICE_DIALOG = 57;
constexpr uint32_t DLG_MAP_ENTRY_CHILD = 0;
constexpr uint32_t DLG_MAP_ENTRY_POPUP_TEXT = 596216;
// The prompt of kind 3 enables its button after this long.
constexpr float DLG_MAP_ENTRY_PROMPT_DELAY_SECONDS = 3.0f;
constexpr uint32_t DLG_MAP_ENTRY_TIMER_ENABLE = 0;

// The notice kinds; NONE shows nothing.
enum DlgMapEntryKind : uint32_t {
    DLG_MAP_ENTRY_MAP_NAME = 0,
    DLG_MAP_ENTRY_MAIL = 1,
    DLG_MAP_ENTRY_LOCATION_6 = 2,
    DLG_MAP_ENTRY_PROMPT_FLAG_0 = 3,
    DLG_MAP_ENTRY_PROMPT_FLAG_1 = 4,
    DLG_MAP_ENTRY_NONE = 5,
};
constexpr uint32_t DLG_MAP_ENTRY_VALUE_MAIL_BELOW = 21568;
constexpr uint32_t DLG_MAP_ENTRY_VALUE_LOCATION_BELOW = 32085;
constexpr uint32_t DLG_MAP_ENTRY_RESTRICTION = 36;
constexpr uint32_t DLG_MAP_ENTRY_LOCATION = 6;
constexpr uint32_t DLG_MAP_ENTRY_MAP_TYPE_SKIPPED = 15;
// The one-time notice flags of the dialog manager.
constexpr uint32_t DLG_MAP_ENTRY_NOTICE_A = 0, DLG_MAP_ENTRY_NOTICE_B = 1, DLG_MAP_ENTRY_NOTICE_C = 2;

// What the notice reads of the game; the defaults read the controlled
// player, its character, the mission context and the content.
struct DlgMapEntrySources {
    bool (*hasPlayer)() = nullptr;
    uint32_t (*playerFlags)() = nullptr;
    uint32_t (*serverValue)() = nullptr;
    bool (*levelRestricted36)() = nullptr;
    bool (*hasItemsInLocation6)() = nullptr;
    // The mission context's map flag bit 9, the current map's id, type and
    // name text.
    bool (*mapFlag9)() = nullptr;
    uint32_t (*mapId)() = nullptr;
    uint32_t (*mapType)() = nullptr;
    uint32_t (*mapNameText)() = nullptr;
    // The mail content record's text; false without the record.
    bool (*mailText)(uint32_t* textId) = nullptr;
    bool (*accountFlag)(uint32_t flag) = nullptr;
};
// Null members fall back to the game's.
void DlgMapEntrySetSources(const DlgMapEntrySources& sources);

// The kind a notice made now would show, with the one-time flags and the
// noticed map set as showing it sets them.
uint32_t DlgMapEntryChooseKind();

void DlgMapEntryPopupProc(const FrameMsgHeader* hdr, void* in, void* out);
void DlgMapEntryNoticeProc(const FrameMsgHeader* hdr, void* in, void* out);
// The kind a notice frame shows (DLG_MAP_ENTRY_NONE for another frame).
uint32_t DlgMapEntryNoticeKind(uint32_t frameId);
