#pragma once
// The chat context: one per client context thread (property slot 19),
// reached through ChatClientContext(). It owns the static chat channels,
// each holding its last 100 lines with the context's strictly increasing
// time stamps; the server's chat lines (CtCliMsg.h), the player's typed
// lines and the game's notices reach them here, and listeners (the chat
// log, later the chat window) follow every line.
//
//   ChatClientContext()->Start();
//   ChatClientContext()->AddListener(&log);     // OnLineAdded for each line
//   ChatClientContext()->Send(CHAT_CHANNEL_LOCAL, u"hello");   // message 172
//
// A line alerts (chat sound 3, 4 for whispers, and the channel marked
// unread unless the selected tab shows it) when its display type alerts,
// a tab shows the channel and the channel's newest line is more than 30
// seconds old, or when it is added with the alert flag. Which tabs show a
// channel comes from the tab view the context is given; without one no tab
// shows any channel.
//
// Client context thread only.

#include <cstdint>

#include "Core/Basics/StrGuid.h"
#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Text/TextFormat.h"
#include "Vara/Chat/ChatConst.h"
#include "Vara/Chat/Cli/CtCliLog.h"
#include "Vara/Chat/Cli/CtCliPref.h"
#include "Vara/Chat/Cli/CtCliRingBuffer.h"
#include "Vara/Chat/Cli/CtCliTab.h"
#include "Vara/Guild/GldGuild.h"
#include "Vara/World/Frame/WldContext.h"

class IXmlNode;

namespace SquadClient {
class CContext;
}

namespace PortalClient {
class CContext;
class CChannel;
class CUser;
}  // namespace PortalClient

