/*
 * Checks the cloud disc mesh, the sort order of the layers and the values their models receive.
 * BuildMesh is tested alone, as it needs no renderer; the other tests give layers to the global
 * environment, build EnvCloudLayers over it and read the recorder after Update. Layers must be set
 * before that object is built, and it must be gone before references are counted. Height is
 * negative z throughout, so a camera at z = -250 is 250 up.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Engine/Map/Env/EnvData.h"
#include "Engine/Map/Sky/SkyClouds.h"
#include "Engine/Map/Sky/SkyCommon.h"
#include "tests/Engine/Map/Sky/SkyFakeHooks.h"

namespace skycloudstest {
namespace {

using skytest::SkyTest;

// The columns differ between day and night so that a mean cannot be mistaken for either end, and
// the water group's 7.0 occurs nowhere else.
EnvCloudLayer Layer(float altitude, float extent, const char16_t* texture = nullptr) {
    EnvCloudLayer layer = {};
    layer.altitude = altitude;
    layer.extent = extent;
    layer.scale = 1;
    layer.texture = texture;
    layer.groups[MAP_ENV_GROUP_DAY] = {1.0f, 0.8f, 0.1f, 2.0f, {100, 0}};
    layer.groups[MAP_ENV_GROUP_NIGHT] = {0.2f, 0.4f, 0.3f, 1.0f, {0, 50}};
    layer.groups[MAP_ENV_GROUP_WATER] = {7.0f, 0.5f, 0.5f, 0.5f, {0, 0}};
    return layer;
}

TEST(SkyCloudMeshTest, DiscBytesFadeFromTheCentreToTheRim) {
    TArray<SkyCloudVertex> vertices;
    TArray<uint16_t> indices;
    // Ten cells a side give 11 x 11 = 121 vertices and 10 x 10 x 6 = 600 indices. The grid spans
    // -0.5 to 0.5 in steps of 0.1, and vertex 60 is row 5, column 5.
    EnvCloudLayers::BuildMesh(0.5f, 10, &vertices, &indices);
    ASSERT_EQ(vertices.Count(), 121u);
    ASSERT_EQ(indices.Count(), 600u);
    EXPECT_EQ(vertices[60].fade[0], 255);  // the centre
    // The four corners and the middles of the four sides. The corners lie about 0.707 from the
    // centre, beyond the radius, where the formula goes negative and has to be held at 0 before it
    // becomes a byte.
    for (const unsigned rim : {0u, 5u, 10u, 55u, 65u, 110u, 115u, 120u})
        for (const uint8_t b : vertices[rim].fade)
            EXPECT_EQ(b, 0) << rim;
    // (1 - (r / 0.5)^4) x 255, truncated, two steps along a row from the centre.
    EXPECT_EQ(vertices[62].fade[3], static_cast<uint8_t>((1.0f - std::pow(0.4f, 4.0f)) * 255.0f));
    // Vertex 12 is row 1, column 1, one step in from the corner on both axes: -0.5 + 0.1 = -0.4.
    EXPECT_FLOAT_EQ(vertices[12].position[0], -0.4f);
    EXPECT_FLOAT_EQ(vertices[12].position[1], -0.4f);
    // Cell (0, 0): (A, B, C) and (B, C, D), rows of 11.
    const uint16_t first[6] = {0, 1, 11, 1, 11, 12};
    for (unsigned i = 0; i < 6; ++i)
        EXPECT_EQ(indices[i], first[i]);
}

class SkyCloudsTest : public SkyTest {};

// The sort keys start at 1000 for the layer with the greatest height difference. At height 250 the
// layer at 300 is 50 away and the one at 100 is 150 away, so the second in the list comes first.
TEST_F(SkyCloudsTest, TheLayerFarthestFromTheCameraHeightSortsFirst) {
    EnvContext context;
    EnvEnvironment& env = *context.Global();
    TArray<EnvCloudLayer> layers;
    layers.Add(Layer(300, 0));
    layers.Add(Layer(100, 0));
    env.SetClouds(layers);
    {
        EnvCloudLayers clouds(&context, &env);
        const float light[3] = {0, 0, 2}, colour[3] = {1, 1, 1};
        clouds.Update(0.1f, EnvSky{}, 1, light, colour, {0, 0, -250});
        EXPECT_EQ(m_rec.Model(clouds.Model(1)).sortKeys.at(0), 1000u);  // altitude 100, 150 away
        EXPECT_EQ(m_rec.Model(clouds.Model(0)).sortKeys.at(0), 1001u);
        // Seen from sea level the order turns round.
        clouds.Update(0.1f, EnvSky{}, 1, light, colour, {0, 0, -50});
        // At height 50 the distances are 250 and 50, so the first layer now has the lower key.
        EXPECT_EQ(m_rec.Model(clouds.Model(0)).sortKeys.at(0), 1000u);
        EXPECT_EQ(m_rec.Model(clouds.Model(1)).sortKeys.at(0), 1001u);
    }
    ExpectAllReleased();
}

TEST_F(SkyCloudsTest, DiscsSpanTheirExtentAndBlendDayNightAndWaterValues) {
    EnvContext context;
    context.SetViewDistance(1000);
    // At half day a blended value is the plain mean of day and night, for example (1.0 + 0.2) / 2
    // = 0.6.
    context.SetTimeOfDay(0.5f);
    EnvEnvironment& env = *context.Global();
    TArray<EnvCloudLayer> layers;
    layers.Add(Layer(500, 0));
    layers.Add(Layer(800, 1, u"clouds/high.tex"));
    env.SetClouds(layers);
    EnvSky sky = {};
    sky.dayLightIntensity = 2;
    sky.nightLightIntensity = 1;
    {
        EnvCloudLayers clouds(&context, &env);
        const float light[3] = {0, 0, -3}, colour[3] = {0.5f, 0.6f, 0.7f};
        clouds.Update(1.0f, sky, 0.5f, light, colour, {10, 20, -30});
        const skytest::FakeModel& low = m_rec.Model(clouds.Model(0));
        const skytest::FakeModel& high = m_rec.Model(clouds.Model(1));
        // The disc's diameter is twice the view distance, 2000, times a share that grows with the
        // extent: 0.5925 at extent 0 and 1 at extent 1.
        EXPECT_FLOAT_EQ(low.transform[0], 0.5925f * 2000);
        EXPECT_FLOAT_EQ(high.transform[0], 2000);
        EXPECT_FLOAT_EQ(high.transform[3], 10);
        EXPECT_FLOAT_EQ(high.transform[7], 20);
        // The disc follows the camera in x and y but keeps its own altitude; the camera's z of -30
        // plays no part.
        EXPECT_FLOAT_EQ(high.transform[11], -800);
        // The day and night means, the density times the intensity.
        EXPECT_FLOAT_EQ(high.constants.at(SKY_TOKEN_CLOUD_PLACE)[3], 0.6f);
        EXPECT_FLOAT_EQ(high.constants.at(SKY_TOKEN_CLOUD_BODY)[1], 0.6f * 0.5f);
        EXPECT_FLOAT_EQ(high.constants.at(SKY_TOKEN_LIGHT_DIRECTION)[2], -1);
        // Two means multiplied: the layer's 2.0 and 1.0 give 1.5, and so do the sky's day and
        // night light intensities 2 and 1.
        EXPECT_FLOAT_EQ(high.constants.at(SKY_TOKEN_LIGHT_COLOUR)[3], 1.5f * 1.5f);
        // Scrolled by the mean wind over the diameter.
        EXPECT_FLOAT_EQ(clouds.OffsetU(1), 50.0f / 2000);
        EXPECT_FLOAT_EQ(clouds.OffsetV(1), 25.0f / 2000);
        // The camera's x over the diameter is added to the scroll, 0.025 + 0.005 = 0.03, so the
        // pattern stays put in the world while the disc moves with the camera.
        EXPECT_FLOAT_EQ(high.constants.at(SKY_TOKEN_CLOUD_PLACE)[0], 50.0f / 2000 + 10.0f / 2000);
        // A layer without a texture shows the shared invalid texture, the other its file.
        EXPECT_EQ(m_rec.Texture(m_rec.Material(low.material).textures[0]).colour, 0xFFFF00FFu);
        EXPECT_EQ(m_rec.TextureNames(clouds.Model(1))[0], u"clouds/high.tex");
        EXPECT_EQ(m_rec.Material(low.material).builtin, &MapSkyBuiltinMaterial(MAP_SKY_MAT_CLOUD));
        EXPECT_EQ(m_rec.Material(low.material).flags, 0x86000u);
        EXPECT_EQ(m_rec.Material(low.material).sortOrder, 9u);
        // Under water (z > 0) the water group holds whatever the time.
        clouds.Update(0.0f, sky, 1, light, colour, {0, 0, 1});
        EXPECT_FLOAT_EQ(m_rec.Model(clouds.Model(0)).constants.at(SKY_TOKEN_CLOUD_PLACE)[3], 7.0f);
        // Only the layer without a texture holds the shared one.
        EXPECT_EQ(context.SharedTextureReferences(), 1u);
    }
    EXPECT_EQ(context.SharedTextureReferences(), 0u);
    ExpectAllReleased();
}

}  // namespace
}  // namespace skycloudstest
