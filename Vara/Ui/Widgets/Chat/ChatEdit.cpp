// The chat window, its toggle button and its input line.

#include "Vara/Ui/Widgets/Chat/ChatEdit.h"

#include <algorithm>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Chat/ChatConst.h"
#include "Vara/Chat/Cli/CtCliCommand.h"
#include "Vara/Const/ConstChat.h"
#include "Vara/Ui/Controls/CtlEditBox.h"
#include "Vara/Ui/Controls/CtlTextDataLink.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Ui/Widgets/Chat/ChatInt.h"
#include "Vara/Ui/Widgets/Chat/ChatTab.h"

namespace Ui {

namespace {

// The boxes draw no plate of their own: the line draws their well (and,
// while one has the keys, the target's colour band over it).
constexpr uint32_t EDIT_STYLES = 0x202030 | CTL_EDIT_BOX_STYLE_NO_BACKGROUND;
constexpr uint32_t RECIPIENT_STYLES = 0x802030 | CTL_EDIT_BOX_STYLE_NO_BACKGROUND;
constexpr uint32_t WELL_COLOR = 0xB0101418;
constexpr uint32_t TARGET_BUTTON_STYLES = 48;
constexpr float GAP = 5;
constexpr float RECIPIENT_WIDTH = 100;
constexpr uint32_t NOTIFY_TARGET_CLICK = 3;
constexpr uint32_t NOTIFY_TARGET_HOVER = 4;
// A dialog open over the chat keeps the chat's keys to itself.
constexpr uint32_t DIALOG_KEEPS_CHAT_KEYS = 88;
void (*s_sizeHook)(uint32_t, uint32_t, bool) = nullptr;
constexpr uint32_t BACKGROUND_COLOR = 0x8C000000;
constexpr uint32_t GRIP_COLOR = 0xFFB0A080, GRIP_HOVER_COLOR = 0xFFFFE0A0;
constexpr float GRIP_SIZE = 10;
constexpr float TOP_STRIP = 32;
constexpr uint32_t MOUSE_INPUT_ALL = 257;
// The toggle button's four looks: active and hovered, active, inactive
// and hovered or highlighted, inactive.
constexpr uint32_t TOGGLE_COLORS[4] = {0xFFFFF0C0, 0xFFD0B880, 0xFFFFE080, 0xFF807060};

ChatClient::CContext* Chat() { return ChatClientContext(); }
ChatClient::CTab* SelectedTab() { return Chat() ? Chat()->Tabs().Selected() : nullptr; }

bool ChatKeysHeld() {
    const CDialogManager* dialogs = DialogManagerGet();
    return dialogs && dialogs->IsDialogOpen(DIALOG_KEEPS_CHAT_KEYS);
}

bool IsToken(char16_t ch) { return ch >= CHAR_PRIVATE_USE_MIN && ch <= CHAR_PRIVATE_USE_MAX; }

void TrimSpaces(TString<char16_t>* text) {
    const char16_t* s = text->Str();
    unsigned start = 0, end = StrLen(s);
    while (start < end && s[start] == u' ')
        ++start;
    while (end > start && s[end - 1] == u' ')
        --end;
    TString<char16_t> trimmed;
    trimmed.Assign(s, start, end - start);
    *text = trimmed;
}

TString<char16_t> EditText(uint32_t edit, unsigned maxChars) {
    TArray<char16_t> buffer;
    buffer.SetCount(maxChars + 1);
    buffer[0] = 0;
    if (edit)
        CtlEditGetText(edit, maxChars + 1, buffer.Data());
    buffer[maxChars] = 0;
    TString<char16_t> text = buffer.Data();
    return text;
}

}  // namespace

// ---- helpers ----

ChatFades ChatWindowFades(float active, float input, float hide) {
    const float v = 1.0f - hide;
    const float m = std::max(active, input);
    const float s = m * m;
    ChatFades f;
    f.toggle = v;
    f.tabBar = std::min(v, active);
    f.input = std::min(v, m);
    f.log = std::min(v, s);
    f.overlay = std::min(v, std::max(0.0f, 1.0f - s));
    f.hint = v;
    f.background = std::min(v, active);
    return f;
}

uint32_t ChatWindowHitTest(Coord2f p, Coord2f size, bool nearTop) {
    const float w = size.x, h = size.y;
    if (p.x >= w - GRIP_SIZE && p.x < w + GRIP_SIZE) {
        if (nearTop && p.y >= -GRIP_SIZE && p.y < GRIP_SIZE)
            return FRAME_ELEMENT_BOTTOM_RIGHT;
        if (!nearTop && p.y >= h - GRIP_SIZE && p.y < h + GRIP_SIZE)
            return FRAME_ELEMENT_TOP_RIGHT;
    }
    if (p.x >= 0 && p.x < w && p.y >= h - TOP_STRIP && p.y < h)
        return FRAME_ELEMENT_CAPTION;
    return 0;
}

bool ChatWindowIsNearTop(float y0, float h, float screenHeight) {
    return std::fabs(y0) > std::fabs(screenHeight - (h + y0));
}

Coord2f ChatWindowClampSize(Coord2f size) {
    return Coord2f{std::clamp(size.x, CHAT_WINDOW_WIDTH_MIN, CHAT_WINDOW_WIDTH_MAX),
                   std::clamp(size.y, CHAT_WINDOW_HEIGHT_MIN, CHAT_WINDOW_HEIGHT_MAX)};
}

void ChatExpandLine(const char16_t* text, const IChatLinkTokens& tokens, TString<char16_t>* out) {
    TArray<char16_t> line;
    for (const char16_t* p = text; *p && line.Count() < CHAT_SEND_CHARS_MAX; ++p) {
        if (!IsToken(*p)) {
            line.Add(*p);
            continue;
        }
        // Only the line's own tokens stand for links; another private-use
        // character is no link and is left out.
        const char16_t* code = tokens.FindCode(*p);
        if (!code)
            continue;
        const unsigned before = line.Count();
        line.Append(u"[&", 2);
        line.Append(code, StrLen(code));
        line.Add(u']');
        if (line.Count() >= CHAT_SEND_CHARS_MAX) {
            line.SetCount(before);
            line.Add(u'.');
        }
    }
    line.Add(0);
    *out = line.Data();
}

uint32_t ChatInputLineCommand(const char16_t* text, unsigned count) {
    if (count < 2 || text[0] != u'/')
        return 0;
    char16_t name[64];
    const unsigned chars = std::min(count - 1, 63u);
    StrCopy(name, text + 1, chars + 1);
    name[chars] = 0;
    const ConstChatCommand* command = ConstChatCommandFind(name);
    if (!command || command->commandId < 37 || command->commandId > 51)
        return 0;
    return command->commandId;
}

// ---- ChatInputLine ----

ChatInputLine::ChatInputLine() {
    if (Chat())
        Chat()->AddListener(this);
    if (InputBinding::CContext* bindings = InputBinding::InputBindingContext())
        bindings->AddNotify(this);
}

ChatInputLine::~ChatInputLine() {
    CtlArtForget(m_frameId);
    if (Chat())
        Chat()->RemoveListener(this);
    if (InputBinding::CContext* bindings = InputBinding::InputBindingContext())
        bindings->RemoveNotify(this);
    for (Token& token : m_tokens)
        if (token.object)
            token.object->Release();
    m_tokens.Free();
}

void ChatInputLine::OnCreate(void* createParam) {
    (void)createParam;
    const uint32_t button = FrameCreate(m_frameId, TARGET_BUTTON_STYLES, CHAT_INPUT_CHILD_TARGET, CtlTextBtnProc,
                                        nullptr);
    CtlTextBtnSetDrawFlags(button, 16);
    CtlTextBtnSetHoverColor(button, CHAT_COLOR_LINK_HOVER);
    const uint32_t edit = FrameCreate(m_frameId, EDIT_STYLES, CHAT_INPUT_CHILD_EDIT, CtlEditBoxProc, nullptr);
    CtlEditSendValue(edit, CTL_EDIT_MSG_SET_MAX_CHARS, CHAT_SEND_CHARS_MAX);
    if (Chat()) {
        // Tokens do not outlive their line: each one left becomes a space.
        TString<char16_t> fragment = Chat()->TakeFragment();
        if (!fragment.IsEmpty()) {
            TArray<char16_t> text;
            for (const char16_t* p = fragment.Str(); *p; ++p)
                text.Add(IsToken(*p) ? u' ' : *p);
            text.Add(0);
            CtlEditSetText(edit, text.Data());
        }
    }
    SetFonts();
    RefreshLabel();
}

void ChatInputLine::OnDestroy() {
    // The unsent text stays with the chat context for the next line.
    if (!m_fragmentSaved && Chat() && Edit()) {
        Chat()->SetFragment(EditText(Edit(), CHAT_SEND_CHARS_MAX).Str());
        m_fragmentSaved = true;
    }
}

void ChatInputLine::SetFonts() {
    const uint32_t size = Chat() ? Chat()->GetTextSize() : 1;
    const int32_t font = ChatTextSizeToFont(size, CHAT_DISPLAY_TYPE_INPUT);
    if (const uint32_t button = TargetButton())
        CtlTextBtnSetFont(button, font);
    if (const uint32_t edit = Edit())
        CtlEditSetFont(edit, font);
    if (const uint32_t recipient = Recipient())
        CtlEditSetFont(recipient, font);
    FrameInvalidateMeasure(m_frameId);
}

void ChatInputLine::RefreshLabel() {
    const uint32_t button = TargetButton();
    ChatClient::CContext* chat = Chat();
    if (!button || !chat)
        return;
    const uint32_t recipient = Recipient();
    const bool newWhisper = recipient && !FrameIsDestroying(recipient);
    ChatClient::CTab* tab = chat->Tabs().Selected();
    uint32_t type = newWhisper ? CHAT_CHANNEL_WHISPER : (tab ? tab->GetTarget() : CHAT_CHANNEL_LOCAL);
    ChatClient::CChannel* channel = newWhisper || !tab ? nullptr : tab->GetTargetChannel();
    if (!newWhisper && channel && tab->GetTargetDynamic())
        type = channel->GetChatChannel();
    TArray<char16_t> name;
    // A conversation is named by its partner; a static channel by its title.
    if (channel && tab->GetTargetDynamic()) {
        const TextCoded coded = channel->GetName();
        if (!coded.IsEmpty())
            name.Append(coded.words, StrLen(coded.words) + 1);
    }
    if (!name.Count()) {
        const uint32_t text = ChatConstChannelNameText(type);
        if (text)
            TextSetBufferStr(&name, text);
    }
    TArray<char16_t> label;
    if (name.Count())
        TextSetBufferStrWithParams(&label, CHAT_TEXT_TARGET_LABEL,
                                   {TextParam::Coded(TEXT_PARAM_CODED_FIRST, TextCoded(name.Data()))});
    else
        TextSetBufferStr(&label, CHAT_TEXT_TARGET_LABEL);
    CtlTextBtnSetCodedText(button, label.Data());
    uint32_t displayType = ChatConstChannelDisplayType(type);
    if (ConstChatChannelIsGuild(type) && chat->GetRepresentedGuildChannel() == static_cast<int32_t>(type))
        displayType = ChatConstChannelDisplayType(CHAT_CHANNEL_GUILD);
    const uint32_t color = (chat->GetDisplayTypeColor(displayType) & 0x00FFFFFF) | 0xC8000000;
    CtlTextBtnSetColor(button, color);
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidateArrange(m_frameId);
}

void ChatInputLine::FocusEdit() {
    if (const uint32_t edit = Edit())
        FrameSetFocus(FrameGetChild(edit, CTL_EDIT_BOX_CHILD_EDIT) ? FrameGetChild(edit, CTL_EDIT_BOX_CHILD_EDIT)
                                                                    : edit);
}

const char16_t* ChatInputLine::FindCode(char16_t token) const {
    for (const Token& entry : m_tokens)
        if (entry.token == token)
            return entry.code.Str();
    return nullptr;
}

void ChatInputLine::DropToken(char16_t token) {
    for (unsigned i = 0; i < m_tokens.Count(); ++i)
        if (m_tokens[i].token == token) {
            if (m_tokens[i].object)
                m_tokens[i].object->Release();
            m_tokens.RemoveAt(i);
            return;
        }
}

void ChatInputLine::InsertLink(const char16_t* code, CtlDataLinkObject* object) {
    const uint32_t edit = Edit();
    if (!edit || !code || !code[0]) {
        if (object)
            object->Release();
        return;
    }
    FocusEdit();
    // The token shows the link's display text, else its code as it is sent.
    TArray<char16_t> literal;
    const char16_t* shown = object ? object->DisplayText() : nullptr;
    if (!shown || !TextValidateCoded(shown)) {
        TString<char16_t> sent = u"[&";
        sent.Append(code);
        sent.Append(u"]");
        shown = TextSetBufferStrWithParams(&literal, CHAT_TEXT_LITERAL,
                                           {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral(sent.Str()))})
                    .words;
    }
    const char16_t token = CtlEditInsertImpostor(edit, shown);
    if (!token) {
        if (object)
            object->Release();
        return;
    }
    DropToken(token);
    Token entry;
    entry.token = token;
    entry.code = code;
    entry.object = object;
    m_tokens.Add(entry);
}

