// The map loader under any order of server information, stream results,
// portal readiness, view changes and frame times. Whatever the order, a load
// that was begun must end ready or in an error the view reports once the
// client around it lets every stage finish; no input may reach an assertion.

#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzSeeds.h"
#include "tests/Support/TestPlatformStartup.h"
#include "tests/Vara/View/Load/MapLoaderFake.h"

namespace {

using maploadtest::FakeHost;
using maploadtest::FakeStream;

void Done(void*, const char16_t*, bool) {}

bool IsLoadView(uint32_t view) { return view == MAP_LOADER_VIEW_VARA_LOAD || view == MAP_LOADER_VIEW_VARA_TELEPORT_LOAD; }

// The view's map-loader step: it advances the loader only in the two
// loading views.
void Frame(FakeHost& host, CMapLoader& loader, uint32_t ms) {
    ++host.time;
    if (IsLoadView(host.view))
        loader.Advance(ms);
}

void Finish(FakeHost& host, CMapLoader& loader) {
    host.view = MAP_LOADER_VIEW_VARA_LOAD;
    host.portalReady = true;
    host.tracker.finished = true;
    host.controlled = true;
    host.worldReady = true;
    host.agentsLoading = 0;
    host.portalCompletion = 1;
    host.modelsLoaded = host.modelsTotal;
    for (unsigned i = 0; i < 2000 && loader.GetState() != CMapLoader::STATE_READY && loader.GetError() == MAP_LOADER_ERROR_NONE; ++i) {
        // Streams made during these frames finish too.
        for (FakeStream& stream : host.streams)
            if (stream.status != FakeStream::STATUS_FAILED)
                stream.status = FakeStream::STATUS_DONE;
        Frame(host, loader, 1000);
    }
    const bool idle = loader.GetState() == CMapLoader::STATE_INIT;
    if (!idle && loader.GetState() != CMapLoader::STATE_READY && loader.GetError() == MAP_LOADER_ERROR_NONE)
        __builtin_trap();
    const float progress = loader.GetProgress();
    if (!(progress >= 0.0f && progress <= 1.0f))
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TestPlatformStartup();
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        // Begin, server information, tracker done, streams done, frames.
        seeds.Add({0, 2, 1, 0, 4, 3, 6, 20, 3, 0x14, 6, 20, 3, 0x24, 6, 50, 7, 9, 6, 200});
        // A portal move with the portal loader losing readiness, view changes.
        seeds.Add({2, 1, 4, 1, 5, 16, 6, 9, 5, 13, 6, 255, 4, 0x12, 6, 255});
        // A stream that fails; server information in the wrong state.
        seeds.Add({0, 1, 1, 0, 4, 3, 6, 10, 3, 0x05, 6, 10, 1, 1, 6, 10});
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FakeHost host;
    MapLoadMetrics metrics;
    CMapLoader loader(&host, &metrics);
    size_t at = 0;
    auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    while (at < size) {
        const uint8_t op = next();
        const uint8_t arg = next();
        switch (op % 8) {
            case 0:  // the view begins a full load: it is in the loading view then
                host.view = MAP_LOADER_VIEW_VARA_LOAD;
                host.files = arg % 5;
                host.hasTracker = (arg & 0x80) == 0;
                host.heldMap = (arg & 0x40) ? u"m.map" : u"";
                host.defFlags = (arg & 0x20) ? MAP_LOADER_DEF_ENCRYPTED : 0;
                loader.Begin(arg);
                break;
            case 1: {  // server information, maybe for another map or out of turn
                static int otherDef;
                const void* def = (arg & 1) ? static_cast<const void*>(&otherDef) : &host.mapDef;
                loader.OnServerInfo((arg & 2) ? u"m.map" : u"n.map", def, {float(arg), 0, 0}, 0, arg & 4, 0, Done,
                                    nullptr);
                break;
            }
            case 2:  // a portal move
                host.view = MAP_LOADER_VIEW_VARA_TELEPORT_LOAD;
                host.manifestIndex = (arg & 1) ? static_cast<int>(arg >> 1) : -1;
                loader.BeginPortalMove({float(arg), 1, 2}, 0);
                break;
            case 3:  // a stream reports
                if (!host.streams.empty())
                    host.streams[(arg >> 4) % host.streams.size()].status = arg % 7;
                break;
            case 4:  // the portal loader and the tracker
                host.portalReady = arg & 1;
                host.tracker.finished = arg & 2;
                host.tracker.error = (arg & 0x0C) == 0x0C;
                host.portalCompletion = static_cast<float>(arg >> 4) / 15.0f;
                host.tracker.done = arg >> 4;
                host.tracker.total = arg & 0x0F;
                break;
            case 5:  // the view changes (the state machine leaves loading)
                host.view = arg % 18;
                break;
            case 6:
                Frame(host, loader, static_cast<uint32_t>(arg) * (arg & 1 ? 997u : 13u));
                break;
            case 7:  // models, agents and the world-map textures
                host.modelsTotal = arg >> 3;
                host.modelsLoaded = arg & 7;
                host.controlled = arg & 1;
                host.worldReady = arg & 2;
                host.agentsLoading = (arg >> 2) & 1;
                host.camera = arg & 0x40;
                break;
        }
        (void)loader.GetProgress();
    }
    Finish(host, loader);
    return 0;
}
