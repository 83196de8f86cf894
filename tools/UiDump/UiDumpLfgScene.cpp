// The looking-for-group tab of vl2-ui-dump --lfg and the interface's GL
// golden (UiDumpLfgScene.h).

#include "tools/UiDump/UiDumpLfgScene.h"

#include "Core/Basics/StrGuid.h"
#include "Engine/Event/Evt.h"
#include "Engine/Frame/FrameInt.h"
#include "Vara/Content/ContentWrite.h"
#include "Vara/Lfg/Cli/LfgCliContext.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/Lfg/LfgPanels.h"
#include "Services/File3/FileId.h"
#include "tools/ContentServer/ContentSet.h"

namespace {

using namespace LfgClient;

constexpr uint32_t NAME_COAST = 704001, NAME_MINE = 704002, NAME_KEEP = 704003;
constexpr uint32_t TEXT_DUNGEONS = 704010, TEXT_WVW = 704011, TEXT_COAST_DESCRIPTION = 704012,
                   TEXT_MINE_DESCRIPTION = 704013, TEXT_DUNGEONS_TOOLTIP = 704014;
// The categories' icons: the tray's crossed blades and its tower.
constexpr uint32_t ICON_DUNGEONS = 0x306C8, ICON_WVW = 0x306C9;
// The portal's party channel, OwnGroupName and the first listing in UiLfgSceneBuild all use this
// name. They must agree, since it is what ties that listing to the player's own party.
const char16_t* const PARTY = u"00000000-0000-0000-0000-0000000000aa";

// The portal's callbacks capture nothing, so they record here. UiLfgSceneBuild clears the list and
// UiLfgSceneDestroy does not, so it can still be read after teardown.
std::vector<std::string> s_requests;

// Keeps the low byte of each UTF-16 unit, which is enough for the ASCII names used here; other
// characters would be garbled. A null name gives an empty string.
std::string Narrow(const char16_t* text) {
    std::string out;
    for (; text && *text; ++text)
        out += static_cast<char>(*text);
    return out;
}

// The player (user 900) has a party of one; users 100 and up are friends,
// 200 and up guild mates.
const LfgPortal SCENE_PORTAL{
    [](uint32_t index, uint32_t world, uint32_t value) {
        // The callback only records and returns a fixed number; no answer follows, which is why
        // UiLfgSceneBuild starts the query and adds the listings itself.
        s_requests.push_back("search reason " + std::to_string(index) + " world " + std::to_string(world) +
                             " value " + std::to_string(value));
        return 1u;
    },
    [](const char16_t* name) {
        s_requests.push_back("end search " + Narrow(name));
        return 2u;
    },
    [](uint32_t type, LfgOwnChannel* out) {
        // The player is in a party and nothing else: other channel types return false and leave
        // the output untouched. The count of 1 agrees with the single member of the party's own
        // listing.
        if (type != PORTAL_CHANNEL_TYPE_PARTY)
            return false;
        out->name = PARTY;
        out->memberCount = 1;
        out->member = true;
        return true;
    },
    [](uint32_t type) {
        s_requests.push_back("create channel " + std::to_string(type));
        return 3u;
    },
    [](uint32_t type, const char16_t* name) {
        s_requests.push_back("join " + std::to_string(type) + " " + Narrow(name));
        return 0u;
    },
    [](uint32_t type, const Guid& user) {
        // A GUID's text takes 36 characters, or 38 with braces, plus the terminator, so 40 is
        // enough.
        char text[40];
        GuidToStr(user, text, sizeof text);
        s_requests.push_back("request " + std::to_string(type) + " with " + text);
        return 5u;
    },
    [](uint32_t type) {
        s_requests.push_back("leave " + std::to_string(type));
        return 6u;
    },
    [] { return 1002u; },
};

// The user number goes into data1 and the rest stays zero, so Relation can read it back from the
// GUID.
Guid Id(uint32_t n) { return Guid{n, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}}; }
int Relation(const Guid& member) {
    const uint32_t n = member.data1;
    // User 100 gives 4 (friend) and user 200 gives 2 (guild mate). Users 7 to 9 fall outside both
    // ranges and are strangers; so does the player's own 900.
    return n >= 200 && n < 300 ? 2 : n >= 100 && n < 200 ? 4 : LFG_RELATION_EMPTY;
}
const Guid* LocalUser() {
    // Static because the caller receives a pointer to it.
    static const Guid self = Id(900);
    return &self;
}
// The name is written in both cases, so a kind other than the party leaves null there as well as
// returning false.
bool OwnGroupName(uint32_t kind, const char16_t** name) {
    *name = kind == LFG_GROUP_KIND_PARTY ? PARTY : nullptr;
    return *name != nullptr;
}

