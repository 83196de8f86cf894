// Image lists and the image-list control.

#include "Engine/Controls/CtlImgList.h"

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Controls/CtlMsg.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/GrTex2d.h"
#include "Services/Asset/Asset.h"

namespace {

// Cuts a page texture into equal cells and draws a cell by its index. An index becomes a page
// number and a texel position, then a texture rectangle plus the page's material, which is made on
// first use and cached in the list. The control holds a counted reference to a list and an index,
// and goes through the same path when its content is built. Lists and materials are reference
// counted, and a getter that hands one out adds a reference the receiver must release.
constexpr uint32_t IMG_LIST_TEXTURE_FLAGS = 48;
// Combined with the list's own m_materialFlags by OR, so a list can add bits but not clear these.
constexpr uint32_t IMG_LIST_MATERIAL_FLAGS = 0x2f000;
// The image variant: texture times the model's colour, blended by alpha.
constexpr uint32_t IMG_LIST_MATERIAL_VARIANT = 1;
constexpr uint32_t IMAGE_LAYER = 5;

// Returns the page's material with a reference for the caller, or null. The flags and sort order
// are read when the material is made; changing them later does not affect a cached one.
GrMaterial* PageMaterial(FrameImgList* list, uint32_t page) {
    if (page < list->m_materials.Count() && list->m_materials[page]) {
        list->m_materials[page]->AddRef();
        return list->m_materials[page];
    }
    // A page takes its texture from exactly one of the two arrays; none or both is an error and
    // yields null.
    const unsigned texCount = (page < list->m_fileTextures.Count() && list->m_fileTextures[page] ? 1 : 0) +
                              (page < list->m_textures.Count() && list->m_textures[page] ? 1 : 0);
    ASSERTMSG(texCount == 1, "texCount == 1");
    if (texCount != 1)
        return nullptr;
    GrTexture* texture = page < list->m_fileTextures.Count() && list->m_fileTextures[page] ? list->m_fileTextures[page]
                                                                                          : list->m_textures[page];
    GrMaterial* material = GrMaterialCreateFromTexture(texture, IMG_LIST_MATERIAL_VARIANT,
                                                       list->m_materialFlags | IMG_LIST_MATERIAL_FLAGS,
                                                       list->m_materialSortOrder);
    // A failure is not cached, so the next request for the page tries again.
    if (!material)
        return nullptr;
    // Pages can be asked for in any order, so the array is padded with nulls up to this page.
    while (list->m_materials.Count() <= page)
        list->m_materials.Add(nullptr);
    list->m_materials[page] = material;
    // The reference from creation stays with the cache; this second one is the caller's.
    material->AddRef();
    return material;
}

struct CtlImageListObj {
    uint32_t frameId = 0;
    FrameImgList* imageList = nullptr;
    // -1 means no image: nothing is drawn and the native size is zero, even with a list set.
    int32_t imageIndex = -1;
};

// Takes its own reference and leaves the caller's alone. The list must not be null; to show
// nothing, pass a list with index -1.
void SetImage(CtlImageListObj* obj, const CtlImageListImage& image) {
    ASSERTMSG(image.imageList, "image.imageList");
    // Added before the old list is released, so setting the same list again cannot destroy it in
    // between.
    image.imageList->AddRef();
    if (obj->imageList)
        obj->imageList->Release();
    obj->imageList = image.imageList;
    obj->imageIndex = image.imageIndex;
    FrameInvalidate(obj->frameId);
    FrameInvalidateMeasure(obj->frameId);
}

}  // namespace

// Gives up the list's references to its textures and cached materials. Null entries are normal,
// since PageMaterial pads its array with them.
FrameImgList::~FrameImgList() {
    ASSERTMSG(!m_refCount.Count(), "!m_refCount");
    for (TArray<GrTexture*>* array : {&m_fileTextures, &m_textures})
        for (unsigned i = 0; i < array->Count(); ++i)
            if ((*array)[i])
                (*array)[i]->Release();
    for (unsigned i = 0; i < m_materials.Count(); ++i)
        if (m_materials[i])
            m_materials[i]->Release();
}

