// The out-of-line range failures of the rounding functions. Their texts name
// the bounds in numbers, as reports have always quoted them.

#include "Core/Basics/Math.h"

namespace MathDetail {

void FailSigned(float val) {
    ASSERTMSG(val >= -MATH_ROUND_SIGNED_MAX, "val >= -0x001FFFFF");
    ASSERTMSG(val <= MATH_ROUND_SIGNED_MAX, "val <= 0x001FFFFF");
}

void FailUnsigned(float val) {
    ASSERTMSG(val >= -0.5f, "val >= -0.5f");
    ASSERTMSG(val <= MATH_ROUND_UNSIGNED_MAX, "val <= 0x003FFFFF");
}

void FailFloorUnsigned(float val) {
    ASSERTMSG(val >= 0, "val >= 0");
    ASSERTMSG(val <= MATH_ROUND_UNSIGNED_MAX, "val <= 0x003FFFFF");
}

}  // namespace MathDetail
