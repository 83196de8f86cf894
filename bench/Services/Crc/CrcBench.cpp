// CRC-32C (the archive's block checksum) against ISA-L's CRC-32C, and CRC-32
// against zlib's crc32: the checksums a user would otherwise pick. CRC-32C's
// own choice of path (the CRC32 instruction, or folding with the wide
// carry-less multiply from 512 bytes) meets ISA-L's own choice of path, at
// lengths on both sides of that switch, and its table path ISA-L's table form; both CRC-32 paths meet zlib's, which has only a table. Each
// Vl/Peer pair gets its ratio printed after the run (below 1: ours is faster).

#include "Services/Crc/Crc.h"

#include <benchmark/benchmark.h>
#include <isa-l/crc.h>
#include <zlib.h>

#include <vector>

namespace {

// Unaligned by one byte, as archive blocks may be.
const uint8_t* CrcBenchData(size_t bytes) {
    static std::vector<uint8_t> data;
    if (data.size() < bytes + 1) {
        data.resize(bytes + 1);
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<uint8_t>(i * 2654435761u >> 24);
    }
    return data.data() + 1;
}

template <uint32_t (*F)(uint32_t, const void*, size_t)>
void CrcOwn(benchmark::State& state) {
    CrcStartup();
    const size_t bytes = static_cast<size_t>(state.range(0));
    const uint8_t* p = CrcBenchData(bytes);
    for (auto _ : state)
        benchmark::DoNotOptimize(F(0, p, bytes));
    state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
}

void CrcZlib(benchmark::State& state) {
    const size_t bytes = static_cast<size_t>(state.range(0));
    const uint8_t* p = CrcBenchData(bytes);
    for (auto _ : state)
        benchmark::DoNotOptimize(crc32(0, p, static_cast<uInt>(bytes)));
    state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
}

// ISA-L keeps the register uncomplemented: the standard CRC-32C is the
// complement of its result from an all-ones start.
template <unsigned (*F)(unsigned char*, int, unsigned)>
void CrcIsal(benchmark::State& state) {
    const size_t bytes = static_cast<size_t>(state.range(0));
    const uint8_t* p = CrcBenchData(bytes);
    auto* data = const_cast<unsigned char*>(p);
    if (~F(data, static_cast<int>(bytes), ~0u) != CrcComputeCTable(0, p, bytes)) {
        state.SkipWithError("ISA-L's CRC-32C differs");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(~F(data, static_cast<int>(bytes), ~0u));
    state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
}

}  // namespace

BENCHMARK(CrcOwn<CrcComputeC>)->Name("Crc/Crc32c/Vl")->Arg(256)->Arg(1024)->Arg(4096)->Arg(65536)->Arg(1 << 20);
BENCHMARK(CrcIsal<crc32_iscsi>)->Name("Crc/Crc32c/Peer")->Arg(256)->Arg(1024)->Arg(4096)->Arg(65536)->Arg(1 << 20);
BENCHMARK(CrcOwn<CrcComputeCTable>)->Name("Crc/Crc32cTable/Vl")->Arg(65536);
BENCHMARK(CrcIsal<crc32_iscsi_base>)->Name("Crc/Crc32cTable/Peer")->Arg(65536);
BENCHMARK(CrcOwn<CrcCompute>)->Name("Crc/Crc32/Vl")->Arg(4096)->Arg(65536);
BENCHMARK(CrcZlib)->Name("Crc/Crc32/Peer")->Arg(4096)->Arg(65536);
BENCHMARK(CrcOwn<CrcComputeTable>)->Name("Crc/Crc32Table/Vl")->Arg(65536);
BENCHMARK(CrcZlib)->Name("Crc/Crc32Table/Peer")->Arg(65536);
