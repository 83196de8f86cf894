// The guild's permission and upgrade records read from the content database.
#include "Vara/Guild/Cli/GldContentTables.h"

#include <utility>

#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentTypes.h"

namespace GuildClient {

namespace {

// The record's fields up to `bytes`, or null when they lie outside the content.
const uint8_t* Fields(const void* record, uint32_t bytes) {
    return ContentArenaRange(ContentArenaOffsetOf(record), bytes);
}

// A list of u32 at a slot with its count; false (the list left empty) when
// the count is past max or the list lies outside the content.
bool ReadList(const uint8_t* fields, uint32_t slot, uint32_t countField, uint32_t max, const char* what, uint32_t id,
              TArray<uint32_t>* out) {
    const uint32_t list = BytesLoadLe32(fields + slot), count = BytesLoadLe32(fields + countField);
    if (!count)
        return true;
    if (!DATA_CHECK_OK(count <= max, "guild %s %u: %u list entries", what, id, count))
        return false;
    const uint8_t* entries = list ? ContentArenaRange(list, count * 4) : nullptr;
    if (!DATA_CHECK_OK(entries, "guild %s %u: its list lies outside the content", what, id))
        return false;
    for (uint32_t i = 0; i < count; ++i)
        out->Add(BytesLoadLe32(entries + i * 4));
    return true;
}

}  // namespace

bool CContentTables::Load() {
    using namespace ContentSchema;
    m_permissions.Clear();
    m_upgrades.Clear();
    m_permissionByBit.Clear();
    m_upgradeById.Clear();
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
        if (!DATA_CHECK_OK(!m_permissionByBit.Get(def.bitIndex), "guild permissions %u and %u share bit %u",
                           m_permissions[*m_permissionByBit.Get(def.bitIndex)].number, def.number, def.bitIndex))
            continue;
        m_permissionByBit.Add(def.bitIndex, m_permissions.Count());
        m_permissions.Add(std::move(def));
    }

    cursor = 0;
    for (const void* record; (record = content->GetNext(Content::CONTENT_TYPE_GUILD_UPGRADE, &cursor));) {
        const uint8_t* fields = Fields(record, GUILD_UPGRADE_BYTES);
        if (!DATA_CHECK_OK(fields, "a guild upgrade record lies outside the content"))
            continue;
        UpgradeDef def;
        def.id = BytesLoadLe32(fields + RECORD_DATA_ID);
        def.type = BytesLoadLe32(fields + GUILD_UPGRADE_TYPE);
        def.boostFlags = BytesLoadLe32(fields + GUILD_UPGRADE_BOOST_FLAGS);
        def.worth = static_cast<int64_t>(BytesLoadLe32(fields + GUILD_UPGRADE_WORTH) |
                                         uint64_t{BytesLoadLe32(fields + GUILD_UPGRADE_WORTH + 4)} << 32);
        const uint32_t bankFlags = BytesLoadLe32(fields + GUILD_UPGRADE_BANK_FLAGS);
        if (bankFlags & GUILD_UPGRADE_BANK_BAG) {
            def.hasBankBag = true;
            const uint64_t maxCoins = BytesLoadLe32(fields + GUILD_UPGRADE_BANK_MAX_COINS) |
                                      uint64_t{BytesLoadLe32(fields + GUILD_UPGRADE_BANK_MAX_COINS + 4)} << 32;
            def.bankBag.maxCoins = maxCoins > uint64_t{INT64_MAX} ? uint64_t{INT64_MAX} : maxCoins;
            def.bankBag.nameText = BytesLoadLe32(fields + GUILD_UPGRADE_BANK_NAME_TEXT);
            def.bankBag.fixedStore = bankFlags & GUILD_UPGRADE_BANK_FIXED_STORE;
            for (unsigned i = 0; i < 4; ++i) {
                const uint32_t number = BytesLoadLe32(fields + GUILD_UPGRADE_BANK_PERMISSIONS + 4 * i);
                def.bankBag.permissions[i] = number < GUILD_PERMISSIONS ? static_cast<int32_t>(number) : -1;
                DATA_CHECK_OK(number < GUILD_PERMISSIONS || number == UINT32_MAX,
                              "guild upgrade %u's bag names permission %u", def.id, number);
            }
        }
        if (!DATA_CHECK_OK(def.id, "a guild upgrade record without an id") ||
            !DATA_CHECK_OK(!m_upgradeById.Get(def.id), "guild upgrade %u listed twice", def.id) ||
            !ReadList(fields, GUILD_UPGRADE_MAPS, GUILD_UPGRADE_MAP_COUNT, GUILD_UPGRADE_MAPS_MAX, "upgrade", def.id,
                      &def.unlockMaps))
            continue;
        m_upgradeById.Add(def.id, m_upgrades.Count());
        m_upgrades.Add(std::move(def));
    }
    m_loaded = m_permissions.Count() || m_upgrades.Count();
    return m_loaded;
}

const PermissionDef* CContentTables::PermissionAt(unsigned index) const {
    return index < m_permissions.Count() ? &m_permissions[index] : nullptr;
}

const PermissionDef* CContentTables::PermissionByBit(uint32_t bit) const {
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
