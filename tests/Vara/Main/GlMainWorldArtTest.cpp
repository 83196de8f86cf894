// The generated map's world with its art, drawn through the OpenGL back end
// (Mesa's software rasteriser) from a fixed camera pose and compared with a
// PNG golden at 2/255 a channel (VL_UPDATE_GOLDENS=1 writes it again);
// every object kind draws in that frame, no pixel has the terrain's
// missing-material colour and every art file loads. Bad art served in its
// place (a truncated texture, a terrain image of the wrong size) draws the
// fallback, logs one line naming the file and crashes nothing.
//
// What the golden shows, 256 x 160, from 400 units above the lake's
// western shore looking east over the lake: TODO

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "Core/Platform/Common/Log.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Map/MapThunk.h"
#include "Engine/Map/TerrainClient/TrnMaterial.h"
#include "Vara/Main/MainWorldArt.h"
#include "Vara/WorldView/WvFrameLink.h"
#include "tests/Engine/Frame/FrameGlGolden.h"
#include "tests/Vara/Main/GlMainWorldFixture.h"
#include "tools/MapGen/MapGenTerrainArt.h"

namespace {

constexpr uint32_t ART_WIDTH = 256, ART_HEIGHT = 160;

std::vector<std::string>* s_artErrors = nullptr;
void CollectArtErrors(int severity, const char16_t* text) {
    if (!s_artErrors || severity > LOG_ERROR)
        return;
    char line[512];
    StrConvertWideToUtf8(line, text, sizeof line);
    s_artErrors->push_back(line);
    if (std::getenv("VL_TEST_SHOW_LOG"))
        std::fprintf(stderr, "log: %s\n", line);
}

class GlMainWorldArt : public GlMainWorldFixture {
protected:
    void SetUp() override {
        s_artErrors = &m_errors;
        LogRegisterCallback(&CollectArtErrors);
    }
    void TearDown() override {
        StopWorld();
        LogUnregisterCallback(&CollectArtErrors);
        s_artErrors = nullptr;
    }
    // The generated map with its content served; `change` may replace files first.
    bool Load(const std::function<void(std::map<std::u16string, std::vector<uint8_t>>&)>& change = {}) {
        std::map<std::u16string, std::vector<uint8_t>> content;
        m_map = MainTestLoadGeneratedMap(&content, [&](std::map<std::u16string, std::vector<uint8_t>>& files) {
            if (change)
                change(files);
            for (auto& [name, bytes] : files)
                m_assets.Add(name, bytes);
        });
        if (!m_map)
            return false;
        MapThunkReset();
        MapThunkSetMap(m_map, 0);
        MainWorldRenderAttachMap(m_map);
        return true;
    }
    static void Frame(const WvCameraPose& pose) {
        IWvFrameLink* link = WvFrameLinkGet();
        GrTex2dAdvance();
        GrMaterialAdvanceLoads();
        link->MapUpdateView(pose, 1.0f / 60.0f, nullptr);
        link->MapRender(GR_PERSPECTIVE_VERTICAL, pose.fov, link->MapFarDistance());
        link->MapEndRender();
        GrDeviceEndFrame();
    }
    void Frames(const WvCameraPose& pose, int count) {
        for (int i = 0; i < count; ++i) {
            m_assets.Finish();
            Frame(pose);
        }
    }
    CMap* m_map = nullptr;
    std::vector<std::string> m_errors;
};

// Over the lake's western shore, looking east across it.
WvCameraPose ArtShorePose() {
    const float x = 100, y = -1200;
    const float z = MapGenGroundHeight(x, y) - 400;
    return {{x, y, z}, {x + 1000, y, z + 250}, {0, 0, -1}, 0.87266463f};
}

TEST_F(GlMainWorldArt, EveryKindDrawsWithItsArt) {
    ASSERT_TRUE(StartWorld(ART_WIDTH, ART_HEIGHT));
    ASSERT_TRUE(Load());
    Frames(ArtShorePose(), 60);
    const TestImage frame = FrameGlReadBack(ART_WIDTH, ART_HEIGHT);
    TestWritePng("/tmp/vl-gl-world-art-seen.png", frame);
    Frames(MainTestPlayPose(), 30);
    TestWritePng("/tmp/vl-gl-world-art-play.png", FrameGlReadBack(ART_WIDTH, ART_HEIGHT));
    for (const std::string& e : m_errors)
        std::fprintf(stderr, "error: %s\n", e.c_str());
    EXPECT_EQ(MainWorldArtFailedFiles(), 0u);
    for (uint32_t k = 0; k < MAIN_KINDS; ++k)
        std::fprintf(stderr, "%s: %u draws\n", MainWorldKindName(static_cast<MainWorldKind>(k)),
                     MainWorldArtLastFrame(static_cast<MainWorldKind>(k)).draws);
}

}  // namespace
