// The waypoint travel confirmation through the dialog manager on a scene
// frame: the cost against the wallet, the warnings, whose guild hall, and
// what the travel button sends.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Scenes/ScnDialogManager.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Ui/Widgets/Dialog/DlgWaypointConfirmation.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace DlgWaypointTestFile {

// Opens the waypoint confirmation in a dialog manager on a test scene and replaces everything it
// asks of the game with lambdas over one global World. A test fills g_world, calls Open, inspects
// the page's children by their codes, and clicks one. Cost questions and travel requests land as
// strings in g_world.sent, in order, so the log shows both what was asked and what was sent. World
// must be filled before Open, since the page takes its facts from the sources as it comes up.
constexpr uint32_t CODES_FIRST = 300050, CODES_TERM = 400050;
// The values only need to differ from each other; HALL_MAP is the one map for which the guild
// source below has entries.
constexpr uint32_t POI = 77, HERE = 10, HALL_MAP = 20, INSTANCE_MAP = 30;

// Two map definitions stand for themselves by address.
inline const char g_hereDef = 0, g_hallDef = 0, g_instanceDef = 0, g_poiDef = 0;

struct World {
    // The members are the definition's address, the map id, the type and the flags. By default
    // current map and destination are the same, with no flag set, which gives plain travel without
    // a warning.
    DlgWaypointMap current{&g_hereDef, HERE, 5, 0};
    DlgWaypointMap destination{&g_hereDef, HERE, 5, 0};
    uint32_t cost = 0;
    uint64_t coins = 0;
    bool alive = true;
    std::vector<DlgWaypointGuild> guilds;
    // An index into guilds, negative for none; the source uses it unchecked, so it must lie below
    // guilds.size().
    int represented = -1;
    // Holds entries such as "cost 77", "133 77" or "134 77 guild 3"; cost questions count as
    // entries too.
    std::vector<std::string> sent;
    // The point's coded name (none by default).
    const char16_t* name = nullptr;
};
inline World g_world;
// Set only while a manager lives; SceneProc has no other way to reach it.
inline ScnDialogManager* g_scene = nullptr;

// Puts n in the last byte of an otherwise zero id, where the travelToHall lambda reads it back for
// the log.
Guid GuildId(uint8_t n) {
    Guid id{};
    id.data4[7] = n;
    return id;
}

// Forwards the destroying notice of a child dialog, so that the manager can let go of it, before
// the default handling.
void SceneProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_NOTIFY && g_scene) {
        const auto* record = static_cast<const FrameNotifyRecord*>(in);
        if (record->notifyId == FRAME_NOTIFY_DESTROYING)
            g_scene->OnDialogDestroyed(record->childCode, record->frameId);
    }
    FrameDefaultProc(hdr, in, out);
}

