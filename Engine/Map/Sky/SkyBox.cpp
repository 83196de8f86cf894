/*
 * Keeps a five-faced sky around the camera and changes its textures as the time of day and the sky
 * scale move. Update drives it: the faces are built once with a placeholder material, then
 * ModeBlend runs a small state machine (0 settled, 2 time fading, 1 scale fading) and asks for one
 * texture set or a pair of them. Requests pass through MakePending into m_pending, and a later
 * ModeBlend call hands them to the faces once they have all loaded. Until then the old materials
 * and m_cachedBlend stay in use together.
 */
#include "Engine/Map/Sky/SkyBox.h"

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Map/MapHooks.h"
#include "Engine/Map/Sky/SkyCommon.h"
#include "Engine/Map/Sky/SkyMaterials.h"

namespace {

constexpr uint32_t BOX_TEXTURE_FLAGS = 48;
// The sides' triangles: the upper quad (top to horizon), then the skirt
// below the horizon; the top's two triangles.
constexpr uint16_t BOX_SIDE_INDICES[12] = {0, 1, 2, 0, 2, 3, 1, 5, 4, 1, 4, 2};
constexpr uint16_t BOX_TOP_INDICES[6] = {0, 1, 2, 0, 2, 3};

struct BoxSideEdges {
    float first[2], second[2];  // x, y in units of d
    bool firstInset;            // the first edge's u is o (else 1 - o)
    bool topInset;              // v at the top edge is o (else 1 - o)
};
// Neighbouring sides share a texture, each taking one half of it with the horizon at v 0.5. With o
// at 0.01, side 0 runs from v 0.99 at its top to 0.5, and side 1 from 0.01 to 0.5. The flags must
// agree with the face-to-set table in ModeBlend.
constexpr BoxSideEdges BOX_SIDES[4] = {
    {{-1, 1}, {1, 1}, false, false},
    {{1, 1}, {1, -1}, true, true},
    {{1, -1}, {-1, -1}, false, false},
    {{-1, -1}, {-1, 1}, true, true},
};

void BoxVertex(SkyBoxVertex* v, float x, float y, float z, float u, float tv) {
    v->position[0] = x;
    v->position[1] = y;
    v->position[2] = z;
    v->uv[0] = SkyHalf(u);
    v->uv[1] = SkyHalf(tv);
}

void BoxNamesOf(const EnvSkyModeTextures& names, unsigned mode, const char16_t* out[3]) {
    out[0] = names.ne[mode];
    out[1] = names.sw[mode];
    out[2] = names.top[mode];
}

bool BoxNamePresent(const char16_t* name) { return name && name[0]; }

// The stored set equals the names (null counting as empty).
bool BoxSameSet(const char16_t (*set)[ENV_NAME_CHARS], const char16_t* const names[3]) {
    for (unsigned i = 0; i < 3; ++i) {
        char16_t copy[ENV_NAME_CHARS];
        // The name goes through the same copy as the stored one did, so whatever the copy does to
        // a null or long name affects both sides alike.
        SkyCopyName(names[i], copy);
        if (!SkyNamesEqual(copy, set[i]))
            return false;
    }
    return true;
}

// Both ends are excluded: exactly 0 and exactly 1 are settled values that need a single set, not a
// fade.
bool BoxBetween(float v) { return v > 0 && v < 1; }

}  // namespace

