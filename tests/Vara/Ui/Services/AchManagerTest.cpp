// The achievement UI manager over the controlled player's achievement
// manager and a small content: the watch list kept in the UI context, the
// sort orders, the selection events, and the name index decoded through the
// text engine.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Core/Basics/DataCheck.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Services/AchievementManager/AchManager.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/UiContext.h"
#include "tests/Engine/Text/TextTestSupport.h"
#include "tests/Support/TestLines.h"
#include "tests/Vara/Char/Cli/CharCliProgressFixture.h"

namespace {

namespace AS = CharAchieveSchema;

// Records the manager's notifications as plain text in arrival order, so a test compares both what
// was told and in which order. Where a change carries two ids the new one is written first:
// "achievement 2 6" means 2 replaced 6.
class CAchLines final : public Ui::IAchievementUiManagerNotify, public CTestLines {
public:
    void OnAchievementChanged(uint32_t id, uint32_t old) override { Add("achievement", id, old); }
    void OnMetaAchievementChanged(uint32_t id, uint32_t old) override { Add("meta", id, old); }
    void OnCategoryChanged(int32_t id, int32_t old) override { Add("category", id, old); }
    void OnSearchIndexReady() override { lines.push_back("index ready"); }
    void OnWatchChanged(uint32_t id, bool watched) override { Add(watched ? "watch" : "unwatch", id); }
    // Only the count is written down; the ids themselves have to be checked through the list or
    // the stored slots.
    void OnWatchListReplaced(const uint32_t*, unsigned count) override { Add("replaced", count); }
    void OnCategorySelected(int32_t category, uint32_t id) override { Add("category selected", category, id); }
    void OnAchievementSelected(int32_t category, uint32_t id) override { Add("selected", category, id); }
    void OnMetaMemberSelected(int32_t category, uint32_t meta, uint32_t id) override {
        Add("member selected", category, meta, id);
    }
    void OnSortOrderChanged() override { lines.push_back("sort"); }

private:
    // The fold puts a space before each value, so Add("meta", 5, 0) gives "meta 5 0". Negative
    // categories keep their sign, as in "category -1 10".
    template <class... A>
    void Add(const char* what, A... values) {
        std::string line = what;
        ((line += " " + std::to_string(values)), ...);
        lines.push_back(line);
    }
};

// The test's strings, delivered only once the test lets them go: the
// decodes of a build stay outstanding until then.
class CHeldSource final : public ITextSource {
public:
    // Keeps a bare pointer and does not own the inner source, which must outlive this object.
    explicit CHeldSource(ITextSource* inner) : m_inner(inner) {}
    // Requests pass through even while held; only their delivery waits, so a decode counts as
    // started but cannot finish.
    void Request(unsigned language, uint32_t id, TextDecodeRequest* request) override {
        m_inner->Request(language, id, request);
    }
    // Time that passes while held is dropped, not saved up for the inner source.
    void Advance(uint32_t elapsedMs) override {
        if (!held)
            m_inner->Advance(elapsedMs);
    }
    bool IsLanguage(unsigned language) override { return m_inner->IsLanguage(language); }
    bool held = true;

private:
    ITextSource* m_inner;
};

constexpr uint32_t ACH_TEST_VALUE = 60, ACH_TEST_GROUP = 70, ACH_TEST_CATEGORY = 10;
constexpr uint32_t ACH_TEST_NAMED = 24;             // achievements 1-24 carry names
constexpr uint32_t ACH_TEST_HIDDEN = 30;            // asks for progress and has none
constexpr uint32_t ACH_TEST_COMPLETABLE = 40;       // no name; one tier at 10
// Ids 1 to 6. The names differ by case, by prefix ("Alp" and "Alpha"), by a full-width letter and
// by a character that needs a surrogate pair, so each ordering rule of the index has a pair to
// show it.
const std::u16string ACH_TEST_NAMES[] = {u"Zephyr", u"alpha", u"Alpha", u"\uFF21 wide", u"\U0001F600 face", u"Alp"};

// Ids start at 1. From 7 on, the letter steps by 7 modulo 26: id 7 gives 49 % 26 = 23, "Deed x",
// and id 8 gives "Deed e". The names therefore do not run in id order, and ids 7 to 24 get
// different letters.
std::u16string NameOf(uint32_t id) {
    if (id <= std::size(ACH_TEST_NAMES))
        return ACH_TEST_NAMES[id - 1];
    return u"Deed " + std::u16string(1, static_cast<char16_t>(u'a' + (id * 7) % 26));
}

// Builds one category with 26 achievements: 24 with names, the hidden one and the completable one.
// The text source starts held, so a name index begun by EnterVara stays unfinished until a test
// calls DrainDecodes.
class AchManager : public CharCliContentTest {
protected:
    void SetUp() override {
        CharCliContentTest::SetUp();
        UiReset();
        Ui::UiHooks hooks = {};
        // The hook does nothing, so preferences changed by a test go no further than the UI
        // context.
        hooks.setDirty = [](EPrefLocation, unsigned) {};
        Ui::UiSetHooks(hooks);
        TextSetMaxTextId(TEXT_MAX_TEXT_STRS);
        TextSetSource(&m_source);
        // The literal line passes its argument through unchanged, so a decoded name equals the
        // name in the content. The language test wraps it in brackets to make a rebuilt index
        // recognizable.
        m_strings.Set(0, UI_TEXT_LITERAL_LINE, u"%str1%");
        const uint32_t value = Progress(ACH_TEST_VALUE, Content::PROGRESS_DATA_TYPE_COUNTER, 1u << 8, 10);
        const uint32_t group = m_content.Record(2, ACH_TEST_GROUP, AS::GROUP_BYTES);
        std::vector<uint32_t> members;
        for (uint32_t id = 1; id <= ACH_TEST_NAMED; ++id) {
            const std::u16string name = NameOf(id);
            members.push_back(m_content.Record(Content::CONTENT_TYPE_ACHIEVEMENT, id, AS::RECORD_BYTES, nullptr,
                                               name.c_str()));
        }
        // This one has a name as well, so it takes a place in the name index although it is hidden
        // from view.
        const uint32_t hidden =
            m_content.Record(Content::CONTENT_TYPE_ACHIEVEMENT, ACH_TEST_HIDDEN, AS::RECORD_BYTES, nullptr, u"Secret");
        m_content.pack.SetU32(hidden + AS::FLAGS, AS::FLAG_UNTOUCHED_CHECK);
        members.push_back(hidden);
        // The first tier number is the amount needed: a count of 9 leaves the achievement open and
        // 10 completes it. Having no name, it is also the index's unnamed entry.
        members.push_back(m_content.AddAchievement({.id = ACH_TEST_COMPLETABLE, .progress = value, .tiers = {{10, 1, 5}}}));
        const uint32_t category = m_content.Record(AS::CONTENT_TYPE_CATEGORY, ACH_TEST_CATEGORY, AS::CATEGORY_BYTES);
        m_content.pack.SetLocalSlot(category + AS::CATEGORY_GROUP, group);
        // The category refers to its members through an array of four-byte slots, here 26 * 4 =
        // 104 bytes. Array and count must match, so both come from the size of the members vector.
        const uint32_t slots = m_content.pack.AddBytes(4 * static_cast<uint32_t>(members.size()));
        for (uint32_t i = 0; i < members.size(); ++i)
            m_content.pack.SetLocalSlot(slots + 4 * i, members[i]);
        m_content.pack.SetLocalSlot(category + AS::CATEGORY_ACHIEVEMENTS, slots);
        m_content.pack.SetU32(category + AS::CATEGORY_ACHIEVEMENT_COUNT, static_cast<uint32_t>(members.size()));
        // The records must all be in the pack by now, and the player joins only once the content
        // is loaded.
        ASSERT_TRUE(LoadContent());
        JoinLocalPlayer(1, 40);
        manager = Ui::AchievementUiManager();
        // Cleared before the listener is added, so whatever the clearing reports does not end up
        // in a test's lines.
        manager->ClearSelection();
        manager->AddNotify(&m_lines);
    }
    // The listener goes first, so the cleanup is not recorded. The manager is not owned by the
    // fixture, so its index and watch list are emptied here, and the text source is detached
    // before the member behind it is destroyed.
    void TearDown() override {
        manager->RemoveNotify(&m_lines);
        manager->LeaveVara();
        manager->ForgetSearchIndex();
        manager->SetWatchList(nullptr, 0);
        TextSetSource(nullptr);
        CharCliContentTest::TearDown();
    }
    // Lets the source go and turns the text engine until no decode is active, at most 8 times so
    // that a stuck decode cannot hang the test. The source stays released afterwards; a test that
    // needs it held again must set that itself.
    void DrainDecodes() {
        m_source.held = false;
        for (int i = 0; i < 8 && TextDecodeGetActiveCount(); ++i)
            TextAdvance(0);
    }
    // Reads the stored slot directly, past the manager's filtering, so unknown ids show up too.
    // Slot 0 is the newest watch and 0 marks an empty slot.
    static uint32_t Slot(unsigned i) { return UiContextGet()->GetTrackedAchievement(i); }

