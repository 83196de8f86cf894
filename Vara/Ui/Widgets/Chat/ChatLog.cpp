// The chat log and its lines.

#include "Vara/Ui/Widgets/Chat/ChatLog.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameContent.h"
#include "Vara/Chat/ChatConst.h"
#include "Vara/Ui/Controls/CtlTextDataLink.h"
#include "Vara/Ui/Widgets/Chat/ChatEdit.h"
#include "Vara/Ui/Widgets/Chat/ChatInt.h"
#include "Vara/Ui/Widgets/ContextMenu/CmUser.h"

namespace Ui {

namespace {

// Shows the lines of a tab's channels as a limited list of entry frames, either in a scrolling
// view or as an overlay whose lines fade out. Lines arrive in bulk through Rebuild, or singly when
// the chat context reports one, and both ways end in AddCheckedLine, which creates a ChatLogEntry
// that builds its own text. The log keeps the child codes of its live entries in m_lines, oldest
// first, and this must match the list control. Entries report their own end through OnLineGone,
// whoever destroyed them.
constexpr uint32_t VIEW_STYLES = 37384;
constexpr uint32_t LIST_STYLES = 0x10;
constexpr uint32_t ENTRY_TEXT_STYLES = 552;
constexpr float OVERLAY_INSET_MIN = 20.0f;
// The words a line's text usually takes, reserved at once.
constexpr unsigned LINE_TEXT_ROOM = 64;

// The overlay's lines sit on its bottom edge, the newest lowest.
void OverlayArrange(const TArray<uint32_t>& items, const FrameArrangeRecord& record) {
    float y = 0;
    // Counts down from the newest item, and the unsigned index copes with an empty list. With
    // heights 14 (newest) and 28, the newest sits at 0 and the older one at 14.
    for (unsigned i = items.Count(); i-- > 0;) {
        const Coord2f size = FrameMeasure(items[i], Coord2f{record.width, 0});
        FrameSetPosSize(items[i], Coord2f{0, y}, Coord2f{record.width, size.y});
        y += size.y;
    }
}

// Points at a line stored in its channel, so it may be held only while the channels' lines stay
// unchanged, as within one Rebuild.
struct LineRef {
    const ChatClient::CChannel* channel;
    const ChatClient::CLine* line;
};

}  // namespace

// The curve falls slowly at first: halfway between start and end t is 0.5 and the opacity still
// 0.75. At the end t is 1, so it meets the 0 returned beyond it without a jump.
float ChatLogLineOpacity(float age) {
    if (age <= CHAT_LOG_FADE_START)
        return 1.0f;
    if (age > CHAT_LOG_FADE_END)
        return 0.0f;
    const float t = (age - CHAT_LOG_FADE_START) / (CHAT_LOG_FADE_END - CHAT_LOG_FADE_START);
    return 1.0f - t * t;
}

// ---- ChatLog ----

ChatLog::ChatLog() {
    // The context may be absent, and the destructor asks for it again instead of keeping a
    // pointer.
    if (ChatClient::CContext* chat = ChatClientContext())
        chat->AddListener(this);
}

ChatLog::~ChatLog() {
    if (ChatClient::CContext* chat = ChatClientContext())
        chat->RemoveListener(this);
}

void ChatLog::OnCreate(void* createParam) {
    (void)createParam;
    // The overlay puts the list straight under this frame and makes no view. Other methods test
    // m_view to tell whether there is anything to scroll.
    if (IsOverlay()) {
        m_list = FrameCreate(m_frameId, LIST_STYLES, CHAT_LOG_CHILD_LIST, CtlFrameListProc, nullptr);
        CtlFrameListSetArrangeHandler(m_list, &OverlayArrange);
    } else {
        m_view = FrameCreate(m_frameId, VIEW_STYLES, CHAT_LOG_CHILD_LIST, CtlViewBaseProc, nullptr);
        CtlViewSetPageContent(m_view, LIST_STYLES | 0x20, CtlFrameListProc, nullptr);
        // The view creates the page itself, so the list's frame id has to be fetched afterwards.
        m_list = CtlViewGetPageFrame(m_view);
    }
    // SetTab may run before the frame exists; it then only stores the tab, and this call fills the
    // list.
    Rebuild();
}

// An entry that reports its end after this finds no code to remove.
void ChatLog::OnDestroy() { m_lines.Free(); }

// Index 0 is the oldest line. An index out of range gives 0, which ChatLogEntryGet turns into
// null.
uint32_t ChatLog::GetLine(unsigned index) const {
    return index < m_lines.Count() ? CtlFrameListGetItemFrameId(m_list, m_lines[index]) : 0;
}

void ChatLog::SetTab(ChatClient::CTab* tab) {
    m_tab = tab;
    Rebuild();
}

float ChatLog::GetTextLeft() const {
    if (IsOverlay())
        return FrameGetScreenRect(m_list).x0;
    const uint32_t page = CtlViewGetPageFrame(m_view);
    return FrameScreenToLocal(m_list, Coord2f{FrameGetScreenRect(page).x0, 0}).x;
}

bool ChatLog::IsAtEnd() const {
    if (!m_view)
        return true;
    const CtlViewScrollData data = CtlViewGetScrollData(m_view);
    // With max 500 and page 120 the end begins at position 380. The cast keeps the subtraction
    // signed, so content shorter than the page gives a negative limit and counts as at the end.
    return !data.exists || !data.page || data.position >= data.max - static_cast<int32_t>(data.page);
}

void ChatLog::ScrollToEnd() {
    if (!m_view)
        return;
    const CtlViewScrollData data = CtlViewGetScrollData(m_view);
    CtlViewSetVScrollPos(m_view, data.max - static_cast<int32_t>(data.page), true);
}

void ChatLog::Rebuild() {
    if (!m_list)
        return;
    // Clearing the list destroys the entries, and each one calls OnLineGone. While this flag is
    // set those calls are only counted, so m_lines stays whole for the check below and is emptied
    // in one go.
    m_clearing = true;
    m_cleared = 0;
    CtlFrameListClear(m_list);
    m_clearing = false;
    ASSERTMSG(m_cleared == m_lines.Count(), "m_count == 0");
    m_lines.Clear();
    ChatClient::CContext* chat = ChatClientContext();
    if (!m_tab || !chat)
        return;
    TArray<LineRef> lines;
    for (unsigned i = 0;; ++i) {
        ChatClient::CChannel* channel = m_tab->GetChannel(i);
        if (!channel)
            break;
        // Caps what is read from one channel at CHANNEL_LINES, whatever count it reports.
        const unsigned count = std::min(channel->GetLineCount(), ChatClient::CHANNEL_LINES);
        for (unsigned n = 0; n < count; ++n)
            lines.Add(LineRef{channel, &channel->GetLine(n)});
    }
    // Stable, so lines with equal stamps keep the order in which they were gathered: by channel,
    // then by index within the channel.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const LineRef& a, const LineRef& b) { return a.line->stamp < b.line->stamp; });
    // Only the newest lines that show fit in the log: older ones would be
    // made only to be dropped again. Each text is checked once: the lines
    // with one are marked for the adding below.
    unsigned first = lines.Count(), shown = 0;
    TArray<bool> valid;
    valid.SetCount(lines.Count());
    // Walks back from the newest line until enough can be shown. With room for three and five
    // lines of which index 3 has no text, it accepts 4, 2 and 1 and stops with first at 1.
    while (first > 0 && shown < CHAT_LOG_LINES_MAX) {
        --first;
        valid[first] = ChatLineHasText(*lines[first].line, true);
        shown += valid[first];
    }
    // Starts at first because the marks below it were never set by the walk. Going forward adds
    // the oldest first, the order m_lines needs.
    for (unsigned i = first; i < lines.Count(); ++i)
        if (valid[i])
            AddCheckedLine(lines[i].channel, *lines[i].line);
    ScrollToEnd();
}

void ChatLog::AddLine(const ChatClient::CChannel* channel, const ChatClient::CLine& line) {
    // A line with nothing to show takes no place from the oldest one.
    if (ChatLineHasText(line, true))
        AddCheckedLine(channel, line);
}

// The line must have passed ChatLineHasText; both callers see to that. The oldest entry goes
// before the new one is made, so the list never holds more than CHAT_LOG_LINES_MAX.
void ChatLog::AddCheckedLine(const ChatClient::CChannel* channel, const ChatClient::CLine& line) {
    bool dropped = false;
    if (m_lines.Count() >= CHAT_LOG_LINES_MAX) {
        // Copied, because the code is still needed after the removal has shifted m_lines.
        const uint32_t first = m_lines[0];
        ASSERTMSG(CtlFrameListGetItemFrameId(m_list, first), "firstFrameId");
        CtlFrameListRemoveItem(m_list, first);
        // The entry also reports itself when it is destroyed. Whichever call comes second finds no
        // such code and does nothing.
        OnLineGone(first);
        dropped = true;
    }
    // The counter is not reset by Rebuild, so a late report about an old entry cannot match the
    // code of a newer one.
    const uint32_t code = m_nextLine++;
    const uint32_t styles = IsOverlay() ? CHAT_LOG_STYLE_OVERLAY : 0;
    // Passing this as the create parameter is what gives the entry its m_log.
    const uint32_t frame = CtlFrameListAddItem(m_list, styles, code, ChatLogEntryProc, this);
    if (!frame)
        return;
    m_lines.Add(code);
    ChatLogEntry* entry = ChatLogEntryGet(frame);
    // If the entry cannot build its text, for instance without a chat context, both the frame and
    // its code are taken back, so no blank row stays in the list.
    if (!entry || !entry->SetMessage(channel, line) || !entry->IsVisible()) {
        CtlFrameListRemoveItem(m_list, code);
        OnLineGone(code);
        return;
    }
    if (dropped && m_view && !IsAtEnd()) {
        const CtlViewScrollData data = CtlViewGetScrollData(m_view);
        const Coord2f size = FrameMeasure(frame, Coord2f{FrameGetSize(m_list).x, 0});
        CtlViewSetVScrollPos(m_view, data.position - static_cast<int32_t>(std::lround(size.y)), true);
    }
}

// Called by entries as they are destroyed and by AddCheckedLine after a removal. An unknown code
// is ignored, so reporting a line twice does no harm.
void ChatLog::OnLineGone(uint32_t childCode) {
    if (m_clearing) {
        ++m_cleared;
        return;
    }
    for (unsigned i = 0; i < m_lines.Count(); ++i)
        if (m_lines[i] == childCode) {
            m_lines.RemoveAt(i);
            return;
        }
}

uint32_t ChatLog::OpenUserMenu(const Guid& userId) {
    // The fading overlay's links still take a click: its menu opens from
    // the window's main log, which is shown.
    if (IsOverlay()) {
        ChatLog* main = ChatLogGet(FrameGetChild(FrameGetParent(m_frameId), CHAT_WINDOW_CHILD_LOG));
        // The tests against this and against another overlay limit the hand-over to one step, so
        // the call cannot recurse without end. Without a main log the result is 0.
        return main && main != this && !main->IsOverlay() ? main->OpenUserMenu(userId) : 0;
    }
    const Coord2f at = FrameScreenToLocal(m_frameId, FrameGetPointerPos());
    return CmUserOpen(m_frameId, CHAT_LOG_CHILD_USER_MENU, userId, at, 0, nullptr);
}

namespace {

bool Holds(const TArray<char16_t>& text, const char16_t* piece) {
    // The count is tested first, so an empty array is never searched as a string.
    return text.Count() && StrStr(text.Data(), piece);
}

bool Inside(const Rect2f& clip, const Coord2f& point) {
    // The low edges belong to the rect and the high edges do not, so a point on a border shared by
    // two rects lies in only one.
    return point.x >= clip.x0 && point.x < clip.x1 && point.y >= clip.y0 && point.y < clip.y1;
}

}  // namespace

// Searches from the newest line to the oldest and stops at the first one that gives a link. The
// screen rect is written only when the result is true.
bool ChatLog::FindLink(const char16_t* piece, Rect2f* screen) const {
    if (!piece || !*piece || !m_list || !FrameIsVisible(m_frameId))
        return false;
    // What the player sees of the log: the view's page through its rect.
    const Rect2f clip = FrameGetScreenRect(m_view ? m_view : m_list);
    for (unsigned i = m_lines.Count(); i-- > 0;) {
        const uint32_t line = GetLine(i);
        const ChatLogEntry* entry = ChatLogEntryGet(line);
        const uint32_t control = entry ? entry->Text() : 0;
        const ICtlTextDataLink* links = control ? CtlTextDataLinkGet(control) : nullptr;
        const uint32_t inner = control ? FrameGetChild(control, CTL_TEXT_DATA_LINK_CHILD_TEXT) : 0;
        // Lines that have faded out fully are skipped, as they show no link to point at.
        if (!links || !inner || !FrameIsVisible(line) || FrameGetOpacity(line) <= 0)
            continue;
        TArray<char16_t> text;
        CtlTextGetPlainText(inner, &text);
        const bool holds = Holds(text, piece);
        // The live links on the screen: the one whose own text holds the
        // piece first, else the first user link.
        bool found = false;
        Rect2f best{};
        for (uint32_t n = 0; n < links->LinkCount(); ++n) {
            const CtlDataLinkObject* object = links->Link(n);
            Rect2f rect;
            // The same n asks the link control for the object and the inner text for its rect, so
            // both must number their links alike.
            if (!object || !CtlTextDataLinkIsClickable(*object) || !CtlTextGetLinkRect(inner, n, &rect))
                continue;
            rect = FrameLocalToScreenRect(inner, rect);
            // The centre decides: a link cut by the edge of the view still counts while its middle
            // is inside.
            if (!Inside(clip, Coord2f{(rect.x0 + rect.x1) / 2, (rect.y0 + rect.y1) / 2}))
                continue;
            TArray<char16_t> name;
            CtlTextGetLinkText(inner, n, &name, 256);
            if (Holds(name, piece)) {
                *screen = rect;
                return true;
            }
            // Only a fallback: the loop goes on, because a later link may hold the piece in its
            // own text.
            if (!found && object->Kind() == CTL_DATA_LINK_USER) {
                best = rect;
                found = true;
            }
        }
        // The fallback counts only if the line itself holds the piece; otherwise any user link of
        // an unrelated line would match.
        if (holds && found) {
            *screen = best;
            return true;
        }
    }
    return false;
}

void ChatLog::OnLineAdded(ChatClient::CChannel* channel, const ChatClient::CLine& line) {
    // The edge between tab and channel says whether this tab shows the channel; lines of other
    // channels are passed over.
    if (m_tab && channel && ChatClientContext() &&
        ChatClientContext()->Tabs().Edges().HasEdge(m_tab, channel))
        AddLine(channel, line);
}

// The log keeps only child codes, not which channel a line came from, so one channel's lines
// cannot be replaced alone and the whole list is made anew.
void ChatLog::OnChannelChanged(ChatClient::CChannel* channel) {
    if (m_tab && ChatClientContext() && ChatClientContext()->Tabs().Edges().HasEdge(m_tab, channel))
        Rebuild();
}

void ChatLog::OnOption0Changed(uint32_t newValue) {
    if (!newValue && !IsOverlay())
        ScrollToEnd();
}

void ChatLog::OnArrange(FrameArrangeRecord* record) {
    const uint32_t child = m_view ? m_view : m_list;
    if (IsOverlay()) {
        float inset = OVERLAY_INSET_MIN;
        // The notify target is cast without a check, so whoever owns an overlay log must implement
        // IChatLogOwner. Without a target the minimum inset stays.
        if (auto* owner = static_cast<IChatLogOwner*>(m_notifyTarget))
            inset = std::max(inset, owner->GetValue(CHAT_LOG_VALUE_TEXT_LEFT));
        // Keeps the remaining width from going negative. An inset of 35 in a width of 300 leaves
        // 265, while a width of 10 cuts the inset to 10 and leaves 0.
        inset = std::min(inset, record->width);
        FrameSetPosSize(child, Coord2f{inset, 0}, Coord2f{record->width - inset, record->height});
    } else {
        FrameSetPosSize(child, Coord2f{0, 0}, Coord2f{record->width, record->height});
    }
}

void ChatLog::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    if (msgId != FRAME_MSG_NOTIFY || !m_view)
        return;
    const auto* notice = static_cast<const FrameNotifyRecord*>(in);
    if (notice->notifyId != CTL_VIEW_NOTIFY_PAGE_RESIZED || !notice->data)
        return;
    // Kept at the end when it was there before the content changed.
    const auto* resized = static_cast<const CtlViewResizedRecord*>(notice->data);
    // The data from before the resize is used, not IsAtEnd: once the content has grown, a log that
    // stood at its end no longer appears to.
    const CtlViewScrollData& before = resized->vBefore;
    if (!before.page || before.position >= before.max - static_cast<int32_t>(before.page))
        ScrollToEnd();
}

