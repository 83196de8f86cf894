// Arbitrary runs of the debug-info messages (562-572) through the world
// dispatcher: shapes under any id, lifetime and size, polygons from any
// count of pending points, heat grids, removals of ids never sent, texts.
// After each run the context advances past every lifetime (no timed shape
// stays) and destroys its shapes (none stays).

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Vara/World/Debug/DiCliContext.h"
#include "fuzz/Vara/World/WldFuzzFamily.h"

namespace {

WldFuzz::CFamily s_family;

FuzzBytes Floats(std::initializer_list<float> values) {
    FuzzBytes bytes;
    for (float value : values) {
        uint8_t raw[4];
        std::memcpy(raw, &value, 4);
        bytes.insert(bytes.end(), raw, raw + 4);
    }
    return bytes;
}

FuzzBytes Join(std::initializer_list<FuzzBytes> parts) {
    FuzzBytes all;
    for (const FuzzBytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

void MakeSeeds(CFuzzSeeds& seeds) {
    using WldFuzz::Step;
    const WldFuzz::CFamily& f = s_family;
    const FuzzBytes header = {5, 0xFF, 0x01, 100};
    seeds.Add(WldFuzz::Concat({Step(f.Selector(567), Join({header, Floats({0, 0, 0, 10})})),
                               Step(f.Selector(566), Floats({0, 0, 10, 0, 10, 10, 0, 10})),
                               Step(f.Selector(565), Join({{0, 1, 50}, Floats({0, 20}), {4}})),
                               Step(f.Selector(563), Join({{6, 1, 0}, Floats({0, 0, 0, 50, 5})})),
                               Step(f.Selector(569), {5}), Step(f.Selector(572), {3})}));
    seeds.Add(WldFuzz::Concat({Step(f.Selector(564), Join({Floats({0, 0, 0, 8}), {2, 1}, {4, 0},
                                                            Floats({0.25f, 0.26f, 1, 2})})),
                               Step(f.Selector(562), Join({{0, 1, 10}, Floats({0, 0, 0, 1, 0, 20, 50, 3.14f})}))}));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    WldFuzz::StartFamily(&s_family, 562, 572);
    FuzzSeedsIfAsked(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WldFuzz::RunFamily(s_family, data, size);
    DebugInfoClient::CContext* di = DebugInfoClientContext();
    di->Advance(0x7FFFFFFF);
    if (di->GetTimedShapeCount())
        std::abort();
    di->Advance(0x7FFFFFFF);
    di->DestroyShapes();
    di->SetHeatGrid(nullptr);
    if (di->GetShapeCount() || di->GetMovingShapeCount())
        std::abort();
    return 0;
}
