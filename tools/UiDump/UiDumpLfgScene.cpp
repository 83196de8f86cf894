// The looking-for-group tab of vl2-ui-dump --lfg and the interface's GL
// golden (UiDumpLfgScene.h).

#include "tools/UiDump/UiDumpLfgScene.h"

#include "Core/Basics/StrGuid.h"
#include "Engine/Frame/FrameInt.h"
#include "Vara/Content/ContentWrite.h"
#include "Vara/Lfg/Cli/LfgCliContext.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/Lfg/LfgPanels.h"

namespace {

using namespace LfgClient;

constexpr uint32_t NAME_COAST = 704001, NAME_MINE = 704002, NAME_KEEP = 704003;
const char16_t* const PARTY = u"00000000-0000-0000-0000-0000000000aa";

std::vector<std::string> s_requests;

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
        s_requests.push_back("search reason " + std::to_string(index) + " world " + std::to_string(world) +
                             " value " + std::to_string(value));
        return 1u;
    },
    [](const char16_t* name) {
        s_requests.push_back("end search " + Narrow(name));
        return 2u;
    },
    [](uint32_t type, LfgOwnChannel* out) {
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

Guid Id(uint32_t n) { return Guid{n, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}}; }
int Relation(const Guid& member) {
    const uint32_t n = member.data1;
    return n >= 200 && n < 300 ? 2 : n >= 100 && n < 200 ? 4 : LFG_RELATION_EMPTY;
}
const Guid* LocalUser() {
    static const Guid self = Id(900);
    return &self;
}
bool OwnGroupName(uint32_t kind, const char16_t** name) {
    *name = kind == LFG_GROUP_KIND_PARTY ? PARTY : nullptr;
    return *name != nullptr;
}

void Index(const char16_t* name, std::initializer_list<uint32_t> members, const char16_t* description) {
    PlListingEntry entry{};
    entry.name = name;
    entry.lfgOn = 0;
    entry.description = description;
    entry.worldId = 1002;
    entry.currentCount = static_cast<uint32_t>(members.size());
    PortalClient::ChannelListed listed{};
    listed.query = u"0";
    listed.entry = &entry;
    unsigned i = 0;
    for (uint32_t member : members) {
        if (i >= 4)
            break;
        listed.members[i].id = Id(member);
        listed.members[i].number = 1;
        ++i;
    }
    LfgClientContext()->OnIndexEntry(listed);
}

}  // namespace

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
};
const size_t UI_LFG_TEXT_COUNT = sizeof UI_LFG_TEXTS / sizeof UI_LFG_TEXTS[0];

// Two party reasons of the dungeon category (the second from level 30) and
// a squad reason of the WvW category.
void UiLfgFillContent(CContentPackBuilder* pack, uint32_t global) {
    pack->SetStandardTypeInfo(CONTENT_TYPE_LFG_REASON);
    struct Row {
        uint32_t category, name, minLevel, groupType;
    };
    for (const Row& r : {Row{LFG_REASON_KIND_SCALED_DUNGEON, NAME_COAST, 0, 0},
                         Row{LFG_REASON_KIND_SCALED_DUNGEON, NAME_MINE, 30, 0}, Row{LFG_REASON_KIND_WVW, NAME_KEEP, 0, 1}}) {
        const uint32_t at = pack->RecordOffset(pack->AddStandardRecord(CONTENT_TYPE_LFG_REASON, global, nullptr, 0, 0,
                                                                       u"Reason", nullptr, LFG_REASON_RECORD_BYTES));
        pack->SetU32(at + LFG_REASON_ENABLED, 1);
        pack->SetU32(at + LFG_REASON_KIND, r.category);
        pack->SetU32(at + LFG_REASON_NAME_TEXT, r.name);
        pack->SetU32(at + LFG_REASON_MIN_LEVEL, r.minLevel);
        pack->SetU32(at + LFG_REASON_GROUP_TYPE, r.groupType);
        pack->SetU32(at + LFG_REASON_VALUE, 11);
    }
}

void UiLfgSceneStartup() {
    static const bool registered = (CLfgContextSlot::Register(), true);
    (void)registered;
}

bool UiLfgSceneBuild(UiLfgScene* scene) {
    LfgClient::CContext* lfg = LfgClientContext();
    if (!lfg || !LfgConstGetReasonByIndex(0))
        return false;
    s_requests.clear();
    LfgSetPortal(SCENE_PORTAL);
    LfgSetServices({&Relation, &LocalUser, &OwnGroupName, [] { return 1002u; }});
    Ui::LfgPanelServices services;
    services.groupLevel = [] { return 20u; };
    Ui::LfgPanelSetServices(services);
    scene->dialog =
        CtlDialogCreate(FrameGetRootId(), CTL_DIALOG_STYLE_TITLE | CTL_DIALOG_STYLE_CLOSE, 41, 0, Ui::LookingForGroupProc, nullptr);
    FrameSetPosSize(scene->dialog, Coord2f{20, 20}, Coord2f{900, 500});
    TArray<char16_t> title;
    UiLiteral(&title, u"Group finding");
    CtlDialogSetTitle(scene->dialog, TextCoded(title.Data()));
    scene->tab = CtlDialogGetPageFrame(scene->dialog);
    Ui::LookingForGroupSelectReasonIfAllowed(scene->tab, LfgConstGetReasonByIndex(0));
    lfg->OnQueryStarted(u"0");
    Index(PARTY, {900}, u"00000000-0000-0000-0000-000000000003;Our party: all welcome");
    Index(u"party-12", {7, 8, 9}, u"00000000-0000-0000-0000-000000000001;LF healer for the patrol");
    Index(u"party-21", {100, 101}, u"00000000-0000-0000-0000-000000000002;Friends run, two more");
    Index(u"party-30", {200}, u"00000000-0000-0000-0000-000000000004;");
    return true;
}

void UiLfgSceneAdvance(float seconds) {
    if (LfgClient::CContext* lfg = LfgClientContext())
        lfg->Advance(seconds);
}

void UiLfgSceneOpenPost(const UiLfgScene& scene) {
    const uint32_t list = FrameGetChild(scene.tab, Ui::LFG_TAB_CHILD_LISTINGS);
    FrameNotify(FrameGetChild(list, Ui::LFG_LIST_CHILD_ADVERTISE), 3, 0, nullptr);
}

void UiLfgSceneOpenRowMenu(const UiLfgScene& scene, uint32_t position) {
    const uint32_t row = Ui::LfgPlayerListRow(FrameGetChild(scene.tab, Ui::LFG_TAB_CHILD_LISTINGS), position);
    if (!row)
        return;
    FrameMouseRecord right{2, 0, 40, 30, 1, 0, 0};
    FrameMsgSend(FrameFromId(row), FRAME_MSG_MOUSE_DOWN, &right, nullptr);
}

void UiLfgSceneDestroy(UiLfgScene* scene) {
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

const std::vector<std::string>& UiLfgSceneRequests() { return s_requests; }
