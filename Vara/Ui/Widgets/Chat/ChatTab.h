#pragma once
// The chat window's tab bar (child 1): the options button (child 0, which
// opens the chat options panel as child 1), one button per chat tab in the
// chat context's order (child code = tab id + 2) and the new-tab button
// (100005, enabled while fewer than five tabs exist; a new tab opens its
// options menu at once, its name selected). When the bar is too
// narrow for every button, buttons go from the end, or from the front when
// the selected tab is the last, until one is left; the tab-list button
// (100003) then shows, which opens the tab list (100004). A tab button
// selects its tab on a left press and closes it on a right one; the
// selected tab's button shows its close button (child 1) while more than
// one tab exists, and its options button (child 2), which opens the tab
// options menu (child 3). A popup's button is disabled while it is open.
//
// Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Engine/Frame/FrameContent.h"
#include "Vara/Chat/Cli/CtCliContext.h"
#include "Vara/Ui/Widgets/ContextMenu/CmInt.h"

namespace Ui {

enum ChatTabBarChild : uint32_t {
    CHAT_TAB_BAR_CHILD_OPTIONS = 0,
    CHAT_TAB_BAR_CHILD_OPTIONS_PANEL = 1,
    CHAT_TAB_BAR_CHILD_LIST = 100003,
    CHAT_TAB_BAR_CHILD_TAB_LIST = 100004,
    CHAT_TAB_BAR_CHILD_NEW = 100005,
    CHAT_TAB_BAR_CHILD_NEW_POPUP = 100006,
};
constexpr uint32_t CHAT_TAB_CODE_FIRST = 2;
constexpr unsigned CHAT_TABS_MAX = 5;
enum ChatTabButtonChild : uint32_t {
    CHAT_TAB_BUTTON_CHILD_NAME = 0,
    CHAT_TAB_BUTTON_CHILD_CLOSE = 1,
    CHAT_TAB_BUTTON_CHILD_OPTIONS = 2,
    CHAT_TAB_BUTTON_CHILD_MENU = 3,
};
constexpr uint32_t CHAT_POPUP_STYLE = 277;
constexpr int CHAT_POPUP_DEPTH = 10;
constexpr uint32_t CHAT_TEXT_NEW_TAB_TOOLTIP = 185889;
constexpr uint32_t CHAT_TEXT_TAB_LIST_TOOLTIP = 46985;
constexpr uint32_t CHAT_TEXT_OPTIONS_TOOLTIP = 185291;
constexpr uint32_t CHAT_TEXT_TAB_OPTIONS_TOOLTIP = 185290;

void ChatTabBarProc(const FrameMsgHeader* hdr, void* in, void* out);
void ChatTabButtonProc(const FrameMsgHeader* hdr, void* in, void* out);
void ChatTabListMenuProc(const FrameMsgHeader* hdr, void* in, void* out);

// Which of the buttons (widths in order, the selected one's index) stay
// in the room: a flag per button.
void ChatTabBarFit(const float* widths, unsigned count, int selected, float room, bool* shown);

class ChatTabButton final : public CtlInstanceBase, private ChatClient::IContextNotify {
public:
    static constexpr FrameProc FRAME_PROC = ChatTabButtonProc;

    ChatTabButton();
    ~ChatTabButton();
    void SetTab(ChatClient::CTab* tab);
    ChatClient::CTab* GetTab() const { return m_tab; }
    void Refresh();
    // Opens the tab options menu for the tab (child 3); its frame, or 0.
    uint32_t OpenTabOptions();

    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void SetName();
    void OnTabAdded(ChatClient::CTab*) override { Refresh(); }
    void OnTabRemoved(ChatClient::CTab* tab) override;
    void OnTabSelected(ChatClient::CTab*) override { Refresh(); }
    void OnTabNameChanged(ChatClient::CTab* tab) override {
        if (tab == m_tab)
            SetName();
    }
    void OnTabUnreadChanged(ChatClient::CTab* tab, uint32_t, uint32_t) override {
        if (tab == m_tab)
            SetName();
    }

    ChatClient::CTab* m_tab = nullptr;
    bool m_hover = false;
};

ChatTabButton* ChatTabButtonGet(uint32_t frameId);

class ChatTabBar final : public CtlInstanceBase, private ChatClient::IContextNotify {
public:
    static constexpr FrameProc FRAME_PROC = ChatTabBarProc;

    ChatTabBar();
    ~ChatTabBar();
    uint32_t ButtonOf(const ChatClient::CTab* tab) const;
    // Opens the options panel (child 1) or the tab list (100004) as the
    // buttons do; the popup's frame, or 0.
    uint32_t OpenOptionsPanel();
    uint32_t OpenTabList();

    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void AddButton(ChatClient::CTab* tab);
    void EnableButtons();
    void OnTabAdded(ChatClient::CTab* tab) override;
    void OnTabRemoved(ChatClient::CTab* tab) override;
    void OnTabSelected(ChatClient::CTab*) override {
        FrameInvalidateArrange(m_frameId);
        FrameInvalidate(m_frameId);
    }
};

ChatTabBar* ChatTabBarGet(uint32_t frameId);

// The tab list: an entry per tab by name; a click selects that tab and
// closes the list.
class ChatTabListMenu final : public CtlInstanceBase, private IContextMenuEntryNotify {
public:
    static constexpr FrameProc FRAME_PROC = ChatTabListMenuProc;
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;
    void Choose(uint32_t code) { OnEntryClick(code); }

private:
    void OnEntryHover(uint32_t, bool) override {}
    void OnEntryClick(uint32_t code) override;
};

ChatTabListMenu* ChatTabListMenuGet(uint32_t frameId);

}  // namespace Ui
