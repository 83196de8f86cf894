// The item objects through the world dispatcher: every item type's kind and
// parts, each kind's set of messages, stack limits, upgrades, flags and the
// timer, the double report and the collision, item agents and the dye
// lookup, over generated content.

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "Engine/Text/TextApi.h"
#include "Services/File3/FileId.h"
#include "Engine/Agent/AgWorld.h"
#include "tests/Vara/Char/CharTestAgents.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/World/Item/ItCliContext.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"
#include "tests/Vara/World/Item/ItCliTestItems.h"

namespace {

using ItemClient::AGENT_TYPE_ITEM;
using ItemClient::CItem;
using ItemClient::CItemAgent;
using ItemClient::CItemArmor;
using ItemClient::CItemWeapon;
using ItemClient::CUpgradeable;
using ItemClient::IItemAgentNotify;
using ItemClient::IItemNotify;
using ItemClient::ITEM_AGENT_DATA_BYTES;
using ItemClient::ITEM_AGENT_EVENT_BOUND;
using ItemClient::ITEM_AGENT_EVENT_DATA;
using ItemClient::ItemCliFindItemDef;
using ItemClient::ItemCliFindSkin;
using ItemClient::ItemCliFindStats;
using ItemClient::ItemClientContext;
namespace TI = ItCliTestItems;
namespace IC = ItemClient::Const;

class CItemRecorder : public IItemNotify, public CTestLines {
public:
    void OnItemReleaseChanged(CItem*) override { lines.push_back("release"); }
    void OnItemAnimationIndexChanged(CItem*, uint32_t index) override { Line("animation", index); }
    void OnItemBindingChanged(CItem*, uint32_t from, uint32_t to) override { Line("binding", from, to); }
    void OnItemColorsChanged(CItem*) override { lines.push_back("colors"); }
    void OnItemFlagsChanged(CItem*) override { lines.push_back("flags"); }
    void OnItemLocationChanged(CItem*, CharClient::CInventory*, uint32_t type, uint32_t slot) override {
        Line("location from", type, slot);
    }
    void OnItemQuantityChanged(CItem* item, uint32_t old) override { Line("quantity", old, item->GetStackQuantity()); }
    void OnItemSkinChanged(CItem*) override { lines.push_back("skin"); }
    // A listener lets go of an item that goes.
    void OnItemDestroyed(CItem* item) override {
        lines.push_back("destroyed");
        Forget(item);
    }
    void Watch(CItem* item) {
        item->RegisterNotify(this);
        watched.push_back(item);
    }
    void Forget(CItem* item) {
        item->UnregisterNotify(this);
        std::erase(watched, item);
    }
    std::vector<CItem*> watched;
    void OnItemStatsChanged(CItem*, const void* to, const void* from) override {
        Line("stats", to != nullptr, from != nullptr);
    }
    void OnItemInfusionChanged(CItem*, const void* to, const void* from, uint32_t index) override {
        Line("infusion", index, to != nullptr, from != nullptr);
    }
    void OnItemUpgradeChanged(CItem*, const void* to, const void* from, bool primary) override {
        Line(primary ? "primary" : "secondary", to != nullptr, from != nullptr);
    }
    void OnItemUsesChanged(CItem* item, uint32_t old) override {
        Line("uses", old, item->GetUses() ? item->GetUses()->GetUsesLeft() : 0);
    }

private:
    template <class... A>
    void Line(const char* what, A... values) {
        std::string line = what;
        ((line += " " + std::to_string(values)), ...);
        lines.push_back(line);
    }
};

class CContextRecorder : public ItemClient::IContextNotify, public IItemAgentNotify, public CTestLines {
public:
    CItemAgent* agent = nullptr;
    void OnItemAgentAdded(CItem* item) override { lines.push_back("agent added " + std::to_string(item->GetId())); }
    void OnItemDestroyed(CItem* item) override { lines.push_back("destroyed " + std::to_string(item->GetId())); }
    // A listener lets go of the agent when it leaves.
    void OnItemAgentRemoved() override {
        lines.push_back("agent removed");
        agent->UnregisterNotify(this);
    }
    void OnItemAgentOwner(const ItMsgGuid* owner) override {
        lines.push_back("owner " + std::to_string(owner->bytes[0]) + "." + std::to_string(owner->bytes[15]));
    }
};

// Infusion ids, wire form: a count byte and packed ids.
std::string Infusions(const std::vector<uint32_t>& ids) {
    MsgPeerWriter w(0);
    w.Byte(static_cast<uint8_t>(ids.size()));
    for (uint32_t id : ids)
        w.Packed(id);
    return w.Bytes().substr(2);
}

class ItCliContextTest : public WorldContextTest {
protected:
    void SetUp() override {
        chartest::AgentsStartup();  // before the fixture makes its property context
        WorldContextTest::SetUp();
        chartest::AgentsStart();
        CContentPackBuilder pack(0);
        TI::Add(pack, pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET));
        WritePacks({&pack});
        ASSERT_TRUE(Load());
        Items()->RegisterNotify(&m_context);
    }
    void TearDown() override {
        Items()->UnregisterNotify(&m_context);
        while (!m_item.watched.empty())
            m_item.Forget(m_item.watched.back());
        m_log.Take();
        chartest::RemoveAll();
        chartest::Collect();
        chartest::AgentsStop();
        WorldContextTest::TearDown();
    }
    static ItemClient::CContext* Items() { return ItemClientContext(); }
    // An event of the item agent: its kind, then its data.
    static bool PostItemEvent(uint32_t agentId, uint32_t kind, const uint8_t* data = nullptr, uint32_t bytes = 0) {
        std::vector<uint8_t> event = {static_cast<uint8_t>(kind)};
        if (data)
            event.insert(event.end(), data, data + bytes);
        return chartest::PostEvent(agentId, 0, event);
    }

