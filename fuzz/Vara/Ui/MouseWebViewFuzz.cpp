// The view module's drag and drop readers over any value a page can make:
// trees of objects, arrays, strings, numbers (NaN and infinities too),
// booleans and nulls, with the member names the readers look for and
// others. Each value is read as a drag payload, as one drop target and as
// the list of "setDragTargets". A read that succeeds holds what it says (an
// accepted code with data; a list of at most 256 targets whose effects are
// known or the unknown value); a read that fails says why and leaves the
// list empty; and once the records and the tree are gone no value lives on.
//
// Input: a byte stream that builds one value, depth first.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "Vara/Ui/Services/Mouse/Mouse.h"
#include "Vara/Ui/Services/Mouse/MouseWebView.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

const char16_t* const KEYS[] = {u"code", u"data", u"id",    u"rect",   u"effect", u"x0",    u"y0",
                                u"x1",   u"y1",   u"left",  u"bottom", u"right",  u"top",   u"x",
                                u"y",    u"width", u"height", u"CODE", u"",       u"rect "};
const char16_t* const WORDS[] = {u"drag_item", u"drag_web_icon", u"drag_trait", u"DRAG_ITEM", u"swap",
                                 u"move",      u"invalid",       u"merge",      u"",          u"apply_item",
                                 u"\u00e9t\u00e9", u"drag_item\u0000x"};

class CReader {
public:
    CReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    bool AtEnd() const { return m_at >= m_size; }
    double Number() {
        switch (Byte() % 8) {
        case 0: return std::numeric_limits<double>::quiet_NaN();
        case 1: return std::numeric_limits<double>::infinity();
        case 2: return -1e300;
        case 3: {
            uint64_t bits = 0;
            for (int i = 0; i < 8; ++i)
                bits = bits << 8 | Byte();
            double d;
            std::memcpy(&d, &bits, sizeof d);
            return d;
        }
        default: return static_cast<int8_t>(Byte()) * 4.0;
        }
    }
    TRef<TwWebValue> Value(unsigned depth);

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

TRef<TwWebValue> CReader::Value(unsigned depth) {
    const uint8_t kind = Byte();
    switch (depth > 6 ? kind % 4 : kind % 7) {
    case 0: return TwWebNewNull();
    case 1: return TwWebNewBool(kind & 8);
    case 2: return TwWebNewNumber(Number());
    case 3: {
        const uint8_t pick = Byte();
        if (pick < 200)
            return TwWebNewString(WORDS[pick % std::size(WORDS)]);
        char16_t text[9] = {};
        for (unsigned i = 0; i < pick % 8u; ++i)
            text[i] = static_cast<char16_t>(Byte() | Byte() << 8);
        return TwWebNewString(text);
    }
    case 4:
    case 5: {
        TRef<TwWebObject> object = TwWebNewObject();
        if (!object)
            return TwWebNewNull();
        const unsigned members = Byte() % 7u;
        for (unsigned i = 0; i < members && !AtEnd(); ++i)
            object->Set(KEYS[Byte() % std::size(KEYS)], Value(depth + 1));
        return TwWebNewObjectValue(object.Get());
    }
    default: {
        TRef<TwWebArray> array = TwWebNewArray();
        if (!array)
            return TwWebNewNull();
        // Now and then a long list, past what a page may pass.
        const uint8_t n = Byte();
        const unsigned count = n >= 250 ? 200u + (n - 250u) * 20u : n % 6u;
        for (unsigned i = 0; i < count; ++i)
            array->Insert(i < 6 ? Value(depth + 1) : TwWebNewNull(), TW_WEB_END);
        return TwWebNewArrayValue(array.Get());
    }
    }
}

void Check(const TwWebValue* value) {
    TString<char> error;
    Ui::WuViewDragPayload payload;
    if (Ui::WuViewReadDragPayload(&payload, &error, value)) {
        if ((payload.code != Ui::MOUSE_DRAG_ITEM && payload.code != Ui::MOUSE_DRAG_WEB_ICON) || !payload.data)
            __builtin_trap();
    } else if (error.IsEmpty() || payload.data) {
        __builtin_trap();
    }
    Ui::WuViewDropTarget target;
    error.Clear();
    if (Ui::WuViewReadDropTarget(&target, &error, value)) {
        if (target.effect > Ui::MOUSE_DROP_EFFECTS)
            __builtin_trap();
    } else if (error.IsEmpty()) {
        __builtin_trap();
    }
    TArray<Ui::WuViewDropTarget> targets;
    error.Clear();
    if (Ui::WuViewReadDropTargets(&targets, &error, value)) {
        if (targets.Count() > Ui::WU_VIEW_DROP_TARGETS_MAX || !value->IsArray() ||
            targets.Count() != value->GetArray()->Count())
            __builtin_trap();
    } else if (error.IsEmpty() || targets.Count()) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        // {code: "drag_item", data: 20}
        seeds.Add(FuzzBytes{4, 2, 0, 3, 0, 1, 2, 4, 5});
        // [{id: 4, rect: [4, 8, 12, 16], effect: "swap"}]
        seeds.Add(FuzzBytes{6, 1, 4, 3, 2, 2, 4, 1, 3, 6, 4, 2, 4, 1, 2, 4, 2, 2, 4, 3, 2, 4, 4, 4, 3, 4});
        // {rect: {x: 4, y: 8, width: 12, height: 16}, effect: ""}
        seeds.Add(FuzzBytes{4, 2, 3, 4, 4, 13, 2, 4, 1, 14, 2, 4, 2, 15, 2, 4, 3, 16, 2, 4, 4, 4, 3, 8});
        // a list far longer than a page may pass
        seeds.Add(FuzzBytes{6, 255, 4, 3, 2, 2, 4, 1, 3, 6, 4, 2, 4, 1, 2, 4, 2, 2, 4, 3, 2, 4, 4, 4, 3, 4});
    });
    TestPlatformStartup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const unsigned live = TwWebGetLiveCount();
    {
        CReader reader(data, size);
        const TRef<TwWebValue> value = reader.Value(0);
        if (value)
            Check(value.Get());
    }
    if (TwWebGetLiveCount() != live)
        __builtin_trap();
    return 0;
}
