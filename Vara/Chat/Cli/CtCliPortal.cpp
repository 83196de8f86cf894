// The chat context over the portal: custom, guild, party and squad channels
// follow the portal's channels the player is in; the player's guilds are
// mapped to the five guild channels (18-22) and the represented guild's
// to 17; portal channel messages become lines; whispers are looked up,
// received and confirmed.

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Text/TextApi.h"
#include "Engine/Text/TextDecode.h"
#include "Services/RapidXml/XParser.h"
#include "Vara/Chat/CtApi.h"
#include "Vara/Chat/Cli/CtCliContext.h"
#include "Vara/Guild/Cli/GldCliContext.h"
#include "Vara/Chat/Cli/CtCliCommand.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/DataLink/DlApi.h"
#include "Vara/DataLink/DlDecode.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/Portal/PlAppData.h"
#include "Vara/Portal/PlObject.h"
#include "Vara/Portal/PortalConst.h"
#include "Vara/World/Account/AcctContext.h"
#include "Vara/World/Frame/WldChat.h"
#include "Vara/World/Squad/SquadCli.h"

namespace ChatClient {

namespace {

// Texts of the string files.
constexpr uint32_t TEXT_USER_NOT_FOUND = 140390;
constexpr uint32_t TEXT_WHISPER_REFUSED = 56776;
constexpr uint32_t TEXT_CHANNEL_SEND_REFUSED = 47092;
// Portal results.
constexpr uint32_t RESULT_WHISPER_REFUSED = 3002;
constexpr uint32_t RESULT_USER_OFFLINE = 3007;
constexpr uint32_t RESULT_CHANNEL_SEND_REFUSED = 3020;
// The portal's lookup of a user to whisper.
constexpr uint32_t WHISPER_LOOKUP_FLAGS = 3;
// Account configuration flag: squads are run by the game server.
constexpr uint32_t CONFIG_SQUADS = 32;
// A line's name flag: the squad's leader speaks.
constexpr uint32_t LINKED_NAME_LEADER = 8;
// Also what a portal message carries for no subgroup: OnChatMessage casts the unsigned 0xFFFFFFFF
// to int32_t, which gives -1.
constexpr int32_t NO_SUBGROUP = -1;
// The portal's notices: a user's (megaphone) and one of named fields.
constexpr uint32_t NOTICE_USER = 0, NOTICE_FIELDS = 1;
// Language numbers 0 to 5 pass the check in OnPortalNotice; 6 and up are dropped before the
// comparison with the player's language.
constexpr unsigned NOTICE_LANGUAGES = 6;

// Both squad types open the squad channel and mark the leader's name. Subgroup lines, the leader's
// broadcast fallback and roster votes test for PORTAL_CHANNEL_TYPE_SQUAD2 alone, so this helper
// does not fit there.
bool IsSquad(uint32_t type) { return type == PORTAL_CHANNEL_TYPE_SQUAD || type == PORTAL_CHANNEL_TYPE_SQUAD2; }

// Wraps raw text as one literal parameter so that it can travel as coded text. It does not check
// the text: each caller runs TextValidateLiteral first, and a new caller must do the same.
TextCoded Literal(const char16_t* text) {
    return TextEncodeStrWithParams(WLD_TEXT_LITERAL, {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral(text))});
}

// The guilds from the guild context; a guild's portal channel is the
// player's guild channel of its group.
class CDefaultGuilds final : public IChatGuilds {
public:
    // On false the caller's guid is left as it was, so the caller has to initialise it;
    // UpdateRepresentedGuild starts from a zero one.
    bool GetRepresentedGuild(Guid* guild) const override {
        const GuildClient::CContext* guilds = GuildClientContext();
        const GuildClient::CGuild* represented = guilds ? guilds->GetLocalCheckedGuild() : nullptr;
        if (!represented)
            return false;
        *guild = represented->GetGroupId();
        return true;
    }
    // An unknown guild gives an empty string and not null, so the result can be read without a
    // check. A found name belongs to the guild object, not to the caller.
    const char16_t* GetGuildName(const Guid& guild) const override {
        const GuildClient::CContext* guilds = GuildClientContext();
        const GuildClient::CGuild* found = guilds ? guilds->FindGuild(guild) : nullptr;
        return found ? found->GetName() : u"";
    }
};
// Stateless, so one shared object serves as the fallback that Guilds() returns when SetGuilds was
// given nothing.
const CDefaultGuilds s_defaultGuilds;

}  // namespace

// The listener the context puts on the portal while it follows it.
class CPortalFollower final : public PortalClient::IContextNotify, public PortalClient::IChannelNotify {
public:
    // Registers for both sets of notices at once. No channels are read here: those the player is
    // already in are picked up later by PortalReady.
    CPortalFollower(CContext* chat, PortalClient::CContext* portal) : m_chat(chat), m_portal(portal) {
        portal->RegisterContextNotify(this);
        portal->RegisterChannelNotify(this);
    }
    // Unregisters from the portal kept in this object and not from the context's m_portal, so the
    // follower leaves the portal it joined. The portal must therefore still exist when the
    // follower is deleted.
    ~CPortalFollower() {
        m_portal->UnregisterContextNotify(this);
        m_portal->UnregisterChannelNotify(this);
    }
    CPortalFollower(const CPortalFollower&) = delete;
    CPortalFollower& operator=(const CPortalFollower&) = delete;

    // ---- Channels ----
    void OnClientJoined(PortalClient::CChannel* channel, PortalClient::CUser*, uint32_t) override {
        m_chat->OnPortalChannelAdded(channel);
    }
    void OnClientLeft(PortalClient::CChannel* channel, PortalClient::CUser*, uint32_t) override {
        m_chat->OnPortalChannelRemoved(channel);
    }
    void OnChannelDeleted(PortalClient::CChannel* channel) override { m_chat->OnPortalChannelRemoved(channel); }
    // A guild channel can become known before its group does. This second notice gives
    // MapGuildChannel another chance once the group id is there.
    void OnChannelGroup(PortalClient::CChannel* channel, const Guid& groupId) override {
        m_chat->OnPortalGuildMembership(channel, groupId);
    }
    void OnChatMessage(PortalClient::CChannel* channel, const Guid& senderId, const char16_t* senderName,
                       const char16_t* characterName, const char16_t* text, uint32_t subgroup,
                       uint8_t important) override {
        // The cast turns the portal's unsigned "none" into NO_SUBGROUP, which the receiver
        // compares against; real subgroup numbers keep their value.
        m_chat->OnPortalChannelMessage(channel, senderId, senderName, characterName, text,
                                       static_cast<int32_t>(subgroup), important != 0);
    }
    void OnChannelText(PortalClient::CChannel* channel, const char16_t*, const NetErrorInfo& result) override {
        // Of the results for a sent line, only the channel's refusal is told. It is written into
        // the channel the line was meant for, so a portal channel without a chat object stays
        // silent.
        if (result.error != RESULT_CHANNEL_SEND_REFUSED)
            return;
        if (CChannelPortal* object = m_chat->FindPortalChannel(channel))
            object->AddText(TextEncodeStr(TEXT_CHANNEL_SEND_REFUSED), CHAT_DISPLAY_TYPE_ERROR);
    }

