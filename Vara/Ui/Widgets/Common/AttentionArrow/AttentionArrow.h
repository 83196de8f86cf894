#pragma once
// A large arrow that slides in beside a target rectangle with a light beam,
// bobs toward it until told to leave, then slides away; and the spotlight
// dimmer, four dark pieces that cover a bounds rectangle except a hole
// around the target. Owners make them as their children under codes of
// their choosing. Targets come from anchor points and frame rectangles,
// which a minimised window or an anchor off screen leaves empty or
// inverted: such a target hides the arrow (and the dimmer) and is logged
// once, until a sound one comes.
//
// Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Vara/Ui/Widgets/Common/AttentionAnimation/AttentionAnimation.h"

namespace Ui {

// Where the arrow stands: left of the target pointing right, below
// pointing up, right pointing left, above pointing down, or chosen from
// where the target lies in the bounds.
enum AttentionArrowDirection : uint32_t {
    ATTENTION_ARROW_LEFT = 0,
    ATTENTION_ARROW_BELOW = 1,
    ATTENTION_ARROW_RIGHT = 2,
    ATTENTION_ARROW_ABOVE = 3,
    ATTENTION_ARROW_AUTO = 4,
};
enum AttentionArrowState : uint32_t {
    ATTENTION_ARROW_APPEARING = 0,
    ATTENTION_ARROW_BOBBING = 1,
    ATTENTION_ARROW_LEAVING = 2,
    ATTENTION_ARROW_LEFT_SCREEN = 3,
};
// With this style the arrow is there at once and goes at once.
constexpr uint32_t ATTENTION_ARROW_STYLE_IMMEDIATE = 0x200;
constexpr uint32_t ATTENTION_ARROW_FILE = 348979;
constexpr uint32_t ATTENTION_BEAM_FILE = 348982;

class IAttentionArrow {
public:
    virtual void Hide() = 0;
    virtual void SetDirection(uint32_t direction) = 0;
    virtual void SetTarget(const Rect2f& target, const Rect2f& bounds) = 0;

protected:
    ~IAttentionArrow() = default;
};

void AttentionArrowProc(const FrameMsgHeader* hdr, void* in, void* out);

// Where the arrow's and the beam's centres lie for a state.
struct AttentionArrowPlacement {
    Coord2f arrowCenter;
    Coord2f arrowHalf;
    bool beam;
    Coord2f beamCenter;
    Coord2f beamHalf;
    float beamAlpha;  // 0..1
};

class AttentionArrow final : public IAttentionArrow, public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = AttentionArrowProc;
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    void Hide() override;
    void SetDirection(uint32_t direction) override;
    void SetTarget(const Rect2f& target, const Rect2f& bounds) override;

    uint32_t GetDirection() const { return m_direction; }
    uint32_t GetState() const { return m_state; }
    float GetPhase() const { return m_phase; }
    float GetProgress() const { return m_progress; }
    bool HasTarget() const { return m_hasTarget; }
    AttentionArrowPlacement Place() const;

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override { (void)record; }
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void Update(float dt);
    void Draw();

    Rect2f m_target{0, 0, 0, 0};
    Rect2f m_bounds{0, 0, 0, 0};
    uint32_t m_direction = ATTENTION_ARROW_AUTO;
    float m_phase = 0;
    uint32_t m_state = ATTENTION_ARROW_APPEARING;
    float m_progress = 0;
    bool m_hasTarget = false;
    bool m_loggedBadTarget = false;
};

uint32_t AttentionArrowCreate(uint32_t parentId, uint32_t childCode, uint32_t style, int depth);
// Each does nothing when the child is not there.
void AttentionArrowSetTarget(uint32_t parentId, uint32_t childCode, const Rect2f& target, const Rect2f& bounds);
void AttentionArrowHide(uint32_t parentId, uint32_t childCode);
void AttentionArrowSetDirection(uint32_t parentId, uint32_t childCode, uint32_t direction);

// ---- the spotlight dimmer ----

// One eased value as the attention burst keeps it.
struct SpotlightDimmer {
    Rect2f hole{0, 0, 0, 0};
    Rect2f bounds{0, 0, 0, 0};
    AttentionChannel opacity{1.0f, 0, 0, 0};
    bool hidden = false;  // the last layout had no sound rectangle
    bool loggedBadRect = false;
};
constexpr uint32_t SPOTLIGHT_PIECES = 4;
constexpr float SPOTLIGHT_OPACITY = 0.65f;

class ISpotlightPiece {
public:
    virtual void SetRect(const Rect2f& rect) = 0;
    virtual void SetOpacity(float opacity) = 0;

protected:
    ~ISpotlightPiece() = default;
};

void SpotlightPieceProc(const FrameMsgHeader* hdr, void* in, void* out);

class SpotlightPiece final : public ISpotlightPiece, public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = SpotlightPieceProc;

    void SetRect(const Rect2f& rect) override;
    void SetOpacity(float opacity) override;
    float GetOpacity() const { return m_opacity; }

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override { *record->nativeSize = m_size; }
    void OnArrange(FrameArrangeRecord* record) override { (void)record; }
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    Coord2f m_size{0, 0};
    float m_opacity = 0;
    uint32_t m_index = 0;
};

void SpotlightDimmerCreate(uint32_t parentId, uint32_t firstChildCode, int depth);
void SpotlightDimmerLayout(SpotlightDimmer* record, uint32_t parentId, uint32_t firstChildCode, const Rect2f& hole,
                           const Rect2f& bounds);
void SpotlightDimmerShow(SpotlightDimmer* record);
void SpotlightDimmerHide(SpotlightDimmer* record);
void SpotlightDimmerStep(SpotlightDimmer* record, uint32_t parentId, uint32_t firstChildCode, float elapsed);

}  // namespace Ui
