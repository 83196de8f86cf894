// The conversation's answer list and its answers.

#include "Vara/Ui/Widgets/Conversation/ConvResponse.h"

#include <algorithm>

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlMsg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Widgets/Common/AttentionAnimation/AttentionAnimation.h"
#include "Vara/Ui/Widgets/Common/ListBackground/ListBackground.h"
#include "Vara/Ui/Widgets/Common/Meter/KarmaMeter.h"
#include "Vara/Ui/Widgets/Common/Meter/MoneyMeter.h"
#include "Vara/World/Development/DevContext.h"

namespace Ui {

namespace {

// Shows the answers a player can give and carries the chosen one up to the window. The list makes
// one answer frame per answer id and finds it again by a child code derived from that id, so
// messages about an answer are routed through the code or by a walk over the children. An answer
// works out from its record and the player's wallet whether it can be taken, and tells its icon,
// text, vote counter and tooltip. A press ends in a notification to the list, which locks the
// answers and notifies its own parent. Records passed in messages and notifications are borrowed
// for the call, so whatever is needed later is copied.
constexpr uint32_t MOUSE_INPUT_ANSWER = 257;
constexpr uint32_t DEV_FLAG_ANSWER_FOCUS = 10;
constexpr uint32_t ID_LAST = 9999, NEGATIVE_FIRST = 0xFFFFD8F0;  // -10000
constexpr uint32_t BACKGROUND_FILES[3] = {196274, 197445, 197444};
constexpr uint32_t TEXT_CATEGORY_LINE = 49341, TEXT_SHORTFALL = 46921;
constexpr uint32_t TEXT_VOTES = 49780, TEXT_NO_VOTES = 49789;
constexpr uint32_t TEXT_ASPECTS[3] = {48231, 47131, 47787};
constexpr uint32_t TEXT_ASPECT_KARMA = 48310, RESPONSE_TEXT_KARMA_TOOLTIP = 46797;
constexpr uint32_t CATEGORY_TEXTS[10] = {47308, 47417, 49365, 47640, 47953, 48719, 47425, 47884, 48370, 49498};
constexpr uint32_t ATTENTION_STYLE = 0x4200;
constexpr int ATTENTION_DEPTH = 3;
constexpr float ICON_SIZE = 48;
constexpr uint32_t TOOLTIP_CHILD_TEXT = 0, TOOLTIP_CHILD_METER = 1, TOOLTIP_CHILD_ASPECT = 2;

// Checks the frame's class before the cast, so other children such as the list's background give
// null.
ConvResponse* AnswerOf(uint32_t frameId) {
    return frameId && FrameHasClass(frameId, ConvResponseProc) ? static_cast<ConvResponse*>(FrameGetInstance(frameId))
                                                               : nullptr;
}

// The range of codes that ConvResponseChildCode gives out. Code 10001 lies within it but belongs
// to no id.
bool IsAnswerCode(uint32_t code) { return code >= 1 && code <= 20001; }

}  // namespace

// Maps ids 0 to 9999 to codes 1 to 10000, and ids -10000 to -1 to 10002 to 20001. The unsigned sum
// wraps for the negative ones: 0xFFFFFFFF + 20002 is 20001. 0 means that the id cannot be shown,
// and callers must check for it.
uint32_t ConvResponseChildCode(uint32_t id) {
    if (id <= ID_LAST)
        return id + 1;
    if (id >= NEGATIVE_FIRST)
        return id + 20002;
    return 0;
}

// ---- list ----

void ConvResponseList::OnCreate(void* createParam) {
    (void)createParam;
    // The names are static because the description below holds pointers to their characters; they
    // are built once, for the first list.
    static const CtlArtName names[3] = {CtlArtFileName(BACKGROUND_FILES[0]), CtlArtFileName(BACKGROUND_FILES[1]),
                                        CtlArtFileName(BACKGROUND_FILES[2])};
    const ListBackgroundDesc desc{{names[0].chars, names[1].chars, names[2].chars}, 1024, 1024, 0.05f};
    const uint32_t background = FrameCreate(m_frameId, 0x10, CONV_LIST_CHILD_BACKGROUND, ListBackgroundProc,
                                            const_cast<ListBackgroundDesc*>(&desc));
    // Behind the answers, which are put at depth 0.
    FrameSetDepth(background, -1);
    Development::CContext* dev = DevelopmentContext();
    // A focus of 0 marks the first answer as hovered, -1 marks none.
    m_focus = dev && dev->GetFlag(DEV_FLAG_ANSWER_FOCUS) ? 0 : -1;
    // The context now holds a pointer to this list, which OnDestroy has to take back.
    if (dev)
        dev->AddNotify(this);
}

void ConvResponseList::OnDestroy() {
    if (Development::CContext* dev = DevelopmentContext())
        dev->RemoveNotify(this);
}

void ConvResponseList::OnFlagChanged(uint32_t flag, bool value) {
    if (flag % 32 != DEV_FLAG_ANSWER_FOCUS)
        return;
    // Turning the flag on puts the focus on the first answer, and Renumber then tells the answers
    // at once.
    m_focus = value ? 0 : -1;
    Renumber();
}

// Collects the answer frames in child order, which is also the order they are measured, placed and
// numbered in. It stops when the caller's buffer is full, so the count returned never exceeds the
// size passed.
unsigned ConvResponseList::Answers(uint32_t* frames, unsigned most) const {
    unsigned count = 0;
    for (uint32_t child = FrameGetRelated(m_frameId, FRAME_REL_FIRST_CHILD, 0); child && count < most;
         child = FrameGetRelated(m_frameId, FRAME_REL_NEXT_CHILD, child))
        if (IsAnswerCode(FrameGetChildCode(child)) && AnswerOf(child))
            frames[count++] = child;
    return count;
}

void ConvResponseList::Add(const ConvResponseInfo& info) {
    const uint32_t code = ConvResponseChildCode(info.id);
    if (!code) {
        ConvLogRefused("an answer id out of range", info.id);
        return;
    }
    // An answer sent again under the same id replaces the old one, as a child code stands for one
    // answer. The old frame has to go before the new one takes its code.
    FrameDestroyIfValid(FrameGetChild(m_frameId, code));
    const uint32_t answer = FrameCreate(m_frameId, 48, code, ConvResponseProc, nullptr);
    if (!answer)
        return;
    ConvSend(answer, CONV_RESPONSE_MSG_SET, const_cast<ConvResponseInfo*>(&info), nullptr);
    // An answer that arrives during or after a wipe takes the opacity the others already have.
    ConvSetOpacity(answer, m_opacity);
    FrameSetDepth(answer, 0);
    // The new answer may be the one in focus, and the hover state is sent to all of them again.
    Renumber();
}

void ConvResponseList::Renumber() {
    uint32_t frames[64];
    const unsigned count = Answers(frames, 64);
    for (unsigned i = 0; i < count; ++i) {
        // Pulls a focus beyond the end back to the last answer: with two answers and a focus of 3
        // it becomes 1. Earlier answers have been sent "off" by then, since none of them matched
        // 3.
        if (i + 1 == count && m_focus > static_cast<int32_t>(i))
            m_focus = static_cast<int32_t>(i);
        ConvSend(frames[i], CONV_RESPONSE_MSG_HOVER, ConvValue(static_cast<int32_t>(i) == m_focus), nullptr);
    }
}

void ConvResponseList::Wipe(float in, float out) {
    m_wipeIn = in;
    m_wipeOut = out;
    ConvSetOpacity(FrameGetChild(m_frameId, CONV_LIST_CHILD_BACKGROUND), 1);
    // The same curve as ConvWipeOpacity: 0 up to a wipe-in of one half, then rising to 1. It is
    // kept in a member so that Add can give it to later answers.
    m_opacity = std::clamp(std::min(in, 1 - out) - 0.5f, 0.0f, 1.0f) * 2;
    uint32_t frames[64];
    const unsigned count = Answers(frames, 64);
    for (unsigned i = 0; i < count; ++i)
        ConvSetOpacity(frames[i], m_opacity);
    FrameInvalidate(m_frameId);
}

void ConvResponseList::OnMeasure(FrameMeasureRecord* record) {
    const float w = std::min(record->maxWidth, CONV_LIST_WIDTH_MAX);
    // The height is the top inset plus the answers' heights: two answers of 48 and 60 make
    // CONV_LIST_TOP + 108. Each answer is measured against the height the earlier ones left, never
    // below 0.
    float height = CONV_LIST_TOP, remaining = record->maxHeight;
    uint32_t frames[64];
    const unsigned count = Answers(frames, 64);
    for (unsigned i = 0; i < count; ++i) {
        const Coord2f size = FrameMeasure(frames[i], Coord2f{std::max(0.0f, w - CONV_LIST_INSET), remaining});
        height += size.y;
        remaining = std::max(0.0f, remaining - size.y);
    }
    *record->nativeSize = Coord2f{w + CONV_LIST_INSET, height};
}

void ConvResponseList::OnArrange(FrameArrangeRecord* record) {
    // The background reaches beyond the list on all sides. For a list 400 wide it runs from -68 to
    // 550, so 150 past the far edge; in height it starts at -100 and ends 48 past the list.
    FrameSetPosSize(FrameGetChild(m_frameId, CONV_LIST_CHILD_BACKGROUND), Coord2f{-68, -100},
                    Coord2f{record->width + 218, record->height + 148});
    Rect2f area = record->content;
    // The inset and the top space must stay the ones that OnMeasure allows for, or the answers no
    // longer fit the measured size.
    area.x0 += CONV_LIST_INSET;
    area.y1 -= CONV_LIST_TOP;
    uint32_t frames[64];
    const unsigned count = Answers(frames, 64);
    for (unsigned i = 0; i < count; ++i) {
        // Each call takes the answer's space out of the area, so the next answer lands beside it
        // and not on top of it.
        ConvSetMargins(frames[i], 0x114, &area);
    }
}

void ConvResponseList::OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) {
    (void)out;
    uint32_t frames[64];
    switch (hdr->msgId) {
    case CONV_LIST_MSG_ADD:
        ASSERTMSG(in, "in");
        if (in)
            Add(*static_cast<const ConvResponseInfo*>(in));
        break;
    case CONV_LIST_MSG_LOCK_ALL:
        for (unsigned i = 0, n = Answers(frames, 64); i < n; ++i) {
            // Both are needed: without mouse input the answer cannot be pressed, and disabling it
            // makes it turn its text and icon dark.
            FrameSetMouseInput(frames[i], 0);
            ConvEnable(frames[i], false);
        }
        break;
    case CONV_LIST_MSG_REPORT:
        // Goes to all answers; the one whose id matches replies with a notification that carries
        // its frame, and OnFrameMsg hands that on.
        for (unsigned i = 0, n = Answers(frames, 64); i < n; ++i)
            ConvSend(frames[i], CONV_RESPONSE_MSG_REPORT, in, nullptr);
        break;
    case CONV_LIST_MSG_WIPE:
        ASSERTMSG(in, "in");
        if (in)
            Wipe(static_cast<const float*>(in)[0], static_cast<const float*>(in)[1]);
        break;
    case CONV_LIST_MSG_SELECTED: {
        const uint32_t selected = in ? *static_cast<const uint32_t*>(in) : 0;
        for (unsigned i = 0, n = Answers(frames, 64); i < n; ++i) {
            FrameSetMouseInput(frames[i], 0);
            // The order matters. The reset clears the marks of an earlier press or hover, enabling
            // then sets the colours, and TAKEN comes last: the reset would clear its chosen mark,
            // and the answer's enable handler destroys the attention animation that it creates.
            ConvSend(frames[i], CONV_RESPONSE_MSG_RESET, nullptr, nullptr);
            // AnswerOf cannot be null here, because Answers lists only frames that passed the same
            // check.
            const bool taken = AnswerOf(frames[i])->GetId() == selected;
            ConvEnable(frames[i], taken);
            if (taken)
                ConvSend(frames[i], CONV_RESPONSE_MSG_TAKEN, nullptr, nullptr);
        }
        break;
    }
    case CONV_LIST_MSG_VOTES: {
        // Two words: the answer's id, then its count of votes. An id without a code or without a
        // frame is passed over.
        const uint32_t* votes = static_cast<const uint32_t*>(in);
        if (const uint32_t code = votes ? ConvResponseChildCode(votes[0]) : 0)
            if (const uint32_t answer = FrameGetChild(m_frameId, code))
                ConvSend(answer, CONV_RESPONSE_MSG_VOTES, const_cast<uint32_t*>(&votes[1]), nullptr);
        break;
    }
    default:
        ASSERTMSG(false, "No valid case for switch variable 'hdr.msgId'");
    }
}