namespace ChatClient {

constexpr unsigned CHANNEL_LINES = 100;
// Chat sounds of the game's audio.
constexpr uint32_t CHAT_SOUND_LINE = 3;
constexpr uint32_t CHAT_SOUND_WHISPER = 4;
// The newest line's age above which a line alerts again, in seconds.
constexpr uint32_t ALERT_QUIET_SECONDS = 30;
// Option bit 7: the language filter.
constexpr uint32_t OPTION_LANGUAGE_FILTER = 1u << 7;
// The typed lines kept for browsing.
constexpr unsigned HISTORY_LINES = 50;
// Filter levels and text sizes: 0-2.
constexpr uint32_t CHAT_LEVELS = 3;
// The longest server text the fragments build, in characters.
constexpr unsigned SERVER_TEXT_CHARS_MAX = 8192;

struct CLine {
    uint32_t channel = 0;
    uint32_t displayType = 0;
    FileTime stamp = 0;
    TString<char16_t> text;  // coded text
    int32_t argument = -1;   // the language, -1 for none
    uint32_t flag = 0;
};

class CChannel;
class CContext;

// How long a whisper conversation lasts after its last line, and how long
// a user who whispered the player may always be answered.
constexpr FileTime WHISPER_EXPIRY = FileTime{45} * 60 * TIME_TICKS_PER_SECOND;
constexpr FileTime WHISPER_RECENT_A = FileTime{30} * 60 * TIME_TICKS_PER_SECOND;
// The pause between whispers to two strangers.
constexpr FileTime WHISPER_STRANGER_PAUSE = FileTime{30} * TIME_TICKS_PER_SECOND;
constexpr unsigned WHISPER_NAME_CHARS = 72;
// The most characters of a whisper kept while its user is looked up.
constexpr unsigned WHISPER_PENDING_CHARS = 500;
// Account configuration flag: the guild channels show as one.
constexpr uint32_t CHAT_CONFIG_GUILDS_AS_ONE = 36;

class IContextNotify {
public:
    virtual void OnLineAdded(CChannel* channel, const CLine& line) { (void)channel, (void)line; }
    virtual void OnChannelUnreadChanged(CChannel* channel, uint32_t oldState, uint32_t newState) {
        (void)channel, (void)oldState, (void)newState;
    }
    // A user spoke on Local (speech shown at the speaker).
    virtual void OnUserSpoke(const Guid& user, const char16_t* name, TextCoded text) {
        (void)user, (void)name, (void)text;
    }
    // A squad member spoke on the squad's channel.
    virtual void OnSquadMemberSpoke(const Guid& user, const char16_t* name, TextCoded text) {
        (void)user, (void)name, (void)text;
    }
    // Portal channel objects came and went; a whisper channel was renamed,
    // or 17 stands for another guild channel (then also OnChannelGuildChanged).
    virtual void OnChannelCreated(CChannel* channel) { (void)channel; }
    virtual void OnChannelDestroyed(CChannel* channel) { (void)channel; }
    virtual void OnChannelChanged(CChannel* channel) { (void)channel; }
    virtual void OnChannelGuildChanged(CChannel* channel) { (void)channel; }
    // A conversation asks for the chat input.
    virtual void OnFocusRequested() {}
    // A link code (without its brackets) for the chat input to take.
    virtual void OnInsertText(const char16_t* text) { (void)text; }
    // The tabs (CtCliTab.h).
    virtual void OnTabAdded(CTab* tab) { (void)tab; }
    virtual void OnTabRemoved(CTab* tab) { (void)tab; }
    virtual void OnTabSelected(CTab* oldTab) { (void)oldTab; }
    virtual void OnTabUnreadChanged(CTab* tab, uint32_t oldState, uint32_t newState) {
        (void)tab, (void)oldState, (void)newState;
    }
    virtual void OnTabMaskChanged(CTab* tab, uint64_t oldMask, uint64_t newMask) {
        (void)tab, (void)oldMask, (void)newMask;
    }
    virtual void OnTabTargetChanged(CTab* tab, uint32_t oldTarget, uint32_t newTarget) {
        (void)tab, (void)oldTarget, (void)newTarget;
    }
    virtual void OnTabNameChanged(CTab* tab) { (void)tab; }
    // The options, colours, filter level and text size (old, new).
    virtual void OnOption0Changed(uint32_t newValue) { (void)newValue; }
    virtual void OnOption2Changed(uint32_t oldValue, uint32_t newValue) { (void)oldValue, (void)newValue; }
    virtual void OnOption3Changed(uint32_t oldValue, uint32_t newValue) { (void)oldValue, (void)newValue; }
    virtual void OnOption4Changed(uint32_t oldValue, uint32_t newValue) { (void)oldValue, (void)newValue; }
    virtual void OnOption5Changed(uint32_t oldValue, uint32_t newValue) { (void)oldValue, (void)newValue; }
    virtual void OnLanguageFilterChanged(uint32_t oldValue, uint32_t newValue) { (void)oldValue, (void)newValue; }
    virtual void OnDisplayTypeColorChanged(uint32_t displayType, uint32_t color) { (void)displayType, (void)color; }
    virtual void OnFilterLevelChanged(uint32_t oldValue, uint32_t newValue) { (void)oldValue, (void)newValue; }
    virtual void OnTextSizeChanged(uint32_t oldValue, uint32_t newValue) { (void)oldValue, (void)newValue; }
    // The chat window's first-use hint went for good.
    virtual void OnHintDismissed() {}
    // The chat's state changed as a whole (a megaphone line went out and its
    // cool-down runs).
    virtual void OnRefresh() {}

protected:
    ~IContextNotify() = default;
};

// Which tabs show a channel (the tabs' edge table).
class ITabView {
public:
    virtual bool IsShownByAnyTab(uint32_t channel) const = 0;
    virtual bool IsShownBySelectedTab(uint32_t channel) const = 0;

protected:
    ~ITabView() = default;
};

// A chat channel: its number, serial id, last 100 lines and unread mark.
// The four kinds below differ in name, sending and where their lines live.
class CChannel {
public:
    CChannel(CContext* context, uint32_t channel, uint32_t serialId)
        : m_context(context), m_channel(channel), m_serialId(serialId) {}
    virtual ~CChannel() = default;
    CChannel(const CChannel&) = delete;
    CChannel& operator=(const CChannel&) = delete;

