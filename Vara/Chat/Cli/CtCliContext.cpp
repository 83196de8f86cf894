// The chat context and its static channels.

#include "Vara/Chat/Cli/CtCliContext.h"

#include <algorithm>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Text/TextApi.h"
#include "Services/Color/Color.h"
#include "Engine/Text/TextDecode.h"
#include "Vara/Char/CharWorld.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Chat/CtApi.h"
#include "Vara/Chat/Cli/CtCliCommand.h"
#include "Vara/Chat/Cli/CtCliMsg.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/World/Comm/CommCli.h"
#include "Vara/World/Frame/WldChat.h"

namespace ChatClient {

namespace {

// Holds one client's chat state: its channels, whisper conversations, options, typed-line history
// and silence. Start builds the channel objects and Stop detaches the outside sources, after which
// AddMessage drops lines until the next Start. Incoming game lines pass through AddMessage, which
// filters them by language, puts the speaker's link in front and hands them to the channel object;
// whispers take their own path through ReceiveWhisper. Typed lines are tried as slash commands
// first and then go out by channel or by user. State changes reach the tabs and listeners through
// m_tabSet and Notify, mostly while the object concerned still exists.
constexpr unsigned PROP_SLOT_CHAT_CLIENT = 19;
using CChatSlot = TWorldContextSlot<CContext, PROP_SLOT_CHAT_CLIENT>;

constexpr uint32_t DISPLAY_TYPE_EMOTE = 7;
// The most characters of a typed line the game's chat messages carry.
constexpr unsigned SEND_TEXT_CHARS = 200;

// One hook shared by all contexts. While it is null, no speaker counts as the player's own, so
// PassesLanguageFilter exempts nobody by agent id.
ChatOwnAgentHook s_ownAgent = nullptr;

bool IsZero(const Guid& guid) {
    static constexpr Guid ZERO = {};
    return std::memcmp(&guid, &ZERO, sizeof guid) == 0;
}

// The channels whose objects follow the portal's channels, and 17.
bool IsPortalBacked(uint32_t channel) {
    // Start leaves the slots of these channels null, so code that walks m_channels must test each
    // entry.
    return channel == CHAT_CHANNEL_GUILD || ChatConstChannelIsGroupOrGuild(channel);
}

}  // namespace

// ---- Context ----

CContext::~CContext() {
    // Stop returns at once when the context is not running, and it leaves the static channels
    // alive, so they are destroyed separately here while the tab set and listeners still exist.
    Stop();
    DestroyChannels();
}

void CContext::DestroyChannels() {
    // Removing from the end keeps the remaining indices valid, and DestroyWhisper shortens the
    // list on each pass, which ends the loop.
    while (m_whispers.Count())
        DestroyWhisper(m_whispers.Count() - 1);
    m_recentA.Clear();
    m_recentB.Clear();
    m_lookups.Clear();
    DestroyPortalChannels();
    // The loop variable is a reference, so setting it to null writes to the array itself;
    // GetChannel and FindChannel then see an empty slot instead of a deleted object.
    for (CChannel*& channel : m_channels) {
        if (channel)
            m_tabSet.OnChannelRemoved(channel);
        MemDelete(channel);
        channel = nullptr;
    }
    if (m_guildChannel)
        m_tabSet.OnChannelRemoved(m_guildChannel);
    MemDelete(m_guildChannel);
    m_guildChannel = nullptr;
    // With -1, GetChannel answers null for channel 17 and GetGuildOfChannel answers the zero guid.
    m_representedChannel = -1;
}

void CContext::DestroyChannel(CChannel* channel) {
    if (!channel)
        return;
    // Tabs aimed at the dying channel fall back to Local first, so none keeps a pointer to it. Get
    // answers null past the last tab, which ends the loop.
    for (unsigned i = 0; CTab* tab = m_tabSet.Get(i); ++i) {
        if (tab->GetTargetDynamic() == channel)
            tab->SetTarget(CHAT_CHANNEL_LOCAL);
    }
    // Listeners and the tab set hear of the removal while the object is still valid; the deletion
    // must stay last.
    Notify(&IContextNotify::OnChannelDestroyed, channel);
    m_tabSet.OnChannelRemoved(channel);
    MemDelete(channel);
}

// Static, whisper and represented-guild objects draw their serial ids from the one counter behind
// NextSerial, so an id identifies an object across these kinds, not within one list.
CChannel* CContext::FindChannel(uint32_t serialId) const {
    for (CChannel* channel : m_channels) {
        if (channel && channel->GetId() == serialId)
            return channel;
    }
    for (CChannel* channel : m_whispers) {
        if (channel->GetId() == serialId)
            return channel;
    }
    for (CChannel* channel : m_customs) {
        if (channel->GetId() == serialId)
            return channel;
    }
    // Unlike GetChannel, this finds the channel 17 object even while no guild is represented.
    return m_guildChannel && m_guildChannel->GetId() == serialId ? m_guildChannel : nullptr;
}

bool CContext::GuildsAsOne() const { return CharWorld().AccountConfigFlag(CHAT_CONFIG_GUILDS_AS_ONE); }

void CContext::Start() {
    if (m_started)
        return;
    m_started = true;
    // Stop keeps the static channels and their lines, so a restart discards the old set here. The
    // new objects get new serial ids, and ids remembered from the earlier run no longer match.
    DestroyChannels();
    for (uint32_t channel = 0; channel < CHAT_CHANNEL_STATIC_COUNT; ++channel) {
        if (!IsPortalBacked(channel))
            m_channels[channel] = MemNew<CChannelStatic>(WldMemCategory(), this, channel, NextSerial());
    }
    m_guildChannel = MemNew<CChannelGuild>(WldMemCategory(), this, CHAT_CHANNEL_GUILD, NextSerial());
    m_tabSet.DeriveAllEdges();
    // Guild code gets the pointer last, once the channels its lines go to exist; Stop takes it
    // back.
    GuildClient::GldSetChat(this);
}

void CContext::Stop() {
    if (!m_started)
        return;
    AttachSquad(nullptr);
    AttachPortal(nullptr);
    m_started = false;
    m_pref.Unregister();
    // A null path only closes the log.
    OpenLog(nullptr);
    GuildClient::GldSetChat(nullptr);
}

void CContext::AddSystemLine(TextCoded text) { AddText(CHAT_CHANNEL_FEEDBACK, text); }

// A guild mapped in slot 2 goes to channel 18 + 2 = 20, provided that channel has an object;
// otherwise the line stays on the guild filter channel. The loop does not stop at a match, so the
// highest matching slot wins.
void CContext::AddGuildLine(const Guid& groupId, TextCoded text) {
    uint32_t channel = CHAT_CHANNEL_GUILD_FILTER;
    for (unsigned i = 0; i < 5; ++i) {
        if (std::memcmp(&m_guilds[i], &groupId, sizeof groupId) == 0 && GetChannel(CHAT_CHANNEL_G1 + i))
            channel = CHAT_CHANNEL_G1 + i;
    }
    // No name and a zero guid mean no speaker link, and language -1 always passes the language
    // filter.
    AddMessage(channel, CHAT_DISPLAY_TYPE_GUILD, text, nullptr, Guid{}, -1, 0);
}

void CContext::AddTeamLine(TextCoded text) {
    AddMessage(CHAT_CHANNEL_GOD, CHAT_DISPLAY_TYPE_GUILD, text, nullptr, Guid{}, -1, 0);
}

// Unlike DestroyChannels, this keeps the static channel objects and only empties them, so pointers
// and serial ids held for them stay good.
void CContext::Reset() {
    while (m_whispers.Count())
        DestroyWhisper(m_whispers.Count() - 1);
    m_lookups.Clear();
    DestroyPortalChannels();
    for (uint32_t channel = 0; channel < CHAT_CHANNEL_STATIC_COUNT; ++channel) {
        if (m_channels[channel])
            m_channels[channel]->ClearLines();
    }
    ClearServerText();
    HistoryClear();
    m_silenceMs = 0;
    m_silenceEnd = 0;
    // Clears bits 0, 2-5 and 7 and leaves bit 1, the dismissed hint: options 0x93 become 0x02.
    // Neither the listeners nor the preferences are told of this change.
    m_options &= ~((1u << 0) | (1u << 2) | (1u << 3) | (1u << 4) | (1u << 5) | OPTION_LANGUAGE_FILTER);
}

// ---- Options, colours, history ----

namespace {

// The colour with its lightness raised by a quarter (hue, saturation and
// alpha kept).
uint32_t Lighten(uint32_t color) {
    ColorHsla hsla = ColorPackedToHsla(color);
    // The cap keeps lightness in range: 0.5 becomes 0.75, while 0.9 stops at 1.0.
    hsla.l = std::min(1.0f, hsla.l + 0.25f);
    return ColorHslaToPacked(hsla);
}

}  // namespace

void CContext::SetOption0(bool on) {
    m_pref.MarkDirty();
    // An unchanged value is not announced, though the preferences are already marked by then. Past
    // this test the bit is known to differ, so flipping it sets the wanted value.
    if (GetOption0() == on)
        return;
    m_options ^= 1u;
    Notify(&IContextNotify::OnOption0Changed, on ? 1u : 0u);
}

// Unlike SetOption0, this notifies even when the value stays the same, so a listener that cares
// must compare old with new. Setting bit 3 on options 0x10 gives 0x18 and announces 0, 1.
void CContext::SetOptionBit(unsigned bit, bool on, void (IContextNotify::*notify)(uint32_t, uint32_t)) {
    m_pref.MarkDirty();
    const uint32_t old = (m_options >> bit) & 1u;
    m_options = on ? m_options | (1u << bit) : m_options & ~(1u << bit);
    Notify(notify, old, on ? 1u : 0u);
}

bool CContext::SetFilterLevel(uint32_t level) {
    // The range is tested before the preferences are marked, so a refused level changes nothing.
    if (level >= CHAT_LEVELS)
        return false;
    m_pref.MarkDirty();
    const uint32_t old = m_tabSet.filterLevel;
    m_tabSet.filterLevel = level;
    Notify(&IContextNotify::OnFilterLevelChanged, old, level);
    return true;
}

bool CContext::SetTextSize(uint32_t size) {
    if (size >= CHAT_LEVELS)
        return false;
    m_pref.MarkDirty();
    const uint32_t old = m_tabSet.textSize;
    m_tabSet.textSize = size;
    Notify(&IContextNotify::OnTextSizeChanged, old, size);
    return true;
}

void CContext::DismissHint() {
    if (IsHintDismissed())
        return;
    m_pref.MarkDirty();
    m_options |= 1u << 1;
    Notify(&IContextNotify::OnHintDismissed);
}

void CContext::SetFragment(const char16_t* text) {
    // A second line's text never silently replaces one not yet taken.
    ASSERTMSG(m_fragment.IsEmpty(), "m_fragment.IsNullOrEmpty()");
    // Null is stored as empty text.
    m_fragment = text ? text : u"";
}

TString<char16_t> CContext::TakeFragment() {
    TString<char16_t> taken = m_fragment;
    m_fragment.Clear();
    return taken;
}

void CContext::SetWindowSize(uint32_t width, uint32_t height) {
    m_pref.MarkDirty();
    m_tabSet.width = width;
    m_tabSet.height = height;
}

bool CContext::SetDisplayTypeColor(uint32_t displayType, uint32_t color) {
    if (displayType >= CHAT_DISPLAY_TYPES)
        return false;
    m_pref.MarkDirty();
    // Colour 0 removes the player's own colour; ResetDisplayTypeColor relies on this.
    m_colors[displayType] = color;
    Notify(&IContextNotify::OnDisplayTypeColorChanged, displayType, color);
    return true;
}

uint32_t CContext::GetDisplayTypeColor(uint32_t displayType) const {
    if (displayType >= CHAT_DISPLAY_TYPES)
        return 0;
    const uint32_t own = m_colors[displayType];
    // The alpha byte tells whether an own colour is set: 0xFFFF0000 is used as it is, while
    // 0x00FF0000 has alpha 0 and yields the default.
    return (own >> 24) ? own : ChatConstDisplayTypeColor(displayType);
}

uint32_t CContext::GetDisplayTypeColor2(uint32_t displayType, uint32_t channel) const {
    if (displayType >= CHAT_DISPLAY_TYPES)
        return 0;
    const uint32_t own = m_colors[displayType];
    if (!own)
        return ChatConstDisplayTypeColor2(displayType);
    return channel < CHAT_CHANNELS && ConstChatChannelCanClientSend(channel) ? Lighten(own) : own;
}

void CContext::HistoryAdd(const char16_t* text) {
    // Keeping a line ends the current browse, even when the text is empty and nothing is stored.
    m_historyCursor = -1;
    if (!text || !text[0])
        return;
    const unsigned count = m_history.Count();
    // m_historyLast counts back from the newest line, while the buffer is indexed from the oldest.
    // With 5 lines and m_historyLast 2, the line compared is at index 2. On a match the position
    // stays, so the next browse resumes at that line.
    if (count && m_historyLast >= 0 && m_history[count - 1 - m_historyLast] == text)
        return;
    TString<char16_t>& entry = m_history.Push();
    entry = text;
    m_historyLast = 0;
}

const char16_t* CContext::HistoryBrowse(int step) {
    const int count = static_cast<int>(m_history.Count());
    if (!count)
        return nullptr;
    // The first browse after a line was typed ignores the step and shows the line at
    // m_historyLast. With lines A, B, C just typed, repeated HistoryOlder calls give C, B, A, A,
    // and HistoryNewer then gives B.
    if (m_historyCursor < 0)
        m_historyCursor = std::clamp(m_historyLast, 0, count - 1);
    else
        m_historyCursor = std::clamp(m_historyCursor + step, 0, count - 1);
    m_historyLast = m_historyCursor;
    return m_history[count - 1 - m_historyCursor].Str();
}

void CContext::HistoryClear() {
    m_history.Clear();
    m_historyCursor = -1;
    m_historyLast = -1;
}

bool CContext::OpenLog(const char16_t* path) {
    // The old log is closed even if the new one then fails to open.
    m_log.Close();
    return path ? m_log.Open(path) : false;
}

void CContext::LogChannel(uint32_t channel) {
    // The sink is the context's own log object, so opening another path needs no new call. It is
    // set on the channel object, though, so channels made by a later Start need LogChannel again.
    if (CChannel* object = GetChannel(channel))
        object->SetLineSink(&m_log);
}

CChannel* CContext::GetChannel(uint32_t channel) const {
    // Channel 17 only mirrors another channel, so it is offered only while a guild is represented
    // and that guild's channel object exists.
    if (channel == CHAT_CHANNEL_GUILD)
        return m_representedChannel >= 0 && m_channels[m_representedChannel] ? m_guildChannel : nullptr;
    return channel < CHAT_CHANNEL_STATIC_COUNT ? m_channels[channel] : nullptr;
}

FileTime CContext::NextStamp() {
    const FileTime now = TimeGetFileTimeUtc();
    // Stamps strictly increase even when the clock stands still or steps back: after 1000, a clock
    // reading of 1000 or 990 gives 1001.
    m_lastStamp = now > m_lastStamp ? now : m_lastStamp + 1;
    return m_lastStamp;
}

bool CContext::PassesLanguageFilter(uint32_t channel, int32_t language, uint32_t senderId) const {
    // Negative languages are let through first, so the cast to unsigned below never sees one.
    if (language < 0 || !(m_options & OPTION_LANGUAGE_FILTER) || static_cast<unsigned>(language) == TextGetLanguage())
        return true;
    // The filter applies to Local and Map only, and not at all on WvW maps.
    if (CharWorld().IsCurrentMapWvw() || (channel != CHAT_CHANNEL_LOCAL && channel != CHAT_CHANNEL_MAP))
        return true;
    if (s_ownAgent && s_ownAgent(senderId))
        return true;
    // The speaker's portal user record would exempt the line; without one
    // the line is dropped.
    return false;
}

void CContext::AddMessage(uint32_t channel, uint32_t displayType, TextCoded text, const char16_t* name,
                          const Guid& senderGuid, int32_t language, uint32_t senderId, uint32_t flags) {
    CChannel* object = GetChannel(channel);
    // A line that fails any of these tests is dropped without a trace; callers get no result.
    if (!m_started || !object || text.IsEmpty() || !PassesLanguageFilter(channel, language, senderId))
        return;
    TextCoded line = text;
    if (name && *name && displayType != DISPLAY_TYPE_EMOTE) {
        // A speaker with a guid gets a user link. One without gets a plain linked name, and only
        // if the name is a valid literal, because it is embedded in coded text; otherwise the line
        // goes out without a speaker.
        if (!IsZero(senderGuid)) {
            line = EncodeLinkedUser(name, senderGuid, text, (flags & 1) ? ENCODE_LINKED_NAME_FLAG_SPECIAL : 0);
        } else if (TextValidateLiteral(name)) {
            line = ChatEncodeLinkedName(
                TextEncodeStrWithParams(WLD_TEXT_LITERAL,
                                        {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral(name))}),
                text);
        }
        // If encoding yielded nothing, the bare text is shown, so the message itself is not lost.
        if (line.IsEmpty())
            line = text;
    }
    object->AddLine(line, displayType, language, 0);
    // Listeners receive the finished line, with the speaker's link already in front unless it is
    // an emote.
    if (channel == CHAT_CHANNEL_LOCAL && !IsZero(senderGuid))
        Notify(&IContextNotify::OnUserSpoke, senderGuid, name, line);
}

