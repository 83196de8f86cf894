// The text control with its link buttons, the text button, the selectable
// text and the natural comparison.

#include <string>
#include <vector>

#include "Engine/Controls/CtlImg.h"
#include "Engine/Controls/CtlText.h"
#include "tests/Engine/Controls/CtlEditTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace {

class CtlTextTest : public CtlEditTest {
protected:
    // The width of one character. Tests multiply it by a character count to get the width of a
    // line, which relies on the test font giving each character the same width.
    float CharWidth() {
        return FrameMeasureText(m_parent, u"a", 1, Rect2f{0, 0, 1000, 100}, FRAME_TEXT_SINGLE_LINE, -1, 0, nullptr).x;
    }
    // Returns the control after two updates, so callers can look up the link and image children
    // that arranging creates. The frame is 200 high with its origin at (0, 300); expected child
    // positions are worked out from that height.
    uint32_t TextFrame(const char16_t* raw, float width, uint32_t styles = 0) {
        const uint32_t id = FrameCreate(m_parent, styles, 4, CtlTextProc, nullptr);
        FrameSetPosSize(id, Coord2f{0, 300}, Coord2f{width, 200});
        CtlTextSetRawText(id, raw);
        FrameUpdate(0, 0, 0);
        FrameUpdate(0, 0, 0);
        return id;
    }
    // Walks the children in sibling order until the 0 id that ends the chain, and keeps those with
    // the link child code, so image children are left out.
    static std::vector<uint32_t> Links(uint32_t text) {
        std::vector<uint32_t> out;
        for (uint32_t c = FrameGetRelated(text, FRAME_REL_FIRST_CHILD, 0); c; c = FrameGetRelated(text, FRAME_REL_NEXT_CHILD, c))
            if (FrameGetChildCode(c) == CTL_TEXT_CHILD_LINK)
                out.push_back(c);
        return out;
    }
    // Starts from 0, so a button that does not answer the message yields 0 and fails the
    // comparison with a colour.
    static uint32_t Color(uint32_t button, uint32_t msgId) {
        uint32_t color = 0;
        FrameSendMsg(button, msgId, nullptr, &color);
        return color;
    }
};

TEST_F(CtlTextTest, ALinkBecomesOneButtonPerLineThatReportsItsId) {
    const float w = CharWidth();
    // At 8.5 characters, "go aaaa" (7) fits the first line but "go aaaa bbbb" (12) does not, so
    // the link is split between its two words.
    const uint32_t text = TextFrame(u"go <a=7 color=#102030>aaaa bbbb</a> end", 8.5f * w);
    const std::vector<uint32_t> links = Links(text);
    ASSERT_EQ(links.size(), 2u);  // the link wraps
    for (uint32_t link : links) {
        // The link id itself is kept in the user data pointer. Both buttons carry the same one, so
        // a click on either line reports the same link.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(FrameGetUserData(link)), 7u);
        EXPECT_EQ(Color(link, CTL_TEXT_BTN_MSG_GET_COLOR), 0xFF102030u);
        EXPECT_EQ(Color(link, CTL_TEXT_BTN_MSG_GET_HOVER_COLOR), 0xFF2E3E4Eu);
    }
    char16_t first[16];
    CtlTextBtnGetText(links[0], first, 16);
    EXPECT_EQ(std::u16string(first), u"aaaa");
    Rect2f rect{};
    EXPECT_TRUE(CtlTextGetLinkRect(text, 7, &rect));
    EXPECT_FALSE(CtlTextGetLinkRect(text, 8, &rect));

    // Without a notify target the click reaches the parent as notification 3.
    g_ctlNotified.clear();
    FrameSendMsg(links[1], CTL_TEXT_BTN_MSG_CLICK, nullptr, nullptr);
    EXPECT_EQ(g_ctlNotified, (std::vector<CtlNotified>{{CTL_TEXT_NOTIFY_LINK_CLICKED, 7}}));

    // Every arrange makes the buttons anew.
    CtlTextSetRawText(text, u"plain");
    // The buttons are replaced during the update and not by the setter, so the update must come
    // before the children are looked up again.
    FrameUpdate(0, 0, 0);
    EXPECT_TRUE(Links(text).empty());
    TArray<char16_t> plain;
    // The colour tags are dropped from the plain text, and so is the unfinished tag at the end. No
    // update is needed before the plain text is read.
    CtlTextSetRawText(text, u"a<c=#FF0000>b</c>c<br");
    CtlTextGetPlainText(text, &plain);
    EXPECT_EQ(std::u16string(plain.Data()), u"abc");
}

