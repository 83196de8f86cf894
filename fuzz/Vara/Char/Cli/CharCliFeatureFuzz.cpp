// Random kennel and player feature messages into a populated model: a local
// ranger (agent 40) with a kennel, a second player, and monsters whose
// masters form a chain and a cycle. Input: a sequence of steps, each a byte
// that picks a message among the kennel and player feature ids, a length
// byte and that many body bytes, unpacked by the message's field list and
// handed to its handler as the game connection does. After each step the
// kennel's questions are asked (owned agents over every agent, the swap
// countdown, the active pet); the model is emptied after each input, which
// leak checks then see.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "Core/Collections/Array.h"
#include "Core/Common/Prop.h"
#include "Services/Msg/MsgChannel.h"
#include "Services/Msg/MsgConn.h"
#include "Services/Msg/MsgPack.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliKennel.h"
#include "Vara/Char/Cli/CharCliMsg.h"
#include "Vara/Char/Cli/CharCliMsgDefs.h"
#include "Vara/Char/Cli/CharCliMsgFeature.h"
#include "Vara/Char/Cli/CharCliMsgRecords.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

using namespace CharClient;

constexpr uint32_t HERO = 40;
constexpr uint32_t FIRST_MONSTER = 41;
constexpr uint32_t MONSTERS = 6;
constexpr uint16_t IDS[] = {17,  18,  19,  20,  21,  22,  23,  81,  101, 102, 103, 104, 105, 106, 107, 108, 109,
                            110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 138, 139, 140, 141, 158, 159,
                            160, 161, 162, 163, 164, 165, 166, 170, 171, 172, 179, 180, 181, 182, 250, 251, 252,
                            253, 254, 255, 256, 264, 265, 266, 267, 268, 269, 270, 271, 294, 295, 296, 297, 298,
                            299, 300, 463, 464, 239, 240, 241, 242, 243, 244, 245, 246, 247, 248, 249};
constexpr unsigned ID_COUNT = sizeof IDS / sizeof IDS[0];

// Companions 1 to 99; every sector but 0.
class CFuzzKennelContent final : public IKennelContent {
public:
    bool FindCompanion(uint32_t id, KennelRecord* out) override {
        *out = KennelRecord{id, id % 13};
        return id >= 1 && id <= 99;
    }
    bool FindSector(uint32_t id, KennelRecord* out) override {
        *out = KennelRecord{id, 0};
        return id != 0;
    }
    bool IsMapNonDefaultMode() override { return m_mode = !m_mode; }

private:
    bool m_mode = false;
};
CFuzzKennelContent s_kennelContent;

MsgFieldDef* SrvDef(uint32_t id) {
    for (const CharMsgDefEntry& entry : g_charSrvDefs) {
        if (entry.id == id)
            return entry.def;
    }
    return nullptr;
}

unsigned IndexOf(uint16_t id) {
    for (unsigned i = 0; i < ID_COUNT; ++i)
        if (IDS[i] == id)
            return i;
    std::abort();
}

template <class R>
FuzzBytes Step(const R& record) {
    TArray<uint8_t> buffer;
    uint32_t bytes = 0;
    const uint8_t* packed = MsgPackToBuffer(&buffer, SrvDef(record.msgId), sizeof record, &record, &bytes);
    if (!packed || bytes < 2 || bytes - 2 > 255)
        std::abort();
    FuzzBytes step = {static_cast<uint8_t>(IndexOf(record.msgId)), static_cast<uint8_t>(bytes - 2)};
    step.insert(step.end(), packed + 2, packed + bytes);
    return step;
}

FuzzBytes Join(std::initializer_list<FuzzBytes> steps) {
    FuzzBytes out;
    for (const FuzzBytes& step : steps)
        out.insert(out.end(), step.begin(), step.end());
    return out;
}

void MakeSeeds(CFuzzSeeds& seeds) {
    const CharMsgSrv239_v3 words[2] = {{0x40}, {0}};
    seeds.Add(Join({Step(CharMsgSrv241{241, HERO}), Step(CharMsgSrv239{239, HERO, 3, 1, 2, words}),
                    Step(CharMsgSrv245{245, HERO, 1, u"Rex", 5, 9}), Step(CharMsgSrv244{244, HERO, 1, FIRST_MONSTER}),
                    Step(CharMsgSrv247{247, HERO, 1000}), Step(CharMsgSrv244{244, HERO, 4, 0}),
                    Step(CharMsgSrv244{244, HERO, 2, 77}), Step(CharMsgSrv244{244, HERO, 4, 0}),
                    Step(CharMsgSrv248{248, HERO, 60}), Step(CharMsgSrv249{249, HERO, 9})}));
    seeds.Add(Join({Step(CharMsgSrv103{103, 1, 5, 7}), Step(CharMsgSrv102{102, 5, 1, 1, 2, 3, 4}),
                    Step(CharMsgSrv108{108, 2, 1.0f, 1, 2}), Step(CharMsgSrv101{101, 1}),
                    Step(CharMsgSrv270{270, 12}), Step(CharMsgSrv265{265, 12}), Step(CharMsgSrv265{265, 0}),
                    Step(CharMsgSrv164{164, 2, 9, 1, 2}), Step(CharMsgSrv294{294, HERO, 1, 2, 3, 4}),
                    Step(CharMsgSrv295{295, HERO}), Step(CharMsgSrv23{23, 5, 6}), Step(CharMsgSrv17{17})}));
    const CharMsgSrv139_v1 bits[1] = {{3}};
    const CharMsgSrv139_v2 collectibles[2] = {{11}, {1}};
    const CharMsgSrv160_v1 recipes[2] = {{70}, {71}};
    seeds.Add(Join({Step(CharMsgSrv139{139, 7, 1, bits, 2, collectibles}), Step(CharMsgSrv139{139, 7, 1, bits, 0, nullptr}),
                    Step(CharMsgSrv138{138, 7, 11, 5}), Step(CharMsgSrv160{160, 2, 2, recipes}),
                    Step(CharMsgSrv158{158, 2, 3}), Step(CharMsgSrv140{140, 1, CharMsgPos{1, 2, 3, 4}, u"tag", 9}),
                    Step(CharMsgSrv141{141}), Step(CharMsgSrv172{172, 300}), Step(CharMsgSrv170{170, 300})}));
}