    uint32_t GetId() const { return m_serialId; }
    uint32_t GetChatChannel() const { return m_channel; }
    virtual const CLine& GetLine(unsigned index) const { return m_lines[index]; }
    virtual unsigned GetLineCount() const { return m_lines.Count(); }
    virtual bool IsUnread() const { return m_flags & 1; }
    // The name: a text of the string files, or for a channel named by its
    // portal channel or its user, that name (GetNameText then answers 0).
    virtual uint32_t GetNameText() const { return ChatConstChannelLabelText(m_channel); }
    virtual const char16_t* GetOwnName() const { return nullptr; }
    // The name shown for the channel as coded text.
    TextCoded GetName() const;
    virtual bool CanSend() const;
    // A slash command runs instead; a silenced player's line is refused
    // with the silence's text on the channel. False when nothing was sent.
    virtual bool Send(const char16_t* text);
    // Why the player cannot send here (coded text, empty when it can).
    TextCoded GetCannotSendReason() const;
    virtual void ClearLines() { m_lines.Clear(); }
    // Display type CHAT_DISPLAY_TYPE_CHANNEL (or any above 21): the channel's.
    void AddLine(TextCoded text, uint32_t displayType, int32_t argument, uint32_t flag);
    void AddText(TextCoded text, uint32_t displayType) { AddLine(text, displayType, -1, 0); }
    void MarkRead() { SetUnread(false); }
    FileTime GetLastLineTime() const { return m_lastLine; }
    // What receives every line added from now on (the chat log), or null.
    void SetLineSink(ILineSink* sink) { m_sink = sink; }
    ILineSink* GetLineSink() const { return m_sink; }

protected:
    friend class CContext;
    virtual bool KeepsLines() const { return true; }
    virtual uint32_t LineDisplayType(uint32_t displayType) {
        return displayType >= CHAT_DISPLAY_TYPES ? ChatConstChannelDisplayType(m_channel) : displayType;
    }
    // The silenced player's line: the silence's text here; true when silenced.
    bool RefuseSilenced();
    void SetUnread(bool unread);

    CContext* m_context;
    uint32_t m_channel;
    uint32_t m_serialId;
    uint32_t m_flags = 0;
    TRingBuffer<CLine, CHANNEL_LINES> m_lines;
    FileTime m_lastLine = 0;
    ILineSink* m_sink = nullptr;
};

// A static channel (0-39 but 17, 18-22 and 36-38): sends through the
// game server.
class CChannelStatic final : public CChannel {
public:
    using CChannel::CChannel;
};

// A channel the portal carries: a custom channel (40), a guild's (18-22),
// the party's (36) or the squad's (37). Its lines take their look from
// the portal channel's type; a guild channel's colours follow whether it
// is the represented guild's.
class CChannelPortal final : public CChannel {
public:
    CChannelPortal(CContext* context, uint32_t channel, uint32_t serialId, PortalClient::CChannel* portal,
                   int32_t subGroup);
    PortalClient::CChannel* GetPortalChannel() const { return m_portal; }
    int32_t GetSubGroup() const { return m_subGroup; }
    uint32_t GetDisplayType() const { return m_displayType; }
    uint32_t GetNameText() const override;
    const char16_t* GetOwnName() const override;
    bool CanSend() const override { return true; }
    bool Send(const char16_t* text) override;
    // A guild channel's guild tag (text 189995 with the guild's name), empty
    // for the other channels and while the guilds show as one.
    TextCoded GetGuildTag() const;

protected:
    uint32_t LineDisplayType(uint32_t displayType) override;

private:
    PortalClient::CChannel* m_portal;
    int32_t m_subGroup;
    uint32_t m_displayType;
};

// A whisper conversation (41) with one portal user: it lasts 45 minutes
// after its last line.
class CChannelWhisper final : public CChannel {
public:
    CChannelWhisper(CContext* context, uint32_t serialId, const Guid& user);
    const Guid& GetUser() const { return m_user; }
    const char16_t* GetUserName() const { return m_userName.Str(); }
    uint32_t GetNameText() const override { return 0; }
    const char16_t* GetOwnName() const override { return m_userName.Str(); }
    bool CanSend() const override;
    bool Send(const char16_t* text) override;

protected:
    uint32_t LineDisplayType(uint32_t displayType) override {
        return displayType >= CHAT_DISPLAY_TYPES ? CHAT_DISPLAY_TYPE_WHISPER : displayType;
    }

private:
    friend class CContext;
    Guid m_user = {};
    TString<char16_t> m_userName;
};

// The represented guild's channel (17): it keeps no lines, it shows those
// of the guild channel (18-22) of the represented guild; without one it
// has none.
class CChannelGuild final : public CChannel {
public:
    using CChannel::CChannel;
    const CLine& GetLine(unsigned index) const override;
    unsigned GetLineCount() const override;
    bool IsUnread() const override;
    bool Send(const char16_t* text) override;

protected:
    bool KeepsLines() const override { return false; }

private:
    CChannel* Target() const;
};

// The guilds chat shows: the one the player represents, a guild's name
// and its portal channel. The program's answers come from the guild
// context and the portal; tests bind their own.
class IChatGuilds {
public:
    virtual bool GetRepresentedGuild(Guid* guild) const = 0;
    virtual const char16_t* GetGuildName(const Guid& guild) const = 0;

protected:
    ~IChatGuilds() = default;
};

class CPortalFollower;
class CSquadFollower;

// The guild's lines (results, the message of the day) while the context
// runs: system lines on Feedback (14); a guild's own lines on the channel
// of the guild's mapping (18-22) once the portal's guild channels back
// those, until then on the guild filter channel (16).
class CContext final : public GuildClient::IGuildChat {
public:
    CContext() = default;
    ~CContext();
    CContext(const CContext&) = delete;
    CContext& operator=(const CContext&) = delete;

