#pragma once
// The model runtime behind the agent views' model port: each view model is
// a model instance of the runtime, loaded from its file; flat quads and
// boxes are render models of the render scene's shape builders.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Platform/Common/MemNew.h"
#include "Vara/AgentView/AvModelPort.h"

class IModel;
class GrScene;
struct GrModel;

namespace AgentView {

class CAvEngineModel final : public IAvModel {
public:
    // Takes over the caller's reference to the instance.
    explicit CAvEngineModel(IModel* model) : m_model(model) {}
    void AddRef() override { ++m_refs; }
    void Release() override;
    bool IsLoaded() override;
    void SetHidden(bool hidden) override;
    void SetFade(float opacity) override;
    void SetTransform(const Matrix43& transform, uint32_t section) override;
    // The runtime has no detail level of its own render flags: the level is
    // kept for the render pass to read.
    void SetDetailLevel(uint32_t level) override { m_detailLevel = level; }
    void SetShaderConstant(uint32_t token, const float value[4]) override;
    void UpdateForCamera(const float camera[3], float factor) override;
    void AddRenderFlags(uint32_t flags) override;
    void RemoveRenderFlags(uint32_t flags) override;
    void GetFadeDistances(float out[2]) override;
    int32_t FindBone(uint64_t token) override;
    uint32_t GetBoneCount() override;
    int32_t GetBoneParent(uint32_t bone) override;
    bool GetBonePosition(uint32_t bone, Coord3f* out) override;
    bool GetWorldBoneMatrix(uint32_t bone, Matrix43* out) override;
    // The model's audio: its script on its emitter, which follows the model.
    void SetAudioScript(const char16_t* name) override;
    void ClearAudioScript() override;
    IAvSoundScript* GetSoundScript() override;
    void ApplyEmblem(const Guid& guild) override;
    bool IsSoundReady() override;
    // The mode goes to the runtime's model, whose emitter it makes an
    // important one (mode 1); the view model keeps it for the views that read it.
    uint32_t GetAudioMode() override { return m_audioMode; }
    void SetAudioMode(uint32_t mode) override;
    // Plays on the runtime's animation layer; the id is the control's.
    uint32_t PlayAnimation(uint32_t layer, const AvAnimPlay& play) override;
    bool GetAnimationTimes(uint32_t animation, float* current, float* remaining) override;
    void SetAnimationValue(uint32_t animation, uint64_t name, uint64_t value) override;
    void StopAnimation(uint32_t animation) override;
    // The material slots are the runtime's materials by token (its swap
    // ids), in the order of the submodels; a model not loaded yet, or one
    // without named materials, has the one slot of the whole model (token
    // 0). A replacement is the runtime's material override of that token;
    // no slot is locked.
    uint32_t GetMaterialSlotCount() override;
    uint64_t GetMaterialSlotToken(uint32_t slot) override;
    bool ReplaceSlotMaterial(uint32_t slot, const char16_t* materialFile, const char16_t* decal,
                             const char16_t* decalNormal) override;
    bool ReplaceSlotMaterialTextures(uint32_t slot, const char16_t* materialFile, uint32_t textureCount,
                                     const uint64_t* textureSlots, const char16_t* const* textureFiles) override;
    void RestoreSlotMaterial(uint32_t slot) override;
    void SetSlotShaderConstant(uint32_t slot, uint32_t token, const float value[4]) override;

    // Beams and streaks are the runtime's lightning systems and streaks,
    // reaching bones of another engine model (another kind of target gets
    // nothing); the render model is the runtime's.
    void SetBeamPoints(uint64_t beam, IAvModel* target, uint32_t count, const uint64_t* sourceBones,
                       const uint64_t* targetBones) override;
    void SetStreakBones(uint64_t streak, IAvModel* target, uint32_t count, const uint64_t* bones) override;
    bool BindRenderTexture(uint64_t textureName, GrTexture* texture, const float rows[12]) override;
    bool GetMaterialConstant(uint32_t key, float value[4]) override;
    void SetMatchingMode(bool on) override;
    GrModel* GetRenderModel() override;
    bool WasDrawn() override;

    IModel* GetInstance() const { return m_model; }
    IModel* GetEngineModel() const override { return m_model; }
    uint32_t GetDetailLevel() const { return m_detailLevel; }
    uint32_t GetSection() const { return m_section; }

private:
    friend struct ::MemAccess;
    ~CAvEngineModel();
    const TArray<uint64_t>& Slots();

    IModel* m_model;
    int m_refs = 1;
    uint32_t m_detailLevel = 0;
    uint32_t m_section = 0;
    uint32_t m_audioMode = 0;
    TArray<uint64_t> m_slots;  // read once the model is loaded
    bool m_slotsRead = false;
};

// A render model of the render scene's shape builders standing as a view
// model: one placement, no bones, loaded once its material is.
class CAvShapeModel final : public IAvModel {
public:
    // Takes over the caller's reference to the render model.
    explicit CAvShapeModel(GrModel* model) : m_model(model) {}
    void AddRef() override { ++m_refs; }
    void Release() override;
    bool IsLoaded() override;
    void SetHidden(bool hidden) override;
    void SetFade(float opacity) override;
    void SetTransform(const Matrix43& transform, uint32_t section) override;
    void SetDetailLevel(uint32_t level) override { m_detailLevel = level; }
    void SetShaderConstant(uint32_t token, const float value[4]) override;
    void UpdateForCamera(const float[3], float) override {}
    // The render flags are the render model's draw bits.
    void AddRenderFlags(uint32_t flags) override;
    void RemoveRenderFlags(uint32_t flags) override;
    // Shapes never fade with distance.
    void GetFadeDistances(float out[2]) override { out[0] = out[1] = 0.0f; }

    GrModel* GetRenderModel() override { return m_model; }
    uint32_t GetDetailLevel() const { return m_detailLevel; }

private:
    friend struct ::MemAccess;
    ~CAvShapeModel();
    GrModel* m_model;
    int m_refs = 1;
    uint32_t m_detailLevel = 0;
};

// Loads view models with the runtime and builds quads and boxes with the
// render scene; every model it makes joins the maker's scene (none: they
// join no scene until their owner puts them in one).
class CAvEngineModelMaker final : public IAvModelMaker {
public:
    explicit CAvEngineModelMaker(GrScene* scene = nullptr) : m_scene(scene) {}
    IAvModel* CreateFromFile(const char16_t* fileName, uint32_t loadFlags) override;
    IAvModel* CreateQuad(uint32_t textureFileId, uint32_t materialFileId) override;
    IAvModel* CreateBox(const char16_t* textureName, uint32_t materialFileId) override;
    IAvModel* AdoptInstance(IModel* model) override;

private:
    IAvModel* Shape(GrModel* model);
    GrScene* m_scene;
};

}  // namespace AgentView
