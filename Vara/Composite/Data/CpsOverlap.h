#pragma once
// The hide rules of a composited character: every component type has a hide
// bit, four types an overlap bit too. The components' hide flags, combined in
// a fixed order, decide which pieces show and which atlas regions are
// repainted.

#include <cstdint>

#include "Vara/Composite/Data/CpsData.h"

// Component types 0 to 14: chest, feet, hands and legs skin, beard, face,
// hair, ears, then the seven equipment pieces.
constexpr unsigned COMPOSITE_COMPONENT_TYPES = 15;
constexpr unsigned COMPOSITE_TYPE_NONE = 15;
constexpr unsigned COMPOSITE_HIDE_BITS = 18;
constexpr unsigned COMPOSITE_NO_BIT = 32;

// H(type) and O(type); COMPOSITE_NO_BIT for types past 14 and types without
// an overlap.
unsigned CompositeHideBit(unsigned type);
unsigned CompositeOverlapBit(unsigned type);
// The hide mask of a character with one component (or null) per type: a
// component hidden by those before it in the order adds none of its bits.
uint32_t CompositeCombinedHideMask(const PackCompositeFileDataV18* const components[COMPOSITE_COMPONENT_TYPES]);
bool CompositeShowBase(unsigned type, uint32_t mask);
bool CompositeShowOverlap(unsigned type, uint32_t mask);
// The component types (bit t for type t) whose pieces the hide bits touch.
uint32_t CompositeTypesTouchedByHideBits(uint32_t hideFlags);
