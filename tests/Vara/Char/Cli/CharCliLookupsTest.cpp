// The character context's content lookups and what reads them: the
// collection of an item, the reward tiers in point order, achievements with
// their categories (the achievement manager's category, rotation, item-set
// and unlock questions, the summary's permanent categories), and the
// challenge points and tasks of the map layout. The content is written by
// the test, with a faulty record of each kind that must be logged and left
// out.

#include <cstring>

#include "Core/Basics/DataCheck.h"
#include "Vara/Char/CharAchievement.h"
#include "Vara/Char/Cli/CharCliAccount.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliLookups.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliSkillMgr.h"
#include "Vara/Char/Cli/CharCliStats.h"
#include "Vara/Char/Cli/CharCliSummary.h"
#include "Vara/Char/Cli/CharCliSummarySource.h"
#include "Vara/Content/ContentConfig.h"
#include "tests/Vara/Char/Cli/CharCliProgressFixture.h"

namespace {

using namespace CharClient;
namespace AS = CharAchieveSchema;
namespace ML = CharMapLayoutSchema;

constexpr uint32_t OUTSIDE = 0x7FFFFF00;  // a slot past the content

// Only the first word varies, so equal numbers give equal Guids and a test can rebuild the Guid of
// a challenge from its number alone.
Guid GuidOf(uint32_t n) {
    Guid guid;
    const uint32_t words[4] = {n, 0x11111111, 0x22222222, 0x33333333};
    std::memcpy(&guid, words, sizeof guid);
    return guid;
}

// Keeps the ids in the order raised, so a test can compare the whole sequence and not just see
// that something came.
class CAchieveEvents : public IAchievementMgrNotify {
public:
    void OnAchievementEvent(uint32_t id) override { events.push_back(id); }
    std::vector<uint32_t> events;
};

// Holds the latest event only; count tells whether there were others before it.
class CChallengeEvents : public ISkillMgrNotify {
public:
    void OnChallengeChanged(const Guid& challenge, const void* record) override {
        std::memcpy(&last, &challenge, sizeof last);
        lastRecord = record;
        ++count;
    }
    Guid last{};
    const void* lastRecord = nullptr;
    int count = 0;
};

// SetUp writes the records into the pack, loads them and joins a player; the tests then query the
// lookups directly or through the player's managers. Expected numbers in the tests follow from the
// records built here, so a change to one builder can shift counts in several tests.
class CharCliContentLookups : public CharCliContentTest {
protected:
    // A bit of the lifetimes mask, not the lifetime's number. Other lifetimes are written as 1u <<
    // 4 and 1u << 5 below.
    static constexpr uint32_t ACCOUNT = 1u << PROGRESS_LIFETIME_ACCOUNT;
    static constexpr uint32_t VALUE = 60, DAILY_VALUE = 61, SET_BITS = 62, PERMANENT = 63, CHALLENGES = 64;
    static constexpr uint32_t PROFESSION = 3;

    void SetUp() override {
        CharCliContentTest::SetUp();
        for (uint32_t type : {2u, 7u, 47u, 48u, 61u, 228u, 255u, 338u})
            pack().SetStandardTypeInfo(type);
        // Comes first because the achievements link to the pack offsets kept in m_items.
        BuildItemsAndRewardTiers();
        BuildAchievements();
        BuildMapLayout();
        BuildProfession();
        ASSERT_TRUE(LoadContent());
        // The managers the tests use belong to the player, so they are fetched only after the
        // content is loaded and the player has joined.
        JoinLocalPlayer(1, 40);
        m_player = Context()->GetControlledPlayer();
        m_achievements = &m_player->GetAchievementMgr();
    }
    void TearDown() override {
        // The requirements are set globally and outlive the fixture. Without the reset, a later
        // test would not start with every tier open.
        CharSkillSetTierRequirements(0, 0, 0);
        CharCliContentTest::TearDown();
    }

    CContentPackBuilder& pack() { return m_content.pack; }
    // Writes an array of four-byte slots and returns its offset. Two targets take 12 bytes: slots
    // at 0 and 4, and four spare bytes that keep the request above zero for an empty list.
    uint32_t Slots(const std::vector<uint32_t>& targets) {
        const uint32_t slots = pack().AddBytes(static_cast<uint32_t>(targets.size()) * 4 + 4);
        for (uint32_t i = 0; i < targets.size(); ++i) {
            // OUTSIDE is no offset in the pack, so it is written as a raw number and stays a slot
            // that leads nowhere.
            if (targets[i] == OUTSIDE)
                pack().SetU32(slots + 4 * i, OUTSIDE);
            else
                pack().SetLocalSlot(slots + 4 * i, targets[i]);
        }
        return slots;
    }
    // Fills the pair of fields by which a record refers to a list: the slot of the array and the
    // number of entries. The count includes OUTSIDE entries, so the reader has to meet them.
    void List(uint32_t record, uint32_t slotOffset, uint32_t countOffset, const std::vector<uint32_t>& targets) {
        pack().SetLocalSlot(record + slotOffset, Slots(targets));
        pack().SetU32(record + countOffset, static_cast<uint32_t>(targets.size()));
    }
    // The records of the layout in content order, and the item set's bit parameter.
    const void* LayoutMap(unsigned index) {
        // Starts a new iteration on each call and takes index + 1 steps, so 0 gives map 501 and 2
        // gives map 503.
        unsigned cursor = 0;
        const void* map = nullptr;
        for (unsigned i = 0; i <= index; ++i)
            map = Lookups().IterateLayoutMaps(&cursor);
        return map;
    }
    // Goes through the loaded definition, since the offset known while building is no pointer.
    static const void* Parameter() { return ProgressDefGetBitParam(ProgressDefFind(SET_BITS), 0); }
    static const void* Item(uint32_t id) { return ContentContext()->FindByDataId(Content::CONTENT_TYPE_ITEM, id); }
    static const void* Achievement(uint32_t id) { return ContentContext()->FindByDataId(0, id); }
    static const void* Category(uint32_t id) { return ContentContext()->FindByDataId(AS::CONTENT_TYPE_CATEGORY, id); }

