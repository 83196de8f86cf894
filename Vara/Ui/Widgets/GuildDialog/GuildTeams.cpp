// The guild window's teams page: the guild's teams with their type and
// members, the form that creates a team (a name and one of the two team
// types) and each team's delete button, which asks once more before the
// team goes. The requests go through the guild's team collection.

#include <utility>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Guild/Cli/GldCliContext.h"
#include "Vara/Guild/GldGuild.h"
#include "Vara/Guild/GldTeams.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/Controls/CtlEditBox.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/GuildDialog/GuildDialog.h"

namespace Ui {

namespace {

using GuildClient::CGuild;
using GuildClient::CTeam;

// Lists the guild's teams, unfolds the members of one of them, and sends requests to create or
// delete teams and to change roles. Rebuild is the hub: notifications and most actions end in it,
// and it recreates the rows from the guild's team collection. Between rebuilds the page keeps team
// numbers and user ids instead of pointers, and each action looks its team up again. The create
// form lives outside the rows and survives a rebuild, unless the user may no longer create a team.
// The row lists also number the child frames, so frames and lists have to change together.
constexpr float GLT_LINE = 34, GLT_BUTTON_WIDTH = 180, GLT_NAME_WIDTH = 300, GLT_TYPE_WIDTH = 160, GLT_ROW_TYPE_WIDTH = 320;
constexpr uint32_t GLT_NAME_CHARS = GuildClient::GUILD_TEAM_NAME_CHARS;
// The first colours the names of teams the local user belongs to, the second the rest.
constexpr uint32_t GLT_COLOR_MEMBER = 0xFFFFFFFF, GLT_COLOR_OTHER = 0xFFB4B4B4;

// Gives null when either context or the controlled player is missing; the page then shows no
// teams.
CGuild* GltPlayerGuild() {
    GuildClient::CContext* guilds = GuildClientContext();
    CharClient::CContext* characters = CharClientContext();
    CharClient::CPlayer* player = characters ? characters->GetControlledPlayer() : nullptr;
    return guilds && player ? guilds->GetPlayerGuild(player) : nullptr;
}

// Returns the new frame so that callers can enable or disable it at once. The label's array has to
// outlive the create call, hence the local.
uint32_t GltButton(uint32_t parent, uint32_t code, uint32_t textId) {
    const TArray<char16_t> label = UiText(textId);
    return FrameCreate(parent, 0, code, CtlBtnNormalProc, const_cast<char16_t*>(label.Data()));
}

class CGltPage final : public CCtlController, private GuildClient::IGuildNotify {
public:
    // The guild is fetched and the count line created before Rebuild, which reads the one and
    // writes the other.
    void OnCreate(void*) override {
        if ((m_guild = GltPlayerGuild()))
            m_guild->AddNotify(this);
        GltButton(m_frameId, GLT_CHILD_CREATE, GLT_TEXT_CREATE);
        GuildCreateText(m_frameId, GLT_CHILD_COUNT, nullptr);
        GuildCreateText(m_frameId, GLT_CHILD_STATUS, nullptr);
        Rebuild();
    }
    void OnDestroy() override {
        // Clearing m_guild first means nothing called during the removal can reach the guild
        // through the page.
        if (CGuild* guild = std::exchange(m_guild, nullptr))
            guild->RemoveNotify(this);
    }
    void OnMeasure(FrameMeasureRecord* record) override {
        *record->nativeSize = Coord2f{record->maxWidth, record->maxHeight};
    }
    void OnArrange(FrameArrangeRecord* record) override {
        // From the top down (y grows upwards): the create button beside the
        // count, the form while it is open, the teams, the status line at
        // the bottom.
        const Rect2f& c = record->content;
        // y runs down the page and is shared by the blocks that follow. With c.y1 at 600 it starts
        // at 566; the first team row lies at 524 with the form closed and at 482 with it open.
        float y = c.y1 - GLT_LINE;
        Place(GLT_CHILD_CREATE, c.x0, y, GLT_BUTTON_WIDTH, 32);
        Place(GLT_CHILD_COUNT, c.x0 + GLT_BUTTON_WIDTH + 16, y + 6, GLT_NAME_WIDTH, 24);
        if (m_form) {
            y -= GLT_LINE + 8;
            float x = c.x0;
            Place(GLT_CHILD_FORM_NAME, x, y, GLT_NAME_WIDTH, 32);
            x += GLT_NAME_WIDTH + 8;
            // After the loop x stands past the last type button, where the accept button goes.
            // With two types that is 308 + 2 * 168 = 644 from c.x0.
            for (uint32_t type = 0; type < GLT_TEAM_TYPES; ++type, x += GLT_TYPE_WIDTH + 8)
                Place(GLT_CHILD_FORM_TYPE_FIRST + type, x, y, GLT_TYPE_WIDTH, 32);
            Place(GLT_CHILD_FORM_ACCEPT, x, y, GLT_BUTTON_WIDTH - 40, 32);
        }
        y -= 8;
        for (uint32_t row = 0; row < m_teams.Count(); ++row) {
            y -= GLT_LINE;
            float x = c.x0;
            Place(GltRowChild(row, GLT_ROW_NAME), x, y + 6, GLT_NAME_WIDTH, 24);
            x += GLT_NAME_WIDTH;
            Place(GltRowChild(row, GLT_ROW_TYPE), x, y + 6, GLT_ROW_TYPE_WIDTH, 24);
            x += GLT_ROW_TYPE_WIDTH;
            // Delete and members share one button width: from x, delete covers 0 to 86 and members
            // 90 to 180.
            Place(GltRowChild(row, GLT_ROW_DELETE), x, y, GLT_BUTTON_WIDTH / 2 - 4, 32);
            Place(GltRowChild(row, GLT_ROW_MEMBERS), x + GLT_BUTTON_WIDTH / 2, y, GLT_BUTTON_WIDTH / 2, 32);
            // The open team's members are laid out directly under its row, and since y moves with
            // them, the rows after it shift down.
            if (m_teams[row] != m_open)
                continue;
            for (uint32_t member = 0; member < m_members.Count(); ++member) {
                y -= GLT_LINE;
                Place(GltMemberChild(member, GLT_MEMBER_TEXT), c.x0 + 24, y + 6, GLT_NAME_WIDTH + GLT_ROW_TYPE_WIDTH - 24,
                      24);
                Place(GltMemberChild(member, GLT_MEMBER_ROLE), c.x0 + GLT_NAME_WIDTH + GLT_ROW_TYPE_WIDTH, y,
                      GLT_BUTTON_WIDTH, 32);
            }
        }
        Place(GLT_CHILD_STATUS, c.x0, c.y0 + 4, c.x1 - c.x0, 24);
    }
    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId != FRAME_MSG_NOTIFY || !in)
            return;
        const auto* record = static_cast<const FrameNotifyRecord*>(in);
        if (record->childCode == GLT_CHILD_FORM_NAME && record->notifyId == CTL_EDIT_NOTIFY_CHANGED)
            return EnableAccept();
        if (record->notifyId != CTL_BTN_NOTIFY_CLICKED)
            return;
        const uint32_t code = record->childCode;
        if (code == GLT_CHILD_CREATE)
            return ToggleForm();
        if (code >= GLT_CHILD_FORM_TYPE_FIRST && code < GLT_CHILD_FORM_TYPE_FIRST + GLT_TEAM_TYPES)
            return ChooseType(code - GLT_CHILD_FORM_TYPE_FIRST);
        if (code == GLT_CHILD_FORM_ACCEPT)
            return Accept();
        // The member codes have no upper bound here; ToggleRole checks the row against m_members.
        if (code >= GLT_CHILD_MEMBER_FIRST && (code - GLT_CHILD_MEMBER_FIRST) % GLT_MEMBER_CHILDREN == GLT_MEMBER_ROLE)
            return ToggleRole((code - GLT_CHILD_MEMBER_FIRST) / GLT_MEMBER_CHILDREN);
        // Row codes end where the member codes begin. Without that bound, a member's code could be
        // decoded as a team row. The quotient is the row and the remainder the child within it.
        if (code >= GLT_CHILD_ROW_FIRST && code < GLT_CHILD_MEMBER_FIRST &&
            (code - GLT_CHILD_ROW_FIRST) % GLT_ROW_CHILDREN == GLT_ROW_DELETE)
            return Delete((code - GLT_CHILD_ROW_FIRST) / GLT_ROW_CHILDREN);
        if (code >= GLT_CHILD_ROW_FIRST && code < GLT_CHILD_MEMBER_FIRST &&
            (code - GLT_CHILD_ROW_FIRST) % GLT_ROW_CHILDREN == GLT_ROW_MEMBERS)
            OpenMembers((code - GLT_CHILD_ROW_FIRST) / GLT_ROW_CHILDREN);
    }
    uint32_t Rows() const { return m_teams.Count(); }
    uint32_t OpenTeam() const { return m_open; }
    uint32_t Members() const { return m_members.Count(); }
    // Gives 0 both for a row out of range and for a row whose team the collection no longer has.
    uint32_t RowTeam(uint32_t row) const { return Team(row) ? m_teams[row] : 0; }

private:
    void Place(uint32_t code, float x, float y, float w, float h) { GuildPlace(FrameGetChild(m_frameId, code), x, y, w, h); }
    // The row's team, looked up anew: a team the collection let go of
    // without a word leaves its row with none.
    CTeam* Team(uint32_t row) const {
        return m_guild && row < m_teams.Count() ? m_guild->GetTeams().FindTeam(m_teams[row]) : nullptr;
    }
    // Asked anew at each use, so a changed permission counts from the next press or rebuild. It
    // governs creating and deleting; roles go by the team's own CanManage.
    bool MayManage() const { return m_guild && m_guild->HasPermission(GuildClient::GUILD_PERMISSION_MANAGE_TEAMS); }
    // Recreates the rows, then brings the open team, the delete question, the count and the form
    // into line with them. It leaves the status line alone, so a message set earlier stays.
    void Rebuild() {
        // Both teardown loops take their row counts from the old lists, so they have to run before
        // the lists are cleared.
        for (uint32_t row = 0; row < m_teams.Count(); ++row)
            for (uint32_t which = 0; which < GLT_ROW_CHILDREN; ++which)
                FrameDestroyIfValid(FrameGetChild(m_frameId, GltRowChild(row, which)));
        for (uint32_t member = 0; member < m_members.Count(); ++member)
            for (uint32_t which = 0; which < GLT_MEMBER_CHILDREN; ++which)
                FrameDestroyIfValid(FrameGetChild(m_frameId, GltMemberChild(member, which)));
        m_members.Clear();
        m_teams.Clear();
        TArray<CTeam*> teams;
        if (m_guild)
            m_guild->GetTeams().CollectTeams(&teams);
        // A guild holds at most GLT_TEAMS_MAX teams, which is all the page
        // has room for; the server's list may still be longer.
        for (uint32_t i = 0; i < teams.Count() && m_teams.Count() < GLT_TEAMS_MAX; ++i)
            m_teams.Add(teams[i]->GetNumber());
        const bool manage = MayManage();
        for (uint32_t row = 0; row < m_teams.Count(); ++row) {
            const CTeam* team = Team(row);
            TArray<char16_t> name;
            // The local array serves GetName as its buffer, so it is declared outside the call and
            // lives until the text is created.
            const uint32_t text = GuildCreateText(m_frameId, GltRowChild(row, GLT_ROW_NAME), team->GetName(&name).words);
            CtlTextSetColor(text, IsMember(team) ? GLT_COLOR_MEMBER : GLT_COLOR_OTHER);
            TArray<char16_t> type;
            // The array returned by TypeName is a temporary. It lasts to the end of the full
            // statement, which covers the call that reads its data.
            TextSetBufferStrWithParams(&type, GLT_TEXT_TYPE_MEMBERS,
                                       {TextParam::Coded(TEXT_PARAM_CODED_FIRST, TextCoded{TypeName(team->GetType()).Data()}),
                                        TextParam::Number(TEXT_PARAM_NUMBER_FIRST, team->MemberCount())});
            GuildCreateText(m_frameId, GltRowChild(row, GLT_ROW_TYPE), type.Data());
            FrameEnable(GltButton(m_frameId, GltRowChild(row, GLT_ROW_DELETE), GLT_TEXT_DELETE), manage);
            GltButton(m_frameId, GltRowChild(row, GLT_ROW_MEMBERS), GLT_TEXT_MEMBERS);
            // Members are built along with their team's row, so an open team that got no row shows
            // none.
            if (m_teams[row] == m_open)
                BuildMembers(team);
        }
        // Forgets the open team once the collection no longer has it, so that its number does not
        // linger as the open one.
        if (m_open && (!m_guild || !m_guild->GetTeams().FindTeam(m_open)))
            m_open = 0;
        // Any rebuild withdraws a pending delete question; the next press on delete asks again.
        m_confirming = 0;
        TArray<char16_t> count;
        TextSetBufferStrWithParams(&count, GLT_TEXT_COUNT,
                                   {TextParam::Number(TEXT_PARAM_NUMBER_FIRST, m_teams.Count()),
                                    TextParam::Number(TEXT_PARAM_NUMBER_FIRST + 1, GLT_TEAMS_MAX)});
        CtlTextSetCodedText(FrameGetChild(m_frameId, GLT_CHILD_COUNT), count.Data());
        FrameEnable(FrameGetChild(m_frameId, GLT_CHILD_CREATE), manage && m_teams.Count() < GLT_TEAMS_MAX);
        // An open form is closed when the permission is lost or the last place is taken.
        // ToggleForm does not call Rebuild, so this cannot recurse.
        if (m_form && !(manage && m_teams.Count() < GLT_TEAMS_MAX))
            ToggleForm();
        FrameInvalidateArrange(m_frameId);
    }
    // A type beyond the known ones is shown under the first type's name, which keeps the text id
    // within the block of type names.
    static TArray<char16_t> TypeName(uint32_t type) {
        return UiText(type < GLT_TEAM_TYPES ? GLT_TEXT_TYPE_FIRST + type : GLT_TEXT_TYPE_FIRST);
    }
    // Without a portal context or a user id the answer is no, and the team's members are not
    // searched.
    bool IsMember(const CTeam* team) const {
        const PortalClient::CContext* portal = PortalClientContextGet();
        const Guid user = portal ? portal->GetClientUserId() : Guid{};
        return !GuidIsZero(user) && team->FindMember(user);
    }
    void Status(const TArray<char16_t>& line) {
        // An array without data is shown as an empty line, so a null pointer never reaches the
        // text control.
        if (const uint32_t status = FrameGetChild(m_frameId, GLT_CHILD_STATUS))
            CtlTextSetCodedText(status, line.Data() ? line.Data() : u"");
    }

