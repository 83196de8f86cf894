// The experience bar and its sparks.

#include "Vara/Ui/Widgets/AgentStatus/AsExperienceBar.h"

#include <algorithm>
#include <cmath>

#include "Engine/Controls/CtlMsg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/Cli/CharCliStats.h"
#include "Vara/Const/ConstTable.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlProgress.h"
#include "Vara/Ui/Controls/CtlSpring.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Services/AnchorPoint/AnchorPoint.h"
#include "Vara/Ui/Widgets/AgentStatus/AsBang.h"
#include "Vara/Ui/Widgets/AgentStatus/AsInt.h"

namespace Ui::AgentStatus {

namespace {

// Turns experience amounts into a moving fill, two level numbers and sparks in flight. An
// experience change or an arriving spark runs Animate, Hold and Refresh in that order: the goal is
// set to the service's amount less what m_flying still carries, motion is stopped for a while, and
// the state of m_anim is copied into the child controls. The update message advances m_anim once
// the hold timer has run out, and refreshes after that step. The numbers and the fill both come
// from m_anim rather than from the character's stats, so a level number changes only when the
// slide crosses its threshold.
constexpr uint32_t TEXT_NUMBER = 49780, TEXT_TOOLTIP = 48886;
constexpr uint32_t COLOR_LEVEL = 0xFFECE5C9, COLOR_NEXT = 0xFF808080;
constexpr uint32_t TIMER_HOLD = 0;
constexpr float CAP_WIDTH = 86, CAP_HEIGHT = 24;
constexpr uint32_t ANCHOR_BAR = 5;
// Measured on the spring's 0 to 1 scale, so a slide ends within a thousandth of its distance,
// whatever the amount.
constexpr float SETTLED = 0.001f;


}  // namespace

// A zero or negative table entry becomes 0, which Reset counts as a step already reached by any
// amount.
uint32_t AsLevelThreshold(uint32_t step) {
    const int32_t value = ConstGetExperienceForLevel(step);
    return value > 0 ? static_cast<uint32_t>(value) : 0;
}

// ---- the animation ----

void AsGainAnimation::Reset(uint32_t amount, uint32_t maximum, AsThresholdFn threshold) {
    start = end = amount;
    position = target = velocity = 0;
    step = 0;
    // Stops at the first step whose threshold is above the amount, or at maximum + 1 when there is
    // none. With thresholds 0, 100, 250 and maximum 2, an amount of 120 gives step 2 and limit
    // 250; 300 gives step 3, and limit stays at the last threshold, 250.
    while (step <= maximum && threshold(step) <= amount)
        ++step;
    limit = step <= maximum ? threshold(step) : threshold(maximum);
}

uint32_t AsGainAnimation::Shown() const {
    // The position is clamped because a spring may run past its target. The product is taken in
    // double since a float cannot hold every 32-bit amount exactly. From 100 to 200 at position
    // 0.25 this gives 125.
    return start + static_cast<uint32_t>(std::lround(static_cast<double>(end - start) * std::clamp(position, 0.0f, 1.0f)));
}

void AsGainAnimation::AnimateTo(uint32_t amount, uint32_t maximum, AsThresholdFn threshold) {
    if (amount < start) {
        // A loss (another ladder, a new track): no slide backwards. At the
        // top the bar stays full.
        if (step <= maximum || amount < threshold(maximum))
            Reset(amount, maximum, threshold);
        return;
    }
    // Must be read before end and position are overwritten, since Shown depends on both. A gain
    // during a slide thus continues from the amount on display, with the spring starting again
    // from rest.
    start = Shown();
    end = amount;
    position = 0;
    velocity = 0;
    target = 1;
}

void AsGainAnimation::Advance(float dt, uint32_t maximum, AsThresholdFn threshold) {
    // A target of 0 marks the idle state; Reset and the settling below both return to it.
    if (target == 0)
        return;
    CtlSpringStep(AS_EXPERIENCE_SMOOTH_SECONDS, dt, target, &position, &velocity);
    // Also true after an overshoot, where the difference is negative. Folding end into start keeps
    // Shown at the exact final amount once position is back at 0.
    if (target - position <= SETTLED) {
        start = end;
        position = target = velocity = 0;
    }
    // Runs after settling so that the exact final amount is tested too. One frame may cross
    // several steps: with thresholds 100, 250 and 450 for steps 1 to 3, a shown amount of 260
    // takes step 1 to 3. Past maximum the limit keeps the last threshold and the loop ends.
    while (step <= maximum && Shown() >= limit) {
        ++step;
        limit = step <= maximum ? threshold(step) : limit;
    }
}

void AsGainAnimation::Fraction(AsThresholdFn threshold, uint32_t* current, uint32_t* pending, uint32_t* total) const {
    *current = *pending = *total = 0;
    // Step 0 has no lower threshold; step - 1 would wrap around.
    if (step == 0)
        return;
    // With thresholds 100 and 250 around the step, 120 shown and 300 as the end, total is 150,
    // current 20 and pending 150: the 180 still to come is capped at the whole step, not at the
    // 130 left in it.
    const uint32_t lo = threshold(step - 1), shown = Shown();
    *total = limit > lo ? limit - lo : 0;
    *current = std::min(*total, shown > lo ? shown - lo : 0);
    *pending = std::min(*total, end > shown ? end - shown : 0);
}

// ---- the bar ----

void CAsExperienceBar::OnCreate(void*) {
    FrameSetMouseInput(m_frameId, 0x100);
    const uint32_t progress = FrameCreate(m_frameId, 0x830, AS_EXPERIENCE_CHILD_PROGRESS, CtlProgressProc, nullptr);
    CtlProgressHideText(progress);
    CtlProgressColors colors;
    CtlProgressStyleInit(&colors);
    // These are the colours at glow 0. The update handler blends from the same values, so change
    // both places together or the bar will jump in colour at the first hover.
    colors.background = 0xFF404040, colors.mainFill = 0xFFD19600, colors.extraFill = 0xFFFFE8B1;
    CtlProgressSetColors(progress, colors);
    for (uint32_t code : {AS_EXPERIENCE_CHILD_LEVEL, AS_EXPERIENCE_CHILD_NEXT}) {
        const uint32_t text = FrameCreate(m_frameId, 0x10, code, CtlTextProc, nullptr);
        CtlTextSetFont(text, code == AS_EXPERIENCE_CHILD_LEVEL ? 5 : 3);
        CtlTextSetDrawFlags(text, 64);
        CtlTextSetColor(text, code == AS_EXPERIENCE_CHILD_LEVEL ? COLOR_LEVEL : COLOR_NEXT);
    }
}

void CAsExperienceBar::OnDestroy() {
    // Launch was given this object as the sparks' owner, and the experience context may hold it as
    // its bar; both ties are cut before the object goes away.
    FlyToManagerGet()->RemoveOwner(this);
    Unregister();
    AnchorPointSetFlags(ANCHOR_BAR, 0);
    CtlArtForget(m_frameId);
}

// Clears the context's bar only if this one was accepted, and can be called repeatedly. Afterwards
// ServiceAmount reads the character's stats instead.
void CAsExperienceBar::Unregister() {
    if (m_barInstalled)
        ExperienceContextGet()->ClearExperienceBar(this);
    m_barInstalled = false;
}

void CAsExperienceBar::SetCharacter(CharClient::CCharacter* character) {
    if (character == m_character)
        return;
    Unregister();
    m_character = character;
    // Sparks of the previous character no longer hold back any amount. One that still arrives
    // finds no entry in OnSparkArrived and merely refreshes the bar.
    m_flying.Clear();
    if (!m_character || !m_character->GetCoreStats()) {
        m_anim = AsGainAnimation{};
        Refresh();
        return;
    }
    // Has to precede Reset: TargetAmount goes through ServiceAmount, which picks its source by
    // this flag. If the context refuses the bar, the amount comes from the core stats.
    m_barInstalled = ExperienceContextGet()->SetExperienceBar(this);
    m_anim.Reset(TargetAmount(), Maximum(), AsLevelThreshold);
    Hold();
    Refresh();
}

uint32_t CAsExperienceBar::Maximum() const {
    const CharClient::CCoreStats* stats = m_character ? m_character->GetCoreStats() : nullptr;
    return stats ? stats->GetMaxLevel(true) : 0;
}

uint32_t CAsExperienceBar::ServiceAmount() const {
    if (m_barInstalled)
        return ExperienceContextGet()->GetExperience();
    const CharClient::CCoreStats* stats = m_character ? m_character->GetCoreStats() : nullptr;
    return stats ? stats->GetExperience() : 0;
}

uint32_t CAsExperienceBar::GetFlyingTotal() const {
    // Summed in 64 bits and limited to the 32-bit maximum, so that many large pieces cannot wrap
    // to a small total.
    uint64_t total = 0;
    for (const Flying& f : m_flying)
        total += f.amount;
    return total > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(total);
}

uint32_t CAsExperienceBar::TargetAmount() const {
    const uint32_t amount = ServiceAmount(), flying = GetFlyingTotal();
    // With 500 from the service and pieces of 30 and 20 in flight the bar heads for 450. The floor
    // of 0 covers pieces that add up to more than the service reports.
    return amount > flying ? amount - flying : 0;
}

void CAsExperienceBar::Animate() { m_anim.AnimateTo(TargetAmount(), Maximum(), AsLevelThreshold); }

void CAsExperienceBar::Hold() {
    m_hold = true;
    // Restarting the timer gives every new change the full wait, and a slide already under way
    // pauses where it is.
    FrameKillTimer(m_frameId, TIMER_HOLD);
    FrameSetTimer(m_frameId, TIMER_HOLD, AS_EXPERIENCE_HOLD_SECONDS);
}

void CAsExperienceBar::Refresh() {
    const uint32_t step = m_anim.step, maximum = Maximum();
    // The step is the next one to reach, so the level held is one less: step 3 shows 2 on the left
    // and 3 on the right. At the top the right number is limited to the maximum, and both ends
    // show the same level.
    const uint32_t level = step > 0 ? step - 1 : 0;
    const uint32_t shown = m_character ? level : 0;
    CtlTextSetCodedText(FrameGetChild(m_frameId, AS_EXPERIENCE_CHILD_LEVEL),
                        TextEncodeStrWithParams(TEXT_NUMBER, {TextParam::Number(1, shown)}).words);
    CtlTextSetCodedText(FrameGetChild(m_frameId, AS_EXPERIENCE_CHILD_NEXT),
                        TextEncodeStrWithParams(TEXT_NUMBER, {TextParam::Number(1, std::min(shown + 1, maximum))}).words);
    FrameShow(FrameGetChild(m_frameId, AS_EXPERIENCE_CHILD_LEVEL), m_character != nullptr);
    FrameShow(FrameGetChild(m_frameId, AS_EXPERIENCE_CHILD_NEXT), m_character != nullptr);
    uint32_t current = 0, pending = 0, total = 0;
    m_anim.Fraction(AsLevelThreshold, &current, &pending, &total);
    CtlProgressSetValueEx(FrameGetChild(m_frameId, AS_EXPERIENCE_CHILD_PROGRESS),
                          CtlProgressValue{current, total, pending, total});
    FrameInvalidate(m_frameId);
}

Coord2f CAsExperienceBar::FillPoint() const {
    const uint32_t progress = FrameGetChild(m_frameId, AS_EXPERIENCE_CHILD_PROGRESS);
    const Rect2f r = FrameGetRect(progress);
    uint32_t current = 0, pending = 0, total = 0;
    m_anim.Fraction(AsLevelThreshold, &current, &pending, &total);
    // Total can be 0, for instance at step 0; the point is then the left end of the progress
    // control.
    const float share = total ? static_cast<float>(current) / static_cast<float>(total) : 0.0f;
    return Coord2f{r.x0 + (r.x1 - r.x0) * share, (r.y0 + r.y1) / 2};
}

void CAsExperienceBar::ReceivePiece(void*, uint32_t target, uint32_t amount) {
    // The piece comes from the frame it was earned at; one the bar cannot
    // place (or one past the sparks' cap) is counted in at once.
    if (m_flying.Count() >= AS_EXPERIENCE_MAX_SPARKS || !m_character) {
        // The piece is not entered in m_flying, so TargetAmount does not hold it back.
        Animate();
        Hold();
        Refresh();
        return;
    }
    Coord2f from;
    // The frame may be gone by the time the piece is handed out; the spark then starts from the
    // middle of the screen.
    if (target && FrameIsValid(target)) {
        const Rect2f s = FrameGetScreenRect(target);
        from = Coord2f{(s.x0 + s.x1) / 2, (s.y0 + s.y1) / 2};
    } else {
        const Coord2f screen = FrameGetScreenSize();
        from = Coord2f{screen.x / 2, screen.y / 2};
    }
    const uint32_t code = FlyToManagerGet()->Launch(this, from, FrameLocalToScreen(m_frameId, FillPoint()));
    // The code returned by Launch is the key by which OnSparkArrived finds the amount to release.
    m_flying.Add(Flying{code, amount});
}

void CAsExperienceBar::OnSparkArrived(uint32_t code) {
    for (unsigned i = 0; i < m_flying.Count(); ++i)
        if (m_flying[i].code == code) {
            // The last entry fills the gap, as the order of the pieces does not matter. Removing
            // it before Animate is what raises the target by its amount.
            m_flying[i] = m_flying[m_flying.Count() - 1];
            m_flying.RemoveAt(m_flying.Count() - 1);
            break;
        }
    Animate();
    Hold();
    Refresh();
}

void CAsExperienceBar::OnExperienceChanged(uint32_t, uint32_t) {
    Animate();
    Hold();
    Refresh();
}

// The goal is left alone: the displayed level follows the animated step, and the refresh picks up
// a changed maximum.
void CAsExperienceBar::OnLevelChanged(uint32_t) { Refresh(); }

void CAsExperienceBar::OnMeasure(FrameMeasureRecord* record) {
    *record->nativeSize = Coord2f{AS_EXPERIENCE_WIDTH, AS_EXPERIENCE_HEIGHT};
}

void CAsExperienceBar::OnArrange(FrameArrangeRecord* record) {
    const Rect2f& R = record->content;
    const float W = R.x1 - R.x0;
    // The progress control fills the space between the two caps: 1024 wide leaves 852. The lower
    // bound of 1 keeps its width positive in a very narrow frame.
    FrameSetPosSize(FrameGetChild(m_frameId, AS_EXPERIENCE_CHILD_PROGRESS), Coord2f{CAP_WIDTH, 2},
                    Coord2f{std::max(W - 2 * CAP_WIDTH, 1.0f), 10});
    // Centres a text between x0 and x1 in a band 24 high that starts at -2; a text 16 high lands
    // at y 2.
    const auto centre = [&](uint32_t code, float x0, float x1) {
        const uint32_t child = FrameGetChild(m_frameId, code);
        const Coord2f size = FrameMeasureOrZero(child, Coord2f{x1 - x0, 24});
        FrameSetPosSize(child, Coord2f{(x0 + x1 - size.x) / 2, -2 + (24 - size.y) / 2}, size);
    };
    centre(AS_EXPERIENCE_CHILD_LEVEL, 0, CAP_WIDTH);
    centre(AS_EXPERIENCE_CHILD_NEXT, W - 84, W + 2);
}

void CAsExperienceBar::Draw(const Rect2f& rect) {
    CtlArtBeginContent(m_frameId);
    if (!m_character)
        return;
    const Coord2f dims{128, 32};
    // The cap covers only part of its 128 x 32 picture. The right end reuses it with the
    // horizontal coordinates swapped, which mirrors it.
    const Rect2f cap{0, 0, CAP_WIDTH / 128, CAP_HEIGHT / 32};
    AsDrawArt(m_frameId, 0, Rect2f{rect.x0, rect.y0, rect.x0 + CAP_WIDTH, rect.y0 + CAP_HEIGHT}, cap, 0xFFFFFFFF,
              AS_EXPERIENCE_ART_CAP, dims);
    AsDrawArt(m_frameId, 0, Rect2f{rect.x1 - CAP_WIDTH, rect.y0, rect.x1, rect.y0 + CAP_HEIGHT},
              Rect2f{cap.x1, cap.y0, cap.x0, cap.y1}, 0xFFFFFFFF, AS_EXPERIENCE_ART_CAP, dims);
    // The alpha reaches 128 at full hover, about half opaque.
    if (m_hoverGlow > 0)
        AsDrawArtWhole(m_frameId, 1, Rect2f{rect.x0 + CAP_WIDTH, rect.y0, rect.x1 - CAP_WIDTH, rect.y0 + 16},
                       static_cast<uint32_t>(m_hoverGlow * 128) << 24 | 0xFFFFFF, AS_EXPERIENCE_ART_GLOW,
                       Coord2f{1024, 16});
}

void CAsExperienceBar::OnMsgEx(const FrameMsgHeader* hdr, void* in, void*) {
    if (hdr->msgId == AS_EXPERIENCE_BAR_MSG_SET_CHARACTER)
        SetCharacter(static_cast<CharClient::CCharacter*>(in));
}

void CAsExperienceBar::OnFrameMsg(uint32_t msgId, void* in, void*) {
    switch (msgId) {
    case FRAME_MSG_CONTENT: Draw(static_cast<const FrameContentRecord*>(in)->rect); break;
    case FRAME_MSG_TIMER:
        if (static_cast<const FrameTimerRecord*>(in)->id == TIMER_HOLD)
            m_hold = false;
        break;
    case FRAME_MSG_UPDATE: {
        const float dt = static_cast<const FrameUpdateRecord*>(in)->elapsed;
        // A full fade takes 0.2 seconds either way. It is handled ahead of the hold test below, so
        // hovering responds while the fill is waiting.
        const float glow = std::clamp(m_hoverGlow + (m_over ? dt : -dt) / 0.2f, 0.0f, 1.0f);
        // At either end of the fade the clamped value stops changing, which spares the recolouring
        // and redraw on later frames.
        if (glow != m_hoverGlow) {
            m_hoverGlow = glow;
            CtlProgressColors colors;
            CtlProgressStyleInit(&colors);
            colors.background = AsLerpColor(0xFF404040, 0xFF606060, glow);
            colors.mainFill = AsLerpColor(0xFFD19600, 0xFFFFE8B1, glow);
            colors.extraFill = 0xFFFFE8B1;
            CtlProgressSetColors(FrameGetChild(m_frameId, AS_EXPERIENCE_CHILD_PROGRESS), colors);
            FrameInvalidate(m_frameId);
        }
        if (m_hold || m_anim.target == 0)
            break;
        m_anim.Advance(dt, Maximum(), AsLevelThreshold);
        Refresh();
        break;
    }
    case FRAME_MSG_MOUSE_OVER:
        m_over = CtlMsgUnsigned(in) != 0;
        if (m_over && m_character) {
            // The tooltip gives the amounts within the current level as displayed at the moment
            // the mouse enters, not the character's total experience.
            uint32_t current = 0, pending = 0, total = 0;
            m_anim.Fraction(AsLevelThreshold, &current, &pending, &total);
            CtlTooltipCreateText(m_frameId, AS_EXPERIENCE_CHILD_TOOLTIP,
                                 CtlTooltipText{TextEncodeStrWithParams(TEXT_TOOLTIP, {TextParam::Number(1, current),
                                                                                       TextParam::Number(2, total)})
                                                    .words,
                                                0});
        }
        break;
    case FRAME_MSG_MOVED: AnchorPointSetFromFrame(m_frameId, ANCHOR_BAR, Coord2f{0, 0}); break;
    // The anchor's flag follows the bar's visibility, and OnDestroy sets it back to 0.
    case FRAME_MSG_VISIBLE: AnchorPointSetFlags(ANCHOR_BAR, FrameIsVisible(m_frameId) ? 1 : 0); break;
    default: break;
    }
}

void AsExperienceBarProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CAsExperienceBar>::Proc(hdr, in, out);
}

}  // namespace Ui::AgentStatus
