#pragma once
// The interface's GL golden tests: the OpenGL back end on a hidden device
// of 480 x 320, the frame system started for the client with the test
// fonts, the text system over test strings in a property context of the
// test's own. A test skips where the machine has no OpenGL context.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "Core/Common/Prop.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameInt.h"
#include "Engine/Text/Text.h"
#include "Engine/Text/TextApi.h"
#include "tests/Engine/Frame/FrameFontSupport.h"
#include "tests/Engine/Frame/FrameGlGolden.h"
#include "tests/Engine/Gr/GrTestSupport.h"
#include "tests/Engine/Text/TextTestSupport.h"
#include "tests/Engine/Gr/GrTexTestSupport.h"
#include "tests/Support/TestTimeScale.h"
#include "Vara/Ui/Controls/CtlMaterialCache.h"
#include "Vara/World/Input/IbContext.h"
#include "tools/MapGen/MapGenUiArt.h"
#include "tools/MapGen/MapGenWorldMapArt.h"

// The input bindings with no action table, as a program starts: the key
// labels name no key.
inline void GlUiClearBindings() {
    static const InputBinding::ActionDef none{};
    InputBinding::InputBindingContext()->ReloadActions(&none, 0);
}

class GlUiGoldenTest : public GrDeviceTest {
public:
    static constexpr uint32_t WIDTH = 480, HEIGHT = 320;
    static constexpr int TOLERANCE = 2;

protected:
    void SetUp() override {
        GrDeviceTest::SetUp();
        const char* reason = "";
        if (!GlTestSharedContext(&reason))
            GTEST_SKIP() << reason;
        FrameGlStartModules();
        const Coord2u device = DeviceSize();
        ASSERT_TRUE(Create(DDI_OPEN_NO_RENDER_THREAD, GR_MODE_HIDDEN, device.x, device.y));
        static const FramePointerHooks pointer{[] { return true; }, [] {}};
        FrameSetPointerHooks(&pointer);
        FrameTestLoadFonts();
        FrameStartForClient(device.x, device.y);
        FrameSetUiSize(static_cast<float>(device.x), static_cast<float>(device.y), 1.0f);
        static const bool started = (TextStartup(), true);
        (void)started;
        m_props = PropContextCreate(0);
        PropContextSet(m_props);
        TextSetMaxTextId(TEXT_MAX_TEXT_STRS);
        TextSetSource(&m_strings.Source());
        m_started = true;
    }
    // Before the frame system goes: what the test started over it.
    virtual void StopUi() {}
    // The hidden device's size, and the interface's at its start.
    virtual Coord2u DeviceSize() const { return Coord2u{WIDTH, HEIGHT}; }
    void TearDown() override {
        if (m_started) {
            StopUi();
            FrameShutdown();
            TextFrameEnd();
            PropContextSet(nullptr);
            PropContextDestroy(m_props);
            // The bindings a test loaded stay with the process otherwise.
            GlUiClearBindings();
        }
        FrameSetPointerHooks(nullptr);
        GrMaterialPurgeShaders(true);
        GrDeviceTest::TearDown();
    }

    bool m_started = false;
    PropContext* m_props = nullptr;
    CTestStrings m_strings;
};

// The generated interface art (vl2-mapgen's pieces) served by file id
// through the texture files, as the client reads it: started before the
// interface's material cache, stopped after it.
struct GlUiGeneratedArt {
    static void Start() {
        CTexAssets::Install();
        GrTex2dInit();
        for (const MapGenUiPiece& piece : MapGenUiPieces())
            CTexAssets::s_files[GrTestIdPath(piece.fileId)] = MapGenUiTexture(piece, 7);
        // The world map's cloud layers.
        for (uint32_t layer = 0; layer < 2; ++layer)
            CTexAssets::s_files[GrTestIdPath(MAPGEN_WORLD_MAP_CLOUD_IDS[layer])] = MapGenWorldMapCloudTexture(layer);
    }
    static void Stop() {
        CTexAssets::DeliverAll();
        GrTex2dShutdown();
        CTexAssets::Uninstall();
    }
    // Frames until the texts are decoded and the art files are loaded.
    static void Settle() {
        for (int i = 0; i < 20; ++i) {
            TextAdvance(1);
            FrameUpdate(0.05f, 0, 0);
        }
        // Decoding may run on other threads: on a busy machine a load can
        // take longer than a fixed number of rounds, so the rounds go on
        // (with no frame between them) until none is pending.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TestScaledMs(20000));
        for (int i = 0; i < 4 || (GrTex2dGetPendingLoadCount() && std::chrono::steady_clock::now() < deadline); ++i) {
            CTexAssets::DeliverAll();
            GrTex2dAdvance();
            if (i >= 16)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        FrameUpdate(0.05f, 0, 0);
    }
};

// A golden test of the generated interface art drawn through the material
// cache, as the game draws it: both started after the interface's set-up
// and stopped after what the test made over them (StopArtUi).
class GlUiArtGoldenTest : public GlUiGoldenTest {
protected:
    void SetUp() override {
        GlUiGoldenTest::SetUp();
        if (!m_started)
            return;
        GlUiGeneratedArt::Start();
        MaterialCacheGet()->Initialize();
    }
    virtual void StopArtUi() {}
    void StopUi() final {
        StopArtUi();
        MaterialCacheGet()->Shutdown();
        GlUiGeneratedArt::Stop();
    }
};

// The interface drawn over the tests' dark blue clear and read back at the
// size (the hidden device's by default).
inline TestImage GlUiRenderFrame(uint32_t width = GlUiGoldenTest::WIDTH, uint32_t height = GlUiGoldenTest::HEIGHT) {
    GrDeviceSetRenderTarget(nullptr, true);
    const uint32_t clear = 0xFF102040;
    GrDeviceClear(GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &clear);
    FrameRender();
    return FrameGlReadBack(width, height);
}

// Whether the image matches the golden tests/Vara/Ui/Golden/NAME.png at the
// tolerance a channel; what was seen is written to /tmp/vl-NAME-seen.png.
inline bool GlUiMatchesGolden(const TestImage& image, const char* name, int tolerance = GlUiGoldenTest::TOLERANCE) {
    const std::string golden = std::string(VL_SOURCE_DIR) + "/tests/Vara/Ui/Golden/" + name + ".png";
    const std::string seen = std::string("/tmp/vl-") + name + "-seen.png";
    return TestMatchesGolden(image, golden, tolerance, 0.0, seen.c_str());
}

// Whether the pixel at (x, y) is the colour, within 8 a channel.
inline bool GlUiNear(const TestImage& image, int x, int y, uint8_t r, uint8_t g, uint8_t b) {
    const uint8_t* p = image.At(x, y);
    return std::abs(p[0] - r) <= 8 && std::abs(p[1] - g) <= 8 && std::abs(p[2] - b) <= 8;
}
