// The alert trays and widgets, one state at a time (UiDumpAlertsScene.h).

#include "tools/UiDump/UiDumpAlertsScene.h"

#include <atomic>
#include <cstring>
#include <initializer_list>
#include <string>

#include <unistd.h>

#include "Core/Basics/Bytes.h"
#include "Core/Common/Prop.h"
#include "Core/Common/Random.h"
#include "Core/Platform/Common/Time.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameInt.h"
#include "Engine/Text/TextDecode.h"
#include "Vara/Ui/Services/Notifications/RecurringNotificationManager.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/Adventure/Adventure.h"
#include "Vara/Ui/Widgets/Alert/AlContents.h"
#include "Vara/Ui/Widgets/Alert/AlKinds.h"
#include "Vara/Ui/Widgets/Alert/AlRecurring.h"
#include "Vara/Ui/Widgets/Alert/AlRewardSelect.h"
#include "Vara/Ui/Widgets/Alert/AlTray.h"
#include "Vara/Ui/Widgets/Announcement/Announcement.h"
#include "Vara/Ui/Widgets/Credits/Credits.h"
#include "Vara/Ui/Widgets/Leaderboard/LbInt.h"
#include "Vara/Char/Cli/CharCliMsgRecords.h"
#include "Vara/Char/Cli/CharCliAchieve.h"
#include "Vara/Char/Cli/CharCliReward.h"
#include "Vara/Char/Cli/CharCliRewardTrack.h"
#include "Vara/Ui/Services/DyeManager/DyeManager.h"
#include "Services/File3/FileId.h"
#include "Vara/World/Alert/AlertContext.h"
#include "Vara/World/Leaderboard/LbCliContext.h"
#include "tests/Vara/Content/ContentTestArchive.h"
#include "tests/Vara/Content/ContentTestSupport.h"
#include "tools/ContentServer/ContentSet.h"

