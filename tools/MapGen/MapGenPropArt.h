#pragma once
// vl2-mapgen's prop, ground-cover, water and sky art.
//
// Props: textured static models in the model file format, made from the
// model writer's sample (its skeleton, its animation and collision kept,
// its effect pieces dropped) with the sample box's mesh replaced: a rock
// (a sphere pushed in and out by noise), a milestone (a small rock), the
// mill (a tapered white tower, a dark cap and four sail arms), a fence
// post and a tree (a trunk and three stacked cones), every vertex rigidly
// on the root bone and coloured by its albedo in the sun's and the sky's
// light; drawn with a material file of the texture times the vertex
// colour over a noise texture (the rock ground for rocks, wood grain for
// the rest). Up is -z, as in the map. Ground cover: the card textures of
// the grass blade, the grass tuft, the bush and its berries (DXT5 with
// alpha; the client draws a card as wide and tall as half its texels).
// Water: the sea's bump map (a normal map of a noise height field) and its
// pattern. Sky: each weather's three sky-box faces (north-east, south-west,
// top: gradients from the horizon's haze to the zenith, with clouds), the
// cloud layer, the moon by day and night and the sky card.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "Core/Collections/Array.h"
#include "Engine/Gr/Dx9/Dx9ShaderGen.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Model/Kit/KitAnimation.h"
#include "Engine/ModelFileFormat/ModelFormatHelpers.h"
#include "Engine/ModelFileFormat/ModelFormatWriter.h"
#include "Services/Token/Token.h"
#include "Vara/Main/MainWorldLight.h"
#include "Vara/Main/MainWorldMaterial.h"
#include "tests/Engine/Model/Scene/ModelSceneBoxes.h"
#include "tools/MapGen/MapGenArt.h"
#include "tools/MapGen/MapGenTerrainArt.h"

constexpr uint32_t MAPGEN_ART_WOOD_ID = 291010;
constexpr uint32_t MAPGEN_ART_PROP_MATERIAL_ID = 291020;
// The crest's material: the emblem over the rock, by the emblem's alpha;
// and the clear texture its emblem input shows until a model is given one.
constexpr uint32_t MAPGEN_ART_CREST_MATERIAL_ID = 291021;
constexpr uint32_t MAPGEN_ART_CLEAR_ID = 291022;
constexpr uint32_t MAPGEN_ART_ROCK_MODEL_ID = 291030;
constexpr uint32_t MAPGEN_ART_MILESTONE_MODEL_ID = 291031;
constexpr uint32_t MAPGEN_ART_MILL_MODEL_ID = 291032;
constexpr uint32_t MAPGEN_ART_POST_MODEL_ID = 291033;
constexpr uint32_t MAPGEN_ART_TREE_MODEL_ID = 291034;
// A streak that trails after two bones of the model it is set on.
constexpr uint32_t MAPGEN_ART_STREAK_MODEL_ID = 291035;
// A stone that shows the picture an effect takes into its atlas.
constexpr uint32_t MAPGEN_ART_PICTURE_MODEL_ID = 291036;
constexpr uint32_t MAPGEN_ART_GRASS_CARD_ID = 291040;
constexpr uint32_t MAPGEN_ART_TUFT_CARD_ID = 291041;
constexpr uint32_t MAPGEN_ART_BUSH_CARD_ID = 291042;
constexpr uint32_t MAPGEN_ART_BERRY_CARD_ID = 291043;
constexpr uint32_t MAPGEN_ART_WATER_BUMP_ID = 291050;
constexpr uint32_t MAPGEN_ART_WATER_PATTERN_ID = 291051;
// Sky boxes: four weathers (clear, cloud, storm, night) of three faces each.
constexpr uint32_t MAPGEN_ART_SKY_FIRST_ID = 291060;
constexpr uint32_t MAPGEN_ART_CLOUDS_ID = 291072;
constexpr uint32_t MAPGEN_ART_MOON_ID = 291073;
constexpr uint32_t MAPGEN_ART_MOON_NIGHT_ID = 291074;
constexpr uint32_t MAPGEN_ART_SKY_CARD_ID = 291075;
// The sun's disc on its sky card and the soft glow its lens flare's
// sprites draw.
constexpr uint32_t MAPGEN_ART_SUN_ID = 291078;
constexpr uint32_t MAPGEN_ART_GLARE_ID = 291079;

// The sun on the props, as the client lights the ground in its default
// light (CPS_LIGHT_BAKED: the client scales these colours by the
// environment's light over that one).
inline uint32_t MapGenLit(const float albedo[3], const float n[3]) {
    const float d[3] = {-0.45f, 0.35f, 0.82f};
    const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    float lit = -(n[0] * d[0] + n[1] * d[1] + n[2] * d[2]) / len;
    lit = lit > 0 ? lit : 0;
    const float* ambient = CPS_LIGHT_BAKED.ambient;
    const float* sun = CPS_LIGHT_BAKED.sunColour;
    return MapGenArgb(albedo[0] * (ambient[0] + sun[0] * lit), albedo[1] * (ambient[1] + sun[1] * lit),
                      albedo[2] * (ambient[2] + sun[2] * lit));
}

// A mesh being built: positions, normals, texture coordinates, colours.
struct MapGenMesh {
    struct Vertex {
        float p[3], n[3], uv[2];
        uint32_t colour;
    };
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;

    void Triangle(const float a[3], const float b[3], const float c[3], const float albedo[3], float uvScale) {
        const float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
        const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (float& v : n)
            v = len > 0 ? v / len : 0;
        const float* corners[3] = {a, b, c};
        for (const float* p : corners) {
            Vertex v = {};
            std::memcpy(v.p, p, sizeof(v.p));
            std::memcpy(v.n, n, sizeof(v.n));
            // Box-projected coordinates along the face's main axis.
            const int axis = std::fabs(n[0]) > std::fabs(n[1]) ? (std::fabs(n[0]) > std::fabs(n[2]) ? 0 : 2)
                                                               : (std::fabs(n[1]) > std::fabs(n[2]) ? 1 : 2);
            v.uv[0] = p[axis == 0 ? 1 : 0] * uvScale;
            v.uv[1] = p[axis == 2 ? 1 : 2] * uvScale;
            v.colour = MapGenLit(albedo, n);
            indices.push_back(static_cast<uint16_t>(vertices.size()));
            vertices.push_back(v);
        }
    }
    void Quad(const float a[3], const float b[3], const float c[3], const float d[3], const float albedo[3],
              float uvScale) {
        Triangle(a, b, c, albedo, uvScale);
        Triangle(a, c, d, albedo, uvScale);
    }
    // A frustum of `sides` sides around the z axis from radius r0 at z0 to
    // r1 at z1 (up is -z), its top closed.
    void Frustum(unsigned sides, float cx, float cy, float r0, float z0, float r1, float z1, const float albedo[3],
                 float uvScale) {
        for (unsigned i = 0; i < sides; ++i) {
            const float a0 = 6.2831853f * static_cast<float>(i) / static_cast<float>(sides);
            const float a1 = 6.2831853f * static_cast<float>(i + 1) / static_cast<float>(sides);
            const float p0[3] = {cx + r0 * std::cos(a0), cy + r0 * std::sin(a0), z0};
            const float p1[3] = {cx + r0 * std::cos(a1), cy + r0 * std::sin(a1), z0};
            const float q1[3] = {cx + r1 * std::cos(a1), cy + r1 * std::sin(a1), z1};
            const float q0[3] = {cx + r1 * std::cos(a0), cy + r1 * std::sin(a0), z1};
            Quad(p0, q0, q1, p1, albedo, uvScale);
            if (r1 > 0) {
                const float top[3] = {cx, cy, z1};
                Triangle(q0, top, q1, albedo, uvScale);
            }
        }
    }
};