TEST_F(CtlTextTest, TheNativeSizeComesFromTheMarkupAndStopsAtAPageStop) {
    const float w = CharWidth();
    const uint32_t text = TextFrame(u"abc<br>de<pg>hidden", 1000);
    const Coord2f size = FrameGetNativeSize(text);
    // The widest visible line is "abc" with 3 characters. If the text after the page stop were
    // measured, "hidden" would make it 6.
    EXPECT_FLOAT_EQ(size.x, 3 * w);
    EXPECT_FLOAT_EQ(size.y, 2 * FRAME_TEST_MONO_LINE);
    CtlTextSetRawText(text, u"<pg>abc");
    EXPECT_FLOAT_EQ(FrameGetNativeSize(text).x, 3 * w);  // a stop at the very start does nothing
    const uint32_t raw = TextFrame(u"<br>x", 1000, CTL_TEXT_STYLE_RAW);
    // In a raw control the tag counts as text, so "<br>x" is one line of 5 characters.
    EXPECT_FLOAT_EQ(FrameGetNativeSize(raw).x, 5 * w);
}

TEST_F(CtlTextTest, CodedTextIsShownOnceDecoded) {
    const std::u16string coded = CtlCoded(u"{11}");
    // Cleared before the control is made, because its notifications are compared as a complete
    // list, in order: the text change first, then the decoding.
    g_ctlNotified.clear();
    const uint32_t text = FrameCreate(m_parent, 0, 4, CtlTextProc, const_cast<char16_t*>(coded.c_str()));
    // The decoded text is read only after the text system has advanced.
    TextAdvance(1);
    TArray<char16_t> decoded;
    CtlTextGetDecodedText(text, &decoded);
    EXPECT_EQ(std::u16string(decoded.Data()), u"Sword");
    EXPECT_EQ(NotifiedIds(), (std::vector<uint32_t>{CTL_TEXT_NOTIFY_TEXT_CHANGED, CTL_TEXT_NOTIFY_DECODED}));
    TArray<char16_t> codedOut;
    CtlTextGetCodedText(text, &codedOut);
    // Building the expected string from c_str() cuts it at the first terminator, just as the
    // string built from the array is cut, so both sides are compared over the same part.
    EXPECT_EQ(std::u16string(codedOut.Data()), std::u16string(coded.c_str()));
}

