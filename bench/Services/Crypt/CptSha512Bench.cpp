// SHA-512 and SHA-384 against OpenSSL's on the same 4 KiB buffer.

#include "Services/Crypt/CptSha512.h"

#include <benchmark/benchmark.h>
#include <openssl/sha.h>

namespace {

// Four benchmarks hash this one buffer as a complete message in every pass, a pair for each digest
// length. OpenSSL's one-shot calls start and finish the hash each time, so that cost is part of
// the peers' figures.
uint8_t s_data[4096];

void Sha512_Vl(benchmark::State& state) {
    uint8_t digest[CRYPT_SHA512_DIGEST_BYTES];
    for (auto _ : state) {
        CryptSha512One(digest, s_data, sizeof s_data);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * sizeof s_data);
}
void Sha512_Peer(benchmark::State& state) {
    uint8_t digest[SHA512_DIGEST_LENGTH];
    for (auto _ : state) {
        SHA512(s_data, sizeof s_data, digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * sizeof s_data);
}
void Sha384_Vl(benchmark::State& state) {
    // SHA-384 runs the same rounds as SHA-512 from other starting values and keeps 48 of the 64
    // digest bytes, so the two should run at about the same speed.
    uint8_t digest[CRYPT_SHA384_DIGEST_BYTES];
    for (auto _ : state) {
        CryptSha384One(digest, s_data, sizeof s_data);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * sizeof s_data);
}
void Sha384_Peer(benchmark::State& state) {
    uint8_t digest[SHA384_DIGEST_LENGTH];
    for (auto _ : state) {
        SHA384(s_data, sizeof s_data, digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * sizeof s_data);
}

}  // namespace

BENCHMARK(Sha512_Vl)->Name("Sha512/4KiB/Vl");
BENCHMARK(Sha512_Peer)->Name("Sha512/4KiB/Peer");
BENCHMARK(Sha384_Vl)->Name("Sha384/4KiB/Vl");
BENCHMARK(Sha384_Peer)->Name("Sha384/4KiB/Peer");
