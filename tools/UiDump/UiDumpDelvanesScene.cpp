// The Delvane panels' states (UiDumpDelvanesScene.h).

#include "tools/UiDump/UiDumpDelvanesScene.h"

#include <cstring>
#include <iterator>
#include <map>
#include <vector>

#include "Core/Basics/Str.h"
#include "Core/Common/Prop.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Frame/Frame.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliCurrency.h"
#include "Vara/Char/Cli/CharCliLadder.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentConfig.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Scenes/ScnDialogManager.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Ui/Widgets/Delvanes/Delvanes.h"
#include "Vara/Ui/Widgets/Dialog/DlgGemPurchaseConfirmation.h"
#include "Vara/World/Instance/InsCliContext.h"
#include "Vara/World/Instance/InsConst.h"
#include "Vara/World/Season/SeasonContext.h"

namespace UiDumpDelvanesFile {

using namespace Ui::Delvanes;

// Stands in for the game around the Delvane panels, so that one panel at a time can be opened and
// run without a server. UiDelvanesSceneBuild puts a Live object's contexts, wallet and tables
// where the panels look for them, sets the sources and then creates the panel. UiDelvanesSceneRun
// drives the caller's frame step, and UiDelvanesSceneDestroy removes the panel before the data
// under it. s_live holds the one open scene, so builds and destroys must alternate. The season
// functions can also be used alone, between their own start and stop.
constexpr uint32_t ENTRY = 322, GEMS = 4;
// Rewritten by each build before a panel is placed; Centre and Dialog read them.
float PAGE_W = 480, PAGE_H = 320;

struct StateInfo {
    const char* name;
    const char* caption;
};
// Indexed by the state's value, so the rows must keep the order of UiDelvanesState. A row too many
// does not compile, but a missing one leaves null strings.
constexpr StateInfo STATES[UI_DELVANES_STATES] = {
    {"dialog-scales", "the Delvane dialog on its scale list: scales 1 to 40, the first 24 completed"},
    {"hud-status", "the HUD status panel: scale 4, score +600, the bar past two of three markers"},
    {"hud-button", "the HUD button in the hub"},
    {"launcher", "the launcher of an entrance's offer: its words, the two modes, the hub's scale 15 of the group's 20"},
    {"hub-adjuster", "the hub adjuster on the hub's scale 15"},
    {"summary", "the score summary of a run of 1250, turned to the season panel"},
    {"summary-rows", "the score summary of a run of 1250 with its five rows revealed: the scale, two events, bonus, penalty"},
    {"gem", "the gem confirmation: 400 gems of the wallet's 500"},
    {"gem-red", "the gem confirmation: 900 gems, more than the wallet's 500 (red)"},
};

// Taken as shares of the best score of 1000, the run's 600 is 0.6: past 0.25 and 0.5 and short of
// 0.75, hence two of three markers.
const DelvaneThreshold THRESHOLDS[] = {{0.25f, -2}, {0.5f, 1}, {0.75f, 3}};
// Filled by the first call of Sources and left alone afterwards, so the pointer that the scales
// source gives out stays valid.
std::vector<DelvaneScale> s_scales;

// Knows a single instance entry, built as raw record bytes. Fields other than the id and the kind
// read as zero, and another key finds nothing. The pointer it returns lasts as long as the world
// does.
class CWorld final : public InstanceClient::IInstanceWorld {
public:
    CWorld() {
        m_record.assign(InstanceClient::INSTANCE_ENTRY_BYTES, 0);
        const uint32_t kind = InstanceClient::INSTANCE_ENTRY_DUNGEON_INFINITE;
        std::memcpy(m_record.data() + ContentSchema::RECORD_DATA_ID, &ENTRY, 4);
        std::memcpy(m_record.data() + InstanceClient::INSTANCE_ENTRY_KIND, &kind, 4);
    }
    const void* FindInstanceEntryDef(uint32_t key) override { return key == ENTRY ? m_record.data() : nullptr; }

private:
    std::vector<uint8_t> m_record;
};

// Names GEMS as the portal wallet's currency, the same one the build fills with 500. The answer
// sits in a member because the caller gets a pointer to it; a later call writes the same cell
// again.
class CGemConfig final : public IContentConfigTable {
public:
    const ContentValueCell* GetValue(uint32_t entry) override {
        if (entry != CharClient::CURRENCY_CONFIG_PORTAL_WALLET)
            return nullptr;
        cell = ContentValueInitInteger(GEMS);
        return &cell;
    }
    ContentValueCell cell = {};
};

// Holds what the open panel reaches by pointer, so it must outlive the scene's frame. The saved
// slot value is put back before this is deleted.
struct Live {
    InstanceClient::CContext instance;
    CWorld world;
    CGemConfig config;
    CharClient::CCurrencyMgr wallet;
    InstanceClient::InstanceJoinable offer;
    ScnInstanceJoin join{};
    void* savedInstance = nullptr;
    // The season panel's season, with the character context of the
    // player on its ladder.
    UiDelvanesSeason* season = nullptr;
    // Turns 1 once the run's score has been announced, so running the same scene again does not
    // announce it twice.
    uint32_t extra = 0;
    int frames = 160;
};
Live* s_live = nullptr;

// May be called repeatedly: the scales are built once and the sources are set again to the same
// answers. Both the build and UiDelvanesSeasonStart call it.
void Sources() {
    if (s_scales.empty())
        for (uint32_t s = 1; s <= 40; ++s) {
            static const char16_t* ISLANDS[] = {u"Ember Isle", u"Frost Isle", u"Storm Isle", u"Thorn Isle"};
            // Counting starts at 1, so scale 1 is Frost Isle and scale 4, the run's own, wraps
            // round to Ember Isle.
            s_scales.push_back(DelvaneScale{s, ISLANDS[s % 4]});
        }
    DelvaneSources sources;
    sources.accountFlag54 = [] { return false; };
    sources.seasonRunning = [] { return true; };
    sources.seasonName = [] { return u"Season of the Deep"; };
    sources.seasonPoints = [] { return 340u; };
    sources.runLevel = [] { return 4u; };
    sources.runScore = [] { return 600; };
    sources.hubScale = [] { return 15u; };
    sources.bestScore = [](uint32_t) { return 1000; };
    sources.thresholds = [](const DelvaneThreshold** out) {
        *out = THRESHOLDS;
        // Must match the number of THRESHOLDS, since the panels get a bare pointer and this count.
        return 3u;
    };
    sources.scales = [](const DelvaneScale** out) {
        *out = s_scales.data();
        return static_cast<uint32_t>(s_scales.size());
    };
    sources.scaleCompleted = [](uint32_t scale) { return scale <= 24; };
    sources.gambitCount = [](uint32_t scale) { return scale % 5; };
    // Below 19 the unsigned difference wraps, and the cast makes it negative again before the
    // multiplication: scale 4 gives -15 * 4 = -60, scale 19 gives 0 and scale 40 gives 84.
    sources.scalingFigure = [](uint32_t scale) { return static_cast<int32_t>(scale - 19) * 4; };
    sources.groupHighestLevel = [] { return 20u; };
    sources.personalLevel = [] { return 18u; };
    sources.partySize = [] { return 3u; };
    sources.seasonNumber = [] { return 1u; };
    sources.groupHighestSeasonNumber = [] { return 2u; };
    // Accepts the request and starts nothing, as does adjustHub.
    sources.join = [](int, uint32_t, const DelvaneSelection&) { return true; };
    sources.adjustHub = [](const DelvaneSelection&) { return true; };
    DelvaneSetSources(sources);
}

// SEASON_ID ties the record to the player's progress; both must use the same number. Division d
// takes its name from TEXT_DIVISION_FIRST + d, so the divisions' text ids must be consecutive.
constexpr uint32_t TEXT_SEASON = 641480, TEXT_DIVISION_FIRST = 641481, SEASON_ID = 2;
constexpr UiDelvanesText TEXTS[] = {
    {TEXT_SEASON, u"Season of the Deep"}, {TEXT_DIVISION_FIRST, u"Bronze Depths"},
    {TEXT_DIVISION_FIRST + 1, u"Silver Depths"}, {265686, u"Round %num1%"}, {632672, u"Division rules"},
    {694824, u"A failed run loses points"}, {641082, u"Points can fall below a tier"},
    {641043, u"The division repeats"},
};

// Asks for a range that reaches the end of the value, so offset 8 needs 12 bytes. The record must
// already be allocated with that much room.
void Store(uint32_t at, uint32_t offset, uint32_t value) { std::memcpy(ContentArenaRange(at, offset + 4) + offset, &value, 4); }

}  // namespace UiDumpDelvanesFile