void ChatInputLine::InsertText(const char16_t* text) {
    if (!text || !text[0] || !Edit())
        return;
    FocusEdit();
    CtlEditInsertText(Edit(), text);
}

void ChatInputLine::SetTarget(uint32_t channel) {
    ChatClient::CTab* tab = SelectedTab();
    if (!tab)
        return;
    if (Chat()->GuildsAsOne() && ConstChatChannelIsGuild(channel))
        channel = CHAT_CHANNEL_GUILD;
    tab->SetTarget(channel);
    FocusEdit();
}

uint32_t ChatInputLine::OpenTargetMenu() {
    const uint32_t menu = ChatMenuTargetOpen(m_frameId, CHAT_INPUT_CHILD_MENU, this);
    if (!menu || !FrameIsValid(menu))
        return 0;
    const Rect2f button = FrameGetRect(TargetButton());
    const Coord2f size = FrameGetNativeSize(menu);
    // Its bottom-left corner at the button's top-left (y grows upward).
    (void)ContextMenuPlaceChildAt(m_frameId, CHAT_INPUT_CHILD_MENU, Coord2f{button.x0, button.y1 + size.y});
    return menu;
}

void ChatInputLine::SetTargetChannelObject(ChatClient::CChannel* channel) {
    ChatClient::CTab* tab = SelectedTab();
    if (!tab || !channel)
        return;
    tab->SetTargetChannel(channel);
    FocusEdit();
}