    // Items 11-13; collections 1 (items 11, 12) and 2 (item 12 again and a
    // slot past the content); reward tiers 1-4 asking 30, 10, 30, 20 points.
    void BuildItemsAndRewardTiers() {
        // The arrays are indexed by id, which leaves the lower places at 0.
        for (uint32_t id : {11u, 12u, 13u})
            m_items[id] = m_content.Record(Content::CONTENT_TYPE_ITEM, id, ContentSchema::ITEM_RECORD_BYTES);
        const uint32_t first = m_content.Record(7, 1, CharCollectionSchema::RECORD_BYTES);
        // Item 12 is put in both collections so that a test can see which one is reported as its
        // owner.
        List(first, CharCollectionSchema::ITEMS, CharCollectionSchema::ITEM_COUNT, {m_items[11], m_items[12]});
        const uint32_t second = m_content.Record(7, 2, CharCollectionSchema::RECORD_BYTES);
        List(second, CharCollectionSchema::ITEMS, CharCollectionSchema::ITEM_COUNT, {m_items[12], OUTSIDE});
        // The points are out of order and 30 occurs twice, to show both the sorting and the
        // treatment of equal points.
        m_content.RewardList(1, {}, 30);
        m_content.RewardList(2, {}, 10);
        m_content.RewardList(3, {}, 30);
        m_content.RewardList(4, {}, 20);
    }

    // The Guid matters only for a group that is looked up by it, as the summary's is; other
    // callers leave it out.
    uint32_t Group(uint32_t id, uint32_t flags, const Guid* guid = nullptr) {
        const uint32_t group = m_content.Record(2, id, AS::GROUP_BYTES, guid);
        pack().SetU32(group + AS::GROUP_FLAGS, flags);
        return group;
    }
    // Makes a category of the default kind. Group 0 leaves the group slot unset, and callers that
    // want another kind write it over the returned record.
    uint32_t PlainCategory(uint32_t id, uint32_t group, uint32_t order, const std::vector<uint32_t>& achievements,
                           uint32_t flags = 0) {
        const uint32_t category = m_content.Record(AS::CONTENT_TYPE_CATEGORY, id, AS::CATEGORY_BYTES);
        if (group)
            pack().SetLocalSlot(category + AS::CATEGORY_GROUP, group);
        pack().SetU32(category + AS::CATEGORY_FLAGS, flags);
        pack().SetU32(category + AS::CATEGORY_ORDER, order);
        pack().SetU32(category + AS::CATEGORY_TYPE, AS::CATEGORY_TYPE_PERMANENT);
        pack().SetLocalSlot(category + AS::CATEGORY_PERMANENT, group);
        List(category, AS::CATEGORY_ACHIEVEMENTS, AS::CATEGORY_ACHIEVEMENT_COUNT, achievements);
        return category;
    }

