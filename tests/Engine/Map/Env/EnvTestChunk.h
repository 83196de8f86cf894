/*
 * Builds whole map files in memory around an environment chunk, in the current layout and in older
 * ones. EnvTestChunk links its records by pointer in its constructor, and File() hands the root to
 * a CMapWriter that turns the graph into bytes; a test edits members between those two steps.
 * OldEnvChunk does the same for record types chosen by template argument, and OldEnvFile picks the
 * types and the schema for a version number. WriteTestEnvironment adds a cut-down chunk to a
 * writer that the caller owns.
 */
#pragma once
// An environment chunk with every section filled, for the tests and the test
// map: a global environment and local ones on a sphere, a cylinder, a prism,
// a compound of two spheres and two script zones, the first bound to the
// second. Members are public so that a test can break one rule at a time
// before it writes the chunk.

#include <cstdint>
#include <cstring>
#include <vector>

#include "Core/Collections/Array.h"
#include "Engine/Map/Format/MapFormatEnv.h"
#include "Engine/Map/Format/MapWriter.h"

namespace envtest {

// The guids double as references: spawnTargets names two of these zones, and the first script zone
// names the second as its bind target. Use the constants in tests so that both ends stay equal.
inline constexpr uint64_t GUID_SPHERE = 0x501;
inline constexpr uint64_t GUID_CYLINDER = 0x502;
inline constexpr uint64_t GUID_PRISM = 0x503;
inline constexpr uint64_t GUID_COMPOUND = 0x504;
inline constexpr uint64_t GUID_SCRIPT_BOUND = 0x505;
inline constexpr uint64_t GUID_SCRIPT_TARGET = 0x506;

// Everything the chunk points at is a member of the same object. A copy would keep pointers into
// the original, so build one in place and edit that one.
struct EnvTestChunk {
    PackMapEnvDataLightV75 lights[2] = {{{0x10, 0x20, 0x30}, 2.5f, {1, 0, 0}}, {{0, 0, 0xFF}, 1.0f, {0, 0, 1}}};
    PackMapEnvDataLightV75* lightRefs[2] = {&lights[0], &lights[1]};
    PackMapEnvDataLightingV75 lighting[4] = {};
    PackMapEnvDataLightingCharV46 charEntries[2][4] = {};
    PackMapEnvDataLightingCharGroupV46 charGroups[2] = {};
    PackMapEnvDataLayerAttributesV75 cloudGroups[3] = {};
    PackMapEnvDataLayerV75 cloudLayer = {};
    PackMapEnvDataCloudsV75 clouds = {};
    PackMapEnvDataEffectV75 effects[4] = {};
    PackMapEnvDataEffectV75* effectRefs[4] = {&effects[0], &effects[1], &effects[2], &effects[3]};
    PackMapEnvDataHazeV75 hazes[3] = {};
    PackMapEnvDataHazeV75* hazeRefs[3] = {&hazes[0], &hazes[1], &hazes[2]};
    PackMapEnvDataPFieldV75 fields[2] = {};
    PackMapEnvDataPFieldV75* fieldRefs[2] = {&fields[0], &fields[1]};
    PackMapEnvDataPFieldCutoutV46 cutout = {};
    PackMapEnvDataSkyV75 sky = {};
    PackMapEnvLensFlareAtomV46 atom = {};
    PackMapEnvLensFlareTextureV46 flareTextures[5] = {{u"flare0.dds"}, {u"flare1.dds"}, {u"flare2.dds"},
                                                      {u"flare3.dds"}, {u"flare4.dds"}};
    PackMapEnvLensFlareV46 flare = {};
    PackMapEnvDataShaderConstantV46 cardConstant = {0xC0DE, {1, 2, 3, 4}};
    PackMapEnvDataShaderTextureV46 cardTexture = {u"cardtex.dds", {0, 0, 0.5f, 0.5f}};
    PackMapEnvDataSkyCardMaterialV46 cardMaterial = {};
    PackMapEnvDataSkyCardV75 cards[2] = {};
    PackMapEnvDataSkyCardsV75 skyCards = {};
    PackMapEnvDataSpawnModelDataV46 spawnModels[2] = {};
    PackMapEnvDataSpawnListV46 spawnList = {};
    uint64_t spawnTargets[2] = {GUID_SCRIPT_BOUND, GUID_SPHERE};
    PackMapEnvDataSpawnGroupsV46 spawns = {};
    // The first of the three counted names is null, so the chunk also has a texture slot without a
    // file.
    const char16_t* waterTextures[3] = {nullptr, u"bump.dds", u"pattern.dds"};
    uint32_t waterTokens[2] = {0x11, 0x22};
    float waterValues[2][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    PackMapEnvDataWaterV75 waters[3] = {};
    PackMapEnvDataWaterV75* waterRefs[3] = {&waters[0], &waters[1], &waters[2]};
    PackMapEnvDataWindV75 winds[3] = {{64, 0, 128, 2, 4, 8, 16}, {0, 64, 0, 0, 0, 0, 0}, {128, 0, 0, 1, 1, 1, 1}};
    PackMapEnvDataWindV75* windRefs[3] = {&winds[0], &winds[1], &winds[2]};
    PackMapEnvDataAudioV46 audio[2] = {{0xA001}, {0xA002}};
    PackMapEnvDataAudioV46* audioRefs[2] = {&audio[0], &audio[1]};
    uint8_t nightMods[4] = {10, 20, 30, 40};
    PackMapEnvDataBaseExV46 ext = {};
    PackMapEnvDataSkyModeTexV75 skyModes[4] = {};
    // A square from 2000 to 6000 on both axes. The centre given to the prism's shape below, (2000,
    // 2000, 50), is the first corner and not the middle.
    float prism[4][2] = {{2000, 2000}, {6000, 2000}, {6000, 6000}, {2000, 6000}};
    // Shapes 0 to 2 belong to the zones of the same index and shapes 3 and 4 to the compound. The
    // sixth stays zero and the constructor refers no zone to it.
    PackMapEnvDataShapeV46 shapes[6] = {};
    PackMapEnvDataLocalV75 locals[6] = {};
    PackMapEnvDataGlobalV75 global = {};
    PackMapEnvironmentV75 root = {};

    // Each record has arrays of references of its own: the writer keeps one
    // copy of an array that two records share, at the first one's count.
    struct Refs {
        PackMapEnvDataEffectV75* effect[4];
        PackMapEnvDataHazeV75* haze[3];
        PackMapEnvDataPFieldV75* fields[2];
        PackMapEnvDataWaterV75* water[3];
        PackMapEnvDataWindV75* wind[3];
        PackMapEnvDataAudioV46* audio[2];
    };
    // Entries 0 to 5 serve the locals of the same index, entry 6 the global record.
    Refs refs[7] = {};

    // Fills the members that the local and the global record have in common; a template because
    // the two are different types with the same member names. The reference arrays are copied into
    // own and the record points there, so own must live until the chunk is written. A test can
    // then swap a reference in one record without touching the others.
    template <class Record>
    void FillCommon(Record* r, Refs& own) {
        // Only pointers are copied. An edit of effects[0] still shows in all seven records, while
        // an edit of own.effect[0] shows in one.
        std::memcpy(own.effect, effectRefs, sizeof(own.effect));
        std::memcpy(own.haze, hazeRefs, sizeof(own.haze));
        std::memcpy(own.fields, fieldRefs, sizeof(own.fields));
        std::memcpy(own.water, waterRefs, sizeof(own.water));
        std::memcpy(own.wind, windRefs, sizeof(own.wind));
        std::memcpy(own.audio, audioRefs, sizeof(own.audio));
        // Lighting, effects and night modifiers have four filled entries but a count of three, so
        // a test can raise these counts to 4 and still stay inside the arrays. The lighting,
        // character group and night modifier arrays themselves are shared by all seven records.
        r->lightingCount = 3;
        r->lighting = lighting;
        r->lightingCharGroupCount = 2;
        r->lightingCharGroups = charGroups;
        r->clouds = &clouds;
        r->effectCount = 3;
        r->effect = own.effect;
        r->hazeCount = 3;
        r->haze = own.haze;
        r->particleFieldCount = 2;
        r->particleFields = own.fields;
        r->particleFieldCutoutCount = 1;
        r->particleFieldCutouts = &cutout;
        r->sky = &sky;
        r->skyCards = &skyCards;
        r->spawns = &spawns;
        r->waterCount = 3;
        r->water = own.water;
        r->windCount = 3;
        r->wind = own.wind;
        r->audioCount = 2;
        r->audio = own.audio;
        r->name = u"environment";
        r->nightModCount = 3;
        r->nightMods = nightMods;
        r->flags = 1;
    }

    // Most records only hold addresses, so a record may be filled before or after the one that
    // points at it. Order matters where a value is copied, as when a card's night side is taken
    // from its day side.
    EnvTestChunk() {
        for (unsigned g = 0; g < 4; ++g) {
            lighting[g].lightCount = 2;
            lighting[g].lights = lightRefs;
            // Tells the groups apart: 0, 0.25, 0.5 and 0.75 for groups 0 to 3.
            lighting[g].shadowInfluence = 0.25f * static_cast<float>(g);
            // Red is the third byte: the upgrade test writes {10, 20, 30} and reads back a red of
            // 30 / 255. These bytes therefore have no red.
            const uint8_t back[3] = {0xFF, 0x80, 0x00};
            std::memcpy(lighting[g].backlightColor, back, 3);
            lighting[g].backlightIntensity = g == 1 ? 0.0f : 1.5f;
        }
        for (unsigned g = 0; g < 2; ++g) {
            // The four entries of a group are equal. The groups differ in the first value, 1
            // against 2, and in the last, 1 against 0.
            for (unsigned i = 0; i < 4; ++i)
                charEntries[g][i] = {1.0f + static_cast<float>(g), 0.5f, 0.25f, 2.0f, 0.75f,
                                     static_cast<uint8_t>(g == 0 ? 1 : 0)};
            charGroups[g] = {4, charEntries[g]};
        }
        for (unsigned g = 0; g < 3; ++g) {
            const float f = static_cast<float>(g);
            // Each group gets its own numbers. For g = 2 the first two values are 3 and 0.6, the
            // pair is (2, -2) and the next two are 32 and 42.
            cloudGroups[g] = {1 + f, 0.4f + f * 0.1f, 0.1f, 0.9f, {f, -f}, 30 + f, 40 + f, 0};
        }
        cloudLayer = {2000, 250, 100, 1, 3, u"clouds.dds", 3, cloudGroups, u"layer", 0};
        clouds = {1, &cloudLayer};
        for (unsigned i = 0; i < 4; ++i) {
            PackMapEnvDataEffectV75& e = effects[i];
            e.glow = 0x40302010;
            e.tintColor = 0xFF00FF00;
            e.tintTargetColor = 0x80FF0000;
            e.saturation = 1.0f + static_cast<float>(i);
            e.glowLevel = 0xFFFFFFFF;
            e.focalDepth = 6000;
            e.focalRange = 4000;
            // The same four values that the upgrade test expects in records older than version 75.
            e.ssaoAmount = 3;
            e.ssaoBrighten = 0.2f;
            e.ssaoContrast = 1;
            e.ssaoSunScale = 0.5f;
            e.clutTexturePath = u"clut.dds";
        }
        for (unsigned i = 0; i < 3; ++i) {
            PackMapEnvDataHazeV75& h = hazes[i];
            h.nearColor = 0xFF336699;
            h.farColor = 0x00FFFFFF;
            h.distRange[0] = 100;
            h.distRange[1] = 9000 + static_cast<float>(i);
            h.heightColor = 0xFF000000;
            h.heightRange[0] = -50;
            h.heightRange[1] = 500;
            h.depthCue = 0.5f;
            h.sunDirRange[0] = -1;
            h.sunDirRange[1] = 1;
        }
        for (unsigned i = 0; i < 2; ++i) {
            PackMapEnvDataPFieldV75& f = fields[i];
            f.altitude = 100;
            f.clusterCount = 1;
            f.extent = 500;
            f.fieldDirection[2] = -1;
            f.flags = 0x2;
            f.particleCount = 200;
            f.seed = 84521;
            f.texColRow[0] = 4;
            f.texColRow[1] = 2;
            f.texFPS = 12;
            f.texPath = u"snow.dds";
            f.type = static_cast<uint8_t>(i == 0 ? 2 : 1);
        }
        cutout.name = u"cutout";
        // Three rows of four: the unit matrix in the first three columns and the offset (10, 20,
        // 30) in the last.
        const float cx[4] = {1, 0, 0, 10}, cy[4] = {0, 1, 0, 20}, cz[4] = {0, 0, 1, 30};
        std::memcpy(cutout.x, cx, sizeof(cx));
        std::memcpy(cutout.y, cy, sizeof(cy));
        std::memcpy(cutout.z, cz, sizeof(cz));
        sky = {1, 1.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.1f, 1.2f, 1.3f};
        atom = {2, 4, 1, 10, 0xFFFFFFFF, {0.5f, 0.5f}, {1, 2}, 0.1f, 0.2f, 0};
        flare.atomCount = 1;
        flare.atoms = &atom;
        // Two of the five names in flareTextures are counted, so a test can go up to 5 before the
        // count passes the end of the array.
        flare.textureCount = 2;
        flare.textures = flareTextures;
        flare.material = u"flare.mtl";
        flare.fadeBand[0] = 0.5f;
        flare.fadeBand[1] = 0.9f;
        flare.opacityCoeff = 0.75f;
        flare.flags = 3;
        cardMaterial.filename = u"card.mtl";
        cardMaterial.constantCount = 1;
        cardMaterial.constants = &cardConstant;
        cardMaterial.textureCount = 1;
        cardMaterial.textures = &cardTexture;
        cardMaterial.textureAnimation = {{0.1f, 0.2f}, {0.5f, 2}, {1, 3}, {0.3f, 0.4f}, 0.7f, 2};
        cardMaterial.flipbook = {4, 4, 2, 12, 8};
        for (unsigned i = 0; i < 2; ++i) {
            PackMapEnvDataSkyCardV75& c = cards[i];
            c.day.azimuth = 0.5f;
            c.day.latitude = 0.25f;
            c.day.scale[0] = c.day.scale[1] = 1;
            c.day.texture = u"moon.dds";
            c.day.brightness = 1;
            // The copy is taken before the lens flare is attached below, so the flare is on the
            // day side of the first card only.
            c.night = c.day;
            c.night.azimuth = 1.5f;
            c.night.texture = u"moon_night.dds";
            c.flags = 0x61;
            c.name = u"card";
            c.location[0] = 1;
        }
        cards[0].day.lensFlare = &flare;
        cards[0].material = &cardMaterial;
        skyCards = {2, cards};
        for (unsigned i = 0; i < 2; ++i) {
            PackMapEnvDataSpawnModelDataV46& s = spawnModels[i];
            s.spawnRange[0] = 10;
            s.spawnRange[1] = 20;
            s.lifeSpan[0] = 5;
            s.lifeSpan[1] = 9;
            s.scaleRange[0] = s.scaleRange[1] = 1;
            s.heightRange[0] = 50;
            s.heightRange[1] = 100;
            s.probability = 0.5f;
            s.delay = 2;
            s.flags = 0xFFu;
            s.animSequence = 0xBEEF;
            s.modelFile = u"bird.mdl";
            s.maxConcurrent = 3;
        }
        spawnList = {2, spawnModels};
        spawns = {1, &spawnList, 2, spawnTargets};
        for (unsigned i = 0; i < 3; ++i) {
            PackMapEnvDataWaterV75& w = waters[i];
            w.waterFlags = 1;
            w.animAmplitude = 1.5f;
            w.animChoppiness = 0.5f;
            w.animWind[0] = 10;
            w.animWind[1] = 0;
            w.patternEdge = 1;
            w.surfaceShallowColor = 0xFF00AAAA;
            w.surfaceDeepColor = 0xFF002244;
            w.patternColor = 0x80FFFFFF;
            w.depthAttenuation = 0.01f;
            w.materialFilename = u"water.mtl";
            w.textureFilenameCount = 3;
            w.textureFilenames = waterTextures;
            w.constantTokenCount = 2;
            w.constantTokens = waterTokens;
            // Counts rows of four floats, not single floats; it equals the number of tokens, one
            // row for each.
            w.constantValueCount = 2;
            w.constantValues = waterValues;
            w.foamSpawn = 0.5f;
            w.foamDissolve = 0.95f;
            w.foamDepthAttenuation = 0.9f;
            w.foamColor0 = 0x26AE7E33;
            w.foamColor1 = 0xBFFFFFFF;
        }
        ext.brightTime = 3;
        ext.dimTime = 6;
        ext.darkCoeff = 1.5f;
        ext.darkExp = 0.5f;
        ext.darkMin = 0.2f;
        ext.darkMax = 0.4f;
        ext.brightMin = 0.35f;
        ext.brightMax = 0.6f;
        ext.brightScale = 1.25f;
        ext.darkScale = 0.75f;
        const float reflection[4] = {1, 2, 3, 4};
        std::memcpy(ext.waterReflectionParams, reflection, sizeof(reflection));
        static const char16_t* const NAMES[4][3] = {{u"clear_ne.dds", u"clear_sw.dds", u"clear_t.dds"},
                                                    {u"cloud_ne.dds", u"cloud_sw.dds", u"cloud_t.dds"},
                                                    {u"storm_ne.dds", u"storm_sw.dds", u"storm_t.dds"},
                                                    {u"night_ne.dds", u"night_sw.dds", u"night_t.dds"}};
        for (unsigned m = 0; m < 4; ++m)
            skyModes[m] = {NAMES[m][0], NAMES[m][1], NAMES[m][2]};

        // Shapes: a sphere, a cylinder, a prism and two spheres of a compound.
        const float centers[5][3] = {{1000, 1000, 0}, {5000, 1000, 100}, {2000, 2000, 50}, {8000, 8000, 0},
                                     {9000, 8000, 0}};
        // 0 is a sphere, 1 a cylinder and 2 a prism. The zone kinds further down use the same
        // three numbers and add 3 for a script zone and 5 for the compound.
        const uint8_t types[5] = {0, 1, 2, 0, 0};
        for (unsigned i = 0; i < 5; ++i) {
            PackMapEnvDataShapeV46& s = shapes[i];
            std::memcpy(s.center, centers[i], sizeof(s.center));
            s.height = types[i] == 2 ? 300.0f : 200.0f;
            s.fadeHorizInner = 100;
            s.fadeHorizOuter = 500;
            s.shapeType = types[i];
            // Only the prism has an outline; the other shapes keep a vertex count of zero.
            if (types[i] == 2) {
                s.vertexCount = 4;
                s.vertexArray = prism;
            }
        }
        FillCommon(&global, refs[6]);
        global.ext = &ext;
        global.skyModeTexCount = 4;
        global.skyModeTex = skyModes;
        global.starFile = u"stars.dat";
        const uint64_t guids[6] = {GUID_SPHERE, GUID_CYLINDER, GUID_PRISM, GUID_COMPOUND, GUID_SCRIPT_BOUND,
                                   GUID_SCRIPT_TARGET};
        const uint8_t kinds[6] = {0, 1, 2, 5, 3, 3};
        for (unsigned i = 0; i < 6; ++i) {
            PackMapEnvDataLocalV75& l = locals[i];
            FillCommon(&l, refs[i]);
            l.type = kinds[i];
            l.guid = guids[i];
            // FillCommon has just set this to 1, so the global record is the only one that keeps
            // it.
            l.flags = 0;
            // The two script zones, 4 and 5, take neither branch and keep a shape count of zero.
            // The compound takes two neighbouring entries starting at shapes[3].
            if (i < 3) {
                l.shapeCount = 1;
                l.shapeArray = &shapes[i];
            } else if (i == 3) {
                l.shapeCount = 2;
                l.shapeArray = &shapes[3];
            }
        }
        // The zone at index 4 refers to the one at index 5 by guid, not by index or pointer.
        locals[4].bindTarget = GUID_SCRIPT_TARGET;
        root = {6, locals, &global};
    }

    std::vector<uint8_t> File() const {
        // A new writer for each call, so a test can call File() again after another edit and get a
        // separate file. The rectangle in the params, 0 to 16384, holds the centres of all the
        // shapes.
        CMapWriter writer(1, 0);
        writer.WriteParams({{0, 0, 16384, 16384}, 0, {}});
        writer.WriteEnvironment(root);
        TArray<uint8_t> bytes;
        writer.WriteToBuffer(&bytes);
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }
};

// A chunk of an old version: a global record and one script zone, each with
// one lighting group of one light, one effect and one particle field whose
// frame rate is 12.
template <class Lighting, class PField, template <class, class> class LocalT = PackMapEnvDataLocalT>
struct OldEnvChunk {
    using Local = LocalT<Lighting, PField>;
    using Global = PackMapEnvDataGlobalT<Lighting, PField>;
    PackMapEnvDataLightV75 light = {{1, 2, 3}, 2.0f, {1, 0, 0}};
    PackMapEnvDataLightV75* lights[1] = {&light};
    // Entry 0 is for the global record and entry 1 for the local one; the other arrays of two
    // below follow the same order.
    Lighting lighting[2] = {};
    PackMapEnvDataEffectV75 effect = {};
    // Each record has its own reference array, but both name the one effect.
    PackMapEnvDataEffectV75* effects[2][1] = {{&effect}, {&effect}};
    PField field[2] = {};  // one per record: the writer keeps a shared record once
    PField* fields[2][1] = {{&field[0]}, {&field[1]}};
    uint8_t nightMods[2][3] = {{1, 2, 3}, {1, 2, 3}};  // one per record
    PackMapEnvDataSkyModeTexV75 skyModes[4] = {};
    Local local = {};
    Global global = {};
    PackMapEnvironmentT<Local, Global> root = {};

