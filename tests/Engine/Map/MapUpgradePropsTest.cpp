/*
 * Writes prop chunks of versions 5, 8, 11 and 16 and checks how each arrives in the current
 * layout. The tests fill old records, pass them through Open and Lock, and read the result field
 * by field with Get until the chunk is unlocked. Broadphase ids tie the parts together: a prop's
 * broadId names its box, and nextBroadId follows the last one given out. SplitFixture supplies a
 * matching set of props, tool props and boxes, which one test upgrades and another damages first
 * to see the chunk refused.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Engine/Map/Format/MapFormatProps.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapData.h"
#include "Services/Broadphase/Broadphase.h"
#include "tests/Engine/Map/MapTestFiles.h"
#include "tests/Support/LogCapture.h"
#include "tests/Engine/Map/MapPackedValue.h"

namespace proptest {
namespace {

// The version and the number in the schema's name need not agree: the tests write version 5 with
// the V3 schema, 8 with V7 and 16 with V15. The version decides which upgrade steps run, the
// schema only how the records are laid out.
template <class T>
IPackFile* Open(unsigned version, const PackFieldDef* schema, const T& root) {
    CMapWriter writer(1, 0);
    writer.WriteChunk(MAP_CHUNK_PRP2, version, schema, &root);
    TArray<uint8_t> bytes;
    writer.WriteToBuffer(&bytes);
    return maptest::OpenTestPack(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

const PackMapPropV21* Lock(IPackFile* pack) {
    EXPECT_EQ(pack->GetChunkVersion(MAP_CHUNK_PRP2), static_cast<int>(MAP_PRP2_VERSION));
    return static_cast<const PackMapPropV21*>(
        MapLockChunk(pack, MAP_CHUNK_PRP2, MAP_PRP2_VERSION, sizeof(PackMapPropV21)));
}

// Copies the field out because packed records may leave it at an address that is not aligned for
// T. The pointer is untyped, so the caller must name a T of the field's own size.
template <class T>
T Get(const void* p) {
    T value;
    std::memcpy(&value, p, sizeof(T));
    return value;
}

// Works for every layout that has a filename, guid, position and scale. All other fields stay
// zero, and the tests rely on that for flags and levels of detail. x = 100 gives the position
// (100, 200, 5).
template <class Prop>
Prop MakeProp(uint64_t guid, float x, float scale) {
    Prop prop = {};
    prop.filename = u"rock.mdl";
    prop.guid = guid;
    const float position[3] = {x, 2 * x, 5};
    std::memcpy(prop.position, position, sizeof(position));
    prop.scale = scale;
    return prop;
}

// Levels of detail through every step from the 16-bit ones: the marker,
// the division by scale and its flag, and the log line of a tiny prop.
TEST(MapUpgradePropsTest, LevelsOfDetailColoursLayersAndIdsFromTheOldestLayout) {
    struct Case {
        uint16_t lod1, lod2;
        float scale;
        float wantLod1, wantLod2;
        bool scaledFlag;
    };
    // 16-bit levels are fractions of 65536, so 16384 is 0.25 and 32768 is 0.5. With the marker in
    // lod1, that level is derived from lod2: 0.25 goes with 0.5, 0.5 with 0.75 and 0 with 0. A
    // scale of 2 halves both levels, 0.5 to 0.25 and 0.25 to 0.125. The flag stays unset where
    // both levels are 0 and where the scale is too small to divide by.
    const Case cases[] = {
        {MAP_PROP_LOD_MARKER, 16384, 1.0f, 0.5f, 0.25f, true},
        {MAP_PROP_LOD_MARKER, 32768, 1.0f, 0.75f, 0.5f, true},
        {MAP_PROP_LOD_MARKER, 0, 1.0f, 0.0f, 0.0f, false},
        {32768, 16384, 2.0f, 0.25f, 0.125f, true},
        {32768, 16384, 0.04f, 0.5f, 0.25f, false},  // kept, logged
    };
    std::vector<PackMapPropObjV3> props;
    for (const Case& c : cases) {
        // size() is read before the push, so guids run from 1 to 5 and x from 0 to 400.
        props.push_back(MakeProp<PackMapPropObjV3>(props.size() + 1, 100.0f * props.size(), c.scale));
        props.back().lod1 = c.lod1;
        props.back().lod2 = c.lod2;
        // A bit that is already set shows that the upgrade adds its own flag and does not
        // overwrite the field: 0x1 becomes 0x10001.
        props.back().flags = 0x1;
    }
    PackMapPropObjV3 anim = MakeProp<PackMapPropObjV3>(50, 7, 1.0f);
    PackMapPropObjToolV3 tools[2] = {{60, 0x10000001, 0, {}, 0, {}}, {61, 0x20000000, 1, {}, 0, {}}};
    CLogCapture log;
    IPackFile* pack =
        Open(5, PACK_MAP_PROP_V3,
             PackMapPropV3<PackMapPropObjV3>{static_cast<uint32_t>(props.size()), props.data(), 1, &anim, 2, tools});
    ASSERT_NE(pack, nullptr);
    const PackMapPropV21* root = Lock(pack);
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(Val(root->propCount), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const PackMapPropObjV21& prop = root->propArray[i];
        EXPECT_FLOAT_EQ(Get<float>(&prop.lod1), Val(cases[i].wantLod1));
        EXPECT_FLOAT_EQ(Get<float>(&prop.lod2), Val(cases[i].wantLod2));
        EXPECT_EQ(Get<uint32_t>(&prop.flags), cases[i].scaledFlag ? 0x10001u : 0x1u);
        EXPECT_EQ(Get<uint32_t>(&prop.color), MAP_PROP_COLOR_NEUTRAL);
        EXPECT_EQ(Get<uint16_t>(&prop.broadId), i + 1);
        EXPECT_EQ(Get<uint16_t>(&prop.bucketId), MAP_PROP_NO_BUCKET);
        EXPECT_EQ(Get<uint64_t>(&prop.guid), i + 1);
    }
    ASSERT_EQ(Val(root->propAnimCount), 1u);
    // Animated props are numbered after the plain ones: five props take ids 1 to 5, the animated
    // one gets 6, and 7 is the next free id.
    EXPECT_EQ(Get<uint16_t>(&root->propAnimArray[0].broadId), std::size(cases) + 1);
    EXPECT_EQ(Get<uint32_t>(&root->propAnimArray[0].color), MAP_PROP_COLOR_NEUTRAL);
    EXPECT_EQ(Get<uint32_t>(&root->nextBroadId), std::size(cases) + 2);
    // Every prop is in the broadphase, a box of 100 around its position.
    IBroadphase* broadphase = BpCreateDynamic(root->broadPhase.broadphaseDataCount, root->broadPhase.broadphaseData);
    for (uint32_t id = 1; id <= std::size(cases) + 1; ++id)
        EXPECT_TRUE(broadphase->IsBox(id)) << id;
    broadphase->Destroy();
    // Tool props keep their kinds; the old layer bit moved.
    ASSERT_EQ(Val(root->propToolCount), 2u);
    // Bit 0x10000000 moves down to 0x08000000 while the low bit stays.
    EXPECT_EQ(Get<uint32_t>(&root->propToolArray[0].layerMask), 0x08000001u);
    EXPECT_EQ(Get<uint32_t>(&root->propToolArray[1].layerMask), 0x20000000u);  // without the old bit: kept
    EXPECT_EQ(Val(root->propMetaCount), 0u);
    pack->UnlockChunk(MAP_CHUNK_PRP2);
    pack->Release();

    // Only the prop of scale 0.04 is below 0.05, so exactly one line is expected. Counting also
    // catches a prop that is reported twice.
    int tiny = 0;
    for (const std::string& line : CLogCapture::Take())
        tiny += line.find("Prop rock.mdl has scale less than 5%! Referenced by test.map") != std::string::npos;
    EXPECT_EQ(tiny, 1);
}

// Starts from a layout whose levels are already floats, so only the division remains: 100 / 2 =
// 50. The colour was stored in this layout too and has to pass through instead of being set to
// neutral.
TEST(MapUpgradePropsTest, FloatLevelsOfDetailAreDividedByScale) {
    PackMapPropObjV7 prop = MakeProp<PackMapPropObjV7>(1, 0, 2.0f);
    prop.lod1 = 100.0f;
    prop.color = 0x11223344;
    IPackFile* pack = Open(8, PACK_MAP_PROP_V7, PackMapPropV3<PackMapPropObjV7>{1, &prop, 0, nullptr, 0, nullptr});
    const PackMapPropV21* root = Lock(pack);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(Get<float>(&root->propArray[0].lod1), 50.0f);
    EXPECT_EQ(Get<uint32_t>(&root->propArray[0].flags), MAP_PROP_FLAG_SCALED_LOD);
    EXPECT_EQ(Get<uint32_t>(&root->propArray[0].color), 0x11223344u);
    pack->UnlockChunk(MAP_CHUNK_PRP2);
    pack->Release();
}

// Version 11 with a plain prop, a meta prop, a volume and an animated
// prop; tool props for both candidates, one candidate no prop completes,
// and one plain tool prop.
struct SplitFixture {
    PackMapPropObjV11 props[3];
    PackMapPropObjV11 anim;
    // Guids 2 and 3 name props of the fixture, 7 names none, and 6 belongs to a tool prop of kind
    // 0, which is not a candidate.
    PackMapPropObjToolV3 tools[4] = {
        {2, 0x4, MAP_PROP_GLOM_META, {1, 2, 3}, 99, {}},
        {3, 0x8, MAP_PROP_GLOM_VOLUME, {}, 0, {0.5f, 0.5f, 0.5f}},
        {7, 0x10, MAP_PROP_GLOM_META, {}, 0, {}},
        {6, 0x20, 0, {}, 0, {}},
    };
    // Open passes the address of these bytes to the writer, so they are kept as a member and not
    // as a local of the constructor.
    TArray<uint8_t> broadphase;

    // The id in each record and the id of its box have to agree, since the upgrade removes boxes
    // by these ids. Prop i gets id i + 1 and a box 100 wide around x = 100 * i; the animated prop
    // takes 4.
    SplitFixture() {
        IBroadphase* bp = BpCreateDynamic();
        CBpBatch* batch = bp->CreateBatch();
        for (int i = 0; i < 3; ++i) {
            props[i] = MakeProp<PackMapPropObjV11>(i + 1, 100.0f * i, 1.5f);
            props[i].broadId = static_cast<uint16_t>(i + 1);
            props[i].color = 0;
            batch->AddBox(i + 1, {100.0f * i - 50, -50, 100.0f * i + 50, 50});
        }
        anim = MakeProp<PackMapPropObjV11>(4, 400, 1);
        anim.broadId = 4;
        batch->AddBox(4, {350, -50, 450, 50});
        // The batch is committed before the broadphase is serialised, so that the stored bytes
        // contain the four boxes.
        batch->Commit();
        bp->Serialize(&broadphase);
        bp->Destroy();
    }
    IPackFile* Open() {
        // The namespace is spelled out because the member Open hides the free function of the same
        // name. The root is put together at the time of the call, so changes made to the fixture
        // beforehand reach the chunk. The final 5 is the next free id after 1 to 4.
        return proptest::Open(11, PACK_MAP_PROP_V11,
                              PackMapPropV11{3, props, 1, &anim, 4, tools, {broadphase.Count(), broadphase.begin()}, 5});
    }
};

TEST(MapUpgradePropsTest, ToolPropsSplitIntoMetaPropsAndVolumesThatLeaveTheProps) {
    SplitFixture fixture;
    IPackFile* pack = fixture.Open();
    const PackMapPropV21* root = Lock(pack);
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(Val(root->propCount), 1u);
    EXPECT_EQ(Get<uint64_t>(&root->propArray[0].guid), 1u);
    EXPECT_EQ(Get<uint32_t>(&root->propArray[0].color), MAP_PROP_COLOR_NEUTRAL);  // 0 fixed at 17
    ASSERT_EQ(Val(root->propMetaCount), 1u);
    // A meta prop is joined from two records with the same guid: parent, layer mask and origin
    // come from the tool prop, position and broadId from the prop.
    const auto& meta = root->propMetaArray[0];
    EXPECT_EQ(Get<uint64_t>(&meta.guid), 2u);
    EXPECT_EQ(Get<uint64_t>(&meta.parent), 99u);
    EXPECT_EQ(Get<uint32_t>(&meta.layerMask), 0x4u);
    EXPECT_EQ(Get<float>(&meta.glomOrigin[2]), 3.0f);
    EXPECT_EQ(Get<float>(&meta.position[0]), 100.0f);
    EXPECT_EQ(Get<uint16_t>(&meta.broadId), 2u);
    EXPECT_EQ(Get<uint16_t>(&meta.bucketId), MAP_PROP_NO_BUCKET);
    EXPECT_EQ(Get<uint32_t>(&meta.color), MAP_PROP_COLOR_NEUTRAL);
    ASSERT_EQ(Val(meta.blitTextureCount), 0u);
    ASSERT_EQ(Val(root->propVolumeCount), 1u);
    const auto& volume = root->propVolumeArray[0];
    EXPECT_EQ(Get<uint64_t>(&volume.guid), 3u);
    EXPECT_EQ(Get<float>(&volume.position[0]), 200.0f);
    EXPECT_EQ(Get<float>(&volume.scale), 1.5f);
    EXPECT_EQ(Get<float>(&volume.glomClipScale[1]), 0.5f);
    ASSERT_EQ(Val(root->propToolCount), 1u);  // the uncompleted candidate is gone
    EXPECT_EQ(Get<uint64_t>(&root->propToolArray[0].guid), 6u);
    ASSERT_EQ(Val(root->propAnimCount), 1u);
    // Ids of removed boxes are not handed out again: 2 and 3 are gone from the broadphase, but the
    // next id stays 5.
    EXPECT_EQ(Get<uint32_t>(&root->nextBroadId), 5u);
    IBroadphase* broadphase = BpCreateDynamic(root->broadPhase.broadphaseDataCount, root->broadPhase.broadphaseData);
    EXPECT_TRUE(broadphase->IsBox(1));
    EXPECT_FALSE(broadphase->IsBox(2));
    EXPECT_FALSE(broadphase->IsBox(3));
    EXPECT_TRUE(broadphase->IsBox(4));
    broadphase->Destroy();
    pack->UnlockChunk(MAP_CHUNK_PRP2);
    pack->Release();
}

TEST(MapUpgradePropsTest, CandidatesThatCannotBeSplitRefuseTheChunk) {
    struct Case {
        const char* what;
        void (*damage)(SplitFixture&);
    };
    // Each row breaks the pairing by guid in one way. In the last one tools[2] changes from 7 to
    // 2, which tools[0] already uses, so prop 2 would have two candidates.
    const Case cases[] = {
        {"animated prop is a meta candidate", [](SplitFixture& f) { f.anim.guid = 2; }},
        {"animated prop is a volume", [](SplitFixture& f) { f.anim.guid = 3; }},
        {"guid twice among meta candidates", [](SplitFixture& f) { f.tools[2].guid = 2; }},
    };
    for (const Case& c : cases) {
        SplitFixture fixture;
        c.damage(fixture);
        CLogCapture log;
        IPackFile* pack = fixture.Open();
        ASSERT_NE(pack, nullptr);
        // One bad candidate costs the whole chunk, not just the prop concerned.
        EXPECT_EQ(pack->GetChunkVersion(MAP_CHUNK_PRP2), -1) << c.what;
        pack->Release();
    }
}

TEST(MapUpgradePropsTest, ColoursWithoutAlphaAreMadeNeutralEverywhere) {
    // Only two exact values are replaced: 0 and 0x00808080. A zero alpha byte is not enough, as
    // 0x00808081 shows by staying as it is.
    const uint32_t colors[] = {0x00000000, 0x00808080, 0x12345678, 0x00808081};
    const uint32_t want[] = {MAP_PROP_COLOR_NEUTRAL, MAP_PROP_COLOR_NEUTRAL, 0x12345678, 0x00808081};
    std::vector<PackMapPropObjV14> props;
    for (const uint32_t color : colors) {
        props.push_back(MakeProp<PackMapPropObjV14>(props.size() + 1, 0, 1));
        props.back().color = color;
    }
    PackMapPropObjMeta<PackMapPropObjV14> meta = {};
    meta.prop.color = 0;
    const uint32_t n = static_cast<uint32_t>(props.size());
    // Separate copies: the current layout gives the three arrays different
    // records, which one shared block cannot become.
    std::vector<PackMapPropObjV14> anims = props, instances = props;
    IPackFile* pack = Open(16, PACK_MAP_PROP_V15,
                           PackMapPropV15{n, props.data(), n, anims.data(), n, instances.data(), 0, nullptr, 1, &meta,
                                          0, nullptr, {0, nullptr}, 1});
    const PackMapPropV21* root = Lock(pack);
    ASSERT_NE(root, nullptr);
    // The three arrays start as copies of each other, so one index and one table of expected
    // colours fit them all.
    for (uint32_t i = 0; i < n; ++i) {
        EXPECT_EQ(Get<uint32_t>(&root->propArray[i].color), want[i]) << i;
        EXPECT_EQ(Get<uint32_t>(&root->propAnimArray[i].color), want[i]) << i;
        EXPECT_EQ(Get<uint32_t>(&root->propInstanceArray[i].color), want[i]) << i;
    }
    EXPECT_EQ(Get<uint32_t>(&root->propMetaArray[0].color), MAP_PROP_COLOR_NEUTRAL);
    pack->UnlockChunk(MAP_CHUNK_PRP2);
    pack->Release();
}

}  // namespace
}  // namespace proptest
