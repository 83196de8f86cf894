/*
 * Builds and animates the drawable surface of one river segment. Advance drives it: a marked reach
 * makes its material, then vertices and indices from the centre and bank splines, then geometry
 * and model; after that a frame only updates texture offsets and one constant. The material comes
 * first because the model is created with it. Texture distance and orientation run on through the
 * river's running length and the caller's RiverFrame, so a river's reaches must be built in index
 * order.
 */
#include "Engine/Map/River/RiReach.h"

#include <cmath>
#include <limits>

#include "Core/Basics/MathCommon.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapHooks.h"

namespace {

// The reach texture of a reach without a file of its own.
constexpr uint32_t RIVER_SOLID_WHITE = 0xFFFFFFFF;

void RiverRelease(void* handle) {
    const MapHooks& hooks = MapHooksGet();
    if (handle && hooks.riverRelease)
        hooks.riverRelease(handle);
}

void* RiverLoadTexture(const RiverFileName& file) {
    const MapHooks& hooks = MapHooksGet();
    return hooks.riverTextureCreateFromFile ? hooks.riverTextureCreateFromFile(file.text) : nullptr;
}

Coord3f RiverUnitOrZero(const Coord3f& v) {
    Coord3f u = v;
    if (!u.Normalize(1e-6f))
        return {0, 0, 0};
    return u;
}

float RiverLength(const Coord3f& v) { return std::sqrt(MathDot(v, v)); }

float RiverLerp(float a, float b, float t) { return a + (b - a) * t; }

void RiverStore(float out[3], const Coord3f& v) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

// Steps of a segment: whole step lengths in it, at least one, and few enough
// that the step's ten vertices stay addressable by 16-bit indices.
unsigned RiverStepCount(float length, float stepLength) {
    // Length 200 with step length 64 gives 3.125, so 3 steps, which BuildMesh stretches to 66.7
    // each. The negated test below also sends a ratio that is not a number to 1.
    const float steps = length / stepLength;
    if (!(steps >= 1.0f))
        return 1;
    // Tested before the cast because a step length of 0 gives an infinite ratio, which has no
    // defined conversion to unsigned.
    if (steps >= static_cast<float>(RIVER_STEPS_MAX))
        return RIVER_STEPS_MAX;
    return static_cast<unsigned>(steps);
}

}  // namespace

CRiverReach::CRiverReach(CRiver* river, unsigned index) : m_river(river), m_index(index) {}

CRiverReach::~CRiverReach() {
    ReleaseMesh();
    GiveBackSteps();
    RiverRelease(m_material);
}

void CRiverReach::ReadProperties(const PackMapRiverProperty* properties, uint32_t count) {
    RiverApplyReachProperties(&m_settings, properties, count);
}

void CRiverReach::GiveBackSteps() {
    // m_steps is nonzero only when a module granted the steps, so Module() needs no null test.
    // Clearing it keeps a second call from returning them twice.
    if (m_steps)
        m_river->Module()->GiveBackSteps(m_steps);
    m_steps = 0;
}

void CRiverReach::ReleaseMesh() {
    RiverRelease(m_model);
    RiverRelease(m_geometry);
    m_model = m_geometry = nullptr;
}

void* CRiverReach::LoadReachTexture() const {
    if (!m_settings.texture.Empty())
        return RiverLoadTexture(m_settings.texture);
    const MapHooks& hooks = MapHooksGet();
    return hooks.riverTextureCreateSolid ? hooks.riverTextureCreateSolid(RIVER_SOLID_WHITE) : nullptr;
}

