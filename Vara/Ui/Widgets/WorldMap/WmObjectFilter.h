#pragma once
// The world map's marker filter: a toggle button that expands into one
// check button per marker category (eight); a checked category shows on
// the map, an unchecked one is hidden. The choice is the UI context's
// world-map filter mask (a set bit hides the category), kept in the
// account's preferences; the map's render manager reads it. Child 7 of the
// world map, collapsed whenever a map opens. Each category's button but the
// third has a legend as its tooltip: the category's marker icons with their
// names, rows of a level the controlled character has not reached left out
// until it does. Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Vara/Char/Cli/CharCliStats.h"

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

// The category without a legend.
constexpr uint32_t WM_FILTER_TYPE_NO_LEGEND = 2;
// A legend entry: the marker configuration whose definition gives its icon
// (WM_FILTER_NO_CONFIG: the entry's own icon instead), its name text and
// the level restriction it waits for (WM_FILTER_NO_RESTRICTION: none).
constexpr uint32_t WM_FILTER_NO_CONFIG = 653;
constexpr uint32_t WM_FILTER_NO_RESTRICTION = 54;
struct WmFilterLegendEntry {
    uint32_t markerConfig;
    uint32_t textId;
    uint32_t iconFileId;  // 0: the definition's
    uint32_t restriction;
};
struct WmFilterLegendTable {
    const WmFilterLegendEntry* entries;
    uint32_t count;
};
// A category's legend entries, in their order (none past the last type).
WmFilterLegendTable WmFilterLegendEntries(uint32_t filterType);
constexpr float WM_FILTER_LEGEND_ICON = 24.0f;

void WmObjectFilterProc(const FrameMsgHeader* hdr, void* in, void* out);
void WmObjectFilterButtonProc(const FrameMsgHeader* hdr, void* in, void* out);
void WmObjectFilterLegendProc(const FrameMsgHeader* hdr, void* in, void* out);
void WmObjectFilterLegendRowProc(const FrameMsgHeader* hdr, void* in, void* out);

// One row: the icon (24 x 24) and the name beside it.
class CWmObjectFilterLegendRow final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = WmObjectFilterLegendRowProc;
    static constexpr uint32_t CHILD_ICON = 0, CHILD_TEXT = 1;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t, void*, void*) override {}
    // An icon file of 0 makes no icon (the name keeps the icon's place).
    void Init(uint32_t iconFileId, Coord2f iconSize, const char16_t* codedText);
    uint32_t GetIconFile() const { return m_iconFileId; }

private:
    uint32_t m_iconFileId = 0;
};

// A category's legend, the content of its button's tooltip. It follows the
// controlled character's level while it is open.
class CWmObjectFilterLegend final : public CtlInstanceBase, private CharClient::ICoreStatsNotify {
public:
    static constexpr FrameProc FRAME_PROC = WmObjectFilterLegendProc;
    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t, void*, void*) override {}
    void Init(uint32_t filterType);
    uint32_t GetFilterType() const { return m_filterType; }
    uint32_t GetRowCount() const { return m_rowCount; }
    // The row at an index (null past the last).
    CWmObjectFilterLegendRow* GetRow(uint32_t index) const;

private:
    void OnLevelChanged(CharClient::CCharacter*, uint32_t previous) override;
    void OnSidekickLevelChanged(CharClient::CCharacter*, uint32_t previous) override;
    void OnCoreStatsUnreport(CharClient::CCharacter*) override;
    void Rebuild();

    uint32_t m_rowCount = 0;
    uint32_t m_filterType = WM_FILTER_TYPES;
    CharClient::CCoreStats* m_coreStats = nullptr;
};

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
    // The legend its tooltip shows now (null: none open).
    CWmObjectFilterLegend* GetOpenLegend() const;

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
