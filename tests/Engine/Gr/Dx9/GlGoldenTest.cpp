// The graphics device on the OpenGL back end (Mesa's software rasteriser),
// read back through the game's own GrDeviceReadPixels and compared with
// small PNG goldens at 2/255 a channel: a clear, the fixed-function overlay
// of pre-transformed vertices, lines through the device's line shaders, and
// a depth-only pass read through the raw and the linear depth copy.
// VL_UPDATE_GOLDENS=1 writes the goldens again.

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Engine/Gr/D3d9/Gl/GlD3d9.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/D3d9/Tok/TokBuiltin.h"
#include "Engine/Gr/D3d9/Tok/TokText.h"
#include "Engine/Gr/GrMatBuiltinData.h"
#include "tests/Engine/Gr/GrTestSupport.h"
#include "tests/Engine/Gr/Gl/GlTestContext.h"
#include "tests/Support/TestImage.h"

namespace {

constexpr uint32_t SIZE = 64;
constexpr int TOLERANCE = 2;

// VL_SOURCE_DIR roots the path, so the goldens are found whatever directory the tests run from.
std::string Golden(const char* name) { return std::string(VL_SOURCE_DIR) + "/tests/Engine/Gr/Golden/" + name; }

// The frame (or render target 0) as the game reads it, A8R8G8B8.
TestImage ReadFrame() {
    std::vector<uint32_t> argb(SIZE * SIZE);
    const uint32_t size[2] = {SIZE, SIZE};
    GrDeviceReadPixels(GR_FORMAT_ARGB_8888, size, argb.data());
    TestImage image;
    image.width = image.height = static_cast<int>(SIZE);
    for (uint32_t pixel : argb) {
        // Red goes first, then green and blue: 0xFFF08020 becomes 240, 128, 32. The alpha byte is
        // dropped, so no golden here notices a wrong alpha in the frame.
        image.rgb.push_back(static_cast<uint8_t>(pixel >> 16));
        image.rgb.push_back(static_cast<uint8_t>(pixel >> 8));
        image.rgb.push_back(static_cast<uint8_t>(pixel));
    }
    return image;
}

// Render target 0 of R32F as grey levels, 0 black and 1 (or more) white.
TestImage ReadDepths() {
    std::vector<float> depths(SIZE * SIZE);
    const uint32_t size[2] = {SIZE, SIZE};
    GrDeviceReadPixels(GR_FORMAT_R_32F, size, depths.data());
    TestImage image;
    image.width = image.height = static_cast<int>(SIZE);
    for (float d : depths) {
        // Clamping comes before the cast because a value outside 0 to 255 would not fit the byte.
        // A depth of 0.5 gives 127.5, which lround takes away from zero to 128.
        const uint8_t grey = static_cast<uint8_t>(std::lround((d < 0 ? 0 : d > 1 ? 1 : d) * 255.0f));
        image.rgb.insert(image.rgb.end(), {grey, grey, grey});
    }
    return image;
}

// SetUp runs anew for each test, so each gets its own hidden 64 x 64 device and no render state
// carries over between tests through this fixture.
class GlGolden : public GrDeviceTest {
protected:
    void SetUp() override {
        GrDeviceTest::SetUp();
        const char* reason = "";
        // Without a GL context the tests are skipped, not failed. GTEST_SKIP returns from SetUp,
        // so nothing below runs and the test body, which would use a null m_device, is not
        // entered.
        if (!GlTestSharedContext(&reason))
            GTEST_SKIP() << reason;
        Dx9ShaderStartup();
        GlTestBackEndStartup();
        // The back end is started and chosen before Create, so the choice is already in place when
        // the device is made.
        D3d9SelectBackEnd("gl");
        ASSERT_TRUE(Create(DDI_OPEN_NO_RENDER_THREAD, GR_MODE_HIDDEN, SIZE, SIZE));
        m_device = Context()->device;
        ASSERT_TRUE(m_device);
    }

    // Borrowed from the context and so not released here.
    IDirect3DDevice9* m_device = nullptr;
};

TEST_F(GlGolden, AClearOfTheFrameAndOfAViewport) {
    // Null stands for the frame itself here, which ReadFrame then reads back.
    GrDeviceSetRenderTarget(nullptr, true);
    const uint32_t blue = 0xFF203C78;
    GrDeviceClear(GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &blue);
    // Direct3D's viewport rows run down: the orange block is at the top right.
    const D3DVIEWPORT9 corner{40, 4, 20, 12, 0, 1};
    ASSERT_EQ(m_device->SetViewport(&corner), D3D_OK);
    // With no rectangles given, Direct3D clears the viewport only: columns 40 to 59 and rows 4 to
    // 15 turn orange and the rest stays blue. OpenGL counts rows from the bottom, where the same
    // block starts at 64 - 4 - 12 = 48, so a missing flip would show it near the bottom of the
    // golden.
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFF08020, 1.0f, 0), D3D_OK);
    EXPECT_TRUE(TestMatchesGolden(ReadFrame(), Golden("gl-clear.png"), TOLERANCE, 0.0, "/tmp/vl-gl-clear-seen.png"));
}

