// Flat colour quads for the controls' default looks.

#include "Engine/Controls/CtlDraw.h"

#include "Engine/Frame/FrameContent.h"
#include "Engine/Gr/GrBuild.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTex.h"

namespace {
// The image variant: texture times the model's colour, blended by alpha.
constexpr uint32_t SOLID_IMAGE_VARIANT = 1;
}  // namespace

GrMaterial* CtlMaterialCreateSolid(uint32_t color) {
    GrTexture* texture = GrBuildColorTextureDefault(color);
    if (!texture)
        return nullptr;
    GrMaterial* material = GrMaterialCreateFromTexture(texture, SOLID_IMAGE_VARIANT, CTL_SOLID_MATERIAL_FLAGS, 0);
    texture->Release();
    return material;
}

void CtlAddSolidQuad(uint32_t frameId, const Rect2f& rect, uint32_t color, uint32_t layer) {
    GrMaterial* material = CtlMaterialCreateSolid(color);
    if (!material)
        return;
    FrameAddContentQuad(frameId, rect, material, Coord2f{1, 1}, Coord2f{0, 0}, layer);
    material->Release();
}
