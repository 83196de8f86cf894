/*
 * Draws the sky's cards, such as the sun: quads built along +x at the view distance and turned
 * each frame to their azimuth and elevation around the camera, some with a lens flare. Render
 * drives it all: the first call builds an entry per card, then each call picks materials and
 * flares for the time of day, animates, and places the models. m_lastG holds the previous call's
 * time and tells SetTextures and SwitchFlares whether anything must be rebuilt, so it is written
 * last; -1 forces both. Models, flares and queries belong to their entries, the two default
 * textures to the context.
 */
#include "Engine/Map/Sky/SkyCards.h"

#include <cmath>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Map/MapHooks.h"
#include "Engine/Map/Sky/SkyCommon.h"
#include "Engine/Map/Sky/SkyMaterials.h"

namespace {

constexpr float CARD_RIGHT_ANGLE = 1.570796f;
constexpr float CARD_PI = 3.14159265f;
constexpr float SKY_FAR = 25000.0f;
constexpr uint32_t CARD_MATERIAL_FLAGS = 0x8086000;
constexpr unsigned CARD_SORT_ORDER = 3;
constexpr uint32_t CARD_TEXTURE_FLAGS = 48;
constexpr uint32_t FLARE_MATERIAL_FLAGS = 0x800F000;
constexpr unsigned FLARE_SORT_ORDER = 13;
constexpr uint32_t QUERY_MATERIAL_FLAGS[2] = {0x8410000, 0x8400000};
constexpr uint32_t CARD_WHITE = 0xFFFFFFFF;
constexpr unsigned CARD_UV_SETS = 8;
// Rectangles are ordered u start, u end, v start, v end.
constexpr float CARD_FULL_RECT[4] = {0, 1, 0, 1};

float ClampTo(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }

// A float of the file as an unsigned count (0 for what is not one).
uint32_t FlareCount(float value) {
    // The upper limit is the largest float below 2^32; converting a value outside the integer's
    // range is undefined. NaN fails both comparisons and gives 0, and so does 0.5.
    return value >= 1 && value < 4294967040.0f ? static_cast<uint32_t>(value) : 0u;
}

uint8_t CardScaledByte(uint32_t byte, float factor) {
    // Clamped before the conversion: 200 * 1.5 = 300 becomes 255, while a negative or NaN product
    // becomes 0.
    const float v = static_cast<float>(byte) * factor;
    return static_cast<uint8_t>(v > 0 ? (v < 255 ? v : 255.0f) : 0.0f);
}

// Gives null when the name copy reports failure or the hook is absent. The caller must release
// what it gets.
void* CardLoadTexture(const char16_t* name, uint32_t flags) {
    char16_t copy[SKY_NAME_CHARS];
    const MapHooks& hooks = MapHooksGet();
    return SkyCopyName(name, copy) && hooks.skyTextureCreateFromFile ? hooks.skyTextureCreateFromFile(copy, flags)
                                                                      : nullptr;
}

bool CardHasName(const char16_t* name) {
    char16_t copy[SKY_NAME_CHARS];
    return SkyCopyName(name, copy);
}

void CardCorner(const float rect[4], unsigned corner, uint16_t uv[2]) {
    // Corners 0 to 3: (a, 1 - c), (a, 1 - d), (b, 1 - c), (b, 1 - d).
    uv[0] = SkyHalf(corner < 2 ? rect[0] : rect[1]);
    // v is flipped: the full rectangle puts corner 0 at (0, 1) and corner 1 at (0, 0).
    uv[1] = SkyHalf(1.0f - (corner % 2 == 0 ? rect[2] : rect[3]));
}

void CardCross(const float a[3], const float b[3], float out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

}  // namespace

// Finds the two neighbouring frames at a time, and how far it is from one to the next. With 10
// frames a second, a 2 by 2 sheet, start 0 and count 4, time 0.25 gives f = 2.5: frames 2 and 3
// with fraction 0.5, and frame 2 covers u 0 to 0.5 and v 0.5 to 1.
SkyFlipFrame SkyCardsFlipbookAt(const EnvSkyCard& card, double time) {
    // Zero rows, columns or count are taken as 1, since all of them end up as divisors. The 64-bit
    // type keeps the product and the sums below from wrapping.
    const uint64_t rows = card.flipRows ? card.flipRows : 1, columns = card.flipColumns ? card.flipColumns : 1;
    const uint64_t count = card.flipCount ? card.flipCount : 1, frames = rows * columns;
    const double f = time * card.flipFps;
    const double whole = std::floor(f);
    // A time that ran past what a frame number holds starts the book again.
    const uint64_t step = whole >= 0 && whole < 1e18 ? static_cast<uint64_t>(whole) : 0;
    SkyFlipFrame out;
    out.current = static_cast<unsigned>((card.flipStart + step % count) % frames);
    // The step wraps within count before the start is added, so the last frame blends back into
    // the first one of the run, not into the rest of the sheet.
    out.next = static_cast<unsigned>((card.flipStart + (step + 1) % count) % frames);
    out.fraction = static_cast<float>(f - whole);
    const unsigned ks[2] = {out.current, out.next};
    float* rects[2] = {out.rect, out.nextRect};
    for (unsigned i = 0; i < 2; ++i) {
        const float u = static_cast<float>(ks[i] % columns) / static_cast<float>(columns);
        const float v = static_cast<float>(ks[i] / columns) / static_cast<float>(rows);
        rects[i][0] = u;
        rects[i][1] = u + 1.0f / static_cast<float>(columns);
        rects[i][2] = v;
        rects[i][3] = v + 1.0f / static_cast<float>(rows);
    }
    return out;
}

// Gives both angles in radians. A positioned card is aimed from the camera at its location; any
// other blends its night and day angles by g. Latitude is a share of a right angle, so 0.5 means
// 45 degrees up.
void SkyCardsDirection(const EnvSkyCard& card, float g, const Coord3f& camera, float* azimuth, float* elevation) {
    if (card.flags & SKY_CARD_POSITIONED) {
        const float d[3] = {card.location[0] - camera.x, card.location[1] - camera.y, card.location[2] - camera.z};
        float v[3];
        // Up is -z, so the elevation takes the negated z. The clamp matters because rounding can
        // push a unit component just past 1, where asin returns NaN.
        SkyNormalize(d, v);
        *elevation = std::asin(-ClampTo(v[2], -1, 1));
        const float horizontal[3] = {v[0], v[1], 0};
        float h[3];
        SkyNormalize(horizontal, h);
        *azimuth = std::asin(ClampTo(h[1], -1, 1));
        // asin covers only the half with positive x, so the other half is mirrored: a horizontal
        // direction of (-0.707, 0.707) gives 45 degrees first and 135 after this.
        if (h[0] < 0)
            *azimuth = CARD_PI - *azimuth;
        return;
    }
    *azimuth = SkyBlend(card.night.azimuth, card.day.azimuth, g);
    *elevation = SkyBlend(card.night.latitude, card.day.latitude, g) * CARD_RIGHT_ANGLE;
}

// Keeps both pointers without owning them: the environment is read when Rebuild runs, and the
// context is needed until destruction.
EnvSkyCards::EnvSkyCards(EnvContext* context, const EnvEnvironment* environment)
    : m_context(context), m_environment(environment) {
    m_entries.SetChunk(1);
    // The sky box takes the same pair as its invalid and its transparent texture, in this order;
    // SetTextures chooses between them on that basis.
    m_context->AcquireSharedTextures(&m_defaultTextures[0], &m_defaultTextures[1]);
}

EnvSkyCards::~EnvSkyCards() {
    for (Entry& entry : m_entries)
        ReleaseEntry(&entry);
    m_context->ReleaseSharedTextures();
}

void EnvSkyCards::ReleaseFlare(Entry* entry) {
    SkyRelease(&entry->flareModel);
    SkyRelease(&entry->flareGeometry);
    SkyRelease(&entry->query[0]);
    SkyRelease(&entry->query[1]);
}

void EnvSkyCards::ReleaseEntry(Entry* entry) {
    ReleaseFlare(entry);
    SkyRelease(&entry->model);
}

// True when post-processing draws the sun itself, in which case sun cards are hidden. Without the
// hook they stay visible.
bool EnvSkyCards::HideSun() const {
    const auto drawsSun = MapHooksGet().skyPostDrawsSun;
    return drawsSun && drawsSun();
}

void EnvSkyCards::Rebuild() {
    // Must come before the entries are resized and reset, as the handles would be lost otherwise.
    for (Entry& entry : m_entries)
        ReleaseEntry(&entry);
    const TArray<EnvSkyCard>& cards = m_environment->SkyCards();
    m_entries.SetCount(cards.Count());
    const float r = m_context->ViewDistance();
    const MapHooks& hooks = MapHooksGet();
    for (unsigned k = 0; k < cards.Count(); ++k) {
        Entry& entry = m_entries[k];
        entry = Entry{};
        // The card is copied, so later frames read the entry and not the environment's array.
        entry.card = cards[k];
        const EnvSkyCard& card = entry.card;
        // Animation starts from the first value of each range, whether that is the lower or the
        // upper one.
        entry.scale[0] = card.animScaleRangeX[0];
        entry.scale[1] = card.animScaleRangeY[0];
        entry.scaleSpeed[0] = card.animScaleSpeed[0];
        entry.scaleSpeed[1] = card.animScaleSpeed[1];
        const bool material = card.materialName[0] != 0;
        // All corners share x = r, so the card faces the centre. They are then pulled onto the
        // sphere of radius r: with r at 25000, a corner's length is about 25040 and its y shrinks
        // from 1000 to about 998.
        const float raw[4][3] = {{r, 1000, -1000}, {r, 1000, 1000}, {r, -1000, -1000}, {r, -1000, 1000}};
        SkyCardVertex vertices[4] = {};
        for (unsigned c = 0; c < 4; ++c) {
            SkyCardVertex& v = vertices[c];
            const float length = std::sqrt(raw[c][0] * raw[c][0] + raw[c][1] * raw[c][1] + raw[c][2] * raw[c][2]);
            for (unsigned i = 0; i < 3; ++i)
                v.position[i] = length > 0 ? raw[c][i] * r / length : 0.0f;
            const float back[3] = {-v.position[0], -v.position[1], -v.position[2]};
            SkyNormalize(back, v.normal);
            v.colour = CARD_WHITE;
            const float up[3] = {0, 1, 0};
            float t[3];
            CardCross(v.position, up, t);
            SkyNormalize(t, v.tangent);
            CardCross(v.tangent, v.position, v.bitangent);
            for (unsigned set = 0; set < CARD_UV_SETS; ++set) {
                const float* rect = CARD_FULL_RECT;
                // A card without its own material has the day rectangle in set 0 and the night one
                // in set 1, so both are ready whichever texture is shown. With a material, set i
                // belongs to texture i, and sets left over use the full rectangle.
                if (!material && set < 2)
                    rect = set == 0 ? card.day.textureUV : card.night.textureUV;
                else if (material && set < card.textures.Count())
                    rect = card.textures[set].textureUV;
                CardCorner(rect, c, v.uv[set]);
            }
        }
        constexpr uint16_t INDICES[6] = {0, 1, 2, 1, 2, 3};
        void* placeholder = hooks.skyMaterialCreate
                                ? hooks.skyMaterialCreate(&MapSkyBuiltinMaterial(MAP_SKY_MAT_CARD_NIGHT), nullptr, 1,
                                                          &m_defaultTextures[0], CARD_MATERIAL_FLAGS, CARD_SORT_ORDER)
                                : nullptr;
        SkyModelOptions options;
        options.passValue = 1;
        options.userValue = card.flags & SKY_CARD_SUN ? 8 : 0;
        entry.model = SkyCreateModel(SKY_FVF_CARD, vertices, 4, sizeof(SkyCardVertex), INDICES, 6, placeholder, options);
        SkyRelease(&placeholder);
        // The entry stays without a model; later code tests for null before using one.
        if (!entry.model)
            continue;
        if (hooks.skyModelSetTransform)
            hooks.skyModelSetTransform(entry.model, SkyTransform::Identity().m);
        // Keys 2, 4, 6 and so on keep the cards in the order of the environment's list.
        if (hooks.skyModelSetSortKey)
            hooks.skyModelSetSortKey(entry.model, 0, 2 * k + 2);
        if (card.flags & SKY_CARD_BLEND_STATE) {
            const float one[4] = {1, 1, 1, 1};
            if (hooks.skyModelSetRenderState)
                hooks.skyModelSetRenderState(entry.model, 0x1081, 0);
            if (hooks.skyModelSetColorFactor)
                hooks.skyModelSetColorFactor(entry.model, one);
        }
    }
    // No real time of day is negative, so the next SetTextures and SwitchFlares both see a change
    // and fill the fresh entries.
    m_lastG = -1.0f;
}

void EnvSkyCards::SetTextures(float g) {
    // Four classes: -1 for nothing set yet, 0 for full night, 1 for between, 2 for full day.
    // Materials change only when the class does, so going from 0.3 to 0.4 costs nothing.
    const auto stateOf = [](float v) { return v < 0 ? -1 : v >= 1 ? 2 : v <= 0 ? 0 : 1; };
    const int state = stateOf(g);
    if (state == stateOf(m_lastG))
        return;
    const MapHooks& hooks = MapHooksGet();
    if (!hooks.skyMaterialCreate)
        return;
    for (Entry& entry : m_entries) {
        if (!entry.model)
            continue;
        const EnvSkyCard& card = entry.card;
        void* owned[8] = {};
        void* textures[8] = {};
        unsigned count = 0;
        const MapSkyMaterial* builtin = nullptr;
        const char16_t* file = nullptr;
        if (card.materialName[0]) {
            file = card.materialName;
            // Slots match the card's texture list, so a texture that fails to load leaves a null
            // in its place and the later ones do not move up.
            for (; count < card.textures.Count() && count < 8; ++count)
                textures[count] = owned[count] = CardLoadTexture(card.textures[count].name, CARD_TEXTURE_FLAGS);
        } else {
            const bool day = CardHasName(card.day.texture), night = CardHasName(card.night.texture);
            // The fallback depends on the other half of the day: if that has a texture, the card
            // is meant to be absent now and gets the second default, otherwise the first.
            void* const first = m_defaultTextures[0];
            void* const second = m_defaultTextures[1];
            if (state == 2) {
                builtin = &MapSkyBuiltinMaterial(MAP_SKY_MAT_CARD_DAY);
                owned[0] = day ? CardLoadTexture(card.day.texture, CARD_TEXTURE_FLAGS) : nullptr;
                textures[0] = owned[0] ? owned[0] : night ? second : first;
                count = 1;
            } else if (state == 0) {
                builtin = &MapSkyBuiltinMaterial(MAP_SKY_MAT_CARD_NIGHT);
                owned[0] = night ? CardLoadTexture(card.night.texture, CARD_TEXTURE_FLAGS) : nullptr;
                textures[0] = owned[0] ? owned[0] : day ? second : first;
                count = 1;
            } else {
                builtin = &MapSkyBuiltinMaterial(MAP_SKY_MAT_CARD_BLEND);
                owned[0] = day ? CardLoadTexture(card.day.texture, CARD_TEXTURE_FLAGS) : nullptr;
                owned[1] = night ? CardLoadTexture(card.night.texture, CARD_TEXTURE_FLAGS) : nullptr;
                void* const fallback = day || night ? second : first;
                // The day texture goes first and the night one second, matching the order of the
                // rectangles written in Rebuild.
                textures[0] = owned[0] ? owned[0] : fallback;
                textures[1] = owned[1] ? owned[1] : fallback;
                count = 2;
            }
        }
        void* material = hooks.skyMaterialCreate(builtin, file, count, textures, CARD_MATERIAL_FLAGS, CARD_SORT_ORDER);
        if (material && hooks.skyModelSetMaterial)
            hooks.skyModelSetMaterial(entry.model, material);
        SkyRelease(&material);
        // Only the loads made here are released; the textures array may also hold the shared
        // defaults, which must not be.
        for (void*& texture : owned)
            SkyRelease(&texture);
    }
}

// The day flare applies above 0.5 and the night flare up to it. Render's opacity factor is 0 at
// exactly 0.5, so around the exchange a flare has almost no strength.
void EnvSkyCards::SwitchFlares(float g) {
    if (m_lastG >= 0 && (m_lastG > 0.5f) == (g > 0.5f))
        return;
    for (Entry& entry : m_entries)
        BuildFlare(&entry, g > 0.5f);
}

// Replaces the entry's flare and its occlusion test. If there are no atoms, or no geometry can be
// made, flareGeometry stays null, and Render then skips the flare work for this card.
void EnvSkyCards::BuildFlare(Entry* entry, bool day) {
    ReleaseFlare(entry);
    entry->flareDay = day;
    const EnvLensFlare& flare = day ? entry->card.dayFlare : entry->card.nightFlare;
    const MapHooks& hooks = MapHooksGet();
    if (!flare.atoms.Count() || !hooks.skyFlareCreate)
        return;
    TArray<MapSkyFlareSprite> sprites;
    for (const EnvLensFlareAtom& atom : flare.atoms) {
        MapSkyFlareSprite& s = sprites.New();
        s.rows = FlareCount(atom.rows);
        s.columns = FlareCount(atom.columns);
        // Unlike the counts, a start of 0 is meaningful, so the lower limit here is 0 and
        // fractions below 1 also give 0.
        s.startFrame = atom.start >= 0 && atom.start < 4294967040.0f ? static_cast<uint32_t>(atom.start) : 0u;
        s.fps = atom.fps;
        // The colour is packed with alpha in the top byte, then red, green and blue. Only alpha is
        // scaled by the flare's opacity.
        s.blue = static_cast<uint8_t>(atom.color);
        s.green = static_cast<uint8_t>(atom.color >> 8);
        s.red = static_cast<uint8_t>(atom.color >> 16);
        s.alpha = CardScaledByte(atom.color >> 24, flare.opacityCoeff);
        s.offset[0] = atom.offset[0], s.offset[1] = atom.offset[1];
        s.scale[0] = atom.scale[0], s.scale[1] = atom.scale[1];
        s.baseRotation = atom.baseRotation;
        s.cameraRotation = atom.cameraRotation;
    }
    entry->flareGeometry = hooks.skyFlareCreate(sprites.Data(), sprites.Count(), flare.flags);
    if (!entry->flareGeometry)
        return;
    void* textures[4] = {};
    unsigned count = 0;
    // Stops at the first slot without a name, so names after a gap are not used.
    for (; count < flare.textures.Count() && count < 4 && CardHasName(flare.textures[count]); ++count)
        textures[count] = CardLoadTexture(flare.textures[count], 0);
    // Without any named texture the sprites get plain white and show just their own colours.
    if (count == 0 && hooks.skyTextureCreateSolid)
        textures[count++] = hooks.skyTextureCreateSolid(CARD_WHITE);
    char16_t file[SKY_NAME_CHARS];
    const bool named = SkyCopyName(flare.material, file);
    void* material = hooks.skyMaterialCreate ? hooks.skyMaterialCreate(nullptr, named ? file : nullptr, count,
                                                                      textures, FLARE_MATERIAL_FLAGS, FLARE_SORT_ORDER)
                                             : nullptr;
    for (void*& texture : textures)
        SkyRelease(&texture);
    if (hooks.skyModelCreate) {
        MapSkyModelDesc desc = {};
        desc.flare = entry->flareGeometry;
        desc.material = material;
        desc.layer = SKY_LAYER;
        desc.sceneFlags = 1;
        entry->flareModel = hooks.skyModelCreate(desc);
    }
    SkyRelease(&material);
    SkySetConstant(entry->flareModel, SKY_TOKEN_FLARE_FADE, flare.fadeBand[0], flare.fadeBand[1], 0, 0);
    // The occlusion test: an octagon of radius 500 at the view distance,
    // facing along +x, the centre last.
    const float r = m_context->ViewDistance();
    float octagon[9][3];
    for (unsigned i = 0; i < 8; ++i) {
        const float a = static_cast<float>(i) * (CARD_PI / 4.0f);
        octagon[i][0] = r;
        octagon[i][1] = 500.0f * std::cos(a);
        octagon[i][2] = 500.0f * std::sin(a);
    }
    octagon[8][0] = r, octagon[8][1] = 0, octagon[8][2] = 0;
    uint16_t indices[24];
    // Each triangle joins the centre, vertex 8, to two neighbours on the rim. The remainder closes
    // the ring: the last triangle is 8, 0, 7.
    for (unsigned i = 0; i < 8; ++i) {
        indices[i * 3] = 8;
        indices[i * 3 + 1] = static_cast<uint16_t>((i + 1) % 8);
        indices[i * 3 + 2] = static_cast<uint16_t>(i);
    }
    void* white = hooks.skyTextureCreateSolid ? hooks.skyTextureCreateSolid(CARD_WHITE) : nullptr;
    // Two models of the same octagon that differ only in their material flags. Render divides the
    // pixel count of the second by that of the first, so their order is fixed.
    for (unsigned q = 0; q < 2; ++q) {
        void* queryMaterial = hooks.skyMaterialCreate ? hooks.skyMaterialCreate(nullptr, nullptr, white ? 1 : 0,
                                                                                &white, QUERY_MATERIAL_FLAGS[q],
                                                                                FLARE_SORT_ORDER)
                                                      : nullptr;
        SkyModelOptions options;
        options.occlusionQuery = true;
        entry->query[q] =
            SkyCreateModel(SKY_FVF_OCCLUDER, octagon, 9, sizeof(octagon[0]), indices, 24, queryMaterial, options);
        SkyRelease(&queryMaterial);
    }
    SkyRelease(&white);
}

// Advances the card's texture animation and hands the result to the model. The state moves on even
// without a model or hook.
void EnvSkyCards::Animate(Entry* entry, float dt) {
    const EnvSkyCard& card = entry->card;
    const float* ranges[2] = {card.animScaleRangeX, card.animScaleRangeY};
    for (unsigned i = 0; i < 2; ++i) {
        entry->scale[i] += entry->scaleSpeed[i] * dt;
        // The range may be given in either order. On leaving it, the scale is put back on the
        // limit and its speed reversed, so it swings to and fro.
        const float lo = std::fmin(ranges[i][0], ranges[i][1]), hi = std::fmax(ranges[i][0], ranges[i][1]);
        if (entry->scale[i] < lo || entry->scale[i] > hi) {
            entry->scaleSpeed[i] = -entry->scaleSpeed[i];
            entry->scale[i] = ClampTo(entry->scale[i], lo, hi);
        }
        // fmod keeps the sign, so the offset stays between -1 and 1 in either direction and does
        // not lose precision over a long run.
        entry->translation[i] = std::fmod(entry->translation[i] + card.animTranslation[i] * dt, 1.0f);
    }
    if (card.animRotation != 0)
        entry->angle += card.animRotation * dt;
    const float sx = entry->scale[0], sy = entry->scale[1], c = std::cos(entry->angle), s = std::sin(entry->angle);
    // Two rows of four: scale and rotation, then an offset that makes the texture's middle the
    // pivot. The point (0.5, 0.5) maps to exactly the translation whatever the angle; unscaled and
    // unrotated, u becomes u - 0.5 plus the translation.
    const float rows[8] = {sx * c, -sy * s, entry->translation[0] - (sx * c - sy * s) / 2.0f, 0,
                           sx * s, sy * c,  entry->translation[1] - (sx * s + sy * c) / 2.0f, 0};
    const MapHooks& hooks = MapHooksGet();
    if (!entry->model || !hooks.skyModelSetTextureTransform)
        return;
    // Each of the lowest four bits selects one texture input: a value of 5 animates inputs 0 and
    // 2.
    for (unsigned input = 0; input < 4; ++input)
        if (card.texCoords & (1u << input))
            hooks.skyModelSetTextureTransform(entry->model, input, rows);
}

void EnvSkyCards::Flipbook(const Entry& entry) {
    // The clock is shared, so cards with equal settings show the same frame.
    const SkyFlipFrame f = SkyCardsFlipbookAt(entry.card, m_time);
    SkySetConstant(entry.model, SKY_TOKEN_CARD_FRAME, f.rect[0], f.rect[1], f.rect[2], f.rect[3]);
    SkySetConstant(entry.model, SKY_TOKEN_CARD_NEXT_FRAME, f.nextRect[0], f.nextRect[1], f.nextRect[2], f.nextRect[3]);
    SkySetConstant(entry.model, SKY_TOKEN_CARD_FRAME_FRACTION, f.fraction, f.fraction, f.fraction, f.fraction);
}

// Applies the change at once instead of at the next Render, with the same rule for the sun.
void EnvSkyCards::SetEnabled(bool enabled) {
    m_enabled = enabled;
    const MapHooks& hooks = MapHooksGet();
    if (!hooks.skyModelSetVisible)
        return;
    const bool hideSun = HideSun();
    for (const Entry& entry : m_entries)
        if (entry.model)
            hooks.skyModelSetVisible(entry.model, enabled && !(hideSun && (entry.card.flags & SKY_CARD_SUN)));
}

void EnvSkyCards::Render(float dt, const EnvSky& sky, float intensity, const float lightDirection[3],
                         const float lightColour[3], const Coord3f& camera) {
    // The first call adds no time, so flipbooks start at their first frame.
    if (m_started)
        m_time += dt;
    m_started = true;
    // Built on first use, not in the constructor, because the quads need the context's view
    // distance.
    if (!m_ready) {
        m_ready = true;
        Rebuild();
    }
    const float g = m_context->TimeOfDay();
    // These two compare g with the time left by the previous call, so they must run before m_lastG
    // is updated, and after Rebuild, which resets it.
    SetTextures(g);
    SwitchFlares(g);
    const SkyValues skyValues = SkyValuesAt(sky, g);
    float n[3];
    SkyNormalize(lightDirection, n);
    const MapHooks& hooks = MapHooksGet();
    // Withdraws the previous frame's sun position. It stays at -1 unless a sun card in front of
    // the camera sets it below.
    if (hooks.skyPostSunPosition)
        hooks.skyPostSunPosition(-1, -1);
    const bool rays = hooks.skyPostFeatures && (hooks.skyPostFeatures() & SKY_POST_LIGHT_RAYS);
    const bool hideSun = HideSun();
    for (Entry& entry : m_entries) {
        const EnvSkyCard& card = entry.card;
        if (entry.flareGeometry && hooks.skyFlareAdvance)
            hooks.skyFlareAdvance(entry.flareGeometry, dt);
        if ((card.flags & SKY_CARD_ANIMATED) && card.texCoords)
            Animate(&entry, dt);
        bool visible = m_enabled;
        if ((card.flags & SKY_CARD_SUN) && hideSun)
            visible = false;
        // Up is -z, so the card shows only while the camera is above height zero.
        if ((card.flags & SKY_CARD_ABOVE_ONLY) && camera.z >= 0)
            visible = false;
        if (entry.model && hooks.skyModelSetVisible)
            hooks.skyModelSetVisible(entry.model, visible);
        // Flare time and texture animation above run on while disabled; placement and the drift in
        // azimuth stop.
        if (!m_enabled)
            continue;
        float azimuth, elevation;
        SkyCardsDirection(card, g, camera, &azimuth, &elevation);
        const float brightness = SkyBlend(card.night.brightness, card.day.brightness, g);
        const float density = SkyBlend(card.night.density, card.day.density, g) * intensity;
        const float hazeDensity = SkyBlend(card.night.hazeDensity, card.day.hazeDensity, g);
        const float lightIntensity = SkyBlend(card.night.lightIntensity, card.day.lightIntensity, g);
        const float minHaze = SkyBlend(card.night.minHaze, card.day.minHaze, g);
        float scale[2] = {SkyBlend(card.night.scale[0], card.day.scale[0], g),
                          SkyBlend(card.night.scale[1], card.day.scale[1], g)};
        if ((card.flags & SKY_CARD_POSITIONED) && (card.flags & SKY_CARD_DISTANCE_SCALE)) {
            const float d[3] = {card.location[0] - camera.x, card.location[1] - camera.y, card.location[2] - camera.z};
            float distance = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            if (distance < 1e-6f)
                distance = 1;
            // Compensates for the model always being drawn at the view distance: at 5000 units a
            // scale of 1 becomes 5, at 25000 it stays 1. The lower limit keeps the result from
            // reaching zero.
            for (float& s : scale)
                s = std::fmax(s * SKY_FAR / distance, 1e-6f);
        }
        if (!(card.flags & SKY_CARD_POSITIONED)) {
            // The drift is summed up over frames, not computed as speed times time, so a speed
            // that changes with g does not make the card jump.
            entry.phase += SkyBlend(card.night.speed, card.day.speed, g) * dt;
            azimuth += entry.phase;
        }
        entry.azimuth = azimuth;
        entry.elevation = elevation;
        const bool sunRays = (card.flags & SKY_CARD_SUN) && rays;
        if (entry.flareGeometry || sunRays) {
            const float ce = std::cos(elevation);
            // The point 25000 units from the camera in the card's direction; z is subtracted
            // because up is negative.
            const float w[3] = {camera.x + SKY_FAR * ce * std::cos(azimuth), camera.y + SKY_FAR * ce * std::sin(azimuth),
                                camera.z - SKY_FAR * std::sin(elevation)};
            if (entry.flareGeometry) {
                if (hooks.skyFlareMove)
                    hooks.skyFlareMove(entry.flareGeometry, w);
                const int all = hooks.skyModelOcclusionPixels ? hooks.skyModelOcclusionPixels(entry.query[0]) : -1;
                const int seen = hooks.skyModelOcclusionPixels ? hooks.skyModelOcclusionPixels(entry.query[1]) : -1;
                // The share of the octagon that is visible: 300 of 1200 pixels give 0.25. A
                // missing hook reports -1 and an empty query 0; both yield no flare and avoid the
                // division.
                const float share = all > 0 && seen >= 0 ? static_cast<float>(seen) / static_cast<float>(all) : 0.0f;
                // The last factor is 1 at full day or night, 0.5 at g = 0.75 and 0 at the
                // midpoint, where the day and night flares change places.
                entry.flareOpacity = share * intensity * (2.0f * std::fmax(g, 1.0f - g) - 1.0f);
                const float factor[4] = {1, 1, 1, entry.flareOpacity};
                if (entry.flareModel && hooks.skyModelSetColorFactor)
                    hooks.skyModelSetColorFactor(entry.flareModel, factor);
                SkySetConstant(entry.flareModel, SKY_TOKEN_FLARE_POSITION, w[0], w[1], w[2], 1);
            }
            float m[16];
            if (sunRays && density > 0 && hooks.skyViewProjection && hooks.skyViewProjection(m)) {
                float clip[4];
                for (unsigned c = 0; c < 4; ++c)
                    clip[c] = w[0] * m[c] + w[1] * m[4 + c] + w[2] * m[8 + c] + m[12 + c];
                // A w of zero or less means the sun is not in front of the camera. Otherwise -1..1
                // is mapped to 0..1 with y turned over: (0.5, 0.5) becomes (0.75, 0.25).
                if (clip[3] > 0 && hooks.skyPostSunPosition)
                    hooks.skyPostSunPosition(clip[0] / clip[3] * 0.5f + 0.5f, 1.0f - (clip[1] / clip[3] * 0.5f + 0.5f));
            }
        }
        SkyTransform place = SkyTransform::Identity();
        place.Translate(camera.x, camera.y, camera.z);
        place.Rotate(azimuth, 0, 0, -1);
        place.Rotate(elevation, 0, -1, 0);
        // If either scale is zero, both become tiny instead, which leaves the card practically
        // invisible but the matrix invertible. x keeps a scale of 1 so that the card's distance
        // does not change.
        if (scale[0] == 0 || scale[1] == 0)
            place.Scale(1, 0.0001f, 0.0001f);
        else
            place.Scale(1, scale[0], scale[1]);
        // The two query models take the card's transform, so the occlusion test covers the same
        // spot in the sky.
        if (hooks.skyModelSetTransform)
            for (void* model : {entry.model, entry.query[0], entry.query[1]})
                if (model)
                    hooks.skyModelSetTransform(model, place.m);
        SkySetConstant(entry.model, SKY_TOKEN_HAZE, skyValues.hazeBottom, skyValues.hazeFalloff,
                       hazeDensity * skyValues.hazeDensity, minHaze);
        SkySetConstant(entry.model, SKY_TOKEN_CARD_BODY, density, brightness, 0, 0);
        SkySetConstant(entry.model, SKY_TOKEN_LIGHT_DIRECTION, n[0], n[1], n[2], 0);
        SkySetConstant(entry.model, SKY_TOKEN_LIGHT_COLOUR, lightColour[0], lightColour[1], lightColour[2],
                       lightIntensity * skyValues.lightIntensity);
        if (card.flags & SKY_CARD_FLIPBOOK)
            Flipbook(entry);
    }
    // Written after the loop, so the next call compares with the time that was really used.
    m_lastG = g;
}

EnvSkyCards* EnvSkyCardsCreate(EnvContext* context, const EnvEnvironment* environment) {
    return MemNew<EnvSkyCards>(MemCategoryGetMapAssets(), context, environment);
}

// Must pair with the MemNew above; the destructor releases the entries and gives back the shared
// textures, so the context has to be alive still.
void EnvSkyCardsDestroy(EnvSkyCards* cards) { MemDelete(cards); }
