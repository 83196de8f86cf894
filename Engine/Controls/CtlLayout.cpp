// Measuring and arranging a frame's children from a row and column tree.

#include "Engine/Controls/CtlLayout.h"

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Collections/SpareList.h"

namespace {

// Builds a flat pre-order list of nodes and walks it recursively, once to measure and again to
// arrange. Both walks share an index that a container's loop moves up to its null end marker, so
// Begin and End calls must pair up. Measuring passes a shrinking size limit down and sizes up;
// arranging passes a rectangle down and hands back what is left for the next sibling. Arranging a
// container measures its subtree first, to know how large its inner rectangle must be. The nodes
// come from one shared pool and belong to the layout that added them.
constexpr float LAYOUT_UNLIMITED = 100000.0f;
constexpr uint32_t CONSUME_H = FRAME_MARGINS_CONSUME_HORIZONTAL;
constexpr uint32_t CONSUME_V = FRAME_MARGINS_CONSUME_VERTICAL;
constexpr uint32_t CONSUME_BITS = CONSUME_H | CONSUME_V;
constexpr uint32_t CENTER = FRAME_MARGINS_PLACE_CENTER;

// Nodes of every layout come from one pool.
constinit TSpareList<CtlLayoutNode> s_nodePool("CtlLayoutNode");

// Maps a placement code to horizontal flags: 0 is left, 1 centre, 2 right and 3 fill. The vertical
// twin below uses the same codes for bottom-to-top placement, with 0 as top and 2 as bottom.
uint32_t HorizontalFlags(uint32_t hPlace) {
    switch (hPlace) {
    case 0: return CtlLayout::LEFT;
    case 1: return CENTER;
    case 2: return CtlLayout::RIGHT;
    case 3: return CtlLayout::FILL_H;
    default: ASSERT_NO_VALID_CASE(hPlace); return 0;
    }
}

uint32_t VerticalFlags(uint32_t vPlace) {
    switch (vPlace) {
    case 0: return CtlLayout::TOP;
    case 1: return CENTER;
    case 2: return CtlLayout::BOTTOM;
    case 3: return CtlLayout::FILL_V;
    default: ASSERT_NO_VALID_CASE(vPlace); return 0;
    }
}

// A centred axis (code 1) gets no consume bit, because it docks to no edge. For example, codes 0
// and 3 with consume give LEFT, FILL_V and both consume bits, while 1 and 0 give CENTER, TOP and
// CONSUME_V only.
uint32_t PlacedFlags(uint32_t hCode, uint32_t vCode, bool consume) {
    uint32_t flags = HorizontalFlags(hCode) | VerticalFlags(vCode);
    if (consume && hCode != 1)
        flags |= CONSUME_H;
    if (consume && vCode != 1)
        flags |= CONSUME_V;
    return flags;
}

// Flags must name a placement on both axes, and the placements on one axis must not contradict
// each other. The two masks overlap in bit 2, so that single bit satisfies the first two checks
// together.
void CheckFlags(uint32_t f) {
    ASSERTMSG(f & CtlLayout::HORIZONTAL_MASK, "marginFlags & HORIZONTAL_MASK");
    ASSERTMSG(f & CtlLayout::VERTICAL_MASK, "marginFlags & VERTICAL_MASK");
    ASSERTMSG(!((f & CtlLayout::LEFT) && (f & CtlLayout::RIGHT)), "!(marginFlags & LEFT && marginFlags & RIGHT)");
    ASSERTMSG(!((f & CtlLayout::BOTTOM) && (f & CtlLayout::TOP)), "!(marginFlags & BOTTOM && marginFlags & TOP)");
    ASSERTMSG(!((f & CtlLayout::FILL_H) && (f & (CtlLayout::LEFT | CtlLayout::RIGHT))),
              "!(marginFlags & FILL_H && marginFlags & (LEFT | RIGHT))");
    ASSERTMSG(!((f & CtlLayout::FILL_V) && (f & (CtlLayout::BOTTOM | CtlLayout::TOP))),
              "!(marginFlags & FILL_V && marginFlags & (BOTTOM | TOP))");
}

// A node's flags under a parent that lets through the consume bits of mask.
uint32_t EffectiveFlags(const CtlLayoutNode* node, uint32_t consumeMask) {
    // Clears the consume bits that the mask lacks. Under a row, whose mask is CONSUME_H, a child's
    // CONSUME_V is dropped, so it cannot eat into the height its siblings share.
    uint32_t f = node->m_marginFlags & ~(CONSUME_BITS & ~consumeMask);
    // With centring as the sole placement there is no edge to take space from, so the remaining
    // consume bit goes too.
    if ((f & ~CONSUME_BITS) == CENTER)
        f &= ~CONSUME_BITS;
    return f;
}

// Children may consume only along the axis their container stacks on.
uint32_t ChildMask(const CtlLayoutNode* container) {
    return container->m_nodeType == CtlLayoutNode::CODE_ROW ? CONSUME_H : CONSUME_V;
}

float LayoutWidth(const Rect2f& r) { return r.x1 - r.x0; }
float LayoutHeight(const Rect2f& r) { return r.y1 - r.y0; }

// One axis of a container's inner rectangle inside [lo, hi].
void PlaceInner(bool low, bool high, bool fill, float size, float lo, float hi, float* out0, float* out1) {
    // With a span of 0 to 100 and a size of 40, low gives 0 to 40, high gives 60 to 100 and
    // neither gives 30 to 70. A centred size that reaches the span takes the whole span, since
    // halving the negative rest would push both ends outside it.
    if (fill || (!low && !high && size >= hi - lo)) {
        *out0 = lo;
        *out1 = hi;
    } else if (low) {
        *out0 = lo;
        *out1 = std::fmin(lo + size, hi);
    } else if (high) {
        *out0 = std::fmax(hi - size, lo);
        *out1 = hi;
    } else {
        *out0 = lo + (hi - lo - size) * 0.5f;
        *out1 = *out0 + size;
    }
}

}  // namespace