    Ui::CAchievementUiManager* manager = nullptr;
    CTestStrings m_strings;
    // Must be declared after m_strings, because members are built in declaration order and this
    // one takes the address of that object's source.
    CHeldSource m_source{&m_strings.Source()};
    CAchLines m_lines;
};

}  // namespace

TEST_F(AchManager, TheWatchListDropsItsOldestForATwentyFirstAndIgnoresUnknownIds) {
    manager->EnterVara();
    for (uint32_t id = 1; id <= 20; ++id)
        manager->SetWatched(id, true);
    // Throws away the lines of the twenty watches, so the next check sees only what the
    // twenty-first causes.
    m_lines.Take();
    EXPECT_EQ(Slot(0), 20u);
    EXPECT_EQ(Slot(19), 1u);

    // The oldest is reported gone before the new one is reported watched.
    manager->SetWatched(21, true);
    EXPECT_EQ(m_lines.Take(), (std::vector<std::string>{"unwatch 1", "watch 21"}));
    EXPECT_FALSE(manager->IsWatched(1));
    EXPECT_TRUE(manager->IsWatched(21));

    // An id the content does not know is not watched; unwatching an absent
    // id still tells the listeners.
    manager->SetWatched(999, true);
    manager->SetWatched(22, false);
    // Only the line for 22 appears, which also shows that the attempt to watch 999 told nobody.
    EXPECT_EQ(m_lines.Take(), std::vector<std::string>{"unwatch 22"});

    // Unwatching from the middle closes the gap.
    manager->SetWatched(10, false);
    EXPECT_EQ(m_lines.Take(), std::vector<std::string>{"unwatch 10"});
    TArray<uint32_t> list;
    manager->GetWatchList(&list);
    // After 21 pushed out 1 and 10 was removed, the list holds 21 to 11 and 9 to 2: 11 + 8 = 19
    // ids. The later ones moved up a slot, so the last slot is empty.
    ASSERT_EQ(list.Count(), 19u);
    EXPECT_EQ(list[0], 21u);
    EXPECT_EQ(list[18], 2u);
    EXPECT_EQ(Slot(19), 0u);

    // A replacement keeps the first 20 ids; the list reads up to an unknown.
    std::vector<uint32_t> ids = {5, 888, 6};
    for (uint32_t id = 1; id <= 20; ++id)
        ids.push_back(id);
    manager->SetWatchList(ids.data(), static_cast<unsigned>(ids.size()));
    // The count reported is the one passed in, 3 + 20 = 23, not the 20 that were kept.
    EXPECT_EQ(m_lines.Take(), std::vector<std::string>{"replaced 23"});
    // The kept ids are 5, 888, 6 and then 1 to 17, so slot 3 holds 1 and slot 19 holds 17.
    EXPECT_EQ(Slot(19), 17u);
    manager->GetWatchList(&list);
    EXPECT_EQ(list.Count(), 19u);  // 888 is skipped
    // IsWatched looks at the stored slots and does not ask the content, so it can say yes to an id
    // that GetWatchList leaves out.
    EXPECT_TRUE(manager->IsWatched(888));

    // Watching a watched id again changes nothing, and one unwatch ends it,
    // even in a stored list that holds it twice.
    manager->SetWatched(6, true);
    EXPECT_TRUE(m_lines.Take().empty());
    // Watching 6 again does not move it to the front either.
    EXPECT_EQ(Slot(0), 5u);
    EXPECT_EQ(Slot(19), 17u);
    // 5 is stored in slots 0 and 7. Both go, and 888 moves up into slot 0.
    manager->SetWatched(5, false);
    EXPECT_FALSE(manager->IsWatched(5));
    EXPECT_EQ(Slot(0), 888u);
}

