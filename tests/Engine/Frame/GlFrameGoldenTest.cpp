// A small interface drawn by the frame system through the OpenGL back end
// (Mesa's software rasteriser), read back through the game's own
// GrDeviceReadPixels and compared with a PNG golden at 2/255 a channel
// (VL_UPDATE_GOLDENS=1 writes it again). On a grey clear: a dark blue panel
// with a lighter caption along its top, a darker row and a red button, the
// text of four frames in the text style's pale gold, and the software
// cursor (a white arrow with a dark edge) with its tip on the pointer and
// the panel showing through the rest of its 32-pixel square.
//
// The quads use an interface material of the test's own (texture 0 as it
// is, each colour a texture). The text models and the cursor quad draw
// through the built-in image material: their texture times the model's
// colour (white), blended by its alpha. The glyph pages hold the text's
// colour at four bits a channel.
//
// A second golden (gl-frames-art.png) shows the content system's own
// materials, which draw in the built-in image mode: on the same grey, a
// dark blue panel holding a border-art frame (a gold ring whose inside is
// half-transparent white, so the panel shows through it lightened), and a
// modal frame with a red quad. The modal frame's backdrop, black at alpha
// 51 once faded in, dims everything drawn before it (the grey, the panel
// and the border art) to four fifths, over the whole screen although its
// frame stands in a corner; the red quad, drawn after the backdrop, keeps
// its colour. The debug overlay's outlines are checked pixel by pixel: their
// colour at alpha 47 over the frames.

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "Core/Platform/Common/Env.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/Platform.h"
#include "Engine/Event/Evt.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameInt.h"
#include "Engine/Frame/FrameText.h"
#include "Engine/Gr/D3d9/Gl/GlD3d9.h"
#include "Engine/Gr/D3d9/Tok/TokText.h"
#include "Engine/Gr/Dev/GrDevRenderList.h"
#include "Engine/Gr/Dx9/Dx9Buffer.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/Dx9/Dx9Draw.h"
#include "Engine/Gr/Dx9/Dx9Geometry.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrMatInt.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Gr/Img/ImgFile.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Model/GrModel.h"
#include "Engine/Gr/Scene/GrScene.h"
#include "tests/Engine/Frame/FrameGlGolden.h"
#include "tests/Engine/Frame/FrameTestSupport.h"
#include "tests/Engine/Gr/Gl/GlTestContext.h"
#include "tests/Engine/Gr/GrTestMaterial.h"
#include "tests/Engine/Gr/GrTestSupport.h"
#include "tests/Engine/Gr/GrTexTestSupport.h"
#include "tests/Support/TestImage.h"
#include "tests/Support/TestPlatformStartup.h"
#include "tests/Support/TestTempFolder.h"
#include "tests/Support/TestText.h"