// A member: its user number, profession and name.
struct Member {
    uint32_t id, profession;
    const char16_t* name;
};

// Hands the context one listing in the form of a portal message. The entry and the message are
// locals, so the pointer between them is good only during the OnIndexEntry call.
void Index(const char16_t* name, std::initializer_list<Member> members, const char16_t* description,
           int32_t language) {
    PlListingEntry entry{};
    entry.name = name;
    entry.lfgOn = 0;
    entry.description = description;
    entry.language = static_cast<uint32_t>(language);
    entry.worldId = 1002;
    entry.currentCount = static_cast<uint32_t>(members.size());
    PortalClient::ChannelListed listed{};
    // Must be the same query name that UiLfgSceneBuild passes to OnQueryStarted.
    listed.query = u"0";
    listed.entry = &entry;
    unsigned i = 0;
    for (const Member& member : members) {
        // At most four members are copied, while currentCount above takes the full number: a list
        // of five would announce 5 and fill four. The scene's largest group has three.
        if (i >= 4)
            break;
        listed.members[i].id = Id(member.id);
        listed.members[i].number = member.profession;
        listed.members[i].name = member.name;
        ++i;
    }
    LfgClientContext()->OnIndexEntry(listed);
}

}  // namespace

// Each nonzero text id that UiLfgFillContent writes into a record needs an entry here: a new
// reason means a new name, and a description if it has one.
const UiLfgText UI_LFG_TEXTS[] = {
    {UI_TEXT_LITERAL_LINE, u"%str1%"},
    {NAME_COAST, u"Coast patrol"},
    {NAME_MINE, u"The old mine"},
    {NAME_KEEP, u"Border keep"},
    // The panels' own texts, as the game's text data has them.
    {242536, u"Refresh"},
    {630956, u"Search"},
    {705761, u"Advertise"},
    {705846, u"Edit advertisement"},
    {705575, u"Withdraw"},
    {704508, u"No group advertises this activity."},
    {271079, u"Choose an activity on the left."},
    {271078, u"Your group is full."},
    {705609, u"Advertise your group for this activity."},
    {705213, u"Change the text of your advertisement."},
    {705689, u"Describe your group"},
    {271093, u"Edit your advertisement"},
    {49369, u"Update"},
    {705461, u"Your group"},
    {705479, u"Join with group"},
    {242539, u"Join"},
    {48234, u"Invite"},
    {703739, u"A member of your group is in an instance."},
    {704973, u"Please wait before asking again."},
    {271080, u"This group cannot take you."},
    {694872, u"Your party is full."},
    {694711, u"Leave your squad to look for a party."},
    {696003, u"Your squad is full."},
    {693482, u"Only the squad's leader can advertise it."},
    {694358, u"Your squad is too small for this activity."},
    {695875, u"Leave your party to look for a squad."},
    {49789, u""},
    {348563, u"Report Player"},
    {49804, u"%str1%"},
    {49800, u"(unnamed)"},
    {TEXT_DUNGEONS, u"Dungeons"},
    {TEXT_WVW, u"World versus World"},
    {TEXT_DUNGEONS_TOOLTIP, u"Instanced adventures for a party of five."},
    {TEXT_COAST_DESCRIPTION, u"Patrol the coast road with a party."},
    {TEXT_MINE_DESCRIPTION, u"Clear the old mine of its wolves."},
    {271090, u"Your group's level is too low:"},
    {704482, u"You cannot choose this activity now."},
    {Ui::LFG_TEXT_RANK_HEADING, u"Rank needed for this activity:"},
    {Ui::LFG_TEXT_RANK_SHORT, u"%str1%: rank %num1% (too low)"},
    {Ui::LFG_TEXT_RANK_MET, u"%str1%: rank %num1%"},
    {300376, u"English"},
    {300375, u"French"},
    {300372, u"German"},
    {300371, u"Spanish"},
};
// Computed here because the header declares the array without a bound, so sizeof cannot be used on
// it elsewhere.
const size_t UI_LFG_TEXT_COUNT = sizeof UI_LFG_TEXTS / sizeof UI_LFG_TEXTS[0];

