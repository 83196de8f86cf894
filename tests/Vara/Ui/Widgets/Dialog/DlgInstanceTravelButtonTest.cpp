// The HUD's instance travel button: shown only where there is something to
// leave, what a click does on each kind of map (at once, after a prompt,
// after the countdown's box), the countdown in its tooltip, hiding without
// a map to return to, and the HUD's fade. The map and the instance are the
// test's; the requests are counted.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Core/Platform/Common/Log.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlMessageBox.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlProgress.h"
#include "Vara/Ui/Controls/CtlPrompt.h"
#include "Vara/Ui/Services/PromptManager/PromptManager.h"
#include "Vara/Ui/Services/AnimController/AcController.h"
#include "Vara/Ui/Widgets/Dialog/DlgInstanceClosing.h"
#include "Vara/Ui/Widgets/Dialog/DlgInstanceTravelButton.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/World/Mission/MsCliContext.h"
#include "tests/Support/TestRandom.h"
#include "tests/Vara/Char/Cli/CharCliTestSupport.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace DlgInstanceTravelButtonTestFile {

// Drives the travel button through frame notifications and stepped time, with its view of the map
// replaced by lambdas that read one global record. The base fixture resets that record and
// installs the lambdas before a widget is made, and each request lambda appends a number to the
// list the tests compare. The second button's fixture adds a mission context and a counter of
// travel requests. The held hero's fixture stands apart: it runs on a local character and reads
// the widget's reports. Tests change the state, then step the clock or send a click to see how the
// widget responds.
struct Given {
    bool activity = false, otherMode = false, nonDefault = false, flag11 = false;
    uint32_t custom = 0;
    bool deadline = false;
    uint32_t deadlineAt = 0, now = 1000;
    uint32_t mapName = 61234;
    bool canLeave = true, mapKnown = false;
    int refreshes = 0;
    std::vector<std::string> sent;
};
// The source lambdas capture nothing, so the state they read has to live at namespace scope. It
// outlives each fixture object, which is why SetUp resets it.
inline Given g;
inline int s_errors = 0;
inline void CountErrors(int severity, const char16_t*) { s_errors += severity == LOG_ERROR; }

class DlgTravelTest : public UiCtlTest {
protected:
    void SetUp() override {
        UiCtlTest::SetUp();
        g = Given{};
        DlgTravelSources s;
        s.activityMap = [] { return g.activity; };
        s.otherModeMap = [] { return g.otherMode; };
        s.nonDefaultMode = [] { return g.nonDefault; };
        s.flag11Map = [] { return g.flag11; };
        s.customInstanceState = [] { return g.custom; };
        s.hasDeadline = [] { return g.deadline; };
        s.deadline = [] { return g.deadlineAt; };
        s.now = [] { return g.now; };
        s.returnMapName = [] { return g.mapName; };
        // The comma expression records the request and then yields true. The same form is used for
        // 305 and 301, so the list shows which request went out and in what order.
        s.returnToLastMap = [] { return g.sent.push_back("227"), true; };
        s.leaveNow = [] { return g.sent.push_back("305"), true; };
        s.canLeaveMatch = [] { return g.canLeave; };
        s.leaveMatch = [] { return g.sent.push_back("301"), true; };
        // Counts every call, whatever the answer, so a test can tell how often the widget looked
        // at the map.
        s.mapKnown = [] { return ++g.refreshes, g.mapKnown; };
        DlgInstanceTravelSetSources(s);
    }
    void TearDown() override {
        // The widget goes before the sources are emptied, so no live button is left reading
        // default ones.
        if (m_widget)
            FrameDestroy(m_widget);
        DlgInstanceTravelSetSources(DlgTravelSources{});
        // The animation controller is not part of this fixture, so a group hidden by one test is
        // shown again here even if that test stopped early.
        if (Ui::AcController* anim = Ui::AnimControllerGet())
            anim->SetHidableFrame(Ui::UI_HIDABLE_FRAMES, false, false);
        UiCtlTest::TearDown();
    }
    uint32_t Make() {
        // Only the newest widget is remembered. A test that makes another one destroys the earlier
        // one itself, since TearDown sees just this id.
        m_widget = FrameCreate(m_parent, 0x10, 19, DlgInstanceTravelButtonProc, nullptr);
        FrameSetPosSize(m_widget, Coord2f{500, 500}, Coord2f{32, 32});
        Step(0.01f);
        return m_widget;
    }
    uint32_t Exit() const { return FrameGetChild(m_widget, DLG_TRAVEL_CHILD_EXIT); }
    // A child that does not exist has id 0, so a missing button and a hidden one both count as not
    // shown.
    bool Shown() const { return Exit() && FrameIsShown(Exit()); }
    uint32_t Confirm() const { return FrameGetChild(m_widget, DLG_TRAVEL_CHILD_CONFIRM); }
    void Click() { FrameNotify(Exit(), CTL_BTN_NOTIFY_CLICKED, 0, nullptr); }
    // Presses the prompt's button of that id.
    void Answer(uint32_t id) {
        // The cast holds only where the question is a CtlPrompt, whose button 0 is Yes and button
        // 1 is No. The countdown's question is a message box and is answered with its own OK
        // notification instead.
        auto* prompt = static_cast<CtlPrompt*>(FrameGetInstance(Confirm()));
        // A failed assertion here leaves only this helper; the calling test runs on.
        ASSERT_NE(prompt, nullptr);
        FrameNotify(prompt->GetButtonFrame(id), CTL_TEXT_BTN_NOTIFY_CLICKED, 0, nullptr);
    }
    // Builds the tooltip from the current sources without a widget. The result is coded text, so
    // it is compared with other coded text and not with readable words.
    static std::u16string Tip() {
        TArray<char16_t> text;
        DlgInstanceTravelTipText(&text);
        return text.Data();
    }
    uint32_t m_widget = 0;
};

