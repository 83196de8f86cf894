/*
 * Reads the default dye from the configuration table on each call and turns dye ids into records.
 */
#include "Vara/Ui/Services/DyeManager/DmInt.h"

#include "Core/Basics/Assert.h"

#include "Vara/Ui/Services/DyeManager/DyeManager.h"
#include "Vara/World/Config/CfgTable.h"

namespace Ui {

const void* DmIntGetDefaultDye() {
    // Until the table is built the answer is null, so callers asking early must expect no default
    // dye.
    return CfgTableIsBuilt() ? CfgTableGetRecord(DM_CONFIG_DEFAULT_DYE, DYE_CONTENT_TYPE) : nullptr;
}

uint32_t DmIntGetDefaultDyeId() { return DyeGetId(DmIntGetDefaultDye()); }

uint32_t DmIntGetWardrobeSkinDefaultDyeId(uint32_t skinId, uint32_t colorSlot) {
    ASSERTMSG(colorSlot < 2, "colorSlot < ConstItem::COLOR_SLOT_3");
    return skinId ? DmIntGetDefaultDyeId() : 0;
}

void DmIntResolveDyes(const void* out[4], const uint32_t ids[4]) {
    for (unsigned i = 0; i < 4; ++i)
        out[i] = DyeFind(ids[i]);
}

}  // namespace Ui
