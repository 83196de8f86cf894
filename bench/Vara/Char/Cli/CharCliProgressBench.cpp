// A player's progression records at play size: 5000 progress records and
// 5000 achievement tiers, each looked up by id in a random order, as the
// achievement panels and the account summary ask for them, and 5000
// achievement records found through the character context's content
// lookup. The managers' sorted arrays and the lookup's hash table against
// std::map keyed by the same ids over the same records.

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "Core/Common/Prop.h"
#include "Services/File3/File.h"
#include "Services/File3/FileId.h"
#include "Services/JobManager/JobManager.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliLookups.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentWrite.h"
#include "bench/Support/BenchJobs.h"
#include "bench/Support/BenchContentPack.h"
#include "bench/Support/BenchPlatform.h"

namespace {

using namespace CharClient;

// Bounded by Id(): the last id is 17 + 4999 * 613 = 3,064,404, below the 22-bit limit of
// 4,194,304. The formula leaves that range beyond 6843 records.
constexpr uint32_t PROGRESS_RECORDS = 5000;
constexpr uint32_t PROGRESS_FILE_ID = 9100;
constexpr unsigned LOOKUPS = 4096;

// Progress definitions in a temporary archive, a player whose progress
// manager holds a record of each and whose achievement manager a tier of
// each id, and the same records in std::map.
class CBenchProgress {
public:
    // The order counts: services first, then the pack, then the player and the maps, which are
    // filled from definitions found in that pack. The thread's earlier context is put back at the
    // very end, once no more lookups are needed.
    CBenchProgress() {
        BenchPlatformStartup();
        BenchStartOnce<FileStartup>();
        BenchJobsStartup();
        BenchStartOnce<ContentStartup>();
        BenchStartOnce<CharCliContextStartup>();
        // Another benchmark's model may own this thread's context: it gets
        // its context back afterwards, so its agents leave it at exit.
        m_pack.emplace("progressbench", PROGRESS_FILE_ID, PackBytes());
        m_player = std::make_unique<CPlayer>(1, u"Hero", Guid{}, 0);
        // A fixed seed, so the insertion order and the probes repeat from run to run.
        std::mt19937 random(11);
        std::vector<uint32_t> ids;
        for (uint32_t i = 0; i < PROGRESS_RECORDS; ++i)
            ids.push_back(Id(i));
        std::shuffle(ids.begin(), ids.end(), random);  // the server reports them in no order
        for (uint32_t id : ids) {
            // Gives the records differing counts that follow from the id: id 17 gets 17 and id 630
            // gets 48.
            const uint32_t count = id % 97;
            // A refused record would leave a probe with nothing to find, and the timed loops don't
            // test for that, so setup stops here.
            if (!m_player->GetProgressMgr().SetCounts(ProgressDefFind(id), &count, 1))
                std::abort();
            // Stores the manager's own record, so both searches end at the same object. This
            // relies on the record staying where it is while later ids are added.
            m_byId[id] = m_player->GetProgressMgr().Find(id);
            // Manager and map get the same tier, id % 5: id 17 has tier 2 and id 630 has tier 0.
            m_player->GetAchievementMgr().SetTier(id, id % 5, 0);
            m_tiers[id] = static_cast<uint8_t>(id % 5);
        }
        // Draws an index and turns it into an id, so every probe names an existing record and
        // misses are not measured. Ids may repeat.
        for (unsigned i = 0; i < LOOKUPS; ++i)
            m_probes.push_back(Id(random() % PROGRESS_RECORDS));
        // Comes after the pack is opened, so that its achievements are there to be indexed.
        m_lookups.Build();
        // Takes the map's pointers from the content itself, independently of m_lookups.
        for (uint32_t i = 0; i < PROGRESS_RECORDS; ++i)
            m_achievements[Id(i)] = ContentContext()->FindByDataId(Content::CONTENT_TYPE_ACHIEVEMENT, Id(i));
        PropContextSet(m_pack->Previous());
    }
    ~CBenchProgress() {
        // The player is released through Close's callback. As the first member declared it would
        // otherwise be destroyed last, long after the pack was closed.
        m_pack->Close([this] { m_player.reset(); });
    }

    // Ids spread over the 22-bit range as content ids are.
    static uint32_t Id(uint32_t i) { return 17 + i * 613; }
    PropContext* Context() const { return m_pack->Context(); }

