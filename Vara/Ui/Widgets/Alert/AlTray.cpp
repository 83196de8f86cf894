// The alert trays.

#include "Vara/Ui/Widgets/Alert/AlTray.h"

#include <algorithm>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Services/AnchorPoint/AnchorPoint.h"
#include "Vara/Ui/Services/Experience/Experience.h"
#include "Vara/Ui/Widgets/Alert/AlContents.h"
#include "Vara/Ui/Widgets/Alert/AlRewardSelect.h"
#include "Vara/Ui/Widgets/Announcement/Announcement.h"

namespace Ui {

namespace {

// Presents the alert context's alerts in five trays, each taking one alert group. A tray attaches
// to the context when created, goes through the alerts already pending, and then receives new ones
// through its static Added. Banners appear one at a time while the rest wait in the context; a
// feedback line replaces the one before it; update lines stack and slide; announcements are
// broadcast for another frame to build; progress cards go into a FrameQueue. Where a tray turns an
// alert into its own text, it builds the text first and dismisses the alert afterwards, while a
// progress card's alert stays until the card is closed.
constexpr float TRAY_NATIVE_WIDTH = 100.0f;
constexpr uint32_t TEXT_DRAW_FLAGS = 16;
constexpr int32_t TEXT_FONT = 12;
constexpr uint32_t FADE_DESTROYS = 1;
// The banner tray shows the next banner from a timer once the old one has
// gone: while its destruction is announced it still holds child code 0.
constexpr uint32_t BANNER_TIMER_NEXT = 1;

// Sets the width alone, so a measure must fill in the height separately. Content wider than this
// is not clipped to it by the trays' arranging, which centres it over both edges.
void NativeWidth(FrameMeasureRecord* record) { record->nativeSize->x = TRAY_NATIVE_WIDTH; }

// The coded text travels as the create parameter, which is why the const is cast away. Returns 0
// when no frame could be made.
uint32_t MakeLine(uint32_t tray, uint32_t styles, uint32_t childCode, const char16_t* coded, uint32_t color) {
    const uint32_t line = FrameCreate(tray, styles, childCode, CtlTextProc, const_cast<char16_t*>(coded));
    if (!line)
        return 0;
    CtlTextSetColor(line, color);
    CtlTextSetDrawFlags(line, TEXT_DRAW_FLAGS);
    CtlTextSetFont(line, TEXT_FONT);
    return line;
}

// The alert type filed into the update group without a line text: logged
// once, dismissed unshown.
bool s_textlessLogged = false;

}  // namespace

// ---- banner ----

void AlTrayBanner::Added(void* owner, const Alert::CAlert* alert) {
    auto* tray = static_cast<AlTrayBanner*>(owner);
    // With a banner already up the alert just stays in the context, which serves as the waiting
    // list; ShowNext collects it once child code 0 is free.
    if (alert->GetGroup() != AL_GROUP_BANNER || FrameGetChild(tray->m_frameId, 0))
        return;
    tray->ShowNext();
}

void AlTrayBanner::OnCreate(void*) {
    FrameSetMouseInput(m_frameId, 0);
    m_attachment.Attach();
    if (Alert::CContext* context = AlAlertContext(); context && context->GetAlertCount(AL_GROUP_BANNER))
        ShowNext();
    AnchorPointSetFlags(AL_ANCHOR_BANNER, 1);
}

void AlTrayBanner::OnDestroy() {
    AnchorPointSetFlags(AL_ANCHOR_BANNER, 0);
    m_attachment.Detach();
}

// Shows at most one banner. Each pass of the loop either returns with something shown or dismisses
// the first alert, so the next pass sees a different one and the loop ends when the group is
// empty.
void AlTrayBanner::ShowNext() {
    Alert::CContext* context = AlAlertContext();
    if (FrameIsDestroying(m_frameId) || !context || FrameGetChild(m_frameId, 0))
        return;
    // A banner the tray cannot show is dismissed, so it never holds up the
    // ones behind it.
    while (const Alert::CAlert* alert = context->GetFirstAlert(AL_GROUP_BANNER)) {
        // Copied up front so that the dismissals below need the id and not the alert itself.
        const uint32_t id = alert->GetId();
        TArray<char16_t> text;
        bool shown = false;
        switch (alert->GetType()) {
            case AL_TYPE_SERVER_TEXTS: {
                // The server's list names an announcement definition; its
                // texts are the lines' parameters. A definition that holds
                // its alert lets it go when it closes.
                const void* def = alert->GetRecord();
                const char16_t* params[Alert::ALERT_LINES_MAX] = {};
                // The alert's line count is capped at the size of params; further lines are not
                // passed on.
                const uint32_t count = std::min(alert->GetLineCount(), Alert::ALERT_LINES_MAX);
                for (uint32_t i = 0; i < count; ++i)
                    params[i] = alert->GetLine(i);
                if (AnnouncementShowInTray(m_frameId, def, AnnouncementLineParams{params, count})) {
                    AlHeldReported("announcement", alert->GetValue(0));
                    if (!AnnouncementHoldsAlert(def))
                        context->DismissAlertById(id);
                    return;
                }
                DataCheckFailed(__FILE__, __LINE__, "banner alert %u: no announcement definition %u", id,
                                alert->GetValue(0));
                // Leaves shown false, so the alert is dismissed below and the loop goes on to the
                // next banner.
                break;
            }
            case AL_TYPE_BANNER_8:
            case AL_TYPE_SERVER_RECORD:
            case AL_TYPE_CHAT_BANNER:
                shown = AlAlertText(*alert, &text);
                break;
            case AL_TYPE_CONTENTS_LEVEL:
                // This type has a fixed text and takes nothing from the alert, so it cannot fail
                // the way AlAlertText can.
                TextSetBufferStr(&text, AL_TEXT_LEVEL_TITLE);
                shown = true;
                break;
            default:
                DataCheckFailed(__FILE__, __LINE__, "No valid case for switch variable 'EAlertType' of value %u",
                                alert->GetType());
                break;
        }
        if (shown) {
            CtlCreateParam param{this, 0};
            // Child code 0 marks the tray as occupied: Added and ShowNext test it, and its
            // destruction triggers the next banner.
            const uint32_t banner = FrameCreate(m_frameId, 0x30 | FRAME_STYLE_INSTANCE_PRESET, 0,
                                                AlAlertContentsBannerProc, &param);
            AlBannerText set{text.Data(), 0};
            if (banner)
                FrameSendMsg(banner, AL_BANNER_MSG_SET_TEXT, &set, nullptr);
        }
        // Reached by shown and unshown banners alike. By now the words are in the local text, so
        // the alert is no longer needed.
        context->DismissAlertById(id);
        if (shown)
            return;
    }
}

// As high as the banner shown, so the scene can place the trays around it.
// As high as the banner shown, so the scene can place the trays around it.
// The banner keeps its own width (a line of its text), centred on the
// tray: the tray is narrower than most banners.
void AlTrayBanner::OnMeasure(FrameMeasureRecord* record) {
    CCtlController::OnMeasure(record);
    // The height follows the banner while the width is overwritten below, so a tray with no banner
    // keeps the height the base class measured.
    if (const uint32_t banner = FrameGetChild(m_frameId, 0))
        record->nativeSize->y = FrameMeasureOrZero(banner, Coord2f{0, record->maxHeight}).y;
    NativeWidth(record);
}

void AlTrayBanner::OnArrange(FrameArrangeRecord* record) {
    if (const uint32_t banner = FrameGetChild(m_frameId, 0)) {
        const Coord2f n = FrameMeasureOrZero(banner, Coord2f{0, 0});
        // Centred across and resting on the tray's bottom edge. A banner 260 wide in a tray 100
        // wide starts at x = -80 and sticks out equally on both sides.
        FrameSetPosSize(banner, Coord2f{(record->width - n.x) * 0.5f, record->height - n.y}, n);
    }
}

void AlTrayBanner::OnFrameMsg(uint32_t msgId, void* in, void*) {
    switch (msgId) {
        case FRAME_MSG_NOTIFY: {
            const auto* record = static_cast<const FrameNotifyRecord*>(in);
            // Other children's notifications are ignored; just the banner's own end moves the list
            // along.
            if (record->notifyId == FRAME_NOTIFY_DESTROYING && record->childCode == 0)
                FrameSetTimer(m_frameId, BANNER_TIMER_NEXT, 0);
            break;
        }
        case FRAME_MSG_TIMER:
            if (static_cast<const FrameTimerRecord*>(in)->id == BANNER_TIMER_NEXT) {
                // The timer is wanted once per banner, so it is killed before the next one is
                // shown.
                FrameKillTimer(m_frameId, BANNER_TIMER_NEXT);
                ShowNext();
            }
            break;
        case FRAME_MSG_MOVED: {
            const Rect2f rect = FrameGetRect(m_frameId);
            // Anchors at the middle of the tray's top edge.
            AnchorPointSetFromFrame(m_frameId, AL_ANCHOR_BANNER, Coord2f{(rect.x1 - rect.x0) * 0.5f, 0});
            break;
        }
        default:
            break;
    }
}

// ---- feedback ----

void AlTrayFeedback::Added(void* owner, const Alert::CAlert* alert) {
    if (alert->GetGroup() == AL_GROUP_FEEDBACK)
        static_cast<AlTrayFeedback*>(owner)->Show(*alert);
}

void AlTrayFeedback::OnCreate(void*) {
    m_attachment.Attach();
    Alert::CContext* context = AlAlertContext();
    const uint32_t count = context ? context->GetAlertCount(AL_GROUP_FEEDBACK) : 0;
    if (!count)
        return;
    // Only the first pending line is shown; the others go unshown. A
    // dismissal leaves the group's indices as they are.
    Show(*context->GetAlert(AL_GROUP_FEEDBACK, 0));
    // The count was read before the first dismissal, and the indices hold still, so each remaining
    // alert is reached once.
    for (uint32_t i = 1; i < count; ++i)
        context->DismissAlertById(context->GetAlert(AL_GROUP_FEEDBACK, i)->GetId());
}

void AlTrayFeedback::Show(const Alert::CAlert& alert) {
    const uint32_t id = alert.GetId();
    // The old line goes first, even in mid-fade, to free child code 0 for the new one. The latest
    // feedback therefore wins at once instead of waiting its turn.
    FrameDestroyIfValid(FrameGetChild(m_frameId, 0));
    TArray<char16_t> text;
    // A wrong type is logged and a text that cannot be built is passed over; both end without a
    // line.
    if (DATA_CHECK_OK(alert.GetType() == AL_TYPE_FEEDBACK, "No valid case for switch variable 'EAlertType' of value %u",
                      alert.GetType()) &&
        AlAlertText(alert, &text))
        if (const uint32_t line = MakeLine(m_frameId, 0x814, 0, text.Data(), AL_FEEDBACK_COLOR))
            FrameTweenOpacity(line, 1.0f, 0.0f, AL_FEEDBACK_FADE_SECONDS, FADE_DESTROYS);
    // Dismissed whether or not a line was made, since the tray keeps no list and would not come
    // back to it.
    AlDismissAlert(id);
}

void AlTrayFeedback::OnMeasure(FrameMeasureRecord* record) {
    CCtlController::OnMeasure(record);
    if (const uint32_t line = FrameGetChild(m_frameId, 0))
        record->nativeSize->y = FrameGetNativeSize(line).y;
    NativeWidth(record);
}

void AlTrayFeedback::OnArrange(FrameArrangeRecord* record) {
    if (const uint32_t line = FrameGetChild(m_frameId, 0)) {
        // Centred like the banner, but aligned to the top of the tray.
        const Coord2f n = FrameGetNativeSize(line);
        FrameSetPosSize(line, Coord2f{(record->width - n.x) * 0.5f, 0}, n);
    }
}

// ---- announcement ----

void AlTrayAnnouncement::Added(void* owner, const Alert::CAlert* alert) {
    if (alert->GetGroup() == AL_GROUP_ANNOUNCEMENT)
        static_cast<AlTrayAnnouncement*>(owner)->Forward(*alert);
}

void AlTrayAnnouncement::OnCreate(void*) {
    FrameSetMouseInput(m_frameId, 0);
    m_attachment.Attach();
    // Forward does not dismiss, so going up through the indices visits the pending alerts in
    // order.
    if (Alert::CContext* context = AlAlertContext())
        for (uint32_t i = 0; i < context->GetAlertCount(AL_GROUP_ANNOUNCEMENT); ++i)
            Forward(*context->GetAlert(AL_GROUP_ANNOUNCEMENT, i));
    AnchorPointSetFlags(AL_ANCHOR_ANNOUNCEMENT, 1);
}

void AlTrayAnnouncement::OnDestroy() {
    AnchorPointSetFlags(AL_ANCHOR_ANNOUNCEMENT, 0);
    m_attachment.Detach();
}

// The scene's queue makes the frame at once: the id only has to live for
// the call. The frame dismisses the alert.
void AlTrayAnnouncement::Forward(const Alert::CAlert& alert) {
    const FrameProc proc = AlAlertGetAnnouncementProc(alert);
    // An alert for which no frame procedure is named is not broadcast.
    if (!proc)
        return;
    uint32_t id = alert.GetId();
    // The broadcast passes this as an untyped pointer, so the order and types of the fields are a
    // contract with whoever handles AL_MSG_ANNOUNCEMENT_FRAME.
    struct {
        FrameProc proc;
        void* param;
        uint32_t flags;
        uint32_t anchor;
    } record{proc, &id, AL_ANNOUNCEMENT_FLAGS, AL_ANCHOR_ANNOUNCEMENT};
    // Filled in by the receiver that makes the frame. If it is still 0 after the broadcast, no
    // invitation is reported.
    uint32_t frame = 0;
    FrameBroadcastMsg(AL_MSG_ANNOUNCEMENT_FRAME, &record, &frame);
    if (frame && alert.GetType() == AL_TYPE_CONTENTS_INVITE)
        AlHeldReported("invitation", FrameGetChildCode(frame));
}

void AlTrayAnnouncement::OnMeasure(FrameMeasureRecord* record) {
    CCtlController::OnMeasure(record);
    NativeWidth(record);
}

void AlTrayAnnouncement::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId != FRAME_MSG_MOVED)
        return;
    const auto* moved = static_cast<const FrameMovedRecord*>(in);
    // Half the width from the move record at height 0, the middle of the top edge.
    AnchorPointSetFromFrame(m_frameId, AL_ANCHOR_ANNOUNCEMENT, Coord2f{moved->width * 0.5f, 0});
}

