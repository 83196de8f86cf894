// The reward manager over records the test writes: every reward kind built
// from message 410 with its sub-record (a table: the record it keeps, its
// title, and the refusals of a missing sub-record or required record), the
// claim requests, closing and withdrawal, priority rewards, the dungeon
// offer and the held, then decaying, reward meter.

#include <algorithm>
#include <bit>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Agent/AgTimer.h"
#include "Vara/Char/CharWorld.h"
#include "Vara/Char/Cli/CharCliAchieve.h"
#include "Vara/Char/Cli/CharCliCollections.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliReward.h"
#include "Vara/Char/Cli/CharCliTraining.h"
#include "tests/Vara/Char/CharWorldQueryScope.h"
#include "tests/Vara/Char/Cli/CharCliBuildContent.h"
#include "tests/Vara/Char/Cli/CharCliProgressFixture.h"
#include "tests/Vara/Char/Cli/CharCliQuestContent.h"
#include "tests/Vara/Char/Cli/CharCliTestSupport.h"
#include "Vara/Param/Param.h"

namespace {

using namespace CharClient;
namespace RS = CharRewardSchema;

// The optional sub-records of message 410, in their order.
enum Group : unsigned {
    // The enumerators double as positions: Reward walks 0 to GROUPS - 1 and writes a presence byte
    // for each, so moving a name moves its sub-record in the message. NONE equals GROUPS, a value
    // the loop never reaches, and so leaves every sub-record absent.
    ACHIEVEMENT_POINTS, ACHIEVEMENT, V8, GENERIC_ID, GUILD_MISSION, GUILD_MISSION_OP, LADDER, LEADERBOARD,
    LEVEL_UP, MAP, MONTHLY, TOURNAMENT, RANK_UP, COORDINATOR, PVP_TRACK_TIER, TASK_SUB_REGION, TRAIT, DEFAULT,
    WVW_RANK_UP, GROUPS, NONE = GROUPS,
};

// A reward message with the one sub-record (its bytes after the presence
// byte) and an item of definition 1.
std::string Reward(uint32_t id, uint32_t type, unsigned group, const std::string& body, uint32_t item = 1) {
    MsgPeerWriter writer(410);
    // The 5 is the reward's amount, which the first test reads back through GetAmount.
    writer.Packed(id).Byte(static_cast<uint8_t>(type)).Packed(5);
    writer.Byte(1).Packed(1).Packed(20);       // 20 of currency 1
    writer.Byte(1).Packed(item).Byte(2);       // two of the item
    writer.Byte(0);                            // nothing to choose
    // A sub-record's bytes must follow directly after its own presence byte. With MAP, for
    // example, nine zero bytes come first, then 1 and the body, then nine more zeros for the
    // groups behind it.
    for (unsigned g = 0; g < GROUPS; ++g) {
        writer.Byte(g == group);
        if (g == group)
            writer.Raw(body);
    }
    return writer;
}
// Ids and numbers of variable length go through here; fields of a fixed single byte go through
// Bytes. Mixing the two up would shift whatever follows in the sub-record.
std::string Var(uint32_t value) { return MsgPeerPackedBytes(value); }
std::string Bytes(std::initializer_list<uint8_t> bytes) { return std::string(bytes.begin(), bytes.end()); }

// Given to leaderboard record 19 in SetUp and sent as raw bytes by the first test, so that the
// reward has to find the record by GUID instead of by id.
constexpr Guid LEADERBOARD_GUID = {0x1EADE5, 0x1, 0x2, {3, 4, 5, 6, 7, 8, 9, 10}};

// Writes each notification down as one line, in the order it arrives, so that a test can compare
// the whole sequence and thereby also notice an event it did not expect.
class CRewardPanel final : public IRewardMgrNotify {
public:
    void OnItemNotice(const void*, uint8_t count) override { events.push_back("item notice " + std::to_string(count)); }
    void OnRewardAdded(CReward* reward) override { events.push_back("added " + std::to_string(reward->GetId())); }
    void OnDungeonRewardsChanged(CRewardMgr*) override { events.push_back("dungeon offer"); }
    void OnPriorityRewardAdded(CReward* reward) override { events.push_back("priority " + std::to_string(reward->GetId())); }
    void OnRewardRaised(CReward* reward) override { events.push_back("raised " + std::to_string(reward->GetId())); }
    void OnRewardClosed(CReward* reward) override { events.push_back("closed " + std::to_string(reward->GetId())); }
    void OnRewardRemoved(CReward* reward) override { events.push_back("removed " + std::to_string(reward->GetId())); }
    void OnRewardMeterChanged(float previous) override { events.push_back("meter was " + std::to_string(int(previous))); }
    void OnRewardMgrDestroyed(CRewardMgr* rewards) override { rewards->UnregisterNotify(this); }
    // Hands the lines over and leaves the list empty, so the next check sees only what happened
    // since.
    std::vector<std::string> Take() { return std::exchange(events, {}); }
    std::vector<std::string> events;
};

class CharCliRewards : public CharCliContentTest {
protected:
    // The records have to be in the pack before LoadContent, and the player has to have joined
    // before there is a reward manager to take the address of.
    void SetUp() override {
        CharCliContentTest::SetUp();
        for (uint32_t type : {12u, 13u, 62u, 176u, 197u, 278u, 292u})
            m_content.pack.SetStandardTypeInfo(type);
        // Header-only records are enough where a test needs no more than an id that can be found.
        // Item 1 and currency 1 are the ones Reward names in its messages.
        m_content.Record(Content::CONTENT_TYPE_ITEM, 1, ContentSchema::RECORD_HEADER_BYTES);
        m_content.Record(RS::CONTENT_TYPE_CURRENCY, 1, ContentSchema::RECORD_HEADER_BYTES);
        m_content.Record(RS::CONTENT_TYPE_DUNGEON_REWARDS, 4, ContentSchema::RECORD_HEADER_BYTES);
        m_content.Record(RS::CONTENT_TYPE_MAP, 5, ContentSchema::RECORD_HEADER_BYTES);
        m_content.Record(Content::CONTENT_TYPE_ACHIEVEMENT, 6, ContentSchema::RECORD_HEADER_BYTES);
        // The points tier 7 asks for 250 achievement points.
        const uint32_t pointsTier = m_content.Record(RS::CONTENT_TYPE_ACHIEVEMENT_POINTS, 7, CharAchieveSchema::REWARD_LIST_BYTES);
        m_content.pack.SetU32(pointsTier + CharAchieveSchema::REWARD_LIST_POINTS, 250);
        const uint32_t chest = m_content.Record(Content::CONTENT_TYPE_REWARD, 9, RS::REWARD_DEF_BYTES);
        m_content.pack.SetU32(chest + RS::REWARD_DEF_SUB_TYPE, 2);
        // The offset is kept because WriteChestContent later links training point 35 to this
        // definition.
        m_offsets[{Content::CONTENT_TYPE_REWARD, 9}] = chest;
        const uint32_t levelChest = m_content.Record(Content::CONTENT_TYPE_REWARD, 20, RS::REWARD_DEF_BYTES);
        // The level sub-type is what makes a reward of kind 13 with this definition disappear
        // under the level reward flags, although its kind is not the level-up one.
        m_content.pack.SetU32(levelChest + RS::REWARD_DEF_SUB_TYPE, RS::REWARD_DEF_SUB_TYPE_LEVEL);
        m_content.Record(55, 10, ContentSchema::RECORD_HEADER_BYTES);
        chartest::WriteTraitRecord(m_content.pack, 11, 4, 1);
        // Ten tiers, so that the tier values 4 and 9 sent with kinds 16 and 19 both lie below the
        // tier count.
        m_content.RewardTrack({.id = 12, .tiers = {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}, {10, 0}}});
        chartest::WriteStorylineRecord(m_content.pack, 13);
        m_content.Record(CONTENT_TYPE_TRAINING_POINT, 15, CharTrainingSchema::POINT_BYTES);
        m_content.Record(CONTENT_TYPE_TRAINING_PACKAGE, 16, CharTrainingSchema::PACKAGE_BYTES);
        m_content.Record(RS::CONTENT_TYPE_COORDINATOR, 17, ContentSchema::RECORD_HEADER_BYTES);
        // Coordinator 25: tier 3, a plain entry, tier 7, an entry of kind 3 and value 12.
        const uint32_t coordinator = m_content.Record(RS::CONTENT_TYPE_COORDINATOR, 25, RS::COORDINATOR_ENTRY_COUNT + 4);
        // The table lives outside the record, which only refers to it by a slot and a count. Word
        // f of row i goes to i * COORDINATOR_ENTRY_BYTES + 4 * f.
        const uint32_t entries = m_content.pack.AddBytes(4 * RS::COORDINATOR_ENTRY_BYTES);
        const uint32_t table[4][3] = {{1, 3, 901}, {0, 0, 902}, {1, 7, 903}, {3, 12, 904}};
        for (uint32_t i = 0; i < 4; ++i)
            for (uint32_t f = 0; f < 3; ++f)
                m_content.pack.SetU32(entries + i * RS::COORDINATOR_ENTRY_BYTES + 4 * f, table[i][f]);
        m_content.pack.SetLocalSlot(coordinator + RS::COORDINATOR_ENTRIES, entries);
        // Must match the rows written above: index 4 in the coordinator test counts as past the
        // table only because this says 4.
        m_content.pack.SetU32(coordinator + RS::COORDINATOR_ENTRY_COUNT, 4);
        m_content.Record(RS::CONTENT_TYPE_LADDER, 18, ContentSchema::RECORD_HEADER_BYTES);
        m_content.Record(RS::CONTENT_TYPE_LEADERBOARD, 19, ContentSchema::RECORD_HEADER_BYTES, &LEADERBOARD_GUID);
        WriteChestContent();
        const uint32_t meter = m_content.Record(RS::CONTENT_TYPE_METER, 1, ContentSchema::RECORD_HEADER_BYTES + 8);
        // The float is stored by its bit pattern. At this rate a value of 30 falls to 20 within
        // one second, which the meter test relies on.
        m_content.pack.SetU32(meter + ContentSchema::RECORD_HEADER_BYTES, std::bit_cast<uint32_t>(10.0f));  // 10 a second
        m_content.pack.SetU32(meter + ContentSchema::RECORD_HEADER_BYTES + 4, 1000);
        // A failed assertion leaves SetUp here, with m_rewards still null; TearDown allows for
        // that.
        ASSERT_TRUE(LoadContent());
        JoinLocalPlayer(1, 40);
        // A borrowed pointer into the controlled player. The panel registers only after the join,
        // so whatever the join itself caused is not among its lines.
        m_rewards = &Context()->GetControlledPlayer()->GetRewardMgr();
        m_rewards->RegisterNotify(&m_panel);
    }
    void TearDown() override {
        // The panel leaves the manager before the base class takes its own setup down, while the
        // pointer is still good.
        if (m_rewards)
            m_rewards->UnregisterNotify(&m_panel);
        CharCliContentTest::TearDown();
    }
    // Gives the loaded record's address, so comparing it with what a reward keeps tests for the
    // very same record and not for equal contents.
    static const void* Find(uint32_t type, uint32_t id) { return ContentContext()->FindByDataId(type, id); }

