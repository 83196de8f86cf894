// Kit vertex layouts map to engine vertex formats by component name.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Core/Basics/Bytes.h"
#include "Engine/Model/Kit/KitMesh.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestPlatform.h"

namespace {

class KitMeshTest : public TestPlatformFixture {};

// Every component is declared three reals wide, whatever its name, because the format tests depend
// on names and not on widths.
std::vector<KitMemberDef> Layout(std::initializer_list<const char*> names) {
    std::vector<KitMemberDef> type;
    for (const char* name : names)
        type.push_back({KIT_MEMBER_REAL32, name, nullptr, 3});
    // The end record stops a walk over the type, as no count is passed along with it.
    type.push_back({KIT_MEMBER_END, nullptr, nullptr, 0});
    return type;
}

// Vertex data in the 4-byte layout with its type stored in the blob: the
// root {type 12, count 2, vertices 72}, the type's three records (20 bytes
// each: kind, name, type, width, extra) at 12, the vertices at 72 and the
// component names at 112 and 121.
std::vector<uint8_t> VertexBlob() {
    // The size is the last name's offset plus its length with the terminator: 121 + 20 = 141.
    std::vector<uint8_t> b(141, 0);
    auto u32 = [&](uint32_t at, uint32_t v) { BytesStoreLe32(b.data() + at, v); };
    u32(0, 12);
    u32(4, 2);
    u32(8, 72);
    // Within a record the name sits at +4, the child type at +8 and the width at +12. The third
    // record, at 52, is left all zero and has to read as the end marker.
    u32(12, KIT_MEMBER_REAL32), u32(16, 112), u32(24, 3);
    u32(32, KIT_MEMBER_REAL32), u32(36, 121), u32(44, 2);
    const float vertices[10] = {1, 2, 3, 0.5f, 0.25f, 4, 5, 6, 0.75f, 1};
    std::memcpy(b.data() + 72, vertices, sizeof vertices);
    std::memcpy(b.data() + 112, "Position", 9);
    std::memcpy(b.data() + 121, "TextureCoordinates0", 20);
    return b;
}

}  // namespace

TEST_F(KitMeshTest, ComponentNamesGiveFormatBits) {
    struct Case {
        std::initializer_list<const char*> names;
        uint32_t fvf;
    };
    // The expected value is the OR of one bit per recognised component, with case ignored. 0x8161
    // is position 0x1, tangent and binormal 0x60 together, texture set 0 at 0x100 and set 7 at
    // 0x8000. DiffuseColor and DiffuseColor0 share bit 0x10, so naming both changes nothing.
    const Case cases[] = {
        {{"Position"}, 0x1},  // never the compressed row of the same name
        {{"position", "NORMAL"}, 0x9},
        {{"Position", "DiffuseColor0"}, 0x11},
        {{"Position", "DiffuseColor", "DiffuseColor0"}, 0x11},
        {{"Position", "BoneWeights", "BoneIndices", "TangentFrame"}, 0x87},
        {{"Position", "Tangent", "Binormal", "TextureCoordinates0", "TextureCoordinates7"}, 0x8161},
        {{"Position", "TextureCoordinatesF16_0", "TextureCoordinatesF16_7"}, 0x810001},
    };
    for (const Case& test : cases) {
        const std::vector<KitMemberDef> type = Layout(test.names);
        KitVertexData data = {type.data(), 3, nullptr};
        // A value no case expects, so a call that returns true without writing the result still
        // fails.
        uint32_t fvf = 0xDEAD;
        EXPECT_TRUE(ModelUtilGetVertexFormat(data, &fvf));
        EXPECT_EQ(fvf, test.fvf) << *test.names.begin();
        KitMesh mesh = {"mesh", &data};
        EXPECT_TRUE(ModelUtilGetVertexFormat(mesh, &fvf));
        EXPECT_EQ(fvf, test.fvf);
    }
    // A mesh with no vertex data is a success with format 0, not an error, and the old value must
    // be overwritten.
    KitMesh empty = {"empty", nullptr};
    uint32_t fvf = 0xDEAD;
    EXPECT_TRUE(ModelUtilGetVertexFormat(empty, &fvf));
    EXPECT_EQ(fvf, 0u);
}

TEST_F(KitMeshTest, UnknownNamesAndTooManyComponentsAreRefused) {
    CLogCapture log;
    uint32_t fvf = 0;
    const std::vector<KitMemberDef> unknown = Layout({"Position", "Colour"});
    EXPECT_FALSE(ModelUtilGetVertexFormat(KitVertexData{unknown.data(), 1, nullptr}, &fvf));
    // Fifteen named components, one short of the first count that is refused; the end record comes
    // on top of them.
    std::vector<KitMemberDef> many = Layout({"Position", "Normal", "Tangent", "Binormal", "DiffuseColor",
                                             "BoneWeights", "BoneIndices", "TextureCoordinates0",
                                             "TextureCoordinates1", "TextureCoordinates2", "TextureCoordinates3",
                                             "TextureCoordinates4", "TextureCoordinates5", "TextureCoordinates6",
                                             "TextureCoordinates7"});
    EXPECT_TRUE(ModelUtilGetVertexFormat(KitVertexData{many.data(), 1, nullptr}, &fvf));  // 15 fit
    many.insert(many.begin(), KitMemberDef{KIT_MEMBER_REAL32, "TangentFrame", nullptr, 3});
    EXPECT_FALSE(ModelUtilGetVertexFormat(KitVertexData{many.data(), 1, nullptr}, &fvf));
    const std::vector<std::string> lines = CLogCapture::Take();
    // Two of the three calls fail and log one line apiece, while the layout of fifteen stays
    // silent.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("Unknown granny vertex attribute - Colour"), std::string::npos);
}

