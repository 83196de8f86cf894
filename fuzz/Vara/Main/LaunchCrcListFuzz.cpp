// Arbitrary bytes as the checksum list the verifier downloads: a list that
// opens must hold records that lie inside its own copy; one that does not
// open is refused without reading outside the bytes.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Core/Collections/Array.h"
#include "Vara/Main/Launch/LaunchCrcList.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

FuzzBytes Written(uint32_t count) {
    std::vector<LaunchCrcRecord> records;
    for (uint32_t i = 0; i < count; ++i)
        records.push_back({0x1000 + i, 0x101000 + i, 100 + i * 7, 0x9e3779b9u * (i + 1)});
    TArray<uint8_t> bytes;
    LaunchCrcListWrite(records.data(), count, &bytes);
    return FuzzBytes(bytes.begin(), bytes.end());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TestPlatformStartup();
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        seeds.Add(Written(0));
        seeds.Add(Written(1));
        seeds.Add(Written(40));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x100000)
        return 0;
    LaunchCrcList list;
    if (LaunchCrcListOpen(data, static_cast<uint32_t>(size), &list) != LAUNCH_CRC_LIST_OK) {
        if (list.pack || list.records || list.count)
            __builtin_trap();
        return 0;
    }
    // Every record is read, as the verifier's map does.
    uint32_t sum = 0;
    for (uint32_t i = 0; i < list.count; ++i)
        sum += list.records[i].baseId ^ list.records[i].fileId ^ list.records[i].size ^ list.records[i].crc;
    LaunchCrcListClose(&list);
    return static_cast<int>(sum & 0);
}