// Mode 0 binds four textures (files 0, 1, 2, then the reach's), mode 1 three (files 0, 1, then the
// reach's) and mode 2 the river's own list. Any other mode leaves no material, and the model is
// then created with null.
void CRiverReach::BuildMaterial() {
    RiverRelease(m_material);
    m_material = nullptr;
    const RiverSettings& s = m_river->Settings();
    void* textures[RIVER_TEXTURE_PATHS_MAX] = {};
    unsigned count = 0;
    void* reachTexture = nullptr;
    switch (s.materialMode) {
    case 0:
    case 1:
        reachTexture = LoadReachTexture();
        textures[count++] = RiverLoadTexture(s.textureFiles[0]);
        textures[count++] = RiverLoadTexture(s.textureFiles[1]);
        if (s.materialMode == 0)
            textures[count++] = RiverLoadTexture(s.textureFiles[2]);
        textures[count++] = reachTexture;
        break;
    case 2: {
        // The import refuses longer lists; the bound keeps the array safe anyway.
        count = s.texturePaths.Count() < RIVER_TEXTURE_PATHS_MAX ? s.texturePaths.Count() : RIVER_TEXTURE_PATHS_MAX;
        // A slot of 3 puts the reach's texture at index 2 in place of the listed path. The default
        // of -1 matches no index, so the reach's texture is not loaded.
        const int32_t slot = s.reachTextureSlot - 1;
        for (unsigned k = 0; k < count; ++k) {
            if (static_cast<int32_t>(k) == slot) {
                reachTexture = LoadReachTexture();
                textures[k] = reachTexture;
            } else {
                textures[k] = RiverLoadTexture(s.texturePaths[k]);
            }
        }
        break;
    }
    default: return;
    }
    const MapHooks& hooks = MapHooksGet();
    if (hooks.riverMaterialCreate)
        m_material = hooks.riverMaterialCreate(s.materialFile.text, count, textures, RIVER_MATERIAL_FLAGS);
    // The material holds its own references.
    for (unsigned k = 0; k < count; ++k)
        RiverRelease(textures[k]);
}