void CContext::AddText(uint32_t channel, TextCoded text) {
    AddMessage(channel, CHAT_DISPLAY_TYPE_CHANNEL, text, nullptr, Guid{}, -1, 0);
}

bool CContext::CanSend(uint32_t channel) const {
    // These channels are answered by number alone, without checking that an object exists. Whisper
    // is among them, yet Send refuses it, since a whisper needs a user and goes through
    // SendWhisper.
    if ((channel >= CHAT_CHANNEL_GUILD && channel <= CHAT_CHANNEL_G5) ||
        (channel >= CHAT_CHANNEL_PARTY && channel <= CHAT_CHANNEL_DEPRECATED_SUBGROUP) ||
        channel == CHAT_CHANNEL_CUSTOM || channel == CHAT_CHANNEL_WHISPER)
        return true;
    // Team chat needs a map in a non-default mode that is not a PvP map.
    if (channel == CHAT_CHANNEL_TEAM)
        return !CharWorld().IsCurrentMapPvp() && CharWorld().IsCurrentMapNonDefaultMode();
    return ConstChatChannelCanClientSend(channel);
}

const Guid& CContext::GetGuildOfChannel(uint32_t channel) const {
    // Static because the method returns a reference, which must outlive the call.
    static constexpr Guid ZERO = {};
    // Channel 17 is resolved through the represented channel: 20 gives m_guilds[2]. It must be
    // handled before the subtraction below, which would go below zero for it.
    if (channel == CHAT_CHANNEL_GUILD)
        return m_representedChannel >= 0 ? m_guilds[m_representedChannel - CHAT_CHANNEL_G1] : ZERO;
    return ConstChatChannelIsGuild(channel) ? m_guilds[channel - CHAT_CHANNEL_G1] : ZERO;
}

