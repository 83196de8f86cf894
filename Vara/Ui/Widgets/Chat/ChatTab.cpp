// The chat window's tab bar and its tab buttons.

#include "Vara/Ui/Widgets/Chat/ChatTab.h"

#include <algorithm>

#include "Core/Basics/Str.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/Chat/ChatInt.h"
#include "Vara/Ui/Widgets/Chat/ChatMenuTabOptions.h"
#include "Vara/Ui/Widgets/Chat/ChatOptionsPanel.h"

namespace Ui {

namespace {

// Shows the chat context's tabs as a row of buttons, opens the popups that belong to them, and
// sends clicks back to the context as selecting, releasing or adding a tab. The bar and each tab
// button listen to the context for as long as they live, and read names, selection and count from
// it again rather than keep copies. A tab and its button are tied by the tab's id, from which the
// button's child code is computed. When the row is too narrow, ChatTabBarFit chooses the buttons
// to hide, and the list menu still reaches those tabs.
constexpr uint32_t MOUSE_INPUT_TAB = 257 | 0x2;  // left and right presses, hover
constexpr float TAB_GAP = 2, BAR_BASE = 3;
constexpr uint32_t BASE_COLOR = 0xC0806848;
constexpr uint32_t SELECTED_COLOR = 0xA0303848;
constexpr uint32_t TAB_COLOR = 0x80202028, TAB_HOVER_COLOR = 0xA0404050;
constexpr uint32_t NAME_COLOR = 0xFFE8E0D0;

ChatClient::CContext* TabsChat() { return ChatClientContext(); }

// Opens a popup as the parent's child, its opening button disabled until it
// goes (an open one goes first).
uint32_t OpenPopup(uint32_t parent, uint32_t code, FrameProc proc, uint32_t button) {
    // Must come before the button is disabled below: the old popup's destroying notice makes the
    // owner enable that button again.
    FrameDestroyIfValid(FrameGetChild(parent, code));
    CtlCreateParam param{nullptr, 0};
    const uint32_t popup = FrameCreate(parent, CHAT_POPUP_STYLE, code, proc, &param);
    // A popup that could not be made leaves the button enabled, since no destroying notice would
    // ever come to give it back.
    if (!popup || !FrameIsValid(popup))
        return 0;
    FrameSetDepth(popup, CHAT_POPUP_DEPTH);
    FrameEnable(button, false);
    return popup;
}

// A popup hangs below its button, its top-left corner at the button's
// bottom-left; where the screen has no room below (the chat sits at its
// bottom edge) it stands on the button's top edge instead.
void PlacePopup(uint32_t parent, uint32_t code, uint32_t button) {
    // Does nothing when the popup is closed, so the arrange methods can call it on every pass.
    const uint32_t popup = FrameGetChild(parent, code);
    if (!popup || !button)
        return;
    const Rect2f r = FrameGetRect(button);
    const float height = FrameGetNativeSize(popup).y;
    // The lower edge on the screen is the room beneath the button, as y grows upwards. With that
    // edge at 120 and a popup 200 high there is too little, so the popup's top goes to the
    // button's top plus 200.
    const bool below = FrameGetScreenRect(button).y0 >= height;
    (void)ContextMenuPlaceChildAt(parent, code, Coord2f{r.x0, below ? r.y0 : r.y1 + height});
}

}  // namespace

// Marks which buttons fit into room, dropping them one at a time from the end until the rest do.
// Both arrays must hold count entries. The selected one is never dropped: once it is the last one
// left at the end, dropping goes on from the front. Widths of 50, 60 and 70 with room for 120 need
// 186 with gaps; with the third selected, the first and second go, and with the first selected,
// only the third.
void ChatTabBarFit(const float* widths, unsigned count, int selected, float room, bool* shown) {
    float sum = 0;
    for (unsigned i = 0; i < count; ++i) {
        shown[i] = true;
        sum += widths[i] + TAB_GAP;
    }
    int first = 0, last = static_cast<int>(count) - 1;
    // The last remaining button stays even if it is wider than the room. With no tabs, last starts
    // at -1 and the loop doesn't run.
    while (last > first && room < sum) {
        // The last one goes, or the first when the last is the selected tab.
        const int drop = last == selected ? first++ : last--;
        shown[drop] = false;
        sum -= widths[drop] + TAB_GAP;
    }
}

// ---- ChatTabButton ----

ChatTabButton::ChatTabButton() {
    // Registers before any tab is set, so the callbacks have to cope with a null m_tab.
    if (TabsChat())
        TabsChat()->AddListener(this);
}

ChatTabButton::~ChatTabButton() {
    CtlArtForget(m_frameId);
    // Balances the constructor; otherwise the context would go on calling a button that no longer
    // exists.
    if (TabsChat())
        TabsChat()->RemoveListener(this);
}

void ChatTabButton::OnCreate(void* createParam) {
    (void)createParam;
    FrameSetMouseInput(m_frameId, MOUSE_INPUT_TAB);
    // The hover colour depends on this message, which is subscribed to separately from the mouse
    // input above.
    FrameSubscribeMsg(m_frameId, FRAME_MSG_MOUSE_FOCUS_MOVED);
    const uint32_t name = FrameCreate(m_frameId, 0x30, CHAT_TAB_BUTTON_CHILD_NAME, CtlTextProc, nullptr);
    CtlTextSetDrawFlags(name, 16);
    CtlTextSetFont(name, 3);
    ChatMakeTextButton(m_frameId, CHAT_TAB_BUTTON_CHILD_CLOSE, u"x");
    ChatMakeTextButton(m_frameId, CHAT_TAB_BUTTON_CHILD_OPTIONS, u"=");
}

uint32_t ChatTabButton::OpenTabOptions() {
    const uint32_t button = FrameGetChild(m_frameId, CHAT_TAB_BUTTON_CHILD_OPTIONS);
    const uint32_t menu = OpenPopup(m_frameId, CHAT_TAB_BUTTON_CHILD_MENU, ChatMenuTabOptionsProc, button);
    // The menu is given its tab before PlacePopup reads its size.
    if (ChatMenuTabOptions* controller = ChatMenuTabOptionsGet(menu))
        controller->SetTab(m_tab);
    PlacePopup(m_frameId, CHAT_TAB_BUTTON_CHILD_MENU, button);
    return menu;
}

void ChatTabButton::SetTab(ChatClient::CTab* tab) {
    m_tab = tab;
    SetName();
    Refresh();
}

void ChatTabButton::SetName() {
    const uint32_t name = FrameGetChild(m_frameId, CHAT_TAB_BUTTON_CHILD_NAME);
    if (!name || !m_tab)
        return;
    const char16_t* raw = m_tab->GetNameRaw().Str();
    CtlTextSetRawText(name, raw);
    // The unread colour is for tabs in the background; the selected tab keeps the normal one even
    // while it has unread lines.
    CtlTextSetColor(name, m_tab->HasUnread() && !m_tab->IsSelected() ? CHAT_COLOR_UNSEEN : NAME_COLOR);
    // The name's width goes into the button's own, so a rename has to lead to a new measure.
    FrameInvalidateMeasure(m_frameId);
}

// Brings the button into line with its tab after a change. Only the selected tab shows its options
// button, and it shows the close button only while there is another tab to fall back on.
void ChatTabButton::Refresh() {
    const bool selected = m_tab && m_tab->IsSelected();
    const bool several = TabsChat() && TabsChat()->Tabs().Count() > 1;
    FrameShow(FrameGetChild(m_frameId, CHAT_TAB_BUTTON_CHILD_CLOSE), selected && several);
    FrameShow(FrameGetChild(m_frameId, CHAT_TAB_BUTTON_CHILD_OPTIONS), selected);
    SetName();
    FrameInvalidate(m_frameId);
}

void ChatTabButton::OnTabRemoved(ChatClient::CTab* tab) {
    // Our own tab is going, so the pointer is cleared and later clicks find nothing to act on. For
    // another tab's removal a refresh is needed, because the count may have dropped to one and the
    // close button must then hide.
    if (tab == m_tab)
        m_tab = nullptr;
    else
        Refresh();
}

void ChatTabButton::OnMeasure(FrameMeasureRecord* record) {
    const Coord2f name = FrameMeasure(FrameGetChild(m_frameId, CHAT_TAB_BUTTON_CHILD_NAME),
                                      Coord2f{record->maxWidth, record->maxHeight});
    const Coord2f close = FrameGetNativeSizeOrZero(FrameGetChild(m_frameId, CHAT_TAB_BUTTON_CHILD_CLOSE));
    // The 16 is the options button's column and each 5 a side inset: a name 60 wide and a close
    // button 12 wide give 98. The column is counted even while its button is hidden, so selecting
    // a tab doesn't shift its name.
    const float w = name.x + 16 + close.x + 5 + 5;
    const float h = std::max({name.y, close.y, 15.0f}) + 2;
    *record->nativeSize = Coord2f{std::min(w, record->maxWidth), std::min(h, record->maxHeight)};
}

void ChatTabButton::OnArrange(FrameArrangeRecord* record) {
    // Insets of 5 at the sides and 1 above and below, held so that the rectangle never inverts in
    // a tiny button.
    const Rect2f r{5, 1, std::max(5.0f, record->width - 5), std::max(1.0f, record->height - 1)};
    const uint32_t name = FrameGetChild(m_frameId, CHAT_TAB_BUTTON_CHILD_NAME);
    const uint32_t close = FrameGetChild(m_frameId, CHAT_TAB_BUTTON_CHILD_CLOSE);
    const uint32_t options = FrameGetChild(m_frameId, CHAT_TAB_BUTTON_CHILD_OPTIONS);
    // The options button holds the 16 units before the name.
    FrameSetPosSize(options, Coord2f{r.x0, r.y0 + (r.y1 - r.y0 - 16) / 2}, Coord2f{16, 16});
    // Placed after its button, so that an open menu follows when the button moves.
    PlacePopup(m_frameId, CHAT_TAB_BUTTON_CHILD_MENU, options);
    const Coord2f n = FrameMeasure(name, Coord2f{std::max(0.0f, r.x1 - r.x0 - 16), r.y1 - r.y0});
    FrameSetPosSize(name, Coord2f{r.x0 + 16, r.y0 + (r.y1 - r.y0 - n.y) / 2}, n);
    const Coord2f c = FrameMeasure(close, Coord2f{15, 15});
    // Right-aligned by its measured width and centred vertically.
    FrameSetPosSize(close, Coord2f{r.x1 - c.x, r.y0 + (r.y1 - r.y0 - c.y) / 2}, c);
}

void ChatTabButton::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    switch (msgId) {
    case FRAME_MSG_CONTENT: {
        CtlArtBeginContent(m_frameId);
        if (m_tab && m_tab->IsSelected())
            break;  // the bar paints the selected tab
        const Coord2f size = FrameGetSize(m_frameId);
        ChatAddSolid(m_frameId, Rect2f{0, 0, size.x, size.y}, m_hover ? TAB_HOVER_COLOR : TAB_COLOR);
        break;
    }
    case FRAME_MSG_MOUSE_DOWN: {
        const auto* mouse = static_cast<const FrameMouseRecord*>(in);
        if (!m_tab)
            break;
        if (mouse->button == 0)
            m_tab->Select();
        else if (mouse->button == 1)
            m_tab->Release();  // the only tab stays
        break;
    }
    case FRAME_MSG_MOUSE_FOCUS_MOVED: {
        // Whether the new mouse-focus frame lies inside the button.
        bool over = false;
        // Climbs from the newly focused frame through its parents, so that moving onto the close
        // or options button inside this one still counts as hovering.
        for (uint32_t f = static_cast<const FrameFocusMovedRecord*>(in)->newId; f && FrameIsValid(f);
             f = FrameGetParent(f))
            if (f == m_frameId) {
                over = true;
                break;
            }
        // Repaints only when the state flips, not on each move between the button's own children.
        if (over != m_hover) {
            m_hover = over;
            FrameInvalidate(m_frameId);
        }
        break;
    }
    case FRAME_MSG_NOTIFY: {
        const auto* notice = static_cast<const FrameNotifyRecord*>(in);
        if (notice->childCode == CHAT_TAB_BUTTON_CHILD_CLOSE && notice->notifyId == CTL_TEXT_BTN_NOTIFY_CLICKED &&
            m_tab)
            m_tab->Release();
        else if (notice->childCode == CHAT_TAB_BUTTON_CHILD_OPTIONS && notice->notifyId == CTL_TEXT_BTN_NOTIFY_CLICKED &&
                 m_tab)
            OpenTabOptions();
        else if (notice->childCode == CHAT_TAB_BUTTON_CHILD_MENU && notice->notifyId == FRAME_NOTIFY_DESTROYING)
            FrameEnable(FrameGetChild(m_frameId, CHAT_TAB_BUTTON_CHILD_OPTIONS), true);
        break;
    }
    default:
        break;
    }
}