// Two party reasons of the dungeon category (the second from level 30) and
// a squad reason of the WvW category.
void UiLfgFillContent(CContentPackBuilder* pack, uint32_t global) {
    pack->SetStandardTypeInfo(CONTENT_TYPE_LFG_REASON);
    struct Row {
        uint32_t category, name, minLevel, groupType, description, rank, picture;
    };
    // The order of the rows gives the reason indexes: 0 is Coast patrol, 1 The old mine, 2 Border
    // keep. The coast asks for rank 3 and the mine for level 30, and the values in UiLfgSceneBuild
    // are chosen against these: group level 20 and a best rank of 4 pass the first and fail the
    // second.
    for (const Row& r :
         {Row{LFG_REASON_KIND_SCALED_DUNGEON, NAME_COAST, 0, 0, TEXT_COAST_DESCRIPTION, 3, CONTENT_SET_PICTURE_LFG_COAST},
          Row{LFG_REASON_KIND_SCALED_DUNGEON, NAME_MINE, 30, 0, TEXT_MINE_DESCRIPTION, 0, 0},
          Row{LFG_REASON_KIND_WVW, NAME_KEEP, 0, 1, 0, 0, 0}}) {
        // AddStandardRecord's result is turned into an offset in the pack, and the field constants
        // are added to that offset.
        const uint32_t at = pack->RecordOffset(pack->AddStandardRecord(CONTENT_TYPE_LFG_REASON, global, nullptr, 0, 0,
                                                                       u"Reason", nullptr, LFG_REASON_RECORD_BYTES));
        pack->SetU32(at + LFG_REASON_ENABLED, 1);
        pack->SetU32(at + LFG_REASON_KIND, r.category);
        pack->SetU32(at + LFG_REASON_NAME_TEXT, r.name);
        pack->SetU32(at + LFG_REASON_MIN_LEVEL, r.minLevel);
        pack->SetU32(at + LFG_REASON_GROUP_TYPE, r.groupType);
        pack->SetU32(at + LFG_REASON_VALUE, 11);
        pack->SetU32(at + LFG_REASON_DESCRIPTION_TEXT, r.description);
        pack->SetU32(at + LFG_REASON_REQUIRED_RANK, r.rank);
        // The picture slot holds a file path as text, so the id is converted first; a zero picture
        // leaves the slot unset.
        if (r.picture) {
            char16_t file[FILE_ID_PATH_CHARS];
            FileConvertIdToPath(r.picture, 0, file);
            pack->SetTextSlot(at + LFG_REASON_PICTURE, file);
        }
    }
    // The categories in the order the tab shows them.
    namespace LC = ContentSchema::LfgCategoryRecord;
    pack->SetStandardTypeInfo(LC::CONTENT_TYPE_LFG_CATEGORY);
    struct Category {
        uint32_t id, icon, name, tooltip;
    };
    // A category's id has to equal the kind stored in its reasons, as that is what places them in
    // its section. The icon is stored as a plain number, unlike a reason's picture.
    for (const Category& c :
         {Category{LFG_REASON_KIND_SCALED_DUNGEON, ICON_DUNGEONS, TEXT_DUNGEONS, TEXT_DUNGEONS_TOOLTIP},
          Category{LFG_REASON_KIND_WVW, ICON_WVW, TEXT_WVW, 0}}) {
        const uint32_t at = pack->RecordOffset(pack->AddStandardRecord(LC::CONTENT_TYPE_LFG_CATEGORY, global, nullptr, 0,
                                                                       0, u"Category", nullptr, LC::CATEGORY_BYTES));
        pack->SetU32(at + LC::CATEGORY_ID, c.id);
        pack->SetU32(at + LC::CATEGORY_ICON, c.icon);
        pack->SetU32(at + LC::CATEGORY_NAME_TEXT, c.name);
        pack->SetU32(at + LC::CATEGORY_TOOLTIP_TEXT, c.tooltip);
    }
}