// The season context is a member, so the slot points into this object. The character context is a
// separate allocation that UiDelvanesSeasonStop deletes.
struct UiDelvanesSeason {
    SeasonClient::CContext seasons;
    CharClient::CContext* characters = nullptr;
    CharClient::CPlayer* player = nullptr;
    void* savedSeasons = nullptr;
    void* savedCharacters = nullptr;
};

// The null returns come before the slots are touched, so a failed start leaves nothing there to
// put back.
UiDelvanesSeason* UiDelvanesSeasonStart() {
    using namespace UiDumpDelvanesFile;
    using namespace ContentSchema::SeasonRecord;
    if (!ContentArenaStartup())
        return nullptr;
    const uint32_t record = ContentArenaAlloc(SEASON_RECORD_BYTES);
    const uint32_t ladder = ContentArenaAlloc(LADDER_BYTES);
    // One block for both divisions, because the ladder stores a single address and a count: the
    // second division begins DIVISION_BYTES after the first.
    const uint32_t divisions = ContentArenaAlloc(2 * DIVISION_BYTES);
    if (!record || !ladder || !divisions)
        return nullptr;
    Store(record, ContentSchema::RECORD_DATA_ID, SEASON_ID);
    Store(record, SEASON_NAME_TEXT, TEXT_SEASON);
    Store(record, SEASON_LADDER, ladder);
    Store(ladder, LADDER_DIVISIONS, divisions);
    Store(ladder, LADDER_DIVISION_COUNT, 2);
    // Points per tier: the first division adds up to 12, the second to 15.
    const uint32_t tiers[2][3] = {{3, 4, 5}, {5, 5, 5}};
    for (uint32_t d = 0; d < 2; ++d) {
        const uint32_t division = divisions + d * DIVISION_BYTES;
        const uint32_t at = ContentArenaAlloc(3 * TIER_BYTES);
        if (!at)
            return nullptr;
        Store(division, DIVISION_GUID, 0xD0 + d);
        Store(division, DIVISION_FLAGS, d ? LADDER_DIVISION_REPEATABLE : 0);
        Store(division, DIVISION_COLOR, d ? 0xFFB8C8D8 : 0xFFC07840);
        Store(division, DIVISION_NAME_TEXT, TEXT_DIVISION_FIRST + d);
        Store(division, DIVISION_TIERS, at);
        Store(division, DIVISION_TIER_COUNT, 3);
        for (uint32_t t = 0; t < 3; ++t) {
            // Puts the tier number above the division's guid to keep the ids apart: the first
            // division's tiers are 0x1D0, 0x2D0 and 0x3D0, the second's 0x1D1, 0x2D1 and 0x3D1.
            Store(at + t * TIER_BYTES, TIER_GUID, 0xD0 + d + ((t + 1) << 8));
            Store(at + t * TIER_BYTES, TIER_POINTS, tiers[d][t]);
        }
    }
    Sources();
    auto* season = MemNew<UiDelvanesSeason>(MemCategoryGetUI());
    season->seasons.SetSeason(DELVANE_SEASON_TYPE, 0, ContentArenaRange(record, SEASON_RECORD_BYTES), -1000,
                              1000000000000LL, 0);
    // Read before PropSet replaces it; the stop needs the old value. The character slot below
    // follows the same order.
    season->savedSeasons = PropContextGetSafe()->slots[PROP_SLOT_SEASON_CLIENT];
    PropSet(PROP_SLOT_SEASON_CLIENT, &season->seasons);
    season->characters = MemNew<CharClient::CContext>(MemCategoryGetUI());
    season->savedCharacters = PropContextGetSafe()->slots[PROP_SLOT_CHAR_CLIENT];
    PropSet(PROP_SLOT_CHAR_CLIENT, season->characters);
    season->player = season->characters->PlayerCreate(1, u"Tamsin", Guid{}, 0);
    season->characters->SetControlledPlayer(season->player);
    // Comes after the player is created, since without one the call does nothing. Against tiers of
    // 3, 4 and 5, 9 points are two whole tiers and 2 points more.
    UiDelvanesSeasonProgress(season, 15, 9);
    return season;
}

