// The game menu through the dialog manager on a scene frame: its buttons
// per view, top down; each button's click by the pointer; the exit prompt's
// buttons per view and its answers through the prompt manager.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "Core/Common/Prop.h"
#include "Core/Common/Random.h"
#include "Engine/Controls/CtlText.h"
#include "Vara/Ui/Controls/CtlPrompt.h"
#include "Vara/Ui/Scenes/ScnDialogManager.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Ui/Services/PromptManager/PromptManager.h"
#include "Vara/Ui/Widgets/Dialog/DlgAccessButton.h"
#include "Vara/Ui/Widgets/Dialog/DlgVaraMenu.h"
#include "Vara/View/ViewTypes.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace DlgVaraMenuTestFile {

// Drives the game menu's page in a dialog manager on a test scene, with its hooks, quit function
// and prompt services replaced by lambdas that append a word to g_menuActions. The fixture sets
// these up together with the scene frame; a test picks g_menuView, opens the menu, clicks, lets
// time run and then compares the recorded words with what is still open. The frame procedure and
// the lambdas reach the test's state through globals, so SetUp resets them and TearDown takes the
// registrations back.
constexpr uint32_t CODES_FIRST = 300050, CODES_TERM = 400050;

// SceneProc gets no user pointer, so it finds the manager here; null means that no manager may be
// called.
inline ScnDialogManager* g_menuScene = nullptr;
inline uint32_t g_menuView = View::VIEW_GAMEPLAY;
// Outlives a test, so SetUp clears it; otherwise the words of an earlier test would count in the
// next comparison.
inline std::vector<std::string> g_menuActions;

// Tells the manager which child dialog is being destroyed, then hands every message to the default
// procedure. The record is read only under the notify message, since the type behind `in` depends
// on the message.
void SceneProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_NOTIFY && g_menuScene) {
        const auto* record = static_cast<const FrameNotifyRecord*>(in);
        if (record->notifyId == FRAME_NOTIFY_DESTROYING)
            g_menuScene->OnDialogDestroyed(record->childCode, record->frameId);
    }
    FrameDefaultProc(hdr, in, out);
}