namespace {

// The UI is as large as the frame: one unit a pixel.
constexpr uint32_t WIDTH = 160, HEIGHT = 120;
constexpr int TOLERANCE = 2;
// The text style's colour: a pale gold, so the golden shows that the
// glyphs carry it.
constexpr uint32_t TEXT_COLOR = 0xFFF0D060;

std::string Golden(const char* name) { return std::string(VL_SOURCE_DIR) + "/tests/Engine/Frame/Golden/" + name; }

TestImage ReadFrame(uint32_t width = WIDTH, uint32_t height = HEIGHT) { return FrameGlReadBack(width, height); }

// What each frame of the scene draws: a quad of a colour (0 for none) and a line of text.
struct Look {
    uint32_t color;
    const char16_t* text;
    std::vector<GrModel*> figures = {};  // a caller's models, one a layer (null: none in it)
    Coord2u textureDims = {0, 0};        // the quad's texture size (0: the default material's)
};
std::vector<std::pair<uint32_t, Look>> g_looks;
std::map<uint32_t, GrMaterial*> g_materials;  // by colour

const Look* LookOf(uint32_t frameId) {
    for (const auto& [id, look] : g_looks)
        if (id == frameId)
            return &look;
    return nullptr;
}

class GlFrameGolden : public GrDeviceTest {
protected:
    void SetUp() override {
        // The font files open through the platform's file threads, which
        // would start inside this test and end with its exit list; a later
        // test of this process could not start them again.
        TestPlatformStartup();
        PlatformInit();
        GrDeviceTest::SetUp();
        const char* reason = "";
        if (!GlTestSharedContext(&reason))
            GTEST_SKIP() << reason;
        FrameGlStartModules();
        ASSERT_TRUE(Create(DDI_OPEN_NO_RENDER_THREAD, GR_MODE_HIDDEN, m_width, m_height));
        // The interface's material file: texture 0 as it is, blended by its
        // alpha. Each colour of the scene is a texture of its own.
        GrTestMaterial file;
        file.samplers = {GrTestSampler{}};
        TArray<uint32_t> words;
        D3d9TokError error;
        ASSERT_TRUE(D3d9TokAssemble("ps_2_0\ndcl t0.xy\ndcl_2d s0\ntexld r0, t0, s0\nmov oC0, r0\n", &words, &error))
            << error.text;
        file.shaders = {GrTestShader{std::vector<uint32_t>(words.begin(), words.end()), {}, {}, 2}};
        GrTestEffect effect;
        effect.texGen = {0};
        effect.samplerIndex = {0};
        // Source alpha over the inverse (19, 20), no culling (22), blending on (27).
        effect.renderStates = {1u << 19 | 1u << 20 | 1u << 22 | 1u << 27, 0, 5, 6, 1, 1};
        GrTestTechnique technique;
        technique.passes = {{effect}};
        file.techniques = {technique};
        TmatGr header{};
        header.texArrayRange = 1;
        header.texCount = 1;
        GrTestWriteMaterial(file, &m_materialFile, &header, GrMaterialGrmtSchema(6));
        g_looks.clear();
        g_frameLog.clear();
        for (FrameProc& base : g_frameBase)
            base = nullptr;
        g_frameHook = [](const FrameMsgHeader* hdr, void* in, void*, int cls) {
            const Look* look = LookOf(hdr->frameId);
            if (hdr->msgId != FRAME_MSG_CONTENT || cls != 0 || !look)
                return false;
            const Rect2f rect = static_cast<FrameContentRecord*>(in)->rect;
            if (look->color) {
                FrameContentParams params;
                params.SetLayer(0);
                if (look->textureDims.x)
                    params.SetMaterialIntDims(g_materials.at(look->color), look->textureDims);
                else
                    params.SetMaterialDefault(g_materials.at(look->color));
                params.SetModelRect(rect);
                params.SetColor(look->color);
                FrameAddContentModel(hdr->frameId, params);
            }
            if (look->text)
                FrameAddContentText(hdr->frameId,
                                    FrameTextContent{look->text, 0xFFFFFFFF, rect, FRAME_TEXT_CENTER_V, 0, nullptr});
            for (uint32_t layer = 0; layer < look->figures.size(); ++layer) {
                if (!look->figures[layer])
                    continue;
                FrameContentModelParams params;
                params.layer = layer;
                params.model = look->figures[layer];
                FrameAddContentUserModel(hdr->frameId, params);
            }
            return false;
        };
        FrameTestLoadFonts();
        FrameStartForClient(m_width, m_height);
        FrameSetUiSize(static_cast<float>(m_width), static_cast<float>(m_height), 1.0f);
        FrameRegisterTextStyle(0, 0, 0, 0, 10, TEXT_COLOR);
        m_started = true;
    }
    void TearDown() override {
        g_frameHook = nullptr;
        if (m_started)
            FrameShutdown();
        for (auto& [color, material] : g_materials)
            material->Release();
        g_materials.clear();
        GrMaterialPurgeShaders(true);
        GrDeviceTest::TearDown();
    }

    // A material of the interface's file over a texture of one colour.
    void AddColor(uint32_t color) {
        if (g_materials.count(color))
            return;
        GrTexture* texture = Texture(4, 4);
        int32_t pitch = 0;
        uint32_t format = 0;
        uint8_t* texels = static_cast<uint8_t*>(DdiTextureLock(GrTextureGetDeviceTexture(texture), 0, &pitch, &format));
        ASSERT_TRUE(texels);
        for (uint32_t y = 0; y < 4; ++y)
            for (uint32_t x = 0; x < 4; ++x)
                std::memcpy(texels + y * pitch + x * 4, &color, 4);
        DdiTextureUnlock(GrTextureGetDeviceTexture(texture), 0, 0, nullptr);
        GrMaterial* material = GrMaterialCreate(m_materialFile.Count(), m_materialFile.Data(), 1, &texture, 0, 0);
        ASSERT_TRUE(material);
        g_materials[color] = material;
    }