// The cast is not checked, so a nonzero id must belong to a frame run by ChatLogProc.
ChatLog* ChatLogGet(uint32_t frameId) { return frameId ? static_cast<ChatLog*>(FrameGetInstance(frameId)) : nullptr; }

bool ChatWindowFindLink(uint32_t windowFrame, const char16_t* piece, Rect2f* screen) {
    // The main log takes the pointer whenever it shows; the overlay only
    // while the main log has faded out.
    for (uint32_t code : {CHAT_WINDOW_CHILD_LOG, CHAT_WINDOW_CHILD_OVERLAY}) {
        const uint32_t frame = windowFrame ? FrameGetChild(windowFrame, code) : 0;
        const ChatLog* log = ChatLogGet(frame);
        // The first log with any opacity gives the answer, even if it finds nothing; the other one
        // is not tried then.
        if (log && FrameGetOpacity(frame) > 0)
            return log->FindLink(piece, screen);
    }
    return false;
}

void ChatLogProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<ChatLog>::Proc(hdr, in, out); }

// ---- ChatLogEntry ----

void ChatLogEntry::OnCreate(void* createParam) {
    // AddCheckedLine passes the log here. The entry calls back through this pointer, so the log
    // object must still exist when the entry is destroyed.
    m_log = static_cast<ChatLog*>(createParam);
    // Only the overlay's lines fade, on the per-frame update.
    if (FrameTestStyles(m_frameId, CHAT_LOG_STYLE_OVERLAY))
        FrameSubscribeMsg(m_frameId, FRAME_MSG_UPDATE);
    // Child code 0 is the one Text() looks up.
    FrameCreate(m_frameId, ENTRY_TEXT_STYLES, 0, CtlTextDataLinkProc, nullptr);
}

