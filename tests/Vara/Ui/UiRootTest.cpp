// The interface's start-up and shutdown on the frame layer, and the root
// frame's scene per view.

#include <algorithm>
#include <vector>

#include "Engine/Controls/CtlMessageBox.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameInt.h"
#include "Engine/Frame/FrameText.h"
#include "Services/Token/Token.h"
#include "Vara/Pref/PrInt.h"
#include "Engine/Controls/CtlText.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/World/Input/IbContext.h"
#include "Engine/Controls/CtlBtn.h"
#include "Vara/Ui/Controls/CtlBtnIcon.h"
#include "Vara/Ui/Controls/CtlDialogMessageBox.h"
#include "Vara/Ui/Controls/CtlUiHooks.h"
#include "Vara/Ui/Scenes/ScnCharCreate.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/UiRoot.h"
#include "Vara/Ui/Widgets/Common/AttentionAnimation/AttentionAnimation.h"
#include "Vara/Ui/Widgets/Reconnect/ReconnectPrompt.h"
#include "Engine/Controls/CtlView.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Core/Common/Prop.h"
#include "Engine/Text/Text.h"
#include "Engine/Text/TextApi.h"
#include "tests/Engine/Controls/CtlTestSupport.h"
#include "tests/Engine/Text/TextTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Vara/Ui/UiTestSupport.h"

namespace {

// The hook lambdas capture nothing, so what they record and what they answer lives at namespace
// scope. Tests compare the whole list, so the order of the calls and any extra or missing call
// count as much as the calls themselves.
std::vector<std::string> g_events;
bool g_noUi = false;
uint32_t g_userType = 0;
// The currentView hook reads this when it is called, not when it is installed, so a test can move
// the interface to another view simply by assigning it. ChangeView does that together with the
// broadcast.
uint32_t g_view = View::VIEWS;

// The frame system on the null device, with coded texts: the connection
// message box is a game dialog that decodes its texts.
class UiRootTest : public TUiContextFixture<CtlCodedTextTest> {
protected:
    // The base set-up has to run first: it makes the frame system, m_parent and the context that
    // the rest of this function works on.
    void SetUp() override {
        TUiContextFixture<CtlCodedTextTest>::SetUp();
        // The root frame is the frame layer root's child 0.
        FrameDestroy(m_parent);
        // These globals outlive the fixture object, so whatever the previous test left in them is
        // dropped here before the new test runs.
        g_events.clear();
        g_noUi = false;
        g_userType = 0;
        g_view = View::VIEWS;
        Ui::UiResetInterfaceVisibility();
        // Works on a copy of the installed hooks and puts it back whole, so the hooks not named
        // here keep what the base fixture gave them.
        Ui::UiHooks hooks = Ui::UiGetHooks();
        hooks.noUi = [] { return g_noUi; };
        hooks.accountUserType = [] { return g_userType; };
        hooks.currentView = [] { return g_view; };
        hooks.flashWindow = [] { g_events.push_back("flash"); };
        hooks.audioEvent = [](uint32_t event) { g_events.push_back("audio " + std::to_string(event)); };
        // Start and stop share one hook, so the bool becomes the word and the service number
        // follows: (12, true) is logged as "start 12" and (12, false) as "stop 12".
        hooks.serviceRun = [](unsigned service, bool start) {
            g_events.push_back((start ? "start " : "stop ") + std::to_string(service));
        };
        hooks.createMessageBoxArt = [] { g_events.push_back("art"); };
        hooks.viewRegister = [](View::IViewContextNotify*, bool add) {
            g_events.push_back(add ? "view+" : "view-");
        };
        Ui::UiSetHooks(hooks);
    }
    // Records the outside services the root frame's events reach.
    static void HookServices() {
        // Adds to the hooks SetUp installed rather than replacing them. Tests call it before
        // VaraInitialize, because the root registers with the dialog manager during start-up and
        // s_dialogs would otherwise stay null.
        Ui::UiHooks hooks = Ui::UiGetHooks();
        // The parent is logged only when it is not the root frame, so an expected string without "
        // elsewhere" also proves that the error was asked for on the root.
        hooks.showError = [](uint32_t parent, uint32_t child, uint32_t kind, const void*, uint32_t) {
            g_events.push_back("error " + std::to_string(child) + " kind " + std::to_string(kind) +
                               (parent == UiRootFrame() ? "" : " elsewhere"));
        };
        hooks.recheckTextLanguage = [] { g_events.push_back("language"); };
        hooks.screenshot = [](uint32_t mode) { g_events.push_back("screenshot " + std::to_string(mode)); };
        hooks.languageSwitch = [](bool down) { g_events.push_back(down ? "switch down" : "switch up"); };
        hooks.setWindowedSize = [](uint32_t w, uint32_t h) {
            g_events.push_back("window " + std::to_string(w) + "x" + std::to_string(h));
        };
        // Coded text mixes control words with literal characters. Keeping just 0x20 to 0x7E leaves
        // the readable part, so a log line can be compared as plain ASCII.
        hooks.chatLine = [](const char16_t* coded) {
            TArray<char16_t> text;
            for (const char16_t* c = coded; *c; ++c)
                if (*c >= 0x20 && *c < 0x7F)
                    text.Add(*c);
            // Terminates the buffer; the loop below skips the zero, so it does not end up in the
            // logged line.
            text.Add(0);
            std::string line;
            for (char16_t c : text)
                if (c)
                    line += static_cast<char>(c);
            g_events.push_back("chat " + line);
        };
        hooks.missionNotice = [] { g_events.push_back("mission notice"); };
        hooks.viewNextStep = [] { g_events.push_back("view next"); };
        // Keeps the listener on registration and clears it on removal, so a test can send dialog
        // requests through it and later see from the null that the root has let go.
        hooks.dialogMgrRegister = [](IUiDialogMgrNotify* notify, bool add) { s_dialogs = add ? notify : nullptr; };
        Ui::UiSetHooks(hooks);
    }
    static inline IUiDialogMgrNotify* s_dialogs = nullptr;
    // Swapping with an empty vector reads and clears the log in one step. Two calls in a row
    // therefore bracket a step: the second returns only what was logged since the first.
    static std::vector<std::string> Take() {
        std::vector<std::string> taken;
        taken.swap(g_events);
        return taken;
    }
    // The coded text of the root's notice child (empty without one).
    // The notice's message: the text in the reconnect prompt's message view.
    static std::u16string Notice() {
        // The text sits several frames down: the notice is a dialog, its page is the reconnect
        // prompt, the prompt's message child is a view, and that view's page holds the coded text.
        const uint32_t notice = FrameGetChild(UiRootFrame(), UI_ROOT_CHILD_NOTICE);
        if (!notice)
            return u"";
        const uint32_t prompt = CtlDialogGetPageFrame(notice);
        // This check runs on every call that finds a notice, so the helper suits plain notices
        // only; the counting prompt has to be read by hand, as the reconnect test does.
        EXPECT_EQ(FrameGetChild(prompt, Ui::RECONNECT_CHILD_COUNTDOWN), 0u) << "a notice has no countdown";
        const uint32_t view = FrameGetChild(prompt, Ui::RECONNECT_CHILD_MESSAGE);
        TArray<char16_t> coded;
        CtlTextGetCodedText(view ? CtlViewGetPageFrame(view) : 0, &coded);
        return coded.Count() ? std::u16string(coded.begin()) : u"";
    }
    // Builds the expected value from the text id in coded form. Notice() returns coded text too,
    // so the comparison does not depend on how the text is decoded.
    static std::u16string Coded(uint32_t textId) {
        TArray<char16_t> coded;
        TextSetBufferStr(&coded, textId);
        return std::u16string(coded.begin());
    }
    // Only a test that left the interface up needs the shutdown here, since VaraShutdown asserts
    // when the initialize flag is clear. It comes before the base tear-down, which takes away the
    // frames it works on.
    void TearDown() override {
        if (ui->GetState() & Ui::CContext::FLAG_VARA_INITIALIZE)
            ui->VaraShutdown();
        TUiContextFixture<CtlCodedTextTest>::TearDown();
    }

