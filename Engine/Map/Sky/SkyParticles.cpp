/*
 * Turns each particle field of an environment into one model of randomly placed quads and animates
 * it through shader constants alone. The vertices are built once, in a unit cube, from the field's
 * seed; Update then moves that cube with the camera, works out the field's weight and animation
 * frame, and sends the cut-out boxes that matter most for the view. Update calls Rebuild when the
 * entries do not match the environment's fields, and entry i belongs to field i throughout.
 */
#include "Engine/Map/Sky/SkyParticles.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Map/MapHooks.h"
#include "Engine/Map/Sky/SkyCommon.h"
#include "Engine/Map/Sky/SkyMaterials.h"
#include "Services/Random/RandomGenerators.h"

// Indexed by box, then by matrix row: a constant holds four floats, so a 3 x 4 box needs three
// tokens.
const uint32_t SKY_TOKEN_PFIELD_CUTOUT_ROWS[SKY_CUTOUTS_SENT][3] = {
    {0x3002AAD2, 0x3064E0C9, 0x30C716C0}, {0x3006EFF3, 0x306925EA, 0x30CB5BE1}, {0x300B3514, 0x306D6B0B, 0x30CFA102},
    {0x300F7A35, 0x3071B02C, 0x30D3E623}, {0x3013BF56, 0x3075F54D, 0x30D82B44}, {0x30180477, 0x307A3A6E, 0x30DC7065},
};

namespace {

// Fills the solid texture used when a field's own texture cannot be made.
constexpr uint32_t DEFAULT_PARTICLE_COLOUR = 0xFFFF0000;
constexpr uint32_t PARTICLE_TEXTURE_FLAGS = 16;
constexpr uint32_t PARTICLE_MATERIAL_FLAGS = 0x8000000;
// How far beyond half its size the cube's centre lies ahead of the camera.
constexpr float FIELD_LEAD = 65.053825f;
// Cluster centres past this are left out: a centre only matters for the
// particles that pick it, and the file's count is not to be trusted.
constexpr unsigned CLUSTERS_MAX = 16384;

// Takes one draw even when both ends are equal, so such a range does not shift the draws after it.
float ParticleOver(CRandom& random, const float range[2]) { return random.NextFloat() * (range[1] - range[0]) + range[0]; }

// Clamps, then truncates: 0.5 gives 127.5 and so 127. NaN gives 0.
uint8_t ParticleByte(float value) {
    const float scaled = value * 255.0f;
    return static_cast<uint8_t>(scaled > 0 ? (scaled < 255 ? scaled : 255.0f) : 0.0f);
}

// Flag 0x20 wins when 0x80 is set too; with neither, the last pair applies.
void ParticleBlendState(uint32_t flags, uint32_t state[2]) {
    if (flags & 0x20) {
        state[0] = 0x1081, state[1] = 0;
    } else if (flags & 0x80) {
        state[0] = 0xC32A0AB3, state[1] = 0xA0;
    } else {
        state[0] = 0x2CC22, state[1] = 0;
    }
}

void ParticleSetBoxRows(void* model, unsigned box, const Matrix43& m) {
    for (unsigned row = 0; row < 3; ++row)
        SkySetConstant(model, SKY_TOKEN_PFIELD_CUTOUT_ROWS[box][row], m.m[row][0], m.m[row][1], m.m[row][2],
                       m.m[row][3]);
}

}  // namespace

