// Claimable ids, upgrade slot ids and the walks over a claimable
// definition's sections, rows and columns.

#include "Vara/World/Claimable/ClmIds.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Content/ContentArena.h"

namespace ClaimableCommon {

namespace CS = ClaimableSchema;
using CharClient::ProgressContentCount;
using CharClient::ProgressContentElement;

namespace {

// Builds claimable ids from two records' Guids and maps upgrade slot ids to rows and columns of a
// claimable definition. A record whose Guid cannot be reached contributes zero words, which leaves
// the other record's words unchanged in the XOR. Slot lookups go from the index to a section, then
// to that section's row or column, and the walks check each position against the definition's own
// count before they form an element pointer.
void ClmGuidWords(const void* record, uint32_t words[4]) {
    const uint8_t* bytes = ContentArenaRange(ContentArenaOffsetOf(record) + ContentSchema::RECORD_GUID, 16);
    if (bytes)
        std::memcpy(words, bytes, 16);
    else
        std::memset(words, 0, 16);
}

}  // namespace

ClaimableId ClaimableId::Make(const void* claimableDef, const void* mapDef) {
    ASSERTMSG(claimableDef, "claimableDef");
    ASSERTMSG(mapDef, "mapDef");
    ClaimableId id{};
    // A missing record yields the all-zero id after the asserts.
    if (!claimableDef || !mapDef)
        return id;
    uint32_t a[4], b[4];
    ClmGuidWords(claimableDef, a);
    ClmGuidWords(mapDef, b);
    for (unsigned i = 0; i < 4; ++i)
        id.words[i] = a[i] ^ b[i];
    return id;
}

UpgradeSlotId::UpgradeSlotId(uint32_t index) : m_index(index) {
    // The index is stored before this check and kept either way, so code that takes slots from
    // messages must ask IsValid.
    DATA_CHECK_OK(index < UPGRADE_SLOTS, "IsValid()");
}

UpgradeSlotId UpgradeSlotId::FromCell(uint32_t section, uint32_t row, uint32_t column) {
    // Section 2, row 1, column 3 packs to 2 + 3 + 45 = 50, and 50 % 3, 50 / 3 % 5 and 50 / 15 % 5
    // give them back. That holds only for sections below 3 and rows and columns below 5.
    const uint32_t index = section + 3 * row + 15 * column;
    ASSERTMSG(index < UPGRADE_SLOTS, "IsValid()");
    UpgradeSlotId slot;
    slot.m_index = index;
    return slot;
}

uint32_t UpgradeSlotId::GetIndex() const {
    ASSERTMSG(IsValid(), "IsValid()");
    return m_index;
}

// A valid slot can still return null: the grid is of fixed size, while a definition may list fewer
// sections or rows.
const void* UpgradeSlotId::GetRow(const void* claimableDef) const {
    ASSERTMSG(claimableDef, "claimableDef");
    if (!IsValid())
        return nullptr;
    const void* section = ClaimableGetSection(claimableDef, GetSection());
    return section ? ClaimableGetRow(section, GetRowIndex()) : nullptr;
}

const void* UpgradeSlotId::GetColumn(const void* claimableDef) const {
    ASSERTMSG(claimableDef, "claimableDef");
    if (!IsValid())
        return nullptr;
    const void* section = ClaimableGetSection(claimableDef, GetSection());
    return section ? ClaimableGetColumn(section, GetColumnIndex()) : nullptr;
}

uint32_t ClaimableGetSectionCount(const void* claimableDef) {
    return ProgressContentCount(claimableDef, CS::SECTION_COUNT);
}

const void* ClaimableGetSection(const void* claimableDef, uint32_t section) {
    return section < ClaimableGetSectionCount(claimableDef)
               ? ProgressContentElement(claimableDef, CS::SECTIONS, section, CS::SECTION_BYTES)
               : nullptr;
}

uint32_t ClaimableGetRowCount(const void* section) { return ProgressContentCount(section, CS::SECTION_ROW_COUNT); }

const void* ClaimableGetRow(const void* section, uint32_t row) {
    return row < ClaimableGetRowCount(section) ? ProgressContentElement(section, CS::SECTION_ROWS, row, CS::ROW_BYTES)
                                               : nullptr;
}

uint32_t ClaimableGetColumnCount(const void* section) {
    return ProgressContentCount(section, CS::SECTION_COLUMN_COUNT);
}

const void* ClaimableGetColumn(const void* section, uint32_t column) {
    return column < ClaimableGetColumnCount(section)
               ? ProgressContentElement(section, CS::SECTION_COLUMNS, column, CS::COLUMN_BYTES)
               : nullptr;
}

}  // namespace ClaimableCommon
