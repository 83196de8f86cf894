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

#include "Vara/Char/Cli/CharCliKennel.h"
#include "Vara/Char/Cli/CharCliMsgFeature.h"
#include "Vara/Char/Cli/CharCliMsgRecords.h"
#include "fuzz/Vara/Char/Cli/CharCliFuzzSupport.h"
#include "tests/Vara/Char/CharTestAgents.h"

namespace {

using namespace CharClient;
using namespace CharCliFuzz;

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

// A step carrying a record: its index in IDS as the word.
template <class R>
FuzzBytes Step(const R& record) {
    return CharCliFuzz::Step(record, static_cast<uint16_t>(FamilyIndex(IDS, ID_COUNT, record.msgId)), 1);
}

void MakeSeeds(CFuzzSeeds& seeds) {
    const CharMsgSrv239_bits words[2] = {{0x40}, {0}};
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
    const CharMsgSrv139_bits bits[1] = {{3}};
    const CharMsgSrv139_collectibles collectibles[2] = {{11}, {1}};
    const CharMsgSrv160_recipes recipes[2] = {{70}, {71}};
    seeds.Add(Join({Step(CharMsgSrv139{139, 7, 1, bits, 2, collectibles}), Step(CharMsgSrv139{139, 7, 1, bits, 0, nullptr}),
                    Step(CharMsgSrv138{138, 7, 11, 5}), Step(CharMsgSrv160{160, 2, 2, recipes}),
                    Step(CharMsgSrv158{158, 2, 3}), Step(CharMsgSrv140{140, 1, CharMsgPos{1, 2, 3, 4}, u"tag", 9}),
                    Step(CharMsgSrv141{141}), Step(CharMsgSrv172{172, 300}), Step(CharMsgSrv170{170, 300})}));
}

void Populate(CContext* context) {
    CCharacter* hero = CreateHero(context);
    const uint32_t words[1] = {0x40};
    hero->CreateKennel(1, 0, words, 1);
    // 41 serves the hero, 42 serves 41; 43 and 44 serve each other, 45 serves 43.
    const uint32_t masters[MONSTERS] = {HERO, FIRST_MONSTER, 44, 43, 43, 0};
    for (uint32_t i = 0; i < MONSTERS; ++i) {
        chartest::CreateChar(FIRST_MONSTER + i, 2u << 28 | i);
        context->CharacterGet(FIRST_MONSTER + i)->FinalizeCreate();
    }
    for (uint32_t i = 0; i < MONSTERS; ++i)
        context->CharacterGet(FIRST_MONSTER + i)->SetMaster(masters[i], Guid{}, 0, 0);
    chartest::CreateKeyframed(60, AGENT_TYPE_GADGET);
    context->FlushQueuedNotifications();
}

// The kennel's questions after every step.
void Ask(CContext* context) {
    CCharacter* hero = context->CharacterGet(HERO);
    CKennel* kennel = hero ? hero->GetKennel() : nullptr;
    if (!kennel)
        return;
    for (uint32_t id = HERO; id <= 60; ++id)
        if (const CAgent* agent = AgentGet(id))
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
    Startup({});
    CharCliSetKennelContent(&s_kennelContent);
    CharFeatureSetContentCheck([](uint32_t, uint32_t id) { return id % 7 != 0; });
    PropContextForProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CContext* context = CharClientContext();
    Populate(context);
    CDelivery delivery;
    ForEachStep(data, size, 1, [&](uint16_t word, const uint8_t* body, uint8_t length) {
        delivery.Deliver(IDS[word % ID_COUNT], body, length);
        Ask(context);
    });
    Empty(context);
    return 0;
}