    // Start makes the static channels (once until Stop); Reset clears their
    // lines, the silence and the server's unfinished text.
    void Start();
    void Stop();
    void Reset();
    bool IsStarted() const { return m_started; }

    // The static channel object of a number, or null (no object for 17,
    // 18-22, 36-38, which the portal's channels back, nor outside 0-39).
    CChannel* GetChannel(uint32_t channel) const;

    // Adds a line to a static channel (nothing unless started). name and
    // senderGuid: the speaker, whose link leads the line (not on emotes);
    // language 0-5 or -1; senderId: the speaker's agent for the language
    // filter; flags: bit 0 marks a special sender.
    void AddMessage(uint32_t channel, uint32_t displayType, TextCoded text, const char16_t* name,
                    const Guid& senderGuid, int32_t language, uint32_t senderId, uint32_t flags = 0);
    void AddText(uint32_t channel, TextCoded text);

    // A typed line: a slash command goes to the server (message 176);
    // otherwise message 170 on a guild channel, else 172. False when it was
    // not sent (not allowed, empty, no game connection).
    bool Send(uint32_t channel, const char16_t* text, int32_t argument = -1, uint8_t flag = 0);
    bool CanSend(uint32_t channel) const;

    // A megaphone line (171) with the megaphone item's id (0 for the
    // account's megaphone skill); once it went, the controlled player's
    // account starts the megaphone's cool-down and the listeners hear
    // OnRefresh. False when nothing went (an empty text, no player, no game
    // connection): then no cool-down starts.
    bool SendMegaphone(uint32_t itemId, const char16_t* text);
    // Milliseconds left of the megaphone's cool-down (0: none runs).
    uint32_t GetMegaphoneCooldown() const;
    bool HasMegaphoneCooldown() const { return GetMegaphoneCooldown() != 0; }
    void NotifyRefresh() { Notify(&IContextNotify::OnRefresh); }

    // Silence from the server: milliseconds, 0 ends it.
    void SetSilence(uint32_t durationMs);
    bool IsSilenced() const;
    FileTime GetSilenceRemaining() const;

    // The server's text fragments, joined until its chat line takes them.
    // False when the text would pass SERVER_TEXT_CHARS_MAX: the text so far
    // is dropped.
    bool AppendServerText(const char16_t* fragment);
    const TString<char16_t>& ServerText() const { return m_serverText; }
    void ClearServerText() { m_serverText.Clear(); m_serverTextDropped = false; }
    bool ServerTextDropped() const { return m_serverTextDropped; }

