#pragma once
// A layout describes how a frame's children are placed, once, as a tree of
// rows and columns; on measure it answers the size of the tree and on
// arrange it places each child with FrameSetMargins.
//
// The description is a flat list in pre-order: a row or column node, its
// children, then an end marker. Rows lay their children side by side,
// columns stack them; a child that consumes along its parent's axis docks
// after the ones before it, one that does not shares the whole rectangle.
// Every malformed description is an assertion failure.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Frame/Frame.h"

enum CtlDimsType : uint32_t {
    CTL_DIMS_MAX = 0,    // the dims limit the size; 0 in an axis is unlimited
    CTL_DIMS_MIN = 1,    // at least the dims in each non-zero axis
    CTL_DIMS_FIXED = 2,  // exactly the dims in each non-zero axis; both non-zero: never measured
};

class CtlLayoutNode {
public:
    enum Type : uint32_t { CODE_COLUMN = 0, FRAME = 1, SPACER = 2, CODE_ROW = 3 };
    static constexpr uint8_t KEEP_HIDDEN = 0x8;

    void SetDims(Coord2f dims, uint32_t dimsType);
    void SetInsets(float left, float bottom, float right, float top);
    // A hidden frame still takes its space.
    void SetKeepHidden(bool on);

    uint32_t m_code = 0;  // the child code of a frame node
    float m_amount = 0;   // a spacer's amount (UI units)
    Coord2f m_dims{0, 0};
    uint8_t m_flags = 0;  // the dims type as a bit (1, 2, 4) and KEEP_HIDDEN
    float m_insets[4]{};  // left, bottom, right, top
    uint32_t m_marginFlags = 0;
    uint32_t m_nodeType = FRAME;

    uint32_t DimsType() const { return m_flags & 4 ? 2u : (m_flags & 2 ? 1u : 0u); }
};

class CtlLayout {
public:
    static constexpr uint32_t HORIZONTAL_MASK = 0x2E;
    static constexpr uint32_t VERTICAL_MASK = 0x53;
    static constexpr uint32_t FILL_H = 0x20;
    static constexpr uint32_t FILL_V = 0x40;
    static constexpr uint32_t LEFT = 4;
    static constexpr uint32_t RIGHT = 8;
    static constexpr uint32_t BOTTOM = 1;
    static constexpr uint32_t TOP = 0x10;

    CtlLayout() = default;
    explicit CtlLayout(uint32_t frameId) : m_frameId(frameId) {}
    CtlLayout(const CtlLayout&) = delete;
    CtlLayout& operator=(const CtlLayout&) = delete;
    virtual ~CtlLayout();

    void Bind(uint32_t frameId) { m_frameId = frameId; }
    uint32_t FrameId() const { return m_frameId; }
    void Clear();
    void Reset() { Clear(); }
    unsigned NodeCount() const { return m_nodes.Count(); }

    CtlLayoutNode* BeginRow(uint32_t flags);
    CtlLayoutNode* BeginRowSized(uint32_t flags, Coord2f dims, uint32_t dimsType = CTL_DIMS_MAX);
    CtlLayoutNode* BeginRowPlaced(uint32_t hCode, uint32_t vCode, bool consume);
    CtlLayoutNode* BeginColumn(uint32_t flags);
    CtlLayoutNode* BeginColumnSized(uint32_t flags, Coord2f dims, uint32_t dimsType = CTL_DIMS_MAX);
    CtlLayoutNode* BeginColumnPlaced(uint32_t hCode, uint32_t vCode, bool consume);
    void End();
    CtlLayoutNode* AddFrame(uint32_t childCode, uint32_t flags);
    CtlLayoutNode* AddFrameSized(uint32_t childCode, uint32_t flags, Coord2f dims, uint32_t dimsType = CTL_DIMS_MAX);
    CtlLayoutNode* AddFramePlaced(uint32_t childCode, uint32_t hCode, uint32_t vCode, bool consume);
    CtlLayoutNode* AddSpace(float amount, uint32_t flags);
    CtlLayoutNode* AddSpacePlaced(float amount, uint32_t hCode, uint32_t vCode);

    // The size the tree needs within maxDims (0 in an axis: unlimited).
    Coord2f Measure(Coord2f maxDims);
    Coord2f CalcSize(Coord2f maxDims) { return Measure(maxDims); }
    // Places the children inside rect (the frame's local rectangle).
    void Arrange(const Rect2f& rect);

protected:
    // What a spacer's margins flags act on.
    virtual uint32_t FilterSpacerFlags(uint32_t flags) const { return flags; }

private:
    CtlLayoutNode* Append(uint32_t type, uint32_t flags, bool checkFlags);
    bool TakesPart(const CtlLayoutNode* node) const;
    uint32_t ChildFrame(const CtlLayoutNode* node) const;
    Coord2f MeasureNode(unsigned* index, Coord2f maxDims, uint32_t consumeMask);
    void ArrangeNode(unsigned* index, Rect2f* margins, uint32_t consumeMask);
    void CheckClosed(unsigned index) const;

    uint32_t m_frameId = 0;
    TArray<CtlLayoutNode*> m_nodes{64};  // null: the end of a row or column
};

// The layout that controllers embed: a spacer acts only along the axis its
// parent stacks on.
class CtlWidgetLayout : public CtlLayout {
public:
    using CtlLayout::CtlLayout;

protected:
    uint32_t FilterSpacerFlags(uint32_t flags) const override;
};

void CtlLayoutArrange(CtlLayout* layout, const Rect2f& rect);
