// The character's components as the server drives them through the message
// table: creation and destruction, the rows reaching their component, and
// the checks that drop a message when its component is absent.

#include <cstring>
#include <limits>

#include "Vara/Char/CharWorld.h"
#include "Vara/Pref/Pref.h"
#include "Vara/Char/Cli/CharCliInv.h"
#include "Vara/Char/Cli/CharCliInvItem.h"
#include "Vara/Char/Cli/CharCliStats.h"
#include "Vara/Char/Cli/CharCliSummary.h"
#include "tests/Vara/Char/CharWorldQueryScope.h"
#include "tests/Vara/Char/Cli/CharCliTestSupport.h"
#include "tests/Vara/Char/CharTestAgents.h"

using namespace CharClient;

namespace {

class CComponentRecorder : public ICharacterNotify {
public:
    std::vector<std::string> lines;
    void OnCoreStatsReady(CCharacter*) override { lines.push_back("core-stats-ready"); }
    void OnHealthCreated(CCharacter*) override { lines.push_back("health-created"); }
    void OnInventoryReady(CCharacter*) override { lines.push_back("inventory-ready"); }
    void OnCharacterDestroyed(CCharacter* c) override { c->RemoveNotify(this); }
};

std::string Float(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return std::string(reinterpret_cast<const char*>(&bits), sizeof bits);
}

class CharCliWire : public CharCliLocalTest {
protected:
    void SetUp() override {
        CharCliLocalTest::SetUp();
        CharCliSetItemContext(&m_items);
        CInvItemDef* bag = m_items.AddDef(500, ItemType::BAG);
        bag->bagSize = 20;
        m_items.AddDef(600, ItemType::TRINKET);
    }
    void TearDown() override {
        CharCliLocalTest::TearDown();
        CharCliSetItemContext(nullptr);
    }

    static std::string ShortCoreStats(uint32_t agentId, uint8_t level) {
        return MsgPeerWriter(147).Packed(agentId).Raw(std::string(45, '\x01')).Byte(level).Byte(level).Byte(3);
    }
    static std::string Health(uint32_t agentId, uint8_t lifeState, float health, float maximum) {
        return MsgPeerWriter(187).Packed(agentId).Byte(lifeState).Raw(Float(health) + Float(maximum) + Float(1) +
                                                                        Float(0) + Float(0) + Float(0) + Float(0));
    }

    // Whether a line logged since the last look holds the text.
    bool Logged(const char* text) {
        for (const std::string& line : m_log.Take())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    CInvItemStore m_items;
};

TEST_F(CharCliWire, ComponentsComeAndGoWithTheirMessages) {
    CCharacter* character = JoinLocalPlayer(1, 40);
    ASSERT_NE(character, nullptr);
    CComponentRecorder rec;
    character->AddNotify(&rec);
    // The character outlives the test, and tells its listeners when it goes.
    const struct Unhook {
        CCharacter* character;
        CComponentRecorder* rec;
        ~Unhook() { character->RemoveNotify(rec); }
    } unhook{character, &rec};

    ASSERT_TRUE(Feed(ShortCoreStats(40, 12)));
    ASSERT_NE(character->GetCoreStats(), nullptr);
    EXPECT_EQ(character->GetCoreStats()->GetLevel(false), 12u);
    ASSERT_TRUE(Feed(MsgPeerWriter(152).Packed(40).Byte(20)));
    EXPECT_EQ(character->GetCoreStats()->GetLevel(false), 20u);

    ASSERT_TRUE(Feed(MsgPeerWriter(173).Packed(40).Packed(90).Packed(100).Packed(80)));
    ASSERT_NE(character->GetEndurance(), nullptr);
    EXPECT_EQ(character->GetEndurance()->GetPoints(), 80u);  // never above the effective maximum
    ASSERT_TRUE(Feed(MsgPeerWriter(175).Packed(40).Packed(70)));
    EXPECT_EQ(character->GetEndurance()->GetPoints(), 70u);

    // A player created dead carries state 2.
    ASSERT_TRUE(Feed(Health(40, 1, 0, 500)));
    ASSERT_NE(character->GetHealth(), nullptr);
    EXPECT_EQ(character->GetLifeState(), CHAR_LIFE_DEAD);
    EXPECT_TRUE(character->GetFlags() & CCharacter::FLAG_STATE_2);
    // A second record updates the health it has.
    ASSERT_TRUE(Feed(Health(40, 0, 250, 500)));
    EXPECT_EQ(character->GetHealth()->GetHealth(), 250.0f);
    EXPECT_EQ(character->GetLifeState(), CHAR_LIFE_DEAD);

    ASSERT_TRUE(Feed(One(208, 40)));
    CInventory* inventory = character->GetInventory();
    ASSERT_NE(inventory, nullptr);
    ASSERT_TRUE(Feed(One(208, 40) + One(209, 40)));
    EXPECT_EQ(character->GetInventory(), inventory);  // a second creation keeps it

    ASSERT_TRUE(Feed(MsgPeerWriter(168).Packed(40).Byte(3)));
    EXPECT_EQ(character->GetDeathPenalty().GetValue(), 3u);

    EXPECT_EQ(rec.lines, (std::vector<std::string>{"core-stats-ready", "health-created", "inventory-ready"}));
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(One(148, 40) + One(174, 40) + One(189, 40) + One(210, 40))); }),
              0u);
    EXPECT_EQ(character->GetCoreStats(), nullptr);
    EXPECT_EQ(character->GetEndurance(), nullptr);
    EXPECT_EQ(character->GetHealth(), nullptr);
    EXPECT_EQ(character->GetInventory(), nullptr);
}