// Casts without asking for the frame's class, so the id must be that of a tab button.
ChatTabButton* ChatTabButtonGet(uint32_t frameId) {
    return frameId ? static_cast<ChatTabButton*>(FrameGetInstance(frameId)) : nullptr;
}

void ChatTabButtonProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<ChatTabButton>::Proc(hdr, in, out);
}

// ---- ChatTabBar ----

ChatTabBar::ChatTabBar() {
    if (TabsChat())
        TabsChat()->AddListener(this);
}

ChatTabBar::~ChatTabBar() {
    CtlArtForget(m_frameId);
    if (TabsChat())
        TabsChat()->RemoveListener(this);
}

void ChatTabBar::OnCreate(void* createParam) {
    (void)createParam;
    ChatMakeTextButton(m_frameId, CHAT_TAB_BAR_CHILD_OPTIONS, u"=");
    const uint32_t list = ChatMakeTextButton(m_frameId, CHAT_TAB_BAR_CHILD_LIST, u"...");
    // Stays hidden until OnArrange finds that some tab doesn't fit.
    FrameShow(list, false);
    // The tabs that exist already bring no added notice, so their buttons are made here; later
    // ones come through OnTabAdded.
    if (ChatClient::CContext* chat = TabsChat())
        for (unsigned i = 0; i < chat->Tabs().Count(); ++i)
            AddButton(chat->Tabs().Get(i));
    ChatMakeTextButton(m_frameId, CHAT_TAB_BAR_CHILD_NEW, u"+");
    EnableButtons();
}

