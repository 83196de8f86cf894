#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Engine/Map/Env/EnvData.h"
#include "Engine/Map/Env/EnvImport.h"
#include "Engine/Map/Format/MapFormat.h"
#include "Engine/Map/Format/MapFormatEnv.h"
#include "Engine/Map/Format/MapWriter.h"
#include "Services/Packfile/Packfile.h"
#include "tests/Engine/Map/MapPackedValue.h"
#include "tests/Engine/Map/MapTestFiles.h"

namespace envupgradetest {
namespace {

// A chunk of an old version: a global record and one script zone, each with
// one lighting group of one light, one effect and one particle field whose
// frame rate is 12.
template <class Lighting, class PField>
struct OldChunk {
    using Local = PackMapEnvDataLocalT<Lighting, PField>;
    using Global = PackMapEnvDataGlobalT<Lighting, PField>;
    PackMapEnvDataLightV75 light = {{1, 2, 3}, 2.0f, {1, 0, 0}};
    PackMapEnvDataLightV75* lights[1] = {&light};
    Lighting lighting[2] = {};
    PackMapEnvDataEffectV75 effect = {};
    PackMapEnvDataEffectV75* effects[2][1] = {{&effect}, {&effect}};
    PField field[2] = {};  // one per record: the writer keeps a shared record once
    PField* fields[2][1] = {{&field[0]}, {&field[1]}};
    uint8_t nightMods[3] = {1, 2, 3};
    PackMapEnvDataSkyModeTexV75 skyModes[4] = {};
    Local local = {};
    Global global = {};
    PackMapEnvironmentT<Local, Global> root = {};

    template <class Record>
    void Fill(Record* r, Lighting* l, unsigned i) {
        r->lightingCount = 1;
        r->lighting = l;
        r->effectCount = 1;
        r->effect = effects[i];
        r->particleFieldCount = 1;
        r->particleFields = fields[i];
        r->nightModCount = 3;
        r->nightMods = nightMods;
    }
    OldChunk() {
        for (Lighting& l : lighting) {
            l.lightCount = 1;
            l.lights = lights;
        }
        effect.ssaoAmount = 9;
        effect.ssaoBrighten = 9;
        effect.ssaoContrast = 9;
        effect.ssaoSunScale = 9;
        for (PField& f : field) {
            f.flags = 0x2;
            f.texFPS = 12;
        }
        Fill(&global, &lighting[0], 0);
        global.skyModeTexCount = 4;
        global.skyModeTex = skyModes;
        Fill(&local, &lighting[1], 1);
        local.type = 3;
        local.guid = 7;
        root = {1, &local, &global};
    }
    std::vector<uint8_t> File(unsigned version, const PackFieldDef* schema) {
        CMapWriter writer(1, 0);
        writer.WriteParams({{0, 0, 1000, 1000}, 0, {}});
        writer.WriteChunk(MAP_CHUNK_ENV, version, schema, &root);
        TArray<uint8_t> bytes;
        writer.WriteToBuffer(&bytes);
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }
};

std::vector<uint8_t> OldFile(unsigned version) {
    if (version <= 67)
        return OldChunk<PackMapEnvDataLightingV66, PackMapEnvDataPFieldV66>().File(version, PACK_MAP_ENVIRONMENT_V66);
    if (version <= 69)
        return OldChunk<PackMapEnvDataLightingV68, PackMapEnvDataPFieldV66>().File(version, PACK_MAP_ENVIRONMENT_V68);
    if (version == 70)
        return OldChunk<PackMapEnvDataLightingV68, PackMapEnvDataPFieldV75>().File(version, PACK_MAP_ENVIRONMENT_V70);
    OldChunk<PackMapEnvDataLightingV75, PackMapEnvDataPFieldV75> chunk;
    for (PackMapEnvDataLightingV75& l : chunk.lighting) {
        const uint8_t color[3] = {10, 20, 30};
        std::memcpy(l.backlightColor, color, 3);
        l.backlightIntensity = 7;
    }
    return chunk.File(version, PACK_MAP_ENVIRONMENT_V75);
}

TEST(EnvUpgradeTest, EveryKeptVersionReachesTheCurrentOneWithItsStepsApplied) {
    for (unsigned version = MAP_ENV_OLDEST_VERSION; version <= MAP_ENV_VERSION; ++version) {
        IPackFile* pack = maptest::OpenTestPack(OldFile(version));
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
            OldChunk<PackMapEnvDataLightingV66, PackMapEnvDataPFieldV66>().File(version, PACK_MAP_ENVIRONMENT_V66));
        ASSERT_NE(pack, nullptr);
        EXPECT_LT(pack->GetChunkVersion(MAP_CHUNK_ENV), 0) << version;
        EnvContext context;
        EXPECT_FALSE(EnvImportData(&context, pack, maptest::Identity()));
        pack->Release();
    }
}

}  // namespace
}  // namespace envupgradetest