    std::unique_ptr<CPlayer> m_player;
    // Points to records obtained from m_player's progress manager; not owned, so don't use them
    // once the player is reset.
    std::map<uint32_t, CProgress*> m_byId;
    // Holds the tier as it was passed to SetTier; AchievementTierMap adds one when it reads it.
    std::map<uint32_t, uint8_t> m_tiers;
    std::vector<uint32_t> m_probes;
    CContentLookups m_lookups;
    std::map<uint32_t, const void*> m_achievements;

private:
    // Writes two records for each id, one progress and one achievement. Sharing ids is fine
    // because lookups name the content type as well, and it lets one list of probes serve all six
    // benchmarks.
    TArray<uint8_t> PackBytes() {
        using namespace CharProgressSchema;
        CContentPackBuilder pack(0);
        pack.SetStandardTypeInfo(CONTENT_TYPE_PROGRESS);
        pack.SetStandardTypeInfo(Content::CONTENT_TYPE_ACHIEVEMENT);
        pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        for (uint32_t i = 0; i < PROGRESS_RECORDS; ++i) {
            const uint32_t def = pack.RecordOffset(
                pack.AddStandardRecord(CONTENT_TYPE_PROGRESS, 0, nullptr, 0, Id(i), nullptr, nullptr, RECORD_BYTES));
            pack.SetU32(def + DATA_TYPE, Content::PROGRESS_DATA_TYPE_COUNTER);
            // The field is a bit mask with one bit per lifetime. The account bit is set because
            // that is the lifetime whose count the benchmarks read.
            pack.SetU32(def + LIFETIMES, 1u << PROGRESS_LIFETIME_ACCOUNT);
            pack.AddStandardRecord(Content::CONTENT_TYPE_ACHIEVEMENT, 0, nullptr, 0, Id(i), nullptr, nullptr,
                                   CharAchieveSchema::RECORD_BYTES);
        }
        TArray<uint8_t> bytes;
        pack.Write(&bytes, 0, nullptr);
        return bytes;
    }

    // Optional so that it can be built after the services have started, not before the constructor
    // body.
    std::optional<CBenchContentPack> m_pack;
};

CBenchProgress& Progress() {
    return BenchContentTurn<CBenchProgress>();
}

// Find's result is used without a null test, which holds because each probe comes from Id() and
// the constructor registered every such id.
void ProgressFindOwn(benchmark::State& state) {
    CBenchProgress& bench = Progress();
    // The constructor gave the thread its former context back, so each benchmark selects this
    // pack's context again for its own duration.
    const CBenchUseContext use(bench.Context());
    const CProgressMgr& progress = bench.m_player->GetProgressMgr();
    for (auto _ : state) {
        uint32_t sum = 0;
        for (uint32_t id : bench.m_probes)
            sum += progress.Find(id)->GetCount(PROGRESS_LIFETIME_ACCOUNT);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * LOOKUPS);
}

// Reads the count through the same GetCount call as the manager's version, so the two differ in
// the search alone.
void ProgressFindMap(benchmark::State& state) {
    CBenchProgress& bench = Progress();
    const CBenchUseContext use(bench.Context());
    for (auto _ : state) {
        uint32_t sum = 0;
        for (uint32_t id : bench.m_probes)
            sum += bench.m_byId.find(id)->second->GetCount(PROGRESS_LIFETIME_ACCOUNT);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * LOOKUPS);
}

void AchievementTierOwn(benchmark::State& state) {
    CBenchProgress& bench = Progress();
    const CBenchUseContext use(bench.Context());
    const CAchievementMgr& achievements = bench.m_player->GetAchievementMgr();
    for (auto _ : state) {
        uint32_t sum = 0;
        for (uint32_t id : bench.m_probes) {
            // Reset for every probe, so no tier carries over from the one before.
            uint32_t tier = 0;
            achievements.GetTierById(id, &tier);
            sum += tier;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * LOOKUPS);
}

// Adds one to the stored tier, so that tier 0 differs from a missing id, which adds 0: id 17,
// stored as 2, adds 3.
void AchievementTierMap(benchmark::State& state) {
    CBenchProgress& bench = Progress();
    const CBenchUseContext use(bench.Context());
    for (auto _ : state) {
        uint32_t sum = 0;
        for (uint32_t id : bench.m_probes) {
            const auto found = bench.m_tiers.find(id);
            sum += found != bench.m_tiers.end() ? found->second + 1u : 0;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * LOOKUPS);
}

// Sums the addresses found, so each lookup has a visible use without reading the records
// themselves.
void AchievementLookupOwn(benchmark::State& state) {
    CBenchProgress& bench = Progress();
    const CBenchUseContext use(bench.Context());
    for (auto _ : state) {
        uintptr_t sum = 0;
        for (uint32_t id : bench.m_probes)
            sum += reinterpret_cast<uintptr_t>(bench.m_lookups.FindAchievement(id));
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * LOOKUPS);
}

// The map holds the addresses of the same achievement records and sums them the same way; a
// missing id would add 0.
void AchievementLookupMap(benchmark::State& state) {
    CBenchProgress& bench = Progress();
    const CBenchUseContext use(bench.Context());
    for (auto _ : state) {
        uintptr_t sum = 0;
        for (uint32_t id : bench.m_probes) {
            const auto found = bench.m_achievements.find(id);
            sum += reinterpret_cast<uintptr_t>(found != bench.m_achievements.end() ? found->second : nullptr);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * LOOKUPS);
}

}  // namespace

// Each pair shares a name up to its last part, with Vl for the model's own structure and Peer for
// std::map over the same ids.
BENCHMARK(ProgressFindOwn)->Name("CharCli/ProgressFind5000/Vl");
BENCHMARK(ProgressFindMap)->Name("CharCli/ProgressFind5000/Peer");
BENCHMARK(AchievementTierOwn)->Name("CharCli/AchievementTier5000/Vl");
BENCHMARK(AchievementTierMap)->Name("CharCli/AchievementTier5000/Peer");
BENCHMARK(AchievementLookupOwn)->Name("CharCli/AchievementLookup5000/Vl");
BENCHMARK(AchievementLookupMap)->Name("CharCli/AchievementLookup5000/Peer");