unsigned EnvSkybox::BuildFace(float d, unsigned face, float o, SkyBoxVertex v[6], uint16_t indices[12]) {
    ASSERTMSG(face < SKY_BOX_FACES, "Invalid skybox face");
    // The top writes four vertices and only the first six indices; CreateFaces relies on the
    // returned 4 to pass the matching index count.
    if (face >= 4) {
        BoxVertex(&v[0], -d, d, -d, o, 1 - o);
        BoxVertex(&v[1], d, d, -d, 1 - o, 1 - o);
        BoxVertex(&v[2], d, -d, -d, 1 - o, o);
        BoxVertex(&v[3], -d, -d, -d, o, o);
        for (unsigned i = 0; i < 6; ++i)
            indices[i] = BOX_TOP_INDICES[i];
        return 4;
    }
    const BoxSideEdges& e = BOX_SIDES[face];
    const float u1 = e.firstInset ? o : 1 - o, u2 = e.firstInset ? 1 - o : o;
    const float top = e.topInset ? o : 1 - o;
    const float x1 = e.first[0] * d, y1 = e.first[1] * d, x2 = e.second[0] * d, y2 = e.second[1] * d;
    // Up is -z here: the top edge lies at -d, the horizon at 0 and the skirt's lower edge one unit
    // below it.
    BoxVertex(&v[0], x1, y1, -d, u1, top);
    BoxVertex(&v[1], x1, y1, 0, u1, 0.5f);
    BoxVertex(&v[2], x2, y2, 0, u2, 0.5f);
    BoxVertex(&v[3], x2, y2, -d, u2, top);
    // The skirt repeats the horizon's v of 0.5, so it stretches the horizon's colours downwards
    // instead of showing the other half of the shared texture.
    BoxVertex(&v[4], x2, y2, 1, u2, 0.5f);
    BoxVertex(&v[5], x1, y1, 1, u1, 0.5f);
    for (unsigned i = 0; i < 12; ++i)
        indices[i] = BOX_SIDE_INDICES[i];
    return 6;
}

void EnvSkybox::CreateFaces() {
    m_context->AcquireSharedTextures(&m_invalidTexture, &m_transparentTexture);
    // Records that the shared textures are held, which is what makes Release give them back
    // exactly once.
    m_initialized = true;
    const MapHooks& hooks = MapHooksGet();
    void* placeholder = hooks.skyMaterialCreate
                            ? hooks.skyMaterialCreate(&MapSkyBuiltinMaterial(MAP_SKY_MAT_BOX_SINGLE), nullptr, 1,
                                                      &m_invalidTexture, 0, 0)
                            : nullptr;
    const float d = m_distance;
    // The inset shrinks as the box grows: a distance of 1000 gives 0.01. A zero distance would
    // divide by zero, so it gets no inset.
    const float o = d != 0 ? 10.0f / d : 0.0f;
    for (unsigned i = 0; i < SKY_BOX_FACES; ++i) {
        SkyBoxVertex vertices[6];
        uint16_t indices[12];
        const unsigned count = BuildFace(d, i, o, vertices, indices);
        SkyModelOptions options;
        options.option = 1;
        m_faces[i] = SkyCreateModel(SKY_FVF_BOX, vertices, count, sizeof(SkyBoxVertex), indices, count == 4 ? 6 : 12,
                                    placeholder, options);
        if (m_faces[i] && hooks.skyModelSetTransform)
            hooks.skyModelSetTransform(m_faces[i], SkyTransform::Identity().m);
        // SetVisible may have been called before there were any faces; the remembered choice is
        // applied here.
        if (m_faces[i] && !m_visible && hooks.skyModelSetVisible)
            hooks.skyModelSetVisible(m_faces[i], false);
    }
    SkyRelease(&placeholder);
}

// Builds three materials, one per texture of the set, replacing those still waiting. With b null
// each holds one texture, otherwise a's texture first and b's second, which is the order the blend
// value assumes. useInvalid skips loading altogether, so one missing name turns all three
// materials to the invalid texture.
void EnvSkybox::MakePending(const char16_t* const a[3], const char16_t* const b[3], uint32_t word, bool useInvalid) {
    const MapHooks& hooks = MapHooksGet();
    const MapSkyMaterial& material =
        MapSkyBuiltinMaterial(b ? MAP_SKY_MAT_BOX_FADE : word ? MAP_SKY_MAT_BOX_SINGLE_ALT : MAP_SKY_MAT_BOX_SINGLE);
    for (unsigned i = 0; i < 3; ++i) {
        SkyRelease(&m_pending[i]);
        void* loaded[2] = {};
        void* textures[2] = {};
        const char16_t* const* sets[2] = {a, b};
        const unsigned count = b ? 2 : 1;
        for (unsigned k = 0; k < count; ++k) {
            if (!useInvalid && hooks.skyTextureCreateFromFile)
                loaded[k] = hooks.skyTextureCreateFromFile(sets[k][i], BOX_TEXTURE_FLAGS);
            textures[k] = loaded[k] ? loaded[k] : m_invalidTexture;
        }
        m_pending[i] = hooks.skyMaterialCreate ? hooks.skyMaterialCreate(&material, nullptr, count, textures, 0, 0)
                                               : nullptr;
        // Only the textures loaded here are released. m_invalidTexture may sit in the other array,
        // but it belongs to the context.
        for (void*& texture : loaded)
            SkyRelease(&texture);
    }
    m_requested = true;
}

