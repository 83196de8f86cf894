/*
 * Drives the sky box frame by frame against recorded models and materials, and checks which
 * textures show, how the blend moves with time and where the vertices lie. Time of day t (1 day, 0
 * night) and scale s (0 normal, 1 alternate) select the modes: 0 and 1 are normal day and night, 2
 * and 3 the alternate ones. One update asks for materials and a later one puts them on the faces,
 * so a change shows a frame late. State is 0 for a single set, 1 for a fade between scales and 2
 * for one between day and night.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Engine/Map/Env/EnvData.h"
#include "Engine/Map/Sky/SkyBox.h"
#include "Engine/Map/Sky/SkyCommon.h"
#include "tests/Engine/Map/Sky/SkyFakeHooks.h"
#include "tests/Support/LogCapture.h"

namespace skyboxtest {
namespace {

using skytest::SkyTest;

// Mode m's names are "ne<m>", "sw<m>" and "top<m>".
struct ModeNames {
    // textures points into these strings' buffers, and short strings keep their characters inside
    // the object. A copied or moved ModeNames would therefore hold pointers into the old one.
    std::u16string ne[4], sw[4], top[4];
    EnvSkyModeTextures textures = {};
    ModeNames() {
        for (unsigned m = 0; m < 4; ++m) {
            const char16_t digit = static_cast<char16_t>(u'0' + m);
            ne[m] = std::u16string(u"ne") + digit;
            sw[m] = std::u16string(u"sw") + digit;
            top[m] = std::u16string(u"top") + digit;
            textures.ne[m] = ne[m].c_str();
            textures.sw[m] = sw[m].c_str();
            textures.top[m] = top[m].c_str();
        }
    }
};

class SkyBoxTest : public SkyTest {
protected:
    // The time of day reaches the box through the context, the scale as an argument, so the time
    // is set before Update. The fixed camera (5, 6, -7) is what the transform checks rely on.
    void Frame(EnvSkybox* box, float dt, float t, float s, const EnvSky& sky = EnvSky{}) {
        m_context.SetTimeOfDay(t);
        const float sun[3] = {0, 0, 0}, colour[3] = {1, 1, 1};
        box->Update(dt, sky, s, sun, colour, {5, 6, -7});
    }
    // The texture names face i shows.
    std::vector<std::u16string> Face(const EnvSkybox& box, unsigned i) { return m_rec.TextureNames(box.Face(i)); }
    // Declared before the context so that the names outlive it.
    ModeNames m_names;
    EnvContext m_context;
};

TEST_F(SkyBoxTest, FullDayNightAndScaleShowTheirModesSingleSet) {
    struct Case {
        float t, s;
        // The last case, a scale 5e-7 short of 1, has to count as 1 and show a single set, not
        // start a fade.
        char16_t mode;
    } cases[] = {{1, 0, u'0'}, {0, 0, u'1'}, {1, 1, u'2'}, {0, 1, u'3'}, {1, 0.9999995f, u'2'}};
    for (const Case& c : cases) {
        // A new box for each case has no earlier set to fade from, so it goes directly to the
        // single one.
        EnvSkybox box(&m_context);
        m_context.SetSkyModeTextures(m_names.textures);
        box.SetDistance(4800);
        Frame(&box, 0.1f, c.t, c.s);
        Frame(&box, 0.1f, c.t, c.s);  // the pending materials go on the faces
        EXPECT_EQ(box.State(), 0u);
        const std::u16string mode(1, c.mode);
        // Five faces share three textures: 0 and 1 take ne, 2 and 3 take sw, and 4 takes top.
        EXPECT_EQ(Face(box, 0), std::vector<std::u16string>{u"ne" + mode}) << c.t << " " << c.s;
        EXPECT_EQ(Face(box, 1), std::vector<std::u16string>{u"ne" + mode});
        EXPECT_EQ(Face(box, 2), std::vector<std::u16string>{u"sw" + mode});
        EXPECT_EQ(Face(box, 3), std::vector<std::u16string>{u"sw" + mode});
        EXPECT_EQ(Face(box, 4), std::vector<std::u16string>{u"top" + mode});
        EXPECT_EQ(m_rec.Material(m_rec.Model(box.Face(0)).material).builtin,
                  &MapSkyBuiltinMaterial(MAP_SKY_MAT_BOX_SINGLE));
    }
    // The boxes have gone at the end of their loop passes while the context still lives, so the
    // references counted here are ones a box failed to give back.
    EXPECT_EQ(m_context.SharedTextureReferences(), 0u);
    ExpectAllReleased();
}

TEST_F(SkyBoxTest, DayToHalfFadesTheBlendOverOneSecondAndHoldsThePair) {
    EnvSkybox box(&m_context);
    m_context.SetSkyModeTextures(m_names.textures);
    box.SetDistance(4800);
    Frame(&box, 0.1f, 1, 0);
    Frame(&box, 0.1f, 1, 0);
    const size_t materials = m_rec.materials.size();
    // The pair (mode 0, mode 1) is asked for once; the fade's first step is
    // taken then and shows once the pair is on the faces.
    const float before = box.Blend();
    Frame(&box, 0.1f, 0.5f, 0);
    EXPECT_EQ(box.State(), 2u);
    // One new material each for ne, sw and top, shared by the faces.
    EXPECT_EQ(m_rec.materials.size(), materials + 3);
    EXPECT_EQ(box.Blend(), before);
    float previous = 1;
    for (int frame = 1; frame <= 12; ++frame) {
        Frame(&box, 0.1f, 0.5f, 0);
        // From 1 to 0.5 in 1 s is 0.05 for each frame of 0.1 s. The frame that asked for the pair
        // already took a step, hence frame + 1: frame 1 shows 0.9 and frame 9 reaches 0.5, where
        // it stays.
        const float expected = frame >= 9 ? 0.5f : 1.0f - 0.05f * static_cast<float>(frame + 1);
        EXPECT_NEAR(box.Blend(), expected, 1e-5f) << frame;
        EXPECT_LE(box.Blend(), previous);
        previous = box.Blend();
    }
    // Twelve frames at the same target ask for nothing new.
    EXPECT_EQ(m_rec.materials.size(), materials + 3);
    EXPECT_EQ(Face(box, 0), (std::vector<std::u16string>{u"ne0", u"ne1"}));
    EXPECT_EQ(Face(box, 4), (std::vector<std::u16string>{u"top0", u"top1"}));
    EXPECT_EQ(m_rec.Material(m_rec.Model(box.Face(2)).material).builtin, &MapSkyBuiltinMaterial(MAP_SKY_MAT_BOX_FADE));
    EXPECT_FLOAT_EQ(m_rec.Constant(box.Face(3), SKY_TOKEN_HAZE)[3], 0.5f);
    // Back at full night the fade finishes and the night set alone shows.
    for (int frame = 0; frame < 3; ++frame)
        Frame(&box, 0.1f, 0, 0);
    // Only 0.3 s have passed, so reaching full night does not wait out another fade of 1 s.
    EXPECT_EQ(box.State(), 0u);
    EXPECT_EQ(Face(box, 1), std::vector<std::u16string>{u"ne1"});
}

TEST_F(SkyBoxTest, AScaleBetweenSetsFadesTowardTheAlternateSet) {
    EnvSkybox box(&m_context);
    m_context.SetSkyModeTextures(m_names.textures);
    box.SetDistance(4800);
    Frame(&box, 0.1f, 1, 0);
    Frame(&box, 0.1f, 1, 0);
    // Full day, the scale half way: the pair (alternate day 2, normal day 0)
    // over |0.5 - 0| x 2 = 1 s, the blend running from 0 to 0.5.
    Frame(&box, 0.1f, 1, 0.5f);
    EXPECT_EQ(box.State(), 1u);
    for (int frame = 1; frame <= 12; ++frame) {
        Frame(&box, 0.1f, 1, 0.5f);
        // Rises by 0.05 a frame, again with one step taken in the asking frame: 0.1 at frame 1,
        // 0.5 at frame 9. The blend is the share of the pair's first texture, here the alternate
        // one, so it starts at 0; in the day to night pair it starts at 1.
        const float expected = frame >= 9 ? 0.5f : 0.05f * static_cast<float>(frame + 1);
        EXPECT_NEAR(box.Blend(), expected, 1e-5f) << frame;
    }
    EXPECT_EQ(Face(box, 2), (std::vector<std::u16string>{u"sw2", u"sw0"}));
    // The scale reaching 1 ends the fade on the alternate set alone.
    for (int frame = 0; frame < 12; ++frame)
        Frame(&box, 0.1f, 1, 1);
    EXPECT_EQ(box.State(), 0u);
    EXPECT_EQ(Face(box, 2), std::vector<std::u16string>{u"sw2"});
}

TEST_F(SkyBoxTest, TexturesStillLoadingHoldTheFacesAndTheBlend) {
    EnvSkybox box(&m_context);
    m_context.SetSkyModeTextures(m_names.textures);
    box.SetDistance(4800);
    // Keeps the materials pending, so the box has to hold its faces and state however many frames
    // pass.
    m_rec.materialsLoaded = false;
    Frame(&box, 0.1f, 1, 0);
    EXPECT_TRUE(box.PendingMaterials());
    EXPECT_FLOAT_EQ(box.GetLoadProgress(), 0.0f);
    Frame(&box, 0.1f, 0.5f, 0);
    EXPECT_EQ(box.State(), 0u);  // nothing moves while they load
    // Opaque magenta, the same colour the invalid texture has, stands on the faces until the first
    // set is ready.
    EXPECT_EQ(m_rec.Texture(m_rec.Material(m_rec.Model(box.Face(0)).material).textures[0]).colour, 0xFFFF00FFu);
    m_rec.materialsLoaded = true;
    EXPECT_FLOAT_EQ(box.GetLoadProgress(), 1.0f);
    // One update does both: it puts the waiting day set on the faces and starts the fade to half
    // day. The pair itself is still pending, so face 0 shows ne0 alone.
    Frame(&box, 0.1f, 0.5f, 0);
    EXPECT_EQ(Face(box, 0), std::vector<std::u16string>{u"ne0"});
    EXPECT_EQ(box.State(), 2u);
}

TEST_F(SkyBoxTest, ASetWithANameMissingLogsAndShowsTheInvalidTexture) {
    CLogCapture log;
    // Only one of mode 0's three names is missing, yet all five faces are expected to show the
    // invalid texture: a set is used whole or not at all.
    m_names.textures.sw[0] = nullptr;
    EnvSkybox box(&m_context);
    m_context.SetSkyModeTextures(m_names.textures);
    box.SetDistance(4800);
    Frame(&box, 0.1f, 1, 0);
    Frame(&box, 0.1f, 1, 0);
    for (unsigned face = 0; face < SKY_BOX_FACES; ++face) {
        const auto& textures = m_rec.Material(m_rec.Model(box.Face(face)).material).textures;
        ASSERT_EQ(textures.size(), 1u);
        EXPECT_EQ(m_rec.Texture(textures[0]).colour, 0xFFFF00FFu) << face;
    }
    const auto lines = CLogCapture::Take();
    // One line for two frames and five faces, so the message is not repeated with each update.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Invalid skybox texture"), std::string::npos);
}

TEST_F(SkyBoxTest, FacesSurroundTheCameraAndTakeTheSkyValues) {
    SkyBoxVertex v[6];
    uint16_t indices[12];
    const float d = 100, o = 0.1f;
    // The result is the vertex count: 6 for a side, which has two more for its skirt, and 4 for
    // the top. The inset o keeps the coordinates between 0.1 and 0.9; z points down, so -d is up.
    ASSERT_EQ(EnvSkybox::BuildFace(d, 0, o, v, indices), 6u);
    // Face 0 at y = +d: top-first (-d, d, -d) u 1-o, v 1-o; horizon at z 0 and v 0.5; skirt at z 1.
    const float expected[6][5] = {{-d, d, -d, 0.9f, 0.9f}, {-d, d, 0, 0.9f, 0.5f}, {d, d, 0, 0.1f, 0.5f},
                                  {d, d, -d, 0.1f, 0.9f},  {d, d, 1, 0.1f, 0.5f},  {-d, d, 1, 0.9f, 0.5f}};
    for (unsigned i = 0; i < 6; ++i) {
        for (unsigned k = 0; k < 3; ++k)
            EXPECT_EQ(v[i].position[k], expected[i][k]) << i;
        EXPECT_EQ(v[i].uv[0], SkyHalf(expected[i][3])) << i;
        EXPECT_EQ(v[i].uv[1], SkyHalf(expected[i][4])) << i;
    }
    // Face 1 at x = +d takes the other half of the same texture (v = o at the top).
    ASSERT_EQ(EnvSkybox::BuildFace(d, 1, o, v, indices), 6u);
    EXPECT_EQ(v[0].position[0], d);
    EXPECT_EQ(v[0].uv[1], SkyHalf(o));
    ASSERT_EQ(EnvSkybox::BuildFace(d, 4, o, v, indices), 4u);
    EXPECT_EQ(v[2].position[0], d);
    EXPECT_EQ(v[2].position[1], -d);
    EXPECT_EQ(v[2].position[2], -d);
    EXPECT_EQ(v[2].uv[0], SkyHalf(0.9f));

    EnvSkybox box(&m_context);
    m_context.SetSkyModeTextures(m_names.textures);
    box.SetDistance(4800);
    EnvSky sky = {};
    sky.dayBrightness = 2, sky.nightBrightness = 1;
    sky.dayHazeFalloff = 1, sky.nightHazeFalloff = 0;
    sky.verticalOffset = 40;
    // Three quarters day: brightness is 0.75 * 2 + 0.25 * 1 = 1.75 and haze falloff 0.75 * 1 +
    // 0.25 * 0 = 0.75, the numbers checked below.
    Frame(&box, 0.1f, 0.75f, 0, sky);
    const skytest::FakeModel& top = m_rec.Model(box.Face(4));
    EXPECT_EQ(top.desc.layer, 9u);
    EXPECT_EQ(top.desc.option, 1u);
    EXPECT_EQ(top.vertices.size(), 4 * sizeof(SkyBoxVertex));
    EXPECT_FLOAT_EQ(top.transform[3], 5);
    EXPECT_FLOAT_EQ(top.transform[7], 6);
    // The box follows the camera in x and y only. Its height is the negated vertical offset, and
    // the camera's z of -7 plays no part.
    EXPECT_FLOAT_EQ(top.transform[11], -40);
    EXPECT_FLOAT_EQ(top.constants.at(SKY_TOKEN_LIGHT_DIRECTION)[3], 1.75f);
    EXPECT_FLOAT_EQ(top.constants.at(SKY_TOKEN_HAZE)[1], 0.5f);  // 1 - sqrt(1 - 0.75)
    box.SetVisible(false);
    for (unsigned face = 0; face < SKY_BOX_FACES; ++face)
        EXPECT_FALSE(m_rec.Model(box.Face(face)).visible);
}

}  // namespace
}  // namespace skyboxtest
