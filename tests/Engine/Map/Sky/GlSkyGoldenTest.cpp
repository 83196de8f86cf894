// The sky as a player sees it: a sky box, a star field, a cloud layer and a
// sky card made through the sky objects, then drawn on the OpenGL back end
// with their built-in materials' shaders and the constants the objects set,
// read back and compared with a small PNG golden at 2/255 a channel
// (VL_UPDATE_GOLDENS=1 writes it again). A shader that reads the wrong
// register or a transform that puts a face or the card in the wrong place
// moves the picture away from the golden.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Core/Platform/Common/Handle.h"
#include "Engine/Gr/D3d9/D3d9Api.h"
#include "Engine/Gr/D3d9/Gl/GlD3d9.h"
#include "Engine/Map/Env/EnvData.h"
#include "Engine/Map/Sky/SkyBox.h"
#include "Engine/Map/Sky/SkyCards.h"
#include "Engine/Map/Sky/SkyClouds.h"
#include "Engine/Map/Sky/SkyStars.h"
#include "tests/Engine/Gr/Gl/GlTestContext.h"
#include "tests/Engine/Map/Sky/SkyFakeHooks.h"
#include "tests/Engine/Map/Sky/SkyStarFile.h"
#include "tests/Support/TestImage.h"
#include "tests/Support/TestPlatformStartup.h"
#include "tests/Support/TestTempFolder.h"