    // The next time stamp: now, or one past the last when the clock has
    // not moved on.
    FileTime NextStamp();
    uint32_t NextSerial() { return ++m_serial; }

    // Guild i (0-4) is shown on channel 18 + i (the stored mapping; no
    // channel object is made or dropped).
    void SetGuild(unsigned index, const Guid& guild) { m_guilds[index] = guild; }
    // 17: the represented guild; 18-22: the guild mapped there; else zero.
    const Guid& GetGuildOfChannel(uint32_t channel) const;

    // ---- Portal channels ----
    // Follows the portal's channels (custom, guild, party, squad) and its
    // whispers from now on; null stops and destroys their objects.
    void AttachPortal(PortalClient::CContext* portal);
    // Follows the squad from now on: its markers are told on InfoSquad
    // (31), and the player's subgroup of the squad takes the party channel
    // (36); null stops.
    void AttachSquad(SquadClient::CContext* squad);
    SquadClient::CContext* GetSquad() const { return m_squad; }
    PortalClient::CContext* GetPortal() const { return m_portal; }
    PortalClient::CContext* Portal() const { return m_portal; }
    bool GuildsAsOne() const;
    void SetGuilds(const IChatGuilds* guilds);
    // The guilds bound, else the guild context's answers.
    const IChatGuilds* Guilds() const;
    // The portal's guild data arrived: stale stored guilds are zeroed and
    // the player's guild channels mapped to 18-22.
    void PortalReady();
    bool IsPortalReady() const { return m_portalReady; }
    void ClearPortalReady() { m_portalReady = false; }
    // 18 + i when guild i is the guild, else 17.
    uint32_t GetGuildChannelOfGuild(const Guid& guild) const;
    // channel 18-22 shows the guild from now on (others are refused).
    bool SetGuildChannel(const Guid& guild, uint32_t channel);
    void ClearGuildChannels();
    // The guild channel (18-22) the represented guild's lines are on, or -1.
    int32_t GetRepresentedGuildChannel() const { return m_representedChannel; }
    void UpdateRepresentedGuild();
    // The portal channel objects.
    unsigned GetCustomCount() const { return m_customs.Count(); }
    CChannelPortal* GetCustom(unsigned index) const { return m_customs[index]; }
    CChannelPortal* FindPortalChannel(const PortalClient::CChannel* portal) const;
    // The channel object of a serial id, or null.
    CChannel* FindChannel(uint32_t serialId) const;

    void SetOptions(uint32_t options) { m_options = options; }
    uint32_t GetOptions() const { return m_options; }

    // The chat window's options, each announced with its old and new value
    // and kept with the preferences: option bits 0, 2-5 and the language
    // filter (7). Their meaning lies with the chat window.
    void SetOption0(bool on);
    void ClearOption0() { SetOption0(false); }
    void ToggleOption0() { SetOption0(!GetOption0()); }
    bool GetOption0() const { return m_options & 1u; }
    void SetOption2(bool on) { SetOptionBit(2, on, &IContextNotify::OnOption2Changed); }
    bool GetOption2() const { return m_options & (1u << 2); }
    void SetOption3(bool on) { SetOptionBit(3, on, &IContextNotify::OnOption3Changed); }
    bool GetOption3() const { return m_options & (1u << 3); }
    void SetOption4(bool on) { SetOptionBit(4, on, &IContextNotify::OnOption4Changed); }
    bool GetOption4() const { return m_options & (1u << 4); }
    void SetOption5(bool on) { SetOptionBit(5, on, &IContextNotify::OnOption5Changed); }
    bool GetOption5() const { return m_options & (1u << 5); }
    void SetLanguageFilter(bool on) { SetOptionBit(7, on, &IContextNotify::OnLanguageFilterChanged); }
    bool GetLanguageFilter() const { return m_options & OPTION_LANGUAGE_FILTER; }
    // Filter level and text size, 0-2 (others are refused).
    bool SetFilterLevel(uint32_t level);
    uint32_t GetFilterLevel() const { return m_tabSet.filterLevel; }
    bool SetTextSize(uint32_t size);
    uint32_t GetTextSize() const { return m_tabSet.textSize; }
    void SetWindowSize(uint32_t width, uint32_t height);

