// A route kept while the hero walks: a 40 × 40 grid of navigation nodes 200
// units apart (3,120 links, from content) and a walk of 624 steps of 25
// units from one corner to the other along a staircase of 600-unit legs,
// which leaves the searched route again and again. Vl: the world-map route
// follows the walk (the splices, the drawn control points and the chevrons
// included), after one full search at the start. Floor: a full search of
// the map layout's path finder at every step, what the route would cost
// without splicing.

#include <benchmark/benchmark.h>

#include <cstring>
#include <optional>
#include <vector>

#include "Vara/Content/ContentWrite.h"
#include "Vara/World/Layout/MlCliContext.h"
#include "Vara/World/Layout/MlSchema.h"
#include "Vara/WorldMapModel/WmmGame.h"
#include "Vara/WorldMapModel/WmmNavigation.h"
#include "bench/Support/BenchContentPack.h"
#include "bench/Vara/World/WldBenchContext.h"

namespace {

using namespace MapLayoutClient;
namespace MS = MapLayoutSchema;

constexpr uint32_t PACK_FILE_ID = 9310;
constexpr unsigned GRID = 40;
// A leg of 600 covers three links of 200, and a step of 25 divides each link into eight, so a leg
// takes 24 steps.
constexpr float SPACING = 200.0f, STEP = 25.0f, LEG = 600.0f;

// The builder's SetU32 takes an integer, so the float's four bytes are copied unchanged into one.
// A plain conversion would store 200.0f as the integer 200 and not as the float's bit pattern.
void SetFloat(CContentPackBuilder* pack, uint32_t offset, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    pack->SetU32(offset, bits);
}

// The hero is agent 1, and its position is whatever the benchmark last wrote to the public field.
// During the walk the field stays at the origin, because the steps reach the route through
// MoveCharacter.
class CBenchGame final : public IWmmGame {
public:
    uint32_t GetControlledAgentId() override { return 1; }
    bool GetAgentPosition(uint32_t, Coord3f* out) override { return *out = position, true; }
    bool FindCharacter(uint32_t, WmmCharacterInfo*) override { return false; }
    void GetCharacterViewAgents(TArray<uint32_t>*) override {}
    bool GetControlledFacing(Coord2f*) override { return false; }
    bool IsWvwMap() override { return false; }
    int32_t GetCurrentFloor() override { return 1; }
    uint64_t GetZoneKey(const Coord3f&) override { return 0; }
    int32_t GetZoneFloor(uint64_t, const Coord3f&) override { return 1; }
    void Listen(WmmContext*, bool) override {}
    Coord3f position{0, 0, 0};
};

// Both searches go on to the graph that WmmNavigationGraphGet returns, so the route runs on the
// real path finder. Just the map rectangle is made up here.
class CBenchGraph final : public IWmmNavigationGraph {
public:
    bool FindRoute(const Coord3f& from, const Coord3f& to, TArray<const Link*>* outRoute,
                   const Node** outStart) override {
        return WmmNavigationGraphGet()->FindRoute(from, to, outRoute, outStart);
    }
    const Link* FindNearestLink(const Coord3f& position) override {
        return WmmNavigationGraphGet()->FindNearestLink(position);
    }
    bool GetCurrentMapRect(float out[4]) override {
        // The rectangle runs from -100 to 8000 on both axes, which encloses the nodes at 0 to
        // 7800.
        out[0] = -100, out[1] = -100, out[2] = GRID * SPACING, out[3] = GRID * SPACING;
        return true;
    }
};

// The item callbacks do nothing, so the timing covers the route's own work on its control points
// and chevrons and no drawing.
class CBenchPanel final : public IWmmRenderer {
public:
    float GetZoom() const override { return 1.0f; }
    float GetIconScale() const override { return 1.0f; }
    WmmFloorState GetFloorState() const override { return {1, 1, 1, 1.0f}; }
    void AddItem(IWmmRenderable*, uint32_t) override {}
    void RemoveItem(IWmmRenderable*) override {}
    void ResortItem(IWmmRenderable*, uint32_t) override {}
};

class CBenchRoutes {
public:
    CBenchRoutes() {
        (void)WldBenchContext();
        m_pack.emplace("routebench", PACK_FILE_ID, PackBytes());
        MapLayoutClientContext()->OnMapEnter();
        // Each of the 40 rows has 39 links, and so has each of the 40 columns: 2 * 40 * 39 =
        // 3,120. Any other count means the pack was not read as built, and the benchmark would
        // time a different graph.
        if (MapLayoutClientContext()->GetNavigation().GetLinkCount() != 2 * GRID * (GRID - 1))
            std::abort();
        // The staircase: 600 east, 600 north, and so on to the far corner.
        Coord3f at{0, 0, 0};
        const float end = (GRID - 1) * SPACING;
        // With end at 7,800, each axis needs 13 legs of 600. That makes 26 legs of 24 steps, the
        // 624 positions of the walk.
        for (bool east = true; at.x < end || at.y < end; east = !east)
            for (float walked = 0; walked < LEG; walked += STEP) {
                float& axis = east ? at.x : at.y;
                // Ends a leg at the edge of the grid. It matters if the constants change so that
                // LEG no longer divides the side of the grid.
                if (axis >= end)
                    break;
                axis += STEP;
                // Stored after the step, so the walk begins at (25, 0) and not at the origin, and
                // its last position is the destination.
                walk.push_back(at);
            }
        destination = {end, end, 0};
        // Puts the earlier prop context back once the map is loaded. The benchmarks select the
        // pack's context themselves with CBenchUseContext for as long as they run.
        PropContextSet(m_pack->Previous());
    }
    ~CBenchRoutes() {
        // Pairs the OnMapEnter of the constructor. It is handed to Close as a callback, so that
        // leaving the map is part of closing the pack.
        m_pack->Close([] { MapLayoutClientContext()->OnMapLeave(); });
    }
    PropContext* Context() const { return m_pack->Context(); }