TEST_F(CharCliWire, AbsentOrRepeatedComponentsDropTheMessage) {
    JoinLocalPlayer(1, 40);
    ASSERT_TRUE(Feed(ShortCoreStats(40, 12) + MsgPeerWriter(173).Packed(40).Packed(1).Packed(2).Packed(3).Bytes() +
                     Health(40, 0, 10, 10)));
    m_log.Take();
    const std::pair<std::string, const char*> cases[] = {
        {ShortCoreStats(40, 12), "dropped: !m_coreStats"},
        {MsgPeerWriter(173).Packed(40).Packed(1).Packed(2).Packed(3), "dropped: !m_endurance"},
        {One(210, 40), "dropped: m_inventory"},
        {One(209, 40), "dropped: m_inventory"},
        {MsgPeerWriter(227).Packed(40).Byte(5), "dropped: inventory"},
        {MsgPeerWriter(202).Packed(40).Packed(9).Byte(0).Packed(0), "dropped: inventory"},
        {MsgPeerWriter(152).Packed(41).Byte(5), "dropped: character"},
        {MsgPeerWriter(186).Packed(40).Raw(Float(-1) + Float(0)).Word(0).Byte(0).Packed(0).Packed(77),
         "dropped: sourceAgent"},
        {Health(41, 0, 1, 1), "dropped: character"},
    };
    for (const auto& [bytes, line] : cases) {
        m_log.Take();
        ASSERT_TRUE(Feed(bytes));
        EXPECT_TRUE(Logged(line)) << line;
    }
    // Without its components the messages of each drop with the check text.
    ASSERT_TRUE(Feed(One(148, 40) + One(174, 40) + One(189, 40)));
    for (const auto& [bytes, line] :
         std::initializer_list<std::pair<std::string, const char*>>{
             {MsgPeerWriter(152).Packed(40).Byte(5), "dropped: coreStats"},
             {MsgPeerWriter(175).Packed(40).Packed(1), "dropped: endurance"},
             {MsgPeerWriter(191).Packed(40).Raw(Float(1)), "dropped: m_health"},
             {One(148, 40), "dropped: m_coreStats"},
             {One(174, 40), "dropped: m_endurance"},
             {One(189, 40), "dropped: m_health"},
             // A new health needs a known life state and finite values.
             {Health(40, 5, 10, 10), "life state 5"},
             {Health(40, 0, std::numeric_limits<float>::quiet_NaN(), 10), "health values"}}) {
        m_log.Take();
        ASSERT_TRUE(Feed(bytes));
        EXPECT_TRUE(Logged(line)) << line;
    }
    EXPECT_EQ(Context()->CharacterGet(40)->GetHealth(), nullptr);
    // Health past its maximum is clamped into it, with a line.
    m_log.Take();
    ASSERT_TRUE(Feed(Health(40, 0, 20, 10)));
    EXPECT_TRUE(Logged("clamped"));
    ASSERT_NE(Context()->CharacterGet(40)->GetHealth(), nullptr);
    EXPECT_EQ(Context()->CharacterGet(40)->GetHealth()->GetHealth(), 10.0f);
}

TEST_F(CharCliWire, InventoryRowsReachTheInventoryAndItemsGoBackAtTheEnd) {
    chartest::CreateChar(40, CHAR_KEY_PLAYER | 1);
    ASSERT_TRUE(Feed(Player(1, u"Hero")));
    m_items.CreateItem(900, 500);
    m_items.CreateItem(10, 600);
    m_items.CreateItem(11, 600);
    // The inventory is filled before the initial state ends; core stats made
    // before it listen to it from the finalization on.
    ASSERT_TRUE(Feed(ShortCoreStats(40, 12) + One(208, 40) + MsgPeerWriter(226).Packed(40).Packed(0).Packed(900).Bytes() +
                     MsgPeerWriter(231).Packed(40).Packed(20).Bytes() +
                     MsgPeerWriter(202).Packed(40).Packed(10).Byte(0).Packed(4).Bytes()));
    CCharacter* character = Context()->CharacterGet(40);
    CInventory* inventory = character->GetInventory();
    ASSERT_NE(inventory, nullptr);
    EXPECT_EQ(inventory->GetBag(0), m_items.FindItem(900));
    EXPECT_EQ(inventory->GetInventorySlotItem(4), m_items.FindItem(10));
    EXPECT_FALSE(character->GetCoreStats()->IsInventoryRegistered());
    ASSERT_TRUE(Feed(One(136, 40) + Pair(319, 1, 40) + Pair(320, 1, 40)));
    EXPECT_TRUE(character->GetCoreStats()->IsInventoryRegistered());

    ASSERT_TRUE(Feed(MsgPeerWriter(215).Packed(40).Packed(10).Byte(3).Packed(6)));
    EXPECT_EQ(inventory->GetInventorySlotItem(6), m_items.FindItem(10));
    // Message 93 (VIP state) reaches the controlled character's inventory.
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(MsgPeerWriter(93).Bytes())); }), 0u);
    // 203 and 213 act on the controlled character's inventory.
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(MsgPeerWriter(203).Packed(10).Bytes() + One(213, 40))); }), 0u);

    // Destroying the inventory leaves the core stats without it (no listener
    // left behind) and hands its items back.
    ASSERT_TRUE(Feed(One(210, 40)));
    EXPECT_FALSE(character->GetCoreStats()->IsInventoryRegistered());
    EXPECT_EQ(m_items.FindItem(10), nullptr);
    EXPECT_EQ(m_items.FindItem(900), nullptr);
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(MsgPeerWriter(93).Bytes())); }), 1u);

    // A disconnect takes the rest.
    ASSERT_TRUE(Feed(One(208, 40) + MsgPeerWriter(202).Packed(40).Packed(11).Byte(0).Packed(1).Bytes()));
    Context()->OnVaraDisconnect();
    EXPECT_EQ(m_items.ItemCount(), 0u);
}