void ChatInputLine::Reply() {
    ChatClient::CContext* chat = Chat();
    if (!chat)
        return;
    if (ChatClient::CChannelWhisper* whisper = chat->GetReplyChannel()) {
        ChatClient::CTab* tab = SelectedTab();
        ASSERTMSG(tab, "selectedTab");
        if (tab)
            tab->SetTargetChannel(whisper);
        FocusEdit();
        return;
    }
    chat->AddText(CHAT_CHANNEL_FEEDBACK, TextEncodeStr(CHAT_TEXT_NO_REPLY));
}

bool ChatInputLine::HandleCommand(uint32_t command) {
    if (command == 47) {
        Reply();
        return true;
    }
    if (command == 51)
        return StartNewWhisper();
    uint32_t target;
    switch (command) {
    case 37: target = CHAT_CHANNEL_GUILD; break;
    case 38: case 39: case 40: case 41: case 42: target = CHAT_CHANNEL_G1 + (command - 38); break;
    case 43: target = CHAT_CHANNEL_LOCAL; break;
    case 44: case 45: target = CHAT_CHANNEL_MAP; break;
    case 46: case 49: target = CHAT_CHANNEL_PARTY; break;
    case 48: target = CHAT_CHANNEL_SQUAD; break;
    case 50: target = CHAT_CHANNEL_TEAM; break;
    default: return false;
    }
    if (!SelectedTab())
        return false;
    SetTarget(target);
    return true;
}

bool ChatInputLine::StartNewWhisper() {
    if (Recipient())
        return false;
    const uint32_t box = FrameCreate(m_frameId, RECIPIENT_STYLES, CHAT_INPUT_CHILD_RECIPIENT, CtlEditBoxProc, nullptr);
    if (!box)
        return false;
    CtlEditSendValue(box, CTL_EDIT_MSG_SET_MAX_CHARS, CHAT_RECIPIENT_CHARS_MAX);
    FrameSetFocus(FrameGetChild(box, CTL_EDIT_BOX_CHILD_EDIT) ? FrameGetChild(box, CTL_EDIT_BOX_CHILD_EDIT) : box);
    SetFonts();
    if (Chat())
        Chat()->DismissHint();
    RefreshLabel();
    return true;
}