    // The full-state message of the definition's own kind for the item.
    static std::string FullState(uint32_t type, uint32_t itemId, uint32_t defId, uint8_t flags = 0) {
        MsgPeerWriter w(712);
        switch (type) {
        case 0:
            w = MsgPeerWriter(713);
            w.Packed(itemId).Packed(defId).Byte(flags).Packed(TI::SKIN_ARMOR).Word(1).Word(2).Word(3).Word(4);
            w.Packed(TI::STATS_A).Packed(0).Packed(0).Raw(Infusions({}));
            break;
        case 1:
            w = MsgPeerWriter(714);
            w.Packed(itemId).Packed(defId).Byte(flags).Packed(0).Packed(TI::STATS_A).Packed(0).Packed(0).Raw(Infusions({}));
            break;
        case 2:
            w = MsgPeerWriter(715);
            w.Packed(itemId).Packed(defId).Byte(flags);
            break;
        case 6:
            w = MsgPeerWriter(716);
            w.Packed(itemId).Packed(defId).Byte(flags).Byte(2).Byte(7);
            break;
        case 3: case 4: case 5: case 7: case 8: case 11: case 16: case 17:
            w = MsgPeerWriter(721);
            w.Packed(itemId).Packed(defId).Byte(flags).Packed(5);
            break;
        case 15:
            w = MsgPeerWriter(722);
            w.Packed(itemId).Packed(defId).Byte(flags).Packed(TI::STATS_A).Packed(0).Packed(0).Raw(Infusions({}));
            break;
        case 13:
            w = MsgPeerWriter(723);
            w.Packed(itemId).Packed(defId).Byte(flags).Byte(20);
            break;
        case 18:
            w = MsgPeerWriter(724);
            w.Packed(itemId).Packed(defId).Byte(flags).Packed(0).Packed(TI::STATS_A).Packed(0).Packed(0).Byte(1).Packed(3);
            w.Raw(Infusions({}));
            break;
        default:
            w.Packed(itemId).Packed(defId).Byte(flags);
            break;
        }
        return w.Byte(0).Bytes();  // no Guid
    }
    CItem* Make(uint32_t type, uint32_t itemId, uint32_t defId = 0) {
        EXPECT_TRUE(Feed(FullState(type, itemId, defId ? defId : TI::Def(type))));
        CItem* item = Items()->GetItem(itemId);
        EXPECT_NE(item, nullptr) << type;
        if (item)
            m_item.Watch(item);
        return item;
    }
    void Forget(CItem* item) { m_item.Forget(item); }

    CItemRecorder m_item;
    CContextRecorder m_context;
};

TEST_F(ItCliContextTest, EveryItemTypeBuildsItsKindWithItsParts) {
    const struct {
        uint32_t type;
        bool stackable, uses, upgradeable, colours;
    } kinds[] = {
        {0, false, false, true, true},   {1, false, false, true, false},  {2, false, false, false, false},
        {3, true, false, false, false},  {4, true, false, false, false},  {5, true, false, false, false},
        {6, false, true, true, false},   {7, true, false, false, false},  {8, true, false, false, false},
        {11, true, false, false, false}, {12, false, false, false, false}, {13, false, true, false, false},
        {14, false, false, false, false}, {15, false, false, true, false}, {16, true, false, false, false},
        {17, true, false, false, false}, {18, false, false, true, false},
    };
    uint32_t itemId = 1;
    for (const auto& k : kinds) {
        CItem* item = Make(k.type, itemId++);
        ASSERT_NE(item, nullptr) << k.type;
        EXPECT_EQ(item->GetDef().itemType, k.type);
        EXPECT_EQ(item->GetStackable() != nullptr, k.stackable) << k.type;
        EXPECT_EQ(item->GetUses() != nullptr, k.uses) << k.type;
        EXPECT_EQ(item->GetUpgradeable() != nullptr, k.upgradeable) << k.type;
        EXPECT_EQ(item->GetItemArmor() != nullptr, k.colours) << k.type;
        EXPECT_EQ(item->GetStackQuantity(), k.stackable ? 5u : 1u) << k.type;
        EXPECT_EQ(item->GetItemWeapon() != nullptr, k.type == 18) << k.type;
        EXPECT_EQ(item->GetItemBag() != nullptr, k.type == 2) << k.type;
    }
    // Types 9 and 10 have no kind: the item is refused and logged.
    for (uint32_t type : {9u, 10u}) {
        EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(FullState(type, 500 + type, TI::Def(type)))); }), 1u);
        EXPECT_EQ(Items()->GetItem(500 + type), nullptr);
    }
    // Containers and gizmos whose kind flags say so do not stack; unlimited
    // gathering tools count no uses but keep the byte.
    for (uint32_t def : {TI::CONTAINER_UNSTACKED, TI::GIZMO_UNSTACKED}) {
        CItem* item = Make(4, itemId++, def);
        EXPECT_EQ(item->GetStackable(), nullptr);
        EXPECT_EQ(item->GetStackQuantity(), 1u);
    }
    CItem* unlimited = Make(6, itemId++, TI::GATHERING_UNLIMITED);
    EXPECT_EQ(unlimited->GetUses(), nullptr);
    EXPECT_EQ(unlimited->GetItemGathering()->GetStoredUses(), 7u);
    // The kinds' parts read the definition's kind data.
    EXPECT_EQ(Items()->GetItem(12)->GetUses()->GetMaxUses(), TI::TOOL_USES);
    EXPECT_TRUE(Items()->GetItem(12)->GetUses()->IsUsed());
    EXPECT_EQ(Items()->GetItem(7)->GetUses()->GetMaxUses(), TI::GATHERING_USES);
    const CItem* armour = Items()->GetItem(1);
    EXPECT_EQ(armour->GetSkinDef(), ItemCliFindSkin(TI::SKIN_ARMOR));
    EXPECT_EQ(armour->GetDefaultSkinDef(), ItemCliFindSkin(TI::SKIN_ARMOR));
    EXPECT_EQ(armour->GetUpgradeable()->GetStats(), ItemCliFindStats(TI::STATS_A));
    EXPECT_EQ(static_cast<const CItemArmor*>(armour)->GetDye(3), 4u);
    EXPECT_EQ(Items()->GetItem(17)->GetSkinDef(), ItemCliFindSkin(TI::SKIN_WEAPON));
    EXPECT_EQ(static_cast<CItemWeapon*>(Items()->GetItem(17))->GetTeam(), 3u);
}

