// Today's daily achievements over a small content: the dailies button's
// count towards the day's meta achievement (a new day recounts, bad content
// leaves the badge as it was), the list's tabs (access masks, the featured
// and complete entries, a category that does not rotate), the opening tab,
// and the daily achievement dialog with its rows.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Vara/Char/CharAchievement.h"
#include "Vara/Char/Cli/CharCliAchieve.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentTypes.h"
#include "Vara/Content/ContentWrite.h"
#include "Core/Basics/StrGuid.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Services/AchievementManager/AchManager.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Ui/Widgets/Achievements/AchEntry.h"
#include "Vara/Ui/Widgets/Common/AlertIcon/AlertIcon.h"
#include "Vara/Ui/Widgets/DailyAchievementDialog/DailyAchievementDialog.h"
#include "Vara/Ui/Widgets/DailyLogin/DlAchievements.h"
#include "Vara/Ui/Widgets/QuickLaunch/QlButtons.h"
#include "Vara/Ui/Widgets/QuickLaunch/QlTray.h"
#include "tests/Vara/Char/Cli/CharCliTestSupport.h"
#include "tests/Vara/Content/ContentTestArchive.h"
#include "tests/Vara/Content/ContentTestSupport.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace Ui {
namespace {

namespace CS = ContentSchema;
namespace AS = CharAchieveSchema;
namespace AchSchema = CharAchievementSchema;
namespace PS = CharProgressSchema;

// These rules are plain functions of their arguments, so they run without the fixture's content,
// player or frames. Expectations inside the loops don't stop at a failure, and the streamed inputs
// tell which row failed.
TEST(DlRules, TheOpeningTabTestsTheGameModeBeforeWvwAndCountsToGo) {
    const struct {
        bool map, otherMode, wvw;
        uint32_t tab;
    } cases[] = {
        {false, false, false, 0}, {true, false, false, 0}, {true, true, false, 1},
        {true, true, true, 1},  // another game mode wins over WvW
        {true, false, true, 2},   {false, true, true, 0},  // no map: the open world
    };
    for (const auto& c : cases)
        EXPECT_EQ(DlOpeningTab(c.map, c.otherMode, c.wvw), c.tab) << c.map << c.otherMode << c.wvw;
    // A tab's filter is one bit at the tab's index, so tab 0 gives 1 and tab 3 gives 1 << 3 = 8.
    // Index 4 is past the last tab and gives 0, a filter that shares no bit with an access mask.
    EXPECT_EQ(DlTabFilter(0), 1u);
    EXPECT_EQ(DlTabFilter(3), 8u);
    EXPECT_EQ(DlTabFilter(4), 0u);
    // The count is need minus progress: 3 needed with 1 made shows 2. Both are unsigned, so
    // progress past the need (3 and 5) has to be caught before the subtraction, which would
    // otherwise wrap to a huge count. A need of 0 hides the badge as well.
    const struct {
        uint32_t need, progress;
        bool shown;
        uint32_t count;
    } counts[] = {{3, 1, true, 2}, {3, 0, true, 3}, {3, 3, false, 0}, {3, 5, false, 0}, {0, 0, false, 0}};
    for (const auto& c : counts) {
        const QlDailiesCount got = QlDailiesDecide(c.need, c.progress);
        EXPECT_EQ(got.shown, c.shown) << c.need << " " << c.progress;
        EXPECT_EQ(got.count, c.count) << c.need << " " << c.progress;
    }
}

constexpr uint32_t DL_PACK = 7141;
// Data ids of two categories that share one rotation and one group. The first is given the
// rotating kind and the daily guid, the second neither.
constexpr uint32_t DL_CATEGORY = 1, DL_PLAIN_CATEGORY = 2;
// Day 0's entries: achievement id, access mask, target; 15 is featured, 16
// complete, 17 outside the level window (10..20 at level 40).
struct DlEntry {
    // The access mask holds the filter bits of the tabs that show the entry, and 0 means no
    // restriction. The target becomes the threshold of the achievement's single tier, so a count
    // equal to it completes the achievement.
    uint32_t id, access, target;
    bool featured = false, outside = false;
};
// The entries to be left out carry masks that would otherwise let them through: 15 and 17 have bit
// 1 and would show on tab 0, and 16 has mask 0 and would show on every tab. A list without them
// therefore proves the featured, level and completion tests, not the mask.
const DlEntry DAY0[] = {{11, 0, 10}, {12, 1, 5}, {13, 2, 2}, {14, 4, 3},
                        {15, 1, 1, true}, {16, 0, 1}, {17, 1, 4, false, true}, {18, 8, 2}};
// Days 1 and 2 both use this list, because the tests that reach those days look at the meta
// achievement and not at the rows.
const DlEntry DAY1[] = {{21, 0, 3}};
// The days' meta achievements: day 0 needs 3, day 1 needs 4 (tiers 2
// and 4: the last counts), day 2's has no tiers.
constexpr uint32_t META0 = 30, META1 = 31, META2 = 32;

// Fixture with a local player at level 40 on day 0 of a three-day rotation. The content is written
// to a temporary archive and loaded from there, so the tests go through the ordinary content
// lookups. Achievement 16 is already complete when a test body starts.
class DlAchievementsTest : public CharCliLocalOn<UiCtlTest> {
protected:
    // The order matters: the pack is written and loaded before the player joins, the rotation is
    // set on that player's achievement manager, and the closing Count needs both the player and
    // the loaded progress records.
    void SetUp() override {
        ContentTestStartup();
        CharCliLocalOn<UiCtlTest>::SetUp();
        ASSERT_TRUE(m_archive.Open(m_root + "/Dl.dat"));
        CContentPackBuilder pack(0);
        for (uint32_t type : {Content::CONTENT_TYPE_ACHIEVEMENT, AS::CONTENT_TYPE_CATEGORY, PS::CONTENT_TYPE_PROGRESS})
            pack.SetStandardTypeInfo(type);
        pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        (void)pack.AddBytes(8);
        // Builds an achievement with its progress record and returns the record's offset for use
        // in a slot. The progress record's data id is 100 + id, so achievement 12 counts in
        // progress 112; Count relies on the same sum.
        const auto achievement = [&](uint32_t id, std::vector<uint32_t> thresholds) {
            const uint32_t progress = pack.RecordOffset(pack.AddStandardRecord(PS::CONTENT_TYPE_PROGRESS, 0, nullptr, 0,
                                                                               100 + id, nullptr, nullptr, PS::RECORD_BYTES));
            pack.SetU32(progress + PS::DATA_TYPE, Content::PROGRESS_DATA_TYPE_COUNTER);
            pack.SetU32(progress + PS::LIFETIMES, 1u << 8);
            const uint32_t target = pack.AddBytes(PS::TARGET_BYTES);
            // The target is the last threshold, so tiers {2, 4} give 4. Without tiers it is 1,
            // since back() on an empty vector is undefined.
            pack.SetU32(target + PS::TARGET_VALUE, thresholds.empty() ? 1 : thresholds.back());
            pack.SetLocalSlot(progress + PS::TARGET, target);
            const uint32_t record = pack.RecordOffset(pack.AddStandardRecord(
                Content::CONTENT_TYPE_ACHIEVEMENT, 0, nullptr, 0, id, nullptr, nullptr, AS::RECORD_BYTES));
            pack.SetLocalSlot(record + AS::PROGRESS, progress);
            // Day 2's meta achievement comes with no thresholds and skips this block, which leaves
            // its tier slot and tier count unset. That is the bad content the dailies button has
            // to cope with.
            if (!thresholds.empty()) {
                const uint32_t tiers = pack.AddBytes(AS::TIER_BYTES * static_cast<uint32_t>(thresholds.size()));
                for (uint32_t i = 0; i < thresholds.size(); ++i) {
                    pack.SetU32(tiers + i * AS::TIER_BYTES + AS::TIER_THRESHOLD, thresholds[i]);
                    pack.SetU32(tiers + i * AS::TIER_BYTES + AS::TIER_COUNT_VALUE, 1);
                    pack.SetU32(tiers + i * AS::TIER_BYTES + AS::TIER_POINTS, 10);
                }
                pack.SetLocalSlot(record + AS::TIERS, tiers);
                pack.SetU32(record + AS::TIER_COUNT, static_cast<uint32_t>(thresholds.size()));
            }
            return record;
        };
        // Builds one day's set: an array of four-byte slots leading to the entries, the featured
        // entry and the meta achievement. It returns the set's offset, which goes into the
        // rotation's list.
        const auto day = [&](const DlEntry* entries, uint32_t count, uint32_t meta, std::vector<uint32_t> metaTiers) {
            const uint32_t slots = pack.AddBytes(4 * count);
            const uint32_t set = pack.AddBytes(AchSchema::SET_BYTES);
            for (uint32_t i = 0; i < count; ++i) {
                const uint32_t entry = pack.AddBytes(AS::ENTRY_BYTES);
                pack.SetLocalSlot(entry + AS::ENTRY_ACHIEVEMENT, achievement(entries[i].id, {entries[i].target}));
                // The player's level 40 lies outside 10..20 and inside 0..80, so the window alone
                // decides whether an entry is available.
                pack.SetU32(entry + AS::ENTRY_LEVEL_MIN, entries[i].outside ? 10 : 0);
                pack.SetU32(entry + AS::ENTRY_LEVEL_MAX, entries[i].outside ? 20 : 80);
                pack.SetU32(entry + AS::ENTRY_ACCESS, entries[i].access);
                pack.SetLocalSlot(slots + 4 * i, entry);
                // The featured slot points at the same entry that is already in the day's list, so
                // the list has to recognise it and drop it.
                if (entries[i].featured)
                    pack.SetLocalSlot(set + AchSchema::SET_FEATURED, entry);
            }
            pack.SetLocalSlot(set + CS::LIST_SLOT, slots);
            pack.SetU32(set + CS::LIST_COUNT, count);
            pack.SetLocalSlot(set + AchSchema::SET_META, achievement(meta, metaTiers));
            return set;
        };
        // Three slots of four bytes, in the order of the day keys the tests pass to SetRotation:
        // key 0 leads to META0, key 1 to META1 and key 2 to META2.
        const uint32_t sets = pack.AddBytes(3 * 4);
        pack.SetLocalSlot(sets, day(DAY0, std::size(DAY0), META0, {3}));
        pack.SetLocalSlot(sets + 4, day(DAY1, std::size(DAY1), META1, {2, 4}));
        pack.SetLocalSlot(sets + 8, day(DAY1, std::size(DAY1), META2, {}));
        const uint32_t rotation = pack.AddBytes(AchSchema::ROTATION_KIND + 4);
        pack.SetLocalSlot(rotation + CS::LIST_SLOT, sets);
        pack.SetU32(rotation + CS::LIST_COUNT, 3);
        Guid guid{};
        GuidFromStr(AS::DAILY_CATEGORY_GUID, &guid);
        const uint32_t category = pack.RecordOffset(pack.AddStandardRecord(AS::CONTENT_TYPE_CATEGORY, 0, &guid, 0, DL_CATEGORY,
                                                                           nullptr, nullptr, AS::CATEGORY_BYTES));
        // The kind is what makes the category list its rotation. The plain category below gets the
        // same rotation and group but not this value.
        pack.SetU32(category + AS::CATEGORY_KIND, AS::CATEGORY_KIND_ROTATING);
        pack.SetLocalSlot(category + AS::CATEGORY_ROTATION, rotation);
        // In a group of the achievement pages (an achievement of a category
        // without one counts as not yet touched: hidden).
        const uint32_t group = pack.AddBytes(AS::GROUP_BYTES);
        pack.SetLocalSlot(category + AS::CATEGORY_GROUP, group);
        // The same rotation under a plain category lists nothing.
        const uint32_t plain = pack.RecordOffset(pack.AddStandardRecord(AS::CONTENT_TYPE_CATEGORY, 0, nullptr, 0,
                                                                        DL_PLAIN_CATEGORY, nullptr, nullptr, AS::CATEGORY_BYTES));
        pack.SetLocalSlot(plain + AS::CATEGORY_ROTATION, rotation);
        pack.SetLocalSlot(plain + AS::CATEGORY_GROUP, group);
        ASSERT_TRUE(m_archive.Write(DL_PACK, pack));
        ASSERT_TRUE(CTestContentArchive::Load(DL_PACK));
        CharClient::CCharacter* hero = JoinLocalPlayer(1, 40);
        ASSERT_NE(hero, nullptr);
        m_player = Context()->GetControlledPlayer();
        ASSERT_NE(m_player, nullptr);
        m_player->GetAchievementMgr().SetRotation(0, 0, {3600, 0, 0}, 40, 40);
        TextSetMaxTextId(TEXT_MAX_TEXT_STRS);
        TextSetSource(&m_strings.Source());
        AchievementUiManager()->EnterVara();
        Count(16, 1);  // complete
        FrameSetPosSize(m_parent, Coord2f{0, 0}, Coord2f{1024, 768});
    }
    // Takes things down roughly in reverse of SetUp: frames go while the achievement manager,
    // player and content still exist, and the content is released before its archive closes. The
    // text source comes from the member m_strings, so it is cleared before the fixture is
    // destroyed.
    void TearDown() override {
        FrameDestroyIfValid(m_frame);
        Update();
        AchievementUiManager()->LeaveVara();
        TextSetSource(nullptr);
        CharCliLocalOn<UiCtlTest>::TearDown();
        ContentReleaseCommon();
        m_archive.Close();
    }
    // The progress of an achievement's counter (as message 372 sets it).
    void Count(uint32_t achievementId, uint32_t value) {
        // A failed ASSERT here returns from this helper alone: the notification is skipped and the
        // calling test carries on.
        ASSERT_TRUE(m_player->GetProgressMgr().SetCounts(CharClient::ProgressDefFind(100 + achievementId), &value, 1));
        // The counter is set before the notification, so that whoever reacts to it, such as the
        // dailies button or the dialog's list, reads the new value. The notification takes the
        // achievement's id, not the progress record's.
        m_player->GetAchievementMgr().NotifyAchievement(achievementId);
    }
    // Returns the data ids in the order the list function gave them, so comparing with an expected
    // vector checks the order as well as the contents.
    std::vector<uint32_t> Listed(uint32_t category, uint32_t filter) {
        TArray<const void*> listed{8};
        DlListedAchievements(m_player->GetAchievementMgr(),
                             ContentContext()->FindByDataId(AS::CONTENT_TYPE_CATEGORY, category), filter, &listed);
        std::vector<uint32_t> ids;
        for (const void* achievement : listed)
            ids.push_back(CharClient::ProgressContentU32(achievement, CS::RECORD_DATA_ID));
        return ids;
    }
    // The badge's count (the number its text is coded with), or -1 while
    // it is hidden.
    int Badge(CQlButtonDailies* button) {
        const uint32_t badge = button->GetBadge();
        if (!badge || !FrameIsVisible(badge))
            return -1;
        TArray<char16_t> coded;
        CtlTextGetCodedText(static_cast<AlertIcon*>(FrameGetInstance(badge))->GetText(), &coded);
        const std::u16string text = coded.Count() ? std::u16string(coded.Data()) : std::u16string();
        // The coded text is compared with the encoding of each number from 1 to 9, which avoids
        // decoding it. A visible badge with other text gives 0, a result distinct from the -1 of a
        // hidden one.
        for (uint32_t n = 1; n < 10; ++n)
            if (text == TextEncodeStrWithParams(ALERT_ICON_TEXT_NUMBER, {TextParam::Number(1, n)}).words)
                return static_cast<int>(n);
        return 0;
    }