// The same description gives the same vertices, because each value comes from one seeded
// generator. The order and number of draws is therefore part of the result: adding, dropping or
// swapping one changes the particles that follow. A rejected field leaves both arrays empty.
bool SkyParticlesBuildVertices(const EnvParticleFieldDesc& field, TArray<SkyParticleVertex>* vertices,
                               TArray<uint16_t>* indices) {
    // The type is later added to a material id, so one out of range would pick an unrelated
    // material.
    if (!DATA_CHECK_OK(field.type < SKY_PARTICLE_TYPES, "particle field of type %u", field.type) ||
        !DATA_CHECK_OK(field.flags & SKY_PFIELD_BLEND, "particle field without a blend mode")) {
        vertices->Clear();
        indices->Clear();
        return false;
    }
    uint32_t count = field.particleCount;
    // Indices are 16 bits and a particle takes four vertices, so the cap may not exceed 65536 / 4
    // = 16384.
    if (count > SKY_PARTICLES_MAX) {
        LogPrintfA(LOG_ERROR, "particle field of %u particles, %u kept", count, SKY_PARTICLES_MAX);
        count = SKY_PARTICLES_MAX;
    }
    // At least one centre, since the count is a divisor when a particle picks its centre.
    unsigned clusters = field.clusterCount ? field.clusterCount : 1;
    if (clusters > CLUSTERS_MAX) {
        LogPrintfA(LOG_ERROR, "particle field of %u cluster centres, %u kept", clusters, CLUSTERS_MAX);
        clusters = CLUSTERS_MAX;
    }
    // A frame grid of no frames is one frame.
    const uint64_t frames = uint64_t{field.texColumns ? field.texColumns : 1} * (field.texRows ? field.texRows : 1);
    // Centres are drawn before any particle, so a change in their number alters every particle
    // too.
    CRandom random(field.seed);
    // Up to 64 centres on the stack, more in a heap block.
    Coord3f local[64];
    // Declared outside the branch because centres points into it until the loop ends.
    TArray<Coord3f> heap;
    Coord3f* centres = local;
    if (clusters > 64) {
        heap.SetCount(clusters);
        centres = heap.Data();
    }
    for (unsigned c = 0; c < clusters; ++c) {
        centres[c].x = random.NextFloat();
        centres[c].y = random.NextFloat();
        centres[c].z = random.NextFloat();
    }
    // Every element is written below: an array of the size already is not cleared first.
    vertices->SetCount(count * 4);
    indices->SetCount(count * 6);
    SkyParticleVertex* out = vertices->Data();
    uint16_t* index = indices->Data();
    const bool flat = field.flags & SKY_PFIELD_FLAT_CLUSTER;
    for (uint32_t i = 0; i < count; ++i) {
        // A braced list is evaluated left to right, which fixes the draw order as x, y, z.
        float p[3] = {random.NextFloat(), random.NextFloat(), random.NextFloat()};
        const float pull = ParticleOver(random, field.clustering);
        // Without a pull no centre is drawn, so such particles use one draw fewer.
        if (pull != 0) {
            const Coord3f& q = centres[random.Next() % clusters];
            const float centre[3] = {q.x, q.y, q.z};
            for (unsigned axis = 0; axis < 3; ++axis) {
                // The cube repeats, so distance is measured across its faces. With p = 0.9 and a
                // centre at 0.1, d = -0.8 becomes +0.2; a pull of 1 gives 1.1, which wraps to 0.1,
                // the centre itself.
                float d = centre[axis] - p[axis];
                // The short way round the unit cube.
                if (std::fabs(d) > 0.5f)
                    d = -(d / std::fabs(d)) * (1.0f - std::fabs(d));
                // Flat clusters gather in x and y only and keep their random z.
                if (axis == 2 && flat)
                    d = 0;
                p[axis] += d * pull;
                if (p[axis] < 0)
                    p[axis] += 1;
                else if (p[axis] > 1)
                    p[axis] -= 1;
            }
        }
        SkyParticleVertex v;
        v.position[0] = p[0], v.position[1] = p[1], v.position[2] = p[2];
        // Gives 0 to 254; 255 does not occur.
        v.phase = static_cast<uint8_t>(random.Next() % 255);
        v.opacity = ParticleByte(ParticleOver(random, field.opacity));
        // One draw serves both sides, and scaleY is not read.
        if (field.flags & SKY_PFIELD_UNIFORM) {
            v.width = v.height = ParticleOver(random, field.scaleX);
        } else {
            // Height is drawn before width; swapping the two lines would change seeded fields.
            v.height = ParticleOver(random, field.scaleY);
            v.width = ParticleOver(random, field.scaleX);
        }
        v.rotation = ParticleOver(random, field.rotation);
        v.angle = ParticleOver(random, field.angle);
        // The frame count is at least 1 and its product is taken in 64 bits, so the divisor cannot
        // wrap to 0.
        v.frame = static_cast<float>(random.Next() % frames);
        constexpr uint8_t CORNER_BYTES[4][2] = {{0, 0}, {0, 255}, {255, 0}, {255, 255}};
        constexpr float CORNER_CODES[4] = {0.25f, 0.75f, -0.25f, -0.75f};
        // The four vertices share everything but their corner values, which tell the shader which
        // corner each one is.
        for (unsigned c = 0; c < 4; ++c) {
            v.cornerX = CORNER_BYTES[c][0];
            v.cornerY = CORNER_BYTES[c][1];
            v.corner = CORNER_CODES[c];
            out[c] = v;
        }
        out += 4;
        const auto base = static_cast<uint16_t>(i * 4);
        // Two triangles sharing the edge between corners 1 and 2. Particle 3 has base 12 and gives
        // 12, 13, 14 and 14, 13, 15.
        index[0] = base, index[1] = static_cast<uint16_t>(base + 1), index[2] = static_cast<uint16_t>(base + 2);
        index[3] = static_cast<uint16_t>(base + 2), index[4] = static_cast<uint16_t>(base + 1);
        index[5] = static_cast<uint16_t>(base + 3);
        index += 6;
    }
    return true;
}

