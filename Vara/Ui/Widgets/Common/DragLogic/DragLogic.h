#pragma once
// Reordering the entries of a list by dragging one onto another.
//
// The owning list creates a manager (DragLogicManagerCreate) and puts a
// DragLogicFrameInt inside every entry (CtlInstanceCreateChild with the
// entry's IDragLogicFrameNotify as notify target, then AddFrame). The entry
// calls StartDrag once a press has moved far enough; the frame system's drag
// messages then reach the DragLogicFrameInt frames (drop targets only), which
// choose the side a drop lands on and show an insertion marker there. While
// the drag goes on every entry is told the place it would take (OnPreview);
// a drop on an entry commits the new order and tells the manager's listener
// (OnReordered), anything else cancels (OnDragCancelled).
//
// Client context thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlInstance.h"

namespace Ui {

// Drop-side rules.
enum DragLogicMode : uint32_t {
    DRAG_LOGIC_MODE_BEFORE = 0,     // always before the entry under the pointer
    DRAG_LOGIC_MODE_AFTER = 1,      // always after it
    DRAG_LOGIC_MODE_HALF = 2,       // by the half of the entry the pointer is on
    DRAG_LOGIC_MODE_DIRECTION = 3,  // after when the dragged entry comes from before
};
constexpr uint32_t DRAG_LOGIC_VERTICAL = 1;  // entries stacked; other values: a row
// The drop answer that accepts a drag.
constexpr int32_t DRAG_LOGIC_ACCEPT = 5;

// Manager flags.
enum DragLogicManagerFlag : uint32_t {
    DRAG_LOGIC_ENABLED = 0x1,
    DRAG_LOGIC_SHOW_MARKERS = 0x2,
    DRAG_LOGIC_DRAGGING = 0x4,
    DRAG_LOGIC_OVER_TARGET = 0x8,
};
// Entry flags, as OnDragState, OnPreview and OnDragReset carry them.
enum DragLogicEntryFlag : uint32_t {
    DRAG_LOGIC_ENTRY_DRAGGED = 0x1,
    DRAG_LOGIC_ENTRY_HOVER = 0x2,
    DRAG_LOGIC_ENTRY_AFTER = 0x4,
    DRAG_LOGIC_ENTRY_HOVER_ENTERED = 0x8,
    DRAG_LOGIC_ENTRY_HOVER_LEFT = 0x10,
};

// The insertion marker's art, by orientation.
constexpr uint32_t DRAG_LOGIC_MARKER_ART_VERTICAL = 197353;
constexpr uint32_t DRAG_LOGIC_MARKER_ART_ROW = 324466;
constexpr float DRAG_LOGIC_MARKER_THICKNESS = 4;

// Sounds: events of one group.
constexpr uint64_t DRAG_LOGIC_SOUND_GROUP = 0x0000004D58113D87ull;
constexpr uint64_t DRAG_LOGIC_SOUND_PICK_UP = 0x000014195859A6A8ull;
constexpr uint64_t DRAG_LOGIC_SOUND_MOVE = 0x0000AC31AA89A6A8ull;
constexpr uint64_t DRAG_LOGIC_SOUND_DROP = 0x0000B309585926A8ull;  // also a cancel
// Where the sounds go (nothing is played without a hook).
void DragLogicSetSoundHook(void (*play)(uint64_t group, uint64_t event));

class DragLogicFrameInt;

class IDragLogicNotify {
public:
    virtual void OnDragCancelled(int32_t draggedIndex) { (void)draggedIndex; }
    virtual void OnReordered(int32_t fromIndex, int32_t toIndex) { (void)fromIndex, (void)toIndex; }

protected:
    ~IDragLogicNotify() = default;
};

// The entry's side (the notify target of its DragLogicFrameInt).
class IDragLogicFrameNotify {
public:
    // The frame that follows the pointer during the entry's drag (made with
    // FrameCreateDragFrame, which the frame system destroys when the drag
    // ends) and the DragLogicFrameInt that rides with it; 0 for none.
    virtual uint32_t GetDragFrame(DragLogicFrameInt** rides) {
        *rides = nullptr;
        return 0;
    }
    // The entry starts or stops being the dragged one.
    virtual void OnDragState(int32_t index, uint32_t flags) { (void)index, (void)flags; }
    // The place the entry shows while the drag goes on.
    virtual void OnPreview(int32_t displayIndex, uint32_t flags) { (void)displayIndex, (void)flags; }
    // The drag is over; the entry shows its own place again.
    virtual void OnDragReset(uint32_t oldFlags) { (void)oldFlags; }
    // The key the comparator sorts by.
    virtual uint64_t GetKey() { return 0; }

protected:
    ~IDragLogicFrameNotify() = default;
};

class IDragLogicManager {
public:
    virtual void Destroy() = 0;
    virtual uint32_t GetCount() const = 0;
    virtual uint32_t GetFrameAt(int32_t index) const = 0;
    virtual uint64_t GetKeyAt(int32_t index) const = 0;
    virtual bool IsShowMarkers() const = 0;
    virtual void AddFrame(uint32_t frameId) = 0;
    virtual void RemoveAt(int32_t index) = 0;
    virtual void RemoveAll() = 0;
    virtual void Sort() = 0;
    virtual void SetComparator(int (*compare)(uint64_t a, uint64_t b)) = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual void SetShowMarkers(bool show) = 0;
    virtual bool IsEnabled() const = 0;
    virtual bool IsDragging() const = 0;
    virtual bool IsOverTarget() const = 0;
    virtual int32_t GetDraggedIndex() const = 0;
    virtual int32_t GetHoverIndex() const = 0;
    virtual void SetListener(IDragLogicNotify* listener) = 0;

protected:
    ~IDragLogicManager() = default;
};

class DragLogicManagerInt;

void DragLogicFrameProc(const FrameMsgHeader* hdr, void* in, void* out);

class DragLogicFrameInt final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = DragLogicFrameProc;