void ChatLogEntry::OnDestroy() {
    // Covers every way an entry can end: removal from the list, clearing, or the overlay entry
    // destroying itself after its fade.
    if (m_log)
        m_log->OnLineGone(FrameGetChildCode(m_frameId));
}

uint32_t ChatLogEntry::Text() const { return FrameGetChild(m_frameId, 0); }

bool ChatLogEntry::SetMessage(const ChatClient::CChannel* channel, const ChatClient::CLine& line) {
    // Stays false until the text and time are set, so an entry that fails halfway is seen as not
    // visible and AddCheckedLine removes it.
    m_visible = false;
    const ChatClient::CContext* chat = ChatClientContext();
    if (!chat)
        return false;
    TArray<char16_t> text;
    text.GrowFor(LINE_TEXT_ROOM);
    if (!ChatMessageBuildText(*chat, channel, line, &text))
        return false;
    const uint32_t control = Text();
    const uint32_t inner = FrameGetChild(control, CTL_TEXT_DATA_LINK_CHILD_TEXT);
    // A line without a channel object falls back on the number stored in the line itself, so its
    // colour can still be chosen.
    const uint32_t channelId = channel ? channel->GetChatChannel() : line.channel;
    if (inner) {
        CtlTextSetColor(inner, chat->GetDisplayTypeColor2(line.displayType, channelId));
        CtlTextSetDrawFlags(inner, 16);
        CtlTextSetLinkColor(inner, chat->GetDisplayTypeColor(line.displayType));
        CtlTextSetLinkDrawFlags(inner, 16);
        CtlTextSetLinkHoverColor(inner, CHAT_COLOR_LINK_HOVER);
    }
    if (ICtlTextDataLink* link = CtlTextDataLinkGet(control)) {
        link->SetFont(ChatTextSizeToFont(chat->GetTextSize(), line.displayType));
        link->SetText(text.Data());
    }
    // The age runs from the line's own stamp, not from the making of the frame. An overlay that is
    // rebuilt therefore does not show old lines afresh for the full time.
    m_time = line.stamp;
    m_visible = true;
    return true;
}