TEST_F(GlGolden, TheOverlayOfPretransformedVertices) {
    GrDeviceSetRenderTarget(nullptr, true);
    const uint32_t black = 0xFF000000;
    GrDeviceClear(GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &black);
    Dx9ShaderBeginFixedFunction(Context());
    // The member order and the 20-byte stride must match the FVF set below: four floats of
    // position and rhw, then the packed ARGB colour. Positions are already in pixels, and an rhw
    // of 1 leaves them without perspective.
    struct Vertex {
        float x, y, z, rhw;
        uint32_t color;
    };
    // A triangle with a colour per corner and a translucent quad over it.
    const Vertex triangle[3] = {{4, 4, 0, 1, 0xFFFF0000}, {60, 8, 0, 1, 0xFF00FF00}, {16, 60, 0, 1, 0xFF0000FF}};
    const Vertex quad[4] = {{24, 24, 0, 1, 0x80FFFFFF}, {56, 24, 0, 1, 0x80FFFFFF},
                            {24, 56, 0, 1, 0x80FFFFFF}, {56, 56, 0, 1, 0x80FFFFFF}};
    ASSERT_EQ(m_device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE), D3D_OK);
    ASSERT_EQ(m_device->SetTexture(0, nullptr), D3D_OK);
    // With the depth test off, the order of drawing alone decides what is on top, although both
    // shapes lie at z 0.
    ASSERT_EQ(m_device->SetRenderState(D3DRS_ZENABLE, 0), D3D_OK);
    // Cull mode 1 is Direct3D's "none", so neither shape can vanish because of its winding.
    ASSERT_EQ(m_device->SetRenderState(D3DRS_CULLMODE, 1), D3D_OK);
    // BeginScene fails when a scene is already open. The result is kept so that EndScene closes
    // only a scene that this test opened.
    const bool began = m_device->BeginScene() == D3D_OK;
    EXPECT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(Vertex)), D3D_OK);
    // Blending is switched on between the two draws: the triangle is written opaque and the quad
    // mixes with it. An alpha of 0x80 is 128 / 255, so white over black gives a grey of 128, and
    // over pure red it gives 255, 128, 128.
    ASSERT_EQ(m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1), D3D_OK);
    ASSERT_EQ(m_device->SetRenderState(D3DRS_SRCBLEND, 5), D3D_OK);   // source alpha
    ASSERT_EQ(m_device->SetRenderState(D3DRS_DESTBLEND, 6), D3D_OK);  // inverse source alpha
    EXPECT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex)), D3D_OK);
    ASSERT_EQ(m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0), D3D_OK);
    if (began)
        m_device->EndScene();
    EXPECT_TRUE(TestMatchesGolden(ReadFrame(), Golden("gl-overlay.png"), TOLERANCE, 0.0, "/tmp/vl-gl-overlay-seen.png"));
}

