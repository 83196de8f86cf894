// The Delvane panels on a scene frame with the interface's dialog manager:
// the dialog's tabs and the tab it remembers, the HUD entry and its status
// panel, the score bar's animation and markers, the launcher's and the hub
// adjuster's selection and requests, and the score summary's timings.

#include <gtest/gtest.h>

#include <algorithm>

#include <climits>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Core/Basics/StrGuid.h"
#include "Engine/Controls/CtlDropList.h"
#include "Services/RapidXml/XParser.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/Portal/PlEvent.h"
#include "Vara/Portal/Portal.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Ui/Controls/CtlDialogTabs.h"
#include "Vara/Ui/Widgets/Delvanes/Delvanes.h"
#include "Vara/Ui/Widgets/Delvanes/Results/ResultsRowList.h"
#include "Vara/World/Instance/InsCliContext.h"
#include "Vara/World/Instance/InsConst.h"
#include "tests/Support/LogCapture.h"
#include "tests/Vara/Ui/Widgets/Dialog/DlgSceneTestSupport.h"

namespace DelvaneTestFile {

using namespace Ui::Delvanes;
using InstanceClient::InstanceJoinable;

// Numbers under which SetUp registers the three panels. The hub adjuster and the summary are
// opened by them, while their pages are looked up by the DELVANE_ ids.
constexpr uint32_t SLOT_DIALOG = 36, SLOT_HUB = 48, SLOT_SUMMARY = 49;
// Keys of the two entry records CWorld holds. The 322 comes back in the text of a join request,
// which shows which entry of an offer was taken.
constexpr uint32_t ENTRY_DELVANE = 322, ENTRY_PLAIN = 301;

// What the sources answer with. Their lambdas capture nothing and read this global at each call,
// so a test can change a number while a panel is open. SetUp assigns a fresh World, so nothing
// carries over from the test before.
struct World {
    bool flag54 = false, season = true;
    uint32_t level = 0, hub = 0, highest = 1, party = 1;
    // The best score is the score bar's full length. At 1000 a threshold of 0.25 stands at a score
    // of 250 and one of 0.5 at 500.
    int32_t score = 0, best = 1000;
    std::vector<DelvaneScale> scales;
    std::vector<DelvaneThreshold> thresholds;
    std::vector<std::string> sent;
};
inline World g;

// The content's two instance entries: a Delvane's and a plain one.
class CWorld final : public InstanceClient::IInstanceWorld {
public:
    CWorld() {
        Add(ENTRY_DELVANE, InstanceClient::INSTANCE_ENTRY_DUNGEON_INFINITE);
        Add(ENTRY_PLAIN, InstanceClient::INSTANCE_ENTRY_PLAIN);
    }
    // Hands out a pointer into the record's bytes, or null for an unknown key. Records are added
    // in the constructor alone, so the pointers stay good as long as this object lives.
    const void* FindInstanceEntryDef(uint32_t key) override {
        const auto found = m_records.find(key);
        return found == m_records.end() ? nullptr : found->second.data();
    }

private:
    // Builds a zeroed record with just its id and its kind filled in. The two numbers are copied
    // in bytewise because the record is a plain byte buffer addressed by offsets.
    void Add(uint32_t key, uint32_t kind) {
        std::vector<uint8_t>& record = m_records[key];
        record.assign(InstanceClient::INSTANCE_ENTRY_BYTES, 0);
        std::memcpy(record.data() + ContentSchema::RECORD_DATA_ID, &key, 4);
        std::memcpy(record.data() + InstanceClient::INSTANCE_ENTRY_KIND, &kind, 4);
    }
    std::map<uint32_t, std::vector<uint8_t>> m_records;
};

// Writes a request as one line of text, so that a test can compare the whole list of requests at
// once, for example "224 scale 15 team 0".
std::string Said(const char* what, const DelvaneSelection& s) {
    return std::string(what) + " scale " + std::to_string(s.scale) + " team " + std::to_string(s.teamOption);
}

class DelvaneTest : public DlgSceneTest {
protected:
    // The base scene comes first, as the strings, the slot and the dialog kinds are set on top of
    // it. The sources and panels are in place before Play, and a test that needs other sources
    // copies these and replaces single members.
    void SetUp() override {
        DlgSceneTest::SetUp();
        m_strings.Set(0, 49787, u"%str1%");
        g = World{};
        // Scales 1 to 40 without an island name; a test about names or about the number of scales
        // puts in its own list.
        for (uint32_t s = 1; s <= 40; ++s)
            g.scales.push_back(DelvaneScale{s, nullptr});
        // The panels' notifications are sent through this context's listeners, so the fixture's
        // own context has to stand in the slot before a panel is created.
        SwapSlot(PROP_SLOT_INSTANCE_CLIENT, &m_instance);
        InstanceClient::InstanceClientSetWorld(&m_world);
        DelvaneSources sources;
        sources.accountFlag54 = [] { return g.flag54; };
        sources.seasonRunning = [] { return g.season; };
        sources.runLevel = [] { return g.level; };
        sources.runScore = [] { return g.score; };
        sources.hubScale = [] { return g.hub; };
        sources.bestScore = [](uint32_t) { return g.best; };
        sources.groupHighestLevel = [] { return g.highest; };
        sources.partySize = [] { return g.party; };
        // The pointer given out leads into the vector's own storage. It goes stale when g.scales
        // is cleared or grows, so the list should be changed while no panel is using it.
        sources.scales = [](const DelvaneScale** out) {
            *out = g.scales.data();
            return static_cast<uint32_t>(g.scales.size());
        };
        sources.thresholds = [](const DelvaneThreshold** out) {
            *out = g.thresholds.data();
            return static_cast<uint32_t>(g.thresholds.size());
        };
        // Keeps the request as text instead of sending it and reports success. Group 3, entry 322
        // and scale 9 without a team become "225 group 3 entry 322 scale 9 team 0".
        sources.join = [](int group, uint32_t entry, const DelvaneSelection& s) {
            g.sent.push_back(Said(("225 group " + std::to_string(group) + " entry " + std::to_string(entry)).c_str(), s));
            return true;
        };
        sources.adjustHub = [](const DelvaneSelection& s) {
            g.sent.push_back(Said("224", s));
            return true;
        };
        DelvaneSetSources(sources);
        ScnDialogKindSetPanel(SLOT_DIALOG, ScnDialogPanel{DelvaneDialogProc});
        ScnDialogKindSetPanel(SLOT_HUB, ScnDialogPanel{LchHubAdjusterProc});
        ScnDialogKindSetPanel(SLOT_SUMMARY, ScnDialogPanel{SsSummaryDialogProc});
        // The remembered tab is a dialog value that outlives the dialog. Set back to 0, the
        // leaderboard, it gives the tests the same starting tab whatever was chosen before.
        Ui::DialogManagerGet()->SetDialogValue(DELVANE_DIALOG_VALUE_TAB, 0);
        Play();
    }
    void TearDown() override {
        // The slot goes back before the scene's tear-down frees the context.
        DelvaneSetSources({});
        // The world is a member of this fixture and is destroyed with it, so the pointer to it is
        // taken back here.
        InstanceClient::InstanceClientSetWorld(nullptr);
        RestoreSlot(PROP_SLOT_INSTANCE_CLIENT);
        DlgSceneTest::TearDown();
    }
    // Walks down from a frame by child codes. Once a child is missing the result stays 0 for the
    // rest of the path, so a caller checks the end result alone; an empty path gives the frame
    // itself.
    uint32_t Frame(uint32_t page, std::initializer_list<uint32_t> path) {
        uint32_t frame = page;
        for (uint32_t code : path)
            frame = frame ? FrameGetChild(frame, code) : 0;
        return frame;
    }
    // A launcher opened on an offer of group 3.
    uint32_t OpenLauncher(std::vector<uint32_t> entries) {
        // Fills the offer and the join record anew, creates the launcher with a pointer to that
        // record and lets the scene settle. The result is the launcher's page, or 0 if the
        // launcher is not valid after settling; its own frame stays in m_launcher for tests that
        // watch it close.
        m_offer.instanceEntryGroupIndex = 3;
        m_offer.entries.Clear();
        // Entry keys are narrowed to 16 bits here, which 301 and 322 fit.
        for (uint32_t e : entries)
            m_offer.entries.New().entryIndex = static_cast<uint16_t>(e);
        m_join = ScnInstanceJoin{};
        m_join.validEntries = static_cast<uint32_t>(entries.size());
        m_join.offer = &m_offer;
        m_launcher = CtlDialogCreate(m_sceneFrame, 0x1214, 9, 0, LauncherProc, &m_join);
        Settle();
        return FrameIsValid(m_launcher) ? CtlDialogGetPageFrame(m_launcher) : 0;
    }
    // The frame's words once the texts are decoded.
    std::string Shown(uint32_t frame) {
        Decode();
        return Decoded(frame);
    }
    // Reads the bar's state by value. If the frame gives none, the test is marked failed and a
    // zeroed state comes back, so the caller's next checks still have something defined to read.
    SsScoreBarState Bar(uint32_t bar) {
        SsScoreBarState state{};
        EXPECT_TRUE(SsScoreBarGetState(bar, &state));
        return state;
    }

