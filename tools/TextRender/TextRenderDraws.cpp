// The draws of a text through the 2D renderer on the null device: each draw
// batch the renderer writes into the command stream, one line each.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Core/Platform/Common/Address.h"
#include "Core/Platform/Common/ChangeMonitor.h"
#include "Core/Platform/Common/FileAsync.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Platform.h"
#include "Core/Platform/Common/Socket.h"
#include "Core/Platform/Common/Thread.h"
#include "Core/Platform/Common/WorkerProc.h"
#include "Engine/Gr/D3d9/D3d9Factory.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/Dx9/Dx9Tex.h"
#include "Engine/Gr/GrDyn.h"
#include "Engine/Gr/GrFontModel.h"
#include "Engine/Gr/GrId.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrPerf.h"
#include "Engine/Gr/GrRender2d.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Gr/Img/Img.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Services/Timer/Timer.h"
#include "tools/TextRender/TextRenderCompose.h"

namespace {

// The white texture the material draws the glyph pages with.
class CWhiteTexture final : public IGrTextureData {
public:
    // The reference added to the handle belongs to the caller, who gives it up with Release. The
    // device texture is tied to the id of the data object that holds it.
    static GrTexture* Create() {
        CWhiteTexture* data = MemNew<CWhiteTexture>(MemCategoryGetGrTexture());
        data->m_device = DdiTextureCreate(4, 4, 1, 1, GR_FORMAT_ARGB_8888, DDI_TEXTURE_2D, 0,
                                          MemCategoryGetGrTexture(), 1);
        DdiTextureSetOwner(data->m_device, data->GetId());
        GrTexture* handle = GrTextureCreateHandle(data, false);
        handle->AddRef();
        return handle;
    }
    // Owners are counted on the object's own reference count, so each AddOwner has to be matched
    // by a RemoveOwner.
    void AddOwner(GrTexture*, bool) override { AddRef(); }
    void RemoveOwner(GrTexture*) override { Release(); }
    // Fixed answers here and in GetFormat, which have to agree with the size and format passed to
    // DdiTextureCreate above.
    void GetDims(uint32_t dims[3]) override { dims[0] = dims[1] = 4, dims[2] = 0; }
    bool GetFileName(char16_t*, uint32_t) override { return false; }
    uint32_t GetFlags() override { return 0; }
    uint32_t GetFormat() override { return GR_FORMAT_ARGB_8888; }
    uint32_t GetKind() override { return DDI_TEXTURE_2D; }
    bool IsReady() override { return true; }
    bool IsLocked() override { return false; }
    void* Lock(int32_t*, GrTextureUnlockRequest, void*) override { return nullptr; }
    bool Save(const char16_t*) override { return false; }
    void RequestUnlock() override {}
    void Unlock(uint32_t, uint32_t) override {}
    CDxTexture* GetDeviceTexture() override { return m_device; }

private:
    // The constructor and destructor are private, so creation with MemNew needs this access.
    friend struct ::MemAccess;
    CWhiteTexture() = default;
    ~CWhiteTexture() override { DdiTextureRelease(m_device); }
    CDxTexture* m_device = nullptr;
};

// The trace hook receives nothing but the command record, so the output string and the running
// number reach it through these statics. The string is null except while TextRenderRecordDraws is
// recording.
std::string* s_draws = nullptr;
uint32_t s_drawCount = 0;

void PrintBatch(const DdiCmd* record) {
    if (record->type != DDI_CMD_BATCH || !s_draws)
        return;
    // The draw record is copied out from byte 40 and the texture set from byte 36, which avoids
    // reading through misaligned pointers. Both offsets have to follow the layout of the batch
    // command.
    GrRender2dDrawRecord draw;
    std::memcpy(&draw, reinterpret_cast<const uint8_t*>(record) + 40, sizeof(draw));
    uint32_t textureSet = 0;
    std::memcpy(&textureSet, reinterpret_cast<const uint8_t*>(record) + 36, 4);
    // Vertex and index counts are looked up for type 33 alone; any other draw is labelled geoset
    // and printed with 0 for both.
    const bool dynaset = draw.type == 33;
    char line[200];
    // Elements 3 and 7 end the first two rows of four in the transform, which is where the x and y
    // offsets sit. The number goes up only for batches that are printed.
    std::snprintf(line, sizeof(line), "draw %u: %s %u, %u vertices, %u indices, texture set %u, at (%g, %g)\n",
                  s_drawCount++, dynaset ? "dynaset" : "geoset", draw.geometryId,
                  dynaset ? GrDynasetDdiGetVertexCount(draw.geometryId) : 0,
                  dynaset ? GrDynasetDdiGetIndexCount(draw.geometryId) : 0, textureSet,
                  static_cast<double>(draw.transform[3]), static_cast<double>(draw.transform[7]));
    s_draws->append(line);
}

// Brings up the services beneath the device, so it runs before GrDeviceCreate.
void PlatformUp() {
    ExeThreadStartup();
    ExeWorkerProcStartup();
    ExePlatformStartup();
    ExeFileStartup();
    ExeAddressStartup();
    ExeSocketStartup();
    ExeChangeStartup();
    TimerStartup();
    ImgStartup();
    GrIdStartup();
    GrPerfStartup();
}

}  // namespace