// ---- nodes ----

void CtlLayoutNode::SetDims(Coord2f dims, uint32_t dimsType) {
    // The three type bits replace one another, while KEEP_HIDDEN in bit 8 survives the ~7 mask. An
    // invalid type leaves the node's dims and flags as they were.
    uint8_t bit = 0;
    switch (dimsType) {
    case CTL_DIMS_MAX: bit = 1; break;
    case CTL_DIMS_MIN: bit = 2; break;
    case CTL_DIMS_FIXED: bit = 4; break;
    default: ASSERT_NO_VALID_CASE(dimsType); return;
    }
    m_dims = dims;
    m_flags = static_cast<uint8_t>((m_flags & ~7u) | bit);
}

void CtlLayoutNode::SetInsets(float left, float bottom, float right, float top) {
    m_insets[0] = left;
    m_insets[1] = bottom;
    m_insets[2] = right;
    m_insets[3] = top;
}

void CtlLayoutNode::SetKeepHidden(bool on) {
    m_flags = static_cast<uint8_t>(on ? (m_flags | KEEP_HIDDEN) : (m_flags & ~KEEP_HIDDEN));
}

// ---- building ----

CtlLayout::~CtlLayout() { Clear(); }

// The layout owns its nodes, so the pointers returned by the Begin and Add calls are dead after
// this.
void CtlLayout::Clear() {
    for (CtlLayoutNode* node : m_nodes)
        s_nodePool.Delete(node);
    m_nodes.Clear();
}

CtlLayoutNode* CtlLayout::Append(uint32_t type, uint32_t flags, bool checkFlags) {
    if (checkFlags)
        CheckFlags(flags);
    CtlLayoutNode* node = s_nodePool.New();
    node->m_nodeType = type;
    node->m_marginFlags = flags;
    // Placeholder dims: the callers of Append set the real ones with SetDims straight afterwards.
    node->m_dims = Coord2f{INFINITY, INFINITY};
    m_nodes.Add(node);
    return node;
}