TEST_F(DlgTravelTest, TheButtonShowsOnlyWhereThereIsSomethingToLeave) {
    // The rows set one condition against another. The PvP row has only nonDefault set and stays
    // hidden, so that flag alone does not show the button. The last two rows differ only in the
    // map name, 61234 against 0, and that alone hides it.
    struct Case {
        const char* what;
        bool activity, otherMode, nonDefault, flag11;
        uint32_t mapName;
        bool shown;
    } cases[] = {
        {"a public map of the default mode", false, false, false, false, 61234, false},
        {"an activity", true, false, true, false, 61234, true},
        {"another mode", false, true, true, false, 61234, true},
        {"a PvP map (not the default mode, yet no other mode)", false, false, true, false, 61234, false},
        {"a map with flag 11", false, false, false, true, 61234, true},
        {"flag 11 without a map to return to", false, false, false, true, 0, false},
    };
    for (const Case& c : cases) {
        g.activity = c.activity, g.otherMode = c.otherMode, g.nonDefault = c.nonDefault, g.flag11 = c.flag11,
        g.mapName = c.mapName;
        Make();
        EXPECT_EQ(Shown(), c.shown) << c.what;
        FrameDestroy(m_widget);
        // Zeroed because the frame is already gone; TearDown would otherwise destroy the same id
        // again.
        m_widget = 0;
    }
    // The map's kind is looked at again as play goes on.
    g = Given{};
    Make();
    EXPECT_FALSE(Shown());
    g.flag11 = true;
    // Changing the record tells the widget nothing. It looks again once a second, and 1.1 is just
    // past that.
    Step(1.1f);
    EXPECT_TRUE(Shown());
}