    // Option bit 1: the chat window's first-use hint was dismissed (kept
    // with the preferences; the hint never comes back).
    bool IsHintDismissed() const { return m_options & (1u << 1); }
    void DismissHint();
    // The input line's unsent text while no input line exists: stored when
    // the line goes, taken (and cleared) when the next one is made.
    void SetFragment(const char16_t* text);
    TString<char16_t> TakeFragment();

    // The colour (0xAARRGGBB) a display type's lines are drawn in: the
    // player's own when one was set, else the display type's first default
    // colour. Display types past 21 are refused (false) and answer 0.
    bool SetDisplayTypeColor(uint32_t displayType, uint32_t color);
    void ResetDisplayTypeColor(uint32_t displayType) { SetDisplayTypeColor(displayType, 0); }
    uint32_t GetDisplayTypeColor(uint32_t displayType) const;
    // The second colour, for a line of a channel: the player's own
    // (lightened by a quarter on a channel the player can send to) when
    // set, else the display type's second default colour.
    uint32_t GetDisplayTypeColor2(uint32_t displayType, uint32_t channel) const;

    // ---- The typed-line history ----
    // The newest 50 lines; a line equal to the one last browsed to is not
    // kept twice. Browsing starts at the line last browsed to (the newest
    // after a line was kept) and moves toward the newer or the older end,
    // stopping there; null when the history is empty.
    void HistoryAdd(const char16_t* text);
    const char16_t* HistoryNewer() { return HistoryBrowse(-1); }
    const char16_t* HistoryOlder() { return HistoryBrowse(1); }
    unsigned GetHistoryCount() const { return m_history.Count(); }
    void HistoryClear();

    // ---- The chat log file ----
    // Closes the chat log, then opens the one at path (null only closes);
    // false when it cannot be opened. Stop closes it.
    bool OpenLog(const char16_t* path);
    // The lines of a static channel go to the chat log from now on.
    void LogChannel(uint32_t channel);
    CLogFile& Log() { return m_log; }

    // The context's tabs show the channels unless another view is given.
    void SetTabView(const ITabView* tabs) { m_tabs = tabs; }
    bool IsShownByAnyTab(uint32_t channel) const {
        return m_tabs ? m_tabs->IsShownByAnyTab(channel) : m_tabSet.IsShownByAnyTab(channel);
    }
    bool IsShownBySelectedTab(uint32_t channel) const {
        return m_tabs ? m_tabs->IsShownBySelectedTab(channel) : m_tabSet.IsShownBySelectedTab(channel);
    }
    CTabSet& Tabs() { return m_tabSet; }
    const CTabSet& Tabs() const { return m_tabSet; }
    CChatPref& Pref() { return m_pref; }

    // A listener already there is kept once.
    void AddListener(IContextNotify* notify) {
        if (notify && !m_listeners.IsRegistered(notify))
            m_listeners.Add(notify);
    }
    void RemoveListener(IContextNotify* notify) {
        if (notify && m_listeners.IsRegistered(notify))
            m_listeners.Remove(notify);
    }
    template <class M, class... A>
    void Notify(M method, A&&... args) {
        m_listeners.Notify(method, args...);
    }

    // ---- Links ----
    // A link code the interface puts into chat (its length counts the
    // terminator): the listeners hear it, and the chat input takes it. An
    // empty one is nothing.
    void InsertLink(const char16_t* text, unsigned chars);
    // Where a link is sent straight away: the selected tab's target while
    // it can be sent to, else null.
    CChannel* GetSendTarget();