    InstanceClient::CContext m_instance;
    CWorld m_world;
    // The launcher gets the address of m_join, and m_join holds the address of m_offer. Both are
    // members rather than locals of OpenLauncher so that they outlast the call that opens it.
    InstanceJoinable m_offer;
    ScnInstanceJoin m_join{};
    uint32_t m_launcher = 0;
};

// ---- the dialog and its tabs ----

TEST_F(DelvaneTest, FlagFiftyFourLeavesOnlyTheScaleListAndTheDialogOpensOnIt) {
    // SetUp left the remembered tab at 0. Without the flag that opens the leaderboard; with it the
    // scale list is the single tab left and has to open in spite of the remembered 0. The dialog
    // is closed after each pass so that the next one builds its tabs anew.
    for (const bool flag : {false, true}) {
        g.flag54 = flag;
        ASSERT_TRUE(Ui::DialogManagerGet()->Toggle(DELVANE_DIALOG_ID));
        Settle();
        EXPECT_EQ(CtlDialogGetTabCount(Dialog(DELVANE_DIALOG_ID)), flag ? 1u : 2u);
        EXPECT_EQ(DelvaneDialogActiveTab(Page(DELVANE_DIALOG_ID)), flag ? DELVANE_TAB_SCALES : DELVANE_TAB_LEADERBOARD);
        ASSERT_TRUE(Ui::DialogManagerGet()->Toggle(DELVANE_DIALOG_ID));
        EXPECT_TRUE(Closed(DELVANE_DIALOG_ID));
    }
}

// The remembered tab outlives the dialog; value 2 switches an open dialog,
// the tab shown already changes nothing.
TEST_F(DelvaneTest, TheDialogReopensOnItsLastTabAndFollowsDialogValueTwo) {
    Ui::CDialogManager* manager = Ui::DialogManagerGet();
    manager->Toggle(DELVANE_DIALOG_ID);
    Settle();
    // Choosing a tab on the dialog has two effects checked below: the page changes and the choice
    // is written to the dialog value as 1. That value is what the reopened dialog starts from.
    CtlDialogSelectTab(Dialog(DELVANE_DIALOG_ID), DELVANE_TAB_SCALES);
    Settle();
    EXPECT_EQ(DelvaneDialogActiveTab(Page(DELVANE_DIALOG_ID)), DELVANE_TAB_SCALES);
    EXPECT_EQ(manager->GetDialogValue(DELVANE_DIALOG_VALUE_TAB), 1);
    manager->Toggle(DELVANE_DIALOG_ID);
    ASSERT_TRUE(Closed(DELVANE_DIALOG_ID));
    manager->Toggle(DELVANE_DIALOG_ID);
    Settle();
    EXPECT_EQ(DelvaneDialogActiveTab(Page(DELVANE_DIALOG_ID)), DELVANE_TAB_SCALES);
    // The page's frame is noted before the value is set to the tab already shown. Finding the same
    // frame afterwards shows that the page was kept and not built again.
    const uint32_t page = Frame(Page(DELVANE_DIALOG_ID), {DELVANE_DIALOG_CHILD_PAGE});
    manager->SetDialogValue(DELVANE_DIALOG_VALUE_TAB, 1);
    EXPECT_EQ(Frame(Page(DELVANE_DIALOG_ID), {DELVANE_DIALOG_CHILD_PAGE}), page);
    manager->SetDialogValue(DELVANE_DIALOG_VALUE_TAB, 0);
    Settle();
    // The page and the dialog's tab strip are asked separately, since a change that comes through
    // the dialog value has to move both.
    EXPECT_EQ(DelvaneDialogActiveTab(Page(DELVANE_DIALOG_ID)), DELVANE_TAB_LEADERBOARD);
    EXPECT_EQ(CtlDialogGetTab(Dialog(DELVANE_DIALOG_ID)), DELVANE_TAB_LEADERBOARD);
}

TEST_F(DelvaneTest, TheHudButtonOpensAndClosesTheDialog) {
    // The same button is pressed twice: the first press opens the dialog, the second closes it.
    const uint32_t hud = FrameCreate(m_sceneFrame, 0x10, 21, DelvaneHudButtonProc, nullptr);
    Press(FrameGetChild(hud, DELVANE_HUD_BUTTON));
    Settle();
    EXPECT_TRUE(Ui::DialogManagerGet()->IsDialogOpen(DELVANE_DIALOG_ID));
    Press(FrameGetChild(hud, DELVANE_HUD_BUTTON));
    EXPECT_TRUE(Closed(DELVANE_DIALOG_ID));
}

// The scale list: one row per scale; a completed scale names its island and,
// from scale 20, its figure; a scale with more gambits than slots is left
// out.
TEST_F(DelvaneTest, TheScaleListShowsOneRowPerScaleAndLeavesOutAnOverfullOne) {
    // The five scales cover the edges: 19 and 20 lie on both sides of the figure's start, 20 has
    // 10 gambits and still gets its row, 21 has 11 and gets none, and 22 is not completed, so its
    // island name must not show.
    g.scales = {{1, u"Ember Isle"}, {19, u"Frost Isle"}, {20, u"Storm Isle"}, {21, u"Bad Isle"}, {22, u"Far Isle"}};
    // Takes the sources SetUp made and adds to them, so the scales still come from g. They are set
    // before the dialog opens, because the list is built from them at that point.
    DelvaneSources sources = DelvaneGetSources();
    sources.scaleCompleted = [](uint32_t scale) { return scale != 22; };
    sources.gambitCount = [](uint32_t scale) { return scale == 21 ? 11u : scale == 20 ? 10u : 0u; };
    sources.scalingFigure = [](uint32_t scale) { return static_cast<int32_t>(scale) * 3; };
    DelvaneSetSources(sources);
    Ui::DialogManagerGet()->SetDialogValue(DELVANE_DIALOG_VALUE_TAB, 1);
    Ui::DialogManagerGet()->Toggle(DELVANE_DIALOG_ID);
    Settle();
    const uint32_t rows = ScaleListRows(Frame(Page(DELVANE_DIALOG_ID), {DELVANE_DIALOG_CHILD_PAGE}));
    ASSERT_NE(rows, 0u);
    struct Row {
        uint32_t code;
        const char* scale;
        const char* island;
        bool figure;
        unsigned gambits;
    };
    // A row's code is the scale's place in the list, not a running count of the rows shown.
    // Leaving out scale 21 therefore leaves a gap at code 3, and scale 22 stays at code 4. Scale
    // 22 is past 20 but has no figure, as it is not completed.
    for (const Row& r : {Row{0, "Scale 1", "Ember Isle", false, 0}, Row{1, "Scale 19", "Frost Isle", false, 0},
                         Row{2, "Scale 20", "Storm Isle", true, 10}, Row{4, "Scale 22", "Not completed", false, 0}}) {
        SCOPED_TRACE(r.scale);
        const uint32_t row = FrameGetChild(rows, r.code);
        ASSERT_NE(row, 0u);
        EXPECT_EQ(Shown(FrameGetChild(row, SCL_ENTRY_SCALE)), r.scale);
        EXPECT_EQ(Shown(FrameGetChild(row, SCL_ENTRY_ISLAND)), r.island);
        EXPECT_EQ(FrameIsShown(FrameGetChild(row, SCL_ENTRY_FIGURE)), r.figure);
        unsigned gambits = 0;
        // One code past the last slot is asked for as well, so a gambit frame too many would be
        // counted.
        for (uint32_t i = 0; i < DELVANE_GAMBITS_MAX + 1; ++i)
            gambits += FrameGetChild(row, SCL_ENTRY_GAMBIT_FIRST + i) != 0;
        EXPECT_EQ(gambits, r.gambits);
    }
    // The figure's source gives three times the scale: 20 * 3 = 60.
    EXPECT_EQ(Shown(FrameGetChild(FrameGetChild(rows, 2), SCL_ENTRY_FIGURE)), "Scaling damage 60");
    EXPECT_EQ(FrameGetChild(rows, 3), 0u);
}

// A scale the content lists without its definition is a content fault as
// well: its row is left out and the log says which, the rows around it stay.
TEST_F(DelvaneTest, TheScaleListLeavesOutAndLogsAScaleWithoutItsDefinition) {
    g.scales = {{1, u"Ember Isle"}, {2, u"Lost Isle"}, {3, u"Frost Isle"}};
    DelvaneSources sources = DelvaneGetSources();
    sources.scaleCompleted = [](uint32_t) { return true; };
    sources.scaleRecord = [](uint32_t scale) { return scale != 2; };
    DelvaneSetSources(sources);
    // The capture has to exist before the dialog opens, as the line is logged while the list is
    // built.
    CLogCapture log;
    Ui::DialogManagerGet()->SetDialogValue(DELVANE_DIALOG_VALUE_TAB, 1);
    Ui::DialogManagerGet()->Toggle(DELVANE_DIALOG_ID);
    Settle();
    const uint32_t rows = ScaleListRows(Frame(Page(DELVANE_DIALOG_ID), {DELVANE_DIALOG_CHILD_PAGE}));
    ASSERT_NE(rows, 0u);
    EXPECT_EQ(Shown(FrameGetChild(FrameGetChild(rows, 0), SCL_ENTRY_ISLAND)), "Ember Isle");
    // Scale 2 leaves its code empty and scale 3 keeps code 2, the same gap an overfull scale
    // leaves.
    EXPECT_EQ(FrameGetChild(rows, 1), 0u);
    EXPECT_EQ(Shown(FrameGetChild(FrameGetChild(rows, 2), SCL_ENTRY_ISLAND)), "Frost Isle");
    const std::vector<std::string> lines = CLogCapture::Take();
    // Exactly one line is wanted: none would hide the content fault, and more would mean the list
    // reports the same scale repeatedly.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                                return line.find("scale list: scale 2 has no definition, its row is left out") !=
                                       std::string::npos;
                            }),
              1)
        << ::testing::PrintToString(lines);
}

