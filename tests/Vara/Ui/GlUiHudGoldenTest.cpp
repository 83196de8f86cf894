// The combat HUD and the reconnect prompt drawn through the OpenGL back end with the generated
// interface art, read back and compared with a PNG golden at 2/255 a
// channel (VL_UPDATE_GOLDENS=1 writes it again): the bar's art across the
// bottom, the empty skill bar halves, and in the middle the health orb
// (55 % shown, the exact 45 % behind it as the yellow trail, a tenth of
// barrier, its low-health pulse part way, the number 450) under the
// endurance arc filled to 60 % with ticks at its quarter segments. The
// reconnect prompt while its countdown runs: its icon, the message, 00:01
// and the first button disabled.

#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlMaterialCache.h"
#include "Vara/Ui/Widgets/AgentStatus/AsSelfMeters.h"
#include "Vara/Ui/Widgets/Hud/HudPanels.h"
#include "Vara/Ui/Widgets/Hud/HudRoot.h"
#include "Vara/Ui/Widgets/Reconnect/ReconnectPrompt.h"
#include "tests/Vara/Ui/GlUiGoldenFixture.h"

namespace GlUiHudTests {

using namespace Ui;
using namespace Ui::AgentStatus;

namespace {

constexpr uint32_t HUD_AGENT = 7;

bool Readings(uint32_t agentId, AsSelfReadings* out) {
    if (agentId != HUD_AGENT)
        return false;
    out->hasHealth = true;
    out->health = 0.55f, out->exact = 0.45f, out->barrier = 0.1f;
    out->current = 450, out->maximum = 1000, out->barrierAmount = 100;
    out->endurance = 0.6f, out->segments = 4, out->segmentFraction = 0.25f;
    out->canDodge = true;
    return true;
}

class GlUiHudGolden : public GlUiArtGoldenTest {
protected:
    void SetUp() override {
        GlUiArtGoldenTest::SetUp();
        if (!m_started)
            return;
        m_strings.Set(0, 49780, u"%num1%");
        AsSelfMetersSetReader(Readings);
    }
    void StopArtUi() override {
        FrameDestroyIfValid(m_hud);
        FrameDestroyIfValid(m_prompt);
        FrameUpdate(0, 0, 0);
        AsSelfMetersSetReader(nullptr);
    }
    uint32_t m_hud = 0, m_prompt = 0;
};

TEST_F(GlUiHudGolden, TheRootWithTheOrbAndTheArc) {
    m_hud = FrameCreate(FrameGetRootId(), 0, 23, HudRootProc, nullptr);
    FrameSetPosSize(m_hud, Coord2f{0, 0}, Coord2f{480, 140});
    for (uint32_t code : {HUD_CHILD_HEALTH, HUD_CHILD_ENDURANCE}) {
        uint32_t agent = HUD_AGENT;
        FrameSendMsg(FrameGetChild(m_hud, code), HUD_PANEL_MSG_BIND, &agent, nullptr);
    }
    GlUiGeneratedArt::Settle();
    const TestImage frame = GlUiRenderFrame();
    EXPECT_TRUE(GlUiMatchesGolden(frame, "gl-ui-hud"));
}

TEST_F(GlUiHudGolden, TheReconnectPromptCountingDownOverItsSharedIcons) {
    m_strings.Set(0, 49119, u"%str1%:%str2%");
    m_strings.Set(0, 48580, u"The connection to the game was lost.");
    m_strings.Set(0, 47921, u"Reconnect");
    m_strings.Set(0, 49370, u"Leave");
    TArray<char16_t> text;
    TextSetBufferStr(&text, 48580);
    const auto make = [&](bool countdown) {
        FrameDestroyIfValid(m_prompt);
        m_prompt = ReconnectPromptCreate(FrameGetRootId(), 7, countdown, text.Data());
        FrameSetPosSize(m_prompt, Coord2f{20, 40}, Coord2f{440, 250});
    };
    make(false);
    FrameImgList* list = ReconnectPromptImageList();
    ASSERT_NE(list, nullptr);
    // A second prompt replaces the first; the icons stay the ones cut once.
    make(true);
    EXPECT_EQ(ReconnectPromptImageList(), list);
    FrameUpdate(1.2f, 0, 0);
    GlUiGeneratedArt::Settle();
    const uint32_t first = FrameGetChild(CtlDialogGetPageFrame(m_prompt), RECONNECT_CHILD_FIRST);
    EXPECT_FALSE(FrameIsEnabled(first));
    const TestImage frame = GlUiRenderFrame();
    EXPECT_TRUE(GlUiMatchesGolden(frame, "gl-ui-reconnect"));
}

}  // namespace
}  // namespace GlUiHudTests
