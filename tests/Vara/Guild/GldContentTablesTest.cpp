// The guild's permission and upgrade records read from the content database
// as vl2-datagen writes them, and records that cannot be read.
#include <gtest/gtest.h>
#include <vector>

#include "Vara/Char/Cli/CharCliLookups.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentTypes.h"
#include "Vara/Guild/Cli/GldCliContext.h"
#include "Vara/Guild/Cli/GldContentTables.h"
#include "tests/Support/LogCapture.h"
#include "tests/Vara/Content/ContentTestSupport.h"
#include "tools/DataGen/DataGen.h"

namespace {

using GuildClient::CContentTables;
using GuildClient::GldGetContent;
using GuildClient::GldSetContent;
using GuildClient::IGuildContent;
using GuildClient::PermissionDef;
using GuildClient::UpgradeDef;
using GuildClient::GUILD_UPGRADE_TYPE_GUILD_HALL;
using GuildClient::UPGRADE_BOOST_FLAG_SECOND_CURRENCY;
using namespace ContentSchema;
using GuildContext = GuildClient::CContext;

class GldContentTablesTest : public ContentArchiveTest {
protected:
    // A test may leave its own local table bound, as the one with CBadTables does, so the binding
    // is cleared here before another test can look it up.
    void TearDown() override {
        GldSetContent(nullptr);
        ContentArchiveTest::TearDown();
    }
};

TEST_F(GldContentTablesTest, TheGeneratedRecordsBecomeTheContextsPermissionsUpgradesAndHallMaps) {
    // The records come from the same generator function that fills the content, so this test also
    // breaks when generator and reader disagree on a field's place.
    CContentPackBuilder pack(0);
    pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
    DataGenFillGuild(&pack);
    WritePacks({&pack});
    ASSERT_TRUE(Load());
    {
        // The context lives in its own block so that the check after it can show that its
        // destruction also removes the tables.
        GuildContext context;
        EXPECT_EQ(GldGetContent(), nullptr);
        context.Initialize();
        const IGuildContent* content = GldGetContent();
        ASSERT_NE(content, nullptr);
        // Number 21 is a gap among 0 to 40 and must give null. For the others, going from number
        // to record to bit and back has to end at the very same record, which proves that both
        // indexes lead to one table.
        for (uint32_t n = 0; n <= 40; ++n) {
            const PermissionDef* def = context.GetPermissionDef(n);
            if (n == 21) {
                EXPECT_EQ(def, nullptr);
                continue;
            }
            ASSERT_NE(def, nullptr) << n;
            EXPECT_EQ(def->number, n);
            EXPECT_EQ(content->PermissionByBit(def->bitIndex), def) << n;
        }
        const PermissionDef* group = content->PermissionByBit(45);
        ASSERT_NE(group, nullptr);
        // Bit 45 stands for a group: its record lists the bits 3 and 4 that belong to it. The
        // count is asserted first because both entries are then read by index.
        ASSERT_EQ(group->memberBits.Count(), 2u);
        EXPECT_EQ(group->memberBits[0], 3u);
        EXPECT_EQ(group->memberBits[1], 4u);

        const UpgradeDef* hall = content->FindUpgrade(500);
        ASSERT_NE(hall, nullptr);
        EXPECT_EQ(hall->type, GUILD_UPGRADE_TYPE_GUILD_HALL);
        ASSERT_EQ(hall->unlockMaps.Count(), 2u);
        EXPECT_EQ(hall->unlockMaps[1], 1201u);
        EXPECT_EQ(content->FindUpgrade(61)->worth, 10);
        EXPECT_EQ(content->FindUpgrade(71)->boostFlags, UPGRADE_BOOST_FLAG_SECOND_CURRENCY);
        EXPECT_EQ(content->FindUpgrade(70)->boostFlags, 0u);
        EXPECT_EQ(content->FindUpgrade(501), nullptr);
        // The vault's bag and its rules; other upgrades carry no bag.
        const UpgradeDef* bag = content->FindUpgrade(80);
        ASSERT_NE(bag, nullptr);
        ASSERT_TRUE(bag->hasBankBag);
        EXPECT_EQ(bag->bankBag.maxCoins, 10000000u);
        EXPECT_FALSE(bag->bankBag.fixedStore);
        EXPECT_EQ(bag->bankBag.permissions[GuildClient::BANK_PERMISSION_ITEM_DEPOSIT], 12);
        EXPECT_EQ(bag->bankBag.permissions[GuildClient::BANK_PERMISSION_COIN_WITHDRAW], -1);
        EXPECT_FALSE(hall->hasBankBag);
        // The workshop's costs from the common pool, its build and boost,
        // its limit; the tech item a recipe crafts.
        const UpgradeDef* workshop = content->FindUpgrade(90);
        ASSERT_NE(workshop, nullptr);
        EXPECT_EQ(workshop->coinCost, 5000u);
        ASSERT_EQ(workshop->itemCosts.Count(), 2u);
        EXPECT_EQ(workshop->itemCosts[1].itemId, 4101u);
        EXPECT_EQ(workshop->itemCosts[1].count, 10u);
        EXPECT_TRUE(workshop->commonPool);
        EXPECT_EQ(workshop->buildSeconds, 3600u);
        EXPECT_EQ(workshop->boostPrice, 300u);
        EXPECT_EQ(workshop->maxCount, 1u);
        EXPECT_EQ(content->FindUpgrade(61)->schematicId, 7001u);
        EXPECT_FALSE(hall->commonPool);
        EXPECT_EQ(hall->itemCosts.Count(), 0u);
        // The guild's collection: one slot per item record, in list order.
        const GuildClient::CollectionDef* materials = content->FindCollection(300);
        ASSERT_NE(materials, nullptr);
        EXPECT_EQ(materials->def.ownerKind, GuildClient::GUILD_COLLECTION_OWNER_KIND);
        ASSERT_EQ(materials->def.slotCount, 2u);
        // The definition must point at the slot storage inside the same CollectionDef. Copying or
        // moving the object after the pointer was set would break this, so it has to be set once
        // the record is in its final place.
        EXPECT_EQ(materials->def.slots, materials->slots.Data());
        EXPECT_NE(materials->def.slots[1].item, nullptr);
        EXPECT_EQ(materials->def.slots[1].id, 1u);
        // IndexOf takes an item id and gives its slot, with -1 for an item that is not in the
        // collection.
        EXPECT_EQ(materials->IndexOf(4101), 1);
        EXPECT_EQ(materials->IndexOf(900), -1);
        EXPECT_EQ(content->FindCollection(301), nullptr);

        // What each upgrade opens the way to; the categories.
        auto dependents = [&](const UpgradeDef* upgrade) {
            // A missing list and an empty one both come out as an empty vector, so callers of this
            // helper cannot tell them apart.
            std::vector<uint32_t> ids;
            if (const TArray<const UpgradeDef*>* list = context.GetDependentUpgrades(upgrade))
                for (const UpgradeDef* def : *list)
                    ids.push_back(def->id);
            return ids;
        };
        // The upgrades form a chain: 60 opens 61 and 61 opens 62, which opens nothing. The index
        // runs opposite to the records, where each upgrade names what it needs.
        EXPECT_EQ(dependents(content->FindUpgrade(60)), std::vector<uint32_t>{61});
        EXPECT_EQ(dependents(content->FindUpgrade(61)), std::vector<uint32_t>{62});
        EXPECT_EQ(dependents(hall), std::vector<uint32_t>{90});
        EXPECT_FALSE(context.HasDependentUpgrades(content->FindUpgrade(62)));
        EXPECT_TRUE(context.HasDependentUpgrades(nullptr));  // those that need nothing: 60, the hall, ...
        // Asking with null gives the upgrades without prerequisites. That is all of them but 61,
        // 62 and 90, hence the minus 3, which must change when the generator gives another upgrade
        // a prerequisite.
        EXPECT_EQ(dependents(nullptr).size(), content->UpgradeCount() - 3);
        // The lists are indexed by category number, so category 1 in use makes two lists with an
        // empty one at 0. An index past the end gives null.
        EXPECT_EQ(context.UpgradeCategoryCount(), 2u);
        EXPECT_EQ(context.GetUpgradeCategory(0)->Count(), 0u);
        ASSERT_EQ(context.GetUpgradeCategory(1)->Count(), 1u);
        EXPECT_EQ((*context.GetUpgradeCategory(1))[0]->id, 90u);
        EXPECT_EQ(context.GetUpgradeCategory(2), nullptr);

        ASSERT_NE(content->FindProgress(1), nullptr);
        EXPECT_EQ(content->FindProgress(1)->target, 10);
        EXPECT_EQ(content->FindProgress(2), nullptr);
        // The settings' three mission categories; operations and targets by id.
        ASSERT_NE(content->GetSettings(), nullptr);
        EXPECT_EQ(content->GetSettings()->missionSlots, 6u);
        // Three lists exist although ApplyGuildSettings was not called here, so Initialize has
        // applied the settings itself.
        EXPECT_EQ(context.GetMissionSlots().Count(), 3u);
        Guid op = {}, target = {};
        EXPECT_TRUE(content->FindMissionOp(2, &op));
        EXPECT_FALSE(content->FindMissionOp(3, &op));
        EXPECT_TRUE(content->FindMissionTarget(11, &target));
        // Id 2 is a known operation but no target: the two kinds are looked up apart, and an id of
        // one must not be found in the other.
        EXPECT_FALSE(content->FindMissionTarget(2, &target));
        EXPECT_NE(op.data1, target.data1);

        EXPECT_EQ(context.GetUpgradeForUnlock(1200), hall);
        EXPECT_TRUE(context.SameUpgradeForUnlocks(1200, 1201));
        EXPECT_FALSE(context.SameUpgradeForUnlocks(1200, 10));
        // Even the same id twice is false when no upgrade unlocks it. Comparing two failed lookups
        // for equality would wrongly say true here.
        EXPECT_FALSE(context.SameUpgradeForUnlocks(10, 10));

        // A source bound by a tool comes first.
        CContentTables other;
        GldSetContent(&other);
        EXPECT_EQ(GldGetContent(), &other);
        // Taking the tool's source away brings back the context's own tables, and with the same
        // address: they were hidden, not reloaded.
        GldSetContent(nullptr);
        EXPECT_EQ(GldGetContent(), content);
    }
    // The tables go with their context.
    EXPECT_EQ(GldGetContent(), nullptr);
}

// Each damaged record is left out with a line; the sound ones stay.
TEST_F(GldContentTablesTest, RecordsThatCannotBeReadAreLeftOutAndTheRestKept) {
    CContentPackBuilder pack(0);
    pack.SetStandardTypeInfo(Content::CONTENT_TYPE_GUILD_PERMISSION);
    pack.SetStandardTypeInfo(Content::CONTENT_TYPE_GUILD_UPGRADE);
    pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
    // One counter serves all the helpers below, so each record has its own Guid and uid. Where an
    // id or a bit appears twice, that is the only thing repeated.
    uint32_t uid = 0;
    auto permission = [&](uint32_t number, uint32_t bit, uint32_t memberCount) {
        const Guid guid = MakeGuid(0x1900 + ++uid);
        const uint32_t record = pack.RecordOffset(pack.AddStandardRecord(
            Content::CONTENT_TYPE_GUILD_PERMISSION, 0, &guid, uid, 0, nullptr, nullptr, GUILD_PERMISSION_BYTES));
        pack.SetU32(record + GUILD_PERMISSION_NUMBER, number);
        pack.SetU32(record + GUILD_PERMISSION_BIT, bit);
        pack.SetU32(record + GUILD_PERMISSION_MEMBER_COUNT, memberCount);
        if (memberCount)
            pack.SetLocalSlot(record + GUILD_PERMISSION_MEMBERS, pack.AddBytes(memberCount * 4));
    };
    // Without withList the record still states its count but its list slot stays unset, which is
    // how upgrade 8 claims 3 maps that are nowhere.
    auto upgrade = [&](uint32_t id, uint32_t mapCount, bool withList) {
        const Guid guid = MakeGuid(0x2100 + ++uid);
        const uint32_t record = pack.RecordOffset(pack.AddStandardRecord(
            Content::CONTENT_TYPE_GUILD_UPGRADE, 0, &guid, uid, id, nullptr, nullptr, GUILD_UPGRADE_BYTES));
        pack.SetU32(record + GUILD_UPGRADE_TYPE, GUILD_UPGRADE_TYPE_GUILD_HALL);
        pack.SetU32(record + GUILD_UPGRADE_MAP_COUNT, mapCount);
        if (withList)
            pack.SetLocalSlot(record + GUILD_UPGRADE_MAPS, pack.AddBytes(mapCount * 4));
    };
    permission(1, 1, 0);
    permission(2, 1, 0);                                   // the bit of permission 1
    permission(3, 3, GUILD_PERMISSION_MEMBERS_MAX + 1);    // too many members
    permission(4, 4, 2);
    upgrade(0, 0, false);                                  // no id
    // The first of the two records has one map and the second none. The check for one map further
    // down thus shows that the first is the one kept.
    upgrade(7, 1, true);
    upgrade(7, 0, false);                                  // listed twice
    upgrade(8, 3, false);                                  // its list names no place
    // The list really is there in full, so this record can fail only on the limit of 64.
    upgrade(9, GUILD_UPGRADE_MAPS_MAX + 1, true);          // too many maps
    // Item costs: too many pairs, a list outside the content.
    auto costs = [&](uint32_t id, uint32_t count, bool withList) {
        // Costs are pairs of 8 bytes each. As with the maps, one record breaks the limit with a
        // complete list, 33 against 32, and the other has a valid count with no list.
        const Guid guid = MakeGuid(0x2100 + ++uid);
        const uint32_t record = pack.RecordOffset(pack.AddStandardRecord(
            Content::CONTENT_TYPE_GUILD_UPGRADE, 0, &guid, uid, id, nullptr, nullptr, GUILD_UPGRADE_BYTES));
        pack.SetU32(record + GUILD_UPGRADE_COST_COUNT, count);
        if (withList)
            pack.SetLocalSlot(record + GUILD_UPGRADE_COSTS, pack.AddBytes(count * 8));
    };
    costs(10, GUILD_UPGRADE_COSTS_MAX + 1, true);
    costs(11, 2, false);
    namespace CS = CharCollectionSchema;
    pack.SetStandardTypeInfo(CS::CONTENT_TYPE_COLLECTION);
    auto collection = [&](uint32_t id, uint32_t ownerKind, uint32_t itemCount) {
        const Guid guid = MakeGuid(0x0700 + ++uid);
        const uint32_t record = pack.RecordOffset(pack.AddStandardRecord(CS::CONTENT_TYPE_COLLECTION, 0, &guid, uid, id,
                                                                         nullptr, nullptr, CS::RECORD_BYTES));
        pack.SetU32(record + CS::OWNER_KIND, ownerKind);
        pack.SetU32(record + CS::ITEM_COUNT, itemCount);
        if (itemCount) {
            const uint32_t list = pack.AddBytes(itemCount * 4);
            // Just the first entry is filled in, so in a collection of two the second names no
            // place. The entry points back at the collection's own record, which is enough for a
            // place inside the content.
            pack.SetLocalSlot(list, record);  // the first entry a record (not an item: it keeps its slot)
            pack.SetLocalSlot(record + CS::ITEMS, list);
        }
    };
    collection(30, GuildClient::GUILD_COLLECTION_OWNER_KIND, 2);  // its second item names no place
    collection(30, GuildClient::GUILD_COLLECTION_OWNER_KIND, 0);  // listed twice
    collection(31, 0, 1);                                         // the account's: not the guild's
    // 0x10001 is 65537, one more than 65536, and the log line must show the count in full and not
    // cut to 16 bits.
    collection(32, GuildClient::GUILD_COLLECTION_OWNER_KIND, 0x10001);  // too many items
    WritePacks({&pack});
    ASSERT_TRUE(Load());

    // The capture has to exist before Load, since the lines are written while the records are
    // read.
    CLogCapture log;
    CContentTables tables;
    // Load succeeds despite the damage: a bad record costs only itself.
    ASSERT_TRUE(tables.Load());
    // Permissions 1 and 4 remain. Number 2 lost its bit to the earlier record and 3 had too many
    // members.
    EXPECT_EQ(tables.PermissionCount(), 2u);
    EXPECT_EQ(tables.PermissionByBit(1)->number, 1u);
    EXPECT_EQ(tables.PermissionByBit(3), nullptr);
    EXPECT_EQ(tables.PermissionByBit(4)->memberBits.Count(), 2u);
    EXPECT_EQ(tables.UpgradeCount(), 1u);
    EXPECT_EQ(tables.FindUpgrade(7)->unlockMaps.Count(), 1u);
    EXPECT_EQ(tables.FindUpgrade(8), nullptr);
    EXPECT_EQ(tables.FindUpgrade(9), nullptr);
    EXPECT_EQ(tables.FindUpgrade(10), nullptr);
    EXPECT_EQ(tables.FindUpgrade(11), nullptr);
    const GuildClient::CollectionDef* kept = tables.FindCollection(30);
    ASSERT_NE(kept, nullptr);
    // The unreadable item keeps its place as a null slot, since dropping it would shift the index
    // of the items after it. Users of a slot must therefore expect a null item.
    ASSERT_EQ(kept->def.slotCount, 2u);
    EXPECT_NE(kept->def.slots[0].item, nullptr);
    EXPECT_EQ(kept->def.slots[1].item, nullptr);
    EXPECT_EQ(tables.FindCollection(31), nullptr);
    EXPECT_EQ(tables.FindCollection(32), nullptr);
    std::string lines;
    for (const std::string& line : CLogCapture::Take())
        lines += line + "\n";
    // Each fragment has to appear somewhere in the joined log. Neither the order of the lines nor
    // any further line is checked.
    for (const char* line : {"share bit 1", "permission 3: 65 list entries", "without an id", "upgrade 7 listed twice",
                             "upgrade 8: its list lies outside", "upgrade 9: 65 list entries",
                             "upgrade 10: 33 item costs", "upgrade 11: its item costs lie outside",
                             "collection 30: item 1 outside", "collection 30 listed twice", "collection 32: 65537 items"})
        EXPECT_NE(lines.find(line), std::string::npos) << line << "\n" << lines;
}

// What the content gets wrong stays out of the tables: a prerequisite that
// names no upgrade, a category past 256, more mission categories than 64.
class CBadTables final : public IGuildContent {
public:
    CBadTables() {
        m_upgrades[0].id = 5;
        m_upgrades[0].prerequisites.Add(999);
        m_upgrades[1].id = 6;
        m_upgrades[1].type = GuildClient::GUILD_UPGRADE_TYPE_CATEGORY;
        m_upgrades[1].category = 300;
        // Upgrade 6 has a bad category but a good prerequisite, so the test can show that the one
        // fault does not cost it the other link.
        m_upgrades[1].prerequisites.Add(5);
    }
    unsigned PermissionCount() const override { return 0; }
    const PermissionDef* PermissionAt(unsigned) const override { return nullptr; }
    const PermissionDef* PermissionByBit(uint32_t) const override { return nullptr; }
    const UpgradeDef* FindUpgrade(uint32_t id) const override {
        return id == 5 ? &m_upgrades[0] : id == 6 ? &m_upgrades[1] : nullptr;
    }
    unsigned UpgradeCount() const override { return 2; }
    const UpgradeDef* UpgradeAt(unsigned index) const override { return index < 2 ? &m_upgrades[index] : nullptr; }
    const GuildClient::GuildSettings* GetSettings() const override { return &m_settings; }

