#pragma once
// The content kinds that are not cameras: models, overlays, lights and
// colours, sound, video, text, framing, post-processing, the colour filter
// and the timeline control track. Each is made by the kinds table's
// default factory; a host may replace any with ContentSetFactory.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"
#include "Engine/Cinema/CinContext.h"
#include "Engine/Cinema/CinSceneContent.h"
#include "Engine/Cinema/Content/CinContentRender.h"

class CVideo;

// The material file a video content draws its Y, cR, cB and A planes
// through (on samplers 0 to 3), which turns them into colour.
constexpr uint32_t CIN_VIDEO_MATERIAL_FILE = 2272;

class CGrFont;
class GrTexture;

namespace Cinema {

// The default factory of a kind that is not a camera; null for the layer
// marker and kinds outside the table, which get the base.
ContentFactory ContentKindFactory(unsigned kind);

// The shadow map's size for a resolution index; indices past the table
// (from a damaged file) read as its last entry.
uint32_t ModelShadowResolution(uint64_t index);

// The mean of the animation speed track over [from, to], sampled at steps
// of max((to - from) / 10, 0.1) seconds; the default speed without a track.
float ContentMeanValue(const CContent& content, unsigned trackType, float from, float to);

// The time a video has been held back at t: minus the time before t during
// which the visibility flag track read 0.
float VideoHeldTime(const CinTrackData* visibility, float t);

// Draws the run of models still waiting for the next model of their
// sequence (which did not draw this pass).
void ModelBatchFlush(unsigned pass);

// A track value rounded to a colour byte, 0 for anything not above 0.
uint8_t ContentByte(float value);

// What a model reads from the content named as one of its lights, whatever
// its kind: colours, directional and local lights.
class CLightHolder : public CContent {
public:
    using CContent::CContent;
    uint8_t m_rgb[3] = {255, 255, 255};
    float m_intensity = 0.5f;
    float m_angles[2] = {0, 0};  // pitch and yaw, radians
    float m_params[4] = {0, 45, 1.0f, 25};
    // The first or second point, as (x, z, -10000 - y) when converted.
    Coord3f Point(unsigned which, bool converted) const;

protected:
    // The colour bytes from tracks 7, 8, 9 and the intensity from track 15.
    void TakeColour();
};

class CModel final : public CContent, public IScriptTarget {
public:
    CModel(CSequence* sequence, const CinTrackGroupData* data) : CContent(sequence, data) {}
    ~CModel() override;
    bool Prepare() override;
    void Unload() override;
    void Seek(float time) override;
    void Trigger(unsigned trackType, const CinTriggerKeyData& key) override;
    void Apply(float previous, float current) override;
    void Render(unsigned pass) override;
    // Takes the model through loading and set-up as far as it can, so a
    // scene waiting for its contents gets there without frames.
    bool IsReady() override;

    void* GetModel() const { return m_model; }
    uint32_t GetShadowResolution() const { return m_shadowResolution; }
    // The placement the model takes at the current values.
    void Place(ModelPlacement* out) const;
    bool HasNamedLights() const { return m_namedLights; }
    // Draws the run of batched models that ends at this one.
    void DrawBatch(unsigned pass);
    // The script's face: placement offsets and factors, lights, species.
    void ScriptSetPosition(float x, float y, float z) override { m_scriptPosition = {x, y, z}; }
    void ScriptSetRotation(float degrees) override { m_scriptYaw = degrees; }
    void ScriptSetPitch(float degrees) override { m_scriptPitch = degrees; }
    void ScriptSetScale(float sx, float sy) override {
        (void)sy;
        m_scriptScale = sx;
    }
    void ScriptSetLight(uint64_t light, uint32_t index) override {
        if (index < 8)
            m_scriptLights[index] = light;
    }
    void ScriptSetSpecies(uint64_t species) override { m_scriptSpecies = species; }
    void ScriptSetAppearance(uint64_t value, uint64_t key1, uint64_t key2) override {
        m_scriptAppearance[0] = value, m_scriptAppearance[1] = key1, m_scriptAppearance[2] = key2;
    }
    // The script asks for the model again: a loaded one is let go, a host's
    // forgotten, and the next update prepares the content anew.
    void ScriptReload() override;
    // The host withdraws its actor model: a content showing it stops and
    // asks again on its next update.
    void ForgetActorModel(const void* model);
    // The voice a text content speaks through this model (0: none); the
    // text keeps it and lets it go. The model starts it once it is set up
    // and visible and the voice is loaded, or at once while it is hidden.
    void TakeVoice(uint64_t voice) {
        m_voice = voice;
        m_voiceStarted = false;
    }
    uint64_t GetVoice() const { return m_voice; }
    bool HasStartedVoice() const { return m_voiceStarted; }
    // The speaker's identity the host's voices are asked for: the
    // character token (0 for a model of a file).
    uint64_t GetIdentity() const { return GetProperty(52).value; }

private:
    void PlayKey(const CinTriggerKeyData& key, float offset);
    void StartVoice();
    void SetUp();
    void Advance();
    bool Hidden() const;
    float Opacity() const;
    // Whether this model leaves its batch to the next model drawn: neither
    // has named lights, this one does not end batches (property 16), and
    // the next is a visible model of the same opacity and field of view.
    bool DefersToNext(float opacity) const;
    // The colour or light content of the name; null for other kinds.
    const CLightHolder* LightNamed(uint64_t name) const;

