// The shared widgets' art.

#include "Vara/Ui/Widgets/Common/WidgetArt.h"

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlMaterialCache.h"
#include "Vara/Ui/Services/WipeTransition/WipeTransition.h"

namespace Ui {

// Helpers that put art, plain colour and text into widget frames, and step an animated value. A
// quad's names are first turned into archive file ids; if a single one has no id, the whole set is
// fetched by name from the material cache instead. An empty first name gives a quad without files.
// The material fetched here is released once the quad has been added, and the quad is added even
// when there is none.
void WidgetArtAddQuad(uint32_t frameId, FrameContentParams* params, uint32_t shader, const char16_t* const* names,
                      uint32_t count) {
    ASSERTMSG(count >= 1 && count <= CTL_ART_MAX_FILES, "count <= CTL_ART_MAX_FILES");
    if (!names[0] || !names[0][0]) {
        CtlArtAddQuad(frameId, params, shader, nullptr, 0);
        return;
    }
    uint32_t files[CTL_ART_MAX_FILES] = {};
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

// Returns whether the value was still moving, so a caller can stop at false. Within 0.01 of the
// target, as at 0.995 for 1, it finishes instead of taking another spring step, and still returns
// true for that last change.
bool WidgetChannel::Advance(float dt) {
    if (current == target)
        return false;
    if (std::fabs(current - target) < 0.01f) {
        Finish();
        return true;
    }
    SpringTween::Step(smooth, dt, target, &current, &velocity);
    return true;
}

// The caller owns the returned reference and must release it, as WidgetArtAddQuad does with its
// own. Null while the cache is not initialized.
GrMaterial* WidgetArtMaterial(const char16_t* const* names, uint32_t count, uint32_t shader) {
    CMaterialCache* cache = MaterialCacheGet();
    return cache->IsInitialized() ? cache->GetFileMaterial(names, count, shader) : nullptr;
}

uint32_t WidgetArtFileId(const char16_t* name) { return name && name[0] ? CtlArtFileId(name) : 0; }

void WidgetArtAddSolid(uint32_t frameId, uint32_t layer, const Rect2f& rect, uint32_t color) {
    FrameContentParams params;
    params.SetLayer(layer);
    params.SetModelRect(rect);
    params.SetColor(color);
    CtlArtAddQuad(frameId, &params, 2, nullptr, 0);
}

// A negative font leaves the control's own font, and text id 0 leaves the text unset for the
// caller to fill.
uint32_t WidgetMakeText(uint32_t parent, uint32_t code, int32_t font, uint32_t textId) {
    const uint32_t text = FrameCreate(parent, 0x30, code, CtlTextProc, nullptr);
    if (font >= 0)
        CtlTextSetFont(text, font);
    // The encoded string is a temporary that lives until the end of this statement, so its words
    // must not be kept in a variable.
    if (textId)
        CtlTextSetCodedText(text, TextEncodeStr(textId).words);
    FrameSetMouseInput(text, 0);
    return text;
}

}  // namespace Ui
