// The guild messages of the game server, fed through a local game
// connection as the server writes them, and the guild requests read back by
// the loopback game peer.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "Core/Basics/StrGuid.h"
#include "Vara/Guild/Cli/GldCliContext.h"
#include "Vara/Guild/Cli/GldCliMsg.h"
#include "Vara/Guild/GldContent.h"
#include "tests/Vara/World/Frame/WldRequestTestSupport.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"

namespace gldmsgtest {

// The number goes into data1 and a fixed byte into data4[7], so even GuildId(0) differs from the
// all-zero Guid that the 664 test feeds as "no guild".
Guid GuildId(unsigned n) {
    Guid id = {};
    id.data1 = n;
    id.data4[7] = 0x5A;
    return id;
}

// The guild id travels as its 16 bytes in memory order. On a little-endian machine the first of
// them is the low byte of data1, which is what Texts later prints as the guild's number.
std::string Raw(const Guid& id) { return std::string(reinterpret_cast<const char*>(&id), sizeof id); }

// Upgrades 7 and 70 exist, and 80, which provides a bank bag.
class CUpgradeTable final : public GuildClient::IGuildContent {
public:
    // The id 9 is left out on purpose: the tests use it wherever a message has to name an upgrade
    // that does not exist. Upgrades 7 and 70 exist without bag data, so a bank bag for 7 must fail
    // for another reason than one for 9.
    CUpgradeTable() {
        m_upgrades[0].id = 7;
        m_upgrades[1].id = 70;
        m_upgrades[2].id = 80;
        m_upgrades[2].hasBankBag = true;
        m_upgrades[2].bankBag.maxCoins = 5000;
    }
    unsigned PermissionCount() const override { return 0; }
    const GuildClient::PermissionDef* PermissionAt(unsigned) const override { return nullptr; }
    const GuildClient::PermissionDef* PermissionByBit(uint32_t) const override { return nullptr; }
    // The pointer leads into this object's own array, so whoever keeps it depends on the table
    // staying alive and bound.
    const GuildClient::UpgradeDef* FindUpgrade(uint32_t id) const override {
        for (const auto& upgrade : m_upgrades)
            if (upgrade.id == id)
                return &upgrade;
        return nullptr;
    }
    // Three mission categories; mission operations 1 and 2, targets 10 and 11.
    const GuildClient::GuildSettings* GetSettings() const override { return &m_settings; }
    // The comma expression writes the Guid only once the id is known, so *out stays untouched on a
    // miss. Operation 2 becomes data1 0x102, operation 9 returns false.
    bool FindMissionOp(uint32_t id, Guid* out) const override { return (id == 1 || id == 2) && (*out = GuildId(0x100 + id), true); }
    // Targets get another base than operations, so a target stored where an operation belongs
    // would show: 11 becomes 0x200 + 11 = 0x20B.
    bool FindMissionTarget(uint32_t id, Guid* out) const override {
        return (id == 10 || id == 11) && (*out = GuildId(0x200 + id), true);
    }

private:
    GuildClient::UpgradeDef m_upgrades[3];
    // The 3 is the number of mission categories, so 0 to 2 are valid in a 665 message and 3 is the
    // first one refused.
    GuildClient::GuildSettings m_settings{3, 6};
};

// All callbacks write to one list, so the order between different kinds of notice can be checked
// as well, such as a removal before the set that replaces it.
class CKeyLog final : public GuildClient::IGuildNotify {
public:
    void OnKeyedValueRemoving(GuildClient::CGuild*, uint32_t key) override { lines.push_back("remove " + std::to_string(key)); }
    void OnKeyedValueSet(GuildClient::CGuild*, uint32_t key) override { lines.push_back("set " + std::to_string(key)); }
    void OnFlag668Changed(GuildClient::CGuild*, bool value) override { lines.push_back("flag " + std::to_string(value)); }
    void OnBoostStarted(GuildClient::CGuild*, uint32_t id) override { lines.push_back("boost " + std::to_string(id)); }
    // The exchange leaves the list empty, so each check sees just the notices since the last Take.
    std::vector<std::string> Take() { return std::exchange(lines, {}); }
    std::vector<std::string> lines;
};

class GldCliMsgTest : public WorldContextTest {
protected:
    // The base set-up runs first, and the ASSERT stops a test before it uses a null context.
    // Binding the content does not by itself apply its settings: the mission slot test still finds
    // two lists until it calls ApplyGuildSettings.
    void SetUp() override {
        WorldContextTest::SetUp();
        GuildClient::GldSetContent(&m_content);
        m_guilds = GuildClientContext();
        ASSERT_NE(m_guilds, nullptr);
    }
    // The bound content is a member of this fixture, so it is unbound here, before the member is
    // destroyed; otherwise the global binding would point at a dead object in the next test.
    void TearDown() override {
        GuildClient::GldSetContent(nullptr);
        WorldContextTest::TearDown();
    }

