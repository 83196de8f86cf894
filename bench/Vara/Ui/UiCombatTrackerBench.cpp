// The combat tracker's frame step with 500 combatants (the player among 499
// monsters) and 5,000 recorded hits: every history's meters stepped and the
// oldest event looked at, against the floor of a plain vector sweep that
// steps the same three springs of 500 records and checks the oldest of
// 5,000 events. The clock stands still, so nothing expires. The ratio is
// printed after the run.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Core/Common/Prop.h"
#include "Core/Platform/Common/Time.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Ui/Services/CombatTracker/CombatTracker.h"
#include "Vara/Ui/Services/CombatTracker/CombatantHistory.h"
#include "bench/Support/BenchContentPack.h"
#include "bench/Support/BenchPlatform.h"
#include "tests/Vara/Char/CharTestAgents.h"

namespace {

constexpr uint32_t HERO = 99;
constexpr uint32_t FIRST_MONSTER = 100;
constexpr uint32_t MONSTERS = 499;
constexpr unsigned EVENTS = 5000;
constexpr float FRAME = 0.016f;

uint32_t StillClock() { return 1000; }

class CBenchFight {
public:
    // Made while the still clock stands (TrackerAdvance); leaves the
    // caller's property context current.
    CBenchFight() {
        BenchPlatformStartup();
        CharCliContextStartup();
        m_prop = PropContextCreate(0);
        const CBenchUseContext use(m_prop);
        CharClient::CContext* context = CharClientContext();
        context->PlayerCreate(1, u"Hero", Guid{}, 0);
        chartest::CreateChar(HERO, 3u << 28 | 1);
        context->CharacterGet(HERO)->FinalizeCreate();
        context->PlayerFind(1)->SetCharControlled(HERO);
        Ui::CCombatTracker* tracker = Ui::CombatTrackerGet();
        tracker->EnterVara();
        tracker->AddCombatant(context->CharacterGet(HERO)->GetAgent());
        for (uint32_t i = 0; i < MONSTERS; ++i) {
            CAgent* agent = chartest::CreateChar(FIRST_MONSTER + i, 2u << 28 | (i % 50));
            context->CharacterGet(agent->GetAgentId())->FinalizeCreate();
            tracker->AddCombatant(agent);
        }
        CAgent* hero = context->CharacterGet(HERO)->GetAgent();
        for (unsigned i = 0; i < EVENTS; ++i)
            tracker->FindHistory(FIRST_MONSTER + i % MONSTERS)->RecordCombatHit(10.0f + i % 7, 0.0f, nullptr, hero, 0);
    }
    PropContext* Context() const { return m_prop; }

private:
    PropContext* m_prop;
};

CBenchFight& Fight() {
    static CBenchFight fight;
    return fight;
}

// The fight's clock stands still while its benchmark runs (other benchmarks
// of the program set clocks of their own or none).
class CStillClockScope {
public:
    CStillClockScope() { TimeSetOverride(&StillClock, nullptr); }
    ~CStillClockScope() { TimeSetOverride(nullptr, nullptr); }
    CStillClockScope(const CStillClockScope&) = delete;
    CStillClockScope& operator=(const CStillClockScope&) = delete;
};

void TrackerAdvance(benchmark::State& state) {
    const CStillClockScope still;
    CBenchFight& fight = Fight();
    const CBenchUseContext use(fight.Context());
    Ui::CCombatTracker* tracker = Ui::CombatTrackerGet();
    if (tracker->GetCombatantCount() != MONSTERS + 1 || tracker->GetEventCount() != EVENTS) {
        state.SkipWithError("the fight was not set up");
        return;
    }
    for (auto _ : state) {
        tracker->Advance(FRAME);
        benchmark::DoNotOptimize(tracker->GetFirstEvent());
    }
}

// The floor: the same spring steps over a plain vector, and the oldest of
// a vector of event stamps checked.
struct Spring {
    float smoothTime = 0.1f, value = 0.5f, target = 0.5f, velocity = 0.0f;
};
struct Record {
    Spring meters[3];
    float target = 0.5f;
};

void VectorSweep(benchmark::State& state) {
    std::vector<Record> records(MONSTERS + 1);
    std::vector<uint32_t> stamps(EVENTS, 1000);
    for (auto _ : state) {
        for (Record& r : records) {
            for (int m = 1; m < 3; ++m) {
                Spring& s = r.meters[m];
                s.target = r.target;
                const float omega = 2.0f / s.smoothTime, x = omega * FRAME;
                const float decay = 1.0f / (1.0f + x + 0.5f * x * x + 0.16666667f * x * x * x);
                const float change = s.value - s.target, temp = (s.velocity + omega * change) * FRAME;
                s.velocity = (s.velocity - omega * temp) * decay;
                s.value = s.target + (change + temp) * decay;
            }
        }
        if (static_cast<float>(StillClock() - stamps.front()) / 1000.0f >= 30.0f)
            stamps.erase(stamps.begin());
        benchmark::DoNotOptimize(records.data());
    }
}

}  // namespace

BENCHMARK(TrackerAdvance)->Name("Ui/CombatTrackerAdvance500x5000/VsVectorSweep/Vl");
BENCHMARK(VectorSweep)->Name("Ui/CombatTrackerAdvance500x5000/VsVectorSweep/Peer");
