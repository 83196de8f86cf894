// The anchor points of the interface.

#include "Vara/Ui/Services/AnchorPoint/AnchorPoint.h"

#include <algorithm>

#include "Core/Basics/DataCheck.h"
#include "Services/TagList/TagList.h"
#include "Vara/Ui/Controls/CtlGameHooks.h"

namespace Ui {

namespace {

// Keeps one record for each stored anchor and turns writes into at most one notice per anchor and
// flush. The writers go through AnchorWritten, which checks the id and sets the changed mark
// before the caller fills in the record. The readers go through AnchorRead and compute an answer
// where it returns null. AnchorPointFlush clears the marks and hands the listeners copies. The
// mark comes from the write itself and not from a comparison, so writing the same value again is
// reported too.
constexpr uint32_t ANCHOR_CHANGED = 2;

struct AnchorSlot {
    AnchorPointRecord record;
    uint32_t marks;
};

constinit AnchorSlot s_anchors[ANCHOR_POINTS] = {};
TTagList<IAnchorPointNotify> s_anchorNotifier;

// The stored anchor of a write; null (one data-error line) past the stored ids.
AnchorSlot* AnchorWritten(uint32_t id) {
    DATA_CHECK(id < ANCHOR_POINTS, nullptr, "anchor point: id %u written past %u", id, ANCHOR_POINTS - 1);
    AnchorSlot* anchor = &s_anchors[id];
    anchor->marks |= ANCHOR_CHANGED;
    return anchor;
}

// The stored anchor of a read; null for the computed and the unknown ids.
const AnchorSlot* AnchorRead(uint32_t id) {
    if (id < ANCHOR_POINTS)
        return &s_anchors[id];
    // Ids 95 and 96 have no slot: null tells the getters to compute their answer.
    if (id < ANCHOR_POINT_TERM)
        return nullptr;
    // A zeroed slot and not null, so that an unknown id reads as unusable at (0, 0) and does not
    // fall into the getters' branch for the computed points.
    static constexpr AnchorSlot NEVER_WRITTEN = {};
    (void)DataCheckFailed(__FILE__, __LINE__, "anchor point: id %u read past %u", id, ANCHOR_POINT_TERM - 1);
    return &NEVER_WRITTEN;
}

uint32_t AnchorCallerFlags(uint32_t flags) {
    // 0 and 1 pass unchanged; 3 becomes 1, and 2 or 4 becomes 0.
    return flags < ANCHOR_POINT_FLAG_USABLE_END ? flags : (flags & ANCHOR_POINT_FLAG_USABLE);
}

struct CAnchorControls final : ICtlAnchorPoints {
    void SetFlags(uint32_t anchorPointId, uint32_t flags) override { AnchorPointSetFlags(anchorPointId, flags); }
    void SetFromFrame(uint32_t anchorPointId, uint32_t frameId, Coord2f screenCentre) override {
        if (AnchorSlot* anchor = AnchorWritten(anchorPointId)) {
            anchor->record.point = screenCentre;
            anchor->record.rect = FrameGetScreenRect(frameId);
        }
    }
};
CAnchorControls s_anchorControls;

}  // namespace

ICtlAnchorPoints* AnchorPointControls() { return &s_anchorControls; }

void AnchorPointSet(uint32_t id, Coord2f screenPoint) {
    if (AnchorSlot* anchor = AnchorWritten(id))
        anchor->record.point = screenPoint;
}

void AnchorPointSetWithFlags(uint32_t id, Coord2f screenPoint, uint32_t flags) {
    if (AnchorSlot* anchor = AnchorWritten(id)) {
        anchor->record.point = screenPoint;
        anchor->record.flags = AnchorCallerFlags(flags);
    }
}

void AnchorPointSetFromFrame(uint32_t frameId, uint32_t id, Coord2f localPoint) {
    AnchorPointSet(id, FrameLocalToScreen(frameId, localPoint));
}

void AnchorPointSetFromFrameWithFlags(uint32_t frameId, uint32_t id, Coord2f localPoint, uint32_t flags) {
    AnchorPointSetWithFlags(id, FrameLocalToScreen(frameId, localPoint), flags);
}

void AnchorPointSetRectFromFrame(uint32_t frameId, uint32_t id, const Rect2f& localRect) {
    // Two opposite corners are converted and stored in the order given; they are not sorted
    // afterwards.
    const Coord2f a = FrameLocalToScreen(frameId, Coord2f{localRect.x0, localRect.y0});
    const Coord2f b = FrameLocalToScreen(frameId, Coord2f{localRect.x1, localRect.y1});
    if (AnchorSlot* anchor = AnchorWritten(id))
        anchor->record.rect = Rect2f{a.x, a.y, b.x, b.y};
}

void AnchorPointSetRectFromChild(uint32_t frameId, uint32_t id, uint32_t childCode) {
    const uint32_t child = FrameGetChild(frameId, childCode);
    // Leaves before AnchorWritten, so the anchor keeps its last rectangle and is not marked
    // changed.
    if (!child)
        return;
    const Rect2f screen = FrameGetScreenRect(child);
    if (AnchorSlot* anchor = AnchorWritten(id))
        anchor->record.rect = screen;
}

void AnchorPointSetFlags(uint32_t id, uint32_t flags) {
    if (AnchorSlot* anchor = AnchorWritten(id))
        anchor->record.flags = AnchorCallerFlags(flags);
}

void AnchorPointSetArrowDirection(uint32_t id, uint32_t direction) {
    if (AnchorSlot* anchor = AnchorWritten(id))
        anchor->record.arrowDirection = std::min(direction, UI_ARROW_DIRECTIONS);
}

uint32_t AnchorPointFromContent(uint32_t contentAnchor) {
    constexpr uint32_t CONTENT_ANCHOR_WIDGETS = 76;
    // 75 stays 75; 76 becomes 95.
    return contentAnchor < CONTENT_ANCHOR_WIDGETS ? contentAnchor : ANCHOR_POINT_SCREEN_CENTRE;
}

Coord2f AnchorPointGetPoint(uint32_t id) {
    if (const AnchorSlot* anchor = AnchorRead(id))
        return anchor->record.point;
    const Coord2f screen = FrameGetScreenSize();
    // On a 1920 by 1080 screen, id 95 gives (960, 540) and id 96 gives (960, 756).
    return Coord2f{screen.x * 0.5f, screen.y * (id == ANCHOR_POINT_SCREEN_CENTRE ? 0.5f : 0.7f)};
}

Rect2f AnchorPointGetRect(uint32_t id) {
    const AnchorSlot* anchor = AnchorRead(id);
    return anchor ? anchor->record.rect : Rect2f{0, 0, 0, 0};
}

uint32_t AnchorPointGetFlags(uint32_t id) {
    const AnchorSlot* anchor = AnchorRead(id);
    // The computed points depend on no widget, so they count as usable at any time.
    return anchor ? anchor->record.flags : ANCHOR_POINT_FLAG_USABLE;
}

uint32_t AnchorPointGetArrowDirection(uint32_t id) {
    const AnchorSlot* anchor = AnchorRead(id);
    return anchor ? anchor->record.arrowDirection : UI_ARROW_DIRECTIONS;
}

void AnchorPointRegister(IAnchorPointNotify* notify) {
    if (notify && !s_anchorNotifier.IsRegistered(notify))
        s_anchorNotifier.Add(notify);
}

void AnchorPointUnregister(IAnchorPointNotify* notify) { s_anchorNotifier.Remove(notify); }

void AnchorPointFlush() {
    for (uint32_t id = 0; id < ANCHOR_POINTS; ++id) {
        AnchorSlot& anchor = s_anchors[id];
        if (!(anchor.marks & ANCHOR_CHANGED))
            continue;
        // Cleared before the listeners run: one that writes this anchor again marks it for the
        // next flush. A write to a higher id is still met by this loop, one to a lower id waits.
        anchor.marks &= ~ANCHOR_CHANGED;
        // A copy, so that each listener of this round gets the same values even if one of them
        // writes the anchor.
        const AnchorPointRecord record = anchor.record;
        s_anchorNotifier.Notify(&IAnchorPointNotify::OnAnchorPointChanged, record, id);
    }
}

void AnchorPointReset() {
    for (AnchorSlot& anchor : s_anchors)
        anchor = AnchorSlot{};
}

}  // namespace Ui
