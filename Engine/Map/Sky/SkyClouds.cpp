/*
 * Draws cloud layers as flat discs that follow the camera and fade out towards their rims. Rebuild
 * turns the environment's layer list into one model per layer, all made from the same unit mesh.
 * Update then runs per frame: it builds the models if that has not happened yet, places each disc,
 * blends its night and day values, advances its scroll and hands the results to the material as
 * constants. It ends in Sort, which orders the layers by their height distance from the camera.
 */
#include "Engine/Map/Sky/SkyClouds.h"

#include <algorithm>
#include <cmath>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Map/MapHooks.h"
#include "Engine/Map/Sky/SkyCommon.h"
#include "Engine/Map/Sky/SkyMaterials.h"

namespace {

constexpr uint32_t CLOUD_MATERIAL_FLAGS = 0x86000;
constexpr unsigned CLOUD_SORT_ORDER = 9;
// Ten cells a side give 11 x 11 = 121 vertices and 10 x 10 x 6 = 600 indices.
constexpr unsigned CLOUD_DISC_CELLS = 10;
constexpr uint32_t CLOUD_SORT_KEY_BASE = 1000;

}  // namespace

EnvCloudLayers::EnvCloudLayers(EnvContext* context, const EnvEnvironment* environment)
    : m_context(context), m_environment(environment) {
    m_entries.SetChunk(2);
    m_context->AcquireSharedTextures(&m_defaultTexture, nullptr);
}

EnvCloudLayers::~EnvCloudLayers() {
    // Models go first, since their materials may still use the shared default texture given back
    // on the next line.
    ReleaseModels();
    m_context->ReleaseSharedTextures();
}

void EnvCloudLayers::ReleaseModels() {
    for (Entry& entry : m_entries)
        SkyRelease(&entry.model);
}

// Builds a square grid centred on the origin; the disc shape comes only from the fade bytes. cells
// must not be zero, as it divides the step and the texture coordinates, and at most 255, so that
// side * side vertices fit 16-bit indices.
void EnvCloudLayers::BuildMesh(float half, unsigned cells, TArray<SkyCloudVertex>* vertices,
                               TArray<uint16_t>* indices) {
    const unsigned side = cells + 1;
    vertices->Clear();
    indices->Clear();
    for (unsigned row = 0; row < side; ++row)
        for (unsigned column = 0; column < side; ++column) {
            SkyCloudVertex& v = vertices->New();
            const float step = 2.0f * half / static_cast<float>(cells);
            v.position[0] = -half + step * static_cast<float>(column);
            v.position[1] = -half + step * static_cast<float>(row);
            v.position[2] = 0;
            const float r = std::sqrt(v.position[0] * v.position[0] + v.position[1] * v.position[1]);
            // The fade is 1 - (r / 0.5)^4, which stays nearly full over the middle and drops
            // steeply at the rim: r = 0.25 gives 0.9375, or byte 239. Grid corners lie at r =
            // 0.71, and without the clamp they would yield a negative value that cannot be
            // converted to a byte. The radius is fixed at 0.5 and does not follow half.
            const float edge = std::min(r, 0.5f) / 0.5f;
            const float e2 = edge * edge;
            const auto byte = static_cast<uint8_t>((1.0f - e2 * e2) * 255.0f);
            v.fade[0] = v.fade[1] = v.fade[2] = v.fade[3] = byte;
            v.uv[0] = SkyHalf(static_cast<float>(column) / static_cast<float>(cells));
            v.uv[1] = SkyHalf(static_cast<float>(row) / static_cast<float>(cells));
        }
    for (unsigned row = 0; row < cells; ++row)
        for (unsigned column = 0; column < cells; ++column) {
            const auto a = static_cast<uint16_t>(row * side + column);
            const auto b = static_cast<uint16_t>(a + 1);
            const auto c = static_cast<uint16_t>(a + side);
            const auto d = static_cast<uint16_t>(c + 1);
            for (const uint16_t i : {a, b, c, b, c, d})
                indices->Add(i);
        }
}

void EnvCloudLayers::Rebuild() {
    m_ready = true;
    // The old models must be released before the loop below overwrites their pointers.
    ReleaseModels();
    const TArray<EnvCloudLayer>& layers = m_environment->Clouds();
    m_entries.SetCount(layers.Count());
    TArray<SkyCloudVertex> vertices;
    TArray<uint16_t> indices;
    BuildMesh(0.5f, CLOUD_DISC_CELLS, &vertices, &indices);
    const MapHooks& hooks = MapHooksGet();
    for (unsigned i = 0; i < layers.Count(); ++i) {
        Entry& entry = m_entries[i];
        // The layer is copied, so later changes to the environment's list show only after another
        // Rebuild, which also restarts the scroll at zero.
        entry.layer = layers[i];
        entry.offset[0] = entry.offset[1] = 0;
        entry.model = nullptr;
        void* texture = nullptr;
        char16_t name[SKY_NAME_CHARS];
        if (SkyCopyName(layers[i].texture, name) && hooks.skyTextureCreateFromFile)
            texture = hooks.skyTextureCreateFromFile(name, 0);
        // A layer without a usable name, or whose texture fails to load, falls back to the shared
        // default. Only the loaded texture is released below; the default stays held until the
        // destructor.
        void* const use = texture ? texture : m_defaultTexture;
        void* material = hooks.skyMaterialCreate
                             ? hooks.skyMaterialCreate(&MapSkyBuiltinMaterial(MAP_SKY_MAT_CLOUD), nullptr, 1, &use,
                                                       CLOUD_MATERIAL_FLAGS, CLOUD_SORT_ORDER)
                             : nullptr;
        SkyRelease(&texture);
        SkyModelOptions options;
        options.passValue = 1;
        entry.model = SkyCreateModel(SKY_FVF_CLOUD, vertices.Data(), vertices.Count(), sizeof(SkyCloudVertex),
                                     indices.Data(), indices.Count(), material, options);
        SkyRelease(&material);
        if (entry.model && hooks.skyModelSetSortKey)
            hooks.skyModelSetSortKey(entry.model, 0, 1);
    }
}

