// The text with a tooltip, driven as a plain text, and the image icon
// button whose clicks reach its owner.

#include <gtest/gtest.h>

#include <string>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlText.h"
#include "Vara/Ui/Widgets/Common/CtlTextTooltip/CtlTextTooltip.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace {

using namespace Ui;

class CtlTextTooltipTest : public UiCtlTest {
protected:
    void SetUp() override {
        UiCtlTest::SetUp();
        m_strings.Set(0, 7100, u"Upgrades");
        m_strings.Set(0, 7101, u"Claimed");
        m_strings.Set(0, 7102, u"Guild hall upgrades");
    }
    static std::u16string Plain(uint32_t frame) {
        Decode();
        TArray<char16_t> text;
        CtlTextGetPlainText(frame, &text);
        return std::u16string(text.begin(), text.Count() ? text.Count() - 1 : 0);
    }
};

// The text control's messages reach the text: message 95 sets the coded
// text as on a text control, 82 reads it back. 100 sets the tooltip a hover
// opens; an empty one opens none; 102 is no message of it.
TEST_F(CtlTextTooltipTest, ATextDrivenLikeAPlainTextWithATooltipOnHover) {
    const char16_t* first = TextEncodeStr(7100).words;
    const uint32_t frame = FrameCreate(m_parent, 0, 3, CtlTextTooltipProc, const_cast<char16_t*>(first));
    FrameSetPosSize(frame, Coord2f{100, 100}, Coord2f{200, 30});
    Update();
    Update();
    EXPECT_EQ(Plain(frame), u"Upgrades");
    CtlTextSetCodedText(frame, TextEncodeStr(7101).words);  // message 95, through the widget
    EXPECT_EQ(Plain(frame), u"Claimed");
    auto* widget = static_cast<CtlTextTooltip*>(FrameGetInstance(frame));
    EXPECT_EQ(Plain(widget->GetText()), u"Claimed");
    EXPECT_EQ(FrameGetMouseInput(frame), static_cast<uint32_t>(FRAME_MOUSE_HOVER));

    CtlTextTooltipSetTooltip(frame, u"");
    MoveTo(150, 115);
    Update();
    EXPECT_EQ(FrameGetTooltip(), 0u) << "an empty tooltip shows nothing";
    MoveTo(600, 600);
    Update();
    CtlTextTooltipSetTooltip(frame, TextEncodeStr(7102).words);
    MoveTo(150, 115);
    Update();
    Update();
    EXPECT_NE(FrameGetTooltip(), 0u);
    MoveTo(600, 600);
    Update();

    EXPECT_ASSERTION(FrameSendMsg(frame, 102, nullptr, nullptr), "Unspported message id");
}

// A click of the button is the widget's click; disabled, the button is and
// no click arrives.
TEST_F(CtlTextTooltipTest, TheImageButtonsClicksReachItsOwnerUntilItIsDisabled) {
    ImageIconButton* button = CtlInstanceCreateChild<ImageIconButton>(m_parent, 0, 4, nullptr);
    ASSERT_TRUE(button);
    FrameSetPosSize(button->m_frameId, Coord2f{300, 300}, Coord2f{40, 40});
    Update();
    Update();
    const Rect2f b = FrameGetRect(button->GetButton());
    EXPECT_FLOAT_EQ(b.x1 - b.x0, 40);
    EXPECT_TRUE(FrameIsValid(button->GetPicture()));
    auto clicks = [] {
        size_t n = 0;
        for (const CtlTestNotice& notice : g_ctlNotices)
            n += notice.childCode == 4 && notice.id == IMAGE_ICON_BUTTON_NOTIFY_CLICKED;
        return n;
    };
    Click(320, 320);
    Update();
    EXPECT_EQ(clicks(), 1u);
    FrameEnable(button->m_frameId, false);
    Update();
    EXPECT_FALSE(FrameIsEnabled(button->GetButton()));
    Click(320, 320);
    Update();
    EXPECT_EQ(clicks(), 1u);
}

}  // namespace
