// Modular exponentiation: Montgomery multiplication on 64-bit limbs
// (product scanning, with squares of their own) over fixed 4-bit windows for
// odd moduli, square-and-multiply otherwise.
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

// A 192-bit column accumulator of the product-scanning Montgomery
// multiplication: the sum of one column's 128-bit products.
struct Column {
    u128 low = 0;
    u64 high = 0;

    inline void Add(u64 x, u64 y) {
        const u128 product = static_cast<u128>(x) * y;
        low += product;
        high += low < product;
    }
    inline void Add(const Column& other) {
        low += other.low;
        high += other.high + (low < other.low);
    }
    // The column's low word, and the rest carried into the next column.
    inline u64 Shift() {
        const u64 word = static_cast<u64>(low);
        low = (low >> 64) | (static_cast<u128>(high) << 64);
        high = 0;
        return word;
    }
};

// r (n limbs) plus top * 2^(64n) is below 2m: subtract m when it is at least
// m, by a mask rather than a branch.
inline void FinalSubtract(const Mont& mont, unsigned n, u64* r, u64 top) {
    u64 diff[MONT_MAX_LIMBS];
    u64 borrow = 0;
    for (unsigned j = 0; j < n; ++j) {
        const u128 d = static_cast<u128>(r[j]) - mont.m[j] - borrow;
        diff[j] = static_cast<u64>(d);
        borrow = static_cast<u64>(d >> 64) & 1;
    }
    // Keep r when it was below m (a borrow out of the top with no top word).
    const u64 keep = 0 - (borrow & static_cast<u64>(top == 0));
    for (unsigned j = 0; j < n; ++j)
        r[j] = (r[j] & keep) | (diff[j] & ~keep);
}

// r = a * b / 2^(64n) mod m, for a, b < m; r may be a or b. Product
// scanning with the reduction folded into each column (FIPS): every column
// sums its products in one accumulator, so the multiplications do not wait
// on a carry chain through memory. N is the limb count when it is known at
// compile time, else 0.
template <unsigned N>
void MontMulN(const Mont& mont, u64* r, const u64* a, const u64* b) {
    const unsigned n = N ? N : mont.n;
    const u64* m = mont.m;
    u64 q[N ? N : MONT_MAX_LIMBS];
    u64 out[N ? N : MONT_MAX_LIMBS];
    Column column;
    for (unsigned i = 0; i < n; ++i) {
        // Two accumulators, so that the two products of a step do not wait
        // on each other's carries.
        Column reduction;
        for (unsigned j = 0; j < i; ++j) {
            column.Add(a[j], b[i - j]);
            reduction.Add(q[j], m[i - j]);
        }
        column.Add(reduction);
        column.Add(a[i], b[0]);
        q[i] = static_cast<u64>(column.low) * mont.mInv;
        column.Add(q[i], m[0]);
        column.Shift();  // zero by the choice of q[i]
    }
    for (unsigned i = n; i < 2 * n - 1; ++i) {
        Column reduction;
        for (unsigned j = i - n + 1; j < n; ++j) {
            column.Add(a[j], b[i - j]);
            reduction.Add(q[j], m[i - j]);
        }
        column.Add(reduction);
        out[i - n] = column.Shift();
    }
    out[n - 1] = column.Shift();
    FinalSubtract(mont, n, out, static_cast<u64>(column.low));
    for (unsigned j = 0; j < n; ++j)
        r[j] = out[j];
    sodium_memzero(q, sizeof q);
    sodium_memzero(out, sizeof out);
}

// r = a * a / 2^(64n) mod m: as MontMulN, with each cross product of the
// square computed once and doubled.
template <unsigned N>
void MontSqrN(const Mont& mont, u64* r, const u64* a) {
    const unsigned n = N ? N : mont.n;
    const u64* m = mont.m;
    u64 q[N ? N : MONT_MAX_LIMBS];
    u64 out[N ? N : MONT_MAX_LIMBS];
    Column column;
    const auto square = [&](unsigned i, unsigned first) {
        Column cross;
        for (unsigned j = first; j < i - j; ++j)
            cross.Add(a[j], a[i - j]);
        cross.high = (cross.high << 1) | static_cast<u64>(cross.low >> 127);
        cross.low <<= 1;
        column.Add(cross);
        if (!(i & 1))
            column.Add(a[i / 2], a[i / 2]);
    };
    for (unsigned i = 0; i < n; ++i) {
        Column reduction;
        for (unsigned j = 0; j < i; ++j)
            reduction.Add(q[j], m[i - j]);
        square(i, 0);
        column.Add(reduction);
        q[i] = static_cast<u64>(column.low) * mont.mInv;
        column.Add(q[i], m[0]);
        column.Shift();
    }
    for (unsigned i = n; i < 2 * n - 1; ++i) {
        Column reduction;
        for (unsigned j = i - n + 1; j < n; ++j)
            reduction.Add(q[j], m[i - j]);
        square(i, i - n + 1);
        column.Add(reduction);
        out[i - n] = column.Shift();
    }
    out[n - 1] = column.Shift();
    FinalSubtract(mont, n, out, static_cast<u64>(column.low));
    for (unsigned j = 0; j < n; ++j)
        r[j] = out[j];
    sodium_memzero(q, sizeof q);
    sodium_memzero(out, sizeof out);
}

using MontMulProc = void (*)(const Mont& mont, u64* r, const u64* a, const u64* b);
using MontSqrProc = void (*)(const Mont& mont, u64* r, const u64* a);

struct MontProcs {
    MontMulProc mul;
    MontSqrProc sqr;
};

// The key exchanges' sizes get loops of their own length.
MontProcs MontProcsFor(unsigned limbs) {
    switch (limbs) {
        case 8:
            return {&MontMulN<8>, &MontSqrN<8>};
        case 16:
            return {&MontMulN<16>, &MontSqrN<16>};
        case 32:
            return {&MontMulN<32>, &MontSqrN<32>};
        default:
            return {&MontMulN<0>, &MontSqrN<0>};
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

    const MontProcs procs = MontProcsFor(n);
    const MontMulProc MontMul = procs.mul;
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
            procs.sqr(mont, acc, acc);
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