// ---- the HUD status panel and the score bar ----

TEST_F(DelvaneTest, TheStatusPanelShowsTheSignedScoreAndFollowsTheScoreNotifications) {
    // The three scores cover the three ways of writing it: a negative one with its minus, 0
    // without a sign, and a positive one with a plus.
    g.level = 4;
    g.score = -7;
    const uint32_t hud = FrameCreate(m_sceneFrame, 0x10, 21, DelvaneHudStatusProc, nullptr);
    EXPECT_EQ(Shown(FrameGetChild(hud, DELVANE_HUD_LEVEL)), "Scale 4");
    EXPECT_EQ(Shown(FrameGetChild(hud, DELVANE_HUD_SCORE)), "-7");
    g.score = 0;
    // The score goes into g first and the notification follows. The order matters, because a
    // changed source alone does not reach the panel: at the end g.score is 9 and the panel still
    // shows +250.
    m_instance.DungeonListeners().Notify(&InstanceClient::IInfiniteDungeonNotify::OnValueE, 0u);
    EXPECT_EQ(Shown(FrameGetChild(hud, DELVANE_HUD_SCORE)), "0");
    g.score = 250;
    m_instance.DungeonListeners().Notify(&InstanceClient::IInfiniteDungeonNotify::OnMessage699, uint8_t{1}, 250u, 5u);
    EXPECT_EQ(Shown(FrameGetChild(hud, DELVANE_HUD_SCORE)), "+250");
    // The same notification moves the bar inside the panel. 250 is below the best score of 1000,
    // so the target is not cut down.
    EXPECT_EQ(Bar(FrameGetChild(hud, DELVANE_HUD_BAR)).to, 250);
    // The run level's change is not a score notification.
    g.score = 9;
    m_instance.DungeonListeners().Notify(&InstanceClient::IInfiniteDungeonNotify::OnValueD, uint8_t{5});
    EXPECT_EQ(Shown(FrameGetChild(hud, DELVANE_HUD_SCORE)), "+250");
    FrameDestroy(hud);
}