namespace UiDumpAlertsFile {

using namespace Ui;

// Builds sample states of the alert interface one at a time, for a caller that runs and dumps
// them. Build makes a page, puts the state's tray or widget on it and feeds it alerts, held
// rewards or content records written word by word into the content arena. UiAlertsRun steps clock,
// text and frames together, and UiAlertsSceneDestroy takes the state down. Clock, lent random
// state, reward manager and leaderboard pack are globals, so a scene must be destroyed before the
// next is built. UiAlertsStartup comes before the first scene.
constexpr float WIDTH = 480, HEIGHT = 320;
// The tween clock the scene steps (the dialogs' timer thread may read it).
std::atomic<uint32_t> g_nowMs{1000};
// The widget of the invitation and level states takes a pointer to the id.
uint32_t g_widgetAlert = 0;

// Text ids of the scene's own. The credits and announcement records store these numbers, and the
// rows of TEXTS give them their words, so the two must agree.
constexpr uint32_t CREDITS_TEXT_TITLE = 640990, CREDITS_TEXT_MAKERS = 640991;
constexpr uint32_t ANNOUNCE_TEXT_FIRST = 640995, ANNOUNCE_TEXT_SECOND = 640996;

// The words behind the text ids the states show, handed out by UiAlertsTexts for the caller to
// publish. The %str1% and %num1% marks are places for parameters, so a changed row has to keep the
// ones its widget fills.
constexpr UiAlertsText TEXTS[] = {
    {UI_TEXT_LITERAL_LINE, u"%str1%"},
    {AL_TEXT_UPDATE_WRAP, u"%str1%"},
    {AL_TEXT_LEVEL_TITLE, u"Level 12!"},
    {300340, u"Dye"},
    {300335, u"Skin"},
    {591419, u"Glider"},
    {300415, u"Reward track"},
    {AL_TEXT_MAGIC_FIND, u"Magic find +%num1%%"},
    {AL_TEXT_SKILL_CHALLENGE, u"Skill challenge"},
    {AL_TEXT_EVENT_SUCCESS, u"Event succeeded"},
    {AL_TEXT_EVENT_FAILURE, u"Event failed"},
    {AL_TEXT_EVENT_NONE, u"Took no part"},
    {AL_PVP_TITLES[1], u"Rank up"},
    {AL_TEXT_INVITE_PARTY, u"Join the party?"},
    {AL_TEXT_INVITE_MEMBER, u"Join them?"},
    {274815, u"%str1% invites you to their party"},
    {46815, u"%str1% invites you"},
    {49800, u"A party"},
    {AL_TEXT_LEVEL_POINTS, u"%num1% trait points to spend"},
    {AL_TEXT_LEVEL_OPEN, u"Open"},
    {CREDITS_TEXT_TITLE, u"Vorlane"},
    {CREDITS_TEXT_MAKERS, u"Made by"},
    {ANNOUNCE_TEXT_FIRST, u"%str1% holds the lighthouse"},
    {ANNOUNCE_TEXT_SECOND, u"The harbour fair opens at %str1%"},
    {ADV_TEXT_CLOSE, u"Close"},
    {ADV_TEXT_JOIN, u"Join"},
    {ADV_TEXT_ACCEPT, u"Accept"},
    {ADV_TEXT_COUNTDOWN, u"%str1% (%str2%)"},
    {46818, u"%str2%:%str3%"},
    {49787, u"%str1%"},
    {49780, u"%num1%"},
    {LB_TEXT_PERCENT, u"%str1%%%"},
    {LB_TEXT_RANK, u"Rank"},
    {LB_TEXT_NAME, u"Name"},
    {CONTENT_SET_TEXT_GULL_DESCRIPTION, u"Race the gulls around the harbour buoys."},
    {CONTENT_SET_TEXT_GULL_FASTEST, u"Fastest"},
    {CONTENT_SET_TEXT_GULL_WEEK, u"This Week"},
    {CONTENT_SET_TEXT_GULL_TIME, u"Time"},
    {CONTENT_SET_TEXT_GULL_LAPS, u"Laps"},
    {AL_TEXT_UNLOCK_ACHIEVEMENT, u"Achievement"},
    {302892, u"Finisher"},
    {313657, u"Mail carrier"},
    {302915, u"Minipet"},
    {300334, u"Outfit"},
};

// Indexed by UiAlertsState, as CAPTIONS is. A new state needs an entry at the same place in both
// arrays, or the later states are printed under the wrong name.
const char* const NAMES[] = {"banner", "feedback-updates", "unlock-cards", "progress-cards",
                             "award-cards", "invite", "level", "credits", "announcement", "chests", "recurring",
                             "adventure-offer", "adventure-timed", "adventure-dialog", "collection-cards",
                             "wardrobe-cards"};
const char* const CAPTIONS[] = {
    "a banner of the server's record, fading in over the page",
    "the red feedback line under three yellow update lines, the newest on top",
    "the unlock cards: a dye's tinted swatch, a skin and a glider with their icons, revealed",
    "the progress cards: an event succeeded with its coins, a point of interest, a skill challenge",
    "the award cards: a PvP rank, a magic find bonus and a task",
    "a party's invitation, its accept and decline buttons",
    "the level announcement with the trait points to spend and its open button",
    "the credits held in place: a heading, the makers beside their title, a grid of three columns",
    "an announcement mid-flight: its visual beside two lines with their parameters, over its band",
    "three held rewards' chests in their row, the newest at the right",
    "two recurring notifications due, an icon each",
    "the adventure's offer: close and join",
    "the adventure's timed choice: close and the accept counting down",
    "the adventure opened from the dialogs: close only",
    "the collection cards: an achievement, a finisher and a mail carrier, each with its icon",
    "the wardrobe cards: a minipet and an outfit named in their rarity's colour, a reward track with its reward's icon",
};

// Adds an alert to the shared context and returns its id, which the invitation and level widgets
// need to find it. What a, b and c mean depends on the type: the level alert puts 12 in a, the
// magic find alert 150.
uint32_t Add(uint32_t type, const char16_t* text, uint32_t a = 0, uint32_t b = 0, uint32_t c = 0) {
    Alert::CAlert alert(type);
    alert.SetText(text).SetValues(a, b, c);
    Alert::AlertContextGet()->AddAlert(alert);
    return alert.GetId();
}

namespace AlertsCredits = ContentSchema::CreditsRecord;

// Writes one little-endian 32-bit field at an arena offset. Records refer to each other by such
// offsets and not by pointers, so each part's offset must be known before the field that names it
// is written.
void Put(uint32_t at, uint32_t value) { BytesStoreLe32(ContentArenaRange(at, 4), value); }

// Copies a string into the arena and returns its offset. The terminator is counted, so u"Dov"
// takes 4 characters and 8 bytes.
uint32_t ArenaText(const char16_t* text) {
    const size_t chars = std::char_traits<char16_t>::length(text) + 1;
    const uint32_t at = ContentArenaAlloc(chars * 2);
    std::memcpy(ContentArenaRange(at, static_cast<uint32_t>(chars * 2)), text, chars * 2);
    return at;
}

// A credits record in the content arena: a heading, the makers beside
// their title, and five names in three columns.
const void* CreditsRecord() {
    // The inner helpers return offsets of finished parts, so the record around them is put
    // together last. The second list passes title 0, the first names CREDITS_TEXT_MAKERS.
    return UiCreditsRecord({
        {AlertsCredits::ENTRY_TYPE_HEADING, UiCreditsHeading(CREDITS_TEXT_TITLE, 1)},
        {AlertsCredits::ENTRY_TYPE_NAME_LIST, UiCreditsNames(CREDITS_TEXT_MAKERS, 1, {u"Ada Marsh", u"Bram Tidewell", u"Cora Vane"})},
        {AlertsCredits::ENTRY_TYPE_NAME_LIST, UiCreditsNames(0, 3, {u"Dov", u"Eli", u"Fen", u"Gus", u"Hal"})},
    });
}

namespace Announce = ContentSchema::AnnouncementRecord;

// Stores a run of words and returns the offset of the first. Words({ArenaText(name)}) therefore
// makes a one-word slot that holds the text's offset, and a name field filled with it reaches the
// text in two steps.
uint32_t Words(std::initializer_list<uint32_t> words) {
    const uint32_t at = ContentArenaAlloc(words.size() * 4);
    uint32_t i = 0;
    for (uint32_t w : words)
        Put(at + 4 * i++, w);
    return at;
}

// The unlocked records' icons (tools/MapGen/MapGenUiArt.h).
constexpr uint32_t ICON_ACHIEVEMENT = 197010, ICON_FINISHER = 197011, ICON_GLIDER = 197012, ICON_MAIL = 197013,
                   ICON_MINIPET = 197014, ICON_OUTFIT = 197015, ICON_SKIN = 197016, ICON_TRACK_REWARD = 197010;

// A text slot's target: the icon file name of a file id.
uint32_t IconText(uint32_t fileId) {
    // The name is built in a local buffer and then copied into the arena, because the record keeps
    // its offset after this call has returned.
    char16_t name[FILE_ID_PATH_CHARS];
    FileConvertIdToPath(fileId, 0, name);
    return ArenaText(name);
}

// An unlocked collection's record in the content arena: its type, its name,
// its icon, its rarity and, for a minipet or a finisher, the record it
// refers to.
const void* UnlockRecord(uint32_t type, const char16_t* name, uint32_t iconFile, uint32_t rarity = 0,
                         const void* referred = nullptr) {
    // A null name, a zero icon or a null referred record leaves that field as the arena allocated
    // it. The finisher and the minipet use this: their own record has no name, and the record they
    // refer to carries it.
    const uint32_t at = ContentArenaAlloc(ContentSchema::UNLOCK_RECORD_BYTES);
    Put(at + ContentSchema::RECORD_TYPE, type);
    if (name)
        Put(at + ContentSchema::RECORD_NAME, Words({ArenaText(name)}));
    if (iconFile)
        Put(at + ContentSchema::UNLOCK_ICON_FILE, IconText(iconFile));
    Put(at + ContentSchema::UNLOCK_RARITY, rarity);
    // The pointer is turned back into an offset, so the referred record must itself lie in the
    // arena.
    if (referred)
        Put(at + ContentSchema::UNLOCK_REFERRED, ContentArenaOffsetOf(referred));
    return ContentArenaRange(at, ContentSchema::UNLOCK_RECORD_BYTES);
}

// A reward track whose one tier names a reward item with its icon.
const void* TrackRecord(const char16_t* name, uint32_t iconFile) {
    // The tier is made first because the track stores its offset. The chain runs from the track to
    // its tier, from there to the reward item, and from the item to the icon's file name.
    const uint32_t tier = ContentArenaAlloc(CharRewardTrackSchema::TIER_BYTES);
    Put(tier + AL_TRACK_TIER_REWARD, ContentArenaOffsetOf(UnlockRecord(25, u"Gull Crest", iconFile)));
    const uint32_t at = ContentArenaAlloc(CharRewardTrackSchema::RECORD_BYTES);
    Put(at + ContentSchema::RECORD_TYPE, 280);
    Put(at + ContentSchema::RECORD_NAME, Words({ArenaText(name)}));
    Put(at + CharRewardTrackSchema::TIERS, tier);
    Put(at + CharRewardTrackSchema::TIER_COUNT, 1);
    return ContentArenaRange(at, CharRewardTrackSchema::RECORD_BYTES);
}

// A dye record whose flags pick the round swatch.
const void* DyeRecord() {
    const uint32_t at = ContentArenaAlloc(ContentSchema::DYE_RECORD_BYTES);
    Put(at + ContentSchema::RECORD_TYPE, DYE_CONTENT_TYPE);
    Put(at + ContentSchema::DYE_FLAGS, 0x4);
    return ContentArenaRange(at, ContentSchema::DYE_RECORD_BYTES);
}

// An achievement with its own icon.
const void* AchievementRecord(const char16_t* name) {
    const uint32_t at = ContentArenaAlloc(CharAchieveSchema::RECORD_BYTES);
    Put(at + ContentSchema::RECORD_TYPE, 2);
    Put(at + ContentSchema::RECORD_NAME, Words({ArenaText(name)}));
    // The icon field takes the offset of the file name itself, while the name field above goes
    // through a one-word slot.
    Put(at + CharAchieveSchema::ICON, IconText(ICON_ACHIEVEMENT));
    return ContentArenaRange(at, CharAchieveSchema::RECORD_BYTES);
}

// Works as Add does, but the alert carries a pointer to a content record in place of the three
// numbers.
uint32_t AddRecord(uint32_t type, const char16_t* text, const void* record) {
    Alert::CAlert alert(type);
    alert.SetText(text).SetRecord(record);
    Alert::AlertContextGet()->AddAlert(alert);
    return alert.GetId();
}

// An announcement definition in the content arena: two plain lines, the
// first predefined visual and background, 3 s on screen.
const void* AnnouncementRecord() {
    const uint32_t record = ContentArenaAlloc(Announce::DEF_BYTES);
    Put(record + ContentSchema::RECORD_TYPE, Announce::CONTENT_TYPE_ANNOUNCEMENT);
    // A message is two words, its type and the offset of three more, the first of which is the
    // text id. The words for %str1% are not in the record; Build hands them to Show.
    Put(record + Announce::DEF_MESSAGE_FIRST, Words({Announce::MESSAGE_TYPE_TEXT, Words({ANNOUNCE_TEXT_FIRST, 0, 0})}));
    Put(record + Announce::DEF_MESSAGE_SECOND, Words({Announce::MESSAGE_TYPE_TEXT, Words({ANNOUNCE_TEXT_SECOND, 0, 0})}));
    Put(record + Announce::DEF_BACKGROUND, Words({0, 0}));
    Put(record + Announce::DEF_VISUAL, Words({0}));
    const float seconds = 3.0f;
    uint32_t bits;
    // Put takes an integer, so the float's bits are copied across unchanged: 3.0f is stored as
    // 0x40400000. A plain conversion would store the integer 3.
    std::memcpy(&bits, &seconds, 4);
    Put(record + Announce::DEF_SECONDS, bits);
    return ContentArenaRange(record, Announce::DEF_BYTES);
}

// The chests' and icons' rests draw from the thread's random state: a
// seeded one of the scene's where the thread has none.
RandomContext g_random{};
// True while the random slot holds the scene's own state, so that teardown empties the slot just
// when the scene filled it.
bool g_randomLent = false;

// Leaves things alone when the thread has no property context or already has a random state. The
// trays that draw random rests are created after this call.
void LendRandom() {
    PropContext* props = PropContextGet();
    if (!props || props->slots[PROP_SLOT_RANDOM])
        return;
    // The seeds are fixed and set again at each lending, so a state draws the same numbers each
    // time it is built.
    RandomMinStdInit(&g_random.minStd, 1);
    RandomMwcInit(&g_random.mwc, 0x1F123BB5, 0x159A55E5);
    props->slots[PROP_SLOT_RANDOM] = &g_random;
    g_randomLent = true;
}

// The held rewards of the chests state: a manager of its own with three
// generic rewards, made and freed with the state.
CharClient::CRewardMgr* g_rewards = nullptr;

void HoldRewards() {
    // The scene owns this manager. UiAlertsSceneDestroy deletes it, after the source that hands it
    // out has been removed.
    g_rewards = MemNew<CharClient::CRewardMgr>(MemCategoryGetUI(), nullptr);
    // Adding order sets the age of the rewards: 71 is the oldest and 73 the newest.
    for (uint32_t id : {71u, 72u, 73u}) {
        CharMsgSrv410 message{};
        message.msgId = 410;
        message.rewardId = id;
        message.rewardType = CharClient::CHAR_REWARD_GENERIC;
        g_rewards->AddReward(message);
    }
    // The source reads the global at each call and holds no pointer of its own.
    AlSetRewardsSource([] { return g_rewards; });
}

// Two recurring notification definitions in the content arena, versions 1
// and 2, with the chest's art as their icons.
namespace Notes = ContentSchema::NotificationRecord;
// Points into the content arena and is filled by DueNotifications. The source's next function
// walks it.
const void* g_notes[2] = {};

void DueNotifications() {
    for (uint32_t i = 0; i < 2; ++i) {
        const uint32_t at = ContentArenaAlloc(Notes::DEF_BYTES);
        // The two definitions differ in every identifying field. For i = 1 the GUID is 0xA71, the
        // data id 4 and the version 2, with icons 198385 and 198386.
        Put(at + ContentSchema::RECORD_GUID, 0xA70 + i);
        Put(at + ContentSchema::RECORD_TYPE, Notes::CONTENT_TYPE_NOTIFICATION);
        Put(at + ContentSchema::RECORD_DATA_ID, 3 + i);
        Put(at + Notes::DEF_VERSION, 1 + i);
        Put(at + Notes::DEF_ICON, i ? 198385 : AL_CHEST_ART);
        Put(at + Notes::DEF_HOVER_ICON, i ? 198386 : AL_CHEST_ART + 1);
        g_notes[i] = ContentArenaRange(at, Notes::DEF_BYTES);
    }
    AlRecurringSources sources;
    // The cursor belongs to the caller and counts what it has been given. From 0 it yields the
    // first and second definition, then null on each later call, with the cursor staying at 2.
    sources.next = [](uint32_t* cursor) { return *cursor < 2 ? g_notes[(*cursor)++] : nullptr; };
    // Answers 0 for whatever key is asked, so the state does not depend on a server.
    sources.serverValue = [](const char*) { return 0u; };
    AlRecurringSetSources(sources);
}

// The adventure states' content: the gull race's leaderboard and the
// items its tiers name, written to a pack in a folder of its own and loaded
// with the state; gone with it.
constexpr uint32_t LEADERBOARD_PACK = 7142;
CTestContentArchive g_leaderboardContent;
// Also tells whether there is anything to clean up: it is empty until the folder exists and after
// it has been removed.
std::string g_leaderboardFolder;

// Writes a small pack, loads it and returns the gull race's leaderboard, or null when a step
// fails. The folder is noted as soon as it exists, so UnloadLeaderboardPack also clears up after a
// failure further on.
const void* LoadLeaderboardPack() {
    // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char folder[] = "/tmp/vl2-ui-dump-alerts-XXXXXX";
    if (!mkdtemp(folder))
        return nullptr;
    g_leaderboardFolder = folder;
    CContentPackBuilder pack(0);
    const uint32_t global = pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
    (void)pack.AddBytes(8);  // a slot at offset 0 reads as none
    ContentSetFillItems(&pack, global);
    ContentSetFillAdventureLeaderboard(&pack, global);
    // Open, write and load run in this order, and the first failure stops the rest.
    if (!g_leaderboardContent.Open(g_leaderboardFolder + "/Leaderboard.dat") ||
        !g_leaderboardContent.Write(LEADERBOARD_PACK, pack) || !CTestContentArchive::Load(LEADERBOARD_PACK))
        return nullptr;
    return ContentContext()->FindByDataId(ContentSchema::CONTENT_TYPE_LEADERBOARD, CONTENT_SET_LEADERBOARD_GULL_RACE);
}

// Does nothing without a folder, which lets teardown call it for each state. The archive is closed
// before its file is removed, and the file goes before the folder because rmdir takes empty
// folders alone.
void UnloadLeaderboardPack() {
    if (g_leaderboardFolder.empty())
        return;
    g_leaderboardContent.Close();
    unlink((g_leaderboardFolder + "/Leaderboard.dat").c_str());
    rmdir(g_leaderboardFolder.c_str());
    g_leaderboardFolder.clear();
}

// Creates a frame under the page and places it by its lower-left corner. The code is the frame's
// number within the page, so two trays of one state get different ones. The parameter goes to the
// frame procedure at creation.
uint32_t Tray(uint32_t page, uint32_t code, FrameProc proc, Coord2f pos, Coord2f size, void* param = nullptr) {
    const uint32_t tray = FrameCreate(page, 0, code, proc, param);
    FrameSetPosSize(tray, pos, size);
    return tray;
}

UiAlertsScene Build(UiAlertsState state);

}  // namespace UiDumpAlertsFile