    // ---- the create form ----
    void ToggleForm() {
        m_form = !m_form;
        // GLT_TEAM_TYPES stands for no type chosen. Resetting it both ways means a reopened form
        // never starts with the earlier choice.
        m_type = GLT_TEAM_TYPES;
        if (!m_form) {
            for (uint32_t code : {GLT_CHILD_FORM_NAME, GLT_CHILD_FORM_ACCEPT})
                FrameDestroyIfValid(FrameGetChild(m_frameId, code));
            for (uint32_t type = 0; type < GLT_TEAM_TYPES; ++type)
                FrameDestroyIfValid(FrameGetChild(m_frameId, GLT_CHILD_FORM_TYPE_FIRST + type));
        } else if (const uint32_t edit = FrameCreate(m_frameId, 0, GLT_CHILD_FORM_NAME, CtlEditBoxProc, nullptr)) {
            CtlEditSendValue(edit, CTL_EDIT_MSG_SET_RESET_ON_SET_TEXT, 0);
            CtlEditSendValue(edit, CTL_EDIT_MSG_SET_MAX_UTF8_BYTES, GLT_NAME_CHARS);
            for (uint32_t type = 0; type < GLT_TEAM_TYPES; ++type)
                GltButton(m_frameId, GLT_CHILD_FORM_TYPE_FIRST + type, GLT_TEXT_TYPE_FIRST + type);
            GltButton(m_frameId, GLT_CHILD_FORM_ACCEPT, GLT_TEXT_ACCEPT);
            FrameSetFocus(edit);
            // Comes last because it needs the edit and the accept button to exist. With no type
            // chosen yet, the button starts disabled.
            EnableAccept();
        }
        FrameInvalidateArrange(m_frameId);
    }
    void ChooseType(uint32_t type) {
        m_type = type;
        // The type buttons act as a group: checking one unchecks the rest, and pressing the
        // checked one again leaves it checked.
        for (uint32_t other = 0; other < GLT_TEAM_TYPES; ++other)
            CtlBtnSetChecked(FrameGetChild(m_frameId, GLT_CHILD_FORM_TYPE_FIRST + other), other == type);
        EnableAccept();
    }
    // Needs both a name and a type, so it runs after each change of either. With the form closed
    // there is no edit, and the condition is false.
    void EnableAccept() {
        const uint32_t edit = FrameGetChild(m_frameId, GLT_CHILD_FORM_NAME);
        FrameEnable(FrameGetChild(m_frameId, GLT_CHILD_FORM_ACCEPT),
                    edit && CtlEditGetTextLength(edit) != 0 && m_type < GLT_TEAM_TYPES);
    }
    void Accept() {
        const uint32_t edit = FrameGetChild(m_frameId, GLT_CHILD_FORM_NAME);
        // Also stops an unchosen type, whose value GLT_TEAM_TYPES must not go out as a team type.
        if (!edit || !m_guild || m_type >= GLT_TEAM_TYPES)
            return;
        char16_t name[GLT_NAME_CHARS + 1] = {};
        // The name is copied out before ToggleForm can destroy the edit that holds it.
        CtlEditGetText(edit, GLT_NAME_CHARS + 1, name);
        FrameKillFocus(edit);
        const bool sent = m_guild->GetTeams().CreateTeam(name, m_type);
        Status(UiText(sent ? GLT_TEXT_CREATE_SENT : GLT_TEXT_REFUSED));
        // The form closes if the request went; after a refusal it stays open with the name and
        // type for another try.
        if (sent)
            ToggleForm();
    }

