// The chat tabs, their edge table and the tab set.
#include "Vara/Chat/Cli/CtCliTab.h"

#include <algorithm>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Text/TextApi.h"
#include "Engine/Text/TextDecode.h"
#include "Vara/Chat/Cli/CtCliContext.h"
#include "Vara/World/Frame/WldContext.h"

namespace ChatClient {

namespace {

// Keeps the chat tabs and works out which channel objects each of them shows. A tab's mask is the
// source: DeriveEdges compares it with the channels the context has and adds or removes edges, and
// lookups, unread counts and marking as read then follow those edges. A change to a mask, to the
// channels or to the guild mode must therefore be followed by a derivation before the edges are
// used. Tab setters tell the context's listeners and usually mark the preferences dirty, while
// Clear drops the tabs silently.
constexpr uint64_t Bit(uint32_t channel) { return 1ull << channel; }

// SetMask and AddTab add these bits to whatever mask they are given, so RemoveChannel cannot take
// them out.
constexpr uint64_t ALWAYS_SHOWN = Bit(CHAT_CHANNEL_FEEDBACK) | Bit(CHAT_CHANNEL_GOD);
constexpr uint64_t COMBAT_SUB = Bit(CHAT_CHANNEL_COMBATINBUFF) | Bit(CHAT_CHANNEL_COMBATINHEAL) |
                                Bit(CHAT_CHANNEL_COMBATINSTRIKE) | Bit(CHAT_CHANNEL_COMBATOUTBUFF) |
                                Bit(CHAT_CHANNEL_COMBATOUTHEAL) | Bit(CHAT_CHANNEL_COMBATOUTSTRIKE);
constexpr uint64_t GUILDS = Bit(CHAT_CHANNEL_GUILD_FILTER) | Bit(CHAT_CHANNEL_GUILD) | Bit(CHAT_CHANNEL_G1) |
                            Bit(CHAT_CHANNEL_G2) | Bit(CHAT_CHANNEL_G3) | Bit(CHAT_CHANNEL_G4) | Bit(CHAT_CHANNEL_G5);
constexpr uint64_t GENERAL_MASK = Bit(CHAT_CHANNEL_CHATTER) | Bit(CHAT_CHANNEL_EMOTE) | ALWAYS_SHOWN | GUILDS |
                                  Bit(CHAT_CHANNEL_INFO) | Bit(CHAT_CHANNEL_INFOCONTACTS) | Bit(CHAT_CHANNEL_LFG) |
                                  Bit(CHAT_CHANNEL_LOCAL) | Bit(CHAT_CHANNEL_MAP) | Bit(CHAT_CHANNEL_PARTY) |
                                  Bit(CHAT_CHANNEL_SQUAD) | Bit(CHAT_CHANNEL_TEAM) | Bit(CHAT_CHANNEL_CUSTOM) |
                                  Bit(CHAT_CHANNEL_WHISPER);
constexpr uint64_t COMBAT_MASK = Bit(CHAT_CHANNEL_COMBAT) | COMBAT_SUB | ALWAYS_SHOWN;
constexpr uint64_t NEW_TAB_MASK =
    COMBAT_SUB | ALWAYS_SHOWN | Bit(CHAT_CHANNEL_INFO) | Bit(CHAT_CHANNEL_INFOCONTACTS);

// The range is tested first, so the channel queries see only valid numbers.
bool IsSendableStatic(uint32_t channel) {
    return channel < CHAT_CHANNELS && ConstChatChannelCanClientSend(channel) && !ConstChatChannelIsDynamic(channel);
}

}  // namespace

// Pack bits are numbered apart from channels, so each set bit is translated on its own; one whose
// number maps to no channel is dropped.
uint64_t ChatMaskFromPack(uint64_t packMask) {
    uint64_t mask = 0;
    for (uint32_t pack = 0; pack < 64; ++pack) {
        if (!(packMask & (1ull << pack)))
            continue;
        const uint32_t channel = ChatConstChannelFromPackNumber(pack);
        if (channel < CHAT_CHANNELS)
            mask |= Bit(channel);
    }
    return mask;
}

// Channels without a pack number below 64 are left out, so a mask that goes to the pack and back
// can lose bits. The limit also keeps the shift within 64 bits.
uint64_t ChatMaskToPack(uint64_t mask) {
    uint64_t packMask = 0;
    for (uint32_t channel = 0; channel < CHAT_CHANNELS; ++channel) {
        const uint32_t pack = ChatConstChannelPackNumber(channel);
        if ((mask & Bit(channel)) && pack < 64)
            packMask |= 1ull << pack;
    }
    return packMask;
}

// ---- Tab ----

bool CTab::IsSelected() const { return m_set->Selected() == this; }

CChannel* CTab::GetChannel(unsigned index) const { return m_set->Edges().GetChannelOfTab(this, index); }

bool CTab::SetTarget(uint32_t channel) {
    if (!IsSendableStatic(channel))
        return false;
    const uint32_t old = m_target;
    m_target = channel;
    // Cleared so that GetTargetChannel looks the channel up by number again instead of returning
    // the earlier conversation.
    m_targetDynamic = nullptr;
    m_set->Context()->Notify(&IContextNotify::OnTabTargetChanged, this, old, channel);
    m_set->Context()->Pref().MarkDirty();
    return true;
}

// A static channel takes the SetTarget path with its sendable check; a dynamic one is kept as an
// object, because its number alone does not tell which conversation is meant. The dynamic path
// does not mark the preferences dirty.
bool CTab::SetTargetChannel(CChannel* channel) {
    if (!channel)
        return false;
    if (!ConstChatChannelIsDynamic(channel->GetChatChannel()))
        return SetTarget(channel->GetChatChannel());
    const uint32_t old = m_target;
    m_target = channel->GetChatChannel();
    m_targetDynamic = channel;
    m_set->Context()->Notify(&IContextNotify::OnTabTargetChanged, this, old, m_target);
    return true;
}

CChannel* CTab::GetTargetChannel() const {
    return m_targetDynamic ? m_targetDynamic : m_set->Context()->GetChannel(m_target);
}

// The channel's own bit is not enough: if it has a parent filter, the parent's bit must be set
// too. A parent of CHAT_CHANNELS or more means there is none. With guilds shown as one, the single
// guild channels are refused whatever their bits say.
bool CTab::ShowsChannel(uint32_t channel) const {
    if (channel >= CHAT_CHANNELS || !(m_mask & Bit(channel)))
        return false;
    if (m_set->GuildsAsOne() && ConstChatChannelIsGuild(channel))
        return false;
    const uint32_t parent = ChatChannelParentFilter(channel, m_set->GuildsAsOne());
    return parent >= CHAT_CHANNELS || (m_mask & Bit(parent));
}

void CTab::SetMask(uint64_t mask) {
    const uint64_t old = m_mask;
    m_mask = mask | ALWAYS_SHOWN;
    // Before the notification, so that listeners find edges that match the new mask. It runs even
    // when the mask is unchanged.
    m_set->DeriveEdges(this);
    if (old != m_mask)
        m_set->Context()->Notify(&IContextNotify::OnTabMaskChanged, this, old, m_mask);
    m_set->Context()->Pref().MarkDirty();
}

void CTab::AddChannel(uint32_t channel) {
    if (channel >= CHAT_CHANNELS)
        return;
    // Taken before the channel is added; the loop below asks which filters were already on.
    const uint64_t otherFilters = m_mask;
    SetMask(m_mask | Bit(channel));
    if (!ConstChatChannelIsFilter(channel) || !IsSendableStatic(channel))
        return;
    // The target moves to the new channel only when the tab had no other filter on, so adding to a
    // tab in use does not redirect its input line.
    for (uint32_t other = 0; other < CHAT_CHANNELS; ++other) {
        if (other != channel && (otherFilters & Bit(other)) && ConstChatChannelIsFilter(other))
            return;
    }
    SetTarget(channel);
}

void CTab::RemoveChannel(uint32_t channel) {
    if (channel < CHAT_CHANNELS)
        SetMask(m_mask & ~Bit(channel));
}

// On true the tab has been deleted, so the caller must not touch it again.
bool CTab::Release() {
    if (m_set->Count() <= 1)
        return false;
    m_set->RemoveTab(this);
    return true;
}

void CTab::Select() { m_set->Select(this); }

// Takes 1 to 16 characters; a null name counts as length 0 and is refused like an empty one.
bool CTab::SetName(const char16_t* name) {
    const unsigned length = name ? StrLen(name) : 0;
    if (length < 1 || length > CHAT_TAB_NAME_LENGTH)
        return false;
    m_nameRaw = name;
    m_set->Context()->Notify(&IContextNotify::OnTabNameChanged, this);
    m_set->Context()->Pref().MarkDirty();
    return true;
}

void CTab::SetNotify(bool notify) {
    if (notify == GetNotify())
        return;
    // The early return above leaves only the case where the bit differs, so flipping it sets the
    // wanted value.
    m_flags ^= 1;
    m_set->Context()->Pref().MarkDirty();
    if (notify)
        return;
    // Without notify the tab counts nothing.
    if (m_unread) {
        m_unread = 0;
        m_set->Context()->Notify(&IContextNotify::OnTabUnreadChanged, this, 1u, 0u);
    }
}

// m_unread counts unread channels, not messages, and listeners hear only of the steps between none
// and some. Two channels turning unread go 0, 1, 2 with one notification at the first step;
// reading both goes 1, 0 with one at the last. A read report at 0 is ignored, so the count cannot
// wrap.
void CTab::OnChannelUnread(bool unread) {
    if (!GetNotify())
        return;
    if (unread) {
        if (m_unread++ == 0)
            m_set->Context()->Notify(&IContextNotify::OnTabUnreadChanged, this, 0u, 1u);
    } else if (m_unread && --m_unread == 0) {
        m_set->Context()->Notify(&IContextNotify::OnTabUnreadChanged, this, 1u, 0u);
    }
}

// ---- Edge table ----

void CEdgeTable::AddEdge(CTab* tab, CChannel* channel) {
    // Keeps an edge from being stored twice, which lets RemoveEdge stop at its first match in each
    // array.
    if (HasEdge(tab, channel))
        return;
    unsigned t = 0;
    // Passing equal ids puts the new edge behind the tab's earlier ones: among tab ids 3, 3, 5 a
    // new edge of tab 3 goes to position 2.
    while (t < m_byTab.Count() && m_byTab[t].tab->GetId() <= tab->GetId())
        ++t;
    m_byTab.InsertAt(t) = {tab, channel};
    unsigned c = 0;
    while (c < m_byChannel.Count() && m_byChannel[c].channel->GetId() <= channel->GetId())
        ++c;
    m_byChannel.InsertAt(c) = {tab, channel};
}

void CEdgeTable::RemoveEdge(CTab* tab, CChannel* channel) {
    for (unsigned i = 0; i < m_byTab.Count(); ++i) {
        if (m_byTab[i].tab == tab && m_byTab[i].channel == channel) {
            m_byTab.RemoveAt(i);
            break;
        }
    }
    for (unsigned i = 0; i < m_byChannel.Count(); ++i) {
        if (m_byChannel[i].tab == tab && m_byChannel[i].channel == channel) {
            m_byChannel.RemoveAt(i);
            break;
        }
    }
}

bool CEdgeTable::HasEdge(const CTab* tab, const CChannel* channel) const {
    for (const Edge& edge : m_byTab) {
        if (edge.tab == tab && edge.channel == channel)
            return true;
    }
    return false;
}

void CEdgeTable::RemoveTab(const CTab* tab) {
    // Runs backwards, because RemoveAt shifts later entries down and a forward loop would skip the
    // one after each removal.
    for (unsigned i = m_byTab.Count(); i-- > 0;) {
        if (m_byTab[i].tab == tab)
            m_byTab.RemoveAt(i);
    }
    for (unsigned i = m_byChannel.Count(); i-- > 0;) {
        if (m_byChannel[i].tab == tab)
            m_byChannel.RemoveAt(i);
    }
}

// Both arrays hold bare pointers, so the edges have to go from each of them.
void CEdgeTable::RemoveChannel(const CChannel* channel) {
    for (unsigned i = m_byTab.Count(); i-- > 0;) {
        if (m_byTab[i].channel == channel)
            m_byTab.RemoveAt(i);
    }
    for (unsigned i = m_byChannel.Count(); i-- > 0;) {
        if (m_byChannel[i].channel == channel)
            m_byChannel.RemoveAt(i);
    }
}

// index drops only on edges of this channel, as the pointer test comes first. With index 1 the
// first match lowers it to 0 and the second is returned. Callers loop from 0 until null.
CTab* CEdgeTable::GetTabOfChannel(const CChannel* channel, unsigned index) const {
    for (const Edge& edge : m_byChannel) {
        if (edge.channel == channel && index-- == 0)
            return edge.tab;
    }
    return nullptr;
}

CChannel* CEdgeTable::GetChannelOfTab(const CTab* tab, unsigned index) const {
    for (const Edge& edge : m_byTab) {
        if (edge.tab == tab && index-- == 0)
            return edge.channel;
    }
    return nullptr;
}

// ---- Tab set ----

CTab* CTabSet::AddTab(const char16_t* name, uint64_t mask, uint32_t nameText) {
    // The serial number is the tab's id, by which OnNameDecoded finds it again.
    CTab* tab = MemNew<CTab>(WldMemCategory(), this, m_context->NextSerial());
    // A null name skips this block and keeps the placeholder without a log line; an empty one is
    // logged and keeps it too.
    if (name && !tab->SetName(name)) {
        // A stored name that no tab can carry: the first characters, or the
        // placeholder.
        TString<char16_t> cut;
        if (name && *name) {
            char16_t buffer[CHAT_TAB_NAME_LENGTH + 1];
            // 17 units with the terminator, so the first 16 characters stay.
            StrCopy(buffer, name, CHAT_TAB_NAME_LENGTH + 1);
            cut = buffer;
        }
        LogPrintfA(LOG_ERROR, "Chat: a stored tab name of %s characters was %s", name && *name ? "over 16" : "no",
                   cut.Length() ? "cut" : "replaced");
        if (cut.Length())
            tab->m_nameRaw = cut;
    }
    // Set directly and not through SetMask, so a new tab is announced by OnTabAdded alone and not
    // also as a mask change.
    tab->m_mask = mask | ALWAYS_SHOWN;
    m_tabs.Add(tab);
    // Edges come before the notification and the selection, since Select marks as read the
    // channels it finds through them.
    DeriveEdges(tab);
    m_context->Notify(&IContextNotify::OnTabAdded, tab);
    m_context->Pref().MarkDirty();
    if (!m_selected)
        Select(tab);
    // Until the texts are there the tab keeps its placeholder.
    if (nameText && TextGetSource())
        TextDecodeAsync(TextEncodeStr(nameText), &CTabSet::OnNameDecoded,
                        reinterpret_cast<void*>(static_cast<uintptr_t>(tab->GetId())));
    return tab;
}

void CTabSet::OnNameDecoded(void* param, const char16_t* text) {
    CContext* context = ChatClientContext();
    // The parameter is an id and not a pointer because the tab may be gone when the text arrives;
    // Find then gives null and the text is dropped.
    CTab* tab = context ? context->Tabs().Find(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(param))) : nullptr;
    if (!tab || !text || !*text)
        return;
    // Holds 15 characters and the terminator; longer texts are logged and cut.
    char16_t name[CHAT_TAB_NAME_LENGTH];
    if (StrLen(text) > CHAT_TAB_NAME_LENGTH - 1) {
        char utf8[256];
        StrConvertWideToUtf8(utf8, text, sizeof utf8);
        LogPrintfA(LOG_ERROR, "Chat Error: Default tab name is too long \"%s\" will be trucated.", utf8);
    }
    StrCopy(name, text, CHAT_TAB_NAME_LENGTH);
    tab->SetName(name);
}