void FrameImgList::Release() {
    if (m_refCount.Release())
        MemDelete(this);
}

// The list starts with one page, page 0, so the indices in use must fit its grid: a later page has
// no texture here and PageMaterial returns null for it. The dimension checks also keep the
// divisions in FrameImgListGetPos from dividing by zero.
FrameImgList* FrameImgListCreate(uintptr_t value, Coord2u imgDims, Coord2u artDims, const char16_t* artFilename,
                                 uint32_t imageCount) {
    ASSERTMSG(artFilename, "artFilename");
    ASSERTMSG(imgDims.x, "imgDims.x");
    ASSERTMSG(imgDims.y, "imgDims.y");
    ASSERTMSG(artDims.x >= imgDims.x, "artDims.x >= imgDims.x");
    ASSERTMSG(artDims.y >= imgDims.y, "artDims.y >= imgDims.y");
    FrameImgList* list = MemNew<FrameImgList>(MemCategoryGetUI());
    list->m_value = value;
    list->imgDims = imgDims;
    list->m_pageDims = artDims;
    // Upper bound for valid indices, which run from 0 to imageCount - 1.
    list->m_nextIndex = imageCount;
    list->m_fileTextures.Add(
        GrTex2dCreateFromFile(artFilename, IMG_LIST_TEXTURE_FLAGS, MemCategoryGetUI(), 0, LOAD_PRIORITY_NORMAL));
    return list;
}

// With a 256x128 page and 32x32 images there are 8 per row and 32 per page. Index 13 lies at
// column 5, row 1, so at texel (160, 32) of page 0; index 45 has the same position on page 1. A
// strip at the edge too narrow for a whole image is left unused.
uint32_t FrameImgListGetPos(const FrameImgList* list, uint32_t index, Coord2u* pos) {
    ASSERTMSG(index < list->m_nextIndex, "index < m_nextIndex");
    for (unsigned i = 0; i < list->m_releasedIndices.Count(); ++i)
        ASSERTMSG(index != list->m_releasedIndices[i], "index != *ptr");
    ASSERTMSG(pos, "pos");
    const uint32_t perRow = list->m_pageDims.x / list->imgDims.x;
    const uint32_t perPage = perRow * (list->m_pageDims.y / list->imgDims.y);
    const uint32_t onPage = index % perPage;
    *pos = Coord2u{list->imgDims.x * (onPage % perRow), list->imgDims.y * (onPage / perRow)};
    ASSERTMSG(pos->x < list->m_pageDims.x, "pos->x < m_pageDims.x");
    ASSERTMSG(pos->y < list->m_pageDims.y, "pos->y < m_pageDims.y");
    return index / perPage;
}

GrMaterial* FrameImgListGetImage(FrameImgList* imgList, uint32_t index, Coord2f* texDims, Coord2f* texPos) {
    ASSERTMSG(imgList, "imgList");
    ASSERTMSG(texDims, "texDims");
    ASSERTMSG(texPos, "texPos");
    Coord2u pos{0, 0};
    const uint32_t page = FrameImgListGetPos(imgList, index, &pos);
    const float w = static_cast<float>(imgList->m_pageDims.x), h = static_cast<float>(imgList->m_pageDims.y);
    *texPos = Coord2f{static_cast<float>(pos.x) / w + 0.5f / w, static_cast<float>(pos.y) / h + 0.5f / h};
    *texDims = Coord2f{static_cast<float>(imgList->imgDims.x) / w - 1 / w,
                       static_cast<float>(imgList->imgDims.y) / h - 1 / h};
    return PageMaterial(imgList, page);
}

Coord2f FrameImgListGetDims(const FrameImgList* imgList) {
    ASSERTMSG(imgList, "imgList");
    return Coord2f{static_cast<float>(imgList->imgDims.x), static_cast<float>(imgList->imgDims.y)};
}

