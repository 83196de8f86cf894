// The portable Montgomery kernels: products summed column by column into a
// three-word accumulator with 128-bit arithmetic, then reduced column by
// column as well. The column loops run a fixed count for a given size.

#include <cstddef>

#include "Services/BigNum/BigNumMont.h"

namespace {

using u64 = uint64_t;
using u128 = unsigned __int128;

// The column accumulator: lo + hi * 2^64 + top * 2^128.
struct SAcc {
    u64 lo = 0;
    u64 hi = 0;
    u64 top = 0;

    void MulAdd(u64 a, u64 b) {
        const u128 p = static_cast<u128>(a) * b;
        const u128 sum = ((static_cast<u128>(hi) << 64) | lo) + p;
        top += sum < p;
        lo = static_cast<u64>(sum);
        hi = static_cast<u64>(sum >> 64);
    }
    void Add(u64 w) {
        const u128 sum = ((static_cast<u128>(hi) << 64) | lo) + w;
        top += sum < w;
        lo = static_cast<u64>(sum);
        hi = static_cast<u64>(sum >> 64);
    }
    // Takes out the finished low word and moves on to the next column.
    u64 Shift() {
        const u64 out = lo;
        lo = hi;
        hi = top;
        top = 0;
        return out;
    }
};

// t[0 .. 2n-1] = a * b.
void Product(unsigned n, u64* t, const u64* a, const u64* b) {
    SAcc acc;
    for (unsigned k = 0; k + 1 < 2 * n; ++k) {
        const unsigned first = k < n ? 0 : k - n + 1;
        const unsigned last = k < n ? k : n - 1;
        const u64* bk = b + (k - first);
#pragma GCC unroll 4
        for (unsigned i = first; i <= last; ++i, --bk)
            acc.MulAdd(a[i], *bk);
        t[k] = acc.Shift();
    }
    t[2 * n - 1] = acc.lo;
}

// t[0 .. 2n-1] = a * a: each cross product once, doubled per column.
void Square(unsigned n, u64* t, const u64* a) {
    SAcc acc;
    for (unsigned k = 0; k + 1 < 2 * n; ++k) {
        const unsigned first = k < n ? 0 : k - n + 1;
        SAcc cross;
        const u64* ak = a + (k - first);
#pragma GCC unroll 4
        for (unsigned i = first; i < k - i; ++i, --ak)
            cross.MulAdd(a[i], *ak);
        const u128 low = (static_cast<u128>(acc.hi) << 64 | acc.lo) +
                         ((static_cast<u128>(cross.hi) << 65) | (static_cast<u128>(cross.lo) << 1));
        acc.top += (cross.top << 1) + (cross.hi >> 63) + (low < (static_cast<u128>(acc.hi) << 64 | acc.lo));
        acc.lo = static_cast<u64>(low);
        acc.hi = static_cast<u64>(low >> 64);
        if (!(k & 1))
            acc.MulAdd(a[k / 2], a[k / 2]);
        t[k] = acc.Shift();
    }
    t[2 * n - 1] = acc.lo;
}

// r = t / 2^(64n) mod m for t < m * 2^(64n): the quotient digits found
// column by column, then m subtracted or not by a mask.
void Reduce(const SBigNumMont& mont, u64* r, const u64* t) {
    const unsigned n = mont.limbs;
    const u64* m = mont.m;
    u64 q[BIGNUM_MONT_MAX_LIMBS];
    u64 out[BIGNUM_MONT_MAX_LIMBS];
    SAcc acc;
    for (unsigned k = 0; k < n; ++k) {
        acc.Add(t[k]);
        const u64* mk = m + k;
        for (unsigned i = 0; i < k; ++i, --mk)
            acc.MulAdd(q[i], *mk);
        q[k] = acc.lo * mont.mInv;
        acc.MulAdd(q[k], m[0]);
        acc.Shift();
    }
    for (unsigned k = n; k < 2 * n; ++k) {
        acc.Add(t[k]);
        const u64* mk = m + n - 1;
        for (unsigned i = k - n + 1; i < n; ++i, --mk)
            acc.MulAdd(q[i], *mk);
        out[k - n] = acc.Shift();
    }
    // out + lo * 2^(64n) < 2m: keep out when it is below m.
    u64 borrow = 0;
    u64 diff[BIGNUM_MONT_MAX_LIMBS];
    for (unsigned j = 0; j < n; ++j) {
        const u128 d = static_cast<u128>(out[j]) - m[j] - borrow;
        diff[j] = static_cast<u64>(d);
        borrow = static_cast<u64>(d >> 64) & 1;
    }
    const u64 keep = 0 - (borrow & static_cast<u64>(acc.lo == 0));
    for (unsigned j = 0; j < n; ++j)
        r[j] = (out[j] & keep) | (diff[j] & ~keep);
}

void MontMul(const SBigNumMont& mont, u64* r, const u64* a, const u64* b) {
    u64 t[2 * BIGNUM_MONT_MAX_LIMBS];
    Product(mont.limbs, t, a, b);
    Reduce(mont, r, t);
}

void MontSqr(const SBigNumMont& mont, u64* r, const u64* a) {
    u64 t[2 * BIGNUM_MONT_MAX_LIMBS];
    Square(mont.limbs, t, a);
    Reduce(mont, r, t);
}

}  // namespace

SBigNumMontKernels BigNumMontPortable(unsigned limbs) { return {&MontMul, &MontSqr, limbs}; }
