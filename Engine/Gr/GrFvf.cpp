/*
 * Answers questions about a vertex format word and measures vertices against planes. The offsets
 * come from the stride of a reduced word, so GrFvfCalcStride is what fixes the layout here.
 * GrFvfCalcPlaneDistances steps through the vertices by that stride and picks or blends a plane
 * for each from its group and weight bytes.
 */
#include "Engine/Gr/GrFvf.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Basics/MathCommon.h"

// field - 1 keeps the bits below the field. For position, normal and tangent (0x29) and the
// tangent bit 0x20, the mask leaves 0x9, whose stride is 24.
uint32_t GrFvfCalcOffset(uint32_t fvf, uint32_t field) {
    ASSERTMSG(__builtin_popcount(field) == 1, "MathBitCount(field) == 1");
    ASSERT(fvf & field);
    return GrFvfCalcStride(fvf & (field - 1));
}

void GrFvfGetName(char* buffer, uint32_t count, uint32_t fvf) {
    ASSERT(count >= 11);
    static constexpr struct {
        uint32_t bit;
        char letter;
    } LETTERS[] = {
        {GR_FVF_POSITION, 'p'}, {GR_FVF_WEIGHTS, 'w'},   {GR_FVF_GROUP, 'i'},         {GR_FVF_NORMAL, 'n'},
        {GR_FVF_DIFFUSE, 'c'},  {GR_FVF_TANGENT, 't'},   {GR_FVF_BITANGENT, 'b'},     {GR_FVF_TANGENT_FRAME, 'f'},
        {GR_FVF_TANGENT_FRAME_11_11_10, 'F'},
    };
    uint32_t length = 0;
    for (const auto& entry : LETTERS) {
        if (fvf & entry.bit)
            buffer[length++] = entry.letter;
    }
    // A count of 0 writes no digit, so a single digit does not tell float sets from half sets.
    if (const unsigned sets = GR_FVF_TEXCOORD_COUNT(fvf))
        buffer[length++] = static_cast<char>('0' + sets);
    if (const unsigned sets = GR_FVF_TEXCOORD_COUNT_F16(fvf))
        buffer[length++] = static_cast<char>('0' + sets);
    buffer[length] = 0;
}

bool GrFvfIsConvertible(uint32_t fvf) {
    auto both = [fvf](uint32_t a, uint32_t b) { return (fvf & a) && (fvf & b); };
    // Adding 1 to a run of low bits clears them all: 0x07 & 0x08 is 0, while 0x05 & 0x06 leaves 4
    // and fails. No sets at all also passes.
    auto isRun = [](uint32_t byte) { return (byte & (byte + 1)) == 0; };
    return !(fvf & GR_FVF_RESERVED_BITS) && !both(GR_FVF_POSITION, GR_FVF_POSITION_COMPRESSED) &&
           !both(GR_FVF_NORMAL, GR_FVF_NORMAL_COMPRESSED) &&
           !both(GR_FVF_TANGENT_FRAME, GR_FVF_TANGENT_FRAME_11_11_10) &&
           !both(GR_FVF_TEXCOORD_BITS, GR_FVF_TEXCOORD_F16_BITS) && isRun((fvf >> 8) & 0xFF) &&
           isRun((fvf >> 16) & 0xFF) && (!(fvf & GR_FVF_WEIGHTS) || (fvf & GR_FVF_GROUP));
}

namespace {

float Dot(const float plane[4], const float* p) { return p[0] * plane[0] + p[1] * plane[1] + p[2] * plane[2] + plane[3]; }

}  // namespace

bool GrFvfCalcPlaneDistances(float* out, const void* vertices, uint32_t fvf, uint32_t count, const float (*planes)[4],
                             uint32_t planeCount) {
    ASSERT(planeCount);
    const uint32_t stride = GrFvfCalcStride(fvf);
    const uint8_t* vertex = static_cast<const uint8_t*>(vertices);
    const uint32_t groupOffset = GrFvfGroupOffset(fvf);
    for (uint32_t i = 0; i < count; ++i, vertex += stride) {
        float position[3];
        // A format without the float position is read as compressed, so it must carry one of the
        // two. The copies through memcpy allow for vertices that are not aligned.
        if (fvf & GR_FVF_POSITION) {
            std::memcpy(position, vertex, sizeof position);
        } else {
            const Coord3f p = Coord3fFromHalves(vertex);
            position[0] = p.x;
            position[1] = p.y;
            position[2] = p.z;
        }
        if (!(fvf & GR_FVF_GROUP)) {
            out[i] = Dot(planes[0], position);
        } else if (!(fvf & GR_FVF_WEIGHTS)) {
            uint32_t group;
            std::memcpy(&group, vertex + groupOffset, sizeof group);
            DATA_CHECK(group < planeCount, false, "vertex %u: group %u past %u planes", i, group, planeCount);
            out[i] = Dot(planes[group], position);
        } else {
            // Weights directly precede the groups in the layout, so byte k of one belongs to byte
            // k of the other.
            const uint8_t* weights = vertex + groupOffset - 4;
            const uint8_t* groups = vertex + groupOffset;
            float plane[4] = {};
            // A pair of weight 0 adds nothing, and its group byte need not
            // name a plane.
            for (unsigned k = 0; k < 4; ++k) {
                if (!weights[k])
                    continue;
                DATA_CHECK(groups[k] < planeCount, false, "vertex %u: group %u past %u planes", i, groups[k],
                           planeCount);
                // The planes are blended before the distance is taken. Weights 204 and 51 on
                // planes with d of 10 and 20 give 0.8 * 10 + 0.2 * 20 = 12. The blend is used as
                // it is, with no renormalising.
                const float w = weights[k] / 255.0f;
                for (unsigned c = 0; c < 4; ++c)
                    plane[c] += w * planes[groups[k]][c];
            }
            out[i] = Dot(plane, position);
        }
    }
    return true;
}
