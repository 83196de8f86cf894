// The game menu drawn through the OpenGL back end (Mesa's software
// rasteriser) with the generated interface art and the interface's
// material cache, read back and compared with PNG goldens at 2/255 a
// channel (VL_UPDATE_GOLDENS=1 writes them again): in character selection
// (view 4) and in play (view 16) the same six buttons; in a loading view
// only four; and in play with the exit prompt over it, with its three
// buttons. Then the other states of vl2-ui-dump --dialogs-i: the guild
// invitation notice before and after its guild took a long name, and the
// network wait's box three seconds into the wait.

#include <initializer_list>
#include <string>
#include <utility>

#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlPrompt.h"
#include "Vara/Ui/Scenes/ScnDialogManager.h"
#include "Vara/Ui/Widgets/Dialog/DlgAccessButton.h"
#include "Vara/Ui/Widgets/Dialog/DlgVaraMenu.h"
#include "Vara/View/ViewTypes.h"
#include "tests/Vara/Ui/GlUiGoldenFixture.h"
#include "tools/UiDump/UiDumpDialogsIScene.h"

namespace GlUiDialogsIGoldenTestFile {

uint32_t g_goldenView = View::VIEW_GAMEPLAY;
// The tweens' clock, moved on by the test.
uint32_t g_goldenMs = 1000;

class GlUiDialogsIGolden : public GlUiArtGoldenTest {
protected:
    void SetUp() override {
        GlUiArtGoldenTest::SetUp();
        if (!m_started)
            return;
        // The menu's own words go through the literal line.
        m_strings.Set(0, 49787, u"%str1%");
        ScnDialogKindSetPanel(DLG_VARA_MENU_SUPPORT_SLOT, ScnDialogPanel{DlgVaraMenuProc});
        DlgVaraMenuHooks hooks;
        hooks.accountPage = [] {};
        hooks.view = [] { return g_goldenView; };
        DlgVaraMenuSetHooks(hooks);
        FrameSetTweenClock([] { return g_goldenMs; });
    }
    void StopArtUi() override {
        UiDialogsISceneDestroy(&m_scene);
        FrameDestroyIfValid(m_menu);
        ScnDialogKindClearPanels();
        DlgVaraMenuSetHooks({});
        FrameSetTweenClock(nullptr);
    }
    // Frames a second apart on the tweens' clock: the fades are over.
    static void Run() {
        for (int i = 0; i < 20; ++i) {
            g_goldenMs += 50;
            FrameUpdate(0.05f, 0, 0);
        }
    }
    uint32_t OpenMenu(uint32_t view) {
        g_goldenView = view;
        m_menu = CtlDialogCreate(FrameGetRootId(), 4, 77, 0, DlgVaraMenuProc, nullptr);
        const Coord2f size = FrameMeasure(m_menu, Coord2f{WIDTH, HEIGHT});
        FrameSetPosSize(m_menu, Coord2f{(WIDTH - size.x) / 2, (HEIGHT - size.y) / 2}, size);
        GlUiGeneratedArt::Settle();
        Run();
        return CtlDialogGetPageFrame(m_menu);
    }
    uint32_t m_menu = 0;
    UiDialogsIScene m_scene;
};

TEST_F(GlUiDialogsIGolden, TheGameMenuByView) {
    struct Case {
        uint32_t view;
        const char* golden;
    };
    for (const Case& c : {Case{View::VIEW_CHAR_SELECT, "gl-ui-game-menu-view4"},
                          Case{View::VIEW_GAMEPLAY, "gl-ui-game-menu-view16"},
                          Case{View::VIEW_VARA_LOAD, "gl-ui-game-menu-loading"}}) {
        SCOPED_TRACE(c.golden);
        OpenMenu(c.view);
        EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(), c.golden));
        FrameDestroy(std::exchange(m_menu, 0u));
    }
}

TEST_F(GlUiDialogsIGolden, TheExitPromptOverTheMenuInPlay) {
    const uint32_t page = OpenMenu(View::VIEW_GAMEPLAY);
    FrameNotify(FrameGetChild(page, DLG_VARA_MENU_LOG_OUT), DLG_ACCESS_BUTTON_NOTIFY_CLICKED, 0, nullptr);
    ASSERT_NE(FrameGetChild(page, DLG_VARA_MENU_EXIT_PROMPT), 0u);
    GlUiGeneratedArt::Settle();
    Run();
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(), "gl-ui-game-menu-exit-prompt"));
}

