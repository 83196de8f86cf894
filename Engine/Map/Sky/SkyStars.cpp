/*
 * Reads a star file, turns its stars into one mesh of textured quads and draws that mesh around
 * the focus. Load runs the whole chain: the chunk is copied into a SkyStarFile, the pack is
 * released, the vertices are built, and a texture, a material and a model are created through the
 * map hooks. Update loads on first use, then each call weighs the star density and moves the
 * model. The distance is baked into the vertices, so a new distance shows only after another Load.
 */
#include "Engine/Map/Sky/SkyStars.h"

#include <cmath>
#include <cstring>

#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Map/Format/MapFormat.h"
#include "Engine/Map/MapHooks.h"
#include "Engine/Map/Sky/SkyCommon.h"
#include "Engine/Map/Sky/SkyMaterials.h"
#include "Services/Random/RandomGenerators.h"

namespace {

constexpr PackVersion STAR_VERSIONS[] = {{PACK_SKY_STARS_V0, nullptr, 0}};
constexpr PackFilter STAR_FILTER = {SKY_CHUNK_STAR, 1, STAR_VERSIONS};
constexpr uint32_t STAR_TEXTURE_FLAGS = 48;
// Fixed, so the same star file gives the same vertex colours on every load.
constexpr uint32_t STAR_SEED = 1337;

// One bad value is enough to reject a star, since it would spread through the trigonometry and
// scaling into all four corners.
bool StarFinite(const PackSkyStarV0& s) {
    return std::isfinite(s.azimuth) && std::isfinite(s.elevation) && std::isfinite(s.uMin) && std::isfinite(s.uMax) &&
           std::isfinite(s.vMin) && std::isfinite(s.vMax);
}

}  // namespace

// The output is emptied first, so a failed read leaves no stars from an earlier file. Everything
// is copied out of the chunk, which lets the caller release the pack as soon as this returns.
bool SkyStarsRead(IPackFile* pack, SkyStarFile* out) {
    out->stars.Clear();
    out->scale = 0;
    out->texture[0] = 0;
    pack->Filter(1, &STAR_FILTER, nullptr);
    const auto* chunk =
        static_cast<const PackSkyStarsV0*>(MapLockChunk(pack, SKY_CHUNK_STAR, SKY_STAR_VERSION, sizeof(PackSkyStarsV0)));
    if (!chunk)
        return false;
    PackSkyStarsV0 root;
    std::memcpy(&root, chunk, sizeof(root));
    // A bad scale skips the contents but not the unlock at the end, which must pair with the
    // successful lock above.
    bool ok = DATA_CHECK_OK(std::isfinite(root.scale), "stars: scale is not finite");
    if (ok) {
        out->scale = root.scale;
        // A null star array counts as empty, whatever its stated count.
        const uint32_t count = root.stars ? root.starCount : 0;
        uint32_t kept = count;
        if (kept > SKY_STARS_MAX) {
            LogPrintfA(LOG_ERROR, "stars: %u stars, %u kept", count, SKY_STARS_MAX);
            kept = SKY_STARS_MAX;
        }
        unsigned dropped = 0;
        // The cap comes before the finite check: a star dropped among the first 16384 is not
        // replaced by a later one.
        for (uint32_t i = 0; i < kept; ++i) {
            PackSkyStarV0 star;
            std::memcpy(&star, reinterpret_cast<const uint8_t*>(root.stars) + size_t{i} * sizeof(star), sizeof(star));
            if (StarFinite(star))
                out->stars.Add(star);
            else
                ++dropped;
        }
        if (dropped)
            LogPrintfA(LOG_ERROR, "stars: %u stars with values that are not finite left out", dropped);
        SkyCopyName(root.texture, out->texture);
    }
    pack->UnlockChunk(SKY_CHUNK_STAR);
    return ok;
}

