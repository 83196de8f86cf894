/*
 * Turns the keyed values and properties of model and overlay contents into calls on the installed
 * renderer. A model goes from state 0 to 1 when Prepare gets a handle, and to 2 when the renderer
 * reports it ready and SetUp has joined, animated and placed it; Render does nothing before that.
 * Models not drawn with the host's world gather in one batch shared by the whole file, which the
 * last model of a run draws with its own light and shadow settings. Light contents are only looked
 * up by name while a model renders. Overlays load textures in Prepare and submit one quad per
 * Render.
 */
#include <cmath>

#include "Core/Basics/MathCommon.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Cinema/CinCamera.h"
#include "Engine/Cinema/CinContext.h"
#include "Engine/Cinema/CinScene.h"
#include "Engine/Cinema/CinScreen.h"
#include "Engine/Cinema/Content/CinContentKinds.h"

namespace Cinema {

namespace {

constexpr float DEG = MATH_PI / 180.0f;
constexpr uint32_t SHADOW_RESOLUTION[] = {512, 1024, 2048, 2048};
constexpr uint32_t MODEL_LOAD_FLAGS = 0x200040;

// Overrides nothing, so each call gets the interface's default answer: loads return null, and
// models then count as empty instead of waiting.
class CNullRender final : public IContentRender {};
CNullRender s_nullRender;
// Never null, so the contents call through it without a check.
IContentRender* s_render = &s_nullRender;

bool Flag(const CContent& content, uint8_t property) { return content.GetProperty(property).value != 0; }

// The material-constant set the highlight blink's colour goes to.
constexpr uint32_t HIGHLIGHT_CONSTANT_SET = 1;

// The run of models that render as one batch, at its last model.
struct PendingBatch {
    // The three arrays run in parallel, one entry per model at the same index, and are filled and
    // cleared together.
    TArray<void*> models;
    TArray<float> opacities;
    TArray<uint8_t> scenery;
    // The model added most recently, which draws the batch; null exactly when the arrays are
    // empty.
    CModel* last = nullptr;
};
PendingBatch s_batch;

}  // namespace

// Handles are not carried over: a content releases its model or textures through whichever
// renderer is installed at that time, so swap only while none are held.
void ContentSetRender(IContentRender* render) { s_render = render ? render : &s_nullRender; }
IContentRender* ContentRender() { return s_render; }

// Indices past the table take its last entry: 0 gives 512, 1 gives 1024, and 2, 3 or 7 give 2048.
uint32_t ModelShadowResolution(uint64_t index) {
    constexpr uint64_t last = sizeof(SHADOW_RESOLUTION) / sizeof(SHADOW_RESOLUTION[0]) - 1;
    const uint32_t size = SHADOW_RESOLUTION[index > last ? last : index];
    return size < 512 ? 512 : size;
}

// Averages evenly spaced samples of the curve, both ends included as far as rounding allows. From
// 0 to 2 the step is 0.2, about 11 samples; from 2 to 2.5 the 0.1 minimum applies, about 6. An
// empty or reversed span gives the value at its start, and a content without the track gives its
// plain value.
float ContentMeanValue(const CContent& content, unsigned trackType, float from, float to) {
    const CinTrackData* track = content.GetTrack(trackType);
    if (!track || !(to > from))
        return track ? EvaluateCurve(*track, from) : content.GetValue(trackType);
    const float step = std::fmax((to - from) / 10.0f, 0.1f);
    float sum = 0;
    unsigned count = 0;
    // The cap ends the loop when t is so large that adding the step no longer changes it. The
    // first sample is always taken, so the division below never meets a zero count.
    for (float t = from; t <= to && count < 1000; t += step, ++count)
        sum += EvaluateCurve(*track, t);
    return sum / static_cast<float>(count);
}

// Rounds to the nearest byte and clips: 127.5 gives 128, 300 gives 255. The negated test also
// sends NaN to 0, which a plain "value <= 0" would let through to the rounding.
uint8_t ContentByte(float value) {
    if (!(value > 0))
        return 0;
    return value >= 255 ? 255 : static_cast<uint8_t>(std::lround(value));
}

// Models read these copies and not the tracks, so a light's colour changes for them only when this
// has run.
void CLightHolder::TakeColour() {
    m_rgb[0] = ContentByte(GetValue(7)), m_rgb[1] = ContentByte(GetValue(8)), m_rgb[2] = ContentByte(GetValue(9));
    m_intensity = GetValue(15);
}

// Point 0 comes from values 24 to 26, the other from 54 to 56. Conversion swaps y and z and shifts
// the depth, so (1, 2, 3) becomes (1, 3, -10002). CModel::Place maps positions the same way, and
// the two must stay alike for lights to line up with models.
Coord3f CLightHolder::Point(unsigned which, bool converted) const {
    const unsigned base = which == 0 ? 24 : 54;
    const float x = GetValue(base), y = GetValue(base + 1), z = GetValue(base + 2);
    return converted ? Coord3f{x, z, -10000.0f - y} : Coord3f{x, y, z};
}

// Models.

CModel::~CModel() {
    // A later flush would call DrawBatch on the deleted model. The whole pending batch is dropped,
    // including other models waiting in it.
    if (s_batch.last == this) {
        s_batch.models.Clear(), s_batch.opacities.Clear(), s_batch.scenery.Clear();
        s_batch.last = nullptr;
    }
    Unload();
}

// DefersToNext only predicts that the next model will join. When that model returns before adding
// itself, for example because it is drawn with the host's world, the batch stays open until this
// draws it.
void ModelBatchFlush(unsigned pass) {
    if (s_batch.last)
        s_batch.last->DrawBatch(pass);
}

// Value 22 is a percentage: 50 with a content opacity of 0.5 gives 0.25.
float CModel::Opacity() const { return GetValue(22) / 100.0f * GetOpacity(); }

// True when the model drawn next is expected to carry on this batch, so drawing can wait for it.
// The batch is drawn with one model's settings, hence a model with named lights neither defers nor
// is deferred to.
bool CModel::DefersToNext(float opacity) const {
    if (m_namedLights || Flag(*this, 16) || !GetSequence())
        return false;
    // The next content drawn is the one before this in the array.
    const TArray<CContent*>& contents = GetSequence()->GetContents();
    unsigned index = 0;
    while (index < contents.Count() && contents[index] != this)
        ++index;
    // Index 0 is drawn last, so nothing follows it; an index equal to the count means this content
    // was not found.
    if (index == 0 || index >= contents.Count() || contents[index - 1]->GetKind() != CONTENT_MODEL)
        return false;
    // These tests repeat the early exits of Render, since a next model that skips itself would not
    // finish the batch. Opacity and value 13, the camera angle of converted models, must match
    // exactly.
    const auto* next = static_cast<const CModel*>(contents[index - 1]);
    return next->m_state == 2 && next->m_model && !next->m_namedLights && next->GetValue(0) != 0 &&
           !next->IsDisabled() && next->IsShown() && next->Opacity() == opacity &&
           next->GetValue(13) == GetValue(13);
}

// The settings at the top are read again on each call, but the model is obtained only once: a held
// handle or an earlier empty result returns early. An empty result is not reported as a failure.
bool CModel::Prepare() {
    m_converted = Flag(*this, 44);
    m_shadowResolution = ModelShadowResolution(GetProperty(49).value);
    // True when the key light (6), a directional slot (8 to 15) or a spot slot (71 to 73) has a
    // name, even if no content answers to it.
    m_namedLights = Flag(*this, 6);
    for (uint8_t p = 8; p <= 15; ++p)
        m_namedLights |= Flag(*this, p);
    for (uint8_t p = 71; p <= 73; ++p)
        m_namedLights |= Flag(*this, p);
    if (m_state != 0 || m_empty)
        return true;
    const CinPropertyData& path = GetProperty(38);
    const char16_t* pathText = GetPropertyPath(38);
    const uint64_t characterToken = GetProperty(52).value;
    CScene* scene = GetSequence() ? GetSequence()->GetScene() : nullptr;
    // Without a scene to ask, even a content with a character token falls through to the file
    // path.
    if (characterToken && scene) {
        // The species resource gives the model's keys in place of the
        // appearance properties.
        const uint64_t speciesName = m_scriptSpecies ? m_scriptSpecies : GetProperty(51).value;
        const CinSceneData* data = scene->GetData();
        const uint8_t zero[16] = {};
        const uint8_t* species = zero;
        // For these keys a property that is set wins over the script's value, the reverse of the
        // species name above, where the script wins. A matching species row then replaces both
        // key1 and key2.
        uint64_t key1 = GetProperty(43).value ? GetProperty(43).value : m_scriptAppearance[1];
        uint64_t key2 = GetProperty(53).value ? GetProperty(53).value : m_scriptAppearance[2];
        const uint64_t appearance = GetProperty(39).value ? GetProperty(39).value : m_scriptAppearance[0];
        for (uint32_t i = 0; data && i < data->resources.speciesResourceCount; ++i) {
            const CinSpeciesResourceData& r = data->resources.speciesResource[i];
            if (r.name == speciesName) {
                species = r.speciesId, key1 = r.modelId, key2 = r.modelVariant;
                break;
            }
        }
        // Set before the host is asked, so that Unload never releases what it returns.
        m_fromHost = true;
        // The host may stage a model of its own as this actor; else it
        // builds the character from the keys.
        void* actor = nullptr;
        float scale = 1.0f;
        if (scene->Notify()->QueryActorModel(scene, characterToken, &actor, &scale) && actor) {
            m_model = actor;
            m_actor = true;
            m_actorScale = scale > 0 ? scale : 1.0f;
            // Clear flags let the animation keys play on a staged actor; bit 0 would block them in
            // PlayKey and SetUp.
            m_hostFlags = 0;
        } else {
            m_model = scene->Notify()->BuildCharacterModel(scene, characterToken, species, appearance, key1, key2,
                                                            &m_hostFlags);
        }
    } else if (path.pathVal || GetProperty(38).value) {
        m_model = s_render->ModelLoad(pathText, path.value, MODEL_LOAD_FLAGS);
    }
    // The flag also stops Advance from trying the load again on each call.
    if (!m_model)
        m_empty = true;  // ready, draws nothing
    else
        m_state = 1;
    return true;
}

// Leaves m_empty as it is, so a content that found no model stays empty; ScriptReload and
// ForgetActorModel clear the flag to allow another try.
void CModel::Unload() {
    // A model the host built stays the host's.
    if (m_model && !m_fromHost)
        s_render->ModelRelease(m_model);
    m_model = nullptr;
    m_state = 0;
    m_fromHost = m_actor = false;
    m_actorScale = 1.0f;
}

// Only lets the model go; the next Advance prepares it again with the script's current species and
// appearance. A host model is hidden first, because Unload does not release it and it would stay
// visible.
void CModel::ScriptReload() {
    if (m_model && m_fromHost)
        s_render->ModelShow(m_model, false);
    Unload();
    m_empty = false;
}

// Acts only when this content shows that very actor. The handle must still be valid, since the
// model is hidden before it is dropped. The next Advance asks the host again.
void CModel::ForgetActorModel(const void* model) {
    if (!m_actor || m_model != model)
        return;
    s_render->ModelShow(m_model, false);
    Unload();
    m_empty = false;
}

// Null for name 0, for a name nothing answers to and for contents of other kinds, so callers treat
// all three as no light.
const CLightHolder* CModel::LightNamed(uint64_t name) const {
    CContent* found = name && GetSequence() ? GetSequence()->FindContent(name) : nullptr;
    if (!found)
        return nullptr;
    const uint32_t kind = found->GetKind();
    if (kind != CONTENT_COLOR && kind != CONTENT_DIRECTIONAL_LIGHT && kind != CONTENT_POINT_LIGHT)
        return nullptr;
    return dynamic_cast<const CLightHolder*>(found);
}

// Opacity is left out, unlike in Render: a fully transparent model is not hidden here and goes on
// animating.
bool CModel::Hidden() const { return GetValue(0) == 0 || IsDisabled() || !IsShown(); }

void CModel::PlayKey(const CinTriggerKeyData& key, float offset) {
    if (!m_model || (m_hostFlags & 1))
        return;
    ModelAnimation animation = {};
    animation.name = key.token1;
    // Without its own blend time a key blends over a quarter of a second.
    animation.blend = key.flags1 ? key.value1 : 0.25f;
    animation.ownLength = key.flags2 != 0;
    animation.loopLength = key.flags3 && key.value3 > 0 ? key.value3 : 0;
    animation.loop = key.flags4 != 0;
    animation.value2 = key.value2;
    animation.value4 = key.value4;
    animation.offset = offset;
    s_render->ModelPlay(m_model, animation);
}

void CModel::Trigger(unsigned trackType, const CinTriggerKeyData& key) {
    if (trackType == 3)
        PlayKey(key, 0);
}

// Restores the animation as if it had played up to this time. With the key at 1 s, a seek to 3 s
// and a mean speed of 1.5, it starts 2 * 1.5 = 3 seconds in.
void CModel::Seek(float time) {
    const CinTriggerKeyData* key = FindKey(time, 3);
    if (key) {
        // Time into the key runs at the animation speed of that span.
        const float elapsed = time - key->time;
        PlayKey(*key, ContentMeanValue(*this, 2, key->time, time) * elapsed);
    }
    // With everything stopped, the model holds the pose it was moved to.
    if (m_model && GetSequence() && GetSequence()->GetScene()->AreAllStopped())
        s_render->ModelSetSpeed(m_model, 0);
}

void CModel::SetUp() {
    CScreen* screen = CinemaContextGet()->GetScreen();
    void* host = screen ? screen->GetHostScene() : nullptr;
    // Converted models get no host scene and go through the batch; the others join the host's when
    // there is one. Render makes the same choice and must agree with this.
    s_render->ModelJoinScene(m_model, host && !m_converted ? host : nullptr);
    // A start animation replaces the trigger track's key and is held at speed 0 until Apply sets
    // the speed.
    const uint64_t start = GetProperty(40).value;
    if (!start) {
        Seek(static_cast<float>(GetSequence() ? GetSequence()->GetTime() : 0.0));
    } else if (!(m_hostFlags & 1)) {
        ModelAnimation animation = {};
        animation.name = start;
        s_render->ModelPlay(m_model, animation);
        s_render->ModelSetSpeed(m_model, 0);
    }
    ModelPlacement placement;
    Place(&placement);
    s_render->ModelPlace(m_model, placement);
    m_state = 2;
}

// The second test runs in the same call, so a model that is ready at once goes from state 0 to 2
// in one step.
void CModel::Advance() {
    if (m_state == 0 && !m_empty)
        Prepare();
    if (m_state == 1 && s_render->ModelIsReady(m_model))
        SetUp();
}

// Asking also drives the loading forward. An empty model counts as ready, so it holds nothing up.
bool CModel::IsReady() {
    Advance();
    return m_state == 2 || m_empty;
}

void CModel::StartVoice() {
    if (!m_voice || m_voiceStarted)
        return;
    // Visible, it waits for its set-up and the voice's line; hidden, it
    // speaks at once.
    if (!Hidden() && ((m_state != 2 && !m_empty) || !s_render->VoiceIsLoaded(m_voice)))
        return;
    m_voiceStarted = true;
    s_render->VoiceStart(m_voice);
}

void CModel::Apply(float previous, float current) {
    (void)previous, (void)current;
    // Advancing first lets a model set up in this call also start its voice in it. The voice comes
    // before the state test because an empty model can still speak.
    Advance();
    StartVoice();
    if (m_state != 2)
        return;
    CSequence* sequence = GetSequence();
    // Stays 0, which freezes the animation, for a hidden model and for a stopped sequence.
    // Property 33 keeps the animation running through a pause, but not at time 0.
    float speed = 0;
    if (!Hidden() && sequence) {
        const bool pausedPartWay = sequence->GetClock().Rate() == 0 && sequence->GetTime() != 0;
        if (sequence->IsRunning() || (pausedPartWay && Flag(*this, 33)))
            speed = GetValue(2);
    }
    s_render->ModelSetSpeed(m_model, speed);
}

// The mode properties say how script values combine with the keyed ones: 0 ignores them and 2
// replaces the keyed value. Mode 1 adds for position and yaw but multiplies for pitch and scale,
// so yaw 30 with script 15 gives 45, and pitch 10 with script 0.5 gives 5.
void CModel::Place(ModelPlacement* out) const {
    const uint64_t positionMode = GetProperty(56).value;
    if (positionMode == 2) {
        out->position = m_scriptPosition;
    } else {
        out->position = m_converted ? Coord3f{GetValue(24), GetValue(26), -10000.0f - GetValue(25)}
                                    : Coord3f{GetValue(24), GetValue(25), GetValue(26)};
        // Added after the conversion, so the script's offset is in the converted axes.
        if (positionMode == 1)
            out->position = out->position + m_scriptPosition;
    }
    const uint64_t yawMode = GetProperty(57).value, pitchMode = GetProperty(55).value;
    float yaw = GetValue(29);
    yaw = yawMode == 1 ? yaw + m_scriptYaw : yawMode == 2 ? m_scriptYaw : yaw;
    float pitch = GetValue(27);
    pitch = pitchMode == 1 ? pitch * m_scriptPitch : pitchMode == 2 ? m_scriptPitch : pitch;
    out->yaw = yaw * DEG;
    out->pitch = pitch * DEG;
    out->roll = GetValue(28) * DEG;
    float scale = GetValue(30);
    // A script scale this small counts as not set, so it cannot shrink the model to nothing.
    if (m_scriptScale > 1e-5f) {
        const uint64_t scaleMode = GetProperty(58).value;
        scale = scaleMode == 1 ? scale * m_scriptScale : scaleMode == 2 ? m_scriptScale : scale;
    }
    // The host's actor scale applies in each mode: keyed 2, script 1.5 in mode 1 and actor 0.9
    // give 2.7.
    out->scale = scale * m_actorScale;
}

void CModel::Render(unsigned pass) {
    if (m_state != 2 || !m_model)
        return;
    const float opacity = Opacity();
    // Hiding is needed, not just returning: a model joined to the host's scene is drawn with the
    // world and not by this method.
    if (GetValue(0) == 0 || IsDisabled() || opacity < 1e-6f || !IsShown()) {
        s_render->ModelShow(m_model, false);
        return;
    }
    ModelPlacement placement;
    Place(&placement);
    s_render->ModelPlace(m_model, placement);
    s_render->ModelShow(m_model, true);
    uint32_t highlight = 0;
    if (GetHighlight(&highlight)) {
        // Only the lowest byte of the highlight counts and it fills all three channels, so the
        // blink is grey. It replaces the tint call that carries the model's opacity.
        const float c = static_cast<float>(highlight & 0xFF) / 255.0f;
        const float tint[4] = {c, c, c, 0.5f};
        s_render->ModelTint(m_model, HIGHLIGHT_CONSTANT_SET, tint);
    } else {
        const float tint[4] = {GetValue(9) / 255.0f, GetValue(8) / 255.0f, GetValue(7) / 255.0f, opacity};
        s_render->ModelTint(m_model, static_cast<uint32_t>(GetProperty(36).value), tint);
    }

    // Directional lights: the script's name for a slot, else the property's.
    ModelLight lights[8];
    unsigned count = 0;
    // Cleared on each render, so a slot 0 without a light leaves no old direction behind;
    // DrawBatch then draws no shadow.
    m_shadowDirection = {0, 0, 0};
    for (unsigned i = 0; i < 8; ++i) {
        const uint64_t name = m_scriptLights[i] ? m_scriptLights[i] : GetProperty(static_cast<uint8_t>(8 + i)).value;
        const CLightHolder* light = LightNamed(name);
        if (!light)
            continue;
        // Intensity 50 is full strength, so 100 doubles the colour. A disabled light still takes
        // an entry, in black, and in slot 0 still sets the shadow direction.
        const float intensity = light->IsDisabled() ? 0 : light->m_intensity / 50.0f;
        ModelLight& out = lights[count++];
        for (int c = 0; c < 3; ++c)
            out.color[c] = light->m_rgb[c] / 255.0f * intensity;
        AnglesToAxes(light->m_angles[1], light->m_angles[0], 0, &out.direction, nullptr, nullptr);
        if (i == 0)
            m_shadowDirection = out.direction;
    }
    ModelSpotLight spots[3];
    unsigned spotCount = 0;
    for (uint8_t p = 71; p <= 73; ++p) {
        const CLightHolder* light = LightNamed(GetProperty(p).value);
        if (!light)
            continue;
        ModelSpotLight& spot = spots[spotCount];
        spot.position = light->Point(0, m_converted);
        spot.target = light->Point(1, m_converted);
        const float dx = spot.target.x - spot.position.x, dy = spot.target.y - spot.position.y,
                    dz = spot.target.z - spot.position.z;
        // Coinciding points give the spot no direction. The count has not moved yet, so the next
        // spot overwrites this entry.
        if (dx * dx + dy * dy + dz * dz < 1e-12f)
            continue;
        for (int c = 0; c < 3; ++c)
            spot.color[c] = light->m_rgb[c] / 255.0f * light->m_intensity / 50.0f;
        spot.angles[0] = light->m_params[0], spot.angles[1] = light->m_params[1];
        spot.range[0] = light->m_params[2], spot.range[1] = light->m_params[3];
        ++spotCount;
    }
    s_render->ModelSetLights(m_model, lights, count, spots, spotCount);

    // Colour constants: properties 28 and 29 number them, 30 and 31 name the
    // colour contents that fill them.
    for (uint8_t i = 0; i < 2; ++i) {
        const CLightHolder* colour = LightNamed(GetProperty(static_cast<uint8_t>(30 + i)).value);
        if (!colour || colour->GetKind() != CONTENT_COLOR)
            continue;
        // Here 100 is full strength, not 50 as for lights. The channels go in reverse order, as in
        // the tint above, and the fourth component is not scaled.
        const float scale = colour->m_intensity / 100.0f;
        const float value[4] = {colour->m_rgb[2] / 255.0f * scale, colour->m_rgb[1] / 255.0f * scale,
                                colour->m_rgb[0] / 255.0f * scale, colour->m_angles[0]};
        s_render->ModelSetConstant(m_model, static_cast<uint32_t>(GetProperty(static_cast<uint8_t>(28 + i)).value),
                                   value);
    }

    CScreen* screen = CinemaContextGet()->GetScreen();
    if (screen) {
        if (m_converted)
            screen->SetDefaultCamera(GetValue(13) * DEG);
        else
            screen->SetupCamera(2.4f, 10000.0f);
    }
    if (screen && screen->GetHostScene() && !m_converted)
        return;  // drawn with the world

    // Render order decides the batches: each model appends itself, and the first one that cannot
    // defer draws them all.
    s_batch.models.Add(m_model);
    s_batch.opacities.Add(opacity);
    s_batch.scenery.Add(m_fromHost ? 0 : 1);
    s_batch.last = this;
    if (!DefersToNext(opacity))
        DrawBatch(pass);
}

// Runs on the last model of the batch, whose key light, shadow and property 17 apply to all of
// them. The batch points into the shared arrays, so they are cleared only after the renderer
// returns.
void CModel::DrawBatch(unsigned pass) {
    ModelBatch batch = {};
    batch.models = s_batch.models.Data();
    batch.opacities = s_batch.opacities.Data();
    batch.scenery = s_batch.scenery.Data();
    batch.count = s_batch.models.Count();
    if (m_namedLights) {
        const CLightHolder* key = LightNamed(GetProperty(6).value);
        if (key) {
            for (int c = 0; c < 3; ++c)
                batch.keyColor[c] = key->m_rgb[c] / 255.0f * key->m_intensity / 50.0f;
            batch.keyColor[3] = 1;
            AnglesToAxes(key->m_angles[1], key->m_angles[0], 0, &batch.keyDirection, nullptr, nullptr);
        } else {
            // Used when other lights are named but the key light is not found. With no named
            // lights at all, the key colour stays zero.
            batch.keyColor[0] = batch.keyColor[1] = batch.keyColor[2] = batch.keyColor[3] = 2;
            AnglesToAxes(30 * DEG, 50 * DEG, 0, &batch.keyDirection, nullptr, nullptr);
        }
    }
    // The direction comes from this model's slot 0 light in its latest Render, so property 46
    // alone gives no shadow.
    const bool shadowed = Flag(*this, 46) && (m_shadowDirection.x != 0 || m_shadowDirection.y != 0 ||
                                              m_shadowDirection.z != 0);
    batch.shadow.on = shadowed;
    batch.shadow.resolution = m_shadowResolution;
    batch.shadow.percent = static_cast<float>(GetProperty(48).value) / 100.0f;
    batch.shadow.value45 = static_cast<float>(GetProperty(45).value);
    batch.shadow.value47 = static_cast<float>(GetProperty(47).value);
    batch.opaquePostProcess = pass == 0 && !Flag(*this, 17);
    s_render->ModelDrawBatch(batch);
    s_batch.models.Clear(), s_batch.opacities.Clear(), s_batch.scenery.Clear();
    s_batch.last = nullptr;
}

// Overlays.

COverlay::~COverlay() { Unload(); }

bool COverlay::Prepare() {
    m_fullFrame = Flag(*this, 26);
    // Width and height as percentages of the picture.
    m_w = static_cast<float>(GetProperty(21).value) / 50.0f;
    m_h = static_cast<float>(GetProperty(22).value) / 50.0f;
    // Keeps a repeated Prepare from loading the textures twice; the sizes and the parent are still
    // refreshed.
    if (!m_loaded) {
        m_loaded = true;
        for (uint8_t p = 23; p <= 25; ++p) {
            const char16_t* path = GetPropertyPath(p);
            if (path && *path)
                if (void* texture = s_render->TextureLoad(path))
                    m_textures[m_textureCount++] = texture;
        }
    }
    // Refusing itself keeps an overlay from applying its own values twice. The parent is not
    // owned, yet Render reads it, so it must outlive this link.
    const uint64_t parent = GetProperty(60).value;
    CContent* found = parent && GetSequence() ? GetSequence()->FindContent(parent) : nullptr;
    m_parent = found && found != this && found->GetKind() == CONTENT_OVERLAY ? static_cast<COverlay*>(found) : nullptr;
    return true;
}

void COverlay::Unload() {
    for (unsigned i = 0; i < m_textureCount; ++i)
        s_render->TextureRelease(m_textures[i]);
    // The zero count keeps the destructor from releasing the textures again, and the cleared flag
    // lets a later Prepare reload them.
    m_textureCount = 0;
    m_loaded = false;
}

// An overlay without textures is ready at once.
bool COverlay::IsReady() {
    for (unsigned i = 0; i < m_textureCount; ++i)
        if (!s_render->TextureIsReady(m_textures[i]))
            return false;
    return true;
}

void COverlay::Render(unsigned pass) {
    if (GetValue(0) == 0 || IsDisabled() || !IsShown())
        return;
    ContentQuad quad = {};
    quad.task = "CinRenderModels";
    quad.textures = m_textures;
    quad.textureCount = m_textureCount;
    quad.w = m_w, quad.h = m_h;
    // The texture coordinates' offset, turn and scale, when any is not
    // the identity's.
    quad.uvOffset[0] = GetValue(41), quad.uvOffset[1] = GetValue(42);
    quad.uvRotation = GetValue(43) * DEG;
    quad.uvScale[0] = GetValue(44), quad.uvScale[1] = GetValue(45);
    quad.uvTransform = quad.uvOffset[0] != 0 || quad.uvOffset[1] != 0 || quad.uvRotation != 0 ||
                       quad.uvScale[0] != 1 || quad.uvScale[1] != 1;
    quad.fullFrame = m_fullFrame;
    quad.pass = pass;
    quad.x = GetValue(24), quad.y = GetValue(25);
    quad.rotation = GetValue(1);
    quad.sx = GetValue(31), quad.sy = GetValue(32);
    float alpha = GetValue(22) / 100.0f * GetOpacity();
    float brightness = GetValue(16) / 100.0f * GetFadeSecondary().Value();
    if (m_parent) {
        // Added in degrees, before the conversion below. The parent's position is not inherited.
        quad.rotation += m_parent->GetValue(1);
        const float pass59 = static_cast<float>(GetProperty(59).value) / 100.0f;
        // Property 59 is the share of the parent's scale that is passed on: a parent at 1.5 with
        // 50 percent gives 1.25, and 0 percent gives 1. The parent's value 31 serves both axes.
        const float parentScale = 1.0f + (m_parent->GetValue(31) - 1.0f) * pass59;
        quad.sx *= parentScale, quad.sy *= parentScale;
        if (Flag(*this, 67))
            alpha *= m_parent->GetValue(22) / 100.0f * m_parent->GetOpacity();
        if (Flag(*this, 66))
            brightness *= m_parent->GetValue(16) / 100.0f * m_parent->GetFadeSecondary().Value();
    }
    // Drops quads with no visible size or absurdly far away, tested after the parent's scale is
    // applied. Full-frame quads skip the test.
    if (!m_fullFrame && (std::fabs(quad.sx) < 1e-6f || std::fabs(quad.sy) < 1e-6f || std::fabs(quad.x) > 1e6f ||
                         std::fabs(quad.y) > 1e6f))
        return;
    quad.rotation *= DEG;
    // Packed as alpha, red, green, blue from the top byte, each clipped by ContentByte: alpha 0.5
    // becomes 127.5 and then 128. Brightness goes separately and is not clipped.
    quad.argb = uint32_t{ContentByte(alpha * 255)} << 24 | uint32_t{ContentByte(GetValue(17))} << 16 |
                uint32_t{ContentByte(GetValue(18))} << 8 | ContentByte(GetValue(19));
    quad.brightness = brightness;
    s_render->QuadDraw(quad);
}

}  // namespace Cinema