void EnvSkybox::RequestSet(const EnvSkyModeTextures& names, unsigned mode, uint32_t word) {
    const char16_t* set[3];
    BoxNamesOf(names, mode, set);
    // ModeBlend asks again on every settled frame, so an unchanged request must end here or the
    // materials would be rebuilt each time. The B names have to be empty too, because a pair with
    // the same A set is a different request.
    if (m_requested && BoxSameSet(m_setA, set) && !m_setB[0][0] && !m_setB[1][0] && !m_setB[2][0] && word == m_setWord)
        return;
    const bool missing = !BoxNamePresent(set[0]) || !BoxNamePresent(set[1]) || !BoxNamePresent(set[2]);
    if (missing)
        LogPrintfA(LOG_ERROR, "Invalid skybox texture");
    // The names are stored even when some are missing, so the error is logged once per change and
    // not once per frame.
    for (unsigned i = 0; i < 3; ++i) {
        SkyCopyName(set[i], m_setA[i]);
        m_setB[i][0] = 0;
    }
    m_setWord = word;
    MakePending(set, nullptr, word, missing);
}

void EnvSkybox::RequestPair(const EnvSkyModeTextures& names, unsigned a, unsigned b, uint32_t word) {
    const char16_t *setA[3], *setB[3];
    BoxNamesOf(names, a, setA);
    BoxNamesOf(names, b, setB);
    bool same = true;
    for (unsigned i = 0; i < 3; ++i) {
        char16_t copy[ENV_NAME_CHARS], other[ENV_NAME_CHARS];
        SkyCopyName(setA[i], copy);
        SkyCopyName(setB[i], other);
        same = same && SkyNamesEqual(copy, other);
    }
    // Fading between identical sets would show nothing, so the pair becomes a single set, which
    // also empties the B names.
    if (same) {
        RequestSet(names, a, word);
        return;
    }
    if (m_requested && BoxSameSet(m_setA, setA) && BoxSameSet(m_setB, setB) && word == m_setWord)
        return;
    bool missing = false;
    for (unsigned i = 0; i < 3; ++i)
        missing = missing || !BoxNamePresent(setA[i]) || !BoxNamePresent(setB[i]);
    if (missing)
        LogPrintfA(LOG_ERROR, "Invalid skybox texture");
    for (unsigned i = 0; i < 3; ++i) {
        SkyCopyName(setA[i], m_setA[i]);
        SkyCopyName(setB[i], m_setB[i]);
    }
    m_setWord = word;
    MakePending(setA, setB, word, missing);
}

