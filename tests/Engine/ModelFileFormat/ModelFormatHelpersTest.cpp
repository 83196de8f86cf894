// The format's small routines: byte order of custom records, names and
// tokens, the skeleton name hash, the animation list and tangent frames.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Core/Basics/Bytes.h"
#include "Engine/ModelFileFormat/ModelFormatHelpers.h"
#include "Engine/ModelFileFormat/ModelFormatSchemas.h"
#include "Services/Token/Token.h"
#include "tests/Engine/ModelFileFormat/ModelTestFiles.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestPlatform.h"

namespace {

// Checks the model format's helpers on small records built by hand in local arrays, comparing the
// exact bytes, tokens or list entries that come back. The fixture adds nothing to its base, so the
// tests share no data of their own and can run in any order. Inside a test the order does matter:
// several feed the result of one call to the next, such as a swapped record, a reordered skeleton
// or an updated tangent frame.
class ModelFormatHelpersTest : public TestPlatformFixture {};

}  // namespace

TEST_F(ModelFormatHelpersTest, VertexByteOrderByCode) {
    // Position, colour and one set of half-float texture coordinates: 20 bytes.
    const uint32_t fvf = GR_FVF_POSITION | 0x10 | 0x10000;
    // 12 bytes of position, 4 of colour and two 2-byte halves make 20, so the 40-byte buffer below
    // holds exactly two vertices.
    ASSERT_EQ(ModelVertexStride(fvf), 20u);
    std::vector<uint8_t> source(40);
    // Each byte holds its own offset, so an expected value names the place the byte came from: a 3
    // at offset 0 means a reversed dword.
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<uint8_t>(i);
    struct Case {
        unsigned code;
        uint8_t colour[4];  // bytes 12..15 after the swap
        bool swapped;
    };
    // Code 5 reverses all four colour bytes, while code 6 exchanges the first and third and keeps
    // the fourth in place. The other fields swap alike under both codes.
    const Case cases[] = {{0, {12, 13, 14, 15}, false}, {1, {12, 13, 14, 15}, false}, {7, {12, 13, 14, 15}, false},
                          {5, {15, 14, 13, 12}, true},  {6, {14, 13, 12, 15}, true}};
    for (const Case& test : cases) {
        std::vector<uint8_t> bytes = source;
        ModelVertexBlock block = {fvf, 40, bytes.data()};
        PackVertexType(&block, test.code);
        EXPECT_EQ(std::memcmp(bytes.data() + 12, test.colour, 4), 0) << test.code;
        // Positions swap as 4-byte floats, so byte 0 receives byte 3.
        EXPECT_EQ(bytes[0], test.swapped ? 3 : 0) << test.code;
        EXPECT_EQ(bytes[16], test.swapped ? 17 : 16) << test.code;  // words exchange their bytes
        EXPECT_EQ(bytes[20], test.swapped ? 23 : 20) << test.code;  // the second vertex too
    }
    // Formats and sizes that are not whole vertices change nothing.
    for (const auto& [bad, size] : {std::pair{fvf | 0x100u, 40u}, std::pair{fvf, 39u}, std::pair{0x40000000u, 40u}}) {
        // A fresh copy per case keeps a partial swap in one case from hiding in the next. Size 39
        // is one byte short of two vertices, and the whole buffer must stay untouched, including
        // the complete first vertex.
        std::vector<uint8_t> bytes = source;
        EXPECT_FALSE(ModelVertexSwap(bad, bytes.data(), size, 5));
        EXPECT_EQ(bytes, source);
    }
}

TEST_F(ModelFormatHelpersTest, KitAndMirrorRecordsSwapOnlyForBigEndianCodes) {
    uint32_t pointers[2] = {0x01020304, 0x0A0B0C0D};
    ModelKitBlob blob = {0, nullptr, 2, pointers};
    // Code 2 has to leave the array as it is, because the call with code 6 starts from the same
    // values.
    PackGrannyAnimationTypeV1(&blob, 2);
    EXPECT_EQ(pointers[0], 0x01020304u);
    PackGrannyAnimationTypeV1(&blob, 6);
    EXPECT_EQ(pointers[0], 0x04030201u);
    EXPECT_EQ(pointers[1], 0x0D0C0B0Au);

    // Four dwords, then a run of two words at offset 16.
    std::vector<uint8_t> mirrorBytes(20, 0);
    // The header is stored little-endian: the count of words at offset 4 and their offset at 8.
    // Two words from offset 16 end at byte 20, exactly the size of the record.
    BytesStoreLe32(mirrorBytes.data() + 4, 2);
    BytesStoreLe32(mirrorBytes.data() + 8, 16);
    mirrorBytes[16] = 1;
    mirrorBytes[18] = 3;
    ModelMirrorSpec mirror = {20, mirrorBytes.data()};
    PackGrannyMirrorSpecType(&mirror, 5);
    EXPECT_EQ(BytesLoadBe32(mirrorBytes.data() + 4), 2u);
    // The words 1 and 3 were stored low byte first, so after the swap their values sit in the
    // second byte of each pair.
    EXPECT_EQ(mirrorBytes[17], 1);
    EXPECT_EQ(mirrorBytes[19], 3);
    // A run past the data is left alone; the header still swaps.
    BytesStoreLe32(mirrorBytes.data() + 4, 5);
    // The first call left the header big-endian, so count and offset are written again in
    // little-endian before the second call. Five words from offset 16 would end at byte 26, past
    // the 20 bytes of data.
    BytesStoreLe32(mirrorBytes.data() + 8, 16);
    const std::vector<uint8_t> before = mirrorBytes;
    PackGrannyMirrorSpecType(&mirror, 5);
    EXPECT_EQ(std::memcmp(mirrorBytes.data() + 16, before.data() + 16, 4), 0);
    EXPECT_EQ(BytesLoadBe32(mirrorBytes.data() + 4), 5u);
}