void ChatInputLine::Send() {
    ChatClient::CContext* chat = Chat();
    const uint32_t edit = Edit();
    FrameKillFocus(m_frameId);
    if (!chat || !edit)
        return;
    const TString<char16_t> text = EditText(edit, CHAT_SEND_CHARS_MAX);
    if (text.IsEmpty())
        return;
    TString<char16_t> line;
    ChatExpandLine(text.Str(), *this, &line);
    TArray<char16_t> plain;
    plain.SetCount(CHAT_SEND_CHARS_MAX + 1);
    CtlEditGetDisplayText(edit, CHAT_SEND_CHARS_MAX + 1, plain.Data());
    plain[CHAT_SEND_CHARS_MAX] = 0;
    chat->HistoryAdd(plain.Data());
    CtlEditSetText(edit, u"");
    for (Token& token : m_tokens)
        if (token.object)
            token.object->Release();
    m_tokens.Clear();
    const unsigned count = StrLen(line.Str());
    if (const uint32_t command = ChatInputLineCommand(line.Str(), count); command && HandleCommand(command))
        return;
    if (line.Str()[0] == u'/' && ChatCommandTryProcess(line.Str()))
        return;
    if (const uint32_t recipient = Recipient()) {
        TString<char16_t> name = EditText(recipient, CHAT_RECIPIENT_CHARS_MAX);
        TrimSpaces(&name);
        FrameDestroy(recipient);
        if (!name.IsEmpty())
            chat->WhisperToName(name.Str(), line.Str());
        RefreshLabel();
        return;
    }
    ChatClient::CTab* tab = chat->Tabs().Selected();
    ChatClient::CChannel* target = tab ? tab->GetTargetChannel() : nullptr;
    if (!target) {
        const uint32_t type = tab ? tab->GetTarget() : CHAT_CHANNEL_LOCAL;
        chat->AddText(CHAT_CHANNEL_FEEDBACK, TextEncodeStr(tab ? ChatNoTargetText(type) : ChatNoTargetText(0)));
        return;
    }
    if (!target->CanSend()) {
        const TextCoded reason = target->GetCannotSendReason();
        if (!reason.IsEmpty())
            chat->AddText(CHAT_CHANNEL_FEEDBACK, reason);
        return;
    }
    target->Send(line.Str());
}

void ChatInputLine::UpdateFocus() {
    const uint32_t focus = FrameGetFocus();
    auto inside = [focus](uint32_t box) {
        for (uint32_t f = focus; f; f = FrameGetParent(f))
            if (f == box)
                return true;
        return false;
    };
    const bool focused = focus && ((Edit() && inside(Edit())) || (Recipient() && inside(Recipient())));
    if (focused == m_focused)
        return;
    m_focused = focused;
    if (AcController* anim = AnimControllerGet())
        anim->SetChatInput(focused);
    if (auto* owner = static_cast<IChatWindowChild*>(m_notifyTarget))
        owner->OnInputFocus(focused);
    FrameInvalidate(m_frameId);
}

void ChatInputLine::OnEditNotify(const FrameNotifyRecord& notice) {
    ChatClient::CContext* chat = Chat();
    const uint32_t edit = Edit();
    switch (notice.notifyId) {
    case FRAME_NOTIFY_DESTROYING:
        if (!m_fragmentSaved && chat) {
            chat->SetFragment(EditText(edit, CHAT_SEND_CHARS_MAX).Str());
            m_fragmentSaved = true;
        }
        break;
    case CTL_EDIT_NOTIFY_CHANGED: {
        const TString<char16_t> text = EditText(edit, CHAT_SEND_CHARS_MAX);
        const char16_t* space = StrChr(text.Str(), u' ');
        if (!space)
            break;
        const unsigned head = static_cast<unsigned>(space - text.Str());
        const uint32_t command = ChatInputLineCommand(text.Str(), head);
        if (command && HandleCommand(command)) {
            const TString<char16_t> rest = space + 1;
            CtlEditSetText(edit, rest.Str());
        }
        break;
    }
    case CTL_EDIT_NOTIFY_FOCUS:
    case CTL_EDIT_NOTIFY_UNFOCUS:
        UpdateFocus();
        if (notice.notifyId == CTL_EDIT_NOTIFY_FOCUS && chat) {
            chat->DismissHint();
            CtlEditSendValue(edit, CTL_EDIT_MSG_SET_HINT, reinterpret_cast<uintptr_t>(u""));
        }
        break;
    case CTL_EDIT_NOTIFY_UP:
        if (const char16_t* older = chat ? chat->HistoryOlder() : nullptr)
            CtlEditSetText(edit, older);
        break;
    case CTL_EDIT_NOTIFY_DOWN:
        if (const char16_t* newer = chat ? chat->HistoryNewer() : nullptr)
            CtlEditSetText(edit, newer);
        break;
    case CTL_EDIT_NOTIFY_ENTER:
        Send();
        break;
    case CTL_EDIT_NOTIFY_ESCAPE:
        CtlEditSetText(edit, u"");
        FrameKillFocus(m_frameId);
        FrameDestroyIfValid(Recipient());
        break;
    case CTL_EDIT_NOTIFY_TAB: {
        if (const uint32_t recipient = Recipient()) {
            FrameSetFocus(FrameGetChild(recipient, CTL_EDIT_BOX_CHILD_EDIT));
            break;
        }
        if (!chat)
            break;
        ChatClient::CTabSet& tabs = chat->Tabs();
        if (tabs.Count() < 2 || !tabs.Selected())
            break;
        const int index = tabs.IndexOf(tabs.Selected());
        const int count = static_cast<int>(tabs.Count());
        const int next = notice.value ? (index + count - 1) % count : (index + 1) % count;
        tabs.Select(tabs.Get(static_cast<unsigned>(next)));
        break;
    }
    case CTL_EDIT_NOTIFY_IMPOSTOR_REMOVED:
        // Only the line's own tokens have entries; the edit refuses others.
        DropToken(static_cast<char16_t>(notice.value));
        break;
    default:
        break;
    }
}

