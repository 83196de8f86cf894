// The default marker definitions and the filter tests.

#include "Vara/World/Marker/MkrConst.h"

#include "Core/Basics/Assert.h"
#include "Vara/World/Mission/MsCliMap.h"

namespace MarkerClient {

namespace {
// Finds the default definition of a client marker type and decides whether a definition hides its
// marker. The client type becomes a content key that the installed finder resolves, and the filter
// tests run in a fixed order where the first that applies decides.
DefaultDefFinder s_findDefault = nullptr;
constexpr uint32_t DEF_FLAG_HIDDEN_IN_INSTANCES = 0x20;
}  // namespace

void SetDefaultDefFinder(DefaultDefFinder finder) { s_findDefault = finder; }

uint32_t DefaultDefKey(uint32_t clientType) {
    return clientType == 17 || clientType == 18 ? DEFAULT_KEY_FALLBACK : clientType;
}

const MarkerDef* GetDefaultMarkerDef(uint32_t clientType, const void* mapDef) {
    ASSERTMSG(clientType <= DEFAULT_DEF_LAST_CLIENT_TYPE, "No valid case for switch variable 'marker'");
    if (clientType > DEFAULT_DEF_LAST_CLIENT_TYPE || !s_findDefault)
        return nullptr;
    // Type 22 on such a map asks for key 120 + 22 - 20 = 122; without a record there it falls back
    // to its own key, 22.
    if (clientType >= 20 && clientType <= 23 && mapDef && MapDefHasFlag24(mapDef))
        if (const MarkerDef* def = s_findDefault(DEFAULT_KEY_OVERRIDE_20 + clientType - 20))
            return def;
    return s_findDefault(DefaultDefKey(clientType));
}

uint32_t MarkerFilterTypeCheck(uint32_t filterType) {
    ASSERTMSG(filterType <= 7, "No valid case for switch variable 'filterType'");
    return filterType;
}

bool MarkerIsFilteredOut(const MarkerDef* def, uint32_t clientType, uint32_t filterType, uint32_t value,
                         uint32_t mapType, bool overrideInstance) {
    if (!def)
        return false;
    if ((def->flags & DEF_FLAG_HIDDEN_IN_INSTANCES) && mapType == 4 && !overrideInstance)
        return true;
    if (MarkerDefHasFilterBit(def, filterType))
        return true;
    // Type 19 skips only the word test below; the instance bit and the filter bit above can still
    // hide it.
    if (clientType == 19)
        return false;
    return def->hasFilterWord && def->filterWord != value;
}

}  // namespace MarkerClient