// Each star starts as a rectangle facing down the x axis at the given distance, is pulled onto the
// sphere and is then turned to its azimuth and elevation. The texture rectangle gives both the uv
// corners and the size of the quad.
void SkyStarsBuild(const SkyStarFile& file, float distance, TArray<SkyStarVertex>* vertices,
                   TArray<uint16_t>* indices) {
    vertices->Clear();
    indices->Clear();
    const float scale = file.scale;
    // At the limit there are 16384 * 4 = 65536 vertices, so the last index is 65535 and still fits
    // 16 bits.
    for (unsigned k = 0; k < file.stars.Count() && k < SKY_STARS_MAX; ++k) {
        const PackSkyStarV0& s = file.stars[k];
        // Half extents: the corners lie at plus and minus these. A uv span of 0.1 by 0.1 with
        // scale 0.1 gives w = h = 25, a quad 50 units wide before it is pulled in.
        const float w = (s.uMax - s.uMin) * scale * 2500.0f, h = (s.vMax - s.vMin) * scale * 2500.0f;
        const float area = (s.vMax - s.vMin) * scale * (s.uMax - s.uMin) * scale * 500.0f;
        // Larger sprites are fainter. The same 0.1 by 0.1 span at scale 0.1 has area 0.05 and fade
        // 0.95; at scale 1 the area is 5, held to 1, and the star's alpha is 0.
        const float fade = 1.0f - (area < 1.0f ? area : 1.0f);
        float corners[4][3] = {{distance, w, -h}, {distance, w, h}, {distance, -w, -h}, {distance, -w, h}};
        const float uv[4][2] = {{s.uMin, s.vMin}, {s.uMin, s.vMax}, {s.uMax, s.vMin}, {s.uMax, s.vMax}};
        // The corners differ only in sign, so one length serves all four. With distance 100 and w
        // = h = 25 it is about 106.1, and scaling by 0.943 brings each corner back to 100 from the
        // centre.
        const float length = std::sqrt(corners[0][0] * corners[0][0] + corners[0][1] * corners[0][1] +
                                       corners[0][2] * corners[0][2]);
        if (length > distance && length > 0)
            for (auto& c : corners)
                for (float& v : c)
                    v *= distance / length;
        SkyTransform turn = SkyTransform::Identity();
        turn.Rotate(s.azimuth, 0, 0, 1);
        turn.Rotate(s.elevation, 0, -1, 0);
        // Seeded anew for each star, so the four corners draw the same colour sequence in every
        // star. The draws run red, green, blue, alpha; changing their order or number changes the
        // look of the whole field.
        CRandom random(STAR_SEED);
        const auto base = static_cast<uint16_t>(vertices->Count());
        for (unsigned c = 0; c < 4; ++c) {
            SkyStarVertex& v = vertices->New();
            turn.Apply(corners[c], v.position);
            const float red = random.NextFloat(), green = random.NextFloat(), blue = random.NextFloat();
            const float alpha = random.NextFloat() * 128.0f * fade;
            v.bgra[0] = static_cast<uint8_t>(std::lround(blue * 255.0f));
            v.bgra[1] = static_cast<uint8_t>(std::lround(green * 255.0f));
            v.bgra[2] = static_cast<uint8_t>(std::lround(red * 255.0f));
            // A mirrored rectangle of the file fades the other way: held to a byte.
            v.bgra[3] = static_cast<uint8_t>(alpha > 0 ? (alpha < 255 ? alpha : 255.0f) : 0.0f);
            v.uv[0] = SkyHalf(uv[c][0]);
            v.uv[1] = SkyHalf(uv[c][1]);
        }
        // Two triangles that share the edge between corners 1 and 2.
        for (const unsigned i : {0u, 1u, 2u, 1u, 2u, 3u})
            indices->Add(static_cast<uint16_t>(base + i));
    }
}