void UiDelvanesSeasonProgress(UiDelvanesSeason* season, uint32_t best, uint32_t points) {
    if (season && season->player)
        season->player->GetLadderMgr().SetSeasonProgress(UiDumpDelvanesFile::SEASON_ID, best, points);
}

// Puts both slots back before deleting the contexts they pointed to, and does nothing for null,
// which lets a scene without a season call it too. It also empties the panels' sources, so a
// caller who still needs them must set them again.
void UiDelvanesSeasonStop(UiDelvanesSeason* season) {
    if (!season)
        return;
    PropSet(PROP_SLOT_SEASON_CLIENT, season->savedSeasons);
    PropSet(PROP_SLOT_CHAR_CLIENT, season->savedCharacters);
    MemDelete(season->characters);
    LadderSeasonCacheClear();
    MemDelete(season);
    Ui::Delvanes::DelvaneSetSources({});
}

namespace UiDumpDelvanesFile {

// Places a frame at its native size: one 200 units wide on a page of 480 starts at x = 140.
void Centre(uint32_t frame) {
    const Coord2f size = FrameGetNativeSizeOrZero(frame);
    FrameSetPosSize(frame, Coord2f{(PAGE_W - size.x) / 2, (PAGE_H - size.y) / 2}, size);
}

// A width of 0 asks for the native size. Otherwise the given size is centred, so 470 x 310 on 480
// x 320 starts at (5, 5). The result is the outer dialog, not its page.
uint32_t Dialog(uint32_t styles, FrameProc proc, void* param, Coord2f size) {
    const uint32_t dialog = CtlDialogCreate(FrameGetRootId(), styles, 900, 0, proc, param);
    if (size.x > 0)
        FrameSetPosSize(dialog, Coord2f{(PAGE_W - size.x) / 2, (PAGE_H - size.y) / 2}, size);
    else
        Centre(dialog);
    return dialog;
}

}  // namespace UiDumpDelvanesFile