// ---- update ----

AlUpdateSpring AlUpdateSpringFor(float smoothing, float dt) {
    // Prepares the per-frame factors of a damped spring. The value e approximates exp(-omega * dt)
    // by one over a cubic series: smoothing 0.25 and dt 0.05 give omega 8, x 0.4 and e about
    // 0.671, against 0.670 exactly. For a dt of zero or more e stays between 0 and 1, so a long
    // frame still damps. Smoothing must not be zero, as it is a divisor.
    AlUpdateSpring spring;
    spring.smoothing = smoothing;
    spring.dt = dt;
    spring.omega = 2.0f / smoothing;
    const float x = spring.omega * dt;
    spring.e = 1.0f / (1.0f + x + 0.5f * x * x + x * x * x / 6.0f);
    return spring;
}

void AlTrayUpdate::Added(void* owner, const Alert::CAlert* alert) {
    if (alert->GetGroup() == AL_GROUP_UPDATE)
        static_cast<AlTrayUpdate*>(owner)->AddLine(*alert);
}

void AlTrayUpdate::OnCreate(void*) {
    m_lines.SetChunk(8);
    m_attachment.Attach();
    Alert::CContext* context = AlAlertContext();
    if (!context)
        return;
    // Dismissing leaves the group's indices as they are.
    for (uint32_t i = 0; i < context->GetAlertCount(AL_GROUP_UPDATE); ++i)
        AddLine(*context->GetAlert(AL_GROUP_UPDATE, i));
}