    // Reward definitions 30 (a training point's, art 7001/7002), 31 (type 5,
    // art 7011/7012) and 32 (a training point's without its sub-object);
    // training point 33 and package 34 with definition 30, point 35 with
    // definition 9 (no training point's); ladder season 36 of a 100-point
    // tier (text 8001, art 7021/7022) and a 50-point one (8002, 7031/7032).
    void WriteChestContent() {
        CContentPackBuilder& pack = m_content.pack;
        // Writes one reward definition and returns its offset for linking. The art list holds
        // either two ids or none; with none, the sub-object slot stays unset, which is how
        // definition 32 comes to lack its art.
        const auto definition = [&](uint32_t id, uint32_t subType, std::initializer_list<uint32_t> art) {
            const uint32_t def = m_content.Record(Content::CONTENT_TYPE_REWARD, id, RS::REWARD_DEF_BYTES);
            pack.SetU32(def + RS::REWARD_DEF_SUB_TYPE, subType);
            if (art.size()) {
                const uint32_t sub = pack.AddBytes(RS::REWARD_ART_BYTES);
                pack.SetU32(sub + RS::REWARD_ART_PRIMARY, art.begin()[0]);
                pack.SetU32(sub + RS::REWARD_ART_SECONDARY, art.begin()[1]);
                pack.SetLocalSlot(def + RS::REWARD_DEF_SUB_OBJECT, sub);
            }
            return def;
        };
        const uint32_t training = definition(30, RS::REWARD_DEF_SUB_TYPE_TRAINING_POINT, {7001, 7002});
        definition(31, RS::REWARD_DEF_SUB_TYPE_ART, {7011, 7012});
        definition(32, RS::REWARD_DEF_SUB_TYPE_TRAINING_POINT, {});
        // Definition 9 must already have been recorded by SetUp, since the lookup throws for an
        // offset that was not stored.
        const uint32_t plain = ContentRecordOffset(Content::CONTENT_TYPE_REWARD, 9);
        namespace TS = CharTrainingSchema;
        const uint32_t point = m_content.Record(CONTENT_TYPE_TRAINING_POINT, 33, TS::POINT_BYTES);
        pack.SetLocalSlot(point + TS::POINT_REWARD, training);
        const uint32_t package = m_content.Record(CONTENT_TYPE_TRAINING_PACKAGE, 34, TS::PACKAGE_BYTES);
        pack.SetLocalSlot(package + TS::PACKAGE_REWARD, training);
        // Point 35 does have a definition, but one of sub-type 2 instead of the training point's,
        // so its art has to fall back to the default pair.
        const uint32_t wrong = m_content.Record(CONTENT_TYPE_TRAINING_POINT, 35, TS::POINT_BYTES);
        pack.SetLocalSlot(wrong + TS::POINT_REWARD, plain);
        const uint32_t ladder = m_content.Record(RS::CONTENT_TYPE_LADDER, 36, RS::LADDER_BYTES);
        const uint32_t tiers = pack.AddBytes(2 * RS::LADDER_TIER_BYTES);
        // Columns: the tier's points, its title text, then primary and secondary art.
        const uint32_t table[2][4] = {{100, 8001, 7021, 7022}, {50, 8002, 7031, 7032}};
        for (uint32_t t = 0; t < 2; ++t)
            for (uint32_t f = 0; f < 4; ++f)
                pack.SetU32(tiers + t * RS::LADDER_TIER_BYTES + 4 * f, table[t][f]);
        pack.SetLocalSlot(ladder + RS::LADDER_TIERS, tiers);
        pack.SetU32(ladder + RS::LADDER_TIER_COUNT, 2);
    }
    uint32_t ContentRecordOffset(uint32_t type, uint32_t id) const { return m_offsets.at({type, id}); }

