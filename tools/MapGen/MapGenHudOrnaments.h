#pragma once
// vl2-mapgen's HUD ornaments: the models the combat HUD shows about its
// health orb for the profession mechanic's states (Vara/Ui/Widgets/Hud/
// HudOrnaments.h). Each is flat, in the interface's units about its
// origin (the HUD's middle): a halo of petals round the orb, which the
// looping sequence "back" turns slowly, and four sparks, which "front"
// sends round the other way. Every model holds both: the HUD plays "back"
// on its control behind the bars and "front" on the one in front, and
// each sequence puts the other's shapes far off the screen. The ornaments
// differ in their colour and number of petals; they draw unlit, the vertex
// colour over a soft round texture, blended by its alpha.

#include <cmath>
#include <string>
#include <vector>

#include "Engine/Gr/Dx9/Dx9ShaderGen.h"
#include "Vara/Main/MainWorldMaterial.h"
#include "Vara/Ui/Widgets/Hud/HudOrnaments.h"
#include "tools/MapGen/MapGenArt.h"
#include "tools/MapGen/MapGenCharArt.h"

// The ornaments' material and its texture.
constexpr uint32_t MAPGEN_HUD_ORNAMENT_MATERIAL_ID = 0x8FFA0, MAPGEN_HUD_ORNAMENT_TEXTURE_ID = 0x8FFA1;
// The halo's rings about the origin, the sparks' circle, in interface units.
constexpr float MAPGEN_HUD_ORNAMENT_INNER = 56, MAPGEN_HUD_ORNAMENT_OUTER = 63, MAPGEN_HUD_ORNAMENT_TIP = 80;
constexpr float MAPGEN_HUD_ORNAMENT_SPARK_AT = 72, MAPGEN_HUD_ORNAMENT_SPARK_SIZE = 11;
// Where a sequence puts the shapes it does not show.
constexpr float MAPGEN_HUD_ORNAMENT_AWAY = 20000;

struct MapGenHudOrnament {
    uint32_t fileId;
    float colour[3];
    unsigned petals;
};

inline constexpr MapGenHudOrnament MAPGEN_HUD_ORNAMENTS[] = {
    {Ui::HUD_ORNAMENT_MODEL_STATE_5, {0.72f, 0.45f, 0.95f}, 5},
    {Ui::HUD_ORNAMENT_MODEL_STATE_10, {0.95f, 0.32f, 0.22f}, 6},
    {Ui::HUD_ORNAMENT_MODEL_STATE_11, {1.0f, 0.6f, 0.18f}, 7},
    {Ui::HUD_ORNAMENT_MODEL_STATE_12, {1.0f, 0.88f, 0.3f}, 8},
    {Ui::HUD_ORNAMENT_MODEL_STATE_13, {0.4f, 0.9f, 0.35f}, 9},
    {Ui::HUD_ORNAMENT_MODEL_STATE_14, {0.3f, 0.88f, 0.95f}, 10},
    {Ui::HUD_ORNAMENT_MODEL_STATE_16, {0.35f, 0.5f, 1.0f}, 12},
    {Ui::HUD_ORNAMENT_MODEL_KEYED, {0.9f, 0.15f, 0.3f}, 4},
};

// The vertex colour over texture 0, blended by the result's alpha, both
// sides drawn, over whatever depth the interface holds.
inline bool MapGenHudOrnamentMaterialImage(TArray<uint8_t>* image) {
    TArray<uint32_t> pixel;
    D3d9TokError error{};
    if (!D3d9TokAssemble("ps_2_0\ndcl t0.xy\ndcl v0\ndcl_2d s0\ntexld r0, t0, s0\nmul r0, r0, v0\nmov oC0, r0\n",
                         &pixel, &error))
        return false;
    static constexpr uint32_t TEXGEN[2] = {0, 25 | VS_TEXGEN_EXTRA};
    MainMaterialDesc desc = {};
    desc.pixelShader = pixel.Data();
    desc.pixelWords = pixel.Count();
    desc.texGen = TEXGEN;
    desc.texGenCount = 2;
    desc.textureCount = 1;
    desc.blend = MAIN_BLEND_ALPHA;
    desc.noDepthTest = true;
    desc.twoSided = true;
    desc.clampTextures = true;
    desc.sortOrder = 20;
    return MainMaterialWriteImage(desc, image);
}

