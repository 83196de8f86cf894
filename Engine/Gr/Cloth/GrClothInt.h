#pragma once
// The cloth object behind the handles of GrCloth.h.

#include <cstdint>
#include <cstring>

#include "Core/Collections/Array.h"
#include "Engine/Gr/Cloth/GrCloth.h"
#include "Engine/Gr/GrDyn.h"

// memcpy of count points; nothing at 0 (the arrays may be unallocated then).
inline void ClothCopyPoints(Coord3f* dest, const Coord3f* source, uint32_t count) {
    if (count)
        std::memcpy(dest, source, sizeof(Coord3f) * count);
}

struct ClothConstraint {
    uint16_t index[2];
    uint16_t type;
    uint16_t restLength;  // IEEE half float
};

// One level of detail: positions (current and previous halves of one
// block, exchanged by every integration), constraints and the locked
// vertices' rest and target positions.
struct ClothPointSet {
    TArray<Coord3f> block;
    uint32_t count = 0;
    uint32_t currentHalf = 0;
    TArray<ClothConstraint> constraints{32};
    uint32_t weldStart = 0;
    TArray<Coord3f> lockedRest{21};  // its count is the first free point
    TArray<Coord3f> lockedTargets{21};

    Coord3f* Current() { return block.Data() + currentHalf * count; }
    Coord3f* Previous() { return block.Data() + (1 - currentHalf) * count; }
    void Allocate(uint32_t positions);
    void Swap() { currentHalf = 1 - currentHalf; }
    void ScaleRestLengths(float factor);
    void Transform(const Matrix43& m);
    void Translate(const Coord3f& delta);
};

struct ClothRebuildRecord {
    float weights[3];
    uint16_t parents[3];
};

struct ClothSkinAttraction {
    uint16_t vertex;
    float weight;
    float rate;
};

struct ClothVertexGroup {
    uint32_t memberCount;
    uint32_t firstMember;
};

class GrCloth final : public GrDynaset {
public:
    uint32_t GetFvf() override { return m_fvf; }
    bool LosesInformation(uint32_t destFvf) override { return (m_fvf & ~destFvf) != 0; }
    uint32_t Output(const GrDynasetOutputArgs& args) override;
    uint32_t GetIndexCount() override;
    uint32_t GetVertexCount() override;

    ClothPointSet m_cps[2];
    float m_damping = 0, m_gravityScale = 0, m_inertiaTime = 1;
    float m_stretchStiffness = 1, m_compressionStiffness = 1;
    int m_iterations = 1;
    float m_endBias = 0, m_follow = 1, m_windScale = 0.5f;
    uint32_t m_debugToken = 0;
    bool m_doubleSided = false;
    Coord3f m_inertia{0, 0, 0};
    uint32_t m_flags = 0;
    uint32_t m_state = GR_CLOTH_STATE_NOT_PLACED;
    uint32_t m_fvf = 0;
    uint32_t m_stride = 0;
    TArray<uint16_t> m_indices[2]{TArray<uint16_t>(128), TArray<uint16_t>(128)};
    uint32_t m_lodLevel = 0;
    uint32_t m_outputLevel = 0;
    float m_stepRemaining = 0;
    uint32_t m_stepCount = 0;
    uint32_t m_numLockedVerts = 0;
    uint32_t m_numLodLevels = 1;
    TArray<IGrObstacle*> m_colliders{64};
    float m_currentScale = 1;
    uint32_t m_uvSets = 0;
    TArray<float> m_texCoords;  // uvSets pairs per vertex
    Matrix43 m_placement{};
    TArray<ClothRebuildRecord> m_rebuild{12};
    uint32_t m_vertexCount[2] = {};
    TArray<ClothVertexGroup> m_vertGroups;
    TArray<GrClothGroupMember> m_members;
    TArray<Coord3f> m_restNormals, m_restTangents, m_restBitangents;
    TArray<Coord3f> m_restPositions;
    TArray<ClothSkinAttraction> m_attractions;
    TArray<Coord3f> m_normals{21}, m_normalsPrev{21};
    TArray<Coord3f> m_tangents{21}, m_tangentsPrev{21};
    TArray<Coord3f> m_bitangents{21}, m_bitangentsPrev{21};
    TArray<uint8_t> m_output{256};
    // Scratch of the step and the output, kept between calls (under the lock).
    TArray<Coord3f> m_attractTargets;
    TArray<Coord3f> m_outPositions, m_outNormals, m_outTangents, m_outBitangents;

    GrCloth(uint32_t boneCount, const uint32_t* boneSlots);

private:
    friend struct ::MemAccess;
    ~GrCloth() override;
};

// What a step skins with: the submodel's bones or, without them, the placement.
struct ClothSkin {
    GrModelSkinning skinning;
    const Matrix43* placement;
};

// What the update and the output read of the model: its submodel's
// visibility, its debug token and (through the skinning procedure) its bones.
struct ClothModelView {
    GrModel* model;  // handed to the skinning procedure only
    uint32_t submodelIndex;
    bool visible;
    uint32_t debugToken;
};
void GrClothAdvance(GrCloth* cloth, const ClothModelView& view, float frameSeconds, const Coord3f& wind,
                    const Matrix43& placement);
void GrClothWrite(GrCloth* cloth, const ClothModelView& view);

GrCloth* GrClothCheck(GrCloth* cloth);
void GrClothGetSkin(GrModel* model, uint32_t submodelIndex, const Matrix43& placement, ClothSkin* out);
// The blended matrix of group g (the zero matrix for a group without members).
void GrClothBlend(const GrCloth& cloth, const ClothSkin& skin, uint32_t group, Matrix43* out);
Coord3f GrClothTransformPoint(const Matrix43& m, const Coord3f& p);
Coord3f GrClothTransformVector(const Matrix43& m, const Coord3f& v);
void GrClothStep(GrCloth* cloth, const ClothSkin& skin, const Coord3f& wind, bool snap);
void GrClothRebuildNormals(GrCloth* cloth);
// Pushes the free points of the current level out of one collider.
void GrClothCollide(GrCloth* cloth, const IGrObstacle& collider);
// Resizes the per-vertex frames to the current level's vertex count.
void GrClothSizeFrames(GrCloth* cloth, uint32_t count);