TEST_F(ItCliContextTest, EachKindTakesItsOwnChangeMessagesAndDropsTheRest) {
    // The change messages: 706 animation, 707 colours, 710 quantity,
    // 725 team, 726 transmute, 727 upgrades, 729 uses.
    const auto change = [](uint16_t id, uint32_t itemId) {
        MsgPeerWriter w(id);
        w.Packed(itemId);
        switch (id) {
        case 706: return w.Byte(3).Bytes();
        case 707: return w.Word(9).Word(9).Word(9).Word(9).Bytes();
        case 710: return w.Packed(6).Bytes();
        case 725: return w.Packed(2).Bytes();
        case 726: return w.Packed(0).Bytes();
        case 727: return w.Packed(TI::STATS_B).Packed(0).Packed(0).Raw(Infusions({})).Bytes();
        default: return w.Byte(1).Bytes();
        }
    };
    const uint16_t ids[] = {706, 707, 710, 725, 726, 727, 729};
    const struct {
        uint32_t type;
        const char* takes;  // one letter per id above: y taken, n dropped
    } kinds[] = {
        {0, "nynnyyn"},  {1, "nnnnyyn"}, {2, "nnnnnnn"}, {3, "nnynnnn"}, {6, "ynnnnny"},  {7, "nnynnnn"},
        {11, "nnynnnn"}, {12, "nnnnnnn"}, {13, "nnnnnny"}, {15, "nnnnnyn"}, {17, "nnynnnn"}, {18, "ynnyyyn"},
    };
    uint32_t itemId = 1;
    for (const auto& k : kinds) {
        Make(k.type, itemId);
        for (unsigned i = 0; i < 7; ++i) {
            const uint32_t drops = DropsDuring([&] { ASSERT_TRUE(Feed(change(ids[i], itemId))); });
            EXPECT_EQ(drops, k.takes[i] == 'y' ? 0u : 1u) << "type " << k.type << " message " << ids[i];
        }
        ++itemId;
    }
    // A change for an id without an item is dropped.
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(change(710, 999))); }), 1u);
}

TEST_F(ItCliContextTest, AStackHoldsAtMost250AndARepeatedQuantityChangesNothing) {
    CItem* stack = Make(3, 1);
    m_item.Take();
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(MsgPeerWriter(710).Packed(1).Packed(250))); }), 0u);
    EXPECT_EQ(stack->GetStackQuantity(), 250u);
    EXPECT_EQ(stack->GetQuantity(), 250u);  // the inventory's view follows
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(MsgPeerWriter(710).Packed(1).Packed(251))); }), 1u);
    EXPECT_EQ(stack->GetStackQuantity(), 250u);
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(MsgPeerWriter(710).Packed(1).Packed(250))); }), 0u);
    EXPECT_EQ(m_item.Take(), (std::vector<std::string>{"quantity 5 250"}));
    // The full state: 250 is a stack, 251 drops the message and makes no item.
    const auto full = [](uint32_t itemId, uint32_t quantity) {
        return MsgPeerWriter(721).Packed(itemId).Packed(TI::Def(5)).Byte(0).Packed(quantity).Byte(0).Bytes();
    };
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(full(2, 250))); }), 0u);
    EXPECT_EQ(Items()->GetItem(2)->GetStackQuantity(), 250u);
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(full(3, 251))); }), 1u);
    EXPECT_EQ(Items()->GetItem(3), nullptr);
    // 721 for a kind without a stack is dropped.
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(
                  MsgPeerWriter(721).Packed(4).Packed(TI::Def(18)).Byte(0).Packed(1).Byte(0).Bytes())); }),
              1u);
    EXPECT_EQ(Items()->GetItem(4), nullptr);
}

TEST_F(ItCliContextTest, UpgradesReportWhatChangedAndInfusionListsShrinkSilently) {
    Make(18, 1);
    m_item.Take();
    const auto upgrades = [](uint32_t stats, uint32_t primary, uint32_t secondary, const std::vector<uint32_t>& inf) {
        return MsgPeerWriter(727).Packed(1).Packed(stats).Packed(primary).Packed(secondary).Raw(Infusions(inf)).Bytes();
    };
    const uint32_t a = TI::Def(17), b = TI::UPGRADE_B;
    ASSERT_TRUE(Feed(upgrades(TI::STATS_A, a, 0, {a, b, a, b})));
    EXPECT_EQ(m_item.Take(), (std::vector<std::string>{"primary 1 0", "infusion 0 1 0", "infusion 1 1 0",
                                                      "infusion 2 1 0", "infusion 3 1 0"}));
    // Four to two: the tail goes unreported, changed entries of the rest are.
    ASSERT_TRUE(Feed(upgrades(TI::STATS_B, a, b, {a, a})));
    EXPECT_EQ(m_item.Take(), (std::vector<std::string>{"stats 1 1", "secondary 1 0", "infusion 1 1 1"}));
    // One to three: a new entry with id 0 is not reported.
    ASSERT_TRUE(Feed(upgrades(TI::STATS_B, a, b, {a})));
    ASSERT_TRUE(Feed(upgrades(TI::STATS_B, a, b, {a, 0, b})));
    EXPECT_EQ(m_item.Take(), (std::vector<std::string>{"infusion 2 1 0"}));
    const CUpgradeable* part = Items()->GetItem(1)->GetUpgradeable();
    ASSERT_EQ(part->GetInfusions().Count(), 3u);
    EXPECT_EQ(part->GetInfusions()[1], nullptr);
    // An upgrade that is no upgrade component, or an unknown stat record,
    // drops the message whole.
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(upgrades(TI::STATS_A, TI::Def(3), 0, {}))); }), 1u);
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(upgrades(99, a, 0, {}))); }), 1u);
    EXPECT_EQ(part->GetStats(), ItemCliFindStats(TI::STATS_B));
    EXPECT_EQ(part->GetInfusions().Count(), 3u);
    EXPECT_TRUE(m_item.Take().empty());
    // Armour takes armour skins only; a back item shows its override first.
    Make(0, 2);
    Make(1, 3);
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(MsgPeerWriter(726).Packed(2).Packed(TI::SKIN_WEAPON))); }), 1u);
    ASSERT_TRUE(Feed(MsgPeerWriter(726).Packed(3).Packed(TI::SKIN_WEAPON)));
    CItem* back = Items()->GetItem(3);
    EXPECT_EQ(back->GetSkinDef(), ItemCliFindSkin(TI::SKIN_WEAPON));
    back->SetOverrideSkin(ItemCliFindSkin(TI::SKIN_ARMOR));
    EXPECT_EQ(back->GetSkinDef(), ItemCliFindSkin(TI::SKIN_ARMOR));
    Items()->GetItem(2)->SetOverrideSkin(ItemCliFindSkin(TI::SKIN_BACK));
    EXPECT_EQ(Items()->GetItem(2)->GetSkinDef(), ItemCliFindSkin(TI::SKIN_ARMOR));
    EXPECT_EQ(m_item.Take(), (std::vector<std::string>{"skin", "skin", "skin"}));
}

