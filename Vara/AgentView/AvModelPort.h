#pragma once
// The models the agent views show, as far as the views drive them: loading
// state, visibility, fade, transform, detail level, shader constants and the
// outline render flags. The model runtime stands behind it
// (AvEngineModel.h); tests and tools give models of their own.

#include <cstdint>

#include "Core/Basics/MathTypes.h"

namespace AgentView {

// Render flags of the outline pass.
constexpr uint32_t AV_RENDER_FLAG_OUTLINE = 0x40;
constexpr uint32_t AV_RENDER_FLAG_OUTLINE_SEE_THROUGH = 0x80;

class IAvModel {
public:
    virtual void AddRef() = 0;
    virtual void Release() = 0;
    virtual bool IsLoaded() = 0;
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

protected:
    ~IAvModel() = default;
};

class IAvModelMaker {
public:
    // A model with one reference for the caller, loading as the flags say;
    // null when the file cannot be opened.
    virtual IAvModel* CreateFromFile(const char16_t* fileName, uint32_t loadFlags) = 0;
    // A flat square from (0, 0) to (-1, 1) with the material of the files
    // (blob shadows, the selection circle).
    virtual IAvModel* CreateQuad(uint32_t textureFileId, uint32_t materialFileId) = 0;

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
