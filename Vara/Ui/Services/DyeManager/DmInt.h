#pragma once
// The dye manager's defaults: the no-dye value (the dye that configuration
// entry 146 names) and dye ids resolved to their records.

#include <cstdint>

namespace Ui {

constexpr uint32_t DM_CONFIG_DEFAULT_DYE = 146;

// The default dye; null when the content has none.
const void* DmIntGetDefaultDye();
uint32_t DmIntGetDefaultDyeId();
// Each id to its record (null when absent).
void DmIntResolveDyes(const void* out[4], const uint32_t ids[4]);

}  // namespace Ui
