// RC4 and AES (ECB, every block on its own) against OpenSSL's on the same
// 16 KiB buffer.

#define OPENSSL_SUPPRESS_DEPRECATED
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/rc4.h>

#include "Core/Platform/Common/MemNew.h"
#include "Services/Crypt/CptAesInt.h"
#include "Services/Crypt/Crypt.h"

namespace {

// The benchmarks encrypt one shared static input buffer into one shared output buffer. Keys are
// set up before the timed loop, so only the bulk work is measured, and the speed is reported in
// bytes. BYTES must stay a multiple of 16, because the AES calls take whole blocks: 16384 / 16 =
// 1024 of them.
constexpr size_t BYTES = 16384;
uint8_t s_in[BYTES];
uint8_t s_out[BYTES];
// RC4 and AES-128 use the first 16 bytes, AES-256 all 32.
const uint8_t KEY[32] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                         17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};

void Rc4_Vl(benchmark::State& state) {
    TMemOwner<CKeyRc4> rc4(CryptCreateKeyRc4(16, KEY));
    for (auto _ : state) {
        rc4->Process(s_out, s_in, BYTES);
        benchmark::DoNotOptimize(s_out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * BYTES);
}

void Rc4_Peer(benchmark::State& state) {
    RC4_KEY key;
    RC4_set_key(&key, 16, KEY);
    // RC4 advances the state in key, so each pass carries on the keystream where the last one
    // stopped.
    for (auto _ : state) {
        RC4(&key, BYTES, s_in, s_out);
        benchmark::DoNotOptimize(s_out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * BYTES);
}

void Aes_Vl(benchmark::State& state) {
    TMemOwner<CKeyAes> aes(CryptCreateKeyAes(static_cast<unsigned>(state.range(0)), KEY));
    for (auto _ : state) {
        aes->EncryptBlocks(s_out, s_in, BYTES / 16);
        benchmark::DoNotOptimize(s_out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * BYTES);
}

void Aes_Peer(benchmark::State& state) {
    // The argument is the key length in bytes: 16 selects AES-128, and the other registered value,
    // 32, AES-256.
    const EVP_CIPHER* cipher = state.range(0) == 16 ? EVP_aes_128_ecb() : EVP_aes_256_ecb();
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(ctx, cipher, nullptr, KEY, nullptr);
    // The input is whole blocks, so no padding is wanted and the update call alone writes all the
    // output.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    for (auto _ : state) {
        int written = 0;
        EVP_EncryptUpdate(ctx, s_out, &written, s_in, static_cast<int>(BYTES));
        benchmark::DoNotOptimize(s_out);
    }
    EVP_CIPHER_CTX_free(ctx);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * BYTES);
}

// The table-free path that runs on processors without AES instructions; no
// peer: OpenSSL picks its own instructions for itself.
void AesSoftOnly(benchmark::State& state) {
    // Room for the largest AES schedule, 4 * (14 + 1) = 60 words; the 16-byte key used here needs
    // 4 * (10 + 1) = 44.
    uint32_t encrypt[60], decrypt[60];
    const unsigned rounds = CryptAes::ExpandKey(16, KEY, encrypt, decrypt);
    for (auto _ : state) {
        CryptAes::EncryptSoft(encrypt, rounds, s_out, s_in, BYTES / 16);
        benchmark::DoNotOptimize(s_out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * BYTES);
}

}  // namespace

BENCHMARK(Rc4_Vl)->Name("Rc4/16KiB/Vl");
BENCHMARK(Rc4_Peer)->Name("Rc4/16KiB/Peer");
BENCHMARK(Aes_Vl)->Name("AesEcb/Vl")->Arg(16)->Arg(32);
BENCHMARK(Aes_Peer)->Name("AesEcb/Peer")->Arg(16)->Arg(32);
BENCHMARK(AesSoftOnly)->Name("AesEcbTableFree");
