// The guild's permission, upgrade and collection records read from the
// content database.
#include "Vara/Guild/Cli/GldContentTables.h"

#include <cstring>
#include <utility>

#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/MemNew.h"
#include "Vara/Char/Cli/CharCliLookups.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentTypes.h"
#include "Vara/Guild/GldConst.h"
#include "Vara/World/Frame/WldContext.h"

namespace GuildClient {

namespace {

// Reads the guild records of the content database into lookup tables: permissions, upgrades,
// collections, progress records and the settings. Load empties the tables, walks the content one
// record type at a time, bounds-checks a record's bytes through Fields before reading them, and
// stores what passes. Permissions and upgrades sit in arrays, with dictionaries that map a bit or
// id to an array position. Collections are separate allocations owned by the table and freed by
// ClearCollections. The mission lookups bypass the tables and ask the content context at the time
// of the call.
constexpr uint32_t COLLECTION_ITEMS_MAX = 0x10000;

// The record's fields up to `bytes`, or null when they lie outside the content.
const uint8_t* Fields(const void* record, uint32_t bytes) {
    // Turns the record's address back into an arena offset so that the whole span of `bytes` is
    // range-checked, not just its start.
    return ContentArenaRange(ContentArenaOffsetOf(record), bytes);
}

// A list of u32 at a slot with its count; false (the list left empty) when
// the count is past max or the list lies outside the content.
bool ReadList(const uint8_t* fields, uint32_t slot, uint32_t countField, uint32_t max, const char* what, uint32_t id,
              TArray<uint32_t>* out) {
    // The list slot holds an arena offset, not a pointer, so it has to go through
    // ContentArenaRange before it is read.
    const uint32_t list = BytesLoadLe32(fields + slot), count = BytesLoadLe32(fields + countField);
    // No entries is a valid list: the offset is not looked at and the record is kept.
    if (!count)
        return true;
    // The bound is tested before count * 4 is formed, so an oversized count never reaches the
    // multiplication.
    if (!DATA_CHECK_OK(count <= max, "guild %s %u: %u list entries", what, id, count))
        return false;
    const uint8_t* entries = list ? ContentArenaRange(list, count * 4) : nullptr;
    if (!DATA_CHECK_OK(entries, "guild %s %u: its list lies outside the content", what, id))
        return false;
    // Entries are added only after both checks, which is why a refused list adds nothing to `out`.
    for (uint32_t i = 0; i < count; ++i)
        out->Add(BytesLoadLe32(entries + i * 4));
    return true;
}

// The item costs: {item data id, count} pairs; false (none kept) when the
// count is past the bound or the list lies outside the content.
bool ReadCosts(const uint8_t* fields, uint32_t id, TArray<EscrowItemCost>* out) {
    using namespace ContentSchema;
    const uint32_t list = BytesLoadLe32(fields + GUILD_UPGRADE_COSTS);
    const uint32_t count = BytesLoadLe32(fields + GUILD_UPGRADE_COST_COUNT);
    if (!count)
        return true;
    // A refused count makes Load drop the whole upgrade rather than keep it with a wrong price.
    if (!DATA_CHECK_OK(count <= GUILD_UPGRADE_COSTS_MAX, "guild upgrade %u: %u item costs", id, count))
        return false;
    const uint8_t* entries = list ? ContentArenaRange(list, count * 8) : nullptr;
    if (!DATA_CHECK_OK(entries, "guild upgrade %u: its item costs lie outside the content", id))
        return false;
    // Pairs are 8 bytes apart: the item id at i * 8 and its count 4 bytes later, so pair 2 is read
    // at 16 and 20.
    for (uint32_t i = 0; i < count; ++i) {
        const EscrowItemCost cost{BytesLoadLe32(entries + i * 8), BytesLoadLe32(entries + i * 8 + 4)};
        // A pair with a zero id or count is left out on its own and the rest are kept, so `out`
        // can be shorter than the stored count.
        if (DATA_CHECK_OK(cost.itemId && cost.count, "guild upgrade %u: an item cost without item or count", id))
            out->Add(cost);
    }
    return true;
}

}  // namespace

// Can be called again. Collections handed out earlier are freed here and the arrays are refilled,
// so pointers taken from the tables must not be kept across a call.
bool CContentTables::Load() {
    using namespace ContentSchema;
    // The arrays and their index dictionaries are cleared together, because the dictionaries hold
    // positions in the arrays.
    m_permissions.Clear();
    m_upgrades.Clear();
    m_permissionByBit.Clear();
    m_upgradeById.Clear();
    ClearCollections();
    m_hasSettings = false;
    m_settings = GuildSettings{};
    // Set before the early return, so a call without a content context leaves IsLoaded false.
    m_loaded = false;
    const Content::CContext* content = ContentContext();
    if (!content)
        return false;

    uint32_t cursor = 0;
    for (const void* record; (record = content->GetNext(Content::CONTENT_TYPE_GUILD_PERMISSION, &cursor));) {
        const uint8_t* fields = Fields(record, GUILD_PERMISSION_BYTES);
        if (!DATA_CHECK_OK(fields, "a guild permission record lies outside the content"))
            continue;
        PermissionDef def;
        def.number = BytesLoadLe32(fields + GUILD_PERMISSION_NUMBER);
        def.bitIndex = BytesLoadLe32(fields + GUILD_PERMISSION_BIT);
        def.nameText = BytesLoadLe32(fields + GUILD_PERMISSION_NAME_TEXT);
        if (!ReadList(fields, GUILD_PERMISSION_MEMBERS, GUILD_PERMISSION_MEMBER_COUNT, GUILD_PERMISSION_MEMBERS_MAX,
                      "permission", def.number, &def.memberBits))
            continue;
        // The first record to claim a bit keeps it, and a later one with the same bit is skipped,
        // so PermissionByBit has one answer per bit.
        if (!DATA_CHECK_OK(!m_permissionByBit.Get(def.bitIndex), "guild permissions %u and %u share bit %u",
                           m_permissions[*m_permissionByBit.Get(def.bitIndex)].number, def.number, def.bitIndex))
            continue;
        // Count before the Add is the position the record is about to take: the third permission
        // is indexed as 2. Adding the record first would put the index one too high.
        m_permissionByBit.Add(def.bitIndex, m_permissions.Count());
        m_permissions.Add(std::move(def));
    }

    // The cursor is the walk's position within one record type and has to start from 0 again for
    // the next type.
    cursor = 0;
    for (const void* record; (record = content->GetNext(Content::CONTENT_TYPE_GUILD_UPGRADE, &cursor));) {
        const uint8_t* fields = Fields(record, GUILD_UPGRADE_BYTES);
        if (!DATA_CHECK_OK(fields, "a guild upgrade record lies outside the content"))
            continue;
        UpgradeDef def;
        def.id = BytesLoadLe32(fields + RECORD_DATA_ID);
        def.type = BytesLoadLe32(fields + GUILD_UPGRADE_TYPE);
        def.boostFlags = BytesLoadLe32(fields + GUILD_UPGRADE_BOOST_FLAGS);
        // Two little-endian halves form one signed 64-bit value: low 1 and high 2 give 1 + 2 *
        // 2^32 = 8589934593, and all bits set gives -1.
        def.worth = static_cast<int64_t>(BytesLoadLe32(fields + GUILD_UPGRADE_WORTH) |
                                         uint64_t{BytesLoadLe32(fields + GUILD_UPGRADE_WORTH + 4)} << 32);
        const uint32_t bankFlags = BytesLoadLe32(fields + GUILD_UPGRADE_BANK_FLAGS);
        if (bankFlags & GUILD_UPGRADE_BANK_BAG) {
            def.hasBankBag = true;
            const uint64_t maxCoins = BytesLoadLe32(fields + GUILD_UPGRADE_BANK_MAX_COINS) |
                                      uint64_t{BytesLoadLe32(fields + GUILD_UPGRADE_BANK_MAX_COINS + 4)} << 32;
            // Caps the limit at the largest signed 64-bit value, so a field with all bits set
            // becomes 0x7FFFFFFFFFFFFFFF.
            def.bankBag.maxCoins = maxCoins > uint64_t{INT64_MAX} ? uint64_t{INT64_MAX} : maxCoins;
            def.bankBag.nameText = BytesLoadLe32(fields + GUILD_UPGRADE_BANK_NAME_TEXT);
            def.bankBag.fixedStore = bankFlags & GUILD_UPGRADE_BANK_FIXED_STORE;
            for (unsigned i = 0; i < 4; ++i) {
                const uint32_t number = BytesLoadLe32(fields + GUILD_UPGRADE_BANK_PERMISSIONS + 4 * i);
                // -1 means that no permission is named; the bank session's Rule tests for negative
                // entries. UINT32_MAX is the content's quiet way to say so, while other numbers
                // out of range are also logged. The upgrade is kept in both cases.
                def.bankBag.permissions[i] = number < GUILD_PERMISSIONS ? static_cast<int32_t>(number) : -1;
                DATA_CHECK_OK(number < GUILD_PERMISSIONS || number == UINT32_MAX,
                              "guild upgrade %u's bag names permission %u", def.id, number);
            }
        }
        // Nothing has been stored yet, so a failed check just drops the local def. The checks stop
        // at the first failure, which means the lists are read only for a new, nonzero id.
        if (!DATA_CHECK_OK(def.id, "a guild upgrade record without an id") ||
            !DATA_CHECK_OK(!m_upgradeById.Get(def.id), "guild upgrade %u listed twice", def.id) ||
            !ReadList(fields, GUILD_UPGRADE_MAPS, GUILD_UPGRADE_MAP_COUNT, GUILD_UPGRADE_MAPS_MAX, "upgrade", def.id,
                      &def.unlockMaps) ||
            !ReadList(fields, GUILD_UPGRADE_PREREQS, GUILD_UPGRADE_PREREQ_COUNT, GUILD_UPGRADE_MAPS_MAX, "upgrade",
                      def.id, &def.prerequisites))
            continue;
        // A record can name one prerequisite outside its list. It joins the same array, after the
        // listed ones, and zero means there is none.
        if (const uint32_t single = BytesLoadLe32(fields + GUILD_UPGRADE_PREREQ))
            def.prerequisites.Add(single);
        def.category = BytesLoadLe32(fields + GUILD_UPGRADE_CATEGORY);
        def.itemId = BytesLoadLe32(fields + GUILD_UPGRADE_ITEM);
        def.coinCost = BytesLoadLe32(fields + GUILD_UPGRADE_COIN_COST) |
                       uint64_t{BytesLoadLe32(fields + GUILD_UPGRADE_COIN_COST + 4)} << 32;
        if (!ReadCosts(fields, def.id, &def.itemCosts))
            continue;
        def.commonPool = BytesLoadLe32(fields + GUILD_UPGRADE_FLAGS) & GUILD_UPGRADE_FLAG_COMMON_POOL;
        def.buildSeconds = BytesLoadLe32(fields + GUILD_UPGRADE_BUILD_SECONDS);
        def.boostPrice = BytesLoadLe32(fields + GUILD_UPGRADE_BOOST_PRICE);
        def.boostFactor = BytesLoadLe32(fields + GUILD_UPGRADE_BOOST_FACTOR);
        def.maxCount = BytesLoadLe32(fields + GUILD_UPGRADE_MAX_COUNT);
        def.schematicId = BytesLoadLe32(fields + GUILD_UPGRADE_SCHEMATIC);
        // As with permissions, the position is taken before the Add. It also has to precede the
        // move, which gives the def's contents away.
        m_upgradeById.Add(def.id, m_upgrades.Count());
        m_upgrades.Add(std::move(def));
    }
    LoadCollections();
    m_progress.Clear();
    cursor = 0;
    for (const void* record; (record = content->GetNext(Content::CONTENT_TYPE_GUILD_PROGRESS, &cursor));) {
        const uint8_t* fields = Fields(record, GUILD_PROGRESS_BYTES);
        if (!DATA_CHECK_OK(fields, "a guild progress record lies outside the content"))
            continue;
        ProgressDef def;
        // Bits outside the mask are dropped before the duplicate test, so two ids that differ only
        // in those bits count as the same record.
        def.id = BytesLoadLe32(fields + RECORD_DATA_ID) & CONTENT_ID_MASK;
        def.lifetime = BytesLoadLe32(fields + GUILD_PROGRESS_LIFETIME);
        def.target = static_cast<int32_t>(BytesLoadLe32(fields + GUILD_PROGRESS_TARGET));
        if (DATA_CHECK_OK(def.id && !m_progress.Get(def.id), "guild progress record %u without an id or twice", def.id))
            m_progress.Add(def.id, def);
    }
    const void* settings = content->FindByGuid(ConstGuildSettingsGuid());
    const uint8_t* fields = settings ? Fields(settings, GUILD_SETTINGS_BYTES) : nullptr;
    // The settings are found by a fixed guid, so the type field is compared before the bytes are
    // read as settings. Without a match GetSettings returns null.
    m_hasSettings = fields && BytesLoadLe32(fields + RECORD_TYPE) == Content::CONTENT_TYPE_GUILD_SETTINGS;
    if (m_hasSettings) {
        m_settings.missionCategories = BytesLoadLe32(fields + GUILD_SETTINGS_MISSION_CATEGORIES);
        m_settings.missionSlots = BytesLoadLe32(fields + GUILD_SETTINGS_MISSION_SLOTS);
    }
    // One kind of record is enough to count as loaded. Callers that need a particular kind must
    // still handle a null or empty answer.
    m_loaded = m_permissions.Count() || m_upgrades.Count() || m_collections.Count() || m_progress.Count() || m_hasSettings;
    return m_loaded;
}

CContentTables::~CContentTables() { ClearCollections(); }

void CContentTables::ClearCollections() {
    // The dictionary holds plain pointers, so clearing it does not free the definitions. They have
    // to be deleted first.
    for (auto& entry : m_collections)
        MemDelete(entry.value);
    m_collections.Clear();
}

// The collections of the guild's owner kind; the others belong to the
// account. An item outside the content leaves its slot without an item (no
// count can be held there), so the slots keep the list's positions.
void CContentTables::LoadCollections() {
    namespace CS = CharCollectionSchema;
    ClearCollections();
    const Content::CContext* content = ContentContext();
    uint32_t cursor = 0;
    for (const void* record; content && (record = content->GetNext(CS::CONTENT_TYPE_COLLECTION, &cursor));) {
        const uint8_t* fields = Fields(record, CS::RECORD_BYTES);
        // Collections of other owners are ordinary content and are passed over without a
        // data-check line.
        if (!fields || BytesLoadLe32(fields + CS::OWNER_KIND) != GUILD_COLLECTION_OWNER_KIND)
            continue;
        const uint32_t id = BytesLoadLe32(fields + ContentSchema::RECORD_DATA_ID) & CONTENT_ID_MASK;
        const uint32_t count = BytesLoadLe32(fields + CS::ITEM_COUNT);
        const uint32_t list = BytesLoadLe32(fields + CS::ITEMS);
        // This stays null for an empty list as well as a bad one; the last check below tells them
        // apart by the count. The entries are not read until the checks have passed.
        const uint8_t* slots = count && list ? ContentArenaRange(list, count * 4) : nullptr;
        if (!DATA_CHECK_OK(id, "a guild collection record without an id") ||
            !DATA_CHECK_OK(!m_collections.Get(id), "guild collection %u listed twice", id) ||
            !DATA_CHECK_OK(count <= COLLECTION_ITEMS_MAX, "guild collection %u: %u items", id, count) ||
            !DATA_CHECK_OK(!count || slots, "guild collection %u: its items lie outside the content", id))
            continue;
        auto* def = MemNew<CollectionDef>(WldMemCategory());
        def->def.id = id;
        def->def.ownerKind = GUILD_COLLECTION_OWNER_KIND;
        def->def.flags = BytesLoadLe32(fields + CS::FLAGS);
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t slot = BytesLoadLe32(slots + i * 4);
            const uint8_t* item = slot ? ContentArenaRange(slot, ContentSchema::RECORD_HEADER_BYTES) : nullptr;
            DATA_CHECK_OK(item, "guild collection %u: item %u outside the content", id, i);
            // Called for missing items too, with id 0 and a null record. In a list of three whose
            // second offset is 0, the third item still lands at position 2.
            def->AddItem(item ? BytesLoadLe32(item + ContentSchema::RECORD_DATA_ID) & CONTENT_ID_MASK : 0, item);
        }
        m_collections.Add(id, def);
    }
}

