#pragma once
// The chat log: the lines of one chat tab, rebuilt from the chat context's
// channels (each keeps its last 100 lines) whenever the tab or a display
// option changes, and followed line by line as they arrive. The main log
// (no style 0x200) is a scroll view the player reads and clicks in, kept at
// its end while it is there; the overlay log (style 0x200) is a plain list
// at the bottom, without mouse input, whose lines fade out between 45 and
// 65 seconds and then go. A log holds at most 200 lines: the oldest makes
// room.
//
//   CtlCreateParam param = {static_cast<IChatLogOwner*>(this), 0};
//   FrameCreate(window, 0x100, 2, ChatLogProc, &param);
//   ChatLogGet(frame)->SetTab(ChatClientContext()->Tabs().Selected());
//
// Each line (ChatLogEntry) shows its text in a data-link text control.
// Client context thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Basics/StrGuid.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Controls/CtlInstance.h"
#include "Vara/Chat/Cli/CtCliContext.h"

namespace Ui {

constexpr unsigned CHAT_LOG_LINES_MAX = 200;
constexpr uint32_t CHAT_LOG_STYLE_OVERLAY = 0x200;
enum ChatLogChild : uint32_t {
    CHAT_LOG_CHILD_LIST = 0,
    // The user menu a right click on a user's link in a line opens.
    CHAT_LOG_CHILD_USER_MENU = 5,
};
// Seconds an overlay line stays fully shown, and when it has gone.
constexpr float CHAT_LOG_FADE_START = 45.0f;
constexpr float CHAT_LOG_FADE_END = 65.0f;
// The code an owner answers with the main log's text left.
constexpr uint32_t CHAT_LOG_VALUE_TEXT_LEFT = 3;

class IChatLogOwner {
public:
    virtual float GetValue(uint32_t code) = 0;

protected:
    ~IChatLogOwner() = default;
};

// The opacity of an overlay line of that age in seconds (0 once gone).
float ChatLogLineOpacity(float ageSeconds);

void ChatLogProc(const FrameMsgHeader* hdr, void* in, void* out);
void ChatLogEntryProc(const FrameMsgHeader* hdr, void* in, void* out);

class ChatLog final : public CtlInstanceBase, private ChatClient::IContextNotify {
public:
    static constexpr FrameProc FRAME_PROC = ChatLogProc;

    ChatLog();
    ~ChatLog();

    void SetTab(ChatClient::CTab* tab);
    ChatClient::CTab* GetTab() const { return m_tab; }
    // Overlay: the list's screen x; main: the page's x in the list's terms.
    float GetTextLeft() const;
    unsigned GetLineCount() const { return m_lines.Count(); }
    // The line frames, oldest first.
    uint32_t GetLine(unsigned index) const;
    bool IsOverlay() const { return FrameTestStyles(m_frameId, CHAT_LOG_STYLE_OVERLAY) != 0; }
    // The line list (the scroll view's page in the main log) and the view.
    uint32_t List() const { return m_list; }
    uint32_t View() const { return m_view; }
    void ScrollToEnd();
    bool IsAtEnd() const;
    void Rebuild();

    // A line frame went (its destroy tells the log).
    void OnLineGone(uint32_t childCode);
    // The user menu on the user at the pointer (the main log's); its frame
    // or 0 when it had nothing to show.
    uint32_t OpenUserMenu(const Guid& userId);
    // The screen rect of a link in the newest line shown in the log's view
    // whose text holds piece: the first live link whose own text holds it
    // (a user's name, an item's, a skin's), else the line's first user
    // link. False when no line on the screen holds piece with such a link
    // in its shown part.
    bool FindLink(const char16_t* piece, Rect2f* screen) const;

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void AddLine(const ChatClient::CChannel* channel, const ChatClient::CLine& line);
    // AddLine for a line whose text was found valid.
    void AddCheckedLine(const ChatClient::CChannel* channel, const ChatClient::CLine& line);

    // ChatClient::IContextNotify
    void OnLineAdded(ChatClient::CChannel* channel, const ChatClient::CLine& line) override;
    void OnOption0Changed(uint32_t newValue) override;
    void OnOption2Changed(uint32_t, uint32_t) override { Rebuild(); }
    void OnOption3Changed(uint32_t, uint32_t) override { Rebuild(); }
    void OnDisplayTypeColorChanged(uint32_t, uint32_t) override { Rebuild(); }
    void OnTextSizeChanged(uint32_t, uint32_t) override { Rebuild(); }
    void OnTabMaskChanged(ChatClient::CTab* tab, uint64_t, uint64_t) override {
        if (tab == m_tab)
            Rebuild();
    }
    void OnChannelChanged(ChatClient::CChannel* channel) override;
    void OnTabRemoved(ChatClient::CTab* tab) override {
        if (tab == m_tab)
            SetTab(nullptr);
    }

    ChatClient::CTab* m_tab = nullptr;
    uint32_t m_view = 0;
    uint32_t m_list = 0;
    uint32_t m_nextLine = 1;
    TArray<uint32_t> m_lines;  // child codes, oldest first
    // While the list is cleared the lines go all together: they are only
    // counted, and the count must come to all of them.
    bool m_clearing = false;
    unsigned m_cleared = 0;
    bool m_wasAtEnd = true;
};

ChatLog* ChatLogGet(uint32_t frameId);
// FindLink in the chat window's log that is shown: the main log, else
// the overlay.
bool ChatWindowFindLink(uint32_t windowFrame, const char16_t* piece, Rect2f* screen);

class ChatLogEntry final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = ChatLogEntryProc;

    // False when the line has nothing to show (no valid text).
    bool SetMessage(const ChatClient::CChannel* channel, const ChatClient::CLine& line);
    bool IsVisible() const { return m_visible; }
    uint32_t Text() const;
    FileTime GetTime() const { return m_time; }

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    ChatLog* m_log = nullptr;
    FileTime m_time = 0;
    bool m_visible = false;
};

ChatLogEntry* ChatLogEntryGet(uint32_t frameId);

}  // namespace Ui
