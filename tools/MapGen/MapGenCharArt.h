#pragma once
// vl2-mapgen's characters: the player characters' model (a humanoid) and the
// creature species' model (a four-legged beast), each a skinned mesh over a
// skeleton with the animations idle, walk and run, in the model file format;
// their materials and textures; and the animation pack whose machine plays
// those animations from the characters' movement (standing, walking,
// running). Every file is made from the seed, the same on every run.
//
// The meshes are tapered tubes, ellipsoids and boxes, each rigidly on one
// bone (arms and legs hang straight down in the bind pose, so every bone's
// rest orientation is the identity and its inverse world matrix a
// translation). Up is -z and forward +x, as the agent views place models.
// Each mesh draws with the material of its slot (MainCharArt.h): the skin,
// the hair, or one of the clothing's four dye channels; the vertex colour
// holds the sun's light and the part's own shade (the eyes are dark skin),
// and the material's colour constant the slot's colour.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Core/Collections/Array.h"
#include "Engine/Gr/Dx9/Dx9ShaderGen.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Model/Kit/KitAnimation.h"
#include "Engine/ModelFileFormat/ModelFormatHelpers.h"
#include "Engine/ModelFileFormat/ModelFormatWriter.h"
#include "Services/File3/FileId.h"
#include "Services/Token/Token.h"
#include "Vara/AgentView/AvConst.h"
#include "Vara/AgentView/AvSelection.h"
#include "Vara/Composite/CpsComposite.h"
#include "Vara/Animation/AnimPack.h"
#include "Vara/Animation/AnimPackWriter.h"
#include "Vara/Effect/Cli/EfxMaterial.h"
#include "Vara/Main/MainCharArt.h"
#include "Vara/Main/MainWorldAgents.h"
#include "Vara/Main/MainWorldMaterial.h"
#include "tools/MapGen/MapGenArt.h"
#include "tools/MapGen/MapGenPropArt.h"
#include "tools/MapGen/MapGenSoundWorld.h"

// A skeleton's bone: its name, parent (-1 for the root) and joint position
// in model space.
struct MapGenBone {
    const char* name;
    int parent;
    float at[3];
};

// A pose key of one bone: a turn (degrees) about each model axis, applied
// x, then y, then z, and an offset of its rest position.
struct MapGenBoneKey {
    float turn[3];
    float offset[3];
};

// An animation: its name, length, move speed and the key of every bone at
// each of `keys` evenly spaced times (the last equals the first: it loops).
struct MapGenClip {
    const char* name;
    float duration;
    float moveSpeed;
    unsigned keys;
    std::function<MapGenBoneKey(unsigned bone, float phase)> pose;  // phase 0 to 1
    // A clip streamed in detail: the model file keeps a copy of lowKeys keys
    // and names the file (detailFile) that holds it with all its keys.
    const char16_t* detailFile = nullptr;
    unsigned lowKeys = 0;
};

// A skinned mesh being built: one vertex list per slot, each vertex on one bone.
struct MapGenCharMesh {
    struct Vertex {
        float p[3];
        float n[3];  // the face's, for the map's lights; 0 where unlit
        uint8_t bone;
        uint32_t colour;
        float uv[2];
    };
    std::vector<Vertex> vertices[MAIN_CHAR_SLOTS];
    std::vector<uint16_t> indices[MAIN_CHAR_SLOTS];
    // The plates that wear the model's "emblem" texture (MapGenCharModelFile
    // draws them over the slot `emblemSlot`'s texture and colour).
    std::vector<Vertex> emblem;
    std::vector<uint16_t> emblemIndices;
    unsigned emblemSlot = 0;

    // A square plate on one bone, the emblem whole on it: corners a (the
    // emblem's top left), b (top right), c, d, counter-clockwise seen from
    // the side it faces.
    void EmblemPlate(unsigned bone, const float a[3], const float b[3], const float c[3], const float d[3],
                     const float shade[3]) {
        const float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
        const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (float& v : n)
            v = len > 0 ? v / len : 0;
        const float* corners[4] = {a, b, c, d};
        const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        const auto base = static_cast<uint16_t>(emblem.size());
        for (unsigned k = 0; k < 4; ++k) {
            Vertex v = {};
            std::memcpy(v.p, corners[k], sizeof(v.p));
            std::memcpy(v.n, n, sizeof(v.n));
            v.bone = static_cast<uint8_t>(bone);
            v.colour = MapGenLit(shade, n);
            v.uv[0] = uv[k][0], v.uv[1] = uv[k][1];
            emblem.push_back(v);
        }
        // Clockwise as the render scene draws what it sees (see Triangle).
        for (const unsigned k : {0u, 2u, 1u, 0u, 3u, 2u})
            emblemIndices.push_back(static_cast<uint16_t>(base + k));
    }