void ChatLogEntry::OnMeasure(FrameMeasureRecord* record) {
    *record->nativeSize = FrameMeasure(Text(), Coord2f{record->maxWidth, record->maxHeight});
}

void ChatLogEntry::OnArrange(FrameArrangeRecord* record) {
    FrameSetPosSize(Text(), Coord2f{0, 0}, Coord2f{record->width, record->height});
}

void ChatLogEntry::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    if (msgId == FRAME_MSG_UPDATE) {
        const FileTime now = TimeGetFileTimeUtc();
        // A stamp ahead of the local clock counts as age 0, so the line shows at full opacity and
        // the subtraction never runs below zero.
        const float age = now > m_time ? static_cast<float>(now - m_time) / TIME_TICKS_PER_SECOND : 0.0f;
        if (age > CHAT_LOG_FADE_END) {
            // Destroying the frame ends this entry and reports it to the log, so nothing of the
            // object may be used afterwards.
            FrameDestroy(m_frameId);
            return;
        }
        FrameSetOpacity(m_frameId, ChatLogLineOpacity(age));
        return;
    }
    if (msgId == FRAME_MSG_NOTIFY) {
        const auto* notice = static_cast<const FrameNotifyRecord*>(in);
        // A right click on a user's link opens the user menu on that user.
        if (notice->notifyId == CTL_TEXT_DATA_LINK_NOTIFY_CLICK && notice->data && m_log) {
            const auto* click = static_cast<const CtlTextDataLinkClick*>(notice->data);
            uint8_t id[16];
            // The order matters: the object is tested before it is asked for its kind, and the id
            // is read only from a user link.
            if (click->button == 2 && click->object && click->object->Kind() == CTL_DATA_LINK_USER &&
                click->object->GetUserId(id)) {
                Guid user{};
                std::memcpy(&user, id, sizeof user);
                m_log->OpenUserMenu(user);
                // A click that opened the menu is used up here and not passed on.
                return;
            }
        }
        // Other notifications in this range are sent on from the entry's own frame, so a left
        // click on a link can still reach whoever listens above.
        if (notice->notifyId >= FRAME_NOTIFY_EX)
            FrameNotify(m_frameId, notice->notifyId, notice->value, notice->data);
    }
}

ChatLogEntry* ChatLogEntryGet(uint32_t frameId) {
    return frameId ? static_cast<ChatLogEntry*>(FrameGetInstance(frameId)) : nullptr;
}

void ChatLogEntryProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<ChatLogEntry>::Proc(hdr, in, out);
}

}  // namespace Ui
