// The overflow's notice and items dialog on a scene dialog manager, over a
// real inventory whose requests are packed as the game connection would:
// the items' slots, the refusal to close while items remain, the take-all
// request by the room left, slots leaving one by one while new items
// rebuild the grid, and the notice's button.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Vara/Ui/Widgets/Dialog/DlgOverflow.h"
#include "tests/Vara/Char/Cli/CharCliInvFixture.h"
#include "tests/Vara/Ui/Widgets/Dialog/DlgSceneTestSupport.h"

namespace DlgOverflowTestFile {

using CharClient::CInventory;
using CharClient::CInvItem;
namespace ItemType = CharClient::ItemType;

inline CInventory* g_overflowInventory = nullptr;

constexpr uint32_t DEF_BAG = 1, DEF_RING = 2;
constexpr uint16_t TAKE_OVERFLOW = 71;

class DlgOverflowTest : public DlgSceneTest {
protected:
    void SetUp() override {
        DlgSceneTest::SetUp();
        store.AddDef(DEF_BAG, ItemType::BAG)->bagSize = 2;
        store.AddDef(DEF_RING, ItemType::TRINKET);
        inventory = std::make_unique<CInventory>(&owner, &store, &sender);
        owner.inventory = inventory.get();
        ASSERT_TRUE(inventory->SetBagSlotCount(1));
        ASSERT_TRUE(inventory->SetBag(0, store.CreateItem(900, DEF_BAG)));
        g_overflowInventory = inventory.get();
        DlgOverflowSetInventorySource([] { return g_overflowInventory; });
        ScnDialogKindSetPanel(DLG_OVERFLOW_SLOT, ScnDialogPanel{DlgOverflowProc});
        ScnDialogKindSetPanel(DLG_OVERFLOW_NOTICE_SLOT, ScnDialogPanel{DlgOverflowNoticeProc});
        Play();
    }
    void TearDown() override {
        FrameDestroyIfValid(Dialog(DLG_OVERFLOW_DIALOG));
        Step(0);
        DlgOverflowSetInventorySource(nullptr);
        g_overflowInventory = nullptr;
        owner.inventory = nullptr;
        inventory.reset();
        DlgSceneTest::TearDown();
    }
    CInvItem* Overflow(uint32_t id, uint32_t slot) {
        CInvItem* item = store.CreateItem(id, DEF_RING);
        EXPECT_TRUE(inventory->AddToOverflow(item, slot, 1));
        return item;
    }
    uint32_t Open() {
        EXPECT_TRUE(Ui::DialogManagerGet()->Open(DLG_OVERFLOW_SLOT));
        Settle();
        return Page(DLG_OVERFLOW_DIALOG);
    }
    // The overflow slots' child codes, and their frames.
    std::vector<uint32_t> Slots(uint32_t page) const {
        std::vector<uint32_t> codes;
        for (uint32_t code = DLG_OVERFLOW_CHILD_SLOT_FIRST; code < DLG_OVERFLOW_CHILD_SLOT_FIRST + 16; ++code)
            if (FrameGetChild(page, code))
                codes.push_back(code);
        return codes;
    }