bool CContext::Send(uint32_t channel, const char16_t* text, int32_t argument, uint8_t flag) {
    if (!text || !*text)
        return false;
    // Commands are tried before any channel check, so they also run from a channel the player
    // cannot send to.
    if (ChatCommandTryProcess(text))
        return true;
    if (channel >= CHAT_CHANNELS || channel == CHAT_CHANNEL_WHISPER || !CanSend(channel))
        return false;
    char16_t line[SEND_TEXT_CHARS];
    // Text too long for the buffer is cut, not refused.
    StrCopy(line, text, SEND_TEXT_CHARS);
    if (ConstChatChannelIsGuild(channel))
        return ChatCliSendGuild(line, GetGuildOfChannel(channel), static_cast<uint32_t>(argument), flag);
    return ChatCliSendChannel(line, static_cast<uint8_t>(channel), static_cast<uint32_t>(argument), flag);
}

void CContext::SetSilence(uint32_t durationMs) {
    m_silenceMs = durationMs;
    // File time counts 100-nanosecond units, hence 10000 per millisecond. The cast comes before
    // the multiplication because ten minutes, 600000 ms, already gives 6000000000, more than 32
    // bits hold.
    m_silenceEnd = durationMs ? TimeGetFileTimeUtc() + FileTime{durationMs} * 10000 : 0;
}

