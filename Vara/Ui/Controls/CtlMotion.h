#pragma once
// Motion pieces the game controls share: the spring (CtlSpring.h), the two-way wipe of
// a highlight and the hover, press and disabled amounts of a textured button
// (on the mouse service's tweens).
//
// Client context thread only.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Engine/Frame/Frame.h"
#include "Vara/Ui/Controls/CtlMaterialCache.h"
#include "Vara/Ui/Controls/CtlSpring.h"
#include "Vara/Ui/Services/Mouse/Mouse.h"

// A highlight that wipes in (state 0) to shown (1) and out (2) to hidden
// (3), each way over the duration.
class CtlWipe {
public:
    enum : uint32_t { WIPE_IN = 0, SHOWN = 1, WIPE_OUT = 2, HIDDEN = 3 };

    CtlWipe(float duration, float value) : m_duration(duration), m_value(value) {}
    // WIPE_IN or WIPE_OUT; asking again for the way it already goes (or has
    // gone) keeps it running.
    void SetState(uint32_t state);
    void Advance(float dt);
    uint32_t State() const { return m_state; }
    // The wipe parameters a highlight quad carries: (in, out, value, 0),
    // in and out the progress of each way in 0..1.
    Rect2f Params() const { return Rect2f{m_in, m_out, m_value, 0}; }

private:
    float m_duration, m_value;
    float m_in = 0, m_out = 1;
    uint32_t m_state = HIDDEN;
};

// The three shading amounts of a textured button, each moved by a frame
// tween owned by the button frame.
struct CtlButtonFeedback {
    uint32_t frameId = 0;
    uint32_t pressed = 0;

    // Starts disabled-looking and fades to enabled at once.
    void Init(uint32_t frame);
    // Ends the tweens; the controller that holds the amounts is going.
    void Stop();
    void SetDisabled(bool on);
    void SetPressed(bool on);
    // Toward 1 while the frame has the mouse focus, else toward 0.
    void UpdateHover();
    // While the held-button bit is set: pressed follows the pointer over an
    // enabled frame.
    void OnDrag(const FrameMouseRecord& record);

    float Disabled() const { return disabled.value; }
    float Hover() const { return hover.value; }
    float Press() const { return press.value; }

private:
    Ui::MouseValueTween disabled;
    Ui::MouseHoverGlow hover;
    Ui::MouseHighlightTween press;
};

// The shaded button art: one quad over the rect in the tint, its inner
// rect the shading (hover, press, disabled, 1); the shade colour and the
// accent alpha go with the art's own material once it exists.
void CtlButtonArtAdd(uint32_t frameId, const Rect2f& rect, float hover, float press, float disabled, uint32_t tint,
                     uint32_t shade, uint32_t accentAlpha);
// The button shading record of the material cache: the state-tinted
// shader's parameters for the button's hover, press and disabled weights.
inline Rect2f CtlButtonShading(float hover, float press, float disabled) {
    return CMaterialCache::MakeStateParams(hover, press, disabled, 1.0f).AsRect();
}

// A texture transform that turns the unit square by quarter turns about its
// centre: (u, v) -> (v, 1 - u) for each turn.
Matrix43 CtlUvRotate90(uint32_t turns);
