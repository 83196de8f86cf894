// What the character model asks of modules that install themselves: the
// quick-slot count of the configuration, the collections of item
// definitions, the VIP skills' tables in the content, the mission client's
// named values and the order state of message 177.

#include <map>

#include "Vara/Char/Cli/CharCliAccount.h"
#include "Vara/Char/Cli/CharCliInv.h"
#include "Vara/Char/Cli/CharCliInvItem.h"
#include "Vara/Char/Cli/CharCliMission.h"
#include "Vara/Char/CharVip.h"
#include "Vara/Const/ConstTable.h"
#include "Vara/Content/ContentSchema.h"
#include "tests/Vara/Char/Cli/CharCliProgressFixture.h"
#include "tests/Vara/Char/CharTestAgents.h"

using namespace CharClient;

namespace {

constexpr uint32_t DEF_TRINKET = 600, DEF_ORE = 601;

// Ore lies in collection 77 at entry 4; the manager answers entry + 100.
class CCollections final : public IItemCollections {
public:
    // Matches on the definition id alone and writes entrySlot only on a hit. The returned address
    // serves as an opaque key, which QuerySlot compares with the same member.
    const void* FindCollection(const CInvItemDef* def, uint32_t* entrySlot) const override {
        if (def->id != DEF_ORE)
            return nullptr;
        *entrySlot = 4;
        return &collection;
    }
    // Records the player before looking at the collection, so the list shows who was asked
    // whatever the answer. It is mutable because the interface makes this method const.
    uint32_t QuerySlot(CPlayer& player, const void* c, uint32_t entrySlot, const CInvItem*) const override {
        asked.push_back(player.GetPlayerId());
        return c == &collection ? entrySlot + 100 : 0;
    }
    int collection = 77;
    mutable std::vector<uint32_t> asked;
};

class CharCliHooks : public CharCliContentTest {
protected:
    void SetUp() override {
        CharCliContentTest::SetUp();
        CharCliSetItemContext(&m_items);
        m_items.AddDef(500, ItemType::BAG)->bagSize = 20;
        m_items.AddDef(DEF_TRINKET, ItemType::TRINKET);
        m_items.AddDef(DEF_ORE, ItemType::CONSUMABLE)->stackable = true;
    }
    // The hooks are set through free functions, not through the fixture, so they would stay
    // installed for the next test. Clearing them restores the state that checks such as "nothing
    // installed" start from.
    void TearDown() override {
        CharCliContentTest::TearDown();
        CharCliSetItemContext(nullptr);
        CharCliSetQuickslotCountQuery(nullptr);
        CharCliSetItemCollections(nullptr);
        CharCliSetMissionClient(nullptr);
        CharCliSetOrderTargetSetter(nullptr);
    }
    // A VIP table record of the skill with one value per level.
    void VipTable(uint32_t skill, const std::vector<uint32_t>& values) {
        // The skill number is the row index, so it must be 0, 1 or 2.
        static const uint32_t guids[][4] = {{0x82E26AC0, 0x4981DB74, 0xC57F0F95, 0xF24FC7D3},
                                            {0xF9C63400, 0x43BDD80F, 0x3FFF01BC, 0xF5104FD5},
                                            {0xF33BBD70, 0x4702D848, 0x0DFDDDBA, 0x4C21BC10}};
        Guid guid;
        std::memcpy(&guid, guids[skill], sizeof guid);
        CContentPackBuilder& pack = m_content.pack;
        pack.SetStandardTypeInfo(CONTENT_TYPE_VIP_TABLE);
        const uint32_t record = pack.RecordOffset(pack.AddStandardRecord(
            CONTENT_TYPE_VIP_TABLE, 0, &guid, 0, 0, nullptr, nullptr, ContentSchema::RECORD_HEADER_BYTES + 8));
        // Leaves a record that exists but has no list, which is a different case from a skill
        // whose record was never added.
        if (values.empty())
            return;
        // Four bytes per value: {7, 8, 9} takes 12 bytes, with the values at list, list + 4 and
        // list + 8.
        const uint32_t list = pack.AddBytes(static_cast<uint32_t>(values.size() * 4));
        for (unsigned i = 0; i < values.size(); ++i)
            pack.SetU32(list + i * 4, values[i]);
        pack.SetLocalSlot(record + ContentSchema::LIST_SLOT, list);
        // The count is in values, not bytes, so 3 for {7, 8, 9}.
        pack.SetU32(record + ContentSchema::LIST_COUNT, static_cast<uint32_t>(values.size()));
    }