// The slots are written straight into the UI context before EnterVara, as a list kept from earlier
// play would be. Entering removes 777, which the content lacks, and the hidden achievement, and
// keeps the others in order.
TEST_F(AchManager, EnteringPrunesUnknownAndHiddenWatchesAndCompletionUnwatches) {
    const uint32_t stored[] = {3, 777, ACH_TEST_HIDDEN, ACH_TEST_COMPLETABLE, 4};
    for (unsigned i = 0; i < std::size(stored); ++i)
        UiContextGet()->SetTrackedAchievement(i, stored[i]);
    manager->EnterVara();
    TArray<uint32_t> list;
    manager->GetWatchList(&list);
    EXPECT_EQ(std::vector<uint32_t>(list.begin(), list.end()), (std::vector<uint32_t>{3, ACH_TEST_COMPLETABLE, 4}));
    EXPECT_TRUE(m_lines.Take().empty());  // pruning tells nobody

    // Progress short of the tier keeps the watch; reaching it ends it.
    ASSERT_TRUE(FeedCounts(ACH_TEST_VALUE, {9}));
    // The new count is fed before the message that names the achievement, so the amount is in
    // place when that message is handled.
    ASSERT_TRUE(Feed(MsgPeerWriter(98).Packed(ACH_TEST_COMPLETABLE)));
    EXPECT_TRUE(manager->IsWatched(ACH_TEST_COMPLETABLE));
    ASSERT_TRUE(FeedCounts(ACH_TEST_VALUE, {10}));
    ASSERT_TRUE(Feed(MsgPeerWriter(98).Packed(ACH_TEST_COMPLETABLE)));
    EXPECT_FALSE(manager->IsWatched(ACH_TEST_COMPLETABLE));
    // Unlike pruning, completion is told to the listeners, and just once.
    EXPECT_EQ(m_lines.Take(), std::vector<std::string>{"unwatch " + std::to_string(ACH_TEST_COMPLETABLE)});
}