    // Asks the scene itself which kind it is by a frame message that writes into kind. The result
    // is ~0 when the root has no scene, and also when the scene leaves the query unanswered.
    static uint32_t SceneView() {
        const uint32_t scene = FrameGetChild(UiRootFrame(), UI_ROOT_CHILD_SCENE);
        if (!scene)
            return ~0u;
        uint32_t kind = ~0u;
        FrameSendMsg(scene, UI_SCENE_MSG_GET_VIEW, nullptr, &kind);
        return kind;
    }
    // The global is set before the broadcast, so a handler that asks the currentView hook while
    // the message is being delivered already gets the new view.
    static void ChangeView(uint32_t from, uint32_t to) {
        View::ViewChangedMsg msg{from, to};
        g_view = to;
        FrameBroadcastMsg(View::VARA_MSG_VIEW_CHANGED, &msg, nullptr);
    }
};

TEST_F(UiRootTest, StartUpBringsTheInterfaceUpInOrderAndShutdownTakesItDown) {
    // The second clear removes anything SetUiScale recorded, so the single entry expected below,
    // size 1 for scale 2, can come only from VaraInitialize applying the stored scale.
    g_uiInterfaceSizes.clear();
    ui->SetUiScale(2);
    g_uiInterfaceSizes.clear();
    ui->VaraInitialize();
    EXPECT_EQ(g_uiInterfaceSizes, std::vector<int32_t>{1});
    // The whole start order is fixed here, with the message box art and the view registration
    // after the services. The shutdown list further down is not its mirror: 17 stops first, then
    // the others stop in the order they started, from 12 to 16.
    const std::vector<std::string> up = {"start 12", "start 6",  "start 10", "start 13", "start 7", "start 14",
                                         "start 15", "start 9",  "start 16", "start 17", "art",   "view+"};
    EXPECT_EQ(g_events, up);
    const uint32_t root = UiRootFrame();
    ASSERT_NE(root, 0u);
    EXPECT_NE(FrameGetChild(root, UI_ROOT_CHILD_PERSISTENT_SCENE), 0u);
    EXPECT_EQ(FrameGetDepth(FrameGetChild(root, UI_ROOT_CHILD_PERSISTENT_SCENE)), 1);
    // The root carries its own class, which leaves it neither text-tracked
    // nor excludable: hiding the excludable interface keeps the root listed
    // while its scenes go; its messages still reach the controller below.
    EXPECT_TRUE(FrameHasClass(root, Ui::RootFrameClassProc));
    EXPECT_EQ(FrameGetState(root) & (FRAME_STATE_TEXT_TRACKED | FRAME_STATE_EXCLUDABLE), 0u);
    EXPECT_EQ(std::u16string(FrameGetClassName(root)), u"TCtlInstance");
    const uint32_t persistent = FrameGetChild(root, UI_ROOT_CHILD_PERSISTENT_SCENE);
    // Searches the current draw list for the id. The list is fetched anew on each call, so the
    // same lambda can be used before and after the excluded frames are hidden.
    auto listed = [](uint32_t id) {
        uint32_t count = 0;
        const uint32_t* ids = FrameDrawListGetFrames(&count);
        return std::find(ids, ids + count, id) != ids + count;
    };
    EXPECT_TRUE(listed(root));
    EXPECT_TRUE(listed(persistent));
    // Both frames were seen in the list just before, so a missing persistent scene is the effect
    // of this call. It is switched back on afterwards so that the rest of the test runs with the
    // interface visible.
    FrameSetExcludedVisible(false);
    EXPECT_TRUE(listed(root));
    EXPECT_FALSE(listed(persistent));
    FrameSetExcludedVisible(true);
    const FrameTextStyle style = FrameGetTextStyle(21);
    EXPECT_EQ(style.color, 0xFFF8C56Eu);  // 248, 197, 110
    EXPECT_EQ(FrameGetTextStyle(19).fontId, Token64("HEADING_B").Bits());
    g_events.clear();
    ui->VaraShutdown();
    EXPECT_EQ(UiRootFrame(), 0u);
    const std::vector<std::string> down = {"stop 17", "stop 12", "stop 6",  "stop 10", "stop 13", "stop 7",
                                           "stop 14", "stop 15", "stop 9",  "stop 16", "view-"};
    EXPECT_EQ(g_events, down);
    // The shutdown above cleared the initialize flag, so a second one trips the assertion:
    // start-up and shutdown must be called in pairs.
    EXPECT_ASSERTION(ui->VaraShutdown(), "m_state.TestBits(FLAG_VARA_INITIALIZE)");
}

TEST_F(UiRootTest, TheGameControlsReadTheContextsFlagsWhileTheInterfaceIsUp) {
    // Records every flag notice with its value, so the test can tell a flag that merely reads
    // differently from one that was announced.
    struct CHeard final : ICtlUiFlagNotify {
        void OnUiFlagChanged(uint32_t flag, bool set) override { heard.push_back({flag, set}); }
        std::vector<std::pair<uint32_t, bool>> heard;
    } listener;
    CtlUiAddFlagNotify(&listener);
    // Set while the interface is down, this reaches the context but neither the controls' query
    // nor the listener. After start-up the query sees it, yet no notice is sent for it.
    ui->SetUiFlag(UI_FLAG_CLOSE_KEY, true);
    EXPECT_FALSE(CtlUiIsFlagSet(UI_FLAG_CLOSE_KEY));  // not before start-up
    ui->VaraInitialize();
    EXPECT_TRUE(CtlUiIsFlagSet(UI_FLAG_CLOSE_KEY));
    ui->SetUiFlag(UI_FLAG_CLOSE_KEY, false);
    EXPECT_FALSE(CtlUiIsFlagSet(UI_FLAG_CLOSE_KEY));
    // Of the three changes only the one made while the interface was up is heard, which is the
    // clearing. The sets before start-up and after shutdown leave the count at 1.
    ASSERT_EQ(listener.heard.size(), 1u);
    EXPECT_EQ(listener.heard[0], std::make_pair(UI_FLAG_CLOSE_KEY, false));
    ui->VaraShutdown();
    ui->SetUiFlag(UI_FLAG_CLOSE_KEY, true);
    EXPECT_FALSE(CtlUiIsFlagSet(UI_FLAG_CLOSE_KEY));
    EXPECT_EQ(listener.heard.size(), 1u);
    // The listener is a local object registered by address, so it has to be removed before the
    // test returns.
    CtlUiRemoveFlagNotify(&listener);
}

// While the interface is up every binding event of the input-binding
// context reaches the icon buttons: a press clicks the button that carries
// the binding, once (an auto-repeat and the release click nothing), and no
// other button; once the interface is down the keys reach them no more.
TEST_F(UiRootTest, TheInputBindingsEventsReachTheIconButtonsWhileTheInterfaceIsUp) {
    using namespace InputBinding;
    // Two actions on two keys: key 1 triggers action 34 and key 2 triggers action 31. The two
    // buttons below carry one action each, so a click that reached the wrong button would show.
    static const ActionDef defs[] = {
        {34, 0, 0, 0, {INPUT_BIND_KEY, 1, 0}, {}},
        {31, 0, 0, 0, {INPUT_BIND_KEY, 2, 0}, {}},
    };
    InputBinding::CContext* bindings = InputBindingContext();
    bindings->ReloadActions(defs, std::size(defs));
    // The buttons stand outside the root frame: they outlive the interface.
    const uint32_t parent = FrameCreate(FrameGetRootId(), 0, 7, CtlTestParentProc, nullptr);
    // The child codes 8 and 0 identify the buttons in the click notices: 8 answers action 34, 0
    // answers action 31.
    CtlBtnIconSetKeyBinding(FrameCreate(parent, 0, 8, CtlBtnIconProc, nullptr), 34);
    CtlBtnIconSetKeyBinding(FrameCreate(parent, 0, 0, CtlBtnIconProc, nullptr), 31);
    // Collects the child codes of the buttons clicked so far and then empties the notice list, so
    // each check sees only the clicks since the previous check.
    const auto clicked = [] {
        std::vector<uint32_t> children;
        for (const CtlTestNotice& notice : CtlTestNoticesOf(CTL_BTN_NOTIFY_CLICKED))
            children.push_back(notice.childCode);
        g_ctlNotices.clear();
        return children;
    };
    bindings->OnKeyDown(1, false);
    bindings->OnKeyUp(1);
    EXPECT_TRUE(clicked().empty()) << "not before start-up";
    ui->VaraInitialize();
    bindings->OnKeyDown(1, false);
    EXPECT_EQ(clicked(), std::vector<uint32_t>{8});
    // The second argument marks an auto-repeat, so this is the same key still held down after the
    // press that has already clicked.
    bindings->OnKeyDown(1, true);
    bindings->OnKeyUp(1);
    EXPECT_TRUE(clicked().empty());
    bindings->OnKeyDown(2, false);
    bindings->OnKeyUp(2);
    EXPECT_EQ(clicked(), std::vector<uint32_t>{0});
    ui->VaraShutdown();
    bindings->OnKeyDown(1, false);
    bindings->OnKeyUp(1);
    EXPECT_TRUE(clicked().empty());
    // The buttons' parent hangs from the frame layer root, so VaraShutdown does not take it along.
    // The action table is reloaded as well, because the binding context is shared and would
    // otherwise keep these two bindings.
    FrameDestroy(parent);
    bindings->ReloadActions();
}

// The visibility is a counter, not a switch. The first start leaves it at 0, and the second at -1,
// because shutting down does not give back what the start took.
TEST_F(UiRootTest, NoUiStartsHiddenAndEveryStartUpLowersTheCountAgain) {
    g_noUi = true;
    ui->VaraInitialize();
    EXPECT_EQ(Ui::UiGetInterfaceVisibility(), 0);
    EXPECT_FALSE(FrameIsShown(UiRootFrame()));
    ui->VaraShutdown();
    ui->VaraInitialize();
    EXPECT_EQ(Ui::UiGetInterfaceVisibility(), -1);
    ui->VaraShutdown();
    g_noUi = false;
    // The count outlives the interface, so clearing g_noUi alone would leave it at -1; it has to
    // be reset before a start can show the root again.
    Ui::UiResetInterfaceVisibility();
    ui->VaraInitialize();
    EXPECT_TRUE(FrameIsShown(UiRootFrame()));
}

TEST_F(UiRootTest, AViewChangeSwapsTheSceneAndALoadAfterALostConnectionFlashes) {
    ui->VaraInitialize();
    const uint32_t root = UiRootFrame();
    // The kind of the gameplay scene is kept for comparison, because the test only needs the
    // loading scene to differ from it, whatever the two values are.
    ChangeView(4, View::VIEW_GAMEPLAY);
    const uint32_t gameplay = FrameGetChild(root, UI_ROOT_CHILD_SCENE);
    const uint32_t gameplayKind = SceneView();
    g_events.clear();
    ChangeView(View::VIEW_GAMEPLAY, View::VIEW_VARA_LOAD);
    EXPECT_FALSE(FrameIsValid(gameplay));
    EXPECT_NE(SceneView(), gameplayKind);
    EXPECT_TRUE(g_events.empty());  // no message box: no flash

    // A plain frame under the message box's child code is enough here: the view change removes
    // whatever sits there. The flash needs both a box and a loading view to follow, so this move
    // to gameplay logs nothing.
    const uint32_t box = FrameCreate(root, 0, UI_ROOT_CHILD_MESSAGE_BOX, FrameDefaultProc, nullptr);
    ChangeView(View::VIEW_VARA_LOAD, View::VIEW_GAMEPLAY);
    EXPECT_FALSE(FrameIsValid(box));
    EXPECT_TRUE(g_events.empty());  // not a loading view
    // A lost connection puts up the box; a load that follows calls the player back.
    FrameBroadcastMsg(0x1000000F, nullptr, nullptr);
    const uint32_t lost = FrameGetChild(root, UI_ROOT_CHILD_MESSAGE_BOX);
    ASSERT_NE(lost, 0u);
    // The game's message box: a game dialog whose page is the box.
    ASSERT_TRUE(FrameHasClass(lost, CtlDialogProc));
    const uint32_t page = CtlDialogGetPageFrame(lost);
    EXPECT_TRUE(FrameHasClass(page, CtlMessageBoxPageProc));
    // The box has a cancel button and no OK button, so the player can only dismiss it.
    EXPECT_NE(FrameGetChild(page, CTL_MESSAGE_BOX_CHILD_CANCEL), 0u);
    EXPECT_EQ(FrameGetChild(page, CTL_MESSAGE_BOX_CHILD_OK), 0u);
    ChangeView(View::VIEW_GAMEPLAY, View::VIEW_VARA_LOAD);
    EXPECT_EQ(FrameGetChild(root, UI_ROOT_CHILD_MESSAGE_BOX), 0u);
    EXPECT_EQ(g_events, (std::vector<std::string>{"flash", "audio 42"}));

    // Leaving play keeps the game-load scene, and drops any other.
    const uint32_t load = FrameGetChild(root, UI_ROOT_CHILD_SCENE);
    // The view is still the loading one at this point, so LeaveVara meets the game-load scene and
    // leaves it standing. After the change to gameplay the same pair of calls destroys the scene.
    ui->EnterVara();
    ui->LeaveVara();
    EXPECT_TRUE(FrameIsValid(load));
    ChangeView(View::VIEW_VARA_LOAD, View::VIEW_GAMEPLAY);
    ui->EnterVara();
    ui->LeaveVara();
    EXPECT_EQ(FrameGetChild(root, UI_ROOT_CHILD_SCENE), 0u);
}

TEST_F(UiRootTest, TheLoadingScenesAreControllersAndTheEditorSceneStaysEmpty) {
    ui->VaraInitialize();
    const uint32_t root = UiRootFrame();
    // The views are walked in this order, and the last one matters: the check after the loop looks
    // at the scene view 8 leaves behind. Views 2 and 12 give the same scene kind.
    const struct {
        uint32_t view;
        uint32_t kind;
        const char16_t* className;
    } cases[] = {
        {2, UI_SCENE_CINEMA_LOAD, u"TCtlInstance"},
        {3, UI_SCENE_CINEMA_CHAR_CREATE_LOAD, u"TCtlInstance"},
        {12, UI_SCENE_CINEMA_LOAD, u"TCtlInstance"},
        {8, UI_SCENE_GAME_LOAD_SECOND, u"TCtlInstance"},
    };
    uint32_t from = 4;
    for (const auto& c : cases) {
        ChangeView(from, c.view);
        from = c.view;
        const uint32_t scene = FrameGetChild(root, UI_ROOT_CHILD_SCENE);
        ASSERT_NE(scene, 0u) << c.view;
        EXPECT_EQ(SceneView(), c.kind) << c.view;
        // A frame may have no class name, and building a string from a null pointer is undefined,
        // so null is turned into an empty string that then fails the comparison.
        const char16_t* name = FrameGetClassName(scene);
        EXPECT_EQ(std::u16string(name ? name : u""), c.className) << c.view;
        // Having no child 0 shows that the loading scene is a bare controller with no content of
        // its own.
        EXPECT_EQ(FrameGetChild(scene, 0), 0u) << c.view;
    }
    // The second game-load scene is made with its excludable state clear.
    const uint32_t load = FrameGetChild(root, UI_ROOT_CHILD_SCENE);
    EXPECT_EQ(FrameGetState(load) & FRAME_STATE_EXCLUDABLE, 0u);

    // The capture has to exist before the view change, because the message is logged while the
    // editor scene is being made. The scene is still created and answers the view query; it just
    // stays empty.
    CLogCapture log;
    ChangeView(8, 9);
    const uint32_t editor = FrameGetChild(root, UI_ROOT_CHILD_SCENE);
    ASSERT_NE(editor, 0u);
    EXPECT_EQ(SceneView(), UI_SCENE_EDITOR);
    EXPECT_EQ(FrameGetChild(editor, 0), 0u);
    const std::vector<std::string> lines = log.Take();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("Editor frame cannot be created outside of VlTest") != std::string::npos;
    }));
}

