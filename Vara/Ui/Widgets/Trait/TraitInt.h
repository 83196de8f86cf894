#pragma once
// What the trait displays share: the artwork of a trait line by its type.
//
// Client context thread only.

#include <cstdint>

namespace Ui {

// The archive file id of the trait line type's artwork; 0 for a type that
// has none (content data: nothing is drawn, no assertion).
uint32_t TraitIntGetLineImage(uint32_t lineType);

}  // namespace Ui
