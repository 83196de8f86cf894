// The chat channel objects: the static channels, the portal's channels, the
// whisper conversations and the represented guild's channel.

#include <cstring>

#include "Core/Basics/Str.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Chat/Cli/CtCliCommand.h"
#include "Vara/Chat/Cli/CtCliContext.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/Portal/PlGlueRequests.h"
#include "Vara/World/Frame/WldChat.h"

namespace ChatClient {

namespace {

// Set by ChatSetSoundHook at the end of the file. While it is null, alerts still mark channels
// unread but play nothing.
ChatSoundHook s_sound = nullptr;

// Texts of the string files.
constexpr uint32_t TEXT_SILENCED_FOR = 19013;
constexpr uint32_t TEXT_CANNOT_SEND = 56793;
constexpr uint32_t TEXT_CANNOT_SEND_TEAM = 169658;
constexpr uint32_t TEXT_GUILD_TAG = 189995;

}  // namespace

// ---- Every channel ----

TextCoded CChannel::GetName() const {
    // A channel's own name is raw text, not a text id, so it is passed as a literal parameter.
    // Without one the name comes from the string files.
    if (const char16_t* own = GetOwnName())
        return TextEncodeStrWithParams(WLD_TEXT_LITERAL,
                                       {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral(own))});
    return TextEncodeStr(GetNameText());
}

bool CChannel::CanSend() const { return m_context->CanSend(m_channel); }

// The base version checks the table and leaves the rest to the context. The portal and whisper
// versions handle commands and silence themselves.
bool CChannel::Send(const char16_t* text) {
    if (!text || !*text || !ConstChatChannelCanClientSend(m_channel))
        return false;
    return m_context->Send(m_channel, text);
}

// An empty text means that sending is possible. Whispers are judged by silence alone and tell the
// remaining time; other channels get a general reason.
TextCoded CChannel::GetCannotSendReason() const {
    if (m_channel == CHAT_CHANNEL_WHISPER) {
        if (!m_context->IsSilenced())
            return TextCoded();
        // The division drops the fraction, so less than a second left reads as 0.
        const uint32_t seconds = static_cast<uint32_t>(m_context->GetSilenceRemaining() / TIME_TICKS_PER_SECOND);
        return TextEncodeStrWithParams(TEXT_SILENCED_FOR, {TextParam::Number(TEXT_PARAM_NUMBER_FIRST, seconds)});
    }
    if (CanSend())
        return TextCoded();
    return TextEncodeStr(m_channel == CHAT_CHANNEL_TEAM ? TEXT_CANNOT_SEND_TEAM : TEXT_CANNOT_SEND);
}

// True means that the message was refused and an error line was offered to this channel, so the
// caller must stop there.
bool CChannel::RefuseSilenced() {
    if (!m_context->IsSilenced())
        return false;
    const uint32_t seconds = static_cast<uint32_t>(m_context->GetSilenceRemaining() / TIME_TICKS_PER_SECOND);
    AddText(TextEncodeStrWithParams(TEXT_SILENCED_FOR, {TextParam::Number(TEXT_PARAM_NUMBER_FIRST, seconds)}),
            CHAT_DISPLAY_TYPE_ERROR);
    return true;
}

void CChannel::AddLine(TextCoded text, uint32_t displayType, int32_t argument, uint32_t flag) {
    // A channel that keeps no lines drops the text entirely: no alert, no unread mark and no
    // notification.
    if (!KeepsLines())
        return;
    // Must come before the alert test: CHAT_DISPLAY_TYPE_CHANNEL is outside the table and would
    // count as a type without alerts.
    displayType = LineDisplayType(displayType);
    const FileTime stamp = m_context->NextStamp();
    // Read before Push, as afterwards the newest line would be the one being added and the gap
    // would be zero.
    const CLine* newest = m_lines.Newest();
    const bool quiet = !newest || (stamp - newest->stamp) / TIME_TICKS_PER_SECOND > ALERT_QUIET_SECONDS;
    // A line alerts if its type does, some tab shows the channel and the channel was quiet long
    // enough, so a burst sounds once. A nonzero flag alerts regardless of all three.
    const bool alert =
        (ChatConstDisplayTypeAlerts(displayType) && m_context->IsShownByAnyTab(m_channel) && quiet) || flag;

    CLine& line = m_lines.Push();
    line.channel = m_channel;
    line.displayType = displayType;
    line.stamp = stamp;
    line.text = text.words ? text.words : u"";
    line.argument = argument;
    line.flag = flag;
    m_lastLine = stamp;

    if (alert) {
        if (s_sound)
            s_sound(displayType == CHAT_DISPLAY_TYPE_WHISPER ? CHAT_SOUND_WHISPER : CHAT_SOUND_LINE);
        // Unread is set for alerting lines alone, and not while the selected tab shows the
        // channel.
        if (!m_context->IsShownBySelectedTab(m_channel))
            SetUnread(true);
    }
    // The line is complete by now, as the sink and the listeners receive a reference to it and not
    // a copy of the arguments.
    if (m_sink)
        m_sink->OnLine(line);
    m_context->Notify(&IContextNotify::OnLineAdded, this, static_cast<const CLine&>(line));
}