// The scenes the root names by their view answer the view query and stay
// what they are beneath it: the character-create scene's own queries by
// frame id reach the scene the root shows, and its class name is the
// scene's.
TEST_F(UiRootTest, TheCharacterCreateSceneTheRootShowsIsFoundByItsOwnQueries) {
    // The root has to be up before the view changes, since it is the root that hears the broadcast
    // and makes the scene.
    ui->VaraInitialize();
    ChangeView(4, View::VIEW_CHAR_CREATE);
    const uint32_t scene = FrameGetChild(UiRootFrame(), UI_ROOT_CHILD_SCENE);
    ASSERT_NE(scene, 0u);
    EXPECT_EQ(SceneView(), UI_SCENE_CHAR_CREATE);
    EXPECT_TRUE(FrameHasClass(scene, ScnCharCreateProc));
    const char16_t* name = FrameGetClassName(scene);
    EXPECT_EQ(std::u16string(name ? name : u""), u"TCtlInstance");
    // The query succeeds only if the scene's own state can be found from the frame the root made,
    // so it also checks that answering the view query has not displaced that state.
    ScnCharCreateState state = {};
    ASSERT_TRUE(ScnCharCreateGetState(scene, &state));
    EXPECT_EQ(state.step, uint32_t{SCN_CHAR_CREATE_STEP_RACE});
    ASSERT_NE(ScnCharCreatePanelHost(scene), nullptr);
    // Its Next moves it on, as in a scene made on its own.
    FrameSendMsg(FrameGetChild(scene, SCN_CHAR_CREATE_NEXT), FRAME_MSG_EX, nullptr, nullptr);
    ASSERT_TRUE(ScnCharCreateGetState(scene, &state));
    EXPECT_EQ(state.step, uint32_t{SCN_CHAR_CREATE_STEP_SEX});
    // Going back to view 4 replaces the scene with character select, so the create scene does not
    // linger after the root moves on.
    ChangeView(View::VIEW_CHAR_CREATE, 4);
    EXPECT_EQ(SceneView(), UI_SCENE_CHAR_SELECT);
}

