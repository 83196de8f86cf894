// The anchor points of the interface.

#include "Vara/Ui/Services/AnchorPoint/AnchorPoint.h"

#include <algorithm>

#include "Core/Basics/DataCheck.h"
#include "Services/TagList/TagList.h"
#include "Vara/Ui/Controls/CtlGameHooks.h"

namespace Ui {

namespace {

constexpr uint32_t FLAG_CHANGED = 2;

struct Anchor {
    AnchorPointRecord record;
    uint32_t marks;
};

constinit Anchor s_anchors[ANCHOR_POINTS] = {};
TTagList<IAnchorPointNotify> s_notifier;

// The stored anchor of a write; null (one data-error line) past the stored ids.
Anchor* Written(uint32_t id) {
    DATA_CHECK(id < ANCHOR_POINTS, nullptr, "anchor point: id %u written past %u", id, ANCHOR_POINTS - 1);
    Anchor* anchor = &s_anchors[id];
    anchor->marks |= FLAG_CHANGED;
    return anchor;
}

// The stored anchor of a read; null for the computed and the unknown ids.
const Anchor* Read(uint32_t id) {
    if (id < ANCHOR_POINTS)
        return &s_anchors[id];
    if (id < ANCHOR_POINT_TERM)
        return nullptr;
    static constexpr Anchor NEVER_WRITTEN = {};
    (void)DataCheckFailed(__FILE__, __LINE__, "anchor point: id %u read past %u", id, ANCHOR_POINT_TERM - 1);
    return &NEVER_WRITTEN;
}

uint32_t CallerFlags(uint32_t flags) {
    return flags < ANCHOR_POINT_FLAG_USABLE_END ? flags : (flags & ANCHOR_POINT_FLAG_USABLE);
}

struct CControlAnchors final : ICtlAnchorPoints {
    void SetFlags(uint32_t anchorPointId, uint32_t flags) override { AnchorPointSetFlags(anchorPointId, flags); }
    void SetFromFrame(uint32_t anchorPointId, uint32_t frameId, Coord2f screenCentre) override {
        if (Anchor* anchor = Written(anchorPointId)) {
            anchor->record.point = screenCentre;
            anchor->record.rect = FrameGetScreenRect(frameId);
        }
    }
};
CControlAnchors s_controls;

}  // namespace

ICtlAnchorPoints* AnchorPointControls() { return &s_controls; }

void AnchorPointSet(uint32_t id, Coord2f screenPoint) {
    if (Anchor* anchor = Written(id))
        anchor->record.point = screenPoint;
}

void AnchorPointSetWithFlags(uint32_t id, Coord2f screenPoint, uint32_t flags) {
    if (Anchor* anchor = Written(id)) {
        anchor->record.point = screenPoint;
        anchor->record.flags = CallerFlags(flags);
    }
}

void AnchorPointSetFromFrame(uint32_t frameId, uint32_t id, Coord2f localPoint) {
    AnchorPointSet(id, FrameLocalToScreen(frameId, localPoint));
}

void AnchorPointSetFromFrameWithFlags(uint32_t frameId, uint32_t id, Coord2f localPoint, uint32_t flags) {
    AnchorPointSetWithFlags(id, FrameLocalToScreen(frameId, localPoint), flags);
}

void AnchorPointSetRectFromFrame(uint32_t frameId, uint32_t id, const Rect2f& localRect) {
    const Coord2f a = FrameLocalToScreen(frameId, Coord2f{localRect.x0, localRect.y0});
    const Coord2f b = FrameLocalToScreen(frameId, Coord2f{localRect.x1, localRect.y1});
    if (Anchor* anchor = Written(id))
        anchor->record.rect = Rect2f{a.x, a.y, b.x, b.y};
}

void AnchorPointSetRectFromChild(uint32_t frameId, uint32_t id, uint32_t childCode) {
    const uint32_t child = FrameGetChild(frameId, childCode);
    if (!child)
        return;
    const Rect2f screen = FrameGetScreenRect(child);
    if (Anchor* anchor = Written(id))
        anchor->record.rect = screen;
}

void AnchorPointSetFlags(uint32_t id, uint32_t flags) {
    if (Anchor* anchor = Written(id))
        anchor->record.flags = CallerFlags(flags);
}

void AnchorPointSetArrowDirection(uint32_t id, uint32_t direction) {
    if (Anchor* anchor = Written(id))
        anchor->record.arrowDirection = std::min(direction, UI_ARROW_DIRECTIONS);
}

Coord2f AnchorPointGetPoint(uint32_t id) {
    if (const Anchor* anchor = Read(id))
        return anchor->record.point;
    const Coord2f screen = FrameGetScreenSize();
    return Coord2f{screen.x * 0.5f, screen.y * (id == ANCHOR_POINT_SCREEN_CENTRE ? 0.5f : 0.7f)};
}

Rect2f AnchorPointGetRect(uint32_t id) {
    const Anchor* anchor = Read(id);
    return anchor ? anchor->record.rect : Rect2f{0, 0, 0, 0};
}

uint32_t AnchorPointGetFlags(uint32_t id) {
    const Anchor* anchor = Read(id);
    return anchor ? anchor->record.flags : ANCHOR_POINT_FLAG_USABLE;
}

uint32_t AnchorPointGetArrowDirection(uint32_t id) {
    const Anchor* anchor = Read(id);
    return anchor ? anchor->record.arrowDirection : UI_ARROW_DIRECTIONS;
}

void AnchorPointRegister(IAnchorPointNotify* notify) {
    if (notify && !s_notifier.IsRegistered(notify))
        s_notifier.Add(notify);
}

void AnchorPointUnregister(IAnchorPointNotify* notify) { s_notifier.Remove(notify); }

void AnchorPointFlush() {
    for (uint32_t id = 0; id < ANCHOR_POINTS; ++id) {
        Anchor& anchor = s_anchors[id];
        if (!(anchor.marks & FLAG_CHANGED))
            continue;
        anchor.marks &= ~FLAG_CHANGED;
        const AnchorPointRecord record = anchor.record;
        s_notifier.Notify(&IAnchorPointNotify::OnAnchorPointChanged, record, id);
    }
}

void AnchorPointReset() {
    for (Anchor& anchor : s_anchors)
        anchor = Anchor{};
}

}  // namespace Ui