void UiLfgSceneStartup() {
    // The static's initializer runs once per process, so repeated calls register the slot a single
    // time.
    static const bool registered = (CLfgContextSlot::Register(), true);
    (void)registered;
}

bool UiLfgSceneBuild(UiLfgScene* scene) {
    LfgClient::CContext* lfg = LfgClientContext();
    // Fails before anything is installed or created, so after false there is no scene to destroy.
    // The second test catches content that was not loaded.
    if (!lfg || !LfgConstGetReasonByIndex(0))
        return false;
    s_requests.clear();
    LfgSetPortal(SCENE_PORTAL);
    LfgSetServices({&Relation, &LocalUser, &OwnGroupName, [] { return 1002u; }});
    Ui::LfgPanelServices services;
    services.groupLevel = [] { return 20u; };
    services.playerName = [] { return u"Tamsyn"; };
    // The party: its best first rank meets the coast's.
    services.partyProgress = [](Ui::LfgMemberProgress* out, unsigned max) {
        static constexpr Ui::LfgMemberProgress MEMBERS[] = {{u"Tamsyn", 2, 0}, {u"Orla", 4, 0}};
        unsigned count = 0;
        for (; count < 2 && count < max; ++count)
            out[count] = MEMBERS[count];
        return count;
    };
    Ui::LfgPanelSetServices(services);
    scene->dialog =
        CtlDialogCreate(FrameGetRootId(), CTL_DIALOG_STYLE_TITLE | CTL_DIALOG_STYLE_CLOSE, 41, 0, Ui::LookingForGroupProc, nullptr);
    FrameSetPosSize(scene->dialog, Coord2f{20, 20}, Coord2f{900, 500});
    TArray<char16_t> title;
    UiLiteral(&title, u"Group finding");
    CtlDialogSetTitle(scene->dialog, TextCoded(title.Data()));
    scene->tab = CtlDialogGetPageFrame(scene->dialog);
    Ui::LookingForGroupSelectReasonIfAllowed(scene->tab, LfgConstGetReasonByIndex(0));
    // The query has to be open before the listings that name it arrive.
    lfg->OnQueryStarted(u"0");
    // Each description is a GUID, a semicolon and then the advertisement's text; the last listing
    // has no text after the semicolon.
    Index(PARTY, {{900, 2, u"Tamsyn"}}, u"00000000-0000-0000-0000-000000000003;Our party: all welcome",
          LANGUAGE_INVALID);
    // The stranger's group is added second but shown last, after the friends' and the guild
    // mate's, so the dump also shows the tab's own ordering.
    Index(u"party-12", {{7, 1, u"Orla"}, {8, 7, u"Bram"}, {9, 5, u""}},
          u"00000000-0000-0000-0000-000000000001;LF healer for the patrol", 0);
    Index(u"party-21", {{100, 3, u"Wren"}, {101, 6, u"Edda"}},
          u"00000000-0000-0000-0000-000000000002;Friends run, two more", 3);
    Index(u"party-30", {{200, 4, u"Corin"}}, u"00000000-0000-0000-0000-000000000004;", 2);
    return true;
}

void UiLfgSceneAdvance(float seconds) {
    if (LfgClient::CContext* lfg = LfgClientContext())
        lfg->Advance(seconds);
}

void UiLfgSceneOpenPost(const UiLfgScene& scene) {
    const uint32_t list = FrameGetChild(scene.tab, Ui::LFG_TAB_CHILD_LISTINGS);
    // The button's notification is sent directly, so no pointer position is involved.
    FrameNotify(FrameGetChild(list, Ui::LFG_LIST_CHILD_ADVERTISE), 3, 0, nullptr);
}