// The clock is not consulted: silence lasts until SetSilence(0) or Reset, even once
// GetSilenceRemaining has reached 0.
bool CContext::IsSilenced() const { return m_silenceMs != 0; }

FileTime CContext::GetSilenceRemaining() const {
    const FileTime now = TimeGetFileTimeUtc();
    return m_silenceMs && m_silenceEnd > now ? m_silenceEnd - now : 0;
}

bool CContext::AppendServerText(const char16_t* fragment) {
    // Once a text was dropped, its later fragments are refused too, until ClearServerText;
    // otherwise the tail would pass for a new text.
    if (m_serverTextDropped)
        return false;
    const unsigned chars = fragment ? StrLen(fragment) : 0;
    // The limit itself is allowed: 8000 characters plus 192 fit, plus 200 drop the whole text.
    if (m_serverText.Length() + chars > SERVER_TEXT_CHARS_MAX) {
        LogPrintfA(LOG_ERROR, "Chat: the server's text passed %u characters; the line is dropped",
                   SERVER_TEXT_CHARS_MAX);
        m_serverText.Clear();
        m_serverTextDropped = true;
        return false;
    }
    if (chars)
        m_serverText.Append(fragment);
    return true;
}

// ---- Whispers ----

void CContext::DestroyWhisper(unsigned index) {
    CChannelWhisper* channel = m_whispers[index];
    // Taken off the list and out of the reply target before DestroyChannel notifies anyone, so
    // listeners cannot find the dying conversation through the context.
    m_whispers.RemoveAt(index);
    if (m_replyWhisper == channel)
        m_replyWhisper = nullptr;
    DestroyChannel(channel);
}

