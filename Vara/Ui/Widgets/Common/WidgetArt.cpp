// The shared widgets' art.

#include "Vara/Ui/Widgets/Common/WidgetArt.h"

#include "Core/Basics/Assert.h"
#include "Engine/Gr/GrMat.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlMaterialCache.h"

namespace Ui {

void WidgetArtAddQuad(uint32_t frameId, FrameContentParams* params, uint32_t shader, const char16_t* const* names,
                      uint32_t count) {
    ASSERTMSG(count >= 1 && count <= 2, "count >= 1 && count <= 2");
    if (!names[0] || !names[0][0]) {
        CtlArtAddQuad(frameId, params, shader, nullptr, 0);
        return;
    }
    uint32_t files[2] = {};
    bool archived = true;
    for (uint32_t i = 0; i < count; ++i) {
        files[i] = CtlArtFileId(names[i]);
        archived = archived && files[i] != 0;
    }
    if (archived) {
        CtlArtAddQuad(frameId, params, shader, files, count);
        return;
    }
    // Loose files go to the cache by name.
    CMaterialCache* cache = MaterialCacheGet();
    GrMaterial* material = cache->IsInitialized() ? cache->GetFileMaterial(names, count, shader) : nullptr;
    CtlArtAddMaterialQuad(frameId, params, shader, files[0], material);
    if (material)
        material->Release();
}

void WidgetArtAddSolid(uint32_t frameId, uint32_t layer, const Rect2f& rect, uint32_t color) {
    FrameContentParams params;
    params.SetLayer(layer);
    params.SetModelRect(rect);
    params.SetColor(color);
    CtlArtAddQuad(frameId, &params, 2, nullptr, 0);
}

}  // namespace Ui