void AlTrayUpdate::AddLine(const Alert::CAlert& alert) {
    const uint32_t id = alert.GetId();
    // When the list is full the new alert is the one dropped; the lines on screen keep their time.
    // Fading lines still count, as they leave the list when their frame is destroyed.
    if (m_lines.Count() >= AL_UPDATE_LINES_MAX) {
        AlDismissAlert(id);
        return;
    }
    // Types that wrap their words build them in inner first and then put them into a surrounding
    // text. The others write to text directly.
    TArray<char16_t> text, inner;
    bool ok = false;
    switch (alert.GetType()) {
        case AL_TYPE_UPDATE_3:
        case AL_TYPE_SECTOR:
            ok = AlAlertText(alert, &text);
            break;
        case AL_TYPE_UPDATE_14:
        case AL_TYPE_UPDATE_21:
        case AL_TYPE_UPDATE_26:
        case AL_TYPE_UPDATE_30:
            if ((ok = AlAlertText(alert, &inner)))
                TextSetBufferStrWithParams(
                    &text, alert.GetType() == AL_TYPE_UPDATE_30 ? AL_TEXT_UPDATE_30 : AL_TEXT_UPDATE_WRAP,
                    {TextParam::Coded(13, TextCoded{inner.Data()})});
            break;
        case AL_TYPE_VALUES:
            // The alert's text is turned into coded text before it is used as a parameter, with
            // the alert's value 1 as the number beside it.
            if ((ok = AlLiteralText(alert.GetText(), &inner)))
                TextSetBufferStrWithParams(&text, AL_TEXT_UPDATE_COUNT,
                                           {TextParam::Number(1, alert.GetValue(1)),
                                            TextParam::Coded(13, TextCoded{inner.Data()})});
            break;
        case AL_TYPE_UPDATE_TEXTLESS:
            // Filed into this group, but there is no line to show for it.
            if (!s_textlessLogged) {
                s_textlessLogged = true;
                DataCheckFailed(__FILE__, __LINE__, "alert type %u has no update line: dismissed", alert.GetType());
            }
            break;
        default:
            DataCheckFailed(__FILE__, __LINE__, "No valid case for switch variable 'EAlertType' of value %u",
                            alert.GetType());
            break;
    }
    // No line can be made from this alert, so it is dismissed before a child code is used up.
    if (!ok) {
        AlDismissAlert(id);
        return;
    }
    // Codes run from 1 to AL_UPDATE_CHILD_TERM - 1 and then start at 1 again. Code 0 is not used,
    // and OnFrameMsg takes any code from AL_UPDATE_CHILD_TERM up as not being a line.
    m_lastChildCode = m_lastChildCode + 1 < AL_UPDATE_CHILD_TERM ? m_lastChildCode + 1 : 1;
    const uint32_t code = m_lastChildCode;
    MakeLine(m_frameId, 0x804, code, text.Data(), AL_UPDATE_COLOR);
    AlTrayUpdateLine line;
    line.childCode = code;
    // Cut to 32 bits exactly like the nowMs that OnFrameMsg hands to Step, so the two times stay
    // comparable.
    line.startMs = static_cast<uint32_t>(TimeGetMs());
    line.alertId = id;
    // The newest line is entry 0. The index decides a line's target height and whether it still
    // fits, so inserting here pushes the older lines one place along.
    m_lines.InsertAt(0) = line;
    AlDismissAlert(id);
    // The new line may be the tallest, which changes the tray's height, and it also needs a
    // position of its own.
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidateArrange(m_frameId);
}