void CContext::ExpireWhispers() {
    const FileTime now = TimeGetFileTimeUtc();
    // Runs backwards because each removal shifts the later entries down.
    for (unsigned i = m_whispers.Count(); i-- > 0;) {
        if (now - m_whispers[i]->m_lastLine >= WHISPER_EXPIRY)
            DestroyWhisper(i);
    }
}

// Two names come out as name, 0, name, 0, 0, and no names as a single 0. Asking for the list also
// destroys expired conversations.
void CContext::GetWhisperNames(TArray<char16_t>* names) {
    names->Clear();
    ExpireWhispers();
    for (const CChannelWhisper* channel : m_whispers) {
        const char16_t* name = channel->m_userName.Str();
        if (!name || !*name || !TextValidateLiteral(name))
            continue;
        const TextCoded coded = TextEncodeStrWithParams(
            WLD_TEXT_LITERAL, {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral(name))});
        for (const char16_t* c = coded.words; *c; ++c)
            names->Add(*c);
        names->Add(0);
    }
    names->Add(0);
}

CChannelWhisper* CContext::FindWhisper(const Guid& user) {
    // Expiry runs before the search, so any lookup may destroy conversations; whisper pointers and
    // indices taken earlier may no longer be valid.
    ExpireWhispers();
    for (CChannelWhisper* channel : m_whispers) {
        if (std::memcmp(&channel->m_user, &user, sizeof user) == 0)
            return channel;
    }
    return nullptr;
}

