/*
 * Checks that an environment chunk of an older version is brought to the current one when its pack
 * is opened, and that the import reads the result. Each test builds a file with OldEnvChunk, opens
 * it through maptest::OpenTestPack, and looks at the imported EnvContext or at the locked chunk
 * itself. A refused chunk shows as a negative chunk version.
 */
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
#include "tests/Engine/Map/MapPackedValue.h"
#include "tests/Engine/Map/MapTestFiles.h"

namespace envupgradetest {
namespace {

TEST(EnvUpgradeTest, EveryKeptVersionReachesTheCurrentOneWithItsStepsApplied) {
    for (unsigned version = MAP_ENV_OLDEST_VERSION; version <= MAP_ENV_VERSION; ++version) {
        IPackFile* pack = maptest::OpenTestPack(envtest::OldEnvFile(version));
        ASSERT_NE(pack, nullptr) << version;
        // The upgrade has already run by the time the pack is open, so the current version is
        // reported whatever was written.
        ASSERT_EQ(pack->GetChunkVersion(MAP_CHUNK_ENV), static_cast<int>(MAP_ENV_VERSION)) << version;
        EnvContext context;
        ASSERT_TRUE(EnvImportData(&context, pack, maptest::Identity())) << version;
        const EnvEnvironment* global = context.Global();
        const EnvEnvironment* local = context.FindEnvironment(7);
        ASSERT_NE(local, nullptr);
        // Both records were filled with the same values, so the same expectations hold for both,
        // apart from the frame rate checked after the loop.
        for (const EnvEnvironment* env : {global, local}) {
            const EnvLighting& l = env->Lighting(0);
            EXPECT_FLOAT_EQ(l.intensities[0], 2.0f) << version;
            if (version <= 70) {
                // The step to 71 gives every lighting entry a white back light of 1.
                EXPECT_FLOAT_EQ(l.backlightIntensity, 1.0f) << version;
                EXPECT_FLOAT_EQ(l.backlightColor.r, 1.0f) << version;
                EXPECT_FLOAT_EQ(l.backlightColor.b, 1.0f) << version;
            } else {
                // From 71 on the file has its own back light, an intensity of 7 and the bytes {10,
                // 20, 30}, which must come through unchanged. Red is the third byte, hence 30.
                EXPECT_FLOAT_EQ(l.backlightIntensity, 7.0f) << version;
                EXPECT_FLOAT_EQ(l.backlightColor.r, 30 / 255.0f) << version;
            }
            const EnvEffect& e = env->Effect(0);
            // Every older version held 9 in all four members. The step to 75 overwrites them, and
            // only a chunk written as 75 keeps its 9.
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
        // Below 70 the local field arrives with a rate of 0 although the file said 12.
        EXPECT_FLOAT_EQ(local->ParticleFields()[0].texFPS, version < 70 ? 0.0f : 12.0f) << version;
        pack->Release();
    }
}

TEST(EnvUpgradeTest, VersionsWithoutALayoutAreDroppedAndTheImportFails) {
    // The records are laid out as version 66 both times and only the stamped number is outside the
    // kept range, so the refusal comes from the number.
    for (const unsigned version : {28u, 63u}) {
        IPackFile* pack = maptest::OpenTestPack(
            envtest::OldEnvChunk<PackMapEnvDataLightingV66, PackMapEnvDataPFieldV66>().File(version, PACK_MAP_ENVIRONMENT_V66));
        ASSERT_NE(pack, nullptr);
        EXPECT_LT(pack->GetChunkVersion(MAP_CHUNK_ENV), 0) << version;
        EnvContext context;
        EXPECT_FALSE(EnvImportData(&context, pack, maptest::Identity()));
        pack->Release();
    }
}

// Local records of the old layout (version 64): one per old zone type, each
// with its shape in fields of its own.
TEST(EnvUpgradeTest, OldZoneFieldsBecomeTheShapeOfTheirType) {
    using Chunk = envtest::OldEnvChunk<PackMapEnvDataLightingV64, PackMapEnvDataPFieldV66, PackMapEnvDataLocalOldShapeT>;
    // The old numbering differs from the current one: 0 was a cylinder, 1 a prism and 2 a sphere,
    // where now 0 is a sphere, 1 a cylinder and 2 a prism. A type copied without translation would
    // give the wrong shape here.
    const struct {
        uint8_t type;
        unsigned kind;  // of the imported shape; 99: none
    } cases[] = {{0, MAP_SHAPE_CYLINDER}, {1, MAP_SHAPE_EXTRUDED_POLYGON}, {2, MAP_SHAPE_SPHERE}, {3, 99}};
    float outline[4][2] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    for (const auto& c : cases) {
        Chunk chunk;
        auto& local = chunk.local;
        local.type = c.type;
        const float center[3] = {50, 50, 0}, zRange[2] = {10, 30};
        std::memcpy(local.center, center, sizeof(center));
        std::memcpy(local.zRange, zRange, sizeof(zRange));
        local.fadeHorizInner = 5;
        local.fadeHorizOuter = 40;
        // Set for every type, not just the prism; the upgraded sphere and cylinder are expected to
        // have the four vertices as well.
        local.vertexCount = 4;
        local.vertexArray = outline;
        // Both records start with 7, so the 255 found later in the local one can only come from
        // the upgrade.
        chunk.nightMods[0][1] = chunk.nightMods[1][1] = 7;
        IPackFile* pack = maptest::OpenTestPack(chunk.File(64, PACK_MAP_ENVIRONMENT_V64));
        ASSERT_EQ(pack->GetChunkVersion(MAP_CHUNK_ENV), static_cast<int>(MAP_ENV_VERSION));
        // The pointer, and everything reached through it, is used only up to the UnlockChunk
        // below.
        const auto* env = static_cast<const PackMapEnvironmentV75*>(
            MapLockChunk(pack, MAP_CHUNK_ENV, MAP_ENV_VERSION, sizeof(PackMapEnvironmentV75)));
        ASSERT_NE(env, nullptr);
        const PackMapEnvDataLocalV75& upgraded = env->dataLocalArray[0];
        // Every local environment's night modifiers become 255, the global's stay.
        EXPECT_EQ(EnvLoad(&upgraded.nightMods[1]), 0xFF);
        EXPECT_EQ(EnvLoad(&env->dataGlobal->nightMods[1]), 7);
        if (c.kind == 99) {
            EXPECT_EQ(Val(upgraded.shapeCount), 0u);
        } else {
            ASSERT_EQ(Val(upgraded.shapeCount), 1u);
            const PackMapEnvDataShapeV46& shape = upgraded.shapeArray[0];
            // A prism's centre z is the middle of the old range; every height its length.
            EXPECT_FLOAT_EQ(Val(shape.center[2]), c.type == 1 ? 20.0f : 0.0f) << +c.type;
            // For the range 10 to 30 the height is 30 - 10 = 20. The prism's centre checked above
            // is (10 + 30) / 2, which is 20 too, while the other types keep the 0 of the record.
            EXPECT_FLOAT_EQ(Val(shape.height), 20.0f);
            EXPECT_EQ(Val(shape.vertexCount), 4u);
            EXPECT_FLOAT_EQ(Val(shape.fadeHorizOuter), 40.0f);
        }
        pack->UnlockChunk(MAP_CHUNK_ENV);
        // The script-zone type survives the step; the shapes import by kind.
        EnvContext context;
        // A script zone has no shape to look at, so the import is left to the three shape types.
        if (c.type != 3) {
            // Old types 0 to 2 are shape zones of the new numbering.
            ASSERT_TRUE(EnvImportData(&context, pack, maptest::Identity())) << +c.type;
            const CMapShape* shape = context.FindEnvironment(7)->Shape();
            ASSERT_NE(shape, nullptr);
            EXPECT_EQ(static_cast<unsigned>(shape->QueryType()), c.kind);
        }
        pack->Release();
    }
    // An old type above 4 refuses the chunk.
    Chunk chunk;
    chunk.local.type = 5;
    IPackFile* pack = maptest::OpenTestPack(chunk.File(64, PACK_MAP_ENVIRONMENT_V64));
    EXPECT_LT(pack->GetChunkVersion(MAP_CHUNK_ENV), 0);
    pack->Release();
}

}  // namespace
}  // namespace envupgradetest
