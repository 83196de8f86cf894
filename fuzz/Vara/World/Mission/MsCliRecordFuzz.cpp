// Arbitrary bytes as a character record from the game server. The reader
// must answer with a current record or an empty one, never both halves; an
// upgraded record carries the CRC of its bytes, and reading the result again
// gives it back unchanged.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Core/Basics/Bytes.h"
#include "Vara/World/Mission/MsCliRecord.h"
#include "fuzz/FuzzSeeds.h"
#include "fuzz/Vara/World/WldFuzzSupport.h"

namespace {

FuzzBytes Seed(uint8_t version, uint32_t bytes) {
    FuzzBytes record(bytes);
    record[0] = version;
    for (uint32_t i = 1; i < bytes; ++i)
        record[i] = static_cast<uint8_t>(i * 7);
    return record;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        seeds.Add(Seed(7, 153));
        seeds.Add(Seed(8, 153));
        seeds.Add(Seed(9, 153));
        seeds.Add(Seed(10, 157));
        seeds.Add(Seed(11, 159));
        seeds.Add(Seed(6, 153));
    });
    WldFuzz::StartContent();
    WldFuzz::PropContextForProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFF)
        return 0;
    uint8_t out[MS_CHAR_RECORD_BYTES];
    if (!MissionCliReadCharacterRecord(static_cast<uint32_t>(size), data, out)) {
        if (out[0] != MS_CHAR_RECORD_EMPTY)
            std::abort();
        for (uint32_t i = 1; i < MS_CHAR_RECORD_BYTES; ++i)
            if (out[i])
                std::abort();
        return 0;
    }
    if (out[0] != MS_CHAR_RECORD_VERSION)
        std::abort();
    if (data[0] != MS_CHAR_RECORD_VERSION &&
        BytesLoadLe32(out + MS_CHAR_RECORD_CRC) != MissionCliCharacterRecordCrc(out))
        std::abort();
    uint8_t again[MS_CHAR_RECORD_BYTES];
    if (!MissionCliReadCharacterRecord(MS_CHAR_RECORD_BYTES, out, again) || std::memcmp(out, again, sizeof out))
        std::abort();
    return 0;
}