    CInvItemStore m_items;
};

TEST_F(CharCliHooks, TheQuickSlotCountComesFromTheConfigurationUpToALimit) {
    ASSERT_TRUE(LoadContent());
    // Static storage lets the lambda below read the current case's count without capturing
    // anything.
    static uint32_t s_count = 0;
    CharCliSetQuickslotCountQuery([](uint32_t* count) {
        *count = s_count;
        // A count of 0 stands for a query without an answer, which is how the first case reaches
        // the default of 10.
        return s_count != 0;
    });
    const struct {
        // The limit itself is still accepted. A count of 500 is not clamped to the limit but falls
        // back to 10, with one line in the log.
        uint32_t configured, expected, failures;
    } cases[] = {{0, 10, 0}, {12, 12, 0}, {CHAR_QUICKSLOTS_MAX, CHAR_QUICKSLOTS_MAX, 0}, {500, 10, 1}};
    uint32_t agentId = 40;
    for (const auto& c : cases) {
        s_count = c.configured;
        // Discards what earlier steps logged, so that only this case's lines are counted below.
        m_log.Take();
        // Each case joins a fresh character, players 1 to 4 with agents 40 to 43, so no count
        // carries over from the case before.
        CCharacter* hero = JoinLocalPlayer(agentId - 39, agentId);
        ASSERT_TRUE(Feed(One(208, agentId)));
        EXPECT_EQ(hero->GetInventory()->GetQuickslotCount(), c.expected) << c.configured;
        uint32_t logged = 0;
        for (const std::string& line : m_log.Take())
            logged += line.find("quick slots") != std::string::npos;
        EXPECT_EQ(logged, c.failures) << c.configured;
        chartest::Remove(agentId++);
    }
}

TEST_F(CharCliHooks, CollectionSlotsAreAskedOfThePlayersCollections) {
    ASSERT_TRUE(LoadContent());
    CCharacter* hero = JoinLocalPlayer(3, 40);
    ASSERT_TRUE(Feed(One(208, 40)));
    CInventory* inv = hero->GetInventory();
    CInvItem* ore = m_items.CreateItem(0x10, DEF_ORE, 5);
    CInvItem* trinket = m_items.CreateItem(0x11, DEF_TRINKET, 1);
    EXPECT_EQ(inv->QueryCollectionSlot(ore), 0u);  // nothing installed
    CCollections collections;
    CharCliSetItemCollections(&collections);
    // Entry 4 from FindCollection goes through QuerySlot, giving 4 + 100 = 104.
    EXPECT_EQ(inv->QueryCollectionSlot(ore), 104u);
    EXPECT_EQ(inv->QueryCollectionSlot(trinket), 0u);
    // One question in all, with player id 3 and not agent id 40. The trinket has no collection, so
    // its 0 came without asking the manager.
    EXPECT_EQ(collections.asked, std::vector<uint32_t>{3});
    // A monster's inventory has no player to ask.
    Monster(41);
    ASSERT_TRUE(Feed(One(208, 41)));
    // The same ore gave 104 for the player, so the 0 here comes from the inventory's owner and not
    // from the item.
    EXPECT_EQ(Context()->CharacterGet(41)->GetInventory()->QueryCollectionSlot(ore), 0u);
    EXPECT_EQ(collections.asked.size(), 1u);
}

TEST_F(CharCliHooks, VipSkillValuesAreTheLevelsEntryOfTheSkillsTable) {
    // The records have to be in the pack before LoadContent. Skill 0 gets none, which the {2, 0}
    // case relies on.
    VipTable(1, {7, 8, 9});
    VipTable(2, {});
    ASSERT_TRUE(LoadContent());
    JoinLocalPlayer(1, 40);
    CAccountMgr& account = Context()->GetControlledPlayer()->GetAccountMgr();
    EXPECT_EQ(account.GetVipSkillValue(1), 0u);  // level 0
    // The entry used is level - 1: level 1 reads 7, level 3 reads 9, and level 4 would need a
    // fourth value.
    const struct {
        uint32_t level, skill, value, failures;
    } cases[] = {
        {1, 1, 7, 0}, {3, 1, 9, 0},
        {4, 1, 0, 1},  // past the list: logged
        {2, 0, 0, 0},  // no table in the content
        {2, 2, 0, 1},  // an empty list: logged
    };
    for (const auto& c : cases) {
        // The level is not set directly but follows from the points, so the assertion after this
        // confirms that the case runs at the intended level.
        account.SetVipPoints(static_cast<uint32_t>(ConstGetExperienceForVipLevel(c.level)));
        ASSERT_EQ(account.GetVipLevel(), c.level);
        // The failure counter keeps running across cases, so each case compares the difference.
        const unsigned failures = DataCheckGetFailures();
        EXPECT_EQ(account.GetVipSkillValue(c.skill), c.value) << c.level << " " << c.skill;
        EXPECT_EQ(DataCheckGetFailures() - failures, c.failures) << c.level << " " << c.skill;
    }
}

}  // namespace

