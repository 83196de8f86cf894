// The Montgomery kernels with BMI2 and ADX: mulx leaves the flags alone, so
// each row of products keeps two carry chains running at once, adcx the low
// halves through CF and adox the high halves through OF.
//
// GCC compiles _addcarryx_u64 to plain adc on the one carry flag and keeps
// the carries of a loop on the stack, so the rows are written as inline
// assembly. Rows run in blocks of 8 limbs; sizes up to 2048 bits get
// straight-line code of their own length, larger ones loop over 8-limb
// blocks. The reduction keeps 8 words in registers while it finds the next 8
// quotient digits, each from the word before it, so that chain never goes
// through memory.

#include <cpuid.h>

#include <cstddef>

#include "Services/BigNum/BigNumMont.h"

static_assert(offsetof(SBigNumMont, m) == offsetof(SBigNumMont, mInv) + 8, "the kernels read mInv at m - 1");

#if defined(__x86_64__)

namespace {

using u64 = uint64_t;
using u128 = unsigned __int128;

// One product of a row: t[j] += lo(a[j] * y) through CF and the previous
// high half through OF; y is in rdx.
#define VL_MONT_STEP(j, L, H, HP)                       \
    "mulx " #j "*8(%[a]), %[" #L "], %[" #H "]\n\t" \
    "adcx " #j "*8(%[t]), %[" #L "]\n\t"            \
    "adox %[" #HP "], %[" #L "]\n\t"                \
    "movq %[" #L "], " #j "*8(%[t])\n\t"

// t[0 .. LEN-1] += a[0 .. LEN-1] * y + c; returns the word carried out
// (below 2^64, since t + a * y + c < 2^(64 (LEN + 1))).
template <unsigned LEN>
inline __attribute__((always_inline)) u64 RowAdd(u64* t, const u64* a, u64 y, u64 c) {
    if constexpr (LEN == 0) {
        return c;
    } else {
        u64 l0, h0, l1, zero;
        asm("xorl %k[z], %k[z]\n\t"
            ".rept %c[blocks]\n\t"
            VL_MONT_STEP(0, l0, h0, h1) VL_MONT_STEP(1, l1, h1, h0)
            VL_MONT_STEP(2, l0, h0, h1) VL_MONT_STEP(3, l1, h1, h0)
            VL_MONT_STEP(4, l0, h0, h1) VL_MONT_STEP(5, l1, h1, h0)
            VL_MONT_STEP(6, l0, h0, h1) VL_MONT_STEP(7, l1, h1, h0)
            "leaq 64(%[a]), %[a]\n\t"
            "leaq 64(%[t]), %[t]\n\t"
            ".endr\n\t"
            ".if %c[rest] > 0\n\t" VL_MONT_STEP(0, l0, h0, h1) ".endif\n\t"
            ".if %c[rest] > 1\n\t" VL_MONT_STEP(1, l1, h1, h0) ".endif\n\t"
            ".if %c[rest] > 2\n\t" VL_MONT_STEP(2, l0, h0, h1) ".endif\n\t"
            ".if %c[rest] > 3\n\t" VL_MONT_STEP(3, l1, h1, h0) ".endif\n\t"
            ".if %c[rest] > 4\n\t" VL_MONT_STEP(4, l0, h0, h1) ".endif\n\t"
            ".if %c[rest] > 5\n\t" VL_MONT_STEP(5, l1, h1, h0) ".endif\n\t"
            ".if %c[rest] > 6\n\t" VL_MONT_STEP(6, l0, h0, h1) ".endif\n\t"
            ".if %c[rest] & 1\n\t"
            "movq %[h0], %[h1]\n\t"
            ".endif\n\t"
            "adcx %[z], %[h1]\n\t"
            "adox %[z], %[h1]\n\t"
            : [l0] "=&r"(l0), [h0] "=&r"(h0), [l1] "=&r"(l1), [h1] "+&r"(c), [z] "=&r"(zero), [t] "+r"(t), [a] "+r"(a)
            : [blocks] "i"(LEN / 8), [rest] "i"(LEN % 8), "d"(y)
            : "cc", "memory");
        return c;
    }
}

// t[0 .. n-1] += a[0 .. n-1] * y for n a multiple of 8 not known at compile
// time.
inline u64 RowAddBlocks(u64* t, const u64* a, u64 y, u64 c, unsigned n) {
    for (unsigned j = 0; j < n; j += 8)
        c = RowAdd<8>(t + j, a + j, y, c);
    return c;
}

// t[0 .. 2N-1] = 2 t + the squares a[k]^2 at 2^(128 k): the doubling runs on
// CF (adcx of a word with itself), the squares on OF.
template <unsigned N>
inline void DoubleAddSquares(u64* t, const u64* a) {
    u64 lo, hi, x0, x1, d;
    asm volatile(
        "xorl %k[x0], %k[x0]\n\t"
        ".rept %c[n]\n\t"
        "movq (%[a]), %%rdx\n\t"
        "mulx %%rdx, %[lo], %[hi]\n\t"
        "movq (%[t]), %[x0]\n\t"
        "movq 8(%[t]), %[x1]\n\t"
        "adcx %[x0], %[x0]\n\t"
        "adcx %[x1], %[x1]\n\t"
        "adox %[lo], %[x0]\n\t"
        "adox %[hi], %[x1]\n\t"
        "movq %[x0], (%[t])\n\t"
        "movq %[x1], 8(%[t])\n\t"
        "leaq 8(%[a]), %[a]\n\t"
        "leaq 16(%[t]), %[t]\n\t"
        ".endr\n\t"
        : [lo] "=&r"(lo), [hi] "=&r"(hi), [x0] "=&r"(x0), [x1] "=&r"(x1), "=&d"(d), [t] "+r"(t), [a] "+r"(a)
        : [n] "i"(N)
        : "cc", "memory");
}

// One row of the register window: q = A0 * mInv (stored at q[k]), then
// A0 .. A7 += q * m[0 .. 7], A0 becoming 0 and taking the word carried into
// the position after A7.
#define VL_MONT_WSTEP(j, Aj, Aj1)             \
    "mulx " #j "*8(%[m]), %%rax, %%rcx\n\t" \
    "adcx %%rax, %%" #Aj "\n\t"              \
    "adox %%rcx, %%" #Aj1 "\n\t"
#define VL_MONT_WROW(k, A0, A1, A2, A3, A4, A5, A6, A7)                                               \
    "movq %%" #A0 ", %%rdx\n\t"                                                                       \
    "imulq -8(%[m]), %%rdx\n\t"                                                                       \
    "movq %%rdx, " #k "*8(%[q])\n\t"                                                                  \
    "xorl %%eax, %%eax\n\t"                                                                           \
    VL_MONT_WSTEP(0, A0, A1) VL_MONT_WSTEP(1, A1, A2) VL_MONT_WSTEP(2, A2, A3) VL_MONT_WSTEP(3, A3, A4) \
    VL_MONT_WSTEP(4, A4, A5) VL_MONT_WSTEP(5, A5, A6) VL_MONT_WSTEP(6, A6, A7) VL_MONT_WSTEP(7, A7, A0) \
    "movl $0, %%eax\n\t"                                                                              \
    "adcx %%rax, %%" #A0 "\n\t"                                                                       \
    "adox %%rax, %%" #A0 "\n\t"

// The window's 8 rows; after them the registers hold positions 8 .. 15 in
// order again.
#define VL_MONT_WINDOW_ROWS                               \
    VL_MONT_WROW(0, r8, r9, r10, r11, r12, r13, r14, r15) \
    VL_MONT_WROW(1, r9, r10, r11, r12, r13, r14, r15, r8) \
    VL_MONT_WROW(2, r10, r11, r12, r13, r14, r15, r8, r9) \
    VL_MONT_WROW(3, r11, r12, r13, r14, r15, r8, r9, r10) \
    VL_MONT_WROW(4, r12, r13, r14, r15, r8, r9, r10, r11) \
    VL_MONT_WROW(5, r13, r14, r15, r8, r9, r10, r11, r12) \
    VL_MONT_WROW(6, r14, r15, r8, r9, r10, r11, r12, r13) \
    VL_MONT_WROW(7, r15, r8, r9, r10, r11, r12, r13, r14)
#define VL_MONT_WINDOW_LOAD     \
    "movq 0(%[t]), %%r8\n\t"  \
    "movq 8(%[t]), %%r9\n\t"  \
    "movq 16(%[t]), %%r10\n\t" \
    "movq 24(%[t]), %%r11\n\t" \
    "movq 32(%[t]), %%r12\n\t" \
    "movq 40(%[t]), %%r13\n\t" \
    "movq 48(%[t]), %%r14\n\t" \
    "movq 56(%[t]), %%r15\n\t"

// Reduces t[0 .. 7] by the quotient digits it finds (q[0 .. 7]) against
// m[0 .. 7]; t[0 .. 7] then hold what that adds at positions 8 .. 15 (one
// word each, the carries included). The rest of m waits for the caller.
inline void ReduceWindow(u64* t, const u64* m, u64* q) {
    asm volatile(
        VL_MONT_WINDOW_LOAD
        VL_MONT_WINDOW_ROWS
        "movq %%r8, 0(%[t])\n\t"
        "movq %%r9, 8(%[t])\n\t"
        "movq %%r10, 16(%[t])\n\t"
        "movq %%r11, 24(%[t])\n\t"
        "movq %%r12, 32(%[t])\n\t"
        "movq %%r13, 40(%[t])\n\t"
        "movq %%r14, 48(%[t])\n\t"
        "movq %%r15, 56(%[t])\n\t"
        :
        : [t] "r"(t), [m] "r"(m), [q] "r"(q)
        : "rax", "rcx", "rdx", "r8", "r9", "r10", "r11", "r12", "r13", "r14", "r15", "cc", "memory");
}

// One row of the rest of m: A0 .. A7 += q[k] * m[0 .. 7]; A0 is then final
// and goes to s[k], and takes the word carried into the position after A7.
#define VL_MONT_RROW(k, A0, A1, A2, A3, A4, A5, A6, A7)                                               \
    "movq " #k "*8(%[q]), %%rdx\n\t"                                                                  \
    "xorl %%eax, %%eax\n\t"                                                                           \
    "mulx 0(%[m]), %%rax, %%rcx\n\t"                                                                  \
    "adcx %%rax, %%" #A0 "\n\t"                                                                       \
    "adox %%rcx, %%" #A1 "\n\t"                                                                       \
    "movq %%" #A0 ", " #k "*8(%[s])\n\t"                                                              \
    "movl $0, %%" #A0 "d\n\t"                                                                         \
    VL_MONT_WSTEP(1, A1, A2) VL_MONT_WSTEP(2, A2, A3) VL_MONT_WSTEP(3, A3, A4) VL_MONT_WSTEP(4, A4, A5) \
    VL_MONT_WSTEP(5, A5, A6) VL_MONT_WSTEP(6, A6, A7) VL_MONT_WSTEP(7, A7, A0)                         \
    "movl $0, %%eax\n\t"                                                                              \
    "adcx %%rax, %%" #A0 "\n\t"                                                                       \
    "adox %%rax, %%" #A0 "\n\t"

// Eight digits and the number of 8-limb chunks still to multiply by them.
// The count sits behind the digits so that one register addresses both: the
// rows below take every other general register, and a sanitizer build that
// keeps the frame pointer and moves locals off the stack has none left for a
// separate count operand.
struct SMontDigits {
    u64 q[8];
    u64 chunks;
};

// s[0 .. 8 chunks + 7] = s[0 .. 7] + q[0 .. 7] * m[0 .. 8 chunks - 1] (the
// digits at 2^0 .. 2^448), 8 limbs of m at a time with the 8 running words
// in registers: each row sends out one finished word, and nothing of t is
// read or written per product. Counts d->chunks down to 0.
inline void ReduceRest(u64* s, const u64* m, SMontDigits* d) {
    asm volatile(
        "movq 0(%[s]), %%r8\n\t"
        "movq 8(%[s]), %%r9\n\t"
        "movq 16(%[s]), %%r10\n\t"
        "movq 24(%[s]), %%r11\n\t"
        "movq 32(%[s]), %%r12\n\t"
        "movq 40(%[s]), %%r13\n\t"
        "movq 48(%[s]), %%r14\n\t"
        "movq 56(%[s]), %%r15\n\t"
        "1:\n\t"
        VL_MONT_RROW(0, r8, r9, r10, r11, r12, r13, r14, r15)
        VL_MONT_RROW(1, r9, r10, r11, r12, r13, r14, r15, r8)
        VL_MONT_RROW(2, r10, r11, r12, r13, r14, r15, r8, r9)
        VL_MONT_RROW(3, r11, r12, r13, r14, r15, r8, r9, r10)
        VL_MONT_RROW(4, r12, r13, r14, r15, r8, r9, r10, r11)
        VL_MONT_RROW(5, r13, r14, r15, r8, r9, r10, r11, r12)
        VL_MONT_RROW(6, r14, r15, r8, r9, r10, r11, r12, r13)
        VL_MONT_RROW(7, r15, r8, r9, r10, r11, r12, r13, r14)
        "leaq 64(%[m]), %[m]\n\t"
        "leaq 64(%[s]), %[s]\n\t"
        "decq 64(%[q])\n\t"
        "jnz 1b\n\t"
        "movq %%r8, 0(%[s])\n\t"
        "movq %%r9, 8(%[s])\n\t"
        "movq %%r10, 16(%[s])\n\t"
        "movq %%r11, 24(%[s])\n\t"
        "movq %%r12, 32(%[s])\n\t"
        "movq %%r13, 40(%[s])\n\t"
        "movq %%r14, 48(%[s])\n\t"
        "movq %%r15, 56(%[s])\n\t"
        : [s] "+r"(s), [m] "+r"(m)
        : [q] "r"(d->q)
        : "rax", "rcx", "rdx", "r8", "r9", "r10", "r11", "r12", "r13", "r14", "r15", "cc", "memory");
}

// t[0 .. N-1] += s[0 .. N-1] + in * 2^(64 (N - 8)); returns the carry out
// of t[N - 1] (at most 2). The sum runs on CF, `in` on OF.
template <unsigned N>
inline u64 AddWindow(u64* t, const u64* s, u64 in) {
    u64 word;
    u64 zero;
    asm("xorl %k[z], %k[z]\n\t"
        ".rept %c[low]\n\t"
        "movq (%[t]), %[w]\n\t"
        "adcx (%[s]), %[w]\n\t"
        "movq %[w], (%[t])\n\t"
        "leaq 8(%[t]), %[t]\n\t"
        "leaq 8(%[s]), %[s]\n\t"
        ".endr\n\t"
        "movq (%[t]), %[w]\n\t"
        "adcx (%[s]), %[w]\n\t"
        "adox %[in], %[w]\n\t"
        "movq %[w], (%[t])\n\t"
        ".irp j, 1, 2, 3, 4, 5, 6, 7\n\t"
        "movq 8*\\j(%[t]), %[w]\n\t"
        "adcx 8*\\j(%[s]), %[w]\n\t"
        "adox %[z], %[w]\n\t"
        "movq %[w], 8*\\j(%[t])\n\t"
        ".endr\n\t"
        "movq %[z], %[in]\n\t"
        "adcx %[z], %[in]\n\t"
        "adox %[z], %[in]\n\t"
        : [w] "=&r"(word), [z] "=&r"(zero), [t] "+r"(t), [s] "+r"(s), [in] "+r"(in)
        : [low] "i"(N - 8)
        : "cc", "memory");
    return in;
}

// r = t / 2^512 mod m for an 8-limb m, all in registers: the window's
// rows, the upper half of t added, and m subtracted or not (cmov on the
// borrow). r serves first for the quotient digits, then as scratch.
inline void Reduce8(u64* t, const u64* m, u64* r) {
    asm volatile(
        VL_MONT_WINDOW_LOAD
        VL_MONT_WINDOW_ROWS
        "xorl %%eax, %%eax\n\t"
        "addq 64(%[t]), %%r8\n\t"
        "adcq 72(%[t]), %%r9\n\t"
        "adcq 80(%[t]), %%r10\n\t"
        "adcq 88(%[t]), %%r11\n\t"
        "adcq 96(%[t]), %%r12\n\t"
        "adcq 104(%[t]), %%r13\n\t"
        "adcq 112(%[t]), %%r14\n\t"
        "adcq 120(%[t]), %%r15\n\t"
        "adcq $0, %%rax\n\t"
        "movq %%r8, 0(%[q])\n\t"
        "movq %%r9, 8(%[q])\n\t"
        "movq %%r10, 16(%[q])\n\t"
        "movq %%r11, 24(%[q])\n\t"
        "movq %%r12, 32(%[q])\n\t"
        "movq %%r13, 40(%[q])\n\t"
        "movq %%r14, 48(%[q])\n\t"
        "movq %%r15, 56(%[q])\n\t"
        "subq 0(%[m]), %%r8\n\t"
        "sbbq 8(%[m]), %%r9\n\t"
        "sbbq 16(%[m]), %%r10\n\t"
        "sbbq 24(%[m]), %%r11\n\t"
        "sbbq 32(%[m]), %%r12\n\t"
        "sbbq 40(%[m]), %%r13\n\t"
        "sbbq 48(%[m]), %%r14\n\t"
        "sbbq 56(%[m]), %%r15\n\t"
        "sbbq $0, %%rax\n\t"
        "cmovc 0(%[q]), %%r8\n\t"
        "cmovc 8(%[q]), %%r9\n\t"
        "cmovc 16(%[q]), %%r10\n\t"
        "cmovc 24(%[q]), %%r11\n\t"
        "cmovc 32(%[q]), %%r12\n\t"
        "cmovc 40(%[q]), %%r13\n\t"
        "cmovc 48(%[q]), %%r14\n\t"
        "cmovc 56(%[q]), %%r15\n\t"
        "movq %%r8, 0(%[q])\n\t"
        "movq %%r9, 8(%[q])\n\t"
        "movq %%r10, 16(%[q])\n\t"
        "movq %%r11, 24(%[q])\n\t"
        "movq %%r12, 32(%[q])\n\t"
        "movq %%r13, 40(%[q])\n\t"
        "movq %%r14, 48(%[q])\n\t"
        "movq %%r15, 56(%[q])\n\t"
        :
        : [t] "r"(t), [m] "r"(m), [q] "r"(r)
        : "rax", "rcx", "rdx", "r8", "r9", "r10", "r11", "r12", "r13", "r14", "r15", "cc", "memory");
}

// r = x + top * 2^(64 N) - m when that is not negative, else x; x < 2m.
// The subtraction always runs; a mask from its borrow picks the result.
template <unsigned N>
inline void SubtractIfAtLeast(const u64* m, u64* r, const u64* x, u64 top, unsigned n) {
    u64 diff[N ? N : BIGNUM_MONT_MAX_LIMBS];
    u64 keep;
    if constexpr (N != 0) {
        u64 word;
        const u64* xp = x;
        const u64* mp = m;
        u64* dp = diff;
        asm("clc\n\t"
            ".rept %c[n]\n\t"
            "movq (%[x]), %[w]\n\t"
            "sbbq (%[m]), %[w]\n\t"
            "movq %[w], (%[d])\n\t"
            "leaq 8(%[x]), %[x]\n\t"
            "leaq 8(%[m]), %[m]\n\t"
            "leaq 8(%[d]), %[d]\n\t"
            ".endr\n\t"
            "sbbq $0, %[top]\n\t"
            "sbbq %[keep], %[keep]\n\t"
            : [w] "=&r"(word), [keep] "=&r"(keep), [x] "+r"(xp), [m] "+r"(mp), [d] "+r"(dp), [top] "+r"(top)
            : [n] "i"(N)
            : "cc", "memory");
    } else {
        u64 borrow = 0;
        for (unsigned j = 0; j < n; ++j) {
            const u128 d = static_cast<u128>(x[j]) - m[j] - borrow;
            diff[j] = static_cast<u64>(d);
            borrow = static_cast<u64>(d >> 64) & 1;
        }
        keep = 0 - (borrow & static_cast<u64>(top == 0));
    }
    for (unsigned j = 0; j < n; ++j)
        r[j] = (x[j] & keep) | (diff[j] & ~keep);
}

// r = t / 2^(64 N) mod m; t has 2N words and is used up. N = 0: mont.limbs.
template <unsigned N>
void Reduce(const SBigNumMont& mont, u64* r, u64* t) {
    if constexpr (N == 8) {
        Reduce8(t, mont.m, r);
        return;
    }
    const unsigned n = N ? N : mont.limbs;
    const u64* m = mont.m;
    // The carry into t[k + n], left by the window before.
    u64 carry = 0;
    SMontDigits digits;
    u64 s[N ? N : BIGNUM_MONT_MAX_LIMBS];
    for (unsigned k = 0; k < n; k += 8) {
        // The window's digits zero t[k .. k + 7]; s gets what they add from
        // position k + 8 on: the window's words, then the rest of m times
        // the digits.
        for (unsigned i = 0; i < 8; ++i)
            s[i] = t[k + i];
        ReduceWindow(s, m, digits.q);
        digits.chunks = n / 8 - 1;
        ReduceRest(s, m + 8, &digits);
        if constexpr (N != 0) {
            carry = AddWindow<N>(t + k + 8, s, carry);
        } else {
            u64 c = 0;
            for (unsigned j = 0; j < n - 8; ++j) {
                const u128 sum = static_cast<u128>(t[k + 8 + j]) + s[j] + c;
                t[k + 8 + j] = static_cast<u64>(sum);
                c = static_cast<u64>(sum >> 64);
            }
            c += carry;
            for (unsigned j = n - 8; j < n; ++j) {
                const u128 sum = static_cast<u128>(t[k + 8 + j]) + s[j] + c;
                t[k + 8 + j] = static_cast<u64>(sum);
                c = static_cast<u64>(sum >> 64);
            }
            carry = c;
        }
    }
    SubtractIfAtLeast<N>(m, r, t + n, carry, n);
}

template <unsigned N>
void MontMul(const SBigNumMont& mont, u64* r, const u64* a, const u64* b) {
    const unsigned n = N ? N : mont.limbs;
    u64 t[2 * (N ? N : BIGNUM_MONT_MAX_LIMBS)];
    for (unsigned j = 0; j < n; ++j)
        t[j] = 0;
    if constexpr (N == 8) {
        // The whole product in registers: the rest-of-m rows with b's limbs
        // as the digits.
        SMontDigits digits;
        for (unsigned j = 0; j < 8; ++j)
            digits.q[j] = b[j];
        digits.chunks = 1;
        ReduceRest(t, a, &digits);
    } else {
        for (unsigned i = 0; i < n; ++i) {
            if constexpr (N != 0)
                t[i + n] = RowAdd<N>(t + i, a, b[i], 0);
            else
                t[i + n] = RowAddBlocks(t + i, a, b[i], 0, n);
        }
    }
    Reduce<N>(mont, r, t);
}

// Row I of the square's cross products: t[2I+1 ..] += a[I+1 .. N-1] * a[I],
// its carry the first word at t[I+N].
template <unsigned N, unsigned I>
inline __attribute__((always_inline)) void CrossRows(u64* t, const u64* a) {
    if constexpr (I + 1 < N) {
        t[I + N] = RowAdd<N - 1 - I>(t + 2 * I + 1, a + I + 1, a[I], 0);
        CrossRows<N, I + 1>(t, a);
    }
}

// t[1 .. 14] = the cross products a[i] a[j] (i < j) of 8 limbs at 2^(64 (i + j)),
// in registers: position p lives in r8 + p mod 8. Row i adds a[i] a[i+1 ..]
// at 2i + 1 .. i + 7 and its carry at i + 8, after which positions 2i + 1
// and 2i + 2 are final and go out, and their registers take the later
// positions. The rows' sums fit their words (the triangle up to row i is
// below 2^(64 (i + 9))), so no carry leaves a row's top word.
inline void CrossProducts8(u64* t, const u64* a) {
    asm volatile(
        "xorl %%r8d, %%r8d\n\t"
        "xorl %%r9d, %%r9d\n\t"
        "xorl %%r10d, %%r10d\n\t"
        "xorl %%r11d, %%r11d\n\t"
        "xorl %%r12d, %%r12d\n\t"
        "xorl %%r13d, %%r13d\n\t"
        "xorl %%r14d, %%r14d\n\t"
        "xorl %%r15d, %%r15d\n\t"
        "movq 0(%[a]), %%rdx\n\t"
        "xorl %%eax, %%eax\n\t"
        "mulx 8(%[a]), %%rax, %%rcx\n\t"
        "adcx %%rax, %%r9\n\t"
        "adox %%rcx, %%r10\n\t"
        "mulx 16(%[a]), %%rax, %%rcx\n\t"
        "adcx %%rax, %%r10\n\t"
        "adox %%rcx, %%r11\n\t"
        "mulx 24(%[a]), %%rax, %%rcx\n\t"
        "adcx %%rax, %%r11\n\t"
        "adox %%rcx, %%r12\n\t"
        "mulx 32(%[a]), %%rax, %%rcx\n\t"
        "adcx %%rax, %%r12\n\t"
        "adox %%rcx, %%r13\n\t"
        "mulx 40(%[a]), %%rax, %%rcx\n\t"
        "adcx %%rax, %%r13\n\t"
        "adox %%rcx, %%r14\n\t"
        "mulx 48(%[a]), %%rax, %%rcx\n\t"
        "adcx %%rax, %%r14\n\t"
        "adox %%rcx, %%r15\n\t"
        "mulx 56(%[a]), %%rax, %%rcx\n\t"
        "adcx %%rax, %%r15\n\t"
        "adox %%rcx, %%r8\n\t"
        "movl $0, %%eax\n\t"
        "adcx %%rax, %%r8\n\t"
        "adox %%rax, %%r8\n\t"
        "movq %%r9, 8(%[t])\n\t"
        "movq %%r10, 16(%[t])\n\t"
        "movq 8(%[a]), %%rdx\n\t"
        "movl $0, %%r9d\n\t"
        "xorl %%eax, %%eax\n\t"
        "mulx 16(%[a]), %%rax, %%rcx\n\t"
        "adcx %%rax, %%r11\n\t"
        "adox %%rcx, %%r12\n\t"
        "mulx 24(%[a]), %%rax, %%rcx\n\t"
        "adcx %%rax, %%r12\n\t"
        "adox %%rcx, %%r13\n\t"
        "mulx 32(%[a]), %%rax, %%rcx\n\t"
        "adcx %%rax, %%r13\n\t"
        "adox %%rcx, %%r14\n\t"
        "mulx 40(%[a]), %%rax, %%rcx\n\t"
        "adcx %%rax, %%r14\n\t"
        "adox %%rcx, %%r15\n\t"
        "mulx 48(%[a]), %%rax, %%rcx\n\t"
        "adcx %%rax, %%r15\n\t"
        "adox %%rcx, %%r8\n\t"
        "mulx 56(%[a]), %%rax, %%rcx\n\t"
        "adcx %%rax, %%r8\n\t"
        "adox %%rcx, %%r9\n\t"
        "movl $0, %%eax\n\t"
        "adcx %%rax, %%r9\n\t"
        "adox %%rax, %%r9\n\t"
        "movq %%r11, 24(%[t])\n\t"
        "movq %%r12, 32(%[t])\n\t"
        "movq 16(%[a]), %%rdx\n\t"
        "movl $0, %%r10d\n\t"
        "xorl %%eax, %%eax\n\t"
        "mulx 24(%[a]), %%rax, %%rcx\n\t"
        "adcx %%rax, %%r13\n\t"
        "adox %%rcx, %%r14\n\t"
        "mulx 32(%[a]), %%rax, %%rcx\n\t"
        "adcx %%rax, %%r14\n\t"
        "adox %%rcx, %%r15\n\t"
        "mulx 40(%[a]), %%rax, %%rcx\n\t"
        "adcx %%rax, %%r15\n\t"
        "adox %%rcx, %%r8\n\t"
        "mulx 48(%[a]), %%rax, %%rcx\n\t"
        "adcx %%rax, %%r8\n\t"
        "adox %%rcx, %%r9\n\t"
        "mulx 56(%[a]), %%rax, %%rcx\n\t"
        "adcx %%rax, %%r9\n\t"
        "adox %%rcx, %%r10\n\t"
        "movl $0, %%eax\n\t"
        "adcx %%rax, %%r10\n\t"
        "adox %%rax, %%r10\n\t"
        "movq %%r13, 40(%[t])\n\t"
        "movq %%r14, 48(%[t])\n\t"
        "movq 24(%[a]), %%rdx\n\t"
        "movl $0, %%r11d\n\t"
        "xorl %%eax, %%eax\n\t"
        "mulx 32(%[a]), %%rax, %%rcx\n\t"
        "adcx %%rax, %%r15\n\t"
        "adox %%rcx, %%r8\n\t"
        "mulx 40(%[a]), %%rax, %%rcx\n\t"
        "adcx %%rax, %%r8\n\t"
        "adox %%rcx, %%r9\n\t"
        "mulx 48(%[a]), %%rax, %%rcx\n\t"
        "adcx %%rax, %%r9\n\t"
        "adox %%rcx, %%r10\n\t"
        "mulx 56(%[a]), %%rax, %%rcx\n\t"
        "adcx %%rax, %%r10\n\t"
        "adox %%rcx, %%r11\n\t"
        "movl $0, %%eax\n\t"
        "adcx %%rax, %%r11\n\t"
        "adox %%rax, %%r11\n\t"
        "movq %%r15, 56(%[t])\n\t"
        "movq %%r8, 64(%[t])\n\t"
        "movq 32(%[a]), %%rdx\n\t"
        "movl $0, %%r12d\n\t"
        "xorl %%eax, %%eax\n\t"
        "mulx 40(%[a]), %%rax, %%rcx\n\t"
        "adcx %%rax, %%r9\n\t"
        "adox %%rcx, %%r10\n\t"
        "mulx 48(%[a]), %%rax, %%rcx\n\t"
        "adcx %%rax, %%r10\n\t"
        "adox %%rcx, %%r11\n\t"
        "mulx 56(%[a]), %%rax, %%rcx\n\t"
        "adcx %%rax, %%r11\n\t"
        "adox %%rcx, %%r12\n\t"
        "movl $0, %%eax\n\t"
        "adcx %%rax, %%r12\n\t"
        "adox %%rax, %%r12\n\t"
        "movq %%r9, 72(%[t])\n\t"
        "movq %%r10, 80(%[t])\n\t"
        "movq 40(%[a]), %%rdx\n\t"
        "movl $0, %%r13d\n\t"
        "xorl %%eax, %%eax\n\t"
        "mulx 48(%[a]), %%rax, %%rcx\n\t"
        "adcx %%rax, %%r11\n\t"
        "adox %%rcx, %%r12\n\t"
        "mulx 56(%[a]), %%rax, %%rcx\n\t"
        "adcx %%rax, %%r12\n\t"
        "adox %%rcx, %%r13\n\t"
        "movl $0, %%eax\n\t"
        "adcx %%rax, %%r13\n\t"
        "adox %%rax, %%r13\n\t"
        "movq %%r11, 88(%[t])\n\t"
        "movq %%r12, 96(%[t])\n\t"
        "movq 48(%[a]), %%rdx\n\t"
        "movl $0, %%r14d\n\t"
        "xorl %%eax, %%eax\n\t"
        "mulx 56(%[a]), %%rax, %%rcx\n\t"
        "adcx %%rax, %%r13\n\t"
        "adox %%rcx, %%r14\n\t"
        "movl $0, %%eax\n\t"
        "adcx %%rax, %%r14\n\t"
        "adox %%rax, %%r14\n\t"
        "movq %%r13, 104(%[t])\n\t"
        "movq %%r14, 112(%[t])\n\t"
        :
        : [t] "r"(t), [a] "r"(a)
        : "rax", "rcx", "rdx", "r8", "r9", "r10", "r11", "r12", "r13", "r14", "r15", "cc", "memory");
}

template <unsigned N>
void MontSqr(const SBigNumMont& mont, u64* r, const u64* a) {
    u64 t[2 * N];
    if constexpr (N == 8) {
        t[0] = 0;
        t[15] = 0;
        CrossProducts8(t, a);
    } else {
        for (unsigned j = 0; j <= N; ++j)
            t[j] = 0;
        t[2 * N - 1] = 0;
        CrossRows<N, 0>(t, a);
    }
    DoubleAddSquares<N>(t, a);
    Reduce<N>(mont, r, t);
}

// Sizes past 2048 bits square by multiplying: straight-line squares of
// their own would cost more code than they save time.
void MontSqrBlocks(const SBigNumMont& mont, u64* r, const u64* a) { MontMul<0>(mont, r, a, a); }

bool HasBmi2Adx() {
    unsigned a, b, c, d;
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d))
        return false;
    return (b & (1u << 8)) && (b & (1u << 19));
}

}  // namespace

bool BigNumMontHasAdx() {
    static const bool s_has = HasBmi2Adx();
    return s_has;
}

bool BigNumMontAdx(unsigned limbs, SBigNumMontKernels* out) {
    if (!BigNumMontHasAdx() || !limbs || limbs > BIGNUM_MONT_MAX_LIMBS)
        return false;
    const unsigned padded = (limbs + 7) / 8 * 8;
    switch (padded) {
        case 8:
            *out = {&MontMul<8>, &MontSqr<8>, 8};
            return true;
        case 16:
            *out = {&MontMul<16>, &MontSqr<16>, 16};
            return true;
        case 24:
            *out = {&MontMul<24>, &MontSqr<24>, 24};
            return true;
        case 32:
            *out = {&MontMul<32>, &MontSqr<32>, 32};
            return true;
        default:
            *out = {&MontMul<0>, &MontSqrBlocks, padded};
            return true;
    }
}

#else

bool BigNumMontHasAdx() { return false; }
bool BigNumMontAdx(unsigned, SBigNumMontKernels*) { return false; }

#endif