CChannelWhisper* CContext::FindWhisperByName(const char16_t* name) {
    ExpireWhispers();
    if (!name || !*name)
        return nullptr;
    for (CChannelWhisper* channel : m_whispers) {
        if (StrCmpI(channel->m_userName.Str(), name) == 0)
            return channel;
    }
    return nullptr;
}

CChannelWhisper* CContext::FindOrCreateWhisper(const Guid& user, const char16_t* name, uint32_t flags) {
    if (!m_started || IsZero(user))
        return nullptr;
    // Zero-filled, so a null name reads as empty; an empty name leaves an existing conversation's
    // name alone.
    char16_t cleaned[WHISPER_NAME_CHARS + 1] = {};
    if (name)
        StrCopy(cleaned, name, WHISPER_NAME_CHARS + 1);
    CChannelWhisper* channel = FindWhisper(user);
    const bool created = !channel;
    if (created) {
        channel = MemNew<CChannelWhisper>(WldMemCategory(), this, NextSerial(), user);
        // Without this stamp the new conversation would look ages old, and the next expiry would
        // destroy it.
        channel->m_lastLine = TimeGetFileTimeUtc();
        m_whispers.Add(channel);
        m_tabSet.OnChannelAdded(channel);
    }
    if (*cleaned && StrCmp(channel->m_userName.Str(), cleaned) != 0) {
        channel->m_userName = cleaned;
        // A rename is announced only for an existing conversation; a new one is announced below,
        // once its name is in place.
        if (!created)
            Notify(&IContextNotify::OnChannelChanged, static_cast<CChannel*>(channel));
    }
    if (created)
        Notify(&IContextNotify::OnChannelCreated, static_cast<CChannel*>(channel));
    if ((flags & WHISPER_FLAG_TARGET) && m_tabSet.Selected() && channel->CanSend())
        m_tabSet.Selected()->SetTargetChannel(channel);
    if (flags & WHISPER_FLAG_FOCUS)
        Notify(&IContextNotify::OnFocusRequested);
    return channel;
}

