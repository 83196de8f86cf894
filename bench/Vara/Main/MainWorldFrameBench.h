#pragma once
// The world-frame pairs over one back end: a frame of vl2-mapgen's map (its
// generated art served) as the play draws it, against the same frame's
// device calls replayed straight into the device (MainWorldFrameBench.cpp
// says how). The including file names the back end (WORLD_FRAME_BACK_END,
// "null" or "gl"), the frame's size (WORLD_FRAME_WIDTH, WORLD_FRAME_HEIGHT)
// and registers the pairs; a program has one device, so one back end.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Engine/Gr/D3d9/D3d9Api.h"
#include "Engine/Gr/D3d9/D3d9Factory.h"
#include "Engine/Gr/D3d9/Gl/GlD3d9.h"
#include "Engine/Gr/D3d9/Null/NullControl.h"
#include "Engine/Gr/D3d9/Tok/TokBuiltin.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/Dx9/Dx9Context.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/GrId.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrPerf.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/Img/Img.h"
#include "Engine/Map/Collide/CoKit.h"
#include "Engine/Map/Collide/CoRegister.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapThunk.h"
#include "Services/JobManager/JobManager.h"
#include "Services/Timer/Timer.h"
#include "Vara/Main/MainWorldRender.h"
#include "Vara/WorldView/WvContext.h"
#include "Vara/WorldView/WvFrameLink.h"
#include "bench/Support/BenchPlatform.h"
#include "bench/Support/D3d9FrameRecorder.h"
#include "tests/Engine/Map/CubeMap/CubeMapTestFiles.h"
#include "tests/Vara/Main/MainTestWorld.h"
#include "tests/Support/TestNullDevice.h"

namespace {

// The play's camera behind the walking character, as the road prints it.
const WvCameraPose POSE = MainTestPlayPose();
constexpr float FRAME_SECONDS = 1.0f / 60.0f;
// Frames for the terrain to build and install its chunks before timing.
constexpr unsigned WARM_FRAMES = 120;

// One draw of the frame as the device saw it.
struct Draw {
    uint32_t stride;
    uint32_t vertices;
    uint32_t primitives;
};

struct World {
    // The map's content: its art, its sounds, the characters' models.
    cubetest::CMemoryAssets assets;
    bool ok = false;
    std::string why;
    std::vector<Draw> draws;
    // The frame's device calls, for the replay.
    CD3d9FrameRecorder* recording = nullptr;
    bool started = false;  // the modules the exit takes down are up

    World() {
        BenchPlatformStartup();
        TimerStartup();
        ImgStartup();
        GrIdStartup();
        GrPerfStartup();
        TestDrawModulesStartup();
        if (!std::strcmp(WORLD_FRAME_BACK_END, "gl"))
            D3d9GlStartup();
        D3d9SelectBackEnd(WORLD_FRAME_BACK_END);
        const uint32_t size[2] = {WORLD_FRAME_WIDTH, WORLD_FRAME_HEIGHT};
        uint32_t error = 0;
        if (!GrDeviceCreate(0, 0, GR_MODE_HIDDEN, &error, DDI_OPEN_NO_RENDER_THREAD, size)) {
            why = std::string("the ") + WORLD_FRAME_BACK_END + " device did not open";
            return;
        }
        GrTex2dInit();
        GrDeviceSetAccess(GR_ACCESS_PREPARE);
        // The agents' model runtime syncs its animation jobs each frame.
        JmSetupData jobs;
        JmGetDefaultSetup(&jobs);
        jobs.jobThreads = 1;
        JmStartup(&jobs);
        started = true;
        CollideSystemInit();
        WaterRegisterModules();
        WorldViewCreate();
        MainWorldRenderInstall();
        // The generated content (the world's art) is served before the map
        // loads, as the play's archive holds it.
        std::map<std::u16string, std::vector<uint8_t>> content;
        CMap* map = MainTestLoadGeneratedMap(&content, [this](std::map<std::u16string, std::vector<uint8_t>>& files) {
            for (auto& [name, bytes] : files)
                assets.Add(name, bytes);
        });
        if (!map) {
            why = "vl2-mapgen's map did not load";
            return;
        }
        MapThunkReset();
        MapThunkSetMap(map, 0);
        MainWorldRenderAttachMap(map);
        for (unsigned i = 0; i < WARM_FRAMES; ++i) {
            assets.Finish();
            GrTex2dAdvance();
            GrMaterialAdvanceLoads();
            Frame(true);
        }
        // One frame with the device's call log on: its draws, with the
        // stream stride set before each.
        CD3d9NullControl* control = D3d9NullGetDeviceControl(DdiGetContext()->device);
        control->LogClear();
        control->LogEnable(true);
        Frame(true);
        TString<char> log;
        control->LogDump(&log);
        // VL_BENCH_SHOW_FRAME=1 prints the frame's device calls.
        if (std::getenv("VL_BENCH_SHOW_FRAME"))
            std::fputs(log.Str(), stderr);
        control->LogEnable(false);
        control->LogClear();
        uint32_t stride = 0;
        const std::string text = log.Str();
        for (size_t at = 0; at < text.size();) {
            const size_t end = text.find('\n', at);
            const std::string line = text.substr(at, end - at);
            at = end == std::string::npos ? text.size() : end + 1;
            unsigned a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
            char buffer[32];
            if (std::sscanf(line.c_str(), "SetStreamSource(0, %31[^,], %u, %u)", buffer, &a, &b) == 3)
                stride = b;
            else if (std::sscanf(line.c_str(), "DrawIndexedPrimitive(%u, %u, %u, %u, %u, %u)", &a, &b, &c, &d, &e, &f) ==
                     6)
                draws.push_back({stride, d, f});
        }
        // One more frame with every device call recorded as it goes to the
        // device, for the replay.
        DxContext* context = DdiGetContext();
        recording = new CD3d9FrameRecorder(context->device);
        context->device = recording;
        recording->Start();
        Frame(true);
        recording->Stop();
        context->device = recording->Device();
        ok = !draws.empty() && recording->CallCount();
        if (!ok) {
            why = "the frame drew nothing";
            return;
        }
        // The replay is the frame's floor only if it draws the frame: the
        // back buffer it leaves is the one the engine's frame left.
        // The back buffer is cleared to a colour the frame does not have
        // before the replay, so that a replay that draws nothing fails.
        std::vector<uint8_t> engine, replayed;
        ok = ReadBackBuffer(context->device, &engine);
        context->device->Clear(0, nullptr, 0x1, 0xFFFF00FF, 1.0f, 0);
        recording->Replay();
        ok = ok && ReadBackBuffer(context->device, &replayed);
        if (!ok) {
            why = "the back buffer could not be read";
            return;
        }
        size_t differ = 0;
        for (size_t i = 0; i < engine.size() && i < replayed.size(); ++i)
            differ += (engine[i] > replayed[i] ? engine[i] - replayed[i] : replayed[i] - engine[i]) > 8;
        ok = engine.size() == replayed.size() && differ * 100 <= engine.size();
        if (!ok)
            why = "the replayed calls do not draw the engine's frame (" + std::to_string(differ) + " of " +
                  std::to_string(engine.size()) + " bytes differ)";
    }

