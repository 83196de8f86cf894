#pragma once
// Helpers on dye records, the dye palette and the dyeable equipment slots,
// shared by the dye manager, its layout and the panels that show dyes.
//
// A dye record (content type 8, found by data id) holds its colour shift
// per material like a dye colour; the palette record holds the base colour
// that a dye's swatch shifts. The dyeable slots are the 17 equipment pieces
// (0-5 the six armour pieces), the outfit (17) and the wardrobe skin (18).

#include <cstdint>

#include "Vara/Char/CharCreation.h"

namespace Ui {

constexpr uint32_t DYE_CONTENT_TYPE = 8;
constexpr uint32_t CHAR_EQUIP_SLOTS = 60;
constexpr uint32_t CHAR_DYEABLE_SLOTS = 19;
constexpr uint32_t CHAR_DYEABLE_SLOT_OUTFIT = 17;
constexpr uint32_t CHAR_DYEABLE_SLOT_WARDROBE_SKIN = 18;
constexpr uint32_t DYE_COLOR_SLOTS = 4;
constexpr uint32_t DYE_FLAG_IMAGE_SET = 0x010309F8;
constexpr uint32_t DYE_FLAG_IMAGE_CLEAR = 0x010309F9;
// The swatch of a dye whose palette or record is missing.
constexpr uint32_t DYE_SWATCH_GREY = 0xFF808080;

// The equipment slot of a dyeable slot (CHAR_EQUIP_SLOTS for 17, 18 and
// past the end) and back (CHAR_DYEABLE_SLOTS for slots that take no dye).
uint32_t DyeDyeableSlotToEquipSlot(uint32_t dyeableSlot);
uint32_t DyeEquipSlotToDyeableSlot(uint32_t equipSlot);
bool DyeIsEquipSlotDyeable(uint32_t equipSlot);
// Colour slot 0-3 to composite channel 0-3; another value is logged and gives 0.
uint32_t DyeColorSlotToChannel(uint32_t slot);
// Composite channel mode 0-2 to dye material 1-3; another value is logged and gives 3.
uint32_t DyeMaterialFromChannelMode(uint32_t mode);
uint32_t DyeGetFlagImage(uint32_t flags);
uint32_t DyeGetFlagGroup(uint32_t flags);

// The dye record of an id, or null.
const void* DyeFind(uint32_t dyeId);
uint32_t DyeGetId(const void* dye);
const void* DyeGetPalette();
// The palette's base colour shifted by the dye's material-1 shift, as
// 0xAARRGGBB with alpha 255; grey without a palette or a dye (logged).
uint32_t DyeGetSwatchColor(const void* dye);
CharColorShift DyeGetMaterialShift(const void* dye, uint32_t material);

}  // namespace Ui