void ChatInputLine::OnRecipientNotify(const FrameNotifyRecord& notice) {
    const uint32_t recipient = Recipient();
    switch (notice.notifyId) {
    case FRAME_NOTIFY_DESTROYING:
        RefreshLabel();
        FrameInvalidateArrange(m_frameId);
        break;
    case CTL_EDIT_NOTIFY_FOCUS:
    case CTL_EDIT_NOTIFY_UNFOCUS:
        UpdateFocus();
        if (notice.notifyId == CTL_EDIT_NOTIFY_FOCUS && Chat())
            Chat()->DismissHint();
        if (notice.notifyId == CTL_EDIT_NOTIFY_UNFOCUS && recipient) {
            TString<char16_t> name = EditText(recipient, CHAT_RECIPIENT_CHARS_MAX);
            const TString<char16_t> before = name;
            TrimSpaces(&name);
            if (!(name == before))
                CtlEditSetText(recipient, name.Str());
        }
        break;
    case CTL_EDIT_NOTIFY_ENTER:
        if (EditText(recipient, CHAT_RECIPIENT_CHARS_MAX).IsEmpty())
            FrameDestroy(recipient);
        break;
    case CTL_EDIT_NOTIFY_ESCAPE:
        FrameDestroy(recipient);
        FocusEdit();
        break;
    case CTL_EDIT_NOTIFY_TAB:
        FocusEdit();
        break;
    default:
        break;
    }
}

void ChatInputLine::OnTabTargetChanged(ChatClient::CTab* tab, uint32_t, uint32_t) {
    if (tab != SelectedTab())
        return;
    FrameDestroyIfValid(Recipient());
    RefreshLabel();
}

void ChatInputLine::OnActionActivate(uint32_t action) {
    if (ChatKeysHeld())
        return;
    switch (action) {
    case CHAT_ACTION_COMMAND:
        FocusEdit();
        CtlEditSetText(Edit(), u"/");
        break;
    case CHAT_ACTION_FOCUS:
        FocusEdit();
        break;
    case CHAT_ACTION_REPLY:
        Reply();
        break;
    default:
        break;
    }
}

void ChatInputLine::OnMeasure(FrameMeasureRecord* record) {
    const Coord2f button = FrameGetNativeSizeOrZero(TargetButton());
    const Coord2f edit = FrameGetNativeSizeOrZero(Edit());
    *record->nativeSize = Coord2f{button.x + GAP + edit.x, std::max(button.y, edit.y)};
}

void ChatInputLine::OnArrange(FrameArrangeRecord* record) {
    const Coord2f button = FrameMeasure(TargetButton(), Coord2f{record->width, record->height});
    const float h = record->height;
    FrameSetPosSize(TargetButton(), Coord2f{0, (h - button.y) / 2}, button);
    float x = button.x + GAP;
    if (const uint32_t recipient = Recipient(); recipient && !FrameIsDestroying(recipient)) {
        FrameSetPosSize(recipient, Coord2f{x, 0}, Coord2f{RECIPIENT_WIDTH, h});
        x += RECIPIENT_WIDTH + GAP;
    }
    FrameSetPosSize(Edit(), Coord2f{x, 0}, Coord2f{std::max(0.0f, record->width - x), h});
    if (auto* owner = static_cast<IChatWindowChild*>(m_notifyTarget))
        owner->OnLayoutChanged();
}

void ChatInputLine::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    if (msgId == FRAME_MSG_CONTENT) {
        CtlArtBeginContent(m_frameId);
        ChatClient::CContext* chat = Chat();
        ChatClient::CTab* tab = SelectedTab();
        const uint32_t recipient = Recipient();
        for (uint32_t box : {Edit(), recipient})
            if (box)
                ChatAddSolid(m_frameId, FrameGetRect(box), WELL_COLOR);
        if (!m_focused || !chat || !tab)
            return;
        const uint32_t type = recipient ? CHAT_CHANNEL_WHISPER : tab->GetTarget();
        uint32_t color = chat->GetDisplayTypeColor(ChatConstChannelDisplayType(type));
        color = (color & 0x00FFFFFF) | 0x80000000;
        for (uint32_t box : {Edit(), recipient})
            if (box)
                ChatAddSolid(m_frameId, FrameGetRect(box), color);
        return;
    }
    if (msgId != FRAME_MSG_NOTIFY)
        return;
    const auto* notice = static_cast<const FrameNotifyRecord*>(in);
    switch (notice->childCode) {
    case CHAT_INPUT_CHILD_EDIT:
        OnEditNotify(*notice);
        break;
    case CHAT_INPUT_CHILD_RECIPIENT:
        OnRecipientNotify(*notice);
        break;
    case CHAT_INPUT_CHILD_TARGET:
        // The label's size is known once its text is decoded.
        if (notice->notifyId == CTL_TEXT_BTN_NOTIFY_DECODED) {
            FrameInvalidateMeasure(m_frameId);
            FrameInvalidateArrange(m_frameId);
        }
        // A click opens the target menu over the button.
        if (notice->notifyId == CTL_TEXT_BTN_NOTIFY_CLICKED) {
            OpenTargetMenu();
            break;
        }
        if (notice->notifyId == NOTIFY_TARGET_HOVER) {
            CtlTooltipText tip = {TextEncodeStr(CHAT_TEXT_TARGET_TOOLTIP).words, 0};
            CtlTooltipCreateText(TargetButton(), 1, tip);
        }
        break;
    default:
        break;
    }
}

