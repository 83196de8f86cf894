// The alert icon: what the disc and its text show for counts and the
// symbol, the tooltip's mouse input, colours and the corner it is placed at.

#include <gtest/gtest.h>

#include <string>

#include "Engine/Controls/CtlText.h"
#include "Vara/Ui/Widgets/Common/AlertIcon/AlertIcon.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace {

using namespace Ui;

class AlertIconTest : public UiCtlTest {
protected:
    void SetUp() override {
        UiCtlTest::SetUp();
        m_strings.Set(0, ALERT_ICON_TEXT_NUMBER, u"%num1%");
        m_strings.Set(0, ALERT_ICON_TEXT_EMPTY, u"");
    }
    AlertIcon* Make() {
        const uint32_t frame = FrameCreate(m_parent, FRAME_STYLE_PARENT_ARRANGES, 7, AlertIconProc, nullptr);
        AlertIconPlace(frame, Rect2f{200, 300, 300, 350});
        Update();
        Update();
        return AlertIconGet(frame);
    }
    static std::u16string Text(const AlertIcon* icon) {
        Decode();
        TArray<char16_t> text;
        CtlTextGetPlainText(icon->GetText(), &text);
        return std::u16string(text.begin(), text.Count() ? text.Count() - 1 : 0);
    }
    static size_t Discs(const AlertIcon* icon) {
        size_t n = 0;
        for (const CtlArtPiece& piece : Pieces(icon->m_frameId))
            n += piece.files[0] == ALERT_ICON_ART;
        return n;
    }
};

// Nothing until a count; 3 on a red disc; "!" after a count keeps the disc;
// a count of 0 clears it and empties the text.
TEST_F(AlertIconTest, TheDiscShowsACountOrTheExclamationMarkAndNothingAtZero) {
    AlertIcon* icon = Make();
    EXPECT_FALSE(icon->HasContent());
    EXPECT_EQ(Discs(icon), 0u);
    icon->SetCount(3);
    Update();
    EXPECT_TRUE(icon->HasContent());
    EXPECT_EQ(Text(icon), u"3");
    ASSERT_EQ(Discs(icon), 1u);
    const CtlArtPiece disc = Pieces(icon->m_frameId)[0];
    EXPECT_EQ(disc.color, 0xFFFF0000u);
    EXPECT_EQ(disc.kind, ALERT_ICON_SHADER);
    EXPECT_FLOAT_EQ(disc.rect.x1 - disc.rect.x0, ALERT_ICON_SIZE);

    icon->SetSymbol(IAlertIcon::SYMBOL_EXCLAMATION);
    icon->SetColor(1);
    Update();
    EXPECT_EQ(Text(icon), u"!");
    ASSERT_EQ(Discs(icon), 1u);
    EXPECT_EQ(Pieces(icon->m_frameId)[0].color, 0xFF3C82D2u);

    icon->SetCount(0);
    Update();
    EXPECT_FALSE(icon->HasContent());
    EXPECT_EQ(Discs(icon), 0u);
    EXPECT_EQ(Text(icon), u"");

    EXPECT_ASSERTION(icon->SetColor(3), "color < IAlertIcon::COLORS");
    EXPECT_ASSERTION(icon->SetSymbol(static_cast<IAlertIcon::ESymbol>(1)), "ESymbol");
}

// Placed on (0, 0)-(100, 50) the icon's bottom-right corner is (105, -5);
// the text sits centred a unit left of the disc's middle.
TEST_F(AlertIconTest, TheIconOverhangsItsOwnersCornerByFive) {
    AlertIcon* icon = Make();
    AlertIconPlace(icon->m_frameId, Rect2f{0, 0, 100, 50});
    Update();
    const Rect2f r = FrameGetRect(icon->m_frameId);
    EXPECT_FLOAT_EQ(r.x1, 105);
    EXPECT_FLOAT_EQ(r.y0, -5);
    EXPECT_FLOAT_EQ(r.x1 - r.x0, ALERT_ICON_SIZE);
    EXPECT_FLOAT_EQ(r.y1 - r.y0, ALERT_ICON_SIZE);
    icon->SetCount(7);
    Update();
    const Rect2f t = FrameGetRect(icon->GetText());
    EXPECT_NEAR((t.x0 + t.x1) / 2, ALERT_ICON_SIZE / 2 - 1, 0.01f);
    EXPECT_NEAR((t.y0 + t.y1) / 2, ALERT_ICON_SIZE / 2, 0.01f);
}

// A tooltip makes the icon react to hovering only; an empty one leaves it
// transparent to the mouse.
TEST_F(AlertIconTest, OnlyATooltipWithTextTakesHoverInput) {
    AlertIcon* icon = Make();
    EXPECT_EQ(FrameGetMouseInput(icon->m_frameId), 0u);
    icon->SetTooltip(u"New mail");
    EXPECT_EQ(FrameGetMouseInput(icon->m_frameId), static_cast<uint32_t>(FRAME_MOUSE_HOVER));
    icon->SetTooltip(u"");
    EXPECT_EQ(FrameGetMouseInput(icon->m_frameId), 0u);
    icon->SetTooltip(nullptr);
    EXPECT_EQ(FrameGetMouseInput(icon->m_frameId), 0u);
}

}  // namespace
