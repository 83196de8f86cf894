// The context-menu base: the entry list's size and arrangement, greyed
// entries, placement, what a choice and a hover tell the panel or the
// owner, the tooltips, a second menu of one code; and the small menus
// built on it (commander, pet, crafting, item definition, subgroup).

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Ui/Widgets/ContextMenu/CmInt.h"
#include "Vara/Ui/Widgets/ContextMenu/CmSmall.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace {

using namespace Ui;

// Fixture for menus under m_parent. Entry texts are looked up by id in m_strings and take their
// size once Decode() has run, so a test that reads sizes or clicks has to go through Menu() and
// Place(), or make the same Decode() and Update() calls itself.
class ContextMenuTest : public UiCtlTest {
protected:
    void SetUp() override {
        UiCtlTest::SetUp();
        m_strings.Set(0, 1001, u"Whisper");
        m_strings.Set(0, 1002, u"Invite to party");
        m_strings.Set(0, 1003, u"A much longer entry than the others are");
        // Long enough to exceed the minimum width of 125, which the two short texts stay under;
        // the width and late-decoding tests depend on that.
        m_strings.Set(0, CM_TOOLTIP_TEXT, u"%str1%");
    }
    // Turns a string id into the coded text the entries take. The buffer's count includes the
    // terminator, so Count() - 1 drops it; the buffer must therefore hold at least that one
    // character.
    static std::u16string Coded(uint32_t id) {
        TArray<char16_t> text;
        TextSetBufferStr(&text, id);
        return std::u16string(text.Data(), text.Count() - 1);
    }
    // A menu under the parent (code 4) with entries {id, text id, flags}.
    uint32_t Menu(std::initializer_list<std::array<uint32_t, 3>> entries) {
        // The child code is fixed at 4, so calling Menu() twice in one test makes the second menu
        // take the place of the first.
        const uint32_t menu = ContextMenuCreate(m_parent, 4);
        for (const auto& e : entries)
            ContextMenuAddEntry(menu, e[0], Coded(e[1]).c_str(), e[2]);
        // Without this the entries would still have the size of undecoded text.
        Decode();
        return menu;
    }
    // Places the menu's top-left at (x, y) and lets it arrange.
    static void Place(uint32_t menu, float x, float y) {
        // The updates after the placing let the menu and its entries settle before a test reads
        // their rectangles or aims the pointer at them.
        ContextMenuPlaceAt(menu, Coord2f{x, y});
        Update();
        Update();
    }
    static Coord2f Centre(uint32_t frame) {
        // Screen coordinates, because the result goes straight to the pointer helpers;
        // FrameGetRect() elsewhere gives rectangles in the parent's space.
        const Rect2f r = FrameGetScreenRect(frame);
        return Coord2f{(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2};
    }
    static uint32_t TextColor(uint32_t entry) {
        // The cast is unchecked, so the frame passed must be an entry of a context menu and not
        // the menu itself.
        return static_cast<ContextMenuEntry*>(FrameGetInstance(entry))->GetTextColor();
    }
};

TEST_F(ContextMenuTest, TheListIsAtLeast125WideAndStacksItsEntriesWithGapsTheWidestSettingTheWidth) {
    // Code 3 keeps this menu apart from the one Menu() makes under code 4, so both can exist at
    // once. With no entry the minimum width holds but the height is 0.
    const uint32_t empty = ContextMenuCreate(m_parent, 3);
    EXPECT_EQ(FrameGetNativeSize(empty).x, 125);
    EXPECT_EQ(FrameGetNativeSize(empty).y, 0);

    const uint32_t menu = Menu({{0, 1001, 0}, {1, 1002, 0}, {2, 1001, 0}});
    EXPECT_EQ(FrameGetNativeSize(menu).y, 70);  // 3 x 20 + 2 gaps of 5
    EXPECT_EQ(FrameGetNativeSize(menu).x, 125);

    // An entry added to a decoded menu brings undecoded text again, so a second Decode() has to
    // follow before measuring.
    ContextMenuAddEntry(menu, 3, Coded(1003).c_str(), 0);
    Decode();
    const Coord2f wide = FrameGetNativeSize(FrameGetChild(menu, 3));
    // Shows that the long text really passes the minimum; otherwise the equality below would hold
    // at 125 and prove nothing about the widest entry.
    EXPECT_GT(wide.x, 125);
    EXPECT_EQ(FrameGetNativeSize(menu).x, wide.x);
    Place(menu, 100, 500);
    // The native width of the menu says nothing about the short entries, so each placed rectangle
    // is measured: all four must be stretched to the widest one.
    for (uint32_t code = 0; code < 4; ++code)
        EXPECT_NEAR(FrameGetRect(FrameGetChild(menu, code)).x1 - FrameGetRect(FrameGetChild(menu, code)).x0, wide.x,
                    0.01f)
            << code;
    // Top to bottom in creation order, 5 apart.
    EXPECT_FLOAT_EQ(FrameGetRect(FrameGetChild(menu, 0)).y1, FrameGetSize(menu).y);
    // Y grows upwards, so y1 is a top edge and y0 a bottom edge. The first entry's top lies at the
    // menu's height, and its bottom minus the second entry's top is the gap of 5.
    EXPECT_FLOAT_EQ(FrameGetRect(FrameGetChild(menu, 0)).y0 - FrameGetRect(FrameGetChild(menu, 1)).y1, 5);
}

TEST_F(ContextMenuTest, ThePlacedMenuHangsBelowThePointAndAMissingChildIsNoError) {
    const uint32_t menu = Menu({{0, 1001, 0}, {1, 1002, 0}, {2, 1001, 0}});
    // The point is the top-left corner. Three entries make a height of 70, so a top at 500 puts
    // the bottom at 430.
    Place(menu, 100, 500);
    const Rect2f r = FrameGetRect(menu);
    EXPECT_FLOAT_EQ(r.x0, 100);
    EXPECT_FLOAT_EQ(r.y1, 500);
    EXPECT_FLOAT_EQ(r.y0, 430);
    // No child has code 9 here, and both helpers answer 0. A frame id of 0 is a caller's mistake
    // instead and asserts, as the last two checks show.
    EXPECT_EQ(ContextMenuPlaceChildAt(m_parent, 9, Coord2f{0, 0}), 0u);
    EXPECT_EQ(ContextMenuFitChild(m_parent, 9), 0u);
    EXPECT_ASSERTION(ContextMenuPlaceAt(0, Coord2f{0, 0}), "menuFrameId");
    EXPECT_ASSERTION(ContextMenuFitChild(0, 4), "parentFrameId");
}

TEST_F(ContextMenuTest, AMenuPlacedBeforeItsTextsDecodedTakesTheirSizeKeepingItsTopLeft) {
    // Built by hand because Menu() would decode the text before the placing, and that order is the
    // point of the test.
    const uint32_t menu = ContextMenuCreate(m_parent, 4);
    ContextMenuAddEntry(menu, 0, Coded(1003).c_str(), 0);
    ContextMenuPlaceAt(menu, Coord2f{100, 500});  // the text not decoded yet
    // Arranges the menu at its undecoded size, so the decoding that follows has to make an already
    // placed menu grow.
    Update();
    Decode();
    Update();
    const Rect2f r = FrameGetRect(menu);
    EXPECT_GT(r.x1 - r.x0, 125);
    EXPECT_NEAR(r.x1 - r.x0, FrameGetNativeSize(menu).x, 0.5f);
    // The growth goes to the right and downwards: the left edge and the top stay where they were
    // put.
    EXPECT_FLOAT_EQ(r.x0, 100);
    EXPECT_FLOAT_EQ(r.y1, 500);
}

TEST_F(ContextMenuTest, AGreyedEntryTurnsWhiteWhenEnabled) {
    const uint32_t menu = Menu({{0, 1001, CM_ENTRY_FLAG_DISABLED}, {1, 1002, 0}});
    const uint32_t grey = FrameGetChild(menu, 0);
    EXPECT_FALSE(FrameIsEnabled(grey));
    EXPECT_EQ(TextColor(grey), CM_TEXT_COLOR_DISABLED);
    EXPECT_EQ(TextColor(FrameGetChild(menu, 1)), CM_TEXT_COLOR_ENABLED);
    // Enabling the frame is enough to change the colour; the entry gets no separate message about
    // it.
    FrameEnable(grey, true);
    EXPECT_EQ(TextColor(grey), CM_TEXT_COLOR_ENABLED);
}

TEST_F(ContextMenuTest, AChoiceWithoutOwnerTellsTheParentTheEntryThenThatTheMenuClosed) {
    const uint32_t menu = Menu({{7, 1001, 0}, {8, 1002, 0}});
    Place(menu, 100, 500);
    // Drops whatever creating and placing the menu reported, so the comparison below starts with
    // the pointer's arrival.
    g_ctlNotices.clear();
    const Coord2f at = Centre(FrameGetChild(menu, 7));
    MoveTo(at.x, at.y);
    Update();
    Click(at.x, at.y);
    Update();
    EXPECT_FALSE(FrameIsValid(menu));
    // Keeps the order of the notices and filters to the menu's code 4. The notice of the frame's
    // destruction is left out because it is not one of the menu's own.
    std::vector<std::pair<uint32_t, uint32_t>> heard;
    for (const CtlTestNotice& n : g_ctlNotices)
        if (n.childCode == 4 && n.id != FRAME_NOTIFY_DESTROYING)
            heard.emplace_back(n.id, n.value);
    // The order is part of the contract: the parent hears the choice while the closing is still to
    // come. Hover and choice carry the entry's id 7, the closing carries 0.
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {
        {CONTEXT_MENU_NOTIFY_HOVER, 7}, {CONTEXT_MENU_NOTIFY_CHOSEN, 7}, {CONTEXT_MENU_NOTIFY_CLOSED, 0}};
    EXPECT_EQ(heard, expected);
}

// Writes both callbacks into one list, so a test can check the order between hovers and choices
// and not just their number.
struct RecordingOwner final : IContextMenuNotify {
    void OnEntryChosen(uint32_t id) override { heard.push_back("chosen " + std::to_string(id)); }
    void OnEntryHover(uint32_t id) override { heard.push_back("hover " + std::to_string(id)); }
    std::vector<std::string> heard;
};

TEST_F(ContextMenuTest, AnOwnerHearsEveryHoverChangeAndTheChoiceInsteadOfTheParent) {
    const uint32_t menu = Menu({{0, 1001, 0}, {1, 1002, 0}});
    RecordingOwner owner;
    // The menu calls back into this local object, so the owner has to outlive it; the click below
    // closes the menu before the test ends.
    FrameSetNotifyTarget(menu, static_cast<IContextMenuNotify*>(&owner));
    Place(menu, 100, 500);
    g_ctlNotices.clear();
    const Coord2f first = Centre(FrameGetChild(menu, 0)), second = Centre(FrameGetChild(menu, 1));
    MoveTo(first.x, first.y);
    Update();
    MoveTo(second.x, second.y);
    Update();
    Click(second.x, second.y);
    Update();
    // Entry 0 is reported twice, once when the pointer enters and once when it leaves for entry 1.
    // A hover callback therefore means that the state of that entry changed, not that the pointer
    // is now on it.
    const std::vector<std::string> expected = {"hover 0", "hover 0", "hover 1", "chosen 1"};
    EXPECT_EQ(owner.heard, expected);
    // The owner takes over the choice, but the closing still goes to the parent, once.
    EXPECT_TRUE(CtlTestNoticesOf(CONTEXT_MENU_NOTIFY_CHOSEN).empty());
    EXPECT_EQ(CtlTestNoticesOf(CONTEXT_MENU_NOTIFY_CLOSED).size(), 1u);
}

TEST_F(ContextMenuTest, AReleaseOutsideTheEntryChoosesNothing) {
    const uint32_t menu = Menu({{0, 1001, 0}});
    Place(menu, 100, 500);
    const Coord2f at = Centre(FrameGetChild(menu, 0));
    Down(0, at.x, at.y);
    // The entry is 125 wide, so its edge is about 62 from the centre and a release 400 to the
    // right is well outside. The menu stays open after it.
    Up(0, at.x + 400, at.y);
    Update();
    EXPECT_TRUE(FrameIsValid(menu));
    EXPECT_TRUE(CtlTestNoticesOf(CONTEXT_MENU_NOTIFY_CHOSEN).empty());
}

TEST_F(ContextMenuTest, TooltipsFollowTheTextAndTheProcAndASameTextChangesNothing) {
    const uint32_t menu = Menu({{0, 1001, 0}});
    Place(menu, 100, 500);
    const uint32_t entry = FrameGetChild(menu, 0);
    const Coord2f at = Centre(entry);
    // The pointer rests on the entry before any tooltip is set, so the tooltip has to appear from
    // the message alone, without a new hover.
    MoveTo(at.x, at.y);
    Update();
    // Named strings, because CmEntryTooltipText holds bare pointers into them and the same main
    // text is used for two messages.
    const std::u16string main = Coded(1002), second = Coded(1001), other = Coded(1003);
    CmEntryTooltipText text{main.c_str(), second.c_str()};
    FrameSendMsg(entry, CM_ENTRY_MSG_SET_TOOLTIP_TEXT, &text, nullptr);
    const uint32_t shown = FrameGetChild(entry, CM_ENTRY_CHILD_TOOLTIP);
    EXPECT_NE(shown, 0u);
    EXPECT_EQ(CtlTestNoticesOf(CM_ENTRY_NOTIFY_TOOLTIP).size(), 0u);  // the list, not the panel, hears 6
    // The same main text with another second text: as it was.
    CmEntryTooltipText same{main.c_str(), other.c_str()};
    // The frame id is compared, not the text: an unchanged id shows that the tooltip was not
    // rebuilt. Equal main texts decide this even though the second texts differ.
    FrameSendMsg(entry, CM_ENTRY_MSG_SET_TOOLTIP_TEXT, &same, nullptr);
    EXPECT_EQ(FrameGetChild(entry, CM_ENTRY_CHILD_TOOLTIP), shown);
    // 81 after 80: the texts go, the proc's tooltip shows.
    FrameSendMsg(entry, CM_ENTRY_MSG_SET_TOOLTIP_PROC, reinterpret_cast<void*>(&CtlTextProc), nullptr);
    // Text and proc exclude each other: after the proc is set the entry no longer reports a text,
    // yet a tooltip child is still there.
    auto* controller = static_cast<ContextMenuEntry*>(FrameGetInstance(entry));
    EXPECT_FALSE(controller->HasToolTipText());
    EXPECT_EQ(controller->GetToolTipProc(), &CtlTextProc);
    EXPECT_NE(FrameGetChild(entry, CM_ENTRY_CHILD_TOOLTIP), 0u);
    // An id the entry has no case for asserts and is not silently ignored.
    EXPECT_ASSERTION(FrameSendMsg(entry, 79, nullptr, nullptr), "No valid case for switch variable 'hdr.msgId'");
}

TEST_F(ContextMenuTest, ASecondMenuOfOneCodeReplacesTheFirstWhichSaysItClosed) {
    const uint32_t first = Menu({{0, 1001, 0}});
    // Cleared between the two menus, so the one closing notice counted at the end comes from the
    // replacement.
    g_ctlNotices.clear();
    const uint32_t second = Menu({{0, 1002, 0}});
    EXPECT_FALSE(FrameIsValid(first));
    EXPECT_TRUE(FrameIsValid(second));
    // The code now leads to the new menu, which is how the parent finds it.
    EXPECT_EQ(FrameGetChild(m_parent, 4), second);
    EXPECT_EQ(CtlTestNoticesOf(CONTEXT_MENU_NOTIFY_CLOSED).size(), 1u);
}

TEST_F(ContextMenuTest, TheMenuDrawsItsFillAndItsTiledBorderAndTheBulletFollowsTheHover) {
    const uint32_t menu = Menu({{0, 1001, 0}});
    Place(menu, 100, 500);
    // Layer 0 holds the fill as a single piece, layer 1 the border as four.
    EXPECT_EQ(CountLayer(menu, 0), 1u);
    EXPECT_EQ(Pieces(menu)[0].color, CM_FILL_COLOR);
    EXPECT_EQ(CountLayer(menu, 1), 4u);
    const uint32_t entry = FrameGetChild(menu, 0);
    // The icon is a child of the entry. The same controller is asked before and after the hover,
    // so the bullet changes its art in place and is not created anew.
    auto* icon = static_cast<ContextMenuEntryIcon*>(FrameGetInstance(FrameGetChild(entry, CM_ENTRY_CHILD_ICON)));
    EXPECT_EQ(icon->GetShownArt(), CM_BULLET_NORMAL);
    const Coord2f at = Centre(entry);
    MoveTo(at.x, at.y);
    Update();
    EXPECT_EQ(icon->GetShownArt(), CM_BULLET_HOVERED);
}

// ---- the small menus ----

TEST_F(ContextMenuTest, TheCommanderMenuIsGreyedWithItsTooltipWhenTheSquadRefuses) {
    m_strings.Set(0, CM_COMMANDER_TEXT, u"Join squad");
    m_strings.Set(0, CM_COMMANDER_TOOLTIP, u"Full");
    // Static, so the lambda below can use it without a capture; it is cleared because it keeps its
    // contents if the test runs again in the same process.
    static std::vector<uint32_t> joined;
    joined.clear();
    CmCommanderServices services;
    // Refuses agent 66 alone, so the same services give a greyed menu for 66 and a usable one for
    // 77.
    services.refuses = [](uint32_t agent) { return agent == 66; };
    services.joinSquad = [](uint32_t agent) { joined.push_back(agent); };
    CmCommanderSetServices(services);
    const uint32_t refused = CmCommanderOpen(m_parent, 5, 66, Coord2f{100, 500});
    const uint32_t entry = FrameGetChild(refused, 0);
    ASSERT_NE(entry, 0u);
    EXPECT_FALSE(FrameIsEnabled(entry));
    EXPECT_TRUE(static_cast<ContextMenuEntry*>(FrameGetInstance(entry))->HasToolTipText());
    // A new marker's menu replaces the old one.
    const uint32_t open = CmCommanderOpen(m_parent, 5, 77, Coord2f{100, 500});
    // Both menus were opened under code 5.
    EXPECT_FALSE(FrameIsValid(refused));
    EXPECT_TRUE(FrameIsEnabled(FrameGetChild(open, 0)));
    Update();
    Update();
    const Coord2f at = Centre(FrameGetChild(open, 0));
    Click(at.x, at.y);
    Update();
    EXPECT_EQ(joined, std::vector<uint32_t>{77});
    EXPECT_FALSE(FrameIsValid(open));
    // The services outlast this test, so they are set back to empty ones; otherwise a later menu
    // would call these lambdas.
    CmCommanderSetServices({});
    EXPECT_ASSERTION(CmCommanderOpen(m_parent, 5, 0, Coord2f{0, 0}), "commanderAgentId");
}

// What the pet menu asks of the dialog manager reaches its command handler.
struct CmKennelRecorder final : IScnDialogCommand {
    // Notes the slot and reports success, so the manager's request ends here without a real
    // window.
    bool Open(uint32_t slot, const ScnDialogArgs&) override {
        slots.push_back(slot);
        return true;
    }
    void CloseDialog(uint32_t) override {}
    void ShowDialog(uint32_t, bool) override {}
    void DestroyDialog(uint32_t) override {}
    std::vector<uint32_t> slots;
};

TEST_F(ContextMenuTest, ThePetEntryOpensTheKennelAndRemovesListAndWrapperAPressOutsideOnlyRemoves) {
    m_strings.Set(0, CM_PET_TEXT, u"Kennel");
    CmKennelRecorder recorder;
    CDialogManager* dialogs = DialogManagerGet();
    // The manager keeps a pointer to this local object, which is why the test ends by setting the
    // command to null.
    dialogs->SetCommand(&recorder);
    // One full round: open, click the entry, and check that both frames are gone. The entry sits
    // in a list inside the wrapper frame, hence the two child lookups.
    const auto choose = [&] {
        const uint32_t pet = CmRangerPetOpen(m_parent, 6, Coord2f{100, 500});
        Decode();
        Update();
        Update();
        const uint32_t list = FrameGetChild(pet, CM_ITEM_CHILD_LIST);
        const uint32_t entry = FrameGetChild(list, 0);
        EXPECT_TRUE(FrameIsEnabled(entry));
        const Coord2f at = Centre(entry);
        Click(at.x, at.y);
        Update();
        EXPECT_FALSE(FrameIsValid(pet));
        EXPECT_FALSE(FrameIsValid(list));
    };
    choose();
    EXPECT_EQ(recorder.slots, std::vector<uint32_t>{CM_PET_KENNEL_SLOT});

    // With the kennel open the choice only removes the menu.
    dialogs->HoldDialog(CM_PET_KENNEL_DIALOG);
    // The same round again, but the recorder must gain nothing: its count stays at 1 from the
    // first round.
    choose();
    dialogs->ReleaseDialog(CM_PET_KENNEL_DIALOG);
    EXPECT_EQ(recorder.slots.size(), 1u);

    // No Decode() here, since no entry is aimed at; the press lands far from the menu.
    const uint32_t pet = CmRangerPetOpen(m_parent, 6, Coord2f{100, 500});
    Update();
    Update();
    Click(900, 100);  // elsewhere: the ephemeral menu goes
    Update();
    EXPECT_FALSE(FrameIsValid(pet));
    EXPECT_EQ(recorder.slots.size(), 1u);
    dialogs->SetCommand(nullptr);
}

TEST_F(ContextMenuTest, TheCraftingMenuOffersWhatTheRecipePassesAndReportsFromItsOwnFrame) {
    for (uint32_t id : {CM_CRAFTING_TEXT_0, CM_CRAFTING_TEXT_1, CM_CRAFTING_TEXT_2})
        m_strings.Set(0, id, u"Entry");
    // The second fact alone offers nothing. The wrapper and its list still exist, but the list has
    // no child and the height is 0.
    const uint32_t none = CmCraftingOpen(m_parent, 7, Coord2f{100, 500}, CmCraftingFacts{false, true, false, false});
    EXPECT_EQ(FrameGetRelated(FrameGetChild(none, CM_ITEM_CHILD_LIST), FRAME_REL_FIRST_CHILD, 0), 0u);
    EXPECT_EQ(FrameGetNativeSize(none).y, 0);

    const uint32_t menu = CmCraftingOpen(m_parent, 7, Coord2f{100, 500}, CmCraftingFacts{true, true, true, true});
    const uint32_t list = FrameGetChild(menu, CM_ITEM_CHILD_LIST);
    std::vector<uint32_t> order;
    // Walks the list's children in their own order until the frame id is 0, because a lookup by
    // code would hide the order being tested.
    for (uint32_t c = FrameGetRelated(list, FRAME_REL_FIRST_CHILD, 0); c; c = FrameGetRelated(list, FRAME_REL_NEXT_CHILD, c))
        order.push_back(FrameGetChildCode(c));
    // The codes name the entries and do not follow their position: the entry with code 0 comes
    // last.
    EXPECT_EQ(order, (std::vector<uint32_t>{1, 2, 0}));
    Decode();
    Update();
    Update();
    g_ctlNotices.clear();
    const Coord2f at = Centre(FrameGetChild(list, 2));
    Click(at.x, at.y);
    Update();
    // The click on the entry with code 2 reaches the parent as notice 5, so entry code and notice
    // id are different numbers.
    EXPECT_EQ(CtlTestNoticesOf(5).size(), 1u);
    EXPECT_FALSE(FrameIsValid(menu));
}

// The item menu's Preview asks the dialog manager for the item preview
// window: an item definition through slot 59, a skin through slot 57, the
// record handed over; another content type gets no entry at all.
TEST_F(ContextMenuTest, TheItemMenusPreviewAsksForTheDefinitionsPreviewAndAnotherTypeHasNoEntry) {
    m_strings.Set(0, CM_ITEM_DEF_TEXT, u"Preview");
    struct : IScnDialogCommand {
        bool Open(uint32_t slot, const ScnDialogArgs& args) override {
            // Slot and first argument are kept together, so one comparison covers both which
            // window was asked for and which record it got.
            asked.push_back({slot, args.a});
            return true;
        }
        void CloseDialog(uint32_t) override {}
        void ShowDialog(uint32_t, bool) override {}
        void DestroyDialog(uint32_t) override {}
        std::vector<std::pair<uint32_t, uint64_t>> asked;
    } recorder;
    CDialogManager* dialogs = DialogManagerGet();
    dialogs->SetCommand(&recorder);
    const uint32_t record = 1;
    // The record is compared by address; its contents play no part in the check.
    const uint64_t handed = reinterpret_cast<uintptr_t>(&record);
    // Type 30 is neither of the two types tried below, so the call returns 0 and leaves no frame
    // under code 8.
    EXPECT_EQ(CmItemDefOpen(m_parent, 8, Coord2f{100, 500}, &record, 30), 0u);
    EXPECT_EQ(FrameGetChild(m_parent, 8), 0u);
    for (const auto& [type, slot] : {std::pair{CM_ITEM_DEF_TYPE_ITEM, CM_ITEM_DEF_SLOT_ITEM},
                                     std::pair{CM_ITEM_DEF_TYPE_OTHER, CM_ITEM_DEF_SLOT_SKIN}}) {
        // Cleared on each pass, so the comparison below also proves that one click makes exactly
        // one request.
        recorder.asked.clear();
        const uint32_t menu = CmItemDefOpen(m_parent, 8, Coord2f{100, 500}, &record, type);
        ASSERT_NE(menu, 0u);
        Decode();
        Update();
        Update();
        const Coord2f at = Centre(FrameGetChild(FrameGetChild(menu, CM_ITEM_CHILD_LIST), 0));
        Click(at.x, at.y);
        Update();
        EXPECT_EQ(recorder.asked, (std::vector<std::pair<uint32_t, uint64_t>>{{slot, handed}})) << type;
        EXPECT_FALSE(FrameIsValid(menu));
    }
    dialogs->SetCommand(nullptr);
}

TEST_F(ContextMenuTest, SubgroupEntriesFollowTheBaseConditionTheIndexAndTheFlags) {
    // The result is a set of bits. With a subgroup, a picks bit 0 or 1 and b picks bit 2 or 3: a
    // false and b true give 0x1 + 0x8 = 0x9. With subgroup -1 the lower pair drops out, leaving
    // 0x4 or 0x8. A false base gives 0.
    const struct {
        bool base;
        int32_t subgroup;
        bool a, b;
        uint32_t entries;
    } cases[] = {
        {false, 3, false, false, 0x0},  // no squad of the kind: nothing (the menu goes)
        {true, -1, false, false, 0x4},  // no subgroup: only subgroup 15's
        {true, -1, true, true, 0x8},
        {true, 3, false, false, 0x5},
        {true, 3, true, false, 0x6},
        {true, 3, false, true, 0x9},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CmSubgroupEntries(c.base, c.subgroup, c.a, c.b), c.entries) << c.subgroup << c.a << c.b;
    // Without a squad the menu goes at once.
    const uint32_t menu = FrameCreate(m_parent, CONTEXT_MENU_STYLE, 9, CmSubgroupProc, nullptr);
    // The call destroys the menu it is made on, so the controller from CmSubgroupGet() must not be
    // used afterwards.
    CmSubgroupGet(menu)->SetSubgroup(-1);
    EXPECT_FALSE(FrameIsValid(menu));
}

}  // namespace