    // Pack offsets by type and id, for records that another record has to refer to while the pack
    // is still being built.
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> m_offsets;
    CRewardMgr* m_rewards = nullptr;
    CRewardPanel m_panel;
};

// One row for each kind from 0 to 24, each fed as its own message and then read back. Where
// titleText is 0 the title carries no text id; the trait's, for instance, names a record instead.
TEST_F(CharCliRewards, EveryKindIsBuiltFromItsSubRecordAndTitled) {
    // The GUID's bytes as they lie in memory, which is the form the sub-record carries.
    const std::string guid(reinterpret_cast<const char*>(&LEADERBOARD_GUID), sizeof LEADERBOARD_GUID);
    const struct {
        uint32_t type;
        unsigned group;
        std::string body;
        uint32_t recordType, recordId;  // the record the kind keeps; id 0: none
        uint32_t titleText;
        uint32_t value0;
    } kinds[] = {
        {0, NONE, "", 0, 0, 289056, 0},
        {1, MAP, Var(5), RS::CONTENT_TYPE_MAP, 5, 289058, 5},
        {2, MONTHLY, Bytes({3}), 0, 0, 289057, 3},
        {3, TOURNAMENT, std::string(16, '\1') + Bytes({2}) + Var(7) + Var(8) + std::string(8, '\0'), 0, 0, 331472, 2},
        {4, RANK_UP, Var(12), 0, 0, 316492, 12},
        {5, NONE, "", 0, 0, 132595, 0},
        {6, NONE, "", 0, 0, 216763, 0},
        {7, GUILD_MISSION, Bytes({4}), 0, 0, 237425, 4},
        {8, NONE, "", 0, 0, 46335, 0},
        {9, ACHIEVEMENT, Var(6), Content::CONTENT_TYPE_ACHIEVEMENT, 6, 0, 0},
        {10, WVW_RANK_UP, Var(30) + Bytes({0}), 0, 0, 247726, 30},
        {11, ACHIEVEMENT_POINTS, Var(7), RS::CONTENT_TYPE_ACHIEVEMENT_POINTS, 7, 267001, 0},
        {12, LEVEL_UP, Bytes({20}), 0, 0, 0, 20},
        {13, DEFAULT, Var(9) + Bytes({0, 1, 0, 1}) + Var(1) + Bytes({3}), Content::CONTENT_TYPE_REWARD, 9, 291371, 0},
        {14, TASK_SUB_REGION, Var(10), 55, 10, 0, 0},
        {15, TRAIT, Var(11), 60, 11, 0, 0},
        {16, PVP_TRACK_TIER, Var(12) + Bytes({4}), Content::CONTENT_TYPE_REWARD_TRACK, 12, 300417, 4},
        {17, GENERIC_ID, Var(13), CharQuestSchema::CONTENT_TYPE_STORYLINE, 13, 180344, 0},
        {18, LEADERBOARD, guid, RS::CONTENT_TYPE_LEADERBOARD, 19, 0, 0},
        {19, PVP_TRACK_TIER, Var(12) + Bytes({9}), Content::CONTENT_TYPE_REWARD_TRACK, 12, 300416, 9},
        {20, GUILD_MISSION_OP, guid, 0, 0, 49789, 0},  // the GUID names a leaderboard: none of its kind
        {21, GENERIC_ID, Var(15), CONTENT_TYPE_TRAINING_POINT, 15, 0, 0},
        {22, GENERIC_ID, Var(16), CONTENT_TYPE_TRAINING_PACKAGE, 16, 0, 0},
        {23, COORDINATOR, Var(0) + Var(17) + std::string(4, '\0') + Bytes({2}), RS::CONTENT_TYPE_COORDINATOR, 17, 0, 2},
        {24, LADDER, Var(40) + Var(9) + Var(18), Content::CONTENT_TYPE_REWARD, 9, 179817, 40},  // a season of no tiers
    };
    for (const auto& k : kinds) {
        // Ids follow the kind, so kind 17 becomes reward 117. The later lookups and the expected
        // event lines use these numbers.
        const uint32_t id = 100 + k.type;
        // Feed returning true does not mean the reward was accepted: the refusal test below
        // expects true as well. Only the drop count tells the two apart.
        EXPECT_EQ(DropsDuring([&] { EXPECT_TRUE(Feed(Reward(id, k.type, k.group, k.body))); }), 0u) << k.type;
        const CReward* reward = m_rewards->FindReward(id);
        ASSERT_NE(reward, nullptr) << k.type;
        EXPECT_EQ(reward->GetRecord(), k.recordId ? Find(k.recordType, k.recordId) : nullptr) << k.type;
        EXPECT_EQ(reward->GetTitle().textId, k.titleText) << k.type;
        EXPECT_EQ(reward->GetValue(0), k.value0) << k.type;
        // Amount, item and currency are the same in each message because Reward writes them ahead
        // of the sub-records, whatever the kind.
        EXPECT_EQ(reward->GetAmount(), 5u);
        ASSERT_EQ(reward->GetItems().Count(), 1u);
        EXPECT_EQ(reward->GetItems()[0].count, 2u);
        EXPECT_EQ(reward->GetCurrencies()[0].amount, 20u);
    }
    // A ladder reward keeps two records: the reward definition as its main one and the season as
    // its second.
    EXPECT_EQ(m_rewards->FindReward(124)->GetSecondRecord(), Find(RS::CONTENT_TYPE_LADDER, 18));
    // In the body of kind 13 the last of the four bytes, 1, announces one item, which follows as
    // id 1 and the byte 3. This list is separate from the common items checked in the loop.
    EXPECT_EQ(m_rewards->FindReward(113)->GetKindItems().Count(), 1u);
    EXPECT_EQ(m_rewards->FindReward(115)->GetTitle().named, Find(60, 11));  // the trait's name
    uint32_t primary = 0, secondary = 0;
    // The story reward is expected to show 501732 for both parts, so the sum must be 1003464.
    m_rewards->FindReward(117)->GetChestArt(&primary, &secondary);
    EXPECT_EQ(primary + secondary, 2u * 501732u);
    // A training package and a story unlock other than the configured one come first.
    const std::vector<std::string> events = m_panel.Take();
    // Counting exactly one line for 117 and 122, and two priority lines overall, also shows that
    // none of the other 23 kinds is announced as a priority.
    EXPECT_EQ(std::count(events.begin(), events.end(), "priority 117"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "priority 122"), 1);
    EXPECT_EQ(std::count_if(events.begin(), events.end(), [](const std::string& e) { return e.starts_with("priority"); }), 2);
    EXPECT_EQ(m_rewards->GetRewardCount(), 25u);
}