const UiAlertsText* UiAlertsTexts(size_t* count) {
    using UiDumpAlertsFile::TEXTS;
    *count = sizeof TEXTS / sizeof TEXTS[0];
    return TEXTS;
}

const char* UiAlertsStateName(UiAlertsState state) {
    return state < UI_ALERTS_STATES ? UiDumpAlertsFile::NAMES[state] : "none";
}
const char* UiAlertsStateCaption(UiAlertsState state) {
    return state < UI_ALERTS_STATES ? UiDumpAlertsFile::CAPTIONS[state] : "";
}

UiAlertsScene UiAlertsSceneBuild(UiAlertsState state) { return UiDumpAlertsFile::Build(state); }

const void* UiAlertsLoadLeaderboard() { return UiDumpAlertsFile::LoadLeaderboardPack(); }
void UiAlertsUnloadLeaderboard() { UiDumpAlertsFile::UnloadLeaderboardPack(); }

// Returns the heading's arena offset, to be used as the data of a UiCreditsEntry. The arena must
// have been started, as for the two functions below.
uint32_t UiCreditsHeading(uint32_t text, uint32_t style) {
    using namespace UiDumpAlertsFile;
    const uint32_t heading = ContentArenaAlloc(AlertsCredits::HEADING_BYTES);
    Put(heading + AlertsCredits::HEADING_TEXT, text);
    Put(heading + AlertsCredits::HEADING_STYLE, style);
    return heading;
}