TEST_F(DlgTravelTest, EachKindOfMapLeavesAsItShould) {
    // A custom instance (flag 11, state non-zero) travels at once.
    g.flag11 = true, g.custom = 2;
    Make();
    Click();
    EXPECT_EQ(g.sent, std::vector<std::string>{"227"});
    EXPECT_EQ(Confirm(), 0u);

    // Any other instance with flag 11 asks first; No leaves nothing, Yes returns.
    g.sent.clear(), g.custom = 0;
    // There is no step between the change of state and this click, so the click itself has to read
    // the instance state: the widget that travelled at once a moment ago now asks.
    Click();
    ASSERT_NE(Confirm(), 0u);
    Click();  // a second click while it asks raises no second question
    Answer(1);
    Step(0.01f);
    EXPECT_TRUE(g.sent.empty());
    // Whether or not the answered prompt has gone by now, the next click must start with none
    // open, or it would count as a click during a question.
    if (Confirm())
        FrameDestroy(Confirm());
    Click();
    Answer(0);
    EXPECT_EQ(g.sent, std::vector<std::string>{"227"});
    FrameDestroy(m_widget);

    // An activity without a countdown travels at once; with one the box
    // asks, and its Yes cuts the countdown short (305) only while it runs.
    g = Given{};
    g.activity = g.nonDefault = true;
    Make();
    Click();
    EXPECT_EQ(g.sent, std::vector<std::string>{"227"});
    // The deadline lies 65 ahead of now (1065 against 1000), so the click that travelled at once
    // above must now open the box and send nothing yet.
    g.sent.clear(), g.deadline = true, g.deadlineAt = 1065;
    Click();
    ASSERT_NE(Confirm(), 0u);
    EXPECT_TRUE(g.sent.empty());
    FrameNotify(Confirm(), CTL_MESSAGE_BOX_NOTIFY_OK, 0, nullptr);
    EXPECT_EQ(g.sent, std::vector<std::string>{"305"});
    // The deadline is withdrawn between the two answers, so the second Yes has to look at the
    // countdown when it arrives, not rely on what held when the box opened.
    g.sent.clear(), g.deadline = false;
    FrameNotify(Confirm(), CTL_MESSAGE_BOX_NOTIFY_OK, 0, nullptr);
    EXPECT_TRUE(g.sent.empty()) << "the countdown had ended";
    FrameDestroy(m_widget);

    // Another mode asks; No stays, Yes leaves the match.
    g = Given{};
    g.nonDefault = g.otherMode = true;
    Make();
    Click();
    ASSERT_NE(Confirm(), 0u);
    Answer(1);
    EXPECT_TRUE(g.sent.empty());
    if (Confirm())
        FrameDestroy(Confirm());
    Click();
    Answer(0);
    EXPECT_EQ(g.sent, std::vector<std::string>{"301"});
}

TEST_F(DlgTravelTest, OnAMapOfAnotherModeTheButtonIsEnabledWhileTheGameLetsThePlayerGo) {
    // canLeave decides only in the first two rows. The other three set it to false and still
    // expect an enabled button, because a countdown, a custom instance or the default mode each
    // make the match's hold irrelevant.
    struct Case {
        const char* what;
        bool otherMode, nonDefault, flag11, deadline;
        uint32_t custom;
        bool canLeave, enabled;
    } cases[] = {
        {"another mode, free to go", true, true, false, false, 0, true, true},
        {"another mode, held by the match", true, true, false, false, 0, false, false},
        {"another mode with a countdown", true, true, false, true, 0, false, true},
        {"a custom instance of another mode", true, true, true, false, 1, false, true},
        {"a default-mode instance", false, false, true, false, 0, false, true},
    };
    for (const Case& c : cases) {
        g = Given{};
        g.otherMode = c.otherMode, g.nonDefault = c.nonDefault, g.flag11 = c.flag11, g.deadline = c.deadline,
        g.deadlineAt = 1065, g.custom = c.custom, g.canLeave = c.canLeave;
        Make();
        // A button that may not be used is still shown, so visibility is settled before the
        // enabled state is compared.
        ASSERT_TRUE(Shown()) << c.what;
        EXPECT_EQ(FrameIsEnabled(Exit()), c.enabled) << c.what;
        FrameDestroy(m_widget);
        m_widget = 0;
    }
    // The match letting the player go is picked up as the map is looked at.
    g = Given{};
    g.otherMode = g.nonDefault = true, g.canLeave = false;
    Make();
    EXPECT_FALSE(FrameIsEnabled(Exit()));
    g.canLeave = true;
    Step(1.1f);
    EXPECT_TRUE(FrameIsEnabled(Exit()));
}