    // Achievements (progress VALUE: counter to 10, tiers at 5 and 10):
    //   1 plain category 10, next candidate (flag bit 2), linked to item 13,
    //     permanently unlocked by PERMANENT;
    //   2 category 10, progress of lifetime 5 (hears of rotations);
    //   3 the rotating category 12's only entry (level window 5..15);
    //   4 no category; 5 an item set in category 16 whose bit names item 11.
    // Categories of the summary's group (by order): 11 (1), 13 (3, unlisted),
    // 10 (5), 16 (7), 12 (9); 14 lies in an unlisted group; 15 has kind 7.
    void BuildAchievements() {
        const uint32_t value = Progress(VALUE, Content::PROGRESS_DATA_TYPE_COUNTER, ACCOUNT, 10);
        // The only achievement progress with lifetime 5, which is why a rotation raises an event
        // for achievement 2 and for no other.
        const uint32_t daily = Progress(DAILY_VALUE, Content::PROGRESS_DATA_TYPE_COUNTER, 1u << 5, 10);
        // Serves only as an unlock condition. No achievement has it as its progress, so a search
        // by this definition finds none.
        const uint32_t permanent = Progress(PERMANENT, Content::PROGRESS_DATA_TYPE_BIT, ACCOUNT);
        // An item set's bit mask: one bit whose parameter names item 11.
        const uint32_t parameter = pack().AddBytes(ContentSchema::PARAMETER_BYTES);
        pack().SetU32(parameter + ContentSchema::PARAMETER_KIND, 11);
        pack().SetLocalSlot(parameter + ContentSchema::PARAMETER_VALUE, m_items[11]);
        const uint32_t setBits = m_content.Record(CharProgressSchema::CONTENT_TYPE_PROGRESS, SET_BITS,
                                                  CharProgressSchema::RECORD_BYTES);
        pack().SetU32(setBits + CharProgressSchema::DATA_TYPE, Content::PROGRESS_DATA_TYPE_BIT_MASK);
        // Two lifetimes, so feeding this mask takes two words: the account's first, then that of
        // lifetime 4.
        pack().SetU32(setBits + CharProgressSchema::LIFETIMES, ACCOUNT | 1u << 4);
        const uint32_t mask = pack().AddBytes(CharProgressSchema::MASK_BYTES);
        // One bit is required out of one, so collecting item 11 alone completes the set.
        pack().SetU32(mask + CharProgressSchema::MASK_REQUIRED, 1);
        pack().SetU32(mask + CharProgressSchema::MASK_BIT_COUNT, 1);
        pack().SetLocalSlot(mask + CharProgressSchema::MASK_BITS, Slots({parameter}));
        pack().SetLocalSlot(setBits + CharProgressSchema::BIT_MASK, mask);

        // The first number is the count that reaches the tier, the last its points: 5 and 10
        // points, 15 in all. Achievements 1, 3 and 4 share the progress VALUE, so one feed moves
        // all three.
        const std::vector<std::vector<uint32_t>> tiers = {{5, 1, 5}, {10, 1, 10}};
        m_ach[1] = m_content.AddAchievement({.id = 1, .progress = value, .tiers = tiers});
        pack().SetU32(m_ach[1] + AS::FLAGS, AS::FLAG_NEXT_CANDIDATE);
        pack().SetLocalSlot(m_ach[1] + AS::LINKED, m_items[13]);
        m_ach[2] = m_content.AddAchievement({.id = 2, .progress = daily, .tiers = tiers});
        m_ach[3] = m_content.AddAchievement({.id = 3, .progress = value, .tiers = tiers});
        m_ach[4] = m_content.AddAchievement({.id = 4, .progress = value, .tiers = tiers});
        // A single tier at a count of 1, matching the one bit of the mask.
        m_ach[5] = m_content.AddAchievement({.id = 5, .progress = setBits, .tiers = {{1, 1, 1}}});
        pack().SetU32(m_ach[5] + AS::KIND, 1);
        m_content.Unlock(90, m_ach[1], permanent, 0);
        // Every tier of a global-points achievement gives 7 points.
        const uint32_t globalWords[4] = {0x62453CA4, 0x493485BF, 0x8139E088, 0xA0EC663B};
        Guid globalGuid;
        std::memcpy(&globalGuid, globalWords, sizeof globalGuid);
        const uint32_t global = m_content.Record(Content::CONTENT_TYPE_INTEGER, 1, ContentSchema::VALUE_RECORD_BYTES,
                                                 &globalGuid);
        // Achievement 3 has two tiers and so totals 14 points instead of its own 15.
        pack().SetU32(global + ContentSchema::VALUE_RECORD_VALUE, 7);

        Guid groupGuid;
        // Uses the constant the summary looks for, so this group's categories are the ones the
        // summary shows.
        std::memcpy(&groupGuid, CHAR_SUMMARY_PERMANENT_GROUP, sizeof groupGuid);
        const uint32_t group = Group(1, AS::GROUP_FLAG_UNTOUCHED_CHECK, &groupGuid);
        const uint32_t hidden = Group(2, AS::GROUP_FLAG_UNLISTED);
        // Two achievements of two tiers each, hence the tier total of 4 the progress test expects.
        PlainCategory(10, group, 5, {m_ach[1], m_ach[2]});
        PlainCategory(11, group, 1, {});
        // Category 12 rotates daily (kind 0) over one set holding achievement 3.
        const uint32_t entry = pack().AddBytes(AS::ENTRY_BYTES);
        pack().SetLocalSlot(entry + AS::ENTRY_ACHIEVEMENT, m_ach[3]);
        pack().SetU32(entry + AS::ENTRY_LEVEL_MIN, 5);
        pack().SetU32(entry + AS::ENTRY_LEVEL_MAX, 15);
        const uint32_t set = pack().AddBytes(ContentSchema::LIST_COUNT + 12);
        // The chain is rotation, set, entry, achievement. The records are made from the inside out
        // because each list needs the offsets of its targets.
        List(set, ContentSchema::LIST_SLOT, ContentSchema::LIST_COUNT, {entry});
        const uint32_t rotation = pack().AddBytes(ContentSchema::LIST_COUNT + 12);
        List(rotation, ContentSchema::LIST_SLOT, ContentSchema::LIST_COUNT, {set});
        // Its own achievement list stays empty; achievement 3 can be reached only through the
        // rotation.
        const uint32_t rotating = PlainCategory(12, group, 9, {});
        pack().SetU32(rotating + AS::CATEGORY_KIND, AS::CATEGORY_KIND_ROTATING);
        pack().SetLocalSlot(rotating + AS::CATEGORY_ROTATION, rotation);
        // The category's progress counts toward this achievement: its last threshold, 10, becomes
        // the tier total, and it is the one named as next.
        pack().SetLocalSlot(rotating + AS::CATEGORY_REWARD, m_ach[4]);
        // The flag keeps it out of the group's category list, but the summary still shows it.
        PlainCategory(13, group, 3, {}, AS::CATEGORY_FLAG_UNLISTED);
        PlainCategory(14, hidden, 2, {});
        // Has no group, and its kind is one the lookups do not know: it is logged once while they
        // are built and reports no progress.
        const uint32_t odd = PlainCategory(15, 0, 4, {});
        pack().SetU32(odd + AS::CATEGORY_KIND, 7);
        PlainCategory(16, group, 7, {m_ach[5]});
    }
    // The flags decide whether the map's challenges and tasks are counted at all.
    uint32_t MapDef(uint32_t id, uint32_t flags) {
        const uint32_t map = m_content.Record(Content::CONTENT_TYPE_MAP, id, ML::MAP_DEF_BYTES);
        pack().SetU32(map + ML::MAP_FLAGS, flags);
        return map;
    }
    // Challenges are stored as whole entries side by side, while tasks and sectors are arrays of
    // slots. That is why only the last two go through List.
    uint32_t AddLayoutMap(uint32_t mapDef, const std::vector<uint32_t>& challenges, const std::vector<uint32_t>& tasks,
                       const std::vector<uint32_t>& sectors) {
        const uint32_t map = pack().AddBytes(ML::LAYOUT_MAP_BYTES);
        pack().SetLocalSlot(map + ML::MAP_DEF, mapDef);
        // Each entry as the map layout's markers read it too: the expected
        // id first, the Guid after the sector.
        const uint32_t guids = pack().AddBytes(static_cast<uint32_t>(challenges.size()) * ML::CHALLENGE_BYTES + 4);
        for (uint32_t i = 0; i < challenges.size(); ++i) {
            const Guid guid = GuidOf(challenges[i]);
            const uint32_t entry = guids + i * ML::CHALLENGE_BYTES;
            pack().SetU32(entry + ML::CHALLENGE_ID, challenges[i]);
            // A Guid is 16 bytes, so it is copied into the content image directly and not written
            // by a number setter.
            std::memcpy(&pack().Image().content[entry + ML::CHALLENGE_GUID], &guid, sizeof guid);
        }
        pack().SetLocalSlot(map + ML::MAP_CHALLENGES, guids);
        pack().SetU32(map + ML::MAP_CHALLENGE_COUNT, static_cast<uint32_t>(challenges.size()));
        List(map, ML::MAP_TASKS, ML::MAP_TASK_COUNT, tasks);
        List(map, ML::MAP_SECTORS, ML::MAP_SECTOR_COUNT, sectors);
        return map;
    }