void CContext::ReceiveWhisper(const char16_t* name, const Guid& user, const char16_t* text, uint32_t flags,
                              uint32_t direction, uint32_t channelFlags) {
    // Marked before the other checks, so the user may be answered freely even if no line ends up
    // being shown.
    if (direction == WHISPER_IN)
        MarkRecentA(user);
    CChannelWhisper* channel = FindOrCreateWhisper(user, name, channelFlags);
    if (!channel)
        return;
    // Set before the text is checked: an empty or invalid text still opens the conversation and
    // makes it the reply target.
    m_replyWhisper = channel;
    if (!text || !*text || !TextValidateLiteral(text))
        return;
    TextCoded line =
        TextEncodeStrWithParams(WLD_TEXT_LITERAL, {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral(text))});
    // The conversation's stored name is used, not the parameter, which may be null or longer than
    // the stored cut.
    const char16_t* speaker = channel->GetUserName();
    if (speaker && *speaker) {
        // Adding 4 keeps the direction readable in the low bits: 1 becomes 5 and 2 becomes 6.
        const TextCoded linked = EncodeLinkedUser(speaker, user, line, direction | 4);
        if (!linked.IsEmpty())
            line = linked;
    }
    channel->AddLine(line, (flags & 2) ? CHAT_DISPLAY_TYPE_GOD : CHAT_DISPLAY_TYPE_WHISPER, -1, 0);
}

bool CContext::SendMegaphone(uint32_t itemId, const char16_t* text) {
    if (!text || !*text)
        return false;
    const CharClient::CContext* characters = CharClientContext();
    CharClient::CPlayer* player = characters ? characters->GetControlledPlayer() : nullptr;
    if (!player) {
        LogPrintfA(LOG_ERROR, "chat: a megaphone line without a controlled player");
        return false;
    }
    // A line that never left starts no cool-down: the player may try again.
    if (!ChatCliSendMegaphone(itemId, text)) {
        LogPrintfA(LOG_ERROR, "chat: the megaphone line was not sent (no game connection)");
        return false;
    }
    player->GetAccountMgr().StartChatCooldown();
    NotifyRefresh();
    return true;
}

uint32_t CContext::GetMegaphoneCooldown() const {
    const CharClient::CContext* characters = CharClientContext();
    const CharClient::CPlayer* player = characters ? characters->GetControlledPlayer() : nullptr;
    return player ? player->GetAccountMgr().GetChatCooldownMs() : 0;
}

