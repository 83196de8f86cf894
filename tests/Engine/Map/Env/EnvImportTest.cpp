/*
 * Builds map files with an environment chunk, imports them into a context and checks the resulting
 * records, then runs frames on the imported data. The default chunk imports without error, and a
 * test changes just the fields it is about before File() is called. Imported opens the pack and
 * runs the import for the first group of tests; the frame tests do both by hand and release the
 * pack themselves. Names in the records point into the pack, so it has to stay open while they are
 * read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Engine/Map/Env/EnvData.h"
#include "Engine/Map/Env/EnvImport.h"
#include "Engine/Map/Env/EnvModel.h"
#include "Services/Packfile/Packfile.h"
#include "tests/Engine/Map/Env/EnvTestChunk.h"
#include "tests/Engine/Map/MapPackedValue.h"
#include "tests/Engine/Map/MapTestFiles.h"
#include "tests/Support/LogCapture.h"

namespace envimporttest {
namespace {

using envtest::EnvTestChunk;

// The chunk written with the map writer, read back through the pack layer
// and imported; the pack stays open while the context refers to its names.
struct Imported {
    EnvContext context;
    IPackFile* pack = nullptr;
    // Stays false as well when the pack can't be opened, so a test that expects a failed import
    // has to check pack too.
    bool ok = false;

    Imported(const std::vector<uint8_t>& file, const Matrix43& orientation) {
        pack = maptest::OpenTestPack(file);
        if (pack)
            ok = EnvImportData(&context, pack, orientation);
    }
    ~Imported() {
        if (pack)
            pack->Release();
    }
};

// Turns (x, y) into (-y, x), so (10, 0) becomes (0, 10). The last column, the translation, stays
// that of the identity.
Matrix43 RotationZ90() {
    Matrix43 m = maptest::Identity();
    m.m[0][0] = 0;
    m.m[0][1] = -1;
    m.m[1][0] = 1;
    m.m[1][1] = 0;
    return m;
}

// A null name becomes empty text, so a missing name fails the comparison without being handed to
// PackedText.
std::u16string Text(const char16_t* s) { return s ? PackedText(s) : std::u16string(); }

TEST(EnvImportTest, TheGlobalEnvironmentTakesEverySectionOfItsRecord) {
    EnvTestChunk chunk;
    Imported in(chunk.File(), maptest::Identity());
    ASSERT_TRUE(in.ok);
    const EnvEnvironment& g = *in.context.Global();
    EXPECT_EQ(g.Flags(), ~0u);

    // Lights: (1, 0, 0) lies at azimuth 0, elevation 0; (0, 0, 1) straight up.
    const EnvLighting& day = g.Lighting(MAP_ENV_GROUP_DAY);
    EXPECT_NEAR(day.azimuths[0], 0, 1e-4);
    EXPECT_NEAR(day.elevations[0], 0, 1e-4);
    EXPECT_NEAR(day.elevations[1], 90, 1e-4);
    EXPECT_EQ(day.present[0], 1u);
    EXPECT_EQ(day.present[1], 1u);
    // The record gives two lights; the unused third slot is marked absent instead of being left
    // out.
    EXPECT_EQ(day.present[2], 0u);
    EXPECT_FLOAT_EQ(day.intensities[0], 2.5f);
    // byte3 colours are blue, green, red.
    EXPECT_FLOAT_EQ(day.colors[0].r, 0x30 / 255.0f);
    EXPECT_FLOAT_EQ(day.colors[0].b, 0x10 / 255.0f);
    // Three bytes hold no alpha, so the import fills in full opacity.
    EXPECT_FLOAT_EQ(day.colors[0].a, 1.0f);
    EXPECT_EQ(day.backlightOn, 1u);
    EXPECT_FLOAT_EQ(day.backlightColor.r, 0.0f);
    EXPECT_FLOAT_EQ(day.backlightColor.b, 1.0f);
    EXPECT_EQ(g.Lighting(MAP_ENV_GROUP_NIGHT).backlightOn, 0u);
    EXPECT_FLOAT_EQ(g.Lighting(MAP_ENV_GROUP_WATER).shadowInfluence, 0.5f);

    // byte4 colour 0x40302010: red 0x30, green 0x20, blue 0x10, alpha 0x40.
    const EnvEffect& effect = g.Effect(0);
    EXPECT_FLOAT_EQ(effect.glow.r, 0x30 / 255.0f);
    EXPECT_FLOAT_EQ(effect.glow.g, 0x20 / 255.0f);
    EXPECT_FLOAT_EQ(effect.glow.b, 0x10 / 255.0f);
    EXPECT_FLOAT_EQ(effect.glow.a, 0x40 / 255.0f);
    EXPECT_FLOAT_EQ(effect.tintTarget[0], 1.0f);
    EXPECT_FLOAT_EQ(g.Effect(2).saturation, 3.0f);
    EXPECT_EQ(Text(effect.clutTexture), u"clut.dds");
    EXPECT_FLOAT_EQ(g.Haze(1).distRange[1], 9001.0f);
    EXPECT_FLOAT_EQ(g.Haze(0).nearColor.b, 0x99 / 255.0f);

    // Night modifiers: three bytes given, the fourth is 133.
    EXPECT_EQ(g.NightMod(0), 10);
    EXPECT_EQ(g.NightMod(1), 20);
    EXPECT_EQ(g.NightMod(2), 30);
    EXPECT_EQ(g.NightMod(3), 133);

    // Wind: azimuth byte 64 is 90 degrees, speed byte 2 is 15.625.
    const EnvWind& wind = g.Wind(0);
    // A step of the azimuth byte is 360 / 256 degrees, so 64 gives 90. A step of the speed byte is
    // 7.8125, so 2 gives 15.625.
    EXPECT_NEAR(wind.azimuth, 90, 1e-4);
    EXPECT_FLOAT_EQ(wind.speed, 15.625f);
    EXPECT_FLOAT_EQ(wind.noise, 0.5f);
    EXPECT_FLOAT_EQ(wind.gust, 31.25f);
    EXPECT_FLOAT_EQ(wind.gustFreq, 0.3125f);
    EXPECT_FLOAT_EQ(wind.gustSpeed, 0.125f);
    EXPECT_NEAR(g.Wind(1).elevation, 90, 1e-4);

    const EnvEyeAdaptation& eye = g.EyeAdaptation();
    // Exact comparison is possible because these values pass through the import unchanged.
    EXPECT_EQ(std::vector<float>({eye.brightTime, eye.darkCoeff, eye.darkExp, eye.dimTime, eye.darkMin, eye.darkMax,
                                  eye.brightMin, eye.brightMax, eye.brightScale, eye.darkScale}),
              std::vector<float>({3, 1.5f, 0.5f, 6, 0.2f, 0.4f, 0.35f, 0.6f, 1.25f, 0.75f}));
    EXPECT_EQ(std::vector<float>(g.WaterReflection(), g.WaterReflection() + 4), std::vector<float>({1, 2, 3, 4}));

    ASSERT_EQ(g.Clouds().Count(), 1u);
    const EnvCloudLayer& layer = g.Clouds()[0];
    EXPECT_FLOAT_EQ(layer.groups[1].density, 0.5f);
    EXPECT_FLOAT_EQ(layer.groups[2].velocity[1], -2.0f);
    EXPECT_FLOAT_EQ(layer.fadeEnd, 42.0f);  // the last group's
    EXPECT_FLOAT_EQ(layer.fadeWidth, 32.0f);
    EXPECT_EQ(Text(layer.texture), u"clouds.dds");

    EXPECT_EQ(g.CharLighting(0).on, 1u);
    EXPECT_FLOAT_EQ(g.CharLighting(1).sunScale, 2.0f);
    EXPECT_EQ(g.Audio(1), 0xA002u);
    EXPECT_EQ(g.Sky().flags, 1u);
    EXPECT_FLOAT_EQ(g.Sky().verticalOffset, 1.3f);

    // Fields: a type-2 field with flags 0x2 becomes 0x22, a type-1 one 0x42.
    ASSERT_EQ(g.ParticleFields().Count(), 2u);
    EXPECT_EQ(g.ParticleFields()[0].flags, 0x22u);
    EXPECT_EQ(g.ParticleFields()[1].flags, 0x42u);
    EXPECT_EQ(g.ParticleFields()[0].texColumns, 4u);
    EXPECT_FLOAT_EQ(g.ParticleFields()[0].fieldDirection[2], -1.0f);
    ASSERT_EQ(g.Cutouts().Count(), 1u);
    EXPECT_FLOAT_EQ(g.Cutouts()[0].box.m[2][3], 30.0f);

    // Spawns: flags keep bits 0 to 6; every model's spawner has the targets.
    const EnvModel* spawner = const_cast<EnvEnvironment&>(g).Spawner(0, false);
    // Spawner can't be called through a const reference, hence the cast.
    ASSERT_NE(spawner, nullptr);
    ASSERT_EQ(spawner->DefCount(), 2u);
    EXPECT_EQ(spawner->Def(0).flags, 0x7Fu);
    EXPECT_EQ(spawner->Def(0).animSequence, 0xBEEFu);
    EXPECT_EQ(Text(spawner->Def(0).modelFile), u"bird.mdl");
    ASSERT_EQ(spawner->Targets().Count(), 2u);
    EXPECT_EQ(spawner->Targets()[0], envtest::GUID_SCRIPT_BOUND);

    // Water: colours deep, shallow, pattern, foam as stored; its material.
    const EnvWater& water = g.Water(MAP_ENV_GROUP_WATER);
    EXPECT_EQ(water.on, 1u);
    // Water colours stay packed in 32 bits, unlike the effect colours above, which are split into
    // floats.
    EXPECT_EQ(water.colors[0], 0xFF002244u);
    EXPECT_EQ(water.colors[1], 0xFF00AAAAu);
    EXPECT_EQ(water.colors[4], 0xBFFFFFFFu);
    EXPECT_FLOAT_EQ(water.wind[0], 10.0f);
    EXPECT_EQ(Text(water.material.file), u"water.mtl");
    ASSERT_EQ(water.material.textures.Count(), 3u);
    // An empty texture slot is kept as null, so the textures after it keep their index: the
    // pattern stays at 2.
    EXPECT_EQ(water.material.textures[0], nullptr);
    EXPECT_EQ(Text(water.material.textures[2]), u"pattern.dds");
    ASSERT_EQ(water.material.constants.Count(), 2u);
    // A constant pairs one token with four floats, so the entry at index 1 must hold the second
    // token with the second set of values.
    EXPECT_EQ(water.material.constants[1].token, 0x22u);
    EXPECT_FLOAT_EQ(water.material.constants[1].value[3], 8.0f);

    // The sky mode textures belong to the context and not to an environment, though the global
    // record supplies them.
    const EnvSkyModeTextures& modes = in.context.SkyModeTextures();
    EXPECT_EQ(Text(modes.ne[2]), u"storm_ne.dds");
    EXPECT_EQ(Text(modes.top[3]), u"night_t.dds");
    EXPECT_EQ(Text(modes.starFile), u"stars.dat");
}

TEST(EnvImportTest, SkyCardsTakeTheirMaterialOrAnimateAsOneFrame) {
    EnvTestChunk chunk;
    Imported in(chunk.File(), maptest::Identity());
    ASSERT_TRUE(in.ok);
    const TArray<EnvSkyCard>& cards = in.context.Global()->SkyCards();
    ASSERT_EQ(cards.Count(), 2u);
    const EnvSkyCard& with = cards[0];
    EXPECT_EQ(with.flags, 0x61u);
    // Sky card names are plain zero-terminated UTF-16 and are compared directly, while other names
    // in these tests go through PackedText.
    EXPECT_EQ(std::u16string(with.materialName), u"card.mtl");
    EXPECT_EQ(with.flipCount, 12u);
    EXPECT_FLOAT_EQ(with.flipFps, 8.0f);
    EXPECT_EQ(with.texCoords, 2u);
    ASSERT_EQ(with.textures.Count(), 1u);
    EXPECT_EQ(std::u16string(with.textures[0].name), u"cardtex.dds");
    ASSERT_EQ(with.constants.Count(), 1u);
    EXPECT_EQ(with.constants[0].token, 0xC0DEu);
    // The flare's atom: two ones, a zero, then the values; grid as floats.
    ASSERT_EQ(with.dayFlare.atoms.Count(), 1u);
    const EnvLensFlareAtom& atom = with.dayFlare.atoms[0];
    EXPECT_EQ(atom.one[0], 1u);
    EXPECT_EQ(atom.zero, 0u);
    EXPECT_FLOAT_EQ(atom.rows, 2.0f);
    EXPECT_FLOAT_EQ(atom.columns, 4.0f);
    EXPECT_EQ(with.dayFlare.flags, 3u);
    EXPECT_FLOAT_EQ(with.dayFlare.fadeBand[0], 0.5f);
    EXPECT_EQ(with.dayFlare.textures.Count(), 2u);
    // No night flare: the defaults.
    EXPECT_FLOAT_EQ(with.nightFlare.fadeBand[0], 0.8f);
    EXPECT_FLOAT_EQ(with.nightFlare.opacityCoeff, 1.0f);

    const EnvSkyCard& without = cards[1];
    EXPECT_EQ(without.flags, 0x01u);
    EXPECT_EQ(without.materialName[0], 0);
    // One product checks rows, columns and frames together: a zero in one of them would give 0,
    // and a larger grid more than 1.
    EXPECT_EQ(without.flipRows * without.flipColumns * without.flipCount, 1u);
    EXPECT_EQ(without.texCoords, 1u);
    EXPECT_FLOAT_EQ(without.animScaleRangeY[1], 1.0f);
    EXPECT_FLOAT_EQ(without.day.azimuth, 0.5f);  // identity: not converted
}

TEST(EnvImportTest, LocalsGetTheirShapesAndBoundScriptZonesStandBeforeTheirTargets) {
    EnvTestChunk chunk;
    Imported in(chunk.File(), maptest::Identity());
    ASSERT_TRUE(in.ok);
    // The global environment and the six locals of the chunk.
    EXPECT_EQ(in.context.EnvironmentCount(), 7u);
    float box[6];
    const CMapShape* sphere = in.context.FindEnvironment(envtest::GUID_SPHERE)->Shape();
    ASSERT_NE(sphere, nullptr);
    EXPECT_EQ(sphere->QueryType(), MAP_SHAPE_SPHERE);
    sphere->GetBounds(box);
    // Bounds are the three minima, then the three maxima. The sphere sits at (1000, 1000, 0) and
    // reaches out 500, so its lowest x is 500 and its highest z is 500.
    EXPECT_FLOAT_EQ(box[0], 500.0f);
    EXPECT_FLOAT_EQ(box[5], 500.0f);
    const CMapShape* cylinder = in.context.FindEnvironment(envtest::GUID_CYLINDER)->Shape();
    ASSERT_EQ(cylinder->QueryType(), MAP_SHAPE_CYLINDER);
    EXPECT_FLOAT_EQ(static_cast<const CMapShapeCylinder*>(cylinder)->Height(), 200.0f);
    const CMapShape* prism = in.context.FindEnvironment(envtest::GUID_PRISM)->Shape();
    ASSERT_EQ(prism->QueryType(), MAP_SHAPE_EXTRUDED_POLYGON);
    EXPECT_EQ(static_cast<const CMapShapeExtrudedPolygon*>(prism)->Outline().Count(), 4u);
    prism->GetBounds(box);
    // The prism's lowest and highest z; its outline gives only the points in the plane.
    EXPECT_FLOAT_EQ(box[2], -100.0f);
    EXPECT_FLOAT_EQ(box[5], 200.0f);
    const CMapShape* compound = in.context.FindEnvironment(envtest::GUID_COMPOUND)->Shape();
    ASSERT_EQ(compound->QueryType(), MAP_SHAPE_COMPOUND);
    EXPECT_EQ(static_cast<const CMapShapeCompound*>(compound)->ChildCount(), 2u);
    EXPECT_FLOAT_EQ(compound->GetCenter().x, 8500.0f);
    // The zone's influence at a point is its shape's weight there.
    float weight = 0;
    EXPECT_TRUE(sphere->Contains({1000, 1000, 0}, &weight));
    EXPECT_FLOAT_EQ(weight, 1.0f);

    EnvEnvironment* bound = in.context.FindEnvironment(envtest::GUID_SCRIPT_BOUND);
    EnvEnvironment* target = in.context.FindEnvironment(envtest::GUID_SCRIPT_TARGET);
    EXPECT_EQ(bound->Kind(), ENV_ZONE_SCRIPT);
    // A script zone has no place of its own; it gets its influence through the zones bound to it.
    EXPECT_EQ(bound->Shape(), nullptr);
    EXPECT_EQ(bound->Bound(), target);
    // A local record's flags bit 0 is the environment's data bit.
    EXPECT_EQ(bound->Flags() & ENV_FLAG_DATA_BIT0, 0u);
    EXPECT_NE(bound->Flags() & ENV_DATA_WATER, 0u);
    EXPECT_EQ(bound->OwnCutouts().Count(), 1u);
    EXPECT_EQ(in.context.FindEnvironment(envtest::GUID_SPHERE)->OwnCutouts().Count(), 0u);
    // In this order a single walk over the list meets a script zone before the one it is bound to,
    // so a share can be passed down the chain.
    ASSERT_EQ(in.context.ScriptZones().Count(), 2u);
    EXPECT_EQ(in.context.ScriptZones()[0], bound);
    EXPECT_EQ(in.context.ScriptZones()[1], target);

    // In the other order of the chunk the sort still puts the bound one first.
    EnvTestChunk swapped;
    // The binding is turned round: the sixth record now points at the fifth, so it has to come
    // first although the chunk stores it second.
    swapped.locals[4].bindTarget = 0;
    swapped.locals[5].bindTarget = envtest::GUID_SCRIPT_BOUND;
    Imported again(swapped.File(), maptest::Identity());
    ASSERT_TRUE(again.ok);
    EXPECT_EQ(again.context.ScriptZones()[0], again.context.FindEnvironment(envtest::GUID_SCRIPT_TARGET));
}

// Runs the same shapeless record twice, as zone type 0 and as type 3, which the import turns into
// a script zone.
TEST(EnvImportTest, ARecordWithoutShapeIsSkippedUnlessItIsAScriptZone) {
    for (const uint8_t type : {uint8_t{0}, uint8_t{3}}) {
        EnvTestChunk chunk;
        chunk.locals[0].shapeCount = 0;
        chunk.locals[0].shapeArray = nullptr;
        chunk.locals[0].type = type;
        Imported in(chunk.File(), maptest::Identity());
        // A skipped record doesn't fail the import; the rest of the map's environments still load.
        ASSERT_TRUE(in.ok);
        const EnvEnvironment* env = in.context.FindEnvironment(envtest::GUID_SPHERE);
        if (type == 0) {
            EXPECT_EQ(env, nullptr);
        } else {
            ASSERT_NE(env, nullptr);
            EXPECT_EQ(env->Kind(), ENV_ZONE_SCRIPT);
        }
    }
}

TEST(EnvImportTest, ARotatedMapTurnsDirectionsAndEachSkyCardKeepsItsOwnNightDirection) {
    EnvTestChunk chunk;
    Imported in(chunk.File(), RotationZ90());
    ASSERT_TRUE(in.ok);
    const EnvEnvironment& g = *in.context.Global();
    // The light along (1, 0, 0) turns to (0, 1, 0), so its azimuth goes from 0 to 90.
    EXPECT_NEAR(g.Lighting(0).azimuths[0], 90, 1e-3);
    // 90 + 90 lands on the seam of the angle range, where rounding may give 180 or -180, so the
    // sign is dropped.
    EXPECT_NEAR(std::fabs(g.Wind(0).azimuth), 180, 1e-3);
    EXPECT_NEAR(g.Water(0).wind[0], 0, 1e-4);
    EXPECT_NEAR(g.Water(0).wind[1], 10, 1e-4);
    // Positions turn as well as directions: the new x is the old y negated, so a box at y = 20
    // ends up at x = -20.
    EXPECT_NEAR(g.Cutouts()[0].box.m[0][3], -20, 1e-4);
    const EnvSkyCard& card = g.SkyCards()[0];
    // Day and night start from different angles, 0.5 and 1.5, so a mix-up of the two would show
    // after the turn.
    EXPECT_NEAR(card.day.azimuth, 0.5f + 90, 1e-3);
    EXPECT_NEAR(card.night.azimuth, 1.5f + 90, 1e-3);
}

TEST(EnvImportTest, CountsPastTheRuntimeArraysAreClippedAndLogged) {
    EnvTestChunk chunk;
    // One more than the three groups kept at runtime. The surplus record is dropped, and the group
    // at index 2 must still hold its own saturation of 3.
    chunk.global.effectCount = 4;
    // A texture grid of zero rows or columns is raised to 1 by 1.
    chunk.fields[0].texColRow[0] = chunk.fields[0].texColRow[1] = 0;
    chunk.fields[0].particleCount = 40000;
    // The range is stored as 300 to 100. The import swaps the ends to 100 and 300 and doesn't clip
    // either of them.
    chunk.spawnModels[0].heightRange[0] = 300;  // above its max
    // Fewer water records than groups are accepted: the group at index 1 gets its record, and the
    // one at index 2 keeps an amplitude of 0.
    chunk.global.waterCount = 2;
    CLogCapture log;
    Imported in(chunk.File(), maptest::Identity());
    ASSERT_TRUE(in.ok);
    const EnvEnvironment& g = *in.context.Global();
    EXPECT_FLOAT_EQ(g.Effect(2).saturation, 3.0f);
    const EnvParticleFieldDesc& field = g.ParticleFields()[0];
    EXPECT_EQ(field.texColumns, 1u);
    EXPECT_EQ(field.texRows, 1u);
    EXPECT_EQ(field.particleCount, ENV_PARTICLES_MAX);
    const EnvSpawn& spawn = const_cast<EnvEnvironment&>(g).Spawner(0, false)->Def(0);
    EXPECT_FLOAT_EQ(spawn.heightRange[0], 100.0f);
    EXPECT_FLOAT_EQ(spawn.heightRange[1], 300.0f);
    EXPECT_FLOAT_EQ(g.Water(1).animAmplitude, 1.5f);
    EXPECT_FLOAT_EQ(g.Water(2).animAmplitude, 0.0f);
    // Only a lower bound, because not every correction above is required to write a line of its
    // own.
    EXPECT_GE(log.Take().size(), 3u);
}

// The only field of the list draws nothing, so the list comes out empty, yet the category stays
// marked as defined in the flags.
TEST(EnvImportTest, ASingleFieldWithoutDrawBitsGivesAnEmptyFieldList) {
    EnvTestChunk chunk;
    chunk.global.particleFieldCount = 1;
    chunk.fields[0].flags = 0;
    Imported in(chunk.File(), maptest::Identity());
    ASSERT_TRUE(in.ok);
    const EnvEnvironment* sphere = in.context.FindEnvironment(envtest::GUID_SPHERE);
    EXPECT_EQ(in.context.Global()->ParticleFields().Count(), 0u);
    EXPECT_NE(in.context.Global()->Flags() & ENV_DATA_PARTICLE_FIELDS, 0u);
    // The sphere's two fields can't be copies, as the global has none here; they come from its own
    // record.
    EXPECT_EQ(sphere->ParticleFields().Count(), 2u);
}

TEST(EnvImportTest, ChunksThatBreakTheRulesAreRefusedWithALogLine) {
    // A case breaks one rule of the default chunk, which imports without error in the tests above,
    // so the refusal comes from that change. Guid 0 is refused here although CreateEnvironment
    // accepts it as a request for a free guid. In the cycle case the fifth local already points at
    // the sixth, so the added link back leaves no order in which both stand before their targets.
    const struct {
        const char* name;
        std::function<void(EnvTestChunk&)> breakIt;
    } cases[] = {
        {"same guid twice", [](EnvTestChunk& c) { c.locals[1].guid = envtest::GUID_SPHERE; }},
        {"local guid 0", [](EnvTestChunk& c) { c.locals[2].guid = 0; }},
        {"four lighting groups", [](EnvTestChunk& c) { c.global.lightingCount = 4; }},
        {"one character group", [](EnvTestChunk& c) { c.locals[0].lightingCharGroupCount = 1; }},
        {"a character group of three", [](EnvTestChunk& c) { c.charGroups[1].lightingCharCount = 3; }},
        {"two cloud groups", [](EnvTestChunk& c) { c.cloudLayer.attributeCount = 2; }},
        {"two night modifiers", [](EnvTestChunk& c) { c.global.nightModCount = 2; }},
        {"no night modifiers", [](EnvTestChunk& c) { c.locals[3].nightModCount = 0; }},
        {"zone type 6", [](EnvTestChunk& c) { c.locals[0].type = 6; }},
        {"zone of the global kind", [](EnvTestChunk& c) { c.locals[0].type = 4; }},
        {"shape type 3", [](EnvTestChunk& c) { c.shapes[0].shapeType = 3; }},
        {"compound child of shape type 9", [](EnvTestChunk& c) { c.shapes[4].shapeType = 9; }},
        {"prism of two points", [](EnvTestChunk& c) { c.shapes[2].vertexCount = 2; }},
        {"five flare textures", [](EnvTestChunk& c) { c.flare.textureCount = 5; }},
        {"three sky modes", [](EnvTestChunk& c) { c.global.skyModeTexCount = 3; }},
        {"water tokens without values", [](EnvTestChunk& c) { c.waters[1].constantValueCount = 1; }},
        {"bind targets in a cycle",
         [](EnvTestChunk& c) { c.locals[5].bindTarget = envtest::GUID_SCRIPT_BOUND; }},
        {"no global record", [](EnvTestChunk& c) { c.root.dataGlobal = nullptr; }},
    };
    for (const auto& c : cases) {
        // A fresh chunk for every case, so the changes don't add up.
        EnvTestChunk chunk;
        c.breakIt(chunk);
        // The capture has to exist before the import runs, or the lines it writes would be missed.
        CLogCapture log;
        Imported in(chunk.File(), maptest::Identity());
        // The file must still open as a pack; otherwise ok would be false without the importer
        // having seen the chunk.
        ASSERT_NE(in.pack, nullptr) << c.name;
        EXPECT_FALSE(in.ok) << c.name;
        EXPECT_FALSE(log.Take().empty()) << c.name;
    }
}

// A map with nothing but its parameters is a readable pack, but the import returns false because
// there is no chunk to take records from.
TEST(EnvImportTest, AMapWithoutTheChunkHasNoEnvironment) {
    CMapWriter writer(1, 0);
    writer.WriteParams({{0, 0, 100, 100}, 0, {}});
    TArray<uint8_t> bytes;
    writer.WriteToBuffer(&bytes);
    Imported in(std::vector<uint8_t>(bytes.begin(), bytes.end()), maptest::Identity());
    ASSERT_NE(in.pack, nullptr);
    EXPECT_FALSE(in.ok);
}

}  // namespace
}  // namespace envimporttest

namespace envframetest {
namespace {

using envtest::EnvTestChunk;

TEST(EnvContextFrameTest, ZonesAtTheFocusDecideTheCurrentEnvironmentAudioAndEyeAdaptation) {
    EnvTestChunk chunk;
    chunk.refs[0].audio[0] = &chunk.audio[1];  // the sphere plays a token of its own
    // The sphere gets the eye adaptation record that the global gives up, so the two differ:
    // brightTime is 3 in the zone and the default 2.5 outside.
    chunk.locals[0].ext = &chunk.ext;
    chunk.global.ext = nullptr;  // the global record keeps the defaults
    IPackFile* pack = maptest::OpenTestPack(chunk.File());
    ASSERT_NE(pack, nullptr);
    EnvContext context;
    ASSERT_TRUE(EnvImportData(&context, pack, maptest::Identity()));

    // Inside no zone: no current environment, the global token at full weight.
    context.Update(0, {0, 0, -100}, {1, 0, 0}, {15000, 15000, 0});
    EXPECT_EQ(context.FrameZones().Count(), 0u);
    // 0 stands for no current environment, which works because a local record can't have that
    // guid.
    EXPECT_EQ(context.CurrentEnvironment(), 0u);
    uint64_t token = 0;
    float weight = 0;
    context.GetAmbientAudio(&token, &weight);
    EXPECT_EQ(token, 0xA001u);
    EXPECT_FLOAT_EQ(weight, 1.0f);
    EXPECT_FLOAT_EQ(context.EyeAdaptation().brightTime, 2.5f);
    // Under water the ambience is silent.
    context.Update(0, {0, 0, 50}, {1, 0, 0}, {15000, 15000, 0});
    context.GetAmbientAudio(&token, &weight);
    EXPECT_FLOAT_EQ(weight, 0.0f);

    // At the sphere's core: weight 1, current, its token, its eye adaptation.
    context.Update(0, {0, 0, -100}, {1, 0, 0}, {1000, 1000, 0});
    ASSERT_EQ(context.FrameZones().Count(), 1u);
    EXPECT_EQ(context.CurrentEnvironment(), envtest::GUID_SPHERE);
    context.GetAmbientAudio(&token, &weight);
    EXPECT_EQ(token, 0xA002u);
    EXPECT_FLOAT_EQ(weight, 1.0f);
    EXPECT_FLOAT_EQ(context.EyeAdaptation().brightTime, 3.0f);

    // In its fade at weight 0.4: not current; the global record fills 0.6.
    // d2 = 250000 - 0.4 * 240000
    const float d = std::sqrt(250000.0f - 0.4f * 240000.0f);
    context.Update(0, {0, 0, -100}, {1, 0, 0}, {1000 + d, 1000, 0});
    ASSERT_EQ(context.FrameZones().Count(), 1u);
    EXPECT_NEAR(context.FrameZones()[0].weight, 0.4f, 1e-4);
    // The zone is still in the frame's list, but 0.4 is too little to make it the current
    // environment.
    EXPECT_EQ(context.CurrentEnvironment(), 0u);
    // 0.4 * 3.0 + 0.6 * 2.5 = 2.7, so the global record is blended in, not switched to.
    EXPECT_NEAR(context.EyeAdaptation().brightTime, 0.4f * 3.0f + 0.6f * 2.5f, 1e-4);
    pack->Release();
}

TEST(EnvContextFrameTest, BindTargetsThatAreNoScriptZoneAreDroppedWithALogLine) {
    // The first target exists but is a shaped zone; the second guid belongs to no environment.
    // Both drop the link and let the import succeed, while a cycle of links fails it.
    for (const uint64_t target : {envtest::GUID_CYLINDER, uint64_t{0x999}}) {
        EnvTestChunk chunk;
        chunk.locals[0].bindTarget = target;
        CLogCapture log;
        IPackFile* pack = maptest::OpenTestPack(chunk.File());
        EnvContext context;
        EXPECT_TRUE(EnvImportData(&context, pack, maptest::Identity()));
        EXPECT_EQ(context.FindEnvironment(envtest::GUID_SPHERE)->Bound(), nullptr);
        EXPECT_FALSE(log.Take().empty());
        pack->Release();
    }
}

TEST(EnvContextFrameTest, BindWeightsFadeAndShareTheAmbienceAlongTheChain) {
    EnvTestChunk chunk;
    // The sphere is bound to the first script zone, which is bound to the second.
    chunk.locals[0].bindTarget = envtest::GUID_SCRIPT_BOUND;
    // The sphere plays token 0xA001 and the first script zone 0xA002, so the token that comes back
    // tells which of them had the larger share.
    chunk.refs[0].audio[0] = &chunk.audio[0];
    chunk.refs[4].audio[0] = &chunk.audio[1];
    IPackFile* pack = maptest::OpenTestPack(chunk.File());
    EnvContext context;
    ASSERT_TRUE(EnvImportData(&context, pack, maptest::Identity()));
    EnvEnvironment* sphere = context.FindEnvironment(envtest::GUID_SPHERE);
    EnvEnvironment* script = context.FindEnvironment(envtest::GUID_SCRIPT_BOUND);

    // A full fade takes fadeTime seconds and stops on the target.
    sphere->SetBindWeight(2.0f, 0.25f);
    context.Update(0.25f, {0, 0, -100}, {1, 0, 0}, {1000, 1000, 0});
    EXPECT_FLOAT_EQ(sphere->GetBindWeight(), 0.125f);
    context.Update(10.0f, {0, 0, -100}, {1, 0, 0}, {1000, 1000, 0});
    EXPECT_FLOAT_EQ(sphere->GetBindWeight(), 0.25f);
    // Shares: the sphere 0.75, its script zone 0.25 x (1 - its own 0): the sphere's token.
    uint64_t token = 0;
    float weight = 0;
    context.GetAmbientAudio(&token, &weight);
    EXPECT_EQ(token, 0xA001u);
    EXPECT_FLOAT_EQ(weight, 0.75f);
    // Bound at 0.8 the script zone's share 0.8 wins.
    sphere->SetBindWeight(0.0001f, 0.8f);
    context.Update(1.0f, {0, 0, -100}, {1, 0, 0}, {1000, 1000, 0});
    context.GetAmbientAudio(&token, &weight);
    EXPECT_EQ(token, 0xA002u);
    EXPECT_FLOAT_EQ(weight, 0.8f);
    // Weights and fade times clamp; an unbound environment's weight is 0.
    script->SetBindWeight(-5, 7);
    context.Update(1.0f, {0, 0, -100}, {1, 0, 0}, {1000, 1000, 0});
    EXPECT_FLOAT_EQ(script->GetBindWeight(), 1.0f);
    EXPECT_FLOAT_EQ(context.FindEnvironment(envtest::GUID_CYLINDER)->GetBindWeight(), 0.0f);
    pack->Release();
}

// The range is 0 to 1, and 1 is also the starting value. Going to 0 before trying 7 shows that a
// value out of range is clamped and not ignored.
TEST(EnvContextFrameTest, TimeOfDayFromOutsideIsClamped) {
    EnvContext context;
    EXPECT_FLOAT_EQ(context.TimeOfDay(), 1.0f);
    context.SetTimeOfDay(-3);
    EXPECT_FLOAT_EQ(context.TimeOfDay(), 0.0f);
    context.SetTimeOfDay(7);
    EXPECT_FLOAT_EQ(context.TimeOfDay(), 1.0f);
    context.SetTimeOfDay(0.25f);
    EXPECT_FLOAT_EQ(context.TimeOfDay(), 0.25f);
}

}  // namespace
}  // namespace envframetest