namespace {

// The mission client as a map of named values and its listeners.
class CMissionClient final : public IMissionClient {
public:
    void AddNotify(IMissionClientNotify* notify) override { listeners.push_back(notify); }
    void RemoveNotify(IMissionClientNotify* notify) override { std::erase(listeners, notify); }
    // An absent name returns false and leaves the value untouched, so the caller can keep its
    // default.
    bool GetNamedValue(const char* name, uint32_t* value) const override {
        auto it = values.find(name);
        if (it == values.end())
            return false;
        *value = it->second;
        return true;
    }
    // The value is stored before anyone is told, because the notification carries neither name nor
    // value and listeners have to read it back.
    void Set(const char* name, uint32_t value) {
        values[name] = value;
        // Walks a copy of the list, so a listener may add or remove itself during the call without
        // invalidating the iteration.
        for (IMissionClientNotify* notify : std::vector<IMissionClientNotify*>(listeners))
            notify->OnNamedValuesChanged();
    }
    std::map<std::string, uint32_t> values;
    std::vector<IMissionClientNotify*> listeners;
};

TEST_F(CharCliHooks, TheContextFollowsTheMissionClientsNamedValuesWhileConnected) {
    ASSERT_TRUE(LoadContent());
    CMissionClient mission;
    CharCliSetMissionClient(&mission);
    JoinLocalPlayer(1, 40);
    // Switched off first, so that finding it in force after connecting shows that the default was
    // applied and not merely left over.
    AgentWorldEnableBlindness(false);
    Context()->OnVaraConnect();
    ASSERT_EQ(mission.listeners.size(), 1u);
    EXPECT_TRUE(AgentWorldGet()->IsBlindnessInForce());  // absent: its default, 1
    mission.Set("AgentBlindEnable", 0);
    EXPECT_FALSE(AgentWorldGet()->IsBlindnessInForce());
    mission.Set("CommerceMaxLimitedCoinsPerWeek", 2500);
    EXPECT_EQ(Context()->GetControlledPlayer()->GetAccountMgr().GetCommerceWeeklyLimit(), 2500u);
    // The client is local to this test, so the context must have dropped its registration before
    // the client goes away.
    Context()->OnVaraDisconnect();
    EXPECT_TRUE(mission.listeners.empty());
}

// Message 177 with the order state's setter: characters 41 and 43 have an
// order that takes a target.
class COrderRecord final : public ICharacterNotify, public CTestLines {
public:
    void OnCharacterEvent118(CCharacter* c, CAgent* target, uint32_t value, uint32_t third) override {
        lines.push_back(std::to_string(c->GetAgentId()) + " -> " + std::to_string(target->GetAgentId()) + " " +
                        std::to_string(value) + " " + std::to_string(third));
    }
};

TEST_F(CharCliHooks, AnOrderTakesItsTargetOnlyWhenBothCharactersExist) {
    ASSERT_TRUE(LoadContent());
    JoinLocalPlayer(1, 40);
    COrderRecord rec;
    CCharacter* a = Monster(41);
    CCharacter* b = Monster(42);
    a->AddNotify(&rec);
    // Character 42 is watched too, so an event for its refused order would show up in the record.
    b->AddNotify(&rec);
    const auto order = [](uint32_t agentId, uint32_t other, uint32_t value) {
        return MsgPeerWriter(177).Packed(agentId).Packed(other).Packed(value).Bytes();
    };
    // Without the order state no character has such an order.
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(order(41, 42, 7))); }), 0u);
    // Refuses character 42 only, so its order for 41 yields no event although both characters
    // exist.
    CharCliSetOrderTargetSetter([](CCharacter& c, CAgent*, uint32_t) { return c.GetAgentId() != 42; });
    const uint32_t drops = DropsDuring([&] {
        // Of the five messages, the first and last pass. The second is refused by the setter, the
        // third lacks its target and the fourth its character.
        ASSERT_TRUE(Feed(order(41, 42, 7) + order(42, 41, 8) + order(41, 99, 9) + order(99, 41, 9) + order(41, 40, 10)));
    });
    EXPECT_EQ(drops, 0u);  // missing characters are silently skipped
    // The record was not emptied after the first feed, so this also shows that the order sent
    // without a setter raised no event.
    EXPECT_EQ(rec.Take(), (std::vector<std::string>{"41 -> 42 7 0", "41 -> 40 10 0"}));
    // The record is a local object, so both characters must let go of it before the test returns.
    a->RemoveNotify(&rec);
    b->RemoveNotify(&rec);
}

}  // namespace