CTab* CTabSet::NewTab() {
    CTab* tab = AddTab(nullptr, NEW_TAB_MASK, CHAT_TEXT_TAB_NEW);
    // AddTab selects only when nothing is selected, so the new tab is selected here in any case.
    Select(tab);
    return tab;
}

void CTabSet::RemoveTab(CTab* tab) {
    const int index = IndexOf(tab);
    if (index < 0)
        return;
    // The selection moves while the tab still exists, so m_selected never points to a deleted one.
    // Of three tabs, removing index 1 selects index 2, and removing index 2 selects index 1;
    // removing the only tab selects none.
    if (tab == m_selected) {
        const unsigned count = m_tabs.Count();
        CTab* next = nullptr;
        if (count > 1)
            next = static_cast<unsigned>(index) + 1 < count ? m_tabs[index + 1] : m_tabs[index - 1];
        Select(next);
    }
    m_edges.RemoveTab(tab);
    m_tabs.RemoveAt(static_cast<unsigned>(index));
    // Listeners get a tab that has left the set and the edge table but is still valid memory; it
    // is deleted only after they return.
    m_context->Notify(&IContextNotify::OnTabRemoved, tab);
    m_context->Pref().MarkDirty();
    MemDelete(tab);
}

// Marks the tab's channels as read even when it was already selected; only a real change is
// announced. The notification carries the old tab, null if there was none, and the new one is
// already in m_selected.
void CTabSet::Select(CTab* tab) {
    CTab* old = m_selected;
    m_selected = tab;
    if (tab) {
        for (unsigned i = 0; CChannel* channel = m_edges.GetChannelOfTab(tab, i); ++i)
            channel->MarkRead();
    }
    if (old != tab) {
        m_context->Notify(&IContextNotify::OnTabSelected, old);
        m_context->Pref().MarkDirty();
    }
}