TEST_F(UiRootTest, LoginAndConnectionEventsShowNoticesOrHandTheErrorService) {
    HookServices();
    ui->VaraInitialize();
    const uint32_t root = UiRootFrame();
    // Start-up logs its own events, the service starts among them; they are dropped so that the
    // first case is compared with its own events only.
    Take();
    struct Case {
        const char* what;
        uint32_t msg;
        uint16_t code;
        uint32_t flag;  // the login notice flag, the language event's first word
        std::vector<std::string> events;
        uint32_t notice;  // the notice's text, 0 for none
    };
    // For a login message the code decides first: 0 and 1 show nothing, and with 7 the flag
    // chooses between a notice and the error service. A disconnect with value 2 goes to the error
    // service, while value 1 is silent.
    const Case cases[] = {
        {"login notice", 0x1000000A, 7, 1, {}, 47448},
        {"login error", 0x1000000A, 7, 0, {"error 0 kind 38"}, 0},
        {"login code 1", 0x1000000A, 1, 0, {}, 0},
        {"login code 0", 0x1000000A, 0, 0, {}, 0},
        {"join failed", 0x1000000D, 9, 0, {"error 2 kind 35"}, 0},
        {"join failed code 1", 0x1000000D, 1, 0, {}, 0},
        {"disconnected", 0x10000013, 0, 2, {"error 0 kind 0"}, 0},
        {"disconnected code 1", 0x10000013, 0, 1, {}, 0},
        {"language with a notice", 0x10000012, 0, 1, {"language"}, 48210},
        {"language", 0x10000012, 0, 0, {"language"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the notice of the previous case, so a text found afterwards was put there by
        // this case's message.
        FrameDestroyIfValid(FrameGetChild(root, UI_ROOT_CHILD_NOTICE));
        // Made anew for every case so that the join failure has a box to take away. The other
        // cases may leave it alive, which is why the end of the loop destroys it only if it is
        // still valid.
        const uint32_t box = FrameCreate(root, 0, UI_ROOT_CHILD_MESSAGE_BOX, FrameDefaultProc, nullptr);
        if (c.msg == 0x1000000A) {
            UiLoginErrorMsg msg{{c.code, 0, 0, 0}, c.flag};
            FrameBroadcastMsg(c.msg, &msg, nullptr);
        } else if (c.msg == 0x1000000D) {
            View::ViewJoinFailedMsg msg{{c.code, 0, 0, 0}, 0x7F000001, 3};
            FrameBroadcastMsg(c.msg, &msg, nullptr);
            EXPECT_FALSE(FrameIsValid(box)) << "the join failure takes the connection box away";
        } else if (c.msg == 0x10000013) {
            // The case's code is not used here: the message carries a fixed 5 and the flag column
            // supplies the value that decides. The view is still VIEWS, so this is not a loss in
            // play and no counting prompt comes up.
            View::ViewDisconnectedMsg msg{{5, 0, 0, 0}, c.flag, {}};
            FrameBroadcastMsg(c.msg, &msg, nullptr);
        } else {
            View::ViewMapLoadStartedMsg msg{c.flag};
            FrameBroadcastMsg(c.msg, &msg, nullptr);
        }
        EXPECT_EQ(Take(), c.events);
        EXPECT_EQ(Notice(), c.notice ? Coded(c.notice) : u"");
        FrameDestroyIfValid(box);
    }
}

// A game lost in play raises the counting prompt; its Reconnect plays again,
// its other button and every other notice's buttons only close it. Away
// from play, or without a way back in, the error service shows the loss.
TEST_F(UiRootTest, AGameLostInPlayRaisesTheCountingPromptWhoseReconnectGoesBackIn) {
    HookServices();
    // Adds the reconnect hook to those HookServices installed. The copy is kept, because the last
    // part of the test clears this one hook and installs the rest again unchanged.
    Ui::UiHooks hooks = Ui::UiGetHooks();
    hooks.reconnect = [] { g_events.push_back("reconnect"); };
    Ui::UiSetHooks(hooks);
    ui->VaraInitialize();
    const uint32_t root = UiRootFrame();
    // The view is set before the message goes out, because the root chooses between the prompt and
    // the error service by the view at the time of the loss.
    const auto lose = [](uint32_t view) {
        g_view = view;
        View::ViewDisconnectedMsg msg{{5, 0, 0, 0}, 0, {}};
        FrameBroadcastMsg(0x10000013, &msg, nullptr);
    };
    // Looks the page up afresh on every call: closing a prompt destroys it and the next loss makes
    // a new one, so a stored id would go stale.
    const auto prompt = [&] { return CtlDialogGetPageFrame(FrameGetChild(root, UI_ROOT_CHILD_NOTICE)); };
    struct Case {
        const char* what;
        uint32_t button;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"Reconnect", Ui::RECONNECT_NOTIFY_FIRST, {"reconnect"}},
        {"the second button", Ui::RECONNECT_NOTIFY_SECOND, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Take();
        lose(View::VIEW_GAMEPLAY);
        EXPECT_TRUE(Take().empty()) << "no error box over the prompt";
        ASSERT_TRUE(FrameGetChild(root, UI_ROOT_CHILD_NOTICE));
        const uint32_t page = prompt();
        const uint32_t view = FrameGetChild(page, Ui::RECONNECT_CHILD_MESSAGE);
        TArray<char16_t> coded;
        CtlTextGetCodedText(view ? CtlViewGetPageFrame(view) : 0, &coded);
        EXPECT_EQ(coded.Count() ? std::u16string(coded.begin()) : u"", Coded(48580));
        EXPECT_TRUE(FrameGetChild(page, Ui::RECONNECT_CHILD_COUNTDOWN)) << "the prompt counts down";
        // While the countdown runs the first button is disabled, so the player cannot reconnect at
        // once.
        EXPECT_FALSE(FrameIsEnabled(FrameGetChild(page, Ui::RECONNECT_CHILD_FIRST)));
        // Four updates of 1.0 each are enough to run the countdown out; the button is then enabled
        // and can be clicked.
        for (int i = 0; i < 4; ++i)
            FrameUpdate(1.0f, 0, 0);
        const uint32_t button = FrameGetChild(page, c.button == Ui::RECONNECT_NOTIFY_FIRST ? Ui::RECONNECT_CHILD_FIRST
                                                                                           : Ui::RECONNECT_CHILD_SECOND);
        EXPECT_TRUE(FrameIsEnabled(button)) << "the countdown has run out";
        // Sends the click as the button would. The prompt turns it into its own first or second
        // notice, and the root acts on that and closes the prompt.
        FrameNotify(button, CTL_BTN_NOTIFY_CLICKED, 0, nullptr);
        EXPECT_EQ(Take(), c.events);
        EXPECT_FALSE(FrameGetChild(root, UI_ROOT_CHILD_NOTICE)) << "either button closes the prompt";
    }
    // A login notice after a lost game's prompt: its first button goes nowhere.
    lose(View::VIEW_GAMEPLAY);
    UiLoginErrorMsg notice{{7, 0, 0, 0}, 1};
    FrameBroadcastMsg(0x1000000A, &notice, nullptr);
    Take();
    // Sends the prompt's first-button notice straight from the notice frame. The log was emptied
    // just before, so anything found afterwards would be caused by this button.
    FrameNotify(FrameGetChild(root, UI_ROOT_CHILD_NOTICE), Ui::RECONNECT_NOTIFY_FIRST, 0, nullptr);
    EXPECT_TRUE(Take().empty());
    EXPECT_FALSE(FrameGetChild(root, UI_ROOT_CHILD_NOTICE));
    // Away from play the loss is the error service's, as it is without the hook.
    lose(View::VIEW_CHAR_SELECT);
    EXPECT_EQ(Take(), (std::vector<std::string>{"error 0 kind 0"}));
    // Without this hook there is no way back into the game, so even a loss in gameplay goes to the
    // error service and no notice is raised.
    hooks.reconnect = nullptr;
    Ui::UiSetHooks(hooks);
    lose(View::VIEW_GAMEPLAY);
    EXPECT_EQ(Take(), (std::vector<std::string>{"error 0 kind 0"}));
    EXPECT_FALSE(FrameGetChild(root, UI_ROOT_CHILD_NOTICE));
}

TEST_F(UiRootTest, TheRootAnswersItsKeyBindingActionsAndHandsTheKeyboardOver) {
    HookServices();
    using namespace InputBinding;
    // Keys 1 to 6 stand for the actions the root answers.
    static const ActionDef defs[] = {
        {68, 0, 0, 0, {INPUT_BIND_KEY, 1, 0}, {}},  {70, 0, 0, 0, {INPUT_BIND_KEY, 2, 0}, {}},
        {102, 0, 0, 0, {INPUT_BIND_KEY, 3, 0}, {}}, {106, 0, 0, 0, {INPUT_BIND_KEY, 4, 0}, {}},
        {108, 0, 0, 0, {INPUT_BIND_KEY, 5, 0}, {}}, {50, 0, 0, 0, {INPUT_BIND_KEY, 6, 0}, {}},
    };
    InputBinding::CContext* bindings = InputBindingContext();
    bindings->ReloadActions(defs, std::size(defs));
    ui->VaraInitialize();
    Take();
    // Each key is pressed and released once, and the complete log is compared, so a key that acted
    // twice or not at all would break the match.
    for (uint32_t key = 1; key <= 6; ++key) {
        bindings->OnKeyDown(key, false);
        bindings->OnKeyUp(key);
    }
    EXPECT_EQ(Take(), (std::vector<std::string>{"screenshot 0", "screenshot 5", "switch down", "switch up",
                                                "window 1024x768", "window 700x440"}));
    // A frame that takes the keyboard keeps the keys from acting until it lets go.
    const uint32_t edit = FrameCreate(UiRootFrame(), 0, 30, FrameDefaultProc, nullptr);
    // Taking the focus disables the binding context, which is why the press that follows logs
    // nothing. Giving the focus up makes it active again.
    FrameSetFocus(edit);
    EXPECT_EQ(bindings->State(), InputBinding::CContext::STATE_DISABLED);
    bindings->OnKeyDown(1, false);
    bindings->OnKeyUp(1);
    EXPECT_TRUE(Take().empty());
    FrameKillFocus(edit);
    EXPECT_EQ(bindings->State(), InputBinding::CContext::STATE_ACTIVE);
    // A rebinding under way keeps recording when a frame takes the keyboard.
    bindings->RecordBegin(68, 0);
    FrameSetFocus(edit);
    EXPECT_EQ(bindings->State(), InputBinding::CContext::STATE_RECORD);
    bindings->RecordCancel();
    FrameKillFocus(edit);
    // Shutdown must detach the root from the bindings. The context itself lives on and still
    // accepts keys, so a root left registered would be called after its frame is gone.
    ui->VaraShutdown();
    Take();
    bindings->OnKeyDown(1, false);  // the root no longer listens
    bindings->OnKeyUp(1);
    EXPECT_TRUE(Take().empty());
    bindings->ReloadActions();
}

TEST_F(UiRootTest, ChildNoticesReachTheMissionContextAndTheView) {
    HookServices();
    ui->VaraInitialize();
    const uint32_t root = UiRootFrame();
    Take();
    const uint32_t box = FrameCreate(root, 0, UI_ROOT_CHILD_MESSAGE_BOX, FrameDefaultProc, nullptr);
    const uint32_t error = FrameCreate(root, 0, UI_ROOT_CHILD_LOGIN_ERROR, FrameDefaultProc, nullptr);
    // The root tells its children's notices apart by child code and notice id, so the code passed
    // here picks the live frame with that code to send from.
    const auto notify = [&](uint32_t child, uint32_t id) {
        FrameNotify(child == UI_ROOT_CHILD_MESSAGE_BOX ? box : error, id, 0, nullptr);
    };
    notify(UI_ROOT_CHILD_MESSAGE_BOX, 5);
    notify(UI_ROOT_CHILD_MESSAGE_BOX, 3);
    notify(UI_ROOT_CHILD_LOGIN_ERROR, 3);  // not in view 8: nothing
    // The same login error notice is sent again with only the view changed, which shows that the
    // view decides whether it counts. All five notices together yield two events.
    g_view = View::VIEW_DISCONNECT_ERROR;
    notify(UI_ROOT_CHILD_LOGIN_ERROR, 3);
    notify(UI_ROOT_CHILD_LOGIN_ERROR, 5);
    EXPECT_EQ(Take(), (std::vector<std::string>{"mission notice", "view next"}));
}

// A minimal options page that answers the measure message with 300 by 200, so the dialog has a
// size to be centred with. It returns before the default handling, which could otherwise overwrite
// the answer.
void OptionsPageProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_MEASURE) {
        *static_cast<FrameMeasureRecord*>(in)->nativeSize = Coord2f{300, 200};
        return;
    }
    FrameDefaultProc(hdr, in, out);
}