// Above the maximum animates to the maximum; from 0 to full takes five
// seconds and ends exactly full; a negative target animates to 0; the
// current value again starts nothing.
TEST_F(DelvaneTest, TheScoreBarAnimatesToItsClampedTargetInFiveSecondsAFullChange) {
    g.level = 1;
    const uint32_t bar = FrameCreate(m_sceneFrame, 0x30, 30, SsScoreBarProc, nullptr);
    // 1050 is cut to the best score of 1000. The bar stood at 0, so this is a change over its full
    // length and gets the full duration.
    SsScoreBarSetTarget(bar, g.best + 50);
    EXPECT_EQ(Bar(bar).to, g.best);
    EXPECT_FLOAT_EQ(Bar(bar).duration, SS_SCORE_BAR_FULL_SECONDS);
    // Half of the five seconds. Here the curve lies between its two ends, which close to the start
    // and to the finish it does not, as the last two checks show.
    Step(2.5f);
    EXPECT_GT(Bar(bar).current, 0);
    EXPECT_LT(Bar(bar).current, g.best);
    // Sixty steps of 0.05 s add 3 s to the 2.5 s before, 5.5 s in all and past the end. The exact
    // value is compared because the bar must stop on its target and not where the curve last
    // stood.
    for (int i = 0; i < 60; ++i)
        Step(0.05f);
    EXPECT_EQ(Bar(bar).current, g.best);
    EXPECT_FLOAT_EQ(Bar(bar).percent, 1.0f);
    SsScoreBarSetTarget(bar, -30);
    EXPECT_EQ(Bar(bar).to, 0);
    Step(6);
    EXPECT_EQ(Bar(bar).current, 0);
    // A restarted animation would take a new starting value and set its elapsed time back, so both
    // are compared with the state before the second call.
    const SsScoreBarState settled = Bar(bar);
    SsScoreBarSetTarget(bar, 0);
    EXPECT_EQ(Bar(bar).from, settled.from);
    EXPECT_FLOAT_EQ(Bar(bar).elapsed, settled.elapsed);
    // The curve dips below 0 and overshoots 1 before its end.
    EXPECT_LT(SsScoreBarEase(0.05f), 0.0f);
    EXPECT_GT(SsScoreBarEase(0.93f), 1.0f);
    FrameDestroy(bar);
}

// A marker of -3 has three pips, state 7, and 6 while it is the current
// one; a marker of 0 has one pip; passing a marker makes the earlier one
// reached but no longer current.
TEST_F(DelvaneTest, ThresholdMarkersLightUpAsTheScorePassesThem) {
    g.level = 1;
    // With a best score of 1000 the markers stand at 250 and 500. The bar's children 1 and 2 are
    // these markers in the order of the list.
    g.thresholds = {{0.25f, -3}, {0.5f, 0}};
    const uint32_t bar = FrameCreate(m_sceneFrame, 0x30, 30, SsScoreBarProc, nullptr);
    SsMarkerState first{}, second{};
    ASSERT_TRUE(SsThresholdMarkerGetState(FrameGetChild(bar, 1), &first));
    ASSERT_TRUE(SsThresholdMarkerGetState(FrameGetChild(bar, 2), &second));
    EXPECT_EQ(first.pips, 3u);
    EXPECT_EQ(first.pipState, 7u);
    EXPECT_EQ(second.pips, 1u);
    EXPECT_EQ(second.pipState, 10u);
    // 300 lies between the two markers, so the first becomes the current one and nextMarker, an
    // index from 0, points at the second. Five seconds are enough for a change over the whole bar,
    // so these smaller ones are finished after one step.
    SsScoreBarSetTarget(bar, 300);
    Step(5);
    SsThresholdMarkerGetState(FrameGetChild(bar, 1), &first);
    EXPECT_EQ(first.pipState, 6u);
    EXPECT_EQ(Bar(bar).nextMarker, 1u);
    // 600 passes the second marker too: it becomes current and goes from state 10 to 9, while the
    // first goes back from 6 to 7. As 7 is also the state of a marker not yet passed, the reached
    // flag is needed to tell the two apart.
    SsScoreBarSetTarget(bar, 600);
    Step(5);
    SsThresholdMarkerGetState(FrameGetChild(bar, 1), &first);
    SsThresholdMarkerGetState(FrameGetChild(bar, 2), &second);
    EXPECT_TRUE(first.reached);
    EXPECT_FALSE(first.current);
    EXPECT_EQ(first.pipState, 7u);
    EXPECT_EQ(second.pipState, 9u);
    // 100 is below both markers. Falling back has to undo what passing them did: the first is no
    // longer reached and the next marker is index 0 again.
    SsScoreBarSetTarget(bar, 100);
    Step(5);
    SsThresholdMarkerGetState(FrameGetChild(bar, 1), &first);
    EXPECT_FALSE(first.reached);
    EXPECT_EQ(Bar(bar).nextMarker, 0u);
    FrameDestroy(bar);
}

// ---- the launcher and the hub adjuster ----