// A refusal must leave nothing behind: one drop for each message, no reward held and no event
// sent, even though the amount, currency and item ahead of the sub-record could be read.
TEST_F(CharCliRewards, ARewardMissingWhatItsKindNeedsIsDroppedWhole) {
    // Lookups go by type and id together: id 15 exists as a training point, yet kind 22 refuses it
    // because it looks for a package. Item 42 sinks a reward of kind 8 although that kind needs no
    // sub-record.
    const struct {
        std::string message;
        const char* why;
    } refused[] = {
        {Reward(1, 12, NONE, ""), "no level sub-record"},
        {Reward(2, 15, TRAIT, Var(99)), "no such trait"},
        {Reward(3, 17, GENERIC_ID, Var(99)), "no such storyline"},
        {Reward(4, 21, GENERIC_ID, Var(99)), "no such training point"},
        {Reward(5, 22, GENERIC_ID, Var(15)), "a point is no package"},
        {Reward(6, 13, DEFAULT, Var(77) + Bytes({0, 1, 0, 0})), "no such reward definition"},
        {Reward(7, 13, DEFAULT, Var(9) + Bytes({5, 1, 0, 0})), "no chest-art override 5"},
        {Reward(8, 2, MONTHLY, Bytes({13})), "no month 13"},
        {Reward(9, 8, NONE, "", 42), "no such item"},
        {Reward(10, 25, NONE, ""), "no kind 25"},
        {Reward(11, 11, ACHIEVEMENT_POINTS, Var(99)), "no such points definition"},
    };
    for (const auto& r : refused)
        EXPECT_EQ(DropsDuring([&] { EXPECT_TRUE(Feed(r.message)); }), 1u) << r.why;
    EXPECT_EQ(m_rewards->GetRewardCount(), 0u);
    EXPECT_TRUE(m_panel.Take().empty());
    // Optional records only leave the kind without one.
    ASSERT_TRUE(Feed(Reward(12, 1, MAP, Var(98)) + Reward(13, 24, LADDER, Var(1) + Var(97) + Var(96))));
    // Map 98 does not exist, and the reward is still held; its title merely has no text.
    EXPECT_EQ(m_rewards->FindReward(12)->GetTitle().textId, 0u);       // no map, no title
    EXPECT_EQ(m_rewards->FindReward(13)->GetTitle().textId, 179817u);  // no ladder tier
    // The id alone decides: reward 12 is held as kind 1, and a message for the same id is dropped
    // although it now says kind 8.
    EXPECT_EQ(DropsDuring([&] { EXPECT_TRUE(Feed(Reward(12, 8, NONE, ""))); }), 1u);  // held already
}

