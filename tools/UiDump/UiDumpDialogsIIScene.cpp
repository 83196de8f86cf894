// The dialogs of instances and travel, one state at a time
// (UiDumpDialogsIIScene.h).

#include "tools/UiDump/UiDumpDialogsIIScene.h"

#include <atomic>
#include <cstring>
#include <utility>

#include "Core/Basics/Str.h"
#include "Core/Common/Prop.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliQuest.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Scenes/ScnDialogManager.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/Dialog/DlgDungeonInstanceJoin.h"
#include "Vara/Ui/Widgets/Dialog/DlgGenericVote.h"
#include "Vara/Ui/Widgets/Dialog/DlgGuildHallJoin.h"
#include "Vara/Ui/Widgets/Dialog/DlgInstanceBoundary.h"
#include "Vara/Ui/Widgets/Dialog/DlgInstanceClosing.h"
#include "Vara/Ui/Widgets/Dialog/DlgInstanceJoin.h"
#include "Vara/Ui/Widgets/Dialog/DlgInstanceKick.h"
#include "Vara/Ui/Widgets/Dialog/DlgInstancePending.h"
#include "Vara/Ui/Widgets/Dialog/DlgMInstanceJoin.h"
#include "Vara/Ui/Widgets/Dialog/DlgMapEntryPopup.h"
#include "Vara/Ui/Widgets/Dialog/DlgMegaphone.h"
#include "Vara/Ui/Widgets/Dialog/DlgQuestGuestCompletion.h"
#include "Vara/Ui/Widgets/Dialog/DlgRedirectQueue.h"
#include "Vara/Ui/Widgets/Dialog/DlgWaypointConfirmation.h"
#include "Vara/Ui/Widgets/EconRestrictDialog/DwnVipSkill.h"
#include "Vara/World/Instance/InsCliContext.h"
#include "Vara/World/Instance/InsConst.h"
#include "Vara/World/Mission/MsCliContext.h"
#include "Vara/World/Vote/VoteCli.h"

