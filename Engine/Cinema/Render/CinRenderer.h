#pragma once
// The renderer the cinema contents draw and play through: models are the
// model runtime's instances in the cinema's own render scene (or the host's
// scene), quads, bars and texts go through the 2D renderer over the
// active device, fonts come from the font catalogue and the environment
// map is a texture of the archive bound for the first pass. Quads and bars
// are quads in a solid colour, texts the font's text models, all
// drawn at once in the contents' order.
//
// Install makes it the contents' renderer and gives the screen its
// measure (the device's width and height metrics) and its bars; it starts
// the post-processing manager when nothing runs it yet, and Uninstall
// stops it again. Quads, bars and texts draw under a projection of the
// frame's pixels.
// Client context thread.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Engine/Cinema/CinScreen.h"
#include "Engine/Cinema/Content/CinContentRender.h"

struct GrModel;
class GrMaterial;
class GrTexture;
class CGrHandle;
class IModel;
struct GrCamera;

namespace Cinema {

// What the last pass drew, for the tool's and the tests' lines.
struct RenderCounts {
    unsigned quads, texts, bars, batches, models;
    unsigned videos;  // quads drawn through a video's material
};

class CRenderer final : public IContentRender {
public:
    CRenderer();
    ~CRenderer();
    CRenderer(const CRenderer&) = delete;
    CRenderer& operator=(const CRenderer&) = delete;

    void Install();
    // Puts the renderer that draws nothing back, when this one is installed.
    void Uninstall();
    bool IsInstalled() const;
    // One pass of the cinema context; the context's own Render draws
    // through the installed renderer alike.
    void Render(unsigned pass);
    // The context starts a pass: the last pass's draws are let go.
    void PassBegin(unsigned pass) override;
    const RenderCounts& GetCounts() const { return m_counts; }
    // The cinema's own render scene (a GrScene), where models without a
    // host scene go.
    void* GetScene();

    // The model runtime's instance behind a model this renderer loaded.
    static IModel* ModelInstance(void* model);
    // Models.
    void* ModelLoad(const char16_t* path, uint64_t fileName, uint32_t loadFlags) override;
    // A model made elsewhere (a composited character's) as one of this
    // renderer's, with a reference of its own; released like a loaded one.
    void* ModelAdopt(IModel* model);
    bool ModelIsReady(void* model) override;
    void ModelRelease(void* model) override;
    void ModelJoinScene(void* model, void* hostScene) override;
    void ModelPlay(void* model, const ModelAnimation& animation) override;
    void ModelSetSpeed(void* model, float speed) override;
    void ModelShow(void* model, bool shown) override;
    void ModelPlace(void* model, const ModelPlacement& placement) override;
    void ModelTint(void* model, uint32_t constantSet, const float rgba[4]) override;
    void ModelSetConstant(void* model, uint32_t number, const float value[4]) override;
    void ModelSetLights(void* model, const ModelLight* lights, unsigned count, const ModelSpotLight* spots,
                        unsigned spotCount) override;
    void ModelDrawBatch(const ModelBatch& batch) override;
    // Quads, bars and texts.
    void QuadDraw(const ContentQuad& quad) override;
    void* TextureLoad(const char16_t* path) override;
    bool TextureIsReady(void* texture) override;
    void TextureRelease(void* texture) override;
    void BarsDraw(const ScreenBar* bars, unsigned count, uint32_t argb, float aspect);
    CGrFont* FontFind(uint64_t name, float* size) override;
    void TextDraw(const TextLine& line) override;
    void EnvironmentMapBind(const char16_t* path) override;
    // Post-processing through the post-processing manager.
    void PostProcessSet(const float* values, unsigned count) override;
    bool PostProcessHasFlags(uint32_t bits) override;
    void PostProcessSetFlags(uint32_t bits) override;
    void PostProcessClearFlags(uint32_t bits) override;
    void PostProcessFade(bool in, float seconds) override;
    void PostProcessResetBlocks() override;
    void PostProcessAdvance(float seconds) override;
    void ShaderConstantSet(uint32_t token, const float value[4]) override;
    // The audio engine's current volume (0 while it is muted; 1 while it
    // does not run), which videos play at.
    float AudioVolume() override;
    // Music: each stream is an audio script the engine plays from the
    // file the content names (its metasounds say what it plays and in which
    // category), created only while the audio engine runs; a content's
    // parameters are the script's properties, its mute the script's
    // inherited volume.
    uint64_t MusicCreate(const char16_t* path) override;
    // Sound events: the audio settings' script of the event's name, an
    // instance of its own for each event that plays the script's sound of
    // that name, its volume the script's inherited volume; made only while
    // the audio engine runs. Released, the instance stops.
    uint64_t SoundCreate(uint64_t name) override;
    void SoundSetVolume(uint64_t sound, float volume) override;
    void SoundRelease(uint64_t sound) override;
    // Voices: voice-over instances of the audio engine (its bank script
    // plays the line from the voice banks, loading the line's bank), made
    // only while the engine runs. The speaker's identity places nothing:
    // the line plays in no emitter.
    uint64_t VoiceCreate(uint32_t voiceId, uint32_t preferredId, uint64_t speaker) override;
    bool VoiceIsLoaded(uint64_t voice) override;
    void VoiceStart(uint64_t voice) override;
    void VoicePause(uint64_t voice, bool paused) override;
    void VoiceRelease(uint64_t voice) override;
    bool MusicIsReady(uint64_t music) override;
    void MusicPlay(uint64_t music) override;
    void MusicPause(uint64_t music, bool paused) override;
    bool MusicIsPaused(uint64_t music) override;
    void MusicSetMuted(uint64_t music, bool muted) override;
    void MusicSetParameter(uint64_t music, uint64_t name, float value, uint32_t flags) override;
    void MusicRelease(uint64_t music) override;
    // Whether installing started the post-processing manager (it stops
    // it again when uninstalled).
    bool StartedPostProcess() const { return m_startedPostProcess; }
    // The scenery kept between frames (a screen whose backdrop and floor
    // stand still while only its characters move, drawn first on the
    // device's own target after its clear): while on, a pass's model
    // batches are held until the pass ends; the scenery's models are then
    // drawn into a colour and depth target of the frame's size, which is
    // copied into the frame (colour and depth) on this and later frames
    // while what the scenery is drawn with holds: the camera, the frame's
    // size, the device (a reset), the global shader constants (time of
    // day, lights), the scenery's models, their placement, opacity and key
    // light, and no texture still loading. The characters draw over the
    // copy. Off, or where the device cannot keep it (multisampling, no
    // depth textures), every model draws each frame.
    void KeepScenery(bool on);
    bool IsKeepingScenery() const { return m_keepScenery; }
    // How many times the kept scenery has been drawn.
    unsigned SceneryDraws() const { return m_sceneryDraws; }

private:
    struct Font {
        CGrFont* font;
        float size;
    };
    // The white material of quads and bars, made once a device is there;
    // null without one.
    GrMaterial* Solid();
    void Draw(GrModel* model);
    void ReleaseDrawn();
    // The render models of a batch, drawn with the cinema camera.
    void DrawRenderModels(GrModel* const* renders, const float* opacities, const uint8_t* scenery, unsigned count,
                          const ModelBatch& batch);
    // The cinema camera set up (and put back) around the model draws.
    bool BeginModelDraws();
    void EndModelDraws();
    void QueueModel(GrModel* render, float opacity, const float keyColor[4], const Coord3f& keyDirection);
    // The held batches drawn at the end of a pass (KeepScenery).
    void DrawHeld();
    bool SceneryTargets(const uint32_t size[2]);
    uint64_t ScenerySignature(const uint32_t size[2]);
    void ReleaseScenery();
    // The image material over a texture, made once per texture.
    GrMaterial* TextureMaterial(GrTexture* texture);
    // The archive's material file over a quad's textures (a video's planes),
    // made once per first texture and let go when no quad drew it for a
    // few frames; null while there is no device.
    GrMaterial* FileMaterial(uint32_t fileId, void* const* textures, unsigned count);
    void PruneFileMaterials();
    // A rectangle in the frame's pixels, y up from the bottom row, in the
    // solid material or the one given; uv, when given, moves the texture
    // coordinates.
    void AddRect(float x0, float y0, float x1, float y1, float rotation, uint32_t argb,
                 GrMaterial* material = nullptr, const ContentQuad* uv = nullptr);
    void FramePixels(float* width, float* height) const;

