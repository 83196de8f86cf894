// A buff modifier's icon, name and texts decoded with made-up wordings, and
// the widget in its two modes: what it shows, when it takes the pointer
// and opens its tooltip, and the highlight of a value change.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Engine/Controls/CtlText.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Widgets/Common/SimpleImage/SimpleImage.h"
#include "Vara/Ui/Widgets/SkillDescription/SdBuffModifier.h"
#include "tests/Engine/Text/TextTestSupport.h"
#include "tests/Support/TestRandom.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

using namespace Ui;

namespace {

void SetModifierTexts(CTestStrings& strings) {
    static const struct {
        uint32_t id;
        const char16_t* text;
    } TEXTS[] = {
        {71511, u"-%num1%p %str1%"},  {82509, u"+%num1%p %str1%"},  {71081, u"-%num1% %str1%"},
        {71083, u"+%num1% %str1%"},   {190052, u"-%num1%"},          {190053, u"+%num1%"},
        {190054, u"-%num1%p"},        {190055, u"+%num1%p"},         {187905, u"%str1% up %num1%p"},
        {187906, u"%str1% down %num1%p"}, {187907, u"%str1% up %num1%"}, {187908, u"%str1% down %num1%"},
        {216712, u"Power"},           {187309, u"Agony"},            {49800, u"?"},
        {187902, u"Lightning"},       {187872, u"Flame"},            {187897, u"Lore"}, {187882, u"Craft"},
    };
    for (const auto& t : TEXTS)
        strings.Set(0, t.id, t.text);
}

class SdBuffModifierText : public TextTest {
protected:
    void SetUp() override {
        TextTest::SetUp();
        SetModifierTexts(m_strings);
    }
    std::u16string Of(TextCoded coded) { return Decode(WordsOf(coded)); }
};

TEST_F(SdBuffModifierText, LinesShortAndTooltipTextsTakeTheSignTheClassAndTheRoundedUpMagnitude) {
    const struct {
        uint32_t evalType, profession;
        float value;
        const char16_t *line, *shortText, *tooltip;
    } cases[] = {
        {1, 0, 12.0f, u"+12 Power", u"+12", u"Power up 12"},        // class 0: a flat amount
        {1, 0, -2.1f, u"-3 Power", u"-3", u"Power down 3"},         // the magnitude rounds up
        {50, 0, 0.0f, u"+0 Agony", u"+0", u"Agony up 0"},           // zero is not negative
        {61, 8, 5.0f, u"+5p Lightning", u"+5p", u"Lightning up 5p"}, // class 1, the profession's name
        {61, 3, -5.0f, u"-5p Flame", u"-5p", u"Flame down 5p"},
        {88, 1, 7.5f, u"+8p Lore", u"+8p", u"Lore up 8p"},
        {88, 4, 1.0f, u"+1p Craft", u"+1p", u"Craft up 1p"},
        // Types the tables do not know never stop a description.
        {49, 0, 3.0f, u"+3p ?", u"+3p", u"? up 3p"},
        {200, 0, -1.0f, u"-1p ?", u"-1p", u"? down 1p"},
        // Values past the rounding's range, or no number at all.
        {1, 0, 1e30f, u"+4,194,303 Power", u"+4,194,303", u"Power up 4,194,303"},
        {1, 0, -INFINITY, u"-0 Power", u"-0", u"Power down 0"},
        {1, 0, NAN, u"+0 Power", u"+0", u"Power up 0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Of(SdBuffModifierGetLineText(c.evalType, c.profession, c.value)), c.line) << c.evalType;
        EXPECT_EQ(Of(SdBuffModifierGetShortText(c.evalType, c.value)), c.shortText) << c.evalType;
        EXPECT_EQ(Of(SdBuffModifierGetTooltipText(c.evalType, c.profession, c.value)), c.tooltip) << c.evalType;
        // Appended to a fact's text, the line is encoded as it is alone.
        const TextCoded start = TextAppendStr(TextEncodeStr(49789), 49779);
        EXPECT_EQ(WordsOf(SdBuffModifierAppendLineText(start, c.evalType, c.profession, c.value)),
                  WordsOf(TextAppendCoded(start, SdBuffModifierGetLineText(c.evalType, c.profession, c.value))))
            << c.evalType;
    }
}

TEST(SdBuffModifierTables, ClassesCountScalingAndIconsFollowTheEvaluationType) {
    for (uint32_t t : {1u, 21u, 25u, 27u, 35u, 48u, 50u, 51u, 53u, 56u, 60u, 67u, 68u, 71u, 87u, 98u, 100u})
        EXPECT_EQ(SdBuffModifierFormatClass(t), 0u) << t;
    for (uint32_t t : {0u, 22u, 52u, 61u, 88u, 90u, 101u, 104u, 59u, 105u})
        EXPECT_EQ(SdBuffModifierFormatClass(t), 1u) << t;
    for (uint32_t t : {3u, 58u, 62u, 70u, 74u, 77u, 88u, 89u, 91u, 105u, 1000u})
        EXPECT_FALSE(SdBuffModifierIsCountScaled(t)) << t;
    for (uint32_t t : {0u, 1u, 52u, 73u, 78u, 90u, 104u})
        EXPECT_TRUE(SdBuffModifierIsCountScaled(t)) << t;

    EXPECT_EQ(SdBuffModifierGetIcon(2, 0, true, nullptr), 0x55361u);
    EXPECT_EQ(SdBuffModifierGetIcon(10, 0, false, nullptr), 0x201EFu);
    EXPECT_EQ(SdBuffModifierGetIcon(22, 0, false, nullptr), 0x8FFB8u);
    // The profession's icon, or the record's own when it offers one.
    EXPECT_EQ(SdBuffModifierGetIcon(47, 9, true, nullptr), 0x8FFBBu);
    EXPECT_EQ(SdBuffModifierGetIcon(88, 2, false, nullptr), 0x3050Du);
    const CtlArtName own = CtlArtFileName(0x40001);
    const SdBuffModifierIcons offered{1, own.chars, nullptr}, withheld{0, own.chars, own.chars};
    EXPECT_EQ(SdBuffModifierGetIcon(60, 2, true, &offered), 0x40001u);
    EXPECT_EQ(SdBuffModifierGetIcon(60, 2, false, &offered), 0x3050Du);  // no small icon of its own
    EXPECT_EQ(SdBuffModifierGetIcon(60, 2, false, &withheld), 0x3050Du);
    // Neither an unknown type nor an unknown profession has an icon.
    EXPECT_EQ(SdBuffModifierGetIcon(30, 1, true, nullptr), 0u);
    EXPECT_EQ(SdBuffModifierGetIcon(71, 10, true, nullptr), 0u);
    EXPECT_EQ(SdBuffModifierGetNameText(48, 0), SD_TEXT_MISSING_NAME);
    EXPECT_EQ(SdBuffModifierGetNameText(97, 0), 237383u);
}

class SdBuffModifierWidget : public UiCtlTest {
protected:
    void SetUp() override {
        TestRandomStartup();  // the highlight's spin
        UiCtlTest::SetUp();
        SetModifierTexts(m_strings);
    }
    SdBuffModifier* Make(uint32_t mode) {
        m_frame = FrameCreate(m_parent, 0, 40, SdBuffModifierProc, nullptr);
        FrameSetPosSize(m_frame, Coord2f{100, 100}, Coord2f{80, 24});
        auto* widget = static_cast<SdBuffModifier*>(FrameGetInstance(m_frame));
        widget->SetDisplayMode(mode);
        Update();
        return widget;
    }
    std::u16string Text() const {
        TArray<char16_t> text;
        CtlTextGetDecodedText(FrameGetChild(m_frame, SD_BUFF_MODIFIER_CHILD_TEXT), &text);
        return std::u16string(text.Data(), text.Count() && !text[text.Count() - 1] ? text.Count() - 1 : text.Count());
    }
    bool IconShown() const { return FrameIsShown(FrameGetChild(m_frame, SD_BUFF_MODIFIER_CHILD_ICON)); }
    void Hover() {
        const Rect2f r = FrameGetScreenRect(m_frame);
        FrameMouseEvent move{0, 0, (r.x0 + r.x1) / 2 / 1024.0f, (r.y0 + r.y1) / 2 / 768.0f, 0, 0};
        FrameDispatchInput(EVENT_MOUSE_MOVE, &move, sizeof move);
        Update();
    }
    uint32_t m_frame = 0;
};

TEST_F(SdBuffModifierWidget, CompactShowsTheIconAndShortTextAndOpensATooltipThatSpellsItOut) {
    SdBuffModifier* widget = Make(SD_BUFF_MODIFIER_COMPACT);
    // Nothing set: the missing-name text and no icon.
    EXPECT_EQ(Text(), u"?");
    widget->SetData(1, -2.1f, 0, nullptr);
    Update();
    EXPECT_EQ(Text(), u"-3");
    EXPECT_TRUE(IconShown());
    EXPECT_EQ(FrameGetMouseInput(m_frame), 0x100u);
    Hover();
    const uint32_t tooltip = FrameGetChild(m_frame, SD_BUFF_MODIFIER_CHILD_TOOLTIP);
    ASSERT_NE(tooltip, 0u);
    const uint32_t content = CtlTooltipGetContentFrame(tooltip);
    auto* inner = static_cast<SdBuffModifier*>(FrameGetInstance(content));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->GetDisplayMode(), SD_BUFF_MODIFIER_TOOLTIP);
    EXPECT_EQ(inner->GetEvalType(), 1u);
    // The tooltip's content takes no pointer and shows no icon.
    EXPECT_EQ(FrameGetMouseInput(content), 0u);
    EXPECT_FALSE(FrameIsShown(FrameGetChild(content, SD_BUFF_MODIFIER_CHILD_ICON)));
    TArray<char16_t> text;
    CtlTextGetDecodedText(FrameGetChild(content, SD_BUFF_MODIFIER_CHILD_TEXT), &text);
    EXPECT_EQ(std::u16string(text.Data()), u"Power down 3");
    EXPECT_EQ(FrameGetChild(content, SD_BUFF_MODIFIER_CHILD_TOOLTIP), 0u);
}

TEST_F(SdBuffModifierWidget, OnlyAValueChangeIsHighlightedAndOnceWhileTheHighlightRuns) {
    SdBuffModifier* widget = Make(SD_BUFF_MODIFIER_TOOLTIP);
    EXPECT_FALSE(IconShown());
    EXPECT_EQ(FrameGetMouseInput(m_frame), 0u);
    widget->SetData(61, 5.0f, 8, nullptr);
    EXPECT_EQ(Text(), u"Lightning up 5p");
    EXPECT_EQ(FrameGetChild(m_frame, SD_BUFF_MODIFIER_CHILD_ATTENTION), 0u);  // a new type: no highlight
    widget->SetData(61, 6.0f, 8, nullptr);
    const uint32_t highlight = FrameGetChild(m_frame, SD_BUFF_MODIFIER_CHILD_ATTENTION);
    EXPECT_NE(highlight, 0u);
    widget->SetData(61, 7.0f, 8, nullptr);
    EXPECT_EQ(FrameGetChild(m_frame, SD_BUFF_MODIFIER_CHILD_ATTENTION), highlight);
    EXPECT_EQ(Text(), u"Lightning up 7p");
    // The same data changes nothing; a tooltip-mode widget never opens a tooltip.
    widget->SetData(61, 7.0f, 8, nullptr);
    Hover();
    EXPECT_EQ(FrameGetChild(m_frame, SD_BUFF_MODIFIER_CHILD_TOOLTIP), 0u);
    // Type 105 (none) shows the missing-name text.
    widget->SetData(SD_BUFF_MODIFIER_EVAL_TYPES, 1.0f, 8, nullptr);
    EXPECT_EQ(Text(), u"?");
}

// The widget reads its own copy of an icon record: a new record with the
// same numbers still changes the icon, and the caller may then change or
// drop its record.
TEST_F(SdBuffModifierWidget, ANewIconRecordIsTakenAndKeptByValue) {
    SdBuffModifier* widget = Make(SD_BUFF_MODIFIER_COMPACT);
    const auto icon = [&] {
        const auto* image =
            static_cast<const SimpleImage*>(FrameGetInstance(FrameGetChild(m_frame, SD_BUFF_MODIFIER_CHILD_ICON)));
        return image && image->GetTexture() ? std::u16string(image->GetTexture()) : std::u16string();
    };
    const std::u16string first = CtlArtFileName(0x40001).chars, second = CtlArtFileName(0x40002).chars;
    const SdBuffModifierIcons a{1, nullptr, first.c_str()};
    widget->SetData(60, 5.0f, 2, &a);
    EXPECT_EQ(icon(), first);
    std::u16string name = second;
    SdBuffModifierIcons b{1, nullptr, name.c_str()};
    widget->SetData(60, 5.0f, 2, &b);
    EXPECT_EQ(icon(), second);
    EXPECT_EQ(FrameGetChild(m_frame, SD_BUFF_MODIFIER_CHILD_ATTENTION), 0u);  // the value did not change
    name.assign(name.size(), u'x');
    b.flags = 0;
    widget->SetDisplayMode(SD_BUFF_MODIFIER_TOOLTIP);
    widget->SetDisplayMode(SD_BUFF_MODIFIER_COMPACT);
    EXPECT_EQ(icon(), second);
}

}  // namespace
