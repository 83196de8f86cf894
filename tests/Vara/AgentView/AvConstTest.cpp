// The agent views' constant tables and vector helpers.
#include <cmath>

#include "Vara/AgentView/AvConst.h"
#include "Vara/AgentView/AvHooks.h"
#include "Vara/AgentView/AvUtil.h"
#include "tests/Vara/AgentView/AvFixture.h"

using namespace AgentView;

namespace {

// A null answer becomes the text "(null)", because building a u16string from a null pointer is
// undefined; a missing name then fails its comparison with readable text.
std::u16string Name(const char16_t* text) { return text ? std::u16string(text) : std::u16string(u"(null)"); }

TEST(AvConstTest, StateAndTransitionNamesEndWithTheirTables) {
    EXPECT_EQ(Name(CharStateGetName(0)), u"Air Fall");
    EXPECT_EQ(Name(CharStateGetName(22)), u"Air Jump");
    EXPECT_EQ(Name(CharStateGetName(42)), u"Ground Blowout");
    EXPECT_EQ(Name(CharStateGetName(185)), u"Water Threaten");
    // The states end at 185, so 186 is the first index to answer null; the transitions end at 5 in
    // the same way.
    EXPECT_EQ(CharStateGetName(186), nullptr);
    EXPECT_EQ(Name(CharTransitionGetName(1)), u"Land Hard");
    EXPECT_EQ(Name(CharTransitionGetName(5)), u"Turn 90 Right");
    EXPECT_EQ(CharTransitionGetName(6), nullptr);
}

TEST(AvConstTest, WieldCodesFollowTheWeaponTypeAndTheProfessionRules) {
    struct Case {
        // Three things decide the codes. A false first member gives 'u' whatever the type, a
        // nonzero third member replaces both codes, and type 12 also looks at the kind: 9 and 5
        // give 'h', 1 gives 's'.
        AvWieldItem item;
        uint32_t kind, value;
        char main, second;
    } cases[] = {
        {{true, 5, 0}, 0, 0, 'w', 'd'},
        {{true, 12, 0}, 9, 0, 'h', 'h'},
        {{true, 12, 0}, 5, 0, 'h', 'h'},
        {{true, 12, 0}, 1, 0, 's', 's'},
        {{true, 17, 0}, 0, 0, 'q', 'q'},
        {{true, 20, 0}, 0, 0, 'r', 'r'},
        {{true, 20, 'x'}, 0, 0, 'x', 'x'},
        {{false, 5, 0}, 0, 0, 'u', 'u'},
    };
    for (const Case& c : cases) {
        char main = 0, second = 0;
        AvConstGetWieldCodes(&c.item, c.kind, c.value, &main, &second);
        EXPECT_EQ(main, c.main) << c.item.weaponType << " kind " << c.kind;
        EXPECT_EQ(second, c.second) << c.item.weaponType << " kind " << c.kind;
    }
    const AvWieldItem dagger{true, 5, 0};
    EXPECT_TRUE(AvConstMatchesWieldCode(&dagger, 'w'));
    // Type 5 has the codes 'w' and 'd', yet only the main one matches. A null item matches as 'u',
    // the code of an item whose first member is false.
    EXPECT_FALSE(AvConstMatchesWieldCode(&dagger, 'd'));
    EXPECT_TRUE(AvConstMatchesWieldCode(nullptr, 'u'));
    EXPECT_EQ(AvConstGetAttachToken(3), 0x1000000000572613ull);
    EXPECT_EQ(AvConstGetAttachToken(4), 0u);
}

TEST(AvConstTest, ItemAnimationTokensWriteTheLetterCodeAtTheKindsPosition) {
    // Kind 0 writes at letter position 5 (bits 25 to 29).
    EXPECT_EQ((AvConstGetItemAnimationToken(0, 0) >> 25) & 0x1F, 1u);
    // Letter codes count from 1, so value 0 writes 1 and value 5 writes 6; a field of zero stays
    // free to mean no letter.
    EXPECT_EQ((AvConstGetItemAnimationToken(0, 5) >> 25) & 0x1F, 6u);
    // With the five-bit field masked out on both sides, the rest of the kind's token must be
    // unchanged.
    EXPECT_EQ(AvConstGetItemAnimationToken(0, 0) & ~(uint64_t{0x1F} << 25), 0x0000000000EB8644ull & ~(uint64_t{0x1F} << 25));
    EXPECT_EQ((AvConstGetItemAnimationToken(5, 2) >> 20) & 0x1F, 3u);
    EXPECT_EQ(ItemAnimTokenSetLetter(0, 0, '7'), 0u);
    // 'Z' is letter 26 and position 1 starts at bit 5, five bits per letter. The '7' above is no
    // letter and leaves the token at 0.
    EXPECT_EQ(ItemAnimTokenSetLetter(0, 1, 'Z'), 26u << 5);
}

TEST(AvUtilTest, DirectionClassesRunAroundTheFacingAndUpAndDown) {
    const float d = std::sqrt(0.5f);
    struct Case {
        Coord3f direction;
        uint32_t sector, index;
    } cases[] = {
        {{1, 0, 0}, 0, 0},      {{0, 1, 0}, 2, 2},    {{0, -1, 0}, 6, 6},  {{-1, 0, 0}, 4, 4},
        {{d, d, 0}, 1, 1},      {{-d, -d, 0}, 5, 5},  {{0, 0, -1}, 26, 17}, {{0, 0, 1}, 26, 8},
        {{0, d, -d}, 2, 20},    {{0, d, d}, 2, 11},   {{2, 0, 0}, 26, 26},
    };
    // Sectors step by 45 degrees from this facing, +y being sector 2. In these cases a tilt
    // towards +z adds 9 to the index and one towards -z adds 18, so sector 2 gives 11 and 20.
    // Straight up or down has no sector (26) but still has an index, while the vector of length 2
    // gets 26 for both.
    const Coord3f facing{1, 0, 0};
    for (const Case& c : cases) {
        // 99 is no valid answer, so an output left unwritten fails the comparison.
        uint32_t sector = 99, index = 99;
        AvUtilClassifyDirection(facing, c.direction, &sector, &index);
        EXPECT_EQ(sector, c.sector) << c.direction.x << " " << c.direction.y << " " << c.direction.z;
        EXPECT_EQ(index, c.index) << c.direction.x << " " << c.direction.y << " " << c.direction.z;
    }
}

TEST(AvUtilTest, DistanceScaleAndTransformScale) {
    // Without a camera the origin stands in.
    AvSetHooks(nullptr);
    const float at300[3] = {300, 0, 0}, at750[3] = {0, 750, 0}, at2000[3] = {0, 0, 2000};
    EXPECT_FLOAT_EQ(AvUtilCameraDistanceScale(at300), 1.0f);
    // Halfway between the two end values: (1 + 1.75) / 2 = 1.375. The points lie on different
    // axes, so the distance decides and not one coordinate.
    EXPECT_FLOAT_EQ(AvUtilCameraDistanceScale(at750), 1.375f);
    EXPECT_FLOAT_EQ(AvUtilCameraDistanceScale(at2000), 1.75f);

    Matrix43 m{};
    AvUtilMatrixFromForward(&m, {10, 20, 30}, {0, 1, 0});
    for (float scale : {1.0f, 0.0f, 0.9f}) {
        avtest::FakeModel model(u"m", 0, true);
        AvUtilSetModelTransform(&model, m, 7, scale);
        // A scale of 0 counts as 1, and 0.9 is passed on unchanged. The translation is not scaled:
        // y stays 20 and does not become 18.
        const float expected = scale == 0.9f ? 0.9f : 1.0f;
        EXPECT_FLOAT_EQ(model.Scale(), expected) << scale;
        EXPECT_FLOAT_EQ(model.transform.m[1][3], 20.0f);
    }
    Coord3f perpendicular;
    AvUtilPerpendicular(&perpendicular, {0, 0, 1});
    EXPECT_FLOAT_EQ(perpendicular.y, 1.0f);
    EXPECT_FLOAT_EQ(perpendicular.x, 0.0f);
    // The forward of the quaternion built from a forward is that forward.
    Quaternion q;
    const float d = std::sqrt(0.5f);
    // With d = sqrt(0.5) the forward has length 1, so the round trip can be compared directly.
    AvUtilQuaternionFromForward(&q, {d, d, 0});
    Coord3f forward;
    AvUtilForwardFromQuaternion(&forward, q);
    EXPECT_NEAR(forward.x, d, 1e-5);
    EXPECT_NEAR(forward.y, d, 1e-5);
}

}  // namespace