TEST_F(DlgTravelTest, OnceTheMapIsKnownTheButtonStopsLookingEachSecond) {
    g.flag11 = true;
    Make();
    Step(1.1f);
    Step(1.1f);
    const int whileUnknown = g.refreshes;
    // One look when the button is made and one in each of the two steps make three. It is a lower
    // bound, so extra looks do no harm.
    EXPECT_GE(whileUnknown, 3);
    g.mapKnown = true;
    Step(1.1f);
    // Read after the step that first finds the map known, since that step still has to look once
    // to learn it.
    const int known = g.refreshes;
    // These steps cover 4.4 seconds, so a timer still running would raise the count by several
    // looks.
    for (int i = 0; i < 4; ++i)
        Step(1.1f);
    EXPECT_EQ(g.refreshes, known) << "no more looks once the session named the map";
    EXPECT_TRUE(Shown());
}

TEST_F(DlgTravelTest, WithoutAMapToReturnToTheClickSendsNothingAndTheButtonHides) {
    g.flag11 = true, g.custom = 2;
    Make();
    ASSERT_TRUE(Shown());
    // The map name goes after the button is shown and no step follows, so the click has to find
    // out for itself. The custom state of 2 rules out a prompt, which leaves hiding as the visible
    // result.
    g.mapName = 0;
    Click();
    EXPECT_TRUE(g.sent.empty());
    EXPECT_FALSE(Shown());
}

TEST_F(DlgTravelTest, WithoutAnyMapToReturnToTheButtonLogsOnceNotEverySecond) {
    // The lookup the instance dialogs share, with no map in the content.
    DlgTravelSources s;
    // returnMapName is left unset here, which takes the fixture's map name of 61234 out of play.
    s.flag11Map = [] { return true; };
    s.customInstanceState = [] { return 0u; };
    s.hasDeadline = [] { return false; };
    DlgInstanceTravelSetSources(s);
    DlgInstanceReturnSources none;
    none.mapNameText = [](uint32_t) { return 0u; };
    DlgInstanceSetReturnSources(none);
    s_errors = 0;
    // Registered before the widget is made, so an error logged during creation is counted too.
    LogRegisterCallback(CountErrors);
    Make();
    for (int i = 0; i < 5; ++i)
        Step(1.1f);
    LogUnregisterCallback(CountErrors);
    // The base TearDown resets only the travel sources, so the return sources are put back here.
    DlgInstanceSetReturnSources({});
    EXPECT_FALSE(Shown());
    // Creation and five steps of 1.1 seconds give about six looks, so an error logged on each look
    // would show up as a count well above one.
    EXPECT_EQ(s_errors, 1);
}

TEST_F(DlgTravelTest, TheTooltipCountsTheCountdownDownAndStopsAtNought) {
    g.flag11 = true;
    TArray<char16_t> plain, custom, mode;
    TextSetBufferStr(&plain, DLG_TRAVEL_TEXT_TIP);
    TextSetBufferStr(&custom, DLG_TRAVEL_TEXT_TIP_CUSTOM);
    TextSetBufferStr(&mode, DLG_TRAVEL_TEXT_TIP_OTHER_MODE);
    EXPECT_EQ(Tip(), std::u16string(plain.Data()));
    g.custom = 1;
    EXPECT_EQ(Tip(), std::u16string(custom.Data()));
    // The custom state is cleared together with setting the mode, so the mode's text is checked
    // with no custom instance in play.
    g.custom = 0, g.nonDefault = true;
    EXPECT_EQ(Tip(), std::u16string(mode.Data()));

    g.deadline = true, g.deadlineAt = 1065;
    const std::u16string at65 = Tip();
    g.now = 1064;
    const std::u16string at1 = Tip();
    g.now = 1065;
    const std::u16string at0 = Tip();
    // Now is 135 past the deadline. Both values are unsigned, so a plain 1065 - 1200 would wrap to
    // 4294967161; the remaining time has to be held at 0 instead.
    g.now = 1200;
    EXPECT_NE(at65, at1);
    EXPECT_NE(at1, at0);
    EXPECT_EQ(Tip(), at0) << "past the deadline the clock stays at 0";

    // The tooltip's text moves once a second.
    g.now = 1000;
    Make();
    const uint32_t tip = FrameCreate(m_parent, 0, 7, DlgInstanceTravelTipProc, nullptr);
    TArray<char16_t> shown;
    CtlTextGetCodedText(FrameGetChild(tip, 0), &shown);
    EXPECT_EQ(std::u16string(shown.Data()), at65);
    // The clock jumps from 65 left to 1 left, but the text may change only on the tooltip's own
    // timer. After 0.5 seconds it is still the old text; the further 0.6 brings the total to 1.1
    // and the new one appears.
    g.now = 1064;
    Step(0.5f);
    CtlTextGetCodedText(FrameGetChild(tip, 0), &shown);
    EXPECT_EQ(std::u16string(shown.Data()), at65) << "half a second";
    Step(0.6f);
    CtlTextGetCodedText(FrameGetChild(tip, 0), &shown);
    EXPECT_EQ(std::u16string(shown.Data()), at1);
    // Destroyed by hand because the fixture's TearDown destroys only m_widget.
    FrameDestroy(tip);
}

