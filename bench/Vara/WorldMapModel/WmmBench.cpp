// The world-map model's frame. Advance: 2,500 markers and 2,500 labels, whose
// tables the model advances a twentieth per frame, against a plain loop that
// advances all 5,000 items every frame (floor): what the slices save.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Core/Common/Prop.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Agent/AgApi.h"
#include "Engine/Agent/AgWorld.h"
#include "Vara/WorldMapModel/WmmContext.h"
#include "Vara/WorldMapModel/WmmGame.h"
#include "bench/Support/BenchPlatform.h"

namespace {

constexpr unsigned ITEMS = 5000;

// An item whose advance reads and writes a little state, as markers and
// labels refresh their opacity.
class CBenchItem final : public WmmModel {
public:
    explicit CBenchItem(int32_t type) : WmmModel(type, 0) {}
    void Advance(float seconds) override { m_value = m_value * 0.5f + seconds; }
    WmmCoordMode GetCoordMode() const override { return WORLD_MAP_COORD_MAP; }
    Coord2f GetPosition() const override { return {m_value, 0}; }
    Coord2f GetSize(const IWmmRenderer*) const override { return {0, 0}; }

protected:
    CWmmQuad* CreateRendererModel(IWmmRenderer*) override { return nullptr; }

private:
    float m_value = 0;
};

class CNoGame final : public IWmmGame {
public:
    uint32_t GetControlledAgentId() override { return 0; }
    bool GetAgentPosition(uint32_t, Coord3f*) override { return false; }
    bool FindCharacter(uint32_t, WmmCharacterInfo*) override { return false; }
    void GetCharacterViewAgents(TArray<uint32_t>*) override {}
    bool GetControlledFacing(Coord2f*) override { return false; }
    bool IsWvwMap() override { return false; }
    int32_t GetCurrentFloor() override { return 1; }
    uint64_t GetZoneKey(const Coord3f&) override { return 0; }
    int32_t GetZoneFloor(uint64_t, const Coord3f&) override { return 1; }
    void Listen(WmmContext*, bool) override {}
};

struct Setup {
    Setup() {
        BenchPlatformStartup();
        BenchStartOnce<AgentStartup>();
        prop = PropContextCreate(PROP_CONTEXT_CLIENT);
        PropContextSet(prop);
    }
    ~Setup() {
        PropContextSet(nullptr);
        PropContextDestroy(prop);
    }
    PropContext* prop;
};

void AdvanceOwn(benchmark::State& state) {
    Setup setup;
    CNoGame game;
    {
        WmmContext model(&game);
        for (unsigned i = 0; i < ITEMS; ++i)
            model.AddItem(MemNew<CBenchItem>(MemCategoryGetWorldMap(),
                                             i % 2 ? WORLD_MAP_MODEL_TYPE_MARKER : WORLD_MAP_MODEL_TYPE_LABEL));
        for (auto _ : state)
            model.Advance(0.016f);
        benchmark::DoNotOptimize(model.GetModelCount());
    }
}

void AdvancePeer(benchmark::State& state) {
    // The same items behind pointers, as the model's tables hold them.
    std::vector<std::unique_ptr<CBenchItem>> items;
    for (unsigned i = 0; i < ITEMS; ++i)
        items.push_back(std::make_unique<CBenchItem>(i % 2 ? WORLD_MAP_MODEL_TYPE_MARKER : WORLD_MAP_MODEL_TYPE_LABEL));
    for (auto _ : state) {
        for (const std::unique_ptr<CBenchItem>& item : items)
            item->Advance(0.016f);
        benchmark::ClobberMemory();
    }
}

}  // namespace

BENCHMARK(AdvanceOwn)->Name("WorldMap/Advance5000Floor/Vl");
BENCHMARK(AdvancePeer)->Name("WorldMap/Advance5000Floor/Peer");
