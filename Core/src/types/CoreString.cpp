// Growth of the library's strings.

#include "Core/include/CoreFile.h"
#include "Core/include/CoreMem.h"

namespace {

size_t HighestPowerOfTwo(size_t value) {
    size_t power = 1;
    while (power <= value / 2)
        power *= 2;
    return power;
}

size_t RoundUpToPowerOfTwo(size_t value) {
    size_t power = 1;
    while (power < value)
        power *= 2;
    return power;
}

}  // namespace

size_t CoreStringGrowCapacity(size_t request, size_t capacity) {
    const size_t doubled = capacity * 2 > 256 ? capacity * 2 : 256;
    if (capacity == 0 || request >= doubled)
        return request;
    if (request >= 256) {
        // The next multiple, above the request, of half its highest power of two.
        const size_t step = HighestPowerOfTwo(request) / 2;
        return (request / step + 1) * step;
    }
    return RoundUpToPowerOfTwo(capacity * 2 > request ? capacity * 2 : request);
}