class DlgVaraMenuTest : public UiCtlTest {
protected:
    void SetUp() override {
        UiCtlTest::SetUp();
        // The support dialog stands at a random offset.
        RandomMinStdInit(&m_random.minStd, 1);
        // Fixed seeds make the offset the same in each run.
        RandomMwcInit(&m_random.mwc, 0x1F123BB5, 0x159A55E5);
        // The slot keeps a pointer, so the context is a member; a local of SetUp would be gone by
        // the time a dialog draws from it.
        SwapSlot(PROP_SLOT_RANDOM, &m_random);
        g_menuActions.clear();
        g_menuView = View::VIEW_GAMEPLAY;
        // Panels are registered by open slot, here 14, while the tests toggle and look up the menu
        // as dialog 0; the two numberings differ.
        ScnDialogKindSetPanel(14, ScnDialogPanel{DlgVaraMenuProc});
        // Any page will do, but without one the menu leaves out its support button.
        ScnDialogKindSetPanel(DLG_VARA_MENU_SUPPORT_SLOT, ScnDialogPanel{UiTestPageProc});
        DlgVaraMenuHooks hooks;
        hooks.accountPage = [] { g_menuActions.push_back("account page"); };
        hooks.view = [] { return g_menuView; };
        DlgVaraMenuSetHooks(hooks);
        // Quit goes through the prompt manager, whose quit service records the word, so "quit" in
        // the log proves the whole path.
        DlgVaraMenuSetQuit([] { Ui::PromptManagerGet()->RequestQuit(); });
        Ui::PromptServices services;
        services.quit = [] { g_menuActions.push_back("quit"); };
        services.logOut = [] { g_menuActions.push_back("log out"); };
        services.leaveVara = [] { g_menuActions.push_back("character select"); };
        Ui::PromptManagerGet()->SetServices(services);
        m_sceneFrame = FrameCreate(m_parent, 0, 7, SceneProc, nullptr);
        m_scene = MemNew<ScnDialogManager>(MemCategoryGetUI());
        g_menuScene = m_scene;
        m_scene->Initialize(m_sceneFrame, CODES_FIRST, CODES_TERM, 200011);
        m_scene->SetDialogArea(Rect2f{0, 0, 1024, 768});
    }
    // The order matters: destroying the scene frame can still send notices for its dialogs, so the
    // manager and g_menuScene must live until that is done. Clearing the global before the delete
    // keeps SceneProc off a dead manager. Panels, hooks, quit and services are global and are
    // emptied for the next test.
    void TearDown() override {
        FrameDestroyIfValid(m_sceneFrame);
        g_menuScene = nullptr;
        MemDelete(std::exchange(m_scene, nullptr));
        ScnDialogKindClearPanels();
        DlgVaraMenuSetHooks({});
        DlgVaraMenuSetQuit(nullptr);
        Ui::PromptManagerGet()->SetServices({});
        UiCtlTest::TearDown();
    }
    // Toggles, so the menu must be closed beforehand. Returns the page's frame, or 0 after a
    // recorded failure: the checks are EXPECT because ASSERT cannot be used in a function that
    // returns a value.
    uint32_t OpenMenu() {
        EXPECT_TRUE(Ui::DialogManagerGet()->Toggle(0));
        const uint32_t dialog = m_scene->GetDialogFrame(0);
        EXPECT_NE(dialog, 0u);
        // 20 steps of 0.05 make one second for the dialog to come up before its rectangles are
        // read.
        for (int i = 0; i < 20; ++i)
            Step(0.05f);
        return dialog ? CtlDialogGetPageFrame(dialog) : 0;
    }
    // A frame already being destroyed counts as closed, even while its id is still valid.
    bool MenuOpen() const {
        const uint32_t dialog = m_scene->GetDialogFrame(0);
        return dialog && FrameIsValid(dialog) && !FrameIsDestroying(dialog);
    }
    // 60 steps of 0.05 make three seconds, in small steps so that timers and fades run through.
    void Settle() {
        for (int i = 0; i < 60; ++i)
            Step(0.05f);
    }
    // The pointer moves onto the frame and clicks its middle.
    void ClickFrame(uint32_t frame) {
        const Rect2f r = FrameGetScreenRect(frame);
        const float x = (r.x0 + r.x1) / 2, y = (r.y0 + r.y1) / 2;
        MoveTo(x, y);
        Step(0.02f);
        Click(x, y);
        Step(0);
    }
    // The present buttons, top down.
    static std::vector<uint32_t> TopDown(uint32_t page) {
        // Pairs sort by their first member, and y grows upwards, so the top edge is negated: tops
        // at 500 and 460 become -500 and -460, and the higher button comes first.
        std::vector<std::pair<float, uint32_t>> found;
        for (uint32_t code = 0; code < 8; ++code)
            if (const uint32_t button = FrameGetChild(page, code))
                found.push_back({-FrameGetScreenRect(button).y1, code});
        std::sort(found.begin(), found.end());
        std::vector<uint32_t> codes;
        for (const auto& [y, code] : found)
            codes.push_back(code);
        return codes;
    }
    uint32_t m_sceneFrame = 0;
    ScnDialogManager* m_scene = nullptr;
    RandomContext m_random{};
};

