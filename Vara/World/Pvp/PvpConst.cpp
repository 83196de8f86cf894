/*
 * Maps the PvP game's enumeration values to text ids and looks up the content records it refers
 * to. The id functions depend on their arguments alone; PvpQuadText and PvpTypeText hand their
 * result to TextEncodeStr for the coded text. Record lookups go by Guid, by uid or by walking a
 * content type, and keep nothing between calls. They answer null when the record or the content
 * context is absent, so callers must test the result before reading fields at the offsets from
 * PvpConst.h.
 */
#include "Vara/World/Pvp/PvpConst.h"

#include <cstring>

#include "Core/Basics/DataCheck.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentSchema.h"

uint32_t PvpQuadTextId(uint32_t kind) {
    switch (kind) {
    case 1: return PVP_TEXT_QUEUE_UNRANKED;
    case 2: return PVP_TEXT_QUEUE_RANKED;
    case 3: return PVP_TEXT_QUEUE_TEAM_RATED;
    case 4: return PVP_TEXT_QUEUE_SOLO_RATED;
    default: return PVP_TEXT_QUEUE_OTHER;
    }
}

TextCoded PvpQuadText(uint32_t kind) { return TextEncodeStr(PvpQuadTextId(kind)); }

// Zero is both a valid answer and the fallback, so a caller can't tell a rejected value from a
// real 0. With ten professions, 9 passes through and 10 is logged and becomes 0.
uint32_t PvpProfessionCheck(uint32_t profession) {
    if (profession < PVP_PROFESSIONS)
        return profession;
    (void)DATA_CHECK_OK(false, "PvP: no profession %u", profession);
    return 0;
}

// The order of the tests matters: 0, 9, 6 and 10 must be taken out before the ranges below would
// claim them. Types 6 and 10 share their texts with modes 3 and 4 of PvpPairTextAId.
uint32_t PvpTypeTextId(uint32_t type) {
    if (type == 0 || type == 9)
        return PVP_TEXT_TYPE_GENERIC;
    if (type == 6)
        return PVP_TEXT_PAIR_A_3;
    if (type == 10)
        return PVP_TEXT_PAIR_A_4;
    if (type < 9)
        return PVP_TEXT_TYPE_FIRST + type - 1;
    // Type 9 has no text in the run, so later types shift down by one more: 8 gives 61251 + 7 =
    // 61258 and 11 gives 61251 + 9 = 61260. Type 10's place, 61259, stays unused here.
    if (type < PVP_GAME_TYPES)
        return PVP_TEXT_TYPE_FIRST + type - 2;
    (void)DATA_CHECK_OK(false, "PvP: no game type %u", type);
    return PVP_TEXT_TYPE_GENERIC;
}

uint32_t PvpPairTextAId(uint32_t mode) {
    return mode == 3 ? PVP_TEXT_PAIR_A_3 : mode == 4 ? PVP_TEXT_PAIR_A_4 : PVP_TEXT_TYPE_GENERIC;
}

uint32_t PvpPairTextBId(uint32_t mode) {
    return mode == 3 ? PVP_TEXT_PAIR_B_3 : mode == 4 ? PVP_TEXT_PAIR_B_4 : PVP_TEXT_TYPE_GENERIC;
}

uint32_t PvpFlagTextId(uint32_t kind, bool flag) {
    switch (kind) {
    case 1: return PVP_TEXT_FLAG_FIRST;
    case 2: return PVP_TEXT_FLAG_FIRST + 1;
    case 3: return flag ? PVP_TEXT_FLAG_FIRST + 2 : PVP_TEXT_FLAG_FIRST;
    case 4: return flag ? PVP_TEXT_FLAG_FIRST + 3 : PVP_TEXT_FLAG_FIRST + 1;
    case 5: return PVP_TEXT_FLAG_FIRST + 4;
    default: return PVP_TEXT_FLAG_FIRST + 5;
    }
}

TextCoded PvpTypeText(uint32_t type) { return TextEncodeStr(PvpTypeTextId(type)); }

namespace {

const void* Fixed(const Guid& guid, uint32_t contentType) {
    return CharClient::ProgressContentFindByGuid(guid, contentType);
}

}  // namespace

// On false, at is left as it was, so the caller must not read it.
bool PvpCameraGetPoint(const void* camera, float (&at)[3]) {
    if (!camera || CharClient::ProgressContentU32(camera, PVP_CAMERA_POSITION_KIND) != PVP_CAMERA_AT_POINT)
        return false;
    for (unsigned i = 0; i < 3; ++i) {
        // The content helper returns a raw word, so the bits are copied into the float; a cast
        // would convert the integer's value instead. The three words lie at offsets 40, 44 and 48.
        const uint32_t bits = CharClient::ProgressContentU32(camera, PVP_CAMERA_POSITION + 4 * i);
        std::memcpy(&at[i], &bits, sizeof bits);
    }
    return true;
}