TEST_F(GlGolden, ADepthOnlyPassReadThroughTheDepthCopy) {
    GrTexture* depth = Texture(SIZE, SIZE, GR_FORMAT_D24, DDI_TEXTURE_DEPTH);
    GrTexture* copy = Texture(SIZE, SIZE, GR_FORMAT_R_32F, DDI_TEXTURE_RENDER_TARGET);
    GrDeviceSetRenderTargetsDepth(1, &depth, depth);
    // Only depth is cleared, so no colour is passed.
    GrDeviceClear(GR_CLEAR_DEPTH, nullptr);
    // The device's depth-only state (built-in transform and depth-only
    // shaders), writing depth: a triangle from near on the left to far on
    // the right, in clip space (the transform is the identity).
    Dx9ShaderBeginDepthOnly(Context());
    // Set after Dx9ShaderBeginDepthOnly, so this call has the last word on depth writes. Without
    // them the triangle would leave no trace in the depth texture.
    ASSERT_EQ(m_device->SetRenderState(D3DRS_ZWRITEENABLE, 1), D3D_OK);
    static constexpr float IDENTITY[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The matrix fills the four registers from 0 on. An identity reads the same by rows and by
    // columns, so the test does not depend on which of the two the shader expects.
    ASSERT_EQ(m_device->SetVertexShaderConstantF(0, IDENTITY, 4), D3D_OK);
    ASSERT_EQ(m_device->SetFVF(D3DFVF_XYZ), D3D_OK);
    // With w at 1, z is the depth that gets stored, so in the raw copy the corners come near 0.1,
    // 0.9 and 0.5. The x of -0.9 lands at pixel (-0.9 + 1) / 2 x 64 = 3.2. The corners run
    // clockwise on the screen, which Direct3D's default culling keeps.
    const float triangle[3][3] = {{-0.9f, 0.9f, 0.1f}, {0.9f, 0.2f, 0.9f}, {-0.5f, -0.9f, 0.5f}};
    const bool began = m_device->BeginScene() == D3D_OK;
    EXPECT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(triangle[0])), D3D_OK);
    if (began)
        m_device->EndScene();
    // The raw copy (equal range), then the linear one (near 0.5, far 4).
    const float raw[2] = {0.0f, 0.0f};
    GrDeviceCopyDepth(nullptr, depth, copy, raw);
    // GrDeviceReadPixels reads render target 0, so the copy has to be bound there before
    // ReadDepths. Its R32F format is the one ReadDepths asks for.
    GrDeviceSetRenderTarget(copy, false);
    EXPECT_TRUE(TestMatchesGolden(ReadDepths(), Golden("gl-depth-copy.png"), TOLERANCE, 0.0, "/tmp/vl-gl-depth-seen.png"));
    const float range[2] = {0.5f, 4.0f};
    GrDeviceCopyDepth(nullptr, depth, copy, range);
    // Bound again, so the second read does not rely on what GrDeviceCopyDepth left as the target.
    GrDeviceSetRenderTarget(copy, false);
    EXPECT_TRUE(
        TestMatchesGolden(ReadDepths(), Golden("gl-depth-linear.png"), TOLERANCE, 0.0, "/tmp/vl-gl-linear-seen.png"));
}

TEST_F(GlGolden, LinesOfTheDevicesLineShaders) {
    GrDeviceSetRenderTarget(nullptr, true);
    const uint32_t black = 0xFF000000;
    GrDeviceClear(GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &black);
    Dx9ShaderBeginLines(Context());
    static constexpr float IDENTITY[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    ASSERT_EQ(m_device->SetVertexShaderConstantF(0, IDENTITY, 4), D3D_OK);
    // Position and colour only, 16 bytes a vertex, in the order of the struct below.
    ASSERT_EQ(m_device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE), D3D_OK);
    struct Vertex {
        float x, y, z;
        uint32_t color;
    };
    // A line list takes the vertices in pairs, so eight make four separate lines: along the top, a
    // diagonal, a vertical and a shallow slope. The two ends differ in colour, so the golden also
    // checks interpolation: the top line runs from red to green at pixel row (1 - 0.9) / 2 x 64 =
    // 3.2.
    const Vertex lines[8] = {{-0.9f, 0.9f, 0.5f, 0xFFFF0000}, {0.9f, 0.9f, 0.5f, 0xFF00FF00},
                             {-0.9f, -0.9f, 0.5f, 0xFF0000FF}, {0.9f, 0.9f, 0.5f, 0xFFFFFF00},
                             {0.0f, 0.95f, 0.5f, 0xFFFFFFFF}, {0.0f, -0.95f, 0.5f, 0xFF808080},
                             {-0.95f, 0.0f, 0.5f, 0xFF00FFFF}, {0.95f, -0.5f, 0.5f, 0xFFFF00FF}};
    const bool began = m_device->BeginScene() == D3D_OK;
    EXPECT_EQ(m_device->DrawPrimitiveUP(D3DPT_LINELIST, 4, lines, sizeof(Vertex)), D3D_OK);
    if (began)
        m_device->EndScene();
    EXPECT_TRUE(TestMatchesGolden(ReadFrame(), Golden("gl-lines.png"), TOLERANCE, 0.0, "/tmp/vl-gl-lines-seen.png"));
}