    // Message 650 carries the guild's id, its name and its tag. The tests feed it first because it
    // is also what makes the guild known to the context.
    static std::string NameAndTag(unsigned guild, const std::u16string& name, const std::u16string& tag) {
        return MsgPeerWriter(650).Raw(Raw(GuildId(guild))).String(name).String(tag);
    }
    // Message 660 holds the guild, a clear byte, a pair count and then the pairs. The count is a
    // single byte, so at most 255 pairs can be written faithfully.
    static std::string KeyedValues(unsigned guild, bool clear, const std::vector<std::pair<uint32_t, uint32_t>>& pairs) {
        MsgPeerWriter writer(660);
        writer.Raw(Raw(GuildId(guild))).Byte(clear ? 1 : 0).Byte(static_cast<uint8_t>(pairs.size()));
        for (const auto& [key, value] : pairs)
            writer.Packed(key).Packed(value);
        return writer;
    }

    CUpgradeTable m_content;
    GuildClient::CContext* m_guilds = nullptr;
};

TEST_F(GldCliMsgTest, TheServersGuildMessagesReachTheirGuild) {
    ASSERT_TRUE(Feed(NameAndTag(1, u"Night Watch", u"NW")));
    GuildClient::CGuild* guild = m_guilds->FindGuild(GuildId(1));
    ASSERT_NE(guild, nullptr);
    EXPECT_EQ(std::u16string(guild->GetName()), u"Night Watch");
    EXPECT_EQ(std::u16string(guild->GetTag()), u"NW");
    // The log is attached after the name message, so the lists compared below hold nothing from
    // the guild's creation.
    CKeyLog log;
    guild->AddNotify(&log);

    // Keyed values: set, replaced, and a clear without pairs removes each key once.
    ASSERT_TRUE(Feed(KeyedValues(1, false, {{4, 40}, {5, 50}})));
    // Key 4 already holds 40, so setting 41 is announced as a removal followed by a set. A
    // listener can therefore drop what it keeps for the old value before it reads the new one.
    ASSERT_TRUE(Feed(KeyedValues(1, false, {{4, 41}})));
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"set 4", "set 5", "remove 4", "set 4"}));
    ASSERT_TRUE(Feed(KeyedValues(1, true, {})));
    std::vector<std::string> removed = log.Take();
    // A clear promises no order among the removed keys, so the lines are sorted before they are
    // compared.
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(removed, (std::vector<std::string>{"remove 4", "remove 5"}));
    // Enumeration starts from cursor 0, and a false on the first call means that no key is left.
    unsigned cursor = 0;
    uint32_t key = 0, value = 0;
    EXPECT_FALSE(guild->EnumKeyedValues(&cursor, &key, &value));

    // The flag, unlock bits, boosts and the context's times.
    ASSERT_TRUE(Feed(MsgPeerWriter(668).Raw(Raw(GuildId(1))).Byte(1)));
    // 0x5 is binary 101, so bits 0 and 2 are set and bit 1 between them stays clear, as the three
    // TestUnlockBitA checks below expect.
    ASSERT_TRUE(Feed(MsgPeerWriter(654).Raw(Raw(GuildId(1))).Byte(1).Packed(0x5).Byte(0)));
    ASSERT_TRUE(Feed(MsgPeerWriter(670).Raw(Raw(GuildId(1))).Word(70).Packed(600)));
    // Two messages are joined into one feed, so the reader must go on with the second after taking
    // the first. Both go to the context and not to a guild, which is why neither carries a guild
    // id.
    ASSERT_TRUE(Feed(MsgPeerWriter(662).Word(12).Bytes() + MsgPeerWriter(666).Packed(3600).Bytes()));
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"flag 1", "boost 70"}));
    EXPECT_TRUE(guild->GetFlag668());
    EXPECT_TRUE(guild->TestUnlockBitA(0));
    EXPECT_FALSE(guild->TestUnlockBitA(1));
    EXPECT_TRUE(guild->TestUnlockBitA(2));
    EXPECT_NE(guild->GetUpgrades().FindActiveBoost(70), nullptr);
    EXPECT_EQ(m_guilds->GetThresholdValue(), 12u);
    EXPECT_EQ(m_guilds->GetResetTime(), 3600u);
    // The guild outlives this local log, so it must let go of the pointer before the test returns.
    guild->RemoveNotify(&log);
}

