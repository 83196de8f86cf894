#pragma once
// Montgomery arithmetic of the modular exponentiation, on 64-bit limbs,
// least significant first. Two sets of kernels compute the same results:
// a portable one in plain C++ (128-bit products, column by column) and one
// with the BMI2/ADX instructions (mulx with two independent carry chains,
// adcx and adox), chosen once from cpuid. Every kernel runs the same
// instructions whatever the operands' values: no branch and no memory index
// depends on them.

#include <cstdint>

class CBigNum;

constexpr unsigned BIGNUM_MONT_MAX_LIMBS = 64;  // moduli up to 4096 bits

// The odd modulus m < 2^(64 limbs) and -m^-1 mod 2^64. The kernels read
// mInv at m - 1, so it stays right before m.
struct SBigNumMont {
    unsigned limbs;
    uint64_t mInv;
    uint64_t m[BIGNUM_MONT_MAX_LIMBS];
};

// r = a * b / 2^(64 limbs) mod m for a, b < m; r may be a or b.
using BigNumMontMulProc = void (*)(const SBigNumMont& mont, uint64_t* r, const uint64_t* a, const uint64_t* b);
// r = a * a / 2^(64 limbs) mod m for a < m; r may be a.
using BigNumMontSqrProc = void (*)(const SBigNumMont& mont, uint64_t* r, const uint64_t* a);

struct SBigNumMontKernels {
    BigNumMontMulProc mul;
    BigNumMontSqrProc sqr;
    // The limb count the kernels work on: at least the modulus's; the ADX
    // kernels round it up to a multiple of 8 (the extra limbs of m are 0).
    unsigned limbs;
};

// For a modulus of `limbs` limbs (1 to BIGNUM_MONT_MAX_LIMBS).
SBigNumMontKernels BigNumMontPortable(unsigned limbs);
// False when the processor lacks BMI2 or ADX.
bool BigNumMontAdx(unsigned limbs, SBigNumMontKernels* out);
bool BigNumMontHasAdx();

// base^exponent mod m for an odd m > 1 with the given kernels; base < m.
// A public exponent takes square-and-multiply over its bits in place of
// the fixed windows.
void BigNumModExpMont(const SBigNumMontKernels& kernels, CBigNum* r, const CBigNum& base, const CBigNum& exponent,
                      const CBigNum& m, bool publicExponent = false);