    void Triangle(unsigned slot, unsigned bone, const float a[3], const float b[3], const float c[3],
                  const float shade[3], float uvScale) {
        const float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
        const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (float& v : n)
            v = len > 0 ? v / len : 0;
        // The normal is outward for a, b, c counter-clockwise seen from
        // outside; the render scene draws the faces it sees clockwise.
        for (const float* p : {a, c, b}) {
            Vertex v = {};
            std::memcpy(v.p, p, sizeof(v.p));
            std::memcpy(v.n, n, sizeof(v.n));
            v.bone = static_cast<uint8_t>(bone);
            v.colour = MapGenLit(shade, n);
            // Wrapped around the part: the angle about the vertical, and the height.
            v.uv[0] = (std::atan2(p[1], p[0]) / 6.2831853f + 0.5f) * 4.0f;
            v.uv[1] = p[2] * uvScale;
            indices[slot].push_back(static_cast<uint16_t>(vertices[slot].size()));
            vertices[slot].push_back(v);
        }
    }
    // A quad unlit, a colour at each corner (the stage's backdrop), seen
    // from the side its a, b, c turn counter-clockwise.
    void ColouredQuad(unsigned slot, const float* const corners[4], const uint32_t colours[4], float uvScale) {
        const unsigned order[6] = {0, 2, 1, 0, 3, 2};
        for (const unsigned k : order) {
            Vertex v = {};
            std::memcpy(v.p, corners[k], sizeof(v.p));
            v.colour = colours[k];
            v.uv[0] = (corners[k][0] + corners[k][1]) * uvScale;
            v.uv[1] = corners[k][2] * uvScale;
            indices[slot].push_back(static_cast<uint16_t>(vertices[slot].size()));
            vertices[slot].push_back(v);
        }
    }
    void Quad(unsigned slot, unsigned bone, const float a[3], const float b[3], const float c[3], const float d[3],
              const float shade[3]) {
        Triangle(slot, bone, a, b, c, shade, 1.0f / 32);
        Triangle(slot, bone, a, c, d, shade, 1.0f / 32);
    }
    // A tube along z around (cx, cy) from (rx0, ry0) at z0 to (rx1, ry1) at z1,
    // both ends closed; its outside faces outward for z1 < z0 (growing up).
    void Tube(unsigned slot, unsigned bone, float cx, float cy, float rx0, float ry0, float z0, float rx1, float ry1,
              float z1, const float shade[3], unsigned sides = 8) {
        const float bottom[3] = {cx, cy, z0}, top[3] = {cx, cy, z1};
        for (unsigned i = 0; i < sides; ++i) {
            const float a0 = 6.2831853f * static_cast<float>(i) / static_cast<float>(sides);
            const float a1 = 6.2831853f * static_cast<float>(i + 1) / static_cast<float>(sides);
            const float p0[3] = {cx + rx0 * std::cos(a0), cy + ry0 * std::sin(a0), z0};
            const float p1[3] = {cx + rx0 * std::cos(a1), cy + ry0 * std::sin(a1), z0};
            const float q1[3] = {cx + rx1 * std::cos(a1), cy + ry1 * std::sin(a1), z1};
            const float q0[3] = {cx + rx1 * std::cos(a0), cy + ry1 * std::sin(a0), z1};
            Quad(slot, bone, p0, q0, q1, p1, shade);
            Triangle(slot, bone, q0, top, q1, shade, 1.0f / 32);
            Triangle(slot, bone, p1, bottom, p0, shade, 1.0f / 32);
        }
    }
    // A tube along x (a beast's body): the same with x and z swapped.
    void TubeX(unsigned slot, unsigned bone, float cy, float cz, float ry0, float rz0, float x0, float ry1, float rz1,
               float x1, const float shade[3], unsigned sides = 8) {
        const float back[3] = {x0, cy, cz}, front[3] = {x1, cy, cz};
        for (unsigned i = 0; i < sides; ++i) {
            const float a0 = 6.2831853f * static_cast<float>(i) / static_cast<float>(sides);
            const float a1 = 6.2831853f * static_cast<float>(i + 1) / static_cast<float>(sides);
            const float p0[3] = {x0, cy + ry0 * std::sin(a0), cz + rz0 * std::cos(a0)};
            const float p1[3] = {x0, cy + ry0 * std::sin(a1), cz + rz0 * std::cos(a1)};
            const float q1[3] = {x1, cy + ry1 * std::sin(a1), cz + rz1 * std::cos(a1)};
            const float q0[3] = {x1, cy + ry1 * std::sin(a0), cz + rz1 * std::cos(a0)};
            Quad(slot, bone, p0, q0, q1, p1, shade);
            Triangle(slot, bone, q0, front, q1, shade, 1.0f / 32);
            Triangle(slot, bone, p1, back, p0, shade, 1.0f / 32);
        }
    }
    // An ellipsoid around c with radii r, its rings from the top down to
    // `lastRing` (fewer than `rings`: a cap of hair); from `backRing` down
    // only the quads behind it (x below c's) are made.
    void Ellipsoid(unsigned slot, unsigned bone, const float c[3], const float r[3], const float shade[3],
                   unsigned rings = 8, unsigned segments = 10, unsigned lastRing = 8, unsigned backRing = 8) {
        const auto at = [&](unsigned ring, unsigned segment, float out[3]) {
            const float theta = 3.1415926f * static_cast<float>(ring) / static_cast<float>(rings);
            const float phi = 6.2831853f * static_cast<float>(segment % segments) / static_cast<float>(segments);
            out[0] = c[0] + r[0] * std::sin(theta) * std::cos(phi);
            out[1] = c[1] + r[1] * std::sin(theta) * std::sin(phi);
            out[2] = c[2] - r[2] * std::cos(theta);  // ring 0 at the top
        };
        for (unsigned ring = 0; ring < lastRing; ++ring)
            for (unsigned s = 0; s < segments; ++s) {
                float a[3], b[3], cc[3], d[3];
                at(ring, s, a), at(ring, s + 1, b), at(ring + 1, s + 1, cc), at(ring + 1, s, d);
                if (ring >= backRing && a[0] + b[0] > 2 * c[0] - 0.3f * r[0])
                    continue;
                Quad(slot, bone, a, d, cc, b, shade);
            }
    }
    // An axis-aligned box from lo to hi.
    void Box(unsigned slot, unsigned bone, const float lo[3], const float hi[3], const float shade[3]) {
        const auto corner = [&](unsigned i, float out[3]) {
            out[0] = i & 1 ? hi[0] : lo[0];
            out[1] = i & 2 ? hi[1] : lo[1];
            out[2] = i & 4 ? hi[2] : lo[2];
        };
        static constexpr unsigned FACES[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                                 {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        for (const auto& face : FACES) {
            float p[4][3];
            for (unsigned k = 0; k < 4; ++k)
                corner(face[k], p[k]);
            Quad(slot, bone, p[0], p[1], p[2], p[3], shade);
        }
    }
};

namespace mapgenchar {

template <class T>
T* Records(CModelFileBuilder* b, void* count, uint32_t n) {
    std::memcpy(count, &n, sizeof(n));  // a field of a packed record
    return b->New<T>(n);
}

inline void Identity(ModelTransformData* transform) {
    transform->Flags = 0;
    transform->Orientation[3] = 1.0f;
    for (int i = 0; i < 3; ++i)
        transform->ScaleShear[i][i] = 1.0f;
}

// The quaternion (x, y, z, w) of turns about x, then y, then z (degrees).
inline void TurnQuaternion(const float turn[3], float q[4]) {
    q[0] = q[1] = q[2] = 0, q[3] = 1;
    for (int axis = 0; axis < 3; ++axis) {
        const float half = turn[axis] * 3.1415926f / 360.0f;
        float r[4] = {0, 0, 0, std::cos(half)};
        r[axis] = std::sin(half);
        // q = r * q: the later turn applies after the earlier ones.
        const float out[4] = {r[3] * q[0] + r[0] * q[3] + r[1] * q[2] - r[2] * q[1],
                              r[3] * q[1] - r[0] * q[2] + r[1] * q[3] + r[2] * q[0],
                              r[3] * q[2] + r[0] * q[1] - r[1] * q[0] + r[2] * q[3],
                              r[3] * q[3] - r[0] * q[0] - r[1] * q[1] - r[2] * q[2]};
        std::memcpy(q, out, sizeof(out));
    }
}

// A bone's rest position relative to its parent.
inline float RestPosition(const std::vector<MapGenBone>& bones, uint32_t i, int k) {
    return bones[i].at[k] - (bones[i].parent < 0 ? 0.0f : bones[static_cast<size_t>(bones[i].parent)].at[k]);
}

// The clip as a kit animation of `keys` keys into blob: a rotation and a
// position track for every bone, in a track group named like the skeleton.
inline void ClipBlob(CModelFileBuilder* b, const char* skeletonName, const std::vector<MapGenBone>& bones,
                     const MapGenClip& clip, unsigned keys, ModelKitBlob* blob) {
    const auto boneCount = static_cast<uint32_t>(bones.size());
    KitAnimation animation = {};
    animation.name = clip.name;
    animation.duration = clip.duration;
    animation.timeStep = 1.0f / 30.0f;
    KitTrackGroup group = {};
    group.name = skeletonName;
    std::vector<KitTransformTrack> tracks(boneCount);
    for (uint32_t bone = 0; bone < boneCount; ++bone) {
        KitTransformTrack& track = tracks[bone];
        track.boneName = bones[bone].name;
        auto* orientation = b->New<KitCurve>();
        auto* position = b->New<KitCurve>();
        for (KitCurve* curve : {orientation, position}) {
            curve->kind = KIT_CURVE_KEYED;
            curve->knots = Records<float>(b, &curve->knotCount, keys);
            for (unsigned k = 0; k < keys; ++k)
                curve->knots[k] = clip.duration * static_cast<float>(k) / static_cast<float>(keys - 1);
        }
        orientation->dimension = 4;
        position->dimension = 3;
        orientation->values = Records<float>(b, &orientation->valueCount, 4 * keys);
        position->values = Records<float>(b, &position->valueCount, 3 * keys);
        for (unsigned k = 0; k < keys; ++k) {
            const float phase = static_cast<float>(k % (keys - 1)) / static_cast<float>(keys - 1);
            const MapGenBoneKey key = clip.pose(bone, phase);
            TurnQuaternion(key.turn, orientation->values + 4 * k);
            for (int i = 0; i < 3; ++i)
                position->values[3 * k + i] = RestPosition(bones, bone, i) + key.offset[i];
        }
        track.orientation = orientation;
        track.position = position;
    }
    group.transformTrackCount = boneCount;
    group.transformTracks = tracks.data();
    KitTrackGroup* groups[] = {&group};
    animation.trackGroupCount = 1;
    animation.trackGroups = groups;
    b->Blob(animation, blob);
}

}  // namespace mapgenchar

// The detail file of a streamed clip of the skeleton: the clip with all its
// keys as the animation of an ANIM chunk.
inline std::vector<uint8_t> MapGenCharDetailFile(const char* skeletonName, const std::vector<MapGenBone>& bones,
                                                 const MapGenClip& clip) {
    using namespace mapgenchar;
    CModelFileBuilder builder(PACK_BITNESS_32);
    auto* anim = builder.New<ModelFileAnimationV25>();
    ClipBlob(&builder, skeletonName, bones, clip, clip.keys, &anim->anim);
    ModelFileContent content;
    content.Set(MODEL_CHUNK_ANIM, anim);
    TArray<uint8_t> bytes;
    ModelFileWrite(content, PACK_BITNESS_32, &bytes);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// The model file of a skeleton, its mesh, the slot colours and the clips.
// `texture[slot]` is the texture file of each slot's material; soundScript,
// when given, is the audio script the model names; blitId, when not 0, the
// model's run-time texture the materials draw instead of their files;
// materialFile, when not 0, the material file every slot draws with (else
// the slot's own, MAIN_CHAR_MATERIAL_FIRST_ID + slot).
inline std::vector<uint8_t> MapGenCharModelFile(const char* name, const std::vector<MapGenBone>& bones,
                                                const MapGenCharMesh& mesh, const float colours[MAIN_CHAR_SLOTS][3],
                                                const uint32_t texture[MAIN_CHAR_SLOTS],
                                                const std::vector<MapGenClip>& clips,
                                                const char16_t* soundScript = nullptr, uint64_t blitId = 0,
                                                uint32_t materialFile = 0) {
    using namespace mapgenchar;
    CModelFileBuilder builder(PACK_BITNESS_32);
    CModelFileBuilder* b = &builder;
    ModelFileContent content;
    const auto boneCount = static_cast<uint32_t>(bones.size());

    // The skeleton: rest orientations the identity, positions relative to the parent.
    auto* skeleton = b->New<ModelGrannySkeletonV1>();
    skeleton->Name = b->Text(name);
    skeleton->LODType = 1;
    skeleton->Bones = Records<ModelBoneData>(b, &skeleton->BonesCount, boneCount);
    for (uint32_t i = 0; i < boneCount; ++i) {
        ModelBoneData& bone = skeleton->Bones[i];
        bone.Name = b->Text(bones[i].name);
        bone.ParentIndex = bones[i].parent < 0 ? 0xFFFFFFFF : static_cast<uint32_t>(bones[i].parent);
        Identity(&bone.LocalTransform);
        for (int k = 0; k < 3; ++k)
            bone.LocalTransform.Position[k] =
                bones[i].at[k] - (bones[i].parent < 0 ? 0.0f : bones[static_cast<size_t>(bones[i].parent)].at[k]);
        for (int k = 0; k < 4; ++k)
            bone.InverseWorld4x4[k][k] = 1.0f;
        for (int k = 0; k < 3; ++k)
            bone.InverseWorld4x4[3][k] = -bones[i].at[k];
    }
    auto* granny = b->New<ModelGrannyModelV1>();
    granny->Name = b->Text(name);
    granny->Skeleton = skeleton;
    Identity(&granny->InitialPlacement);
    auto* skeletonData = b->New<ModelSkeletonDataV63>();
    skeletonData->grannyModel = granny;
    skeletonData->boneFlags = Records<uint32_t>(b, &skeletonData->boneFlagsCount, boneCount);
    auto* skel = b->New<ModelFileSkeletonV1>();
    skel->skeletonData = skeletonData;
    content.Set(MODEL_CHUNK_SKEL, skel);

    // One mesh a slot, each bound to every bone.
    constexpr uint32_t FVF =
        GR_FVF_POSITION | GR_FVF_WEIGHTS | GR_FVF_GROUP | GR_FVF_NORMAL | GR_FVF_DIFFUSE | GR_FVF_TEXCOORD_SET;
    const uint32_t stride = ModelVertexStride(FVF);
    const uint32_t normalAt = ModelVertexElementOffset(FVF, GR_FVF_NORMAL);
    const uint32_t colourAt = ModelVertexElementOffset(FVF, GR_FVF_DIFFUSE);
    const uint32_t uvAt = ModelVertexElementOffset(FVF, GR_FVF_TEXCOORD_SET);
    const uint32_t groupAt = ModelVertexElementOffset(FVF, GR_FVF_GROUP);
    const uint32_t weightsAt = ModelVertexElementOffset(FVF, GR_FVF_WEIGHTS);
    uint32_t meshCount = mesh.emblem.empty() ? 0 : 1;
    for (const auto& list : mesh.vertices)
        meshCount += list.empty() ? 0 : 1;
    auto* geom = b->New<ModelFileGeometryV1>();
    geom->meshes = Records<ModelMeshDataV66*>(b, &geom->meshesCount, meshCount);
    float radius = 0;
    uint32_t meshAt = 0;
    static const char* SLOT_NAMES[MAIN_CHAR_SLOTS] = {"skin", "hair", "dye0", "dye1", "dye2", "dye3"};
    // The emblem's plates draw with the material after the slots'.
    const uint32_t emblemMaterial = MAIN_CHAR_SLOTS;
    const auto addMesh = [&](const std::vector<MapGenCharMesh::Vertex>& list, const std::vector<uint16_t>& indices,
                             uint32_t materialIndex, const char* name) {
        auto* g = b->New<ModelMeshGeometryV1>();
        const auto count = static_cast<uint32_t>(list.size());
        g->verts.vertexCount = count;
        g->verts.mesh.fvf = FVF;
        uint8_t* bytes = Records<uint8_t>(b, &g->verts.mesh.verticesCount, count * stride);
        g->verts.mesh.vertices = bytes;
        float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
        for (uint32_t v = 0; v < count; ++v) {
            const MapGenCharMesh::Vertex& in = list[v];
            uint8_t* out = bytes + v * stride;
            std::memcpy(out, in.p, 12);
            const uint32_t weights = 0xFF, group = in.bone;  // all on one bone
            std::memcpy(out + weightsAt, &weights, 4);
            std::memcpy(out + groupAt, &group, 4);
            std::memcpy(out + normalAt, in.n, 12);
            std::memcpy(out + colourAt, &in.colour, 4);
            std::memcpy(out + uvAt, in.uv, 8);
            for (int i = 0; i < 3; ++i)
                lo[i] = std::fmin(lo[i], in.p[i]), hi[i] = std::fmax(hi[i], in.p[i]);
        }
        const auto indexCount = static_cast<uint32_t>(indices.size());
        g->indices.indices = Records<uint16_t>(b, &g->indices.indicesCount, indexCount);
        std::memcpy(g->indices.indices, indices.data(), indexCount * 2);
        g->lods = Records<ModelMeshIndexDataV1>(b, &g->lodsCount, 1);
        g->lods[0].indices = Records<uint16_t>(b, &g->lods[0].indicesCount, indexCount);
        std::memcpy(g->lods[0].indices, indices.data(), indexCount * 2);
        // Each binding's transform slot: the skeleton's bone of that index.
        g->transforms = Records<uint32_t>(b, &g->transformsCount, boneCount);
        for (uint32_t i = 0; i < boneCount; ++i)
            g->transforms[i] = i;
        auto* data = b->New<ModelMeshDataV66>();
        data->meshName = Token64(name).Bits();
        data->visBone = 0;
        for (int i = 0; i < 3; ++i) {
            data->minBound[i] = lo[i];
            data->maxBound[i] = hi[i];
            radius = std::fmax(radius, std::fmax(std::fabs(lo[i]), std::fabs(hi[i])));
        }
        data->materialIndex = materialIndex;
        data->materialName = b->Text(name);
        data->boneBindings = Records<uint64_t>(b, &data->boneBindingsCount, boneCount);
        for (uint32_t i = 0; i < boneCount; ++i)
            data->boneBindings[i] = ModelBoneToken(bones[i].name);
        data->geometry = g;
        geom->meshes[meshAt++] = data;
    };
    for (uint32_t slot = 0; slot < MAIN_CHAR_SLOTS; ++slot)
        if (!mesh.vertices[slot].empty())
            addMesh(mesh.vertices[slot], mesh.indices[slot], slot, SLOT_NAMES[slot]);
    if (!mesh.emblem.empty())
        addMesh(mesh.emblem, mesh.emblemIndices, emblemMaterial, "emblem");
    content.Set(MODEL_CHUNK_GEOM, geom);

    // One permutation; a material a slot over its material file and texture,
    // its colour constant at the slot's default.
    auto* modl = b->New<ModelFileDataV65>();
    modl->permutations = Records<ModelPermutationDataV65>(b, &modl->permutationsCount, 1);
    modl->permutations[0].token = Token64("default").Bits();
    modl->permutations[0].materials = Records<ModelMaterialDataV65*>(b, &modl->permutations[0].materialsCount,
                                                                     MAIN_CHAR_SLOTS + (mesh.emblem.empty() ? 0 : 1));
    for (uint32_t slot = 0; slot < MAIN_CHAR_SLOTS; ++slot) {
        auto* material = b->New<ModelMaterialDataV65>();
        material->token = Token64(SLOT_NAMES[slot]).Bits();
        material->materialId = slot + 1;
        material->filename = b->Wide(MapGenArtName(materialFile ? materialFile : MAIN_CHAR_MATERIAL_FIRST_ID + slot).text);
        material->sortOrder = 10;
        material->texCoordCount = 1;
        material->textures = Records<ModelTextureDataV65>(b, &material->texturesCount, 1);
        material->textures[0].filename = b->Wide(MapGenArtName(texture[slot]).text);
        material->textures[0].token = Token64("diffuse").Bits();
        material->textures[0].blitId = blitId;
        material->constants = Records<ModelConstantDataV65>(b, &material->constantsCount, 2);
        material->constants[0].name = MAIN_CHAR_SLOT_TOKENS[slot];
        const float value[4] = {colours[slot][0], colours[slot][1], colours[slot][2], 1.0f};
        std::memcpy(material->constants[0].value, value, sizeof(value));
        // The colour an effect adds, none at rest.
        material->constants[1].name = EffectClient::EFFECT_MATERIAL_TOKEN_FIRST;
        modl->permutations[0].materials[slot] = material;
    }
    // The emblem's plates: the model's "emblem" texture over the texture
    // and colour of their slot by the emblem's alpha; a clear texture until
    // the model is given one.
    if (!mesh.emblem.empty()) {
        auto* material = b->New<ModelMaterialDataV65>();
        *material = *modl->permutations[0].materials[mesh.emblemSlot];
        material->token = Token64("emblem").Bits();
        material->materialId = emblemMaterial + 1;
        material->filename = b->Wide(MapGenArtName(MAIN_CHAR_EMBLEM_MATERIAL_ID).text);
        material->textures = Records<ModelTextureDataV65>(b, &material->texturesCount, 2);
        material->textures[0].filename = b->Wide(MapGenArtName(texture[mesh.emblemSlot]).text);
        material->textures[0].token = Token64("diffuse").Bits();
        material->textures[0].blitId = blitId;
        material->textures[1].filename = b->Wide(MapGenArtName(MAPGEN_ART_CLEAR_ID).text);
        material->textures[1].token = Token64("emblem").Bits();
        material->textures[1].blitId = Token64("emblem").Bits();
        modl->permutations[0].materials[emblemMaterial] = material;
    }
    modl->boundingSphere = b->New<ModelBoundingSphereV65>();
    modl->boundingSphere->radius = radius * 1.3f;
    if (soundScript)
        modl->soundScript = b->Wide(soundScript);
    content.Set(MODEL_CHUNK_MODL, modl);

    // The clips: a rotation and a position track for every bone (a mesh
    // merged onto a skeleton has none of its own).
    if (clips.empty()) {
        TArray<uint8_t> bytes;
        ModelFileWrite(content, PACK_BITNESS_32, &bytes);
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }
    auto* bank = b->New<ModelFileAnimationBankV25>();
    bank->animations = Records<ModelAnimationDataV33*>(b, &bank->animationsCount, static_cast<uint32_t>(clips.size()));
    // The bank lists its animations in the order of their tokens.
    std::vector<const MapGenClip*> sorted;
    for (const MapGenClip& clip : clips)
        sorted.push_back(&clip);
    std::sort(sorted.begin(), sorted.end(),
              [](const MapGenClip* x, const MapGenClip* y) { return Token64(x->name).Bits() < Token64(y->name).Bits(); });
    for (uint32_t c = 0; c < sorted.size(); ++c) {
        const MapGenClip& clip = *sorted[c];
        auto* data = b->New<ModelAnimationDataV33>();
        data->token = Token64(clip.name).Bits();
        if (clip.detailFile) {
            data->animLod = b->New<ModelAnimationLodV25>();
            ClipBlob(b, name, bones, clip, clip.lowKeys, &data->animLod->data);
            data->animLod->fileFull = b->Wide(clip.detailFile);
        } else {
            ClipBlob(b, name, bones, clip, clip.keys, &data->data);
        }
        data->moveSpeed = clip.moveSpeed;
        data->radius = radius;
        bank->animations[c] = data;
    }
    bank->fallbacks = Records<uint64_t>(b, &bank->fallbacksCount, 1);
    bank->fallbacks[0] = Token64(MAIN_CHAR_ANIM_IDLE).Bits();
    auto* anim = b->New<ModelFileAnimationV25>();
    anim->bank = bank;
    content.Set(MODEL_CHUNK_ANIM, anim);

    TArray<uint8_t> bytes;
    ModelFileWrite(content, PACK_BITNESS_32, &bytes);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// ---- The humanoid -------------------------------------------------------------------

// The spine and the neck carry the chest and the head (a look turns the
// three), the eyes sit in the head (the look-at's eye and sight, +x ahead
// of them, and the left and right eye, which the eyes' boxes hang on); the
// clips leave them at rest.
enum MapGenHumanBone : unsigned {
    HB_ROOT, HB_PELVIS, HB_SPINE, HB_CHEST, HB_NECK, HB_HEAD,
    HB_UPPER_ARM_L, HB_FOREARM_L, HB_HAND_L, HB_UPPER_ARM_R, HB_FOREARM_R, HB_HAND_R,
    HB_THIGH_L, HB_SHIN_L, HB_FOOT_L, HB_THIGH_R, HB_SHIN_R, HB_FOOT_R,
    HB_EYE, HB_SIGHT, HB_EYE_L, HB_EYE_R,
    HB_COUNT,
};

inline std::vector<MapGenBone> MapGenHumanBones() {
    return {
        {MAIN_CHAR_ROOT_BONE, -1, {0, 0, 0}},          {"Char:Pelvis", HB_ROOT, {0, 0, -92}},
        {"Char:spine02", HB_PELVIS, {0, 0, -108}},     {"Char:Chest", HB_SPINE, {0, 0, -122}},
        {"Char:neck01", HB_CHEST, {0, 0, -146}},       {"Char:Head", HB_NECK, {0, 0, -150}},
        {"Char:UpperArm_L", HB_CHEST, {0, 20, -145}}, {"Char:Forearm_L", HB_UPPER_ARM_L, {0, 21, -117}},
        {"Char:Hand_L", HB_FOREARM_L, {0, 21, -93}},  {"Char:UpperArm_R", HB_CHEST, {0, -20, -145}},
        {"Char:Forearm_R", HB_UPPER_ARM_R, {0, -21, -117}}, {"Char:Hand_R", HB_FOREARM_R, {0, -21, -93}},
        {"Char:Thigh_L", HB_PELVIS, {0, 9, -90}},     {"Char:Shin_L", HB_THIGH_L, {0, 9, -48}},
        {"Char:Foot_L", HB_SHIN_L, {0, 9, -8}},       {"Char:Thigh_R", HB_PELVIS, {0, -9, -90}},
        {"Char:Shin_R", HB_THIGH_R, {0, -9, -48}},    {"Char:Foot_R", HB_SHIN_R, {0, -9, -8}},
        {"Char:IKEye", HB_HEAD, {10, 0, -165}},        {"Char:IKSight", HB_HEAD, {40, 0, -165}},
        {"Char:eyel", HB_HEAD, {10.2f, 3.5f, -165.25f}}, {"Char:eyer", HB_HEAD, {10.2f, -3.5f, -165.25f}},
    };
}

inline MapGenCharMesh MapGenHumanMesh() {
    MapGenCharMesh m;
    const float plain[3] = {1, 1, 1}, eye[3] = {0.12f, 0.1f, 0.1f}, seam[3] = {0.8f, 0.8f, 0.8f};
    // Legs and boots.
    for (const float side : {1.0f, -1.0f}) {
        const unsigned thigh = side > 0 ? HB_THIGH_L : HB_THIGH_R, shin = thigh + 1, foot = thigh + 2;
        m.Tube(MAIN_CHAR_SLOT_DYE0 + 1, thigh, 0, 9 * side, 6.5f, 6.5f, -48, 8.5f, 8.5f, -94, plain);
        m.Tube(MAIN_CHAR_SLOT_DYE0 + 1, shin, 0, 9 * side, 4.8f, 4.8f, -20, 6.3f, 6.3f, -50, plain);
        m.Tube(MAIN_CHAR_SLOT_DYE0 + 2, shin, 0, 9 * side, 5.2f, 5.2f, -7, 5.6f, 5.6f, -22, plain);
        const float lo[3] = {-5, 9 * side - 5, -9}, hi[3] = {14, 9 * side + 5, 0};
        m.Box(MAIN_CHAR_SLOT_DYE0 + 2, foot, lo, hi, plain);
    }
    // Hips, belt, torso and neck.
    m.Tube(MAIN_CHAR_SLOT_DYE0 + 1, HB_PELVIS, 0, 0, 11, 17, -86, 11.5f, 17, -100, plain, 10);
    m.Tube(MAIN_CHAR_SLOT_DYE0 + 3, HB_PELVIS, 0, 0, 11.8f, 17.5f, -98, 11.8f, 17.5f, -104, seam, 10);
    m.Tube(MAIN_CHAR_SLOT_DYE0 + 0, HB_CHEST, 0, 0, 10.5f, 16.5f, -103, 12.5f, 21, -138, plain, 10);
    m.Tube(MAIN_CHAR_SLOT_DYE0 + 0, HB_CHEST, 0, 0, 12.5f, 21, -138, 8, 15, -148, plain, 10);
    m.Tube(MAIN_CHAR_SLOT_SKIN, HB_HEAD, 0.5f, 0, 4.5f, 4.5f, -146, 4.2f, 4.2f, -155, plain);
    // Head, hair, eyes and nose.
    const float headAt[3] = {1.5f, 0, -163}, headR[3] = {9.5f, 8.5f, 11};
    m.Ellipsoid(MAIN_CHAR_SLOT_SKIN, HB_HEAD, headAt, headR, plain);
    const float hairAt[3] = {0.2f, 0, -164.5f}, hairR[3] = {10.4f, 9.4f, 11.4f};
    // The hair: a cap over the crown, down to the neck behind.
    m.Ellipsoid(MAIN_CHAR_SLOT_HAIR, HB_HEAD, hairAt, hairR, plain, 8, 10, 7, 3);
    for (const float side : {1.0f, -1.0f}) {
        const float lo[3] = {9.6f, 3.5f * side - 1.3f, -166.5f}, hi[3] = {10.8f, 3.5f * side + 1.3f, -164};
        m.Box(MAIN_CHAR_SLOT_SKIN, side > 0 ? HB_EYE_L : HB_EYE_R, lo, hi, eye);
    }
    const float noseLo[3] = {10, -1, -162.5f}, noseHi[3] = {12.2f, 1, -159};
    m.Box(MAIN_CHAR_SLOT_SKIN, HB_HEAD, noseLo, noseHi, plain);
    // Arms: sleeves to the elbow, bare forearms, hands.
    for (const float side : {1.0f, -1.0f}) {
        const unsigned upper = side > 0 ? HB_UPPER_ARM_L : HB_UPPER_ARM_R, fore = upper + 1, hand = upper + 2;
        const float shoulderAt[3] = {0, 20 * side, -144}, shoulderR[3] = {6.5f, 6.5f, 6.5f};
        m.Ellipsoid(MAIN_CHAR_SLOT_DYE0 + 0, upper, shoulderAt, shoulderR, plain, 6, 8);
        m.Tube(MAIN_CHAR_SLOT_DYE0 + 0, upper, 0, 21 * side, 4.8f, 4.8f, -115, 6, 6, -145, plain);
        m.Tube(MAIN_CHAR_SLOT_DYE0 + 3, fore, 0, 21 * side, 4.6f, 4.6f, -113, 4.9f, 4.9f, -118, seam);
        m.Tube(MAIN_CHAR_SLOT_SKIN, fore, 0, 21 * side, 3.5f, 3.5f, -94, 4.3f, 4.3f, -117, plain);
        const float lo[3] = {-3, 21 * side - 2.2f, -94}, hi[3] = {3, 21 * side + 2.2f, -83};
        m.Box(MAIN_CHAR_SLOT_SKIN, hand, lo, hi, plain);
    }
    return m;
}

// A sine over one cycle of the clip's phase, shifted by a part of a cycle.
inline float MapGenWave(float phase, float shift = 0) { return std::sin(6.2831853f * (phase + shift)); }

inline std::vector<MapGenClip> MapGenHumanClips() {
    // Positive turns about y swing a limb forward (+x); legs and the arms
    // across from them move together.
    const auto locomotion = [](float thigh, float knee, float arm, float elbow, float lean, float bob) {
        return [=](unsigned bone, float t) {
            MapGenBoneKey key = {};
            const float left = MapGenWave(t), right = -left;
            switch (bone) {
                case HB_PELVIS:
                    // Lowest with the legs apart, highest as they pass.
                    key.offset[2] = -bob * std::cos(12.566371f * t);
                    key.turn[2] = 4 * left;
                    break;
                case HB_CHEST:
                    key.turn[1] = -lean;
                    key.turn[2] = -7 * left;
                    break;
                case HB_HEAD: key.turn[1] = lean * 0.5f; break;
                case HB_THIGH_L: key.turn[1] = thigh * left; break;
                case HB_THIGH_R: key.turn[1] = thigh * right; break;
                // The knee bends as its leg swings through.
                case HB_SHIN_L: key.turn[1] = -knee * (0.55f + 0.45f * MapGenWave(t, 0.25f)); break;
                case HB_SHIN_R: key.turn[1] = -knee * (0.55f + 0.45f * MapGenWave(t, 0.75f)); break;
                case HB_FOOT_L: key.turn[1] = 0.3f * knee * (0.5f + 0.5f * MapGenWave(t, 0.25f)); break;
                case HB_FOOT_R: key.turn[1] = 0.3f * knee * (0.5f + 0.5f * MapGenWave(t, 0.75f)); break;
                case HB_UPPER_ARM_L: key.turn[1] = arm * right; key.turn[0] = -4; break;
                case HB_UPPER_ARM_R: key.turn[1] = arm * left; key.turn[0] = 4; break;
                case HB_FOREARM_L: key.turn[1] = elbow * (0.8f + 0.2f * right); break;
                case HB_FOREARM_R: key.turn[1] = elbow * (0.8f + 0.2f * left); break;
                default: break;
            }
            return key;
        };
    };
    const auto idle = [](unsigned bone, float t) {
        MapGenBoneKey key = {};
        const float breath = MapGenWave(t);
        switch (bone) {
            case HB_PELVIS: key.offset[2] = 0.4f * breath; break;
            case HB_CHEST: key.turn[1] = -1.5f * breath; break;
            case HB_HEAD: key.turn[2] = 6 * MapGenWave(t, 0.1f); key.turn[1] = 2 * breath; break;
            case HB_UPPER_ARM_L: key.turn[0] = -5 - 2 * breath; key.turn[1] = 2 * breath; break;
            case HB_UPPER_ARM_R: key.turn[0] = 5 + 2 * breath; key.turn[1] = 2 * breath; break;
            case HB_FOREARM_L:
            case HB_FOREARM_R: key.turn[1] = 10 + 2 * breath; break;
            case HB_THIGH_L: key.turn[0] = -2; break;
            case HB_THIGH_R: key.turn[0] = 2; break;
            default: break;
        }
        return key;
    };
    // The right hand raised and waved three times, the arm up over the
    // first fifth of the clip and down over the last.
    const auto wave = [](unsigned bone, float t) {
        MapGenBoneKey key = {};
        const float raised = std::min({1.0f, t / 0.2f, (1.0f - t) / 0.2f});
        switch (bone) {
            case HB_UPPER_ARM_R: key.turn[0] = 150 * raised; break;
            case HB_FOREARM_R: key.turn[0] = raised * 25 * MapGenWave(3 * t); key.turn[1] = -20 * raised; break;
            case HB_HEAD: key.turn[2] = -6 * raised; break;
            case HB_UPPER_ARM_L: key.turn[0] = -5; break;
            case HB_FOREARM_L: key.turn[1] = 10; break;
            default: break;
        }
        return key;
    };
    return {
        {MAIN_CHAR_ANIM_IDLE, 3.0f, 0.0f, 13, idle},
        {MAIN_CHAR_ANIM_WAVE, 2.0f, 0.0f, 25, wave},
        {MAIN_CHAR_ANIM_WALK, 1.1f, MAIN_CHAR_WALK_SPEED, 17, locomotion(26, 30, 20, 18, 2, 1.8f)},
        {MAIN_CHAR_ANIM_RUN, 0.7f, MAIN_CHAR_RUN_SPEED, 17, locomotion(42, 75, 38, 70, 12, 4.0f)},
    };
}

// The pieces of the humanoid a composited character is merged from, each
// on the skin slot with its texture coordinates folded into its atlas cell
// (a small margin kept clear of the cell's edges).
inline MapGenCharMesh MapGenHumanPartMesh(MainCharPart part) {
    MapGenCharMesh m;
    constexpr unsigned S = MAIN_CHAR_SLOT_SKIN;
    const float plain[3] = {1, 1, 1}, eye[3] = {0.12f, 0.1f, 0.1f}, seam[3] = {0.8f, 0.8f, 0.8f};
    switch (part) {
    case MAIN_CHAR_PART_LEGS_SKIN:
        for (const float side : {1.0f, -1.0f}) {
            const unsigned thigh = side > 0 ? HB_THIGH_L : HB_THIGH_R, shin = thigh + 1;
            m.Tube(S, thigh, 0, 9 * side, 6.5f, 6.5f, -48, 8.5f, 8.5f, -94, plain);
            m.Tube(S, shin, 0, 9 * side, 4.8f, 4.8f, -20, 6.3f, 6.3f, -50, plain);
        }
        m.Tube(S, HB_PELVIS, 0, 0, 11, 17, -86, 11.5f, 17, -100, plain, 10);
        break;
    case MAIN_CHAR_PART_FEET_SKIN:
        for (const float side : {1.0f, -1.0f}) {
            const unsigned shin = (side > 0 ? HB_THIGH_L : HB_THIGH_R) + 1, foot = shin + 1;
            m.Tube(S, shin, 0, 9 * side, 5.2f, 5.2f, -7, 5.6f, 5.6f, -22, plain);
            const float lo[3] = {-5, 9 * side - 5, -9}, hi[3] = {14, 9 * side + 5, 0};
            m.Box(S, foot, lo, hi, plain);
        }
        break;
    case MAIN_CHAR_PART_CHEST_SKIN:
    case MAIN_CHAR_PART_CHEST_PIECE: {
        // The piece is worn a little over the skin.
        const float over = part == MAIN_CHAR_PART_CHEST_PIECE ? 0.8f : 0.0f;
        m.Tube(S, HB_PELVIS, 0, 0, 11.8f + over, 17.5f + over, -98, 11.8f + over, 17.5f + over, -104, seam, 10);
        m.Tube(S, HB_CHEST, 0, 0, 10.5f + over, 16.5f + over, -103, 12.5f + over, 21 + over, -138, plain, 10);
        m.Tube(S, HB_CHEST, 0, 0, 12.5f + over, 21 + over, -138, 8 + over, 15 + over, -148, plain, 10);
        for (const float side : {1.0f, -1.0f}) {
            const unsigned upper = side > 0 ? HB_UPPER_ARM_L : HB_UPPER_ARM_R;
            const float shoulderAt[3] = {0, 20 * side, -144}, shoulderR[3] = {6.5f + over, 6.5f + over, 6.5f + over};
            m.Ellipsoid(S, upper, shoulderAt, shoulderR, plain, 6, 8);
            m.Tube(S, upper, 0, 21 * side, 4.8f + over, 4.8f + over, -115, 6 + over, 6 + over, -145, plain);
        }
        break;
    }
    case MAIN_CHAR_PART_HANDS_SKIN:
        for (const float side : {1.0f, -1.0f}) {
            const unsigned fore = (side > 0 ? HB_UPPER_ARM_L : HB_UPPER_ARM_R) + 1, hand = fore + 1;
            m.Tube(S, fore, 0, 21 * side, 4.6f, 4.6f, -113, 4.9f, 4.9f, -118, seam);
            m.Tube(S, fore, 0, 21 * side, 3.5f, 3.5f, -94, 4.3f, 4.3f, -117, plain);
            const float lo[3] = {-3, 21 * side - 2.2f, -94}, hi[3] = {3, 21 * side + 2.2f, -83};
            m.Box(S, hand, lo, hi, plain);
        }
        break;
    case MAIN_CHAR_PART_FACE: {
        // The neck is bare skin, part of the face's piece.
        m.Tube(S, HB_HEAD, 0.5f, 0, 4.5f, 4.5f, -146, 4.2f, 4.2f, -155, plain);
        const float headAt[3] = {1.5f, 0, -163}, headR[3] = {9.5f, 8.5f, 11};
        m.Ellipsoid(S, HB_HEAD, headAt, headR, plain);
        for (const float side : {1.0f, -1.0f}) {
            const float lo[3] = {9.6f, 3.5f * side - 1.3f, -166.5f}, hi[3] = {10.8f, 3.5f * side + 1.3f, -164};
            m.Box(S, side > 0 ? HB_EYE_L : HB_EYE_R, lo, hi, eye);
        }
        const float noseLo[3] = {10, -1, -162.5f}, noseHi[3] = {12.2f, 1, -159};
        m.Box(S, HB_HEAD, noseLo, noseHi, plain);
        break;
    }
    case MAIN_CHAR_PART_HAIR: {
        // Over the crown and, behind, all the way down to the nape, so no
        // skin of the head shows between the hair and the neck.
        const float hairAt[3] = {0.2f, 0, -164.5f}, hairR[3] = {10.4f, 9.4f, 11.4f};
        m.Ellipsoid(S, HB_HEAD, hairAt, hairR, plain, 8, 10, 8, 3);
        break;
    }
    case MAIN_CHAR_PART_BEARD: {
        const float lo[3] = {6.5f, -5, -156}, hi[3] = {10.5f, 5, -152};
        m.Box(S, HB_HEAD, lo, hi, plain);
        break;
    }
    case MAIN_CHAR_PART_EARS:
        for (const float side : {1.0f, -1.0f}) {
            const float lo[3] = {-0.5f, 8 * side - 1.2f, -167}, hi[3] = {2.5f, 8 * side + 1.2f, -160};
            m.Box(S, HB_HEAD, lo, hi, plain);
        }
        break;
    default: break;
    }
    const uint32_t cell = MAIN_CHAR_PART_CELLS[part];
    const float u0 = static_cast<float>(cell % 4) / 4, v0 = static_cast<float>(cell / 4) / 4;
    // The rows of the cell the piece folds into: the face above the beard's.
    float top = 0.0f, bottom = 1.0f;
    if (part == MAIN_CHAR_PART_FACE)
        bottom = MAIN_CHAR_BEARD_CELL_SPLIT;
    else if (part == MAIN_CHAR_PART_BEARD)
        top = MAIN_CHAR_BEARD_CELL_SPLIT;
    for (MapGenCharMesh::Vertex& v : m.vertices[S]) {
        v.uv[0] = u0 + (0.05f + 0.9f * (v.uv[0] - std::floor(v.uv[0]))) / 4;
        v.uv[1] = v0 + (top + (bottom - top) * (0.05f + 0.9f * (v.uv[1] - std::floor(v.uv[1])))) / 4;
    }
    return m;
}

// The pack's skeleton: one bone at the character's root, which a composite
// links it to.
inline std::vector<MapGenBone> MapGenPackBones() { return {{"Pack:Root", -1, {0, 0, 0}}}; }

// The pack on the back, its flap and a rolled blanket over it, and the round
// ears, all on the pack's bone: the ears on the skin slot, the roll on dye
// channel 0, the flap on 1, the pack on 2 (MapGenPackFile gives their
// colours); a plate on the pack's back wears the model's emblem.
inline MapGenCharMesh MapGenPackMesh() {
    MapGenCharMesh m;
    const float plain[3] = {1, 1, 1}, shade[3] = {0.8f, 0.8f, 0.8f};
    for (const float side : {1.0f, -1.0f}) {
        const float lo[3] = {-0.5f, 8 * side - 1.2f, -167}, hi[3] = {2.5f, 8 * side + 1.2f, -160};
        m.Box(MAIN_CHAR_SLOT_SKIN, 0, lo, hi, plain);
    }
    const float packLo[3] = {-22, -9, -139}, packHi[3] = {-12.5f, 9, -110};
    m.Box(MAIN_CHAR_SLOT_DYE0 + 2, 0, packLo, packHi, plain);
    const float flapLo[3] = {-22.8f, -9.5f, -140.5f}, flapHi[3] = {-12.5f, 9.5f, -130};
    m.Box(MAIN_CHAR_SLOT_DYE0 + 1, 0, flapLo, flapHi, shade);
    // The roll lies across the top, from one side to the other.
    const float rollLo[3] = {-21.5f, -12, -151}, rollHi[3] = {-13.5f, 12, -141};
    m.Box(MAIN_CHAR_SLOT_DYE0, 0, rollLo, rollHi, plain);
    // The wearer's emblem on the pack's back, under the flap, on its leather.
    const float x = packLo[0] - 0.4f, half = 7.5f, top = -129.0f, bottom = top + 2 * half;
    const float a[3] = {x, half, top}, b[3] = {x, -half, top}, c[3] = {x, -half, bottom}, d[3] = {x, half, bottom};
    m.EmblemPlate(0, a, b, c, d, plain);
    m.emblemSlot = MAIN_CHAR_SLOT_DYE0 + 2;
    return m;
}

// The pack's skeleton file (no meshes, standing still) and its mesh file:
// the ears in the humanoid's skin colour, a red blanket, a dark brown flap
// over tan leather.
inline std::vector<uint8_t> MapGenPackFile(bool mesh) {
    const float human[MAIN_CHAR_SLOTS][3] = {{0.86f, 0.66f, 0.52f}, {0.26f, 0.17f, 0.1f}, {0.62f, 0.2f, 0.14f},
                                             {0.36f, 0.24f, 0.14f}, {0.66f, 0.5f, 0.3f},  {0.7f, 0.55f, 0.2f}};
    const uint32_t textures[MAIN_CHAR_SLOTS] = {MAIN_CHAR_SKIN_TEXTURE_ID,  MAIN_CHAR_SKIN_TEXTURE_ID,
                                                MAIN_CHAR_CLOTH_TEXTURE_ID, MAIN_CHAR_CLOTH_TEXTURE_ID,
                                                MAIN_CHAR_CLOTH_TEXTURE_ID, MAIN_CHAR_CLOTH_TEXTURE_ID};
    if (mesh)
        return MapGenCharModelFile("Pack", MapGenPackBones(), MapGenPackMesh(), human, textures, {});
    const std::vector<MapGenClip> still = {
        {MAIN_CHAR_ANIM_IDLE, 1.0f, 0.0f, 2, [](unsigned, float) { return MapGenBoneKey{}; }}};
    return MapGenCharModelFile("Pack", MapGenPackBones(), MapGenCharMesh{}, human, textures, still);
}

// ---- The beast ----------------------------------------------------------------------

enum MapGenBeastBone : unsigned {
    BB_ROOT, BB_BODY, BB_HEAD, BB_TAIL, BB_LEG_FL, BB_LEG_FR, BB_LEG_BL, BB_LEG_BR, BB_COUNT,
};

inline std::vector<MapGenBone> MapGenBeastBones() {
    return {
        {"Beast:Root", -1, {0, 0, 0}},           {"Beast:Body", BB_ROOT, {0, 0, -52}},
        {"Beast:Head", BB_BODY, {30, 0, -62}},   {"Beast:Tail", BB_BODY, {-32, 0, -58}},
        {"Beast:Leg_FL", BB_BODY, {22, 9, -46}}, {"Beast:Leg_FR", BB_BODY, {22, -9, -46}},
        {"Beast:Leg_BL", BB_BODY, {-22, 9, -46}}, {"Beast:Leg_BR", BB_BODY, {-22, -9, -46}},
    };
}

inline MapGenCharMesh MapGenBeastMesh() {
    MapGenCharMesh m;
    const float fur[3] = {1, 1, 1}, belly[3] = {1.2f, 1.2f, 1.2f}, dark[3] = {0.15f, 0.12f, 0.1f};
    m.TubeX(MAIN_CHAR_SLOT_SKIN, BB_BODY, 0, -54, 10, 11, -32, 12, 14, 28, fur, 10);
    const float chestAt[3] = {24, 0, -56}, chestR[3] = {10, 11, 12};
    m.Ellipsoid(MAIN_CHAR_SLOT_SKIN, BB_BODY, chestAt, chestR, belly, 6, 8);
    // The head with its muzzle, ears and eyes.
    const float headAt[3] = {38, 0, -66}, headR[3] = {9, 7.5f, 7.5f};
    m.Ellipsoid(MAIN_CHAR_SLOT_SKIN, BB_HEAD, headAt, headR, fur, 6, 8);
    m.TubeX(MAIN_CHAR_SLOT_SKIN, BB_HEAD, 0, -63, 4.5f, 4, 44, 2.5f, 2.5f, 57, belly, 6);
    const float noseLo[3] = {55.5f, -1.5f, -65}, noseHi[3] = {58, 1.5f, -62};
    m.Box(MAIN_CHAR_SLOT_HAIR, BB_HEAD, noseLo, noseHi, dark);
    for (const float side : {1.0f, -1.0f}) {
        const float lo[3] = {33, 4 * side - 2, -80}, hi[3] = {37, 4 * side + 2, -71};
        m.Box(MAIN_CHAR_SLOT_HAIR, BB_HEAD, lo, hi, fur);
        const float eyeLo[3] = {45, 3.5f * side - 1, -70}, eyeHi[3] = {46.5f, 3.5f * side + 1, -68};
        m.Box(MAIN_CHAR_SLOT_HAIR, BB_HEAD, eyeLo, eyeHi, dark);
    }
    m.TubeX(MAIN_CHAR_SLOT_HAIR, BB_TAIL, 0, -58, 1.5f, 1.5f, -62, 3.5f, 3.5f, -30, fur, 6);
    for (unsigned leg = BB_LEG_FL; leg <= BB_LEG_BR; ++leg) {
        const float x = leg < BB_LEG_BL ? 22.0f : -22.0f, y = (leg - BB_LEG_FL) % 2 ? -9.0f : 9.0f;
        m.Tube(MAIN_CHAR_SLOT_SKIN, leg, x, y, 3, 3, -4, 5, 5, -50, fur, 6);
        const float lo[3] = {x - 3, y - 3.5f, -4}, hi[3] = {x + 5, y + 3.5f, 0};
        m.Box(MAIN_CHAR_SLOT_HAIR, leg, lo, hi, dark);
    }
    return m;
}

inline std::vector<MapGenClip> MapGenBeastClips() {
    const auto gait = [](float swing, float bob, float tail) {
        return [=](unsigned bone, float t) {
            MapGenBoneKey key = {};
            const float a = MapGenWave(t);
            switch (bone) {
                case BB_BODY: key.offset[2] = bob * std::cos(12.566371f * t); break;
                case BB_HEAD: key.turn[1] = -3 * MapGenWave(t, 0.25f); break;
                case BB_TAIL: key.turn[2] = tail * a; break;
                // Diagonal legs move together.
                case BB_LEG_FL:
                case BB_LEG_BR: key.turn[1] = swing * a; break;
                case BB_LEG_FR:
                case BB_LEG_BL: key.turn[1] = -swing * a; break;
                default: break;
            }
            return key;
        };
    };
    const auto idle = [](unsigned bone, float t) {
        MapGenBoneKey key = {};
        if (bone == BB_BODY)
            key.offset[2] = 0.5f * MapGenWave(t);
        if (bone == BB_HEAD)
            key.turn[2] = 12 * MapGenWave(t, 0.2f);
        if (bone == BB_TAIL)
            key.turn[2] = 20 * MapGenWave(2 * t);
        return key;
    };
    return {
        {MAIN_CHAR_ANIM_IDLE, 3.0f, 0.0f, 13, idle},
        {MAIN_CHAR_ANIM_WALK, 0.9f, MAIN_CHAR_WALK_SPEED, 13, gait(24, 1.2f, 10)},
        {MAIN_CHAR_ANIM_RUN, 0.5f, MAIN_CHAR_RUN_SPEED, 13, gait(40, 3.0f, 18)},
    };
}

// ---- The stage of the character screens --------------------------------------------------

// A round stone platform the character stands on (its top 6 above the
// ground), a wide dark floor and, behind, a curved backdrop from a dusky
// blue overhead to a warm glow at the horizon; the camera looks at it from
// +x. One bone, no motion.
inline MapGenCharMesh MapGenStageMesh() {
    MapGenCharMesh m;
    const float stone[3] = {0.85f, 0.82f, 0.78f}, floor[3] = {0.32f, 0.3f, 0.3f};
    m.Tube(MAIN_CHAR_SLOT_SKIN, 0, 0, 0, 70, 70, 0, 64, 64, -6, stone, 24);
    m.Tube(MAIN_CHAR_SLOT_SKIN, 0, 0, 0, 78, 78, 0, 76, 76, -2, stone, 24);
    m.Tube(MAIN_CHAR_SLOT_SKIN, 0, 0, 0, 900, 900, 2, 900, 900, 0, floor, 24);
    // The backdrop: a half cylinder of radius 420 behind the platform.
    constexpr unsigned SEGMENTS = 16, BANDS = 6;
    const auto colour = [](float up) {
        const float low[3] = {0.85f, 0.55f, 0.35f}, high[3] = {0.12f, 0.16f, 0.32f};
        const float t = std::pow(up, 0.7f);
        return MapGenArgb(low[0] + (high[0] - low[0]) * t, low[1] + (high[1] - low[1]) * t,
                          low[2] + (high[2] - low[2]) * t);
    };
    for (unsigned s = 0; s < SEGMENTS; ++s)
        for (unsigned band = 0; band < BANDS; ++band) {
            const float a0 = 3.1415926f * (0.5f + static_cast<float>(s) / SEGMENTS);
            const float a1 = 3.1415926f * (0.5f + static_cast<float>(s + 1) / SEGMENTS);
            const float z0 = -700.0f * static_cast<float>(band) / BANDS + 2, z1 = -700.0f * static_cast<float>(band + 1) / BANDS;
            const float p0[3] = {420 * std::cos(a0), 420 * std::sin(a0), z0};
            const float p1[3] = {420 * std::cos(a1), 420 * std::sin(a1), z0};
            const float q1[3] = {420 * std::cos(a1), 420 * std::sin(a1), z1};
            const float q0[3] = {420 * std::cos(a0), 420 * std::sin(a0), z1};
            // Seen from inside: the wall's corners in the other turn from a tube's.
            const float* corners[4] = {p0, p1, q1, q0};
            const uint32_t low = colour(static_cast<float>(band) / BANDS), high = colour(static_cast<float>(band + 1) / BANDS);
            const uint32_t colours[4] = {low, low, high, high};
            m.ColouredQuad(MAIN_CHAR_SLOT_HAIR, corners, colours, 1.0f / 256);
        }
    return m;
}

// ---- Materials, textures and the animation pack -------------------------------------------

// A slot's material: texture 0 times the slot's colour (c0) times the
// vertex colour in the light of now (MapGenSunLitPixelLines), plus the
// colour a material effect blends in (c8, zero at rest).
inline bool MapGenCharMaterialImage(uint32_t slot, TArray<uint8_t>* image) {
    TArray<uint32_t> pixel;
    D3d9TokError error{};
    const std::string text = "ps_2_0\ndcl t0.xy\ndcl t1.xyz\ndcl t2.xyz\ndcl v0\ndcl_2d s0\n" +
                             MapGenSunLitPixelLines() +
                             "texld r0, t0, s0\nmul r0, r0, r1\nmul r0, r0, c0\nadd r0.xyz, r0, c8\nmov oC0, r0\n";
    if (!D3d9TokAssemble(text.c_str(), &pixel, &error))
        return false;
    MainShaderConstant constants[5] = {{MAIN_CHAR_SLOT_TOKENS[slot], 0, 1}};
    for (unsigned i = 0; i < 3; ++i)
        constants[1 + i] = MAPGEN_SUN_LIT_CONSTANTS[i];
    constants[4] = {EffectClient::EFFECT_MATERIAL_TOKEN_FIRST, 8, 1};
    MainMaterialDesc desc = {};
    desc.pixelShader = pixel.Data();
    desc.pixelWords = pixel.Count();
    desc.texGen = MAPGEN_SUN_LIT_TEXGEN;
    desc.texGenCount = 4;
    desc.vsGenFlags = VS_GEN_NO_PACKING;
    desc.flags = GR_MATERIAL_FILE_TAKES_LIGHTS;
    desc.pixelConstants = constants;
    desc.pixelConstantCount = 5;
    desc.textureCount = 1;
    desc.depthWrite = true;
    desc.sortOrder = 10;
    return MainMaterialWriteImage(desc, image);
}

// The emblem plates' material: texture 0 times the slot's colour (c0) with
// texture 1, the emblem, over it by its alpha, times the vertex colour in
// the light of now, plus the colour a material effect blends in (c8).
inline bool MapGenCharEmblemMaterialImage(uint32_t slot, TArray<uint8_t>* image) {
    TArray<uint32_t> pixel;
    D3d9TokError error{};
    const std::string text = "ps_2_0\ndcl t0.xy\ndcl t1.xyz\ndcl t2.xyz\ndcl v0\ndcl_2d s0\ndcl_2d s1\n" +
                             MapGenSunLitPixelLines() +
                             "texld r0, t0, s0\nmul r0, r0, c0\ntexld r2, t0, s1\nlrp r0.xyz, r2.w, r2, r0\n"
                             "mul r0, r0, r1\nadd r0.xyz, r0, c8\nmov oC0, r0\n";
    if (!D3d9TokAssemble(text.c_str(), &pixel, &error))
        return false;
    MainShaderConstant constants[5] = {{MAIN_CHAR_SLOT_TOKENS[slot], 0, 1}};
    for (unsigned i = 0; i < 3; ++i)
        constants[1 + i] = MAPGEN_SUN_LIT_CONSTANTS[i];
    constants[4] = {EffectClient::EFFECT_MATERIAL_TOKEN_FIRST, 8, 1};
    MainMaterialDesc desc = {};
    desc.pixelShader = pixel.Data();
    desc.pixelWords = pixel.Count();
    desc.texGen = MAPGEN_SUN_LIT_TEXGEN;
    desc.texGenCount = 4;
    desc.vsGenFlags = VS_GEN_NO_PACKING;
    desc.flags = GR_MATERIAL_FILE_TAKES_LIGHTS;
    desc.pixelConstants = constants;
    desc.pixelConstantCount = 5;
    desc.textureCount = 2;
    desc.depthWrite = true;
    desc.sortOrder = 10;
    return MainMaterialWriteImage(desc, image);
}

// The skills' cast sequences, which the skill records name by their
// sequence token and the cast animation's token: Bolt winds up for 0.3 s
// and executes (a warm-up bar), Flare channels from its start for 2 s (a
// 0.2 s step looped ten times, executing at its start and at the end of
// its last pass) and Brace charges (below).
constexpr const char* MAPGEN_SKILL_CAST_ANIMATION = "Cast";
constexpr const char* MAPGEN_SKILL_SEQUENCE_BOLT = "Skill Bolt";
constexpr const char* MAPGEN_SKILL_SEQUENCE_FLARE = "Skill Flare";
constexpr int32_t MAPGEN_SKILL_FLARE_REPEATS = 10;
// Brace charges while its 0.2 s loop repeats (one to six times), over
// three stages of 0.3, 0.3 and 0.4 s.
constexpr const char* MAPGEN_SKILL_SEQUENCE_BRACE = "Skill Brace";
constexpr int32_t MAPGEN_SKILL_BRACE_REPEATS_MIN = 1, MAPGEN_SKILL_BRACE_REPEATS_MAX = 6;
// Gathering at a resource node works for 1.5 s before it executes (the
// harvest), then straightens up.
constexpr const char* MAPGEN_SKILL_SEQUENCE_GATHER = "Skill Gather";

inline void MapGenSkillSequences(AnimPackDesc* pack) {
    const auto add = [&](const char* name, std::vector<AnimPackStep> steps, std::vector<AnimPackTrigger> triggers) {
        AnimPackSequenceData data;
        data.token = Token64(MAPGEN_SKILL_CAST_ANIMATION).Bits();
        data.steps = std::move(steps);
        data.triggers = std::move(triggers);
        pack->sequences.push_back({Token64(name).Bits(), {std::move(data)}});
    };
    constexpr uint8_t EXECUTE = 3;
    add(MAPGEN_SKILL_SEQUENCE_BOLT, {{0, 1.0f, 0x1, 300}, {0, 1.0f, 0, 100}}, {{EXECUTE, 300, 0}});
    add(MAPGEN_SKILL_SEQUENCE_FLARE, {{0, 1.0f, 0x31, 200}, {0, 1.0f, 0, 100}}, {{EXECUTE, 0, 0}, {EXECUTE, 200, 0}});
    add(MAPGEN_SKILL_SEQUENCE_BRACE, {{0, 1.0f, 0, 100}, {0, 1.0f, 0x30, 200}, {0, 1.0f, 0x1, 100}},
        {{EXECUTE, 350, 0}});
    pack->sequences.back().data[0].chargeStages = {{300, 1}, {300, 2}, {400, 3}};
    add(MAPGEN_SKILL_SEQUENCE_GATHER, {{0, 1.0f, 0x1, 1500}, {0, 1.0f, 0, 200}}, {{EXECUTE, 1500, 0}});
}

// The animation pack: one machine for every model, whose ground and water
// states play the characters' three animations by movement, and the
// skills' cast sequences.
inline bool MapGenAnimPackImage(TArray<uint8_t>* image) {
    AnimPackDesc pack;
    MapGenSkillSequences(&pack);
    AnimPackMachine& machine = pack.AddMachine();
    for (uint32_t state = 0; state < AgentView::CHAR_STATE_COUNT; ++state) {
        std::u16string name(AgentView::CharStateGetName(state));
        const auto starts = [&](const char16_t* prefix) { return name.rfind(prefix, 0) == 0; };
        const char* animation = nullptr;
        if (starts(u"Ground Run") || starts(u"Ground Sprint"))
            animation = MAIN_CHAR_ANIM_RUN;
        else if (starts(u"Ground Walk") || starts(u"Ground Limp") || starts(u"Water Swim") ||
                 starts(u"Water Surface Swim"))
            animation = MAIN_CHAR_ANIM_WALK;
        else if (name == u"Ground Idle" || name == u"Ground Alert" || starts(u"Ground Turn") ||
                 name == u"Ground Fidget" || name == u"Water Idle" || name == u"Water Surface Idle" ||
                 name == u"Water Float" || name == u"Water Alert")
            animation = MAIN_CHAR_ANIM_IDLE;
        if (animation)
            machine.AddState(name.c_str()).actions.Play(animation, 0.2f, 0.2f, 0x20);
    }
    for (const uint32_t model : {MAIN_AGENTS_BASE_MODEL_FILE_ID, MAIN_AGENTS_SPECIES_MODEL_FILE_ID})
        pack.models.push_back({MapGenArtName(model).text, 0});
    return AnimPackWrite(pack, image);
}

// The selection circle's material: the ring texture times the circle's
// colour (its alpha the ring's times the colour's), blended over the ground,
// both sides, writing no depth.
inline bool MapGenSelectionCircleMaterialImage(TArray<uint8_t>* image) {
    TArray<uint32_t> pixel;
    D3d9TokError error{};
    if (!D3d9TokAssemble("ps_2_0\ndcl t0.xy\ndcl_2d s0\ntexld r0, t0, s0\nmul r0, r0, c0\nmov oC0, r0\n", &pixel,
                         &error))
        return false;
    static constexpr uint32_t TEXGEN[1] = {0};
    const MainShaderConstant color = {AgentView::AV_SELECTION_CIRCLE_COLOR_TOKEN, 0, 1};
    MainMaterialDesc desc = {};
    desc.pixelShader = pixel.Data();
    desc.pixelWords = pixel.Count();
    desc.texGen = TEXGEN;
    desc.texGenCount = 1;
    desc.pixelConstants = &color;
    desc.pixelConstantCount = 1;
    desc.textureCount = 1;
    desc.blend = MAIN_BLEND_ALPHA;
    desc.twoSided = true;
    desc.clampTextures = true;
    desc.sortOrder = 20;
    return MainMaterialWriteImage(desc, image);
}

// The ring: white, opaque between 0.8 and 0.95 of the half side, its edges
// soft over a texel or two, clear inside and outside.
inline uint32_t MapGenSelectionRingTexel(uint32_t side, uint32_t x, uint32_t y) {
    const float h = side * 0.5f;
    const float dx = (x + 0.5f - h) / h, dy = (y + 0.5f - h) / h;
    const float d = std::sqrt(dx * dx + dy * dy);
    const float edge = 2.0f / h;
    const float a = std::clamp(std::min(d - 0.8f, 0.95f - d) / edge + 0.5f, 0.0f, 1.0f);
    return MapGenArgb(1, 1, 1, a);
}

// The model file of a piece of the composited humanoid: white over the
// composite's colour texture, naming the characters' audio script (a merged
// model takes its pieces' records).
inline std::vector<uint8_t> MapGenHumanPartFile(MainCharPart part) {
    const float white[MAIN_CHAR_SLOTS][3] = {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
    const uint32_t textures[MAIN_CHAR_SLOTS] = {MAIN_CHAR_SKIN_TEXTURE_ID,  MAIN_CHAR_SKIN_TEXTURE_ID,
                                                MAIN_CHAR_CLOTH_TEXTURE_ID, MAIN_CHAR_CLOTH_TEXTURE_ID,
                                                MAIN_CHAR_CLOTH_TEXTURE_ID, MAIN_CHAR_CLOTH_TEXTURE_ID};
    char16_t script[FILE_ID_PATH_CHARS];
    FileConvertIdToPath(MAPGEN_CHARACTER_SCRIPT_ID, 0, script);
    return MapGenCharModelFile("Char", MapGenHumanBones(), MapGenHumanPartMesh(part), white, textures, {}, script,
                               COMPOSITE_BLIT_COLOR.Bits());
}

// Writes the characters' models, materials, textures and the animation
// pack into DIR/content.
inline bool MapGenWriteCharArt(const std::string& dir) {
    bool ok = true;
    for (uint32_t slot = 0; slot < MAIN_CHAR_SLOTS && ok; ++slot) {
        TArray<uint8_t> material;
        ok = MapGenCharMaterialImage(slot, &material) &&
             MapGenWriteContent(dir, MAIN_CHAR_MATERIAL_FIRST_ID + slot, material);
    }
    // The pack's emblem plate is on its leather (dye channel 2).
    TArray<uint8_t> emblemMaterial;
    ok = ok && MapGenCharEmblemMaterialImage(MAIN_CHAR_SLOT_DYE0 + 2, &emblemMaterial) &&
         MapGenWriteContent(dir, MAIN_CHAR_EMBLEM_MATERIAL_ID, emblemMaterial);
    // Cloth: a fine weave; skin: nearly plain; fur: streaks along the body.
    const CMapGenNoise cloth(MAPGEN_ART_SEED + 200), skin(MAPGEN_ART_SEED + 201), fur(MAPGEN_ART_SEED + 202);
    ok = ok && MapGenWriteContent(dir, MAIN_CHAR_CLOTH_TEXTURE_ID,
                                  MapGenTextureDds(64, GR_FORMAT_DXT1, [&](uint32_t x, uint32_t y) {
                                      const float weave = ((x / 2 + y / 2) % 2) ? 0.93f : 1.0f;
                                      const float b = weave * (0.86f + 0.14f * cloth.Fractal(x / 64.0f, y / 64.0f, 8, 2));
                                      return MapGenArgb(b, b, b);
                                  }));
    ok = ok && MapGenWriteContent(dir, MAIN_CHAR_SKIN_TEXTURE_ID,
                                  MapGenTextureDds(64, GR_FORMAT_DXT1, [&](uint32_t x, uint32_t y) {
                                      const float b = 0.94f + 0.06f * skin.Fractal(x / 64.0f, y / 64.0f, 4, 2);
                                      return MapGenArgb(b, b, b);
                                  }));
    ok = ok && MapGenWriteContent(dir, MAIN_CHAR_FUR_TEXTURE_ID,
                                  MapGenTextureDds(64, GR_FORMAT_DXT1, [&](uint32_t x, uint32_t y) {
                                      const float b = 0.7f + 0.3f * fur.Fractal(x / 64.0f, y / 256.0f, 16, 3);
                                      return MapGenArgb(b, b, b);
                                  }));
    // The humanoid's default colours: skin, dark brown hair, a blue shirt,
    // brown trousers, darker boots and a golden belt.
    const float human[MAIN_CHAR_SLOTS][3] = {{0.86f, 0.66f, 0.52f}, {0.26f, 0.17f, 0.1f}, {0.22f, 0.36f, 0.62f},
                                             {0.38f, 0.31f, 0.22f}, {0.24f, 0.16f, 0.1f}, {0.7f, 0.55f, 0.2f}};
    const uint32_t humanTextures[MAIN_CHAR_SLOTS] = {MAIN_CHAR_SKIN_TEXTURE_ID,  MAIN_CHAR_SKIN_TEXTURE_ID,
                                                     MAIN_CHAR_CLOTH_TEXTURE_ID, MAIN_CHAR_CLOTH_TEXTURE_ID,
                                                     MAIN_CHAR_CLOTH_TEXTURE_ID, MAIN_CHAR_CLOTH_TEXTURE_ID};
    // The beast: grey fur, its paws, nose and ears darker.
    const float beast[MAIN_CHAR_SLOTS][3] = {{0.55f, 0.53f, 0.5f}, {0.35f, 0.33f, 0.3f}, {1, 1, 1},
                                             {1, 1, 1},            {1, 1, 1},            {1, 1, 1}};
    const uint32_t beastTextures[MAIN_CHAR_SLOTS] = {MAIN_CHAR_FUR_TEXTURE_ID,   MAIN_CHAR_FUR_TEXTURE_ID,
                                                     MAIN_CHAR_CLOTH_TEXTURE_ID, MAIN_CHAR_CLOTH_TEXTURE_ID,
                                                     MAIN_CHAR_CLOTH_TEXTURE_ID, MAIN_CHAR_CLOTH_TEXTURE_ID};
    // Both name the characters' audio script (MapGenSoundWorld.h): their
    // steps and a hit's ping.
    char16_t script[FILE_ID_PATH_CHARS];
    FileConvertIdToPath(MAPGEN_CHARACTER_SCRIPT_ID, 0, script);
    // The humanoid stands in a low-detail copy of its idle until the idle's
    // detail file is in.
    std::vector<MapGenClip> humanClips = MapGenHumanClips();
    const MapGenArtName idleDetail(MAIN_CHAR_IDLE_DETAIL_ID);
    for (MapGenClip& clip : humanClips)
        if (std::strcmp(clip.name, MAIN_CHAR_ANIM_IDLE) == 0) {
            ok = ok && MapGenWriteContent(dir, MAIN_CHAR_IDLE_DETAIL_ID,
                                          MapGenCharDetailFile("Char", MapGenHumanBones(), clip));
            clip.detailFile = idleDetail.text;
            clip.lowKeys = 4;
        }
    ok = ok && MapGenWriteContent(dir, MAIN_AGENTS_BASE_MODEL_FILE_ID,
                                  MapGenCharModelFile("Char", MapGenHumanBones(), MapGenHumanMesh(), human,
                                                      humanTextures, humanClips, script));
    ok = ok && MapGenWriteContent(dir, MAIN_AGENTS_SPECIES_MODEL_FILE_ID,
                                  MapGenCharModelFile("Beast", MapGenBeastBones(), MapGenBeastMesh(), beast,
                                                      beastTextures, MapGenBeastClips(), script));
    // Composited characters: the humanoid's skeleton and animations alone
    // (its pieces: MapGenHumanPartFile, which the content set serves).
    const float white[MAIN_CHAR_SLOTS][3] = {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
    ok = ok && MapGenWriteContent(dir, MAIN_CHAR_COMPOSITE_SKELETON_ID,
                                  MapGenCharModelFile("Char", MapGenHumanBones(), MapGenCharMesh{}, white,
                                                      humanTextures, humanClips, script));
    ok = ok && MapGenWriteContent(dir, MAIN_CHAR_PACK_SKELETON_ID, MapGenPackFile(false));
    // The stage: stone, and the backdrop's own colours over the plain skin texture.
    const float stage[MAIN_CHAR_SLOTS][3] = {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
    const uint32_t stageTextures[MAIN_CHAR_SLOTS] = {MAPGEN_ART_ROCK_ID,         MAIN_CHAR_SKIN_TEXTURE_ID,
                                                     MAIN_CHAR_CLOTH_TEXTURE_ID, MAIN_CHAR_CLOTH_TEXTURE_ID,
                                                     MAIN_CHAR_CLOTH_TEXTURE_ID, MAIN_CHAR_CLOTH_TEXTURE_ID};
    const std::vector<MapGenBone> stageBones = {{"Stage:Root", -1, {0, 0, 0}}};
    const std::vector<MapGenClip> still = {
        {MAIN_CHAR_ANIM_IDLE, 1.0f, 0.0f, 2, [](unsigned, float) { return MapGenBoneKey{}; }}};
    ok = ok && MapGenWriteContent(dir, MAIN_CHAR_STAGE_MODEL_ID,
                                  MapGenCharModelFile("Stage", stageBones, MapGenStageMesh(), stage, stageTextures, still));
    TArray<uint8_t> pack;
    ok = ok && MapGenAnimPackImage(&pack) && MapGenWriteContent(dir, ANIM_PACK_FILE_CLIENT, pack);
    TArray<uint8_t> circle;
    ok = ok && MapGenSelectionCircleMaterialImage(&circle) &&
         MapGenWriteContent(dir, AgentView::AV_SELECTION_CIRCLE_MATERIAL_FILE, circle);
    ok = ok && MapGenWriteContent(dir, AgentView::AV_SELECTION_CIRCLE_TEXTURE_FILE,
                                  MapGenTextureDds(128, GR_FORMAT_DXT5, [](uint32_t x, uint32_t y) {
                                      return MapGenSelectionRingTexel(128, x, y);
                                  }));
    return ok;
}