// Sends no notifications and marks nothing dirty; ChatPrefApply, SetDefaults and the destructor
// use it to start over or finish.
void CTabSet::Clear() {
    for (CTab* tab : m_tabs) {
        m_edges.RemoveTab(tab);
        MemDelete(tab);
    }
    m_tabs.Clear();
    m_selected = nullptr;
}

void CTabSet::SetDefaults() {
    Clear();
    filterLevel = 1;
    textSize = 1;
    width = 400;
    height = 200;
    // Added first into an empty set, so the general tab becomes the selected one.
    AddTab(nullptr, GENERAL_MASK, CHAT_TEXT_TAB_GENERAL);
    AddTab(nullptr, COMBAT_MASK, CHAT_TEXT_TAB_COMBAT);
}

CTab* CTabSet::Find(uint32_t id) const {
    for (CTab* tab : m_tabs) {
        if (tab->GetId() == id)
            return tab;
    }
    return nullptr;
}

int CTabSet::IndexOf(const CTab* tab) const {
    for (unsigned i = 0; i < m_tabs.Count(); ++i) {
        if (m_tabs[i] == tab)
            return static_cast<int>(i);
    }
    return -1;
}

bool CTabSet::IsShownByAnyTab(uint32_t channel) const {
    // Whispers are one channel number with an object for each conversation, so the masks are asked
    // instead of the edges of a single object.
    if (channel == CHAT_CHANNEL_WHISPER)
        return std::any_of(m_tabs.begin(), m_tabs.end(), [](const CTab* tab) { return tab->ShowsChannel(CHAT_CHANNEL_WHISPER); });
    CChannel* object = m_context->GetChannel(channel);
    return object && m_edges.GetTabOfChannel(object, 0);
}