TEST_F(CharCliRewards, ClaimsLeaveTheRewardUntilTheServerWithdrawsIt) {
    ASSERT_TRUE(Feed(Reward(1, 8, NONE, "")));
    m_rewards->ClaimReward(1);  // the connection takes it or drops it; the reward stays either way
    // Reward 2 was never sent, so claiming it fails in both forms, with and without a choice.
    EXPECT_FALSE(m_rewards->ClaimReward(2));
    EXPECT_FALSE(m_rewards->ClaimRewardChoice(2, 0));
    // Raising and closing work only on a held reward and tell the panel, but neither takes the
    // reward out of the manager.
    EXPECT_TRUE(m_rewards->RaiseReward(1));
    EXPECT_TRUE(m_rewards->CloseReward(1));
    EXPECT_FALSE(m_rewards->CloseReward(2));
    EXPECT_NE(m_rewards->FindReward(1), nullptr);
    // Withdrawing an id that is not held is counted as a drop and leaves reward 1 in place; the
    // next message removes it.
    EXPECT_EQ(DropsDuring([&] { EXPECT_TRUE(Feed(MsgPeerWriter(416).Packed(2))); }), 1u);
    ASSERT_TRUE(Feed(MsgPeerWriter(416).Packed(1)));
    EXPECT_EQ(m_rewards->FindReward(1), nullptr);

    // The dungeon offer: choosing clears the record, keeps the value, tells nobody.
    ASSERT_TRUE(Feed(MsgPeerWriter(411).Byte(4).Dword(std::bit_cast<uint32_t>(1.5f))));
    // There is no dungeon record 5. The message is dropped whole, and the offer of record 4 stands
    // as before.
    EXPECT_EQ(DropsDuring([&] { EXPECT_TRUE(Feed(MsgPeerWriter(411).Byte(5).Dword(0))); }), 1u);
    EXPECT_EQ(m_rewards->GetDungeonRewards(), Find(RS::CONTENT_TYPE_DUNGEON_REWARDS, 4));
    m_rewards->ChooseDungeonReward(2);
    EXPECT_EQ(m_rewards->GetDungeonRewards(), nullptr);
    EXPECT_FLOAT_EQ(m_rewards->GetDungeonRewardsValue(), 1.5f);
    // Message 414 names an item and a count. It only raises a notice, and with the unknown item 99
    // not even that.
    ASSERT_TRUE(Feed(MsgPeerWriter(414).Packed(1).Byte(3)));
    EXPECT_EQ(DropsDuring([&] { EXPECT_TRUE(Feed(MsgPeerWriter(414).Packed(99).Byte(1))); }), 1u);
    // The comparison covers the complete list, so it also proves that the failed claims, the
    // dropped messages and the dungeon choice produced no line.
    EXPECT_EQ(m_panel.Take(), (std::vector<std::string>{"added 1", "raised 1", "closed 1", "removed 1",
                                                        "dungeon offer", "item notice 3"}));
}

