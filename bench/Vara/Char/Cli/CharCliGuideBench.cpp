// One refresh of the content guide's search cache entry for a point-of-
// interest filter over 500 candidates (levels 0-3 against a character of
// level 1, a fifth completed, a quarter on another map), against the plain
// loop that scores the same candidates with the same formula and keeps the
// best. The guide builds a target record per candidate and ranks the list;
// the loop is the floor of that work. A second floor does what the filter
// must for each candidate, written out: the kind test, completion and
// level reach under the filter's flags, the level term for any level
// range, the distance term with the off-map factor, and the running best.

#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <vector>

#include "Services/File3/File.h"
#include "Services/JobManager/JobManager.h"
#include "Vara/Char/Cli/CharCliGuide.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentWrite.h"
#include "bench/Support/BenchJobs.h"
#include "bench/Support/BenchContentPack.h"
#include "bench/Support/BenchPlatform.h"

namespace {

using namespace CharClient;
namespace GS = CharGuideSchema;

constexpr unsigned CANDIDATES = 500;
constexpr uint32_t GUIDE_FILE_ID = 9210;
constexpr uint32_t CURRENT_MAP = 1;
constexpr float OFF_MAP = 0.5f;

class CBenchWorld final : public IContentGuideWorld {
public:
    uint32_t GetCurrentMap() const override { return CURRENT_MAP; }
    bool GetMapDef(uint32_t, GuideMapDef*) const override { return false; }
    unsigned GetLayoutMapCount() const override { return 0; }
    uint32_t GetLayoutMap(unsigned) const override { return 0; }
    unsigned GetConnectionCount() const override { return 0; }
    bool GetConnection(unsigned, GuideConnection*) const override { return false; }
    bool QueryRoute(uint32_t, uint32_t, const GuidePoint&, const IGuideTravelFilter&, GuideRoute*) const override {
        return false;
    }
    const GuidePoi* GetPois(unsigned* count) const override {
        *count = static_cast<unsigned>(pois.size());
        return pois.data();
    }
    bool GetControlledPosition(GuidePoint* out) const override { return *out = position, true; }
    uint32_t AddTargetMarker(uint32_t, const GuidePoint&) override { return 0; }
    void MoveTargetMarker(uint32_t, const GuidePoint&) override {}
    void RemoveTargetMarker(uint32_t) override {}

    std::vector<GuidePoi> pois;
    GuidePoint position = {120, -40, 0, 0};
};

class CBenchGuide {
public:
    CBenchGuide() {
        BenchPlatformStartup();
        BenchStartOnce<FileStartup>();
        BenchJobsStartup();
        BenchStartOnce<ContentStartup>();
        std::mt19937 random(83);
        std::uniform_real_distribution<float> place(-8000, 8000);
        for (uint32_t id = 1; id <= CANDIDATES; ++id)
            world.pois.push_back({id, 0, random() % 4 ? CURRENT_MAP : 2u, random() % 5 == 0,
                                  {place(random), place(random), place(random), 0}, static_cast<float>(random() % 4)});
        CharCliSetContentGuideWorld(&world);
        m_pack.emplace("guidebench", GUIDE_FILE_ID, PackBytes());
        const void* guide = ContentContext()->FindByDataId(GS::CONTENT_TYPE_GUIDE, 1);
        const void* root = ProgressContentSlot(guide, GS::GUIDE_ROOT, GS::SET_BYTES);
        const void* rule = ProgressContentElement(root, GS::SET_RULES, 0, GS::RULE_BYTES);
        filter = ProgressContentSlot(ProgressContentSlot(rule, GS::RULE_TARGET, GS::SINGLE_BYTES), GS::SINGLE_FILTER,
                                     GS::FILTER_BYTES);
        manager.Refresh(false);  // the settings: the off-map factor
        // Both must name the same best candidate.
        ContentDirection::CTargetObjectInfo info;
        manager.EvaluateObjectFilter(filter, &info);
        if (!filter || !info.IsValid() || info.contentId != Floor()) {
            std::fprintf(stderr, "guide bench: filter %p valid %d id %u floor %u\n", filter, info.IsValid(),
                         info.contentId, Floor());
            std::abort();
        }
    }
    ~CBenchGuide() {
        CharCliSetContentGuideWorld(nullptr);
        m_pack->Close([] {});
    }

    // The plain loop: the level and distance score of every open candidate
    // at the character's level (the guide's manager has no player: level 0).
    uint32_t Floor() const {
        uint32_t best = 0;
        float bestScore = 0;
        for (const GuidePoi& poi : world.pois) {
            if (poi.completed || poi.level > 0)
                continue;
            const float dx = poi.position.x - world.position.x, dy = poi.position.y - world.position.y,
                        dz = poi.position.z - world.position.z;
            float near = 100.0f / (std::sqrt(dx * dx + dy * dy + dz * dz) + 1);
            if (poi.mapId != CURRENT_MAP)
                near *= OFF_MAP;
            const float score = 100 + near;
            if (!best || score > bestScore)
                best = poi.id, bestScore = score;
        }
        return best;
    }
    // The filter's own decisions for every candidate, with the flags, kind
    // and range it has in the content (flags 0, kind 0, range 0) read as
    // values rather than folded away.
    uint32_t FilterFloor(uint32_t flags, uint32_t kind, int32_t range, uint32_t level) const {
        uint32_t best = 0;
        float bestScore = 0;
        const bool ignoreMin = flags & 0x2, ignoreMax = true;
        const float L = static_cast<float>(level), R = static_cast<float>(range > 0 ? range : 0);
        for (const GuidePoi& poi : world.pois) {
            if (poi.kind != kind || (kind == 1 && poi.mapId != CURRENT_MAP) || (poi.completed && !(flags & 0x1)))
                continue;
            if ((!ignoreMin && poi.level > L + R) || (!ignoreMax && L - R > poi.level))
                continue;
            float levelTerm = R + 1;
            if (!ignoreMax && L > poi.level)
                levelTerm = R - (L - poi.level);
            else if (!ignoreMin && poi.level > L)
                levelTerm = R - (poi.level - L);
            const float dx = poi.position.x - world.position.x, dy = poi.position.y - world.position.y,
                        dz = poi.position.z - world.position.z;
            float near = 100.0f / (std::sqrt(dx * dx + dy * dy + dz * dz) + 1);
            if (poi.mapId != CURRENT_MAP)
                near *= OFF_MAP;
            const float score = levelTerm * 100 + near;
            if (!best || score > bestScore)
                best = poi.id, bestScore = score;
        }
        return best;
    }
    PropContext* Context() const { return m_pack->Context(); }

