/*
 * Exercises CAvCharEquipment against a fake host and fake models. A test first writes the host's
 * slots and state flags, then calls the notification for that change or advances time, and the
 * equipment object works from what the host now says. Results are read in three places: the entry
 * table, which tells the socket an item hangs on; the fake models, which record opacity,
 * animations, parents and bone bindings; and the host's log of equip, remove and skin calls.
 * Because the host is written directly, the order matters: state first, notification second.
 */
#include "Vara/AgentView/AvCharEquipment.h"

#include "Core/Basics/DataCheck.h"
#include "tests/Vara/AgentView/AvGearFakes.h"

#include <gtest/gtest.h>

using namespace AgentView;
using avtest::FakeEquipHost;
using avtest::FakeEquipModel;
using avtest::FakeEquipModels;

namespace {

AvItemDef Weapon(uint32_t id, uint32_t weaponType, const char16_t* file) {
    return avtest::WeaponDef(id, weaponType, file);
}

// Back items made here share the model file "back", and the tests look models up by file name. A
// test that needs a second, distinguishable back model has to replace modelFile, as the cape does
// further down.
AvItemDef Back(uint32_t id, bool fidgets) {
    AvItemDef def;
    def.id = id;
    def.itemType = AV_ITEM_TYPE_BACK;
    def.modelFile = u"back";
    def.skinKind = fidgets ? AV_SKIN_KIND_IDLE_FIDGETS : 0;
    return def;
}

// The equipment object gets the addresses of host and models, so it is declared after them:
// members are built in order and destroyed in reverse, which keeps both pointers valid for its
// whole life.
class AvEquipTest : public ::testing::Test {
protected:
    // The host needs its character model before Attach runs. The constructor body is early enough,
    // since all members exist by then and no test has equipped anything yet.
    AvEquipTest() {
        host.model = &characterModel;
        equipment.Attach();
    }
    // The notification carries just the slot number, so the item must already be in the host's
    // slot when it is sent.
    void Equip(uint32_t slot, AvItem* item) {
        host.slots[slot] = item;
        equipment.OnEquipmentChanged(slot);
    }
    // Tells three outcomes apart: a socket index, AV_EQUIP_NO_SOCKET for an item that has an entry
    // but hangs nowhere, and 99 for an item without an entry. Items are compared by address, so
    // two items with equal definitions stay distinct.
    uint32_t SocketOf(const AvItem* item) const {
        for (uint32_t i = 0; i < AV_EQUIP_ENTRIES; ++i) {
            const auto& entry = equipment.GetEntry(i);
            if (entry.item == item)
                return entry.linkedSocket ? entry.linkedSocket->index : AV_EQUIP_NO_SOCKET;
        }
        return 99;  // not taken at all
    }