    // ---- deleting: the first press asks, the second sends ----
    void Delete(uint32_t row) {
        if (row >= m_teams.Count() || !MayManage())
            return;
        const CTeam* team = Team(row);
        // The row outlived its team, so the page catches up instead of sending anything.
        if (!team)
            return Rebuild();
        if (m_confirming != team->GetNumber()) {
            m_confirming = team->GetNumber();
            TArray<char16_t> name, line;
            TextSetBufferStrWithParams(&line, GLT_TEXT_DELETE_ASK,
                                       {TextParam::Coded(TEXT_PARAM_CODED_FIRST, team->GetName(&name))});
            return Status(line);
        }
        // Cleared before the request, so that after a refusal the next press asks again.
        m_confirming = 0;
        Status(UiText(m_guild->GetTeams().DeleteTeam(team) ? GLT_TEXT_DELETE_SENT : GLT_TEXT_REFUSED));
    }

    // ---- the open team's members and their roles ----
    void OpenMembers(uint32_t row) {
        if (row >= m_teams.Count())
            return;
        // Pressing the open team's button closes it. With 7 open, 7 gives 0 and 9 gives 9, so at
        // most one team is open.
        m_open = m_open == m_teams[row] ? 0 : m_teams[row];
        Rebuild();
    }
    // Called from Rebuild once m_members has been cleared and the old member frames are gone. It
    // stops at GLT_MEMBERS_MAX rows even if the team has more.
    void BuildMembers(const CTeam* team) {
        const PortalClient::CContext* portal = PortalClientContextGet();
        const bool manage = team->CanManage();
        for (uint32_t i = 0; i < team->MemberCount() && m_members.Count() < GLT_MEMBERS_MAX; ++i) {
            const GuildClient::CTeamMember* member = team->MemberAt(i);
            // The team supplies just the user id; the name comes from the portal. A user it cannot
            // find is shown as a question mark but keeps a working row.
            const PortalClient::CUser* user = portal ? portal->FindUser(member->GetUserId()) : nullptr;
            const bool captain = member->GetRole() == TEAM_ROLE_CAPTAIN;
            TArray<char16_t> line;
            TextSetBufferStrWithParams(
                &line, captain ? GLT_TEXT_MEMBER_CAPTAIN : GLT_TEXT_MEMBER_MEMBER,
                {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral{user ? user->GetDisplayName() : u"?"})});
            // The count before the Add below is the new member's index, which ties the button's
            // code to the entry that ToggleRole reads.
            const uint32_t row = m_members.Count();
            GuildCreateText(m_frameId, GltMemberChild(row, GLT_MEMBER_TEXT), line.Data());
            // A member without a role yet may be made either.
            const uint32_t button = GltButton(m_frameId, GltMemberChild(row, GLT_MEMBER_ROLE),
                                              captain ? GLT_TEXT_MAKE_MEMBER : GLT_TEXT_MAKE_CAPTAIN);
            FrameEnable(button, manage);
            m_members.Add(member->GetUserId());
        }
    }
    // Finds the member by the stored user id, not by position, so a team whose order has changed
    // since the rows were built still gets the right member. If the team or the member is gone, or
    // the right to manage is, the rows are rebuilt and nothing is sent.
    void ToggleRole(uint32_t row) {
        CTeam* team = m_guild && m_open ? m_guild->GetTeams().FindTeam(m_open) : nullptr;
        const GuildClient::CTeamMember* member = team && row < m_members.Count() ? team->FindMember(m_members[row]) : nullptr;
        if (!member || !team->CanManage())
            return Rebuild();
        // Every role but captain turns into captain, matching the button's label in BuildMembers.
        const uint32_t role = member->GetRole() == TEAM_ROLE_CAPTAIN ? TEAM_ROLE_MEMBER : TEAM_ROLE_CAPTAIN;
        // A copy, because Rebuild clears m_members; a reference into the array would not survive a
        // rebuild set off during the call.
        const Guid user = m_members[row];
        const bool sent = team->SetMemberRole(user, role);
        Rebuild();
        Status(UiText(sent ? GLT_TEXT_ROLE_SENT : GLT_TEXT_REFUSED));
    }

    void OnTeamMemberRoleChanged(CGuild* guild, CTeam*, const GuildClient::CTeamMember*) override {
        if (guild == m_guild)
            Rebuild();
    }
    void OnTeamAdded(CGuild* guild, CTeam*) override {
        if (guild == m_guild)
            Rebuild();
    }
    // The collection lets go of the team before it tells.
    void OnTeamRemoved(CGuild* guild, CTeam*) override {
        if (guild == m_guild)
            Rebuild();
    }
    void OnTeamMemberAdded(CGuild* guild, CTeam*, const GuildClient::CTeamMember*) override {
        if (guild == m_guild)
            Rebuild();
    }
    void OnTeamMemberRemoved(CGuild* guild, CTeam*, const GuildClient::CTeamMember*) override {
        if (guild == m_guild)
            Rebuild();
    }
    // Roles can change what the user may do, so the rebuild works out the buttons' enabled state
    // again.
    void OnRoleDataChanged(CGuild* guild, const CPlRole*, uint32_t) override {
        if (guild == m_guild)
            Rebuild();
    }
    // m_guild is cleared before Rebuild, so the dying guild is not queried; the rebuild then
    // empties the lists, forgets the open team and closes the form.
    void OnGuildDestroying(CGuild* guild) override {
        if (guild == m_guild && std::exchange(m_guild, nullptr))
            guild->RemoveNotify(this);
        Rebuild();
    }
    CGuild* m_guild = nullptr;
    TArray<uint32_t> m_teams;  // the rows' team numbers
    bool m_form = false;
    // The chosen type while the form is open; GLT_TEAM_TYPES means none.
    uint32_t m_type = GLT_TEAM_TYPES;
    // The number of the team whose deletion awaits a second press, or 0 for none.
    uint32_t m_confirming = 0;
    uint32_t m_open = 0;      // the team whose members are shown
    TArray<Guid> m_members;   // their rows' users
};

}  // namespace

void GltPageProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CGltPage>::Proc(hdr, in, out); }

// This and the getters below check the frame's class before the static cast, and give 0 for a
// frame that is not a teams page.
uint32_t GltRowCount(uint32_t page) {
    return page && FrameHasClass(page, GltPageProc) ? static_cast<const CGltPage*>(FrameGetInstance(page))->Rows() : 0;
}
uint32_t GltOpenTeam(uint32_t page) {
    return page && FrameHasClass(page, GltPageProc) ? static_cast<const CGltPage*>(FrameGetInstance(page))->OpenTeam() : 0;
}
uint32_t GltMemberCount(uint32_t page) {
    return page && FrameHasClass(page, GltPageProc) ? static_cast<const CGltPage*>(FrameGetInstance(page))->Members() : 0;
}
uint32_t GltRowTeam(uint32_t page, uint32_t row) {
    return page && FrameHasClass(page, GltPageProc) ? static_cast<const CGltPage*>(FrameGetInstance(page))->RowTeam(row)
                                                    : 0;
}

}  // namespace Ui