    CBenchWorld world;
    CContentDirectionMgr manager{nullptr};
    const void* filter = nullptr;

private:
    static TArray<uint8_t> PackBytes() {
        CContentPackBuilder pack(0);
        pack.SetStandardTypeInfo(GS::CONTENT_TYPE_DEFINITION);
        pack.SetStandardTypeInfo(GS::CONTENT_TYPE_GUIDE);
        pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        pack.AddBytes(4);
        const uint32_t filter = pack.AddBytes(GS::FILTER_BYTES);
        pack.SetU32(filter + GS::FILTER_TYPE, Content::CONTENT_GUIDE_OBJECT_FILTER_POI);
        const uint32_t single = pack.AddBytes(GS::SINGLE_BYTES);
        pack.SetLocalSlot(single + GS::SINGLE_FILTER, filter);
        const uint32_t rules = pack.AddBytes(GS::RULE_BYTES);
        pack.SetU32(rules + GS::RULE_TYPE, Content::CONTENT_GUIDE_RULE_TYPE_SINGLE);
        pack.SetLocalSlot(rules + GS::RULE_TARGET, single);
        const uint32_t set = pack.AddBytes(GS::SET_BYTES);
        pack.SetLocalSlot(set + GS::SET_RULES, rules);
        pack.SetU32(set + GS::SET_COUNT, 1);
        const uint32_t guide = pack.RecordOffset(
            pack.AddStandardRecord(GS::CONTENT_TYPE_GUIDE, 0, nullptr, 0, 1, nullptr, nullptr, GS::GUIDE_BYTES));
        pack.SetLocalSlot(guide + GS::GUIDE_ROOT, set);
        const uint32_t def = pack.RecordOffset(pack.AddStandardRecord(GS::CONTENT_TYPE_DEFINITION, 0, nullptr, 0,
                                                                      GS::DEFINITION_DATA_ID, nullptr, nullptr, GS::DEF_BYTES));
        pack.SetLocalSlot(def + GS::DEF_GUIDE, guide);
        pack.SetU32(def + GS::DEF_OFF_MAP, std::bit_cast<uint32_t>(OFF_MAP));
        TArray<uint8_t> bytes;
        pack.Write(&bytes, 0, nullptr);
        return bytes;
    }

    std::optional<CBenchContentPack> m_pack;
};

CBenchGuide& Guide() {
    return BenchContentTurn<CBenchGuide>();
}

void GuideRefresh(benchmark::State& state) {
    CBenchGuide& bench = Guide();
    const CBenchUseContext use(bench.Context());
    ContentDirection::CTargetObjectInfo info;
    for (auto _ : state) {
        bench.manager.EvaluateObjectFilter(bench.filter, &info);
        benchmark::DoNotOptimize(info.contentId);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * CANDIDATES);
}

void GuideRefreshFloor(benchmark::State& state) {
    CBenchGuide& bench = Guide();
    const CBenchUseContext use(bench.Context());
    for (auto _ : state)
        benchmark::DoNotOptimize(bench.Floor());
    state.SetItemsProcessed(int64_t(state.iterations()) * CANDIDATES);
}

void GuideRefreshFilterFloor(benchmark::State& state) {
    CBenchGuide& bench = Guide();
    const CBenchUseContext use(bench.Context());
    // Opaque to the optimiser, as the content's values are to the filter.
    uint32_t flags = 0, kind = 0, level = 0;
    int32_t range = 0;
    benchmark::DoNotOptimize(flags);
    benchmark::DoNotOptimize(kind);
    benchmark::DoNotOptimize(level);
    benchmark::DoNotOptimize(range);
    if (bench.FilterFloor(flags, kind, range, level) != bench.Floor())
        std::abort();
    for (auto _ : state)
        benchmark::DoNotOptimize(bench.FilterFloor(flags, kind, range, level));
    state.SetItemsProcessed(int64_t(state.iterations()) * CANDIDATES);
}

}  // namespace

BENCHMARK(GuideRefresh)->Name("CharCli/GuideRefresh500VsFloor/Vl");
BENCHMARK(GuideRefresh)->Name("CharCli/GuideRefresh500VsFilterFloor/Vl");
BENCHMARK(GuideRefreshFilterFloor)->Name("CharCli/GuideRefresh500VsFilterFloor/Peer");
BENCHMARK(GuideRefreshFloor)->Name("CharCli/GuideRefresh500VsFloor/Peer");