    virtual void StartDrag();
    virtual int32_t GetIndex() const { return m_index; }
    virtual int32_t GetDisplayIndex() const { return m_displayIndex; }
    virtual uint64_t GetKey() const;
    virtual DragLogicFrameInt* GetSelf() { return this; }
    virtual void SetMarkerInsets(float left, float bottom, float right, float top);

    uint32_t GetFlags() const { return m_flags; }
    uint32_t GetMarker() const { return FrameGetChild(m_frameId, 0); }
    DragLogicManagerInt* GetManager() const { return m_manager; }

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    friend class DragLogicManagerInt;

    IDragLogicFrameNotify* Notify() const { return static_cast<IDragLogicFrameNotify*>(m_notifyTarget); }
    void Attach(DragLogicManagerInt* manager);
    // The drop answer for a pointer at the local point; when accepted the
    // side is chosen, the marker shown and the manager's hover step run.
    int32_t DropSide(float x, float y);
    void PlaceMarker();
    void ShowMarker(bool show);

    DragLogicManagerInt* m_manager = nullptr;
    int32_t m_index = -1;
    int32_t m_displayIndex = -1;
    uint32_t m_flags = 0;
    float m_insets[4] = {0, 0, 0, 0};  // left, bottom, right, top
};

class DragLogicManagerInt final : public IDragLogicManager {
public:
    DragLogicManagerInt(uint32_t mode, uint32_t orientation);
    ~DragLogicManagerInt();

    void Destroy() override;
    uint32_t GetCount() const override { return m_entries.Count(); }
    uint32_t GetFrameAt(int32_t index) const override;
    uint64_t GetKeyAt(int32_t index) const override;
    bool IsShowMarkers() const override { return (m_flags & DRAG_LOGIC_SHOW_MARKERS) != 0; }
    void AddFrame(uint32_t frameId) override;
    void RemoveAt(int32_t index) override;
    void RemoveAll() override;
    void Sort() override;
    void SetComparator(int (*compare)(uint64_t a, uint64_t b)) override;
    void SetEnabled(bool enabled) override;
    void SetShowMarkers(bool show) override;
    bool IsEnabled() const override { return (m_flags & DRAG_LOGIC_ENABLED) != 0; }
    bool IsDragging() const override { return (m_flags & DRAG_LOGIC_DRAGGING) != 0; }
    bool IsOverTarget() const override { return (m_flags & DRAG_LOGIC_OVER_TARGET) != 0; }
    int32_t GetDraggedIndex() const override { return m_dragged; }
    int32_t GetHoverIndex() const override { return m_hover; }
    void SetListener(IDragLogicNotify* listener) override { m_listener = listener; }

    int32_t GetTargetIndex() const { return m_target; }
    uint32_t GetMode() const { return m_mode; }
    bool IsVertical() const { return m_orientation == DRAG_LOGIC_VERTICAL; }

private:
    friend class DragLogicFrameInt;

    void Start(DragLogicFrameInt* entry);
    void HoverStep(DragLogicFrameInt* entry, bool after);
    void HoverOff(DragLogicFrameInt* entry);
    void Preview(int32_t oldHover);
    void Commit();
    void Cancel();
    void Reset();
    void Forget(DragLogicFrameInt* entry);  // the entry's frame is going
    void Renumber(unsigned from);

    TArray<DragLogicFrameInt*> m_entries{64};
    DragLogicFrameInt* m_dragCopy = nullptr;
    DragLogicFrameInt* m_draggedEntry = nullptr;
    int32_t m_dragged = -1, m_hover = -1, m_target = -1;
    uint32_t m_mode;
    uint32_t m_orientation;
    uint32_t m_flags = DRAG_LOGIC_ENABLED | DRAG_LOGIC_SHOW_MARKERS;
    IDragLogicNotify* m_listener = nullptr;
    int (*m_compare)(uint64_t a, uint64_t b) = nullptr;
};

// A new manager; Destroy ends it (its entries' frames stay).
DragLogicManagerInt* DragLogicManagerCreate(uint32_t mode, uint32_t orientation);

}  // namespace Ui