TEST_F(UiRootTest, DialogKindSixtyTwoOpensTheOptionsDialogCentredAndTogglesIt) {
    HookServices();
    ui->VaraInitialize();
    const uint32_t root = UiRootFrame();
    // Start-up registered the root with the dialog manager hook, so requests can be made directly
    // through the listener that hook kept.
    ASSERT_NE(s_dialogs, nullptr);
    s_dialogs->OnDialogRequested(62);
    EXPECT_EQ(FrameGetChild(root, UI_ROOT_CHILD_OPTIONS), 0u) << "no options panel installed: nothing opens";
    UiRootSetOptionsPage(OptionsPageProc);
    // With a page installed, a neighbouring kind still opens nothing, so it is the number 62 and
    // not just any request that brings up the options.
    s_dialogs->OnDialogRequested(61);
    EXPECT_EQ(FrameGetChild(root, UI_ROOT_CHILD_OPTIONS), 0u);
    s_dialogs->OnDialogRequested(62);
    const uint32_t options = FrameGetChild(root, UI_ROOT_CHILD_OPTIONS);
    ASSERT_NE(options, 0u);
    EXPECT_TRUE(FrameHasClass(options, CtlDialogProc));
    const Rect2f rect = FrameGetRect(options);
    // The middle of the dialog is compared with 512 and 384, half of a 1024 by 768 screen, so the
    // check holds whatever border the dialog adds around its page.
    EXPECT_FLOAT_EQ((rect.x0 + rect.x1) / 2, 512);
    EXPECT_FLOAT_EQ((rect.y0 + rect.y1) / 2, 384);
    s_dialogs->OnDialogRequested(62);  // a second request closes it
    // The second request only begins the closing wipe, so the frame is still there and its state
    // can be read; expecting it to be gone at once would fail.
    CtlDialogState state{};
    ASSERT_TRUE(CtlDialogGetState(options, &state));
    EXPECT_EQ(state.wipeState, CTL_DIALOG_WIPE_CLOSING);
    // The page procedure is set through a free function and not on the frame, so it is cleared
    // here to keep it from reaching later tests.
    UiRootSetOptionsPage(nullptr);
    ui->VaraShutdown();
    EXPECT_EQ(s_dialogs, nullptr);
}