// Returns the blend for the materials now on the faces, where 1 shows set A alone. The two fades
// never run at once: while one moves, the other value is held at m_timeShown or m_scaleShown,
// since a material carries two sets and not four.
float EnvSkybox::ModeBlend(float dt, const EnvSkyModeTextures& names, float t, float s) {
    const MapHooks& hooks = MapHooksGet();
    if (PendingMaterials()) {
        // One unloaded material holds back all three, so the faces never mix old and new sets.
        // Returning early also stops the fade clock during loading. Without the hook, materials
        // count as loaded.
        for (void* material : m_pending)
            if (material && hooks.skyMaterialIsLoaded && !hooks.skyMaterialIsLoaded(material))
                return m_cachedBlend;
        // NE on the +y and +x sides, SW on the -y and -x sides, T on top.
        constexpr unsigned SET_OF_FACE[SKY_BOX_FACES] = {0, 0, 1, 1, 2};
        for (unsigned i = 0; i < SKY_BOX_FACES; ++i)
            if (m_faces[i] && m_pending[SET_OF_FACE[i]] && hooks.skyModelSetMaterial)
                hooks.skyModelSetMaterial(m_faces[i], m_pending[SET_OF_FACE[i]]);
        for (void*& material : m_pending)
            SkyRelease(&material);
    }
    // The tests below compare with exactly 1, so a scale that falls short of it by rounding is
    // snapped.
    float h = s > 0.999999f ? 1.0f : s;
    const uint32_t word = hooks.skyRenderSettingWord ? hooks.skyRenderSettingWord() : 0;
    float blend = m_cachedBlend;
    // Each step either stays in its state or hands over to one that stays.
    for (unsigned step = 0; step < 4; ++step) {
        const unsigned before = m_state;
        if (m_state == 0) {
            // Time takes precedence when both values lie between their ends; the scale gets its
            // turn after the time has settled.
            if (BoxBetween(t)) {
                m_elapsed = 0;
                // Two seconds per unit of distance: going from 1 to 0.75 takes 0.5 seconds. After
                // 0.1 seconds the blend is 1 - 0.25 * 0.1 / 0.5 = 0.95.
                m_duration = std::fabs(t - m_timeShown) * 2.0f;
                m_state = 2;
            } else if (BoxBetween(h)) {
                m_rampStart = 0;
                m_elapsed = 0;
                m_duration = std::fabs(h - m_scaleShown) * 2.0f;
                m_state = 1;
            } else {
                m_timeShown = t;
                m_scaleShown = h;
                // The four settled sets are 0 for time 1 and 1 for any other settled time, with 2
                // and 3 as their counterparts at scale 1. A jump straight from one end to the
                // other lands here without a fade.
                RequestSet(names, t == 1 ? (h == 1 ? 2 : 0) : (h == 1 ? 3 : 1), word);
            }
        } else if (m_state == 2) {
            m_elapsed = std::fmin(m_elapsed + dt, m_duration);
            if (m_duration != 0)
                blend = m_timeShown + (t - m_timeShown) * m_elapsed / m_duration;
            // Once the catch-up is complete the blend equals t and follows it directly, for as
            // long as t stays between its ends.
            if (m_elapsed < m_duration || BoxBetween(t)) {
                if (m_scaleShown != 1)
                    RequestPair(names, 0, 1, word);
                else
                    RequestPair(names, 2, 3, word);
            } else if (BoxBetween(h)) {
                m_elapsed = 0;
                m_rampStart = 0;
                m_timeShown = t;
                m_duration = std::fabs(h - m_scaleShown) * 2.0f;
                m_state = 1;
            } else {
                m_elapsed = 0;
                m_duration = 0;
                m_timeShown = t;
                m_state = 0;
            }
        } else {
            m_elapsed = std::fmin(m_elapsed + dt, m_duration);
            // Advancing at half speed makes the ramp below last two seconds per unit, like the
            // fades.
            m_rampTime = std::fmax(m_rampTime + dt * 0.5f, 0.0f);
            // Time has started to move during a scale fade. As only one fade can run, the scale is
            // sent to its nearer end to make way: from 0.7 it heads for 1, a span of 0.3, and
            // arrives after 0.6 seconds.
            if (BoxBetween(t) && m_rampStart == 0) {
                m_rampStart = h;
                m_rampTarget = std::floor(h + 0.5f);
                m_rampTime = 0;
            }
            if (m_rampStart != 0) {
                const float span = std::fabs(m_rampTarget - m_rampStart);
                const float share = span > 0 ? std::fmin(m_rampTime / span, 1.0f) : 1.0f;
                // A share of 1 lands on the whole target, which lets the end test below leave this
                // state.
                h = h + (m_rampTarget - h) * share;
            }
            blend = m_scaleShown + (h - m_scaleShown) * (m_duration != 0 ? m_elapsed / m_duration : 0.0f);
            if (m_elapsed < m_duration || BoxBetween(h)) {
                if (m_timeShown != 1)
                    RequestPair(names, 3, 1, word);
                else
                    RequestPair(names, 2, 0, word);
            } else if (BoxBetween(t)) {
                m_elapsed = 0;
                m_scaleShown = h;
                m_duration = std::fabs(t - m_timeShown) * 2.0f;
                m_state = 2;
            } else {
                m_elapsed = 0;
                m_duration = 0;
                m_scaleShown = h;
                m_state = 0;
            }
        }
        if (m_state == before)
            break;
    }
    // A request made in this call leaves the old materials on the faces, so their blend is held
    // until the new ones replace them.
    if (!PendingMaterials())
        m_cachedBlend = blend;
    return m_cachedBlend;
}