void ConvResponseList::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    if (msgId != FRAME_MSG_NOTIFY)
        return;
    auto* notice = static_cast<FrameNotifyRecord*>(in);
    // Notifications from other children, and ones without a record, are left unhandled.
    if (!IsAnswerCode(notice->childCode) || !notice->data)
        return;
    const auto* info = static_cast<const ConvResponseInfo*>(notice->data);
    if (notice->notifyId == CONV_RESPONSE_NOTIFY_CHOSEN) {
        uint32_t frames[64];
        for (unsigned i = 0, n = Answers(frames, 64); i < n; ++i) {
            FrameSetMouseInput(frames[i], 0);
            // The chosen answer stays enabled and so keeps its colours, but it has lost its mouse
            // input like the rest and cannot be pressed a second time. The lock is in place before
            // the parent hears of the choice.
            ConvEnable(frames[i], frames[i] == notice->frameId);
        }
        // The record lies on the stack of the answer's Choose, so a receiver that needs it after
        // the call has to copy it.
        FrameNotify(m_frameId, CONV_NOTIFY_CHOSEN, 0, const_cast<ConvResponseInfo*>(info));
        notice->handled = 1;
    } else if (notice->notifyId == CONV_RESPONSE_NOTIFY_PLACE) {
        FrameNotify(m_frameId, CONV_NOTIFY_PLACE, 0, const_cast<ConvResponseInfo*>(info));
        notice->handled = 1;
    }
}

void ConvResponseListProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<ConvResponseList>::Proc(hdr, in, out);
}

// ---- answer ----

void ConvResponse::OnCreate(void* createParam) {
    (void)createParam;
    FrameSetMouseInput(m_frameId, MOUSE_INPUT_ANSWER);
    const uint32_t icon = FrameCreate(m_frameId, 0x10, CONV_RESPONSE_CHILD_ICON, ConvResponseIconProc, nullptr);
    FrameSetDepth(icon, 1);
    const uint32_t text = FrameCreate(m_frameId, 0x10, CONV_RESPONSE_CHILD_TEXT, CtlTextProc, nullptr);
    FrameSetDepth(text, 2);
    FrameSetMouseInput(text, 0);
    CtlTextSetFont(text, 4);
    CtlTextSetDrawFlags(text, 16);
    CtlTextSetColor(text, CONV_TEXT_COLOR);
}

void ConvResponse::OnDestroy() { CtlArtForget(m_frameId); }

// The colour at rest: grey for an answer that cannot be pressed. Set and the end of a hover both
// use it.
uint32_t ConvResponse::TextColor() const { return CanPress() ? CONV_TEXT_COLOR : CONV_TEXT_GREY; }

void ConvResponse::Set(const ConvResponseInfo& info) {
    m_info = info;
    // The text is borrowed from the sender, so the stored copy drops the pointer; below, the text
    // is read from the argument instead.
    m_info.text = nullptr;
    m_info.frameId = 0;
    // A bad record is still shown, without its icon. The checks that follow only log which value
    // was refused.
    m_valid = ConvResponseInfoValid(info);
    if (!m_valid) {
        if (info.icon > CONV_ICON_NONE)
            ConvLogRefused("an icon out of range", info.icon);
        if (info.kind > CONV_KIND_NONE)
            ConvLogRefused("a kind out of range", info.kind);
        if (info.cost && info.costType > CONV_COST_NONE)
            ConvLogRefused("a cost type out of range", info.costType);
    }
    // The answer asks for more than the player has: karma 50 against 20 available locks it. Kind 9
    // is never locked, whatever its karma.
    m_locked = info.kind != CONV_KIND_NONE && info.karma > info.available;
    m_affordable = true;
    if (info.costType != CONV_COST_NONE && info.cost != 0) {
        uint32_t wallet = 0;
        // A wallet that cannot be read counts as too small, so a cost is never taken as payable by
        // default. A cost of 0 or a cost type of none skips the wallet.
        m_affordable = ConvWalletAmount(info.costType, &wallet) && wallet >= info.cost;
    }
    const uint32_t icon = FrameGetChild(m_frameId, CONV_RESPONSE_CHILD_ICON);
    ConvSend(icon, CONV_ICON_MSG_SET, ConvValue(m_valid ? info.icon : CONV_ICON_NONE), nullptr);
    if (!CanPress())
        ConvSend(icon, CONV_ICON_MSG_ENABLE, ConvValue(0), nullptr);
    ConvSend(icon, CONV_ICON_MSG_KARMA, ConvValue(info.karma != 0), nullptr);
    const uint32_t text = FrameGetChild(m_frameId, CONV_RESPONSE_CHILD_TEXT);
    // Category 10 is plain text. Higher values are logged and then shown the same way, which also
    // keeps them from indexing the ten category texts.
    if (info.category == CONV_CATEGORY_PLAIN || info.category >= 10) {
        if (info.category != CONV_CATEGORY_PLAIN)
            ConvLogRefused("a category out of range", info.category);
        ConvSetServerText(text, info.text);
    } else {
        TextParam answer;
        // The answer and its category's name fill a common line as %str1% and %str2%. A text that
        // is neither coded nor plain leaves the control as it was.
        if (ConvServerParam(13, info.text, &answer))
            CtlTextSetCodedText(text, TextEncodeStrWithParams(TEXT_CATEGORY_LINE,
                                                              {answer, TextParam::Coded(14, TextEncodeStr(
                                                                                                CATEGORY_TEXTS[info.category]))})
                                          .words);
    }
    CtlTextSetColor(text, TextColor());
    // Removed before the test, so an answer set a second time neither keeps a counter it should
    // not have nor gets two.
    FrameDestroyIfValid(FrameGetChild(m_frameId, CONV_RESPONSE_CHILD_VOTE));
    if (info.shared == 1 && (info.role == 1 || info.role == 2)) {
        const uint32_t vote = FrameCreate(m_frameId, 32, CONV_RESPONSE_CHILD_VOTE, ConvResponseVoteProc, nullptr);
        FrameSetDepth(vote, 1);
        FrameSetMouseInput(vote, 0);
    }
    // Text and icon decide the answer's height, so the list has to measure it again.
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidate(m_frameId);
}

