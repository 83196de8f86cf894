// The panels' shared helpers: the nine-slice's and tiled edges' quads, what
// the backdrop and the border draw, insets, the style ladder and screen
// scaling, coins, colours, icons, quarter fractions and hint texts.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Core/Basics/DataCheck.h"
#include "Core/Collections/Hash.h"
#include "Engine/Text/TextApi.h"
#include "Services/File3/FileId.h"
#include "Vara/Ui/Services/Common/Common.h"
#include "Vara/World/Input/IbContext.h"
#include "tests/Engine/Text/TextTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace Ui {
namespace {

// Checks the drawing and text helpers that panels share by comparing their results with values
// worked out by hand. The plain tests call pure functions and read back quads, rectangles, numbers
// or strings. The text fixture loads small templates into a string table and decodes the coded
// text that the helpers return. The drawing fixture makes a real frame, lets the helpers add art
// to it, and reads the recorded pieces back. Expected rectangles have y growing upward, so y0 is
// the bottom edge and y1 the top.
void ExpectRect(const Rect2f& got, const Rect2f& want, const std::string& what) {
    EXPECT_FLOAT_EQ(got.x0, want.x0) << what;
    EXPECT_FLOAT_EQ(got.y0, want.y0) << what;
    EXPECT_FLOAT_EQ(got.x1, want.x1) << what;
    EXPECT_FLOAT_EQ(got.y1, want.y1) << what;
}

TEST(UiCommonQuads, ANineSliceKeepsItsCornersAndStretchesItsEdgesAndCentre) {
    // The quads come row by row from the top, left to right within a row, so index 0 is the
    // top-left corner and index 8 the bottom-right.
    UiCommonQuad q[9];
    ASSERT_EQ(UiCommonNineSliceQuads(Rect2f{10, 20, 110, 70}, Coord2f{64, 32}, 8, 4, q), 9u);
    // Borders are given in texels and become texture fractions: 8 of 64 and 4 of 32 are both
    // 0.125. On the model the same borders stay 8 and 4 units, so the middle column runs from 18
    // to 102.
    const float u = 8.0f / 64, v = 4.0f / 32;
    const struct {
        Rect2f model, texture;
    } want[9] = {
        {{10, 66, 18, 70}, {0, 1 - v, u, 1}},       {{18, 66, 102, 70}, {u, 1 - v, 1 - u, 1}},
        {{102, 66, 110, 70}, {1 - u, 1 - v, 1, 1}}, {{10, 24, 18, 66}, {0, v, u, 1 - v}},
        {{18, 24, 102, 66}, {u, v, 1 - u, 1 - v}},  {{102, 24, 110, 66}, {1 - u, v, 1, 1 - v}},
        {{10, 20, 18, 24}, {0, 0, u, v}},           {{18, 20, 102, 24}, {u, 0, 1 - u, v}},
        {{102, 20, 110, 24}, {1 - u, 0, 1, v}},
    };
    for (int i = 0; i < 9; ++i) {
        ExpectRect(q[i].model, want[i].model, "model " + std::to_string(i));
        ExpectRect(q[i].texture, want[i].texture, "texture " + std::to_string(i));
    }
}

TEST(UiCommonQuads, ANineSliceNarrowerThanItsBordersShrinksThem) {
    // A small window: 10 x 6 with borders of 8 x 8 draws borders of 5 x 3
    // that meet in the middle instead of crossing.
    UiCommonQuad q[9];
    UiCommonNineSliceQuads(Rect2f{0, 0, 10, 6}, Coord2f{32, 32}, 8, 8, q);
    ExpectRect(q[0].model, Rect2f{0, 3, 5, 6}, "top-left");
    // The texture border shrinks with the model's, to 5 and 3 texels of 32. The corner art is
    // therefore cropped on its inner side and keeps its size instead of being squeezed.
    ExpectRect(q[0].texture, Rect2f{0, 1 - 3.0f / 32, 5.0f / 32, 1}, "its texels");
    ExpectRect(q[8].model, Rect2f{5, 0, 10, 3}, "bottom-right");
    // Equality is allowed because the middle column has no width here: both of its edges lie at x
    // = 5.
    for (const UiCommonQuad& quad : q) {
        EXPECT_LE(quad.model.x0, quad.model.x1);
        EXPECT_LE(quad.model.y0, quad.model.y1);
    }
}

TEST(UiCommonQuads, TiledEdgesStartAtTheFramesOffsetAndSitOnTheirEdges) {
    const Rect2f r{100, 50, 400, 250};
    const Coord2f dims{512, 16};
    // Two frames whose ids hash to different places of the texture.
    const uint32_t a = 17, b = 18;
    // Guards the comparison of the two offsets below: if both ids hashed to the same texel, that
    // check would fail without the helper being wrong.
    ASSERT_NE(HashDword(a) % 512, HashDword(b) % 512);
    // The hash picks a whole texel from 0 to 511, and dividing by the width turns it into a
    // fraction below 1.
    const float offset = static_cast<float>(HashDword(a) % 512) / 512;
    EXPECT_FLOAT_EQ(UiCommonTiledEdgeOffset(a, 512), offset);
    EXPECT_FLOAT_EQ(UiCommonTiledEdgeOffset(a, 512), UiCommonTiledEdgeOffset(a, 512)) << "the same every frame";
    EXPECT_NE(UiCommonTiledEdgeOffset(a, 512), UiCommonTiledEdgeOffset(b, 512));
    EXPECT_GE(offset, 0.0f);
    EXPECT_LT(offset, 1.0f);

    UiCommonQuad q[4];
    ASSERT_EQ(UiCommonTiledEdgeQuads(a, UI_COMMON_EDGE_ALL, r, dims, q), 4u);
    // Bottom centred on its edge, top one unit higher and mirrored.
    ExpectRect(q[0].model, Rect2f{100, 42, 400, 58}, "bottom");
    // The strip repeats the texture by length: 300 units over a 512-texel width span 300/512 of
    // it, starting at the frame's offset.
    ExpectRect(q[0].texture, Rect2f{offset, 0, offset + 300.0f / 512, 1}, "bottom texels");
    // Centring 16 units on y = 250 would give 242 to 258; the extra unit makes it 243 to 259.
    ExpectRect(q[1].model, Rect2f{100, 243, 400, 259}, "top");
    // The vertical coordinates run from 1 to 0, which flips the art, and the offset is subtracted
    // here where the bottom edge adds it.
    ExpectRect(q[1].texture, Rect2f{-offset, 1, 300.0f / 512 - offset, 0}, "top texels");
    EXPECT_EQ(q[0].rotation, 0.0f);
    EXPECT_EQ(q[1].rotation, 0.0f);
    // The sides are strips of the edge's length turned a quarter about
    // their start on the edge line; the right one one unit inside.
    ExpectRect(q[2].model, Rect2f{100, 42, 300, 58}, "left");
    ExpectRect(q[3].model, Rect2f{399, 42, 599, 58}, "right");
    for (int i : {2, 3}) {
        EXPECT_FLOAT_EQ(q[i].rotation, 1.5707963f);
        // The centre is relative to the strip's own corner: (0, 8) is the middle of its 16-unit
        // short side, which is the point (100, 50) for the left edge.
        EXPECT_FLOAT_EQ(q[i].rotationCenter.x, 0);
        EXPECT_FLOAT_EQ(q[i].rotationCenter.y, 8);
    }
    // Only the flagged edges, in the same order.
    ASSERT_EQ(UiCommonTiledEdgeQuads(a, UI_COMMON_EDGE_TOP | UI_COMMON_EDGE_RIGHT, r, dims, q), 2u);
    ExpectRect(q[0].model, Rect2f{100, 243, 400, 259}, "top alone");
    ExpectRect(q[1].model, Rect2f{399, 42, 599, 58}, "right alone");
    EXPECT_EQ(UiCommonTiledEdgeQuads(a, UI_COMMON_EDGE_ALL, r, Coord2f{0, 16}, q), 0u) << "no texture width";
}

// The insets are passed as left, right, top, bottom. With 5, 10, 15, 20 the top edge falls from
// 100 to 85 and the bottom edge rises from 0 to 20. A negative inset moves its edge outward.
TEST(UiCommonRect, InsetsMoveEachEdgeButNeverPastTheOther) {
    const struct {
        float l, r, t, b;
        Rect2f want;
    } cases[] = {
        {5, 10, 15, 20, {5, 20, 90, 85}},
        {0, 0, 0, 0, {0, 0, 100, 100}},
        {80, 80, 0, 0, {80, 0, 80, 100}},  // the left edge stops the right one
        {0, 0, 150, 0, {0, 0, 100, 0}},    // the top comes down to the bottom
        {-5, 0, 0, 0, {-5, 0, 100, 100}},
    };
    for (const auto& c : cases)
        ExpectRect(UiCommonRectInset(Rect2f{0, 0, 100, 100}, c.l, c.r, c.t, c.b), c.want, "inset");
}

// Style numbers are not in order of size: at scale 1.5 style 6 steps to 0, and 0 steps to 11. A
// scaled style therefore can't be compared or computed with plain arithmetic.
TEST(UiCommonStyle, TheLadderStepsByScale) {
    const struct {
        uint32_t style;
        float scale;
        uint32_t want;
    } cases[] = {
        {6, 1, 6}, {0, 1, 0}, {7, 1, 7},      // scale 1 keeps
        {6, 1.5f, 0}, {3, 1.5f, 0}, {0, 1.5f, 11}, {9, 1.5f, 9},
        {6, 2, 7}, {5, 2, 7}, {7, 2, 7},      // scale 2 reaches the largest
        {6, 0.5f, 6},                         // never smaller
        {4, 2, 4},                            // off the ladder: kept
    };
    for (const auto& c : cases)
        EXPECT_EQ(UiCommonStepTextStyle(c.style, c.scale), c.want) << c.style << " at " << c.scale;
}

TEST(UiCommonFormat, CoinsHexColoursAndModifierColumns) {
    const UiCoins coins = UiCommonCoinsSplit(1234567);
    EXPECT_EQ(coins.copper, 67u);
    EXPECT_EQ(coins.silver, 45u);
    EXPECT_EQ(coins.gold, 123u);
    // The parts go in as copper, silver, gold: 67 + 45 * 100 + 123 * 10000 gives back 1234567.
    EXPECT_EQ(UiCommonCoinsFromParts(67, 45, 123), 1234567u);
    uint32_t c = 0, s = 0, g = 0;
    UiCommonCoinsSplitOut(99, &c, &s, &g);
    // The weights are reversed on purpose, with copper counting most, so one sum shows which
    // output received the 99. Had it landed in gold, the sum would be 99 and not 990000.
    EXPECT_EQ(c * 10000 + s * 100 + g, 990000u);

    char16_t hex[8];
    // The top byte, the alpha, is left out of the text. The '#', six digits and the terminator
    // fill the eight characters exactly.
    UiCommonFormatHexColor(0xFF302010, hex, 8);
    EXPECT_EQ(std::u16string(hex), u"#302010");
    char16_t small[4];
    // The size counts the terminator, so four characters leave room for '#' and two digits.
    UiCommonFormatHexColor(0xFF302010, small, 4);
    EXPECT_EQ(std::u16string(small), u"#30") << "cut to the buffer";

    const uint32_t columns[22] = {0, 10, 10, 0, 8, 8, 7, 7, 9, 9, 5, 5, 6, 6, 1, 1, 2, 2, 3, 3, 4, 4};
    for (uint32_t type = 0; type < 22; ++type)
        EXPECT_EQ(UiCommonModifierAttributeIndex(type), columns[type]) << type;
    // Past the last type the answer is column 0, which types 0 and 3 also give, so a 0 alone does
    // not mean that the type was unknown.
    EXPECT_EQ(UiCommonModifierAttributeIndex(22), 0u);
}

// Gives the path text for a file id, so that the icon helpers' strings can be compared by content
// and not by pointer.
std::u16string NameOf(uint32_t fileId) {
    char16_t name[FILE_ID_PATH_CHARS];
    FileConvertIdToPath(fileId, 0, name);
    return name;
}

TEST(UiCommonIcons, ProfessionsAndDisciplinesOutsideTheTablesHaveNoIcon) {
    EXPECT_EQ(std::u16string(UiCommonDisciplineIcon(0)), NameOf(197902));
    EXPECT_EQ(std::u16string(UiCommonDisciplineIcon(8)), NameOf(820012));
    EXPECT_EQ(UiCommonDisciplineIcon(9), nullptr);
    // The largest unsigned value must be refused as well, so the range check can't rest on adding
    // to the index.
    EXPECT_EQ(UiCommonDisciplineIcon(0xFFFFFFFF), nullptr);

    EXPECT_EQ(std::u16string(UiCommonProfessionIcon(nullptr, 1, 1)), NameOf(130098));
    EXPECT_EQ(std::u16string(UiCommonProfessionIcon(nullptr, 1, 0)), NameOf(130097));
    EXPECT_EQ(std::u16string(UiCommonProfessionIcon(nullptr, 9, 0)), NameOf(589756));
    // Professions run from 1 to 9, so 0 is out of range here, whereas discipline 0 has an icon.
    EXPECT_EQ(UiCommonProfessionIcon(nullptr, 0, 1), nullptr);
    EXPECT_EQ(UiCommonProfessionIcon(nullptr, 10, 1), nullptr);
    // A flagged specialization's own icons, except in a map's other modes.
    UiSpecializationIcons elite{1, {u"\u0101\u0102", u"\u0103\u0104"}};
    EXPECT_EQ(std::u16string(UiCommonProfessionIcon(&elite, 3, 0)), u"\u0101\u0102");
    EXPECT_EQ(std::u16string(UiCommonProfessionIcon(&elite, 3, 2)), u"\u0103\u0104");
    // The last argument brings back the profession's own icon even though the specialization is
    // flagged; clearing the flag below gives the same file.
    EXPECT_EQ(std::u16string(UiCommonProfessionIcon(&elite, 3, 2, true)), NameOf(130096));
    elite.flags = 0;
    EXPECT_EQ(std::u16string(UiCommonProfessionIcon(&elite, 3, 2)), NameOf(130096));
}

class UiCommonText : public TextTest {
protected:
    void SetUp() override {
        TextTest::SetUp();
        m_strings.Set(0, 49787, u"%str1%");
        m_strings.Set(0, 49780, u"%num1%");
        m_strings.Set(0, 49789, u"");
        // Six slots between bars make every argument visible by its position, and a slot that gets
        // none decodes to nothing.
        m_strings.Set(0, 700001, u"[%str1%|%str2%|%str3%|%str4%|%str5%|%str6%]");
    }
    std::u16string Text(TextCoded coded) { return Decode(WordsOf(coded)); }
};

TEST_F(UiCommonText, FractionsShowQuartersAfterTheWholeNumber) {
    const struct {
        float value;
        std::u16string want;
    } cases[] = {
        {0, u""},      {0.01f, u"\u00BC"}, {0.5f, u"\u00BD"},   {2.5f, u"2\u00BD"},
        {1.125f, u"1\u00BC"}, {3, u"3"},   {0.9f, u"1"}, {0.8f, u"\u00BE"},   {-1, u""},
        {NAN, u""},    {2.25f, u"2\u00BC"}, {3.8f, u"3\u00BE"}, {3.9f, u"4"},
    };
    // Values go to the nearest quarter, with halves upward: 1.125 is 4.5 quarters, so 5, shown as
    // one and a quarter. 0.9 is 3.6 quarters and carries to 1. A tiny positive value such as 0.01
    // still shows a quarter instead of vanishing, while zero, negatives and NaN show nothing.
    for (const auto& c : cases)
        EXPECT_EQ(Text(UiCommonFractionText(c.value)), c.want) << c.value;
}

// Each area type and territory has its own name; content naming another
// value gets the empty text or the territories' fallback and a data-check
// line, not a stop.
TEST_F(UiCommonText, AreaTypesAndTerritoriesHaveNamesAndUnknownOnesTheFallback) {
    // Gives each of the 19 ids a letter of its own, from "Ta" for 73000 to "Ts" for 73018, so a
    // decoded name tells which id was used.
    for (uint32_t id = 73000; id <= 73018; ++id)
        m_strings.Set(0, id, u"T" + std::u16string(1, static_cast<char16_t>(u'a' + (id - 73000))));
    std::vector<std::u16string> names;
    for (uint32_t type = 0; type < UI_COMMON_AREA_TYPES; ++type)
        names.push_back(Text(UiCommonAreaTypeText(type)));
    for (uint32_t territory = 1; territory <= 8; ++territory)
        names.push_back(Text(UiCommonTerritoryText(territory)));
    // Sorting puts equal names side by side, which std::unique needs in order to find them all.
    std::vector<std::u16string> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end()) << "every value its own name";
    for (const std::u16string& name : names)
        EXPECT_FALSE(name.empty());
    const unsigned failures = DataCheckGetFailures();
    EXPECT_TRUE(UiCommonAreaTypeText(10).IsEmpty());
    const std::u16string fallback = Text(UiCommonTerritoryText(0));
    EXPECT_EQ(fallback, u"Ts");
    EXPECT_EQ(Text(UiCommonTerritoryText(9)), fallback);
    // One failure each for area type 10, territory 0 and territory 9; the count is compared with
    // its earlier value because it is a running total.
    EXPECT_EQ(DataCheckGetFailures(), failures + 3);
}

