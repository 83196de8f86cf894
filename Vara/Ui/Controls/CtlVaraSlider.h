#pragma once
// The game slider: the engine slider (CtlSliderProc, which keeps the range,
// the value, dragging and the keys) with the game's look: a textured track
// with end caps and a textured thumb, shaded by hover, press and disabled
// amounts that glide, and an optional tooltip. Frames made with
// CtlVaraSliderProc are engine sliders underneath.
//
// Client context thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlSlider.h"
#include "Vara/Ui/Controls/CtlMotion.h"

enum CtlVaraSliderMsg : uint32_t {
    // After the engine slider's own messages (77 .. 82).
    CTL_VARA_SLIDER_MSG_SET_TOOLTIP = 83,  // in: the coded text (copied)
};

constexpr uint32_t CTL_VARA_SLIDER_TRACK_ART = 196252, CTL_VARA_SLIDER_TRACK_VERTICAL_ART = 196251;
constexpr uint32_t CTL_VARA_SLIDER_CAP_ART = 196260;
constexpr uint32_t CTL_VARA_SLIDER_THUMB_ART = 196259;
constexpr float CTL_VARA_SLIDER_METRIC = 20;

class CtlVaraSlider final : public CCtlController {
public:
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};
    static constexpr FrameProc BASE_PROC = CtlSliderProc;

    const CtlSpring& Disabled() const { return m_disabled; }
    const CtlSpring& Hover() const { return m_hover; }
    const CtlSpring& Press() const { return m_press; }
    const TArray<char16_t>& Tooltip() const { return m_tooltip; }

    void OnDestroy() override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;
    // The track (kind 1) or the thumb (kind 2).
    void Fill(const FrameContentFillRecord& fill);
    void SetTooltip(const char16_t* codedText);

private:
    void Quad(uint32_t layer, const Rect2f& rect, uint32_t file, const Rect2f& shading, const Matrix43* uv,
              Coord2f dims);

    CtlSpring m_disabled{0.15f, 0, 0, 0};
    CtlSpring m_hover{0.07f, 0, 0, 0};
    CtlSpring m_press{0.04f, 0, 0, 0};
    bool m_drawn = false;
    TArray<char16_t> m_tooltip;
};

void CtlVaraSliderProc(const FrameMsgHeader* hdr, void* in, void* out);
void CtlVaraSliderSetTooltip(uint32_t frameId, const char16_t* codedText);