void CRiverReach::BuildMesh(RiverFrame* frame, int32_t orderValue) {
    ReleaseMesh();
    // The old steps go back before new ones are taken, so a rebuild does not compete with its own
    // former share of the budget.
    GiveBackSteps();
    m_primitiveCount = 0;
    m_vertices.Clear();
    m_indices.Clear();
    const float inf = std::numeric_limits<float>::infinity();
    m_min = {inf, inf, inf};
    m_max = {-inf, -inf, -inf};
    const RiverSplines* splines = m_river->Splines();
    if (!splines || m_index >= splines->centre.SegmentCount() || m_index >= splines->banks[0].SegmentCount() ||
        m_index >= splines->banks[1].SegmentCount())
        return;
    const RiverSettings& s = m_river->Settings();
    const CubicSegment& C = splines->centre.Segment(m_index);
    const CubicSegment& L = splines->banks[0].Segment(m_index);
    const CubicSegment& R = splines->banks[1].Segment(m_index);

    CRiverModule* module = m_river->Module();
    const unsigned wanted = RiverStepCount(C.length, s.stepLength);
    const unsigned n = module ? module->TakeSteps(wanted) : wanted;
    m_steps = module ? n : 0;
    // Each curve is cut into the same number of equal lengths, so the rows pair up from bank to
    // bank even where one bank is longer in a bend.
    const float sC = C.length / static_cast<float>(n);
    const float sL = L.length / static_cast<float>(n);
    const float sR = R.length / static_cast<float>(n);

    // Depth fade and length scale blend towards the next reach's values so that they meet at the
    // shared end; without a next reach they stay constant.
    const bool hasNext = m_index + 1 < splines->centre.SegmentCount() && m_index + 1 < m_river->ReachCount();
    const RiverReachSettings& next = hasNext ? m_river->Reach(m_index + 1)->Settings() : m_settings;
    const auto depthFadeAt = [&](float t) { return RiverLerp(m_settings.depthFade, next.depthFade, t); };
    const auto advanceAt = [&](float t) { return RiverLerp(1.0f / m_settings.lengthScale, 1.0f / next.lengthScale, t); };
    const bool ownTexture = !m_settings.texture.Empty();
    const CMap* map = m_river->Module() ? m_river->Module()->Map() : nullptr;

    m_vertices.SetCount(n * RIVER_STEP_VERTICES);
    m_indices.SetCount(n * RIVER_STEP_INDICES);
    float aC = 0, aL = 0, aR = 0;
    for (unsigned j = 0; j < n; ++j) {
        const float tC[2] = {C.ParameterAt(aC), C.ParameterAt(aC + sC)};
        const float tL[2] = {L.ParameterAt(aL), L.ParameterAt(aL + sL)};
        const float tR[2] = {R.ParameterAt(aR), R.ParameterAt(aR + sR)};
        aC += sC;
        aL += sL;
        aR += sR;
        const Coord3f left[2] = {L.PointAt(tL[0]), L.PointAt(tL[1])};
        const Coord3f right[2] = {R.PointAt(tR[0]), R.PointAt(tR[1])};

        const Coord3f across = RiverUnitOrZero(left[0] - right[0]);
        const Coord3f along = RiverUnitOrZero(left[1] - left[0]);
        // With the flow along +x and the left bank towards +y the cross product is +z; the factor
        // turns it to -z, which is up here.
        const Coord3f normal = RiverUnitOrZero(MathCross(along, across)) * -1.0f;
        // A zero frame marks the first step, which has no predecessor and uses its own directions
        // for both rows. Later steps take the previous step's directions for their near row, so
        // shading matches where steps meet.
        if (frame->normal.x == 0 && frame->normal.y == 0 && frame->normal.z == 0)
            *frame = {normal, along, across};
        const RiverFrame rowFrame[2] = {*frame, {normal, along, across}};
        *frame = rowFrame[1];

        const float running = m_river->RunningLength();
        // The factor is taken at the far end of the step. At scale 1 and tiling 512, a step of 64
        // starting at 0 runs the coordinate from 0 to 0.125.
        const float advance = advanceAt(tC[1]) * sC;
        const float u[2] = {running / s.lengthTiling, (running + advance) / s.lengthTiling};
        const float span[2] = {RiverLength(right[0] - left[0]) / s.widthTiling, RiverLength(right[1] - left[1]) / s.widthTiling};
        m_river->SetRunningLength(running + advance);

        RiverVertex* v = &m_vertices[j * RIVER_STEP_VERTICES];
        for (unsigned c = 0; c < 5; ++c) {
            const float f = static_cast<float>(c) / 4.0f;
            for (unsigned r = 0; r < 2; ++r) {
                RiverVertex& vertex = v[2 * c + r];
                const Coord3f point = left[r] + (right[r] - left[r]) * f;
                RiverStore(vertex.position, point);
                m_min = {std::fmin(m_min.x, point.x), std::fmin(m_min.y, point.y), std::fmin(m_min.z, point.z)};
                m_max = {std::fmax(m_max.x, point.x), std::fmax(m_max.y, point.y), std::fmax(m_max.z, point.z)};
                RiverStore(vertex.normal, rowFrame[r].normal);
                RiverStore(vertex.tangent, rowFrame[r].across);
                RiverStore(vertex.bitangent, rowFrame[r].along);
                for (unsigned k = 0; k < 3; ++k) {
                    // Centred on the middle of the river: width 100 at tiling 512 spans about
                    // 0.195, so the columns run from 0.098 to -0.098. The three sets are equal
                    // here and differ only by the scroll in Advance.
                    vertex.uv[k][0] = span[r] * (0.5f - 0.25f * static_cast<float>(c));
                    vertex.uv[k][1] = u[r];
                }
                const float d = depthFadeAt(tC[r]);
                if (ownTexture) {
                    const float clamped = std::fmin(std::fmax(d, 0.0f), 255.0f);
                    vertex.colour[0] = static_cast<uint8_t>(std::lround(clamped));
                    vertex.colour[1] = vertex.colour[2] = vertex.colour[3] = 255;
                    continue;
                }
                vertex.colour[0] = vertex.colour[1] = vertex.colour[2] = 255;
                uint8_t alpha = 0;
                // The outermost columns keep alpha 0, so the water fades out at both banks
                // whatever the depth.
                if (c != 0 && c != 4) {
                    float h = 0;
                    if (!(d > 0)) {
                        alpha = 255;
                    } else if (map && map->GetTerrainHeight(point, &h) && point.z < h) {
                        // Off the terrain there is no ground to fade towards: alpha stays 0.
                        // Written so that a ratio that is not a number (infinite
                        // depth and fade) gives 0 rather than an undefined cast.
                        const float depth = h - point.z;
                        // z grows downwards, so ground under the water has the larger z. With a
                        // fade of 16, a depth of 4 gives 63.75, stored as 63, and 16 or deeper
                        // gives 255.
                        const float a = depth <= d ? 255.0f * depth / d : 255.0f;
                        alpha = a >= 255.0f ? 255 : a > 0.0f ? static_cast<uint8_t>(a) : 0;
                    }
                }
                vertex.colour[3] = alpha;
            }
        }

        // Two triangles for each of the four gaps between columns, all wound the same way. Steps
        // share no vertices, so each adds its own base.
        static constexpr uint16_t STEP_TRIANGLES[RIVER_STEP_INDICES] = {1, 2, 0, 1, 3, 2, 3, 4, 2, 3, 5, 4,
                                                                       5, 6, 4, 5, 7, 6, 7, 8, 6, 7, 9, 8};
        const auto base = static_cast<uint16_t>(j * RIVER_STEP_VERTICES);
        for (unsigned k = 0; k < RIVER_STEP_INDICES; ++k)
            m_indices[j * RIVER_STEP_INDICES + k] = static_cast<uint16_t>(base + STEP_TRIANGLES[k]);
        m_primitiveCount += 8;
    }
    CreateModel(orderValue);
}

