#pragma once
// The reward-select tray: one wobbling chest (AlAlertReward) for every
// reward the controlled player's reward manager holds, in a row that never
// ages, newest first. Pressing a chest asks the manager to raise that
// reward (the reward window answers it); a reward the manager marks to open
// at once is raised on the first frame nothing busies the player: no
// reward or notification window up and the character not travel-locked.
// Presses and hovers do nothing while a reward or notification window is up.
//
// Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Vara/Char/Cli/CharCliReward.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Services/AnimController/AcController.h"
#include "Vara/Ui/Widgets/Common/FrameQueue/FrameQueue.h"

namespace Ui {

void AlRewardSelectTrayProc(const FrameMsgHeader* hdr, void* in, void* out);
void AlAlertRewardProc(const FrameMsgHeader* hdr, void* in, void* out);

// The anchor point the reward-select and recurring trays publish.
constexpr uint32_t AL_ANCHOR_REWARD_TRAY = 13;
// The trays' rows: the queue's style, its right inset.
constexpr uint32_t AL_TRAY_ROW_STYLE = 0x30 | FRAME_QUEUE_STYLE_ROW | FRAME_QUEUE_STYLE_NO_TIMEOUT | FRAME_QUEUE_STYLE_FRONT;
constexpr float AL_TRAY_ROW_INSET = 15.0f;
// The chest: 64 x 64, its art before a reward names its own.
constexpr uint32_t AL_CHEST_ART = 0x2FEE5;
constexpr float AL_CHEST_SIZE = 64.0f;
// Wobble: four swings in a second (8 pi), 0.15 radians, every 2 to 3 s;
// the attention ring again every 30 s.
constexpr float AL_WOBBLE_END = 25.132742f, AL_WOBBLE_AMPLITUDE = 0.15f;
constexpr float AL_WOBBLE_REST_MIN = 2.0f, AL_WOBBLE_REST_MAX = 3.0f, AL_ATTENTION_SECONDS = 30.0f;
// Children of a chest or a recurring icon.
constexpr uint32_t AL_ICON_CHILD_ATTENTION = 0, AL_ICON_CHILD_IMAGE = 1, AL_ICON_CHILD_TOOLTIP = 2;
constexpr uint32_t AL_ICON_TIMER_WOBBLE = 0, AL_ICON_TIMER_ATTENTION = 1;

// What the held trays and the banner tray did, for the game's console:
// "chest" (a reward's chest shown), "raise" (a reward raised), "icon" (a
// notification's icon shown), "seen" (a notification acted on),
// "announcement" (a definition announcement played), "card" (a
// reward-progress card pressed away) and "invitation" (an invitation's
// frame made), with the reward, notification, definition or alert id, or
// the invitation frame's child code. Null: nothing.
using AlHeldReport = void (*)(const char* what, uint32_t id);
void AlSetHeldReport(AlHeldReport report);
void AlHeldReported(const char* what, uint32_t id);

// One wobble step: the phase after dt seconds and the image's rotation.
float AlWobbleStep(float* phase, float dt);

class SimpleImage;
// The pieces a chest and a recurring icon share: the image child and its
// art (a file id, 64 x 64), the attention ring of the art (again every
// 30 s), the image filling the icon with the ring at its centre, and the
// wobble (the image's rotation once a frame, again after a rest).
SimpleImage* AlIconImage(uint32_t frameId);
void AlIconCreateImage(uint32_t frameId, CtlInstanceBase* owner);
void AlIconSetArt(uint32_t frameId, uint32_t fileId);
void AlIconAttention(uint32_t frameId, uint32_t fileId);
void AlIconArrange(uint32_t frameId, const FrameArrangeRecord* record);
void AlIconStartWobble(uint32_t frameId);
// The icon's update and timers: the wobble steps and rests here; the
// attention timer, killed, is the caller's (true when it fired).
bool AlIconStep(uint32_t frameId, float* phase, uint32_t msgId, const void* in);
// True while a reward or notification window is up.
bool AlNotificationBusy();

class AlAlertReward final : public CtlInstanceBase, private CharClient::IRewardMgrNotify {
public:
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};
    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

    void ClearReward() { m_reward = nullptr; }
    void Show();
    void SetReward(CharClient::CReward* reward);

    const CharClient::CReward* Reward() const { return m_reward; }
    bool Opening() const { return (m_flags & 1) != 0; }
    float Phase() const { return m_phase; }

private:
    void OnRewardRaised(CharClient::CReward* reward) override;
    void OnRewardClosed(CharClient::CReward* reward) override;
    void OnRewardRemoved(CharClient::CReward* reward) override;
    void OnRewardMgrDestroyed(CharClient::CRewardMgr* rewards) override;
    void SetArt(bool highlighted);

    float m_phase = 0;
    uint8_t m_flags = 0;  // bit 0: being opened
    CharClient::CReward* m_reward = nullptr;
    CharClient::CRewardMgr* m_rewardMgr = nullptr;
};

class AlRewardSelectTray final : public CtlInstanceBase,
                                 private IFrameQueueNotify,
                                 private CharClient::IRewardMgrNotify,
                                 private IAnimControllerNotify {
public:
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};
    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

    FrameQueue* Queue() const;
    AlAlertReward* Chest(uint32_t rewardId) const;
    // The check for a reward to open at once, run once a frame.
    void CheckOpen();

private:
    void OnFrameShown(uint32_t childCode) override;
    void OnRewardAdded(CharClient::CReward* reward) override;
    void OnPriorityRewardAdded(CharClient::CReward* reward) override;
    void OnRewardRemoved(CharClient::CReward* reward) override;
    void OnRewardMgrDestroyed(CharClient::CRewardMgr* rewards) override;
    void OnRewardWindow(bool on) override;

    uint8_t m_flags = 0;  // bit 0: look for a reward to open at once
    CharClient::CRewardMgr* m_rewardMgr = nullptr;
};

// The reward manager the chests show: the controlled player's, or null;
// a tool may name its own (null: the controlled player's again).
CharClient::CRewardMgr* AlControlledRewards();
using AlRewardsSource = CharClient::CRewardMgr* (*)();
void AlSetRewardsSource(AlRewardsSource source);
// The shared measure and arrange of the reward-select and recurring trays:
// the row fills the tray inset from its right edge.
void AlTrayRowMeasure(uint32_t trayId, FrameMeasureRecord* record);
void AlTrayRowArrange(uint32_t trayId, FrameArrangeRecord* record);
// Their anchor point follows their state and their centre.
void AlTrayRowAnchor(uint32_t trayId, uint32_t msgId, const void* in);

}  // namespace Ui
