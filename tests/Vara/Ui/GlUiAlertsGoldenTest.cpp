// The alert trays as a player sees them a second into a burst of alerts,
// drawn through the OpenGL back end (Mesa's software rasteriser) with the
// generated interface art and read back against a PNG golden at 2/255 a
// channel (VL_UPDATE_GOLDENS=1 writes it again): the banner at the top,
// two yellow update lines below it sliding apart, the red feedback line
// fading under them, and two reward-progress cards (a task, a magic find)
// stacked at the bottom right. Then the states of vl2-ui-dump --alerts,
// each a second and a half in: the banner, the feedback line under three
// update lines, a card of each kind family (every unlock with its icon),
// the invitation and the level
// announcement, the credits held in place, a definition announcement, the
// held rewards' chests and the recurring notifications' icons.

#include <string>

#include "Engine/Frame/FrameInt.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/Alert/AlKinds.h"
#include "Vara/Ui/Widgets/Alert/AlTray.h"
#include "tests/Vara/Ui/GlUiGoldenFixture.h"
#include "tools/UiDump/UiDumpAlertsScene.h"

namespace Ui {
namespace {

uint32_t s_tweenMs = 0;

class GlUiAlertsGolden : public GlUiArtGoldenTest {
protected:
    void SetUp() override {
        GlUiArtGoldenTest::SetUp();
        if (!m_started)
            return;
        m_strings.Set(0, UI_TEXT_LITERAL_LINE, u"%str1%");
        m_strings.Set(0, AL_TEXT_MAGIC_FIND, u"Magic find %num1%");
        s_tweenMs = 1000;
        FrameSetTweenClock([] { return s_tweenMs; });
        Alert::AlertContextGet()->Initialize();
    }
    void StopArtUi() override {
        for (uint32_t tray : m_trays)
            FrameDestroyIfValid(tray);
        FrameUpdate(0, 0, 0);
        Alert::AlertContextGet()->Shutdown();
        FrameSetTweenClock(nullptr);
    }
    uint32_t Tray(uint32_t code, FrameProc proc, Coord2f pos, Coord2f size) {
        const uint32_t tray = FrameCreate(FrameGetRootId(), 0, code, proc, nullptr);
        FrameSetPosSize(tray, pos, size);
        m_trays.push_back(tray);
        return tray;
    }
    static void Add(uint32_t type, const char16_t* text, uint32_t value = 0) {
        Alert::CAlert alert(type);
        alert.SetText(text).SetValues(value, 0, 0);
        Alert::AlertContextGet()->AddAlert(alert);
    }
    std::vector<uint32_t> m_trays;
};

TEST_F(GlUiAlertsGolden, BannerUpdatesFeedbackAndCards) {
    Tray(20, AlTrayBannerProc, Coord2f{190, 250}, Coord2f{100, 40});
    Tray(21, AlTrayUpdateProc, Coord2f{190, 170}, Coord2f{100, 70});
    Tray(22, AlTrayFeedbackProc, Coord2f{190, 140}, Coord2f{100, 20});
    Tray(23, AlRewardProgressTrayProc, Coord2f{200, 0}, Coord2f{AL_CARD_WIDTH, 140});
    Add(AL_TYPE_SERVER_RECORD, u"The tide is in");
    Add(AL_TYPE_SECTOR, u"Fishmarket");
    Add(AL_TYPE_SECTOR, u"Lighthouse Steps");
    Add(AL_TYPE_FEEDBACK, u"The gate is locked");
    Add(AL_TYPE_TASK, u"Clear the quay");
    Add(AL_TYPE_MAGIC_FIND, u"", 150);
    for (int i = 0; i < 24; ++i) {
        s_tweenMs += 50;
        TextAdvance(1);
        FrameUpdate(0.05f, 0, 0);
    }
    GlUiGeneratedArt::Settle();
    const TestImage frame = GlUiRenderFrame();
    EXPECT_TRUE(GlUiMatchesGolden(frame, "gl-ui-alerts"));
}

class GlUiAlertsStates : public GlUiArtGoldenTest, public testing::WithParamInterface<UiAlertsState> {
protected:
    // The adventure prompt stands over its leaderboard: a larger screen.
    static bool Adventure() { return GetParam() >= UI_ALERTS_ADVENTURE_OFFER && GetParam() <= UI_ALERTS_ADVENTURE_DIALOG; }
    Coord2u DeviceSize() const override { return Adventure() ? Coord2u{720, 560} : GlUiArtGoldenTest::DeviceSize(); }
    void SetUp() override {
        UiAlertsStartup();
        GlUiArtGoldenTest::SetUp();
        if (!m_started)
            return;
        size_t count = 0;
        const UiAlertsText* texts = UiAlertsTexts(&count);
        for (size_t i = 0; i < count; ++i)
            m_strings.Set(0, texts[i].id, texts[i].text);
    }
    void StopArtUi() override { UiAlertsSceneDestroy(&m_scene); }
    UiAlertsScene m_scene;
};

TEST_P(GlUiAlertsStates, MatchesItsGolden) {
    const UiAlertsState state = GetParam();
    m_scene = UiAlertsSceneBuild(state);
    GlUiGeneratedArt::Settle();
    UiAlertsRun(1.5f);
    GlUiGeneratedArt::Settle();
    const std::string name = std::string("gl-ui-alerts-") + UiAlertsStateName(state);
    const Coord2u size = DeviceSize();
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(size.x, size.y), name.c_str())) << UiAlertsStateCaption(state);
}

INSTANTIATE_TEST_SUITE_P(States, GlUiAlertsStates,
                         testing::Values(UI_ALERTS_BANNER, UI_ALERTS_FEEDBACK_UPDATES, UI_ALERTS_UNLOCK_CARDS,
                                         UI_ALERTS_PROGRESS_CARDS, UI_ALERTS_AWARD_CARDS, UI_ALERTS_INVITE,
                                         UI_ALERTS_LEVEL, UI_ALERTS_CREDITS, UI_ALERTS_ANNOUNCEMENT,
                                         UI_ALERTS_CHESTS, UI_ALERTS_RECURRING, UI_ALERTS_ADVENTURE_OFFER,
                                         UI_ALERTS_ADVENTURE_TIMED, UI_ALERTS_ADVENTURE_DIALOG,
                                         UI_ALERTS_COLLECTION_CARDS, UI_ALERTS_WARDROBE_CARDS),
                         [](const testing::TestParamInfo<UiAlertsState>& info) {
                             std::string name = UiAlertsStateName(info.param);
                             for (char& c : name)
                                 if (c == '-')
                                     c = '_';
                             return name;
                         });

}  // namespace
}  // namespace Ui