namespace UiDumpDialogsIIFile {

using InstanceClient::IInstanceWorld;
using InstanceClient::InstanceJoinableEntry;

// Builds one dialog at a time over a 480 x 320 page and takes it down again. UiDialogsIISceneBuild
// allocates a Live, publishes it as s_live and runs the builder of the state, which installs the
// dialogs' sources, puts the state's contexts into the thread's property slots where needed and
// creates the dialog, either directly under the root frame or through a ScnDialogManager. The
// sources' lambdas capture nothing and reach the state through s_live. UiDialogsIISceneDestroy
// removes the dialogs first, then puts slots, sources and clocks back, and frees Live last, so it
// has to run before the next build.
constexpr float WIDTH = 480, HEIGHT = 320;
constexpr uint32_t CODES_FIRST = 300050, CODES_TERM = 400050;
// The key of the joinable list: Offer starts, fills and completes the list under it, and the
// teardown ends the same one.
constexpr int GROUP = 3;
// The entry definitions: two plain instances, a dungeon's two modes and a
// guild hall, with their target maps and the dungeon's flavour text.
constexpr uint32_t PLAIN_A = 301, PLAIN_B = 302, STORY = 320, EXPLORE = 321, HALL = 330;
// The two parallel copies. They share the dungeon's target map and therefore its name and flavour
// text.
constexpr uint32_t COPY_A = 340, COPY_B = 341;
// The entry vote: its id, Rowan who asks and the hero, and the vote's
// clock, stopped 4.5 s into its 15.
constexpr uint32_t VOTE = 21, ROWAN = 9, HERO = 1, VOTE_START_MS = 500000, VOTE_NOW_MS = 504500;
// A map's name text is MAP_NAME_FIRST plus the map's id: map 40 reads text 600040, map 41 text
// 600041. A new map needs its row in TEXTS.
constexpr uint32_t DUNGEON_MAP = 40, HALL_MAP = 41, MAP_NAME_FIRST = 600000, FLAVOUR = 640960;
// The name shown where no map id is at hand: for map 0 in the return notices, and as the map entry
// notice's name.
constexpr uint32_t MAP_NAME_TEXT = 600050;

// Indexed in two ways: the guild hall dialog derives the index from a guild key's last byte, the
// waypoint dialog from its cursor of 0 to 2.
const char16_t* const HALL_NAMES[3] = {u"Lanternwatch", u"The Mill Guild", u"Riverfolk"};

// The dump copies these rows into the text table it publishes before the first state is built. An
// id that a source below hands out needs a row here.
const UiDialogsIIText TEXTS[] = {
    {UI_TEXT_LITERAL_LINE, u"%str1%"},
    {49780, u"%num1%"},
    {DLG_WAYPOINT_TEXT_CANCEL, u"Cancel"},
    {DLG_WAYPOINT_TEXT_TRAVEL, u"Travel"},
    {DLG_WAYPOINT_TEXT_COST, u"Travel to %str1% for"},
    {DLG_WAYPOINT_TEXT_FREE, u"Travel to %str1%"},
    {DLG_WAYPOINT_TEXT_WARN_INSTANCE, u"You will leave this instance."},
    {588945, u"Your hero panel"},
    {587771, u"Your hero panel now shows your builds."},
    {49469, u"Show me"},
    {223352, u"Welcome to %str1%."},
    {48058, u"OK"},
    {MAP_NAME_TEXT, u"Greyhold Heights"},
    {DLG_INSTANCE_JOIN_TEXT_HEADER, u"Choose an instance to enter:"},
    {DLG_INSTANCE_JOIN_TEXT_ACCEPT, u"Accept"},
    {DLG_INSTANCE_JOIN_TEXT_DECLINE, u"Decline"},
    {DLG_INSTANCE_JOIN_TEXT_CLOSE, u"Close"},
    {DLG_DUNGEON_JOIN_TEXT_RECOMMENDATION, u"Made for a party of %num1%"},
    {DLG_DUNGEON_JOIN_TEXT_STORY, u"Enter the story"},
    {DLG_DUNGEON_JOIN_TEXT_STORY_TOO, u"Story mode"},
    {DLG_DUNGEON_JOIN_TEXT_REPEATABLE, u"Explore mode"},
    {MAP_NAME_FIRST + DUNGEON_MAP, u"Fenwatch"},
    {MAP_NAME_FIRST + HALL_MAP, u"Greyhold Heights"},
    {FLAVOUR, u"Flooded vaults under the Fens, where the old wardens still keep watch."},
    {DLG_GUILD_HALL_JOIN_TEXT_LIST, u"Whose guild hall to enter:"},
    {DLG_GUILD_HALL_JOIN_TEXT_ITEM, u"%str1%: %str2%"},
    {171815, u"Change the party's map?"},
    {216769, u"Vote"},
    {48612, u"%str1%:%str2%:%str3%"},
    {46818, u"%str2%:%str3%"},
    {47921, u"Yes"},
    {49370, u"No"},
    {DLG_REDIRECT_QUEUE_TEXT_PROMPT, u"Join the queue for %str1%?"},
    {DLG_REDIRECT_QUEUE_TEXT_LATER, u"Later"},
    {DLG_REDIRECT_READY_TEXT_TWO, u"A place in %str1% is ready."},
    {DLG_REDIRECT_READY_TEXT_ANSWER_0, u"Go now"},
    {DLG_REDIRECT_READY_TEXT_ANSWER_1, u"Not now"},
    {DLG_MEGAPHONE_TEXT_TITLE, u"Megaphone"},
    {DLG_MEGAPHONE_TEXT_CAPTION, u"Say something everyone on the map hears:"},
    {DLG_MEGAPHONE_TEXT_HINT, u"Your message"},
    {DLG_MEGAPHONE_TEXT_SEND, u"Send"},
    {DLG_GUEST_COMPLETION_TEXT_PLAIN, u"Finish this story as a guest?"},
    {DLG_GUEST_COMPLETION_TEXT_YES, u"Yes"},
    {DLG_GUEST_COMPLETION_TEXT_NO, u"Close"},
    {DLG_MINSTANCE_JOIN_TEXT_RECOMMENDATION, u"Made for a party of %num1%"},
    {DLG_MINSTANCE_JOIN_TEXT_DISABLED, u"Only a squad of ten can enter a copy."},
    {DLG_INSTANCE_PENDING_TEXT_REQUEST, u"%str2% asks your party into %str1% at %str3%."},
    {DLG_INSTANCE_PENDING_TEXT_OWNER, u"Asked by %str1%"},
    {DLG_INSTANCE_PENDING_TEXT_LEVEL, u"<c=%str1%>%str2%</c>"},
    {49177, u"%num1% %str1%"},
    {47687, u"seconds"},
    {DLG_INSTANCE_KICK_TEXT_NOTICE, u"You are about to be returned to %str1%."},
    {DLG_INSTANCE_BOUNDARY_TEXT_INSTANCE, u"You have reached the edge of this instance."},
    {DLG_INSTANCE_CLOSING_TEXT, u"This instance is closing. You will be returned to %str1%."},
};

// Indexed by the state's value, so the rows follow the enum's order. A row too few still compiles
// and leaves a null pointer at the end.
const char* const NAMES[UI_DIALOGS_II_STATES] = {
    "join-one",      "join-several",      "dungeon",        "guild-hall", "waypoint-cost",
    "waypoint-halls", "map-entry-prompt", "map-entry-name", "vip-badge", "vote",
    "redirect-queue", "redirect-ready",   "megaphone",      "guest-completion", "copies",
    "entry-vote",     "removal",          "boundary",       "closing",
};
// Runs parallel to NAMES and is indexed the same way; a new state needs a row at the same place in
// both.
const char* const CAPTIONS[UI_DIALOGS_II_STATES] = {
    "the instance join dialog with one entry",
    "the instance join dialog with three entries, the current story step first",
    "the dungeon dialog with its story and explore modes",
    "the guild hall dialog: two usable halls (the own guild's chosen) and a closed one",
    "travel to a waypoint out of an instance, costing more than the wallet holds",
    "travel to one of three guild halls",
    "the map entry notice's first prompt, its button usable",
    "the map entry notice naming the map",
    "the VIP skill badge usable and in a cool-down of 95 s",
    "a party's vote on the map: the owner's yes first, the player's two answers",
    "the map queue's prompt for a map, not queued yet",
    "a place ready on the map, a quarter of its 20 s gone",
    "the megaphone opened by the account's skill, nothing typed",
    "guest completion of a quest without a successor story",
    "the parallel copies' dialog, its two copies closed to a player in no squad of ten",
    "the instance entry vote Rowan asks for, at a level above the hero's, with two voters",
    "the instance removal notice: the way back and Close",
    "the instance boundary notice on an instance map",
    "the instance closing notice naming the map to return to",
};

// The content's entry definitions as the instance world hands them out.
class CWorld final : public IInstanceWorld {
public:
    // Each definition takes its own row of m_records, 0 to 6. An eighth needs the array made
    // larger, since Add doesn't check the row.
    CWorld() {
        Add(0, PLAIN_A, InstanceClient::INSTANCE_ENTRY_PLAIN, 0);
        Add(1, PLAIN_B, InstanceClient::INSTANCE_ENTRY_QUEST_STEP, 0);
        Add(2, STORY, InstanceClient::INSTANCE_ENTRY_DUNGEON_STORY, DUNGEON_MAP);
        Add(3, EXPLORE, InstanceClient::INSTANCE_ENTRY_DUNGEON_REPEATABLE, DUNGEON_MAP);
        Add(4, HALL, InstanceClient::INSTANCE_ENTRY_GUILD_HALL, HALL_MAP);
        Add(5, COPY_A, InstanceClient::INSTANCE_ENTRY_PARALLEL_COPY, DUNGEON_MAP);
        Add(6, COPY_B, InstanceClient::INSTANCE_ENTRY_PARALLEL_COPY, DUNGEON_MAP);
    }
    // Fixed answers: no character comes or goes while a state stands.
    bool HasControlledCharacter() override { return true; }
    bool IsCharacterReady() override { return true; }
    // Searches the rows by data id and returns a pointer into m_records, which lasts as long as
    // the state's Live. An id that isn't among the seven gives null.
    const void* FindInstanceEntryDef(uint32_t key) override {
        for (const uint8_t* record : m_records) {
            uint32_t id = 0;
            // The records are raw bytes addressed by field offsets, so fields are copied out
            // rather than read through a cast pointer, which would depend on alignment.
            std::memcpy(&id, record + ContentSchema::RECORD_DATA_ID, 4);
            if (id == key)
                return record;
        }
        return nullptr;
    }

private:
    // Fills the four fields the states need; the other bytes keep the zeros of the array's
    // initializer, which has run before the constructor's body calls this.
    void Add(unsigned at, uint32_t id, uint32_t kind, uint32_t map) {
        // The flavour text goes by map, so both dungeon modes and both copies get it, while the
        // plain instances and the hall get 0.
        const uint32_t description = map == DUNGEON_MAP ? FLAVOUR : 0;
        std::memcpy(m_records[at] + ContentSchema::RECORD_DATA_ID, &id, 4);
        std::memcpy(m_records[at] + InstanceClient::INSTANCE_ENTRY_KIND, &kind, 4);
        std::memcpy(m_records[at] + InstanceClient::INSTANCE_ENTRY_TARGET_MAP, &map, 4);
        std::memcpy(m_records[at] + InstanceClient::INSTANCE_ENTRY_DESCRIPTION, &description, 4);
    }
    uint8_t m_records[7][InstanceClient::INSTANCE_ENTRY_BYTES] = {};
};

// One row of an offer, written as a braced list in UiDialogsIISceneBuild. Trailing fields may be
// left out and keep their defaults.
struct Entry {
    uint32_t id;
    const char16_t* name;
    // Value and byte together identify a story step: the isCurrentStep source in Offer accepts the
    // pair 7 and 1.
    uint32_t value = 0;
    uint8_t byte = 0;
    // A guild of 0 leaves the entry's guid as it was made; 1 to 3 become a GuildKey. The state is
    // passed on as the entry's byteB, which marks the closed hall.
    uint8_t guild = 0, state = 0;
};

// What a state keeps while it stands.
struct Live {
    // Declared ahead of the instance context, so it is destroyed after it.
    CWorld world;
    InstanceClient::CContext instance;
    // The votes and characters of the instance entry vote; the party's vote uses ownVotes and
    // ownCharacters instead.
    VoteClient::CContext votes;
    CharClient::CContext characters;
    // What the slots held before OpenScene and InstanceNotice replaced it; the teardown writes it
    // back.
    void* savedInstance = nullptr;
    void* savedVotes = nullptr;
    void* savedCharacters = nullptr;
    // Set once the vote and character slots have been replaced. Without it the teardown of another
    // notice would write the null defaults of the saved pointers into those slots.
    bool voting = false;
    // Also decides how the teardown goes: when it is set, the dialogs are found through this
    // manager, otherwise through the scene's frame.
    ScnDialogManager* scene = nullptr;
    uint32_t sceneFrame = 0;
    // EnterVara has run and needs its LeaveVara.
    bool inPlay = false;
    // Tells the waypoint sources which of their two forms to answer for.
    bool hall = false;
    // The vote, mission and character contexts of the party's vote, the
    // map queue and guest completion, in place of the thread's own while
    // the state stands.
    VoteClient::CContext ownVotes;
    MissionClient::CContext ownMission;
    // Allocated by OwnContexts and freed by the teardown after the slots have been restored.
    CharClient::CContext* ownCharacters = nullptr;
    // The replaced slot values, in the order of CONTEXT_SLOTS; they count only while swapped is
    // set.
    void* saved[3] = {};
    bool swapped = false;
    // The seconds the badge source reports; VipBadges changes it between its two badges.
    uint32_t cooldown = 0;
    // Own the characters that the waypoint sources hand out as bare pointers, which must outlast
    // the lambda that filled them.
    TArray<char16_t> pointName, guildName;
};
// The one standing state, null between states. Frame procedures and capture-less lambdas have no
// other way to reach it.
Live* s_live = nullptr;
// Stand for the two maps and the point of interest by their addresses alone; the code here doesn't
// read their values.
const char g_here = 0, g_there = 0, g_poi = 0;

// Wraps plain text as the parameter of the %str1% line, giving the coded form the dialogs take.
// The caller owns the array and must keep it while its data is pointed to.
TArray<char16_t> Literal(const char16_t* text) {
    TArray<char16_t> coded;
    TextSetBufferStrWithParams(&coded, UI_TEXT_LITERAL_LINE, {TextParam::Literal(UI_TEXT_PARAM_LITERAL, TextLiteral{text})});
    return coded;
}

// The guild's number sits in the key's last byte. The waypoint sources number their guilds in the
// first field instead, so keys of the two kinds never match.
Guid GuildKey(uint8_t n) {
    Guid key{};
    key.data4[7] = n;
    return key;
}

// Tells the scene's dialog manager when one of its dialogs goes, so that it doesn't keep a dead
// frame, then lets the default procedure handle the message as well.
void SceneProc(const FrameMsgHeader* hdr, void* in, void* out) {
    // The manager is missing before OpenScene has made it and again once the teardown has taken it
    // out of Live, while the scene frame can still receive messages.
    if (hdr->msgId == FRAME_MSG_NOTIFY && s_live && s_live->scene) {
        const auto* record = static_cast<const FrameNotifyRecord*>(in);
        if (record->notifyId == FRAME_NOTIFY_DESTROYING)
            s_live->scene->OnDialogDestroyed(record->childCode, record->frameId);
    }
    FrameDefaultProc(hdr, in, out);
}

// Measures the dialog within the page and halves what is left over: a dialog of 300 x 120 goes to
// (90, 100). It has to be called again when the content changes the size.
void Centre(uint32_t dialog) {
    const Coord2f size = FrameMeasure(dialog, Coord2f{WIDTH, HEIGHT});
    FrameSetPosSize(dialog, Coord2f{(WIDTH - size.x) / 2, (HEIGHT - size.y) / 2}, size);
}

// The game server's offer, through the instance context and the dialog
// manager, onto a scene's dialog manager over the page.
void OpenScene();

// Plays the server's part: sources and panels are installed, a joinable list is started, filled
// and completed, and the instance context is asked to check for a prompt, which opens the dialog
// in the scene. Returns the dialog's frame, or 0 if none opened.
uint32_t Offer(std::initializer_list<Entry> entries) {
    Live& live = *s_live;
    // Comes first because the list below is fed to a context that needs its world, its slot and a
    // scene to open the dialog in.
    OpenScene();
    DlgInstanceJoinSources join;
    // Matches the row "Quest Crypt" of the several-entries state, which carries 7 and 1; rows with
    // the defaults 0 and 0 don't match.
    join.isCurrentStep = [](uint32_t value, uint32_t byte) { return value == 7 && byte == 1; };
    // The join sources in this function send nothing and report false, as there is no server to
    // enter an instance on.
    join.join = [](int, uint32_t, uint32_t, uint8_t) { return false; };
    DlgInstanceJoinSetSources(join);
    DlgDungeonJoinSources dungeon;
    dungeon.levelRestricted = [] { return false; };
    dungeon.accountFlag54 = [] { return false; };
    dungeon.accountValue = [] { return 0u; };
    dungeon.groupFindingCategory = [](uint32_t) { return 0u; };
    dungeon.mapName = [](uint32_t map) { return MAP_NAME_FIRST + map; };
    dungeon.join = [](int, uint32_t) { return false; };
    DlgDungeonJoinSetSources(dungeon);
    DlgGuildHallJoinSources halls;
    // Guild 2 is the hero's own, the second of the three halls offered.
    halls.ownGuild = [](Guid* out) {
        *out = GuildKey(2);
        return true;
    };
    // Adding 2 is subtracting 1 modulo 3 without going negative: key 1 gives (1 + 2) % 3 = 0,
    // Lanternwatch; key 2 gives 1, The Mill Guild; key 3 gives 2, Riverfolk.
    halls.guildName = [](const Guid& key, TArray<char16_t>* coded) {
        *coded = Literal(HALL_NAMES[(key.data4[7] + 2) % 3]);
    };
    halls.mapName = [](uint32_t map) { return MAP_NAME_FIRST + map; };
    halls.join = [](int, uint32_t, uint32_t, uint8_t, const Guid&) { return false; };
    DlgGuildHallJoinSetSources(halls);
    // One page procedure for each kind of offer. They have to be in place before the prompt is
    // checked below, since that is when the dialog is created.
    ScnDialogKindSetInstanceJoinPanel(SCN_INSTANCE_JOIN_DEFAULT, ScnDialogPanel{DlgInstanceJoinProc});
    ScnDialogKindSetInstanceJoinPanel(SCN_INSTANCE_JOIN_DUNGEON, ScnDialogPanel{DlgDungeonInstanceJoinProc});
    ScnDialogKindSetInstanceJoinPanel(SCN_INSTANCE_JOIN_GUILD_HALL, ScnDialogPanel{DlgGuildHallJoinProc});
    ScnDialogKindSetInstanceJoinPanel(SCN_INSTANCE_JOIN_COPIES, ScnDialogPanel{DlgMInstanceJoinProc});
    DlgMInstanceJoinSources copies;
    // The group kind of a player in no squad of ten, which leaves the copies closed.
    copies.groupKind = [] { return 0u; };
    copies.join = [](int, uint32_t) { return false; };
    DlgMInstanceJoinSetSources(copies);

    (void)live.instance.StartJoinable(GROUP, {}, {}, 0, 0, u"The Mill", u"");
    for (const Entry& e : entries) {
        InstanceJoinableEntry entry;
        // Bounded by the entry's name field, so a longer name can't run past it.
        StrCopy(entry.name, e.name, InstanceClient::JOINABLE_NAME_CHARS);
        // The entry holds 16 bits for the id that the world looks up; the ids here, 301 to 341,
        // fit.
        entry.entryIndex = static_cast<uint16_t>(e.id);
        entry.value = e.value;
        entry.byteA = e.byte;
        if (e.guild)
            entry.guid = GuildKey(e.guild);
        entry.byteB = e.state;
        (void)live.instance.AddJoinableEntry(GROUP, entry);
    }
    (void)live.instance.CompleteJoinable(GROUP);
    // Checked once the list is complete, so the dialog is built from the whole offer.
    live.instance.InsCheckJoinPrompt();
    // A frame update of zero length handles pending frame work without moving time on, before the
    // dialog is looked up.
    FrameUpdate(0, 0, 0);
    // Centred on the page as the other states are.
    const uint32_t dialog = live.scene->GetDialogFrame(DLG_INSTANCE_JOIN_DIALOG);
    // 0 when the prompt opened nothing; the dump then prints that no dialog opened.
    if (dialog)
        Centre(dialog);
    return dialog;
}

// The instance context over the state's world, a scene's dialog manager
// over the page with the instance's own dialogs, and play entered.
void OpenScene() {
    Live& live = *s_live;
    InstanceClient::InstanceClientSetWorld(&live.world);
    // Read before the slot is overwritten, or the thread's own context couldn't be put back.
    live.savedInstance = PropContextGetSafe()->slots[PROP_SLOT_INSTANCE_CLIENT];
    PropSet(PROP_SLOT_INSTANCE_CLIENT, &live.instance);
    // The first element spells out std::pair so that the list's type can be deduced; the other
    // three are converted to it.
    for (const auto& [slot, proc] : {std::pair{DLG_INSTANCE_PENDING_SLOT, &DlgInstancePendingProc},
                                     {DLG_INSTANCE_KICK_SLOT, &DlgInstanceKickProc},
                                     {DLG_INSTANCE_BOUNDARY_SLOT, &DlgInstanceBoundaryProc},
                                     {DLG_INSTANCE_CLOSING_SLOT, &DlgInstanceClosingProc}})
        ScnDialogKindSetPanel(slot, ScnDialogPanel{proc});
    DlgInstanceReturnSources maps;
    // Map 0 has no name of its own and falls back to text 600050; map 41 gives 600041.
    maps.mapNameText = [](uint32_t map) { return map ? MAP_NAME_FIRST + map : MAP_NAME_TEXT; };
    DlgInstanceSetReturnSources(maps);
    DlgInstanceBoundarySetMapType([] { return 4u; });
    DlgInstanceKickSources kick;
    kick.exitPending = [] { return false; };
    kick.mapFlag11 = [] { return false; };
    DlgInstanceKickSetSources(kick);
    // One below the level 3 that InstanceNotice requests, so the entry vote shows a level above
    // the hero's.
    DlgInstancePendingSetCharacterLevel([] { return 2u; });
    // SceneProc has to be this frame's procedure, since it passes the dialogs' destruction on to
    // the manager created below.
    live.sceneFrame = FrameCreate(FrameGetRootId(), 0, 7, SceneProc, nullptr);
    // Covers the whole page, so positions within the scene and within the page agree and Centre
    // works for both.
    FrameSetPosSize(live.sceneFrame, Coord2f{0, 0}, Coord2f{WIDTH, HEIGHT});
    live.scene = MemNew<ScnDialogManager>(MemCategoryGetUI());
    live.scene->Initialize(live.sceneFrame, CODES_FIRST, CODES_TERM, 200011);
    live.scene->SetDialogArea(Rect2f{0, 0, WIDTH, HEIGHT});
    // Play is entered after the scene's manager exists, so dialogs opened from here on have a
    // scene to go to.
    Ui::DialogManagerGet()->EnterVara();
    live.inPlay = true;
}

// The dump's clock: the timer thread reads it too.
std::atomic<uint32_t> s_voteNowMs = VOTE_START_MS;

// One of the instance's own dialogs: what the server's message makes the
// instance context report, then the dialog centred on the page.
uint32_t InstanceNotice(UiDialogsIIState state) {
    // Opens the scene, then raises the one event of the state. Each case names the dialog id to
    // look up afterwards, which in the entry vote differs from the slot constant given to Open.
    Live& live = *s_live;
    OpenScene();
    uint32_t dialogId = 0;
    switch (state) {
    case UI_DIALOGS_II_ENTRY_VOTE: {
        // Rowan and the hero, the vote of Rowan's they both answer, and the
        // instance's request for it; the vote's clock is the state's.
        live.savedVotes = PropContextGetSafe()->slots[PROP_SLOT_VOTE_CLIENT];
        PropSet(PROP_SLOT_VOTE_CLIENT, &live.votes);
        live.savedCharacters = PropContextGetSafe()->slots[PROP_SLOT_CHAR_CLIENT];
        PropSet(PROP_SLOT_CHAR_CLIENT, &live.characters);
        // Tells the teardown that both slots above were replaced and the clock is overridden.
        live.voting = true;
        (void)live.characters.PlayerCreate(ROWAN, u"Rowan", Guid{}, ROWAN);
        (void)live.characters.PlayerCreate(HERO, u"Tamsin", Guid{}, HERO);
        // The clock is a static that keeps the last state's time, so it is set back before the
        // vote starts.
        s_voteNowMs = VOTE_START_MS;
        // The first argument replaces the millisecond clock; the null leaves the file-time clock
        // alone.
        TimeSetOverride([] { return s_voteNowMs.load(); }, nullptr);
        // The ids of the two players created above, so the dialog can find their names.
        const uint32_t voters[] = {ROWAN, HERO};
        (void)live.votes.OnVoteStarted(VOTE, 5, ROWAN, voters, 2);
        // Moved on after the start was recorded: 504500 - 500000 = 4500 ms have passed, and 10.5 s
        // of the 15 remain.
        s_voteNowMs = VOTE_NOW_MS;
        // Asks for the dungeon's story entry at level 3 under the vote just started, so the id
        // must be the same.
        live.instance.OnVoteRequested(VOTE, STORY, 3);
        // The dialog manager asks for it in play's gameplay view.
        Ui::DialogManagerGet()->Open(DLG_INSTANCE_PENDING_SLOT);
        dialogId = DLG_INSTANCE_PENDING_DIALOG;
        break;
    }
    case UI_DIALOGS_II_REMOVAL:
        // Raising the flag is the whole event here; unlike the entry vote, this case opens no
        // dialog itself.
        live.instance.SetFlag4(true);
        dialogId = DLG_INSTANCE_KICK_DIALOG;
        break;
    case UI_DIALOGS_II_BOUNDARY:
        live.instance.SetFlag7(true);
        dialogId = DLG_INSTANCE_BOUNDARY_DIALOG;
        break;
    case UI_DIALOGS_II_CLOSING:
        live.instance.OnInstanceClosing();
        dialogId = DLG_INSTANCE_CLOSING_DIALOG;
        break;
    default: break;
    }
    // Comes before the lookup, so that dialogs requested above can be created.
    FrameUpdate(0, 0, 0);
    const uint32_t dialog = live.scene->GetDialogFrame(dialogId);
    if (dialog)
        Centre(dialog);
    return dialog;
}

// The waypoint dialog's sources as the map hands them over.
uint32_t Waypoint(bool hall) {
    // Set before the sources are used, as their lambdas read it from Live.
    s_live->hall = hall;
    DlgWaypointSources sources;
    // The cost form starts on an instance map, which brings the warning about leaving; the halls
    // form starts on a map of another type.
    sources.currentMap = [](DlgWaypointMap* out) {
        *out = s_live->hall ? DlgWaypointMap{&g_here, 10, 5, 0} : DlgWaypointMap{&g_here, 10, DLG_WAYPOINT_MAP_TYPE_INSTANCE, 0};
    };
    // The destination is map 20, different from the current map 10. In the halls form it carries
    // the hall flag, which makes the dialog offer guilds.
    sources.point = [](const void*, DlgWaypointPoint* out) {
        out->id = 77;
        out->map = DlgWaypointMap{&g_there, 20, 5, s_live->hall ? DLG_WAYPOINT_MAP_FLAG_HALL : 0u};
        // Kept in Live because the coded name below points into this buffer; a local array would
        // be gone when the lambda returns.
        s_live->pointName = Literal(u"Mill Gate");
        out->name = TextCoded{s_live->pointName.Data()};
    };
    sources.alive = [] { return true; };
    // 1250 against the 300 coins below leaves the wallet 950 short; the halls are free.
    sources.travelCost = [](uint32_t, bool) { return s_live->hall ? 0u : 1250u; };
    sources.coins = [] { return uint64_t{300}; };
    // Walks the guilds by the caller's cursor: 0, 1 and 2 give the guilds 1, 2 and 3 and move it
    // on, and 3 ends the walk with false.
    sources.nextGuildForMap = [](uint32_t, uint32_t* cursor, DlgWaypointGuild* out) {
        if (*cursor >= 3)
            return false;
        out->id = Guid{*cursor + 1, 0, 0, {}};
        // Overwritten by each call, so the name handed out holds until the next guild is asked
        // for.
        s_live->guildName = Literal(HALL_NAMES[*cursor]);
        out->name = s_live->guildName.Data();
        ++*cursor;
        return true;
    };
    // Matches the walk's second guild, The Mill Guild.
    sources.representedGuild = [](Guid* out) {
        *out = Guid{2, 0, 0, {}};
        return true;
    };
    DlgWaypointSetSources(sources);
    const uint32_t dialog = CtlDialogCreate(FrameGetRootId(), 0x14, DLG_WAYPOINT_DIALOG, 0, DlgWaypointConfirmationProc, nullptr);
    // The point is given to the page inside the dialog after creation, and the dialog is centred
    // after that, when its content is known.
    DlgWaypointConfirmationSetPoi(CtlDialogGetPageFrame(dialog), &g_poi);
    Centre(dialog);
    return dialog;
}

uint32_t MapEntry(bool prompt) {
    // The dialog manager is shared by the states, so notices noted earlier are cleared before this
    // one is built.
    Ui::DialogManagerGet()->ResetNotices();
    DlgMapEntrySources entry;
    entry.hasPlayer = [] { return true; };
    if (prompt) {
        // This flag value leads to the first prompt; the remaining sources stay unset in this
        // form.
        entry.playerFlags = [] { return 1u; };
    } else {
        // With no prompt flagged and the following conditions denied, the notice comes down to
        // naming the map.
        entry.playerFlags = [] { return 0u; };
        entry.serverValue = [] { return 0u; };
        entry.levelRestricted36 = [] { return false; };
        entry.hasItemsInLocation6 = [] { return false; };
        entry.mapFlag9 = [] { return true; };
        entry.mapId = [] { return 10u; };
        entry.mapType = [] { return 5u; };
        entry.mapNameText = [] { return MAP_NAME_TEXT; };
        // Returns false without writing a text id, so the caller has no mail line to show.
        entry.mailText = [](uint32_t*) { return false; };
        entry.accountFlag = [](uint32_t) { return false; };
    }
    DlgMapEntrySetSources(entry);
    const uint32_t frame = FrameCreate(FrameGetRootId(), 0, DLG_MAP_ENTRY_NOTICE_DIALOG, DlgMapEntryNoticeProc, nullptr);
    // The notice is a plain frame rather than a dialog with a page, so it takes the whole page
    // instead of being measured and centred.
    FrameSetPosSize(frame, Coord2f{0, 0}, Coord2f{WIDTH, HEIGHT});
    return frame;
}

// The badges' cool-down clock counts on the file-time clock: it stands
// still for the state, so the grey badge reads its whole 95 s however long
// the machine takes between the badge's creation and the picture.
constexpr FileTime VIP_BADGE_NOW = 133000000000000000ull;

uint32_t VipBadges() {
    // Replaces the file-time clock alone. The teardown recognises this state by its enum value,
    // not by a flag in Live.
    TimeSetOverride(nullptr, [] { return VIP_BADGE_NOW; });
    DwnVipSkillSources sources;
    sources.hasPlayer = [] { return true; };
    sources.cooldownSeconds = [] { return s_live->cooldown; };
    sources.characterState = [] { return 2u; };
    DwnVipSkillSetSources(sources);
    // Holds both badges, so the scene has one frame to print and to destroy.
    const uint32_t frame = FrameCreate(FrameGetRootId(), 0, 60, FrameDefaultProc, nullptr);
    FrameSetPosSize(frame, Coord2f{0, 0}, Coord2f{WIDTH, HEIGHT});
    for (uint32_t i = 0; i < 2; ++i) {
        // The source has one value for both badges, so it is set before each is created: 0 for the
        // usable one, then 95 for the one cooling down.
        s_live->cooldown = i ? 95 : 0;
        const uint32_t badge = FrameCreate(frame, 0x10, i, DwnVipSkillProc, nullptr);
        // The left edges are 140 and 140 + 120 = 260.
        FrameSetPosSize(badge, Coord2f{140.0f + 120 * i, 120}, Coord2f{DWN_VIP_SKILL_SIZE, DWN_VIP_SKILL_SIZE});
    }
    return frame;
}

// The state's own contexts; the player (1) and the bard (2) in the
// character context, the player controlled.
constexpr unsigned CONTEXT_SLOTS[3] = {PROP_SLOT_VOTE_CLIENT, PROP_SLOT_MISSION_CLIENT, PROP_SLOT_CHAR_CLIENT};
// Replaces the thread's vote, mission and character contexts and returns the controlled player.
// Builders call it before they feed a vote, queue or quest, which would otherwise land in the
// thread's own contexts.
CharClient::CPlayer* OwnContexts() {
    Live& live = *s_live;
    live.ownCharacters = MemNew<CharClient::CContext>(MemCategoryGetUI());
    // Must keep the order of CONTEXT_SLOTS. The pointers are untyped, so the compiler wouldn't
    // notice a context put into the wrong slot.
    void* own[3] = {&live.ownVotes, &live.ownMission, live.ownCharacters};
    for (unsigned i = 0; i < 3; ++i) {
        live.saved[i] = PropContextGetSafe()->slots[CONTEXT_SLOTS[i]];
        PropSet(CONTEXT_SLOTS[i], own[i]);
    }
    // Makes the teardown restore the three slots; set after the loop has saved them.
    live.swapped = true;
    CharClient::CPlayer* player = live.ownCharacters->PlayerCreate(1, u"Tamsin", Guid{}, 0);
    live.ownCharacters->PlayerCreate(2, u"Bard", Guid{}, 0);
    live.ownCharacters->SetControlledPlayer(player);
    return player;
}

// A dialog of the page, made as the scene dialog manager makes it.
uint32_t Made(uint32_t styles, uint32_t dialogId, FrameProc proc, void* param = nullptr) {
    const uint32_t dialog = CtlDialogCreate(FrameGetRootId(), styles, dialogId, 0, proc, param);
    if (dialog)
        Centre(dialog);
    return dialog;
}

// The queue's map borrows the hall's id because that map has a name text, 600041.
constexpr uint32_t PARTY_VOTE = 70, QUEUE_MAP = HALL_MAP;
// The time at which the ready dialog is drawn; its start is reckoned back from here.
constexpr uint32_t CLOCK_MS = 500000;
// A blank quest record, which names no successor story. It is static, so the quest manager may
// keep its address while the state stands.
const uint8_t g_quest[CharQuestSchema::QUEST_BYTES] = {};

// The bard, player 2, starts the vote and the hero, player 1, is asked. The dialog is made first
// and then told which vote to show.
uint32_t Vote() {
    OwnContexts();
    DlgGenericVoteSetLocalPlayerSource([] { return 1u; });
    // Both ids must be players made by OwnContexts.
    const uint32_t voters[2] = {2, 1};
    (void)s_live->ownVotes.OnVoteStarted(PARTY_VOTE, 3, 2, voters, 2);
    const uint32_t dialog = Made(0x1014, DLG_GENERIC_VOTE_DIALOG, DlgGenericVoteProc);
    // Addressed to the page inside the dialog, with the id the vote was started under.
    DlgGenericVotePageOp(CtlDialogGetPageFrame(dialog), 1, PARTY_VOTE, 0);
    // Made has centred the dialog while it had no vote; its content has changed since, so it is
    // measured again.
    Centre(dialog);
    return dialog;
}

uint32_t Redirect(bool ready) {
    OwnContexts();
    // The ready place's clock stands still while the state is drawn.
    TimeSetOverride([] { return CLOCK_MS; }, nullptr);
    DlgRedirectSources sources;
    sources.mapNameText = [](uint32_t map) { return MAP_NAME_FIRST + map; };
    sources.flashWindow = [] {};
    DlgRedirectSetSources(sources);
    if (!ready) {
        // Set before the dialog is made, so its page finds the map to ask about.
        s_live->ownMission.SetQueuedMap(QUEUE_MAP, 1);
        return Made(0x14, DLG_REDIRECT_QUEUE_DIALOG, DlgRedirectQueueProc);
    }
    // The queue knows the map before its place is activated below.
    s_live->ownMission.QueueUpdate(QUEUE_MAP, 0);
    // Turned back 5 s for the activation alone: the place starts at 495000 with 20000 ms, and at
    // 500000 a quarter is gone and 15 s remain.
    TimeSetOverride([] { return CLOCK_MS - 5000; }, nullptr);
    s_live->ownMission.QueueActivate(QUEUE_MAP, 20000, 4);
    TimeSetOverride([] { return CLOCK_MS; }, nullptr);
    return Made(0x2014, DLG_REDIRECT_READY_DIALOG, DlgRedirectQueueReadyProc);
}

uint32_t Megaphone() {
    // Passed by address and gone when this function returns, so the page has to read it while it
    // is being created.
    uint64_t skill = 0;
    return Made(0x1214, DLG_MEGAPHONE_DIALOG, DlgMegaphoneProc, &skill);
}

uint32_t GuestCompletion() {
    // The quest belongs to the controlled player, so the contexts come first; the active quest is
    // set before its guest completion, and both before the dialog is made.
    CharClient::CPlayer* player = OwnContexts();
    (void)player->GetQuestMgr().SetActiveQuest(g_quest, 0);
    (void)player->GetQuestMgr().SetGuestCompletion(true, nullptr);
    return Made(0x14, DLG_GUEST_COMPLETION_DIALOG, DlgQuestGuestCompletionProc);
}

}  // namespace UiDumpDialogsIIFile