// Moves each line toward the place its index gives it, and starts the fade of lines that are too
// old or too far back. Entries are not removed here, so the indices stay valid throughout the
// loop.
void AlTrayUpdate::Step(float dt, uint32_t nowMs) {
    bool arrange = false;
    // Every line starts with the same smoothing: the factors are made once a frame.
    AlUpdateSpring spring = AlUpdateSpringFor(AL_UPDATE_SMOOTHING, dt);
    for (unsigned i = 0; i < m_lines.Count(); ++i) {
        AlTrayUpdateLine& line = m_lines[i];
        // A fading line stays at its last offset but keeps its index, so the lines after it do not
        // close up until it is destroyed.
        if (line.fading)
            continue;
        line.target = static_cast<float>(i) * AL_UPDATE_SPACING;
        // The factors are rebuilt when a line's smoothing differs from the ones in hand, and are
        // then kept for the lines that follow.
        if (line.smoothing != spring.smoothing)
            spring = AlUpdateSpringFor(line.smoothing, dt);
        AlUpdateLineStep(&line, spring);
        const uint32_t frame = FrameGetChild(m_frameId, line.childCode);
        // Lines are pushed out by newer ones even before their time is up. Setting fading makes
        // this happen once per line; a second tween would start the fade from full opacity again.
        if (AlUpdateLineAged(line, nowMs) || i >= AL_UPDATE_LINES_SHOWN) {
            line.fading = 1;
            if (frame)
                FrameTweenOpacity(frame, 1.0f, 0.0f, AL_UPDATE_FADE_SECONDS, FADE_DESTROYS);
        }
        if (frame) {
            const Rect2f tray = FrameGetRect(m_frameId);
            const Rect2f at = FrameGetRect(frame);
            const float h = tray.y1 - tray.y0;
            const float y = h - std::clamp(line.offset, 0.0f, AL_UPDATE_OFFSET_MAX) - (at.y1 - at.y0);
            // Differences of 0.1 or less are ignored, so lines that have nearly settled do not
            // force an arrange every frame. The result is gathered over the loop for a single
            // request.
            arrange |= std::fabs(y - at.y0) > 0.1f;
        }
    }
    if (arrange)
        FrameInvalidateArrange(m_frameId);
}