    CTestContentArchive m_archive;
    CTestStrings m_strings;
    CharClient::CPlayer* m_player = nullptr;
    // The frame under test, or 0 if there is none. Keeping it here lets TearDown destroy it even
    // when an ASSERT leaves the test early.
    uint32_t m_frame = 0;
};

TEST_F(DlAchievementsTest, TheListShowsEachTabsAchievementsWithoutTheFeaturedCompleteOrUnavailable) {
    // Mask 0 (11) on every tab; 15 featured, 16 complete and 17 outside
    // its level window never; the fourth tab has 18 alone of its own.
    const struct {
        uint32_t tab;
        std::vector<uint32_t> ids;
    } cases[] = {{0, {11, 12}}, {1, {11, 13}}, {2, {11, 14}}, {3, {11, 18}}};
    for (const auto& c : cases)
        EXPECT_EQ(Listed(DL_CATEGORY, DlTabFilter(c.tab)), c.ids) << c.tab;
    // Done today, 12 leaves its tab.
    Count(12, 5);
    // Filter 1 is tab 0's. Achievement 12 has reached its target of 5, while 11 stands at 0 of 10
    // and stays.
    EXPECT_EQ(Listed(DL_CATEGORY, 1), (std::vector<uint32_t>{11}));
    // A category that does not rotate has no list.
    EXPECT_TRUE(Listed(DL_PLAIN_CATEGORY, 1).empty());
}

TEST_F(DlAchievementsTest, TheDailiesButtonCountsWhatTheDaysMetaStillNeedsAndANewDayRecounts) {
    m_frame = FrameCreate(m_parent, 0, QL_CHILD_DAILIES, QlButtonDailiesProc, nullptr);
    auto* button = static_cast<CQlButtonDailies*>(FrameGetInstance(m_frame));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetMetaAchievement(), META0);
    EXPECT_EQ(Badge(button), 3);
    // The meta achievement needs 3, so a count of 1 leaves 2. The badge is read without an Update
    // in between: the notification itself has to refresh it.
    Count(META0, 1);
    EXPECT_EQ(Badge(button), 2);
    Count(12, 5);  // another achievement's progress leaves the count
    EXPECT_EQ(Badge(button), 2);
    Count(META0, 3);  // the day is made
    EXPECT_EQ(Badge(button), -1);
    // The next day (key 1): its meta needs its last tier's 4.
    m_player->GetAchievementMgr().SetRotation(1, 0, {3600, 0, 0}, 40, 40);
    EXPECT_EQ(button->GetMetaAchievement(), META1);
    // META1 has no progress yet, so the badge shows 4 - 0 = 4. Taking the first tier instead of
    // the last would show 2.
    EXPECT_EQ(Badge(button), 4);
    // A day whose meta has no tiers is logged and leaves the badge as it was.
    m_player->GetAchievementMgr().SetRotation(2, 0, {3600, 0, 0}, 40, 40);
    // The button moves on to the new day's meta achievement even though its count can't be worked
    // out, so the 4 still on the badge is day 1's.
    EXPECT_EQ(button->GetMetaAchievement(), META2);
    EXPECT_EQ(Badge(button), 4);
}