    // ---- Whispers ----
    // The conversation with a user, by id or by name (case-insensitive),
    // after the expired ones went; null when there is none.
    CChannelWhisper* FindWhisper(const Guid& user);
    CChannelWhisper* FindWhisperByName(const char16_t* name);
    unsigned GetWhisperCount() const { return m_whispers.Count(); }
    CChannelWhisper* GetWhisper(unsigned index) const { return m_whispers[index]; }
    // The conversations' names for the whisper menu: each name as coded
    // text (the literal line), zero-terminated, then a final zero. A name
    // that is no valid literal is left out.
    void GetWhisperNames(TArray<char16_t>* names);
    // Found or made (name cut to 72 characters, and renamed when it
    // differs); flags: WHISPER_FLAG_TARGET makes it the selected tab's target.
    static constexpr uint32_t WHISPER_FLAG_TARGET = 1, WHISPER_FLAG_FOCUS = 2;
    CChannelWhisper* FindOrCreateWhisper(const Guid& user, const char16_t* name, uint32_t flags);
    // A whisper line: direction 1 from the user (marked recent), 2 to it
    // (the server's confirmation); the conversation becomes the reply
    // target; a god's line (flag 2) shows with display type 10.
    static constexpr uint32_t WHISPER_IN = 1, WHISPER_OUT = 2;
    void ReceiveWhisper(const char16_t* name, const Guid& user, const char16_t* text, uint32_t flags,
                        uint32_t direction, uint32_t channelFlags);
    // The player's whisper to a user it has a conversation with, or one
    // the portal knows: message 173. False when not sent.
    bool WhisperToUser(const Guid& user, const char16_t* text);
    // A whisper to a name: at once to a conversation with that name, else
    // after the portal found the user (a name it does not find gets the
    // Feedback channel's "not found" line and the text is dropped). True
    // when sent or the lookup started.
    bool WhisperToName(const char16_t* name, const char16_t* text);
    // A conversation made the selected tab's target (after the lookup when
    // there is none yet).
    bool StartWhisperToUser(const Guid& user);
    bool StartWhisperToName(const char16_t* name);
    unsigned GetPendingLookupCount() const { return m_lookups.Count(); }
    // The server's (or the portal's) word on a whisper sent: 0 shows the
    // player's line in the conversation, 3002 and 3007 the Feedback lines.
    void OnWhisperResult(uint32_t result, const Guid& recipient, const char16_t* text);
    bool SendWhisper(const Guid& user, const char16_t* text);
    CChannelWhisper* GetReplyChannel() const { return m_replyWhisper; }
    // The whisper pacing: a user who whispered the player in the last 30
    // minutes may always be answered; another only 30 seconds after the
    // last whisper to someone else.
    bool MayWhisperUser(const Guid& user);
    bool IsRecentA(const Guid& user);
    void MarkRecentA(const Guid& user);
    void MarkRecentB(const Guid& user);
    // Conversations without a line for 45 minutes go.
    void ExpireWhispers();