TEST_F(UiRootTest, OnlyStaffAccountsGetTheDebugKeys) {
    // The account type is set before each start, and the interface is taken down between the two,
    // so the second type is judged on a new root frame. Type 1 gets 3 key records and type 0 gets
    // none.
    for (uint32_t type : {0u, 1u}) {
        g_userType = type;
        ui->VaraInitialize();
        EXPECT_EQ(FrameFromId(UiRootFrame())->keyRecords, type == 1 ? 3u : 0u) << type;
        ui->VaraShutdown();
    }
}

TEST_F(UiRootTest, WebViewCodesStartAtElevenAndSkipLiveChildren) {
    ui->VaraInitialize();
    // No frame is ever made with code 11, yet the next call gives 12: the counter moves on by
    // itself. With a live child at 13, the call after that skips to 14.
    const uint32_t first = UiRootNextWebViewCode();
    EXPECT_EQ(first, 11u);
    FrameCreate(UiRootFrame(), 0, 13, FrameDefaultProc, nullptr);
    EXPECT_EQ(UiRootNextWebViewCode(), 12u);
    EXPECT_EQ(UiRootNextWebViewCode(), 14u);
}

TEST_F(UiRootTest, AViewWithoutASceneIsAnAssertion) {
    // The login view has no scene procedure, so asking for one is a programming error and not an
    // empty result. The two loading views below share one procedure, which differs from the
    // gameplay one.
    EXPECT_ASSERTION(UiRootSceneProc(View::VIEW_LOGIN), "Invalid view selected.");
    EXPECT_NE(UiRootSceneProc(View::VIEW_GAMEPLAY), UiRootSceneProc(View::VIEW_VARA_LOAD));
    EXPECT_EQ(UiRootSceneProc(View::VIEW_VARA_LOAD), UiRootSceneProc(View::VIEW_VARA_TELEPORT_LOAD));
}

