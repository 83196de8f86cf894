/*
 * Converts packed vertices one at a time, walking a destination and a source pointer through the
 * two layouts in step. Run loops over the vertices and Vertex handles one, taking the components
 * in their memory order: position, weights, group, normal, diffuse, tangent, bitangent, tangent
 * frame, texture sets. Each block fills the destination's component where it can, then moves each
 * pointer by the size its own format gives, so a block that writes nothing must still advance. The
 * frame block comes after the vectors because it reads or overwrites the float normal, tangent and
 * bitangent passed earlier.
 */
#pragma once
// The one conversion routine, written over a key that is either three run-time
// words or three compile-time constants: the specialised converters are this
// routine with the key fixed, so the compiler drops every branch that the
// formats decide and both give the same bytes.

#include <cmath>
#include <cstdint>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/MathCommon.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrFvfConvert.h"

// The run-time key. Its members have the same names as the fixed key's, which is all the templates
// below ask of a key type.
struct GrFvfRunKey {
    uint32_t dest;
    uint32_t source;
    bool transform;
};

template <uint32_t DEST, uint32_t SOURCE, bool TRANSFORM>
struct TGrFvfFixedKey {
    static constexpr uint32_t dest = DEST;
    static constexpr uint32_t source = SOURCE;
    static constexpr bool transform = TRANSFORM;
};

namespace GrFvfRun {

// The helpers take the format as a plain argument; forced inlining lets a fixed key's constants
// reach their tests as well.
#define GR_FVF_INLINE inline __attribute__((always_inline))

// Either encoding of a frame takes 12 bytes, three packed words, so the two differ just in how a
// word is unpacked.
constexpr uint32_t FRAMES = GR_FVF_TANGENT_FRAME | GR_FVF_TANGENT_FRAME_11_11_10;
// Weights of 128 and 127 become about 0.502 and 0.498, which add up to 1.
constexpr float WEIGHT_SCALE = 0.003921569f;  // 1 / 255

// The copies go through memcpy because components need not be aligned: after a 6-byte compressed
// position the next one starts at offset 6.
GR_FVF_INLINE Coord3f Load3(const uint8_t* p) {
    Coord3f v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
GR_FVF_INLINE void Store3(uint8_t* p, const Coord3f& v) { std::memcpy(p, &v, sizeof v); }
GR_FVF_INLINE uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
GR_FVF_INLINE void Store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, sizeof v); }

// Uses the left 3 × 3 part alone; column 3, the translation, must not touch directions.
GR_FVF_INLINE Coord3f Rotate(const Matrix43& m, const Coord3f& v) {
    return {m.m[0][0] * v.x + m.m[0][1] * v.y + m.m[0][2] * v.z, m.m[1][0] * v.x + m.m[1][1] * v.y + m.m[1][2] * v.z,
            m.m[2][0] * v.x + m.m[2][1] * v.y + m.m[2][2] * v.z};
}
GR_FVF_INLINE Coord3f Transform(const Matrix43& m, const Coord3f& v) {
    const Coord3f r = Rotate(m, v);
    return {r.x + m.m[0][3], r.y + m.m[1][3], r.z + m.m[2][3]};
}
// The blended matrix can change lengths, so the result is brought back to length 1: (0, 3, 4)
// becomes (0, 0.6, 0.8).
GR_FVF_INLINE Coord3f RotateNormalised(const Matrix43& m, const Coord3f& v) {
    const Coord3f r = Rotate(m, v);
    const float length = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
    return {r.x / length, r.y / length, r.z / length};
}
GR_FVF_INLINE void AddScaled(Matrix43* sum, const Matrix43& m, float w) {
    for (unsigned r = 0; r < 3; ++r) {
        for (unsigned c = 0; c < 4; ++c)
            sum->m[r][c] += w * m.m[r][c];
    }
}

GR_FVF_INLINE uint32_t PositionSize(uint32_t fvf) {
    return (fvf & GR_FVF_POSITION) ? 12 : (fvf & GR_FVF_POSITION_COMPRESSED) ? 6 : 0;
}

