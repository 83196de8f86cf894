// The inventory model: its updates from the server, their checks, the
// capacity rules, and the requests with their bytes on the wire.

#include "tests/Vara/Char/Cli/CharCliInvFixture.h"

#include "Core/Basics/DataCheck.h"
#include "Vara/Char/Cli/CharCliInvApply.h"

namespace CharClient {
namespace {

using Lines = std::vector<std::string>;

// These are the values before any server message. CHAR_WEAPON_SETS is what the active set and both
// selected sets report until one is set.
TEST_F(CInvTest, NewInventoryStartsEmptyWithItsDefaults) {
    EXPECT_EQ(inv->GetBagSlotCount(), 5u);
    EXPECT_EQ(inv->GetActiveWeaponSet(), CHAR_WEAPON_SETS);
    EXPECT_EQ(inv->GetSelectedWeaponSet(CHAR_LOCALE_LAND), CHAR_WEAPON_SETS);
    EXPECT_EQ(inv->GetSelectedWeaponSet(CHAR_LOCALE_AQUATIC), CHAR_WEAPON_SETS);
    EXPECT_EQ(inv->GetGatheringSlot(), 34u);
    EXPECT_EQ(inv->GetSalvageAllMode(), SALVAGE_ALL_NONE);
    EXPECT_EQ(inv->GetQuickslotCount(), owner.config.quickslotCount);
    EXPECT_EQ(inv->GetInventoryCapacity(), 0u);
    EXPECT_FALSE(inv->HasOverflow());
    // Ten bag slots are asked about, but only the first five are open, matching the initial bag
    // slot count of 5.
    for (uint32_t bag = 0; bag < 10; ++bag)
        EXPECT_EQ(inv->GetBagSlotType(bag) == CHAR_INVENTORY_BAG_SLOT_OPEN, bag < 5) << bag;
}

TEST_F(CInvTest, QuickSlotsAreSizedByTheConfiguration) {
    // The count is changed between Drop and Make, so the new inventory is built with 3 quick
    // slots.
    Drop();
    owner.config.quickslotCount = 3;
    Make();
    EXPECT_EQ(inv->GetQuickslotCount(), 3u);
    // The ore's quick slot is 2: inside; a definition naming slot 3 is refused.
    EXPECT_TRUE(inv->AddToQuickslot(Item(10, DEF_ORE, 5), 0));
    store.AddDef(20, ItemType::CONSUMABLE)->stackable = true;
    // FindItemDef returns a const pointer to the store's own definition, so the cast edits the
    // definition that item 11 will use. With 3 quick slots the indexes are 0 to 2, which puts 3
    // just outside.
    const_cast<CInvItemDef*>(store.FindItemDef(20))->quickslot = 3;
    EXPECT_FALSE(inv->AddToQuickslot(Item(11, 20, 5), 0));
    // The slot comes from the item's definition, not from the call, and the refused item left the
    // first one in place.
    EXPECT_EQ(inv->GetQuickslotItem(2)->GetId(), 10u);
}

TEST_F(CInvTest, OverflowGrowsToItsSlotAndEmptiesToNothing) {
    CInvItem* ore = Item(10, DEF_ORE, 5);
    // Slot 3 in an empty overflow makes the area 3 + 1 = 4 slots long.
    ASSERT_TRUE(inv->AddToOverflow(ore, 3, 0));
    EXPECT_EQ(inv->GetOverflowSlotCount(), 4u);
    EXPECT_EQ(rec.Take(), (Lines{"added 10 6 3 0", "overflow 1"}));
    // Removing an item also gives it back to the store, which is why the item count below drops to
    // 0. Do not use ore after this line.
    ASSERT_TRUE(inv->RemoveItem(ore));
    EXPECT_EQ(rec.Take(), (Lines{"removed 10 6 3", "overflow 0"}));
    EXPECT_EQ(inv->GetOverflowSlotCount(), 0u);
    EXPECT_EQ(store.ItemCount(), 0u);
}

TEST_F(CInvTest, MovingTheLastOverflowItemOutEmptiesTheOverflow) {
    GiveBags(1);
    CInvItem* ore = Item(10, DEF_ORE, 5);
    ASSERT_TRUE(inv->AddToOverflow(ore, 0, 0));
    rec.Take();
    ASSERT_TRUE(inv->PlaceItem(ore, ConstItem::LOCATION_INVENTORY, 7));
    // The move runs from location 6, slot 0, to location 3, slot 7. Taking the last item out this
    // way must report the empty overflow just as a removal does.
    EXPECT_EQ(rec.Take(), (Lines{"moved 6 0 3 7", "overflow 0"}));
    EXPECT_EQ(inv->GetInventorySlotItem(7), ore);
}

TEST_F(CInvTest, PlacingOntoAnOccupiedSlotSwaps) {
    GiveBags(1);
    CInvItem* sword = Item(10, DEF_SWORD);
    CInvItem* ring = Item(11, DEF_RING);
    ASSERT_TRUE(inv->AddToInventory(sword, 0, 0));
    ASSERT_TRUE(inv->AddToInventory(ring, 1, 0));
    rec.Take();
    ASSERT_TRUE(inv->PlaceItem(sword, ConstItem::LOCATION_INVENTORY, 1));
    // A swap is reported as one line with both places, not as two moves.
    EXPECT_EQ(rec.Take(), (Lines{"swapped 3 0 3 1"}));
    EXPECT_EQ(inv->GetInventorySlotItem(0), ring);
    EXPECT_EQ(inv->GetInventorySlotItem(1), sword);
    // Starting at 9 shows that the call wrote the slot: the ring now lies in slot 0, so a leftover
    // 9 would fail the check.
    uint32_t slot = 9;
    EXPECT_EQ(ring->GetLocationInventory(&slot), inv);
    EXPECT_EQ(slot, 0u);
    // Equipment and bag slots are not move destinations.
    EXPECT_FALSE(inv->PlaceItem(sword, ConstItem::LOCATION_EQUIPMENT, 24));
    EXPECT_FALSE(inv->PlaceItem(sword, ConstItem::LOCATION_INVENTORY_BAG_SLOT, 2));
    EXPECT_TRUE(rec.Take().empty());
}

TEST_F(CInvTest, TwoHandedWeaponAffectsBothNeighbourSlots) {
    ASSERT_TRUE(inv->AddToEquipment(Item(10, DEF_SWORD), 30));
    // Drops the sword's own lines so that only the effects of the two-handed weapon are compared.
    rec.Take();
    ASSERT_TRUE(inv->AddToEquipment(Item(11, DEF_GREATSWORD), 29));
    // Both affected slots are reported before the weapon itself, and 31 comes before 30. The
    // comparison fixes that order for listeners.
    EXPECT_EQ(rec.Take(), (Lines{"affected 31", "affected 30", "equipped 29"}));
}

TEST_F(CInvTest, ActiveMainHandFallsBackToTheOtherLandSet) {
    // With set 4 the main hand is slot 29, which is empty here. The sword lies in 31, the main
    // hand of the other land set, so both queries have to answer with that slot and its item.
    ASSERT_TRUE(inv->AddToEquipment(Item(10, DEF_SWORD), 31));
    ASSERT_TRUE(inv->SetActiveWeaponSet(4));
    EXPECT_EQ(inv->GetActiveMainHandSlot(), 31u);
    EXPECT_EQ(inv->GetActiveMainHandItem()->GetId(), 10u);
}

// Hostile or broken server values: each is logged and changes nothing,
// and the values the server does use pass.
TEST_F(CInvTest, ServerValuesOutsideTheirRangesAreRefused) {
    // The lambdas capture nothing, so they convert to plain function pointers. The applied value
    // stands for two expectations at once: the setter's return value, and whether the data check
    // counter stays still.
    struct Case {
        const char* what;
        bool (*apply)(CInventory&);
        bool applied;
    };
    // Limits are mostly tested in pairs, the last accepted value next to the first refused one: 10
    // and 11 bags, 200 and 201 inventory slots, 460 and 461 account slots. For selected sets the
    // first argument is the locale: 0 takes set 5 but not 2, while 1 takes set 0.
    const Case cases[] = {
        {"bag count 10", [](CInventory& i) { return i.SetBagSlotCount(10); }, true},
        {"bag count 11", [](CInventory& i) { return i.SetBagSlotCount(11); }, false},
        {"bag count 200", [](CInventory& i) { return i.SetBagSlotCount(200); }, false},
        {"outfit 3", [](CInventory& i) { return i.SetActiveOutfit(3); }, true},
        {"outfit 4", [](CInventory& i) { return i.SetActiveOutfit(4); }, false},
        {"active set 5", [](CInventory& i) { return i.SetActiveWeaponSet(5); }, true},
        {"active set 6", [](CInventory& i) { return i.SetActiveWeaponSet(6); }, false},
        {"active set 9", [](CInventory& i) { return i.SetActiveWeaponSet(9); }, false},
        {"active set 11", [](CInventory& i) { return i.SetActiveWeaponSet(11); }, false},
        {"selected 0", [](CInventory& i) { return i.SetSelectedWeaponSet(1, 0); }, true},
        {"selected 5", [](CInventory& i) { return i.SetSelectedWeaponSet(0, 5); }, true},
        {"selected 2", [](CInventory& i) { return i.SetSelectedWeaponSet(0, 2); }, false},
        {"selected 11", [](CInventory& i) { return i.SetSelectedWeaponSet(0, 11); }, false},
        {"inventory slots 200", [](CInventory& i) { return i.SetInventorySlotCount(200); }, true},
        {"inventory slots 201", [](CInventory& i) { return i.SetInventorySlotCount(201); }, false},
        {"account slots 460", [](CInventory& i) { return i.SetAccountSlotCount(460); }, true},
        {"account slots 461", [](CInventory& i) { return i.SetAccountSlotCount(461); }, false},
        {"shared slots 20", [](CInventory& i) { return i.SetSharedSlotCount(20, false); }, true},
        {"shared slots 21", [](CInventory& i) { return i.SetSharedSlotCount(21, false); }, false},
        {"gathering 36", [](CInventory& i) { return i.SetGatheringSlot(36); }, true},
        {"gathering 37", [](CInventory& i) { return i.SetGatheringSlot(37); }, false},
        {"unlock words 5", [](CInventory& i) { const uint32_t w[5] = {}; return i.SetUnlockBits(w, 5); }, false},
    };
    // Each case starts from a fresh inventory, so an accepted value cannot influence the cases
    // after it.
    for (const Case& c : cases) {
        Drop();
        Make();
        rec.Take();
        // The failure counter runs on across cases, so it is compared with its value just before
        // the call.
        const unsigned failures = DataCheckGetFailures();
        EXPECT_EQ(c.apply(*inv), c.applied) << c.what;
        // The counter must rise when a value is refused and stay put when it is accepted; a silent
        // refusal fails here as well.
        EXPECT_EQ(DataCheckGetFailures() > failures, !c.applied) << c.what;
        // A refused value must not notify anyone. Accepted values may, so their lines are left
        // unchecked.
        if (!c.applied) {
            EXPECT_TRUE(rec.Take().empty()) << c.what;
        }
    }
    // The refused bag count left the old one.
    EXPECT_EQ(inv->GetBagSlotCount(), 5u);
}

TEST_F(CInvTest, SlotBeforeAnyCountGrowsTheAreaWithinItsBound) {
    CInvItem* ring = Item(10, DEF_RING);
    // No slot count has arrived yet, so the array grows to the slot named: 150 + 1 = 151.
    ASSERT_TRUE(inv->AddToInventory(ring, 150, 0));
    EXPECT_EQ(inv->GetInventorySlotArrayCount(), 151u);
    EXPECT_EQ(inv->GetInventorySlotItem(150), ring);
    // Slot 200 is beyond the last possible index of 199, and slot 150 is taken. Neither refusal
    // may change the array's length, as the count after them shows.
    EXPECT_FALSE(inv->AddToInventory(Item(11, DEF_RING), 200, 0));
    EXPECT_FALSE(inv->AddToInventory(Item(12, DEF_RING), 150, 0));
    EXPECT_EQ(inv->GetInventorySlotArrayCount(), 151u);
    // The count that arrives later keeps the item.
    EXPECT_FALSE(inv->SetInventorySlotCount(100));
    // A count of 100 was refused because it would cut off the item in slot 150; 160 still covers
    // it and is accepted.
    EXPECT_TRUE(inv->SetInventorySlotCount(160));
    EXPECT_EQ(inv->GetInventorySlotItem(150), ring);
}

TEST_F(CInvTest, AnItemIsNeverPlacedTwice) {
    CInvItem* sword = Item(10, DEF_SWORD);
    ASSERT_TRUE(inv->AddToInventory(sword, 0, 0));
    // Once the sword lies in inventory slot 0, the other areas and even another inventory slot
    // refuse it. PlaceItem is the way to move an item that is already placed.
    EXPECT_FALSE(inv->AddToEquipment(sword, 24));
    EXPECT_FALSE(inv->AddToInventory(sword, 1, 0));
    EXPECT_FALSE(inv->AddToOverflow(sword, 0, 0));
    // The refusals must also leave the target slots empty, or two slots would hold the same item.
    EXPECT_EQ(inv->GetEquippedItem(24), nullptr);
    EXPECT_EQ(inv->GetInventorySlotItem(1), nullptr);
}

TEST_F(CInvTest, ReplacedAndLeftoverItemsGoBackToTheItemContext) {
    ASSERT_TRUE(inv->SetBag(0, Item(900, DEF_BAG)));
    // A second bag into the same slot hands the first one back.
    ASSERT_TRUE(inv->SetBag(0, Item(901, DEF_BAG)));
    // The replaced bag is gone from the store, so a pointer to it must not be used after the
    // second SetBag.
    EXPECT_EQ(store.FindItem(900), nullptr);
    // One item goes into each of three areas, so that the final count covers the inventory, the
    // equipment and the overflow.
    ASSERT_TRUE(inv->AddToInventory(Item(10, DEF_SWORD), 3, 0));
    ASSERT_TRUE(inv->AddToEquipment(Item(11, DEF_SWORD), 24));
    ASSERT_TRUE(inv->AddToOverflow(Item(12, DEF_ORE, 3), 1, 0));
    // A bag slot count of 0 is accepted although bag 901 still sits in slot 0; that bag has to go
    // back to the store too.
    ASSERT_TRUE(inv->SetBagSlotCount(0));
    Drop();
    // Destroying the inventory returns what it still held. A count above 0 would mean that one of
    // the areas was forgotten.
    EXPECT_EQ(store.ItemCount(), 0u);
}

TEST_F(CInvTest, UnlockBitsReportEachChangedBit) {
    // From 0x1 to 0x5 only bit 2 changes. From there to the two words 0x4 and 0x80000000, bit 0
    // goes off and bit 63 (32 + 31) comes on, while bit 2 stays and gets no line.
    const uint32_t first[] = {0x1}, second[] = {0x5}, third[] = {0x4, 0x80000000};
    ASSERT_TRUE(inv->SetUnlockBits(first, 1));
    rec.Take();
    ASSERT_TRUE(inv->SetUnlockBits(second, 1));
    EXPECT_EQ(rec.Take(), (Lines{"unlock 2 1"}));
    ASSERT_TRUE(inv->SetUnlockBits(third, 2));
    EXPECT_EQ(rec.Take(), (Lines{"unlock 0 0", "unlock 63 1"}));
    EXPECT_TRUE(inv->TestUnlockBit(63));
    // Two words hold the bits 0 to 63; asking for a bit past them answers false.
    EXPECT_FALSE(inv->TestUnlockBit(64));
}

TEST_F(CInvTest, SharedSlotsShiftTheBagState) {
    // 0x0005 has bits 0 and 2 set. When shared slots appear, the bags' bits move up by one, giving
    // 0x000A, and the new bit 0 is set, giving 0x000B. The shift is by one place although the
    // count is 2. Going back to 0 shared slots moves the bits down again.
    owner.bagState = 0x0005;
    ASSERT_TRUE(inv->SetSharedSlotCount(2, true));
    EXPECT_EQ(owner.bagState, 0x000B);
    ASSERT_TRUE(inv->SetSharedSlotCount(0, true));
    EXPECT_EQ(owner.bagState, 0x0005);
}

TEST_F(CInvTest, BagSwapExchangesTheBagStateBits) {
    GiveBags(5);
    ASSERT_TRUE(inv->SetSharedSlotCount(1, false));
    // With shared slots present bag i uses bit i + 1, so bit 3 belongs to bag 2. Swapping bags 2
    // and 4 moves it to bit 5. The state changes with the request itself, before any answer from
    // the server.
    owner.bagState = 1u << 3;
    ASSERT_TRUE(inv->RequestSwapBags(2, 5 - 1));
    EXPECT_EQ(owner.bagState, 1u << 5);
    // 61 with two vars.
    EXPECT_EQ(sender.sent.back(), (std::vector<uint8_t>{61, 0, 2, 4}));
}

TEST_F(CInvTest, AccountSlotsFollowTabsAndVipRows) {
    // Each tab is worth 30 usable slots, so two give 60. The three rows add 30 more, but only
    // while vipActive is set. The array is larger than either figure, at 100.
    owner.tabs = 2;
    owner.vipRows = 3;
    ASSERT_TRUE(inv->SetAccountSlotCountFromAccount());
    EXPECT_EQ(inv->GetAccountSlotArrayCount(), 100u);
    EXPECT_EQ(inv->GetUsableAccountSlotCount(), 60u);
    // Only the owner's flag changes here: the usable count is worked out when asked, without
    // setting the account slots again.
    owner.vipActive = true;
    EXPECT_EQ(inv->GetUsableAccountSlotCount(), 90u);
    // Fourteen tabs are the most the array holds.
    owner.tabs = 40;
    ASSERT_TRUE(inv->SetAccountSlotCountFromAccount());
    EXPECT_EQ(inv->GetAccountSlotArrayCount(), CHAR_INVENTORY_ACCOUNT_SLOTS_MAX);
}

TEST_F(CInvTest, NewItemGoesToAPartialStackFirst) {
    GiveBags(3);
    // A stack holds 250, so 249 leaves room for one more. Slot 45 is the sixth slot of bag 2 and
    // still wins over the empty slot 0; the sword has no stack to join and gets slot 0.
    ASSERT_TRUE(inv->AddToInventory(Item(10, DEF_ORE, 249), 45, 0));
    EXPECT_EQ(inv->FindInventorySlotForItemDef(store.FindItemDef(DEF_ORE)), 45u);
    EXPECT_EQ(inv->FindInventorySlotForItemDef(store.FindItemDef(DEF_SWORD)), 0u);
}

TEST_F(CInvTest, RoomForAQuantityCountsStacksThenFreeSlots) {
    // One bag of three slots: a stack of 200 and two free slots.
    CInvItemDef* small = store.AddDef(30, ItemType::BAG);
    // The stack of 200 takes 50 more and the two free slots take 250 each, so 550 fits exactly and
    // 600 does not.
    small->bagSize = 3;
    ASSERT_TRUE(inv->SetBag(0, Item(900, 30)));
    ASSERT_TRUE(inv->AddToInventory(Item(10, DEF_ORE, 200), 0, 0));
    const CInvItemDef* ore = store.FindItemDef(DEF_ORE);
    EXPECT_FALSE(inv->CanAddItemDefQuantity(ore, 600));
    EXPECT_TRUE(inv->CanAddItemDefQuantity(ore, 550));
    // The size is read from the definition, so growing it to 4 takes effect without placing the
    // bag again: 50 + 3 * 250 = 800, enough for 600.
    small->bagSize = 4;
    EXPECT_TRUE(inv->CanAddItemDefQuantity(ore, 600));
    // Anything in the overflow blocks every room check.
    ASSERT_TRUE(inv->AddToOverflow(Item(11, DEF_RING), 0, 0));
    // Even a single ore is refused now, although its stack still has room.
    EXPECT_FALSE(inv->CanAddItemDefQuantity(ore, 1));
    EXPECT_FALSE(inv->CanAddItemDef(ore, 1, ConstItem::LOCATION_INVENTORY, 1));
}

// ---- Requests ----

TEST_F(CInvTest, MoveRequestHasTheWireBytesOfItsFieldTable) {
    GiveBags(1);
    CInvItem* ore = Item(300, DEF_ORE, 37);
    ASSERT_TRUE(inv->AddToInventory(ore, 1, 0));
    // A var carries seven bits per byte, lowest first, with the top bit set on all but the last
    // byte. So 300 = 2 * 128 + 44 becomes 0xAC 0x02, and 130 = 128 + 2 becomes 0x82 0x01.
    ASSERT_TRUE(inv->RequestMoveItem(ore, 0, ConstItem::LOCATION_INVENTORY, 130));
    // u16 id 59, var 300, byte 37 (0: the whole stack), byte 3, var 130.
    EXPECT_EQ(sender.sent.back(), (std::vector<uint8_t>{0x3B, 0x00, 0xAC, 0x02, 37, 3, 0x82, 0x01}));
    CInvItem* ring = Item(301, DEF_RING);
    ASSERT_TRUE(inv->AddToInventory(ring, 2, 0));
    // The location byte is 4 for account storage, where the first request had 3 for the inventory.
    ASSERT_TRUE(inv->RequestMoveItem(ring, 0, ConstItem::LOCATION_INVENTORY_ACCOUNT, 5));
    EXPECT_EQ(sender.sent.back(), (std::vector<uint8_t>{0x3B, 0x00, 0xAD, 0x02, 0, 4, 5}));
}

TEST_F(CInvTest, MoveToBagPicksItsFirstEmptySlot) {
    GiveBags(2);
    CInvItem* ring = Item(10, DEF_RING);
    ASSERT_TRUE(inv->AddToInventory(ring, 0, 0));
    // Slot 20 is the first slot of bag 1. With it taken, the move has to name slot 21.
    ASSERT_TRUE(inv->AddToInventory(Item(11, DEF_RING), 20, 0));
    ASSERT_TRUE(inv->RequestMoveItemToBag(ring, 0, 1));
    EXPECT_EQ(DecodeMoves(sender), (std::vector<std::vector<uint32_t>>{{10, 1, 3, 21}}));
    // Already in that bag: nothing is sent.
    EXPECT_FALSE(inv->RequestMoveItemToBag(ring, 0, 0));
    // Still one request in all, so the refused call sent nothing.
    EXPECT_EQ(sender.sent.size(), 1u);
    // From equipment it becomes an unequip (110).
    CInvItem* sword = Item(12, DEF_SWORD);
    ASSERT_TRUE(inv->AddToEquipment(sword, 24));
    // The ring still lies in slot 0, because a request does not move the item in the model. The
    // first empty slot of bag 0 is therefore 1, which is the last byte of the unequip.
    ASSERT_TRUE(inv->RequestMoveItemToBag(sword, 0, 0));
    EXPECT_EQ(sender.sent.back(), (std::vector<uint8_t>{110, 0, 12, 3, 1}));
}

TEST_F(CInvTest, StoreRequestNeedsRoomOrAPartialStack) {
    GiveBags(1);
    owner.tabs = 1;
    // One tab gives 30 slots, and the loop below fills them with full stacks of 250, so no slot is
    // free and no stack has room.
    ASSERT_TRUE(inv->SetAccountSlotCountFromAccount());
    for (uint32_t i = 0; i < 30; ++i)
        ASSERT_TRUE(inv->AddToAccount(Item(100 + i, DEF_ORE, i ? 250 : 250), i, 0));
    CInvItem* ore = Item(10, DEF_ORE, 5);
    ASSERT_TRUE(inv->AddToInventory(ore, 0, 0));
    EXPECT_FALSE(inv->RequestStoreItem(ore, ConstItem::LOCATION_INVENTORY_ACCOUNT));
    // Lowering one stack to 249 is enough to allow the request, even though only one of the five
    // ores would fit there. The bytes name the item and the storage, 4, but no slot.
    store.FindItem(100)->SetQuantity(249);
    EXPECT_TRUE(inv->RequestStoreItem(ore, ConstItem::LOCATION_INVENTORY_ACCOUNT));
    EXPECT_EQ(sender.sent.back(), (std::vector<uint8_t>{62, 0, 10, 4}));
}

TEST_F(CInvTest, SortByValueSendsItsMovesInOrder) {
    GiveBags(2);
    // Value 10 (sword), 50 (ring and gem, rarity decides, then the slot).
    ASSERT_TRUE(inv->AddToInventory(Item(10, DEF_SWORD), 0, 0));
    ASSERT_TRUE(inv->AddToInventory(Item(11, DEF_GEM), 3, 0));
    ASSERT_TRUE(inv->AddToInventory(Item(12, DEF_RING), 25, 0));
    ASSERT_TRUE(inv->AddToInventory(Item(13, DEF_GEM), 7, 0));
    // Rarity is raised after the items were placed, and the sort must still use it: the ring comes
    // ahead of the two gems of equal value.
    const_cast<CInvItemDef*>(store.FindItemDef(DEF_RING))->rarity = 4;
    // The highest value comes first: ring, the gem from slot 3, the gem from slot 7, then the
    // sword. The targets 0 to 3 are handed out in that order, so the order of the requests is part
    // of the result.
    ASSERT_TRUE(inv->Sort(0));
    EXPECT_EQ(DecodeMoves(sender),
              (std::vector<std::vector<uint32_t>>{{12, 1, 3, 0}, {11, 1, 3, 1}, {13, 1, 3, 2}, {10, 1, 3, 3}}));
}

TEST_F(CInvTest, SortSkipsSlotsOutsidePlainBags) {
    CInvItemDef* special = store.AddDef(31, ItemType::BAG);
    special->bagSize = 20;
    // A bag with a type list is not a plain bag, so its slots 0 to 19 are neither emptied nor used
    // as targets.
    special->bagTypes.Add(ItemType::CONSUMABLE);
    ASSERT_TRUE(inv->SetBag(0, Item(900, 31)));
    ASSERT_TRUE(inv->SetBag(1, Item(901, DEF_BAG)));
    ASSERT_TRUE(inv->AddToInventory(Item(10, DEF_ORE, 9), 2, 0));
    ASSERT_TRUE(inv->AddToInventory(Item(11, DEF_RING), 30, 0));
    ASSERT_TRUE(inv->Sort(0));
    // The ore in slot 2 stays where it is. The ring goes to slot 20, the first slot of the plain
    // bag, and not to a free slot in the special one.
    EXPECT_EQ(DecodeMoves(sender), (std::vector<std::vector<uint32_t>>{{11, 1, 3, 20}}));
}

TEST_F(CInvTest, SortOneFillsPartialStacksFirst) {
    GiveBags(1);
    ASSERT_TRUE(inv->AddToInventory(Item(10, DEF_ORE, 100), 0, 0));
    ASSERT_TRUE(inv->AddToInventory(Item(11, DEF_ORE, 100), 5, 0));
    ASSERT_TRUE(inv->AddToInventory(Item(12, DEF_RING), 3, 0));
    // The 100 ores of item 11 are first sent onto the stack in slot 0, where 200 stay under the
    // limit of 250. Item 10 is then sent to slot 0, its own place, and still with quantity 100,
    // since the requests leave the model's quantities alone. The ring follows into the next slot,
    // 1.
    ASSERT_TRUE(inv->Sort(1));
    EXPECT_EQ(DecodeMoves(sender),
              (std::vector<std::vector<uint32_t>>{{11, 100, 3, 0}, {10, 100, 3, 0}, {12, 1, 3, 1}}));
}

TEST_F(CInvTest, AckAndSalvageAllSelection) {
    // The acknowledgement has no fields, so its bytes are the id alone. Listeners are told as soon
    // as it is sent.
    inv->SendInventoryAck();
    EXPECT_EQ(sender.sent.back(), (std::vector<uint8_t>{104, 0}));
    EXPECT_EQ(rec.Take(), (Lines{"ack"}));
    // Nothing selected: nothing sent and no change to report.
    EXPECT_FALSE(inv->RequestSalvageAll());
    EXPECT_TRUE(rec.Take().empty());
    GiveBags(1);
    // Definition 40 does not exist yet, so no item is made; the same call succeeds once it has
    // been added as a tool.
    CInvItem* kit = Item(20, 40);
    EXPECT_EQ(kit, nullptr);
    store.AddDef(40, ItemType::TOOL)->toolKind = 2;
    kit = Item(20, 40);
    ASSERT_TRUE(inv->AddToInventory(kit, 0, 0));
    inv->SetSalvageAllSelection(kit, 1);
    EXPECT_EQ(rec.Take(), (Lines{"added 20 3 0 0", "salvageall"}));
    // The request names the kit and the mode, 20 and 1. Sending it clears the selection, so each
    // salvage-all needs a new one.
    EXPECT_TRUE(inv->RequestSalvageAll());
    EXPECT_EQ(sender.sent.back(), (std::vector<uint8_t>{63, 0, 20, 1}));
    EXPECT_EQ(inv->GetSalvageAllMode(), SALVAGE_ALL_NONE);
}

// ---- Message bodies ----

TEST_F(CInvTest, MessagesDriveTheModelAndDropWhatFails) {
    // The messages carry item ids only, so the items must be in the store before a message names
    // them.
    store.CreateItem(900, DEF_BAG);
    store.CreateItem(10, DEF_SWORD);
    InvMsg227 count{227, 1, 6};
    ASSERT_TRUE(ApplyBagSlotCount(*inv, count));
    // The bag slot index 5 is valid only because the count was raised to 6 just before; the order
    // of these two messages matters.
    InvMsg226 bag{226, 1, 5, 900};
    ASSERT_TRUE(ApplySetBag(*inv, store, bag));
    // Slot 101 is the second slot of bag 5, which covers 100 to 119. The fourth value lands in the
    // quiet place of the added line, where it shows as 7.
    InvMsg202 add{202, 1, 10, ConstItem::LOCATION_LOOTABLE, 101};
    ASSERT_TRUE(ApplyAddToInventory(*inv, store, add));
    EXPECT_TRUE(store.FindItem(10)->IsOwned());
    EXPECT_EQ(rec.Take(), (Lines{"bagcount 5 6", "bag 900 5", "capacity 0", "added 10 3 101 7"}));
    // An unknown item, a bag slot beyond the count, a second placement.
    InvMsg202 unknown{202, 1, 77, 0, 3};
    EXPECT_FALSE(ApplyAddToInventory(*inv, store, unknown));
    // With six bag slots the last index is 5, so 6 is refused even though item id 0 only asks to
    // empty the slot.
    InvMsg226 far{226, 1, 6, 0};
    EXPECT_FALSE(ApplySetBag(*inv, store, far));
    EXPECT_FALSE(ApplyAddToInventory(*inv, store, add));
    InvMsg215 place{215, 1, 10, ConstItem::LOCATION_INVENTORY, 102};
    ASSERT_TRUE(ApplyPlaceItem(*inv, store, place));
    InvMsg219 timer{219, 1, 0};
    // The same message is applied twice: the first starts the timer and the second stops it. The
    // owner hears of both, hence the two entries.
    ApplyToggleInventoryTimer(*inv, timer);
    ApplyToggleInventoryTimer(*inv, timer);
    EXPECT_FALSE(inv->IsInventoryTimerRunning());
    ASSERT_EQ(owner.timer.size(), 2u);
    EXPECT_TRUE(owner.timer[0].first);
    InvMsg221 remove{221, 1, 10};
    ASSERT_TRUE(ApplyRemoveItem(*inv, store, remove));
    EXPECT_EQ(rec.Take(), (Lines{"moved 3 101 3 102", "removed 10 3 102"}));
    // Item id 0 takes the bag out of the slot, here bag 900 from slot 5.
    InvMsg226 empty{226, 1, 5, 0};
    ASSERT_TRUE(ApplySetBag(*inv, store, empty));
    EXPECT_EQ(inv->GetBag(5), nullptr);
}

TEST_F(CInvTest, AcquisitionTextOnlyForLoudSingleItems) {
    GiveBags(1);
    ASSERT_TRUE(inv->AddToInventory(Item(10, DEF_SWORD), 0, 0));
    // A quiet value of 3 suppresses the text, and so does the stack of four ores in the next line
    // despite its quiet value of 0.
    ASSERT_TRUE(inv->AddToInventory(Item(11, DEF_SWORD), 1, 3));
    ASSERT_TRUE(inv->AddToInventory(Item(12, DEF_ORE, 4), 2, 0));
    ASSERT_EQ(owner.chat.size(), 1u);
    // The entry holds the channel, the text id, the number 1 and the sword's definition, in the
    // order of PostChatText.
    EXPECT_EQ(owner.chat[0], (std::vector<uint32_t>{28, 47271, 1, DEF_SWORD}));
}

}  // namespace
}  // namespace CharClient

