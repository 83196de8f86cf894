/*
 * Checks how sky cards are aimed, animated, built and drawn. The direction and flipbook functions
 * are called directly on a card value, while the other tests run EnvSkyCards against the recording
 * renderer and read back what its models, materials and flares were given. Cards go into the
 * global environment's list before EnvSkyCards is built over it. The time of day reaches them
 * through the context, which the fixture sets before it renders: 1 is full day and 0 full night.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Engine/Map/Env/EnvData.h"
#include "Engine/Map/Sky/SkyCards.h"
#include "Engine/Map/Sky/SkyCommon.h"
#include "tests/Engine/Map/Sky/SkyFakeHooks.h"

namespace skycardstest {
namespace {

using skytest::SkyTest;

constexpr float PI = 3.14159265f;

// The day and night sets are equal, so their blend is the same at any time of day and a test
// changes just the fields it is about.
EnvSkyCard Card() {
    EnvSkyCard card;
    for (EnvSkyCardAttributes* a : {&card.day, &card.night}) {
        a->brightness = 1;
        a->density = 1;
        a->scale[0] = a->scale[1] = 1;
        // The first two entries are the u range and the last two the v range, so 0, 1, 0, 1 shows
        // the whole texture.
        a->textureUV[0] = 0, a->textureUV[1] = 1, a->textureUV[2] = 0, a->textureUV[3] = 1;
    }
    return card;
}

// The top byte of the colour is the alpha, which the opacity factor of 0.5 halves on the sprite.
// The grid and start values all differ, so a swapped field would show.
EnvLensFlare Flare(uint32_t colour) {
    EnvLensFlare flare;
    EnvLensFlareAtom atom = {};
    atom.color = colour;
    atom.rows = 2, atom.columns = 3, atom.start = 1;
    flare.atoms.Add(atom);
    flare.opacityCoeff = 0.5f;
    return flare;
}

// The angles go from the night values at g = 0 to the day values at g = 1, and latitude 0 to 1
// covers elevation 0 to PI / 2. A positioned card takes its direction from its location instead.
// Height is negative z, so (0, 100, 100) lies to the side and below: azimuth atan2(100, 0) = PI /
// 2, elevation -PI / 4.
TEST(SkyCardDirectionTest, CardsPointByTheirAnglesOrTheirPlace) {
    struct Case {
        uint32_t flags;
        float dayAzimuth, nightAzimuth, dayLatitude, nightLatitude;
        float location[3];
        // The share of the day set, from 0 to 1.
        float g;
        float azimuth, elevation;
    } cases[] = {
        {0, 0, PI, 0, 0, {}, 0.5f, PI / 2, 0},                  // half way round at g = 0.5
        {0, 1, 2, 1, 0, {}, 1, 1, PI / 2},                      // latitude 1: overhead
        {0, 1, 2, 1, 0, {}, 0, 2, 0},                           // latitude 0: on the horizon
        {SKY_CARD_POSITIONED, 0, 0, 0, 0, {0, 0, -900}, 1, 0, PI / 2},   // straight above the camera
        {SKY_CARD_POSITIONED, 0, 0, 0, 0, {-100, 0, 0}, 1, PI, 0},       // behind
        {SKY_CARD_POSITIONED, 0, 0, 0, 0, {0, 100, 100}, 1, PI / 2, -PI / 4},
    };
    for (const Case& c : cases) {
        EnvSkyCard card = Card();
        card.flags = c.flags;
        card.day.azimuth = c.dayAzimuth, card.night.azimuth = c.nightAzimuth;
        card.day.latitude = c.dayLatitude, card.night.latitude = c.nightLatitude;
        for (unsigned i = 0; i < 3; ++i)
            card.location[i] = c.location[i];
        float azimuth, elevation;
        // With the camera at the origin, the location of a positioned card is also its offset from
        // the camera.
        SkyCardsDirection(card, c.g, {0, 0, 0}, &azimuth, &elevation);
        EXPECT_NEAR(azimuth, c.azimuth, 1e-3f) << c.flags << " " << c.g;
        EXPECT_NEAR(elevation, c.elevation, 1e-5f) << c.flags << " " << c.g;
    }
}

// The frame is the start plus the whole frames elapsed modulo the count. With start 1, count 3 and
// one frame a second, second 2 gives 1 + 2 = 3, and its next frame wraps to the start, 1, not to
// 0.
TEST(SkyCardFlipbookTest, FramesRunFromTheStartRoundTheCount) {
    EnvSkyCard card = Card();
    card.flipRows = 2, card.flipColumns = 2, card.flipStart = 1, card.flipCount = 3, card.flipFps = 1;
    const unsigned expected[5][2] = {{1, 2}, {2, 3}, {3, 1}, {1, 2}, {2, 3}};
    for (unsigned second = 0; second < 5; ++second) {
        // The quarter second leaves the whole part alone and must come back as the fraction
        // between the current and the next frame.
        const SkyFlipFrame f = SkyCardsFlipbookAt(card, second + 0.25);
        EXPECT_EQ(f.current, expected[second][0]) << second;
        EXPECT_EQ(f.next, expected[second][1]) << second;
        EXPECT_FLOAT_EQ(f.fraction, 0.25f);
    }
    // Frame 3 is the lower right quarter, frame 1 the upper right.
    const SkyFlipFrame f = SkyCardsFlipbookAt(card, 2.0);
    // A rectangle is the u range, then the v range. Frames count along the rows, so in a grid two
    // wide frame 3 is row 1, column 1.
    const float three[4] = {0.5f, 1, 0.5f, 1}, one[4] = {0.5f, 1, 0, 0.5f};
    for (unsigned i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(f.rect[i], three[i]);
        EXPECT_FLOAT_EQ(f.nextRect[i], one[i]);
    }
    // Empty grids and counts are one frame.
    card.flipRows = card.flipColumns = card.flipCount = 0;
    // The start is still 1 here, so getting 0 shows that an empty count overrides the start as
    // well.
    EXPECT_EQ(SkyCardsFlipbookAt(card, 7.5).current, 0u);
}

// Holds the context and sky that the cards draw from. Both are fixture members, so they outlive an
// EnvSkyCards made inside a test body.
class SkyCardsTest : public SkyTest {
protected:
    void Render(EnvSkyCards* cards, float dt, float g, const Coord3f& camera = {0, 0, -10}) {
        // The time has to be set before the call below, because g is not among its arguments and
        // the cards read it from the context.
        m_context.SetTimeOfDay(g);
        // The light direction has length 3 on purpose: a constant of exactly 1 then proves that it
        // was normalised.
        const float light[3] = {3, 0, 0}, colour[3] = {1, 0.5f, 0.25f};
        cards->Render(dt, m_sky, 1, light, colour, camera);
    }
    EnvContext m_context;
    EnvSky m_sky = {};
};

TEST_F(SkyCardsTest, CardsAreQuadsAtTheViewDistanceInTheirOwnSortOrder) {
    m_context.SetViewDistance(8000);
    TArray<EnvSkyCard>& list = m_context.Global()->SkyCards();
    EnvSkyCard plain = Card();
    // Four different edges tell the corners apart. With v flipped, corner 0 is (0.25, 1 - 0.1) =
    // (0.25, 0.9) and corner 3 is (0.75, 1 - 0.9) = (0.75, 0.1).
    plain.day.textureUV[0] = 0.25f, plain.day.textureUV[1] = 0.75f, plain.day.textureUV[2] = 0.1f,
    plain.day.textureUV[3] = 0.9f;
    list.Add(plain);
    EnvSkyCard sun = Card();
    sun.flags = SKY_CARD_SUN | SKY_CARD_BLEND_STATE;
    list.Add(sun);
    {
        // The inner scope destroys the cards before the reference checks that follow it.
        EnvSkyCards cards(&m_context, m_context.Global());
        Render(&cards, 0, 1);
        ASSERT_EQ(cards.CardCount(), 2u);
        // This reference stays good while later frames add models, since the recorder keeps its
        // records in deques and does not erase them.
        const skytest::FakeModel& m = m_rec.Model(cards.Model(0));
        ASSERT_EQ(m.vertices.size(), 4 * sizeof(SkyCardVertex));
        // The recorder keeps raw bytes. The size check above must come first, so that reading four
        // vertices stays inside them.
        const auto* v = reinterpret_cast<const SkyCardVertex*>(m.vertices.data());
        for (unsigned c = 0; c < 4; ++c)
            EXPECT_NEAR(std::sqrt(v[c].position[0] * v[c].position[0] + v[c].position[1] * v[c].position[1] +
                                  v[c].position[2] * v[c].position[2]),
                        8000, 0.01f);
        // Corner 1 lies on the positive side of both y and z, which fixes the winding that the
        // index list relies on.
        EXPECT_GT(v[1].position[1], 0);
        EXPECT_GT(v[1].position[2], 0);
        // (a, 1 - c), (a, 1 - d), (b, 1 - c), (b, 1 - d) in the day set.
        EXPECT_EQ(v[0].uv[0][0], SkyHalf(0.25f));
        EXPECT_EQ(v[0].uv[0][1], SkyHalf(0.9f));
        EXPECT_EQ(v[3].uv[0][0], SkyHalf(0.75f));
        EXPECT_EQ(v[3].uv[0][1], SkyHalf(0.1f));
        // Two triangles that share the edge between corners 1 and 2.
        EXPECT_EQ(m.indices, (std::vector<uint16_t>{0, 1, 2, 1, 2, 3}));
        EXPECT_EQ(m.desc.fvf, SKY_FVF_CARD);
        // Sort keys go up by two from card to card in list order: 2 for the first and 4 for the
        // second.
        EXPECT_EQ(m.sortKeys.at(0), 2u);
        EXPECT_EQ(m.desc.userValue, 0u);
        const skytest::FakeModel& s = m_rec.Model(cards.Model(1));
        EXPECT_EQ(s.sortKeys.at(0), 4u);
        EXPECT_EQ(s.desc.userValue, 8u);
        EXPECT_EQ(s.renderState[0], 0x1081u);
        EXPECT_EQ(s.colourFactor[3], 1.0f);
        // By day a card without a day texture shows the first default.
        EXPECT_EQ(m_rec.Material(m.material).builtin, &MapSkyBuiltinMaterial(MAP_SKY_MAT_CARD_DAY));
        EXPECT_EQ(m_rec.Texture(m_rec.Material(m.material).textures[0]).colour, 0xFFFF00FFu);
        // The card's light: the direction made a unit vector, the intensity the card's times the sky's.
        EXPECT_FLOAT_EQ(m_rec.Constant(cards.Model(0), SKY_TOKEN_LIGHT_DIRECTION)[0], 1);
        // While post-processing draws its own sun the sun card is hidden.
        m_rec.postDrawsSun = true;
        Render(&cards, 0.1f, 1);
        EXPECT_FALSE(m_rec.Model(cards.Model(1)).visible);
        EXPECT_TRUE(m_rec.Model(cards.Model(0)).visible);
        // Disabling hides the models at once, with no frame in between.
        cards.SetEnabled(false);
        EXPECT_FALSE(m_rec.Model(cards.Model(0)).visible);
    }
    EXPECT_EQ(m_context.SharedTextureReferences(), 0u);
    ExpectAllReleased();
}

// One material serves a whole phase. Full day and full night use a single texture, and any time
// between them uses a material with the day texture first and the night texture second.
TEST_F(SkyCardsTest, TexturesChangeOnlyBetweenDayBlendAndNight) {
    EnvSkyCard card = Card();
    card.day.texture = u"sun.tex";
    m_context.Global()->SkyCards().Add(card);
    EnvSkyCards cards(&m_context, m_context.Global());
    Render(&cards, 0.1f, 1);
    EXPECT_EQ(m_rec.TextureNames(cards.Model(0)), std::vector<std::u16string>{u"sun.tex"});
    // The count is the baseline: a second frame in the same phase must leave it as it is.
    const size_t made = m_rec.materials.size();
    Render(&cards, 0.1f, 1);
    EXPECT_EQ(m_rec.materials.size(), made);
    // Both 0.7 and 0.3 lie in the blend phase, so the two frames together make one new material.
    Render(&cards, 0.1f, 0.7f);
    Render(&cards, 0.1f, 0.3f);
    EXPECT_EQ(m_rec.materials.size(), made + 1);
    const skytest::FakeMaterial& blend = m_rec.Material(m_rec.Model(cards.Model(0)).material);
    EXPECT_EQ(blend.builtin, &MapSkyBuiltinMaterial(MAP_SKY_MAT_CARD_BLEND));
    ASSERT_EQ(blend.textures.size(), 2u);
    EXPECT_EQ(m_rec.Texture(blend.textures[0]).name, u"sun.tex");
    EXPECT_EQ(m_rec.Texture(blend.textures[1]).colour, 0x00000000u);  // the second default
    Render(&cards, 0.1f, 0);
    EXPECT_EQ(m_rec.Material(m_rec.Model(cards.Model(0)).material).builtin,
              &MapSkyBuiltinMaterial(MAP_SKY_MAT_CARD_NIGHT));
    // The night set names no texture, so at full night the second default is used alone.
    EXPECT_EQ(m_rec.Texture(m_rec.Material(m_rec.Model(cards.Model(0)).material).textures[0]).colour, 0x00000000u);
}

// Above g = 0.5 the day flare is in use and below it the night flare, which is made only when the
// switch comes. The opacity is the visible share times the distance of g from 0.5, scaled to reach
// 1 at either end, so the swap happens while nothing shows.
TEST_F(SkyCardsTest, FlaresSwitchAtHalfDayAndFadeOutThere) {
    EnvSkyCard card = Card();
    card.dayFlare = Flare(0x80112233);
    card.nightFlare = Flare(0xFF445566);
    card.dayFlare.fadeBand[0] = 0.7f;
    m_context.Global()->SkyCards().Add(card);
    EnvSkyCards cards(&m_context, m_context.Global());
    Render(&cards, 0.1f, 0.6f);
    ASSERT_NE(cards.FlareModel(0), nullptr);
    EXPECT_TRUE(cards.FlareIsDay(0));
    ASSERT_EQ(m_rec.flares.size(), 1u);
    const MapSkyFlareSprite& sprite = m_rec.flares[0].sprites[0];
    EXPECT_EQ(sprite.rows, 2u);
    EXPECT_EQ(sprite.columns, 3u);
    EXPECT_EQ(sprite.startFrame, 1u);
    EXPECT_EQ(sprite.red, 0x11);
    EXPECT_EQ(sprite.blue, 0x33);
    // In numbers, 128 x 0.5 = 64.
    EXPECT_EQ(sprite.alpha, 0x40);  // 0x80 x the opacity factor 0.5
    EXPECT_FLOAT_EQ(m_rec.Constant(cards.FlareModel(0), SKY_TOKEN_FLARE_FADE)[0], 0.7f);
    // The occlusion octagon: nine vertices round the centre, eight triangles.
    const skytest::FakeModel& query = m_rec.Model(cards.QueryModel(0, 0));
    EXPECT_TRUE(query.desc.occlusionQuery);
    // A vertex here is just a position: three floats, 12 bytes.
    EXPECT_EQ(query.vertices.size(), 9 * 12u);
    EXPECT_EQ(query.indices.size(), 24u);
    EXPECT_EQ(m_rec.Material(query.material).flags, 0x8410000u);
    EXPECT_EQ(m_rec.Material(m_rec.Model(cards.QueryModel(0, 1)).material).flags, 0x8400000u);
    // Half the octagon seen: half the opacity, scaled by how far g is from 0.5.
    m_rec.Model(cards.QueryModel(0, 0)).pixels = 100;
    // The second query divided by the first is the visible share, 50 / 100 = 0.5. At g = 1 the
    // time factor is 1 and leaves it at 0.5, and at g = 0.5 the factor is 0.
    m_rec.Model(cards.QueryModel(0, 1)).pixels = 50;
    Render(&cards, 0.1f, 1);
    EXPECT_FLOAT_EQ(cards.FlareOpacity(0), 0.5f);
    Render(&cards, 0.1f, 0.5f);
    EXPECT_FLOAT_EQ(cards.FlareOpacity(0), 0.0f);
    Render(&cards, 0.1f, 0.4f);
    EXPECT_FALSE(cards.FlareIsDay(0));
    // The night flare is a second record, and the day flare's record stays first in the list.
    EXPECT_EQ(m_rec.flares.size(), 2u);
    EXPECT_EQ(m_rec.flares[1].sprites[0].red, 0x44);
    // The flare sits far along the card's direction.
    EXPECT_NEAR(m_rec.flares[1].position[0], 25000, 1.0f);
}

TEST_F(SkyCardsTest, ScaleZeroShrinksTheCardAndTheSunFeedsTheLightRays) {
    EnvSkyCard card = Card();
    card.flags = SKY_CARD_SUN;
    // A scale of zero is raised to 0.0001, so the transform does not collapse to a zero column.
    // The first scale entry acts on the card's y axis.
    card.day.scale[0] = 0;
    card.day.latitude = card.night.latitude = 0.5f;
    m_context.Global()->SkyCards().Add(card);
    EnvSkyCard animated = Card();
    animated.flags = SKY_CARD_ANIMATED | SKY_CARD_FLIPBOOK;
    // A bit mask of texture inputs: 0x5 sets bits 0 and 2, so input 1 must get no transform.
    animated.texCoords = 0x5;
    animated.animTranslation[0] = 0.25f;
    animated.flipColumns = 2;
    animated.flipCount = 2;
    m_context.Global()->SkyCards().Add(animated);
    m_rec.postFeatures = SKY_POST_LIGHT_RAYS;
    m_rec.haveViewProjection = true;
    for (unsigned i = 0; i < 4; ++i)
        m_rec.viewProjection[i * 5] = 1;  // identity: clip space is world space
    // This replaces the 1 just set in the last diagonal entry. Clip w becomes 30000 for any point,
    // so the sun's x is 17677.67 / 30000 = 0.589, which maps from -1..1 to 0.795 on the screen.
    m_rec.viewProjection[15] = 30000;
    EnvSkyCards cards(&m_context, m_context.Global());
    Render(&cards, 0.1f, 1, {0, 0, 0});
    const skytest::FakeModel& m = m_rec.Model(cards.Model(0));
    // Column 1 of the transform carries the y scale of the card.
    const float length = std::sqrt(m.transform[1] * m.transform[1] + m.transform[5] * m.transform[5] +
                                   m.transform[9] * m.transform[9]);
    EXPECT_NEAR(length, 0.0001f, 1e-7f);
    // The sun at 45 degrees up straight ahead: x = 25000 cos 45, y = 0, z = -25000 sin 45.
    EXPECT_NEAR(m_rec.sunPosition[0], 25000 * 0.70710678f / 30000 * 0.5f + 0.5f, 1e-4f);
    EXPECT_NEAR(m_rec.sunPosition[1], 0.5f, 1e-4f);
    // The animated card: texture inputs 0 and 2 take the transform; one second into the book shows frame 1.
    Render(&cards, 1.0f, 1, {0, 0, 0});
    const skytest::FakeModel& a = m_rec.Model(cards.Model(1));
    EXPECT_EQ(a.textureTransforms.count(0), 1u);
    EXPECT_EQ(a.textureTransforms.count(1), 0u);
    EXPECT_EQ(a.textureTransforms.count(2), 1u);
    // The translation adds up over both frames: 0.25 x 1.0 plus 0.25 x 0.1. The -0.5 comes from
    // turning and scaling about the texture's middle.
    EXPECT_FLOAT_EQ(a.textureTransforms.at(0)[2], 0.25f + 0.025f - 0.5f);
    // After 1.1 seconds the right one of two columns shows, whose left edge is 0.5, and the next
    // frame wraps to the left one at 0.
    EXPECT_FLOAT_EQ(a.constants.at(SKY_TOKEN_CARD_FRAME)[0], 0.5f);
    EXPECT_FLOAT_EQ(a.constants.at(SKY_TOKEN_CARD_NEXT_FRAME)[0], 0.0f);
}

}  // namespace
}  // namespace skycardstest