    void AddSystemLine(TextCoded text) override;
    void AddGuildLine(const Guid& groupId, TextCoded text) override;
    void AddTeamLine(TextCoded text) override;

private:
    friend class CPortalFollower;
    friend class CSquadFollower;
    void DestroyChannels();
    void DestroyWhisper(unsigned index);
    void DestroyChannel(CChannel* channel);
    void DestroyPortalChannels();
    void MapGuildChannel(PortalClient::CChannel* portal);
    void UnmapGuildChannel(const PortalClient::CChannel* portal);
    bool GuildSlotIsStale(const Guid& guild) const;
    CChannelPortal* NewPortalChannel(uint32_t channel, PortalClient::CChannel* portal, int32_t subGroup);
    void LookupUser(const Guid& user, const char16_t* name, const char16_t* text);
    // What the portal follower hears.
    void OnPortalReset();
    void OnPortalChannelAdded(PortalClient::CChannel* portal);
    void OnPortalChannelRemoved(PortalClient::CChannel* portal);
    void OnPortalGuildMembership(PortalClient::CChannel* portal, const Guid& groupId);
    void OnPortalChannelMessage(PortalClient::CChannel* portal, const Guid& sender, const char16_t* senderName,
                                const char16_t* characterName, const char16_t* text, int32_t subGroup,
                                bool broadcast);
    void OnUserLookedUp(uint32_t transaction, PortalClient::CUser* user);
    void OnPortalNotice(const Guid& sender, const char16_t* senderName, uint32_t kind, const IXmlNode* body);
    // A user invited to, joining or leaving a party channel; a vote to
    // remove a member (voter null: withdrawn).
    enum class PartyNotice { INVITED, JOINED, LEFT };
    void OnPortalPartyNotice(PortalClient::CChannel* portal, PortalClient::CUser* user, PartyNotice notice);
    void OnPortalRosterNotice(PortalClient::CChannel* portal, PortalClient::CUser* member, PortalClient::CUser* voter);
    void OnLookupReply(uint32_t transaction, uint32_t result);
    // What the squad follower hears: the player's subgroup (-1: none) and
    // the markers another squad member (a character) placed.
    void OnSquadSubgroup(int32_t subgroup);
    void OnSquadLocationMarker(uint32_t character, uint32_t slot, bool set);
    void OnSquadAgentMarker(uint32_t character, uint32_t slot, bool set);
    void OnSquadMarkersReplaced(uint32_t character, bool agentsEmpty, bool locationsEmpty);

public:
    struct Recent {
        Guid user;
        FileTime time;
    };

private:
    bool PassesLanguageFilter(uint32_t channel, int32_t language, uint32_t senderId) const;
    void SetOptionBit(unsigned bit, bool on, void (IContextNotify::*notify)(uint32_t, uint32_t));
    const char16_t* HistoryBrowse(int step);

    uint32_t m_serial = 0;
    bool m_started = false;
    uint32_t m_options = 1u << 4;
    TString<char16_t> m_fragment;
    CChannel* m_channels[CHAT_CHANNEL_STATIC_COUNT] = {};
    TString<char16_t> m_serverText;
    bool m_serverTextDropped = false;
    FileTime m_lastStamp = 0;
    uint32_t m_silenceMs = 0;
    FileTime m_silenceEnd = 0;
    Guid m_guilds[5] = {};
    const ITabView* m_tabs = nullptr;
    TArray<CChannelWhisper*> m_whispers;
    CChannelWhisper* m_replyWhisper = nullptr;
    struct Pending {
        uint32_t transaction;
        TString<char16_t> text;
    };
    TArray<Pending> m_lookups;
    PortalClient::CContext* m_portal = nullptr;
    CPortalFollower* m_follower = nullptr;
    SquadClient::CContext* m_squad = nullptr;
    CSquadFollower* m_squadFollower = nullptr;
    const IChatGuilds* m_chatGuilds = nullptr;
    bool m_portalReady = false;
    int32_t m_representedChannel = -1;
    CChannelGuild* m_guildChannel = nullptr;
    TArray<CChannelPortal*> m_customs;
    TArray<Recent> m_recentA;
    TArray<Recent> m_recentB;
    uint32_t m_whisperTransaction = 0;
    CTabSet m_tabSet{this};
    CChatPref m_pref{this};
    uint32_t m_colors[CHAT_DISPLAY_TYPES] = {};
    TRingBuffer<TString<char16_t>, HISTORY_LINES> m_history;
    int m_historyCursor = -1;
    int m_historyLast = -1;
    CLogFile m_log;
    TWorldListeners<IContextNotify> m_listeners;
};

}  // namespace ChatClient

ChatClient::CContext* ChatClientContext();

// The game audio's chat sounds (null: none).
using ChatSoundHook = void (*)(uint32_t sound);
void ChatSetSoundHook(ChatSoundHook hook);

// The client's text language and own agent, for the language filter
// (until the character context answers, no agent is the player's).
using ChatOwnAgentHook = bool (*)(uint32_t agentId);
void ChatSetOwnAgentHook(ChatOwnAgentHook hook);

// The context's slot and the chat module's messages (CtCliMsg.cpp), after
// the message service's and the world's start-up. The messages alone are
// registered again after the game channel was rebuilt.
void ChatCliStartup();
void ChatCliRegisterContext();
void ChatCliMsgStartup();