namespace CharClient {
namespace {

TEST_F(CInvTest, CrestsCountEquippedUpgradesPerOutfit) {
    CInvItemDef* crest = store.AddDef(60, ItemType::UPGRADE_COMPONENT);
    crest->crestSortKey = 7;
    CInvItemDef* other = store.AddDef(61, ItemType::UPGRADE_COMPONENT);
    other->crestSortKey = 3;
    CInvItem* chest = Item(10, DEF_RING);
    // The chest carries the crest twice, once in its fixed upgrade slot and once in its upgrade
    // list, and both places count. That is where the 2 for outfit 0 comes from.
    chest->SetUpgrade(0, crest);
    chest->GetUpgradeList().Add(crest);
    CInvItem* helm = Item(11, DEF_RING);
    helm->SetUpgrade(0, crest);
    CInvItem* sword = Item(12, DEF_SWORD);
    sword->SetUpgrade(0, crest);
    ASSERT_TRUE(inv->AddToEquipment(chest, 1));
    ASSERT_TRUE(inv->AddToEquipment(helm, 5));
    // A weapon's upgrades count for no outfit.
    ASSERT_TRUE(inv->AddToEquipment(sword, 24));
    // On land the aquatic helm (slot 5) does not count.
    EXPECT_EQ(inv->GetCrestCount(crest, 0), 2u);
    // HasMoreCrests is strict: outfit 0 has 2, which is more than 1.
    EXPECT_TRUE(inv->HasMoreCrests(crest, 1, 0));
    EXPECT_EQ(inv->GetCrestCount(crest, 1), 0u);
    // The item reports an upgrade swapped: the counts follow before the listeners hear.
    chest->SetUpgrade(0, other);
    // The item is changed first and the notification follows, naming the new definition 61 and the
    // old one 60. One count moves from crest to other; the crest in the chest's list keeps the
    // remaining 1.
    chest->RaiseNotify(11, 61, 60, 0);
    EXPECT_EQ(inv->GetCrestCount(crest, 0), 1u);
    EXPECT_EQ(inv->GetCrestCount(other, 0), 1u);
    // An upgrade never counted is not a count to take away.
    const unsigned failures = DataCheckGetFailures();
    CInvItemDef* stray = store.AddDef(62, ItemType::UPGRADE_COMPONENT);
    stray->crestSortKey = 9;
    // Definition 62 was not counted for any equipped item, so taking it away is logged instead of
    // pushing a count below zero.
    chest->RaiseNotify(12, 0, 62, 0);
    EXPECT_GT(DataCheckGetFailures(), failures);
    // Unequipping takes away what the chest holds now, crest from its list and other from its
    // slot, so both counts end at 0. The helm in slot 5 still adds nothing.
    ASSERT_TRUE(inv->RemoveFromEquipment(chest));
    EXPECT_EQ(inv->GetCrestCount(crest, 0), 0u);
    EXPECT_EQ(inv->GetCrestCount(other, 0), 0u);
}

}  // namespace
}  // namespace CharClient

