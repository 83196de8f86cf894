/*
 * Keeps a page's view of the player's party in step with the portal model and carries out the
 * page's party commands. Portal notifications update two local lists, the member slots and the
 * pending user requests, and Raise turns the changes into events. Page functions arrive as static
 * callbacks, check their arguments and either reject the promise or hand the command to the
 * portal. They do not touch the lists themselves: a kick or invitation shows up only when the
 * portal reports it. SyncMembers fills the lists from the model at Bind and when the client joins
 * a party.
 */
#include "Vara/Ui/Services/WebUi/Modules/WuModuleParty.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/TolmWeb/TwWebObjects.h"
#include "Services/PortalCli/PortalCli.h"
#include "Vara/Portal/PlObject.h"
#include "Vara/Portal/PortalConst.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleView.h"

namespace Ui {

namespace {

using PortalClient::CChannel;
using PortalClient::CUser;

// The user pointer is the "this" that Bind passed along with each page function.
WuModuleParty* Self(void* user) { return static_cast<WuModuleParty*>(user); }

// Fails on a null argument list, on an argument GetString refuses and on empty text, so callers
// need no check of their own for an empty name.
bool ReadText(TwWebArray* args, unsigned index, TString<char16_t>* out) {
    return args && args->GetString(index, out) && out->Length();
}

// An all-zero id that parses is accepted here; DoKick refuses it itself.
bool ReadGuid(TwWebArray* args, unsigned index, Guid* out) {
    TString<char16_t> text;
    return ReadText(args, index, &text) && GuidFromStr(text.Str(), out);
}

void GuidText(const Guid& id, char16_t (&out)[40]) { GuidToStr(id, out, 40); }

// The client's invitation to a party channel that is not its party.
bool IsChannelRequest(const PortalClient::CContext* portal, const PortalClient::CChannel* channel, EPortalChannelRole role) {
    // A null channel is answered with false, but portal is dereferenced and must not be null.
    return channel && channel->GetType() == PORTAL_CHANNEL_TYPE_PARTY && channel != portal->GetClientParty() &&
           PortalConstIsInvited(role);
}

}  // namespace

WuModuleParty::WuModuleParty(IWebUiPartyHost* host, PortalClient::CContext* portal) : m_host(host), m_portal(portal) {}

WuModuleParty::~WuModuleParty() {
    if (m_registered)
        m_registered->UnregisterPartyNotify(this);
}

// Looked up on each call and possibly null, so callers test the result. A context given to the
// constructor wins over the game's.
PortalClient::CContext* WuModuleParty::Portal() const { return m_portal ? m_portal : PortalClientContextGet(); }

unsigned WuModuleParty::MemberCount() const {
    unsigned count = 0;
    for (bool used : m_used)
        count += used;
    return count;
}

void WuModuleParty::Bind(TwWebBinder* binder) {
    ASSERTMSG(!m_binder, "m_binder == NULL");
    m_binder = binder;
    if (PortalClient::CContext* portal = Portal()) {
        portal->RegisterPartyNotify(this);
        // Remembered apart from Portal(), whose answer may differ later: unregistering has to
        // reach the context that holds the listener.
        m_registered = portal;
    }
    binder->BindPromise(u"accept", DoAccept, this);
    binder->BindPromise(u"apply", DoApply, this);
    binder->BindPromise(u"cancel", DoCancel, this);
    binder->BindPromise(u"getMemberHealth", DoGetMemberHealth, this);
    binder->BindPromise(u"getMembers", DoGetMembers, this);
    binder->BindPromise(u"getRequests", DoGetRequests, this);
    binder->BindPromise(u"hideTooltip", DoHideTooltip, this);
    binder->BindPromise(u"invite", DoInvite, this);
    binder->BindPromise(u"kick", DoKick, this);
    binder->BindPromise(u"leave", DoLeave, this);
    binder->BindPromise(u"showContextMenu", DoShowContextMenu, this);
    binder->BindPromise(u"showTooltip", DoShowTooltip, this);
    binder->BindPromise(u"target", DoTarget, this);
    binder->BindPromise(u"vote", DoVote, this);
    // Declining and cancelling are one operation; DoCancel tells from the id whose request it is.
    binder->BindPromise(u"decline", DoCancel, this);
    // Comes last because it raises memberJoined for members already in the party, which needs
    // m_binder set.
    SyncMembers();
}

void WuModuleParty::Unbind(TwWebBinder* binder) {
    ASSERTMSG(m_binder == binder, "m_binder == binder");
    if (m_registered)
        m_registered->UnregisterPartyNotify(this);
    m_registered = nullptr;
    // Pending requests vanish without an event, whereas each member below is announced as having
    // left.
    m_userRequests.Clear();
    for (unsigned i = 0; i < WEB_UI_PARTY_SLOTS; ++i) {
        if (!m_used[i])
            continue;
        Raise(u"memberLeft", MemberRecord(m_slots[i]));
        m_used[i] = false;
    }
    // Cleared only now, since Raise drops events once the binder is null.
    m_binder = nullptr;
}

// ---- Members ----

int WuModuleParty::FindSlot(const Guid& user) const {
    for (unsigned i = 0; i < WEB_UI_PARTY_SLOTS; ++i)
        if (m_used[i] && GuidEqual(m_slots[i], user))
            return static_cast<int>(i);
    return -1;
}

int WuModuleParty::FindUserRequest(const Guid& user) const {
    for (unsigned i = 0; i < m_userRequests.Count(); ++i)
        if (GuidEqual(m_userRequests[i], user))
            return static_cast<int>(i);
    return -1;
}

// Adds what the model has and the lists lack. It never removes members, so repeated calls are
// harmless; departures come through OnUserLeft and OnClientLeft.
void WuModuleParty::SyncMembers() {
    PortalClient::CContext* portal = Portal();
    const PortalClient::CChannel* party = portal ? portal->GetClientParty() : nullptr;
    // A client who is merely invited to the party has no members to show yet.
    if (!party || !PortalConstIsMember(portal->GetClientPartyRole()))
        return;
    for (unsigned i = 0; i < party->MemberCount(); ++i) {
        const PortalClient::CUser* user = party->MemberAt(i).user;
        if (!user || user->IsClient())
            continue;
        const auto role = user->GetChannelRole(party);
        if (PortalConstIsMember(role)) {
            // A user who was waiting and is now a member leaves the request list first, so the
            // page sees requestAccepted before memberJoined. Otherwise the same user would stay
            // listed as both.
            const int request = FindUserRequest(user->GetUserId());
            if (request >= 0) {
                Raise(u"requestAccepted", UserRequestRecord(user->GetUserId()));
                m_userRequests.RemoveAt(static_cast<unsigned>(request));
            }
            AddMember(user->GetUserId());
        } else if (PortalConstIsInvited(role) && FindUserRequest(user->GetUserId()) < 0) {
            // Recorded without a "request" event; the page learns of these users through
            // getRequests.
            m_userRequests.Add(user->GetUserId());
        }
    }
}

// Takes the first free slot and ignores a user who already has one. With slots 0, 1 and 3 in use
// the newcomer gets slot 2; with all four in use the user is logged and left out.
void WuModuleParty::AddMember(const Guid& user) {
    if (FindSlot(user) >= 0)
        return;
    for (unsigned i = 0; i < WEB_UI_PARTY_SLOTS; ++i) {
        if (m_used[i])
            continue;
        // The slot is filled before the event goes out, so MemberCount and getMembers already
        // include the newcomer.
        m_used[i] = true;
        m_slots[i] = user;
        Raise(u"memberJoined", MemberRecord(user));
        return;
    }
    // A party the portal reports larger than a party can be: the page
    // keeps the four it has.
    LogPrintfA(LOG_ERROR, "WebUi party: a fifth party member is left out");
}

// Returns false, with no event, for a user without a slot; OnUserLeft uses that to notice a member
// it never listed.
bool WuModuleParty::RemoveMember(const Guid& user) {
    const int slot = FindSlot(user);
    if (slot < 0)
        return false;
    Raise(u"memberLeft", MemberRecord(user));
    m_used[slot] = false;
    return true;
}

// Works for ids the portal cannot resolve as well: the record then has an empty name and counts as
// offline, so memberLeft can still be raised for a user the model has dropped.
TRef<TwWebValue> WuModuleParty::MemberRecord(const Guid& id) const {
    PortalClient::CContext* portal = Portal();
    const PortalClient::CUser* user = portal ? portal->FindUser(id) : nullptr;
    TRef<TwWebObject> record = TwWebNewObject();
    char16_t text[40];
    GuidText(id, text);
    record->SetString(u"id", text);
    record->SetString(u"name", user && user->GetName() ? user->GetName() : u"");
    const auto status = user ? user->GetStatus() : PORTAL_STATUS_OFFLINE;
    // An away user is online too: PORTAL_STATUS_AWAY gives online true and away true, while
    // offline gives false for both.
    record->SetBool(u"online", status != PORTAL_STATUS_OFFLINE);
    record->SetBool(u"away", status == PORTAL_STATUS_AWAY);
    // The member's character in this map is not followed yet.
    record->SetNull(u"character");
    return TwWebNewObjectValue(record.Get());
}

// The id appears twice, at the top for accept and cancel and inside "player" for display.
// "incoming" is true only while the user's role is PORTAL_CHANNEL_ROLE_APPLIED, so a user the
// party invited gives false.
TRef<TwWebValue> WuModuleParty::UserRequestRecord(const Guid& id) const {
    PortalClient::CContext* portal = Portal();
    const PortalClient::CChannel* party = portal ? portal->GetClientParty() : nullptr;
    const PortalClient::CUser* user = portal ? portal->FindUser(id) : nullptr;
    TRef<TwWebObject> record = TwWebNewObject();
    char16_t text[40];
    GuidText(id, text);
    record->SetString(u"id", text);
    record->Set(u"player", MemberRecord(id));
    record->SetBool(u"incoming",
                    user && party && user->GetChannelRole(party) == PORTAL_CHANNEL_ROLE_APPLIED);
    return TwWebNewObjectValue(record.Get());
}

// A null value means an event without arguments: the page gets an empty argument list. Without a
// binder the event is dropped.
void WuModuleParty::Raise(const char16_t* event, TRef<TwWebValue> value) {
    if (!m_binder)
        return;
    TRef<TwWebArray> args = TwWebNewArray();
    if (value)
        args->Insert(value, TW_WEB_END);
    m_binder->TriggerEvent(event, args.Get());
}

// ---- The portal's news ----

void WuModuleParty::OnClientJoined(PortalClient::CChannel*, PortalClient::CUser*, uint32_t) {
    // Raised before the sync, so the page hears "joined" ahead of the memberJoined events that
    // follow from it.
    Raise(u"joined", nullptr);
    SyncMembers();
}

void WuModuleParty::OnClientLeft(PortalClient::CChannel*, PortalClient::CUser*, uint32_t) {
    // The page hears "left" first, then one memberLeft per used slot. The pending requests are
    // cleared without events of their own.
    Raise(u"left", nullptr);
    // The other members are no longer the client's to know.
    for (unsigned i = 0; i < WEB_UI_PARTY_SLOTS; ++i)
        if (m_used[i])
            RemoveMember(m_slots[i]);
    m_userRequests.Clear();
}

void WuModuleParty::OnUserInvited(PortalClient::CChannel* channel, PortalClient::CUser* user, uint32_t role) {
    PortalClient::CContext* portal = Portal();
    if (!portal || !user || user->IsClient() || channel != portal->GetClientParty())
        return;
    // SyncMembers may have recorded this user already, and a repeated notification must not list
    // the same request twice.
    if (!PortalConstIsInvited(static_cast<EPortalChannelRole>(role)) ||
        FindUserRequest(user->GetUserId()) >= 0)
        return;
    m_userRequests.Add(user->GetUserId());
    Raise(u"request", UserRequestRecord(user->GetUserId()));
}

// Counts only other users who become members of the client's own party, and only once the client
// is a member too. Members who were there earlier are picked up by SyncMembers when the client
// joins.
void WuModuleParty::OnUserJoined(PortalClient::CChannel* channel, PortalClient::CUser* user, uint32_t role) {
    PortalClient::CContext* portal = Portal();
    if (!portal || !user || user->IsClient() || channel != portal->GetClientParty() ||
        !PortalConstIsMember(portal->GetClientPartyRole()) ||
        !PortalConstIsMember(static_cast<EPortalChannelRole>(role)))
        return;
    const int request = FindUserRequest(user->GetUserId());
    if (request >= 0) {
        Raise(u"requestAccepted", UserRequestRecord(user->GetUserId()));
        m_userRequests.RemoveAt(static_cast<unsigned>(request));
    }
    // Harmless if SyncMembers has already added the user, because AddMember ignores ids that have
    // a slot.
    AddMember(user->GetUserId());
}

void WuModuleParty::OnUserLeft(PortalClient::CChannel*, PortalClient::CUser* user, uint32_t oldRole) {
    if (!user || user->IsClient())
        return;
    // A pending request ends here as cancelled, and the member check below is skipped, so the page
    // gets one event for the departure.
    const int request = FindUserRequest(user->GetUserId());
    if (request >= 0) {
        Raise(u"requestCancelled", UserRequestRecord(user->GetUserId()));
        m_userRequests.RemoveAt(static_cast<unsigned>(request));
        return;
    }
    // A member whom AddMember left out for want of a slot also ends up in this log line when
    // leaving.
    if (PortalConstIsMember(static_cast<EPortalChannelRole>(oldRole)) && !RemoveMember(user->GetUserId()))
        LogPrintfA(LOG_ERROR, "WebUi party: a member the page does not know left");
}

// ---- Page functions ----

void WuModuleParty::DoAccept(void* user, TwWebArray* args, IWebPromise* promise) {
    WuModuleParty* self = Self(user);
    PortalClient::CContext* portal = self->Portal();
    TString<char16_t> id;
    if (portal && ReadText(args, 0, &id)) {
        // The id takes one of the two forms getRequests hands out: a channel name for an
        // invitation to the client, or a user's GUID as text for someone waiting on the client's
        // party. The channel is tried first.
        const PortalClient::CChannel* channel = portal->FindChannel(id.Str());
        const PortalClient::CUser* client = portal->GetClientUser();
        if (channel && client && IsChannelRequest(portal, channel, client->GetChannelRole(channel))) {
            portal->JoinPartyByChannelName(id.Str());
            // Resolved once the command is handed over, not when the party has changed; the change
            // itself arrives as events.
            promise->Resolve(nullptr);
            return;
        }
        Guid guid{};
        if (GuidFromStr(id.Str(), &guid) && self->FindUserRequest(guid) >= 0) {
            // A waiting user is accepted by inviting that user to the party.
            portal->InviteToPartyById(guid);
            promise->Resolve(nullptr);
            return;
        }
    }
    promise->RejectText(u"invalid request");
}

void WuModuleParty::DoApply(void* user, TwWebArray* args, IWebPromise* promise) {
    PortalClient::CContext* portal = Self(user)->Portal();
    TString<char16_t> name;
    if (!portal || !ReadText(args, 0, &name)) {
        promise->RejectText(u"invalid user");
        return;
    }
    // Applying goes by the name of a user in the wanted party, not by a channel name.
    portal->JoinPartyOfUserByName(name.Str());
    promise->Resolve(nullptr);
}

void WuModuleParty::DoCancel(void* user, TwWebArray* args, IWebPromise* promise) {
    WuModuleParty* self = Self(user);
    PortalClient::CContext* portal = self->Portal();
    TString<char16_t> id;
    if (portal && ReadText(args, 0, &id)) {
        const PortalClient::CChannel* channel = portal->FindChannel(id.Str());
        const PortalClient::CUser* client = portal->GetClientUser();
        if (channel && client && IsChannelRequest(portal, channel, client->GetChannelRole(channel))) {
            // Turns down an invitation by setting the client's own role in that channel to none.
            PortalCliChannelSetRole(channel->GetName(), client->GetUserId(), PORTAL_CHANNEL_ROLE_NONE,
                                    nullptr);
            promise->Resolve(nullptr);
            return;
        }
        Guid guid{};
        if (GuidFromStr(id.Str(), &guid) && self->FindUserRequest(guid) >= 0) {
            // Here the request belongs to another user, who is taken out of the client's party.
            // The list entry goes when the portal reports the departure to OnUserLeft.
            portal->RemoveFromParty(guid);
            promise->Resolve(nullptr);
            return;
        }
    }
    promise->RejectText(u"invalid request");
}

void WuModuleParty::DoGetMemberHealth(void* user, TwWebArray* args, IWebPromise* promise) {
    Guid id{};
    if (!ReadGuid(args, 0, &id) || Self(user)->FindSlot(id) < 0) {
        promise->RejectText(u"invalid member");
        return;
    }
    // No member's character is followed: a member without one has no health.
    const TRef<TwWebValue> none = TwWebNewNull();
    promise->Resolve(none.Get());
}

void WuModuleParty::DoGetMembers(void* user, TwWebArray*, IWebPromise* promise) {
    WuModuleParty* self = Self(user);
    TRef<TwWebArray> members = TwWebNewArray();
    // Members come in slot order, which need not be joining order, because a freed slot is reused.
    for (unsigned i = 0; i < WEB_UI_PARTY_SLOTS; ++i)
        if (self->m_used[i])
            members->Insert(self->MemberRecord(self->m_slots[i]), TW_WEB_END);
    const TRef<TwWebValue> value = TwWebNewArrayValue(members.Get());
    promise->Resolve(value.Get());
}

void WuModuleParty::DoGetRequests(void* user, TwWebArray*, IWebPromise* promise) {
    WuModuleParty* self = Self(user);
    PortalClient::CContext* portal = self->Portal();
    TRef<TwWebArray> requests = TwWebNewArray();
    // Invitations to other parties are listed only while the client has no party. Without a client
    // user the loop is skipped and the users' requests alone are returned.
    const PortalClient::CUser* client = portal ? portal->GetClientUser() : nullptr;
    // The client's invitations to other parties, then the users asking to join.
    for (unsigned i = 0; client && !portal->GetClientParty() && i < client->ChannelCount(); ++i) {
        const PortalClient::ChannelMembership& membership = client->ChannelAt(i);
        if (!IsChannelRequest(portal, membership.channel, membership.role))
            continue;
        TRef<TwWebObject> record = TwWebNewObject();
        // The channel name serves as the id, which DoAccept and DoCancel look up with FindChannel;
        // there is no single player to name.
        record->SetString(u"id", membership.channel->GetName());
        record->SetNull(u"player");
        record->SetBool(u"incoming", membership.role == PORTAL_CHANNEL_ROLE_INVITED);
        requests->InsertObject(record.Get(), TW_WEB_END);
    }
    for (const Guid& id : self->m_userRequests)
        requests->Insert(self->UserRequestRecord(id), TW_WEB_END);
    const TRef<TwWebValue> value = TwWebNewArrayValue(requests.Get());
    promise->Resolve(value.Get());
}

void WuModuleParty::DoHideTooltip(void* user, TwWebArray*, IWebPromise* promise) {
    // Without a host there is no tooltip to hide, and the promise still resolves.
    if (IWebUiPartyHost* host = Self(user)->m_host)
        host->HideMemberTooltip();
    promise->Resolve(nullptr);
}

void WuModuleParty::DoInvite(void* user, TwWebArray* args, IWebPromise* promise) {
    PortalClient::CContext* portal = Self(user)->Portal();
    TString<char16_t> name;
    if (!portal || !ReadText(args, 0, &name)) {
        promise->RejectText(u"invalid user");
        return;
    }
    portal->InviteToPartyByName(name.Str());
    promise->Resolve(nullptr);
}

void WuModuleParty::DoKick(void* user, TwWebArray* args, IWebPromise* promise) {
    PortalClient::CContext* portal = Self(user)->Portal();
    Guid id{};
    // The id need not belong to a listed member, but an all-zero one is refused before it reaches
    // the portal.
    if (!portal || !ReadGuid(args, 0, &id) || GuidIsZero(id)) {
        promise->RejectText(u"invalid user");
        return;
    }
    portal->RemoveFromParty(id);
    promise->Resolve(nullptr);
}

void WuModuleParty::DoLeave(void* user, TwWebArray*, IWebPromise* promise) {
    PortalClient::CContext* portal = Self(user)->Portal();
    if (!portal || !portal->GetClientParty() || GuidIsZero(portal->GetClientUserId())) {
        promise->RejectText(u"client not in a party");
        return;
    }
    // Leaving is removing the client's own id. The slots are emptied later, in OnClientLeft.
    portal->RemoveFromParty(portal->GetClientUserId());
    promise->Resolve(nullptr);
}

void WuModuleParty::DoShowContextMenu(void* user, TwWebArray* args, IWebPromise* promise) {
    Guid id{};
    // Any id that parses will do here, while DoShowTooltip also wants it to hold a member slot.
    if (!ReadGuid(args, 0, &id)) {
        promise->RejectText(u"invalid member");
        return;
    }
    if (IWebUiPartyHost* host = Self(user)->m_host)
        host->ShowMemberContextMenu(id);
    promise->Resolve(nullptr);
}

void WuModuleParty::DoShowTooltip(void* user, TwWebArray* args, IWebPromise* promise) {
    Guid id{};
    if (!ReadGuid(args, 0, &id) || Self(user)->FindSlot(id) < 0) {
        promise->RejectText(u"invalid member");
        return;
    }
    if (IWebUiPartyHost* host = Self(user)->m_host)
        host->ShowMemberTooltip(id);
    promise->Resolve(nullptr);
}

void WuModuleParty::DoTarget(void* user, TwWebArray* args, IWebPromise* promise) {
    Guid id{};
    if (!ReadGuid(args, 0, &id) || Self(user)->FindSlot(id) < 0) {
        promise->RejectText(u"invalid member");
        return;
    }
    // Members' characters in this map are not followed yet.
    promise->RejectText(u"unknown character");
}

void WuModuleParty::DoVote(void* user, TwWebArray* args, IWebPromise* promise) {
    WuModuleParty* self = Self(user);
    PortalClient::CContext* portal = self->Portal();
    if (!portal || !portal->GetClientParty()) {
        promise->RejectText(u"client not in a party");
        return;
    }
    Guid id{};
    // The two messages differ on purpose of the check: text that is no GUID gives "invalid votee",
    // a proper GUID without a slot gives "invalid user".
    if (!ReadGuid(args, 0, &id)) {
        promise->RejectText(u"invalid votee");
        return;
    }
    if (self->FindSlot(id) < 0) {
        promise->RejectText(u"invalid user");
        return;
    }
    promise->RejectText(u"party votes are not offered");
}

}  // namespace Ui
