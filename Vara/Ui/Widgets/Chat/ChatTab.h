#pragma once
// The chat window's tab bar (child 1): one button per chat tab in the chat
// context's order (child code = tab id + 2) and the new-tab button
// (100005, enabled while fewer than five tabs exist). When the bar is too
// narrow for every button, buttons go from the end, or from the front when
// the selected tab is the last, until one is left; the tab-list button
// (100003) then shows. A tab button selects its tab on a left press and
// closes it on a right one; the selected tab's button shows its close
// button (child 1) while more than one tab exists.
//
// Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Engine/Frame/FrameContent.h"
#include "Vara/Chat/Cli/CtCliContext.h"

namespace Ui {

enum ChatTabBarChild : uint32_t {
    CHAT_TAB_BAR_CHILD_OPTIONS = 0,
    CHAT_TAB_BAR_CHILD_LIST = 100003,
    CHAT_TAB_BAR_CHILD_NEW = 100005,
};
constexpr uint32_t CHAT_TAB_CODE_FIRST = 2;
constexpr unsigned CHAT_TABS_MAX = 5;
enum ChatTabButtonChild : uint32_t {
    CHAT_TAB_BUTTON_CHILD_NAME = 0,
    CHAT_TAB_BUTTON_CHILD_CLOSE = 1,
};
constexpr uint32_t CHAT_TEXT_NEW_TAB_TOOLTIP = 185889;
constexpr uint32_t CHAT_TEXT_TAB_LIST_TOOLTIP = 46985;

void ChatTabBarProc(const FrameMsgHeader* hdr, void* in, void* out);
void ChatTabButtonProc(const FrameMsgHeader* hdr, void* in, void* out);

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

}  // namespace Ui
