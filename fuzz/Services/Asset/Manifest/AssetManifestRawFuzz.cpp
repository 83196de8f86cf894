// A downloaded raw manifest through its conversion to the stored 'MFST'
// pack file, as the launcher takes it: a manifest that converts answers
// every record lookup with the first record of that base id in the raw
// list, before and after the pack is written and read back.
//
// Input: byte 0 bit 0 set: the records of a real build's size (more than
// the minimum count) follow the input as filler, so that a small input
// reaches the conversion; then the raw manifest (a u32 record count, then
// 12-byte records {baseId, fileId, size}, little-endian).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Core/Basics/Bytes.h"
#include "Core/Platform/Linux/Exe/Error/ExeError.h"
#include "Services/Asset/Manifest/AssetManifest.h"
#include "Services/Packfile/Packfile.h"
#include "fuzz/FuzzSeeds.h"

namespace {

constexpr uint32_t FUZZ_BUILD_ID = 62094;
// Filler records: base ids far above the input's usual ones.
constexpr uint32_t FILLER_BASE_ID = 0x40000000;

const std::vector<uint8_t>& Filler() {
    static const std::vector<uint8_t> s_filler = [] {
        std::vector<uint8_t> bytes(static_cast<size_t>(ASSET_MANIFEST_MIN_RECORDS) * ASSET_MANIFEST_RAW_RECORD_BYTES);
        for (uint32_t i = 0; i < ASSET_MANIFEST_MIN_RECORDS; ++i) {
            BytesStoreLe32(&bytes[12 * static_cast<size_t>(i)], FILLER_BASE_ID + i);
            BytesStoreLe32(&bytes[12 * static_cast<size_t>(i) + 4], 0x100000 + i);
            BytesStoreLe32(&bytes[12 * static_cast<size_t>(i) + 8], 200 + i % 6000);
        }
        return bytes;
    }();
    return s_filler;
}

// The first record of the base id among the raw list's count records.
bool RawFind(const std::vector<uint8_t>& raw, uint32_t count, uint32_t baseId, uint32_t* fileId, uint32_t* size) {
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* record = &raw[4 + 12 * static_cast<size_t>(i)];
        if (BytesLoadLe32(record) == baseId) {
            *fileId = BytesLoadLe32(record + 4);
            *size = BytesLoadLe32(record + 8);
            return true;
        }
    }
    *fileId = *size = 0;
    return false;
}

// Every lookup of the probe base ids agrees with the raw list.
void CheckLookups(IPackFile* pack, const std::vector<uint8_t>& raw, uint32_t count, const std::vector<uint32_t>& probes) {
    if (AssetManifestGetBuildId(pack) != FUZZ_BUILD_ID)
        abort();
    for (uint32_t baseId : probes) {
        uint32_t fileId = 1, size = 1, rawFileId = 0, rawSize = 0;
        const bool found = AssetManifestFindRecord(pack, baseId, &fileId, &size);
        if (found != RawFind(raw, count, baseId, &rawFileId, &rawSize) || fileId != rawFileId || size != rawSize)
            abort();
    }
}

// Seed: the form byte, the count, then the records.
FuzzBytes Seed(uint8_t form, uint32_t count, std::initializer_list<uint32_t> fields) {
    FuzzBytes out(5);
    out[0] = form;
    BytesStoreLe32(&out[1], count);
    for (uint32_t field : fields) {
        const size_t at = out.size();
        out.resize(at + 4);
        BytesStoreLe32(&out[at], field);
    }
    return out;
}

}  // namespace

// An assertion is a finding: abort, so that the fuzzer keeps the input.
// Seeds, built from the raw form's layout (the content server's own answer;
// nothing in the project writes it): a build's list ahead of the filler
// (the root manifest, manifests and content files as the content server
// tool lays out its builds, a base id listed twice), a list whose count
// matches exactly, one record short, exactly the minimum, a count that
// wraps in 32 bits, and trailing bytes after the records.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        constexpr uint32_t MIN = ASSET_MANIFEST_MIN_RECORDS;
        seeds.Add(Seed(1, MIN + 6,
                       {0x2e, 0x51005, 906, 0x4400, 0x104400, 1400, 0x4401, 0x104401, 1376, 300001, 0x1493e1, 2119,
                        300002, 0x1493e2, 4031, 0x4400, 0x999, 1}));
        seeds.Add(Seed(1, MIN + 1, {7, 8, 9}));
        seeds.Add(Seed(1, MIN + 3, {1, 2, 3, 4, 5, 6, 7, 8}));
        seeds.Add(Seed(0, MIN, {}));
        seeds.Add(Seed(1, 0x15555556u, {1, 2, 3}));
        seeds.Add(Seed(1, MIN + 2, {10, 11, 12, 13, 14, 15, 0xeeeeeeee}));
    });
    ErrorSetHandler(
        [](ErrorRecord* record) -> bool {
            std::fprintf(stderr, "%s:%u: %s\n", record->GetFile(), record->GetLine(), record->GetText());
            __builtin_trap();
        },
        nullptr, 0, 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (4u << 20))
        return 0;
    std::vector<uint8_t> raw(data + 1, data + size);
    if (data[0] & 1)
        raw.insert(raw.end(), Filler().begin(), Filler().end());
    IPackFile* pack = AssetManifestFromRaw(raw.data(), static_cast<uint32_t>(raw.size()), FUZZ_BUILD_ID);
    if (!pack)
        return 0;
    // Converted: the count fits the bytes and is above the minimum.
    const uint32_t count = BytesLoadLe32(raw.data());
    if (count <= ASSET_MANIFEST_MIN_RECORDS || 4 + uint64_t{count} * ASSET_MANIFEST_RAW_RECORD_BYTES > raw.size())
        abort();
    // Probes: the input's own first records, a filler record and an absent id.
    std::vector<uint32_t> probes = {FILLER_BASE_ID + 3, 0xfffffffe};
    for (uint32_t i = 0; i < 8 && 4 + 12 * (uint64_t{i} + 1) <= size - 1; ++i)
        probes.push_back(BytesLoadLe32(&raw[4 + 12 * i]));
    // Written before any lookup: a locked chunk holds raw pointers.
    TArray<uint8_t> stored;
    if (!pack->WriteToBuffer(&stored, PACK_BITNESS_DEFAULT))
        abort();
    CheckLookups(pack, raw, count, probes);
    pack->Release();
    IPackFile* read = PackFileCreate(0, stored.Count(), stored.Data());
    if (!read || read->GetType() != ASSET_MANIFEST_FILE_TYPE || !AssetManifestRegisterChunk(read))
        abort();
    CheckLookups(read, raw, count, probes);
    read->Release();
    return 0;
}