ChatInputLine* ChatInputLineGet(uint32_t frameId) {
    return frameId ? static_cast<ChatInputLine*>(FrameGetInstance(frameId)) : nullptr;
}

void ChatInputLineProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<ChatInputLine>::Proc(hdr, in, out);
}

// ---- ChatWindow ----

ChatWindow::ChatWindow() {
    if (Chat())
        Chat()->AddListener(this);
    if (AcController* anim = AnimControllerGet())
        anim->Register(this);
}

ChatWindow::~ChatWindow() {
    CtlArtForget(m_frameId);
    if (Chat())
        Chat()->RemoveListener(this);
    if (AcController* anim = AnimControllerGet())
        anim->Unregister(this);
}

void ChatWindow::OnCreate(void* createParam) {
    (void)createParam;
    CtlCreateParam logParam = {static_cast<IChatLogOwner*>(this), 0};
    CtlCreateParam childParam = {static_cast<IChatWindowChild*>(this), 0};
    const uint32_t log = FrameCreate(m_frameId, FRAME_STYLE_INSTANCE_PRESET, CHAT_WINDOW_CHILD_LOG, ChatLogProc,
                                     &logParam);
    const uint32_t overlay = FrameCreate(m_frameId, FRAME_STYLE_INSTANCE_PRESET | CHAT_LOG_STYLE_OVERLAY,
                                         CHAT_WINDOW_CHILD_OVERLAY, ChatLogProc, &logParam);
    FrameSetMouseInput(overlay, 0);
    FrameCreate(m_frameId, FRAME_STYLE_INSTANCE_PRESET | 0x30, CHAT_WINDOW_CHILD_INPUT, ChatInputLineProc,
                &childParam);
    FrameCreate(m_frameId, 0x10, CHAT_WINDOW_CHILD_TOGGLE, ChatToggleButtonProc, nullptr);
    FrameCreate(m_frameId, 0x30, CHAT_WINDOW_CHILD_TAB_BAR, ChatTabBarProc, nullptr);
    ChatClient::CContext* chat = Chat();
    ChatClient::CTab* tab = SelectedTab();
    if (ChatLog* main = ChatLogGet(log))
        main->SetTab(tab);
    if (ChatLog* faded = ChatLogGet(overlay))
        faded->SetTab(tab);
    const bool active = chat && chat->GetOption0();
    FrameSetMouseInput(m_frameId, active ? MOUSE_INPUT_ALL : 0);
    if (chat && !chat->IsHintDismissed()) {
        const uint32_t hint = FrameCreate(m_frameId, 0x10, CHAT_WINDOW_CHILD_HINT, CtlTextProc, nullptr);
        FrameSetDepth(hint, 1);
        CtlTextSetFont(hint, 6);
        CtlTextSetCodedText(hint, TextEncodeStr(CHAT_TEXT_HINT).words);
    }
    ApplyFades();
}

void ChatWindow::ApplyFades() {
    AcController* anim = AnimControllerGet();
    const float active = anim ? anim->GetValue(CHAT_ANIM_ACTIVE) : (Chat() && Chat()->GetOption0() ? 1.0f : 0.0f);
    const float input = anim ? anim->GetValue(CHAT_ANIM_INPUT) : 0.0f;
    const float hide = anim ? anim->GetHidableFrameTween(CHAT_HIDABLE_FRAME) : 0.0f;
    const ChatFades f = ChatWindowFades(active, input, hide);
    auto set = [this](uint32_t code, float opacity) {
        if (const uint32_t child = Child(code))
            FrameSetOpacity(child, opacity);
    };
    set(CHAT_WINDOW_CHILD_TOGGLE, f.toggle);
    set(CHAT_WINDOW_CHILD_TAB_BAR, f.tabBar);
    set(CHAT_WINDOW_CHILD_INPUT, f.input);
    set(CHAT_WINDOW_CHILD_LOG, f.log);
    set(CHAT_WINDOW_CHILD_OVERLAY, f.overlay);
    set(CHAT_WINDOW_CHILD_HINT, f.hint);
    if (Child(CHAT_WINDOW_CHILD_HINT) && active <= 0)
        set(CHAT_WINDOW_CHILD_INPUT, std::min(0.4f, f.hint));
    if (f.background != m_backgroundOpacity) {
        m_backgroundOpacity = f.background;
        FrameInvalidate(m_frameId);
    }
}

void ChatWindow::SavePlacement() {
    ChatClient::CContext* chat = Chat();
    if (!chat)
        return;
    const Rect2f screen = FrameGetScreenRect(m_frameId);
    const Coord2f size = FrameGetSize(m_frameId);
    const float screenHeight = FrameGetScreenSize().y;
    chat->SetOption5(ChatWindowIsNearTop(screen.y0, size.y, screenHeight));
    if (size.x > 0 && size.y > 0) {
        const Coord2f clamped = ChatWindowClampSize(size);
        const auto width = static_cast<uint32_t>(std::lround(clamped.x));
        const auto height = static_cast<uint32_t>(std::lround(clamped.y));
        const bool changed = width != chat->Tabs().width || height != chat->Tabs().height;
        chat->SetWindowSize(width, height);
        if (changed && s_sizeHook)
            s_sizeHook(width, height, false);
    }
    FrameNotify(m_frameId, CHAT_WINDOW_NOTIFY_PLACED, 0, nullptr);
    FrameInvalidate(m_frameId);
}

float ChatWindow::GetValue(uint32_t code) {
    if (code != CHAT_LOG_VALUE_TEXT_LEFT)
        return 0;
    const ChatLog* log = ChatLogGet(Child(CHAT_WINDOW_CHILD_LOG));
    return log ? log->GetTextLeft() : 0;
}

