#include "Vara/Ui/Services/DyeManager/DmInt.h"

#include "Vara/Ui/Services/DyeManager/DyeManager.h"
#include "Vara/World/Config/CfgTable.h"

namespace Ui {

const void* DmIntGetDefaultDye() {
    return CfgTableIsBuilt() ? CfgTableGetRecord(DM_CONFIG_DEFAULT_DYE, DYE_CONTENT_TYPE) : nullptr;
}

uint32_t DmIntGetDefaultDyeId() { return DyeGetId(DmIntGetDefaultDye()); }

void DmIntResolveDyes(const void* out[4], const uint32_t ids[4]) {
    for (unsigned i = 0; i < 4; ++i)
        out[i] = DyeFind(ids[i]);
}

}  // namespace Ui
