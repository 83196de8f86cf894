// The other panels' parts, one state at a time (UiDumpHudPanelsScene.h).

#include "tools/UiDump/UiDumpHudPanelsScene.h"

#include <atomic>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "Core/Common/Prop.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameInt.h"
#include "Engine/Text/TextDecode.h"
#include "Vara/Char/Cli/CharCliAchieve.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Guild/Cli/GldCliContext.h"
#include "Vara/Guild/GldFormat.h"
#include "Vara/Guild/GldGuild.h"
#include "Vara/Portal/Portal.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/Adventure/Adventure.h"
#include "Vara/Ui/Widgets/Credits/Credits.h"
#include "Vara/Ui/Widgets/Delvanes/Results/ResPR.h"
#include "Vara/Ui/Widgets/Delvanes/Results/ResultsRowList.h"
#include "Vara/Ui/Widgets/Dialog/DlgGuildMotd.h"
#include "Vara/Ui/Widgets/GuildDialog/GuildDialog.h"
#include "Vara/World/Instance/InsCliContext.h"
#include "tools/ContentServer/ContentSet.h"
#include "tools/UiDump/UiDumpAlertsScene.h"
#include "tools/UiDump/UiDumpDelvanesScene.h"

namespace UiDumpHudPanelsFile {

using namespace Ui;

// The time in milliseconds that the tween clock reads. It is set to 1000 for each scene and moves
// only in UiHudPanelsRun, so animations follow the steps and not the real time.
std::atomic<uint32_t> g_nowMs{1000};

// These ids tie the credits record to its strings: CreditsRecord names them and TEXTS gives their
// words, so both must use the same constants.
constexpr uint32_t CREDITS_TEXT_WIDE = 641990, CREDITS_TEXT_MAKERS = 641991;

// The strings every state shares. The save label is kept out, since its words depend on the state.
constexpr UiHudPanelsText TEXTS[] = {
    {GUILD_TEXT_TITLE, u"Guild"},
    {340353, u"Overview"},
    {GDM_TEXT_LITERAL, u"%str1%"},
    {GDM_TEXT_TAG, u"[%str1%]"},
    {GDM_TEXT_EDIT_MOTD, u"Edit message"},
    {DLG_GUILD_MOTD_TEXT_HINT, u"The guild's message of the day"},
    {CREDITS_TEXT_WIDE, u"With thanks to everyone who sailed the harbour's first season with us"},
    {CREDITS_TEXT_MAKERS, u"Made by"},
};
// Both save labels carry the same id, so a table takes just one of them; UiHudPanelsTexts chooses.
constexpr UiHudPanelsText SAVE_SHORT = {DLG_GUILD_MOTD_TEXT_SAVE, u"Save"};
constexpr UiHudPanelsText SAVE_WIDE = {
    DLG_GUILD_MOTD_TEXT_SAVE, u"Save the message and show it to every member of the guild as they log in"};

struct StateInfo {
    const char* name;
    const char* caption;
    uint32_t width, height;
};
// Indexed by UiHudPanelsState, so the order must follow the enum. A missing entry at the end would
// still compile and leave a null name and caption and a size of zero.
constexpr StateInfo STATES[UI_HUD_PANELS_STATES] = {
    {"result-rows",
     "the Delvane score rows of the second breakdown, revealed: the scale, an event of 5, -2 and 10, an event of one "
     "value, the bonus and the penalty",
     720, 300},
    {"result-rank",
     "the Delvane personal-rank page over the running season: the player's 9 points of best 15, raised to 11 by the "
     "server's ladder message",
     960, 400},
    {"mastery-tab", "the adventure prompt over the gull race's leaderboard, its mastery tab at 1/1 once the player holds "
                    "the mastery",
     720, 560},
    {"credits",
     "the credits held in place: a wide line, the makers beside their title, a list of one column, three columns with "
     "a nameless second",
     640, 220},
    {"motd", "the guild overview with the guild's message and the message editor its edit button opened", 720, 560},
    {"motd-wide", "the message editor with a save label wider than its box", 720, 560},
};

// A credits record in the content arena: a style-3 line; the makers beside
// their title; two names in columns 0; five crew names in columns 7, the
// second without its text.
namespace CR = ContentSchema::CreditsRecord;
// Needs the content arena started first, as BuildCredits does.
const void* CreditsRecord() {
    return UiCreditsRecord({
        {CR::ENTRY_TYPE_HEADING, UiCreditsHeading(CREDITS_TEXT_WIDE, 3)},
        {CR::ENTRY_TYPE_NAME_LIST, UiCreditsNames(CREDITS_TEXT_MAKERS, 1, {u"Ada Marsh", u"Bram Tidewell"})},
        {CR::ENTRY_TYPE_NAME_LIST, UiCreditsNames(0, 0, {u"Cora Vane", u"Dov Harrow"})},
        {CR::ENTRY_TYPE_NAME_LIST, UiCreditsNames(0, 7, {u"Eli", nullptr, u"Fen", u"Gus", u"Hal"})},
    });
}

// A breakdown as the instance context hands it over at a run's end.
InstanceClient::InstanceBreakdown Breakdown(std::initializer_list<std::pair<uint32_t, std::vector<int32_t>>> events,
                                            int32_t scale, int32_t bonus, int32_t penalty) {
    InstanceClient::InstanceBreakdown breakdown;
    for (const auto& [label, values] : events) {
        InstanceClient::InstanceEventScore& event = breakdown.eventScores.New();
        event.first = label;
        event.second = 1;
        // A negative score keeps its bits in the unsigned array: -2 is stored as 4294967294 and
        // reads as -2 again once cast back to int32_t.
        for (int32_t v : values)
            event.values.Add(static_cast<uint32_t>(v));
    }
    // The penalty is passed as a negative number and therefore added. For a scale of 1480, a bonus
    // of 40 and a penalty of -60 the totals are 1480, 1440, 40, -60 and 1420. They come from the
    // arguments alone; the events' values are not summed.
    const int32_t totals[5] = {scale, scale - bonus, bonus, penalty, scale + penalty};
    // Copies the bytes of five 32-bit numbers, so the breakdown's totals must keep this order and
    // have room for all 20 bytes.
    std::memcpy(breakdown.totals, totals, sizeof totals);
    return breakdown;
}

// The guild's id, built the same way on each call: creating the guild, joining the player to it
// and removing it all depend on equal values.
Guid NightWatch() {
    Guid id{};
    reinterpret_cast<uint8_t*>(&id)[0] = 7;
    return id;
}

// What a state made beyond its frames, undone with it.
struct Live {
    // Held by value, so the property slot that points here has to be restored before this struct
    // is deleted.
    InstanceClient::CContext instance;
    void* savedInstance = nullptr;
    // Made by the character context and given back to it through PlayerRemove, not deleted here.
    CharClient::CPlayer* player = nullptr;
    UiDelvanesSeason* season = nullptr;
    bool guild = false, leaderboard = false;
};
// Only one scene can be live at a time: a build replaces this pointer without undoing the scene
// before.
Live* s_live = nullptr;

// Makes a player and puts it in control, for the states that read the controlled player. It is
// noted in live so that the destroy can remove it; without a character context the result is null
// and nothing is noted.
CharClient::CPlayer* ControlledPlayer(Live& live) {
    CharClient::CContext* characters = CharClientContext();
    if (!characters)
        return nullptr;
    live.player = characters->PlayerCreate(1, u"Tamsin", Guid{}, 0);
    characters->SetControlledPlayer(live.player);
    return live.player;
}

uint32_t BuildRows(Live& live, uint32_t page) {
    // The slot's former value is kept and this scene's context put in before the list is created,
    // so a list that looks up the instance context while being made finds the one that will send
    // the breakdowns.
    live.savedInstance = PropContextGetSafe()->slots[PROP_SLOT_INSTANCE_CLIENT];
    PropSet(PROP_SLOT_INSTANCE_CLIENT, &live.instance);
    const uint32_t list = FrameCreate(page, 0x30, 1, TCtlInstance<Delvanes::ResultsRowList>::Proc, nullptr);
    // Sends a breakdown to the context's listeners instead of calling the list, so the list is
    // filled by the same route as in a run.
    const auto tell = [&](const InstanceClient::InstanceBreakdown& breakdown) {
        live.instance.DungeonListeners().Notify(&InstanceClient::IInfiniteDungeonNotify::OnBreakdown, breakdown);
    };
    // A first run's breakdown, then the next run's, which the same list
    // shows in place of the first's rows.
    tell(Breakdown({{1, {250, 250, 250}}, {2, {500}}, {3, {100}}}, 1250, 500, -250));
    tell(Breakdown({{4, {5, -2, 10}}, {5, {30}}}, 1480, 40, -60));
    // The reveal starts after the second breakdown, so it works on the rows that stay.
    if (auto* rows = static_cast<Delvanes::ResultsRowList*>(FrameGetInstance(list)))
        rows->StartReveal(0.3f);
    return list;
}

// The personal-rank page as the summary makes it, beside its rows.
uint32_t BuildRank(Live& live, uint32_t page) {
    // The season is stored as soon as it starts, so the destroy stops it whatever becomes of the
    // frame.
    if (!(live.season = UiDelvanesSeasonStart()))
        return 0;
    CtlCreateParam param{nullptr, 0};
    return FrameCreate(page, 0x30 | FRAME_STYLE_INSTANCE_PRESET, 1, TCtlInstance<Delvanes::ResPR>::Proc, &param);
}

uint32_t BuildMasteryTab(Live& live, uint32_t page) {
    const void* board = UiAlertsLoadLeaderboard();
    // Set before the result is checked, so the unload also follows a load that gave no board.
    live.leaderboard = true;
    if (!board)
        return 0;
    // The server's done bit of the gull race's mastery.
    if (CharClient::CPlayer* player = ControlledPlayer(live))
        player->GetAchievementMgr().SetDoneBit(CONTENT_SET_ACHIEVEMENT_GULL_MASTER);
    // Opened after the done bit is set, so the mastery tab can count it from its first display.
    return AdvPromptOpen(page, 1, ADV_MODE_DIALOG, nullptr, board);
}

uint32_t BuildCredits(uint32_t page, Coord2f size) {
    if (!ContentArenaStartup())
        return 0;
    const uint32_t roll = FrameCreate(page, 0, 1, CreditsProc, nullptr);
    // The roll gets its size before the record, so the entries are made in a roll that already has
    // its width.
    FrameSetPosSize(roll, Coord2f{0, 0}, size);
    if (auto* credits = static_cast<Credits*>(FrameGetInstance(roll)))
        credits->SetCredits(CreditsRecord(), true);
    return roll;
}

uint32_t BuildMotd(Live& live, uint32_t page, Coord2f size) {
    GuildClient::CContext* guilds = GuildClientContext();
    // The player is made even if there is no guild context; live holds it, so the early return
    // leaves nothing behind.
    CharClient::CPlayer* player = ControlledPlayer(live);
    if (!guilds || !player)
        return 0;
    // Raised just before the guild is created; the destroy removes the guild only when this is
    // set.
    live.guild = true;
    GuildClient::CGuild* guild = guilds->FindOrCreateGuild(NightWatch());
    guild->SetNameAndTag(u"Night Watch", u"NW");
    // The message as the guild's data carries it: version, author, text.
    guild->OnAppData(Guild::KEY_MOTD, "1;00000000-0000-0000-0000-000000000000;Hall upkeep on Friday: bring pelts.");
    // Joins the player to the guild by its id. The guild already has its name and message, and the
    // dialog comes last, so the window opens over complete data.
    player->SetSecondId(NightWatch());
    const uint32_t dialog =
        CtlDialogCreate(page, CTL_DIALOG_STYLE_TITLE | CTL_DIALOG_STYLE_CLOSE, 1, 0, GuildDialogProc, nullptr);
    // Leaves a margin of 10 on each side: a page of 720 by 560 gives a dialog of 700 by 540.
    FrameSetPosSize(dialog, Coord2f{10, 10}, Coord2f{size.x - 20, size.y - 20});
    return dialog;
}

}  // namespace UiDumpHudPanelsFile