void ConvResponse::Hover(bool on) {
    // The old tooltip goes first in both directions; "off" therefore needs no further step, and
    // "on" can use the child code again.
    FrameDestroyIfValid(FrameGetChild(m_frameId, CONV_RESPONSE_CHILD_TOOLTIP));
    if (!m_locked) {
        // A plain answer, with no karma and kind 9, gets neither tooltip nor sound, but it still
        // counts as hovered and draws the hover art.
        if (on && (m_info.karma != 0 || m_info.kind != CONV_KIND_NONE) && m_valid) {
            ConvResponseTooltipParams params{nullptr, m_info.karma, m_info.kind};
            CtlTooltipCreate(m_frameId, CONV_RESPONSE_CHILD_TOOLTIP,
                             CtlTooltipContent{0, ConvResponseTooltipProc, &params});
            ConvPlaySound(CONV_SOUND_HOVER);
        }
        m_hovered = on;
        FrameInvalidate(m_frameId);
    } else if (on) {
        // A locked answer explains what is lacking instead: karma 50 with 20 available shows 30.
        // The subtraction cannot wrap, as locked means that karma is the larger one.
        CtlTooltipCreateText(
            m_frameId, CONV_RESPONSE_CHILD_TOOLTIP,
            CtlTooltipText{TextEncodeStrWithParams(TEXT_SHORTFALL, {TextParam::Number(1, m_info.karma - m_info.available)})
                               .words,
                           0});
    }
    // Off, an answer that cannot be taken goes back to grey, not white: the
    // list's focus numbering sends every answer an "off" as it is added.
    CtlTextSetColor(FrameGetChild(m_frameId, CONV_RESPONSE_CHILD_TEXT), on ? CONV_TEXT_HOVER : TextColor());
}