TEST_F(ItCliContextTest, NamesIconsAndModelFilesComeFromTheDefinitionAndTheSkinShown) {
    const auto coded = [](TextCoded text) { return std::u16string(text.words ? text.words : u""); };
    const auto file = [](uint32_t id) {
        char16_t name[FILE_ID_PATH_CHARS + 1] = {};
        FileConvertIdToPath(id, 0, name);
        return std::u16string(name);
    };
    const auto files = [](const CItem* item) {
        char16_t a[FILE_ID_PATH_CHARS + 1] = {}, b[FILE_ID_PATH_CHARS + 1] = {};
        const bool hasA = item->GetSkinFileA(a), hasB = item->GetSkinFileB(b);
        return std::make_pair(hasA ? std::u16string(a) : u"-", hasB ? std::u16string(b) : u"-");
    };
    CItem* weapon = Make(18, 1);
    CItem* armour = Make(0, 2);
    CItem* trinket = Make(15, 3);
    CItem* gathering = Make(6, 4);
    CItem* consumable = Make(3, 5);
    // Its own name text, else the unnamed text around the internal name.
    EXPECT_EQ(coded(weapon->GetName()), coded(TextEncodeStr(TI::WEAPON_NAME_TEXT)));
    const std::u16string unnamed = coded(armour->GetName());
    EXPECT_NE(unnamed, coded(TextEncodeStr(49787)));
    EXPECT_NE(unnamed.find(u"Items.Test"), std::u16string::npos);
    // The skin's icon, else the definition's, else none.
    EXPECT_EQ(std::u16string(armour->GetIconFileName()), u"armour-skin.tex");
    EXPECT_EQ(std::u16string(trinket->GetIconFileName()), u"trinket.tex");
    EXPECT_EQ(consumable->GetIconFileName(), nullptr);
    EXPECT_EQ(Make(7, 6, TI::GIZMO_UNSTACKED)->GetIconFileName(), nullptr);
    // Weapons give their skin's files, gathering tools their look's; others
    // the default look's first file only.
    EXPECT_EQ(files(weapon), std::make_pair(file(TI::WEAPON_FILE_A), file(TI::WEAPON_FILE_B)));
    EXPECT_EQ(files(gathering), std::make_pair(file(TI::BACK_FILE_A), std::u16string(u"-")));
    EXPECT_EQ(files(armour), std::make_pair(file(0x01030C52), std::u16string(u"-")));
    EXPECT_EQ(files(consumable), std::make_pair(file(0x01030C52), std::u16string(u"-")));
}

TEST_F(ItCliContextTest, AnItemIsMailableWhenTradableAndThePlayerMaySendMail) {
    CItem* item = Make(18, 1);
    EXPECT_TRUE(item->IsItemMailable(0));
    static bool s_blocked = true;
    ItemClient::ItemCliSetMailBlockQuery([] { return s_blocked; });
    EXPECT_FALSE(item->IsItemMailable(0));
    s_blocked = false;
    EXPECT_TRUE(item->IsItemMailable(1));
    // Bound to the soul: not tradable, so not mailable.
    ASSERT_TRUE(Feed(MsgPeerWriter(708).Packed(1).Byte(0x06)));
    EXPECT_FALSE(item->IsItemMailable(0));
    ItemClient::ItemCliSetMailBlockQuery(nullptr);
}

// The player's side of using an item, as the account, wardrobe and
// collection contexts would answer it.
class CUseHost final : public ItemClient::IItemUseHost {
public:
    bool IsPlayerCharacter() override { return player; }
    bool IsRestricted() override { return restricted; }
    void ShowChatLine(TextCoded) override { ++lines; }
    bool IsUnlockOwned(uint32_t type, const void* unlocked) override {
        EXPECT_EQ(unlocked, ItemCliFindStats(TI::STATS_B));
        asked = type;
        return owned;
    }
    bool player = true, restricted = false, owned = false;
    unsigned lines = 0;
    uint32_t asked = 99;
};

TEST_F(ItCliContextTest, AnUnlockIsUsableWhileNotOwnedAndSomeTypesNeedAPlayer) {
    CUseHost host;
    ItemClient::ItemCliSetUseHost(&host);
    const struct {
        uint32_t type;
        bool player, owned, usable;
    } cases[] = {
        {0, false, false, true},  {0, true, true, false},   {1, true, false, true},  {1, false, false, false},
        {2, false, false, false}, {3, false, false, true},  {4, false, false, true}, {4, true, true, false},
        {5, false, false, false}, {6, true, false, true},   {7, true, true, false},  {8, false, false, false},
        {9, true, false, true},   {9, true, true, false},
    };
    uint32_t itemId = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "unlock type " << c.type << " player " << c.player << " owned " << c.owned);
        CItem* item = Make(3, itemId++, TI::UNLOCK_BASE + c.type);
        ASSERT_NE(item, nullptr);
        host.player = c.player, host.owned = c.owned, host.asked = 99;
        EXPECT_EQ(item->CanUse(), c.usable);
    }
    // An unknown unlock type or a missing record: not usable, logged.
    m_log.Take();
    EXPECT_FALSE(Make(3, itemId++, TI::UNLOCK_BASE + 10)->CanUse());
    EXPECT_FALSE(Make(3, itemId++, TI::UNLOCK_MISSING)->CanUse());
    EXPECT_EQ(m_log.Take().size(), 2u);
    // A restricted player: told, and only the unrestricted consumable goes.
    host.restricted = true, host.owned = false;
    EXPECT_FALSE(Make(3, itemId++, TI::UNLOCK_BASE + 4)->CanUse());
    EXPECT_EQ(host.lines, 1u);
    EXPECT_TRUE(Make(3, itemId++, TI::UNRESTRICTED)->CanUse());
    EXPECT_EQ(host.lines, 1u);
    ItemClient::ItemCliSetUseHost(nullptr);
    EXPECT_TRUE(Make(3, itemId++, TI::UNLOCK_BASE + 4)->CanUse());
}