TEST_F(CtlTextTest, TheTextButtonClicksOnReleaseInsideOrOnPressWithItsStyle) {
    const uint32_t release = FrameCreate(m_parent, 0, 5, CtlTextBtnProc, nullptr);
    const uint32_t press = FrameCreate(m_parent, CTL_TEXT_BTN_STYLE_CLICK_ON_PRESS, 6, CtlTextBtnProc, nullptr);
    FrameMouseRecord down{0, 0, 1, 1, 1, 1, 0}, upInside = down, upOutside = down;
    upOutside.over = 0;
    g_ctlNotified.clear();
    // Five clicks are expected in all. A press alone on the first button gives none and its
    // release inside gives one; a release after leaving gives none. The second button clicks on
    // the press and adds nothing on the release.
    Send(release, FRAME_MSG_MOUSE_DOWN, &down);
    EXPECT_TRUE(g_ctlNotified.empty());
    Send(release, FRAME_MSG_MOUSE_UP, &upInside);
    Send(release, FRAME_MSG_MOUSE_DOWN, &down);
    FrameMouseRecord leave = down;
    leave.over = 0;
    Send(release, FRAME_MSG_MOUSE_MOVE, &leave);
    Send(release, FRAME_MSG_MOUSE_UP, &upOutside);
    Send(press, FRAME_MSG_MOUSE_DOWN, &down);
    Send(press, FRAME_MSG_MOUSE_UP, &upInside);
    // Each of these three keys clicks the button once per down and up pair, and the notification
    // carries 20 whichever of them was used. Key 22 below does nothing.
    for (uint32_t code : {20u, 21u, 105u}) {
        FrameKeyRecord key{code, 0, 0, 0};
        Send(release, FRAME_MSG_KEYCODE_DOWN, &key);
        Send(release, FRAME_MSG_KEYCODE_UP, &key);
    }
    FrameKeyRecord other{22, 0, 0, 0};
    Send(release, FRAME_MSG_KEYCODE_DOWN, &other);
    Send(release, FRAME_MSG_KEYCODE_UP, &other);
    EXPECT_EQ(g_ctlNotified, (std::vector<CtlNotified>{{CTL_TEXT_BTN_NOTIFY_CLICKED, 0},
                                                       {CTL_TEXT_BTN_NOTIFY_CLICKED, 0},
                                                       {CTL_TEXT_BTN_NOTIFY_CLICKED, 20},
                                                       {CTL_TEXT_BTN_NOTIFY_CLICKED, 20},
                                                       {CTL_TEXT_BTN_NOTIFY_CLICKED, 20}}));
}

TEST_F(CtlTextTest, TheSelectableTextAsksToBeSelectedAndDeselected) {
    const uint32_t entry = FrameCreate(m_parent, 0, 7, CtlTextSelectableProc, nullptr);
    // The text pointer travels through this call's integer argument, hence the cast.
    CtlTextSetDrawFlags(entry, reinterpret_cast<uintptr_t>(u"row 2"));  // message 90: its raw text
    TArray<char16_t> text;
    CtlTextSelectableGetText(entry, &text);
    EXPECT_EQ(std::u16string(text.Data()), u"row 2");
    FrameMouseRecord down{0, 0, 1, 1, 1, 1, 0};
    g_ctlNotified.clear();
    // The press only asks its parent for the selection and does not select the entry itself. If it
    // did, the select message sent below would fail its !m_selected assertion.
    Send(entry, FRAME_MSG_MOUSE_DOWN, &down);
    EXPECT_EQ(NotifiedIds(), (std::vector<uint32_t>{CTL_TEXT_SELECTABLE_NOTIFY_SELECT,
                                                    CTL_TEXT_SELECTABLE_NOTIFY_ACTIVATE}));
    FrameSendMsg(entry, CTL_TEXT_SELECTABLE_MSG_SELECT, nullptr, nullptr);
    EXPECT_TRUE(CtlTextSelectableIsSelected(entry));
    g_ctlNotified.clear();
    // Disabling a selected entry asks for the deselection but leaves the entry selected, which is
    // why another select message asserts.
    FrameEnable(entry, false);
    EXPECT_EQ(NotifiedIds(), (std::vector<uint32_t>{CTL_TEXT_SELECTABLE_NOTIFY_DESELECT}));
    EXPECT_ASSERTION(FrameSendMsg(entry, CTL_TEXT_SELECTABLE_MSG_SELECT, nullptr, nullptr), "!m_selected");
    // A number column widens the entry by its width.
    const float before = FrameGetNativeSize(entry).x;
    CtlTextSelectableSetNumber(entry, 3, 24);
    EXPECT_FLOAT_EQ(FrameGetNativeSize(entry).x, before + 24);
}

