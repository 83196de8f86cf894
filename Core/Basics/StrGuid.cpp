// GUID text and the colour helper that shares the string module.

#include "Core/Basics/StrGuid.h"

#include "Core/Basics/Str.h"

#include "Core/Basics/Bytes.h"

#include <cstring>

namespace {

template <class C>
int ToText(const Guid& g, C* buf, unsigned chars, const C* format) {
    return StrPrintf(buf, chars, format, g.data1, g.data2, g.data3, g.data4[0], g.data4[1], g.data4[2], g.data4[3],
                     g.data4[4], g.data4[5], g.data4[6], g.data4[7]);
}

template <class C>
bool FromText(const C* text, Guid* guid, const C* dash) {
    uint8_t b[16];
    const C* cursor = text;
    if (!text || !StrHexToBytes(&cursor, 16, b, dash)) {
        std::memset(guid, 0, sizeof *guid);
        return false;
    }
    // The text is big-endian; the numeric fields are kept in host order.
    guid->data1 = BytesLoadBe32(b);
    guid->data2 = BytesLoadBe16(b + 4);
    guid->data3 = BytesLoadBe16(b + 6);
    std::memcpy(guid->data4, b + 8, 8);
    return true;
}

}  // namespace

int GuidToStr(const Guid& guid, char* buf, unsigned chars) {
    return ToText(guid, buf, chars, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X");
}
int GuidToStr(const Guid& guid, char16_t* buf, unsigned chars) {
    return ToText(guid, buf, chars, u"%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X");
}
bool GuidFromStr(const char* text, Guid* guid) { return FromText(text, guid, "-"); }
bool GuidFromStr(const char16_t* text, Guid* guid) { return FromText(text, guid, u"-"); }

void ColorToBgra8(const float rgba[4], uint8_t out[4]) {
    static constexpr unsigned ORDER[4] = {2, 1, 0, 3};
    for (unsigned i = 0; i < 4; ++i) {
        const float v = rgba[ORDER[i]];
        // Outside 0 to 1 the product has no byte; NaN counts as 0.
        out[i] = v > 0 ? (v < 1 ? static_cast<uint8_t>(v * 255.0f) : 255) : 0;
    }
}