// Keeps each chat message as "text on channel/display type", so one string comparison covers all
// three numbers.
class CRewardChat final : public ICharChatLines {
public:
    void AddMessage(uint32_t textId, uint32_t channel, uint32_t displayType) override {
        lines.push_back(std::to_string(textId) + " on " + std::to_string(channel) + "/" + std::to_string(displayType));
    }
    std::vector<std::string> lines;
};

TEST_F(CharCliRewards, ClaimingATraitTheCharacterKnowsSaysSoInChat) {
    CRewardChat chat;
    CharSetChatLines(&chat);
    ASSERT_TRUE(Feed(Reward(2, 15, TRAIT, Var(11)) + Reward(3, 8, NONE, "")));
    // Trait 11 is not yet known at this point, so the claim passes without a word.
    m_rewards->ClaimReward(2);
    EXPECT_TRUE(chat.lines.empty());
    ASSERT_TRUE(Feed(PlayerMessage(502, {11})));  // learned
    // The choice form of the claim makes the same check as the plain one. The single expected line
    // comes from here, since the first claim came too early and the last is of another kind.
    m_rewards->ClaimRewardChoice(2, 1);
    m_rewards->ClaimReward(3);  // another kind: nothing to say
    EXPECT_EQ(chat.lines, std::vector<std::string>{"300450 on 14/8"});
    // The chat object is a local of this test, so the pointer to it has to be taken back before
    // the test returns.
    CharSetChatLines(nullptr);
}

TEST_F(CharCliRewards, UnderEitherFlagLevelRewardsAreLeftOutSilently) {
    // Silently means two things here: the messages do not count as drops, and the panel hears only
    // of the third reward.
    for (const uint32_t flag : RS::PARAM_FLAGS_WITHOUT_LEVEL_REWARDS) {
        ParamSetFlag(flag, 1);
        // Gives each flag its own range of ids, for example 70 to 79 for a flag 7, so the rewards
        // held from one round cannot collide with those of the next.
        const uint32_t base = flag * 10;
        EXPECT_EQ(DropsDuring([&] {
                      ASSERT_TRUE(Feed(Reward(base + 1, 12, LEVEL_UP, Bytes({20})) +
                                       Reward(base + 2, 13, DEFAULT, Var(20) + Bytes({0, 1, 0, 0})) +
                                       Reward(base + 3, 13, DEFAULT, Var(9) + Bytes({0, 1, 0, 0}))));
                  }),
                  0u);
        // The flag is off again before the lookups, which shows that the rewards were left out on
        // arrival and not just hidden while the flag was set. It also keeps the rounds
        // independent.
        ParamSetFlag(flag, 0);
        EXPECT_EQ(m_rewards->FindReward(base + 1), nullptr);
        EXPECT_EQ(m_rewards->FindReward(base + 2), nullptr);  // its definition is of the level sub-type
        EXPECT_NE(m_rewards->FindReward(base + 3), nullptr);
        EXPECT_EQ(m_panel.Take(), std::vector<std::string>{"added " + std::to_string(base + 3)});
    }
    ASSERT_TRUE(Feed(Reward(1, 12, LEVEL_UP, Bytes({20}))));  // without the flags it stays
    EXPECT_NE(m_rewards->FindReward(1), nullptr);
}