// Room for the three lines: the newest at the top, the others below it.
void AlTrayUpdate::OnMeasure(FrameMeasureRecord* record) {
    CCtlController::OnMeasure(record);
    float line = 0;
    for (const AlTrayUpdateLine& entry : m_lines)
        if (const uint32_t frame = FrameGetChild(m_frameId, entry.childCode))
            line = std::max(line, FrameGetNativeSize(frame).y);
    // Reserves the full sliding range plus the tallest line, however many lines there are, so the
    // tray does not change height as lines come and go unless the tallest one changes.
    record->nativeSize->y = AL_UPDATE_OFFSET_MAX + line;
    NativeWidth(record);
}

void AlTrayUpdate::OnArrange(FrameArrangeRecord* record) {
    for (const AlTrayUpdateLine& line : m_lines) {
        const uint32_t frame = FrameGetChild(m_frameId, line.childCode);
        if (!frame)
            continue;
        const Coord2f n = FrameGetNativeSize(frame);
        const float y = std::clamp(line.offset, 0.0f, AL_UPDATE_OFFSET_MAX);
        FrameSetPosSize(frame, Coord2f{(record->width - n.x) * 0.5f, record->height - y - n.y}, n);
    }
}

void AlTrayUpdate::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId == FRAME_MSG_UPDATE) {
        Step(static_cast<const FrameUpdateRecord*>(in)->elapsed, static_cast<uint32_t>(TimeGetMs()));
        return;
    }
    if (msgId != FRAME_MSG_NOTIFY)
        return;
    const auto* record = static_cast<const FrameNotifyRecord*>(in);
    // The list follows the frames: an entry goes when its frame reports its end, whether a
    // finished fade or something else destroyed it.
    if (record->notifyId != FRAME_NOTIFY_DESTROYING || record->childCode >= AL_UPDATE_CHILD_TERM)
        return;
    for (unsigned i = 0; i < m_lines.Count(); ++i)
        if (m_lines[i].childCode == record->childCode) {
            // Removing an entry shifts the later ones down, and the loop stops here, so no shifted
            // entry is skipped.
            m_lines.RemoveAt(i);
            break;
        }
}

