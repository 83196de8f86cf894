#pragma once
// The chat window's tabs: each shows a set of chat channels (a 64-bit mask,
// bit n for channel n) and sends its input line to a target channel. The
// edge table records which tab shows which channel object; the tab set owns
// the tabs, the edge table and the selection, answers the context's
// ITabView and keeps the tabs, options and window size in the preference
// chunk 'chat' (CtCliPref.h).
//
//   CTabSet& tabs = ChatClientContext()->Tabs();
//   CTab* tab = tabs.NewTab(u"Trade", (1ull << CHAT_CHANNEL_MAP));
//   tab->AddChannel(CHAT_CHANNEL_LOCAL);     // shown, and the target
//
// Client context thread only.

#include <cstdint>

#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"
#include "Vara/Chat/ChatConst.h"

namespace ChatClient {

constexpr unsigned CHAT_TAB_NAME_LENGTH = 16;
// The most tabs the preference chunk keeps.
constexpr unsigned CHAT_TABS_STORED = 5;
// Texts of the default tabs' names and of a new tab's.
constexpr uint32_t CHAT_TEXT_TAB_GENERAL = 48351;
constexpr uint32_t CHAT_TEXT_TAB_COMBAT = 49447;
constexpr uint32_t CHAT_TEXT_TAB_NEW = 18134;

class CChannel;
class CContext;
class CTabSet;

class CTab {
public:
    CTab(CTabSet* set, uint32_t id) : m_set(set), m_id(id) {}

    uint32_t GetId() const { return m_id; }
    const TString<char16_t>& GetNameRaw() const { return m_nameRaw; }
    bool IsSelected() const;
    bool HasUnread() const { return m_unread != 0; }
    bool GetNotify() const { return m_flags & 1; }
    // The i-th channel object the tab shows, or null.
    CChannel* GetChannel(unsigned index) const;
    // False (nothing changed) for a channel the client cannot send to or a
    // dynamic one.
    bool SetTarget(uint32_t channel);
    uint32_t GetTarget() const { return m_target; }
    // A whisper conversation as the target (41); a static channel goes
    // through SetTarget.
    bool SetTargetChannel(CChannel* channel);
    CChannel* GetTargetDynamic() const { return m_targetDynamic; }
    CChannel* GetTargetChannel() const;
    uint64_t GetMask() const { return m_mask; }
    bool ShowsChannel(uint32_t channel) const;
    void AddChannel(uint32_t channel);
    void RemoveChannel(uint32_t channel);
    void SetMask(uint64_t mask);
    // Destroys the tab unless it is the only one (false then).
    bool Release();
    void Select();
    // False for an empty name or one longer than CHAT_TAB_NAME_LENGTH.
    bool SetName(const char16_t* name);
    void SetNotify(bool notify);

private:
    friend class CTabSet;
    void OnChannelUnread(bool unread);

    CTabSet* m_set;
    uint32_t m_id;
    TString<char16_t> m_nameRaw = u"<<tab>>";
    uint32_t m_target = CHAT_CHANNEL_LOCAL;
    CChannel* m_targetDynamic = nullptr;
    uint64_t m_mask = (1ull << CHAT_CHANNEL_FEEDBACK) | (1ull << CHAT_CHANNEL_GOD);
    uint32_t m_unread = 0;
    uint32_t m_flags = 1;
};

// Which tab shows which channel object: the same edges kept sorted by tab
// and by channel.
class CEdgeTable {
public:
    void AddEdge(CTab* tab, CChannel* channel);
    void RemoveEdge(CTab* tab, CChannel* channel);
    bool HasEdge(const CTab* tab, const CChannel* channel) const;
    void RemoveTab(const CTab* tab);
    void RemoveChannel(const CChannel* channel);
    // The i-th match, or null.
    CTab* GetTabOfChannel(const CChannel* channel, unsigned index) const;
    CChannel* GetChannelOfTab(const CTab* tab, unsigned index) const;
    unsigned Count() const { return m_byTab.Count(); }

private:
    struct Edge {
        CTab* tab;
        CChannel* channel;
    };
    TArray<Edge> m_byTab{32};
    TArray<Edge> m_byChannel{32};
};

class CTabSet {
public:
    explicit CTabSet(CContext* context) : m_context(context) {}
    ~CTabSet() { Clear(); }
    CTabSet(const CTabSet&) = delete;
    CTabSet& operator=(const CTabSet&) = delete;

    // A tab showing the mask (Feedback and God always) named name, added
    // and selected when none is. nameText: a coded name decoded later.
    CTab* AddTab(const char16_t* name, uint64_t mask, uint32_t nameText = 0);
    // The context's new tab (text 18134: the combat, Info and contacts
    // channels), selected.
    CTab* NewTab();
    // Removes and destroys a tab: the next one (the previous when it was
    // the last) is selected first when it was the selected one.
    void RemoveTab(CTab* tab);
    void Select(CTab* tab);
    void Clear();
    // The two default tabs, with the default options.
    void SetDefaults();

    unsigned Count() const { return m_tabs.Count(); }
    CTab* Get(unsigned index) const { return index < m_tabs.Count() ? m_tabs[index] : nullptr; }
    CTab* Find(uint32_t id) const;
    int IndexOf(const CTab* tab) const;
    CTab* Selected() const { return m_selected; }
    const CEdgeTable& Edges() const { return m_edges; }
    CContext* Context() const { return m_context; }

    bool IsShownByAnyTab(uint32_t channel) const;
    bool IsShownBySelectedTab(uint32_t channel) const;

    // A channel became unread or read; a channel object came or goes.
    void OnChannelUnread(CChannel* channel, bool unread);
    void OnChannelAdded(CChannel* channel);
    void OnChannelRemoved(CChannel* channel);
    // The tab's edges after its mask or the channels changed.
    void DeriveEdges(CTab* tab);
    void DeriveAllEdges();

    void SetGuildsAsOne(bool on);
    bool GuildsAsOne() const { return m_guildsAsOne; }

    // The window's options the chunk keeps.
    uint32_t filterLevel = 1;
    uint32_t textSize = 1;
    uint32_t width = 400;
    uint32_t height = 200;

    // Decoded names of tabs created from a text (found by serial id).
    static void OnNameDecoded(void* param, const char16_t* text);

private:
    CContext* m_context;
    TArray<CTab*> m_tabs{64};
    CEdgeTable m_edges;
    CTab* m_selected = nullptr;
    bool m_guildsAsOne = false;
};

// The chat channel mask of a pack mask and back (channels 12, 14 and 15
// have no pack bit).
uint64_t ChatMaskFromPack(uint64_t packMask);
uint64_t ChatMaskToPack(uint64_t mask);

}  // namespace ChatClient
