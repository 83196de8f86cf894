#pragma once
// The model runtime behind the agent views' model port: each view model is
// a model instance of the runtime, loaded from its file.

#include <cstdint>

#include "Core/Platform/Common/MemNew.h"
#include "Vara/AgentView/AvModelPort.h"

class IModel;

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
    bool GetBonePosition(uint32_t bone, Coord3f* out) override;
    bool GetWorldBoneMatrix(uint32_t bone, Matrix43* out) override;

    IModel* GetInstance() const { return m_model; }
    uint32_t GetDetailLevel() const { return m_detailLevel; }
    uint32_t GetSection() const { return m_section; }

private:
    friend struct ::MemAccess;
    ~CAvEngineModel();
    IModel* m_model;
    int m_refs = 1;
    uint32_t m_detailLevel = 0;
    uint32_t m_section = 0;
};

// Loads view models with the runtime. Flat quads (blob shadows, the
// selection circle) need the graphics layer's quad models, which this maker
// does not build: it gives none.
class CAvEngineModelMaker final : public IAvModelMaker {
public:
    IAvModel* CreateFromFile(const char16_t* fileName, uint32_t loadFlags) override;
    IAvModel* CreateQuad(uint32_t textureFileId, uint32_t materialFileId) override {
        (void)textureFileId, (void)materialFileId;
        return nullptr;
    }
};

}  // namespace AgentView