TEST_F(DelvaneTest, TheSelectorStartsOnTheHubScaleOrTheGroupsHighestWithinTheScalesOffered) {
    struct Case {
        uint32_t hub, highest, scales, expected;
    };
    // The start is the hub's scale, or the group's highest when the hub has none (0), and is held
    // to the group's highest and to the number of scales. Hub 40 with a highest of 30 gives 30; no
    // hub and a highest of 12 with 5 scales gives 5.
    for (const Case c : {Case{0, 12, 40, 12}, Case{40, 30, 50, 30}, Case{7, 12, 40, 7}, Case{0, 12, 5, 5}}) {
        SCOPED_TRACE(std::to_string(c.hub) + " " + std::to_string(c.highest));
        g.hub = c.hub;
        g.highest = c.highest;
        g.scales.clear();
        for (uint32_t s = 1; s <= c.scales; ++s)
            g.scales.push_back(DelvaneScale{s, nullptr});
        const uint32_t page = OpenLauncher({ENTRY_PLAIN, ENTRY_DELVANE});
        ASSERT_NE(page, 0u);
        EXPECT_EQ(LchScaleSelectorGetScale(Frame(page, {LCH_DIALOG_CHILD_ROOT, LCH_ROOT_SELECTOR})), c.expected);
        // The launcher is gone before the next case clears g.scales, because the source hands out
        // a pointer into that vector.
        FrameDestroy(m_launcher);
        Settle();
    }
}

TEST_F(DelvaneTest, EnteringSendsTheJoinOnceWithTheChosenScaleAndClosesTheLauncher) {
    g.highest = 12;
    g.party = 5;
    // The plain entry stands first in the offer, so the request below also shows that the launcher
    // takes the Delvane's entry and not simply the first.
    const uint32_t page = OpenLauncher({ENTRY_PLAIN, ENTRY_DELVANE});
    const uint32_t selector = Frame(page, {LCH_DIALOG_CHILD_ROOT, LCH_ROOT_SELECTOR});
    // A party of five finds no group.
    EXPECT_FALSE(FrameIsShown(FrameGetChild(selector, LCH_SEL_FIND_GROUP)));
    const uint32_t list = FrameGetChild(selector, LCH_SEL_SCALES);
    // The list counts from 0 and the scales from 1, so index 8 is scale 9. It differs from the 12
    // the selector starts on, so the request proves that the choice was taken over. The list's
    // notification is sent by the test itself.
    CtlDropListSetSelection(list, 8);
    FrameNotify(list, 3, 1, nullptr);
    Press(Frame(page, {LCH_DIALOG_CHILD_ROOT, LCH_ROOT_ENTER}));
    Settle();
    // Comparing the whole list checks the count along with the text: a second request would make
    // it fail.
    EXPECT_EQ(g.sent, (std::vector<std::string>{"225 group 3 entry 322 scale 9 team 0"}));
    EXPECT_FALSE(FrameIsValid(m_launcher));
}

// Without a party-size source the selector counts the player's portal
// party, the player among them, and follows it as members come and go.
class DelvanePartyTest : public DelvaneTest {
protected:
    // The portal and its hooks are set up before the base scene. User 0 is made the client's user
    // in two steps: its status event makes it known, then ResolveClientObjects looks for the user
    // with the id the hook gives. The other way round there would be no such user to find yet.
    void SetUp() override {
        PortalModelStartup();
        PortalClientContextStartup();
        PortalClient::ContextHooks hooks;
        hooks.clientUserId = [] { return IdOf(0); };
        PortalClientSetContextHooks(hooks);
        DelvaneTest::SetUp();
        DelvaneSources sources = DelvaneGetSources();
        // Without this source the selector falls back on the portal's party, which is what these
        // tests are about; the base fixture's fixed number would hide it.
        sources.partySize = nullptr;
        DelvaneSetSources(sources);
        m_portal = PortalClientContextGet();
        ASSERT_NE(m_portal, nullptr);
        Member(0, "online", "");
        m_portal->ResolveClientObjects();
        ASSERT_NE(m_portal->GetClientUser(), nullptr);
    }
    // The scene and its panels go first and the hooks after them, so the panels are taken down
    // while the portal still answers as it did for the test.
    void TearDown() override {
        DelvaneTest::TearDown();
        PortalClientSetContextHooks(PortalClientGetGlueHooks());
    }
    // A made-up id per user that differs in its last byte alone, so n has to stay below 256 to
    // keep the ids apart.
    static Guid IdOf(unsigned n) {
        Guid id{};
        id.data1 = 0xC0000000u;
        id.data4[7] = static_cast<uint8_t>(n + 1);
        return id;
    }
    // The user n's status event; with the party channel when in it.
    void Member(unsigned n, const char* status, const char* channels) {
        char id[40];
        GuidToStr(IdOf(n), id, sizeof id);
        // Builds the event for user n. User 0 is "Hero.1000" and user 2 "Member2.1002"; the
        // channels text is put in as it stands, and an empty one says nothing about channels.
        const std::string xml = std::string("<Event><UserId>") + id + "</UserId><UserName>" +
                                (n ? "Member" + std::to_string(n) : std::string("Hero")) + ".100" + std::to_string(n) +
                                "</UserName><Status>" + status + "</Status>" + channels + "</Event>";
        XParser parser(1 << 16, 1 << 16);
        TArray<uint8_t> buffer;
        // The packer hands its result to Apply, with the portal context passed along as the user
        // pointer.
        PlEventPackUser(parser.Parse(const_cast<char*>(xml.c_str())), &buffer, 0, 0, &Apply, m_portal);
    }
    void Join(unsigned n) { Member(n, "online", PARTY); }
    // The user stays online but now has an empty channel list. Leaving the party is thus told
    // apart from going offline.
    void Leave(unsigned n) { Member(n, "online", "<NewBeginning/><Channels></Channels>"); }
    // A static callback without an object of its own, so the context comes in through the user
    // pointer. It joins the argument and the bytes into one payload and gives that to the context
    // as a portal event.
    static void Apply(void* user, uint32_t kind, const void* arg, uint32_t argBytes, const uint8_t* bytes,
                      uint32_t count) {
        TArray<uint8_t> payload;
        PlEventMakePayload(arg, argBytes, bytes, count, &payload);
        static_cast<PortalClient::CContext*>(user)->OnPortalNetEvent(kind, payload.Data(), payload.Count());
    }
    static constexpr char PARTY[] = "<NewBeginning/><Channels><Channel><Name>vl2cn:party</Name>"
                                    "<Type>vl2:Party.Ui?</Type><Role>member</Role></Channel></Channels>";
    PortalClient::CContext* m_portal = nullptr;
};