CtlLayoutNode* CtlLayout::BeginRowSized(uint32_t flags, Coord2f dims, uint32_t dimsType) {
    // Only the first node may have zero flags, as it has no parent to dock in. ArrangeNode then
    // centres its content, or gives it the whole span when the content is that large.
    CtlLayoutNode* node = Append(CtlLayoutNode::CODE_ROW, flags, m_nodes.Count() || flags);
    node->SetDims(dims, dimsType);
    return node;
}

CtlLayoutNode* CtlLayout::BeginColumnSized(uint32_t flags, Coord2f dims, uint32_t dimsType) {
    CtlLayoutNode* node = Append(CtlLayoutNode::CODE_COLUMN, flags, m_nodes.Count() || flags);
    node->SetDims(dims, dimsType);
    return node;
}

CtlLayoutNode* CtlLayout::BeginRow(uint32_t flags) { return BeginRowSized(flags, Coord2f{0, 0}); }
CtlLayoutNode* CtlLayout::BeginColumn(uint32_t flags) { return BeginColumnSized(flags, Coord2f{0, 0}); }
CtlLayoutNode* CtlLayout::BeginRowPlaced(uint32_t hCode, uint32_t vCode, bool consume) {
    return BeginRow(PlacedFlags(hCode, vCode, consume));
}
CtlLayoutNode* CtlLayout::BeginColumnPlaced(uint32_t hCode, uint32_t vCode, bool consume) {
    return BeginColumn(PlacedFlags(hCode, vCode, consume));
}

void CtlLayout::End() {
    ASSERTMSG(m_nodes.Count(), "m_nodes.Count()");
    // The null marker closes the innermost open row or column. Nothing is matched here; a missing
    // or surplus marker shows up when the list is walked.
    m_nodes.Add(nullptr);
}

CtlLayoutNode* CtlLayout::AddFrameSized(uint32_t childCode, uint32_t flags, Coord2f dims, uint32_t dimsType) {
    // A frame node needs an open container before it, so it can't be the root.
    ASSERTMSG(m_nodes.Count() != 0, "m_nodes.Count() != 0");
    CtlLayoutNode* node = Append(CtlLayoutNode::FRAME, flags, true);
    node->m_code = childCode;
    node->SetDims(dims, dimsType);
    return node;
}

CtlLayoutNode* CtlLayout::AddFrame(uint32_t childCode, uint32_t flags) {
    return AddFrameSized(childCode, flags, Coord2f{0, 0});
}

CtlLayoutNode* CtlLayout::AddFramePlaced(uint32_t childCode, uint32_t hCode, uint32_t vCode, bool consume) {
    return AddFrame(childCode, PlacedFlags(hCode, vCode, consume));
}

CtlLayoutNode* CtlLayout::AddSpace(float amount, uint32_t flags) {
    ASSERTMSG(flags, "marginFlags");
    // A space docked to an edge must use up its amount, otherwise the next sibling would start at
    // the same place. The consume bits are therefore added whether or not the caller gave them.
    if (flags & (LEFT | RIGHT))
        flags |= CONSUME_H;
    if (flags & (BOTTOM | TOP))
        flags |= CONSUME_V;
    ASSERTMSG(!(flags & (FILL_H | FILL_V)), "!IS_TRUE(marginFlags & (FILL_H | FILL_V))");
    ASSERTMSG(m_nodes.Count() != 0, "m_nodes.Count() != 0");
    // The flag check is skipped because a spacer may name an edge on one axis only, which
    // CheckFlags would reject.
    CtlLayoutNode* node = Append(CtlLayoutNode::SPACER, flags, false);
    node->m_amount = amount;
    node->SetDims(Coord2f{0, 0}, CTL_DIMS_MAX);
    return node;
}