void ChatWindow::OnInputFocus(bool focused) {
    FrameNotify(m_frameId, CHAT_WINDOW_NOTIFY_INPUT_FOCUS, focused ? 1 : 0, nullptr);
}

void ChatWindow::OnTabSelected(ChatClient::CTab* oldTab) {
    (void)oldTab;
    for (uint32_t code : {CHAT_WINDOW_CHILD_LOG, CHAT_WINDOW_CHILD_OVERLAY})
        if (ChatLog* log = ChatLogGet(Child(code)))
            log->SetTab(SelectedTab());
}

void ChatWindow::OnOption0Changed(uint32_t active) {
    FrameSetMouseInput(m_frameId, active ? MOUSE_INPUT_ALL : 0);
    if (Chat())
        Chat()->DismissHint();
    if (!AnimControllerGet())
        ApplyFades();
}

void ChatWindow::OnMeasure(FrameMeasureRecord* record) {
    const ChatClient::CContext* chat = Chat();
    const Coord2f saved = chat ? Coord2f{static_cast<float>(chat->Tabs().width), static_cast<float>(chat->Tabs().height)}
                               : Coord2f{400, 200};
    *record->nativeSize = ChatWindowClampSize(saved);
}

void ChatWindowSetSizeHook(void (*hook)(uint32_t, uint32_t, bool)) { s_sizeHook = hook; }

void ChatWindow::OnArrange(FrameArrangeRecord* record) {
    const float w = record->width, h = record->height;
    if (!m_sizeTold && w > 0 && h > 0) {
        m_sizeTold = true;
        if (s_sizeHook)
            s_sizeHook(static_cast<uint32_t>(std::lround(w)), static_cast<uint32_t>(std::lround(h)), true);
    }
    const uint32_t input = Child(CHAT_WINDOW_CHILD_INPUT);
    const Coord2f inputSize = FrameGetNativeSizeOrZero(input);
    const float inputH = std::max(inputSize.y, 20.0f);
    FrameSetPosSize(input, Coord2f{5, 1}, Coord2f{std::max(0.0f, w - 5 - ChatToggleButton::SIZE - 2), inputH});
    const Coord2f toggle = FrameGetNativeSizeOrZero(Child(CHAT_WINDOW_CHILD_TOGGLE));
    FrameSetPosSize(Child(CHAT_WINDOW_CHILD_TOGGLE), Coord2f{w - toggle.x, 1}, toggle);
    // The tab bar takes the top strip; its empty room moves the window.
    FrameSetPosSize(Child(CHAT_WINDOW_CHILD_TAB_BAR), Coord2f{0, std::max(0.0f, h - TOP_STRIP)},
                    Coord2f{w, std::min(h, TOP_STRIP)});
    const float logBottom = 1 + inputH + 2;
    const Coord2f logSize{w, std::max(0.0f, h - TOP_STRIP - logBottom)};
    FrameSetPosSize(Child(CHAT_WINDOW_CHILD_LOG), Coord2f{0, logBottom}, logSize);
    FrameSetPosSize(Child(CHAT_WINDOW_CHILD_OVERLAY), Coord2f{0, logBottom}, logSize);
    if (const uint32_t hint = Child(CHAT_WINDOW_CHILD_HINT)) {
        const Coord2f n = FrameGetNativeSizeOrZero(hint);
        const ChatInputLine* line = ChatInputLineGet(input);
        const Rect2f edit = line ? FrameGetRect(line->Edit()) : Rect2f{0, 0, 0, 0};
        FrameSetPosSize(hint, Coord2f{5 + edit.x0 + 5, 1 + (inputH - n.y) / 2}, n);
    }
}

void ChatWindow::Draw() {
    CtlArtBeginContent(m_frameId);
    const Coord2f size = FrameGetSize(m_frameId);
    const uint32_t alpha = static_cast<uint32_t>(std::lround(m_backgroundOpacity * ((BACKGROUND_COLOR >> 24) & 0xFF)));
    if (alpha)
        ChatAddSolid(m_frameId, Rect2f{0, 0, size.x, size.y - TOP_STRIP},
                             (BACKGROUND_COLOR & 0x00FFFFFF) | (alpha << 24));
    if (m_backgroundOpacity <= 0)
        return;
    uint32_t pressed = 0, tracked = 0;
    FrameGetDialogElements(m_frameId, &pressed, &tracked);
    const bool nearTop = Chat() && Chat()->GetOption5();
    const bool hover = tracked == FRAME_ELEMENT_TOP_RIGHT || tracked == FRAME_ELEMENT_BOTTOM_RIGHT;
    const Rect2f grip = nearTop ? Rect2f{size.x - GRIP_SIZE, 0, size.x, GRIP_SIZE}
                                : Rect2f{size.x - GRIP_SIZE, size.y - TOP_STRIP - GRIP_SIZE, size.x, size.y - TOP_STRIP};
    ChatAddSolid(m_frameId, grip, hover ? GRIP_HOVER_COLOR : GRIP_COLOR);
}

void ChatWindow::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    switch (msgId) {
    case FRAME_MSG_CONTENT:
        Draw();
        break;
    case FRAME_MSG_HIT_TEST: {
        auto* record = static_cast<FrameHitTestRecord*>(in);
        const uint32_t code = ChatWindowHitTest(record->point, record->size, Chat() && Chat()->GetOption5());
        if (code && record->result)
            *record->result = code;
        break;
    }
    case FRAME_MSG_MOVED:
    case FRAME_MSG_MOVE_END:
    case FRAME_MSG_RESIZE_END:
        if (msgId != FRAME_MSG_MOVED || FrameGetMouseCapture() == m_frameId)
            SavePlacement();
        break;
    case FRAME_MSG_RESIZE_QUERY: {
        auto* record = static_cast<FrameResizeQueryRecord*>(in);
        if (record->size)
            *record->size = ChatWindowClampSize(Coord2f{record->width, record->height});
        break;
    }
    default:
        break;
    }
}