    uint32_t Make(uint32_t parent, Rect2f at, Look look, uint32_t styles = 0) {
        if (look.color)
            AddColor(look.color);
        const uint32_t id = FrameCreate(parent ? parent : FrameGetRootId(), styles, 0, TestFrameProc<0>, nullptr);
        FrameSetPosSize(id, Coord2f{at.x0, at.y0}, Coord2f{at.x1 - at.x0, at.y1 - at.y0});
        g_looks.emplace_back(id, look);
        return id;
    }

    bool m_started = false;
    TArray<uint8_t> m_materialFile;
    uint32_t m_width = WIDTH, m_height = HEIGHT;
};

TEST_F(GlFrameGolden, APanelWithTextAndTheSoftwareCursor) {
    const uint32_t panel = Make(0, Rect2f{12, 10, 140, 104}, Look{0xFF283C5A, nullptr});
    Make(panel, Rect2f{0, 78, 128, 94}, Look{0xFF5A82BE, u"Bag"});
    Make(panel, Rect2f{6, 44, 122, 58}, Look{0, u"Row one"});
    Make(panel, Rect2f{6, 26, 122, 40}, Look{0xFF1E2838, u"Row 2"});
    Make(panel, Rect2f{74, 6, 122, 20}, Look{0xFFB4462D, u"OK"});

    // The software cursor: an arrow, white with a dark edge, whose hot spot
    // (its tip, the texture's top-left texel) sits on the pointer.
    FrameCursorUseSoftware(true);
    ASSERT_TRUE(FrameCursorSoftwareTexture());
    std::vector<uint32_t> arrow(32 * 32, 0);
    for (uint32_t y = 0; y < 14; ++y)
        for (uint32_t x = 0; x <= y / 2 + 1 && x < 32; ++x)
            arrow[y * 32 + x] = (x == 0 || x == y / 2 + 1 || y == 13) ? 0xFF101010 : 0xFFFFFFFF;
    uint8_t* bits[1] = {reinterpret_cast<uint8_t*>(arrow.data())};
    GrTex2dUpdateRect(FrameCursorSoftwareTexture(), bits, GR_FORMAT_ARGB_8888, Coord2u{32, 32}, Coord2u{0, 0},
                      ImgRect{0, 0, 32, 32});
    FrameMouseEvent move{20, 0, 100.0f / WIDTH, 1.0f - 50.0f / HEIGHT, 0, 0};
    FrameDispatchInput(EVENT_MOUSE_MOVE, &move, sizeof(move));

    for (int i = 0; i < 3; ++i)
        FrameUpdate(0.016f, 0, 0);
    GrDeviceSetRenderTarget(nullptr, true);
    const uint32_t backdrop = 0xFF303030;
    GrDeviceClear(GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &backdrop);
    FrameRender();
    const TestImage frame = ReadFrame();
    EXPECT_TRUE(TestMatchesGolden(frame, Golden("gl-frames.png"), TOLERANCE, 0.0, "/tmp/vl-gl-frames-seen.png"));
    // The arrow's tip, its hot spot, is the pixel under the pointer (rows
    // run down from the top, the UI's y up from the bottom); the pixels
    // before it on both axes are the panel's.
    const int x = 100, row = static_cast<int>(HEIGHT) - 70;
    EXPECT_EQ(frame.At(x, row)[0], 0x10);
    EXPECT_EQ(frame.At(x - 1, row)[2], 0x5A) << "left of the tip: the panel";
    EXPECT_EQ(frame.At(x, row - 1)[2], 0x5A) << "above the tip: the panel";
    // The arrow's transparent texels blend: right of it and below it, still
    // inside its 32-pixel square, the panel shows.
    EXPECT_EQ(frame.At(x + 20, row + 2)[2], 0x5A) << "right of the arrow, in its square";
    EXPECT_EQ(frame.At(x + 2, row + 15)[2], 0x5A) << "below the arrow, in its square";
    // The glyphs' fully covered pixels have the text style's colour, as the
    // glyph pages' 4 bits a channel keep it.
    const int rowOne = static_cast<int>(HEIGHT) - 58;
    bool colored = false;
    for (int y = rowOne; y < rowOne + 14 && !colored; ++y)
        for (int gx = 18; gx < 90 && !colored; ++gx) {
            const uint8_t* p = frame.At(gx, y);
            colored = p[0] == 0xFF && p[1] == 0xDD && p[2] == 0x66;
        }
    EXPECT_TRUE(colored) << "no pixel of \"Row one\" has the text colour";
}

// The debug overlay's outlines draw their colour at alpha 47 (the mouse is
// over neither frame) blended over what lies below: green one pixel in from
// the screen's edge and the panel's.
TEST_F(GlFrameGolden, TheDebugOutlinesBlendTheirColourOverTheFrames) {
    Make(0, Rect2f{12, 10, 140, 104}, Look{0xFF283C5A, nullptr});
    FrameSetDebugOverlay(true);
    for (int i = 0; i < 2; ++i)
        FrameUpdate(0.016f, 0, 0);
    GrDeviceSetRenderTarget(nullptr, true);
    const uint32_t grey = 0xFF303030;
    GrDeviceClear(GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &grey);
    FrameRender();
    FrameSetDebugOverlay(false);
    const TestImage frame = ReadFrame();
    const auto blend = [](int below, int above) { return (above * 47 + below * (255 - 47)) / 255; };
    const struct {
        int x, y;
        uint32_t below;
    } cases[] = {{0, 50, 0x303030}, {12, 50, 0x283C5A}, {60, 103, 0x283C5A}};
    for (const auto& c : cases) {
        const uint8_t* p = frame.At(c.x, static_cast<int>(HEIGHT) - 1 - c.y);
        const int want[3] = {blend(c.below >> 16 & 0xFF, 0), blend(c.below >> 8 & 0xFF, 255), blend(c.below & 0xFF, 0)};
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(p[i], want[i], TOLERANCE) << "at " << c.x << ", " << c.y << " channel " << i;
    }
    // Inside the panel, away from its edge, the panel as it is.
    EXPECT_EQ(frame.At(60, static_cast<int>(HEIGHT) - 51)[2], 0x5A);
}

// A figure in a frame (a caller's model, as a character's portrait is)
// draws over the panels drawn before it even where it stands behind the
// interface's plane, and still tests its own depth: of two overlapping
// quads of one figure, the nearer one drawn first stays in front. The
// panel and the figure's frame draw without touching the depth buffer.
TEST_F(GlFrameGolden, AFigureDrawsOverItsPanelAndKeepsItsOwnDepth) {
    constexpr uint32_t NEAR_GREEN = 0xFF3CB44B, FAR_RED = 0xFFB4462D, PANEL = 0xFF283C5A;
    AddColor(NEAR_GREEN);
    AddColor(FAR_RED);
    // Frame-local quads at depth z: the frame's view stands at the near
    // distance (1) of a depth range reaching 2, so z 0.25 and 0.75 lie
    // behind the plane the interface's quads draw in.
    const auto figure = [](float x0, float x1, float z, uint32_t color) {
        struct Vertex {
            float x, y, z, u, v;
        };
        const Vertex vertices[4] = {{x0, 20, z, 0, 1}, {x1, 20, z, 1, 1}, {x0, 60, z, 0, 0}, {x1, 60, z, 1, 0}};
        const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
        GrGeoSet* geoset = GrGeoCreate(4, 0x101, vertices, 6, indices, MemCategoryGetUI(), 0);
        GrIdObject* geometry = GrGeoAsIdObject(geoset);
        GrMaterial* material = g_materials.at(color);
        GrModel* model = GrModelCreate(1, &geometry, &material, 1, nullptr, nullptr, 0, nullptr);
        GrGeoRelease(geoset);
        GrTransLoadIdentity(GR_TRANSFORM_WORLD);
        GrModelResetTransform(model, 0);
        return model;
    };
    GrModel* nearQuad = figure(50, 110, 0.25f, NEAR_GREEN);
    GrModel* farQuad = figure(20, 80, 0.75f, FAR_RED);
    const uint32_t panel = Make(0, Rect2f{10, 10, 150, 110}, Look{PANEL, nullptr});
    Make(panel, Rect2f{0, 0, 140, 100}, Look{0, nullptr, {nearQuad, farQuad}});
    for (int i = 0; i < 3; ++i)
        FrameUpdate(0.016f, 0, 0);
    GrDeviceSetRenderTarget(nullptr, true);
    const uint32_t grey = 0xFF303030;
    GrDeviceClear(GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &grey);
    FrameRender();
    const TestImage frame = ReadFrame();
    // Screen x = 10 + frame x; rows run down from the top, y up from the bottom.
    const int row = static_cast<int>(HEIGHT) - 1 - (10 + 40);
    const struct {
        int x;
        uint32_t want;
        const char* what;
    } cases[] = {{10 + 30, FAR_RED, "the far quad alone, over the panel"},
                 {10 + 70, NEAR_GREEN, "where both stand: the nearer one"},
                 {10 + 100, NEAR_GREEN, "the near quad alone"},
                 {10 + 125, PANEL, "beside the figure: the panel"}};
    for (const auto& c : cases) {
        const uint8_t* p = frame.At(c.x, row);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(p[i], static_cast<int>(c.want >> (16 - 8 * i) & 0xFF), TOLERANCE) << c.what << ", channel " << i;
    }
    FrameShutdown();
    m_started = false;
    nearQuad->Release();
    farQuad->Release();
}

// An off-screen frame draws into its target and not onto the screen, its
// whole rectangle onto the whole target though half of it lies off the
// screen: the red left half, off the screen, fills the target's left half.
// A frame showing the target puts the picture back. Without its target the
// frame draws with the interface again.
TEST_F(GlFrameGolden, AnOffscreenFrameDrawsIntoItsTargetInsteadOfOntoTheScreen) {
    constexpr uint32_t BLUE = 0xFF2040C0, RED = 0xFFB4462D, GREY = 0xFF303030;
    AddColor(RED);
    struct Vertex {
        float x, y, z, u, v;
    };
    const Vertex vertices[4] = {{0, 0, 0, 0, 1}, {32, 0, 0, 1, 1}, {0, 64, 0, 0, 0}, {32, 64, 0, 1, 0}};
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    GrGeoSet* geoset = GrGeoCreate(4, 0x101, vertices, 6, indices, MemCategoryGetUI(), 0);
    GrIdObject* geometry = GrGeoAsIdObject(geoset);
    GrMaterial* redMaterial = g_materials.at(RED);
    GrModel* leftHalf = GrModelCreate(1, &geometry, &redMaterial, 1, nullptr, nullptr, 0, nullptr);
    GrGeoRelease(geoset);
    GrTransLoadIdentity(GR_TRANSFORM_WORLD);
    GrModelResetTransform(leftHalf, 0);
    GrTexture* target = GrTex2dCreateRenderTargetEx({32, 32}, MemCategoryGetGrTexture(), GR_FORMAT_XRGB_8888, 0, false);
    ASSERT_TRUE(target);
    // The interface's material over the target; the key only names it.
    constexpr uint32_t SHOWN = 0xFFFFFFFE;
    g_materials[SHOWN] = GrMaterialCreate(m_materialFile.Count(), m_materialFile.Data(), 1, &target, 0, 0);
    ASSERT_TRUE(g_materials[SHOWN]);
    const uint32_t canvas = Make(0, Rect2f{-32, 40, 32, 104}, Look{BLUE, nullptr, {nullptr, leftHalf}});
    Make(0, Rect2f{100, 40, 132, 72}, Look{SHOWN, nullptr, {}, {32, 32}});
    FrameSetOffscreenTarget(canvas, target);
    EXPECT_EQ(FrameGetOffscreenTarget(canvas), target);
    const auto render = [] {
        for (int i = 0; i < 2; ++i)
            FrameUpdate(0.016f, 0, 0);
        GrDeviceSetRenderTarget(nullptr, true);
        const uint32_t grey = GREY;
        GrDeviceClear(GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &grey);
        FrameRender();
        return ReadFrame();
    };
    const auto is = [](const TestImage& frame, int x, int y, uint32_t color) {
        const uint8_t* p = frame.At(x, static_cast<int>(HEIGHT) - 1 - y);
        for (int i = 0; i < 3; ++i)
            if (std::abs(p[i] - static_cast<int>(color >> (16 - 8 * i) & 0xFF)) > TOLERANCE)
                return false;
        return true;
    };
    TestImage frame = render();
    EXPECT_EQ(FrameGetOffscreenPassCount(), 1u);
    EXPECT_TRUE(is(frame, 10, 70, GREY)) << "the canvas is not drawn with the interface";
    EXPECT_TRUE(is(frame, 101, 41, RED)) << "the target's left half: the canvas's off-screen half";
    EXPECT_TRUE(is(frame, 113, 70, RED));
    EXPECT_TRUE(is(frame, 118, 41, BLUE)) << "the target's right half: the canvas's shown half";
    EXPECT_TRUE(is(frame, 130, 70, BLUE));
    FrameSetOffscreenTarget(canvas, nullptr);
    frame = render();
    EXPECT_EQ(FrameGetOffscreenPassCount(), 0u);
    EXPECT_TRUE(is(frame, 10, 70, BLUE)) << "back with the interface";
    // A destroyed frame gives its target up.
    FrameSetOffscreenTarget(canvas, target);
    FrameDestroy(canvas);
    render();
    EXPECT_EQ(FrameGetOffscreenPassCount(), 0u);
    target->Release();
    leftHalf->Release();
}

// An off-screen frame whose target is read in part draws only there, with
// a texel to spare: the rest of the target keeps its clear (black through
// the opaque target). The canvas is the target's size, so its units are
// texels; the shown part lies in its upper right, y up from its lower edge.
TEST_F(GlFrameGolden, AnOffscreenFrameDrawsOnlyThePartOfItsTargetThatIsShown) {
    constexpr uint32_t BLUE = 0xFF2040C0, GREY = 0xFF303030, BLACK = 0xFF000000;
    GrTexture* target = GrTex2dCreateRenderTargetEx({32, 32}, MemCategoryGetGrTexture(), GR_FORMAT_XRGB_8888, 0, false);
    ASSERT_TRUE(target);
    constexpr uint32_t SHOWN = 0xFFFFFFFD;
    g_materials[SHOWN] = GrMaterialCreate(m_materialFile.Count(), m_materialFile.Data(), 1, &target, 0, 0);
    ASSERT_TRUE(g_materials[SHOWN]);
    const uint32_t canvas = Make(0, Rect2f{40, 80, 72, 112}, Look{BLUE, nullptr, {}});
    Make(0, Rect2f{100, 40, 132, 72}, Look{SHOWN, nullptr, {}, {32, 32}});
    FrameSetOffscreenTarget(canvas, target);
    const Rect2f shown{16, 16, 28, 28};
    FrameSetOffscreenShown(canvas, &shown);
    const auto render = [] {
        for (int i = 0; i < 2; ++i)
            FrameUpdate(0.016f, 0, 0);
        GrDeviceSetRenderTarget(nullptr, true);
        const uint32_t grey = GREY;
        GrDeviceClear(GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &grey);
        FrameRender();
        return ReadFrame();
    };
    const auto is = [](const TestImage& frame, int x, int y, uint32_t color) {
        const uint8_t* p = frame.At(x, static_cast<int>(HEIGHT) - 1 - y);
        for (int i = 0; i < 3; ++i)
            if (std::abs(p[i] - static_cast<int>(color >> (16 - 8 * i) & 0xFF)) > TOLERANCE)
                return false;
        return true;
    };
    // Texel (x, y) of the canvas shows at (100 + x, 40 + y).
    const struct {
        int x, y;
        uint32_t want;
        const char* what;
    } cases[] = {{122, 62, BLUE, "inside the shown part"},
                 {100 + 15, 40 + 20, BLUE, "the texel to spare on its left"},
                 {100 + 28, 40 + 28, BLUE, "the texel to spare at its upper right"},
                 {100 + 28, 40 + 20, BLUE, "the texel to spare on its right"},
                 {100 + 20, 40 + 15, BLUE, "the texel to spare below it"},
                 {100 + 14, 40 + 20, BLACK, "the first texel left of the margin: cleared"},
                 {100 + 29, 40 + 20, BLACK, "the first texel right of the margin: cleared"},
                 {100 + 20, 40 + 14, BLACK, "the first texel below the margin: cleared"},
                 {100 + 20, 40 + 29, BLACK, "the first texel above the margin: cleared"},
                 {100 + 13, 40 + 20, BLACK, "left of it: cleared"},
                 {100 + 20, 40 + 13, BLACK, "below it: cleared"},
                 {100 + 30, 40 + 30, BLACK, "beyond its upper right: cleared"},
                 {102, 42, BLACK, "the canvas's lower left: cleared"}};
    TestImage frame = render();
    EXPECT_EQ(FrameGetOffscreenPassCount(), 1u);
    for (const auto& c : cases)
        EXPECT_TRUE(is(frame, c.x, c.y, c.want)) << c.what;
    // Without a shown part the whole target is drawn again.
    FrameSetOffscreenShown(canvas, nullptr);
    frame = render();
    EXPECT_TRUE(is(frame, 102, 42, BLUE)) << "the whole target once more";
    FrameSetOffscreenTarget(canvas, nullptr);
    target->Release();
}

// The border art's file: a 32 x 32 gold ring ten texels wide around a
// half-transparent white inside.
constexpr uint32_t ART_GOLD = 0xFFE0B040, ART_INSIDE = 0x80FFFFFF;
std::vector<uint8_t> BorderArtFile() {
    ImgBits bits = ImgMemAllocEx(GR_FORMAT_ARGB_8888, Coord2u{32, 32}, 1, MemCategoryGetGrImg(), 1, true);
    uint32_t* texels = reinterpret_cast<uint32_t*>(bits[0]);
    for (uint32_t y = 0; y < 32; ++y)
        for (uint32_t x = 0; x < 32; ++x)
            texels[y * 32 + x] = (x < 10 || x >= 22 || y < 10 || y >= 22) ? ART_GOLD : ART_INSIDE;
    TArray<uint8_t> out;
    const bool ok = ImgDdsWrite(bits, GR_FORMAT_ARGB_8888, 32, 32, 1, &out, TARGET_PLATFORM_WIN32, 0);
    ImgMemFree(bits);
    EXPECT_TRUE(ok);
    return std::vector<uint8_t>(out.begin(), out.end());
}

// Border art and a modal backdrop through the content system's materials;
// the art is served from memory by the asset layer.
class GlFrameArtGolden : public GlFrameGolden {
protected:
    void SetUp() override {
        TestPlatformStartup();
        PlatformInit();
        GlFrameGolden::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        JobManagerStartup();
        CTexAssets::Install();
        GrTex2dInit();
        GrDeviceSetAccess(GR_ACCESS_PREPARE);
        CTexAssets::s_files[u"art/Ring.dds"] = BorderArtFile();
        m_art = true;
    }
    void TearDown() override {
        if (m_art) {
            FrameShutdown();
            m_started = false;
            CTexAssets::DeliverAll();
            GrTex2dShutdown();
            CTexAssets::Uninstall();
            GrDeviceSetAccess(GR_ACCESS_PREPARE);
        }
        GlFrameGolden::TearDown();
    }
    bool m_art = false;
};

TEST_F(GlFrameArtGolden, BorderArtAndAModalBackdropBlendOverThePanel) {
    const uint32_t panel = Make(0, Rect2f{12, 10, 140, 104}, Look{0xFF283C5A, nullptr});
    const uint32_t framed = Make(panel, Rect2f{8, 8, 88, 68}, Look{0, nullptr});
    const uint32_t modal = Make(0, Rect2f{100, 70, 150, 112}, Look{0xFFB4462D, nullptr}, FRAME_STYLE_MODAL);
    g_frameHook = [framed](const FrameMsgHeader* hdr, void* in, void*, int cls) {
        if (hdr->msgId != FRAME_MSG_CONTENT || cls != 0)
            return false;
        const Rect2f rect = static_cast<FrameContentRecord*>(in)->rect;
        if (hdr->frameId == framed) {
            FrameAddContentBorderArt(framed, rect, u"art/Ring.dds", Coord2u{32, 32}, 0);
            return false;
        }
        const Look* look = LookOf(hdr->frameId);
        if (look && look->color) {
            FrameContentParams params;
            params.SetLayer(0);
            params.SetMaterialDefault(g_materials.at(look->color));
            params.SetModelRect(rect);
            params.SetColor(look->color);
            FrameAddContentModel(hdr->frameId, params);
        }
        return false;
    };
    // The backdrop fades in over a quarter second; the art loads meanwhile.
    for (int i = 0; i < 4; ++i) {
        FrameUpdate(0.1f, 0, 0);
        CTexAssets::DeliverAll();
        GrTex2dAdvance();
    }
    ASSERT_EQ(GrTex2dGetPendingLoadCount(), 0u);
    ASSERT_EQ(FrameContentGetBackdropAlpha(modal), 51);
    GrDeviceSetRenderTarget(nullptr, true);
    const uint32_t grey = 0xFF303030;
    GrDeviceClear(GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &grey);
    FrameRender();
    const TestImage frame = ReadFrame();
    EXPECT_TRUE(
        TestMatchesGolden(frame, Golden("gl-frames-art.png"), TOLERANCE, 0.0, "/tmp/vl-gl-frames-art-seen.png"));
    // Rows run down from the top, the UI's y up from the bottom.
    const auto at = [&](int x, int y) { return frame.At(x, static_cast<int>(HEIGHT) - 1 - y); };
    const auto near = [](uint8_t seen, int want) { return std::abs(seen - want) <= TOLERANCE; };
    // The grey and the panel, dimmed by the backdrop to 204/255, far from
    // the modal frame.
    EXPECT_TRUE(near(at(4, 4)[0], 0x30 * 204 / 255)) << int(at(4, 4)[0]);
    EXPECT_TRUE(near(at(16, 100)[2], 0x5A * 204 / 255)) << int(at(16, 100)[2]);
    // The art's ring in gold; its inside the panel under half white; both dimmed.
    EXPECT_TRUE(near(at(22, 20)[0], 0xE0 * 204 / 255)) << int(at(22, 20)[0]);
    EXPECT_TRUE(near(at(60, 48)[0], (0x28 + (255 - 0x28) * 128 / 255) * 204 / 255)) << int(at(60, 48)[0]);
    // The modal frame's quad, drawn after its backdrop, keeps its colour.
    EXPECT_TRUE(near(at(125, 90)[0], 0xB4)) << int(at(125, 90)[0]);
}

// Capture mode on the OpenGL back end: the bitmap written for a rendered
// frame holds the very pixels the frame has, at the capture size.
class GlFrameCapture : public GlFrameGolden {
protected:
    void SetUp() override {
        m_width = 640;
        m_height = 480;
        GlFrameGolden::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        char16_t here[4096];
        ASSERT_GT(EnvGetCurrentDirectory(4096, here), 0u);
        m_home = here;
        ASSERT_TRUE(EnvSetCurrentDirectory(TestWide(m_folder.Path()).c_str()));
        std::filesystem::create_directory(m_folder.Path() + "/Capture");
    }
    void TearDown() override {
        GlFrameGolden::TearDown();
        if (!m_home.empty())
            EnvSetCurrentDirectory(m_home.c_str());
    }