TEST_F(AchManager, SortOrdersStoreAndTellOnlyThePageThatShowsThem) {
    manager->EnterVara();
    struct Step {
        bool watchList;     // which order is set
        int32_t category;   // shown while it is set
        // The two orders accept different values: 3 is refused for achievements but stored for the
        // watch list, and 4 is accepted for achievements.
        uint32_t order;
        bool told;
        uint32_t achievementOrder, watchListOrder;
    } const steps[] = {
        {false, ACH_TEST_CATEGORY, 2, true, 2, 0},
        {false, ACH_TEST_CATEGORY, 2, false, 2, 0},                          // unchanged
        {false, ACH_TEST_CATEGORY, 3, false, 2, 0},                          // refused
        {true, ACH_TEST_CATEGORY, 3, false, 2, 3},                           // stored silently
        {true, Ui::ACHIEVEMENT_CATEGORY_WATCH_LIST, 1, true, 2, 1},
        {false, Ui::ACHIEVEMENT_CATEGORY_WATCH_LIST, 4, false, 4, 1},  // stored silently
    };
    // The steps build on each other: each row expects the orders left by the rows before it, so
    // rows cannot be moved or removed alone.
    for (const Step& s : steps) {
        manager->SelectCategoryOnly(s.category);
        // Drops the lines caused by selecting the category, leaving only those of the sort order.
        m_lines.Take();
        if (s.watchList)
            manager->SetWatchListSortOrder(s.order);
        else
            manager->SetAchievementSortOrder(s.order);
        EXPECT_EQ(m_lines.Take(), s.told ? std::vector<std::string>{"sort"} : std::vector<std::string>{})
            << s.order;
        EXPECT_EQ(manager->GetAchievementSortOrder(), s.achievementOrder);
        EXPECT_EQ(manager->GetWatchListSortOrder(), s.watchListOrder);
        // GetSortOrder answers for the page shown. In the fourth step the watch list's order
        // becomes 3, yet with the ordinary category open the answer stays 2.
        EXPECT_EQ(manager->GetSortOrder(),
                  s.category == Ui::ACHIEVEMENT_CATEGORY_WATCH_LIST ? s.watchListOrder : s.achievementOrder);
    }
}