ChatWindow* ChatWindowGet(uint32_t frameId) {
    return frameId ? static_cast<ChatWindow*>(FrameGetInstance(frameId)) : nullptr;
}

void ChatWindowProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<ChatWindow>::Proc(hdr, in, out); }

// ---- ChatToggleButton ----

namespace {
constexpr uint32_t TIMER_ON = 0, TIMER_OFF = 1;
}

ChatToggleButton::ChatToggleButton() {
    if (Chat())
        Chat()->AddListener(this);
    if (InputBinding::CContext* bindings = InputBinding::InputBindingContext())
        bindings->AddNotify(this);
    if (AcController* anim = AnimControllerGet())
        anim->Register(this);
}

ChatToggleButton::~ChatToggleButton() {
    CtlArtForget(m_frameId);
    if (Chat())
        Chat()->RemoveListener(this);
    if (InputBinding::CContext* bindings = InputBinding::InputBindingContext())
        bindings->RemoveNotify(this);
    if (AcController* anim = AnimControllerGet())
        anim->Unregister(this);
}

void ChatToggleButton::OnCreate(void* createParam) {
    (void)createParam;
    FrameSetMouseInput(m_frameId, MOUSE_INPUT_ALL);
    OnHidableFrame(CHAT_HIDABLE_FRAME);
}

void ChatToggleButton::OnMeasure(FrameMeasureRecord* record) { *record->nativeSize = Coord2f{SIZE, SIZE}; }

void ChatToggleButton::OnLineAdded(ChatClient::CChannel* channel, const ChatClient::CLine& line) {
    (void)line;
    ChatClient::CContext* chat = Chat();
    ChatClient::CTab* tab = SelectedTab();
    if (!chat || !channel || m_flashes || !channel->CanSend())
        return;
    if (tab && chat->Tabs().Edges().HasEdge(tab, channel))
        return;
    m_flashes = 2;
    m_highlight = true;
    FrameSetTimer(m_frameId, TIMER_OFF, FLASH_SECONDS);
    FrameInvalidate(m_frameId);
}

void ChatToggleButton::OnTabSelected(ChatClient::CTab* oldTab) {
    (void)oldTab;
    if (!m_flashes)
        return;
    m_highlight = false;
    --m_flashes;
    FrameKillTimer(m_frameId, TIMER_OFF);
    if (m_flashes)
        FrameSetTimer(m_frameId, TIMER_ON, FLASH_SECONDS);
    FrameInvalidate(m_frameId);
}

void ChatToggleButton::OnOption0Changed(uint32_t active) {
    if (active) {
        m_flashes = 0;
        m_highlight = false;
        FrameKillTimer(m_frameId, TIMER_ON);
        FrameKillTimer(m_frameId, TIMER_OFF);
    }
    FrameInvalidate(m_frameId);
}

void ChatToggleButton::OnActionActivate(uint32_t action) {
    if (action == CHAT_ACTION_TOGGLE && !ChatKeysHeld() && Chat())
        Chat()->ToggleOption0();
}

void ChatToggleButton::OnHidableFrame(uint32_t frame) {
    if (frame != CHAT_HIDABLE_FRAME && frame != 7 && frame != UI_HIDABLE_FRAMES)
        return;
    const AcController* anim = AnimControllerGet();
    FrameSetOpacity(m_frameId, 1.0f - (anim ? anim->GetHidableFrameTween(CHAT_HIDABLE_FRAME) : 0.0f));
}

void ChatToggleButton::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    switch (msgId) {
    case FRAME_MSG_CONTENT: {
        CtlArtBeginContent(m_frameId);
        const bool active = Chat() && Chat()->GetOption0();
        const unsigned look = active ? (m_hover ? 0 : 1) : (m_hover || m_highlight ? 2 : 3);
        const Coord2f size = FrameGetSize(m_frameId);
        ChatAddSolid(m_frameId, Rect2f{2, 2, size.x - 2, size.y - 2}, TOGGLE_COLORS[look]);
        break;
    }
    case FRAME_MSG_MOUSE_DOWN:
        if (Chat())
            Chat()->ToggleOption0();
        break;
    case FRAME_MSG_MOUSE_OVER: {
        const bool over = FrameHasMouseFocus(m_frameId);
        if (over && !m_hover) {
            CtlTooltipText tip = {TextEncodeStr(CHAT_TEXT_TOGGLE_TOOLTIP).words, 0};
            CtlTooltipCreateText(m_frameId, 1, tip);
        }
        m_hover = over;
        FrameInvalidate(m_frameId);
        break;
    }
    case FRAME_MSG_TIMER: {
        const uint32_t id = static_cast<const FrameTimerRecord*>(in)->id;
        if (id == TIMER_OFF) {
            m_highlight = false;
            if (m_flashes)
                --m_flashes;
            if (m_flashes)
                FrameSetTimer(m_frameId, TIMER_ON, FLASH_SECONDS);
        } else if (id == TIMER_ON) {
            m_highlight = true;
            FrameSetTimer(m_frameId, TIMER_OFF, FLASH_SECONDS);
        }
        FrameInvalidate(m_frameId);
        break;
    }
    default:
        break;
    }
}

ChatToggleButton* ChatToggleButtonGet(uint32_t frameId) {
    return frameId ? static_cast<ChatToggleButton*>(FrameGetInstance(frameId)) : nullptr;
}

void ChatToggleButtonProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<ChatToggleButton>::Proc(hdr, in, out);
}

}  // namespace Ui
