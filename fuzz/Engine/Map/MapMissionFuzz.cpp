// Arbitrary map files through the Mission module's reader of the 'msn'
// chunk, then every interest point read back. Damaged files give fewer
// points or none, never a crash or an assertion.

#include <cstddef>
#include <cstdint>

#include "Engine/Map/Format/MapWriter.h"
#include "Engine/Map/MapMission.h"
#include "fuzz/FuzzSeeds.h"

namespace {

volatile unsigned s_sink;

// The three points differ in their description: a short one, a null one and one of more than 127
// characters, so a missing text and an overlong text are both in the corpus from the start.
FuzzBytes Seed() {
    static const char16_t longText[] = u"A description that goes on for a while, past what a short field would hold, "
                                       u"and on past one hundred and twenty-seven characters until it must be cut.";
    PackMapInterestPoint points[3] = {
        {{1, 2, 3}, {0, 1, 0}, u"Gate"}, {{4, 5, 6}, {1, 0, 0}, nullptr}, {{7, 8, 9}, {0, 0, -1}, longText}};
    const PackMapMission mission = {3, points};
    CMapWriter writer(1, 0);
    writer.WriteChunk(MAP_CHUNK_MSN, MAP_MSN_VERSION, PACK_MAP_MISSION_V2, &mission);
    TArray<uint8_t> bytes;
    writer.WriteToBuffer(&bytes);
    return FuzzBytes(bytes.begin(), bytes.end());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) { seeds.Add(Seed()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The size is checked first, so the narrowing to 32 bits in the second test loses nothing.
    if (size > 0x1000000 || !PackFileGetType(static_cast<uint32_t>(size), data))
        return 0;
    IPackFile* pack = PackFileCreate(0, static_cast<uint32_t>(size), data);
    if (!pack)
        return 0;
    MapPrepareChunks(pack, 1, u"fuzz.map");
    CMapMission mission;
    mission.Load(pack);
    // The pack goes before any point is read, so the mission has to hold its own copy of
    // everything it hands out below.
    pack->Release();
    unsigned sum = 0;
    for (unsigned i = 0; i < mission.GetInterestPointCount(); ++i) {
        MapInterestPoint point;
        mission.GetInterestPoint(i, &point);
        // The walk stops only at the terminator. Each description must therefore be non-null and
        // terminated, also for a point stored without one.
        for (const char16_t* c = point.description; *c; ++c)
            sum += *c;
    }
    // The volatile store makes the sum count as used, so the compiler can't drop the reads that
    // feed it.
    s_sink = sum;
    return 0;
}
