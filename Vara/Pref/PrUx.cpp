/*
 * Finishes the conversion of the interface's account, character and local records from one version
 * to the next. Each function writes into the new record, and where a value depends on the past it
 * reads the old record through that version's schema. Fields are found by name, so each access
 * must use the schema of the record it touches.
 */
#include "Vara/Pref/PrUx.h"

#include <algorithm>
#include <cstring>

#include "Services/TempHeap/TempHeap.h"
#include "Vara/Pref/PrChunks.h"

namespace {

// A field of a record of the layout, by name.
template <class T>
T Get(const PackFieldDef* schema, const void* record, const char* name) {
    // Copied bytewise because the records are packed and fields may be unaligned: cameraDistance
    // lies at offset 9 in account version 3. T must have the field's stored width.
    T value;
    std::memcpy(&value, static_cast<const uint8_t*>(record) + PackFieldOffset(schema, name), sizeof value);
    return value;
}

// Callers name T explicitly; a bare literal would be an int and overwrite the three bytes after a
// byte field.
template <class T>
void Set(const PackFieldDef* schema, void* record, const char* name, T value) {
    std::memcpy(static_cast<uint8_t*>(record) + PackFieldOffset(schema, name), &value, sizeof value);
}

// Packed flag bits of the account record.
constexpr uint64_t Bit(unsigned packed) { return uint64_t{1} << packed; }

}  // namespace

void PrefUxAccountUpgrade1(void*, const void*, void* newData, CTempHeap*) {
    Set<uint8_t>(PREF_PACK_UX_ACCOUNT_V1, newData, "teamColorMode", 1);
}

// The flags widened to 64 bits: the old word, with packed bit 26 on.
void PrefUxAccountUpgrade3(void*, const void* oldData, void* newData, CTempHeap*) {
    // The field's type changed, so the match by name and type does not carry it over. Old flags
    // 0x1 become 0x04000001.
    const uint32_t old = Get<uint32_t>(PREF_PACK_UX_ACCOUNT_V2, oldData, "flags");
    Set<uint64_t>(PREF_PACK_UX_ACCOUNT_V3, newData, "flags", uint64_t{old | 1u << 26});
}

// A world-map filter of 31 was stored by mistake: no filter.
void PrefUxAccountUpgrade7(void*, const void* oldData, void* newData, CTempHeap*) {
    if (Get<uint16_t>(PREF_PACK_UX_ACCOUNT_V6, oldData, "worldMapFilterBits") == 31)
        Set<uint16_t>(PREF_PACK_UX_ACCOUNT_V6, newData, "worldMapFilterBits", 0);
}

void PrefUxAccountUpgrade9(void*, const void*, void* newData, CTempHeap*) {
    const PackFieldDef* s = PREF_PACK_UX_ACCOUNT_V9;
    // Starts from the flags already carried into the new record, so the other bits survive; the
    // two bits add 0x22.
    Set<uint64_t>(s, newData, "flags", Get<uint64_t>(s, newData, "flags") | Bit(1) | Bit(5));
    Set<uint8_t>(s, newData, "cameraDollySensitivity", 0);
    Set<uint8_t>(s, newData, "cameraFov", 50);
    Set<uint8_t>(s, newData, "cameraShiftVertical", 2);
    // Version 8 already had this field; its carried value is replaced.
    Set<uint8_t>(s, newData, "cameraOcclusionDetection", 1);
}

// The shifts took finer steps: the horizontal one from a 0-6 code centred
// on 3 to -20..20 stored plus 20, the vertical one ten times finer.
void PrefUxAccountUpgrade10(void*, const void* oldData, void* newData, CTempHeap*) {
    const PackFieldDef* s = PREF_PACK_UX_ACCOUNT_V10;
    const int shift = Get<uint8_t>(PREF_PACK_UX_ACCOUNT_V9, oldData, "cameraShift");
    // Code 3 gives 0 and is stored as 20, 0 gives -18 and 2, 6 gives 18 and 38. The clamp keeps
    // larger codes within 0 to 40 as stored.
    Set<uint8_t>(s, newData, "cameraShift", static_cast<uint8_t>(std::clamp((shift - 3) * 6, -20, 20) + 20));
    const unsigned vertical = Get<uint8_t>(PREF_PACK_UX_ACCOUNT_V9, oldData, "cameraShiftVertical");
    // The 2 set by the step to version 9 becomes 20 here; 4 and above give 40.
    Set<uint8_t>(s, newData, "cameraShiftVertical", static_cast<uint8_t>(std::min(vertical * 10, 40u)));
    Set<uint8_t>(s, newData, "cameraShiftVerticalNear", 24);
}

void PrefUxAccountUpgrade11(void*, const void*, void* newData, CTempHeap*) {
    const PackFieldDef* s = PREF_PACK_UX_ACCOUNT_V10;
    // Bit 39 exists only because the flags have been 64 bits wide since version 3.
    Set<uint64_t>(s, newData, "flags", Get<uint64_t>(s, newData, "flags") | Bit(39));
}

// The bag state widened to 16 bits.
void PrefUxCharUpgrade1(void*, const void* oldData, void* newData, CTempHeap*) {
    // The cast holds only while PrefPackUxChar is the layout of version 1.
    static_cast<PrefPackUxChar*>(newData)->inventoryBagState =
        Get<uint8_t>(PREF_PACK_UX_CHAR_V0, oldData, "inventoryBagState");
}

void PrefUxLocalUpgrade1(void*, const void*, void* newData, CTempHeap*) {
    Set<uint8_t>(PREF_PACK_UX_LOCAL_V1, newData, "uiScale", 1);
}

void PrefUxLocalUpgrade3(void*, const void*, void* newData, CTempHeap* heap) {
    const PackFieldDef* s = PREF_PACK_UX_LOCAL_V3;
    // One zero code unit is an empty string. The record keeps the pointer, so the heap must
    // outlive its use.
    auto* empty = static_cast<char16_t*>(heap->AllocZero(sizeof(char16_t)));
    // Replaces a provider carried over from version 2 as well.
    Set<const char16_t*>(s, newData, "provider", empty);
    Set<uint8_t>(s, newData, "achievementSortOrder", 0);
    Set<uint8_t>(s, newData, "achWatchListSortOrder", 0);
}

void PrefUxLocalUpgrade4(void*, const void*, void* newData, CTempHeap* heap) {
    const PackFieldDef* s = PREF_PACK_UX_LOCAL_V4;
    auto* empty = static_cast<char*>(heap->AllocZero(1));
    Set<const char*>(s, newData, "cligateName", empty);
    Set<uint8_t>(s, newData, "varaDatacenter", 0);
}

void PrefUxLocalUpgrade5(void*, const void*, void* newData, CTempHeap*) {
    // A fixed start value; the account record's streamingMode of version 8 is not consulted.
    Set<uint8_t>(PREF_PACK_UX_LOCAL_V5, newData, "streamingMode", 1);
}