TEST_F(UiCommonText, AHintNamesTheKeysOfItsActionsAndNoMoreThanSix) {
    InputBinding::CContext* bindings = InputBinding::InputBindingContext();
    bindings->ReloadActions();
    const uint32_t first = 68;  // the screenshot, on Print Screen by default
    const InputBinding::CAction* action = bindings->GetAction(first);
    ASSERT_TRUE(action);
    std::u16string key;
    for (char ch : action->GetText(0))
        key += static_cast<char16_t>(static_cast<unsigned char>(ch));
    // An empty key text would make a filled slot look the same as an unfilled one in the checks
    // below.
    ASSERT_FALSE(key.empty());

    // The second entry is the unknown action. Starting the list one entry later, as done below,
    // puts it first without a second array.
    const uint32_t more[6] = {first, 0xFFFF, first, first, first, first};
    UiInputActionText hint{700001, &first, more, 1};
    EXPECT_EQ(Text(UiCommonFormatInputActionText(hint)), u"[" + key + u"|" + key + u"||||]");
    // An unknown action reads as unbound rather than failing.
    hint.moreActions = more + 1;
    const std::u16string unbound = Text(UiCommonFormatInputActionText(hint));
    EXPECT_EQ(unbound.rfind(u"[" + key + u"|", 0), 0u) << Narrow(unbound);
    std::u16string none;
    for (char ch : InputBinding::IbUnboundText())
        none += static_cast<char16_t>(static_cast<unsigned char>(ch));
    ASSERT_FALSE(none.empty());
    EXPECT_EQ(unbound, u"[" + key + u"|" + none + u"||||]");

    // Seven actions (content may name them): the first six, logged once.
    CLogCapture log;
    hint.moreActions = more;
    // The first action is counted apart from these, so six more make seven for a template with six
    // slots.
    hint.moreCount = 6;
    const std::u16string seven = Text(UiCommonFormatInputActionText(hint));
    EXPECT_EQ(std::count(seven.begin(), seven.end(), u'|'), 5) << Narrow(seven);
    EXPECT_EQ(seven.substr(0, key.size() + 2), u"[" + key + u"|");
    // Formats the same hint again so that the count below can show that the second call adds no
    // line.
    UiCommonFormatInputActionText(hint);
    size_t warned = 0;
    for (const std::string& line : CLogCapture::Take())
        warned += line.find("input actions") != std::string::npos;
    EXPECT_EQ(warned, 1u);
    // No first action: the text alone.
    EXPECT_EQ(Text(UiCommonFormatInputActionText(UiInputActionText{700001})), u"[|||||]");
}