TEST_F(ItCliContextTest, FlagsBindingAndTheReleaseTimer) {
    CItem* item = Make(18, 1);
    m_item.Take();
    // Bit 4 alone: only the flags report.
    ASSERT_TRUE(Feed(MsgPeerWriter(708).Packed(1).Byte(0x10)));
    EXPECT_EQ(m_item.Take(), (std::vector<std::string>{"flags"}));
    EXPECT_TRUE(item->HasServerFlag4());
    // Bound to the soul: the binding changes and the item is no longer released.
    ASSERT_TRUE(Feed(MsgPeerWriter(708).Packed(1).Byte(0x06)));
    EXPECT_EQ(m_item.Take(), (std::vector<std::string>{"binding 0 2", "release", "flags"}));
    EXPECT_FALSE(item->IsItemTradable(0));
    // The timer of a bound item fires silently; of an unbound one it reports.
    ASSERT_TRUE(Feed(MsgPeerWriter(711).Packed(1).Packed(100)));
    EXPECT_TRUE(item->IsTimerRunning());
    EXPECT_EQ(item->GetTimeRemaining(), 100u);
    AgentWorldStepBy(100, 1);
    EXPECT_FALSE(item->IsTimerRunning());
    EXPECT_TRUE(m_item.Take().empty());
    ASSERT_TRUE(Feed(MsgPeerWriter(708).Packed(1).Byte(0).Bytes() + MsgPeerWriter(711).Packed(1).Packed(50).Bytes()));
    m_item.Take();
    AgentWorldStepBy(60, 1);
    EXPECT_EQ(m_item.Take(), (std::vector<std::string>{"release"}));
    // Use binding of a rarity-3 weapon is soul; an account-bound item needs
    // no account binding again.
    EXPECT_EQ(item->GetBindingRequired(1), ConstItem::BINDING_SOUL);
}

TEST_F(ItCliContextTest, TheInventorysMovesAreReportedOnlyWhenSomethingChanged) {
    CItem* item = Make(3, 1);
    m_item.Take();
    item->SetLocation(IC::LOCATION_INVENTORY, nullptr, 4);
    item->SetLocation(IC::LOCATION_INVENTORY, nullptr, 4);
    item->SetLocation(IC::LOCATION_INVENTORY, nullptr, 5);
    EXPECT_EQ(m_item.Take(), (std::vector<std::string>{"location from 0 0", "location from 3 4"}));
    // 728 for an item with a location only records the status.
    ASSERT_TRUE(Feed(MsgPeerWriter(728).Packed(1).Byte(2)));
    ASSERT_EQ(Items()->GetItem(1), item);
    EXPECT_EQ(item->GetStatus(), 2u);
    // Without one the item goes, its listeners told.
    item->ClearLocation();
    ASSERT_TRUE(Feed(MsgPeerWriter(728).Packed(1).Byte(3)));
    EXPECT_EQ(Items()->GetItem(1), nullptr);
}

TEST_F(ItCliContextTest, ADoubleReportIsLoggedAndTheCollisionStillRemovesTheItem) {
    CItem* first = Make(3, 7);
    first->SetLocation(IC::LOCATION_INVENTORY, nullptr, 1);  // its holder keeps the old object
    m_log.Take();
    ASSERT_TRUE(Feed(FullState(3, 7, TI::Def(3))));
    const std::vector<std::string> lines = m_log.Take();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find("Item Double Report: Id = 7; OldLocation = 3;"), std::string::npos) << lines[0];
    EXPECT_EQ(Items()->GetDoubleReportId(), 7u);
    CItem* second = Items()->GetItem(7);
    ASSERT_NE(second, first);
    // The collision: logged, the listeners told, the item gone.
    m_context.Take();
    ASSERT_TRUE(Feed(MsgPeerWriter(728).Packed(7).Byte(0)));
    EXPECT_EQ(Items()->GetItem(7), nullptr);
    EXPECT_EQ(m_context.Take(), (std::vector<std::string>{"destroyed 7"}));
    bool collision = false;
    for (const std::string& line : m_log.Take())
        collision |= line.find("Item Collision: Id = 7;") != std::string::npos;
    EXPECT_TRUE(collision);
    EXPECT_EQ(Items()->GetDoubleReportId(), 0u);
    // A second report of an item nothing holds replaces it (the fuzzer
    // found the replaced object read after it was freed).
    ASSERT_TRUE(Feed(FullState(18, 8, TI::Def(18)) + FullState(18, 8, TI::Def(18))));
    ASSERT_NE(Items()->GetItem(8), nullptr);
    EXPECT_EQ(Items()->GetItem(8)->GetId(), 8u);
    // The old object goes when its holder hands it back.
    Forget(first);
    m_item.Take();
    Items()->ReleaseItem(first);
}

TEST_F(ItCliContextTest, ItemsAreKeptByIdWhateverItsSize) {
    for (uint32_t id : {0xFFFFFFF0u, 1u, 1000u}) {
        ASSERT_TRUE(Feed(FullState(3, id, TI::Def(3))));
        ASSERT_NE(Items()->GetItem(id), nullptr);
    }
    EXPECT_EQ(Items()->GetItemCount(), 3u);
    EXPECT_EQ(Items()->GetItem(999), nullptr);
    EXPECT_EQ(Items()->GetItem(0), nullptr);
    EXPECT_EQ(Items()->FindItem(0xFFFFFFF0u), Items()->GetItem(0xFFFFFFF0u));
    // A definition id naming no definition, and item id 0, are refused.
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(FullState(3, 5, 4242))); }), 1u);
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(FullState(3, 0, TI::Def(3)))); }), 1u);
    EXPECT_EQ(Items()->GetItemCount(), 3u);
    // Stacking needs a stack and one definition.
    ASSERT_TRUE(Feed(FullState(3, 2, TI::DYE_UNLOCK) + FullState(18, 3, TI::Def(18)) + FullState(18, 4, TI::Def(18))));
    EXPECT_TRUE(Items()->CanStack(Items()->GetItem(1), Items()->GetItem(1000)));
    EXPECT_FALSE(Items()->CanStack(Items()->GetItem(1), Items()->GetItem(2)));
    EXPECT_FALSE(Items()->CanStack(Items()->GetItem(3), Items()->GetItem(4)));
}