TEST(CtlTextNatural, NumbersCompareAsNumbers) {
    struct Case {
        const char16_t* a;
        const char16_t* b;
        int base;
        int result;
    };
    // Base 0 reads each number by its prefix: "010" is octal 8 and sorts before 9, and "0x10"
    // equals 16. Base 10 reads "010" as ten, which sorts after 9. Plain character order would put
    // "item 10" before "item 2". A text that is the start of another sorts first.
    constexpr Case CASES[] = {
        {u"item 2", u"item 10", 0, -1}, {u"item 10", u"item 2", 10, 1}, {u"a010", u"a9", 0, -1},  // octal 8
        {u"a010", u"a9", 10, 1},        {u"same", u"same", 0, 0},       {u"pre", u"prefix", 0, -1},
        {u"b", u"a", 0, 1},             {u"x0x10", u"x16", 0, 0},
    };
    for (const Case& c : CASES)
        EXPECT_EQ(StrCmpNatural(c.a, c.b, c.base), c.result);
}

}  // namespace

namespace {

TEST_F(CtlTextTest, ATextControlWithoutTextMeasuresAndDrawsNothing) {
    const uint32_t text = FrameCreate(m_parent, 0, 4, CtlTextProc, nullptr);
    FrameSetPosSize(text, Coord2f{0, 0}, Coord2f{100, 20});
    FrameUpdate(0, 0, 0);
    FrameUpdate(0, 0, 0);
    EXPECT_EQ(FrameGetNativeSize(text).x, 0);
    TArray<char16_t> decoded;
    CtlTextGetDecodedText(text, &decoded);
    // Even without a text the array must hold a terminated empty string, since the u16string is
    // built straight from its pointer.
    EXPECT_EQ(std::u16string(decoded.Data()), u"");
}

// A control styled before it has a text (as a list line is, made and then
// given its text) shows the text in that style, as one styled after.
TEST_F(CtlTextTest, AStyleSetBeforeTheTextIsTheOneItIsShownWith) {
    FrameRegisterTextStyle(1, 0, 0, FRAME_TEST_FONT_BUILTIN, 16, 0xFFFFFFFF);
    const char16_t* shown = u"ab <a=3>cd</a>";
    const Coord2f plain = FrameGetNativeSize(TextFrame(shown, 1000));
    const uint32_t early = TextFrame(u"", 1000);
    EXPECT_EQ(FrameGetNativeSize(early).x, 0);
    CtlTextSetFont(early, 1);
    CtlTextSetLinkColor(early, 0xFF405060);
    CtlTextSetRawText(early, shown);
    FrameUpdate(0, 0, 0);
    FrameUpdate(0, 0, 0);
    const uint32_t late = TextFrame(shown, 1000);
    CtlTextSetFont(late, 1);
    CtlTextSetLinkColor(late, 0xFF405060);
    FrameUpdate(0, 0, 0);
    FrameUpdate(0, 0, 0);
    const Coord2f styled = FrameGetNativeSize(late);
    // Shows that style 1 really changes the line height. Without this, the two comparisons below
    // could hold even if the font setting had no effect.
    EXPECT_NE(styled.y, plain.y);
    EXPECT_EQ(FrameGetNativeSize(early).x, styled.x);
    EXPECT_EQ(FrameGetNativeSize(early).y, styled.y);
    for (uint32_t text : {early, late}) {
        const std::vector<uint32_t> links = Links(text);
        ASSERT_EQ(links.size(), 1u);
        // The link tag names no colour of its own, so the button shows the one set on the control,
        // whether that came before or after the text.
        EXPECT_EQ(Color(links[0], CTL_TEXT_BTN_MSG_GET_COLOR), 0xFF405060u);
        EXPECT_EQ(FrameGetSize(links[0]).y, FrameGetSize(Links(late)[0]).y);
    }
}

}  // namespace