    // Maps 501 and 502 count their challenges and tasks, 503 does not; the
    // world lists all three. Challenges 1 and 2 sit on map 501's sector
    // (bits 0 and 1 of CHALLENGES), 3 has no sector, 2 is listed twice, 9
    // is placed but listed by no map. Tasks 70-72, 71 listed twice.
    void BuildMapLayout() {
        // Lives in lifetime 4 alone, so a test feeds it a single word.
        const uint32_t challenges = Progress(CHALLENGES, Content::PROGRESS_DATA_TYPE_BIT_MASK, 1u << 4, 4, 4);
        uint32_t tasks[3];
        for (uint32_t i = 0; i < 3; ++i)
            tasks[i] = m_content.SubRegion(70 + i, 0);
        const uint32_t points = pack().AddBytes(3 * ML::POINT_BYTES + 4);
        // Each pair is a challenge number and its bit in CHALLENGES. The bit is what
        // GetChallengeValue returns.
        const uint32_t placed[3][2] = {{1, 0}, {2, 1}, {9, 5}};
        for (uint32_t i = 0; i < 3; ++i) {
            const Guid guid = GuidOf(placed[i][0]);
            std::memcpy(&pack().Image().content[points + i * ML::POINT_BYTES], &guid, sizeof guid);
            pack().SetU32(points + i * ML::POINT_BYTES + ML::POINT_VALUE, placed[i][1]);
        }
        const uint32_t sector = pack().AddBytes(ML::SECTOR_BYTES);
        pack().SetLocalSlot(sector + ML::SECTOR_RECORD, challenges);
        pack().SetLocalSlot(sector + ML::SECTOR_POINTS, points);
        pack().SetU32(sector + ML::SECTOR_POINT_COUNT, 3);
        // Challenge 2 and the second task lie on both counting maps, so a world count that added
        // up the maps would give 4 instead of 3.
        m_layout[0] = AddLayoutMap(MapDef(501, ML::MAP_FLAG_COUNTS_PROGRESS), {1, 2}, {tasks[0], tasks[1]}, {sector});
        m_layout[1] = AddLayoutMap(MapDef(502, ML::MAP_FLAG_COUNTS_PROGRESS), {2, 3}, {tasks[1], tasks[2]}, {});
        // Challenge 4 is found nowhere else. It is a known map point, but the world total leaves
        // it out because this map does not count progress.
        m_layout[2] = AddLayoutMap(MapDef(503, 0), {4}, {tasks[0]}, {});
        const uint32_t region = pack().AddBytes(ML::REGION_BYTES);
        // Maps hang below a region, the region below a floor and the floor below the continent.
        // The lookups have to walk all three levels to reach them.
        List(region, ML::REGION_MAPS, ML::REGION_MAP_COUNT, {m_layout[0], m_layout[1], m_layout[2]});
        const uint32_t floor = pack().AddBytes(ML::FLOOR_BYTES);
        List(floor, ML::FLOOR_REGIONS, ML::FLOOR_REGION_COUNT, {region});
        const uint32_t continent = m_content.Record(ML::CONTENT_TYPE_CONTINENT, 1, ML::CONTINENT_BYTES);
        List(continent, ML::FLOORS, ML::FLOOR_COUNT, {floor});
        // A second continent lists more floors than any content holds.
        const uint32_t broken = m_content.Record(ML::CONTENT_TYPE_CONTINENT, 2, ML::CONTINENT_BYTES);
        // The count is set without any floor array. It has to be refused before the walk reads a
        // single floor, and it adds one logged check.
        pack().SetU32(broken + ML::FLOOR_COUNT, 0x7FFFFFFF);
        const uint32_t world = m_content.Record(Content::CONTENT_TYPE_WORLD, 1, ContentSchema::LIST_COUNT + 4);
        // The world names its maps by id and not by slot, so plain numbers are written here: 501,
        // 502 and 503.
        const uint32_t ids = pack().AddBytes(12);
        for (uint32_t i = 0; i < 3; ++i)
            pack().SetU32(ids + 4 * i, 501 + i);
        pack().SetLocalSlot(world + ContentSchema::WORLD_IDS, ids);
        pack().SetU32(world + ContentSchema::WORLD_ID_COUNT, 3);
    }

    // Profession 3 offers skills 31, 32 (tier 1), 33 (tier 2) for palette
    // slot value 2, 34 (tier 1) for 15, and 35 whose palette belongs to
    // another profession; each costs its id.
    uint32_t Skill(uint32_t id, uint32_t profession, uint32_t slotValue) {
        using namespace ContentSchema;
        // The skill and its palette refer to each other: the skill holds the palette's slot, and
        // the palette's only entry has a candidate that leads back to the skill. Both records must
        // exist before the slots are set.
        const uint32_t skill = m_content.Record(Content::CONTENT_TYPE_SKILL, id, SKILL_RECORD_BYTES);
        const uint32_t palette = m_content.Record(Content::CONTENT_TYPE_SKILL_PALETTE, id, PALETTE_RECORD_BYTES);
        const uint32_t candidate = pack().AddBytes(CANDIDATE_BYTES);
        pack().SetLocalSlot(candidate + CANDIDATE_SKILL, skill);
        pack().SetU32(candidate + CANDIDATE_WEAPON_TYPE_2, 24);
        pack().SetU32(candidate + CANDIDATE_WEAPON_TYPE_3, 24);
        const uint32_t entry = pack().AddBytes(PALETTE_ENTRY_BYTES);
        // The profession is checked on the palette entry. Skill 35 gets 4 here and so is not for
        // sale, although profession 3 offers it.
        pack().SetU32(entry + PALETTE_ENTRY_PROFESSION, profession);
        pack().SetU32(entry + PALETTE_ENTRY_SLOT, slotValue);
        pack().SetLocalSlot(entry + PALETTE_ENTRY_CANDIDATES, candidate);
        pack().SetU32(entry + PALETTE_ENTRY_CANDIDATE_COUNT, 1);
        pack().SetLocalSlot(palette + PALETTE_ENTRIES, entry);
        pack().SetU32(palette + PALETTE_ENTRY_COUNT, 1);
        pack().SetLocalSlot(skill + SKILL_PALETTE, palette);
        return skill;
    }
    void BuildProfession() {
        namespace SS = CharSkillMgrSchema;
        // Each row is id, palette profession, palette slot value and tier.
        const uint32_t offered[5][4] = {{31, PROFESSION, 2, 1}, {32, PROFESSION, 2, 1}, {33, PROFESSION, 2, 2},
                                        {34, PROFESSION, 15, 1}, {35, PROFESSION + 1, 2, 1}};
        const uint32_t entries = pack().AddBytes(5 * SS::ENTRY_BYTES);
        for (uint32_t i = 0; i < 5; ++i) {
            pack().SetLocalSlot(entries + i * SS::ENTRY_BYTES + SS::ENTRY_SKILL,
                                Skill(offered[i][0], offered[i][1], offered[i][2]));
            // With the id as cost, the sum of points tells which skills were bought: 31 + 32 = 63.
            pack().SetU32(entries + i * SS::ENTRY_BYTES + SS::ENTRY_COST, offered[i][0]);
            pack().SetU32(entries + i * SS::ENTRY_BYTES + SS::ENTRY_TIER, offered[i][3]);
        }
        const uint32_t profession = m_content.Record(255, 1, SS::PROFESSION_RECORD_BYTES);
        // The number 3 that tests set on the character is this field, not the record's data id,
        // which is 1.
        pack().SetU32(profession + ContentSchema::PROFESSION_ID, PROFESSION);
        pack().SetLocalSlot(profession + SS::PROFESSION_SKILLS, entries);
        pack().SetU32(profession + SS::PROFESSION_SKILL_COUNT, 5);
    }