TEST_F(AchManager, SelectionsSendTheirEventFirstAndThenWhatChanged) {
    manager->EnterVara();
    manager->SelectMetaMember(ACH_TEST_CATEGORY, 5, 6);
    // The announcement comes first, then category, achievement and meta achievement, each with its
    // new and its old id. The old ids are 0 because nothing was selected.
    EXPECT_EQ(m_lines.Take(), (std::vector<std::string>{"member selected 10 5 6", "category 10 0",
                                                        "achievement 6 0", "meta 5 0"}));
    // The same selection again changes nothing, but is still announced.
    manager->SelectMetaMember(ACH_TEST_CATEGORY, 5, 6);
    EXPECT_EQ(m_lines.Take(), std::vector<std::string>{"member selected 10 5 6"});
    // Selecting an achievement drops the meta achievement; by id the
    // category comes from the achievement manager.
    manager->SelectAchievementById(2);
    // No category line appears, since the category found for achievement 2 is the 10 already
    // selected.
    EXPECT_EQ(m_lines.Take(), (std::vector<std::string>{"selected 10 2", "achievement 2 6", "meta 0 5"}));
    // Setting a search text also selects the search category, -1, and drops the selected
    // achievement. The meta achievement was already 0, so it gets no line.
    manager->SetSearchText(u"alp");
    EXPECT_EQ(m_lines.Take(), (std::vector<std::string>{"category selected -1 0", "category -1 10",
                                                        "achievement 0 2"}));
    EXPECT_EQ(std::u16string(manager->GetSearchText()), u"alp");
    manager->ClearSelection();
    EXPECT_TRUE(m_lines.Take().empty());
    // Clearing resets the category without telling the listeners; code that shows the selection
    // must not wait for an event here.
    EXPECT_EQ(manager->GetCurrentCategory(), 0);

    // 0 counts as special too, although it is also the category left after clearing.
    for (int32_t id : {0, -1, -2, -3})
        EXPECT_TRUE(Ui::CAchievementUiManager::IsSpecialCategory(id)) << id;
    for (int32_t id : {1, -4, static_cast<int32_t>(ACH_TEST_CATEGORY)})
        EXPECT_FALSE(Ui::CAchievementUiManager::IsSpecialCategory(id)) << id;
    EXPECT_EQ(Ui::CAchievementUiManager::GetSpecialCategoryNameText(-3), 260302u);
    EXPECT_EQ(Ui::CAchievementUiManager::GetSpecialCategoryIcon(-2), 0x0104F867u);
    EXPECT_EQ(Ui::CAchievementUiManager::GetSpecialCategoryIcon(-1), 0u);
}

TEST_F(AchManager, TheNameIndexOrdersBySixteenBitUnitsWithUnnamedLast) {
    manager->EnterVara();
    EXPECT_FALSE(manager->IsSearchIndexReady());  // the decodes wait for the text source
    DrainDecodes();
    ASSERT_TRUE(manager->IsSearchIndexReady());
    // The index is ready as soon as the decodes are in, but the listeners hear of it only from the
    // next Advance. The second Advance adds no further line.
    EXPECT_TRUE(m_lines.Take().empty());
    manager->Advance();
    manager->Advance();
    EXPECT_EQ(m_lines.Take(), std::vector<std::string>{"index ready"});

    // The expected order: the names sorted as 16-bit units (the face's
    // surrogate pair comes before the wide letter), then the unnamed one.
    std::vector<std::pair<std::u16string, uint32_t>> named;
    for (uint32_t id = 1; id <= ACH_TEST_NAMED; ++id)
        named.push_back({NameOf(id), id});
    named.push_back({u"Secret", ACH_TEST_HIDDEN});
    // u16string compares by 16-bit unit, the order the index must follow.
    std::stable_sort(named.begin(), named.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < named.size(); ++i) {
        const uint32_t id = named[i].second;
        ASSERT_NE(manager->GetAchievementSearchName(id), nullptr) << id;
        EXPECT_EQ(std::u16string(manager->GetAchievementSearchName(id)), named[i].first);
        if (i && named[i - 1].first != named[i].first) {  // equal names may go either way
            EXPECT_GT(manager->GetAchievementNameOrder(id), manager->GetAchievementNameOrder(named[i - 1].second));
        }
    }
    // The face begins with the unit D83D, which is below the wide letter's FF21. By code point,
    // 1F600 against FF21, the order would be the reverse.
    EXPECT_LT(manager->GetAchievementNameOrder(5), manager->GetAchievementNameOrder(4));
    EXPECT_EQ(manager->GetAchievementSearchName(ACH_TEST_COMPLETABLE), nullptr);
    // The 24 named achievements and the hidden one take places 0 to 24, so the unnamed one gets
    // 25. An id the content lacks gets -1 instead.
    EXPECT_EQ(manager->GetAchievementNameOrder(ACH_TEST_COMPLETABLE), static_cast<int32_t>(named.size()));
    EXPECT_EQ(manager->GetAchievementNameOrder(999), -1);

    // Leaving keeps the index; entering again does not rebuild it.
    manager->LeaveVara();
    manager->EnterVara();
    EXPECT_TRUE(manager->IsSearchIndexReady());
    // The report belongs to a finished build, not to entering, so a second entry with the index
    // kept stays silent.
    manager->Advance();
    EXPECT_TRUE(m_lines.Take().empty());
}