const UiHudPanelsText* UiHudPanelsTexts(UiHudPanelsState state, size_t* count) {
    // The returned pointer refers to this table, which the next call refills; a caller must copy
    // the entries before asking for another state's.
    static std::vector<UiHudPanelsText> table;
    table.assign(std::begin(UiDumpHudPanelsFile::TEXTS), std::end(UiDumpHudPanelsFile::TEXTS));
    size_t alerts = 0;
    const UiAlertsText* more = UiAlertsTexts(&alerts);
    for (size_t i = 0; i < alerts; ++i)
        table.push_back(UiHudPanelsText{more[i].id, more[i].text});
    const UiDelvanesText* season = nullptr;
    for (uint32_t i = 0, n = UiDelvanesTexts(&season); i < n; ++i)
        table.push_back(UiHudPanelsText{season[i].id, season[i].text});
    // The only entry that depends on the state.
    table.push_back(state == UI_HUD_PANELS_MOTD_WIDE ? UiDumpHudPanelsFile::SAVE_WIDE : UiDumpHudPanelsFile::SAVE_SHORT);
    *count = table.size();
    return table.data();
}

void UiHudPanelsStartup() {
    UiAlertsStartup();
    // The initializer of a static local runs once, so the comma expression calls the four startups
    // in this order on the first call and skips them afterwards. UiAlertsStartup above is called
    // each time.
    static const bool started = (PortalModelStartup(), PortalClientContextStartup(), GldCliContextStartup(),
                                 CharCliContextStartup(), true);
    (void)started;
}