using namespace UiDumpDialogsIIFile;

// Writes the number of rows through count, which must not be null. The rows are static and need no
// release.
const UiDialogsIIText* UiDialogsIITexts(size_t* count) {
    *count = sizeof TEXTS / sizeof TEXTS[0];
    return TEXTS;
}

// The bound keeps the enum's count value, which has no row, from reading past the table.
const char* UiDialogsIIStateName(UiDialogsIIState state) { return state < UI_DIALOGS_II_STATES ? NAMES[state] : "?"; }
const char* UiDialogsIIStateCaption(UiDialogsIIState state) {
    return state < UI_DIALOGS_II_STATES ? CAPTIONS[state] : "?";
}

// Expects no state to be standing: s_live is overwritten, so an earlier Live would be lost
// together with the slot values saved in it.
UiDialogsIIScene UiDialogsIISceneBuild(UiDialogsIIState state) {
    UiDialogsIIScene scene;
    scene.state = state;
    // Allocated before the switch because the builders and the sources they install use s_live
    // straight away.
    s_live = MemNew<Live>(MemCategoryGetUI());
    switch (state) {
    case UI_DIALOGS_II_JOIN_ONE: scene.frame = Offer({{PLAIN_A, u"Old Mill Cellar"}}); break;
    case UI_DIALOGS_II_JOIN_SEVERAL:
        // The first two rows share one definition and differ in name. The current story step is
        // given last, so its place at the top of the dialog comes from sorting and not from the
        // offer's order.
        scene.frame = Offer({{PLAIN_A, u"Old Mill Cellar"}, {PLAIN_A, u"Flooded Cellar"}, {PLAIN_B, u"Quest Crypt", 7, 1}});
        break;
    case UI_DIALOGS_II_DUNGEON: scene.frame = Offer({{EXPLORE, u"Fenwatch"}, {STORY, u"Fenwatch"}}); break;
    case UI_DIALOGS_II_GUILD_HALL:
        // The last numbers are the guilds 1 to 3; guild 2 is the own one, and the third hall is
        // closed.
        scene.frame = Offer({{HALL, u"Hall", 0, 0, 1}, {HALL, u"Hall", 0, 0, 2}, {HALL, u"Hall", 0, 0, 3, DLG_GUILD_HALL_JOIN_STATE_CLOSED}});
        break;
    case UI_DIALOGS_II_WAYPOINT_COST: scene.frame = Waypoint(false); break;
    case UI_DIALOGS_II_WAYPOINT_HALLS: scene.frame = Waypoint(true); break;
    case UI_DIALOGS_II_MAP_ENTRY_PROMPT: scene.frame = MapEntry(true); break;
    case UI_DIALOGS_II_MAP_ENTRY_NAME: scene.frame = MapEntry(false); break;
    case UI_DIALOGS_II_VIP_BADGE: scene.frame = VipBadges(); break;
    case UI_DIALOGS_II_VOTE: scene.frame = Vote(); break;
    case UI_DIALOGS_II_REDIRECT_QUEUE: scene.frame = Redirect(false); break;
    case UI_DIALOGS_II_REDIRECT_READY: scene.frame = Redirect(true); break;
    case UI_DIALOGS_II_MEGAPHONE: scene.frame = Megaphone(); break;
    case UI_DIALOGS_II_GUEST_COMPLETION: scene.frame = GuestCompletion(); break;
    case UI_DIALOGS_II_COPIES: scene.frame = Offer({{COPY_A, u"Fens, copy 1"}, {COPY_B, u"Fens, copy 2"}}); break;
    case UI_DIALOGS_II_ENTRY_VOTE:
    case UI_DIALOGS_II_REMOVAL:
    case UI_DIALOGS_II_BOUNDARY:
    // The four notices share one builder, which switches on the state again to raise the right
    // event.
    case UI_DIALOGS_II_CLOSING: scene.frame = InstanceNotice(state); break;
    case UI_DIALOGS_II_STATES: break;
    }
    return scene;
}