// NaN equals nothing, so the first Update is sure to select cut-outs.
EnvParticleField::EnvParticleField(EnvContext* context, const EnvEnvironment* environment)
    : m_context(context), m_environment(environment), m_viewKey(std::numeric_limits<float>::quiet_NaN()) {
    m_entries.SetChunk(8);
}

EnvParticleField::~EnvParticleField() {
    ReleaseModels();
    SkyRelease(&m_defaultTexture);
}

// Entries stay in place with null models, so a repeated call is harmless.
void EnvParticleField::ReleaseModels() {
    for (Entry& entry : m_entries)
        SkyRelease(&entry.model);
}

// Makes one field's model, whose reference passes to the caller. Rebuild must have made the
// default texture first, as it is the fallback here. Null means bad field data or no model.
void* EnvParticleField::Build(const EnvParticleFieldDesc& field) {
    TArray<SkyParticleVertex> vertices;
    TArray<uint16_t> indices;
    if (!SkyParticlesBuildVertices(field, &vertices, &indices))
        return nullptr;
    const MapHooks& hooks = MapHooksGet();
    void* texture = nullptr;
    char16_t name[SKY_NAME_CHARS];
    if (SkyCopyName(field.texPath, name) && hooks.skyTextureCreateFromFile)
        texture = hooks.skyTextureCreateFromFile(name, PARTICLE_TEXTURE_FLAGS);
    void* const use = texture ? texture : m_defaultTexture;
    // Moves past the fading materials to the second set, keeping the order by type within it.
    const unsigned set = field.flags & SKY_PFIELD_NO_FADE ? SKY_PARTICLE_TYPES : 0;
    const auto id = static_cast<MapSkyMaterialId>(MAP_SKY_MAT_PARTICLE + set + field.type);
    void* material = hooks.skyMaterialCreate ? hooks.skyMaterialCreate(&MapSkyBuiltinMaterial(id), nullptr, 1, &use,
                                                                      PARTICLE_MATERIAL_FLAGS, 0)
                                             : nullptr;
    // Releases texture, not use: when the default is in use, texture is null and the default
    // survives for the other fields.
    SkyRelease(&texture);
    void* model = SkyCreateModel(SKY_FVF_PARTICLE, vertices.Data(), vertices.Count(), sizeof(SkyParticleVertex),
                                 indices.Data(), indices.Count(), material, SkyModelOptions{});
    SkyRelease(&material);
    if (!model)
        return nullptr;
    // The model itself does not move; the origin constant places the particles.
    if (hooks.skyModelSetTransform)
        hooks.skyModelSetTransform(model, SkyTransform::Identity().m);
    uint32_t state[2];
    ParticleBlendState(field.flags, state);
    if (hooks.skyModelSetRenderState)
        hooks.skyModelSetRenderState(model, state[0], state[1]);
    // Starts with no cut-outs and zeroed rows, until Update sends real ones.
    SkySetConstant(model, SKY_TOKEN_PFIELD_CUTOUTS, 0, 0, 0, 0);
    Matrix43 zero = {};
    for (unsigned box = 0; box < SKY_CUTOUTS_SENT; ++box)
        ParticleSetBoxRows(model, box, zero);
    return model;
}

// Drops the old models before the entries are resized and refilled, which would otherwise lose
// their handles.
void EnvParticleField::Rebuild(const TArray<EnvParticleFieldDesc>& fields) {
    ReleaseModels();
    m_time = 100.0;
    m_ready = false;
    const MapHooks& hooks = MapHooksGet();
    // Kept across rebuilds, so it is made once.
    if (!m_defaultTexture && hooks.skyTextureCreateSolid)
        m_defaultTexture = hooks.skyTextureCreateSolid(DEFAULT_PARTICLE_COLOUR);
    m_entries.SetCount(fields.Count());
    for (unsigned i = 0; i < fields.Count(); ++i) {
        const EnvParticleFieldDesc& field = fields[i];
        Entry& entry = m_entries[i];
        // Has to agree with how a new model starts out, because Update reports visibility only
        // when it changes.
        entry.shown = true;
        SkyNormalize(field.fieldDirection, entry.direction);
        entry.columns = static_cast<float>(field.texColumns ? field.texColumns : 1);
        entry.rows = static_cast<float>(field.texRows ? field.texRows : 1);
        // 8 frames a second gives 0.125; a rate of 0 gives 0, which Update reads as no animation.
        entry.secondsPerFrame = field.texFPS != 0 ? 1.0f / field.texFPS : 0.0f;
        entry.weight = 0;
        // A null model keeps its entry, so entry and field indices stay in step.
        entry.model = Build(field);
    }
    // The new models have no cut-outs yet: the next frame sends them.
    m_viewKey = std::numeric_limits<float>::quiet_NaN();
    m_ready = true;
}