class CPointsClaims final : public IAchievementMgrNotify {
public:
    void OnPointsRewardClaimed(uint32_t key) override { keys.push_back(key); }
    std::vector<uint32_t> keys;
};

// The key is the tier's 250 points, not its record id 7. It reaches the achievement manager at the
// moment of the claim, without waiting for the server, while the reward itself stays.
TEST_F(CharCliRewards, ClaimingAchievementPointsRecordsTheTiersKeyWithTheAchievementManager) {
    CAchievementMgr& achievements = Context()->GetControlledPlayer()->GetAchievementMgr();
    CPointsClaims claims;
    achievements.AddNotify(&claims);
    ASSERT_TRUE(Feed(Reward(2, 11, ACHIEVEMENT_POINTS, Var(7)) + Reward(3, 8, NONE, "")));
    const RewardTitle title = m_rewards->FindReward(2)->GetTitle();
    EXPECT_EQ(title.textId, 267001u);
    EXPECT_TRUE(title.hasNumber);
    EXPECT_EQ(title.number, 250u);  // the points the tier asks for
    EXPECT_EQ(achievements.GetClaimedPointsKey(), 0u);
    m_rewards->ClaimReward(3);  // another kind: nothing recorded
    EXPECT_TRUE(claims.keys.empty());
    m_rewards->ClaimRewardChoice(2, 0);
    EXPECT_EQ(claims.keys, std::vector<uint32_t>{250});
    EXPECT_EQ(achievements.GetClaimedPointsKey(), 250u);
    EXPECT_NE(m_rewards->FindReward(2), nullptr);  // still held until the server withdraws it
    // The listener is a local and has to leave the manager's list before it goes out of scope.
    achievements.RemoveNotify(&claims);
}

TEST_F(CharCliRewards, DefaultTrainingAndLadderChestsShowTheArtTheirRecordsCarry) {
    // The body of kind 13: the definition, the chest override (0 for none), and a final 0 for no
    // items of its own.
    const auto defaultBody = [](uint32_t def, uint8_t chestOverride) {
        return Var(def) + Bytes({chestOverride, 1, 0, 0});
    };
    const uint32_t D1 = RS::CHEST_ART_DEFAULT_PRIMARY, D2 = RS::CHEST_ART_DEFAULT_SECONDARY;
    // The ladder rows step through season 36: 0 and 99 lie below the first tier's 100 points and
    // show its art, 100 already belongs to the second tier, and 5000 stays on the last. Without
    // tiers the default art and the general ladder title appear.
    const struct {
        uint32_t type;
        unsigned group;
        std::string body;
        bool plainRewards;  // account flag 49
        uint32_t primary, secondary;
        uint32_t titleText;
        unsigned logLines;
    } cases[] = {
        {13, DEFAULT, defaultBody(30, 0), false, 7001, 7002, 46335, 0},
        {13, DEFAULT, defaultBody(31, 0), false, 7011, 7012, 46335, 0},
        {13, DEFAULT, defaultBody(32, 0), false, D1, D2, 46335, 0},  // its sub-object is missing
        {13, DEFAULT, defaultBody(9, 0), false, D1, D2, 291371, 0},  // sub-object type 2
        {13, DEFAULT, defaultBody(30, 2), false, D1, D2, 46335, 0},  // an override pair stands in
        {13, DEFAULT, defaultBody(30, 2), true, 7001, 7002, 46335, 0},  // overrides are off
        {21, GENERIC_ID, Var(33), false, 7001, 7002, 0, 0},
        {22, GENERIC_ID, Var(34), false, 7001, 7002, 0, 0},
        {21, GENERIC_ID, Var(35), false, D1, D2, 0, 1},  // no training point's definition
        {22, GENERIC_ID, Var(16), false, D1, D2, 0, 1},  // no definition at all
        {24, LADDER, Var(0) + Var(9) + Var(36), false, 7021, 7022, 8001, 0},
        {24, LADDER, Var(99) + Var(9) + Var(36), false, 7021, 7022, 8001, 0},
        {24, LADDER, Var(100) + Var(9) + Var(36), false, 7031, 7032, 8002, 0},
        {24, LADDER, Var(5000) + Var(9) + Var(36), false, 7031, 7032, 8002, 0},  // past the top tier
        {24, LADDER, Var(5) + Var(9) + Var(18), false, D1, D2, 179817, 0},  // a season of no tiers
    };
    // The world answers the account flag queries while worldQuery lives. Declared first, it is
    // destroyed last, so the query never outlasts it.
    CTestWorld world;
    CCharWorldQueryScope worldQuery(&world);
    uint32_t id = 500;
    for (const auto& c : cases) {
        // Cleared for each case, so flag 49 from one row does not switch off the overrides in the
        // next.
        world.accountFlags.clear();
        if (c.plainRewards)
            world.accountFlags.insert(49);
        ASSERT_TRUE(Feed(Reward(++id, c.type, c.group, c.body)));
        const CReward* reward = m_rewards->FindReward(id);
        ASSERT_NE(reward, nullptr) << id;
        // Throws away what building the reward may have logged, so that the count below covers
        // GetChestArt alone.
        m_log.Take();
        uint32_t primary = 0, secondary = 0;
        reward->GetChestArt(&primary, &secondary);
        EXPECT_EQ(primary, c.primary) << id;
        EXPECT_EQ(secondary, c.secondary) << id;
        // A training point or package without a fitting definition logs one line when it falls
        // back to the default art; definition 32, which only lacks its sub-object, falls back
        // without one. The count is taken before GetTitle is called.
        EXPECT_EQ(m_log.Take().size(), c.logLines) << id;
        EXPECT_EQ(reward->GetTitle().textId, c.titleText) << id;
    }
}

