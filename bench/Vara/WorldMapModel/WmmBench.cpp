// The world-map model's frame. Advance: 2,500 markers and 2,500 labels, whose
// tables the model advances a twentieth per frame, against a plain loop that
// advances all 5,000 items every frame (floor): what the slices save.
// Ribbon: a stroke of 200 points rebuilt into its ribbon on one panel (1,593
// samples, three vertices and twelve indices each) against glm's
// catmullRom sampling the same spline at the same 1,593 parameters with
// the tangent each sample needs (floor): what the ribbon's vertices and
// fades add to the spline itself.

#define GLM_ENABLE_EXPERIMENTAL
#include <benchmark/benchmark.h>
#include <glm/gtx/spline.hpp>
#include <glm/vec2.hpp>
#include <glm/geometric.hpp>

#include <cmath>
#include <memory>
#include <vector>

#include "Core/Common/Prop.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Agent/AgApi.h"
#include "Engine/Agent/AgWorld.h"
#include "Vara/WorldMapModel/WmmContext.h"
#include "Vara/WorldMapModel/WmmGame.h"
#include "Vara/WorldMapModel/WmmStroke.h"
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

constexpr unsigned STROKE_POINTS = 200;

class CPanel final : public IWmmRenderer {
public:
    float GetZoom() const override { return 0.0f; }
    float GetIconScale() const override { return 1.0f; }
    WmmFloorState GetFloorState() const override { return {1, 1, 1, 1.0f}; }
    void AddItem(IWmmRenderable*, uint32_t) override {}
    void RemoveItem(IWmmRenderable*) override {}
    void ResortItem(IWmmRenderable*, uint32_t) override {}
};

Coord2f StrokePoint(unsigned i) {
    return {static_cast<float>(i) * 10.0f, 40.0f * std::sin(static_cast<float>(i) * 0.3f)};
}

void RibbonOwn(benchmark::State& state) {
    Setup setup;
    CPanel panel;
    WmmStroke stroke(1, 7, 0, 1);
    stroke.AddRenderer(&panel, 0, 0.0f);
    for (unsigned i = 0; i < STROKE_POINTS; ++i)
        stroke.AddPoint(StrokePoint(i), 0.0f);
    for (auto _ : state) {
        stroke.Advance(0.0f);
        benchmark::DoNotOptimize(stroke.GetRibbon(&panel));
    }
    stroke.RemoveRenderer(&panel);
}

void RibbonPeer(benchmark::State& state) {
    std::vector<glm::vec2> points;
    for (unsigned i = 0; i < STROKE_POINTS; ++i)
        points.push_back({StrokePoint(i).x, StrokePoint(i).y});
    std::vector<glm::vec2> samples;
    samples.reserve(8 * STROKE_POINTS);
    for (auto _ : state) {
        samples.clear();
        const unsigned n = STROKE_POINTS;
        for (unsigned i = 0; i < n; ++i) {
            const glm::vec2& p1 = points[i];
            const glm::vec2& p0 = i ? points[i - 1] : p1;
            const glm::vec2& p2 = i + 1 < n ? points[i + 1] : p1;
            const glm::vec2& p3 = i + 2 < n ? points[i + 2] : p2;
            const unsigned count = i + 1 < n ? 8 : 1;
            for (unsigned k = 0; k < count; ++k) {
                const float s = static_cast<float>(k) / 8.0f;
                samples.push_back(glm::catmullRom(p0, p1, p2, p3, s));
                // The tangent from a step along the spline.
                const glm::vec2 ahead = glm::catmullRom(p0, p1, p2, p3, s + 0.01f);
                samples.push_back(glm::normalize(ahead - samples.back() + glm::vec2(1e-9f)));
            }
        }
        benchmark::DoNotOptimize(samples.data());
    }
}

}  // namespace

BENCHMARK(RibbonOwn)->Name("WorldMap/Ribbon200Floor/Vl");
BENCHMARK(RibbonPeer)->Name("WorldMap/Ribbon200Floor/Peer");
BENCHMARK(AdvanceOwn)->Name("WorldMap/Advance5000Floor/Vl");
BENCHMARK(AdvancePeer)->Name("WorldMap/Advance5000Floor/Peer");
