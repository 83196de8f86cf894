#pragma once
// GUIDs and their text, and the colour bytes of four floats (StrGuid.cpp).

#include <cstdint>
#include <cstring>

struct Guid {
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];
};
static_assert(sizeof(Guid) == 16);

inline bool GuidEqual(const Guid& a, const Guid& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
inline bool GuidIsZero(const Guid& id) { return GuidEqual(id, Guid{}); }

// "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X"
int GuidToStr(const Guid& guid, char* buf, unsigned chars);
int GuidToStr(const Guid& guid, char16_t* buf, unsigned chars);
// Reads the 16 bytes of such a text; on failure the GUID is zero and the result false.
bool GuidFromStr(const char* text, Guid* guid);
bool GuidFromStr(const char16_t* text, Guid* guid);

// Four floats (red, green, blue, alpha; 0 to 1) as the bytes blue, green,
// red, alpha, each value times 255 truncated (values outside 0 to 1 clamp).
void ColorToBgra8(const float rgba[4], uint8_t out[4]);