    CTestTempFolder m_folder;
    std::u16string m_home;
};

TEST_F(GlFrameCapture, TheBitmapOfARenderedFrameHoldsItsPixels) {
    Make(0, Rect2f{40, 30, 600, 440}, Look{0xFF283C5A, nullptr});
    Make(0, Rect2f{100, 300, 300, 400}, Look{0xFFB4462D, nullptr});
    FrameCaptureBegin();
    for (int i = 0; i < 2; ++i)
        FrameUpdate(0.016f, 0, 0);
    GrDeviceSetRenderTarget(nullptr, true);
    const uint32_t backdrop = 0xFF303030;
    GrDeviceClear(GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &backdrop);
    FrameRender();
    const TestImage frame = ReadFrame(640, 480);

    std::ifstream in(m_folder.Path() + "/Capture/00000000.bmp", std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    uint32_t format = 0, width = 0, height = 0, levels = 0;
    ASSERT_TRUE(!bytes.empty() && ImgBmpRecognise(bytes.data(), static_cast<uint32_t>(bytes.size()), &format, &width,
                                                  &height, &levels));
    ASSERT_EQ(format, GR_FORMAT_RGB_888);
    ASSERT_EQ(width, 640u);
    ASSERT_EQ(height, 480u);
    std::vector<uint8_t> bgr(640 * 480 * 3);
    uint8_t* level[1] = {bgr.data()};
    ASSERT_TRUE(ImgBmpDecode(bytes.data(), static_cast<uint32_t>(bytes.size()), format, width, height, 1,
                             TARGET_PLATFORM_WIN32, level));
    TestImage written;
    written.width = 640;
    written.height = 480;
    for (size_t i = 0; i < bgr.size(); i += 3)
        written.rgb.insert(written.rgb.end(), {bgr[i + 2], bgr[i + 1], bgr[i]});
    EXPECT_EQ(TestImageDifference(written, frame, 0), 0.0);
    // Both panels are there: the frame is no plain clear.
    EXPECT_EQ(frame.At(320, 240)[2], 0x5A);
    EXPECT_EQ(frame.At(200, 120)[0], 0xB4);
}

}  // namespace