// Goes geometry, model, constants, and stops at the first hook that is unset or returns null.
// Geometry without a model stays held until ReleaseMesh.
void CRiverReach::CreateModel(int32_t orderValue) {
    const MapHooks& hooks = MapHooksGet();
    if (!hooks.riverGeometryCreate)
        return;
    m_geometry = hooks.riverGeometryCreate(RIVER_FVF, m_vertices.Data(), m_vertices.Count(), RIVER_VERTEX_BYTES,
                                           m_indices.Data(), m_indices.Count());
    if (!m_geometry || !hooks.riverModelCreate)
        return;
    m_model = hooks.riverModelCreate(m_geometry, m_material, RIVER_MODEL_LAYER, orderValue);
    if (!m_model || !hooks.riverModelSetConstant)
        return;
    const RiverSettings& s = m_river->Settings();
    if (s.materialMode == 2)
        for (const RiverConstant& constant : s.constants)
            hooks.riverModelSetConstant(m_model, constant.token, constant.value);
    // The colour is sent as red, green, blue, so a byte of 128 becomes 0.502; its alpha byte is
    // not used and 1 is sent instead.
    const auto set = [&](uint32_t token, float a, float b, float c, float d) {
        const float value[4] = {a, b, c, d};
        hooks.riverModelSetConstant(m_model, token, value);
    };
    set(RIVER_TOKEN_VALUE_A, s.valueA, s.valueA, s.valueA, s.valueA);
    set(RIVER_TOKEN_COLOUR, static_cast<float>((s.colour >> 16) & 0xFF) / 255.0f,
        static_cast<float>((s.colour >> 8) & 0xFF) / 255.0f, static_cast<float>(s.colour & 0xFF) / 255.0f, 1.0f);
    set(RIVER_TOKEN_VALUE_B, s.valueB, s.valueB, s.valueB, s.valueB);
    set(RIVER_TOKEN_VALUE_C, s.valueC, s.valueC, s.valueC, s.valueC);
    set(RIVER_TOKEN_BOUNDS_MIN, m_min.x, m_min.y, m_min.z, 0.0f);
    set(RIVER_TOKEN_BOUNDS_MAX, m_max.x, m_max.y, m_max.z, 0.0f);
}

void CRiverReach::Advance(RiverFrame* frame, float time, int32_t orderValue) {
    if (m_rebuild) {
        BuildMaterial();
        BuildMesh(frame, orderValue);
        // Cleared even when no model came out, so a failed build is not tried again each frame but
        // waits for MarkRebuild.
        m_rebuild = false;
    }
    if (!m_model)
        return;
    const MapHooks& hooks = MapHooksGet();
    const RiverSettings& s = m_river->Settings();
    if (hooks.riverModelSetTextureTransform)
        for (unsigned k = 0; k < 3; ++k) {
            // Two rows with the offset in the last column. fmod keeps the offset small as time
            // grows: scroll -0.15 at time 10 gives -1.5, reduced to -0.5, which looks the same on
            // a repeating texture.
            const float rows[8] = {1, 0, 0, std::fmod(s.scroll[k][0] * time, 1.0f),
                                   0, 1, 0, std::fmod(s.scroll[k][1] * time, 1.0f)};
            hooks.riverModelSetTextureTransform(m_model, k, rows);
        }
    if (hooks.riverModelSetConstant) {
        // The fourth component, sent as 0 by CreateModel, carries the fade distance from here on.
        const float value[4] = {m_min.x, m_min.y, m_min.z, m_settings.fadeDistance};
        hooks.riverModelSetConstant(m_model, RIVER_TOKEN_BOUNDS_MIN, value);
    }
}
