// A frame of the map's props over 10,000 props on a grid, the camera
// walking a circle at about 30 units a frame: the context re-queries its
// broadphase only when the camera moved more than 121 units, activates and
// pools the props that come and go, and animates the visible ones (fades,
// distance checks on a budget; models are tokens behind the hooks). The
// peer is the loop a program without the context would run: every frame,
// every prop's distance to the camera, and the fade step of each one in
// reach.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Map/Format/MapFormat.h"
#include "Engine/Map/Format/MapWriter.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapHooks.h"
#include "Engine/Map/Prop/PropContext.h"
#include "Services/Packfile/Packfile.h"
#include "tests/Engine/Map/Prop/PropTestChunk.h"

namespace {

constexpr unsigned SIDE = 100;  // 100 x 100 props
constexpr float SPACING = 1000;
constexpr float RADIUS = 6000;
constexpr unsigned FRAMES = 4096;
constexpr float HALF = SIDE * SPACING / 2;

Coord3f Position(unsigned i) {
    return {(static_cast<float>(i % SIDE) + 0.5f) * SPACING - HALF, (static_cast<float>(i / SIDE) + 0.5f) * SPACING - HALF,
            -20};
}

Coord3f Camera(unsigned frame) {
    const float a = 6.2831853f * static_cast<float>(frame % FRAMES) / FRAMES;
    return {20000 * std::cos(a), 20000 * std::sin(a), -200};
}

int s_token;

std::vector<uint8_t> WriteGrid() {
    CMapWriter writer(1, 0);
    std::vector<PackMapPropObjV21> props;
    for (unsigned i = 0; i < SIDE * SIDE; ++i) {
        const Coord3f p = Position(i);
        props.push_back(proptestchunk::Prop(i + 1, p.x, p.y, static_cast<uint16_t>(i + 1)));
    }
    PackMapPropV21 chunk = {};
    chunk.propCount = static_cast<uint32_t>(props.size());
    chunk.propArray = props.data();
    chunk.nextBroadId = SIDE * SIDE + 1;
    writer.WriteProps(chunk);
    return proptestchunk::Bytes(&writer);
}

void Frame_Vl(benchmark::State& state) {
    MapHooks hooks = {};
    hooks.propModelCreate = [](const MapPropModelDesc&) -> void* { return &s_token; };
    hooks.propModelFarDistance = [](void*) { return 4000.0f; };
    MapHooksSet(&hooks);
    Matrix43 identity;
    identity.SetIdentity();
    CMap map(u"bench", identity, 1, 0);
    const std::vector<uint8_t> bytes = WriteGrid();
    IPackFile* pack = PackFileCreate(0, static_cast<uint32_t>(bytes.size()), bytes.data());
    MapPrepareChunks(pack, 1, u"bench.map");
    auto* context = MemNew<MapPropContext>(MemCategoryGetProps(), &map);
    context->Import(pack);
    pack->Release();
    const MapRect world = {-HALF, -HALF, HALF, HALF};
    unsigned frame = 0;
    for (auto _ : state) {
        context->Update(0.033f, Camera(frame++), world, RADIUS, 0);
        benchmark::DoNotOptimize(context->GetVisibleProps().Count());
    }
    MemDelete(context);
    MapHooksSet(nullptr);
}

struct PeerProp {
    Coord3f position;
    float alpha;
    bool fadingIn, fadingOut;
};

void Frame_Peer(benchmark::State& state) {
    std::vector<PeerProp> props(SIDE * SIDE);
    for (unsigned i = 0; i < SIDE * SIDE; ++i)
        props[i] = {Position(i), 0, false, false};
    const float fade2 = 4000.0f * 4000.0f;
    unsigned frame = 0;
    for (auto _ : state) {
        const Coord3f at = Camera(frame++);
        unsigned inside = 0;
        for (PeerProp& p : props) {
            if (std::fabs(p.position.x - at.x) > RADIUS || std::fabs(p.position.y - at.y) > RADIUS)
                continue;
            ++inside;
            const float dx = p.position.x - at.x, dy = p.position.y - at.y;
            const float d2 = dx * dx + dy * dy;
            if (d2 <= fade2 && p.alpha < 1) {
                p.fadingIn = true;
                p.fadingOut = false;
            } else if (d2 > fade2 && p.alpha > 0) {
                p.fadingOut = true;
                p.fadingIn = false;
            }
            if (p.fadingIn)
                p.alpha = std::fmin(1.0f, p.alpha + 0.033f);
            else if (p.fadingOut)
                p.alpha = std::fmax(0.0f, p.alpha - 0.033f);
        }
        benchmark::DoNotOptimize(inside);
    }
}

}  // namespace

BENCHMARK(Frame_Vl)->Name("MapProp/Frame/Vl");
BENCHMARK(Frame_Peer)->Name("MapProp/Frame/Peer");
