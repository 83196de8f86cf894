/*
 * Builds MaterialData objects from names, tokens and constant values, then checks the file ids
 * they hold and how they compare. The fixture puts a fake name conversion in place before a test
 * body runs and takes it out afterwards, so the expected ids can be worked out by hand. The
 * equality test varies one constructor argument at a time against a common base object.
 */
#include <gtest/gtest.h>

#include <string>

#include "Engine/Services/MaterialData.h"

namespace {

// Stands in for the map layer's name conversion: the id is the name's length
// times 100 plus its first unit.
uint32_t FakeNameToId(const char16_t* name) {
    // u"ab" gives 2 * 100 + 97 = 297. Building a std::u16string from null is undefined, so the
    // null texture name in the first test has to become 0 without reaching this function.
    return static_cast<uint32_t>(std::u16string(name).size() * 100 + name[0]);
}

class MaterialDataTest : public testing::Test {
protected:
    void SetUp() override { MaterialDataSetNameToId(FakeNameToId); }
    // The conversion is set through a free function, so it would outlast the fixture object if it
    // were not reset here.
    void TearDown() override { MaterialDataSetNameToId(nullptr); }
};

TEST_F(MaterialDataTest, NamesBecomeFileIdsAndEmptyNamesZero) {
    const char16_t* textures[] = {u"ab", u"", nullptr, u"c"};
    const uint32_t tokens[] = {7};
    const MaterialConstant values[] = {{{1, 2, 3, 4}}};
    const MaterialData data(u"mat", textures, 4, tokens, values, 1);
    EXPECT_EQ(data.MaterialFileId(), 300u + u'm');
    ASSERT_EQ(data.TextureCount(), 4u);
    EXPECT_EQ(data.TextureIds()[0], 200u + u'a');
    EXPECT_EQ(data.TextureIds()[1], 0u);
    EXPECT_EQ(data.TextureIds()[2], 0u);
    EXPECT_EQ(data.TextureIds()[3], 100u + u'c');

    MaterialData empty;
    empty.SetMaterial(u"");
    EXPECT_EQ(empty.MaterialFileId(), 0u);
    EXPECT_EQ(empty.TextureIds(), nullptr);
}

TEST_F(MaterialDataTest, EqualityComparesEveryPartInOrder) {
    const char16_t* ab[] = {u"a", u"bb"};
    const char16_t* ba[] = {u"bb", u"a"};
    const uint32_t tokens[] = {1, 2};
    const MaterialConstant values[] = {{{1, 0, 0, 0}}, {{0, 1, 0, 0}}};
    const MaterialConstant otherValues[] = {{{1, 0, 0, 0}}, {{0, 2, 0, 0}}};
    const MaterialData base(u"m", ab, 2, tokens, values, 2);
    EXPECT_EQ(base, MaterialData(u"m", ab, 2, tokens, values, 2));
    EXPECT_NE(base, MaterialData(u"m", ba, 2, tokens, values, 2));        // textures in another order
    EXPECT_NE(base, MaterialData(u"m", ab, 1, tokens, values, 2));        // fewer textures
    EXPECT_NE(base, MaterialData(u"n", ab, 2, tokens, values, 2));        // other material
    EXPECT_NE(base, MaterialData(u"m", ab, 2, tokens, otherValues, 2));   // other value
    EXPECT_NE(base, MaterialData(u"m", ab, 2, tokens, values, 1));        // fewer constants

    MaterialData cleared = base;
    cleared.Clear();
    EXPECT_EQ(cleared, MaterialData());
}

}  // namespace
