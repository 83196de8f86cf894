// Scene files written at every version by the project's writer and read
// back through the version steps, against the scene they were made from.
#include "Engine/Cinema/CinSceneFormat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Cinema/CinSceneSchemas.h"
#include "Engine/Cinema/CinSceneWalk.h"
#include "tests/Support/TestPacked.h"

namespace {

// Writes one scene at each version of the format, reads it back and compares it with the fixture
// it came from. Two kinds of change between versions matter: fields that an older layout lacks
// come back as 0 or null, and type numbers move from step to step, which Upgraded and
// CinSceneMapType follow. The scene that Open returns goes with the pack held in m_pack, so the
// tests read it before the next Open or Close.
std::u16string Text(const CinSequenceData& sequence, const char16_t* CinSequenceData::*field) {
    const char16_t* text = sequence.*field;
    return TestText(text);
}

// The value a type of the version has after every later step.
uint8_t Upgraded(uint8_t value, uint8_t kind, unsigned from) {
    // The step into a version is the one that changes values stored at the version before, so the
    // first to apply is from + 1. A value already at the current version passes through untouched.
    for (unsigned step = from + 1; step <= CIN_SCENE_VERSION; ++step)
        (void)CinSceneMapType(CinSceneRulesInto(step), kind, value, false, &value);
    return value;
}

// Two sequences with a camera and a model, shared resources, the scene's
// own group. The stored types are ones every version can hold.
struct SceneFixture {
    // The second key has tangents other than 0, so a layout read at wrong offsets would show.
    CinCurveKeyData curve[2] = {{0, 1, 0, 0}, {2, 3, 0.5f, 0.5f}};
    CinTriggerKeyData trigger[1] = {{1.5f, 1, 2, 3, 4, 77, 78, 0.25f, 0.5f, 0.75f, 1}};
    CinPropertyData props[2] = {{0x1234, u"models/hero.mdl", 0}, {5, nullptr, 0}};
    // One track has only curve keys and the other only trigger keys. The counts of the kinds left
    // out are 0 with null pointers.
    CinTrackData tracks[2] = {{0x51, 2, curve, 0, nullptr, 0, nullptr, 0}, {0x52, 0, nullptr, 0, nullptr, 1, trigger, 0}};
    CinTrackGroupData groups[2] = {{0x61, 2, 2, props, 2, tracks, 0}, {0x62, 1, 0, nullptr, 0, nullptr, 0}};
    CinTrackGroupData own = {0x63, 4, 0, nullptr, 0, nullptr, 7};
    // The pointers lead into arrays of this same object, so a copied fixture would still point at
    // the first one's data. The second sequence has no groups, which covers the empty case.
    CinSequenceData sequences[2] = {
        {0x101, 0x201, 0x202, u"env/dawn.dds", u"Vale", u"ValeClient", 12.5f, 3, 2, groups},
        {0x102, 0, 0, nullptr, u"Vale", nullptr, 4.0f, 0, 0, nullptr}};
    uint8_t code[3] = {1, 2, 3};
    // Names in falling order on purpose: sorting by the writer can only be seen if the input is
    // unsorted. The texts below do the same.
    CinScriptData scripts[2] = {{0x902, 3, code}, {0x901, 0, nullptr}};
    CinFileNameRefData files[1] = {{0x701, u"sounds/wind.wav"}};
    CinTextEntryData entries[1] = {{u"Hello there", 0}};
    CinTextResourceData texts[2] = {{0x802, 41, 9, 1, entries}, {0x801, 40, 8, 0, nullptr}};
    CinSpeciesResourceData species[1] = {{{1, 2, 3}, 0xA01, 0xA02, 0xA03}};
    // Four lights with different intensities and colors, so that a mix-up between them is noticed:
    // the third is the fill color, whose last component is 9, and the fourth the hemispherical one
    // at 2.0.
    CinAmbientLightData ambient[1] = {{{0.5f, {1, 2, 3}}, {0.25f, {4, 5, 6}}, {1, {7, 8, 9}}, {2, {10, 11, 12}}, 0xB01}};
    CinSceneData scene = {};
    SceneFixture() {
        // Types are set here by member, in place of the zeros above.
        props[0].type = 3;
        props[1].type = 4;
        tracks[0].type = 2;
        tracks[1].type = 3;
        groups[0].type = 1;
        groups[1].type = 2;
        // The second sequence, so that a starting sequence that was kept differs from falling back
        // to the first.
        scene.startingSequence = 0x102;
        scene.sequenceCount = 2;
        scene.sequence = sequences;
        // Each count stands before its array and must match its length.
        scene.resources = {1, ambient, 1, files, 2, scripts, 2, texts, 1, species};
        scene.trackGroup = &own;
    }
};

class CinSceneFile : public ::testing::Test {
protected:
    const CinSceneData* Open(const TArray<uint8_t>& bytes) {
        // Lets go of the previous pack first, because the open below overwrites m_pack, the only
        // pointer to it.
        Close();
        return CinSceneOpen(bytes.Count(), bytes.Data(), &m_pack);
    }
    void Close() {
        CinSceneClose(m_pack);
        // Clearing the pointer keeps a second Close, such as the one in TearDown, from closing the
        // same pack twice.
        m_pack = nullptr;
    }
    void TearDown() override { Close(); }
    IPackFile* m_pack = nullptr;
};

TEST_F(CinSceneFile, EveryVersionWrittenComesBackWithWhatItsLayoutHolds) {
    SceneFixture f;
    for (unsigned version = 0; version <= CIN_SCENE_VERSION; ++version) {
        // Names the version in failure messages, since the same checks run for each one.
        SCOPED_TRACE(version);
        TArray<uint8_t> bytes;
        ASSERT_TRUE(CinSceneWrite(f.scene, version, &bytes));
        const CinSceneData* scene = Open(bytes);
        ASSERT_TRUE(scene);
        // Before version 2 there is no starting sequence: the first plays.
        EXPECT_EQ(TestValue(scene->startingSequence), version >= 2 ? 0x102u : 0u);
        ASSERT_EQ(TestValue(scene->sequenceCount), 2u);
        const CinSequenceData& s = scene->sequence[0];
        EXPECT_EQ(TestValue(s.name), 0x101u);
        EXPECT_EQ(Text(s, &CinSequenceData::environmentMap), u"env/dawn.dds");
        EXPECT_EQ(Text(s, &CinSequenceData::map), u"Vale");
        EXPECT_EQ(Text(s, &CinSequenceData::clientMap), u"ValeClient");
        EXPECT_EQ(TestValue(s.length), 12.5f);
        // Fields arrive with their version: the update script with 15, the flags with 23 and the
        // play script with 24. A version 20 file therefore keeps the first and reads the other two
        // as 0.
        EXPECT_EQ(TestValue(s.updateScript), version >= 15 ? 0x202u : 0u);
        EXPECT_EQ(TestValue(s.playScript), version >= 24 ? 0x201u : 0u);
        EXPECT_EQ(TestValue(s.flags), version >= 23 ? 3u : 0u);
        ASSERT_EQ(TestValue(s.trackGroupCount), 2u);
        const CinTrackGroupData& g = s.trackGroup[0];
        EXPECT_EQ(TestValue(g.type), 1);
        EXPECT_EQ(TestValue(g.flags), 2u);
        ASSERT_EQ(TestValue(g.propCount), 2u);
        EXPECT_EQ(TestValue(g.prop[0].value), 0x1234u);
        EXPECT_EQ(TestText(g.prop[0].pathVal), u"models/hero.mdl");
        EXPECT_EQ(TestValue(g.prop[0].type), 3);
        EXPECT_EQ(TestValue(g.prop[1].type), 4);
        ASSERT_EQ(TestValue(g.trackCount), 2u);
        EXPECT_EQ(TestValue(g.track[0].type), 2);
        ASSERT_EQ(TestValue(g.track[0].curveKeyCount), 2u);
        EXPECT_EQ(TestValue(g.track[0].curveKey[1].outTangent), 0.5f);
        ASSERT_EQ(TestValue(g.track[1].triggerKeyCount), 1u);
        EXPECT_EQ(TestValue(g.track[1].triggerKey[0].token2), 78u);
        EXPECT_EQ(TestValue(g.track[1].triggerKey[0].flags4), 4);
        const CinResourceData& r = scene->resources;
        ASSERT_EQ(TestValue(r.ambientLightResourceCount), 1u);
        EXPECT_EQ(TestValue(r.ambientLightResource[0].fillColor.color[2]), 9);
        EXPECT_EQ(TestValue(r.ambientLightResource[0].hemisphericalColor.intensity), 2.0f);
        EXPECT_EQ(TestValue(r.scriptCount), version >= 1 ? 2u : 0u);
        EXPECT_EQ(TestValue(r.fileNameRefCount), version >= 8 ? 1u : 0u);
        ASSERT_EQ(TestValue(r.textResourceCount), 2u);
        // Sorted by name on writing.
        EXPECT_EQ(TestValue(r.textResource[0].name), 0x801u);
        // The fixture listed 0x802 first, so index 40 in the first place shows that each text
        // moved together with its name.
        EXPECT_EQ(TestValue(r.textResource[0].index), version >= 4 ? 40u : 0u);
        EXPECT_EQ(TestValue(r.textResource[1].voiceId), version >= 14 ? 9u : 0u);
        ASSERT_EQ(TestValue(r.textResource[1].textEntryCount), 1u);
        EXPECT_EQ(TestText(r.textResource[1].textEntry[0].text), u"Hello there");
        EXPECT_EQ(TestValue(r.speciesResourceCount), version >= 34 ? 1u : 0u);
        if (version >= 34) {
            // Version 34 stores the species resource but not yet its name, so that one version
            // gives an entry with name 0.
            EXPECT_EQ(TestValue(r.speciesResource[0].name), version >= 35 ? 0xA01u : 0u);
        }
        EXPECT_EQ(TestValue(scene->trackGroup != nullptr), version >= 21);
        // Version 0 has no scripts to find. From 1 on, the 3 bytes of code show that the search
        // met 0x902 and not its empty neighbor.
        if (version >= 1) {
            ASSERT_TRUE(CinSceneFindScript(r, 0x902));
            EXPECT_EQ(CinSceneFindScript(r, 0x902)->byteCodeCount, 3u);
        }
        EXPECT_TRUE(CinSceneFindText(r, 0x802));
        // A name above all those stored must end the search with nothing, not with the last entry.
        EXPECT_FALSE(CinSceneFindText(r, 0x803));
    }
}

TEST(CinSceneTypes, StepsRenumberAsTheFormatDidAndTheWriterTakesThemBack) {
    // A version-0 property of type 24 is 26 in 1, 28 in 3, 29 in 4, 30 in 5.
    uint8_t value = 24;
    // What the value is after each of the five steps. Step 2 leaves it alone, hence 26 twice, and
    // each result is the input of the next step.
    const uint8_t expected[] = {26, 26, 28, 29, 30};
    for (unsigned step = 1; step <= 5; ++step) {
        ASSERT_TRUE(CinSceneMapType(CinSceneRulesInto(step), CIN_TYPE_PROPERTY, value, false, &value));
        EXPECT_EQ(value, expected[step - 1]) << step;
    }
    // Versions 18 and 19 both move types above 35: a version-17 value of 36
    // moves twice, a version-18 one once.
    auto upTo19 = [](uint8_t type, unsigned from) {
        for (unsigned step = from + 1; step <= 19; ++step)
            (void)CinSceneMapType(CinSceneRulesInto(step), CIN_TYPE_PROPERTY, type, false, &type);
        return type;
    };
    // From 17 the value goes 36 to 37 to 38. From 18 only the step into 19 is left, so it stops at
    // 37.
    EXPECT_EQ(upTo19(36, 17), 38);
    EXPECT_EQ(upTo19(36, 18), 37);
    // Each step's inverse takes a value back to the one that became it.
    for (unsigned step = 1; step <= CIN_SCENE_VERSION; ++step) {
        for (uint8_t kind : {CIN_TYPE_GROUP, CIN_TYPE_TRACK, CIN_TYPE_PROPERTY}) {
            for (unsigned before = 0; before < 200; ++before) {
                uint8_t after, back;
                ASSERT_TRUE(CinSceneMapType(CinSceneRulesInto(step), kind, uint8_t(before), false, &after));
                ASSERT_TRUE(CinSceneMapType(CinSceneRulesInto(step), kind, after, true, &back));
                uint8_t again;
                (void)CinSceneMapType(CinSceneRulesInto(step), kind, back, false, &again);
                // Compares with the value after the step, not the one before: where a step turns
                // two values into one, the inverse can give back only one of them, and mapping
                // that forward again must still land on the same number.
                EXPECT_EQ(again, after) << step << " " << before;
            }
        }
    }
}

TEST_F(CinSceneFile, AVersionZeroFileHasItsTypesRenumberedThroughEveryStep) {
    SceneFixture f;
    // The current values of a version-0 group 13, track 33 and property 24.
    f.groups[0].type = Upgraded(13, CIN_TYPE_GROUP, 0);
    // Set before the write, which has to take each current number back through the steps to 33, 13
    // or 24.
    f.tracks[0].type = Upgraded(33, CIN_TYPE_TRACK, 0);
    f.props[0].type = Upgraded(24, CIN_TYPE_PROPERTY, 0);
    TArray<uint8_t> bytes;
    ASSERT_TRUE(CinSceneWrite(f.scene, 0, &bytes));
    // As stored: the version-0 numbers.
    IPackFile* raw = PackFileCreate(0, bytes.Count(), bytes.Data());
    ASSERT_TRUE(raw);
    // No filters are given to this pack, so the chunk is seen as stored, at version 0.
    EXPECT_EQ(TestValue(raw->GetChunkVersion(CIN_CHUNK_SCENE)), 0);
    uint32_t size = 0;
    const void* v0 = raw->LockChunk(CIN_CHUNK_SCENE, 0, &size);
    ASSERT_TRUE(v0);
    // The version 0 layout is not that of CinSceneData, so a cast would read wrong offsets. The
    // walk looks members up by name in the version's own schema, and each array brings the schema
    // of its elements.
    const CinWalkArray sequences = CinWalkArrayOf(CinSceneSchema(0), v0, "sequence");
    const CinWalkArray groups = CinWalkArrayOf(sequences.schema, sequences.Element(0), "trackGroup");
    EXPECT_EQ(groups.Element(0)[CinWalkOffset(groups.schema, "type")], 13);
    const CinWalkArray props = CinWalkArrayOf(groups.schema, groups.Element(0), "prop");
    EXPECT_EQ(props.Element(0)[CinWalkOffset(props.schema, "type")], 24);
    // The walk's pointers lead into the locked chunk and are not used past this point.
    raw->UnlockChunk(CIN_CHUNK_SCENE);
    raw->Release();

    const CinSceneData* scene = Open(bytes);
    ASSERT_TRUE(scene);
    const CinTrackGroupData& g = scene->sequence[0].trackGroup[0];
    EXPECT_EQ(TestValue(g.type), f.groups[0].type);
    EXPECT_EQ(TestValue(g.track[0].type), f.tracks[0].type);
    EXPECT_EQ(TestValue(g.prop[0].type), f.props[0].type);
    // Opening renumbers in one walk at the end; the version table's steps,
    // one by one, come to the same.
    IPackFile* stepped = PackFileCreate(0, bytes.Count(), bytes.Data());
    ASSERT_TRUE(stepped);
    // The filters have to be in place before the lock, which asks for the current version of a
    // chunk stored at version 0.
    stepped->Filter(1, CinSceneFilters(), nullptr);
    const auto* byStep = static_cast<const CinSceneData*>(stepped->LockChunk(CIN_CHUNK_SCENE, CIN_SCENE_VERSION, &size));
    ASSERT_TRUE(byStep);
    const CinTrackGroupData& s = byStep->sequence[0].trackGroup[0];
    // Both packs are still open here, as g belongs to the one in m_pack.
    EXPECT_EQ(TestValue(s.type), g.type);
    EXPECT_EQ(TestValue(s.track[0].type), g.track[0].type);
    EXPECT_EQ(TestValue(s.prop[0].type), g.prop[0].type);
    EXPECT_EQ(TestText(byStep->sequence[0].environmentMap), u"env/dawn.dds");
    stepped->UnlockChunk(CIN_CHUNK_SCENE);
    stepped->Release();
    // The scene's own group is never renumbered.
    EXPECT_EQ(TestValue(scene->trackGroup), nullptr);  // version 0 has none
}

TEST_F(CinSceneFile, UnsortedNamesAreNotFoundAndFilesTheProgramCannotReadAreRefused) {
    SceneFixture f;
    TArray<uint8_t> bytes;
    // The last argument turns off sorting, so the scripts stay in the fixture's order.
    ASSERT_TRUE(CinSceneWrite(f.scene, CIN_SCENE_VERSION, &bytes, false));
    const CinSceneData* scene = Open(bytes);
    // Opening does not refuse unsorted names; they only show up as failed searches.
    ASSERT_TRUE(scene);
    // Stored as given (0x902 before 0x901): the search misses one of them.
    EXPECT_FALSE(CinSceneFindScript(scene->resources, 0x902) && CinSceneFindScript(scene->resources, 0x901));

    // A chunk newer than the program, a file of another type, a scene
    // without sequences.
    IPackFile* newer = PackFileCreateEmpty(CIN_FILE_TYPE);
    // The layout and the data are the current ones, so the version number alone is the reason for
    // refusal.
    newer->WriteChunk(CIN_CHUNK_SCENE, CIN_SCENE_VERSIONS, CinSceneSchema(CIN_SCENE_VERSION), &f.scene);
    TArray<uint8_t> newerBytes;
    ASSERT_TRUE(newer->WriteToBuffer(&newerBytes, PACK_BITNESS_DEFAULT));
    newer->Release();
    EXPECT_FALSE(Open(newerBytes));
    // Here the chunk is one the program can read, and only the file type differs.
    IPackFile* other = PackFileCreateEmpty(PackFourCC("ABCD"));
    other->WriteChunk(CIN_CHUNK_SCENE, CIN_SCENE_VERSION, CinSceneSchema(CIN_SCENE_VERSION), &f.scene);
    TArray<uint8_t> otherBytes;
    ASSERT_TRUE(other->WriteToBuffer(&otherBytes, PACK_BITNESS_DEFAULT));
    other->Release();
    EXPECT_FALSE(Open(otherBytes));
    // The writer accepts a scene without sequences, so the refusal has to come from opening it.
    f.scene.sequenceCount = 0;
    f.scene.sequence = nullptr;
    TArray<uint8_t> empty;
    ASSERT_TRUE(CinSceneWrite(f.scene, CIN_SCENE_VERSION, &empty));
    EXPECT_FALSE(Open(empty));
    // No bytes at all must give null as well.
    EXPECT_FALSE(Open(TArray<uint8_t>()));
}

}  // namespace
