#pragma once
// What the cinema contents hand to the model runtime, the audio engine and
// the drawing side. The cinema library reaches none of them directly: the
// view that plays cinematics installs a renderer, and without one every
// operation answers "nothing there", so a cinematic still plays its
// timeline, cameras and framing with no model, sound or video.

#include <cstdint>

#include "Core/Basics/MathTypes.h"

class CGrFont;

namespace Cinema {

struct ModelPlacement {
    Coord3f position;
    float yaw, pitch, roll;  // radians
    float scale;
};

// One play call of a model's animation key.
struct ModelAnimation {
    uint64_t name;      // 0: the default animation
    float blend;        // seconds
    bool ownLength;     // read the animation's own length from the model
    float loopLength;   // 0: none
    bool loop;
    float value2, value4;
    float offset;       // seconds into the animation
};

struct ModelLight {
    float color[3];     // already scaled by the intensity
    Coord3f direction;  // from the light
};

struct ModelSpotLight {
    float color[3];
    Coord3f position, target;
    float angles[2];  // degrees
    float range[2];
};

struct ModelShadow {
    bool on;
    uint32_t resolution;  // the shadow map's size
    float percent;        // property 48 / 100
    float value45, value47;
};

// A model batch: the models that render together, their key light and
// shadow.
struct ModelBatch {
    void* const* models;
    const float* opacities;
    // Per model, 1 for the sequence's own scenery (a model it loads from a
    // file: a backdrop, a floor) and 0 for the host's characters; null
    // when unknown (all characters).
    const uint8_t* scenery;
    unsigned count;
    float keyColor[4];
    Coord3f keyDirection;
    ModelShadow shadow;
    bool opaquePostProcess;  // drawn through the post-processing targets
};

// A textured quad: x and y in [-1, 1] over the frame when full-frame, else
// in the picture's frame.
struct ContentQuad {
    uint32_t material;
    void* const* textures;
    unsigned textureCount;
    uint32_t argb;
    float brightness;
    bool fullFrame;
    float x, y, rotation, sx, sy, w, h;
    unsigned pass;
    // The graphics perf task the draw is counted in, or null.
    const char* task;
    // Video: the material-constant preset (0 to 3) of the stream's open
    // flag 0x10 (2 and 3) and its alpha plane (1 and 3).
    unsigned preset;
    // The texture coordinates moved, turned (radians) and scaled about the
    // texture's centre.
    bool uvTransform;
    float uvOffset[2], uvRotation, uvScale[2];
};

struct TextLine {
    const char16_t* text;
    CGrFont* font;
    float x, y, scaleX, scaleY, rotation;
    uint32_t argb;
    uint32_t anchor, alignH, alignV;
};

class IContentRender {
public:
    // Models.
    virtual void* ModelLoad(const char16_t* path, uint64_t fileName, uint32_t loadFlags) {
        (void)path, (void)fileName, (void)loadFlags;
        return nullptr;
    }
    virtual bool ModelIsReady(void* model) {
        (void)model;
        return true;
    }
    virtual void ModelRelease(void* model) { (void)model; }
    virtual void ModelJoinScene(void* model, void* hostScene) { (void)model, (void)hostScene; }
    virtual void ModelPlay(void* model, const ModelAnimation& animation) { (void)model, (void)animation; }
    virtual void ModelSetSpeed(void* model, float speed) { (void)model, (void)speed; }
    virtual void ModelShow(void* model, bool shown) { (void)model, (void)shown; }
    virtual void ModelPlace(void* model, const ModelPlacement& placement) { (void)model, (void)placement; }
    virtual void ModelTint(void* model, uint32_t constantSet, const float rgba[4]) {
        (void)model, (void)constantSet, (void)rgba;
    }
    // A material constant of every render item of the model.
    virtual void ModelSetConstant(void* model, uint32_t number, const float value[4]) {
        (void)model, (void)number, (void)value;
    }
    virtual void ModelSetLights(void* model, const ModelLight* lights, unsigned count, const ModelSpotLight* spots,
                                unsigned spotCount) {
        (void)model, (void)lights, (void)count, (void)spots, (void)spotCount;
    }
    virtual void ModelDrawBatch(const ModelBatch& batch) { (void)batch; }
    // Quads (overlays, the colour filter, video).
    virtual void QuadDraw(const ContentQuad& quad) { (void)quad; }
    // Textures of the archive for quads; null is no texture, which is
    // ready.
    virtual void* TextureLoad(const char16_t* path) {
        (void)path;
        return nullptr;
    }
    virtual bool TextureIsReady(void* texture) {
        (void)texture;
        return true;
    }
    virtual void TextureRelease(void* texture) { (void)texture; }
    // Texts.
    virtual CGrFont* FontFind(uint64_t name, float* size) {
        (void)name;
        *size = 0;
        return nullptr;
    }
    virtual void TextDraw(const TextLine& line) { (void)line; }
    // Sound events and voices; 0 is no handle.
    virtual uint64_t SoundCreate(uint64_t name) {
        (void)name;
        return 0;
    }
    virtual void SoundSetVolume(uint64_t sound, float volume) { (void)sound, (void)volume; }
    virtual void SoundRelease(uint64_t sound) { (void)sound; }
    virtual float AudioVolume() { return 1.0f; }
    // Voices: a voice-over line made, not yet started, for a speaker (the
    // preferred line when the audio has it, else the voice's own); 0 when
    // none can be made. A handle the renderer did not make, or let go of
    // already, is ignored.
    virtual uint64_t VoiceCreate(uint32_t voiceId, uint32_t preferredId, uint64_t speaker) {
        (void)voiceId, (void)preferredId, (void)speaker;
        return 0;
    }
    // Its line is loaded (or failed to load: it will never sound).
    virtual bool VoiceIsLoaded(uint64_t voice) {
        (void)voice;
        return true;
    }
    virtual void VoiceStart(uint64_t voice) { (void)voice; }
    virtual void VoicePause(uint64_t voice, bool paused) { (void)voice, (void)paused; }
    // Stops the voice and lets it go.
    virtual void VoiceRelease(uint64_t voice) { (void)voice; }
    // Music streams from a file; 0 is no stream.
    virtual uint64_t MusicCreate(const char16_t* path) {
        (void)path;
        return 0;
    }
    virtual bool MusicIsReady(uint64_t music) {
        (void)music;
        return true;
    }
    virtual void MusicPlay(uint64_t music) { (void)music; }
    virtual void MusicPause(uint64_t music, bool paused) { (void)music, (void)paused; }
    virtual bool MusicIsPaused(uint64_t music) {
        (void)music;
        return false;
    }
    virtual void MusicSetMuted(uint64_t music, bool muted) { (void)music, (void)muted; }
    virtual void MusicSetParameter(uint64_t music, uint64_t name, float value, uint32_t flags) {
        (void)music, (void)name, (void)value, (void)flags;
    }
    virtual void MusicRelease(uint64_t music) { (void)music; }
    // The sequence's environment map, bound for the first pass; null
    // unbinds it.
    virtual void EnvironmentMapBind(const char16_t* path) { (void)path; }
    // Post-processing: the cinematic's parameter blocks.
    virtual void PostProcessSet(const float* values, unsigned count) { (void)values, (void)count; }
    // The post-processing manager's feature flags.
    virtual bool PostProcessHasFlags(uint32_t bits) {
        (void)bits;
        return false;
    }
    virtual void PostProcessSetFlags(uint32_t bits) { (void)bits; }
    virtual void PostProcessClearFlags(uint32_t bits) { (void)bits; }
    // Fades the post-processing in or out over the seconds.
    virtual void PostProcessFade(bool in, float seconds) { (void)in, (void)seconds; }
    // Zeroes the parameter blocks a cinematic sets, at its start and end.
    virtual void PostProcessResetBlocks() {}
    // One frame of the post-processing manager's parameters.
    virtual void PostProcessAdvance(float seconds) { (void)seconds; }
    // The context starts drawing a pass.
    virtual void PassBegin(unsigned pass) { (void)pass; }
    // A global shader constant of the device.
    virtual void ShaderConstantSet(uint32_t token, const float value[4]) { (void)token, (void)value; }

protected:
    ~IContentRender() = default;
};

// Null restores the renderer that draws and plays nothing.
void ContentSetRender(IContentRender* render);
IContentRender* ContentRender();

}  // namespace Cinema