// Guild 1 is the only one created, and every case must leave it the only one. A message for guild
// 2 may be dropped or quietly taken, but it must not bring that guild into being.
TEST_F(GldCliMsgTest, WhatTheGuildCannotTakeIsDroppedAndTheConnectionStays) {
    ASSERT_TRUE(Feed(NameAndTag(1, u"Night Watch", u"NW")));
    const Guid known = GuildId(1), unknown = GuildId(2);
    // Each row gives the text printed on failure, the raw message and how many drops it must
    // count. The rows with 0 are messages for an unknown guild that are read and ignored without
    // being counted.
    const struct {
        const char* what;
        std::string message;
        uint32_t drops;
    } cases[] = {
        {"a result for an unknown guild", MsgPeerWriter(653).Raw(Raw(unknown)).Byte(1), 1},
        {"the queue's end for an unknown guild", MsgPeerWriter(657).Raw(Raw(unknown)), 1},
        {"a queue item of an unknown upgrade", MsgPeerWriter(658).Raw(Raw(known)).Byte(1).Byte(0).Word(9).Packed(5), 1},
        {"a boost of an unknown upgrade", MsgPeerWriter(670).Raw(Raw(known)).Word(9).Packed(5), 1},
        {"the end of an unknown upgrade's boost", MsgPeerWriter(671).Raw(Raw(known)).Word(9), 1},
        {"an unknown upgrade's dialog", MsgPeerWriter(673).Raw(Raw(known)).Packed(9).Byte(0), 1},
        {"a mission type past the types", MsgPeerWriter(663).Raw(Raw(known)).Byte(17).Packed(5), 1},
        {"an item slot without a session", MsgPeerWriter(645).Packed(1).Byte(0).Packed(0).Word(3), 1},
        {"a bag's coins without a session", MsgPeerWriter(644).Packed(1).Qword(5), 1},
        {"keyed values of an unknown guild", KeyedValues(2, true, {{1, 1}}), 0},
        {"a removed key of an unknown guild", MsgPeerWriter(661).Raw(Raw(unknown)).Packed(1), 0},
        {"unlock bits of an unknown guild", MsgPeerWriter(654).Raw(Raw(unknown)).Byte(0).Byte(0), 0},
        {"a name with a control character", NameAndTag(1, u"Night\x01Watch", u"NW"), 1},
        {"a tag with a control character", NameAndTag(1, u"Night Watch", u"N\x02W"), 1},
    };
    for (const auto& c : cases) {
        // It starts false for each row, so a feed that never ran cannot pass for one that did.
        // Feed returning true even for a dropped message is what shows that the connection
        // survives.
        bool fed = false;
        EXPECT_EQ(DropsDuring([&] { fed = Feed(c.message); }), c.drops) << c.what;
        EXPECT_TRUE(fed) << c.what;
        EXPECT_EQ(m_guilds->GuildCount(), 1u) << c.what;
    }
    GuildClient::CGuild* guild = m_guilds->FindGuild(known);
    ASSERT_NE(guild, nullptr);
    // The queue and boost rows name guild 1, which exists, so these counts show that an unknown
    // upgrade leaves no half-made entry behind.
    EXPECT_EQ(guild->GetUpgrades().ActiveBoostCount(), 0u);
    EXPECT_EQ(guild->GetUpgrades().GetQueueCount(), 0u);
    // The last row offered a tag with a control character; the old tag must still be in place.
    EXPECT_EQ(std::u16string(guild->GetTag()), u"NW");
}

// The server's 651 asks the interface for the economy restriction; with
// nobody to open it the message is still taken and nothing is dropped.
TEST_F(GldCliMsgTest, TheServersRestrictionMessageAsksTheInterfaceForItsDialog) {
    // The counter is static so that the hook's lambda can reach it without capturing anything.
    // Since it keeps its value between runs of the test in one process, it is set back to 0 on the
    // next line.
    static unsigned opened = 0;
    opened = 0;
    GuildClient::CContext::SetOpenDialogHook([] { ++opened; });
    bool fed = false;
    // Two 651 messages in one feed must open the dialog twice: repeated requests are not merged.
    EXPECT_EQ(DropsDuring([&] { fed = Feed(MsgPeerWriter(651).Bytes() + MsgPeerWriter(651).Bytes()); }), 0u);
    EXPECT_TRUE(fed);
    EXPECT_EQ(opened, 2u);
    // The hook is set through a static function and not on this test's context, so it is taken out
    // again here. The message that follows then shows the case without a hook: no drop, and the
    // count stays at 2.
    GuildClient::CContext::SetOpenDialogHook(nullptr);
    EXPECT_EQ(DropsDuring([&] { fed = Feed(MsgPeerWriter(651)); }), 0u);
    EXPECT_TRUE(fed);
    EXPECT_EQ(opened, 2u);
}

// What it records is the number of category lists at each announcement, not the number of slots,
// so with three categories every entry is 3.
class CSlotsComplete final : public GuildClient::IContextNotify {
public:
    void OnMissionSlotsComplete(const GuildClient::MissionSlotLists& lists) override { counts.push_back(lists.Count()); }
    std::vector<unsigned> counts;
};

// 665: one slot of operation op at the targets, in a category with a state.
std::string MissionSlots(uint8_t category, uint8_t state, const std::vector<std::pair<uint32_t, std::vector<uint32_t>>>& slots) {
    MsgPeerWriter writer(665);
    // The 64-bit number comes back as the context's slot stamp. The slot count after category and
    // state is one byte, as is the target count within each slot.
    writer.Qword(0x0123456789ABCDEFull).Byte(category).Byte(state).Byte(static_cast<uint8_t>(slots.size()));
    for (const auto& [op, targets] : slots) {
        writer.Packed(op).Byte(static_cast<uint8_t>(targets.size()));
        for (uint32_t target : targets)
            writer.Packed(target);
        // Each slot ends with this byte, which the test reads back as the slot's flag. It comes
        // after the targets, so a miscounted target list would shift it.
        writer.Byte(7);
    }
    return writer;
}