    // ---- Party members and votes ----
    void OnUserInvited(PortalClient::CChannel* channel, PortalClient::CUser* user, uint32_t) override {
        m_chat->OnPortalPartyNotice(channel, user, CContext::PartyNotice::INVITED);
    }
    void OnUserJoined(PortalClient::CChannel* channel, PortalClient::CUser* user, uint32_t) override {
        m_chat->OnPortalPartyNotice(channel, user, CContext::PartyNotice::JOINED);
    }
    void OnUserLeft(PortalClient::CChannel* channel, PortalClient::CUser* user, uint32_t) override {
        m_chat->OnPortalPartyNotice(channel, user, CContext::PartyNotice::LEFT);
    }
    void OnVote(PortalClient::CChannel* channel, const PortalClient::ChannelVote& vote) override {
        m_chat->OnPortalRosterNotice(channel, vote.member, vote.voter);
    }

    // ---- The portal ----
    void OnUserMembershipsPruned(PortalClient::CUser* user) override {
        // The notice comes for other users too. Only the player's own user opens the guild
        // channels, since PortalReady judges the guild slots by that user's roles.
        if (user->IsClient())
            m_chat->PortalReady();
    }
    // A lookup is answered by up to two notices with the same tag: the user's record here, then
    // the reply below. The record takes the pending entry away, so the reply finds an entry only
    // if no record came. Tags that chat did not start match no entry and are ignored.
    void OnUserUpdateEnd(uint32_t tag, PortalClient::CUser* user) override { m_chat->OnUserLookedUp(tag, user); }
    void OnTransactionReply(uint32_t tag, const NetErrorInfo& reply) override {
        m_chat->OnLookupReply(tag, reply.error);
    }
    void OnWhisperReceived(const Guid& senderId, uint32_t flags, const char16_t* senderName,
                           const char16_t* characterName, const char16_t* text) override {
        // The character name is preferred for display; the sender's name stands in when the
        // character name is null or empty. Channel messages choose in the same way.
        const char16_t* name = characterName && *characterName ? characterName : senderName;
        m_chat->ReceiveWhisper(name, senderId, text, flags, CContext::WHISPER_IN, 0);
    }
    void OnBroadcast(const Guid& senderId, const char16_t* senderName, uint32_t kind,
                     const IXmlNode* body) override {
        m_chat->OnPortalNotice(senderId, senderName, kind, body);
    }
    // The controlled player's guild changed: the represented guild may have.
    void OnClientPlayerGuild(uint32_t) override { m_chat->UpdateRepresentedGuild(); }
    void OnReset() override { m_chat->OnPortalReset(); }
    // AttachPortal deletes this follower from within its own callback, so no member may be touched
    // after the call.
    void OnContextDestroying() override { m_chat->AttachPortal(nullptr); }
    // Nothing to do: chat lets go of a channel on OnClientLeft and OnChannelDeleted.
    void OnContextDestroying(PortalClient::CChannel*) override {}

private:
    CContext* m_chat;
    PortalClient::CContext* m_portal;
};

// Changes the portal that chat follows; null only detaches. The order matters: the reset destroys
// the channel objects, which point at the old portal's channels, then the follower unregisters
// from the old portal, and only then is m_portal replaced. Attaching the same portal again changes
// nothing.
void CContext::AttachPortal(PortalClient::CContext* portal) {
    if (portal == m_portal)
        return;
    if (m_follower) {
        OnPortalReset();
        MemDelete(m_follower);
        m_follower = nullptr;
    }
    m_portal = portal;
    if (portal)
        m_follower = MemNew<CPortalFollower>(WldMemCategory(), this, portal);
}

// The object is not owned and must outlive its use here. Null brings back the default guilds.
void CContext::SetGuilds(const IChatGuilds* guilds) { m_chatGuilds = guilds; }

const IChatGuilds* CContext::Guilds() const { return m_chatGuilds ? m_chatGuilds : &s_defaultGuilds; }

// Drops everything tied to the portal session: the channel objects, the waiting lookups with their
// unsent texts, and the ready flag. The guild slots in m_guilds are kept, so after the next
// PortalReady a guild can return to the channel number it had.
void CContext::OnPortalReset() {
    DestroyPortalChannels();
    m_lookups.Clear();
    m_portalReady = false;
}

// ---- Channel objects ----

CChannelPortal* CContext::NewPortalChannel(uint32_t channel, PortalClient::CChannel* portal, int32_t subGroup) {
    // The caller must make sure that a static slot is empty, because the pointer below overwrites
    // it without destroying what was there.
    CChannelPortal* object = MemNew<CChannelPortal>(WldMemCategory(), this, channel, NextSerial(), portal, subGroup);
    // Channel numbers below CHAT_CHANNEL_STATIC_COUNT have one slot each. The custom channels
    // share a single number and are told apart by their portal channel, so they go into a list.
    if (channel < CHAT_CHANNEL_STATIC_COUNT)
        m_channels[channel] = object;
    else
        m_customs.Add(object);
    // The object is stored before the tabs and the listeners hear of it, so a listener that looks
    // the channel up already finds it.
    m_tabSet.OnChannelAdded(object);
    Notify(&IContextNotify::OnChannelCreated, static_cast<CChannel*>(object));
    return object;
}

void CContext::DestroyPortalChannels() {
    while (m_customs.Count()) {
        // Each custom channel leaves the list before it is destroyed, so a lookup made during the
        // destruction cannot return it.
        CChannelPortal* custom = m_customs.Top();
        m_customs.Pop();
        DestroyChannel(custom);
    }
    for (uint32_t channel : {CHAT_CHANNEL_PARTY, CHAT_CHANNEL_SQUAD}) {
        DestroyChannel(m_channels[channel]);
        m_channels[channel] = nullptr;
    }
    // Null stands for every guild channel. The call also refreshes the represented guild if at
    // least one channel was there.
    UnmapGuildChannel(nullptr);
}

