// The leaderboard page under the adventure prompt over a small content: the
// rows a table is made of for the ranks of its entries, the tabs a
// definition's boards get (a mastery tab for a board whose reward holds
// mastery achievements, counting those the player has done), the header
// row's columns, the reward tiles of each board, the value formats and the
// grid the rows share.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/Basics/DataCheck.h"
#include "Core/Common/Random.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Text/TextDecode.h"
#include "Vara/Char/Cli/CharCliAchieve.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliReward.h"
#include "Vara/Char/Cli/CharCliStats.h"
#include "Vara/Char/CharConst.h"
#include "Vara/Const/ConstTable.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentTypes.h"
#include "Vara/Content/ContentWrite.h"
#include "Vara/Ui/Widgets/Adventure/Adventure.h"
#include "Engine/Controls/CtlBtn.h"
#include "Vara/Ui/Services/AchievementManager/AchManager.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Ui/Widgets/Common/HorizontalList/HorizontalList.h"
#include "Vara/Ui/Widgets/Common/Meter/Meter.h"
#include "Vara/Ui/Widgets/Leaderboard/LbEntry.h"
#include "Vara/Ui/Widgets/Leaderboard/LbInt.h"
#include "Vara/Ui/Widgets/Leaderboard/LbPage.h"
#include "Vara/Ui/Widgets/Leaderboard/LbRewards.h"
#include "tests/Vara/Char/Cli/CharCliTestSupport.h"
#include "tests/Vara/Content/ContentTestArchive.h"
#include "tests/Vara/Content/ContentTestSupport.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace Ui {
namespace {

namespace CS = ContentSchema;
namespace AS = CharAchieveSchema;
namespace RS = CharClient::CharRewardSchema;

// One row of a plan, as the table reads: "header", "divider" or "rank N
// on|off" (the band), and the entry it shows.
std::vector<std::string> Plan(const std::vector<uint32_t>& ranks) {
    TArray<LbPageRowPlan> plan;
    LbPagePlanRows(ranks.data(), static_cast<unsigned>(ranks.size()), &plan);
    std::vector<std::string> rows;
    for (unsigned i = 0; i < plan.Count(); ++i) {
        const LbPageRow& row = plan[i].row;
        if (row.childCode == 0)
            rows.push_back("header");
        else if (row.divider)
            rows.push_back("divider");
        else
            rows.push_back("rank " + std::to_string(row.rank) + (row.stripe ? " on" : " off") + " #" +
                           std::to_string(plan[i].index));
    }
    return rows;
}

// A block of consecutive ranks bands its rows in turn; every gap (a first
// rank above 1 too) has a divider; unranked entries come last and entries
// not on the board are left out.
TEST(LbPageRows, RanksAreSortedBandedAndTheirGapsDivided) {
    const uint32_t OFF_BOARD = 0xFFFFFFFFu;
    struct Case {
        std::vector<uint32_t> ranks;
        std::vector<std::string> rows;
    } const cases[] = {
        {{}, {"header", "divider"}},
        {{7, 2, 8, 1, 3},
         {"header", "divider", "rank 1 on #3", "rank 2 off #1", "rank 3 on #4", "divider", "rank 7 on #0",
          "rank 8 off #2"}},
        {{4}, {"header", "divider", "divider", "rank 4 on #0"}},
        {{0, 2, OFF_BOARD, 1}, {"header", "divider", "rank 1 on #3", "rank 2 off #1", "rank 0 on #0"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Plan(c.ranks), c.rows);
}

// The grid raises a column for every row when one row's cell is wider, and
// never narrows it; a row's new height is told too.
TEST(LbGridSizer, AWiderCellWidensTheColumnForEveryRow) {
    struct CRow final : IGridSizerNotify {
        void OnGridColumnChanged(uint32_t column) override { heard.push_back("column " + std::to_string(column)); }
        void OnGridRowChanged(uint32_t row) override { heard.push_back("row " + std::to_string(row)); }
        std::vector<std::string> heard;
    } a, b;
    CtlGridSizer grid;
    grid.AddNotify(&a);
    grid.AddNotify(&b);
    grid.SetColumnWidth(2, 40);
    grid.SetColumnWidth(2, 30);
    grid.SetColumnWidth(2, 55);
    grid.SetRowHeight(4, 18);
    grid.SetRowHeight(4, 18);
    EXPECT_EQ(grid.GetColumnWidth(2), 55);
    EXPECT_EQ(grid.GetColumnWidth(3), 0);
    EXPECT_EQ(grid.GetRowHeight(4), 18);
    const std::vector<std::string> heard = {"column 2", "column 2", "row 4"};
    EXPECT_EQ(a.heard, heard);
    EXPECT_EQ(b.heard, heard);
    grid.RemoveNotify(&a);
    grid.RemoveNotify(&b);
    EXPECT_EQ(grid.NotifyCount(), 0u);
}

constexpr uint32_t LB_PACK = 7140;
constexpr uint32_t LB_DEF = 2, LB_REWARD_MASTERY = 40, LB_REWARD_PLAIN = 41, LB_ITEM = 900;
constexpr uint32_t LB_TEXT_BOARD_FIRST = 700, LB_TEXT_COLUMN_FIRST = 710, LB_TEXT_DESCRIPTION = 720;
// Achievements linked by the mastery reward: 5 and 6 are masteries (5
// done), 7 is flagged but of kind 1, 8 is of kind 0 without the flag.
constexpr uint32_t LB_MASTERY_DONE = 5, LB_MASTERY_OPEN = 6, LB_KIND_ONE = 7, LB_PLAIN = 8;
constexpr unsigned LB_COLUMNS = 7;
constexpr uint32_t LB_COIN_PERCENT = 10, LB_HERO_LEVEL = 40;

class LbPageTest : public CharCliLocalOn<UiCtlTest> {
protected:
    void SetUp() override {
        static const bool started = [] {
            LbCliContextStartup();
            return true;
        }();
        (void)started;
        ContentTestStartup();
        CharCliLocalOn<UiCtlTest>::SetUp();
        // An earned tile's burst draws from the thread's random state.
        RandomMinStdInit(&m_random.minStd, 1);
        RandomMwcInit(&m_random.mwc, 0x1F123BB5, 0x159A55E5);
        m_savedRandom = PropContextGet()->slots[PROP_SLOT_RANDOM];
        PropContextGet()->slots[PROP_SLOT_RANDOM] = &m_random;
        ASSERT_TRUE(m_archive.Open(m_root + "/Lb.dat"));
        CContentPackBuilder pack(0);
        for (uint32_t type : {0u, 25u, Content::CONTENT_TYPE_REWARD, CS::CONTENT_TYPE_LEADERBOARD})
            pack.SetStandardTypeInfo(type);
        pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        (void)pack.AddBytes(8);
        const auto record = [&](uint32_t type, uint32_t id, uint32_t bytes) {
            return pack.RecordOffset(pack.AddStandardRecord(type, 0, nullptr, 0, id, nullptr, nullptr, bytes));
        };
        const uint32_t item = record(25, LB_ITEM, CS::UNLOCK_RECORD_BYTES);
        uint32_t achievements[4] = {};
        const struct {
            uint32_t id, kind, flags;
        } deeds[] = {{LB_MASTERY_DONE, 0, AS::FLAG_MASTERY},
                     {LB_MASTERY_OPEN, 0, AS::FLAG_MASTERY},
                     {LB_KIND_ONE, 1, AS::FLAG_MASTERY},
                     {LB_PLAIN, 0, 0}};
        for (unsigned i = 0; i < 4; ++i) {
            achievements[i] = record(0, deeds[i].id, AS::RECORD_BYTES);
            pack.SetU32(achievements[i] + AS::KIND, deeds[i].kind);
            pack.SetU32(achievements[i] + AS::FLAGS, deeds[i].flags);
        }
        const auto reward = [&](uint32_t id, std::vector<uint32_t> linked, uint32_t coinPercent) {
            const uint32_t at = record(Content::CONTENT_TYPE_REWARD, id, RS::REWARD_DEF_LISTED_BYTES);
            pack.SetU32(at + RS::REWARD_DEF_COIN_PERCENT, coinPercent);
            const uint32_t items = pack.AddBytes(4);
            pack.SetLocalSlot(items, item);
            pack.SetLocalSlot(at + RS::REWARD_DEF_ITEMS, items);
            pack.SetU32(at + RS::REWARD_DEF_ITEM_COUNT, 1);
            const uint32_t links = pack.AddBytes(4 * static_cast<uint32_t>(linked.size()));
            for (uint32_t i = 0; i < linked.size(); ++i)
                pack.SetLocalSlot(links + 4 * i, linked[i]);
            pack.SetLocalSlot(at + RS::REWARD_DEF_LINKED, links);
            pack.SetU32(at + RS::REWARD_DEF_LINKED_COUNT, static_cast<uint32_t>(linked.size()));
        };
        reward(LB_REWARD_MASTERY, {achievements[0], achievements[1], achievements[2], achievements[3]}, LB_COIN_PERCENT);
        reward(LB_REWARD_PLAIN, {achievements[3]}, 0);
        const uint32_t def = record(CS::CONTENT_TYPE_LEADERBOARD, LB_DEF, CS::LEADERBOARD_DEF_BYTES);
        pack.SetU32(def + CS::LEADERBOARD_DEF_DESCRIPTION, LB_TEXT_DESCRIPTION);
        // Seven columns, of which a row shows five.
        const uint32_t columns = pack.AddBytes(LB_COLUMNS * CS::LEADERBOARD_COMPONENT_BYTES);
        for (uint32_t i = 0; i < LB_COLUMNS; ++i)
            pack.SetU32(columns + i * CS::LEADERBOARD_COMPONENT_BYTES, LB_TEXT_COLUMN_FIRST + i);
        pack.SetLocalSlot(def + CS::LEADERBOARD_DEF_COMPONENTS, columns);
        pack.SetU32(def + CS::LEADERBOARD_DEF_COMPONENT_COUNT, LB_COLUMNS);
        // Three boards: the mastery reward and an item; a tier without a
        // reward; the plain reward.
        const struct {
            uint32_t board, type, id;
        } tierRows[] = {{0, Content::CONTENT_TYPE_REWARD, LB_REWARD_MASTERY},
                        {0, 25, LB_ITEM},
                        {1, 0, 0},
                        {2, Content::CONTENT_TYPE_REWARD, LB_REWARD_PLAIN}};
        const uint32_t tiers = pack.AddBytes(4 * CS::LEADERBOARD_TIER_BYTES);
        for (uint32_t i = 0; i < 4; ++i) {
            const uint32_t tier = tiers + i * CS::LEADERBOARD_TIER_BYTES;
            pack.SetU32(tier + CS::LEADERBOARD_TIER_KIND, LB_TIER_RANK);
            pack.SetU32(tier + CS::LEADERBOARD_TIER_THRESHOLD, 10 * (i + 1));
            pack.SetU32(tier + CS::LEADERBOARD_TIER_REWARD_TYPE, tierRows[i].type);
            pack.SetU32(tier + CS::LEADERBOARD_TIER_REWARD_ID, tierRows[i].id);
        }
        const uint32_t boards = pack.AddBytes(3 * CS::LEADERBOARD_ENTRY_BYTES);
        const uint32_t firstTier[] = {0, 2, 3}, tierCount[] = {2, 1, 1};
        for (uint32_t b = 0; b < 3; ++b) {
            const uint32_t board = boards + b * CS::LEADERBOARD_ENTRY_BYTES;
            const Guid id{0xB0 + b, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
            pack.SetGuid(board, id);
            pack.SetU32(board + CS::LEADERBOARD_ENTRY_NAME, LB_TEXT_BOARD_FIRST + b);
            pack.SetLocalSlot(board + CS::LEADERBOARD_ENTRY_TIERS, tiers + firstTier[b] * CS::LEADERBOARD_TIER_BYTES);
            pack.SetU32(board + CS::LEADERBOARD_ENTRY_TIER_COUNT, tierCount[b]);
        }
        pack.SetLocalSlot(def + CS::LEADERBOARD_DEF_ENTRIES, boards);
        pack.SetU32(def + CS::LEADERBOARD_DEF_ENTRY_COUNT, 3);
        ASSERT_TRUE(m_archive.Write(LB_PACK, pack));
        ASSERT_TRUE(CTestContentArchive::Load(LB_PACK));
        TextSetMaxTextId(TEXT_MAX_TEXT_STRS);
        TextSetSource(&m_strings.Source());
        const std::pair<uint32_t, std::u16string> texts[] = {
            {LB_TEXT_NUMBER, u"%num1%"},    {LB_TEXT_NEGATIVE, u"-%num1%"}, {LB_TEXT_PERCENT, u"%str1%%%"},
            {49787, u"%str1%"},             {LB_TEXT_RANK, u"Rank"},        {LB_TEXT_NAME, u"Name"},
            {LB_TEXT_BOARD_FIRST, u"Fastest"}, {LB_TEXT_BOARD_FIRST + 1, u"Weekly"},
            {LB_TEXT_BOARD_FIRST + 2, u"Laps"}, {LB_TEXT_DESCRIPTION, u"Race the gulls."},
            {ADV_TEXT_CLOSE, u"Close"},     {ADV_TEXT_JOIN, u"Join"}};
        for (const auto& [id, text] : texts)
            m_strings.Set(0, id, text);
        for (uint32_t i = 0; i < LB_COLUMNS; ++i)
            m_strings.Set(0, LB_TEXT_COLUMN_FIRST + i, u"C" + std::u16string(1, static_cast<char16_t>(u'1' + i)));
        m_hero = JoinLocalPlayer(1, 40);
        ASSERT_NE(m_hero, nullptr);
        ASSERT_TRUE(m_hero->CreateCoreStats()->SetLevel(LB_HERO_LEVEL));
        FrameSetPosSize(m_parent, Coord2f{0, 0}, Coord2f{1024, 768});
    }
    void TearDown() override {
        FrameDestroyIfValid(m_prompt);
        Update();
        PropContextGet()->slots[PROP_SLOT_RANDOM] = m_savedRandom;
        TextSetSource(nullptr);
        CharCliLocalOn<UiCtlTest>::TearDown();
        ContentReleaseCommon();
        m_archive.Close();
    }
    static const void* Def() { return ContentContext()->FindByDataId(CS::CONTENT_TYPE_LEADERBOARD, LB_DEF); }
    LbPage* Open(uint32_t mode) {
        m_prompt = AdvPromptOpen(m_parent, 25, mode, u"The Gull Race", Def());
        Update();
        const uint32_t content = static_cast<CtlPrompt*>(FrameGetInstance(m_prompt))->GetContentFrame();
        return LbPageGet(FrameGetChild(content, ADV_PAGE_CHILD_LEADERBOARD));
    }
    std::u16string Text(uint32_t frame) {
        Decode();
        TArray<char16_t> text;
        if (frame)
            CtlTextGetPlainText(frame, &text);
        return text.Count() ? std::u16string(text.Data()) : std::u16string();
    }
    std::u16string Number(uint32_t n) {
        TArray<char16_t> text;
        TextSetBufferStrWithParams(&text, LB_TEXT_NUMBER, {TextParam::Number(1, n)});
        const uint32_t frame = FrameCreate(m_parent, 0, 99, CtlTextProc, nullptr);
        CtlTextSetCodedText(frame, text.Data());
        std::u16string out = Text(frame);
        FrameDestroy(frame);
        return out;
    }
    static uint32_t TabContent(LbPage* page, unsigned index) {
        const Tabs* tabs = TabsGet(FrameGetChild(page->m_frameId, LB_PAGE_CHILD_TABS));
        return tabs ? FrameGetChild(tabs->GetTab(index), TAB_BUTTON_CHILD_CONTENT) : 0;
    }
    static LbRewards* Rewards(LbPage* page) {
        return LbRewardsGet(FrameGetChild(page->m_frameId, LB_PAGE_CHILD_REWARDS));
    }

    CTestContentArchive m_archive;
    CTestStrings m_strings;
    RandomContext m_random{};
    void* m_savedRandom = nullptr;
    CharClient::CCharacter* m_hero = nullptr;
    uint32_t m_prompt = 0;
};

// Three boards give three tabs in board order: the first, whose reward
// links two masteries (one done), gets the mastery tab reading "1/2"; a
// board without rewards or whose reward holds no mastery gets a text tab.
// The description shows in the tab colour; before the portal's board the
// table is the header and one divider; the header names the rank, the name
// and the first five of seven columns.
TEST_F(LbPageTest, TheAdventuresBoardsGetTabsAMasteryCountAndAHeader) {
    ASSERT_TRUE(m_hero->GetPlayer()->GetAchievementMgr().SetDoneBit(LB_MASTERY_DONE));
    LbPage* page = Open(ADV_MODE_OFFER);
    ASSERT_NE(page, nullptr);
    const Tabs* tabs = TabsGet(FrameGetChild(page->m_frameId, LB_PAGE_CHILD_TABS));
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->GetTabCount(), 3u);
    EXPECT_EQ(tabs->GetSelected(), 0);
    auto* mastery = static_cast<AdvLeaderboardTab*>(FrameGetInstance(TabContent(page, 0)));
    ASSERT_NE(mastery, nullptr);
    EXPECT_EQ(mastery->GetCount().count, 2u);
    EXPECT_EQ(mastery->GetCount().done, 1u);
    EXPECT_EQ(Text(FrameGetChild(mastery->m_frameId, ADV_TAB_CHILD_NAME)), u"Fastest");
    EXPECT_EQ(Text(FrameGetChild(mastery->m_frameId, ADV_TAB_CHILD_COUNT)), u"1/2");
    EXPECT_NE(FrameGetChild(mastery->m_frameId, ADV_TAB_CHILD_ICON), 0u);
    for (unsigned board : {1u, 2u})
        EXPECT_EQ(Text(TabContent(page, board)), board == 1 ? u"Weekly" : u"Laps");
    const uint32_t description = FrameGetChild(page->m_frameId, LB_PAGE_CHILD_DESCRIPTION);
    EXPECT_TRUE(FrameIsShown(description));
    EXPECT_EQ(Text(description), u"Race the gulls.");

    ASSERT_EQ(page->GetRows().Count(), 2u);
    EXPECT_TRUE(page->GetRows()[1].divider);
    const uint32_t list = FrameGetChild(page->m_frameId, LB_PAGE_CHILD_ROWS);
    const uint32_t header = CtlFrameListGetItemFrameId(list, 0);
    std::vector<std::u16string> cells;
    for (uint32_t code = LB_ENTRY_CHILD_RANK; code <= LB_ENTRY_CHILD_CELLS_END; ++code)
        cells.push_back(Text(FrameGetChild(header, code)));
    EXPECT_EQ(cells, (std::vector<std::u16string>{u"Rank", u"Name", u"C1", u"C2", u"C3", u"C4", u"C5", u""}));
    // The row is at least 400 wide and the columns line up on the shared grid.
    EXPECT_GE(FrameGetSize(header).x, LB_ENTRY_MIN_WIDTH);
    EXPECT_GT(page->GetGrid()->GetColumnWidth(LB_ENTRY_CHILD_NAME), 0);
}

// The first board's tiers give two tiles (the mastery reward's pelt and the
// pelt itself), none earned without the portal's board; the second board's
// only tier has no reward, so the strip hides; the third shows one tile.
// The dialog manager's mode has only the close button.
TEST_F(LbPageTest, EachTabShowsItsBoardsRewardTiles) {
    LbPage* page = Open(ADV_MODE_DIALOG);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(static_cast<CtlPrompt*>(FrameGetInstance(m_prompt))->GetButtonFrame(ADV_RESULT_JOIN), 0u);
    struct Case {
        unsigned board, tiles;
        bool shown;
    } const cases[] = {{0, 2, true}, {1, 0, false}, {2, 1, true}};
    for (const Case& c : cases) {
        TabsGet(FrameGetChild(page->m_frameId, LB_PAGE_CHILD_TABS))->Select(static_cast<int32_t>(c.board));
        Update();
        EXPECT_EQ(page->GetShownBoard(), c.board);
        ASSERT_NE(Rewards(page), nullptr);
        EXPECT_EQ(Rewards(page)->TileCount(), c.tiles) << c.board;
        EXPECT_EQ(FrameIsShown(Rewards(page)->m_frameId), c.shown) << c.board;
    }
    TabsGet(FrameGetChild(page->m_frameId, LB_PAGE_CHILD_TABS))->Select(0);
    const uint32_t list = FrameGetChild(Rewards(page)->m_frameId, LB_REWARDS_CHILD_LIST);
    auto* hlist = static_cast<HorizontalList*>(FrameGetInstance(list));
    ASSERT_NE(hlist, nullptr);
    for (uint32_t i = 0; i < 2; ++i) {
        LbRewardTier* tile = LbRewardTierGet(FrameGetChild(hlist->View()->m_frameId, i));
        ASSERT_NE(tile, nullptr) << i;
        EXPECT_FALSE(tile->IsEarned());
        EXPECT_EQ(Text(FrameGetChild(tile->m_frameId, LB_TIER_CHILD_TEXT)), i ? u"20" : u"10");
        EXPECT_NE(FrameGetChild(tile->m_frameId, LB_TIER_CHILD_ITEM), 0u) << i;
        EXPECT_FALSE(FrameIsShown(FrameGetChild(tile->m_frameId, LB_TIER_CHILD_EARNED)));
    }
}

// A tile of a reward definition shows the coins it pays at the hero's
// level (a tenth of the level's reward here) and the button of the first
// achievement it links; a definition paying no share shows no meter, and
// an item no meter and no button. The button opens the hero dialog's
// achievements tab. An earned tile gets the burst over its item.
TEST_F(LbPageTest, RewardTilesShowCoinsTheAchievementButtonAndTheBurst) {
    LbPage* page = Open(ADV_MODE_DIALOG);
    ASSERT_NE(page, nullptr);
    const auto tile = [&](uint32_t index) {
        const uint32_t list = FrameGetChild(Rewards(page)->m_frameId, LB_REWARDS_CHILD_LIST);
        auto* hlist = static_cast<HorizontalList*>(FrameGetInstance(list));
        return hlist ? LbRewardTierGet(FrameGetChild(hlist->View()->m_frameId, index)) : nullptr;
    };
    const uint32_t levelReward = static_cast<uint32_t>(ConstGetExperienceForContent(LB_HERO_LEVEL + 1) -
                                                       ConstGetExperienceForContent(LB_HERO_LEVEL));
    struct Case {
        unsigned board, index;
        uint32_t coins;
        bool button;
    } const cases[] = {{0, 0, (levelReward + 5) / 10, true}, {0, 1, 0, false}, {2, 0, 0, true}};
    for (const Case& c : cases) {
        TabsGet(FrameGetChild(page->m_frameId, LB_PAGE_CHILD_TABS))->Select(static_cast<int32_t>(c.board));
        Update();
        LbRewardTier* t = tile(c.index);
        ASSERT_NE(t, nullptr) << c.board << "/" << c.index;
        Meter* coins = MeterGet(FrameGetChild(t->m_frameId, LB_TIER_CHILD_COINS));
        EXPECT_EQ(coins != nullptr, c.coins != 0) << c.board << "/" << c.index;
        if (coins) {
            EXPECT_EQ(Text(coins->Text()), Number(c.coins));
        }
        EXPECT_EQ(FrameGetChild(t->m_frameId, LB_TIER_CHILD_ACHIEVEMENT) != 0, c.button) << c.board << "/" << c.index;
        EXPECT_EQ(FrameGetChild(t->m_frameId, LB_TIER_CHILD_ATTENTION), 0u);
    }
    // The button's press: the achievements tab of the hero dialog.
    LbRewardTier* first = tile(0);
    ASSERT_NE(first, nullptr);
    CDialogManager* dialogs = DialogManagerGet();
    const int32_t tab = dialogs->GetDialogValue(DIALOG_VALUE_HERO_TAB);
    FrameNotify(FrameGetChild(first->m_frameId, LB_TIER_CHILD_ACHIEVEMENT), CTL_BTN_NOTIFY_CLICKED, 0, nullptr);
    EXPECT_EQ(dialogs->GetDialogValue(DIALOG_VALUE_HERO_TAB), static_cast<int32_t>(LB_TIER_HERO_TAB_ACHIEVEMENTS));
    // The process's services keep no trace of the press for later tests.
    dialogs->SetDialogValue(DIALOG_VALUE_HERO_TAB, tab);
    AchievementUiManager()->ClearSelection();
    // Earned: the mark, the teal tint and the burst, standing on the item.
    const uint8_t* tier = LbTier(LbBoard(Def(), 2), 0);
    first->Setup(Def(), tier, true);
    Update();
    EXPECT_TRUE(FrameIsShown(FrameGetChild(first->m_frameId, LB_TIER_CHILD_EARNED)));
    const uint32_t burst = FrameGetChild(first->m_frameId, LB_TIER_CHILD_ATTENTION);
    ASSERT_NE(burst, 0u);
    const Rect2f item = FrameGetRect(FrameGetChild(first->m_frameId, LB_TIER_CHILD_ITEM)), at = FrameGetRect(burst);
    EXPECT_NEAR((at.x0 + at.x1) / 2, (item.x0 + item.x1) / 2, 1);
    EXPECT_NEAR((at.y0 + at.y1) / 2, (item.y0 + item.y1) / 2, 1);
}

// The level's coin reward: a character above the highest player level is
// reported and paid as one of that level; a level without reward pays none.
TEST_F(LbPageTest, RewardCoinsFollowTheLevel) {
    const void* reward = ContentContext()->FindByDataId(Content::CONTENT_TYPE_REWARD, LB_REWARD_MASTERY);
    ASSERT_NE(reward, nullptr);
    EXPECT_EQ(LbRewardCoins(reward, 0), 0u);
    EXPECT_EQ(LbRewardCoins(nullptr, 40), 0u);
    const uint32_t top = LbRewardCoins(reward, CHAR_MAX_LEVEL_PLAYER);
    EXPECT_GT(top, LbRewardCoins(reward, 40));
    EXPECT_EQ(LbRewardCoins(reward, CHAR_MAX_LEVEL_PLAYER + 5), top);
}

// A prompt without a definition has no leaderboard and takes no room.
TEST_F(LbPageTest, APromptWithoutADefinitionHasNoLeaderboard) {
    m_prompt = AdvPromptOpen(m_parent, 25, ADV_MODE_DIALOG, u"The Gull Race", nullptr);
    Update();
    const uint32_t content = static_cast<CtlPrompt*>(FrameGetInstance(m_prompt))->GetContentFrame();
    EXPECT_EQ(FrameGetChild(content, ADV_PAGE_CHILD_LEADERBOARD), 0u);
    EXPECT_EQ(FrameGetNativeSizeOrZero(content).y, 0);
}

// The columns' value formats: signed integers by their low 32 bits, reals
// with one decimal, a percentage; an unknown format is reported and empty.
TEST_F(LbPageTest, ValuesTakeTheirColumnsFormat) {
    struct Case {
        uint32_t type;
        int64_t value;
        double real;
        std::u16string shown;
    } const cases[] = {
        {LB_VALUE_INTEGER, 1234, 0, u"1,234"},
        {LB_VALUE_INTEGER, -5, 0, u"-5"},
        {LB_VALUE_INTEGER, 0x100000007ll, 0, u"7"},
        {LB_VALUE_REAL, 0, 12.34, u"12.3"},
        {LB_VALUE_PERCENT, 0, 99.95, u"100.0%"},
    };
    const uint32_t text = FrameCreate(m_parent, 0, 40, CtlTextProc, nullptr);
    for (const Case& c : cases) {
        CtlTextSetCodedText(text, LbIntFormatValue(c.type, c.value, c.real, true).c_str());
        EXPECT_EQ(Text(text), c.shown) << c.type << " " << c.value;
    }
    FrameDestroyIfValid(text);
    const unsigned reports = DataCheckGetFailures();
    EXPECT_EQ(LbIntFormatValue(9, 1, 1, true), u"");
    EXPECT_EQ(DataCheckGetFailures(), reports + 1);
}

}  // namespace
}  // namespace Ui