// The vertex's matrix from the group bytes after its position.
GR_FVF_INLINE void VertexMatrix(Matrix43* m, uint32_t source, const uint8_t* vertex, const uint32_t* map,
                                const Matrix43* matrices) {
    // With a float position and weights the group bytes start at 12 + 4 = 16 and the weights at
    // 12; with a compressed position and no weights the groups start at 6.
    const uint8_t* groupBytes = vertex + PositionSize(source) + ((source & GR_FVF_WEIGHTS) ? 4 : 0);
    if (source & GR_FVF_WEIGHTS) {
        ASSERT(source & GR_FVF_GROUP);
        const uint8_t* weights = groupBytes - 4;
        *m = {};
        AddScaled(m, matrices[map[groupBytes[0]]], weights[0] * WEIGHT_SCALE);
        // Weights 128, 127, 0, 0 blend the matrices of the first two group bytes; the last two
        // bytes are not looked up, so they may hold anything.
        for (unsigned k = 1; k < 4; ++k) {
            if (weights[k])
                AddScaled(m, matrices[map[groupBytes[k]]], weights[k] * WEIGHT_SCALE);
        }
    } else {
        *m = matrices[map[(source & GR_FVF_GROUP) ? groupBytes[0] : 0]];
    }
}

GR_FVF_INLINE Coord3f UnpackNormal(uint32_t word, bool form11) {
    return form11 ? MathUnpackNormal11_11_10(word) : MathUnpackNormal888(word);
}
GR_FVF_INLINE uint32_t PackNormal(const Coord3f& v, bool form11) {
    return form11 ? MathPackNormal11_11_10(v) : MathPackNormal888(v);
}

GR_FVF_INLINE void WritePosition(uint8_t* d, uint32_t dest, const Coord3f& p) {
    if (dest & GR_FVF_POSITION)
        Store3(d, p);
    else
        Coord3fToHalves(d, p);
}

