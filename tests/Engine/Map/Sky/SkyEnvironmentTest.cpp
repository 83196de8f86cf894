#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "Engine/Map/Env/EnvData.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapModule.h"
#include "Engine/Map/Sky/SkyEnvironment.h"
#include "Engine/Map/Sky/SkyMaterials.h"
#include "tests/Engine/Map/MapTestFiles.h"
#include "tests/Engine/Map/MapTestModules.h"
#include "tests/Engine/Map/Sky/SkyFakeHooks.h"
#include "tests/Engine/Map/Sky/SkyStarFile.h"
#include "tests/Support/TestPlatformStartup.h"
#include "tests/Support/TestTempFolder.h"

namespace skyenvtest {
namespace {

// A test map through the environment module: its global environment has
// clouds, two particle fields and two sky cards, so all three are live at
// full weight when no zone covers the camera.
class SkyEnvironmentTest : public skytest::SkyTest {
protected:
    void SetUp() override {
        SkyTest::SetUp();
        TestPlatformStartup();
        maptest::RegisterTestModules();
    }

    // The models made so far whose first material was built in as one of
    // [first, last].
    unsigned ModelsOf(MapSkyMaterialId first, MapSkyMaterialId last) {
        unsigned n = 0;
        for (skytest::FakeModel& model : m_rec.models) {
            if (!model.desc.material)
                continue;
            const MapSkyMaterial* builtin = m_rec.Material(model.desc.material).builtin;
            for (unsigned id = first; id <= last; ++id)
                n += builtin == &MapSkyBuiltinMaterial(static_cast<MapSkyMaterialId>(id));
        }
        return n;
    }
    std::vector<skytest::FakeModel*> CardModels() {
        std::vector<skytest::FakeModel*> cards;
        for (skytest::FakeModel& model : m_rec.models)
            if (model.desc.material &&
                m_rec.Material(model.desc.material).builtin == &MapSkyBuiltinMaterial(MAP_SKY_MAT_CARD_NIGHT))
                cards.push_back(&model);
        return cards;
    }
};

TEST_F(SkyEnvironmentTest, TheModuleMakesTheLiveSkyObjectsAdvancesBoxAndStarsAndReleasesAllWithTheMap) {
    CTestTempFolder folder;
    const std::vector<uint8_t> stars = skytest::StarFileBytes({{0, 0.3f, 0, 0.01f, 0, 0.01f}}, 1, u"stars.tex");
    std::ofstream(folder.Path() + "/stars.pack", std::ios::binary)
        .write(reinterpret_cast<const char*>(stars.data()), static_cast<std::streamsize>(stars.size()));
    const std::u16string starName = folder.Wide("stars.pack");

    CMap* map = maptest::LoadTestMap(maptest::WriteTestMap(1));
    ASSERT_NE(map, nullptr);
    auto* context = static_cast<EnvContext*>(map->GetModule(MAP_MODULE_ENVIRONMENT));
    ASSERT_NE(context, nullptr);
    const auto* sky = static_cast<const CSkyEnvironment*>(context->Sky());
    ASSERT_NE(sky, nullptr);
    // The chunk's star file is a name of the game's folders: point it at
    // one written here before the first frame reads it.
    EnvSkyModeTextures names = context->SkyModeTextures();
    names.starFile = starName.c_str();
    context->SetSkyModeTextures(names);
    // Nothing is made before the first frame.
    EXPECT_EQ(m_rec.models.size(), 0u);

    context->SetTimeOfDay(0.25f);
    map->Update(0.033f, {0, 0, -100}, {10, 0, -100}, {0, 0, -1});
    const EnvEnvironment* global = context->Global();
    EXPECT_TRUE(global->CloudsLive());
    EXPECT_TRUE(global->ParticleFieldsLive());
    EXPECT_TRUE(global->SkyCardsLive());
    for (unsigned channel = 0; channel < ENV_RENDER_CHANNELS; ++channel)
        EXPECT_NE(global->Instance(static_cast<EnvChannel>(channel)), nullptr) << channel;
    EXPECT_GT(ModelsOf(MAP_SKY_MAT_CLOUD, MAP_SKY_MAT_CLOUD), 0u);
    EXPECT_GT(ModelsOf(MAP_SKY_MAT_PARTICLE, MAP_SKY_MAT_PARTICLE_LAST), 0u);
    EXPECT_EQ(CardModels().size(), 2u);
    EXPECT_GT(ModelsOf(MAP_SKY_MAT_BOX_SINGLE, MAP_SKY_MAT_BOX_FADE), 0u);
    ASSERT_NE(sky->Stars().Model(), nullptr);
    EXPECT_EQ(ModelsOf(MAP_SKY_MAT_STARS, MAP_SKY_MAT_STARS), 1u);

    // The box and the stars follow the camera and the time of day.
    const float blendAtQuarter = sky->Box().Blend();
    context->SetTimeOfDay(0.75f);
    map->Update(0.033f, {500, 0, -100}, {510, 0, -100}, {0, 0, -1});
    EXPECT_NE(sky->Box().Blend(), blendAtQuarter);
    const skytest::FakeModel& starModel = m_rec.Model(sky->Stars().Model());
    EXPECT_FLOAT_EQ(starModel.transform[3], 510);
    EXPECT_FLOAT_EQ(starModel.transform[11], -100);

    // The sky-card setting reaches the global environment's cards: off
    // hides both, and they stay hidden through the frames; on shows them.
    const std::vector<skytest::FakeModel*> cards = CardModels();
    ASSERT_EQ(cards.size(), 2u);
    context->SetSkyCardsEnabled(false);
    map->Update(0.033f, {500, 0, -100}, {510, 0, -100}, {0, 0, -1});
    for (const skytest::FakeModel* card : cards)
        EXPECT_FALSE(card->visible);
    context->SetSkyCardsEnabled(true);
    for (const skytest::FakeModel* card : cards)
        EXPECT_TRUE(card->visible);

    const unsigned madeBeforeFrames = static_cast<unsigned>(m_rec.models.size());
    for (int frame = 0; frame < 5; ++frame)
        map->Update(0.033f, {500, 0, -100}, {510, 0, -100}, {0, 0, -1});
    // Frames reuse what the first one made.
    EXPECT_EQ(m_rec.models.size(), madeBeforeFrames);
    EXPECT_GT(m_rec.Live(), 0);

    MapDestroy(map);
    ExpectAllReleased();
}

}  // namespace
}  // namespace skyenvtest
