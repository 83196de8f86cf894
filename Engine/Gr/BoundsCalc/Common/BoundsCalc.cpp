/*
 * Gathers half-float group boxes into submodel and model boxes, and also converts a float to a
 * half. BoundsCalc decodes each group, places its centre and half extent, and collects the corners
 * in an Acc, which turns them back into centre and half extent for storing. With instance data
 * present, one running instance box stands in for each submodel's own, recomputed or reloaded
 * depending on data->changed. The change bits are only set and data->changed is only read here, so
 * clearing them is left to the caller.
 */
#include "Engine/Gr/BoundsCalc/Common/BoundsCalc.h"

#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/MathCommon.h"

namespace {

// Starts inverted, so the first Add replaces both limits. Empty looks at x alone because Add
// widens all three axes together.
struct Acc {
    float lo[3] = {INFINITY, INFINITY, INFINITY};
    float hi[3] = {-INFINITY, -INFINITY, -INFINITY};

    bool Empty() const { return !(lo[0] <= hi[0]); }
    void Add(const float c[3], const float h[3]) {
        for (int i = 0; i < 3; ++i) {
            lo[i] = std::fmin(lo[i], c[i] - h[i]);
            hi[i] = std::fmax(hi[i], c[i] + h[i]);
        }
    }
    void Add(const Acc& other) {
        for (int i = 0; i < 3; ++i) {
            lo[i] = std::fmin(lo[i], other.lo[i]);
            hi[i] = std::fmax(hi[i], other.hi[i]);
        }
    }
    // Centre (w lane 1) and half extent; all zero when empty.
    void Box(float c[4], float h[4]) const {
        // The half extent comes first because the centre is built from it: lo -1 and hi 3 give h =
        // 2, then c = -1 + 2 = 1.
        for (int i = 0; i < 3; ++i) {
            h[i] = Empty() ? 0.0f : (hi[i] - lo[i]) * 0.5f;
            c[i] = Empty() ? 0.0f : lo[i] + h[i];
        }
        c[3] = Empty() ? 0.0f : 1.0f;
        h[3] = 0.0f;
    }
};

void Decode(const uint16_t half[6], float c[3], float h[3]) {
    for (int i = 0; i < 3; ++i) {
        c[i] = MathHalfToFloat(half[i]);
        h[i] = MathHalfToFloat(half[3 + i]);
    }
}

// Absolute matrix values make the new half extents enclose the turned box: a quarter turn about z
// swaps the x and y extents instead of making one negative. Results go to nc and nh first, since
// each row still reads the old c and h.
void Transform(const Matrix43& m, float c[3], float h[3]) {
    float nc[3], nh[3];
    for (int r = 0; r < 3; ++r) {
        const float* row = m.m[r];
        nc[r] = row[0] * c[0] + row[1] * c[1] + row[2] * c[2] + row[3];
        nh[r] = std::fabs(row[0]) * h[0] + std::fabs(row[1]) * h[1] + std::fabs(row[2]) * h[2];
    }
    std::memcpy(c, nc, sizeof(nc));
    std::memcpy(h, nh, sizeof(nh));
}

bool InWorldSpace(const uint32_t* bits, uint32_t g) { return (bits[g / 32] >> (g % 32)) & 1; }

// Places the local union by every instance transform.
void AddInstances(const GrModelInstanceData& data, const Acc& local, Acc* out) {
    float c[4], h[4];
    local.Box(c, h);
    for (uint32_t i = 0; i < data.capacity; ++i) {
        // Fresh copies per instance, as Transform overwrites its arguments.
        float ic[3] = {c[0], c[1], c[2]}, ih[3] = {h[0], h[1], h[2]};
        Transform(data.transforms[i], ic, ih);
        out->Add(ic, ih);
    }
}

}  // namespace

