#pragma once
// The models the agent views show, as far as the views drive them: loading
// state, visibility, fade, transform, detail level, shader constants and the
// outline render flags. The model runtime stands behind it
// (AvEngineModel.h); tests and tools give models of their own.

#include <cstdint>

#include "Core/Basics/StrGuid.h"

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"

class IModel;
struct GrModel;
class GrTexture;

namespace AgentView {

class IAvSoundScript;

// Render flags of the outline pass.
constexpr uint32_t AV_RENDER_FLAG_OUTLINE = 0x40;
constexpr uint32_t AV_RENDER_FLAG_OUTLINE_SEE_THROUGH = 0x80;

// A request to play an animation: its token, the play flags, the time
// offset into it (seconds), its rate (-1: the animation's own), how long
// it plays (below 0 it loops, 0 plays it to its end, else seconds) and its
// blend-in and blend-out times (seconds).
struct AvAnimPlay {
    uint64_t token = 0;
    uint32_t flags = 0;
    float offset = 0.0f;
    float rate = -1.0f;
    float duration = -1.0f;
    float easeIn = 0.0f;
    float easeOut = 0.0f;
};

// An audio script that a model runs: named parameters, a hit-effect key and
// events.
class IAvAudioScript {
public:
    virtual void AddRef() = 0;
    virtual void Release() = 0;
    virtual void SetFloat(uint64_t name, float value) { (void)name, (void)value; }
    virtual void SetToken(uint64_t name, uint64_t value) { (void)name, (void)value; }
    virtual uint64_t GetToken(uint64_t name) {
        (void)name;
        return 0;
    }
    virtual uint64_t GetHitEffectKey() { return 0; }
    virtual void Trigger(uint64_t event) { (void)event; }
    // Copies one property, whatever its kind, into another script of the
    // same engine; false when this script has none of that name.
    virtual bool CopyTo(uint64_t name, IAvAudioScript* to) {
        (void)name, (void)to;
        return false;
    }
    // How many sounds the script is playing.
    virtual uint32_t GetPlayingCount() { return 0; }

protected:
    ~IAvAudioScript() = default;
};

class IAvModel;

// Told when a model goes away, before its memory does. A listener holds no
// reference to the model and calls nothing on it but RemoveGoneNotify.
class IAvModelGoneNotify {
public:
    virtual void OnModelGone(IAvModel* model) = 0;

protected:
    ~IAvModelGoneNotify() = default;
};

class IAvModel {
public:
    IAvModel() = default;
    IAvModel(const IAvModel&) = delete;
    IAvModel& operator=(const IAvModel&) = delete;
    void AddGoneNotify(IAvModelGoneNotify* notify) { m_goneNotify.Add(notify); }
    void RemoveGoneNotify(IAvModelGoneNotify* notify) {
        for (unsigned i = 0; i < m_goneNotify.Count(); ++i)
            if (m_goneNotify[i] == notify) {
                m_goneNotify.RemoveAt(i);
                return;
            }
    }

    virtual void AddRef() = 0;
    virtual void Release() = 0;
    virtual bool IsLoaded() = 0;
    // The engine's model behind the port (its animation layers for the
    // debug panels); null for a model of another kind.
    virtual IModel* GetEngineModel() const { return nullptr; }
    virtual void SetHidden(bool hidden) = 0;
    // The model's opacity, 0 to 1.
    virtual void SetFade(float opacity) = 0;
    virtual void SetTransform(const Matrix43& transform, uint32_t section) = 0;
    // The detail level of the render flags (0, 6 or 7).
    virtual void SetDetailLevel(uint32_t level) = 0;
    virtual void SetShaderConstant(uint32_t token, const float value[4]) = 0;
    virtual void UpdateForCamera(const float camera[3], float factor) = 0;
    virtual void AddRenderFlags(uint32_t flags) = 0;
    virtual void RemoveRenderFlags(uint32_t flags) = 0;
    // The model's first and second fade distance.
    virtual void GetFadeDistances(float out[2]) = 0;

