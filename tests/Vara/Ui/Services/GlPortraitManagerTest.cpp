// Portraits rendered off-screen through the OpenGL back end (Mesa's software
// rasteriser) into the manager's own render target, read back from that
// target and compared with a PNG golden at 2/255 a channel
// (VL_UPDATE_GOLDENS=1 writes it again).
//
// The model is the sample box (30 units a side) with a colour at each
// corner, drawn with the built-in material's checkerboard, and the two
// framing points of a portrait: the eye above, in front and to the side of
// it, looking at its centre. What the golden shows, on a fully transparent
// background (black in the picture): the box in the middle of the 128 x 128
// portrait, three faces seen from above and to the side, each a blend of
// its corners' colours (green, yellow and cyan towards the top right,
// violet and blue at the bottom left) striped by the checkerboard.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Engine/Model/Model.h"
#include "Services/Token/Token.h"
#include "Vara/Ui/Services/Portraits/PortraitManager.h"
#include "tests/Support/LogCapture.h"
#include "tests/Engine/Model/Scene/ModelSceneBoxes.h"
#include "tests/Engine/Model/Scene/ModelSceneGlDevice.h"
#include "tests/Engine/Model/Scene/ModelSceneTestWorld.h"

namespace {

using Ui::CPortrait;
using Ui::CPortraitManager;

constexpr uint32_t PORTRAIT_DEVICE_WIDTH = 256, PORTRAIT_DEVICE_HEIGHT = 256;
constexpr int PORTRAIT_TOLERANCE = 2;

// A colour at each corner of the box, as the coloured sample box has them;
// the box moved along x by shift.
void ColourCorners(CModelFileBuilder& b, ModelFileContent& content, float shift = 0) {
    auto* geom = static_cast<ModelFileGeometryV1*>(const_cast<void*>(content.Get(MODEL_CHUNK_GEOM)));
    ModelMeshVertexDataV1& verts = geom->meshes[0]->geometry->verts;
    const uint32_t from = verts.mesh.fvf, to = from | GR_FVF_DIFFUSE;
    const uint32_t count = verts.vertexCount, fromStride = ModelVertexStride(from), toStride = ModelVertexStride(to);
    const uint32_t colourAt = ModelVertexElementOffset(to, GR_FVF_DIFFUSE);
    uint8_t* bytes = b.New<uint8_t>(count * toStride);
    for (uint32_t v = 0; v < count; ++v) {
        const uint8_t* in = verts.mesh.vertices + v * fromStride;
        uint8_t* out = bytes + v * toStride;
        std::memcpy(out, in, colourAt);
        std::memcpy(out + colourAt + 4, in + colourAt, fromStride - colourAt);
        float p[3];
        std::memcpy(p, in, sizeof p);
        const float moved = p[0] + shift;
        std::memcpy(out, &moved, sizeof moved);
        const auto channel = [](float c) { return c > 0 ? 0xFFu : 0x40u; };
        const uint32_t argb = 0xFF000000u | channel(p[0]) << 16 | channel(p[1]) << 8 | channel(p[2]);
        std::memcpy(out + colourAt, &argb, 4);
    }
    verts.mesh.fvf = to;
    verts.mesh.vertices = bytes;
    const uint32_t size = count * toStride;
    std::memcpy(&verts.mesh.verticesCount, &size, sizeof size);
}

// The coloured box with the portrait's eye and aim points.
std::vector<uint8_t> FramedBox() {
    return ModelTestImage(PACK_BITNESS_32, [](CModelFileBuilder& b, ModelFileContent& content) {
        ModelScenePlainContent(content);
        ColourCorners(b, content);
        auto* modl = static_cast<ModelFileDataV65*>(const_cast<void*>(content.Get(MODEL_CHUNK_MODL)));
        ModelBoneOffsetDataV65* points = b.New<ModelBoneOffsetDataV65>(2);
        std::memset(points, 0, 2 * sizeof(ModelBoneOffsetDataV65));
        const uint64_t aim = Token64(Ui::PORTRAIT_POINT_TARGET).Bits(), eye = Token64(Ui::PORTRAIT_POINT_EYE).Bits();
        const float aimAt[3] = {0, 0, 0}, eyeAt[3] = {-130, -80, -65};
        std::memcpy(&points[0].bone, &aim, sizeof aim);
        std::memcpy(points[0].translation, aimAt, sizeof aimAt);
        std::memcpy(&points[1].bone, &eye, sizeof eye);
        std::memcpy(points[1].translation, eyeAt, sizeof eyeAt);
        const float rotation[4] = {0, 0, 0, 1};
        std::memcpy(points[0].rotation, rotation, sizeof rotation);
        std::memcpy(points[1].rotation, rotation, sizeof rotation);
        const uint32_t count = 2;
        std::memcpy(&modl->boneOffsetDataCount, &count, sizeof count);
        modl->boneOffsetData = points;
    });
}

class GlPortraitManager : public CModelSceneGlTest {
protected:
    void SetUp() override {
        GrDeviceTest::SetUp();
        OpenGlDevice(m_deviceSize.x, m_deviceSize.y);
        if (!GlOpen())
            return;
        JmSetupData setup;
        JmGetDefaultSetup(&setup);
        setup.jobThreads = 2;
        JmStartup(&setup);
        CTexAssets::Install();
        GrTex2dInit();
        GrDeviceSetAccess(GR_ACCESS_PREPARE);
        CTexAssets::s_files[u"agents/framed.tmdl2"] = FramedBox();
        // Without framing points the camera stands at the model's origin
        // looking along -y: this box lies to its side, out of view.
        CTexAssets::s_files[u"agents/plain.tmdl2"] =
            ModelTestImage(PACK_BITNESS_32, [](CModelFileBuilder& b, ModelFileContent& content) {
                ModelScenePlainContent(content);
                ColourCorners(b, content, 200);
            });
        ModelSceneInstall();
        ModelStartup();
        m_manager.SetModelSource([](uint32_t agent) -> const char16_t* {
            return agent == 1 ? u"agents/framed.tmdl2" : agent == 2 ? u"agents/plain.tmdl2" : nullptr;
        });
        m_manager.Start();
    }
    void TearDown() override {
        if (GlOpen()) {
            m_manager.Stop();
            ModelShutdown();
            ModelSceneUninstall();
            CTexAssets::DeliverAll();
            GrTex2dShutdown();
            CTexAssets::Uninstall();
            JmShutdown();
        }
        CloseGlDevice();
        GrDeviceTest::TearDown();
    }
    // Frames of the client until the manager has rendered more than before.
    bool AdvanceUntilRendered(uint32_t before) {
        for (int i = 0; i < 2000 && m_manager.RenderCount() <= before; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            CTexAssets::DeliverAll();
            GrTex2dAdvance();
            GrMaterialAdvanceLoads();
            ModelUpdate(0, 0.04f, 0.04f);
            ModelAnimFrameSync();
            m_manager.Advance(0.04f);
        }
        return m_manager.RenderCount() > before;
    }
    // The portrait's pixels (ARGB) read back from its target.
    std::vector<uint32_t> ReadPortrait(const CPortrait* portrait) {
        const Coord2u dims = m_manager.GetTargetDims();
        std::vector<uint32_t> all(dims.x * dims.y);
        GrDeviceSetRenderTarget(m_manager.GetTarget(portrait->IsLarge()), false);
        const uint32_t size[2] = {dims.x, dims.y};
        GrDeviceReadPixels(GR_FORMAT_ARGB_8888, size, all.data());
        GrDeviceSetRenderTarget(nullptr, true);
        std::vector<uint32_t> out;
        const uint32_t x0 = static_cast<uint32_t>(portrait->GetRect().x0);
        const uint32_t y0 = static_cast<uint32_t>(portrait->GetRect().y0);
        for (uint32_t y = 0; y < portrait->GetHeight(); ++y)
            for (uint32_t x = 0; x < portrait->GetWidth(); ++x)
                out.push_back(all[(y0 + y) * dims.x + x0 + x]);
        return out;
    }
    static TestImage Rgb(const std::vector<uint32_t>& argb, int width, int height) {
        TestImage image;
        image.width = width;
        image.height = height;
        for (const uint32_t pixel : argb) {
            image.rgb.push_back(static_cast<uint8_t>(pixel >> 16));
            image.rgb.push_back(static_cast<uint8_t>(pixel >> 8));
            image.rgb.push_back(static_cast<uint8_t>(pixel));
        }
        return image;
    }

