#pragma once
// A row of owner-made item frames of which a window of view-count columns
// shows: two arrow buttons page the window left and right, the row slides
// to its new place with a spring, and items outside the window fade out.
// The view (HorizontalListView) is the row itself and can be used alone;
// the list (HorizontalList) puts it (child 2) between its left (child 0)
// and right (child 1) arrows, keeps the first visible column and tells its
// owner (IHorizontalListNotify, the first word of the create parameter)
// when an arrow moved the window.
//
//   CtlCreateParam param{static_cast<IHorizontalListNotify*>(panel), 0};
//   const uint32_t list = FrameCreate(panel, 0x100 | styles, code, HorizontalListProc, &param);
//   HorizontalListGet(list)->SetViewCount(3);
//   HorizontalListGet(list)->AddItem(itemCode, ItemProc);
//
// Client context thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlInstance.h"

namespace Ui {

constexpr uint32_t HLIST_CHILD_LEFT = 0, HLIST_CHILD_RIGHT = 1, HLIST_CHILD_VIEW = 2;
constexpr uint32_t HLIST_VIEW_STYLE_GRID = 0x200;   // columns of rows items of one size
constexpr uint32_t HLIST_VIEW_STYLE_FIXED = 0x400;  // the items take the fixed size
constexpr uint32_t HLIST_ARROW_ART = 197206, HLIST_ARROW_HOVER_ART = 197207;
constexpr float HLIST_SMOOTH_SECONDS = 0.25f;
constexpr float HLIST_FADE_SECONDS = 0.25f;
constexpr float HLIST_MARGIN = 8;
constexpr float HLIST_MIN_HEIGHT = 32;
constexpr float HLIST_ROW_END = 10000;  // the row runs on to the right past any window

// The view's create parameter (null: one row, no fixed size, no spacing).
struct HorizontalListViewParam {
    uint32_t rows;
    float fixedWidth, fixedHeight;
    float spacing;
};

void HorizontalListViewProc(const FrameMsgHeader* hdr, void* in, void* out);

class HorizontalListView final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = HorizontalListViewProc;
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    // Nothing when the child exists; returns the item's frame.
    virtual uint32_t AddItem(uint32_t childCode, FrameProc proc);
    virtual void Clear();
    virtual void SetSpacing(float spacing);
    virtual void SetMargin(float margin);
    virtual uint32_t GetChildCodeAt(uint32_t index) const;
    virtual uint32_t GetCount() const;
    virtual bool HasItem(uint32_t childCode) const;
    // The window's first column and its width in columns (> 0); immediate
    // sets opacities and the scroll at once, else they fade and slide.
    virtual void SetView(uint32_t first, uint32_t viewCount, bool immediate);

    uint32_t GetFirst() const { return m_first; }
    uint32_t GetViewCount() const { return m_viewCount; }
    float GetScroll() const { return m_position; }
    float GetScrollTarget() const { return m_target; }

    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    uint32_t ItemAt(uint32_t index) const;
    Coord2f ItemSize(uint32_t item) const;
    bool Grid() const;

    float m_margin = HLIST_MARGIN;
    float m_spacing = 0;
    float m_position = 0, m_target = 0, m_velocity = 0;
    uint32_t m_first = 0;
    uint32_t m_rows = 1;
    uint32_t m_viewCount = 0;
    Coord2f m_fixed{0, 0};
    bool m_arranged = false;
    TArray<uint32_t> m_inWindow;  // child codes of the items in the window, as last set
};

class HorizontalList;
class IHorizontalListNotify {
public:
    virtual void OnScrolled(HorizontalList* list, uint32_t firstChildCode, int32_t step) = 0;

protected:
    ~IHorizontalListNotify() = default;
};

void HorizontalListProc(const FrameMsgHeader* hdr, void* in, void* out);

class HorizontalList final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = HorizontalListProc;

    virtual uint32_t AddItem(uint32_t childCode, FrameProc proc);
    virtual void Clear();
    virtual void SetSpacing(float spacing);
    virtual void SetMargin(float margin);
    virtual void SetStep(int32_t columns);
    virtual void SetViewCount(uint32_t columns);
    virtual void SetBackdrop(bool on);
    virtual void SetFlag2(bool on);

    // What an arrow click does: moves the window by step columns within the
    // items, then tells the owner.
    void ScrollBy(int32_t step);
    uint32_t GetFirst() const { return m_first; }
    HorizontalListView* View() const;

    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void Update();
    uint32_t Count() const;

    int32_t m_step = 1;
    uint32_t m_first = 0;
    uint32_t m_viewCount = 1;
    uint32_t m_flags = 3;  // bit 0 backdrop, bit 1 the second flag
};

inline HorizontalList* HorizontalListGet(uint32_t frameId) {
    return frameId ? static_cast<HorizontalList*>(FrameGetInstance(frameId)) : nullptr;
}
inline HorizontalListView* HorizontalListViewGet(uint32_t frameId) {
    return frameId ? static_cast<HorizontalListView*>(FrameGetInstance(frameId)) : nullptr;
}

}  // namespace Ui