    // The array is open to the test because dependents are asked for by the address of the record
    // and not by its id.
    UpgradeDef m_upgrades[2];
    GuildClient::GuildSettings m_settings{100, 6};
};

TEST_F(GldContentTablesTest, UpgradesAndSettingsTheContentGetsWrongAreLoggedAndBounded) {
    CBadTables bad;
    // The source is bound before Initialize, which builds its indexes from whatever is bound then.
    // It is also declared before the context, so it outlives it.
    GldSetContent(&bad);
    CLogCapture log;
    GuildContext context;
    context.Initialize();
    // The unknown prerequisite is skipped: 5 needs nothing; 6 needs 5.
    const TArray<const UpgradeDef*>* free = context.GetDependentUpgrades(nullptr);
    ASSERT_NE(free, nullptr);
    // Upgrade 5 named just the unknown 999, so with that skipped it counts as needing nothing.
    // Upgrade 6 is absent from this list because its need for 5 is real.
    ASSERT_EQ(free->Count(), 1u);
    EXPECT_EQ((*free)[0]->id, 5u);
    ASSERT_NE(context.GetDependentUpgrades(&bad.m_upgrades[0]), nullptr);
    // The single category was 300 and is refused, so not even an empty list is made.
    EXPECT_EQ(context.UpgradeCategoryCount(), 0u);
    // The 100 categories are cut to the maximum and not rejected, so the context still has usable
    // lists.
    EXPECT_EQ(context.GetMissionSlots().Count(), GuildClient::GUILD_MISSION_CATEGORIES_MAX);
    std::string lines;
    for (const std::string& line : CLogCapture::Take())
        lines += line + "\n";
    for (const char* line : {"needs upgrade 999", "has category 300", "100 mission categories"})
        EXPECT_NE(lines.find(line), std::string::npos) << line << "\n" << lines;
    context.Shutdown();
}

// Without content records the guild knows none and binds nothing.
TEST_F(GldContentTablesTest, NoGuildRecordsLeaveTheGuildWithoutContent) {
    // The pack holds a namespace and no guild records, so loading the archive succeeds and only
    // the guild's part is empty.
    CContentPackBuilder pack(0);
    pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
    WritePacks({&pack});
    ASSERT_TRUE(Load());
    GuildContext context;
    context.Initialize();
    // With nothing read, Initialize leaves the binding null, and the lookups below must answer
    // null or false without a source.
    EXPECT_EQ(GldGetContent(), nullptr);
    EXPECT_EQ(context.GetPermissionDef(0), nullptr);
    EXPECT_FALSE(context.SameUpgradeForUnlocks(1200, 1201));
}

}  // namespace