void Populate(CContext* context) {
    context->PlayerCreate(1, u"Hero", Guid{}, 1);
    context->PlayerCreate(2, u"Friend", Guid{}, 0);
    AgentWorld().Create(HERO, AGENT_CATEGORY_CHAR, 3u << 28 | 1);
    CCharacter* hero = context->CharacterGet(HERO);
    hero->FinalizeCreate();
    context->PlayerFind(1)->SetCharOwned(HERO);
    context->PlayerFind(1)->SetCharControlled(HERO);
    const uint32_t words[1] = {0x40};
    hero->CreateKennel(1, 0, words, 1);
    // 41 serves the hero, 42 serves 41; 43 and 44 serve each other, 45 serves 43.
    const uint32_t masters[MONSTERS] = {HERO, FIRST_MONSTER, 44, 43, 43, 0};
    for (uint32_t i = 0; i < MONSTERS; ++i) {
        AgentWorld().Create(FIRST_MONSTER + i, AGENT_CATEGORY_CHAR, 2u << 28 | i);
        context->CharacterGet(FIRST_MONSTER + i)->FinalizeCreate();
    }
    for (uint32_t i = 0; i < MONSTERS; ++i)
        context->CharacterGet(FIRST_MONSTER + i)->SetMaster(masters[i], Guid{}, 0, 0);
    AgentWorld().Create(60, AGENT_CATEGORY_GADGET, 0);
    context->FlushQueuedNotifications();
}

// The kennel's questions after every step.
void Ask(CContext* context) {
    CCharacter* hero = context->CharacterGet(HERO);
    CKennel* kennel = hero ? hero->GetKennel() : nullptr;
    if (!kennel)
        return;
    for (uint32_t id = HERO; id <= 60; ++id)
        if (const CAgent* agent = AgentWorld().Find(id))
            (void)kennel->IsOwnedAgent(agent);
    const float progress = kennel->GetSwapCountdownProgress();
    if (!(progress >= 0.0f && progress <= 1.0f))
        std::abort();
    if (kennel->GetActiveEquipSlot() > CHAR_KENNEL_RANGER_PET_EQUIP_SLOTS)
        std::abort();
    (void)kennel->GetActiveRangerPetCharacter();
    (void)kennel->CanSwapPet();
    (void)kennel->CanSwapPetNow();
    for (uint32_t slot = 0; slot <= CHAR_KENNEL_RANGER_PET_EQUIP_SLOTS; ++slot)
        (void)kennel->GetPetName(slot);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked(MakeSeeds);
    TestPlatformStartup();
    MsgStartup();
    CharCliContextStartup();
    CharCliMsgStartup();
    CharCliSetKennelContent(&s_kennelContent);
    CharFeatureSetContentCheck([](uint32_t, uint32_t id) { return id % 7 != 0; });
    std::atexit(MsgChannelDestroyAll);
    static PropContext* s_context = PropContextCreate(0);
    PropContextSet(s_context);
    std::atexit([] {
        PropContextSet(nullptr);
        PropContextDestroy(s_context);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CContext* context = CharClientContext();
    Populate(context);
    TArray<uint8_t> record;
    std::string wire;
    for (size_t at = 0; at + 2 <= size;) {
        const uint16_t id = IDS[data[at] % ID_COUNT];
        const uint8_t length = static_cast<uint8_t>(std::min<size_t>(data[at + 1], size - at - 2));
        const uint8_t* body = data + at + 2;
        at += 2 + length;
        wire.assign({static_cast<char>(id), static_cast<char>(id >> 8)});
        wire.append(reinterpret_cast<const char*>(body), length);
        const void* unpacked = MsgUnpackFromBuffer(&record, SrvDef(id), static_cast<uint32_t>(wire.size()), wire.data());
        if (unpacked)
            CharCliMsgGetHandler(id)(nullptr, unpacked);
        Ask(context);
    }
    context->OnVaraDisconnect();
    AgentWorld().RemoveAll();
    return 0;
}
