#pragma once
// The pie: a round chart of slices by key, clockwise from the top in
// ascending key order. A slice's share is its value over the sum of all
// values and glides to a new value; a tooltip names the slice under the
// pointer, and optional value labels sit inside the slices.
//
// Slice values come from game data: a negative or non-finite value counts
// as 0.
//
// Client context thread only.

#include <cmath>
#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Frame/FrameContent.h"
#include "Vara/Ui/Controls/CtlMotion.h"

constexpr uint32_t CTL_PIE_BACKDROP_ART = 198259;
constexpr uint32_t CTL_PIE_RING_ART = 198262;
constexpr uint32_t CTL_PIE_EDGE_ART = 198260;
constexpr uint32_t CTL_PIE_WEDGE_MASK_ART = 198263;
constexpr uint32_t CTL_PIE_CIRCLE_MASK_ART = 555985;
constexpr float CTL_PIE_FULL_SHARE = 0.999f;
constexpr float CTL_PIE_LABEL_MIN_SHARE = 0.01f;

enum CtlPieTooltipMode : uint32_t {
    CTL_PIE_TOOLTIP_PERCENT = 0,
    CTL_PIE_TOOLTIP_VALUE = 1,
    CTL_PIE_TOOLTIP_VALUE_PERCENT = 2,
    CTL_PIE_TOOLTIP_LABEL = 3,  // and every other value
};

// Texts of the tooltips.
constexpr uint32_t CTL_PIE_TEXT_PERCENT = 48610;
constexpr uint32_t CTL_PIE_TEXT_VALUE = 49780;
constexpr uint32_t CTL_PIE_TEXT_LABELLED = 318698;
constexpr uint32_t CTL_PIE_TEXT_LABELLED_VALUE_PERCENT = 318699;
constexpr uint32_t CTL_PIE_TEXT_VALUE_PERCENT = 318700;

struct CtlPieSlice {
    Coord2f textureSize{0, 0};
    uint32_t key = 0;
    uint32_t color = 0xFFFFFFFF;
    TArray<char16_t> texture;  // encoded file name; empty: untextured
    CtlSpring share{0.25f, 0, 0, 0};
    TArray<char16_t> label;
    float value = 0;
};

// A drawn slice: its fraction interval of the circle.
struct CtlPieWedge {
    uint32_t key;
    float start, end;
};

// The index of the slice under a frame-local point, or -1: shares in key
// order, angles clockwise from the top, only inside the inscribed circle.
// Inline: the hover runs it on every pointer move.
inline int32_t CtlPieHitTest(const float* shares, uint32_t count, Coord2f frameSize, Coord2f point) {
    constexpr float pi = 3.14159265358979f;
    const float r = std::fmin(frameSize.x, frameSize.y) * 0.5f;
    const float dx = point.x - frameSize.x * 0.5f, dy = point.y - frameSize.y * 0.5f;
    if (!(r * r > dx * dx + dy * dy))
        return -1;
    float a = pi * 0.5f - std::atan2(dy, dx);
    if (a < 0)
        a += 2 * pi;
    float start = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (shares[i] == 0)
            continue;
        const float end = start + shares[i];
        if (a >= 2 * pi * start && a <= 2 * pi * end)
            return static_cast<int32_t>(i);
        start = end;
    }
    return -1;
}

class CtlPie final : public CCtlController {
public:
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    // Null: the default ring.
    void SetRingMaterial(const char16_t* name);
    void SetSliceTexture(uint32_t key, const char16_t* name, Coord2f size);
    void SetSliceColor(uint32_t key, uint32_t color);
    void SetSliceValue(uint32_t key, float value, bool immediate);
    void SetSliceLabel(uint32_t key, const char16_t* text);
    void SetTooltipMode(uint32_t mode) { m_tooltipMode = mode; }
    void ShowLabels(bool shown);
    void SnapShares();

    float GetTotal() const { return m_total; }
    const CtlPieSlice* FindSlice(uint32_t key) const;
    const CtlPieSlice* GetHovered() const { return m_hovered; }
    // What the last content build drew (tests and tools): the wedges and
    // the rotations of the edge lines.
    const TArray<CtlPieWedge>& DrawnWedges() const { return m_drawnWedges; }
    const TArray<float>& DrawnEdges() const { return m_drawnEdges; }

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    CtlPieSlice* Slice(uint32_t key);
    void UpdateShares(bool immediate);
    void CheckHover();
    void OpenTooltip();
    void UpdateLabel(CtlPieSlice* slice);
    void Draw(const FrameContentRecord& record);

    TArray<char16_t> m_ring;
    CtlPieSlice* m_hovered = nullptr;
    Coord2f m_pointer{-1, -1};
    uint32_t m_labelsShown = 0;
    TArray<CtlPieSlice*> m_slices{64};
    uint32_t m_tooltipMode = CTL_PIE_TOOLTIP_LABEL;
    float m_total = 0;
    TArray<char16_t> m_text;
    TArray<CtlPieWedge> m_drawnWedges;
    TArray<float> m_drawnEdges;
};

void CtlPieProc(const FrameMsgHeader* hdr, void* in, void* out);
inline CtlPie* CtlPieGet(uint32_t frameId) { return static_cast<CtlPie*>(FrameGetInstance(frameId)); }