bool CContext::SendWhisper(const Guid& user, const char16_t* text) {
    if (!text || !*text || IsZero(user))
        return false;
    // The message carries what a typed line does.
    char16_t line[SEND_TEXT_CHARS];
    StrCopy(line, text, SEND_TEXT_CHARS);
    // The number is used up even when sending fails, so a later whisper does not reuse it.
    return ChatCliSendWhisper(line, user, ++m_whisperTransaction);
}

bool CContext::WhisperToUser(const Guid& user, const char16_t* text) {
    if (!m_started || !text || !*text)
        return false;
    if (ChatCommandTryProcess(text))
        return true;
    // Tested after the commands, so a silenced player can still use them.
    if (IsSilenced())
        return false;
    CChannelWhisper* channel = FindWhisper(user);
    if (!channel) {
        // A user the portal knows is whispered at once; the others wait for
        // the portal's lookup.
        PortalClient::CContext* portal = Portal();
        const PortalClient::CUser* known = portal ? portal->FindUser(user) : nullptr;
        if (!known) {
            // The text waits with the lookup. True here means only that a portal was there to ask,
            // not that the whisper was sent.
            LookupUser(user, nullptr, text);
            return portal != nullptr;
        }
        channel = FindOrCreateWhisper(user, known->GetDisplayName(), WHISPER_FLAG_TARGET);
    }
    // Pacing is checked after the conversation was made, so a refused whisper can still leave a
    // new conversation behind.
    if (!channel || !MayWhisperUser(user))
        return false;
    return channel->Send(text);
}

bool CContext::IsRecentA(const Guid& user) {
    const FileTime now = TimeGetFileTimeUtc();
    for (unsigned i = m_recentA.Count(); i-- > 0;) {
        if (now - m_recentA[i].time >= WHISPER_RECENT_A)
            m_recentA.RemoveAt(i);
    }
    for (const Recent& recent : m_recentA) {
        if (std::memcmp(&recent.user, &user, sizeof user) == 0)
            return true;
    }
    return false;
}

namespace {
void Mark(TArray<CContext::Recent>* table, const Guid& user) {
    const FileTime now = TimeGetFileTimeUtc();
    // Refreshes the user's entry instead of adding a second, so each table holds a user once.
    for (CContext::Recent& recent : *table) {
        if (std::memcmp(&recent.user, &user, sizeof user) == 0) {
            recent.time = now;
            return;
        }
    }
    table->Add({user, now});
}
}  // namespace

void CContext::MarkRecentA(const Guid& user) { Mark(&m_recentA, user); }
void CContext::MarkRecentB(const Guid& user) { Mark(&m_recentB, user); }

bool CContext::MayWhisperUser(const Guid& user) {
    if (IsRecentA(user))
        return true;
    const FileTime now = TimeGetFileTimeUtc();
    for (const Recent& recent : m_recentB) {
        // The pause concerns other users only: ten seconds after a mark for X, Y is refused but X
        // is not; after 30 seconds Y is allowed. Users in the first table skip the pause
        // altogether.
        if (std::memcmp(&recent.user, &user, sizeof user) != 0 && now - recent.time < WHISPER_STRANGER_PAUSE)
            return false;
    }
    return true;
}

void CContext::InsertLink(const char16_t* text, unsigned chars) {
    // The count includes the terminator, so 2 is the shortest link with any text.
    if (!text || chars < 2 || !text[0])
        return;
    Notify(&IContextNotify::OnInsertText, text);
}

CChannel* CContext::GetSendTarget() {
    CTab* tab = m_tabSet.Selected();
    CChannel* target = tab ? tab->GetTargetChannel() : nullptr;
    return target && target->CanSend() ? target : nullptr;
}

}  // namespace ChatClient

ChatClient::CContext* ChatClientContext() { return ChatClient::CChatSlot::Get(); }

void ChatSetOwnAgentHook(ChatOwnAgentHook hook) { ChatClient::s_ownAgent = hook; }

void ChatCliRegisterContext() { ChatClient::CChatSlot::Register(); }
