#pragma once
// The tab options menu: the popup of a tab button's options button, which
// edits one chat tab. The name edit (at most 15 characters reach the tab),
// the alert check box, and the channels as check-box rows: the main list
// on the left, and on the right the sub-list of the expanded group
// (Combat 1, Guild 16, Info 23). Every change goes straight to the tab.
//
//   const uint32_t menu = FrameCreate(button, 277, 3, ChatMenuTabOptionsProc, nullptr);
//   ChatMenuTabOptionsGet(menu)->SetTab(tab);
//
// The file also holds the combat channels' UI colour slots and the stacked
// arrangement of a frame list's items that other panels reuse.
//
// Client context thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Text/TextFormat.h"
#include "Vara/Chat/Cli/CtCliContext.h"

namespace Ui {

enum ChatTabOptionsChild : uint32_t {
    CHAT_TAB_OPTIONS_CHILD_NAME = 0,
    CHAT_TAB_OPTIONS_CHILD_ALERT = 1,
    CHAT_TAB_OPTIONS_CHILD_VSEPARATOR = 2,
    CHAT_TAB_OPTIONS_CHILD_HSEPARATOR = 3,
    CHAT_TAB_OPTIONS_CHILD_MAIN = 4,
    CHAT_TAB_OPTIONS_CHILD_SUB = 5,
    CHAT_TAB_OPTIONS_CHILD_SEPARATOR = 9,
};
enum ChatTabOptionsRowChild : uint32_t {
    CHAT_TAB_ROW_CHILD_CHECK = 0,
    CHAT_TAB_ROW_CHILD_TEXT = 1,
    CHAT_TAB_ROW_CHILD_EXPAND = 2,
};
// No channel (a row without one, no expanded group).
constexpr uint32_t CHAT_TAB_OPTIONS_NO_CHANNEL = 42;
// Headings and separators of the lists take codes from here up.
constexpr uint32_t CHAT_TAB_OPTIONS_FIRST_LIST_CODE = 81;
// The name edit's buffer: a name reaches the tab with one character less.
constexpr unsigned CHAT_TAB_OPTIONS_NAME_CHARS = 16;
constexpr uint32_t CHAT_TEXT_TAB_ALERT = 230314;
constexpr uint32_t CHAT_UI_COLOR_SLOT_NONE = 14;

// The label of a channel's row (coded, into buffer); a channel without a
// row asserts and gives an empty text.
TextCoded ChatTabOptionsChannelLabel(uint32_t channel, TArray<char16_t>* buffer);
// The UI colour slot of a combat channel (CHAT_UI_COLOR_SLOT_NONE: none).
uint32_t ChatChannelUiColorSlot(uint32_t channel);
// A frame list's arrange and measure: the items top to bottom at the
// list's width, 5 units apart.
void ChatStackListItems(const TArray<uint32_t>& items, const FrameArrangeRecord& record);
void ChatStackListMeasure(const TArray<uint32_t>& items, FrameMeasureRecord* record);

void ChatMenuTabOptionsProc(const FrameMsgHeader* hdr, void* in, void* out);
void ChatTabOptionsRowProc(const FrameMsgHeader* hdr, void* in, void* out);

// What a row tells the menu.
class IChatTabOptionsRowOwner {
public:
    virtual void OnChannelToggled(uint32_t channel, bool checked) = 0;
    virtual void OnRowExpanded(uint32_t rowFrame, uint32_t channel) = 0;

protected:
    ~IChatTabOptionsRowOwner() = default;
};

class ChatTabOptionsRow final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = ChatTabOptionsRowProc;

    void SetChannel(uint32_t channel, bool checked);
    void SetExpanded(bool expanded);
    uint32_t GetChannel() const { return m_channel; }
    bool IsChecked() const { return m_checked; }
    bool IsExpanded() const { return m_expanded; }

    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    IChatTabOptionsRowOwner* Owner() const { return static_cast<IChatTabOptionsRowOwner*>(m_notifyTarget); }

    uint32_t m_channel = CHAT_TAB_OPTIONS_NO_CHANNEL;
    bool m_checked = false;
    bool m_expanded = false;
};

ChatTabOptionsRow* ChatTabOptionsRowGet(uint32_t frameId);

class ChatMenuTabOptions final : public CtlInstanceBase,
                                 private IChatTabOptionsRowOwner,
                                 private ChatClient::IContextNotify {
public:
    static constexpr FrameProc FRAME_PROC = ChatMenuTabOptionsProc;

    ~ChatMenuTabOptions();
    void SetTab(ChatClient::CTab* tab);
    ChatClient::CTab* GetTab() const { return m_tab; }
    // The group whose sub-list shows (CHAT_TAB_OPTIONS_NO_CHANNEL: none).
    uint32_t GetExpandedChannel() const { return m_expanded; }
    // The row of a channel in the main or the sub-list, or 0.
    uint32_t MainRow(uint32_t channel) const;
    uint32_t SubRow(uint32_t channel) const;

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void AddRow(uint32_t list, uint32_t channel);
    void AddHeading(uint32_t list, uint32_t text);
    void AddSeparator(uint32_t list);
    void ShowSubList(uint32_t channel);
    void OnChannelToggled(uint32_t channel, bool checked) override;
    void OnRowExpanded(uint32_t rowFrame, uint32_t channel) override;
    void OnTabNameChanged(ChatClient::CTab* tab) override;
    void OnTabRemoved(ChatClient::CTab* tab) override;
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }

    ChatClient::CTab* m_tab = nullptr;
    bool m_listening = false;
    uint32_t m_expanded = CHAT_TAB_OPTIONS_NO_CHANNEL;
    uint32_t m_subList = CHAT_TAB_OPTIONS_NO_CHANNEL;
    bool m_renaming = false;
    uint32_t m_nextCode = CHAT_TAB_OPTIONS_FIRST_LIST_CODE;
};

ChatMenuTabOptions* ChatMenuTabOptionsGet(uint32_t frameId);

}  // namespace Ui
