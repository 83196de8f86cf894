// The retro hearts and endurance bar.

#include "Vara/Ui/Widgets/AgentStatus/AsMetersSab.h"

#include <algorithm>

#include "Core/Basics/Math.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Widgets/AgentStatus/AsBang.h"
#include "Vara/Ui/Widgets/AgentStatus/AsSelfMeters.h"
#include "Vara/Ui/Widgets/Hud/HudPanels.h"

namespace Ui::AgentStatus {

namespace {

// Draws a character's health as a row of hearts and its endurance as a bar, from one class
// template built twice. The control holds just the agent handed to it by the bind message. Each
// update marks the content stale, and the content message then reads the current values and draws
// them, so nothing read is kept between frames. How many hearts are shown is worked out apart from
// the drawing, in AsSabHeartsOf.
constexpr Coord2f HEART_ART{64, 64};
// The inner 56 by 56 of the 64 by 64 art, as texture coordinates: 4 texels on each side are left
// out.
constexpr Rect2f HEART_ACTIVE{4.0f / 64, 4.0f / 64, 60.0f / 64, 60.0f / 64};

// Health past any size counts as the six hearts; nothing below zero or NaN.
float Hearts(float health) {
    // A health of 500 would be 25 hearts and is cut to 6. The test against 0 is false for NaN as
    // well, which therefore gives 0.
    const float hearts = health / AS_SAB_HEART_HEALTH;
    return hearts > 0 ? std::min(hearts, static_cast<float>(AS_SAB_HEARTS)) : 0.0f;
}

// True builds the row of hearts, false the endurance bar.
template <bool HEALTH>
class CAsMetersSab final : public CtlInstanceBase {
public:
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    void OnCreate(void*) override { FrameSetMouseInput(m_frameId, 0x101); }
    void OnDestroy() override { CtlArtForget(m_frameId); }
    void OnMeasure(FrameMeasureRecord* record) override {
        *record->nativeSize = Coord2f{AS_SAB_WIDTH, HEALTH ? AS_SAB_HEARTS_HEIGHT : AS_SAB_BAR_HEIGHT};
    }
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void*) override {
        // The agent is filled in when the message is the bind message, and is read in that case
        // alone.
        if (uint32_t agent; HudPanelBindAgent(hdr, in, &agent)) {
            m_agent = agent;
            FrameInvalidate(m_frameId);
        }
    }
    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        // The readings are polled, so the content is drawn anew on each update whether or not they
        // changed.
        if (msgId == FRAME_MSG_UPDATE)
            FrameInvalidate(m_frameId);
        else if (msgId == FRAME_MSG_CONTENT)
            Draw(static_cast<const FrameContentRecord*>(in)->rect);
    }

private:
    void Draw(const Rect2f& rect) {
        CtlArtBeginContent(m_frameId);
        AsSelfReadings r;
        if (!m_agent || !AsSelfMetersRead(m_agent, &r))
            return;
        if constexpr (HEALTH) {
            const AsSabHearts hearts = AsSabHeartsOf(r.current, r.maximum);
            // Cells stand side by side from the left, 48 wide: cell 2 covers 96 to 144, and the
            // six together fill the width of 288.
            const auto cell = [&](uint32_t layer, uint32_t i, uint32_t file) {
                const float x = rect.x0 + AS_SAB_HEART_CELL * static_cast<float>(i);
                AsDrawArt(m_frameId, layer, Rect2f{x, rect.y0, x + AS_SAB_HEART_CELL, rect.y0 + AS_SAB_HEART_CELL},
                          HEART_ACTIVE, 0xFFFFFFFF, file, HEART_ART);
            };
            // Containers go on layer 0 and the full and half hearts on layer 1, so a filled heart
            // lies over its container.
            for (uint32_t i = 0; i < hearts.containers; ++i)
                cell(0, i, AS_SAB_HEART_CONTAINER);
            for (uint32_t i = 0; i < hearts.full; ++i)
                cell(1, i, AS_SAB_HEART_FULL);
            // The half heart takes the cell right after the last full one. With 2 full hearts that
            // is index 2, the third cell.
            if (hearts.half)
                cell(1, hearts.full, AS_SAB_HEART_HALF);
            for (uint32_t i = hearts.containers; i < AS_SAB_HEARTS; ++i)
                cell(0, i, AS_SAB_HEART_MISSING);
        } else {
            // The fill's active part (16,9)-(230,22) of its 256 x 32 art in
            // (3,3)-(288,13); the frame's (89,10)-(421,22) of 512 x 32 over
            // the whole bar.
            const float E = std::clamp(r.endurance, 0.0f, 1.0f);
            // The fill lies on layer 0 beneath the frame on layer 1. Its area is 285 by 10, inset
            // from the frame's edges, and the clamped endurance is the share of it to fill.
            AsDrawMeterFill(m_frameId, 0, Rect2f{rect.x0 + 3, rect.y0 + 3, rect.x0 + 288, rect.y0 + 13},
                            Rect2f{16.0f / 256, 9.0f / 32, 230.0f / 256, 22.0f / 32}, AS_SAB_BAR_COLOR, AS_SAB_BAR_FILL,
                            Coord2f{256, 32}, E);
            AsDrawArt(m_frameId, 1, Rect2f{rect.x0, rect.y0, rect.x0 + AS_SAB_WIDTH, rect.y0 + AS_SAB_BAR_HEIGHT},
                      Rect2f{89.0f / 512, 10.0f / 32, 421.0f / 512, 22.0f / 32}, 0xFFFFFFFF, AS_SAB_BAR_FRAME,
                      Coord2f{512, 32});
        }
    }

    uint32_t m_agent = 0;
};

}  // namespace

// Counts in half hearts of 10 health. At 50 of 100 health the doubled value is 5, which makes 2
// full hearts and a half, in 5 containers. The limit of six hearts applies before the doubling, so
// there are at most 12 halves.
AsSabHearts AsSabHeartsOf(float current, float maximum) {
    AsSabHearts out;
    const auto filled = static_cast<uint32_t>(MathRoundPositive(2 * Hearts(current)));
    out.full = filled / 2;
    out.half = filled % 2 != 0;
    // Containers are whole hearts: the maximum has no half step.
    out.containers = static_cast<uint32_t>(MathRoundPositive(Hearts(maximum)));
    return out;
}

// The two procs are the way in from outside, since the class template itself is local to this
// source.
void AsMetersSabHealthProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CAsMetersSab<true>>::Proc(hdr, in, out);
}
void AsMetersSabEnduranceProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CAsMetersSab<false>>::Proc(hdr, in, out);
}

}  // namespace Ui::AgentStatus