class UiCommonDraw : public UiCtlTest {};

TEST_F(UiCommonDraw, TheBackdropAndTheBorderDrawTheirArtAroundTheRect) {
    // The frame only gives the art something to belong to; the rectangles passed below are used as
    // they are, whatever the frame's own size.
    const uint32_t frame = FrameCreate(m_parent, 0, 40, UiTestPageProc, nullptr);
    CtlArtBeginContent(frame);
    UiCommonAddBackdrop(frame, 2, 3, Rect2f{100, 100, 300, 200}, 0.5f);
    UiCommonAddTiledBorder(frame, Rect2f{0, 0, 50, 30}, 0xFF112233, 5);
    const std::vector<CtlArtPiece> pieces = Pieces(frame);
    ASSERT_EQ(pieces.size(), 6u);
    // The art reaches 41 units past the given rectangle on the left and right and 23 above and
    // below: 100 - 41 = 59 and 200 + 23 = 223.
    const Rect2f outer{59, 77, 341, 223};
    EXPECT_EQ(pieces[0].layer, 2u);
    EXPECT_EQ(pieces[0].kind, UI_COMMON_BACKDROP_SHADER);
    EXPECT_EQ(pieces[0].files[0], 197272u);
    EXPECT_EQ(pieces[0].files[1], 197273u);
    EXPECT_EQ(pieces[1].layer, 3u);
    EXPECT_EQ(pieces[1].files[0], 197270u);
    EXPECT_EQ(pieces[1].files[1], 197271u);
    for (int i : {0, 1}) {
        ExpectRect(pieces[i].rect, outer, "the backdrop's margins");
        // The opacity becomes the alpha byte over white: 0.5 * 255 = 127.5, cut to 127, which is
        // 0x7F.
        EXPECT_EQ(pieces[i].color, 0x7FFFFFFFu) << "half opacity truncated";
    }
    for (int i = 2; i < 6; ++i) {
        EXPECT_EQ(pieces[i].layer, 5u);
        EXPECT_EQ(pieces[i].kind, UI_COMMON_BORDER_SHADER);
        EXPECT_EQ(pieces[i].files[0], UI_COMMON_BORDER_FILE);
        EXPECT_EQ(pieces[i].color, 0xFF112233u);
    }
    ExpectRect(pieces[2].rect, Rect2f{0, -8, 50, 8}, "the border's bottom strip");
    CtlArtForget(frame);
    FrameDestroy(frame);
}

