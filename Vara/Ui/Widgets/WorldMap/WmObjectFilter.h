#pragma once
// The world map's marker filter: a toggle button that expands into one
// check button per marker category (eight); a checked category shows on
// the map, an unchecked one is hidden. The choice is the UI context's
// world-map filter mask (a set bit hides the category), kept in the
// account's preferences; the map's render manager reads it. Child 7 of the
// world map, collapsed whenever a map opens. Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"

namespace Ui::WorldMap {

constexpr uint32_t WM_FILTER_TYPES = 8;
constexpr uint32_t WM_FILTER_TYPE_NONE = 8;
constexpr uint32_t WM_FILTER_CHILD_TOGGLE = 0;
// The toggle's icons: normal, hover, pushed and disabled.
constexpr uint32_t WM_FILTER_ART_TOGGLE[4] = {198611, 198613, 198612, 198611};
// The categories' titles.
constexpr uint32_t WM_FILTER_TITLES[WM_FILTER_TYPES] = {348226, 348227, 631787, 348228,
                                                        348229, 348230, 348231, 633191};

// The mask bit of a category (types past the last: none).
constexpr uint32_t WmFilterBit(uint32_t filterType) { return filterType < WM_FILTER_TYPES ? 1u << filterType : 0u; }
// The mask kept now (0 without a UI context) and a new one.
uint32_t WmGetMarkerFilterMask();
void WmSetMarkerFilterMask(uint32_t mask);

void WmObjectFilterProc(const FrameMsgHeader* hdr, void* in, void* out);
void WmObjectFilterButtonProc(const FrameMsgHeader* hdr, void* in, void* out);

class CWmObjectFilterButton final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = WmObjectFilterButtonProc;
    static constexpr uint32_t CHILD_CHECK = 0;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;
    void Init(uint32_t filterType);
    uint32_t GetFilterType() const { return m_filterType; }
    // Its check button shows the category (its bit clear in the mask).
    bool IsChecked() const;

private:
    uint32_t m_filterType = WM_FILTER_TYPES;
};

class CWmObjectFilter final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = WmObjectFilterProc;
    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;
    void SetExpanded(bool expanded);
    bool IsExpanded() const { return m_expanded; }
    // The category's button while expanded (null collapsed).
    CWmObjectFilterButton* GetButton(uint32_t filterType) const;

private:
    bool m_expanded = false;
};

}  // namespace Ui::WorldMap