class DlgWaypointTest : public UiCtlTest {
protected:
    void SetUp() override {
        UiCtlTest::SetUp();
        // The world is global, so each test starts from the defaults here and not from what the
        // last one left.
        g_world = World{};
        DlgWaypointSources sources;
        // The lambdas read g_world when they are called, so a test can still change it after
        // SetUp.
        sources.currentMap = [](DlgWaypointMap* out) { *out = g_world.current; };
        // Ignores the definition it is given and answers POI for any address; the tests vary only
        // the destination and the name.
        sources.point = [](const void*, DlgWaypointPoint* out) {
            out->id = POI;
            out->map = g_world.destination;
            out->name = TextCoded{g_world.name};
        };
        sources.alive = [] { return g_world.alive; };
        // Logs the question as well as answering it, so a test can tell how often the cost was
        // asked and whether as a revive.
        sources.travelCost = [](uint32_t poi, bool revive) {
            g_world.sent.push_back("cost " + std::to_string(poi) + (revive ? " revive" : ""));
            return g_world.cost;
        };
        sources.coins = [] { return g_world.coins; };
        // Walks the guilds by the caller's cursor, one per call: from 0, three guilds move it to
        // 1, 2 and 3, and the fourth call returns false. Another map returns false at once and
        // leaves cursor and out alone.
        sources.nextGuildForMap = [](uint32_t mapId, uint32_t* cursor, DlgWaypointGuild* out) {
            if (mapId != HALL_MAP || *cursor >= g_world.guilds.size())
                return false;
            *out = g_world.guilds[(*cursor)++];
            return true;
        };
        sources.representedGuild = [](Guid* out) {
            if (g_world.represented < 0)
                return false;
            *out = g_world.guilds[static_cast<size_t>(g_world.represented)].id;
            return true;
        };
        // The leading number separates the two requests in the log: 133 is plain travel, 134
        // carries a guild.
        sources.travel = [](uint32_t poi) {
            g_world.sent.push_back("133 " + std::to_string(poi));
            return true;
        };
        sources.travelToHall = [](uint32_t poi, const Guid& guild) {
            g_world.sent.push_back("134 " + std::to_string(poi) + " guild " + std::to_string(guild.data4[7]));
            return true;
        };
        DlgWaypointSetSources(sources);
        ScnDialogKindSetPanel(DLG_WAYPOINT_SLOT,
                              ScnDialogPanel{DlgWaypointConfirmationProc, DlgWaypointConfirmationPageOp});
        m_sceneFrame = FrameCreate(m_parent, 0, 7, SceneProc, nullptr);
        m_scene = MemNew<ScnDialogManager>(MemCategoryGetUI());
        g_scene = m_scene;
        m_scene->Initialize(m_sceneFrame, CODES_FIRST, CODES_TERM, 200011);
        m_scene->SetDialogArea(Rect2f{0, 0, 1024, 768});
    }
    // The scene frame goes first, while the manager can still take the notices of its dialogs;
    // then the global is cleared and the manager deleted. Panels and sources are global, so they
    // are emptied too.
    void TearDown() override {
        FrameDestroyIfValid(m_sceneFrame);
        g_scene = nullptr;
        MemDelete(std::exchange(m_scene, nullptr));
        ScnDialogKindClearPanels();
        DlgWaypointSetSources({});
        UiCtlTest::TearDown();
    }
    // The dialog manager opens the dialog as the map would; its page.
    uint32_t Open() {
        ScnDialogArgs args;
        // The point travels as a bare address in the first argument.
        args.a = reinterpret_cast<uintptr_t>(&g_poiDef);
        EXPECT_TRUE(Ui::DialogManagerGet()->Open(DLG_WAYPOINT_SLOT, args));
        // Opening takes the slot, looking up the frame takes the dialog id.
        const uint32_t dialog = m_scene->GetDialogFrame(DLG_WAYPOINT_DIALOG);
        EXPECT_NE(dialog, 0u);
        for (int i = 0; i < 10; ++i)
            Step(0.05f);
        return dialog ? CtlDialogGetPageFrame(dialog) : 0;
    }
    // Not a plain query: it first runs three seconds (60 steps of 0.05) for the closing to finish.
    // Both the scene's frame and the dialog manager's record must then be gone.
    bool Closed() {
        for (int i = 0; i < 60; ++i)
            Step(0.05f);
        return !m_scene->GetDialogFrame(DLG_WAYPOINT_DIALOG) &&
               !Ui::DialogManagerGet()->IsDialogOpen(DLG_WAYPOINT_DIALOG);
    }
    // Returns nothing because ASSERT needs a void function; a missing child ends only this helper,
    // and the test goes on.
    void ClickChild(uint32_t page, uint32_t code) {
        const uint32_t frame = FrameGetChild(page, code);
        ASSERT_NE(frame, 0u) << code;
        const Rect2f r = FrameGetScreenRect(frame);
        const float x = (r.x0 + r.x1) / 2, y = (r.y0 + r.y1) / 2;
        // The pointer first goes elsewhere, so that the move onto the child is a real entry even
        // if it already stood there.
        MoveTo(1000, 700);
        Step(0.02f);
        MoveTo(x, y);
        Step(0.02f);
        Click(x, y);
        Step(0);
    }
    // The child's coded text begins with the text id's code.
    static bool Leads(uint32_t frame, uint32_t textId) {
        // Compares only the beginning, because parameters such as the point's name follow the id's
        // code. The length check comes first and keeps the compare inside the shown text; an empty
        // text gives false.
        TArray<char16_t> shown, id;
        CtlTextGetCodedText(frame, &shown);
        TextSetBufferStr(&id, textId);
        const size_t length = std::char_traits<char16_t>::length(id.Data());
        return shown.Count() > length && !std::memcmp(shown.Data(), id.Data(), length * sizeof(char16_t));
    }
    // Codes come out in ascending order, the halls' code included, so expected lists must be
    // written in that order.
    static std::vector<uint32_t> Children(uint32_t page) {
        std::vector<uint32_t> codes;
        for (uint32_t code = 0; code <= DLG_WAYPOINT_CHILD_HALLS; ++code)
            if (FrameGetChild(page, code))
                codes.push_back(code);
        return codes;
    }
    uint32_t m_sceneFrame = 0;
    ScnDialogManager* m_scene = nullptr;
};

