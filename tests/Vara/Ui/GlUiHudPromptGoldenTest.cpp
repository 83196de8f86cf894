// The combat HUD's key prompt and centre meter drawn through the OpenGL back
// end, read back and compared with a PNG golden at 2/255 a channel
// (VL_UPDATE_GOLDENS=1 writes it again): the prompt's art with its words
// "Press [Space]" in the upper middle, and below it the meter's back with
// its fill at 0.6, shrunk towards its middle.

#include "Engine/Controls/CtlText.h"
#include "Vara/Ui/Widgets/Hud/HudKeyPrompt.h"
#include "Vara/World/Input/IbContext.h"
#include "tests/Vara/Ui/GlUiGoldenFixture.h"

namespace GlUiHudPromptTests {

using namespace Ui;

namespace {

class GlUiHudPromptGolden : public GlUiArtGoldenTest {
protected:
    void SetUp() override {
        GlUiArtGoldenTest::SetUp();
        if (!m_started)
            return;
        m_strings.Set(0, HUD_KEY_PROMPT_TEXT, u"Press [%str1%]");
        m_strings.Set(0, 49787, u"%str1%");
        // The default bindings: the jump key is Space.
        InputBinding::InputBindingContext()->ReloadActions();
    }
    void StopArtUi() override {
        FrameDestroyIfValid(m_prompt);
        FrameDestroyIfValid(m_meter);
        FrameUpdate(0, 0, 0);
    }
    uint32_t m_prompt = 0, m_meter = 0;
};

TEST_F(GlUiHudPromptGolden, ThePromptAndTheMeterBelowFull) {
    m_prompt = FrameCreate(FrameGetRootId(), 48, HUD_CHILD_KEY_PROMPT, HudKeyPromptProc, nullptr);
    FrameSetPosSize(m_prompt, Coord2f{(480 - HUD_KEY_PROMPT_WIDTH) / 2, 60}, Coord2f{HUD_KEY_PROMPT_WIDTH, HUD_KEY_PROMPT_HEIGHT});
    m_meter = FrameCreate(FrameGetRootId(), 48, HUD_CHILD_METER, HudMeterProc, nullptr);
    FrameSetPosSize(m_meter, Coord2f{(480 - HUD_METER_WIDTH * 0.75f) / 2, 200},
                    Coord2f{HUD_METER_WIDTH * 0.75f, HUD_METER_HEIGHT * 0.75f});
    auto* prompt = static_cast<CHudKeyPrompt*>(FrameGetInstance(m_prompt));
    auto* meter = static_cast<CHudMeter*>(FrameGetInstance(m_meter));
    ASSERT_NE(prompt, nullptr);
    ASSERT_NE(meter, nullptr);
    prompt->Show();
    meter->Sample(0.6f);
    meter->ShowFull();
    GlUiGeneratedArt::Settle();
    EXPECT_EQ(prompt->GetWipeState(), static_cast<uint32_t>(WIPE_STATE_SHOWN));
    EXPECT_EQ(meter->GetWipeState(), static_cast<uint32_t>(WIPE_STATE_SHOWN));
    const TestImage frame = GlUiRenderFrame();
    EXPECT_TRUE(GlUiMatchesGolden(frame, "gl-ui-hud-prompt"));
}

}  // namespace
}  // namespace GlUiHudPromptTests