// With file "sky/night/a.bin" and name "b.dds" the result is "sky/night/b.dds". A null file or one
// without a separator gives the name alone. A result that is too long is cut, with room always
// kept for the terminator; name must not be null.
void SkyStarsResolve(const char16_t* file, const char16_t* name, char16_t out[ENV_NAME_CHARS]) {
    unsigned folder = 0;
    for (unsigned i = 0; file && file[i] && i + 1 < ENV_NAME_CHARS; ++i)
        if (file[i] == u'/' || file[i] == u'\\')
            folder = i + 1;
    unsigned n = 0;
    for (; n < folder; ++n)
        out[n] = file[n];
    for (unsigned i = 0; name[i] && n + 1 < ENV_NAME_CHARS; ++i)
        out[n++] = name[i];
    out[n] = 0;
}

void EnvSkyStars::Load() {
    Release();
    // Set after Release, which clears it, and before anything can fail, so that Update does not
    // retry a missing or broken file each frame.
    m_loaded = true;
    char16_t fileName[ENV_NAME_CHARS];
    if (!SkyCopyName(m_context->SkyModeTextures().starFile, fileName))
        return;
    uint32_t type = 0;
    IPackFile* pack = PackFileLoad(fileName, 0, &type);
    if (!pack) {
        LogPrintfA(LOG_ERROR, "stars: star file cannot be read");
        return;
    }
    SkyStarFile file;
    const bool read = SkyStarsRead(pack, &file);
    pack->Release();
    if (!read)
        return;
    TArray<SkyStarVertex> vertices;
    TArray<uint16_t> indices;
    SkyStarsBuild(file, m_distance, &vertices, &indices);
    const MapHooks& hooks = MapHooksGet();
    void* texture = nullptr;
    if (file.texture[0] && hooks.skyTextureCreateFromFile) {
        char16_t textureName[ENV_NAME_CHARS];
        SkyStarsResolve(fileName, file.texture, textureName);
        texture = hooks.skyTextureCreateFromFile(textureName, STAR_TEXTURE_FLAGS);
    }
    // Without a texture the material is created with a texture count of 0. The local texture and
    // material handles are released once they have been passed on, leaving the model as the one
    // handle kept.
    void* material = hooks.skyMaterialCreate ? hooks.skyMaterialCreate(&MapSkyBuiltinMaterial(MAP_SKY_MAT_STARS),
                                                                      nullptr, texture ? 1 : 0, &texture, 0, 0)
                                             : nullptr;
    SkyRelease(&texture);
    SkyModelOptions options;
    options.option = 1;
    m_model = SkyCreateModel(SKY_FVF_STAR, vertices.Data(), vertices.Count(), sizeof(SkyStarVertex), indices.Data(),
                             indices.Count(), material, options);
    SkyRelease(&material);
    if (m_model && hooks.skyModelSetTransform)
        hooks.skyModelSetTransform(m_model, SkyTransform::Identity().m);
}

void EnvSkyStars::Update(const EnvSky& sky, const Coord3f& focus) {
    if (!m_loaded)
        Load();
    // Density and time are recorded before the model check, so Density() answers even when no
    // model could be loaded.
    const float t = m_context->TimeOfDay();
    const SkyValues v = SkyValuesAt(sky, t);
    m_density = v.starDensity;
    m_time = t;
    const MapHooks& hooks = MapHooksGet();
    if (!m_model)
        return;
    if (hooks.skyModelSetVisible)
        hooks.skyModelSetVisible(m_model, m_density != 0);
    // A hidden field keeps its last position and constants; both are set again on the first update
    // with a density other than 0.
    if (m_density == 0)
        return;
    // Translation only: the stars follow the focus but do not turn with the time of day.
    SkyTransform place = SkyTransform::Identity();
    place.Translate(focus.x, focus.y, focus.z);
    if (hooks.skyModelSetTransform)
        hooks.skyModelSetTransform(m_model, place.m);
    SkySetConstant(m_model, SKY_TOKEN_HAZE, v.hazeBottom, v.hazeFalloff, v.hazeDensity, m_density);
}

// Clearing the flag as well makes the next Update load again.
void EnvSkyStars::Release() {
    SkyRelease(&m_model);
    m_loaded = false;
}
