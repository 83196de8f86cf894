#pragma once
// The chat window of the gameplay screen and its input line.
//
// ChatWindowProc (gameplay child 10) owns the toggle button (child 0), the
// two logs of the selected tab (2 main, 3 overlay), the input line (4) and,
// until the player first uses the chat, the hint (5). The player moves it by
// its top strip and resizes it by the grip (270-550 × 190-480 units); its
// size and whether it lies in the upper half of the screen are kept with
// the chat preferences. Its parts fade with the chat's active fade (A), the
// input's focus fade (I) and the interface's hide fade of hidable frame 4:
// with V = 1 − hide, M = max(A, I), S = M²: toggle and hint V, input line
// min(V, M), main log min(V, S), overlay log min(V, 1 − S).
//
// ChatInputLine (child 4) sends the typed line to the selected tab's
// target through the chat context, switches the target by its own slash
// commands (/p, /g1, /w ...), hands other slash commands to the command
// processor, recalls earlier lines (Up, Down), keeps chat links as single
// tokens while editing and keeps the unsent text with the chat context
// when it goes.
//
// Client context thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Basics/String.h"
#include "Engine/Controls/CtlInstance.h"
#include "Vara/Chat/Cli/CtCliContext.h"
#include "Vara/Ui/Services/AnimController/AcController.h"
#include "Vara/Ui/Widgets/Chat/ChatLog.h"
#include "Vara/Ui/Widgets/Chat/ChatMenuTarget.h"
#include "Vara/World/Input/IbContext.h"

class CtlDataLinkObject;

namespace Ui {

enum ChatWindowChild : uint32_t {
    CHAT_WINDOW_CHILD_TOGGLE = 0,
    CHAT_WINDOW_CHILD_TAB_BAR = 1,
    CHAT_WINDOW_CHILD_LOG = 2,
    CHAT_WINDOW_CHILD_OVERLAY = 3,
    CHAT_WINDOW_CHILD_INPUT = 4,
    CHAT_WINDOW_CHILD_HINT = 5,
};
enum ChatInputChild : uint32_t {
    CHAT_INPUT_CHILD_TARGET = 0,
    CHAT_INPUT_CHILD_RECIPIENT = 1,
    CHAT_INPUT_CHILD_EDIT = 2,
    CHAT_INPUT_CHILD_MENU = 3,
};
// The window's notifications to the gameplay scene: placement saved (3),
// input focus (6, value 1 focused).
constexpr uint32_t CHAT_WINDOW_NOTIFY_PLACED = 3;
constexpr uint32_t CHAT_WINDOW_NOTIFY_INPUT_FOCUS = 6;

constexpr float CHAT_WINDOW_WIDTH_MIN = 270, CHAT_WINDOW_WIDTH_MAX = 550;
constexpr float CHAT_WINDOW_HEIGHT_MIN = 190, CHAT_WINDOW_HEIGHT_MAX = 480;
constexpr unsigned CHAT_SEND_CHARS_MAX = 200;
constexpr unsigned CHAT_RECIPIENT_CHARS_MAX = 72;

// The input actions of the chat.
constexpr uint32_t CHAT_ACTION_TOGGLE = 63;
constexpr uint32_t CHAT_ACTION_COMMAND = 64;
constexpr uint32_t CHAT_ACTION_FOCUS = 65;
constexpr uint32_t CHAT_ACTION_REPLY = 66;

// The hidable frame of the chat and the animation values of its fades.
constexpr uint32_t CHAT_HIDABLE_FRAME = 4;
constexpr uint32_t CHAT_ANIM_ACTIVE = 3;
constexpr uint32_t CHAT_ANIM_INPUT = 4;

// Texts.
constexpr uint32_t CHAT_TEXT_HINT = 49520;
constexpr uint32_t CHAT_TEXT_TARGET_LABEL = 47701;
constexpr uint32_t CHAT_TEXT_NO_REPLY = 53947;
constexpr uint32_t CHAT_TEXT_TOGGLE_TOOLTIP = 47291;
constexpr uint32_t CHAT_TEXT_TARGET_TOOLTIP = 56783;

struct ChatFades {
    float toggle, tabBar, input, log, overlay, hint, background;
};
// The opacities of the window's parts for fades A (active), I (input) and
// the hide fade.
ChatFades ChatWindowFades(float active, float input, float hide);
// The window's hit code for a point: 5 / 4 the grip (bottom-right when the
// window lies near the top, else top-right), 11 the top strip, else 0.
uint32_t ChatWindowHitTest(Coord2f point, Coord2f size, bool nearTop);
// Whether a window with its bottom edge at y0 and height h lies near the
// top of a screen H high (more room below it than above it).
bool ChatWindowIsNearTop(float y0, float h, float screenHeight);
Coord2f ChatWindowClampSize(Coord2f size);

// The line to send: the edit's text with every link token as its chat code
// "[&...]"; a link that would take the line to 200 characters or more is
// replaced by "."; a private-use character without a link is left out.
class IChatLinkTokens {
public:
    virtual const char16_t* FindCode(char16_t token) const = 0;

protected:
    ~IChatLinkTokens() = default;
};
void ChatExpandLine(const char16_t* text, const IChatLinkTokens& tokens, TString<char16_t>* out);

// The slash commands the input line handles itself (ids 37-51), or 0.
uint32_t ChatInputLineCommand(const char16_t* text, unsigned count);

void ChatWindowProc(const FrameMsgHeader* hdr, void* in, void* out);
void ChatInputLineProc(const FrameMsgHeader* hdr, void* in, void* out);
void ChatToggleButtonProc(const FrameMsgHeader* hdr, void* in, void* out);

class IChatWindowChild {
public:
    virtual void OnLayoutChanged() = 0;
    virtual void OnInputFocus(bool focused) = 0;

protected:
    ~IChatWindowChild() = default;
};

class ChatInputLine final : public CtlInstanceBase,
                            private ChatClient::IContextNotify,
                            private InputBinding::IContextNotify,
                            private IChatLinkTokens,
                            private IChatTargetMenuOwner {
public:
    static constexpr FrameProc FRAME_PROC = ChatInputLineProc;

    ChatInputLine();
    ~ChatInputLine();

    uint32_t Edit() const { return FrameGetChild(m_frameId, CHAT_INPUT_CHILD_EDIT); }
    uint32_t Recipient() const { return FrameGetChild(m_frameId, CHAT_INPUT_CHILD_RECIPIENT); }
    uint32_t TargetButton() const { return FrameGetChild(m_frameId, CHAT_INPUT_CHILD_TARGET); }
    // Enter: sends the edit's line.
    void Send();
    // A chat link: a token in the edit standing for its code.
    void InsertLink(const char16_t* code, CtlDataLinkObject* object);
    void InsertText(const char16_t* text);
    void FocusEdit();
    bool StartNewWhisper() override;
    void RefreshLabel();
    // The target button's menu (child 3), opened over the button.
    uint32_t OpenTargetMenu();
    unsigned GetTokenCount() const { return m_tokens.Count(); }
    bool IsFocused() const { return m_focused; }

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    struct Token {
        char16_t token;
        TString<char16_t> code;
        CtlDataLinkObject* object;
    };
    const char16_t* FindCode(char16_t token) const override;
    void DropToken(char16_t token);
    void SetFonts();
    bool HandleCommand(uint32_t command);
    void SetTarget(uint32_t channel);
    void Reply();
    // IChatTargetMenuOwner
    void SetTargetChannel(uint32_t channel) override { SetTarget(channel); }
    void SetTargetChannelObject(ChatClient::CChannel* channel) override;
    void OnEditNotify(const FrameNotifyRecord& notice);
    void OnRecipientNotify(const FrameNotifyRecord& notice);
    void UpdateFocus();

    // ChatClient::IContextNotify
    void OnFocusRequested() override { FocusEdit(); }
    // A link another panel puts into chat: a token in the edit.
    void OnInsertText(const char16_t* text) override { InsertLink(text, nullptr); }
    void OnTabSelected(ChatClient::CTab*) override { RefreshLabel(); }
    void OnTabTargetChanged(ChatClient::CTab* tab, uint32_t, uint32_t) override;
    void OnDisplayTypeColorChanged(uint32_t, uint32_t) override { RefreshLabel(); }
    void OnTextSizeChanged(uint32_t, uint32_t) override { SetFonts(); }
    void OnChannelChanged(ChatClient::CChannel*) override { RefreshLabel(); }
    // InputBinding::IContextNotify
    void OnActionActivate(uint32_t action) override;

    TArray<Token> m_tokens;
    bool m_focused = false;
    bool m_fragmentSaved = false;
};

ChatInputLine* ChatInputLineGet(uint32_t frameId);

class ChatWindow final : public CtlInstanceBase,
                         private ChatClient::IContextNotify,
                         private IAnimControllerNotify,
                         private IChatLogOwner,
                         private IChatWindowChild {
public:
    static constexpr FrameProc FRAME_PROC = ChatWindowProc;

    ChatWindow();
    ~ChatWindow();

    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }
    void ApplyFades();
    void SavePlacement();

    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void Draw();
    // IChatLogOwner
    float GetValue(uint32_t code) override;
    // IChatWindowChild
    void OnLayoutChanged() override { FrameInvalidateArrange(m_frameId); }
    void OnInputFocus(bool focused) override;
    // ChatClient::IContextNotify
    void OnTabSelected(ChatClient::CTab* oldTab) override;
    void OnOption0Changed(uint32_t active) override;
    void OnHintDismissed() override { FrameDestroyIfValid(Child(CHAT_WINDOW_CHILD_HINT)); }
    // IAnimControllerNotify
    void OnChatFade(float, float) override { ApplyFades(); }
    void OnHidableFrame(uint32_t) override { ApplyFades(); }