void ConvResponse::Reset() {
    // An answer without any mark keeps its colour and is not repainted.
    if (!m_chosen && !m_pressed && !m_hovered)
        return;
    m_chosen = m_pressed = m_hovered = false;
    CtlTextSetColor(FrameGetChild(m_frameId, CONV_RESPONSE_CHILD_TEXT), CONV_TEXT_COLOR);
    FrameInvalidate(m_frameId);
}

void ConvResponse::Choose() {
    // Checked here as well as on mouse down, because CONV_RESPONSE_MSG_CHOOSE gets here without a
    // press.
    if (!CanPress())
        return;
    m_chosen = true;
    ConvPlaySound(CONV_SOUND_CHOSEN);
    if (const uint32_t vote = FrameGetChild(m_frameId, CONV_RESPONSE_CHILD_VOTE)) {
        uint32_t votes = 0;
        ConvSend(vote, CONV_VOTE_MSG_GET, nullptr, &votes);
        // Counts the player's own vote at once, so a counter at 2 shows 3. The next
        // CONV_RESPONSE_MSG_VOTES overwrites it with the count it brings.
        ConvSend(vote, CONV_VOTE_MSG_SET, ConvValue(votes + 1), nullptr);
    }
    // The report names the answer and what it costs; text, icon, karma and category are set to
    // their empty values. The values are given by position, so a change to the order of
    // ConvResponseInfo's fields must be made here too.
    ConvResponseInfo chosen{nullptr,        m_info.id,       m_info.content, m_frameId, CONV_ICON_NONE,
                            0,              0,               m_info.kind,    CONV_CATEGORY_PLAIN, m_info.cost,
                            m_info.costType, m_info.shared, m_info.role};
    FrameNotify(m_frameId, CONV_RESPONSE_NOTIFY_CHOSEN, 0, &chosen);
}

void ConvResponse::OnMeasure(FrameMeasureRecord* record) {
    const Coord2f icon = FrameMeasureOrZero(FrameGetChild(m_frameId, CONV_RESPONSE_CHILD_ICON),
                                            Coord2f{record->maxWidth, record->maxHeight});
    // The text wraps in the width left beside the icon. The answer itself has the full list width,
    // whatever its text, and the height of the taller child.
    const Coord2f text = FrameMeasureOrZero(FrameGetChild(m_frameId, CONV_RESPONSE_CHILD_TEXT),
                                            Coord2f{std::max(0.0f, CONV_LIST_WIDTH_MAX - icon.x), record->maxHeight});
    *record->nativeSize = Coord2f{CONV_LIST_WIDTH_MAX, std::max(icon.y, text.y)};
}