// Finds the chat object of a portal channel by comparing pointers, first among the custom
// channels, then the five guild channels, then party and squad. Null means that chat does not show
// the channel. The casts rely on these slots holding nothing but CChannelPortal objects.
CChannelPortal* CContext::FindPortalChannel(const PortalClient::CChannel* portal) const {
    if (!portal)
        return nullptr;
    for (CChannelPortal* custom : m_customs) {
        if (custom->GetPortalChannel() == portal)
            return custom;
    }
    for (uint32_t channel = CHAT_CHANNEL_G1; channel <= CHAT_CHANNEL_G5; ++channel) {
        auto* object = static_cast<CChannelPortal*>(m_channels[channel]);
        if (object && object->GetPortalChannel() == portal)
            return object;
    }
    for (uint32_t channel : {CHAT_CHANNEL_PARTY, CHAT_CHANNEL_SQUAD}) {
        auto* object = static_cast<CChannelPortal*>(m_channels[channel]);
        if (object && object->GetPortalChannel() == portal)
            return object;
    }
    return nullptr;
}

// Creates the chat object that fits the portal channel's type. Nothing happens before chat has
// started; PortalReady goes through the player's channels again and calls this for those still
// missing.
void CContext::OnPortalChannelAdded(PortalClient::CChannel* portal) {
    if (!m_started || !portal)
        return;
    switch (portal->GetType()) {
        case PORTAL_CHANNEL_TYPE_ALL:
            // The portal reports a channel the player is in once; a second
            // report of the same one is not a second channel.
            if (FindPortalChannel(portal)) {
                LogPrintfA(LOG_ERROR, "Chat: the custom channel was added twice; the second is ignored");
                return;
            }
            NewPortalChannel(CHAT_CHANNEL_CUSTOM, portal, NO_SUBGROUP);
            return;
        // A guild channel has no fixed number, so MapGuildChannel picks its slot. It does nothing
        // until PortalReady has run.
        case PORTAL_CHANNEL_TYPE_GUILD: MapGuildChannel(portal); return;
        case PORTAL_CHANNEL_TYPE_PARTY:
            // The player can be invited to a party without being in it, so the channel must be the
            // portal's current client party. A slot already taken is left alone; it may hold a
            // squad subgroup.
            if (!m_channels[CHAT_CHANNEL_PARTY] && m_portal && m_portal->GetClientParty() == portal)
                NewPortalChannel(CHAT_CHANNEL_PARTY, portal, NO_SUBGROUP);
            return;
        case PORTAL_CHANNEL_TYPE_SQUAD:
        case PORTAL_CHANNEL_TYPE_SQUAD2:
            if (!m_channels[CHAT_CHANNEL_SQUAD] && m_portal && m_portal->GetClientSquad() == portal)
                NewPortalChannel(CHAT_CHANNEL_SQUAD, portal, NO_SUBGROUP);
            return;
        default: return;  // the other types have no chat channel
    }
}

// Undoes OnPortalChannelAdded. It does not test m_started, so objects are released whatever state
// chat is in.
void CContext::OnPortalChannelRemoved(PortalClient::CChannel* portal) {
    if (!portal)
        return;
    switch (portal->GetType()) {
        case PORTAL_CHANNEL_TYPE_ALL:
            for (unsigned i = 0; i < m_customs.Count(); ++i) {
                if (m_customs[i]->GetPortalChannel() == portal) {
                    CChannelPortal* custom = m_customs[i];
                    m_customs.RemoveAt(i);
                    DestroyChannel(custom);
                    return;
                }
            }
            // Removing a channel chat never had changes nothing.
            LogPrintfA(LOG_ERROR, "Chat: a custom channel chat does not have was removed; ignored");
            return;
        case PORTAL_CHANNEL_TYPE_GUILD: UnmapGuildChannel(portal); return;
        default:
            // Both slots are checked without stopping at the first match: while the player is in a
            // squad subgroup, the party slot follows the squad's portal channel too, and one
            // removal then has to clear both.
            for (uint32_t channel : {CHAT_CHANNEL_PARTY, CHAT_CHANNEL_SQUAD}) {
                auto* object = static_cast<CChannelPortal*>(m_channels[channel]);
                if (object && object->GetPortalChannel() == portal) {
                    // The slot is emptied before the object is destroyed, so code called during
                    // the destruction sees no channel instead of a dying one.
                    m_channels[channel] = nullptr;
                    DestroyChannel(object);
                }
            }
            return;
    }
}

// ---- Guild channels ----

bool CContext::GuildSlotIsStale(const Guid& guild) const {
    // A zero guid is an empty slot and counts as stale, which lets MapGuildChannel use one test
    // for free slots and for slots of guilds the player has left.
    if (GuidIsZero(guild) || !m_portal)
        return true;
    const PortalClient::CGroup* group = m_portal->FindGroup(guild);
    const PortalClient::CUser* client = m_portal->GetClientUser();
    if (!group || !client)
        return true;
    const char16_t* role = client->GetGroupRole(group);
    return !role || !PortalConstIsMemberRoleText(role, StrLen(role));
}

// Gives the channel number of the slot that holds the guild, or CHAT_CHANNEL_GUILD when none does.
// The third slot, for instance, gives CHAT_CHANNEL_G1 + 2. Pass a real guild: a zero guid equals
// an empty slot.
uint32_t CContext::GetGuildChannelOfGuild(const Guid& guild) const {
    for (unsigned i = 0; i < 5; ++i) {
        if (GuidEqual(m_guilds[i], guild))
            return CHAT_CHANNEL_G1 + i;
    }
    return CHAT_CHANNEL_GUILD;
}