// ---- reward progress ----

AlRewardProgressTray::AlRewardProgressTray() {
    // Registers the deferred reasons from the constructor, before OnCreate can make a card. A
    // reason that is already registered is left alone.
    CExperienceContext* experience = ExperienceContextGet();
    for (uint32_t reason : AL_DEFERRED_REASONS)
        if (!experience->IsExperienceEventRegistered(reason))
            experience->RegisterExperienceEvent(reason);
    m_flags |= 1;
    // The gains its cards release fly from the card into the experience bar.
    if (!experience->GetSparklyOwner()) {
        // Ownership is taken when nobody has it, and bit 2 remembers that it was this tray, so the
        // destructor does not clear another owner.
        experience->SetSparklyOwner(this);
        m_flags |= 4;
    }
}

AlRewardProgressTray::~AlRewardProgressTray() {
    // Undoes what the constructor set up, by its flag bits: bit 0 for the registered reasons, bit
    // 2 for the sparkly ownership.
    if (m_flags & 1) {
        CExperienceContext* experience = ExperienceContextGet();
        for (uint32_t reason : AL_DEFERRED_REASONS)
            if (experience->IsExperienceEventRegistered(reason))
                experience->UnregisterExperienceEvent(reason);
        m_flags &= ~1;
    }
    if (m_flags & 4) {
        ExperienceContextGet()->ClearSparklyOwner(this);
        m_flags &= ~4;
    }
    m_attachment.Detach();
}

void AlRewardProgressTray::Added(void* owner, const Alert::CAlert* alert) {
    if (alert->GetGroup() == AL_GROUP_REWARD_PROGRESS)
        static_cast<AlRewardProgressTray*>(owner)->Add(*alert);
}

void AlRewardProgressTray::OnCreate(void*) {
    m_attachment.Attach();
    // The queue is child 0, where Queue looks for it. It must exist before the pending alerts are
    // added, because Add gives up without it.
    FrameQueue* queue =
        CtlInstanceCreateChild<FrameQueue>(m_frameId, 0x30, 0, static_cast<IFrameQueueNotify*>(this));
    ASSERTMSG(queue, "queue");
    if (!queue)
        return;
    queue->SetLifetime(5.0f);
    queue->SetSmoothTime(0.25f);
    queue->SetFadeTime(0.5f);
    if (Alert::CContext* context = AlAlertContext())
        for (uint32_t i = 0; i < context->GetAlertCount(AL_GROUP_REWARD_PROGRESS); ++i)
            Add(*context->GetAlert(AL_GROUP_REWARD_PROGRESS, i));
}