    CPortraitManager m_manager;
    Coord2u m_deviceSize{PORTRAIT_DEVICE_WIDTH, PORTRAIT_DEVICE_HEIGHT};
};

TEST_F(GlPortraitManager, AFramedModelsPortraitIsRenderedOffScreenOnATransparentBackground) {
    if (!GlOpen())
        return;
    CPortrait* token = m_manager.GetPortrait(1, 128, 128, 0, 0);
    ASSERT_TRUE(token);
    // The model loads over frames: the portrait waits for it, then renders.
    EXPECT_EQ(m_manager.PendingCount(), 1u);
    ASSERT_TRUE(AdvanceUntilRendered(0));
    EXPECT_EQ(m_manager.PendingCount(), 0u);
    const std::vector<uint32_t> pixels = ReadPortrait(token);
    EXPECT_TRUE(TestMatchesGolden(Rgb(pixels, 128, 128),
                                  std::string(VL_SOURCE_DIR) + "/tests/Vara/Ui/Services/Golden/gl-portrait.png",
                                  PORTRAIT_TOLERANCE, 0.002, "/tmp/vl-gl-portrait-seen.png"));
    EXPECT_EQ(pixels[0] >> 24, 0u) << "the corner is the transparent background";
    EXPECT_EQ(pixels[64 * 128 + 64] >> 24, 0xFFu) << "the box covers the middle";

    // Released and asked for again within the minute: rendered at once from
    // the loaded model, no wait.
    m_manager.ReleaseToken(&token);
    const uint32_t renders = m_manager.RenderCount();
    m_manager.Advance(30.0f);
    token = m_manager.GetPortrait(1, 128, 128, 0, 0);
    ASSERT_TRUE(token);
    EXPECT_EQ(m_manager.RenderCount(), renders + 1);
    EXPECT_EQ(m_manager.PendingCount(), 0u);
    m_manager.ReleaseToken(&token);
}

TEST_F(GlPortraitManager, AModelWithoutFramingPointsGetsTheTranslucentBlackBackground) {
    if (!GlOpen())
        return;
    CPortrait* token = m_manager.GetPortrait(2, 64, 64, 0, 0);
    ASSERT_TRUE(token);
    ASSERT_TRUE(AdvanceUntilRendered(0));
    const std::vector<uint32_t> pixels = ReadPortrait(token);
    EXPECT_EQ(pixels[0], Ui::PORTRAIT_UNFRAMED_BACKGROUND);
    EXPECT_EQ(pixels[63 * 64 + 63], Ui::PORTRAIT_UNFRAMED_BACKGROUND);
    // A forced request renders the same portrait again.
    const uint32_t renders = m_manager.RenderCount();
    CPortrait* forced = m_manager.GetPortrait(2, 64, 64, 0, CPortraitManager::FLAG_FORCE);
    EXPECT_EQ(forced, token);
    EXPECT_EQ(m_manager.RenderCount(), renders + 1);
    m_manager.ReleaseToken(&forced);
    m_manager.ReleaseToken(&token);
}

// On a screen smaller than the targets both shrink to it: sizes are held
// against the target as made, a large portrait takes that target whole,
// and one wider than it gets no token (and a line), not a place outside.
class GlPortraitManagerSmallScreen : public GlPortraitManager {
protected:
    GlPortraitManagerSmallScreen() { m_deviceSize = Coord2u{200, 150}; }
};

TEST_F(GlPortraitManagerSmallScreen, SizesAreHeldAgainstTheShrunkTargets) {
    if (!GlOpen())
        return;
    CLogCapture log;
    CPortrait* large = m_manager.GetPortrait(1, 129, 64, 0, 0);
    ASSERT_TRUE(large);
    EXPECT_TRUE(large->IsLarge());
    EXPECT_EQ(large->GetRect().x1, 200) << "the large target as made, not 256";
    EXPECT_EQ(large->GetRect().y1, 150);
    EXPECT_EQ(m_manager.GetPortrait(2, 220, 64, 0, 0), nullptr) << "wider than the target";
    bool reported = false;
    for (const std::string& line : CLogCapture::Take())
        reported |= line.find("does not fit its target of 200 x 150") != std::string::npos;
    EXPECT_TRUE(reported);
    CPortrait* small = m_manager.GetPortrait(2, 128, 128, 0, 0);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->GetRect().x1, 127);
    EXPECT_EQ(m_manager.GetPortrait(3, 128, 128, 0, 0), nullptr) << "no second place in 200 x 150";
    m_manager.ReleaseToken(&small);
    m_manager.ReleaseToken(&large);
}

}  // namespace