// White, opaque to half the radius and fading out to the edge.
inline uint32_t MapGenHudOrnamentTexel(uint32_t side, uint32_t x, uint32_t y) {
    const float h = side * 0.5f;
    const float dx = (x + 0.5f - h) / h, dy = (y + 0.5f - h) / h;
    const float d = std::sqrt(dx * dx + dy * dy);
    const float a = d < 0.5f ? 1.0f : std::fmax(0.0f, 1.0f - (d - 0.5f) / 0.5f);
    return MapGenArgb(1, 1, 1, a * a);
}

namespace mapgenornament {

enum : unsigned { BONE_ROOT, BONE_HALO, BONE_SPARKS };

// A flat triangle on the bone, a colour at each corner; uv at the
// texture's middle (opaque) unless given.
inline void Triangle(MapGenCharMesh* m, unsigned bone, const float (&p)[3][2], const uint32_t (&colour)[3],
                     const float (*uv)[2] = nullptr) {
    for (unsigned k = 0; k < 3; ++k) {
        MapGenCharMesh::Vertex v = {};
        v.p[0] = p[k][0], v.p[1] = p[k][1];
        v.bone = static_cast<uint8_t>(bone);
        v.colour = colour[k];
        v.uv[0] = uv ? uv[k][0] : 0.5f, v.uv[1] = uv ? uv[k][1] : 0.5f;
        m->indices[0].push_back(static_cast<uint16_t>(m->vertices[0].size()));
        m->vertices[0].push_back(v);
    }
}

inline MapGenCharMesh Mesh(const MapGenHudOrnament& o) {
    MapGenCharMesh m;
    const float* c = o.colour;
    const uint32_t full = MapGenArgb(c[0], c[1], c[2], 0.9f), pale = MapGenArgb(c[0], c[1], c[2], 0.35f);
    const uint32_t tip = MapGenArgb(0.5f + c[0] / 2, 0.5f + c[1] / 2, 0.5f + c[2] / 2, 0.95f);
    const auto at = [](float radius, float angle, float (&out)[2]) {
        out[0] = radius * std::cos(angle), out[1] = radius * std::sin(angle);
    };
    // The halo's ring, 48 segments, pale inside and full outside.
    constexpr unsigned SEGMENTS = 48;
    for (unsigned s = 0; s < SEGMENTS; ++s) {
        const float a0 = 6.2831853f * s / SEGMENTS, a1 = 6.2831853f * (s + 1) / SEGMENTS;
        float i0[2], i1[2], o0[2], o1[2];
        at(MAPGEN_HUD_ORNAMENT_INNER, a0, i0), at(MAPGEN_HUD_ORNAMENT_INNER, a1, i1);
        at(MAPGEN_HUD_ORNAMENT_OUTER, a0, o0), at(MAPGEN_HUD_ORNAMENT_OUTER, a1, o1);
        Triangle(&m, BONE_HALO, {{i0[0], i0[1]}, {o0[0], o0[1]}, {o1[0], o1[1]}}, {pale, full, full});
        Triangle(&m, BONE_HALO, {{i0[0], i0[1]}, {o1[0], o1[1]}, {i1[0], i1[1]}}, {pale, full, pale});
    }
    // Its petals: a kite outward from the ring at each of o.petals angles.
    for (unsigned p = 0; p < o.petals; ++p) {
        const float a = 6.2831853f * p / o.petals, w = 0.16f;
        float base0[2], base1[2], mid[2], end[2];
        at(MAPGEN_HUD_ORNAMENT_OUTER - 1, a - w, base0), at(MAPGEN_HUD_ORNAMENT_OUTER - 1, a + w, base1);
        at(MAPGEN_HUD_ORNAMENT_OUTER + 4, a, mid), at(MAPGEN_HUD_ORNAMENT_TIP, a, end);
        Triangle(&m, BONE_HALO, {{base0[0], base0[1]}, {end[0], end[1]}, {mid[0], mid[1]}}, {full, tip, full});
        Triangle(&m, BONE_HALO, {{mid[0], mid[1]}, {end[0], end[1]}, {base1[0], base1[1]}}, {full, tip, full});
    }
    // The sparks: four soft squares on their circle.
    const uint32_t spark = MapGenArgb(0.6f + c[0] * 0.4f, 0.6f + c[1] * 0.4f, 0.6f + c[2] * 0.4f, 1.0f);
    static constexpr float UV[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
    for (unsigned k = 0; k < 4; ++k) {
        float centre[2];
        at(MAPGEN_HUD_ORNAMENT_SPARK_AT, 6.2831853f * k / 4 + 0.785398f, centre);
        const float h = MAPGEN_HUD_ORNAMENT_SPARK_SIZE;
        const float x0 = centre[0] - h, x1 = centre[0] + h, y0 = centre[1] - h, y1 = centre[1] + h;
        Triangle(&m, BONE_SPARKS, {{x0, y0}, {x1, y0}, {x1, y1}}, {spark, spark, spark}, UV);
        Triangle(&m, BONE_SPARKS, {{x0, y0}, {x1, y1}, {x0, y1}}, {spark, spark, spark}, UV + 3);
    }
    return m;
}

// "back" turns the halo once in 12 s, "front" the sparks back once in 6 s;
// each sends the other's shapes away.
inline std::vector<MapGenClip> Clips() {
    const auto clip = [](const char* name, float seconds, unsigned shown, float turns) {
        return MapGenClip{name, seconds, 0.0f, 17, [shown, turns](unsigned bone, float phase) {
                              MapGenBoneKey key{};
                              if (bone == BONE_ROOT)
                                  return key;
                              if (bone != shown) {
                                  key.offset[0] = MAPGEN_HUD_ORNAMENT_AWAY;
                                  return key;
                              }
                              key.turn[2] = 360.0f * turns * phase;
                              return key;
                          }};
    };
    return {clip(Ui::HUD_ORNAMENT_SEQUENCE_BACK, 12.0f, BONE_HALO, 1.0f),
            clip(Ui::HUD_ORNAMENT_SEQUENCE_FRONT, 6.0f, BONE_SPARKS, -1.0f)};
}

}  // namespace mapgenornament

// The model file of one ornament.
inline std::vector<uint8_t> MapGenHudOrnamentModelFile(const MapGenHudOrnament& ornament) {
    using namespace mapgenornament;
    const std::vector<MapGenBone> bones = {
        {"Ornament:Root", -1, {0, 0, 0}}, {"Ornament:Halo", 0, {0, 0, 0}}, {"Ornament:Sparks", 0, {0, 0, 0}}};
    const float white[MAIN_CHAR_SLOTS][3] = {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
    uint32_t textures[MAIN_CHAR_SLOTS];
    for (uint32_t& t : textures)
        t = MAPGEN_HUD_ORNAMENT_TEXTURE_ID;
    return MapGenCharModelFile("Ornament", bones, Mesh(ornament), white, textures, Clips(), nullptr, 0,
                               MAPGEN_HUD_ORNAMENT_MATERIAL_ID);
}

// Writes the ornaments, their material and texture into DIR/content.
inline bool MapGenWriteHudOrnaments(const std::string& dir) {
    TArray<uint8_t> material;
    bool ok = MapGenHudOrnamentMaterialImage(&material) &&
              MapGenWriteContent(dir, MAPGEN_HUD_ORNAMENT_MATERIAL_ID, material) &&
              MapGenWriteContent(dir, MAPGEN_HUD_ORNAMENT_TEXTURE_ID,
                                 MapGenTextureDds(64, GR_FORMAT_DXT5, [](uint32_t x, uint32_t y) {
                                     return MapGenHudOrnamentTexel(64, x, y);
                                 }));
    for (const MapGenHudOrnament& ornament : MAPGEN_HUD_ORNAMENTS)
        ok = ok && MapGenWriteContent(dir, ornament.fileId, MapGenHudOrnamentModelFile(ornament));
    return ok;
}
