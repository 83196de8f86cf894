/*
 * Keeps a web page's copy of a guild's member list up to date with partial records. Portal news
 * does not go to the page directly: it is queued as one entry per member with a mask of changed
 * fields, and the page collects the queue by calling pushUpdates or refreshAll. Drain writes a
 * full record for a member the page has not had yet and just the changed fields for the others,
 * with m_sent remembering who was delivered. Only departures are raised at once, as the event
 * "removed". An invite is the one call whose promise stays open until the portal replies.
 */
#include "Vara/Ui/Services/WebUi/Modules/WuModuleGuildRoster.h"

#include "Core/Basics/Assert.h"
#include "Engine/TolmWeb/TwWebUtil.h"
#include "Vara/Portal/PortalConst.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleView.h"

namespace Ui {

namespace {

// The user pointer is the `this` given to BindPromise in Bind.
WuModuleGuildRoster* RosterSelf(void* user) { return static_cast<WuModuleGuildRoster*>(user); }

// Seconds since 2001-01-01 as milliseconds since 1970-01-01; 0 stays 0.
double RosterUnixMs(uint32_t seconds2001) {
    constexpr double SECONDS_1970_TO_2001 = 978307200.0;
    // One second after the start of 2001 becomes 978307201000. The addition is done in double, so
    // large 32-bit inputs do not wrap.
    return seconds2001 ? (seconds2001 + SECONDS_1970_TO_2001) * 1000.0 : 0.0;
}

// A status outside these four gives null, which WriteFields sends as a web null instead of a
// made-up name.
const char16_t* RosterStatusName(EPortalStatus status) {
    switch (status) {
        case PORTAL_STATUS_OFFLINE: return u"offline";
        case PORTAL_STATUS_AWAY: return u"away";
        case PORTAL_STATUS_ONLINE: return u"online";
        case PORTAL_STATUS_LFG: return u"lfg";
        default: break;
    }
    return nullptr;
}

// Indexed by discipline id. The nine entries must agree with the range check in WriteFields: a new
// entry needs a higher limit there, and a removed one a lower limit.
constexpr const char16_t* DISCIPLINES[] = {u"Armorsmith", u"Cook",   u"Enchanter",   u"Huntsman",  u"Jeweler",
                                           u"Leatherworker", u"Tailor", u"Weaponsmith", u"Fabricator"};

// Translates a portal game data change into the record fields it affects. A change without a case
// of its own resends the whole record, which costs more but loses nothing.
uint32_t RosterFieldsOfChange(uint32_t change) {
    switch (change) {
        case PortalClient::PL_GAME_CHANGE_DISCIPLINE0:
        case PortalClient::PL_GAME_CHANGE_DISCIPLINE1: return ROSTER_FIELD_CRAFTING;
        case PortalClient::PL_GAME_CHANGE_GUILD: return ROSTER_FIELD_REPRESENTING;
        case PortalClient::PL_GAME_CHANGE_MAP: return ROSTER_FIELD_LOCATION;
        default: return ROSTER_FIELDS_ALL;
    }
}

}  // namespace

// A portal passed in takes precedence over the global context for the module's whole life; with
// null, Portal() asks for the global one on each call.
WuModuleGuildRoster::WuModuleGuildRoster(IWebUiRosterHost* host, PortalClient::CContext* portal)
    : m_host(host), m_portal(portal) {
    // Set before any registration, because the listener's callbacks use owner unchecked.
    m_listener.owner = this;
}

WuModuleGuildRoster::~WuModuleGuildRoster() {
    Listen(false);
    // An invite still waiting for its reply is rejected here, since no reply can reach the module
    // any more and the page would wait for good.
    if (m_invite)
        m_invite->RejectText(u"Portal request failed");
}

PortalClient::CContext* WuModuleGuildRoster::Portal() const {
    return m_portal ? m_portal : PortalClientContextGet();
}

// The group is looked up by id on each call and not stored, so a null result, for no guild, no
// portal or an unknown group, must be handled by each caller.
PortalClient::CGroup* WuModuleGuildRoster::Group() const {
    PortalClient::CContext* portal = Portal();
    return m_guild && portal ? portal->FindGroup(m_guild->GetGroupId()) : nullptr;
}

void WuModuleGuildRoster::Bind(TwWebBinder* binder) {
    BaseBind(binder);
    // A newly bound page has received nothing, so the first record of each member must be a full
    // one again.
    m_sent.Clear();
    binder->BindPromise(u"invite", DoInvite, this);
    binder->BindPromise(u"kick", DoKick, this);
    binder->BindPromise(u"pushUpdates", DoPushUpdates, this);
    binder->BindPromise(u"refreshAll", DoRefreshAll, this);
    binder->BindPromise(u"showUserContextMenu", DoShowUserContextMenu, this);
    Attach();
}

void WuModuleGuildRoster::Unbind(TwWebBinder* binder) {
    ASSERTMSG(m_binder == binder, "m_binder == binder");
    BaseUnbind();
    m_sent.Clear();
    Detach();
}

// Can be called repeatedly with the same value. It first drops a registration that is no longer
// wanted or belongs to another context than Portal() now returns, then registers if none is left.
// Calling it with true while already on the right context does nothing, so no listener is
// registered twice.
void WuModuleGuildRoster::Listen(bool on) {
    if (m_listening && (!on || m_listening != Portal())) {
        m_listening->UnregisterContextNotify(&m_listener);
        m_listening->UnregisterGroupNotify(&m_listener);
        m_listening = nullptr;
    }
    if (on && !m_listening && (m_listening = Portal()) != nullptr) {
        m_listening->RegisterContextNotify(&m_listener);
        m_listening->RegisterGroupNotify(&m_listener);
    }
}

// m_pendingAt holds positions in m_pending, so the two must be cleared together; a position left
// behind would make Queue write outside the array or into another member's entry.
void WuModuleGuildRoster::Forget() {
    m_sent.Clear();
    m_pending.Clear();
    m_pendingAt.Clear();
}

void WuModuleGuildRoster::OnGuildSet() {
    // Listening also checks whether the context has changed. The old guild's queue and delivery
    // marks are dropped before the new members are queued, because clearing afterwards would
    // discard them.
    Listen(true);
    Forget();
    QueueAll();
}

void WuModuleGuildRoster::OnGuildCleared() {
    Forget();
    Listen(false);
}

// Walks the portal group but queues just those whom the guild's roster counts as members. Without
// a group the queue stays as it is.
void WuModuleGuildRoster::QueueAll() {
    const PortalClient::CGroup* group = Group();
    for (unsigned i = 0; group && i < group->MemberCount(); ++i)
        if (const PortalClient::CUser* user = group->MemberAt(i).user; IsMemberOfModuleGuild(user))
            Queue(user->GetUserId(), ROSTER_FIELDS_ALL);
}

bool WuModuleGuildRoster::IsMemberOfModuleGuild(const PortalClient::CUser* user) const {
    return m_guild && user && m_guild->GetRoster().IsMember(user);
}

void WuModuleGuildRoster::Queue(const Guid& user, uint32_t fields) {
    // One entry per member: a later change adds its fields to the entry.
    if (unsigned* at = m_pendingAt.Get(user)) {
        // A status change followed by a role change gives one entry with both bits, so the page
        // gets one record for the member and not two.
        m_pending[*at].fields |= fields;
        return;
    }
    // The position is taken before the entry is added: with two entries waiting, the new one goes
    // to index 2.
    m_pendingAt.Add(user, m_pending.Count());
    m_pending.Add({user, fields});
}

// Common entrance for the portal's news, which concerns any user the portal knows; those who are
// not in the module guild are dropped here, so the callbacks need not check.
void WuModuleGuildRoster::QueueUser(const PortalClient::CUser* user, uint32_t fields) {
    if (m_guild && IsMemberOfModuleGuild(user))
        Queue(user->GetUserId(), fields);
}

void WuModuleGuildRoster::DropPending(const Guid& user) {
    const unsigned* at = m_pendingAt.Get(user);
    if (!at)
        return;
    // The stored position is used before the map is cleared, as `at` points into it. Removal
    // shifts the later entries, so the map is rebuilt: from A 0, B 1, C 2, dropping B leaves A 0,
    // C 1.
    m_pending.RemoveAt(*at);
    m_pendingAt.Clear();
    for (unsigned i = 0; i < m_pending.Count(); ++i)
        m_pendingAt.Add(m_pending[i].user, i);
}

// Writes the user id and the fields named by the mask. A property that is absent means unchanged
// to the page, so a requested field with no value is written as null, zero or empty and not left
// out. The user must not be null.
void WuModuleGuildRoster::WriteFields(TwWebObject* out, const PortalClient::CUser* user, uint32_t fields) const {
    const PortalClient::CGroup* group = Group();
    const PortalClient::PlUserGameData* game = user ? &user->GetGameData() : nullptr;
    out->Set(u"userId", WebValueFromGuid(user->GetUserId()));
    if (fields & ROSTER_FIELD_USER_NAME)
        out->SetString(u"userName", user->GetDisplayName());
    // The portal model carries the account, not the character: its name,
    // level, profession and points are not known to the client here.
    if (fields & ROSTER_FIELD_CHAR_NAME)
        out->SetString(u"charName", u"");
    if (fields & ROSTER_FIELD_JOIN_TIME) {
        // A user the group does not list gets join time 0.
        const int member = group ? group->FindMember(user) : -1;
        out->SetDouble(u"joinTime", member >= 0 ? RosterUnixMs(group->MemberAt(static_cast<unsigned>(member)).data) : 0.0);
    }
    if (fields & ROSTER_FIELD_LAST_ONLINE)
        out->SetDouble(u"lastOnlineTime", 0.0);
    if (fields & ROSTER_FIELD_STATUS) {
        if (const char16_t* status = RosterStatusName(user->GetStatus()))
            out->SetString(u"status", status);
        else
            out->SetNull(u"status");
    }
    if (fields & ROSTER_FIELD_ROLE) {
        TRef<TwWebObject> role = TwWebNewObject();
        // Two lookups are needed: the portal role gives name and order, and the guild's rank for
        // that role gives the icon. Without a role the page gets an empty object; with a role but
        // no rank the icon is 0.
        const CPlRole* portalRole = group ? group->FindRole(user->GetGroupRole(group)) : nullptr;
        const GuildClient::CRole* rank = portalRole && m_guild ? m_guild->GetRoster().FindRole(portalRole) : nullptr;
        if (portalRole) {
            role->SetString(u"name", portalRole->GetName());
            role->SetDouble(u"icon", rank ? rank->GetIcon() : 0);
            role->SetDouble(u"order", portalRole->GetRank());
        }
        out->SetObject(u"role", role.Get());
    }
    if (fields & ROSTER_FIELD_LEVEL)
        out->SetDouble(u"level", 0);
    if (fields & ROSTER_FIELD_PROFESSION)
        out->SetNull(u"profession");
    if (fields & ROSTER_FIELD_ACHIEVEMENTS)
        out->SetDouble(u"achievements", 0);
    if (fields & ROSTER_FIELD_CRAFTING) {
        TRef<TwWebArray> crafting = TwWebNewArray();
        for (const auto& discipline : game->disciplines) {
            // An id outside 0 to 8 has no name in DISCIPLINES. A null is inserted in its place, so
            // the entries after it keep their position in the array.
            if (discipline.id < 0 || discipline.id >= 9) {
                crafting->InsertNull(TW_WEB_END);
                continue;
            }
            TRef<TwWebObject> slot = TwWebNewObject();
            slot->SetString(u"discipline", DISCIPLINES[discipline.id]);
            slot->SetDouble(u"rating", discipline.level);
            crafting->InsertObject(slot.Get(), TW_WEB_END);
        }
        out->SetArray(u"crafting", crafting.Get());
    }
    if (fields & ROSTER_FIELD_LOCATION) {
        if (game->xM)
            out->SetDouble(u"location", game->xM);
        else
            out->SetNull(u"location");
    }
    // True when the guild in the user's game data is this module's guild; a member may have
    // another one there.
    if (fields & ROSTER_FIELD_REPRESENTING)
        out->SetBool(u"representing", m_guild && GuidEqual(game->guild, m_guild->GetGroupId()));
}

// Empties the queue into records. An entry's mask counts only once the member has been delivered:
// if the first news of a member is a status change, the page still gets the full record, and the
// next status change sends just the id and the status.
void WuModuleGuildRoster::Drain(TwWebArray* out) {
    PortalClient::CContext* portal = Portal();
    for (const Pending& pending : m_pending) {
        const PortalClient::CUser* user = portal ? portal->FindUser(pending.user) : nullptr;
        // A user the portal no longer knows gives no record and no delivery mark, so a later entry
        // for the same id starts with a full record.
        if (!user)
            continue;
        TRef<TwWebObject> record = TwWebNewObject();
        if (m_sent.Get(pending.user)) {
            WriteFields(record.Get(), user, pending.fields);
        } else {
            WriteFields(record.Get(), user, ROSTER_FIELDS_ALL);
            m_sent.Add(pending.user, true);
        }
        out->InsertObject(record.Get(), TW_WEB_END);
    }
    // The whole queue goes, skipped entries included; both containers are cleared together, as in
    // Forget.
    m_pending.Clear();
    m_pendingAt.Clear();
}

// ---- The portal's news ----

void WuModuleGuildRoster::CPortalListener::OnUserNameChanged(PortalClient::CUser* user) {
    owner->QueueUser(user, ROSTER_FIELD_USER_NAME);
}

void WuModuleGuildRoster::CPortalListener::OnUserStatusChanged(PortalClient::CUser* user) {
    owner->QueueUser(user, ROSTER_FIELD_STATUS);
}

void WuModuleGuildRoster::CPortalListener::OnUserGameDataChanged(PortalClient::CUser* user, uint32_t change) {
    owner->QueueUser(user, RosterFieldsOfChange(change));
}

void WuModuleGuildRoster::CPortalListener::OnUserUpdateEnd(uint32_t, PortalClient::CUser* user) {
    owner->QueueUser(user, ROSTER_FIELDS_ALL);
}

void WuModuleGuildRoster::CPortalListener::OnTransactionReply(uint32_t transactionId, const NetErrorInfo& reply) {
    // The portal reports replies to other transactions here as well; only the one that matches the
    // open invite is taken.
    if (!owner->m_invite || transactionId != owner->m_inviteRequest)
        return;
    // The promise is taken out and the id reset before settling, so an invite sent by the page in
    // response is not wiped by this code.
    TRef<IWebPromise> promise = std::move(owner->m_invite);
    owner->m_inviteRequest = 0;
    if (reply.error == 0)
        promise->Resolve(nullptr);
    else
        promise->RejectText(u"Portal request failed");
}

void WuModuleGuildRoster::CPortalListener::OnMemberJoined(PortalClient::CGroup* group, PortalClient::CUser* user,
                                                          const char16_t*) {
    // The group type is only a first filter; QueueUser then checks membership in the module guild
    // itself.
    if (group && group->GetType() == PORTAL_GROUP_TYPE_GUILD)
        owner->QueueUser(user, ROSTER_FIELDS_ALL);
}

void WuModuleGuildRoster::CPortalListener::OnMemberRoleChanged(PortalClient::CGroup* group,
                                                               PortalClient::CUser* user, const char16_t*) {
    if (group && group->GetType() == PORTAL_GROUP_TYPE_GUILD)
        owner->QueueUser(user, ROSTER_FIELD_ROLE);
}

void WuModuleGuildRoster::CPortalListener::OnMemberLeft(PortalClient::CGroup* group, PortalClient::CUser* user,
                                                        const char16_t*) {
    // Compares the group ids instead of using QueueUser, whose test asks for a current member and
    // does not suit someone who is leaving.
    if (!group || !user || group->GetType() != PORTAL_GROUP_TYPE_GUILD || !owner->m_guild ||
        !GuidEqual(group->GetGroupId(), owner->m_guild->GetGroupId()))
        return;
    // Dropping the queued entry keeps a later drain from bringing the member back to the page, and
    // removing the delivery mark makes a member who rejoins start with a full record.
    owner->DropPending(user->GetUserId());
    owner->m_sent.Remove(user->GetUserId());
    TRef<TwWebObject> removed = TwWebNewObject();
    removed->Set(u"userId", WebValueFromGuid(user->GetUserId()));
    owner->Raise(u"removed", TwWebNewObjectValue(removed.Get()));
}

// ---- Page functions ----

void WuModuleGuildRoster::DoInvite(void* user, TwWebArray* args, IWebPromise* promise) {
    WuModuleGuildRoster* self = RosterSelf(user);
    if (!WebUiCheckArgCount(args, 1, promise))
        return;
    TwWebText name, error;
    if (!WebValueToString(&name, &error, args->Get(0)))
        return WebUiRejectParam(promise, 0, error.Str());
    // There is room for one open invite. Storing a second would release the first promise
    // unsettled and lose its request id.
    if (self->m_invite)
        return promise->RejectText(u"Existing request in progress");
    PortalClient::CContext* portal = self->Portal();
    if (!self->m_guild || !portal)
        return promise->RejectText(u"Guild not set");
    const uint32_t request = portal->InviteToGroup(self->m_guild->GetGroupId(), Guid{}, name.Str());
    // A request id of 0 means that nothing was sent, so no reply would come to settle the promise.
    if (!request)
        return promise->RejectText(u"Portal request failed");
    // The reference keeps the promise alive after this call returns; OnTransactionReply settles
    // it, or the destructor rejects it.
    self->m_invite = TRef<IWebPromise>(promise);
    self->m_inviteRequest = request;
}

// Shared check of the calls that take a single user: the count, then the guid, then that the
// portal knows the user. On false the caller returns at once; on true a portal context exists as
// well, on which DoKick relies.
bool WuModuleGuildRoster::UserArg(TwWebArray* args, IWebPromise* promise, Guid* out) const {
    if (!WebUiCheckArgCount(args, 1, promise) || !WebUiGuidArg(args, 0, promise, out))
        return false;
    PortalClient::CContext* portal = Portal();
    if (portal && portal->FindUser(*out))
        return true;
    WebUiRejectParam(promise, 0, u"Guid does not represent a User");
    return false;
}

void WuModuleGuildRoster::DoKick(void* user, TwWebArray* args, IWebPromise* promise) {
    WuModuleGuildRoster* self = RosterSelf(user);
    Guid id{};
    if (!self->UserArg(args, promise, &id))
        return;
    PortalClient::CContext* portal = self->Portal();
    if (!self->m_guild)
        return promise->RejectText(u"Guild not set");
    // A kick is made as a role change to no role. The promise resolves once the request is made;
    // the page drops the member when the "removed" event comes.
    portal->SetGroupMemberRole(self->m_guild->GetGroupId(), id, nullptr);
    promise->Resolve(nullptr);
}

// Shared body of pushUpdates and refreshAll. The records are the promise's value, and an empty
// queue resolves with an empty array.
void WuModuleGuildRoster::DrainInto(TwWebArray* args, IWebPromise* promise, bool everyone) {
    if (!WebUiCheckArgCount(args, 0, promise))
        return;
    if (!m_binder)
        return promise->RejectText(u"Not ready");
    if (everyone) {
        // Clearing the marks makes Drain write full records for all, and QueueAll adds the members
        // who had no news waiting; those already queued keep their single entry.
        m_sent.Clear();
        QueueAll();
    }
    TRef<TwWebArray> members = TwWebNewArray();
    Drain(members.Get());
    const TRef<TwWebValue> value = TwWebNewArrayValue(members.Get());
    promise->Resolve(value.Get());
}

void WuModuleGuildRoster::DoPushUpdates(void* user, TwWebArray* args, IWebPromise* promise) {
    RosterSelf(user)->DrainInto(args, promise, false);
}

void WuModuleGuildRoster::DoRefreshAll(void* user, TwWebArray* args, IWebPromise* promise) {
    RosterSelf(user)->DrainInto(args, promise, true);
}

void WuModuleGuildRoster::DoShowUserContextMenu(void* user, TwWebArray* args, IWebPromise* promise) {
    WuModuleGuildRoster* self = RosterSelf(user);
    Guid id{};
    if (!self->UserArg(args, promise, &id))
        return;
    // The menu is the host's work. Without a host nothing is shown, and the call still resolves.
    if (self->m_host)
        self->m_host->ShowUserContextMenu(id);
    promise->Resolve(nullptr);
}

}  // namespace Ui