TEST_F(DlgTravelTest, TheButtonFadesWithHidableGroupThreeOnly) {
    Ui::AcController* anim = Ui::AnimControllerGet();
    ASSERT_NE(anim, nullptr);
    g.flag11 = true;
    Make();
    EXPECT_FLOAT_EQ(FrameGetOpacity(m_widget), 1.0f);
    // Opacity is read straight after each call with no step between, so a change has to take
    // effect at once. Group 5 stays hidden while group 3 is tested, and the last call shows both
    // again.
    anim->SetHidableFrame(5, true, false);
    EXPECT_FLOAT_EQ(FrameGetOpacity(m_widget), 1.0f) << "group 5";
    anim->SetHidableFrame(DLG_TRAVEL_HIDABLE_GROUP, true, false);
    EXPECT_FLOAT_EQ(FrameGetOpacity(m_widget), 0.0f) << "group 3";
    anim->SetHidableFrame(Ui::UI_HIDABLE_FRAMES, false, false);
    EXPECT_FLOAT_EQ(FrameGetOpacity(m_widget), 1.0f) << "all groups";
}

// The second button against a real mission context, whose travel target no
// server message sets yet: the test sets it.
class DlgTravelSecondTest : public DlgTravelTest {
protected:
    void SetUp() override {
        // The attention ring starts at a random phase.
        TestRandomStartup();
        DlgTravelTest::SetUp();
        // The fixture's own context goes into the slot only if none is there. Reading it back
        // through the accessor makes m_mission the context in use in either case.
        if (!MissionClientContext())
            SwapSlot(PROP_SLOT_MISSION_CLIENT, &m_missionObject);
        m_mission = MissionClientContext();
        m_mission->SetTravelTarget(0);
        s_travels = 0;
        Ui::PromptServices services;
        services.requestTravel = [] { return ++s_travels, true; };
        Ui::PromptManagerGet()->SetServices(services);
        // Set after the base SetUp, which resets the record. With the map known from the start,
        // the exit button has no need to keep looking each second.
        g.flag11 = true, g.mapKnown = true;
    }
    void TearDown() override {
        // Undone before the base TearDown, so a widget that is still alive sees the target cleared
        // while the context is valid.
        m_mission->SetTravelTarget(0);
        Ui::PromptManagerGet()->SetServices(Ui::PromptServices{});
        DlgTravelTest::TearDown();
    }
    uint32_t Second() const { return FrameGetChild(m_widget, DLG_TRAVEL_CHILD_SECOND); }
    bool SecondShown() const { return Second() && FrameIsShown(Second()); }
    bool Ring() const { return FrameGetChild(m_widget, DLG_TRAVEL_CHILD_SECOND_ATTENTION) != 0; }
    uint32_t TravelPrompt() const { return FrameGetChild(m_widget, DLG_TRAVEL_CHILD_SECOND_CONFIRM); }
    // Asks the widget for the size it wants within 500 by 500, so a change shows without a new
    // layout.
    float Width() { return FrameMeasure(m_widget, Coord2f{500, 500}).x; }
    inline static int s_travels = 0;
    MissionClient::CContext m_missionObject;
    MissionClient::CContext* m_mission = nullptr;
};