// The preference listener stays until both the context's shutdown and the
// interface's have run, in either order.
TEST_F(UiRootTest, ThePreferenceListenerGoesWithTheLaterOfTheTwoShutdowns) {
    // Clears the preferences first, so listeners or values left by earlier tests play no part in
    // the count of starts.
    PrefReset();
    for (bool contextFirst : {true, false}) {
        ui->StartUp();
        // The repeated call must change nothing. If it started the service again, the count of
        // "start 18" at the end would be 4 and not 2.
        ui->StartUp();  // once only
        ui->VaraInitialize();
        EXPECT_TRUE(ui->GetState() & Ui::CContext::FLAG_PREF_LISTENING);
        if (contextFirst)
            ui->ShutDown();
        else
            ui->VaraShutdown();
        // One of the two shutdowns has run and the other user of the listener is still up, so the
        // flag has to remain set; it clears only after the second one.
        EXPECT_TRUE(ui->GetState() & Ui::CContext::FLAG_PREF_LISTENING) << contextFirst;
        if (contextFirst)
            ui->VaraShutdown();
        else
            ui->ShutDown();
        EXPECT_FALSE(ui->GetState() & Ui::CContext::FLAG_PREF_LISTENING) << contextFirst;
    }
    // The PvP server filters hear the context's StartUp (their preferences)
    // apart from the interface's start (their tournament).
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "start 18"), 2);
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "start 9"), 2);
}