using namespace UiDumpDelvanesFile;

const char* UiDelvanesStateName(UiDelvanesState state) {
    return state < UI_DELVANES_STATES ? STATES[state].name : "?";
}
const char* UiDelvanesStateCaption(UiDelvanesState state) {
    return state < UI_DELVANES_STATES ? STATES[state].caption : "?";
}

void UiDelvanesPageSize(UiDelvanesState state, uint32_t* width, uint32_t* height) {
    const bool summary = state == UI_DELVANES_SUMMARY || state == UI_DELVANES_SUMMARY_ROWS;
    *width = summary ? 960 : 480;
    *height = summary ? 400 : 320;
}

// Order matters here: page size, then contexts and sources, then the panel, which may read them as
// soon as it is created.
UiDelvanesScene UiDelvanesSceneBuild(UiDelvanesState state) {
    UiDelvanesScene scene;
    uint32_t w = 0, h = 0;
    UiDelvanesPageSize(state, &w, &h);
    UiDumpDelvanesFile::PAGE_W = static_cast<float>(w);
    UiDumpDelvanesFile::PAGE_H = static_cast<float>(h);
    scene.state = state;
    UiDumpDelvanesFile::s_live = MemNew<UiDumpDelvanesFile::Live>(MemCategoryGetUI());
    UiDumpDelvanesFile::Live& live = *UiDumpDelvanesFile::s_live;
    live.savedInstance = PropContextGetSafe()->slots[PROP_SLOT_INSTANCE_CLIENT];
    PropSet(PROP_SLOT_INSTANCE_CLIENT, &live.instance);
    InstanceClient::InstanceClientSetWorld(&live.world);
    ContentConfigSetTable(&live.config);
    DlgGemPurchaseSetWallet(&live.wallet);
    live.wallet.SetCurrencyAmount(UiDumpDelvanesFile::GEMS, 500);
    Sources();
    // Only this state gets a season. Should the start fail, live.season stays null and the scene
    // is still built.
    if (state == UI_DELVANES_SUMMARY)
        live.season = UiDelvanesSeasonStart();
    switch (state) {
    case UI_DELVANES_DIALOG_SCALES:
        // Set before the dialog is created, so that it opens on its scale list.
        Ui::DialogManagerGet()->SetDialogValue(DELVANE_DIALOG_VALUE_TAB, 1);
        scene.frame = Dialog(0x1214, DelvaneDialogProc, nullptr, Coord2f{470, 310});
        break;
    case UI_DELVANES_HUD_STATUS:
        scene.frame = FrameCreate(FrameGetRootId(), 0x10, 900, DelvaneHudStatusProc, nullptr);
        FrameSetPosSize(scene.frame, Coord2f{90, 100}, Coord2f{300, 90});
        break;
    case UI_DELVANES_HUD_BUTTON:
        scene.frame = FrameCreate(FrameGetRootId(), 0x10, 900, DelvaneHudButtonProc, nullptr);
        UiDumpDelvanesFile::Centre(scene.frame);
        break;
    case UI_DELVANES_LAUNCHER:
        live.offer.instanceEntryGroupIndex = 7;
        StrCopy(live.offer.name, u"Delvane", InstanceClient::JOINABLE_NAME_CHARS);
        StrCopy(live.offer.description, u"Stairs down into the Delvanes: every scale deeper, every island harder.",
                InstanceClient::JOINABLE_DESCRIPTION_CHARS);
        // The entry's index is the key CWorld answers to, which lets the offer's entry lead to a
        // record.
        live.offer.entries.New().entryIndex = ENTRY;
        live.join.validEntries = 1;
        live.join.offer = &live.offer;
        scene.frame = Dialog(0x1214, LauncherProc, &live.join, Coord2f{0, 0});
        break;
    case UI_DELVANES_HUB_ADJUSTER: scene.frame = Dialog(0x1214, LchHubAdjusterProc, nullptr, Coord2f{0, 0}); break;
    case UI_DELVANES_SUMMARY:
    case UI_DELVANES_SUMMARY_ROWS: {
        // The dialog comes first because the breakdown is announced once, to those listening at
        // that moment.
        scene.frame = Dialog(0x14, SsSummaryDialogProc, nullptr, Coord2f{0, 0});
        // The breakdown the game peer sends at a run's end: three kills
        // worth 250 each and one find worth 500, the scale's score, the
        // bonus, a penalty and the total.
        InstanceClient::InstanceBreakdown breakdown;
        // Filled completely before the next New(), as growing the array may move its elements and
        // leave this reference behind.
        InstanceClient::InstanceEventScore& kill = breakdown.eventScores.New();
        kill.first = 1, kill.second = 250;
        kill.values.Add(3);
        InstanceClient::InstanceEventScore& find = breakdown.eventScores.New();
        find.first = 2, find.second = 500;
        find.values.Add(1);
        // The penalty is kept in an unsigned slot: -250 wraps to 4294967046 and reads as -250
        // again when taken as signed.
        const uint32_t totals[5] = {1250, 750, 500, static_cast<uint32_t>(-250), 1250};
        std::memcpy(breakdown.totals, totals, sizeof totals);
        if (state == UI_DELVANES_SUMMARY_ROWS)
            live.frames = 30;
        // The breakdown is a local that ends with this case, so listeners must take what they need
        // during the call. The cast to const makes the argument's type match the listener method's
        // parameter.
        live.instance.DungeonListeners().Notify(&InstanceClient::IInfiniteDungeonNotify::OnBreakdown,
                                                static_cast<const InstanceClient::InstanceBreakdown&>(breakdown));
        // Placed again at the size its rows give it, as the game's dialog
        // manager places a centred dialog by its margins.
        UiDumpDelvanesFile::Centre(scene.frame);
        break;
    }
    case UI_DELVANES_GEM:
    case UI_DELVANES_GEM_RED:
        // The wallet holds 500, so 400 can be paid and 900 cannot.
        scene.frame = GemPurchaseConfirmCreate(FrameGetRootId(), 900, state == UI_DELVANES_GEM ? 400 : 900,
                                               u"The Drowned Vaults episode");
        UiDumpDelvanesFile::Centre(scene.frame);
        break;
    // The count is no state: no panel is opened and frame stays 0.
    case UI_DELVANES_STATES: break;
    }
    return scene;
}