void EnvSkybox::Update(float dt, const EnvSky& sky, float skyScale, const float sunDirection[3],
                       const float sunColour[3], const Coord3f& camera) {
    if (!m_initialized && m_enabled) {
        m_initCamera = camera;
        CreateFaces();
    }
    const float t = SkyClamp01(m_context->TimeOfDay());
    const float s = SkyClamp01(skyScale);
    const float blend = SkyClamp01(ModeBlend(dt, m_context->SkyModeTextures(), t, s));
    const SkyValues v = SkyValuesAt(sky, t);
    float n[3];
    SkyNormalize(sunDirection, n);
    const MapHooks& hooks = MapHooksGet();
    SkyTransform place = SkyTransform::Identity();
    // The box follows the camera in x and y only. Its height comes from the record, and the minus
    // sign makes a positive offset raise it.
    place.Translate(camera.x, camera.y, -sky.verticalOffset);
    for (void* face : m_faces) {
        if (!face)
            continue;
        if (hooks.skyModelSetTransform)
            hooks.skyModelSetTransform(face, place.m);
        // The texture blend travels as the fourth component of the haze constant.
        SkySetConstant(face, SKY_TOKEN_HAZE, v.hazeBottom, v.hazeFalloff, v.hazeDensity, blend);
        SkySetConstant(face, SKY_TOKEN_LIGHT_DIRECTION, n[0], n[1], n[2], v.brightness);
        SkySetConstant(face, SKY_TOKEN_LIGHT_COLOUR, sunColour[0], sunColour[1], sunColour[2], v.lightIntensity);
    }
}

float EnvSkybox::GetLoadProgress() const {
    unsigned present = 0, loaded = 0;
    const MapHooks& hooks = MapHooksGet();
    for (void* material : m_pending)
        if (material) {
            ++present;
            // With no hook to ask, a material counts as loaded; two of three loaded gives 0.667.
            if (!hooks.skyMaterialIsLoaded || hooks.skyMaterialIsLoaded(material))
                ++loaded;
        }
    return present ? static_cast<float>(loaded) / static_cast<float>(present) : 1.0f;
}

void EnvSkybox::SetVisible(bool visible) {
    // While disabled the call is dropped entirely, so m_visible keeps its earlier value.
    if (!m_enabled)
        return;
    m_visible = visible;
    const MapHooks& hooks = MapHooksGet();
    for (void* face : m_faces)
        if (face && hooks.skyModelSetVisible)
            hooks.skyModelSetVisible(face, visible);
}

void EnvSkybox::Release() {
    for (void*& face : m_faces)
        SkyRelease(&face);
    for (void*& material : m_pending)
        SkyRelease(&material);
    // The destructor calls this as well, so the flag prevents a second release of the shared
    // textures. They are the context's, hence the pointers are only cleared.
    if (m_initialized) {
        m_context->ReleaseSharedTextures();
        m_invalidTexture = m_transparentTexture = nullptr;
        m_initialized = false;
    }
}