// The enum's end value, which an empty scene carries, and anything above it give "none" instead of
// reading past the table.
const char* UiHudPanelsStateName(UiHudPanelsState state) {
    return state < UI_HUD_PANELS_STATES ? UiDumpHudPanelsFile::STATES[state].name : "none";
}
const char* UiHudPanelsStateCaption(UiHudPanelsState state) {
    return state < UI_HUD_PANELS_STATES ? UiDumpHudPanelsFile::STATES[state].caption : "";
}
void UiHudPanelsPageSize(UiHudPanelsState state, uint32_t* width, uint32_t* height) {
    *width = state < UI_HUD_PANELS_STATES ? UiDumpHudPanelsFile::STATES[state].width : 0;
    *height = state < UI_HUD_PANELS_STATES ? UiDumpHudPanelsFile::STATES[state].height : 0;
}

// Sets up the clock, the shared state and the page before the state's own builder, which uses
// them. A builder that cannot get what it needs returns 0, and that becomes the scene's frame.
// Each build must be paired with UiHudPanelsSceneDestroy before the next.
UiHudPanelsScene UiHudPanelsSceneBuild(UiHudPanelsState state) {
    UiHudPanelsScene scene;
    scene.state = state;
    // Reset before any frame is made, so each state starts its animations at the same time and
    // dumps alike whatever ran before it.
    UiDumpHudPanelsFile::g_nowMs = 1000;
    // The lambda captures nothing and reads the file's clock, so it stays valid after this
    // function returns, until the destroy takes it out.
    FrameSetTweenClock([] { return UiDumpHudPanelsFile::g_nowMs.load(); });
    UiDumpHudPanelsFile::s_live = MemNew<UiDumpHudPanelsFile::Live>(MemCategoryGetUI());
    uint32_t w = 0, h = 0;
    UiHudPanelsPageSize(state, &w, &h);
    const Coord2f size{static_cast<float>(w), static_cast<float>(h)};
    scene.page = FrameCreate(FrameGetRootId(), 0, 61, nullptr, nullptr);
    FrameSetPosSize(scene.page, Coord2f{0, 0}, size);
    switch (state) {
        case UI_HUD_PANELS_RESULT_ROWS: {
            scene.frame = UiDumpHudPanelsFile::BuildRows(*UiDumpHudPanelsFile::s_live, scene.page);
            const Coord2f rows = FrameMeasureOrZero(scene.frame, size);
            // Centres the list at its measured size. A list measuring 400 by 120 on the page of
            // 720 by 300 would stand at 160, 90.
            FrameSetPosSize(scene.frame, Coord2f{(size.x - rows.x) / 2, (size.y - rows.y) / 2}, rows);
            break;
        }
        case UI_HUD_PANELS_RESULT_RANK: {
            scene.frame = UiDumpHudPanelsFile::BuildRank(*UiDumpHudPanelsFile::s_live, scene.page);
            const Coord2f rank = FrameMeasureOrZero(scene.frame, size);
            FrameSetPosSize(scene.frame, Coord2f{(size.x - rank.x) / 2, (size.y - rank.y) / 2}, rank);
            // The page shown a while, then the server's word of two more points.
            UiHudPanelsRun(0.5f);
            // Passes the best score of 15 unchanged and the points raised from 9 to 11. Coming
            // after the half second, it reaches a page that already shows the old standing.
            UiDelvanesSeasonProgress(UiDumpHudPanelsFile::s_live->season, 15, 11);
            break;
        }
        case UI_HUD_PANELS_MASTERY_TAB: scene.frame = UiDumpHudPanelsFile::BuildMasteryTab(*UiDumpHudPanelsFile::s_live, scene.page); break;
        case UI_HUD_PANELS_CREDITS: scene.frame = UiDumpHudPanelsFile::BuildCredits(scene.page, size); break;
        case UI_HUD_PANELS_MOTD:
        case UI_HUD_PANELS_MOTD_WIDE: {
            scene.frame = UiDumpHudPanelsFile::BuildMotd(*UiDumpHudPanelsFile::s_live, scene.page, size);
            // The edit button pressed as the player presses it.
            const uint32_t main = FrameGetChild(CtlDialogGetPageFrame(scene.frame), Ui::GUILD_CHILD_PAGE);
            // Gives the overview time to make its children before the edit button is looked up.
            UiHudPanelsRun(0.5f);
            // Without the button no click is sent, no editor opens, and the dump says so.
            if (const uint32_t edit = FrameGetChild(main, Ui::GDM_CHILD_EDIT_MOTD))
                FrameNotify(edit, CTL_BTN_NOTIFY_CLICKED, 0, nullptr);
            break;
        }
        case UI_HUD_PANELS_STATES: break;
    }
    return scene;
}