    void* m_model = nullptr;
    bool m_empty = false;
    uint32_t m_state = 0;  // 0 not loaded, 1 loaded, 2 set up
    uint32_t m_hostFlags = 0;
    bool m_fromHost = false;
    bool m_actor = false;      // the host's answer to the actor query
    float m_actorScale = 1.0f;  // the scale the host stages its actor at
    bool m_namedLights = false;
    bool m_converted = false;  // property 44
    uint32_t m_shadowResolution = 512;
    uint64_t m_scriptLights[8] = {};
    uint64_t m_scriptSpecies = 0;
    uint64_t m_scriptAppearance[3] = {};
    Coord3f m_scriptPosition = {0, 0, 0};
    float m_scriptYaw = 0, m_scriptPitch = 0, m_scriptScale = 1.0f;
    Coord3f m_shadowDirection = {0, 0, 0};
    uint64_t m_voice = 0;
    bool m_voiceStarted = false;
};

class COverlay final : public CContent {
public:
    using CContent::CContent;
    ~COverlay() override;
    bool Prepare() override;
    void Unload() override;
    void Render(unsigned pass) override;
    // Ready once its textures have loaded.
    bool IsReady() override;
    unsigned GetTextureCount() const { return m_textureCount; }

private:
    COverlay* m_parent = nullptr;
    bool m_fullFrame = false;
    float m_w = 0, m_h = 0;  // in the picture's [-1, 1] units; 0: the unit
    void* m_textures[3] = {};
    unsigned m_textureCount = 0;
    bool m_loaded = false;
};

class CVideoContent final : public CContent {
public:
    using CContent::CContent;
    ~CVideoContent() override;
    bool Prepare() override;
    void Unload() override;
    void Start() override { m_pausedByScript = false; }
    void Pause() override { m_pausedByScript = true; }
    void Refresh() override;
    void Seek(float time) override;
    void Apply(float previous, float current) override;
    void Render(unsigned pass) override;
    bool IsReady() override;
    bool HasVideo() const { return m_video != nullptr; }

private:
    CVideo* m_video = nullptr;
    GrTexture* m_planes[4] = {};
    float m_h = 1.0f;
    bool m_pausedByScript = false;
    bool m_seekPending = false;
};

class CTextContent final : public CContent, public IScriptTarget {
public:
    using CContent::CContent;
    ~CTextContent() override;
    bool Prepare() override;
    void Stop() override;
    void Pause() override;
    void Resume() override;
    void Refresh() override { m_relayout = true; }
    void Trigger(unsigned trackType, const CinTriggerKeyData& key) override;
    void Render(unsigned pass) override;

    float GetSize() const { return m_size; }
    const TArray<char16_t*>& GetLines() const { return m_lines; }
    CContent* GetSpeaker() const { return m_speaker; }
    // The voice of the last key laid out (0: none).
    uint64_t GetVoice() const { return m_voice; }
    void ScriptStopVoice() override { ReleaseVoice(); }

private:
    void Layout(const CinTriggerKeyData& key, bool fromKey);
    // The host's voice of the text resource laid out, made and started (or
    // handed to the speaker, who starts it).
    void Speak(const CinTextResourceData& resource);
    void ReleaseVoice();
    TArray<char16_t*> m_lines;
    CContent* m_speaker = nullptr;
    CGrFont* m_font = nullptr;
    uint64_t m_fontName = 0;
    uint32_t m_textId = 0;  // the host's, fetched once
    float m_fontSize = 0;
    float m_size = 0.9f;
    uint32_t m_anchor = 0, m_alignH = 0, m_alignV = 0;
    uint32_t m_screenW = 0, m_screenH = 0;
    bool m_enabled = true;
    bool m_relayout = false;
    uint64_t m_voice = 0;
};

class CControl final : public CContent {
public:
    using CContent::CContent;
    bool Prepare() override;
    void Trigger(unsigned trackType, const CinTriggerKeyData& key) override;
    void Apply(float previous, float current) override;
    uint32_t GetWaitState() const { return m_wait; }

private:
    uint32_t m_wait = 0;
    uint64_t m_resume = 0;
    float m_remaining = 0;
};

}  // namespace Cinema
