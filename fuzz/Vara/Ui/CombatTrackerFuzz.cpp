// The combat tracker and its histories under arbitrary combat: hits and
// health changes with any amounts, hit flags and hit counts, from sources
// that exist, have gone or carry ids near 2^32; agents leaving and coming
// back; time passing; play left and entered again. After every step no
// event names an agent without a history, the queue of condition ticks
// stays bounded, and leaving play leaves nothing behind.
//
// Input: steps of eight bytes: the step kind, then its arguments.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Core/Common/Prop.h"
#include "Core/Common/Random.h"
#include "Core/Platform/Common/Time.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Ui/Services/CombatTracker/CombatTracker.h"
#include "Vara/Ui/Services/CombatTracker/CombatantHistory.h"
#include "Vara/Ui/Services/CombatTracker/DamageLog.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Support/TestPlatformStartup.h"
#include "tests/Vara/Char/CharTestAgents.h"

namespace {

constexpr size_t STEP = 8;
constexpr uint32_t HERO = 20;
constexpr uint32_t FIRST = 21;
constexpr uint32_t AGENTS = 6;

uint32_t s_now = 1000;
uint32_t Now() { return s_now; }

const int STRIKE = 0, BLEED = 1;
Ui::CombatSkillInfo Skills(const void* record) {
    return record == &BLEED ? Ui::CombatSkillInfo{nullptr, true} : Ui::CombatSkillInfo{};
}

CAgent* Monster(uint32_t index) {
    const uint32_t id = FIRST + index % AGENTS;
    CharClient::CContext* context = CharClientContext();
    if (CharClient::CCharacter* character = context->CharacterGet(id))
        return character->GetAgent();
    CAgent* agent = chartest::CreateChar(id, 2u << 28 | 7);
    if (agent)
        context->CharacterGet(id)->FinalizeCreate();
    return agent;
}

CAgent* Agent(uint8_t pick) {
    if (pick % 8 == 7)
        return nullptr;
    if (pick % 8 == 6)
        return CharClientContext()->CharacterGet(HERO)->GetAgent();
    return chartest::Find(FIRST + pick % AGENTS);
}

float Amount(const uint8_t* b) {
    int16_t v;
    std::memcpy(&v, b, 2);
    return static_cast<float>(v);
}

void CheckEvents(Ui::CCombatTracker* tracker) {
    unsigned count = 0;
    for (Ui::CCombatTrackerEvent* e = tracker->GetFirstEvent(); e; e = tracker->GetNextEvent(e)) {
        for (uint32_t id : {e->GetSourceAgentId(), e->GetTargetAgentId()})
            if (id && !tracker->FindHistory(id))
                __builtin_trap();
        if (++count > 1000000)
            __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        // The hero's strike, the Wolf's answer, a condition of three ticks on
        // the hero, time, a monster leaving, play left and entered.
        seeds.Add(FuzzBytes{0, 0, 6, 120, 0, 0, 0, 1,   //
                            0, 6, 0, 35, 0, 0, 0, 0,    //
                            1, 6, 0, 0xA6, 0xFF, 1, 3, 0,  //
                            2, 50, 0, 0, 0, 0, 0, 0,    //
                            3, 0, 0, 0, 0, 0, 0, 0,     //
                            4, 0, 0, 0, 0, 0, 0, 0});
        seeds.Add(FuzzBytes{1, 1, 6, 0x00, 0x80, 1, 0xFF, 0xFF,  //
                            5, 0, 0, 0, 0, 0, 0, 0,              //
                            1, 2, 1, 0xFF, 0xFF, 0, 50, 0,       //
                            2, 255, 255, 0, 0, 0, 0, 0});
        // A condition tick held back on the hero, its source leaving, time.
        seeds.Add(FuzzBytes{1, 6, 0, 0, 0xF6, 0xFF, 0, 0,  //
                            3, 1, 0, 0, 0, 0, 0, 0,          //
                            2, 100, 0, 0, 0, 0, 0, 0});
    });
    TestPlatformStartup();
    RandomStartup();
    chartest::AgentsStartup();
    CharCliContextStartup();
    PropContextSet(PropContextCreate(0));
    chartest::AgentsStart();
    TimeSetOverride(&Now, nullptr);
    Ui::CombatTrackerSetSkillQuery(&Skills);
    CharClient::CContext* context = CharClientContext();
    context->PlayerCreate(1, u"Hero", Guid{}, 0);
    chartest::CreateChar(HERO, 3u << 28 | 1);
    context->CharacterGet(HERO)->FinalizeCreate();
    context->PlayerFind(1)->SetCharControlled(HERO);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Ui::CCombatTracker* tracker = Ui::CombatTrackerGet();
    Ui::CDamageLog* log = Ui::DamageLogGet();
    tracker->EnterVara();
    log->EnterVara();
    tracker->AddCombatant(CharClientContext()->CharacterGet(HERO)->GetAgent());
    for (uint32_t i = 0; i < AGENTS; ++i)
        tracker->AddCombatant(Monster(i));
    for (size_t at = 0; at + STEP <= size; at += STEP) {
        const uint8_t* s = data + at;
        CAgent* target = Agent(s[1]);
        const uint32_t targetId = target ? target->GetAgentId() : 0;
        Ui::CCombatantHistory* history = targetId ? tracker->FindHistory(targetId) : nullptr;
        switch (s[0] % 7) {
            case 0:  // a combat hit
                if (history)
                    history->RecordCombatHit(Amount(s + 3), Amount(s + 5) / 16, (s[7] & 1) ? &BLEED : &STRIKE,
                                             Agent(s[2]), s[7] | (s[7] & 0x80 ? 0x100 : 0));
                break;
            case 1: {  // a health change with the server's hit count
                uint16_t hits;
                std::memcpy(&hits, s + 6, 2);
                if (history)
                    history->RecordHealthChange(Amount(s + 3), 0, s[5] % 4, (s[5] & 4) ? &BLEED : nullptr, Agent(s[2]),
                                                hits);
                break;
            }
            case 2:  // time passes
                s_now += s[1] | s[2] << 8;
                tracker->Advance(static_cast<float>(s[1]) / 100.0f);
                log->Advance(0.016f);
                break;
            case 3:  // a monster's agent leaves the world, or comes (back)
                if (s[1] & 1)
                    chartest::Remove(FIRST + s[2] % AGENTS);
                else
                    tracker->AddCombatant(Monster(s[2]));
                break;
            case 4:  // play ends and starts again
                tracker->LeaveVara();
                log->LeaveVara();
                if (tracker->GetFirstEvent() || tracker->GetCombatantCount() || log->GetFirstEntry())
                    __builtin_trap();
                tracker->EnterVara();
                log->EnterVara();
                for (uint32_t i = 0; i < AGENTS; ++i)
                    tracker->AddCombatant(chartest::Find(FIRST + i));
                tracker->AddCombatant(CharClientContext()->CharacterGet(HERO)->GetAgent());
                break;
            case 5:
                Ui::CombatTrackerSetDamageMeterActive(s[1] & 1);
                break;
            default:  // the meters read for any agent, known or not
                (void)tracker->GetWarningState(target);
                (void)tracker->GetHealthRatio(target);
                (void)tracker->GetWarningIntensity(target);
                break;
        }
        CheckEvents(tracker);
        history = targetId ? tracker->FindHistory(targetId) : nullptr;
        if (history && history->GetQueuedCount() > 1000)
            __builtin_trap();
    }
    tracker->LeaveVara();
    log->LeaveVara();
    Ui::CombatTrackerSetDamageMeterActive(false);
    return 0;
}