// Gives 0 for a null tab as well as for one without a button, so callers need a single test.
uint32_t ChatTabBar::ButtonOf(const ChatClient::CTab* tab) const {
    return tab ? FrameGetChild(m_frameId, tab->GetId() + CHAT_TAB_CODE_FIRST) : 0;
}

void ChatTabBar::AddButton(ChatClient::CTab* tab) {
    // Makes a second call for the same tab harmless: it keeps the one button it has.
    if (!tab || ButtonOf(tab))
        return;
    const uint32_t button = FrameCreate(m_frameId, 0x30, tab->GetId() + CHAT_TAB_CODE_FIRST, ChatTabButtonProc, nullptr);
    if (ChatTabButton* controller = ChatTabButtonGet(button))
        controller->SetTab(tab);
}

// Sets the list and new-tab buttons from the tab count and asks for a new layout and repaint, so
// it ends each change to the set of tabs.
void ChatTabBar::EnableButtons() {
    const unsigned count = TabsChat() ? TabsChat()->Tabs().Count() : 0;
    // An open popup keeps its button disabled.
    if (!FrameGetChild(m_frameId, CHAT_TAB_BAR_CHILD_TAB_LIST))
        FrameEnable(FrameGetChild(m_frameId, CHAT_TAB_BAR_CHILD_LIST), count > 0);
    if (!FrameGetChild(m_frameId, CHAT_TAB_BAR_CHILD_NEW_POPUP))
        FrameEnable(FrameGetChild(m_frameId, CHAT_TAB_BAR_CHILD_NEW), count < CHAT_TABS_MAX);
    FrameInvalidateArrange(m_frameId);
    FrameInvalidate(m_frameId);
}