TEST_F(GldCliMsgTest, MissionSlotsFillTheSettingsCategoriesAndTheLastCompleteOneIsAnnounced) {
    EXPECT_EQ(m_guilds->GetMissionSlots().Count(), 2u);  // before the settings
    // Applying the settings grows the two default lists to the three categories of the bound
    // content. Without it category 2 would not exist and the messages for it below could not be
    // taken.
    m_guilds->ApplyGuildSettings();
    ASSERT_EQ(m_guilds->GetMissionSlots().Count(), 3u);
    CSlotsComplete complete;
    m_guilds->AddNotify(&complete);
    // This is a reference to the context's own lists, so the checks below see each message's
    // effect without asking again.
    const GuildClient::MissionSlotLists& lists = m_guilds->GetMissionSlots();

    // State 1 adds to the list, state 0 starts it afresh.
    ASSERT_TRUE(Feed(MissionSlots(0, 1, {{1, {10, 11}}})));
    // An operation with no targets is valid. With the slot from the message before, the list now
    // holds two.
    ASSERT_TRUE(Feed(MissionSlots(0, 1, {{2, {}}})));
    EXPECT_EQ(lists[0].Count(), 2u);
    ASSERT_TRUE(Feed(MissionSlots(0, 0, {{2, {11}}})));
    ASSERT_EQ(lists[0].Count(), 1u);
    // The ids on the wire have been replaced by the content's Guids: operation 2 became 0x102 and
    // target 11 became 0x20B. The plain id 11 is kept beside them in targetIds.
    EXPECT_EQ(lists[0][0].missionOp.data1, 0x102u);
    ASSERT_EQ(lists[0][0].targets.Count(), 1u);
    EXPECT_EQ(lists[0][0].targets[0].data1, 0x20Bu);
    EXPECT_EQ(lists[0][0].targetIds[0], 11u);
    EXPECT_EQ(lists[0][0].flag, 7u);
    EXPECT_EQ(m_guilds->GetMissionSlotStamp(), 0x0123456789ABCDEFull);
    // Category 0 has been filled three times, with states 1, 1 and 0, and none of those announces
    // anything.
    EXPECT_TRUE(complete.counts.empty());

    // The last category complete is announced; complete again replaces it.
    ASSERT_TRUE(Feed(MissionSlots(2, 2, {{1, {10}}, {2, {}}})));
    // The first message put two slots in category 2 and this one puts one. The list ends with 1
    // and not 3, so state 2 replaces, and each complete message is announced anew.
    ASSERT_TRUE(Feed(MissionSlots(2, 2, {{1, {10}}})));
    EXPECT_EQ(complete.counts, (std::vector<unsigned>{3, 3}));
    EXPECT_EQ(lists[2].Count(), 1u);
    EXPECT_EQ(m_guilds->GetMissionSlotState(2), 2u);

    // A category past the settings', an unknown operation or target: the
    // message is dropped and nothing changes.
    for (const std::string& message : {MissionSlots(3, 2, {{1, {}}}), MissionSlots(1, 1, {{9, {}}}),
                                       MissionSlots(1, 1, {{1, {10, 12}}})})
        EXPECT_GE(DropsDuring([&] { ASSERT_TRUE(Feed(message)); }), 1u);
    // One of the refused messages named the known operation 1 and the known target 10 before the
    // unknown 12. The list is still empty, so a slot is not stored until all of its ids are
    // resolved.
    EXPECT_EQ(lists[1].Count(), 0u);
    // The refused message for category 3 carried state 2, yet no third announcement was made.
    EXPECT_EQ(complete.counts.size(), 2u);
    m_guilds->RemoveNotify(&complete);
}

TEST_F(GldCliMsgTest, MissionTargetsMakeTheirGuildAndATypesTimeReachesIt) {
    // No 650 came before, so the 664 message itself must create guild 3. After the 64-bit key its
    // bytes are 1, 5, then a count of 2 and the two targets 1 and 4; the 5 is read back through
    // GetSecondTargetsValue.
    ASSERT_TRUE(Feed(MsgPeerWriter(664).Raw(Raw(GuildId(3))).Qword(0x0123456789ABCDEFull).Byte(1).Byte(5).Byte(2)
                         .Byte(1).Byte(4)));
    GuildClient::CGuild* guild = m_guilds->FindGuild(GuildId(3));
    ASSERT_NE(guild, nullptr);
    const GuildClient::CMissionMgr& missions = guild->GetMissions();
    EXPECT_EQ(missions.GetMissionOpGenKey(), 0x0123456789ABCDEFull);
    ASSERT_EQ(missions.GetTargetsArray().Count(), 2u);
    EXPECT_EQ(missions.GetTargetsArray()[1], 4u);
    EXPECT_EQ(missions.GetSecondTargetsValue(), 5u);
    // The one key of the message reaches both the guild's missions and its item collection, so the
    // two must stay in step when the handling of 664 changes.
    EXPECT_EQ(guild->GetItemCollection().GetGenerationKey(), 0x0123456789ABCDEFull);

    class CTime final : public GuildClient::IGuildNotify {
    public:
        void OnMissionTypeTimeSet(GuildClient::CGuild*, uint32_t type, int64_t time) override { set.push_back({type, time}); }
        std::vector<std::pair<uint32_t, int64_t>> set;
    } times;
    guild->AddNotify(&times);
    ASSERT_TRUE(Feed(MsgPeerWriter(663).Raw(Raw(GuildId(3))).Byte(4).Packed(600)));
    ASSERT_EQ(times.set.size(), 1u);
    EXPECT_EQ(times.set[0].first, 4u);
    // Only a lower bound is checked: the listener must get no less than the 600 sent, and the
    // exact value is left open.
    EXPECT_GE(times.set[0].second, int64_t{600});
    guild->RemoveNotify(&times);
    // A zero guild makes none.
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(MsgPeerWriter(664).Raw(Raw(Guid{})).Qword(1).Byte(0).Byte(0).Byte(0))); }),
              1u);
    // Guild 3 is still the only guild, so the all-zero id was refused before any guild was made.
    EXPECT_EQ(m_guilds->GuildCount(), 1u);
}

