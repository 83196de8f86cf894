// The game's picture button: shading and icon swaps, the tooltip's text or
// procedure, the key binding and the shared click sound.

#include <gtest/gtest.h>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlBtnIcon.h"
#include "Vara/Ui/Controls/CtlGameHooks.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace {

struct ScriptLog final : ICtlAudioScripts {
    int created = 0, released = 0, played = 0;
    uint64_t lastCode = 0;
    int token = 0;
    void* CreateScript(const uint8_t guid[16]) override {
        EXPECT_EQ(guid[0], 0x9a);
        EXPECT_EQ(guid[15], 0x2f);
        ++created;
        return &token;
    }
    void PlayMetaSound(void*, uint64_t code, uint32_t, uint32_t) override {
        ++played;
        lastCode = code;
    }
    void ReleaseScript(void*) override { ++released; }
};

class CtlBtnIconTest : public UiCtlTest {
protected:
    void SetUp() override {
        UiCtlTest::SetUp();
        CtlUiSetAudioScripts(&m_scripts);
        m_normal = CtlArtFileName(1001);
        m_hover = CtlArtFileName(1002);
    }
    void TearDown() override {
        UiCtlTest::TearDown();
        CtlUiSetAudioScripts(nullptr);
        CtlUiSetKeyNameHook(nullptr);
    }
    // A 40 x 40 button at (100, 100).
    uint32_t Make(bool withHover, uint32_t styles = 0) {
        CtlBtnIconSet icons{64, 64, 0, 0, 40, 40, m_normal.chars, withHover ? m_hover.chars : nullptr, nullptr,
                            nullptr};
        const uint32_t btn = FrameCreate(m_parent, styles, 3, CtlBtnIconProc, &icons);
        FrameSetPosSize(btn, Coord2f{100, 100}, Coord2f{40, 40});
        Update();
        Update();
        return btn;
    }
    std::u16string TooltipText(uint32_t btn) {
        const uint32_t tooltip = FrameGetChild(btn, CTL_BTN_ICON_CHILD_TOOLTIP);
        if (!tooltip)
            return u"(none)";
        Decode();
        TArray<char16_t> text;
        CtlTextGetDecodedText(CtlTooltipGetContentFrame(tooltip), &text);
        return std::u16string(text.begin(), text.Count() ? text.Count() - 1 : 0);
    }
    ScriptLog m_scripts;
    CtlArtName m_normal, m_hover;
};

TEST_F(CtlBtnIconTest, ANormalIconIsShadedOverItsTimesForHoverPressAndDisable) {
    const uint32_t btn = Make(false);
    EXPECT_EQ(Pieces(btn)[0].kind, 3u);
    EXPECT_EQ(Pieces(btn)[0].files[0], 1001u);
    EXPECT_FLOAT_EQ(FrameMeasure(btn, Coord2f{500, 500}).x, 40);
    MoveTo(120, 120);
    Step(0.03f);
    const float partway = CtlBtnIconGetShading(btn).hover;
    EXPECT_GT(partway, 0.1f);
    EXPECT_LT(partway, 0.9f);
    for (int i = 0; i < 10; ++i)
        Step(0.05f);
    EXPECT_FLOAT_EQ(CtlBtnIconGetShading(btn).hover, 1);
    Down(0, 120, 120);
    for (int i = 0; i < 10; ++i)
        Step(0.03f);
    EXPECT_FLOAT_EQ(CtlBtnIconGetShading(btn).pushed, 1);
    Up(0, 120, 120);
    FrameEnable(btn, false);
    Step(0.075f);
    EXPECT_LT(CtlBtnIconGetShading(btn).disabled, 0.9f);
    for (int i = 0; i < 20; ++i)
        Step(0.05f);
    EXPECT_FLOAT_EQ(CtlBtnIconGetShading(btn).disabled, 1);
    EXPECT_FLOAT_EQ(Pieces(btn)[0].rect.x1 - Pieces(btn)[0].rect.x0, 64);  // the whole texture, icon over the button
}