    GrMaterial* m_solid = nullptr;
    TArray<GrModel*> m_drawn;  // released at the next pass
    TDictionary<GrTexture*, GrMaterial*> m_textureMaterials;
    struct FileMaterialEntry {
        GrTexture* key;  // held
        uint32_t fileId;
        GrMaterial* material;
        uint32_t lastFrame;
    };
    TArray<FileMaterialEntry> m_fileMaterials;
    // The textures handed out and not yet released: a content that goes
    // after the renderer was uninstalled leaves its textures to it.
    TArray<GrTexture*> m_textures;
    TArray<void*> m_models;  // the same for the models
    TArray<void*> m_music;   // and for the music streams (audio scripts)
    TArray<void*> m_sounds;  // and the sound events' scripts
    TArray<void*> m_voices;  // and the voices' instances
    void ReleaseMusic();
    void ReleaseModels();
    CGrHandle* m_scene = nullptr;  // the GrScene GetScene makes
    GrCamera* m_camera = nullptr;
    TDictionary<uint64_t, Font> m_fonts;
    CGrFont* m_defaultFont = nullptr;
    GrTexture* m_environment = nullptr;
    TArray<char16_t> m_environmentPath;
    bool m_environmentBound = false;
    uint32_t m_frame = 0;
    bool m_startedPostProcess = false;
    RenderCounts m_counts = {};
    struct HeldModel {
        GrModel* render;
        float opacity;
        bool scenery;
        float keyColor[4];
        Coord3f keyDirection;
    };
    TArray<HeldModel> m_held;
    bool m_keepScenery = false;
    GrTexture* m_sceneryColor = nullptr;
    GrTexture* m_sceneryDepth = nullptr;
    uint32_t m_scenerySize[2] = {};
    bool m_sceneryValid = false;
    uint64_t m_scenerySignature = 0;
    unsigned m_sceneryDraws = 0;
};

}  // namespace Cinema