void ChatTabBar::OnTabAdded(ChatClient::CTab* tab) {
    // Comes first, because the options menu opens from the tab's own button.
    AddButton(tab);
    // A new tab starts with its options open, its name to be typed.
    if (ChatTabButton* button = ChatTabButtonGet(ButtonOf(tab)))
        button->OpenTabOptions();
    EnableButtons();
}

uint32_t ChatTabBar::OpenOptionsPanel() {
    const uint32_t button = FrameGetChild(m_frameId, CHAT_TAB_BAR_CHILD_OPTIONS);
    const uint32_t panel = OpenPopup(m_frameId, CHAT_TAB_BAR_CHILD_OPTIONS_PANEL, ChatOptionsPanelProc, button);
    PlacePopup(m_frameId, CHAT_TAB_BAR_CHILD_OPTIONS_PANEL, button);
    return panel;
}

uint32_t ChatTabBar::OpenTabList() {
    const uint32_t button = FrameGetChild(m_frameId, CHAT_TAB_BAR_CHILD_LIST);
    const uint32_t list = OpenPopup(m_frameId, CHAT_TAB_BAR_CHILD_TAB_LIST, ChatTabListMenuProc, button);
    PlacePopup(m_frameId, CHAT_TAB_BAR_CHILD_TAB_LIST, button);
    return list;
}