void CContext::MapGuildChannel(PortalClient::CChannel* portal) {
    // Waiting for m_portalReady protects the saved slots. Before the groups are loaded each slot
    // looks stale, and the first guild to arrive would take the place of another one.
    if (!portal || portal->GetType() != PORTAL_CHANNEL_TYPE_GUILD || !m_portalReady || !m_started)
        return;
    const Guid& guild = portal->GetGroupId();
    if (GuidIsZero(guild))
        return;
    int slot = -1;
    // A guild that already has a slot keeps it, so its channel number stays the same from one
    // session to the next. This search must come before the one for a free slot.
    for (unsigned i = 0; i < 5 && slot < 0; ++i) {
        if (GuidEqual(m_guilds[i], guild))
            slot = static_cast<int>(i);
    }
    // Otherwise the first stale slot is taken. With slots A, empty, B, empty, empty and the player
    // a member of A and B, guild C gets index 1 and so channel CHAT_CHANNEL_G1 + 1. The
    // preferences are marked because the assignment changed.
    for (unsigned i = 0; i < 5 && slot < 0; ++i) {
        if (GuildSlotIsStale(m_guilds[i])) {
            slot = static_cast<int>(i);
            m_guilds[i] = guild;
            m_pref.MarkDirty();
        }
    }
    if (slot < 0)
        return;  // five guilds already have the channels
    const uint32_t channel = CHAT_CHANNEL_G1 + static_cast<uint32_t>(slot);
    // The slot's channel is already open, so a repeated notice for the same guild creates nothing.
    if (m_channels[channel])
        return;
    NewPortalChannel(channel, portal, NO_SUBGROUP);
    // The new channel may belong to the represented guild, which could not be shown until now.
    UpdateRepresentedGuild();
}

// Closes the guild channel that follows the given portal channel, or all five for null. Only the
// objects go: m_guilds keeps the assignment, so the guild finds its number again when it is mapped
// next.
void CContext::UnmapGuildChannel(const PortalClient::CChannel* portal) {
    bool any = false;
    for (uint32_t channel = CHAT_CHANNEL_G1; channel <= CHAT_CHANNEL_G5; ++channel) {
        auto* object = static_cast<CChannelPortal*>(m_channels[channel]);
        if (object && (!portal || object->GetPortalChannel() == portal)) {
            m_channels[channel] = nullptr;
            DestroyChannel(object);
            any = true;
        }
    }
    if (any)
        UpdateRepresentedGuild();
}

// Assigns a guild to a channel number by the player's choice; a zero guild empties the slot. It
// returns false only for a number that is not a guild channel. True means that the slot was set,
// not that a channel is open.
bool CContext::SetGuildChannel(const Guid& guild, uint32_t channel) {
    if (!ConstChatChannelIsGuild(channel))
        return false;
    // The index is in range only because the check above lets nothing but guild channel numbers
    // through.
    Guid& slot = m_guilds[channel - CHAT_CHANNEL_G1];
    // Copied before the slot is overwritten, since slot is a reference into m_guilds.
    const Guid old = slot;
    slot = guild;
    m_pref.MarkDirty();
    // The object still shows the guild that held the slot before, so it has to go before the new
    // guild can be mapped; MapGuildChannel leaves an occupied channel as it is.
    if (auto* object = static_cast<CChannelPortal*>(m_channels[channel]); object && !GuidIsZero(old)) {
        m_channels[channel] = nullptr;
        DestroyChannel(object);
        UpdateRepresentedGuild();
    }
    if (!GuidIsZero(guild) && m_portal) {
        if (const PortalClient::CUser* client = m_portal->GetClientUser()) {
            // Looks for the new guild's portal channel among those the player is in. If there is
            // none, the slot waits until the portal reports one.
            for (unsigned i = 0; i < client->ChannelCount(); ++i) {
                PortalClient::CChannel* portal = client->ChannelAt(i).channel;
                if (portal->GetType() == PORTAL_CHANNEL_TYPE_GUILD && GuidEqual(portal->GetGroupId(), guild)) {
                    // The guild may be open under another number. Closing it there first lets
                    // MapGuildChannel open it again from the slot table.
                    UnmapGuildChannel(portal);
                    MapGuildChannel(portal);
                }
            }
        }
    }
    return true;
}

// The slots are emptied before the channels close, so nothing called during the closing finds an
// old assignment.
void CContext::ClearGuildChannels() {
    for (Guid& guild : m_guilds)
        guild = Guid{};
    UnmapGuildChannel(nullptr);
}

// Opens the guild channels once the player's memberships are known. Stale slots are cleared first,
// then the ready flag is set, and then the channels are walked; with the flag set later,
// MapGuildChannel would refuse each guild. A second run creates no duplicates, as channels already
// open are skipped.
void CContext::PortalReady() {
    if (!m_portal || !m_portal->GetClientUser() || !m_started)
        return;
    for (Guid& guild : m_guilds) {
        // Empty slots count as stale as well. They are skipped here so that the preferences are
        // marked only when a slot really changes.
        if (!GuidIsZero(guild) && GuildSlotIsStale(guild)) {
            guild = Guid{};
            m_pref.MarkDirty();
        }
    }
    m_portalReady = true;
    const PortalClient::CUser* client = m_portal->GetClientUser();
    // The channels the player was in before chat followed the portal.
    for (unsigned i = 0; i < client->ChannelCount(); ++i) {
        PortalClient::CChannel* portal = client->ChannelAt(i).channel;
        if (portal->GetType() == PORTAL_CHANNEL_TYPE_GUILD) {
            // Being in a guild's channel is not enough: without a member role in the guild itself
            // it gets no slot.
            if (!GuildSlotIsStale(portal->GetGroupId()))
                MapGuildChannel(portal);
        } else if (PortalConstIsMember(client->ChannelAt(i).role) && !FindPortalChannel(portal)) {
            OnPortalChannelAdded(portal);
        }
    }
    // Needed even though mapping updates it as well: with no guild channel opened above, nothing
    // else would work out the represented guild.
    UpdateRepresentedGuild();
}

void CContext::OnPortalGuildMembership(PortalClient::CChannel* portal, const Guid& groupId) {
    if (!portal || portal->GetType() != PORTAL_CHANNEL_TYPE_GUILD || !m_portal)
        return;
    const PortalClient::CUser* client = m_portal->GetClientUser();
    // Both are required, a role in the channel and membership of the guild, because the notice
    // alone proves neither.
    if (client && client->GetChannelRole(portal) != PORTAL_CHANNEL_ROLE_NONE && !GuildSlotIsStale(groupId))
        MapGuildChannel(portal);
}