bool CTabSet::IsShownBySelectedTab(uint32_t channel) const {
    if (channel == CHAT_CHANNEL_WHISPER)
        return m_selected && m_selected->ShowsChannel(CHAT_CHANNEL_WHISPER);
    CChannel* object = m_context->GetChannel(channel);
    return object && m_selected && m_edges.HasEdge(m_selected, object);
}

void CTabSet::OnChannelUnread(CChannel* channel, bool unread) {
    for (unsigned i = 0; CTab* tab = m_edges.GetTabOfChannel(channel, i); ++i)
        tab->OnChannelUnread(unread);
}

void CTabSet::OnChannelAdded(CChannel* channel) {
    (void)channel;
    // Edges that are already right are left alone, so deriving again for every tab does not count
    // an unread channel twice.
    DeriveAllEdges();
}

void CTabSet::OnChannelRemoved(CChannel* channel) { m_edges.RemoveChannel(channel); }

// Walks the static channels, the whispers and the custom channels with one index. With two
// whispers, CHAT_CHANNEL_STATIC_COUNT + 1 is whisper 1 and CHAT_CHANNEL_STATIC_COUNT + 2 is custom
// channel 0. Only differences between what the tab should show and its present edges are acted on.
void CTabSet::DeriveEdges(CTab* tab) {
    const unsigned whispers = m_context->GetWhisperCount();
    const unsigned customs = m_context->GetCustomCount();
    for (uint32_t index = 0; index < CHAT_CHANNEL_STATIC_COUNT + whispers + customs; ++index) {
        CChannel* channel = index < CHAT_CHANNEL_STATIC_COUNT ? m_context->GetChannel(index)
                            : index < CHAT_CHANNEL_STATIC_COUNT + whispers
                                ? static_cast<CChannel*>(m_context->GetWhisper(index - CHAT_CHANNEL_STATIC_COUNT))
                                : m_context->GetCustom(index - CHAT_CHANNEL_STATIC_COUNT - whispers);
        if (!channel)
            continue;
        const bool shown = tab->ShowsChannel(channel->GetChatChannel());
        const bool present = m_edges.HasEdge(tab, channel);
        if (shown && !present) {
            m_edges.AddEdge(tab, channel);
            // A channel that was unread before the tab showed it is counted now, as its earlier
            // report did not reach this tab.
            if (channel->IsUnread())
                tab->OnChannelUnread(true);
            if (tab == m_selected)
                channel->MarkRead();
        } else if (!shown && present) {
            m_edges.RemoveEdge(tab, channel);
        }
    }
}

void CTabSet::DeriveAllEdges() {
    for (CTab* tab : m_tabs)
        DeriveEdges(tab);
}

void CTabSet::SetGuildsAsOne(bool on) {
    // Set before deriving, because ShowsChannel reads it for every channel.
    m_guildsAsOne = on;
    DeriveAllEdges();
}

}  // namespace ChatClient