void ConvResponse::OnArrange(FrameArrangeRecord* record) {
    Rect2f area = record->content;
    ConvSetMargins(FrameGetChild(m_frameId, CONV_RESPONSE_CHILD_ICON), 0x86, &area);
    if (const uint32_t vote = FrameGetChild(m_frameId, CONV_RESPONSE_CHILD_VOTE)) {
        // The counter is placed in a copy of the content, so that only its x1 edge carries over to
        // the text's area: the text ends before the counter, and the space the icon took stays as
        // it is.
        Rect2f box = record->content;
        ConvSetMargins(vote, 0x8A, &box);
        area.x1 = box.x1;
    }
    ConvSetMargins(FrameGetChild(m_frameId, CONV_RESPONSE_CHILD_TEXT), 6, &area);
    // Read after the icon has been placed, as the animation is centred on it: an icon from 10 to
    // 58 puts the centre at 34.
    const Rect2f iconRect = FrameGetRect(FrameGetChild(m_frameId, CONV_RESPONSE_CHILD_ICON));
    AttentionAnimationSetPos(m_frameId, CONV_RESPONSE_CHILD_ATTENTION,
                             Coord2f{(iconRect.x0 + iconRect.x1) / 2, (iconRect.y0 + iconRect.y1) / 2});
}

void ConvResponse::OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) {
    (void)out;
    switch (hdr->msgId) {
    case CONV_RESPONSE_MSG_REPORT: {
        const auto* info = static_cast<const ConvResponseInfo*>(in);
        // The list sends the request to all its answers, so those with another id must stay
        // silent.
        if (!info || info->id != m_info.id)
            break;
        // The requester's record is const, so the frame is filled into a copy, which lasts until
        // the notification returns.
        ConvResponseInfo place = *info;
        place.frameId = m_frameId;
        FrameNotify(m_frameId, CONV_RESPONSE_NOTIFY_PLACE, 0, &place);
        break;
    }
    case CONV_RESPONSE_MSG_HOVER:
        Hover(CtlMsgUnsigned(in) != 0);
        break;
    case CONV_RESPONSE_MSG_RESET:
        Reset();
        break;
    case CONV_RESPONSE_MSG_CHOOSE:
        Choose();
        break;
    case CONV_RESPONSE_MSG_SET:
        ASSERTMSG(in, "in");
        if (in)
            Set(*static_cast<const ConvResponseInfo*>(in));
        break;
    case CONV_RESPONSE_MSG_VOTES:
        // An answer without a counter ignores this, since ConvSend does nothing for a missing
        // child.
        if (in)
            ConvSend(FrameGetChild(m_frameId, CONV_RESPONSE_CHILD_VOTE), CONV_VOTE_MSG_SET,
                         ConvValue(*static_cast<const uint32_t*>(in)), nullptr);
        break;
    case CONV_RESPONSE_MSG_TAKEN:
        // Keeps the hover art on the taken answer after the mouse has left it; a reset ends that.
        m_chosen = true;
        AttentionAnimationCreate(m_frameId, CONV_RESPONSE_CHILD_ATTENTION, ATTENTION_STYLE, ATTENTION_DEPTH);
        // The animation gets its position in OnArrange, so creating it calls for a new layout.
        FrameInvalidateArrange(m_frameId);
        FrameInvalidate(m_frameId);
        break;
    default:
        ASSERTMSG(false, "No valid case for switch variable 'hdr.msgId'");
    }
}

void ConvResponse::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    switch (msgId) {
    case FRAME_MSG_ENABLE: {
        const bool enabled = FrameIsEnabled(m_frameId);
        // Follows the frame's enabled state and not CanPress, because the list disables answers
        // that could be pressed when another one is chosen.
        CtlTextSetColor(FrameGetChild(m_frameId, CONV_RESPONSE_CHILD_TEXT), enabled ? CONV_TEXT_COLOR : CONV_TEXT_GREY);
        ConvSend(FrameGetChild(m_frameId, CONV_RESPONSE_CHILD_ICON), CONV_ICON_MSG_ENABLE, ConvValue(enabled), nullptr);
        FrameDestroyIfValid(FrameGetChild(m_frameId, CONV_RESPONSE_CHILD_ATTENTION));
        break;
    }
    case FRAME_MSG_MOUSE_DOWN:
        if (CanPress()) {
            m_pressed = true;
            FrameInvalidate(m_frameId);
        }
        break;
    case FRAME_MSG_MOUSE_OVER: {
        const bool on = CtlMsgUnsigned(in) != 0;
        // Leaving the answer cancels the press, so a release elsewhere chooses nothing, and coming
        // back needs a new press.
        if (!on)
            m_pressed = false;
        Hover(on);
        break;
    }
    case FRAME_MSG_MOUSE_UP:
        if (m_pressed) {
            // Cleared before Choose, whose notification runs other controls' code that must not
            // find the answer still pressed.
            m_pressed = false;
            Choose();
        }
        FrameInvalidate(m_frameId);
        break;
    case FRAME_MSG_CONTENT: {
        CtlArtBeginContent(m_frameId);
        // A press wins over hover and choice; an answer with none of the three draws no bar.
        const uint32_t art = m_pressed ? CONV_RESPONSE_PRESSED_ART
                             : (m_hovered || m_chosen) ? CONV_RESPONSE_HOVER_ART
                                                       : 0;
        if (!art)
            break;
        const Rect2f& r = static_cast<const FrameContentRecord*>(in)->rect;
        const float iconHeight = FrameGetSize(FrameGetChild(m_frameId, CONV_RESPONSE_CHILD_ICON)).y;
        // The bar is as high as the icon and centred in the answer: for a content 80 high and an
        // icon of 48 it starts 16 in. If the icon is the taller one, it starts at the edge.
        const float y0 = r.y0 + std::max(0.0f, (r.y1 - r.y0 - iconHeight) / 2);
        CtlArtAddFiles(m_frameId, 0, Rect2f{r.x0, y0, r.x0 + CONV_LIST_WIDTH_MAX, y0 + iconHeight}, 0xFFFFFFFF, 2,
                       {art}, Coord2f{512, 64});
        break;
    }
    default:
        break;
    }
}

void ConvResponseProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<ConvResponse>::Proc(hdr, in, out); }

// ---- icon ----

void ConvResponseIcon::OnCreate(void* createParam) {
    (void)createParam;
    FrameSetMouseInput(m_frameId, 0);
}

void ConvResponseIcon::OnDestroy() { CtlArtForget(m_frameId); }

void ConvResponseIcon::OnMeasure(FrameMeasureRecord* record) { *record->nativeSize = Coord2f{ICON_SIZE, ICON_SIZE}; }

void ConvResponseIcon::OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) {
    (void)out;
    switch (hdr->msgId) {
    case CONV_ICON_MSG_ENABLE:
        m_enabled = CtlMsgUnsigned(in) != 0;
        break;
    case CONV_ICON_MSG_SET:
        // An icon out of range draws nothing, as none does.
        m_icon = std::min(CtlMsgUnsigned(in), CONV_ICON_NONE);
        break;
    case CONV_ICON_MSG_KARMA:
        m_karma = CtlMsgUnsigned(in) != 0;
        break;
    default:
        ASSERTMSG(false, "No valid case for switch variable 'hdr.msgId'");
    }
    // The handled messages change only what is painted, as the icon's size is fixed, so one
    // repaint serves them all.
    FrameInvalidate(m_frameId);
}

void ConvResponseIcon::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    if (msgId != FRAME_MSG_CONTENT)
        return;
    CtlArtBeginContent(m_frameId);
    const Rect2f& r = static_cast<const FrameContentRecord*>(in)->rect;
    // A disabled icon is tinted black at full alpha, which keeps its shape but hides its colours.
    const uint32_t color = m_enabled ? 0xFFFFFFFF : 0xFF000000;
    if (const uint32_t file = ConvIconFile(m_icon))
        CtlArtAddFiles(m_frameId, 0, r, color, 2, {file}, Coord2f{64, 64});
    // Drawn one layer above the icon and independent of it, so an answer without an icon still
    // shows its karma marker.
    if (m_karma)
        CtlArtAddFiles(m_frameId, 1, Rect2f{r.x0, r.y0, r.x0 + 20, r.y0 + 20}, color, 2, {CONV_KARMA_MARKER_ART},
                       Coord2f{64, 64});
}

void ConvResponseIconProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<ConvResponseIcon>::Proc(hdr, in, out);
}

// ---- vote counter ----

void ConvResponseVote::OnCreate(void* createParam) {
    (void)createParam;
    const uint32_t text = FrameCreate(m_frameId, 0x830, 0, CtlTextProc, nullptr);
    FrameSetDepth(text, 0);
    FrameSetMouseInput(text, 0);
    CtlTextSetFont(text, 4);
    CtlTextSetDrawFlags(text, 16);
    CtlTextSetColor(text, CONV_TEXT_COLOR);
    // Needs the text child made above, and gives a new counter the "no votes" text before any
    // count arrives.
    SetVotes(0);
}

void ConvResponseVote::SetVotes(uint32_t votes) {
    m_votes = votes;
    const uint32_t text = FrameGetChild(m_frameId, 0);
    // No votes has a text of its own; any other count is filled into the common one as a number.
    if (votes)
        CtlTextSetCodedText(text, TextEncodeStrWithParams(TEXT_VOTES, {TextParam::Number(1, votes)}).words);
    else
        CtlTextSetCodedText(text, TextEncodeStr(TEXT_NO_VOTES).words);
    // The text's width changes with the count while the counter keeps its size, so a new layout is
    // enough to centre it again.
    FrameInvalidateArrange(m_frameId);
}

void ConvResponseVote::OnMeasure(FrameMeasureRecord* record) { *record->nativeSize = Coord2f{ICON_SIZE, ICON_SIZE}; }

void ConvResponseVote::OnArrange(FrameArrangeRecord* record) {
    Rect2f area = record->content;
    ConvSetMargins(FrameGetChild(m_frameId, 0), FRAME_MARGINS_PLACE_CENTER, &area);
}