// Works out which of the five channels shows the represented guild; -1 stands for none. Call it
// after each change to the guild channels or to the represented guild. Listeners hear of it only
// when the number changes, so extra calls cost no notices.
void CContext::UpdateRepresentedGuild() {
    Guid represented = {};
    int32_t channel = -1;
    if (Guilds()->GetRepresentedGuild(&represented) && !GuidIsZero(represented)) {
        for (uint32_t i = CHAT_CHANNEL_G1; i <= CHAT_CHANNEL_G5 && channel < 0; ++i) {
            const auto* object = static_cast<const CChannelPortal*>(m_channels[i]);
            if (object && GuidEqual(object->GetPortalChannel()->GetGroupId(), represented))
                channel = static_cast<int32_t>(i);
        }
    }
    // A represented guild none of the five channels shows has no channel 17
    // (17 would show the lines of a channel that is gone).
    if (channel == m_representedChannel)
        return;
    m_representedChannel = channel;
    if (m_guildChannel) {
        Notify(&IContextNotify::OnChannelChanged, static_cast<CChannel*>(m_guildChannel));
        Notify(&IContextNotify::OnChannelGuildChanged, static_cast<CChannel*>(m_guildChannel));
    }
}

// ---- Channel messages ----

void CContext::OnPortalChannelMessage(PortalClient::CChannel* portal, const Guid& sender, const char16_t* senderName,
                                      const char16_t* characterName, const char16_t* text, int32_t subGroup,
                                      bool broadcast) {
    // Empty text and text that is not a valid literal are dropped here, before Literal encodes it
    // below.
    if (!m_started || !portal || !text || !*text || !TextValidateLiteral(text))
        return;
    const uint32_t type = portal->GetType();
    auto* party = static_cast<CChannelPortal*>(m_channels[CHAT_CHANNEL_PARTY]);
    CChannelPortal* object = nullptr;
    // With squads run by the game server, a subgroup's line belongs to the party channel, and only
    // if that object has the same subgroup. A line for subgroup 2 is not shown in a party channel
    // following subgroup 3, unless the leader's case below applies.
    if (subGroup != NO_SUBGROUP && AccountCliTestConfigFlag(CONFIG_SQUADS)) {
        if (type == PORTAL_CHANNEL_TYPE_SQUAD2 && party && party->GetSubGroup() == subGroup)
            object = party;
    } else {
        object = FindPortalChannel(portal);
    }
    const PortalClient::CUser* leader = m_portal ? m_portal->GetLeaderMember(portal) : nullptr;
    if (!object) {
        // A squad leader still sees broadcasts that match no channel, such as one sent to another
        // subgroup. They go to the leader's party channel; without one the line is dropped.
        if (broadcast && type == PORTAL_CHANNEL_TYPE_SQUAD2 && leader && leader->IsClient() && party)
            object = party;
        else
            return;
    }
    uint32_t flags = 0;
    if (IsSquad(type) && leader && GuidEqual(leader->GetUserId(), sender))
        flags |= LINKED_NAME_LEADER;
    const char16_t* name = characterName && *characterName ? characterName : senderName;
    const TextCoded coded = Literal(text);
    // Puts the linked sender in front of a line. Without a name or sender, or if the link cannot
    // be encoded, the bare line is returned, so the text is shown even when its speaker cannot be.
    const auto linked = [&](TextCoded line) {
        if (!name || !*name || GuidIsZero(sender))
            return line;
        const TextCoded withName = EncodeLinkedUser(name, sender, line, flags);
        return withName.IsEmpty() ? line : withName;
    };
    TextCoded spoken = linked(coded);
    if (broadcast) {
        // A broadcast takes two lines: a heading that carries the sender's link, then the text in
        // the broadcast wording. The second is built from coded and not from spoken, so the name
        // does not appear twice.
        object->AddLine(linked(TextEncodeStr(CHAT_TEXT_BROADCAST_FROM)), CHAT_DISPLAY_TYPE_CHANNEL, -1, 0);
        spoken = TextEncodeStrWithParams(subGroup == NO_SUBGROUP ? CHAT_TEXT_BROADCAST : CHAT_TEXT_BROADCAST_SUBGROUP,
                                         {TextParam::Coded(TEXT_PARAM_CODED_FIRST, coded)});
        object->AddLine(spoken, CHAT_DISPLAY_TYPE_CHANNEL, -1, 1);
    } else {
        object->AddLine(spoken, CHAT_DISPLAY_TYPE_CHANNEL, -1, 0);
    }
    // Listeners get the text without the link or the broadcast wording, whatever the channel
    // displayed. The other channel types raise no such notice.
    if (type == PORTAL_CHANNEL_TYPE_PARTY)
        Notify(&IContextNotify::OnUserSpoke, sender, senderName, coded);
    else if (type == PORTAL_CHANNEL_TYPE_SQUAD2)
        Notify(&IContextNotify::OnSquadMemberSpoke, sender, senderName, coded);
}

// ---- The portal's notices ----

void CContext::OnPortalNotice(const Guid& sender, const char16_t* senderName, uint32_t kind, const IXmlNode* body) {
    if (!m_started || !body || !m_portal)
        return;
    // Converts into the caller's array and returns its data, so the pointer holds only while that
    // array is unchanged. The byte count plus one is room enough: a two-byte UTF-8 character
    // becomes one UTF-16 unit and a four-byte one becomes two.
    const auto wide = [](const char* utf8, TArray<char16_t>* out) {
        out->SetCount(StrLen(utf8) + 1);
        StrConvertUtf8ToWide(out->Data(), utf8, out->Count());
        return out->Data();
    };
    TArray<char16_t> text;
    if (kind == NOTICE_USER) {
        // A user the player blocks or ignores is not heard.
        if (const PortalClient::CContact* contact = m_portal->FindContact(sender); contact && contact->GetState() <= 1)
            return;
        // The order of the conditions matters: wide() fills the array, and only then can text[0]
        // be read.
        if (GuidIsZero(sender) || !TextValidateLiteral(wide(body->Value(), &text)) || !text[0])
            return;
        AddMessage(CHAT_CHANNEL_MAP, CHAT_DISPLAY_TYPE_PORTAL_MAP, Literal(text.Data()), senderName, sender, -1, 0);
    } else if (kind == NOTICE_FIELDS) {
        const IXmlNode* language = body->FindChild("Lang");
        const IXmlNode* words = body->FindChild("Text");
        // A notice without both fields is ignored, and so is one in a language other than the
        // player's.
        if (!language || !words || language->ValueAsUnsigned() >= NOTICE_LANGUAGES ||
            language->ValueAsUnsigned() != TextGetLanguage())
            return;
        if (!TextValidateLiteral(wide(words->Value(), &text)) || !text[0])
            return;
        AddText(CHAT_CHANNEL_GOD, Literal(text.Data()));
    }
}