// An owner that comes before the agent binds its item, or before anyone
// listens, is kept on the agent for the view made later; a newer one
// replaces it.
TEST_F(ItCliContextTest, AnItemAgentKeepsAnOwnerToldBeforeItIsBound) {
    Make(18, 9);
    ASSERT_NE(chartest::CreateKeyframed(40, AGENT_TYPE_ITEM, 9), nullptr);
    EXPECT_EQ(Items()->GetItemAgent(40), nullptr);  // not bound yet
    MsgPeerWriter owner(709);
    owner.Packed(40);
    for (int i = 0; i < 16; ++i)
        owner.Byte(static_cast<uint8_t>(i + 1));
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(owner)); }), 0u);
    ASSERT_TRUE(PostItemEvent(40, ITEM_AGENT_EVENT_BOUND));
    CItemAgent* itemAgent = Items()->GetItemAgent(40);
    ASSERT_NE(itemAgent, nullptr);
    ASSERT_NE(itemAgent->GetOwner(), nullptr);
    EXPECT_EQ(itemAgent->GetOwner()->bytes[0], 1);
    EXPECT_EQ(itemAgent->GetOwner()->bytes[15], 16);
    uint8_t data[ITEM_AGENT_DATA_BYTES] = {0, 5};
    ASSERT_TRUE(PostItemEvent(40, ITEM_AGENT_EVENT_DATA, data, sizeof data));
    EXPECT_EQ(itemAgent->GetOwner()->bytes[0], 5);
    EXPECT_EQ(itemAgent->GetOwner()->bytes[15], 0);
    ASSERT_TRUE(chartest::Remove(40));
    chartest::Collect();
}

TEST_F(ItCliContextTest, AnItemAgentBindsItsItemReportsItsOwnerAndLeaves) {
    CItem* item = Make(18, 9);
    CAgent* agent = chartest::CreateKeyframed(40, AGENT_TYPE_ITEM, 9);
    ASSERT_NE(agent, nullptr);
    ASSERT_NE(agent->GetNotify(), nullptr);
    ASSERT_TRUE(PostItemEvent(40, ITEM_AGENT_EVENT_BOUND));
    EXPECT_EQ(m_context.Take(), (std::vector<std::string>{"agent added 9"}));
    EXPECT_EQ(item->GetLocationType(), IC::LOCATION_AGENT);
    CItemAgent* itemAgent = Items()->GetItemAgent(40);
    ASSERT_NE(itemAgent, nullptr);
    EXPECT_EQ(itemAgent->GetItem(), item);
    EXPECT_TRUE(itemAgent->IsWeaponPickupAllowed());
    m_context.agent = itemAgent;
    itemAgent->RegisterNotify(&m_context);
    itemAgent->RegisterNotify(&m_context);
    MsgPeerWriter owner(709);
    owner.Packed(40);
    for (int i = 0; i < 16; ++i)
        owner.Byte(static_cast<uint8_t>(i + 1));
    ASSERT_TRUE(Feed(owner));
    uint8_t data[ITEM_AGENT_DATA_BYTES] = {0, 5};
    data[16] = 6;
    ASSERT_TRUE(PostItemEvent(40, ITEM_AGENT_EVENT_DATA, data, sizeof data));
    data[0] = 1;
    ASSERT_TRUE(PostItemEvent(40, ITEM_AGENT_EVENT_DATA, data, sizeof data));
    ASSERT_TRUE(PostItemEvent(40, ITEM_AGENT_EVENT_DATA, data, 16));  // logged
    EXPECT_EQ(m_context.Take(), (std::vector<std::string>{"owner 1.16", "owner 5.6"}));
    // An agent naming no item gets no listener.
    CAgent* unknown = chartest::CreateKeyframed(42, AGENT_TYPE_ITEM, 77);
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->GetNotify(), nullptr);
    ASSERT_TRUE(chartest::Remove(40));
    chartest::Collect();
    EXPECT_EQ(m_context.Take(), (std::vector<std::string>{"agent removed"}));
    EXPECT_EQ(item->GetLocationType(), IC::LOCATION_NONE);
    EXPECT_EQ(Items()->GetItemAgent(40), nullptr);
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(owner)); }), 1u);
    // An item a double report pushed out of the table goes when its agent
    // lets go of it (the fuzzer found it left behind).
    ASSERT_NE(chartest::CreateKeyframed(43, AGENT_TYPE_ITEM, 9), nullptr);
    ASSERT_TRUE(PostItemEvent(43, ITEM_AGENT_EVENT_BOUND));
    ASSERT_TRUE(Feed(FullState(18, 9, TI::Def(18))));
    CItem* replacement = Items()->GetItem(9);
    ASSERT_NE(replacement, item);
    ASSERT_TRUE(chartest::Remove(43));
    chartest::Collect();
    EXPECT_EQ(m_context.Take(), (std::vector<std::string>{"agent added 9", "destroyed 9"}));
    EXPECT_EQ(Items()->GetItem(9), replacement);
}

// The game is left: the context destroys its items before the world lets
// go of its agents. The item agent no longer holds its item, and its agent's
// removal (later) neither reaches the freed item nor reports it again.
TEST_F(ItCliContextTest, AnItemDestroyedUnderItsAgentIsForgottenBeforeTheAgentGoes) {
    Make(18, 9);
    ASSERT_NE(chartest::CreateKeyframed(40, AGENT_TYPE_ITEM, 9), nullptr);
    ASSERT_TRUE(PostItemEvent(40, ITEM_AGENT_EVENT_BOUND));
    CItemAgent* itemAgent = Items()->GetItemAgent(40);
    ASSERT_NE(itemAgent, nullptr);
    m_context.Take();
    Items()->DestroyAll();
    EXPECT_EQ(Items()->GetItem(9), nullptr);
    EXPECT_EQ(itemAgent->GetItem(), nullptr);
    EXPECT_FALSE(itemAgent->IsWeaponPickupAllowed());
    m_context.agent = itemAgent;
    itemAgent->RegisterNotify(&m_context);
    ASSERT_TRUE(chartest::Remove(40));
    chartest::Collect();
    EXPECT_EQ(m_context.Take(), (std::vector<std::string>{"destroyed 9", "agent removed"}));
}