void ConvResponseVote::OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) {
    switch (hdr->msgId) {
    case CONV_VOTE_MSG_GET:
        ASSERTMSG(out, "votes");
        // The count is returned through out, which Choose reads to add its own vote.
        if (out)
            *static_cast<uint32_t*>(out) = m_votes;
        break;
    case CONV_VOTE_MSG_SET:
        SetVotes(CtlMsgUnsigned(in));
        break;
    default:
        ASSERTMSG(false, "No valid case for switch variable 'hdr.msgId'");
    }
}

void ConvResponseVoteProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<ConvResponseVote>::Proc(hdr, in, out);
}

// ---- tooltip ----

void ConvResponseTooltip::OnCreate(void* createParam) {
    ASSERTMSG(createParam, "createParams != NULL");
    if (!createParam)
        return;
    const auto* params = static_cast<const ConvResponseTooltipParams*>(createParam);
    // The children depend on the parameters: text, karma meter and aspect are each left out when
    // there is nothing to show. The parameters are read during creation and not kept.
    if (params->text) {
        const uint32_t text = FrameCreate(m_frameId, 0, TOOLTIP_CHILD_TEXT, CtlTextProc, nullptr);
        CtlTextSetFont(text, 22);
        CtlTextSetDrawFlags(text, 16);
        ConvSetServerText(text, params->text);
    }
    if (params->karma) {
        const uint32_t karma = params->karma;
        const uint32_t meter = FrameCreate(m_frameId, 0, TOOLTIP_CHILD_METER, KarmaMeterProc, const_cast<uint32_t*>(&karma));
        const uint32_t white = 0xFFFFFFFF;
        ConvSend(meter, MONEY_METER_MSG_SET_COLOR, const_cast<uint32_t*>(&white), nullptr);
        ConvSend(meter, MONEY_METER_MSG_SET_TOOLTIP,
                     const_cast<char16_t*>(TextEncodeStr(RESPONSE_TEXT_KARMA_TOOLTIP).words), nullptr);
    }
    const uint32_t aspect = ConvKindAspect(params->kind);
    // Kind 9 and kinds out of range have no aspect, and the check also keeps the index within the
    // three aspect texts.
    if (params->kind != CONV_KIND_NONE && aspect < 3) {
        const uint32_t text = FrameCreate(m_frameId, 0, TOOLTIP_CHILD_ASPECT, CtlTextProc, nullptr);
        CtlTextSetFont(text, 22);
        CtlTextSetDrawFlags(text, 16);
        TextCoded coded = TextEncodeStr(TEXT_ASPECTS[aspect]);
        // With karma shown beside it, the aspect's text gets an addition that leads over to the
        // meter.
        if (params->karma)
            coded = TextAppendStr(coded, TEXT_ASPECT_KARMA);
        CtlTextSetCodedText(text, coded.words);
    }
}

namespace {
// The order in the row, which differs from the child codes. Measuring and arranging both walk this
// table, so they cannot disagree on it.
constexpr uint32_t TOOLTIP_ROW[3] = {TOOLTIP_CHILD_ASPECT, TOOLTIP_CHILD_METER, TOOLTIP_CHILD_TEXT};
}  // namespace

void ConvResponseTooltip::OnMeasure(FrameMeasureRecord* record) {
    Coord2f room{std::max(0.0f, record->maxWidth - 10), std::max(0.0f, record->maxHeight - 10)};
    // Starts with the border of 5 on both sides. An aspect of 60 by 20 and a meter of 40 by 16
    // without a text make 10 + 62 + 42 = 114 wide and 20 + 10 = 30 high.
    float width = 10, height = 0;
    for (unsigned i = 0; i < 3; ++i) {
        const Coord2f size = FrameMeasureOrZero(FrameGetChild(m_frameId, TOOLTIP_ROW[i]), room);
        // The gap of 2 is counted even for a missing child, just as OnArrange steps over it, so
        // the two stay in agreement.
        const float step = size.x + (i < 2 ? 2.0f : 0.0f);
        width += step;
        room.x = std::max(0.0f, room.x - step);
        height = std::max(height, size.y);
    }
    *record->nativeSize = Coord2f{width, height + 10};
}

void ConvResponseTooltip::OnArrange(FrameArrangeRecord* record) {
    Rect2f area{record->content.x0 + 5, record->content.y0 + 5, record->content.x1 - 5, record->content.y1 - 5};
    for (unsigned i = 0; i < 3; ++i) {
        if (const uint32_t child = FrameGetChild(m_frameId, TOOLTIP_ROW[i])) {
            ConvSetMargins(child, 0x94, &area);
        }
        if (i < 2)
            area.x0 = std::min(area.x1, area.x0 + 2);
    }
}

void ConvResponseTooltipProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<ConvResponseTooltip>::Proc(hdr, in, out);
}

}  // namespace Ui
