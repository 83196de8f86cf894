// Arbitrary runs of map label messages (199) through the world dispatcher:
// every message is taken, the table never passes its bound, and every id it
// keeps answers a name, a position and lists within the sent maxima.

#include <cstdlib>

#include "Vara/World/MapLabel/MapLabelTable.h"
#include "fuzz/Vara/World/WldFuzzFamily.h"

namespace {

WldFuzz::CFamily s_family;

void MakeSeeds(CFuzzSeeds& seeds) {
    using WldFuzz::Step;
    // Two entries: id 7 "Ab" at (1, 2) with lists {1, 2} and {3}; id 8 "" with none.
    const FuzzBytes two = {2, 7, 'A', 0, 'b', 0, 0, 0, 0, 0, 0x80, 0x3F, 0, 0, 0, 0x40, 2, 1, 2, 1, 3,
                           8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    seeds.Add(WldFuzz::Concat({Step(0, two), Step(0, two)}));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    WldFuzz::StartFamily(&s_family, MAP_LABEL_MSG_ID, MAP_LABEL_MSG_ID);
    FuzzSeedsIfAsked(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WldFuzz::RunFamily(s_family, data, size);
    const CMapLabelTable* table = MapLabelTableGet();
    if (table->Count() > MAP_LABEL_ENTRIES_MAX)
        std::abort();
    TArray<uint32_t> list;
    for (uint32_t id = 0; id < 256; ++id) {
        const char16_t* name = table->GetName(id);
        if (!name != !table->GetPosition(id))
            std::abort();
        table->GetListA(&list, id);
        if (list.Count() > MAP_LABEL_LIST_A_MAX || (!name && list.Count()))
            std::abort();
        table->GetListB(&list, id);
        if (list.Count() > MAP_LABEL_LIST_B_MAX || (!name && list.Count()))
            std::abort();
    }
    return 0;
}