namespace CharClient {
namespace {

TEST_F(CInvTest, UseAndHideRequests) {
    GiveBags(1);
    CInvItemDef* food = store.AddDef(70, ItemType::CONSUMABLE);
    food->consumableKind = 9;
    // The consumable kind decides the path: kind 9 goes through RequestUseConsumable, while kind 2
    // is refused there and goes through RequestUseItemAlt.
    store.AddDef(71, ItemType::CONSUMABLE)->consumableKind = 2;
    CInvItem* meal = Item(200, 70);
    CInvItem* potion = Item(201, 71);
    ASSERT_TRUE(inv->AddToInventory(meal, 0, 0));
    ASSERT_TRUE(inv->AddToInventory(potion, 1, 0));
    EXPECT_TRUE(inv->RequestUseConsumable(meal));
    EXPECT_FALSE(inv->RequestUseConsumable(potion));
    EXPECT_TRUE(inv->RequestUseItemAlt(potion));
    // The refused potion left no bytes between the two requests. The ids 200 and 201 need two
    // bytes each: 200 = 128 + 72 gives 0xC8 0x01.
    EXPECT_EQ(sender.sent, (std::vector<std::vector<uint8_t>>{{70, 0, 0xC8, 0x01}, {78, 0, 0xC9, 0x01, 1}}));
    // Slot 1 may be hidden; the weapon slot 24 may not.
    EXPECT_TRUE(inv->RequestHideEquipment(1, true));
    EXPECT_FALSE(inv->RequestHideEquipment(24, true));
    // The last request is still the one for slot 1, with its hide flag of 1, so the refusal for
    // slot 24 sent nothing.
    EXPECT_EQ(sender.sent.back(), (std::vector<uint8_t>{58, 0, 1, 1}));
}

}  // namespace
}  // namespace CharClient