// ---- Party and roster notices ----

namespace {

// The user's cleaned display name linked to the user; empty without a
// user or a name that can be shown.
TextCoded UserLink(const PortalClient::CUser* user) {
    if (!user || !user->GetName())
        return TextCoded();
    char16_t name[DATA_LINK_USER_NAME_CHARS + 1] = {};
    PlUtilGetUserDisplayName(user->GetName(), name, DATA_LINK_USER_NAME_CHARS + 1, false);
    DataLinkText base64;
    // An empty result is how each failure is reported: no name left after cleaning, a name that is
    // not a valid literal, or a link that cannot be encoded. Callers drop their notice on it and
    // show no line with a gap.
    if (!name[0] || !TextValidateLiteral(name) || !DataLinkEncodeUser(&base64, user->GetUserId(), name))
        return TextCoded();
    return DataLinkEncodeLinkText(base64.Data());
}

}  // namespace

void CContext::OnPortalPartyNotice(PortalClient::CChannel* portal, PortalClient::CUser* user, PartyNotice notice) {
    if (!m_started || !m_portal || !portal || !user || portal->GetType() != PORTAL_CHANNEL_TYPE_PARTY)
        return;
    // The player's own party tells of everyone; another party only of the
    // player (invited to it, or gone from it). Others joining are told,
    // the player joining is not.
    const bool ownParty = portal == m_portal->GetClientParty();
    const bool player = user->IsClient();
    // Zero means that there is nothing to tell. For example, a stranger leaving another party
    // gives 0, while the player leaving one gives the text for leaving.
    uint32_t textId = 0;
    switch (notice) {
        case PartyNotice::INVITED: textId = ownParty || player ? CHAT_TEXT_PARTY_INVITED : 0; break;
        case PartyNotice::JOINED: textId = ownParty && !player ? CHAT_TEXT_PARTY_JOINED : 0; break;
        case PartyNotice::LEFT: textId = ownParty || player ? CHAT_TEXT_PARTY_LEFT : 0; break;
    }
    const TextCoded link = UserLink(user);
    if (!textId || link.IsEmpty())
        return;
    AddMessage(CHAT_CHANNEL_LFG, CHAT_DISPLAY_TYPE_PARTY_NOTICE,
               TextEncodeStrWithParams(textId, {TextParam::Coded(TEXT_PARAM_CODED_FIRST, link)}), nullptr, Guid{},
               -1, 0);
}

void CContext::OnPortalRosterNotice(PortalClient::CChannel* portal, PortalClient::CUser* member,
                                    PortalClient::CUser* voter) {
    if (!m_started || !portal || !member)
        return;
    // A withdrawn vote on someone still listed is told only while the
    // member's record holds.
    if (!voter) {
        // A member no longer listed gives a negative index and passes, so the withdrawal is still
        // told.
        const int index = portal->FindMember(member);
        if (index >= 0 && portal->MemberAt(static_cast<unsigned>(index)).stale)
            return;
    }
    const EPortalChannelType type = portal->GetType();
    bool squadForm = false;
    if (type == PORTAL_CHANNEL_TYPE_SQUAD2) {
        // In a squad, a vote on a captain or an admin gets the squad's wording. A vote on any
        // other member is told in the same words as in a party.
        const EPortalChannelRole role = member->GetChannelRole(portal);
        squadForm = role == PORTAL_CHANNEL_ROLE_CAPTAIN || role == PORTAL_CHANNEL_ROLE_ADMIN;
    } else if (type != PORTAL_CHANNEL_TYPE_PARTY) {
        return;
    }
    const TextCoded first = UserLink(member);
    if (first.IsEmpty())
        return;
    const TextCoded second = voter ? UserLink(voter) : TextCoded();
    // A vote whose voter cannot be linked is dropped whole, and not told as a withdrawn one; only
    // a null voter means withdrawn.
    if (voter && second.IsEmpty())
        return;
    TextCoded text;
    if (squadForm) {
        // The squad wording has no form for a withdrawn vote.
        if (!voter)
            return;
        // The voter comes first and the member second here, while the party wording takes them the
        // other way round. Swapping them would turn the sentence about.
        text = TextEncodeStrWithParams(CHAT_TEXT_SQUAD_VOTE, {TextParam::Coded(TEXT_PARAM_CODED_FIRST, second),
                                                              TextParam::Coded(TEXT_PARAM_CODED_FIRST + 1, first)});
    } else if (voter) {
        text = TextEncodeStrWithParams(CHAT_TEXT_PARTY_VOTE, {TextParam::Coded(TEXT_PARAM_CODED_FIRST, first),
                                                              TextParam::Coded(TEXT_PARAM_CODED_FIRST + 1, second)});
    } else {
        text = TextEncodeStrWithParams(CHAT_TEXT_PARTY_VOTE_WITHDRAWN,
                                       {TextParam::Coded(TEXT_PARAM_CODED_FIRST, first)});
    }
    AddMessage(CHAT_CHANNEL_GOD, squadForm ? CHAT_DISPLAY_TYPE_SQUAD_ROSTER : CHAT_DISPLAY_TYPE_PARTY_ROSTER, text,
               nullptr, Guid{}, -1, 0);
}

// ---- Whisper lookups ----

void CContext::LookupUser(const Guid& user, const char16_t* name, const char16_t* text) {
    if (!m_portal)
        return;
    uint32_t transaction = 0;
    if (name) {
        char16_t cut[WHISPER_NAME_CHARS + 1];
        // The buffer has one place more than WHISPER_NAME_CHARS for the terminator; the pending
        // text below is cut in the same way.
        StrCopy(cut, name, WHISPER_NAME_CHARS + 1);
        transaction = m_portal->WatchUserByName(cut, WHISPER_LOOKUP_FLAGS);
    } else {
        transaction = m_portal->WatchUserById(user, WHISPER_LOOKUP_FLAGS);
    }
    // Zero is no transaction, so no answer could ever match a pending entry.
    if (!transaction)
        return;
    Pending pending;
    pending.transaction = transaction;
    char16_t cut[WHISPER_PENDING_CHARS + 1] = {};
    if (text)
        StrCopy(cut, text, WHISPER_PENDING_CHARS + 1);
    // The entry holds its own text, because the caller's pointer need not last until the answer
    // comes.
    pending.text = cut;
    m_lookups.Add(pending);
}

