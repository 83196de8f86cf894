// SHA-256 against OpenSSL's on the same 4 KiB buffer.

#include "Services/Crypt/CptSha256.h"

#include <benchmark/benchmark.h>
#include <openssl/sha.h>

namespace {

// Both benchmarks hash this one buffer as a complete message in every pass, so the peer's time
// includes starting and finishing the hash, not only its block function.
uint8_t s_data[4096];

void Sha256_Vl(benchmark::State& state) {
    uint8_t digest[CRYPT_SHA256_DIGEST_BYTES];
    for (auto _ : state) {
        CryptSha256One(digest, s_data, sizeof s_data);
        benchmark::DoNotOptimize(digest);
    }
    // Counts message bytes, 4096 for each pass, so the report shows throughput.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * sizeof s_data);
}
void Sha256_Peer(benchmark::State& state) {
    uint8_t digest[SHA256_DIGEST_LENGTH];
    for (auto _ : state) {
        SHA256(s_data, sizeof s_data, digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * sizeof s_data);
}

}  // namespace

BENCHMARK(Sha256_Vl)->Name("Sha256/4KiB/Vl");
BENCHMARK(Sha256_Peer)->Name("Sha256/4KiB/Peer");