namespace CharClient {
namespace {

TEST_F(CInvTest, ActiveEquipmentSlots) {
    ASSERT_TRUE(inv->AddToEquipment(Item(10, DEF_SWORD), 29));
    ASSERT_TRUE(inv->AddToEquipment(Item(11, DEF_SWORD), 30));
    // Set 4 makes 29 and 30 the hands in use, and outfit 1 is chosen next; the cases below depend
    // on both.
    ASSERT_TRUE(inv->SetActiveWeaponSet(4));
    ASSERT_TRUE(inv->SetActiveOutfit(1));
    struct Case {
        uint32_t slot;
        bool active;
    };
    // Outfit 1 is slots 14..18; 29/30 the active hands; 31 the other set;
    // 34 a gathering slot while not gathering; 19 a trinket slot.
    const Case cases[] = {{0, false}, {14, true}, {29, true}, {30, true}, {31, false}, {34, false}, {19, true}};
    // Slots 14 and 19 are empty and still count as active, so the answer follows from the chosen
    // set and outfit, not from what is equipped.
    for (const Case& c : cases)
        EXPECT_EQ(inv->IsEquipSlotActive(c.slot), c.active) << c.slot;
    // Asking with the piece value 14 while outfit 1 is active leads back to slot 14, the first
    // slot of that outfit.
    EXPECT_EQ(inv->GetEquipSlotForPiece(ConstCharEquipSlotPiece(14)), 14u);
}

}  // namespace
}  // namespace CharClient