// Code 3 on either axis ends in AddSpace's assertion against fill flags. Code 1 on both axes gives
// no edge, and the spacer then measures as zero.
CtlLayoutNode* CtlLayout::AddSpacePlaced(float amount, uint32_t hCode, uint32_t vCode) {
    return AddSpace(amount, PlacedFlags(hCode, vCode, true));
}

// EffectiveFlags has already removed the consume bit of the cross axis, so a missing bit marks an
// axis to ignore. A spacer with LEFT and TOP in a column keeps only TOP; in a row it keeps only
// LEFT.
uint32_t CtlWidgetLayout::FilterSpacerFlags(uint32_t flags) const {
    if (!(flags & CONSUME_H))
        flags &= ~HORIZONTAL_MASK;
    if (!(flags & CONSUME_V))
        flags &= ~VERTICAL_MASK;
    return flags;
}

// ---- measuring ----

uint32_t CtlLayout::ChildFrame(const CtlLayoutNode* node) const { return FrameGetChild(m_frameId, node->m_code); }

// A tooltip under the pointer takes the size it measures and the place the
// pointer gives it: a layout whose code names it (a button's label slot
// holds the button's tooltip) neither places nor measures it.
bool CtlLayout::TakesPart(const CtlLayoutNode* node) const {
    // Rows, columns and spacers have no frame that could be missing or hidden, so they take part
    // unconditionally.
    if (node->m_nodeType != CtlLayoutNode::FRAME)
        return true;
    const uint32_t child = ChildFrame(node);
    // A code with no child frame yields 0 and is skipped, so a layout may name children that don't
    // exist yet.
    return child && !FrameTestStyles(child, FRAME_STYLE_TOOLTIP) &&
           ((node->m_flags & CtlLayoutNode::KEEP_HIDDEN) || FrameIsShown(child));
}

