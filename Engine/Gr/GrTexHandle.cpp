/*
 * Gives callers a handle in front of texture data: the accessors check the handle and pass the
 * question on to the IGrTextureData behind it. A handle joins its data's owners when it is created
 * and leaves them in Destroy. The loaders of the texture kinds sit in one table, which
 * GrTexRegisterKind fills and the startup, update and shutdown calls walk. A kind must therefore
 * be registered before GrTexStartup for its startup to run.
 */
#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Gr/Dx9/Dx9Tex.h"
#include "Engine/Gr/GrTex.h"

namespace {

GrTexKindLoader s_kinds[GR_TEX_KINDS] = {};

void Check(GrTexture* handle) { ASSERTMSG(handle, "texturePtr"); }

}  // namespace

GrTexture* GrTextureCreateHandle(IGrTextureData* data, bool readOnly) {
    ASSERT(data);
    GrTexture* handle = MemNew<GrTexture>(MemCategoryGetGrTexture(), data);
    data->AddOwner(handle, readOnly);
    return handle;
}

void GrTexture::Destroy() {
    // The callback may still ask the texture about itself.
    if (m_releaseCallback)
        m_releaseCallback(this, m_userData);
    // The data drops this owner while the handle still exists; m_data cannot be read once the
    // handle is deleted.
    m_data->RemoveOwner(this);
    MemDelete(this);
}

void GrTextureSetReleaseCallback(GrTexture* handle, GrTextureReleaseCallback callback, void* userData) {
    Check(handle);
    handle->m_releaseCallback = callback;
    handle->m_userData = userData;
}

bool GrTextureIsReady(GrTexture* handle) {
    Check(handle);
    return handle->GetData()->IsReady();
}

bool GrTextureGetDims(GrTexture* handle, uint32_t dims[2]) {
    Check(handle);
    // Data that is not ready gives 0 by 0 and false, so the outputs are written on both paths.
    if (!handle->GetData()->IsReady()) {
        dims[0] = dims[1] = 0;
        return false;
    }
    uint32_t all[3] = {};
    handle->GetData()->GetDims(all);
    dims[0] = all[0];
    dims[1] = all[1];
    return true;
}

bool GrTextureGetFormat(GrTexture* handle, uint32_t* format) {
    Check(handle);
    if (!handle->GetData()->IsReady()) {
        *format = 33;
        return false;
    }
    *format = handle->GetData()->GetFormat();
    return true;
}

// Unlike GrTextureGetDims this does not ask for readiness, and a screen-sized texture answers with
// the caller's fallback.
void GrTextureGetDimsOr(uint32_t dims[2], GrTexture* handle, const uint32_t fallback[2]) {
    Check(handle);
    if (handle->GetData()->GetFlags() & GR_TEXTURE_SCREEN_SIZED) {
        dims[0] = fallback[0];
        dims[1] = fallback[1];
        return;
    }
    uint32_t all[3] = {};
    handle->GetData()->GetDims(all);
    dims[0] = all[0];
    dims[1] = all[1];
}

void* GrTextureLock(GrTexture* handle, int32_t* pitch, GrTextureUnlockRequest request, void* userData) {
    Check(handle);
    return handle->GetData()->Lock(pitch, request, userData);
}

void GrTextureUnlock(GrTexture* handle, uint32_t word1, uint32_t word2) {
    Check(handle);
    handle->GetData()->Unlock(word1, word2);
}

void GrTextureRequestUnlockById(uint32_t textureId) {
    // The id may no longer name a texture; a null lookup turns the request into a no-op.
    IGrTextureData* data = static_cast<IGrTextureData*>(IGrIdDeref(DDI_ID_TEXTURE, textureId));
    if (data)
        data->RequestUnlock();
}

CDxTexture* GrTextureGetDeviceTexture(GrTexture* handle) {
    Check(handle);
    return handle->GetData()->GetDeviceTexture();
}

uint32_t GrTextureGetId(GrTexture* handle) {
    Check(handle);
    return handle->GetData()->GetId();
}

uint32_t IGrTextureGetType(GrTexture* handle) {
    Check(handle);
    return handle->GetData()->GetKind();
}

void GrTexRegisterKind(uint32_t kind, const GrTexKindLoader& loader) {
    ASSERT(kind < GR_TEX_KINDS);
    // A second registration of the same kind replaces the first.
    s_kinds[kind] = loader;
}

void GrTexStartup() {
    for (const GrTexKindLoader& kind : s_kinds) {
        // Kinds without a registration keep the table's null entries and are skipped.
        if (kind.startup)
            kind.startup();
    }
}

void GrTexUpdate() {
    for (const GrTexKindLoader& kind : s_kinds) {
        if (kind.update)
            kind.update();
    }
}

void GrTexShutdown() {
    for (const GrTexKindLoader& kind : s_kinds) {
        if (kind.shutdown)
            kind.shutdown();
    }
}