namespace CharClient {
namespace {

TEST_F(CInvTest, SalvageChecksInTheirOrder) {
    GiveBags(1);
    owner.tabs = 1;
    ASSERT_TRUE(inv->SetAccountSlotCountFromAccount());
    CInvItemDef* kitDef = store.AddDef(40, ItemType::TOOL);
    kitDef->toolKind = 2;
    kitDef->salvageMask = 0x1;
    CInvItemDef* mail = store.AddDef(41, ItemType::ARMOR);
    mail->itemFlags = 0x1;
    mail->rarity = 2;
    CInvItem* kit = Item(20, 40);
    CInvItem* coat = Item(21, 41);
    CInvItem* stored = Item(22, 41);
    CInvItem* ring = Item(23, DEF_RING);
    ASSERT_TRUE(inv->AddToInventory(kit, 0, 0));
    ASSERT_TRUE(inv->AddToInventory(coat, 1, 0));
    ASSERT_TRUE(inv->AddToInventory(ring, 2, 0));
    ASSERT_TRUE(inv->AddToAccount(stored, 0, 0));
    // A result of 0 means the salvage may go ahead; each other number is a separate refusal. The
    // steps below change one condition at a time, so the number returned can be traced to it.
    EXPECT_EQ(inv->CheckSalvage(kit, coat), 0u);
    EXPECT_EQ(inv->CheckSalvage(kit, ring), 3u);
    // Account storage comes before the flags.
    mail->itemFlags = 0;
    // The flag is cleared as well, which on its own would refuse the item. Getting 8 shows that
    // the storage check is made first.
    EXPECT_EQ(inv->CheckSalvage(kit, stored), 8u);
    mail->itemFlags = 0x1;
    // The coat is no salvage tool, so it is refused in the role of the kit.
    EXPECT_EQ(inv->CheckSalvage(coat, coat), 6u);
    coat->SetSalvageState(false, true, 1);
    EXPECT_EQ(inv->CheckSalvage(kit, coat), 4u);
    // The coat's state is restored before its rarity goes up to 6, so the 9 comes from the rarity
    // alone.
    coat->SetSalvageState(true, true, 1);
    mail->rarity = 6;
    EXPECT_EQ(inv->CheckSalvage(kit, coat), 9u);
    mail->rarity = 2;
    // The third value of the kit's state is checked twice: 0 gives 2, and 3 gives 1 while the
    // definition requires 5.
    kit->SetSalvageState(true, true, 0);
    EXPECT_EQ(inv->CheckSalvage(kit, coat), 2u);
    kit->SetSalvageState(true, true, 3);
    kitDef->salvageRequired = 5;
    EXPECT_EQ(inv->CheckSalvage(kit, coat), 1u);
    // The kit has to pass again, or salvage all would find nothing to count.
    kitDef->salvageRequired = 0;
    // Salvage all with mode 0 (rarity up to 2) takes the coat.
    inv->SetSalvageAllSelection(kit, 0);
    // Starting from true shows that the call writes the flag. The one item counted is armor, so it
    // must come back false; the ring is refused as before and does not count.
    bool nonEquipment = true;
    EXPECT_EQ(inv->CountSelectedSalvageAllItems(&nonEquipment), 1u);
    EXPECT_FALSE(nonEquipment);
    EXPECT_TRUE(inv->IsSelectedForSalvageAll(coat));
    // The stored item shares the coat's definition, so it is its place in account storage that
    // keeps it out.
    EXPECT_FALSE(inv->IsSelectedForSalvageAll(stored));
    // An item in the overflow blocks salvage even for a kit and coat that passed a moment ago.
    ASSERT_TRUE(inv->AddToOverflow(Item(24, DEF_RING), 0, 0));
    EXPECT_EQ(inv->CheckSalvage(kit, coat), 7u);
}

}  // namespace
}  // namespace CharClient