// The pointers are kept for comparison only: the test checks that the session announced is the one
// opened, and that it is announced once.
class CBankReady final : public GuildClient::IContextNotify {
public:
    void OnBankSessionReady(GuildClient::CBankSession* session) override { ready.push_back(session); }
    std::vector<GuildClient::CBankSession*> ready;
};

TEST_F(GldCliMsgTest, TheServerOpensFillsFinishesAndEndsTheBankSession) {
    CBankReady ready;
    m_guilds->AddNotify(&ready);
    // The bag's index is what later messages use to name it, while the upgrade decides whether it
    // may exist at all. Bytes() yields a plain string, so several messages can be joined with +.
    auto bag = [](uint32_t index, uint32_t upgrade, const std::u16string& name) {
        return MsgPeerWriter(643).Packed(index).Packed(upgrade).String(name).Packed(0).Bytes();
    };
    auto item = [](uint32_t index, uint8_t slot, uint32_t id, uint16_t quantity) {
        return MsgPeerWriter(645).Packed(index).Byte(slot).Packed(id).Word(quantity).Bytes();
    };
    // Without a session every bank message is dropped.
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(bag(1, 80, u"Ore") + MsgPeerWriter(648).Bytes())); }), 2u);

    ASSERT_TRUE(Feed(MsgPeerWriter(641).Byte(1)));
    // The open session is there from message 641 on, while GetBankSession stays null until 647
    // finishes it. Code that shows the bank should therefore use the latter, or it may see a
    // half-filled one.
    GuildClient::CBankSession* session = m_guilds->GetOpenBankSession();
    ASSERT_NE(session, nullptr);
    EXPECT_TRUE(session->IsClientWhitelisted());
    EXPECT_EQ(m_guilds->GetBankSession(), nullptr);  // not complete yet
    // The count adds up as 1 for the second open, 3 for bags 2, 3 and the repeated 1, 3 for items,
    // and 1 for the event: 8. The item with neither id nor quantity in slot 7 is an empty slot and
    // is accepted, so it adds nothing.
    const uint32_t drops = DropsDuring([&] {
        ASSERT_TRUE(Feed(MsgPeerWriter(641).Byte(0)));  // a second open keeps the first
        // The repeated bag 1 comes with an empty name, and the name is still "Ore" at the end: the
        // first bag wins.
        ASSERT_TRUE(Feed(bag(1, 80, u"Ore") + bag(2, 7, u"") + bag(3, 9, u"") + bag(1, 80, u"")));
        ASSERT_TRUE(Feed(MsgPeerWriter(644).Packed(1).Qword(1200).Bytes() + item(1, 4, 500, 3) + item(1, 5, 0, 3) +
                         item(1, 6, 500, 0) + item(1, 7, 0, 0) + item(9, 0, 500, 1)));
        ASSERT_TRUE(Feed(MsgPeerWriter(646).Packed(1).String(u"ore only").Bytes() +
                         MsgPeerWriter(640).Packed(5).Packed(77).Byte(2).Raw(Raw(GuildId(1))).Packed(1).Packed(500)
                             .Byte(3).Packed(0).Packed(0).Bytes() +
                         MsgPeerWriter(640).Packed(5).Packed(78).Byte(11).Raw(Raw(GuildId(1))).Packed(1).Packed(0)
                             .Byte(0).Packed(0).Packed(0).Bytes()));
    });
    // The second open, bags of an upgrade without bag data and an unknown
    // one, the bag twice, an item without quantity and the reverse, an
    // unknown bag's item, the event type 11.
    EXPECT_EQ(drops, 8u);
    EXPECT_EQ(m_guilds->GetOpenBankSession(), session);
    // Message 647 completes the session, which makes GetBankSession return it and sends the one
    // ready notice.
    ASSERT_TRUE(Feed(MsgPeerWriter(647).Word(0)));
    EXPECT_EQ(ready.ready, (std::vector<GuildClient::CBankSession*>{session}));
    ASSERT_EQ(m_guilds->GetBankSession(), session);
    EXPECT_EQ(session->GetBagCoins(1), 1200u);
    EXPECT_EQ(session->GetItemId(1, 4), 500u);
    EXPECT_EQ(session->GetItemQuantity(1, 4), 3u);
    EXPECT_FALSE(session->HasBag(2));
    EXPECT_EQ(std::u16string(session->GetBagNote(1)), u"ore only");
    EXPECT_EQ(std::u16string(session->GetBagCustomName(1)), u"Ore");
    // Two events were sent and the one of type 11 was refused, so a bad event does not take the
    // good one with it.
    EXPECT_EQ(session->EventCount(), 1u);

    ASSERT_TRUE(Feed(MsgPeerWriter(648)));
    EXPECT_EQ(m_guilds->GetOpenBankSession(), nullptr);
    m_guilds->RemoveNotify(&ready);
}

