// The inventory's equip rules, over item records written by the project's
// content writer, and the equip request with its refusals.

#include "tests/Vara/Char/Cli/CharCliInvFixture.h"

#include "Vara/Char/CharEquipRules.h"
#include "tests/Vara/Content/ContentTestSupport.h"

namespace CharClient {
namespace {

class CEquipOwner : public CFakeOwner {
public:
    uint32_t GetLevel() const override { return level; }
    uint32_t GetProfession() const override { return 1; }
    bool IsBelowOffHandLevel() const override { return belowOffHand; }
    uint32_t GetStateFlags() const override { return state; }
    void PostChatLine(uint32_t channel, uint32_t textId, uint32_t style) override {
        lines.push_back({channel, textId, style});
    }
    uint32_t level = 80, state = 0;
    bool belowOffHand = false;
    std::vector<std::vector<uint32_t>> lines;
};

// Refusals that come before any rule: they need no item record.
TEST(CharCliInvEquip, EarlyRefusalsComeFirst) {
    CEquipOwner owner;
    CInvItemStore store;
    CPackingSender sender;
    CInventory inv(&owner, &store, &sender);
    store.AddDef(1, ItemType::WEAPON);
    CInvItem* loose = store.CreateItem(10, 1);  // not in the inventory
    uint32_t flags = 0;
    owner.belowOffHand = true;
    EXPECT_FALSE(inv.CanEquipItem(loose, 30, &flags));
    EXPECT_EQ(flags, uint32_t{CHAR_EQUIP_FAIL_LEVEL});
    owner.belowOffHand = false;
    EXPECT_FALSE(inv.CanEquipItem(loose, 40, &flags));
    EXPECT_EQ(flags, uint32_t{CHAR_EQUIP_FAIL_GROUP});
    owner.state = 0x20;
    EXPECT_FALSE(inv.RequestEquipItem(loose, 24));
    owner.state = 0;
    owner.belowOffHand = true;
    EXPECT_FALSE(inv.RequestEquipItem(loose, 32));
    EXPECT_EQ(owner.lines, (std::vector<std::vector<uint32_t>>{{14, 169522, 8}, {14, 271090, 8}}));
    // Not in the inventory: refused without a reason.
    owner.belowOffHand = false;
    EXPECT_FALSE(inv.CanEquipItem(loose, 24, &flags));
    EXPECT_EQ(flags, 0u);
    EXPECT_TRUE(sender.sent.empty());
}

using namespace Content;
using namespace ContentSchema;

class CharCliInvEquipRecords : public ContentArchiveTest {
protected:
    // Item records: 1 a back item, 2 a sword (weapon type 5), 3 a trinket of kind 2.
    void Build() {
        CContentPackBuilder pack(0);
        pack.SetStandardTypeInfo(CONTENT_TYPE_ITEM);
        pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        auto item = [&](uint32_t id, uint32_t type, std::initializer_list<std::pair<uint32_t, uint32_t>> data) {
            const uint32_t at = pack.RecordOffset(
                pack.AddStandardRecord(CONTENT_TYPE_ITEM, 0, nullptr, 0, id, nullptr, nullptr, ITEM_RECORD_BYTES));
            pack.SetU32(at + ITEM_TYPE, type);
            pack.SetU32(at + ITEM_REQUIRED_LEVEL, 30);
            const uint32_t block = pack.AddBytes(ARMOR_DATA_BYTES);
            for (const auto& [offset, word] : data)
                pack.SetU32(block + offset, word);
            pack.SetLocalSlot(at + ITEM_TYPE_DATA, block);
        };
        item(1, 1, {});
        item(2, 18, {{ITEM_DATA_WEAPON_TYPE, 5}});
        item(3, 15, {{TRINKET_DATA_KIND, 2}});
        item(4, 18, {{ITEM_DATA_WEAPON_TYPE, 17}});  // a bundle weapon
        WritePacks({&pack});
        ASSERT_TRUE(Load());
    }
};

TEST_F(CharCliInvEquipRecords, RulesOfTheRecordsDecideTheSlot) {
    Build();
    CEquipOwner owner;
    CInvItemStore store;
    CPackingSender sender;
    CInventory inv(&owner, &store, &sender);
    CInvItemDef* bag = store.AddDef(100, ItemType::BAG);
    bag->bagSize = 20;
    ASSERT_TRUE(inv.SetBag(0, store.CreateItem(900, 100)));
    CInvItemDef* back = store.AddDef(1, ItemType::BACK);
    back->record = ContentContext()->GetItemDef(1);
    CInvItemDef* sword = store.AddDef(2, ItemType::WEAPON);
    sword->record = ContentContext()->GetItemDef(2);
    ASSERT_TRUE(back->record && sword->record);
    CInvItem* cape = store.CreateItem(10, 1);
    CInvItem* blade = store.CreateItem(11, 2);
    ASSERT_TRUE(inv.AddToInventory(cape, 0, 0));
    ASSERT_TRUE(inv.AddToInventory(blade, 1, 0));
    // The back item takes one slot; the lowest slot that takes a land sword
    // is the land main hand (29), not the aquatic slots before it.
    const uint32_t backSlot = inv.FindEquipSlotForItem(cape);
    ASSERT_NE(backSlot, CHAR_EQUIP_SLOTS);
    EXPECT_TRUE(inv.CanEquipItem(cape, backSlot));
    EXPECT_EQ(inv.FindEquipSlotForItem(blade), 29u);
    EXPECT_FALSE(inv.CanEquipItem(blade, 24));
    uint32_t flags = 0;
    EXPECT_FALSE(inv.CanEquipItem(cape, 24, &flags));
    EXPECT_TRUE(flags & CHAR_EQUIP_FAIL_TYPE);
    // Below the required level the record's rule reports it.
    owner.level = 10;
    EXPECT_FALSE(inv.CanEquipItem(blade, 29, &flags));
    EXPECT_EQ(flags, uint32_t{CHAR_EQUIP_FAIL_LEVEL});
    owner.level = 80;
    ASSERT_TRUE(inv.RequestEquipItem(blade, 29));
    EXPECT_EQ(sender.sent.back(), (std::vector<uint8_t>{105, 0, 11, 29}));
    // The item module's answers: a weapon in the first state and not the second stays out.
    blade->SetEquipState(true, true, false);
    EXPECT_FALSE(inv.CanEquipItem(blade, 29));
    blade->SetEquipState(true, true, true);
    EXPECT_TRUE(inv.CanEquipItem(blade, 29));
    // A definition without a record fits nowhere, and says so.
    CInvItemDef* bare = store.AddDef(5, ItemType::TRINKET);
    EXPECT_FALSE(inv.CanEquipAnywhere(bare, nullptr, &flags));
    EXPECT_EQ(flags, 0x0004u);
}

// A bundle lying in the world: the bundle slot's rules first, then the
// weapon record (the mission's flag, the owner's world, a linked item that
// must fit the inventory), else the skill bar's kit check.
TEST_F(CharCliInvEquipRecords, BundlesArePickedUpByTheirRecords) {
    Build();
    struct Owner final : CEquipOwner {
        bool GetMissionPlayerFlag4() const override { return flag4; }
        uint32_t GetWorldValue() const override { return world; }
        bool IsKitItemUsable(const CInvItemDef*) const override { return kit; }
        bool flag4 = false, kit = false;
        uint32_t world = 7;
    } owner;
    CInvItemStore store;
    CPackingSender sender;
    CInventory inv(&owner, &store, &sender);
    CInvItemDef* bag = store.AddDef(100, ItemType::BAG);
    bag->bagSize = 20;
    ASSERT_TRUE(inv.SetBag(0, store.CreateItem(900, 100)));
    CInvItemDef* sword = store.AddDef(2, ItemType::WEAPON);
    sword->record = ContentContext()->GetItemDef(4);
    CInvItemDef* cape = store.AddDef(1, ItemType::BACK);
    cape->record = ContentContext()->GetItemDef(1);
    store.AddDef(50, ItemType::TRINKET);
    ASSERT_TRUE(inv.CheckEquipRules(sword, nullptr, 26, nullptr));
    CInvItem* bundle = store.CreateItem(11, 2);
    CInvItem* capeItem = store.CreateItem(12, 1);
    EXPECT_FALSE(inv.CanPickUpBundle(bundle));  // not lying in the world
    bundle->SetLocation(ConstItem::LOCATION_AGENT, nullptr, 0);
    capeItem->SetLocation(ConstItem::LOCATION_AGENT, nullptr, 0);
    EXPECT_FALSE(inv.CanPickUpBundle(capeItem));  // the bundle slot refuses it
    EXPECT_FALSE(inv.CanPickUpBundle(bundle));    // no kit use
    owner.kit = true;
    EXPECT_TRUE(inv.CanPickUpBundle(bundle));
    sword->weaponRecordFlags = WEAPON_RECORD_OWNED;
    bundle->SetOwnerValue(8);
    EXPECT_FALSE(inv.CanPickUpBundle(bundle));  // someone else's world
    bundle->SetOwnerValue(7);
    EXPECT_TRUE(inv.CanPickUpBundle(bundle));
    sword->linkedItemDefId = 50;
    EXPECT_TRUE(inv.CanPickUpBundle(bundle));
    for (uint32_t slot = 0; slot < 20; ++slot)
        ASSERT_TRUE(inv.AddToInventory(store.CreateItem(200 + slot, 50), slot, 0));
    EXPECT_FALSE(inv.CanPickUpBundle(bundle));  // the linked item has no room
    sword->weaponRecordFlags = WEAPON_RECORD_PLAYER_FLAG;
    EXPECT_FALSE(inv.CanPickUpBundle(bundle));
    owner.flag4 = true;
    EXPECT_TRUE(inv.CanPickUpBundle(bundle));
    for (uint32_t slot = 0; slot < 20; ++slot)
        ASSERT_TRUE(inv.RemoveItem(inv.GetInventorySlotItem(slot)));
    ASSERT_TRUE(inv.SetBag(0, nullptr));
}

}  // namespace
}  // namespace CharClient
