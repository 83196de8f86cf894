// The container window on a scene dialog manager, over a real inventory
// whose requests are packed as the game connection would: the contents
// grid's rows, the counts and the Open button with and without a key, the
// use request, the server's results revealed slot by slot with the
// guaranteed items first, coins after them, the last container, the
// get-more buttons, a second request, and the answer that never comes.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "Engine/Controls/CtlText.h"
#include "Vara/Ui/Widgets/Common/SimpleImage/SimpleImage.h"
#include "Vara/Ui/Widgets/Dialog/DlgContainerUi.h"
#include "tests/Vara/Char/Cli/CharCliInvFixture.h"
#include "tests/Vara/Ui/Widgets/Dialog/DlgSceneTestSupport.h"

namespace DlgContainerUiTestFile {

using CharClient::CInventory;
using CharClient::CInvItemDef;
using CharClient::InvItemListEntry;
namespace ItemType = CharClient::ItemType;

inline CInventory* g_containerInventory = nullptr;

constexpr uint32_t DEF_BAG = 1, DEF_CHEST = 2, DEF_KEY = 3, DEF_RING = 4, DEF_GEM = 5, DEF_LOCKBOX = 6;
constexpr uint16_t USE_ITEM = 78;

class DlgContainerUiTest : public DlgSceneTest {
protected:
    void SetUp() override {
        DlgSceneTest::SetUp();
        store.AddDef(DEF_BAG, ItemType::BAG)->bagSize = 20;
        ring = store.AddDef(DEF_RING, ItemType::TRINKET);
        gem = store.AddDef(DEF_GEM, ItemType::TRINKET);
        key = store.AddDef(DEF_KEY, ItemType::TRINKET);
        key->stackable = true;
        chest = Container(DEF_CHEST, &m_plain);
        m_locked.keyItemDef = key;
        m_locked.keyCount = 2;
        lockbox = Container(DEF_LOCKBOX, &m_locked);
        inventory = std::make_unique<CInventory>(&owner, &store, &sender);
        owner.inventory = inventory.get();
        ASSERT_TRUE(inventory->SetBagSlotCount(1));
        ASSERT_TRUE(inventory->SetBag(0, store.CreateItem(900, DEF_BAG)));
        g_containerInventory = inventory.get();
        DlgContainerUiSetInventorySource([] { return g_containerInventory; });
        ScnDialogKindSetPanel(DLG_CONTAINER_UI_SLOT, ScnDialogPanel{DlgContainerUiProc});
        Play();
    }
    void TearDown() override {
        FrameDestroyIfValid(Dialog(DLG_CONTAINER_UI_DIALOG));
        Step(0);
        DlgContainerUiSetInventorySource(nullptr);
        g_containerInventory = nullptr;
        owner.inventory = nullptr;
        inventory.reset();
        DlgSceneTest::TearDown();
    }
    CInvItemDef* Container(uint32_t id, CharClient::ContainerUiDef* ui) {
        CInvItemDef* def = store.AddDef(id, ItemType::CONTAINER);
        def->containerType = CharClient::ItemContainerType::OPEN_UI;
        ui->baseImage = 1;
        ui->lidImage = 2;
        def->containerUi = ui;
        return def;
    }
    void Give(uint32_t itemId, uint32_t defId, uint32_t slot, uint32_t quantity = 1) {
        ASSERT_TRUE(inventory->AddToInventory(store.CreateItem(itemId, defId, quantity), slot, 1));
    }
    uint32_t Open(const CInvItemDef* container, std::vector<const CInvItemDef*> guaranteed, uint32_t slots) {
        DlgContainerUiOpen(container, guaranteed.data(), static_cast<uint32_t>(guaranteed.size()), slots);
        Settle();
        m_page = Page(DLG_CONTAINER_UI_DIALOG);
        return m_page;
    }
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_page, code); }
    uint32_t Slot(uint32_t i) const { return FrameGetChild(Child(DLG_CONTAINER_UI_CHILD_CONTENTS), i); }
    // The shown slots' rows, top first: how many slots each holds.
    std::vector<uint32_t> Rows() const {
        std::map<float, uint32_t, std::greater<float>> rows;
        for (uint32_t i = 0; i < DLG_CONTAINER_UI_MAX_ITEMS; ++i)
            if (FrameIsShown(Slot(i)))
                ++rows[FrameGetScreenRect(Slot(i)).y0];
        std::vector<uint32_t> counts;
        for (const auto& [y, n] : rows)
            counts.push_back(n);
        return counts;
    }
    // What a slot shows: its picture's colour (the unknown colour when not
    // known) and whether its highlight is up.
    uint32_t Picture(uint32_t frame) const {
        auto* image = static_cast<Ui::SimpleImage*>(FrameGetInstance(FrameGetChild(frame, DLG_CONTAINER_UI_ITEM_PICTURE)));
        return image ? image->GetColor() : 0;
    }
    bool Known(uint32_t i) const { return Picture(Slot(i)) != Picture(Slot(9)); }
    void Results(std::vector<InvItemListEntry> entries, uint32_t guaranteed, uint32_t coins) {
        inventory->NotifyItemList(entries.data(), static_cast<uint32_t>(entries.size()), guaranteed, coins);
        Step(0);
    }
    bool OpenOffered() const { return FrameIsShown(Child(DLG_CONTAINER_UI_CHILD_OPEN)) && FrameIsEnabled(Child(DLG_CONTAINER_UI_CHILD_OPEN)); }
    void Wait(float seconds) {
        for (float t = 0; t < seconds; t += 0.05f)
            Tick();
    }

    CharClient::CFakeOwner owner;
    CharClient::CInvItemStore store;
    CharClient::CPackingSender sender;
    std::unique_ptr<CInventory> inventory;
    CharClient::ContainerUiDef m_plain, m_locked;
    CInvItemDef *chest = nullptr, *lockbox = nullptr, *key = nullptr, *ring = nullptr, *gem = nullptr;
    uint32_t m_page = 0;
};