void BoundsCalc(const BoundsCalcInput& in) {
    Acc model, instances, local;
    GrModelInstanceData* data = in.instances;
    // With unchanged transforms, the corners saved by an earlier call seed the accumulator and
    // every submodel gets that same box.
    if (data && !data->changed) {
        std::memcpy(instances.lo, data->boundsMin, sizeof(instances.lo));
        std::memcpy(instances.hi, data->boundsMax, sizeof(instances.hi));
    }
    for (uint32_t s = 0; s < in.submodelCount; ++s) {
        const uint32_t first = in.boundsLookup[s][0], count = in.boundsLookup[s][1];
        ASSERTMSG(first + count <= in.groupCount, "groupTerm <= groupCount");
        Acc sub;
        // The second bound ends the walk at groupCount even if the lookup range runs past it and
        // the assert does not stop execution.
        for (uint32_t g = first; g < first + count && g < in.groupCount; ++g) {
            float c[3], h[3];
            Decode(in.groupBounds[g], c, h);
            if (!InWorldSpace(in.worldSpace, g)) {
                const uint32_t i = in.groupTransform[g];
                ASSERTMSG(i < in.transformCount, "worldMatrixIndex < transformCount");
                if (i >= in.transformCount)
                    continue;
                Transform(in.worldTransforms[i], c, h);
            }
            sub.Add(c, h);
        }
        const Acc* result = &sub;
        if (data) {
            if (data->changed) {
                // local grows across submodels while sub starts afresh, so the second submodel's
                // box covers the instances of the first two.
                local.Add(sub);
                if (!local.Empty())
                    AddInstances(*data, local, &instances);
            }
            std::memcpy(data->boundsMin, instances.lo, sizeof(instances.lo));
            std::memcpy(data->boundsMax, instances.hi, sizeof(instances.hi));
            result = &instances;
        }
        float box[8] = {};
        result->Box(box, box + 4);
        float* stored = in.submodelBounds[s];
        // Must run before the copy below replaces the old box. Lanes 3 and 7 are the w lanes and
        // are not compared. Submodel 33 sets bit 1 of word 1.
        if (box[0] != stored[0] || box[1] != stored[1] || box[2] != stored[2] || box[4] != stored[4] ||
            box[5] != stored[5] || box[6] != stored[6]) {
            ASSERTMSG(s / 32 < in.changedSize / 4, "page < changedSize");
            in.changed[s / 32] |= 1u << (s % 32);
        }
        std::memcpy(stored, box, sizeof(box));
        // An empty result's all-zero box would otherwise pull the origin into the model's box.
        if (!result->Empty())
            model.Add(*result);
    }
    float box[8] = {};
    model.Box(box, box + 4);
    std::memcpy(in.modelBounds, box, sizeof(box));
}

void BoundsUnionGroups(const uint16_t (*groupBounds)[6], uint32_t count, float out[8]) {
    Acc acc;
    for (uint32_t g = 0; g < count; ++g) {
        float c[3], h[3];
        Decode(groupBounds[g], c, h);
        acc.Add(c, h);
    }
    std::memset(out, 0, 8 * sizeof(float));
    acc.Box(out, out + 4);
}

// Exponent 31 encodes ordinary numbers here, not infinity or NaN, which is why the range reaches
// 65536 · (1 + 1023/1024) = 131008.
uint16_t BoundsFloatToHalf(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    const uint16_t sign = static_cast<uint16_t>((bits >> 16) & 0x8000);
    float a = std::fabs(value);
    if (!(a < 131008.0f))
        return static_cast<uint16_t>(sign | 0x7FFF);  // the largest value (NaN too)
    if (a < 5.9604645e-8f)
        return sign;
    int exponent;
    // For 1.5, frexp gives 0.75 and exponent 1, so e = 15 and m = 512, which packs to 0x3E00.
    const float mantissa = std::frexp(a, &exponent);  // a = mantissa · 2^exponent, mantissa in [0.5, 1)
    int e = exponent + 14;                             // biased half exponent of 2^(exponent - 1)
    if (e <= 0) {
        // Subnormal: units of 2^-24.
        const uint32_t units = static_cast<uint32_t>(std::nearbyint(a * 16777216.0f));
        return static_cast<uint16_t>(sign | units);
    }
    uint32_t m = static_cast<uint32_t>(std::nearbyint((mantissa * 2 - 1) * 1024));
    // Rounding can fill the mantissa: 1.9999 gives m = 1024, which carries into the exponent and
    // becomes 2.0 (0x4000).
    if (m == 1024) {
        m = 0;
        ++e;
    }
    if (e > 31)
        return static_cast<uint16_t>(sign | 0x7FFF);
    return static_cast<uint16_t>(sign | (e << 10) | m);
}