CGrDevice* TextRenderOpenDevice() {
    PlatformUp();
    // Has to be set before SDL starts its video part. The last argument replaces a value the user
    // has already set.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    D3d9SelectBackEnd("null");
    uint32_t error = 0;
    const uint32_t size[2] = {640, 480};
    // The statics used by PrintBatch have no lock, which relies on the device being opened without
    // a render thread. The error code is not passed on; the caller sees only a null device.
    return GrDeviceCreate(0, 0, GR_MODE_HIDDEN, &error, DDI_OPEN_NO_RENDER_THREAD, size);
}

// The font frame and the flush come first because both need a device that is still open.
void TextRenderCloseDevice(CGrDevice* device) {
    GrFontFrame();
    GrDeviceFlush();
    GrDeviceRelease(device);
}

// Sets up shaders, materials and transforms around a single text and takes them down again, so the
// device has to be open already and stays open afterwards.
void TextRenderRecordDraws(CGrFont* font, const std::u16string& text, float height, std::string* draws) {
    Dx9ShaderStartup();
    GrMaterialStartup();
    GrTransAddRef();
    GrTexture* white = CWhiteTexture::Create();
    GrMaterial* material = GrMaterialCreateFromTexture(white, 0, 0, 0);
    IGrRender2d* renderer = GrRender2dCreate();
    const uint32_t id = renderer->CreateText({font, text.c_str(), static_cast<uint32_t>(text.size()), 0,
                                              {255, 255, 255, 255}, height, {-1e6f, -1e6f, 1e6f, 1e6f}});
    // The target and the counter are set before the hook goes in, and the target is cleared after
    // the hook comes out, so each recording starts at draw 0.
    s_draws = draws;
    s_drawCount = 0;
    DdiSetTraceHook(&PrintBatch);
    // Only batches written while the hook is set are listed, so Begin to End lies wholly inside
    // it.
    renderer->Begin();
    renderer->SetMaterial(material);
    renderer->AddText(id, 8, 8);
    renderer->End();
    DdiSetTraceHook(nullptr);
    s_draws = nullptr;
    // Released from the user down to what it uses: text, renderer, material, then texture.
    renderer->DestroyText(id);
    renderer->Release();
    material->Release();
    white->Release();
    // Flushed after the releases but before the transforms and shaders go, so that commands still
    // queued run while both exist.
    GrFontFrame();
    GrDeviceFlush();
    GrTransRelease();
    GrMaterialPurgeShaders(true);
}
