#pragma once
// The recurring notifications tray: one icon (AlRecurringNotification) for
// every recurring notification definition of the content that is due (its
// current version, the larger of the definition's and the server's, above
// the one the player acted on), in a row beside the reward chests that
// never ages, newest first; it looks again whenever the server's values
// change. An icon wobbles, rings again every 30 s, shows
// its hover art and tooltip while hovered and, pressed, records the
// notification as seen and fades out; while it fades every other icon
// ignores the mouse (the shared notification-busy state).
//
// A definition whose reason is not 0, or one whose icon is already shown
// (a refresh after the server raised its version), is logged and skipped.
//
// Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/World/Mission/MsCliContext.h"
#include "Vara/Ui/Widgets/Common/FrameQueue/FrameQueue.h"

namespace Ui {

namespace NotificationSchema = ContentSchema::NotificationRecord;

void AlRecurringNotificationsProc(const FrameMsgHeader* hdr, void* in, void* out);
void AlRecurringNotificationProc(const FrameMsgHeader* hdr, void* in, void* out);

// Where the definitions and the server's versions come from: the content
// context's records of their type and the mission context's client values
// by default.
struct AlRecurringSources {
    // The record at the cursor (0 starts), the cursor advanced; null after the last.
    const void* (*next)(uint32_t* cursor) = nullptr;
    // The server's value of the name, 0 without one.
    uint32_t (*serverValue)(const char* name) = nullptr;
};
void AlRecurringSetSources(const AlRecurringSources& sources);

// A definition's id (its data id) and current version.
uint32_t AlNotificationId(const void* def);
uint32_t AlNotificationVersion(const void* def);
// Records the notification as seen at its current version.
void AlRecurringNotificationActivate(const void* def);

class AlRecurringNotification final : public CtlInstanceBase {
public:
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};
    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

    void ClearNotification() { m_def = nullptr; }
    void SetNotification(const void* def);
    const void* Notification() const { return m_def; }
    float Phase() const { return m_phase; }

private:
    void Attention();
    void SetArt(bool hovered);
    float m_phase = 0;
    const void* m_def = nullptr;
    bool m_busy = false;  // this icon set the notification-busy state
};

class AlRecurringNotifications final : public CtlInstanceBase, private MissionClient::IMissionClientNotify {
public:
    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

    void AddNotification(const void* def);
    void RemoveNotification(const void* def);
    void RefreshNotifications();

    FrameQueue* Queue() const;
    AlRecurringNotification* Icon(uint32_t id) const;

private:
    // The server's values changed: a raised version makes its notification due.
    void OnClientValuesChanged() override { RefreshNotifications(); }
    void OnContextDestroyed() override { m_listening = false; }
    bool m_listening = false;
};

}  // namespace Ui