TEST_F(KitMeshTest, ATypeStoredInTheBlobIsWalkedWidenedAndReadAfterRebasing) {
    const std::vector<uint8_t> narrow = VertexBlob();
    TArray<uint32_t> walked;
    // 141 is the blob's size in bytes and 4 the width of its stored pointers. Positions come back
    // in ascending order and include pointers that hold zero, such as the child type at 20.
    ASSERT_TRUE(KitDataCollectPointers(KIT_VERTEX_DATA_TYPE, narrow.data(), 141, 4, &walked));
    // The root's two pointers, then name, type and extra of each stored record.
    const std::vector<uint32_t> want = {0, 8, 16, 20, 28, 36, 40, 48, 56, 60, 68};
    EXPECT_EQ(std::vector<uint32_t>(walked.begin(), walked.end()), want);

    TArray<uint8_t> wide;
    TArray<uint32_t> widePositions;
    // Widening pointers from 4 to 8 bytes shifts whatever follows them, so the converter also
    // reports where the pointers ended up.
    ASSERT_TRUE(KitDataConvertPointerWidth({narrow.data(), 141, walked.Data(), walked.Count(), 4, 8, &wide,
                                            &widePositions}));
    TArray<uint32_t> rewalked;
    ASSERT_TRUE(KitDataCollectPointers(KIT_VERTEX_DATA_TYPE, wide.Data(), wide.Count(), 8, &rewalked));
    // A fresh walk of the wide blob must find the same positions the converter reported. The
    // counts are asserted first because memcmp reads that many entries from both arrays.
    ASSERT_EQ(rewalked.Count(), widePositions.Count());
    EXPECT_EQ(std::memcmp(rewalked.Data(), widePositions.Data(), 4 * rewalked.Count()), 0);

    // Stored offsets become real addresses in place here, so the cast below must not be followed
    // earlier, and the buffer must not move afterwards.
    KitDataRebase(wide.Data(), widePositions.Data(), widePositions.Count());
    const auto& data = *reinterpret_cast<const KitVertexData*>(wide.Data());
    EXPECT_EQ(data.vertexCount, 2u);
    EXPECT_STREQ(data.vertexType[0].name, "Position");
    EXPECT_EQ(data.vertexType[1].arrayWidth, 2u);
    EXPECT_EQ(data.vertexType[2].kind, KIT_MEMBER_END);
    uint32_t fvf = 0;
    EXPECT_TRUE(ModelUtilGetVertexFormat(data, &fvf));
    EXPECT_EQ(fvf, 0x101u);
    float second[3];
    // One vertex is three plus two floats, 20 bytes, so this lands on the second vertex (4, 5, 6).
    std::memcpy(second, data.vertices + KitTypeSize(data.vertexType, 8), sizeof second);
    EXPECT_EQ(second[0], 4.0f);
    EXPECT_EQ(second[2], 6.0f);
}

TEST_F(KitMeshTest, BrokenStoredTypesAreRefused) {
    struct Case {
        const char* name;
        uint32_t at;
        uint32_t value;
    };
    // Each case overwrites one word of a good blob. Moving the type to 124 makes its first 20-byte
    // record end at 144, past the 141 bytes; clearing it leaves two vertices that nothing
    // describes.
    const Case cases[] = {
        {"unknown kind", 12, 99},
        {"name past the blob", 16, 500},
        {"type runs past the blob", 0, 124},
        {"records without a type", 0, 0},
        {"reference without a child type", 12, KIT_MEMBER_REFERENCE},
        {"a type holding itself inline", 32, KIT_MEMBER_INLINE},
        {"a width past the blob", 24, 0x40000001},  // 4 x width wraps to 4 in 32 bits
    };
    CLogCapture log;
    for (const Case& test : cases) {
        // A new blob per case keeps one case's damage out of the next.
        std::vector<uint8_t> bytes = VertexBlob();
        BytesStoreLe32(bytes.data() + test.at, test.value);
        if (test.value == KIT_MEMBER_INLINE)
            BytesStoreLe32(bytes.data() + 40, 12);  // its child type: the type it is in
        TArray<uint32_t> walked;
        EXPECT_FALSE(KitDataCollectPointers(KIT_VERTEX_DATA_TYPE, bytes.data(), 141, 4, &walked)) << test.name;
    }
    // No records: data without a type is not walked.
    std::vector<uint8_t> empty = VertexBlob();
    // Both words must be cleared: a null type with the count still at 2 is one of the refused
    // cases above.
    BytesStoreLe32(empty.data(), 0);
    BytesStoreLe32(empty.data() + 4, 0);
    TArray<uint32_t> walked;
    EXPECT_TRUE(KitDataCollectPointers(KIT_VERTEX_DATA_TYPE, empty.data(), 141, 4, &walked));
}
