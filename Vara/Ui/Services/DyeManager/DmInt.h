#pragma once
// The dye manager's defaults: the no-dye value (the dye that configuration
// entry 146 names) and dye ids resolved to their records.

#include <cstdint>

namespace Ui {

constexpr uint32_t DM_CONFIG_DEFAULT_DYE = 146;

// The default dye; null when the content has none.
const void* DmIntGetDefaultDye();
uint32_t DmIntGetDefaultDyeId();
// The wardrobe skin's own dye of colour slot 0 or 1: 0 without a skin, else
// the default dye (the wardrobe's skin records keep no dyes of their own).
uint32_t DmIntGetWardrobeSkinDefaultDyeId(uint32_t skinId, uint32_t colorSlot);
// Each id to its record (null when absent).
void DmIntResolveDyes(const void* out[4], const uint32_t ids[4]);

}  // namespace Ui
