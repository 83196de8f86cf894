// Arbitrary bytes as a page's value (JSON) read by the web UI's script
// modules: a rectangle in each of its forms, a point, a range and the
// selection it makes over a text, a string, an id, and the drag and drop
// names. A reader either refuses the value or hands back numbers a later
// scale or integer conversion can hold: finite coordinates within their
// bound, a selection inside its text, an id from 1 to 2^32 - 1.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Core/Basics/Str.h"
#include "Engine/TolmWeb/TwWebJson.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleIme.h"
#include "Vara/Ui/Services/WebUi/WuInt.h"
#include "tests/Support/TestPlatformStartup.h"

using namespace Ui;

namespace {

// A corner is a page coordinate; the far corner of {x, y, width, height}
// adds a size to it, so at most twice the bound.
void CheckCoord(float v, double bound) {
    if (!std::isfinite(v) || std::fabs(v) > bound)
        std::abort();
}

void CheckRect(const TwWebValue* value) {
    WebUiRect rect;
    if (!WebUiReadRect(value, &rect))
        return;
    CheckCoord(rect.x0, WEB_UI_COORD_MAX);
    CheckCoord(rect.y0, WEB_UI_COORD_MAX);
    CheckCoord(rect.x1, 2 * WEB_UI_COORD_MAX);
    CheckCoord(rect.y1, 2 * WEB_UI_COORD_MAX);
}

void CheckPoint(const TwWebValue* value) {
    float x = 0, y = 0;
    TString<char16_t> error;
    if (WebUiReadPoint(value, &x, &y, &error)) {
        CheckCoord(x, WEB_UI_COORD_MAX);
        CheckCoord(y, WEB_UI_COORD_MAX);
    } else if (!error.Length()) {
        std::abort();  // a refusal carries the text the module sends back
    }
}

void CheckRange(const TwWebValue* value, uint32_t length) {
    WebUiRange range;
    TString<char16_t> error;
    if (!WebUiReadRange(value, &range, &error)) {
        if (!error.Length())
            std::abort();
        return;
    }
    int32_t caret = -1;
    uint32_t start = 0, end = 0;
    WebUiImeSelection(length, range, &caret, &start, &end);
    if (caret < 0 || static_cast<uint32_t>(caret) > length || start > end || end > length)
        std::abort();
    if (static_cast<uint32_t>(caret) != start && static_cast<uint32_t>(caret) != end)
        std::abort();
}

void CheckString(const TwWebValue* value) {
    TString<char16_t> text, error;
    if (WebUiReadString(value, &text, &error)) {
        // A drag or drop name read back names the same entry; an unknown
        // one reads as the table's end, which names nothing.
        const uint32_t drop = WebUiDropEffectFromName(text.Str());
        const uint32_t drag = WebUiDragCodeFromName(text.Str());
        if (drop > WEB_UI_DROP_EFFECTS || drag > WEB_UI_DRAG_CODES)
            std::abort();
        if (drop < WEB_UI_DROP_EFFECTS && WebUiDropEffectFromName(WebUiDropEffectName(drop)) != drop)
            std::abort();
        if (drag < WEB_UI_DRAG_CODES && WebUiDragCodeFromName(WebUiDragCodeName(drag)) != drag)
            std::abort();
        if (WebUiDropEffectName(WEB_UI_DROP_EFFECTS) || WebUiDragCodeName(WEB_UI_DRAG_CODES))
            std::abort();
    } else if (!error.Length()) {
        std::abort();
    }
}

void CheckId(const TwWebValue* value) {
    if (!value->IsNumber())
        return;
    const double d = value->GetDouble();
    uint32_t id = 0;
    if (WebUiReadId(d, &id) && (id == 0 || static_cast<double>(id) != d))
        std::abort();
}

// Every reader over one value, and over each member of an array or object
// (a module reads its arguments one by one, and an object's fields).
void CheckValue(const TwWebValue* value, uint32_t length, int depth) {
    if (!value)
        return;
    CheckRect(value);
    CheckPoint(value);
    CheckRange(value, length);
    CheckString(value);
    CheckId(value);
    if (depth >= 2)
        return;
    if (value->IsArray()) {
        const TRef<TwWebArray> array = value->GetArray();
        for (unsigned i = 0; i < array->Count() && i < 16; ++i)
            CheckValue(array->Get(i).Get(), length, depth + 1);
    } else if (value->IsObject()) {
        const TRef<TwWebObject> object = value->GetObject();
        unsigned n = 0;
        for (auto item : *object) {
            if (++n > 16)
                break;
            CheckValue(item.value.Get(), length, depth + 1);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TestPlatformStartup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 1u << 14)
        return 0;
    // The first byte is the length of the text a selection falls in.
    const uint32_t length = data[0];
    TRef<TwWebValue> value;
    if (!TwWebDecodeMessage(reinterpret_cast<const char*>(data + 1), size - 1, &value) || !value)
        return 0;
    CheckValue(value.Get(), length, 0);
    return 0;
}