namespace {

struct HoverSeen {
    // 99 is neither of the expected values 0 and 1, so the test fails if no hover notification
    // arrives.
    uint32_t ellipsis = 99;
};
// The hook below captures nothing, so it passes what it saw to the test through this global.
HoverSeen g_hover;

TEST_F(CtlTextTest, ATooWideSingleLineEndsInAnEllipsisThatTheHoverReports) {
    const float w = CharWidth();
    // Ten characters in the room of five must be shortened, while the three of the second control
    // fit and must report 0.
    const uint32_t wide = TextFrame(u"abcdefghij", 5 * w, CTL_TEXT_STYLE_SINGLE_LINE | CTL_TEXT_STYLE_ELLIPSIS);
    const uint32_t fits = TextFrame(u"abc", 5 * w, CTL_TEXT_STYLE_SINGLE_LINE | CTL_TEXT_STYLE_ELLIPSIS);
    Hook([](const FrameMsgHeader* hdr, void* in, void*, int) {
        if (hdr->msgId == FRAME_MSG_NOTIFY && static_cast<FrameNotifyRecord*>(in)->notifyId == CTL_TEXT_NOTIFY_HOVER)
            g_hover.ellipsis = static_cast<const CtlTextHover*>(static_cast<FrameNotifyRecord*>(in)->data)->ellipsis;
        return false;
    });
    for (uint32_t text : {wide, fits}) {
        g_hover = {};
        Send(text, FRAME_MSG_MOUSE_OVER, reinterpret_cast<void*>(uintptr_t{1}));
        EXPECT_EQ(g_hover.ellipsis, text == wide ? 1u : 0u);
    }
}

TEST_F(CtlTextTest, AnImageTagWithoutItsImageIsPlacedEmptyAndLogged) {
    // Must exist before the control is made, because the message is logged while TextFrame creates
    // and updates it.
    CLogCapture log;
    const uint32_t text = TextFrame(u"ab<img=0 size=(32,32) halign=right>c", 300);
    bool logged = false;
    for (const std::string& line : CLogCapture::Take())
        logged |= line.find("CtlText is attempting to process a tag that uses image index 0, but only 0 image "
                            "filenames have been specified") != std::string::npos;
    EXPECT_TRUE(logged);
    const uint32_t image = FrameGetChild(text, CTL_TEXT_CHILD_IMAGE);
    ASSERT_NE(image, 0u);
    EXPECT_TRUE(FrameHasClass(image, CtlImgProc));
    EXPECT_EQ(FrameGetNativeSize(image).x, 0.0f);  // nothing to show, nothing measured
    // The tag's size decides the placement even though the control measures 0: 32 wide and ending
    // at the right edge puts it from 268 to 300. Its top is one text line below the control's top
    // at 200.
    const Rect2f rect = FrameGetRect(image);
    EXPECT_FLOAT_EQ(rect.x1 - rect.x0, 32);
    EXPECT_FLOAT_EQ(rect.x1, 300);  // right-aligned
    EXPECT_FLOAT_EQ(rect.y1, 200 - FRAME_TEST_MONO_LINE);  // on a line of its own below "ab"
}

TEST_F(CtlTextTest, AnImageInsideALinkIsAnImageControlWhosePressClicksTheLink) {
    const uint32_t text = TextFrame(u"<a=5>go<img=0 size=(16,16)></a>", 300);
    const uint32_t image = FrameGetChild(text, CTL_TEXT_CHILD_LINK_IMAGE);
    ASSERT_NE(image, 0u);
    EXPECT_TRUE(FrameHasClass(image, CtlImgProc));
    // The image carries the id of the link around it in its user data, as the link's text buttons
    // do. Here the press alone reports the click, without a release.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(FrameGetUserData(image)), 5u);
    g_ctlNotified.clear();
    FrameMouseRecord press{};
    Send(image, FRAME_MSG_MOUSE_DOWN, &press);
    EXPECT_EQ(g_ctlNotified, (std::vector<CtlNotified>{{CTL_TEXT_NOTIFY_LINK_CLICKED, 5}}));
}

}  // namespace
