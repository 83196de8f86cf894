#pragma once
// The interface's GL golden tests: the OpenGL back end on a hidden device
// of 480 x 320, the frame system started for the client with the test
// fonts, the text system over test strings in a property context of the
// test's own. A test skips where the machine has no OpenGL context.

#include <gtest/gtest.h>

#include "Core/Common/Prop.h"
#include "Engine/Frame/FrameInt.h"
#include "Engine/Text/Text.h"
#include "Engine/Text/TextApi.h"
#include "tests/Engine/Frame/FrameFontSupport.h"
#include "tests/Engine/Frame/FrameGlGolden.h"
#include "tests/Engine/Gr/GrTestSupport.h"
#include "tests/Engine/Text/TextTestSupport.h"
#include "tests/Engine/Gr/GrTexTestSupport.h"
#include "Vara/Ui/Controls/CtlMaterialCache.h"
#include "tools/MapGen/MapGenUiArt.h"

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
        for (int i = 0; i < 16 && (i < 4 || GrTex2dGetPendingLoadCount()); ++i) {
            CTexAssets::DeliverAll();
            GrTex2dAdvance();
        }
        FrameUpdate(0.05f, 0, 0);
    }
};
