// The item definition summary's right press: the preview menu offered by
// the character's test, and a transmutation item whose unlock record the
// content lacks (no menu, logged once, the owner still told).

#include <gtest/gtest.h>

#include <vector>

#include "Engine/Frame/FrameInt.h"
#include "Vara/Ui/Widgets/Common/ItemSummary/ItemDefSummary.h"
#include "Vara/Ui/Widgets/ContextMenu/CmInt.h"
#include "Vara/Ui/Widgets/ContextMenu/CmSmall.h"
#include "tests/Engine/Controls/CtlTestSkins.h"
#include "tests/Support/LogCapture.h"
#include "tests/Vara/Ui/Widgets/Common/WidgetTestSupport.h"

namespace {

using namespace Ui;

// Sends right presses through the input dispatcher at a summary of one item definition and checks
// whether a menu child appears, what the use test was asked and whether the owner was notified.
// The use test is a free function installed in the summary code, so it shares state with the tests
// through globals: it appends each question to g_asked and answers with g_allow. Both outlive a
// test, so SetUp resets them, and TearDown takes the function out again. AddContent supplies the
// transmutation items the second test needs.
constexpr uint32_t TRANSMUTE_WITHOUT_RECORD = 60, TRANSMUTE_WITH_RECORD = 61;
std::vector<std::pair<const void*, uint32_t>> g_asked;
bool g_allow = true;

bool TestUse(const void* itemDef, uint32_t unlockId) {
    g_asked.emplace_back(itemDef, unlockId);
    return g_allow;
}

class ItemDefSummaryMenuTest : public WidgetContentTest {
protected:
    void SetUp() override {
        WidgetContentTest::SetUp();
        g_asked.clear();
        g_allow = true;
        ItemDefSummarySetUseTest(TestUse);
        CtlTestSkinsReset();
    }
    void TearDown() override {
        ItemDefSummarySetUseTest(nullptr);
        WidgetContentTest::TearDown();
    }
    // Two transmutation items: one without its unlock record, one whose
    // record holds the unlock value 7.
    void AddContent(CContentPackBuilder& pack, uint32_t ns) override {
        // The value sits directly behind the record header, so the block is the header plus the
        // four bytes of one uint32_t. It is built once, before the loop, because only one item
        // links to it.
        const uint32_t unlock = pack.AddBytes(ContentSchema::RECORD_HEADER_BYTES + 4);
        pack.SetU32(unlock + ContentSchema::RECORD_HEADER_BYTES, 7);
        for (uint32_t id : {TRANSMUTE_WITHOUT_RECORD, TRANSMUTE_WITH_RECORD}) {
            const uint32_t at = pack.RecordOffset(pack.AddStandardRecord(Content::CONTENT_TYPE_ITEM, ns, nullptr, 0, id,
                                                                         u"Items.Transmute", nullptr,
                                                                         ContentSchema::ITEM_RECORD_BYTES));
            pack.SetU32(at + ContentSchema::ITEM_TYPE, 3);
            // Places in the pack are held as offsets, so the item's own offset is still good for
            // the SetLocalSlot below after these bytes are appended.
            const uint32_t data = pack.AddBytes(ContentSchema::CONSUMABLE_DATA_BYTES);
            pack.SetU32(data + ContentSchema::CONSUMABLE_DATA_KIND, ITEM_DEF_SUMMARY_CONSUMABLE_TRANSMUTATION);
            // For the other item the slot is left unset; that is the whole difference between the
            // two.
            if (id == TRANSMUTE_WITH_RECORD)
                pack.SetLocalSlot(data + ContentSchema::CONSUMABLE_DATA_UNLOCKED, unlock);
            pack.SetLocalSlot(at + ContentSchema::ITEM_TYPE_DATA, data);
        }
    }
    // The running child code lets one test hold several summaries under the same parent. They all
    // get the same place, and the second test relies on a press reaching the newer one.
    ItemDefSummary* Make(uint32_t id) {
        ItemDefSummary* summary = CtlInstanceCreateChild<ItemDefSummary>(m_parent, 0x30, m_code++, nullptr);
        summary->SetItemDefSingle(ItemDef(id));
        FrameSetPosSize(summary->m_frameId, Coord2f{0, 400}, Coord2f{250, 50});
        Decode();
        return summary;
    }
    static void RightPress(ItemDefSummary* summary) {
        const Rect2f r = FrameGetScreenRect(summary->m_frameId);
        const Coord2f screen = FrameGetScreenSize();
        // The events take fractions of the screen size, not pixels. The point lies 200 into a
        // frame that Make sets 250 wide, at half its height.
        const float x = (r.x0 + 200) / screen.x, y = (r.y0 + r.y1) / 2 / screen.y;
        FrameMouseEvent move{20, 0, x, y, 0, 0};
        // The button is number 2, so its bit in the held mask is 1 << 2 = 4; the release carries
        // an empty mask.
        FrameMouseEvent down{2, 0, x, y, 1u << 2, 0};
        FrameMouseEvent up{2, 0, x, y, 0, 0};
        FrameDispatchInput(EVENT_MOUSE_MOVE, &move, sizeof move);
        FrameDispatchInput(EVENT_MOUSE_DOWN, &down, sizeof down);
        FrameDispatchInput(EVENT_MOUSE_UP, &up, sizeof up);
        Update();
    }
    static uint32_t Menu(ItemDefSummary* summary) {
        return FrameGetChild(summary->m_frameId, ITEM_DEF_SUMMARY_CHILD_MENU);
    }
    uint32_t m_code = 10;
};

TEST_F(ItemDefSummaryMenuTest, ARightPressOffersThePreviewMenuOnlyWhenTheCharacterMayUseTheItem) {
    ItemDefSummary* trophy = Make(ITEM_WITH_ICON);
    g_allow = false;
    RightPress(trophy);
    EXPECT_EQ(Menu(trophy), 0u);
    EXPECT_EQ(CtlTestNoticesOf(ITEM_DEF_SUMMARY_NOTIFY_CLICKED).size(), 1u) << "the owner hears it anyway";
    g_allow = true;
    RightPress(trophy);
    const uint32_t menu = Menu(trophy);
    ASSERT_NE(menu, 0u);
    EXPECT_TRUE(FrameHasClass(menu, CmItemDefProc));
    // The refused press asked as well, hence two entries. The unlock id is 0 because this item is
    // not one of the transmutation items.
    EXPECT_EQ(g_asked, (std::vector<std::pair<const void*, uint32_t>>{{ItemDef(ITEM_WITH_ICON), 0},
                                                                         {ItemDef(ITEM_WITH_ICON), 0}}));
    // A left press closes it.
    const Rect2f r = FrameGetScreenRect(trophy->m_frameId);
    const Coord2f screen = FrameGetScreenSize();
    // Button 0 has mask bit 1. No release is sent: the press alone has to close the menu.
    FrameMouseEvent down{0, 0, (r.x0 + 200) / screen.x, (r.y0 + r.y1) / 2 / screen.y, 1, 0};
    FrameDispatchInput(EVENT_MOUSE_DOWN, &down, sizeof down);
    Update();
    EXPECT_EQ(Menu(trophy), 0u);
}

TEST_F(ItemDefSummaryMenuTest, ATransmutationItemWithoutItsUnlockRecordOffersNoMenuLogsOnceAndStillNotifies) {
    CLogCapture log;
    ItemDefSummary* broken = Make(TRANSMUTE_WITHOUT_RECORD);
    RightPress(broken);
    // The second press separates the two counts checked below: two notices to the owner, but one
    // log line.
    RightPress(broken);
    EXPECT_EQ(Menu(broken), 0u);
    EXPECT_TRUE(g_asked.empty()) << "the character is not asked";
    EXPECT_EQ(CtlTestNoticesOf(ITEM_DEF_SUMMARY_NOTIFY_CLICKED).size(), 2u);
    const auto lines = CLogCapture::Take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("unlock record"), std::string::npos);
    // With its record the character is asked about the record's value.
    ItemDefSummary* good = Make(TRANSMUTE_WITH_RECORD);
    RightPress(good);
    EXPECT_NE(Menu(good), 0u);
    // The list can be compared whole, since the two presses on the broken item left nothing in it.
    EXPECT_EQ(g_asked, (std::vector<std::pair<const void*, uint32_t>>{{ItemDef(TRANSMUTE_WITH_RECORD), 7}}));
}

}  // namespace