void ChatTabBar::OnTabRemoved(ChatClient::CTab* tab) {
    // The button's code is computed from the tab's id, so the tab must still be readable when this
    // notice arrives.
    FrameDestroyIfValid(ButtonOf(tab));
    EnableButtons();
}

// Asks for the full row: the tab buttons, three squares as wide as the tallest is high, the gaps,
// and 30 units more. Two tabs of 80 by 17 need 160 + 51 + 8 + 30 = 249 across, and 20 + 3 = 23 in
// height, as 20 is the least a row may have.
void ChatTabBar::OnMeasure(FrameMeasureRecord* record) {
    float width = 0, height = 0;
    unsigned count = 0;
    if (ChatClient::CContext* chat = TabsChat())
        for (unsigned i = 0; i < chat->Tabs().Count(); ++i)
            if (const uint32_t button = ButtonOf(chat->Tabs().Get(i))) {
                const Coord2f n = FrameGetNativeSizeOrZero(button);
                width += n.x;
                height = std::max(height, n.y);
                ++count;
            }
    *record->nativeSize = Coord2f{width + 3 * height + TAB_GAP * (count + 2) + 30, std::max(20.0f, height) + BAR_BASE};
}

void ChatTabBar::OnArrange(FrameArrangeRecord* record) {
    ChatClient::CContext* chat = TabsChat();
    // The height of a button without the strip of 3 units at the bar's lower edge.
    const float H = std::max(0.0f, record->height - BAR_BASE);
    const uint32_t options = FrameGetChild(m_frameId, CHAT_TAB_BAR_CHILD_OPTIONS);
    const uint32_t list = FrameGetChild(m_frameId, CHAT_TAB_BAR_CHILD_LIST);
    const uint32_t add = FrameGetChild(m_frameId, CHAT_TAB_BAR_CHILD_NEW);
    float widths[64] = {};
    uint32_t buttons[64] = {};
    int selected = -1;
    unsigned count = 0;
    // Stops at 64, the size of the arrays filled here.
    for (unsigned i = 0; chat && i < chat->Tabs().Count() && count < 64; ++i) {
        ChatClient::CTab* tab = chat->Tabs().Get(i);
        const uint32_t button = ButtonOf(tab);
        if (!button)
            continue;
        // This is a position among the buttons found, not among the tabs: a tab without a button
        // is skipped and takes no slot. ChatTabBarFit and the loop below rely on that.
        if (tab->IsSelected())
            selected = static_cast<int>(count);
        buttons[count] = button;
        widths[count++] = FrameMeasure(button, Coord2f{record->width, H}).x;
    }
    bool shown[64] = {};
    // Keeps back room for three square buttons, 4 units of gaps and 30 more, with the list button
    // counted even if it turns out not to be needed. A bar 400 wide with H at 20 leaves 306 for
    // the tabs.
    ChatTabBarFit(widths, count, selected, record->width - (3 * H + 4 + 30), shown);
    bool dropped = false;
    FrameSetPosSize(options, Coord2f{0, BAR_BASE}, Coord2f{H, H});
    PlacePopup(m_frameId, CHAT_TAB_BAR_CHILD_OPTIONS_PANEL, options);
    float x = H + TAB_GAP;
    for (unsigned i = 0; i < count; ++i) {
        FrameShow(buttons[i], shown[i]);
        if (!shown[i]) {
            dropped = true;
            continue;
        }
        // The selected tab's button reaches down into the window's body.
        const bool lower = static_cast<int>(i) == selected;
        FrameSetPosSize(buttons[i], Coord2f{x, lower ? 0 : BAR_BASE}, Coord2f{widths[i], lower ? H + BAR_BASE : H});
        x += widths[i] + TAB_GAP;
    }
    // The list button appears only when a tab was hidden, and then takes the place after the last
    // visible one.
    FrameShow(list, dropped);
    if (dropped) {
        FrameSetPosSize(list, Coord2f{x, BAR_BASE}, Coord2f{H, H});
        PlacePopup(m_frameId, CHAT_TAB_BAR_CHILD_TAB_LIST, list);
        x += H + TAB_GAP;
    }
    // x now stands after whatever was placed last, so the new-tab button closes up to the row.
    FrameSetPosSize(add, Coord2f{x, BAR_BASE}, Coord2f{H, H});
    PlacePopup(m_frameId, CHAT_TAB_BAR_CHILD_NEW_POPUP, add);
}