void UiLfgSceneOpenRowMenu(const UiLfgScene& scene, uint32_t position) {
    const uint32_t row = Ui::LfgPlayerListRow(FrameGetChild(scene.tab, Ui::LFG_TAB_CHILD_LISTINGS), position);
    if (!row)
        return;
    // The press goes straight to the row's frame and no release follows; the press alone brings up
    // the menu.
    FrameMouseRecord right{2, 0, 40, 30, 1, 0, 0};
    FrameMsgSend(FrameFromId(row), FRAME_MSG_MOUSE_DOWN, &right, nullptr);
}

namespace {

// The pointer moves to the middle of the frame.
void PointAt(uint32_t frame) {
    if (!frame)
        return;
    const Rect2f root = FrameGetScreenRect(FrameGetRootId());
    const Rect2f r = FrameGetScreenRect(frame);
    const float w = root.x1 - root.x0, h = root.y1 - root.y0;
    // Written as a negated comparison so that NaN is refused along with zero and negative sizes,
    // before the divisions below.
    if (!(w > 0) || !(h > 0))
        return;
    // Pointer positions are fractions of the root frame. With a root of 1000 x 800 at the origin,
    // a frame spanning 200 to 400 across and 100 to 140 down gives (0.3, 0.15).
    FrameMouseEvent e{0, 0, ((r.x0 + r.x1) / 2 - root.x0) / w, ((r.y0 + r.y1) / 2 - root.y0) / h, 0, 0};
    FrameDispatchInput(EVENT_MOUSE_MOVE, &e, sizeof(e));
}

}  // namespace

void UiLfgSceneHoverRow(const UiLfgScene& scene, uint32_t position) {
    PointAt(Ui::LfgPlayerListRow(FrameGetChild(scene.tab, Ui::LFG_TAB_CHILD_LISTINGS), position));
}

void UiLfgSceneHoverReason(const UiLfgScene& scene, unsigned reasonIndex) {
    PointAt(Ui::LfgFilterListFindRow(FrameGetChild(scene.tab, Ui::LFG_TAB_CHILD_FILTERS),
                                     LfgConstGetReasonByIndex(reasonIndex)));
}

void UiLfgSceneHoverCategory(const UiLfgScene& scene, uint32_t category) {
    // If the category has no header, PointAt receives 0 and the pointer stays where it was.
    PointAt(Ui::LfgFilterListSectionHeader(FrameGetChild(scene.tab, Ui::LFG_TAB_CHILD_FILTERS), category));
}

void UiLfgSceneClickCategory(const UiLfgScene& scene, uint32_t category) {
    const uint32_t band = Ui::LfgFilterListSectionHeader(FrameGetChild(scene.tab, Ui::LFG_TAB_CHILD_FILTERS), category);
    // Without this check the press would land wherever the pointer last was.
    if (!band)
        return;
    PointAt(band);
    // PointAt comes first so that the last mouse event carries the band's position, which the
    // press and the release then reuse. The two differ only in the held buttons: 1 while down, 0
    // once released.
    FrameMouseEvent down = FrameMouseLastEvent();
    down.button = 0;
    down.buttons = 1;
    FrameDispatchInput(EVENT_MOUSE_DOWN, &down, sizeof down);
    FrameMouseEvent up = down;
    up.buttons = 0;
    FrameDispatchInput(EVENT_MOUSE_UP, &up, sizeof up);
}

void UiLfgSceneDestroy(UiLfgScene* scene) {
    // The frames go first, while the services they may call are still installed. The tab is the
    // dialog's page, so it needs no destroy call of its own.
    FrameDestroyIfValid(scene->dialog);
    scene->dialog = scene->tab = 0;
    if (LfgClient::CContext* lfg = LfgClientContext()) {
        lfg->ClearSearch();
        lfg->ResetListings();
    }
    Ui::LfgPanelSetServices({});
    LfgSetPortal({});
    LfgSetServices({});
}

// Returns the live list, not a copy: later requests show up in it and the next UiLfgSceneBuild
// empties it.
const std::vector<std::string>& UiLfgSceneRequests() { return s_requests; }
