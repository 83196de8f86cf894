// The instance constants.

#include "Vara/World/Instance/InsConst.h"

#include "Core/Basics/DataCheck.h"

namespace InstanceClient {

const InsScaleEntry* InsFindScaleDef(uint32_t level) {
    unsigned count = 0;
    const InsScaleEntry* entries = InstanceClientGetWorld()->GetInfiniteDungeonScales(&count);
    for (unsigned i = 0; entries && i < count; ++i)
        if (entries[i].level >= level)
            return &entries[i];
    DATA_CHECK_OK(false, "infinite dungeon: no scale entry for level %u", level);
    return nullptr;
}

uint32_t InsMapAliasCount(const InsMapAlias& alias) {
    DATA_CHECK(alias.type == MAP_ALIAS_TYPE_LIST, 0, "map alias of type %u lists no maps", alias.type);
    return alias.maps ? alias.count : 0;
}

uint32_t InsMapAliasGetMap(const InsMapAlias& alias, uint32_t index) {
    const uint32_t count = InsMapAliasCount(alias);
    DATA_CHECK(index < count, 0, "map alias: map %u of %u", index, count);
    return alias.maps[index];
}

}  // namespace InstanceClient
