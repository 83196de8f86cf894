#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Engine/Map/Env/EnvData.h"
#include "Engine/Map/Env/EnvImport.h"
#include "Engine/Map/Format/MapFormat.h"
#include "Engine/Map/Format/MapFormatEnv.h"
#include "Engine/Map/Format/MapWriter.h"
#include "Services/Packfile/Packfile.h"
#include "tests/Engine/Map/Env/EnvTestChunk.h"
#include "tests/Engine/Map/MapTestFiles.h"

namespace envupgradetest {
namespace {

TEST(EnvUpgradeTest, EveryKeptVersionReachesTheCurrentOneWithItsStepsApplied) {
    for (unsigned version = MAP_ENV_OLDEST_VERSION; version <= MAP_ENV_VERSION; ++version) {
        IPackFile* pack = maptest::OpenTestPack(envtest::OldEnvFile(version));
        ASSERT_NE(pack, nullptr) << version;
        ASSERT_EQ(pack->GetChunkVersion(MAP_CHUNK_ENV), static_cast<int>(MAP_ENV_VERSION)) << version;
        EnvContext context;
        ASSERT_TRUE(EnvImportData(&context, pack, maptest::Identity())) << version;
        const EnvEnvironment* global = context.Global();
        const EnvEnvironment* local = context.FindEnvironment(7);
        ASSERT_NE(local, nullptr);
        for (const EnvEnvironment* env : {global, local}) {
            const EnvLighting& l = env->Lighting(0);
            EXPECT_FLOAT_EQ(l.intensities[0], 2.0f) << version;
            if (version <= 70) {
                // The step to 71 gives every lighting entry a white back light of 1.
                EXPECT_FLOAT_EQ(l.backlightIntensity, 1.0f) << version;
                EXPECT_FLOAT_EQ(l.backlightColor.r, 1.0f) << version;
                EXPECT_FLOAT_EQ(l.backlightColor.b, 1.0f) << version;
            } else {
                EXPECT_FLOAT_EQ(l.backlightIntensity, 7.0f) << version;
                EXPECT_FLOAT_EQ(l.backlightColor.r, 30 / 255.0f) << version;
            }
            const EnvEffect& e = env->Effect(0);
            if (version < 75)
                EXPECT_EQ(std::vector<float>({e.ssaoAmount, e.ssaoBrighten, e.ssaoContrast, e.ssaoSunScale}),
                          std::vector<float>({3.0f, 0.2f, 1.0f, 0.5f}))
                    << version;
            else
                EXPECT_FLOAT_EQ(e.ssaoAmount, 9.0f);
        }
        // The frame rate becomes a float at 70, carried for the global record only.
        ASSERT_EQ(global->ParticleFields().Count(), 1u);
        ASSERT_EQ(local->ParticleFields().Count(), 1u);
        EXPECT_FLOAT_EQ(global->ParticleFields()[0].texFPS, 12.0f) << version;
        EXPECT_FLOAT_EQ(local->ParticleFields()[0].texFPS, version < 70 ? 0.0f : 12.0f) << version;
        pack->Release();
    }
}

TEST(EnvUpgradeTest, VersionsWithoutALayoutAreDroppedAndTheImportFails) {
    for (const unsigned version : {28u, 65u}) {
        IPackFile* pack = maptest::OpenTestPack(
            envtest::OldEnvChunk<PackMapEnvDataLightingV66, PackMapEnvDataPFieldV66>().File(version, PACK_MAP_ENVIRONMENT_V66));
        ASSERT_NE(pack, nullptr);
        EXPECT_LT(pack->GetChunkVersion(MAP_CHUNK_ENV), 0) << version;
        EnvContext context;
        EXPECT_FALSE(EnvImportData(&context, pack, maptest::Identity()));
        pack->Release();
    }
}

}  // namespace
}  // namespace envupgradetest
