#pragma once
// A graphics device on the null back end for the tests: the platform, image
// and id start-ups, SDL's offscreen video driver for the device window, the
// null adapter's settings, and a small 2D texture whose data object owns a
// device texture (the stand-in of the texture kinds that draw through the
// device). The null device's call log is read through Control().

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Platform.h"
#include "Engine/Gr/D3d9/D3d9Factory.h"
#include "Engine/Gr/D3d9/Null/NullControl.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/Dev/GrDevHooks.h"
#include "Engine/Gr/Dev/GrDevInt.h"
#include "Engine/Gr/Dx9/Dx9Bind.h"
#include "Engine/Gr/Dx9/Dx9Context.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/Dx9/Dx9Tex.h"
#include "Engine/Gr/GrId.h"
#include "Engine/Gr/GrPerf.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/Img/Img.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Services/Timer/Timer.h"
#include "tests/Support/TestDataHome.h"
#include "tests/Support/TestDisplay.h"
#include "tests/Support/TestPlatformStartup.h"
#include "tests/Support/TestExitMark.h"

// Texture data of one device texture: ready at once, its device texture
// owned and released with it.
class CGrTestTextureData final : public IGrTextureData {
public:
    static GrTexture* Create(uint32_t width, uint32_t height, uint32_t format, uint32_t flags = 0,
                             uint32_t levels = 1) {
        CGrTestTextureData* data = MemNew<CGrTestTextureData>(MemCategoryGetGrTexture());
        data->m_device = DdiTextureCreate(width, height, 1, levels, format, DDI_TEXTURE_2D, flags,
                                          MemCategoryGetGrTexture(), 1);
        data->m_flags = flags;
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
    uint32_t GetFlags() override { return m_flags; }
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
    friend struct MemAccess;
    CGrTestTextureData() = default;
    ~CGrTestTextureData() override {
        if (m_device)
            DdiTextureRelease(m_device);
    }
    CDxTexture* m_device = nullptr;
    uint32_t m_flags = 0;
};

// Every record the driver interface runs while it lives (a copy of each).
class CGrTrace {
public:
    CGrTrace() {
        Clear();
        DdiSetTraceHook(&Hook);
    }
    ~CGrTrace() { DdiSetTraceHook(nullptr); }
    CGrTrace(const CGrTrace&) = delete;
    CGrTrace& operator=(const CGrTrace&) = delete;

    static void Clear() {
        std::lock_guard<std::mutex> scope(s_lock);
        s_records.clear();
    }
    static std::vector<uint32_t> Types() {
        std::lock_guard<std::mutex> scope(s_lock);
        std::vector<uint32_t> types;
        for (const std::vector<uint8_t>& record : s_records)
            types.push_back(reinterpret_cast<const DdiCmd*>(record.data())->type);
        return types;
    }
    static unsigned Count(uint32_t type) {
        unsigned count = 0;
        for (uint32_t found : Types())
            count += found == type;
        return count;
    }
    // Copies of every record so far.
    static std::vector<std::vector<uint8_t>> Records() {
        std::lock_guard<std::mutex> scope(s_lock);
        return s_records;
    }
    // The last record of a type.
    template <class T>
    static T Last(uint32_t type) {
        std::lock_guard<std::mutex> scope(s_lock);
        T record{};
        for (const std::vector<uint8_t>& bytes : s_records) {
            if (reinterpret_cast<const DdiCmd*>(bytes.data())->type == type)
                std::memcpy(&record, bytes.data(), sizeof(T) < bytes.size() ? sizeof(T) : bytes.size());
        }
        return record;
    }

private:
    static void Hook(const DdiCmd* record) {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(record);
        std::lock_guard<std::mutex> scope(s_lock);
        s_records.emplace_back(bytes, bytes + record->size);
    }
    static inline std::mutex s_lock;
    static inline std::vector<std::vector<uint8_t>> s_records;
};

class GrDeviceTest : public TestDataHome {
protected:
    TestExitMark m_exits;
    void SetUp() override {
        TestDataHome::SetUp();
        TestPlatformStartup();
        // The platform (its thread pools) stays up for later tests: it starts
        // before the mark, so its exit is not this test's. The modules below
        // end with this test.
        PlatformInit();
        m_exits.Take();
        TimerStartup();
        ImgStartup();
        GrIdStartup();
        GrPerfStartup();
        D3d9SelectBackEnd("null");
        D3d9NullGetDefaultSettings(&m_settings);
        D3d9NullSetSettings(m_settings);
        DdiSetRenderThreadEnabled(true);
    }

    void TearDown() override {
        Destroy();
        GrDeviceSetSceneHooks(GrSceneHooks{});
        GrDeviceSetRenderHooks(GrRenderHooks{});
        D3d9NullGetDefaultSettings(&m_settings);
        D3d9NullSetSettings(m_settings);
        D3d9SelectBackEnd("gl");
        DdiSetRenderThreadEnabled(true);
        m_exits.Run();
        TestDataHome::TearDown();
    }

    // Opens the device (hidden unless told, no render thread unless told),
    // the null adapter loaded first so that the open is in the call log.
    CGrDevice* Create(uint32_t flags = DDI_OPEN_NO_RENDER_THREAD, uint32_t mode = GR_MODE_HIDDEN,
                      uint32_t width = 320, uint32_t height = 240) {
        D3d9NullSetSettings(m_settings);
        if (DxBindGet()) {
            Control()->LogEnable(true);
            for (const D3d9NullFault& fault : m_faults)
                Control()->FaultAdd(fault);
        }
        const uint32_t size[2] = {width, height};
        m_error = 0xFFFFFFFF;
        m_device = GrDeviceCreate(0, 0, mode, &m_error, flags, size);
        return m_device;
    }

    void Destroy() {
        for (GrTexture* texture : m_textures)
            texture->Release();
        m_textures.clear();
        if (m_device)
            GrDeviceRelease(m_device);
        m_device = nullptr;
    }

    GrTexture* Texture(uint32_t width, uint32_t height, uint32_t format = GR_FORMAT_ARGB_8888, uint32_t flags = 0,
                       uint32_t levels = 1) {
        GrTexture* texture = CGrTestTextureData::Create(width, height, format, flags, levels);
        m_textures.push_back(texture);
        return texture;
    }

    static CD3d9NullControl* Control() { return D3d9NullGetControl(IDxBindPeek()); }
    static DxContext* Context() { return DdiGetContext(); }

    static std::string Log() {
        TString<char> text;
        Control()->LogDump(&text);
        return text.Str();
    }

    // The log lines since the mark that contain text.
    static unsigned Count(const char* text) { return Control()->LogCountText(text); }
    static unsigned Calls(D3d9NullMethod method) { return Control()->LogCount(method); }
    static void Mark(const char* text) { Control()->LogMark(text); }

public:
    CTestOffscreen m_display;
    D3d9NullSettings m_settings;
    // Faults planned for the next Create.
    std::vector<D3d9NullFault> m_faults;
    CGrDevice* m_device = nullptr;
    uint32_t m_error = 0;
    std::vector<GrTexture*> m_textures;
};
