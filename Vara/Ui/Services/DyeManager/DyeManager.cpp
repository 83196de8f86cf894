/*
 * Maps dyeable slots to equipment slots and back, finds dye and palette records in the content and
 * computes the colour of a dye's swatch. Nothing is cached: each lookup asks the content context
 * again. A missing context or record comes back as null, or as grey for the swatch, and a slot
 * without a mapping as the slot count of the other side.
 */
#include "Vara/Ui/Services/DyeManager/DyeManager.h"

#include <iterator>

#include "Core/Basics/DataCheck.h"
#include "Core/Basics/StrGuid.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Composite/Data/CpsColor.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"

namespace Ui {
namespace {

// The equipment slot of each dyeable slot below the outfit.
constexpr uint32_t DYE_EQUIP_SLOTS[CHAR_DYEABLE_SLOT_OUTFIT] = {5, 7, 2, 4, 6, 3, 17, 14, 16, 18, 15, 45, 47, 42, 44, 46, 43};
constexpr char DYE_PALETTE_GUID[] = "DC5AE3F8-0D44-4202-9751-2C55D97F9FEF";

}  // namespace

uint32_t DyeDyeableSlotToEquipSlot(uint32_t dyeableSlot) {
    return dyeableSlot < std::size(DYE_EQUIP_SLOTS) ? DYE_EQUIP_SLOTS[dyeableSlot] : CHAR_EQUIP_SLOTS;
}

uint32_t DyeEquipSlotToDyeableSlot(uint32_t equipSlot) {
    // The table's values all differ, so this reverses the lookup above: equipment slot 17 is found
    // at index 6, and 6 maps back to 17.
    for (uint32_t slot = 0; slot < std::size(DYE_EQUIP_SLOTS); ++slot)
        if (DYE_EQUIP_SLOTS[slot] == equipSlot)
            return slot;
    return CHAR_DYEABLE_SLOTS;
}

bool DyeIsEquipSlotDyeable(uint32_t equipSlot) { return DyeEquipSlotToDyeableSlot(equipSlot) < CHAR_DYEABLE_SLOT_OUTFIT; }

uint32_t DyeColorSlotToChannel(uint32_t slot) {
    if (!DATA_CHECK_OK(slot < DYE_COLOR_SLOTS, "No valid case for switch variable 'slot'"))
        return 0;
    return slot;
}

uint32_t DyeMaterialFromChannelMode(uint32_t mode) {
    if (!DATA_CHECK_OK(mode < 3, "No valid case for switch variable 'material'"))
        return 3;
    return mode + 1;
}

uint32_t DyeGetFlagImage(uint32_t flags) { return flags & 0x4 ? DYE_FLAG_IMAGE_SET : DYE_FLAG_IMAGE_CLEAR; }

// Takes bits 1 and 2: 0x6 gives 3, 0x4 gives 2. DyeGetFlagImage tests bit 2 as well, so groups 2
// and 3 have the set image.
uint32_t DyeGetFlagGroup(uint32_t flags) { return flags >> 1 & 0x3; }

const void* DyeFind(uint32_t dyeId) {
    const Content::CContext* content = ContentContext();
    return dyeId && content ? content->FindByDataId(DYE_CONTENT_TYPE, dyeId) : nullptr;
}

// Null gives 0, the id for which DyeFind returns null.
uint32_t DyeGetId(const void* dye) { return dye ? CharClient::ProgressContentId(dye) : 0; }

const void* DyeGetPalette() {
    const Content::CContext* content = ContentContext();
    Guid guid;
    if (!content || !GuidFromStr(DYE_PALETTE_GUID, &guid))
        return nullptr;
    return content->FindByGuid(guid);
}

uint32_t DyeGetSwatchColor(const void* dye) {
    const void* palette = DyeGetPalette();
    const uint8_t* base =
        palette ? ContentArenaRange(ContentArenaOffsetOf(palette) + ContentSchema::DYE_BASE_RGB, 3) : nullptr;
    if (!DATA_CHECK_OK(base, "palette") || !DATA_CHECK_OK(dye, "dye != NULL"))
        return DYE_SWATCH_GREY;
    const CharColorShift shift = DyeColorGetMaterialShift(dye, 1);
    // The initialisers are positional, so their order has to follow the members of CompositeColor.
    const CompositeColor color{shift.brightness, shift.contrast, shift.hue, shift.saturation, shift.lightness};
    uint8_t rgb[3];
    CompositeColorTransform(rgb, base, color);
    // Bytes 0x12, 0x34, 0x56 pack to 0xFF123456.
    return 0xFF000000u | uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2];
}

CharColorShift DyeGetMaterialShift(const void* dye, uint32_t material) { return DyeColorGetMaterialShift(dye, material); }

}  // namespace Ui