// ---- The requests ----

const MsgPeerSchema& GuildPeerSchema() {
    // The schema is built once and kept for the whole run. It starts as a copy of the general game
    // schema, so the peer can still read the connection's other messages around the guild
    // requests.
    static const MsgPeerSchema schema = [] {
        MsgPeerSchema s = GamePeerSchema();
        const MsgPeerField var(PEER_PACKED), byte(PEER_BYTE), id(PEER_BYTES, 16);
        // A string's number counts the terminator: 17 lets 16 characters through. The same holds
        // for the 1001 of request 213, where 1000 characters are sent and 1001 are refused.
        const MsgPeerField rank(PEER_STRING, 17);
        s[186] = {byte, var, var};
        s[187] = {byte, byte, var, byte};
        s[188] = {};
        s[189] = {var, {PEER_STRING, 76}};
        s[190] = {var, var, var, var, byte, var, byte};
        s[191] = {var, var, var, byte, var, byte};
        s[192] = {var, var, byte};
        s[193] = {var, var, var, byte, byte, byte};
        s[199] = {var, {PEER_STRING, 33}, {PEER_STRING, 7}, rank, rank, rank};
        s[201] = {id};
        s[202] = s[203] = s[204] = {id, byte};
        s[211] = {id, var, byte, rank, rank};
        s[212] = {id, var, byte, var, rank};
        s[213] = {id, var, {PEER_STRING, 1001}};
        s[214] = {id, {PEER_STRING, 33}, byte};
        s[215] = {id, var};
        s[216] = {id, byte, id, var};
        s[219] = {id, byte, byte, MsgPeerField(PEER_WORD)};
        const MsgPeerField word(PEER_WORD);
        s[194] = s[208] = s[209] = {id, var, word};
        s[195] = s[218] = {id};
        s[196] = {id, var, byte};
        s[197] = {id, byte};
        s[205] = s[206] = {id, var, word, byte};
        s[207] = {id, word, word, word, word, word, byte};
        s[210] = {};
        // Request 217 ends with a list whose count is one byte and which holds at most 33 words.
        s[217] = {id, var, byte, {PEER_ARRAY8, 33, {word}}};
        return s;
    }();
    return schema;
}

class GldCliRequestTest : public WorldRequestTest {
protected:
    GldCliRequestTest() : WorldRequestTest(GuildPeerSchema()) {}
};

std::string Texts(const MsgPeerMessage& message) {
    // Fields are told apart by their content and not by the schema: non-empty text is quoted, 16
    // bytes print as a guild with their first byte, and the rest print as a number. An empty
    // string therefore also prints as a number, and a guild id above 255 shows just its low byte.
    std::string out = std::to_string(message.id);
    for (size_t i = 0; i < message.fields.size(); ++i) {
        const MsgPeerValue& field = message.fields[i];
        if (!field.text.empty())
            out += " '" + std::string(field.text.begin(), field.text.end()) + "'";
        else if (field.bytes.size() == 16)
            out += " guild" + std::to_string(static_cast<uint8_t>(field.bytes[0]));
        else
            out += " " + std::to_string(field.number);
        // An array prints its count as the number above and then each word in brackets, so two
        // words 7 and 265 give " 2 [7] [265]".
        for (const std::vector<MsgPeerValue>& item : field.items)
            for (const MsgPeerValue& value : item)
                out += " [" + std::to_string(value.number) + "]";
    }
    return out;
}

