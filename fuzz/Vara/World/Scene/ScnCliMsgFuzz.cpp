// Arbitrary spoken lines (message 944) through the world dispatcher: any
// kind, flags, duration and chatter line type is paced or passed without an
// assertion.

#include "Vara/World/Scene/ScnCliContext.h"
#include "fuzz/Vara/World/WldFuzzFamily.h"

namespace {

WldFuzz::CFamily s_family;

void MakeSeeds(CFuzzSeeds& seeds) {
    using WldFuzz::Step;
    const uint8_t id = s_family.Selector(944);
    // kind 3, flags 4, voice 40, no second, two keys, duration 1.0, speaker 0,
    // position, text, speaker name, line type 7, 4, 0.
    FuzzBytes body = {3, 4, 40, 0};
    body.insert(body.end(), 16, 0);
    body.insert(body.end(), {0, 0, 0x80, 0x3F, 0});
    body.insert(body.end(), 16, 0);
    body.insert(body.end(), {0x01, 0x01, 0x01, 0x00, 0, 0, 0x02, 0x01, 0x01, 0x00, 0, 0, 7, 4, 0});
    seeds.Add(Step(id, body));
    body[0] = 0;
    body[body.size() - 3] = 0xCA;  // a line type past the table (202, two bytes)
    body.insert(body.end() - 2, 0x01);
    seeds.Add(WldFuzz::Concat({Step(id, body), Step(id, body)}));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    WldFuzz::StartFamily(&s_family, 944, 944);
    FuzzSeedsIfAsked(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WldFuzz::RunFamily(s_family, data, size);
    SceneClientContext()->StopVoices();
    return 0;
}
