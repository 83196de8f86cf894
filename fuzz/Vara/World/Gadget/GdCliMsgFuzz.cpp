// Arbitrary runs of gadget messages (605-639) through the world dispatcher
// against a gadget of every kind: whatever the server sends, the gadgets
// stay consistent, the lists built over several messages stay bounded and
// everything goes cleanly.

#include "Vara/World/Gadget/GdCliMsg.h"
#include "fuzz/Vara/World/Gadget/GdFuzzGadgets.h"
#include "fuzz/Vara/World/WldFuzzFamily.h"

namespace {

WldFuzz::CFamily s_family;

void MakeSeeds(CFuzzSeeds& seeds) {
    using WldFuzz::Step;
    const WldFuzz::CFamily& f = s_family;
    seeds.Add(WldFuzz::Concat({Step(f.Selector(614), {0, 0, 0x80, 0x3F, 0, 0, 0, 0x40}),
                               Step(f.Selector(614), {0, 0, 0x40, 0x40, 0, 0, 0, 0x40}),
                               Step(f.Selector(614), {0, 0, 0x40, 0x40, 0, 0, 0x80, 0x40}),
                               Step(f.Selector(615), {101, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x3F}),
                               Step(f.Selector(606), {100, 1}), Step(f.Selector(639), {100, 4}),
                               Step(f.Selector(633), {1, 9, 2, 3}), Step(f.Selector(634), {110, 1}),
                               Step(f.Selector(629), {1, 'A', 0, 0, 0, 3, 255}), Step(f.Selector(638), {114, 'x', 0, 0, 0})}));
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
    WldFuzz::RunFamily(s_family, data, size);
    if (GdCliMsgPendingCorners() > GD_MSG_PENDING_MAX || GdCliMsgPendingEffects() > GD_MSG_PENDING_MAX)
        std::abort();
    GdFuzz::CheckAndClear();
    return 0;
}
