// The recurring notifications tray and its icons.

#include "Vara/Ui/Widgets/Alert/AlRecurring.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Basics/StrGuid.h"
#include "Engine/Controls/CtlMsg.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Content/Content.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Services/AnchorPoint/AnchorPoint.h"
#include "Vara/Ui/Services/AnimController/AcController.h"
#include "Vara/Ui/Services/Notifications/RecurringNotificationManager.h"
#include "Vara/Ui/Widgets/Alert/AlRewardSelect.h"
#include "Vara/World/Mission/MsCliApi.h"

namespace Ui {

namespace {

// Reads a little-endian 32-bit field at a byte offset into a content record. A null record reads
// as 0, which lets AlNotificationId, SetArt and Attention pass their record on unchecked.
uint32_t DefU32(const void* def, uint32_t offset) {
    return def ? BytesLoadLe32(static_cast<const uint8_t*>(def) + offset) : 0;
}

// Default walk over the notification records. Without a content context it returns null, which the
// loop in RefreshNotifications takes as the end of the list.
const void* ContentNext(uint32_t* cursor) {
    Content::CContext* content = ContentContext();
    return content ? content->GetNext(NotificationSchema::CONTENT_TYPE_NOTIFICATION, cursor) : nullptr;
}

uint32_t MissionValue(const char* name) { return MissionCliGetClientValue(name, 0); }

// Both pointers are called without a null check, so they start on the defaults and
// AlRecurringSetSources must never leave one empty.
AlRecurringSources s_recurringSources{ContentNext, MissionValue};

}  // namespace

// A null member puts that default back rather than keeping the previous source, so an empty struct
// resets both. Icons already in a tray are not looked at again here.
void AlRecurringSetSources(const AlRecurringSources& sources) {
    s_recurringSources.next = sources.next ? sources.next : ContentNext;
    s_recurringSources.serverValue = sources.serverValue ? sources.serverValue : MissionValue;
}

uint32_t AlNotificationId(const void* def) { return DefU32(def, ContentSchema::RECORD_DATA_ID); }

// The larger of the definition's own version and the server's value, which is filed under
// "Notification-" followed by the record's guid as text. With 2 in the definition and 5 on the
// server the result is 5; a name the server has no value for counts as 0, so the definition's 2
// stands.
uint32_t AlNotificationVersion(const void* def) {
    if (!def)
        return 0;
    Guid guid;
    std::memcpy(&guid, static_cast<const uint8_t*>(def) + ContentSchema::RECORD_GUID, sizeof guid);
    char name[64];
    // The prefix is 13 characters, so the guid text starts at name + 13, over the terminator, with
    // 51 of the 64 characters left for it.
    const int at = std::snprintf(name, sizeof name, "Notification-");
    GuidToStr(guid, name + at, static_cast<unsigned>(sizeof name - at));
    return std::max(DefU32(def, NotificationSchema::DEF_VERSION), s_recurringSources.serverValue(name));
}

// Stores the version as computed at this moment, server value included, so the notification
// becomes due again only once either source rises above it.
void AlRecurringNotificationActivate(const void* def) {
    if (!def)
        return;
    RecurringNotificationManagerGet()->Activate(AlNotificationId(def), AlNotificationVersion(def));
    AlHeldReported("seen", AlNotificationId(def));
}

// ---- the icon ----

void AlRecurringNotification::OnCreate(void*) {
    FrameSetMouseInput(m_frameId, 0x101);
    AlIconStartWobble(m_frameId);
}

void AlRecurringNotification::OnDestroy() {
    // Only the icon that set the busy state clears it: another icon's fade
    // keeps holding it.
    if (m_busy)
        AnimControllerGet()->SetRewardWindow(false);
    m_busy = false;
}

// Keeps the pointer without copying the record, so the record must stay valid until
// ClearNotification or the icon's end. m_def is set first because SetArt and Attention read their
// art ids from it.
void AlRecurringNotification::SetNotification(const void* def) {
    ASSERTMSG(def, "m_notificationDef");
    m_def = def;
    if (!def)
        return;
    AlIconCreateImage(m_frameId, this);
    SetArt(false);
    Attention();
}

// Rings with the plain icon, even while the hover art is showing.
void AlRecurringNotification::Attention() { AlIconAttention(m_frameId, DefU32(m_def, NotificationSchema::DEF_ICON)); }

void AlRecurringNotification::SetArt(bool hovered) {
    AlIconSetArt(m_frameId, DefU32(m_def, hovered ? NotificationSchema::DEF_HOVER_ICON : NotificationSchema::DEF_ICON));
}

void AlRecurringNotification::OnMeasure(FrameMeasureRecord* record) {
    *record->nativeSize = Coord2f{AL_CHEST_SIZE, AL_CHEST_SIZE};
}

void AlRecurringNotification::OnArrange(FrameArrangeRecord* record) { AlIconArrange(m_frameId, record); }

void AlRecurringNotification::OnFrameMsg(uint32_t msgId, void* in, void*) {
    switch (msgId) {
        case FRAME_MSG_UPDATE:
        case FRAME_MSG_TIMER:
            // AlIconStep keeps the wobble's state in m_phase across both messages and returns true
            // when the icon should ring again.
            if (AlIconStep(m_frameId, &m_phase, msgId, in))
                Attention();
            break;
        case FRAME_MSG_MOUSE_DOWN:
            // The busy state is taken before anything else happens, so a second press, on this
            // icon or another, is dropped until OnDestroy gives the state back. A cleared icon has
            // no record and ignores the mouse too.
            if (m_def && !AlNotificationBusy()) {
                AnimControllerGet()->SetRewardWindow(true);
                m_busy = true;
                AlRecurringNotificationActivate(m_def);
                FrameTweenOpacity(m_frameId, 1.0f, 0.0f, 0.5f, 1);
            }
            break;
        case FRAME_MSG_MOUSE_OVER:
            // The message's value is nonzero on entering and 0 on leaving; leaving only puts the
            // plain art back.
            if (m_def && !AlNotificationBusy()) {
                const bool hovered = CtlMsgUnsigned(in) != 0;
                SetArt(hovered);
                if (hovered) {
                    const TextCoded text = TextEncodeStr(DefU32(m_def, NotificationSchema::DEF_TOOLTIP));
                    CtlTooltipCreateText(m_frameId, AL_ICON_CHILD_TOOLTIP, CtlTooltipText{text.words, 0});
                }
            }
            break;
        default:
            break;
    }
}

// ---- the tray ----

void AlRecurringNotifications::OnCreate(void*) {
    FrameQueue* queue = CtlInstanceCreateChild<FrameQueue>(m_frameId, AL_TRAY_ROW_STYLE, 0, nullptr);
    ASSERTMSG(queue, "queue");
    if (queue) {
        queue->SetLifetime(5.0f);
        queue->SetSmoothTime(0.5f);
        queue->SetFadeTime(0.5f);
    }
    RefreshNotifications();
    AnchorPointSetFlags(AL_ANCHOR_REWARD_TRAY, 1);
    m_listening = MissionCliAddNotify(this);
}

// m_listening is false when registering failed or when the mission context has already gone
// (OnContextDestroyed), and then there is nothing to unregister from.
void AlRecurringNotifications::OnDestroy() {
    if (m_listening)
        MissionCliRemoveNotify(this);
    m_listening = false;
}

FrameQueue* AlRecurringNotifications::Queue() const {
    const uint32_t frame = FrameGetChild(m_frameId, 0);
    return frame ? static_cast<FrameQueue*>(FrameGetInstance(frame)) : nullptr;
}

// Icons are keyed in the queue by notification id. Null when there is no queue or no icon for the
// id.
AlRecurringNotification* AlRecurringNotifications::Icon(uint32_t id) const {
    FrameQueue* queue = Queue();
    const uint32_t frame = queue ? queue->GetFrame(id) : 0;
    return frame ? static_cast<AlRecurringNotification*>(FrameGetInstance(frame)) : nullptr;
}

void AlRecurringNotifications::AddNotification(const void* def) {
    ASSERTMSG(def, "notificationDef");
    FrameQueue* queue = Queue();
    ASSERTMSG(queue, "queue");
    if (!def || !queue)
        return;
    const uint32_t id = AlNotificationId(def);
    // One icon per id: a repeated add leaves the existing icon as it is.
    if (queue->GetFrame(id))
        return;
    // The frame is created without a parameter, so the new icon is fetched back and given its
    // record afterwards.
    queue->AddFrame(id, AlRecurringNotificationProc, nullptr);
    if (AlRecurringNotification* icon = Icon(id)) {
        icon->SetNotification(def);
        AlHeldReported("icon", id);
    }
}

// The record is dropped before the frame is removed, so an icon the queue still holds for a while
// no longer reacts to presses or hovering.
void AlRecurringNotifications::RemoveNotification(const void* def) {
    const uint32_t id = AlNotificationId(def);
    if (AlRecurringNotification* icon = Icon(id))
        icon->ClearNotification();
    if (FrameQueue* queue = Queue())
        queue->RemoveFrame(id, true);
}

// Walks all definitions from the start on each call and only adds: an icon whose notification is
// no longer due is not taken down here.
void AlRecurringNotifications::RefreshNotifications() {
    const CRecurringNotificationManager* manager = RecurringNotificationManagerGet();
    FrameQueue* queue = Queue();
    uint32_t cursor = 0;
    while (const void* def = s_recurringSources.next(&cursor)) {
        const uint32_t id = AlNotificationId(def);
        // With definition version 1, server version 3 and a player who acted on 2, the version
        // asked about is 3 and the notification is due.
        if (!manager->IsDue(id, AlNotificationVersion(def)))
            continue;
        // Only the plain reason is known; a version the server raised again
        // finds the icon still up and leaves it.
        const uint32_t reason = DefU32(def, NotificationSchema::DEF_REASON);
        // Checked after the due test, so an unknown reason is reported only for a notification
        // that would otherwise be shown.
        if (!DATA_CHECK_OK(reason == 0, "recurring notification %u: reason %u", id, reason))
            continue;
        if (queue && queue->GetFrame(id))
            continue;
        AddNotification(def);
    }
}

void AlRecurringNotifications::OnMeasure(FrameMeasureRecord* record) { AlTrayRowMeasure(m_frameId, record); }
void AlRecurringNotifications::OnArrange(FrameArrangeRecord* record) { AlTrayRowArrange(m_frameId, record); }
void AlRecurringNotifications::OnFrameMsg(uint32_t msgId, void* in, void*) { AlTrayRowAnchor(m_frameId, msgId, in); }

void AlRecurringNotificationsProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<AlRecurringNotifications>::Proc(hdr, in, out);
}
void AlRecurringNotificationProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<AlRecurringNotification>::Proc(hdr, in, out);
}

}  // namespace Ui