TEST_F(ModelFormatHelpersTest, NamesTokensAndTheSkeletonHash) {
    // The cut is at the last colon, unlike the bone lookup by token further down, which cuts at
    // the first.
    EXPECT_STREQ(ModelNameAfterColon("a:b:Hand"), "Hand");
    EXPECT_STREQ(ModelNameAfterColon("Hand"), "Hand");
    EXPECT_STREQ(ModelNameAfterColon("Hand:"), "");
    EXPECT_EQ(ModelBoneToken("Rig:Hand"), ModelTestToken("hand"));
    // The result is 1 when the first name sorts after the second and 0 when it sorts before, so it
    // can't be used as a three-way compare. A longer name sorts after its own prefix.
    EXPECT_EQ(ModelNameCompareNoCase("abc", "ABD"), 0);
    EXPECT_EQ(ModelNameCompareNoCase("abd", "ABC"), 1);
    EXPECT_EQ(ModelNameCompareNoCase("abc", "ab"), 1);
    EXPECT_EQ(ModelNameCompareNoCase("ab", "abc"), 0);

    ModelBoneData bones[3] = {};
    bones[0].Name = "Root";
    bones[1].Name = "spine";
    bones[2].Name = "Head";
    ModelGrannySkeletonV1 skeleton = {};
    skeleton.BonesCount = 3;
    skeleton.Bones = bones;
    const uint32_t hash = ModelSkeletonNameHash(skeleton);
    // This exchange stays in force for the rest of the test, which is why bone 0 gives the token
    // of "head" below.
    std::swap(bones[0].Name, bones[2].Name);
    EXPECT_EQ(ModelSkeletonNameHash(skeleton), hash);  // the order of the bones does not count
    bones[1].Name = "Spine";
    EXPECT_NE(ModelSkeletonNameHash(skeleton), hash);  // the case of a name does
    EXPECT_EQ(ModelUtilBoneToken(skeleton, 0), ModelTestToken("head"));
    // An index equal to the bone count yields token 0 instead of reading past the array.
    EXPECT_EQ(ModelUtilBoneToken(skeleton, 3), 0u);

    const char16_t* parts[] = {u"body", u"helm"};
    TArray<char16_t> merged, plain;
    ModelUtilBuildName(parts, 2, ModelTestToken("red"), &merged);
    ModelUtilBuildName(parts, 2, 0, &plain);
    EXPECT_EQ(std::u16string(merged.Data()), u"body_helm_red");
    EXPECT_EQ(std::u16string(plain.Data()), u"body_helm_");  // a token of 0 ends with '_'
}

TEST_F(ModelFormatHelpersTest, VertexBoundsStepByTheFormatsStride) {
    // The 9s are texture coordinates lying outside the range of the positions. A wrong stride
    // would pull them into the bounds.
    const float vertices[2][5] = {{1, -2, 3, 9, 9}, {-1, 4, 0, -9, -9}};  // position and one coordinate set
    float low[3], high[3];
    ASSERT_TRUE(ModelUtilVertexBounds(reinterpret_cast<const uint8_t*>(vertices), GR_FVF_POSITION | 0x100, 2, low, high));
    // The lowest x comes from the second vertex and the lowest y from the first, so both have to
    // be visited.
    EXPECT_EQ(low[0], -1.0f);
    EXPECT_EQ(low[1], -2.0f);
    EXPECT_EQ(high[1], 4.0f);
    EXPECT_EQ(high[2], 3.0f);
    // No vertices, or a format without a position, gives false.
    EXPECT_FALSE(ModelUtilVertexBounds(reinterpret_cast<const uint8_t*>(vertices), GR_FVF_POSITION, 0, low, high));
    EXPECT_FALSE(ModelUtilVertexBounds(reinterpret_cast<const uint8_t*>(vertices), 0x100 | 0x10000, 2, low, high));
}

