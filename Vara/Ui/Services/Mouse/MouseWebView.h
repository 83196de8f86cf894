#pragma once
// What a web page hands the view's script module ("vl2/ui/view") for drag
// and drop with the game interface, read into records: the payload of a drag
// it begins, and the drop targets it lays over its page; and the metrics the
// module publishes to the page (the UI scale and the view's size).
//
// The readers take values a page made, so anything may come: each returns
// false with one of its error texts and never asserts. A page passes at most
// WU_VIEW_DROP_TARGETS_MAX drop targets; a longer list is refused whole.
// Client context thread only (the web layer's values are not shared).

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Handle.h"
#include "Engine/Frame/Frame.h"
#include "Engine/TolmWeb/TwWebObjects.h"

namespace Ui {

constexpr unsigned WU_VIEW_DROP_TARGETS_MAX = 256;

struct WuViewDragPayload {
    uint32_t code = 0;            // MOUSE_DRAG_ITEM or MOUSE_DRAG_WEB_ICON
    TRef<TwWebValue> data;        // the payload's "data" as the page gave it
};

struct WuViewDropTarget {
    TRef<TwWebValue> id;          // handed back in the drag events; may be empty
    Rect2f rect{0, 0, 0, 0};      // page pixels
    uint32_t effect = 0;          // EMouseDropEffect, MOUSE_DROP_EFFECTS when unknown
};

// A string member: "No value with name '%s'" or "Expected string type".
bool WuReadMemberString(const TwWebObject& object, const char16_t* name, TString<char16_t>* out,
                        TString<char>* error);
// A rectangle from an object (x0, y0, x1, y1; else left, bottom, right,
// top; else x, y, width, height) or an array of one to four numbers.
bool WuReadRect(Rect2f* out, TString<char>* error, const TwWebValue* value);

bool WuViewReadDragPayload(WuViewDragPayload* out, TString<char>* error, const TwWebValue* value);
bool WuViewReadDropTarget(WuViewDropTarget* out, TString<char>* error, const TwWebValue* value);
void WuViewAddDropTarget(TArray<WuViewDropTarget>* targets, const WuViewDropTarget& target);
// The argument of "setDragTargets": an array of drop targets, read whole
// into out or not at all (out is left empty on failure).
bool WuViewReadDropTargets(TArray<WuViewDropTarget>* out, TString<char>* error, const TwWebValue* value);

// The view's metrics as the module tells its page.
struct WuViewMetrics {
    float width = 0, height = 0;   // the web frame's size in UI units
    TRef<TwWebObject> script;      // the module's object; empty while unbound
    // Raises an event of the module (the page's listeners of "changed").
    void (*raiseEvent)(void* context, const char16_t* name) = nullptr;
    void* context = nullptr;
};
// Sets "scale", "width" and "height" on the bound object, then raises
// "changed"; nothing while no page is bound.
void WuViewPublishMetrics(WuViewMetrics* metrics, float pixelsPerUnit);

}  // namespace Ui
