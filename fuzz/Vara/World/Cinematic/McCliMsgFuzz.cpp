// Arbitrary runs of the map cinematic and floor-changer messages (767-769)
// through the world dispatcher. Afterwards every floor changer has finite
// ends, and a path found between two floors is a chain of changers that
// leads from the first floor to the second.

#include <cmath>
#include <cstdlib>

#include "Vara/World/Cinematic/MapCinematic.h"
#include "Vara/World/Floor/FloorChanger.h"
#include "Vara/World/Layout/MlCliContext.h"
#include "fuzz/Vara/World/WldFuzzFamily.h"

namespace {

WldFuzz::CFamily s_family;

FuzzBytes Float(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return {uint8_t(bits), uint8_t(bits >> 8), uint8_t(bits >> 16), uint8_t(bits >> 24)};
}

FuzzBytes Join(std::initializer_list<FuzzBytes> parts) { return WldFuzz::Concat(parts); }

// A changer between two floors: packed floors, two ends of three floats, a kind byte.
FuzzBytes Changer(uint8_t lower, uint8_t upper, float x, uint8_t kind) {
    return Join({{lower, upper}, Float(x), Float(0), Float(0), Float(x + 50), Float(0), Float(100), {kind}});
}

void MakeSeeds(CFuzzSeeds& seeds) {
    using WldFuzz::Step;
    const WldFuzz::CFamily& f = s_family;
    // Three floors joined by two changers, and a third for another kind.
    const FuzzBytes changers = Join({{3}, Changer(1, 2, 0, 0), Changer(2, 3, 400, 1), Changer(1, 3, 900, 4)});
    // A cinematic of one group with one object, over sector 12, then its replay.
    const FuzzBytes eightZero = {0, 0, 0, 0, 0, 0, 0, 0};
    const FuzzBytes cinematic = Join({{5, 1, 1},
                                      {'g', 0, 0, 0, 1, 2},
                                      eightZero,
                                      eightZero,
                                      {1, 3, 0, 'o', 0, 0, 0},
                                      Float(10),
                                      Float(10),
                                      {1, 12, 0, 2, 0}});
    seeds.Add(Join({Step(f.Selector(769), changers), Step(f.Selector(767), cinematic), Step(f.Selector(768), {5, 0})}));
    seeds.Add(Join({Step(f.Selector(769), changers), Step(f.Selector(769), Join({{1}, Changer(1, 2, 0, 2)}))}));
}

void CheckChain(FloorChanger::CSet* set, uint32_t from, uint32_t to) {
    TArray<const FloorChanger::CFloorChanger*> path;
    if (!set->FindPath({0, 0, 0}, from, {500, 500, 100}, to, &path))
        return;
    uint32_t floor = from;
    for (const FloorChanger::CFloorChanger* changer : path) {
        if (!changer)
            std::abort();
        if (changer->GetLowerFloor() == floor)
            floor = changer->GetUpperFloor();
        else if (changer->GetUpperFloor() == floor)
            floor = changer->GetLowerFloor();
        else
            std::abort();
    }
    if (floor != to)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    WldFuzz::StartFamily(&s_family, 767, 769);
    FuzzSeedsIfAsked(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WldFuzz::RunFamily(s_family, data, size);
    FloorChanger::CSet* set = FloorChangerSet();
    if (!set || set->GetCount() > FloorChanger::MAX_PER_MAP)
        std::abort();
    for (uint32_t i = 0; i < set->GetCount(); ++i) {
        const FloorChanger::CFloorChanger* changer = set->FindFloorChanger(i);
        if (!changer)
            continue;
        const FloorChanger::Vec3 ends[2] = {changer->GetLowerEnd(), changer->GetUpperEnd()};
        for (const FloorChanger::Vec3& end : ends)
            if (!std::isfinite(end.x) || !std::isfinite(end.y) || !std::isfinite(end.z))
                std::abort();
    }
    CheckChain(set, 1, 3);
    CheckChain(set, 3, 1);
    CheckChain(set, 2, 2);
    MapCinematicContext()->OnMapLeave();
    set->Clear();
    return 0;
}