TEST_F(AchManager, ALanguageChangeDuringTheBuildStartsAgainAndTellsOnce) {
    manager->EnterVara();
    ASSERT_FALSE(manager->IsSearchIndexReady());
    // The new language's texts arrive for the second build only.
    m_strings.Set(0, UI_TEXT_LITERAL_LINE, u"[%str1%]");
    // The language changes while the first build's decodes are still outstanding, so that build
    // must end without a report of its own.
    UiContextGet()->SetLanguageText(UiContextGet()->GetLanguageText() + 1);
    DrainDecodes();
    ASSERT_TRUE(manager->IsSearchIndexReady());
    manager->Advance();
    manager->Advance();
    EXPECT_EQ(m_lines.Take(), std::vector<std::string>{"index ready"});
    EXPECT_EQ(std::u16string(manager->GetAchievementSearchName(1)), u"[Zephyr]");

    // A change after the build is one more rebuild and one more report.
    m_source.held = true;
    UiContextGet()->SetLanguageText(UiContextGet()->GetLanguageText() + 1);
    DrainDecodes();
    manager->Advance();
    EXPECT_EQ(m_lines.Take(), std::vector<std::string>{"index ready"});
    // Out of play the language is not followed.
    manager->LeaveVara();
    UiContextGet()->SetLanguageText(UiContextGet()->GetLanguageText() + 1);
    // Had the change been followed, the index would have been dropped for a rebuild and would not
    // be ready here.
    EXPECT_TRUE(manager->IsSearchIndexReady());
}

TEST_F(AchManager, VisibilityFollowsTheFlagsAndWithoutAPlayerAnswersNone) {
    manager->EnterVara();
    const Content::CContext* content = ContentContext();
    const void* hidden = content->FindByDataId(Content::CONTENT_TYPE_ACHIEVEMENT, ACH_TEST_HIDDEN);
    const void* plain = content->FindByDataId(Content::CONTENT_TYPE_ACHIEVEMENT, 1);
    const void* category = content->FindByDataId(AS::CONTENT_TYPE_CATEGORY, ACH_TEST_CATEGORY);
    EXPECT_TRUE(manager->IsAchievementHidden(hidden, nullptr));
    EXPECT_FALSE(manager->IsAchievementHidden(plain, nullptr));
    // One hidden member does not hide the category, which still has others to show.
    EXPECT_FALSE(manager->IsCategoryHidden(category));
    EXPECT_FALSE(manager->IsCategoryHiddenUntilProgress(category));
    manager->SelectCategoryOnly(ACH_TEST_CATEGORY);
    EXPECT_NE(manager->GetCurrentCategoryGroup(), nullptr);
    manager->SelectCategoryOnly(Ui::ACHIEVEMENT_CATEGORY_WATCH_LIST);
    // The watch list is not a content category, so it has no group, while the ordinary category
    // has the one linked in SetUp.
    EXPECT_EQ(manager->GetCurrentCategoryGroup(), nullptr);

    // Without the player the questions are answered and logged, not asserted.
    manager->LeaveVara();
    // Taken before the calls made without a player, because the counter runs on; the test compares
    // the difference, three in all.
    const unsigned checks = DataCheckGetFailures();
    // The same achievement was hidden while the player was there. Without one the answer is false,
    // so a caller cannot take false as proof that it may be shown.
    EXPECT_FALSE(manager->IsAchievementHidden(hidden, nullptr));
    EXPECT_FALSE(manager->IsCategoryHidden(nullptr));
    manager->SelectAchievementById(1);
    EXPECT_EQ(manager->GetCurrentCategory(), 0);
    EXPECT_EQ(DataCheckGetFailures(), checks + 3);
}
