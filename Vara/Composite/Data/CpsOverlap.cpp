// The hide rules.

#include "Vara/Composite/Data/CpsOverlap.h"

namespace {

// Indexed by component type: type 8 has hide bit 3 and type 10 has hide bit 4.
constexpr uint8_t HIDE_BIT[COMPOSITE_COMPONENT_TYPES] = {11, 12, 13, 14, 17, 9, 10, 15, 3, 0, 4, 6, 1, 7, 8};
// Type 8 has overlap bit 2 and type 10 has bit 5. The entries of 32 equal COMPOSITE_NO_BIT and
// must not reach a shift.
constexpr uint8_t OVERLAP_BIT[COMPOSITE_COMPONENT_TYPES] = {32, 32, 32, 32, 32, 15, 16, 32, 2, 32, 5, 32, 32, 32, 32};
// Equipment first, then the head, then the body skins.
constexpr uint8_t COMBINE_ORDER[COMPOSITE_COMPONENT_TYPES] = {9, 12, 8, 10, 11, 14, 13, 5, 6, 7, 4, 0, 1, 2, 3};
// The type whose pieces hide bit i hides.
constexpr uint8_t TOUCHED_TYPE[COMPOSITE_HIDE_BITS] = {9, 12, 8, 8, 10, 10, 11, 13, 14, 5, 6, 0, 1, 2, 3, 7, 7, 4};

}  // namespace

unsigned CompositeHideBit(unsigned type) { return type < COMPOSITE_COMPONENT_TYPES ? HIDE_BIT[type] : COMPOSITE_NO_BIT; }
unsigned CompositeOverlapBit(unsigned type) {
    return type < COMPOSITE_COMPONENT_TYPES ? OVERLAP_BIT[type] : COMPOSITE_NO_BIT;
}

uint32_t CompositeCombinedHideMask(const PackCompositeFileDataV18* const components[COMPOSITE_COMPONENT_TYPES]) {
    uint32_t mask = 0;
    // The order decides the result: if type 9 sets bit 3, type 8 is skipped and its flags add
    // nothing. A later component may still hide an earlier one, whose flags then stay in the mask.
    for (const uint8_t type : COMBINE_ORDER) {
        if (mask & (1u << HIDE_BIT[type]))
            continue;
        if (const PackCompositeFileDataV18* component = components[type])
            mask |= component->hideFlags;
    }
    return mask;
}

bool CompositeShowBase(unsigned type, uint32_t mask) {
    const unsigned bit = CompositeHideBit(type);
    // The no-bit test comes first because shifting a 32-bit value by 32 is undefined; a type
    // without a bit counts as shown.
    return bit == COMPOSITE_NO_BIT || !(mask & (1u << bit));
}

bool CompositeShowOverlap(unsigned type, uint32_t mask) {
    const unsigned bit = CompositeOverlapBit(type);
    return bit == COMPOSITE_NO_BIT || !(mask & (1u << bit));
}

uint32_t CompositeTypesTouchedByHideBits(uint32_t hideFlags) {
    uint32_t types = 0;
    for (unsigned i = 0; i < COMPOSITE_HIDE_BITS; ++i) {
        if (hideFlags & (1u << i))
            types |= 1u << TOUCHED_TYPE[i];
    }
    return types;
}