// The built-in materials' pixel shader (texture times vertex colour) on a
// quad with a colour per corner and a 4 x 4 texture of four colours.
TEST_F(GlGolden, TheBuiltInMaterialShaderOnAQuad) {
    TArray<uint32_t> vsWords;
    D3d9TokError error;
    // The vertex shader passes its inputs straight through, so the quad's positions are already in
    // clip space. The declaration gives three floats of position and Direct3D fills in w as 1.
    ASSERT_TRUE(D3d9TokAssemble("vs_2_0\ndcl_position v0\ndcl_color v1\ndcl_texcoord v2\nmov oPos, v0\n"
                                "mov oD0, v1\nmov oT0, v2\n",
                                &vsWords, &error))
        << error.text;
    IDirect3DVertexShader9* vs = nullptr;
    ASSERT_EQ(m_device->CreateVertexShader(vsWords.Data(), vsWords.Count(), &vs), D3D_OK);
    // The pixel shader comes ready-made as words from the built-in table, while the vertex shader
    // above is assembled from text.
    const D3d9BuiltinEntry& material = GR_MAT_BUILTIN_TABLE[GR_MAT_BUILTIN_MATERIAL_TEXTURE_PS];
    IDirect3DPixelShader9* ps = nullptr;
    ASSERT_EQ(m_device->CreatePixelShader(material.words, material.count, &ps), D3D_OK);
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(m_device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    static constexpr uint32_t COLOURS[4] = {0xFFFFFFFF, 0xFFFF8000, 0xFF0080FF, 0xFF80FF80};
    for (uint32_t y = 0; y < 4; ++y) {
        // Each colour fills a 2 x 2 block: x 3, y 1 gives index 1 + 0, and x 1, y 2 gives 0 + 2.
        // Rows are stepped by the locked pitch, since a row may take more than its 16 bytes of
        // texels.
        for (uint32_t x = 0; x < 4; ++x)
            std::memcpy(static_cast<uint8_t*>(locked.bits) + y * locked.pitch + x * 4, &COLOURS[x / 2 + 2 * (y / 2)], 4);
    }
    texture->UnlockRect(0);
    GrDeviceSetRenderTarget(nullptr, true);
    const uint32_t black = 0xFF000000;
    GrDeviceClear(GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &black);
    // The offsets 0, 12 and 16 follow the members of the Vertex struct below, and the usages match
    // the shader's dcl lines. D3DDECL_END has to close the array.
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                          {0, 12, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
                                          {0, 16, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                          D3DDECL_END};
    IDirect3DVertexDeclaration9* decl = nullptr;
    ASSERT_EQ(m_device->CreateVertexDeclaration(elements, &decl), D3D_OK);
    struct Vertex {
        float x, y, z;
        uint32_t color;
        float u, v;
    };
    // The corners are in strip order, left to right and top before bottom. Texture times vertex
    // colour can be worked out at each: white stays white at the top left, orange times red is red
    // at the top right, 0x0080FF times green is a half green at the bottom left, and 0x80FF80
    // times blue is a half blue at the bottom right.
    const Vertex quad[4] = {{-0.8f, 0.8f, 0.5f, 0xFFFFFFFF, 0, 0}, {0.8f, 0.8f, 0.5f, 0xFFFF0000, 1, 0},
                            {-0.8f, -0.8f, 0.5f, 0xFF00FF00, 0, 1}, {0.8f, -0.8f, 0.5f, 0xFF0000FF, 1, 1}};
    ASSERT_EQ(m_device->SetVertexDeclaration(decl), D3D_OK);
    ASSERT_EQ(m_device->SetVertexShader(vs), D3D_OK);
    ASSERT_EQ(m_device->SetPixelShader(ps), D3D_OK);
    ASSERT_EQ(m_device->SetTexture(0, texture), D3D_OK);
    // Point filtering keeps the edges between the four blocks sharp, so the golden holds no mixed
    // texels. The quad is 51.2 pixels wide, which makes a texel 12.8.
    ASSERT_EQ(m_device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT), D3D_OK);
    ASSERT_EQ(m_device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT), D3D_OK);
    ASSERT_EQ(m_device->SetRenderState(D3DRS_ZENABLE, 0), D3D_OK);
    ASSERT_EQ(m_device->SetRenderState(D3DRS_CULLMODE, 1), D3D_OK);
    ASSERT_EQ(m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0), D3D_OK);
    const bool began = m_device->BeginScene() == D3D_OK;
    EXPECT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex)), D3D_OK);
    if (began)
        m_device->EndScene();
    EXPECT_TRUE(TestMatchesGolden(ReadFrame(), Golden("gl-material.png"), TOLERANCE, 0.0, "/tmp/vl-gl-material-seen.png"));
    // The device holds on to what is bound, so the bindings are cleared before the test gives back
    // its own references from the Create calls.
    m_device->SetTexture(0, nullptr);
    m_device->SetVertexShader(nullptr);
    m_device->SetPixelShader(nullptr);
    m_device->SetVertexDeclaration(nullptr);
    decl->Release();
    texture->Release();
    ps->Release();
    vs->Release();
}

}  // namespace
