// Random character messages into a populated character model: a local player
// with its controlled character, a second player and monsters. Input: a
// sequence of steps, each a 16-bit word and a length byte followed by that
// many bytes. A word below 0x8000 picks a server message id (17 + word % 500)
// and the bytes are its body, unpacked by the message's field list and handed
// to its handler as the game connection does; a word from 0x8000 is a step of
// the agent world (create, remove or an agent event, by the low bits). The
// hero and the first monster start with an inventory (a bag, items in it),
// core stats, endurance and health, over an item context of their own; a
// combat context, a content reference for agent events and an order state
// answer as a live world would. The
// model is emptied after each input, which leak checks then see, and no item
// may still be placed after it.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

#include "Engine/Text/Text.h"
#include "Vara/Char/Cli/CharCliAgentHooks.h"
#include "Vara/Char/Cli/CharCliInv.h"
#include "Vara/Char/Cli/CharCliInvItem.h"
#include "Vara/Char/Cli/CharCliMsgRecords.h"
#include "Vara/Content/Content.h"
#include "fuzz/Vara/Char/Cli/CharCliFuzzSupport.h"
#include "tests/Vara/Char/CharTestAgents.h"

namespace {

using namespace CharClient;
using namespace CharCliFuzz;

constexpr uint32_t FIRST_MONSTER = 41;
constexpr uint32_t MONSTERS = 4;
constexpr uint32_t ITEMS = 40;
constexpr uint32_t DEF_BAG = 500;

// The item context of one input: definitions and the items the server
// would have announced (ids 1 to ITEMS; 1, 2, 21 and 22 bags).
std::unique_ptr<CInvItemStore> s_items;

// A step carrying a record: its id less 17 as the word.
template <class R>
FuzzBytes Step(const R& record) {
    return CharCliFuzz::Step(record, static_cast<uint16_t>(record.msgId - 17), 2);
}

void MakeSeeds(CFuzzSeeds& seeds) {
    const CharMsgSrv305_texts texts[2] = {{u"first"}, {u"second"}};
    const CharMsgSrv488_secondSetBits bits[3] = {{5}, {1u << 22}, {77}};
    seeds.Add(Join({Step(CharMsgSrv127{127, FIRST_MONSTER, 2}), Step(CharMsgSrv144{144, HERO, 1}),
                    Step(CharMsgSrv326{326, 1, 9}), Step(CharMsgSrv75{75, 4})}));
    seeds.Add(Join({Step(CharMsgSrv313{313, 3, u"Third", CharMsgGuid{}, 8}), Step(CharMsgSrv319{319, 3, FIRST_MONSTER}),
                    Step(CharMsgSrv315{315, 2}), Step(CharMsgSrv320{320, 1, FIRST_MONSTER + 1})}));
    seeds.Add(Join({Step(CharMsgSrv305{305, 12, 2, texts}), Step(CharMsgSrv488{488, 3, bits}),
                    Step(CharMsgSrv273{273, FIRST_MONSTER, u"Wolf", 7, nullptr, nullptr}),
                    Step(CharMsgSrv92{92, 500, 0})}));
    // Inventory rows: a bag count beyond the limit, a slot beyond 200, a
    // weapon set of 9, placements and moves, a bag swap, then the inventory
    // destroyed and made again with an item placed into it.
    seeds.Add(Join({Step(CharMsgSrv227{227, HERO, 200}), Step(CharMsgSrv202{202, HERO, 9, 0, 150}),
                    Step(CharMsgSrv202{202, HERO, 10, 7, 250}), Step(CharMsgSrv225{225, HERO, 9}),
                    Step(CharMsgSrv215{215, HERO, 3, 3, 12}), Step(CharMsgSrv226{226, HERO, 1, 2}),
                    Step(CharMsgSrv231{231, HERO, 40}), Step(CharMsgSrv210{210, HERO}),
                    Step(CharMsgSrv208{208, HERO}), Step(CharMsgSrv202{202, HERO, 11, 0, 0}),
                    Step(CharMsgSrv93{93})}));
    seeds.Add(Join({Step(CharMsgSrv152{152, HERO, 81}), Step(CharMsgSrv175{175, HERO, 70}),
                    Step(CharMsgSrv148{148, HERO}), Step(CharMsgSrv189{189, HERO}), Step(CharMsgSrv174{174, HERO}),
                    Step(CharMsgSrv210{210, FIRST_MONSTER}), Step(CharMsgSrv221{221, FIRST_MONSTER, 23})}));
    // Agent-world steps: remove the hero, then an event on a monster.
    seeds.Add(FuzzBytes{0x01, 0x80, 0, 0x02, 0x80, 2, 37, 0, 0x10, 0x81, 12, 37, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    // The break bar (events 32, 34, 33 and message 133), a combat event on
    // the hero from the first monster (skill reference 1), agent state 61
    // started and ended on the monster with the flag events between, and
    // the order target of message 177.
    const auto event = [](uint32_t agentId, FuzzBytes bytes) {
        FuzzBytes step = {static_cast<uint8_t>(0x02 | (agentId - HERO) << 2), 0x80,
                          static_cast<uint8_t>(bytes.size() + 1), 0x10};
        step.insert(step.end(), bytes.begin(), bytes.end());
        return step;
    };
    seeds.Add(Join({event(FIRST_MONSTER, {32, 7, 0, 0, 0, 2, 0x84, 3, 0, 0}), event(FIRST_MONSTER, {34, 9, 0, 0, 0, 1}),
                    Step(CharMsgSrv133{133, FIRST_MONSTER, 0.5f, 1, 4}), event(FIRST_MONSTER, {33}),
                    event(HERO, {36, FIRST_MONSTER, 0, 0, 0, 1, 0, 0, 0, 255, 3, 100, 0, 0, 0, 20, 0, 0, 0, 1, 2, 6})}));
    seeds.Add(Join({event(FIRST_MONSTER, {61, 3, 77, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8}),
                    event(FIRST_MONSTER, {42, 0}), event(FIRST_MONSTER, {43, 1}),
                    event(FIRST_MONSTER, {61, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
                    event(HERO, {61, 5, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
                    Step(CharMsgSrv177{177, FIRST_MONSTER, HERO, 3}), Step(CharMsgSrv177{177, HERO, 99, 3}),
                    Step(CharMsgSrv219{219, HERO, 0}), Step(CharMsgSrv217{217, HERO, 1.5f, 0}),
                    Step(CharMsgSrv219{219, HERO, 0})}));
    // The effect and order events on a monster, and a combat event the
    // trait watcher takes (its last byte odd) for the monster's sync state.
    seeds.Add(Join({event(FIRST_MONSTER, {39, 5, 0, 0, 0}), event(FIRST_MONSTER, {40, 6, 0, 0, 0, 1, 2, 3}),
                    event(FIRST_MONSTER, {53}), event(FIRST_MONSTER, {54, 1, 2}), event(FIRST_MONSTER, {56, 9}),
                    event(HERO, {36, FIRST_MONSTER, 0, 0, 0, 1, 0, 0, 0, 1, 3, 100, 0, 0, 0, 20, 0, 0, 0, 1, 2, 7})}));
    // The movement state messages on the hero and a monster: the state
    // word, modifiers and settings this content lacks (dropped), the call
    // and listen words, an input vector and one that is no number.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    seeds.Add(Join({Step(CharMsgSrv285{285, HERO, 0x12}), Step(CharMsgSrv286{286, HERO, 9}),
                    Step(CharMsgSrv287{287, HERO, 9}), Step(CharMsgSrv288{288, HERO}),
                    Step(CharMsgSrv289{289, HERO, 1.0f, 0.5f, 0.0f}), Step(CharMsgSrv289{289, HERO, nan, 0.0f, 0.0f}),
                    Step(CharMsgSrv290{290, HERO, 5}), Step(CharMsgSrv291{291, HERO}),
                    Step(CharMsgSrv285{285, FIRST_MONSTER, 0xFFFF}), Step(CharMsgSrv289{289, FIRST_MONSTER, 0, 0, 1}),
                    Step(CharMsgSrv288{288, 99}), Step(CharMsgSrv291{291, FIRST_MONSTER})}));
}

// The neighbours the characters ask, answering as a live world would: a
// combat context handing out handles, one content reference the agents use
// (1, the bag definition's record stands in: the combat event only passes
// it on), and an order state whose every character has an order that takes
// a target.
class CCombat final : public CombatClient::ICombatContext {
public:
    CombatClient::CombatHandle* RegisterCombatant(CombatClient::ICombatant* combatant) override {
        ++m_live;
        return reinterpret_cast<CombatClient::CombatHandle*>(combatant);
    }
    void ReleaseCombatant(CombatClient::CombatHandle*) override {
        if (m_live-- == 0)
            std::abort();
    }
    bool GetHandleState(const CombatClient::CombatHandle*, uint32_t) const override { return false; }
    unsigned Live() const { return m_live; }

private:
    unsigned m_live = 0;
};
CCombat s_combat;

// A character's starting components: a bag, items in its first slots, core
// stats, endurance and health.
void Equip(CCharacter* character, uint32_t firstItem) {
    CInventory* inventory = character->CreateInventory();
    inventory->SetBag(0, s_items->FindItem(firstItem));
    inventory->SetInventorySlotCount(20);
    for (uint32_t i = 1; i < 8; ++i)
        inventory->AddToInventory(s_items->FindItem(firstItem + 1 + i), i, 0);
    character->CreateCoreStats();
    character->CreateEndurance(50, 100, 100);
    character->CreateOrUpdateHealth({100, 200, 1, 0, 0, 0, 0}, CHAR_LIFE_ALIVE);
}

void Populate(CContext* context) {
    s_items = std::make_unique<CInvItemStore>();
    CharCliSetItemContext(s_items.get());
    s_items->AddDef(DEF_BAG, ItemType::BAG)->bagSize = 20;
    s_items->AddDef(600, ItemType::TRINKET);
    s_items->AddDef(601, ItemType::CONSUMABLE)->stackable = true;
    s_items->AddDef(602, ItemType::WEAPON);
    for (uint32_t id = 1; id <= ITEMS; ++id) {
        const bool bag = id == 1 || id == 2 || id == 21 || id == 22;
        s_items->CreateItem(id, bag ? DEF_BAG : 600 + id % 3, id % 3 == 1 ? 5 : 1);
    }
    CreateHero(context);
    for (uint32_t i = 0; i < MONSTERS; ++i) {
        chartest::CreateChar(FIRST_MONSTER + i, 2u << 28 | i);
        if (i % 2 == 0)
            context->CharacterGet(FIRST_MONSTER + i)->FinalizeCreate();
    }
    Equip(context->CharacterGet(HERO), 1);
    Equip(context->CharacterGet(FIRST_MONSTER), 21);
    context->FlushQueuedNotifications();
}

// The neighbours of the agent events: every second combat event is taken
// for the source's sync state; placements are read through.
class CNeighbourHooks final : public IOrderManagerHooks, public ITraitWatcher, public IEffectContext {
public:
    bool AcceptCombatEvent(CCharacter&, CCharacter&, const uint8_t* event) override { return event[21] & 1; }
    void OnPlacedEffect(CAgent*, uint32_t, const CharAgentPlacement& placement) override {
        if (placement.count > sizeof placement.bytes)
            std::abort();
    }
};
CNeighbourHooks s_neighbours;

// The agent world's steps: bit 0-1 the kind, the rest the agent.
void AgentStep(uint16_t word, const uint8_t* bytes, uint8_t length) {
    const uint32_t agentId = HERO + ((word >> 2) & 15);
    switch (word & 3) {
        case 0:
            chartest::CreateChar(agentId, length ? (2u + (bytes[0] & 1)) << 28 | 1 : 0);
            break;
        case 1:
            chartest::Remove(agentId);
            break;
        default:
            chartest::PostEvent(agentId, length ? bytes[0] : 0, length > 1 ? bytes + 1 : nullptr,
                                   length > 1 ? length - 1u : 0);
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked(MakeSeeds);
    // Every client thread has a content context; this one holds no records,
    // so the handlers' record lookups find nothing.
    Startup({TextStartup, ContentStartup});
    PropContextForProcess();
    CombatClient::CombatSetContext(&s_combat);
    CharCliSetContentResolver([](uint32_t reference) -> const void* {
        return reference == 1 && s_items ? s_items->FindItemDef(DEF_BAG) : nullptr;
    });
    CharCliSetOrderTargetSetter([](CCharacter&, CAgent*, uint32_t) { return true; });
    CharCliSetOrderManagerHooks(&s_neighbours);
    CharCliSetTraitWatcher(&s_neighbours);
    CharCliSetEffectContext(&s_neighbours);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CContext* context = CharClientContext();
    Populate(context);
    CDelivery delivery;
    ForEachStep(data, size, 2, [&](uint16_t word, const uint8_t* body, uint8_t length) {
        if (word & 0x8000) {
            AgentStep(word & 0x7FFF, body, length);
            return;
        }
        if (delivery.Deliver(static_cast<uint16_t>(17 + word % 500), body, length))
            context->Advance(16);
    });
    Empty(context);
    // Every character released its combat handle with it.
    if (s_combat.Live() != 0)
        std::abort();
    // Every placed item went back to the item context with its inventory.
    for (uint32_t id = 1; id <= ITEMS; ++id) {
        if (const CInvItem* item = s_items->FindItem(id); item && item->GetLocationType() != ConstItem::LOCATION_NONE)
            std::abort();
    }
    CharCliSetItemContext(nullptr);
    s_items.reset();
    return 0;
}
