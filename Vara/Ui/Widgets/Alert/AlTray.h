#pragma once
// The alert trays of the gameplay scene, one per alert group they show:
// banners one at a time (group 0; a server text list that names an
// announcement definition plays that announcement as its banner, held
// until it closes when the definition says so), a red feedback line that
// fades (1), the announcement group handed to the scene's announcement
// queue (2), the reward-progress cards in a frame queue (3) and up to
// three yellow update lines sliding down and fading (5). Each tray hears
// the alert context through its attachment while it lives and dismisses
// what it has shown.
//
// Client context thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlInstance.h"
#include "Vara/Ui/Widgets/Alert/AlInt.h"
#include "Vara/Ui/Widgets/Alert/AlRewardBase.h"
#include "Vara/Ui/Widgets/Common/FrameQueue/FrameQueue.h"

namespace Ui {

void AlTrayBannerProc(const FrameMsgHeader* hdr, void* in, void* out);
void AlTrayFeedbackProc(const FrameMsgHeader* hdr, void* in, void* out);
void AlTrayAnnouncementProc(const FrameMsgHeader* hdr, void* in, void* out);
void AlTrayUpdateProc(const FrameMsgHeader* hdr, void* in, void* out);
void AlRewardProgressTrayProc(const FrameMsgHeader* hdr, void* in, void* out);

// The anchor points the banner and announcement trays publish.
constexpr uint32_t AL_ANCHOR_BANNER = 9, AL_ANCHOR_ANNOUNCEMENT = 12;
// The scene's announcement queue message and its flags for an alert.
constexpr uint32_t AL_MSG_ANNOUNCEMENT_FRAME = 0x10000018;
constexpr uint32_t AL_ANNOUNCEMENT_FLAGS = 64;

// The feedback line: red, fading over 3.5 s.
constexpr uint32_t AL_FEEDBACK_COLOR = 0xFFFF0000;
constexpr float AL_FEEDBACK_FADE_SECONDS = 3.5f;
// The update lines: yellow, at most ten records, three shown, 25 apart,
// fading after 5 s over 1 s.
constexpr uint32_t AL_UPDATE_COLOR = 0xFFFFFF00;
constexpr unsigned AL_UPDATE_LINES_MAX = 10, AL_UPDATE_LINES_SHOWN = 3;
constexpr float AL_UPDATE_SPACING = 25.0f, AL_UPDATE_OFFSET_MAX = 50.0f;
constexpr float AL_UPDATE_LIFE_SECONDS = 5.0f, AL_UPDATE_FADE_SECONDS = 1.0f;
constexpr float AL_UPDATE_SMOOTHING = 0.3f;
// Child codes of the update lines stay below this.
constexpr uint32_t AL_UPDATE_CHILD_TERM = 0x100000;
// The experience reasons the reward-progress tray holds back.
constexpr uint32_t AL_DEFERRED_REASONS[] = {0, 10, 17, 15, 16, 18};

// One visible update line, newest first.
struct AlTrayUpdateLine {
    float smoothing = AL_UPDATE_SMOOTHING;
    float offset = 0, target = 0, velocity = 0;
    uint32_t childCode = 0;
    uint32_t startMs = 0;
    uint32_t alertId = 0;
    uint32_t fading = 0;
};

// The critically damped spring's factors for one frame: omega = 2 / smoothing
// and e = 1 / (1 + x + x^2 / 2 + x^3 / 6) with x = omega * dt. They depend
// only on the smoothing and the frame's dt, so the lines that share a
// smoothing share them.
struct AlUpdateSpring {
    float smoothing = 0, dt = 0, omega = 0, e = 0;
};
AlUpdateSpring AlUpdateSpringFor(float smoothing, float dt);

// One spring step of the line toward its target with the frame's factors
// (made for the line's smoothing).
inline void AlUpdateLineStep(AlTrayUpdateLine* line, const AlUpdateSpring& spring) {
    const float c = line->offset - line->target;
    const float t = (line->velocity + spring.omega * c) * spring.dt;
    line->velocity = (line->velocity - spring.omega * t) * spring.e;
    line->offset = line->target + (c + t) * spring.e;
}

// One spring step for a single line.
inline void AlUpdateLineStep(AlTrayUpdateLine* line, float dt) {
    AlUpdateLineStep(line, AlUpdateSpringFor(line->smoothing, dt));
}

// The line has shown for longer than its life: (now - start) / 1000 above
// the life in seconds. The elapsed milliseconds are whole, so this is the
// same as more than 5000 of them.
inline bool AlUpdateLineAged(const AlTrayUpdateLine& line, uint32_t nowMs) {
    static_assert(AL_UPDATE_LIFE_SECONDS == 5.0f);
    return nowMs - line.startMs > 5000u;
}

class AlTrayBanner final : public CtlInstanceBase {
public:
    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

    void ShowNext();

private:
    static void Added(void* owner, const Alert::CAlert* alert);
    AlIntAttachment m_attachment{this, &Added};
};

class AlTrayFeedback final : public CtlInstanceBase {
public:
    void OnCreate(void* createParam) override;
    void OnDestroy() override { m_attachment.Detach(); }
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;

private:
    static void Added(void* owner, const Alert::CAlert* alert);
    void Show(const Alert::CAlert& alert);
    AlIntAttachment m_attachment{this, &Added};
};

class AlTrayAnnouncement final : public CtlInstanceBase {
public:
    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    static void Added(void* owner, const Alert::CAlert* alert);
    void Forward(const Alert::CAlert& alert);
    AlIntAttachment m_attachment{this, &Added};
};

class AlTrayUpdate final : public CtlInstanceBase {
public:
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};
    void OnCreate(void* createParam) override;
    void OnDestroy() override { m_attachment.Detach(); }
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

    // The frame step: springs, ageing, fades (now: TimeGetMs).
    void Step(float dt, uint32_t nowMs);
    const TArray<AlTrayUpdateLine>& Lines() const { return m_lines; }

private:
    static void Added(void* owner, const Alert::CAlert* alert);
    void AddLine(const Alert::CAlert& alert);
    AlIntAttachment m_attachment{this, &Added};
    TArray<AlTrayUpdateLine> m_lines;
    uint32_t m_lastChildCode = 0;
};

class AlRewardProgressTray final : public CtlInstanceBase, private IFrameQueueNotify, private IAlCardNotify {
public:
    AlRewardProgressTray();
    ~AlRewardProgressTray() override;
    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnMeasure(FrameMeasureRecord* record) override;

    FrameQueue* Queue() const;

private:
    static void Added(void* owner, const Alert::CAlert* alert);
    void Add(const Alert::CAlert& alert);
    void OnFrameRemoved(uint32_t childCode) override;
    void OnFrameShown(uint32_t childCode) override;
    void OnCardClicked(uint32_t alertId) override;
    AlIntAttachment m_attachment{this, &Added};
    uint8_t m_flags = 0;  // bit 0: the experience reasons are registered; bit 2: the sparkly owner
    uint32_t m_removing = 0;
};

}  // namespace Ui