TEST_F(DlgTravelSecondTest, TheSecondButtonShowsWhileTheMissionHoldsATravelLeftOfTheExit) {
    // No travel: the exit button alone.
    Make();
    ASSERT_TRUE(Shown());
    EXPECT_FALSE(SecondShown());
    EXPECT_FALSE(Ring());
    EXPECT_FLOAT_EQ(Width(), DLG_TRAVEL_BUTTON_SIZE);

    // No step follows, so the widget has to react to the change of target itself, not to a timer.
    m_mission->SetTravelTarget(77);
    EXPECT_TRUE(SecondShown());
    EXPECT_TRUE(Ring()) << "its attention ring";
    EXPECT_FLOAT_EQ(Width(), 2 * DLG_TRAVEL_BUTTON_SIZE);
    // The widget is widened for two buttons and stepped once before the rectangles are read, so
    // that they reflect the new size.
    FrameSetPosSize(m_widget, Coord2f{500, 500}, Coord2f{64, 32});
    Step(0.01f);
    EXPECT_LT(FrameGetRect(Second()).x1, FrameGetRect(Exit()).x1) << "left of the exit button";
    EXPECT_FLOAT_EQ(FrameGetRect(Second()).x1, FrameGetRect(Exit()).x0);

    m_mission->SetTravelTarget(0);
    EXPECT_FALSE(SecondShown());
    EXPECT_FALSE(Ring());
    EXPECT_FLOAT_EQ(Width(), DLG_TRAVEL_BUTTON_SIZE);
    FrameDestroy(m_widget);

    // A travel held before the HUD came up shows at once, on a map with
    // nothing to leave too.
    g.flag11 = false;
    // The target is set before the widget exists, so no change reaches it later: it must read the
    // held travel while it is being created.
    m_mission->SetTravelTarget(78);
    Make();
    EXPECT_FALSE(Shown());
    EXPECT_TRUE(SecondShown());
    EXPECT_FLOAT_EQ(Width(), DLG_TRAVEL_BUTTON_SIZE);
}

TEST_F(DlgTravelSecondTest, ItsPromptAsksOnceAndOnlyYesTakesTheTravel) {
    m_mission->SetTravelTarget(77);
    Make();
    FrameNotify(Second(), CTL_BTN_NOTIFY_CLICKED, 0, nullptr);
    const uint32_t prompt = TravelPrompt();
    ASSERT_NE(prompt, 0u);
    FrameNotify(Second(), CTL_BTN_NOTIFY_CLICKED, 0, nullptr);
    // The same id means the second click neither replaced the prompt nor opened another.
    EXPECT_EQ(TravelPrompt(), prompt) << "no second question";
    auto press = [&](uint32_t id) {
        auto* asked = static_cast<CtlPrompt*>(FrameGetInstance(TravelPrompt()));
        ASSERT_NE(asked, nullptr);
        FrameNotify(asked->GetButtonFrame(id), CTL_TEXT_BTN_NOTIFY_CLICKED, 0, nullptr);
    };
    press(1);
    Step(0.01f);
    EXPECT_EQ(s_travels, 0);
    EXPECT_TRUE(SecondShown());
    if (TravelPrompt())
        FrameDestroy(TravelPrompt());
    FrameNotify(Second(), CTL_BTN_NOTIFY_CLICKED, 0, nullptr);
    press(0);
    EXPECT_EQ(s_travels, 1);
    // The test never clears the target here, so accepting the travel is what takes the button
    // away.
    EXPECT_FALSE(SecondShown()) << "taken: the button goes";
    EXPECT_TRUE(g.sent.empty()) << "the exit's requests stay unsent";
}

