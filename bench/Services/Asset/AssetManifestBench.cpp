// Reading a stored manifest of 200,000 files, as the client does at start:
// the 'MFST' pack file opened from its bytes, its chunk brought to the
// current version and locked, and every record visited. The floor is a plain
// loop over the same records in the content server's raw form (a count, then
// 12-byte little-endian records) copied into an array of records: what any
// reader of those records must at least do.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Core/Basics/Bytes.h"
#include "Services/Asset/Manifest/AssetManifest.h"
#include "bench/Support/BenchPlatform.h"

namespace {

constexpr uint32_t RECORDS = 200000;

std::vector<uint8_t> RawManifest() {
    std::vector<uint8_t> raw(4 + ASSET_MANIFEST_RAW_RECORD_BYTES * size_t{RECORDS});
    BytesStoreLe32(raw.data(), RECORDS);
    for (uint32_t i = 0; i < RECORDS; ++i) {
        uint8_t* at = &raw[4 + ASSET_MANIFEST_RAW_RECORD_BYTES * size_t{i}];
        BytesStoreLe32(at, i * 7 + 1);
        BytesStoreLe32(at + 4, 0x100000 + i);
        BytesStoreLe32(at + 8, i * 3);
    }
    return raw;
}

void Read_Vl(benchmark::State& state) {
    BenchPlatformStartup();
    const std::vector<uint8_t> raw = RawManifest();
    IPackFile* made = AssetManifestFromRaw(raw.data(), static_cast<uint32_t>(raw.size()), 1);
    TArray<uint8_t> file;
    if (!made || !made->WriteToBuffer(&file, PACK_BITNESS_DEFAULT)) {
        state.SkipWithError("the manifest was not written");
        return;
    }
    made->Release();
    uint64_t sum = 0;
    for (auto _ : state) {
        IPackFile* pack = PackFileCreate(PACKFILE_CREATE_READ_ONLY, file.Count(), file.Data());
        uint32_t bytes = 0;
        const auto* manifest = pack && AssetManifestRegisterChunk(pack)
                                   ? static_cast<const PackAssetManifest*>(
                                         pack->LockChunk(ASSET_MANIFEST_CHUNK, ASSET_MANIFEST_VERSION, &bytes))
                                   : nullptr;
        if (!manifest || manifest->recordCount != RECORDS) {
            state.SkipWithError("the manifest did not read back");
            break;
        }
        for (uint32_t i = 0; i < manifest->recordCount; ++i)
            sum += manifest->records[i].baseId ^ manifest->records[i].fileId ^ manifest->records[i].size;
        pack->UnlockChunk(ASSET_MANIFEST_CHUNK);
        pack->Release();
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * RECORDS);
}

void Read_Peer(benchmark::State& state) {
    const std::vector<uint8_t> raw = RawManifest();
    std::vector<uint8_t> copy(raw.size());
    std::vector<PackAssetManifestRecord> records;
    uint64_t sum = 0;
    for (auto _ : state) {
        // The bytes as a read of the file would leave them, then the records.
        std::memcpy(copy.data(), raw.data(), raw.size());
        const uint32_t count = BytesLoadLe32(copy.data());
        records.resize(count);
        const uint8_t* at = copy.data() + 4;
        for (uint32_t i = 0; i < count; ++i, at += ASSET_MANIFEST_RAW_RECORD_BYTES)
            records[i] = {BytesLoadLe32(at), BytesLoadLe32(at + 4), BytesLoadLe32(at + 8), 0};
        for (const PackAssetManifestRecord& r : records)
            sum += r.baseId ^ r.fileId ^ r.size;
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * RECORDS);
}

}  // namespace

BENCHMARK(Read_Vl)->Name("ManifestRead/200000files/Vl");
BENCHMARK(Read_Peer)->Name("ManifestRead/200000files/Peer");
