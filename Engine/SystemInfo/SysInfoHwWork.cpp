// The self-test's workload alone: the table generator builds it without the
// rest of the library.

#include <cstring>

#include "Engine/SystemInfo/SysInfoHwTest.h"

namespace {

constexpr uint32_t ROUNDS_PER_PASS = 1024;
constexpr uint32_t WORD_STEP = 0x10293841;
constexpr uint32_t INDEX_MASK = 0xFFFF;
constexpr double VALUE_CEILING = 4294967295.0;
constexpr double VALUE_SHRINK = 1.0 / 65536.0;
// The upper 32 bits of a double's representation.
uint32_t High(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return static_cast<uint32_t>(bits >> 32);
}

}  // namespace

void HwTestFillSegment(double* segment) {
    for (uint32_t k = 0; k < HWTEST_SEGMENT_DOUBLES; ++k)
        segment[k] = static_cast<double>(k) + 1.0;
}

// Every operation on x is a separate IEEE double operation in this order;
// nothing here may be fused or reordered, or the words change.
uint32_t HwTestPass(double* x, uint32_t w) {
    for (uint32_t round = 0; round < ROUNDS_PER_PASS; ++round) {
        w += WORD_STEP;
        const uint32_t i = w & INDEX_MASK;
        w *= High(x[i]);
        const uint32_t j = w & INDEX_MASK;
        w ^= High(x[j]);
        const uint32_t k = w & INDEX_MASK;
        w -= High(x[k]);
        const uint32_t l = w & INDEX_MASK;
        x[i] = x[i] + x[j];
        x[j] = x[j] + x[k];
        x[k] = 2.0 * x[k];
        x[l] = x[l] + x[i];
        x[l] = x[i] * x[j] / (x[i] + x[j] + x[k] + x[l]);
        while (x[l] > VALUE_CEILING)
            x[l] = x[l] * VALUE_SHRINK;
    }
    return w;
}