// Leaves *index on the node's last entry (a container's end marker).
Coord2f CtlLayout::MeasureNode(unsigned* index, Coord2f max, uint32_t consumeMask) {
    const CtlLayoutNode* node = m_nodes[*index];
    const float insetH = node->m_insets[0] + node->m_insets[2];
    const float insetV = node->m_insets[1] + node->m_insets[3];
    const uint32_t dimsType = node->DimsType();
    const Coord2f dims = node->m_dims;
    bool fixed = false;
    if (dimsType == CTL_DIMS_MAX) {
        // A zero dim sets no limit of its own, so the limit from the parent stands.
        max.x = std::fmin(max.x, dims.x != 0 ? dims.x : LAYOUT_UNLIMITED);
        max.y = std::fmin(max.y, dims.y != 0 ? dims.y : LAYOUT_UNLIMITED);
    } else if (dimsType == CTL_DIMS_FIXED) {
        // Fixed on both axes makes measuring needless. A container still walks its children below,
        // because the index has to reach its end marker.
        fixed = dims.x != 0 && dims.y != 0;
        if (dims.x != 0)
            max.x = dims.x;
        if (dims.y != 0)
            max.y = dims.y;
    }
    // Insets come off the limit here and go back onto the size at the end. With a limit of 100 and
    // insets of 10 on both sides, the content is offered 80 and a content width of 80 is reported
    // as 100.
    max.x = std::fmax(max.x - insetH, 0.0f);
    max.y = std::fmax(max.y - insetV, 0.0f);
    const bool takesPart = TakesPart(node);
    Coord2f size{0, 0};
    if (node->m_nodeType == CtlLayoutNode::FRAME) {
        // A skipped frame contributes nothing, not even its insets.
        if (!takesPart)
            return Coord2f{0, 0};
        if (!fixed)
            size = FrameMeasure(ChildFrame(node), max);
    } else if (node->m_nodeType == CtlLayoutNode::SPACER) {
        ASSERTMSG(!fixed, "!skipQuery");
        // The same filter serves the arranging walk, so a spacer measures along the axis it will
        // act on. A horizontal edge is tested first; with edges left on both axes only the width
        // is counted.
        const uint32_t f = FilterSpacerFlags(EffectiveFlags(node, consumeMask));
        if (f & (LEFT | RIGHT))
            size = Coord2f{node->m_amount, 0};
        else if (f & (BOTTOM | TOP))
            size = Coord2f{0, node->m_amount};
    } else {
        const bool row = node->m_nodeType == CtlLayoutNode::CODE_ROW;
        Coord2f local = max;
        float consumed = 0;
        // The recursive call leaves the index on the child's last entry, so one increment reaches
        // the next sibling even after a nested container.
        for (++*index;; ++*index) {
            ASSERTMSG(*index < m_nodes.Count(), "node == NULL");
            const CtlLayoutNode* child = m_nodes[*index];
            if (!child)
                break;
            Coord2f c = MeasureNode(index, local, ChildMask(node));
            // Clamping to what is left keeps the subtraction below from going negative, which the
            // assertions after it rely on.
            c.x = std::fmin(c.x, local.x);
            c.y = std::fmin(c.y, local.y);
            if (fixed)
                continue;
            // A child that does not consume shares what is left after the
            // ones before it, so it reaches that far plus its own size.
            const bool consumes = child->m_marginFlags & CONSUME_BITS;
            if (row) {
                ASSERTMSG(child->m_marginFlags & HORIZONTAL_MASK, "node->m_marginFlags.TestBits(HORIZONTAL_MASK)");
                // With 200 available, two consuming children of 30 and 20 bring consumed to 50 and
                // local.x to 150. A third child of 50 that doesn't consume then gives a width of
                // 50 + 50 = 100. The cross axis just takes the largest child.
                size.x = std::fmax(size.x, consumed + c.x);
                if (consumes) {
                    consumed += c.x;
                    local.x -= c.x;
                    ASSERTMSG(local.x >= 0.0f, "localMaxDims.x >= 0.0f");
                }
                size.y = std::fmax(size.y, c.y);
            } else {
                ASSERTMSG(child->m_marginFlags & VERTICAL_MASK, "node->m_marginFlags.TestBits(VERTICAL_MASK)");
                size.y = std::fmax(size.y, consumed + c.y);
                if (consumes) {
                    consumed += c.y;
                    local.y -= c.y;
                    ASSERTMSG(local.y >= 0.0f, "localMaxDims.y >= 0.0f");
                }
                // A column's width is that of its widest child, since the children share it.
                size.x = std::fmax(size.x, c.x);
            }
        }
    }
    if (takesPart) {
        // Fixed dims describe the content without its insets: a fixed width of 100 with insets of
        // 10 on both sides reports 120. A maximum includes them, as they were taken off the limit
        // above.
        if (dimsType == CTL_DIMS_FIXED) {
            if (dims.x != 0)
                size.x = dims.x;
            if (dims.y != 0)
                size.y = dims.y;
        } else if (dimsType == CTL_DIMS_MIN) {
            // A minimum also applies before the insets are added, and a zero leaves that axis as
            // measured.
            if (dims.x != 0)
                size.x = std::fmax(size.x, dims.x);
            if (dims.y != 0)
                size.y = std::fmax(size.y, dims.y);
        }
        size.x += insetH;
        size.y += insetV;
    }
    return size;
}

void CtlLayout::CheckClosed(unsigned index) const {
    // The walk stops at the root's end marker, and that must be the last entry. A surplus End or a
    // second root leaves entries behind it and fails here, while a missing End already fails
    // inside the walk.
    ASSERTMSG(index == m_nodes.Count() - 1, "index == m_nodes.Count() - 1");
    ASSERTMSG(*m_nodes.begin() && !m_nodes.Top(), "*m_nodes.Top() == NULL");
}

