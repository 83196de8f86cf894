#pragma once
// The white texture that a material of a null texture asks the texture
// builder for, for the programs that draw without the texture modules (the
// scene demo and the scene's fuzz target): one small device texture, ready
// at once.

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Gr/Dx9/Dx9Tex.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/Img/ImgFmt.h"

class CSceneDemoTextureData final : public IGrTextureData {
public:
    static GrTexture* Create() {
        CSceneDemoTextureData* data = MemNew<CSceneDemoTextureData>(MemCategoryGetGrTexture());
        data->m_device = DdiTextureCreate(4, 4, 1, 1, GR_FORMAT_ARGB_8888, DDI_TEXTURE_2D, 0,
                                          MemCategoryGetGrTexture(), 1);
        DdiTextureSetOwner(data->m_device, data->GetId());
        GrTexture* handle = GrTextureCreateHandle(data, false);
        handle->AddRef();
        return handle;
    }

    void AddOwner(GrTexture*, bool) override { AddRef(); }
    void RemoveOwner(GrTexture*) override { Release(); }
    void GetDims(uint32_t dims[3]) override {
        DdiTextureGetDims(m_device, &dims[0], &dims[1]);
        dims[2] = 0;
    }
    bool GetFileName(char16_t*, uint32_t) override { return false; }
    uint32_t GetFlags() override { return 0; }
    uint32_t GetFormat() override { return DdiTextureGetFormat(m_device); }
    uint32_t GetKind() override { return DDI_TEXTURE_2D; }
    bool IsReady() override { return true; }
    bool IsLocked() override { return false; }
    void* Lock(int32_t*, GrTextureUnlockRequest, void*) override { return nullptr; }
    bool Save(const char16_t*) override { return false; }
    void RequestUnlock() override {}
    void Unlock(uint32_t, uint32_t) override {}
    CDxTexture* GetDeviceTexture() override { return m_device; }

private:
    friend struct ::MemAccess;
    CSceneDemoTextureData() = default;
    ~CSceneDemoTextureData() override {
        if (m_device)
            DdiTextureRelease(m_device);
    }
    CDxTexture* m_device = nullptr;
};

// The texture builder's colour texture (every colour gives the same one).
inline GrTexture* SceneDemoBuildColorTexture(uint32_t) { return CSceneDemoTextureData::Create(); }