// Writes the list's head and its array of names apart, the head keeping the array's offset and
// length. Columns is stored as a number and the names stay in one run, so five names in three
// columns are still five entries in a row.
uint32_t UiCreditsNames(uint32_t title, uint32_t columns, std::initializer_list<const char16_t*> names) {
    using namespace UiDumpAlertsFile;
    const uint32_t at = ContentArenaAlloc(AlertsCredits::NAMES_BYTES);
    const uint32_t entries = ContentArenaAlloc(names.size() * AlertsCredits::NAME_BYTES);
    uint32_t n = 0;
    for (const char16_t* name : names) {
        if (name)
            Put(entries + AlertsCredits::NAME_BYTES * n + AlertsCredits::NAME_TEXT, ArenaText(name));
        // A null name still counts: its entry keeps its place in the array with the text field
        // unwritten.
        ++n;
    }
    Put(at + AlertsCredits::NAMES_TITLE, title);
    Put(at + AlertsCredits::NAMES_COLUMNS, columns);
    Put(at + AlertsCredits::NAMES_LIST, entries);
    Put(at + AlertsCredits::NAMES_COUNT, n);
    return at;
}

// Lays the entries out in the order given, each as a type and the offset of its data. The type has
// to match the helper that made the data, as nothing here checks it.
const void* UiCreditsRecord(std::initializer_list<UiCreditsEntry> entries) {
    using namespace UiDumpAlertsFile;
    const uint32_t list = ContentArenaAlloc(entries.size() * AlertsCredits::ENTRY_BYTES);
    uint32_t i = 0;
    for (const UiCreditsEntry& entry : entries) {
        Put(list + i * AlertsCredits::ENTRY_BYTES + AlertsCredits::ENTRY_TYPE, entry.type);
        Put(list + i * AlertsCredits::ENTRY_BYTES + AlertsCredits::ENTRY_DATA, entry.data);
        ++i;
    }
    const uint32_t record = ContentArenaAlloc(AlertsCredits::CREDITS_RECORD_BYTES);
    Put(record + ContentSchema::RECORD_TYPE, AlertsCredits::CONTENT_TYPE_CREDITS);
    Put(record + AlertsCredits::CREDITS_ENTRIES, list);
    Put(record + AlertsCredits::CREDITS_ENTRY_COUNT, i);
    return ContentArenaRange(record, AlertsCredits::CREDITS_RECORD_BYTES);
}

