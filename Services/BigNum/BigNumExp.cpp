// Modular exponentiation: Montgomery arithmetic on 64-bit limbs with fixed
// windows for odd moduli (BigNumMont.h), square-and-multiply otherwise.
//
// The key exchange runs this once per connection and the TLS and SRP steps
// of the platform service lean on it: the build gives the exponentiation
// files the full optimiser, whatever its level (cmake/Libraries.cmake).

#include <sodium.h>

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Services/BigNum/BigNum.h"
#include "Services/BigNum/BigNumMont.h"

namespace {

using u64 = uint64_t;

constexpr unsigned MAX_WINDOW_BITS = 5;
constexpr unsigned MAX_TABLE_SIZE = 1u << MAX_WINDOW_BITS;

// Fewer multiplications for the exponent's length: a table of 2^bits powers
// costs 2^bits products, the scan one product per window and a read of the
// whole table, which at 512 bits costs more than the products 5-bit windows
// save.
unsigned WindowBits(unsigned exponentBits) {
    if (exponentBits > 768)
        return 5;
    if (exponentBits > 89)
        return 4;
    if (exponentBits > 22)
        return 3;
    return 1;
}

void ToLimbs(const CBigNum& a, unsigned n, u64* out) {
    for (unsigned i = 0; i < n; ++i)
        out[i] = u64{a.Word(2 * i)} | (u64{a.Word(2 * i + 1)} << 32);
}

CBigNum FromLimbs(unsigned n, const u64* limbs) {
    uint32_t words[2 * BIGNUM_MONT_MAX_LIMBS];
    for (unsigned i = 0; i < n; ++i) {
        words[2 * i] = static_cast<uint32_t>(limbs[i]);
        words[2 * i + 1] = static_cast<uint32_t>(limbs[i] >> 32);
    }
    CBigNum result(8 * n, words);
    sodium_memzero(words, sizeof words);
    return result;
}

// out = entry `index` of the table, reading every entry in full: which one
// is kept is decided by a mask, never by a branch or an address. Four limbs
// at a time across all entries, so the sums stay in (vector) registers.
void SelectEntry(const u64* table, unsigned entries, unsigned n, unsigned index, u64* out) {
    using V2 = u64 __attribute__((vector_size(16)));
    V2 masks[MAX_TABLE_SIZE];
    for (unsigned k = 0; k < entries; ++k) {
        const u64 diff = k ^ index;
        const u64 mask = ((diff | (0 - diff)) >> 63) - 1;  // all ones when k == index
        masks[k] = V2{mask, mask};
    }
    unsigned j = 0;
    for (; j + 4 <= n; j += 4) {
        V2 low = {0, 0};
        V2 high = {0, 0};
        const u64* entry = table + j;
        for (unsigned k = 0; k < entries; ++k, entry += n) {
            V2 a;
            V2 b;
            std::memcpy(&a, entry, sizeof a);
            std::memcpy(&b, entry + 2, sizeof b);
            low |= a & masks[k];
            high |= b & masks[k];
        }
        std::memcpy(out + j, &low, sizeof low);
        std::memcpy(out + j + 2, &high, sizeof high);
    }
    for (; j < n; ++j) {
        u64 sum = 0;
        for (unsigned k = 0; k < entries; ++k)
            sum |= table[k * n + j] & masks[k][0];
        out[j] = sum;
    }
}

// Overwrites the stack below the caller's frame, where the kernels kept
// their products of the secret powers (a few KiB at the largest size).
[[gnu::noinline]] void BurnKernelStack() {
    uint8_t area[8192];
    sodium_memzero(area, sizeof area);
}

// Exponent bits first .. first + count - 1 (count <= 5).
unsigned ExponentBits(const CBigNum& exponent, unsigned first, unsigned count) {
    const u64 pair = u64{exponent.Word(first / 32)} | (u64{exponent.Word(first / 32 + 1)} << 32);
    return static_cast<unsigned>(pair >> (first % 32)) & ((1u << count) - 1);
}

void ModExpPlain(CBigNum* r, const CBigNum& base, const CBigNum& exponent, const CBigNum& m) {
    CBigNum acc(1);
    CBigNum b;
    CBigNum::Mod(&b, base, m);
    for (unsigned bit = exponent.BitCount(); bit-- > 0;) {
        CBigNum::Square(&acc, acc);
        CBigNum::Mod(&acc, acc, m);
        if ((exponent.Word(bit / 32) >> (bit % 32)) & 1) {
            CBigNum::Mul(&acc, acc, b);
            CBigNum::Mod(&acc, acc, m);
        }
    }
    CBigNum::Mod(r, acc, m);
    acc.Clear();
    b.Clear();
}

}  // namespace

