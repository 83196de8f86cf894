// Modular exponentiation: Montgomery multiplication on 64-bit limbs with
// fixed 4-bit windows for odd moduli, square-and-multiply otherwise.
//
// The key exchange runs this once per connection and the TLS and SRP steps
// of the platform service lean on it: the build gives this file the full
// optimiser, whatever its level (cmake/Libraries.cmake).

#include <sodium.h>

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Services/BigNum/BigNum.h"

namespace {

using u64 = uint64_t;
using u128 = unsigned __int128;

constexpr unsigned MONT_MAX_LIMBS = 64;  // moduli up to 4096 bits
constexpr unsigned WINDOW_BITS = 4;
constexpr unsigned TABLE_SIZE = 1u << WINDOW_BITS;

struct Mont {
    unsigned n;  // limbs
    u64 m[MONT_MAX_LIMBS];
    u64 mInv;  // -m^-1 mod 2^64
};

void ToLimbs(const CBigNum& a, unsigned n, u64* out) {
    for (unsigned i = 0; i < n; ++i)
        out[i] = u64{a.Word(2 * i)} | (u64{a.Word(2 * i + 1)} << 32);
}

CBigNum FromLimbs(unsigned n, const u64* limbs) {
    uint32_t words[2 * MONT_MAX_LIMBS];
    for (unsigned i = 0; i < n; ++i) {
        words[2 * i] = static_cast<uint32_t>(limbs[i]);
        words[2 * i + 1] = static_cast<uint32_t>(limbs[i] >> 32);
    }
    CBigNum result(8 * n, words);
    sodium_memzero(words, sizeof words);
    return result;
}

// r = a * b / 2^(64n) mod m, for a, b < m; r may be a or b. The final
// subtraction is made or not by a mask, never by a branch. N is the limb
// count when it is known at compile time (the inner loops then unroll),
// else 0.
template <unsigned N>
void MontMulN(const Mont& mont, u64* r, const u64* a, const u64* b) {
    const unsigned n = N ? N : mont.n;
    u64 t[(N ? N : MONT_MAX_LIMBS) + 2];
    for (unsigned j = 0; j < n + 2; ++j)
        t[j] = 0;
#pragma GCC unroll 1
    for (unsigned i = 0; i < n; ++i) {
        u64 carry = 0;
        const u64 bi = b[i];
        for (unsigned j = 0; j < n; ++j) {
            const u128 sum = static_cast<u128>(a[j]) * bi + t[j] + carry;
            t[j] = static_cast<u64>(sum);
            carry = static_cast<u64>(sum >> 64);
        }
        u128 sum = static_cast<u128>(t[n]) + carry;
        t[n] = static_cast<u64>(sum);
        t[n + 1] = static_cast<u64>(sum >> 64);

        const u64 q = t[0] * mont.mInv;
        sum = static_cast<u128>(q) * mont.m[0] + t[0];
        carry = static_cast<u64>(sum >> 64);
        for (unsigned j = 1; j < n; ++j) {
            sum = static_cast<u128>(q) * mont.m[j] + t[j] + carry;
            t[j - 1] = static_cast<u64>(sum);
            carry = static_cast<u64>(sum >> 64);
        }
        sum = static_cast<u128>(t[n]) + carry;
        t[n - 1] = static_cast<u64>(sum);
        t[n] = t[n + 1] + static_cast<u64>(sum >> 64);
    }
    // t < 2m: subtract m when t >= m.
    u64 diff[N ? N : MONT_MAX_LIMBS];
    u64 borrow = 0;
    for (unsigned j = 0; j < n; ++j) {
        const u128 d = static_cast<u128>(t[j]) - mont.m[j] - borrow;
        diff[j] = static_cast<u64>(d);
        borrow = static_cast<u64>(d >> 64) & 1;
    }
    // Keep t when it was below m (a borrow out of the top with no high limb).
    const u64 keep = 0 - (borrow & static_cast<u64>(t[n] == 0));
    for (unsigned j = 0; j < n; ++j)
        r[j] = (t[j] & keep) | (diff[j] & ~keep);
    sodium_memzero(t, sizeof t);
}

using MontMulProc = void (*)(const Mont& mont, u64* r, const u64* a, const u64* b);

// The key exchanges' sizes get loops of their own length.
MontMulProc MontMulFor(unsigned limbs) {
    switch (limbs) {
        case 8:
            return &MontMulN<8>;
        case 16:
            return &MontMulN<16>;
        case 32:
            return &MontMulN<32>;
        default:
            return &MontMulN<0>;
    }
}

// out = table[index], reading every entry.
void SelectEntry(const u64 (*table)[MONT_MAX_LIMBS], unsigned n, unsigned index, u64* out) {
    for (unsigned j = 0; j < n; ++j)
        out[j] = 0;
    for (unsigned k = 0; k < TABLE_SIZE; ++k) {
        const u64 mask = 0 - static_cast<u64>(k == index);
        for (unsigned j = 0; j < n; ++j)
            out[j] |= table[k][j] & mask;
    }
}

unsigned ExponentWindow(const CBigNum& exponent, unsigned window) {
    const unsigned bit = window * WINDOW_BITS;
    return (exponent.Word(bit / 32) >> (bit % 32)) & (TABLE_SIZE - 1);
}

void ModExpMontgomery(CBigNum* r, const CBigNum& base, const CBigNum& exponent, const CBigNum& m) {
    Mont mont;
    mont.n = (m.WordCount() + 1) / 2;
    const unsigned n = mont.n;
    ToLimbs(m, n, mont.m);
    u64 inv = 1;
    for (unsigned i = 0; i < 6; ++i)
        inv *= 2 - mont.m[0] * inv;
    mont.mInv = 0 - inv;

    // R mod m and base * R mod m, through the plain division.
    CBigNum rModM;
    CBigNum shifted;
    CBigNum::SetBitRange(&rModM, 64 * n, 1);
    CBigNum::Mod(&rModM, rModM, m);
    CBigNum::Mul(&shifted, base, rModM);
    CBigNum::Mod(&shifted, shifted, m);

    const MontMulProc MontMul = MontMulFor(n);
    u64 table[TABLE_SIZE][MONT_MAX_LIMBS];
    ToLimbs(rModM, n, table[0]);
    ToLimbs(shifted, n, table[1]);
    shifted.Clear();
    for (unsigned k = 2; k < TABLE_SIZE; ++k)
        MontMul(mont, table[k], table[k - 1], table[1]);

    u64 acc[MONT_MAX_LIMBS];
    u64 factor[MONT_MAX_LIMBS];
    std::memcpy(acc, table[0], n * sizeof(u64));
    const unsigned windows = (exponent.BitCount() + WINDOW_BITS - 1) / WINDOW_BITS;
    for (unsigned w = windows; w-- > 0;) {
        for (unsigned s = 0; s < WINDOW_BITS; ++s)
            MontMul(mont, acc, acc, acc);
        SelectEntry(table, n, ExponentWindow(exponent, w), factor);
        MontMul(mont, acc, acc, factor);
    }
    // Out of Montgomery form: multiply by plain 1.
    u64 one[MONT_MAX_LIMBS] = {1};
    MontMul(mont, acc, acc, one);
    *r = FromLimbs(n, acc);
    sodium_memzero(table, sizeof table);
    sodium_memzero(acc, sizeof acc);
    sodium_memzero(factor, sizeof factor);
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

void CBigNum::ModExp(CBigNum* r, const CBigNum& base, const CBigNum& exponent, const CBigNum& m) {
    ASSERT(r && !m.IsZero());
    if (CompareWord(m, 1) == 0) {
        r->SetWord(0);
        return;
    }
    CBigNum reduced;
    Mod(&reduced, base, m);
    if ((m.Word(0) & 1) && (m.WordCount() + 1) / 2 <= MONT_MAX_LIMBS)
        ModExpMontgomery(r, reduced, exponent, m);
    else
        ModExpPlain(r, reduced, exponent, m);
    reduced.Clear();
}

void CBigNum::ModExpWord(CBigNum* r, uint32_t base, const CBigNum& exponent, const CBigNum& m) {
    ModExp(r, CBigNum(base), exponent, m);
}