void UiAlertsStartup() {
    ContentTestStartup();
    // The static's initialiser runs once in the process, so the leaderboard context is started a
    // single time however often this is called. ContentTestStartup above runs at each call.
    static const bool started = (LbCliContextStartup(), true);
    (void)started;
}

// Returns a scene whose page the caller must hand to UiAlertsSceneDestroy. Where the content arena
// cannot start, the state is still returned, with its tray empty or its widget absent.
UiAlertsScene UiDumpAlertsFile::Build(UiAlertsState state) {
    UiAlertsScene scene;
    scene.state = state;
    // Each state starts at the same time, so its timings do not depend on the states run before
    // it.
    g_nowMs = 1000;
    // The update lines age on the game clock: the scene's too.
    FrameSetTweenClock([] { return g_nowMs.load(); });
    TimeSetOverride([] { return g_nowMs.load(); }, nullptr);
    // Paired with the Shutdown in UiAlertsSceneDestroy, so no alert is carried from one state to
    // the next.
    Alert::AlertContextGet()->Initialize();
    AlSetTraitPoints([] { return 3u; });
    scene.page = FrameCreate(FrameGetRootId(), 0, 60, nullptr, nullptr);
    FrameSetPosSize(scene.page, Coord2f{0, 0}, Coord2f{WIDTH, HEIGHT});
    const uint32_t page = scene.page;
    // The card tray is centred across the page, with a height of three cards and 24 units to
    // spare, since each card state adds three alerts.
    const Coord2f cards{(WIDTH - AL_CARD_WIDTH) / 2, 16}, cardsSize{AL_CARD_WIDTH, 3 * AL_CARD_HEIGHT + 24};
    switch (state) {
        case UI_ALERTS_BANNER:
            Tray(page, 1, AlTrayBannerProc, Coord2f{90, 200}, Coord2f{300, 60});
            Add(AL_TYPE_SERVER_RECORD, u"The tide is in");
            break;
        case UI_ALERTS_FEEDBACK_UPDATES:
            Tray(page, 1, AlTrayUpdateProc, Coord2f{140, 170}, Coord2f{200, 80});
            // Sits under the update tray: it ends at 130 + 24 = 154, and the update lines begin at
            // 170.
            Tray(page, 2, AlTrayFeedbackProc, Coord2f{140, 130}, Coord2f{200, 24});
            // Added oldest first, so "The Old Quay" is the newest and ends up as the top line.
            Add(AL_TYPE_SECTOR, u"Fishmarket");
            Add(AL_TYPE_SECTOR, u"Lighthouse Steps");
            Add(AL_TYPE_SECTOR, u"The Old Quay");
            Add(AL_TYPE_FEEDBACK, u"The gate is locked");
            break;
        case UI_ALERTS_UNLOCK_CARDS:
            Tray(page, 1, AlRewardProgressTrayProc, cards, cardsSize);
            // The records live in the arena, so without it the state keeps its empty tray and adds
            // no alerts.
            if (!ContentArenaStartup())
                break;
            AddRecord(AL_TYPE_DYE_UNLOCK, u"Sky Blue", DyeRecord());
            AddRecord(AL_TYPE_SKIN_UNLOCK, u"Harbour Coat", UnlockRecord(5, u"Harbour Coat", ICON_SKIN, 3));
            AddRecord(AL_TYPE_GLIDER_SKIN_UNLOCK, u"Gull Wings", UnlockRecord(17, u"Gull Wings", ICON_GLIDER));
            break;
        case UI_ALERTS_COLLECTION_CARDS:
            Tray(page, 1, AlRewardProgressTrayProc, cards, cardsSize);
            if (!ContentArenaStartup())
                break;
            AddRecord(AL_TYPE_ACHIEVEMENT_UNLOCK, u"Harbour Collection", AchievementRecord(u"Harbour Collection"));
            // The alert's text and the outer record's name are both empty. The inner record
            // supplies "Tidal Crash" and the outer one the icon.
            AddRecord(AL_TYPE_FINISHER_UNLOCK, u"",
                      UnlockRecord(0, nullptr, ICON_FINISHER, 0, UnlockRecord(25, u"Tidal Crash", 0)));
            AddRecord(AL_TYPE_MAIL_CARRIER_UNLOCK, u"Pelican Post", UnlockRecord(29, u"Pelican Post", ICON_MAIL));
            break;
        case UI_ALERTS_WARDROBE_CARDS:
            Tray(page, 1, AlRewardProgressTrayProc, cards, cardsSize);
            if (!ContentArenaStartup())
                break;
            // Built like the finisher, but the rarity matters too: it is 4 on the inner record and
            // 0 on the outer one.
            AddRecord(AL_TYPE_MINIPET_UNLOCK, u"",
                      UnlockRecord(33, nullptr, ICON_MINIPET, 0, UnlockRecord(25, u"Mini Crab", 0, 4)));
            AddRecord(AL_TYPE_OUTFIT_UNLOCK, u"Deckhand", UnlockRecord(36, u"Deckhand", ICON_OUTFIT, 5));
            AddRecord(AL_TYPE_REWARD_TRACK_UNLOCK, u"Coast Track", TrackRecord(u"Coast Track", ICON_TRACK_REWARD));
            break;
        case UI_ALERTS_PROGRESS_CARDS:
            Tray(page, 1, AlRewardProgressTrayProc, cards, cardsSize);
            {
                // A gold participation in a success, its experience held back, that paid its coins.
                Alert::CAlert event(AL_TYPE_EVENT);
                event.SetText(u"Drive off the smugglers").SetValues(3, 1, 250).SetAmount(250);
                Alert::AlertContextGet()->AddAlert(event);
            }
            Add(AL_TYPE_POINT_OF_INTEREST, u"Tidewatch Tower");
            Add(AL_TYPE_SKILL_CHALLENGE, u"");
            break;
        case UI_ALERTS_AWARD_CARDS:
            Tray(page, 1, AlRewardProgressTrayProc, cards, cardsSize);
            Add(AL_TYPE_PVP_AWARD, u"Captures", 1, 40);
            Add(AL_TYPE_MAGIC_FIND, u"", 150);
            Add(AL_TYPE_TASK, u"Clear the quay");
            break;
        case UI_ALERTS_INVITE:
            // The alert is added before the frame is made, the reverse of the tray states, because
            // the widget is handed the id at creation. The id sits in a global since a pointer to
            // it is passed.
            g_widgetAlert = Add(AL_TYPE_CONTENTS_INVITE, u"Rowan", 1);
            Tray(page, 1, AlAlertContentsInviteProc, Coord2f{90, 120}, Coord2f{300, 80}, &g_widgetAlert);
            break;
        case UI_ALERTS_LEVEL:
            g_widgetAlert = Add(AL_TYPE_CONTENTS_LEVEL, u"", 12);
            Tray(page, 1, AlAlertContentsLevelProc, Coord2f{90, 120}, Coord2f{300, 80}, &g_widgetAlert);
            break;
        case UI_ALERTS_CREDITS:
            if (ContentArenaStartup()) {
                const uint32_t roll = Tray(page, 1, CreditsProc, Coord2f{0, 0}, Coord2f{WIDTH, HEIGHT});
                // The roll's object exists once its frame has been created, and the record is set
                // on it directly. Without an object the frame stays without credits.
                if (auto* credits = static_cast<Credits*>(FrameGetInstance(roll)))
                    credits->SetCredits(CreditsRecord(), true);
            }
            break;
        case UI_ALERTS_ANNOUNCEMENT:
            if (ContentArenaStartup()) {
                const uint32_t frame = FrameCreate(page, 0, 1, AnnouncementDefProc, nullptr);
                if (auto* announcement = static_cast<AnnouncementDef*>(FrameGetInstance(frame))) {
                    // One parameter for each line, put in place of %str1%: "Captain Rowan holds
                    // the lighthouse" and "The harbour fair opens at dusk".
                    const char16_t* first[] = {u"Captain Rowan"};
                    const char16_t* second[] = {u"dusk"};
                    announcement->Show(AnnouncementRecord(), {first, 1}, {second, 1});
                    // Measured after Show, as the size follows from the lines and the visual. A
                    // frame of 200 by 60 would be placed at (480 - 200) / 2 = 140 and (320 - 60) /
                    // 2 = 130.
                    const Coord2f size = FrameMeasureOrZero(frame, Coord2f{0, 0});
                    FrameSetPosSize(frame, Coord2f{(WIDTH - size.x) / 2, (HEIGHT - size.y) / 2}, size);
                }
            }
            break;
        case UI_ALERTS_CHESTS:
            // Random state and rewards are both in place before the tray is created, so its first
            // look at them finds them.
            LendRandom();
            HoldRewards();
            Tray(page, 1, AlRewardSelectTrayProc, Coord2f{140, 120}, Coord2f{200 + AL_TRAY_ROW_INSET, 64});
            break;
        case UI_ALERTS_RECURRING:
            if (ContentArenaStartup()) {
                // The manager outlives the scene, so it is emptied before the two definitions are
                // offered.
                RecurringNotificationManagerGet()->Clear();
                LendRandom();
                DueNotifications();
                Tray(page, 1, AlRecurringNotificationsProc, Coord2f{140, 120}, Coord2f{200 + AL_TRAY_ROW_INSET, 64});
            }
            break;
        case UI_ALERTS_ADVENTURE_OFFER:
        case UI_ALERTS_ADVENTURE_TIMED:
        case UI_ALERTS_ADVENTURE_DIALOG:
            // The kind of prompt is the state's distance from the offer: 0 for the offer, 1 for
            // the timed choice, 2 for the dialog. The three states must stay next to each other in
            // this order.
            AdvPromptOpen(page, 1, state - UI_ALERTS_ADVENTURE_OFFER, nullptr, LoadLeaderboardPack());
            // It centres itself on the screen, beside the page.
            break;
        case UI_ALERTS_STATES:
            break;
    }
    return scene;
}