// Fills out with the boxes to send and returns their number. When they do not all fit, each is
// scored by how near it is and how directly the camera faces it, and the highest scores win.
unsigned EnvParticleField::SelectCutouts(const Coord3f& camera, const Coord3f& view, Matrix43 out[SKY_CUTOUTS_SENT]) {
    const TArray<EnvCutout>& boxes = m_environment->Cutouts();
    if (boxes.Count() <= SKY_CUTOUTS_SENT) {
        for (unsigned i = 0; i < boxes.Count(); ++i)
            out[i] = boxes[i].box;
        return boxes.Count();
    }
    m_scores.SetCount(boxes.Count());
    for (unsigned i = 0; i < boxes.Count(); ++i) {
        const Matrix43& b = boxes[i].box;
        float l[3], v[3];
        for (unsigned r = 0; r < 3; ++r) {
            // Camera and view are taken into the box's own space, where it spans -1 to 1 on each
            // axis. The view is a direction, so it gets no translation.
            l[r] = b.m[r][0] * camera.x + b.m[r][1] * camera.y + b.m[r][2] * camera.z + b.m[r][3];
            v[r] = b.m[r][0] * view.x + b.m[r][1] * view.y + b.m[r][2] * view.z;
        }
        float score;
        if (std::fabs(l[0]) <= 1 && std::fabs(l[1]) <= 1 && std::fabs(l[2]) <= 1) {
            // Beats any box the camera is outside: there the distance is above 1, which keeps the
            // sum below 100.
            score = 100;
        } else {
            const float r = std::sqrt(l[0] * l[0] + l[1] * l[1] + l[2] * l[2]);
            const float close = r / 100.0f;
            const float near = 1.0f - std::fmin(close * close, 1.0f);
            float n[3];
            // The box's scale changes the view's length, so it is made a unit vector again before
            // the angle is taken.
            SkyNormalize(v, n);
            const float dot = n[0] * l[0] + n[1] * l[1] + n[2] * l[2];
            // l runs from the box's centre to the camera, so looking at the box gives a negative
            // dot; the sign is turned and boxes behind count 0.
            const float facing = SkyClamp01(-(r != 0 ? dot / r : dot));
            // At distance 50 the near part is 1 - 0.25 = 0.75, so a box straight ahead scores 65 +
            // 26.25 = 91.25 and one behind 26.25.
            score = 65.0f * facing * facing + 35.0f * near;
        }
        m_scores[i] = {i, score};
    }
    // Stable, so boxes with equal scores keep the environment's order.
    std::stable_sort(m_scores.begin(), m_scores.end(), [](const Score& a, const Score& b) { return a.score > b.score; });
    for (unsigned i = 0; i < SKY_CUTOUTS_SENT; ++i)
        out[i] = boxes[m_scores[i].index].box;
    return SKY_CUTOUTS_SENT;
}