TEST_F(GldCliRequestTest, EachRequestGoesOutLaidOutAndOneTooLongForItsFieldDoesNot) {
    using GuildClient::GuildRequest;
    const std::u16string longMotd(1001, u'x');
    // The results are kept in call order and include the refusals, whereas the peer sees just what
    // was sent. Comparing both shows that a refused request puts nothing on the wire.
    std::vector<bool> sent;
    const std::vector<MsgPeerMessage> messages = SentTo(m_worldGame, [&] {
        GuildRequest create;
        create.id = GuildClient::GUILD_REQUEST_CREATE;
        create.requestId = 4;
        // The texts are held as bare pointers, so the strings behind them must live until the
        // request has been sent.
        create.texts[0] = u"Night Watch";
        create.texts[1] = u"NW";
        create.texts[2] = u"Leader";
        create.texts[3] = u"Officer";
        create.texts[4] = u"Member";
        sent.push_back(GldCliMsgSendRequest(create));
        GuildRequest represent;
        represent.id = GuildClient::GUILD_REQUEST_REPRESENT;
        represent.groupId = GuildId(3);
        sent.push_back(GldCliMsgSendRequest(represent));
        GuildRequest role;
        role.id = GuildClient::GUILD_REQUEST_ROLE;
        role.groupId = GuildId(3);
        role.icon = 2;
        role.texts[0] = u"Scouts";
        role.texts[1] = u"Member";
        sent.push_back(GldCliMsgSendRequest(role));
        GuildRequest permission;
        permission.id = GuildClient::GUILD_REQUEST_ROLE_PERMISSION;
        permission.groupId = GuildId(3);
        permission.requestId = 6;
        permission.enable = 1;
        permission.permissionIndex = 29;
        permission.texts[0] = u"Scouts";
        sent.push_back(GldCliMsgSendRequest(permission));
        GuildRequest motd;
        motd.id = GuildClient::GUILD_REQUEST_MOTD;
        motd.groupId = GuildId(3);
        motd.requestId = 7;
        motd.texts[0] = longMotd.c_str();
        sent.push_back(GldCliMsgSendRequest(motd));  // one character too many
        // Starting one character later turns the 1001 characters into 1000, the longest text that
        // still fits.
        motd.texts[0] = longMotd.c_str() + 1;
        sent.push_back(GldCliMsgSendRequest(motd));
        GuildRequest unknownRole = permission;
        // A role without a name is refused, although every other field is the same as in the
        // request that was just sent.
        unknownRole.texts[0] = nullptr;
        sent.push_back(GldCliMsgSendRequest(unknownRole));
        for (uint16_t mission : {202, 203, 204}) {
            GuildRequest slot;
            slot.id = mission;
            slot.groupId = GuildId(3);
            slot.slot = mission == 204 ? 256 : mission - 200u;  // 256 fits no byte
            sent.push_back(GldCliMsgSendRequest(slot));
        }
    });
    // Seven of the ten go out. The refusals are the overlong text, the missing role name and slot
    // 256, in that order.
    EXPECT_EQ(sent, (std::vector<bool>{true, true, true, true, false, true, false, true, true, false}));
    std::vector<std::string> lines;
    for (const MsgPeerMessage& message : messages)
        if (message.id >= 186 && message.id <= 219)
            lines.push_back(Texts(message));
    // The checks below index up to lines[6], so a wrong count has to stop the test here.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[5], "202 guild3 2");
    EXPECT_EQ(lines[6], "203 guild3 3");
    EXPECT_EQ(lines[0], "199 4 'Night Watch' 'NW' 'Leader' 'Officer' 'Member'");
    EXPECT_EQ(lines[1], "201 guild3");
    // The role request set no requestId, so the 0 after the guild is the default; the 2 is the
    // icon.
    EXPECT_EQ(lines[2], "211 guild3 0 2 'Scouts' 'Member'");
    EXPECT_EQ(lines[3], "212 guild3 6 1 29 'Scouts'");
    EXPECT_EQ(lines[4].substr(0, 20), "213 guild3 7 'xxxxxx");
    // The frame without the text is measured from the same prefix, so the message must hold
    // exactly 1000 characters between the quotes.
    EXPECT_EQ(lines[4].size(), std::string("213 guild3 7 ''").size() + 1000);
}

TEST_F(GldCliRequestTest, TeamAndEscrowRequestsGoOutLaidOutAndOverlongOnesDoNot) {
    using GuildClient::GuildRequest;
    std::vector<bool> sent;
    const std::vector<MsgPeerMessage> messages = SentTo(m_worldGame, [&] {
        GuildRequest create;
        create.id = GuildClient::GUILD_REQUEST_TEAM_CREATE;
        create.groupId = GuildId(3);
        create.enable = 1;
        create.texts[0] = u"Night Raiders";
        sent.push_back(GldCliMsgSendRequest(create));
        // The name field of request 214 has room for 32 characters and the terminator, so 33 is
        // the shortest name that must be refused.
        const std::u16string longName(33, u'n');
        create.texts[0] = longName.c_str();
        sent.push_back(GldCliMsgSendRequest(create));
        GuildRequest remove;
        remove.id = GuildClient::GUILD_REQUEST_TEAM_DELETE;
        remove.groupId = GuildId(3);
        remove.teamNumber = 7;
        sent.push_back(GldCliMsgSendRequest(remove));
        GuildRequest role;
        role.id = GuildClient::GUILD_REQUEST_TEAM_ROLE;
        role.groupId = GuildId(3);
        // The user's id is laid out like a guild's, so Texts prints it as guild9. Using 9 and 3
        // makes a swap of the two ids visible.
        role.userId = GuildId(9);
        role.enable = 0;
        role.teamNumber = 7;
        sent.push_back(GldCliMsgSendRequest(role));
        GuildRequest give;
        give.id = GuildClient::GUILD_REQUEST_ESCROW_CONTRIBUTE;
        give.groupId = GuildId(3);
        give.enable = 3;
        give.slot = 12;
        give.count = 65535;
        sent.push_back(GldCliMsgSendRequest(give));
        // 65536 is the first count that no longer fits the 16-bit field. Cut to a word it would
        // become 0, so the request must be refused and not shortened.
        give.count = 65536;
        sent.push_back(GldCliMsgSendRequest(give));
    });
    EXPECT_EQ(sent, (std::vector<bool>{true, false, true, true, true, false}));
    std::vector<std::string> lines;
    for (const MsgPeerMessage& message : messages)
        if (message.id >= 186 && message.id <= 219)
            lines.push_back(Texts(message));
    EXPECT_EQ(lines, (std::vector<std::string>{"214 guild3 'Night Raiders' 1", "215 guild3 7", "216 guild3 0 guild9 7",
                                               "219 guild3 3 12 65535"}));
}

