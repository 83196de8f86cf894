#pragma once
// The experience bar under the skill bar: how far the character is through
// its level, the level's number at its left end and the next one's at its
// right. Gains animate in: a gain the experience service hands out in
// portions flies as a spark (FlyToManager) from where it was earned to the
// bar's fill; any change holds three seconds, then the fill slides to the
// new amount on a damped spring, carrying over level boundaries as often as
// needed. A decrease jumps to the new amount. The bar glows while hovered.
//
// The HUD root makes it as its child 2 and hands it the character with
// AS_EXPERIENCE_BAR_MSG_SET_CHARACTER. Past AS_EXPERIENCE_MAX_SPARKS gains in
// flight a new piece is added at once, without a spark.
//
// Client context thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlInstance.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Ui/Services/Experience/Experience.h"
#include "Vara/Ui/Widgets/Common/FlyTo/FlyTo.h"

namespace Ui::AgentStatus {

enum : uint32_t {
    AS_EXPERIENCE_BAR_MSG_SET_CHARACTER = 77,  // in: CharClient::CCharacter* or null
    AS_EXPERIENCE_CHILD_EFFECT = 2,
    AS_EXPERIENCE_CHILD_LEVEL = 12,
    AS_EXPERIENCE_CHILD_NEXT = 14,
    AS_EXPERIENCE_CHILD_PROGRESS = 16,
    AS_EXPERIENCE_CHILD_TOOLTIP = 17,
    AS_EXPERIENCE_FIRST_SPARK = 1000,
    AS_EXPERIENCE_ART_CAP = 589817,
    AS_EXPERIENCE_ART_GLOW = 589819,
};
constexpr uint32_t AS_EXPERIENCE_MAX_SPARKS = 32;
constexpr float AS_EXPERIENCE_HOLD_SECONDS = 3.0f;
constexpr float AS_EXPERIENCE_SMOOTH_SECONDS = 0.66f;
constexpr int AS_EXPERIENCE_SPARK_DEPTH = 100;
constexpr float AS_EXPERIENCE_WIDTH = 1024, AS_EXPERIENCE_HEIGHT = 32;

// The ladder's step thresholds: the amount that reaches step s.
using AsThresholdFn = uint32_t (*)(uint32_t step);
// The level table's (the experience that reaches level s).
uint32_t AsLevelThreshold(uint32_t step);

// The animation of the bar's amount over the ladder's steps.
struct AsGainAnimation {
    uint32_t step = 0;  // the step whose threshold is the next above the shown amount
    float position = 0, target = 0, velocity = 0;
    uint32_t start = 0, end = 0;
    uint32_t limit = 0;  // the threshold of the step

    // Jumps to the amount: nothing in motion.
    void Reset(uint32_t amount, uint32_t maximum, AsThresholdFn threshold);
    // A rise slides from what is shown now; a fall jumps (below the top
    // step) or keeps the top step full.
    void AnimateTo(uint32_t amount, uint32_t maximum, AsThresholdFn threshold);
    // One step of the spring; crossings advance the step.
    void Advance(float dt, uint32_t maximum, AsThresholdFn threshold);
    uint32_t Shown() const;
    // The step's share {current, pending, total} as the progress control
    // takes it.
    void Fraction(AsThresholdFn threshold, uint32_t* current, uint32_t* pending, uint32_t* total) const;
};

void AsExperienceBarProc(const FrameMsgHeader* hdr, void* in, void* out);

class CAsExperienceBar final : public CtlInstanceBase, private IExperienceBar, private IFlyToOwner {
public:
    static constexpr FrameProc FRAME_PROC = AsExperienceBarProc;
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    CharClient::CCharacter* GetCharacter() const { return m_character; }
    const AsGainAnimation& GetAnimation() const { return m_anim; }
    unsigned GetFlyingCount() const { return m_flying.Count(); }
    bool IsHolding() const { return m_hold; }
    uint32_t GetFlyingTotal() const;
    // The amount the bar heads for: the service's minus what still flies.
    uint32_t TargetAmount() const;
    // A spark reached the bar (its child code).
    void OnSparkArrived(uint32_t code);

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

    // IExperienceBar (public for the tests' way in)
    void ReceivePiece(void* owner, uint32_t target, uint32_t amount) override;
    void OnExperienceChanged(uint32_t previous, uint32_t reason) override;
    void OnLevelChanged(uint32_t previous) override;

    // IFlyToOwner
    uint32_t GetBaseChildCode() override { return AS_EXPERIENCE_FIRST_SPARK; }
    uint32_t GetFrame() override { return m_frameId; }
    int GetDepth() override { return AS_EXPERIENCE_SPARK_DEPTH; }
    void OnArrived(uint32_t childCode) override { OnSparkArrived(childCode); }
    IFlyToOwner* AsFlyToOwner() { return this; }

private:
    struct Flying {
        uint32_t code;
        uint32_t amount;
    };
    void SetCharacter(CharClient::CCharacter* character);
    void Unregister();
    uint32_t Maximum() const;
    uint32_t ServiceAmount() const;
    void Animate();
    void Hold();
    void Refresh();
    void Draw(const Rect2f& rect);
    Coord2f FillPoint() const;

    CharClient::CCharacter* m_character = nullptr;
    bool m_barInstalled = false;
    AsGainAnimation m_anim;
    TArray<Flying> m_flying{32};
    bool m_hold = false, m_over = false;
    float m_hoverGlow = 0;
};

}  // namespace Ui::AgentStatus