void EnvParticleField::Update(float dt, float intensity, const Coord3f& camera, const Coord3f& view) {
    const TArray<EnvParticleFieldDesc>& fields = m_environment->ParticleFields();
    // The loop below reads fields and entries by one index, so their counts must agree.
    if (!m_ready || fields.Count() != m_entries.Count())
        Rebuild(fields);
    m_time += dt;
    const float u = m_context->TimeOfDay();
    const float key = camera.x * view.x + camera.y * view.y + camera.z * view.z;
    const bool keyChanged = !(key == m_viewKey);
    if (keyChanged)
        m_selectedCount = SelectCutouts(camera, view, m_selected);
    const MapHooks& hooks = MapHooksGet();
    // Without a device to ask, large sprites are not held back.
    const uint32_t metric = hooks.deviceGetMetric ? hooks.deviceGetMetric(13) : 2;
    // Narrowed for the shader only; the animation frame is worked out from the double.
    const float time = static_cast<float>(m_time);
    for (unsigned i = 0; i < m_entries.Count(); ++i) {
        const EnvParticleFieldDesc& field = fields[i];
        Entry& entry = m_entries[i];
        // Fades particles as the camera nears height 0: at z = -5 this is 0.5, squared to 0.25,
        // and from 10 units away it is 1.
        const float near = std::fmin(std::fabs(camera.z) / 10.0f, 1.0f);
        const float fade = field.flags & SKY_PFIELD_NO_FADE ? 1.0f : near * near;
        float w;
        // On this side of 0 the day and night flags share the weight by time of day; with both set
        // the shares add up to 1. At z = -5 and u = 0.6 a fading day-only field gets 0.25 * 0.6 =
        // 0.15.
        if (camera.z < 0)
            w = fade * ((field.flags & SKY_PFIELD_DAY ? u : 0.0f) + (field.flags & SKY_PFIELD_NIGHT ? 1.0f - u : 0.0f));
        else
            w = field.flags & SKY_PFIELD_ABOVE ? fade : 0.0f;
        // Intensity is a ceiling, not a factor: 0.8 under an intensity of 0.5 gives 0.5.
        w = std::fmin(w, intensity);
        if (std::fmax(field.scaleX[1], field.scaleY[1]) > 50 && metric < 2)
            w = 0;
        // Stored before the model check, so the weight is current even for a field without a
        // model.
        entry.weight = w;
        if (!entry.model)
            continue;
        if ((w != 0) != entry.shown) {
            entry.shown = w != 0;
            if (hooks.skyModelSetVisible)
                hooks.skyModelSetVisible(entry.model, entry.shown);
        }
        // A hidden model gets no constants this frame.
        if (!entry.shown)
            continue;
        const float extent = static_cast<float>(field.extent);
        const float half = extent / 2.0f;
        // An extent of 0 gives 0 here instead of a division by zero.
        const float inverse = extent != 0 ? 1.0f / extent : 0.0f;
        const float p[3] = {camera.x, camera.y, camera.z}, d[3] = {view.x, view.y, view.z};
        float origin[3];
        // The cube's low corner, in units of its size, with its centre ahead of the camera. For an
        // extent of 1000, camera at 0 and view 1 on this axis: (0 - 500 + 565.05) / 1000, about
        // 0.065.
        for (unsigned axis = 0; axis < 3; ++axis)
            origin[axis] = (p[axis] - half + d[axis] * (half + FIELD_LEAD)) * inverse;
        float frame = 0, phase = 0;
        if (entry.secondsPerFrame != 0) {
            // At time 100.3 and 0.125 seconds a frame, f = 802.4: frame 802 and, if the field asks
            // for it, phase 0.4. The frame is not wrapped to the grid here.
            const double f = m_time / entry.secondsPerFrame;
            frame = static_cast<float>(std::floor(f));
            if (field.flags & SKY_PFIELD_PHASE)
                phase = static_cast<float>(f - std::floor(f));
        }
        SkySetConstant(entry.model, SKY_TOKEN_PFIELD_ORIGIN, origin[0], origin[1], origin[2], time);
        // Deviation is divided by the extent to match the origin's units, while altitude stays in
        // world units with its sign turned.
        SkySetConstant(entry.model, SKY_TOKEN_PFIELD_EXTENT, extent, w, field.deviation * inverse, -field.altitude);
        SkySetConstant(entry.model, SKY_TOKEN_PFIELD_DIRECTION, entry.direction[0], entry.direction[1],
                       entry.direction[2], field.depth);
        SkySetConstant(entry.model, SKY_TOKEN_PFIELD_FRAME, frame, entry.columns, entry.rows, field.fade);
        SkySetConstant(entry.model, SKY_TOKEN_PFIELD_SPEED, field.speed[0], field.speed[1], field.deviationSpeed[0],
                       field.deviationSpeed[1]);
        SkySetConstant(entry.model, SKY_TOKEN_PFIELD_PERIOD, field.period[0], field.period[1], field.lifetime[0],
                       field.lifetime[1]);
        SkySetConstant(entry.model, SKY_TOKEN_PFIELD_PHASE, 0, 0, 0, phase);
        if (keyChanged) {
            const auto n = static_cast<float>(m_selectedCount);
            SkySetConstant(entry.model, SKY_TOKEN_PFIELD_CUTOUTS, n, n, n, n);
            for (unsigned box = 0; box < m_selectedCount; ++box)
                ParticleSetBoxRows(entry.model, box, m_selected[box]);
        }
    }
    // Stored after the loop, once the entries have been handled under the same keyChanged.
    m_viewKey = key;
}

// Makes no models yet: Update does, on finding fewer entries than the environment has fields.
EnvParticleField* EnvParticleFieldCreate(EnvContext* context, const EnvEnvironment* environment) {
    return MemNew<EnvParticleField>(MemCategoryGetMapAssets(), context, environment);
}

void EnvParticleFieldDestroy(EnvParticleField* field) { MemDelete(field); }
