#pragma once
// The graphics settings over the null device: a fresh context per test,
// hooks that record what reaches the engine parts above the device (post-
// processing, map, agent views, cinematics, effects) and a machine the test
// chooses, and the shaders and materials that the device's benchmark draws.

#include <string>
#include <vector>

#include "Core/Basics/StrFormat.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/GrMat.h"
#include "Vara/GraphicSettings/Gs.h"
#include "Vara/GraphicSettings/GsInt.h"
#include "tests/Engine/Gr/GrTestSupport.h"

class GsTest : public GrDeviceTest {
protected:
    void SetUp() override {
        GrDeviceTest::SetUp();
        // The device's benchmark draws a material through the shaders.
        Dx9ShaderStartup();
        GrMaterialStartup();
        s_calls.clear();
        s_dirty = 0;
        s_chord = false;
        s_machine = {8192, 2, true, false};
        s_diskMBps = 100;
        GsReset();
        GsSetHooks(RecordingHooks());
        m_context = GsContextGet();
    }
    void TearDown() override {
        GsReset();
        GrDeviceTest::TearDown();
    }

    static GraphicSettings::Hooks RecordingHooks() {
        GraphicSettings::Hooks hooks = {};
        hooks.postProcSetAntiAliasing = [](uint32_t v) { Record("aa", v); };
        hooks.postProcSetQuality = [](uint32_t v) { Record("postProc", v); };
        hooks.postProcSetSampling = [](uint32_t v) { Record("sampling", v); };
        hooks.postProcSetEnabled = [](uint32_t bits, bool on) { Record("enable", bits, on); };
        hooks.postProcReadCaps = [] { Record("readCaps"); };
        hooks.mapSetQuality = [](uint32_t category, uint32_t v) { Record("map", category, v); };
        hooks.mapSetEnvironmentDetailScale = [](float scale) { Record("envScale", static_cast<uint32_t>(scale * 10)); };
        hooks.mapRefreshQuality = [] { Record("mapRefresh"); };
        hooks.agentSetCharModelLimit = [](uint32_t v) { Record("charLimit", v); };
        hooks.agentSetCharModelQuality = [](uint32_t v) { Record("charQuality", v); };
        hooks.cinemaSetQuality = [](uint32_t v) { Record("cinema", v); };
        hooks.effectSetLod = [](bool on) { Record("effectLod", on); };
        hooks.modifierChordHeld = [] { return s_chord; };
        hooks.getMachine = [](GraphicSettings::Machine* out) { *out = s_machine; };
        hooks.diskReadSpeedMBps = [] { return s_diskMBps; };
        hooks.setPrefsDirty = [] { ++s_dirty; };
        return hooks;
    }

    static void Record(const char* name) { s_calls.push_back(name); }
    static void Record(const char* name, uint32_t a) { s_calls.push_back(std::string(name) + "(" + std::to_string(a) + ")"); }
    static void Record(const char* name, uint32_t a, uint32_t b) {
        s_calls.push_back(std::string(name) + "(" + std::to_string(a) + "," + std::to_string(b) + ")");
    }
    // The recorded calls, emptying the record.
    static std::vector<std::string> Applied() {
        std::vector<std::string> calls;
        calls.swap(s_calls);
        return calls;
    }

    static inline std::vector<std::string> s_calls;
    static inline unsigned s_dirty = 0;
    static inline bool s_chord = false;
    static inline GraphicSettings::Machine s_machine = {};
    static inline uint32_t s_diskMBps = 0;
    GraphicSettings::CContext* m_context = nullptr;
};
