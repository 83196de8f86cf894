#pragma once
// The names of the claimable system: a claimable id names one claimable
// definition placed on one map (the word-by-word XOR of the two records'
// Guids, which the server builds alike), an upgrade slot id one cell
// (section, row, column) of a claimable's slot grid packed into the byte
// the claimable messages carry: section + 3 x row + 15 x column, 0..74.
//
// The claimable definition (content type 170) lists its tiers, its sections
// with their rows and columns, and its prerequisites (ClaimableSchema).

#include <cstdint>

#include "Core/Basics/StrGuid.h"
#include "Core/Collections/Hash.h"
#include "Vara/Content/ContentSchema.h"

namespace ClaimableSchema {
constexpr uint32_t CONTENT_TYPE_CLAIMABLE = 170;
constexpr uint32_t CONTENT_TYPE_GUILD_UPGRADE = 21;
constexpr uint32_t CONTENT_TYPE_TEAM = 320;
// The claimable definition.
constexpr uint32_t TIERS = ContentSchema::RECORD_HEADER_BYTES;              // slot: tier entries (0 none)
constexpr uint32_t TIER_COUNT = ContentSchema::RECORD_HEADER_BYTES + 4;     // u32
constexpr uint32_t SECTIONS = ContentSchema::RECORD_HEADER_BYTES + 8;       // slot: sections
constexpr uint32_t SECTION_COUNT = ContentSchema::RECORD_HEADER_BYTES + 12; // u32
constexpr uint32_t PREREQS = ContentSchema::RECORD_HEADER_BYTES + 16;       // slot: record slots
constexpr uint32_t PREREQ_COUNT = ContentSchema::RECORD_HEADER_BYTES + 20;  // u32
constexpr uint32_t CLAIMABLE_BYTES = ContentSchema::RECORD_HEADER_BYTES + 24;
// A tier entry: its id, its duration (ms) and the points it requires.
constexpr uint32_t TIER_ID = 0;           // u32
constexpr uint32_t TIER_DURATION_MS = 4;  // u64
constexpr uint32_t TIER_REQUIRED = 12;    // u32
constexpr uint32_t TIER_BYTES = 16;
// A section: its rows and columns.
constexpr uint32_t SECTION_ROWS = 0;  // slot
constexpr uint32_t SECTION_ROW_COUNT = 4;
constexpr uint32_t SECTION_COLUMNS = 8;  // slot
constexpr uint32_t SECTION_COLUMN_COUNT = 12;
constexpr uint32_t SECTION_BYTES = 16;
// A row: how long it stays locked once owned (ms).
constexpr uint32_t ROW_DURATION_MS = 0;  // u64
constexpr uint32_t ROW_BYTES = 8;
constexpr uint32_t COLUMN_BYTES = 4;
// A guild upgrade (type 21, by data id): its kind and, for a claim upgrade
// (kind 3), its recharge and active durations (ms).
constexpr uint32_t UPGRADE_KIND = ContentSchema::RECORD_HEADER_BYTES;           // u32
constexpr uint32_t UPGRADE_CLAIM = ContentSchema::RECORD_HEADER_BYTES + 4;      // slot: claim record
constexpr uint32_t UPGRADE_BYTES = ContentSchema::RECORD_HEADER_BYTES + 8;
constexpr uint32_t UPGRADE_KIND_CLAIM = 3;
constexpr uint32_t CLAIM_RECHARGE_MS = 0;  // u64
constexpr uint32_t CLAIM_ACTIVE_MS = 8;    // u64
constexpr uint32_t CLAIM_BYTES = 16;
}  // namespace ClaimableSchema

namespace ClaimableCommon {

struct ClaimableId {
    uint32_t words[4];
    // Asserts that both records are given.
    static ClaimableId Make(const void* claimableDef, const void* mapDef);
    bool operator==(const ClaimableId& other) const {
        return words[0] == other.words[0] && words[1] == other.words[1] && words[2] == other.words[2] &&
               words[3] == other.words[3];
    }
};
static_assert(sizeof(ClaimableId) == 16);

constexpr uint32_t UPGRADE_SLOTS = 75;
constexpr uint32_t UPGRADE_SLOT_ID_INVALID = 75;

class UpgradeSlotId {
public:
    constexpr UpgradeSlotId() = default;
    // An index from the server past 74 is logged and kept (IsValid false).
    explicit UpgradeSlotId(uint32_t index);
    static UpgradeSlotId FromCell(uint32_t section, uint32_t row, uint32_t column);
    bool IsValid() const { return m_index < UPGRADE_SLOTS; }
    uint32_t GetIndex() const;
    uint32_t GetRaw() const { return m_index; }
    uint32_t GetSection() const { return m_index % 3; }
    uint32_t GetRowIndex() const { return m_index / 3 % 5; }
    uint32_t GetColumnIndex() const { return m_index / 15 % 5; }
    // The row or column record of the slot in the definition, or null.
    const void* GetRow(const void* claimableDef) const;
    const void* GetColumn(const void* claimableDef) const;
    bool operator==(const UpgradeSlotId& other) const { return m_index == other.m_index; }

private:
    uint32_t m_index = UPGRADE_SLOT_ID_INVALID;
};

// Definition walks (null outside the definition).
uint32_t ClaimableGetSectionCount(const void* claimableDef);
const void* ClaimableGetSection(const void* claimableDef, uint32_t section);
uint32_t ClaimableGetRowCount(const void* section);
const void* ClaimableGetRow(const void* section, uint32_t row);
uint32_t ClaimableGetColumnCount(const void* section);
const void* ClaimableGetColumn(const void* section, uint32_t column);

}  // namespace ClaimableCommon

template <>
struct THashKey<ClaimableCommon::ClaimableId> {
    static uint32_t Hash(const ClaimableCommon::ClaimableId& key) { return HashBytes(&key, sizeof key); }
    static bool Equal(const ClaimableCommon::ClaimableId& a, const ClaimableCommon::ClaimableId& b) { return a == b; }
};
template <>
struct THashKey<ClaimableCommon::UpgradeSlotId> {
    static uint32_t Hash(const ClaimableCommon::UpgradeSlotId& key) {
        const uint32_t raw = key.GetRaw();
        return HashBytes(&raw, sizeof raw);
    }
    static bool Equal(const ClaimableCommon::UpgradeSlotId& a, const ClaimableCommon::UpgradeSlotId& b) {
        return a == b;
    }
};