TEST_F(ItCliContextTest, TheDyeLookupIsBuiltOnceFromVisibleUnlocks) {
    EXPECT_EQ(Items()->GetDyeItemDef(TI::DYE_A), ItemCliFindItemDef(TI::DYE_UNLOCK_LATER));
    EXPECT_EQ(Items()->GetDyeItemDef(TI::DYE_HIDDEN), nullptr);
    EXPECT_EQ(Items()->GetDyeItemDef(5), nullptr);
}

// A container of type 2 with its window's record and both pictures opens
// in a window: the inventory's view carries the window with its key; one
// without its pictures, and a plain one, stay plain; a container that
// names itself as its key is its own key, read once.
TEST_F(ItCliContextTest, AContainerThatOpensInAWindowCarriesItsWindow) {
    ItemCliInstallForInventory();
    CharClient::IItemContext* inventoryItems = CharClient::CharCliGetItemContext();
    const CharClient::CInvItemDef* chest = inventoryItems->FindItemDef(TI::CONTAINER_WINDOW);
    ASSERT_NE(chest, nullptr);
    EXPECT_EQ(chest->containerType, CharClient::ItemContainerType::OPEN_UI);
    ASSERT_NE(chest->containerUi, nullptr);
    ASSERT_NE(chest->containerUi->keyItemDef, nullptr);
    EXPECT_EQ(chest->containerUi->keyItemDef->id, TI::Def(16));
    EXPECT_EQ(chest->containerUi->keyCount, 2u);
    EXPECT_EQ(chest->containerUi->baseImage, TI::CHEST_BASE_FILE);
    EXPECT_EQ(chest->containerUi->lidImage, TI::CHEST_LID_FILE);
    for (uint32_t plain : {TI::CONTAINER_WINDOW_NO_ART, TI::Def(4)}) {
        const CharClient::CInvItemDef* def = inventoryItems->FindItemDef(plain);
        ASSERT_NE(def, nullptr) << plain;
        EXPECT_EQ(def->containerType, CharClient::ItemContainerType::DEFAULT) << plain;
        EXPECT_EQ(def->containerUi, nullptr) << plain;
    }
    const CharClient::CInvItemDef* self = inventoryItems->FindItemDef(TI::CONTAINER_WINDOW_SELF_KEY);
    ASSERT_NE(self, nullptr);
    ASSERT_NE(self->containerUi, nullptr);
    EXPECT_EQ(self->containerUi->keyItemDef, self);
}

TEST_F(ItCliContextTest, TheInventoryFindsTheWorldsItemsAndHandsThemBack) {
    ItemCliInstallForInventory();
    ASSERT_EQ(CharClient::CharCliGetItemContext(), Items());
    CItem* item = Make(3, 3);
    Forget(item);
    CharClient::IItemContext* inventoryItems = CharClient::CharCliGetItemContext();
    EXPECT_EQ(inventoryItems->FindItem(3), item);
    const CharClient::CInvItemDef* def = inventoryItems->FindItemDef(TI::Def(3));
    ASSERT_NE(def, nullptr);
    EXPECT_TRUE(def->stackable);
    // Upgrades go to the item's positions or to its infusion slots: the
    // armour has one position and two infusion slots.
    ASSERT_NE(inventoryItems->FindItemDef(TI::Def(0)), nullptr);
    EXPECT_EQ(inventoryItems->FindItemDef(TI::Def(0))->upgradeSlotMask, 0x3u);
    EXPECT_EQ(def->upgradeSlotMask, 0u);
    EXPECT_EQ(def->level, 10u);
    EXPECT_EQ(static_cast<CharClient::CInvItem*>(item)->GetDef(), def);
    inventoryItems->ReleaseItem(item);
    EXPECT_EQ(Items()->GetItem(3), nullptr);
    EXPECT_EQ(m_context.Take(), (std::vector<std::string>{"destroyed 3"}));
    // The inventory's view of binding, skin and upgrades follows the messages.
    CItem* weapon = Make(18, 4);
    const CharClient::CInvItem* view = weapon;
    ASSERT_TRUE(Feed(MsgPeerWriter(708).Packed(4).Byte(0x26).Bytes() +
                     MsgPeerWriter(727).Packed(4).Packed(0).Packed(TI::Def(17)).Packed(0).Raw(Infusions({TI::UPGRADE_B})).Bytes() +
                     MsgPeerWriter(726).Packed(4).Packed(TI::SKIN_WEAPON).Bytes()));
    EXPECT_EQ(view->GetBinding(), 2u);
    EXPECT_TRUE(view->IsItemSoulbound());
    EXPECT_EQ(view->GetSkin(), ItemCliFindSkin(TI::SKIN_WEAPON));
    ASSERT_NE(view->GetUpgrade(0), nullptr);
    EXPECT_EQ(view->GetUpgrade(0)->id, TI::Def(17));
    EXPECT_EQ(view->GetUpgrade(1), nullptr);
    ASSERT_EQ(view->GetUpgradeList().Count(), 1u);
    EXPECT_EQ(view->GetUpgradeList()[0]->id, TI::UPGRADE_B);
    // An empty infusion slot keeps its place: the list is by slot.
    ASSERT_TRUE(Feed(MsgPeerWriter(727).Packed(4).Packed(0).Packed(0).Packed(0).Raw(Infusions({0, TI::UPGRADE_B})).Bytes()));
    ASSERT_EQ(view->GetUpgradeList().Count(), 2u);
    EXPECT_EQ(view->GetUpgradeList()[0], nullptr);
    ASSERT_NE(view->GetUpgradeList()[1], nullptr);
    EXPECT_EQ(view->GetUpgradeList()[1]->id, TI::UPGRADE_B);
}

}  // namespace