TEST_F(UiRootTest, CombatLogTypesHaveTheirColoursAndNamedOnesTheirTexts) {
    UiColor color;
    UiConstCombatLogTypeColor(&color, 8);
    EXPECT_EQ(color, (UiColor{241, 45, 45, 255}));
    UiConstCombatLogTypeColor(&color, 12);
    EXPECT_EQ(color, (UiColor{45, 197, 14, 255}));
    // The default colour is asked of the context and not of the constants, and for type 0, so this
    // covers the other way to a combat log colour.
    Ui::CContext::GetCombatLogDefaultColor(&color, 0);
    EXPECT_EQ(color, (UiColor{224, 85, 224, 255}));
    const TextCoded name = UiConstCombatLogTypeName(11);
    ASSERT_FALSE(name.IsEmpty());
    EXPECT_TRUE(TextValidateCoded(name.words));
    // The name is coded text, but its literal part stands in it as plain characters, so a search
    // finds it without decoding.
    EXPECT_NE(std::u16string(name.words).find(u"OUT_STRIKE"), std::u16string::npos);
    // Types without a name and types outside the colour table end in an assertion instead of a
    // fallback. A type can have a colour and no name, so the two functions are checked separately.
    EXPECT_ASSERTION(UiConstCombatLogTypeName(5), "No valid case for switch variable 'EUiCombatLogType'");
    EXPECT_ASSERTION(UiConstCombatLogTypeColor(&color, 14), "No valid case for switch variable 'EUiCombatLogType'");
}

}  // namespace