// A rock of about the radius; its height is `height` times its radius
// above and below its middle (the props' rocks are squashed, half as tall
// as wide).
inline MapGenMesh MapGenRockMesh(float radius, uint32_t seed, float height = 0.55f) {
    MapGenMesh mesh;
    const CMapGenNoise noise(seed);
    constexpr unsigned RINGS = 8, SEGMENTS = 12;
    const auto at = [&](unsigned ring, unsigned segment, float out[3]) {
        const float theta = 3.1415926f * static_cast<float>(ring) / RINGS;
        const float phi = 6.2831853f * static_cast<float>(segment % SEGMENTS) / SEGMENTS;
        const float bump = 0.7f + 0.6f * noise.Value(static_cast<float>(segment % SEGMENTS), static_cast<float>(ring), 64);
        const float r = radius * (ring == 0 || ring == RINGS ? 0.8f : bump);
        // Squashed: half as tall as wide, sunk a little into the ground.
        out[0] = r * std::sin(theta) * std::cos(phi);
        out[1] = r * std::sin(theta) * std::sin(phi);
        out[2] = -height * r * std::cos(theta) + 0.15f * radius;
    };
    const float grey[3] = {0.95f, 0.93f, 0.9f};
    for (unsigned ring = 0; ring < RINGS; ++ring)
        for (unsigned s = 0; s < SEGMENTS; ++s) {
            float a[3], b[3], c[3], d[3];
            at(ring, s, a), at(ring, s + 1, b), at(ring + 1, s + 1, c), at(ring + 1, s, d);
            mesh.Quad(a, b, c, d, grey, 1.0f / 64.0f);  // outward, as the frustums'
        }
    return mesh;
}

inline MapGenMesh MapGenMillMesh() {
    MapGenMesh mesh;
    const float plaster[3] = {0.92f, 0.9f, 0.85f}, roof[3] = {0.45f, 0.28f, 0.2f}, sail[3] = {0.6f, 0.45f, 0.3f};
    mesh.Frustum(8, 0, 0, 90, 0, 60, -380, plaster, 1.0f / 128.0f);
    mesh.Frustum(8, 0, 0, 70, -380, 0, -470, roof, 1.0f / 64.0f);
    // Four sail arms on the west face, near the top.
    for (unsigned arm = 0; arm < 4; ++arm) {
        const float a = 1.5707963f * static_cast<float>(arm) + 0.4f;
        const float ca = std::cos(a), sa = std::sin(a), cb = std::cos(a + 0.22f), sb = std::sin(a + 0.22f);
        const float x = -75, hz = -360;
        const float p0[3] = {x, 20 * ca, hz + 20 * sa}, p1[3] = {x, 260 * ca, hz + 260 * sa};
        const float p2[3] = {x, 260 * cb, hz + 260 * sb}, p3[3] = {x, 20 * cb, hz + 20 * sb};
        mesh.Quad(p0, p1, p2, p3, sail, 1.0f / 64.0f);
        mesh.Quad(p3, p2, p1, p0, sail, 1.0f / 64.0f);
    }
    return mesh;
}

inline MapGenMesh MapGenPostMesh() {
    MapGenMesh mesh;
    const float wood[3] = {0.62f, 0.45f, 0.3f};
    mesh.Frustum(4, 0, 0, 7, 20, 7, -90, wood, 1.0f / 32.0f);
    return mesh;
}

inline MapGenMesh MapGenTreeMesh() {
    MapGenMesh mesh;
    const float bark[3] = {0.45f, 0.32f, 0.22f}, leaves[3] = {0.25f, 0.52f, 0.2f};
    mesh.Frustum(6, 0, 0, 16, 20, 12, -120, bark, 1.0f / 32.0f);
    mesh.Frustum(8, 0, 0, 110, -100, 0, -260, leaves, 1.0f / 64.0f);
    mesh.Frustum(8, 0, 0, 85, -200, 0, -340, leaves, 1.0f / 64.0f);
    mesh.Frustum(8, 0, 0, 60, -290, 0, -420, leaves, 1.0f / 64.0f);
    return mesh;
}

// The model material flag that draws without depth writes.
constexpr uint32_t MAPGEN_MATERIAL_NO_DEPTH_WRITE = 0x1;