TEST_F(GlUiDialogsIGolden, TheDumpsGuildNoticeAndNetWaitStates) {
    size_t count = 0;
    const UiDialogsIText* texts = UiDialogsITexts(&count);
    for (size_t i = 0; i < count; ++i)
        m_strings.Set(0, texts[i].id, texts[i].text);
    for (UiDialogsIState state : {UI_DIALOGS_I_GUILD_INVITE, UI_DIALOGS_I_GUILD_INVITE_RENAMED, UI_DIALOGS_I_NET_WAIT}) {
        SCOPED_TRACE(UiDialogsIStateName(state));
        m_scene = UiDialogsISceneBuild(state);
        ASSERT_NE(m_scene.frame, 0u);
        GlUiGeneratedArt::Settle();
        for (int i = 0; i < 4; ++i)
            Run();
        UiDialogsISceneSettled(&m_scene);
        Run();
        const std::string golden = std::string("gl-ui-dialogs-i-") + UiDialogsIStateName(state);
        EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(), golden.c_str()));
        UiDialogsISceneDestroy(&m_scene);
    }
}

// The overflow's dialogs; on the larger page the container window (ready
// to open, its first opening's results and coins revealed, the next
// opening's results just come) and the economy restriction prompt while the
// restriction runs and once it ran out.
void DrawStates(CTestStrings& strings, std::initializer_list<UiDialogsIState> states,
                UiDialogsIScene& scene, void (*run)()) {
    size_t count = 0;
    const UiDialogsIText* texts = UiDialogsITexts(&count);
    for (size_t i = 0; i < count; ++i)
        strings.Set(0, texts[i].id, texts[i].text);
    for (UiDialogsIState state : states) {
        SCOPED_TRACE(UiDialogsIStateName(state));
        scene = UiDialogsISceneBuild(state);
        ASSERT_NE(scene.frame, 0u);
        GlUiGeneratedArt::Settle();
        for (int i = 0; i < 4; ++i)
            run();
        UiDialogsISceneSettled(&scene);
        run();
        const UiDialogsIPage page = UiDialogsIStatePage(state);
        const std::string golden = std::string("gl-ui-dialogs-i-") + UiDialogsIStateName(state);
        EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(page.width, page.height), golden.c_str()));
        UiDialogsISceneDestroy(&scene);
    }
}

TEST_F(GlUiDialogsIGolden, TheDumpsOverflowStates) {
    DrawStates(m_strings, {UI_DIALOGS_I_OVERFLOW, UI_DIALOGS_I_OVERFLOW_NOTICE}, m_scene, Run);
}

class GlUiDialogsIGoldenLarge : public GlUiDialogsIGolden {
protected:
    Coord2u DeviceSize() const override {
        const UiDialogsIPage page = UiDialogsIStatePage(UI_DIALOGS_I_CONTAINER_READY);
        return Coord2u{page.width, page.height};
    }
};

TEST_F(GlUiDialogsIGoldenLarge, TheDumpsContainerAndEconomyRestrictionStates) {
    DrawStates(m_strings,
               {UI_DIALOGS_I_CONTAINER_READY, UI_DIALOGS_I_CONTAINER_REVEALED, UI_DIALOGS_I_CONTAINER_REVEALING,
                UI_DIALOGS_I_ECON_RESTRICT, UI_DIALOGS_I_ECON_RESTRICT_MET},
               m_scene, Run);
}

// The conduct report on each kind of target, with and without a reason.
TEST_F(GlUiDialogsIGoldenLarge, TheDumpsConductReportStates) {
    DrawStates(m_strings,
               {UI_DIALOGS_I_CONDUCT_USER, UI_DIALOGS_I_CONDUCT_CHANNEL, UI_DIALOGS_I_CONDUCT_PARCEL,
                UI_DIALOGS_I_CONDUCT_SERVER},
               m_scene, Run);
}

// The HUD's travel button in an instance: its question whether to return,
// and its tooltip counting the instance's countdown.
TEST_F(GlUiDialogsIGoldenLarge, TheDumpsTravelButtonStates) {
    DrawStates(m_strings, {UI_DIALOGS_I_TRAVEL_RETURN, UI_DIALOGS_I_TRAVEL_COUNTDOWN}, m_scene, Run);
}

// The support dialog in play: its help page and its bug report form.
TEST_F(GlUiDialogsIGoldenLarge, TheDumpsSupportStates) {
    DrawStates(m_strings, {UI_DIALOGS_I_SUPPORT_HELP, UI_DIALOGS_I_SUPPORT_REPORT}, m_scene, Run);
}

}  // namespace GlUiDialogsIGoldenTestFile