    // Points a record at the arrays of index i, 0 for global and 1 for local. The lighting entry
    // is passed in separately and must be the one of the same index.
    template <class Record>
    void Fill(Record* r, Lighting* l, unsigned i) {
        r->lightingCount = 1;
        r->lighting = l;
        r->effectCount = 1;
        r->effect = effects[i];
        r->particleFieldCount = 1;
        r->particleFields = fields[i];
        r->nightModCount = 3;
        r->nightMods = nightMods[i];
    }
    OldEnvChunk() {
        for (Lighting& l : lighting) {
            l.lightCount = 1;
            l.lights = lights;
        }
        // 9 differs from each value that the upgrade to version 75 puts here (3, 0.2, 1 and 0.5),
        // so a test can tell replaced values from kept ones.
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
        // 3 is a script zone in the old numbering and in the current one, so this record needs no
        // shape in any version.
        local.type = 3;
        // The tests look the zone up by this number.
        local.guid = 7;
        root = {1, &local, &global};
    }
    // The version is the number stamped on the chunk and the schema describes the layout of root.
    // They are passed apart so that a test can stamp a number that has no layout. The schema must
    // fit the template arguments of this object.
    std::vector<uint8_t> File(unsigned version, const PackFieldDef* schema) {
        CMapWriter writer(1, 0);
        writer.WriteParams({{0, 0, 1000, 1000}, 0, {}});
        writer.WriteChunk(MAP_CHUNK_ENV, version, schema, &root);
        TArray<uint8_t> bytes;
        writer.WriteToBuffer(&bytes);
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }
};

inline std::vector<uint8_t> OldEnvFile(unsigned version) {
    // The checks run upwards, so each upper bound also closes the range before it: 69 passes the
    // first three and takes the layout of 68, and everything above 70 ends at the layout of 75.
    // Versions 64 and 65 use the local record that keeps its shape in its own fields.
    if (version == 64)
        return OldEnvChunk<PackMapEnvDataLightingV64, PackMapEnvDataPFieldV66, PackMapEnvDataLocalOldShapeT>().File(
            version, PACK_MAP_ENVIRONMENT_V64);
    if (version == 65)
        return OldEnvChunk<PackMapEnvDataLightingV66, PackMapEnvDataPFieldV66, PackMapEnvDataLocalOldShapeT>().File(
            version, PACK_MAP_ENVIRONMENT_V65);
    if (version <= 67)
        return OldEnvChunk<PackMapEnvDataLightingV66, PackMapEnvDataPFieldV66>().File(version, PACK_MAP_ENVIRONMENT_V66);
    if (version <= 69)
        return OldEnvChunk<PackMapEnvDataLightingV68, PackMapEnvDataPFieldV66>().File(version, PACK_MAP_ENVIRONMENT_V68);
    if (version == 70)
        return OldEnvChunk<PackMapEnvDataLightingV68, PackMapEnvDataPFieldV75>().File(version, PACK_MAP_ENVIRONMENT_V70);
    // These lighting records have a back light of their own. It is set to values that differ from
    // the white light of 1 which older records receive, so a step applied to them by mistake would
    // show.
    OldEnvChunk<PackMapEnvDataLightingV75, PackMapEnvDataPFieldV75> chunk;
    for (PackMapEnvDataLightingV75& l : chunk.lighting) {
        const uint8_t color[3] = {10, 20, 30};
        std::memcpy(l.backlightColor, color, 3);
        l.backlightIntensity = 7;
    }
    return chunk.File(version, PACK_MAP_ENVIRONMENT_V75);
}

// The global environment of the test chunk alone, without fog: what every
// test map of the client's types carries so that it loads (the chunk's records stay
// alive for the writers that refer to them).
inline void WriteTestEnvironment(CMapWriter* writer) {
    // The lambda runs on the first call only; later calls write the same object again.
    static EnvTestChunk* chunk = [] {
        auto* c = new EnvTestChunk;
        // Count and array are cleared together, so the root never counts zones that it does not
        // point at.
        c->root.dataLocalCount = 0;
        c->root.dataLocalArray = nullptr;
        // No fog: the map sees as far as its other modules let it.
        for (PackMapEnvDataHazeV75& haze : c->hazes)
            haze.distRange[0] = haze.distRange[1] = 0;
        return c;
    }();
    writer->WriteEnvironment(chunk->root);
}

}  // namespace envtest