namespace CharClient {
namespace {

TEST_F(CInvTest, DyeAndBindingRequests) {
    store.AddDef(41, ItemType::ARMOR);
    CInvItem* coat = Item(0x90, 41);
    ASSERT_TRUE(inv->AddToEquipment(coat, 1));
    const uint32_t dyes[4] = {5, 0, 0x80, 1};
    // Dyes set to 0 are sent too, so the request carries four values whatever their content.
    ASSERT_TRUE(inv->RequestApplyDyes(dyes, coat));
    // Four vars, then the item: 0x90 takes two bytes.
    EXPECT_EQ(sender.sent.back(), (std::vector<uint8_t>{55, 0, 5, 0, 0x80, 0x01, 1, 0x90, 0x01}));
    // The coat now has binding 1, so asking for 1 again is refused and 2 is allowed. Once it has
    // 2, that is refused in turn, while binding on use is still sent.
    coat->SetBinding(1, true);
    EXPECT_FALSE(inv->RequestBindItem(coat, 1));
    EXPECT_TRUE(inv->RequestBindItem(coat, 2));
    EXPECT_EQ(sender.sent.back(), (std::vector<uint8_t>{67, 0, 0x90, 0x01, 2}));
    coat->SetBinding(2, true);
    EXPECT_FALSE(inv->RequestBindItem(coat, 2));
    EXPECT_TRUE(inv->RequestBindOnUse(coat));
    EXPECT_EQ(sender.sent.back(), (std::vector<uint8_t>{66, 0, 0x90, 0x01}));
}

}  // namespace
}  // namespace CharClient