TEST_F(CtlBtnIconTest, AHoverIconSwapsAtOnceWithoutShading) {
    const uint32_t btn = Make(true);
    MoveTo(120, 120);
    Step(0.01f);
    ASSERT_EQ(Pieces(btn).size(), 1u);
    EXPECT_EQ(Pieces(btn)[0].files[0], 1002u);
    EXPECT_EQ(Pieces(btn)[0].kind, 2u);
    EXPECT_FLOAT_EQ(CtlBtnIconGetShading(btn).hover, 1);
    MoveTo(600, 600);
    Step(0.01f);
    EXPECT_EQ(Pieces(btn)[0].files[0], 1001u);
}

TEST_F(CtlBtnIconTest, TheTooltipIsTheTextOrTheProcAndNamesTheBoundKey) {
    m_strings.Set(0, 70, u"Map");
    m_strings.Set(0, 71, u"M");
    m_strings.Set(0, CTL_BTN_ICON_TEXT_TOOLTIP, u"%str1%");
    m_strings.Set(0, CTL_BTN_ICON_TEXT_TOOLTIP_KEY, u"%str1% (%str2%)");
    TArray<char16_t> hint;
    TextSetBufferStr(&hint, 70);
    static bool bound = true;
    bound = true;
    CtlUiSetKeyNameHook([](int32_t bindingId, TArray<char16_t>* name) {
        if (!bound || bindingId != 12)
            return false;
        TextSetBufferStr(name, 71);
        return true;
    });
    const uint32_t btn = Make(false);
    CtlBtnIconSetToolTipText(btn, hint.begin());
    EXPECT_FALSE(FrameGetChild(btn, CTL_BTN_ICON_CHILD_TOOLTIP));  // not hovered
    CtlBtnIconSetKeyBinding(btn, 12);
    MoveTo(120, 120);
    Update();
    EXPECT_EQ(TooltipText(btn), u"Map (M)");
    bound = false;
    CtlBtnIconSetKeyBinding(btn, 12);
    EXPECT_EQ(TooltipText(btn), u"Map");
    // A procedure clears the text: the refresh's invariant holds.
    g_ctlNotices.clear();
    CtlBtnIconSetToolTipFrameProc(btn, CtlDialogTextProc);
    EXPECT_EQ(CtlTestNoticesOf(CTL_BTN_ICON_NOTIFY_TOOLTIP).size(), 1u);
    CtlBtnIconSetToolTipText(btn, hint.begin());
    EXPECT_EQ(TooltipText(btn), u"Map");
}

// The tooltip sits in the button's label slot (child 0), yet the button's
// layout leaves it alone: a tooltip whose text decodes after it opened, the
// text one and a procedure's, ends at its text's size, not the button's.
TEST_F(CtlBtnIconTest, ATooltipWhoseTextDecodesLaterTakesTheTextsSize) {
    m_strings.Set(0, 70, u"A tooltip much wider than its button");
    m_strings.Set(0, CTL_BTN_ICON_TEXT_TOOLTIP, u"%str1%");
    TArray<char16_t> hint;
    TextSetBufferStr(&hint, 70);
    CHoldingTextSource holding(&m_strings.Source());
    TextSetSource(&holding);
    const uint32_t btn = Make(false);
    for (const bool proc : {false, true}) {
        SCOPED_TRACE(proc ? "procedure" : "text");
        if (proc) {
            CtlBtnIconSetToolTipFrameProc(btn, [](const FrameMsgHeader* hdr, void* in, void* out) {
                CtlDialogTextProc(hdr, in, out);
                if (hdr->msgId == FRAME_MSG_CREATE) {
                    TArray<char16_t> text;
                    TextSetBufferStr(&text, 70);
                    CtlTextSetCodedText(hdr->frameId, text.begin());
                }
            });
        } else {
            CtlBtnIconSetToolTipText(btn, hint.begin());
        }
        MoveTo(120, 120);
        Update();
        const uint32_t tooltip = FrameGetChild(btn, CTL_BTN_ICON_CHILD_TOOLTIP);
        ASSERT_TRUE(tooltip);
        const uint32_t content = CtlTooltipGetContentFrame(tooltip);
        Update();
        Update();  // shown, the text still decoding
        for (int i = 0; i < 3; ++i) {  // the text, then the text it names
            holding.Release();
            Update();
        }
        TArray<char16_t> text;
        CtlTextGetDecodedText(content, &text);
        ASSERT_GT(text.Count(), 1u);
        const float width = FrameGetNativeSize(content).x;
        ASSERT_GT(width, 40.0f);
        const Rect2f window = FrameGetScreenRect(tooltip);
        EXPECT_GE(window.x1 - window.x0, width);
        EXPECT_NEAR(FrameGetScreenRect(content).x1 - FrameGetScreenRect(content).x0, width, 0.01f);
        MoveTo(600, 600);
        Update();
    }
    TextSetSource(&m_strings.Source());
}