// One vertex; d and s advance past it.
template <class K>
GR_FVF_INLINE void Vertex(const K& key, uint8_t*& d, const uint8_t*& s, const uint32_t* map, const Matrix43* matrices,
                          uint32_t options) {
    const uint32_t D = key.dest;
    const uint32_t S = key.source;
    const bool T = key.transform;
    const bool keep = options & GR_FVF_CONVERT_KEEP_DEST;
    Matrix43 m;
    // Must run before s moves, since the group bytes are found by their offset from the vertex
    // start.
    if (T)
        VertexMatrix(&m, S, s, map, matrices);

    // Position.
    constexpr uint32_t POSITIONS = GR_FVF_POSITION | GR_FVF_POSITION_COMPRESSED;
    if (D & POSITIONS) {
        // A common bit means the same encoding on both sides, so the bytes can be copied without a
        // round trip through floats.
        if (!T && (D & S & POSITIONS)) {
            std::memcpy(d, s, PositionSize(D));
        } else if (S & POSITIONS) {
            const Coord3f p = (S & GR_FVF_POSITION) ? Load3(s) : Coord3fFromHalves(s);
            WritePosition(d, D, T ? Transform(m, p) : p);
        } else if (!keep) {
            const Coord3f p{1, 0, 0};
            WritePosition(d, D, T ? Transform(m, p) : p);
        }
    }
    // Moves even when KEEP_DEST left the slot unwritten, or the later components would land at
    // wrong offsets.
    d += PositionSize(D);
    s += PositionSize(S);

    // Weights and group: never in the destination of a transform.
    if (T) {
        ASSERT(!(D & GR_FVF_WEIGHTS));
        ASSERT(!(D & GR_FVF_GROUP));
    }
    for (const uint32_t bit : {GR_FVF_WEIGHTS, GR_FVF_GROUP}) {
        if (D & bit) {
            if (S & bit)
                std::memcpy(d, s, 4);
            else if (!keep)
                Store32(d, 0);
            d += 4;
        }
        if (S & bit)
            s += 4;
    }

    // Normal. The float slots of the destination are remembered for a
    // source frame, the source's float vectors for a destination frame.
    uint8_t* normalSlot = (D & GR_FVF_NORMAL) ? d : nullptr;
    const uint8_t* sourceNormal = (S & GR_FVF_NORMAL) ? s : nullptr;
    constexpr uint32_t NORMALS = GR_FVF_NORMAL | GR_FVF_NORMAL_COMPRESSED;
    const bool sourceForm11 = options & GR_FVF_CONVERT_SOURCE_NORMAL_11_11_10;
    const bool destForm11 = options & GR_FVF_CONVERT_DEST_NORMAL_11_11_10;
    if (D & NORMALS) {
        if (!T && (D & S & GR_FVF_NORMAL)) {
            std::memcpy(d, s, 12);
        } else if (!T && (D & S & GR_FVF_NORMAL_COMPRESSED) && sourceForm11 == destForm11) {
            // Copying the word is right just because both forms agree; in differing forms the same
            // bits mean another vector, so it is unpacked and packed again.
            std::memcpy(d, s, 4);
        } else if ((S & NORMALS) || !keep) {
            Coord3f n{1, 0, 0};
            if (S & GR_FVF_NORMAL)
                n = Load3(s);
            else if (S & GR_FVF_NORMAL_COMPRESSED)
                n = UnpackNormal(Load32(s), sourceForm11);
            if (T)
                n = Rotate(m, n);
            if (D & GR_FVF_NORMAL)
                Store3(d, n);
            else
                Store32(d, PackNormal(n, destForm11));
        }
    }
    d += (D & GR_FVF_NORMAL) ? 12 : (D & GR_FVF_NORMAL_COMPRESSED) ? 4 : 0;
    s += (S & GR_FVF_NORMAL) ? 12 : (S & GR_FVF_NORMAL_COMPRESSED) ? 4 : 0;

    // Diffuse.
    if (D & GR_FVF_DIFFUSE) {
        if (S & GR_FVF_DIFFUSE)
            std::memcpy(d, s, 4);
        else if (!keep)
            Store32(d, 0);
        d += 4;
    }
    if (S & GR_FVF_DIFFUSE)
        s += 4;

    // Tangent and bitangent: copied as they are, with or without transform.
    uint8_t* vectorSlot[2] = {};
    const uint8_t* sourceVector[2] = {};
    const uint32_t VECTORS[2] = {GR_FVF_TANGENT, GR_FVF_BITANGENT};
    for (unsigned v = 0; v < 2; ++v) {
        if (D & VECTORS[v]) {
            vectorSlot[v] = d;
            if (S & VECTORS[v])
                std::memcpy(d, s, 12);
            else if (!keep)
                Store3(d, T ? Coord3f{1, 0, 0} : Coord3f{0, 0, 0});
            d += 12;
        }
        if (S & VECTORS[v]) {
            sourceVector[v] = s;
            s += 12;
        }
    }

    // Tangent frame.
    if ((D | S) & FRAMES) {
        if (!T && (S & FRAMES) && (S & FRAMES) == (D & FRAMES)) {
            std::memcpy(d, s, 12);
        } else if ((S & FRAMES) || sourceNormal || sourceVector[0] || sourceVector[1] || !keep) {
            // A frame is written whole: if the source has a float normal but no tangents, the
            // tangent and bitangent axes are filled in even under KEEP_DEST. A compressed source
            // normal does not count as an input here.
            Coord3f frame[3];
            if (S & FRAMES) {
                const bool form11 = S & GR_FVF_TANGENT_FRAME_11_11_10;
                for (unsigned w = 0; w < 3; ++w)
                    frame[w] = UnpackNormal(Load32(s + 4 * w), form11);
            } else {
                frame[0] = sourceNormal ? Load3(sourceNormal) : Coord3f{1, 0, 0};
                frame[1] = sourceVector[0] ? Load3(sourceVector[0]) : Coord3f{0, 1, 0};
                frame[2] = sourceVector[1] ? Load3(sourceVector[1]) : Coord3f{0, 0, 1};
            }
            if (T) {
                for (Coord3f& v : frame)
                    v = RotateNormalised(m, v);
            }
            if (D & FRAMES) {
                const bool form11 = D & GR_FVF_TANGENT_FRAME_11_11_10;
                for (unsigned w = 0; w < 3; ++w)
                    Store32(d + 4 * w, PackNormal(frame[w], form11));
            } else {
                // Entry 0 replaces what the normal block wrote, 1 and 2 what the vector block
                // wrote. Under KEEP_DEST those blocks skipped vectors the source lacks, and this
                // is where its frame supplies them. A null slot is a float vector the destination
                // lacks.
                uint8_t* const slots[3] = {normalSlot, vectorSlot[0], vectorSlot[1]};
                for (unsigned w = 0; w < 3; ++w) {
                    if (slots[w])
                        Store3(slots[w], frame[w]);
                }
            }
        }
        if (D & FRAMES)
            d += 12;
        if (S & FRAMES)
            s += 12;
    }

    // Texture sets.
    const unsigned destSets = GR_FVF_TEXCOORD_COUNT(D) + GR_FVF_TEXCOORD_COUNT_F16(D);
    const unsigned sourceSets = GR_FVF_TEXCOORD_COUNT(S) + GR_FVF_TEXCOORD_COUNT_F16(S);
    // Takes the larger count so that s also passes source sets the destination lacks. From one
    // float set to two half sets, set 0 goes from 8 bytes to 4, set 1 is zeroed (or left under
    // KEEP_DEST), and s moves by 8 in all.
    const unsigned sets = destSets > sourceSets ? destSets : sourceSets;
    for (unsigned i = 0; i < sets; ++i) {
        const uint32_t P = GR_FVF_TEXCOORD_SET << i;
        const uint32_t Q = GR_FVF_TEXCOORD_F16_SET << i;
        if (D & P) {
            if (S & P) {
                std::memcpy(d, s, 8);
            } else if (S & Q) {
                uint16_t h[2];
                std::memcpy(h, s, sizeof h);
                const float uv[2] = {MathHalfIeeeToFloat(h[0]), MathHalfIeeeToFloat(h[1])};
                std::memcpy(d, uv, sizeof uv);
            } else if (!keep) {
                std::memset(d, 0, 8);
            }
            d += 8;
        } else if (D & Q) {
            if (S & Q) {
                std::memcpy(d, s, 4);
            } else if (S & P) {
                float uv[2];
                std::memcpy(uv, s, sizeof uv);
                const uint16_t h[2] = {MathFloatToHalfIeee(uv[0]), MathFloatToHalfIeee(uv[1])};
                std::memcpy(d, h, sizeof h);
            } else if (!keep) {
                Store32(d, 0);
            }
            d += 4;
        }
        s += (S & P) ? 8 : (S & Q) ? 4 : 0;
    }
}

// Every vertex; returns with d and s past the last.
template <class K>
GR_FVF_INLINE void Run(const K& key, uint8_t*& d, const uint8_t*& s, uint32_t count, const uint32_t* map,
                       const Matrix43* matrices, uint32_t options) {
    // A format stores its texture sets either all as floats or all as halves.
    ASSERT(!(GR_FVF_TEXCOORD_COUNT(key.source) && GR_FVF_TEXCOORD_COUNT_F16(key.source)));
    ASSERT(!(GR_FVF_TEXCOORD_COUNT(key.dest) && GR_FVF_TEXCOORD_COUNT_F16(key.dest)));
    for (uint32_t i = 0; i < count; ++i)
        Vertex(key, d, s, map, matrices, options);
}

#undef GR_FVF_INLINE

}  // namespace GrFvfRun