void AlRewardProgressTray::OnDestroy() { m_attachment.Detach(); }

FrameQueue* AlRewardProgressTray::Queue() const {
    const uint32_t frame = FrameGetChild(m_frameId, 0);
    return frame ? static_cast<FrameQueue*>(FrameGetInstance(frame)) : nullptr;
}

void AlRewardProgressTray::Add(const Alert::CAlert& alert) {
    FrameQueue* queue = Queue();
    // Frames are keyed by alert id, so an alert that already has a card is not given a second one.
    if (!queue || queue->GetFrame(alert.GetId()))
        return;
    const uint32_t frameId = queue->AddFrame(alert.GetId(), AlAlertRewardBaseProc, nullptr);
    ASSERTMSG(frameId, "frameId");
    if (!frameId)
        return;
    // Converted to the interface first, so the target is the tray's IAlCardNotify part, where
    // OnCardClicked is declared.
    IAlCardNotify* notify = this;
    FrameSetNotifyTarget(frameId, notify);
    // The frame is made without a parameter and gets its alert here. The alert is not dismissed,
    // since closing the card looks it up again by id.
    if (auto* card = static_cast<AlAlertRewardBase*>(FrameGetInstance(frameId)))
        card->SetAlert(alert);
}

// The queue's child code is the alert id. The reveal starts when the queue shows the frame, so a
// card does not run its reveal while it still waits.
void AlRewardProgressTray::OnFrameShown(uint32_t childCode) {
    FrameQueue* queue = Queue();
    const uint32_t frame = queue ? queue->GetFrame(childCode) : 0;
    if (auto* card = frame ? static_cast<AlAlertRewardBase*>(FrameGetInstance(frame)) : nullptr)
        card->Show();
}

void AlRewardProgressTray::OnFrameRemoved(uint32_t childCode) {
    // Skips the removal that OnCardClicked started itself, as it has already closed that alert.
    // Other removals, such as a card whose time ran out, close the alert here.
    if (childCode == m_removing)
        return;
    if (const Alert::CAlert* alert = AlFindAlert(childCode))
        AlAlertClose(*alert);
}

void AlRewardProgressTray::OnCardClicked(uint32_t alertId) {
    AlHeldReported("card", alertId);
    // The alert may already be gone, so it is looked up by id; the card is removed either way.
    if (const Alert::CAlert* alert = AlFindAlert(alertId))
        AlAlertClose(*alert);
    if (FrameQueue* queue = Queue()) {
        // Set around the call so that a removal reported from within RemoveFrame is recognised.
        // For alert 42, OnFrameRemoved(42) returns at once, and afterwards the value goes back to
        // 0.
        m_removing = alertId;
        queue->RemoveFrame(alertId, true);
        m_removing = 0;
    }
}

void AlRewardProgressTray::OnMeasure(FrameMeasureRecord* record) {
    // Without a queue the native size is left as it came; otherwise the tray takes the queue's
    // size unchanged.
    if (const uint32_t queue = FrameGetChild(m_frameId, 0))
        *record->nativeSize = FrameMeasureOrZero(queue, Coord2f{record->maxWidth, record->maxHeight});
}

void AlRewardProgressTray::OnArrange(FrameArrangeRecord* record) {
    if (const uint32_t queue = FrameGetChild(m_frameId, 0))
        FrameSetPosSize(queue, Coord2f{0, 0}, Coord2f{record->width, record->height});
}

// ---- the frame procedures ----

void AlTrayBannerProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<AlTrayBanner>::Proc(hdr, in, out); }
void AlTrayFeedbackProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<AlTrayFeedback>::Proc(hdr, in, out);
}
void AlTrayAnnouncementProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<AlTrayAnnouncement>::Proc(hdr, in, out);
}
void AlTrayUpdateProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<AlTrayUpdate>::Proc(hdr, in, out); }
void AlRewardProgressTrayProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<AlRewardProgressTray>::Proc(hdr, in, out);
}

}  // namespace Ui