TEST_F(CharCliRewards, ACoordinatorRewardShowsItsEntrysTierTitleAndArt) {
    // The tier is the entry's place among those of kind 1, not its value: index 2 has the value 7
    // but is the second such entry, so its tier is 2. Index 4 is past the four entries, yet the
    // reward is still held, with neither title nor art.
    const struct {
        uint8_t index;
        bool present;
        uint32_t tier, title, art;
        int32_t value;
    } cases[] = {
        {0, true, 1, 634526, 781342, 3},
        {1, true, 0, 633639, 781339, 0},   // kind 0: the first pair, no tier label
        {2, true, 2, 634526, 781346, 7},   // the second tier entry
        {3, true, 0, 634526, 0, 12},       // value 12 has no art
        {4, false, 0, 0, 0, 11},           // past the table
    };
    for (const auto& c : cases) {
        const uint32_t id = 300 + c.index;
        // A throwaway writer turns the float into its four message bytes, and substr(2) cuts off
        // the message number it begins with.
        ASSERT_TRUE(Feed(Reward(id, 23, COORDINATOR, Var(0) + Var(25) + MsgPeerWriter(0).Dword(std::bit_cast<uint32_t>(1.5f)).Bytes().substr(2) +
                                                     Bytes({c.index}))));
        const CReward* reward = m_rewards->FindReward(id);
        ASSERT_NE(reward, nullptr);
        const RewardCoordinatorEntry entry = reward->GetCoordinatorEntry();
        EXPECT_EQ(entry.present, c.present) << int(c.index);
        EXPECT_EQ(entry.value, c.value) << int(c.index);
        EXPECT_EQ(reward->GetCoordinatorTierNumber(), c.tier) << int(c.index);
        EXPECT_EQ(reward->GetTitle().textId, c.title) << int(c.index);
        uint32_t primary = 0, secondary = 0;
        reward->GetChestArt(&primary, &secondary);
        EXPECT_EQ(primary, c.art) << int(c.index);
        // The secondary art lies 11 above the primary, as in 781342 and 781353. Without a primary
        // the secondary is 0 too, and not 11.
        EXPECT_EQ(secondary, c.art ? c.art + 11 : 0) << int(c.index);
        EXPECT_FLOAT_EQ(reward->GetCoordinatorValue(), 1.5f);
    }
}

TEST_F(CharCliRewards, TheMeterHoldsThenDecaysToNothing) {
    // A value of 30 with a hold of 2000 milliseconds. The decay must not begin before the hold has
    // run out.
    ASSERT_TRUE(Feed(MsgPeerWriter(417).Dword(std::bit_cast<uint32_t>(30.0f)).Packed(2000)));
    EXPECT_FLOAT_EQ(m_rewards->GetRewardMeterValue(), 30.0f);
    EXPECT_EQ(m_rewards->GetRewardMeterHoldTime(), 2000u);
    chartest::Advance(2000);
    EXPECT_FLOAT_EQ(m_rewards->GetRewardMeterValue(), 30.0f);  // held to the end
    chartest::Advance(1000);
    // One second past the hold at 10 a second: 30 - 10 = 20.
    EXPECT_FLOAT_EQ(m_rewards->GetRewardMeterValue(), 20.0f);
    EXPECT_EQ(m_rewards->GetRewardMeterHoldTime(), 0u);
    // Five more seconds would take off 50 from the remaining 20; the value stops at 0 and does not
    // turn negative.
    chartest::Advance(5000);
    EXPECT_FLOAT_EQ(m_rewards->GetRewardMeterValue(), 0.0f);
    const uint32_t nan = std::bit_cast<uint32_t>(std::numeric_limits<float>::quiet_NaN());
    // A value that is not a number is refused on arrival, before it can enter the decay
    // arithmetic.
    EXPECT_EQ(DropsDuring([&] { EXPECT_TRUE(Feed(MsgPeerWriter(417).Dword(nan).Packed(1))); }), 1u);
    ASSERT_TRUE(Feed(MsgPeerWriter(417).Dword(0).Packed(100)));
    EXPECT_FLOAT_EQ(m_rewards->GetRewardMeterValue(), 0.0f);
    // Only the two accepted messages report a change, each with the value before it: 0 at the
    // start, and 0 again after the decay. The decay itself and the refused message send no event.
    EXPECT_EQ(m_panel.Take(), (std::vector<std::string>{"meter was 0", "meter was 0"}));
}

}  // namespace