// Puts the mesh's vertices (rigidly on the root bone, with normals and
// vertex colours) and triangles into a mesh record of the sample's kind,
// its bounds set; returns the largest distance of a bound from the origin.
inline float MapGenFillMesh(CModelFileBuilder& b, ModelMeshDataV66* data, const MapGenMesh& mesh) {
    ModelMeshGeometryV1* g = data->geometry;
    // Normals for the map's lights (the material sums them at the vertex).
    const uint32_t fvf = g->verts.mesh.fvf | GR_FVF_NORMAL | GR_FVF_DIFFUSE, stride = ModelVertexStride(fvf);
    const uint32_t normalAt = ModelVertexElementOffset(fvf, GR_FVF_NORMAL);
    const uint32_t colourAt = ModelVertexElementOffset(fvf, GR_FVF_DIFFUSE);
    const uint32_t uvAt = ModelVertexElementOffset(fvf, GR_FVF_TEXCOORD_SET);
    const auto count = static_cast<uint32_t>(mesh.vertices.size());
    uint8_t* bytes = b.New<uint8_t>(count * stride);
    float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
    for (uint32_t v = 0; v < count; ++v) {
        const MapGenMesh::Vertex& in = mesh.vertices[v];
        uint8_t* out = bytes + v * stride;
        std::memset(out, 0, stride);
        std::memcpy(out, in.p, 12);
        const uint32_t weights = 0xFF;  // all on the first bound bone, the root
        std::memcpy(out + 12, &weights, 4);
        std::memcpy(out + normalAt, in.n, 12);
        std::memcpy(out + colourAt, &in.colour, 4);
        std::memcpy(out + uvAt, in.uv, 8);
        for (int i = 0; i < 3; ++i)
            lo[i] = std::fmin(lo[i], in.p[i]), hi[i] = std::fmax(hi[i], in.p[i]);
    }
    g->verts.mesh.fvf = fvf;
    g->verts.mesh.vertices = bytes;
    g->verts.vertexCount = count;
    const uint32_t size = count * stride;
    std::memcpy(&g->verts.mesh.verticesCount, &size, sizeof size);
    const auto indexCount = static_cast<uint32_t>(mesh.indices.size());
    uint16_t* indices = b.New<uint16_t>(indexCount);
    std::memcpy(indices, mesh.indices.data(), indexCount * 2);
    g->indices.indices = indices;
    std::memcpy(&g->indices.indicesCount, &indexCount, sizeof indexCount);
    g->lods[0].indices = indices;
    std::memcpy(&g->lods[0].indicesCount, &indexCount, sizeof indexCount);
    const uint32_t none = 0;
    std::memcpy(&data->morphTargetsCount, &none, sizeof none);
    float radius = 0;
    for (int i = 0; i < 3; ++i) {
        data->minBound[i] = lo[i];
        data->maxBound[i] = hi[i];
        radius = std::fmax(radius, std::fmax(std::fabs(lo[i]), std::fabs(hi[i])));
    }
    return radius;
}

// The model file of a mesh: the sample with its mesh replaced and both
// permutations' material the prop material over `texture`.
// more, when given, changes the content further before it is written.
inline std::vector<uint8_t> MapGenModelFile(
    const MapGenMesh& mesh, uint32_t textureId,
    const std::function<void(CModelFileBuilder&, ModelFileContent&)>& more = {}) {
    const MapGenArtName material(MAPGEN_ART_PROP_MATERIAL_ID), texture(textureId);
    return ModelTestImage(PACK_BITNESS_32, [&](CModelFileBuilder& b, ModelFileContent& content) {
        ModelScenePlainContent(content);
        auto* geom = static_cast<ModelFileGeometryV1*>(const_cast<void*>(content.Get(MODEL_CHUNK_GEOM)));
        const float radius = MapGenFillMesh(b, geom->meshes[0], mesh);
        auto* modl = static_cast<ModelFileDataV65*>(const_cast<void*>(content.Get(MODEL_CHUNK_MODL)));
        modl->boundingSphere->radius = radius * 1.8f;
        for (uint32_t p = 0; p < modl->permutationsCount; ++p)
            if (ModelMaterialDataV65* m = modl->permutations[p].materials[0]) {
                m->filename = b.Wide(material.text);
                // Solid: drawn with depth writes (the sample's first flag
                // asks for none), so the props hide what stands behind them
                // and cast the sun's shadow.
                m->materialFlags &= ~MAPGEN_MATERIAL_NO_DEPTH_WRITE;
                const uint32_t one = 1;
                std::memcpy(&m->texturesCount, &one, sizeof one);
                m->textures[0].filename = b.Wide(texture.text);
            }
        if (more)
            more(b, content);
    });
}

// How far the picture stone floats above its origin, in its model's units.
constexpr float MAPGEN_PICTURE_STONE_LIFT = 120.0f;

// The sample's "idle" turned into one that holds the root still for the
// same 2 s. The sample's idle swings the root through large turns; on a
// mesh lifted off its origin that swings the mesh round the origin (into
// whatever it is set on) and turns its normals away from the light.
inline void MapGenStillIdle(CModelFileBuilder& b, ModelFileContent& content) {
    auto* anim = static_cast<ModelFileAnimationV25*>(const_cast<void*>(content.Get(MODEL_CHUNK_ANIM)));
    if (!anim || !anim->bank)
        return;
    for (uint32_t a = 0; a < anim->bank->animationsCount; ++a) {
        ModelAnimationDataV33* data = anim->bank->animations[a];
        if (!data || data->token != Token64("idle").Bits())
            continue;
        KitAnimation animation = {};
        animation.name = "idle";
        animation.duration = 2.0f;
        animation.timeStep = 1.0f / 30.0f;
        auto constant = [&](uint32_t dimension, std::initializer_list<float> values) {
            auto* curve = b.New<KitCurve>();
            curve->kind = KIT_CURVE_CONSTANT;
            curve->dimension = dimension;
            curve->values = b.New<float>(dimension);
            const uint32_t count = dimension;
            std::memcpy(&curve->valueCount, &count, sizeof count);
            std::copy(values.begin(), values.end(), curve->values);
            return curve;
        };
        KitTransformTrack root = {};
        root.boneName = "Box:Root";
        root.orientation = constant(4, {0.0f, 0.0f, 0.0f, 1.0f});
        root.position = constant(3, {0.0f, 0.0f, 0.0f});
        KitTrackGroup group = {};
        group.name = "Box";
        group.transformTrackCount = 1;
        group.transformTracks = &root;
        KitTrackGroup* groups[] = {&group};
        animation.trackGroupCount = 1;
        animation.trackGroups = groups;
        b.Blob(animation, &data->data);
    }
}