TEST_F(DlgContainerUiTest, TheGridHasOneRowUpToFiveSlotsAndTwoBeyond) {
    struct Case {
        uint32_t slots;
        std::vector<uint32_t> rows;
    };
    for (const Case& c : {Case{5, {5}}, Case{6, {3, 3}}, Case{7, {4, 3}}, Case{10, {5, 5}}}) {
        SCOPED_TRACE(c.slots);
        ASSERT_NE(Open(chest, {ring}, c.slots), 0u);
        EXPECT_EQ(Rows(), c.rows);
        EXPECT_TRUE(Known(0)) << "the guaranteed item shows before any opening";
        EXPECT_FALSE(Known(1));
        FrameDestroy(Dialog(DLG_CONTAINER_UI_DIALOG));
        Step(0);
    }
}

// Without a key one container is enough; with one, the keys the opening
// takes. The counts follow the inventory.
TEST_F(DlgContainerUiTest, OpenIsOfferedWhenTheContainersAndKeysAreThere) {
    ASSERT_NE(Open(chest, {}, 3), 0u);
    EXPECT_EQ(Child(DLG_CONTAINER_UI_CHILD_KEY), 0u);
    EXPECT_EQ(Child(DLG_CONTAINER_UI_CHILD_GET_KEY), 0u);
    EXPECT_FALSE(OpenOffered());
    Give(10, DEF_CHEST, 0);
    Step(0);
    EXPECT_TRUE(OpenOffered());
    FrameDestroy(Dialog(DLG_CONTAINER_UI_DIALOG));
    Step(0);

    ASSERT_NE(Open(lockbox, {}, 3), 0u);
    ASSERT_NE(Child(DLG_CONTAINER_UI_CHILD_KEY), 0u);
    Give(11, DEF_LOCKBOX, 1);
    Give(12, DEF_KEY, 2, 1);
    Step(0);
    EXPECT_FALSE(OpenOffered()) << "one key of two";
    EXPECT_TRUE(FrameIsShown(FrameGetChild(Child(DLG_CONTAINER_UI_CHILD_KEY), DLG_CONTAINER_UI_ITEM_OVERLAY)));
    Give(13, DEF_KEY, 3, 1);
    Step(0);
    EXPECT_TRUE(OpenOffered());
    EXPECT_FALSE(FrameIsShown(FrameGetChild(Child(DLG_CONTAINER_UI_CHILD_KEY), DLG_CONTAINER_UI_ITEM_OVERLAY)));
}

