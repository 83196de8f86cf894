#pragma once
// The selection grid: equally sized item frames in a grid of cells between
// a back arrow (child 0) and a forward arrow (child 1). With more items than
// fit it pages sideways by whole pages of columns: the view glides to the
// new position, the column sliding out fades, and only items nearly fully
// shown take input. Items are children 256 + index, made through the grid
// with the panel's own procedures.
//
// A parent too small for one cell column or row, or a zero cell size,
// leaves nothing to show: every item is hidden and both arrows too.
//
// Client context thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Frame/FrameContent.h"

constexpr uint32_t CTL_SELECTION_GRID_FIRST_ITEM = 256;
constexpr float CTL_SELECTION_GRID_DEFAULT_MARGIN = 19.8492f;  // bits 0x419ECB29
constexpr float CTL_SELECTION_GRID_INPUT_OPACITY = 0.9f;

enum CtlSelectionGridChild : uint32_t {
    CTL_SELECTION_GRID_CHILD_BACK = 0,
    CTL_SELECTION_GRID_CHILD_FORWARD = 1,
};

// Arrow art: normal and mouse-over.
constexpr uint32_t CTL_SELECTION_GRID_BACK_ART = 196455, CTL_SELECTION_GRID_BACK_HOVER_ART = 196456;
constexpr uint32_t CTL_SELECTION_GRID_FORWARD_ART = 196457, CTL_SELECTION_GRID_FORWARD_HOVER_ART = 196458;

// The owner hears of every page turn (with the grid frame's child code).
struct ICtlSelectionGridNotify {
    virtual void OnScrolled(uint32_t childCode) = 0;

protected:
    ~ICtlSelectionGridNotify() = default;
};

struct ICtlSelectionGridArrowNotify {
    virtual Coord2f GetCellSize() = 0;
    // 1 pages forward, 0 back.
    virtual void Scroll(uint32_t direction) = 0;

protected:
    ~ICtlSelectionGridArrowNotify() = default;
};

class CtlSelectionGrid final : public CCtlController, public ICtlSelectionGridArrowNotify {
public:
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};
    static constexpr bool SUPPORTS_PRESET = true;

    void ClearItems();
    // Walks the items: the item at *index (and *index + 1), or 0 past the last.
    uint32_t NextItem(uint32_t* index) const;
    // Where cell column 0 starts: the back arrow's width and the margin.
    float GetCellsLeft() const;
    void ScrollHome() { m_target = 0; }
    void SetCellSize(Coord2f size) { m_cellSize = size; }
    // 0: worked out from the parent's size.
    void SetGridSize(uint32_t columns, uint32_t rows);
    void SetBackdrop(const char16_t* materialName, Coord2u textureSize);
    void SetMargin(float margin);
    void ScrollToColumn(uint32_t column);
    uint32_t AddItem(uint32_t styles, FrameProc proc);

    // Arrow notify.
    Coord2f GetCellSize() override { return m_cellSize; }
    void Scroll(uint32_t direction) override;

    uint32_t VisibleColumns() const;
    uint32_t Rows() const;
    uint32_t ItemColumns() const;
    float LastPosition() const;
    float GetPosition() const { return m_current; }
    float GetTarget() const { return m_target; }
    uint32_t GetItemCount() const { return m_count; }

    void OnCreate(void* createParam) override;
    void OnCreatePreset(void* preset) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void Init();
    void Advance(float dt);
    void Draw(const FrameContentRecord& record);

    ICtlSelectionGridNotify* m_owner = nullptr;
    float m_smoothTime = 0.25f;
    float m_current = 0, m_target = 0, m_velocity = 0;
    uint32_t m_fixedColumns = 0, m_fixedRows = 0;
    Coord2f m_cellSize{0, 0};
    uint32_t m_count = 0;
    TArray<float> m_opacities;  // each item's opacity, worked out per frame
    TArray<char16_t> m_backdrop;
    Coord2u m_backdropSize{0, 0};
    float m_margin = CTL_SELECTION_GRID_DEFAULT_MARGIN;
};

class CtlSelectionGridArrow final : public CCtlController {
public:
    static constexpr bool SUPPORTS_PRESET = true;

    void MarkAsBack() { m_back = 1; }
    bool IsBack() const { return m_back != 0; }

    void OnCreate(void* createParam) override;
    void OnCreatePreset(void* preset) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    ICtlSelectionGridArrowNotify* Grid() const { return static_cast<ICtlSelectionGridArrowNotify*>(m_notifyTarget); }
    uint32_t m_back = 0;
};

void CtlSelectionGridProc(const FrameMsgHeader* hdr, void* in, void* out);
void CtlSelectionGridArrowProc(const FrameMsgHeader* hdr, void* in, void* out);

inline CtlSelectionGrid* CtlSelectionGridGet(uint32_t frameId) {
    return static_cast<CtlSelectionGrid*>(FrameGetInstance(frameId));
}
// Child childCode of the parent, the owner's notify interface when given.
uint32_t CtlSelectionGridCreate(uint32_t parentId, uint32_t styles, uint32_t childCode, ICtlSelectionGridNotify* owner);
