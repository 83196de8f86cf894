#pragma once
// The dungeon join dialog: the member of the instance join family (dialog
// 37, slot 52) for offers whose first entry is a dungeon mode: story,
// repeatable, or the infinite dungeon when the offer carries a key or a
// level. It names the dungeon, shows its flavour text and the party size
// it is made for, a button per offered mode (the infinite dungeon with its
// level and numbers), a button to find a group for it, and Close. A mode's
// button joins it (the instance join by entry). It closes by the family's
// rules; the character's level and the account's features rebuild it.
// Client context thread only.

#include <cstdint>

#include "Engine/Frame/Frame.h"

enum DlgDungeonJoinChild : uint32_t {
    DLG_DUNGEON_JOIN_CLOSE = 0,
    DLG_DUNGEON_JOIN_REPEATABLE = 1,
    DLG_DUNGEON_JOIN_STORY = 2,
    DLG_DUNGEON_JOIN_INFINITE = 3,
    DLG_DUNGEON_JOIN_FIND_GROUP = 4,
    DLG_DUNGEON_JOIN_FLAVOUR = 5,
    DLG_DUNGEON_JOIN_LEVEL = 6,
    DLG_DUNGEON_JOIN_ACCOUNT_VALUE = 7,
    DLG_DUNGEON_JOIN_EXTRA_VALUE = 8,
    DLG_DUNGEON_JOIN_RECOMMENDATION = 9,
    DLG_DUNGEON_JOIN_TITLE = 10,
};

constexpr uint32_t DLG_DUNGEON_JOIN_TEXT_RECOMMENDATION = 339386;  // number 1: the party size
constexpr uint32_t DLG_DUNGEON_JOIN_PARTY_SIZE = 5;
constexpr uint32_t DLG_DUNGEON_JOIN_TEXT_LEVEL = 228025, DLG_DUNGEON_JOIN_TEXT_ACCOUNT_VALUE = 576117;
constexpr uint32_t DLG_DUNGEON_JOIN_TEXT_INFINITE = 228027;
// The story button alone, and beside the repeatable one; the repeatable.
constexpr uint32_t DLG_DUNGEON_JOIN_TEXT_STORY = 59851, DLG_DUNGEON_JOIN_TEXT_STORY_TOO = 59852;
constexpr uint32_t DLG_DUNGEON_JOIN_TEXT_REPEATABLE = 59850;
constexpr uint32_t DLG_DUNGEON_JOIN_TEXT_FIND_GROUP = 255509, DLG_DUNGEON_JOIN_TEXT_CLOSE = 47251;
// The title of a keyed offer: coded string 1, the dungeon's name.
constexpr uint32_t DLG_DUNGEON_JOIN_TEXT_KEYED_TITLE = 116183;
constexpr float DLG_DUNGEON_JOIN_WIDTH = 500;

// What the dialog reads of the game and what it asks; the defaults read
// the controlled character, the account and the content, and send through
// the instance context and the dialog manager. Tests install their own.
struct DlgDungeonJoinSources {
    // The character is held back by level restriction 20 (no group finding).
    bool (*levelRestricted)() = nullptr;
    // Account configuration flag 54 (the extra value is not shown).
    bool (*accountFlag54)() = nullptr;
    // The account's value shown with the infinite dungeon.
    uint32_t (*accountValue)() = nullptr;
    // The group-finding category of an entry (0: none).
    uint32_t (*groupFindingCategory)(uint32_t entryId) = nullptr;
    // The name text id of a map (0: none).
    uint32_t (*mapName)(uint32_t mapId) = nullptr;
    // The join by entry (request 225); false when nothing was sent.
    bool (*join)(int groupIndex, uint32_t entryId) = nullptr;
    // The contacts dialog at its group-finding page for the category.
    void (*findGroup)(uint32_t category) = nullptr;
};
void DlgDungeonJoinSetSources(const DlgDungeonJoinSources& sources);

// The page proc; create param: the ScnInstanceJoin record of slot 52.
void DlgDungeonInstanceJoinProc(const FrameMsgHeader* hdr, void* in, void* out);
// The character's level or the account's features changed: the children
// are made again (their listeners call this).
void DlgDungeonInstanceJoinRebuild(uint32_t pageFrame);