TEST_F(CtlBtnIconTest, ABoundKeyClicksTheButtonAndBinding145NeverRegisters) {
    const uint32_t btn = Make(false);
    CtlBtnIconSetKeyBinding(btn, CTL_KEY_BINDING_NONE);
    CtlUiNotifyKeyBinding(CTL_KEY_BINDING_NONE, true);
    EXPECT_TRUE(CtlTestNoticesOf(CTL_BTN_NOTIFY_CLICKED).empty());
    CtlBtnIconSetKeyBinding(btn, 30);
    CtlUiNotifyKeyBinding(30, true);
    EXPECT_EQ(CtlTestNoticesOf(CTL_BTN_NOTIFY_CLICKED).size(), 1u);
    for (int i = 0; i < 5; ++i)
        Step(0.03f);
    EXPECT_GT(CtlBtnIconGetShading(btn).pushed, 0.9f);
    CtlUiNotifyKeyBinding(30, false);
    for (int i = 0; i < 10; ++i)
        Step(0.03f);
    EXPECT_FLOAT_EQ(CtlBtnIconGetShading(btn).pushed, 0);
    // Blocked bindings and a button whose style refuses them click nothing.
    CtlUiSetBindingsBlockedHook([] { return true; });
    CtlUiNotifyKeyBinding(30, true);
    CtlUiSetBindingsBlockedHook(nullptr);
    const uint32_t refusing = Make(false, CTL_BTN_ICON_STYLE_NO_BINDING);
    CtlBtnIconSetKeyBinding(refusing, 31);
    CtlUiNotifyKeyBinding(31, true);
    EXPECT_EQ(CtlTestNoticesOf(CTL_BTN_NOTIFY_CLICKED).size(), 1u);
    FrameDestroy(btn);
    CtlUiNotifyKeyBinding(30, true);  // the destroyed button left the listeners
}

TEST_F(CtlBtnIconTest, AllButtonsShareOneClickScriptThatPlaysOnEveryPress) {
    const uint32_t a = Make(false);
    const uint32_t b = FrameCreate(m_parent, 0, 4, CtlBtnIconProc, nullptr);
    EXPECT_EQ(m_scripts.created, 1);
    EXPECT_EQ(CtlBtnIconScriptCount(), 2u);
    Down(0, 120, 120);
    Up(0, 120, 120);
    EXPECT_EQ(m_scripts.played, 1);
    EXPECT_EQ(m_scripts.lastCode, CTL_BTN_ICON_CLICK_SOUND);
    FrameDestroy(a);
    EXPECT_EQ(m_scripts.released, 0);
    FrameDestroy(b);
    EXPECT_EQ(m_scripts.released, 1);
}

}  // namespace

namespace {

struct AnchorLog final : ICtlAnchorPoints {
    std::vector<std::pair<uint32_t, uint32_t>> flags;
    std::vector<Coord2f> centres;
    void SetFlags(uint32_t id, uint32_t f) override { flags.emplace_back(id, f); }
    void SetFromFrame(uint32_t, uint32_t, Coord2f centre) override { centres.push_back(centre); }
};

TEST_F(CtlBtnIconTest, AnAnchorPointIsMarkedFollowsTheButtonAndIsUnmarkedWithIt) {
    AnchorLog anchors;
    CtlUiSetAnchorPoints(&anchors);
    const uint32_t btn = Make(false);
    CtlBtnIconSetAnchorPoint(btn, 7);
    FrameSetPosSize(btn, Coord2f{200, 300}, Coord2f{40, 40});
    Update();
    ASSERT_FALSE(anchors.centres.empty());
    EXPECT_FLOAT_EQ(anchors.centres.back().x, 220);
    EXPECT_FLOAT_EQ(anchors.centres.back().y, 320);
    CtlBtnIconSetAnchorPoint(btn, 9);
    FrameDestroy(btn);
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {{7, 1}, {7, 0}, {9, 1}, {9, 0}};
    EXPECT_EQ(anchors.flags, expected);
    CtlUiSetAnchorPoints(nullptr);
}

}  // namespace
