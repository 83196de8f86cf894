// Arbitrary wide text read as a world state, then written out.

#include "Services/WorldState/WorldState.h"
#include "fuzz/FuzzSeeds.h"

#include <string>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// Seeds: the writer's text of a full and of a sparse state.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        WorldStateClear();
        WorldStateSetCameraPos({1.5f, -2.0f, 300.25f});
        WorldStateSetFps(60);
        WorldStateSetMapId(1042);
        WorldStateSetMapName(u"North \"Gate\" <&> Harbor's");
        WorldStateSetMapTimeOfDay(0.75f);
        WorldStateSetPlayerVelocity({0, 1e-3f, -7});
        Guid guid{};
        guid.data1 = 0x12345678;
        WorldStateSetMapGuid(guid);
        seeds.Add(FuzzWide(WorldStateToXml(WORLDSTATE_ALL)));
        WorldStateClear();
        WorldStateSetTriangles(12);
        seeds.Add(FuzzWide(WorldStateToXml(WORLDSTATE_ALL)));
        WorldStateClear();
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char16_t> text(size / 2 + 1, 0);
    std::memcpy(text.data(), data, size / 2 * 2);
    WorldStateFromText(WorldStateGet(), text.data());
    WorldStateToXml(WORLDSTATE_ALL);
    return 0;
}