    // ---- Animation, points and parts (neutral answers: the model has none) ----
    // Plays an animation on a layer; the id of the started animation, 0 when
    // the model has no animation of that token.
    virtual uint32_t PlayAnimation(uint32_t layer, const AvAnimPlay& play) {
        (void)layer, (void)play;
        return 0;
    }
    // The current time and the time left of a started animation (seconds);
    // false once it has gone.
    virtual bool GetAnimationTimes(uint32_t animation, float* current, float* remaining) {
        (void)animation, (void)current, (void)remaining;
        return false;
    }
    // A named value of a started animation: the value is a float in the
    // low word of the second argument.
    virtual void SetAnimationValue(uint32_t animation, uint64_t name, uint64_t value) {
        (void)animation, (void)name, (void)value;
    }
    // Ends a started animation now.
    virtual void StopAnimation(uint32_t animation) { (void)animation; }
    // Bones: -1 when the model has no bone of the token.
    virtual int32_t FindBone(uint64_t token) {
        (void)token;
        return -1;
    }
    virtual uint32_t GetBoneCount() { return 0; }
    virtual int32_t GetBoneParent(uint32_t bone) {
        (void)bone;
        return -1;
    }
    virtual bool IsSegmentBone(uint32_t bone) {
        (void)bone;
        return false;
    }
    virtual bool GetBonePosition(uint32_t bone, Coord3f* out) {
        (void)bone, (void)out;
        return false;
    }
    // The bone's world matrix; false for a bone the model lacks.
    virtual bool GetWorldBoneMatrix(uint32_t bone, Matrix43* out) {
        (void)bone, (void)out;
        return false;
    }
    // Turns a bone to three Euler angles about its own position.
    virtual void SetBoneAngles(uint32_t bone, const Coord3f& angles) { (void)bone, (void)angles; }
    // The world position of a named point; false when the model has none.
    virtual bool GetPointWorldPosition(uint64_t token, Coord3f* out) {
        (void)token, (void)out;
        return false;
    }
    // The model's sub-objects (scrubbed animations of meters and restartable
    // parts).
    virtual uint32_t GetSubObjectCount() { return 0; }
    virtual float GetSubObjectLength(uint32_t index) {
        (void)index;
        return 0.0f;
    }
    virtual void SetSubObjectTime(uint32_t index, float seconds) { (void)index, (void)seconds; }
    virtual bool IsSubObjectRunning(uint32_t index) {
        (void)index;
        return true;
    }
    virtual void RestartSubObject(uint32_t index) { (void)index; }
    virtual void ResetSubObjects() {}
    // Swap ids of the first (0) or second (1) set, appended to out.
    virtual void GetSwapIds(uint32_t set, TArray<uint64_t>* out) { (void)set, (void)out; }
    virtual void ResetSwaps() {}
    virtual void AddFlags(uint32_t flags) { (void)flags; }
    // The model's audio script (one reference for the caller; null: none).
    virtual IAvAudioScript* GetAudioScript() { return nullptr; }
    // Plays the named script on the model's emitter in place of its own
    // (the name is kept, not copied); ClearAudioScript silences the model.
    virtual void SetAudioScript(const char16_t* name) { (void)name; }
    virtual void ClearAudioScript() {}
    // The script the model plays as the character sound drives it (one
    // reference for the caller; null: none), and whether the model has
    // finished loading, its own script started where its file names one.
    virtual IAvSoundScript* GetSoundScript() { return nullptr; }
    // The guild's emblem on the model's "emblem" slot (the default emblem
    // for a zero guild), now or once the model has loaded.
    virtual void ApplyEmblem(const Guid& guild) { (void)guild; }
    virtual bool IsSoundReady() { return IsLoaded(); }
    virtual uint64_t GetTokenProperty(uint64_t name, uint64_t fallback) {
        (void)name;
        return fallback;
    }
    virtual uint32_t GetAudioMode() { return 0; }
    virtual void SetAudioMode(uint32_t mode) { (void)mode; }

    // ---- Material slots (neutral answers: one slot, the whole model) ----
    // A model's materials by slot: their count, the slot's token (0 when
    // unnamed) and its locked word (a locked slot changes only for a forced
    // claim).
    virtual uint32_t GetMaterialSlotCount() { return 1; }
    virtual uint64_t GetMaterialSlotToken(uint32_t slot) {
        (void)slot;
        return 0;
    }
    virtual uint32_t GetMaterialSlotLock(uint32_t slot) {
        (void)slot;
        return 0;
    }
    // Puts the material file (null: the slot's own) over the slot, with the
    // two texture files in its "decal" and "decalNormal" textures where both
    // are named; false when the model cannot replace materials.
    virtual bool ReplaceSlotMaterial(uint32_t slot, const char16_t* materialFile, const char16_t* decal,
                                     const char16_t* decalNormal) {
        (void)slot, (void)materialFile, (void)decal, (void)decalNormal;
        return false;
    }
    // The same with any textures: each file goes in the texture slot of its
    // token (the material's own textures fill the others); a null file
    // keeps the slot's own material with the textures over it.
    virtual bool ReplaceSlotMaterialTextures(uint32_t slot, const char16_t* materialFile, uint32_t textureCount,
                                             const uint64_t* textureSlots, const char16_t* const* textureFiles) {
        (void)slot, (void)materialFile, (void)textureCount, (void)textureSlots, (void)textureFiles;
        return false;
    }
    // The material file the model gives a token (null: none).
    virtual const char16_t* GetMaterialFileForToken(uint64_t token) {
        (void)token;
        return nullptr;
    }
    // Gives the slot its own material back.
    virtual void RestoreSlotMaterial(uint32_t slot) { (void)slot; }
    // A constant of one slot's material; the model-wide constant by default.
    virtual void SetSlotShaderConstant(uint32_t slot, uint32_t token, const float value[4]) {
        (void)slot;
        SetShaderConstant(token, value);
    }