// Texture coordinates that lay the whole picture on a mesh as a projector
// along the x axis would: y runs across it from 0 to 1 and z from the top
// (0) to the bottom (1; up is -z), stretched over the mesh's extent. A
// picture fills the texture it is bound to only through these; tiled
// coordinates such as the rock's own would show mostly what lies around
// it, and one projection keeps the picture whole from the faces it is seen
// on.
inline void MapGenPictureCoordinates(MapGenMesh* mesh, int across, int down) {
    float lo[3] = {FLT_MAX, FLT_MAX, FLT_MAX}, hi[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
    for (const MapGenMesh::Vertex& v : mesh->vertices)
        for (int i = 0; i < 3; ++i) {
            lo[i] = std::min(lo[i], v.p[i]);
            hi[i] = std::max(hi[i], v.p[i]);
        }
    const auto unit = [&](const float p[3], int axis) {
        return hi[axis] > lo[axis] ? (p[axis] - lo[axis]) / (hi[axis] - lo[axis]) : 0.5f;
    };
    for (MapGenMesh::Vertex& v : mesh->vertices) {
        v.uv[0] = unit(v.p, across);
        v.uv[1] = unit(v.p, down);
    }
}

// How high the picture stone's crest floats, in its model's units (up is -z).
constexpr float MAPGEN_CREST_HEIGHT = 195.0f;

// A second mesh on the model: a small rock floating over the first, in
// material 1, the crest material over the rock texture with the model's
// "emblem" texture over it. Whoever owns the model shows their emblem on
// it; the default emblem is clear, which leaves the bare rock.
inline void MapGenAddCrest(CModelFileBuilder& b, ModelFileContent& content) {
    MapGenMesh crest = MapGenRockMesh(14, MAPGEN_ART_SEED + 37, 1.0f);
    for (MapGenMesh::Vertex& v : crest.vertices)
        v.p[2] -= MAPGEN_CREST_HEIGHT;
    MapGenPictureCoordinates(&crest, 1, 2);  // the emblem whole on its sides
    auto* geom = static_cast<ModelFileGeometryV1*>(const_cast<void*>(content.Get(MODEL_CHUNK_GEOM)));
    const ModelMeshDataV66* first = geom->meshes[0];
    auto* data = b.New<ModelMeshDataV66>();
    *data = *first;
    data->geometry = b.New<ModelMeshGeometryV1>();
    *data->geometry = *first->geometry;
    data->geometry->lods = b.New<ModelMeshIndexDataV1>(1);
    data->geometry->lods[0] = first->geometry->lods[0];
    const uint32_t one = 1, two = 2;
    std::memcpy(&data->geometry->lodsCount, &one, sizeof one);
    data->materialIndex = 1;
    data->materialName = b.Text("crest");
    data->meshName = Token64("crest").Bits();
    MapGenFillMesh(b, data, crest);
    auto** meshes = b.New<ModelMeshDataV66*>(2);
    meshes[0] = geom->meshes[0];
    meshes[1] = data;
    geom->meshes = meshes;
    std::memcpy(&geom->meshesCount, &two, sizeof two);

    const MapGenArtName material(MAPGEN_ART_CREST_MATERIAL_ID), rock(MAPGEN_ART_ROCK_ID), clear(MAPGEN_ART_CLEAR_ID);
    auto* modl = static_cast<ModelFileDataV65*>(const_cast<void*>(content.Get(MODEL_CHUNK_MODL)));
    for (uint32_t p = 0; p < modl->permutationsCount; ++p) {
        ModelPermutationDataV65& permutation = modl->permutations[p];
        if (!permutation.materialsCount || !permutation.materials[0])
            continue;
        auto* m = b.New<ModelMaterialDataV65>();
        *m = *permutation.materials[0];
        m->token = Token64("crest").Bits();
        m->filename = b.Wide(material.text);
        m->textures = b.New<ModelTextureDataV65>(2);
        std::memcpy(&m->texturesCount, &two, sizeof two);
        m->textures[0] = permutation.materials[0]->textures[0];
        m->textures[0].filename = b.Wide(rock.text);
        m->textures[0].token = Token64("diffuse").Bits();
        m->textures[1] = m->textures[0];
        m->textures[1].filename = b.Wide(clear.text);
        m->textures[1].token = Token64("emblem").Bits();
        m->textures[1].blitId = Token64("emblem").Bits();
        auto** materials = b.New<ModelMaterialDataV65*>(2);
        materials[0] = permutation.materials[0];
        materials[1] = m;
        permutation.materials = materials;
        std::memcpy(&permutation.materialsCount, &two, sizeof two);
    }
}

// The milestone's stone whose material takes its texture under the name
// the effects bind their atlas picture to ("portrait"), raised off its
// origin: set on a character's head it floats clear above it, the picture
// on each of its sides, and its crest (MapGenAddCrest) above that.
inline std::vector<uint8_t> MapGenPictureModelFile() {
    // A standing stone, taller than wide as the picture of a character is,
    // its picture at full light: it shows what it was given, not the sun.
    MapGenMesh mesh = MapGenRockMesh(30, MAPGEN_ART_SEED + 36, 1.5f);
    for (MapGenMesh::Vertex& v : mesh.vertices) {
        v.p[2] -= MAPGEN_PICTURE_STONE_LIFT;  // up is -z
        v.colour = 0xFFFFFFFFu;
    }
    MapGenPictureCoordinates(&mesh, 1, 2);
    return MapGenModelFile(mesh, MAPGEN_ART_ROCK_ID,
                           [](CModelFileBuilder& b, ModelFileContent& content) {
                               auto* modl =
                                   static_cast<ModelFileDataV65*>(const_cast<void*>(content.Get(MODEL_CHUNK_MODL)));
                               for (uint32_t p = 0; p < modl->permutationsCount; ++p)
                                   if (ModelMaterialDataV65* m = modl->permutations[p].materials[0])
                                       m->textures[0].token = Token64("portrait").Bits();
                               MapGenAddCrest(b, content);
                               MapGenStillIdle(b, content);
                           });
}

// A streak named after the model's root bone, in the model's material,
// between anchors on its root and head (set on other bones when the streak
// is given a target): white where it starts, fading out over half a second.
// The mesh is a pebble the size of the streak's width.
inline std::vector<uint8_t> MapGenStreakModelFile() {
    return MapGenModelFile(MapGenRockMesh(3, MAPGEN_ART_SEED + 35), MAPGEN_ART_ROCK_ID,
                           [](CModelFileBuilder& b, ModelFileContent& content) {
                               auto* modl =
                                   static_cast<ModelFileDataV65*>(const_cast<void*>(content.Get(MODEL_CHUNK_MODL)));
                               auto* data = b.New<ModelStreakDataV65>();
                               auto* streak = b.New<ModelStreakV65>();
                               auto* anchors = b.New<ModelStreakAnchorV65>(2);
                               auto* indices = b.New<uint32_t>(2);
                               indices[0] = 0;
                               indices[1] = 1;
                               streak->anchorIndices = indices;
                               streak->anchorIndicesCount = 2;
                               streak->bone = ModelBoneToken("Box:Root");
                               streak->materialIndex = 0;
                               streak->spawnDist = 2.0f;
                               streak->texScale = 1.0f;
                               const char* bones[2] = {"Box:Root", "Box:Head"};
                               for (uint32_t i = 0; i < 2; ++i) {
                                   anchors[i].bone = ModelBoneToken(bones[i]);
                                   anchors[i].colorStart = 0xFFFFFFFFu;
                                   anchors[i].colorEnd = 0x00FFFFFFu;
                                   anchors[i].falloff = 1.0f;
                                   anchors[i].lifetime = 0.5f;
                                   anchors[i].texV = static_cast<float>(i);
                               }
                               data->streaks = streak;
                               data->streaksCount = 1;
                               data->anchors = anchors;
                               data->anchorsCount = 2;
                               modl->streakData = data;
                           });
}

// Baked art in the light of now, per pixel: the vertex colour (v0) was
// baked in CPS_LIGHT_BAKED for the surface's normal; the pixel
// takes it times what the environment's light gives that normal over what
// the baked light gave it (at most MAIN_WORLD_LIGHT_MAX_RATIO), so a wall
// turned from the evening sun darkens while one facing it keeps its
// colour; a sun below the horizon lights no side (as it lights no
// ground). Reads the world normal at t2 and the environment's sun
// direction, sun colour and ambient at c1, c2, c3; leaves the lit colour
// in r1.xyz and the vertex's alpha in r1.w (t1, the map's local lights at
// the vertex, added). Uses r2 to r6 and c4 to c7.
inline std::string MapGenSunLitPixelLines() {
    const CpsLightRig& b = CPS_LIGHT_BAKED;
    char defs[320];
    std::snprintf(defs, sizeof(defs),
                  "def c4, %.6f, %.6f, %.6f, 0\ndef c5, %.6f, %.6f, %.6f, 0\ndef c6, %.6f, %.6f, %.6f, 0\n"
                  "def c7, 0, %.6f, -8, 1\n",
                  b.toSun[0], b.toSun[1], b.toSun[2], b.sunColour[0], b.sunColour[1], b.sunColour[2], b.ambient[0],
                  b.ambient[1], b.ambient[2], MAIN_WORLD_LIGHT_MAX_RATIO);
    return std::string(defs) +
           "dp3 r3.w, t2, t2\nrsq r3.w, r3.w\nmul r2.xyz, t2, r3.w\n"
           // the light on this side now, and when it was baked (at least
           // the baked ambient: never zero)
           "dp3 r3.x, r2, c1\nmax r3.x, r3.x, c7.x\n"
           // a sun below the horizon lights no side, as it lights no
           // ground: it fades in over its first few degrees
           "mul r3.z, c1.z, c7.z\nmax r3.z, r3.z, c7.x\nmin r3.z, r3.z, c7.w\nmul r3.x, r3.x, r3.z\n"
           "mad r4.xyz, c2, r3.x, c3\n"
           "dp3 r3.y, r2, c4\nmax r3.y, r3.y, c7.x\nmad r5.xyz, c5, r3.y, c6\n"
           "rcp r6.x, r5.x\nrcp r6.y, r5.y\nrcp r6.z, r5.z\nmul r4.xyz, r4, r6\nmin r4.xyz, r4, c7.y\n"
           "mul r1.xyz, v0, r4\nadd r1.xyz, r1, t1\nmov r1.w, v0.w\n";
}

// The texture-generation words of a sun-lit material: texture set 0 (t0),
// the local lights' sum (t1), the world normal (t2), the vertex colour (v0,
// after the others).
inline constexpr uint32_t MAPGEN_SUN_LIT_TEXGEN[4] = {0, MAIN_TEXGEN_LIGHT_SUM, 11 | 3u << 5,
                                                      25 | VS_TEXGEN_EXTRA};
inline constexpr MainShaderConstant MAPGEN_SUN_LIT_CONSTANTS[3] = {
    {CPS_LIGHT_SUN_DIRECTION_TOKEN, 1, 1}, {CPS_LIGHT_SUN_COLOUR_TOKEN, 2, 1}, {CPS_LIGHT_AMBIENT_TOKEN, 3, 1}};

// The props' material: texture 0 at set 0 times the vertex colour in the
// light of now (MapGenSunLitPixelLines).
// A sun-lit material of the props' kind: the shader's sampler lines and
// its colour lines around the sun-lit ones (which leave the light in r1).
inline bool MapGenSunLitMaterialImage(const char* samplers, const char* colour, unsigned textures, bool twoSided,
                                      TArray<uint8_t>* image) {
    TArray<uint32_t> pixel;
    D3d9TokError error{};
    const std::string text =
        std::string("ps_2_0\ndcl t0.xy\ndcl t1.xyz\ndcl t2.xyz\ndcl v0\n") + samplers + MapGenSunLitPixelLines() + colour;
    if (!D3d9TokAssemble(text.c_str(), &pixel, &error))
        return false;
    MainMaterialDesc desc = {};
    desc.pixelShader = pixel.Data();
    desc.pixelWords = pixel.Count();
    desc.texGen = MAPGEN_SUN_LIT_TEXGEN;
    desc.texGenCount = 4;
    desc.vsGenFlags = VS_GEN_NO_PACKING;
    desc.pixelConstants = MAPGEN_SUN_LIT_CONSTANTS;
    desc.pixelConstantCount = 3;
    desc.flags = GR_MATERIAL_FILE_TAKES_LIGHTS;
    desc.textureCount = textures;
    desc.depthWrite = true;
    desc.twoSided = twoSided;
    desc.sortOrder = 10;
    return MainMaterialWriteImage(desc, image);
}

inline bool MapGenPropMaterialImage(TArray<uint8_t>* image) {
    // Two-sided: the sail arms are seen from both sides.
    return MapGenSunLitMaterialImage("dcl_2d s0\n", "texld r0, t0, s0\nmul r0, r0, r1\nmov oC0, r0\n", 1, true, image);
}

inline uint32_t MapGenWoodTexel(const CMapGenNoise& noise, uint32_t x, uint32_t y) {
    const float u = static_cast<float>(x) / 128, v = static_cast<float>(y) / 128;
    const float grain = 0.5f + 0.5f * std::sin(6.2831853f * (u * 12 + 2.0f * noise.Fractal(u, v, 4, 3)));
    const float b = 0.75f + 0.15f * grain + 0.1f * noise.Fractal(u, v, 16, 2);
    return MapGenArgb(b, b, b);
}

// A card's texel: `kind` 0 grass blades, 1 a tuft, 2 a bush, 3 berries.
inline uint32_t MapGenCardTexel(unsigned kind, const CMapGenNoise& noise, uint32_t side, uint32_t x, uint32_t y) {
    const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(side);
    const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(side);  // 0 at the top
    const float up = 1.0f - v;
    if (kind <= 1) {
        // Blades: thin strips narrowing upward, each its own height.
        const unsigned blades = kind ? 9 : 5;
        for (unsigned i = 0; i < blades; ++i) {
            const float centre = (static_cast<float>(i) + 0.5f) / static_cast<float>(blades) +
                                 0.08f * (noise.Lattice(static_cast<int>(i), 1, 64) - 0.5f);
            const float top = 0.55f + 0.45f * noise.Lattice(static_cast<int>(i), 2, 64);
            const float lean = 0.15f * (noise.Lattice(static_cast<int>(i), 3, 64) - 0.5f) * up;
            const float width = 0.06f * (1.0f - up / top);
            if (up < top && std::fabs(u - centre - lean) < width) {
                const float g = 0.55f + 0.4f * up;
                return MapGenArgb(0.35f * g, 0.75f * g, 0.25f * g, 1.0f);
            }
        }
        return MapGenArgb(0.3f, 0.5f, 0.2f, 0.0f);
    }
    if (kind == 2) {
        // A round bush of leaves, darker below.
        const float dx = u - 0.5f, dy = up - 0.45f;
        const float edge = 0.42f + 0.06f * noise.Fractal(u, v, 8, 2);
        if (dx * dx + dy * dy * 1.3f < edge * edge) {
            const float leaf = 0.6f + 0.4f * noise.Fractal(u, v, 16, 2);
            return MapGenArgb(0.22f * leaf, (0.42f + 0.25f * up) * leaf, 0.15f * leaf, 1.0f);
        }
        return MapGenArgb(0.2f, 0.4f, 0.15f, 0.0f);
    }
    // Red berries in a loose cluster.
    for (unsigned i = 0; i < 5; ++i) {
        const float bx = 0.2f + 0.6f * noise.Lattice(static_cast<int>(i), 4, 64);
        const float by = 0.2f + 0.6f * noise.Lattice(static_cast<int>(i), 5, 64);
        if ((u - bx) * (u - bx) + (v - by) * (v - by) < 0.012f)
            return MapGenArgb(0.8f, 0.1f, 0.15f, 1.0f);
    }
    return MapGenArgb(0.6f, 0.1f, 0.1f, 0.0f);
}

// The sky box face of a weather (0 clear, 1 cloud, 2 storm, 3 night) and a
// face (0 north-east, 1 south-west, 2 the top). A side texture dresses two
// sides of the box, one in each half, mirrored about its middle row, the
// horizon: its top and bottom rows are the box's upper edge. The colour
// follows the true elevation of the texel's direction from the box's centre,
// so the sides and the top meet without a step; the side clouds are the same
// in both textures along their left and right columns (`edges`, tiling in u)
// and thin out toward the upper edge, the top's toward its border, so no
// cloud is cut where two faces meet.
inline uint32_t MapGenSkyTexel(unsigned weather, unsigned face, const CMapGenNoise& noise, const CMapGenNoise& edges,
                               uint32_t x, uint32_t y) {
    const float u = (static_cast<float>(x) + 0.5f) / 128, v = (static_cast<float>(y) + 0.5f) / 128;
    static const float ZENITH[4][3] = {{0.22f, 0.45f, 0.85f}, {0.40f, 0.52f, 0.70f}, {0.28f, 0.30f, 0.36f},
                                       {0.02f, 0.03f, 0.09f}};
    static const float HORIZON[4][3] = {{0.72f, 0.84f, 0.95f}, {0.75f, 0.80f, 0.86f}, {0.45f, 0.46f, 0.50f},
                                        {0.08f, 0.10f, 0.20f}};
    static const float COVER[4] = {0.25f, 0.55f, 0.85f, 0.1f};
    constexpr float HALF_PI = 1.5707964f;
    const float a = 2.0f * u - 1.0f, b = 2.0f * v - 1.0f;
    // Height above the horizon: 0 at the horizon to 1 at the zenith.
    float height, cloud, fade;
    if (face == 2) {
        height = std::atan2(1.0f, std::sqrt(a * a + b * b)) / HALF_PI;
        cloud = noise.Fractal(u, v, 4, 4);
        fade = std::fmin(1.0f, 4.0f * (1.0f - std::fmax(std::fabs(a), std::fabs(b))));
    } else {
        const float up = std::fabs(b);
        height = std::atan2(up, std::sqrt(1.0f + a * a)) / HALF_PI;
        const float own = std::sin(3.1415926f * u);
        cloud = edges.Fractal(u, up, 4, 4) * (1.0f - own) + noise.Fractal(u, up, 4, 4) * own;
        fade = std::fmin(1.0f, 4.0f * (1.0f - up));
    }
    height = std::fmin(1.0f, std::fmax(0.0f, height));
    float c[3];
    for (int i = 0; i < 3; ++i)
        c[i] = HORIZON[weather][i] + (ZENITH[weather][i] - HORIZON[weather][i]) * std::pow(height, 0.6f);
    const float amount =
        std::fmax(0.0f, (cloud - (1.0f - COVER[weather])) / COVER[weather]) * (0.3f + 0.7f * height) * fade;
    const float white = weather == 3 ? 0.15f : weather == 2 ? 0.55f : 0.97f;
    for (float& ch : c)
        ch = ch + (white - ch) * std::fmin(1.0f, amount * 1.6f);
    if (weather == 3 && noise.Lattice(static_cast<int>(x), static_cast<int>(y), 1024) > 0.995f && height > 0.1f)
        c[0] = c[1] = c[2] = 0.9f;  // stars
    return MapGenArgb(c[0], c[1], c[2]);
}

// The crest's material: texture 1 (the emblem) over texture 0 by its
// alpha, times the vertex colour in the light of now, as the props'.
inline bool MapGenCrestMaterialImage(TArray<uint8_t>* image) {
    return MapGenSunLitMaterialImage("dcl_2d s0\ndcl_2d s1\n",
                                     "texld r0, t0, s0\ntexld r2, t0, s1\nlrp r0.xyz, r2.w, r2, r0\nmul r0, r0, r1\n"
                                     "mov oC0, r0\n",
                                     2, false, image);
}

// Writes the props', ground cover's, water's and sky's files into DIR/content.
// Ground targeting's area decal: a flat square of half size 1 lying just
// above the ground at its origin (both faces, so that a turn over does not hide
// it), its texture spread once over it; scaled to the area's radius when
// aimed. Its textures are the area's two looks, a soft-edged disc with a
// brighter rim and a thinner middle: a cool blue where the place is valid,
// red where it is refused.
constexpr uint32_t MAPGEN_GROUND_DECAL_MODEL_ID = 198742;
constexpr uint32_t MAPGEN_GROUND_DECAL_VALID_ID = 82845;
constexpr uint32_t MAPGEN_GROUND_DECAL_INVALID_ID = 82844;
// How far above its origin the square lies, a share of its half size: the
// ground under a wide area rises and falls, and the area stays over it.
constexpr float MAPGEN_GROUND_DECAL_LIFT = 0.12f;

inline MapGenMesh MapGenGroundDecalMesh() {
    MapGenMesh mesh;
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int face = 0; face < 2; ++face) {
        const auto base = static_cast<uint16_t>(mesh.vertices.size());
        for (const auto& c : corners) {
            MapGenMesh::Vertex v = {};
            v.p[0] = c[0], v.p[1] = c[1], v.p[2] = -MAPGEN_GROUND_DECAL_LIFT;
            v.n[2] = face ? 1.0f : -1.0f;  // up is -z
            v.uv[0] = (c[0] + 1) * 0.5f, v.uv[1] = (1 - c[1]) * 0.5f;
            v.colour = 0xFFFFFFFF;
            mesh.vertices.push_back(v);
        }
        const uint16_t order[2][6] = {{0, 1, 2, 0, 2, 3}, {0, 2, 1, 0, 3, 2}};
        for (uint16_t i : order[face])
            mesh.indices.push_back(static_cast<uint16_t>(base + i));
    }
    return mesh;
}

