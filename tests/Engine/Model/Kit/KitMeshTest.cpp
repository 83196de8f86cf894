// Kit vertex layouts map to engine vertex formats by component name.

#include <gtest/gtest.h>

#include <vector>

#include "Engine/Model/Kit/KitMesh.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestPlatform.h"

namespace {

class KitMeshTest : public TestPlatformFixture {};

std::vector<KitMemberDef> Layout(std::initializer_list<const char*> names) {
    std::vector<KitMemberDef> type;
    for (const char* name : names)
        type.push_back({KIT_MEMBER_REAL32, name, nullptr, 3});
    type.push_back({KIT_MEMBER_END, nullptr, nullptr, 0});
    return type;
}

}  // namespace

TEST_F(KitMeshTest, ComponentNamesGiveFormatBits) {
    struct Case {
        std::initializer_list<const char*> names;
        uint32_t fvf;
    };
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
        uint32_t fvf = 0xDEAD;
        EXPECT_TRUE(ModelUtilGetVertexFormat(data, &fvf));
        EXPECT_EQ(fvf, test.fvf) << *test.names.begin();
        KitMesh mesh = {"mesh", &data};
        EXPECT_TRUE(ModelUtilGetVertexFormat(mesh, &fvf));
        EXPECT_EQ(fvf, test.fvf);
    }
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
    std::vector<KitMemberDef> many = Layout({"Position", "Normal", "Tangent", "Binormal", "DiffuseColor",
                                             "BoneWeights", "BoneIndices", "TextureCoordinates0",
                                             "TextureCoordinates1", "TextureCoordinates2", "TextureCoordinates3",
                                             "TextureCoordinates4", "TextureCoordinates5", "TextureCoordinates6",
                                             "TextureCoordinates7"});
    EXPECT_TRUE(ModelUtilGetVertexFormat(KitVertexData{many.data(), 1, nullptr}, &fvf));  // 15 fit
    many.insert(many.begin(), KitMemberDef{KIT_MEMBER_REAL32, "TangentFrame", nullptr, 3});
    EXPECT_FALSE(ModelUtilGetVertexFormat(KitVertexData{many.data(), 1, nullptr}, &fvf));
    const std::vector<std::string> lines = CLogCapture::Take();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("Unknown granny vertex attribute - Colour"), std::string::npos);
}
