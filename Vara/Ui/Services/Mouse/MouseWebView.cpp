// The view module's readers of drag and drop values and its metrics.

#include "Vara/Ui/Services/Mouse/MouseWebView.h"

#include "Core/Basics/Str.h"
#include "Vara/Ui/Services/Mouse/Mouse.h"

namespace Ui {

namespace {

// Turns loosely typed values from a web page into drag payloads, drop targets and rectangles, and
// publishes the view's metrics back to the page. The list reader runs the single target reader on
// each element, which in turn uses the rectangle and string readers; the first failure ends the
// whole chain. Failures go through this helper or WuNoMember, which fill the optional error text
// and return false, so a caller can report and leave in one statement. Type names and effects are
// resolved by the shared mouse name tables.
bool WuFail(TString<char>* error, const char* text) {
    if (error)
        error->Assign(text);
    return false;
}

bool WuNoMember(TString<char>* error, const char16_t* name) {
    if (error) {
        error->Assign("No value with name '");
        // Member names are the module's own ASCII names.
        for (const char16_t* c = name; *c; ++c)
            error->AppendChar(*c < 0x80 ? static_cast<char>(*c) : '?');
        error->Append("'");
    }
    return false;
}

// Leaves out untouched when the member cannot be read as a number.
bool WuNumber(const TwWebObject& object, const char16_t* name, float* out) {
    double v = 0;
    if (!object.GetDouble(name, &v))
        return false;
    *out = static_cast<float>(v);
    return true;
}

// Stops at the first member that fails, so out may be partly filled. Callers must pass scratch
// space and use it only on true.
bool WuFour(const TwWebObject& object, const char16_t* const (&names)[4], float* out) {
    for (int i = 0; i < 4; ++i)
        if (!WuNumber(object, names[i], &out[i]))
            return false;
    return true;
}

}  // namespace

// An absent member and an empty reference give the same error; a value of another type gets its
// own.
bool WuReadMemberString(const TwWebObject& object, const char16_t* name, TString<char16_t>* out,
                        TString<char>* error) {
    TRef<TwWebValue> value;
    if (!object.Get(name, &value) || !value)
        return WuNoMember(error, name);
    if (!value->IsString())
        return WuFail(error, "Expected string type");
    value->GetString(out);
    return true;
}

bool WuReadRect(Rect2f* out, TString<char>* error, const TwWebValue* value) {
    if (value && value->IsObject()) {
        const TRef<TwWebObject> object = value->GetObject();
        // Scratch for the three spellings: a failed try may leave numbers here, but out is written
        // only after all four were read.
        float v[4];
        static constexpr const char16_t* CORNERS[4] = {u"x0", u"y0", u"x1", u"y1"};
        static constexpr const char16_t* EDGES[4] = {u"left", u"bottom", u"right", u"top"};
        static constexpr const char16_t* SIZED[4] = {u"x", u"y", u"width", u"height"};
        // Both spellings list their members in the order Rect2f is filled here, so they share one
        // result. When an object carries several spellings, corners win over edges and edges over
        // sizes.
        if (WuFour(*object, CORNERS, v) || WuFour(*object, EDGES, v)) {
            *out = Rect2f{v[0], v[1], v[2], v[3]};
            return true;
        }
        // The size is turned into a far corner: x 10, y 20, width 30, height 40 become 10, 20, 40,
        // 60.
        if (WuFour(*object, SIZED, v)) {
            *out = Rect2f{v[0], v[1], v[0] + v[2], v[1] + v[3]};
            return true;
        }
        return WuFail(error, "Expected rectangle");
    }
    if (value && value->IsArray()) {
        const TRef<TwWebArray> array = value->GetArray();
        const unsigned n = array->Count();
        if (n < 1 || n > 4)
            return true;  // left as it was
        // Collected aside, so that a bad element late in the array leaves out unchanged.
        float v[4];
        for (unsigned i = 0; i < n; ++i) {
            double d = 0;
            if (!array->GetDouble(i, &d))
                return WuFail(error, "Expected number");
            v[i] = static_cast<float>(d);
        }
        // Three and four numbers start from the last field of the rectangle: [1, 2, 3] becomes 2,
        // 3, 2, 1 and [1, 2, 3, 4] becomes 4, 3, 2, 1.
        switch (n) {
        case 1: *out = Rect2f{v[0], v[0], v[0], v[0]}; break;
        case 2: *out = Rect2f{v[0], v[1], v[0], v[1]}; break;
        case 3: *out = Rect2f{v[1], v[2], v[1], v[0]}; break;
        default: *out = Rect2f{v[3], v[2], v[1], v[0]}; break;
        }
        return true;
    }
    return WuFail(error, "Expected rectangle");
}

bool WuViewReadDragPayload(WuViewDragPayload* out, TString<char>* error, const TwWebValue* value) {
    if (!value || !value->IsObject())
        return WuFail(error, "Expected object");
    const TRef<TwWebObject> object = value->GetObject();
    TString<char16_t> name;
    if (!WuReadMemberString(*object, u"code", &name, error))
        return false;
    const uint32_t code = MouseDragTypeFromName(name.Str());
    // An unknown name comes back as MOUSE_DRAG_TYPES and is refused here along with the known
    // types a page may not drag.
    if (code != MOUSE_DRAG_ITEM && code != MOUSE_DRAG_WEB_ICON)
        return WuFail(error, "Unsupported op code");
    TRef<TwWebValue> data;
    if (!object->Get(u"data", &data) || !data)
        return WuFail(error, "data value expected");
    // Written only after every check has passed, so a refused payload leaves out as it was.
    out->code = code;
    out->data = std::move(data);
    return true;
}

bool WuViewReadDropTarget(WuViewDropTarget* out, TString<char>* error, const TwWebValue* value) {
    if (!value || !value->IsObject())
        return WuFail(error, "Expected object type");
    const TRef<TwWebObject> object = value->GetObject();
    TRef<TwWebValue> id;
    // The result is ignored because the id is optional.
    object->Get(u"id", &id);
    out->id = std::move(id);
    TRef<TwWebValue> rect;
    if (!object->Get(u"rect", &rect) || !rect)
        return WuNoMember(error, u"rect");
    if (!WuReadRect(&out->rect, error, rect.Get()))
        return false;
    TString<char16_t> effect;
    if (!WuReadMemberString(*object, u"effect", &effect, error))
        return false;
    // An unknown effect name is not an error: it is stored as MOUSE_DROP_EFFECTS. Only a missing
    // or non-string member fails. By now id and rect are already written, so a failed read can
    // leave out half filled.
    out->effect = MouseDropEffectFromName(effect.Str());
    return true;
}

void WuViewAddDropTarget(TArray<WuViewDropTarget>* targets, const WuViewDropTarget& target) { targets->Add(target); }

bool WuViewReadDropTargets(TArray<WuViewDropTarget>* out, TString<char>* error, const TwWebValue* value) {
    out->Clear();
    if (!value || !value->IsArray())
        return WuFail(error, "Invalid type; expected an array");
    const TRef<TwWebArray> array = value->GetArray();
    // Tested before any element is read, so an overlong list costs no parsing. Exactly 256 targets
    // pass.
    if (array->Count() > WU_VIEW_DROP_TARGETS_MAX)
        return WuFail(error, "Too many drag targets");
    TArray<WuViewDropTarget> read;
    for (TwWebValue* element : *array) {
        // A fresh target for each element, so nothing carries over from the one before, such as a
        // rectangle that WuReadRect leaves as it was.
        WuViewDropTarget target;
        if (!WuViewReadDropTarget(&target, error, element))
            return false;  // the targets read so far go with the temporary
        WuViewAddDropTarget(&read, target);
    }
    *out = std::move(read);
    return true;
}

void WuViewPublishMetrics(WuViewMetrics* metrics, float pixelsPerUnit) {
    if (!metrics->script)
        return;
    // All three values are set before the event, so a listener that reads them on "changed" finds
    // the new ones.
    metrics->script->SetDouble(u"scale", pixelsPerUnit);
    metrics->script->SetDouble(u"width", metrics->width);
    metrics->script->SetDouble(u"height", metrics->height);
    if (metrics->raiseEvent)
        metrics->raiseEvent(metrics->context, u"changed");
}

}  // namespace Ui