    float m_backgroundOpacity = 0;
    bool m_sizeTold = false;
};

ChatWindow* ChatWindowGet(uint32_t frameId);
// Told the window's size when it is first laid out (opened) and whenever a
// move or resize by the player keeps a new one (null: nobody).
void ChatWindowSetSizeHook(void (*hook)(uint32_t width, uint32_t height, bool opened));

class ChatToggleButton final : public CtlInstanceBase,
                               private ChatClient::IContextNotify,
                               private InputBinding::IContextNotify,
                               private IAnimControllerNotify {
public:
    static constexpr FrameProc FRAME_PROC = ChatToggleButtonProc;
    static constexpr float SIZE = 20;
    static constexpr float FLASH_SECONDS = 0.25f;

    ChatToggleButton();
    ~ChatToggleButton();

    bool IsHighlighted() const { return m_highlight; }
    uint32_t GetFlashCount() const { return m_flashes; }

    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    // ChatClient::IContextNotify
    void OnLineAdded(ChatClient::CChannel* channel, const ChatClient::CLine& line) override;
    void OnTabSelected(ChatClient::CTab* oldTab) override;
    void OnOption0Changed(uint32_t active) override;
    // InputBinding::IContextNotify
    void OnActionActivate(uint32_t action) override;
    // IAnimControllerNotify
    void OnHidableFrame(uint32_t) override;

    bool m_highlight = false;
    bool m_hover = false;
    uint32_t m_flashes = 0;
};

ChatToggleButton* ChatToggleButtonGet(uint32_t frameId);

}  // namespace Ui