// The server's named values: an inventory starts with "SpendFromStorageEnabled"
// as the server set it, and a change of the values reaches the controlled
// character's inventory with its notification.
class CSpendRecorder final : public IInventoryNotify {
public:
    void OnSpendFromStorageChanged(CCharacter*, bool enabled) override { heard.push_back(enabled); }
    std::vector<bool> heard;
};

TEST_F(CharCliWire, NamedValuesSetSpendingFromStorage) {
    CTestWorld values;
    values.serverValues["SpendFromStorageEnabled"] = 1;
    CCharWorldQueryScope worldQuery(&values);
    CCharacter* character = JoinLocalPlayer(1, 40);
    ASSERT_NE(character, nullptr);
    ASSERT_TRUE(Feed(One(208, 40)));
    CInventory* inventory = character->GetInventory();
    ASSERT_NE(inventory, nullptr);
    EXPECT_TRUE(inventory->IsSpendFromStorageEnabled());

    CSpendRecorder rec;
    inventory->RegisterNotify(&rec, u"Test");
    values.serverValues["SpendFromStorageEnabled"] = 0;
    Context()->OnVaraConnect();
    EXPECT_FALSE(inventory->IsSpendFromStorageEnabled());
    values.serverValues["SpendFromStorageEnabled"] = 7;
    Context()->OnNamedValuesChanged();
    EXPECT_TRUE(inventory->IsSpendFromStorageEnabled());
    EXPECT_EQ(rec.heard, (std::vector<bool>{false, true}));
    inventory->UnregisterNotify(&rec, u"Test");
    worldQuery.Restore();
    Context()->OnVaraDisconnect();
}

// Between VaraInitialize and VaraShutdown the server's copy of the character
// preferences (message 336) reaches the preference context, which imports it
// for its owners (bytes that are no pack import as nothing); the context's
// listeners hear the bytes in any case.
class CPrefOwner final : public IPrefNotify {
public:
    void OnPrefImport(EPrefLocation location, IPackFile* pack) override {
        imports.push_back(std::to_string(location) + (pack ? " pack" : " none"));
    }
    void OnPrefImportDone(EPrefLocation, uint32_t) override {}
    void OnPrefExport(EPrefLocation, IPackFile*, CTempHeap*) override {}
    void OnPrefCharacterData(const void*, uint32_t) override {}
    std::vector<std::string> imports;
};

class CServerDataRecorder final : public CharClient::IContextNotify {
public:
    void OnServerData(const uint8_t* data, uint32_t bytes) override {
        heard.emplace_back(reinterpret_cast<const char*>(data), bytes);
    }
    std::vector<std::string> heard;
};

TEST_F(CharCliWire, ServerPreferencesReachThePreferenceContextWhileLinked) {
    static const bool started = (PrefStartup(), true);
    (void)started;
    CPrefOwner owner;
    PrefContextGet()->AddNotify(&owner);
    CServerDataRecorder rec;
    Context()->AddNotify(&rec);
    const std::string data = MsgPeerWriter(336).Word(3).Raw("abc").Bytes();
    ASSERT_TRUE(Feed(data));
    Context()->VaraInitialize();
    Context()->VaraInitialize();  // once is enough
    // The account preferences ("plrs", "gusu") are the listener.
    EXPECT_TRUE(Context()->GetAccountPrefs().IsAttached());
    ASSERT_TRUE(Feed(data));
    Context()->VaraShutdown();
    EXPECT_FALSE(Context()->GetAccountPrefs().IsAttached());
    ASSERT_TRUE(Feed(data));
    EXPECT_EQ(owner.imports, (std::vector<std::string>{"1 none"}));
    EXPECT_EQ(rec.heard, (std::vector<std::string>(3, "abc")));
    Context()->RemoveNotify(&rec);
    PrefContextGet()->RemoveNotify(&owner);
}

}  // namespace