// A texel of the area's look: alpha rises to a rim just inside the edge
// and falls smoothly to nothing at it, with a faint fill inside.
inline uint32_t MapGenGroundDecalTexel(uint32_t x, uint32_t y, float r, float g, float b) {
    const float dx = (x + 0.5f) / 128.0f - 0.5f, dy = (y + 0.5f) / 128.0f - 0.5f;
    const float d = std::sqrt(dx * dx + dy * dy) * 2;  // 1 at the edge
    if (d >= 1)
        return MapGenArgb(r, g, b, 0);
    const float rim = std::fmax(0.0f, 1.0f - std::fabs(d - 0.88f) / 0.1f);
    const float edge = std::fmin(1.0f, (1 - d) / 0.04f);
    const float alpha = std::fmin(1.0f, 0.3f + 0.65f * rim) * edge;
    const float lift = 0.35f * rim;
    return MapGenArgb(std::fmin(1.0f, r + lift), std::fmin(1.0f, g + lift), std::fmin(1.0f, b + lift), alpha);
}

inline bool MapGenWriteGroundTargetArt(const std::string& dir) {
    bool ok = MapGenWriteContent(dir, MAPGEN_GROUND_DECAL_MODEL_ID,
                                 MapGenModelFile(MapGenGroundDecalMesh(), MAPGEN_GROUND_DECAL_VALID_ID));
    ok = ok && MapGenWriteContent(dir, MAPGEN_GROUND_DECAL_VALID_ID,
                                  MapGenTextureDds(128, GR_FORMAT_ARGB_8888, [](uint32_t x, uint32_t y) {
                                      return MapGenGroundDecalTexel(x, y, 0.3f, 0.45f, 0.95f);
                                  }));
    ok = ok && MapGenWriteContent(dir, MAPGEN_GROUND_DECAL_INVALID_ID,
                                  MapGenTextureDds(128, GR_FORMAT_ARGB_8888, [](uint32_t x, uint32_t y) {
                                      return MapGenGroundDecalTexel(x, y, 0.95f, 0.15f, 0.1f);
                                  }));
    return ok;
}

