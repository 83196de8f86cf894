// The reward-select tray and its chests.

#include "Vara/Ui/Widgets/Alert/AlRewardSelect.h"

#include <algorithm>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Common/Random.h"
#include "Engine/Controls/CtlMsg.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Services/AnchorPoint/AnchorPoint.h"
#include "Vara/Ui/Widgets/Common/AttentionAnimation/AttentionAnimation.h"
#include "Vara/Ui/Widgets/Common/SimpleImage/SimpleImage.h"

namespace Ui {

namespace {

// Keeps a row of reward chests in step with a reward manager and lets the player raise a reward by
// pressing its chest. The tray listens to the manager and files one queue frame per reward, keyed
// by reward id, then hands the reward pointer to the chest in that frame. A chest borrows that
// pointer, so removal and manager teardown must clear it. Raising goes through the manager, whose
// raised and closed notifications switch the chest's mouse input off and on again. The icon
// helpers are stateless: the caller owns the wobble phase and passes it in.
AlHeldReport s_report = nullptr;
AlRewardsSource s_rewardsSource = nullptr;

// Raises the reward, told to the console.
void Raise(CharClient::CRewardMgr* rewards, uint32_t rewardId) {
    // The report depends on RaiseReward returning true, so a refused raise leaves no trace on the
    // console.
    if (rewards->RaiseReward(rewardId))
        AlHeldReported("raise", rewardId);
}

}  // namespace

void AlSetHeldReport(AlHeldReport report) { s_report = report; }
void AlHeldReported(const char* what, uint32_t id) {
    if (s_report)
        s_report(what, id);
}

float AlWobbleStep(float* phase, float dt) {
    *phase = std::min(*phase + dt * AL_WOBBLE_END, AL_WOBBLE_END);
    return std::sin(*phase) * AL_WOBBLE_AMPLITUDE;
}

// Null when the icon has no image child. The cast relies on this child code being created with
// SimpleImageProc, as AlIconCreateImage does.
SimpleImage* AlIconImage(uint32_t frameId) {
    const uint32_t image = FrameGetChild(frameId, AL_ICON_CHILD_IMAGE);
    return image ? static_cast<SimpleImage*>(FrameGetInstance(image)) : nullptr;
}

void AlIconCreateImage(uint32_t frameId, CtlInstanceBase* owner) {
    // A second call keeps the existing image, since the child code can hold one image per icon.
    if (FrameGetChild(frameId, AL_ICON_CHILD_IMAGE))
        return;
    CtlCreateParam param{owner, 0};
    FrameCreate(frameId, 0x30 | FRAME_STYLE_INSTANCE_PRESET, AL_ICON_CHILD_IMAGE, SimpleImageProc, &param);
}

void AlIconSetArt(uint32_t frameId, uint32_t fileId) {
    if (SimpleImage* image = AlIconImage(frameId)) {
        const CtlArtName name = CtlArtFileName(fileId);
        image->SetImageWhole(name.chars, Coord2f{AL_CHEST_SIZE, AL_CHEST_SIZE});
    }
}

// Starts the ring and arms its repeat. When the timer fires, AlIconStep kills it and returns true,
// and the chest answers by calling Show, which comes back here and arms it again.
void AlIconAttention(uint32_t frameId, uint32_t fileId) {
    const CtlArtName name = CtlArtFileName(fileId);
    AttentionAnimationCreateTextured(frameId, AL_ICON_CHILD_ATTENTION, 66048, -1, name.chars, name.chars, nullptr,
                                     nullptr);
    FrameSetTimer(frameId, AL_ICON_TIMER_ATTENTION, AL_ATTENTION_SECONDS);
    // The ring gets its centre position in AlIconArrange, so a new ring needs an arrange pass.
    FrameInvalidateArrange(frameId);
}

void AlIconArrange(uint32_t frameId, const FrameArrangeRecord* record) {
    if (const uint32_t image = FrameGetChild(frameId, AL_ICON_CHILD_IMAGE))
        FrameSetPosSize(image, Coord2f{0, 0}, Coord2f{record->width, record->height});
    // Half of the size the icon was given: a 64 x 64 chest puts the ring at (32, 32).
    AttentionAnimationSetPos(frameId, AL_ICON_CHILD_ATTENTION, Coord2f{record->width * 0.5f, record->height * 0.5f});
}

void AlIconStartWobble(uint32_t frameId) {
    // The delay counts from the start of a wobble, not its end. The swing itself takes one second,
    // so 2 to 3 seconds leave 1 to 2 seconds of rest; a delay under one second would cut the swing
    // short.
    FrameSetTimer(frameId, AL_ICON_TIMER_WOBBLE, RandomRangeFloat(AL_WOBBLE_REST_MIN, AL_WOBBLE_REST_MAX));
}

bool AlIconStep(uint32_t frameId, float* phase, uint32_t msgId, const void* in) {
    if (msgId == FRAME_MSG_UPDATE) {
        if (SimpleImage* image = AlIconImage(frameId))
            image->SetRotation(AlWobbleStep(phase, static_cast<const FrameUpdateRecord*>(in)->elapsed));
        return false;
    }
    if (msgId != FRAME_MSG_TIMER)
        return false;
    const uint32_t id = static_cast<const FrameTimerRecord*>(in)->id;
    // Killed before the wobble is started again, because the new timer uses the same id and a
    // later kill would take it away.
    FrameKillTimer(frameId, id);
    if (id == AL_ICON_TIMER_WOBBLE) {
        *phase = 0;
        // Resetting the phase lets the next update swing again, and the following wobble is booked
        // at the same moment.
        AlIconStartWobble(frameId);
    }
    return id == AL_ICON_TIMER_ATTENTION;
}

bool AlNotificationBusy() { return AnimControllerGet()->GetFlag(AcController::FLAG_REWARD_WINDOW); }

void AlSetRewardsSource(AlRewardsSource source) { s_rewardsSource = source; }

CharClient::CRewardMgr* AlControlledRewards() {
    // An installed source decides alone: if it returns null there is no fallback to the controlled
    // player.
    if (s_rewardsSource)
        return s_rewardsSource();
    CharClient::CContext* context = CharClientContext();
    CharClient::CPlayer* player = context ? context->GetControlledPlayer() : nullptr;
    return player ? &player->GetRewardMgr() : nullptr;
}

void AlTrayRowMeasure(uint32_t trayId, FrameMeasureRecord* record) {
    if (const uint32_t queue = FrameGetChild(trayId, 0)) {
        // The queue is offered the width without the inset, and the inset is added back to its
        // answer. With 200 available the queue may use 185; if it wants 130, the tray asks for
        // 145. Without a queue the native size is left as it was.
        const Coord2f size =
            FrameMeasureOrZero(queue, Coord2f{std::max(0.0f, record->maxWidth - AL_TRAY_ROW_INSET), record->maxHeight});
        *record->nativeSize = Coord2f{size.x + AL_TRAY_ROW_INSET, size.y};
    }
}

void AlTrayRowArrange(uint32_t trayId, FrameArrangeRecord* record) {
    if (const uint32_t queue = FrameGetChild(trayId, 0))
        FrameSetPosSize(queue, Coord2f{0, 0},
                        Coord2f{std::max(0.0f, record->width - AL_TRAY_ROW_INSET), record->height});
}

// Enable and visible messages carry the new state as an unsigned value, which becomes the anchor's
// flag. A move republishes the tray's centre, in the tray's own coordinates.
void AlTrayRowAnchor(uint32_t trayId, uint32_t msgId, const void* in) {
    switch (msgId) {
        case FRAME_MSG_ENABLE:
        case FRAME_MSG_VISIBLE:
            AnchorPointSetFlags(AL_ANCHOR_REWARD_TRAY, CtlMsgUnsigned(in) ? 1 : 0);
            break;
        case FRAME_MSG_MOVED: {
            const Coord2f size = FrameGetSize(trayId);
            AnchorPointSetFromFrame(trayId, AL_ANCHOR_REWARD_TRAY, Coord2f{size.x * 0.5f, size.y * 0.5f});
            break;
        }
        default:
            break;
    }
}

// ---- the chest ----

void AlAlertReward::OnCreate(void*) {
    // The manager is kept for the chest's lifetime, so OnDestroy unregisters from the one it
    // registered with even if the controlled player has changed since.
    if ((m_rewardMgr = AlControlledRewards()))
        m_rewardMgr->RegisterNotify(this);
    FrameSetMouseInput(m_frameId, 0x101);
    AlIconCreateImage(m_frameId, this);
    AlIconSetArt(m_frameId, AL_CHEST_ART);
    AlIconStartWobble(m_frameId);
}

void AlAlertReward::OnDestroy() {
    if (m_rewardMgr)
        m_rewardMgr->UnregisterNotify(this);
    m_rewardMgr = nullptr;
}

// The tray calls this right after the queue has made the chest, which until then wears
// AL_CHEST_ART. The pointer is borrowed and is dropped by ClearReward, OnRewardRemoved or
// OnRewardMgrDestroyed.
void AlAlertReward::SetReward(CharClient::CReward* reward) {
    ASSERTMSG(reward, "m_reward");
    m_reward = reward;
    SetArt(false);
    // Shown before it had its reward: the ring takes the reward's art.
    if (reward && FrameGetChild(m_frameId, AL_ICON_CHILD_ATTENTION))
        Show();
}

void AlAlertReward::SetArt(bool highlighted) {
    if (!m_reward)
        return;
    uint32_t art[2] = {};
    // Fills both ids at once: index 0 is the normal art, index 1 the highlighted one.
    m_reward->GetChestArt(&art[0], &art[1]);
    AlIconSetArt(m_frameId, art[highlighted ? 1 : 0]);
}

// Runs when the queue shows the frame, when a reward arrives after that, and each time the
// attention timer fires. The ring takes the normal art even while the chest is highlighted.
void AlAlertReward::Show() {
    uint32_t art = AL_CHEST_ART, highlighted = 0;
    if (m_reward)
        m_reward->GetChestArt(&art, &highlighted);
    AlIconAttention(m_frameId, art);
}

void AlAlertReward::OnMeasure(FrameMeasureRecord* record) { *record->nativeSize = Coord2f{AL_CHEST_SIZE, AL_CHEST_SIZE}; }

void AlAlertReward::OnArrange(FrameArrangeRecord* record) { AlIconArrange(m_frameId, record); }

void AlAlertReward::OnFrameMsg(uint32_t msgId, void* in, void*) {
    switch (msgId) {
        case FRAME_MSG_UPDATE:
        case FRAME_MSG_TIMER:
            if (AlIconStep(m_frameId, &m_phase, msgId, in))
                Show();
            break;
        case FRAME_MSG_MOUSE_DOWN:
            if (m_reward && m_rewardMgr && !AlNotificationBusy())
                Raise(m_rewardMgr, m_reward->GetId());
            break;
        case FRAME_MSG_MOUSE_OVER:
            // A chest being opened ignores hovering, so its art stays put until OnRewardClosed
            // sets the normal one.
            if (m_reward && !AlNotificationBusy() && !Opening())
                SetArt(CtlMsgUnsigned(in) != 0);
            break;
        default:
            break;
    }
}

void AlAlertReward::OnRewardRaised(CharClient::CReward* reward) {
    // The null test matters for an empty chest, whose own null m_reward would otherwise match a
    // null reward.
    if (reward != m_reward || !reward)
        return;
    // With mouse input off, the same reward cannot be pressed again until OnRewardClosed restores
    // it.
    FrameSetMouseInput(m_frameId, 0);
    m_flags |= 1;
}

void AlAlertReward::OnRewardClosed(CharClient::CReward* reward) {
    if (reward != m_reward || !reward)
        return;
    FrameSetMouseInput(m_frameId, 0x101);
    m_flags &= ~1;
    SetArt(false);
}

void AlAlertReward::OnRewardRemoved(CharClient::CReward* reward) {
    if (reward == m_reward)
        m_reward = nullptr;
}

void AlAlertReward::OnRewardMgrDestroyed(CharClient::CRewardMgr* rewards) {
    ASSERTMSG(rewards == m_rewardMgr, "rewardMgr == m_rewardMgr");
    rewards->UnregisterNotify(this);
    // Clearing the manager keeps OnDestroy from unregistering a second time on an object that is
    // gone.
    m_rewardMgr = nullptr;
    m_reward = nullptr;
}

// ---- the tray ----

void AlRewardSelectTray::OnCreate(void*) {
    AnimControllerGet()->Register(this);
    if ((m_rewardMgr = AlControlledRewards()))
        m_rewardMgr->RegisterNotify(this);
    FrameQueue* queue =
        CtlInstanceCreateChild<FrameQueue>(m_frameId, AL_TRAY_ROW_STYLE, 0, static_cast<IFrameQueueNotify*>(this));
    ASSERTMSG(queue, "queue");
    if (queue) {
        queue->SetLifetime(5.0f);
        queue->SetSmoothTime(0.5f);
        queue->SetFadeTime(0.5f);
        // Rewards held before the tray existed take the same path as later ones. This has to
        // follow the queue's creation, since OnRewardAdded drops a reward when there is no queue.
        if (m_rewardMgr)
            m_rewardMgr->ForEachReward([this](CharClient::CReward* reward) { OnRewardAdded(reward); });
    }
    AnchorPointSetFlags(AL_ANCHOR_REWARD_TRAY, 1);
    m_flags |= 1;
}

void AlRewardSelectTray::OnDestroy() {
    AnimControllerGet()->Unregister(this);
    if (m_rewardMgr)
        m_rewardMgr->UnregisterNotify(this);
    m_rewardMgr = nullptr;
}

FrameQueue* AlRewardSelectTray::Queue() const {
    const uint32_t frame = FrameGetChild(m_frameId, 0);
    return frame ? static_cast<FrameQueue*>(FrameGetInstance(frame)) : nullptr;
}

AlAlertReward* AlRewardSelectTray::Chest(uint32_t rewardId) const {
    FrameQueue* queue = Queue();
    const uint32_t frame = queue ? queue->GetFrame(rewardId) : 0;
    return frame ? static_cast<AlAlertReward*>(FrameGetInstance(frame)) : nullptr;
}

void AlRewardSelectTray::OnRewardAdded(CharClient::CReward* reward) {
    ASSERTMSG(reward, "reward");
    FrameQueue* queue = Queue();
    ASSERTMSG(queue, "queue");
    // A reward that already has a frame is ignored, so a repeated notification cannot make a
    // second chest.
    if (!reward || !queue || queue->GetFrame(reward->GetId()))
        return;
    queue->AddFrame(reward->GetId(), AlAlertRewardProc, nullptr);
    if (AlAlertReward* chest = Chest(reward->GetId())) {
        chest->SetReward(reward);
        AlHeldReported("chest", reward->GetId());
    }
}

void AlRewardSelectTray::OnPriorityRewardAdded(CharClient::CReward* reward) {
    // While a window is up nothing is raised here; its closing sets bit 0 through OnRewardWindow,
    // and CheckOpen then looks for a priority reward.
    if (reward && m_rewardMgr && !AlNotificationBusy())
        Raise(m_rewardMgr, reward->GetId());
}

void AlRewardSelectTray::OnRewardRemoved(CharClient::CReward* reward) {
    if (!reward)
        return;
    // The chest forgets the reward before its frame is removed, so a chest still on screen cannot
    // raise or draw from a reward that is gone.
    if (AlAlertReward* chest = Chest(reward->GetId()))
        chest->ClearReward();
    if (FrameQueue* queue = Queue())
        queue->RemoveFrame(reward->GetId(), true);
}

void AlRewardSelectTray::OnRewardMgrDestroyed(CharClient::CRewardMgr* rewards) {
    ASSERTMSG(rewards == m_rewardMgr, "rewardMgr == m_rewardMgr");
    rewards->UnregisterNotify(this);
    m_rewardMgr = nullptr;
}

void AlRewardSelectTray::OnRewardWindow(bool on) {
    if (!on)
        m_flags |= 1;
}

void AlRewardSelectTray::OnFrameShown(uint32_t childCode) {
    if (AlAlertReward* chest = Chest(childCode))
        chest->Show();
}

void AlRewardSelectTray::CheckOpen() {
    CharClient::CContext* context = CharClientContext();
    const CharClient::CCharacter* character = context ? context->GetControlledCharacter() : nullptr;
    // Returning before bit 0 is cleared postpones the look instead of losing it: the next update
    // tries again.
    if (character && (character->GetFlags() & CharClient::CCharacter::FLAG_STATE_20))
        return;
    if (!(m_flags & 1))
        return;
    // Each request is good for one look, so the manager is not searched every frame.
    m_flags &= ~1;
    if (m_rewardMgr)
        if (CharClient::CReward* reward = m_rewardMgr->FindPriorityReward())
            Raise(m_rewardMgr, reward->GetId());
}

void AlRewardSelectTray::OnMeasure(FrameMeasureRecord* record) { AlTrayRowMeasure(m_frameId, record); }
void AlRewardSelectTray::OnArrange(FrameArrangeRecord* record) { AlTrayRowArrange(m_frameId, record); }

void AlRewardSelectTray::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId == FRAME_MSG_UPDATE)
        CheckOpen();
    else
        AlTrayRowAnchor(m_frameId, msgId, in);
}

void AlRewardSelectTrayProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<AlRewardSelectTray>::Proc(hdr, in, out);
}
void AlAlertRewardProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<AlAlertReward>::Proc(hdr, in, out); }

}  // namespace Ui