TEST_F(UiCommonDraw, ANineSliceOfExactlyTwoBordersAddsNoEmptyModels) {
    const uint32_t frame = FrameCreate(m_parent, 0, 41, UiTestPageProc, nullptr);
    CtlArtBeginContent(frame);
    FrameContentParams params;
    params.SetLayer(1);
    // At 16 units wide, two borders of 8 leave the middle column empty, while the height of 40
    // leaves 24 for the middle row. Three of the nine quads are dropped for having no width.
    params.SetModelRect(Rect2f{0, 0, 16, 40});
    params.materialDims = Coord2f{32, 32};
    UiCommonAddNineSlice(frame, params, UiCommonArt{2, {0x87BCB}, 1}, 8, 8);
    // No centre column: the corners and the two side edges.
    EXPECT_EQ(Pieces(frame).size(), 6u);
    CtlArtForget(frame);
    FrameDestroy(frame);
}

TEST_F(UiCommonDraw, SizesScaleForScreensLargerThanTheSmallest) {
    const struct {
        float w, h;
        Coord2f size;
        float width;
        uint32_t style;
    } cases[] = {
        {800, 600, {100, 50}, 100, 6},       // never smaller
        {1024, 768, {100, 50}, 100, 6},
        {2560, 1440, {250, 93.75f}, 250, 0},  // x 2.5, y 1.875: styles step by 1.875
    };
    for (const auto& c : cases) {
        // Each axis scales on its own against 1024 x 768 and never below 1: 2560 / 1024 = 2.5 and
        // 1440 / 768 = 1.875.
        FrameSetUiSize(c.w, c.h, 1);
        const Coord2f s = UiCommonScaleSizeToScreen(Coord2f{100, 50});
        EXPECT_FLOAT_EQ(s.x, c.size.x) << c.w;
        EXPECT_FLOAT_EQ(s.y, c.size.y) << c.w;
        EXPECT_FLOAT_EQ(UiCommonScaleWidthToScreen(100), c.width) << c.w;
        // Text follows the smaller of the two scales, so that it fits on both axes.
        EXPECT_EQ(UiCommonScaleTextStyle(6), c.style == 6 ? 6u : UiCommonStepTextStyle(6, 1.875f)) << c.w;
    }
    // Puts the screen back to the size at which nothing is scaled, since the loop leaves the large
    // one set.
    FrameSetUiSize(1024, 768, 1);
    const Coord2f unit = UiCommonVectorFromAngle(1.5707963f);
    // A tolerance is needed because the float nearest to a quarter turn has a cosine that is tiny
    // but not zero.
    EXPECT_NEAR(unit.x, 0, 1e-6);
    EXPECT_NEAR(unit.y, 1, 1e-6);
    EXPECT_NEAR(UiCommonVectorAngle(Coord2f{-1, 0}), 3.14159265f, 1e-6);
}

}  // namespace
}  // namespace Ui
