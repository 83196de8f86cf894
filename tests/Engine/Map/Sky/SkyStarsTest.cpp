/*
 * Tests star fields at three depths. StarFileBytes writes a pack, Read hands it to SkyStarsRead,
 * and SkyStarsBuild turns the resulting SkyStarFile into quads whose positions, texture
 * coordinates and colours are checked. SkyStarsResolve is tested alone on plain strings. The last
 * test runs the whole path through EnvSkyStars with a real file on disk, where the star file named
 * in the context leads to a model and the day and night densities decide whether it shows.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "Engine/Map/Env/EnvData.h"
#include "Engine/Map/Sky/SkyCommon.h"
#include "Engine/Map/Sky/SkyStars.h"
#include "Services/Random/RandomGenerators.h"
#include "tests/Engine/Map/Sky/SkyFakeHooks.h"
#include "tests/Engine/Map/Sky/SkyStarFile.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestPlatformStartup.h"
#include "tests/Support/TestTempFolder.h"

namespace skystarstest {
namespace {

using skytest::SkyTest;

constexpr float PI = 3.14159265f;

using skytest::StarFileBytes;

// The pack is released before the caller looks at the file, so SkyStarFile must hold its stars and
// texture name without leaning on the pack. The null check returns early because EXPECT_NE records
// a failure but does not stop the function.
bool Read(const std::vector<uint8_t>& bytes, SkyStarFile* file) {
    IPackFile* pack = PackFileCreate(0, static_cast<uint32_t>(bytes.size()), bytes.data());
    EXPECT_NE(pack, nullptr);
    if (!pack)
        return false;
    const bool ok = SkyStarsRead(pack, file);
    pack->Release();
    return ok;
}

float Length(const float p[3]) { return std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]); }

TEST(SkyStarFileTest, StarsReadBackAndBecomeQuadsOnTheSphere) {
    // Each star is azimuth, elevation, then the texture rectangle as u from, u to, v from, v to.
    // The rectangle also sets the quad's size, so star 0 is twice as high as it is wide.
    const std::vector<PackSkyStarV0> stars = {{0, 0, 0.0f, 0.01f, 0.0f, 0.02f}, {0, PI / 2, 0.5f, 0.51f, 0.5f, 0.51f},
                                              {PI / 2, 0, 0.2f, 0.21f, 0.2f, 0.21f}};
    SkyStarFile file;
    ASSERT_TRUE(Read(StarFileBytes(stars, 0.5f, u"stars.tex"), &file));
    ASSERT_EQ(file.stars.Count(), 3u);
    EXPECT_EQ(file.scale, 0.5f);
    EXPECT_EQ(std::u16string(file.texture), u"stars.tex");
    EXPECT_EQ(file.stars[1].elevation, PI / 2);
    TArray<SkyStarVertex> v;
    TArray<uint16_t> indices;
    const float distance = 6000;
    SkyStarsBuild(file, distance, &v, &indices);
    ASSERT_EQ(v.Count(), 12u);
    ASSERT_EQ(indices.Count(), 18u);
    // Both triangles share the edge 5-6. The order differs from the particle quads, which use 4,
    // 5, 6, 6, 5, 7.
    const uint16_t second[6] = {4, 5, 6, 5, 6, 7};
    for (unsigned i = 0; i < 6; ++i)
        EXPECT_EQ(indices[6 + i], second[i]);
    // Star 0 on the horizon straight ahead: (D, w, -h) with w = 0.01 x 0.5 x
    // 2500 = 12.5 and h = 25, pulled in to the distance.
    EXPECT_NEAR(Length(v[0].position), distance, 1e-2f);
    // Pulling a corner in scales all three coordinates alike, so their ratios still show the flat
    // quad. Unpulled, this corner would be about 6000.065 away, which the 0.01 tolerance above
    // would reject.
    EXPECT_FLOAT_EQ(v[0].position[1] / v[0].position[0], 12.5f / distance);
    EXPECT_FLOAT_EQ(v[0].position[2] / v[0].position[0], -25.0f / distance);
    // Corner 3 carries the far end of the rectangle, stored as half floats.
    EXPECT_EQ(v[3].uv[0], SkyHalf(0.01f));
    EXPECT_EQ(v[3].uv[1], SkyHalf(0.02f));
    // Star 1 straight overhead (z points down); star 2 a right angle round.
    for (unsigned c = 4; c < 8; ++c)
        EXPECT_NEAR(v[c].position[2], -distance, 0.1f);
    EXPECT_NEAR(std::fabs(v[8].position[1]), distance, 0.1f);
    // Every star's corners carry the same colours: the generator starts again for each.
    CRandom random(1337);
    const float r = random.NextFloat(), g = random.NextFloat(), b = random.NextFloat();
    for (unsigned star = 0; star < 3; ++star) {
        EXPECT_EQ(v[star * 4].bgra[0], static_cast<uint8_t>(std::lround(b * 255)));
        EXPECT_EQ(v[star * 4].bgra[1], static_cast<uint8_t>(std::lround(g * 255)));
        EXPECT_EQ(v[star * 4].bgra[2], static_cast<uint8_t>(std::lround(r * 255)));
        for (unsigned c = 1; c < 4; ++c)
            EXPECT_EQ(v[star * 4 + c].bgra[3] == 0, v[star * 4].bgra[3] == 0);
    }
    // A big star fades out (alpha 0) and its corners are pulled in to the distance.
    SkyStarFile big;
    // Half the texture at scale 4 gives 0.5 x 4 x 2500 = 5000 each way at a distance of 1000, so
    // an unpulled corner would be about 7141 away.
    big.scale = 4;
    big.stars.Add({0, 0, 0, 0.5f, 0, 0.5f});
    SkyStarsBuild(big, 1000, &v, &indices);
    for (const SkyStarVertex& corner : v) {
        EXPECT_NEAR(Length(corner.position), 1000, 1e-2f);
        EXPECT_EQ(corner.bgra[3], 0);
    }
}

TEST(SkyStarFileTest, OutsideCountsAndValuesAreCutWithALogLine) {
    CLogCapture log;
    // One star too many is cut by the count and star 3 is dropped for its NaN azimuth. That leaves
    // SKY_STARS_MAX - 1 and two log lines.
    std::vector<PackSkyStarV0> stars(SKY_STARS_MAX + 1, PackSkyStarV0{0.1f, 0.2f, 0, 0.01f, 0, 0.01f});
    stars[3].azimuth = std::nanf("");
    SkyStarFile file;
    ASSERT_TRUE(Read(StarFileBytes(stars, 1, nullptr), &file));
    EXPECT_EQ(file.stars.Count(), SKY_STARS_MAX - 1);
    EXPECT_EQ(CLogCapture::Take().size(), 2u);
    TArray<SkyStarVertex> v;
    TArray<uint16_t> indices;
    SkyStarsBuild(file, 100, &v, &indices);
    EXPECT_EQ(indices[indices.Count() - 1], static_cast<uint16_t>(v.Count() - 1));
    // A mirrored rectangle makes the fade grow without bound: alpha stays a byte.
    SkyStarFile mirrored;
    mirrored.scale = 1;
    mirrored.stars.Add({0, 0, 0.5f, -1e30f, 0, 1});
    SkyStarsBuild(mirrored, 100, &v, &indices);
    EXPECT_EQ(v[0].bgra[3], 255);
    // A scale that is not finite refuses the file; a pack without the chunk has none.
    EXPECT_FALSE(Read(StarFileBytes(stars, INFINITY, nullptr), &file));
    // The file still held stars from the first read, so a refused read has to clear it.
    EXPECT_EQ(file.stars.Count(), 0u);
    IPackFile* empty = PackFileCreateEmpty(PackFourCC("STRF"));
    EXPECT_FALSE(SkyStarsRead(empty, &file));
    empty->Release();
}

TEST(SkyStarFileTest, TheTextureIsFoundInTheStarFilesFolder) {
    char16_t out[ENV_NAME_CHARS];
    // The folder ends at the last separator; both kinds occur in this path. Without a separator
    // the texture name stands alone.
    SkyStarsResolve(u"maps/sky\\night/stars.pack", u"stars.tex", out);
    EXPECT_EQ(std::u16string(out), u"maps/sky\\night/stars.tex");
    SkyStarsResolve(u"stars.pack", u"stars.tex", out);
    EXPECT_EQ(std::u16string(out), u"stars.tex");
}

class SkyStarsTest : public SkyTest {
protected:
    void SetUp() override {
        SkyTest::SetUp();
        TestPlatformStartup();
    }
};

TEST_F(SkyStarsTest, TheFieldFollowsTheFocusAndHidesWithoutStarDensity) {
    CTestTempFolder folder;
    const std::vector<uint8_t> bytes = StarFileBytes({{0, 0.3f, 0, 0.01f, 0, 0.01f}}, 1, u"stars.tex");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // EnvSkyStars opens the file.
    std::ofstream(folder.Path() + "/stars.pack", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const std::u16string name = folder.Wide("stars.pack");
    EnvContext context;
    EnvSkyModeTextures names = {};
    // starFile is a bare pointer into name, so name has to outlive its use by the context.
    names.starFile = name.c_str();
    context.SetSkyModeTextures(names);
    EnvSky sky = {};
    sky.dayStarDensity = 0;
    sky.nightStarDensity = 0.8f;
    {
        EnvSkyStars stars(&context);
        stars.SetDistance(5000);
        // Half way between day and night the density is 0.5 x 0 + 0.5 x 0.8 = 0.4, the value
        // expected in the haze constant. At time 1 only the day density of 0 counts and the model
        // is hidden.
        context.SetTimeOfDay(0.5f);
        stars.Update(sky, {10, 20, -30});
        ASSERT_NE(stars.Model(), nullptr);
        const skytest::FakeModel& m = m_rec.Model(stars.Model());
        EXPECT_TRUE(m.visible);
        EXPECT_EQ(m.vertices.size(), 4 * sizeof(SkyStarVertex));
        // The transform is three rows of four, so elements 3, 7 and 11 hold the focus position.
        EXPECT_FLOAT_EQ(m.transform[3], 10);
        EXPECT_FLOAT_EQ(m.transform[11], -30);
        EXPECT_FLOAT_EQ(m.constants.at(SKY_TOKEN_HAZE)[3], 0.4f);
        EXPECT_EQ(m_rec.TextureNames(stars.Model())[0], folder.Wide("stars.tex"));
        EXPECT_EQ(m_rec.Material(m.material).builtin, &MapSkyBuiltinMaterial(MAP_SKY_MAT_STARS));
        context.SetTimeOfDay(1);
        stars.Update(sky, {10, 20, -30});
        EXPECT_FALSE(m_rec.Model(stars.Model()).visible);
    }
    // No star file, or one that cannot be read: no field.
    EnvSkyStars none(&context);
    names.starFile = u"/no/such/stars.pack";
    context.SetSkyModeTextures(names);
    none.Update(sky, {0, 0, 0});
    EXPECT_EQ(none.Model(), nullptr);
    // Unlike the field in the scope above, this one is still alive when ExpectAllReleased runs, so
    // it is released by hand.
    none.Release();
    ExpectAllReleased();
}

}  // namespace
}  // namespace skystarstest
