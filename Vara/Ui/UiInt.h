#pragma once
// The packing tables of the interface's chunks, shared by the context and
// its import and export.

#include <cstdint>
#include <cstring>

#include "Core/Collections/Array.h"

#include "Vara/Pref/Pref.h"

namespace Ui {

// A UI flag and the bit it is stored at in its chunk's packed flags.
struct UiFlagPack {
    uint8_t flag;
    uint8_t packed;
};
inline constexpr UiFlagPack UI_ACCOUNT_FLAGS[] = {
    {1, 25},  {2, 0},   {4, 1},   {9, 2},   {12, 3},  {13, 4},  {15, 5},  {24, 6},  {25, 7},  {26, 8},  {18, 42},
    {20, 9},  {19, 10}, {21, 11}, {22, 40}, {23, 41}, {29, 27}, {28, 12}, {8, 13},  {30, 14}, {31, 15}, {32, 16},
    {33, 17}, {34, 19}, {5, 20},  {6, 22},  {35, 21}, {7, 23},  {11, 24}, {10, 26}, {36, 28}, {37, 29}, {40, 31},
    {41, 32}, {42, 34}, {43, 36}, {44, 37}, {46, 38}, {47, 39}, {50, 43}, {51, 44}, {27, 45},
};
inline constexpr UiFlagPack UI_CHAR_FLAGS[] = {{0, 0}, {45, 1}, {48, 2}, {49, 3}, {52, 4}, {53, 5}};
inline constexpr UiFlagPack UI_LOCAL_FLAGS[] = {{3, 0}, {16, 1}, {17, 2}, {14, 3}, {39, 4}};

// The bit of a flag in a 64-bit mask; 0 for flags past 63.
constexpr uint64_t UiFlagBit(unsigned flag) { return flag < 64 ? uint64_t{1} << flag : 0; }

// Copies a terminated text into the array (empty for an empty or null
// text). Texts of a pack may sit at odd addresses: read unit by unit.
template <class T>
void UiCopyText(TArray<T>* into, const T* text) {
    into->Clear();
    if (!text)
        return;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text);
    for (;; bytes += sizeof(T)) {
        T unit;
        std::memcpy(&unit, bytes, sizeof unit);
        into->Add(unit);
        if (!unit)
            break;
    }
    if (into->Count() == 1)
        into->Clear();
}

// Tells the shared services that play starts or ends.
void UiTellServices(bool start);

// The location that stores a flag: false when none does.
bool UiFlagLocation(unsigned flag, EPrefLocation* location);

}  // namespace Ui