void ChatTabBar::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    if (msgId == FRAME_MSG_CONTENT) {
        CtlArtBeginContent(m_frameId);
        const Coord2f size = FrameGetSize(m_frameId);
        ChatAddSolid(m_frameId, Rect2f{0, BAR_BASE - 1, size.x, BAR_BASE}, BASE_COLOR);
        ChatClient::CContext* chat = TabsChat();
        // The selected tab's background is painted here, while its button paints none, so the two
        // must change together.
        if (const uint32_t button = chat ? ButtonOf(chat->Tabs().Selected()) : 0) {
            const Rect2f r = FrameGetRect(button);
            ChatAddSolid(m_frameId, r, SELECTED_COLOR);
        }
        return;
    }
    if (msgId == FRAME_MSG_NOTIFY) {
        const auto* notice = static_cast<const FrameNotifyRecord*>(in);
        const bool click = notice->notifyId == CTL_TEXT_BTN_NOTIFY_CLICKED;
        // The limit is tested again at the click and doesn't rest on the button being disabled.
        if (notice->childCode == CHAT_TAB_BAR_CHILD_NEW && click && TabsChat() &&
            TabsChat()->Tabs().Count() < CHAT_TABS_MAX)
            TabsChat()->Tabs().NewTab();
        else if (notice->childCode == CHAT_TAB_BAR_CHILD_OPTIONS && click)
            OpenOptionsPanel();
        else if (notice->childCode == CHAT_TAB_BAR_CHILD_LIST && click)
            OpenTabList();
        else if (notice->notifyId == FRAME_NOTIFY_DESTROYING) {
            // A popup going gives its button back.
            uint32_t button = CHAT_TAB_BAR_CHILD_OPTIONS_PANEL;  // none
            if (notice->childCode == CHAT_TAB_BAR_CHILD_OPTIONS_PANEL)
                button = CHAT_TAB_BAR_CHILD_OPTIONS;
            else if (notice->childCode == CHAT_TAB_BAR_CHILD_TAB_LIST)
                button = CHAT_TAB_BAR_CHILD_LIST;
            else if (notice->childCode == CHAT_TAB_BAR_CHILD_NEW_POPUP)
                button = CHAT_TAB_BAR_CHILD_NEW;
            // Destroying notices also come from other children, such as the button of a removed
            // tab; those match no popup and enable nothing.
            if (button != CHAT_TAB_BAR_CHILD_OPTIONS_PANEL)
                FrameEnable(FrameGetChild(m_frameId, button), true);
        }
    }
}