namespace {

// What a definition's record holds reaches the item rules; records it names
// stay records and are walked once each.
TEST_F(ItCliContextTest, DefinitionsReadTheirKindDataAndTheRecordsTheyReach) {
    const auto read = [](uint32_t id) {
        ItemConstDef def;
        EXPECT_TRUE(ItemConstReadDef(ItemCliFindItemDef(id), &def)) << id;
        return def;
    };
    const ItemConstDef armour = read(TI::Def(0));
    EXPECT_EQ(armour.armorType, 2u);
    EXPECT_EQ(armour.weightClass, 3u);
    EXPECT_EQ(armour.previewWord, 1u);
    EXPECT_EQ(armour.itemLevel, 20u);
    EXPECT_EQ(armour.requiredLevel, 10u);
    EXPECT_EQ(armour.defaultStats, ItemCliFindStats(TI::STATS_A));
    EXPECT_EQ(armour.defaultSkin, ItemCliFindSkin(TI::SKIN_ARMOR));
    EXPECT_EQ(ItemConstGetInfusionSlotCount(armour), 2u);
    EXPECT_EQ(ItemConstGetInfusionSlotFlags(armour, 1), 8u);
    const ItemConstDef weapon = read(TI::Def(18));
    EXPECT_EQ(weapon.weaponType, TI::WEAPON_TYPE);
    EXPECT_EQ(weapon.powerScaleType, 1u);
    EXPECT_EQ(weapon.fixedMaxPower, 110u);
    EXPECT_EQ(ItemConstGetDefaultSkin(&weapon), ItemCliFindSkin(TI::SKIN_WEAPON));
    EXPECT_EQ(read(TI::Def(6)).defaultStats, ItemCliFindStats(TI::STATS_B));
    uint32_t uses = 0;
    EXPECT_TRUE(ItemConstGetUses(read(TI::Def(6)), &uses));
    EXPECT_EQ(uses, TI::GATHERING_USES);
    EXPECT_FALSE(ItemConstGetUses(read(TI::GATHERING_UNLIMITED), &uses));
    EXPECT_TRUE(ItemConstIsSalvageItem(read(TI::Def(13))));
    const ItemConstDef upgrade = read(TI::Def(17));
    EXPECT_EQ(upgrade.appliesToMask, 0x7FFFFFu);
    EXPECT_EQ(upgrade.statDef, ItemCliFindStats(TI::STATS_B));
    EXPECT_TRUE(ItemConstIsStackable(read(TI::Def(4))));
    EXPECT_FALSE(ItemConstIsStackable(read(TI::CONTAINER_UNSTACKED)));
    EXPECT_TRUE(ItemConstIsListConsumable(read(TI::LIST_CONSUMABLE)));
    EXPECT_EQ(read(TI::DYE_UNLOCK).unlockType, 4u);
    // The appearance-change mode is a kind-0 consumable's record.
    EXPECT_EQ(read(TI::NAME_CHANGE).appearanceChangeMode, 4u);
    EXPECT_EQ(read(TI::NAME_CHANGE_OTHER_KIND).appearanceChangeMode, UINT32_MAX);
    EXPECT_EQ(read(TI::UNRESTRICTED).appearanceChangeMode, UINT32_MAX);
    // Containers preview what they hold, but not a container inside.
    EXPECT_TRUE(ItemConstCanPreview(read(TI::Def(4))));
    EXPECT_FALSE(ItemConstCanPreview(read(TI::CONTAINER_UNSTACKED)));
    EXPECT_FALSE(ItemConstCanPreview(read(TI::CONTAINER_NESTED)));
    EXPECT_EQ(ItemConstGetContent(read(TI::Def(4)), 1), ItemCliFindItemDef(TI::Def(1)));
    EXPECT_EQ(ItemConstGetContent(read(TI::Def(4)), 2), nullptr);
    // A bag opens its slots in the inventory.
    EXPECT_EQ(read(TI::Def(2)).bagSlots, TI::BAG_SLOTS);
    ASSERT_NE(Items()->FindItemDef(TI::Def(2)), nullptr);
    EXPECT_EQ(Items()->FindItemDef(TI::Def(2))->bagSize, TI::BAG_SLOTS);

    const auto collect = [](std::initializer_list<const void*> records) {
        TArray<ItemConstRecordRef> out;
        for (const void* record : records)
            ItemConstCollectReferencedRecords(record, &out);
        std::vector<std::string> lines;
        for (const ItemConstRecordRef& ref : out)
            lines.push_back(std::to_string(ref.contentType) + ":" + std::to_string(ref.dataId));
        return lines;
    };
    EXPECT_EQ(collect({ItemCliFindItemDef(TI::CONTAINER_NESTED), ItemCliFindItemDef(TI::Def(1))}),
              (std::vector<std::string>{"25:205", "25:104", "25:113", "25:101", "49:2"}));
    EXPECT_EQ(collect({ItemCliFindItemDef(TI::LIST_CONSUMABLE)}),
              (std::vector<std::string>{"25:303", "25:118", "49:3", "26:1"}));
    EXPECT_EQ(collect({ItemCliFindItemDef(TI::Def(11)), ItemCliFindItemDef(TI::DYE_UNLOCK)}),
              (std::vector<std::string>{"25:111", "49:2", "25:300", "125:77"}));
    EXPECT_TRUE(collect({nullptr}).empty());
}

}  // namespace

namespace {

// The id table against a standard map over random puts and removes, with
// ids crowded into a few slots' runs and ids near 2^32.
TEST(ItCliItemTable, PutsAndRemovesAgreeWithAStandardMap) {
    CharClient::CInvItemDef def;
    std::vector<std::unique_ptr<CItem>> items;
    ItemClient::CItemTable table;
    std::unordered_map<uint32_t, CItem*> expected;
    std::mt19937 random(5);
    for (unsigned step = 0; step < 20000; ++step) {
        const uint32_t id = random() % 4 ? 1 + random() % 300 : 0xFFFFFF00u + random() % 256;
        if (random() % 3) {
            items.push_back(std::make_unique<CItem>(id, &def));
            CItem* replaced = table.Put(items.back().get());
            auto found = expected.find(id);
            ASSERT_EQ(replaced, found == expected.end() ? nullptr : found->second) << step;
            expected[id] = items.back().get();
        } else {
            ASSERT_EQ(table.Remove(id), expected.erase(id) == 1) << step;
        }
        ASSERT_EQ(table.Count(), expected.size()) << step;
        if (step % 97 == 0)
            for (uint32_t probe = 0; probe <= 300; ++probe) {
                auto found = expected.find(probe);
                ASSERT_EQ(table.Find(probe), found == expected.end() ? nullptr : found->second) << step;
            }
    }
    unsigned seen = 0;
    table.ForEach([&](CItem* item) { seen += expected.at(item->GetId()) == item; });
    EXPECT_EQ(seen, expected.size());
}

}  // namespace
