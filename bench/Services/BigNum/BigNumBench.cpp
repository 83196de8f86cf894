// Modular exponentiation against OpenSSL's with a secret exponent: the key
// exchange's 512-bit modulus with a 512-bit exponent, and a 2048-bit one
// (RSA-sized).

#include "Services/BigNum/BigNum.h"

#include <benchmark/benchmark.h>
#include <openssl/bn.h>

#include <random>
#include <vector>

namespace {

// The numbers are stored as bytes with the least significant first, so back() is the top byte.
struct Operands {
    std::vector<uint8_t> base;
    std::vector<uint8_t> exponent;
    std::vector<uint8_t> modulus;
};

// Makes the operands of one size once and keeps them. The generator is seeded with the bit count,
// so both sides get the same numbers. Sizes other than 512 and 1024 use the last slot, which
// therefore serves a single size per run.
const Operands& Make(size_t bits) {
    static std::vector<Operands> made(3);
    Operands& o = made[bits == 512 ? 0 : bits == 1024 ? 1 : 2];
    if (o.modulus.empty()) {
        std::mt19937 random(static_cast<unsigned>(bits));
        auto bytes = [&](size_t n) {
            std::vector<uint8_t> v(n);
            for (uint8_t& b : v)
                b = static_cast<uint8_t>(random());
            return v;
        };
        o.base = bytes(bits / 8);
        o.exponent = bytes(bits / 8);
        o.modulus = bytes(bits / 8);
        // The top bit gives the modulus its full length, and the low bit makes it odd, as
        // Montgomery reduction needs. Clearing the top bit of the base keeps it below the modulus.
        // For 512 bits these are bytes 63 and 0.
        o.modulus.back() |= 0x80;
        o.modulus[0] |= 1;
        o.base.back() &= 0x7F;
    }
    return o;
}

void ModExp_Vl(benchmark::State& state) {
    const Operands& o = Make(static_cast<size_t>(state.range(0)));
    const CBigNum base(static_cast<uint32_t>(o.base.size()), o.base.data());
    const CBigNum exponent(static_cast<uint32_t>(o.exponent.size()), o.exponent.data());
    const CBigNum modulus(static_cast<uint32_t>(o.modulus.size()), o.modulus.data());
    CBigNum result;
    for (auto _ : state) {
        CBigNum::ModExp(&result, base, exponent, modulus);
        benchmark::DoNotOptimize(result.Word(0));
    }
}

void ModExp_Peer(benchmark::State& state) {
    const Operands& o = Make(static_cast<size_t>(state.range(0)));
    // Reads the same little-endian bytes as the other side. Passing null makes OpenSSL allocate
    // the number, which is freed at the end.
    BIGNUM* base = BN_lebin2bn(o.base.data(), static_cast<int>(o.base.size()), nullptr);
    BIGNUM* exponent = BN_lebin2bn(o.exponent.data(), static_cast<int>(o.exponent.size()), nullptr);
    BIGNUM* modulus = BN_lebin2bn(o.modulus.data(), static_cast<int>(o.modulus.size()), nullptr);
    BIGNUM* result = BN_new();
    // Holds the scratch numbers, so they can be reused from one pass to the next.
    BN_CTX* ctx = BN_CTX_new();
    // The exponent is a secret (the key exchange's): OpenSSL then runs its
    // fixed-window path, as ours always does.
    BN_set_flags(exponent, BN_FLG_CONSTTIME);
    for (auto _ : state) {
        BN_mod_exp(result, base, exponent, modulus, ctx);
        benchmark::DoNotOptimize(result);
    }
    BN_CTX_free(ctx);
    BN_free(result);
    BN_free(modulus);
    BN_free(exponent);
    BN_free(base);
}

}  // namespace

BENCHMARK(ModExp_Vl)->Name("ModExp/Vl")->Arg(512)->Arg(2048);
BENCHMARK(ModExp_Peer)->Name("ModExp/Peer")->Arg(512)->Arg(2048);