// Open uses one container and waits; the results fill the slots from the
// last (the guaranteed items, sent last, come first) and show one every
// half second; the window offers Open again after the last.
TEST_F(DlgContainerUiTest, AnOpeningUsesAContainerAndRevealsTheResults) {
    Give(10, DEF_CHEST, 0);
    Give(11, DEF_CHEST, 1);
    ASSERT_NE(Open(chest, {ring}, 3), 0u);
    sender.ids.clear();
    Press(Child(DLG_CONTAINER_UI_CHILD_OPEN));
    EXPECT_EQ(sender.ids, (std::vector<uint16_t>{USE_ITEM}));
    EXPECT_FALSE(FrameIsShown(Child(DLG_CONTAINER_UI_CHILD_OPEN)));
    Press(Child(DLG_CONTAINER_UI_CHILD_OPEN));
    EXPECT_EQ(sender.ids.size(), 1u) << "a second press while it opens";

    ASSERT_TRUE(inventory->RemoveItem(store.FindItem(10)));
    Results({{2, gem, DEF_GEM}, {1, key, DEF_KEY}, {1, ring, DEF_RING}}, 1, 0);
    const uint32_t gemColor = Picture(Slot(2));
    EXPECT_NE(Picture(Slot(0)), gemColor);
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_FALSE(FrameIsShown(FrameGetChild(Slot(i), DLG_CONTAINER_UI_ITEM_OVERLAY))) << i;
    Wait(0.55f);
    EXPECT_TRUE(FrameIsShown(FrameGetChild(Slot(0), DLG_CONTAINER_UI_ITEM_OVERLAY)));
    EXPECT_FALSE(FrameIsShown(FrameGetChild(Slot(1), DLG_CONTAINER_UI_ITEM_OVERLAY)));
    EXPECT_FALSE(OpenOffered());
    Wait(1.0f);
    EXPECT_TRUE(FrameIsShown(FrameGetChild(Slot(2), DLG_CONTAINER_UI_ITEM_OVERLAY)));
    EXPECT_TRUE(Known(2));
    // The gem came twice: its count shows.
    EXPECT_TRUE(FrameIsShown(FrameGetChild(Slot(2), DLG_CONTAINER_UI_ITEM_COUNT)));
    EXPECT_FALSE(FrameIsShown(FrameGetChild(Slot(0), DLG_CONTAINER_UI_ITEM_COUNT)));
    Wait(0.2f);
    // No coins: no coin line; the status and Open come back.
    EXPECT_FALSE(FrameIsShown(Child(DLG_CONTAINER_UI_CHILD_COINS)));
    EXPECT_TRUE(FrameIsShown(Child(DLG_CONTAINER_UI_CHILD_STATUS)));
    EXPECT_TRUE(OpenOffered());

    // The last container: after its reveal Open is not offered.
    Press(Child(DLG_CONTAINER_UI_CHILD_OPEN));
    ASSERT_TRUE(inventory->RemoveItem(store.FindItem(11)));
    Results({{1, gem, DEF_GEM}}, 0, 250);
    Wait(3.0f);
    EXPECT_EQ(Rows(), (std::vector<uint32_t>{1}));
    EXPECT_TRUE(FrameIsShown(Child(DLG_CONTAINER_UI_CHILD_COINS))) << "the coins of the second opening";
    EXPECT_FALSE(OpenOffered());
}