    CContentLookups& Lookups() { return Context()->GetLookups(); }

    // Pack offsets, valid for building only. Tests reach the loaded records through Item,
    // Achievement and LayoutMap.
    uint32_t m_items[14] = {};
    uint32_t m_ach[6] = {};
    uint32_t m_layout[3] = {};
    CPlayer* m_player = nullptr;
    CAchievementMgr* m_achievements = nullptr;
};

TEST_F(CharCliContentLookups, CollectionsOfItemsAndRewardTiersInPointOrder) {
    EXPECT_EQ(Context()->ItemFindOwnerRecord(Item(11)), ContentContext()->FindByDataId(7, 1));
    EXPECT_EQ(Context()->ItemFindOwnerRecord(Item(12)), ContentContext()->FindByDataId(7, 2));  // the later one
    EXPECT_EQ(Context()->ItemFindOwnerRecord(Item(13)), nullptr);
    EXPECT_EQ(Context()->ItemFindOwnerRecord(nullptr), nullptr);

    // Takes the records as handed over and keeps their ids, so the order itself can be compared.
    struct CList : IContentListFill {
        void Fill(const void* const* records, unsigned count) override {
            for (unsigned i = 0; i < count; ++i)
                ids.push_back(ProgressContentId(records[i]));
        }
        std::vector<uint32_t> ids;
    } list;
    EXPECT_EQ(Context()->FillSortedContent(&list), 4u);
    // Equal points end up in reverse content order.
    EXPECT_EQ(list.ids, (std::vector<uint32_t>{2, 4, 3, 1}));
}

TEST_F(CharCliContentLookups, BadRecordsAreLoggedAndLeftOut) {
    CContentLookups lookups;
    // A difference is taken because building the context's own lookups in SetUp has already logged
    // the same faults.
    const unsigned checks = DataCheckGetFailures();
    lookups.Build();
    // The collection slot past the content, the continent's floor count and
    // category 15's kind.
    EXPECT_EQ(DataCheckGetFailures() - checks, 3u);
    // Only the bad slot is left out: collection 2 keeps its good entry and still owns item 12.
    EXPECT_EQ(lookups.ItemFindOwnerRecord(Item(12)), ContentContext()->FindByDataId(7, 2));
    EXPECT_EQ(lookups.FindCategoryOfAchievement(1), Category(10));
}

// A reload builds every table again, the ones built once included, from
// the content then loaded: nothing of the earlier build stays or doubles.
TEST_F(CharCliContentLookups, ARebuildStartsOver) {
    CContentLookups& lookups = Lookups();
    // Read before the reload as well, so that the table exists and a rebuild that merely appended
    // would show 8.
    EXPECT_EQ(lookups.GetSortedContent().Count(), 4u);
    Context()->OnContentReloaded();
    EXPECT_EQ(lookups.GetSortedContent().Count(), 4u);
    unsigned cursor = 0, achievements = 0;
    while (lookups.IterateAchievements(&cursor))
        ++achievements;
    EXPECT_EQ(achievements, 5u);
    ASSERT_NE(lookups.GetCategoryList(m_achievements->GetCategoryGroup(10)), nullptr);
    // Categories 10, 11, 12 and 16. The count is taken after the reload, so a doubled list would
    // show 8.
    EXPECT_EQ(lookups.GetCategoryList(m_achievements->GetCategoryGroup(10))->Count(), 4u);
    // Challenge 2 counts once though two maps list it, and 9 is left out because no map lists it.
    EXPECT_EQ(lookups.GetMapPointCount(), 4u);  // challenges 1-4
}

TEST_F(CharCliContentLookups, BeforeTheContentIsLoadedNothingIsFound) {
    // The fixture has loaded the content, but Build was never called on this object. Every search
    // must then come back empty without touching a table.
    CContentLookups lookups;
    EXPECT_FALSE(lookups.IsBuilt());
    EXPECT_EQ(lookups.ItemFindOwnerRecord(Item(11)), nullptr);
    EXPECT_EQ(lookups.FindAchievement(1), nullptr);
    EXPECT_EQ(lookups.FindMapPoint(GuidOf(1)), nullptr);
}

TEST_F(CharCliContentLookups, AchievementsFindTheirCategoriesGroupsAndLinkedRecords) {
    const CContentLookups& lookups = Lookups();
    EXPECT_EQ(lookups.FindAchievement(3), Achievement(3));
    const TArray<const void*>* listed = lookups.GetCategoryList(m_achievements->GetCategoryGroup(10));
    ASSERT_NE(listed, nullptr);
    std::vector<uint32_t> ids;
    // The list is in content order and not in CATEGORY_ORDER, by which 11 would come before 10.
    for (const void* category : *listed)
        ids.push_back(ProgressContentId(category));
    EXPECT_EQ(ids, (std::vector<uint32_t>{10, 11, 12, 16}));  // 13 unlisted; 14's group unlisted
    // A group without listed categories gives null and not an empty list, so callers must check
    // before reading.
    EXPECT_EQ(lookups.GetCategoryList(m_achievements->GetCategoryGroup(14)), nullptr);

    EXPECT_EQ(m_achievements->FindCategoryOf(Achievement(1), false), Category(10));
    EXPECT_EQ(m_achievements->FindCategoryOf(Achievement(3), false), Category(12));  // a rotation entry
    EXPECT_EQ(m_achievements->FindCategoryOf(Achievement(4), false), nullptr);
    // The second argument allows a fallback. Without it, an achievement outside every category
    // gives null.
    EXPECT_EQ(m_achievements->FindCategoryOf(Achievement(4), true), Category(10));  // the content's first
    EXPECT_EQ(m_achievements->FindAchievementForLinkedRecord(Item(13)), Achievement(1));
    EXPECT_EQ(m_achievements->FindAchievementForLinkedRecord(Item(12)), nullptr);
    EXPECT_EQ(m_achievements->FindAchievementForProgress(ProgressDefFind(DAILY_VALUE)), Achievement(2));
    EXPECT_EQ(m_achievements->FindAchievementForProgress(ProgressDefFind(PERMANENT)), nullptr);
    // No category 0, an id past the content, and a category that has no group all end in the same
    // null.
    EXPECT_EQ(m_achievements->GetCategoryGroup(0), nullptr);
    EXPECT_EQ(m_achievements->GetCategoryGroup(0xFFFFFFFE), nullptr);
    EXPECT_EQ(m_achievements->GetCategoryGroup(15), nullptr);
}

TEST_F(CharCliContentLookups, CategoryProgressUntouchedAndReachableAchievements) {
    // The group asks whether achievements were touched: untouched until a tier is done.
    EXPECT_TRUE(m_achievements->IsUntouched(Achievement(1), nullptr));
    AchievementCategoryProgress progress = {};
    m_achievements->GetCategoryProgress(Category(10), &progress);
    // All tiers of achievements 1 and 2 count, whether done or not.
    EXPECT_EQ(progress.tierTotal, 4u);
    EXPECT_EQ(progress.next, nullptr);
    // A count of 5 reaches the first tier of each achievement on VALUE. Achievement 2 stays at
    // zero because it follows DAILY_VALUE.
    ASSERT_TRUE(FeedCounts(VALUE, {5}));
    m_achievements->SetTier(1, 0, 0);
    EXPECT_FALSE(m_achievements->IsUntouched(Achievement(1), nullptr));
    m_achievements->GetCategoryProgress(Category(10), &progress);
    EXPECT_EQ(progress.tiersDone, 1u);
    // Achievement 1 is counted here with only the first of its two tiers done. The category as a
    // whole is complete only later, as one of four tiers is done.
    EXPECT_EQ(progress.achievementsDone, 1u);
    EXPECT_EQ(progress.next, Achievement(1));
    EXPECT_FALSE(m_achievements->IsCategoryComplete(Category(10)));

    // Achievement 3 rotates with the first level value: reachable within 5..15.
    const uint32_t seconds[3] = {60, 60, 60};
    // The 10 is the level the entry's window is held against. The same call with 20 further down
    // lies above 15 and takes achievement 3 out of the rotation.
    m_achievements->SetRotation(0, 0, seconds, 10, 0);
    EXPECT_TRUE(m_achievements->IsReachable(3));
    EXPECT_TRUE(m_achievements->IsReachable(1));    // plain
    EXPECT_FALSE(m_achievements->IsReachable(4));   // no category
    EXPECT_FALSE(m_achievements->IsReachable(99));  // no achievement
    m_achievements->GetCategoryProgress(Category(12), &progress);
    EXPECT_EQ(progress.tierTotal, 10u);  // the reward achievement's last threshold
    EXPECT_EQ(progress.countDone, 1u);   // achievement 3's first tier
    EXPECT_EQ(progress.next, Achievement(4));
    m_achievements->SetRotation(0, 0, seconds, 20, 0);
    EXPECT_FALSE(m_achievements->IsReachable(3));
    m_achievements->GetCategoryProgress(Category(12), &progress);
    // Achievement 3 still has its first tier, but it no longer counts for the category once it is
    // not reachable.
    EXPECT_EQ(progress.countDone, 0u);
    // A category of an unknown kind reports nothing.
    m_achievements->GetCategoryProgress(Category(15), &progress);
    EXPECT_EQ(progress.tierTotal, 0u);
}

TEST_F(CharCliContentLookups, GlobalPointsRotationEventsAndBlockedAchievements) {
    // Achievement 3 is in a rotating category and achievement 1 in a plain one. Only the first
    // takes its points from the global value.
    EXPECT_TRUE(m_achievements->UsesGlobalPoints(Achievement(3)));
    EXPECT_FALSE(m_achievements->UsesGlobalPoints(Achievement(1)));
    AchievementStats stats;
    m_achievements->GetStats(Achievement(3), &stats);
    EXPECT_EQ(stats.pointsTotal, 14u);  // 7 for each of two tiers
    m_achievements->GetStats(Achievement(1), &stats);
    EXPECT_EQ(stats.pointsTotal, 15u);  // its own tiers' 5 and 10
    // A VIP-listed global-points achievement adds nothing to the non-VIP points.
    ASSERT_TRUE(FeedCounts(VALUE, {5}));
    // One tier is done, worth 7 points. They count as non-VIP points until the achievement is put
    // on the VIP list.
    m_achievements->GetStats(Achievement(3), &stats);
    EXPECT_EQ(stats.nonVipPointsDone, 7u);
    // The 3 is the achievement's id. Listing it moves nothing in pointsDone, only in the non-VIP
    // share.
    ASSERT_TRUE(m_player->GetAccountMgr().OnVipAchievementMessage(0, 3));
    m_achievements->GetStats(Achievement(3), &stats);
    EXPECT_EQ(stats.pointsDone, 7u);
    EXPECT_EQ(stats.nonVipPointsDone, 0u);
    CAchieveEvents events;
    // Registered just around the rotation, so events of the feeds above cannot get into the list.
    // It has to be removed before the local object goes away.
    m_achievements->AddNotify(&events);
    const uint32_t seconds[3] = {60, 60, 60};
    m_achievements->SetRotation(0, 0, seconds, 10, 0);
    m_achievements->RemoveNotify(&events);
    EXPECT_EQ(events.events, (std::vector<uint32_t>{2}));  // the one of lifetime 5

    // Achievement 1 waits for its permanent unlock.
    EXPECT_TRUE(m_achievements->IsBlocked(Achievement(1)));
    EXPECT_FALSE(m_achievements->IsBlocked(Achievement(2)));
    // Sets the bit for the account, the only lifetime PERMANENT has.
    ASSERT_TRUE(FeedBits(PERMANENT, 1u << PROGRESS_LIFETIME_ACCOUNT));
    EXPECT_FALSE(m_achievements->IsBlocked(Achievement(1)));
}

TEST_F(CharCliContentLookups, ItemSetAchievementsOfAnItem) {
    const void* item = Item(11);
    // The search goes on from the cursor, so it is set back to 0 before each new question.
    unsigned cursor = 0;
    EXPECT_EQ(m_achievements->FindNextItemSetAchievement(Content::CONTENT_TYPE_ITEM, item, 0, &cursor), Achievement(5));
    EXPECT_FALSE(m_achievements->IsItemInItemSet(Achievement(5), item));
    cursor = 0;
    // The set is not collected yet, so asking with 0x1 finds nothing, while 0 puts no condition on
    // the search.
    EXPECT_EQ(m_achievements->FindNextItemSetAchievement(Content::CONTENT_TYPE_ITEM, item, 0x1, &cursor), nullptr);
    // Before collecting, 0x2 with 0x20 matches and 0x10 does not. After collecting, 0x1 with 0x10
    // matches, so the flags ask for opposite states.
    EXPECT_TRUE(m_achievements->HasItemSetAchievement(Parameter(), 0x2 | 0x20));
    EXPECT_FALSE(m_achievements->HasItemSetAchievement(Parameter(), 0x10));
    // Collecting the item (bit 0 of the account lifetime) completes the set.
    ASSERT_TRUE(FeedMask(SET_BITS, {1, 0}));
    EXPECT_TRUE(m_achievements->IsItemInItemSet(Achievement(5), item));
    EXPECT_TRUE(m_achievements->HasItemSetAchievement(Parameter(), 0x1 | 0x10));
    cursor = 0;
    // No bit of the set names item 12, so even without a condition there is no match.
    EXPECT_EQ(m_achievements->FindNextItemSetAchievement(Content::CONTENT_TYPE_ITEM, Item(12), 0, &cursor), nullptr);
}

TEST_F(CharCliContentLookups, TheSummaryShowsTheFirstThreePermanentCategories) {
    ASSERT_TRUE(Feed(MsgPeerWriter(316).Bytes()));
    // Kept as a reference, so the later check sees the updated count without asking again.
    const auto& categories = Context()->GetAccountPrefs().GetAccountSummary().permanentCategories;
    ASSERT_EQ(categories.Count(), 3u);
    // Sorted by CATEGORY_ORDER: 11 has 1, 13 has 3 and 10 has 5. Categories 16 and 12, with 7 and
    // 9, no longer fit into the three places.
    EXPECT_EQ(categories[0].id, 11u);
    EXPECT_EQ(categories[1].id, 13u);
    EXPECT_EQ(categories[2].id, 10u);
    EXPECT_EQ(categories[2].count, 0u);
    // The same categories: the next candidate's progress becomes the count.
    ASSERT_TRUE(FeedCounts(VALUE, {7}));
    m_achievements->SetReportedWords(1, 0, 0);
    // Achievement 1 is the candidate: it is flagged for it, and 7 of 10 leaves it unfinished.
    EXPECT_EQ(categories[2].count, 7u);
}

TEST_F(CharCliContentLookups, ChallengePointsAndTheirCounts) {
    CSkillMgr& skills = m_player->GetSkillMgr();
    // 0 is a valid bit, so a missing challenge is told by -1 and must not be tested as false.
    EXPECT_EQ(skills.GetChallengeValue(GuidOf(1)), 0);
    EXPECT_EQ(skills.GetChallengeValue(GuidOf(2)), 1);
    EXPECT_EQ(skills.GetChallengeValue(GuidOf(3)), -1);  // listed, not placed
    EXPECT_EQ(skills.GetChallengeValue(GuidOf(9)), -1);  // placed, not listed
    EXPECT_TRUE(skills.IsChallengeKnown(GuidOf(2)));
    EXPECT_FALSE(skills.IsChallengeKnown(GuidOf(3)));
    // Challenge 7 is neither listed nor placed.
    EXPECT_FALSE(skills.IsChallengeKnown(GuidOf(7)));

    // The start value 9 differs from all expected counts, so an output that is not written is
    // noticed.
    uint32_t completed = 9, total = 9;
    EXPECT_FALSE(skills.CountChallenges(nullptr, &completed, &total));
    EXPECT_EQ(total, 3u);  // 1, 2 and 3 once each; map 503 does not count
    EXPECT_EQ(completed, 0u);
    // 1u << 1 is the bit placed for challenge 2. Challenge 1 has bit 0 and stays open.
    ASSERT_TRUE(FeedMask(CHALLENGES, {1u << 1}));  // lifetime 4 only: bit 1 = challenge 2
    EXPECT_TRUE(skills.IsChallengeCompleted(GuidOf(2)));
    EXPECT_FALSE(skills.IsChallengeCompleted(GuidOf(1)));
    skills.CountChallenges(nullptr, &completed, &total);
    EXPECT_EQ(completed, 1u);
    EXPECT_FALSE(skills.CountChallenges(LayoutMap(0), &completed, &total));
    // Map 501 lists challenges 1 and 2. Challenge 2 is done, and the result stays false while one
    // is open.
    EXPECT_EQ(total, 2u);
    // With nothing to count the answer is true, so callers that show progress must look at total
    // too.
    EXPECT_TRUE(skills.CountChallenges(LayoutMap(2), &completed, &total));
    EXPECT_EQ(total, 0u);

    CChallengeEvents events;
    skills.RegisterNotify(&events);
    // Challenge 3 has no sector and so no progress definition that could be passed on.
    skills.NotifyChallenge(GuidOf(3));  // no record: nothing raised
    skills.NotifyChallenge(GuidOf(1));
    skills.UnregisterNotify(&events);
    EXPECT_EQ(events.count, 1);
    const Guid first = GuidOf(1);
    EXPECT_EQ(std::memcmp(&events.last, &first, sizeof first), 0);
    // The record handed over is the progress definition of the challenge's sector, not the
    // challenge entry.
    EXPECT_EQ(events.lastRecord, ProgressDefFind(CHALLENGES));
}

TEST_F(CharCliContentLookups, TasksOfAMapAndOfTheWorldCountOnce) {
    CTaskMgr& tasks = m_player->GetTaskMgr();
    uint32_t completed = 9, total = 9;
    EXPECT_FALSE(tasks.CountTasks(nullptr, &completed, &total));
    // Tasks 70, 71 and 72. The two counting maps list four entries, but 71 is in both.
    EXPECT_EQ(total, 3u);
    EXPECT_EQ(completed, 0u);
    // Task ids are bit numbers over 32-bit words: 71 = 2 * 32 + 7, so bit 7 of the third word.
    const uint32_t words[3] = {0, 0, 1u << (71 - 64)};  // task 71
    tasks.SetTaskState(0, 1, words, 3);
    EXPECT_FALSE(tasks.CountTasks(nullptr, &completed, &total));
    EXPECT_EQ(completed, 1u);
    EXPECT_FALSE(tasks.CountTasks(LayoutMap(1), &completed, &total));
    // Map 502 has tasks 71 and 72. One of them is done, so the result is still false.
    EXPECT_EQ(total, 2u);
    EXPECT_TRUE(tasks.CountTasks(LayoutMap(2), &completed, &total));  // map 503 counts none
    EXPECT_EQ(total, 0u);
}

TEST_F(CharCliContentLookups, SkillPurchasesOpenTierByTier) {
    CSkillMgr& skills = m_player->GetSkillMgr();
    CCharacter* owned = m_player->GetCharOwned();
    ASSERT_NE(owned, nullptr);
    // The profession is kept in the core stats, and which skills can be bought depends on it. They
    // are created if the joined character has none.
    CCoreStats* stats = owned->GetCoreStats() ? owned->GetCoreStats() : owned->CreateCoreStats();
    stats->SetProfession(PROFESSION);
    const void* skill[6] = {};
    // Skill 31 goes to place 1 and 35 to place 5; place 0 stays null.
    for (uint32_t id = 31; id <= 35; ++id)
        skill[id - 30] = ContentContext()->FindByDataId(Content::CONTENT_TYPE_SKILL, id);
    unsigned cursor = 0;
    const void *entry, *palette;
    std::vector<uint32_t> offered;
    // Tiers do not matter for what is offered, so 33 of tier 2 is in the list. 34 is missing
    // because its slot value is 15.
    while (skills.NextPurchasableSkill(2, &entry, &palette, &cursor))
        offered.push_back(ProgressContentId(ProgressContentSlot(entry, CharSkillMgrSchema::ENTRY_SKILL)));
    EXPECT_EQ(offered, (std::vector<uint32_t>{31, 32, 33}));
    EXPECT_TRUE(skills.CanPurchaseSkill(skill[4]));   // value 15
    EXPECT_FALSE(skills.CanPurchaseSkill(skill[5]));  // another profession's

    // No requirement: every tier is open.
    EXPECT_EQ(skills.GetOpenTier(2), 5u);
    // The second number is for slot value 2: two skills bought in a tier open the next one.
    CharSkillSetTierRequirements(0, 2, 0);
    EXPECT_EQ(skills.GetOpenTier(2), 1u);
    EXPECT_TRUE(skills.IsTierLocked(2, skill[3]));
    // 31 and 32 are both in tier 1 and together meet the requirement of two, which opens tier 2
    // and unlocks skill 33.
    skills.MarkSkillLearned(skill[1]);
    skills.MarkSkillLearned(skill[2]);
    EXPECT_EQ(skills.CountPurchasedInTier(2, 1), 2u);
    EXPECT_EQ(skills.GetOpenTier(2), 2u);
    EXPECT_FALSE(skills.IsTierLocked(2, skill[3]));
    EXPECT_FALSE(skills.CanPurchaseSkill(skill[1]));  // learned
    EXPECT_EQ(skills.GetTotalSkillPoints(), 31u + 32u);
    // A negative requirement is a content fault: logged, read as 0.
    CharSkillSetTierRequirements(0, -4, 0);
    // Taken after the value is installed, so the one logged check belongs to the read.
    const unsigned checks = DataCheckGetFailures();
    EXPECT_EQ(skills.GetTierRequirement(2, 1), 0u);
    EXPECT_EQ(DataCheckGetFailures() - checks, 1u);

    // An installed configuration table decides for the entries it holds
    // (559 for value 2); the others keep the installed values.
    struct Config final : IContentConfigTable {
        // Hands out pointers to its own cells, so the object has to outlive its time as the
        // installed table. Null means that the entry is not held.
        const ContentValueCell* GetValue(uint32_t entry) override {
            return entry == 559 ? &cell : entry == 560 ? &negative : nullptr;
        }
        ContentValueCell cell = ContentValueInitInteger(3), negative = ContentValueInitInteger(-1);
    } config;
    ContentConfigSetTable(&config);
    CharSkillSetTierRequirements(1, 0, 0);
    // The 3 of the table wins over the installed 0, and it holds for tier 4 as for tier 1.
    EXPECT_EQ(skills.GetTierRequirement(2, 4), 3u);
    EXPECT_EQ(skills.GetOpenTier(2), 1u);  // two bought of three
    // Slot value 0 has no entry in the table, so the installed 1 is used.
    EXPECT_EQ(skills.GetTierRequirement(0, 1), 1u);
    EXPECT_EQ(skills.GetTierRequirement(15, 1), 0u);
    EXPECT_EQ(skills.GetTierRequirement(7, 1), 0u);
    // Must come before config goes out of scope. The requirement for value 2 then falls back to
    // the installed 0.
    ContentConfigSetTable(nullptr);
    EXPECT_EQ(skills.GetTierRequirement(2, 1), 0u);
}

}  // namespace