const void* PvpGetFixedRecord(bool flag) {
    return Fixed(flag ? PVP_GUID_FIXED_A : PVP_GUID_FIXED_B, PVP_CONTENT_TYPE_PROGRESS);
}

const void* PvpGetSpecialRecord() {
    const Content::CContext* content = ContentContext();
    return content ? content->FindByGuid(PVP_GUID_SPECIAL) : nullptr;
}

const void* PvpGetTournamentDescription(uint32_t number) {
    const Content::CContext* content = ContentContext();
    // The range test must come before the index below: number 0 would wrap number - 1 far past the
    // four Guids. Number 3 reads element 2.
    DATA_CHECK(number >= 1 && number <= 4, nullptr, "tournDesc: no description record %u", number);
    const void* record = content ? content->FindByGuid(PVP_GUID_TOURNAMENT_DESCRIPTIONS[number - 1]) : nullptr;
    DATA_CHECK(record, nullptr, "tournDesc: description record %u is not in the content", number);
    return record;
}

const void* PvpGetNeutralTeamDef() { return Fixed(PVP_GUID_TEAM_NEUTRAL, PVP_CONTENT_TYPE_TEAM); }

const void* PvpGetTeamColourSet(uint32_t teamId) {
    if (teamId == 1)
        return Fixed(PVP_GUID_COLOURS_1, PVP_CONTENT_TYPE_DYE_SET);
    if (teamId == 2)
        return Fixed(PVP_GUID_COLOURS_2, PVP_CONTENT_TYPE_DYE_SET);
    return nullptr;
}

const void* PvpGetEmblemColour() { return Fixed(PVP_GUID_EMBLEM_COLOUR, PVP_CONTENT_TYPE_COLOR); }

// A linear walk over the type's records. The cursor starts at 0 and GetNext moves it on, so among
// duplicates the first in content order wins.
const void* PvpFindLinkedRecord(uint32_t value, uint32_t owner) {
    const Content::CContext* content = ContentContext();
    if (!content)
        return nullptr;
    uint32_t cursor = 0;
    while (const void* record = content->GetNext(PVP_CONTENT_TYPE_LINKED, &cursor)) {
        if (CharClient::ProgressContentU32(record, ContentSchema::RECORD_HEADER_BYTES) == value &&
            CharClient::ProgressContentU32(record, ContentSchema::RECORD_HEADER_BYTES + 4) == owner)
            return record;
    }
    return nullptr;
}

uint32_t PvpTeamNumberOf(const void* teamDef) {
    // Needed beyond the obvious: a fixed team that the content lacks comes back as null, and a
    // null teamDef would then compare equal and pass for team 1.
    if (!teamDef)
        return 0;
    // Teams are told apart by record address, not by uid, so teamDef must be the pointer the
    // content itself hands out and not a copy of the record.
    if (teamDef == Fixed(PVP_GUID_TEAM_1, PVP_CONTENT_TYPE_TEAM))
        return 1;
    if (teamDef == Fixed(PVP_GUID_TEAM_2, PVP_CONTENT_TYPE_TEAM))
        return 2;
    return 0;
}

const void* PvpTeamListEntry(const void* teamDef) {
    const Content::CContext* content = ContentContext();
    const void* list = content && teamDef ? content->GetDef260() : nullptr;
    if (!list)
        return nullptr;
    const uint32_t count = CharClient::ProgressContentCount(list, PVP_TEAM_LIST_COUNT);
    for (uint32_t i = 0; i < count; ++i) {
        const void* entry = CharClient::ProgressContentElement(list, PVP_TEAM_LIST_ENTRIES, i, PVP_TEAM_ENTRY_BYTES);
        // The entry's slot is resolved to a record pointer and compared by address, as in
        // PvpTeamNumberOf. An entry that can't be read is skipped and the search goes on.
        if (entry && CharClient::ProgressContentSlot(entry, PVP_TEAM_ENTRY_TEAM) == teamDef)
            return entry;
    }
    return nullptr;
}

const void* PvpContentRecord(uint32_t contentType, uint32_t uid) {
    const Content::CContext* content = ContentContext();
    return content && uid ? content->FindByUid(contentType, uid) : nullptr;
}

uint32_t PvpContentUid(const void* record) {
    return record ? CharClient::ProgressContentU32(record, ContentSchema::RECORD_UID) : 0;
}