// Opens the menu once per view: six buttons in the first three, four in the other two, where 0 and
// 5 are missing.
TEST_F(DlgVaraMenuTest, TheButtonsFollowTheViewTopDownAndTheMenuMeasuresThem) {
    struct Case {
        uint32_t view;
        std::vector<uint32_t> topDown;
    };
    const Case cases[] = {
        {View::VIEW_CHAR_CREATE, {1, 2, 0, 4, 5, 6}},
        {View::VIEW_CHAR_SELECT, {1, 2, 0, 4, 5, 6}},
        {View::VIEW_GAMEPLAY, {1, 2, 0, 4, 5, 6}},
        {View::VIEW_VARA_LOAD, {1, 2, 4, 6}},
        {View::VIEW_LOGIN, {1, 2, 4, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        g_menuView = c.view;
        const uint32_t page = OpenMenu();
        EXPECT_EQ(TopDown(page), c.topDown);
        const float n = static_cast<float>(c.topDown.size());
        EXPECT_NEAR(FrameGetNativeSize(page).x, DLG_VARA_MENU_WIDTH, 0.01f);
        // Buttons are 32 high with gaps only between them: six give 192 plus five gaps, four give
        // 128 plus three.
        EXPECT_NEAR(FrameGetNativeSize(page).y, n * 32 + (n - 1) * DLG_VARA_MENU_GAP, 0.01f);
        for (uint32_t code : c.topDown)
            EXPECT_NEAR(FrameGetSize(FrameGetChild(page, code)).x, DLG_VARA_MENU_WIDTH, 0.01f) << code;
        // The next OpenMenu toggles, so a menu left standing would be closed by it instead of
        // opened.
        FrameDestroy(m_scene->GetDialogFrame(0));
    }
    // Without the support dialog's page and the account page, their
    // buttons would do nothing: they are not made.
    ScnDialogKindSetPanel(DLG_VARA_MENU_SUPPORT_SLOT, ScnDialogPanel{});
    // A fresh set with only the view replaces the old one whole, which takes the account page
    // away.
    DlgVaraMenuHooks hooks;
    hooks.view = [] { return g_menuView; };
    DlgVaraMenuSetHooks(hooks);
    g_menuView = View::VIEW_GAMEPLAY;
    // Of the gameplay order 1, 2, 0, 4, 5, 6 the codes 0 and 4 drop out and the rest keep their
    // places.
    EXPECT_EQ(TopDown(OpenMenu()), (std::vector<uint32_t>{1, 2, 5, 6}));
}

// One menu a case: the pointer clicks the button.
struct ClickCase {
    uint32_t button;
    // The whole log is compared, so an action recorded twice or an extra one fails as well.
    std::vector<std::string> actions;
    bool menuOpenAfter;
    bool supportOpen;
};
class DlgVaraMenuClickTest : public DlgVaraMenuTest, public testing::WithParamInterface<ClickCase> {};

TEST_P(DlgVaraMenuClickTest, TheButtonDoesWhatItSays) {
    const ClickCase& c = GetParam();
    const uint32_t page = OpenMenu();
    ClickFrame(FrameGetChild(page, c.button));
    Settle();
    EXPECT_EQ(g_menuActions, c.actions);
    EXPECT_EQ(MenuOpen(), c.menuOpenAfter);
    // The scene's frame and the dialog manager's own record are checked separately, as they must
    // agree.
    EXPECT_EQ(m_scene->GetDialogFrame(76) != 0, c.supportOpen);
    EXPECT_EQ(Ui::DialogManagerGet()->IsDialogOpen(76), c.supportOpen);
}

// Only the account button leaves the menu open; return and support record nothing, and support
// shows by dialog 76 instead.
INSTANTIATE_TEST_SUITE_P(Buttons, DlgVaraMenuClickTest,
                         testing::Values(ClickCase{DLG_VARA_MENU_ACCOUNT, {"account page"}, true, false},
                                         ClickCase{DLG_VARA_MENU_RETURN, {}, false, false},
                                         ClickCase{DLG_VARA_MENU_SUPPORT, {}, false, true},
                                         ClickCase{DLG_VARA_MENU_QUIT, {"quit"}, false, false}));

// The press arms the button, but the release has to happen over it too; the state bits are
// followed through hover, press and leaving.
TEST_F(DlgVaraMenuTest, APressReleasedOffTheButtonIsNoClick) {
    const uint32_t page = OpenMenu();
    const uint32_t exit = FrameGetChild(page, DLG_VARA_MENU_QUIT);
    const Rect2f r = FrameGetScreenRect(exit);
    const float x = (r.x0 + r.x1) / 2, y = (r.y0 + r.y1) / 2;
    MoveTo(x, y);
    Step(0);
    EXPECT_EQ(DlgAccessButtonState(exit), DLG_ACCESS_BUTTON_HOVERED);
    Down(0, x, y);
    Step(0);
    EXPECT_EQ(DlgAccessButtonState(exit), DLG_ACCESS_BUTTON_HOVERED | DLG_ACCESS_BUTTON_PRESSED);
    MoveTo(900, 700);
    Step(0);
    Up(0, 900, 700);
    Step(0);
    EXPECT_EQ(DlgAccessButtonState(exit), 0);
    // Time runs on before the last checks, so an action or a closing that came late would be seen.
    Settle();
    EXPECT_TRUE(MenuOpen());
    EXPECT_TRUE(g_menuActions.empty());
}

struct PromptCase {
    uint32_t view;
    uint32_t button;
    // Checked when the prompt comes up, apart from the button that is then pressed.
    bool characterSelect;  // the prompt has the button
    std::vector<std::string> actions;
    bool menuOpenAfter;
};
class DlgVaraMenuPromptTest : public DlgVaraMenuTest, public testing::WithParamInterface<PromptCase> {};

// Log out raises the exit prompt (once); it offers character selection in
// play but not in character selection; its answers go through the prompt
// manager, and Cancel closes the menu too.
TEST_P(DlgVaraMenuPromptTest, TheExitPromptsButtonsFollowTheViewAndAnswerThroughThePromptManager) {
    const PromptCase& c = GetParam();
    g_menuView = c.view;
    const uint32_t page = OpenMenu();
    ClickFrame(FrameGetChild(page, DLG_VARA_MENU_LOG_OUT));
    const uint32_t promptFrame = FrameGetChild(page, DLG_VARA_MENU_EXIT_PROMPT);
    // Must stop the test here, since the frame's instance is cast and used next.
    ASSERT_NE(promptFrame, 0u);
    auto* prompt = static_cast<CtlPrompt*>(FrameGetInstance(promptFrame));
    ASSERT_NE(prompt, nullptr);
    EXPECT_NE(prompt->GetButtonFrame(EXIT_PROMPT_LOG_OUT), 0u);
    EXPECT_NE(prompt->GetButtonFrame(EXIT_PROMPT_CANCEL), 0u);
    EXPECT_EQ(prompt->GetButtonFrame(EXIT_PROMPT_CHARACTER_SELECT) != 0, c.characterSelect);
    // Repeats the click with the prompt already up; the same frame id afterwards shows that it was
    // neither replaced nor doubled.
    ClickFrame(FrameGetChild(page, DLG_VARA_MENU_LOG_OUT));
    EXPECT_EQ(FrameGetChild(page, DLG_VARA_MENU_EXIT_PROMPT), promptFrame) << "one prompt";
    EXPECT_TRUE(g_menuActions.empty());
    Step(1);
    // Sends the button's click notice directly, so the answer does not hang on where the prompt
    // stands on the screen.
    FrameNotify(prompt->GetButtonFrame(c.button), CTL_TEXT_BTN_NOTIFY_CLICKED, 0, nullptr);
    Settle();
    EXPECT_EQ(g_menuActions, c.actions);
    EXPECT_EQ(MenuOpen(), c.menuOpenAfter);
    // The page goes with the menu, so its child is looked up only while the menu is open.
    const uint32_t left = MenuOpen() ? FrameGetChild(page, DLG_VARA_MENU_EXIT_PROMPT) : 0;
    // The prompt fades out on the frame tweens' clock.
    EXPECT_TRUE(!MenuOpen() || !left || FrameIsDestroying(left) ||
                static_cast<CtlPrompt*>(FrameGetInstance(left))->IsClosing())
        << "the prompt goes";
}

// Cancel is the case without an action and the only one that closes the menu.
INSTANTIATE_TEST_SUITE_P(
    Views, DlgVaraMenuPromptTest,
    testing::Values(PromptCase{View::VIEW_CHAR_SELECT, EXIT_PROMPT_LOG_OUT, false, {"log out"}, true},
                    PromptCase{View::VIEW_GAMEPLAY, EXIT_PROMPT_LOG_OUT, true, {"log out"}, true},
                    PromptCase{View::VIEW_GAMEPLAY, EXIT_PROMPT_CHARACTER_SELECT, true, {"character select"}, true},
                    PromptCase{View::VIEW_GAMEPLAY, EXIT_PROMPT_CANCEL, true, {}, false}));

}  // namespace DlgVaraMenuTestFile