bool CContext::WhisperToName(const char16_t* name, const char16_t* text) {
    if (!m_started || !name || !*name || !text || !*text)
        return false;
    // Text that the command processor takes is handled as a command and not whispered. This has to
    // come before the search for a conversation.
    if (ChatCommandTryProcess(text))
        return true;
    if (CChannelWhisper* channel = FindWhisperByName(name))
        return channel->Send(text);
    LookupUser(Guid{}, name, text);
    // True says only that there was a portal to ask, not that the user exists; a failed search is
    // told later on the feedback channel.
    return m_portal != nullptr;
}

bool CContext::StartWhisperToUser(const Guid& user) {
    if (!m_started || GuidIsZero(user))
        return false;
    // An existing conversation needs no lookup: the selected tab is simply pointed at it. Without
    // a selected tab the call still succeeds.
    if (CChannelWhisper* channel = FindWhisper(user)) {
        if (m_tabSet.Selected())
            m_tabSet.Selected()->SetTargetChannel(channel);
        return true;
    }
    LookupUser(user, nullptr, nullptr);
    return m_portal != nullptr;
}

bool CContext::StartWhisperToName(const char16_t* name) {
    if (!m_started || !name || !*name)
        return false;
    if (CChannelWhisper* channel = FindWhisperByName(name)) {
        if (m_tabSet.Selected())
            m_tabSet.Selected()->SetTargetChannel(channel);
        return true;
    }
    LookupUser(Guid{}, name, nullptr);
    return m_portal != nullptr;
}

void CContext::OnUserLookedUp(uint32_t transaction, PortalClient::CUser* user) {
    for (unsigned i = 0; i < m_lookups.Count(); ++i) {
        if (m_lookups[i].transaction != transaction)
            continue;
        // Copied before RemoveAt, which takes away the entry that holds it. The entry goes before
        // the conversation is opened, so the reply that follows finds nothing and does not report
        // the user as missing.
        const TString<char16_t> text = m_lookups[i].text;
        m_lookups.RemoveAt(i);
        if (!user)
            return;
        // The alias is shown when there is one, otherwise the account's name.
        const char16_t* name = user->GetAlias()[0] ? user->GetAlias() : user->GetName();
        CChannelWhisper* channel =
            FindOrCreateWhisper(user->GetUserId(), name, WHISPER_FLAG_TARGET | WHISPER_FLAG_FOCUS);
        // The conversation is opened in any case; the waiting text is sent only if there is one
        // and the user may be whispered to. Lookups from the StartWhisper methods have no text and
        // stop at opening.
        if (channel && text.Length() && MayWhisperUser(user->GetUserId()))
            channel->Send(text.Str());
        return;
    }
}

void CContext::OnLookupReply(uint32_t transaction, uint32_t result) {
    for (unsigned i = 0; i < m_lookups.Count(); ++i) {
        if (m_lookups[i].transaction != transaction)
            continue;
        // The user's record came first when the portal knows the user; a
        // lookup still waiting here found nobody.
        m_lookups.RemoveAt(i);
        AddMessage(CHAT_CHANNEL_FEEDBACK, CHAT_DISPLAY_TYPE_ERROR, TextEncodeStr(TEXT_USER_NOT_FOUND), nullptr,
                   Guid{}, -1, 0);
        (void)result;
        return;
    }
}

// Confirms a whisper the player sent. The outgoing line appears only here, on result 0 and while
// the conversation still exists; two failures are told on the feedback channel, and other results
// are ignored.
void CContext::OnWhisperResult(uint32_t result, const Guid& recipient, const char16_t* text) {
    if (result == RESULT_WHISPER_REFUSED || result == RESULT_USER_OFFLINE) {
        AddMessage(CHAT_CHANNEL_FEEDBACK, CHAT_DISPLAY_TYPE_ERROR,
                   TextEncodeStr(result == RESULT_WHISPER_REFUSED ? TEXT_WHISPER_REFUSED : TEXT_USER_NOT_FOUND),
                   nullptr, Guid{}, -1, 0);
        return;
    }
    if (result)
        return;
    CChannelWhisper* channel = FindWhisper(recipient);
    if (!channel)
        return;
    const PortalClient::CUser* self = m_portal ? m_portal->GetClientUser() : nullptr;
    // For received whispers the portal supplies these flags. For the player's own line they are
    // built here from the local user's record: 2 with the GM flag, otherwise 0.
    const uint32_t flags = self && (self->GetFlagBits() & PL_USER_FLAG_GM) ? 2u : 0u;
    // Copied, so the name does not depend on the channel object while ReceiveWhisper works on the
    // conversation.
    const TString<char16_t> name = channel->GetUserName();
    ReceiveWhisper(name.Str(), recipient, text, flags, WHISPER_OUT, WHISPER_FLAG_TARGET);
}

// ---- The squad ----

// The listener the context puts on the squad while it follows it.
class CSquadFollower final : public SquadClient::ISquadBroadcastNotify {
public:
    // The squad context must outlive this follower, whose destructor calls it to unregister.
    CSquadFollower(CContext* chat, SquadClient::CContext* squad) : m_chat(chat), m_squad(squad) {
        m_squad->AddBroadcastNotify(this);
    }
    ~CSquadFollower() { m_squad->RemoveBroadcastNotify(this); }
    CSquadFollower(const CSquadFollower&) = delete;
    CSquadFollower& operator=(const CSquadFollower&) = delete;