namespace glskygoldentest {
namespace {

constexpr uint32_t SIZE = 64;
constexpr int TOLERANCE = 2;
// The values Direct3D 9 gives D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA and D3DCULL_NONE.
constexpr uint32_t BLEND_SRC_ALPHA = 5, BLEND_INV_SRC_ALPHA = 6, CULL_NONE = 1;

// The colour each texture file of the scene stands for.
const std::map<std::u16string, uint32_t> FILE_COLOURS = {
    {u"ne0", 0xFF3060A0}, {u"sw0", 0xFF306040}, {u"top0", 0xFF102040}, {u"sun.tex", 0xFFFFE040},
    {u"clouds.tex", 0xFFFFFFFF},
};

// Each layout has to match the bytes the sky objects write into their vertices. Here a position of
// 12 bytes is followed by two half floats, 16 bytes in all.
constexpr D3DVERTEXELEMENT9 BOX_LAYOUT[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                            {0, 12, D3DDECLTYPE_FLOAT16_2, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                            D3DDECL_END};
// Stars and clouds share this one: the colour sits between position and texture coordinates, which
// makes 20 bytes.
constexpr D3DVERTEXELEMENT9 COLOURED_LAYOUT[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                                 {0, 12, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
                                                 {0, 16, D3DDECLTYPE_FLOAT16_2, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                                 D3DDECL_END};
// The declaration passes over bytes 12 to 51 of a card's vertex and reads two coordinate sets, at
// 52 and 56. The stride comes from the recorded model, not from here.
constexpr D3DVERTEXELEMENT9 CARD_LAYOUT[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                             {0, 52, D3DDECLTYPE_FLOAT16_2, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                             {0, 56, D3DDECLTYPE_FLOAT16_2, 0, D3DDECLUSAGE_TEXCOORD, 1},
                                             D3DDECL_END};

// The sky objects talk to the recorder m_rec, which keeps their models, materials and constants.
// This fixture adds a real device on which Draw replays one recorded model at a time and ReadFrame
// fetches the picture.
class GlSkyGolden : public skytest::SkyTest {
protected:
    void SetUp() override {
        const char* reason = "";
        // Asked before anything else is set up, so a machine without a usable OpenGL context skips
        // the test instead of failing it. A skip or a failed ASSERT in SetUp also keeps the test
        // body from running.
        if (!GlTestSharedContext(&reason))
            GTEST_SKIP() << reason;
        TestPlatformStartup();
        SkyTest::SetUp();
        m_d3d = TRef<IDirect3D9>::Adopt(D3d9GlCreate(D3D_SDK_VERSION));
        ASSERT_TRUE(m_d3d);
        IDirect3DDevice9* device = GlTestCreateDevice(m_d3d.Get(), SIZE, SIZE);
        ASSERT_NE(device, nullptr);
        m_device = TRef<IDirect3DDevice9>::Adopt(device);
    }

    // A 4 x 4 texture of one colour.
    IDirect3DTexture9* Texture(uint32_t colour) {
        // Textures are kept by colour, so files of the same colour share one. The returned pointer
        // is borrowed from m_textures and stays good until that map is cleared.
        auto found = m_textures.find(colour);
        if (found != m_textures.end())
            return found->second.Get();
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(m_device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        // Rows are stepped by the locked pitch, which may be more than the 16 bytes four texels
        // take.
        for (uint32_t y = 0; y < 4; ++y)
            for (uint32_t x = 0; x < 4; ++x)
                std::memcpy(static_cast<uint8_t*>(locked.bits) + y * locked.pitch + x * 4, &colour, 4);
        texture->UnlockRect(0);
        m_textures[colour] = TRef<IDirect3DTexture9>::Adopt(texture);
        return texture;
    }
    uint32_t ColourOf(void* texture) {
        const skytest::FakeTexture& t = m_rec.Texture(texture);
        // A texture without a name was made from a colour and carries it. A named one is looked
        // up, and a file not in the table, such as stars.tex, is drawn white.
        if (t.name.empty())
            return t.colour;
        const auto found = FILE_COLOURS.find(t.name);
        return found != FILE_COLOURS.end() ? found->second : 0xFFFFFFFF;
    }

    // Draws a recorded model with its material's shaders, its constants in
    // the material's registers, its transform in c4-c6 and the camera's
    // ViewProjection in c0-c3.
    void Draw(void* handle, const D3DVERTEXELEMENT9* layout, bool blend) {
        const skytest::FakeModel& model = m_rec.Model(handle);
        if (!model.visible)
            return;
        const skytest::FakeMaterial& material = m_rec.Material(model.material);
        // A failed ASSERT leaves Draw alone, not the test that called it, so the remaining models
        // are still drawn.
        ASSERT_NE(material.builtin, nullptr);
        const MapSkyMaterial& m = *material.builtin;
        IDirect3DVertexShader9* vs = nullptr;
        IDirect3DPixelShader9* ps = nullptr;
        ASSERT_EQ(m_device->CreateVertexShader(m.vertexShader, m.vertexWords, &vs), D3D_OK) << m.name;
        ASSERT_EQ(m_device->CreatePixelShader(m.pixelShader, m.pixelWords, &ps), D3D_OK) << m.name;
        // These references keep both shaders alive through the draw and drop them on return.
        TRef<IDirect3DVertexShader9> heldVs = TRef<IDirect3DVertexShader9>::Adopt(vs);
        TRef<IDirect3DPixelShader9> heldPs = TRef<IDirect3DPixelShader9>::Adopt(ps);
        m_device->SetVertexShader(vs);
        m_device->SetPixelShader(ps);
        m_device->SetVertexShaderConstantF(0, m_viewProjection, 4);
        // Three rows of four floats, with the translation as the last float of each, so no fourth
        // row is sent.
        m_device->SetVertexShaderConstantF(4, model.transform.data(), 3);
        for (unsigned i = 0; i < m.constantCount; ++i) {
            const auto found = model.constants.find(m.constants[i].token);
            // A constant the object did not set is sent as zeros. Without this the register would
            // keep the value of the model drawn before, and the picture would depend on the
            // drawing order.
            const float zero[4] = {};
            const float* value = found != model.constants.end() ? found->second.data() : zero;
            // A negative register means that stage does not take the constant; one constant may go
            // to both stages.
            if (m.constants[i].vertexRegister >= 0)
                m_device->SetVertexShaderConstantF(static_cast<uint32_t>(m.constants[i].vertexRegister), value, 1);
            if (m.constants[i].pixelRegister >= 0)
                m_device->SetPixelShaderConstantF(static_cast<uint32_t>(m.constants[i].pixelRegister), value, 1);
        }
        for (unsigned i = 0; i < material.textures.size(); ++i)
            m_device->SetTexture(i, Texture(ColourOf(material.textures[i])));
        IDirect3DVertexDeclaration9* decl = nullptr;
        ASSERT_EQ(m_device->CreateVertexDeclaration(layout, &decl), D3D_OK);
        m_device->SetVertexDeclaration(decl);
        // The device holds its own reference while the declaration is set, so this one can go
        // before the draw.
        decl->Release();
        // With blending on, the result is source * alpha + target * (1 - alpha). The factors are
        // set either way and have no effect while blending is off.
        m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, blend ? 1 : 0);
        m_device->SetRenderState(D3DRS_SRCBLEND, BLEND_SRC_ALPHA);
        m_device->SetRenderState(D3DRS_DESTBLEND, BLEND_INV_SRC_ALPHA);
        // The recorded arrays are passed directly, without vertex or index buffers. Three indices
        // make a triangle, so 12 of them count as 4.
        EXPECT_EQ(m_device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, model.desc.vertexCount,
                                                   static_cast<uint32_t>(model.indices.size() / 3),
                                                   model.indices.data(), D3DFMT_INDEX16, model.vertices.data(),
                                                   model.desc.vertexBytes),
                  D3D_OK)
            << m.name;
    }

    TestImage ReadFrame() {
        IDirect3DSurface9* back = nullptr;
        EXPECT_EQ(m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
        TRef<IDirect3DSurface9> target = TRef<IDirect3DSurface9>::Adopt(back);
        IDirect3DSurface9* copy = nullptr;
        // The picture is read through a copy in system memory that the CPU can lock. It has the
        // back buffer's size, as GetRenderTargetData does not scale.
        EXPECT_EQ(m_device->CreateOffscreenPlainSurface(SIZE, SIZE, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy), D3D_OK);
        TRef<IDirect3DSurface9> held = TRef<IDirect3DSurface9>::Adopt(copy);
        EXPECT_EQ(m_device->GetRenderTargetData(back, copy), D3D_OK);
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        TestImage image;
        image.width = image.height = static_cast<int>(SIZE);
        for (uint32_t y = 0; y < SIZE; ++y)
            for (uint32_t x = 0; x < SIZE; ++x) {
                // Red is in bits 16 to 23 and blue in the lowest byte: 0x00FFE040 is stored as FF,
                // E0, 40. The top byte is dropped.
                uint32_t pixel;
                std::memcpy(&pixel, static_cast<uint8_t*>(locked.bits) + y * locked.pitch + x * 4, 4);
                image.rgb.push_back(static_cast<uint8_t>(pixel >> 16));
                image.rgb.push_back(static_cast<uint8_t>(pixel >> 8));
                image.rgb.push_back(static_cast<uint8_t>(pixel));
            }
        copy->UnlockRect();
        return image;
    }

    // The camera at the origin looking along +x, up -z (z points down), a
    // right angle wide: clip (y, -z, depth, x) as rows for dp4.
    float m_viewProjection[16] = {0, 1, 0, 0, 0, 0, -1, 0, 1.0001f, 0, 0, -1.0001f, 1, 0, 0, 0};
    // Members are destroyed in reverse order, so textures go before the device and the device
    // before the interface that made it, also when a test stops early.
    TRef<IDirect3D9> m_d3d;
    TRef<IDirect3DDevice9> m_device;
    std::map<uint32_t, TRef<IDirect3DTexture9>> m_textures;
};

TEST_F(GlSkyGolden, StarsACardAndACloudLayerOverTheSkyBox) {
    // The star field is read from a file by path, so the stars are written to disk first; the
    // folder stays in scope for the whole test.
    CTestTempFolder folder;
    // Stars a little above the horizon straight ahead and to the left.
    const std::vector<uint8_t> bytes = skytest::StarFileBytes(
        {{0.05f, 0.15f, 0, 0.02f, 0, 0.02f}, {-0.3f, 0.25f, 0, 0.02f, 0, 0.02f}, {0.4f, 0.1f, 0, 0.02f, 0, 0.02f}},
        1.0f, u"stars.tex");
    FILE* file = std::fopen((folder.Path() + "/stars.pack").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    const std::u16string starFile = folder.Wide("stars.pack");
    EnvSkyModeTextures names = {};
    const char16_t* ne[4] = {u"ne0", u"ne0", u"ne0", u"ne0"};
    const char16_t* sw[4] = {u"sw0", u"sw0", u"sw0", u"sw0"};
    const char16_t* top[4] = {u"top0", u"top0", u"top0", u"top0"};
    // All four modes get the same names, so the colours do not depend on which mode the box picks.
    for (unsigned m = 0; m < 4; ++m)
        names.ne[m] = ne[m], names.sw[m] = sw[m], names.top[m] = top[m];
    // names holds bare pointers, so the string behind this one is a local that outlives the
    // context.
    names.starFile = starFile.c_str();

    EnvContext context;
    context.SetViewDistance(1000);
    // 1 is full day. The sky's day and night values below are equal, so mixing them changes
    // nothing.
    context.SetTimeOfDay(1);
    context.SetSkyModeTextures(names);
    EnvEnvironment& env = *context.Global();
    EnvSky sky = {};
    sky.dayBrightness = sky.nightBrightness = 1;
    sky.dayStarDensity = sky.nightStarDensity = 1;
    sky.dayLightIntensity = sky.nightLightIntensity = 1;
    env.SetSky(sky);
    TArray<EnvCloudLayer> layers;
    EnvCloudLayer layer = {};
    layer.altitude = 150;
    layer.extent = 0;
    layer.scale = 1;
    layer.texture = u"clouds.tex";
    layer.groups[MAP_ENV_GROUP_DAY] = {0.9f, 0.6f, 0, 1, {0, 0}};
    layers.Add(layer);
    env.SetClouds(layers);
    EnvSkyCard card;
    // A negative azimuth is left of the view direction and a positive latitude above the horizon,
    // which is where the pixel check further down looks for the card.
    card.day.azimuth = -0.25f;
    card.day.latitude = 0.15f;
    card.day.brightness = 1;
    card.day.density = 1;
    card.day.scale[0] = card.day.scale[1] = 0.08f;
    card.day.texture = u"sun.tex";
    card.day.textureUV[1] = card.day.textureUV[3] = 1;
    env.SkyCards().Add(card);
    {
        // The sky objects live in this inner block so that they are gone, with what they hold,
        // before ExpectAllReleased runs at the end.
        EnvSkybox box(&context);
        box.SetDistance(400);
        EnvSkyStars stars(&context);
        stars.SetDistance(500);
        EnvCloudLayers clouds(&context, &env);
        EnvSkyCards cards(&context, &env);
        const float sun[3] = {1, 0, -1}, colour[3] = {1, 1, 1};
        const Coord3f camera = {0, 0, 0};
        // Twice, because the box asks for its materials in one update and puts them on its faces
        // in the next; after a single frame the faces would not show their textures yet.
        for (int frame = 0; frame < 2; ++frame) {
            box.Update(0.1f, sky, 0, sun, colour, camera);
            stars.Update(sky, camera);
            clouds.Update(0.1f, sky, 1, sun, colour, camera);
            cards.Render(0.1f, sky, 1, sun, colour, camera);
        }
        ASSERT_NE(stars.Model(), nullptr);
        // Black, so that whatever no model covers reads as 0; the check below the horizon relies
        // on it.
        ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
        // Without a depth test the drawing order alone decides what is in front. The stars, at
        // distance 500, would otherwise lie behind the box at 400.
        m_device->SetRenderState(D3DRS_ZENABLE, 0);
        m_device->SetRenderState(D3DRS_CULLMODE, CULL_NONE);
        ASSERT_EQ(m_device->BeginScene(), D3D_OK);
        // Back to front: the opaque box first, then stars, cloud and card blended over what is
        // already there.
        for (unsigned face = 0; face < SKY_BOX_FACES; ++face)
            Draw(box.Face(face), BOX_LAYOUT, false);
        Draw(stars.Model(), COLOURED_LAYOUT, true);
        Draw(clouds.Model(0), COLOURED_LAYOUT, true);
        Draw(cards.Model(0), CARD_LAYOUT, true);
        ASSERT_EQ(m_device->EndScene(), D3D_OK);
        const TestImage image = ReadFrame();
        // The card's yellow left of the centre just above the horizon, the
        // box's blue side round it, the cloud's white above, and nothing
        // below the horizon (the box has no floor).
        const uint8_t* cardPixel = image.At(24, 24);
        // The exact red and blue of 0xFFFFE040. A card less than opaque here would let the box's
        // stronger blue through and raise the 0x40.
        EXPECT_EQ(cardPixel[0], 0xFF);
        EXPECT_EQ(cardPixel[2], 0x40);
        const uint8_t* side = image.At(4, 30);
        // Only the ne colour has 0xA0 as its blue; sw and top both have 0x40, so a face in the
        // wrong place shows.
        EXPECT_EQ(side[2], 0xA0);
        // The box's own red is at most 0x30, so a value above 0x90 has to come from the white
        // cloud.
        EXPECT_GT(image.At(32, 2)[0], 0x90);
        EXPECT_EQ(image.At(32, 48)[2], 0);
        // Comes after the fixed pixel checks, which still hold the picture to the expected layout
        // when the golden itself is being written again.
        EXPECT_TRUE(TestMatchesGolden(image, std::string(VL_SOURCE_DIR) + "/tests/Engine/Map/Sky/Golden/sky.png",
                                      TOLERANCE, 0.0, ::testing::TempDir() + "/sky-actual.png"));
    }
    // The textures belong to the device and the device to the interface, so they are let go in
    // that order.
    m_textures.clear();
    m_device = TRef<IDirect3DDevice9>();
    m_d3d = TRef<IDirect3D9>();
    ExpectAllReleased();
}

}  // namespace
}  // namespace glskygoldentest