// Takes a state down in dependency order: dialogs, play, the scene's manager and frame, sources,
// slots, and Live at the end. What a builder installs needs its counterpart here, or it would
// carry over into the next state.
void UiDialogsIISceneDestroy(UiDialogsIIScene* scene) {
    // No state stands, or it has been taken down already; the scene is left untouched.
    if (!s_live)
        return;
    Live& live = *s_live;
    if (live.scene) {
        // The manager is asked by dialog id, so ids from 0 to 95 are tried. A dialog with a higher
        // id would need a larger bound.
        for (uint32_t id = 0; id < 96; ++id)
            if (const uint32_t frame = live.scene->GetDialogFrame(id))
                FrameDestroyIfValid(frame);
        // Lets the destruction run its course while the manager still exists to be told of it
        // through SceneProc.
        FrameUpdate(0, 0, 0);
    } else {
        FrameDestroyIfValid(scene->frame);
    }
    FrameUpdate(0, 0, 0);
    // Leaves play after the dialogs are gone and before the scene's manager is deleted.
    if (live.inPlay)
        Ui::DialogManagerGet()->LeaveVara();
    if (live.scene) {
        // Reached for the notices as well, which haven't started a list.
        live.instance.EndJoinable(GROUP);
        // Live's pointer is cleared before the deletion, so messages to the scene frame from here
        // on skip the manager.
        MemDelete(std::exchange(live.scene, nullptr));
        FrameDestroyIfValid(live.sceneFrame);
        // Panels and sources outlive the state, and several of the lambdas read s_live, which is
        // about to go.
        ScnDialogKindClearPanels();
        DlgInstanceJoinSetSources({});
        DlgDungeonJoinSetSources({});
        DlgGuildHallJoinSetSources({});
        DlgMInstanceJoinSetSources({});
        DlgInstanceSetReturnSources({});
        DlgInstanceBoundarySetMapType(nullptr);
        DlgInstanceKickSetSources({});
        DlgInstancePendingSetCharacterLevel(nullptr);
        if (live.voting) {
            // The contexts are emptied while they are still in their slots; the thread's own go
            // back afterwards.
            live.votes.Reset();
            live.characters.RemoveAll();
            PropSet(PROP_SLOT_VOTE_CLIENT, live.savedVotes);
            PropSet(PROP_SLOT_CHAR_CLIENT, live.savedCharacters);
            TimeSetOverride(nullptr, nullptr);
        }
        // The slot must stop pointing at the instance context, and the context at the world,
        // before Live is freed, as both are members of it.
        PropSet(PROP_SLOT_INSTANCE_CLIENT, live.savedInstance);
        InstanceClient::InstanceClientSetWorld(nullptr);
    }
    // These three are cleared whichever state stood; for the others this replaces empty sources
    // with empty ones.
    DlgWaypointSetSources({});
    DlgMapEntrySetSources({});
    DwnVipSkillSetSources({});
    if (scene->state == UI_DIALOGS_II_VIP_BADGE)
        TimeSetOverride(nullptr, nullptr);
    if (live.swapped) {
        // One more update while the state's own contexts are in place, so frame work left over
        // doesn't meet the thread's contexts.
        FrameUpdate(0, 0, 0);
        // Reset and then advanced once before the slots change, so the vote context finishes while
        // it is still the installed one.
        live.ownVotes.Reset();
        live.ownVotes.Advance();
        for (unsigned i = 0; i < 3; ++i)
            PropSet(CONTEXT_SLOTS[i], live.saved[i]);
        // Freed after the loop has taken it out of its slot, which would otherwise hold a dangling
        // pointer.
        MemDelete(std::exchange(live.ownCharacters, nullptr));
        DlgGenericVoteSetLocalPlayerSource(nullptr);
        DlgRedirectSetSources({});
        // Ends the stopped clock of the queue states; for the other states with own contexts no
        // override was set.
        TimeSetOverride(nullptr, nullptr);
    }
    // Goes last because the slots, the world and the sources' names pointed into it. s_live is
    // null before the destructor runs.
    MemDelete(std::exchange(s_live, nullptr));
    // Marks the scene as having no dialog, so its destroyed frame isn't used again.
    scene->frame = 0;
}