TEST_F(ModelFormatHelpersTest, CompoundAnimationsListFromWhatTheyFind) {
    ModelAnimationDataV33 start = {}, loop = {};
    start.token = ModelTestToken("start");
    start.moveSpeed = 1.0f;
    loop.token = ModelTestToken("loop");
    loop.moveSpeed = 3.0f;
    loop.isAdditive = 1;
    ModelAnimationDataV33* animations[] = {&start, &loop};
    // Each row holds the compound's own token, then its start, loop and end. The first has only an
    // end, the second an end that isn't in the bank, the third a loop that isn't.
    ModelCompoundAnimationDataV25 compounds[] = {
        {ModelTestToken("onlyend"), 0, 0, ModelTestToken("start")},
        {ModelTestToken("noend"), ModelTestToken("start"), ModelTestToken("loop"), ModelTestToken("missing")},
        {ModelTestToken("noloop"), ModelTestToken("start"), ModelTestToken("missing"), 0},
    };
    ModelFileAnimationBankV25 bank = {};
    bank.animationsCount = 2;
    bank.animations = animations;
    bank.compoundAnimationsCount = 3;
    bank.compoundAnimations = compounds;
    // The capture has to exist before the listing call, which logs the compound it rejects.
    CLogCapture log;
    TArray<uint64_t> tokens;
    TArray<float> speeds;
    TArray<uint32_t> additive, compound;
    ModelFileListAnimations(bank, 4, &tokens, nullptr, &speeds, &additive, &compound);
    // Two plain animations come first, then the two usable compounds; "onlyend" has neither start
    // nor loop and is left out.
    ASSERT_EQ(tokens.Count(), 4u);
    EXPECT_EQ(tokens[2], ModelTestToken("noend"));
    // With both start and loop found, speed and additive flag come from the loop: 3 rather than
    // the start's 1. The missing end doesn't matter.
    EXPECT_EQ(speeds[2], 3.0f);
    EXPECT_EQ(additive[2], 1u);
    EXPECT_EQ(tokens[3], ModelTestToken("noloop"));
    EXPECT_EQ(speeds[3], 1.0f);  // without its loop, the start's values
    EXPECT_EQ(compound[3], 1u);
    bool logged = false;
    for (const std::string& line : CLogCapture::Take())
        logged = logged || line.find("Invalid compound animation: onlyend") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(ModelFormatHelpersTest, TangentFramesAndUnitVectors) {
    // x sits in bits 16 to 23, y in 8 to 15 and z in 0 to 7, with 0x7F close to zero. The three
    // vectors therefore point along +y, +x and +z, and the high bytes hold marker values.
    uint32_t frame[3] = {0xAB7FFF7F, 0x12FF7F7F, 0x347F7FFF};
    const uint32_t before[3] = {frame[0], frame[1], frame[2]};
    const float none[3] = {0.0f, 0.0f, 0.0f};
    ModelTangentFrameApplyNormalDelta(none, frame, true);
    EXPECT_EQ(std::memcmp(frame, before, sizeof frame), 0);  // high bytes included

    const float delta[3] = {1.0f, 0.0f, 0.0f};
    // Adding (1, 0, 0) to the normal (0, 1, 0) gives (1, 1, 0), which normalises to 0.707 in x and
    // y. Repacking clears the high byte that a zero delta preserved.
    ModelTangentFrameApplyNormalDelta(delta, frame, false);
    float n[3];
    ModelUnpackUnitVector(frame[0], n);
    // One byte per component resolves steps of about 0.008, hence the tolerance.
    EXPECT_NEAR(n[0], 0.707f, 0.02f);
    EXPECT_NEAR(n[1], 0.707f, 0.02f);
    EXPECT_EQ(frame[0] >> 24, 0u);
    const float up[3] = {0.0f, 0.0f, 1.0f};
    EXPECT_EQ(ModelPackUnitVector(up), 0x8080FFu);  // 0 packs as 128, 1 as 255
}

TEST_F(ModelFormatHelpersTest, EnumerationTables) {
    struct Case {
        // The converters share one signature: false reports an input without a mapping, and the
        // output is compared only on success.
        bool (*convert)(uint32_t, uint32_t*);
        uint32_t in;
        bool ok;
        uint32_t out;
    };
    const Case cases[] = {
        {ModelSpawnShapeConvert, 0, true, 1}, {ModelSpawnShapeConvert, 6, true, 5}, {ModelSpawnShapeConvert, 7, false, 0},
        {ModelAlignmentConvert, 4, true, 0},  {ModelAlignmentConvert, 6, false, 0},  {ModelObstacleTypeConvert, 3, true, 0},
        {ModelObstacleTypeConvert, 4, false, 0},
    };
    for (const Case& test : cases) {
        uint32_t out = 0;
        EXPECT_EQ(test.convert(test.in, &out), test.ok) << test.in;
        if (test.ok) {
            EXPECT_EQ(out, test.out) << test.in;
        }
    }
    // This converter has no failure result; 3 falls back to 0 while 2 passes through.
    EXPECT_EQ(ModelCurlQualityConvert(3), 0u);
    EXPECT_EQ(ModelCurlQualityConvert(2), 2u);
    // Flag bits are moved to new positions, not copied: none of the input bits here appears in the
    // result.
    EXPECT_EQ(ModelEmitterFlagsConvert(0x2 | 0x100 | 0x1000), 0x4u | 0x10u);
    EXPECT_EQ(ModelParticleFlagsConvert(0x80000 | 0x8), 0x1u | 0x20000u);
    EXPECT_EQ(ModelObstacleFlagsConvert(0xFF), 0x3Fu);
    EXPECT_EQ(MODEL_TO_GR_SORT[10], 5u);
}

TEST_F(ModelFormatHelpersTest, BonesByNameTokenAndByParent) {
    ModelBoneData bones[5] = {};
    // The null name stands before the last bone, so finding "Arm:Hand" at index 4 requires the
    // search to step over it.
    const char* names[5] = {"Root", "Hero:Spine", "Hero:Head", nullptr, "Hero:Arm:Hand"};
    // 0xFFFFFFFF marks a bone without a parent, here bones 0 and 4.
    const uint32_t parents[5] = {0xFFFFFFFF, 0, 1, 1, 0xFFFFFFFF};
    for (int i = 0; i < 5; ++i) {
        bones[i].Name = names[i];
        bones[i].ParentIndex = parents[i];
    }
    ModelGrannySkeletonV1 skeleton = {};
    skeleton.BonesCount = 5;
    skeleton.Bones = bones;
    struct Case {
        const char* token;
        int index;
    };
    // The whole name or the text after the first ':' (so "Arm:Hand", not "Hand").
    const Case cases[] = {{"Root", 0}, {"Spine", 1}, {"Head", 2}, {"Arm:Hand", 4}, {"Hand", -1}, {"Tail", -1}};
    for (const Case& test : cases) {
        EXPECT_EQ(ModelUtilFindNamedRecord(skeleton, Token64(test.token).Bits()), test.index) << test.token;
        // The returned pointer refers into the skeleton's own array, so it lives only as long as
        // the bones do.
        EXPECT_EQ(ModelUtilFindNamedRecordData(skeleton, Token64(test.token).Bits()),
                  test.index < 0 ? nullptr : &bones[test.index]);
    }
    TArray<uint32_t> children;
    ModelUtilCollectRecords(skeleton, 1, &children);
    ASSERT_EQ(children.Count(), 2u);
    EXPECT_EQ(children[0], 2u);
    EXPECT_EQ(children[1], 3u);
    children.Clear();
    // Asking for the no-parent value lists the roots. Only direct children count, otherwise bones
    // 1 to 3 would appear as well.
    ModelUtilCollectRecords(skeleton, 0xFFFFFFFF, &children);
    ASSERT_EQ(children.Count(), 2u);
    EXPECT_EQ(children[1], 4u);
}

TEST_F(ModelFormatHelpersTest, RenameTokenReplacesTheTextAfterTheFirstColon) {
    TDictionary<uint64_t, uint64_t> mirror;
    // Tokens ignore case, so the replacement text comes back in lower case as "righthand".
    mirror.Add(Token64("LeftHand").Bits(), Token64("RightHand").Bits());
    struct Case {
        const char* source;
        // The size includes the terminator: 9 leaves room for the eight characters of "Hero:rig".
        unsigned destChars;
        const char* want;
    };
    const Case cases[] = {
        {"Hero:LeftHand", 32, "Hero:righthand"},
        {"LeftHand", 32, "righthand"},
        {"Hero:Arm:LeftHand", 32, "Hero:righthand"},  // token from the last ':', replaced after the first
        {"Hero:LeftFoot", 32, "Hero:LeftFoot"},        // not in the dictionary: a plain copy
        {"Hero:LeftHand", 9, "Hero:rig"},              // cut to the destination
        {"Hero:LeftFoot", 5, "Hero"},
    };
    for (const Case& test : cases) {
        char dest[32];
        // Filling the buffer with 'x' means the comparison passes only if the routine writes the
        // terminator itself.
        std::memset(dest, 'x', sizeof dest);
        ModelUtilRenameToken(test.source, dest, test.destChars, mirror);
        EXPECT_STREQ(dest, test.want) << test.source << " " << test.destChars;
    }
}