void CChannel::SetUnread(bool unread) {
    if (IsUnread() == unread)
        return;
    // Flipping the bit is right just because the test above has shown that the state differs.
    m_flags ^= 1;
    m_context->Tabs().OnChannelUnread(this, unread);
    m_context->Notify(&IContextNotify::OnChannelUnreadChanged, this, unread ? 0u : 1u, unread ? 1u : 0u);
}

// ---- Portal channels ----

CChannelPortal::CChannelPortal(CContext* context, uint32_t channel, uint32_t serialId,
                               PortalClient::CChannel* portal, int32_t subGroup)
    : CChannel(context, channel, serialId),
      m_portal(portal),
      m_subGroup(subGroup),
      m_displayType(ChatPortalChannelDisplayType(portal->GetType(), subGroup)) {}

uint32_t CChannelPortal::GetNameText() const {
    // The five guild channels are named by their numbered channel, since the portal type would
    // give them all the same text.
    if (ConstChatChannelIsGuild(m_channel))
        return ChatConstChannelCommandText(m_channel);
    return ChatPortalChannelNameText(m_portal->GetType());
}

// Non-null just for a channel outside 18 to 22 whose portal type has no name text; GetName then
// prefers it to GetNameText.
const char16_t* CChannelPortal::GetOwnName() const {
    return !ConstChatChannelIsGuild(m_channel) && !ChatPortalChannelNameText(m_portal->GetType())
               ? m_portal->GetName()
               : nullptr;
}

TextCoded CChannelPortal::GetGuildTag() const {
    if (!ConstChatChannelIsGuild(m_channel) || m_context->GuildsAsOne())
        return TextCoded();
    const char16_t* name = m_context->Guilds()->GetGuildName(m_context->GetGuildOfChannel(m_channel));
    // The name is checked as a literal before it goes into the coded text; a missing or invalid
    // one gives no tag.
    if (!name || !*name || !TextValidateLiteral(name))
        return TextCoded();
    return TextEncodeStrWithParams(TEXT_GUILD_TAG, {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral(name))});
}

bool CChannelPortal::Send(const char16_t* text) {
    if (!text || !*text)
        return false;
    // Commands come before the silence check, so they still work while silenced. A processed
    // command counts as sent and returns true.
    if (ChatCommandTryProcess(text))
        return true;
    if (RefuseSilenced())
        return false;
    NetVaraClientPortalSendMessage(m_portal->GetName(), text, m_subGroup, false);
    return true;
}

uint32_t CChannelPortal::LineDisplayType(uint32_t displayType) {
    // Worked out again for each line, because the represented guild and the account flag can
    // change. If 18 is represented, channel 19 gives type 12, or 11 with guilds as one.
    if (ConstChatChannelIsGuild(m_channel))
        m_displayType = ChatPortalGuildDisplayType(m_context->GuildsAsOne(),
                                                   m_context->GetRepresentedGuildChannel() ==
                                                       static_cast<int32_t>(m_channel));
    // An explicit type is kept, so an error line stays type 8 in every channel.
    return displayType >= CHAT_DISPLAY_TYPES ? m_displayType : displayType;
}

// ---- Whisper conversations ----

CChannelWhisper::CChannelWhisper(CContext* context, uint32_t serialId, const Guid& user)
    : CChannel(context, CHAT_CHANNEL_WHISPER, serialId), m_user(user) {}

bool CChannelWhisper::CanSend() const { return !m_context->IsSilenced(); }

bool CChannelWhisper::Send(const char16_t* text) {
    if (!text || !*text)
        return false;
    if (ChatCommandTryProcess(text))
        return true;
    if (RefuseSilenced())
        return false;
    // Marked after the command and silence checks, so a refused whisper does not touch the recent
    // list.
    m_context->MarkRecentB(m_user);
    return m_context->SendWhisper(m_user, text);
}

// ---- The represented guild's channel ----

CChannel* CChannelGuild::Target() const {
    // Looked up on each call and not stored, so this object follows a change of represented guild.
    // A negative number means there is none.
    const int32_t channel = m_context->GetRepresentedGuildChannel();
    return channel >= 0 ? m_context->GetChannel(static_cast<uint32_t>(channel)) : nullptr;
}

const CLine& CChannelGuild::GetLine(unsigned index) const {
    // Static because a reference is returned; it stands in when there is no target or the index is
    // past its lines.
    static const CLine NONE;
    const CChannel* target = Target();
    return target && index < target->GetLineCount() ? target->GetLine(index) : NONE;
}

unsigned CChannelGuild::GetLineCount() const {
    const CChannel* target = Target();
    return target ? target->GetLineCount() : 0;
}

bool CChannelGuild::IsUnread() const {
    const CChannel* target = Target();
    return target && target->IsUnread();
}

// Goes through the target's own Send, so that channel's checks apply; without a represented guild
// it returns false.
bool CChannelGuild::Send(const char16_t* text) {
    CChannel* target = Target();
    return target && target->Send(text);
}

}  // namespace ChatClient

// One hook serves all channels; a new one replaces the old, and null turns the sounds off.
void ChatSetSoundHook(ChatSoundHook hook) { ChatClient::s_sound = hook; }