namespace {
// Refuses id 0 and leaves outGuid untouched whenever it returns false.
bool FindRecordGuid(uint32_t type, uint32_t id, Guid* outGuid) {
    const Content::CContext* content = ContentContext();
    const void* record = content && id ? content->FindByDataId(type, id) : nullptr;
    const uint8_t* fields = record ? Fields(record, ContentSchema::RECORD_HEADER_BYTES) : nullptr;
    if (!fields)
        return false;
    // Copied bytewise, so the guid's place in the record needs no particular alignment.
    std::memcpy(outGuid, fields + ContentSchema::RECORD_GUID, sizeof *outGuid);
    return true;
}
}  // namespace

bool CContentTables::FindMissionOp(uint32_t id, Guid* outGuid) const {
    return FindRecordGuid(Content::CONTENT_TYPE_GUILD_MISSION_OP, id, outGuid);
}

bool CContentTables::FindMissionTarget(uint32_t id, Guid* outGuid) const {
    return FindRecordGuid(Content::CONTENT_TYPE_GUILD_MISSION_TARGET, id, outGuid);
}

const CollectionDef* CContentTables::FindCollection(uint32_t id) const {
    // Get returns the address of the stored pointer, hence the second dereference. The definition
    // belongs to the table and lives until the next Load or the table's destruction.
    CollectionDef* const* def = m_collections.Get(id);
    return def ? *def : nullptr;
}

const PermissionDef* CContentTables::PermissionAt(unsigned index) const {
    return index < m_permissions.Count() ? &m_permissions[index] : nullptr;
}

const PermissionDef* CContentTables::PermissionByBit(uint32_t bit) const {
    // The dictionary gives a position, which is resolved against the array at the time of the
    // call.
    const unsigned* index = m_permissionByBit.Get(bit);
    return index ? &m_permissions[*index] : nullptr;
}

const UpgradeDef* CContentTables::FindUpgrade(uint32_t id) const {
    const unsigned* index = m_upgradeById.Get(id);
    return index ? &m_upgrades[*index] : nullptr;
}

const UpgradeDef* CContentTables::UpgradeAt(unsigned index) const {
    return index < m_upgrades.Count() ? &m_upgrades[index] : nullptr;
}

}  // namespace GuildClient