namespace CharClient {
namespace {

TEST_F(CInvTest, LootEffectFollowsItsFlag) {
    // Counts the calls that the shared owner does not record, keeping only the first word of each
    // effect's guid.
    struct Owner : CFakeOwner {
        void UpdateLoot() override { ++updates; }
        void PlayOwnEffect(const uint32_t (&guid)[4]) override { effects.push_back(guid[0]); }
        int updates = 0;
        std::vector<uint32_t> effects;
    } looter;
    // Declared after looter, so it is destroyed first and its owner pointer stays valid. It is
    // separate from the fixture's inventory and has no recorder.
    CInventory loot(&looter, &store, &sender);
    loot.PlayLootEffect();
    loot.ToggleLootEffect();
    loot.PlayLootEffect();
    // The toggle stands between two identical calls, and only one of those plays the effect, so
    // the flag decides it.
    EXPECT_EQ(looter.updates, 2);
    EXPECT_EQ(looter.effects, (std::vector<uint32_t>{0x2cbe4f70}));
}

}  // namespace
}  // namespace CharClient

namespace CharClient {
namespace {

// The container window opens for a container of the window kind, directly
// or through a gizmo of kind 1; content that names nothing usable is logged
// and sends nothing.
TEST_F(CInvTest, ContainerWindowRequests) {
    CInvItemDef* chest = store.AddDef(0x81, ItemType::CONTAINER);
    chest->containerType = ItemContainerType::OPEN_UI;
    store.AddDef(0x82, ItemType::CONTAINER);  // a plain container
    CInvItemDef* lever = store.AddDef(0x83, ItemType::GIZMO);
    lever->gizmoKind = 1;
    // The gizmo's key names the container definition to open, so the lever's request carries 0x81,
    // the chest's id, and not its own 0x83.
    lever->containerKey = 0x81;
    CInvItemDef* keyless = store.AddDef(0x84, ItemType::GIZMO);
    keyless->gizmoKind = 1;
    CInvItemDef* wrongKey = store.AddDef(0x85, ItemType::GIZMO);
    wrongKey->gizmoKind = 1;
    // This key does name a definition, but a trinket, so finding one is not enough: it has to be a
    // container.
    wrongKey->containerKey = DEF_RING;

    EXPECT_TRUE(inv->RequestOpenContainerUi(chest));
    EXPECT_TRUE(inv->RequestOpenContainerUi(lever));
    // 60: the container definition's id as a var (0x81 takes two bytes).
    const std::vector<uint8_t> open = {60, 0, 0x81, 0x01};
    EXPECT_EQ(sender.sent, (std::vector<std::vector<uint8_t>>{open, open}));
    const uint32_t checks = DataCheckGetFailures();
    for (uint32_t def : {0x82u, 0x84u, 0x85u, DEF_RING})
        EXPECT_FALSE(inv->RequestOpenContainerUi(store.FindItemDef(def))) << def;
    // Each of the four refusals is logged exactly once, and the count of sent requests stays at
    // two.
    EXPECT_EQ(DataCheckGetFailures() - checks, 4u);
    EXPECT_EQ(sender.sent.size(), 2u);
}

// Removing upgrades: the consumable's kind and record decide, the target must
// hold what the kind takes, and the consumable must reach the target's level.
TEST_F(CInvTest, RemoveUpgradesRequests) {
    CInvItemDef* untransmute = store.AddDef(30, ItemType::CONSUMABLE);
    untransmute->consumableKind = ConsumableKind::UNTRANSMUTATION;
    untransmute->hasConsumableRecord = true;
    // This value is compared with the target's level: 80 is enough for the level 40 sword below,
    // while the 10 of definition 32 is not.
    untransmute->consumableValue = 80;
    CInvItemDef* listOnly = store.AddDef(31, ItemType::CONSUMABLE);
    listOnly->consumableKind = ConsumableKind::UPGRADE_REMOVAL;
    listOnly->hasConsumableRecord = true;
    // With this flag the consumable works on the upgrade list only and ignores the fixed upgrade
    // slots.
    listOnly->consumableFlags = 1;
    listOnly->consumableValue = 80;
    CInvItemDef* lowLevel = store.AddDef(32, ItemType::CONSUMABLE);
    lowLevel->consumableKind = ConsumableKind::UNTRANSMUTATION;
    lowLevel->hasConsumableRecord = true;
    lowLevel->consumableValue = 10;
    CInvItemDef* noRecord = store.AddDef(33, ItemType::CONSUMABLE);
    noRecord->consumableKind = ConsumableKind::UPGRADE_REMOVAL;
    const_cast<CInvItemDef*>(store.FindItemDef(DEF_SWORD))->level = 40;

    CInvItem* sword = Item(0x100, DEF_SWORD);
    CInvItem* tools[] = {Item(0x41, 30), Item(0x42, 31), Item(0x43, 32), Item(0x44, 33), Item(0x45, DEF_ORE)};
    // Nothing to take (two empty infusion slots are nothing): nothing is
    // sent, whatever the tool.
    sword->GetUpgradeList().Add(nullptr);
    // The list now has two entries, both null. A check of its length alone would wrongly find
    // something to remove.
    sword->GetUpgradeList().Add(nullptr);
    for (CInvItem* tool : tools)
        EXPECT_FALSE(inv->RequestRemoveUpgrades(tool, sword));
    EXPECT_TRUE(sender.sent.empty());

    // Fills a fixed slot and leaves the list's entries null. That satisfies tools[0] but not the
    // list-only tools[1].
    sword->SetUpgrade(1, store.FindItemDef(DEF_GEM));
    // Taken after the loop above, so that anything logged there is not counted here.
    const uint32_t checks = DataCheckGetFailures();
    EXPECT_TRUE(inv->RequestRemoveUpgrades(tools[0], sword));
    EXPECT_FALSE(inv->RequestRemoveUpgrades(tools[1], sword));  // takes from a list only
    EXPECT_FALSE(inv->RequestRemoveUpgrades(tools[2], sword));  // below the sword's level
    EXPECT_FALSE(inv->RequestRemoveUpgrades(tools[3], sword));  // no record: logged
    EXPECT_FALSE(inv->RequestRemoveUpgrades(tools[4], sword));  // not a kind that takes upgrades: logged
    // Only the missing record and the wrong kind are logged. A target with nothing to take and a
    // level too low are ordinary refusals and leave the counter alone.
    EXPECT_EQ(DataCheckGetFailures() - checks, 2u);
    // Now the list holds a real upgrade, and the request refused a moment ago goes through.
    sword->GetUpgradeList().Add(store.FindItemDef(DEF_GEM));
    EXPECT_TRUE(inv->RequestRemoveUpgrades(tools[1], sword));
    // 68: the tool, then the target (0x100 takes two bytes).
    EXPECT_EQ(sender.sent, (std::vector<std::vector<uint8_t>>{{68, 0, 0x41, 0x80, 0x02}, {68, 0, 0x42, 0x80, 0x02}}));
}

// Stats are chosen once (again only at rarity 7), upgrades go only into the
// slots the target takes them in.
TEST_F(CInvTest, StatsAndUpgradeRequests) {
    GiveBags(1);
    sender.sent.clear();
    CInvItemDef* choosable = store.AddDef(50, ItemType::WEAPON);
    choosable->statSelectable = true;
    // Bit n of the mask stands for slot n, so 0x2 allows slot 1 alone; 0 and 40 are refused below.
    choosable->upgradeSlotMask = 0x2;
    CInvItemDef* rune = store.AddDef(51, ItemType::UPGRADE_COMPONENT);
    CInvItem* blade = Item(0x20, 50);
    CInvItem* sword = Item(0x21, DEF_SWORD);
    CInvItem* gem = Item(0x22, 51);
    ASSERT_TRUE(inv->AddToInventory(blade, 0, 0) && inv->AddToInventory(sword, 1, 0) && inv->AddToInventory(gem, 2, 0));
    (void)rune;

    EXPECT_FALSE(inv->RequestSelectItemStats(nullptr, 7));
    EXPECT_FALSE(inv->RequestSelectItemStats(blade, 0));
    EXPECT_FALSE(inv->RequestSelectItemStats(sword, 7));  // its stats are not chosen
    EXPECT_TRUE(inv->RequestSelectItemStats(blade, 0x300));
    // The request does not change the item, so the test sets the chosen stats itself, as if the
    // choice had been made. Without this the next request would not be refused.
    blade->SetSelectedStats(0x300);
    EXPECT_FALSE(inv->RequestSelectItemStats(blade, 0x301));
    // Only the rarity changes between the refused request for 0x301 and the accepted one.
    choosable->rarity = 7;
    EXPECT_TRUE(inv->RequestSelectItemStats(blade, 0x301));

    EXPECT_FALSE(inv->RequestApplyUpgrade(blade, nullptr, 1));
    EXPECT_FALSE(inv->RequestApplyUpgrade(blade, gem, 0));
    EXPECT_FALSE(inv->RequestApplyUpgrade(blade, gem, 40));
    // The sword's definition was given no slot mask, so slot 1, which the blade accepts, is
    // refused here.
    EXPECT_FALSE(inv->RequestApplyUpgrade(sword, gem, 1));
    EXPECT_TRUE(inv->RequestApplyUpgrade(blade, gem, 1));
    // 76: item, stats; 77: target, upgrade, slot; all vars.
    EXPECT_EQ(sender.sent, (std::vector<std::vector<uint8_t>>{{76, 0, 0x20, 0x80, 0x06},
                                                             {76, 0, 0x20, 0x81, 0x06},
                                                             {77, 0, 0x20, 0x22, 1}}));
}

}  // namespace
}  // namespace CharClient