// The caller's step moves the clocks; this only counts. The score goes out after the third step,
// when i is 2, whatever the state, so a panel has had three updates before it arrives.
void UiDelvanesSceneRun(void (*frame)()) {
    const int frames = UiDumpDelvanesFile::s_live ? UiDumpDelvanesFile::s_live->frames : 160;
    for (int i = 0; i < frames; ++i) {
        frame();
        // The HUD's bar aims at the run's score once it stands.
        if (i == 2 && UiDumpDelvanesFile::s_live && UiDumpDelvanesFile::s_live->extra == 0) {
            UiDumpDelvanesFile::s_live->extra = 1;
            UiDumpDelvanesFile::s_live->instance.DungeonListeners().Notify(&InstanceClient::IInfiniteDungeonNotify::OnValueE, 600u);
        }
    }
}

void UiDelvanesSceneDestroy(UiDelvanesScene* scene) {
    if (scene->frame)
        FrameDestroyIfValid(scene->frame);
    // An update of no length, run while Live still exists, in case the frame system has put off
    // part of the destruction.
    FrameUpdate(0, 0, 0);
    if (UiDumpDelvanesFile::s_live) {
        // These three calls drop pointers into Live, which must happen before it is deleted.
        DlgGemPurchaseSetWallet(nullptr);
        ContentConfigSetTable(nullptr);
        InstanceClient::InstanceClientSetWorld(nullptr);
        UiDelvanesSeasonStop(UiDumpDelvanesFile::s_live->season);
        PropSet(PROP_SLOT_INSTANCE_CLIENT, UiDumpDelvanesFile::s_live->savedInstance);
        MemDelete(UiDumpDelvanesFile::s_live);
        UiDumpDelvanesFile::s_live = nullptr;
    }
    // Repeated here because the season's stop clears the sources only when there was a season.
    DelvaneSetSources({});
    *scene = UiDelvanesScene{};
}

// Gives out a static table, so the pointer stays valid and the caller frees nothing.
uint32_t UiDelvanesTexts(const UiDelvanesText** out) {
    *out = UiDumpDelvanesFile::TEXTS;
    return static_cast<uint32_t>(std::size(UiDumpDelvanesFile::TEXTS));
}
