/*
 * Packs small images into rectangles of one shared texture and gives each image its own handle. An
 * allocation takes a rectangle from the sheet, creates the texture on first use, copies the pixels
 * in and ties a node to a new handle through its release callback. Releasing that handle brings
 * the node back, which frees the rectangle and keeps the node for reuse. Atlas and nodes point at
 * each other, so an atlas that is destroyed first clears the pointer in its placed nodes.
 */
#include "Engine/Gr/GrTexAtlas.h"

#include "Core/Basics/Assert.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/List.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Gr/GrTex2dInt.h"
#include "Services/RectSheet/RectSheet.h"

// A node is in one of three states: linked in m_nodes with a rectangle, waiting in m_freeNodes
// with a null rect, or on its own with a null atlas after the atlas has gone.
struct AtlasNode {
    TLink<AtlasNode> link;
    CRectSheet::Node* rect = nullptr;
    CTextureAtlas* atlas = nullptr;
};

class CTextureAtlas {
public:
    CTextureAtlas(Coord2u sheetDims, uint32_t format, uint32_t flags)
        : m_flags(flags), m_format(format), m_sheet(RectSheetCreate(sheetDims)) {}
    ~CTextureAtlas();

    unsigned m_refCount = 1;
    TListDeclare<AtlasNode, offsetof(AtlasNode, link)> m_nodes;
    uint32_t m_flags;
    uint32_t m_format;
    CRectSheet* m_sheet;
    TArray<AtlasNode*> m_freeNodes{64};
    GrTexture* m_sheetHandle = nullptr;
};

CTextureAtlas::~CTextureAtlas() {
    if (m_sheetHandle)
        m_sheetHandle->Release();
    for (AtlasNode* node : m_freeNodes)
        MemDelete(node);
    // Placed images keep their handles; their nodes free themselves later.
    while (AtlasNode* node = m_nodes.Head()) {
        node->atlas = nullptr;
        node->link.Unlink();
    }
    m_sheet->Release();
}

CTextureAtlas* GrTexAtlasCreate(Coord2u sheetDims, uint32_t format, uint32_t flags) {
    return MemNew<CTextureAtlas>(MemCategoryGetGrTexture(), sheetDims, format, flags);
}

void GrTexAtlasAddRef(CTextureAtlas* atlas) { ++atlas->m_refCount; }

void GrTexAtlasRelease(CTextureAtlas* atlas) {
    ASSERT(atlas->m_refCount);
    if (--atlas->m_refCount == 0)
        MemDelete(atlas);
}

GrTexture* GrTexAtlasGetSheet(const CTextureAtlas* atlas) { return atlas->m_sheetHandle; }

void GrTexAtlasReleaseRect(GrTexture*, void* context) {
    AtlasNode* node = static_cast<AtlasNode*>(context);
    CTextureAtlas* atlas = node->atlas;
    // With no atlas left to take back the rectangle or reuse the node, the node is deleted here;
    // its rect belonged to the sheet that the atlas released.
    if (!atlas) {
        MemDelete(node);
        return;
    }
    node->link.Unlink();
    atlas->m_sheet->Free(node->rect);
    node->rect = nullptr;
    atlas->m_freeNodes.Add(node);
}

GrTexture* GrTexAtlasAlloc(CTextureAtlas* atlas, Coord2u dataDims, ImgBits bits, uint32_t format, Coord2u bitsDims,
                           Coord2u* position, int category) {
    ASSERTMSG(dataDims.x <= bitsDims.x && dataDims.y <= bitsDims.y, "dataDims.x <= dims.x && dataDims.y <= dims.y");
    RectSheetRect rect{};
    CRectSheet::Node* placed = atlas->m_sheet->Alloc(dataDims, &rect);
    if (!placed)
        return nullptr;
    *position = {static_cast<uint32_t>(rect.x0), static_cast<uint32_t>(rect.y0)};
    if (!atlas->m_sheetHandle) {
        Coord2u sheetDims{};
        atlas->m_sheet->GetSize(&sheetDims);
        CIGrTexture2dData* data = CIGrTexture2dData::Create(atlas->m_flags & ~GR_TEXTURE_CPU_ONLY, category, 1);
        const unsigned levels = (atlas->m_flags & GR_TEXTURE_DISABLE_MIP_MAPPING)
                                    ? 1
                                    : GrImageCalcLevels(atlas->m_format, sheetDims);
        data->SetData(nullptr, atlas->m_format, sheetDims.x, sheetDims.y, 0, levels, false, false, nullptr, category,
                      1);
        atlas->m_sheetHandle = GrTextureCreateHandle(data, false);
        atlas->m_sheetHandle->AddRef();
    }
    // Only the dataDims part of the buffer is copied: 10x12 data in a 16x16 buffer fills 10x12
    // pixels at the position.
    GrTex2dUpdateRect(atlas->m_sheetHandle, bits, format, bitsDims, *position, {0, 0, dataDims.x, dataDims.y});
    AtlasNode* node = nullptr;
    if (atlas->m_freeNodes.Count())
        node = atlas->m_freeNodes.Pop();
    else
        node = MemNew<AtlasNode>(MemCategoryGetGrTexture());
    node->atlas = atlas;
    node->rect = placed;
    atlas->m_nodes.InsertTail(node);
    // The new handle shares the sheet's texture data, so the pixels remain usable after the atlas
    // drops m_sheetHandle.
    GrTexture* handle = GrTextureCreateHandle(atlas->m_sheetHandle->GetData(), false);
    GrTextureSetReleaseCallback(handle, &GrTexAtlasReleaseRect, node);
    handle->AddRef();
    return handle;
}