void FrameAddContentImage(uint32_t frameId, const Rect2f& rect, FrameImgList* imgList, uint32_t index, uint32_t layer) {
    ASSERTMSG(frameId, "frameId");
    ASSERTMSG(layer < FRAME_CONTENT_LAYERS, "layer < FRAME_CONTENT_LAYERS");
    Coord2f texDims{0, 0}, texPos{0, 0};
    GrMaterial* material = FrameImgListGetImage(imgList, index, &texDims, &texPos);
    ASSERTMSG(material, "material");
    if (!material)
        return;
    FrameAddContentQuad(frameId, rect, material, texDims, texPos, layer);
    // Returns the reference FrameImgListGetImage gave; the list's cache still holds its own.
    material->Release();
}

void CtlImageListProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (!hdr->param)
        return;  // the class messages 4, 5 and 6
    const uint32_t id = hdr->frameId;
    auto* obj = hdr->param ? static_cast<CtlImageListObj*>(*hdr->param) : nullptr;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        ASSERTMSG(!obj, "!obj");
        obj = CtlMsgCreateObject<CtlImageListObj>(hdr);
        obj->frameId = id;
        FrameSetMouseInput(id, 0);
        const void* param = in ? *static_cast<void* const*>(in) : nullptr;
        if (param)
            SetImage(obj, *static_cast<const CtlImageListImage*>(param));
        break;
    }
    case FRAME_MSG_DESTROY:
        ASSERTMSG(obj, "obj");
        if (obj->imageList)
            obj->imageList->Release();
        CtlMsgDestroyObject<CtlImageListObj>(hdr);
        break;
    case FRAME_MSG_CONTENT:
        // The image is stretched over the whole frame, whatever its aspect. The index is checked
        // against the list in FrameImgListGetPos, not when it is set.
        if (obj->imageList && obj->imageIndex != -1) {
            const Coord2f size = static_cast<const FrameContentRecord*>(in)->size;
            FrameAddContentImage(id, Rect2f{0, 0, size.x, size.y}, obj->imageList,
                                 static_cast<uint32_t>(obj->imageIndex), IMAGE_LAYER);
        }
        break;
    case FRAME_MSG_MEASURE:
        *static_cast<FrameMeasureRecord*>(in)->nativeSize =
            obj->imageList && obj->imageIndex != -1 ? FrameImgListGetDims(obj->imageList) : Coord2f{0, 0};
        break;
    case FRAME_MSG_MOUSE_DOWN: FrameNotify(id, CTL_IMAGE_LIST_NOTIFY_MOUSE_DOWN, 0, in); break;
    case FRAME_MSG_MOUSE_OVER: FrameNotify(id, CTL_IMAGE_LIST_NOTIFY_MOUSE_OVER, CtlMsgUnsigned(in), nullptr); break;
    case FRAME_MSG_DRAG_FINISHED: FrameNotify(id, CTL_IMAGE_LIST_NOTIFY_DRAG_FINISHED, 0, in); break;
    case CTL_IMAGE_LIST_MSG_GET_IMAGE: {
        ASSERTMSG(out, "image");
        // The receiver gets its own reference and must release it; the list may be null if none
        // was set.
        if (obj->imageList)
            obj->imageList->AddRef();
        *static_cast<CtlImageListImage*>(out) = CtlImageListImage{obj->imageList, obj->imageIndex};
        break;
    }
    case CTL_IMAGE_LIST_MSG_GET_IMAGE_INDEX:
        ASSERTMSG(out, "imageIndex");
        *static_cast<int32_t*>(out) = obj->imageIndex;
        break;
    case CTL_IMAGE_LIST_MSG_SET_IMAGE_INDEX:
        // An index has meaning only within a list, so one must have been set first.
        ASSERTMSG(obj->imageList, "m_imageList");
        obj->imageIndex = CtlMsgInt(in);
        FrameInvalidate(id);
        FrameInvalidateMeasure(id);  // from or to -1 the native size changes
        break;
    case CTL_IMAGE_LIST_MSG_SET_IMAGE: SetImage(obj, *static_cast<const CtlImageListImage*>(in)); break;
    default: break;
    }
    // Handled messages go on to the default procedure too, as long as the frame still exists.
    // After the destroy message obj is gone, so nothing from here on may use it.
    if (FrameIsValid(id))
        FrameDefaultProc(hdr, in, out);
}
