// Random skill, skill bar, profession, specialization and trait messages into
// a populated character model over skill content: a local player whose
// character has a skill bar with learned skills in its slots, a second player
// and monsters, some with skill bars of their own. Input: a sequence of
// steps, each a 16-bit word and a length byte followed by that many bytes. A
// word below 0x8000 picks one of the family's messages (by the word modulo
// their count) and the bytes are its body, unpacked by the message's field
// list and handed to its handler as the game connection does; a word from
// 0x8000 is a step of the player or the agent world (by the low two bits: the
// clock moves on, a slot is pressed on a monster, a monster moves, a monster
// agent leaves or comes back). The model is emptied after each input, which
// leak checks then see.

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Engine/Text/Text.h"
#include "Vara/Char/Cli/CharCliMsgInt.h"
#include "Vara/Char/Cli/CharCliMsgRecords.h"
#include "Vara/Char/Cli/CharCliSkillBar.h"
#include "fuzz/Vara/Char/Cli/CharCliFuzzSupport.h"
#include "tests/Vara/Char/Cli/CharCliSkillContent.h"
#include "tests/Vara/Char/CharTestAgents.h"

namespace {

using namespace CharClient;
using namespace CharCliFuzz;

constexpr uint32_t FIRST_MONSTER = 41;
constexpr uint32_t MONSTERS = 4;

// A step carrying a record: its index in the family's table as the word.
template <class R>
FuzzBytes Step(const R& record) {
    const unsigned index = FamilyIndex(g_charMsgSkillHandlers, g_charMsgSkillHandlerCount, record.msgId);
    return CharCliFuzz::Step(record, static_cast<uint16_t>(index), 2);
}

void MakeSeeds(CFuzzSeeds& seeds) {
    float inf;
    const uint32_t infBits = 0x7F800000;
    std::memcpy(&inf, &infBits, sizeof inf);
    // A recharge at a scale, a refused infinite scale, slot changes, a
    // pending bit cleared, the bar destroyed and made again.
    seeds.Add(Join({Step(CharMsgSrv461{461, HERO, SkillContent::BOLT, 0, 10000, 10000, 0}),
                    Step(CharMsgSrv458{458, HERO, 2.0f}), Step(CharMsgSrv458{458, HERO, inf}),
                    Step(CharMsgSrv447{447, SkillContent::STRIKE, 2, 0, 1}),
                    Step(CharMsgSrv448{448, SkillContent::STRIKE, 3, 1}), Step(CharMsgSrv455{455, HERO, 1}),
                    Step(CharMsgSrv454{454, HERO}), Step(CharMsgSrv452{452, HERO}),
                    Step(CharMsgSrv461{461, HERO, SkillContent::CHARGES, 1, 500, 400, 2})}));
    // A press out of range, the clock, the monster closing in, the clock.
    seeds.Add(FuzzBytes{0x01, 0x80, 2, 1, 0, 0x00, 0x80, 1, 4, 0x02, 0x80, 2, 0, 1, 0x00, 0x80, 1, 8});
    // Profession mechanics and the server-set slots.
    const CharMsgSrv356_legends legends[2] = {{3}, {4}};
    seeds.Add(Join({Step(CharMsgSrv339{339, HERO}), Step(CharMsgSrv356{356, HERO, 2, legends}),
                    Step(CharMsgSrv360{360, HERO, 17}), Step(CharMsgSrv367{367, HERO, 5, 1}),
                    Step(CharMsgSrv457{457, HERO, SkillContent::HEAL, FIRST_MONSTER}),
                    Step(CharMsgSrv465{465, SkillContent::COSTLY}), Step(CharMsgSrv132{132, HERO, FIRST_MONSTER}),
                    Step(CharMsgSrv462{462, HERO, 3000}), Step(CharMsgSrv443{443, 1})}));
    // Specializations and traits.
    const CharMsgSrv503_list words[2] = {{1}, {0xFFFFFFFF}};
    seeds.Add(Join({Step(CharMsgSrv467{467, 1, 9, 2}), Step(CharMsgSrv470{470, 1, 0, 2}),
                    Step(CharMsgSrv502{502, 1, 12}), Step(CharMsgSrv503{503, 1, 2, words}),
                    Step(CharMsgSrv471{471, 2, 3})}));
    const CharMsgSrv496_activeTraits active[1] = {{12}};
    const CharMsgSrv496_equippedTraits equipped[1] = {{13}};
    const CharMsgSrv496_linePoints points[2] = {{2}, {1}};
    const CharMsgSrv500_traits line[2] = {{12}, {0}};
    seeds.Add(Join({Step(CharMsgSrv467{467, 1, 9, 0}), Step(CharMsgSrv502{502, 1, 12}),
                    Step(CharMsgSrv468{468, 1, 12, 0, 0}), Step(CharMsgSrv495{495, 1, 12}),
                    Step(CharMsgSrv499{499, 1, 13}), Step(CharMsgSrv500{500, 1, 2, line, 1}),
                    Step(CharMsgSrv496{496, 1, 1, active, 1, equipped, 2, points}), Step(CharMsgSrv501{501, 1, 13}),
                    Step(CharMsgSrv497{497, 1, 12}), Step(CharMsgSrv498{498, 1})}));
}

SkillContent::CArchive s_content;
std::string s_folder;

void Populate(CContext* context) {
    CCharacter* hero = CreateHero(context);
    CCoreStats* stats = hero->CreateCoreStats();
    stats->SetProfession(SkillContent::PROFESSION);
    stats->SetLevel(80);
    hero->CreateEndurance(50, 100, 100);
    hero->CreateOrUpdateHealth({100, 200, 1, 0, 0, 0, 0}, CHAR_LIFE_ALIVE);
    hero->CreateSkillbar();
    CSkillMgr& mgr = context->PlayerFind(1)->GetSkillMgr();
    for (uint32_t id = 1; id <= SkillContent::SKILLS; ++id) {
        mgr.LearnSkill(SkillContent::Skill(id), false, false);
        if (id <= 5)
            mgr.SetStandardSlotSkill(SkillContent::Skill(id), id - 1, 0);
    }
    for (uint32_t i = 0; i < MONSTERS; ++i) {
        chartest::CreateChar(FIRST_MONSTER + i, 2u << 28 | i);
        CCharacter* monster = context->CharacterGet(FIRST_MONSTER + i);
        if (i % 2 == 0) {
            monster->FinalizeCreate();
            monster->SetAttitude(2);
            monster->CreateSkillbar();
        }
        chartest::SetPosition(AgentGet(FIRST_MONSTER + i), 200.0f + 400.0f * static_cast<float>(i), 0.0f);
    }
    context->FlushQueuedNotifications();
}

// The player's and the agent world's steps: bits 0-1 the kind.
void WorldStep(uint16_t word, const uint8_t* bytes, uint8_t length) {
    const uint32_t monster = FIRST_MONSTER + (length > 1 ? bytes[1] % MONSTERS : 0);
    const uint8_t value = length ? bytes[0] : 0;
    switch (word & 3) {
        case 0: {
            chartest::Advance(value * 10u);
            // What the hero panel asks of the build.
            if (CPlayer* player = CharClientContext()->PlayerFind(1)) {
                const Content::CContext* content = ContentContext();
                const void* specialization = content->FindByDataId(CharBuildSchema::CONTENT_TYPE_SPECIALIZATION, 9u + (value & 1));
                player->GetSpecializationMgr().CanChooseSpecialization(specialization, value % 3);
                player->GetSpecializationMgr().CanChooseMajorTrait(content->GetTraitDef(12u + (value & 1)), value % 3,
                                                                   value / 3 % 3);
                player->GetTraitMgr().GetUnspentPoints();
                player->GetTraitMgr().CanUseTrait(content->GetTraitDef(12));
            }
            break;
        }
        case 1: {
            CCharacter* hero = CharClientContext()->CharacterGet(HERO);
            if (CSkillbar* bar = hero ? hero->GetSkillbar() : nullptr) {
                bar->PressActivationInput(value % CHAR_SKILLBAR_SLOTS, AgentGet(monster), (word & 4) != 0);
                if (word & 8)
                    bar->ReleaseActivationInput(value % CHAR_SKILLBAR_SLOTS);
            }
            break;
        }
        case 2:
            if (CAgent* agent = AgentGet(monster))
                chartest::SetPosition(agent, static_cast<float>(value) * 10.0f, 0.0f);
            break;
        default:
            if (!chartest::Remove(monster))
                chartest::CreateChar(monster, 2u << 28 | 7);
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked(MakeSeeds);
    Startup({TextStartup, ContentStartup});
    // The content and its archive go at exit after the property context.
    PropContextForProcess([] {
        s_content.Close();
        unlink((s_folder + "/Skills.dat").c_str());
        rmdir(s_folder.c_str());
    });
    char folder[] = "/tmp/vl-skillfuzz-XXXXXX";
    if (!mkdtemp(folder) || !s_content.Open(s_folder = folder) || !s_content.Load())
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CContext* context = CharClientContext();
    Populate(context);
    CDelivery delivery;
    ForEachStep(data, size, 2, [&](uint16_t word, const uint8_t* body, uint8_t length) {
        if (word & 0x8000) {
            WorldStep(word & 0x7FFF, body, length);
            return;
        }
        delivery.Deliver(g_charMsgSkillHandlers[word % g_charMsgSkillHandlerCount].id, body, length);
        context->Advance(16);
    });
    Empty(context);
    return 0;
}