TEST_F(GldCliRequestTest, UpgradeEmblemAndQueueRequestsGoOutLaidOutAndValuesPastTheirFieldsDoNot) {
    using GuildClient::GuildRequest;
    const auto make = [](uint16_t id, uint32_t value) {
        GuildRequest request;
        request.id = id;
        request.groupId = GuildId(3);
        request.requestId = 5;
        request.value = value;
        return request;
    };
    // An entry is packed into one word with the first number in the high byte: {0, 7} gives 7 and
    // {1, 9} gives 1 * 256 + 9 = 265. A first number of 256 does not fit that byte, so the entry
    // below must be refused.
    const GuildClient::GuildQueueEntry entries[2] = {{0, 7}, {1, 9}};
    const GuildClient::GuildQueueEntry badEntry[1] = {{256, 1}};
    std::vector<bool> sent;
    const std::vector<MsgPeerMessage> messages = SentTo(m_worldGame, [&] {
        // 65536 is one past a word for 194, and 256 is one past a byte for 196.
        const struct {
            GuildRequest request;
            bool sent;
        } cases[] = {
            {make(194, 70), true},     {make(194, 65536), false}, {make(195, 0), true},   {make(196, 12), true},
            {make(196, 256), false},   {make(197, 1), true},      {make(208, 61), true},  {make(209, 9), true},
            {make(210, 0), true},      {make(218, 0), true},
        };
        // What is stored is whether the outcome matched the expected one, so refused requests
        // count as true as well and the whole list can be compared with all true.
        for (const auto& c : cases)
            sent.push_back(GldCliMsgSendRequest(c.request) == c.sent);
        GuildRequest destination = make(205, 300);
        destination.destination = 77;
        destination.small = 2;
        sent.push_back(GldCliMsgSendRequest(destination));
        destination.id = 206;
        destination.small = 256;
        sent.push_back(!GldCliMsgSendRequest(destination));
        GuildRequest emblem = make(207, 0);
        const uint32_t parts[6] = {4, 11, 1, 2, 3, 1};
        // Five parts go out as words and the last as a byte, in the order of this array.
        std::copy(parts, parts + 6, emblem.emblem);
        sent.push_back(GldCliMsgSendRequest(emblem));
        GuildRequest queue = make(217, 0);
        queue.enable = 1;
        queue.entries = entries;
        queue.entryCount = 2;
        sent.push_back(GldCliMsgSendRequest(queue));
        queue.entries = badEntry;
        queue.entryCount = 1;
        sent.push_back(!GldCliMsgSendRequest(queue));
        queue.entryCount = 34;
        sent.push_back(!GldCliMsgSendRequest(queue));
    });
    EXPECT_EQ(sent, std::vector<bool>(sent.size(), true));
    std::vector<std::string> lines;
    for (const MsgPeerMessage& message : messages)
        if (message.id >= 186 && message.id <= 219)
            lines.push_back(Texts(message));
    EXPECT_EQ(lines, (std::vector<std::string>{"194 guild3 5 70", "195 guild3", "196 guild3 5 12", "197 guild3 1",
                                               "208 guild3 5 61", "209 guild3 5 9", "210", "218 guild3",
                                               "205 guild3 77 300 2", "207 guild3 4 11 1 2 3 1",
                                               "217 guild3 5 1 2 [7] [265]"}));
}

TEST_F(GldCliRequestTest, TheBankRequestsGoOutLaidOut) {
    using GuildClient::BankRequest;
    // Every field is filled for every id, and each request must take only those it needs. Request
    // 190 shows the most of them in order: amount, item, quantity, source bag and slot,
    // destination bag and slot.
    auto make = [](uint16_t id) {
        BankRequest request;
        request.id = id;
        request.amount = 10;
        request.itemId = 500;
        request.quantity = 40;
        request.sourceBag = 1;
        request.sourceSlot = 2;
        request.destinationBag = 3;
        request.destinationSlot = 4;
        request.currencyOrLocation = id == 186 || id == 192 ? 4 : 3;
        request.note = u"ore only";
        return request;
    };
    std::vector<bool> sent;
    const std::vector<MsgPeerMessage> messages = SentTo(m_worldGame, [&] {
        // The loop covers each bank request once, including 188, which has no fields at all and
        // prints as its bare id.
        for (uint16_t id = 186; id <= 193; ++id)
            sent.push_back(GldCliMsgSendBankRequest(make(id)));
        BankRequest wide = make(190);
        wide.destinationSlot = 256;  // an item slot is a byte
        sent.push_back(GldCliMsgSendBankRequest(wide));
    });
    EXPECT_EQ(sent, (std::vector<bool>{true, true, true, true, true, true, true, true, false}));
    std::vector<std::string> lines;
    for (const MsgPeerMessage& message : messages)
        if (message.id >= 186 && message.id <= 193)
            lines.push_back(Texts(message));
    EXPECT_EQ(lines, (std::vector<std::string>{"186 4 10 3", "187 3 2 3 4", "188", "189 1 'ore only'",
                                               "190 10 500 40 1 2 3 4", "191 500 40 1 2 3 4", "192 1 10 4",
                                               "193 500 40 1 2 3 4"}));
}

}  // namespace gldmsgtest
