#pragma once
// The screen places hints can point at. Widgets publish where a well-known
// element of the interface is (the inventory button, the compass, the
// experience bar ...) under a fixed anchor id, whether it can be pointed at
// now and from which side an arrow should come; hints, announcements and
// objective lines read them. Listeners hear once a frame (AnchorPointFlush,
// the UI context's advance) which anchors were written.
//
// Ids 0 to 94 are stored; 95 is the screen centre and 96 the point centred
// at 0.7 of the screen height. Ids come from content (announcements and
// hints name the anchor they appear at): an id past 96 reads as an anchor
// that was never written, and a write past 94 is dropped, each with one
// data-error line. Points are in the frame layer's screen coordinates.
// Client context thread only.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Engine/Frame/Frame.h"

struct ICtlAnchorPoints;

namespace Ui {

constexpr uint32_t ANCHOR_POINTS = 95;
constexpr uint32_t ANCHOR_POINT_SCREEN_CENTRE = 95;
constexpr uint32_t ANCHOR_POINT_SCREEN_LOWER = 96;
constexpr uint32_t ANCHOR_POINT_TERM = 97;
constexpr uint32_t ANCHOR_POINT_FLAG_USABLE = 1;
constexpr uint32_t ANCHOR_POINT_FLAG_USABLE_END = 2;
constexpr uint32_t UI_ARROW_DIRECTIONS = 4;

struct AnchorPointRecord {
    Coord2f point;
    Rect2f rect;
    uint32_t flags;           // ANCHOR_POINT_FLAG_USABLE; the changed mark is kept apart
    uint32_t arrowDirection;  // 0 to UI_ARROW_DIRECTIONS
};

struct IAnchorPointNotify {
    virtual void OnAnchorPointChanged(const AnchorPointRecord& anchor, uint32_t anchorPointId) = 0;

protected:
    ~IAnchorPointNotify() = default;
};

// ---- writers (each marks the anchor changed) ----
void AnchorPointSet(uint32_t id, Coord2f screenPoint);
void AnchorPointSetWithFlags(uint32_t id, Coord2f screenPoint, uint32_t flags);
void AnchorPointSetFromFrame(uint32_t frameId, uint32_t id, Coord2f localPoint);
void AnchorPointSetFromFrameWithFlags(uint32_t frameId, uint32_t id, Coord2f localPoint, uint32_t flags);
void AnchorPointSetRectFromFrame(uint32_t frameId, uint32_t id, const Rect2f& localRect);
// The child's rectangle as last placed; nothing without such a child.
void AnchorPointSetRectFromChild(uint32_t frameId, uint32_t id, uint32_t childCode);
// Replaces the flags (flags below ANCHOR_POINT_FLAG_USABLE_END; others are
// dropped to usable or not).
void AnchorPointSetFlags(uint32_t id, uint32_t flags);
// A direction past UI_ARROW_DIRECTIONS is stored as UI_ARROW_DIRECTIONS.
void AnchorPointSetArrowDirection(uint32_t id, uint32_t direction);

// ---- readers ----
// The anchor a content record names (hints, announcements): values 0 to
// 75 are the widgets' anchors of the same id; 76, 77 (no anchor) and any
// other value are the screen centre.
uint32_t AnchorPointFromContent(uint32_t contentAnchor);
Coord2f AnchorPointGetPoint(uint32_t id);
Rect2f AnchorPointGetRect(uint32_t id);
uint32_t AnchorPointGetFlags(uint32_t id);
uint32_t AnchorPointGetArrowDirection(uint32_t id);

// ---- listeners and the frame's flush ----
void AnchorPointRegister(IAnchorPointNotify* notify);
void AnchorPointUnregister(IAnchorPointNotify* notify);
// Tells the listeners, in registration order, of every anchor written
// since the last flush, once each, in id order.
void AnchorPointFlush();
// The game controls' anchor writer (CtlUiSetAnchorPoints): a control
// publishes its frame's screen rectangle and centre.
ICtlAnchorPoints* AnchorPointControls();
// Back to the zeros of start-up (the interface's shutdown and tests);
// listeners stay.
void AnchorPointReset();

}  // namespace Ui