TEST_F(DelvanePartyTest, TheFindGroupButtonFollowsThePortalPartysSize) {
    const uint32_t page = OpenLauncher({ENTRY_DELVANE});
    const uint32_t selector = Frame(page, {LCH_DIALOG_CHILD_ROOT, LCH_ROOT_SELECTOR});
    // Reads the button anew at each call. The checks run no frame after a Join or Leave, so the
    // button has to follow the portal's change directly.
    const auto findGroup = [&] { return FrameIsShown(FrameGetChild(selector, LCH_SEL_FIND_GROUP)); };
    EXPECT_TRUE(findGroup()) << "no party";
    // Users 0 to 3 join, and user 0 is the player. A party of 4 therefore already counts the
    // player, and the fifth member is the one that hides the button.
    for (unsigned n = 0; n < 4; ++n)
        Join(n);
    ASSERT_NE(m_portal->GetClientParty(), nullptr);
    EXPECT_EQ(m_portal->GetClientParty()->MemberCount(), 4u);
    EXPECT_TRUE(findGroup()) << "a party of 4";
    Join(4);
    EXPECT_FALSE(findGroup()) << "a party of 5 finds no group";
    Leave(4);
    EXPECT_TRUE(findGroup()) << "one left";
}

TEST_F(DelvaneTest, RemovingTheLaunchersGroupClosesItAnotherGroupLeavesItOpen) {
    OpenLauncher({ENTRY_DELVANE});
    // The launcher was opened on group 3. Ending group 4 comes first to show that the group's
    // number is compared; ending group 3 then closes the launcher without a join being sent.
    m_instance.EndJoinable(4);
    Settle();
    EXPECT_TRUE(FrameIsValid(m_launcher));
    m_instance.EndJoinable(3);
    Settle();
    EXPECT_FALSE(FrameIsValid(m_launcher));
    EXPECT_TRUE(g.sent.empty());
}

// With flag 54 there are no mode buttons and no team: the hub adjuster
// sends one request and closes.
TEST_F(DelvaneTest, TheHubAdjusterSendsOneRequestWithoutATeamAndCloses) {
    g.flag54 = true;
    g.highest = 20;
    // Hub scale 15 is below the group's highest of 20, so the adjuster starts on 15 and sends it
    // unchanged. Its request names neither a group nor an entry, unlike the launcher's.
    g.hub = 15;
    ASSERT_TRUE(Ui::DialogManagerGet()->Open(SLOT_HUB));
    Settle();
    const uint32_t root = Frame(Page(DELVANE_HUB_ADJUSTER_ID), {LCH_DIALOG_CHILD_ROOT});
    ASSERT_NE(root, 0u);
    EXPECT_EQ(FrameGetChild(root, LCH_ROOT_SEASON_MODE), 0u);
    EXPECT_EQ(FrameGetChild(root, LCH_ROOT_DESCRIPTION), 0u);
    Press(FrameGetChild(root, LCH_ROOT_ENTER));
    EXPECT_TRUE(Closed(DELVANE_HUB_ADJUSTER_ID));
    EXPECT_EQ(g.sent, (std::vector<std::string>{"224 scale 15 team 0"}));
}

// In the season's mode the team number goes with the selection.
TEST_F(DelvaneTest, TheSeasonModeHandsOutTheTeamNumberWhileTheSeasonRuns) {
    DelvaneSources sources = DelvaneGetSources();
    sources.groupHighestSeasonNumber = [] { return 2u; };
    DelvaneSetSources(sources);
    const uint32_t page = OpenLauncher({ENTRY_DELVANE});
    const uint32_t root = Frame(page, {LCH_DIALOG_CHILD_ROOT});
    // Chooses the season's mode by sending the button's notification directly. With a highest
    // season number of 2 the team option becomes 3, one more.
    FrameNotify(FrameGetChild(root, LCH_ROOT_SEASON_MODE), 4, 1, nullptr);
    EXPECT_EQ(LchRootGetSelection(root).teamOption, 3u);
    // The season is looked up when the selection is read, not when the mode was chosen. Once it
    // has ended the same root gives team 0 without another click.
    g.season = false;
    EXPECT_EQ(LchRootGetSelection(root).teamOption, 0u);
}

// ---- the score summary ----

TEST_F(DelvaneTest, TheSummaryCountsTheTotalAfterItsDelayAndTurnsToTheSeasonPanel) {
    ASSERT_TRUE(Ui::DialogManagerGet()->Open(SLOT_SUMMARY));
    InstanceClient::InstanceBreakdown breakdown;
    // The last of the totals is the one the summary counts to. The field is unsigned, so a
    // negative total is stored through a cast and read back as signed.
    breakdown.totals[4] = static_cast<uint32_t>(-120);
    m_instance.DungeonListeners().Notify(&InstanceClient::IInfiniteDungeonNotify::OnBreakdown,
                                         static_cast<const InstanceClient::InstanceBreakdown&>(breakdown));
    const uint32_t page = Page(DELVANE_SUMMARY_ID);
    SsSummaryState state{};
    ASSERT_TRUE(SsSummaryGetState(page, &state));
    EXPECT_EQ(state.total, -120);
    EXPECT_TRUE(state.negative);
    EXPECT_EQ(state.shown, 0);
    // The delay is not over yet: the number still stands at 0 and no panel is chosen.
    Step(0.75f);
    SsSummaryGetState(page, &state);
    EXPECT_EQ(state.shown, 0);
    EXPECT_EQ(state.choiceState, 0u);
    Step(0.1f);  // 0.85 s: the count began, the first panel shows
    Step(0.15f);
    SsSummaryGetState(page, &state);
    // At 1.0 s the count is under way. The total is negative, so the number runs downwards and has
    // to lie strictly between 0 and -120.
    EXPECT_LT(state.shown, 0);
    EXPECT_GT(state.shown, -120);
    EXPECT_EQ(state.choiceState, 1u);
    Step(0.2f);  // 1.2 s: counted, the bar counts
    SsSummaryGetState(page, &state);
    EXPECT_EQ(state.shown, -120);
    EXPECT_EQ(state.choiceState, 2u);
    // These 2.9 s lead to 4.1 s, where the second state still holds; the three steps after them
    // lead to 4.4 s. The change to the season panel is thus pinned between those two times, with
    // some room for the rounding of summed steps.
    for (int i = 0; i < 29; ++i)
        Step(0.1f);
    SsSummaryGetState(page, &state);
    EXPECT_EQ(state.choiceState, 2u);
    for (int i = 0; i < 3; ++i)
        Step(0.1f);
    SsSummaryGetState(page, &state);
    EXPECT_EQ(state.choiceState, 3u);
    EXPECT_FLOAT_EQ(state.progress, 1.0f);
    Press(Frame(page, {SS_SUMMARY_RESULTS, SS_RESULTS_CLOSE}));
    EXPECT_TRUE(Closed(DELVANE_SUMMARY_ID));
}

