// SHA-1 against OpenSSL's on the same 4 KiB buffer.

#include "Services/Crypt/CptSha.h"

#include <benchmark/benchmark.h>
#include <openssl/sha.h>

namespace {

// Both benchmarks hash this one buffer as a complete message in every pass and report throughput
// in message bytes.
uint8_t s_data[4096];

void Sha1_Vl(benchmark::State& state) {
    uint8_t digest[CRYPT_SHA1_DIGEST_BYTES];
    for (auto _ : state) {
        CryptSha1(digest, s_data, sizeof s_data);
        // Marks the digest as used, so that the compiler cannot drop the hashing whose result
        // nothing else reads.
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * sizeof s_data);
}
void Sha1_Peer(benchmark::State& state) {
    uint8_t digest[SHA_DIGEST_LENGTH];
    for (auto _ : state) {
        SHA1(s_data, sizeof s_data, digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * sizeof s_data);
}

}  // namespace

BENCHMARK(Sha1_Vl)->Name("Sha1/4KiB/Vl");
BENCHMARK(Sha1_Peer)->Name("Sha1/4KiB/Peer");