TEST_F(DlAchievementsTest, TheDialogHoldsDialog12AndItsTabsChangeTheRows) {
    m_frame = FrameCreate(m_parent, 0, 1, DailyAchievementDialogProc, nullptr);
    FrameSetPosSize(m_frame, Coord2f{0, 0}, Coord2f{600, 600});
    auto* dialog = static_cast<DailyAchievementDialog*>(FrameGetInstance(m_frame));
    ASSERT_NE(dialog, nullptr);
    CDialogManager* dialogs = DialogManagerGet();
    ASSERT_NE(dialogs, nullptr);
    // Creating the frame is enough to mark the dialog as open; the test makes no separate call to
    // the dialog manager.
    EXPECT_TRUE(dialogs->IsDialogOpen(DAILY_ACHIEVEMENT_DIALOG_ID));
    DlAchievements* view = dialog->GetView();
    ASSERT_NE(view, nullptr);
    // No map: the open world's tab, three tabs, the buttons hidden.
    EXPECT_EQ(view->GetTabs()->GetCount(), 3u);
    EXPECT_EQ(view->GetTabs()->GetSelected(), 0u);
    EXPECT_FALSE(FrameIsVisible(FrameGetChild(view->m_frameId, DL_ACH_CHILD_ACCEPT)));
    // Reads the achievement ids from the row frames themselves, children 0 to count - 1 of the
    // list. The Update comes first so that pending rebuilds and layout are done before the rows
    // are measured. Each call also checks the size of every row.
    const auto rows = [&] {
        Update();
        std::vector<uint32_t> ids;
        DlAchievementList* list = view->GetList();
        for (uint32_t i = 0; i < list->GetCount(); ++i) {
            const uint32_t row = FrameGetChild(list->m_frameId, i);
            const Rect2f r = FrameGetRect(row);
            EXPECT_FLOAT_EQ(r.x1 - r.x0, DL_ENTRY_WIDTH);
            EXPECT_FLOAT_EQ(r.y1 - r.y0, DL_ENTRY_HEIGHT);
            ids.push_back(CharClient::ProgressContentU32(static_cast<CAchEntry*>(FrameGetInstance(row))->GetAchievement(),
                                                         CS::RECORD_DATA_ID));
        }
        return ids;
    };
    EXPECT_EQ(rows(), (std::vector<uint32_t>{11, 12}));
    // A click on the PvP tab.
    FrameNotify(FrameGetChild(view->GetTabs()->m_frameId, 1), CTL_BTN_NOTIFY_CLICKED, 0, nullptr);
    EXPECT_EQ(view->GetTabs()->GetSelected(), 1u);
    EXPECT_EQ(rows(), (std::vector<uint32_t>{11, 13}));
    // A listed achievement done rebuilds the list.
    Count(11, 10);
    // Achievement 11 has a target of 10 and is now complete. The rebuilt list keeps to the
    // selected tab, where 13 with mask 2 is what remains.
    EXPECT_EQ(rows(), (std::vector<uint32_t>{13}));
    FrameDestroy(m_frame);
    // The frame is already destroyed, so the id is cleared to keep TearDown from acting on a stale
    // one.
    m_frame = 0;
    Update();
    EXPECT_FALSE(dialogs->IsDialogOpen(DAILY_ACHIEVEMENT_DIALOG_ID));
}

}  // namespace
}  // namespace Ui