    // The back buffer's bytes, row by row.
    static bool ReadBackBuffer(IDirect3DDevice9* device, std::vector<uint8_t>* out) {
        IDirect3DSurface9* back = nullptr;
        IDirect3DSurface9* copy = nullptr;
        D3DSURFACE_DESC desc{};
        bool done = device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back) == D3D_OK &&
                    back->GetDesc(&desc) == D3D_OK &&
                    device->CreateOffscreenPlainSurface(desc.width, desc.height, desc.format, D3DPOOL_SYSTEMMEM,
                                                        &copy) == D3D_OK &&
                    device->GetRenderTargetData(back, copy) == D3D_OK;
        D3DLOCKED_RECT locked{};
        if (done && copy->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
            const size_t row = size_t{desc.width} * 4;
            out->resize(row * desc.height);
            for (uint32_t y = 0; y < desc.height; ++y)
                std::memcpy(out->data() + y * row, static_cast<const uint8_t*>(locked.bits) + y * locked.pitch, row);
            copy->UnlockRect();
        } else {
            done = false;
        }
        if (copy)
            copy->Release();
        if (back)
            back->Release();
        return done;
    }

    // At the program's exit the world goes as the play's does: the map,
    // the world render with its agents, the jobs, the world view.
    ~World() {
        delete recording;
        if (!started)
            return;
        MapThunkDestroy();
        MainWorldRenderRemove();
        JmShutdown();
        WorldViewDestroy();
    }

    // The world view's frame: the map updated (or not), drawn, the frame ended.
    static void Frame(bool update) {
        IWvFrameLink* link = WvFrameLinkGet();
        if (update)
            link->MapUpdateView(POSE, FRAME_SECONDS, nullptr);
        link->MapRender(GR_PERSPECTIVE_VERTICAL, POSE.fov, link->MapFarDistance());
        GrDeviceEndFrame();
    }
};

World& TheWorld() {
    static World s_world;
    return s_world;
}

void WorldFrame(benchmark::State& state, bool update) {
    World& world = TheWorld();
    if (!world.ok) {
        state.SkipWithError(world.why.c_str());
        return;
    }
    for (auto _ : state)
        World::Frame(update);
    state.counters["draws"] = static_cast<double>(world.draws.size());
}

void ReplayedDraws(benchmark::State& state, bool mapUpdate) {
    World& world = TheWorld();
    if (!world.ok) {
        state.SkipWithError(world.why.c_str());
        return;
    }
    for (auto _ : state) {
        if (mapUpdate)
            MapThunkUpdate(POSE.eye, POSE.lookAt, FRAME_SECONDS, POSE.up, false);
        world.recording->Replay();
    }
    state.counters["draws"] = static_cast<double>(world.draws.size());
    state.counters["calls"] = static_cast<double>(world.recording->CallCount());
}

void WorldFrame_Vl(benchmark::State& state) { WorldFrame(state, true); }
void ReplayedDraws_Peer(benchmark::State& state) { ReplayedDraws(state, false); }
void MapUpdateAndReplayedDraws_Peer(benchmark::State& state) { ReplayedDraws(state, true); }
void WorldRender_Vl(benchmark::State& state) { WorldFrame(state, false); }

}  // namespace

