// The achievement-point reward tooltip and its pieces: the item definition
// summary (name, no-name style, presses told to the owner and chat links),
// the title badge (its record's name at a fixed size, its tooltip), and the
// tooltip itself: the dividers between the title and the amounts, the
// unlockable items (five and "more", the claimed mask, unlocked items left
// out) and an item the content lacks left out and logged.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameInt.h"
#include "Vara/Ui/Services/Item/IsTextEncode.h"
#include "Vara/Ui/Widgets/Common/AchievementPointRewardTooltip/AchievementPointRewardTooltip.h"
#include "Vara/Ui/Widgets/Common/ItemSummary/ItemDefSummary.h"
#include "Vara/Ui/Widgets/Common/Meter/RecordNameBadge.h"
#include "Vara/Char/Cli/CharCliAchieve.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Content/ContentWrite.h"
#include "tests/Engine/Controls/CtlTestSkins.h"
#include "tests/Vara/Ui/Widgets/Common/WidgetTestSupport.h"
#include "tools/DataGen/DataGenRewards.h"

namespace {

using namespace Ui;

// The unlock state the tests give: item 52 unlocked, 41 without an unlock
// record, every other item locked.
int TestUnlock(const void* itemDef) {
    // The callback is given a definition pointer and not an id, so it is compared with the
    // definitions of the two special items. The results are 1 for unlocked, -1 for no unlock
    // record and 0 for locked.
    const uint32_t id = ContentContext()->GetItemDef(52) == itemDef ? 52 : ContentContext()->GetItemDef(41) == itemDef ? 41 : 0;
    return id == 52 ? 1 : id == 41 ? -1 : 0;
}

// Fixture for the summary, the badge and the tooltip, on top of the test content. It swaps in
// `TestUnlock` for the unlock state, so which items a tooltip lists depends only on the reward,
// the claimed mask and that function. `Tooltip` builds the frame and `Listed` reads back its item
// codes.
class RewardTooltipTest : public WidgetContentTest {
protected:
    void SetUp() override {
        WidgetContentTest::SetUp();
        m_strings.Set(0, TITLE_TEXT, u"Harbour Master");
        m_strings.Set(0, RECORD_NAME_BADGE_TOOLTIP_TEXT, u"A title");
        m_strings.Set(0, AP_REWARD_TEXT_MORE, u"%str1%more");
        // Shows the second parameter alone, which leaves the item name in the plain text without
        // the first one around it.
        m_strings.Set(0, IS_TEXT_COLORED_NAME, u"%str2%");
        // The callback is set through a free function and not on a frame, so it would outlive the
        // test; `TearDown` takes it out again.
        AchievementRewardSetUnlockProc(TestUnlock);
        CtlTestSkinsReset();
    }
    void TearDown() override {
        AchievementRewardSetUnlockProc(nullptr);
        WidgetContentTest::TearDown();
    }
    static std::u16string Plain(uint32_t text) {
        TArray<char16_t> out;
        CtlTextGetPlainText(text, &out);
        // The count includes the closing null; an empty array must not become a length of -1.
        return std::u16string(out.begin(), out.Count() ? out.Count() - 1 : 0);
    }
    // Plays a whole click at a screen position. Positions come in screen units and are sent as
    // fractions of the screen size. The move goes first so the pointer is over the target before
    // the button goes down; the press reports the button as held (`1u << button`) and the release
    // reports none held, both with the same modifiers.
    static void Press(uint32_t button, uint32_t modifiers, Coord2f at) {
        const Coord2f screen = FrameGetScreenSize();
        FrameMouseEvent move{20, 0, at.x / screen.x, at.y / screen.y, 0, 0};
        FrameMouseEvent down{button, 0, at.x / screen.x, at.y / screen.y, 1u << button, modifiers};
        FrameMouseEvent up{button, 0, at.x / screen.x, at.y / screen.y, 0, modifiers};
        FrameDispatchInput(EVENT_MOUSE_MOVE, &move, sizeof move);
        FrameDispatchInput(EVENT_MOUSE_DOWN, &down, sizeof down);
        FrameDispatchInput(EVENT_MOUSE_UP, &up, sizeof up);
        Update();
    }
    // Creates the tooltip for a reward and its claimed mask, then lets the texts decode so they
    // can be read. The child code is fixed at 20, so a test that builds several tooltips destroys
    // each one before the next.
    uint32_t Tooltip(const AchievementPointReward& reward, uint32_t mask) {
        AchievementPointRewardTooltipParam param{&reward, mask};
        const uint32_t frame = FrameCreate(m_parent, 0x30, 20, AchievementPointRewardTooltipProc, &param);
        Decode();
        return frame;
    }
    // The item codes of the tooltip's list, in order.
    static std::vector<uint32_t> Listed(uint32_t tooltip) {
        const uint32_t list = FrameGetChild(tooltip, AP_REWARD_CHILD_ITEMS);
        std::vector<uint32_t> codes;
        // Both start at 0 and are filled by the list; the walk ends when a lookup gives frame 0.
        // The code just read is the starting point for the next lookup.
        uint32_t frame = 0, code = 0;
        CtlFrameListGetRelatedItem(list, CTL_FRAME_LIST_FIRST, 0, &frame, &code);
        while (frame) {
            codes.push_back(code);
            CtlFrameListGetRelatedItem(list, CTL_FRAME_LIST_AFTER, code, &frame, &code);
        }
        return codes;
    }
};

TEST_F(RewardTooltipTest, TheSummaryShowsTheItemAndTellsItsOwnerOfPresses) {
    // Three summaries cover the cases: nothing set, a single item, and a count of 3 without the
    // name. The codes matter later, as the owner's notice carries the child code 5.
    ItemDefSummary* empty = CtlInstanceCreateChild<ItemDefSummary>(m_parent, 0x30, 4, nullptr);
    ItemDefSummary* summary = CtlInstanceCreateChild<ItemDefSummary>(m_parent, 0x30, 5, nullptr);
    ItemDefSummary* bare =
        CtlInstanceCreateChild<ItemDefSummary>(m_parent, 0x30 | ITEM_DEF_SUMMARY_STYLE_NO_NAME, 6, nullptr);
    summary->SetItemDefSingle(ItemDef(ITEM_WITH_ICON));
    bare->SetItemDef(ItemDef(ITEM_WITH_ICON), 3);
    // The three sit in separate bands (600, 400 and 200, each 50 high), so a press reaches only
    // the summary it is meant for.
    FrameSetPosSize(empty->m_frameId, Coord2f{0, 600}, Coord2f{250, 50});
    FrameSetPosSize(summary->m_frameId, Coord2f{0, 400}, Coord2f{250, 50});
    FrameSetPosSize(bare->m_frameId, Coord2f{0, 200}, Coord2f{250, 50});
    Decode();
    EXPECT_EQ(summary->GetItemDef(), ItemDef(ITEM_WITH_ICON));
    // Searches for a part of the text, so the item's full name need not be spelled out here.
    EXPECT_NE(Plain(FrameGetChild(summary->m_frameId, ITEM_DEF_SUMMARY_CHILD_NAME)).find(u"Trophy"), std::u16string::npos);
    EXPECT_EQ(FrameGetChild(bare->m_frameId, ITEM_DEF_SUMMARY_CHILD_NAME), 0u) << "style 0x200: the icon alone";
    // Leaving out the name does not touch the icon, which still carries the count of 3 given to
    // `SetItemDef`.
    auto* bareIcon = static_cast<ItemDefImage*>(FrameGetInstance(FrameGetChild(bare->m_frameId, 0)));
    EXPECT_EQ(bareIcon->GetCount(), 3u);
    // Native 250 x 50 whatever it shows; the icon 36 square, 4 in, centred.
    EXPECT_EQ(FrameGetNativeSize(empty->m_frameId).x, ITEM_DEF_SUMMARY_WIDTH);
    EXPECT_EQ(FrameGetNativeSize(summary->m_frameId).y, ITEM_DEF_SUMMARY_HEIGHT);
    const Rect2f icon = FrameGetRect(FrameGetChild(summary->m_frameId, ITEM_DEF_SUMMARY_CHILD_ICON));
    EXPECT_FLOAT_EQ(icon.x0, 4);
    EXPECT_FLOAT_EQ(icon.x1 - icon.x0, 36);
    // Centred in the height of 50: (50 - 36) / 2 = 7.
    EXPECT_FLOAT_EQ(icon.y0, 7);
    Rect2f screen;
    summary->GetIconRect(&screen);
    // `GetIconRect` answers in screen coordinates, so it is held against the icon's screen
    // rectangle and not the one relative to its parent.
    EXPECT_EQ(screen.x0, FrameGetScreenRect(FrameGetChild(summary->m_frameId, ITEM_DEF_SUMMARY_CHILD_ICON)).x0);
    // The icon ends at 4 + 36 = 40, so the name must start more than 7 beyond it. A missing name
    // child counts as 0 and fails the check.
    EXPECT_GT(FrameGetChild(summary->m_frameId, ITEM_DEF_SUMMARY_CHILD_NAME) ? FrameGetRect(FrameGetChild(summary->m_frameId, 1)).x0 : 0, 47);

    // A press on the name side: an empty summary says nothing; Ctrl links
    // the item into the chat and tells the owner; a right press tells it too.
    const auto nameSide = [](ItemDefSummary* s) {
        const Rect2f r = FrameGetScreenRect(s->m_frameId);
        // 200 from the left is well past the icon's right edge at 40, so the press lands on the
        // summary and not on its icon.
        return Coord2f{r.x0 + 200, (r.y0 + r.y1) / 2};
    };
    Press(0, 0, nameSide(empty));
    // Checked before the other presses, because notices pile up over the test and the later count
    // takes them all in.
    EXPECT_TRUE(CtlTestNoticesOf(ITEM_DEF_SUMMARY_NOTIFY_CLICKED).empty());
    Press(0, ITEM_IMAGE_CLICK_LINK, nameSide(summary));
    EXPECT_EQ(m_chat.inserted.size(), 1u);
    Press(1, 0, nameSide(summary));
    const auto clicked = CtlTestNoticesOf(ITEM_DEF_SUMMARY_NOTIFY_CLICKED);
    // Two notices, one from the Ctrl press and one from the right press; the empty summary added
    // none. This is an assert because the next line reads the first entry.
    ASSERT_EQ(clicked.size(), 2u);
    EXPECT_EQ(clicked[0].childCode, 5u);
    EXPECT_EQ(m_chat.inserted.size(), 1u) << "a right press links nothing";
}

TEST_F(RewardTooltipTest, TheTitleBadgeNamesItsRecordAtAFixedSizeWithATooltip) {
    RecordNameBadge* badge = CtlInstanceCreateChild<RecordNameBadge>(m_parent, 0x30, 4, nullptr);
    RecordNameBadge* none = CtlInstanceCreateChild<RecordNameBadge>(m_parent, 0x30, 5, nullptr);
    ASSERT_NE(Title(), nullptr);
    badge->SetRecord(Title());
    // A badge without a record must keep its full size and show an empty name, so a layout does
    // not shift when the record is absent.
    none->SetRecord(nullptr);
    FrameSetPosSize(badge->m_frameId, Coord2f{100, 300}, Coord2f{250, 50});
    Decode();
    const uint32_t text = FrameGetChild(badge->m_frameId, RECORD_NAME_BADGE_CHILD_TEXT);
    EXPECT_EQ(Plain(text), u"Harbour Master");
    EXPECT_EQ(Plain(FrameGetChild(none->m_frameId, RECORD_NAME_BADGE_CHILD_TEXT)), u"");
    for (RecordNameBadge* b : {badge, none}) {
        EXPECT_EQ(FrameGetNativeSize(b->m_frameId).x, RECORD_NAME_BADGE_WIDTH);
        EXPECT_EQ(FrameGetNativeSize(b->m_frameId).y, RECORD_NAME_BADGE_HEIGHT);
    }
    // The icon 4 in, the name 8 after it.
    const Rect2f icon = FrameGetRect(FrameGetChild(badge->m_frameId, RECORD_NAME_BADGE_CHILD_ICON));
    EXPECT_FLOAT_EQ(icon.x0, 4);
    // Measured from the icon's actual right edge, so the check holds whatever the icon's width is.
    EXPECT_FLOAT_EQ(FrameGetRect(text).x0, icon.x1 + 8);
    // Hovered: its tooltip; away: gone.
    const Rect2f r = FrameGetScreenRect(badge->m_frameId);
    const Coord2f screen = FrameGetScreenSize();
    // 100 in and 25 up from the badge's corner, which is half of its height, turned into a
    // fraction of the screen as mouse events expect.
    FrameMouseEvent over{20, 0, (r.x0 + 100) / screen.x, (r.y0 + 25) / screen.y, 0, 0};
    FrameDispatchInput(EVENT_MOUSE_MOVE, &over, sizeof over);
    Update();
    // The tooltip is a child that exists only while the badge is hovered: it is looked up by code
    // here, and the same lookup must give 0 once the pointer has left.
    EXPECT_NE(FrameGetChild(badge->m_frameId, RECORD_NAME_BADGE_CHILD_TOOLTIP), 0u);
    // A point near the corner of the screen, away from the badge.
    FrameMouseEvent away{20, 0, 0.99f, 0.01f, 0, 0};
    FrameDispatchInput(EVENT_MOUSE_MOVE, &away, sizeof away);
    Update();
    EXPECT_EQ(FrameGetChild(badge->m_frameId, RECORD_NAME_BADGE_CHILD_TOOLTIP), 0u);
}

TEST_F(RewardTooltipTest, DividersStandBetweenTheTitleAndTheAmountsOnly) {
    // Each case names the children that must exist and those that must not; a child in neither
    // list is not checked.
    struct Case {
        const char* name;
        bool title;
        uint32_t meter0, meter2, coins;
        std::vector<uint32_t> present, absent;
    };
    // An amount of 0 gets no row. A divider comes before an amount only if the title or an earlier
    // amount stands above it. With a title and amounts 5, 7 and 150 all three have one; without
    // the title the first meter has none, but the coins below it do; coins alone have none. The
    // top and amounts dividers are separate from these and show even for coins only.
    const Case cases[] = {
        {"coins only", false, 0, 0, 150,
         {AP_REWARD_CHILD_HEADLINE, AP_REWARD_CHILD_DIVIDER_TOP, AP_REWARD_CHILD_COINS, AP_REWARD_CHILD_DIVIDER_AMOUNTS},
         {AP_REWARD_CHILD_TITLE, AP_REWARD_CHILD_DIVIDER_COINS, AP_REWARD_CHILD_METER0, AP_REWARD_CHILD_ITEMS,
          AP_REWARD_CHILD_BONUSES}},
        {"title and three amounts", true, 5, 7, 150,
         {AP_REWARD_CHILD_TITLE, AP_REWARD_CHILD_DIVIDER_METER0, AP_REWARD_CHILD_METER0, AP_REWARD_CHILD_DIVIDER_METER2,
          AP_REWARD_CHILD_METER2, AP_REWARD_CHILD_DIVIDER_COINS},
         {}},
        {"no title: the first amount without one", false, 5, 0, 150,
         {AP_REWARD_CHILD_METER0, AP_REWARD_CHILD_DIVIDER_COINS},
         {AP_REWARD_CHILD_DIVIDER_METER0, AP_REWARD_CHILD_METER2, AP_REWARD_CHILD_DIVIDER_METER2}},
    };
    for (const Case& c : cases) {
        AchievementPointReward reward;
        // Each case has a headline item, so the differences in the rows come from the title and
        // the amounts alone.
        reward.headlineItem = ItemDef(ITEM_WITH_ICON);
        reward.title = c.title ? Title() : nullptr;
        reward.meter0Amount = c.meter0;
        reward.meter2Amount = c.meter2;
        reward.coins = c.coins;
        const uint32_t tooltip = Tooltip(reward, 0);
        for (uint32_t code : c.present)
            EXPECT_NE(FrameGetChild(tooltip, code), 0u) << c.name << ": child " << code;
        for (uint32_t code : c.absent)
            EXPECT_EQ(FrameGetChild(tooltip, code), 0u) << c.name << ": child " << code;
        // It keeps the width it took and stacks its rows.
        const Coord2f size = FrameGetNativeSize(tooltip);
        // Lower bounds only, since the exact size varies with the rows: at least as wide as an
        // item summary and taller than one.
        EXPECT_GE(size.x, ITEM_DEF_SUMMARY_WIDTH) << c.name;
        EXPECT_GT(size.y, ITEM_DEF_SUMMARY_HEIGHT) << c.name;
        // Frees child code 20 for the next case's tooltip.
        FrameDestroy(tooltip);
    }
    // Nothing for no reward.
    AchievementPointRewardTooltipParam none{nullptr, 0};
    const uint32_t empty = FrameCreate(m_parent, 0x30, 21, AchievementPointRewardTooltipProc, &none);
    EXPECT_EQ(FrameGetChild(empty, AP_REWARD_CHILD_HEADLINE), 0u);
}

TEST_F(RewardTooltipTest, FiveUnlockablesShowWithMoreStandingForTwoOrMoreOthers) {
    std::vector<const void*> plain;
    // The plain items start at id 50, so `plain[i]` is item 50 + i, and `plain[2]` is item 52, the
    // one `TestUnlock` reports as unlocked.
    for (uint32_t id = ITEM_PLAIN_FIRST; id < ITEM_PLAIN_FIRST + ITEM_PLAIN_COUNT; ++id)
        plain.push_back(ItemDef(id));
    const AccountBonusRecord bonuses[] = {{85, 5}, {72, 2.5f}};
    // Builds a tooltip for a list and mask, reads the listed codes and destroys the frame again.
    // The reward only points at the items, which stay alive until the lambda returns, after the
    // frame is gone.
    const auto run = [&](std::vector<const void*> items, uint32_t mask) {
        AchievementPointReward reward;
        reward.headlineItem = ItemDef(ITEM_WITH_ICON);
        reward.items = items.data();
        reward.itemCount = static_cast<uint32_t>(items.size());
        reward.bonuses = bonuses;
        reward.bonusCount = 2;
        const uint32_t tooltip = Tooltip(reward, mask);
        std::vector<uint32_t> listed = Listed(tooltip);
        FrameDestroy(tooltip);
        return listed;
    };
    // Item 52 is left out on purpose: being unlocked, it would not be listed and the six would be
    // five.
    const std::vector<const void*> six = {plain[0], plain[1], plain[3], plain[4], plain[5], plain[6]};
    EXPECT_EQ(run(six, 0), (std::vector<uint32_t>{50, 51, 53, 54, 55, 56})) << "a sixth alone is an entry";
    std::vector<const void*> seven = six;
    seven.push_back(plain[7]);
    // With seven, the first five keep their places and a single entry stands for 55's followers,
    // 56 and 57. With six, that entry would stand for only one item, so the item itself is shown.
    EXPECT_EQ(run(seven, 0), (std::vector<uint32_t>{50, 51, 53, 54, 55, AP_REWARD_MORE_CODE}));
    // Claimed (bit set), unlocked (52) and without an unlock record (41):
    // none is listed.
    const std::vector<const void*> mixed = {plain[0], plain[1], plain[2], ItemDef(ITEM_WITH_ICON), plain[3]};
    // The mask is indexed by position in the reward's list, not by item id: 0b10 claims the second
    // entry, item 51. Then 52 goes as unlocked and 41 for its -1, which leaves 50 and 53.
    EXPECT_EQ(run(mixed, 0b10), (std::vector<uint32_t>{50, 53}));
    // Items from 32 on are never masked.
    std::vector<const void*> long_(32, plain[0]);
    long_.push_back(plain[4]);
    long_.push_back(plain[5]);
    // With every bit set the first 32 entries are claimed, while items 54 and 55 have no bit and
    // stay listed.
    EXPECT_EQ(run(long_, 0xFFFFFFFFu), (std::vector<uint32_t>{54, 55}));

    // The bonus row, and the two columns: the first takes the larger half.
    AchievementPointReward reward;
    reward.headlineItem = ItemDef(ITEM_WITH_ICON);
    reward.items = seven.data();
    reward.itemCount = 7;
    reward.bonuses = bonuses;
    reward.bonusCount = 2;
    const uint32_t tooltip = Tooltip(reward, 0);
    auto* summary = static_cast<AccountBonusSummary*>(FrameGetInstance(FrameGetChild(tooltip, AP_REWARD_CHILD_BONUSES)));
    ASSERT_NE(summary, nullptr);
    // One child for each of the two bonus records.
    EXPECT_EQ(summary->GetChildCount(), 2u);
    const uint32_t list = FrameGetChild(tooltip, AP_REWARD_CHILD_ITEMS);
    // The tooltip is given its native size and updated first, so that the item rectangles read
    // below reflect a finished layout.
    FrameSetPosSize(tooltip, Coord2f{0, 0}, FrameGetNativeSize(tooltip));
    Update();
    EXPECT_FLOAT_EQ(FrameGetNativeSize(list).x, ITEM_DEF_SUMMARY_WIDTH + 260);
    // The seven items give six entries, five items and the "more" one, in two columns of three, so
    // the list is three rows high.
    EXPECT_FLOAT_EQ(FrameGetNativeSize(list).y, 3 * ITEM_DEF_SUMMARY_HEIGHT);
    // In list order the entries are 50, 51, 53, 54, 55 and "more". Item 53 is thus the last of the
    // first column, and 54 heads the second, level with 50.
    const Rect2f third = FrameGetRect(CtlFrameListGetItemFrameId(list, 53));
    const Rect2f fourth = FrameGetRect(CtlFrameListGetItemFrameId(list, 54));
    EXPECT_FLOAT_EQ(third.x0, 0);
    EXPECT_FLOAT_EQ(fourth.x0, AP_REWARD_COLUMN_WIDTH);
    EXPECT_FLOAT_EQ(fourth.y1, FrameGetRect(CtlFrameListGetItemFrameId(list, 50)).y1) << "each column from the top";
}

// A reward's list naming an item the content lacks: that entry is left out
// and logged once, the others are listed.
TEST_F(RewardTooltipTest, AnItemTheContentLacksIsLeftOut) {
    // The counter carries on across tests, so only its growth is compared.
    const uint32_t before = AchievementRewardMissingItemCount();
    const std::vector<const void*> items = {ItemDef(50), ItemDef(9999), ItemDef(51)};
    // Makes sure the content really lacks the item; otherwise the test would check nothing.
    ASSERT_EQ(items[1], nullptr);
    AchievementPointReward reward;
    // The headline is missing too, yet the count below grows by one: only the entry in the item
    // list is counted.
    reward.headlineItem = ItemDef(9999);
    reward.items = items.data();
    reward.itemCount = 3;
    const uint32_t tooltip = Tooltip(reward, 0);
    EXPECT_EQ(Listed(tooltip), (std::vector<uint32_t>{50, 51}));
    EXPECT_EQ(AchievementRewardMissingItemCount(), before + 1);
    // The headline without a definition: an empty slot, no name.
    auto* headline = static_cast<ItemDefSummary*>(FrameGetInstance(FrameGetChild(tooltip, AP_REWARD_CHILD_HEADLINE)));
    EXPECT_EQ(headline->GetItemDef(), nullptr);
}

// The game's reward tiers as the generated content holds them, read for
// the tooltip, beside two damaged ones: a tier whose item list names a
// record the content lacks, and one whose counts run past the content.
class RewardTierTest : public RewardTooltipTest {
protected:
    // The ids under which `AddContent` stores the two damaged tiers and `Tier` finds them again.
    static constexpr uint32_t MISSING_ITEM_TIER = 3, LONG_COUNT_TIER = 4;
    // Adds the generated tiers to the content pack, followed by the two damaged ones. Both of
    // those point at one shared block of empty slots and differ in the counts they claim for it.
    void AddContent(CContentPackBuilder& pack, uint32_t ns) override {
        namespace AS = CharAchieveSchema;
        DataGenFillRewardTiers(&pack, ns);
        const uint32_t missing = pack.RecordOffset(pack.AddStandardRecord(
            AS::CONTENT_TYPE_REWARD_LIST, ns, nullptr, 0, MISSING_ITEM_TIER, nullptr, nullptr, AS::REWARD_LIST_BYTES));
        const uint32_t slots = pack.AddBytes(8);  // two slots naming nothing
        pack.SetLocalSlot(missing + AS::REWARD_LIST_ITEMS, slots);
        // The count is right for the two slots; only what the slots name is missing.
        pack.SetU32(missing + AS::REWARD_LIST_ITEM_COUNT, 2);
        const uint32_t longer = pack.RecordOffset(pack.AddStandardRecord(
            AS::CONTENT_TYPE_REWARD_LIST, ns, nullptr, 0, LONG_COUNT_TIER, nullptr, nullptr, AS::REWARD_LIST_BYTES));
        pack.SetLocalSlot(longer + AS::REWARD_LIST_BONUSES, slots);
        // 0x20000 is 131072 entries claimed over a block of two slots. The bonus and item lists
        // both get it, so each count has to be checked by itself.
        pack.SetU32(longer + AS::REWARD_LIST_BONUS_COUNT, 0x20000);
        pack.SetLocalSlot(longer + AS::REWARD_LIST_ITEMS, slots);
        pack.SetU32(longer + AS::REWARD_LIST_ITEM_COUNT, 0x20000);
    }
    // Finds a reward tier by content id, walking all records of the type with a cursor. It returns
    // null if no tier has the id, and the read function must then report failure.
    static const void* Tier(uint32_t id) {
        uint32_t cursor = 0;
        while (const void* tier = ContentContext()->GetNext(CharAchieveSchema::CONTENT_TYPE_REWARD_LIST, &cursor))
            if (CharClient::ProgressContentId(tier) == id)
                return tier;
        return nullptr;
    }
};

TEST_F(RewardTierTest, TheGeneratedTiersReadAsTheTooltipShowsThem) {
    AchievementPointRewardTier full;
    ASSERT_TRUE(AchievementPointRewardRead(Tier(DATAGEN_REWARD_TIER_FULL), &full));
    const AchievementPointReward& r = full.reward;
    EXPECT_EQ(r.headlineItem, ItemDef(DATAGEN_REWARD_ITEM_CHEST));
    ASSERT_NE(r.title, nullptr);
    // The title is checked through its text id, the first value after the record header.
    EXPECT_EQ(CharClient::ProgressContentU32(r.title, ContentSchema::RECORD_HEADER_BYTES), DATAGEN_REWARD_TEXT_TITLE);
    ASSERT_EQ(r.itemCount, DATAGEN_REWARD_TOKENS);
    for (uint32_t i = 0; i < DATAGEN_REWARD_TOKENS; ++i)
        EXPECT_EQ(r.items[i], ItemDef(DATAGEN_REWARD_ITEM_TOKEN_FIRST + i)) << i;
    // Asserted first, since the lines below index into the list; entries 1 and 2 stand as samples
    // for kind and value.
    ASSERT_EQ(r.bonusCount, 4u);
    EXPECT_EQ(r.bonuses[1].kind, 85u);
    EXPECT_FLOAT_EQ(r.bonuses[1].value, 10);
    EXPECT_FLOAT_EQ(r.bonuses[2].value, 2.5f);
    EXPECT_EQ(r.meter0Amount, DATAGEN_REWARD_TIER_FULL_METER0);
    EXPECT_EQ(r.meter2Amount, DATAGEN_REWARD_TIER_FULL_METER2);
    EXPECT_EQ(r.coins, DATAGEN_REWARD_TIER_FULL_COINS);
    // Without a controlled player no item counts as granted.
    EXPECT_EQ(AchievementPointRewardClaimedMask(Tier(DATAGEN_REWARD_TIER_FULL)), 0u);

    AchievementPointRewardTier coins;
    ASSERT_TRUE(AchievementPointRewardRead(Tier(DATAGEN_REWARD_TIER_COINS), &coins));
    // Absent lists read as null pointers, and an absent title does too.
    EXPECT_EQ(coins.reward.items, nullptr);
    EXPECT_EQ(coins.reward.bonuses, nullptr);
    EXPECT_EQ(coins.reward.title, nullptr);
    EXPECT_EQ(coins.reward.coins, DATAGEN_REWARD_TIER_COINS_COINS);
    // `coins` still holds the last tier here, so this also shows that a failed read clears the
    // output: its coin amount must be back at 0.
    EXPECT_FALSE(AchievementPointRewardRead(ItemDef(DATAGEN_REWARD_ITEM_CHEST), &coins)) << "not a tier";
    EXPECT_EQ(coins.reward.coins, 0u);
    EXPECT_FALSE(AchievementPointRewardRead(nullptr, &coins));
}

TEST_F(RewardTierTest, DamagedTiersReadWhatTheContentHolds) {
    // A slot naming nothing stays a null entry, which the tooltip leaves out.
    AchievementPointRewardTier missing;
    ASSERT_TRUE(AchievementPointRewardRead(Tier(MISSING_ITEM_TIER), &missing));
    ASSERT_EQ(missing.reward.itemCount, 2u);
    EXPECT_EQ(missing.reward.items[0], nullptr);
    const uint32_t before = AchievementRewardMissingItemCount();
    // The frame itself is not needed: building the tooltip is what meets the two null entries and
    // counts each of them.
    Tooltip(missing.reward, 0);
    EXPECT_EQ(AchievementRewardMissingItemCount(), before + 2);
    // Counts past what a list may hold read as empty lists.
    AchievementPointRewardTier longer;
    // The read still succeeds; only the two lists are dropped, not the whole tier.
    ASSERT_TRUE(AchievementPointRewardRead(Tier(LONG_COUNT_TIER), &longer));
    EXPECT_EQ(longer.reward.items, nullptr);
    EXPECT_EQ(longer.reward.bonuses, nullptr);
}

}  // namespace