    avtest::FakeModel characterModel{u"char", 0, true};
    FakeEquipHost host;
    FakeEquipModels models;
    CAvCharEquipment equipment{&host, &models};
};

TEST(AvEquipTables, StowedAndDrawnSocketsByEntryAndWeaponType) {
    struct Case {
        uint32_t entry, weaponType;
        uint32_t stowed, drawn;
        bool bowHand;
    };
    // Columns follow the struct: entry and weapon type go in, the two sockets come out, and
    // bowHand is a further input to the drawn lookup. For example {5, 4, 7, 3, false} means that
    // type 4 in entry 5 is stowed on socket 7 and drawn on socket 3.
    const Case cases[] = {
        {0, 1, 1, 4, false},  {1, 9, 1, 3, true},   {2, 2, 2, 4, false},  {4, 16, 0, 4, false},
        {5, 16, 0, 5, false}, {5, 4, 7, 3, false},  {6, 5, 6, 4, false},  {11, 24, 0, 0, false},
        {0, 5, AV_EQUIP_NO_SOCKET, 4, false},  // aquatic weapon of a type the table lacks
        {3, 24, AV_EQUIP_NO_SOCKET, AV_EQUIP_NO_SOCKET, false},
    };
    for (const Case& c : cases) {
        // The expectations below are shared by all rows, so without this trace a failure would not
        // tell which row broke.
        SCOPED_TRACE(testing::Message() << "entry " << c.entry << " type " << c.weaponType);
        EXPECT_EQ(AvEquipStowedSocket(c.entry, c.weaponType), c.stowed);
        EXPECT_EQ(AvEquipDrawnSocket(c.entry, c.weaponType, c.bowHand), c.drawn);
    }
    // Host slot numbers and entry indices are separate numberings: slot 35 lands in entry 3 and
    // slot 1 in entry 11. A slot without an entry yields AV_EQUIP_NO_ENTRY, which must be checked
    // before it is used as an index.
    EXPECT_EQ(AvEquipSlotEntry(35), 3u);
    EXPECT_EQ(AvEquipSlotEntry(33), 10u);
    EXPECT_EQ(AvEquipSlotEntry(1), 11u);
    EXPECT_EQ(AvEquipSlotEntry(37), AV_EQUIP_NO_ENTRY);
}

TEST(AvEquipTables, UnderWaterTheHelmKindTakesTheAquaticHelmSlot) {
    // The arguments are slot, armour set and environment, where 1 is under water. Slots 5 and 0
    // swap roles with the environment, so exactly one of the two helm slots is active in either
    // case.
    EXPECT_TRUE(AvEquipSlotIsActive(5, 0, 0));
    EXPECT_FALSE(AvEquipSlotIsActive(0, 0, 0));
    EXPECT_TRUE(AvEquipSlotIsActive(0, 0, 1));
    EXPECT_FALSE(AvEquipSlotIsActive(5, 0, 1));
    EXPECT_FALSE(AvEquipSlotIsActive(11, 0, 0));  // another armour set
    EXPECT_TRUE(AvEquipSlotIsActive(24, 3, 1));   // not armour
}

TEST_F(AvEquipTest, AStowedType16TakesSocket0FromTheBackItemWhichThenStaysOut) {
    AvItemDef backDef = Back(1, false);
    AvItemDef weaponDef = Weapon(2, 16, u"greatsword");
    AvItem back{&backDef}, weapon{&weaponDef};
    // Marks weapon slot 27 as belonging to the active set. Without it the weapon would be taken
    // but get no socket, and there would be no contest for socket 0.
    host.activeWeaponSlots[27] = 1;
    Equip(1, &back);
    EXPECT_EQ(SocketOf(&back), 0u);
    Equip(27, &weapon);
    EXPECT_EQ(SocketOf(&weapon), 0u);
    EXPECT_EQ(SocketOf(&back), AV_EQUIP_NO_SOCKET);
    // Placing the back item again while the weapon holds the socket gives it none.
    equipment.OnWeaponSlotChanged(1);
    EXPECT_EQ(SocketOf(&back), AV_EQUIP_NO_SOCKET);
    // Drawn, the weapon goes to the hand and the back item gets its socket back.
    host.drawn = true;
    equipment.RefreshActiveWeapons();
    // The refresh above ran with drawn set but no main hand yet; the next one sees the weapon in
    // the hand. Socket 4 is checked after both, so passing through the half-finished state must do
    // no harm.
    host.mainHand = &weapon;
    equipment.RefreshActiveWeapons();
    EXPECT_EQ(SocketOf(&weapon), 4u);
    // Socket 0 has been given up by now, and the back item is placed again through its own slot
    // before it is expected to hold the socket.
    equipment.OnWeaponSlotChanged(1);
    EXPECT_EQ(SocketOf(&back), 0u);
}

TEST_F(AvEquipTest, WhileTransformedTheBackItemShowsOnlyWithFlag0x1000) {
    AvItemDef backDef = Back(1, false);
    AvItem back{&backDef};
    host.transformed = true;
    Equip(1, &back);
    // The item is taken but hangs nowhere, which differs from the 99 of an item that was refused.
    // That is why a later placement can show it without equipping it again.
    EXPECT_EQ(SocketOf(&back), AV_EQUIP_NO_SOCKET);
    host.transformFlags = AV_TRANSFORM_FLAG_KEEPS_BACK;
    // Changing the flag in the host does not move anything, so the slot is announced again to have
    // the rule evaluated with the new flags.
    equipment.OnWeaponSlotChanged(1);
    EXPECT_EQ(SocketOf(&back), 0u);
}

TEST_F(AvEquipTest, WeaponsOfTheInactiveSetAreNotShownAndTheActiveOnesAreDrawnOnlyWithoutATool) {
    AvItemDef swordDef = Weapon(3, 5, u"sword"), staffDef = Weapon(4, 1, u"staff");
    AvItem sword{&swordDef}, staff{&staffDef};
    // Slot 27 alone is marked active, so the staff in slot 29 counts as part of the other weapon
    // set. It still gets an entry, just no socket.
    host.activeWeaponSlots[27] = 1;
    Equip(27, &sword);
    Equip(29, &staff);  // the other set
    EXPECT_EQ(SocketOf(&sword), 6u);
    EXPECT_EQ(SocketOf(&staff), AV_EQUIP_NO_SOCKET);
    host.drawn = true;
    equipment.RefreshActiveWeapons();
    host.mainHand = &sword;
    equipment.RefreshActiveWeapons();
    EXPECT_EQ(SocketOf(&sword), 4u);
    // The host still says drawn and still names the sword as main hand. The tool overrides both,
    // and the sword returns to socket 6, where it hung when stowed.
    host.toolInUse = true;
    equipment.RefreshActiveWeapons();
    EXPECT_EQ(SocketOf(&sword), 6u);
}

TEST_F(AvEquipTest, AGatheringToolShowsOnlyInItsActiveSlotAndWhileInUse) {
    AvItemDef pickDef;
    pickDef.id = 5;
    pickDef.itemType = AV_ITEM_TYPE_GATHERING;
    pickDef.modelFile = u"pick";
    // Copying keeps the gathering type; the id and the model file are then changed so that the two
    // tools can be told apart.
    AvItemDef sickleDef = pickDef;
    sickleDef.id = 6;
    sickleDef.modelFile = u"sickle";
    AvItem pick{&pickDef}, sickle{&sickleDef};
    // Both slots are filled directly instead of through Equip, so that the host already holds both
    // tools and the active slot when the first notification arrives.
    host.slots[34] = &pick;
    host.slots[35] = &sickle;
    host.activeTool = 35;
    equipment.OnEquipmentChanged(34);
    EXPECT_EQ(SocketOf(&pick), 99u);  // inactive tool slot: never taken
    // The argument is the tool slot being left; the new one is read from host.activeTool, which is
    // 35 here. The call further down works the same way, passing 35 after the host has moved to
    // 34.
    equipment.OnActiveToolChanged(34);
    EXPECT_EQ(SocketOf(&sickle), AV_EQUIP_NO_SOCKET);  // taken, not in use
    host.toolInUse = true;
    equipment.RefreshActiveWeapons();
    EXPECT_EQ(SocketOf(&sickle), 4u);
    host.activeTool = 34;
    equipment.OnActiveToolChanged(35);
    EXPECT_EQ(SocketOf(&sickle), 99u);
    // The tool is still in use during the switch, so the newly active pick goes straight to the
    // hand without a further refresh.
    EXPECT_EQ(SocketOf(&pick), 4u);
}

TEST_F(AvEquipTest, AChangedItemFadesInFromFivePercentOverAQuarterSecond) {
    AvItemDef swordDef = Weapon(3, 5, u"sword");
    AvItem sword{&swordDef};
    host.activeWeaponSlots[27] = 1;
    Equip(27, &sword);
    FakeEquipModel* model = models.Find(u"sword");
    ASSERT_NE(model, nullptr);
    equipment.OnItemChanged(&sword, 0);
    EXPECT_FLOAT_EQ(equipment.GetEntry(4).fadeIn, 0.05f);
    // Opacity rises by 4 per second: 0.05 + 0.2 x 4 = 0.85. The missing 0.15 takes another 0.0375
    // s, so the whole fade lasts 0.2375 s, a little under the quarter second that a rise from zero
    // would take.
    equipment.Advance(0.2f);
    EXPECT_NEAR(model->opacity, 0.85f, 1e-5f);
    equipment.Advance(0.0375f);
    EXPECT_FLOAT_EQ(model->opacity, 1.0f);
    // A value the fade would never leave behind once finished. If Advance still wrote to the
    // model, it would show here.
    model->opacity = 0.5f;
    equipment.Advance(0.1f);  // done: the model is left alone
    EXPECT_FLOAT_EQ(model->opacity, 0.5f);
}

TEST_F(AvEquipTest, ADrawPlaysOnceThenTheDrawnLoopAndTheSameLoopIsNotPlayedTwice) {
    AvItemDef swordDef = Weapon(3, 5, u"sword");
    swordDef.animIndex = 2;
    AvItem sword{&swordDef};
    host.activeWeaponSlots[27] = 1;
    Equip(27, &sword);
    FakeEquipModel* model = models.Find(u"sword");
    ASSERT_EQ(model->played.size(), 1u);
    // The expected tokens are 0x100 + row x 8 + animIndex. With animIndex 2 the stowed loop in row
    // 2 is 0x112, the draw in row 1 is 0x10A and the drawn loop in row 0 is 0x102.
    EXPECT_EQ(model->played[0], Token64(0x100 + 2 * 8 + 2));  // stowed loop
    host.drawn = true;
    // Drawn state and main hand are set together here, so a single refresh is enough to start the
    // draw animation.
    host.mainHand = &sword;
    equipment.RefreshActiveWeapons();
    ASSERT_EQ(model->played.size(), 2u);
    EXPECT_EQ(model->played[1], Token64(0x100 + 1 * 8 + 2));
    equipment.Advance(0.016f);  // still playing
    EXPECT_EQ(model->played.size(), 2u);
    // The fake never finishes an animation by itself. Setting ended lets the next Advance see that
    // the draw is over and move on to the drawn loop.
    model->ended = true;
    equipment.Advance(0.016f);
    ASSERT_EQ(model->played.size(), 3u);
    EXPECT_EQ(model->played[2], Token64(0x100 + 0 * 8 + 2));
    // The item change asks for the drawn loop that is already running. The count must stay at 3,
    // since starting it again would make the animation jump.
    equipment.OnItemChanged(&sword, 0);
    EXPECT_EQ(model->played.size(), 3u);
}

TEST_F(AvEquipTest, AStowedBackItemWithFidgetsFidgetsAtRandomIntervals) {
    AvItemDef backDef = Back(1, true);
    AvItem back{&backDef};
    // This is the number the host returns for any random request, here a delay of 10000 ms. It is
    // set before equipping because the first delay is drawn at that moment.
    host.randomValue = 10000;
    Equip(1, &back);
    ASSERT_FALSE(host.randomRanges.empty());
    EXPECT_EQ(host.randomRanges.back(), std::make_pair(10000u, 45000u));
    FakeEquipModel* model = models.Find(u"back");
    const size_t before = model->played.size();
    // 9.9 s is 9900 ms, short of the 10000 ms delay; the next 0.2 s brings it to 10100 ms and the
    // fidget in row 4 plays. The timer then holds the full 10000 again, so the 100 ms overshoot is
    // not carried over.
    equipment.Advance(9.9f);
    EXPECT_EQ(model->played.size(), before);
    equipment.Advance(0.2f);
    ASSERT_EQ(model->played.size(), before + 1);
    EXPECT_EQ(model->played.back(), Token64(0x100 + 4 * 8));
    EXPECT_EQ(equipment.GetEntry(11).fidgetMs, 10000u);  // queued again
}

TEST_F(AvEquipTest, AnAquaticWeaponOfATypeWithoutAStowedSocketIsHiddenAndLoggedOnce) {
    AvItemDef spearDef = Weapon(7, 5, u"spear");
    spearDef.name = u"Odd Spear";
    AvItem spear{&spearDef};
    host.activeWeaponSlots[24] = 1;
    // The tests compare against a count taken beforehand, because the failure counter lives
    // outside the fixture and may already hold earlier failures.
    const unsigned failures = DataCheckGetFailures();
    Equip(24, &spear);
    equipment.RefreshActiveWeapons();
    host.mainHand = &spear;
    equipment.RefreshActiveWeapons();
    EXPECT_EQ(SocketOf(&spear), AV_EQUIP_NO_SOCKET);
    // Equipping and two refreshes all meet the same missing socket, yet the count rises by one.
    // Repeated placement must not flood the log.
    EXPECT_EQ(DataCheckGetFailures(), failures + 1);
    // Drawn it has a hand and shows.
    host.drawn = true;
    equipment.RefreshActiveWeapons();
    EXPECT_EQ(SocketOf(&spear), 4u);
}

TEST_F(AvEquipTest, AnItemOfATypeTheEntriesDoNotKnowIsSkipped) {
    AvItemDef oddDef;
    oddDef.id = 9;
    oddDef.itemType = 3;
    oddDef.modelFile = u"odd";
    AvItem odd{&oddDef};
    // The slot is active on purpose: the refusal can then come from the item type alone and not
    // from an inactive weapon set.
    host.activeWeaponSlots[27] = 1;
    const unsigned failures = DataCheckGetFailures();
    Equip(27, &odd);
    EXPECT_EQ(SocketOf(&odd), 99u);
    // An unknown type must leave no trace apart from the logged failure: no entry, no call to the
    // host and no model.
    EXPECT_TRUE(host.log.empty());
    EXPECT_EQ(models.made.size(), 0u);
    EXPECT_GT(DataCheckGetFailures(), failures);
}

TEST_F(AvEquipTest, UnderWaterWithAnOutfitTheHelmSkinCoversTheAquaticHelm) {
    AvItemDef aquaticHelmDef, outfitHelm;
    aquaticHelmDef.id = 20;
    outfitHelm.id = 21;
    outfitHelm.equipSlot = 5;
    AvItem aquaticHelm{&aquaticHelmDef};
    host.slots[0] = &aquaticHelm;
    host.environment = 1;
    host.outfit = true;
    // The outfit's skin sits under the land helm slot 5, although under water the worn helm is the
    // one in slot 0. The equipment object has to connect the two.
    host.outfitSkins[5] = &outfitHelm;
    equipment.OnOutfitEquipped();
    EXPECT_EQ(host.log, (std::vector<std::string>{"remove 20", "skin+ 21"}));
    // Out of the water the outfit's helm comes off the land helm slot and
    // the aquatic helm stays put away.
    host.log.clear();
    // On land slot 0 is inactive, so taking the outfit off must not bring the aquatic helm back.
    // An "equip 20" in the log would be an error.
    host.environment = 0;
    equipment.OnOutfitRemoved();
    EXPECT_EQ(host.log, (std::vector<std::string>{"skin- 21"}));
}

TEST_F(AvEquipTest, ArmourSetChangesUnderWaterSwapOnlyTheSlotsThatChange) {
    AvItemDef helm0, helm40, chest0, chest40;
    helm0.id = 30;
    helm40.id = 31;
    chest0.id = 32;
    chest40.id = 33;
    AvItem h0{&helm0}, h40{&helm40}, c0{&chest0}, c40{&chest40};
    // Set 2 keeps its pieces 40 slots above those of set 0: the helm moves from 0 to 40 and the
    // chest from 2 to 42.
    host.slots[0] = &h0;
    host.slots[40] = &h40;
    host.slots[2] = &c0;
    host.slots[42] = &c40;
    host.environment = 1;
    host.armorSet = 2;
    // The argument is the set being left, while the new one comes from host.armorSet. The exact
    // log also fixes the order: per piece the old item is removed before the new one is equipped,
    // and the chest comes before the helm.
    equipment.OnArmorSetChanged(0);
    EXPECT_EQ(host.log, (std::vector<std::string>{"remove 32", "equip 33", "remove 30", "equip 31"}));
}

TEST_F(AvEquipTest, Socket0StaysHiddenWhileAnyAttachPointPinsIt) {
    AvItemDef backDef = Back(1, false);
    AvItem back{&backDef};
    Equip(1, &back);
    FakeEquipModel* model = models.Find(u"back");
    // A value other than 1 shows that the end of the pin restores the character's current opacity
    // and not simply full visibility.
    host.modelOpacity = 0.75f;
    equipment.OnAttachPointBegin(g_avSocketNames[0]);
    // Begin and end are counted, not switched. After two begins the first end leaves the socket
    // hidden, and the second one shows it.
    equipment.OnAttachPointBegin(g_avSocketNames[0]);
    EXPECT_FLOAT_EQ(model->opacity, 0.0f);
    // A fade update in between must respect the pin; writing 0.75 here would make the back item
    // flash up.
    equipment.ApplyCharacterFade();
    EXPECT_FLOAT_EQ(model->opacity, 0.0f);
    equipment.OnAttachPointEnd(g_avSocketNames[0]);
    EXPECT_FLOAT_EQ(model->opacity, 0.0f);
    equipment.OnAttachPointEnd(g_avSocketNames[0]);
    EXPECT_FLOAT_EQ(model->opacity, 0.75f);
    equipment.OnAttachPointEnd(g_avSocketNames[0]);  // unbalanced: nothing
    EXPECT_FLOAT_EQ(model->opacity, 0.75f);
}

TEST_F(AvEquipTest, AFreshBowStringRestsAtTheBowUntilHeldThenMovesToTheHand) {
    AvItemDef bowDef = Weapon(8, 4, u"bow");
    // This code makes the weapon a bow with a separate string model. No bowStringFile is set, so
    // the built-in file "string" is loaded.
    bowDef.wieldCode = u'b';
    AvItem bow{&bowDef};
    host.activeWeaponSlots[27] = 1;
    host.drawn = true;
    host.mainHand = &bow;
    Equip(27, &bow);
    FakeEquipModel* string = models.Find(u"string");
    ASSERT_NE(string, nullptr);
    // A new string starts out flagged as being at the hand. That makes the first Advance see a
    // difference and attach it to the bow.
    EXPECT_TRUE(equipment.GetEntry(4).flags & EQUIPMENT_FLAG_STRING_AT_HAND);
    EXPECT_EQ(SocketOf(&bow), 3u);
    equipment.Advance(0.016f);  // not held: back to the bow
    EXPECT_FALSE(equipment.GetEntry(4).flags & EQUIPMENT_FLAG_STRING_AT_HAND);
    EXPECT_EQ(string->parentEquip, models.Find(u"bow"));
    equipment.BeginHandAction(0, true);
    // The string follows the hand once a hand action is running and the grab event has arrived.
    // The parent is checked after the next Advance, which does the moving.
    equipment.OnModelEvent(AV_EVENT_BOW_GRAB);
    equipment.Advance(0.016f);
    EXPECT_EQ(string->parent, &characterModel);
    EXPECT_EQ(string->point, AV_BOW_HAND_BONE);
    equipment.EndHandAction();
    equipment.Advance(0.016f);
    EXPECT_EQ(string->parentEquip, models.Find(u"bow"));
}

TEST_F(AvEquipTest, TheBowStringsBonesFollowTheBowAndItsMiddleTheHandWhileHeld) {
    AvItemDef bowDef = Weapon(8, 4, u"bow");
    bowDef.wieldCode = u'b';
    bowDef.bowStringFile = u"skinstring";
    AvItem bow{&bowDef};
    host.activeWeaponSlots[27] = 1;
    host.drawn = true;
    host.mainHand = &bow;
    host.controlled = true;
    Equip(27, &bow);
    FakeEquipModel* string = models.Find(u"skinstring");
    ASSERT_NE(string, nullptr);  // the skin's own string, not the built-in one
    EXPECT_EQ(models.Find(u"string"), nullptr);
    EXPECT_EQ(string->loadFlags, AV_BOW_STRING_LOAD_FLAGS);
    FakeEquipModel* bowModel = models.Find(u"bow");

    equipment.Advance(0.016f);  // back to the bow: its three bones bound there
    // A binding is recorded per attach, so the size of this list shows whether the string was
    // bound again needlessly.
    ASSERT_EQ(string->bindings.size(), 1u);
    EXPECT_EQ(string->bindings[0].equip, bowModel);
    EXPECT_EQ(string->bindings[0].link, AV_BOW_STRING_LINK);
    ASSERT_EQ(string->bindings[0].pairs.size(), 3u);
    EXPECT_EQ(string->bindings[0].pairs[2].to, g_avBowStringBones[2].to);
    EXPECT_FLOAT_EQ(string->opacity, 1.0f);
    equipment.Advance(0.016f);  // resting where it should: nothing bound again
    EXPECT_EQ(string->bindings.size(), 1u);

    equipment.BeginHandAction(0, true);
    equipment.OnModelEvent(AV_EVENT_BOW_GRAB);
    models.bones = false;  // no hand bone: the string stays at the bow
    equipment.Advance(0.016f);
    EXPECT_EQ(string->parentEquip, bowModel);
    EXPECT_TRUE(string->bindings.back().equip == bowModel);
    // The grab is still in force, so once the bone can be found the next Advance retries and
    // succeeds without a second grab event.
    models.bones = true;
    host.cameraHidesString = true;
    equipment.Advance(0.016f);
    EXPECT_EQ(string->parent, &characterModel);
    ASSERT_EQ(string->bindings.back().model, &characterModel);
    ASSERT_EQ(string->bindings.back().pairs.size(), 1u);
    EXPECT_EQ(string->bindings.back().pairs[0].to, AV_BOW_HAND_BONE);
    EXPECT_FLOAT_EQ(string->opacity, 0.0f);  // the camera does not want it
}

TEST_F(AvEquipTest, TheViewFadeReachesOnlyTheHandSocketsAndTheMirroredAnimationBothHands) {
    AvItemDef swordDef = Weapon(3, 5, u"sword"), shieldDef = Weapon(4, 13, u"shield");
    AvItemDef backDef = Back(1, false);
    AvItem sword{&swordDef}, shield{&shieldDef}, back{&backDef};
    host.activeWeaponSlots[27] = 1;
    host.activeWeaponSlots[28] = 1;
    host.drawn = true;
    host.mainHand = &sword;
    host.offHand = &shield;
    Equip(1, &back);
    Equip(27, &sword);
    Equip(28, &shield);
    ASSERT_GE(SocketOf(&sword), 3u);
    // An item without a socket would also pass the lower bound, so this upper bound rules it out.
    ASSERT_LT(SocketOf(&sword), AV_EQUIP_NO_SOCKET);
    ASSERT_EQ(SocketOf(&back), 0u);
    // A viewFade of 0.25 gives v = 1 - 0.25 = 0.75, the value returned. With a model opacity a =
    // 0.5 the hands get (1 - 0.75) x 0.5 = 0.125.
    host.viewFade = 0.25f;
    host.modelOpacity = 0.5f;
    EXPECT_FLOAT_EQ(equipment.ApplyViewFadeToHands(), 0.75f);
    // t = 1 - (1 - v) a: opacity (1 - v) a = 0.125 in the hands, the back as it was.
    EXPECT_FLOAT_EQ(models.Find(u"sword")->opacity, 0.125f);
    EXPECT_FLOAT_EQ(models.Find(u"back")->opacity, 1.0f);

    AvAnimPlay request;
    request.token = 0x5150;
    request.flags = 0x3;
    request.offset = 0.4f;
    equipment.MirrorAnimation(request);
    for (const char16_t* file : {u"sword", u"shield"}) {
        FakeEquipModel* model = models.Find(file);
        ASSERT_FALSE(model->played.empty());
        EXPECT_EQ(model->played.back(), Token64(0x5150));
        // The caller's flags 0x3 are kept and 0x10 is added for the weapon models; the offset is
        // passed on as the start position.
        EXPECT_EQ(model->playFlags, 0x13u);
        EXPECT_FLOAT_EQ(model->playStart, 0.4f);
    }
    EXPECT_NE(models.Find(u"back")->played.back(), Token64(0x5150));
    const size_t swordPlays = models.Find(u"sword")->played.size();
    // The mirrored animation has displaced the loop, so this request counts as a change and plays,
    // unlike a request for a loop that is still running.
    equipment.PlayWeaponLoops(0);  // the standing loop takes over again
    EXPECT_EQ(models.Find(u"sword")->played.size(), swordPlays + 1);
}

TEST_F(AvEquipTest, AnAppearanceOverrideDressesWeaponsOfItsTypesAndTheBackItemInItsSkins) {
    AvItemDef bowSkin = Weapon(90, 4, u"bowskin"), swordSkin = Weapon(91, 5, u"swordskin");
    AvItemDef cape = Back(92, false);
    cape.modelFile = u"cape";
    // Skins are matched by weapon type, not by slot or id: type 5 finds the sword skin, while the
    // staff's type 1 has no match and keeps its own model.
    const AvItemDef* weaponSkins[2] = {&bowSkin, &swordSkin};
    const AvAppearanceOverride dress{weaponSkins, 2, &cape};
    AvItemDef swordDef = Weapon(3, 5, u"sword"), staffDef = Weapon(4, 1, u"staff"), backDef = Back(1, false);
    AvItem sword{&swordDef}, staff{&staffDef}, back{&backDef};
    host.activeWeaponSlots[27] = 1;
    host.activeWeaponSlots[28] = 1;
    host.dress = &dress;
    Equip(1, &back);
    Equip(27, &sword);
    Equip(28, &staff);
    EXPECT_EQ(sword.skinOverride, &swordSkin);
    EXPECT_NE(models.Find(u"swordskin"), nullptr);
    EXPECT_EQ(models.Find(u"sword"), nullptr);
    EXPECT_EQ(staff.skinOverride, nullptr) << "no skin of its weapon type";
    EXPECT_NE(models.Find(u"staff"), nullptr);
    EXPECT_NE(models.Find(u"cape"), nullptr);
    EXPECT_EQ(models.Find(u"back"), nullptr);

    host.transformed = true;  // a transformation leaves the skins as they are
    host.dress = nullptr;
    equipment.RebuildWeapons();
    // The override is already gone from the host, yet the item still points at its skin
    // definition. Those definitions therefore have to outlive the override that supplied them.
    EXPECT_EQ(sword.skinOverride, &swordSkin);
    host.transformed = false;
    equipment.RebuildWeapons();
    EXPECT_EQ(sword.skinOverride, nullptr);
    EXPECT_EQ(back.skinOverride, nullptr);
    EXPECT_NE(models.Find(u"sword"), nullptr);
    EXPECT_NE(models.Find(u"back"), nullptr);
}

TEST_F(AvEquipTest, AMonsterWhoseWeaponsAreSuppressedGetsNoWeaponModels) {
    AvItemDef swordDef = Weapon(3, 5, u"sword");
    AvItem sword{&swordDef};
    host.activeWeaponSlots[27] = 1;
    host.noWeapons = true;
    // Slot, set and main hand are all valid, so the suppression is the one thing that can keep the
    // model from being made.
    host.mainHand = &sword;
    Equip(27, &sword);
    EXPECT_EQ(models.made.size(), 0u);
    EXPECT_EQ(equipment.GetMainHandModel(), nullptr);
    IAvEquipModel* out[4];
    EXPECT_EQ(equipment.CollectModels(out, 4), 0u);
}

TEST_F(AvEquipTest, WhileArmourIsSuppressedOnlyTheBackWeaponsAndToolsShowAndHiddenSlotsAreSkipped) {
    AvItemDef helmDef, backDef = Back(1, false);
    helmDef.id = 40;
    AvItem helm{&helmDef}, back{&backDef};
    host.noArmor = true;
    Equip(5, &helm);
    Equip(1, &back);
    EXPECT_EQ(host.log, (std::vector<std::string>{"equip 1"}));
    host.noArmor = false;
    // The host keeps this slot marked as hidden to the end of the test. OnHiddenChanged acts on
    // its own argument, which is why "equip 40" can appear regardless.
    host.hiddenSlots[5] = true;
    host.log.clear();
    equipment.OnEquipmentChanged(5);
    EXPECT_TRUE(host.log.empty());
    // Showing the hidden piece ignores the flag; hiding it again removes it.
    equipment.OnHiddenChanged(5, false);
    equipment.OnHiddenChanged(5, true);
    EXPECT_EQ(host.log, (std::vector<std::string>{"equip 40", "remove 40"}));
}

TEST_F(AvEquipTest, HandActionsAndContentRecordsHideEquipmentAsTheirFlagsSay) {
    AvItemDef swordDef = Weapon(3, 5, u"sword");
    AvItem sword{&swordDef};
    host.activeWeaponSlots[27] = 1;
    host.mainHand = &sword;
    host.mainHandSlot = 27;
    host.drawn = true;
    Equip(27, &sword);
    FakeEquipModel* model = models.Find(u"sword");
    ASSERT_EQ(SocketOf(&sword), 4u);
    struct Case {
        uint32_t flags;
        bool drawn;
        bool hidden;
    };
    // Without flags the equipment is hidden, 0x1 keeps it visible, and 0x2 hides it just while
    // weapons are drawn. The last two rows differ in the drawn state alone.
    const Case cases[] = {{0x0, false, true}, {0x1, true, false}, {0x2, false, false}, {0x2, true, true}};
    for (const Case& c : cases) {
        host.drawn = c.drawn;
        equipment.ApplyCharacterFade();
        ASSERT_FLOAT_EQ(model->opacity, 1.0f);
        equipment.HideEquipmentFor(c.flags);
        EXPECT_EQ(model->opacity == 0.0f, c.hidden) << c.flags << " " << c.drawn;
    }
    // A hand action on socket 4 hides the hand, its end shows it again.
    equipment.ApplyCharacterFade();
    equipment.BeginHandAction(0x4000, false);
    EXPECT_FLOAT_EQ(model->opacity, 0.0f);
    // Besides hiding the hand, the start of the action is passed to the weapon model as an event,
    // so that the model can react to it.
    EXPECT_EQ(model->events.back(), Token64{"handaction"});
    equipment.EndHandAction();
    EXPECT_FLOAT_EQ(model->opacity, 1.0f);
    // The weapon loops play again on request, with the caller's timing.
    const size_t played = model->played.size();
    equipment.PlayWeaponLoops(7);
    EXPECT_EQ(model->played.size(), played + 1);
}

}  // namespace