    CharClient::CFakeOwner owner;
    CharClient::CInvItemStore store;
    CharClient::CPackingSender sender;
    std::unique_ptr<CInventory> inventory;
};

TEST_F(DlgOverflowTest, ShowsASlotPerOverflowItemAndStaysOpenWhileAnyRemain) {
    CInvItem* first = Overflow(10, 0);
    CInvItem* third = Overflow(12, 2);
    const uint32_t page = Open();
    ASSERT_NE(page, 0u);
    EXPECT_TRUE(Leads(FrameGetChild(page, DLG_OVERFLOW_CHILD_TEXT), DLG_OVERFLOW_TEXT));
    EXPECT_NE(FrameGetChild(page, DLG_OVERFLOW_CHILD_TAKE), 0u);
    EXPECT_EQ(Slots(page), (std::vector<uint32_t>{2, 4}));
    // The two slots stand side by side in one row.
    const Rect2f a = FrameGetScreenRect(FrameGetChild(page, 2)), b = FrameGetScreenRect(FrameGetChild(page, 4));
    EXPECT_EQ(a.y0, b.y0);
    EXPECT_LT(a.x1, b.x0);

    // Closed with items in the overflow: it stays.
    FrameClose(Dialog(DLG_OVERFLOW_DIALOG));
    Ui::DialogManagerGet()->CloseDialog(DLG_OVERFLOW_DIALOG);
    Settle();
    EXPECT_EQ(Page(DLG_OVERFLOW_DIALOG), page);

    // Items leave one by one: their slots go, the others stay as they were.
    const uint32_t kept = FrameGetChild(page, 4);
    ASSERT_TRUE(inventory->RemoveItem(first));
    Settle();
    EXPECT_EQ(Slots(page), (std::vector<uint32_t>{4}));
    EXPECT_EQ(FrameGetChild(page, 4), kept);
    // A new item rebuilds the grid.
    Overflow(13, 0);
    Settle();
    EXPECT_EQ(Slots(page), (std::vector<uint32_t>{2, 4}));
    EXPECT_NE(FrameGetChild(page, 4), kept);

    // The overflow empties: the dialog goes.
    ASSERT_TRUE(inventory->RemoveItem(inventory->GetOverflowItem(0)));
    ASSERT_TRUE(inventory->RemoveItem(third));
    EXPECT_TRUE(Closed(DLG_OVERFLOW_DIALOG));
}

// Take-all sends its request while the inventory has a free slot; a full
// inventory sends nothing.
TEST_F(DlgOverflowTest, TakingAllAsksOnlyWhileTheInventoryHasRoom) {
    struct Case {
        const char* what;
        uint32_t filled;
        std::vector<uint16_t> sent;
    };
    for (const Case& c : {Case{"full", 2, {}}, Case{"room for one of two", 1, {TAKE_OVERFLOW}},
                          Case{"room for both", 0, {TAKE_OVERFLOW}}}) {
        SCOPED_TRACE(c.what);
        for (uint32_t i = 0; i < c.filled; ++i)
            ASSERT_TRUE(inventory->AddToInventory(store.CreateItem(20 + i, DEF_RING), i, 1));
        Overflow(10, 0);
        Overflow(11, 1);
        const uint32_t page = Open();
        ASSERT_NE(page, 0u);
        sender.ids.clear();
        Press(FrameGetChild(page, DLG_OVERFLOW_CHILD_TAKE));
        EXPECT_EQ(sender.ids, c.sent);
        FrameDestroy(Dialog(DLG_OVERFLOW_DIALOG));
        Step(0);
        for (uint32_t id : {10u, 11u, 20u, 21u}) {
            if (CInvItem* item = store.FindItem(id)) {
                ASSERT_TRUE(inventory->RemoveItem(item));
            }
        }
    }
}

TEST_F(DlgOverflowTest, TheGridHasAtLeastOneColumnAndNoMoreThanItsSlots) {
    EXPECT_EQ(DlgOverflowColumns(48, 10), 5u);  // 300 / 53
    EXPECT_EQ(DlgOverflowColumns(48, 3), 3u);
    EXPECT_EQ(DlgOverflowColumns(400, 4), 1u);
}

TEST_F(DlgOverflowTest, TheNoticesButtonClosesItForGood) {
    Ui::CDialogManager* dialogs = Ui::DialogManagerGet();
    ASSERT_TRUE(dialogs->Open(DLG_OVERFLOW_NOTICE_SLOT));
    Settle();
    const uint32_t page = Page(DLG_OVERFLOW_NOTICE_DIALOG);
    ASSERT_NE(page, 0u);
    EXPECT_TRUE(Leads(FrameGetChild(page, DLG_OVERFLOW_NOTICE_CHILD_TEXT), DLG_OVERFLOW_NOTICE_TEXT));
    EXPECT_TRUE(dialogs->IsDialogOpen(DLG_OVERFLOW_NOTICE_DIALOG));
    Press(FrameGetChild(page, DLG_OVERFLOW_NOTICE_CHILD_BUTTON));
    EXPECT_TRUE(Closed(DLG_OVERFLOW_NOTICE_DIALOG));
    EXPECT_FALSE(dialogs->GetFlags() & Ui::CDialogManager::FLAG_DIALOG_66_PENDING);
}

}  // namespace DlgOverflowTestFile
