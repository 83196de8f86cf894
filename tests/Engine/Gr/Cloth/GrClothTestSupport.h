/*
 * Generates a regular grid of cloth and hands it over in the form GrClothCreate takes. Build
 * refills the geometry and constraint vectors from the size and flag fields, then returns a record
 * whose pointers aim into those vectors, so the patch must stay alive and unchanged while that
 * record is in use. Create runs Build first and then passes on the constraints Build left behind,
 * which the creation record does not carry. The placement helper makes a matrix independently of
 * the patch.
 */
#pragma once
// Cloth records built field by field as the model runtime fills them: a
// square patch of columns × rows vertices one unit apart in the x-y plane,
// its top row locked to one bone, structural distance constraints between
// neighbours, and one texture-coordinate set.

#include <cstdint>
#include <vector>

#include "Core/Basics/MathCommon.h"
#include "Engine/Gr/Cloth/GrCloth.h"

struct GrTestClothPatch {
    uint32_t columns = 4, rows = 4;
    uint32_t uvSets = 1;
    uint32_t flags = 0;
    bool lockTopRow = true;
    // Interleaved floats, 3 for position and 2 for each coordinate set: the default 4 × 4 patch
    // holds 16 × 5 = 80.
    std::vector<float> vertices;
    std::vector<uint16_t> indices;
    std::vector<GrClothGroupMember> members;
    std::vector<GrClothGroup> groups;
    std::vector<GrClothAttraction> attractions;
    std::vector<GrClothConstraintRecord> constraints;

    uint32_t VertexCount() const { return columns * rows; }
    // Row-major index, so row 0 takes the first indices; At(1, 2) is 9 with four columns. Indices
    // are 16 bits, which limits a patch to 65536 vertices.
    uint16_t At(uint32_t c, uint32_t r) const { return static_cast<uint16_t>(r * columns + c); }
    uint32_t Locked() const { return lockTopRow ? columns : 0; }

    // Builds the arrays; attraction entries (if any) must be set before.
    GrClothCreateData Build() {
        vertices.clear();
        indices.clear();
        constraints.clear();
        for (uint32_t r = 0; r < rows; ++r)
            for (uint32_t c = 0; c < columns; ++c) {
                // Y falls as r grows, which makes row 0 the top. Each further coordinate set is
                // shifted by one row, so sets can be told apart.
                vertices.insert(vertices.end(), {static_cast<float>(c), -static_cast<float>(r), 0});
                for (uint32_t s = 0; s < uvSets; ++s)
                    vertices.insert(vertices.end(), {static_cast<float>(c) / static_cast<float>(columns),
                                                     static_cast<float>(r + s) / static_cast<float>(rows)});
            }
        // Writing r + 1 < rows keeps the unsigned test right for zero rows. Each cell gives two
        // triangles, counter-clockwise seen from +z.
        for (uint32_t r = 0; r + 1 < rows; ++r)
            for (uint32_t c = 0; c + 1 < columns; ++c)
                indices.insert(indices.end(), {At(c, r), At(c, r + 1), At(c + 1, r), At(c + 1, r), At(c, r + 1),
                                               At(c + 1, r + 1)});
        const uint16_t one = MathFloatToHalfIeee(1.0f);
        for (uint32_t r = 0; r < rows; ++r)
            for (uint32_t c = 0; c < columns; ++c) {
                // Both tests skip the missing neighbour at the far edges: 4 × 4 gives 12 links
                // across and 12 down.
                if (c + 1 < columns)
                    constraints.push_back({one, GR_CLOTH_CONSTRAINT_DISTANCE, At(c, r), At(c + 1, r)});
                if (r + 1 < rows)
                    constraints.push_back({one, GR_CLOTH_CONSTRAINT_DISTANCE, At(c, r), At(c, r + 1)});
            }
        members.assign(1, GrClothGroupMember{0, 1.0f});
        // One group per locked vertex and per attraction, so attractions must be final here. They
        // can all share the single member because their contents are identical.
        groups.assign(Locked() + attractions.size(), GrClothGroup{1, nullptr});
        for (GrClothGroup& g : groups)
            g.members = members.data();
        GrClothCreateData d{};
        d.uvSets = uvSets;
        d.vertexCount = VertexCount();
        d.vertices = vertices.data();
        d.indexCount = static_cast<uint32_t>(indices.size());
        d.indices = indices.data();
        d.lockedCount = Locked();
        d.attractionCount = static_cast<uint32_t>(attractions.size());
        d.attractions = attractions.data();
        d.groupCount = static_cast<uint32_t>(groups.size());
        d.groups = groups.data();
        d.flags = flags;
        return d;
    }

    // Creates the cloth with its level-0 constraints.
    GrCloth* Create() {
        const GrClothCreateData d = Build();
        GrCloth* cloth = GrClothCreate(d);
        // A failed creation skips the constraints and returns null to the caller.
        if (cloth)
            GrClothSetConstraints(cloth, 0, static_cast<uint32_t>(constraints.size()), constraints.data());
        return cloth;
    }
};

inline Matrix43 GrTestClothPlacement(float x, float y, float z, float scale = 1) {
    Matrix43 m{};
    // Uniform scale on the diagonal, translation in the last column: with scale 2 and x 5, the
    // point (1, 0, 0) lands at (7, 0, 0).
    m.m[0][0] = m.m[1][1] = m.m[2][2] = scale;
    m.m[0][3] = x;
    m.m[1][3] = y;
    m.m[2][3] = z;
    return m;
}
