// The floater drawing operations.

#include "Vara/Ui/Widgets/AgentStatus/AsBang.h"

#include <algorithm>

#include "Engine/Frame/FrameContent.h"
#include "Vara/Ui/Controls/CtlArt.h"

namespace Ui::AgentStatus {

void AsDrawArt(uint32_t frameId, uint32_t layer, const Rect2f& model, const Rect2f& texture, uint32_t color,
               uint32_t fileId, Coord2f dims) {
    if (!(model.x1 > model.x0) || !(model.y1 > model.y0))
        return;
    FrameContentParams params;
    params.SetLayer(layer);
    params.SetModelRect(model);
    params.SetColor(color);
    params.SetTextureRects(texture);
    params.materialDims = dims;
    CtlArtAddQuad(frameId, &params, AS_ART_KIND, &fileId, 1);
}

void AsDrawArtWhole(uint32_t frameId, uint32_t layer, const Rect2f& model, uint32_t color, uint32_t fileId,
                    Coord2f dims) {
    AsDrawArt(frameId, layer, model, Rect2f{0, 0, 1, 1}, color, fileId, dims);
}

void AsDrawMeterFill(uint32_t frameId, uint32_t layer, const Rect2f& model, const Rect2f& texture, uint32_t color,
                     uint32_t fileId, Coord2f dims, float fraction) {
    if (!(fraction > 0))
        return;
    fraction = std::min(fraction, 1.0f);
    const Rect2f part{model.x0, model.y0, model.x0 + (model.x1 - model.x0) * fraction, model.y1};
    const Rect2f tex{texture.x0, texture.y0, texture.x0 + (texture.x1 - texture.x0) * fraction, texture.y1};
    AsDrawArt(frameId, layer, part, tex, color, fileId, dims);
}

Rect2f AsArtModelRect(const Rect2f& frame, const Rect2f& content, Coord2f dims, Rect2f* texture) {
    if (texture)
        *texture = Rect2f{content.x0 / dims.x, content.y0 / dims.y, content.x1 / dims.x, content.y1 / dims.y};
    return frame;
}

}  // namespace Ui::AgentStatus