namespace {

void ModExpAny(CBigNum* r, const CBigNum& base, const CBigNum& exponent, const CBigNum& m, bool publicExponent) {
    ASSERT(r && !m.IsZero());
    if (CBigNum::CompareWord(m, 1) == 0) {
        r->SetWord(0);
        return;
    }
    CBigNum reduced;
    CBigNum::Mod(&reduced, base, m);
    const unsigned limbs = (m.WordCount() + 1) / 2;
    if ((m.Word(0) & 1) && limbs <= BIGNUM_MONT_MAX_LIMBS) {
        SBigNumMontKernels kernels;
        if (!BigNumMontAdx(limbs, &kernels))
            kernels = BigNumMontPortable(limbs);
        BigNumModExpMont(kernels, r, reduced, exponent, m, publicExponent);
    } else {
        ModExpPlain(r, reduced, exponent, m);
    }
    reduced.Clear();
}

}  // namespace

void CBigNum::ModExp(CBigNum* r, const CBigNum& base, const CBigNum& exponent, const CBigNum& m) {
    ModExpAny(r, base, exponent, m, false);
}

void CBigNum::ModExpPublic(CBigNum* r, const CBigNum& base, const CBigNum& exponent, const CBigNum& m) {
    ModExpAny(r, base, exponent, m, true);
}

void CBigNum::ModExpWord(CBigNum* r, uint32_t base, const CBigNum& exponent, const CBigNum& m) {
    ModExp(r, CBigNum(base), exponent, m);
}

void BigNumModExpMont(const SBigNumMontKernels& kernels, CBigNum* r, const CBigNum& base, const CBigNum& exponent,
                      const CBigNum& m, bool publicExponent) {
    const unsigned n = kernels.limbs;
    ASSERT(n && n <= BIGNUM_MONT_MAX_LIMBS && (m.Word(0) & 1) && (m.WordCount() + 1) / 2 <= n);
    SBigNumMont mont;
    mont.limbs = n;
    ToLimbs(m, n, mont.m);
    u64 inv = 1;
    for (unsigned i = 0; i < 6; ++i)
        inv *= 2 - mont.m[0] * inv;  // Newton's steps double the correct low bits
    mont.mInv = 0 - inv;

    // R^2 mod m (R = 2^(64n)) through the plain division turns numbers into
    // Montgomery form with one product each.
    u64 one[BIGNUM_MONT_MAX_LIMBS] = {1};
    u64 rr[BIGNUM_MONT_MAX_LIMBS];
    {
        CBigNum rrMod;
        CBigNum::SetBitRange(&rrMod, 128 * n, 1);
        CBigNum::Mod(&rrMod, rrMod, m);
        ToLimbs(rrMod, n, rr);
    }

    const unsigned bits = exponent.BitCount();
    if (publicExponent) {
        u64 acc[BIGNUM_MONT_MAX_LIMBS];
        u64 power[BIGNUM_MONT_MAX_LIMBS];
        ToLimbs(base, n, power);
        kernels.mul(mont, power, power, rr);
        if (!bits)
            kernels.mul(mont, acc, rr, one);
        else
            std::memcpy(acc, power, n * sizeof(u64));
        for (unsigned bit = bits ? bits - 1 : 0; bit-- > 0;) {
            kernels.sqr(mont, acc, acc);
            if ((exponent.Word(bit / 32) >> (bit % 32)) & 1)
                kernels.mul(mont, acc, acc, power);
        }
        kernels.mul(mont, acc, acc, one);
        *r = FromLimbs(n, acc);
        sodium_memzero(acc, sizeof acc);
        sodium_memzero(power, sizeof power);
        BurnKernelStack();
        return;
    }
    const unsigned window = WindowBits(bits);
    const unsigned entries = 1u << window;
    u64 table[MAX_TABLE_SIZE * BIGNUM_MONT_MAX_LIMBS];
    u64* const t1 = table + n;
    kernels.mul(mont, table, rr, one);  // 1 in Montgomery form
    ToLimbs(base, n, t1);
    kernels.mul(mont, t1, t1, rr);
    for (unsigned k = 2; k < entries; ++k) {
        if (k % 2 == 0)
            kernels.sqr(mont, table + k * n, table + (k / 2) * n);
        else
            kernels.mul(mont, table + k * n, table + (k - 1) * n, t1);
    }

    // Windows from the top: the first is looked up, each further one
    // squares `window` times and multiplies by its entry, zero or not.
    u64 acc[BIGNUM_MONT_MAX_LIMBS];
    u64 factor[BIGNUM_MONT_MAX_LIMBS];
    unsigned w = (bits + window - 1) / window;
    if (!w) {
        std::memcpy(acc, table, n * sizeof(u64));
    } else {
        --w;
        SelectEntry(table, entries, n, ExponentBits(exponent, w * window, window), acc);
    }
    while (w-- > 0) {
        for (unsigned s = 0; s < window; ++s)
            kernels.sqr(mont, acc, acc);
        SelectEntry(table, entries, n, ExponentBits(exponent, w * window, window), factor);
        kernels.mul(mont, acc, acc, factor);
    }
    // Out of Montgomery form: a product with plain 1.
    kernels.mul(mont, acc, acc, one);
    *r = FromLimbs(n, acc);
    sodium_memzero(table, entries * n * sizeof(u64));
    sodium_memzero(acc, sizeof acc);
    sodium_memzero(factor, sizeof factor);
    BurnKernelStack();
}