TEST_F(DelvaneTest, ChoosingTheSeasonPanelEarlySwitchesAtOnceAndTheTimerChangesNothingLater) {
    ASSERT_TRUE(Ui::DialogManagerGet()->Open(SLOT_SUMMARY));
    const uint32_t page = Page(DELVANE_SUMMARY_ID);
    // Choosing by hand has to act at once, so the state is read without a step in between.
    SsChoiceSelect(page, 2);
    SsSummaryState state{};
    SsSummaryGetState(page, &state);
    EXPECT_EQ(state.choiceState, 3u);
    // Five seconds go past the time at which the timer would have changed the panel. A progress
    // still at 0 shows that it did not go on counting after the choice.
    for (int i = 0; i < 50; ++i)
        Step(0.1f);
    SsSummaryGetState(page, &state);
    EXPECT_EQ(state.choiceState, 3u);
    EXPECT_FLOAT_EQ(state.progress, 0.0f);
}

// ---- the score rows ----

InstanceClient::InstanceBreakdown Breakdown(std::initializer_list<std::vector<int32_t>> events) {
    // Makes one event per inner list, labelled from 1, with 250 as the factor its tooltip names.
    // Negative values go into the unsigned fields through a cast.
    InstanceClient::InstanceBreakdown breakdown;
    uint32_t label = 1;
    for (const std::vector<int32_t>& values : events) {
        InstanceClient::InstanceEventScore& event = breakdown.eventScores.New();
        event.first = label++;
        event.second = 250;
        for (int32_t v : values)
            event.values.Add(static_cast<uint32_t>(v));
    }
    // The totals are the same whatever the events are. The list gives rows to 1250, 500 and -40,
    // which together make the last one, 1710; neither 750 nor 1710 gets a row of its own.
    const uint32_t totals[5] = {1250, 750, 500, static_cast<uint32_t>(-40), 1710};
    std::memcpy(breakdown.totals, totals, sizeof totals);
    return breakdown;
}

// Counts the line breaks and one more for a text that is not empty: "" has 0 lines, "a" has 1 and
// "a\nb" has 2.
unsigned Lines(const char16_t* text) {
    unsigned lines = *text ? 1 : 0;
    for (; *text; ++text)
        lines += *text == u'\n';
    return lines;
}

class DelvaneRowsTest : public DelvaneTest {
protected:
    // Creates a list on its own, outside the summary. The pointer belongs to the frame in m_list
    // and is good until that frame is destroyed; a second call overwrites m_list, so the earlier
    // frame should be destroyed first.
    ResultsRowList* MakeList() {
        m_list = FrameCreate(m_parent, 0x30, 77, TCtlInstance<ResultsRowList>::Proc, nullptr);
        return m_list ? static_cast<ResultsRowList*>(FrameGetInstance(m_list)) : nullptr;
    }
    // Sends the breakdown to all the dungeon listeners, so it fills a list made by MakeList as
    // well as the one inside an open summary.
    void Deliver(const InstanceClient::InstanceBreakdown& breakdown) {
        m_instance.DungeonListeners().Notify(&InstanceClient::IInfiniteDungeonNotify::OnBreakdown, breakdown);
    }
    uint32_t m_list = 0;
};