    // ---- What model effects ask of their models (neutral: not done) ----
    // Carries this model on the target's attach point through the link
    // token with the link flags; false when the model does not link (the
    // effect then follows the point itself).
    virtual bool LinkToTarget(IAvModel* target, uint64_t point, uint64_t link, uint32_t flags) {
        (void)target, (void)point, (void)link, (void)flags;
        return false;
    }
    virtual void UnlinkFromTarget(IAvModel* target) { (void)target; }
    // A beam system of this model: its source bones paired with bones of
    // the target the beams reach.
    virtual void SetBeamPoints(uint64_t beam, IAvModel* target, uint32_t count, const uint64_t* sourceBones,
                               const uint64_t* targetBones) {
        (void)beam, (void)target, (void)count, (void)sourceBones, (void)targetBones;
    }
    // A streak of this model anchored on the target's bones.
    virtual void SetStreakBones(uint64_t streak, IAvModel* target, uint32_t count, const uint64_t* bones) {
        (void)streak, (void)target, (void)count, (void)bones;
    }
    // The render scene's model that draws it (null: none).
    virtual GrModel* GetRenderModel() { return nullptr; }
    // Draws the graphics texture (a render target) wherever the model's
    // materials take the texture named textureName, through the texture
    // transform rows (three rows of four; null: as it is). False when the
    // texture could not be handed to the model or no material takes it.
    virtual bool BindRenderTexture(uint64_t textureName, GrTexture* texture, const float rows[12]) {
        (void)textureName, (void)texture, (void)rows;
        return false;
    }
    // The value the model's materials declare for a constant key; false
    // when none declares it.
    virtual bool GetMaterialConstant(uint32_t key, float value[4]) {
        (void)key, (void)value;
        return false;
    }
    // Matching: the model stays at the level of detail it shows now, so that
    // a picture taken of it keeps matching it.
    virtual void SetMatchingMode(bool on) { (void)on; }
    // Whether the renderer has drawn it (gathered it into a frame's draw
    // lists) at least once.
    virtual bool WasDrawn() { return false; }

protected:
    // Tells the listeners; each is dropped before it is told.
    ~IAvModel() {
        while (m_goneNotify.Count()) {
            IAvModelGoneNotify* notify = m_goneNotify[m_goneNotify.Count() - 1];
            m_goneNotify.RemoveAt(m_goneNotify.Count() - 1);
            notify->OnModelGone(this);
        }
    }

private:
    TArray<IAvModelGoneNotify*> m_goneNotify;
};

class IAvModelMaker {
public:
    // A model with one reference for the caller, loading as the flags say;
    // null when the file cannot be opened.
    virtual IAvModel* CreateFromFile(const char16_t* fileName, uint32_t loadFlags) = 0;
    // A flat square from (0, 0) to (-1, 1) with the material of the files
    // (blob shadows, the selection circle).
    virtual IAvModel* CreateQuad(uint32_t textureFileId, uint32_t materialFileId) = 0;
    // A box from (-1, -1, -1) to (1, 1, 1) with the material file over the
    // named texture (a turret's range), in the world's scene; null when the
    // graphics layer builds none.
    virtual IAvModel* CreateBox(const char16_t* textureName, uint32_t materialFileId) {
        (void)textureName, (void)materialFileId;
        return nullptr;
    }
    // A view model over a model instance built elsewhere (a composited
    // character's); takes over the caller's reference. Null when the maker
    // makes no runtime models: the caller keeps the reference.
    virtual IAvModel* AdoptInstance(IModel* model) {
        (void)model;
        return nullptr;
    }

protected:
    ~IAvModelMaker() = default;
};

// Installs the maker (null: no models are made).
void AvSetModelMaker(IAvModelMaker* maker);
IAvModelMaker* AvModelMaker();

// Holds one reference to a model.
class CAvModelRef {
public:
    CAvModelRef() = default;
    ~CAvModelRef() { Reset(); }
    CAvModelRef(const CAvModelRef&) = delete;
    CAvModelRef& operator=(const CAvModelRef&) = delete;
    // Takes over the caller's reference.
    void Adopt(IAvModel* model) {
        Reset();
        m_model = model;
    }
    void Set(IAvModel* model) {
        if (model)
            model->AddRef();
        Adopt(model);
    }
    void Reset() {
        if (m_model)
            m_model->Release();
        m_model = nullptr;
    }
    IAvModel* Detach() {
        IAvModel* model = m_model;
        m_model = nullptr;
        return model;
    }
    void Swap(CAvModelRef& other) {
        IAvModel* model = m_model;
        m_model = other.m_model;
        other.m_model = model;
    }
    IAvModel* Get() const { return m_model; }
    explicit operator bool() const { return m_model != nullptr; }
    IAvModel* operator->() const { return m_model; }

private:
    IAvModel* m_model = nullptr;
};

}  // namespace AgentView