    std::vector<Coord3f> walk;
    Coord3f destination{};

private:
    static TArray<uint8_t> PackBytes() {
        CContentPackBuilder pack(0);
        pack.SetStandardTypeInfo(MS::CONTENT_TYPE_NAV_LINK);
        pack.SetStandardTypeInfo(MS::CONTENT_TYPE_NAV_NODE);
        const uint32_t global = pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        pack.AddBytes(8);  // no record at offset 0, the null slot
        std::vector<uint32_t> nodes;
        for (unsigned y = 0; y < GRID; ++y)
            for (unsigned x = 0; x < GRID; ++x) {
                const uint32_t node = pack.RecordOffset(pack.AddRecord(MS::CONTENT_TYPE_NAV_NODE, MS::NODE_BYTES, global));
                // Ids start at 1 and run row by row: the node at x 2, y 1 gets 43 and lies at
                // (400, 200). The last one is 1,600.
                pack.SetU32(node + MS::NODE_ID, y * GRID + x + 1);
                SetFloat(&pack, node + MS::NODE_POSITION, x * SPACING);
                SetFloat(&pack, node + MS::NODE_POSITION + 4, y * SPACING);
                // Kept in the order of y * GRID + x, the index by which the links below find their
                // nodes.
                nodes.push_back(node);
            }
        // A link stores the record offsets of its two nodes, so all nodes have to be in the pack
        // before the first link is added.
        const auto link = [&](unsigned a, unsigned b) {
            const uint32_t record = pack.RecordOffset(pack.AddRecord(MS::CONTENT_TYPE_NAV_LINK, MS::LINK_BYTES, global));
            pack.SetLocalSlot(record + MS::LINK_NODE_1, nodes[a]);
            pack.SetLocalSlot(record + MS::LINK_NODE_2, nodes[b]);
        };
        for (unsigned y = 0; y < GRID; ++y)
            for (unsigned x = 0; x < GRID; ++x) {
                // Each node links to its next neighbour in x and in y, so a pair of neighbours
                // gets one link and not two. The last column and the last row have no such
                // neighbour.
                if (x + 1 < GRID)
                    link(y * GRID + x, y * GRID + x + 1);
                if (y + 1 < GRID)
                    link(y * GRID + x, (y + 1) * GRID + x);
            }
        TArray<uint8_t> bytes;
        pack.Write(&bytes, 0, nullptr);
        return bytes;
    }

    // Optional so that the pack is built inside the constructor's body, after the call to
    // WldBenchContext, and not before it as a plain member would be.
    std::optional<CBenchContentPack> m_pack;
};

CBenchRoutes& Routes() {
    (void)WldBenchContext();
    return BenchContentTurn<CBenchRoutes>();
}

void RouteOwn(benchmark::State& state) {
    CBenchRoutes& routes = Routes();
    const CBenchUseContext use(routes.Context());
    CBenchGame game;
    CBenchGraph graph;
    CBenchPanel panel;
    WmmNavigation route(&game, &graph, routes.destination);
    route.AddRenderer(&panel, 1, 0.0f);
    route.ShowOnRenderer(&panel);
    // Searches made while the route was built and attached to the panel are left out of the
    // counter.
    const uint32_t searchesBefore = route.GetFullSearchCount();
    size_t links = 0;
    for (auto _ : state) {
        game.position = {0, 0, 0};
        // Brings the route back to the origin, where the game now reports the hero. Without it,
        // every iteration after the first would begin with a jump from the far corner.
        route.OnPositionReset();
        for (const Coord3f& at : routes.walk) {
            route.MoveCharacter(at);
            // Reading the route after every step uses its result, and the sum keeps that work from
            // being optimized away.
            links += route.GetRoute().Count();
        }
    }
    benchmark::DoNotOptimize(links);
    // Full searches per walk, averaged over the iterations, to be compared with the peer's one
    // search per step.
    state.counters["searches"] =
        static_cast<double>(route.GetFullSearchCount() - searchesBefore) / static_cast<double>(state.iterations());
    route.HideOnRenderer(&panel);
    route.RemoveRenderer(&panel);
}

void RoutePeer(benchmark::State& state) {
    CBenchRoutes& routes = Routes();
    const CBenchUseContext use(routes.Context());
    CContext* layout = MapLayoutClientContext();
    TArray<const CNavigationLink*> path;
    size_t links = 0;
    for (auto _ : state) {
        for (const Coord3f& at : routes.walk) {
            const CNavigationNode* start = nullptr;
            // The array is reused from step to step, and clearing it keeps the links of the
            // previous search out of the count.
            path.Clear();
            if (layout->FindNavigationPath(at, routes.destination, &path, &start))
                links += path.Count();
        }
    }
    benchmark::DoNotOptimize(links);
    state.counters["searches"] = static_cast<double>(routes.walk.size());
}

}  // namespace

// One iteration is a whole walk on both sides, so the time of a single step is the reported time
// divided by 624.
BENCHMARK(RouteOwn)->Name("WorldMap/RouteWalk624Floor/Vl");
BENCHMARK(RoutePeer)->Name("WorldMap/RouteWalk624Floor/Peer");