void UiHudPanelsRun(float seconds) {
    // A time that is no multiple of the step is rounded up: 0.12 seconds takes three steps, at 0,
    // 0.05 and 0.10, and moves the clock by 150 ms. Zero seconds takes none.
    for (float t = 0; t < seconds; t += 0.05f) {
        // The clock moves first and the text engine next, so the frame update sees the new time
        // and the text that has arrived. The 50 ms here and the 0.05 seconds given to the frames
        // must stay equal.
        UiDumpHudPanelsFile::g_nowMs += 50;
        TextAdvance(1);
        FrameUpdate(0.05f, 0, 0);
    }
}

// Takes the frames down first and then what they read, since the panels refer to the contexts'
// guild, player, season and instance.
void UiHudPanelsSceneDestroy(UiHudPanelsScene* scene) {
    FrameDestroyIfValid(scene->page);
    // An update of no time lets the frame engine finish what it left for its update while those
    // contexts still exist.
    FrameUpdate(0, 0, 0);
    if (UiDumpHudPanelsFile::Live* live = UiDumpHudPanelsFile::s_live) {
        if (live->guild)
            if (GuildClient::CContext* guilds = GuildClientContext())
                guilds->RemoveGuild(UiDumpHudPanelsFile::NightWatch());
        if (live->player)
            if (CharClient::CContext* characters = CharClientContext()) {
                // Control is cleared before the player is removed, so the context does not keep a
                // removed player as the controlled one.
                characters->SetControlledPlayer(nullptr);
                characters->PlayerRemove(live->player);
            }
        UiDelvanesSeasonStop(live->season);
        if (live->leaderboard)
            UiAlertsUnloadLeaderboard();
        // The second test covers a slot that was null before BuildRows: the saved value alone
        // would look as if nothing had been replaced, and the slot would go on pointing into the
        // deleted struct. In the other states both tests fail unless the slot holds this context,
        // and the slot is left alone.
        if (live->savedInstance || PropContextGetSafe()->slots[PROP_SLOT_INSTANCE_CLIENT] == &live->instance)
            PropSet(PROP_SLOT_INSTANCE_CLIENT, live->savedInstance);
        // Deleted after the slot is restored, because the instance context is part of it.
        MemDelete(live);
        UiDumpHudPanelsFile::s_live = nullptr;
    }
    // Takes out the clock the build installed, so later frames no longer read this file's stopped
    // time.
    FrameSetTweenClock(nullptr);
    *scene = UiHudPanelsScene{};
}