TEST_F(DelvaneRowsTest, TheRowsStandInOrderWithEachEventsSumAndItsLinesInTheTooltip) {
    struct Case {
        const char* name;
        InstanceClient::InstanceBreakdown breakdown;
        std::vector<int32_t> values;
        std::vector<unsigned> tooltipLines;
    };
    // The rows are the first total, one for each event, then the third and fourth totals. Values
    // 5, -2 and 10 make a row of 13 with four tooltip lines: its title and one per value. An event
    // without values still keeps its row, with a sum of 0 and the title alone.
    const Case cases[] = {
        {"no events", Breakdown({}), {1250, 500, -40}, {2, 1, 1}},
        {"5, -2, 10", Breakdown({{5, -2, 10}}), {1250, 13, 500, -40}, {2, 4, 1, 1}},
        {"an event without values", Breakdown({{}, {7}}), {1250, 0, 7, 500, -40}, {2, 1, 2, 1, 1}},
        // Sums past the signed range stand at its ends instead of wrapping.
        {"past the range", Breakdown({{INT_MAX, 5}, {INT_MIN, -1}}), {1250, INT_MAX, INT_MIN, 500, -40}, {2, 3, 3, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResultsRowList* list = MakeList();
        ASSERT_NE(list, nullptr);
        Deliver(c.breakdown);
        ASSERT_EQ(list->RowCount(), c.values.size());
        for (uint32_t code = 0; code < c.values.size(); ++code) {
            const ResultsRow* row = list->Row(code);
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(row->Value(), c.values[code]) << "row " << code;
            EXPECT_EQ(Lines(row->Tooltip()), c.tooltipLines[code]) << "row " << code;
            // New rows are hidden; they show when a reveal reaches them.
            EXPECT_FALSE(FrameIsShown(FrameGetChild(m_list, code)));
        }
        EXPECT_EQ(FrameGetChild(m_list, static_cast<uint32_t>(c.values.size())), 0u);
        FrameDestroy(m_list);
    }
    ResultsRowList* list = MakeList();
    Deliver(Breakdown({{5, -2, 10}}));
    // The tooltip numbers the values from 1 and writes each beside the factor 250. The factor is
    // shown but not multiplied in: the row's own value for this event is 13.
    EXPECT_EQ(std::u16string(list->Row(1)->Tooltip()), u"Event 1\n1. 5 \u00d7 250\n2. -2 \u00d7 250\n3. 10 \u00d7 250");
    EXPECT_EQ(std::u16string(list->Row(0)->Label()), u"Scale score");
}

TEST_F(DelvaneRowsTest, TenRowsAreRevealedOneByOneOverThreeTenthsAtAHundredFramesASecond) {
    ResultsRowList* list = MakeList();
    ASSERT_NE(list, nullptr);
    list->StartReveal(0.3f);  // no rows yet: nothing starts
    Deliver(Breakdown({{1}, {2}, {3}, {4}, {5}, {6}, {7}}));
    ASSERT_EQ(list->RowCount(), 10u);
    // A full second, more than the 0.3 s asked for. No row may appear, which shows that the start
    // made on the empty list was not kept for rows that came later.
    for (int i = 0; i < 100; ++i)
        Step(0.01f);
    EXPECT_EQ(list->RevealedCount(), 0u);
    EXPECT_FALSE(FrameIsShown(FrameGetChild(m_list, 0)));

    // Ten rows over 0.3 s make an interval of 0.03 s, or three frames of 0.01 s.
    list->StartReveal(0.3f);
    std::vector<int> revealedAt;
    for (int frame = 1; frame <= 40; ++frame) {
        Step(0.01f);
        // A loop rather than a single check, so that rows coming in together would each get their
        // entry and the index in revealedAt stays the row's number.
        while (revealedAt.size() < list->RevealedCount())
            revealedAt.push_back(frame);
    }
    ASSERT_EQ(revealedAt.size(), 10u);
    for (unsigned k = 0; k < 10; ++k) {
        // Row 0 is due on the first frame and row 9 on frame 28. One frame either way is allowed,
        // as sums of 0.01 are not exact.
        EXPECT_NEAR(revealedAt[k], 1 + 3 * static_cast<int>(k), 1) << "row " << k;
        EXPECT_TRUE(FrameIsShown(FrameGetChild(m_list, k)));
        EXPECT_TRUE(list->Row(k)->IsRevealed());
    }
    EXPECT_LE(revealedAt.back(), 30);
    // All shown: a second start changes nothing.
    list->StartReveal(0.3f);
    Step(0.01f);
    EXPECT_EQ(list->RevealedCount(), 10u);
}

TEST_F(DelvaneRowsTest, OnFramesLongerThanTheIntervalTheLastRowsComeInTogetherWhenTheTimeIsUp) {
    ResultsRowList* list = MakeList();
    ASSERT_NE(list, nullptr);
    Deliver(Breakdown({{1}, {2}, {3}, {4}, {5}, {6}, {7}}));
    list->StartReveal(0.3f);
    // A step of 0.09 s covers three intervals, but a frame brings in one row while the time is
    // running. After 0.27 s three rows are shown, and the other seven are left for the frame that
    // passes 0.3 s.
    for (unsigned frame = 1; frame <= 3; ++frame) {
        Step(0.09f);
        EXPECT_EQ(list->RevealedCount(), frame);
    }
    Step(0.09f);  // 0.36 s: past the reveal's time
    EXPECT_EQ(list->RevealedCount(), 10u);
    for (uint32_t code = 0; code < 10; ++code)
        EXPECT_TRUE(FrameIsShown(FrameGetChild(m_list, code))) << "row " << code;
}

TEST_F(DelvaneRowsTest, ASecondBreakdownReplacesTheRowsOfTheFirst) {
    ResultsRowList* list = MakeList();
    ASSERT_NE(list, nullptr);
    Deliver(Breakdown({{1}, {2}}));
    list->StartReveal(0.3f);
    for (int i = 0; i < 40; ++i)
        Step(0.01f);
    ASSERT_EQ(list->RevealedCount(), 5u);
    // The new breakdown arrives after all five old rows were revealed. Its three rows have to
    // start hidden, and the count of revealed rows goes back to 0 with them.
    Deliver(Breakdown({}));
    EXPECT_EQ(list->RowCount(), 3u);
    EXPECT_EQ(list->RevealedCount(), 0u);
    // One frame per code: the old rows 3 and 4 are gone, the new ones hidden.
    uint32_t children[6] = {};
    // The buffer has room for six frames, more than the three expected, so old rows left beside
    // the new ones would raise the count.
    EXPECT_EQ(FrameGetChildrenByCode(m_list, 0, 6, false, children), 3u);
    const int32_t values[] = {1250, 500, -40};
    for (uint32_t code = 0; code < 3; ++code) {
        EXPECT_EQ(list->Row(code)->Value(), values[code]);
        EXPECT_FALSE(FrameIsShown(children[code]));
    }
}

TEST_F(DelvaneRowsTest, TheSummaryRevealsTheRowsOfTheBreakdownThatOpenedIt) {
    ASSERT_TRUE(Ui::DialogManagerGet()->Open(SLOT_SUMMARY));
    Deliver(Breakdown({{3}, {1}}));
    const uint32_t page = Page(DELVANE_SUMMARY_ID);
    const uint32_t rows = Frame(page, {SS_SUMMARY_RESULTS, SS_RESULTS_CHOICE, SS_CHOICE_FIRST});
    // The instance comes back untyped, so the frame's class is checked before the cast to a row
    // list.
    ASSERT_TRUE(FrameHasClass(rows, TCtlInstance<ResultsRowList>::Proc));
    auto* list = static_cast<ResultsRowList*>(FrameGetInstance(rows));
    EXPECT_EQ(list->RowCount(), 5u);
    Step(0.75f);
    EXPECT_EQ(list->RevealedCount(), 0u);
    Step(0.1f);  // the first panel's timer: the reveal starts
    // Forty frames of 0.01 s go past the reveal's 0.3 s. Short steps are used because a frame
    // brings in one row at a time while the reveal runs.
    for (int i = 0; i < 40; ++i)
        Step(0.01f);
    EXPECT_EQ(list->RevealedCount(), 5u);
    // The panel and its dialog grew to hold the five rows.
    const Rect2f r = FrameGetScreenRect(rows);
    EXPECT_GE(r.x1 - r.x0, RESULTS_ROW_SIZE.x);
    EXPECT_GE(r.y1 - r.y0, 5 * RESULTS_ROW_SIZE.y);
    const Rect2f d = FrameGetScreenRect(Dialog(DELVANE_SUMMARY_ID));
    EXPECT_LE(d.x0, r.x0);
    EXPECT_GE(d.x1, r.x1);
    EXPECT_LE(d.y0, r.y0);
    EXPECT_GE(d.y1, r.y1);
    // The pointer over the first event's row shows its tooltip; away, it goes.
    const uint32_t event = FrameGetChild(rows, 1);
    const Rect2f e = FrameGetScreenRect(event);
    MoveTo(1000, 700);
    Tick();
    // Moves to the middle of the row as it stands on the screen. The tooltip is a child frame that
    // exists while the pointer is over the row, so the checks ask whether the child is there and
    // not whether it is shown.
    MoveTo((e.x0 + e.x1) / 2, (e.y0 + e.y1) / 2);
    Tick();
    EXPECT_NE(FrameGetChild(event, RESULTS_ROW_TOOLTIP), 0u);
    MoveTo(1, 1);
    Tick();
    EXPECT_EQ(FrameGetChild(event, RESULTS_ROW_TOOLTIP), 0u);
}

}  // namespace DelvaneTestFile