// A container the use does not look for (only in the overflow) offers no
// Open; an item list the server sends while nothing opens is not the
// window's results.
TEST_F(DlgContainerUiTest, OnlyAUsableContainerOpensAndOnlyAnOpeningTakesResults) {
    ASSERT_TRUE(inventory->AddToOverflow(store.CreateItem(10, DEF_CHEST, 1), 0, 1));
    ASSERT_NE(Open(chest, {}, 3), 0u);
    EXPECT_FALSE(OpenOffered());
    sender.ids.clear();
    Press(Child(DLG_CONTAINER_UI_CHILD_OPEN));
    EXPECT_TRUE(sender.ids.empty());

    Give(11, DEF_CHEST, 0);
    Step(0);
    EXPECT_TRUE(OpenOffered());
    Results({{1, gem, DEF_GEM}}, 0, 250);
    Wait(3.0f);
    EXPECT_FALSE(Known(0)) << "a list without an opening";
    EXPECT_FALSE(FrameIsShown(Child(DLG_CONTAINER_UI_CHILD_COINS)));
    EXPECT_TRUE(OpenOffered());
}

// Eleven results from the server: ten show.
TEST_F(DlgContainerUiTest, MoreResultsThanSlotsShowTen) {
    Give(10, DEF_CHEST, 0);
    ASSERT_NE(Open(chest, {}, 10), 0u);
    Press(Child(DLG_CONTAINER_UI_CHILD_OPEN));
    std::vector<InvItemListEntry> many(11, InvItemListEntry{1, gem, DEF_GEM});
    Results(many, 0, 0);
    Wait(6.0f);
    EXPECT_EQ(Rows(), (std::vector<uint32_t>{5, 5}));
    EXPECT_TRUE(OpenOffered());
}

// A server that never answers: Open comes back after the wait.
TEST_F(DlgContainerUiTest, OpenComesBackWhenTheAnswerNeverComes) {
    Give(10, DEF_CHEST, 0);
    ASSERT_NE(Open(chest, {}, 3), 0u);
    Press(Child(DLG_CONTAINER_UI_CHILD_OPEN));
    EXPECT_FALSE(OpenOffered());
    Step(DLG_CONTAINER_UI_ANSWER_SECONDS + 1);
    EXPECT_TRUE(OpenOffered());
}

// A missing container's get-more button: a store item's and a tradable
// item's show; a bound item the store does not offer has none. A second
// request while the window is open changes nothing.
TEST_F(DlgContainerUiTest, GetMoreFollowsTheStoreAndTheBindingAndASecondRequestKeepsTheWindow) {
    struct Case {
        const char* what;
        uint32_t flags;
        bool shown;
    };
    for (const Case& c : {Case{"store", 0x100, true}, Case{"tradable", 0, true}, Case{"bound", 0x1, false},
                          Case{"bound to the account", 0x10000, false}}) {
        SCOPED_TRACE(c.what);
        chest->itemFlags = c.flags;
        ASSERT_NE(Open(chest, {}, 3), 0u);
        EXPECT_EQ(FrameIsShown(Child(DLG_CONTAINER_UI_CHILD_GET_CONTAINER)), c.shown);
        const uint32_t dialog = Dialog(DLG_CONTAINER_UI_DIALOG);
        EXPECT_EQ(Open(lockbox, {}, 5), m_page);
        EXPECT_EQ(Dialog(DLG_CONTAINER_UI_DIALOG), dialog);
        EXPECT_EQ(Child(DLG_CONTAINER_UI_CHILD_KEY), 0u) << "still the first container's window";
        FrameDestroy(dialog);
        Step(0);
    }
}

}  // namespace DlgContainerUiTestFile
