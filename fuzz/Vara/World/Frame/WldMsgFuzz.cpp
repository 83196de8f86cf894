// Arbitrary bytes as a run of world-context server messages through the
// world dispatcher: each step is a selector byte (the registered message it
// names), a length byte and that many wire bytes of the message's body.
// Whatever the bodies say, every handler takes the message (dropping what
// does not hold together) and the contexts keep their bounds.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Core/Collections/Array.h"
#include "Core/Common/Prop.h"
#include "Engine/Text/Text.h"
#include "Services/Msg/MsgConn.h"
#include "Services/Msg/MsgPack.h"
#include "Vara/Content/Content.h"
#include "Vara/World/Frame/WldMsg.h"
#include "Vara/World/Frame/WldStartup.h"
#include "Vara/World/Sector/SctCliContext.h"
#include "Vara/World/TimeOfDay/TimeOfDayCli.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

constexpr uint16_t IDS[] = {952, 953, 954, 966};

FuzzBytes Step(uint8_t selector, const FuzzBytes& body) {
    FuzzBytes step = {selector, static_cast<uint8_t>(body.size())};
    step.insert(step.end(), body.begin(), body.end());
    return step;
}

void MakeSeeds(CFuzzSeeds& seeds) {
    seeds.Add(Step(0, {12}));
    seeds.Add(Step(1, {3, 0, 0x81, 0x01, 0xFF, 0x0F, 7}));
    FuzzBytes run = Step(2, {1, 40});
    const FuzzBytes clock = Step(3, {0x80, 0x80, 0x01, 0, 0, 0x80, 0x3F, 1});
    run.insert(run.end(), clock.begin(), clock.end());
    seeds.Add(run);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked(MakeSeeds);
    TestPlatformStartup();
    MsgStartup();
    TextStartup();
    ContentStartup();
    WldContextsStartup();
    WldMsgsStartup();
    PropContextSet(PropContextCreate(0));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TArray<uint8_t> record;
    uint8_t packed[2 + 256];
    for (size_t at = 0; at + 2 <= size;) {
        const uint16_t id = IDS[data[at] % (sizeof IDS / sizeof *IDS)];
        const size_t length = std::min<size_t>(data[at + 1], size - at - 2);
        std::memcpy(packed, &id, 2);
        std::memcpy(packed + 2, data + at + 2, length);
        at += 2 + length;
        const void* unpacked =
            MsgUnpackFromBuffer(&record, WldMsgGetDef(id), static_cast<uint32_t>(2 + length), packed);
        if (unpacked && !WldMsgDispatch(unpacked))
            std::abort();
    }
    TArray<uint32_t> words;
    SectorClientContext()->GetRevealBits(&words);
    if (words.Count() > SectorClient::CContext::REVEAL_WORDS_MAX)
        std::abort();
    const ContentTimeOfDay time = TimeOfDayClientContext()->GetTimeOfDay();
    if (time.hour > 23 || time.minute > 59 || time.second > 60)
        std::abort();
    return 0;
}