// A cost above the coins disables travel, an equal one does not: 250 against 100 is refused, 250
// against 250 allowed. A cost of 0 drops the meter and changes the line, and a character not alive
// gets the revive wording of either line.
TEST_F(DlgWaypointTest, TheCostLineAndTheTravelButtonFollowTheCostTheWalletAndTheLifeState) {
    struct Case {
        uint32_t cost;
        uint64_t coins;
        bool alive;
        uint32_t line;
        bool meter, enabled;
        const char* asked;
    };
    const Case cases[] = {
        {250, 100, true, DLG_WAYPOINT_TEXT_COST, true, false, "cost 77"},  // more than the wallet holds
        {250, 250, true, DLG_WAYPOINT_TEXT_COST, true, true, "cost 77"},
        {250, 900, false, DLG_WAYPOINT_TEXT_COST_REVIVE, true, true, "cost 77 revive"},
        {0, 0, true, DLG_WAYPOINT_TEXT_FREE, false, true, "cost 77"},
        {0, 0, false, DLG_WAYPOINT_TEXT_FREE_REVIVE, false, true, "cost 77 revive"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        g_world.cost = c.cost, g_world.coins = c.coins, g_world.alive = c.alive;
        // Leaves only this opening's entries, so the comparison below also proves that the cost is
        // asked exactly once.
        g_world.sent.clear();
        const uint32_t page = Open();
        EXPECT_TRUE(Leads(FrameGetChild(page, DLG_WAYPOINT_CHILD_COST_TEXT), c.line));
        EXPECT_EQ(FrameGetChild(page, DLG_WAYPOINT_CHILD_COST) != 0, c.meter);
        ASSERT_NE(FrameGetChild(page, DLG_WAYPOINT_CHILD_TRAVEL), 0u);
        EXPECT_EQ(FrameIsEnabled(FrameGetChild(page, DLG_WAYPOINT_CHILD_TRAVEL)), c.enabled);
        EXPECT_EQ(g_world.sent, std::vector<std::string>{c.asked});
        // The buttons stand side by side under the column, travel first.
        EXPECT_LT(FrameGetScreenRect(FrameGetChild(page, DLG_WAYPOINT_CHILD_TRAVEL)).x1,
                  FrameGetScreenRect(FrameGetChild(page, DLG_WAYPOINT_CHILD_CANCEL)).x0 + 0.01f);
        EXPECT_NEAR(FrameGetNativeSize(page).x, 400, 0.01f);
        // Clears the way for the next case, which opens the same dialog again.
        FrameDestroy(m_scene->GetDialogFrame(DLG_WAYPOINT_DIALOG));
    }
}

// One dialog a test: a second dialog made in the same frame tree after the
// first went takes no click in this fixture.
TEST_F(DlgWaypointTest, CancelClosesAndSendsNothing) {
    ClickChild(Open(), DLG_WAYPOINT_CHILD_CANCEL);
    EXPECT_TRUE(Closed());
    // The one entry comes from opening; cancelling adds none.
    EXPECT_EQ(g_world.sent, std::vector<std::string>{"cost 77"});
}

TEST_F(DlgWaypointTest, TravelSendsThePlainRequest) {
    ClickChild(Open(), DLG_WAYPOINT_CHILD_TRAVEL);
    EXPECT_TRUE(Closed());
    // The order shows the cost asked on opening and the request sent on the click, without a
    // guild.
    EXPECT_EQ(g_world.sent, (std::vector<std::string>{"cost 77", "133 77"}));
}

// The warning is about what is left behind: the current map's flag or type brings it, and a
// destination on the same map takes it away. Entering an instance from a plain map gives none.
TEST_F(DlgWaypointTest, TheWarningFollowsTheCurrentAndTheDestinationMap) {
    struct Case {
        DlgWaypointMap current, destination;
        uint32_t warning;  // 0: none
    };
    const DlgWaypointMap flagged{&g_hereDef, HERE, 5, DLG_WAYPOINT_MAP_FLAG_0};
    const DlgWaypointMap plain{&g_hallDef, HALL_MAP, 5, 0};
    const DlgWaypointMap instance{&g_instanceDef, INSTANCE_MAP, DLG_WAYPOINT_MAP_TYPE_INSTANCE, 0};
    const Case cases[] = {
        {flagged, plain, DLG_WAYPOINT_TEXT_WARN_FLAG_0},
        {flagged, flagged, 0},
        {instance, plain, DLG_WAYPOINT_TEXT_WARN_INSTANCE},
        {instance, instance, 0},  // within the same instance
        {plain, instance, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.warning);
        g_world.current = c.current, g_world.destination = c.destination;
        const uint32_t page = Open();
        const uint32_t warning = FrameGetChild(page, DLG_WAYPOINT_CHILD_WARNING);
        EXPECT_EQ(warning != 0, c.warning != 0);
        // Guarded because a missing warning has no text to read; whether it should exist was
        // checked just before.
        if (warning) {
            EXPECT_TRUE(Leads(warning, c.warning));
        }
        FrameDestroy(m_scene->GetDialogFrame(DLG_WAYPOINT_DIALOG));
    }
}

// With no guilds the source returns false at its first call, so there is no hall to travel to: the
// page keeps cancel and the cost line and has neither a travel button nor a list.
TEST_F(DlgWaypointTest, AGuildHallWithoutGuildHasTheRedLineAndNoTravel) {
    g_world.destination = DlgWaypointMap{&g_hallDef, HALL_MAP, 5, DLG_WAYPOINT_MAP_FLAG_HALL};
    const uint32_t page = Open();
    EXPECT_EQ(Children(page), (std::vector<uint32_t>{DLG_WAYPOINT_CHILD_CANCEL, DLG_WAYPOINT_CHILD_COST_TEXT,
                                                     DLG_WAYPOINT_CHILD_NO_HALL}));
    EXPECT_TRUE(Leads(FrameGetChild(page, DLG_WAYPOINT_CHILD_NO_HALL), DLG_WAYPOINT_TEXT_NO_HALL));
}

TEST_F(DlgWaypointTest, OneGuildHallIsTheTargetAndTheTravelTakesItsGuild) {
    g_world.destination = DlgWaypointMap{&g_hallDef, HALL_MAP, 5, DLG_WAYPOINT_MAP_FLAG_HALL};
    // A single entry needs no choice, so no list appears and travel carries guild 3 straight away.
    g_world.guilds = {{GuildId(3), nullptr}};
    const uint32_t page = Open();
    EXPECT_EQ(FrameGetChild(page, DLG_WAYPOINT_CHILD_HALLS), 0u);
    EXPECT_TRUE(Leads(FrameGetChild(page, DLG_WAYPOINT_CHILD_COST_TEXT), DLG_WAYPOINT_TEXT_FREE));
    ClickChild(page, DLG_WAYPOINT_CHILD_TRAVEL);
    EXPECT_TRUE(Closed());
    // Only the last entry is looked at, since the cost question may stand before it.
    EXPECT_EQ(g_world.sent.back(), "134 77 guild 3");
}

// The cost line names the point, or for a single guild hall the hall's
// target text with the point and the guild.
TEST_F(DlgWaypointTest, TheCostLineNamesThePointAndTheHallItsGuild) {
    // This text shows just its parameter, which lets the lambda below wrap any literal as coded
    // text.
    m_strings.Set(0, 49787, u"%str1%");
    m_strings.Set(0, DLG_WAYPOINT_TEXT_COST, u"Travel to %str1% for");
    m_strings.Set(0, DLG_WAYPOINT_TEXT_FREE, u"Travel to %str1%");
    m_strings.Set(0, DLG_WAYPOINT_TEXT_HALL_TARGET, u"%str1% of %str2%");
    const auto literal = [](const char16_t* text) {
        TArray<char16_t> coded;
        TextSetBufferStrWithParams(&coded, 49787, {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral{text})});
        return coded;
    };
    // g_world takes only the raw pointers, so these arrays must live as long as a dialog may read
    // them.
    const TArray<char16_t> point = literal(u"Mill Gate"), guild = literal(u"Night Watch");
    g_world.name = point.Data();
    struct Case {
        bool hall;
        uint32_t cost;
        const char16_t* shown;
    };
    // In the hall case the texts nest: "%str1% of %str2%" becomes "Mill Gate of Night Watch",
    // which then fills the %str1% of the free line.
    const Case cases[] = {
        {false, 250, u"Travel to Mill Gate for"},
        {false, 0, u"Travel to Mill Gate"},
        {true, 0, u"Travel to Mill Gate of Night Watch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hall);
        g_world.cost = c.cost, g_world.coins = 1000;
        g_world.destination = c.hall ? DlgWaypointMap{&g_hallDef, HALL_MAP, 5, DLG_WAYPOINT_MAP_FLAG_HALL}
                                     : DlgWaypointMap{&g_hereDef, HERE, 5, 0};
        // Set in the plain cases too, where it has no effect: the guild source answers only for
        // HALL_MAP.
        g_world.guilds = {{GuildId(3), guild.Data()}};
        const uint32_t page = Open();
        // Must come before the read, which takes the decoded text and not the coded one.
        Decode();
        TArray<char16_t> shown;
        CtlTextGetDecodedText(FrameGetChild(page, DLG_WAYPOINT_CHILD_COST_TEXT), &shown);
        // Stops before the string is built from the array's data, which an empty array may not
        // have.
        ASSERT_NE(shown.Count(), 0u);
        EXPECT_EQ(std::u16string(shown.Data()), c.shown);
        FrameDestroy(m_scene->GetDialogFrame(DLG_WAYPOINT_DIALOG));
    }
}

TEST_F(DlgWaypointTest, SeveralHallsWaitForAChoice) {
    g_world.destination = DlgWaypointMap{&g_hallDef, HALL_MAP, 5, DLG_WAYPOINT_MAP_FLAG_HALL};
    g_world.guilds = {{GuildId(3), nullptr}, {GuildId(4), nullptr}, {GuildId(5), nullptr}};
    const uint32_t page = Open();
    const uint32_t list = FrameGetChild(page, DLG_WAYPOINT_CHILD_HALLS);
    ASSERT_NE(list, 0u);
    // -1 means that nothing is chosen, and travel stays disabled until that changes.
    EXPECT_EQ(DlgWaypointConfirmationGetSelection(page), -1);
    EXPECT_FALSE(FrameIsEnabled(FrameGetChild(page, DLG_WAYPOINT_CHILD_TRAVEL)));
    // Indexes count from 0 in the order of the guild source, so 2 is the third entry, guild 5.
    CtlDropListSetSelection(list, 2);
    Step(0);
    EXPECT_TRUE(FrameIsEnabled(FrameGetChild(page, DLG_WAYPOINT_CHILD_TRAVEL)));
    ClickChild(page, DLG_WAYPOINT_CHILD_TRAVEL);
    EXPECT_TRUE(Closed());
    EXPECT_EQ(g_world.sent.back(), "134 77 guild 5");
}

// The represented guild is preselected: index 1 of 3, 4, 5 is guild 4, and travel is enabled
// without touching the list.
TEST_F(DlgWaypointTest, TheRepresentedGuildStandsChosen) {
    g_world.destination = DlgWaypointMap{&g_hallDef, HALL_MAP, 5, DLG_WAYPOINT_MAP_FLAG_HALL};
    g_world.guilds = {{GuildId(3), nullptr}, {GuildId(4), nullptr}, {GuildId(5), nullptr}};
    g_world.represented = 1;
    const uint32_t page = Open();
    EXPECT_EQ(DlgWaypointConfirmationGetSelection(page), 1);
    EXPECT_TRUE(FrameIsEnabled(FrameGetChild(page, DLG_WAYPOINT_CHILD_TRAVEL)));
    ClickChild(page, DLG_WAYPOINT_CHILD_TRAVEL);
    EXPECT_TRUE(Closed());
    EXPECT_EQ(g_world.sent.back(), "134 77 guild 4");
}

// When current map and destination are the same hall, its flag and the two guilds no longer
// matter: no list, no missing-hall line, and the request is 133 without a guild.
TEST_F(DlgWaypointTest, AHallOnTheCurrentMapIsPlainTravel) {
    const DlgWaypointMap hall{&g_hallDef, HALL_MAP, 5, DLG_WAYPOINT_MAP_FLAG_HALL};
    g_world.current = hall, g_world.destination = hall;
    g_world.guilds = {{GuildId(3), nullptr}, {GuildId(4), nullptr}};
    const uint32_t page = Open();
    EXPECT_EQ(FrameGetChild(page, DLG_WAYPOINT_CHILD_HALLS), 0u);
    EXPECT_EQ(FrameGetChild(page, DLG_WAYPOINT_CHILD_NO_HALL), 0u);
    ClickChild(page, DLG_WAYPOINT_CHILD_TRAVEL);
    EXPECT_TRUE(Closed());
    EXPECT_EQ(g_world.sent.back(), "133 77");
}

}  // namespace DlgWaypointTestFile