TEST_F(DlgTravelSecondTest, ItsTooltipNamesTheTargetAndFollowsThePreparation) {
    m_mission->SetTravelTarget(77);
    m_mission->SetTravelProgress(0.25f);
    const uint32_t tip = FrameCreate(m_parent, 0, 7, DlgTravelProgressTipProc, nullptr);
    const uint32_t bar = FrameGetChild(tip, DLG_TRAVEL_TIP_CHILD_BAR);
    ASSERT_NE(bar, 0u);
    EXPECT_FLOAT_EQ(CtlProgressGetRatio(bar), 0.25f);
    // The tooltip is already open, so the bar has to follow the new progress without being made
    // again.
    m_mission->SetTravelProgress(0.75f);
    EXPECT_FLOAT_EQ(CtlProgressGetRatio(bar), 0.75f);
    const Coord2f size = FrameMeasure(tip, Coord2f{1000, 1000});
    EXPECT_GE(size.x, DLG_TRAVEL_TIP_MIN_WIDTH);
    FrameSetPosSize(tip, Coord2f{0, 0}, size);
    Step(0.01f);
    const Rect2f barRect = FrameGetRect(bar), note = FrameGetRect(FrameGetChild(tip, DLG_TRAVEL_TIP_CHILD_NOTE));
    EXPECT_FLOAT_EQ(barRect.y1 - barRect.y0, DLG_TRAVEL_TIP_BAR_HEIGHT);
    EXPECT_GE(barRect.x1 - barRect.x0, DLG_TRAVEL_TIP_MIN_WIDTH);
    EXPECT_FLOAT_EQ(note.y0 - barRect.y1, DLG_TRAVEL_TIP_GAP);
    FrameDestroy(tip);
}

// A hero held in place (its state flag 0x20) travels nowhere: the second
// button only says so; free again, it asks.
class DlgTravelLockedTest : public CharCliLocalOn<UiCtlTest> {
protected:
    void SetUp() override {
        TestRandomStartup();
        CharCliLocalOn<UiCtlTest>::SetUp();
        // The character client's own property context takes the texts and
        // the mission.
        TextSetMaxTextId(TEXT_MAX_TEXT_STRS);
        TextSetSource(&m_strings.Source());
        // The slot's former value is kept and put back in TearDown, because the context placed
        // here is a member that dies with the fixture.
        m_savedMission = std::exchange(m_prop->slots[PROP_SLOT_MISSION_CLIENT], &m_missionObject);
        m_missionObject.SetTravelTarget(77);
        s_reports.clear();
        DlgInstanceTravelSetReport([](const char* what) { s_reports.push_back(what); });
        m_hero = JoinLocalPlayer(1, 40);
    }
    void TearDown() override {
        // The widget goes first, while the report function and the mission context it may use are
        // still in place.
        FrameDestroyIfValid(m_widget);
        DlgInstanceTravelSetReport(nullptr);
        m_prop->slots[PROP_SLOT_MISSION_CLIENT] = m_savedMission;
        CharCliLocalOn<UiCtlTest>::TearDown();
    }
    inline static std::vector<std::string> s_reports;
    MissionClient::CContext m_missionObject;
    void* m_savedMission = nullptr;
    CharClient::CCharacter* m_hero = nullptr;
    uint32_t m_widget = 0;
};

TEST_F(DlgTravelLockedTest, AHeldHeroIsToldAndNotAsked) {
    ASSERT_NE(m_hero, nullptr);
    m_widget = FrameCreate(m_parent, 0x10, 19, DlgInstanceTravelButtonProc, nullptr);
    const uint32_t second = FrameGetChild(m_widget, DLG_TRAVEL_CHILD_SECOND);
    ASSERT_TRUE(second && FrameIsShown(second));
    m_hero->SetState20(true);
    FrameNotify(second, CTL_BTN_NOTIFY_CLICKED, 0, nullptr);
    EXPECT_EQ(FrameGetChild(m_widget, DLG_TRAVEL_CHILD_SECOND_CONFIRM), 0u);
    m_hero->SetState20(false);
    FrameNotify(second, CTL_BTN_NOTIFY_CLICKED, 0, nullptr);
    EXPECT_NE(FrameGetChild(m_widget, DLG_TRAVEL_CHILD_SECOND_CONFIRM), 0u);
    // The first report comes from creation, the second from the click while held and the third
    // from the click once free. Comparing the whole list also rules out a repeated or extra
    // report.
    EXPECT_EQ(s_reports, (std::vector<std::string>{"shows travel", "travel locked", "asks travel"}));
}

}  // namespace DlgInstanceTravelButtonTestFile