// Runs in fixed steps of 50 ms without waiting for real time. For 0.1 seconds it makes two steps,
// and the scene's clock goes from 1000 to 1100.
void UiAlertsRun(float seconds) {
    using UiDumpAlertsFile::g_nowMs;
    for (float t = 0; t < seconds; t += 0.05f) {
        // The clock moves first, so the frame update sees the new time, and by the same amount as
        // the 0.05 seconds passed to it. Changing one of the two without the other would pull
        // tweens and frame time apart.
        g_nowMs += 50;
        TextAdvance(1);
        FrameUpdate(0.05f, 0, 0);
    }
}

// Takes the scene down in dependency order: the frames go first, then the sources they read, then
// what those sources hand out, and the clocks last.
void UiAlertsSceneDestroy(UiAlertsScene* scene) {
    if (scene->page)
        FrameDestroyIfValid(scene->page);
    scene->page = 0;
    // An update of no length, run after the page is destroyed while the sources, the rewards and
    // the scene's clock are still there for whatever it calls.
    FrameUpdate(0, 0, 0);
    Ui::AlSetTraitPoints(nullptr);
    Ui::AlSetRewardsSource(nullptr);
    Ui::AlRecurringSetSources({});
    // The source was cleared above, so nothing can fetch the manager while it is deleted. The
    // pointer is then reset, since the next state's teardown passes through here too.
    MemDelete(UiDumpAlertsFile::g_rewards);
    UiDumpAlertsFile::g_rewards = nullptr;
    // A random state that the thread had before the scene is left in its slot. A lent one is taken
    // out, so the next state that needs it starts again from the fixed seeds.
    if (UiDumpAlertsFile::g_randomLent) {
        if (PropContext* props = PropContextGet())
            props->slots[PROP_SLOT_RANDOM] = nullptr;
        UiDumpAlertsFile::g_randomLent = false;
    }
    Alert::AlertContextGet()->Shutdown();
    UiDumpAlertsFile::UnloadLeaderboardPack();
    // Removed after everything that might still ask the time, which hands tweens and game clock
    // back to their normal sources.
    FrameSetTweenClock(nullptr);
    TimeSetOverride(nullptr, nullptr);
}
