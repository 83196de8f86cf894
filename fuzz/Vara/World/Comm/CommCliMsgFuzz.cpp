// Arbitrary runs of the communication messages (542-561) through the world
// dispatcher: JSON fragments with and without headers, clipboard lines of
// every kind, developer notices and audio cues. After each run both
// assemblies are within their cap, and a reset leaves them empty.

#include <cstdint>
#include <cstdlib>

#include "Vara/World/Comm/CommCli.h"
#include "fuzz/Vara/World/WldFuzzFamily.h"

namespace {

WldFuzz::CFamily s_family;

FuzzBytes Wide(const char* text) {
    FuzzBytes bytes;
    for (; *text; ++text) {
        bytes.push_back(static_cast<uint8_t>(*text));
        bytes.push_back(0);
    }
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

FuzzBytes Body(uint8_t first, std::initializer_list<FuzzBytes> parts) {
    FuzzBytes body = {first};
    for (const FuzzBytes& part : parts)
        body.insert(body.end(), part.begin(), part.end());
    return body;
}

void MakeSeeds(CFuzzSeeds& seeds) {
    using WldFuzz::Step;
    const WldFuzz::CFamily& f = s_family;
    seeds.Add(WldFuzz::Concat({Step(f.Selector(542), Body(0, {Wide("event"), Wide("{\"a\":")})),
                               Step(f.Selector(543), Body(0, {Wide("1,")})),
                               Step(f.Selector(543), Body(1, {Wide("\"b\":2}")}))}));
    seeds.Add(WldFuzz::Concat({Step(f.Selector(544), Body(0, {Wide("one")})),
                               Step(f.Selector(544), Body(1, {Wide("two")})),
                               Step(f.Selector(544), Body(2, {Wide("three")})),
                               Step(f.Selector(545), {25, 0, 'n', 0, 0, 0}), Step(f.Selector(561), {7, 1, 0, 0, 0, 2, 0, 0, 0})}));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    WldFuzz::StartFamily(&s_family, 542, 561);
    FuzzSeedsIfAsked(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WldFuzz::RunFamily(s_family, data, size);
    const CommStringPair& json = CommGetJsonBuffer();
    if (json.m_header.Length() + json.m_json.Length() > COMM_ASSEMBLY_MAX_CHARS)
        std::abort();
    CommReset();
    if (!CommGetJsonBuffer().m_json.IsEmpty() || CommGetClipboardLines())
        std::abort();
    return 0;
}