Coord2f CtlLayout::Measure(Coord2f maxDims) {
    if (!m_nodes.Count())
        return Coord2f{0, 0};
    ASSERT(m_frameId);
    // The unlimited value is finite, so subtracting insets and consumed sizes from it still gives
    // usable numbers.
    const Coord2f max{maxDims.x > 0 ? maxDims.x : LAYOUT_UNLIMITED, maxDims.y > 0 ? maxDims.y : LAYOUT_UNLIMITED};
    unsigned index = 0;
    // The root is treated as a column's child, so only its vertical consume bit counts. Arrange
    // passes the same mask to keep the two walks in step.
    const Coord2f size = MeasureNode(&index, max, CONSUME_V);
    CheckClosed(index);
    return size;
}

// ---- arranging ----

void CtlLayout::ArrangeNode(unsigned* index, Rect2f* margins, uint32_t consumeMask) {
    // margins is both input and output: it holds the space offered to this node and returns what
    // its later siblings may use. The work is done on the copy local, so the original span can be
    // restored at the end.
    const CtlLayoutNode* node = m_nodes[*index];
    const uint32_t f = EffectiveFlags(node, consumeMask);
    const float* inset = node->m_insets;  // left, bottom, right, top
    const float insetH = inset[0] + inset[2], insetV = inset[1] + inset[3];
    const bool takesPart = TakesPart(node);
    Rect2f local = *margins;
    if (takesPart) {
        // Insets apply on the sides the node is placed against; a centred or filling node keeps
        // its distance from both.
        const bool bothH = f & (CENTER | FILL_H), bothV = f & (CENTER | FILL_V);
        // Each clamp stops at the opposite edge, so insets wider than the space leave an empty
        // rectangle instead of an inverted one.
        if ((f & LEFT) || bothH)
            local.x0 = std::fmin(local.x0 + inset[0], local.x1);
        if ((f & RIGHT) || bothH)
            local.x1 = std::fmax(local.x1 - inset[2], local.x0);
        if ((f & BOTTOM) || bothV)
            local.y0 = std::fmin(local.y0 + inset[1], local.y1);
        if ((f & TOP) || bothV)
            local.y1 = std::fmax(local.y1 - inset[3], local.y0);
    }
    if (node->m_nodeType == CtlLayoutNode::FRAME) {
        if (!takesPart)
            return;
        using P = FrameMarginsParams;
        FrameMarginsParams params{};
        const uint32_t dimsType = node->DimsType();
        if (node->m_dims.x != 0) {
            // Filling overrides a fixed width: such a node falls through to the maximum case, with
            // its insets taken off the limit.
            if (dimsType == CTL_DIMS_FIXED && !(f & FILL_H)) {
                params.inputMask |= P::INPUT_WIDTH_FIXED;
                params.width = node->m_dims.x;
            } else if (dimsType == CTL_DIMS_MIN) {
                params.inputMask |= P::INPUT_WIDTH_MIN;
                params.width = node->m_dims.x;
            } else {
                params.inputMask |= P::INPUT_WIDTH_MAX;
                // As in measuring, a maximum includes the insets and a fixed or minimum size does
                // not. A maximum of 100 with insets of 10 on both sides limits the frame itself to
                // 80.
                params.width = std::fmax(node->m_dims.x - insetH, 0.0f);
            }
        }
        if (node->m_dims.y != 0) {
            if (dimsType == CTL_DIMS_FIXED && !(f & FILL_V)) {
                params.inputMask |= P::INPUT_HEIGHT_FIXED;
                params.height = node->m_dims.y;
            } else if (dimsType == CTL_DIMS_MIN) {
                params.inputMask |= P::INPUT_HEIGHT_MIN;
                params.height = node->m_dims.y;
            } else {
                params.inputMask |= P::INPUT_HEIGHT_MAX;
                params.height = std::fmax(node->m_dims.y - insetV, 0.0f);
            }
        }
        // local goes in by address, so that the space a consuming child takes can come off it
        // before it is handed back.
        FrameSetMargins(ChildFrame(node), f, &local, &params);
    } else if (node->m_nodeType == CtlLayoutNode::SPACER) {
        const uint32_t filtered = FilterSpacerFlags(f);
        if (filtered & EDGE_FLAGS)
            FrameMarginsInset(filtered, &local, node->m_amount);
    } else {
        // Measuring runs on a copy of the index, because the loop below has to walk the same
        // entries again.
        unsigned probe = *index;
        Coord2f size = MeasureNode(&probe, Coord2f{LayoutWidth(local), LayoutHeight(local)}, consumeMask);
        // MeasureNode's result includes the insets, but local has already lost them, so they come
        // off before the inner rectangle is placed.
        size.x = std::fmax(size.x - insetH, 0.0f);
        size.y = std::fmax(size.y - insetV, 0.0f);
        Rect2f inner;
        PlaceInner(f & LEFT, f & RIGHT, f & FILL_H, size.x, local.x0, local.x1, &inner.x0, &inner.x1);
        PlaceInner(f & BOTTOM, f & TOP, f & FILL_V, size.y, local.y0, local.y1, &inner.y0, &inner.y1);
        const bool row = node->m_nodeType == CtlLayoutNode::CODE_ROW;
        for (++*index;; ++*index) {
            ASSERTMSG(*index < m_nodes.Count(), "node == NULL");
            const CtlLayoutNode* child = m_nodes[*index];
            if (!child)
                break;
            ASSERTMSG(!row || (child->m_marginFlags & HORIZONTAL_MASK),
                      "thisNode->m_nodeType != CODE_ROW || IS_TRUE(node->m_marginFlags & HORIZONTAL_MASK)");
            ASSERTMSG(row || (child->m_marginFlags & VERTICAL_MASK),
                      "thisNode->m_nodeType != CODE_COLUMN || IS_TRUE(node->m_marginFlags & VERTICAL_MASK)");
            // The children share inner, and each call leaves in it the space for the next one.
            ArrangeNode(index, &inner, ChildMask(node));
        }
        if ((f & CONSUME_V) && (f & (BOTTOM | TOP)))
            FrameMarginsInset(f & (BOTTOM | TOP), &local, LayoutHeight(inner));
        else if ((f & CONSUME_H) && (f & (LEFT | RIGHT)))
            FrameMarginsInset(f & (LEFT | RIGHT), &local, LayoutWidth(inner));
    }
    if (takesPart) {
        // The inset on the docked side came off before placing; the one on the far side comes off
        // now, as a gap before the next sibling. A left-docked child 50 wide with insets 5 and 7
        // moves x0 from 0 to 5, 55 and then 62.
        if (f & CONSUME_H) {
            if (f & LEFT)
                FrameMarginsInset(LEFT, &local, inset[2]);
            else if (f & RIGHT)
                FrameMarginsInset(RIGHT, &local, inset[0]);
        } else if (insetH != 0) {
            // Without consuming, the insets concern this node alone, so the siblings get the full
            // horizontal span back.
            local.x0 = margins->x0;
            local.x1 = margins->x1;
        }
        // The vertical axis follows the same rule, with y growing upwards: a bottom-docked node
        // adds its top inset and a top-docked node its bottom inset.
        if (f & CONSUME_V) {
            if (f & BOTTOM)
                FrameMarginsInset(BOTTOM, &local, inset[3]);
            else if (f & TOP)
                FrameMarginsInset(TOP, &local, inset[1]);
        } else if (insetV != 0) {
            local.y0 = margins->y0;
            local.y1 = margins->y1;
        }
    }
    ASSERTMSG(local.x0 <= local.x1 && local.y0 <= local.y1, "MathRectIsValid(localMargins)");
    *margins = local;
}

void CtlLayout::Arrange(const Rect2f& rect) {
    if (!m_nodes.Count())
        return;
    ASSERT(m_frameId);
    Rect2f margins = rect;
    unsigned index = 0;
    ArrangeNode(&index, &margins, CONSUME_V);
    CheckClosed(index);
}

void CtlLayoutArrange(CtlLayout* layout, const Rect2f& rect) { layout->Arrange(rect); }