// Casts without asking for the frame's class, so the id must be that of a tab bar.
ChatTabBar* ChatTabBarGet(uint32_t frameId) {
    return frameId ? static_cast<ChatTabBar*>(FrameGetInstance(frameId)) : nullptr;
}

void ChatTabBarProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<ChatTabBar>::Proc(hdr, in, out); }

// ---- ChatTabListMenu ----

void ChatTabListMenu::OnCreate(void*) {
    FrameSetMouseInput(m_frameId, CM_MENU_MOUSE_INPUT);
    ChatClient::CContext* chat = TabsChat();
    for (unsigned i = 0; chat && i < chat->Tabs().Count(); ++i) {
        const ChatClient::CTab* tab = chat->Tabs().Get(i);
        TArray<char16_t> name;
        UiLiteral(&name, tab->GetNameRaw().Str());
        // The entry carries the tab's id and not its position, which would point at another tab
        // once an earlier one is removed.
        ContextMenuCreateEntry(m_frameId, tab->GetId(), this, name.Data(), false);
    }
}

void ChatTabListMenu::OnDestroy() { CtlArtForget(m_frameId); }

void ChatTabListMenu::OnEntryClick(uint32_t code) {
    if (ChatClient::CContext* chat = TabsChat())
        if (ChatClient::CTab* tab = chat->Tabs().Find(code))
            tab->Select();
    // Stays last, because destroying the frame can end this object too.
    if (FrameIsValid(m_frameId) && !FrameIsDestroying(m_frameId))
        FrameDestroy(m_frameId);
}

void ChatTabListMenu::OnMeasure(FrameMeasureRecord* record) {
    ContextMenuMeasureEntries(m_frameId, record);
    // The 2 units on each side that OnArrange takes off again; change both together.
    record->nativeSize->x += 4;
    record->nativeSize->y += 4;
}

void ChatTabListMenu::OnArrange(FrameArrangeRecord* record) {
    FrameArrangeRecord inner = *record;
    // The far edges are held at the near ones: an area 3 wide would run from 2 to 1, and is given
    // as 2 to 2.
    inner.content = Rect2f{record->content.x0 + 2, record->content.y0 + 2,
                           std::max(record->content.x0 + 2, record->content.x1 - 2),
                           std::max(record->content.y0 + 2, record->content.y1 - 2)};
    ContextMenuArrangeEntries(m_frameId, &inner);
}

void ChatTabListMenu::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId == FRAME_MSG_CONTENT)
        ContextMenuDrawBackground(m_frameId, in);
    else if (msgId == FRAME_MSG_UPDATE)
        ContextMenuRefit(m_frameId);
}

ChatTabListMenu* ChatTabListMenuGet(uint32_t frameId) {
    // Unlike the getters for the bar and its buttons, this one checks the class, so the id of some
    // other frame gives null.
    return frameId && FrameHasClass(frameId, ChatTabListMenuProc)
               ? static_cast<ChatTabListMenu*>(FrameGetInstance(frameId))
               : nullptr;
}

void ChatTabListMenuProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<ChatTabListMenu>::Proc(hdr, in, out);
}

}  // namespace Ui
