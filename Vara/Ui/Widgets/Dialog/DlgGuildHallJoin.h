#pragma once
// The guild hall join dialog: the member of the instance join family
// (dialog 37, slot 52) for offers of guild halls. Each entry carries the key
// of the guild whose hall it enters and whether it can be entered (state 1:
// listed, not enterable, its text says why). One usable hall is named with
// Join and Cancel (a hall that cannot be entered with Close only); several
// are picked from a drop list, the player's own guild's hall chosen first.
// Join sends the keyed instance join. It closes by the family's rules.
// Client context thread only.

#include <cstdint>

#include "Core/Basics/StrGuid.h"
#include "Core/Collections/Array.h"
#include "Engine/Frame/Frame.h"

enum DlgGuildHallJoinChild : uint32_t {
    DLG_GUILD_HALL_JOIN_LABEL = 0,
    DLG_GUILD_HALL_JOIN_INFO = 1,
    DLG_GUILD_HALL_JOIN_LIST = 2,
    DLG_GUILD_HALL_JOIN_JOIN = 4,
    DLG_GUILD_HALL_JOIN_CANCEL = 5,
    DLG_GUILD_HALL_JOIN_CLOSE = 6,
};

// The list's label; a list item: the guild's name (coded string 1) and the
// hall's map (coded string 2).
constexpr uint32_t DLG_GUILD_HALL_JOIN_TEXT_LIST = 630486, DLG_GUILD_HALL_JOIN_TEXT_ITEM = 628993;
constexpr uint32_t DLG_GUILD_HALL_JOIN_TEXT_JOIN = 47298, DLG_GUILD_HALL_JOIN_TEXT_CANCEL = 46706;
constexpr uint32_t DLG_GUILD_HALL_JOIN_TEXT_CLOSE = 47251;
constexpr uint32_t DLG_GUILD_HALL_JOIN_INFO_COLOR = 0xFFC80000;
// The state of an entry listed but not to be entered.
constexpr uint32_t DLG_GUILD_HALL_JOIN_STATE_CLOSED = 1;

// What the dialog reads of the game and what it sends; the defaults read
// the guild context and the content and send through the instance context.
// Tests install their own.
struct DlgGuildHallJoinSources {
    // The player's own guild (false: none).
    bool (*ownGuild)(Guid* out) = nullptr;
    // The guild's coded name (empty: the guild context does not know it).
    void (*guildName)(const Guid& guild, TArray<char16_t>* coded) = nullptr;
    // The name text id of a map (0: none).
    uint32_t (*mapName)(uint32_t mapId) = nullptr;
    // The keyed join (request 225); false when nothing was sent.
    bool (*join)(int groupIndex, uint32_t entryId, uint32_t entryValue, uint8_t entryByte, const Guid& key) = nullptr;
};
void DlgGuildHallJoinSetSources(const DlgGuildHallJoinSources& sources);

// The page proc; create param: the ScnInstanceJoin record of slot 52.
void DlgGuildHallJoinProc(const FrameMsgHeader* hdr, void* in, void* out);
// The drop list's chosen hall (0 for the first), -1 without list or choice.
int32_t DlgGuildHallJoinGetSelection(uint32_t pageFrame);