inline bool MapGenWritePropArt(const std::string& dir) {
    const CMapGenNoise wood(MAPGEN_ART_SEED + 20);
    bool ok = MapGenWriteContent(dir, MAPGEN_ART_WOOD_ID,
                                 MapGenTextureDds(128, GR_FORMAT_DXT1,
                                                  [&](uint32_t x, uint32_t y) { return MapGenWoodTexel(wood, x, y); },
                                                  IMG_TEXTURE_FLAG_NO_AUTO_DOWNSIZE));
    TArray<uint8_t> material;
    ok = ok && MapGenPropMaterialImage(&material) && MapGenWriteContent(dir, MAPGEN_ART_PROP_MATERIAL_ID, material);
    TArray<uint8_t> crest;
    ok = ok && MapGenCrestMaterialImage(&crest) && MapGenWriteContent(dir, MAPGEN_ART_CREST_MATERIAL_ID, crest);
    ok = ok && MapGenWriteContent(dir, MAPGEN_ART_CLEAR_ID,
                                  MapGenTextureDds(16, GR_FORMAT_DXT5, [](uint32_t, uint32_t) { return 0u; },
                                                   IMG_TEXTURE_FLAG_NO_AUTO_DOWNSIZE));
    ok = ok && MapGenWriteContent(dir, MAPGEN_ART_ROCK_MODEL_ID,
                                  MapGenModelFile(MapGenRockMesh(60, MAPGEN_ART_SEED + 30), MAPGEN_ART_ROCK_ID));
    ok = ok && MapGenWriteContent(dir, MAPGEN_ART_MILESTONE_MODEL_ID,
                                  MapGenModelFile(MapGenRockMesh(30, MAPGEN_ART_SEED + 31), MAPGEN_ART_ROCK_ID));
    ok = ok && MapGenWriteContent(dir, MAPGEN_ART_MILL_MODEL_ID, MapGenModelFile(MapGenMillMesh(), MAPGEN_ART_WOOD_ID));
    ok = ok && MapGenWriteContent(dir, MAPGEN_ART_POST_MODEL_ID, MapGenModelFile(MapGenPostMesh(), MAPGEN_ART_WOOD_ID));
    ok = ok && MapGenWriteContent(dir, MAPGEN_ART_TREE_MODEL_ID, MapGenModelFile(MapGenTreeMesh(), MAPGEN_ART_WOOD_ID));
    ok = ok && MapGenWriteContent(dir, MAPGEN_ART_STREAK_MODEL_ID, MapGenStreakModelFile());
    ok = ok && MapGenWriteContent(dir, MAPGEN_ART_PICTURE_MODEL_ID, MapGenPictureModelFile());
    const struct {
        uint32_t id, side;
    } cards[4] = {{MAPGEN_ART_GRASS_CARD_ID, 64}, {MAPGEN_ART_TUFT_CARD_ID, 64}, {MAPGEN_ART_BUSH_CARD_ID, 128},
                  {MAPGEN_ART_BERRY_CARD_ID, 32}};
    for (unsigned kind = 0; kind < 4 && ok; ++kind) {
        const CMapGenNoise noise(MAPGEN_ART_SEED + 40 + kind);
        ok = MapGenWriteContent(dir, cards[kind].id,
                                MapGenTextureDds(cards[kind].side, GR_FORMAT_DXT5,
                                                 [&](uint32_t x, uint32_t y) {
                                                     return MapGenCardTexel(kind, noise, cards[kind].side, x, y);
                                                 },
                                                 IMG_TEXTURE_FLAG_NO_AUTO_DOWNSIZE));
    }
    // The sea's bump map: the normal of a tiling noise height field, and its pattern.
    const CMapGenNoise waves(MAPGEN_ART_SEED + 50);
    const auto height = [&](float u, float v) { return waves.Fractal(u, v, 8, 3); };
    ok = ok && MapGenWriteContent(dir, MAPGEN_ART_WATER_BUMP_ID,
                                  MapGenTextureDds(128, GR_FORMAT_ARGB_8888, [&](uint32_t x, uint32_t y) {
                                      const float u = static_cast<float>(x) / 128, v = static_cast<float>(y) / 128;
                                      const float e = 1.0f / 128;
                                      const float dx = (height(u + e, v) - height(u - e, v)) * 6;
                                      const float dy = (height(u, v + e) - height(u, v - e)) * 6;
                                      const float len = std::sqrt(dx * dx + dy * dy + 1);
                                      return MapGenArgb(0.5f - 0.5f * dx / len, 0.5f - 0.5f * dy / len,
                                                        0.5f + 0.5f / len);
                                  }));
    ok = ok && MapGenWriteContent(dir, MAPGEN_ART_WATER_PATTERN_ID,
                                  MapGenTextureDds(128, GR_FORMAT_ARGB_8888, [&](uint32_t x, uint32_t y) {
                                      const float u = static_cast<float>(x) / 128, v = static_cast<float>(y) / 128;
                                      const float r = 1.0f - std::fabs(2.0f * waves.Fractal(u, v, 6, 2) - 1.0f);
                                      const float b = r > 0.85f ? 0.3f : 0.04f;  // the pattern is added twice over
                                      return MapGenArgb(b, b, b);
                                  }));
    for (unsigned weather = 0; weather < 4 && ok; ++weather)
        for (unsigned face = 0; face < 3 && ok; ++face) {
            const CMapGenNoise clouds(MAPGEN_ART_SEED + 60 + 3 * weather + face);
            const CMapGenNoise edges(MAPGEN_ART_SEED + 72 + weather);
            ok = MapGenWriteContent(dir, MAPGEN_ART_SKY_FIRST_ID + 3 * weather + face,
                                    MapGenTextureDds(128, GR_FORMAT_DXT1, [&](uint32_t x, uint32_t y) {
                                        return MapGenSkyTexel(weather, face, clouds, edges, x, y);
                                    }));
        }
    const CMapGenNoise cloudLayer(MAPGEN_ART_SEED + 80);
    ok = ok && MapGenWriteContent(dir, MAPGEN_ART_CLOUDS_ID,
                                  MapGenTextureDds(128, GR_FORMAT_DXT5, [&](uint32_t x, uint32_t y) {
                                      const float c = cloudLayer.Fractal(x / 128.0f, y / 128.0f, 4, 4);
                                      return MapGenArgb(1, 1, 1, std::fmax(0.0f, (c - 0.5f) * 2.5f));
                                  }));
    const auto disc = [](float r, float g, float b) {
        return [=](uint32_t x, uint32_t y) {
            const float dx = x / 64.0f - 0.5f, dy = y / 64.0f - 0.5f;
            const float d = std::sqrt(dx * dx + dy * dy);
            return MapGenArgb(r, g, b, d < 0.4f ? 1.0f : d < 0.5f ? (0.5f - d) * 10 : 0.0f);
        };
    };
    ok = ok && MapGenWriteContent(dir, MAPGEN_ART_MOON_ID, MapGenTextureDds(64, GR_FORMAT_DXT5, disc(0.9f, 0.9f, 0.85f)));
    ok = ok && MapGenWriteContent(dir, MAPGEN_ART_MOON_NIGHT_ID,
                                  MapGenTextureDds(64, GR_FORMAT_DXT5, disc(1.0f, 0.97f, 0.8f)));
    // The scorch mark of the map's decals: a burnt blotch fading out.
    const CMapGenNoise burn(MAPGEN_ART_SEED + 90);
    ok = ok && MapGenWriteContent(dir, MAPGEN_ART_SCORCH_ID,
                                  MapGenTextureDds(64, GR_FORMAT_DXT5, [&](uint32_t x, uint32_t y) {
                                      const float dx = x / 64.0f - 0.5f, dy = y / 64.0f - 0.5f;
                                      const float d = std::sqrt(dx * dx + dy * dy) * 2 +
                                                      0.3f * (burn.Fractal(x / 64.0f, y / 64.0f, 4, 3) - 0.5f);
                                      const float a = std::fmax(0.0f, std::fmin(1.0f, (1.0f - d) * 2.5f));
                                      return MapGenArgb(0.12f, 0.09f, 0.07f, 0.85f * a);
                                  }));
    ok = ok && MapGenWriteContent(dir, MAPGEN_ART_SKY_CARD_ID,
                                  MapGenTextureDds(64, GR_FORMAT_DXT5, disc(1.0f, 0.9f, 0.6f)));
    // The sun: a bright core fading into a warm corona.
    ok = ok && MapGenWriteContent(dir, MAPGEN_ART_SUN_ID, MapGenTextureDds(64, GR_FORMAT_ARGB_8888, [](uint32_t x, uint32_t y) {
                                      const float dx = (x + 0.5f) / 64.0f - 0.5f, dy = (y + 0.5f) / 64.0f - 0.5f;
                                      const float d = std::sqrt(dx * dx + dy * dy) * 2;
                                      const float core = d < 0.25f ? 1.0f : std::fmax(0.0f, 1.0f - (d - 0.25f) / 0.75f);
                                      return MapGenArgb(1.0f, 0.97f, 0.85f, core * core);
                                  }));
    // The glare: white, its alpha falling smoothly to nothing at the rim,
    // with a faint bright ring, so that one texture serves glows and halos.
    ok = ok && MapGenWriteContent(dir, MAPGEN_ART_GLARE_ID, MapGenTextureDds(64, GR_FORMAT_ARGB_8888, [](uint32_t x, uint32_t y) {
                                      const float dx = (x + 0.5f) / 64.0f - 0.5f, dy = (y + 0.5f) / 64.0f - 0.5f;
                                      const float d = std::fmin(1.0f, std::sqrt(dx * dx + dy * dy) * 2);
                                      const float glow = (1 - d) * (1 - d);
                                      const float ring = std::fmax(0.0f, 1.0f - std::fabs(d - 0.8f) * 12) * 0.5f;
                                      return MapGenArgb(1, 1, 1, std::fmin(1.0f, glow + ring));
                                  }));
    ok = ok && MapGenWriteGroundTargetArt(dir);
    return ok;
}