    // The first value is passed on as the id of the character that set the marker. An empty
    // location means that the marker was cleared, just as agent id 0 does below.
    void LocationMarkerChanged(uint32_t value, uint32_t slot, const SquadVec4& location) override {
        m_chat->OnSquadLocationMarker(value, slot, !SquadMarkerState::IsEmptyLocation(location));
    }
    void AgentMarkerChanged(uint32_t value, uint32_t slot, uint32_t agentId) override {
        m_chat->OnSquadAgentMarker(value, slot, agentId != 0);
    }
    void MarkersReplaced(uint32_t value, const SquadMarkerState& state) override {
        // The whole set is reduced to two answers, whether all agent slots and all location slots
        // are empty. One filled slot is enough to make its answer false.
        bool agentsEmpty = true, locationsEmpty = true;
        for (uint32_t slot = 0; slot < SquadCommon::MARKER_COUNT; ++slot) {
            agentsEmpty = agentsEmpty && state.agentIds[slot] == 0;
            locationsEmpty = locationsEmpty && SquadMarkerState::IsEmptyLocation(state.locations[slot]);
        }
        m_chat->OnSquadMarkersReplaced(value, agentsEmpty, locationsEmpty);
    }
    // The notices cover the whole squad, but only the player's own move changes the party channel.
    void MemberSubgroupChanged(const Guid& member, int32_t subgroup, int32_t) override {
        if (IsPlayer(member))
            m_chat->OnSquadSubgroup(subgroup);
    }
    void MemberLeftSubgroup(const Guid& member, uint32_t) override {
        if (IsPlayer(member))
            m_chat->OnSquadSubgroup(NO_SUBGROUP);
    }
    // The squad is gone: so is the player's subgroup.
    void SquadCapacityChanged(uint32_t capacity) override {
        if (!capacity)
            m_chat->OnSquadSubgroup(NO_SUBGROUP);
    }

private:
    // Without a portal or a user the player cannot be recognised, so the answer is false and the
    // change is ignored.
    bool IsPlayer(const Guid& member) const {
        PortalClient::CContext* portal = m_chat->GetPortal();
        const PortalClient::CUser* user = portal ? portal->GetClientUser() : nullptr;
        return user && GuidEqual(user->GetUserId(), member);
    }

    CContext* m_chat;
    SquadClient::CContext* m_squad;
};

// As in AttachPortal, the old squad is let go before the new one is set: the subgroup's channel is
// closed, the follower unregisters from the squad it joined, and then m_squad changes.
void CContext::AttachSquad(SquadClient::CContext* squad) {
    if (squad == m_squad)
        return;
    if (m_squadFollower) {
        OnSquadSubgroup(NO_SUBGROUP);
        MemDelete(m_squadFollower);
        m_squadFollower = nullptr;
    }
    m_squad = squad;
    if (squad)
        m_squadFollower = MemNew<CSquadFollower>(WldMemCategory(), this, squad);
}

// Makes the party channel follow the player's squad subgroup. From an ordinary party, subgroup 2
// replaces the party object with one on the squad's portal channel with subgroup 2. A later -1
// removes that object, whereas an ordinary party meeting -1 stays.
void CContext::OnSquadSubgroup(int32_t subgroup) {
    auto* party = static_cast<CChannelPortal*>(m_channels[CHAT_CHANNEL_PARTY]);
    // A negative subgroup, no squad or a squad without a portal channel all give null, which the
    // rest of the method treats as being in no subgroup.
    PortalClient::CChannel* squad = subgroup >= 0 && m_squad ? m_squad->GetSquadChannel() : nullptr;
    // The same subgroup reported twice keeps the channel object, so it is not closed and opened
    // again for nothing.
    if (party && party->GetPortalChannel() == squad && party->GetSubGroup() == subgroup)
        return;
    // Leaving a subgroup takes only the subgroup's channel, never the
    // player's party.
    if (party && (squad || party->GetSubGroup() != NO_SUBGROUP)) {
        DestroyChannel(party);
        m_channels[CHAT_CHANNEL_PARTY] = nullptr;
    }
    if (squad && m_started)
        NewPortalChannel(CHAT_CHANNEL_PARTY, squad, subgroup);
}

namespace {

// The name of the player of a character the character context knows; empty
// otherwise (no character, or not a player's).
TextCoded SquadPlayerName(uint32_t character) {
    // Character 0 is no character, so the context is not even asked. Each later step passes null
    // along, and any gap ends in an empty name.
    CharClient::CContext* characters = character ? CharClientContext() : nullptr;
    const CharClient::CCharacter* found = characters ? characters->CharacterGet(character) : nullptr;
    const CharClient::CPlayer* player = found ? found->GetPlayer() : nullptr;
    return player ? player->GetDisplayName() : TextCoded();
}

}  // namespace

void CContext::OnSquadLocationMarker(uint32_t character, uint32_t slot, bool set) {
    // An empty name stands for both reasons to stay silent: chat has not started, or the character
    // is not a player's that can be named. The other two marker notices do the same.
    const TextCoded name = m_started ? SquadPlayerName(character) : TextCoded();
    if (name.IsEmpty())
        return;
    AddText(CHAT_CHANNEL_INFOSQUAD,
            TextEncodeStrWithParams(set ? CHAT_TEXT_SQUAD_LOCATION_SET : CHAT_TEXT_SQUAD_LOCATION_CLEARED,
                                    {TextParam::Coded(TEXT_PARAM_CODED_FIRST, name),
                                     TextParam::Coded(TEXT_PARAM_CODED_FIRST + 1,
                                                      TextEncodeStr(SquadMarkerGetNameTextId(slot)))}));
}

void CContext::OnSquadAgentMarker(uint32_t character, uint32_t slot, bool set) {
    const TextCoded name = m_started ? SquadPlayerName(character) : TextCoded();
    if (name.IsEmpty())
        return;
    AddText(CHAT_CHANNEL_INFOSQUAD,
            TextEncodeStrWithParams(set ? CHAT_TEXT_SQUAD_AGENT_SET : CHAT_TEXT_SQUAD_AGENT_CLEARED,
                                    {TextParam::Coded(TEXT_PARAM_CODED_FIRST, name),
                                     TextParam::Coded(TEXT_PARAM_CODED_FIRST + 1,
                                                      TextEncodeStr(SquadMarkerGetNameTextId(slot)))}));
}

void CContext::OnSquadMarkersReplaced(uint32_t character, bool agentsEmpty, bool locationsEmpty) {
    // Only a set that became empty is told. With no agents but one location left, the text is the
    // one for cleared agents; with both kinds still present the id stays 0 and no line is added.
    uint32_t textId = 0;
    if (agentsEmpty)
        textId = locationsEmpty ? CHAT_TEXT_SQUAD_MARKERS_CLEARED : CHAT_TEXT_SQUAD_AGENTS_CLEARED;
    else if (locationsEmpty)
        textId = CHAT_TEXT_SQUAD_LOCATIONS_CLEARED;
    // The player is looked up only if there is something to say.
    const TextCoded name = textId && m_started ? SquadPlayerName(character) : TextCoded();
    if (name.IsEmpty())
        return;
    AddText(CHAT_CHANNEL_INFOSQUAD, TextEncodeStrWithParams(textId, {TextParam::Coded(TEXT_PARAM_CODED_FIRST, name)}));
}

}  // namespace ChatClient
