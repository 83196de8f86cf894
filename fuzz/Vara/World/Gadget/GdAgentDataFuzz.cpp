// Arbitrary agent data for gadgets of every kind and an attack target: the
// input is a run of blocks, each an agent byte (which of the gadgets, or
// the attack target), a length byte and that many bytes (the code first).
// Whatever the blocks say, the gadgets stay consistent and go cleanly.

#include <algorithm>

#include "fuzz/FuzzSeeds.h"
#include "fuzz/Vara/World/Gadget/GdFuzzGadgets.h"
#include "fuzz/Vara/World/WldFuzzFamily.h"

namespace {

WldFuzz::CFamily s_family;

void MakeSeeds(CFuzzSeeds& seeds) {
    const float health[] = {30, 0, 2, 40};
    FuzzBytes block = {10, 17, 124};
    const auto* h = reinterpret_cast<const uint8_t*>(health);
    block.insert(block.end(), h, h + 16);
    seeds.Add(WldFuzz::Concat({block, {1, 2, 113, 1}, {1, 7, 115, 1, 0, 0, 0, 1, 1}, {7, 2, 133, 3},
                               {10, 2, 135, 4}, {16, 2, 136, 0}, {0, 1, 107}, {0, 9, 137, 0, 0, 0x10, 0, 0, 0, 0, 0}}));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    GdFuzz::Startup();
    WldFuzz::StartFamily(&s_family, 605, 639);
    chartest::AgentsStart();
    FuzzSeedsIfAsked(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    GdFuzz::MakeGadgets();
    constexpr uint32_t kinds = sizeof GdFuzz::TYPES / sizeof *GdFuzz::TYPES;
    for (size_t at = 0; at + 2 <= size;) {
        const uint32_t which = data[at] % (kinds + 1);
        const size_t length = std::min<size_t>(data[at + 1], size - at - 2);
        const uint32_t agentId = which == kinds ? GdFuzz::TARGET_AGENT : GdFuzz::FIRST_AGENT + which;
        if (length && length <= AGENT_BEHAVIOR_MAX_BYTES)
            (void)chartest::PostEvent(agentId, 0, data + at + 2, static_cast<uint32_t>(length));
        at += 2 + length;
    }
    GdFuzz::CheckAndClear();
    return 0;
}