void EnvCloudLayers::Update(float dt, const EnvSky& sky, float intensity, const float lightDirection[3],
                            const float lightColour[3], const Coord3f& camera) {
    if (!m_ready)
        Rebuild();
    const float r = m_context->ViewDistance();
    float n[3];
    SkyNormalize(lightDirection, n);
    const float t = m_context->TimeOfDay();
    const float skyLight = SkyBlend(sky.nightLightIntensity, sky.dayLightIntensity, t);
    const MapHooks& hooks = MapHooksGet();
    for (Entry& entry : m_entries) {
        const EnvCloudLayer& layer = entry.layer;
        // An extent of 0 gives 0.5925 and 1 gives about 1, so at a view distance of 1000 the disc
        // is 1185 or 2000 across.
        const float factor = layer.extent * 0.40750003f + 0.5925f;
        const float diameter = factor * 2.0f * r;
        // Rows of a 3 x 4 matrix with the translation last. The disc is centred on the camera in x
        // and y but keeps its own height; z points down, hence the negated altitude.
        const float transform[12] = {diameter, 0, 0, camera.x, 0, diameter, 0, camera.y, 0, 0, 1, -layer.altitude};
        if (entry.model && hooks.skyModelSetTransform)
            hooks.skyModelSetTransform(entry.model, transform);
        EnvCloudGroup g;
        // With z pointing down, this is a camera below the zero level. The water group is taken as
        // it is, without a day and night blend.
        if (camera.z > 0) {
            g = layer.groups[MAP_ENV_GROUP_WATER];
        } else {
            const EnvCloudGroup& day = layer.groups[MAP_ENV_GROUP_DAY];
            const EnvCloudGroup& night = layer.groups[MAP_ENV_GROUP_NIGHT];
            // Each value is blended singly, so a field added to the group needs its own line here.
            g.brightness = SkyBlend(night.brightness, day.brightness, t);
            g.density = SkyBlend(night.density, day.density, t);
            g.haze = SkyBlend(night.haze, day.haze, t);
            g.lightIntensity = SkyBlend(night.lightIntensity, day.lightIntensity, t);
            g.velocity[0] = SkyBlend(night.velocity[0], day.velocity[0], t);
            g.velocity[1] = SkyBlend(night.velocity[1], day.velocity[1], t);
        }
        // A disc of no size does not scroll (its offsets would run off to infinity).
        if (diameter != 0) {
            // Offsets count in disc widths: a velocity of 10 over a dt of 0.5 on a disc 2000
            // across adds 0.0025.
            entry.offset[0] += g.velocity[0] * dt / diameter;
            entry.offset[1] += g.velocity[1] * dt / diameter;
        }
        const float place = diameter != 0 ? 1.0f / diameter : 0.0f;
        // The disc moves with the camera, so the camera's position in disc widths is added to keep
        // the pattern from being dragged along: 500 units on a disc 2000 across shift it by 0.25.
        SkySetConstant(entry.model, SKY_TOKEN_CLOUD_PLACE, entry.offset[0] + camera.x * place,
                       entry.offset[1] + camera.y * place, layer.scale * factor, g.brightness);
        SkySetConstant(entry.model, SKY_TOKEN_CLOUD_BODY, layer.depth, g.density * intensity, g.haze, layer.cutOut);
        SkySetConstant(entry.model, SKY_TOKEN_CLOUD_FADE, layer.fadeEnd, layer.fadeEnd + layer.fadeWidth, 0, 0);
        SkySetConstant(entry.model, SKY_TOKEN_LIGHT_DIRECTION, n[0], n[1], n[2], 0);
        SkySetConstant(entry.model, SKY_TOKEN_LIGHT_COLOUR, lightColour[0], lightColour[1], lightColour[2],
                       g.lightIntensity * skyLight);
    }
    Sort(std::fabs(camera.z));
}

// Sorts indices, leaving the entries in place. Keys rise from the farthest layer to the nearest:
// at height 300, altitudes 100, 500 and 1000 are 200, 200 and 700 away and get keys 1001, 1002 and
// 1000. The stable sort over a freshly reset order settles ties by list position, so equally
// distant layers do not swap between frames.
void EnvCloudLayers::Sort(float height) {
    m_order.SetCount(m_entries.Count());
    for (unsigned i = 0; i < m_order.Count(); ++i)
        m_order[i] = i;
    std::stable_sort(m_order.begin(), m_order.end(), [&](unsigned a, unsigned b) {
        return std::fabs(height - m_entries[a].layer.altitude) > std::fabs(height - m_entries[b].layer.altitude);
    });
    const MapHooks& hooks = MapHooksGet();
    if (!hooks.skyModelSetSortKey)
        return;
    for (unsigned j = 0; j < m_order.Count(); ++j)
        if (void* model = m_entries[m_order[j]].model)
            hooks.skyModelSetSortKey(model, 0, CLOUD_SORT_KEY_BASE + j);
}

EnvCloudLayers* EnvCloudLayersCreate(EnvContext* context, const EnvEnvironment* environment) {
    return MemNew<EnvCloudLayers>(MemCategoryGetMapAssets(), context, environment);
}

// Counterpart of EnvCloudLayersCreate, whose MemNew allocation has to be freed through MemDelete.
void EnvCloudLayersDestroy(EnvCloudLayers* layers) { MemDelete(layers); }
